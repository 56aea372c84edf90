// The seam-weld distribution: the edits that make a wire's partitions take a given number of edges,
// the nodes moved onto the abscissas that other welds impose, the seed read from a seam-weld
// specification and the supports imposed on it.
#include "VyrEQelStSeamWeldSpecServices.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelStSeamWeldSpecServices.h"
#include "VyrIQelStSpec.h"
#include "VyrUnicodeString.h"
#include "VyrObject.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStSeamWeld.h"
#include "VyrQelStSeamWeldNodes.h"
#include "VyrQelStSeedData.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioBase.h"
#include "VyrQelTessCurve.h"
#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"
#include "VyrTestEdgeStudio.h"
#include "VyrTestPrinted.h"
#include "VyrTestSizeMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Nodes = VyrQelStSeamWeldNodes;

// The abscissas that other welds impose on a wire, given by hand, and the step that moves the wire's
// nodes onto them.
struct VyrTestSeamWeldAccess
{
  static void SetStudio(VyrQelStSeamWeld& weld, VyrIQelStudio* studio) { weld._studio = studio; }
  static void Impose(VyrQelStSeamWeld& weld, VyrIQelStPartition* wire, double abscissa, int kind)
  {
    void* values = nullptr;
    void* kinds = nullptr;
    if (weld._imposedAbscissas.Lookup(wire, values) < 0 || !values)
    {
      values = new VyrRawColldouble();
      weld._imposedAbscissas.Add(wire, values);
      weld._imposedKinds.Add(wire, new VyrRawCollint());
    }
    weld._imposedKinds.Lookup(wire, kinds);
    static_cast<VyrRawColldouble*>(values)->Append(abscissa);
    static_cast<VyrRawCollint*>(kinds)->Append(kind);
  }
  // Wires given by hand: wire w holds partitions [starts[w], starts[w + 1]).
  static void SetWires(VyrQelStSeamWeld& weld, const std::vector<VyrIQelStPartition*>& partitions,
                       const std::vector<int>& starts)
  {
    for (VyrIQelStPartition* partition : partitions)
      weld._partitions.Add(partition);
    delete[] weld._wireStarts;
    weld._wireStarts = new int[starts.size()];
    std::copy(starts.begin(), starts.end(), weld._wireStarts);
    weld._wireCount = static_cast<int>(starts.size()) - 1;
  }
  static HRESULT MaxNodes(VyrQelStSeamWeld& weld, int& count) { return weld.GetMaxNumberOfNodes(count); }
  static HRESULT Update(VyrQelStSeamWeld& weld, const VyrQelStListOfPartitions& partitions,
                        VyrQelTessCurve* curve, std::vector<double>& abscissas)
  {
    return weld.UpdateWithImposedAbscissas(partitions, curve, static_cast<int>(abscissas.size()),
                                           abscissas.data());
  }
  static HRESULT Proximity(VyrQelStSeamWeld& weld, const VyrQelStListOfPartitions& partitions,
                           const VyrRawCollint& orientations, VyrQelTessCurve* curve, double size,
                           const double* vertices, std::vector<double>& abscissas, VyrRawCollint& fixed,
                           VyrRawCollint& proximity)
  {
    int n = static_cast<int>(abscissas.size());
    const HRESULT result = weld.UpdateWithImposedProximityNodes(partitions, orientations, curve, 0, n, size,
                                                                vertices, abscissas, fixed, proximity);
    abscissas.resize(static_cast<std::size_t>(std::max(n, 0)));
    return result;
  }
};

namespace
{
std::vector<int> Edges(const std::vector<int>& locations, int n, int closure)
{
  VyrRawCollint edges;
  EXPECT_EQ(Nodes::ComputeNumberOfEdges(locations.data(), n, closure, edges), S_OK);
  std::vector<int> result;
  for (int i = 1; i <= edges.Size(); ++i)
    result.push_back(edges[i]);
  return result;
}

// A wire of two partitions of length 3 with six unit edges: vertices at nodes 0, 3 and 6.
struct TwoPartitions
{
  std::vector<double> vertices{0.0, 3.0, 6.0};
  std::vector<double> abscissas{0, 1, 2, 3, 4, 5, 6};
  std::vector<int> locations{0, -1, -1, 1, -1, -1, 2};
  int n = 7;
  int capacity = 7;
  VyrRawCollint fixed;
};

VyrIQelLocalSpecification_var Weld()
{
  VyrBaseUnknown_var host;
  host.Attach(new VyrObject("VyrQelExternalCurveWeldLocalSpec", "VyrQelLocalSpecification_Memory"));
  return VyrIQelLocalSpecification_var(host.Get());
}
}  // namespace

TEST(SeamWeldNodes, EdgeCountsFollowTheVertexNodes)
{
  EXPECT_EQ(Edges({0, -1, -1, 1, -1, 2}, 6, 0), (std::vector<int>{3, 2}));
  EXPECT_EQ(Edges({0, -1, 1, -1, -1}, 5, 1), (std::vector<int>{2, 2}));
  EXPECT_EQ(Edges({-1, -1, -1, -1, -1}, 5, 2), (std::vector<int>{4}));
  VyrRawCollint edges;
  EXPECT_EQ(Nodes::ComputeNumberOfEdges(nullptr, 3, 0, edges), E_INVALIDARG);
  const int locations[] = {0, 1};
  EXPECT_EQ(Nodes::ComputeNumberOfEdges(locations, 2, 3, edges), E_INVALIDARG);
}

TEST(SeamWeldNodes, MovingAVertexNodePassesOneEdgeAcrossIt)
{
  TwoPartitions w;
  ASSERT_EQ(Nodes::MoveNode(1, 2, 1, w.n, w.vertices.data(), w.abscissas.data(), w.locations.data()), S_OK);
  EXPECT_EQ(Edges(w.locations, w.n, 0), (std::vector<int>{4, 2}));
  EXPECT_DOUBLE_EQ(w.abscissas[4], 3.0);  // the next node stands on the vertex
  EXPECT_DOUBLE_EQ(w.abscissas[3], 2.5);
  ASSERT_EQ(Nodes::MoveNode(1, 2, -1, w.n, w.vertices.data(), w.abscissas.data(), w.locations.data()), S_OK);
  EXPECT_EQ(Edges(w.locations, w.n, 0), (std::vector<int>{3, 3}));
  // The end node cannot pass its vertex further, nor can a vertex out of the wire move.
  EXPECT_EQ(Nodes::MoveNode(2, 2, 1, w.n, w.vertices.data(), w.abscissas.data(), w.locations.data()), E_FAIL);
  EXPECT_EQ(Nodes::MoveNode(3, 2, 1, w.n, w.vertices.data(), w.abscissas.data(), w.locations.data()), E_INVALIDARG);
  EXPECT_EQ(Nodes::MoveNode(1, 2, 2, w.n, w.vertices.data(), w.abscissas.data(), w.locations.data()), E_INVALIDARG);
  // Only interior vertices have their node put back on them.
  EXPECT_EQ(Nodes::MoveNodeLocation(0, 2, w.n, w.vertices.data(), w.abscissas.data(), w.locations.data()), E_INVALIDARG);
  EXPECT_EQ(Nodes::MoveNodeLocation(2, 2, w.n, w.vertices.data(), w.abscissas.data(), w.locations.data()), E_INVALIDARG);
  EXPECT_EQ(Nodes::MoveNodeLocation(1, 2, w.n, w.vertices.data(), w.abscissas.data(), w.locations.data()), S_OK);
  EXPECT_DOUBLE_EQ(w.abscissas[3], 3.0);
}

TEST(SeamWeldNodes, InsertionGrowsTheArraysAndRemovalNeedsTwoEdges)
{
  TwoPartitions w;
  ASSERT_EQ(Nodes::InsertNode(1, 2, w.n, w.capacity, w.abscissas, w.locations, w.fixed), S_OK);
  EXPECT_EQ(w.n, 8);
  EXPECT_EQ(w.capacity, 15);
  EXPECT_GE(static_cast<int>(w.abscissas.size()), 16);
  EXPECT_EQ(Edges(w.locations, w.n, 0), (std::vector<int>{3, 4}));
  // The first partition is untouched and the second evenly spaced by a quarter of its length.
  for (int i = 0; i <= 3; ++i)
    EXPECT_DOUBLE_EQ(w.abscissas[static_cast<std::size_t>(i)], i);
  for (int i = 3; i <= 7; ++i)
    EXPECT_NEAR(w.abscissas[static_cast<std::size_t>(i)], 3.0 + 0.75 * (i - 3), 1e-12);
  // The fixed nodes after a removed one follow it down; those before it keep their index.
  w.fixed.Append(0);
  w.fixed.Append(5);
  ASSERT_EQ(Nodes::RemoveNode(0, 2, w.n, w.abscissas.data(), w.locations.data(), w.fixed), S_OK);
  EXPECT_EQ(Edges(w.locations, w.n, 0), (std::vector<int>{2, 4}));
  ASSERT_EQ(Nodes::RemoveNode(0, 2, w.n, w.abscissas.data(), w.locations.data(), w.fixed), S_OK);
  EXPECT_EQ(Edges(w.locations, w.n, 0), (std::vector<int>{1, 4}));
  ASSERT_EQ(w.fixed.Size(), 2);
  EXPECT_EQ(w.fixed[1], 0);
  EXPECT_EQ(w.fixed[2], 3);
  EXPECT_DOUBLE_EQ(w.abscissas[3], 4.5);  // the node fixed at 5 before the removals
  EXPECT_EQ(Nodes::RemoveNode(0, 2, w.n, w.abscissas.data(), w.locations.data(), w.fixed), E_FAIL);
  EXPECT_EQ(Nodes::RemoveNode(-1, 2, w.n, w.abscissas.data(), w.locations.data(), w.fixed), E_INVALIDARG);

  // Fixed nodes keep their places and their indices follow an insertion before them.
  TwoPartitions f;
  f.fixed.Append(1);
  f.fixed.Append(2);
  f.fixed.Append(5);
  ASSERT_EQ(Nodes::InsertNode(1, 2, f.n, f.capacity, f.abscissas, f.locations, f.fixed), S_OK);
  EXPECT_EQ(f.fixed[1], 1);
  EXPECT_EQ(f.fixed[3], 6);
  EXPECT_DOUBLE_EQ(f.abscissas[1], 1.0);
  EXPECT_DOUBLE_EQ(f.abscissas[6], 5.0);
  // Every interior node of the first partition fixed: no run takes a node.
  TwoPartitions g;
  g.fixed.Append(1);
  g.fixed.Append(2);
  EXPECT_EQ(Nodes::RemoveNode(0, 2, g.n, g.abscissas.data(), g.locations.data(), g.fixed), E_FAIL);
}

TEST(SeamWeldNodes, SharedRunsStayInsideTheirWireAndJoinAcrossTheStartOfAClosedOne)
{
  using Runs = std::vector<std::vector<int>>;
  struct Case
  {
    std::vector<bool> shared;
    bool closed;
    Runs runs;
  };
  const Case cases[] = {
      // An open wire ending on shared partitions: the last run ends with the wire.
      {{true, true, false, true}, false, {{0, 1}, {3}}},
      {{false, true, true}, false, {{1, 2}}},
      // The same partitions closed into a loop: the run across the start is one run.
      {{true, true, false, true}, true, {{3, 0, 1}}},
      {{true, false, true, false}, true, {{2}, {0}}},
      // Every partition shared: one run, in wire order, open or closed.
      {{true, true, true}, false, {{0, 1, 2}}},
      {{true, true, true}, true, {{0, 1, 2}}},
      {{false, false}, true, {}},
      {{}, false, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.shared.size() << (c.closed ? " closed" : " open"));
    EXPECT_EQ(Nodes::SharedRuns(c.shared, c.closed), c.runs);
  }
}

TEST(SeamWeldNodes, ProximityNodesReplaceTheNodesCrowdingThemAndTheArrayGrowsForTheRefill)
{
  struct Case
  {
    std::vector<double> nodes;
    std::vector<double> candidates;
    std::vector<double> result;
    std::vector<int> proximity;
  };
  const Case cases[] = {
      // Three proximity nodes half a size apart in a wire of unit edges: the nodes within half a size
      // of them, or in a gap that needs no node, go.
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {0, 4.2, 4.7, 5.2, 10},
       {0, 1, 2, 3, 4.2, 4.7, 5.2, 6, 7, 8, 9, 10},
       {4, 5, 6}},
      // A coarse wire: the node crowding the proximity nodes goes and both gaps are refilled at the
      // size, giving four times the nodes the array held.
      {{0, 5, 10}, {0, 4.6, 5.0, 10}, {0, 0.92, 1.84, 2.76, 3.68, 4.6, 5.0, 6, 7, 8, 9, 10}, {5, 6}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.nodes.size());
    std::vector<double> abscissas(c.nodes);
    int n = static_cast<int>(abscissas.size());
    // The wire's end nodes are fixed by its distribution.
    VyrRawCollint fixed;
    fixed.Append(0);
    fixed.Append(n - 1);
    VyrRawCollint proximity;
    Nodes::TakeProximityNodes(c.candidates, fixed, 1.0, n, abscissas, proximity);
    ASSERT_EQ(n, static_cast<int>(c.result.size()));
    ASSERT_GE(abscissas.size(), c.result.size());
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(abscissas[static_cast<std::size_t>(i)], c.result[static_cast<std::size_t>(i)], 1e-12) << i;
    std::vector<int> listed;
    for (int i = 1; i <= proximity.Size(); ++i)
      listed.push_back(proximity[i]);
    EXPECT_EQ(listed, c.proximity);
  }
}

TEST(SeamWeldNodes, CrowdedCandidatesMergeAndTheCurveKeepsItsEnds)
{
  struct Case
  {
    std::vector<double> candidates;
    std::vector<double> merged;
  };
  const Case cases[] = {
      // Two inner candidates closer than the limit meet at their middle.
      {{0, 3, 3.2, 10}, {0, 3.1, 10}},
      // A candidate crowding the start goes.
      {{0, 0.2, 5, 10}, {0, 5, 10}},
      // Two candidates in turn crowding the end go, and the end stays where it is.
      {{0, 1, 5, 9.6, 9.8, 10}, {0, 1, 5, 10}},
      // A list of two loses its first.
      {{9.8, 10}, {10}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.candidates.size());
    std::vector<double> candidates(c.candidates);
    Nodes::MergeCandidates(candidates, 0.5);
    ASSERT_EQ(candidates.size(), c.merged.size());
    for (std::size_t i = 0; i < candidates.size(); ++i)
      EXPECT_NEAR(candidates[i], c.merged[i], 1e-12) << i;
  }
}

TEST(SeamWeldImposedAbscissas, NodesMoveOntoTheImposedPointsAndRanges)
{
  // A wire 10 long at a geometric scale of 1: abscissas within 0.05 of an end go to the end node.
  class ScaledStudio : public VyrQelStudioBase
  {
  public:
    double GetGeometricScale() override { return 1.0; }
  };
  enum : int { Point = 0, Start = 1, End = 2 };
  const std::vector<double> unit{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  struct Case
  {
    const char* name;
    bool closed;
    std::vector<double> nodes;
    std::vector<std::pair<double, int>> imposed;
    std::vector<double> moved;
  };
  const Case cases[] = {
      // Two points nearest to node 5: the one nearer to it keeps it, the other takes a neighbour.
      {"the later one above and farther",
       false,
       unit,
       {{4.9, Point}, {5.3, Point}},
       {0, 1, 2, 3, 4, 4.9, 5.3, 7, 8, 9, 10}},
      {"the later one above and nearer",
       false,
       unit,
       {{4.7, Point}, {5.1, Point}},
       {0, 1, 2, 3, 4.7, 5.1, 6, 7, 8, 9, 10}},
      {"the later one below and farther",
       false,
       unit,
       {{5.1, Point}, {4.7, Point}},
       {0, 1, 2, 3, 4.7, 5.1, 6, 7, 8, 9, 10}},
      {"the later one below and nearer",
       false,
       unit,
       {{5.3, Point}, {4.9, Point}},
       {0, 1, 2, 3, 4, 4.9, 5.3, 7, 8, 9, 10}},
      // The nodes between the conflict and the nearest free node shift by one.
      {"a run shifted up",
       false,
       unit,
       {{4, Point}, {5, Point}, {6, Point}, {5.2, Point}},
       {0, 1, 2, 3, 4, 5, 5.2, 6, 8, 9, 10}},
      {"a run shifted down",
       false,
       unit,
       {{3, Point}, {4, Point}, {4.8, Point}, {5.1, Point}},
       {0, 1, 3, 4, 4.8, 5.1, 6, 7, 8, 9, 10}},
      // No free inner node on either side: the second point is not imposed.
      {"a conflict not solved", false, {0, 5, 10}, {{4.9, Point}, {5.3, Point}}, {0, 4.9, 10}},
      // An inner abscissa nearest to an end node never takes it; one at an end does, the later winning.
      {"inner abscissas by the ends", false, unit, {{0.3, Point}, {9.8, Point}}, unit},
      {"abscissas at the ends",
       false,
       unit,
       {{0.01, Point}, {0.03, Point}, {9.97, Point}},
       {0.03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9.97}},
      // A range puts its ends on their nodes and relaxes the nodes between towards even spacing.
      {"a range",
       false,
       unit,
       {{3.2, Start}, {6.8, End}},
       {0, 1, 2, 3.2, 12.1 / 3, 5, 17.9 / 3, 6.8, 8, 9, 10}},
      // A range end takes the node of a point closer than 0.05, a point never the node of a range end.
      {"a range after a point",
       false,
       unit,
       {{5.0, Point}, {5.02, Start}, {8.0, End}},
       {0, 1, 2, 3, 4, 5.02, (12 + 5.02 + 2.98 / 3) / 3, (14 + 5.02 + 2 * 2.98 / 3) / 3, 8, 9, 10}},
      {"a point after a range",
       false,
       unit,
       {{5.02, Start}, {8.0, End}, {5.0, Point}},
       {0, 1, 2, 3, 4, 5.02, (12 + 5.02 + 2.98 / 3) / 3, (14 + 5.02 + 2 * 2.98 / 3) / 3, 8, 9, 10}},
      // On a closed wire both ends name one place: the end whose node lies nearer to it keeps its
      // abscissa, and drops it too when the other end node already stands there.
      {"a closed wire whose last node stops short",
       true,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       {{0.01, Point}, {9.99, Point}},
       {0.01, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"a closed wire whose ends meet", true, unit, {{0.01, Point}, {9.99, Point}}, unit},
      {"a closed wire, its start imposed and its last node on it", true, unit, {{0.01, Point}}, unit},
  };
  // A conflict over one node is traced with the case that solves it, the number of nodes, the node
  // and the free nodes below and above it.
  const std::map<std::string, std::string> traces = {
      {"the later one above and farther", "Cas-1 NbPoints=11 pos=5 indp=4 inds=6"},
      {"the later one above and nearer", "Cas-2 NbPoints=11 pos=5 indp=4 inds=6"},
      {"the later one below and farther", "Cas-3 NbPoints=11 pos=5 indp=4 inds=6"},
      {"the later one below and nearer", "Cas-3 NbPoints=11 pos=5 indp=4 inds=6"},
      {"a run shifted up", "Cas-1 NbPoints=11 pos=5 indp=3 inds=7"},
      {"a run shifted down", "Cas-2 NbPoints=11 pos=5 indp=2 inds=6"},
      {"a conflict not solved", "Conflict not solved NbPoints=3 pos=1 indp=0 inds=2"},
  };
  ScaledStudio studio;
  const double open[] = {0, 0, 0, 10, 0, 0};
  const double loop[] = {0, 0, 0, 2.5, 0, 0, 2.5, 2.5, 0, 0, 2.5, 0, 0, 0, 0};
  // The wire's partition is only the key of its imposed abscissas.
  alignas(alignof(std::max_align_t)) char key[8] = {};
  auto* wire = reinterpret_cast<VyrIQelStPartition*>(key);
  VyrQelStListOfPartitions partitions;
  partitions.Add(wire);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto* curve =
        c.closed ? new VyrQelTessCurve(5, loop, 1, nullptr) : new VyrQelTessCurve(2, open, 1, nullptr);
    if (c.closed)
      curve->SetClose();
    VyrQelStSeamWeld weld;
    VyrTestSeamWeldAccess::SetStudio(weld, &studio);
    for (const auto& [abscissa, kind] : c.imposed)
      VyrTestSeamWeldAccess::Impose(weld, wire, abscissa, kind);
    std::vector<double> nodes(c.nodes);
    HRESULT updated = E_FAIL;
    const std::string printed =
        VyrTestPrinted([&] { updated = VyrTestSeamWeldAccess::Update(weld, partitions, curve, nodes); });
    EXPECT_EQ(updated, S_OK);
    const auto traced = traces.find(c.name);
    EXPECT_EQ(printed, traced == traces.end()
                           ? std::string()
                           : "VyrQelStSeamWeld::UpdateWithImposedAbscissas " + traced->second + " \n");
    ASSERT_EQ(nodes.size(), c.moved.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
      EXPECT_NEAR(nodes[i], c.moved[i], 1e-6) << i;
    curve->Release();
  }
}

TEST(SeamWeldSeed, TheSpecificationGivesTheDivisionAndItsImposedSupports)
{
  struct Case
  {
    int type;
    double size;
    int number;
    HRESULT result;
    int mode;
  };
  for (const Case& c : {Case{3, 2.5, 0, S_OK, VyrQelStSeedData::ImposedSize}, Case{3, 0.0, 0, S_OK, VyrQelStSeedData::Default},
                        Case{3, -1.0, 0, E_FAIL, 0}, Case{2, 0.0, 7, S_OK, VyrQelStSeedData::ImposedNumber},
                        Case{2, 0.0, -2, E_FAIL, 0}, Case{1, 4.0, 9, S_OK, VyrQelStSeedData::Default}})
  {
    SCOPED_TRACE(c.type * 100 + c.number);
    VyrIQelLocalSpecification_var weld = Weld();
    ASSERT_TRUE(weld);
    weld->SetAttribute("Type", c.type);
    weld->SetAttribute("SizeValue", c.size);
    weld->SetAttribute("NbElementsValue", c.number);
    VyrQelStSeedData seed;
    ASSERT_EQ(VyrQelStSeamWeld::InitializeSeed(weld.Get(), seed), c.result);
    if (SUCCEEDED(c.result))
    {
      EXPECT_EQ(seed.SeedMode, c.mode);
      // The value the type does not read is 0 in the seed.
      EXPECT_DOUBLE_EQ(seed.Size, c.type == 3 ? c.size : 0.0);
      EXPECT_EQ(seed.NbElements, c.type == 2 ? c.number : 0);
    }
  }

  VyrIQelLocalSpecification_var weld = Weld();
  VyrIQelStSeamWeldSpecServices_var services(weld.Get());
  ASSERT_TRUE(services);
  const double first[] = {0.1, 0.5};
  const double second[] = {0.25};
  ASSERT_EQ(services->AddSupport(5, -1, 2, first), S_OK);
  ASSERT_EQ(services->AddSupport(9, 1, 1, second), S_OK);
  VyrQelStSeedData seed;
  ASSERT_EQ(VyrQelStSeamWeld::InitializeSeed(weld.Get(), seed), S_OK);
  EXPECT_EQ(seed.SeedMode, VyrQelStSeedData::Default);
  ASSERT_EQ(seed.DistributionKeys.Size(), 2);
  EXPECT_EQ(seed.DistributionKeys[1], -5);
  EXPECT_EQ(seed.DistributionKeys[2], 9);
  ASSERT_EQ(seed.DistributionOffsets.Size(), 3);
  EXPECT_EQ(seed.DistributionOffsets[2], 2);
  EXPECT_EQ(seed.DistributionOffsets[3], 3);
  ASSERT_EQ(seed.Abscissas.Size(), 3);
  EXPECT_DOUBLE_EQ(seed.Abscissas[3], 0.25);
}

TEST(SeamWeldSpecServices, SupportsAreKeptInOrderAndBadOnesRefused)
{
  VyrIQelLocalSpecification_var weld = Weld();
  VyrIQelStSeamWeldSpecServices_var services(weld.Get());
  ASSERT_TRUE(services);
  const double three[] = {0.0, 0.5, 1.0};
  const double two[] = {0.2, 0.8};
  EXPECT_EQ(services->AddSupport(4, -2, 3, three), E_INVALIDARG);
  EXPECT_EQ(services->AddSupport(4, 0, 3, three), E_INVALIDARG);
  EXPECT_EQ(services->AddSupport(0, 1, 3, three), E_INVALIDARG);
  EXPECT_EQ(services->AddSupport(static_cast<unsigned int>(-5), 1, 3, three), E_INVALIDARG);
  EXPECT_EQ(services->AddSupport(4, 1, 0, three), E_INVALIDARG);
  EXPECT_EQ(services->AddSupport(4, 1, 3, nullptr), E_INVALIDARG);
  EXPECT_EQ(services->GetNumberOfSupports(), 0);
  ASSERT_EQ(services->AddSupport(4, 1, 3, three), S_OK);
  ASSERT_EQ(services->AddSupport(7, -1, 2, two), S_OK);
  EXPECT_EQ(services->GetNumberOfSupports(), 2);

  unsigned int tag = 0;
  int orientation = 0, count = 0;
  double* abscissas = nullptr;
  for (int outside : {0, 3})
  {
    EXPECT_EQ(services->GetSupport(outside, tag, orientation, count, abscissas), E_INVALIDARG);
    EXPECT_EQ(tag, static_cast<unsigned int>(-1));
    EXPECT_EQ(count, 0);
  }
  ASSERT_EQ(services->GetSupport(2, tag, orientation, count, abscissas), S_OK);
  EXPECT_EQ(tag, 7u);
  EXPECT_EQ(orientation, -1);
  ASSERT_EQ(count, 2);
  EXPECT_DOUBLE_EQ(abscissas[0], 0.2);
  EXPECT_DOUBLE_EQ(abscissas[1], 0.8);
  delete[] abscissas;
  ASSERT_EQ(services->RemoveAllSupports(), S_OK);
  EXPECT_EQ(services->GetNumberOfSupports(), 0);
}

namespace
{
std::vector<double> Doubles(VyrIQelStSpec* spec, const char* name)
{
  int count = 0;
  if (FAILED(spec->GetNumberOfValues(VyrUnicodeString(name), count)) || count <= 0)
    return {};
  std::vector<double> values(static_cast<std::size_t>(count));
  EXPECT_EQ(spec->GetLocalSpecification(VyrUnicodeString(name), count, values.data()), S_OK);
  return values;
}
std::vector<int> Ints(VyrIQelStSpec* spec, const char* name)
{
  int count = 0;
  if (FAILED(spec->GetNumberOfValues(VyrUnicodeString(name), count)) || count <= 0)
    return {};
  std::vector<int> values(static_cast<std::size_t>(count));
  EXPECT_EQ(spec->GetLocalSpecification(VyrUnicodeString(name), count, values.data()), S_OK);
  return values;
}
}  // namespace

TEST(SeamWeldSpec, LoadCountsTheWeldLineAmongTheRowsAndRefusesRowsWithoutHeights)
{
  struct Case
  {
    int hostRows;
    std::vector<double> heights;
    HRESULT result;
    std::vector<double> layers;
  };
  for (const Case& c : {Case{1, {}, S_OK, {}}, Case{3, {1.0, 1.5}, S_OK, {1.0, 1.5}}, Case{3, {1.0}, E_FAIL, {}},
                        Case{0, {}, E_FAIL, {}}, Case{5, {1, 2, 3, 4}, S_OK, {1, 2, 3, 4}},
                        Case{6, {1, 1, 1, 1}, E_FAIL, {}}, Case{9, {1, 1, 1, 1}, E_FAIL, {}}})
  {
    SCOPED_TRACE(c.hostRows);
    VyrIQelLocalSpecification_var weld = Weld();
    weld->SetAttribute("Type", 3);
    weld->SetAttribute("SizeValue", 2.0);
    weld->SetAttribute("NbRows", c.hostRows);
    static const char* const names[] = {"Height1", "Height2", "Height3", "Height4"};
    for (std::size_t i = 0; i < c.heights.size(); ++i)
      weld->SetAttribute(names[i], c.heights[i]);
    VyrIQelStSpec_var spec(weld.Get());
    ASSERT_TRUE(spec);
    ASSERT_EQ(spec->LoadAttributes(weld.Get()), c.result);
    EXPECT_EQ(Doubles(spec.Get(), "SizeValue"), std::vector<double>{2.0});
    if (FAILED(c.result))
      continue;
    EXPECT_EQ(Ints(spec.Get(), "NbRows"), std::vector<int>{c.hostRows - 1});
    EXPECT_EQ(Doubles(spec.Get(), "SizeLayers"), c.layers);
    // A weld on a memory specification does not outlive a remeshing.
    EXPECT_EQ(spec->GetPerpetuity(), 0);
  }

  // The imposed supports of the specification services become attributes of the specification.
  VyrIQelLocalSpecification_var weld = Weld();
  weld->SetAttribute("Type", 2);
  weld->SetAttribute("NbElementsValue", 6);
  weld->SetAttribute("NbRows", 1);
  VyrIQelStSeamWeldSpecServices_var services(weld.Get());
  const double first[] = {0.1, 0.5};
  const double second[] = {0.3};
  ASSERT_EQ(services->AddSupport(5, -1, 2, first), S_OK);
  ASSERT_EQ(services->AddSupport(8, 1, 1, second), S_OK);
  VyrIQelStSpec_var spec(weld.Get());
  ASSERT_EQ(spec->LoadAttributes(weld.Get()), S_OK);
  EXPECT_EQ(Ints(spec.Get(), "NbElements"), std::vector<int>{6});
  EXPECT_EQ(Ints(spec.Get(), "SupportsTags"), (std::vector<int>{-5, 8}));
  EXPECT_EQ(Ints(spec.Get(), "PtAbscissas"), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(Doubles(spec.Get(), "Abscissas"), (std::vector<double>{0.1, 0.5, 0.3}));
}

// The abscissas are asked of one of the weld's edges only: any other partition is refused before
// the weld computes anything, and the outputs stay empty.
TEST(SeamWeldSpec, AbscissasOfAPartitionThatIsNotOneOfTheWeldsEdgesAreRefused)
{
  VyrTestEdgeStudio studio;
  VyrQelExtIStPartition1D* edge = studio.Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrQelExtIStPartition1D* other = studio.Segment(2, {0, 5, 0}, {10, 5, 0});
  VyrIQelLocalSpecification_var weld = Weld();
  weld->SetAttribute("Type", 3);
  weld->SetAttribute("SizeValue", 2.0);
  weld->SetAttribute("NbRows", 1);
  VyrIQelStSpec_var spec(weld.Get());
  ASSERT_TRUE(spec);
  ASSERT_EQ(spec->LoadAttributes(weld.Get()), S_OK);
  spec->SetStudio(studio.test.studio);
  VyrQelStListOfPartitions partitions(10);
  partitions.Add(edge);
  ASSERT_EQ(spec->SetPartitions(partitions), S_OK);
  VyrIQelStPartition* end = studio.test.studio->GetPartition(11);  // a vertex of the weld's edge
  ASSERT_NE(end, nullptr);

  for (VyrIQelStPartition* refused :
       {static_cast<VyrIQelStPartition*>(nullptr), static_cast<VyrIQelStPartition*>(other), end})
  {
    int count = -1;
    double* abscissas = reinterpret_cast<double*>(&count);
    EXPECT_EQ(spec->ComputeAbscissa(refused, count, abscissas), refused ? E_FAIL : E_INVALIDARG);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(abscissas, nullptr);
  }
}

// The nodes that already lie on a weld's edge take part in its distribution when a layer of some weld
// is thinner than 0.7 of the mesh size: the computed nodes crowding them go, and an imposed point
// keeps its nearest node.
TEST(SeamWeldProximityNodes, ExistingNodesOfAWireUnderAThinLayerBecomeProximityNodes)
{
  struct Case
  {
    const char* name;
    double layer;                  // the weld's one layer height; the mesh size is 1
    std::vector<double> existing;  // x of the nodes already on the edge
    std::vector<double> imposed;   // point abscissas imposed on the wire
    std::vector<double> nodes;     // the wire's nodes after the step
    std::vector<int> proximity;    // their indices (0-based) in it
  };
  const std::vector<double> unit{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const Case cases[] = {
      {"a layer of 0.8 is not thin", 0.8, {4, 4.5, 5}, {}, unit, {}},
      {"no existing node", 0.4, {}, {}, unit, {}},
      {"nodes half a size apart", 0.4, {4, 4.5, 5}, {}, {0, 1, 2, 3, 4, 4.5, 5, 6, 7, 8, 9, 10}, {4, 5, 6}},
      {"nodes a size apart are not crowded", 0.4, {4, 5}, {}, unit, {}},
      // The wire's nodes already stand on the points imposed on it.
      {"an imposed point keeps a crowding node",
       0.4,
       {4, 4.5, 5},
       {5.4},
       {0, 1, 2, 3, 4, 4.5, 5, 5.4, 6, 7, 8, 9, 10},
       {4, 5, 6}},
      {"an imposed point keeps the node before the proximity nodes",
       0.4,
       {4.2, 4.7},
       {3.9},
       {0, 1, 2, 3, 3.9, 4.2, 4.7, 6, 7, 8, 9, 10},
       {5, 6}},
  };
  const double line[] = {0, 0, 0, 10, 0, 0};
  const double vertices[] = {0.0, 10.0};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestEdgeStudio studio;
    VyrQelExtIStPartition1D* edge = studio.Segment(1, {0, 0, 0}, {10, 0, 0});
    for (double x : c.existing)
    {
      const double xyz[3] = {x, 0.0, 0.0};
      const std::unique_ptr<VyrQelPointOnSupport> point(edge->CreatePoint());
      point->SetCoordinates(xyz);
      point->LocateOnSupport(nullptr, 0);
      VyrQelStNode* node = nullptr;
      ASSERT_EQ(edge->CreateNode(point.get(), node), S_OK);
    }
    VyrQelStSpecsManager* manager = studio.test.AddSpecsManager();
    ASSERT_NE(manager, nullptr);
    VyrIQelLocalSpecification_var host = Weld();
    host->SetAttribute("Type", 3);
    host->SetAttribute("SizeValue", 1.0);
    host->SetAttribute("NbRows", 2);
    host->SetAttribute("Height1", c.layer);
    VyrIQelStSpec_var spec(host.Get());
    ASSERT_EQ(spec->LoadAttributes(host.Get()), S_OK);
    spec->SetStudio(studio.test.studio);
    ASSERT_EQ(manager->AddStandbySpec(spec.Get()), S_OK);

    VyrQelStSeamWeld weld;
    VyrTestSeamWeldAccess::SetStudio(weld, studio.test.studio);
    for (double a : c.imposed)
      VyrTestSeamWeldAccess::Impose(weld, edge, a, 0);
    VyrQelStListOfPartitions partitions;
    partitions.Add(edge);
    VyrRawCollint orientations, fixed, proximity;
    orientations.Append(1);
    // The wire's end nodes are fixed by its distribution.
    fixed.Append(0);
    fixed.Append(static_cast<int>(unit.size()) - 1);
    auto* curve = new VyrQelTessCurve(2, line, 1, nullptr);
    std::vector<double> nodes(unit);
    for (double a : c.imposed)
      nodes[static_cast<std::size_t>(a + 0.5)] = a;
    EXPECT_EQ(VyrTestSeamWeldAccess::Proximity(weld, partitions, orientations, curve, 1.0, vertices, nodes,
                                               fixed, proximity),
              S_OK);
    ASSERT_EQ(nodes.size(), c.nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
      EXPECT_NEAR(nodes[i], c.nodes[i], 1e-9) << i;
    std::vector<int> listed;
    for (int i = 1; i <= proximity.Size(); ++i)
      listed.push_back(proximity[i]);
    EXPECT_EQ(listed, c.proximity);

    // Without studio, nodes, curve or spec manager nothing is done.
    if (c.existing.empty())
    {
      VyrQelStSeamWeld lone;
      std::vector<double> kept(unit);
      EXPECT_EQ(VyrTestSeamWeldAccess::Proximity(lone, partitions, orientations, curve, 1.0, vertices, kept,
                                                 fixed, proximity),
                E_UNEXPECTED);
      std::vector<double> none;
      EXPECT_EQ(VyrTestSeamWeldAccess::Proximity(weld, partitions, orientations, curve, 1.0, vertices, none,
                                                 fixed, proximity),
                E_INVALIDARG);
      EXPECT_EQ(VyrTestSeamWeldAccess::Proximity(weld, partitions, orientations, nullptr, 1.0, vertices, kept,
                                                 fixed, proximity),
                E_INVALIDARG);
      EXPECT_EQ(kept, unit);
      VyrTestEdgeStudio bare;  // a studio without spec manager
      VyrQelStSeamWeld unmanaged;
      VyrTestSeamWeldAccess::SetStudio(unmanaged, bare.test.studio);
      EXPECT_EQ(VyrTestSeamWeldAccess::Proximity(unmanaged, partitions, orientations, curve, 1.0, vertices,
                                                 kept, fixed, proximity),
                E_FAIL);
      EXPECT_EQ(kept, unit);
    }
    curve->Release();
    spec->SetStudio(nullptr);
  }
}

// The room foreseen for a weld's nodes: a wire with an imposed distribution counts its abscissas, any
// other wire the nodes its edges take at the seed's size or number of elements; without the topology
// weld's lengths the studio partitions' own lengths serve. A wire with an imposed distribution makes
// the weld's mesh incompatible.
TEST(SeamWeldSeed, ImposedDistributionsGiveTheirOwnCountAndMakeTheMeshIncompatible)
{
  VyrTestEdgeStudio studio;
  VyrQelExtIStPartition1D* first = studio.Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrQelExtIStPartition1D* second = studio.Segment(2, {10, 0, 0}, {16, 0, 0});
  VyrQelExtIStPartition1D* third = studio.Segment(3, {0, 5, 0}, {4, 5, 0});
  {
    // One node already lies inside the first edge.
    const double xyz[3] = {5.0, 0.0, 0.0};
    const std::unique_ptr<VyrQelPointOnSupport> point(first->CreatePoint());
    point->SetCoordinates(xyz);
    point->LocateOnSupport(nullptr, 0);
    VyrQelStNode* node = nullptr;
    ASSERT_EQ(first->CreateNode(point.get(), node), S_OK);
  }
  struct Case
  {
    const char* name;
    int mode;
    double size;
    int number;
    std::vector<int> keys;  // one imposed distribution of two abscissas a key
    int count;
    int compatible;
  };
  const Case cases[] = {
      // 10 / 2, 6 / 2 and 4 / 2 give 5, 3 and 2 edges: one node more each.
      {"imposed size", VyrQelStSeedData::ImposedSize, 2.0, -1, {}, 6 + 4 + 3, 1},
      {"imposed number", VyrQelStSeedData::ImposedNumber, -1.0, 5, {}, 6 + 6 + 6, 1},
      {"a distribution on the lone wire", VyrQelStSeedData::ImposedSize, 2.0, -1, {-3}, 6 + 4 + 2, 0},
      {"a distribution on the second edge of a wire", VyrQelStSeedData::ImposedNumber, -1.0, 5, {2}, 2 + 6, 0},
      {"a distribution on no edge of the weld", VyrQelStSeedData::ImposedSize, 2.0, -1, {7}, 6 + 4 + 3, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelStSeamWeld weld;
    int count = -1;
    EXPECT_EQ(VyrTestSeamWeldAccess::MaxNodes(weld, count), E_UNEXPECTED);
    EXPECT_EQ(count, 0);
    VyrQelStSeedData seed;
    seed.SeedMode = c.mode;
    seed.Size = c.size;
    seed.NbElements = c.number;
    seed.DistributionOffsets.Append(0);
    for (int key : c.keys)
    {
      seed.DistributionKeys.Append(key);
      seed.DistributionOffsets.Append(seed.DistributionOffsets[seed.DistributionOffsets.Size()] + 2);
      seed.Abscissas.Append(0.25);
      seed.Abscissas.Append(0.75);
    }
    ASSERT_EQ(weld.UpdateSeed(seed), S_OK);
    VyrTestSeamWeldAccess::SetStudio(weld, studio.test.studio);
    VyrTestSeamWeldAccess::SetWires(weld, {first, second, third}, {0, 2, 3});
    ASSERT_EQ(VyrTestSeamWeldAccess::MaxNodes(weld, count), S_OK);
    EXPECT_EQ(count, c.count);
    int compatible = -1;
    ASSERT_EQ(weld.CheckMeshCompatibility(compatible), S_OK);
    EXPECT_EQ(compatible, c.compatible);

    // A partition with an imposed distribution of its own has no proximity nodes and no entry.
    VyrQelStListOfPartitions partitions;
    partitions.Add(first);
    partitions.Add(third);
    int nodes = -1;
    VyrRawCollint counts;
    ASSERT_EQ(weld.GetNumberOfProximityNodes(partitions, nodes, &counts, nullptr), S_OK);
    EXPECT_EQ(nodes, 1);
    const std::vector<int> expected = c.keys == std::vector<int>{-3} ? std::vector<int>{1} : std::vector<int>{1, 0};
    ASSERT_EQ(counts.Size(), static_cast<int>(expected.size()));
    for (int i = 1; i <= counts.Size(); ++i)
      EXPECT_EQ(counts[i], expected[static_cast<std::size_t>(i - 1)]) << i;
  }
}

namespace
{
// A size map that keeps the sizes put on it.
class WeldSizes : public VyrTestSizeMap
{
public:
  HRESULT SetSizeOnPoint(const VyrQel2DPointOnSupport*, double value, double) override
  {
    sizes.push_back(value);
    return S_OK;
  }
  std::vector<double> sizes;
};

// A weld of the given size and one row on the given edges of a studio.
VyrIQelStSpec_var WeldSpec(VyrTestEdgeStudio& studio, double size, const std::vector<VyrIQelStPartition*>& on)
{
  VyrIQelLocalSpecification_var host = Weld();
  host->SetAttribute("Type", 3);
  host->SetAttribute("SizeValue", size);
  host->SetAttribute("NbRows", 1);
  VyrIQelStSpec_var spec(host.Get());
  EXPECT_EQ(spec->LoadAttributes(host.Get()), S_OK);
  spec->SetStudio(studio.test.studio);
  VyrQelStListOfPartitions partitions(10);
  for (VyrIQelStPartition* partition : on)
    partitions.Add(partition);
  EXPECT_EQ(spec->SetPartitions(partitions), S_OK);
  return spec;
}
}  // namespace

// What a weld refuses before it computes anything: one partition meshed alone, a size map without a
// studio to take the mesh size from or no size map at all, and a state without a specs manager to
// hold the default face spec.
TEST(SeamWeldSpec, AWeldRefusesOnePartitionAloneAndASizeMapWithoutStudioOrMap)
{
  VyrTestEdgeStudio studio;
  VyrQelExtIStPartition1D* edge = studio.Segment(1, {0, 0, 0}, {10, 0, 0});
  VyrIQelStSpec_var spec = WeldSpec(studio, 2.0, {edge});
  EXPECT_EQ(spec->UpdateMesh(edge), E_FAIL);
  EXPECT_EQ(edge->GetNumberOf(VyrQelStTypeEdge), 0);
  VyrQelStSpecState state = VyrQelStSpecMeshed;
  EXPECT_EQ(spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecInvalid);

  auto* map = new WeldSizes();
  EXPECT_EQ(spec->UpdateSizeMap(nullptr, edge), E_UNEXPECTED);
  spec->SetStudio(nullptr);
  EXPECT_EQ(spec->UpdateSizeMap(map, edge), E_FAIL);
  EXPECT_TRUE(map->sizes.empty());
  EXPECT_EQ(map->imposed, 0);
  map->Release();
}
