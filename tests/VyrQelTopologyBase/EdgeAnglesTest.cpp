// The angles an edge measures between its faces and along itself, on the box (edges where two faces
// fold by a quarter turn), the plate with a hole (half circles) and the T-junction (an edge of three
// faces, which the measures between two faces refuse).
#include "LoadedBox.h"
#include "VyrBodyBuilder.h"
#include "VyrQelTessCurve.h"
#include "VyrRawColldouble.h"
#include "VyrTestDevLog.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
constexpr double kPi = std::numbers::pi;

// The edge of the fixture whose tessellated length is nearest to length, the lowest stream number
// among equals.
VyrQelTopEdgeTopo* EdgeOfLength(LoadedBox& loaded, double length)
{
  VyrQelTopEdgeTopo* chosen = nullptr;
  for (const auto& [cadEdge, edge] : loaded.edges)
  {
    const double gap = std::fabs(edge->GetLengthOnTess() - length);
    const double chosenGap = chosen ? std::fabs(chosen->GetLengthOnTess() - length) : 0.0;
    if (!chosen || gap < chosenGap - 1e-9 || (gap <= chosenGap + 1e-9 && edge->GetTag() < chosen->GetTag()))
      chosen = edge;
  }
  return chosen;
}
}  // namespace

// Along a box edge the two faces meet at a right angle: the normals, the material directions and the
// opening of the material all say a quarter turn, and every sample is sharp for a threshold below it.
TEST(EdgeAngles, TheFacesOfABoxEdgeMeetAtARightAngle)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* edge = EdgeOfLength(box, 30.0);
  ASSERT_NE(edge, nullptr);
  ASSERT_NEAR(edge->GetLengthOnTess(), 30.0, 1e-6);

  EXPECT_NEAR(edge->VyrQelTopEdge::GetAngleBetweenFaces(), kPi / 2.0, 1e-6);

  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  // The material fills a quarter turn around a convex edge, all along it.
  ASSERT_EQ(edge->GetInnerAngleBetweenFaces(minimum, maximum, mean), S_OK);
  EXPECT_NEAR(minimum, kPi / 2.0, 1e-6);
  EXPECT_NEAR(maximum, kPi / 2.0, 1e-6);
  EXPECT_NEAR(mean, kPi / 2.0, 1e-6);

  // The opening of the material measured from the tessellation and from the CAD faces.
  for (const unsigned char onGeometry : {0, 1})
  {
    SCOPED_TRACE(onGeometry ? "on the geometry" : "on the tessellation");
    minimum = maximum = mean = -1.0;
    ASSERT_EQ(edge->GetMaterialAngle(4, minimum, maximum, mean, onGeometry, nullptr), S_OK);
    EXPECT_NEAR(minimum, kPi / 2.0, 1e-6);
    EXPECT_NEAR(maximum, kPi / 2.0, 1e-6);
    EXPECT_NEAR(mean, kPi / 2.0, 1e-6);
  }

  // At the edge itself and a step into each face, the material directions are a quarter turn apart.
  for (const double distance : {0.0, 1.0})
  {
    SCOPED_TRACE(distance);
    ASSERT_EQ(edge->GetFacesAngleBetweenMatDir(5, distance, nullptr, nullptr, minimum, maximum, mean), S_OK);
    EXPECT_NEAR(minimum, 90.0, 1e-4);
    EXPECT_NEAR(maximum, 90.0, 1e-4);
    EXPECT_NEAR(mean, 90.0, 1e-4);
  }

  // A quarter turn is sharp below 90 degrees and not above it; the angles come back in degrees.
  struct Case
  {
    double threshold;
    double ratio;
  };
  for (const Case& c : {Case{45.0, 1.0}, Case{135.0, 0.0}})
  {
    SCOPED_TRACE(c.threshold);
    double ratio = -1.0;
    auto* angles = new VyrRawColldouble();
    ASSERT_EQ(edge->GetAngleBetweenNormals(10, 0.0, c.threshold, ratio, angles, nullptr, nullptr, 0), S_OK);
    EXPECT_DOUBLE_EQ(ratio, c.ratio);
    ASSERT_EQ(angles->Size(), 10);
    for (int i = 1; i <= angles->Size(); ++i)
      EXPECT_NEAR((*angles)[i], 90.0, 1e-4);
    delete angles;
  }
  double ratio = -1.0;
  VyrRawColldouble* none = nullptr;
  EXPECT_EQ(edge->GetAngleBetweenNormals(10, -1.0, 45.0, ratio, none, nullptr, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(edge->GetAngleBetweenNormals(10, 0.0, 400.0, ratio, none, nullptr, nullptr, 0), E_INVALIDARG);
  // A window of no length is refused.
  double at = 10.0;
  EXPECT_EQ(edge->GetAngleBetweenNormals(10, 0.0, 45.0, ratio, none, &at, &at, 0), E_FAIL);
  ExpectTopologySound(*box.manager);
}

// Along a straight edge the polyline does not turn; along a half circle it turns by half a turn.
TEST(EdgeAngles, AStraightEdgeDoesNotTurnAndAHalfCircleTurnsHalfATurn)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* straight = EdgeOfLength(box, 20.0);
  ASSERT_NE(straight, nullptr);
  const double length = straight->GetLengthOnTess();
  EXPECT_NEAR(straight->GetAngleOnTess(0.5 * length, 1.0, 0), kPi, 1e-6);
  EXPECT_NEAR(straight->GetTurningAngleUseGeom(1e-6), 0.0, 1e-6);
  // At an end, or without a half-width, there is no angle.
  EXPECT_EQ(straight->GetAngleOnTess(0.0, 1.0, 0), -1.0);
  EXPECT_EQ(straight->GetAngleOnTess(0.5 * length, 0.0, 0), -1.0);

  LoadedBox plate(VyrTestBodies::PlateWithHole());
  ASSERT_TRUE(plate.Built());
  VyrQelTopEdgeTopo* half = EdgeOfLength(plate, 10.0 * kPi);
  ASSERT_NE(half, nullptr);
  ASSERT_NEAR(half->GetLengthOnTess(), 10.0 * kPi, 0.05 * 10.0 * kPi);
  EXPECT_NEAR(half->GetTurningAngleUseGeom(1e-6), kPi, 1e-3);
  // Seen from the middle of the half circle, its two ends make a right angle; points near the middle
  // on both sides, an angle a little below a straight one.
  const double middle = 0.5 * half->GetLengthOnTess();
  EXPECT_NEAR(half->GetAngleOnTess(middle, middle, 1), kPi / 2.0, 0.02);
  const double narrow = half->GetAngleOnTess(middle, 0.25, 0);
  EXPECT_GT(narrow, 0.9 * kPi);
  EXPECT_LT(narrow, kPi);
}

// Near a vertex, a position snaps to it: the nearer end wins when both are near, the end on a tie.
TEST(EdgeAngles, APositionNearAnEndSnapsToItsVertex)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* edge = EdgeOfLength(box, 10.0);
  ASSERT_NE(edge, nullptr);
  const double length = edge->GetLengthOnTess();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  struct Case
  {
    double abscissa;
    double distance;
    VyrQelTopVertex* vertex;
    double snapped;
  };
  const Case cases[] = {
    {0.5, 1.0, start, 0.0},
    {length - 0.5, 1.0, end, length},
    {0.5 * length, 1.0, nullptr, 0.5 * length},
    {0.5 * length, length, end, length},          // the middle of a short edge: the end wins the tie
    {0.4 * length, length, start, 0.0},           // near both, nearer the start
    {-0.1, 1.0, nullptr, -0.1},                   // off the edge
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.abscissa);
    double abscissa = c.abscissa;
    EXPECT_EQ(edge->IsClosedToVertex(abscissa, c.distance), c.vertex);
    EXPECT_DOUBLE_EQ(abscissa, c.snapped);
  }
}

// Two flat sides bend neither way: a threshold above their radius says alike, one below it nothing.
TEST(EdgeAngles, TwoFlatSidesAreNotInverted)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* edge = EdgeOfLength(box, 30.0);
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->IsCurvatureInverted(1e12), -1);
  EXPECT_EQ(edge->IsCurvatureInverted(1.0), 0);
  // Over a part of the edge, from the curvatures of the support; a part off the edge says nothing.
  const double length = edge->GetLengthOnTess();
  for (const int largest : {0, 1})
  {
    EXPECT_EQ(edge->IsCurvatureInverted(0.25 * length, 0.75 * length, 1e12, largest), -1);
    EXPECT_EQ(edge->IsCurvatureInverted(0.25 * length, 0.75 * length, 1.0, largest), 0);
  }
  EXPECT_EQ(edge->IsCurvatureInverted(0.0, 2.0 * length, 1e12, 0), 0);
  // The ratio of the sides' radii: two flat sides are alike, and not inverted however loose the
  // threshold; negative bounds give no ratio.
  ASSERT_TRUE(edge->IsActive());
  ASSERT_TRUE(edge->IsExternal());
  for (const double threshold : {1.0, 1e12})
  {
    SCOPED_TRACE(threshold);
    unsigned char inverted = 2;
    EXPECT_DOUBLE_EQ(edge->GetCurvatureRatio(1e6, threshold, inverted), 1.0);
    EXPECT_EQ(inverted, 0);
  }
  unsigned char inverted = 2;
  EXPECT_EQ(edge->GetCurvatureRatio(-1.0, 1.0, inverted), -1.0);
  EXPECT_EQ(inverted, 0);
}

// Around a vertex the opening needs the contours of the edge's two uses: without domains the uses lie
// in no contour, and there is no angle.
TEST(EdgeAngles, AroundAVertexWithoutContoursThereIsNoAngle)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* edge = EdgeOfLength(box, 20.0);
  ASSERT_NE(edge, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  EXPECT_EQ(edge->GetAngleAround(start, 1.0), -1.0);
  EXPECT_EQ(edge->GetAngleAround(nullptr, 1.0), -1.0);
}

// An edge of three faces is refused by every measure between two faces.
TEST(EdgeAngles, AnEdgeOfThreeFacesIsRefused)
{
  LoadedBox junction(VyrTestBodies::TJunction());
  ASSERT_TRUE(junction.Built());
  VyrQelTopEdgeTopo* shared = nullptr;
  for (const auto& [cadEdge, edge] : junction.edges)
    if (edge->GetNumberOfEdgeUse() == 3)
      shared = edge;
  ASSERT_NE(shared, nullptr);
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  double ratio = 0.0;
  VyrRawColldouble* none = nullptr;
  EXPECT_EQ(shared->VyrQelTopEdge::GetAngleBetweenFaces(), -1.0);
  EXPECT_EQ(shared->GetInnerAngleBetweenFaces(minimum, maximum, mean), E_NOTIMPL);
  EXPECT_EQ(shared->GetFacesAngleBetweenMatDir(5, 0.0, nullptr, nullptr, minimum, maximum, mean), E_NOTIMPL);
  EXPECT_EQ(shared->GetAngleBetweenNormals(5, 0.0, 45.0, ratio, none, nullptr, nullptr, 0), E_NOTIMPL);
  EXPECT_EQ(shared->GetAngleAround(nullptr, 1.0), -1.0);
  EXPECT_EQ(shared->IsCurvatureInverted(1e12), 0);
  // The opening of the material needs two sides: a third active use, or a third use in the object
  // asked about, leaves none.
  EXPECT_EQ(shared->GetMaterialAngle(3, minimum, maximum, mean, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(shared->GetMaterialAngle(3, minimum, maximum, mean, 0, junction.faces.begin()->second), E_FAIL);
  // The detailed sampled measure says why, in plain words.
  VyrTestDevLogCapture log;
  EXPECT_EQ(shared->GetAngleBetweenFaces(3, minimum, maximum, mean, 0.0, 0, nullptr, nullptr, 0), E_NOTIMPL);
  EXPECT_TRUE(log.Holds("): Not usable for non manifold topology")) << log.Text();
}

// The sampled angle between the faces takes the tangent of the polyline over a hundredth of the edge,
// however short the edge: along a short zigzag each sample sees the slope of its own segment. Were the
// tangent taken over a fixed width, a zigzag period long, every sample would see the straight chord
// and the faces would meet at exactly a right angle all along.
TEST(EdgeAngles, TheTangentBetweenTheFacesOfAShortEdgeIsTakenOverAHundredthOfIt)
{
  constexpr double kHeight = 0.01;
  constexpr double kOffset = 0.0002;  // of the zigzag, into both faces
  constexpr int kSegments = 10;
  LoadedBox box(VyrBodyBuilder::Box(1.0, 1.0, kHeight));
  ASSERT_TRUE(box.Built());
  // The edge at x = 0, y = 0, between the faces x = 0 and y = 0.
  VyrQelTopEdgeTopo* edge = nullptr;
  double from[3] = {};
  double to[3] = {};
  for (const auto& [cadEdge, candidate] : box.edges)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    candidate->GetVertices(start, end);
    start->GetCoor(from);
    end->GetCoor(to);
    if (std::hypot(from[0], from[1]) + std::hypot(to[0], to[1]) < 1e-9)
    {
      edge = candidate;
      break;
    }
  }
  ASSERT_NE(edge, nullptr);
  ASSERT_EQ(edge->GetNumberOfEdgeUse(), 2);
  double xyz[3 * (kSegments + 1)];
  for (int i = 0; i <= kSegments; ++i)
  {
    const double offset = i % 2 == 1 ? kOffset : 0.0;
    xyz[3 * i] = offset;
    xyz[3 * i + 1] = offset;
    xyz[3 * i + 2] = from[2] + (to[2] - from[2]) * i / kSegments;
  }
  edge->SetTessellation(new VyrQelTessCurve(kSegments + 1, xyz, 1, nullptr), 1);

  // The samples at a quarter and three quarters of the edge lie in the middle of a segment, the one at
  // half of it on a corner of the zigzag, where the slopes of both sides cancel.
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  ASSERT_EQ(edge->GetAngleBetweenFaces(3, minimum, maximum, mean, 0.0, 1, nullptr, nullptr, 0), S_OK);
  // Along a segment rising by run and leaning by the offset into both faces, the two material
  // directions are a right angle apart plus or minus asin(offset^2 / (offset^2 + run^2)).
  const double run = kHeight / kSegments;
  const double away = std::asin(kOffset * kOffset / (kOffset * kOffset + run * run));
  ASSERT_GT(away, 0.03);
  EXPECT_NEAR(maximum - minimum, away, 0.1 * away);
}

namespace
{
// The edge of a prism that rises from the corner (x, y) of its base.
VyrQelTopEdgeTopo* UprightAt(LoadedBox& loaded, double x, double y)
{
  for (const auto& [cadEdge, edge] : loaded.edges)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    double from[3];
    double to[3];
    start->GetCoor(from);
    end->GetCoor(to);
    if (std::hypot(from[0] - x, from[1] - y) + std::hypot(to[0] - x, to[1] - y) < 1e-6)
      return edge;
  }
  return nullptr;
}
}  // namespace

// Around the inner corner of an L-shaped prism the material fills three quarters of a turn, and
// around a corner of an equilateral prism a sixth of one: the measures of the opening say so, and
// faces whose normals are more than a right angle apart fold sharply even under a wider threshold.
TEST(EdgeAngles, AnInnerCornerOpensThreeQuartersAndAWedgeASixthOfATurn)
{
  const double side = 20.0;
  LoadedBox notched(VyrBodyBuilder::Prism(
      {{0, 0, 0}, {side, 0, 0}, {side, 10, 0}, {10, 10, 0}, {10, side, 0}, {0, side, 0}}, 5.0));
  LoadedBox wedge(VyrBodyBuilder::Prism(
      {{0, 0, 0}, {side, 0, 0}, {0.5 * side, 0.5 * std::sqrt(3.0) * side, 0}}, 5.0));
  struct Case
  {
    const char* name;
    LoadedBox* loaded;
    double x;
    double y;
    double opening;  // of the material around the edge, radians
    double normals;  // between the faces' normals, radians
  };
  for (const Case& c : {Case{"inner corner", &notched, 10.0, 10.0, 1.5 * kPi, 0.5 * kPi},
                        Case{"wedge", &wedge, side, 0.0, kPi / 3.0, 2.0 * kPi / 3.0}})
  {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.loaded->Built());
    VyrQelTopEdgeTopo* edge = UprightAt(*c.loaded, c.x, c.y);
    ASSERT_NE(edge, nullptr);
    ASSERT_EQ(edge->GetNumberOfEdgeUse(), 2);
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    ASSERT_EQ(edge->GetInnerAngleBetweenFaces(minimum, maximum, mean), S_OK);
    EXPECT_NEAR(minimum, c.opening, 1e-6);
    EXPECT_NEAR(maximum, c.opening, 1e-6);
    EXPECT_NEAR(mean, c.opening, 1e-6);
    for (const unsigned char onGeometry : {0, 1})
    {
      SCOPED_TRACE(onGeometry ? "material angle on the geometry" : "material angle on the tessellation");
      ASSERT_EQ(edge->GetMaterialAngle(4, minimum, maximum, mean, onGeometry, nullptr), S_OK);
      EXPECT_NEAR(mean, c.opening, 1e-6);
    }
    EXPECT_NEAR(edge->VyrQelTopEdge::GetAngleBetweenFaces(), c.normals, 1e-6);
    ASSERT_EQ(edge->GetAngleBetweenFaces(10, minimum, maximum, mean, 0.0, 0, nullptr, nullptr, 0), S_OK);
    EXPECT_NEAR(mean, c.normals, 1e-6);
  }

  // The wedge's faces are 120 degrees apart: sharp under a threshold of 100, and under one of 150 as
  // well, since each normal leans 60 degrees away from their mean.
  VyrQelTopEdgeTopo* edge = UprightAt(wedge, side, 0.0);
  ASSERT_NE(edge, nullptr);
  VyrRawColldouble* none = nullptr;
  for (const double threshold : {100.0, 150.0, 170.0})
  {
    SCOPED_TRACE(threshold);
    double ratio = -1.0;
    ASSERT_EQ(edge->GetAngleBetweenNormals(10, 0.0, threshold, ratio, none, nullptr, nullptr, 0), S_OK);
    EXPECT_DOUBLE_EQ(ratio, 1.0);
  }
  ExpectTopologySound(*notched.manager);
  ExpectTopologySound(*wedge.manager);
}

// A window given backwards is measured forwards; the debug drawing needs a topology that offers it,
// which the fixture's does not; a range of the polyline given backwards has no points to measure.
TEST(EdgeAngles, AWindowMayBeGivenBackwardsAndTheDebugViewIsRequired)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* edge = EdgeOfLength(box, 30.0);
  ASSERT_NE(edge, nullptr);
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  double from = 20.0;
  double to = 10.0;
  ASSERT_EQ(edge->GetAngleBetweenFaces(5, minimum, maximum, mean, 0.0, 1, &from, &to, 0), S_OK);
  EXPECT_NEAR(mean, kPi / 2.0, 1e-6);
  ASSERT_EQ(edge->GetFacesAngleBetweenMatDir(5, 0.0, &from, &to, minimum, maximum, mean), S_OK);
  EXPECT_NEAR(mean, 90.0, 1e-4);

  EXPECT_EQ(edge->GetAngleBetweenFaces(5, minimum, maximum, mean, 0.0, 1, nullptr, nullptr, 1), E_FAIL);
  EXPECT_DOUBLE_EQ(minimum, 2.0 * kPi);
  double ratio = -1.0;
  VyrRawColldouble* none = nullptr;
  EXPECT_EQ(edge->GetAngleBetweenNormals(10, 0.0, 45.0, ratio, none, nullptr, nullptr, 1), E_FAIL);
  EXPECT_EQ(ratio, 0.0);

  LoadedBox plate(VyrTestBodies::PlateWithHole());
  ASSERT_TRUE(plate.Built());
  VyrQelTopEdgeTopo* half = EdgeOfLength(plate, 10.0 * kPi);
  ASSERT_NE(half, nullptr);
  ASSERT_GT(half->GetCurveOnSupport()->GetNumberOfPoints(), 3);
  double angle = -1.0;
  VyrTestDevLogCapture log;
  EXPECT_EQ(half->Get3DAngle(30.0, 10.0, angle), -1);
  EXPECT_TRUE(log.Holds("Invalid number of points")) << log.Text();
}

// At the bottom of a slit the material all but closes the turn: the tessellation measures just under a
// full turn, a hair's breadth in the opposite sense of the faces. From the CAD faces an opening that
// close to a full turn is settled on the tessellated faces beside the edge, which say a full turn.
TEST(EdgeAngles, TheBottomOfAThinSlitOpensAFullTurnOnTheGeometry)
{
  const double opening = 4e-4;  // between the slit's walls, radians
  const double depth = 980.0;
  const double halfWidth = depth * std::tan(0.5 * opening);
  LoadedBox slit(VyrBodyBuilder::Prism({{0, 0, 0},
                                        {1000, 0, 0},
                                        {1000, 1000, 0},
                                        {500 + halfWidth, 1000, 0},
                                        {500, 1000 - depth, 0},
                                        {500 - halfWidth, 1000, 0},
                                        {0, 1000, 0}},
                                       50.0));
  ASSERT_TRUE(slit.Built());
  VyrQelTopEdgeTopo* edge = UprightAt(slit, 500.0, 1000.0 - depth);
  ASSERT_NE(edge, nullptr);
  ASSERT_EQ(edge->GetNumberOfEdgeUse(), 2);
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  ASSERT_EQ(edge->GetMaterialAngle(4, minimum, maximum, mean, 0, nullptr), S_OK);
  EXPECT_NEAR(mean, 2.0 * kPi - opening, 1e-7);
  ASSERT_EQ(edge->GetMaterialAngle(4, minimum, maximum, mean, 1, nullptr), S_OK);
  EXPECT_DOUBLE_EQ(minimum, 2.0 * kPi);
  EXPECT_DOUBLE_EQ(maximum, 2.0 * kPi);

  ExpectTopologySound(*slit.manager);
}
