// The block and patch grids on their own: storage, index checks and the interpolation formulas.
#include "VyrQelStStructuredGrid2D.h"
#include "VyrQelStStructuredGrid3D.h"
#include "VyrQelStructuredInterpolation.h"

#include <array>
#include <gtest/gtest.h>

// A grid too large to store still constructs, so the refusal has to be read from IsValid, and
// later reads must fail instead of indexing storage that was never made.
TEST(StructuredGrid, SlotCountsPastThirtyTwoBitsAreRefusedNotWrapped)
{
  // 2^21 nodes along each direction is 2^63 slots: past 64 bits, let alone 32.
  for (const int n : {1 << 21})
  {
    SCOPED_TRACE(n);
    VyrQelStStructuredGrid3D grid(n, n, n);
    EXPECT_EQ(grid.IsValid(), E_OUTOFMEMORY);
    VyrQelStNode* node = nullptr;
    EXPECT_EQ(grid.GetNode({n - 1, n - 1, n - 1}, node), E_FAIL);  // in range, but no slot to read
    EXPECT_EQ(node, nullptr);
  }
  VyrQelStStructuredGrid3D small(3, 4, 5);
  EXPECT_EQ(small.IsValid(), S_OK);
  EXPECT_EQ(small.GetMaxDimension(), 5);
  // Corner 6 is the far end of all three directions, so each index is its dimension less one: 3,
  // 4, 5 give 2, 3, 4.
  EXPECT_EQ(small.GetCorner(6), (std::array<int, 3>{2, 3, 4}));
  // Edge 10 joins corners 2 and 6: i and j stay at their last index, and -1 marks the direction
  // along which the edge runs.
  EXPECT_EQ(small.GetEdge(10), (std::array<int, 3>{2, 3, -1}));
}

TEST(StructuredGrid, IndicesOutsideAndEmptySlotsAreTold)
{
  VyrQelStStructuredGrid3D grid(2, 3, 4);
  VyrQelStNode* node = nullptr;
  EXPECT_EQ(grid.GetNode({0, 0, 0}, node), E_FAIL);  // empty
  // The first three are one past the last index in a single direction, the fourth is negative. The
  // code must differ from the E_FAIL of a slot that exists but is empty.
  for (const std::array<int, 3> outside : {std::array<int, 3>{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {-1, 0, 0}})
    EXPECT_EQ(grid.GetNode(outside, node), E_INVALIDARG);
  auto* some = reinterpret_cast<VyrQelStNode*>(&grid);  // any address: the grid does not look inside
  EXPECT_EQ(grid.SetNode({1, 2, 3}, nullptr), E_INVALIDARG);
  EXPECT_EQ(grid.SetNode({1, 2, 4}, some), E_INVALIDARG);
  EXPECT_EQ(grid.SetNode({1, 2, 3}, some), S_OK);
  EXPECT_EQ(grid.GetNode({1, 2, 3}, node), S_OK);
  EXPECT_EQ(node, some);
  // An interior position needs an index strictly inside and all 14 boundary points.
  double position[3];
  // i = 0 lies on the boundary; with two nodes along i this grid has no strictly interior index at
  // all.
  EXPECT_EQ(grid.ComputeInteriorPosition({0, 1, 1}, position), E_INVALIDARG);
  EXPECT_EQ(grid.CreateInteriorNodes(nullptr), E_INVALIDARG);
  EXPECT_EQ(grid.CreateHexahedra(nullptr), E_INVALIDARG);

  EXPECT_FALSE(VyrQelStStructuredGrid2D(nullptr, 3, 3).IsValid());
  EXPECT_EQ(VyrQelStStructuredGrid2D(nullptr, 3, 3).CreateInteriorNodes(), E_UNEXPECTED);
}

TEST(StructuredGrid, InterpolationReproducesAnAffineMapOfTheUnitCube)
{
  // x = A (u, v, w) + b with a shear: the formulas are exact on affine fields.
  auto map = [](double u, double v, double w)
  {
    return std::array<double, 3>{3 + 10 * u + 2 * v - w, -1 + 20 * v + 0.5 * w, 7 + u + 30 * w};
  };
  // These count cells, not nodes, and they differ so that swapped directions show. Index (1, 2, 1)
  // gives u = 0.25, v = 0.4, w = 1/3, and an expected z of 7 + 0.25 + 10 = 17.25.
  const int I = 4, J = 5, K = 3;
  for (int i = 1; i < I; ++i)
    for (int j = 1; j < J; ++j)
      for (int k = 1; k < K; ++k)
      {
        const double u = double(i) / I, v = double(j) / J, w = double(k) / K;
        // The order is part of the contract: eight corners, then the side points at w = 0, w = 1,
        // v = 0, u = 1, v = 1 and u = 0.
        const std::array<std::array<double, 3>, 14> points = {
            map(0, 0, 0), map(1, 0, 0), map(1, 1, 0), map(0, 1, 0), map(0, 0, 1), map(1, 0, 1), map(1, 1, 1),
            map(0, 1, 1), map(u, v, 0), map(u, v, 1), map(u, 0, w), map(1, v, w), map(u, 1, w), map(0, v, w)};
        const double* pointers[14];
        for (int p = 0; p < 14; ++p)
          pointers[p] = points[p].data();
        double position[3];
        ASSERT_EQ(Interpolate3D(I, J, K, {i, j, k}, pointers, position), S_OK);
        const auto expected = map(u, v, w);
        for (int d = 0; d < 3; ++d)
          EXPECT_NEAR(position[d], expected[d], 1e-12);

        // The same order in two dimensions: four corners, then the points on v = 0, u = 1, v = 1
        // and u = 0.
        const std::array<std::array<double, 3>, 8> patch = {map(0, 0, 0), map(1, 0, 0), map(1, 1, 0),
                                                            map(0, 1, 0), map(u, 0, 0), map(1, v, 0),
                                                            map(u, 1, 0), map(0, v, 0)};
        const double* patchPointers[8];
        for (int p = 0; p < 8; ++p)
          patchPointers[p] = patch[p].data();
        ASSERT_EQ(Interpolate2D(I, J, i, j, patchPointers, position), S_OK);
        const auto onFace = map(u, v, 0);
        for (int d = 0; d < 3; ++d)
          EXPECT_NEAR(position[d], onFace[d], 1e-12);

        // Only the side point at w = 1 is taken away; the index is still interior, so the refusal
        // can come from the null alone.
        pointers[9] = nullptr;
        EXPECT_EQ(Interpolate3D(I, J, K, {i, j, k}, pointers, position), E_INVALIDARG);
      }
  const double* none[14] = {};
  double position[3];
  EXPECT_EQ(Interpolate3D(0, 1, 1, {0, 0, 0}, none, position), E_INVALIDARG);
}
