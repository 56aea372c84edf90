// The criteria measure the shapes whose angles, warps and ratios geometry tells.

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriterion.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrMathVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double kDegree = 180.0 / std::numbers::pi;

using Corners = std::vector<std::array<double, 3>>;

// An engine of the element type that fits the corners, loaded with them.
std::unique_ptr<VyrQelGeometricalEngine> Load(const Corners& corners)
{
  const VyrIQelConnectivity* connectivity =
    VyrQelConnectivityServices::GetConnectivity(corners.size() == 3 ? "TR3" : "QD4");
  std::unique_ptr<VyrQelGeometricalEngine> engine(connectivity->CreateGeometricalEngine());
  std::vector<const double*> nodes;
  for (const auto& corner : corners)
    nodes.push_back(corner.data());
  EXPECT_EQ(engine->Init(nodes.data()), S_OK);
  return engine;
}

double Measure(const char* name, VyrQelGeometricalEngine& engine)
{
  const VyrIQelCriterion* criterion = VyrQelCriterionServices::GetCriterion(name);
  EXPECT_NE(criterion, nullptr) << name;
  double value = -12345.0;
  EXPECT_EQ(criterion->Evaluate(engine, value), S_OK) << name;
  return value;
}

const double kHalfSqrt3 = std::sqrt(3.0) / 2.0;
const double kLift = 0.5;  // of one corner of the warped square

const Corners kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const Corners kEquilateral = {{0, 0, 0}, {2, 0, 0}, {1, 2 * kHalfSqrt3, 0}};
// A rhombus of unit sides and angles 60 and 120 degrees.
const Corners kSkewed = {{0, 0, 0}, {1, 0, 0}, {1.5, kHalfSqrt3, 0}, {0.5, kHalfSqrt3, 0}};
const Corners kWarped = {{0, 0, 0}, {1, 0, 0}, {1, 1, kLift}, {0, 1, 0}};
// An arrowhead, re-entrant at (1, 1).
const Corners kConcave = {{0, 0, 0}, {3, 0, 0}, {1, 1, 0}, {0, 3, 0}};
// A unit square whose fourth corner slid onto the third, a thousandth away: a triangle with four
// nodes, whose heights still span it from side to side.
const Corners kCollapsing = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.999, 1, 0}};

struct Expected
{
  const char* Criterion;
  double Value;
};

struct Shape
{
  const char* Name;
  const Corners* Nodes;
  std::vector<Expected> Values;
};

// At the re-entrant corner of the arrowhead the sides (2, -1) and (-1, 2) meet at acos(-0.8)
// outside, so the inside angle is 360 degrees less; the two side corners open at atan(1/2).
const double kReflex = 360.0 - std::acos(-0.8) * kDegree;
const double kNarrow = std::atan(0.5) * kDegree;

const std::vector<Shape> kShapes = {
  {"square",
   &kSquare,
   {{"MinAngle", 90}, {"MaxAngle", 90}, {"WarpAngle", 0}, {"Distorsion", 0}, {"AspectRatio", 1}, {"Stretch", 1},
    {"Skew", 0}, {"Taper", 0}, {"Jacobian", 1}, {"GaussJacobian", 1}, {"ShapeFactor", 1}, {"MinHeight", 1},
    {"MinLength", 1}, {"MaxLength", 1}, {"ElementValidity", 0}}},
  {"equilateral triangle",
   &kEquilateral,
   {{"MinAngle", 60}, {"MaxAngle", 60}, {"WarpAngle", 0}, {"Distorsion", 0}, {"AspectRatio", 1}, {"Stretch", 1},
    {"Skew", 0}, {"Jacobian", 1}, {"ShapeFactor", 1}, {"MinHeight", 2 * kHalfSqrt3}, {"MaxLength", 2},
    {"ElementValidity", 0}}},
  {"skewed quadrangle",
   &kSkewed,
   {{"MinAngle", 60}, {"MaxAngle", 120}, {"WarpAngle", 0}, {"Distorsion", 30}, {"Skew", 30}, {"Taper", 0},
    {"Jacobian", 1}, {"AspectRatio", 1 / kHalfSqrt3}, {"MinHeight", kHalfSqrt3}, {"ShapeFactor", kHalfSqrt3}}},
  // Across the diagonal through the lifted corner the two triangles have normals (0, -h, 1) and
  // (-h, 0, 1): they meet at acos(1 / (1 + h^2)); across the other at acos(1 / sqrt(1 + 2 h^2)).
  {"warped quadrangle", &kWarped, {{"WarpAngle", std::acos(1.0 / (1.0 + kLift * kLift)) * kDegree}}},
  {"concave quadrangle",
   &kConcave,
   {{"MinAngle", kNarrow}, {"MaxAngle", kReflex}, {"Distorsion", kReflex - 90}, {"WarpAngle", 0},
    {"ElementValidity", 2}, {"MaxLength", 3}}},
  // Its longest side over its shortest, far above its longest side over its smallest height (2).
  {"collapsing quadrangle", &kCollapsing, {{"AspectRatio", std::hypot(0.999, 1.0) / (1.0 - 0.999)}}},
};

TEST(Criteria, GiveTheValuesThatGeometryTells)
{
  for (const Shape& shape : kShapes)
  {
    SCOPED_TRACE(shape.Name);
    const auto engine = Load(*shape.Nodes);
    for (const Expected& expected : shape.Values)
      EXPECT_NEAR(Measure(expected.Criterion, *engine), expected.Value, 1e-9) << expected.Criterion;
  }
}

// The criteria of one element share what they measure of it; a node moved, or another element
// loaded, must give each criterion the value it has on an element loaded afresh.
TEST(Criteria, GiveAMovedElementTheValuesOfAFreshOne)
{
  const char* const names[] = {"MinAngle", "MaxAngle", "WarpAngle", "Distorsion", "AspectRatio",
                               "Stretch", "Skew", "Taper", "Jacobian", "GaussJacobian", "MinHeight",
                               "MinLength", "MaxLength", "ShapeFactor", "ShapeFactorSigned",
                               "ElementValidity"};
  auto values = [&names](VyrQelGeometricalEngine& engine) {
    std::vector<double> all;
    for (const char* name : names)
    {
      const VyrIQelCriterion* criterion = VyrQelCriterionServices::GetCriterion(name);
      double value = -12345.0;
      const HRESULT result = criterion->Evaluate(engine, value);
      all.push_back(SUCCEEDED(result) ? value : static_cast<double>(result));
    }
    return all;
  };
  struct Move
  {
    const Corners* Before;
    int Node;
    std::array<double, 3> To;
  };
  const Move moves[] = {{&kSquare, 2, {1.5, 1.25, 0.5}}, {&kSkewed, 0, {1, 0.5, 0}}, {&kWarped, 1, {3, 0, 0}},
                        {&kEquilateral, 2, {0.25, 0.5, 0.75}}, {&kConcave, 2, {2, 2, 0}}};
  for (const Move& move : moves)
  {
    Corners after = *move.Before;
    after[static_cast<std::size_t>(move.Node)] = move.To;
    // A thread of its own rates each element with nothing measured before it.
    auto fresh = [&values](const Corners& corners) {
      std::vector<double> rated;
      std::thread([&] { rated = values(*Load(corners)); }).join();
      return rated;
    };
    const std::vector<double> freshBefore = fresh(*move.Before);
    const std::vector<double> freshAfter = fresh(after);
    const auto engine = Load(*move.Before);
    EXPECT_EQ(values(*engine), freshBefore);
    ASSERT_EQ(engine->SetCoordinates(move.Node, move.To.data()), S_OK);
    EXPECT_EQ(values(*engine), freshAfter);
    // Another engine rated in between, then this one again: nothing of the other is kept.
    const auto other = Load(*move.Before);
    EXPECT_EQ(values(*other), freshBefore);
    EXPECT_EQ(values(*engine), freshAfter);
  }
}

// The interior angle at each corner of a flat or warped triangle or quadrangle, in degrees: the
// angle between its two sides, reflex where their cross product turns against the element's normal
// (the quadrangle's from its diagonals).
std::vector<double> CornerAngles(const Corners& corners)
{
  std::vector<VyrMathVector> at;
  for (const auto& corner : corners)
    at.emplace_back(corner[0], corner[1], corner[2]);
  const std::size_t count = at.size();
  const VyrMathVector normal = count == 3 ? (at[1] - at[0]) ^ (at[2] - at[0]) : (at[2] - at[0]) ^ (at[3] - at[1]);
  std::vector<double> angles;
  for (std::size_t i = 0; i < count; ++i)
  {
    const VyrMathVector previous = at[(i + count - 1) % count] - at[i];
    const VyrMathVector next = at[(i + 1) % count] - at[i];
    const VyrMathVector cross = previous ^ next;
    const double crossNorm = cross.Norm();
    const double dot = previous * next;
    double angle = (crossNorm == 0.0 && dot == 0.0 ? 0.0 : std::atan2(crossNorm, dot)) * kDegree;
    if (cross * normal > 0.0)
      angle = 360.0 - angle;
    angles.push_back(angle);
  }
  return angles;
}

// The smallest and the largest angle, and the largest departure from the regular angle, are those
// of the list of every corner's angle to the bit, however close two corners' angles are and
// whatever the element's size.
TEST(Criteria, TheExtremeAnglesAreThoseOfEveryCorner)
{
  std::vector<std::pair<std::string, Corners>> cases = {
    {"square", kSquare},
    {"rhombus", kSkewed},
    {"arrowhead", kConcave},
    {"equilateral", kEquilateral},
    {"warped", kWarped},
    {"a repeated corner", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
    {"a corner moved by 1e-16", {{0, 0, 0}, {1, 0, 0}, {1 + 1e-16, 1, 0}, {0, 1, 0}}},
    {"a corner moved by 1e-15", {{0, 0, 0}, {1, 0, 0}, {1, 1 + 1e-15, 0}, {0, 1, 0}}},
    {"a kite of two near angles", {{0, 0, 0}, {1, 1e-12, 0}, {1, 1, 0}, {1e-12, 1, 0}}},
    {"a sliver", {{0, 0, 0}, {1, 0, 0}, {0.5, 1e-9, 0}}},
  };
  // Squares and triangles drawn at random around the regular ones, at sizes from a thousandth to a
  // thousand, bent by amounts from none to a third of their side, many within a few units of
  // rounding of each other; then elements so large or so small that their products of sides near
  // the ends of the doubles.
  std::mt19937 random(39);
  for (const double size : {1e-3, 1.0, 1e3})
    for (const double bend : {0.0, 1e-15, 1e-12, 1e-9, 1e-3, 0.3})
      for (int draw = 0; draw < 40; ++draw)
      {
        std::uniform_real_distribution<double> offset(-bend, bend);
        Corners quadrangle = {{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, size, 0}};
        Corners triangle = kEquilateral;
        for (auto& corner : quadrangle)
          for (double& x : corner)
            x += size * offset(random);
        for (auto& corner : triangle)
          for (double& x : corner)
            x = size * (x + offset(random));
        cases.emplace_back("drawn quadrangle", quadrangle);
        cases.emplace_back("drawn triangle", triangle);
      }
  for (const double scale : {1e140, 1e-70})
  {
    Corners far = kConcave;
    for (auto& corner : far)
      for (double& x : corner)
        x *= scale;
    cases.emplace_back("an arrowhead scaled by " + std::to_string(scale), far);
  }

  for (const auto& [name, corners] : cases)
  {
    SCOPED_TRACE(name);
    const std::vector<double> angles = CornerAngles(corners);
    const double regular = corners.size() == 3 ? 60.0 : 90.0;
    double departure = 0.0;
    for (const double angle : angles)
      departure = std::max(departure, std::abs(angle - regular));
    const auto engine = Load(corners);
    EXPECT_EQ(Measure("MinAngle", *engine), *std::min_element(angles.begin(), angles.end()));
    EXPECT_EQ(Measure("MaxAngle", *engine), *std::max_element(angles.begin(), angles.end()));
    EXPECT_EQ(Measure("Distorsion", *engine), std::min(departure, 180.0));
  }
}

TEST(Criteria, SeeTheFoldOfAConcaveQuadrangle)
{
  const auto concave = Load(kConcave);
  EXPECT_LT(Measure("Jacobian", *concave), 0.0);
  EXPECT_LT(Measure("GaussJacobian", *concave), 1.0);
  EXPECT_GT(Measure("Taper", *concave), 1.0);  // a corner triangle of negative area

  // A trapezium keeps its orientation but tapers: its Jacobian drops below 1 and stays positive.
  const auto trapezium = Load({{0, 0, 0}, {2, 0, 0}, {1.5, 1, 0}, {0.5, 1, 0}});
  const double jacobian = Measure("Jacobian", *trapezium);
  EXPECT_GT(jacobian, 0.0);
  EXPECT_LT(jacobian, 1.0);
  EXPECT_GT(Measure("Taper", *trapezium), 0.0);
}

TEST(Criteria, AreFoundByNameAndTellWhatTheyMeasure)
{
  EXPECT_EQ(VyrQelCriterionServices::GetNumberOfCriteria(), static_cast<int>(VyrQelCriterionServices::GetAllCriteria().size()));
  for (const VyrIQelCriterion* criterion : VyrQelCriterionServices::GetAllCriteria())
    EXPECT_EQ(VyrQelCriterionServices::GetCriterion(criterion->GetName()), criterion);
  VyrIQelCriterion* unknown = nullptr;
  EXPECT_EQ(VyrQelCriterionServices::GetCriterion("minangle", unknown), E_INVALIDARG);
  EXPECT_EQ(unknown, nullptr);

  const VyrIQelCriterion* minAngle = VyrQelCriterionServices::GetCriterion("MinAngle");
  EXPECT_FALSE(minAngle->IsLargerWorse());
  EXPECT_FALSE(minAngle->NeedsGeometry());
  EXPECT_TRUE(VyrQelCriterionServices::GetCriterion("VyrQelFaceDeviationCriterion")->NeedsGeometry());
  EXPECT_FALSE(VyrQelCriterionServices::GetCriterion("Taper")->IsAvailable(VyrQelConnectivityServices::GetConnectivity("TR3")));

  // Limits for no element type in particular exist for the criteria that the smoothing uses.
  for (const char* name : {"Distorsion", "AspectRatio", "WarpAngle"})
  {
    double first = 0.0, second = 0.0;
    EXPECT_EQ(VyrQelCriterionServices::GetCriterion(name)->GetDefaultLimits(nullptr, first, second), S_OK) << name;
  }
  double first = 0.0, second = 0.0;
  EXPECT_EQ(VyrQelCriterionServices::GetCriterion("MaxLength")->GetDefaultLimits(nullptr, first, second), E_FAIL);
}

TEST(Criteria, RefuseAnElementTheyCannotMeasure)
{
  const VyrIQelCriterion* taper = VyrQelCriterionServices::GetCriterion("Taper");
  double value = 7.0;
  EXPECT_EQ(taper->Evaluate(*Load(kEquilateral), value), E_NOTIMPL);
  EXPECT_EQ(value, 7.0);

  // All corners on one line: no angle can be told.
  EXPECT_EQ(VyrQelCriterionServices::GetCriterion("MinAngle")->Evaluate(*Load({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), value),
            E_FAIL);

  const VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  std::unique_ptr<VyrQelGeometricalEngine> empty(triangle->CreateGeometricalEngine());
  EXPECT_EQ(taper->Evaluate(*empty, value), E_INVALIDARG);
}

// Warp and skew are not told of a quadrangle whose split along a diagonal, or whose middle lines,
// have no length.
TEST(Criteria, WarpAndSkewRefuseACollapsedQuadrangle)
{
  double value = 7.0;
  // Two corners on one point: the split along the other diagonal has a triangle of no area.
  const Corners pinched = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}, {1, 1, 0.5}};
  EXPECT_EQ(VyrQelCriterionServices::GetCriterion("WarpAngle")->Evaluate(*Load(pinched), value), E_FAIL);
  // The four middles of the sides on one point: the middle lines have no length.
  const Corners folded = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}};
  EXPECT_EQ(VyrQelCriterionServices::GetCriterion("Skew")->Evaluate(*Load(folded), value), E_FAIL);
  EXPECT_EQ(value, 7.0);
}

TEST(Criteria, MeasureSolids)
{
  // The regular tetrahedron rates 1, a flattened one nearly 0; a tetrahedron turned inside out is
  // invalid.
  const double h = std::sqrt(2.0 / 3.0);
  const Corners regular = {{0, 0, 0}, {1, 0, 0}, {0.5, kHalfSqrt3, 0}, {0.5, kHalfSqrt3 / 3.0, h}};
  const VyrIQelConnectivity* tetrahedron = VyrQelConnectivityServices::GetConnectivity("TE4");
  std::unique_ptr<VyrQelGeometricalEngine> engine(tetrahedron->CreateGeometricalEngine());
  std::vector<const double*> nodes;
  for (const auto& corner : regular)
    nodes.push_back(corner.data());
  ASSERT_EQ(engine->Init(nodes.data()), S_OK);
  EXPECT_NEAR(Measure("ShapeFactor", *engine), 1.0, 1e-9);
  EXPECT_NEAR(Measure("MinAngle", *engine), 60.0, 1e-9);
  const double validity = Measure("ElementValidity", *engine);
  std::swap(nodes[1], nodes[2]);
  ASSERT_EQ(engine->Init(nodes.data()), S_OK);
  EXPECT_NE(Measure("ElementValidity", *engine), validity);
  EXPECT_NEAR(std::abs(Measure("ShapeFactorSigned", *engine)), 1.0, 1e-9);
  // A simplex maps the reference one affinely: its Jacobian ratio is its orientation alone.
  EXPECT_EQ(Measure("Jacobian", *engine), -1.0);
  std::swap(nodes[1], nodes[2]);
  ASSERT_EQ(engine->Init(nodes.data()), S_OK);
  EXPECT_EQ(Measure("Jacobian", *engine), 1.0);

  // A pyramid on the unit square: valid with its apex anywhere on the side its base turns to, even
  // leaning out past a side, and folded when the apex lies in the base's plane or beyond it.
  const VyrIQelConnectivity* pyramid = VyrQelConnectivityServices::GetConnectivity("PY5");
  std::unique_ptr<VyrQelGeometricalEngine> roof(pyramid->CreateGeometricalEngine());
  const struct
  {
    const char* Name;
    std::array<double, 3> Apex;
    double Validity;
  } apexes[] = {{"above the centre", {0.5, 0.5, 0.5}, 0.0},
                {"above a corner", {0.1, 0.1, 2.0}, 0.0},
                {"below the base", {0.5, 0.5, -0.5}, 2.0},
                {"in the plane of the base", {0.5, 0.5, 0.0}, 2.0},
                {"leaning out past a side", {1.6, 0.5, 0.1}, 0.0}};
  for (const auto& apex : apexes)
  {
    SCOPED_TRACE(apex.Name);
    const Corners corners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, apex.Apex};
    nodes.clear();
    for (const auto& corner : corners)
      nodes.push_back(corner.data());
    ASSERT_EQ(roof->Init(nodes.data()), S_OK);
    EXPECT_EQ(Measure("ElementValidity", *roof), apex.Validity);
  }

  // The unit cube: undistorted, a Jacobian of 1 everywhere.
  const Corners cube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const VyrIQelConnectivity* hexahedron = VyrQelConnectivityServices::GetConnectivity("HE8");
  std::unique_ptr<VyrQelGeometricalEngine> box(hexahedron->CreateGeometricalEngine());
  nodes.clear();
  for (const auto& corner : cube)
    nodes.push_back(corner.data());
  ASSERT_EQ(box->Init(nodes.data()), S_OK);
  EXPECT_NEAR(Measure("Distorsion", *box), 0.0, 1e-9);
  EXPECT_NEAR(Measure("GaussJacobian", *box), 1.0, 1e-9);
  EXPECT_NEAR(Measure("Jacobian", *box), 1.0, 1e-9);
  EXPECT_EQ(Measure("ElementValidity", *box), 0.0);
}
}  // namespace
