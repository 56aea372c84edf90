// The shape of a curve on the plate: lines are straight, arcs and circles turn to one side, and the
// side argument decides the sign.
#include "GeometryFixtures.h"
#include "VyrEdge.h"
#include "VyrMathBox.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessCurveShape.h"
#include "VyrQelTessCurveSol.h"
#include "VyrQelTessGeometryCurve.h"
#include "VyrTestBodies.h"
#include "VyrTestPrinted.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace GeometryFixtures;

namespace
{
constexpr double kPi = 3.14159265358979323846;

struct Shape
{
  HRESULT result = E_FAIL;
  std::vector<double> abscissas;
  std::vector<int> codes;
  int type = -1;
  VyrQelTessCurve* curve = nullptr;
};

Shape ShapeOf(VyrQelTessSupport* support, const std::vector<double>& xyz, int side, double size)
{
  auto* curve = new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr);
  Shape out;
  VyrQelTessCurveShape* shape = nullptr;
  out.result = VyrQelTessCurveServices::ComputeShape(curve, side, support, size, shape);
  if (shape)
  {
    VyrRawColldouble abscissas;
    VyrRawCollint codes;
    shape->GetAbscissas(abscissas);
    shape->GetShapeType(codes);
    for (int i = 1; i <= abscissas.Size(); ++i)
      out.abscissas.push_back(abscissas[i]);
    for (int i = 1; i <= codes.Size(); ++i)
      out.codes.push_back(codes[i]);
    shape->GetType(out.type);
    VyrQelTessCurve* described = nullptr;
    shape->GetCurve(described);
    out.curve = described == curve ? curve : nullptr;
    delete shape;
  }
  curve->Release();
  return out;
}

// Points of an arc of the circle of centre (cx, cy) in z = 0 from angle a0 to a1, every step radians.
void Arc(std::vector<double>& xyz, double cx, double cy, double r, double a0, double a1, double step)
{
  const int n = static_cast<int>(std::lround(std::fabs(a1 - a0) / step));
  for (int i = 0; i <= n; ++i)
  {
    const double a = a0 + (a1 - a0) * i / n;
    xyz.insert(xyz.end(), {cx + r * std::cos(a), cy + r * std::sin(a), 0.0});
  }
}

double PolylineLength(const std::vector<double>& xyz)
{
  double length = 0.0;
  for (std::size_t i = 3; i < xyz.size(); i += 3)
    length += std::hypot(xyz[i] - xyz[i - 3], xyz[i + 1] - xyz[i - 2], xyz[i + 2] - xyz[i - 1]);
  return length;
}
}  // namespace

TEST(CurveShape, LinesArcsAndCirclesOnThePlate)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.1);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTessSupport* support = plate.support.get();
  const double step = kPi / 18.0;

  // A line is one straight part.
  Shape line = ShapeOf(support, {10, 10, 0, 60, 10, 0}, 1, 10.0);
  ASSERT_EQ(line.result, S_OK);
  ASSERT_EQ(line.abscissas.size(), 2u);
  EXPECT_DOUBLE_EQ(line.abscissas[0], 0.0);
  EXPECT_NEAR(line.abscissas[1], 50.0, 1e-9);
  EXPECT_EQ(line.codes, std::vector<int>{0});
  EXPECT_EQ(line.type, 0);

  // A half circle is one curved part; the other side gives the other sign.
  std::vector<double> half;
  Arc(half, 50, 25, 20, 0.0, kPi, step);
  Shape left = ShapeOf(support, half, 1, 10.0);
  Shape right = ShapeOf(support, half, -1, 10.0);
  ASSERT_EQ(left.result, S_OK);
  ASSERT_EQ(right.result, S_OK);
  ASSERT_EQ(left.codes.size(), 1u);
  ASSERT_EQ(right.codes.size(), 1u);
  EXPECT_EQ(std::abs(left.codes[0]), 1);
  EXPECT_EQ(right.codes[0], -left.codes[0]);
  EXPECT_EQ(left.type, 1);
  EXPECT_NEAR(left.abscissas.back(), PolylineLength(half), 1e-6);

  // A long straight edge then a quarter arc: cut where the arc starts.
  std::vector<double> bend{10, 5, 0};
  Arc(bend, 50, 25, 20, -kPi / 2.0, 0.0, step);
  Shape both = ShapeOf(support, bend, 1, 10.0);
  ASSERT_EQ(both.result, S_OK);
  ASSERT_EQ(both.abscissas.size(), 3u);
  EXPECT_NEAR(both.abscissas[1], 40.0, 1e-6);
  EXPECT_NEAR(both.abscissas[2], PolylineLength(bend), 1e-6);
  ASSERT_EQ(both.codes.size(), 2u);
  EXPECT_EQ(both.codes[0], 0);
  EXPECT_EQ(both.codes[1], left.codes[0]);  // turning left, as the half circle does
  EXPECT_EQ(both.type, 1);

  // A closed circle turns all the way round: one curved part over its whole length.
  std::vector<double> circle;
  Arc(circle, 50, 25, 20, 0.0, 2.0 * kPi, step);
  Shape round = ShapeOf(support, circle, 1, 10.0);
  ASSERT_EQ(round.result, S_OK);
  ASSERT_EQ(round.codes.size(), 1u);
  EXPECT_EQ(round.codes[0], left.codes[0]);
  EXPECT_NEAR(round.abscissas.back(), PolylineLength(circle), 1e-6);
}

TEST(CurveShape, NoLengthAndBadArguments)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.1);
  ASSERT_EQ(plate.built, S_OK);
  Shape point = ShapeOf(plate.support.get(), {5, 5, 0, 5, 5, 0}, 1, 10.0);
  ASSERT_EQ(point.result, S_OK);
  EXPECT_EQ(point.abscissas, std::vector<double>{0.0});
  EXPECT_EQ(point.codes, std::vector<int>{1});
  EXPECT_EQ(point.type, 1);
  EXPECT_NE(point.curve, nullptr);  // made on the given curve

  EXPECT_EQ(ShapeOf(plate.support.get(), {5, 5, 0}, 1, 10.0).result, E_UNEXPECTED);
  EXPECT_EQ(ShapeOf(nullptr, {5, 5, 0, 6, 5, 0}, 1, 10.0).result, E_INVALIDARG);
  VyrQelTessCurveShape* shape = reinterpret_cast<VyrQelTessCurveShape*>(1);
  EXPECT_EQ(VyrQelTessCurveServices::ComputeShape(nullptr, 1, plate.support.get(), 10.0, shape), E_INVALIDARG);
  EXPECT_EQ(shape, nullptr);
}

// The estimates of a geometric curve over an L of two 10 mm sides: its length, the point halfway
// along it (the corner), its box and the support's sag; without a tessellated curve it has none.
TEST(GeometryCurve, EstimatesAnLAlongItsTessellatedCurve)
{
  BuiltSupport plate = Build(VyrTestBodies::Plate(), 0.1);
  ASSERT_EQ(plate.built, S_OK);
  const double points[9] = {0, 0, 0, 10, 0, 0, 10, 10, 0};
  auto* curve = new VyrQelTessCurve(3, points, 1, nullptr);
  auto* geometry = new VyrQelTessGeometryCurve(plate.support.get());
  ASSERT_EQ(geometry->SetTessCurve(curve), S_OK);
  double length = 0.0;
  ASSERT_EQ(geometry->EstimateLength(length), S_OK);
  EXPECT_NEAR(length, 20.0, 1e-12);
  double center[3] = {-1, -1, -1};
  ASSERT_EQ(geometry->EstimateCenter(center), S_OK);
  EXPECT_NEAR(center[0], 10.0, 1e-9);
  EXPECT_NEAR(center[1], 0.0, 1e-9);
  EXPECT_NEAR(center[2], 0.0, 1e-9);
  VyrMathBox box;
  ASSERT_EQ(geometry->EstimateBoundingBox(box), S_OK);
  EXPECT_NEAR(box.GetLow().GetX(), 0.0, 1e-9);
  EXPECT_NEAR(box.GetHigh().GetY(), 10.0, 1e-9);
  double tolerance = 0.0;
  ASSERT_EQ(geometry->GetGeometricTolerance(tolerance), S_OK);
  EXPECT_NEAR(tolerance, std::sqrt(plate.support->GetSag2()), 1e-15);
  VyrQelPointOnSupport* point = nullptr;
  ASSERT_EQ(geometry->CreatePoint(point), S_OK);
  ASSERT_NE(point, nullptr);
  delete point;
  const std::string dump = VyrTestPrinted([&] { geometry->Dump(); });
  EXPECT_NE(dump.find("NbPoints:3 Length:20.000000\n"), std::string::npos) << dump;
  geometry->Release();
  curve->Release();

  auto* empty = new VyrQelTessGeometryCurve(nullptr);
  EXPECT_EQ(empty->EstimateLength(length), S_FALSE);
  EXPECT_EQ(length, 0.0);
  EXPECT_EQ(empty->EstimateCenter(center), E_FAIL);
  EXPECT_EQ(empty->EstimateBoundingBox(box), S_FALSE);
  EXPECT_TRUE(box.IsEmpty());
  EXPECT_EQ(empty->GetGeometricTolerance(tolerance), E_UNEXPECTED);
  EXPECT_EQ(empty->CreatePoint(point), E_FAIL);
  EXPECT_EQ(point, nullptr);
  EXPECT_EQ(VyrTestPrinted([&] { empty->Dump(); }), "");
  empty->Release();
}

// The shape's maker edits its abscissas in place: one is appended or replaced only beyond the
// abscissa it names (one-based), and an index outside the array changes nothing.
TEST(CurveShape, AbscissasAndCodesAreEditedOnlyBeyondTheNamedAbscissa)
{
  VyrQelTessCurveShape shape;
  const auto abscissas = [&]
  {
    VyrRawColldouble values;
    shape.GetAbscissas(values);
    std::vector<double> out;
    for (int i = 1; i <= values.Size(); ++i)
      out.push_back(values[i]);
    return out;
  };
  ASSERT_EQ(shape.InitializeAbscissas(0.0), S_OK);
  struct Edit
  {
    char what;  // 'a' add, 'm' modify, 'r' remove
    int i;
    double s;
    HRESULT result;
    std::vector<double> after;
  };
  const Edit edits[] = {
      {'a', 1, 4.0, S_OK, {0, 4}},         {'a', 2, 4.0, S_FALSE, {0, 4}},       {'a', 2, 10.0, S_OK, {0, 4, 10}},
      {'a', 0, 20.0, S_FALSE, {0, 4, 10}}, {'a', 4, 20.0, S_FALSE, {0, 4, 10}},  {'m', 2, 6.0, S_OK, {0, 6, 10}},
      {'m', 2, 6.0, S_FALSE, {0, 6, 10}},  {'m', 2, 5.0, S_FALSE, {0, 6, 10}},   {'m', 4, 20.0, S_FALSE, {0, 6, 10}},
      {'m', 3, 12.0, S_OK, {0, 6, 12}},    {'r', 2, 0.0, S_OK, {0, 12}},         {'r', 3, 0.0, E_INVALIDARG, {0, 12}},
      {'r', 0, 0.0, E_INVALIDARG, {0, 12}},
  };
  for (const Edit& edit : edits)
  {
    const HRESULT result = edit.what == 'a'   ? shape.AddAbscissas(edit.i, edit.s)
                           : edit.what == 'm' ? shape.ModifyAbscissas(edit.i, edit.s)
                                              : shape.RemoveAbscissas(edit.i);
    EXPECT_EQ(result, edit.result) << edit.what << ' ' << edit.i << ' ' << edit.s;
    EXPECT_EQ(abscissas(), edit.after) << edit.what << ' ' << edit.i << ' ' << edit.s;
  }

  for (int code : {0, 1, -1})
    ASSERT_EQ(shape.AddShapeType(code), S_OK);
  EXPECT_EQ(shape.RemoveType(2), S_OK);
  EXPECT_EQ(shape.RemoveType(3), E_INVALIDARG);
  EXPECT_EQ(shape.RemoveType(0), E_INVALIDARG);
  VyrRawCollint codes;
  shape.GetShapeType(codes);
  ASSERT_EQ(codes.Size(), 2);
  EXPECT_EQ(codes[1], 0);
  EXPECT_EQ(codes[2], -1);
}

// A geometric curve lends its own array of tess faces, grown when more are set than it holds; its
// linked cells are those of its tessellated curve, none for a curve made without a CAD edge.
TEST(GeometryCurve, LendsItsFacesAndLinksTheCadEdgeOfItsCurve)
{
  BuiltSupport box = Build(VyrTestBodies::Box(), 0.1);
  ASSERT_EQ(box.built, S_OK);
  int faceCount = 0;
  VyrQelTessFace** all = box.support->GetAllFaces(faceCount);
  ASSERT_GE(faceCount, 2);
  auto* geometry = new VyrQelTessGeometryCurve(box.support.get());
  int n = -1;
  VyrQelTessFace** faces = reinterpret_cast<VyrQelTessFace**>(1);
  EXPECT_EQ(geometry->GetTessFaces(n, faces), S_OK);
  EXPECT_EQ(n, 0);
  ASSERT_EQ(geometry->SetTessFaces(1, all), S_OK);
  ASSERT_EQ(geometry->GetTessFaces(n, faces), S_OK);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(faces[0], all[0]);
  ASSERT_EQ(geometry->SetTessFaces(2, all), S_OK);
  VyrQelTessFace** again = nullptr;
  ASSERT_EQ(geometry->GetTessFaces(n, again), S_OK);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(again[0], all[0]);
  EXPECT_EQ(again[1], all[1]);
  VyrQelTessFace** third = nullptr;
  ASSERT_EQ(geometry->GetTessFaces(n, third), S_OK);
  EXPECT_EQ(third, again);  // the object's own array, not a copy

  VyrListPtrVyrCell cells;
  EXPECT_EQ(geometry->GetLinkedCells(cells), S_FALSE);
  auto* edge = static_cast<VyrEdge*>(box.body->GetCell(1, 1));
  VyrQelTessCurve* onEdge = box.support->GetTessCurve(edge);
  ASSERT_NE(onEdge, nullptr);
  ASSERT_EQ(geometry->SetTessCurve(onEdge), S_OK);
  ASSERT_EQ(geometry->GetLinkedCells(cells), S_OK);
  ASSERT_EQ(cells.Size(), 1);
  EXPECT_EQ(cells[1], edge);
  // A curve has no area, direction or flatness, names no geometry under a point and is no cylinder;
  // its dump gives its points, its length and its CAD edge.
  EXPECT_EQ(geometry->GetDimension(), 1);
  double area = 0.0;
  double direction[3];
  int flat = 0;
  EXPECT_EQ(geometry->EstimateSurface(area), E_NOTIMPL);
  EXPECT_EQ(geometry->EstimateDirection(direction), E_NOTIMPL);
  EXPECT_EQ(geometry->EstimateFlatness(flat, nullptr, nullptr), E_NOTIMPL);
  VyrQelListOfPath paths;
  EXPECT_EQ(geometry->GetGeometries(nullptr, paths, cells), E_NOTIMPL);
  EXPECT_FALSE(geometry->IsACylinder());
  double length = 0.0;
  ASSERT_EQ(geometry->EstimateLength(length), S_OK);
  char counts[96];
  std::snprintf(counts, sizeof counts, " NbPoints:%d Length:%f\n", onEdge->GetNumberOfPoints(), length);
  const std::string printed = VyrTestPrinted([&] { geometry->Dump(); });
  const std::string named = "Dump VyrQelTessGeometryCurve:";
  ASSERT_EQ(printed.rfind(named, 0), 0u) << printed;
  // The object is named in plain hexadecimal digits, as every dump of the support names its objects.
  EXPECT_EQ(printed.find_first_not_of("0123456789abcdef", named.size()), printed.find(' ', named.size()))
      << printed;
  EXPECT_NE(printed.find(counts), std::string::npos) << printed;
  EXPECT_NE(printed.find("TessCurve: " + std::to_string(edge->GetTag()) + " " + edge->IsA() + "\n"),
            std::string::npos)
      << printed;
  geometry->Release();

  const double points[6] = {0, 0, 0, 10, 0, 0};
  auto* bare = new VyrQelTessCurve(2, points, 1, nullptr);
  auto* loose = new VyrQelTessGeometryCurve(box.support.get());
  ASSERT_EQ(loose->SetTessCurve(bare), S_OK);
  VyrListPtrVyrCell none;
  EXPECT_EQ(loose->GetLinkedCells(none), S_OK);
  EXPECT_EQ(none.Size(), 0);
  loose->Release();
  bare->Release();
}

struct VyrTestTessCurveSolAccess
{
  static VyrQelTessCurveSol* Make() { return new VyrQelTessCurveSol(); }
  static HRESULT Append(VyrQelTessCurveSol& list, VyrQelTessCurve* curve, double* stats)
  {
    return list.Append(curve, stats);
  }
  static int Capacity(const VyrQelTessCurveSol& list) { return list._capacity; }
};

// A projection that finds more solutions than the first five slots hold keeps every one of them,
// with its own two lengths, when the list grows.
TEST(CurveSolutions, GrowingKeepsEveryCurveAndItsLengths)
{
  VyrQelTessCurveSol* list = VyrTestTessCurveSolAccess::Make();
  std::vector<VyrQelTessCurve*> curves;
  for (int i = 1; i <= 7; ++i)
  {
    const double xyz[6] = {0, 0, 0, static_cast<double>(i), 0, 0};
    curves.push_back(new VyrQelTessCurve(2, xyz, 1, nullptr));
    double stats[2] = {10.0 * i, 10.0 * i + 1};
    ASSERT_EQ(VyrTestTessCurveSolAccess::Append(*list, curves.back(), stats), S_OK);
    EXPECT_EQ(VyrTestTessCurveSolAccess::Capacity(*list), i <= 5 ? 5 : 10);
  }
  double stats[2] = {0, 0};
  EXPECT_EQ(VyrTestTessCurveSolAccess::Append(*list, nullptr, stats), E_FAIL);
  EXPECT_EQ(VyrTestTessCurveSolAccess::Append(*list, curves[0], nullptr), E_FAIL);
  ASSERT_EQ(list->GetNbSol(), 7);
  for (int i = 1; i <= 7; ++i)
  {
    VyrQelTessCurve* curve = list->GetCurve(i);
    EXPECT_EQ(curve, curves[static_cast<std::size_t>(i - 1)]);
    // The caller's, the list's and this new one.
    EXPECT_EQ(curve->Release(), 2u);
    list->GetStats(i, stats);
    EXPECT_EQ(stats[0], 10.0 * i);
    EXPECT_EQ(stats[1], 10.0 * i + 1);
  }
  EXPECT_EQ(list->GetCurve(0), nullptr);
  EXPECT_EQ(list->GetCurve(8), nullptr);
  stats[0] = -1;
  list->GetStats(8, stats);
  EXPECT_EQ(stats[0], -1);
  delete list;
  for (VyrQelTessCurve* curve : curves)
    EXPECT_EQ(curve->Release(), 0u);
}
