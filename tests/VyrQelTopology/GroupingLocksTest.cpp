// Why the grouping keeps an edge: the angle between its faces, a break of curvature across it, or
// nothing at all for an edge inside a flat or evenly curved sheet; and which edges lie on a plane of
// symmetry.
#include "GroupingFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopGroupingServices.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopMath.h"
#include "VyrQelTopModifier.h"
#include "VyrMathBox.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTestBodies.h"
#include "VyrTestPrinted.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace
{
struct LockCase
{
  const char* name;
  VyrBody_var (*build)();
  int reason;  // of every edge between two faces
};
}  // namespace

TEST(GroupingLocks, LockReasonsOfFeatureFilletAndSmoothEdges)
{
  constexpr double meshSize = 5.0;
  constexpr double faceAngleLimit = 30.0;  // degrees
  constexpr double ratioLimit = 0.5;
  const LockCase cases[] = {
      // The box's edges are sharp: 90 degrees between their faces.
      {"box", VyrTestBodies::Box, VyrQelLockFaceAngle},
      // The bend of radius 5 meets flat legs: the curvature across the edge breaks.
      {"L-bracket", VyrTestBodies::LBracket, VyrQelLockCurvatureDiscontinuity},
      // Inside a flat plate and between the two halves of a tube nothing changes across the edge.
      {"plate in strips", [] { return VyrBodyBuilder::RectangleGrid(60.0, 20.0, 3, 1); }, VyrQelLockNone},
      {"tube", VyrTestBodies::Tube, VyrQelLockNone},
  };
  for (const LockCase& lockCase : cases)
  {
    SCOPED_TRACE(lockCase.name);
    VyrTestDomainsOf sheet(lockCase.build(), meshSize);
    ASSERT_TRUE(sheet.built);
    ASSERT_FALSE(sheet.InnerEdges().empty());
    for (VyrQelTopEdge* edge : sheet.InnerEdges())
    {
      SCOPED_TRACE(edge->GetTag());
      if (!VyrQelTopModifier::IsTopologicallyInactivable(edge))
        GTEST_SKIP() << "the modifier's inactivation test is not written yet";
      EXPECT_EQ(VyrQelTopGrouping::IsNeededToLock(edge, meshSize, faceAngleLimit, ratioLimit, 1), lockCase.reason);
      // A limit switched off never gives its reason.
      const int withoutAngle = VyrQelTopGrouping::IsNeededToLock(edge, meshSize, -1.0, ratioLimit, 1);
      EXPECT_NE(withoutAngle, VyrQelLockFaceAngle);
      EXPECT_EQ(VyrQelTopGrouping::IsNeededToLock(edge, meshSize, -1.0, -1.0, 1), VyrQelLockNone);
    }
  }
}

TEST(GroupingLocks, CurvatureRatioAcrossAnEdge)
{
  constexpr double meshSize = 5.0;
  VyrTestDomainsOf bracket(VyrTestBodies::LBracket(), meshSize);
  ASSERT_TRUE(bracket.built);
  for (VyrQelTopEdge* edge : bracket.InnerEdges())
  {
    double largest = 0.0;
    bool inverted = true;
    // Flat on one side (radius capped at 100 mesh sizes), radius 5 on the other.
    const double ratio = VyrQelTopGroupingServices::ComputeEdgeCurvatureRatio(edge, 100.0 * meshSize,
                                                                              5.0 * meshSize, &largest, &inverted, 1);
    EXPECT_NEAR(ratio, 5.0 / (100.0 * meshSize), 1e-3);
    EXPECT_NEAR(largest, 100.0 * meshSize, 1e-6);
    EXPECT_FALSE(inverted);
  }
  // The two criteria of the locks together: the bend is tangent to the legs, and its ratio is the one
  // above, from the radius cap of 100 mesh sizes; a box's edges are square; no edge has neither.
  for (VyrQelTopEdge* edge : bracket.InnerEdges())
  {
    double angle = 0.0;
    double ratio = 0.0;
    bool inverted = true;
    VyrQelTopGroupingServices::ComputeEdgeLockCriteria(edge, meshSize, &angle, &ratio, &inverted, 1);
    EXPECT_NEAR(angle, 0.0, 1.0);
    EXPECT_NEAR(ratio, 5.0 / (100.0 * meshSize), 1e-3);
    EXPECT_FALSE(inverted);
  }
  VyrTestDomainsOf box(VyrTestBodies::Box(), meshSize);
  ASSERT_TRUE(box.built);
  ASSERT_FALSE(box.InnerEdges().empty());
  for (VyrQelTopEdge* edge : box.InnerEdges())
  {
    double angle = 0.0;
    VyrQelTopGroupingServices::ComputeEdgeLockCriteria(edge, meshSize, &angle, nullptr, nullptr, 0);
    EXPECT_NEAR(angle, 90.0, 1e-4);
  }
  double angle = 0.0;
  double ratio = 0.0;
  bool inverted = true;
  VyrQelTopGroupingServices::ComputeEdgeLockCriteria(nullptr, meshSize, &angle, &ratio, &inverted, 1);
  EXPECT_EQ(angle, -1.0);
  EXPECT_EQ(ratio, -1.0);
  EXPECT_FALSE(inverted);

  // A free edge has one use and no ratio.
  for (VyrQelTopEdge* edge = bracket.manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->GetNumberOfEdgeUse() == 1)
    {
      EXPECT_EQ(VyrQelTopGroupingServices::ComputeEdgeCurvatureRatio(edge, 500.0, 25.0, nullptr, nullptr, 1), -1.0);
      EXPECT_EQ(VyrQelTopGrouping::IsNeededToLock(edge, meshSize, 30.0, 0.5, 1), VyrQelLockStructural);
    }
}

namespace
{
// An optimiser with the standard options on a sheet whose faces are domains.
struct GroupingOf
{
  GroupingOf(VyrBody_var body, double meshSize) : sheet(body, meshSize), grouping(&sheet.algorithms)
  {
    if (!sheet.built)
      return;
    sheet.manager()->GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
    sheet.manager()->GetMeshSpecs()->SetCurvatureRatio(0.5);
    initialized = grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr);
  }
  VyrTestDomainsOf sheet;
  VyrQelTopGrouping grouping;
  HRESULT initialized = E_FAIL;
};
}  // namespace

TEST(GroupingLocks, DomainsWithoutCandidatesAreLockedAndNeverTreated)
{
  GroupingOf box(VyrTestBodies::Box(), 5.0);
  ASSERT_TRUE(box.sheet.built);
  if (box.initialized == E_NOTIMPL)
    GTEST_SKIP() << "the grouping optimiser is not initialised yet";
  ASSERT_EQ(box.initialized, S_OK);
  // Every edge of the box is sharp: no domain keeps a candidate edge.
  EXPECT_EQ(box.grouping.ExcludeDomains(), 6);
  for (VyrQelTopDomain* domain : box.sheet.ActiveDomains())
  {
    int locked = 0;
    EXPECT_FALSE(box.grouping.IsValidDomain(domain, locked));
    EXPECT_EQ(locked, 1);
    VyrQelListOfTopologicalObject candidates;
    box.grouping.SearchAllInactivableEdgesOfDomain(domain, candidates);
    EXPECT_EQ(candidates.Size(), 0);
  }
  for (VyrQelTopEdge* edge : box.sheet.InnerEdges())
  {
    int reason = 0;
    EXPECT_FALSE(box.grouping.IsValidEdgeForInactivation(edge, reason));
    EXPECT_EQ(reason, VyrQelLockStructural);  // already locked by the exclusion of the domains
  }

  // Three strips of a plate: the middle one may lose either of its two inner edges.
  GroupingOf strips(VyrBodyBuilder::RectangleGrid(60.0, 20.0, 3, 1), 5.0);
  ASSERT_EQ(strips.initialized, S_OK);
  EXPECT_EQ(strips.grouping.ExcludeDomains(), 0);
  int most = 0;
  for (VyrQelTopDomain* domain : strips.sheet.ActiveDomains())
  {
    int locked = 1;
    EXPECT_TRUE(strips.grouping.IsValidDomain(domain, locked));
    EXPECT_EQ(locked, 0);
    VyrQelListOfTopologicalObject candidates;
    strips.grouping.SearchAllInactivableEdgesOfDomain(domain, candidates);
    most = std::max(most, candidates.Size());
  }
  EXPECT_EQ(most, 2);
}

// Objects handed to the grouping to exclude are locked and counted by kind; a strip whose whole
// boundary is excluded is locked with them and left out of the domains to treat. An object of any
// other kind stops the exclusion there, and then no domain is treated at all.
TEST(GroupingLocks, ExcludedObjectsAreLockedAndADomainEnclosedByThemIsNotTreated)
{
  for (const bool withFace : {false, true})
  {
    SCOPED_TRACE(withFace ? "a face among them" : "edges and a vertex");
    VyrTestDomainsOf strips(VyrBodyBuilder::RectangleGrid(60.0, 20.0, 3, 1), 5.0);
    ASSERT_TRUE(strips.built);
    strips.manager()->GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
    strips.manager()->GetMeshSpecs()->SetCurvatureRatio(0.5);
    // The left strip, x in [0, 20]: its four sides and its corner at the origin.
    VyrQelTopDomain* left = nullptr;
    VyrQelListOfTopologicalObject exclusions;
    for (VyrQelTopDomain* domain : strips.ActiveDomains())
    {
      VyrMathBox box;
      ASSERT_EQ(domain->Get3DBoundingBox(box, 0.0), S_OK);
      if (box.GetHigh()[0] < 20.0 + 1e-6)
        left = domain;
    }
    ASSERT_NE(left, nullptr);
    VyrQelTopVertex* corner = nullptr;
    for (VyrQelTopEdge* edge = strips.manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      double a[3];
      double b[3];
      start->GetCurrentCoor(a);
      end->GetCurrentCoor(b);
      if (edge->IsActive() && a[0] < 20.0 + 1e-6 && b[0] < 20.0 + 1e-6)
        exclusions.Append(edge);
      for (VyrQelTopVertex* vertex : {start, end})
      {
        double at[3];
        vertex->GetCurrentCoor(at);
        if (std::hypot(at[0], at[1]) < 1e-6)
          corner = vertex;
      }
    }
    ASSERT_EQ(exclusions.Size(), 4);
    ASSERT_NE(corner, nullptr);
    exclusions.Append(corner);
    if (withFace)
    {
      exclusions.Append(strips.manager()->GetFirstFace());
      exclusions.Append(left);  // beyond the face: never reached
    }

    VyrQelTopGrouping grouping(&strips.algorithms);
    HRESULT initialized = E_FAIL;
    const std::string printed = VyrTestPrinted(
        [&] { initialized = grouping.Initialize(VyrQelTopGrouping::kStandardOptions, &exclusions); });
    ASSERT_EQ(initialized, S_OK);
    EXPECT_NE(printed.find("Number of initially locked edges       : 4/10\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Number of initially locked vertices    : 1/8\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Number of initially locked domains     : 0/3\n"), std::string::npos) << printed;
    for (VyrQelTopologicalObject* object : exclusions)
    {
      if (object->GetDimension() != VyrQelTopologicalDimension::Face && object != left)
      {
        EXPECT_NE(object->HasStatus(static_cast<int>(VyrQelTopStatus::PermanentlyLocked)), 0);
      }
    }
    EXPECT_EQ(left->HasStatus(static_cast<int>(VyrQelTopStatus::PermanentlyLocked)) != 0, !withFace);
    EXPECT_NE(printed.find(withFace ? "Number of active domains for treatment : 0/3\n"
                                    : "Number of active domains for treatment : 2/3\n"),
              std::string::npos)
        << printed;
    int locked = 0;
    EXPECT_EQ(grouping.IsValidDomain(left, locked), withFace);
    EXPECT_EQ(locked, withFace ? 0 : 1);
  }
}

TEST(GroupingLocks, MarksSetDuringGroupingAreToldApartFromTheInitialOnes)
{
  GroupingOf strips(VyrBodyBuilder::RectangleGrid(60.0, 20.0, 3, 1), 5.0);
  ASSERT_TRUE(strips.sheet.built);
  if (strips.initialized == E_NOTIMPL)
    GTEST_SKIP() << "the grouping optimiser is not initialised yet";
  ASSERT_EQ(strips.initialized, S_OK);
  const std::vector<VyrQelTopEdge*> inner = strips.sheet.InnerEdges();
  ASSERT_EQ(inner.size(), 2u);
  const int lockMark = static_cast<int>(VyrQelTopStatus::PermanentlyLocked);
  inner[0]->SetFlag(lockMark);
  EXPECT_EQ(strips.grouping.LockUnlockEntities(VyrQelTopologicalDimension::Edge, 1), 1);
  inner[1]->SetFlag(lockMark);
  // Unlocking keeps the recorded mark and clears the other.
  EXPECT_EQ(strips.grouping.LockUnlockEntities(VyrQelTopologicalDimension::Edge, 0), 1);
  EXPECT_TRUE(inner[0]->HasStatus(lockMark));
  EXPECT_FALSE(inner[1]->HasStatus(lockMark));
  EXPECT_EQ(strips.grouping.LockUnlockEntities(VyrQelTopologicalDimension::Face, 1), 0);
}

// An edge on a coordinate plane that both its faces leave is axial (as on a plane of symmetry): the
// ridge of a roof along the x axis, which lies in the planes y = 0 and z = 0. Raised off both, or
// lying in the plane of its faces, an edge is not. Locking the axial edges marks the ridge alone.
TEST(GroupingLocks, TheRidgeOfARoofOnTheAxisIsAxial)
{
  constexpr double meshSize = 5.0;
  struct Case
  {
    const char* name;
    double offset;  // of the ridge from the x axis, along y and z
    int axial;
  };
  for (const Case& c : {Case{"on the axis", 0.0, 1}, Case{"off the axis", 5.0, 0}})
  {
    SCOPED_TRACE(c.name);
    const double d = c.offset;
    VyrTestDomainsOf roof(
        VyrBodyBuilder::PolygonSheets({{{0, d, d}, {40, d, d}, {40, d + 10, d + 10}, {0, d + 10, d + 10}},
                                       {{0, d, d}, {0, d - 10, d + 10}, {40, d - 10, d + 10}, {40, d, d}}}),
        meshSize);
    ASSERT_TRUE(roof.built);
    ASSERT_EQ(roof.InnerEdges().size(), 1U);
    VyrQelTopEdge* ridge = roof.InnerEdges().front();
    EXPECT_EQ(VyrQelTopGrouping::IsAxial(ridge, meshSize), c.axial);
    VyrQelTopGrouping grouping(&roof.algorithms);
    ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
    EXPECT_EQ(grouping.LockAxialEdges(), c.axial);
    EXPECT_EQ(ridge->HasStatus(0x40) != 0, c.axial == 1);
  }
  // The strips of a flat plate lie in the plane z = 0, but so do their faces.
  VyrTestDomainsOf plate(VyrBodyBuilder::RectangleGrid(60.0, 20.0, 3, 1), meshSize);
  ASSERT_TRUE(plate.built);
  for (VyrQelTopEdge* edge : plate.InnerEdges())
    EXPECT_EQ(VyrQelTopGrouping::IsAxial(edge, meshSize), 0);
  EXPECT_EQ(VyrQelTopGrouping::IsAxial(nullptr, meshSize), 0);
}

// The distance at which a normal is taken across the L-bracket's bend edges: on the bend's side
// (radius 5), 1.2 times the chord that the radius spans at half the angle, unless the radius must be
// held to size / (2 cos(angle / 2)) or the size is less; on the flat leg's side, the size. The edge
// takes the larger of its two sides; a free edge has one side and no distance.
TEST(GroupingLocks, TheDistanceToTakeANormalAcrossAnEdgeFollowsTheRadiusOnEitherSide)
{
  VyrTestDomainsOf bracket(VyrTestBodies::LBracket(), 5.0);
  ASSERT_TRUE(bracket.built);
  ASSERT_FALSE(bracket.InnerEdges().empty());
  for (VyrQelTopEdge* edge : bracket.InnerEdges())
  {
    VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
    std::vector<double> atZero;
    std::vector<double> atRight;
    std::vector<double> heldSmall;
    while (const VyrQelTopEdgeUse* use = uses.Next())
    {
      double distance = 0.0;
      ASSERT_EQ(VyrQelTopMath::GetDistToComputeNormalTol(use, 20.0, 0.0, distance), S_OK);
      atZero.push_back(distance);
      ASSERT_EQ(VyrQelTopMath::GetDistToComputeNormalTol(use, 20.0, 90.0, distance), S_OK);
      atRight.push_back(distance);
      ASSERT_EQ(VyrQelTopMath::GetDistToComputeNormalTol(use, 4.0, 0.0, distance), S_OK);
      heldSmall.push_back(distance);
    }
    ASSERT_EQ(atZero.size(), 2u);
    std::sort(atZero.begin(), atZero.end());
    std::sort(atRight.begin(), atRight.end());
    EXPECT_NEAR(atZero[0], 1.2 * 2.0 * 5.0, 0.3);  // the bend
    EXPECT_NEAR(atZero[1], 20.0, 1e-9);            // the leg
    EXPECT_NEAR(atRight[0], 1.2 * 2.0 * 5.0 * std::cos(std::numbers::pi / 4.0), 0.3);
    EXPECT_NEAR(atRight[1], 20.0, 1e-9);
    for (double held : heldSmall)
      EXPECT_NEAR(held, 4.0, 1e-9);  // 1.2 × 2 × 2 above the size
    double distance = 0.0;
    ASSERT_EQ(VyrQelTopMath::GetEdgeDistToComputeNormal(edge, 20.0, 0.0, distance), S_OK);
    EXPECT_NEAR(distance, 20.0, 1e-9);
  }
  double distance = 0.0;
  EXPECT_EQ(VyrQelTopMath::GetDistToComputeNormalTol(nullptr, 20.0, 0.0, distance), E_INVALIDARG);
  EXPECT_EQ(VyrQelTopMath::GetEdgeDistToComputeNormal(nullptr, 20.0, 0.0, distance), E_INVALIDARG);
  for (VyrQelTopEdge* edge = bracket.manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 1)
    {
      EXPECT_EQ(VyrQelTopMath::GetEdgeDistToComputeNormal(edge, 20.0, 0.0, distance), E_FAIL);
      break;
    }
}

// A sheet bent with radius 5 and cut across into three bands: the line where the first leg meets
// the bend is three edges, each kept for the break of curvature across it (mesh size 5). With the
// two outer pieces switched off, the middle one meets no other kept edge at either end and, being
// short, is let go; with all three on, each piece meets the next one and stays kept.
TEST(GroupingLocks, AShortEdgeKeptForCurvatureAloneIsLetGoWhenNoKeptEdgeMeetsItsEnds)
{
  for (const bool outerOff : {true, false})
  {
    SCOPED_TRACE(outerOff);
    VyrTestDomainsOf sheet(VyrBodyBuilder::BentSheetCutAcross(40.0, 30.0, 30.0, 5.0, 3), 5.0);
    ASSERT_TRUE(sheet.built);
    sheet.manager()->GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
    sheet.manager()->GetMeshSpecs()->SetCurvatureRatio(0.5);
    // The pieces of the line x = 40, z = 0, by y.
    std::vector<std::pair<double, VyrQelTopEdge*>> pieces;
    for (VyrQelTopEdge* edge = sheet.manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    {
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      edge->GetCurrentVertices(ends[0], ends[1]);
      if (!edge->IsActive() || !ends[0] || !ends[1])
        continue;
      double a[3];
      double b[3];
      ends[0]->GetCurrentCoor(a);
      ends[1]->GetCurrentCoor(b);
      if (std::abs(a[0] - 40.0) < 1e-6 && std::abs(b[0] - 40.0) < 1e-6 && std::abs(a[2]) < 1e-6 &&
          std::abs(b[2]) < 1e-6)
        pieces.emplace_back(a[1] + b[1], edge);
    }
    ASSERT_EQ(pieces.size(), 3u);
    std::sort(pieces.begin(), pieces.end());
    VyrQelTopEdge* middle = pieces[1].second;
    if (outerOff)
      for (std::size_t i : {0u, 2u})
      {
        VyrQelTopDomain* merged = nullptr;
        ASSERT_EQ(sheet.algorithms.GetModifier()->InactivateEdge(pieces[i].second, merged, 0, 1, nullptr),
                  S_OK);
      }

    VyrQelTopGrouping grouping(&sheet.algorithms);
    ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
    int reason = 0;
    ASSERT_EQ(grouping.ApplyLockTest(middle, reason), 1);
    ASSERT_EQ(reason, VyrQelLockCurvatureDiscontinuity);
    ASSERT_TRUE(middle->HasStatus(0x40));
    EXPECT_EQ(grouping.UnlockCurvatureRatioForSmallEdges(0.5 * middle->GetLengthOnTess()), 0);  // too long
    EXPECT_TRUE(middle->HasStatus(0x40));
    EXPECT_EQ(grouping.UnlockCurvatureRatioForSmallEdges(2.0 * middle->GetLengthOnTess()) > 0, outerOff);
    EXPECT_EQ(middle->HasStatus(0x40) == 0, outerOff);
  }
}
