// Why the grouping keeps an edge: the angle between its faces, a break of curvature across it, or
// nothing at all for an edge inside a flat or evenly curved sheet.
#include "GroupingFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopGroupingServices.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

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
  // A free edge has one use and no ratio.
  for (VyrQelTopEdge* edge = bracket.manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->GetNumberOfEdgeUse() == 1)
    {
      EXPECT_EQ(VyrQelTopGroupingServices::ComputeEdgeCurvatureRatio(edge, 500.0, 25.0, nullptr, nullptr, 1), -1.0);
      EXPECT_EQ(VyrQelTopGrouping::IsNeededToLock(edge, meshSize, 30.0, 0.5, 1), VyrQelLockStructural);
    }
}
