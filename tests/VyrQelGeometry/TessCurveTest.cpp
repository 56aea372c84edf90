// Tessellated curves: construction, abscissas, points and ranges, closest points, tangents, turning
// angles, concatenation, the faces under a curve.
#include "GeometryFixtures.h"
#include "VyrEdge.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurveByFaceNodesData.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrTestBodies.h"
#include "VyrTestDevLog.h"
#include "VyrTestPrinted.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

struct CurveRelease
{
  void operator()(VyrQelTessCurve* curve) const { curve->Release(); }
};
using Curve = std::unique_ptr<VyrQelTessCurve, CurveRelease>;

Curve Line(double length)
{
  const double xyz[6] = {0, 0, 0, length, 0, 0};
  return Curve(new VyrQelTessCurve(2, xyz, 1, nullptr));
}

// A circle of radius r in z = 0 by n segments, closed (the last point repeats the first).
Curve Circle(double r, int n)
{
  std::vector<double> xyz;
  for (int i = 0; i <= n; ++i)
  {
    const double angle = 2.0 * kPi * i / n;
    xyz.insert(xyz.end(), {r * std::cos(angle), r * std::sin(angle), 0.0});
  }
  Curve curve(new VyrQelTessCurve(n + 1, xyz.data(), 1, nullptr));
  curve->SetClose();
  return curve;
}
}  // namespace

TEST(TessCurve, LengthAbscissaAndPointOfALineAndACircle)
{
  Curve line = Line(10.0);
  EXPECT_DOUBLE_EQ(line->GetLength(-1), 10.0);
  int segment = 0;
  double xyz[3];
  line->GetCoorOnTess(2.5, segment, xyz);
  EXPECT_NEAR(xyz[0], 2.5, 1e-6);
  line->GetCoorOnTess(20.0, segment, xyz);
  EXPECT_NEAR(xyz[0], 10.0, 1e-6);

  const int n = 64;
  Curve circle = Circle(5.0, n);
  const double perimeter = 2.0 * n * 5.0 * std::sin(kPi / n);
  EXPECT_NEAR(circle->GetLength(-1), perimeter, 1e-4);
  // Walking with the returned hint gives the same points as starting from 0.
  segment = 0;
  for (double s = 0.0; s < perimeter; s += 0.37)
  {
    double hinted[3];
    double fresh[3];
    int zero = 0;
    circle->GetCoorOnTess(s, segment, hinted);
    circle->GetCoorOnTess(s, zero, fresh);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(hinted[k], fresh[k], 1e-9);
    EXPECT_NEAR(std::hypot(fresh[0], fresh[1]), 5.0, 5.0 * (1.0 - std::cos(kPi / n)) + 1e-6);
  }
}

// Each error names the curve's own unit, whichever operation finds it.
TEST(TessCurve, ErrorsAreLoggedUnderTheCurvesSourceUnit)
{
  Curve line = Line(10.0);
  const struct
  {
    const char* message;
    void (*trigger)(VyrQelTessCurve& line);
  } cases[] = {
      {"\"Invalid Number of points\"",
       [](VyrQelTessCurve&) {
         (new VyrQelTessCurve(0, static_cast<const double*>(nullptr), 1, nullptr))->Release();
       }},
      {"\"Invalid input Range\"",
       [](VyrQelTessCurve& curve) {
         double* xyz = nullptr;
         curve.GetCoordinates(7.0, 2.0, xyz, 1.0, 0.0);
         delete[] xyz;
       }},
      {"\"Invalid argument\"", [](VyrQelTessCurve& curve) { curve.Merge(nullptr, nullptr, nullptr, 1); }},
      {"\"Invalid TessCurve type\"", [](VyrQelTessCurve& curve) { curve.GetMainOwner(); }},
      {"\"Invalid Curve\"",
       [](VyrQelTessCurve&) {
         (new VyrQelTessCurve(static_cast<VyrQel2DPointOnSupport*>(nullptr), nullptr))->Release();
       }},
      {"\"Invalid Point\"",
       [](VyrQelTessCurve& curve) {
         (new VyrQelTessCurve(static_cast<VyrQel2DPointOnSupport*>(nullptr), &curve))->Release();
       }},
      {"\"Invalid Point\"",
       [](VyrQelTessCurve& curve) {
         (new VyrQelTessCurve(static_cast<VyrQel2DPointOnSupport*>(nullptr), &curve, 1, 1.0))->Release();
       }},
      {"\"Invalid number of Points\"",
       [](VyrQelTessCurve&) {
         const double once[3] = {1, 2, 3};
         Curve single(new VyrQelTessCurve(1, once, 1, nullptr));
         VyrQel2DPointOnSupport point;
         (new VyrQelTessCurve(&point, single.get()))->Release();
       }},
      {"\"Invalid number of Points\"",
       [](VyrQelTessCurve&) {
         // Two equal points: fewer than two distinct ones to offset.
         const double twice[6] = {1, 2, 3, 1, 2, 3};
         Curve repeated(new VyrQelTessCurve(2, twice, 1, nullptr));
         VyrQel2DPointOnSupport point;
         (new VyrQelTessCurve(&point, repeated.get(), 1, 1.0))->Release();
       }},
      {"\"Invalid TessFace\"",
       [](VyrQelTessCurve& curve) { (new VyrQelTessCurve(&curve, nullptr, nullptr))->Release(); }},
  };
  for (const auto& test : cases)
  {
    VyrTestDevLogCapture log;
    test.trigger(*line);
    EXPECT_TRUE(log.Holds("VyrQelGeometry.m\\src\\VyrQelTessCurve(")) << log.Text();
    EXPECT_TRUE(log.Holds((std::string("): ") + test.message).c_str())) << log.Text();
  }
}

// A dump gives the length of the polyline and its points in order.
TEST(TessCurve, ADumpGivesTheLengthAndThePoints)
{
  const double points[9] = {0, 0, 0, 3, 0, 0, 3, 4, 0};
  auto* curve = new VyrQelTessCurve(3, points, 1, nullptr);
  const std::string printed = VyrTestPrinted([&] { curve->Dump(); });
  EXPECT_EQ(printed, "Dump of TessCurve\nLength of Curve : 7.000000\nNumber of points : 3\n"
                     "Point 0, 0.000000, 0.000000, 0.000000\nPoint 1, 3.000000, 0.000000, 0.000000\n"
                     "Point 2, 3.000000, 4.000000, 0.000000\n");
  curve->Release();
}

TEST(TessCurve, ClosestPointAndTangent)
{
  Curve line = Line(10.0);
  const double beside[3] = {4, 3, 0};
  double closest[3];
  double s = 0.0;
  double d = 0.0;
  line->ClosestPoint(beside, closest, s, d);
  EXPECT_NEAR(s, 4.0, 1e-9);
  EXPECT_NEAR(d, 3.0, 1e-9);
  const double behind[3] = {-2, 0, 0};
  line->ClosestPoint(behind, closest, s, d);
  EXPECT_NEAR(s, 0.0, 1e-9);
  EXPECT_NEAR(d, 2.0, 1e-9);
  // Restricted to [5, 10], the foot at 4 gives way to the bound.
  line->ClosestPoint(beside, 5.0, 10.0, closest, s, d);
  EXPECT_NEAR(s, 5.0, 1e-9);
  EXPECT_NEAR(d, std::hypot(1.0, 3.0), 1e-6);

  Curve circle = Circle(5.0, 128);
  double tangent[3];
  ASSERT_EQ(circle->GetTangent(circle->GetLength(-1) / 4.0, tangent, 0.1, 0), S_OK);
  // A quarter round from (5, 0, 0), at (0, 5, 0), the tangent points along -x.
  EXPECT_NEAR(tangent[0], -1.0, 1e-3);
  EXPECT_NEAR(tangent[1], 0.0, 1e-2);
  EXPECT_EQ(Line(0.0)->GetTangent(0.0, tangent, 1.0, 0), E_FAIL);
}

TEST(TessCurve, TurningAngleKeepsItsEndWeights)
{
  const double straight[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
  Curve line(new VyrQelTessCurve(3, straight, 1, nullptr));
  EXPECT_NEAR(line->GetTurningAngle(1e-12), 0.0, 1e-12);
  // One right angle counts twice.
  const double corner[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
  Curve bend(new VyrQelTessCurve(3, corner, 1, nullptr));
  EXPECT_NEAR(bend->GetTurningAngle(1e-12), kPi, 1e-9);
}

// A window that spans a whole closed curve joins its start to its end: the chord has no length, the
// tangent is left zero and the trouble is printed; an index outside the curve reads as the origin.
TEST(TessCurve, ATangentAcrossAWholeClosedCurveIsZero)
{
  const double square[15] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0};
  Curve loop(new VyrQelTessCurve(5, square, 1, nullptr));
  loop->SetClose();
  const double length = loop->GetLength(-1);
  double tangent[3] = {1.0, 1.0, 1.0};
  HRESULT result = E_FAIL;
  const std::string printed = VyrTestPrinted([&] { result = loop->GetTangent(0.5 * length, tangent, 2.0 * length, 1); });
  EXPECT_EQ(result, S_OK);
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(tangent[c], 0.0) << c;
  EXPECT_NE(printed.find(" Problem in tangent computation :: norm too small \n"), std::string::npos) << printed;
  // A narrow window in the middle of the third side follows it.
  ASSERT_EQ(loop->GetTangent(0.625 * length, tangent, 0.1, 1), S_OK);
  EXPECT_NEAR(tangent[0], -1.0, 1e-9);

  double point[3] = {1.0, 1.0, 1.0};
  for (const int i : {-1, 5})
  {
    loop->GetCoordinatesAt(i, point);
    EXPECT_EQ(point[0], 0.0);
    EXPECT_EQ(point[1], 0.0);
    EXPECT_EQ(point[2], 0.0);
  }
}

TEST(TessCurve, RangeOfAStraightCurveIsTheRangeAsked)
{
  // Two points: the points from 2 to 7 are the ends of that piece, not the whole curve.
  Curve line = Line(10.0);
  double* xyz = nullptr;
  const int count = line->GetCoordinates(2.0, 7.0, xyz, 1.0, 0.0);
  ASSERT_EQ(count, 2);
  EXPECT_NEAR(xyz[0], 2.0, 1e-6);
  EXPECT_NEAR(xyz[3], 7.0, 1e-6);
  delete[] xyz;
  // With a step of 2.5 over a range of 5: the start, three quarter points and the end.
  xyz = nullptr;
  ASSERT_EQ(line->GetCoordinates(2.0, 7.0, xyz, 1.0, 2.5), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(xyz[3 * i], 2.0 + 1.25 * i, 1e-6);
  delete[] xyz;
  xyz = nullptr;
  EXPECT_EQ(line->GetCoordinates(7.0, 2.0, xyz, 1.0, 0.0), -1);
  delete[] xyz;
}

TEST(TessCurve, RangeThroughTheEndOfAClosedCurve)
{
  // A square of side 1, closed: from 3.5 forward through the end back to 0.5 passes its corner at the
  // start; from 0.6 back round to 0.4, both on the first side, the range is the whole turn.
  const double square[15] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0};
  Curve loop(new VyrQelTessCurve(5, square, 1, nullptr));
  loop->SetClose();
  double* xyz = nullptr;
  const int across = loop->GetCoordinates(3.5, 0.5, xyz, 1.0, 0.0);
  ASSERT_EQ(across, 4);
  const double expected[4][2] = {{0, 0.5}, {0, 0}, {0, 0}, {0.5, 0}};
  for (int i = 0; i < across; ++i)
  {
    EXPECT_NEAR(xyz[3 * i], expected[i][0], 1e-6) << i;
    EXPECT_NEAR(xyz[3 * i + 1], expected[i][1], 1e-6) << i;
  }
  delete[] xyz;
  xyz = nullptr;
  const int turn = loop->GetCoordinates(0.6, 0.4, xyz, 1.0, 0.0);
  ASSERT_EQ(turn, 7);
  EXPECT_NEAR(xyz[0], 0.6, 1e-6);
  EXPECT_NEAR(xyz[3], 1.0, 1e-6);
  EXPECT_NEAR(xyz[4], 0.0, 1e-6);
  EXPECT_NEAR(xyz[3 * 6], 0.4, 1e-6);
  // Into an array of the caller's, which is taken to hold one point more than the curve: the whole
  // turn does not fit, and the count is -1 with the reason logged.
  std::string printed;
  {
    VyrTestDevLogCapture log;
    printed = VyrTestPrinted([&] { EXPECT_EQ(loop->GetCoordinates(0.6, 0.4, xyz, 1.0, 0.0), -1); });
    EXPECT_TRUE(log.Holds("): \"NbPts > nbAlloc\"")) << log.Text();
  }
  EXPECT_EQ(printed, " VyrQelTessCurve::GetCoordinates: nbAlloc=6, nbPts=7\n");
  delete[] xyz;
}

TEST(TessCurve, ACurveOfNoLengthAnswersEveryQueryWithoutFailingHard)
{
  // One point, and two points at the same place.
  const double one[3] = {1, 2, 3};
  const double two[6] = {1, 2, 3, 1, 2, 3};
  Curve curves[2] = {Curve(new VyrQelTessCurve(1, one, 1, nullptr)), Curve(new VyrQelTessCurve(2, two, 1, nullptr))};
  for (const Curve& curve : curves)
  {
    SCOPED_TRACE(curve->GetNumberOfPoints());
    EXPECT_DOUBLE_EQ(curve->GetLength(-1), 0.0);
    int segment = 0;
    double xyz[3];
    curve->GetCoorOnTess(0.5, segment, xyz);
    EXPECT_DOUBLE_EQ(xyz[2], 3.0);
    const double probe[3] = {1, 2, 7};
    double closest[3] = {0, 0, 0};
    double s = -1.0;
    double d = -1.0;
    curve->ClosestPoint(probe, closest, s, d);
    EXPECT_DOUBLE_EQ(s, 0.0);
    EXPECT_NEAR(d, 4.0, 1e-9);
    double tangent[3];
    EXPECT_EQ(curve->GetTangent(0.0, tangent, 1.0, 1), E_FAIL);
    EXPECT_DOUBLE_EQ(curve->GetTurningAngle(1e-12), 0.0);
    double* points = nullptr;
    const int count = curve->GetCoordinates(0.0, 0.0, points, 1.0, 0.0);
    delete[] points;
    // Two points or more: the points at the two ends of the range.
    EXPECT_EQ(count, curve->GetNumberOfPoints() < 2 ? -1 : 2);
    VyrQelTessCurve* first = nullptr;
    VyrQelTessCurve* second = nullptr;
    curve->Split(0.0, first, second);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    double sag = -1.0;
    EXPECT_EQ(curve->ComputeSag(0.0, 0.0, sag), S_OK);
    EXPECT_DOUBLE_EQ(sag, 0.0);
    double center[3];
    double axis[3];
    double radius = 0.0;
    double angle = 0.0;
    EXPECT_FALSE(curve->IsApproxCircularArc(center, axis, radius, angle));
    Curve line = Line(10.0);
    VyrQelTessCurveInt contacts;
    EXPECT_EQ(line->ComputeIntersections(curve.get(), 0.0, 10.0, 0.0, 0.0, 0.1, &contacts, 0), E_INVALIDARG);
    EXPECT_EQ(line->GetIntersections(curve.get(), 0.0, 10.0, 0.0, 0.0, 0.1, &contacts), E_INVALIDARG);
  }
}

TEST(TessCurve, ConcatenationAndClone)
{
  Curve line = Line(3.0);
  VyrQelTessCurve* parts[2] = {line.get(), line.get()};
  const int orientations[2] = {1, -1};
  Curve there_and_back(new VyrQelTessCurve(2, parts, orientations));
  ASSERT_EQ(there_and_back->GetNumberOfPoints(), 4);
  EXPECT_DOUBLE_EQ(there_and_back->GetLength(-1), 6.0);
  double last[3];
  there_and_back->GetCoordinatesAt(3, last);
  EXPECT_DOUBLE_EQ(last[0], 0.0);
  Curve copy(there_and_back->Clone());
  EXPECT_EQ(copy->GetNumberOfPoints(), 4);
  EXPECT_NE(copy->GetCoordinates(), there_and_back->GetCoordinates());
  // An empty or broken list gives an empty curve.
  VyrQelTessCurve* none[1] = {nullptr};
  Curve empty(new VyrQelTessCurve(1, none, orientations));
  EXPECT_EQ(empty->GetNumberOfPoints(), 0);
  EXPECT_EQ(copy->SetOpen(), S_FALSE);
}

TEST(TessCurve, ArcThroughTheEndsOfADiameter)
{
  // The middle point sees the two ends of a diameter at a right angle: still a circle of radius 1.
  const double half[9] = {1, 0, 0, 0, 1, 0, -1, 0, 0};
  Curve arc(new VyrQelTessCurve(3, half, 1, nullptr));
  double center[3];
  double axis[3];
  double radius = 0.0;
  double angle = 0.0;
  ASSERT_TRUE(arc->IsApproxCircularArc(center, axis, radius, angle));
  EXPECT_NEAR(radius, 1.0, 1e-12);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(center[k], 0.0, 1e-12);
  EXPECT_NEAR(std::fabs(axis[2]), 1.0, 1e-12);
  // The first and the middle point are the ends of a diameter, so the last sees them at a right
  // angle and the centre falls on their midpoint: a circle all the same.
  const double threeQuarters[9] = {1, 0, 0, -1, 0, 0, 0, -1, 0};
  Curve wide(new VyrQelTessCurve(3, threeQuarters, 1, nullptr));
  ASSERT_TRUE(wide->IsApproxCircularArc(center, axis, radius, angle));
  EXPECT_NEAR(radius, 1.0, 1e-12);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(center[k], 0.0, 1e-12);
  // Aligned points make no circle.
  const double straight[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
  Curve line(new VyrQelTessCurve(3, straight, 1, nullptr));
  EXPECT_FALSE(line->IsApproxCircularArc(center, axis, radius, angle));
  unsigned char circular = 1;
  EXPECT_EQ(arc->IsCircular(circular), S_OK);
  EXPECT_EQ(circular, 0);
}

TEST(TessCurve, SagOfAnArcBetweenTwoAbscissas)
{
  Curve circle = Circle(10.0, 360);
  double sag = 0.0;
  const double quarter = circle->GetLength(-1) / 4.0;
  ASSERT_EQ(circle->ComputeSag(0.0, quarter, sag), S_OK);
  // The sag of a quarter arc of radius 10 over its chord: r (1 - cos(pi/4)).
  EXPECT_NEAR(sag, 10.0 * (1.0 - std::cos(kPi / 4.0)), 1e-3);
}

TEST(TessCurve, SplitAtAnAbscissaAndBetweenTwo)
{
  Curve circle = Circle(5.0, 64);
  const double length = circle->GetLength(-1);
  VyrQelTessCurve* first = nullptr;
  VyrQelTessCurve* second = nullptr;
  circle->Split(length / 3.0, first, second);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NEAR(first->GetLength(-1) + second->GetLength(-1), length, 1e-4);
  EXPECT_NEAR(first->GetLength(-1), length / 3.0, 1e-4);
  // The pieces join: the end of the first is the start of the second.
  double end[3];
  double start[3];
  first->GetCoordinatesAt(first->GetNumberOfPoints() - 1, end);
  second->GetCoordinatesAt(0, start);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(end[k], start[k], 1e-6);
  first->Release();
  second->Release();

  VyrQelTessCurve* part = nullptr;
  circle->Split(length / 4.0, length / 2.0, part);
  ASSERT_NE(part, nullptr);
  EXPECT_NEAR(part->GetLength(-1), length / 4.0, 1e-3);
  part->Release();
  // No piece outside the curve.
  circle->Split(0.0, first, second);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
}

// Between two abscissas, a cut within 0.1 % of a segment after a vertex takes that vertex's place;
// cuts outside the curve give no piece.
TEST(TessCurve, SplitBetweenTwoAbscissasDropsAVertexJustBeforeTheCut)
{
  const double xyz[15] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};
  Curve line(new VyrQelTessCurve(5, xyz, 1, nullptr));
  const struct
  {
    double s0, s1;
    std::vector<double> xs;  // the piece's points along x; none for no piece
  } cases[] = {
      {0.5, 2.0005, {0.5, 1.0, 2.0005}},
      {0.5, 2.5, {0.5, 1.0, 2.0, 2.5}},
      {0.2, 0.7, {0.2, 0.7}},
      {-1.0, 2.0, {}},
      {1.0, 5.0, {}},
  };
  for (const auto& c : cases)
  {
    VyrQelTessCurve* part = nullptr;
    line->Split(c.s0, c.s1, part);
    if (c.xs.empty())
    {
      EXPECT_EQ(part, nullptr) << c.s0 << " " << c.s1;
      continue;
    }
    ASSERT_NE(part, nullptr) << c.s0 << " " << c.s1;
    const Curve owned(part);
    ASSERT_EQ(part->GetNumberOfPoints(), static_cast<int>(c.xs.size())) << c.s0 << " " << c.s1;
    for (int i = 0; i < part->GetNumberOfPoints(); ++i)
    {
      double point[3];
      part->GetCoordinatesAt(i, point);
      EXPECT_NEAR(point[0], c.xs[static_cast<std::size_t>(i)], 1e-6) << c.s0 << " " << c.s1 << " " << i;
    }
  }
}

namespace
{
// A curve on triangles along the x axis whose points lie at the given abscissas, each on the first
// triangle of the face given for it.
Curve OnFaces(const std::vector<double>& xs, const std::vector<const GeometryFixtures::HandFace*>& under)
{
  const int n = static_cast<int>(xs.size());
  auto* coordinates = new float[static_cast<std::size_t>(4 * n)]();
  auto** triangles = new VyrQelTessTriangle*[static_cast<std::size_t>(n)];
  for (int i = 0; i < n; ++i)
  {
    coordinates[3 * i] = static_cast<float>(xs[static_cast<std::size_t>(i)]);
    triangles[i] = under[static_cast<std::size_t>(i)]->face->GetTriangles();
  }
  return Curve(new VyrQelTessCurve(n, coordinates, triangles));
}
}  // namespace

TEST(TessCurve, OwnersAreTheRunsOfFacesUnderItsPoints)
{
  std::vector<GeometryFixtures::HandFace> faces;
  int owners[3] = {0, 1, 2};
  for (int& owner : owners)
  {
    faces.push_back(GeometryFixtures::MakeFace(nullptr, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    faces.back().face->SetOwner(&owner);
  }
  const GeometryFixtures::HandFace* a = &faces[0];
  const GeometryFixtures::HandFace* b = &faces[1];
  const GeometryFixtures::HandFace* c = &faces[2];

  // A, B, then A again: three runs, each ending at the abscissa of its last point.
  Curve across = OnFaces({0, 3, 4, 6, 9}, {a, a, b, b, a});
  for (const int tessFaces : {0, 1})
  {
    SCOPED_TRACE(tessFaces);
    int count = 0;
    void** found = nullptr;
    double* ends = nullptr;
    across->GetAllOwners(count, found, ends, tessFaces);
    ASSERT_EQ(count, 3);
    const GeometryFixtures::HandFace* expected[3] = {a, b, a};
    const double expectedEnds[3] = {3.0, 6.0, 9.0};
    for (int k = 0; k < 3; ++k)
    {
      const void* owner =
          tessFaces ? static_cast<const void*>(expected[k]->face.get()) : expected[k]->face->GetOwner();
      EXPECT_EQ(found[k], owner);
      EXPECT_DOUBLE_EQ(ends[k], expectedEnds[k]);
    }
    delete[] found;
    delete[] ends;
  }

  // The main owner is the face of the longest run; of runs of equal length the last one wins.
  struct Case
  {
    const char* name;
    std::vector<double> xs;
    const GeometryFixtures::HandFace* main;
  };
  const Case cases[] = {
      {"B the longest", {0, 3, 4, 7, 9}, b},
      {"three equal runs", {0, 3, 4, 6, 9}, c},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    Curve curve = OnFaces(test.xs, {a, a, b, b, c});
    EXPECT_EQ(curve->GetMainOwner(), test.main->face->GetOwner());
  }

  // A curve of free coordinates has no owners.
  Curve free = Line(5.0);
  int count = 1;
  void** found = nullptr;
  double* ends = nullptr;
  free->GetAllOwners(count, found, ends, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(free->GetMainOwner(), nullptr);
}

TEST(TessCurve, IntersectionsOfTwoCrossingLines)
{
  const double a[6] = {0, 0, 0, 10, 0, 0};
  const double b[6] = {4, -3, 0, 4, 3, 0};
  Curve first(new VyrQelTessCurve(2, a, 1, nullptr));
  Curve second(new VyrQelTessCurve(2, b, 1, nullptr));
  VyrQelTessCurveInt crossings;
  ASSERT_EQ(first->GetIntersections(second.get(), 0.0, 10.0, 0.0, 6.0, 0.01, &crossings), S_OK);
  ASSERT_EQ(crossings.GetNbInt(), 1);
  double on1[3];
  double on2[3];
  double distance = 0.0;
  int kind1 = 0;
  int kind2 = 0;
  ASSERT_EQ(crossings.GetInt(1, on1, on2, distance, kind1, kind2), S_OK);
  EXPECT_NEAR(on1[2], 4.0, 1e-9);
  EXPECT_NEAR(on2[2], 3.0, 1e-9);
  EXPECT_NEAR(distance, 0.0, 1e-12);
  EXPECT_TRUE(crossings.IsStraight(1));
  EXPECT_EQ(first->GetIntersections(second.get(), 5.0, 4.0, 0.0, 6.0, 0.01, &crossings), E_INVALIDARG);
}

// A crossing at a vertex of either curve, or under a small angle, is doubtful: the search fails,
// says why on the trace channel, and leaves no record, even of a clean crossing found before.
TEST(TessCurve, DoubtfulIntersectionsFailAndLeaveNoRecord)
{
  const struct
  {
    std::vector<double> first;
    std::vector<double> second;
    const char* printed;
  } cases[] = {
      {{0, 0, 0, 4, 0, 0, 10, 0, 0},
       {4, -3, 0, 4, 3, 0},
       "GetIntersections: Intersection non franche alpha = 1.000000 ,absc1 = 0.000000 \n"},
      {{0, 0, 0, 10, 0, 0},
       {2, -3, 0, 2, 3, 0, 6, 3, 0, 6, 0, 0, 6, -3, 0},
       "GetIntersections: Intersection non franche gamma = 1.000000 ,absc2 = 10.000000 \n"},
      {{0, 0, 0, 10, 0, 0},
       {0, -0.1, 0, 10, 0.1, 0},
       "GetIntersections: Intersection parallele cos = 0.999800 \n"},
  };
  for (const auto& c : cases)
  {
    Curve first(new VyrQelTessCurve(static_cast<int>(c.first.size() / 3), c.first.data(), 1, nullptr));
    Curve second(new VyrQelTessCurve(static_cast<int>(c.second.size() / 3), c.second.data(), 1, nullptr));
    VyrQelTessCurveInt crossings;
    HRESULT found = S_OK;
    const std::string printed = VyrTestPrinted([&] {
      found = first->GetIntersections(second.get(), 0.0, first->GetLength(-1), 0.0, second->GetLength(-1),
                                      0.01, &crossings);
    });
    EXPECT_EQ(found, E_FAIL) << c.printed;
    EXPECT_EQ(crossings.GetNbInt(), 0) << c.printed;
    EXPECT_EQ(printed, c.printed);
  }
}

TEST(TessCurveInt, ConfusionsMergeOverlappingZones)
{
  Curve first = Line(10.0);
  Curve second = Line(10.0);
  VyrQelTessCurveInt zones;
  ASSERT_EQ(zones.Initialize(first.get(), second.get(), nullptr, TessCurveConfusion), S_OK);
  ASSERT_EQ(zones.Append(1, 3, 2, 1, 3, 2, 0.01, 0, 0), S_OK);
  ASSERT_EQ(zones.Append(2.5, 5, 4, 2.5, 5, 4, 0.001, 0, 0), S_OK);
  ASSERT_EQ(zones.Append(8, 9, 8.5, 8, 9, 8.5, 0.02, 0, 0), S_OK);
  EXPECT_EQ(zones.Append(-1, 9, 8.5, 8, 9, 8.5, 0.02, 0, 0), E_INVALIDARG);
  ASSERT_EQ(zones.ComputeConfusions(0.1), S_OK);
  ASSERT_EQ(zones.GetNbInt(), 2);
  double on1[3];
  double on2[3];
  double distance = 0.0;
  int kind1 = 0;
  int kind2 = 0;
  ASSERT_EQ(zones.GetInt(1, on1, on2, distance, kind1, kind2), S_OK);
  EXPECT_DOUBLE_EQ(on1[0], 1.0);
  EXPECT_DOUBLE_EQ(on1[1], 5.0);
  EXPECT_DOUBLE_EQ(on1[2], 4.0);
  EXPECT_DOUBLE_EQ(distance, 0.001);
}

// Replacing a record's abscissas keeps them as given, longer than the curve or not, and hands back the
// record's distance and kinds unchanged; positions outside the records are refused.
TEST(TessCurveInt, ARecordsAbscissasAreReplacedButNotItsDistanceOrKinds)
{
  Curve first = Line(10.0);
  Curve second = Line(10.0);
  VyrQelTessCurveInt zones;
  double on1[3] = {1, 2, 3};
  double on2[3] = {4, 5, 6};
  double distance = -1.0;
  int kind1 = -1;
  int kind2 = -1;
  EXPECT_EQ(zones.SetInt(1, on1, on2, distance, kind1, kind2), E_INVALIDARG);  // no record yet
  ASSERT_EQ(zones.Initialize(first.get(), second.get(), nullptr, TessCurvePointIntersection), S_OK);
  ASSERT_EQ(zones.Append(1, 3, 2, 1, 3, 2, 0.25, 1, 2), S_OK);
  double longer[3] = {12, 13, 14};
  ASSERT_EQ(zones.SetInt(1, on1, longer, distance, kind1, kind2), S_OK);
  EXPECT_EQ(distance, 0.25);
  EXPECT_EQ(kind1, 1);
  EXPECT_EQ(kind2, 2);
  double read1[3];
  double read2[3];
  ASSERT_EQ(zones.GetInt(1, read1, read2, distance, kind1, kind2), S_OK);
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_EQ(read1[k], on1[k]);
    EXPECT_EQ(read2[k], longer[k]);
  }
  EXPECT_EQ(zones.GetMinDist(1), 0.25);
  for (const int i : {0, 2})
    EXPECT_EQ(zones.SetInt(i, on1, on2, distance, kind1, kind2), E_INVALIDARG) << i;
  EXPECT_EQ(zones.SetInt(1, nullptr, on2, distance, kind1, kind2), E_INVALIDARG);
  EXPECT_EQ(zones.SetInt(1, on1, nullptr, distance, kind1, kind2), E_INVALIDARG);
}

namespace
{
struct Contact
{
  double on1[3];
  double on2[3];
  double distance;
  int kind1;
  int kind2;
};

std::vector<Contact> Contacts(const VyrQelTessCurveInt& result)
{
  std::vector<Contact> contacts(static_cast<std::size_t>(result.GetNbInt()));
  for (int i = 0; i < result.GetNbInt(); ++i)
  {
    Contact& c = contacts[static_cast<std::size_t>(i)];
    EXPECT_EQ(result.GetInt(i + 1, c.on1, c.on2, c.distance, c.kind1, c.kind2), S_OK);
  }
  return contacts;
}

Curve Segment(double x0, double y0, double x1, double y1)
{
  const double xyz[6] = {x0, y0, 0, x1, y1, 0};
  return Curve(new VyrQelTessCurve(2, xyz, 1, nullptr));
}
}  // namespace

// The clean-up of point intersections keeps one record per crossing: the best of near duplicates, the
// crossings that are exact or clear, and a held record only as the default when nothing else stands.
TEST(TessCurveInt, PointCleanUpKeepsOneRecordPerCrossing)
{
  Curve first = Line(10.0);
  Curve second = Line(10.0);
  int support = 0;
  struct Input
  {
    double start1, end1, min1, distance;
    int kind1, kind2;
  };
  struct Case
  {
    const char* name;
    double tolerance;
    std::vector<Input> records;
    std::vector<double> keptMin1;  // in order
    std::vector<int> keptKind2;
  };
  const Case cases[] = {
    {"a single record stays as it is", 0.1, {{4.9, 5.1, 5.0, 0.5, 7, 0}}, {5.0}, {0}},
    {"two exact crossings half a tolerance apart both stay", 0.1,
     {{4.9, 5.1, 5.0, 0.0, 0, 2}, {4.95, 5.15, 5.05, 0.0, 0, 2}}, {5.0, 5.05}, {2, 2}},
    {"a twentieth of a tolerance apart they are one", 0.1,
     {{4.9, 5.1, 5.0, 0.0, 0, 2}, {4.9, 5.1, 5.005, 0.0, 0, 2}}, {5.0}, {2}},
    {"of equal distances the larger second kind stays", 0.1,
     {{4.9, 5.1, 5.0, 0.0, 0, 1}, {4.9, 5.1, 5.0, 0.0, 0, 3}}, {5.0}, {3}},
    {"with all held the closest interior one stays", 0.1,
     {{0.0, 0.2, 0.1, 0.001, 0, 0}, {1.9, 2.1, 2.0, 0.02, 0, 0}, {5.9, 6.1, 6.0, 0.01, 0, 0}}, {6.0}, {0}},
    {"with all held and none interior the closest stays", 0.1,
     {{0.0, 0.2, 0.1, 0.001, 0, 0}, {9.8, 10.0, 9.9, 0.0005, 0, 0}}, {9.9}, {0}},
    {"a close interior record far from the crossings comes last", 0.001,
     {{7.9, 8.1, 8.0, 0.0002, 0, 0}, {1.9, 2.1, 2.0, 0.0, 0, 1}}, {2.0, 8.0}, {1, 0}},
    {"near a crossing it does not", 0.001,
     {{2.4, 2.6, 2.5, 0.0002, 0, 0}, {1.9, 2.1, 2.0, 0.0, 0, 1}}, {2.0}, {1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelTessCurveInt crossings;
    ASSERT_EQ(crossings.Initialize(first.get(), second.get(), &support, TessCurvePointIntersection), S_OK);
    for (const Input& r : c.records)
      ASSERT_EQ(crossings.Append(r.start1, r.end1, r.min1, r.start1, r.end1, r.min1, r.distance, r.kind1, r.kind2),
                S_OK);
    ASSERT_EQ(crossings.Compute(c.tolerance), S_OK);
    const std::vector<Contact> kept = Contacts(crossings);
    ASSERT_EQ(kept.size(), c.keptMin1.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
    {
      EXPECT_DOUBLE_EQ(kept[i].on1[2], c.keptMin1[i]) << i;
      EXPECT_EQ(kept[i].kind2, c.keptKind2[i]) << i;
      EXPECT_EQ(kept[i].kind1, c.records.size() == 1 ? c.records[0].kind1 : 0) << i;
    }
  }

  // Without a support there is nothing to clean; a point object has no contact zones to merge.
  VyrQelTessCurveInt bare;
  ASSERT_EQ(bare.Initialize(first.get(), second.get(), nullptr, TessCurvePointIntersection), S_OK);
  ASSERT_EQ(bare.Append(1, 3, 2, 1, 3, 2, 0.0, 0, 2), S_OK);
  ASSERT_EQ(bare.Append(1.5, 3.5, 2.5, 1.5, 3.5, 2.5, 0.0, 0, 2), S_OK);
  EXPECT_EQ(bare.Compute(1.0), E_FAIL);
  EXPECT_EQ(bare.ComputeConfusions(1.0), S_OK);
  EXPECT_EQ(bare.GetNbInt(), 2);
  // Abscissas beyond a curve are stored at its end; a zone of no length is not straight.
  ASSERT_EQ(bare.Append(12, 12, 12, 4, 4, 4, 0.0, 0, 0), S_OK);
  const std::vector<Contact> all = Contacts(bare);
  EXPECT_EQ(all[2].on1[0], 10.0);
  EXPECT_EQ(all[2].on1[2], 10.0);
  EXPECT_FALSE(bare.IsStraight(3));
}

TEST(TessCurve, ContactsOfALineThroughAClosedCircle)
{
  // The diameter along x meets the circle at its vertices (5, 0) and (-5, 0): abscissas 15 and 5 on
  // the line from (-10, 0), 0 and half the perimeter on the circle.
  Curve line = Segment(-10.0, 0.0, 10.0, 0.0);
  Curve circle = Circle(5.0, 64);
  const double perimeter = circle->GetLength(-1);
  const double tolerance = 1e-3;
  VyrQelTessCurveInt result;
  ASSERT_EQ(result.Initialize(line.get(), circle.get(), nullptr, TessCurvePointIntersection), S_OK);
  ASSERT_EQ(line->ComputeIntersections(circle.get(), 0.0, 20.0, 0.0, perimeter, tolerance, &result, 0), S_OK);
  // Each vertex on the line is met by both segments around it.
  ASSERT_GE(result.GetNbInt(), 4);
  for (const Contact& c : Contacts(result))
  {
    EXPECT_LT(c.distance, tolerance);
    const bool right = std::fabs(c.on1[2] - 15.0) < 1e-4;
    EXPECT_TRUE(right || std::fabs(c.on1[2] - 5.0) < 1e-4) << c.on1[2];
    const double expected = right ? 0.0 : 0.5 * perimeter;
    EXPECT_TRUE(std::fabs(c.on2[2] - expected) < 1e-4 || (right && std::fabs(c.on2[2] - perimeter) < 1e-4))
        << c.on2[2];
  }

  // Ranges limit the search to the segments they meet: only the left half of a line of two halves.
  const double halves[9] = {-10, 0, 0, 0, 0, 0, 10, 0, 0};
  Curve split(new VyrQelTessCurve(3, halves, 1, nullptr));
  VyrQelTessCurveInt left;
  ASSERT_EQ(left.Initialize(split.get(), circle.get(), nullptr, TessCurvePointIntersection), S_OK);
  ASSERT_EQ(split->ComputeIntersections(circle.get(), 0.0, 9.0, 0.0, perimeter, tolerance, &left, 0), S_OK);
  EXPECT_GE(left.GetNbInt(), 2);
  for (const Contact& c : Contacts(left))
    EXPECT_NEAR(c.on1[2], 5.0, 1e-4);

  struct BadCall
  {
    const char* name;
    double s0, s1, t0, t1, tolerance;
  };
  const BadCall bad[] = {{"empty range", 5.0, 5.0, 0.0, 1.0, 0.1},
                         {"beyond the line", 0.0, 21.0, 0.0, 1.0, 0.1},
                         {"before the circle", 0.0, 1.0, -1.0, 1.0, 0.1},
                         {"negative tolerance", 0.0, 1.0, 0.0, 1.0, -0.1}};
  for (const BadCall& b : bad)
  {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(line->ComputeIntersections(circle.get(), b.s0, b.s1, b.t0, b.t1, b.tolerance, &result, 0),
              E_INVALIDARG);
  }
  EXPECT_EQ(line->ComputeIntersections(nullptr, 0.0, 1.0, 0.0, 1.0, 0.1, &result, 0), E_INVALIDARG);
}

TEST(TessCurve, ContactZoneOfTwoOverlappingLines)
{
  // Lines along x from 0 to 10 and from 4 to 14 share 4 .. 10, that is 0 .. 6 on the second.
  Curve first = Segment(0.0, 0.0, 10.0, 0.0);
  Curve second = Segment(4.0, 0.0, 14.0, 0.0);
  VyrQelTessCurveInt zones;
  ASSERT_EQ(zones.Initialize(first.get(), second.get(), nullptr, TessCurveConfusion), S_OK);
  ASSERT_EQ(first->ComputeIntersections(second.get(), 0.0, 10.0, 0.0, 10.0, 0.01, &zones, 1), S_OK);
  ASSERT_EQ(zones.ComputeConfusions(0.01), S_OK);
  const std::vector<Contact> contacts = Contacts(zones);
  ASSERT_EQ(contacts.size(), 1u);
  EXPECT_NEAR(contacts[0].on1[0], 4.0 - 0.01, 1e-6);
  EXPECT_NEAR(contacts[0].on1[1], 10.0, 1e-6);
  EXPECT_NEAR(contacts[0].on2[0], 0.0, 1e-6);
  EXPECT_NEAR(contacts[0].on2[1], 6.0 + 0.01, 1e-6);
  EXPECT_NEAR(contacts[0].distance, 0.0, 1e-9);
}

TEST(TessCurve, DistanceBetweenConcentricCircles)
{
  // The polygons' sags are below 2e-3 at 128 segments.
  Curve inner = Circle(5.0, 128);
  Curve outer = Circle(5.5, 128);
  double r[6];
  const double d = inner->DistanceToCurve(outer.get(), 0.0, -1.0, 0.0, -1.0, 0.01, r[0], r[1], r[2], r[3], r[4], r[5]);
  EXPECT_NEAR(d, 0.5, 2e-3);
  // Half of the outer circle against a line along its diameter: they meet at the diameter's ends,
  // and from a quarter of the circle on, its nearest point to the line is where it ends.
  Curve diameter = Segment(-5.5, 0.0, 5.5, 0.0);
  const double half = 0.5 * outer->GetLength(-1);
  EXPECT_NEAR(diameter->DistanceToCurve(outer.get(), 0.0, 11.0, 0.0, half, 0.01, r[0], r[1], r[2], r[3], r[4], r[5]),
              0.0, 1e-6);
  const double quarter = 0.5 * half;
  const double lowest = diameter->DistanceToCurve(outer.get(), 0.0, 11.0, 0.1 * quarter, 0.9 * quarter, 0.01, r[0],
                                                  r[1], r[2], r[3], r[4], r[5]);
  EXPECT_NEAR(lowest, 5.5 * std::sin(0.1 * std::numbers::pi / 2.0), 2e-3);
  EXPECT_NEAR(r[4], 0.1 * quarter, 1e-6);
  EXPECT_EQ(inner->DistanceToCurve(nullptr, 0.0, 1.0, 0.0, 1.0, 0.01, r[0], r[1], r[2], r[3], r[4], r[5]), -1.0);
}

TEST(TessCurve, EqualityOfLinesAndCircles)
{
  Curve circle = Circle(5.0, 64);
  const std::unique_ptr<VyrQelTessCurve, CurveRelease> clone(circle->Clone());
  Curve wider = Circle(5.01, 64);
  Curve line = Line(10.0);
  Curve shorter = Line(6.0);
  VyrQelTessCurve* parts[1] = {line.get()};
  const int backwards[1] = {-1};
  Curve reversed(new VyrQelTessCurve(1, parts, backwards));
  struct Case
  {
    const char* name;
    const VyrQelTessCurve* one;
    const VyrQelTessCurve* other;
    double tolerance;
    int equal;
  };
  const Case cases[] = {
      {"circle and its clone", circle.get(), clone.get(), 1e-6, 1},
      {"circle and a wider one, tight", circle.get(), wider.get(), 1e-3, 0},
      {"circle and a wider one, loose", circle.get(), wider.get(), 0.05, 1},
      {"line and its reverse", line.get(), reversed.get(), 1e-6, 1},
      {"line and a part of it", line.get(), shorter.get(), 1e-3, 0},
      {"part of a line and the line", shorter.get(), line.get(), 1e-3, 0},
      {"line and a circle", line.get(), circle.get(), 1e-3, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.one->IsEqual(c.other, c.tolerance), c.equal);
    EXPECT_EQ(c.one->IsEqualApprox(c.other, c.tolerance), c.equal);
  }
  EXPECT_EQ(circle->IsEqual(nullptr, 1.0), 0);
  EXPECT_EQ(circle->IsEqualApprox(nullptr, 1.0), 0);
}

TEST(TessCurve, ApproximateEqualityOfAnArcAndItsChord)
{
  // A 40-point arc of radius 100 over 0.1 radian: its sag is 100 (1 - cos 0.05), about 0.125.
  std::vector<double> xyz;
  for (int i = 0; i < 40; ++i)
  {
    const double angle = -0.05 + 0.1 * i / 39.0;
    xyz.insert(xyz.end(), {100.0 * std::sin(angle), 100.0 * std::cos(angle), 0.0});
  }
  Curve arc(new VyrQelTessCurve(40, xyz.data(), 1, nullptr));
  Curve chord(new VyrQelTessCurve(2, std::vector<double>{xyz[0], xyz[1], xyz[2], xyz[117], xyz[118], xyz[119]}.data(),
                                  1, nullptr));
  const double sag = 100.0 * (1.0 - std::cos(0.05));
  EXPECT_EQ(arc->IsEqualApprox(chord.get(), sag + 0.01), 1);
  EXPECT_EQ(chord->IsEqualApprox(arc.get(), sag + 0.01), 1);
  EXPECT_EQ(arc->IsEqualApprox(chord.get(), sag - 0.01), 0);
}

// A curve on triangles whose first point has no triangle has no support: locating it again logs
// the missing triangle and leaves its points where they were.
TEST(TessCurve, ACurveOnTrianglesWithoutItsFirstTriangleIsNotLocatedAgain)
{
  auto* coordinates = new float[8]{0, 0, 0, 10, 0, 0, 0, 0};
  auto** triangles = new VyrQelTessTriangle* [2] { nullptr, nullptr };
  Curve curve(new VyrQelTessCurve(2, coordinates, triangles));
  ASSERT_EQ(curve->GetKind(), VyrQelTessCurve::OnTriangles);
  VyrTestDevLogCapture log;
  curve->UpdateCoordinates();
  EXPECT_TRUE(log.Holds("VyrQelGeometry.m\\src\\VyrQelTessCurve(")) << log.Text();
  EXPECT_TRUE(log.Holds("): \"Invalid NULL tria\"")) << log.Text();
  double end[3];
  curve->GetCoordinatesAt(1, end);
  EXPECT_EQ(end[0], 10.0);
  EXPECT_DOUBLE_EQ(curve->GetLength(-1), 10.0);
}

// A curve of 3000 points is sampled at 256 of them, every 11th up to 2794 and the last: a bump on
// a sampled point is seen, one between two samples is not.
TEST(TessCurve, ApproximateEqualityOfALongCurveLooksAtItsSamplesOnly)
{
  const struct
  {
    int bump;
    int equal;
  } cases[] = {{-1, 1}, {5, 1}, {11, 0}, {2794, 0}, {2805, 1}, {2998, 1}};
  Curve line(new VyrQelTessCurve(2, std::vector<double>{0, 0, 0, 2999, 0, 0}.data(), 1, nullptr));
  for (const auto& c : cases)
  {
    std::vector<double> xyz;
    for (int i = 0; i < 3000; ++i)
      xyz.insert(xyz.end(), {static_cast<double>(i), i == c.bump ? 1.0 : 0.0, 0.0});
    Curve bumped(new VyrQelTessCurve(3000, xyz.data(), 1, nullptr));
    EXPECT_EQ(bumped->IsEqualApprox(line.get(), 0.5), c.equal) << c.bump;
  }
}

// The orthogonal feet of a point on the bend (0, 0, 0) - (1, 0, 0) - (1, 1, 0): a foot within a
// degree of square on either segment, the nearer to the reference when there are two; the corner when
// the point lies on its outer bisector; none beyond the corner off the bisector, nor beyond the free
// start; and a foot nearer than the minimum distance is passed over.
TEST(TessCurve, OrthogonalProjectionTakesTheSquareFootNearestTheReference)
{
  const double corner[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
  Curve bend(new VyrQelTessCurve(3, corner, 1, nullptr));
  struct Case
  {
    const char* what;
    double p[3];
    double reference[3];
    double minDistance;
    int count;  // how many feet improved on the best so far
    double foot[3];
    double s;
  };
  const Case cases[] = {
      {"on the first segment", {0.5, 0.3, 0}, {0, 0, 0}, 0.0, 1, {0.5, 0, 0}, 0.5},
      {"on the second, nearer the reference", {0.5, 0.3, 0}, {1, 1, 0}, 0.0, 2, {1, 0.3, 0}, 1.3},
      {"the first too near", {0.5, 0.3, 0}, {0, 0, 0}, 0.4, 1, {1, 0.3, 0}, 1.3},
      {"on the corner's bisector", {1.5, -0.5, 0}, {0, 0, 0}, 0.0, 1, {1, 0, 0}, 1.0},
      {"beside the bisector", {1.5, -0.2, 0}, {0, 0, 0}, 0.0, 0, {}, 0.0},
      {"beyond the free start", {-0.5, -0.5, 0}, {0, 0, 0}, 0.0, 0, {}, 0.0},
  };
  const double largest = std::numeric_limits<double>::max();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    double foot[3] = {0, 0, 0};
    double s = 0.0;
    double d2 = 0.0;
    EXPECT_EQ(bend->OrthogonalProjection(c.p, c.reference, c.minDistance, foot, s, d2), c.count);
    if (c.count == 0)
    {
      EXPECT_EQ(foot[0], largest);
      EXPECT_EQ(s, largest);
      EXPECT_EQ(d2, largest);
      continue;
    }
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(foot[k], c.foot[k], 1e-12);
    EXPECT_NEAR(s, c.s, 1e-7);
    const double dx = c.p[0] - c.foot[0];
    const double dy = c.p[1] - c.foot[1];
    EXPECT_NEAR(d2, dx * dx + dy * dy, 1e-12);
  }
}

// A line 10 long against curves beside it: the curve with more points is sampled, and the distances
// of its samples to the other must keep within ratio of their largest.
TEST(TessCurve, ConstantDistanceWithinARatio)
{
  Curve line = Line(10.0);
  Curve parallel = Segment(0.0, 1.0, 10.0, 1.0);
  Curve slanted = Segment(0.0, 1.0, 10.0, 2.0);  // 1 then 2 away
  const double bentXyz[9] = {0.0, 1.0, 0.0, 5.0, 3.0, 0.0, 10.0, 1.0, 0.0};
  Curve bent(new VyrQelTessCurve(3, bentXyz, 1, nullptr));  // 1, 3, 1 away; the line's ends are 1 away
  struct Case
  {
    const char* name;
    const VyrQelTessCurve* one;
    const VyrQelTessCurve* other;
    double ratio;
    bool constant;
  };
  const Case cases[] = {
      {"parallel, ratio 1", line.get(), parallel.get(), 1.0, true},
      {"slanted, half", line.get(), slanted.get(), 0.5, true},
      {"slanted, over half", line.get(), slanted.get(), 0.6, false},
      {"slanted, ratio 1", slanted.get(), line.get(), 1.0, false},
      {"bent, a third", line.get(), bent.get(), 0.33, true},
      {"bent, over a third", line.get(), bent.get(), 0.34, false},
      {"bent against the line, over a third", bent.get(), line.get(), 0.34, false},
      {"ratio 0", line.get(), parallel.get(), 0.0, false},
      {"ratio over 1", line.get(), parallel.get(), 1.5, false},
      {"no other curve", line.get(), nullptr, 0.5, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.one->IsConstDistance(c.other, c.ratio), c.constant);
  }
}

// The offset on the plate (100 x 50, in z = 0) of the line y = 25 through x = 20, 40, 60: every point
// with a near copy on each side along the line, 3 x 3 - 2 points, moved across the line by the offset
// except the copies next to the two ends, which move by a hundredth of it. The other side gives the
// mirror image.
TEST(TessCurve, AnOffsetOnTheSupportKeepsTheCornersAndMovesTheEndCopiesLittle)
{
  GeometryFixtures::BuiltSupport plate = GeometryFixtures::Build(VyrTestBodies::Plate(), 0.05);
  ASSERT_EQ(plate.built, S_OK);
  const double line[9] = {20, 25, 0, 40, 25, 0, 60, 25, 0};
  Curve curve(new VyrQelTessCurve(3, line, 1, nullptr));
  const double on[3] = {20, 25, 0};
  VyrQel2DPointOnSupport point(plate.support.get(), on);
  ASSERT_EQ(point.LocateOnSupport(nullptr, 0), S_OK);
  Curve left(new VyrQelTessCurve(&point, curve.get(), 1, 2.0));
  Curve right(new VyrQelTessCurve(&point, curve.get(), -1, 2.0));
  ASSERT_EQ(left->GetNumberOfPoints(), 7);
  ASSERT_EQ(right->GetNumberOfPoints(), 7);
  const double xs[7] = {20, 20.2, 39.8, 40, 40.2, 59.8, 60};
  const double moved[7] = {2, 0.02, 2, 2, 2, 0.02, 2};
  double a[3];
  left->GetCoordinatesAt(0, a);
  const double sign = a[1] > 25.0 ? 1.0 : -1.0;
  for (int k = 0; k < 7; ++k)
  {
    SCOPED_TRACE(k);
    double l[3];
    double r[3];
    left->GetCoordinatesAt(k, l);
    right->GetCoordinatesAt(k, r);
    EXPECT_NEAR(l[0], xs[k], 1e-4);
    EXPECT_NEAR(r[0], xs[k], 1e-4);
    EXPECT_NEAR(l[1], 25.0 + sign * moved[k], 1e-4);
    EXPECT_NEAR(r[1], 25.0 - sign * moved[k], 1e-4);
    EXPECT_NE(left->GetTriangles()[k], nullptr);
  }
}

// A point placed on an edge of the box at an abscissa, while the edge's curve still has its face
// definitions (before the support's edges are updated), lands on the face asked for when the curve
// has a definition on it; on the face of its last definition when the face asked for has none, and
// on the face of its first one when no face is asked for.
TEST(TessCurve, APointOfAnEdgeCurveIsLocatedOnTheFaceOfTheDefinitionAsked)
{
  VyrBody_var body = VyrTestBodies::Box();
  VyrQelTessSupport support;
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  path->Release();
  ASSERT_EQ(support.SetSupport(definition), S_OK);
  definition->Release();
  ASSERT_EQ(support.SetParameters(0.0, 0.05, 0.5, 0, 0.0, kPi / 4.0), S_OK);
  auto* edge = static_cast<VyrEdge*>(body->GetCell(1, 1));
  VyrQelTessCurve* curve = support.GetTessCurve(edge);
  ASSERT_NE(curve, nullptr);
  ASSERT_EQ(curve->GetNumberOfDefinition(), 2);
  VyrQelTessFace* first = curve->GetDefinition(0)->face;
  VyrQelTessFace* second = curve->GetDefinition(1)->face;
  // A face of the box away from the edge.
  VyrQelTessFace* away = nullptr;
  int count = 0;
  VyrQelTessFace** faces = support.GetAllFaces(count);
  for (int i = 0; i < count && !away; ++i)
    if (faces[i] != first && faces[i] != second)
      away = faces[i];
  ASSERT_NE(away, nullptr);
  const struct
  {
    VyrQelTessFace* asked;
    VyrQelTessFace* expected;
  } cases[] = {{nullptr, first}, {first, first}, {second, second}, {away, second}};
  const double middle = 0.5 * curve->GetLength(-1);
  for (const auto& c : cases)
  {
    VyrQel2DPointOnSupport point;
    curve->LocatePoint(&point, middle, c.asked);
    ASSERT_NE(point.GetTessTriangle(), nullptr);
    EXPECT_EQ(point.GetTessTriangle()->face, c.expected);
    double at[3];
    double on[3];
    point.GetCoordinates(at);
    int segment = 0;
    curve->GetCoorOnTess(middle, segment, on);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(at[k], on[k], 1e-4);
  }
}
