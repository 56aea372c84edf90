// The boundary of a pattern's face meshed with its imposed counts, and the propagation of a side's
// nodes onto the opposite side, whichever way the edges run.
#include "PatternSpecFace.h"

#include "VyrQel0DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecState.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTessCurve.h"
#include "VyrStudioValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
TestPatternSpec* NewSpec(PatternSpecFace& plate, int notImpacting = 0)
{
  auto* spec = new TestPatternSpec(4, 1, notImpacting);
  spec->SetStudio(plate.test.studio);
  VyrQelStListOfPartitions support(10);
  support.Add(plate.face);
  spec->SetPartitions(support);
  return spec;
}

// The x of the nodes of an edge partition, sorted.
std::vector<double> NodeXs(VyrIQelStPartition* edge)
{
  VyrQelStListOfObjects nodes(10);
  VyrQelExtIStPartition1D::GetAllNodes(edge, nodes);
  std::vector<double> xs;
  for (VyrQelStObject* node : nodes)
  {
    double xyz[3];
    static_cast<VyrQelStNode*>(node)->GetCoordinates(xyz);
    xs.push_back(xyz[0]);
  }
  std::sort(xs.begin(), xs.end());
  return xs;
}

// Meshes an edge at the given abscissas (from 0 to 1 along the edge's own direction).
HRESULT MeshAt(VyrIQelStPartition* edge, std::vector<double> abscissas)
{
  VyrQelStMesher1D mesher;
  VYR_TRY(mesher.SetSupport(edge));
  VYR_TRY(mesher.Compute(static_cast<int>(abscissas.size()), abscissas.data()));
  return mesher.Execute(0);
}
}  // namespace

TEST(PatternBoundary, EveryBoundaryEdgeTakesItsImposedCount)
{
  PatternSpecFace plate;
  TestPatternSpec* spec = NewSpec(plate);
  ASSERT_EQ(spec->Impose(plate.face, plate.cornerList, {8, 4, 8, 4}), S_OK);
  int nbEdges = 0;
  EXPECT_EQ(spec->MeshBoundary(plate.face, nbEdges, 0.0), S_OK);
  EXPECT_EQ(nbEdges, 24);
  for (std::size_t e = 0; e < 4; ++e)
  {
    EXPECT_EQ(plate.edges[e]->GetNumberOf(1), e % 2 == 0 ? 8 : 4);
    EXPECT_EQ(plate.edges[e]->GetMeshState(), VyrQelStMeshMeshed);
  }
  // Evenly: side 0 has its nodes every 5.
  std::vector<double> every5;
  for (int k = 0; k <= 8; ++k)
    every5.push_back(5.0 * k);
  const std::vector<double> xs = NodeXs(plate.edges[0]);
  ASSERT_EQ(xs.size(), every5.size());
  for (std::size_t k = 0; k < xs.size(); ++k)
    EXPECT_NEAR(xs[k], every5[k], 1e-6);
  // Already meshed with its count: nothing to do.
  EXPECT_EQ(spec->MeshEdge(0, 0.0), S_FALSE);
  EXPECT_TRUE(StudioIsSound(*plate.test.studio));
  spec->Release();
}

TEST(PatternBoundary, AnEdgeMeshedWithAnotherCountFailsUnlessTheSpecAdoptsCounts)
{
  for (const int notImpacting : {0, 1})
  {
    SCOPED_TRACE(notImpacting ? "adopting" : "imposing");
    PatternSpecFace plate;
    // Side 1 is meshed already with 5 edges where 4 are imposed, and a meshed face beyond it keeps
    // that mesh.
    ASSERT_EQ(MeshAt(plate.edges[1], {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}), S_OK);
    auto* beyond = new VyrQelExtIStPartition2D();
    beyond->SetTag(900);
    VyrIQelStPartition* shared[1] = {plate.edges[1]};
    int reversed[1] = {-1};
    beyond->Initialize(plate.test.studio, 1, shared, reversed);
    beyond->Release();
    plate.test.AddNode(beyond, 45.0, 10.0);
    TestPatternSpec* spec = NewSpec(plate, notImpacting);
    ASSERT_EQ(spec->Impose(plate.face, plate.cornerList, {8, 4, 8, 4}), S_OK);
    int nbEdges = 0;
    const HRESULT meshed = spec->MeshBoundary(plate.face, nbEdges, 0.0);
    if (notImpacting)
    {
      EXPECT_EQ(meshed, S_OK);
      EXPECT_EQ(spec->Count(1), 5);
    }
    else
      EXPECT_EQ(meshed, E_FAIL);
    EXPECT_EQ(plate.edges[1]->GetNumberOf(1), 5);
    spec->Release();
  }
}

TEST(PatternBoundary, APropagatedSideTakesTheOppositeSidesNodes)
{
  // Side 0 is graded (nodes at x = 0, 5, 15, 30, 40); side 2, flagged, must have its nodes at the same
  // x, whether its edges run with the loop or against it, as one edge or two.
  struct Case
  {
    const char* name;
    PatternSpecLayout layout;
    std::vector<int> counts;
  };
  for (const Case& c : {Case{"along the loop", {}, {4, 3, 4, 3}},
                        Case{"against the loop", {.reverseSide2 = true}, {4, 3, 4, 3}},
                        Case{"two edges against the loop", {.split = 10.0, .reverseSide2 = true}, {4, 3, 1, 3, 3}}})
  {
    SCOPED_TRACE(c.name);
    PatternSpecFace plate(c.layout);
    ASSERT_EQ(MeshAt(plate.edges[0], {0.0, 0.125, 0.375, 0.75, 1.0}), S_OK);
    TestPatternSpec* spec = NewSpec(plate);
    ASSERT_EQ(spec->Impose(plate.face, plate.cornerList, c.counts), S_OK);
    const int side2 = spec->SideStart(2);
    for (int e = side2; e < spec->SideStart(3); ++e)
      spec->Propagate(e);
    int nbEdges = 0;
    ASSERT_EQ(spec->MeshBoundary(plate.face, nbEdges, 0.0), S_OK);
    EXPECT_EQ(nbEdges, 14);
    std::vector<double> xs;
    for (int e = side2; e < spec->SideStart(3); ++e)
      for (double x : NodeXs(spec->Edge(e)))
        if (std::find_if(xs.begin(), xs.end(), [x](double y) { return std::abs(x - y) < 1e-6; }) == xs.end())
          xs.push_back(x);
    std::sort(xs.begin(), xs.end());
    const std::vector<double> expected = {0.0, 5.0, 15.0, 30.0, 40.0};
    ASSERT_EQ(xs.size(), expected.size());
    for (std::size_t k = 0; k < xs.size(); ++k)
      EXPECT_NEAR(xs[k], expected[k], 1e-6);
    EXPECT_TRUE(StudioIsSound(*plate.test.studio));
    spec->Release();
  }
}

TEST(PatternBoundary, APropagatedEdgeNeedsTwoEdgesAndTheFlags)
{
  PatternSpecFace plate;
  TestPatternSpec* spec = NewSpec(plate);
  EXPECT_EQ(spec->MeshPropagatedEdge(2), E_UNEXPECTED);  // no flags yet
  ASSERT_EQ(spec->Impose(plate.face, plate.cornerList, {4, 3, 1, 3}), S_OK);
  spec->Propagate(2);
  EXPECT_EQ(spec->MeshPropagatedEdge(2), E_FAIL);
  spec->Release();
}

namespace
{
// A ring between two circles about the origin (radii 20 and 10, in z = 0), each one closed edge
// partition from a vertex on the +x axis; the outer loop runs counterclockwise, the inner one is
// used against its own direction.
struct Ring
{
  Ring()
  {
    outer = Circle(1, 20.0);
    inner = Circle(3, 10.0);
    face = new VyrQelExtIStPartition2D();
    face->SetTag(5);
    VyrIQelStPartition* fathers[2] = {outer, inner};
    int orientations[2] = {1, -1};
    face->Initialize(test.studio, 2, fathers, orientations);
    face->Release();
  }

  VyrQelExtIStPartition1D* Circle(unsigned int tag, double radius)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetTag(tag);
    vertex->Initialize(test.studio, 0, nullptr, nullptr);
    vertex->Release();
    VyrQel0DPointOnSupport point;
    const double start[3] = {radius, 0.0, 0.0};
    point.SetCoordinates(start);
    VyrQelStNode* node = nullptr;
    vertex->CreateNode(&point, node);

    std::vector<double> xyz;
    constexpr int kSegments = 96;
    for (int k = 0; k <= kSegments; ++k)
    {
      const double angle = 2.0 * 3.14159265358979323846 * (k % kSegments) / kSegments;
      xyz.insert(xyz.end(), {radius * std::cos(angle), radius * std::sin(angle), 0.0});
    }
    auto* curve = new VyrQelTessCurve(kSegments + 1, xyz.data(), 1, nullptr);
    curve->SetClose();
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(tag + 1);
    VyrIQelStPartition* ends[2] = {vertex, vertex};
    int both[2] = {1, 1};
    edge->Initialize(test.studio, 2, ends, both);
    edge->SetGeometry(curve);
    curve->Release();
    edge->Release();
    return edge;
  }

  VyrTestStudio test;
  VyrQelExtIStPartition1D* outer = nullptr;
  VyrQelExtIStPartition1D* inner = nullptr;
  VyrQelExtIStPartition2D* face = nullptr;
};

// The polar angles of the nodes an edge partition owns, in degrees from 0 to 360, sorted.
std::vector<double> NodeAngles(VyrIQelStPartition* edge)
{
  VyrQelStListOfObjects nodes(10);
  edge->GetComposition(VyrQelStTypeNode, nodes);
  std::vector<double> angles;
  for (VyrQelStObject* node : nodes)
  {
    double xyz[3];
    static_cast<VyrQelStNode*>(node)->GetCoordinates(xyz);
    double angle = std::atan2(xyz[1], xyz[0]) * 180.0 / 3.14159265358979323846;
    angles.push_back(angle < -1e-9 ? angle + 360.0 : std::max(angle, 0.0));
  }
  std::sort(angles.begin(), angles.end());
  return angles;
}

// The outer loop meshed unevenly, at corners of the circles' polylines (every 3.75 degrees) so that
// a node projects onto the inner loop at its own angle.
const std::vector<double> kOuterDegrees = {0.0, 30.0, 60.0, 120.0, 180.0, 202.5, 247.5, 300.0, 360.0};

// A pattern spec on the ring (and on `also`, when given) whose loops take 8 edges each, the inner
// one propagated from the outer one, meshed at kOuterDegrees.
TestPatternSpec* PropagatingRingSpec(Ring& ring, VyrIQelStPartition* also = nullptr)
{
  ring.test.studio->SetMeshSize(5.0);
  ring.test.studio->SetMinMeshSize(0.5);
  std::vector<double> abscissas;
  for (double d : kOuterDegrees)
    abscissas.push_back(d / 360.0);
  EXPECT_EQ(MeshAt(ring.outer, abscissas), S_OK);
  auto* spec = new TestPatternSpec(0, 2, 0);
  spec->SetStudio(ring.test.studio);
  VyrQelStListOfPartitions support(10);
  support.Add(ring.face);
  if (also)
    support.Add(also);
  spec->SetPartitions(support);
  VyrQelStListOfPartitions noCorner(10);
  EXPECT_EQ(spec->Impose(ring.face, noCorner, {8, 8}), S_OK);
  EXPECT_EQ(spec->NbSides(), 2);
  spec->Propagate(1);
  return spec;
}
}  // namespace

TEST(PatternBoundary, AClosedLoopTakesTheOtherLoopsNodesAround)
{
  Ring ring;
  TestPatternSpec* spec = PropagatingRingSpec(ring);
  int nbEdges = 0;
  ASSERT_EQ(spec->MeshBoundary(ring.face, nbEdges, 0.0), S_OK);
  EXPECT_EQ(nbEdges, 16);
  const std::vector<double> outer = NodeAngles(ring.outer);
  const std::vector<double> inner = NodeAngles(ring.inner);
  // Each loop's own nodes, its vertex's node at 0 degrees apart.
  ASSERT_EQ(outer.size(), 7u);
  ASSERT_EQ(inner.size(), 7u);
  for (std::size_t k = 0; k < inner.size(); ++k)
  {
    EXPECT_NEAR(outer[k], kOuterDegrees[k + 1], 1e-3) << k;
    EXPECT_NEAR(inner[k], kOuterDegrees[k + 1], 1e-3) << k;
  }
  spec->Release();
}

TEST(PatternBoundary, APropagatedSegmentBelowTheMinimumIsSpreadWithItsNeighbours)
{
  // Side 0 evenly in four (segments of 10); the abscissas offered to side 2 make its second
  // segment 0.8 long, under the minimum size 2 and under 0.9 of its opposite 10: the window of
  // segments 1 to 3 is spread again, evenly on this straight side.
  PatternSpecFace plate;
  plate.test.studio->SetMinMeshSize(2.0);
  ASSERT_EQ(MeshAt(plate.edges[0], {0.0, 0.25, 0.5, 0.75, 1.0}), S_OK);
  TestPatternSpec* spec = NewSpec(plate);
  ASSERT_EQ(spec->Impose(plate.face, plate.cornerList, {4, 3, 4, 3}), S_OK);
  VyrQelStListOfObjects nodes(10);
  ASSERT_EQ(VyrQelExtIStPartition1D::GetAllNodes(plate.edges[0], nodes), S_OK);
  ASSERT_EQ(nodes.GetNumberOf(), 5);

  std::vector<double> abscissas = {0.0, 0.25, 0.27, 0.75, 1.0};
  ASSERT_EQ(spec->AdjustPropagation(2, nodes, 5, abscissas.data(), nullptr), S_OK);
  const std::vector<double> even = {0.0, 0.25, 0.5, 0.75, 1.0};
  for (std::size_t k = 0; k < even.size(); ++k)
    EXPECT_NEAR(abscissas[k], even[k], 1e-6) << k;

  // Nothing bad: one pass, nothing moves.
  std::vector<double> fine = {0.0, 0.2, 0.45, 0.7, 1.0};
  const std::vector<double> before = fine;
  ASSERT_EQ(spec->AdjustPropagation(2, nodes, 5, fine.data(), nullptr), S_OK);
  EXPECT_EQ(fine, before);
  EXPECT_EQ(spec->AdjustPropagation(9, nodes, 5, fine.data(), nullptr), E_INVALIDARG);
  spec->Release();
}

TEST(PatternBoundary, AnOffsetPropagationCarriesTheOtherLoopsNodesInTowardsTheFace)
{
  // The outer loop's nodes offset 5 into the ring (propagation mode 3, "MaxHeight" 5) fall on the
  // radii of their own angles, so the inner loop takes those angles, as by projection. The offset
  // is measured into one face: on two faces the propagation fails, and the inner loop is divided
  // evenly in its 8 segments instead.
  for (const bool twoFaces : {false, true})
  {
    SCOPED_TRACE(twoFaces ? "two faces" : "the ring");
    Ring ring;
    TestPatternSpec* spec = PropagatingRingSpec(ring, twoFaces ? ring.test.AddFacePartition(99) : nullptr);
    const int offset = 3;
    const double height = 5.0;
    spec->SetLocalSpecification(VyrUnicodeString("PropagationMode"), 1, &offset);
    spec->SetLocalSpecification(VyrUnicodeString("MaxHeight"), 1, &height);
    int nbEdges = 0;
    ASSERT_EQ(spec->MeshBoundary(ring.face, nbEdges, 0.0), S_OK);
    EXPECT_EQ(nbEdges, 16);
    const std::vector<double> inner = NodeAngles(ring.inner);
    ASSERT_EQ(inner.size(), 7u);
    for (std::size_t k = 0; k < inner.size(); ++k)
      EXPECT_NEAR(inner[k], twoFaces ? 45.0 * static_cast<double>(k + 1) : kOuterDegrees[k + 1], 1e-3) << k;
    spec->Release();
  }
}

TEST(PatternBoundary, SplittingForSagAddsTheSplitsToTheCountsItImposes)
{
  // Side 0 bent into the arc of radius 25 through (20, -10): in one segment its sag is 10 on a
  // chord of 40, a quarter; halved it is 2.64 on 22.4, under the 0.22 the boundary allows. Only
  // when asked, the boundary splits it once and the pattern adopts the count of 2; the straight
  // sides keep theirs.
  for (const int splitForSag : {0, 1})
  {
    SCOPED_TRACE(splitForSag);
    PatternSpecFace plate;
    std::vector<double> arc;
    for (int k = 0; k <= 32; ++k)
    {
      const double x = 40.0 * k / 32.0;
      arc.insert(arc.end(), {x, 15.0 - std::sqrt(625.0 - (x - 20.0) * (x - 20.0)), 0.0});
    }
    auto* curve = new VyrQelTessCurve(33, arc.data(), 1, nullptr);
    plate.edges[0]->SetGeometry(curve);
    curve->Release();
    TestPatternSpec* spec = NewSpec(plate);
    spec->SetLocalSpecification(VyrUnicodeString("SplitForSag"), 1, &splitForSag);
    ASSERT_EQ(spec->Impose(plate.face, plate.cornerList, {1, 4, 8, 4}), S_OK);
    int nbEdges = 0;
    ASSERT_EQ(spec->MeshBoundary(plate.face, nbEdges, 0.0), S_OK);
    EXPECT_EQ(nbEdges, 17 + splitForSag);
    EXPECT_EQ(plate.edges[0]->GetNumberOf(1), 1 + splitForSag);
    EXPECT_EQ(spec->Count(0), 1 + splitForSag);
    for (int e = 1; e < 4; ++e)
      EXPECT_EQ(spec->Count(e), e % 2 == 0 ? 8 : 4);
    EXPECT_TRUE(StudioIsSound(*plate.test.studio));
    spec->Release();
  }
}

TEST(PatternBoundary, AnEdgeOfAnotherSpecIsMeshedByThatSpecUnlessItFailed)
{
  // Edge 1 is held by a distribution of 5 elements, the pattern imposes 4 and adopts what the edge
  // gets: the distribution's 5 when it meshes the edge, the pattern's own 4 when it has failed.
  for (const bool failed : {false, true})
  {
    SCOPED_TRACE(failed ? "failed" : "valid");
    PatternSpecFace plate;
    auto* manager = new VyrQelStSpecsManager();
    manager->Initialize(plate.test.studio);
    manager->Release();
    VyrIQelStSpec* distribution = nullptr;
    ASSERT_EQ(manager->CreateSpec("VyrQelStudioDistributionSpecObj", distribution), S_OK);
    ASSERT_NE(distribution, nullptr);
    distribution->SetStudio(plate.test.studio);
    const VyrUnicodeString isometric("Isometric");
    const int five = 5;
    distribution->SetLocalSpecification(VyrUnicodeString("DistributionType"), 1, &isometric);
    distribution->SetLocalSpecification(VyrUnicodeString("NbElements"), 1, &five);
    VyrQelStListOfPartitions on(1);
    on.Add(plate.edges[1]);
    ASSERT_EQ(distribution->SetPartitions(on), S_OK);
    VyrQelStSpecState state = VyrQelStSpecInvalid;
    ASSERT_EQ(distribution->ComputeState(state), S_OK);
    distribution->SetState(failed ? VyrQelStSpecFailed : state);
    plate.edges[1]->AddSpec(distribution);
    plate.edges[1]->ActiveSpec(distribution);

    TestPatternSpec* spec = NewSpec(plate, /*notImpacting=*/1);
    ASSERT_EQ(spec->Impose(plate.face, plate.cornerList, {8, 4, 8, 4}), S_OK);
    int nbEdges = 0;
    EXPECT_EQ(spec->MeshBoundary(plate.face, nbEdges, 0.0), S_OK);
    const int expected = failed ? 4 : 5;
    EXPECT_EQ(plate.edges[1]->GetNumberOf(1), expected);
    EXPECT_EQ(spec->Count(1), expected);
    EXPECT_EQ(nbEdges, 8 + expected + 8 + 4);
    EXPECT_TRUE(StudioIsSound(*plate.test.studio));
    spec->Release();
    plate.edges[1]->RemoveSpec(distribution, 0);
    distribution->Release();
  }
}
