// The spatial grid: objects found by boxes, once per cell; flat boxes; misses.
#include "VyrQelGrid.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <set>

TEST(Grid, FindsObjectsByTheirBoxes)
{
  double box[6] = {0, 0, 0, 10, 10, 10};
  double sizes[3] = {1, 1, 1};
  VyrQelGrid grid(box, sizes, 1000);
  EXPECT_EQ(grid.IsEmpty(), 1);
  int objects[3];
  const float boxes[3][6] = {{1, 1, 1, 1.5f, 1.5f, 1.5f}, {8, 8, 8, 9, 9, 9}, {0, 0, 0, 10, 10, 10}};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(grid.InsertObject(&objects[i], boxes[i]), 0);
  grid.SetNotEmpty();
  double query[6] = {0.5, 0.5, 0.5, 2, 2, 2};
  int count = 0;
  void** found = nullptr;
  grid.GetNeighborObjects(query, count, found);
  std::set<void*> distinct(found, found + count);
  EXPECT_TRUE(distinct.count(&objects[0]));
  EXPECT_TRUE(distinct.count(&objects[2]));
  EXPECT_FALSE(distinct.count(&objects[1]));
  std::free(found);
  double outside[6] = {20, 20, 20, 30, 30, 30};
  grid.GetNeighborObjects(outside, count, found);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(grid.InsertObject(&objects[0], std::array<float, 6>{20, 20, 20, 21, 21, 21}.data()), -1);
  EXPECT_EQ(grid.RemoveObject(&objects[0], boxes[0]), 0);
  grid.GetNeighborObjects(query, count, found);
  EXPECT_FALSE(std::set<void*>(found, found + count).count(&objects[0]));
  std::free(found);
}

TEST(Grid, AFlatBoxGetsOneCellAcrossItsThinAxis)
{
  // The box of a plate: no thickness along z.
  double box[6] = {0, 0, 5, 100, 50, 5};
  double sizes[3] = {1, 1, 1};
  VyrQelGrid grid(box, sizes, 2097152);
  EXPECT_GT(grid.GetNbCells(), 0);
  int object = 0;
  const float at[6] = {10, 10, 5, 11, 11, 5};
  EXPECT_EQ(grid.InsertObject(&object, at), 0);
  double query[6] = {9, 9, 4, 12, 12, 6};
  int count = 0;
  void** found = nullptr;
  grid.GetNeighborObjects(query, count, found);
  ASSERT_GE(count, 1);
  EXPECT_EQ(found[0], &object);
  std::free(found);
}
