// The side registry, adjacency, corners, editing and side tests of a region's analysis, on the
// sides grown from the faces of a box and a drilled block.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredVolAnalysis.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// One side grown from each face of the solid, in domain order.
void GrowSides(VyrQelMsbVolAnalysis& analysis, const std::vector<VyrQelTopDomain*>& domains, std::size_t count,
               VyrQelListOfTopologicalObject& taken)
{
  for (std::size_t i = 0; i < domains.size() && static_cast<std::size_t>(analysis.GetNumberOfSides()) < count; ++i)
  {
    if (taken.Locate(domains[i]) == 0)
    {
      ASSERT_EQ(analysis.CreateSideDomain(domains[i], &taken, 1), S_OK);
    }
  }
}
}  // namespace

TEST(VolAnalysis, TheAdjacencyFollowsTheSideCount)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbStructuredVolAnalysis analysis(&box.Manager(), box.Region(), 0);
  EXPECT_EQ(analysis.GetNumberOfDomains(), 6);
  EXPECT_EQ(analysis.AllocateSideAdjacency(), E_FAIL);

  VyrQelListOfTopologicalObject taken;
  GrowSides(analysis, box.Domains(), 3, taken);
  ASSERT_EQ(analysis.GetNumberOfSides(), 3);
  VyrQelMsbVolAnalysis::SideState small;
  EXPECT_EQ(analysis.CopySideState(small), E_INVALIDARG);  // no adjacency made yet
  EXPECT_EQ(small.sides.Size(), 0);

  // Sides added after the adjacency was made for three: the counts are made anew for six.
  ASSERT_EQ(analysis.ComputeSideAdjacency(), E_FAIL);  // three faces have no side yet
  GrowSides(analysis, box.Domains(), 6, taken);
  ASSERT_EQ(analysis.GetNumberOfSides(), 6);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(analysis.GetSideNeighbourCount(i), 4);
  EXPECT_EQ(analysis.GetSideNeighbourCount(6), -1);
  EXPECT_EQ(analysis.GetOppositeSide(6, 6), -1);
  EXPECT_EQ(analysis.GetOppositeSide(6, -1), -1);
  EXPECT_EQ(analysis.GetOppositeSide(9, 0), analysis.GetOppositeSide(6, 0));

  VyrQelMsbVolAnalysis::SideState saved;
  ASSERT_EQ(analysis.CopySideState(saved), S_OK);
  EXPECT_EQ(saved.count, 6);
  EXPECT_EQ(saved.adjacency.size(), 36u);
  EXPECT_EQ(saved.sides.Size(), 6);
  EXPECT_EQ(saved.domainSides.Count(), 6);
  saved.sides.RemoveAll();  // shares the sides, which the analysis owns
}

TEST(VolAnalysis, QueriesCornersAndTestsOfTheSidesOfABox)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbStructuredVolAnalysis analysis(&box.Manager(), box.Region(), 0);
  VyrQelListOfTopologicalObject taken;
  GrowSides(analysis, box.Domains(), 6, taken);
  ASSERT_EQ(analysis.GetNumberOfSides(), 6);
  ASSERT_EQ(analysis.ComputeSideAdjacency(), S_OK);

  for (VyrQelTopDomain* domain : box.Domains())
  {
    VyrQelMsbSideDomain* side = analysis.GetSideOfDomain(domain);
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(side->IsIn(domain));
    VyrQelListOfTopologicalObject one;
    one.Append(domain);
    EXPECT_EQ(analysis.GetSideOfDomains(one), side);
  }
  EXPECT_EQ(analysis.GetSideOfDomains(VyrQelListOfTopologicalObject()), nullptr);
  EXPECT_EQ(analysis.GetSideDomain(6), nullptr);

  // Two touching faces share one edge; marking puts 1 and 2 on their boundaries.
  VyrQelMsbSideDomain* first = analysis.GetSideDomain(0);
  int touching = -1;
  for (int j = 1; j < 6 && touching < 0; ++j)
    if (analysis.GetOppositeSide(6, 0) != j)
      touching = j;
  VyrQelListOfTopologicalObject common;
  ASSERT_EQ(analysis.GetCommonExteriorEdges(first, analysis.GetSideDomain(touching), common), S_OK);
  ASSERT_EQ(common.Size(), 1);
  EXPECT_EQ(analysis.GetCommonExteriorEdges(nullptr, first, common), E_INVALIDARG);
  ASSERT_TRUE(analysis.MarkSideEdges(first, analysis.GetSideDomain(touching)));
  EXPECT_EQ(static_cast<VyrQelTopEdge*>(common.GetAt(0))->GetWorkAsInt(), 2);

  // Eight corners, each where three 90-degree sides meet.
  ASSERT_EQ(analysis.ComputeCornerVertices(), S_OK);
  VyrQelListOfTopologicalObject threeSides(1);
  ASSERT_EQ(analysis.ComputeSideVertices(threeSides), S_OK);
  EXPECT_EQ(threeSides.Size(), 8);
  for (VyrQelTopologicalObject* vertex : threeSides)
    EXPECT_TRUE(analysis.IsCornerVertex(static_cast<VyrQelTopVertex*>(vertex)));

  double low = 0.0;
  double high = 0.0;
  ASSERT_EQ(analysis.GetMinMaxMaterialAngle(low, high), S_OK);
  EXPECT_NEAR(low, std::numbers::pi, 1e-12);  // no side has an internal edge
  EXPECT_TRUE(analysis.HasExteriorEdgeAbove(std::numbers::pi / 4.0));
  EXPECT_FALSE(analysis.HasExteriorEdgeAbove(std::numbers::pi / 2.0 + 1e-6));
  EXPECT_FALSE(analysis.HasUnboundedEdge());
  for (int i = 0; i < 6; ++i)
  {
    VyrQelMsbSideDomain* side = analysis.GetSideDomain(i);
    int level = 0;
    EXPECT_TRUE(analysis.IsQuadSide(side, 0, level));
    EXPECT_EQ(level, 3);
    EXPECT_TRUE(analysis.IsMappableSide(side));
    EXPECT_TRUE(analysis.CheckInternalEdgeChains(side));
  }

  // Flat joints nowhere: nothing merges; one-domain sides do not split.
  unsigned char changed = 1;
  ASSERT_EQ(analysis.MergeCoplanarSides(changed), S_OK);
  EXPECT_EQ(changed, 0);
  ASSERT_EQ(analysis.SplitSide(0, std::numbers::pi / 2.0, changed), S_OK);
  EXPECT_EQ(changed, 0);
  ASSERT_EQ(analysis.ComputeSideAdjacency(), S_OK);
  ASSERT_EQ(analysis.SplitSides(std::numbers::pi / 2.0, changed), S_OK);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(analysis.GetNumberOfSides(), 6);

  // A box face joins a neighbour across a 90-degree edge and leaves it one loop.
  ASSERT_EQ(analysis.AbsorbSideIntoNeighbour(first, std::numbers::pi / 3.0, 1), S_OK);
  int holding = 0;
  for (int i = 0; i < 6; ++i)
    holding += analysis.GetSideDomain(i)->IsIn(static_cast<VyrQelTopDomain*>(first->GetDomains()->GetAt(0))) ? 1 : 0;
  EXPECT_EQ(holding, 2);

  // No region and no manager: no domains.
  VyrQelMsbStructuredVolAnalysis empty(nullptr, nullptr, 0);
  EXPECT_EQ(empty.GetNumberOfDomains(), 0);
}

// The ends of a prism on a trapezoid are 5 and 15 apart along one pair of opposite sides: a spread
// of 3, too much for a side whose 1D sides turn more than 60 degrees, unless the distance flag allows
// up to 4. The prism's lateral faces are rectangles, never too spread.
TEST(VolAnalysis, OppositeSidesTooFarApartAtOneEndRefuseAQuadSide)
{
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism({{0, 0, 0}, {40, 0, 0}, {40, 15, 0}, {0, 5, 0}}, 10.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbStructuredVolAnalysis analysis(&prism.Manager(), prism.Region(), 0);
  VyrQelListOfTopologicalObject taken;
  GrowSides(analysis, prism.Domains(), 6, taken);
  ASSERT_EQ(analysis.GetNumberOfSides(), 6);
  const double kLimit = std::numbers::pi / 3.0;
  const struct
  {
    const char* name;
    double turn;
    unsigned char flag;
    int refused;
  } cases[] = {
      {"turning more than 60 degrees", kLimit + 1e-3, 0, 2},
      {"turning 60 degrees at most", kLimit - 1e-3, 0, 0},
      {"with the distance flag", kLimit + 1e-3, 1, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const double angles[4] = {c.turn, c.turn, c.turn, c.turn};
    int refused = 0;
    for (int i = 0; i < analysis.GetNumberOfSides(); ++i)
    {
      VyrQelMsbSideDomain* side = analysis.GetSideDomain(i);
      int level = 0;
      analysis.IsQuadSide(side, 0, level);  // builds its 1D sides
      ASSERT_EQ(side->GetNumberOf1DSides(), 4);
      refused += analysis.CheckOppositeSideDistances(side, angles, c.flag) ? 0 : 1;
    }
    EXPECT_EQ(refused, c.refused);
  }
}

TEST(VolAnalysis, SplittingSidesAfterTheSideCountChanged)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbStructuredVolAnalysis analysis(&box.Manager(), box.Region(), 0);
  unsigned char changed = 1;
  EXPECT_EQ(analysis.SplitSides(std::numbers::pi / 2.0, changed), E_INVALIDARG);  // no counts yet
  EXPECT_EQ(changed, 0);

  VyrQelListOfTopologicalObject taken;
  GrowSides(analysis, box.Domains(), 6, taken);
  ASSERT_EQ(analysis.ComputeSideAdjacency(), S_OK);
  // One face joins its neighbour, which is then the only side: the counts were made for six.
  VyrQelMsbSideDomain* first = analysis.GetSideDomain(0);
  ASSERT_EQ(analysis.AbsorbSideIntoNeighbour(first, std::numbers::pi / 3.0, 1), S_OK);
  VyrQelMsbSideDomain* joined = nullptr;
  for (int i = 1; i < 6 && !joined; ++i)
    if (analysis.GetSideDomain(i)->GetDomains()->Size() == 2)
      joined = analysis.GetSideDomain(i);
  ASSERT_NE(joined, nullptr);
  ASSERT_EQ(analysis.KeepOnlySide(joined), S_OK);
  ASSERT_EQ(analysis.GetNumberOfSides(), 1);

  // Regrown with more than the right angle between them, the two faces part.
  ASSERT_EQ(analysis.SplitSides(100.0 * std::numbers::pi / 180.0, changed), S_OK);
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(analysis.GetNumberOfSides(), 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(analysis.GetSideDomain(i)->GetDomains()->Size(), 1);
}

TEST(VolAnalysis, HoleAnglesOfADrilledFace)
{
  VyrBodyBuilder::Hole hole;
  hole.x = 10.0;
  hole.y = 10.0;
  hole.diameter = 6.0;
  VyrTestRegionTopology block(VyrBodyBuilder::DrilledBlock(20.0, 20.0, 10.0, {hole}));
  ASSERT_EQ(block.built, S_OK);
  VyrQelMsbStructuredVolAnalysis analysis(&block.Manager(), block.Region(), 0);
  int drilled = 0;
  for (VyrQelTopDomain* domain : block.Domains())
  {
    unsigned char smooth = 1;
    unsigned char near = 1;
    unsigned char reflex = 1;
    ASSERT_EQ(analysis.CheckDomainHoleAngles(domain, std::numbers::pi * 2.0 / 3.0, smooth, near, reflex), S_OK);
    EXPECT_EQ(near, 0);
    EXPECT_EQ(reflex, 0);
    drilled += smooth;
  }
  // The top and the bottom face carry the hole; its rims are 90-degree edges.
  EXPECT_EQ(drilled, 2);
  unsigned char smooth = 0;
  unsigned char near = 0;
  unsigned char reflex = 0;
  EXPECT_EQ(analysis.CheckDomainHoleAngles(nullptr, 1.0, smooth, near, reflex), E_INVALIDARG);
}

TEST(VolAnalysis, NeighbourSidesAndTheEdgesMeetingABoxCorner)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbStructuredVolAnalysis analysis(&box.Manager(), box.Region(), 0);
  VyrQelListOfTopologicalObject taken;
  GrowSides(analysis, box.Domains(), 1, taken);
  ASSERT_EQ(analysis.GetNumberOfSides(), 1);

  // The four faces around the first are grown as its neighbours; the opposite face is not one.
  VyrQelArrayOfPtr neighbours;
  ASSERT_EQ(analysis.CollectNeighbourSides(analysis.GetSideDomain(0), neighbours, nullptr), S_OK);
  EXPECT_EQ(neighbours.Size(), 4);
  EXPECT_EQ(analysis.GetNumberOfSides(), 5);
  for (VyrQelTopologicalObject* object : *analysis.GetSideDomain(0)->GetExteriorEdges())
  {
    int index = -1;
    VyrQelMsbSideDomain* across = analysis.GetSideIndexOfEdge(0, static_cast<VyrQelTopEdge*>(object), index);
    ASSERT_NE(across, nullptr);
    EXPECT_GT(index, 0);
    EXPECT_EQ(across, analysis.GetSideDomain(index));
  }

  // At a corner three edges meet at right angles.
  VyrQelTopEdge* edge = box.Edges().front();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  VyrQelListOfTopologicalObject connected;
  start->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
  std::vector<VyrQelTopEdge*> others;
  for (VyrQelTopologicalObject* other : connected)
    if (other != edge)
      others.push_back(static_cast<VyrQelTopEdge*>(other));
  ASSERT_EQ(others.size(), 2u);
  VyrQelHashPTab none;
  VyrQelHashPTab one;
  one.Insert(others[0]);
  VyrQelHashPTab two;
  two.Insert(others[0]);
  two.Insert(others[1]);
  VyrQelHashPTab second;
  second.Insert(others[1]);
  EXPECT_FALSE(analysis.CheckEdgeAtVertex(edge, start, one, none));    // one edge of the first table
  EXPECT_FALSE(analysis.CheckEdgeAtVertex(edge, start, one, second));  // edges of both tables
  EXPECT_TRUE(analysis.CheckEdgeAtVertex(edge, start, two, none));     // cosines of 0 against both
  EXPECT_FALSE(analysis.CheckEdgeAtVertex(edge, start, none, none));   // nothing to continue along
}

// The internal edges of a side made of walls of an L-shaped block: the wall along the inner corner
// with its neighbour across the corner (a reflex edge of 270 degrees) or with its neighbour across an
// outer corner (a sharp edge of 90 degrees) is a fair chain; with both, sharp and reflex mix, which
// the check refuses.
TEST(VolAnalysis, InternalEdgesOfASideMayBeSharpOrReflexButNotBoth)
{
  const double height = 5.0;
  VyrTestRegionTopology block(VyrBodyBuilder::ExtrudedPolygon(
      {{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {12, 10, 0}, {12, 25, 0}, {0, 25, 0}}, {}, height));
  ASSERT_EQ(block.built, S_OK);
  // The walls by their lengths: the one along the inner corner, the one across that corner, the one
  // across the outer corner at x = 40.
  struct Wall
  {
    double length;
    VyrQelTopDomain* domain = nullptr;
  };
  std::array<Wall, 3> walls{Wall{28.0}, Wall{15.0}, Wall{10.0}};
  {
    VyrQelMsbStructuredVolAnalysis faces(&block.Manager(), block.Region(), 0);
    VyrQelListOfTopologicalObject taken;
    GrowSides(faces, block.Domains(), block.Domains().size(), taken);
    for (int i = 0; i < faces.GetNumberOfSides(); ++i)
      for (Wall& wall : walls)
        if (std::fabs(faces.GetSideDomain(i)->GetArea() - wall.length * height) < 1e-6 * wall.length)
          wall.domain = static_cast<VyrQelTopDomain*>(faces.GetSideDomain(i)->GetDomains()->GetAt(0));
  }
  for (const Wall& wall : walls)
    ASSERT_NE(wall.domain, nullptr) << wall.length;

  struct Case
  {
    const char* name;
    std::vector<int> added;  // walls added to the inner-corner wall
    bool fair;
  };
  for (const Case& c : {Case{"alone", {}, true}, Case{"reflex", {1}, true}, Case{"sharp", {2}, true},
                        Case{"both", {1, 2}, false}, Case{"both, other order", {2, 1}, false}})
  {
    SCOPED_TRACE(c.name);
    VyrQelMsbStructuredVolAnalysis analysis(&block.Manager(), block.Region(), 0);
    VyrQelListOfTopologicalObject taken;
    ASSERT_EQ(analysis.CreateSideDomain(walls[0].domain, &taken, 1), S_OK);
    VyrQelMsbSideDomain* side = analysis.GetSideDomain(0);
    ASSERT_EQ(side->GetDomains()->Size(), 1);
    for (int k : c.added)
      ASSERT_EQ(side->AddFace(walls[static_cast<std::size_t>(k)].domain, analysis.GetAngleCache()), S_OK);
    VyrQelListOfTopologicalObject internal;
    ASSERT_EQ(side->GetInternalEdges(internal), S_OK);
    EXPECT_EQ(internal.Size(), static_cast<int>(c.added.size()));
    EXPECT_EQ(analysis.CheckInternalEdgeChains(side), c.fair);
  }
}

// Two walls of a prism meet at a 160-degree joint. Grown with a minimum angle above it they are
// separate sides; merging nearly flat neighbours puts both walls into the first side, deletes the
// other and maps the walls to the survivor.
TEST(VolAnalysis, CoplanarNeighboursMergeIntoTheFirstSide)
{
  const double rise = 20.0 * std::numbers::pi / 180.0;
  const double x = 20.0 + 20.0 * std::cos(rise);
  const double y = 20.0 * std::sin(rise);
  VyrTestRegionTopology prism(
      VyrBodyBuilder::ExtrudedPolygon({{0, 0, 0}, {20, 0, 0}, {x, y, 0}, {x, 30, 0}, {0, 30, 0}}, {}, 5.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbStructuredVolAnalysis analysis(&prism.Manager(), prism.Region(), 0);
  analysis.SetAngleLimits(170.0 * std::numbers::pi / 180.0, 210.0 * std::numbers::pi / 180.0);
  VyrQelListOfTopologicalObject taken;
  GrowSides(analysis, prism.Domains(), prism.Domains().size(), taken);
  ASSERT_EQ(analysis.GetNumberOfSides(), 7);

  // The walls on either side of the joint: the two that touch the vertex (20, 0).
  std::vector<VyrQelTopDomain*> walls;
  for (VyrQelTopDomain* domain : prism.Domains())
  {
    VyrQelListOfTopologicalObject vertices;
    domain->GetVertices(vertices);
    bool atJoint = false;
    for (VyrQelTopologicalObject* object : vertices)
    {
      double xyz[3];
      static_cast<VyrQelTopVertex*>(object)->GetCoor(xyz);
      atJoint = atJoint || (std::abs(xyz[0] - 20.0) < 1e-9 && std::abs(xyz[1]) < 1e-9);
    }
    if (atJoint && !VyrTestDomainLiesAtHeight(domain, 0.0) && !VyrTestDomainLiesAtHeight(domain, 5.0))
      walls.push_back(domain);
  }
  ASSERT_EQ(walls.size(), 2u);
  ASSERT_NE(analysis.GetSideOfDomain(walls[0]), analysis.GetSideOfDomain(walls[1]));
  int first = -1;
  for (int i = 0; i < analysis.GetNumberOfSides() && first < 0; ++i)
    for (VyrQelTopDomain* wall : walls)
      if (analysis.GetSideDomain(i) == analysis.GetSideOfDomain(wall))
        first = i;
  VyrQelMsbSideDomain* survivor = analysis.GetSideDomain(first);

  unsigned char changed = 0;
  ASSERT_EQ(analysis.MergeCoplanarSides(changed), S_OK);
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(analysis.GetNumberOfSides(), 6);
  EXPECT_EQ(analysis.GetSideDomain(first), survivor);
  ASSERT_EQ(survivor->GetDomains()->Size(), 2);
  for (VyrQelTopDomain* wall : walls)
    EXPECT_EQ(analysis.GetSideOfDomain(wall), survivor);
  VyrQelListOfTopologicalObject internal;
  ASSERT_EQ(survivor->GetInternalEdges(internal), S_OK);
  EXPECT_EQ(internal.Size(), 1);

  // Nothing flat is left to merge.
  ASSERT_EQ(analysis.MergeCoplanarSides(changed), S_OK);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(analysis.GetNumberOfSides(), 6);
}

// The wall along y = 0 of this prism is two faces meeting flat at x = 20. Around the base, the side
// grown across the first of their edges takes both, and is collected once: the base has four
// neighbour sides, not five.
TEST(VolAnalysis, ANeighbourSideAlongTwoEdgesIsCollectedOnce)
{
  VyrTestRegionTopology prism(
      VyrBodyBuilder::ExtrudedPolygon({{0, 0, 0}, {20, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}}, {}, 5.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelTopDomain* base = prism.CapAt(0.0);
  ASSERT_NE(base, nullptr);
  VyrQelMsbStructuredVolAnalysis analysis(&prism.Manager(), prism.Region(), 0);
  VyrQelListOfTopologicalObject taken;
  ASSERT_EQ(analysis.CreateSideDomain(base, &taken, 1), S_OK);
  ASSERT_EQ(analysis.GetSideDomain(0)->GetNumberOfDomains(), 1);
  ASSERT_EQ(analysis.GetSideDomain(0)->NumExteriorEdges(), 5);

  VyrQelArrayOfPtr neighbours;
  ASSERT_EQ(analysis.CollectNeighbourSides(analysis.GetSideDomain(0), neighbours, nullptr), S_OK);
  EXPECT_EQ(neighbours.Size(), 4);
  EXPECT_EQ(analysis.GetNumberOfSides(), 5);
  int twoFaced = 0;
  for (void* neighbour : neighbours)
    twoFaced += static_cast<VyrQelMsbSideDomain*>(neighbour)->GetNumberOfDomains() == 2 ? 1 : 0;
  EXPECT_EQ(twoFaced, 1);
}

// The vertices where exactly three sides meet. A vertex on two sides (where two walls of one side
// meet) is none; a vertex where three sides meet and one of them is nearly flat (161 degrees) fails.
TEST(VolAnalysis, SideVerticesAreWhereThreeSidesMeetAtCorners)
{
  const double degree = std::numbers::pi / 180.0;
  const double turn = 19.0 * degree;  // the base turns by 19 degrees at (20, 0): a corner of 161
  const double x = 20.0 + 20.0 * std::cos(turn);
  const double y = 20.0 * std::sin(turn);
  struct Case
  {
    const char* name;
    std::vector<std::array<double, 3>> base;
    double lower;  // the smallest angle that joins two faces into one side
    HRESULT result;
    int vertices;
  };
  const std::vector<Case> cases{
    {"a flat joint inside a wall side", {{0, 0, 0}, {20, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}}, 135.0, S_OK, 8},
    {"a 161-degree joint inside a wall side", {{0, 0, 0}, {20, 0, 0}, {x, y, 0}, {x, 30, 0}, {0, 30, 0}}, 135.0, S_OK,
     8},
    {"a 161-degree joint between two wall sides", {{0, 0, 0}, {20, 0, 0}, {x, y, 0}, {x, 30, 0}, {0, 30, 0}}, 170.0,
     E_FAIL, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology prism(VyrBodyBuilder::ExtrudedPolygon(c.base, {}, 5.0));
    ASSERT_EQ(prism.built, S_OK);
    VyrQelMsbStructuredVolAnalysis analysis(&prism.Manager(), prism.Region(), 0);
    analysis.SetAngleLimits(c.lower * degree, 210.0 * degree);
    VyrQelListOfTopologicalObject taken;
    GrowSides(analysis, prism.Domains(), prism.Domains().size(), taken);
    ASSERT_EQ(analysis.GetNumberOfSides(), c.lower < 150.0 ? 6 : 7);
    VyrQelListOfTopologicalObject vertices(1);
    EXPECT_EQ(analysis.ComputeSideVertices(vertices), c.result);
    if (SUCCEEDED(c.result))
    {
      EXPECT_EQ(vertices.Size(), c.vertices);
    }
  }
}

// The top of a rectangle turned about the z axis is an annular sector: four right corners, two arcs
// that turn by the span and two straight sides. Its arcs lie at one distance from each other, so the
// sector is a four-sided side of the best level whatever it turns; a turn above 120 degrees lowers the
// analysis' quality, and one above 150 degrees is no side of a midpoint block's count.
TEST(VolAnalysis, AnAnnularSectorIsAQuadSideHoweverFarItsArcsTurn)
{
  struct Case
  {
    double span;
    bool quadAtCount;
    int quality;
  };
  for (const Case& c : {Case{100.0, true, 3}, Case{130.0, true, 0}, Case{170.0, false, 3}, Case{250.0, false, 3}})
  {
    SCOPED_TRACE(c.span);
    VyrTestRegionTopology sector(VyrBodyBuilder::RevolvedPolygon({{5, 0, 0}, {10, 0, 0}, {10, 0, 3}, {5, 0, 3}},
                                                                 {0, 0, 0}, {0, 0, 1}, c.span * std::numbers::pi / 180.0));
    ASSERT_EQ(sector.built, S_OK);
    VyrQelTopDomain* top = sector.CapAt(3.0);
    ASSERT_NE(top, nullptr);
    for (const unsigned char preferred : {0, 1})
    {
      VyrQelMsbStructuredVolAnalysis analysis(&sector.Manager(), sector.Region(), 0);
      analysis.SetPreferred(preferred);
      VyrQelListOfTopologicalObject taken;
      ASSERT_EQ(analysis.CreateSideDomain(top, &taken, 1), S_OK);
      VyrQelMsbSideDomain* side = analysis.GetSideDomain(0);
      ASSERT_EQ(side->GetNumberOfDomains(), 1);
      int level = -1;
      EXPECT_TRUE(analysis.IsQuadSide(side, 0, level));
      EXPECT_EQ(level, 3);
      side->ClearSides1D();
      EXPECT_EQ(analysis.IsQuadSideAt(side, 4), c.quadAtCount);
      EXPECT_EQ(analysis.GetQualityLevel(), c.quality);
    }
  }
}

namespace
{
// The domains of the region whose vertices all lie at the given coordinate.
VyrQelListOfTopologicalObject DomainsAt(VyrQelTopRegion* region, int axis, double value)
{
  VyrQelListOfTopologicalObject found;
  for (int i = 0; i < region->GetNumberOfDomains(); ++i)
  {
    short orientation = 0;
    VyrQelTopDomain* domain = region->GetDomain(i, orientation);
    VyrQelListOfTopologicalObject vertices;
    domain->GetVertices(vertices);
    bool on = !vertices.IsEmpty();
    for (VyrQelTopologicalObject* object : vertices)
    {
      double xyz[3] = {0.0, 0.0, 0.0};
      static_cast<VyrQelTopVertex*>(object)->GetCoor(xyz);
      on = on && std::abs(xyz[axis] - value) < 1e-9;
    }
    if (on)
      found.Append(domain);
  }
  return found;
}

// Every edge of the topology without a work mark.
void ClearEdgeMarks(VyrQelTopManager& manager)
{
  manager.UnlockTopObjectWork(VyrQelTopologicalDimension::Edge);
  ASSERT_EQ(manager.InitTopObjectWorkAsInt(VyrQelTopologicalDimension::Edge, 0), S_OK);
}

// The region of the body with that many domains.
VyrQelTopRegion* RegionWithDomains(const VyrTestRegionTopology& body, int count)
{
  VyrQelTopRegion* region = body.Region();
  while (region && region->GetNumberOfDomains() != count)
    region = region->GetNext();
  return region;
}
}  // namespace

// A side is mapped group by group, a group being the neighbouring domains that lie on the same other
// region. A box beside the block cuts the block's face x = 10 into the box's patch and the rest.
// A band across the face leaves two rectangles, two groups, which are oriented from the bottom to
// the top. A corner patch leaves an L, which maps neither alone nor as a group, since the patch lies
// on another region.
TEST(VolAnalysis, ASideMapsAsGroupsOfDomainsOnTheSameOtherRegion)
{
  using Box = std::array<std::array<double, 3>, 2>;
  VyrTestRegionTopology band(VyrBodyBuilder::Boxes({Box{{{0, 0, 0}, {10, 10, 10}}}, Box{{{10, 0, 0}, {20, 10, 6}}}}));
  ASSERT_EQ(band.built, S_OK);
  VyrQelTopRegion* block = RegionWithDomains(band, 7);
  ASSERT_NE(block, nullptr);
  VyrQelMsbSideDomain split(block);
  ASSERT_EQ(split.SetFaces(DomainsAt(block, 0, 10.0)), S_OK);
  ASSERT_EQ(split.GetNumberOfDomains(), 2);
  VyrQelMsbSideDomain bottom(block);
  ASSERT_EQ(bottom.SetFaces(DomainsAt(block, 2, 0.0)), S_OK);
  VyrQelMsbSideDomain top(block);
  ASSERT_EQ(top.SetFaces(DomainsAt(block, 2, 10.0)), S_OK);
  {
    VyrQelMsbStructuredVolAnalysis analysis(&band.Manager(), block, 1);
    EXPECT_TRUE(analysis.MapSideByDomains(&split));
    // Without edges of a first neighbour the two groups have no side to start from.
    ClearEdgeMarks(band.Manager());
    EXPECT_FALSE(analysis.IsMappableSideDomain(&split));
    ASSERT_TRUE(analysis.MarkSideEdges(&bottom, &top));
    EXPECT_TRUE(analysis.IsMappableSideDomain(&split));
  }

  VyrTestRegionTopology corner(VyrBodyBuilder::Boxes({Box{{{0, 0, 0}, {10, 10, 10}}}, Box{{{10, 0, 0}, {20, 2, 6}}}}));
  ASSERT_EQ(corner.built, S_OK);
  block = RegionWithDomains(corner, 7);
  ASSERT_NE(block, nullptr);
  VyrQelMsbSideDomain patched(block);
  ASSERT_EQ(patched.SetFaces(DomainsAt(block, 0, 10.0)), S_OK);
  ASSERT_EQ(patched.GetNumberOfDomains(), 2);
  VyrQelMsbSideDomain below(block);
  ASSERT_EQ(below.SetFaces(DomainsAt(block, 2, 0.0)), S_OK);
  VyrQelMsbSideDomain above(block);
  ASSERT_EQ(above.SetFaces(DomainsAt(block, 2, 10.0)), S_OK);
  for (const unsigned char respect : {0, 1})
  {
    VyrQelMsbStructuredVolAnalysis analysis(&corner.Manager(), block, respect);
    EXPECT_FALSE(analysis.MapSideByDomains(&patched));
    EXPECT_FALSE(analysis.IsMappableSideDomain(&patched));
    EXPECT_FALSE(analysis.CanMapSideBetween(&patched, &below, &above));
    EXPECT_FALSE(analysis.IsMappableSideDomain(nullptr));
  }

  // Three flat faces of one wall, far from the neighbours given: one by one they cannot be oriented
  // from a first neighbour; as one group they need not be, unless the topology must be respected.
  VyrTestRegionTopology prism(VyrBodyBuilder::ExtrudedPolygon(
      {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {0, 10, 0}}, {}, 5.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbSideDomain wall(prism.Region());
  ASSERT_EQ(wall.SetFaces(DomainsAt(prism.Region(), 1, 0.0)), S_OK);
  ASSERT_EQ(wall.GetNumberOfDomains(), 3);
  VyrQelMsbSideDomain far(prism.Region());
  ASSERT_EQ(far.SetFaces(DomainsAt(prism.Region(), 1, 10.0)), S_OK);
  for (const unsigned char respect : {0, 1})
  {
    VyrQelMsbStructuredVolAnalysis analysis(&prism.Manager(), prism.Region(), respect);
    ClearEdgeMarks(prism.Manager());
    EXPECT_FALSE(analysis.MapSideByDomains(&wall));
    EXPECT_TRUE(analysis.IsMappableSideDomain(&wall));
    EXPECT_FALSE(analysis.IsMappableSideDomain(&far));  // one domain is no group
    EXPECT_EQ(analysis.CanMapSideBetween(&wall, &far, &far), respect == 0) << int(respect);
  }
}

// The queries over all sides of an L-shaped prism: its concave corner is an exterior edge of
// 270 degrees, which a box lacks; a domain added to a side behind the domain side map's back is
// still found in it.
TEST(VolAnalysis, QueriesOverAllSidesOfAnLShapedPrism)
{
  constexpr double degree = std::numbers::pi / 180.0;
  VyrTestRegionTopology prism(
      VyrBodyBuilder::ExtrudedPolygon({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {10, 20, 0}, {0, 20, 0}}, {}, 5.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMsbStructuredVolAnalysis analysis(&prism.Manager(), prism.Region(), 0);
  VyrQelListOfTopologicalObject taken;
  GrowSides(analysis, prism.Domains(), prism.Domains().size(), taken);
  ASSERT_EQ(analysis.GetNumberOfSides(), 8);
  EXPECT_TRUE(analysis.HasAtLeastSides(8));
  EXPECT_FALSE(analysis.HasAtLeastSides(9));
  EXPECT_TRUE(analysis.HasSideWithExteriorEdgeAbove(210.0 * degree));
  EXPECT_FALSE(analysis.HasSideWithExteriorEdgeAbove(271.0 * degree));

  // Each side's first exterior edge, and no other edge, is a first exterior edge of a side.
  VyrQelListOfTopologicalObject firsts;
  for (int i = 0; i < analysis.GetNumberOfSides(); ++i)
    if (firsts.Locate(analysis.GetSideDomain(i)->GetExteriorEdges()->GetAt(0)) == 0)
      firsts.Append(analysis.GetSideDomain(i)->GetExteriorEdges()->GetAt(0));
  int answered = 0;
  for (VyrQelTopEdge* edge : prism.Edges())
    answered += analysis.IsFirstExteriorEdgeOfSide(edge) ? 1 : 0;
  EXPECT_EQ(answered, firsts.Size());
  EXPECT_FALSE(analysis.IsFirstExteriorEdgeOfSide(nullptr));

  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbStructuredVolAnalysis boxAnalysis(&box.Manager(), box.Region(), 0);
  VyrQelListOfTopologicalObject boxTaken;
  GrowSides(boxAnalysis, box.Domains(), 6, boxTaken);
  ASSERT_EQ(boxAnalysis.GetNumberOfSides(), 6);
  EXPECT_FALSE(boxAnalysis.HasSideWithExteriorEdgeAbove(91.0 * degree));
  EXPECT_TRUE(boxAnalysis.HasSideWithExteriorEdgeAbove(89.0 * degree));

  // One side registered, and a neighbour then added to it directly.
  VyrQelMsbStructuredVolAnalysis partial(&box.Manager(), box.Region(), 0);
  VyrQelTopDomain* seed = box.Domains().front();
  ASSERT_EQ(partial.CreateSideDomain(seed, nullptr, 1), S_OK);
  VyrQelTopDomain* neighbour = nullptr;
  for (VyrQelTopDomain* domain : box.Domains())
    if (domain != seed && !neighbour)
    {
      VyrQelListOfTopologicalObject a;
      VyrQelListOfTopologicalObject b;
      seed->GetEdges(a, 1, 2);
      domain->GetEdges(b, 1, 2);
      for (VyrQelTopologicalObject* edge : a)
        if (b.Locate(edge) > 0)
          neighbour = domain;
    }
  ASSERT_NE(neighbour, nullptr);
  EXPECT_EQ(partial.GetSideOfDomain(neighbour), nullptr);
  ASSERT_EQ(partial.GetSideDomain(0)->AddFace(neighbour), S_OK);
  EXPECT_EQ(partial.GetSideOfDomain(neighbour), partial.GetSideDomain(0));
}

// The wall along y = 0 of this prism is two faces meeting flat at x = 20. With both excluded, the
// side grown from the first of them (an excluded seed still grows) stops short of the second, which
// becomes a side of its own: five neighbour sides, not four.
TEST(VolAnalysis, ExcludedDomainsStopTheNeighbourSidesGrown)
{
  VyrTestRegionTopology prism(
      VyrBodyBuilder::ExtrudedPolygon({{0, 0, 0}, {20, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}}, {}, 5.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelTopDomain* base = prism.CapAt(0.0);
  ASSERT_NE(base, nullptr);
  std::vector<VyrQelTopDomain*> wall;
  for (VyrQelTopDomain* domain : prism.Domains())
  {
    VyrQelListOfTopologicalObject vertices;
    domain->GetVertices(vertices);
    bool onWall = true;
    for (VyrQelTopologicalObject* object : vertices)
    {
      double xyz[3];
      static_cast<VyrQelTopVertex*>(object)->GetCoor(xyz);
      onWall = onWall && std::abs(xyz[1]) < 1e-9;
    }
    if (onWall)
      wall.push_back(domain);
  }
  ASSERT_EQ(wall.size(), 2u);
  VyrQelMsbStructuredVolAnalysis analysis(&prism.Manager(), prism.Region(), 0);
  VyrQelListOfTopologicalObject taken;
  ASSERT_EQ(analysis.CreateSideDomain(base, &taken, 1), S_OK);
  VyrQelArrayOfPtr excluded;
  excluded.Append(wall[0]);
  excluded.Append(wall[1]);
  VyrQelArrayOfPtr neighbours;
  ASSERT_EQ(analysis.CollectNeighbourSides(analysis.GetSideDomain(0), neighbours, &excluded), S_OK);
  EXPECT_EQ(neighbours.Size(), 5);
  EXPECT_EQ(analysis.GetNumberOfSides(), 6);
  for (VyrQelTopDomain* face : wall)
  {
    ASSERT_NE(analysis.GetSideOfDomain(face), nullptr);
    EXPECT_EQ(analysis.GetSideOfDomain(face)->GetNumberOfDomains(), 1);
  }
}

// The box beside the block shares the block's face patch x = 10 and uses it against the block's
// orientation (-1), which is still a non-zero orientation: no domain of the side is taken as turned.
// The normals of the edge uses already face out of the region, so a side of the box made of that
// patch and the box's bottom has all its normals facing out, whichever domain an edge lies on.
TEST(VolAnalysis, TheNormalsOfASideFaceOutAlsoOnADomainUsedReversed)
{
  using Box = std::array<std::array<double, 3>, 2>;
  VyrTestRegionTopology body(VyrBodyBuilder::Boxes({Box{{{0, 0, 0}, {10, 10, 10}}}, Box{{{10, 0, 0}, {20, 2, 6}}}}));
  ASSERT_EQ(body.built, S_OK);
  VyrQelTopRegion* box = RegionWithDomains(body, 6);
  ASSERT_NE(box, nullptr);
  VyrQelListOfTopologicalObject domains = DomainsAt(box, 0, 10.0);
  ASSERT_EQ(domains.Size(), 1);
  const VyrQelListOfTopologicalObject bottom = DomainsAt(box, 2, 0.0);
  ASSERT_EQ(bottom.Size(), 1);
  domains.Append(bottom.GetAt(0));
  VyrQelMsbSideDomain side(box);
  ASSERT_EQ(side.SetFaces(domains), S_OK);
  ASSERT_EQ(side.GetNumberOfDomains(), 2);
  int orientations = 0;
  for (int i = 0; i < 2; ++i)
    orientations += side.GetDomainOrientation(static_cast<VyrQelTopDomain*>(side.GetDomains()->GetAt(i)));
  EXPECT_EQ(orientations, 2);
  const double centre[3] = {15.0, 1.0, 3.0};
  int outward = 0;
  int inward = 0;
  for (VyrQelTopologicalObject* object : *side.GetExteriorEdges())
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    double normal[3] = {0.0, 0.0, 0.0};
    ASSERT_EQ(side.GetSideNormal(edge, 0.5, edge->GetLength(1), normal), S_OK);
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    edge->GetCurrentVertices(ends[0], ends[1]);
    double a[3] = {0.0, 0.0, 0.0};
    double b[3] = {0.0, 0.0, 0.0};
    ends[0]->GetCoor(a);
    ends[1]->GetCoor(b);
    double dot = 0.0;
    for (int k = 0; k < 3; ++k)
      dot += normal[k] * ((a[k] + b[k]) / 2.0 - centre[k]);
    ++(dot > 0.0 ? outward : inward);
  }
  EXPECT_GT(outward + inward, 0);
  EXPECT_EQ(inward, 0) << outward << " outward";
}

// Three walls of a box make one side, a U of one loop; the fourth wall closes it into a ring. Asked
// to check, the analysis refuses to give the fourth wall to the U; unchecked, it does, and the U
// becomes a ring of two loops. No edge of the wall reaches the admitted angle: nothing to join.
TEST(VolAnalysis, ASideIsNotAbsorbedWhereItWouldCloseItsNeighbourIntoARing)
{
  constexpr double degree = std::numbers::pi / 180.0;
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelTopRegion* region = box.Region();
  const VyrQelListOfTopologicalObject left = DomainsAt(region, 0, 0.0);
  const VyrQelListOfTopologicalObject front = DomainsAt(region, 1, 0.0);
  const VyrQelListOfTopologicalObject right = DomainsAt(region, 0, 10.0);
  const VyrQelListOfTopologicalObject back = DomainsAt(region, 1, 20.0);
  for (const VyrQelListOfTopologicalObject* wall : {&left, &front, &right, &back})
    ASSERT_EQ(wall->Size(), 1);
  for (const unsigned char check : {1, 0})
  {
    VyrQelMsbStructuredVolAnalysis analysis(&box.Manager(), region, 0);
    ASSERT_EQ(analysis.CreateSideDomain(static_cast<VyrQelTopDomain*>(left.GetAt(0)), nullptr, 1), S_OK);
    ASSERT_EQ(analysis.CreateSideDomain(static_cast<VyrQelTopDomain*>(back.GetAt(0)), nullptr, 1), S_OK);
    VyrQelMsbSideDomain* u = analysis.GetSideDomain(0);
    VyrQelMsbSideDomain* wall = analysis.GetSideDomain(1);
    ASSERT_EQ(u->AddFace(static_cast<VyrQelTopDomain*>(front.GetAt(0))), S_OK);
    ASSERT_EQ(u->AddFace(static_cast<VyrQelTopDomain*>(right.GetAt(0))), S_OK);
    ASSERT_EQ(analysis.RebuildDomainSideMap(), S_OK);
    ASSERT_EQ(u->GetNumberOfLoops(), 1);
    ASSERT_EQ(wall->GetNumberOfLoops(), 1);

    EXPECT_EQ(analysis.AbsorbSideIntoNeighbour(wall, 100.0 * degree, check), E_FAIL);
    EXPECT_EQ(u->GetNumberOfDomains(), 3);
    const double minimum = wall->GetMinimumAngle();
    ASSERT_GT(minimum, 80.0 * degree);
    if (check)
    {
      EXPECT_EQ(analysis.AbsorbSideIntoNeighbour(wall, 80.0 * degree, check), E_FAIL);
      EXPECT_EQ(u->GetNumberOfDomains(), 3);
      EXPECT_EQ(wall->GetMinimumAngle(), minimum);
    }
    else
    {
      ASSERT_EQ(analysis.AbsorbSideIntoNeighbour(wall, 80.0 * degree, check), S_OK);
      EXPECT_EQ(u->GetNumberOfDomains(), 4);
      EXPECT_EQ(u->GetNumberOfLoops(), 2);
      // The side given away now admits edges down to the angle of its absorption.
      EXPECT_NEAR(wall->GetMinimumAngle(), 80.0 * degree, 1e-12);
    }
  }
}
