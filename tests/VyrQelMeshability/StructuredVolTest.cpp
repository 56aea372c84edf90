// The structured technique with a block laid on a box: its tag block reads back the same block and
// refuses damaged lists without reading past them, a side that cannot be read leaves a gap and the
// rest is still read, the queries find the sides of a wire and the corners of a face, and the wire
// loops of a side get their corners in order.
#include "LaidBlocks.h"
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVolAnalysis.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <vector>

namespace
{
struct LaidBox
{
  LaidBox() : box(VyrBodyBuilder::Box(10.0, 20.0, 30.0)), block(box) {}

  VyrTestRegionTopology box;
  VyrTestBlock block;
};

// Where the block's counts stand in its tag list: S first, then W after the side blocks, V after
// the wire blocks.
struct Layout
{
  int wireCountAt = 0;
  int cornerCountAt = 0;
};

Layout LayoutOf(const VyrRawCollint& tags)
{
  Layout layout;
  int cursor = 2;
  for (int s = 0; s < tags[1]; ++s)
    if (FAILED(VyrQelMsbStructuredSide::SkipTags(tags, cursor)))
      return layout;
  layout.wireCountAt = cursor;
  cursor += 1;
  for (int w = 0; w < tags[layout.wireCountAt]; ++w)
    cursor += 1 + tags[cursor];
  layout.cornerCountAt = cursor;
  return layout;
}

VyrRawCollint Cut(const VyrRawCollint& tags, int length)
{
  VyrRawCollint prefix;
  for (int i = 1; i <= length; ++i)
    prefix.Append(tags[i]);
  return prefix;
}
}  // namespace

TEST(StructuredVol, TheTagBlockOfABoxReadsBackTheSameBlock)
{
  LaidBox laid;
  ASSERT_EQ(laid.box.built, S_OK);
  ASSERT_TRUE(laid.block.Lay(laid.box));
  ASSERT_EQ(laid.block.GetNumberOfSides(), 6);
  ASSERT_EQ(laid.block.GetNumberOfEdgeWires(), 12);
  ASSERT_EQ(laid.block.GetNumberOfCornerVertices(), 8);
  VyrRawCollint tags;
  ASSERT_EQ(laid.block.AppendTags(tags), S_OK);

  // S, six side blocks, W with a block of one edge per wire, V with its vertices.
  const Layout layout = LayoutOf(tags);
  EXPECT_EQ(tags[1], 6);
  EXPECT_EQ(tags[layout.wireCountAt], 12);
  EXPECT_EQ(tags[layout.cornerCountAt], 8);
  EXPECT_EQ(layout.cornerCountAt - layout.wireCountAt, 1 + 12 * 2);
  EXPECT_EQ(tags.Size(), layout.cornerCountAt + 8);

  int cursor = 1;
  ASSERT_EQ(VyrQelMsbStructuredVol::SkipTags(tags, cursor), S_OK);
  EXPECT_EQ(cursor, tags.Size() + 1);

  VyrTestBlock read(laid.box);
  cursor = 1;
  ASSERT_EQ(read.InitFromTags(tags, cursor), S_OK);
  EXPECT_EQ(cursor, tags.Size() + 1);
  EXPECT_EQ(read.IsMeshable(), 1);
  EXPECT_EQ(read.GetNumberOfSides(), 6);
  EXPECT_EQ(read.GetNumberOfEdgeWires(), 12);
  EXPECT_EQ(read.GetNumberOfCornerVertices(), 8);
  EXPECT_EQ(read.GetNumberOfSideDomains(), 6);
  VyrRawCollint again;
  ASSERT_EQ(read.AppendTags(again), S_OK);
  EXPECT_TRUE(again == tags);
}

TEST(StructuredVol, DamagedTagListsAreRefusedAndNeverReadPastTheirEnd)
{
  LaidBox laid;
  ASSERT_EQ(laid.box.built, S_OK);
  ASSERT_TRUE(laid.block.Lay(laid.box));
  VyrRawCollint tags;
  ASSERT_EQ(laid.block.AppendTags(tags), S_OK);
  const Layout layout = LayoutOf(tags);
  const int edgeTag = static_cast<int>(laid.box.Edges().front()->GetTag());

  struct Case
  {
    const char* name;
    int position;
    int value;
  };
  const Case bad[] = {{"no side", 1, 0},
                      {"negative side count", 1, -1000},
                      {"huge side count", 1, INT_MAX},
                      {"negative wire count", layout.wireCountAt, -1000},
                      {"huge wire count", layout.wireCountAt, INT_MAX},
                      {"huge corner count", layout.cornerCountAt, INT_MAX},
                      {"negative corner count", layout.cornerCountAt, -1000},
                      {"vertex number 0", layout.cornerCountAt + 1, 0},
                      {"an edge for a vertex", layout.cornerCountAt + 1, edgeTag}};
  for (const Case& c : bad)
  {
    SCOPED_TRACE(c.name);
    VyrRawCollint damaged = tags;
    damaged.Set(c.position, c.value);
    VyrTestBlock read(laid.box);
    int cursor = 1;
    EXPECT_EQ(read.InitFromTags(damaged, cursor), E_FAIL);
    EXPECT_EQ(read.IsMeshable(), 0);
  }

  // No corner vertex at all is a block that reads.
  VyrRawCollint noCorners = Cut(tags, layout.cornerCountAt - 1);
  noCorners.Append(0);
  VyrTestBlock bare(laid.box);
  int cursor = 1;
  ASSERT_EQ(bare.InitFromTags(noCorners, cursor), S_OK);
  EXPECT_EQ(bare.IsMeshable(), 1);
  EXPECT_EQ(bare.GetNumberOfCornerVertices(), 0);

  for (int length = 0; length < tags.Size(); ++length)
  {
    SCOPED_TRACE(testing::Message() << "prefix " << length);
    const VyrRawCollint prefix = Cut(tags, length);
    VyrTestBlock read(laid.box);
    cursor = 1;
    EXPECT_TRUE(FAILED(read.InitFromTags(prefix, cursor)));
    cursor = 1;
    EXPECT_EQ(VyrQelMsbStructuredVol::SkipTags(prefix, cursor), E_FAIL);
  }

  // Any entry damaged: reading ends, and a skip that succeeds stays within the list.
  for (int position = 1; position <= tags.Size(); ++position)
    for (const int value : {0, -1000, INT_MAX})
    {
      VyrRawCollint damaged = tags;
      damaged.Set(position, value);
      VyrTestBlock read(laid.box);
      cursor = 1;
      read.InitFromTags(damaged, cursor);
      EXPECT_LE(cursor, damaged.Size() + 1) << "position " << position << " value " << value;
      cursor = 1;
      if (SUCCEEDED(VyrQelMsbStructuredVol::SkipTags(damaged, cursor)))
      {
        EXPECT_LE(cursor, damaged.Size() + 1) << "position " << position << " value " << value;
      }
    }
}

TEST(StructuredVol, ASideThatCannotBeReadFailsTheWholeBlock)
{
  LaidBox laid;
  ASSERT_EQ(laid.box.built, S_OK);
  ASSERT_TRUE(laid.block.Lay(laid.box));
  VyrRawCollint tags;
  ASSERT_EQ(laid.block.AppendTags(tags), S_OK);
  // The first side's first face (S, D, mark, face count, face) names an edge: that side cannot be
  // read, and a block with a side missing is no block to mesh.
  const int faceAt = 5;
  ASSERT_EQ(tags[2], 1);
  ASSERT_EQ(tags[4], 1);
  tags.Set(faceAt, static_cast<int>(laid.box.Edges().front()->GetTag()));

  VyrTestBlock read(laid.box);
  int cursor = 1;
  EXPECT_EQ(read.InitFromTags(tags, cursor), E_FAIL);
  EXPECT_EQ(read.IsMeshable(), 0);
  // The skip does not look at what the numbers name: it still finds the end of the block.
  cursor = 1;
  ASSERT_EQ(VyrQelMsbStructuredVol::SkipTags(tags, cursor), S_OK);
  EXPECT_EQ(cursor, tags.Size() + 1);
}

TEST(StructuredVol, EveryEdgeWireOfABoxLiesOnTwoSidesAndEveryFaceHasFourCorners)
{
  LaidBox laid;
  ASSERT_EQ(laid.box.built, S_OK);
  ASSERT_TRUE(laid.block.Lay(laid.box));
  for (int i = 0; i < laid.block.GetNumberOfEdgeWires(); ++i)
  {
    VyrQelArrayOfPtr sides(0, 1);
    EXPECT_EQ(laid.block.CheckSidesOfDomain(laid.block.GetEdgeWire(i), sides), S_OK) << "wire " << i;
    EXPECT_EQ(sides.Size(), 2) << "wire " << i;
    // Asked again into the same unique list, the two sides are not taken twice.
    EXPECT_EQ(laid.block.CheckSidesOfDomain(laid.block.GetEdgeWire(i), sides), S_OK) << "wire " << i;
  }
  VyrQelArrayOfPtr none;
  EXPECT_EQ(laid.block.CheckSidesOfDomain(nullptr, none), E_INVALIDARG);
  VyrTestBlock empty(laid.box);
  EXPECT_EQ(empty.CheckSidesOfDomain(laid.block.GetEdgeWire(0), none), E_FAIL);
  EXPECT_EQ(empty.GetNumberOfSideDomains(), 0);
  // Positions outside the lists are missing entries.
  const int wires = laid.block.GetNumberOfEdgeWires();
  const int vertices = laid.block.GetNumberOfCornerVertices();
  EXPECT_EQ(laid.block.GetEdgeWire(-1), nullptr);
  EXPECT_EQ(laid.block.GetEdgeWire(wires), nullptr);
  EXPECT_NE(laid.block.GetEdgeWire(wires - 1), nullptr);
  EXPECT_EQ(laid.block.GetCornerVertex(-1), nullptr);
  EXPECT_EQ(laid.block.GetCornerVertex(vertices), nullptr);
  EXPECT_NE(laid.block.GetCornerVertex(vertices - 1), nullptr);

  for (VyrQelTopDomain* face : laid.box.Domains())
  {
    unsigned char mapped = 0;
    unsigned char midpoint = 0;
    int corners = 0;
    ASSERT_EQ(laid.block.GetFacePattern(face, mapped, midpoint, corners), S_OK);
    EXPECT_EQ(mapped, 1);
    EXPECT_EQ(corners, 4);
    VyrQelListOfTopologicalObject faceCorners;
    laid.block.GetFaceDomainCorners(face, &faceCorners);
    EXPECT_EQ(faceCorners.Size(), 4);
    VyrQelListOfTopologicalObject sideCorners;
    laid.block.GetCornersOfSidesWithFace(face, sideCorners);
    EXPECT_EQ(sideCorners.Size(), 4);
    // The sides of a box have one edge each: no edge of them collapses onto a corner.
    VyrQelTopVertex* kept = nullptr;
    EXPECT_FALSE(laid.block.CanCollapseEdge(face, laid.box.Edges().front(), kept));
    // Each of the face's four edges lies on its own side wire of the face's domain; no other edge does.
    std::vector<int> sidesOfEdges;
    for (VyrQelTopEdge* edge : laid.box.Edges())
    {
      int side = -1;
      if (laid.block.GetLateralSideOfEdge(face, edge, side))
        sidesOfEdges.push_back(side);
      else
        EXPECT_EQ(side, 0);
    }
    std::sort(sidesOfEdges.begin(), sidesOfEdges.end());
    EXPECT_EQ(sidesOfEdges, (std::vector<int>{0, 1, 2, 3}));
  }
  int side = -1;
  EXPECT_FALSE(laid.block.GetLateralSideOfEdge(nullptr, laid.box.Edges().front(), side));
  EXPECT_EQ(side, 0);
  EXPECT_FALSE(empty.GetLateralSideOfEdge(laid.box.Domains().front(), laid.box.Edges().front(), side));
  unsigned char mapped = 0;
  unsigned char midpoint = 0;
  int corners = 0;
  EXPECT_EQ(laid.block.GetFacePattern(nullptr, mapped, midpoint, corners), E_UNEXPECTED);
  EXPECT_EQ(empty.GetFacePattern(laid.box.Domains().front(), mapped, midpoint, corners), E_FAIL);

  // Without edge wires nothing is written; without a studio the partitions are missing.
  VyrQelArrayOfPtr partitions;
  int counts[12] = {};
  EXPECT_EQ(empty.GetEdgeWirePartitions(partitions, counts), S_OK);
  EXPECT_TRUE(partitions.IsEmpty());
  EXPECT_EQ(laid.block.GetEdgeWirePartitions(partitions, counts), E_UNEXPECTED);

  // The analysis handed over is owned; handing over the one already owned keeps it.
  VyrQelMsbStructuredVolAnalysis* own = laid.block.GetAnalysis();
  laid.block.SetAnalysis(own);
  EXPECT_EQ(laid.block.GetAnalysis(), own);
  auto* other = new VyrQelMsbStructuredVolAnalysis(&laid.box.Manager(), laid.box.Region(), 0);
  laid.block.SetAnalysis(other);
  EXPECT_EQ(laid.block.GetAnalysis(), other);
}

TEST(StructuredVol, AWireTriangleGetsItsThreeCornersAndTwoWiresNone)
{
  const std::vector<std::array<double, 3>> triangle = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(triangle, 20.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrTestBlock block(prism);
  // The base: the face whose vertices all lie at z = 0.
  for (VyrQelTopDomain* face : prism.Domains())
  {
    VyrQelListOfTopologicalObject edges;
    face->GetEdges(edges, 1, 0);
    if (edges.Size() != 3)
      continue;
    std::vector<VyrQelTopEdge*> chain;
    for (VyrQelTopologicalObject* edge : edges)
      chain.push_back(static_cast<VyrQelTopEdge*>(edge));
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    chain[0]->GetCurrentVertices(a, b);
    VyrQelArrayOfPtr wires;
    for (VyrQelTopEdge* edge : chain)
      wires.Append(new VyrQelTopWire(edge, 1, 0));
    VyrQelListOfTopologicalObject corners;
    ASSERT_EQ(block.CollectWireCorners(wires, corners), S_OK);
    ASSERT_EQ(corners.Size(), 3);
    // Corners 0 and 1 are the ends of wire 0, corner 2 the far end of wire 1.
    EXPECT_TRUE((corners.GetAt(0) == a && corners.GetAt(1) == b) || (corners.GetAt(0) == b && corners.GetAt(1) == a));
    EXPECT_NE(corners.GetAt(2), a);
    EXPECT_NE(corners.GetAt(2), b);

    VyrQelArrayOfPtr two;
    two.Append(wires[1]);
    two.Append(wires[2]);
    VyrQelListOfTopologicalObject none;
    EXPECT_EQ(block.CollectWireCorners(two, none), E_FAIL);
    for (void* wire : wires)
      delete static_cast<VyrQelTopWire*>(wire);
    return;
  }
  ADD_FAILURE() << "the prism has no triangular face";
}

TEST(StructuredVol, BindingAgainNeedsTheCellsAndKeepsOneOfEachCorner)
{
  LaidBox laid;
  ASSERT_EQ(laid.box.built, S_OK);
  ASSERT_TRUE(laid.block.Lay(laid.box));
  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  VyrQelTopDomain* face = laid.box.Domains().front();
  ASSERT_EQ(static_cast<VyrQelTopologicalObject*>(face->GetFaces().GetAt(0))->GetGeometry(cell, path), S_OK);
  EXPECT_TRUE(FAILED(laid.block.SetTopEntFromVyrEnt(&laid.box.Manager(), path)));
  EXPECT_EQ(laid.block.SetTopEntFromVyrEnt(nullptr, path), E_INVALIDARG);

  LaidBox again;
  ASSERT_TRUE(again.block.Lay(again.box));
  face = again.box.Domains().front();
  ASSERT_EQ(static_cast<VyrQelTopologicalObject*>(face->GetFaces().GetAt(0))->GetGeometry(cell, path), S_OK);
  ASSERT_EQ(again.block.SetVyrEntFromTopEnt(), S_OK);
  ASSERT_EQ(again.block.SetVyrEntFromTopEnt(), S_OK);
  ASSERT_EQ(again.block.SetTopEntFromVyrEnt(&again.box.Manager(), path), S_OK);
  EXPECT_EQ(again.block.GetNumberOfEdgeWires(), 12);
  EXPECT_EQ(again.block.GetNumberOfCornerVertices(), 8);
  EXPECT_EQ(again.block.GetNumberOfSideDomains(), 6);
}
