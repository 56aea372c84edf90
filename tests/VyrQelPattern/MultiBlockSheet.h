// The flat sheet that the multi-block tests cut: a 40 x 10 rectangle on the plate's support, its
// bottom in two edges meeting where the boundary runs straight on, its top running against the loop,
// and perhaps a square hole; or a disc, a ring, an L. Work partitions stand for source partitions, as
// in a work studio.
#pragma once

#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStMultiBlockComputation.h"
#include "VyrQelStNode.h"
#include "VyrQelStSplitPoint.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrRawCollint.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestPartitionLayout.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"
#include "VyrTolerance.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr double kSize = 2.0;  // h
using Xy = std::array<double, 2>;

inline VyrQelTessCurve* Polyline(Xy from, Xy to)
{
  // A point every millimetre, so that projections and walks see a real polyline.
  const int n = std::max(1, static_cast<int>(std::lround(std::hypot(to[0] - from[0], to[1] - from[1]))));
  std::vector<double> xyz;
  for (int k = 0; k <= n; ++k)
    xyz.insert(xyz.end(), {from[0] + (to[0] - from[0]) * k / n, from[1] + (to[1] - from[1]) * k / n, 0.0});
  return new VyrQelTessCurve(n + 1, xyz.data(), 1, nullptr);
}

// The partitions of one studio: vertices, edges (each from its first vertex to its second) and the
// face bounded by the edges in loop order, with their orientations.
struct Layout : VyrTestPartitionLayout
{
  using VyrTestPartitionLayout::Edge;

  VyrQelExtIStPartition1D* Edge(int a, int b)
  {
    double from[3];
    double to[3];
    vertices[a]->EstimateCenter(from);
    vertices[b]->EstimateCenter(to);
    return Edge(a, b, Polyline({from[0], from[1]}, {to[0], to[1]}));
  }

  // Outer loop: bottom (0,0)-(20,0), (20,0)-(40,0), right (40,0)-(40,10), top stored from (0,10) to
  // (40,10) and run against the loop, left (0,10)-(0,0).
  void OuterLoop(bool withNodes)
  {
    for (const Xy p : {Xy{0, 0}, Xy{20, 0}, Xy{40, 0}, Xy{40, 10}, Xy{0, 10}})
      Vertex(p, withNodes);
    Edge(0, 1);
    Edge(1, 2);
    Edge(2, 3);
    Edge(4, 3);
    Edge(4, 0);
  }
  // The sheet, perhaps with the hole (15,3) (15,7) (25,7) (25,3).
  Layout(bool withHole, bool withNodes)
  {
    OuterLoop(withNodes);
    std::vector<VyrIQelStPartition*> fathers(edges.begin(), edges.end());
    std::vector<int> orientations = {1, 1, 1, -1, 1};
    if (withHole)
    {
      for (const Xy p : {Xy{15, 3}, Xy{15, 7}, Xy{25, 7}, Xy{25, 3}})
        Vertex(p, withNodes);
      for (int k = 0; k < 4; ++k)
        fathers.push_back(Edge(5 + k, 5 + (k + 1) % 4));
      orientations.insert(orientations.end(), {1, 1, 1, 1});
    }
    Face(fathers, orientations);
  }

  // The 40 x 10 sheet with a hole whose corners are those of the equilateral triangle (17, 2)
  // (20, 7.196) (23, 2), its sides run along the loop and bowed into the hole by 0.5.
  struct TriangleHoleShape
  {};
  Layout(TriangleHoleShape, bool withNodes)
  {
    OuterLoop(withNodes);
    const double apex = 2.0 + 3.0 * std::sqrt(3.0);
    for (const Xy p : {Xy{17, 2}, Xy{20, apex}, Xy{23, 2}})
      Vertex(p, withNodes);
    Edge(5, 6, Bowed({17, 2}, {20, apex}, -0.5));
    Edge(6, 7, Bowed({20, apex}, {23, 2}, -0.5));
    Edge(7, 5, Bowed({23, 2}, {17, 2}, 0.5));
    Face(std::vector<VyrIQelStPartition*>(edges.begin(), edges.end()), {1, 1, 1, -1, 1, 1, 1, 1});
  }

  // The disc of radius 10 about (30, 25): its lower half from (20, 25) to (40, 25), then its upper
  // half back, a point every 0.05 radian.
  struct DiscShape
  {};
  Layout(DiscShape, bool withNodes)
  {
    Vertex({20, 25}, withNodes);
    Vertex({40, 25}, withNodes);
    for (const int half : {0, 1})
    {
      std::vector<double> xyz;
      constexpr int kPoints = 63;
      for (int k = 0; k <= kPoints; ++k)
      {
        const double angle = std::acos(-1.0) * (1.0 + half + static_cast<double>(k) / kPoints);
        xyz.insert(xyz.end(), {30.0 + 10.0 * std::cos(angle), 25.0 + 10.0 * std::sin(angle), 0.0});
      }
      Edge(half, 1 - half, new VyrQelTessCurve(kPoints + 1, xyz.data(), 1, nullptr));
    }
    Face({edges[0], edges[1]}, {1, 1});
  }

  // The disc of radius 10 about (30, 25) bounded by one closed edge, without vertex or closed on one
  // vertex at (40, 25), from (40, 25) round counterclockwise, a point every 0.05 radian.
  struct RingShape
  {
    bool onVertex = false;
  };
  Layout(RingShape ring, bool withNodes)
  {
    if (ring.onVertex)
      Vertex({40, 25}, withNodes);
    std::vector<double> xyz;
    constexpr int kPoints = 126;
    for (int k = 0; k <= kPoints; ++k)
    {
      const double angle = k == kPoints ? 0.0 : 2.0 * std::acos(-1.0) * k / kPoints;
      xyz.insert(xyz.end(), {30.0 + 10.0 * std::cos(angle), 25.0 + 10.0 * std::sin(angle), 0.0});
    }
    auto* curve = new VyrQelTessCurve(kPoints + 1, xyz.data(), 1, nullptr);
    curve->SetClose();
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(++tag);
    VyrIQelStPartition* fathers[1] = {ring.onVertex ? vertices[0] : nullptr};
    int orientations[1] = {1};
    edge->Initialize(test.studio, ring.onVertex ? 1 : 0, ring.onVertex ? fathers : nullptr,
                     ring.onVertex ? orientations : nullptr);
    edge->Release();
    edge->SetGeometry(curve);
    curve->Release();
    edges.push_back(edge);
    Face({edge}, {1});
  }

  // An arch: the bottom an arc of radius 29 about (20, -21) from (0, 0) up to (20, 8) and down to
  // (40, 0), bulging into the face, a point every 0.01 radian; then (40, 20) and (0, 20). With a
  // step the right part rises to 40: (40, 40) (stepAt, 40) (stepAt, 20) (0, 20).
  struct ArchShape
  {
    double stepAt = 0.0;
  };
  Layout(ArchShape arch, bool withNodes)
  {
    std::vector<Xy> corners = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};
    if (arch.stepAt > 0.0)
      corners = {{0, 0}, {40, 0}, {40, 40}, {arch.stepAt, 40}, {arch.stepAt, 20}, {0, 20}};
    for (const Xy p : corners)
      Vertex(p, withNodes);
    const double from = std::atan2(21.0, -20.0);
    const double to = std::atan2(21.0, 20.0);
    const int n = static_cast<int>(std::lround((from - to) / 0.01));
    std::vector<double> xyz;
    for (int k = 0; k <= n; ++k)
    {
      const double angle = from + (to - from) * k / n;
      xyz.insert(xyz.end(), {20.0 + 29.0 * std::cos(angle), -21.0 + 29.0 * std::sin(angle), 0.0});
    }
    Edge(0, 1, new VyrQelTessCurve(n + 1, xyz.data(), 1, nullptr));
    const int nbCorners = static_cast<int>(corners.size());
    for (int k = 1; k < nbCorners; ++k)
      Edge(k, (k + 1) % nbCorners);
    Face(std::vector<VyrIQelStPartition*>(edges.begin(), edges.end()), std::vector<int>(edges.size(), 1));
  }

  // A 40 x 20 rectangle whose bottom runs straight from (0, 0) to (15, 0), dips along an arc of the
  // given radius below the face to (25, 0) and runs straight on to (40, 0): it turns from straight
  // to curved at x = 15 and back at x = 25. A point every millimetre, every 0.02 radian on the arc.
  // With a depth the dip is the parabola through (15, 0), (20, -depth) and (25, 0) instead, most
  // sharply bent at its bottom, a point every 0.1 along x. Turned up, the arc bulges into the face
  // instead. With a step the top drops by it at x = 26: (40, 20) (26, 20) (26, 20 - step) and
  // (0, 20 - step).
  struct DipShape
  {
    double radius = 8.0;
    double depth = 0.0;
    bool turnedUp = false;
    double step = 0.0;
  };
  Layout(DipShape dip, bool withNodes)
  {
    std::vector<Xy> corners = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};
    if (dip.step > 0.0)
      corners = {{0, 0}, {40, 0}, {40, 20}, {26, 20}, {26, 20 - dip.step}, {0, 20 - dip.step}};
    for (const Xy p : corners)
      Vertex(p, withNodes);
    std::vector<double> xyz;
    for (int x = 0; x < 15; ++x)
      xyz.insert(xyz.end(), {static_cast<double>(x), 0.0, 0.0});
    if (dip.depth > 0.0)
      for (int k = 0; k < 100; ++k)
      {
        const double x = 15.0 + 0.1 * k;
        xyz.insert(xyz.end(), {x, dip.depth * ((x - 20.0) * (x - 20.0) / 25.0 - 1.0), 0.0});
      }
    else
    {
      const double r = dip.radius;
      const double half = std::asin(5.0 / r);
      const double centre = r * std::cos(half);
      const int n = static_cast<int>(std::lround(2.0 * half / 0.02));
      for (int k = 0; k < n; ++k)
      {
        const double angle = -std::acos(-1.0) / 2.0 - half + 2.0 * half * k / n;
        const double y = centre + r * std::sin(angle);
        xyz.insert(xyz.end(), {20.0 + r * std::cos(angle), dip.turnedUp ? -y : y, 0.0});
      }
    }
    for (int x = 25; x <= 40; ++x)
      xyz.insert(xyz.end(), {static_cast<double>(x), 0.0, 0.0});
    Edge(0, 1, new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr));
    const int n = static_cast<int>(corners.size());
    for (int k = 1; k < n; ++k)
      Edge(k, (k + 1) % n);
    Face(std::vector<VyrIQelStPartition*>(edges.begin(), edges.end()), std::vector<int>(edges.size(), 1));
  }

  // A parabolic arc from one point to another with the given sagitta, bowed upward (a negative
  // sagitta bows it downward), a point every 0.02 of it.
  static VyrQelTessCurve* Bowed(Xy from, Xy to, double sagitta)
  {
    const double dx = to[0] - from[0];
    const double dy = to[1] - from[1];
    const double length = std::hypot(dx, dy);
    // The left of the chord, taken upward.
    double nx = -dy / length;
    double ny = dx / length;
    if (ny < 0.0)
    {
      nx = -nx;
      ny = -ny;
    }
    std::vector<double> xyz;
    constexpr int kPoints = 50;
    for (int k = 0; k <= kPoints; ++k)
    {
      const double t = static_cast<double>(k) / kPoints;
      const double bow = sagitta * 4.0 * t * (1.0 - t);
      xyz.insert(xyz.end(), {from[0] + dx * t + nx * bow, from[1] + dy * t + ny * bow, 0.0});
    }
    return new VyrQelTessCurve(kPoints + 1, xyz.data(), 1, nullptr);
  }

  // A 40 x 20 rectangle whose top runs from (40, 20) to a tip at (20, tipY) and on to (0, 20) along
  // two arcs of sagitta 1.5, bowed upward (a point every 0.02 of each): a notch into the face
  // below 20, a peak above it. The arcs are edges 2 and 3; the second may be stored from (0, 20) to
  // the tip, against the loop.
  struct TipShape
  {
    double tipY = 10.0;
    bool secondAgainst = false;
  };
  Layout(TipShape tip, bool withNodes)
  {
    for (const Xy p : {Xy{0, 0}, Xy{40, 0}, Xy{40, 20}, Xy{20, tip.tipY}, Xy{0, 20}})
      Vertex(p, withNodes);
    Edge(0, 1);
    Edge(1, 2);
    Edge(2, 3, Bowed({40, 20}, {20, tip.tipY}, 1.5));
    if (tip.secondAgainst)
      Edge(4, 3, Bowed({0, 20}, {20, tip.tipY}, 1.5));
    else
      Edge(3, 4, Bowed({20, tip.tipY}, {0, 20}, 1.5));
    Edge(4, 0);
    Face(std::vector<VyrIQelStPartition*>(edges.begin(), edges.end()),
         {1, 1, 1, tip.secondAgainst ? -1 : 1, 1});
  }

  // The 40 x 10 rectangle with its bottom cut at the given abscissas into straight edges, then the
  // right side, the top from (40, 10) to (0, 10) and the left side, all along the loop.
  struct CutBottomShape
  {
    std::vector<double> cuts;
  };
  Layout(const CutBottomShape& shape, bool withNodes)
  {
    Vertex({0, 0}, withNodes);
    for (const double x : shape.cuts)
      Vertex({x, 0}, withNodes);
    for (const Xy p : {Xy{40, 0}, Xy{40, 10}, Xy{0, 10}})
      Vertex(p, withNodes);
    const int n = static_cast<int>(vertices.size());
    for (int k = 0; k < n; ++k)
      Edge(k, (k + 1) % n);
    Face(std::vector<VyrIQelStPartition*>(edges.begin(), edges.end()), std::vector<int>(edges.size(), 1));
  }

  // A strip whose bottom kinks 45 degrees down at (20, 0) and back at (27, -7): (0, 0) (20, 0)
  // (27, -7) (40, -7) (40, 10) (0, 10), every edge along the loop.
  struct KinkShape
  {};
  Layout(KinkShape, bool withNodes)
  {
    for (const Xy p : {Xy{0, 0}, Xy{20, 0}, Xy{27, -7}, Xy{40, -7}, Xy{40, 10}, Xy{0, 10}})
      Vertex(p, withNodes);
    for (int k = 0; k < 6; ++k)
      Edge(k, (k + 1) % 6);
    Face(std::vector<VyrIQelStPartition*>(edges.begin(), edges.end()), std::vector<int>(6, 1));
  }

  // A strip 10 wide that bends away from the face: its bottom runs straight from (0, 0) to (15, 0),
  // turns 40 degrees clockwise along a fillet of radius 0.5 (a point every 5 degrees) and runs on
  // straight for 15; its right side goes square across to the top, which runs back parallel to the
  // bottom in two straight edges meeting at the bend's offset, then the left side down to (0, 0).
  struct BendShape
  {};
  Layout(BendShape, bool withNodes)
  {
    const double pi = std::acos(-1.0);
    const double turn = 40.0 * pi / 180.0;
    const double r = 0.5;
    const double width = 10.0;
    const Xy bendEnd{15.0 + r * std::sin(turn), -r * (1.0 - std::cos(turn))};
    const Xy along{std::cos(turn), -std::sin(turn)};
    const Xy across{std::sin(turn), std::cos(turn)};
    const Xy bottomEnd{bendEnd[0] + 15.0 * along[0], bendEnd[1] + 15.0 * along[1]};
    const Xy topStart{bottomEnd[0] + width * across[0], bottomEnd[1] + width * across[1]};
    const Xy corner{15.0 + (r + width) * std::tan(turn / 2.0), width};
    for (const Xy p : {Xy{0, 0}, bottomEnd, topStart, corner, Xy{0, width}})
      Vertex(p, withNodes);
    std::vector<double> xyz;
    for (int x = 0; x < 15; ++x)
      xyz.insert(xyz.end(), {static_cast<double>(x), 0.0, 0.0});
    for (int k = 0; k < 8; ++k)
    {
      const double a = turn * k / 8.0;
      xyz.insert(xyz.end(), {15.0 + r * std::sin(a), -r * (1.0 - std::cos(a)), 0.0});
    }
    for (int k = 0; k <= 15; ++k)
      xyz.insert(xyz.end(), {bendEnd[0] + k * along[0], bendEnd[1] + k * along[1], 0.0});
    Edge(0, 1, new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr));
    for (int k = 1; k < 5; ++k)
      Edge(k, (k + 1) % 5);
    Face(std::vector<VyrIQelStPartition*>(edges.begin(), edges.end()), std::vector<int>(5, 1));
  }

  // An L: (0, 0) (40, 0) (40, 10) (20, 10) (20, 30) (0, 30), concave at (20, 10).
  struct LShape
  {};
  Layout(LShape, bool withNodes)
  {
    for (const Xy p : {Xy{0, 0}, Xy{40, 0}, Xy{40, 10}, Xy{20, 10}, Xy{20, 30}, Xy{0, 30}})
      Vertex(p, withNodes);
    for (int k = 0; k < 6; ++k)
      Edge(k, (k + 1) % 6);
    Face(std::vector<VyrIQelStPartition*>(edges.begin(), edges.end()), std::vector<int>(6, 1));
  }
};

// A work layout on the plate's support whose partitions stand for those of a source layout.
struct Sheet
{
  explicit Sheet(bool withHole = false)
      : support(VyrTestSupportOf(VyrTestBodies::Plate())),
        source(withHole, true),
        work(withHole, false)
  {
    Connect();
  }
  explicit Sheet(Layout::TriangleHoleShape shape)
      : support(VyrTestSupportOf(VyrTestBodies::Plate())),
        source(shape, true),
        work(shape, false)
  {
    Connect();
  }
  explicit Sheet(Layout::ArchShape shape)
      : support(VyrTestSupportOf(VyrTestBodies::Plate())),
        source(shape, true),
        work(shape, false)
  {
    Connect();
  }
  explicit Sheet(Layout::DipShape shape)
      : support(VyrTestSupportOf(VyrTestBodies::Plate())),
        source(shape, true),
        work(shape, false)
  {
    Connect();
  }
  explicit Sheet(Layout::TipShape shape)
      : support(VyrTestSupportOf(VyrTestBodies::Plate())),
        source(shape, true),
        work(shape, false)
  {
    Connect();
  }
  explicit Sheet(const Layout::CutBottomShape& shape)
      : support(VyrTestSupportOf(VyrTestBodies::Plate())),
        source(shape, true),
        work(shape, false)
  {
    Connect();
  }
  explicit Sheet(Layout::KinkShape shape)
      : support(VyrTestSupportOf(VyrTestBodies::Plate())),
        source(shape, true),
        work(shape, false)
  {
    Connect();
  }
  explicit Sheet(Layout::BendShape shape)
      : support(VyrTestSupportOf(VyrTestBodies::Plate())),
        source(shape, true),
        work(shape, false)
  {
    Connect();
  }
  explicit Sheet(Layout::LShape shape)
      : support(VyrTestSupportOf(VyrTestBodies::Plate())),
        source(shape, true),
        work(shape, false)
  {
    Connect();
  }
  explicit Sheet(Layout::RingShape ring)
      : support(VyrTestSupportOf(VyrTestBodies::Plate())),
        source(ring, true),
        work(ring, false)
  {
    Connect();
  }
  explicit Sheet(Layout::DiscShape disc)
      : support(VyrTestSupportOf(VyrTestBodies::Plate())),
        source(disc, true),
        work(disc, false)
  {
    Connect();
  }

  void Connect()
  {
    work.StandFor(source);
    studio()->SetGeomSupport(support.get());
    studio()->SetMeshSizes(kSize, 0.5, 8.0);
    criteria = VyrTestMaxAngleCriteria();
    studio()->SetCriteriaSet(criteria);
  }
  ~Sheet() { studio()->SetGeomSupport(nullptr); }

  // Meshes edge i with nodes at the given points between the nodes of its two vertices; the
  // nodes in order along the edge.
  std::vector<VyrQelStNode*> Mesh(int i, const std::vector<Xy>& inner)
  {
    auto* line = dynamic_cast<VyrQelExtIStPartition*>(edge(i)->GetImpl());
    unsigned int nbEnds = 0;
    VyrIQelStPartition** ends = edge(i)->GetFathers(nbEnds);
    std::vector<VyrQelStNode*> nodes;
    // The vertices hold the nodes of their sources already.
    nodes.push_back(static_cast<VyrQelStNode*>(ends[0]->GetFirst(VyrQelStTypeNode)));
    for (const Xy p : inner)
    {
      // A point of the edge's own kind, so that the edge orders its nodes along its curve.
      std::unique_ptr<VyrQelPointOnSupport> point(line->CreatePoint());
      const double xyz[3] = {p[0], p[1], 0.0};
      point->SetCoordinates(xyz);
      point->LocateOnSupport(nullptr, 1);
      VyrQelStNode* node = nullptr;
      line->CreateNode(point.get(), node);
      nodes.push_back(node);
    }
    nodes.push_back(static_cast<VyrQelStNode*>(ends[1]->GetFirst(VyrQelStTypeNode)));
    for (std::size_t k = 1; k < nodes.size(); ++k)
      work.test.EdgeBetween(line, nodes[k - 1], nodes[k]);
    line->SetMeshState(VyrQelStMeshMeshed);
    return nodes;
  }

  VyrQelStudioBase* studio() { return work.test.studio; }
  VyrIQelStPartition* edge(int i) { return work.edges[static_cast<std::size_t>(i)]; }
  VyrIQelStPartition* face() { return work.face; }

  // The outer loop (index 0) with its orientations.
  void Loop(int loopIndex, VyrQelStListOfPartitions& loop, VyrRawCollint& orientations)
  {
    int position = -1;
    int found = -1;
    ASSERT_EQ(VyrQelStMultiBlockComputation::GetLoopOfCurve(edge(loopIndex == 0 ? 0 : 5), face(), position,
                                                            found, &loop, &orientations),
              S_OK);
    ASSERT_EQ(found, loopIndex);
  }

  std::unique_ptr<VyrQelTessSupport> support;
  Layout source;
  Layout work;
  VyrIQelCriteriaSet_var criteria;
};

// A record on an edge at an abscissa, with its point.
inline VyrQelStSplitPoint* Record(VyrIQelStPartition* edge, double abscissa, int type = 0)
{
  auto* point = new VyrQelStSplitPoint();
  point->Partition = edge;
  point->Abscissa = abscissa;
  point->SplitType = type;
  const VyrQelTessCurve* curve = dynamic_cast<VyrQelExtIStPartition1D*>(edge->GetImpl())->GetCurve();
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, point->Point);
  return point;
}

inline void ExpectAt(VyrQelStListOfPartitions& loop, int index, double abscissa, Xy expected)
{
  ASSERT_GE(index, 0);
  const VyrQelTessCurve* curve = dynamic_cast<VyrQelExtIStPartition1D*>(loop[index]->GetImpl())->GetCurve();
  double xyz[3];
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, xyz);
  EXPECT_NEAR(xyz[0], expected[0], 1e-4);
  EXPECT_NEAR(xyz[1], expected[1], 1e-4);
}

inline void DeleteAll(VyrQelArrayOfPtr& points)
{
  for (int i = 1; i <= points.Size(); ++i)
    delete static_cast<VyrQelStSplitPoint*>(points[i]);
  points.RemoveAll();
}
}  // namespace
