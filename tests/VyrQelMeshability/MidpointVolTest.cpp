// The midpoint block on prisms: a triangular or pentagonal section gives a block of five or seven
// sides whose caps keep their three or five wires, a stretched pentagon gives a bad block, and the
// status never exceeds the analysis' quality; a wall meshed in the studio without a mapped pattern
// makes the block unmeshable.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelMsbMappedVol.h"
#include "VyrQelMsbMidpointVol.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVolAnalysis.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTestPartitionsByTag.h"
#include "VyrTestStudio.h"
#include "VyrTyped.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kMeshSize = 5.0;

std::vector<std::array<double, 3>> Regular(int count, double radius)
{
  std::vector<std::array<double, 3>> polygon;
  for (int i = 0; i < count; ++i)
  {
    const double angle = 2.0 * M_PI * i / count;
    polygon.push_back({radius * std::cos(angle), radius * std::sin(angle), 0.0});
  }
  return polygon;
}
}  // namespace

TEST(MidpointVol, PrismsOfThreeAndFiveCornersAreMidpointBlocks)
{
  struct Case
  {
    int corners;
    int sides;
  };
  for (const Case c : {Case{3, 5}, Case{5, 7}})
  {
    SCOPED_TRACE(c.corners);
    VyrTestRegionTopology prism(VyrBodyBuilder::Prism(Regular(c.corners, 10.0), 20.0));
    ASSERT_EQ(prism.built, S_OK);
    VyrQelMsbMidpointVol block(&prism.Manager(), prism.Region(), 0, 0, 0, kMeshSize);
    ASSERT_EQ(block.Compute(), S_OK);
    EXPECT_EQ(block.IsMeshable(), 1);
    EXPECT_TRUE(block.IsMidpoint());
    ASSERT_EQ(block.GetNumberOfSides(), c.sides);
    ASSERT_NE(block.GetAnalysis(), nullptr);
    EXPECT_EQ(block.GetAnalysis()->GetResult(), VyrQelMsbStructuredVolAnalysis::Result::Midpoint);
    EXPECT_LE(block.GetStatus(), block.GetAnalysis()->GetQualityLevel());
    int caps = 0;
    for (int s = 0; s < block.GetNumberOfSides(); ++s)
    {
      const VyrQelMsbStructuredSide* side = block.GetSide(s);
      ASSERT_NE(side, nullptr);
      EXPECT_EQ(side->GetCorners().Size(), side->GetWires().Size());
      if (side->GetWires().Size() == c.corners)
        ++caps;
    }
    EXPECT_EQ(caps, c.corners == 4 ? 6 : 2);
    // Every edge of the prism is one edge wire: 3n edges.
    EXPECT_EQ(block.GetNumberOfEdgeWires(), 3 * c.corners);
    EXPECT_EQ(block.GetNumberOfCornerVertices(), 2 * c.corners);
  }
}

TEST(MidpointVol, ATriangularPrismKeepsTheQualityOfItsAnalysis)
{
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(Regular(3, 10.0), 20.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbMidpointVol block(&prism.Manager(), prism.Region(), 0, 0, 0, kMeshSize);
  ASSERT_EQ(block.Compute(), S_OK);
  EXPECT_EQ(block.GetAnalysis()->GetQualityLevel(), 2);
  EXPECT_EQ(block.GetStatus(), 2);
}

TEST(MidpointVol, APentagonalPrismWithAStretchedCapRanksNoHigherThanItsAnalysis)
{
  // A pentagon whose longest side is six times its shortest, every corner below 120 degrees.
  const std::vector<std::array<double, 3>> stretched = {{0, 0, 0}, {40, 0, 0}, {42, 6, 0}, {20, 20, 0}, {-2, 6, 0}};
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(stretched, 20.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbMidpointVol block(&prism.Manager(), prism.Region(), 0, 0, 0, kMeshSize);
  ASSERT_EQ(block.Compute(), S_OK);
  ASSERT_NE(block.GetAnalysis(), nullptr);
  EXPECT_TRUE(block.GetAnalysis()->IsPrism());
  EXPECT_EQ(block.GetNumberOfSides(), 7);
  EXPECT_LE(block.GetStatus(), block.GetAnalysis()->GetQualityLevel());
}

namespace
{
// An analysis whose quality level a test lowers after computing it.
class LoweredAnalysis : public VyrQelMsbStructuredVolAnalysis
{
public:
  using VyrQelMsbStructuredVolAnalysis::VyrQelMsbStructuredVolAnalysis;
  void SetQualityLevel(int level) { _QualityLevel = level; }
};
}  // namespace

TEST(MidpointVol, AnAnalysisOfQualityZeroGivesABlockOfStatusZero)
{
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(Regular(3, 10.0), 20.0));
  ASSERT_EQ(prism.built, S_OK);
  for (const int quality : {0, 1})
  {
    SCOPED_TRACE(quality);
    auto analysis = std::make_unique<LoweredAnalysis>(&prism.Manager(), prism.Region(), 0);
    analysis->SetSideLimit(12);
    ASSERT_EQ(analysis->Compute(), S_OK);
    ASSERT_EQ(analysis->GetResult(), VyrQelMsbStructuredVolAnalysis::Result::Midpoint);
    analysis->SetQualityLevel(quality);
    VyrQelMsbMidpointVol block(&prism.Manager(), prism.Region(), 0, 0, 0, kMeshSize);
    block.SetAnalysis(analysis.release());
    ASSERT_EQ(block.Compute(), S_OK);
    EXPECT_EQ(block.IsMeshable(), 1);
    EXPECT_EQ(block.GetStatus(), quality);
  }
}

TEST(MidpointVol, ItsSidePartitionsNeedTheCornerCountsAndAMappedBlocksDoNot)
{
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(Regular(3, 10.0), 20.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbMidpointVol midpoint(&prism.Manager(), prism.Region(), 0, 0, 0, kMeshSize);
  ASSERT_EQ(midpoint.Compute(), S_OK);
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbMappedVol mapped(&box.Manager(), box.Region(), 0, 0, 0, kMeshSize);
  ASSERT_EQ(mapped.Compute(), S_OK);

  // Without a studio every partition is missing, but a mapped block gets as far as its first side.
  for (VyrQelMsbStructuredVol* block : {static_cast<VyrQelMsbStructuredVol*>(&midpoint),
                                        static_cast<VyrQelMsbStructuredVol*>(&mapped)})
  {
    SCOPED_TRACE(block->IsMidpoint() ? "midpoint" : "mapped");
    VyrQelArrayOfPtr faces;
    VyrQelArrayOfPtr vertices;
    int domainCounts[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(block->GetSidePartitions(faces, domainCounts, vertices, nullptr), E_UNEXPECTED);
    EXPECT_EQ(domainCounts[0], block->IsMidpoint() ? -1 : block->GetSide(0)->GetNumberOfDomains());
    EXPECT_TRUE(faces.IsEmpty());
  }
}

// A four-cornered wall of the prism meshed with a triangle in the studio: the midpoint block must
// take a mapped mesh there, so it is not meshable.
TEST(MidpointVol, AWallMeshedWithoutAMappedPatternMakesTheBlockUnmeshable)
{
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(Regular(3, 10.0), 20.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelTopDomain* wall = nullptr;
  for (VyrQelTopDomain* domain : prism.Domains())
    if (!VyrTestDomainLiesAtHeight(domain, 0.0) && !VyrTestDomainLiesAtHeight(domain, 20.0))
      wall = domain;
  ASSERT_NE(wall, nullptr);
  VyrTestStudio studio;
  ASSERT_NE(studio.AddSpecsManager(), nullptr);
  VyrQelExtIStPartition2D* regionPartition = studio.AddFacePartition(prism.Region()->GetTag());
  VyrQelExtIStPartition2D* face = studio.AddFacePartition(wall->GetTag());
  ASSERT_TRUE(regionPartition && face);
  studio.AddFace(face, {studio.AddNode(face, 0, 0), studio.AddNode(face, 1, 0), studio.AddNode(face, 0, 1)});
  face->SetMeshState(VyrQelStMeshMeshed);
  auto* partitions = new VyrTestPartitionsByTag();
  partitions->partitions[prism.Region()->GetTag()] = regionPartition;
  partitions->partitions[wall->GetTag()] = face;
  prism.Manager().SetPartitionManager(partitions);
  partitions->Release();

  VyrQelMsbMidpointVol block(&prism.Manager(), prism.Region(), 0, 0, 0, kMeshSize);
  EXPECT_EQ(block.Compute(), S_OK);
  EXPECT_EQ(block.IsMeshable(), 0);
  prism.Manager().SetPartitionManager(nullptr);
}

namespace
{
// Cuts the top of a pentagonal prism of radius 10 and height 20 in two by a chord from its corner on
// the x axis to the middle of its far side; `cornerOut` is that corner.
void CutTheCap(VyrTestRegionTopology& prism, VyrQelTopVertex*& cornerOut)
{
  cornerOut = nullptr;
  VyrQelTopModifier* modifier = prism.algorithms.GetModifier();
  ASSERT_NE(modifier, nullptr);
  const auto vertexAt = [&](double x, double y, double z) -> VyrQelTopVertex* {
    for (VyrQelTopVertex* vertex : prism.Active(prism.Manager().GetFirstVertex()))
    {
      double xyz[3];
      vertex->GetCoor(xyz);
      if (std::hypot(xyz[0] - x, xyz[1] - y, xyz[2] - z) < 1e-6)
        return vertex;
    }
    return nullptr;
  };
  const std::vector<std::array<double, 3>> corners = Regular(5, 10.0);
  VyrQelTopVertex* from = vertexAt(corners[0][0], corners[0][1], 20.0);
  VyrQelTopVertex* farStart = vertexAt(corners[2][0], corners[2][1], 20.0);
  VyrQelTopVertex* farEnd = vertexAt(corners[3][0], corners[3][1], 20.0);
  ASSERT_TRUE(from && farStart && farEnd);
  VyrQelTopEdge* farSide = nullptr;
  for (VyrQelTopEdge* edge : prism.Edges())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if ((a == farStart && b == farEnd) || (a == farEnd && b == farStart))
      farSide = edge;
  }
  ASSERT_NE(farSide, nullptr);
  VyrQelTopVertex* middle = nullptr;
  VyrQelTopEdge* halves[2] = {nullptr, nullptr};
  int kind = 0;
  ASSERT_EQ(modifier->CutEdgeNew(farSide, 0.5 * farSide->GetLengthOnTess(), middle, halves[0], halves[1], kind), S_OK);
  ASSERT_NE(middle, nullptr);
  VyrQelListOfTopologicalObject created(1);
  VyrQelMapOfTopologicalObject map;
  VyrQelTessCurve* curve = nullptr;
  ASSERT_EQ(modifier->CreateEdgeBetweenVertices(nullptr, from, middle, 0, nullptr, nullptr, nullptr, 1, created, map,
                                                curve, -1.0, 1),
            S_OK);
  if (curve)
    curve->Release();
  ASSERT_EQ(created.Size(), 1);
  int capFaces = 0;
  for (VyrQelTopDomain* domain : prism.Domains())
    capFaces += VyrTestDomainLiesAtHeight(domain, 20.0) ? 1 : 0;
  ASSERT_EQ(capFaces, 2);
  cornerOut = from;
}
}  // namespace

// The top of a pentagonal prism cut in two by a chord from a corner to the middle of a far side: the
// cap is no longer one patch of one face, and with a mesh size longer than the cap's sides the run of
// each side along either face counts as short. The cap then gets its structured domains face group
// by face group (here one group of both faces, as its faces agree on their neighbours), and the
// block stays a meshable midpoint block of seven sides.
TEST(MidpointVol, ACapCutInTwoIsBuiltByFaceGroupsWhereItsRunsAreShort)
{
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(Regular(5, 10.0), 20.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelTopVertex* from = nullptr;
  ASSERT_NO_FATAL_FAILURE(CutTheCap(prism, from));

  VyrQelMsbMidpointVol block(&prism.Manager(), prism.Region(), 0, 0, 0, 40.0);
  ASSERT_EQ(block.Compute(), S_OK);
  EXPECT_EQ(block.IsMeshable(), 1);
  ASSERT_EQ(block.GetNumberOfSides(), 7);
  int capSides = 0;
  for (int s = 0; s < block.GetNumberOfSides(); ++s)
  {
    const VyrQelMsbStructuredSide* side = block.GetSide(s);
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->GetCorners().Size(), side->GetWires().Size());
    VyrQelListOfTopologicalObject faces;
    side->GetFaces(faces);
    bool onTop = !faces.IsEmpty();
    for (VyrQelTopDomain* face : VyrTyped<VyrQelTopDomain>(faces))
      onTop = onTop && VyrTestDomainLiesAtHeight(face, 20.0);
    if (!onTop)
      continue;
    ++capSides;
    EXPECT_EQ(faces.Size(), 2);
    EXPECT_EQ(side->GetWires().Size(), 5);
    // The two faces agree on their neighbours (none): one group, one structured domain.
    EXPECT_EQ(side->GetNumberOfDomains(), 1);
  }
  EXPECT_EQ(capSides, 1);
}

// The corner of the cut cap meets four edges of the region: the two sides of the cap, the wall's
// vertical edge and the chord, which lies inside the cap's side domain and does not count. The corner
// then decides the loop's orientation as a corner of three edges does: the loop of a flat convex cap
// turns the same way at every corner.
TEST(MidpointVol, ACornerWithAnEdgeInsideASideStillOrientsTheLoop)
{
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(Regular(5, 10.0), 20.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelTopVertex* from = nullptr;
  ASSERT_NO_FATAL_FAILURE(CutTheCap(prism, from));
  VyrQelMsbMidpointVol block(&prism.Manager(), prism.Region(), 0, 0, 0, 40.0);
  ASSERT_EQ(block.Compute(), S_OK);
  const VyrQelMsbStructuredVolAnalysis* analysis = block.GetAnalysis();
  ASSERT_NE(analysis, nullptr);
  VyrQelMsbSideDomain* cap = nullptr;
  for (int s = 0; s < analysis->GetNumberOfSides(); ++s)
  {
    VyrQelMsbSideDomain* side = analysis->GetSideDomain(s);
    ASSERT_NE(side, nullptr);
    bool onTop = side->GetDomains() && !side->GetDomains()->IsEmpty();
    for (VyrQelTopDomain* face : VyrTyped<VyrQelTopDomain>(*side->GetDomains()))
      onTop = onTop && VyrTestDomainLiesAtHeight(face, 20.0);
    if (onTop)
      cap = side;
  }
  ASSERT_NE(cap, nullptr);
  VyrQelArrayOfPtr wires;
  VyrQelListOfTopologicalObject corners;
  ASSERT_EQ(block.GetSideWiresAndCorners(cap, wires, corners), S_OK);
  const int count = wires.Size();
  ASSERT_EQ(count, 5);
  ASSERT_EQ(corners.Size(), count);
  int decided = 0;
  int fromDecided = 0;
  unsigned char first = 2;
  for (int i = 0; i < count; ++i)
  {
    // Corner i lies between wires i - 1 and i.
    auto* corner = static_cast<VyrQelTopVertex*>(corners.GetAt(i));
    const auto* before = static_cast<const VyrQelTopWire*>(wires[i == 0 ? count : i]);
    const auto* after = static_cast<const VyrQelTopWire*>(wires[i + 1]);
    unsigned char keep = 1;
    ASSERT_EQ(block.CheckCornerOrientation(before, after, corner, keep), S_OK) << "corner " << i;
    if (first == 2)
      first = keep;
    EXPECT_EQ(keep, first) << "corner " << i;
    ++decided;
    fromDecided += corner == from ? 1 : 0;
  }
  EXPECT_EQ(decided, count);
  EXPECT_EQ(fromDecided, 1);
  for (void* wire : wires)
    delete static_cast<VyrQelTopWire*>(wire);
}
