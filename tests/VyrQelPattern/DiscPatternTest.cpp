// The disc pattern on faces of the flat plate bounded by one loop of n boundary nodes: each small
// boundary gets its fixed pattern, larger ones rings of quadrangles around a grid, and what is
// made closes the face exactly: its elements cover the polygon's area, all turning like the loop,
// with Euler's formula of a disc. A boundary that no pattern fits leaves the face as it was.
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPatDisc.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelTessCurve.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Points = std::vector<std::array<double, 2>>;

// A face whose boundary is the closed polygon of the points, counterclockwise, in two edge
// partitions between vertices at points 0 and n / 2; every point is a boundary node.
struct LoopFace
{
  // With `hole`, a closed edge partition round a small square inside is a second loop.
  explicit LoopFace(const Points& points, bool hole = false)
  {
    if (!flat.IsReady())
      return;
    VyrTestStudio& test = flat.test;
    const int n = static_cast<int>(points.size());
    unsigned int tag = 100;
    const int cornerAt[2] = {0, n / 2};
    VyrQelExtIStPartition0D* vertices[2] = {};
    std::vector<VyrQelStNode*> nodes(points.size(), nullptr);
    for (int c = 0; c < 2; ++c)
    {
      vertices[c] = new VyrQelExtIStPartition0D();
      vertices[c]->SetTag(++tag);
      vertices[c]->Initialize(test.studio, 0, nullptr, nullptr);
      vertices[c]->Release();
      nodes[static_cast<std::size_t>(cornerAt[c])] =
          OnFace(vertices[c], points[static_cast<std::size_t>(cornerAt[c])]);
    }
    std::vector<VyrIQelStPartition*> fathers;
    std::vector<int> orientations;
    for (int c = 0; c < 2; ++c)
    {
      const int from = cornerAt[c];
      const int to = c == 0 ? cornerAt[1] : n;
      auto* line = new VyrQelExtIStPartition1D();
      line->SetTag(++tag);
      VyrIQelStPartition* ends[2] = {vertices[c], vertices[1 - c]};
      int both[2] = {1, 1};
      line->Initialize(test.studio, 2, ends, both);
      line->Release();
      std::vector<double> xyz;
      for (int p = from; p <= to; ++p)
      {
        const auto& q = points[static_cast<std::size_t>(p % n)];
        xyz.insert(xyz.end(), {q[0], q[1], 0.0});
      }
      auto* curve = new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr);
      line->SetGeometry(curve);
      curve->Release();
      std::vector<VyrQelStNode*> chain = {nodes[static_cast<std::size_t>(from)]};
      for (int p = from + 1; p < to; ++p)
      {
        nodes[static_cast<std::size_t>(p)] = OnLine(line, points[static_cast<std::size_t>(p)]);
        chain.push_back(nodes[static_cast<std::size_t>(p)]);
      }
      chain.push_back(nodes[static_cast<std::size_t>(to % n)]);
      for (std::size_t e = 0; e + 1 < chain.size(); ++e)
        test.EdgeBetween(line, chain[e], chain[e + 1]);
      fathers.push_back(line);
      orientations.push_back(1);
    }
    if (hole)
    {
      auto* ring = new VyrQelExtIStPartition1D();
      ring->SetTag(++tag);
      ring->Initialize(test.studio, 0, nullptr, nullptr);
      ring->Release();
      const double square[15] = {49, 24, 0, 49, 26, 0, 51, 26, 0, 51, 24, 0, 49, 24, 0};
      auto* curve = new VyrQelTessCurve(5, square, 1, nullptr);
      curve->SetClose();
      ring->SetGeometry(curve);
      curve->Release();
      fathers.push_back(ring);
      orientations.push_back(1);
    }
    face = new VyrQelExtIStPartition2D();
    face->SetTag(++tag);
    face->Initialize(test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                     orientations.data());
    face->Release();
  }

  VyrQelStNode* OnFace(VyrQelExtIStPartition* partition, const std::array<double, 2>& p)
  {
    return flat.NodeOn(partition, p[0], p[1]);
  }

  static VyrQelStNode* OnLine(VyrQelExtIStPartition1D* line, const std::array<double, 2>& p)
  {
    return VyrTestFlatStudio::NodeOnLine(line, p[0], p[1]);
  }

  VyrTestFlatStudio flat;
  VyrQelExtIStPartition2D* face = nullptr;
};

// n points on an ellipse about (50, 25), counterclockwise.
Points Oval(int n, double rx = 12.0, double ry = 12.0)
{
  Points points;
  for (int k = 0; k < n; ++k)
  {
    const double a = 2.0 * std::numbers::pi * k / n;
    points.push_back({50.0 + rx * std::cos(a), 25.0 + ry * std::sin(a)});
  }
  return points;
}

double PolygonArea(const Points& points)
{
  double area = 0.0;
  for (std::size_t k = 0; k < points.size(); ++k)
  {
    const auto& p = points[k];
    const auto& q = points[(k + 1) % points.size()];
    area += 0.5 * (p[0] * q[1] - q[0] * p[1]);
  }
  return area;
}

struct Census
{
  int triangles = 0;
  int quadrangles = 0;
  int others = 0;
  double area = 0.0;        // signed along the loop's turning sense
  double smallest = 1e300;  // the smallest signed element area
  std::vector<std::vector<const double*>> elements;
};

Census Take(VyrIQelStPartition* face, bool up)
{
  Census census;
  VyrQelStListOfObjects nodes(10);
  const double sign = up ? 1.0 : -1.0;
  for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
  {
    nodes.Reset();
    element->GetComposition(nodes);
    std::vector<const double*> p;
    for (int k = 0; k < nodes.GetNumberOf(); ++k)
      p.push_back(static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates());
    if (p.size() == 3)
      ++census.triangles;
    else if (p.size() == 4)
      ++census.quadrangles;
    else
      ++census.others;
    double area = 0.0;
    for (std::size_t k = 0; k < p.size(); ++k)
    {
      const double* a = p[k];
      const double* b = p[(k + 1) % p.size()];
      area += 0.5 * (a[0] * b[1] - b[0] * a[1]);
    }
    census.area += sign * area;
    census.smallest = std::min(census.smallest, sign * area);
    census.elements.push_back(p);
  }
  return census;
}

// Every boundary segment in one element and every inner edge in two, counted by node pairs.
bool Closes(VyrIQelStPartition* face, int boundaryNodes)
{
  std::map<std::pair<const void*, const void*>, int> uses;
  VyrQelStListOfObjects nodes(10);
  for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
  {
    nodes.Reset();
    element->GetComposition(nodes);
    const int m = nodes.GetNumberOf();
    for (int k = 0; k < m; ++k)
    {
      const void* a = nodes[k];
      const void* b = nodes[(k + 1) % m];
      ++uses[a < b ? std::make_pair(a, b) : std::make_pair(b, a)];
    }
  }
  int once = 0;
  for (const auto& [edge, count] : uses)
  {
    if (count == 1)
      ++once;
    else if (count != 2)
      return false;
  }
  return once == boundaryNodes;
}

struct Meshed
{
  int result = -2;
  int newNodes = 0;
  int innerEdges = 0;
  Census census;
  // What the validator says of the boundary that the fixture builds by hand (its edge partitions'
  // nodes stand on points of two kinds): meshing must add nothing to it.
  std::vector<std::string> faultsBefore;
};

Meshed MeshDisc(LoopFace& disc, int n, int kind, int minimize, bool regular)
{
  Meshed meshed;
  disc.flat.test.studio->SetOptimizeRegularity(regular ? 1 : 0);
  meshed.faultsBefore = VyrValidateStudio(*disc.flat.test.studio);
  VyrQelPatDisc pattern;
  meshed.result = pattern.Mesh(disc.face, kind, minimize);
  meshed.newNodes = disc.face->GetNumberOf(VyrQelStTypeNode);
  meshed.innerEdges = disc.face->GetNumberOf(VyrQelStTypeEdge);
  meshed.census = Take(disc.face, disc.flat.NormalIsUp());
  (void)n;
  return meshed;
}
}  // namespace

TEST(DiscPattern, EachSmallBoundaryGetsItsFixedPattern)
{
  struct Case
  {
    int n;
    int kind;
    int minimize;
    bool regular;
    int newNodes;
    int quadrangles;
    int triangles;
  };
  const Case cases[] = {
      {4, 4, 0, false, 0, 1, 0}, {4, 3, 0, false, 1, 0, 4}, {6, 4, 1, false, 0, 2, 0},
      {6, 4, 0, true, 0, 2, 0},  {6, 4, 0, false, 1, 3, 0}, {8, 4, 1, false, 1, 4, 0},
      {8, 4, 0, true, 1, 4, 0},  {6, 3, 0, false, 1, 0, 6}, {10, 3, 0, false, 1, 0, 10},
      {8, 3, 1, true, 1, 0, 8},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE("n " + std::to_string(c.n) + " kind " + std::to_string(c.kind) + " minimize " +
                 std::to_string(c.minimize) + " regular " + std::to_string(c.regular));
    const Points points = Oval(c.n);
    LoopFace disc(points);
    ASSERT_NE(disc.face, nullptr);
    const Meshed meshed = MeshDisc(disc, c.n, c.kind, c.minimize, c.regular);
    EXPECT_EQ(meshed.result, 0);
    EXPECT_EQ(meshed.newNodes, c.newNodes);
    EXPECT_EQ(meshed.census.quadrangles, c.quadrangles);
    EXPECT_EQ(meshed.census.triangles, c.triangles);
    EXPECT_NEAR(meshed.census.area, PolygonArea(points), 1e-6 * PolygonArea(points));
    EXPECT_GT(meshed.census.smallest, 0.0);
    EXPECT_TRUE(Closes(disc.face, c.n));
    EXPECT_EQ(VyrValidateStudio(*disc.flat.test.studio), meshed.faultsBefore);
  }
}

TEST(DiscPattern, TheCentreNodesLieWhereThePatternPutsThem)
{
  // Six nodes: the centre halfway between nodes 0 and 3; the fan's centre halfway between 0 and n/2.
  for (const auto& [n, kind] : std::vector<std::pair<int, int>>{{6, 4}, {4, 3}, {8, 3}})
  {
    SCOPED_TRACE(n);
    const Points points = Oval(n, 12.0, 7.0);
    LoopFace disc(points);
    MeshDisc(disc, n, kind, 0, false);
    const auto* centre = static_cast<VyrQelStNode*>(disc.face->GetFirst(VyrQelStTypeNode));
    ASSERT_NE(centre, nullptr);
    const auto& a = points[0];
    const auto& b = points[static_cast<std::size_t>(n / 2)];
    EXPECT_NEAR(centre->GetCoordinates()[0], 0.5 * (a[0] + b[0]), 1e-6);
    EXPECT_NEAR(centre->GetCoordinates()[1], 0.5 * (a[1] + b[1]), 1e-6);
    EXPECT_NEAR(centre->GetCoordinates()[2], 0.0, 1e-6);
  }
}

TEST(DiscPattern, EightNodesStartFromTheFlatterPairOfOppositeNodes)
{
  // Unturned, nodes 0 and 4 lie along x and span a flat box: the first quadrangle starts at node 0.
  // Turned by 45 degrees, nodes 1 and 5 lie along y: it starts at node 1 and leaves node 0 to the
  // last one. Either way the centre is the middle of nodes 0 and 4.
  for (const double turn : {0.0, std::numbers::pi / 4.0})
  {
    SCOPED_TRACE(turn);
    Points points;
    for (int k = 0; k < 8; ++k)
    {
      const double a = turn + 2.0 * std::numbers::pi * k / 8;
      points.push_back({50.0 + 12.0 * std::cos(a), 25.0 + 12.0 * std::sin(a)});
    }
    LoopFace disc(points);
    ASSERT_EQ(MeshDisc(disc, 8, 4, 1, false).result, 0);
    // Starting from node 0, one quadrangle holds nodes 0, 1 and 2; starting from node 1, none does.
    bool startsAtZero = false;
    VyrQelStListOfObjects nodes(4);
    for (VyrQelStObject* element = disc.face->GetFirst(VyrQelStTypeFace); element;
         element = element->GetNext())
    {
      nodes.Reset();
      element->GetComposition(nodes);
      int held = 0;
      for (int k = 0; k < nodes.GetNumberOf(); ++k)
      {
        const double* q = static_cast<VyrQelStNode*>(nodes[k])->GetCoordinates();
        for (int p = 0; p <= 2; ++p)
          if (std::fabs(q[0] - points[p][0]) < 1e-4 && std::fabs(q[1] - points[p][1]) < 1e-4)
            ++held;
      }
      startsAtZero = startsAtZero || held == 3;
    }
    EXPECT_EQ(startsAtZero, turn == 0.0);
    const auto* centre = static_cast<VyrQelStNode*>(disc.face->GetFirst(VyrQelStTypeNode));
    ASSERT_NE(centre, nullptr);
    EXPECT_NEAR(centre->GetCoordinates()[0], 0.5 * (points[0][0] + points[4][0]), 1e-6);
    EXPECT_NEAR(centre->GetCoordinates()[1], 0.5 * (points[0][1] + points[4][1]), 1e-6);
  }
}

TEST(DiscPattern, BoundariesNoPatternFitsLeaveTheFaceUntouched)
{
  struct Case
  {
    int n;
    int kind;
    int result;
  };
  // Odd counts with quadrangles (every one up to 39), counts beyond the fan with triangles; another
  // element kind makes nothing and says so with success.
  std::vector<Case> cases = {{12, 3, -1}, {7, 3, -1}, {8, 5, 0}, {4, 0, 0}};
  for (int n = 5; n <= 39; n += 2)
    cases.push_back({n, 4, -1});
  for (const Case& c : cases)
  {
    SCOPED_TRACE("n " + std::to_string(c.n) + " kind " + std::to_string(c.kind));
    LoopFace disc(Oval(c.n));
    const Meshed meshed = MeshDisc(disc, c.n, c.kind, 0, false);
    EXPECT_EQ(meshed.result, c.result);
    EXPECT_EQ(meshed.newNodes, 0);
    EXPECT_EQ(disc.face->GetNumberOf(VyrQelStTypeFace), 0);
    EXPECT_EQ(VyrValidateStudio(*disc.flat.test.studio), meshed.faultsBefore);
  }
  // A ring-shaped face is no disc.
  LoopFace ring(Oval(8), true);
  const Meshed meshed = MeshDisc(ring, 8, 4, 1, false);
  EXPECT_EQ(meshed.result, -1);
  EXPECT_EQ(ring.face->GetNumberOf(VyrQelStTypeFace), 0);
  EXPECT_EQ(meshed.newNodes, 0);
  VyrQelPatDisc pattern;
  EXPECT_EQ(pattern.Mesh(nullptr, 4, 0), -1);
}

TEST(DiscPattern, RingsAroundAGridCloseEveryEvenBoundary)
{
  int mostRings = 0;
  for (const bool regular : {false, true})
    for (int n = 8; n <= 40; n += 2)
    {
      if (regular && n == 8)
        continue;  // eight nodes with regularity take the four quadrangles about a centre
      for (const double ry : {12.0, 8.0})
      {
        SCOPED_TRACE("n " + std::to_string(n) + (regular ? " regular" : " plain") + " ry " +
                     std::to_string(ry));
        const Points points = Oval(n, 12.0, ry);
        LoopFace disc(points);
        const Meshed meshed = MeshDisc(disc, n, 4, 0, regular);
        if (meshed.result != 0)
        {
          EXPECT_EQ(meshed.result, -1);
          EXPECT_EQ(meshed.newNodes, 0);
          EXPECT_EQ(disc.face->GetNumberOf(VyrQelStTypeFace), 0);
          continue;
        }
        // The ring count L follows from the element count; nodes and elements must agree with it.
        const int a = n / 4;
        const int b = n / 2 - a;
        const int extraNodes = regular ? a + b - 1 : 0;
        const int extraElements = regular ? a + b + 1 : 0;
        const int elements = meshed.census.triangles + meshed.census.quadrangles;
        const int rings = (elements - a * b - extraElements) / n;
        EXPECT_EQ(rings * n + a * b + extraElements, elements);
        EXPECT_GE(rings, 1);
        EXPECT_LE(rings, n / 3);
        mostRings = std::max(mostRings, rings);
        EXPECT_EQ(meshed.newNodes, rings * n + (a + 1) * (b + 1) + extraNodes - n);
        EXPECT_EQ(meshed.census.triangles, regular ? 4 : 0);
        EXPECT_EQ(meshed.census.others, 0);
        // Euler's formula of a disc, boundary nodes and edges included.
        EXPECT_EQ((n + meshed.newNodes) - (n + meshed.innerEdges) + elements, 1);
        EXPECT_NEAR(meshed.census.area, PolygonArea(points), 1e-6 * PolygonArea(points));
        EXPECT_GT(meshed.census.smallest, 0.0);
        EXPECT_TRUE(Closes(disc.face, n));
        EXPECT_EQ(VyrValidateStudio(*disc.flat.test.studio), meshed.faultsBefore);
      }
    }
  // The flatter ovals of many nodes hold more than one ring.
  EXPECT_GE(mostRings, 2);
}

TEST(DiscPattern, TheInsetQuadrilateralMustStayConvex)
{
  VyrQelPatDisc pattern;
  const double c0[3] = {0, 0, 0}, c1[3] = {10, 0, 0}, c2[3] = {10, 10, 0}, c3[3] = {0, 10, 0};
  EXPECT_EQ(pattern.IsInsetQuadValid(c0, c1, c2, c3, 2.0), 1);
  EXPECT_EQ(pattern.IsInsetQuadValid(c0, c1, c2, c3, 0.0), 0);
  EXPECT_EQ(pattern.IsInsetQuadValid(nullptr, c1, c2, c3, 2.0), 0);
  // An arrowhead: c2 pushed inside the triangle of the others is concave before any inset.
  const double dent[3] = {3, 3, 0};
  EXPECT_EQ(pattern.IsInsetQuadValid(c0, c1, dent, c3, 0.5), 0);
}
