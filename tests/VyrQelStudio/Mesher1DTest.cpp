// The 1D mesher on edge partitions laid on tessellated curves: the lengths of each law, sag on an
// arc, the single-edge checks, the studio nodes and edges it creates and the one-call meshing.
#include "VyrError.h"
#include "VyrIQelSizeMap.h"
#include "VyrMathConstants.h"
#include "VyrMathPoint.h"
#include "VyrQel0DPointOnSupport.h"
#include "VyrQel1DPointOnSupport.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelDebugger.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelList.h"
#include "VyrQelMath.h"
#include "VyrQelSt1DMesherManager.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMesher1D.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStSubGeometry.h"
#include "VyrQelStTools.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTraceServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"
#include "VyrTestEdgeStudio.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestPrinted.h"
#include "VyrTestSizeMap.h"
#include "VyrTestStudio.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

std::vector<Point> Arc(double radius, double angle, int segments)
{
  std::vector<Point> points;
  for (int i = 0; i <= segments; ++i)
  {
    const double t = angle * i / segments;
    points.push_back({radius * std::cos(t), radius * std::sin(t), 0.0});
  }
  return points;
}

std::vector<double> EdgeLengths(VyrQelStMesher1D& mesher)
{
  int n = 0;
  double* lengths = nullptr;
  if (FAILED(mesher.GetEdgesLength(n, lengths)))
    return {};
  const std::unique_ptr<double[]> owned(lengths);
  return std::vector<double>(lengths, lengths + n);
}

std::vector<double> InnerX(VyrQelStMesher1D& mesher)
{
  int n = 0;
  VyrQelPointOnSupport** points = nullptr;
  mesher.GetComputedPoints(n, points);
  const std::unique_ptr<VyrQelPointOnSupport*[]> owned(points);
  std::vector<double> x;
  for (int i = 1; i + 1 < n; ++i)
    x.push_back(points[i]->X());
  return x;
}

bool Reported(const char* key)
{
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    if (error->GetKey() == key)
      return true;
  return false;
}

// The default spec of the manager's tests: every edge left to it gets the studio's mesh size.
class IsometricSpec : public VyrQelExtIStSpec
{
public:
  HRESULT UpdateMesh(VyrIQelStPartition* partition) override
  {
    VyrQelStIsoDistribution distribution;
    distribution.Size = GetStudio()->GetMeshSize();
    return VyrQelStMesher1D::Mesh(partition, distribution, 0);
  }
};

// A studio with its specs manager, its default spec and a 1D mesher manager over all its partitions.
struct ManagedEdges
{
  ManagedEdges()
  {
    auto* studio = edges.test.studio;
    studio->SetMeshSize(1.0);
    studio->SetMinMeshSize(0.1);
    specs = new VyrQelStSpecsManager();
    specs->Initialize(studio);
    specs->Release();  // the studio keeps it
    auto* spec = new IsometricSpec();
    spec->SetStudio(studio);
    specs->SetDefaultSpec(spec);
    spec->Release();
    manager->Initialize(studio);
  }
  ~ManagedEdges()
  {
    manager->Release();
    edges.test.studio->Remove();
  }

  HRESULT Mesh1D()
  {
    VyrQelStListOfPartitions all;
    edges.test.studio->GetAllPartitions(all);
    manager->SetSupport(all);
    return manager->Mesh1D();
  }

  VyrTestEdgeStudio edges;
  VyrQelStSpecsManager* specs = nullptr;
  VyrQelSt1DMesherManager* manager = new VyrQelSt1DMesherManager();
};

std::vector<double> NodeX(VyrIQelStPartition* partition)
{
  VyrQelStListOfObjects nodes;
  partition->GetComposition(VyrQelStTypeNode, nodes);
  std::vector<double> x;
  for (int i = 0; i < nodes.GetNumberOf(); ++i)
    x.push_back(static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates()[0]);
  std::sort(x.begin(), x.end());
  return x;
}

class Mesher1D : public ::testing::Test
{
protected:
  void TearDown() override { VyrQelErrorServices::ClearReportedErrors(); }
  VyrTestEdgeStudio studio;
};
// The face partition 20 bounded by the sides 1 to 4 from each corner to the next.
VyrQelExtIStPartition2D* FaceOnFourSides(VyrTestEdgeStudio& edges, const Point (&corners)[4],
                                         VyrIQelStPartition* const (&vertices)[4],
                                         VyrQelExtIStPartition1D* (&sides)[4])
{
  for (int k = 0; k < 4; ++k)
    sides[k] = edges.Edge(static_cast<unsigned int>(1 + k), {corners[k], corners[(k + 1) % 4]},
                          {vertices[k], vertices[(k + 1) % 4]});
  auto* face = new VyrQelExtIStPartition2D();
  face->SetTag(20);
  VyrIQelStPartition* fathers[4] = {sides[0], sides[1], sides[2], sides[3]};
  int orientations[4] = {1, 1, 1, 1};
  face->Initialize(edges.test.studio, 4, fathers, orientations);
  face->Release();
  return face;
}
}  // namespace

TEST_F(Mesher1D, IsometricSizeGivesEqualEdgesAndCreatesNodesAndEdges)
{
  VyrQelExtIStPartition1D* edge = studio.Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrQelStMesher1D mesher;
  ASSERT_EQ(mesher.SetSupport(edge), S_OK);
  VyrQelStIsoDistribution distribution;
  distribution.Size = 2.0;
  ASSERT_EQ(mesher.Compute(distribution), S_OK);
  const std::vector<double> lengths = EdgeLengths(mesher);
  ASSERT_EQ(lengths.size(), 5u);
  for (double length : lengths)
    EXPECT_NEAR(length, 2.0, 1e-9);
  const std::vector<double> x = InnerX(mesher);
  ASSERT_EQ(x.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(x[static_cast<std::size_t>(i)], 2.0 * (i + 1), 1e-9);

  // Once computed, a second computation changes nothing.
  distribution.Size = 1.0;
  EXPECT_EQ(mesher.Compute(distribution), S_OK);
  EXPECT_EQ(mesher.GetNbComputedPoints(), 4);

  ASSERT_EQ(mesher.Execute(1), S_OK);
  EXPECT_EQ(edge->GetNumberOf(VyrQelStTypeNode), 4);
  EXPECT_EQ(edge->GetNumberOf(VyrQelStTypeEdge), 5);
  VyrQelStListOfObjects edges;
  edge->GetComposition(VyrQelStTypeEdge, edges);
  for (int i = 0; i < edges.GetNumberOf(); ++i)
    EXPECT_TRUE(edges[i]->IsExported());
  EXPECT_EQ(edge->GetMeshState(), VyrQelStMeshMeshed);
  ExpectStudioSound(*studio.test.studio);
}

TEST_F(Mesher1D, ACountWithoutSizeIsKeptAndNeitherIsAnError)
{
  VyrQelExtIStPartition1D* edge = studio.Segment(1, {0, 0, 0}, {9, 0, 0});
  VyrQelStMesher1D mesher;
  mesher.SetSupport(edge);
  VyrQelStIsoDistribution count;
  count.NbEdges = 3;
  ASSERT_EQ(mesher.Compute(count), S_OK);
  EXPECT_EQ(EdgeLengths(mesher).size(), 3u);

  VyrQelStMesher1D other;
  other.SetSupport(edge);
  EXPECT_EQ(other.Compute(VyrQelStIsoDistribution()), E_UNEXPECTED);
  EXPECT_TRUE(Reported("Mesh1DERR_0002"));
}

TEST_F(Mesher1D, ACountOfNoEdgeOrFewerIsRefusedAndComputesNothing)
{
  VyrQelExtIStPartition1D* edge = studio.Segment(1, {0, 0, 0}, {9, 0, 0});
  for (int edges : {-2, -1})
  {
    SCOPED_TRACE(edges);
    VyrQelStMesher1D mesher;
    ASSERT_EQ(mesher.SetSupport(edge), S_OK);
    VyrQelStIsoDistribution count;
    count.NbEdges = edges;
    EXPECT_EQ(mesher.Compute(count), E_FAIL);
    EXPECT_EQ(mesher.GetNbComputedPoints(), 0);
  }
  // A minimum of edges lifts the count given.
  VyrQelStMesher1D lifted;
  ASSERT_EQ(lifted.SetSupport(edge), S_OK);
  VyrQelStIsoDistribution count;
  count.NbEdges = -1;
  count.MinNbEdges = 2;
  ASSERT_EQ(lifted.Compute(count), S_OK);
  EXPECT_EQ(EdgeLengths(lifted).size(), 2u);
}

TEST_F(Mesher1D, ProgressionsGiveTheLengthsOfTheirLaws)
{
  VyrQelExtIStPartition1D* edge = studio.Segment(1, {0, 0, 0}, {0, 30, 0});
  struct Case
  {
    int law;
    double first, last;
  };
  for (const Case& c : {Case{0, 1.0, 4.0}, Case{1, 1.0, 4.0}})
  {
    SCOPED_TRACE(c.law == 0 ? "arithmetic" : "geometric");
    VyrQelStMesher1D mesher;
    mesher.SetSupport(edge);
    VyrQelStMesher1D::ProgressSpec spec;
    spec.Law = c.law;
    spec.FirstSize = c.first;
    spec.LastSize = c.last;
    ASSERT_EQ(mesher.Compute(spec, 0), S_OK);
    const std::vector<double> lengths = EdgeLengths(mesher);
    ASSERT_GE(lengths.size(), 3u);
    EXPECT_NEAR(std::accumulate(lengths.begin(), lengths.end(), 0.0), 30.0, 1e-9);
    for (std::size_t i = 2; i < lengths.size(); ++i)
      if (c.law == 0)
        EXPECT_NEAR(lengths[i] - lengths[i - 1], lengths[1] - lengths[0], 1e-6);
      else
        EXPECT_NEAR(lengths[i] / lengths[i - 1], lengths[1] / lengths[0], 1e-6);
  }
}

TEST_F(Mesher1D, AbscissasPlaceInnerNodesAndAPlacementThatFailsIsRefused)
{
  VyrQelExtIStPartition1D* edge = studio.Segment(1, {0, 0, 0}, {10, 0, 0});
  double abscissas[4] = {0.0, 0.25, 0.5, 1.0};
  VyrQelStMesher1D mesher;
  mesher.SetSupport(edge);
  ASSERT_EQ(mesher.Compute(4, abscissas), S_OK);
  const std::vector<double> x = InnerX(mesher);
  ASSERT_EQ(x.size(), 2u);
  EXPECT_NEAR(x[0], 2.5, 1e-9);
  EXPECT_NEAR(x[1], 5.0, 1e-9);

  // Limits that do not lie on the curve cannot place a node: no node may be doubled instead.
  VyrQelExtIStPartition2D* face = studio.test.AddFacePartition(90);
  VyrQelStNode* free[2] = {studio.test.AddNode(face, 0, 1), studio.test.AddNode(face, 10, 1)};
  VyrQelStMesher1D offCurve;
  offCurve.SetSupport(edge);
  ASSERT_EQ(offCurve.SetLimits(free), S_OK);
  EXPECT_EQ(offCurve.Compute(4, abscissas), E_FAIL);
  EXPECT_EQ(offCurve.GetNbComputedPoints(), 0);
}

TEST_F(Mesher1D, ALoopNeedsMoreThanTwoEdgesAndClosesOnItsOwnNode)
{
  const std::vector<Point> square = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}};
  VyrQelExtIStPartition1D* loop = studio.Edge(1, square, {});
  double three[3] = {0.0, 0.5, 1.0};
  VyrQelStMesher1D refused;
  refused.SetSupport(loop);
  EXPECT_EQ(refused.Compute(3, three), E_FAIL);

  VyrQelStMesher1D mesher;
  mesher.SetSupport(loop);
  VyrQelStIsoDistribution distribution;
  distribution.Size = 2.0;
  ASSERT_EQ(mesher.Compute(distribution), S_OK);
  EXPECT_EQ(EdgeLengths(mesher).size(), 8u);
  int n = 0;
  double* angles = nullptr;
  ASSERT_EQ(mesher.GetEdgesAngle(n, angles), S_OK);
  const std::unique_ptr<double[]> owned(angles);
  EXPECT_EQ(n, 8);  // seven inner points and the start of the loop
  ASSERT_EQ(mesher.Execute(0), S_OK);
  EXPECT_EQ(loop->GetNumberOf(VyrQelStTypeNode), 8);
  EXPECT_EQ(loop->GetNumberOf(VyrQelStTypeEdge), 8);
  VyrQelStListOfObjects edges;
  loop->GetComposition(VyrQelStTypeEdge, edges);
  for (int i = 0; i < edges.GetNumberOf(); ++i)
    EXPECT_FALSE(edges[i]->IsExported());
  ExpectStudioSound(*studio.test.studio);

  int minEdges = 0;
  EXPECT_EQ(VyrQelStMesher1D::ComputeMinMeshEdge(loop, minEdges), S_OK);
  EXPECT_EQ(minEdges, 3);
}

TEST_F(Mesher1D, SagIsKeptOnAnArc)
{
  constexpr double kRadius = 10.0;
  constexpr double kSag = 0.1;
  VyrQelExtIStPartition0D* a = studio.Vertex(11, {kRadius, 0, 0});
  VyrQelExtIStPartition0D* b = studio.Vertex(12, {0, kRadius, 0});
  VyrQelExtIStPartition1D* arc = studio.Edge(1, Arc(kRadius, VyrPI / 2, 360), {a, b});
  VyrQelStMesher1D mesher;
  mesher.SetSupport(arc);
  VyrQelStMesher1D::SagSpec spec;
  spec.Size = 100.0;
  spec.MinSize = 0.1;
  spec.AbsoluteSag = kSag;
  ASSERT_EQ(mesher.Compute(spec), S_OK);

  // A chord of the arc has the sag R (1 - cos(angle / 2)): the quarter needs at least this many.
  const int fewest = static_cast<int>(std::ceil((VyrPI / 2) / (2 * std::acos(1 - kSag / kRadius))));
  int n = 0;
  VyrQelPointOnSupport** points = nullptr;
  mesher.GetComputedPoints(n, points);
  const std::unique_ptr<VyrQelPointOnSupport*[]> owned(points);
  EXPECT_GE(n - 1, fewest);
  EXPECT_LE(n - 1, fewest + 2);
  for (int i = 0; i + 1 < n; ++i)
  {
    double length = 0.0;
    double sag = 0.0;
    ASSERT_EQ(points[i]->ComputeDistance(points[i + 1], length, &sag), S_OK);
    EXPECT_LE(sag, kSag * 1.0001) << "edge " << i;
  }
}

TEST_F(Mesher1D, AStraightChainWithASagSpecIsIsometric)
{
  VyrQelExtIStPartition1D* edge = studio.Segment(1, {0, 0, 0}, {12, 0, 0});
  VyrQelStMesher1D mesher;
  mesher.SetSupport(edge);
  VyrQelStMesher1D::SagSpec spec;
  spec.Size = 3.0;
  spec.AbsoluteSag = 0.1;
  ASSERT_EQ(mesher.Compute(spec), S_OK);
  const std::vector<double> lengths = EdgeLengths(mesher);
  ASSERT_EQ(lengths.size(), 4u);
  for (double length : lengths)
    EXPECT_NEAR(length, 3.0, 1e-9);

  VyrQelStMesher1D noSize;
  noSize.SetSupport(edge);
  spec.Size = 0.0;
  EXPECT_EQ(noSize.Compute(spec), E_UNEXPECTED);
  EXPECT_TRUE(Reported("Mesh1DERR_0002"));

  // Neither sag nor size map: nothing to distribute by, whatever the size.
  VyrQelErrorServices::ClearReportedErrors();
  VyrQelStMesher1D noSag;
  noSag.SetSupport(edge);
  VyrQelStMesher1D::SagSpec sizeOnly;
  sizeOnly.Size = 3.0;
  EXPECT_EQ(noSag.Compute(sizeOnly), E_UNEXPECTED);
  EXPECT_TRUE(Reported("Mesh1DERR_0002"));
  EXPECT_EQ(noSag.GetState(), VyrQelStMesher1D::Ready);
}

// A sag distribution that leaves one edge on a bent curve gets a midpoint when the edge's relative
// sag, (length - chord) / length, exceeds the proportional sag asked for.
TEST_F(Mesher1D, ASingleSagEdgeOnABentCurveGetsAMidpointAboveTheProportionalSag)
{
  struct Case
  {
    double proportional;
    int points;
  };
  // The corner at (5, 5) gives a relative sag of 1 - 1 / sqrt(2) = 0.292893.
  for (const Case& c : {Case{0.2, 1}, Case{0.35, 0}})
  {
    SCOPED_TRACE(c.proportional);
    const unsigned int tag = c.points ? 10 : 20;
    VyrQelExtIStPartition0D* a = studio.Vertex(tag + 1, {0, 0, 0});
    VyrQelExtIStPartition0D* b = studio.Vertex(tag + 2, {10, 0, 0});
    VyrQelExtIStPartition1D* bent = studio.Edge(tag, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, {a, b});
    VyrQelStMesher1D mesher;
    mesher.SetSupport(bent);
    VyrQelStMesher1D::SagSpec spec;
    spec.Size = 100.0;
    spec.ProportionalSag = c.proportional;
    HRESULT result = E_FAIL;
    const std::string printed = VyrTestPrinted([&] { result = mesher.Compute(spec); });
    ASSERT_EQ(result, S_OK);
    ASSERT_EQ(mesher.GetNbComputedPoints(), c.points);
    if (c.points)
    {
      EXPECT_NE(printed.find("VyrQelStMesher1D::Check AddPoint SagPro on edge:0.292893 Limit:0.200000 \n"),
                std::string::npos)
          << printed;
      const std::vector<double> x = InnerX(mesher);
      ASSERT_EQ(x.size(), 1u);
      EXPECT_NEAR(x[0], 5.0, 1e-9);
    }
    else
      EXPECT_EQ(printed.find("SagPro"), std::string::npos) << printed;
  }
}

TEST_F(Mesher1D, ParallelEdgesNeverBothBecomeSingleEdges)
{
  VyrQelExtIStPartition0D* a = studio.Vertex(11, {0, 0, 0});
  VyrQelExtIStPartition0D* b = studio.Vertex(12, {10, 0, 0});
  VyrQelExtIStPartition1D* straight = studio.Edge(1, {{0, 0, 0}, {10, 0, 0}}, {a, b});
  VyrQelExtIStPartition1D* bent = studio.Edge(2, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, {a, b});
  int shorter = 0;
  int longer = 0;
  ASSERT_EQ(VyrQelStMesher1D::ComputeMinMeshEdge(straight, shorter), S_OK);
  ASSERT_EQ(VyrQelStMesher1D::ComputeMinMeshEdge(bent, longer), S_OK);
  EXPECT_EQ(shorter, 1);
  EXPECT_EQ(longer, 2);

  // Meshed with one edge, the first closes the gap; the second then gets a midpoint.
  VyrQelStIsoDistribution single;
  single.Size = 100.0;
  ASSERT_EQ(VyrQelStMesher1D::Mesh(straight, single, 0), S_OK);
  VyrQelStMesher1D mesher;
  mesher.SetSupport(bent);
  VyrQelStNode* ends[2] = {static_cast<VyrQelStNode*>(a->GetFirst(0)), static_cast<VyrQelStNode*>(b->GetFirst(0))};
  ASSERT_EQ(mesher.SetLimits(ends), S_OK);
  ASSERT_EQ(mesher.Compute(single), S_OK);
  const std::vector<double> x = InnerX(mesher);
  ASSERT_EQ(x.size(), 1u);
  EXPECT_NEAR(x[0], 5.0, 1e-9);
}

// Two edges between the same two vertices: a distribution that leaves the second one a single edge
// would double the first one's, so it creates nothing past its last node and is reported.
TEST_F(Mesher1D, TheLastEdgeNeverDoublesAnEdgeOfAnotherPartition)
{
  VyrQelExtIStPartition0D* a = studio.Vertex(11, {0, 0, 0});
  VyrQelExtIStPartition0D* b = studio.Vertex(12, {10, 0, 0});
  VyrQelExtIStPartition1D* straight = studio.Edge(1, {{0, 0, 0}, {10, 0, 0}}, {a, b});
  VyrQelExtIStPartition1D* bent = studio.Edge(2, {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, {a, b});
  VyrQelStIsoDistribution single;
  single.Size = 100.0;
  ASSERT_EQ(VyrQelStMesher1D::Mesh(straight, single, 0), S_OK);
  ASSERT_EQ(straight->GetNumberOf(VyrQelStTypeEdge), 1);

  double ends[2] = {0.0, 1.0};
  VyrQelStMesher1D mesher;
  mesher.SetSupport(bent);
  ASSERT_EQ(mesher.Compute(2, ends), S_OK);
  ASSERT_EQ(mesher.GetNbComputedPoints(), 0);
  EXPECT_EQ(mesher.Execute(1), E_FAIL);
  EXPECT_TRUE(Reported("Mesh1DERR_0004"));
  EXPECT_EQ(bent->GetNumberOf(VyrQelStTypeEdge), 0);
  EXPECT_EQ(straight->GetNumberOf(VyrQelStTypeEdge), 1);
}

// Without a support nothing is computed or created, and a loop refuses a progression of two edges.
TEST_F(Mesher1D, AMesherWithoutSupportComputesNothingAndALoopRefusesTwoProgressiveEdges)
{
  VyrQelStMesher1D idle;
  EXPECT_EQ(idle.SetSupport(nullptr), E_FAIL);
  VyrQelStIsoDistribution distribution;
  distribution.Size = 1.0;
  double abscissas[3] = {0.0, 0.5, 1.0};
  VyrQelStMesher1D::ProgressSpec progression;
  progression.FirstSize = 1.0;
  progression.LastSize = 2.0;
  EXPECT_EQ(idle.Compute(distribution), E_FAIL);
  EXPECT_EQ(idle.Compute(3, abscissas), E_FAIL);
  EXPECT_EQ(idle.Compute(progression, 0), E_FAIL);
  EXPECT_EQ(idle.Compute(VyrQelStMesher1D::SagSpec()), E_FAIL);
  EXPECT_EQ(idle.Execute(0), E_FAIL);
  int n = -1;
  double* values = nullptr;
  EXPECT_EQ(idle.GetEdgesAngle(n, values), E_FAIL);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(values, nullptr);

  const std::vector<Point> square = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}};
  VyrQelExtIStPartition1D* loop = studio.Edge(1, square, {});
  for (const int edges : {2, 4})
  {
    SCOPED_TRACE(edges);
    VyrQelStMesher1D mesher;
    mesher.SetSupport(loop);
    VyrQelStMesher1D::ProgressSpec spec;
    spec.Law = 0;
    spec.FirstSize = 16.0 / edges;
    spec.LastSize = spec.FirstSize;
    EXPECT_EQ(mesher.Compute(spec, 0), edges > 2 ? S_OK : E_FAIL);
    EXPECT_EQ(mesher.GetNbComputedPoints(), edges > 2 ? edges - 1 : 0);
  }
}

TEST_F(Mesher1D, OneCallMeshingKeepsHardPointsAndSkipsWhatIsMeshed)
{
  VyrQelExtIStPartition1D* edge = studio.Segment(1, {0, 0, 0}, {10, 0, 0});
  for (double x : {3.0, 7.0})
  {
    VyrQel1DPointOnSupport point(edge->GetCurve(), x);
    VyrQelStNode* node = nullptr;
    ASSERT_EQ(edge->CreateNode(&point, node), S_OK);
  }
  VyrQelStIsoDistribution distribution;
  distribution.Size = 2.0;
  ASSERT_EQ(VyrQelStMesher1D::Mesh(edge, distribution, 1), S_OK);
  EXPECT_EQ(edge->GetMeshState(), VyrQelStMeshMeshed);

  VyrQelStListOfObjects nodes;
  ASSERT_EQ(edge->GetComposition(VyrQelStTypeNode, nodes), S_OK);
  std::vector<double> x;
  for (int i = 0; i < nodes.GetNumberOf(); ++i)
    x.push_back(static_cast<VyrQelStNode*>(nodes[i])->GetCoordinates()[0]);
  // Gaps of 3, 4 and 3 at size 2: two, two and two edges.
  const std::vector<double> expected = {1.5, 3.0, 5.0, 7.0, 8.5};
  ASSERT_EQ(x.size(), expected.size());
  for (std::size_t i = 0; i < x.size(); ++i)
    EXPECT_NEAR(x[i], expected[i], 1e-9);

  EXPECT_EQ(VyrQelStMesher1D::Mesh(edge, distribution, 1), S_FALSE);
  ExpectStudioSound(*studio.test.studio);
}

TEST(Mesher1DManager, AttachesToOneStudioOnlyAndSplitsNothingWithoutMinimumSize)
{
  ManagedEdges managed;
  EXPECT_EQ(managed.manager->Initialize(managed.edges.test.studio), E_FAIL);
  auto* lonely = new VyrQelSt1DMesherManager();
  EXPECT_EQ(lonely->Initialize(nullptr), E_FAIL);
  EXPECT_EQ(lonely->Mesh1D(), E_FAIL);
  lonely->Release();
  managed.edges.test.studio->SetMinMeshSize(0.0);
  EXPECT_EQ(managed.manager->SplitForInterference(), S_FALSE);
}

// Every empty face partition of the studio, on the support or not, has its interfering boundary
// edges split at the minimum mesh size; one that holds elements is left as it is.
TEST(Mesher1DManager, SplitsTheInterferingEdgesOfEveryEmptyFace)
{
  ManagedEdges managed;
  VyrTestStudio& test = managed.edges.test;
  // Two face partitions, each bounded by two edge partitions of one edge 10 long, 0.9 apart.
  std::vector<VyrQelExtIStPartition1D*> sides;
  std::vector<VyrQelExtIStPartition2D*> faces;
  for (int f = 0; f < 2; ++f)
  {
    VyrIQelStPartition* fathers[2] = {};
    for (int k = 0; k < 2; ++k)
    {
      auto* side = new VyrQelExtIStPartition1D();
      side->SetTag(static_cast<unsigned int>(10 * f + k + 1));
      side->Initialize(test.studio, 0, nullptr, nullptr);
      side->Release();
      side->SetTopoOptimizable(1, 0);
      VyrQelStNode* a = test.AddNode(side, 0, 100.0 * f + 0.9 * k);
      VyrQelStNode* b = test.AddNode(side, 10, 100.0 * f + 0.9 * k);
      ASSERT_NE(test.EdgeBetween(side, a, b), nullptr);
      sides.push_back(side);
      fathers[k] = side;
    }
    int orientations[2] = {1, -1};
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(static_cast<unsigned int>(10 * f + 3));
    face->Initialize(test.studio, 2, fathers, orientations);
    face->Release();
    faces.push_back(face);
  }
  faces[1]->SetMeshState(VyrQelStMeshMeshed);
  test.studio->SetMinMeshSize(7.0);
  EXPECT_EQ(managed.manager->SplitForInterference(), S_OK);
  const int expected[] = {2, 2, 1, 1};
  for (std::size_t i = 0; i < sides.size(); ++i)
    EXPECT_EQ(sides[i]->GetNumberOf(VyrQelStTypeEdge), expected[i]) << i;

  auto* lonely = new VyrQelSt1DMesherManager();
  EXPECT_EQ(lonely->SplitForInterference(), E_FAIL);
  lonely->Release();
}

// The default spec meshes every edge without a spec of its own; one it fails on is traced and its
// failure is the result of the pass, once the other edges are meshed. An edge with a spec of its own
// is left to it and not counted.
TEST(Mesher1DManager, AnEdgeTheDefaultSpecFailsOnDoesNotStopTheOthers)
{
  class FailingOnTwo : public IsometricSpec
  {
  public:
    HRESULT UpdateMesh(VyrIQelStPartition* partition) override
    {
      return partition->GetTag() == 2 ? E_ABORT : IsometricSpec::UpdateMesh(partition);
    }
  };
  ManagedEdges managed;
  auto* studio = managed.edges.test.studio;
  auto* failing = new FailingOnTwo();
  failing->SetStudio(studio);
  managed.specs->SetDefaultSpec(failing);
  failing->Release();
  VyrQelExtIStPartition1D* edges[3] = {};
  for (int k = 0; k < 3; ++k)
    edges[k] = managed.edges.Segment(static_cast<unsigned int>(k + 1), {0, 2.0 * k, 0}, {10, 2.0 * k, 0});
  auto* own = new IsometricSpec();
  own->SetStudio(studio);
  VyrQelStListOfPartitions on(1);
  on.Add(edges[2]);
  ASSERT_EQ(own->SetPartitions(on), S_OK);
  ASSERT_EQ(edges[2]->AddSpec(own), S_OK);
  ASSERT_EQ(edges[2]->ActiveSpec(own), S_OK);
  own->Release();
  studio->SetVerboseMode(1);

  HRESULT result = S_OK;
  const std::string printed = VyrTestPrinted([&] { result = managed.Mesh1D(); });
  EXPECT_EQ(result, E_ABORT);
  EXPECT_EQ(edges[0]->GetMeshState(), VyrQelStMeshMeshed);
  EXPECT_EQ(edges[0]->GetNumberOf(VyrQelStTypeEdge), 10);
  EXPECT_EQ(edges[1]->GetNumberOf(VyrQelStTypeEdge), 0);
  EXPECT_EQ(edges[2]->GetNumberOf(VyrQelStTypeEdge), 0);
  EXPECT_NE(printed.find("VyrQelStSpecsManager::Update Update DefaultSpec Failed: " +
                         std::to_string(static_cast<int>(E_ABORT))),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("VyrQelSt1DMesherManager::Mesh1D Partitions1D:3 Meshed:2 \n"), std::string::npos)
      << printed;
}

// A spec that fails to compute its proximities makes the pass fail, traced in verbose mode, while
// the other meshed edges with specs of their own still compute theirs.
TEST(Mesher1DManager, AFailingProximityComputationIsThePassResult)
{
  class Proximities : public IsometricSpec
  {
  public:
    explicit Proximities(HRESULT answer) : answer_(answer) {}
    using VyrQelExtIStSpec::ComputeProximities;
    HRESULT ComputeProximities() override
    {
      ++calls;
      return answer_;
    }
    int calls = 0;

  private:
    HRESULT answer_;
  };
  for (const int verbose : {1, 0})
  {
    SCOPED_TRACE(verbose);
    ManagedEdges managed;
    auto* studio = managed.edges.test.studio;
    studio->SetVerboseMode(verbose);
    Proximities* specs[2] = {new Proximities(E_ABORT), new Proximities(S_OK)};
    for (int k = 0; k < 2; ++k)
    {
      VyrQelExtIStPartition1D* edge =
          managed.edges.Segment(static_cast<unsigned int>(k + 1), {0, 2.0 * k, 0}, {10, 2.0 * k, 0});
      VyrQelStIsoDistribution distribution;
      distribution.Size = 1.0;
      ASSERT_EQ(VyrQelStMesher1D::Mesh(edge, distribution, 0), S_OK);
      specs[k]->SetStudio(studio);
      VyrQelStListOfPartitions on(1);
      on.Add(edge);
      ASSERT_EQ(specs[k]->SetPartitions(on), S_OK);
      ASSERT_EQ(edge->AddSpec(specs[k]), S_OK);
      ASSERT_EQ(edge->ActiveSpec(specs[k]), S_OK);
    }
    HRESULT result = S_OK;
    const std::string printed = VyrTestPrinted([&] { result = managed.Mesh1D(); });
    EXPECT_EQ(result, E_ABORT);
    EXPECT_EQ(specs[0]->calls, 1);
    EXPECT_EQ(specs[1]->calls, 1);
    const std::string line = "VyrQelSt1DMesherManager::Mesh1D  ComputeProximities  Failed: " +
                             std::to_string(static_cast<int>(E_ABORT));
    EXPECT_EQ(printed.find(line) != std::string::npos, verbose == 1) << printed;
    for (Proximities* spec : specs)
      spec->Release();
  }
}

TEST(Mesher1DManager, ImposedPointsBecomeNodesUnlessTooCloseToAnEnd)
{
  ManagedEdges managed;
  VyrQelExtIStPartition1D* edge = managed.edges.Segment(1, {0, 0, 0}, {10, 0, 0});
  // The minimum geometric size is the minimum mesh size, 0.1: a point exactly that far is skipped.
  VyrQelList<VyrQelPointOnSupport> points;
  for (double x : {0.1, 3.5})
    points.Append(new VyrQel1DPointOnSupport(edge->GetCurve(), x));
  VyrRawCollint indices{0, 1};
  VyrQelStListOfPartitions target;
  target.Add(edge);
  auto* imposed = new VyrQelStSubGeometry();
  ASSERT_EQ(imposed->SetGeometries(0, indices, points, target), S_OK);
  ASSERT_EQ(imposed->ConnectToPartition(edge), S_OK);
  // Only a sub-geometry of points imposes nodes: another kind on the edge is passed over.
  VyrQelList<VyrQelPointOnSupport> other;
  other.Append(new VyrQel1DPointOnSupport(edge->GetCurve(), 6.25));
  VyrRawCollint first{0};
  auto* notPoints = new VyrQelStSubGeometry();
  ASSERT_EQ(notPoints->SetGeometries(1, first, other, target), S_OK);
  ASSERT_EQ(notPoints->ConnectToPartition(edge), S_OK);

  ASSERT_EQ(managed.Mesh1D(), S_OK);
  EXPECT_EQ(edge->GetMeshState(), VyrQelStMeshMeshed);
  const std::vector<double> x = NodeX(edge);
  EXPECT_TRUE(std::any_of(x.begin(), x.end(), [](double v) { return std::fabs(v - 3.5) < 1e-9; }));
  EXPECT_FALSE(std::any_of(x.begin(), x.end(), [](double v) { return std::fabs(v - 0.1) < 1e-9; }));
  EXPECT_FALSE(std::any_of(x.begin(), x.end(), [](double v) { return std::fabs(v - 6.25) < 1e-9; }));
  ExpectStudioSound(*managed.edges.test.studio);
}

// An edge that already holds its mesh takes no imposed point; a closed edge without vertices takes
// its points without the test against its ends.
TEST(Mesher1DManager, ImposedPointsSkipAMeshedEdgeAndReachALoopWhole)
{
  ManagedEdges managed;
  VyrQelExtIStPartition1D* meshed = managed.edges.Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrQelStIsoDistribution distribution;
  distribution.Size = 1.0;
  ASSERT_EQ(VyrQelStMesher1D::Mesh(meshed, distribution, 0), S_OK);
  VyrQelExtIStPartition1D* loop = managed.edges.Edge(2, {{0, 5, 0}, {10, 5, 0}, {10, 15, 0}, {0, 5, 0}}, {});
  struct Case
  {
    VyrQelExtIStPartition1D* edge;
    double at;  // abscissa of the imposed point
    bool taken;
  };
  for (const Case& c : {Case{meshed, 3.5, false}, Case{loop, 0.05, true}})
  {
    VyrQelList<VyrQelPointOnSupport> points;
    points.Append(new VyrQel1DPointOnSupport(c.edge->GetCurve(), c.at));
    VyrRawCollint indices{0};
    VyrQelStListOfPartitions target;
    target.Add(c.edge);
    auto* imposed = new VyrQelStSubGeometry();
    ASSERT_EQ(imposed->SetGeometries(0, indices, points, target), S_OK);
    ASSERT_EQ(imposed->ConnectToPartition(c.edge), S_OK);
  }
  ASSERT_EQ(managed.Mesh1D(), S_OK);
  const std::vector<double> x = NodeX(meshed);
  EXPECT_FALSE(std::any_of(x.begin(), x.end(), [](double v) { return std::fabs(v - 3.5) < 1e-9; }));
  EXPECT_EQ(meshed->GetNumberOf(VyrQelStTypeEdge), 10);
  bool onLoop = false;
  for (VyrQelStObject* node = loop->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
  {
    const double* p = static_cast<VyrQelStNode*>(node)->GetPosition()->GetCoordinates();
    onLoop = onLoop || (std::fabs(p[0] - 0.05) < 1e-9 && std::fabs(p[1] - 5.0) < 1e-9);
  }
  EXPECT_TRUE(onLoop);
  ExpectStudioSound(*managed.edges.test.studio);
}

namespace
{
// With or without the freeze switch in the environment (read once by the process): 0 when the node
// made at an imposed point is frozen and flagged exactly when the switch is present.
int ImposedNodeFrozen(bool freeze)
{
  if (freeze)
    setenv("VyrQelFreezePoints", "", 1);
  else
    unsetenv("VyrQelFreezePoints");
  ManagedEdges managed;
  VyrQelExtIStPartition1D* edge = managed.edges.Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrQelList<VyrQelPointOnSupport> points;
  points.Append(new VyrQel1DPointOnSupport(edge->GetCurve(), 3.5));
  VyrRawCollint indices{0};
  VyrQelStListOfPartitions target;
  target.Add(edge);
  auto* imposed = new VyrQelStSubGeometry();
  if (FAILED(imposed->SetGeometries(0, indices, points, target)) ||
      FAILED(imposed->ConnectToPartition(edge)) || FAILED(managed.Mesh1D()))
    return 1;
  int found = 0, wrong = 0;
  for (VyrQelStObject* node = edge->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
  {
    const bool atPoint =
        std::fabs(static_cast<VyrQelStNode*>(node)->GetPosition()->GetCoordinates()[0] - 3.5) < 1e-9;
    const bool marked = node->IsFrozen() != 0 && node->Flag(0) != 0;
    found += atPoint ? 1 : 0;
    wrong += atPoint && marked != freeze ? 1 : 0;
  }
  return found == 1 && wrong == 0 ? 0 : 2;
}
}  // namespace

// The switch present with any value, even empty, freezes the nodes of imposed points.
TEST(Mesher1DManagerDeathTest, TheFreezeSwitchFreezesAndFlagsTheNodesOfImposedPoints)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ImposedNodeFrozen(true)), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(std::exit(ImposedNodeFrozen(false)), ::testing::ExitedWithCode(0), "");
}

TEST(SubGeometry, PointsGivenAgainReplaceTheOnesItHeld)
{
  // The sub-geometry owns its points: a second set frees those of the first that it does not take
  // over, and giving the same points again frees none (the sanitized build sees any leak or double
  // free).
  ManagedEdges managed;
  VyrQelExtIStPartition1D* edge = managed.edges.Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrRawCollint indices{0, 1};
  VyrQelStListOfPartitions target;
  target.Add(edge);
  VyrQelList<VyrQelPointOnSupport> first;
  for (double x : {2.0, 4.0})
    first.Append(new VyrQel1DPointOnSupport(edge->GetCurve(), x));
  VyrQelList<VyrQelPointOnSupport> second;
  second.Append(first[1]);
  second.Append(new VyrQel1DPointOnSupport(edge->GetCurve(), 6.0));
  VyrQelStSubGeometry geometry;
  ASSERT_EQ(geometry.SetGeometries(0, indices, first, target), S_OK);
  ASSERT_EQ(geometry.SetGeometries(0, indices, first, target), S_OK);
  ASSERT_EQ(geometry.SetGeometries(0, indices, second, target), S_OK);
  VyrRawCollint outIndices;
  VyrQelList<VyrQelPointOnSupport> held;
  VyrQelStListOfPartitions outPartitions;
  ASSERT_EQ(geometry.GetGeometries(outIndices, held, outPartitions), S_OK);
  ASSERT_EQ(held.Size(), 2);
  EXPECT_EQ(held[0], second[0]);
  EXPECT_EQ(held[1], second[1]);
}

TEST(Mesher1DManager, TheLongSidesOfANarrowStripGetFacingNodesUnlessOneHoldsANodeAlready)
{
  // A band 1.5 wide whose second side is shifted by half an element; or the same band whose first
  // side already holds a node between its corners, which the strip would overlap: the strip is left
  // alone and each side gets its own nodes. A first side with a spec of its own is not the strip's
  // to mesh: the strip is given up with a message and the side is left to its spec.
  enum class Band { Empty, NodeInside, OwnSpec };
  for (const Band band : {Band::Empty, Band::NodeInside, Band::OwnSpec})
  {
    const bool nodeInside = band == Band::NodeInside;
    SCOPED_TRACE(nodeInside ? "a node already on a side" : band == Band::OwnSpec ? "a side with its spec" : "empty sides");
    ManagedEdges managed;
    VyrTestEdgeStudio& edges = managed.edges;
    const Point corners[4] = {{0, 0, 0}, {10, 0, 0}, {10.5, 1.5, 0}, {0.5, 1.5, 0}};
    VyrIQelStPartition* vertices[4];
    for (int k = 0; k < 4; ++k)
      vertices[k] = edges.Vertex(static_cast<unsigned int>(11 + k), corners[k]);
    VyrQelExtIStPartition1D* sides[4];
    VyrQelExtIStPartition2D* face = FaceOnFourSides(edges, corners, vertices, sides);

    VyrQelList<VyrQelPointOnSupport> points;
    for (const Point& corner : corners)
    {
      auto* point = new VyrQel0DPointOnSupport();
      point->SetCoordinates(corner.data());
      points.Append(point);
    }
    VyrRawCollint indices{0, 1, 2, 3};
    VyrQelStListOfPartitions stripSides;
    for (VyrQelExtIStPartition1D* side : sides)
      stripSides.Add(side);
    auto* strip = new VyrQelStSubGeometry();
    ASSERT_EQ(strip->SetGeometries(4, indices, points, stripSides), S_OK);
    ASSERT_EQ(strip->ConnectToPartition(face), S_OK);
    managed.specs->SetStripOptimization(1);
    if (nodeInside)
    {
      double middle[3] = {5.25, 0.0, 0.0};
      VyrQelStNode* node = nullptr;
      ASSERT_EQ(sides[0]->CreateNode(middle, node, 1), S_OK);
      ASSERT_NE(node, nullptr);
      ASSERT_EQ(sides[0]->GetMeshState(), VyrQelStMeshEmpty);
      ASSERT_FALSE(sides[0]->IsEmpty());
    }
    auto* own = new IsometricSpec();
    if (band == Band::OwnSpec)
    {
      own->SetStudio(edges.test.studio);
      VyrQelStListOfPartitions on(1);
      on.Add(sides[0]);
      ASSERT_EQ(own->SetPartitions(on), S_OK);
      ASSERT_EQ(sides[0]->AddSpec(own), S_OK);
      ASSERT_EQ(sides[0]->ActiveSpec(own), S_OK);
    }

    HRESULT result = E_FAIL;
    const std::string printed = VyrTestPrinted([&] { result = managed.Mesh1D(); });
    ASSERT_EQ(result, S_OK);
    EXPECT_EQ(printed.find("VyrQelSt1DMesherManager::MeshStrips: MeshSide 0 KO\n") != std::string::npos,
              band == Band::OwnSpec)
        << printed;
    const std::vector<double> first = NodeX(sides[0]);
    const std::vector<double> second = NodeX(sides[2]);
    if (band == Band::OwnSpec)
    {
      // The side with its spec is neither meshed by the strip nor by the default spec.
      EXPECT_EQ(sides[0]->GetMeshState(), VyrQelStMeshEmpty);
      EXPECT_TRUE(first.empty());
      for (int k = 1; k < 4; ++k)
        EXPECT_EQ(sides[k]->GetMeshState(), VyrQelStMeshMeshed) << "side " << k;
      own->Release();
      continue;
    }
    own->Release();
    if (nodeInside)
    {
      // The side is meshed through its node, with no other node crowding it.
      EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](double x) { return std::fabs(x - 5.25) < 1e-9; }));
      for (std::size_t i = 0; i + 1 < first.size(); ++i)
        EXPECT_GT(first[i + 1] - first[i], 0.5) << "node " << i;
    }
    else
    {
      ASSERT_EQ(first.size(), 9u);
      ASSERT_EQ(second.size(), first.size());
      for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_NEAR(second[i], first[i], 1e-9) << "node " << i;
    }
    for (VyrQelExtIStPartition1D* side : sides)
      EXPECT_EQ(side->GetMeshState(), VyrQelStMeshMeshed);
    ExpectStudioSound(*edges.test.studio);
  }
}

TEST_F(Mesher1D, TheCountCorrectionAddsAnEdgeToASaggingSingleEdgeAndKeepsAtLeastOne)
{
  studio.test.studio->SetMinMeshSize(0.1);
  struct Case
  {
    const char* name;
    std::vector<Point> polyline;
    double size;
    int minimum;
    std::size_t edges;
  };
  // An arc of radius 5.5 over 1.8 radians: one edge of length 8.6 with a sag of 2.1 at size 10.
  std::vector<Point> arc = Arc(5.5, 1.8, 200);
  const std::vector<Case> cases = {{"sagging single edge", arc, 10.0, 1, 2u},
                                   {"edge shorter than the minimum size", {{0, 0, 0}, {0.05, 0, 0}}, 1.0, 0, 1u}};
  unsigned int tag = 1;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelExtIStPartition0D* a = studio.Vertex(tag * 10 + 1, c.polyline.front());
    VyrQelExtIStPartition0D* b = studio.Vertex(tag * 10 + 2, c.polyline.back());
    VyrQelExtIStPartition1D* edge = studio.Edge(tag++, c.polyline, {a, b});
    VyrQelStMesher1D mesher;
    mesher.SetSupport(edge);
    // Limits given on an empty partition switch the correction on.
    VyrQelStNode* ends[2] = {static_cast<VyrQelStNode*>(a->GetFirst(0)), static_cast<VyrQelStNode*>(b->GetFirst(0))};
    ASSERT_EQ(mesher.SetLimits(ends), S_OK);
    VyrQelStIsoDistribution distribution;
    distribution.Size = c.size;
    distribution.MinNbEdges = c.minimum;
    ASSERT_EQ(mesher.Compute(distribution), S_OK);
    int n = 0;
    VyrQelPointOnSupport** points = nullptr;
    mesher.GetComputedPoints(n, points);
    delete[] points;
    EXPECT_EQ(static_cast<std::size_t>(n - 1), c.edges);
  }
}

namespace
{
// A size map with one size everywhere, imposed or not; or, with a slope, a size that grows along x
// from `size` at x = `origin`.
class UniformSizeMap : public VyrTestSizeMap
{
public:
  UniformSizeMap(double value, int flag, double slope = 0.0, double origin = 0.0)
      : _slope(slope), _origin(origin)
  {
    size = value;
    imposed = flag;
    state = static_cast<int>(VyrQelSizeMapState::Smoothed);
  }

  HRESULT GetSize(const VyrQel2DPointOnSupport* point, double& value) override
  {
    value = size + (point ? _slope * (point->GetCoordinates()[0] - _origin) : 0.0);
    return S_OK;
  }

private:
  double _slope;
  double _origin;
};

// A quarter arc of radius 10 on the plate, with the face that uses it: the size map answers on
// faces, so the points of the arc are seen through that face.
struct ArcOnPlate
{
  ArcOnPlate()
  {
    if (support)
      edges.test.studio->SetGeomSupport(support.get());
    std::vector<Point> arc = Arc(10.0, VyrPI / 2, 360);
    for (Point& p : arc)
      p = {p[0] + 50.0, p[1] + 20.0, 0.0};
    VyrIQelStPartition* ends[2] = {edges.Vertex(11, arc.front()), edges.Vertex(12, arc.back())};
    edge = edges.Edge(1, arc, {ends[0], ends[1]});
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(20);
    VyrIQelStPartition* fathers[1] = {edge};
    int orientations[1] = {1};
    face->Initialize(edges.test.studio, 1, fathers, orientations);
    face->Release();
  }

  // Declared first: the face's work point stands on it, so it goes last.
  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate());
  VyrTestEdgeStudio edges;
  VyrQelExtIStPartition1D* edge = nullptr;
};
// A 20 x 3 strip from (10, 10) on the plate, in a managed studio of size 4: its corners 11 to 14
// stand where their points say (the ends of an edge are measured from them), its sides are 1 to 4
// and its face 20.
struct StripOnPlate
{
  StripOnPlate()
  {
    if (support)
      edges.test.studio->SetGeomSupport(support.get());
    edges.test.studio->SetMeshSize(4.0);
    const Point corners[4] = {{10, 10, 0}, {30, 10, 0}, {30, 13, 0}, {10, 13, 0}};
    VyrIQelStPartition* vertices[4];
    for (int k = 0; k < 4; ++k)
    {
      VyrQelExtIStPartition0D* vertex = edges.Vertex(static_cast<unsigned int>(11 + k), corners[k]);
      vertex->SetGeometry(corners[k].data(), nullptr);
      vertices[k] = vertex;
    }
    face = FaceOnFourSides(edges, corners, vertices, sides);
  }

  // Meshes the first long side at the studio's size.
  HRESULT MeshFirstSide()
  {
    VyrQelStIsoDistribution distribution;
    distribution.Size = 4.0;
    return VyrQelStMesher1D::Mesh(sides[0], distribution, 0);
  }

  std::unique_ptr<VyrQelTessSupport> support = VyrTestSupportOf(VyrTestBodies::Plate());
  ManagedEdges managed;
  VyrTestEdgeStudio& edges = managed.edges;
  VyrQelExtIStPartition1D* sides[4] = {};
  VyrQelExtIStPartition2D* face = nullptr;
};
}  // namespace

// The three walks that follow a size map: the sag walk with a map, the walk of studios that make
// triangles only and the refined walk of the others.
TEST(Mesher1DSizeMap, TheMapSizeIsKeptOnAnArcAndASizeOfZeroIsRefused)
{
  struct Case
  {
    const char* name;
    double absoluteSag;
    double proportionalSag;
    int simplexOnly;
  };
  const Case cases[] = {{"sag walk", 0.05, 0.1, 0}, {"walk of triangles", 0.0, 0.0, 1}, {"refined walk", 0.0, 0.0, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ArcOnPlate plate;
    ASSERT_TRUE(plate.support);
    plate.edges.test.studio->SetSimplexOnly(c.simplexOnly);
    VyrQelStMesher1D::SagSpec spec;
    spec.Size = 2.0;
    spec.MinSize = 0.1;
    spec.AbsoluteSag = c.absoluteSag;
    spec.ProportionalSag = c.proportionalSag;

    // A map half the size: about twice as many edges as the size alone gives (8 on this arc of
    // length 15.7), none longer than what each walk allows past the map's size.
    VyrIQelSizeMap* half = new UniformSizeMap(1.0, 0);
    spec.SizeMap = half;
    VyrQelStMesher1D mesher;
    ASSERT_EQ(mesher.SetSupport(plate.edge), S_OK);
    ASSERT_EQ(mesher.Compute(spec), S_OK);
    const double length = mesher.GetLength();
    const std::vector<double> lengths = EdgeLengths(mesher);
    EXPECT_GE(lengths.size(), static_cast<std::size_t>(length / VyrSQRT2));
    EXPECT_LE(lengths.size(), static_cast<std::size_t>(length) + 2);
    for (double edge : lengths)
      EXPECT_LE(edge, VyrSQRT2 + 1e-9);
    half->Release();

    // A size the map imposes is kept even when it gives fewer edges than the size alone.
    if (c.proportionalSag == 0.0)
    {
      VyrIQelSizeMap* imposed = new UniformSizeMap(5.0, 1);
      spec.SizeMap = imposed;
      VyrQelStMesher1D coarse;
      ASSERT_EQ(coarse.SetSupport(plate.edge), S_OK);
      ASSERT_EQ(coarse.Compute(spec), S_OK);
      EXPECT_EQ(EdgeLengths(coarse).size(), 3u);
      imposed->Release();
    }

    // A size of zero would never move the walk forward.
    VyrIQelSizeMap* none = new UniformSizeMap(0.0, 0);
    spec.SizeMap = none;
    VyrQelStMesher1D stuck;
    ASSERT_EQ(stuck.SetSupport(plate.edge), S_OK);
    EXPECT_EQ(stuck.Compute(spec), E_FAIL);
    none->Release();
  }
}

TEST_F(Mesher1D, TheEdgeCountOfAPartitionKeepsLoopsAndParallelEdgesApart)
{
  VyrQelExtIStPartition1D* segment = studio.Segment(1, {0, 0, 0}, {10, 0, 0});
  const std::vector<Point> square = {{0, 20, 0}, {4, 20, 0}, {4, 24, 0}, {0, 24, 0}, {0, 20, 0}};
  VyrQelExtIStPartition1D* loop = studio.Edge(2, square, {});
  VyrQelExtIStPartition0D* a = studio.Vertex(31, {0, 40, 0});
  VyrQelExtIStPartition0D* b = studio.Vertex(32, {10, 40, 0});
  VyrQelExtIStPartition1D* straight = studio.Edge(3, {{0, 40, 0}, {10, 40, 0}}, {a, b});
  VyrQelExtIStPartition1D* bent = studio.Edge(4, {{0, 40, 0}, {5, 45, 0}, {10, 40, 0}}, {a, b});
  struct Case
  {
    const char* name;
    VyrIQelStPartition* partition;
    double size;
    int edges;
    int minEdges;
  };
  const Case cases[] = {
      {"open chain by size", segment, 2.0, 5, 1},
      {"open chain without size", segment, 0.0, 1, 1},
      {"loop by size", loop, 8.0, 4, 3},
      {"loop without size", loop, 0.0, 4, 3},
      {"shorter of two parallel edges", straight, 100.0, 1, 1},
      {"longer of two parallel edges", bent, 100.0, 2, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    double length = 0.0;
    int edges = 0;
    int minEdges = 0;
    ASSERT_EQ(VyrQelStMesher1D::GetNbEdges(c.partition, c.size, length, edges, minEdges, 0.0, 1), S_OK);
    EXPECT_EQ(edges, c.edges);
    EXPECT_EQ(minEdges, c.minEdges);
    EXPECT_GT(length, 0.0);
  }

  // With a sag the count is that of the sag walk, and nothing is created.
  VyrQelExtIStPartition0D* c = studio.Vertex(51, {10, 0, 5});
  VyrQelExtIStPartition0D* d = studio.Vertex(52, {0, 10, 5});
  std::vector<Point> quarter = Arc(10.0, VyrPI / 2, 360);
  for (Point& p : quarter)
    p[2] = 5.0;
  VyrQelExtIStPartition1D* arc = studio.Edge(5, quarter, {c, d});
  double length = 0.0;
  int edges = 0;
  int minEdges = 0;
  ASSERT_EQ(VyrQelStMesher1D::GetNbEdges(arc, 100.0, length, edges, minEdges, 0.1, 0), S_OK);
  VyrQelStMesher1D mesher;
  mesher.SetSupport(arc);
  VyrQelStMesher1D::SagSpec spec;
  spec.Size = 100.0;
  spec.MinSize = studio.test.studio->GetMinMeshSize(1);
  spec.AbsoluteSag = 0.1;
  spec.MinNbEdges = minEdges;
  ASSERT_EQ(mesher.Compute(spec), S_OK);
  EXPECT_EQ(edges, mesher.GetNbComputedPoints() + 1);
  EXPECT_GT(edges, 4);
  EXPECT_EQ(arc->GetNumberOf(VyrQelStTypeNode), 0);
}

// The refined walk starts at the end where the map departs most from the size, and gives its
// points from the start to the end whichever way it walked: the edges shrink toward the small end.
// A size the map imposes may leave a chain fewer edges than its minimum. An open chain keeps them;
// a loop, which could not close on so few, gets the uniform count of the size instead, in both walks.
TEST(Mesher1DSizeMap, AnImposedSizeTooCoarseForALoopGivesWayToTheUniformCount)
{
  for (const int simplexOnly : {1, 0})
  {
    SCOPED_TRACE(simplexOnly ? "walk of triangles" : "refined walk");
    ArcOnPlate plate;
    ASSERT_TRUE(plate.support);
    plate.edges.test.studio->SetSimplexOnly(simplexOnly);
    std::vector<Point> circle = Arc(10.0, 2.0 * VyrPI, 360);
    for (Point& p : circle)
      p = {p[0] + 50.0, p[1] + 60.0, 0.0};
    circle.back() = circle.front();
    VyrQelExtIStPartition1D* loop = plate.edges.Edge(2, circle, {});
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(21);
    VyrIQelStPartition* fathers[1] = {loop};
    int orientations[1] = {1};
    face->Initialize(plate.edges.test.studio, 1, fathers, orientations);
    face->Release();

    VyrIQelSizeMap* coarse = new UniformSizeMap(100.0, 1);
    VyrQelStMesher1D::SagSpec spec;
    spec.Size = 2.0;
    spec.MinSize = 0.1;
    spec.SizeMap = coarse;
    spec.MinNbEdges = 3;

    VyrQelStMesher1D open;
    ASSERT_EQ(open.SetSupport(plate.edge), S_OK);
    ASSERT_EQ(open.Compute(spec), S_OK);
    EXPECT_EQ(open.GetNbComputedPoints(), 0);

    VyrQelStMesher1D closed;
    ASSERT_EQ(closed.SetSupport(loop), S_OK);
    ASSERT_EQ(closed.Compute(spec), S_OK);
    const double length = closed.GetLength();
    ASSERT_NEAR(length, 20.0 * VyrPI, 0.01);
    const std::vector<double> lengths = EdgeLengths(closed);
    EXPECT_EQ(static_cast<int>(lengths.size()), VyrQelMath::ComputeNumberOfNode(length, 2.0) + 1);
    for (double edge : lengths)
      EXPECT_NEAR(edge, lengths.front(), 1e-3);
    coarse->Release();
  }
}

// Of two edges between the same two vertices, each asked for at least two edges under a coarse
// imposed size, the shorter keeps its single edge and the longer takes the uniform count, so that
// the two never coincide.
TEST(Mesher1DSizeMap, OfTwoParallelEdgesUnderACoarseImposedSizeOnlyTheShorterStaysSingle)
{
  ArcOnPlate plate;
  ASSERT_TRUE(plate.support);
  plate.edges.test.studio->SetSimplexOnly(1);
  const Point a = {50.0, 60.0, 0.0};
  const Point b = {60.0, 60.0, 0.0};
  VyrIQelStPartition* ends[2] = {plate.edges.Vertex(31, a), plate.edges.Vertex(32, b)};
  VyrQelExtIStPartition1D* straight = plate.edges.Edge(3, {a, b}, {ends[0], ends[1]});
  VyrQelExtIStPartition1D* bent = plate.edges.Edge(4, {a, {55.0, 65.0, 0.0}, b}, {ends[0], ends[1]});
  auto* face = new VyrQelExtIStPartition2D();
  face->SetTag(22);
  VyrIQelStPartition* fathers[2] = {straight, bent};
  int orientations[2] = {1, -1};
  face->Initialize(plate.edges.test.studio, 2, fathers, orientations);
  face->Release();

  VyrIQelSizeMap* coarse = new UniformSizeMap(100.0, 1);
  VyrQelStMesher1D::SagSpec spec;
  spec.Size = 2.0;
  spec.MinSize = 0.1;
  spec.SizeMap = coarse;
  spec.MinNbEdges = 2;
  VyrQelStMesher1D shorter;
  ASSERT_EQ(shorter.SetSupport(straight), S_OK);
  ASSERT_EQ(shorter.Compute(spec), S_OK);
  EXPECT_EQ(shorter.GetNbComputedPoints(), 0);
  VyrQelStMesher1D longer;
  ASSERT_EQ(longer.SetSupport(bent), S_OK);
  ASSERT_EQ(longer.Compute(spec), S_OK);
  EXPECT_EQ(longer.GetNbComputedPoints(), VyrQelMath::ComputeNumberOfNode(longer.GetLength(), 2.0));
  coarse->Release();
}

TEST(Mesher1DSizeMap, TheRefinedWalkStartsWhereTheMapDepartsMostAndKeepsTheChainOrder)
{
  // The arc runs from x = 60 down to x = 50.
  struct Case
  {
    const char* name;
    double atFifty;
    double slope;
  };
  const Case cases[] = {{"small at the end", 0.5, 0.15}, {"small at the start", 2.0, -0.15}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ArcOnPlate plate;
    ASSERT_TRUE(plate.support);
    VyrIQelSizeMap* graded = new UniformSizeMap(c.atFifty, 0, c.slope, 50.0);
    VyrQelStMesher1D::SagSpec spec;
    spec.Size = 2.0;
    spec.SizeMap = graded;
    VyrQelStMesher1D mesher;
    ASSERT_EQ(mesher.SetSupport(plate.edge), S_OK);
    ASSERT_EQ(mesher.Compute(spec), S_OK);
    int n = 0;
    VyrQelPointOnSupport** points = nullptr;
    ASSERT_EQ(mesher.GetComputedPoints(n, points), S_OK);
    const std::unique_ptr<VyrQelPointOnSupport*[]> owned(points);
    ASSERT_GT(n, 4);
    for (int i = 1; i < n; ++i)
      EXPECT_LT(points[i]->X(), points[i - 1]->X()) << "point " << i;
    const std::vector<double> lengths = EdgeLengths(mesher);
    const double nearStart = lengths[1];
    const double nearEnd = lengths[lengths.size() - 2];
    if (c.slope > 0.0)
      EXPECT_GT(nearStart, 2.0 * nearEnd);
    else
      EXPECT_GT(nearEnd, 2.0 * nearStart);
    graded->Release();
  }
}

// The pass tells the debugger its checkpoints, after the strips and at the end, and stops where the
// debugger asks it to: after the strips nothing is meshed yet, at the end everything is.
TEST(Mesher1DManager, TheDebuggerSeesTheCheckpointsAndCanStopThePass)
{
  struct Case
  {
    const char* name;
    int strips;
    short stop;
    HRESULT result;
    int step;
    bool meshed;
  };
  const Case cases[] = {{"no stop", 0, 0, S_OK, 3, true},
                        {"stop at the end", 0, 1, S_FALSE, 3, true},
                        {"stop after the strips", 1, 1, S_FALSE, 2, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ManagedEdges managed;
    VyrQelExtIStPartition1D* edge = managed.edges.Segment(1, {0, 0, 0}, {10, 0, 0});
    managed.specs->SetStripOptimization(c.strips);
    VyrQelDebugger debugger;
    VyrQelDebugOptions options;
    options.StopRequested = c.stop;
    debugger.SetState(options);
    managed.edges.test.studio->SetDebugger(&debugger);
    EXPECT_EQ(managed.Mesh1D(), c.result);
    debugger.GetState(options);
    EXPECT_EQ(options.Mode, c.step);
    EXPECT_EQ(edge->GetMeshState() == VyrQelStMeshMeshed, c.meshed);
    managed.edges.test.studio->SetDebugger(nullptr);
  }
}

// The nodes of an edge offset across its face are found on the facing edge, which then gets its
// nodes in front of them; an edge that already carries such points is not searched again.
TEST(Mesher1DManager, AFacingEdgeGetsANodeInFrontOfEveryNodeOfItsSource)
{
  StripOnPlate strip;
  ASSERT_TRUE(strip.support);
  ManagedEdges& managed = strip.managed;
  VyrTestEdgeStudio& edges = strip.edges;
  VyrQelExtIStPartition1D* const* sides = strip.sides;
  VyrQelExtIStPartition2D* face = strip.face;

  ASSERT_EQ(strip.MeshFirstSide(), S_OK);
  const std::vector<double> source = NodeX(sides[0]);
  ASSERT_EQ(source.size(), 4u);  // the inner nodes, at 14, 18, 22 and 26

  VyrQelStListOfPartitions faces;
  faces.Add(face);
  auto proximities = [&](VyrIQelStPartition* target) {
    VyrQelList<VyrQelStSubGeometry> found;
    target->GetSubGeometries(found);
    std::vector<VyrQelStSubGeometry*> sets;
    for (int i = 0; i < found.Size(); ++i)
      if (found[i] && found[i]->GetShapeType() == 0)
        sets.push_back(found[i]);
    return sets;
  };
  ASSERT_EQ(managed.manager->ComputeProximities(sides[0], faces, 4.0, 0, nullptr, ""), S_OK);
  const std::vector<VyrQelStSubGeometry*> top = proximities(sides[2]);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]->GetShapeId(), 2);
  VyrRawCollint indices;
  VyrQelList<VyrQelPointOnSupport> points;
  VyrQelStListOfPartitions ends;
  ASSERT_EQ(top[0]->GetGeometries(indices, points, ends), S_OK);
  EXPECT_EQ(ends[0], static_cast<VyrIQelStPartition*>(sides[2]));
  EXPECT_EQ(ends[1], static_cast<VyrIQelStPartition*>(sides[0]));
  std::vector<double> offset;
  for (int i = 0; i < points.Size(); ++i)
  {
    EXPECT_NEAR(points[i]->Y(), 13.0, 1e-9);
    offset.push_back(points[i]->X());
  }
  std::sort(offset.begin(), offset.end());
  ASSERT_EQ(offset.size(), source.size());
  for (std::size_t i = 0; i < offset.size(); ++i)
    EXPECT_NEAR(offset[i], source[i], 1e-6);
  // The sides that run across the face see the seeds edge-on: none is kept on them.
  EXPECT_TRUE(proximities(sides[1]).empty());
  EXPECT_TRUE(proximities(sides[3]).empty());

  // Asked again, the facing edge that already holds the proximity is passed over.
  ASSERT_EQ(managed.manager->ComputeProximities(sides[0], faces, 4.0, 0, nullptr, ""), S_OK);
  EXPECT_EQ(proximities(sides[2]).size(), 1u);

  // The pass meshes the facing edge through the points, then drops the proximities.
  ASSERT_EQ(managed.Mesh1D(), S_OK);
  const std::vector<double> facing = NodeX(sides[2]);
  ASSERT_EQ(facing.size(), source.size());
  for (std::size_t i = 0; i < facing.size(); ++i)
    EXPECT_NEAR(facing[i], source[i], 1e-6);
  EXPECT_TRUE(proximities(sides[2]).empty());
  ExpectStudioSound(*edges.test.studio);
}

// Only an edge is searched across its faces, and a face with a spec of its own is not searched.
TEST(Mesher1DManager, NoProximityIsSoughtFromAnythingButAnEdgeNorAcrossAFaceWithItsSpec)
{
  StripOnPlate strip;
  ASSERT_TRUE(strip.support);
  ManagedEdges& managed = strip.managed;
  VyrQelExtIStPartition1D* const* sides = strip.sides;
  VyrQelExtIStPartition2D* face = strip.face;
  ASSERT_EQ(strip.MeshFirstSide(), S_OK);

  VyrQelStListOfPartitions faces;
  faces.Add(face);
  EXPECT_EQ(managed.manager->ComputeProximities(nullptr, faces, 4.0, 0, nullptr, ""), E_INVALIDARG);
  EXPECT_EQ(managed.manager->ComputeProximities(face, faces, 4.0, 0, nullptr, ""), E_INVALIDARG);

  auto* own = new IsometricSpec();
  own->SetStudio(strip.edges.test.studio);
  VyrQelStListOfPartitions on(1);
  on.Add(face);
  ASSERT_EQ(own->SetPartitions(on), S_OK);
  ASSERT_EQ(face->AddSpec(own), S_OK);
  ASSERT_EQ(face->ActiveSpec(own), S_OK);
  ASSERT_EQ(managed.manager->ComputeProximities(sides[0], faces, 4.0, 0, nullptr, ""), S_OK);
  for (int k = 1; k < 4; ++k)
  {
    VyrQelList<VyrQelStSubGeometry> found;
    sides[k]->GetSubGeometries(found);
    EXPECT_EQ(found.Size(), 0) << "side " << k;
  }
  own->Release();
}

TEST_F(Mesher1D, TheLimitNodesAreTheVerticesNodesOrTheLoopsOwnAndAVertexWithoutNodeIsMeshedFirst)
{
  VyrQelStNode* nodes[2] = {};
  int closure = -1;
  VyrQelStMesher1D unset;
  EXPECT_EQ(unset.MeshExtremities(nodes, closure), E_UNEXPECTED);

  // Between two vertices, the second of which has no node yet.
  VyrQelExtIStPartition0D* start = studio.Vertex(1, {0, 0, 0});
  auto* bare = new VyrQelExtIStPartition0D();
  const double at[3] = {10.0, 0.0, 0.0};
  bare->SetGeometry(at, nullptr);
  bare->SetTag(2);
  bare->Initialize(studio.test.studio, 0, nullptr, nullptr);
  bare->Release();
  VyrQelExtIStPartition1D* open = studio.Edge(3, {{0, 0, 0}, {10, 0, 0}}, {start, bare});
  VyrQelStMesher1D between;
  ASSERT_EQ(between.SetSupport(open), S_OK);
  ASSERT_EQ(between.MeshExtremities(nodes, closure), S_OK);
  EXPECT_EQ(closure, 0);
  EXPECT_EQ(nodes[0], start->GetFirst(VyrQelStTypeNode));
  ASSERT_NE(nodes[1], nullptr);
  EXPECT_EQ(nodes[1], bare->GetFirst(VyrQelStTypeNode));
  EXPECT_NEAR(nodes[1]->GetCoordinates()[0], 10.0, 1e-9);

  // A loop on one vertex closes on its node.
  VyrQelExtIStPartition0D* corner = studio.Vertex(4, {20, 0, 0});
  VyrQelExtIStPartition1D* onVertex =
      studio.Edge(5, {{20, 0, 0}, {24, 0, 0}, {24, 4, 0}, {20, 0, 0}}, {corner, corner});
  VyrQelStMesher1D looped;
  ASSERT_EQ(looped.SetSupport(onVertex), S_OK);
  ASSERT_EQ(looped.MeshExtremities(nodes, closure), S_OK);
  EXPECT_EQ(closure, 1);
  EXPECT_EQ(nodes[0], corner->GetFirst(VyrQelStTypeNode));
  EXPECT_EQ(nodes[1], nodes[0]);

  // A loop without vertex has limit nodes only once it holds a node of its own.
  VyrQelExtIStPartition1D* free = studio.Edge(6, {{30, 0, 0}, {34, 0, 0}, {34, 4, 0}, {30, 0, 0}}, {});
  VyrQelStMesher1D bareLoop;
  ASSERT_EQ(bareLoop.SetSupport(free), S_OK);
  EXPECT_EQ(bareLoop.MeshExtremities(nodes, closure), S_FALSE);
  EXPECT_EQ(closure, 2);
  EXPECT_EQ(nodes[0], nullptr);
  double xyz[3] = {34.0, 0.0, 0.0};
  VyrQelStNode* own = nullptr;
  ASSERT_EQ(free->CreateNode(xyz, own, 1), S_OK);
  ASSERT_EQ(bareLoop.MeshExtremities(nodes, closure), S_OK);
  EXPECT_EQ(nodes[0], own);
  EXPECT_EQ(nodes[1], own);
}

TEST(EdgeLengthReport, TheTargetOfAnEdgeIsTheStudiosSizeMapAtItsEndsWhenThereIsOne)
{
  // Twelve edges 2 long on the plate: against a mesh size of 4 they are half the target; against a
  // size map of 2 they are the target.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  flat.Grid(3, 1, 2.0, 20.0, 20.0);
  // Two more on a line bounding a face partition: the line's nodes are no surface points, and the
  // size map is read where the face partition locates them on the plate.
  auto* line = new VyrQelExtIStPartition1D();
  line->SetTag(7);
  line->Initialize(flat.test.studio, 0, nullptr, nullptr);
  line->Release();
  const std::vector<VyrQelStNode*> onLine = {VyrTestFlatStudio::NodeOnLine(line, 60.0, 30.0),
                                             VyrTestFlatStudio::NodeOnLine(line, 62.0, 30.0),
                                             VyrTestFlatStudio::NodeOnLine(line, 64.0, 30.0)};
  ASSERT_FALSE(onLine[0]->GetPosition()->Is2DPointOnSupport());
  flat.test.EdgeBetween(line, onLine[0], onLine[1]);
  flat.test.EdgeBetween(line, onLine[1], onLine[2]);
  auto* bounded = new VyrQelExtIStPartition2D();
  bounded->SetTag(8);
  VyrIQelStPartition* fathers[1] = {line};
  int orientations[1] = {1};
  bounded->Initialize(flat.test.studio, 1, fathers, orientations);
  bounded->Release();
  const auto report = [&] {
    return VyrTestPrinted([&] { EXPECT_EQ(VyrQelStEdgesLengthHistogram(flat.test.studio, 4.0, 1.0), S_OK); });
  };
  const std::string plain = report();
  EXPECT_NE(plain.find("    0.0 < L <= 0.5 :       12  ( 100.00 % )\n"), std::string::npos) << plain;
  auto* map = new UniformSizeMap(2.0, 0);
  flat.test.studio->SetSizeMap(map);
  const std::string mapped = report();
  EXPECT_NE(mapped.find("    0.9 < L <= 1.0 :       12  ( 100.00 % )\n"), std::string::npos) << mapped;
  flat.test.studio->SetSizeMap(nullptr);
  map->Release();
}

struct VyrTest1DMesherManagerAccess
{
  static HRESULT CheckOverlapping(VyrQelSt1DMesherManager& manager, VyrIQelStPartition* side,
                                  VyrQelPointOnSupport* points[2], bool& overlap)
  {
    return manager.CheckOverlapping(side, points, overlap);
  }
  static HRESULT DumpProximities(VyrQelSt1DMesherManager& manager, int pass, VyrTrace* trace)
  {
    manager._pass = pass;
    return manager.DumpProximities(trace);
  }
};

// The dump lists each source's proximities by target, with the points they hold, under the pass.
TEST(Mesher1DManager, TheProximityDumpListsThePointsEachSourceGivesEachTarget)
{
  StripOnPlate strip;
  ASSERT_TRUE(strip.support);
  ManagedEdges& managed = strip.managed;
  VyrQelExtIStPartition1D* const* sides = strip.sides;
  VyrQelExtIStPartition2D* face = strip.face;
  ASSERT_EQ(strip.MeshFirstSide(), S_OK);
  VyrQelStListOfPartitions faces;
  faces.Add(face);
  ASSERT_EQ(managed.manager->ComputeProximities(sides[0], faces, 4.0, 0, nullptr, ""), S_OK);

  HRESULT result = E_FAIL;
  std::string printed = VyrTestPrinted([&] {
    result = VyrTest1DMesherManagerAccess::DumpProximities(*managed.manager, 2, VyrQelTraceServices::_Print);
  });
  EXPECT_EQ(result, S_OK);
  ASSERT_EQ(sides[0]->GetTag(), 1u);
  ASSERT_EQ(sides[2]->GetTag(), 3u);
  EXPECT_EQ(printed, "VyrQelSt1DMesherManager::DumpProximities (2)\n"
                     "Source: 1 (Constraint) Target: 3 (Constraint) NbPoints:4 \n"
                     "      Pos:  0 Point: 14.000000 13.000000 0.000000\n"
                     "      Pos:  1 Point: 18.000000 13.000000 0.000000\n"
                     "      Pos:  2 Point: 22.000000 13.000000 0.000000\n"
                     "      Pos:  3 Point: 26.000000 13.000000 0.000000\n");
  printed = VyrTestPrinted([&] {
    result = VyrTest1DMesherManagerAccess::DumpProximities(*managed.manager, 0, VyrQelTraceServices::_Print);
  });
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(VyrTest1DMesherManagerAccess::DumpProximities(*managed.manager, 1, nullptr), S_FALSE);
}

// A strip side overlaps a stretch between two points when one of its nodes lies on the stretch; a
// point at a vertex stands for the side's end there, and a side whose two points are both at
// vertices overlaps as soon as it has a node.
TEST(Mesher1DManager, AStripSideOverlapsTheStretchThatHoldsOneOfItsNodes)
{
  ManagedEdges managed;
  VyrQelExtIStPartition1D* edge = managed.edges.Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrQelExtIStPartition1D* bare = managed.edges.Segment(2, {0, 5, 0}, {10, 5, 0});
  for (double x : {4.0, 6.0})
  {
    VyrQel1DPointOnSupport point(edge->GetCurve(), x);
    VyrQelStNode* node = nullptr;
    ASSERT_EQ(edge->CreateNode(&point, node), S_OK);
  }
  VyrMathPoint start(0.0, 0.0, 0.0);
  VyrMathPoint end(10.0, 0.0, 0.0);
  VyrQel0DPointOnSupport atStart(&start, nullptr);
  VyrQel0DPointOnSupport atEnd(&end, nullptr);
  struct Case
  {
    const char* name;
    double from, to;  // a negative value: the vertex point at that end
    bool overlap;
  } cases[] = {
      {"a node inside", 3.0, 5.0, true},          {"between the nodes", 4.5, 5.5, false},
      {"ending on a node", 2.0, 4.0, true},       {"from the start vertex short of a node", -1.0, 3.0, false},
      {"from the start vertex", -1.0, 5.0, true}, {"to the end vertex", 6.5, -1.0, false},
      {"vertex to vertex", -1.0, -1.0, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQel1DPointOnSupport first(edge->GetCurve(), c.from < 0.0 ? 0.0 : c.from);
    VyrQel1DPointOnSupport second(edge->GetCurve(), c.to < 0.0 ? 10.0 : c.to);
    VyrQelPointOnSupport* points[2] = {c.from < 0.0 ? static_cast<VyrQelPointOnSupport*>(&atStart) : &first,
                                       c.to < 0.0 ? static_cast<VyrQelPointOnSupport*>(&atEnd) : &second};
    bool overlap = !c.overlap;
    ASSERT_EQ(VyrTest1DMesherManagerAccess::CheckOverlapping(*managed.manager, edge, points, overlap), S_OK);
    EXPECT_EQ(overlap, c.overlap);
  }

  // A side without node overlaps nothing; a missing side or point is refused.
  VyrQelPointOnSupport* ends[2] = {&atStart, &atEnd};
  bool overlap = true;
  EXPECT_EQ(VyrTest1DMesherManagerAccess::CheckOverlapping(*managed.manager, bare, ends, overlap), S_OK);
  EXPECT_FALSE(overlap);
  VyrQelPointOnSupport* half[2] = {&atStart, nullptr};
  EXPECT_EQ(VyrTest1DMesherManagerAccess::CheckOverlapping(*managed.manager, edge, half, overlap),
            E_INVALIDARG);
  EXPECT_EQ(VyrTest1DMesherManagerAccess::CheckOverlapping(*managed.manager, nullptr, ends, overlap),
            E_INVALIDARG);
}
