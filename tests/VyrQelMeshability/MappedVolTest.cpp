// The mapped block on boxes and square prisms: six sides, twelve edge wires and eight vertices
// numbered bottom, top and laterals, the edge wires as long as the box's edges, and its tag block.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMappedVol.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
constexpr double kMeshSize = 5.0;

bool Joins(const VyrQelTopWire* wire, const VyrQelTopVertex* first, const VyrQelTopVertex* second)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  return (start == first && end == second) || (start == second && end == first);
}
}  // namespace

TEST(MappedVol, ABoxIsABlockNumberedBottomTopAndLaterals)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbMappedVol block(&box.Manager(), box.Region(), 0, 0, 0, kMeshSize);
  ASSERT_EQ(block.Compute(), S_OK);
  EXPECT_EQ(block.IsMeshable(), 1);
  EXPECT_EQ(block.GetStatus(), 3);
  EXPECT_TRUE(block.IsMapped());
  ASSERT_EQ(block.GetNumberOfSides(), 6);
  ASSERT_EQ(block.GetNumberOfEdgeWires(), 12);
  ASSERT_EQ(block.GetNumberOfCornerVertices(), 8);

  // Bottom wires 0 to 3 chain the vertices 0, 1, 2, 3 and back to 0, and are the bottom's wires.
  const VyrQelMsbStructuredSide* bottom = block.GetSide(0);
  ASSERT_NE(bottom, nullptr);
  for (int k = 0; k < 4; ++k)
  {
    EXPECT_TRUE(Joins(block.GetEdgeWire(k), block.GetCornerVertex(k), block.GetCornerVertex((k + 1) % 4))) << k;
    EXPECT_TRUE(bottom->HasWire(block.GetEdgeWire(k))) << k;
    EXPECT_TRUE(Joins(block.GetEdgeWire(4 + k), block.GetCornerVertex(4 + k), block.GetCornerVertex(4 + (k + 1) % 4)))
      << k;
    // Vertex 4+k is the far end of the vertical wire 8+k.
    EXPECT_TRUE(Joins(block.GetEdgeWire(8 + k), block.GetCornerVertex(k), block.GetCornerVertex(4 + k))) << k;
  }
  std::vector<double> lengths = {block.GetEdgeWire(0)->GetLength(), block.GetEdgeWire(1)->GetLength(),
                                 block.GetEdgeWire(8)->GetLength()};
  std::sort(lengths.begin(), lengths.end());
  EXPECT_NEAR(lengths[0], 10.0, 1e-6);
  EXPECT_NEAR(lengths[1], 20.0, 1e-6);
  EXPECT_NEAR(lengths[2], 30.0, 1e-6);

  // Every side starts at its block vertex: bottom 0, top 4, lateral k at vertex k.
  const int starts[6] = {0, 4, 0, 1, 2, 3};
  for (int s = 0; s < 6; ++s)
  {
    ASSERT_NE(block.GetSide(s), nullptr);
    EXPECT_EQ(block.GetSide(s)->GetCorners().GetAt(0), block.GetCornerVertex(starts[s])) << "side " << s;
  }

  // The block's tags read back into a fresh block with the same counts.
  VyrRawCollint tags;
  ASSERT_EQ(block.AppendTags(tags), S_OK);
  VyrQelMsbMappedVol read(&box.Manager(), box.Region(), 0, 0, 0, kMeshSize);
  int cursor = 1;
  ASSERT_EQ(read.InitFromTags(tags, cursor), S_OK);
  EXPECT_EQ(cursor, tags.Size() + 1);
  VyrRawCollint again;
  ASSERT_EQ(read.AppendTags(again), S_OK);
  EXPECT_TRUE(again == tags);
}

TEST(MappedVol, ASquarePrismIsMappedAndATriangularOneIsNot)
{
  const std::vector<std::array<double, 3>> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(square, 25.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbMappedVol block(&prism.Manager(), prism.Region(), 0, 0, 0, kMeshSize);
  ASSERT_EQ(block.Compute(nullptr), S_OK);
  EXPECT_EQ(block.IsMeshable(), 1);

  const std::vector<std::array<double, 3>> triangle = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  VyrTestRegionTopology wedge(VyrBodyBuilder::Prism(triangle, 25.0));
  ASSERT_EQ(wedge.built, S_OK);
  VyrQelMsbMappedVol notBlock(&wedge.Manager(), wedge.Region(), 0, 0, 0, kMeshSize);
  EXPECT_EQ(notBlock.Compute(), E_FAIL);
  EXPECT_EQ(notBlock.IsMeshable(), 0);
}

TEST(MappedVol, ABoxWithASplitSideIsCutByAGuideIntoTwoMappedDomains)
{
  // The front of a 20 x 10 x 10 box is two faces, split at x = 10.
  VyrTestRegionTopology solid(
    VyrBodyBuilder::ExtrudedPolygon({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}}, {}, 10.0));
  ASSERT_EQ(solid.built, S_OK);
  ASSERT_EQ(solid.Domains().size(), 7u);
  VyrQelMsbMappedVol block(&solid.Manager(), solid.Region(), 0, 0, 0, kMeshSize);
  ASSERT_EQ(block.Compute(), S_OK);
  EXPECT_EQ(block.IsMeshable(), 1);
  ASSERT_EQ(block.GetGuideWires().Size(), 1);
  const auto* guide = static_cast<const VyrQelTopWire*>(block.GetGuideWires()[1]);
  EXPECT_EQ(guide->GetNbEdge(), 1);
  EXPECT_NEAR(guide->GetLength(), 10.0, 1e-6);
  int split = 0;
  for (int s = 0; s < block.GetNumberOfSides(); ++s)
  {
    ASSERT_NE(block.GetSide(s), nullptr);
    if (block.GetSide(s)->GetNumberOfDomains() == 2)
      ++split;
    else
      EXPECT_EQ(block.GetSide(s)->GetNumberOfDomains(), 1) << "side " << s;
  }
  EXPECT_EQ(split, 1);
  double total = 0.0;
  for (int w = 0; w < block.GetNumberOfEdgeWires(); ++w)
    total += block.GetEdgeWire(w)->GetLength();
  EXPECT_NEAR(total, 4.0 * (20.0 + 10.0 + 10.0), 1e-6);
}
