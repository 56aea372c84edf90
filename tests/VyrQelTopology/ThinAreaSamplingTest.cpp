// The samples of a thin area: how many points each side gets and how far apart, the points along a
// side, round a closed edge too, and the height of a strip along its sides, on a 100 x 2 strip, a
// plate with a round hole and a strip that widens from 3 to 9.
#include "ThinAreaFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopModifier.h"
#include "VyrTestBodies.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>

namespace
{
Point Pt(double x, double y) { return {x, y, 0.0}; }

// The use of the first edge of the manager that starts and ends at one vertex.
VyrQelTopEdgeUse* ClosedUse(VyrQelTopManager& manager)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (edge->IsActive() && start && start == end)
    {
      VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
      return uses.Next();
    }
  }
  return nullptr;
}
}  // namespace

// Each side gets its own count and step, both sides of an open area the mean count; a side never
// fewer than three points and a step never more than a fifteenth of its edge; a point side one point
// and no step.
TEST(ThinAreaSampling, EachSideGetsItsCountAndStep)
{
  const struct
  {
    const char* name;
    double width;
    double a0, a1, c0, c1;  // side 1 along y = 0, side 2 along y = 2, in x
    int count1;
    double step1;
    int count2;
    double step2;
  } cases[] = {
      {"open: 11 and 7 points make 9 each", 5, 10, 60, 20, 50, 9, 50.0 / 8, 9, 30.0 / 8},
      {"sides shorter than a step: three points", 5, 10, 14, 10, 14, 3, 2, 3, 2},
      {"a step of a fifteenth of the edge", 10, 10, 60, 10, 60, 8, 50.0 / 7, 8, 50.0 / 7},
      {"side 2 a point", 5, 10, 50, 30, 30, 9, 5, 1, 0},
      {"side 1 a point", 5, 30, 30, 10, 50, 1, 0, 9, 5},
      {"both points", 5, 30, 30, 30, 30, 1, 0, 1, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ThinSheet sheet(VyrTestBodies::Strip(100.0, 2.0), 1.0, c.width);
    ASSERT_TRUE(sheet.ready);
    VyrQelTopEdgeUse* lower = sheet.UseBetween(Pt(0, 0), Pt(100, 0));
    VyrQelTopEdgeUse* upper = sheet.UseBetween(Pt(0, 2), Pt(100, 2));
    ASSERT_TRUE(lower && upper);
    VyrQelTopArea* area = sheet.Area(lower, Pt(c.a0, 0), Pt(c.a1, 0), upper, Pt(c.c0, 2), Pt(c.c1, 2));
    ASSERT_NE(area, nullptr);
    int count1 = -1;
    int count2 = -1;
    double step1 = -1.0;
    double step2 = -1.0;
    ASSERT_EQ(sheet.areas.GetPointsAndSteps(area, 0.0, count1, step1, count2, step2), S_OK);
    EXPECT_EQ(count1, c.count1);
    EXPECT_NEAR(step1, c.step1, 1e-9);
    EXPECT_EQ(count2, c.count2);
    EXPECT_NEAR(step2, c.step2, 1e-9);
  }
  ThinSheet sheet(VyrTestBodies::Strip(100.0, 2.0), 1.0, 5.0);
  int count1 = -1;
  int count2 = -1;
  double step1 = 0.0;
  double step2 = 0.0;
  EXPECT_EQ(sheet.areas.GetPointsAndSteps(nullptr, 0.0, count1, step1, count2, step2), E_FAIL);
  EXPECT_EQ(count1, 0);
  EXPECT_EQ(count2, 0);
}

// A side that is a whole closed edge gets two points more than the other side, which lies on a far
// longer edge; the points of a step that passes the end of the closed edge go on from its start.
TEST(ThinAreaSampling, AClosedSideGetsTwoPointsMoreAndIsWalkedRound)
{
  constexpr double radius = 5.0;
  ThinSheet sheet(VyrBodyBuilder::RectangleWithHole(60.0, 40.0, radius), 1.0, 2.0);
  ASSERT_TRUE(sheet.ready);
  // The hole's two halves made one closed edge.
  VyrQelTopVertex* joint = VertexAt(sheet.Manager(), 30.0 - radius, 20.0);
  ASSERT_NE(joint, nullptr);
  VyrQelTopEdgeWire* loop = nullptr;
  ASSERT_EQ(sheet.built.modifier->InactivateVertex(joint, loop, 0, nullptr), S_OK);
  VyrQelTopEdgeUse* circle = ClosedUse(sheet.Manager());
  VyrQelTopEdgeUse* bottom = nullptr;
  for (int rank = 0; !bottom && sheet.Domain(rank); ++rank)
    bottom = sheet.UseBetween(Pt(0, 0), Pt(60, 0), rank);
  ASSERT_NE(circle, nullptr);
  ASSERT_NE(bottom, nullptr);
  VyrQelTopVertex* seam = nullptr;
  VyrQelTopVertex* same = nullptr;
  circle->GetEdge()->GetCurrentVertices(seam, same);
  const double length = circle->GetEdge()->GetLengthOnTess();
  ASSERT_NEAR(length, 2.0 * std::numbers::pi * radius, 0.1);

  // Side 1 the whole circle, its ends at the seam, side 2 from 20 to 40 along the bottom.
  const bool forward = circle->IsPositive() != 0;
  VyrQelTopPositionOnArea s1(circle, forward ? 0.0 : length, seam, 0);
  VyrQelTopPositionOnArea e1(circle, forward ? length : 0.0, seam, 0);
  VyrQelTopPositionOnArea s2 = ThinSheet::At(bottom, Pt(20, 0));
  VyrQelTopPositionOnArea e2 = ThinSheet::At(bottom, Pt(40, 0));
  VyrQelTopArea* area = sheet.areas.CreateArea(&s1, &e1, &s2, &e2, 0);
  ASSERT_NE(area, nullptr);
  ASSERT_TRUE(area->Is(VyrQelTopAreaIsHalfClosed1));
  int count1 = 0;
  int count2 = 0;
  double step1 = 0.0;
  double step2 = 0.0;
  ASSERT_EQ(sheet.areas.GetPointsAndSteps(area, 0.0, count1, step1, count2, step2), S_OK);
  // 16 points at a step of 2 round the circle, 11 along the bottom: 13 and two more.
  EXPECT_EQ(count2, 13);
  EXPECT_EQ(count1, 15);
  EXPECT_NEAR(step1, length / 14, 1e-9);
  EXPECT_NEAR(step2, 20.0 / 12, 1e-9);

  // From 0.6 of the way round by quarters: 0.85, past the seam 0.1, then 0.35 and the last at 0.6.
  VyrQelTopPositionOnArea from(circle, 0.6 * length, nullptr, 0);
  VyrQelTopPositionOnArea to(circle, 0.6 * length, nullptr, 0);
  const std::unique_ptr<double[]> points(
      VyrQelTopAreaManager::GetPoints(5, (forward ? 1 : -1) * 0.25 * length, &from, &to, 1e-6));
  ASSERT_NE(points, nullptr);
  const double chord = 2.0 * radius * std::sin(std::numbers::pi / 4);
  for (int k = 0; k < 4; ++k)
  {
    const Point a{points[3 * k], points[3 * k + 1], points[3 * k + 2]};
    const Point b{points[3 * k + 3], points[3 * k + 4], points[3 * k + 5]};
    EXPECT_NEAR(ThinSheet::Distance(a, b), chord, 0.05) << k;
  }
  EXPECT_EQ(VyrQelTopAreaManager::GetPoints(3, 1.0, &from, &s2, 1e-6), nullptr);  // on two uses
}

// Along a strip that widens from 3 to 9: the largest height over the walk and where it lies, the
// positions advanced as far as the strip stays within a height, and a start at a vertex measured
// across without a walk.
TEST(ThinAreaSampling, TheHeightAlongAStrip)
{
  ThinSheet sheet(VyrTestBodies::Trapezoid(100.0, 3.0, 9.0), 1.0, 6.0);
  ASSERT_TRUE(sheet.ready);
  VyrQelTopEdgeUse* bottom = sheet.UseBetween(Pt(0, 0), Pt(100, 0));
  VyrQelTopEdgeUse* top = sheet.UseBetween(Pt(100, 9), Pt(0, 3));
  ASSERT_TRUE(bottom && top);
  // The distance from a point of the bottom to the line of the top, 6x - 100y + 300 = 0.
  const auto across = [](double x) { return (6.0 * x + 300.0) / std::hypot(6.0, 100.0); };
  const auto x = [](const VyrQelTopPositionOnArea& position) {
    return ThinSheet::Coordinates(const_cast<VyrQelTopPositionOnArea*>(&position))[0];
  };
  // The direction along the bottom use that runs towards x = 100.
  VyrQelTopPositionOnArea probe = ThinSheet::At(bottom, Pt(50, 0));
  probe.Move(1.0, 1e-6, nullptr, nullptr);
  const int dir = x(probe) > 50.0 ? 1 : -1;

  VyrQelTopPositionOnArea p1 = ThinSheet::At(bottom, Pt(10, 0));
  VyrQelTopPositionOnArea p2 = ThinSheet::At(top, Pt(10, 3.6));
  double height = 0.0;
  ASSERT_EQ(sheet.areas.GetMaxHeight(&p1, &p2, dir, height, 0), S_OK);
  EXPECT_NEAR(height, across(100.0), 1e-6);
  EXPECT_NEAR(x(p1), 100.0, 1e-6);

  // Within 6, steps of 3 from x = 10 stop at 49: one more, at 52, would stand 6.1 across.
  VyrQelTopPositionOnArea q1 = ThinSheet::At(bottom, Pt(10, 0));
  VyrQelTopPositionOnArea q2 = ThinSheet::At(top, Pt(10, 3.6));
  height = 6.0;
  ASSERT_EQ(sheet.areas.GetMaxHeight(&q1, &q2, dir, height, 1), S_OK);
  EXPECT_NEAR(x(q1), 49.0, 1e-6);
  EXPECT_NEAR(ThinSheet::Distance(ThinSheet::Coordinates(&q1), ThinSheet::Coordinates(&q2)), across(49.0),
              1e-6);
  EXPECT_EQ(height, 6.0);

  VyrQelTopPositionOnArea corner = ThinSheet::At(bottom, Pt(0, 0));
  ASSERT_NE(corner.GetVertex(), nullptr);
  VyrQelTopPositionOnArea facing = ThinSheet::At(top, Pt(10, 3.6));
  ASSERT_EQ(sheet.areas.GetMaxHeight(&corner, &facing, dir, height, 0), S_OK);
  // The top's nearest point to the corner is its own end, 3 above it.
  EXPECT_NEAR(height, 3.0, 1e-6);
  EXPECT_NEAR(x(corner), 0.0, 1e-12);
  EXPECT_NEAR(x(facing), 10.0, 1e-6);

  EXPECT_EQ(sheet.areas.GetMaxHeight(nullptr, &facing, dir, height, 0), E_FAIL);
  EXPECT_EQ(height, DBL_MAX);
}
