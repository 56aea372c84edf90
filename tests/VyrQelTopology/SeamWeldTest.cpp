// The topology side of a seam weld: its wires on a body's edges, the nodes a seed spreads along a
// wire, their projection on a curve and the matching of a projection's vertices with them.
#include "LoadedTopology.h"
#include "VyrBody.h"
#include "VyrBodyBuilder.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopWireData.h"
#include "VyrEdge.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSeedData.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopSeamWeld.h"
#include "VyrTestBodies.h"
#include "VyrTestPrinted.h"
#include "VyrVertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace
{
std::vector<double> Counts(std::vector<double> lengths, int target)
{
  VyrRawColldouble in;
  for (double l : lengths)
    in.Append(l);
  VyrRawCollint out;
  EXPECT_EQ(VyrQelTopSeamWeld::ComputeNumberOfEdges(in, target, out), S_OK);
  std::vector<double> result;
  for (int i = 1; i <= out.Size(); ++i)
    result.push_back(out[i]);
  return result;
}

// A straight polyline along x from 0 to length with n + 1 points.
VyrQelTessCurve* Line(double length, int n)
{
  std::vector<double> xyz;
  for (int i = 0; i <= n; ++i)
    xyz.insert(xyz.end(), {length * i / n, 0.0, 0.0});
  return new VyrQelTessCurve(n + 1, xyz.data(), 1, nullptr);
}

std::vector<double> Projected(VyrQelTessCurve* curve, int loopKind, const std::vector<double>& xs)
{
  std::vector<double> points;
  for (double x : xs)
    points.insert(points.end(), {x, 0.0, 0.0});
  double* abscissas = nullptr;
  EXPECT_EQ(VyrQelTopSeamWeld::ProjectOnSupport(curve, loopKind, static_cast<int>(xs.size()), 0, 1000.0,
                                                 points.data(), abscissas),
            S_OK);
  std::vector<double> result(abscissas, abscissas + (abscissas ? xs.size() : 0));
  delete[] abscissas;
  return result;
}

// The weld on every edge of a body, ordered into wires.
struct WeldOnBody
{
  explicit WeldOnBody(VyrBody_var body) : loaded(body)
  {
    VyrQelPathFactory::BuildFromObject(body.operator->(), path);
    VyrListPtrVyrCell cells;
    body->GetAllCells(cells, 1);
    VyrQelListOfPath paths;
    for (int i = 1; i <= cells.Size(); ++i)
      paths.Append(path);
    initialized = weld.Initialize(loaded.Manager(), cells, paths, 0);
  }
  // Appends the topological edges of the body, in the manager's order.
  void AppendEdges(VyrQelArrayOfPtr& edges)
  {
    for (VyrQelTopEdge* edge = loaded.Manager()->GetFirstEdge(); edge;
         edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
      edges.Append(edge);
  }
  // The weld's projection points on the edges for a number of elements imposed.
  HRESULT ImposedPoints(VyrQelArrayOfPtr& edges, int elements, int& count, double*& points, VyrRawCollint& tags)
  {
    VyrQelStSeedData seed;
    seed.SeedMode = VyrQelStSeedData::ImposedNumber;
    seed.NbElements = elements;
    return weld.ComputeProjectionPoints(edges, 0, seed, 0, count, points, &tags);
  }
  ~WeldOnBody()
  {
    if (path)
      path->Release();
  }
  VyrLoadedTopology loaded;
  VyrQelPath* path = nullptr;
  VyrQelTopSeamWeld weld;
  HRESULT initialized = E_FAIL;
};
}  // namespace

TEST(SeamWeld, NumbersOfEdgesGoToTheSegmentsWithTheLongestElements)
{
  struct Case
  {
    std::vector<double> lengths;
    int target;
    std::vector<double> expected;
  };
  for (const Case& c : {Case{{10, 5}, 3, {2, 1}}, Case{{6, 6, 6}, 5, {2, 2, 1}}, Case{{6, 6, 6}, 2, {1, 1, 1}},
                        Case{{0, 4}, 4, {1, 3}}, Case{{0, 0}, 5, {1, 1}}})
    EXPECT_EQ(Counts(c.lengths, c.target), c.expected);
}

TEST(SeamWeld, ProjectionSpreadsNodesCollapsedOnTheStartOfAnOpenCurve)
{
  VyrQelTessCurve* curve = Line(90.0, 9);
  // Three of ten nodes on the start: nodes 1 to 5 are spread evenly up to node 6.
  std::vector<double> a = Projected(curve, VyrQelTopSeamWeld::Open, {0, 0, 0, 30, 40, 50, 60, 70, 80, 90});
  ASSERT_EQ(a.size(), 10u);
  for (int j = 1; j <= 5; ++j)
    EXPECT_NEAR(a[j], j * 60.0 / 6.0, 1e-9) << j;
  EXPECT_NEAR(a[9], 90.0, 1e-9);
  // Five of ten: every node is spread over the whole curve.
  a = Projected(curve, VyrQelTopSeamWeld::Open, {0, 0, 0, 0, 0, 50, 60, 70, 80, 90});
  for (int j = 0; j < 10; ++j)
    EXPECT_NEAR(a[j], j * 10.0, 1e-9) << j;
  // On a closed curve the abscissas are only sorted.
  a = Projected(curve, VyrQelTopSeamWeld::ClosedSeveralEdges, {40, 0, 0, 20});
  EXPECT_EQ(a, (std::vector<double>{0, 0, 20, 40}));
  // All nodes on one interior place stay inside the list and spread over the curve.
  a = Projected(curve, VyrQelTopSeamWeld::Open, {45, 45, 45, 45});
  for (int j = 0; j < 4; ++j)
    EXPECT_NEAR(a[j], j * 30.0, 1e-9) << j;
  curve->Release();
}

TEST(SeamWeld, TheMiddleVertexTakesTheNearestNodeOrTheNextFreeOne)
{
  VyrQelTessCurve* curve = Line(10.0, 10);
  struct Case
  {
    std::vector<double> nodes;
    int matched;  // the node that takes vertex 1
  };
  for (const Case& c : {Case{{0, 2, 3.9, 6, 10}, 2}, Case{{0, 2, 3, 4.5, 10}, 3}})
  {
    std::vector<double> N = c.nodes;
    double V[] = {0.0, 4.0, 10.0};
    std::vector<int> positions(N.size(), -1);
    int n = static_cast<int>(N.size());
    double start = 0.0;
    ASSERT_EQ(VyrQelTopSeamWeld::MatchNodesLocationWithTopology(curve, VyrQelTopSeamWeld::Open, n, N.data(), 2, V, 3,
                                                                1e-3, positions.data(), start),
              S_OK);
    EXPECT_EQ(positions[0], 0);
    EXPECT_EQ(positions[static_cast<std::size_t>(c.matched)], 1);
    EXPECT_EQ(positions.back(), 2);
    EXPECT_EQ(start, -1.0);
    int matched = 0;
    for (int p : positions)
      matched += p >= 0;
    EXPECT_EQ(matched, 3);
  }
  // Two neighbouring matched nodes whose vertices are not consecutive cannot be matched.
  std::vector<double> N = {0, 2, 6, 10};
  double V[] = {0.0, 4.0, 8.0, 10.0};
  std::vector<int> positions = {-1, 0, 2, -1};
  int n = 4;
  double start = 0.0;
  EXPECT_EQ(VyrQelTopSeamWeld::MatchNodesLocationWithTopology(curve, VyrQelTopSeamWeld::Open, n, N.data(), 3, V, 4,
                                                              1e-3, positions.data(), start),
            E_FAIL);
  // More vertices to place than nodes to hold them fails instead of writing past the list.
  N = {0, 1, 10};
  double many[] = {0.0, 2.0, 4.0, 6.0, 10.0};
  positions.assign(3, -1);
  n = 3;
  EXPECT_EQ(VyrQelTopSeamWeld::MatchNodesLocationWithTopology(curve, VyrQelTopSeamWeld::Open, n, N.data(), 4, many, 5,
                                                              1e-3, positions.data(), start),
            E_FAIL);
  // Four vertices between the first node and the next one, with a single free node: the run that would
  // take them reaches past the last node, and the matching fails without writing
  // outside the node list.
  N = {0, 9, 10};
  double crowded[] = {0.0, 2.0, 4.0, 6.0, 8.0, 10.0};
  positions.assign(3, -1);
  n = 3;
  EXPECT_EQ(VyrQelTopSeamWeld::MatchNodesLocationWithTopology(curve, VyrQelTopSeamWeld::Open, n, N.data(), 5, crowded,
                                                              6, 1e-3, positions.data(), start),
            E_FAIL);
  curve->Release();
}

TEST(SeamWeld, AVertexMovedOffANodeTakenOnTheOtherSideIsTracedAsTheMatchingsOwn)
{
  // Vertex 1 (at 4) lies halfway between the nodes at 3 and 5 and goes to the right one, whose right
  // neighbour holds the last vertex: it moves back to the left node, which leaves the right one to
  // vertex 2.
  VyrQelTessCurve* curve = Line(10.0, 10);
  std::vector<double> N = {0, 3, 5, 10};
  double V[] = {0.0, 4.0, 8.0, 10.0};
  std::vector<int> positions(N.size(), -1);
  int n = 4;
  double start = 0.0;
  HRESULT result = E_FAIL;
  const std::string printed = VyrTestPrinted([&] {
    result = VyrQelTopSeamWeld::MatchNodesLocationWithTopology(curve, VyrQelTopSeamWeld::Open, n, N.data(), 3, V, 4,
                                                               1e-3, positions.data(), start);
  });
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3}));
  const char* moved = "VyrQelTopSeamWeld::MatchNodesLocationWithTopology: Solution modification of inconsistencies\n";
  EXPECT_NE(printed.find(moved), std::string::npos) << printed;
  curve->Release();
}

TEST(SeamWeld, ALoopOfOneEdgePlacesItsVertexAtTheNearestNode)
{
  // A square loop of length 40, its vertex at abscissa 0; the nearest node stands at 39.
  const double xyz[] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0, 0, 0, 0};
  auto* curve = new VyrQelTessCurve(5, xyz, 1, nullptr);
  curve->SetClose();
  std::vector<double> N = {5, 15, 25, 39, 0};
  double V[] = {0.0, 40.0 - 2.220446049250313e-16};
  std::vector<int> positions(5, -1);
  int n = 4;
  double start = 0.0;
  ASSERT_EQ(VyrQelTopSeamWeld::MatchNodesLocationWithTopology(curve, VyrQelTopSeamWeld::ClosedOneEdge, n, N.data(), 1,
                                                              V, 0, 1e-3, positions.data(), start),
            S_OK);
  EXPECT_EQ(n, 5);
  EXPECT_NEAR(start, 39.0, 1e-9);
  EXPECT_EQ(positions[4], 1);
  curve->Release();
}

TEST(SeamWeld, AWireOfTwoTangentEdgesGetsEvenNodesFromANumberOfElements)
{
  WeldOnBody wire(VyrTestBodies::Wire());
  ASSERT_EQ(wire.loaded.loaded, S_OK);
  ASSERT_EQ(wire.initialized, S_OK);

  VyrListPtrVyrCell cells;
  ASSERT_EQ(wire.weld.GetAllCells(cells), S_OK);
  EXPECT_EQ(cells.Size(), 2);
  VyrQelListOfTopologicalObject extremities;
  ASSERT_EQ(wire.weld.ComputeExtremityVertices(extremities), S_OK);
  ASSERT_EQ(extremities.Size(), 2);
  ASSERT_NE(extremities.GetAt(0), nullptr);
  ASSERT_NE(extremities.GetAt(1), nullptr);
  EXPECT_NE(extremities.GetAt(0), extremities.GetAt(1));
  // The edges of a bare wire are wire edges, not the external edges laid where a CAD edge is
  // projected, which are what give the ends of a projected weld; without a studio they have no
  // partitions either.
  VyrQelListOfTopologicalObject throughEdges;
  unsigned char multiple = 1;
  ASSERT_EQ(wire.weld.ComputeExtremityVerticesForMultipleProjection(throughEdges, multiple), S_OK);
  EXPECT_EQ(multiple, 0);
  EXPECT_EQ(throughEdges.Size(), 0);
  VyrQelStListOfPartitions partitions;
  ASSERT_EQ(wire.weld.ComputePartitions(partitions), S_OK);
  EXPECT_EQ(partitions.GetNumberOf(), 0);
  VyrQelTopSeamWeld unbound;
  EXPECT_EQ(unbound.ComputeExtremityVerticesForMultipleProjection(throughEdges, multiple), E_UNEXPECTED);
  EXPECT_EQ(unbound.ComputePartitions(partitions), E_UNEXPECTED);

  // The wire's projection is the two topological edges, which designate the wire.
  VyrQelArrayOfPtr edges;
  wire.AppendEdges(edges);
  int number = -1;
  ASSERT_EQ(wire.weld.GetNumWire(edges, 0, number), S_OK);
  EXPECT_EQ(number, 0);
  VyrRawColldouble lengths;
  ASSERT_EQ(wire.weld.ComputeLengths(edges, 0, lengths), S_OK);
  ASSERT_EQ(lengths.Size(), 2);
  EXPECT_NEAR(lengths[1] + lengths[2], 50.0 + 10.0 * std::numbers::pi, 1e-6);

  int count = 0;
  double* points = nullptr;
  VyrRawCollint tags;
  ASSERT_EQ(wire.ImposedPoints(edges, 4, count, points, tags), S_OK);
  ASSERT_EQ(count, 5);
  // Steps of a quarter of the wire's length: the first two nodes on the segment, then the arc.
  const double step = (50.0 + 10.0 * std::numbers::pi) / 4.0;
  const double ends[2][3] = {{0, 0, 0}, {70, 20, 0}};
  const int endNode[2] = {0, 4};
  bool forward = std::fabs(points[0]) < 1e-6;
  for (int e = 0; e < 2; ++e)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(points[3 * endNode[forward ? e : 1 - e] + k], ends[e][k], 1e-6);
  const double* second = points + 3 * (forward ? 1 : 3);
  EXPECT_NEAR(second[0], step, 1e-6);
  EXPECT_NEAR(second[1], 0.0, 1e-6);
  EXPECT_EQ(tags.Size(), 2);
  EXPECT_EQ(tags[1], 0);
  EXPECT_EQ(tags[2], 4);
  delete[] points;

  // An invalid seed: a number of 0 elements.
  EXPECT_EQ(wire.ImposedPoints(edges, 0, count, points, tags), E_INVALIDARG);
}

TEST(SeamWeld, ASharpCornerSplitsTheElementsBetweenTheSidesAndTagsItsNode)
{
  // Two 10 long sides meeting at a right angle at (10, 0): four elements go two to a side, with
  // nodes at the ends and the corner tagged.
  WeldOnBody corner(VyrBodyBuilder::Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
  ASSERT_EQ(corner.loaded.loaded, S_OK);
  ASSERT_EQ(corner.initialized, S_OK);
  VyrQelArrayOfPtr edges;
  corner.AppendEdges(edges);
  int count = 0;
  double* points = nullptr;
  VyrRawCollint tags;
  ASSERT_EQ(corner.ImposedPoints(edges, 4, count, points, tags), S_OK);
  ASSERT_EQ(count, 5);
  const bool forward = std::fabs(points[0]) < 1e-6 && std::fabs(points[1]) < 1e-6;
  const double expected[5][3] = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}};
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(points[3 * i + k], expected[forward ? i : 4 - i][k], 1e-6) << i;
  delete[] points;
  ASSERT_EQ(tags.Size(), 3);  // the two ends and the corner
  EXPECT_EQ(tags[1], 0);
  EXPECT_EQ(tags[2], 2);
  EXPECT_EQ(tags[3], 4);

  // The part of the wire between sharp corners that holds one side is that side alone: nothing is
  // handed on.
  VyrListPtrVyrCell cells;
  ASSERT_EQ(corner.weld.GetAllCells(cells), S_OK);
  ASSERT_EQ(cells.Size(), 2);
  VyrQelMapPtrToInt shapes(32, 100);
  for (int i = 1; i <= cells.Size(); ++i)
    shapes.Add(cells[i], i);
  VyrQelTopWireData data;
  EXPECT_EQ(corner.weld.ComputeWireData(static_cast<VyrEdge*>(cells[1]), corner.path, shapes, data), S_OK);
  EXPECT_EQ(data.cellCount, 0);
  // The whole weld's data: both cells in one wire.
  VyrQelTopWireData all;
  ASSERT_EQ(corner.weld.ComputeWireData(shapes, all), S_OK);
  EXPECT_EQ(all.wireCount, 1);
  EXPECT_EQ(all.cellCount, 2);
  for (int i = 1; i <= all.cells.Size(); ++i)
    all.cells[i]->Release();
}

TEST(SeamWeld, AnImposedDistributionIsReadFromTheWireEndItsEdgeLiesOn)
{
  // Three 10 long edges in a straight line: one open wire without corners.
  WeldOnBody line(VyrBodyBuilder::Polyline({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}));
  ASSERT_EQ(line.loaded.loaded, S_OK);
  ASSERT_EQ(line.initialized, S_OK);
  VyrListPtrVyrCell cells;  // in the wire's order
  ASSERT_EQ(line.weld.GetAllCells(cells), S_OK);
  ASSERT_EQ(cells.Size(), 3);
  VyrQelArrayOfPtr edges;
  line.AppendEdges(edges);

  // The values of one edge, with the edge's tag signed; the distance of each node from the first.
  auto nodes = [&](int cell, int sign, HRESULT& result) {
    VyrQelStSeedData seed;
    seed.DistributionKeys.Append(sign * static_cast<int>(cells[cell]->GetTag()));
    seed.DistributionOffsets.Append(0);
    seed.DistributionOffsets.Append(3);
    for (double v : {0.0, 0.25, 1.0})
      seed.Abscissas.Append(v);
    int count = 0;
    double* points = nullptr;
    result = line.weld.ComputeProjectionPoints(edges, 0, seed, 0, count, points, nullptr);
    std::vector<double> distances;
    for (int i = 0; i < count; ++i)
      distances.push_back(std::hypot(points[3 * i] - points[0], points[3 * i + 1] - points[1]));
    delete[] points;
    return distances;
  };

  // On the middle edge the values have no wire end to start from.
  for (int sign : {1, -1})
  {
    HRESULT result = S_OK;
    nodes(2, sign, result);
    EXPECT_EQ(result, E_UNEXPECTED) << sign;
  }
  // On the first edge they run from the wire's start, on the last one from its end; each end takes
  // one direction of the values only.
  struct Case
  {
    int cell;
    std::vector<double> distances;
  };
  for (const Case& c : {Case{1, {0.0, 7.5, 30.0}}, Case{3, {0.0, 22.5, 30.0}}})
  {
    int accepted = 0;
    for (int sign : {1, -1})
    {
      HRESULT result = S_OK;
      const std::vector<double> distances = nodes(c.cell, sign, result);
      if (result != S_OK)
      {
        EXPECT_EQ(result, E_UNEXPECTED);
        continue;
      }
      ++accepted;
      ASSERT_EQ(distances.size(), 3u);
      for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(distances[i], c.distances[i], 1e-6) << c.cell << " " << i;
    }
    EXPECT_EQ(accepted, 1) << c.cell;
  }
}

// The edges of a wire ask whether a seed imposes values on it: the first tag that names one of its
// CAD edges, either sign, gives that tag's values; a seed naming none gives none and an emptied
// list; without an edge to find a wire by the answer is no, the list left as it was.
TEST(SeamWeld, TheEdgesOfAWireFindTheValuesASeedImposesOnIt)
{
  WeldOnBody line(VyrBodyBuilder::Polyline({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}));
  ASSERT_EQ(line.loaded.loaded, S_OK);
  ASSERT_EQ(line.initialized, S_OK);
  VyrListPtrVyrCell cells;
  ASSERT_EQ(line.weld.GetAllCells(cells), S_OK);
  ASSERT_EQ(cells.Size(), 3);
  VyrQelArrayOfPtr edges;
  line.AppendEdges(edges);
  const int unknown = static_cast<int>(cells[1]->GetTag() + cells[2]->GetTag() + cells[3]->GetTag());

  // Two keys: the first with values 0, 0.5, 1, the second with 0, 0.25, 1.
  const auto seedOf = [](int first, int second)
  {
    VyrQelStSeedData seed;
    seed.DistributionKeys.Append(first);
    seed.DistributionKeys.Append(second);
    seed.DistributionOffsets.Append(0);
    seed.DistributionOffsets.Append(3);
    seed.DistributionOffsets.Append(6);
    for (double v : {0.0, 0.5, 1.0, 0.0, 0.25, 1.0})
      seed.Abscissas.Append(v);
    return seed;
  };
  const int middle = static_cast<int>(cells[2]->GetTag());
  const struct
  {
    const char* name;
    int first, second;
    bool emptyObjects;
    unsigned char imposed;
    std::vector<double> values;
  } cases[] = {
      {"first key on the wire", middle, unknown, false, 1, {0.0, 0.5, 1.0}},
      {"second key on the wire, reversed", unknown, -middle, false, 1, {0.0, 0.25, 1.0}},
      {"no key on the wire", unknown, unknown + 1, false, 0, {}},
      {"no edge", middle, middle, true, 0, {42.0}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelStSeedData seed = seedOf(c.first, c.second);
    VyrRawColldouble values;
    values.Append(42.0);
    VyrQelArrayOfPtr none;
    EXPECT_EQ(line.weld.IsImposedDistribution(c.emptyObjects ? none : edges, 0, seed, &values), c.imposed);
    ASSERT_EQ(values.Size(), static_cast<int>(c.values.size()));
    for (int i = 0; i < values.Size(); ++i)
      EXPECT_DOUBLE_EQ(values[i + 1], c.values[static_cast<std::size_t>(i)]) << i;
  }
}

TEST(SeamWeld, AClosedWireWithCornersStartsAtACornerAndTagsTheNodesOnThem)
{
  // The four 10 long sides of a square, each meeting the next at a right angle: one closed wire.
  WeldOnBody square(VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}));
  ASSERT_EQ(square.loaded.loaded, S_OK);
  ASSERT_EQ(square.initialized, S_OK);
  VyrListPtrVyrCell cells;  // in the wire's order
  ASSERT_EQ(square.weld.GetAllCells(cells), S_OK);
  ASSERT_EQ(cells.Size(), 4);
  VyrQelArrayOfPtr edges;
  square.AppendEdges(edges);
  // No connector laid the cells: none has a multiplicity, and a wire outside the weld has none either.
  for (int wire : {-1, 0, 1})
    EXPECT_EQ(square.weld.HasMultipleProjection(wire), 0) << wire;

  const auto isCorner = [](const double* p) {
    return (std::fabs(p[0]) < 1e-6 || std::fabs(p[0] - 10.0) < 1e-6) &&
           (std::fabs(p[1]) < 1e-6 || std::fabs(p[1] - 10.0) < 1e-6);
  };
  const auto gap = [](const double* points, int i, int j) {
    return std::hypot(points[3 * i] - points[3 * j], points[3 * i + 1] - points[3 * j + 1],
                      points[3 * i + 2] - points[3 * j + 2]);
  };

  // Six elements on four equal sides: the first two sides take two each. The walk goes once around from
  // a corner back to it, and every node that ends a side is tagged.
  double corners[5][3] = {};  // the corners in the order the wire walks them
  {
    int count = 0;
    double* points = nullptr;
    VyrRawCollint tags;
    ASSERT_EQ(square.ImposedPoints(edges, 6, count, points, tags), S_OK);
    ASSERT_EQ(count, 7);
    const double steps[] = {5, 5, 5, 5, 10, 10};
    for (int i = 0; i + 1 < count; ++i)
      EXPECT_NEAR(gap(points, i, i + 1), steps[i], 1e-6) << i;
    EXPECT_NEAR(gap(points, 0, 6), 0.0, 1e-6);
    const std::vector<int> tagged = {0, 2, 4, 5, 6};
    ASSERT_EQ(tags.Size(), static_cast<int>(tagged.size()));
    for (int i = 0; i < count; ++i)
    {
      const bool isTagged = std::find(tagged.begin(), tagged.end(), i) != tagged.end();
      EXPECT_EQ(isCorner(points + 3 * i), isTagged) << i;
    }
    for (int i = 1; i <= tags.Size(); ++i)
      EXPECT_EQ(tags[i], tagged[static_cast<std::size_t>(i - 1)]) << i;
    for (int c = 0; c < 5; ++c)
      std::copy(points + 3 * tagged[static_cast<std::size_t>(c)], points + 3 * tagged[static_cast<std::size_t>(c)] + 3,
                corners[c]);
    delete[] points;
  }

  // Imposed values on a closed wire, read from its first cell whichever edge carries them and in either
  // direction (the values are symmetric). The corners at 0 and 10 take the nearer target of the pair
  // around them: 0 its own, 10 the 11 beside it. The last corner, at 30, is not tried.
  for (int cell = 1; cell <= 4; ++cell)
    for (int sign : {1, -1})
    {
      SCOPED_TRACE(testing::Message() << cell << " " << sign);
      VyrQelStSeedData seed;
      seed.DistributionKeys.Append(sign * static_cast<int>(cells[cell]->GetTag()));
      seed.DistributionOffsets.Append(0);
      seed.DistributionOffsets.Append(6);
      for (double v : {0.0, 0.22, 0.275, 0.725, 0.78, 1.0})
        seed.Abscissas.Append(v);
      int count = 0;
      double* points = nullptr;
      VyrRawCollint tags;
      ASSERT_EQ(square.weld.ComputeProjectionPoints(edges, 0, seed, 0, count, points, &tags), S_OK);
      ASSERT_EQ(count, 6);
      // Along the wire the nodes stand at 0, 8.8, 10, 29, 31.2 and 40.
      EXPECT_TRUE(isCorner(points));
      EXPECT_NEAR(gap(points, 0, 1), 8.8, 1e-6);
      EXPECT_NEAR(gap(points, 0, 2), 10.0, 1e-6);
      EXPECT_TRUE(isCorner(points + 6));
      EXPECT_NEAR(gap(points, 0, 3), std::hypot(10.0, 1.0), 1e-6);
      EXPECT_NEAR(gap(points, 3, 4), std::hypot(1.0, 1.2), 1e-6);
      EXPECT_NEAR(gap(points, 0, 4), 8.8, 1e-6);
      EXPECT_NEAR(gap(points, 0, 5), 0.0, 1e-6);
      ASSERT_EQ(tags.Size(), 2);
      EXPECT_EQ(tags[1], 0);
      EXPECT_EQ(tags[2], 2);
      delete[] points;
    }

  // Values that are not symmetric run along the wire when the tag's sign follows the edge's direction
  // on it, and back from the wire's end otherwise: 0.3 of the wire lies 2 past the second corner or 2
  // before the last one, and of the two signs of one edge's tag exactly one reads them forwards.
  for (int cell = 1; cell <= 4; ++cell)
  {
    int forwards = 0;
    for (int sign : {1, -1})
    {
      SCOPED_TRACE(testing::Message() << cell << " " << sign);
      VyrQelStSeedData seed;
      seed.DistributionKeys.Append(sign * static_cast<int>(cells[cell]->GetTag()));
      seed.DistributionOffsets.Append(0);
      seed.DistributionOffsets.Append(3);
      for (double v : {0.0, 0.3, 1.0})
        seed.Abscissas.Append(v);
      int count = 0;
      double* points = nullptr;
      ASSERT_EQ(square.weld.ComputeProjectionPoints(edges, 0, seed, 0, count, points, nullptr), S_OK);
      ASSERT_EQ(count, 3);
      const double* p = points + 3;
      const double toSecond = std::hypot(p[0] - corners[1][0], p[1] - corners[1][1]);
      const double toLast = std::hypot(p[0] - corners[3][0], p[1] - corners[3][1]);
      EXPECT_NEAR(std::min(toSecond, toLast), 2.0, 1e-6);
      forwards += toSecond < toLast ? 1 : 0;
      delete[] points;
    }
    EXPECT_EQ(forwards, 1) << cell;
  }
}

TEST(SeamWeld, ProjectionSpreadsNodesCollapsedOnTheEndOrFoldedBackOnEachOther)
{
  VyrQelTessCurve* curve = Line(90.0, 9);
  struct Case
  {
    const char* name;
    std::vector<std::array<double, 2>> points;  // in the order the distribution gave them
    std::vector<double> expected;
  };
  const Case cases[] = {
      // Three of ten on the curve's end: nodes 4 to 8 are spread evenly from node 3.
      {"on the end",
       {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {45, 0}, {50, 0}, {60, 0}, {90, 0}, {90, 0}, {90, 0}},
       {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
      // Three nodes on 30 that turn a right angle at the first of them: the run is spread on from it
      // up to the last node.
      {"turning at the run's first node",
       {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 10}, {30, 20}, {70, 0}, {75, 0}, {80, 0}, {90, 0}},
       {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
      // The same run going straight through its first node and turning at the second: the nodes before
      // it are spread up to that one. What is left of the run then starts at the turn, and is spread on
      // from it up to the last node.
      {"turning inside the run",
       {{0, 0}, {10, 0}, {30, -10}, {30, 0}, {30, 10}, {70, 0}, {20, 0}, {75, 0}, {80, 0}, {90, 0}},
       {0, 7.5, 15, 22.5, 30, 42, 54, 66, 78, 90}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<double> xyz;
    for (const auto& p : c.points)
      xyz.insert(xyz.end(), {p[0], p[1], 0.0});
    double* abscissas = nullptr;
    ASSERT_EQ(VyrQelTopSeamWeld::ProjectOnSupport(curve, VyrQelTopSeamWeld::Open, static_cast<int>(c.points.size()), 0,
                                                  1000.0, xyz.data(), abscissas),
              S_OK);
    for (std::size_t j = 0; j < c.expected.size(); ++j)
      EXPECT_NEAR(abscissas[j], c.expected[j], 1e-9) << j;
    delete[] abscissas;
  }
  curve->Release();
}

TEST(SeamWeld, OnALoopOfTwoEdgesTheInnerVertexLeavesTheNodeBesideTheMatchedEnd)
{
  // A loop of two edges, its start vertex at 0 (and 10) and the other one at V[1]. The node nearer the
  // start takes it at both ends of the list; a vertex that would go to the node on the other end,
  // beside the matched one, goes to the free node next to it instead.
  VyrQelTessCurve* curve = Line(10.0, 10);
  struct Case
  {
    const char* name;
    double inner;
    std::vector<double> nodes;
    std::vector<int> positions;
  };
  const Case cases[] = {
      // The last node is nearer the start: it moves to the front, and the list's last entry holds the
      // start. The vertex at 4 is nearer the list's first node (0) than its second (9): it goes to the
      // second, beside the first.
      {"start on the last node", 4.0, {9.0, 9.2, 9.4, 9.6}, {-1, 1, -1, -1, 2}},
      // The first node is nearer: it takes the start at 0 and the list gets a last node at 10. The
      // vertex at 8 is nearer that last node than the one at 1.4: it goes to the one before.
      {"start on the first node", 8.0, {0.5, 1.0, 1.2, 1.4}, {0, -1, -1, 1, -1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<double> N = c.nodes;
    N.push_back(0.0);  // room for the entry the loop adds
    std::vector<int> positions(N.size(), -1);
    double V[] = {0.0, c.inner, 10.0 - 2.220446049250313e-16};
    int n = static_cast<int>(c.nodes.size());
    double start = 0.0;
    HRESULT result = E_FAIL;
    const std::string printed = VyrTestPrinted([&] {
      result = VyrQelTopSeamWeld::MatchNodesLocationWithTopology(curve, VyrQelTopSeamWeld::ClosedSeveralEdges, n,
                                                                 N.data(), 2, V, 2, 1e-3, positions.data(), start);
    });
    ASSERT_EQ(result, S_OK);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(positions, c.positions);
    EXPECT_NE(printed.find("VyrQelTopSeamWeld::MatchNodesLocationWithTopology: Solution modification at extremities\n"),
              std::string::npos)
        << printed;
  }
  curve->Release();
}

TEST(SeamWeld, TheInnerVerticesOfAProjectionGoToTheirNodesAndKeepTheFirstLocationGiven)
{
  // Three 10 long edges in a straight line, projected as one chain of topological edges.
  WeldOnBody line(VyrBodyBuilder::Polyline({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}));
  ASSERT_EQ(line.loaded.loaded, S_OK);
  ASSERT_EQ(line.initialized, S_OK);
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* edge = line.loaded.Manager()->GetFirstEdge(); edge;
       edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    edges.push_back(edge);
  ASSERT_EQ(edges.size(), 3u);
  VyrQelTopWire projection(edges[0], 5, 1);
  for (std::size_t i = 1; i < edges.size(); ++i)
    projection.AddEdge(edges[i], 0);
  ASSERT_EQ(projection.GetNbEdge(), 3);

  VyrQelMapPtrToPtr locations(32, 100);
  const auto seedOf = [](int elements) {
    VyrQelStSeedData seed;
    seed.SeedMode = VyrQelStSeedData::ImposedNumber;
    seed.NbElements = elements;
    return seed;
  };
  // Four elements: nodes at 0, 7.5, 15, 22.5 and 30. The vertex at 10 goes to the node at 7.5, the one
  // at 20 to the node at 22.5; the ends of an open projection are not located.
  VyrQelStSeedData four = seedOf(4);
  ASSERT_EQ(line.weld.ComputeVerticesLocation(&projection, 0.01, four, locations), S_OK);
  ASSERT_EQ(locations.Size(), 2);
  const auto located = [&] {
    std::vector<std::array<double, 2>> found;  // (vertex's x, located x)
    for (int i = 0; i < locations.Size(); ++i)
    {
      void* key = nullptr;
      void* value = nullptr;
      if (!locations.GetElement(i, key, value))
        continue;
      double own[3], at[3];
      static_cast<VyrQelTopVertex*>(key)->GetPointOnSupport()->GetCoordinates(own);
      static_cast<VyrQel2DPointOnSupport*>(value)->GetCoordinates(at);
      EXPECT_NEAR(at[1], 0.0, 1e-9);
      found.push_back({own[0], at[0]});
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<std::array<double, 2>> expected = {{10.0, 7.5}, {20.0, 22.5}};
  std::vector<std::array<double, 2>> found = located();
  ASSERT_EQ(found.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i)
    for (int k = 0; k < 2; ++k)
      EXPECT_NEAR(found[i][static_cast<std::size_t>(k)], expected[i][static_cast<std::size_t>(k)], 1e-6) << i;

  // Six elements would put both vertices on nodes of their own (at 10 and 20, less a hair): each
  // vertex keeps the location it was given first, and the distance to the new one is traced.
  VyrQelStSeedData six = seedOf(6);
  HRESULT result = E_FAIL;
  const std::string printed =
      VyrTestPrinted([&] { result = line.weld.ComputeVerticesLocation(&projection, 0.01, six, locations); });
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(locations.Size(), 2);
  found = located();
  ASSERT_EQ(found.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_NEAR(found[i][1], expected[i][1], 1e-6) << i;
  const std::string traced = "VyrQelTopSeamWeld::ComputeVerticesLocation: Position already existing for vertex = ";
  const std::size_t firstTrace = printed.find(traced);
  ASSERT_NE(firstTrace, std::string::npos) << printed;
  EXPECT_NE(printed.find(traced, firstTrace + 1), std::string::npos) << printed;
  EXPECT_NE(printed.find(", dist = 2.4999"), std::string::npos) << printed;

  for (int i = 0; i < locations.Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (locations.GetElement(i, key, value))
      delete static_cast<VyrQel2DPointOnSupport*>(value);
  }
}

TEST(SeamWeld, TheWireDataOfAnEdgeRunBetweenTheSharpCornersAroundIt)
{
  struct Case
  {
    const char* name;
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int>> parts;  // for each cell of the wire, the cells (1-based) its data holds
  };
  const Case cases[] = {
      // No corner: every edge gives the whole wire.
      {"straight", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
      // Corners after the first edge and before the last: the middle edges give the two of them, and an
      // end edge, alone between its corner and the wire's end, gives nothing.
      {"two corners", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 20, 0}, {20, 20, 0}}, {{}, {2, 3}, {2, 3}, {}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    WeldOnBody weld(VyrBodyBuilder::Polyline(c.points));
    ASSERT_EQ(weld.loaded.loaded, S_OK);
    ASSERT_EQ(weld.initialized, S_OK);
    VyrListPtrVyrCell cells;  // in the wire's order
    ASSERT_EQ(weld.weld.GetAllCells(cells), S_OK);
    ASSERT_EQ(cells.Size(), static_cast<int>(c.parts.size()));
    VyrQelMapPtrToInt shapes(32, 100);
    for (int i = 1; i <= cells.Size(); ++i)
      shapes.Add(cells[i], 10 * i);
    VyrQelTopWireData whole;
    ASSERT_EQ(weld.weld.ComputeWireData(shapes, whole), S_OK);
    ASSERT_EQ(whole.cellCount, cells.Size());
    for (int k = 1; k <= cells.Size(); ++k)
    {
      SCOPED_TRACE(k);
      VyrQelTopWireData data;
      ASSERT_EQ(weld.weld.ComputeWireData(static_cast<VyrEdge*>(cells[k]), weld.path, shapes, data), S_OK);
      const std::vector<int>& part = c.parts[static_cast<std::size_t>(k - 1)];
      ASSERT_EQ(data.cellCount, static_cast<int>(part.size()));
      ASSERT_EQ(data.cells.Size(), data.cellCount);
      for (int j = 1; j <= data.cellCount; ++j)
      {
        const int expected = part[static_cast<std::size_t>(j - 1)];
        EXPECT_EQ(data.cells[j], cells[expected]) << j;
        EXPECT_EQ(data.cellPaths[j], weld.path) << j;
        EXPECT_EQ(data.cellShapeTags[j], 10 * expected) << j;
        EXPECT_EQ(data.cellIntegers[j], whole.cellIntegers[expected]) << j;
        data.cells[j]->Release();
      }
    }
    for (int i = 1; i <= whole.cells.Size(); ++i)
      whole.cells[i]->Release();
  }
}

TEST(SeamWeld, AClosedWireThatStartsBetweenCornersSharesItsElementsFromTheFirstCorner)
{
  // A 20 by 10 rectangle whose lower side is split at (5, 0), the split vertex first: whichever cell
  // the wire starts with, six elements go two to each long side and one to each short side, every
  // node 10 from the next, the walk starting and ending at a corner.
  const std::vector<std::array<double, 3>> corners = {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}};
  for (int rotation = 0; rotation < 5; ++rotation)
  {
    SCOPED_TRACE(rotation);
    std::vector<std::array<double, 3>> outline = {{5, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    std::rotate(outline.begin(), outline.begin() + rotation, outline.end());
    WeldOnBody sheet(VyrBodyBuilder::PolygonSheet(outline));
    ASSERT_EQ(sheet.loaded.loaded, S_OK);
    ASSERT_EQ(sheet.initialized, S_OK);
    VyrQelArrayOfPtr edges;
    sheet.AppendEdges(edges);
    int count = 0;
    double* points = nullptr;
    VyrRawCollint tags;
    ASSERT_EQ(sheet.ImposedPoints(edges, 6, count, points, tags), S_OK);
    ASSERT_EQ(count, 7);
    const auto isCorner = [&](const double* p) {
      for (const auto& c : corners)
        if (std::hypot(p[0] - c[0], p[1] - c[1]) < 1e-6)
          return true;
      return false;
    };
    EXPECT_TRUE(isCorner(points));
    for (int i = 0; i + 1 < count; ++i)
      EXPECT_NEAR(std::hypot(points[3 * i] - points[3 * i + 3], points[3 * i + 1] - points[3 * i + 4]), 10.0, 1e-6)
          << i;
    EXPECT_EQ(tags.Size(), 5);
    for (int i = 1; i <= tags.Size(); ++i)
      EXPECT_TRUE(isCorner(points + 3 * tags[i])) << i;
    delete[] points;
  }
}
