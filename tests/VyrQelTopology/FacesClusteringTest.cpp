// The clustering of faces marks as cuts the edges where faces meet at an angle: a box keeps its
// twelve edges and its six faces apart, a tube's two halves and an L-bracket's legs and bend
// become one cluster each. The borders are the free edges, or the locked edges of a given list.
// A prolonged edge that only bridges two straight cut lines is uncut again.
#include "LoadedTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopFacesClustering.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

struct VyrTestFacesClusteringAccess
{
  static HRESULT ManageEdgeProlonged(VyrQelTopFacesClustering& clustering)
  {
    return clustering.ManageEdgeProlonged();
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

HRESULT Cluster(VyrLoadedTopology& loaded, VyrQelListOfTopologicalObject& edges, unsigned char borderMode,
                double angle = kThirtyDegrees)
{
  VyrQelTopFacesClustering clustering(&loaded.algorithms);
  const HRESULT initialized = clustering.Initialize(&edges, 10.0, angle, angle, borderMode);
  return FAILED(initialized) ? initialized : clustering.Build();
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
