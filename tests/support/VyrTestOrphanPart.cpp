/*
 * Puts a triangle mesh under a mesh part, measures what a mesher makes of it, and builds simple
 * triangle meshes to start from. The constructor wraps the triangles in a surface, a holder and a
 * path, which becomes the part's support, and stores the sizing rules as text on the part. A test
 * then takes the mesher from the feature, runs it, and reads the result back as a total area and a
 * distance check against the original triangles. Vertices and triangles of those meshes are
 * numbered from 1.
 */
#include "VyrTestOrphanPart.h"

#include "VyrIPolySurface.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrObject.h"
#include "VyrPolyMeshImpl.h"
#include "VyrQelElement.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelPolySurface.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrUnicodeString.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

VyrTestOrphanPart::VyrTestOrphanPart(std::unique_ptr<VyrIPolyMesh> triangles, double size)
{
  surface = new VyrIPolySurface(std::move(triangles), nullptr, nullptr, nullptr);
  holder = new VyrQelPolySurface(surface);
  support = new VyrQelPath(std::vector<VyrBaseUnknown*>{holder});
  VyrQelMeshManagerServices::CreateManager(manager);
  feature = new VyrObject("VyrQelOrphanRulesMesher_Memory");
  manager->CreateMeshPart("orphan", "2D", feature, part);
  part->SetSupport(support);

  VyrQelRulesSet* rules = nullptr;
  // If the template cannot be built, the part is still there but carries no "SurfaceMeshRule"
  // parameter.
  if (SUCCEEDED(VyrQelRulesSetServicesPrivate::BuildFromTemplate("VyrQelStMeshTriaTemplate", rules)) && rules)
  {
    // The size is set before the rules are turned into text, because the part is given the text
    // and not the rules object.
    VyrQelRulesSetServicesPrivate::SetSize(rules, size, 1);
    VyrUnicodeString text;
    VyrQelRulesSetServicesPrivate::WriteToBuffer(rules, text);
    part->SetParameter("Mesh", "SurfaceMeshRule", text);
    rules->Release();
  }
}

VyrTestOrphanPart::~VyrTestOrphanPart()
{
  // The part goes first and the objects it was built on follow, with the path, the holder and the
  // surface released from the outside in.
  part->Release();
  manager->Release();
  feature->Release();
  support->Release();
  holder->Release();
  surface->Release();
}

VyrIQelMesher* VyrTestOrphanPart::Mesher() const
{
  VyrIQelMesher* mesher = nullptr;
  if (FAILED(feature->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher))))
    return nullptr;
  return mesher;
}

double VyrTestOrphanPart::ElementArea() const
{
  double area = 0.0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    VyrIQelConnectivity* connectivity = element->GetConnectivity();
    // Elements of other dimensions are passed over, so bars or points in the part add nothing to
    // the sum.
    if (!connectivity || connectivity->GetDimension() != 2)
      continue;
    VyrQelGeometricalEngine* engine = connectivity->GetGeometricalEngine();
    // The engine is obtained from the connectivity, not from the element, so it must be set to
    // this element before its area is read. An element whose engine fails adds nothing, which
    // shows as a total that is too small.
    if (engine && SUCCEEDED(engine->Init(element)))
      area += engine->GetMainAreas()[0];
  }
  return area;
}

namespace
{
using Point = std::array<double, 3>;

Point Sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The distance from p to the triangle (a, b, c).
double DistanceToTriangle(const Point& p, const Point& a, const Point& b, const Point& c)
{
  // Finds v and w so that a + v ab + w ac is the foot of p on the triangle's plane. For a =
  // (0,0,0), b = (1,0,0), c = (0,1,0) and p = (0.25,0.25,2), both come out as 0.25, the foot is
  // (0.25,0.25,0) and the distance 2.
  const Point ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
  const double d00 = Dot(ab, ab), d01 = Dot(ab, ac), d11 = Dot(ac, ac), d20 = Dot(ap, ab), d21 = Dot(ap, ac);
  // Equals four times the squared area of the triangle, so the tests below keep a triangle without
  // area from causing a division by zero.
  const double det = d00 * d11 - d01 * d01;
  double v = det > 0 ? (d11 * d20 - d01 * d21) / det : 0.0;
  double w = det > 0 ? (d00 * d21 - d01 * d20) / det : 0.0;
  if (v < 0 || w < 0 || v + w > 1)
  {
    // Outside: the nearest of the three sides.
    auto side = [&](const Point& s, const Point& e) {
      const Point d = Sub(e, s);
      // Clamping keeps the foot between the two ends: for the side from (0,0,0) to (1,0,0) and p =
      // (2,0,0), t falls from 2 to 1 and the distance is 1. The tiny lower bound prevents 0/0 when
      // both ends coincide.
      const double t = std::clamp(Dot(Sub(p, s), d) / std::max(Dot(d, d), 1e-300), 0.0, 1.0);
      const Point q = {s[0] + t * d[0], s[1] + t * d[1], s[2] + t * d[2]};
      return std::sqrt(Dot(Sub(p, q), Sub(p, q)));
    };
    return std::min({side(a, b), side(b, c), side(c, a)});
  }
  const Point q = {a[0] + v * ab[0] + w * ac[0], a[1] + v * ab[1] + w * ac[1], a[2] + v * ab[2] + w * ac[2]};
  return std::sqrt(Dot(Sub(p, q), Sub(p, q)));
}
}  // namespace

bool VyrTestOrphanPart::NodesOnSurface(double tolerance) const
{
  const VyrIPolyMesh* mesh = surface->GetMesh();
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
  {
    const Point p = {node->GetCoordinates()[0], node->GetCoordinates()[1], node->GetCoordinates()[2]};
    double nearest = std::numeric_limits<double>::max();
    // Stops at the first triangle that is near enough, so `nearest` need not be the true minimum.
    // A node that fails has been tried against the whole surface. A part without nodes passes, so
    // a test should also make sure that something was meshed.
    for (int t = 1; t <= mesh->GetNbTriangles() && nearest > tolerance; ++t)
    {
      int v[3];
      mesh->GetTriangle(t, v);
      Point corners[3];
      for (int k = 0; k < 3; ++k)
        mesh->GetPosition(v[k], corners[k].data());
      nearest = std::min(nearest, DistanceToTriangle(p, corners[0], corners[1], corners[2]));
    }
    if (nearest > tolerance)
      return false;
  }
  return true;
}

// Needs n of at least 1, as the coordinates are divided by it.
std::unique_ptr<VyrIPolyMesh> VyrTestSquareMesh(int n)
{
  auto mesh = VyrPolyMeshImpl::New();
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
    {
      const double xyz[3] = {double(i) / n, double(j) / n, 0.0};
      mesh->AddVertex(xyz);
    }
  // Matches the order in which the vertices were added, row by row and starting at 1: with n = 2,
  // at(1, 1) is 1 * 3 + 1 + 1 = 5, the centre.
  auto at = [n](int i, int j) { return j * (n + 1) + i + 1; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
    {
      // Both triangles use the diagonal from (i, j) and turn the same way, so their normals point
      // along +z.
      mesh->AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      mesh->AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  return mesh;
}

std::unique_ptr<VyrIPolyMesh> VyrTestCubeMesh(int n)
{
  auto mesh = VyrPolyMeshImpl::New();
  std::map<std::array<int, 3>, int> numbers;  // grid point -> vertex number, shared along the edges
  // Looks points up by their whole grid numbers, which compare exactly where divided coordinates
  // might not. Sides that meet thus share vertices and the surface is closed: n = 2 gives 26
  // vertices and 48 triangles.
  auto vertex = [&](const std::array<int, 3>& g) {
    const auto found = numbers.find(g);
    if (found != numbers.end())
      return found->second;
    const double xyz[3] = {double(g[0]) / n, double(g[1]) / n, double(g[2]) / n};
    return numbers[g] = mesh->AddVertex(xyz);
  };
  // Each side: the axis it is normal to, where it lies (0 or n) and the two axes it spans, in the
  // order that makes their cross product point outwards.
  struct Side
  {
    int normal, level, u, v;
  };
  // In the first entry the side z = 0 spans y and then x; y cross x is -z, which points out of the
  // cube. Swapping the last two numbers of an entry would turn that side inwards.
  const Side sides[6] = {{2, 0, 1, 0}, {2, 1, 0, 1}, {1, 0, 0, 2}, {1, 1, 2, 0}, {0, 0, 2, 1}, {0, 1, 1, 2}};
  for (const Side& s : sides)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
      {
        auto at = [&](int a, int b) {
          std::array<int, 3> g{};
          g[static_cast<std::size_t>(s.normal)] = s.level * n;
          g[static_cast<std::size_t>(s.u)] = a;
          g[static_cast<std::size_t>(s.v)] = b;
          return vertex(g);
        };
        mesh->AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        mesh->AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
  return mesh;
}

std::unique_ptr<VyrIPolyMesh> VyrTestSphereMesh(double radius, int levels)
{
  std::vector<Point> points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  std::vector<std::array<int, 3>> triangles = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                               {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
  for (int level = 0; level < levels; ++level)
  {
    // Started afresh at each level, since the edges just split do not occur again.
    std::map<std::pair<int, int>, int> middles;
    auto middle = [&](int a, int b) {
      // Sorting the ends gives an edge one key whichever way it is walked, so the two triangles
      // beside it share the new point instead of leaving a crack.
      const auto key = std::minmax(a, b);
      const auto found = middles.find(key);
      if (found != middles.end())
        return found->second;
      Point m = {points[a][0] + points[b][0], points[a][1] + points[b][1], points[a][2] + points[b][2]};
      const double length = std::sqrt(Dot(m, m));
      // Scaling the sum to length 1 puts the midpoint on the unit sphere without halving it first:
      // (1,0,0) and (0,1,0) give about (0.707, 0.707, 0).
      points.push_back({m[0] / length, m[1] / length, m[2] / length});
      return middles[key] = static_cast<int>(points.size()) - 1;
    };
    std::vector<std::array<int, 3>> finer;
    for (const auto& t : triangles)
    {
      const int ab = middle(t[0], t[1]), bc = middle(t[1], t[2]), ca = middle(t[2], t[0]);
      // Three corner triangles and the middle one, all turning like the parent. Each level
      // multiplies the count by four, so two levels make 8 * 16 = 128 triangles.
      finer.insert(finer.end(), {{t[0], ab, ca}, {ab, t[1], bc}, {ca, bc, t[2]}, {ab, bc, ca}});
    }
    triangles.swap(finer);
  }
  auto mesh = VyrPolyMeshImpl::New();
  for (const Point& p : points)
  {
    const double xyz[3] = {radius * p[0], radius * p[1], radius * p[2]};
    mesh->AddVertex(xyz);
  }
  // The points are indexed from 0 but the mesh numbers its vertices from 1.
  for (const auto& t : triangles)
    mesh->AddTriangle(t[0] + 1, t[1] + 1, t[2] + 1);
  return mesh;
}
