// Points of an edge taken at an abscissa and located on the face of one of its uses.

#include "LoadedTopology.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrTestBodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
constexpr double kOnCurve = 1e-6;

// A half circle at an end of the tube: one use, on a half cylinder whose normal turns with the arc.
VyrQelTopEdge* HalfCircle(VyrQelTopManager& manager)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->GetFirstUse() && !edge->GetFirstUse()->GetNextRadial() &&
        std::fabs(edge->GetLengthOnTess() - 10.0 * std::numbers::pi) < 0.1)
      return edge;
  return nullptr;
}
}  // namespace

// A fresh point and a point left at another place are both put at the abscissa: on the curve there,
// on the use's face, with the tube's radial normal there. On a half circle the normals at its two
// ends are opposite, so a point left at the edge's start, or at the origin on the tube's axis, is
// caught.
TEST(PointOnUse, APointIsPutAtTheAbscissaOnTheFaceOfTheUse)
{
  VyrLoadedTopology tube(VyrTestBodies::Tube());
  ASSERT_EQ(tube.loaded, S_OK);
  VyrQelTopEdge* arc = HalfCircle(*tube.Manager());
  ASSERT_NE(arc, nullptr);
  VyrQelTopEdgeUse* use = arc->GetFirstUse();
  const double length = arc->GetLengthOnTess();
  VyrQel2DPointOnSupport elsewhere;
  ASSERT_EQ(arc->PlacePointOnSupportFromUse(elsewhere, use, length), S_OK);
  for (const double ratio : {0.0, 0.25, 0.5, 0.75, 1.0})
    for (const bool fresh : {true, false})
    {
      SCOPED_TRACE(testing::Message() << ratio << (fresh ? " fresh" : " moved"));
      VyrQel2DPointOnSupport point = fresh ? VyrQel2DPointOnSupport() : elsewhere;
      const double abscissa = ratio * length;
      ASSERT_EQ(arc->PlacePointOnSupportFromUse(point, use, abscissa), S_OK);
      double expected[3];
      int segment = 0;
      arc->GetCurveOnSupport()->GetCoorOnTess(abscissa, segment, expected);
      const VyrMathVector at(point.GetCoordinates());
      EXPECT_LT((at - VyrMathVector(expected)).Norm(), kOnCurve);
      EXPECT_NEAR(std::hypot(at.GetX(), at.GetY()), 10.0, 0.05);  // within the tessellation's sag
      ASSERT_NE(point.GetTessFace(), nullptr);
      VyrQelTopEdgeUse* local = nullptr;
      double localAbscissa = 0.0;
      EXPECT_EQ(point.GetTessFace(), use->GetFace(abscissa, local, localAbscissa)->GetTessFace());
      double normal[3];
      ASSERT_EQ(point.EvalDirection(normal), S_OK);
      const VyrMathVector radial(at.GetX() / 10.0, at.GetY() / 10.0, 0.0);
      EXPECT_GT(std::fabs(VyrMathVector(normal) * radial), 0.99);
    }
  VyrQel2DPointOnSupport point;
  EXPECT_EQ(arc->PlacePointOnSupportFromUse(point, nullptr, 0.0), E_FAIL);
}
