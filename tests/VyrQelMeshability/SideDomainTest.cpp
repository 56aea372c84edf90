// Side domains of a region grown across the edges of admitted material angle, or given their domains:
// the domains they take, their exterior loops and the edges around them.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using Polygon = std::vector<std::array<double, 3>>;

// Whether two domains of a box share an edge.
bool Adjacent(VyrQelTopDomain* first, VyrQelTopDomain* second)
{
  VyrQelListOfTopologicalObject a;
  VyrQelListOfTopologicalObject b;
  first->GetEdges(a, 1, 2);
  second->GetEdges(b, 1, 2);
  for (VyrQelTopologicalObject* edge : a)
    if (b.Locate(edge) > 0)
      return true;
  return false;
}

// The regular polygon of `corners` corners on the circle of radius 10 about the origin, the first
// on the x axis.
Polygon RegularPolygon(int corners)
{
  Polygon polygon;
  for (int i = 0; i < corners; ++i)
    polygon.push_back(
        {10.0 * std::cos(2.0 * M_PI * i / corners), 10.0 * std::sin(2.0 * M_PI * i / corners), 0.0});
  return polygon;
}
}  // namespace

TEST(SideDomain, ASideGrownFromOneBoxFaceStaysThatFace)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMapPtrToDouble cache;
  for (VyrQelTopDomain* seed : box.Domains())
  {
    VyrQelMsbSideDomain side(box.Region());
    ASSERT_EQ(side.Init(seed, nullptr, cache), S_OK);
    ASSERT_EQ(side.GetNumberOfDomains(), 1);
    EXPECT_TRUE(side.IsIn(seed));
    EXPECT_EQ(side.GetNumberOfLoops(), 1);
    EXPECT_EQ(side.NumExteriorEdges(), 4);
    EXPECT_EQ(side.GetNumberEdges(), 4);
    EXPECT_FALSE(side.HasInternalEdges());
    EXPECT_FALSE(side.IsBoundedByConcaveEdge());
    EXPECT_FALSE(side.HasNonManifoldVertex());
    // 90-degree edges lie far below the minimum: nothing was near it.
    EXPECT_FALSE(side.RejectedNearMinimum());
    EXPECT_NEAR(side.GetMaxExteriorMatAngle(cache), M_PI / 2.0, 1e-9);
    for (VyrQelTopologicalObject* edge : *side.GetExteriorEdges())
    {
      EXPECT_TRUE(side.ExteriorEdge(static_cast<VyrQelTopEdge*>(edge)));
      EXPECT_EQ(side.GetDomainInSide(static_cast<VyrQelTopEdge*>(edge)), seed);
      EXPECT_NE(side.GetDomainNotInSide(static_cast<VyrQelTopEdge*>(edge)), nullptr);
    }
    // The four exterior edges close one loop.
    std::unique_ptr<VyrQelTopWire> loop(side.CreateExteriorClosedWire(static_cast<VyrQelTopEdge*>(side.GetExteriorEdges()->GetAt(0))));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->GetNbEdge(), 4);

    // Growing with exclusion finds the same side.
    VyrQelMsbSideDomain excluding(box.Region());
    ASSERT_EQ(excluding.InitWithExclusion(seed, nullptr, cache), S_OK);
    EXPECT_EQ(excluding.GetNumberOfDomains(), 1);
    EXPECT_EQ(excluding.NumExteriorEdges(), 4);

    // A copy answers the same.
    const VyrQelMsbSideDomain copy(side);
    EXPECT_EQ(copy.GetNumberOfDomains(), 1);
    EXPECT_EQ(copy.NumExteriorEdges(), 4);
    EXPECT_EQ(copy.GetNumberOfLoops(), 1);
  }

  // Flooding without angle tests takes the whole box: a closed skin has no exterior edge.
  VyrQelMsbSideDomain all(box.Region());
  ASSERT_EQ(all.SetFaceAndExtendAll(box.Domains().front(), nullptr), S_OK);
  EXPECT_EQ(all.GetNumberOfDomains(), 6);
  EXPECT_EQ(all.NumExteriorEdges(), 0);
  EXPECT_EQ(all.GetNumberEdges(), 12);
}

TEST(SideDomain, OnlyActiveExternalEdgesContinueALoop)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMapPtrToDouble cache;
  VyrQelMsbSideDomain side(box.Region());
  ASSERT_EQ(side.Init(box.Domains().front(), nullptr, cache), S_OK);
  ASSERT_EQ(side.NumExteriorEdges(), 4);
  auto* first = static_cast<VyrQelTopEdge*>(side.GetExteriorEdges()->GetAt(0));
  auto* last = static_cast<VyrQelTopEdge*>(side.GetExteriorEdges()->GetAt(3));
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  VyrQelTopVertex* lastEnds[2] = {nullptr, nullptr};
  first->GetCurrentVertices(ends[0], ends[1]);
  last->GetCurrentVertices(lastEnds[0], lastEnds[1]);
  VyrQelTopVertex* corner = ends[0] == lastEnds[0] || ends[0] == lastEnds[1] ? ends[0] : ends[1];
  const int firstStatus = first->GetStatus();
  const int lastStatus = last->GetStatus();

  // The modified mark says nothing about the loop: active external edges continue it without it.
  constexpr int kModified = 0x4;
  first->SetStatus(firstStatus & ~kModified);
  last->SetStatus(lastStatus & ~kModified);
  // A fresh edge key, as the loop walks take one.
  const auto nextAtCorner = [&]() {
    VyrQelTopManager* manager = first->GetTopManager();
    manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
    VyrQelTopEdge* next = side.GetNextExteriorEdge(corner);
    manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
    return next;
  };
  EXPECT_NE(nextAtCorner(), nullptr);

  // Inactive edges do not, external as they still are.
  first->SetStatus(firstStatus & ~0x1);
  last->SetStatus(lastStatus & ~0x1);
  EXPECT_EQ(nextAtCorner(), nullptr);
  first->SetStatus(firstStatus);
  last->SetStatus(lastStatus);
}

TEST(SideDomain, GivenDomainsMustBeConnected)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  const std::vector<VyrQelTopDomain*> domains = box.Domains();
  VyrQelMapPtrToDouble cache;
  int adjacent = 0;
  for (std::size_t j = 1; j < domains.size(); ++j)
  {
    VyrQelListOfTopologicalObject pair;
    pair.Append(domains[0]);
    pair.Append(domains[j]);
    VyrQelMsbSideDomain side(box.Region());
    if (!Adjacent(domains[0], domains[j]))
    {
      EXPECT_EQ(side.SetFaces(pair), E_FAIL);
      continue;
    }
    ++adjacent;
    ASSERT_EQ(side.SetFaces(pair), S_OK);
    EXPECT_TRUE(side.SameFaces(pair));
    EXPECT_EQ(side.GetNumberOfLoops(), 1);
    EXPECT_EQ(side.NumExteriorEdges(), 6);
    EXPECT_EQ(side.GetNumberEdges(), 7);
    VyrQelListOfTopologicalObject internal;
    ASSERT_EQ(side.GetInternalEdges(internal), S_OK);
    ASSERT_EQ(internal.Size(), 1);
    double low = 0.0;
    double high = 0.0;
    ASSERT_EQ(side.GetInternalMatAngleRange(low, high, cache), S_OK);
    EXPECT_NEAR(low, M_PI / 2.0, 1e-9);
    EXPECT_TRUE(side.HasInternalEdgeBelow(2.0, cache));

    // Two rectangles folded along their common edge: four sides, and one structured grid.
    ASSERT_EQ(side.Build1DSides(VyrQelListOfTopologicalObject()), S_OK);
    EXPECT_EQ(side.GetNumberOf1DSides(), 4);
    EXPECT_TRUE(side.IsStructured());
  }
  EXPECT_EQ(adjacent, 4);
  VyrQelMsbSideDomain empty(box.Region());
  EXPECT_EQ(empty.SetFaces(VyrQelListOfTopologicalObject()), E_INVALIDARG);
}

TEST(SideDomain, TheHalvesOfACylinderWallGrowIntoOneRing)
{
  VyrTestRegionTopology cylinder(VyrBodyBuilder::Cylinder(10.0, 30.0));
  ASSERT_EQ(cylinder.built, S_OK);
  // The wall: the domains that are not flat caps, whose edges are not all at one height.
  VyrQelTopDomain* wall = nullptr;
  int caps = 0;
  for (VyrQelTopDomain* domain : cylinder.Domains())
  {
    VyrQelMsbSideDomain side(cylinder.Region());
    VyrQelMapPtrToDouble cache;
    ASSERT_EQ(side.Init(domain, nullptr, cache), S_OK);
    if (side.GetNumberOfLoops() == 1 && side.GetNumberOfDomains() == 1)
      ++caps;
    else
      wall = domain;
  }
  EXPECT_EQ(caps, 2);
  ASSERT_NE(wall, nullptr);
  VyrQelMsbSideDomain side(cylinder.Region());
  VyrQelMapPtrToDouble cache;
  ASSERT_EQ(side.Init(wall, nullptr, cache), S_OK);
  EXPECT_EQ(side.GetNumberOfDomains(), static_cast<int>(cylinder.Domains().size()) - 2);
  EXPECT_EQ(side.GetNumberOfLoops(), 2);
  EXPECT_FALSE(side.HasNonManifoldVertex());
  VyrQelMsbSideDomain excluding(cylinder.Region());
  ASSERT_EQ(excluding.InitWithExclusion(wall, nullptr, cache), S_OK);
  EXPECT_EQ(excluding.GetNumberOfDomains(), side.GetNumberOfDomains());
  EXPECT_EQ(excluding.GetNumberOfLoops(), 2);

  // A barrier stops the growth: the wall without its other halves.
  VyrQelListOfTopologicalObject barriers;
  for (VyrQelTopologicalObject* domain : *side.GetDomains())
    if (domain != wall)
      barriers.Append(domain);
  VyrQelMsbSideDomain barred(cylinder.Region());
  ASSERT_EQ(barred.Init(wall, &barriers, cache), S_OK);
  EXPECT_EQ(barred.GetNumberOfDomains(), 1);
}

TEST(SideDomain, AnAnnulusIsAFlatRingAndATubeWallIsNot)
{
  VyrTestRegionTopology tube(VyrBodyBuilder::HollowCylinder(10.0, 5.0, 20.0));
  ASSERT_EQ(tube.built, S_OK);
  int flat = 0;
  int curved = 0;
  VyrQelMapPtrToDouble cache;
  for (VyrQelTopDomain* seed : tube.Domains())
  {
    VyrQelMsbSideDomain side(tube.Region());
    ASSERT_EQ(side.Init(seed, nullptr, cache), S_OK);
    ASSERT_EQ(side.GetNumberOfLoops(), 2);
    (side.IsFlatRing() ? flat : curved) += 1;
    EXPECT_EQ(side.IsFlatRingCached(), side.IsFlatRing());
  }
  // Two annular caps; the outer and inner walls (each perhaps in halves) turn their normals around.
  EXPECT_EQ(flat, 2);
  EXPECT_GE(curved, 2);

  VyrQelTopDomain* seed = tube.Domains().front();
  VyrQelMsbSideDomain side(tube.Region());
  ASSERT_EQ(side.Init(seed, nullptr, cache), S_OK);
  double normal[3] = {0.0, 0.0, 0.0};
  EXPECT_EQ(side.GetSideNormal(nullptr, 0.0, 1.0, normal), E_FAIL);
}

TEST(SideDomain, OneLoopSidesFollowTheCornersAndARingHasOneSidePerLoop)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMapPtrToDouble cache;
  for (VyrQelTopDomain* seed : box.Domains())
  {
    VyrQelMsbSideDomain side(box.Region());
    ASSERT_EQ(side.Init(seed, nullptr, cache), S_OK);
    double angle = 0.0;
    auto* corner = static_cast<VyrQelTopVertex*>(nullptr);
    VyrQelTopVertex* end = nullptr;
    static_cast<VyrQelTopEdge*>(side.GetExteriorEdges()->GetAt(0))->GetCurrentVertices(corner, end);
    ASSERT_EQ(side.GetCornerAngle(corner, angle), S_OK);
    EXPECT_NEAR(angle, M_PI / 2.0, 1e-9);

    ASSERT_EQ(side.Build1DSides(VyrQelListOfTopologicalObject()), S_OK);
    ASSERT_EQ(side.GetNumberOf1DSides(), 4);
    // A rectangle: the shortest side is side 0 or 2, opposite sides are equal.
    double lengths[4] = {};
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(side.Get1DSideLength(i, lengths[i]), S_OK);
    EXPECT_LE(std::min(lengths[0], lengths[2]), std::min(lengths[1], lengths[3]) + 1e-9);
    EXPECT_NEAR(lengths[0], lengths[2], 1e-6);
    EXPECT_EQ(side.GetOppSideIndex(3), 1);
    int previous = 0;
    int next = 0;
    side.GetNgbrSidesIndex(3, previous, next);
    EXPECT_EQ(previous, 2);
    EXPECT_EQ(next, 0);
    VyrQelListOfTopologicalObject corners;
    side.GetCornerVertices(corners);
    EXPECT_EQ(corners.Size(), 4);
    EXPECT_TRUE(side.IsCornerVertex(corner));
    EXPECT_NEAR(side.GetLengthExteriorEdges(), lengths[0] + lengths[1] + lengths[2] + lengths[3], 1e-6);

    // The face is a mapped domain whose corners are those of the 1D sides.
    std::unique_ptr<VyrQelMsbMappedDomain> mapped(side.BuildMappedDomain(seed));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->GetPattern(), VyrQelMsbMappedDomain::Pattern::FourSides);
    for (VyrQelTopologicalObject* vertex : mapped->GetCorners())
      EXPECT_TRUE(side.IsCornerVertex(static_cast<VyrQelTopVertex*>(vertex)));
  }

  VyrTestRegionTopology tube(VyrBodyBuilder::HollowCylinder(10.0, 5.0, 20.0));
  ASSERT_EQ(tube.built, S_OK);
  for (VyrQelTopDomain* seed : tube.Domains())
  {
    VyrQelMsbSideDomain ring(tube.Region());
    ASSERT_EQ(ring.Init(seed, nullptr, cache), S_OK);
    ASSERT_EQ(ring.Build1DSides(VyrQelListOfTopologicalObject()), S_OK);
    ASSERT_EQ(ring.GetNumberOf1DSides(), 2);
    EXPECT_TRUE(ring.Get1DSide(0)->IsLoop());
    EXPECT_TRUE(ring.Get1DSide(1)->IsLoop());
    EXPECT_EQ(ring.Get1DSide(0)->GetNbEdge() + ring.Get1DSide(1)->GetNbEdge(), ring.NumExteriorEdges());
    EXPECT_GT(ring.GetLongestExteriorLoop(), 2.0 * M_PI * 5.0 * 0.95);
  }
}

TEST(SideDomain, FiveCornersGiveFourSidesByTheBestJoinAndAlternativeLayouts)
{
  // Regular pentagon: every join balances its sides alike, and the first (edges 4 and 0) is kept.
  const Polygon pentagon = RegularPolygon(5);
  VyrTestRegionTopology regular(VyrBodyBuilder::Prism(pentagon, 5.0));
  ASSERT_EQ(regular.built, S_OK);
  VyrQelMapPtrToDouble cache;
  VyrQelMsbSideDomain cap(regular.Region());
  ASSERT_EQ(cap.Init(regular.CapAt(0.0), nullptr, cache), S_OK);
  ASSERT_EQ(cap.NumExteriorEdges(), 5);
  ASSERT_EQ(cap.Build1DSides(VyrQelListOfTopologicalObject()), S_OK);
  ASSERT_EQ(cap.GetNumberOf1DSides(), 4);
  EXPECT_EQ(cap.Get1DSide(0)->GetNbEdge(), 2);
  EXPECT_EQ(cap.Get1DSide(0)->IsIn(static_cast<VyrQelTopEdge*>(cap.GetExteriorEdges()->GetAt(0))), 1);

  // A square with one corner cut: merging the cut with either neighbour balances the sides, so
  // beside the layout chosen there is one alternative.
  VyrTestRegionTopology cut(VyrBodyBuilder::Prism({{0, 0, 0}, {10, 0, 0}, {10, 8, 0}, {8, 10, 0}, {0, 10, 0}}, 5.0));
  ASSERT_EQ(cut.built, S_OK);
  VyrQelMsbSideDomain side(cut.Region());
  ASSERT_EQ(side.Init(cut.CapAt(0.0), nullptr, cache), S_OK);
  ASSERT_EQ(side.Build1DSides(VyrQelListOfTopologicalObject()), S_OK);
  ASSERT_EQ(side.GetNumberOf1DSides(), 4);
  const VyrQelTopWire* before = side.Get1DSide(0);
  ASSERT_EQ(side.SelectNextCandidate(), S_OK);
  EXPECT_EQ(side.GetNumberOf1DSides(), 4);
  int edges = 0;
  for (int i = 0; i < 4; ++i)
    edges += side.Get1DSide(i)->GetNbEdge();
  EXPECT_EQ(edges, 5);
  EXPECT_NE(side.Get1DSide(0), before);
  EXPECT_EQ(side.SelectNextCandidate(), S_FALSE);  // no third layout
  ASSERT_EQ(side.RestoreSides(), S_OK);
  EXPECT_EQ(side.Get1DSide(0), before);
}

TEST(SideDomain, AWallRingIsJoinedAcrossItsSeamAndAnAnnulusIsNot)
{
  VyrTestRegionTopology tube(VyrBodyBuilder::HollowCylinder(10.0, 5.0, 20.0));
  ASSERT_EQ(tube.built, S_OK);
  VyrQelMapPtrToDouble cache;
  int joined = 0;
  int apart = 0;
  for (VyrQelTopDomain* seed : tube.Domains())
  {
    VyrQelMsbSideDomain ring(tube.Region());
    ASSERT_EQ(ring.Init(seed, nullptr, cache), S_OK);
    std::unique_ptr<VyrQelTopWire> join(ring.CreateWireBetweenSidesTwoLoops());
    if (!ring.IsFlatRing())
    {
      // A wall: the seam from one circle to the other runs along the axis, 20 long.
      ASSERT_NE(join, nullptr);
      EXPECT_NEAR(join->GetLength(), 20.0, 1e-6);
      ++joined;
    }
    else
    {
      EXPECT_EQ(join, nullptr);
      ++apart;
    }
  }
  EXPECT_GE(joined, 2);
  EXPECT_EQ(apart, 2);

  // The two circles of a wall lie 20 apart, the two of an annulus 5.
  for (VyrQelTopDomain* seed : tube.Domains())
  {
    VyrQelMsbSideDomain ring(tube.Region());
    ASSERT_EQ(ring.Init(seed, nullptr, cache), S_OK);
    double low = 0.0;
    double high = 0.0;
    ASSERT_EQ(ring.GetSideThicknessTwoLoops(low, high), S_OK);
    const double expected = ring.IsFlatRing() ? 5.0 : 20.0;
    EXPECT_NEAR(low, expected, 0.05 * expected);
    EXPECT_LE(low, high + 1e-9);
  }
}

TEST(SideDomain, AHexagonGetsFourSidesFromItsShortestSide)
{
  Polygon hexagon;
  for (int i = 0; i < 6; ++i)
    hexagon.push_back({10.0 * std::cos(M_PI * i / 3), 10.0 * std::sin(M_PI * i / 3), 0.0});
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(hexagon, 5.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMapPtrToDouble cache;
  VyrQelMsbSideDomain cap(prism.Region());
  ASSERT_EQ(cap.Init(prism.CapAt(0.0), nullptr, cache), S_OK);
  ASSERT_EQ(cap.Build1DSides(1, 0, nullptr), S_OK);
  ASSERT_EQ(cap.GetNumberOf1DSides(), 4);
  int edges = 0;
  for (int i = 0; i < 4; ++i)
    edges += cap.Get1DSide(i)->GetNbEdge();
  EXPECT_EQ(edges, 6);
  // Without four sides required, six corners of 120 degrees make six sides.
  VyrQelMsbSideDomain six(prism.Region());
  ASSERT_EQ(six.Init(prism.CapAt(0.0), nullptr, cache), S_OK);
  ASSERT_EQ(six.Build1DSides(0, 0, nullptr), S_OK);
  EXPECT_EQ(six.GetNumberOf1DSides(), 6);
}

TEST(SideDomain, TheThicknessOfABoxFaceBetweenTwoOppositeNeighbours)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMapPtrToDouble cache;
  const std::vector<VyrQelTopDomain*> domains = box.Domains();
  int measured = 0;
  for (VyrQelTopDomain* face : domains)
  {
    // Two neighbours of the face that are not neighbours of each other lie opposite across it.
    std::vector<VyrQelTopDomain*> neighbours;
    for (VyrQelTopDomain* other : domains)
      if (other != face && Adjacent(face, other))
        neighbours.push_back(other);
    ASSERT_EQ(neighbours.size(), 4u);
    VyrQelTopDomain* second = nullptr;
    for (std::size_t k = 1; k < 4 && !second; ++k)
      if (!Adjacent(neighbours[0], neighbours[k]))
        second = neighbours[k];
    ASSERT_NE(second, nullptr);
    VyrQelMsbSideDomain side(box.Region());
    VyrQelMsbSideDomain sideA(box.Region());
    VyrQelMsbSideDomain sideB(box.Region());
    ASSERT_EQ(side.Init(face, nullptr, cache), S_OK);
    ASSERT_EQ(sideA.Init(neighbours[0], nullptr, cache), S_OK);
    ASSERT_EQ(sideB.Init(second, nullptr, cache), S_OK);
    double low = 0.0;
    double high = 0.0;
    ASSERT_EQ(side.GetSideThickness(low, high, &sideA, &sideB, DBL_MAX, DBL_MAX), S_OK);
    ASSERT_EQ(side.GetNumberOf1DSides(), 4);
    // Sides 1 and 3 run along the two neighbours; the thickness is the length of sides 0 and 2.
    EXPECT_TRUE(sideA.TouchesEdge(side.Get1DSide(1)->GetEdge(0, nullptr)));
    EXPECT_TRUE(sideB.TouchesEdge(side.Get1DSide(3)->GetEdge(0, nullptr)));
    double across = 0.0;
    ASSERT_EQ(side.Get1DSideLength(0, across), S_OK);
    EXPECT_NEAR(low, across, 1e-6);
    EXPECT_NEAR(high, across, 1e-6);
    ++measured;
  }
  EXPECT_EQ(measured, 6);
}

TEST(SideDomain, TheMeasuresAndChecksOfARectangleSide)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMapPtrToDouble cache;
  double total = 0.0;
  for (VyrQelTopDomain* seed : box.Domains())
  {
    VyrQelMsbSideDomain side(box.Region());
    ASSERT_EQ(side.Init(seed, nullptr, cache), S_OK);
    total += side.GetArea();
    ASSERT_EQ(side.Build1DSides(VyrQelListOfTopologicalObject()), S_OK);
    double across = 0.0;
    ASSERT_EQ(side.Get1DSideLength(0, across), S_OK);
    double along = 0.0;
    ASSERT_EQ(side.Get1DSideLength(1, along), S_OK);
    EXPECT_NEAR(side.GetArea(), across * along, 1e-6 * across * along);
    // Straight sides, right corners, convex edges: fit for a structured mesh.
    EXPECT_TRUE(side.CheckTurningAngles(0.1, 0.1));
    EXPECT_TRUE(side.HasValidTurningAngle());
    EXPECT_FALSE(side.HasSideCornerOutside(0.0, 2.0 * M_PI));
    EXPECT_FALSE(side.HasShortDomainRun(1.0));
    EXPECT_NEAR(side.GetMaxCornerAngle(), M_PI / 2.0, 1e-9);
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(side.Is1DSideConvex(cache, i));
    // Distorted only when the opposite sides differ by the ratio.
    EXPECT_FALSE(side.IsDistorted(1.5));
    // The thickness between sides 1 and 3 is the length of side 0; flipped, that of side 1.
    EXPECT_NEAR(side.GetMaxThickness(), across, 1e-6);
    ASSERT_EQ(side.Flip1DSides(), S_OK);
    EXPECT_NEAR(side.GetMinThickness(), along, 1e-6);
  }
  EXPECT_NEAR(total, 2.0 * (10.0 * 20.0 + 20.0 * 30.0 + 10.0 * 30.0), 1e-3);
}

TEST(SideDomain, TheLastRunOfEachSideIsNotJudgedShort)
{
  // The box beside the block cuts the block's face x = 10 into a corner patch, y in [0, 2] by z in
  // [0, 6], and the rest: along z = 0 the side runs 2 on the patch and 8 on the rest, along y = 0 it
  // runs 6 and 4. Which run of each comes first depends on the way round the loop.
  using Box = std::array<std::array<double, 3>, 2>;
  VyrTestRegionTopology body(VyrBodyBuilder::Boxes({Box{{{0, 0, 0}, {10, 10, 10}}}, Box{{{10, 0, 0}, {20, 2, 6}}}}));
  ASSERT_EQ(body.built, S_OK);
  VyrQelTopRegion* block = body.Region();
  while (block && block->GetNumberOfDomains() != 7)
    block = block->GetNext();
  ASSERT_NE(block, nullptr);
  const auto allAt = [](const VyrQelListOfTopologicalObject& vertices, int axis, double value) {
    bool on = !vertices.IsEmpty();
    for (VyrQelTopologicalObject* object : vertices)
    {
      double xyz[3] = {0.0, 0.0, 0.0};
      static_cast<VyrQelTopVertex*>(object)->GetCoor(xyz);
      on = on && std::abs(xyz[axis] - value) < 1e-9;
    }
    return on;
  };
  VyrQelListOfTopologicalObject face;
  for (int i = 0; i < block->GetNumberOfDomains(); ++i)
  {
    short orientation = 0;
    VyrQelTopDomain* domain = block->GetDomain(i, orientation);
    VyrQelListOfTopologicalObject vertices;
    domain->GetVertices(vertices);
    if (allAt(vertices, 0, 10.0))
      face.Append(domain);
  }
  ASSERT_EQ(face.Size(), 2);
  VyrQelMsbSideDomain side(block);
  ASSERT_EQ(side.SetFaces(face), S_OK);
  ASSERT_EQ(side.Build1DSides(VyrQelListOfTopologicalObject()), S_OK);
  ASSERT_EQ(side.GetNumberOf1DSides(), 4);
  int bottom = -1;
  bool patchFirst = false;
  for (int i = 0; i < 4; ++i)
  {
    VyrQelListOfTopologicalObject vertices;
    side.Get1DSide(i)->GetAllVertices(vertices, 0);
    if (!allAt(vertices, 2, 0.0))
      continue;
    bottom = i;
    double start[3] = {0.0, 0.0, 0.0};
    static_cast<VyrQelTopVertex*>(vertices.GetAt(0))->GetCoor(start);
    patchFirst = std::abs(start[1]) < 1e-9;
  }
  ASSERT_GE(bottom, 0);
  // Runs of 2 and 4 come last when the loop leaves the patch's corner along y = 0, first otherwise;
  // only a run that another follows is judged.
  EXPECT_EQ(side.HasShortDomainRun(5.0), patchFirst);
  EXPECT_FALSE(side.HasShortDomainRun(1.5));
  EXPECT_TRUE(side.HasShortDomainRun(9.0));
}

TEST(SideDomain, AVertexIsolatedInOneOfItsDomainsIsSeen)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMapPtrToDouble cache;
  VyrQelTopDomain* seed = box.Domains().front();
  VyrQelMsbSideDomain side(box.Region());
  ASSERT_EQ(side.Init(seed, nullptr, cache), S_OK);
  EXPECT_FALSE(side.HasIsolatedVertex());

  VyrQelTopVertex* vertex = box.Manager().GetFirstVertex();
  ASSERT_NE(vertex, nullptr);
  seed->AddIsolatedVertex(vertex);
  EXPECT_TRUE(side.HasIsolatedVertex());
  seed->RemoveIsolatedVertex(vertex);
  EXPECT_FALSE(side.HasIsolatedVertex());
}

// The edges that a face of a block shares with each neighbour: one each on a plain block. The side
// y = 0 is made of two faces, and the base's edge along it of two edges merged into one once the
// faces join: that edge counts as its two components.
TEST(SideDomain, TheEdgesBorderingANeighbourAreTheComponentsOfAMergedEdge)
{
  VyrTestRegionTopology block(
      VyrBodyBuilder::ExtrudedPolygon({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}}, {}, 30.0));
  ASSERT_EQ(block.built, S_OK);
  VyrQelTopModifier* modifier = block.algorithms.GetModifier();
  VyrQelTopDomain* base = block.CapAt(0.0);
  ASSERT_NE(base, nullptr);
  const auto bordering = [&](VyrQelTopDomain* neighbour) {
    VyrQelMsbSideDomain side(block.Region());
    VyrQelListOfTopologicalObject edges;
    side.GetEdgesWithNgbr(base->GetDomainContour(0), neighbour, edges);
    return edges.Size();
  };
  int sum = 0;
  for (VyrQelTopDomain* domain : block.Domains())
    sum += domain == base ? 0 : bordering(domain);
  EXPECT_EQ(sum, 5);

  // The two faces of y = 0 join across their edge at x = 5, and the base's two edges along them merge.
  VyrQelTopEdge* seam = nullptr;
  for (VyrQelTopEdge* edge : block.Edges())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    double a[3], b[3];
    start->GetCoor(a);
    end->GetCoor(b);
    if (std::hypot(a[0] - 5, a[1]) < 1e-9 && std::hypot(b[0] - 5, b[1]) < 1e-9)
      seam = edge;
  }
  ASSERT_NE(seam, nullptr);
  VyrQelTopDomain* joined = nullptr;
  ASSERT_EQ(modifier->InactivateEdge(seam, joined, 0, 0, nullptr), S_OK);
  ASSERT_NE(joined, nullptr);
  for (VyrQelTopVertex* vertex : block.Active(block.Manager().GetFirstVertex()))
  {
    double xyz[3];
    vertex->GetCoor(xyz);
    VyrQelTopEdgeWire* wire = nullptr;
    if (std::hypot(xyz[0] - 5, xyz[1]) < 1e-9)
    {
      ASSERT_EQ(modifier->InactivateVertex(vertex, wire, 0, nullptr), S_OK);
    }
  }
  EXPECT_EQ(bordering(joined), 2);
}

// A cylinder wall joined across one of its two seams is one face bounded by the two circles, each
// now one closed edge, and the other seam, used twice. Its contour starts at a circle or at the seam
// depending on which seam was removed; the mapped domain must not depend on it.
TEST(SideDomain, AWallJoinedAcrossEitherSeamGivesTheSameMappedDomain)
{
  std::vector<std::pair<int, int>> found;  // pattern and corner count, one per seam removed
  for (int removed = 0; removed < 2; ++removed)
  {
    VyrTestRegionTopology cylinder(VyrBodyBuilder::Cylinder(10.0, 30.0));
    ASSERT_EQ(cylinder.built, S_OK);
    std::vector<VyrQelTopEdge*> seams;
    for (VyrQelTopEdge* edge : cylinder.Edges())
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      double a[3], b[3];
      start->GetCoor(a);
      end->GetCoor(b);
      if (std::abs(a[2] - b[2]) > 1.0)
        seams.push_back(edge);
    }
    ASSERT_EQ(seams.size(), 2u);
    VyrQelTopModifier* modifier = cylinder.algorithms.GetModifier();
    VyrQelTopVertex* ends[2] = {};
    seams[removed]->GetCurrentVertices(ends[0], ends[1]);
    VyrQelTopDomain* wall = nullptr;
    ASSERT_EQ(modifier->InactivateEdge(seams[removed], wall, 0, 0, nullptr), S_OK);
    ASSERT_NE(wall, nullptr);
    for (VyrQelTopVertex* vertex : ends)
    {
      VyrQelTopEdgeWire* wire = nullptr;
      ASSERT_EQ(modifier->InactivateVertex(vertex, wire, 0, nullptr), S_OK);
    }
    VyrQelListOfTopologicalObject contours;
    wall->GetActiveContours(contours);
    ASSERT_EQ(contours.Size(), 1);
    int closed = 0;
    for (const VyrQelTopContour* contour : VyrTyped<const VyrQelTopContour>(contours))
      for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
      {
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        contour->GetComponentAt(i)->GetEdge()->GetCurrentVertices(start, end);
        closed += start == end;
      }
    ASSERT_EQ(closed, 2);

    VyrQelMapPtrToDouble cache;
    VyrQelMsbSideDomain side(cylinder.Region());
    ASSERT_EQ(side.Init(wall, nullptr, cache), S_OK);
    ASSERT_EQ(side.GetNumberOfDomains(), 1);
    ASSERT_EQ(side.Build1DSides(VyrQelListOfTopologicalObject()), S_OK);
    ASSERT_EQ(side.GetNumberOf1DSides(), 2);
    std::unique_ptr<VyrQelMsbMappedDomain> mapped(side.BuildMappedDomain(wall));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(mapped->GetPattern(), VyrQelMsbMappedDomain::Pattern::SeamedRing);
    found.emplace_back(static_cast<int>(mapped->GetPattern()), mapped->GetCorners().Size());
  }
  EXPECT_EQ(found[0], found[1]);
}

// A plate so thin that its walls are slivers beside its faces: with the area rule a wall takes one of
// the two faces across its 90-degree edges and counts as tiny from then on, so the second face, far
// more than five times its area, stays out; without the rule the wall stays alone.
TEST(SideDomain, TheAreaRuleLetsASliverTakeOneLargeNeighbour)
{
  const double thickness = 0.002;
  VyrTestRegionTopology plate(VyrBodyBuilder::Box(40.0, 30.0, thickness));
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopDomain* top = plate.CapAt(thickness);
  VyrQelTopDomain* bottom = plate.CapAt(0.0);
  ASSERT_TRUE(top && bottom);
  int walls = 0;
  for (VyrQelTopDomain* seed : plate.Domains())
  {
    if (seed == top || seed == bottom)
      continue;
    ++walls;
    VyrQelMapPtrToDouble cache;
    VyrQelMsbSideDomain plain(plate.Region());
    ASSERT_EQ(plain.Init(seed, nullptr, cache), S_OK);
    EXPECT_EQ(plain.GetNumberOfDomains(), 1);

    VyrQelMsbSideDomain side(plate.Region());
    side.SetAreaRule(1);
    ASSERT_EQ(side.Init(seed, nullptr, cache), S_OK);
    EXPECT_TRUE(side.IsIn(seed));
    EXPECT_EQ(side.IsIn(top) + side.IsIn(bottom), 1);
    EXPECT_GE(side.GetNumberOfDomains(), 2);
  }
  EXPECT_EQ(walls, 4);
}

// A corner the caller excludes is no corner: a rectangle keeps three and gets three 1D sides, the
// excluded vertex inside one of them, and can no longer have four. A ring gets its loop sides only
// when the caller allows two loops.
TEST(SideDomain, ExcludedCornersAndRingsRefusedTheirLoopSides)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMapPtrToDouble cache;
  VyrQelTopDomain* seed = box.Domains().front();
  VyrQelTopVertex* corner = nullptr;
  VyrQelTopVertex* end = nullptr;
  {
    VyrQelMsbSideDomain side(box.Region());
    ASSERT_EQ(side.Init(seed, nullptr, cache), S_OK);
    static_cast<VyrQelTopEdge*>(side.GetExteriorEdges()->GetAt(0))->GetCurrentVertices(corner, end);
  }
  VyrQelHashPTab excluded;
  excluded.Insert(corner);

  VyrQelMsbSideDomain three(box.Region());
  ASSERT_EQ(three.Init(seed, nullptr, cache), S_OK);
  ASSERT_EQ(three.Build1DSides(0, 0, &excluded), S_OK);
  ASSERT_EQ(three.GetNumberOf1DSides(), 3);
  EXPECT_FALSE(three.IsCornerVertex(corner));
  int edges = 0;
  for (int i = 0; i < 3; ++i)
    edges += three.Get1DSide(i)->GetNbEdge();
  EXPECT_EQ(edges, 4);

  VyrQelMsbSideDomain four(box.Region());
  ASSERT_EQ(four.Init(seed, nullptr, cache), S_OK);
  EXPECT_EQ(four.Build1DSides(1, 0, &excluded), E_FAIL);
  EXPECT_EQ(four.GetNumberOf1DSides(), 0);
  ASSERT_EQ(four.Build1DSides(1, 0, nullptr), S_OK);
  EXPECT_EQ(four.GetNumberOf1DSides(), 4);

  VyrTestRegionTopology tube(VyrBodyBuilder::HollowCylinder(10.0, 5.0, 20.0));
  ASSERT_EQ(tube.built, S_OK);
  VyrQelMsbSideDomain ring(tube.Region());
  ASSERT_EQ(ring.Init(tube.Domains().front(), nullptr, cache), S_OK);
  ASSERT_EQ(ring.GetNumberOfLoops(), 2);
  EXPECT_EQ(ring.Build1DSides(1, 0, nullptr), E_FAIL);
  ASSERT_EQ(ring.Build1DSides(1, 1, nullptr), S_OK);
  EXPECT_EQ(ring.GetNumberOf1DSides(), 2);
}

// A face that lies in two active domains counts half its area in each: a side holding both counts
// it once.
TEST(SideDomain, AFaceOfTwoActiveDomainsCountsHalfItsAreaInEach)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMapPtrToDouble cache;
  VyrQelTopDomain* first = box.Domains().front();
  VyrQelMsbSideDomain alone(box.Region());
  ASSERT_EQ(alone.Init(first, nullptr, cache), S_OK);
  const double area = alone.GetArea();
  ASSERT_GT(area, 0.0);

  ASSERT_EQ(first->GetFaces().Size(), 1);
  VyrQelTopDomain* second =
    box.Manager().CreateDomain(static_cast<VyrQelTopFace*>(first->GetFaces().GetAt(0)), 1);
  ASSERT_NE(second, nullptr);
  EXPECT_NEAR(alone.GetArea(), area / 2.0, 1e-9 * area);
  VyrQelMsbSideDomain both(box.Region());
  ASSERT_EQ(both.Init(first, nullptr, cache), S_OK);
  ASSERT_EQ(both.AddFace(second), S_OK);
  ASSERT_EQ(both.GetNumberOfDomains(), 2);
  EXPECT_NEAR(both.GetArea(), area, 1e-9 * area);

  // An inactive domain does not share the face.
  second->SetNotActive();
  EXPECT_NEAR(alone.GetArea(), area, 1e-9 * area);
}

// Renumbering the 1D sides: a rectangle's four turn by one so that side 0 becomes side 1; a ring's
// two swap. A wire is found among the sides by its edges, or only as a whole.
TEST(SideDomain, SidesRenumberedAndFoundByTheirWires)
{
  VyrTestRegionTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.built, S_OK);
  VyrQelMapPtrToDouble cache;
  VyrQelMsbSideDomain side(box.Region());
  ASSERT_EQ(side.Init(box.Domains().front(), nullptr, cache), S_OK);
  ASSERT_EQ(side.Build1DSides(VyrQelListOfTopologicalObject()), S_OK);
  ASSERT_EQ(side.GetNumberOf1DSides(), 4);
  const VyrQelTopWire* before[4] = {side.Get1DSide(0), side.Get1DSide(1), side.Get1DSide(2), side.Get1DSide(3)};
  ASSERT_EQ(side.ReorderSide0As1(), S_OK);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(side.Get1DSide((i + 1) % 4), before[i]) << "old side " << i;

  std::vector<int> found;
  side.Get1DSideIndices(before[0], 0, found);
  EXPECT_EQ(found, std::vector<int>{1});
  std::unique_ptr<VyrQelTopWire> loop(
    side.CreateExteriorClosedWire(static_cast<VyrQelTopEdge*>(side.GetExteriorEdges()->GetAt(0))));
  ASSERT_NE(loop, nullptr);
  found.clear();
  side.Get1DSideIndices(loop.get(), 0, found);
  EXPECT_TRUE(found.empty());  // no side is the whole loop
  side.Get1DSideIndices(loop.get(), 1, found);
  EXPECT_EQ(found, (std::vector<int>{0, 1, 2, 3}));
  found.clear();
  side.Get1DSideIndices(nullptr, 1, found);
  EXPECT_TRUE(found.empty());

  VyrTestRegionTopology tube(VyrBodyBuilder::HollowCylinder(10.0, 5.0, 20.0));
  ASSERT_EQ(tube.built, S_OK);
  VyrQelMsbSideDomain ring(tube.Region());
  ASSERT_EQ(ring.Init(tube.Domains().front(), nullptr, cache), S_OK);
  ASSERT_EQ(ring.Build1DSides(1, 1, nullptr), S_OK);
  ASSERT_EQ(ring.GetNumberOf1DSides(), 2);
  const VyrQelTopWire* loops[2] = {ring.Get1DSide(0), ring.Get1DSide(1)};
  ASSERT_EQ(ring.ReorderSide0As1(), S_OK);
  EXPECT_EQ(ring.Get1DSide(0), loops[1]);
  EXPECT_EQ(ring.Get1DSide(1), loops[0]);
}

// A regular nonagon's corners all turn by 140 degrees: none lies below 135, so without four sides
// required every corner below 150 degrees starts a side.
TEST(SideDomain, CornersOfANonagonAllLieBetweenTheSharpLimitAndTheConvexOne)
{
  const Polygon nonagon = RegularPolygon(9);
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(nonagon, 5.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMapPtrToDouble cache;
  VyrQelMsbSideDomain cap(prism.Region());
  ASSERT_EQ(cap.Init(prism.CapAt(0.0), nullptr, cache), S_OK);
  ASSERT_EQ(cap.NumExteriorEdges(), 9);
  ASSERT_EQ(cap.Build1DSides(0, 0, nullptr), S_OK);
  EXPECT_EQ(cap.GetNumberOf1DSides(), 9);
}

// A regular hexagon laid out from its longest side: the two sides beside it take one edge each and
// the side across three. With a ratio limit of 0.5 no side opposite the shortest one is short enough
// and the longest-side layout is out of proportion too: the thin-side measure fails and keeps no side.
TEST(SideDomain, AHexagonLaidOutFromItsLongestSide)
{
  Polygon hexagon;
  for (int i = 0; i < 6; ++i)
    hexagon.push_back({10.0 * std::cos(M_PI * i / 3), 10.0 * std::sin(M_PI * i / 3), 0.0});
  VyrTestRegionTopology prism(VyrBodyBuilder::Prism(hexagon, 5.0));
  ASSERT_EQ(prism.built, S_OK);
  VyrQelMapPtrToDouble cache;
  VyrQelMsbSideDomain cap(prism.Region());
  ASSERT_EQ(cap.Init(prism.CapAt(0.0), nullptr, cache), S_OK);
  ASSERT_EQ(cap.Build1DSidesFromLongestSide(), S_OK);
  ASSERT_EQ(cap.GetNumberOf1DSides(), 4);
  const int expected[4] = {1, 1, 3, 1};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(cap.Get1DSide(i)->GetNbEdge(), expected[i]) << "side " << i;

  VyrQelMsbSideDomain thin(prism.Region());
  ASSERT_EQ(thin.Init(prism.CapAt(0.0), nullptr, cache), S_OK);
  double low = 0.0;
  double high = 0.0;
  EXPECT_EQ(thin.GetThinSideThickness(low, high, 0.5, DBL_MAX), E_FAIL);
  EXPECT_EQ(thin.GetNumberOf1DSides(), 0);
}

// The flank y = 0 of a bent plate: four 1D sides, the two plate ends (straight, as short as the
// thickness) and the two long ones, each a straight leg, a quarter arc and a straight leg. Along a
// long side the arc concentrates the turn while the legs do not turn at all: an uneven curvature,
// which fails the turning-angle check however much turning is admitted. The legs, 7 long, are
// longer than a quarter of either arc but shorter than a quarter of the whole side.
TEST(SideDomain, TheFlankOfABentPlateTurnsUnevenlyAlongItsLongSides)
{
  VyrTestRegionTopology plate(VyrBodyBuilder::BentPlate(7.0, 7.0, 20.0, 5.0, 10.0, {}));
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopDomain* flank = nullptr;
  for (VyrQelTopDomain* domain : plate.Domains())
  {
    VyrQelListOfTopologicalObject vertices;
    domain->GetVertices(vertices);
    bool on = !vertices.IsEmpty();
    for (VyrQelTopologicalObject* object : vertices)
    {
      double xyz[3] = {0.0, 0.0, 0.0};
      static_cast<VyrQelTopVertex*>(object)->GetCoor(xyz);
      on = on && std::abs(xyz[1]) < 1e-9;
    }
    if (on)
      flank = domain;
  }
  ASSERT_NE(flank, nullptr);
  VyrQelMapPtrToDouble cache;
  VyrQelMsbSideDomain side(plate.Region());
  ASSERT_EQ(side.Init(flank, nullptr, cache), S_OK);
  ASSERT_EQ(side.Build1DSides(0, 0, nullptr), S_OK);
  ASSERT_EQ(side.GetNumberOf1DSides(), 4);
  // The ends are sides 0 and 2, the shortest.
  for (int i = 0; i < 4; ++i)
  {
    const VyrQelTopWire* wire = side.Get1DSide(i);
    if (i % 2 == 0)
    {
      EXPECT_EQ(wire->GetNbEdge(), 1) << "side " << i;
      EXPECT_NEAR(wire->GetLengthUseGeom(), 5.0, 1e-6);
      EXPECT_FALSE(side.HasUnevenCurvature(wire));
    }
    else
    {
      EXPECT_EQ(wire->GetNbEdge(), 3) << "side " << i;
      EXPECT_TRUE(side.HasUnevenCurvature(wire)) << "side " << i;
    }
  }
  EXPECT_FALSE(side.CheckTurningAngles(M_PI, M_PI));
  // Two straight ends: no mismatch of turning between sides 0 and 2.
  EXPECT_TRUE(side.HasValidTurningAngle());
  // The long sides, 14 + 7.5 pi and 14 + 5 pi, differ by a ratio of 1.26 and the ends not at all:
  // distorted with a ratio limit of 1.2. With 1.3, both pairs lie within 0.75 of the limit, but
  // neither pair turns more than 30 degrees apart from its opposite: not distorted.
  EXPECT_TRUE(side.IsDistorted(1.2));
  EXPECT_FALSE(side.IsDistorted(1.3));
}
