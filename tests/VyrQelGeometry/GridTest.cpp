// The spatial grid: objects found by boxes, once per cell; flat boxes; misses.
#include "VyrQelBasicTria.h"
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

TEST(Grid, SizesItsCellsFromTheObjectsItExpects)
{
  struct Case
  {
    double sizes[3];
    int objects;
    int cells;        // expected cell count
    double sizeAfter; // the caller's size along x afterwards
  };
  // 2^21 objects of 1/128 of the box: at most trunc(2^21^(1/3)) = 127 cells along each axis. A size of
  // 0 makes the fill factor 0 and the grid one cell; that size becomes 1 for the caller.
  const Case cases[] = {
    {{1.0 / 128, 1.0 / 128, 1.0 / 128}, 1 << 21, 127 * 127 * 127, 1.0 / 128},
    {{0.0, 0.5, 0.5}, 1000, 1, 1.0},
    {{1.0, 1.0, 1.0}, 8, 8, 1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.objects);
    double box[6] = {0, 0, 0, 1, 1, 1};
    if (c.objects == 8)
      for (int k = 3; k < 6; ++k)
        box[k] = 2.0;
    double sizes[3] = {c.sizes[0], c.sizes[1], c.sizes[2]};
    VyrQelGrid grid(box, sizes, c.objects);
    EXPECT_EQ(grid.GetNbCells(), c.cells);
    EXPECT_DOUBLE_EQ(sizes[0], c.sizeAfter);
  }
}

TEST(Grid, ABasicTriangleAcrossTwoCellsIsFoundOnce)
{
  double box[6] = {0, 0, 0, 2, 1, 1};
  double sizes[3] = {1, 1, 1};
  VyrQelGrid grid(box, sizes, 8);
  ASSERT_EQ(grid.GetNbCells(), 2);
  const double c0[3] = {0.5, 0.5, 0.5};
  const double c1[3] = {1.5, 0.5, 0.5};
  const double c2[3] = {1.0, 0.8, 0.5};
  VyrQelBasicTria tria;
  tria.Initialize(c0, c1, c2, nullptr, 0);
  ASSERT_EQ(grid.InsertObject(&tria, tria.GetBox()), 0);
  double query[6] = {0, 0, 0, 2, 1, 1};
  int count = 0;
  void** objects = nullptr;
  grid.GetNeighborObjects(query, count, objects);
  EXPECT_EQ(count, 2);  // once per cell
  std::free(objects);
  VyrQelBasicTria** trias = nullptr;
  grid.GetNeighborBasicTrias(query, count, trias);
  ASSERT_EQ(count, 1);  // once per query
  EXPECT_EQ(trias[0], &tria);
  // A box that only touches the cells, not the triangle, finds nothing.
  double beside[6] = {0, 0, 0, 0.2, 0.2, 0.2};
  grid.GetNeighborBasicTrias(beside, count, trias);
  EXPECT_EQ(count, 0);
  // After emptying, nothing is found.
  grid.Empty();
  grid.GetNeighborBasicTrias(query, count, trias);
  EXPECT_EQ(count, 0);
}

TEST(Grid, AGridOverAWholePartForgetsItsObjectsWhenEmptiedAndTakesNewOnes)
{
  // 127 cells along each axis, two million in all: objects in the first and the last cell.
  double box[6] = {0, 0, 0, 128, 128, 128};
  double sizes[3] = {1, 1, 1};
  VyrQelGrid grid(box, sizes, 1 << 21);
  ASSERT_EQ(grid.GetNbCells(), 127 * 127 * 127);
  int objects[2];
  const float boxes[2][6] = {{0.1f, 0.1f, 0.1f, 0.2f, 0.2f, 0.2f}, {127.8f, 127.8f, 127.8f, 127.9f, 127.9f, 127.9f}};
  double everywhere[6] = {0, 0, 0, 128, 128, 128};
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    for (int i = 0; i < 2; ++i)
      ASSERT_EQ(grid.InsertObject(&objects[i], boxes[i]), 0);
    int count = 0;
    void** found = nullptr;
    grid.GetNeighborObjects(everywhere, count, found);
    EXPECT_EQ(std::set<void*>(found, found + count), (std::set<void*>{&objects[0], &objects[1]}));
    std::free(found);
    grid.Empty();
    grid.GetNeighborObjects(everywhere, count, found);
    EXPECT_EQ(count, 0);
    std::free(found);
  }
}
