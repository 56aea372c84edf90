// Free smoothing refuses what it cannot work on before it builds its work studio.
#include "VyrQelStFreeSmooth.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>
#include <vector>

TEST(FreeSmooth, OnlyASurfaceStudioAndOneKindOfFreedomAreAccepted)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = test.MakeQuadGrid(face, 2, 2);
  test.studio->SetDimension(3);
  {
    VyrQelStFreeSmooth free;
    EXPECT_EQ(free.Initialize(test.studio, 0, 1), E_INVALIDARG);
    EXPECT_EQ(free.Initialize(nullptr, 0, 1), E_INVALIDARG);
  }
  EXPECT_EQ(VyrQelStFreeSmooth::FreeSmoothing(test.studio, 1, 0.1, nullptr), E_INVALIDARG);
  EXPECT_EQ(VyrQelStFreeSmooth::FreeDistorting(test.studio, 0.1, 0.0, nullptr), E_INVALIDARG);
  EXPECT_EQ(VyrQelStFreeSmooth::FreeSmoothing(nullptr, 1, 0.1, nullptr), E_FAIL);
  EXPECT_EQ(VyrQelStFreeSmooth::FreeOffsetting(nullptr, 0.1, nullptr, nullptr, 1), E_FAIL);

  test.studio->SetDimension(2);
  VyrQelStFreeSmooth both;
  EXPECT_EQ(both.Initialize(test.studio, 1, 1), E_INVALIDARG);

  // No pass asked: nothing to do.
  VyrQelStListOfObjects list(4);
  list.Add(nodes[4]);
  const unsigned char none[3] = {0, 0, 0};
  const double deviations[3] = {0.1, 0.1, 0.1};
  EXPECT_EQ(VyrQelStFreeSmooth::FreeSmooth(test.studio, &list, none, deviations, 0, 0, nullptr), S_OK);
  VyrQelStListOfObjects empty(1);
  EXPECT_EQ(VyrQelStFreeSmooth::FreeSmooth(test.studio, &empty, none, deviations, 0, 0, nullptr), E_INVALIDARG);
}
