// Geometrical engines measured on elements whose angles, areas and normals are known from geometry.
#include "VyrQelGeometricalEngine.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelShapeFunction.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElementTessellation.h"
#include "VyrQelGeometricalEnginePub.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

const double kHalfSlope = std::atan2(1.0, 2.0) * 180.0 / std::numbers::pi;

std::unique_ptr<VyrQelGeometricalEngine> Load(const char* connectivity, const std::vector<Point>& nodes)
{
  VyrIQelConnectivity* kind = VyrQelConnectivityServices::GetConnectivity(connectivity);
  EXPECT_NE(kind, nullptr) << connectivity;
  std::unique_ptr<VyrQelGeometricalEngine> engine(kind->CreateGeometricalEngine());
  std::vector<const double*> coordinates;
  for (const Point& p : nodes)
    coordinates.push_back(p.data());
  EXPECT_EQ(engine->Init(coordinates.data()), S_OK);
  return engine;
}

std::vector<double> Angles(VyrQelGeometricalEngine& engine)
{
  int count = 0;
  const double* angles = nullptr;
  EXPECT_EQ(engine.GetNodesInteriorAngles(0, count, angles), S_OK);
  return std::vector<double>(angles, angles + count);
}

struct SurfaceCase
{
  std::string name;
  const char* connectivity;
  std::vector<Point> nodes;
  double area;
  std::vector<double> angles;
  Point normal;  // unit main normal
  double height;
  double shortest;  // edge, along its nodes
  double longest;
};

// Flat elements: areas, angles (degrees) and normals from elementary geometry.
std::vector<SurfaceCase> SurfaceCases()
{
  const double s3 = std::sqrt(3.0);
  return {
      {"unit square",
       "QD4",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       1.0,
       {90, 90, 90, 90},
       {0, 0, 1},
       1.0,
       1.0,
       1.0},
      {"equilateral triangle",
       "TR3",
       {{0, 0, 0}, {1, 0, 0}, {0.5, s3 / 2, 0}},
       s3 / 4,
       {60, 60, 60},
       {0, 0, 1},
       s3 / 2,
       1.0,
       1.0},
      // A parallelogram of base 2 and height 1 leaning by 45 degrees; its slanted sides are sqrt(2) apart.
      {"skewed quadrangle",
       "QD4",
       {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 1, 0}},
       2.0,
       {45, 135, 45, 135},
       {0, 0, 1},
       1.0,
       std::sqrt(2.0),
       2.0},
      // An arrowhead whose corner (1, 1) points inwards: interior angles 45 - a, 2a, 45 - a and 270
      // with a = atan(1/2); area 1 by the shoelace formula.
      {"concave quadrangle",
       "QD4",
       {{0, 0, 0}, {2, 1, 0}, {0, 2, 0}, {1, 1, 0}},
       1.0,
       {45 - kHalfSlope, 2 * kHalfSlope, 45 - kHalfSlope, 270},
       {0, 0, 1},
       std::sqrt(2.0),
       std::sqrt(2.0),
       std::sqrt(5.0)},
      // The square standing in the plane x = 0, numbered so that it faces -x.
      {"square facing -x",
       "QD4",
       {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}},
       1.0,
       {90, 90, 90, 90},
       {-1, 0, 0},
       1.0,
       1.0,
       1.0},
      {"square with mid nodes",
       "QD8",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0, 0}, {1, 0.5, 0}, {0.5, 1, 0}, {0, 0.5, 0}},
       1.0,
       {90, 90, 90, 90},
       {0, 0, 1},
       1.0,
       1.0,
       1.0},
      {"right triangle with mid nodes",
       "TR6",
       {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       2.0,
       {90, 45, 45},
       {0, 0, 1},
       std::sqrt(2.0),
       2.0,
       2.0 * std::sqrt(2.0)},
  };
}
}  // namespace

TEST(GeometricalEngine, FlatElementsHaveTheirKnownAreasAnglesAndNormals)
{
  for (const SurfaceCase& c : SurfaceCases())
  {
    SCOPED_TRACE(c.name);
    auto engine = Load(c.connectivity, c.nodes);
    EXPECT_NEAR(engine->GetMainAreas()[0], c.area, 1e-12);
    const double* normal = engine->GetNormals(1);
    ASSERT_NE(normal, nullptr);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(normal[k], c.normal[static_cast<std::size_t>(k)], 1e-12);
    const std::vector<double> angles = Angles(*engine);
    ASSERT_EQ(angles.size(), c.angles.size());
    for (std::size_t i = 0; i < angles.size(); ++i)
      EXPECT_NEAR(angles[i], c.angles[i], 1e-9) << "corner " << i;
    EXPECT_NEAR(engine->GetHeight(), c.height, 1e-12);
    EXPECT_NEAR(engine->GetSmallestSize(), c.shortest, 1e-12);
    EXPECT_NEAR(engine->GetLargestSize(), c.longest, 1e-12);
    // A linear element's edges run from each node to the next.
    if (engine->GetNumberOfNodes() == engine->GetConnectivity()->GetNumberOfCornerNodes())
    {
      const std::size_t count = c.nodes.size();
      const double* edges = engine->GetEdges();
      ASSERT_NE(edges, nullptr);
      for (std::size_t e = 0; e < count; ++e)
        for (std::size_t k = 0; k < 3; ++k)
          EXPECT_EQ(edges[3 * e + k], c.nodes[(e + 1) % count][k] - c.nodes[e][k]) << "edge " << e;
    }
  }
}

// The angle at one corner is the list's to the bit, asked on a fresh load or after the list.
TEST(GeometricalEngine, TheAngleAtOneCornerIsTheListsAngle)
{
  std::vector<std::pair<std::string, std::vector<Point>>> elements;
  std::vector<const char*> connectivities;
  for (const SurfaceCase& c : SurfaceCases())
  {
    elements.emplace_back(c.name, c.nodes);
    connectivities.push_back(c.connectivity);
  }
  elements.emplace_back("concave quadrangle", std::vector<Point>{{0, 0, 0}, {2, 1, 0}, {0, 2, 0}, {1, 1, 0}});
  connectivities.push_back("QD4");
  elements.emplace_back("warped quadrangle", std::vector<Point>{{0, 0, 0.5}, {1, 0, -0.5}, {1, 1, 0.5}, {0, 1, -0.5}});
  connectivities.push_back("QD4");
  elements.emplace_back("cube", std::vector<Point>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
  connectivities.push_back("HE8");
  for (std::size_t n = 0; n < elements.size(); ++n)
  {
    SCOPED_TRACE(elements[n].first);
    const std::vector<double> list = Angles(*Load(connectivities[n], elements[n].second));
    ASSERT_FALSE(list.empty());
    auto listed = Load(connectivities[n], elements[n].second);
    Angles(*listed);
    const int count = static_cast<int>(list.size());
    for (int i = 0; i < count; ++i)
    {
      double angle = -1.0;
      EXPECT_EQ(Load(connectivities[n], elements[n].second)->GetNodeInteriorAngle(i, angle), S_OK);
      EXPECT_EQ(angle, list[static_cast<std::size_t>(i)]) << "corner " << i << ", fresh";
      EXPECT_EQ(listed->GetNodeInteriorAngle(i, angle), S_OK);
      EXPECT_EQ(angle, list[static_cast<std::size_t>(i)]) << "corner " << i << ", after the list";
    }
    double angle = 0.0;
    EXPECT_EQ(listed->GetNodeInteriorAngle(-1, angle), E_INVALIDARG);
    EXPECT_EQ(listed->GetNodeInteriorAngle(count, angle), E_INVALIDARG);
  }
  // A line has no interior angle.
  double angle = 0.0;
  EXPECT_EQ(Load("BAR", {{0, 0, 0}, {1, 0, 0}})->GetNodeInteriorAngle(0, angle), S_FALSE);
}

TEST(GeometricalEngine, ConcaveCornerHasANegativeCornerArea)
{
  auto engine = Load("QD4", {{0, 0, 0}, {2, 1, 0}, {0, 2, 0}, {1, 1, 0}});
  const double* areas = engine->GetMainAreas();
  EXPECT_GT(areas[1], 0.0);
  EXPECT_GT(areas[2], 0.0);
  EXPECT_GT(areas[3], 0.0);
  EXPECT_LT(areas[4], 0.0);
}

// A square whose corners 0 and 2 are lifted by h and 1 and 3 lowered by h: by symmetry its main normal
// is +z and every corner angle is acos(4h^2 / (1 + 4h^2)), 60 degrees for h = 1/2; its surface is the
// saddle z = h (1 - 2x)(1 - 2y), of area 1/4 of the integral of sqrt(1 + s^2 + t^2) over [-1, 1]^2.
TEST(GeometricalEngine, WarpedQuadrangleKeepsItsSymmetry)
{
  const double h = 0.5;
  auto engine = Load("QD4", {{0, 0, h}, {1, 0, -h}, {1, 1, h}, {0, 1, -h}});
  const double* normal = engine->GetNormals(1);
  ASSERT_NE(normal, nullptr);
  EXPECT_NEAR(normal[0], 0.0, 1e-12);
  EXPECT_NEAR(normal[1], 0.0, 1e-12);
  EXPECT_NEAR(normal[2], 1.0, 1e-12);
  for (double angle : Angles(*engine))
    EXPECT_NEAR(angle, 60.0, 1e-9);

  double saddle = 0.0;
  const int n = 400;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
    {
      const double s = -1.0 + (i + 0.5) * 2.0 / n, t = -1.0 + (j + 0.5) * 2.0 / n;
      saddle += std::sqrt(1.0 + s * s + t * t) * (2.0 / n) * (2.0 / n);
    }
  EXPECT_NEAR(engine->GetMainAreas()[0], saddle / 4.0, 1e-3 * saddle / 4.0);
  EXPECT_GT(engine->GetMainAreas()[0], 1.0);
}

// The unit cube and the corner tetrahedron of the unit cube, and their quadratic forms with straight
// edges: volumes 1 and 1/6, faces of area 1 and 1/2 (and sqrt(3)/2 for the slanted one).
TEST(GeometricalEngine, SolidsHaveTheirVolumesAndFaceAreas)
{
  std::vector<Point> cube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                             {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  auto hexa = Load("HE8", cube);
  EXPECT_NEAR(hexa->GetMainAreas()[0], 1.0, 1e-12);
  for (int f = 1; f <= 6; ++f)
    EXPECT_NEAR(hexa->GetMainAreas()[f], 1.0, 1e-12);
  EXPECT_NEAR(hexa->GetHeight(), 1.0, 1e-12);
  EXPECT_NEAR(hexa->GetCharacteristicSize(), 1.0, 1e-12);
  for (double angle : Angles(*hexa))
    EXPECT_NEAR(angle, 90.0, 1e-9);

  std::vector<Point> tetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  auto linear = Load("TE4", tetra);
  EXPECT_NEAR(linear->GetMainAreas()[0], 1.0 / 6.0, 1e-12);
  EXPECT_NEAR(linear->GetMainAreas()[3], std::sqrt(3.0) / 2.0, 1e-12);

  // Mid nodes in the middle of each edge, in edge order 0-1, 1-2, 2-0, 0-3, 1-3, 2-3.
  std::vector<Point> tetra10 = tetra;
  const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  for (const auto& e : edges)
    tetra10.push_back({(tetra[e[0]][0] + tetra[e[1]][0]) / 2, (tetra[e[0]][1] + tetra[e[1]][1]) / 2,
                       (tetra[e[0]][2] + tetra[e[1]][2]) / 2});
  auto quadratic = Load("TE10", tetra10);
  EXPECT_NEAR(quadratic->GetMainAreas()[0], 1.0 / 6.0, 1e-12);
  // The lowest corner is the origin, under the slanted face: 1 / sqrt(3).
  EXPECT_NEAR(quadratic->GetHeight(), 1.0 / std::sqrt(3.0), 1e-12);
}

namespace
{
// Stands for points on a support: the engine only hands them back to the access.
struct SupportPoint
{
  Point xyz;
};

class TestPointAccess : public VyrQelGeometricalEnginePub::PointAccess
{
public:
  HRESULT GetCoordinates(const VyrQelPointOnSupport* point, double xyz[3]) const override
  {
    const auto* p = reinterpret_cast<const SupportPoint*>(point);
    std::copy(p->xyz.begin(), p->xyz.end(), xyz);
    return S_OK;
  }
  HRESULT GetNormal(const VyrQelPointOnSupport*, VyrQelTessGeometry*, double normal[3]) const override
  {
    normal[0] = 0.0;
    normal[1] = 0.0;
    normal[2] = 1.0;
    return S_OK;
  }
};
}  // namespace

TEST(GeometricalEngine, PublicEngineReadsPointsOnASupport)
{
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  std::unique_ptr<VyrQelGeometricalEnginePub> engine(triangle->CreateGeometricalEnginePub());
  SupportPoint corners[3] = {{{0, 0, 0}}, {{2, 0, 0}}, {{0, 2, 0}}};
  VyrQelPointOnSupport* points[3];
  for (int i = 0; i < 3; ++i)
    points[i] = reinterpret_cast<VyrQelPointOnSupport*>(&corners[i]);

  const auto* installed = VyrQelGeometricalEnginePub::GetPointAccess();
  VyrQelGeometricalEnginePub::SetPointAccess(nullptr);
  EXPECT_EQ(engine->Init(points), E_UNEXPECTED);
  TestPointAccess access;
  VyrQelGeometricalEnginePub::SetPointAccess(&access);
  ASSERT_EQ(engine->Init(points), S_OK);
  EXPECT_NEAR(engine->GetMainAreas()[0], 2.0, 1e-12);
  EXPECT_EQ(engine->GetPoint(1), points[1]);

  // Moving a node to another point changes the measures.
  SupportPoint moved = {{4, 0, 0}};
  ASSERT_EQ(engine->SetCoordinates(1, reinterpret_cast<VyrQelPointOnSupport*>(&moved)), S_OK);
  EXPECT_NEAR(engine->GetMainAreas()[0], 4.0, 1e-12);
  double normal[3];
  ASSERT_EQ(engine->GetGeometryNormal(0, normal), S_OK);
  EXPECT_EQ(normal[2], 1.0);
  EXPECT_EQ(engine->GetGeometryNormal(3, normal), E_INVALIDARG);
  VyrQelGeometricalEnginePub::SetPointAccess(installed);
}

namespace
{
// Every measure of a loaded engine, in one list; the unit main normal is read first so that the
// area, the corners and the box are taken after it, as the optimiser asks for them.
std::vector<double> Measures(VyrQelGeometricalEngine& engine)
{
  std::vector<double> values;
  auto add = [&values](const double* from, int count) {
    if (from)
      values.insert(values.end(), from, from + count);
    else
      values.push_back(-1.0);
  };
  const bool surface = engine.GetDimension() == 2;
  const int corners = engine.GetConnectivity()->GetNumberOfCornerNodes();
  if (surface)
    add(engine.GetUnitMainNormal(), 3);
  add(engine.GetCenter(), 3);
  add(engine.GetBoxCoordinates(), 6);
  add(engine.GetMainAreas(), surface ? 1 + corners : 1);
  if (surface)
  {
    add(engine.GetNormals(0), 3 * (1 + corners));
    add(engine.GetNormals(1), 3 * (1 + corners));
  }
  int count = 0;
  const double* angles = nullptr;
  if (engine.GetNodesInteriorAngles(0, count, angles) == S_OK)
    add(angles, count);
  values.insert(values.end(), {engine.GetHeight(), engine.GetSmallestSize(), engine.GetLargestSize(),
                               engine.GetCharacteristicSize()});
  return values;
}
}  // namespace

TEST(GeometricalEngine, MeasuresAfterAMoveAreThoseOfAFreshLoad)
{
  struct MoveCase
  {
    const char* connectivity;
    std::vector<Point> nodes;
    int moved;
    Point to;
  };
  const std::vector<MoveCase> cases = {
      {"TR3", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 2, {0.5, 1.5, 0.25}},
      {"QD4", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 2, {1.5, 1.25, 0.5}},
      {"QD4", {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 1, 0}}, 0, {1, 0.5, 0}},  // turns concave
      {"TR6", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 4, {1.25, 1.25, 0.5}},
      {"QD8",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0, 0}, {1, 0.5, 0}, {0.5, 1, 0}, {0, 0.5, 0}},
       5,
       {1.25, 0.5, 0.25}},
      {"HE8",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
       6,
       {1.5, 1.25, 1.5}},
  };
  for (const MoveCase& c : cases)
  {
    SCOPED_TRACE(std::string(c.connectivity) + " moving node " + std::to_string(c.moved));
    std::vector<Point> after = c.nodes;
    after[static_cast<std::size_t>(c.moved)] = c.to;
    const std::vector<double> fresh = Measures(*Load(c.connectivity, after));
    // The corners' angles and normals asked before anything else, the area after them: the same.
    {
      auto engine = Load(c.connectivity, after);
      int count = 0;
      const double* angles = nullptr;
      engine->GetNodesInteriorAngles(0, count, angles);
      engine->GetNormals(1);
      EXPECT_EQ(Measures(*engine), fresh);
    }

    // Measures taken before the move, some or all, must not survive it.
    for (const bool readAllBefore : {false, true})
    {
      auto engine = Load(c.connectivity, c.nodes);
      if (readAllBefore)
        Measures(*engine);
      else if (engine->GetDimension() == 2)
        engine->GetUnitMainNormal();
      ASSERT_EQ(engine->SetCoordinates(c.moved, c.to.data()), S_OK);
      EXPECT_EQ(Measures(*engine), fresh);
      // And loading the first element again gives back its own measures.
      std::vector<const double*> coordinates;
      for (const Point& p : c.nodes)
        coordinates.push_back(p.data());
      ASSERT_EQ(engine->Init(coordinates.data()), S_OK);
      EXPECT_EQ(Measures(*engine), Measures(*Load(c.connectivity, c.nodes)));
    }
  }
}

// The Jacobian determinant scales with the element's size to the power of its dimension and changes sign
// with a mirrored solid; an engine without nodes gives none.
TEST(GeometricalEngine, JacobianScalesWithSizeAndTurnsWithAMirror)
{
  std::vector<Point> cube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                             {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const auto scaled = [](std::vector<Point> nodes, double factor) {
    for (Point& p : nodes)
      for (double& x : p)
        x *= factor;
    return nodes;
  };
  const auto jacobian = [](const char* connectivity, const std::vector<Point>& nodes) {
    double determinant = -1.0;
    EXPECT_EQ(Load(connectivity, nodes)->ComputeJacobian(0.25, 0.25, 0.25, determinant), S_OK)
        << connectivity;
    return determinant;
  };
  const double unit = jacobian("HE8", cube);
  EXPECT_GT(unit, 0.0);
  EXPECT_NEAR(jacobian("HE8", scaled(cube, 2.0)), 8.0 * unit, 1e-9);
  std::vector<Point> mirrored = cube;
  for (Point& p : mirrored)
    p[2] = -p[2];
  EXPECT_NEAR(jacobian("HE8", mirrored), -unit, 1e-9);

  std::vector<Point> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const double flat = jacobian("QD4", square);
  EXPECT_GT(flat, 0.0);
  EXPECT_NEAR(jacobian("QD4", scaled(square, 3.0)), 9.0 * flat, 1e-9);

  const double bar = jacobian("BAR", {{0, 0, 0}, {1, 0, 0}});
  EXPECT_GT(bar, 0.0);
  EXPECT_NEAR(jacobian("BAR", {{0, 0, 0}, {0, 5, 0}}), 5.0 * bar, 1e-9);
}
