// Edge partitions on straight polylines: node order along the curve, lengths, abscissas and
// ratios of their meshes, the order of chains, and partitions rebuilt from chains of nodes.
#include "VyrMathPlane.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSizeMap.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <memory>
#include <vector>

namespace
{
// A plain aggregate, so that polylines can be written as nested brace lists such as {{0, 0, 0},
// {4, 0, 0}}.
struct Point
{
  double x, y, z;
};

// Vertex partitions and edge partitions on straight segments, in one studio: its own, or the
// one given.
struct Chain
{
  // Members are initialised in the order they are declared, not in the order written here, so own
  // must stay declared before test: the reference is bound to the studio that own has just
  // created.
  Chain() : own(std::make_unique<VyrTestStudio>()), test(*own) {}
  // Borrows the caller's studio, which must outlive this object; own stays null. The tag is raised
  // before it is used, so a firstTag of 100 makes 101 the first tag given out.
  explicit Chain(VyrTestStudio& on, unsigned int firstTag) : test(on), tag(firstTag) {}

  std::unique_ptr<VyrTestStudio> own;
  VyrTestStudio& test;
  // The last tag given out. Vertices, edges and the faces that some tests build by hand draw from
  // this one counter, which keeps their tags distinct within the studio.
  unsigned int tag = 0;

  // Builds a vertex partition together with its one node. The node matters as much as the
  // partition: Mesh looks it up as the end of an edge's chain, and the tests compare it with the
  // ends that GetAllNodes returns.
  VyrQelExtIStPartition0D* Vertex(Point p)
  {
    auto* vertex = new VyrQelExtIStPartition0D();
    const double xyz[3] = {p.x, p.y, p.z};
    vertex->SetGeometry(xyz, nullptr);
    vertex->SetTag(++tag);
    vertex->Initialize(test.studio, 0, nullptr, nullptr);
    // Gives up the reference held since creation. The pointer is still used and returned below, so
    // from here on the partition lives by the reference taken while it was initialised in the
    // studio.
    vertex->Release();
    VyrQelStNode* node = nullptr;
    // CreatePoint hands over an object the caller must delete; the node is made from it while the
    // smart pointer still holds it.
    std::unique_ptr<VyrQelPointOnSupport> point(vertex->CreatePoint());
    point->LocateOnSupport(nullptr, 1);
    vertex->CreateNode(point.get(), node);
    return vertex;
  }

  // An edge partition along the polyline, between two vertices or closed without any.
  VyrQelExtIStPartition1D* Edge(const std::vector<Point>& polyline, VyrQelExtIStPartition0D* a,
                                VyrQelExtIStPartition0D* b)
  {
    // The curve takes flat coordinates, x, y, z for one point after another, so two points make
    // six numbers.
    std::vector<double> xyz;
    for (const Point& p : polyline)
      xyz.insert(xyz.end(), {p.x, p.y, p.z});
    auto* curve = new VyrQelTessCurve(static_cast<int>(polyline.size()), xyz.data(), 1, nullptr);
    // A null first vertex selects the closed form: the curve is marked closed and the edge gets no
    // fathers, whatever b is. With a given, b must be given too, since two fathers are then
    // passed.
    if (!a)
      curve->SetClose();
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(++tag);
    VyrIQelStPartition* fathers[2] = {a, b};
    // The start vertex is used with -1 and the end vertex with 1, in the same order as the
    // polyline runs. Swapping the vertices without reversing the polyline would make the two
    // disagree.
    int orientations[2] = {-1, 1};
    edge->Initialize(test.studio, a ? 2 : 0, a ? fathers : nullptr, a ? orientations : nullptr);
    edge->Release();
    edge->SetGeometry(curve);
    // The edge keeps the curve after this release: the tests read it back through GetCurve.
    curve->Release();
    return edge;
  }

  // Creates one inner node at the given coordinates. The status is not returned; the result stays
  // null if CreateNode leaves the pointer as it was.
  VyrQelStNode* NodeOn(VyrQelExtIStPartition1D* edge, Point p)
  {
    double xyz[3] = {p.x, p.y, p.z};
    VyrQelStNode* node = nullptr;
    edge->CreateNode(xyz, node, 1);
    return node;
  }

  // Nodes at the given points of the edge's inside, joined in order by edges between its vertices.
  std::vector<VyrQelStNode*> Mesh(VyrQelExtIStPartition1D* edge, const std::vector<Point>& inner)
  {
    // Collects the nodes in curve order, vertex nodes included, and this full list is what the
    // caller gets back. Two inner points between two vertices give four entries and three edges,
    // with nodes[0] on the first vertex and nodes[1] the first inner node.
    std::vector<VyrQelStNode*> chain;
    unsigned int n = 0;
    VyrIQelStPartition** fathers = edge->GetFathers(n);
    // The count written by GetFathers tells an edge between two vertices from a closed one. The
    // vertices must already have their nodes, which Vertex sees to.
    if (n == 2)
      chain.push_back(static_cast<VyrQelStNode*>(fathers[0]->GetFirst(VyrQelStTypeNode)));
    for (const Point& p : inner)
      chain.push_back(NodeOn(edge, p));
    // Ends the chain on the second vertex's node or, for a closed edge, on its own first node
    // again. The closed case therefore needs at least one inner point, because front() on an empty
    // vector is undefined.
    chain.push_back(n == 2 ? static_cast<VyrQelStNode*>(fathers[1]->GetFirst(VyrQelStTypeNode)) : chain.front());
    // Starts at 1 because each step joins a node to the one before it. Four corners of a closed
    // edge give five entries, the last equal to the first, and so four edges.
    for (std::size_t i = 1; i < chain.size(); ++i)
      test.EdgeBetween(edge, chain[i - 1], chain[i]);
    return chain;
  }
};

// Lets a test pass partitions to the list-taking functions in a single expression. The order given
// is kept, which matters where a test hands over a deliberately shuffled chain.
VyrQelStListOfPartitions ListOf(std::initializer_list<VyrIQelStPartition*> partitions)
{
  VyrQelStListOfPartitions list;
  for (VyrIQelStPartition* partition : partitions)
    list.Add(partition);
  return list;
}
}  // namespace

TEST(EdgePartitions, NodesComeInCurveOrderAndTheChainClosesOnItsVertices)
{
  Chain chain;
  VyrQelExtIStPartition0D* a = chain.Vertex({0, 0, 0});
  VyrQelExtIStPartition0D* b = chain.Vertex({4, 0, 0});
  VyrQelExtIStPartition1D* edge = chain.Edge({{0, 0, 0}, {4, 0, 0}}, a, b);
  // The nodes are created at 3, 1 and 2, so a composition returned in creation order would fail
  // the checks below.
  VyrQelStNode* n3 = chain.NodeOn(edge, {3, 0, 0});
  VyrQelStNode* n1 = chain.NodeOn(edge, {1, 0, 0});
  VyrQelStNode* n2 = chain.NodeOn(edge, {2, 0, 0});

  VyrQelStListOfObjects nodes;
  // The composition holds the edge's own nodes. The two end nodes belong to the vertex partitions
  // and come in with GetAllNodes, which is why the counts are three here and five there.
  ASSERT_EQ(edge->GetComposition(VyrQelStTypeNode, nodes), S_OK);
  ASSERT_EQ(nodes.GetNumberOf(), 3);
  EXPECT_EQ(nodes[0], n1);
  EXPECT_EQ(nodes[1], n2);
  EXPECT_EQ(nodes[2], n3);

  VyrQelStListOfObjects all;
  ASSERT_EQ(VyrQelExtIStPartition1D::GetAllNodes(edge, all), S_OK);
  ASSERT_EQ(all.GetNumberOf(), 5);
  EXPECT_EQ(all[0], a->GetFirst(VyrQelStTypeNode));
  EXPECT_EQ(all[4], b->GetFirst(VyrQelStTypeNode));

  double center[3];
  ASSERT_EQ(edge->EstimateCenter(center), S_OK);
  EXPECT_NEAR(center[0], 2.0, 1e-6);
  EXPECT_NEAR(center[1], 0.0, 1e-6);

  int count = 0;
  double* abscissas = nullptr;
  // With a null list the abscissas cover the nodes of the whole chain, ends included. They are
  // fractions of the curve's length: the node at x = 1 on a length of 4 gives 0.25.
  ASSERT_EQ(VyrQelExtIStPartition1D::ComputeAbscissas(edge, count, abscissas, 1, nullptr), S_OK);
  // The array is allocated by the call and belongs to the caller; the smart pointer frees it with
  // delete[] even when a later ASSERT leaves the test early.
  const std::unique_ptr<double[]> owned(abscissas);
  ASSERT_EQ(count, 5);
  const double expected[5] = {0.0, 0.25, 0.5, 0.75, 1.0};
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(abscissas[i], expected[i], 1e-6);

  // Nodes given out of order are located on the curve and their abscissas sorted.
  VyrQelStListOfObjects given;
  // The node at x = 3 goes in first, yet its 0.75 comes back second. The results are in ascending
  // order, so an index into them is not an index into the given list.
  given.Add(n3);
  given.Add(n1);
  double* located = nullptr;
  ASSERT_EQ(VyrQelExtIStPartition1D::ComputeAbscissas(edge, count, located, 0, &given), S_OK);
  const std::unique_ptr<double[]> ownedLocated(located);
  ASSERT_EQ(count, 2);
  EXPECT_NEAR(located[0], 0.25, 1e-6);
  EXPECT_NEAR(located[1], 0.75, 1e-6);

  // A closed edge without vertex repeats its first node at the end.
  VyrQelExtIStPartition1D* loop = chain.Edge({{0, 5, 0}, {1, 5, 0}, {1, 6, 0}, {0, 6, 0}, {0, 5, 0}}, nullptr, nullptr);
  // The loop has no vertex to supply an end node, so its starting corner has to be among the inner
  // points. The polyline's repeated last point is left out here, because Mesh closes the chain
  // itself.
  chain.Mesh(loop, {{0, 5, 0}, {1, 5, 0}, {1, 6, 0}, {0, 6, 0}});
  VyrQelStListOfObjects ring;
  ASSERT_EQ(VyrQelExtIStPartition1D::GetAllNodes(loop, ring), S_OK);
  // Four distinct nodes and the first one once more.
  ASSERT_EQ(ring.GetNumberOf(), 5);
  EXPECT_EQ(ring[0], ring[4]);
  ExpectStudioSound(*chain.test.studio);
}

TEST(EdgePartitions, NodesNearTheCurveAreLocatedBackOnItAndOneFarOffFailsTheLocation)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  // A line of length 20 along y = 30, which makes the distance of a node from the curve simply its
  // difference in y.
  const double line[6] = {10, 30, 0, 30, 30, 0};
  auto* curve = new VyrQelTessCurve(2, line, 1, nullptr);
  auto* edge = new VyrQelExtIStPartition1D();
  edge->SetTag(10);
  edge->Initialize(flat.test.studio, 0, nullptr, nullptr);
  edge->Release();
  edge->SetGeometry(curve);
  curve->Release();
  VyrQelStNode* near = VyrTestFlatStudio::NodeOnLine(edge, 15, 30);
  VyrQelStNode* far = VyrTestFlatStudio::NodeOnLine(edge, 25, 30);
  // Both pointers are dereferenced by the moves below, so a failed creation has to stop the test
  // here.
  ASSERT_NE(near, nullptr);
  ASSERT_NE(far, nullptr);
  const double tolerance = flat.test.studio->GetGeometricTolerance();
  ASSERT_GT(tolerance, 0.0);
  // Writes straight into the node's own point without going through the edge, so the node stays
  // off the curve until LocateOnSupport is called.
  const auto moveTo = [](VyrQelStNode* node, double x, double y) {
    const double xyz[3] = {x, y, 0.0};
    node->GetPosition()->SetCoordinates(xyz);
  };

  // Within three times the tolerance the node is put back on the curve.
  moveTo(near, 15.0, 30.0 + 2.0 * tolerance);
  ASSERT_EQ(edge->LocateOnSupport(1), S_OK);
  EXPECT_NEAR(near->GetPosition()->GetCoordinates()[0], 15.0, 1e-9);
  EXPECT_NEAR(near->GetPosition()->GetCoordinates()[1], 30.0, 1e-9);

  // The other node is back on the curve by now, so this one alone makes the call fail.
  moveTo(far, 25.0, 31.0);
  EXPECT_EQ(edge->LocateOnSupport(1), E_FAIL);
  EXPECT_NEAR(far->GetPosition()->GetCoordinates()[1], 31.0, 1e-12);  // left where it was
}

TEST(EdgePartitions, LengthsRatiosAndStatisticsOfChains)
{
  Chain chain;
  // Vertices at 0, 1, 2 and 4 give edges of length 1, 1 and 2, so a partition's share of the total
  // differs from its share of the count.
  VyrQelExtIStPartition0D* v0 = chain.Vertex({0, 0, 0});
  VyrQelExtIStPartition0D* v1 = chain.Vertex({1, 0, 0});
  VyrQelExtIStPartition0D* v2 = chain.Vertex({2, 0, 0});
  VyrQelExtIStPartition0D* v3 = chain.Vertex({4, 0, 0});
  VyrQelExtIStPartition1D* e1 = chain.Edge({{0, 0, 0}, {1, 0, 0}}, v0, v1);
  VyrQelExtIStPartition1D* e2 = chain.Edge({{1, 0, 0}, {2, 0, 0}}, v1, v2);
  VyrQelExtIStPartition1D* e3 = chain.Edge({{2, 0, 0}, {4, 0, 0}}, v2, v3);

  double* cumulative = nullptr;
  double total = 0.0;
  ASSERT_EQ(VyrQelExtIStPartition1D::ComputeLength(ListOf({e1, e2, e3}), cumulative, &total), S_OK);
  const std::unique_ptr<double[]> owned(cumulative);
  // Entry i is the length up to the end of partition i divided by the total: 1/4, then 2/4, then
  // 4/4. The undivided length comes back separately through the last argument.
  EXPECT_NEAR(cumulative[0], 0.25, 1e-6);
  EXPECT_NEAR(cumulative[1], 0.5, 1e-6);
  EXPECT_NEAR(cumulative[2], 1.0, 1e-12);
  EXPECT_NEAR(total, 4.0, 1e-6);

  // Edges of 2, 3 and 4 on one partition of length 9.
  VyrQelExtIStPartition0D* w0 = chain.Vertex({0, 1, 0});
  VyrQelExtIStPartition0D* w1 = chain.Vertex({9, 1, 0});
  VyrQelExtIStPartition1D* long9 = chain.Edge({{0, 1, 0}, {9, 1, 0}}, w0, w1);
  std::vector<VyrQelStNode*> nodes = chain.Mesh(long9, {{2, 1, 0}, {5, 1, 0}});
  double ratio = 0.0;
  ASSERT_EQ(VyrQelExtIStPartition1D::ComputeMeanRatio(ListOf({long9}), ratio), S_OK);
  // This is the shortest edge over the longest, 2/4. Averaging the ratios at the two inner nodes,
  // 2/3 and 3/4, would give about 0.708 instead.
  EXPECT_NEAR(ratio, 0.5, 1e-12);
  int count = 0;
  double minimum = 0.0, maximum = 0.0, mean = 0.0, deviation = 0.0;
  ASSERT_EQ(VyrQelExtIStPartition1D::ComputeLengthStatistics(ListOf({long9}), count, minimum, maximum, mean, deviation),
            S_OK);
  EXPECT_EQ(count, 3);
  EXPECT_NEAR(minimum, 2.0, 1e-12);
  EXPECT_NEAR(maximum, 4.0, 1e-12);
  EXPECT_NEAR(mean, 3.0, 1e-12);
  // The squares of the distances from the mean 3 are 1, 0 and 1. Their sum is divided by the
  // number of edges, 2/3; dividing by one less would give a deviation of exactly 1.
  EXPECT_NEAR(deviation, std::sqrt(2.0 / 3.0), 1e-12);
  // This partition has a curve but was not meshed, so there are no edges to measure. The answer is
  // S_FALSE, which still passes a SUCCEEDED test, so a caller has to compare with S_OK.
  EXPECT_EQ(VyrQelExtIStPartition1D::ComputeLengthStatistics(ListOf({e1}), count, minimum, maximum, mean, deviation),
            S_FALSE);

  // The nodes at x = 0, 2 and 5, which span two segments of length 2 and 3.
  VyrQelStListOfObjects first3;
  for (int i = 0; i < 3; ++i)
    first3.Add(nodes[static_cast<std::size_t>(i)]);
  double* ratios = nullptr;
  ASSERT_EQ(VyrQelExtIStPartition1D::ComputeNodeRatio(first3, ratios), S_OK);
  const std::unique_ptr<double[]> ownedRatios(ratios);
  // The first ratio belongs to the middle node, not to the first one of the list: it is the
  // shorter neighbouring segment over the longer, 2/3.
  EXPECT_NEAR(ratios[0], 2.0 / 3.0, 1e-12);
  VyrQelStListOfObjects two;
  two.Add(nodes[0]);
  two.Add(nodes[1]);
  double* none = nullptr;
  // Two nodes have no node between them and hence no ratio. Nothing is allocated and the pointer
  // stays null.
  EXPECT_EQ(VyrQelExtIStPartition1D::ComputeNodeRatio(two, none), S_FALSE);
  EXPECT_EQ(none, nullptr);
}

TEST(EdgePartitions, TheCentreOfABentEdgeIsHalfwayAlongItsCurve)
{
  Chain chain;
  VyrQelExtIStPartition0D* v0 = chain.Vertex({0, 0, 0});
  VyrQelExtIStPartition0D* v1 = chain.Vertex({4, 2, 0});
  // Length 6: halfway lies on the long leg, not between the two vertices.
  VyrQelExtIStPartition1D* bent = chain.Edge({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}}, v0, v1);
  // The starting values differ from the expected centre in all three coordinates, so a call that
  // left them alone could not pass; two of the expected values are zero.
  float centre[3] = {-1.0f, -1.0f, -1.0f};
  float direction[3] = {0.0f, 0.0f, 0.0f};
  ASSERT_EQ(VyrQelExtIStPartition1D::ComputeCenterAndDirection(bent, centre, direction), S_OK);
  // Half of 4 + 2 is 3, reached on the first leg at (3, 0, 0). The midpoint of the two vertices
  // would be (2, 1, 0).
  EXPECT_NEAR(centre[0], 3.0f, 1e-5f);
  EXPECT_NEAR(centre[1], 0.0f, 1e-5f);
  EXPECT_NEAR(centre[2], 0.0f, 1e-5f);
  // The direction is not assumed to be a unit vector, so it is divided by its length before
  // comparing. At the halfway point the curve runs along +x.
  const double length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                  direction[2] * direction[2]);
  ASSERT_GT(length, 0.0);
  EXPECT_NEAR(direction[0] / length, 1.0, 1e-6);
  EXPECT_EQ(VyrQelExtIStPartition1D::ComputeCenterAndDirection(nullptr, centre, direction), E_UNEXPECTED);
}

TEST(EdgePartitions, ChainsAreOrderedFromAFreeVertex)
{
  Chain chain;
  VyrQelExtIStPartition0D* v0 = chain.Vertex({0, 0, 0});
  VyrQelExtIStPartition0D* v1 = chain.Vertex({1, 0, 0});
  VyrQelExtIStPartition0D* v2 = chain.Vertex({2, 0, 0});
  VyrQelExtIStPartition0D* v3 = chain.Vertex({3, 0, 0});
  VyrQelExtIStPartition1D* e1 = chain.Edge({{0, 0, 0}, {1, 0, 0}}, v0, v1);
  VyrQelExtIStPartition1D* e2 = chain.Edge({{1, 0, 0}, {2, 0, 0}}, v1, v2);
  VyrQelExtIStPartition1D* e3 = chain.Edge({{2, 0, 0}, {3, 0, 0}}, v2, v3);

  // Both v0 and v3 are free ends. The shuffled list begins with e3, and the walk starts there:
  // from v3 over e3 to v2, over e2 to v1, over e1 to v0. The list is reordered in place.
  VyrQelStListOfPartitions list = ListOf({e3, e1, e2});
  VyrIQelStPartition* ends[2] = {nullptr, nullptr};
  ASSERT_EQ(VyrQelExtIStPartition1D::OrderByContinuity(list, ends), S_OK);
  ASSERT_EQ(list.GetNumberOf(), 3);
  EXPECT_EQ(list[0], e3);
  EXPECT_EQ(list[1], e2);
  EXPECT_EQ(list[2], e1);
  // The ends follow the direction of the walk and not that of the curves: the first is the free
  // vertex of the first partition, the second that of the last one.
  EXPECT_EQ(ends[0], v3);
  EXPECT_EQ(ends[1], v0);

  // A third partition on v1 makes the chain branch.
  VyrQelExtIStPartition0D* v4 = chain.Vertex({1, 1, 0});
  VyrQelExtIStPartition1D* branch = chain.Edge({{1, 0, 0}, {1, 1, 0}}, v1, v4);
  VyrQelStListOfPartitions branched = ListOf({e1, e2, branch});
  // With e1, e2 and the branch meeting at v1, a walk arriving there would have two ways to go on,
  // so no single order exists.
  EXPECT_EQ(VyrQelExtIStPartition1D::OrderByContinuity(branched, ends), E_FAIL);
  VyrQelStListOfPartitions empty;
  EXPECT_EQ(VyrQelExtIStPartition1D::OrderByContinuity(empty, ends), E_UNEXPECTED);

  // A closed curve without vertex has nothing to start from and stays as it is.
  VyrQelExtIStPartition1D* loop = chain.Edge({{0, 5, 0}, {1, 5, 0}, {1, 6, 0}, {0, 5, 0}}, nullptr, nullptr);
  VyrQelStListOfPartitions alone = ListOf({loop});
  ASSERT_EQ(VyrQelExtIStPartition1D::OrderByContinuity(alone, ends), S_OK);
  ASSERT_EQ(alone.GetNumberOf(), 1);
  EXPECT_EQ(alone[0], loop);
  // A loop has no free vertex to report, so success comes with two null ends here and callers must
  // test them before use.
  EXPECT_EQ(ends[0], nullptr);
  EXPECT_EQ(ends[1], nullptr);
}

TEST(EdgePartitions, APartitionRebuiltFromANodeChainCopiesItsNodesAndEdges)
{
  Chain source;
  VyrQelExtIStPartition0D* a = source.Vertex({0, 0, 0});
  VyrQelExtIStPartition0D* b = source.Vertex({3, 0, 0});
  VyrQelExtIStPartition1D* edge = source.Edge({{0, 0, 0}, {3, 0, 0}}, a, b);
  std::vector<VyrQelStNode*> nodes = source.Mesh(edge, {{1, 0, 0}, {2, 0, 0}});
  // Mesh returns nodes and not edges, so the edge between the two inner nodes is fetched here. Its
  // pointer is what the copy is compared with further down.
  VyrQelStEdge* frozen = source.test.EdgeBetween(edge, nodes[1], nodes[2]);
  // Freezing has to come before the build, since the copy takes over the state its source edge has
  // at that moment.
  frozen->Freeze(0);

  Chain target;
  VyrQelExtIStPartition0D* ta = target.Vertex({0, 0, 0});
  VyrQelExtIStPartition0D* tb = target.Vertex({3, 0, 0});
  // Just the inner nodes go into the list. The end nodes are not copied: the new partition is
  // bounded by the target's own vertices.
  VyrQelStListOfObjects inner;
  inner.Add(nodes[1]);
  inner.Add(nodes[2]);
  // The fathers given in the wrong order are put in curve order.
  VyrIQelStPartition* fathers[2] = {tb, ta};
  VyrQelExtIStPartition1D* copy = nullptr;
  // The counter is raised first and then used, so 10 yields the tag 11. The target's two vertices
  // already hold tags 1 and 2.
  unsigned int tag = 10;
  ASSERT_EQ(VyrQelExtIStPartition1D::BuildPartition(target.test.studio, 2, fathers, inner, edge->GetCurve(), copy, &tag),
            S_OK);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetTag(), 11u);
  unsigned int n = 0;
  VyrIQelStPartition** copyFathers = copy->GetFathers(n);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(copyFathers[0], ta);
  EXPECT_EQ(copy->GetNumberOf(VyrQelStTypeNode), 2);
  // The two inner nodes are joined as in the source; their source edge is frozen.
  EXPECT_EQ(copy->GetNumberOf(VyrQelStTypeEdge), 1);
  VyrQelStObject* copied = copy->GetFirst(VyrQelStTypeEdge);
  ASSERT_NE(copied, nullptr);
  // The copied edge keeps a link back to the edge it was made from, which lets a caller go from
  // the new mesh to the source.
  EXPECT_EQ(copied->GetExported(), frozen);
  EXPECT_TRUE(copied->IsFrozen());

  // Without a curve the fathers are put in order along the curve through the nodes, which passes
  // through the mid node of the source edge between two of them.
  const std::unique_ptr<VyrQelPointOnSupport> apex(edge->CreatePoint());
  const double above[3] = {1.5, 1.0, 0.0};
  apex->SetCoordinates(above);
  VyrQelStIntNode* mid = nullptr;
  // Attaches the mid node to the frozen edge. This must come before the build below, which finds
  // it by way of the edge joining the two listed nodes.
  ASSERT_EQ(edge->CreateIntNode(frozen, apex.get(), mid), S_OK);
  ASSERT_EQ(frozen->GetInter(), mid);
  Chain bare;
  VyrQelExtIStPartition0D* ba = bare.Vertex({0, 0, 0});
  VyrQelExtIStPartition0D* bb = bare.Vertex({3, 0, 0});
  VyrIQelStPartition* reversed[2] = {bb, ba};
  VyrQelExtIStPartition1D* rebuilt = nullptr;
  // Both the curve and the tag counter are null here. The new partition then gets a curve of its
  // own, made from the listed nodes.
  ASSERT_EQ(VyrQelExtIStPartition1D::BuildPartition(bare.test.studio, 2, reversed, inner, nullptr, rebuilt, nullptr),
            S_OK);
  ASSERT_NE(rebuilt, nullptr);
  ASSERT_NE(rebuilt->GetCurve(), nullptr);
  VyrIQelStPartition** rebuiltFathers = rebuilt->GetFathers(n);
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(rebuiltFathers[0], ba);
  EXPECT_EQ(rebuiltFathers[1], bb);
  EXPECT_EQ(rebuilt->GetNumberOf(VyrQelStTypeNode), 2);
  const VyrQelTessCurve* through = rebuilt->GetCurve();
  // The curve runs through (1, 0, 0), the mid node at (1.5, 1, 0) and (2, 0, 0). Positions count
  // from 0, so the mid node is at 1. The two vertices are not points of this curve.
  ASSERT_EQ(through->GetNumberOfPoints(), 3);
  double at[3];
  through->GetCoordinatesAt(1, at);
  EXPECT_NEAR(at[0], 1.5, 1e-6);
  EXPECT_NEAR(at[1], 1.0, 1e-6);
  ExpectStudioSound(*bare.test.studio);

  // Without fathers the chain must close.
  VyrQelExtIStPartition1D* open = nullptr;
  // The list ends on a different node from the one it starts with, so without vertices it bounds
  // nothing and is refused. An empty list gets a different code, E_INVALIDARG.
  EXPECT_EQ(VyrQelExtIStPartition1D::BuildPartition(target.test.studio, 0, nullptr, inner, nullptr, open, nullptr),
            E_FAIL);
  EXPECT_EQ(VyrQelExtIStPartition1D::BuildPartition(target.test.studio, 0, nullptr, VyrQelStListOfObjects(), nullptr,
                                                    open, nullptr),
            E_INVALIDARG);
  // The target is checked after the two refused builds as well, so a build that left half a
  // partition behind would be noticed here.
  ExpectStudioSound(*target.test.studio);
}

TEST(EdgePartitions, AClosedEdgeInsideAFaceIsAHoleContourAndItsOuterLoopIsNot)
{
  Chain chain;
  VyrQelExtIStPartition0D* c[4] = {chain.Vertex({0, 0, 0}), chain.Vertex({10, 0, 0}), chain.Vertex({10, 10, 0}),
                                   chain.Vertex({0, 10, 0})};
  // The same corners as the vertices above, kept as coordinates because Edge needs both the
  // partitions and the points of its polyline.
  const Point corner[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  std::vector<VyrIQelStPartition*> loop;
  // The remainder brings the fourth edge back to the first corner: for i = 3, (3 + 1) % 4 is 0.
  for (int i = 0; i < 4; ++i)
    loop.push_back(chain.Edge({corner[i], corner[(i + 1) % 4]}, c[i], c[(i + 1) % 4]));
  VyrQelExtIStPartition1D* hole =
      chain.Edge({{4, 4, 0}, {6, 4, 0}, {6, 6, 0}, {4, 6, 0}, {4, 4, 0}}, nullptr, nullptr);

  // Makes a face partition bounded by the given edges, using them all forwards. It draws its tag
  // from the chain's counter, so it cannot clash with the vertices and edges.
  auto face = [&](std::vector<VyrIQelStPartition*> fathers) {
    auto* partition = new VyrQelExtIStPartition2D();
    partition->SetTag(++chain.tag);
    std::vector<int> orientations(fathers.size(), 1);
    partition->Initialize(chain.test.studio, static_cast<unsigned int>(fathers.size()), fathers.data(),
                          orientations.data());
    partition->Release();
    return partition;
  };
  // A copy, so that loop keeps just the four outer edges and loop[0] can be tested as one of them.
  std::vector<VyrIQelStPartition*> withHole = loop;
  withHole.push_back(hole);
  face(withHole);

  bool free = false;
  bool circular = false;
  EXPECT_TRUE(VyrQelExtIStPartition1D::IsHoleContour(hole, free, circular, nullptr, nullptr, nullptr));
  // At this point one face uses the contour, which makes it a free border. The disc added below is
  // what turns the flag to false.
  EXPECT_TRUE(free);
  EXPECT_FALSE(VyrQelExtIStPartition1D::IsHoleContour(loop[0], free, circular, nullptr, nullptr, nullptr));

  // A disc filling the hole: the contour bounds two faces and is no free border.
  face({hole});
  EXPECT_TRUE(VyrQelExtIStPartition1D::IsHoleContour(hole, free, circular, nullptr, nullptr, nullptr));
  EXPECT_FALSE(free);

  // A closed edge that is the only loop of its face is that face's outer contour.
  VyrQelExtIStPartition1D* alone =
      chain.Edge({{20, 0, 0}, {22, 0, 0}, {22, 2, 0}, {20, 2, 0}, {20, 0, 0}}, nullptr, nullptr);
  face({alone});
  EXPECT_FALSE(VyrQelExtIStPartition1D::IsHoleContour(alone, free, circular, nullptr, nullptr, nullptr));

  // No edge, or a vertex, is no contour; the flags keep their first values.
  for (VyrIQelStPartition* none : {static_cast<VyrIQelStPartition*>(nullptr), static_cast<VyrIQelStPartition*>(c[0])})
  {
    // Both flags start as false and are expected to be true afterwards, which shows that the call
    // sets them to true before it turns the partition down.
    free = circular = false;
    EXPECT_FALSE(VyrQelExtIStPartition1D::IsHoleContour(none, free, circular, nullptr, nullptr, nullptr));
    EXPECT_TRUE(free);
    EXPECT_TRUE(circular);
  }
}

TEST(EdgePartitions, OnAPlateTheMeshAngleIsTakenOnTheLeftAndOffsetsPointThere)
{
  VyrTestFlatStudio flat;
  if (!flat.IsReady())
    GTEST_SKIP() << "the plate could not be tessellated";
  VyrIQelStudio* studio = flat.test.studio;
  // Both helpers below capture this counter by reference, so vertices, edges and faces share one
  // run of tags.
  unsigned int tag = 10;
  const auto vertex = [&](double x, double y) {
    auto* made = new VyrQelExtIStPartition0D();
    const double xyz[3] = {x, y, 0.0};
    made->SetGeometry(xyz, nullptr);
    made->SetTag(++tag);
    made->Initialize(studio, 0, nullptr, nullptr);
    made->Release();
    std::unique_ptr<VyrQelPointOnSupport> point(made->CreatePoint());
    point->LocateOnSupport(nullptr, 1);
    VyrQelStNode* node = nullptr;
    made->CreateNode(point.get(), node);
    return made;
  };
  // An edge partition along the polyline between two vertices, meshed at its points, and a face
  // partition that uses it forwards.
  const auto meshedEdge = [&](VyrQelExtIStPartition0D* a, VyrQelExtIStPartition0D* b,
                              const std::vector<Point>& polyline, VyrQelExtIStPartition2D*& face) {
    std::vector<double> xyz;
    for (const Point& p : polyline)
      xyz.insert(xyz.end(), {p.x, p.y, p.z});
    auto* curve = new VyrQelTessCurve(static_cast<int>(polyline.size()), xyz.data(), 1, nullptr);
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(++tag);
    VyrIQelStPartition* ends[2] = {a, b};
    int orientations[2] = {-1, 1};
    edge->Initialize(studio, 2, ends, orientations);
    edge->Release();
    edge->SetGeometry(curve);
    curve->Release();
    std::vector<VyrQelStNode*> chain{static_cast<VyrQelStNode*>(a->GetFirst(VyrQelStTypeNode))};
    // The first and last polyline points are skipped because the vertex nodes already stand there.
    // A polyline of three points gives one inner node and two edges.
    for (std::size_t i = 1; i + 1 < polyline.size(); ++i)
    {
      double at[3] = {polyline[i].x, polyline[i].y, 0.0};
      VyrQelStNode* node = nullptr;
      edge->CreateNode(at, node, 1);
      chain.push_back(node);
    }
    chain.push_back(static_cast<VyrQelStNode*>(b->GetFirst(VyrQelStTypeNode)));
    for (std::size_t i = 1; i < chain.size(); ++i)
      flat.test.EdgeBetween(edge, chain[i - 1], chain[i]);
    // The face is built after the edge is meshed, with the edge as its father; the mesh angle can
    // be asked for with this face and is refused with another.
    face = new VyrQelExtIStPartition2D();
    face->SetTag(++tag);
    VyrIQelStPartition* bound[1] = {edge};
    int forwards[1] = {1};
    face->Initialize(studio, 1, bound, forwards);
    face->Release();
    return edge;
  };
  // Left of the chain is +z turned: with the plate's normal down, left and right change places.
  const double side = flat.NormalIsUp() ? 1.0 : -1.0;

  VyrQelExtIStPartition2D* straightFace = nullptr;
  VyrQelExtIStPartition1D* straight =
      meshedEdge(vertex(10, 30), vertex(30, 30), {{10, 30, 0}, {20, 30, 0}, {30, 30, 0}}, straightFace);
  ASSERT_EQ(straight->GetMeshState(), VyrQelStMeshMeshed);
  double angle = 0.0;
  ASSERT_EQ(straight->ComputeMeshAngle(straightFace, angle), S_OK);
  // A straight chain has the same angle on both sides, so this value does not depend on which way
  // the plate's normal points.
  EXPECT_NEAR(angle, 180.0, 1e-9);

  VyrQelExtIStPartition2D* face = nullptr;
  VyrQelExtIStPartition1D* corner =
      meshedEdge(vertex(10, 10), vertex(20, 20), {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}}, face);
  ASSERT_EQ(corner->ComputeMeshAngle(face, angle), S_OK);
  // The chain turns from +x to +y, which is a left turn seen from above. On the left the angle is
  // 90; with the normal down the other side counts as left, and that is 360 - 90 = 270.
  EXPECT_NEAR(angle, side > 0 ? 90.0 : 270.0, 1e-9);
  EXPECT_EQ(corner->ComputeMeshAngle(straightFace, angle), E_FAIL);  // not one of its fathers

  // One entry per node, then the two free ends along the edge, then one layer of thickness 2 at
  // each end, across and along.
  int count = 0;
  int base = 0;
  double* points = nullptr;
  double* directions = nullptr;
  double* sizes = nullptr;
  const double thickness[1] = {2.0};
  // Offsets need an edge partition on a face partition's contours.
  struct Refused
  {
    VyrIQelStPartition* edge;
    VyrIQelStPartition* face;
    HRESULT result;
  };
  // The four cases are a face that does not use the edge, an edge in place of the face, a face in
  // place of the edge, and no face. The first is E_FAIL because both kinds are right; the others
  // are E_INVALIDARG.
  for (const Refused& r : {Refused{corner, straightFace, E_FAIL}, Refused{corner, corner, E_INVALIDARG},
                           Refused{face, face, E_INVALIDARG}, Refused{corner, nullptr, E_INVALIDARG}})
  {
    // Starts from -1 so that the zero expected afterwards must have been written by the refused
    // call.
    count = base = -1;
    EXPECT_EQ(VyrQelExtIStPartition1D::ComputeOffset(r.edge, r.face, count, points, directions, sizes, base, 1,
                                                     thickness),
              r.result);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(points, nullptr);
  }
  ASSERT_EQ(VyrQelExtIStPartition1D::ComputeOffset(corner, face, count, points, directions, sizes, base, 1, thickness),
            S_OK);
  // Both components of a unit vector at 45 degrees. At the bend the direction halves the angle
  // between the left sides of the two edges, (0, 1) and (-1, 0), giving (-r, r) with the normal
  // up.
  const double r = std::sqrt(0.5);
  struct Entry
  {
    double point[2];
    double direction[2];
    double size;
  };
  // With the normal up, the layer entries start from the two free ends. Moved 2 to the left they
  // are (10, 12) and (18, 20) and still point outwards; moved 2 outwards they are (8, 10) and (20,
  // 22) and point left. Their size is the thickness 2, while the others carry the edge length 10.
  const Entry expected[] = {
      {{10, 10}, {0, side}, 10},           {{20, 10}, {-side * r, side * r}, 10}, {{20, 20}, {-side, 0}, 10},
      {{10, 10}, {-1, 0}, 10},             {{20, 20}, {0, 1}, 10},                {{10, 10 + 2 * side}, {-1, 0}, 2},
      {{20 - 2 * side, 20}, {0, 1}, 2},    {{8, 10}, {0, side}, 2},               {{20, 22}, {-side, 0}, 2},
  };
  // The base count covers the three nodes alone. The total is 3 nodes, 2 free ends and 4 layer
  // entries, so a caller can tell the parts apart by position.
  ASSERT_EQ(base, 3);
  ASSERT_EQ(count, 9);
  for (int i = 0; i < count; ++i)
  {
    SCOPED_TRACE(i);
    for (int k = 0; k < 2; ++k)
    {
      EXPECT_NEAR(points[3 * i + k], expected[i].point[k], 1e-6);
      EXPECT_NEAR(directions[3 * i + k], expected[i].direction[k], 1e-6);
    }
    EXPECT_NEAR(sizes[i], expected[i].size, 1e-9);
  }
  // The three arrays belong to the caller. They are freed before the pointers are passed to
  // ComputeOffset again further down, which would otherwise lose them.
  delete[] points;
  delete[] directions;
  delete[] sizes;
  // An edge of the face at the corner node is not one of the edge's own and changes nothing.
  auto* bend = static_cast<VyrQelStNode*>(corner->GetFirst(VyrQelStTypeNode));
  ASSERT_NE(bend, nullptr);
  // The new edge leaves the bend towards (15, 15), inside the 90 degree corner. If the angle were
  // measured to the nearest edge of the face, it would drop to 45 with the normal up.
  ASSERT_NE(flat.test.EdgeBetween(face, bend, flat.NodeOn(face, 15.0, 15.0)), nullptr);
  ASSERT_EQ(corner->ComputeMeshAngle(face, angle), S_OK);
  EXPECT_NEAR(angle, side > 0 ? 90.0 : 270.0, 1e-9);

  // An edge not meshed yet offsets the points of a distribution at the studio's size: 20 long at
  // size 5, five points, all turned to the left, then its two free ends; no local sizes.
  ASSERT_EQ(flat.test.studio->SetMeshSize(5.0), S_OK);
  VyrQelExtIStPartition0D* from = vertex(10, 40);
  VyrQelExtIStPartition0D* to = vertex(30, 40);
  const double line[6] = {10, 40, 0, 30, 40, 0};
  auto* curve = new VyrQelTessCurve(2, line, 1, nullptr);
  // Built by hand and not with the helper above, because that helper meshes the edge and this case
  // needs it unmeshed.
  auto* bare = new VyrQelExtIStPartition1D();
  bare->SetTag(++tag);
  VyrIQelStPartition* ends[2] = {from, to};
  int orientations[2] = {-1, 1};
  bare->Initialize(studio, 2, ends, orientations);
  bare->Release();
  bare->SetGeometry(curve);
  curve->Release();
  auto* beside = new VyrQelExtIStPartition2D();
  beside->SetTag(++tag);
  VyrIQelStPartition* bound[1] = {bare};
  int forwards[1] = {1};
  beside->Initialize(studio, 1, bound, forwards);
  beside->Release();
  ASSERT_NE(bare->GetMeshState(), VyrQelStMeshMeshed);
  // No layers are asked for, so the thickness array may be null. The total is then five points and
  // two free ends.
  ASSERT_EQ(VyrQelExtIStPartition1D::ComputeOffset(bare, beside, count, points, directions, sizes, base, 0, nullptr),
            S_OK);
  ASSERT_EQ(base, 5);
  ASSERT_EQ(count, 7);
  for (int i = 0; i < base; ++i)
  {
    SCOPED_TRACE(i);
    // A length of 20 at size 5 makes four intervals, so the five points stand at 10, 15, 20, 25
    // and 30, with both ends included.
    EXPECT_NEAR(points[3 * i], 10.0 + 5.0 * i, 1e-6);
    EXPECT_NEAR(points[3 * i + 1], 40.0, 1e-6);
    EXPECT_NEAR(directions[3 * i], 0.0, 1e-6);
    EXPECT_NEAR(directions[3 * i + 1], side, 1e-6);
    EXPECT_EQ(sizes[i], 0.0);
  }
  EXPECT_NEAR(directions[3 * 5], -1.0, 1e-6);  // the start, leaving along the edge backwards
  EXPECT_NEAR(directions[3 * 6], 1.0, 1e-6);   // the end, forwards
  delete[] points;
  delete[] directions;
  delete[] sizes;
}

TEST(EdgePartitions, AClosedEdgeBetweenAFaceAndTheDiscInItsHoleIsAHoleOfTheFaceOnly)
{
  VyrTestFlatStudio flat;
  if (!flat.IsReady())
    GTEST_SKIP() << "the plate could not be tessellated";
  VyrIQelStudio* studio = flat.test.studio;
  // A square loop turning counterclockwise about the plate's normal.
  std::vector<Point> loop{{40, 20, 0}, {60, 20, 0}, {60, 30, 0}, {40, 30, 0}, {40, 20, 0}};
  // Reversing keeps the list closed, because its first and last points are the same, and it turns
  // the loop counterclockwise as seen along a normal that points down.
  if (!flat.NormalIsUp())
    std::reverse(loop.begin(), loop.end());
  std::vector<double> xyz;
  for (const Point& p : loop)
    xyz.insert(xyz.end(), {p.x, p.y, p.z});
  auto* curve = new VyrQelTessCurve(static_cast<int>(loop.size()), xyz.data(), 1, nullptr);
  curve->SetClose();
  auto* hole = new VyrQelExtIStPartition1D();
  hole->SetTag(20);
  hole->Initialize(studio, 0, nullptr, nullptr);
  hole->Release();
  hole->SetGeometry(curve);
  curve->Release();
  // A face lies on the left of the edges it uses forwards: the disc uses the loop forwards, the
  // face around it backwards.
  const auto face = [&](unsigned int tag, int orientation) {
    auto* made = new VyrQelExtIStPartition2D();
    made->SetTag(tag);
    VyrIQelStPartition* bound[1] = {hole};
    made->Initialize(studio, 1, bound, &orientation);
    made->Release();
    return made;
  };
  VyrQelExtIStPartition2D* around = face(21, -1);
  EXPECT_TRUE(VyrQelExtIStPartition1D::IsHoleDomain(hole, around));  // its only son so far
  VyrQelExtIStPartition2D* disc = face(22, 1);
  EXPECT_TRUE(VyrQelExtIStPartition1D::IsHoleDomain(hole, around));
  // The loop has the same geometry for both faces; the orientation makes the difference. Used
  // forwards it encloses the disc, used backwards it is cut out of the face around it.
  EXPECT_FALSE(VyrQelExtIStPartition1D::IsHoleDomain(hole, disc));
  EXPECT_FALSE(VyrQelExtIStPartition1D::IsHoleDomain(hole, flat.face));  // not a son

  // Meshed at its corners, the loop offsets each node into the face that is asked, and being
  // closed without vertex it adds no entries at ends or for layers.
  std::vector<VyrQelStNode*> corners;
  // Stops before the last point, which repeats the first; a fifth node on the first corner would
  // break the ring.
  for (std::size_t i = 0; i + 1 < loop.size(); ++i)
  {
    double at[3] = {loop[i].x, loop[i].y, 0.0};
    VyrQelStNode* node = nullptr;
    hole->CreateNode(at, node, 1);
    corners.push_back(node);
  }
  // The remainder joins the last corner to the first: (3 + 1) % 4 is 0. With the ring closed the
  // edge counts as meshed, which the offsets below rely on.
  for (std::size_t i = 0; i < corners.size(); ++i)
    flat.test.EdgeBetween(hole, corners[i], corners[(i + 1) % corners.size()]);
  ASSERT_EQ(hole->GetMeshState(), VyrQelStMeshMeshed);
  const double thickness[1] = {1.0};
  for (VyrQelExtIStPartition2D* side : {around, disc})
  {
    SCOPED_TRACE(side == disc ? "disc" : "around");
    int count = 0;
    int base = 0;
    double* points = nullptr;
    double* directions = nullptr;
    double* sizes = nullptr;
    ASSERT_EQ(VyrQelExtIStPartition1D::ComputeOffset(hole, side, count, points, directions, sizes, base, 1, thickness),
              S_OK);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(base, 4);
    for (int i = 0; i < count; ++i)
    {
      // The loop spans 40 to 60 in x and 20 to 30 in y, so its centre is (50, 25), and a vector to
      // it points into the disc from any corner.
      const double towardsCentre[2] = {50.0 - points[3 * i], 25.0 - points[3 * i + 1]};
      const double dot = directions[3 * i] * towardsCentre[0] + directions[3 * i + 1] * towardsCentre[1];
      // From (40, 20) the vector to the centre is (10, 5). A unit direction halving that corner
      // inwards gives a dot product near 10.6; for the face around, the direction is opposite and
      // so is the sign.
      EXPECT_EQ(dot > 0.0, side == disc) << i;
      EXPECT_NEAR(std::hypot(directions[3 * i], directions[3 * i + 1], directions[3 * i + 2]), 1.0, 1e-9);
    }
    delete[] points;
    delete[] directions;
    delete[] sizes;
  }
}

// A loop closing on one vertex and used twice by its face (the seam of a periodic face): every
// entry comes again turned the other way, and so do the layers at its ends.
TEST(EdgePartitions, ALoopOnOneVertexUsedTwiceByItsFaceOffsetsBothWaysWithEveryLayer)
{
  VyrTestFlatStudio flat;
  if (!flat.IsReady())
    GTEST_SKIP() << "the plate could not be tessellated";
  VyrIQelStudio* studio = flat.test.studio;
  auto* vertex = new VyrQelExtIStPartition0D();
  const double at[3] = {40.0, 20.0, 0.0};
  vertex->SetGeometry(at, nullptr);
  vertex->SetTag(30);
  vertex->Initialize(studio, 0, nullptr, nullptr);
  vertex->Release();
  std::unique_ptr<VyrQelPointOnSupport> located(vertex->CreatePoint());
  located->LocateOnSupport(nullptr, 1);
  VyrQelStNode* start = nullptr;
  vertex->CreateNode(located.get(), start);

  // Nine points of which eight are distinct: the last one returns to the vertex at (40, 20), where
  // the chain both starts and ends.
  const std::vector<Point> loop{{40, 20, 0}, {50, 20, 0}, {60, 20, 0}, {60, 25, 0}, {60, 30, 0},
                                {50, 30, 0}, {40, 30, 0}, {40, 25, 0}, {40, 20, 0}};
  std::vector<double> xyz;
  for (const Point& p : loop)
    xyz.insert(xyz.end(), {p.x, p.y, p.z});
  auto* curve = new VyrQelTessCurve(static_cast<int>(loop.size()), xyz.data(), 1, nullptr);
  auto* seam = new VyrQelExtIStPartition1D();
  seam->SetTag(31);
  // The one vertex is given twice, as start and as end. The edge thus has two fathers, unlike the
  // closed edges without vertex, and its curve is not marked closed.
  VyrIQelStPartition* ends[2] = {vertex, vertex};
  int orientations[2] = {-1, 1};
  seam->Initialize(studio, 2, ends, orientations);
  seam->Release();
  seam->SetGeometry(curve);
  curve->Release();
  std::vector<VyrQelStNode*> chain{start};
  for (std::size_t i = 1; i + 1 < loop.size(); ++i)
  {
    double inner[3] = {loop[i].x, loop[i].y, 0.0};
    VyrQelStNode* node = nullptr;
    seam->CreateNode(inner, node, 1);
    chain.push_back(node);
  }
  // The vertex node is used again and not created a second time, so eight nodes are joined by
  // eight edges.
  chain.push_back(start);
  for (std::size_t i = 1; i < chain.size(); ++i)
    flat.test.EdgeBetween(seam, chain[i - 1], chain[i]);
  ASSERT_EQ(seam->GetMeshState(), VyrQelStMeshMeshed);

  auto* face = new VyrQelExtIStPartition2D();
  face->SetTag(32);
  VyrIQelStPartition* bound[2] = {seam, seam};
  // The same edge forwards and then backwards, which gives the face a side to offset into on both
  // sides of the curve.
  int uses[2] = {1, -1};
  face->Initialize(studio, 2, bound, uses);
  face->Release();

  const double thickness[3] = {1.0, 1.0, 1.0};
  int count = 0;
  int base = 0;
  double* points = nullptr;
  double* directions = nullptr;
  double* sizes = nullptr;
  ASSERT_EQ(VyrQelExtIStPartition1D::ComputeOffset(seam, face, count, points, directions, sizes, base, 3, thickness),
            S_OK);
  const int nodes = static_cast<int>(loop.size()) - 1;
  // Eight nodes, counted once for each use, make 16. The vertex node is not repeated at the
  // closing end.
  EXPECT_EQ(base, 2 * nodes);
  // Free ends are expected when the vertex has at most one son. The number is read from the
  // vertex, so the expected total holds in both cases.
  const int free = vertex->GetNumberOfSons() <= 1 ? 2 : 0;
  // With free ends the total is 16 + 2 + 2 * 3 * 4 = 42, without them 16 + 0 + 2 * 3 * 2 = 28. The
  // factor 3 is the number of layers and the factor before it the two uses of the edge.
  EXPECT_EQ(count, 2 * nodes + free + 2 * 3 * (2 + free));
  for (int i = 0; i < nodes; ++i)
    for (int k = 0; k < 3; ++k)
    {
      // The second half repeats the first at a distance of eight entries. The comparison is exact,
      // with no tolerance, so these entries must be the same numbers with the sign turned and not
      // merely close ones.
      EXPECT_EQ(points[3 * (nodes + i) + k], points[3 * i + k]);
      EXPECT_EQ(directions[3 * (nodes + i) + k], -directions[3 * i + k]);
    }
  delete[] points;
  delete[] directions;
  delete[] sizes;
}

TEST(EdgePartitions, WithoutASupportPartitionAnEdgeAnswersNoShapeAndKeepsACopyOfItsReferencePoint)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrQelExtIStPartition1D* edge = flat.test.AddLinePartition(7);
  // Starts at -1 so that the zero checked below must come from the call, which resets the count
  // even though it answers false.
  int nbPoints = -1;
  double points[4][3];
  EXPECT_FALSE(edge->IsCircularContour());
  EXPECT_FALSE(edge->IsOblongContour(nbPoints, points));
  EXPECT_EQ(nbPoints, 0);
  EXPECT_FALSE(edge->IsTopologyHole());
  EXPECT_EQ(edge->IsInTopologicalHole(), nullptr);
  EXPECT_EQ(edge->IsOnPlanarSupportAroundHoleContour(1, 1.0, 1.0), 0);
  VyrMathPlane plane(VyrMathPoint(1.0, 2.0, 3.0), VyrMathVector(0.0, 0.0, 1.0));
  // The call succeeds without having found a plane, so S_OK alone does not tell a caller that the
  // plane was set.
  EXPECT_EQ(edge->GetMeanPlaneAroundHoleContour(1, 1.0, 1.0, plane), S_OK);
  EXPECT_DOUBLE_EQ(plane.GetOrigin()[2], 3.0);  // untouched

  // The reference point is a copy of the point given, and goes with a null one.
  VyrQelStNode* node = flat.Node(20.0, 30.0);
  edge->SetReferencePoint(node->GetPosition());
  VyrQelPointOnSupport* reference = edge->GetReferencePoint();
  ASSERT_NE(reference, nullptr);
  // The addresses differ while the coordinates agree, so the reference point does not follow the
  // node if that is moved later.
  EXPECT_NE(reference, node->GetPosition());
  EXPECT_DOUBLE_EQ(reference->GetCoordinates()[0], 20.0);
  EXPECT_DOUBLE_EQ(reference->GetCoordinates()[1], 30.0);
  edge->SetReferencePoint(reference);  // itself: kept
  EXPECT_EQ(edge->GetReferencePoint(), reference);
  edge->SetReferencePoint(nullptr);
  EXPECT_EQ(edge->GetReferencePoint(), nullptr);

  // A vertex partition has nothing to locate; the scratch fields keep what they are given.
  auto* vertex = new VyrQelExtIStPartition0D();
  vertex->SetTag(8);
  vertex->Initialize(flat.test.studio, 0, nullptr, nullptr);
  vertex->Release();
  EXPECT_EQ(vertex->LocateOnSupport(1), S_FALSE);
  EXPECT_EQ(*vertex->GetPTag(), 8u);
  // The edge and vertex partitions merely carry this pointer for their caller. It refers to a
  // local variable here, which is why it is set back to null before the test ends.
  int scratch = 0;
  vertex->SetWork(&scratch);
  EXPECT_EQ(vertex->GetWork(), &scratch);
  vertex->SetWork(nullptr);
}

// A meshed edge without spec gives each inner node half the distance between its neighbours
// along the curve: on an evenly divided edge, the length of one element. An unmeshed edge leaves
// the map as it is.
TEST(EdgePartitions, AMeshedEdgeGivesTheSizeMapTheLengthOfItsElementsAtItsInnerNodes)
{
  VyrTestFlatStudio flat;
  if (!flat.IsReady())
    GTEST_SKIP() << "the plate could not be tessellated";
  // Works in the flat studio and not in one of its own, with tags from 101 on. The two vertices
  // are made while the arguments are evaluated, so they get their tags before the edge does.
  Chain chain(flat.test, 100);
  VyrQelExtIStPartition1D* edge =
      chain.Edge({{10, 10, 0}, {50, 10, 0}}, chain.Vertex({10, 10, 0}), chain.Vertex({50, 10, 0}));
  chain.Mesh(edge, {{20, 10, 0}, {30, 10, 0}, {40, 10, 0}});  // four elements of 10 mm
  VyrQelTessSupport* support = flat.support.get();
  // The 30.0 is also the size the map answers where nothing has been imposed, as the first lookup
  // and the one far from the edge show.
  auto* map = new VyrQelTessSizeMap(support, 0.1, 30.0, 0.0, 0.0);
  const auto sizeAt = [&](double x, double y) {
    const double xyz[3] = {x, y, 0.0};
    VyrQel2DPointOnSupport point(support, xyz);
    point.LocateOnSupport(nullptr, 0);
    double found = -1.0;
    // This has to be an EXPECT: an ASSERT returns without a value, which does not compile in a
    // lambda that returns a double. The -1 set before makes a failed lookup stand out in the
    // checks of the caller.
    EXPECT_EQ(map->GetSize(&point, found), S_OK);
    return found;
  };
  EXPECT_EQ(edge->UpdateSizeMap(nullptr), E_INVALIDARG);
  // The edge does have nodes and edges by now. Setting the state by hand shows that UpdateSizeMap
  // goes by the state and not by the contents.
  edge->SetMeshState(VyrQelStMeshIncomplete);
  ASSERT_EQ(edge->UpdateSizeMap(map), S_OK);
  // Starts at -1, so the zero below is an answer of the map and not a leftover.
  int imposed = -1;
  ASSERT_EQ(map->IsSizeImposed(imposed), S_OK);
  EXPECT_EQ(imposed, 0);
  EXPECT_NEAR(sizeAt(30.0, 10.0), 30.0, 1e-5);

  edge->SetMeshState(VyrQelStMeshMeshed);
  ASSERT_EQ(edge->UpdateSizeMap(map), S_OK);
  ASSERT_EQ(map->IsSizeImposed(imposed), S_OK);
  EXPECT_EQ(imposed, 2);
  for (const double x : {20.0, 30.0, 40.0})
  {
    // The node at x = 20 has neighbours at 10 and 30, so its size is (30 - 10) / 2 = 10. The
    // lookup may come out a little larger but must stay well below the 30 the map gave before.
    EXPECT_GE(sizeAt(x, 10.0), 10.0 - 1e-5) << x;
    EXPECT_LT(sizeAt(x, 10.0), 15.0) << x;
  }
  EXPECT_NEAR(sizeAt(90.0, 45.0), 30.0, 1e-5);  // far from the edge
  // The lookup helper captures the map pointer by reference, so it must not be called after this.
  map->Release();
}

// The end points of an edge come from its two vertices, or from the edge itself when it is closed;
// one vertex alone, or a partition that is no edge, gives none.
TEST(EdgePartitions, EndPointsComeFromTwoVerticesOrAClosedEdgeAndCurvesFromNodesOrEdges)
{
  Chain chain;
  VyrQelExtIStPartition0D* a = chain.Vertex({0, 0, 0});
  VyrQelExtIStPartition0D* b = chain.Vertex({4, 0, 0});
  VyrQelExtIStPartition1D* open = chain.Edge({{0, 0, 0}, {4, 0, 0}}, a, b);
  // The polyline does not return to its first point; Edge marks the curve as closed because no
  // vertices are given.
  VyrQelExtIStPartition1D* loop = chain.Edge({{0, 2, 0}, {2, 2, 0}, {2, 4, 0}}, nullptr, nullptr);
  // An edge with a single father cannot be made through the helper, which passes two or none, so
  // it is built by hand.
  auto* lone = new VyrQelExtIStPartition1D();
  lone->SetTag(++chain.tag);
  VyrIQelStPartition* one[1] = {a};
  int orientation[1] = {1};
  lone->Initialize(chain.test.studio, 1, one, orientation);
  lone->Release();

  VyrQelPointOnSupport* ends[2] = {};
  ASSERT_EQ(VyrQelExtIStPartition1D::BuildExtremities(open, ends), S_OK);
  ASSERT_NE(ends[0], nullptr);
  ASSERT_NE(ends[1], nullptr);
  EXPECT_NEAR(ends[0]->GetCoordinates()[0], 0.0, 1e-9);
  EXPECT_NEAR(ends[1]->GetCoordinates()[0], 4.0, 1e-9);
  // BuildExtremities hands over two new points, and the caller deletes them before the array is
  // filled again.
  delete ends[0];
  delete ends[1];
  ASSERT_EQ(VyrQelExtIStPartition1D::BuildExtremities(loop, ends), S_OK);
  EXPECT_NE(ends[0], nullptr);
  EXPECT_NE(ends[1], nullptr);
  delete ends[0];
  delete ends[1];
  EXPECT_EQ(VyrQelExtIStPartition1D::BuildExtremities(a, ends), E_UNEXPECTED);
  // The address serves as a non-null marker and is not dereferenced. It shows that the failing
  // call sets both ends to null, so a caller who deletes them afterwards does no harm.
  ends[0] = ends[1] = reinterpret_cast<VyrQelPointOnSupport*>(&chain);
  EXPECT_EQ(VyrQelExtIStPartition1D::BuildExtremities(lone, ends), E_FAIL);
  EXPECT_EQ(ends[0], nullptr);
  EXPECT_EQ(ends[1], nullptr);

  // A curve through nodes closes when the list ends on its first node.
  std::vector<VyrQelStNode*> nodes = chain.Mesh(open, {{1, 0, 0}, {3, 0, 0}});
  VyrQelStListOfObjects through;
  // The nodes at x = 0, 1 and 4 and then the first again; the one at 3 is left out. The list need
  // not follow the edges of the mesh.
  for (VyrQelStNode* node : {nodes[0], nodes[1], nodes[3], nodes[0]})
    through.Add(node);
  VyrQelTessCurve* curve = nullptr;
  ASSERT_EQ(VyrQelExtIStPartition1D::BuildGeometry(through, curve), S_OK);
  ASSERT_NE(curve, nullptr);
  // The repeated node counts as a point of its own, so a closed curve through three distinct nodes
  // has four.
  EXPECT_EQ(curve->GetNumberOfPoints(), 4);
  EXPECT_TRUE(curve->IsClose());
  curve->Release();
  EXPECT_EQ(VyrQelExtIStPartition1D::BuildGeometry(VyrQelStListOfObjects(), curve), E_INVALIDARG);

  // A curve over edge partitions refuses an entry that is no edge.
  VyrIQelStPartition* mixed[2] = {open, a};
  // The first entry is a proper edge, so the refusal comes from the second one, and no curve is
  // handed back for the part that was good.
  EXPECT_EQ(VyrQelExtIStPartition1D::BuildGeometry(2, mixed, nullptr, curve), E_UNEXPECTED);
  EXPECT_EQ(curve, nullptr);
  // The array itself is the same as above; with a count of zero there is nothing to build from,
  // and the answer is the same code.
  EXPECT_EQ(VyrQelExtIStPartition1D::BuildGeometry(0, mixed, nullptr, curve), E_UNEXPECTED);
  ExpectStudioSound(*chain.test.studio);
}
