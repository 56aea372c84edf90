// The clustering of faces marks as cuts the edges where faces meet at an angle: a box keeps its
// twelve edges and its six faces apart, a tube's two halves and an L-bracket's legs and bend
// become one cluster each. The borders are the free edges, or the locked edges of a given list.
// A prolonged edge that only bridges two straight cut lines is uncut again; micro edges between
// cuts are cut, dangling cut lines are carried on to the next cut line or else uncut.
#include "LoadedTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopFacesClustering.h"
#include "VyrQelTraceServices.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

struct VyrTestFacesClusteringAccess
{
  static HRESULT ManageEdgeProlonged(VyrQelTopFacesClustering& clustering)
  {
    return clustering.ManageEdgeProlonged();
  }
  static HRESULT ActivateMicroEdges(VyrQelTopFacesClustering& clustering)
  {
    return clustering.ActivateMicroEdges();
  }
  static HRESULT ProlongDegreeOneVertices(VyrQelTopFacesClustering& clustering)
  {
    return clustering.ProlongDegreeOneVertices(-1.0);
  }
  static HRESULT RemoveDegreeOneVertices(VyrQelTopFacesClustering& clustering)
  {
    return clustering.RemoveDegreeOneVertices();
  }
  static HRESULT ManageConstraints(VyrQelTopFacesClustering& clustering)
  {
    return clustering.ManageConstraints();
  }
};

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kThirtyDegrees = kPi / 6.0;

bool IsCut(const VyrQelTopEdge* edge)
{
  return edge->HasStatus(VyrQelTopEdgeStatus::TangencyCut) || edge->HasStatus(VyrQelTopEdgeStatus::CurvatureCut);
}

VyrQelListOfTopologicalObject AllEdges(VyrQelTopManager* manager)
{
  VyrQelListOfTopologicalObject edges;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    edges.Append(edge);
  return edges;
}

// The clusters: the faces joined across the edges of two faces that are not cut.
int CountClusters(VyrQelTopManager* manager)
{
  std::map<const VyrQelTopologicalObject*, int> index;
  for (VyrQelTopologicalObject* face = manager->GetFirstFace(); face; face = face->GetNext())
    index.emplace(face, static_cast<int>(index.size()));
  std::vector<int> parent(index.size());
  std::iota(parent.begin(), parent.end(), 0);
  const auto root = [&parent](int i) {
    while (parent[i] != i)
      i = parent[i] = parent[parent[i]];
    return i;
  };
  int clusters = static_cast<int>(index.size());
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelListOfTopologicalObject faces;
    edge->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
    if (faces.Size() != 2 || IsCut(edge))
      continue;
    const int a = root(index.at(faces.GetFastAt(0)));
    const int b = root(index.at(faces.GetFastAt(1)));
    if (a != b)
    {
      parent[a] = b;
      --clusters;
    }
  }
  return clusters;
}

int CountCutEdges(VyrQelTopManager* manager)
{
  int cut = 0;
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    cut += IsCut(edge) ? 1 : 0;
  return cut;
}

// The edge of a plate in the plane z = 0 between two points given in steps of `step`.
using GridPoint = std::pair<int, int>;
using GridSegment = std::pair<GridPoint, GridPoint>;
VyrQelTopEdge* GridEdge(VyrQelTopManager* manager, const GridSegment& segment, double step = 10.0)
{
  const auto at = [step](VyrQelTopVertex* vertex, const GridPoint& point) {
    double xyz[3];
    vertex->GetCoor(xyz);
    return std::fabs(xyz[0] - step * point.first) < 1e-6 && std::fabs(xyz[1] - step * point.second) < 1e-6;
  };
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    if (a && b &&
        ((at(a, segment.first) && at(b, segment.second)) || (at(b, segment.first) && at(a, segment.second))))
      return edge;
  }
  return nullptr;
}

HRESULT Cluster(VyrLoadedTopology& loaded, VyrQelListOfTopologicalObject& edges, unsigned char borderMode,
                double angle = kThirtyDegrees)
{
  VyrQelTopFacesClustering clustering(&loaded.algorithms);
  const HRESULT initialized = clustering.Initialize(&edges, 10.0, angle, angle, borderMode);
  return FAILED(initialized) ? initialized : clustering.Build();
}
// Marks the plate's edges on `segments` as tangency cuts, and as curvature cuts too if asked.
void CutGridEdges(VyrQelTopManager* manager, const std::vector<GridSegment>& segments, bool curvature)
{
  for (const GridSegment& segment : segments)
  {
    VyrQelTopEdge* edge = GridEdge(manager, segment);
    ASSERT_NE(edge, nullptr);
    edge->SetFlag(VyrQelTopEdgeStatus::TangencyCut);
    if (curvature)
      edge->SetFlag(VyrQelTopEdgeStatus::CurvatureCut);
  }
}
}  // namespace

TEST(FacesClustering, GivesTheClustersAndCutEdgesOfSmallBodies)
{
  struct Case
  {
    const char* name;
    VyrBody_var (*build)();
    int faces, clusters, cutEdges;
  };
  const Case cases[] = {
      {"box", VyrTestBodies::Box, 6, 6, 12},
      {"tube", VyrTestBodies::Tube, 2, 1, 0},
      {"L-bracket", VyrTestBodies::LBracket, 3, 1, 0},
      {"plate", VyrTestBodies::Plate, 1, 1, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrLoadedTopology loaded(c.build());
    ASSERT_EQ(loaded.loaded, S_OK);
    ASSERT_EQ(loaded.Manager()->GetNumberOfFace(), c.faces);
    VyrQelListOfTopologicalObject edges = AllEdges(loaded.Manager());
    EXPECT_EQ(Cluster(loaded, edges, 1), S_OK);
    EXPECT_EQ(CountClusters(loaded.Manager()), c.clusters);
    EXPECT_EQ(CountCutEdges(loaded.Manager()), c.cutEdges);
    ExpectTopologySound(*loaded.Manager());
  }
}

TEST(FacesClustering, MeasuresTheAngleBetweenTheFacesOfEachEdge)
{
  // A box's faces meet square; the halves of a tube run on into each other.
  const std::pair<VyrBody_var (*)(), double> cases[] = {{VyrTestBodies::Box, kPi / 2.0}, {VyrTestBodies::Tube, 0.0}};
  for (const auto& [build, angle] : cases)
  {
    VyrLoadedTopology loaded(build());
    ASSERT_EQ(loaded.loaded, S_OK);
    for (VyrQelTopEdge* edge = loaded.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
      if (edge->GetDegree(1) == 2)
      {
        SCOPED_TRACE(edge->GetTag());
        EXPECT_NEAR(edge->GetAngleBetweenFaces(), angle, 1e-3);
      }
  }
}

TEST(FacesClustering, ConstraintsAlwaysCutAndUnconstrainedEdgesNeverDo)
{
  VyrLoadedTopology tube(VyrTestBodies::Tube());
  ASSERT_EQ(tube.loaded, S_OK);
  std::vector<VyrQelTopEdge*> seams;
  for (VyrQelTopEdge* edge = tube.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->GetDegree(1) == 2)
      seams.push_back(edge);
  ASSERT_EQ(seams.size(), 2u);
  seams[0]->SetFlag(VyrQelTopStatus::Constraint);
  VyrQelListOfTopologicalObject edges = AllEdges(tube.Manager());
  EXPECT_EQ(Cluster(tube, edges, 1), S_OK);
  EXPECT_TRUE(seams[0]->HasStatus(VyrQelTopEdgeStatus::TangencyCut));
  EXPECT_TRUE(seams[0]->HasStatus(VyrQelTopEdgeStatus::CurvatureCut));
  // The other seam is smooth: it stays uncut and holds the halves together.
  EXPECT_FALSE(IsCut(seams[1]));

  ExpectTopologySound(*tube.Manager());

  // Every constrained edge of the box is cut, an unconstrained one never.
  VyrLoadedTopology box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  for (VyrQelTopEdge* edge = box.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    edge->SetFlag(VyrQelTopStatus::Constraint);
  VyrQelTopEdge* free = box.Manager()->GetFirstEdge();
  free->SetNotFlag(VyrQelTopStatus::Constraint);
  free->SetFlag(VyrQelTopStatus::Unconstraint);
  VyrQelListOfTopologicalObject boxEdges = AllEdges(box.Manager());
  EXPECT_EQ(Cluster(box, boxEdges, 1, 0.0), S_OK);
  EXPECT_FALSE(IsCut(free));
  EXPECT_EQ(CountCutEdges(box.Manager()), 11);
  EXPECT_EQ(CountClusters(box.Manager()), 5);
  ExpectTopologySound(*box.Manager());
}

TEST(FacesClustering, InBorderModeZeroOnlyTheGivenEdgesCount)
{
  // The four edges of one face of the box are given, all twelve constrained: the four are cut, the
  // eight others are invisible.
  VyrLoadedTopology box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  VyrQelListOfTopologicalObject given;
  for (VyrQelTopEdge* edge = box.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    edge->SetFlag(VyrQelTopStatus::Constraint);
    VyrQelListOfTopologicalObject faces;
    edge->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
    if (faces.Contains(box.Manager()->GetFirstFace()))
      given.Append(edge);
  }
  ASSERT_EQ(given.Size(), 4);
  EXPECT_EQ(Cluster(box, given, 0), S_OK);
  for (VyrQelTopEdge* edge = box.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    SCOPED_TRACE(edge->GetTag());
    EXPECT_EQ(IsCut(edge), given.Contains(edge));
  }

  VyrQelListOfTopologicalObject none;
  VyrQelTopFacesClustering clustering(&box.algorithms);
  EXPECT_EQ(clustering.Initialize(&none, 10.0, kThirtyDegrees, kThirtyDegrees, 1), E_INVALIDARG);
  EXPECT_EQ(clustering.Build(), E_UNEXPECTED);
  // Algorithms without a topology give a failure, no algorithms at all an unexpected call.
  VyrQelTopManagerAlgorithms bare;
  VyrQelTopFacesClustering withoutTopology(&bare);
  ASSERT_EQ(withoutTopology.Initialize(&given, 10.0, kThirtyDegrees, kThirtyDegrees, 0), S_OK);
  EXPECT_EQ(withoutTopology.Build(), E_FAIL);
  VyrQelTopFacesClustering withoutAlgorithms(nullptr);
  ASSERT_EQ(withoutAlgorithms.Initialize(&given, 10.0, kThirtyDegrees, kThirtyDegrees, 0), S_OK);
  EXPECT_EQ(withoutAlgorithms.Build(), E_UNEXPECTED);
}

TEST(FacesClustering, AnEdgeReplacedByAParentIsLeftOutOfTheClustering)
{
  // Every edge of the box is constrained; one of them is no longer current (its External bit is
  // cleared, as when a parent edge replaces it): it is given but never cut.
  VyrLoadedTopology box(VyrTestBodies::Box());
  ASSERT_EQ(box.loaded, S_OK);
  for (VyrQelTopEdge* edge = box.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    edge->SetFlag(VyrQelTopStatus::Constraint);
  VyrQelTopEdge* replaced = box.Manager()->GetFirstEdge();
  replaced->SetNotFlag(VyrQelTopStatus::External);
  VyrQelListOfTopologicalObject edges = AllEdges(box.Manager());
  EXPECT_EQ(Cluster(box, edges, 1), S_OK);
  EXPECT_FALSE(IsCut(replaced));
  EXPECT_EQ(CountCutEdges(box.Manager()), 11);
}

TEST(FacesClustering, ProlongedEdgesThatOnlyBridgeTwoStraightCutLinesAreUncut)
{
  // A 40 × 40 plate in a 4 × 4 grid of faces; points are given in grid steps of 10. Cut lines are
  // constrained edges, as the constraints leave them; the prolonged edges carry the curvature cut
  // alone, as the prolongation leaves them.
  using Point = std::pair<int, int>;
  using Segment = std::pair<Point, Point>;
  const auto row = [](int y, int from, int to) {
    std::vector<Segment> segments;
    for (int x = from; x < to; ++x)
      segments.push_back({{x, y}, {x + 1, y}});
    return segments;
  };
  const auto joined = [](std::vector<Segment> a, const std::vector<Segment>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case
  {
    const char* name;
    std::vector<Segment> lines;
    std::vector<Segment> prolonged;
    bool uncut;
    bool keyed = false;  // the prolonged edges carry the key, as those of a closed loop do
  };
  const Case cases[] = {
      {"one edge between two straight lines", joined(row(1, 0, 4), row(2, 0, 4)), {{{2, 1}, {2, 2}}}, true},
      {"two edges between two straight lines",
       joined(row(1, 0, 4), row(3, 0, 4)),
       {{{2, 1}, {2, 2}}, {{2, 2}, {2, 3}}},
       true},
      // The far end meets a corner of cut edges, not a line running straight through it.
      {"two edges from a line to a corner",
       joined(row(1, 0, 4), {{{2, 3}, {3, 3}}, {{2, 3}, {2, 4}}}),
       {{{2, 1}, {2, 2}}, {{2, 2}, {2, 3}}},
       false},
      // A constrained edge is never uncut, and stops the chain.
      {"an edge from a line to a constraint",
       joined(row(1, 0, 4), joined(row(3, 0, 4), {{{2, 2}, {2, 3}}})),
       {{{2, 1}, {2, 2}}},
       false},
      {"a keyed edge between two straight lines",
       joined(row(1, 0, 4), row(2, 0, 4)),
       {{{2, 1}, {2, 2}}},
       false,
       true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrLoadedTopology plate(VyrBodyBuilder::RectangleGrid(40.0, 40.0, 4, 4));
    ASSERT_EQ(plate.loaded, S_OK);
    const auto edgeOf = [&plate](const Segment& segment) -> VyrQelTopEdge* {
      const auto at = [](VyrQelTopVertex* vertex, const Point& point) {
        double xyz[3];
        vertex->GetCoor(xyz);
        return std::fabs(xyz[0] - 10.0 * point.first) < 1e-6 &&
               std::fabs(xyz[1] - 10.0 * point.second) < 1e-6;
      };
      for (VyrQelTopEdge* edge = plate.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
      {
        VyrQelTopVertex* a = nullptr;
        VyrQelTopVertex* b = nullptr;
        edge->GetCurrentVertices(a, b);
        if (a && b &&
            ((at(a, segment.first) && at(b, segment.second)) ||
             (at(b, segment.first) && at(a, segment.second))))
          return edge;
      }
      return nullptr;
    };
    VyrQelListOfTopologicalObject edges = AllEdges(plate.Manager());
    VyrQelTopFacesClustering clustering(&plate.algorithms);
    ASSERT_EQ(clustering.Initialize(&edges, 10.0, kThirtyDegrees, kThirtyDegrees, 1), S_OK);
    for (const Segment& segment : c.lines)
    {
      VyrQelTopEdge* edge = edgeOf(segment);
      ASSERT_NE(edge, nullptr);
      edge->SetFlag(VyrQelTopStatus::Constraint);
      edge->SetFlag(VyrQelTopEdgeStatus::TangencyCut);
      edge->SetFlag(VyrQelTopEdgeStatus::CurvatureCut);
    }
    std::vector<VyrQelTopEdge*> prolonged;
    for (const Segment& segment : c.prolonged)
    {
      prolonged.push_back(edgeOf(segment));
      ASSERT_NE(prolonged.back(), nullptr);
      prolonged.back()->SetFlag(VyrQelTopEdgeStatus::CurvatureCut);
    }
    // The step runs while the clustering holds the edge key, which no edge carries yet.
    plate.Manager()->SetKeyReserved(VyrQelTopologicalDimension::Edge);
    if (c.keyed)
      for (VyrQelTopEdge* edge : prolonged)
        edge->SetCurrentKey();
    EXPECT_EQ(VyrTestFacesClusteringAccess::ManageEdgeProlonged(clustering), S_OK);
    plate.Manager()->SetKeyReleased(VyrQelTopologicalDimension::Edge);
    for (VyrQelTopEdge* edge : prolonged)
      EXPECT_EQ(IsCut(edge), !c.uncut) << edge->GetTag();
    for (const Segment& segment : c.lines)
      EXPECT_TRUE(edgeOf(segment)->HasStatus(VyrQelTopEdgeStatus::TangencyCut));
  }
}

TEST(FacesClustering, MicroEdgesBetweenCutEdgesAreCut)
{
  // Plane sheets of 100 × 100 whose faces meet along a short edge E of 0.1 from (50, 50). The cut
  // edges are set by hand, as the angles would leave them, before the step runs.
  using Corners = std::vector<std::array<double, 3>>;
  using Segment = std::pair<std::array<double, 2>, std::array<double, 2>>;
  struct Case
  {
    const char* name;
    std::vector<Corners> faces;
    std::array<double, 2> to;  // the far end of E
    std::vector<Segment> cuts;
    bool microCut;
    const char* trace = nullptr;  // what the step prints when it cuts E for the cuts at its two ends
  };
  // E runs up from (50, 50); the left face's side goes on straight through it.
  const std::vector<Corners> straight = {
      {{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {50, 50.1, 0}, {50, 100, 0}, {0, 100, 0}},
      {{50, 0, 0}, {100, 0, 0}, {100, 50.1, 0}, {50, 50.1, 0}, {50, 50, 0}},
      {{50, 50.1, 0}, {100, 50.1, 0}, {100, 100, 0}, {50, 100, 0}}};
  // E is the step of a jog: a line comes from the right to (50, 50) and leaves (50, 50.1) to the left.
  const std::vector<Corners> jog = {
      {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {50, 50, 0}, {50, 50.1, 0}, {0, 50.1, 0}},
      {{0, 50.1, 0}, {50, 50.1, 0}, {50, 50, 0}, {100, 50, 0}, {100, 100, 0}, {0, 100, 0}}};
  // E runs right from (50, 50); two wedges of the given half-opening (as the far side's y offset
  // from 50 at x = 0 and x = 100) point at its two ends.
  const auto wedges = [](double spread) {
    const double low = 50.0 - spread;
    const double high = 50.0 + spread;
    return std::vector<Corners>{
        {{0, 100, 0}, {0, high, 0}, {50, 50, 0}, {50.1, 50, 0}, {100, high, 0}, {100, 100, 0}},
        {{0, 0, 0}, {100, 0, 0}, {100, low, 0}, {50.1, 50, 0}, {50, 50, 0}, {0, low, 0}},
        {{0, low, 0}, {50, 50, 0}, {0, high, 0}},
        {{100, low, 0}, {100, high, 0}, {50.1, 50, 0}}};
  };
  const auto wedgeCuts = [](double spread) {
    return std::vector<Segment>{{{50, 50}, {0, 50 - spread}},
                                {{50, 50}, {0, 50 + spread}},
                                {{50.1, 50}, {100, 50 - spread}},
                                {{50.1, 50}, {100, 50 + spread}}};
  };
  const Case cases[] = {
      // A cut line runs on straight through one end: E carries it on when the other end holds a cut.
      {"a straight cut line and a cut at the far end",
       straight,
       {50, 50.1},
       {{{50, 0}, {50, 50}}, {{50, 50.1}, {100, 50.1}}},
       true},
      {"a straight cut line and nothing at the far end", straight, {50, 50.1}, {{{50, 0}, {50, 50}}}, false},
      // One cut edge at each end, neither in line with E: E joins them.
      {"the step of a jog in a cut line",
       jog,
       {50, 50.1},
       {{{50, 50}, {100, 50}}, {{0, 50.1}, {50, 50.1}}},
       true,
       "Activation edge micro connectee a 1 edge active"},
      {"a jog with one half cut", jog, {50, 50.1}, {{{50, 50}, {100, 50}}}, false},
      // Two cut edges at each end that close in on it at a sharp point: E is cut.
      {"two pointed pairs of cut edges",
       wedges(5.0),
       {50.1, 50},
       wedgeCuts(5.0),
       true,
       "Activation edge micro connectee a 2 edges actives pointes"},
      {"two wide pairs of cut edges", wedges(30.0), {50.1, 50}, wedgeCuts(30.0), false},
  };
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrLoadedTopology sheet(VyrBodyBuilder::PolygonSheets(c.faces));
    ASSERT_EQ(sheet.loaded, S_OK);
    ASSERT_EQ(sheet.Manager()->GetNumberOfFace(), static_cast<int>(c.faces.size()));
    ASSERT_GT(sheet.Manager()->GetMeshSpecs()->GetGroupingSize(), 0.1);
    const auto edgeOf = [&sheet](const std::array<double, 2>& from,
                                 const std::array<double, 2>& to) -> VyrQelTopEdge* {
      const auto at = [](VyrQelTopVertex* vertex, const std::array<double, 2>& point) {
        double xyz[3];
        vertex->GetCoor(xyz);
        return std::fabs(xyz[0] - point[0]) < 1e-6 && std::fabs(xyz[1] - point[1]) < 1e-6;
      };
      for (VyrQelTopEdge* edge = sheet.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
      {
        VyrQelTopVertex* a = nullptr;
        VyrQelTopVertex* b = nullptr;
        edge->GetCurrentVertices(a, b);
        if (a && b && ((at(a, from) && at(b, to)) || (at(b, from) && at(a, to))))
          return edge;
      }
      return nullptr;
    };
    VyrQelTopEdge* micro = edgeOf({50, 50}, c.to);
    ASSERT_NE(micro, nullptr);
    ASSERT_EQ(micro->GetDegree(1), 2);
    VyrQelListOfTopologicalObject edges = AllEdges(sheet.Manager());
    VyrQelTopFacesClustering clustering(&sheet.algorithms);
    ASSERT_EQ(clustering.Initialize(&edges, 10.0, kThirtyDegrees, kThirtyDegrees, 1), S_OK);
    for (const Segment& segment : c.cuts)
    {
      VyrQelTopEdge* edge = edgeOf(segment.first, segment.second);
      ASSERT_NE(edge, nullptr);
      edge->SetFlag(VyrQelTopEdgeStatus::TangencyCut);
    }
    print->ClearCapture();
    EXPECT_EQ(VyrTestFacesClusteringAccess::ActivateMicroEdges(clustering), S_OK);
    EXPECT_EQ(micro->HasStatus(VyrQelTopEdgeStatus::CurvatureCut) != 0, c.microCut);
    EXPECT_FALSE(micro->HasStatus(VyrQelTopEdgeStatus::TangencyCut));
    const std::string trace = print->GetCapture();
    EXPECT_EQ(trace.find("Activation edge micro") != std::string::npos, c.trace != nullptr) << trace;
    if (c.trace)
    {
      EXPECT_NE(trace.find(c.trace), std::string::npos) << trace;
    }
  }
  print->ClearCapture();
  print->SetActive(wasActive);
}

TEST(FacesClustering, DanglingCutLinesRunOnStraightToTheNextCutLine)
{
  // A 40 × 40 plate in a 4 × 4 grid of faces, points in grid steps of 10. A sharp cut line (as the
  // angles leave it) stops short inside the plate; its free end is carried on straight ahead.
  struct Case
  {
    const char* name;
    std::vector<GridSegment> lines;
    std::vector<GridSegment> prolonged;  // the edges cut after the step
    std::vector<GridSegment> uncut;
    std::vector<GridPoint> unconstrained = {};  // vertices that stop every prolongation
  };
  const Case cases[] = {
      {"stopped by an unconstrained vertex",
       {{{0, 2}, {1, 2}}, {{1, 2}, {2, 2}}},
       {},
       {{{2, 2}, {3, 2}}, {{3, 2}, {4, 2}}},
       {{3, 2}}},
      {"on to the border",
       {{{0, 2}, {1, 2}}, {{1, 2}, {2, 2}}},
       {{{2, 2}, {3, 2}}, {{3, 2}, {4, 2}}},
       {{{2, 1}, {2, 2}}, {{2, 2}, {2, 3}}}},
      // The prolongation ends where it meets the crossing line, and does not cross it.
      {"on to a crossing line",
       {{{0, 2}, {1, 2}}, {{3, 0}, {3, 1}}, {{3, 1}, {3, 2}}, {{3, 2}, {3, 3}}, {{3, 3}, {3, 4}}},
       {{{1, 2}, {2, 2}}, {{2, 2}, {3, 2}}},
       {{{3, 2}, {4, 2}}, {{1, 1}, {1, 2}}, {{2, 2}, {2, 3}}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrLoadedTopology plate(VyrBodyBuilder::RectangleGrid(40.0, 40.0, 4, 4));
    ASSERT_EQ(plate.loaded, S_OK);
    VyrQelListOfTopologicalObject edges = AllEdges(plate.Manager());
    VyrQelTopFacesClustering clustering(&plate.algorithms);
    ASSERT_EQ(clustering.Initialize(&edges, 10.0, kThirtyDegrees, kThirtyDegrees, 1), S_OK);
    ASSERT_NO_FATAL_FAILURE(CutGridEdges(plate.Manager(), c.lines, false));
    for (const GridPoint& point : c.unconstrained)
      for (VyrQelTopVertex* vertex = plate.Manager()->GetFirstVertex(); vertex; vertex = vertex->GetNext())
      {
        double xyz[3];
        vertex->GetCoor(xyz);
        if (std::fabs(xyz[0] - 10.0 * point.first) < 1e-6 && std::fabs(xyz[1] - 10.0 * point.second) < 1e-6)
          vertex->SetFlag(VyrQelTopStatus::Unconstraint);
      }
    EXPECT_EQ(VyrTestFacesClusteringAccess::ProlongDegreeOneVertices(clustering), S_OK);
    for (const GridSegment& segment : c.prolonged)
    {
      VyrQelTopEdge* edge = GridEdge(plate.Manager(), segment);
      ASSERT_NE(edge, nullptr);
      EXPECT_TRUE(edge->HasStatus(VyrQelTopEdgeStatus::CurvatureCut)) << edge->GetTag();
      EXPECT_FALSE(edge->HasStatus(VyrQelTopEdgeStatus::TangencyCut)) << edge->GetTag();
    }
    for (const GridSegment& segment : c.uncut)
    {
      VyrQelTopEdge* edge = GridEdge(plate.Manager(), segment);
      ASSERT_NE(edge, nullptr);
      EXPECT_FALSE(IsCut(edge)) << edge->GetTag();
    }
  }
}

TEST(FacesClustering, DanglingCutChainsAreUncutBackToTheirJunction)
{
  // A 40 × 40 plate in a 4 × 4 grid of faces. A chain of cut edges whose end holds no other cut is
  // uncut edge after edge until it reaches a vertex where cuts meet; constraints stop it.
  struct Case
  {
    const char* name;
    std::vector<GridSegment> cuts;
    std::vector<GridSegment> constrained;  // among the cuts
    std::vector<GridPoint> constrainedVertices;
    std::vector<GridSegment> kept;  // the cuts left after the step; the others are uncut
  };
  const Case cases[] = {
      {"a chain free at both ends", {{{1, 1}, {2, 1}}, {{2, 1}, {3, 1}}}, {}, {}, {}},
      {"a chain from the border", {{{0, 1}, {1, 1}}, {{1, 1}, {2, 1}}}, {}, {}, {}},
      {"a line from border to border",
       {{{0, 2}, {1, 2}}, {{1, 2}, {2, 2}}, {{2, 2}, {3, 2}}, {{3, 2}, {4, 2}}},
       {},
       {},
       {{{0, 2}, {1, 2}}, {{1, 2}, {2, 2}}, {{2, 2}, {3, 2}}, {{3, 2}, {4, 2}}}},
      {"a branch off a line",
       {{{0, 2}, {1, 2}}, {{1, 2}, {2, 2}}, {{2, 2}, {3, 2}}, {{3, 2}, {4, 2}}, {{2, 2}, {2, 3}}},
       {},
       {},
       {{{0, 2}, {1, 2}}, {{1, 2}, {2, 2}}, {{2, 2}, {3, 2}}, {{3, 2}, {4, 2}}}},
      {"a chain ending on a constrained edge",
       {{{1, 1}, {2, 1}}, {{2, 1}, {3, 1}}},
       {{{2, 1}, {3, 1}}},
       {},
       {{{2, 1}, {3, 1}}}},
      {"a chain between two constrained vertices",
       {{{1, 1}, {2, 1}}, {{2, 1}, {3, 1}}},
       {},
       {{1, 1}, {3, 1}},
       {{{1, 1}, {2, 1}}, {{2, 1}, {3, 1}}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrLoadedTopology plate(VyrBodyBuilder::RectangleGrid(40.0, 40.0, 4, 4));
    ASSERT_EQ(plate.loaded, S_OK);
    VyrQelListOfTopologicalObject edges = AllEdges(plate.Manager());
    VyrQelTopFacesClustering clustering(&plate.algorithms);
    ASSERT_EQ(clustering.Initialize(&edges, 10.0, kThirtyDegrees, kThirtyDegrees, 1), S_OK);
    ASSERT_NO_FATAL_FAILURE(CutGridEdges(plate.Manager(), c.cuts, true));
    for (const GridSegment& segment : c.constrained)
      GridEdge(plate.Manager(), segment)->SetFlag(VyrQelTopStatus::Constraint);
    for (const GridPoint& point : c.constrainedVertices)
    {
      VyrQelTopEdge* edge = GridEdge(plate.Manager(), {point, {point.first + 1, point.second}});
      ASSERT_NE(edge, nullptr);
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetCurrentVertices(a, b);
      double xyz[3];
      a->GetCoor(xyz);
      (std::fabs(xyz[0] - 10.0 * point.first) < 1e-6 ? a : b)->SetFlag(VyrQelTopStatus::Constraint);
    }
    EXPECT_EQ(VyrTestFacesClusteringAccess::RemoveDegreeOneVertices(clustering), S_OK);
    for (const GridSegment& segment : c.cuts)
    {
      VyrQelTopEdge* edge = GridEdge(plate.Manager(), segment);
      const bool kept = std::find(c.kept.begin(), c.kept.end(), segment) != c.kept.end();
      EXPECT_EQ(IsCut(edge), kept) << edge->GetTag();
    }
  }
}

TEST(FacesClustering, WithAZeroAngleTheSmoothEdgesOfACleanedHoleAreUncut)
{
  // Two faces side by side with a domain each; their shared edge lies on the contour of a cleaned
  // hole. With an angle of 0 every two-face edge is cut, and the smooth one of the hole is uncut
  // again unless it is constrained; with angles above 0 the step leaves the cuts alone.
  struct Case
  {
    const char* name;
    double angle;
    bool constrained;
    bool uncut;
  };
  const Case cases[] = {
      {"a zero angle", 0.0, false, true},
      {"a zero angle on a constrained edge", 0.0, true, false},
      {"angles above zero", kThirtyDegrees, false, false},
  };
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrLoadedTopology plate(VyrBodyBuilder::RectangleGrid(20.0, 10.0, 2, 1));
    ASSERT_EQ(plate.loaded, S_OK);
    plate.DomainsOnFaces();
    VyrQelTopEdge* shared = GridEdge(plate.Manager(), {{1, 0}, {1, 1}});
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(shared->GetDegree(0), 2);
    shared->SetFlag(VyrQelTopEdgeStatus::InHole);
    shared->SetFlag(VyrQelTopEdgeStatus::TangencyCut);
    shared->SetFlag(VyrQelTopEdgeStatus::CurvatureCut);
    if (c.constrained)
      shared->SetFlag(VyrQelTopStatus::Constraint);
    VyrQelListOfTopologicalObject edges = AllEdges(plate.Manager());
    VyrQelTopFacesClustering clustering(&plate.algorithms);
    ASSERT_EQ(clustering.Initialize(&edges, 10.0, c.angle, kThirtyDegrees, 1), S_OK);
    print->ClearCapture();
    EXPECT_EQ(VyrTestFacesClusteringAccess::ManageConstraints(clustering), S_OK);
    EXPECT_EQ(IsCut(shared), !c.uncut);
    EXPECT_EQ(shared->HasStatus(VyrQelTopEdgeStatus::TangencyCut) != 0, !c.uncut);
    EXPECT_EQ(print->GetCapture().find("ManageConstraints: Inactivation de l'edge") != std::string::npos,
              c.uncut)
        << print->GetCapture();
  }
  print->ClearCapture();
  print->SetActive(wasActive);
}
