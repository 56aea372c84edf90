// The mapped block on boxes and square prisms: six sides, twelve edge wires and eight vertices
// numbered bottom, top and laterals, the edge wires as long as the box's edges, and its tag block.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrMathBox.h"
#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMsbMappedVol.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVolAnalysis.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTestPartitionsByTag.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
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

VyrMathVector Position(const VyrQelTopologicalObject* vertex)
{
  VyrMathBox box;
  vertex->Get3DBoundingBox(box, 0.0);
  return box.GetCenter() - VyrMathPoint(0.0, 0.0, 0.0);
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

  // Every side runs round the block the same way: each wire joins its two corners, and the normal of
  // the corner loop points out of the material on all six.
  VyrMathVector centre;
  for (int v = 0; v < 8; ++v)
    centre += Position(block.GetCornerVertex(v)) / 8.0;
  for (int s = 0; s < 6; ++s)
  {
    const VyrQelMsbStructuredSide* side = block.GetSide(s);
    ASSERT_EQ(side->GetCorners().Size(), 4);
    ASSERT_EQ(side->GetWires().Size(), 4);
    VyrMathVector p[4];
    VyrMathVector middle;
    for (int i = 0; i < 4; ++i)
    {
      const auto* corner = static_cast<const VyrQelTopVertex*>(side->GetCorners().GetAt(i));
      const auto* next = static_cast<const VyrQelTopVertex*>(side->GetCorners().GetAt((i + 1) % 4));
      EXPECT_TRUE(Joins(static_cast<const VyrQelTopWire*>(side->GetWires()[i + 1]), corner, next))
        << "side " << s << " wire " << i;
      p[i] = Position(corner);
      middle += p[i] / 4.0;
    }
    const double turn = ((p[1] - p[0]) ^ (p[3] - p[0])) * (middle - centre);
    EXPECT_GT(turn, 1.0) << "side " << s;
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
  // Computed for the engine's vertex set, the wedge is refused the same way.
  VyrQelMsbMappedVol forEngine(&wedge.Manager(), wedge.Region(), 0, 0, 0, kMeshSize);
  VyrQelHashPTab vertices;
  EXPECT_EQ(forEngine.Compute(&vertices), E_FAIL);
  EXPECT_EQ(forEngine.IsMeshable(), 0);
}

namespace
{
// An analysis whose quality level a test sets after computing it.
class RatedAnalysis : public VyrQelMsbStructuredVolAnalysis
{
public:
  using VyrQelMsbStructuredVolAnalysis::VyrQelMsbStructuredVolAnalysis;
  void SetQualityLevel(int level) { _QualityLevel = level; }
};
}  // namespace

// The status of a mapped block is its analysis' quality below the best; at the best quality a side
// whose opposite 1D sides differ fourfold in length makes it 0; a block the user asked for keeps its
// status.
TEST(MappedVol, TheStatusFollowsTheQualityAndADistortedSideLowersIt)
{
  struct Case
  {
    const char* name;
    bool trapezoid;  // the prism of a trapezoid whose parallel sides are 40 and 10 long, else a box
    int quality;  // -1: as the analysis finds it
    unsigned char userRequest;
    int status;
  };
  const Case cases[] = {
      {"a box", false, -1, 0, 3},
      {"quality 2", false, 2, 0, 2},
      {"quality 1", false, 1, 0, 1},
      {"quality 0 asked for", false, 0, 1, 3},
      {"a trapezoid", true, -1, 0, 0},
      {"a trapezoid asked for", true, -1, 1, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::vector<std::array<double, 3>> trapezoid = {{0, 0, 0}, {40, 0, 0}, {25, 10, 0}, {15, 10, 0}};
    VyrTestRegionTopology bar(c.trapezoid ? VyrBodyBuilder::Prism(trapezoid, 10.0)
                                          : VyrBodyBuilder::Box(20.0, 10.0, 10.0));
    ASSERT_EQ(bar.built, S_OK);
    auto analysis = std::make_unique<RatedAnalysis>(&bar.Manager(), bar.Region(), 0);
    analysis->SetSideLimit(6);
    ASSERT_EQ(analysis->Compute(), S_OK);
    ASSERT_EQ(analysis->GetResult(), VyrQelMsbStructuredVolAnalysis::Result::Mappable);
    ASSERT_EQ(analysis->GetQualityLevel(), 3);
    if (c.quality >= 0)
      analysis->SetQualityLevel(c.quality);
    VyrQelMsbMappedVol block(&bar.Manager(), bar.Region(), 0, c.userRequest, 0, kMeshSize);
    block.SetAnalysis(analysis.release());
    ASSERT_EQ(block.Compute(), S_OK);
    EXPECT_EQ(block.IsMeshable(), 1);
    EXPECT_EQ(block.GetStatus(), c.status);
  }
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

TEST(MappedVol, TwoGuidesCloserThanHalfTheMeshSizeBecomeOne)
{
  // The front of a 20 x 10 x 10 box is three faces, split at x = 10 and x = 10.5: two guides half a
  // unit apart. A mesh size of 5 keeps one of them; without a mesh size both stay.
  struct Case
  {
    double meshSize;
    int guides;
  };
  for (const Case c : {Case{5.0, 1}, Case{0.0, 2}})
  {
    SCOPED_TRACE(c.meshSize);
    VyrTestRegionTopology solid(VyrBodyBuilder::ExtrudedPolygon(
      {{0, 0, 0}, {10, 0, 0}, {10.5, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}}, {}, 10.0));
    ASSERT_EQ(solid.built, S_OK);
    ASSERT_EQ(solid.Domains().size(), 8u);
    VyrQelMsbMappedVol block(&solid.Manager(), solid.Region(), 0, 0, 0, c.meshSize);
    ASSERT_EQ(block.Compute(), S_OK);
    EXPECT_EQ(block.IsMeshable(), 1);
    ASSERT_EQ(block.GetGuideWires().Size(), c.guides);
    for (int g = 0; g < c.guides; ++g)
      EXPECT_NEAR(static_cast<const VyrQelTopWire*>(block.GetGuideWires()[g + 1])->GetLength(), 10.0, 1e-6);
    // The split side is cut into one mapped domain more than it keeps guides.
    int domains = 0;
    for (int s = 0; s < block.GetNumberOfSides(); ++s)
      domains += block.GetSide(s)->GetNumberOfDomains();
    EXPECT_EQ(domains, 5 + c.guides + 1);
  }
}

TEST(MappedVol, AGuideCloserThanHalfTheMeshSizeToTheEndOfItsSideIsDropped)
{
  // The front of a 20 x 10 x 10 box is two faces, split at x = 0.5: a guide half a unit from the
  // front's edge at x = 0, which stands for a guide there. A mesh size of 5 drops it and the front is
  // one mapped domain over both faces; without a mesh size the guide stays and cuts the front in two.
  struct Case
  {
    double meshSize;
    int guides;
  };
  for (const Case c : {Case{5.0, 0}, Case{0.0, 1}})
  {
    SCOPED_TRACE(c.meshSize);
    VyrTestRegionTopology solid(
      VyrBodyBuilder::ExtrudedPolygon({{0, 0, 0}, {0.5, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}}, {}, 10.0));
    ASSERT_EQ(solid.built, S_OK);
    ASSERT_EQ(solid.Domains().size(), 7u);
    VyrQelMsbMappedVol block(&solid.Manager(), solid.Region(), 0, 0, 0, c.meshSize);
    ASSERT_EQ(block.Compute(), S_OK);
    EXPECT_EQ(block.IsMeshable(), 1);
    ASSERT_EQ(block.GetGuideWires().Size(), c.guides);
    for (int g = 0; g < c.guides; ++g)
      EXPECT_NEAR(static_cast<const VyrQelTopWire*>(block.GetGuideWires()[g + 1])->GetLength(), 10.0, 1e-6);
    int domains = 0;
    for (int s = 0; s < block.GetNumberOfSides(); ++s)
      domains += block.GetSide(s)->GetNumberOfDomains();
    EXPECT_EQ(domains, 6 + c.guides);
  }
}

TEST(MappedVol, OfTwoCloseGuidesTheOneFromAProtectedVertexStays)
{
  // The same three-face front: a guide whose bottom vertex is protected is fixed and stays; with
  // both protected, both stay.
  VyrTestRegionTopology solid(
    VyrBodyBuilder::ExtrudedPolygon({{0, 0, 0}, {10, 0, 0}, {10.5, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}}, {}, 10.0));
  ASSERT_EQ(solid.built, S_OK);
  VyrQelTopVertex* at10 = nullptr;
  VyrQelTopVertex* at105 = nullptr;
  for (VyrQelTopVertex* vertex : solid.Active(solid.Manager().GetFirstVertex()))
  {
    const VyrMathVector p = Position(vertex);
    if (std::abs(p[1]) < 1e-6 && std::abs(p[2]) < 1e-6 && std::abs(p[0] - 10.0) < 1e-6)
      at10 = vertex;
    if (std::abs(p[1]) < 1e-6 && std::abs(p[2]) < 1e-6 && std::abs(p[0] - 10.5) < 1e-6)
      at105 = vertex;
  }
  ASSERT_NE(at10, nullptr);
  ASSERT_NE(at105, nullptr);
  struct Case
  {
    const char* name;
    std::vector<VyrQelTopVertex*> protectedVertices;
    std::vector<double> guideAt;  // the x of each guide that stays
  };
  const Case cases[] = {{"at 10", {at10}, {10.0}}, {"at 10.5", {at105}, {10.5}}, {"both", {at10, at105}, {10.0, 10.5}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelHashPTab protectedSet;
    for (VyrQelTopVertex* vertex : c.protectedVertices)
      protectedSet.FindOrAdd(vertex);
    VyrQelMsbMappedVol block(&solid.Manager(), solid.Region(), 0, 0, 0, kMeshSize);
    ASSERT_EQ(block.Compute(&protectedSet), S_OK);
    ASSERT_EQ(block.GetGuideWires().Size(), static_cast<int>(c.guideAt.size()));
    std::vector<double> xs;
    for (int g = 0; g < block.GetGuideWires().Size(); ++g)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      static_cast<const VyrQelTopWire*>(block.GetGuideWires()[g + 1])->GetCurrentVertices(start, end);
      ASSERT_NE(start, nullptr);
      xs.push_back(Position(start)[0]);
      EXPECT_NEAR(Position(end)[0], xs.back(), 1e-6);
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 0; i < xs.size(); ++i)
      EXPECT_NEAR(xs[i], c.guideAt[i], 1e-6);
  }
}

// The bottom of the box meshed with a triangle in the studio: a mapped block needs a mapped mesh there,
// so it is not meshable. Computed with the engine's vertex set, a preferred block skips that check;
// computed without one, it always makes it.
TEST(MappedVol, AFaceMeshedWithoutAMappedPatternMakesTheBlockUnmeshableUnlessItIsPreferred)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelTopDomain* bottom = nullptr;
  for (VyrQelTopDomain* domain : box.Domains())
    if (VyrTestDomainLiesAtHeight(domain, 0.0))
      bottom = domain;
  ASSERT_NE(bottom, nullptr);
  VyrTestStudio studio;
  ASSERT_NE(studio.AddSpecsManager(), nullptr);
  VyrQelExtIStPartition2D* regionPartition = studio.AddFacePartition(box.Region()->GetTag());
  VyrQelExtIStPartition2D* face = studio.AddFacePartition(bottom->GetTag());
  ASSERT_TRUE(regionPartition && face);
  studio.AddFace(face, {studio.AddNode(face, 0, 0), studio.AddNode(face, 1, 0), studio.AddNode(face, 0, 1)});
  face->SetMeshState(VyrQelStMeshMeshed);
  auto* partitions = new VyrTestPartitionsByTag();
  partitions->partitions[box.Region()->GetTag()] = regionPartition;
  partitions->partitions[bottom->GetTag()] = face;
  box.Manager().SetPartitionManager(partitions);
  partitions->Release();

  struct Case
  {
    const char* name;
    bool withVertexSet;
    unsigned char preferred;
    unsigned char meshable;
  };
  const Case cases[] = {{"vertex set", true, 0, 0},
                        {"vertex set, preferred", true, 1, 1},
                        {"no vertex set", false, 0, 0},
                        {"no vertex set, preferred", false, 1, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelMsbMappedVol block(&box.Manager(), box.Region(), 0, 0, 0, kMeshSize);
    block.SetPreferred(c.preferred);
    VyrQelHashPTab vertices;
    EXPECT_EQ(c.withVertexSet ? block.Compute(&vertices) : block.Compute(), S_OK);
    EXPECT_EQ(block.IsMeshable(), c.meshable);
  }
  box.Manager().SetPartitionManager(nullptr);
}

TEST(MappedVol, InFastModeOnlyTheSidesOnAnotherRegionAreBuilt)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    int sides;  // of the first region: one face touches the other block
  };
  const Case cases[] = {{"two blocks", VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), 1},
                        {"one box", VyrBodyBuilder::Box(10.0, 20.0, 30.0), 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology solid(c.body);
    ASSERT_EQ(solid.built, S_OK);
    VyrQelMsbMappedVol block(&solid.Manager(), solid.Region(), 0, 0, /*fastCalculation=*/1, kMeshSize);
    ASSERT_EQ(block.Compute(), S_OK);
    EXPECT_EQ(block.IsMeshable(), 1);
    int built = 0;
    while (built < 6 && block.GetSide(built))
      ++built;
    EXPECT_EQ(built, c.sides);
    if (c.sides == 1)
    {
      const VyrQelTopDomain* face = block.GetSide(0)->GetDomainFace(0);
      ASSERT_NE(face, nullptr);
      EXPECT_TRUE(face->IsShared());
    }
  }
}

TEST(MappedVol, OrderingTheWiresOfASideKeepsAnOrientedLoopAndTurnsAReversedOne)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbMappedVol block(&box.Manager(), box.Region(), 0, 0, 0, kMeshSize);
  ASSERT_EQ(block.Compute(), S_OK);
  ASSERT_NE(block.GetAnalysis(), nullptr);
  for (int s = 0; s < block.GetAnalysis()->GetNumberOfSides(); ++s)
  {
    SCOPED_TRACE(s);
    VyrQelArrayOfPtr wires;
    VyrQelListOfTopologicalObject corners;
    ASSERT_EQ(block.GetSideWiresAndCorners(block.GetAnalysis()->GetSideDomain(s), wires, corners), S_OK);
    ASSERT_EQ(wires.Size(), 4);
    ASSERT_EQ(corners.Size(), 4);
    // Ordered again, the loop stays as it is.
    VyrQelArrayOfPtr same = wires;
    VyrQelListOfTopologicalObject sameCorners = corners;
    ASSERT_EQ(block.OrderSideWires(same, sameCorners), S_OK);
    for (int i = 1; i <= 4; ++i)
    {
      EXPECT_EQ(same[i], wires[i]);
      EXPECT_EQ(sameCorners[i], corners[i]);
    }
    // Run the other way (w0, w3, w2, w1 between c1, c0, c3, c2), it is turned back.
    VyrQelArrayOfPtr reversed;
    for (const int i : {1, 4, 3, 2})
      reversed.Append(wires[i]);
    VyrQelListOfTopologicalObject reversedCorners;
    for (const int i : {2, 1, 4, 3})
      reversedCorners.Append(corners[i]);
    ASSERT_EQ(block.OrderSideWires(reversed, reversedCorners), S_OK);
    for (int i = 1; i <= 4; ++i)
    {
      EXPECT_EQ(reversed[i], wires[i]) << "wire " << i - 1;
      EXPECT_EQ(reversedCorners[i], corners[i]) << "corner " << i - 1;
    }
    for (void* wire : wires)
      delete static_cast<VyrQelTopWire*>(wire);
  }
}

// The material angles a computed block has cached are handed out, and angles handed in are merged: an
// edge already cached keeps its angle, a new key is added and a null one left out.
TEST(MappedVol, CachedMaterialAnglesAreCopiedOutAndMergedInWithoutReplacingKnownOnes)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbMappedVol fresh(&box.Manager(), box.Region(), 0, 0, 0, kMeshSize);
  VyrQelMapPtrToDouble none;
  fresh.CopyCachedValues(none);
  EXPECT_TRUE(none.IsEmpty());

  VyrQelMsbMappedVol block(&box.Manager(), box.Region(), 0, 0, 0, kMeshSize);
  ASSERT_EQ(block.Compute(), S_OK);
  VyrQelMapPtrToDouble angles;
  block.CopyCachedValues(angles);
  ASSERT_FALSE(angles.IsEmpty());
  void* known = nullptr;
  double knownAngle = 0.0;
  ASSERT_TRUE(angles.GetElement(0, known, knownAngle));
  EXPECT_NEAR(knownAngle, std::numbers::pi / 2.0, 1e-6);

  VyrQelMapPtrToDouble given;
  int marker = 0;
  given.Add(known, 1.0);
  given.Add(nullptr, 2.0);
  given.Add(&marker, 3.0);
  block.AddCachedValues(given);
  VyrQelMapPtrToDouble merged;
  block.CopyCachedValues(merged);
  EXPECT_EQ(merged.Size(), angles.Size() + 1);
  double value = 0.0;
  ASSERT_GE(merged.Lookup(known, value), 0);
  EXPECT_EQ(value, knownAngle);
  ASSERT_GE(merged.Lookup(&marker, value), 0);
  EXPECT_EQ(value, 3.0);
  EXPECT_FALSE(merged.IsIn(nullptr));
}
