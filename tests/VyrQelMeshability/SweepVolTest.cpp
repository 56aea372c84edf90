// The sweep technique of a region: its tag block (written, skipped, read again, and refused when cut or
// corrupted), and its sides, lateral domains, guides, thickness and revolution on solids whose sweep is
// known: a cylinder, a tube, a box along its height, blocks turned by a quarter and by a half turn, a
// block with a second one glued on half its top or on all of it; the same under the aggressive guide
// removal and in fast mode.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelMsbSweepVolAnalysis.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrRawCollint.h"
#include "VyrTestDevLog.h"
#include "VyrTyped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

TEST(SweepVol, ABoxSweptAlongItsHeightKeepsFourStraightGuidesAndFourLateralDomains)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbSweepVol sweep(&box.Manager(), box.Region(), 0, 0, 0, 5.0);
  ASSERT_EQ(sweep.Compute(), S_OK);
  ASSERT_EQ(sweep.GetGuides().Size(), 4);
  for (const VyrQelTopWire* guide : VyrTyped<VyrQelTopWire>(sweep.GetGuides()))
  {
    EXPECT_EQ(guide->GetNbEdge(), 1);
    const double length = guide->GetLength();
    EXPECT_TRUE(std::fabs(length - 10.0) < 1e-6 || std::fabs(length - 20.0) < 1e-6 || std::fabs(length - 30.0) < 1e-6);
  }
  EXPECT_EQ(sweep.GetLateralDomains().Size(), 4);
  for (const VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(sweep.GetLateralDomains()))
    EXPECT_EQ(domain->GetPattern(), VyrQelMsbMappedDomain::Pattern::FourSides);
  EXPECT_FALSE(sweep.CheckGuideAngles());
}

// A triangle turned about the z axis: its two triangles are the only ends, so the guides are the arcs
// of the turn. (A turned rectangle is a block that may be swept through its height instead.)
TEST(SweepVol, GuidesTurningAQuarterPassAndHalfATurnIsTooMuch)
{
  const std::vector<std::array<double, 3>> section{{20, 0, 0}, {30, 0, 0}, {25, 0, 10}};
  struct Case
  {
    const char* name;
    double angle;
    bool turnsTooMuch;
  };
  for (const Case& c : {Case{"quarter turn", std::numbers::pi / 2.0, false}, Case{"half turn", std::numbers::pi, true}})
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology block{VyrBodyBuilder::RevolvedPolygon(section, {0, 0, 0}, {0, 0, 1}, c.angle)};
    ASSERT_EQ(block.built, S_OK);
    VyrQelMsbSweepVol sweep(&block.Manager(), block.Region(), 0, 0, 0, 4.0);
    ASSERT_EQ(sweep.Compute(), S_OK);
    ASSERT_FALSE(sweep.GetGuides().IsEmpty());
    EXPECT_EQ(sweep.CheckGuideAngles(), c.turnsTooMuch);
  }
}

namespace
{
VyrRawCollint Tags(std::initializer_list<int> values)
{
  VyrRawCollint tags;
  for (int value : values)
    tags.Append(value);
  return tags;
}

std::unique_ptr<VyrQelMsbSweepVol> SweepOf(VyrTestRegionTopology& solid, double meshSize = 2.0)
{
  return std::make_unique<VyrQelMsbSweepVol>(&solid.Manager(), solid.Region(), 0, 0, 0, meshSize);
}

// A cylinder's technique, computed.
struct ComputedSweep
{
  explicit ComputedSweep(VyrBody_var body) : solid(body)
  {
    if (SUCCEEDED(solid.built))
    {
      sweep = SweepOf(solid);
      computed = sweep->Compute();
    }
  }
  VyrTestRegionTopology solid;
  std::unique_ptr<VyrQelMsbSweepVol> sweep;
  HRESULT computed = E_FAIL;
};

// The end vertex of a guide that does not lie on the source.
bool JoinsSourceToTarget(const VyrQelMsbSweepVol& sweep, const VyrQelTopWire* guide)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  guide->GetCurrentVertices(start, end);
  VyrQelMsbSideDomain* target = sweep.GetTargetSide();
  return start && end && target &&
         ((sweep.IsSourceVertex(start) && target->HasVertex(end)) ||
          (sweep.IsSourceVertex(end) && target->HasVertex(start)));
}
}  // namespace

// One block of a sweep between two single faces with one lateral domain of four corners and one
// guide of one edge: 1, s, 1, t, 1, [1, f, 4, c1..c4], 1, [1, e].
TEST(SweepVol, SkipTagsWalksOneWholeBlockAndRefusesCutOrBadCounts)
{
  const VyrRawCollint block = Tags({1, 11, 1, 12, 1, 1, 13, 4, 21, 22, 23, 24, 1, 1, 31});
  int cursor = 1;
  ASSERT_EQ(VyrQelMsbSweepVol::SkipTags(block, cursor), S_OK);
  EXPECT_EQ(cursor, block.Size() + 1);

  // No guide: accepted.
  cursor = 1;
  EXPECT_EQ(VyrQelMsbSweepVol::SkipTags(Tags({1, 11, 1, 12, 1, 1, 13, 4, 21, 22, 23, 24, 0}), cursor), S_OK);
  EXPECT_EQ(cursor, 14);

  struct Case
  {
    const char* name;
    VyrRawCollint tags;
    HRESULT expected;
  };
  const Case cases[] = {
    {"no lateral domain", Tags({1, 11, 1, 12, 0, 0}), E_FAIL},
    {"ends before its laterals", Tags({1, 11, 1, 12}), E_FAIL},
    {"a negative source count", Tags({-1000, 11, 1, 12, 1, 1, 13, 4, 21, 22, 23, 24, 0}), E_FAIL},
    {"a huge source count", Tags({INT_MAX, 11, 1, 12, 1, 1, 13, 4, 21, 22, 23, 24, 0}), E_FAIL},
    {"a face count past the end", Tags({1, 11, 1, 12, 1, 40, 13}), E_FAIL},
    {"a negative corner count", Tags({1, 11, 1, 12, 1, 1, 13, -1000, 21, 22, 23, 24, 0}), E_FAIL},
    {"ends right after its laterals", Tags({1, 11, 1, 12, 1, 1, 13, 4, 21, 22, 23, 24}), E_UNEXPECTED},
    {"a negative guide count", Tags({1, 11, 1, 12, 1, 1, 13, 4, 21, 22, 23, 24, -1000, 1, 31}), E_UNEXPECTED},
    {"a guide cut short", Tags({1, 11, 1, 12, 1, 1, 13, 4, 21, 22, 23, 24, 2, 1, 31, 3, 32}), E_UNEXPECTED},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    cursor = 1;
    EXPECT_EQ(VyrQelMsbSweepVol::SkipTags(test.tags, cursor), test.expected);
    EXPECT_GE(cursor, 1);
    EXPECT_LE(cursor, test.tags.Size() + 1);
  }
}

TEST(SweepVol, ReadingTagsRefusesBadCountsAndFacesThatAreNoDomains)
{
  VyrTestRegionTopology solid(VyrBodyBuilder::Cylinder(5.0, 20.0));
  ASSERT_EQ(solid.built, S_OK);
  const std::vector<VyrQelTopDomain*> domains = solid.Domains();
  ASSERT_FALSE(domains.empty());
  const int domain = static_cast<int>(domains.front()->GetTag());
  const int edge = static_cast<int>(solid.Edges().front()->GetTag());

  const std::pair<const char*, VyrRawCollint> cases[] = {
    {"no source face", Tags({0, 1, domain, 1, 1, domain, 0, 0})},
    {"a huge source count", Tags({INT_MAX, domain, 1, domain})},
    {"a negative target count", Tags({1, domain, -1000, domain})},
    {"a source stream number of 0", Tags({1, 0, 1, domain})},
    {"a source that is an edge", Tags({1, edge, 1, domain})},
  };
  for (const auto& [name, tags] : cases)
  {
    SCOPED_TRACE(name);
    std::unique_ptr<VyrQelMsbSweepVol> sweep = SweepOf(solid);
    int cursor = 1;
    EXPECT_EQ(sweep->InitFromTags(tags, cursor), E_FAIL);
    EXPECT_FALSE(sweep->IsMeshable());
    EXPECT_LE(cursor, tags.Size() + 1);
  }
}

TEST(SweepVol, ACylinderSweepsFromOneDiscToTheOtherAlongGuides)
{
  ComputedSweep cylinder(VyrBodyBuilder::Cylinder(5.0, 20.0));
  ASSERT_EQ(cylinder.computed, S_OK);
  const VyrQelMsbSweepVol& sweep = *cylinder.sweep;
  EXPECT_TRUE(sweep.IsSweep());
  EXPECT_TRUE(sweep.IsMeshable());
  ASSERT_TRUE(sweep.GetSourceSideFaces() && sweep.GetTargetSideFaces());
  EXPECT_EQ(sweep.GetSourceSideFaces()->Size(), 1);
  EXPECT_EQ(sweep.GetTargetSideFaces()->Size(), 1);
  const double disc = 3.141592653589793 * 25.0;
  EXPECT_NEAR(sweep.GetSourceSide()->GetArea(), disc, 0.02 * disc);
  EXPECT_NEAR(sweep.GetTargetSide()->GetArea(), disc, 0.02 * disc);
  EXPECT_GE(sweep.GetNumberOfLateralDomains(), 1);
  ASSERT_FALSE(sweep.GetGuides().IsEmpty());
  for (void* guide : sweep.GetGuides())
  {
    EXPECT_TRUE(JoinsSourceToTarget(sweep, static_cast<const VyrQelTopWire*>(guide)));
    EXPECT_NEAR(static_cast<const VyrQelTopWire*>(guide)->GetLengthUseGeom(), 20.0, 1e-6);
  }
  // Straight guides are no revolution.
  EXPECT_FALSE(sweep.IsRevolution());
}

namespace
{
// The integers of a tag list in increasing order.
std::vector<int> Sorted(const VyrRawCollint& tags)
{
  std::vector<int> values;
  for (int i = 1; i <= tags.Size(); ++i)
    values.push_back(tags[i]);
  std::sort(values.begin(), values.end());
  return values;
}
}  // namespace

TEST(SweepVol, WrittenTagsAreSkippedWholeAndReadBackIntoTheSameSweep)
{
  for (auto [name, body] : {std::pair{"cylinder", VyrBodyBuilder::Cylinder(5.0, 20.0)},
                            std::pair{"tube", VyrBodyBuilder::HollowCylinder(10.0, 5.0, 20.0)}})
  {
    SCOPED_TRACE(name);
    ComputedSweep computed(body);
    ASSERT_EQ(computed.computed, S_OK);
    VyrRawCollint tags;
    tags.Append(77);  // what stands before the block stays
    ASSERT_EQ(computed.sweep->AppendTags(tags), S_OK);
    int cursor = 2;
    ASSERT_EQ(VyrQelMsbSweepVol::SkipTags(tags, cursor), S_OK);
    EXPECT_EQ(cursor, tags.Size() + 1);

    std::unique_ptr<VyrQelMsbSweepVol> read = SweepOf(computed.solid);
    cursor = 2;
    ASSERT_EQ(read->InitFromTags(tags, cursor), S_OK);
    EXPECT_EQ(cursor, tags.Size() + 1);
    EXPECT_TRUE(read->IsMeshable());
    EXPECT_TRUE(read->GetSourceSide()->SameFaces(*computed.sweep->GetSourceSideFaces()));
    EXPECT_TRUE(read->GetTargetSide()->SameFaces(*computed.sweep->GetTargetSideFaces()));
    EXPECT_EQ(read->GetNumberOfLateralDomains(), computed.sweep->GetNumberOfLateralDomains());
    ASSERT_EQ(read->GetGuides().Size(), computed.sweep->GetGuides().Size());
    // A lateral domain read back finds its corners again from its loop, which may start the list at
    // another corner: the same integers, and a list that a second reading keeps as it stands.
    VyrRawCollint again;
    again.Append(77);
    ASSERT_EQ(read->AppendTags(again), S_OK);
    EXPECT_EQ(Sorted(again), Sorted(tags));
    std::unique_ptr<VyrQelMsbSweepVol> reread = SweepOf(computed.solid);
    cursor = 2;
    ASSERT_EQ(reread->InitFromTags(again, cursor), S_OK);
    VyrRawCollint third;
    third.Append(77);
    ASSERT_EQ(reread->AppendTags(third), S_OK);
    EXPECT_EQ(third, again);

    // Bound again on its own topology, the computed sweep keeps guides that join its ends; the one
    // read from tags recorded no cells for its guides and refuses, leaving no stale guide.
    VyrCell* cell = nullptr;
    VyrQelPath* path = nullptr;
    const VyrQelTopDomain* domain = computed.solid.Domains().front();
    ASSERT_EQ(static_cast<VyrQelTopologicalObject*>(domain->GetFaces().GetAt(0))->GetGeometry(cell, path), S_OK);
    const int guides = computed.sweep->GetGuides().Size();
    ASSERT_EQ(computed.sweep->SetTopEntFromVyrEnt(&computed.solid.Manager(), path), S_OK);
    ASSERT_EQ(computed.sweep->GetGuides().Size(), guides);
    for (void* guide : computed.sweep->GetGuides())
      EXPECT_TRUE(JoinsSourceToTarget(*computed.sweep, static_cast<const VyrQelTopWire*>(guide)));
    if (guides > 0)
    {
      EXPECT_TRUE(FAILED(read->SetTopEntFromVyrEnt(&computed.solid.Manager(), path)));
      EXPECT_TRUE(read->GetGuides().IsEmpty());
    }

    // Every proper prefix of the block is refused without reading past its end.
    for (int size = 2; size < tags.Size(); ++size)
    {
      VyrRawCollint cut;
      for (int i = 1; i <= size; ++i)
        cut.Append(tags[i]);
      std::unique_ptr<VyrQelMsbSweepVol> partial = SweepOf(computed.solid);
      cursor = 2;
      EXPECT_TRUE(FAILED(partial->InitFromTags(cut, cursor))) << size;
      EXPECT_FALSE(partial->IsMeshable());
    }
  }
}

TEST(SweepVol, ThicknessComesFromRingLateralsOnly)
{
  ComputedSweep tube(VyrBodyBuilder::HollowCylinder(10.0, 5.0, 20.0));
  ASSERT_EQ(tube.computed, S_OK);
  double minimum = 0.0;
  double maximum = 0.0;
  ASSERT_EQ(tube.sweep->GetMinMaxThickness(minimum, maximum), S_OK);
  EXPECT_NEAR(minimum, 20.0, 1e-6);
  EXPECT_NEAR(maximum, 20.0, 1e-6);

  // A triangular prism: each lateral is a one-loop face, but grown across every edge up to the ends
  // they make one ring, measured once.
  ComputedSweep prism(VyrBodyBuilder::Prism({{0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}, {0.0, 10.0, 0.0}}, 30.0));
  ASSERT_EQ(prism.computed, S_OK);
  ASSERT_EQ(prism.sweep->GetMinMaxThickness(minimum, maximum), S_OK);
  EXPECT_NEAR(minimum, 30.0, 1e-6);
  EXPECT_NEAR(maximum, 30.0, 1e-6);

  // Without ends nothing is measured, and the range is left empty.
  std::unique_ptr<VyrQelMsbSweepVol> bare = SweepOf(prism.solid);
  EXPECT_EQ(bare->GetMinMaxThickness(minimum, maximum), E_FAIL);
  EXPECT_EQ(minimum, DBL_MAX);
  EXPECT_EQ(maximum, -DBL_MAX);
}

TEST(SweepVol, GuidesOfAQuarterTurnAreOneRevolution)
{
  // A triangle turned a quarter about the z axis: every guide is a 90 degree arc about it.
  ComputedSweep turned(VyrBodyBuilder::RevolvedPolygon({{10.0, 0.0, 0.0}, {20.0, 0.0, 0.0}, {15.0, 0.0, 5.0}},
                                                        {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0},
                                                        3.141592653589793 / 2.0));
  ASSERT_EQ(turned.computed, S_OK);
  ASSERT_TRUE(turned.sweep->IsRevolution());
  EXPECT_NEAR(turned.sweep->GetRevolutionAngle(), 3.141592653589793 / 2.0, 0.02);
  EXPECT_NEAR(std::abs(turned.sweep->GetRevolutionAxis().Dot(VyrMathVector(0.0, 0.0, 1.0))), 1.0, 1e-3);

  // The fast build leaves the revolution data alone.
  std::unique_ptr<VyrQelMsbSweepVol> fast =
    std::make_unique<VyrQelMsbSweepVol>(&turned.solid.Manager(), turned.solid.Region(), 0, 0, 1, 2.0);
  ASSERT_EQ(fast->Compute(), S_OK);
  EXPECT_FALSE(fast->IsRevolution());
}

// The queries that the hex mesher asks of a sweep, on a box swept between two opposite faces: which
// domains are lateral and the faces of each lateral domain, the lateral side of an end edge, the
// corners of a lateral face, the sides that depend on the sweep and the skins of its ends.
TEST(SweepVol, TheQueriesOfABoxSweepNameItsLateralsSidesAndSkins)
{
  ComputedSweep box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_EQ(box.computed, S_OK);
  const VyrQelMsbSweepVol& sweep = *box.sweep;
  ASSERT_TRUE(sweep.GetSourceSideFaces() && sweep.GetTargetSideFaces());
  auto* source = static_cast<VyrQelTopDomain*>(sweep.GetSourceSideFaces()->GetAt(0));
  auto* target = static_cast<VyrQelTopDomain*>(sweep.GetTargetSideFaces()->GetAt(0));
  ASSERT_TRUE(source && target);

  // Each lateral domain holds one face of the box; an index out of range gives none.
  ASSERT_EQ(sweep.GetNumberOfLateralDomains(), 4);
  VyrQelHashPTab lateralFaces;
  for (int i = 0; i < sweep.GetNumberOfLateralDomains(); ++i)
  {
    VyrQelListOfTopologicalObject faces;
    sweep.GetLateralDomainFaces(i, faces);
    ASSERT_EQ(faces.Size(), 1);
    EXPECT_FALSE(lateralFaces.IsIn(faces.GetAt(0)));
    lateralFaces.Insert(faces.GetAt(0));
  }
  for (const int outside : {-1, 4})
  {
    VyrQelListOfTopologicalObject none;
    sweep.GetLateralDomainFaces(outside, none);
    EXPECT_TRUE(none.IsEmpty());
  }

  // Every domain but the two ends runs from one end to the other, and has its four corners.
  int laterals = 0;
  VyrQelTopDomain* lateral = nullptr;
  for (VyrQelTopDomain* domain : box.solid.Domains())
  {
    const bool isEnd = domain == source || domain == target;
    EXPECT_EQ(sweep.IsLateralDomain(domain), !isEnd);
    if (isEnd)
      continue;
    ++laterals;
    lateral = domain;
    VyrQelListOfTopologicalObject corners;
    sweep.GetLateralCorners(domain, corners, 0);
    EXPECT_EQ(corners.Size(), 4);
  }
  EXPECT_EQ(laterals, 4);
  ASSERT_NE(lateral, nullptr);

  // Each edge of the source lies on one side wire of the lateral domain across it.
  VyrQelListOfTopologicalObject sourceEdges;
  source->GetEdges(sourceEdges, 1, 0);
  ASSERT_EQ(sourceEdges.Size(), 4);
  for (VyrQelTopologicalObject* object : sourceEdges)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    int side = -1;
    ASSERT_TRUE(sweep.GetLateralSideOfEdge(source, edge, side));
    ASSERT_GE(side, 0);
    ASSERT_LT(side, 4);
    bool onWire = false;
    for (const VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(sweep.GetLateralDomains()))
      if (const VyrQelTopWire* wire = domain->GetSideWire(side); wire && domain->ContainsEdge(edge))
        onWire = onWire || wire->GetEdges().Contains(edge);
    EXPECT_TRUE(onWire);
  }
  // A lateral face is no end; an end edge asked of the other end is not on it.
  int side = 7;
  EXPECT_FALSE(sweep.GetLateralSideOfEdge(lateral, static_cast<VyrQelTopEdge*>(sourceEdges.GetAt(0)), side));
  EXPECT_EQ(side, 0);
  EXPECT_FALSE(sweep.GetLateralSideOfEdge(target, static_cast<VyrQelTopEdge*>(sourceEdges.GetAt(0)), side));

  // Six one-loop sides: the four laterals and the target depend on the sweep.
  VyrQelArrayOfPtr dependent;
  ASSERT_EQ(sweep.GetDependentSides(dependent), S_OK);
  EXPECT_EQ(dependent.Size(), 5);
  EXPECT_TRUE(dependent.Contains(sweep.GetTargetSide()));
  EXPECT_FALSE(dependent.Contains(sweep.GetSourceSide()));

  // The source's skin gives its four edges.
  VyrQelListOfTopologicalObject first, second, third, fourth;
  ASSERT_EQ(box.sweep->GetTopEntToControl(first, second, third, fourth), S_OK);
  EXPECT_EQ(fourth.Size(), 4);
  for (VyrQelTopologicalObject* edge : fourth)
    EXPECT_TRUE(sourceEdges.Contains(edge));
}

// The sides that follow a sweep by the shape of its ends: a cylinder's three sides leave only the
// target, a tube's ring ends with four sides bring the laterals along.
TEST(SweepVol, DependentSidesFollowTheLoopsOfTheTarget)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    int sides;
    int dependent;
  };
  for (const Case& c : {Case{"cylinder", VyrBodyBuilder::Cylinder(5.0, 20.0), 3, 1},
                        Case{"tube", VyrBodyBuilder::HollowCylinder(10.0, 5.0, 20.0), 4, 3}})
  {
    SCOPED_TRACE(c.name);
    ComputedSweep computed(c.body);
    ASSERT_EQ(computed.computed, S_OK);
    ASSERT_EQ(computed.sweep->GetAnalysis()->GetNumberOfSides(), c.sides);
    VyrQelArrayOfPtr dependent;
    ASSERT_EQ(computed.sweep->GetDependentSides(dependent), S_OK);
    EXPECT_EQ(dependent.Size(), c.dependent);
    EXPECT_TRUE(dependent.Contains(computed.sweep->GetTargetSide()));
  }
}

namespace
{
VyrMathPoint PositionOf(const VyrQelTopVertex* vertex)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  vertex->GetPointOnSupport()->GetGlobalCoordinates(xyz);
  return VyrMathPoint(xyz[0], xyz[1], xyz[2]);
}

// The corners of a sweep's source, once each.
VyrQelListOfTopologicalObject SourceCorners(const VyrQelMsbSweepVol& sweep)
{
  VyrQelListOfTopologicalObject corners(1);
  for (const VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*sweep.GetSourceSide()->GetExteriorEdges()))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    corners.Append(start);
    corners.Append(end);
  }
  return corners;
}
}  // namespace

// Every corner of a box's source is answered by the corner of the target at the other end of its
// guide, the box's extent along the sweep away. The full build has made the four guides; the fast one
// builds none (the box shares no domain) and makes each guide on demand, once: a second call finds
// them in the guide list.
TEST(SweepVol, TheOppositeOfASourceCornerIsTheOtherEndOfItsGuideBuiltOnDemandInFastMode)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  for (const unsigned char fast : {0, 1})
  {
    SCOPED_TRACE(fast ? "fast" : "full");
    VyrQelMsbSweepVol sweep(&box.Manager(), box.Region(), 0, 0, fast, 5.0);
    ASSERT_EQ(sweep.Compute(), S_OK);
    EXPECT_EQ(sweep.GetGuides().Size(), fast ? 0 : 4);
    const VyrQelListOfTopologicalObject corners = SourceCorners(sweep);
    ASSERT_EQ(corners.Size(), 4);
    for (int call = 0; call < 2; ++call)
    {
      VyrQelListOfTopologicalObject opposites(1);
      ASSERT_EQ(sweep.GetGuideOppositeVertices(corners, opposites), S_OK);
      EXPECT_EQ(sweep.GetGuides().Size(), 4);
      ASSERT_EQ(opposites.Size(), 4);
      for (int i = 0; i < corners.Size(); ++i)
      {
        auto* corner = static_cast<VyrQelTopVertex*>(corners.GetAt(i));
        auto* opposite = static_cast<VyrQelTopVertex*>(opposites.GetAt(i));
        ASSERT_TRUE(opposite);
        EXPECT_TRUE(sweep.GetTargetSide()->HasVertex(opposite));
        const double extent = PositionOf(corner).DistanceTo(PositionOf(opposite));
        EXPECT_TRUE(std::fabs(extent - 10.0) < 1e-6 || std::fabs(extent - 20.0) < 1e-6 ||
                    std::fabs(extent - 30.0) < 1e-6)
          << extent;
      }
    }
  }
}

namespace
{
// The domains of the solid whose every vertex passes the test.
template <class Test>
VyrQelListOfTopologicalObject DomainsWhere(VyrTestRegionTopology& solid, Test test)
{
  VyrQelListOfTopologicalObject found;
  for (VyrQelTopDomain* domain : solid.Domains())
  {
    VyrQelListOfTopologicalObject vertices;
    domain->GetVertices(vertices);
    bool all = !vertices.IsEmpty();
    for (const VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
    {
      std::array<double, 3> xyz{};
      vertex->GetPointOnSupport()->GetGlobalCoordinates(xyz.data());
      all = all && test(xyz);
    }
    if (all)
      found.Append(domain);
  }
  return found;
}
}  // namespace

// A block with a second, shorter block glued on the left half of its top, swept along its length: the
// glue splits its top at half length, so the two guides along the top's long edges run over two edges
// each, through the vertices of the split, and every source corner has its guide. The band between
// those two guides holds the top's face shared with the upper block beside its free half, so it is cut
// per face. Each face becomes a four-sided domain of its own, once, at a fine size and whenever the
// topology is respected. At a coarse size (sides under half the mesh size) a short face is merged with
// its neighbour across a flat edge between them; here the only such merge, of the top's free half with
// its shared half, is refused, which refuses the whole sweep and leaves only the domain of the band
// built before it.
TEST(SweepVol, ALateralBandWithASharedFaceIsCutPerFaceAndShortFacesMergeOnlyWithinTheirRegion)
{
  struct Case
  {
    double meshSize;
    unsigned char respectTopology;
    HRESULT result;
    int laterals;
    unsigned char fast = 0;  // a side mixing shared and free faces makes fast mode build every guide
  };
  for (const Case& c : {Case{1.0, 0, S_OK, 5}, Case{1.0, 1, S_OK, 5}, Case{20.0, 1, S_OK, 5},
                        Case{20.0, 0, E_FAIL, 1}, Case{1.0, 0, S_OK, 5, 1}})
  {
    SCOPED_TRACE(std::to_string(c.meshSize) + (c.respectTopology ? " respecting the topology" : "") +
                 (c.fast ? " in fast mode" : ""));
    VyrTestRegionTopology solid{VyrBodyBuilder::Boxes(
      std::vector<std::array<std::array<double, 3>, 2>>{{{{0, 0, 0}, {10, 4, 2}}}, {{{0, 0, 2}, {5, 4, 4}}}})};
    ASSERT_EQ(solid.built, S_OK);
    const VyrQelListOfTopologicalObject source =
      DomainsWhere(solid, [](const std::array<double, 3>& p) { return std::fabs(p[0]) < 1e-9 && p[2] < 2.0 + 1e-9; });
    const VyrQelListOfTopologicalObject target =
      DomainsWhere(solid, [](const std::array<double, 3>& p) { return std::fabs(p[0] - 10.0) < 1e-9; });
    ASSERT_EQ(source.Size(), 1);
    ASSERT_EQ(target.Size(), 1);
    VyrQelMsbSweepVol sweep(&solid.Manager(), solid.Region(), c.respectTopology, 0, c.fast, c.meshSize);
    unsigned char swapped = 1;
    VyrTestDevLogCapture log;
    EXPECT_EQ(sweep.ComputeWithSourceTarget(source, target, nullptr, swapped), c.result);
    EXPECT_EQ(log.Holds("merged faces lie between different regions"), FAILED(c.result));
    ASSERT_EQ(sweep.GetLateralDomains().Size(), c.laterals);
    if (FAILED(c.result))
      continue;
    EXPECT_EQ(swapped, 0);
    EXPECT_EQ(sweep.GetGuides().Size(), 4);
    // The five lateral faces of the lower block, each in one domain of four sides.
    VyrQelHashPTab faces;
    for (const VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(sweep.GetLateralDomains()))
    {
      ASSERT_EQ(domain->GetFaces().Size(), 1);
      EXPECT_EQ(domain->GetNumberOfSideWires(), 4);
      EXPECT_EQ(domain->GetPattern(), VyrQelMsbMappedDomain::Pattern::FourSides);
      EXPECT_FALSE(faces.IsIn(domain->GetFaces().GetAt(0)));
      faces.Insert(domain->GetFaces().GetAt(0));
    }
    for (VyrQelTopologicalObject* end : {source.GetAt(0), target.GetAt(0)})
      EXPECT_FALSE(faces.IsIn(end));
  }
}

// A block with a second block of the same footprint glued on its whole top, swept along its length in
// fast mode: of its four lateral sides only the top touches another region, so only the top gets its
// guides and a lateral domain; the free sides are left without one. The full build gives every side
// its domain. A ring lateral side gets its domain in fast mode too.
TEST(SweepVol, FastModeBuildsTheLateralsOfSharedAndRingSidesOnly)
{
  for (const unsigned char fast : {0, 1})
  {
    SCOPED_TRACE(fast ? "fast" : "full");
    VyrTestRegionTopology solid{VyrBodyBuilder::Boxes(std::vector<std::array<std::array<double, 3>, 2>>{
        {{{0, 0, 0}, {10, 4, 2}}}, {{{0, 0, 2}, {10, 4, 4}}}})};
    ASSERT_EQ(solid.built, S_OK);
    const auto lower = [](double x) {
      return [x](const std::array<double, 3>& p) { return std::fabs(p[0] - x) < 1e-9 && p[2] < 2.0 + 1e-9; };
    };
    const VyrQelListOfTopologicalObject source = DomainsWhere(solid, lower(0.0));
    const VyrQelListOfTopologicalObject target = DomainsWhere(solid, lower(10.0));
    const VyrQelListOfTopologicalObject top =
        DomainsWhere(solid, [](const std::array<double, 3>& p) { return std::fabs(p[2] - 2.0) < 1e-9; });
    ASSERT_EQ(source.Size(), 1);
    ASSERT_EQ(target.Size(), 1);
    ASSERT_EQ(top.Size(), 1);
    VyrQelMsbSweepVol sweep(&solid.Manager(), solid.Region(), 0, 0, fast, 1.0);
    unsigned char swapped = 1;
    ASSERT_EQ(sweep.ComputeWithSourceTarget(source, target, nullptr, swapped), S_OK);
    ASSERT_EQ(sweep.GetLateralDomains().Size(), fast ? 1 : 4);
    EXPECT_EQ(sweep.GetGuides().Size(), fast ? 2 : 4);
    if (!fast)
      continue;
    const auto* domain = static_cast<const VyrQelMsbMappedDomain*>(sweep.GetLateralDomains()[1]);
    ASSERT_EQ(domain->GetFaces().Size(), 1);
    EXPECT_EQ(domain->GetFaces().GetAt(0), top.GetAt(0));
    EXPECT_EQ(domain->GetPattern(), VyrQelMsbMappedDomain::Pattern::FourSides);
    EXPECT_EQ(domain->GetNumberOfSideWires(), 4);
  }

  // A ring lateral side needs no guide: in fast mode a cylinder gets its lateral domain, a ring
  // whose two closed sides run round its two ends, without any guide.
  VyrTestRegionTopology cylinder{VyrBodyBuilder::Cylinder(5.0, 20.0)};
  ASSERT_EQ(cylinder.built, S_OK);
  VyrQelMsbSweepVol ring(&cylinder.Manager(), cylinder.Region(), 0, 0, 1, 2.0);
  ASSERT_EQ(ring.Compute(), S_OK);
  EXPECT_TRUE(ring.GetGuides().IsEmpty());
  ASSERT_EQ(ring.GetLateralDomains().Size(), 1);
  const auto* lateral = static_cast<const VyrQelMsbMappedDomain*>(ring.GetLateralDomains()[1]);
  EXPECT_EQ(lateral->GetPattern(), VyrQelMsbMappedDomain::Pattern::Ring);
  EXPECT_EQ(lateral->GetNumberOfSideWires(), 2);
}

// The material angles a computed sweep has cached are handed out, and angles handed in are merged: an
// edge already cached keeps its angle, a new key is added and a null one left out. A sweep holds its
// analysis from the start, so one not yet computed hands back just what it was handed.
TEST(SweepVol, CachedMaterialAnglesAreCopiedOutAndMergedInWithoutReplacingKnownOnes)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMapPtrToDouble given;
  int marker = 0;
  VyrQelMsbSweepVol fresh(&box.Manager(), box.Region(), 0, 0, 0, 5.0);
  given.Add(&marker, 3.0);
  fresh.AddCachedValues(given);
  VyrQelMapPtrToDouble handedBack;
  fresh.CopyCachedValues(handedBack);
  ASSERT_EQ(handedBack.Size(), 1);
  double value = 0.0;
  EXPECT_GE(handedBack.Lookup(&marker, value), 0);
  EXPECT_EQ(value, 3.0);

  VyrQelMsbSweepVol sweep(&box.Manager(), box.Region(), 0, 0, 0, 5.0);
  ASSERT_EQ(sweep.Compute(), S_OK);
  VyrQelMapPtrToDouble angles;
  sweep.CopyCachedValues(angles);
  ASSERT_FALSE(angles.IsEmpty());
  void* known = nullptr;
  double knownAngle = 0.0;
  ASSERT_TRUE(angles.GetElement(0, known, knownAngle));
  EXPECT_NEAR(knownAngle, std::numbers::pi / 2.0, 1e-6);  // every edge of a box is a right angle

  given.Add(known, 1.0);
  given.Add(nullptr, 2.0);
  sweep.AddCachedValues(given);
  VyrQelMapPtrToDouble merged;
  sweep.CopyCachedValues(merged);
  EXPECT_EQ(merged.Size(), angles.Size() + 1);
  ASSERT_GE(merged.Lookup(known, value), 0);
  EXPECT_EQ(value, knownAngle);
  ASSERT_GE(merged.Lookup(&marker, value), 0);
  EXPECT_EQ(value, 3.0);
  EXPECT_FALSE(merged.IsIn(nullptr));
}

// The aggressive guide removal is read once per process, so it runs in a process of its own. It
// examines every pair of guides, not only those closer than a mesh size, and splits only the lateral
// groups that mix faces shared with different regions, trying groups of consistent faces first; on
// these solids it keeps what the normal removal keeps: the four corner guides of a box and its four
// lateral domains, the two straight guides of a cylinder wall (a band as high as the guides, beside
// guides of one length). The lateral band of a block under a half-length block is cut per face at a
// fine size and at a coarse one alike: the band between the two guides along its top mixes a face
// shared with the upper block and a free one, and the groups of consistent faces split it with no
// merge of short sides, where the normal removal merges them and refuses the sweep.
TEST(SweepVolDeathTest, TheAggressiveGuideRemovalKeepsTheGuidesAndLateralsOfBoxesAndCylinders)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("PHMRemoveGuidesAggressive", "1", 1);
        int faults = 0;
        const auto expect = [&faults](bool holds, const char* what) {
          if (!holds)
          {
            std::fprintf(stderr, "not so: %s\n", what);
            ++faults;
          }
        };
        {
          VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
          VyrQelMsbSweepVol sweep(&box.Manager(), box.Region(), 0, 0, 0, 5.0);
          expect(box.built == S_OK && sweep.Compute() == S_OK, "the box sweeps");
          expect(sweep.GetGuides().Size() == 4, "the box keeps its four corner guides");
          expect(sweep.GetLateralDomains().Size() == 4, "the box has four lateral domains");
        }
        {
          ComputedSweep cylinder(VyrBodyBuilder::Cylinder(5.0, 20.0));
          expect(cylinder.computed == S_OK, "the cylinder sweeps");
          bool joined = cylinder.sweep && !cylinder.sweep->GetGuides().IsEmpty();
          for (int i = 1; joined && i <= cylinder.sweep->GetGuides().Size(); ++i)
          {
            const auto* guide = static_cast<const VyrQelTopWire*>(cylinder.sweep->GetGuides()[i]);
            joined = JoinsSourceToTarget(*cylinder.sweep, guide) && std::fabs(guide->GetLengthUseGeom() - 20.0) < 1e-6;
          }
          expect(joined, "every guide of the cylinder runs 20 mm from source to target");
        }
        for (const double meshSize : {1.0, 20.0})
        {
          VyrTestRegionTopology solid{VyrBodyBuilder::Boxes(
            std::vector<std::array<std::array<double, 3>, 2>>{{{{0, 0, 0}, {10, 4, 2}}}, {{{0, 0, 2}, {5, 4, 4}}}})};
          const VyrQelListOfTopologicalObject source = DomainsWhere(
            solid, [](const std::array<double, 3>& p) { return std::fabs(p[0]) < 1e-9 && p[2] < 2.0 + 1e-9; });
          const VyrQelListOfTopologicalObject target =
            DomainsWhere(solid, [](const std::array<double, 3>& p) { return std::fabs(p[0] - 10.0) < 1e-9; });
          VyrQelMsbSweepVol sweep(&solid.Manager(), solid.Region(), 0, 0, 0, meshSize);
          unsigned char swapped = 1;
          const HRESULT result = sweep.ComputeWithSourceTarget(source, target, nullptr, swapped);
          bool perFace = result == S_OK && sweep.GetLateralDomains().Size() == 5;
          for (int i = 1; perFace && i <= sweep.GetLateralDomains().Size(); ++i)
            perFace = static_cast<const VyrQelMsbMappedDomain*>(sweep.GetLateralDomains()[i])->GetFaces().Size() == 1;
          expect(perFace, "the band is cut into its five faces at a fine and at a coarse size");
        }
        std::exit(faults);
      },
      ::testing::ExitedWithCode(0), "");
}

// A chain of marked edges grows from its far end edge by edge: from the corner (0, 0, 0) of a box along
// its bottom, marked on three sides, it takes the three (40 mm) and ends at (0, 20, 0); marked all
// round, it closes at its start after four (60 mm); a fourth marked edge at a vertex of the chain
// (the box's edge rising from (10, 0, 0)) is a branch, which fails the chain.
TEST(SweepVol, AChainOfMarkedEdgesGrowsToItsEndClosesAtItsStartAndRefusesABranch)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbSweepVol sweep(&box.Manager(), box.Region(), 0, 0, 0, 5.0);
  const auto edgeBetween = [&](const VyrMathPoint& a, const VyrMathPoint& b) -> VyrQelTopEdge* {
    for (VyrQelTopEdge* edge : box.Edges())
    {
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      edge->GetVertices(first, second);
      const VyrMathPoint p = PositionOf(first);
      const VyrMathPoint q = PositionOf(second);
      if ((p.DistanceTo(a) < 1e-6 && q.DistanceTo(b) < 1e-6) || (p.DistanceTo(b) < 1e-6 && q.DistanceTo(a) < 1e-6))
        return edge;
    }
    return nullptr;
  };
  const VyrMathPoint o(0, 0, 0), x(10, 0, 0), xy(10, 20, 0), y(0, 20, 0), up(10, 0, 30);
  VyrQelTopEdge* bottom[4] = {edgeBetween(o, x), edgeBetween(x, xy), edgeBetween(xy, y), edgeBetween(y, o)};
  VyrQelTopEdge* rising = edgeBetween(x, up);
  for (VyrQelTopEdge* edge : bottom)
    ASSERT_NE(edge, nullptr);
  ASSERT_NE(rising, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* other = nullptr;
  bottom[0]->GetVertices(start, other);
  if (PositionOf(start).DistanceTo(o) > 1e-6)
    std::swap(start, other);

  struct Case
  {
    const char* name;
    std::vector<VyrQelTopEdge*> marked;
    HRESULT result;
    int edges;
    double length;
  };
  const Case cases[] = {{"three sides", {bottom[0], bottom[1], bottom[2]}, S_OK, 3, 40.0},
                        {"all round", {bottom[0], bottom[1], bottom[2], bottom[3]}, S_OK, 4, 60.0},
                        {"a branch", {bottom[0], bottom[1], bottom[2], rising}, E_FAIL, 0, 0.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    for (VyrQelTopEdge* edge : box.Edges())
      edge->SetWorkAsInt(0);
    for (VyrQelTopEdge* edge : c.marked)
      edge->SetWorkAsInt(static_cast<std::int64_t>(VyrQelMsbWorkMark::LateralBoundary));
    VyrQelTopWire chain(bottom[0], 4, 1);
    ASSERT_EQ(sweep.ChainEdgesByWork(&chain, start, VyrQelMsbWorkMark::LateralBoundary), c.result);
    if (FAILED(c.result))
      continue;
    EXPECT_EQ(chain.GetNbEdge(), c.edges);
    EXPECT_NEAR(chain.GetLength(), c.length, 1e-6);
  }
}

// A twelve-sided prism meshed coarsely: its flat vertical edges lie close together, so the guides
// go one at a time until one is left on the loop; that last one stays, since the end vertices
// beside it lie inside the one region, and the lateral faces make one lateral domain. Meshed
// finely, every guide stays.
TEST(SweepVol, CloseFlatGuidesOfAPrismGoUntilOneIsLeft)
{
  std::vector<std::array<double, 3>> polygon;
  for (int i = 0; i < 12; ++i)
    polygon.push_back(
        {5.0 * std::cos(i * std::numbers::pi / 6.0), 5.0 * std::sin(i * std::numbers::pi / 6.0), 0.0});
  VyrTestRegionTopology solid{VyrBodyBuilder::ExtrudedPolygon(polygon, {}, 20.0)};
  ASSERT_TRUE(SUCCEEDED(solid.built));
  for (const auto& [size, guides] : {std::pair{2.0, 12}, std::pair{40.0, 1}})
  {
    SCOPED_TRACE(size);
    auto sweep = SweepOf(solid, size);
    ASSERT_EQ(sweep->Compute(), S_OK);
    EXPECT_TRUE(sweep->IsMeshable());
    EXPECT_EQ(sweep->GetGuides().Size(), guides);
    EXPECT_EQ(sweep->GetNumberOfLateralDomains(), guides);
    for (void* guide : sweep->GetGuides())
      EXPECT_TRUE(JoinsSourceToTarget(*sweep, static_cast<const VyrQelTopWire*>(guide)));
  }
}

namespace
{
// The marks the lateral build starts from: the edges on the boundary of the source and their vertices
// 1, those of the target 2, every other edge 0.
void MarkEnds(VyrTestRegionTopology& solid, const VyrQelMsbSweepVol& sweep)
{
  for (VyrQelTopEdge* edge : solid.Edges())
    edge->SetWorkAsInt(0);
  for (const auto& [end, mark] : {std::pair{sweep.GetSourceSide(), VyrQelMsbWorkMark::Source},
                                  std::pair{sweep.GetTargetSide(), VyrQelMsbWorkMark::Target}})
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*end->GetExteriorEdges()))
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetVertices(a, b);
      for (VyrQelTopologicalObject* marked :
           {static_cast<VyrQelTopologicalObject*>(edge), static_cast<VyrQelTopologicalObject*>(a),
            static_cast<VyrQelTopologicalObject*>(b)})
        marked->SetWorkAsInt(static_cast<std::int64_t>(mark));
    }
}
}  // namespace

// A lateral side that no guide serves is taken whole, from the marks the lateral build starts with: a
// side of one face, or of free faces on a region of more than three sides, is one domain; a side mixing
// a face shared with another region and a free one is cut per face, as is any side of two faces when
// the topology is respected. The two halves of a cylinder's side, on an analysis of three sides, are
// one domain: their loops lie as far apart as the band is high, which is no ring kept at its height.
TEST(SweepVol, ALateralSideTakenWholeIsOneDomainUnlessItMixesRegionsOrKeepsItsTopology)
{
  struct Case
  {
    const char* name;
    int solid;  // 0 box, 1 block with a block glued on half its top, 2 cylinder
    unsigned char respectTopology;
    int faces;  // faces of the lateral side handed in
    int added;
  };
  const Case cases[] = {{"a box side", 0, 0, 1, 1},
                        {"a side mixing regions", 1, 0, 2, 2},
                        {"a side mixing regions, topology kept", 1, 1, 2, 2},
                        {"a side of one face beside it", 1, 0, 1, 1},
                        {"a cylinder's side", 2, 0, 2, 1},
                        {"a cylinder's side, topology kept", 2, 1, 2, 2}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology solid{c.solid == 0 ? VyrBodyBuilder::Box(10.0, 20.0, 30.0)
                                : c.solid == 1
                                    ? VyrBodyBuilder::Boxes(std::vector<std::array<std::array<double, 3>, 2>>{
                                          {{{0, 0, 0}, {10, 4, 2}}}, {{{0, 0, 2}, {5, 4, 4}}}})
                                    : VyrBodyBuilder::Cylinder(5.0, 20.0)};
    ASSERT_EQ(solid.built, S_OK);
    VyrQelMsbSweepVol sweep(&solid.Manager(), solid.Region(), c.respectTopology, 0, 0, 1.0);
    if (c.solid == 1)
    {
      const VyrQelListOfTopologicalObject source = DomainsWhere(
          solid, [](const std::array<double, 3>& p) { return std::fabs(p[0]) < 1e-9 && p[2] < 2.0 + 1e-9; });
      const VyrQelListOfTopologicalObject target =
          DomainsWhere(solid, [](const std::array<double, 3>& p) { return std::fabs(p[0] - 10.0) < 1e-9; });
      unsigned char swapped = 1;
      ASSERT_EQ(sweep.ComputeWithSourceTarget(source, target, nullptr, swapped), S_OK);
    }
    else
      ASSERT_EQ(sweep.Compute(), S_OK);
    VyrQelMsbSweepVolAnalysis* analysis = sweep.GetAnalysis();
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis->GetNumberOfSides() == 3, c.solid == 2);
    VyrQelMsbSideDomain* lateral = nullptr;
    for (int k = 0; k < analysis->GetNumberOfSides() && !lateral; ++k)
    {
      VyrQelMsbSideDomain* side = analysis->GetSideDomain(k);
      if (side != sweep.GetSourceSide() && side != sweep.GetTargetSide() && side->GetDomains() &&
          side->GetDomains()->Size() == c.faces)
        lateral = side;
    }
    ASSERT_NE(lateral, nullptr);
    MarkEnds(solid, sweep);
    const int before = sweep.GetLateralDomains().Size();
    VyrQelMapPtrToPtr guides;
    VyrTestDevLogCapture log;
    ASSERT_EQ(sweep.AddLateralSide(lateral, guides, nullptr), S_OK) << log.Text();
    ASSERT_EQ(sweep.GetLateralDomains().Size(), before + c.added) << log.Text();
    VyrQelHashPTab faces;
    for (int k = before; k < sweep.GetLateralDomains().Size(); ++k)
    {
      const auto* domain = static_cast<const VyrQelMsbMappedDomain*>(sweep.GetLateralDomains()[k + 1]);
      EXPECT_EQ(domain->GetFaces().Size(), c.faces / c.added);
      for (VyrQelTopologicalObject* face : domain->GetFaces())
      {
        EXPECT_TRUE(lateral->GetDomains()->Locate(face) > 0);
        EXPECT_FALSE(faces.IsIn(face));
        faces.Insert(face);
      }
    }
  }
}

// A lateral group is cut by the guides that leave its source vertices. The four sides of a box swept
// along its height, taken as one band of two loops, are a ring with one closed side wire per loop
// without guide, a ring of three side wires from a source corner up its guide and round the target
// loop with one guide, and no domain with two guides or more. One of those faces, a group of one loop,
// is four-sided between two guides, its corners the two source vertices in the order of its outer wire
// and then the target ends of the second guide and of the first; with one guide it is no domain.
TEST(SweepVol, ALateralGroupIsARingWithoutGuideOrWithOneAndFourSidedBetweenTwo)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbSweepVol sweep(&box.Manager(), box.Region(), 0, 0, 0, 5.0);
  ASSERT_EQ(sweep.Compute(), S_OK);
  VyrQelListOfTopologicalObject band;
  sweep.GetLateralSideFaces(band);
  ASSERT_EQ(band.Size(), 4);
  MarkEnds(box, sweep);
  // The edges that rise from a source vertex to a target one, each with its source vertex.
  std::vector<std::pair<VyrQelTopVertex*, VyrQelTopEdge*>> rising;
  for (VyrQelTopEdge* edge : box.Edges())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetVertices(a, b);
    if (sweep.IsSourceVertex(b))
      std::swap(a, b);
    if (sweep.IsSourceVertex(a) && sweep.GetTargetSide()->HasVertex(b))
      rising.emplace_back(a, edge);
  }
  ASSERT_EQ(rising.size(), 4u);
  std::vector<std::unique_ptr<VyrQelTopWire>> guides;
  for (const auto& [vertex, edge] : rising)
    guides.push_back(std::make_unique<VyrQelTopWire>(edge, 4, 1));

  struct Case
  {
    const char* name;
    bool band;
    std::vector<int> guides;  // rising edges whose source vertex has a guide
    bool built;
    VyrQelMsbMappedDomain::Pattern pattern;
    int sides;
  };
  using Pattern = VyrQelMsbMappedDomain::Pattern;
  const Case cases[] = {{"a band without guide", true, {}, true, Pattern::Ring, 2},
                        {"a band with one guide", true, {0}, true, Pattern::SeamedRing, 3},
                        {"a band with two guides", true, {0, 1}, false, Pattern::Ring, 0},
                        {"a band with three guides", true, {0, 1, 2}, false, Pattern::Ring, 0},
                        {"a face with one guide", false, {0}, false, Pattern::Ring, 0},
                        {"a face with its two guides", false, {0, 1}, true, Pattern::FourSides, 4}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelListOfTopologicalObject group;
    VyrQelMapPtrToPtr map;
    if (c.band)
      group = band;
    for (int k : c.guides)
      map.Add(rising[k].first, guides[k].get());
    if (!c.band)
    {
      // The face between the first two rising edges.
      for (VyrQelTopDomain* face : VyrTyped<VyrQelTopDomain>(band))
      {
        VyrQelListOfTopologicalObject vertices;
        face->GetVertices(vertices);
        if (group.IsEmpty() && vertices.Contains(rising[0].first) && vertices.Contains(rising[1].first))
          group.Append(face);
      }
      ASSERT_EQ(group.Size(), 1);
    }
    std::unique_ptr<VyrQelMsbMappedDomain> domain(sweep.CreateLateralDomain(group, map));
    ASSERT_EQ(domain != nullptr, c.built);
    if (!domain)
      continue;
    EXPECT_EQ(domain->GetPattern(), c.pattern);
    EXPECT_EQ(domain->GetNumberOfSideWires(), c.sides);
    const VyrQelListOfTopologicalObject& corners = domain->GetCorners();
    if (c.pattern == Pattern::SeamedRing)
    {
      ASSERT_EQ(corners.Size(), 2);
      EXPECT_EQ(corners.GetAt(0), rising[0].first);
      EXPECT_TRUE(sweep.GetTargetSide()->HasVertex(static_cast<VyrQelTopVertex*>(corners.GetAt(1))));
      // The closed sides run round the source and the target loops, of equal perimeters.
      double perimeter = 0.0;
      for (const VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*sweep.GetSourceSide()->GetExteriorEdges()))
        perimeter += VyrQelTopWire(const_cast<VyrQelTopEdge*>(edge), 1, 1).GetLength();
      EXPECT_NEAR(domain->GetSideWire(0)->GetLength(), perimeter, 1e-6);
      EXPECT_NEAR(domain->GetSideWire(2)->GetLength(), perimeter, 1e-6);
      EXPECT_NEAR(domain->GetSideWire(1)->GetLength(), guides[0]->GetLength(), 1e-6);
      // The source loop is closed at s, the target loop at t.
      for (const auto& [wire, from] : {std::pair{0, corners.GetAt(0)}, std::pair{2, corners.GetAt(1)}})
      {
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        domain->GetSideWire(wire)->GetCurrentVertices(start, end);
        EXPECT_EQ(start, from) << wire;
      }
    }
    if (c.pattern == Pattern::FourSides)
    {
      ASSERT_EQ(corners.Size(), 4);
      void* first = nullptr;
      void* second = nullptr;
      map.Lookup(corners.GetAt(0), first);
      map.Lookup(corners.GetAt(1), second);
      ASSERT_TRUE(first && second);
      const auto otherEnd = [](const VyrQelTopWire* guide, const VyrQelTopologicalObject* from) {
        VyrQelTopVertex* a = nullptr;
        VyrQelTopVertex* b = nullptr;
        guide->GetVertices(a, b);
        return a == from ? b : a;
      };
      EXPECT_EQ(corners.GetAt(2), otherEnd(static_cast<const VyrQelTopWire*>(second), corners.GetAt(1)));
      EXPECT_EQ(corners.GetAt(3), otherEnd(static_cast<const VyrQelTopWire*>(first), corners.GetAt(0)));
    }
  }
}

// Candidates of a split are refused under the strict test when a side wire is shorter than half the
// mesh size, or runs along an edge shorter than 5 percent of it between two vertices where more than two
// edges meet. The front of a 10 x 10 block with a narrow block glued on the corner of its top has such
// an edge at the top: 0.3 long, under 5 percent of 10 but not of 5; a block 1 wide leaves none.
TEST(SweepVol, LateralCandidatesAreShortBySidesUnderHalfTheMeshSizeOrEdgesUnderOneTwentieth)
{
  struct Case
  {
    double glued;  // width of the glued block
    double meshSize;
    bool shortSides;
  };
  for (const Case& c : {Case{0.3, 10.0, true}, Case{0.3, 5.0, false}, Case{1.0, 10.0, false},
                        Case{1.0, 20.0, false}, Case{1.0, 20.5, true}})
  {
    SCOPED_TRACE(std::to_string(c.glued) + " wide at " + std::to_string(c.meshSize));
    VyrTestRegionTopology solid{VyrBodyBuilder::Boxes(std::vector<std::array<std::array<double, 3>, 2>>{
        {{{0, 0, 0}, {10, 4, 10}}}, {{{0, 0, 10}, {c.glued, 4, 12}}}})};
    ASSERT_EQ(solid.built, S_OK);
    const VyrQelListOfTopologicalObject front = DomainsWhere(
        solid, [](const std::array<double, 3>& p) { return std::fabs(p[1]) < 1e-9 && p[2] < 10.0 + 1e-9; });
    ASSERT_EQ(front.Size(), 1);
    VyrQelMsbSweepVol sweep(&solid.Manager(), solid.Region(), 0, 0, 0, c.meshSize);
    VyrQelArrayOfPtr candidates;
    candidates.Append(VyrQelMsbServices::BuildMappableDomain(
        static_cast<VyrQelTopDomain*>(front.GetAt(0)), solid.Region(), 250.0 * std::numbers::pi / 180.0));
    ASSERT_NE(candidates[1], nullptr);
    std::unique_ptr<VyrQelMsbMappedDomain> owned(static_cast<VyrQelMsbMappedDomain*>(candidates[1]));
    ASSERT_EQ(owned->GetNumberOfSideWires(), 4);
    EXPECT_EQ(sweep.HasShortLateralSides(candidates), c.shortSides);
  }
}

// A lateral candidate with a side under the mesh size is merged with the candidate beside it across a
// side next to the short one, when that side runs along a flat edge (material angle 150 to 190 degrees)
// into one candidate with as many edges there. A prism whose base has a point on one of its edges 0.3
// before its corner has a lateral face 0.3 wide, flat against its neighbour: the two become one
// domain, unless the flat edge ends at a vertex that must stay a corner. When the narrow face meets its
// neighbours at 120 and 90 degrees, nothing is merged.
TEST(SweepVol, AShortLateralCandidateIsMergedAcrossAFlatEdgeOnly)
{
  struct Case
  {
    const char* name;
    std::vector<std::array<double, 3>> base;
    bool pinned;  // the bottom end of the flat edge is an end vertex
    int merged;   // candidates left
  };
  const std::vector<std::array<double, 3>> flat{{0, 0, 0}, {9.7, 0, 0}, {10, 0, 0}, {10, 4, 0}, {0, 4, 0}};
  const Case cases[] = {
      {"flat", flat, false, 4},
      {"flat, its edge ending at a corner kept", flat, true, 5},
      {"creased",
       {{0, 0, 0}, {9.7, 0, 0}, {9.85, 0.15 * std::sqrt(3.0), 0}, {6.39, 2.26, 0}, {0, 4, 0}},
       false,
       5}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology solid{VyrBodyBuilder::Prism(c.base, 2.0)};
    ASSERT_EQ(solid.built, S_OK);
    const VyrQelListOfTopologicalObject bottom =
        DomainsWhere(solid, [](const std::array<double, 3>& p) { return std::fabs(p[2]) < 1e-9; });
    const VyrQelListOfTopologicalObject top =
        DomainsWhere(solid, [](const std::array<double, 3>& p) { return std::fabs(p[2] - 2.0) < 1e-9; });
    ASSERT_EQ(bottom.Size(), 1);
    ASSERT_EQ(top.Size(), 1);
    VyrQelMsbSweepVol sweep(&solid.Manager(), solid.Region(), 0, 0, 0, 1.0);
    unsigned char swapped = 1;
    ASSERT_EQ(sweep.ComputeWithSourceTarget(bottom, top, nullptr, swapped), S_OK);
    VyrQelListOfTopologicalObject faces;
    sweep.GetLateralSideFaces(faces);
    ASSERT_EQ(faces.Size(), 5);
    VyrQelArrayOfPtr candidates;
    for (VyrQelTopDomain* face : VyrTyped<VyrQelTopDomain>(faces))
      candidates.Append(
          VyrQelMsbServices::BuildMappableDomain(face, solid.Region(), 250.0 * std::numbers::pi / 180.0));
    for (const void* candidate : candidates)
      ASSERT_NE(candidate, nullptr);
    VyrQelHashPTab endVertices;
    for (VyrQelTopEdge* edge : solid.Edges())
    {
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      edge->GetVertices(ends[0], ends[1]);
      for (VyrQelTopVertex* vertex : ends)
        if (c.pinned && PositionOf(vertex).DistanceTo(VyrMathPoint(9.7, 0, 0)) < 1e-6)
          endVertices.Insert(vertex);
    }
    VyrTestDevLogCapture log;
    ASSERT_EQ(endVertices.Size() > 0, c.pinned);
    EXPECT_EQ(sweep.MergeShortLateralSides(candidates, &endVertices), S_OK) << log.Text();
    EXPECT_EQ(candidates.Size(), c.merged);
    int faceCount = 0;
    for (VyrQelMsbMappedDomain* domain : VyrTyped<VyrQelMsbMappedDomain>(candidates))
    {
      faceCount += domain->GetFaces().Size();
      EXPECT_EQ(domain->GetNumberOfSideWires(), 4);
      delete domain;
    }
    EXPECT_EQ(faceCount, 5);
  }
}

// A plate bent by a quarter turn, swept from the end of one leg to the end of the other: each guide is
// a straight leg, the arc of the bend and the other leg, 90 degrees in all. Legs of 10 turn nothing
// over a length that counts, so the arc turns unevenly against them; legs of 0.5, shorter than a tenth
// of the arc, are left out of the comparison and the arc alone turns evenly.
TEST(SweepVol, GuidesAlongABendTurnUnevenlyOnlyWhenTheirStraightLegsCount)
{
  for (const double leg : {10.0, 0.5})
  {
    SCOPED_TRACE(leg);
    VyrTestRegionTopology plate{VyrBodyBuilder::BentPlate(leg, leg, 20.0, 2.0, 5.0, {})};
    ASSERT_EQ(plate.built, S_OK);
    const double top = 5.0 + 2.0 + leg;
    VyrQelListOfTopologicalObject source;
    VyrQelListOfTopologicalObject target;
    for (VyrQelTopDomain* domain : plate.Domains())
    {
      VyrQelListOfTopologicalObject vertices;
      domain->GetVertices(vertices);
      bool atStart = !vertices.IsEmpty();
      bool atTop = atStart;
      for (const VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
      {
        double xyz[3];
        vertex->GetCoor(xyz);
        atStart = atStart && std::fabs(xyz[0]) < 1e-9;
        atTop = atTop && std::fabs(xyz[2] - top) < 1e-9;
      }
      if (atStart)
        source.Append(domain);
      if (atTop)
        target.Append(domain);
    }
    ASSERT_EQ(source.Size(), 1);
    ASSERT_EQ(target.Size(), 1);
    VyrQelMsbSweepVol sweep(&plate.Manager(), plate.Region(), 0, 0, 0, 2.0);
    unsigned char swapped = 0;
    ASSERT_EQ(sweep.ComputeWithSourceTarget(source, target, nullptr, swapped), S_OK);
    ASSERT_EQ(sweep.GetGuides().Size(), 4);
    for (const VyrQelTopWire* guide : VyrTyped<VyrQelTopWire>(sweep.GetGuides()))
      EXPECT_EQ(guide->GetNbEdge(), 3);
    EXPECT_EQ(sweep.CheckGuideAngles(), leg == 10.0);

    // The short edges are those of the ends and of the guides of several edges: every edge of the
    // plate shorter than 9, the ends' thickness edges and the inner arcs of the bend (and the legs of
    // 0.5), but neither the outer arcs of 11 nor the legs of 10.
    VyrQelHashPTab shortEdges;
    sweep.GetShortEdges(9.0, shortEdges);
    int shorter = 0;
    for (VyrQelTopEdge* edge : plate.Edges())
      if (edge->GetLength(0) < 9.0)
      {
        ++shorter;
        EXPECT_TRUE(shortEdges.IsIn(edge)) << edge->GetLength(0);
      }
    EXPECT_EQ(shorter, leg == 10.0 ? 6 : 14);
    EXPECT_EQ(shortEdges.Size(), shorter);
  }
}

// A guide on the wall of a tube lies beside a ring side: thin when both of its loops, 2 pi 10 long,
// are shorter than eight mesh sizes.
TEST(SweepVol, AGuideOnATubeWallIsOnAThinRingSideOnlyForACoarseMesh)
{
  for (const double meshSize : {10.0, 5.0})
  {
    SCOPED_TRACE(meshSize);
    VyrTestRegionTopology tube{VyrBodyBuilder::HollowCylinder(10.0, 6.0, 40.0)};
    ASSERT_EQ(tube.built, S_OK);
    VyrQelMsbSweepVol sweep(&tube.Manager(), tube.Region(), 0, 0, 0, meshSize);
    ASSERT_EQ(sweep.Compute(), S_OK);
    const VyrQelTopWire* outer = nullptr;
    for (const VyrQelTopWire* guide : VyrTyped<VyrQelTopWire>(sweep.GetGuides()))
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      guide->GetVertices(a, b);
      double xyz[3];
      a->GetCoor(xyz);
      if (std::hypot(xyz[0], xyz[1]) > 9.0)
        outer = guide;
    }
    ASSERT_TRUE(outer);
    EXPECT_EQ(sweep.IsOnThinRingSide(outer), meshSize == 10.0);
  }
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbSweepVol sweep(&box.Manager(), box.Region(), 0, 0, 0, 100.0);
  ASSERT_EQ(sweep.Compute(), S_OK);
  ASSERT_FALSE(sweep.GetGuides().IsEmpty());
  // Beside the plane walls of a box no guide is on a ring side, however coarse the mesh.
  EXPECT_FALSE(sweep.IsOnThinRingSide(static_cast<const VyrQelTopWire*>(sweep.GetGuides()[1])));
  EXPECT_FALSE(sweep.IsOnThinRingSide(nullptr));
}

// A square prism whose bottom wall bends outwards at its middle, by 127 degrees, meshed coarsely: the
// guide at the bend lies close to the guides of the two bottom corners, of 117 degrees, and of two close
// guides that are neither sharp nor both flat, the one nearer to flat goes. The four corner guides stay.
TEST(SweepVol, OfTwoCloseGuidesTheOneNearerToFlatIsRemoved)
{
  const std::vector<std::array<double, 3>> polygon{
      {0.0, 0.0, 0.0}, {6.0, -3.0, 0.0}, {12.0, 0.0, 0.0}, {12.0, 12.0, 0.0}, {0.0, 12.0, 0.0}};
  VyrTestRegionTopology solid{VyrBodyBuilder::ExtrudedPolygon(polygon, {}, 20.0)};
  ASSERT_TRUE(SUCCEEDED(solid.built));
  auto sweep = SweepOf(solid, 40.0);
  ASSERT_EQ(sweep->Compute(), S_OK);
  EXPECT_TRUE(sweep->IsMeshable());
  ASSERT_EQ(sweep->GetGuides().Size(), 4);
  for (void* entry : sweep->GetGuides())
  {
    const auto* guide = static_cast<const VyrQelTopWire*>(entry);
    EXPECT_TRUE(JoinsSourceToTarget(*sweep, guide));
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    guide->GetVertices(start, end);
    ASSERT_TRUE(start && end);
    double xyz[3] = {0.0, 0.0, 0.0};
    start->GetCoor(xyz);
    EXPECT_GT(std::fabs(xyz[0] - 6.0), 1.0) << "the guide at the bend stays";
  }
}
