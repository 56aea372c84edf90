// Whether a corner found inside an edge of a fillet-rib contour lies on a straight-enough side: the
// corner must lie near the middle of the span across the domain, and a span shorter than half the
// mesh size must not turn too much.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFilletRibRuleManager.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace
{
using RuleManager = VyrQelTopFilletRibRuleManager;

// The edge of the contour whose tessellation passes within 0.05 of (x, y).
VyrQelTopEdge* EdgeThrough(VyrQelTopDomainContour* contour, double x, double y)
{
  for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdge* edge = contour->GetEdgeAt(i);
    VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!curve)
      continue;
    const double length = curve->GetLength(-1);
    for (int k = 0; k <= 2000; ++k)
    {
      double p[3] = {0.0, 0.0, 0.0};
      int segment = 0;
      curve->GetCoorOnTess(length * k / 2000.0, segment, p);
      if (std::hypot(p[0] - x, p[1] - y) < 0.05)
        return edge;
    }
  }
  return nullptr;
}

// The abscissa along the edge's tessellation of its point nearest to (x, y).
double AbscissaOf(VyrQelTopEdge* edge, double x, double y)
{
  VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  const double length = curve->GetLength(-1);
  double best = 0.0;
  double nearest = 1e30;
  for (int k = 0; k <= 2000; ++k)
  {
    double p[3] = {0.0, 0.0, 0.0};
    int segment = 0;
    curve->GetCoorOnTess(length * k / 2000.0, segment, p);
    if (const double d = std::hypot(p[0] - x, p[1] - y); d < nearest)
    {
      nearest = d;
      best = length * k / 2000.0;
    }
  }
  return best;
}

struct Case
{
  const char* name;
  double x, y;      // the corner
  bool atVertex;    // the corner stands at the contour vertex there
  double meshSize;
  bool expected;
};

void RunCases(VyrBody_var body, double edgeX, double edgeY, const Case* begin, const Case* end)
{
  VyrTestBuiltTopology built(std::move(body), 5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopDomainContour* contour = built.Manager().GetFirstDomain()->HasMonoContourActive();
  ASSERT_NE(contour, nullptr);
  VyrQelTopEdge* edge = EdgeThrough(contour, edgeX, edgeY);
  ASSERT_NE(edge, nullptr);
  for (const Case* c = begin; c != end; ++c)
  {
    SCOPED_TRACE(c->name);
    VyrQelTopVertex* vertex = nullptr;
    if (c->atVertex)
    {
      VyrQelTopVertex* from = nullptr;
      VyrQelTopVertex* to = nullptr;
      edge->GetCurrentVertices(from, to);
      for (VyrQelTopVertex* candidate : {from, to})
      {
        double p[3] = {0.0, 0.0, 0.0};
        candidate->GetCoor(p);
        if (std::hypot(p[0] - c->x, p[1] - c->y) < 1e-6)
          vertex = candidate;
      }
      ASSERT_NE(vertex, nullptr);
    }
    const VyrQelTopPositionOnEdge corner(edge, AbscissaOf(edge, c->x, c->y), vertex);
    double xyz[3] = {0.0, 0.0, 0.0};
    corner.GetCoord(xyz);
    ASSERT_NEAR(std::hypot(xyz[0] - c->x, xyz[1] - c->y), 0.0, 0.05);
    EXPECT_EQ(RuleManager::IsPointOnEdgeOnRectangularSide(contour, &corner, c->meshSize), c->expected);
  }
}
}  // namespace

TEST(FilletRibSideCorner, ACornerOnAStraightSideNeedsToBeNearTheMiddleOfItsSpan)
{
  // The 60 x 30 plate's top edge; for a corner at its vertex (60, 30), the span runs on down the
  // right side to (60, 0) and its middle across the plate is (30, 15), 33.5 from the corner.
  const Case cases[] = {
      {"the middle of the side", 30.0, 30.0, false, 5.0, true},
      {"20 from the middle, half a size 2.5", 10.0, 30.0, false, 5.0, false},
      {"20 from the middle, half a size 50 within the side's 60", 10.0, 30.0, false, 100.0, true},
      {"half a size 100 beyond the side: a straight side does not turn", 10.0, 30.0, false, 200.0, true},
      {"at the vertex, half a size 30", 60.0, 30.0, true, 60.0, false},
      {"at the vertex, half a size 50 within the span's 90", 60.0, 30.0, true, 100.0, true},
      {"at the vertex, half a size 100 beyond the span", 60.0, 30.0, true, 200.0, true},
  };
  RunCases(VyrBodyBuilder::Rectangle(60.0, 30.0), 30.0, 30.0, std::begin(cases), std::end(cases));
}

TEST(FilletRibSideCorner, ASideShorterThanHalfTheSizeMustNotTurnMoreThan150Degrees)
{
  // A round lens over the chord from (0, 0) to (20, 0), 9.5 high on each side: arcs of radius 10.01,
  // each 30.4 long and turning through 174 degrees. The corner at the top of the upper arc is 9.5
  // from the chord's middle.
  const Case round[] = {
      {"half a size 20 within the arc", 10.0, 9.5, false, 40.0, true},
      {"half a size 40 beyond the arc, which turns 174", 10.0, 9.5, false, 80.0, false},
      {"half a size 4, the corner 9.5 from the middle", 10.0, 9.5, false, 8.0, false},
  };
  RunCases(VyrBodyBuilder::Lens(20.0, 19.0), 10.0, 9.5, std::begin(round), std::end(round));
  // A flat lens over a chord of 40, 5 high on each side: its arcs turn through 56 degrees.
  const Case flat[] = {
      {"half a size 100 beyond the arc, which turns 56", 20.0, 5.0, false, 200.0, true},
  };
  RunCases(VyrBodyBuilder::Lens(40.0, 10.0), 20.0, 5.0, std::begin(flat), std::end(flat));
}

TEST(FilletRibSideCorner, WithoutAContourOrAnEdgeTheCornerIsNoSideCorner)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(built.built, S_OK);
  VyrQelTopDomainContour* contour = built.Manager().GetFirstDomain()->HasMonoContourActive();
  ASSERT_NE(contour, nullptr);
  VyrQelTopEdge* edge = EdgeThrough(contour, 30.0, 0.0);
  ASSERT_NE(edge, nullptr);
  const VyrQelTopPositionOnEdge corner(edge, 30.0, nullptr);
  const VyrQelTopPositionOnEdge nowhere(nullptr, 0.5, nullptr);
  EXPECT_FALSE(RuleManager::IsPointOnEdgeOnRectangularSide(nullptr, &corner, 5.0));
  EXPECT_FALSE(RuleManager::IsPointOnEdgeOnRectangularSide(contour, nullptr, 5.0));
  EXPECT_FALSE(RuleManager::IsPointOnEdgeOnRectangularSide(contour, &nowhere, 5.0));
}
