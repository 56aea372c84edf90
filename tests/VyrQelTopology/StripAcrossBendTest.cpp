// Across the strip between the two side chains of a bent sheet: the width, the angle between the
// normals at the two ends of each sample, and the curvature radii of points on the way across, which
// tell the bend from the flat legs.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// The active edges whose two ends lie in the plane y = y.
std::unique_ptr<VyrQelTopWire> SideAt(VyrQelTopManager& manager, double y)
{
  VyrQelListOfTopologicalObject edges(1);
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!edge->IsActive() || !start || !end)
      continue;
    double a[3];
    double b[3];
    start->GetCoor(a);
    end->GetCoor(b);
    if (std::fabs(a[1] - y) < 1e-6 && std::fabs(b[1] - y) < 1e-6)
      edges.Append(edge);
  }
  return std::unique_ptr<VyrQelTopWire>(VyrQelTopWire::CreateWire(edges));
}
}  // namespace

// Legs of 20 and a quarter turn of radius 5, 10 wide: the side chains at y = 0 and y = 10 are 20 +
// 7.85 + 20 long. The three samples, on the first leg, in the bend and on the second leg, are all 10
// across with parallel normals; the point halfway across each is flat on the legs and curved by the
// bend's radius in the bend; those on the legs are counted as points of a plane.
TEST(StripAcrossBend, TheRadiiAcrossTheStripTellTheBendFromTheLegs)
{
  constexpr double kRadius = 5.0;
  VyrTestBuiltTopology sheet(VyrBodyBuilder::BentSheet(20.0, 20.0, 10.0, kRadius), 2.0);
  ASSERT_EQ(sheet.built, S_OK);
  const std::unique_ptr<VyrQelTopWire> side = SideAt(sheet.Manager(), 0.0);
  const std::unique_ptr<VyrQelTopWire> other = SideAt(sheet.Manager(), 10.0);
  ASSERT_TRUE(side && other);
  ASSERT_EQ(side->GetNbEdge(), 3);
  ASSERT_NEAR(side->GetLength(), 40.0 + 0.5 * std::acos(-1.0) * kRadius, 0.05);

  int samples = 3;
  double widths[3] = {};
  double angles[3] = {};
  double minRadii[3] = {};
  double maxRadii[3] = {};
  int counts[4] = {0, -1, -1, -1};
  double coordinates[9] = {};
  int flagged = -1;
  ASSERT_EQ(side->GetRadiusAnglesWidthOnRectangle(nullptr, other.get(), samples, 1, widths, angles, minRadii,
                                                  maxRadii, flagged, counts, coordinates),
            S_OK);
  ASSERT_EQ(samples, 3);
  EXPECT_EQ(flagged, 2) << "the points on the plane legs";
  for (int i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_NEAR(widths[i], 10.0, 0.01);
    EXPECT_NEAR(angles[i], 0.0, 0.01);
    EXPECT_EQ(counts[i + 1], i + 1) << "one radius a sample";
    EXPECT_NEAR(coordinates[3 * i + 1], 5.0, 0.01) << "halfway across";
    EXPECT_GT(maxRadii[i], 1e6) << "straight across the strip";
    if (i == 1)
      EXPECT_NEAR(minRadii[i], kRadius, 0.1 * kRadius);
    else
      EXPECT_GT(minRadii[i], 1e6);
  }
}

// Along the side chain of the same sheet: it turns by a right angle through the bend and not at all
// on a leg, and the bend's points give its radius; a leg's points, in a line, give none; a window
// past the chain's end or turned round is refused.
TEST(StripAcrossBend, AlongTheSideTheBendTurnsARightAngleOfItsRadius)
{
  constexpr double kRadius = 5.0;
  VyrTestBuiltTopology sheet(VyrBodyBuilder::BentSheet(20.0, 20.0, 10.0, kRadius), 2.0);
  ASSERT_EQ(sheet.built, S_OK);
  const std::unique_ptr<VyrQelTopWire> side = SideAt(sheet.Manager(), 0.0);
  ASSERT_TRUE(side);
  const double length = side->GetLength();
  const double tolerance = 0.001;
  EXPECT_NEAR(side->GetTurningAngle(0.0, length, -1.0, tolerance), 0.5 * std::acos(-1.0), 0.02);
  EXPECT_NEAR(side->GetTurningAngle(0.0, 20.0, -1.0, tolerance), 0.0, 1e-9);
  EXPECT_EQ(side->GetTurningAngle(0.0, length + 1.0, -1.0, tolerance), -1.0);
  EXPECT_EQ(side->GetTurningAngle(5.0, 2.0, -1.0, tolerance), -1.0);

  double minRadius = 0.0;
  double maxRadius = 0.0;
  double meanRadius = 0.0;
  double deviation = -1.0;
  // The bend lies between 20 and 20 + 7.85 along the chain, whichever way it runs.
  const double bendEnd = 20.0 + 0.5 * std::acos(-1.0) * kRadius;
  ASSERT_EQ(
      side->GetCrvRadiusOnTess(20.0, bendEnd, -1.0, tolerance, minRadius, maxRadius, meanRadius, &deviation),
      S_OK);
  EXPECT_NEAR(minRadius, kRadius, 0.05 * kRadius);
  EXPECT_NEAR(meanRadius, kRadius, 0.05 * kRadius);
  EXPECT_GE(deviation, 0.0);
  // A leg's own points, in a line, give no radius at all.
  EXPECT_EQ(side->GetCrvRadiusOnTess(0.0, 20.0, -1.0, tolerance, minRadius, maxRadius, meanRadius, nullptr),
            E_FAIL);
  EXPECT_EQ(
      side->GetCrvRadiusOnTess(0.0, length + 1.0, -1.0, tolerance, minRadius, maxRadius, meanRadius, nullptr),
      E_FAIL);
  EXPECT_EQ(side->GetCrvRadiusOnTess(5.0, 2.0, -1.0, tolerance, minRadius, maxRadius, meanRadius, nullptr),
            E_INVALIDARG);
}
