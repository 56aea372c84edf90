// The close-domain steps of the simplification: a crack left in a plate is closed or dropped so
// that no dangling vertex stays inside a domain, and a vertex with nothing to close onto is left as
// it is.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelStSpec.h"
#include "VyrQelDebugger.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelStatsTraces.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperCloseDomain.h"
#include "VyrQelTopAreaOperMicroEdge.h"
#include "VyrQelTopCloseDomainProximity.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTestDevLog.h"
#include "VyrTestPartitionsByTag.h"
#include "VyrTestStudio.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using Polygon = std::vector<std::array<double, 3>>;

constexpr double kMinimumSize = 0.5;
constexpr double kSmallSize = 0.1;  // below the cracks: no micro edge at all

// The active vertices of degree 1 that lie inside a domain, off its free boundary.
int DanglingInside(VyrQelTopManager& manager)
{
  int count = 0;
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
    if (vertex->IsActive() && vertex->GetDegree(0) == 1 && !vertex->IsOnFreeEdge())
      ++count;
  return count;
}

// One closing step of degree 1 run on a dangling vertex, which must have a metric. The operator keeps
// the two lists bound, so they live as long as it does.
void CloseOnce(VyrQelTopManagerAlgorithms& algorithms, VyrQelTopVertex* vertex,
               VyrQelTopAreaOperCloseDomain& oper, VyrQelListOfTopologicalObject& output,
               VyrQelListOfTopologicalObject& candidates)
{
  ASSERT_EQ(oper.Init(&algorithms, 1, 3, nullptr, nullptr), S_OK);
  ASSERT_GT(oper.GetMetric(vertex), 0.0);
  ASSERT_EQ(oper.Reset(vertex, &output, &candidates), S_OK);
  EXPECT_EQ(oper.Execute(0), S_OK);
}

// Plates joined along x = 20: binds the algorithms, sets the minimum size and switches off the
// joining edge from (20, y0) to (20, y1); `domain` is what its inactivation gives.
void SwitchOffJoiningEdge(VyrTestBuiltTopology& built, double y0, double y1, VyrQelTopEdge*& edge,
                          VyrQelTopDomain*& domain)
{
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
  edge = ActiveEdgeBetween(manager, 20, y0, 20, y1);
  ASSERT_NE(edge, nullptr);
  domain = nullptr;
  ASSERT_EQ(built.modifier->InactivateEdge(edge, domain, 0, 0, nullptr), S_OK);
}

// Gives `edge` a line partition of `studio` carrying a hole spec of two layers, 1 and 2 thick, and
// hands the partitions to the manager; `spec` is the hole spec.
void LayHoleLayersOn(VyrTestStudio& studio, VyrQelTopManager& manager, VyrQelTopEdge* edge, VyrIQelStSpec*& spec)
{
  VyrQelExtIStPartition1D* partition = studio.AddLinePartition(edge->GetTag());
  ASSERT_NE(partition, nullptr);
  auto* partitions = new VyrTestPartitionsByTag();
  partitions->partitions[edge->GetTag()] = partition;
  manager.SetPartitionManager(partitions);
  partitions->Release();
  spec = VyrTestActiveSpecOn(studio.studio, partition, "VyrQelStudioHoleSpecObj");
  ASSERT_NE(spec, nullptr);
  const double layers[] = {1.0, 2.0};
  ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("SizeLayers"), 2, layers), S_OK);
}

// The plates with a crack rising from the bottom to (20, 10): switches off the edge above the crack,
// up to (20, 20), which leaves `domain`.
void SwitchOffAboveTheCrack(VyrTestBuiltTopology& built, VyrQelTopEdge*& above, VyrQelTopDomain*& domain)
{
  ASSERT_NO_FATAL_FAILURE(SwitchOffJoiningEdge(built, 10, 20, above, domain));
  ASSERT_NE(domain, nullptr);
}

// Closes `corner`, which has nothing to close onto, then cuts `crack` `cut` below `tip` as one cut
// further than that closing: the new tip `vertex` must stand at (20, tipY), and the operator is bound
// to it (too few edges for this mode, but bound).
void CutTheCrackAfterACorner(VyrTestBuiltTopology& built, VyrQelTopAreaOperCloseDomain& oper,
                             VyrQelListOfTopologicalObject& output, VyrQelListOfTopologicalObject& candidates,
                             VyrQelTopVertex* corner, VyrQelTopEdge* crack, VyrQelTopVertex* tip, double cut,
                             double tipY, VyrQelTopVertex*& vertex, VyrQelTopEdge** piece)
{
  ASSERT_EQ(oper.Init(&built.algorithms, 2, 3, nullptr, nullptr), S_OK);
  ASSERT_EQ(oper.Reset(corner, &output, &candidates), S_OK);
  ASSERT_EQ(oper.Execute(0), S_OK);
  vertex = nullptr;
  ASSERT_NE(oper.CutEdgeNearVertex(1, crack, tip, cut, &vertex, piece), nullptr);
  ASSERT_EQ(VertexAt(built.Manager(), 20, tipY), vertex);
  oper.Reset(vertex, &output, &candidates);
}

struct Crack
{
  const char* name;
  std::vector<Polygon> faces;
  std::vector<std::array<double, 4>> inactivated;  // the edges taken out to leave the crack
  std::array<double, 4> crack;
};
}  // namespace

// A crack 0.3 x the minimum size long, from the free boundary or isolated inside the plate: after
// the close-domain steps of a dangling pass no dangling vertex is left inside the plate, and the
// plate keeps its surface.
TEST(CloseDomains, ACrackLeavesNoDanglingVertexInsideThePlate)
{
  const double l = 0.3 * kMinimumSize;
  const Crack cases[] = {
      {"crack from the free boundary",
       {{{0, 0, 0}, {20, 0, 0}, {20, l, 0}, {20, 20, 0}, {0, 20, 0}},
        {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, l, 0}}},
       {{20, l, 20, 20}},
       {20, 0, 20, l}},
      {"isolated crack",
       {{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {20 + l, 10, 0}, {20, 10, 0}, {0, 10, 0}},
        {{0, 10, 0}, {20, 10, 0}, {20 + l, 10, 0}, {40, 10, 0}, {40, 20, 0}, {0, 20, 0}}},
       {{0, 10, 20, 10}, {20 + l, 10, 40, 10}},
       {20, 10, 20 + l, 10}},
  };
  for (const Crack& test : cases)
  {
    SCOPED_TRACE(test.name);
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(test.faces), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    for (const auto& [ax, ay, bx, by] : test.inactivated)
    {
      VyrQelTopEdge* edge = ActiveEdgeBetween(manager, ax, ay, bx, by);
      ASSERT_NE(edge, nullptr);
      VyrQelTopDomain* merged = nullptr;
      ASSERT_EQ(built.modifier->InactivateEdge(edge, merged, 0, 0, nullptr), S_OK);
    }
    ASSERT_NE(ActiveEdgeBetween(manager, test.crack[0], test.crack[1], test.crack[2], test.crack[3]), nullptr);
    ASSERT_GE(DanglingInside(manager), 1);
    const double area = ActiveDomainsArea(manager);
    EXPECT_NEAR(area, 800.0, 1e-6 * 800.0);

    // The steps need the driver's sort list, which a micro-edge pass makes; at the small size it
    // finds no micro edge and leaves the crack to the close-domain steps.
    VyrQelTopAreaManagerSimplification areas(&built.algorithms);
    manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
    ASSERT_EQ(areas.Initialize(), S_OK);
    ASSERT_EQ(areas.SuppressMicroEdgeStep(1, nullptr, 135.0, 1, 2), S_OK);
    ASSERT_NE(ActiveEdgeBetween(manager, test.crack[0], test.crack[1], test.crack[2], test.crack[3]), nullptr);
    manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);

    EXPECT_EQ(areas.CloseDomainsAtVertices(1, "Close Domains for isolated edge", 1, 0, nullptr), S_OK);
    ExpectTopologySound(manager);
    EXPECT_EQ(areas.CloseDomainsAtVertices(1, "Close Domains", 1, 3, nullptr), S_OK);
    ExpectTopologySound(manager);
    EXPECT_EQ(DanglingInside(manager), 0);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
  }
}

// With statistics on, only the degree-1 step of the closing mode writes the three suppression
// counts, into the next three columns of "CLOSEDOMAIN": a dangling edge dropped with one end free
// counts in the first, one dropped with both ends free in the second.
TEST(CloseDomains, TheDegreeOneClosingStepWritesItsSuppressionCounts)
{
  const struct
  {
    const char* name;
    std::vector<Polygon> faces;
    std::vector<std::array<double, 4>> inactivated;
    int dangling;
    std::array<double, 3> counts;
  } cases[] = {
      {"from the bottom side",
       {{{0, 0, 0}, {20, 0, 0}, {20, 1, 0}, {20, 1.2, 0}, {0, 1.2, 0}},
        {{20, 0, 0}, {40, 0, 0}, {40, 1.2, 0}, {20, 1.2, 0}, {20, 1, 0}}},
       {{20, 1, 20, 1.2}},
       1,
       {1, 0, 0}},
      {"alone",
       {{{0, 0, 0}, {20, 0, 0}, {40, 0, 0}, {40, 0.3, 0}, {20.5, 0.3, 0}, {19.5, 0.3, 0}, {0, 0.3, 0}},
        {{0, 0.3, 0}, {19.5, 0.3, 0}, {20.5, 0.3, 0}, {40, 0.3, 0}, {40, 1.5, 0}, {0, 1.5, 0}}},
       {{0, 0.3, 19.5, 0.3}, {20.5, 0.3, 40, 0.3}},
       2,
       {0, 1, 0}},
  };
  VyrQelTraceServices::SetStatisticsActive(true);
  VyrQelStatsTraces* statistics = VyrQelTraceServices::_Stats;
  ASSERT_NE(statistics, nullptr);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(c.faces), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
    manager.GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
    for (const auto& [ax, ay, bx, by] : c.inactivated)
    {
      VyrQelTopDomain* merged = nullptr;
      ASSERT_EQ(
          built.modifier->InactivateEdge(ActiveEdgeBetween(manager, ax, ay, bx, by), merged, 0, 0, nullptr),
          S_OK);
    }
    VyrQelTopAreaManagerSimplification areas(&built.algorithms);
    ASSERT_EQ(areas.Initialize(), S_OK);
    ASSERT_EQ(areas.SuppressMicroEdgeStep(1, nullptr, 135.0, 1, 2), S_OK);
    ASSERT_EQ(DanglingInside(manager), c.dangling);

    const int before = statistics->GetMaxColumnNumber("CLOSEDOMAIN");
    EXPECT_EQ(areas.CloseDomainsAtVertices(1, "Close Domains", 2, 3, nullptr), S_OK);
    EXPECT_EQ(statistics->GetMaxColumnNumber("CLOSEDOMAIN"), before);
    EXPECT_EQ(areas.CloseDomainsAtVertices(1, "Close Domains", 1, 3, nullptr), S_OK);
    EXPECT_EQ(DanglingInside(manager), 0);
    ExpectTopologySound(manager);
    ASSERT_EQ(statistics->GetMaxColumnNumber("CLOSEDOMAIN"), before + 3);
    const char* names[] = {"NbSuppressed1", "NbSuppressed2", "NbSuppressed3"};
    for (int k = 0; k < 3; ++k)
    {
      double count = -1.0;
      int values = 0;
      EXPECT_EQ(statistics->GetColumnValue("CLOSEDOMAIN", before + 1 + k, count, &values), S_OK) << names[k];
      EXPECT_EQ(count, c.counts[k]) << names[k];
      double named = -1.0;
      EXPECT_EQ(statistics->GetColumnValue("CLOSEDOMAIN", names[k], named), S_OK) << names[k];
    }
    // The isolated-edge step writes nothing.
    EXPECT_EQ(areas.CloseDomainsAtVertices(1, "Close Domains for isolated edge", 1, 0, nullptr), S_OK);
    EXPECT_EQ(statistics->GetMaxColumnNumber("CLOSEDOMAIN"), before + 3);
  }
  VyrQelTraceServices::SetStatisticsActive(false);
}

// A junction whose only domain is left out of the simplification has nothing to close onto: the
// treatment answers and edits nothing. A missing sort list or topology fails the step at once.
TEST(CloseDomains, AJunctionWithoutProximityIsLeftAsItIs)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}},
                                                            {{20, 0, 0}, {40, 0, 0}, {40, 10, 0}, {20, 10, 0}},
                                                            {{0, 10, 0}, {20, 10, 0}, {40, 10, 0}, {40, 20, 0},
                                                             {0, 20, 0}}}),
                             5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
  VyrQelTopEdge* stem = ActiveEdgeBetween(manager, 20, 0, 20, 10);
  ASSERT_NE(stem, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  stem->GetCurrentVertices(start, end);
  VyrQelTopVertex* junction = std::fabs(start->GetPointOnSupport()->GetCoordinates()[1] - 10.0) < 1e-9 ? start : end;
  ASSERT_EQ(junction->GetDegree(0), 3);

  VyrQelHashPTab excluded;
  for (VyrQelTopologicalObject* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
    excluded.Insert(domain);
  VyrQelTopAreaOperCloseDomain oper;
  ASSERT_EQ(oper.Init(&built.algorithms, 2, 3, &excluded, nullptr), S_OK);
  EXPECT_NEAR(oper.GetMetric(junction), 20.0, 1e-6);
  VyrQelListOfTopologicalObject output;
  VyrQelListOfTopologicalObject candidates;
  ASSERT_EQ(oper.Reset(junction, &output, &candidates), S_OK);
  const int edges = built.Active(VyrQelTopologicalDimension::Edge);
  const int vertices = built.Active(VyrQelTopologicalDimension::Vertex);
  EXPECT_EQ(oper.Execute(0), S_OK);
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Edge), edges);
  EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Vertex), vertices);
  EXPECT_EQ(oper.GetExecutedCount(), 0);
  ExpectTopologySound(manager);

  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  EXPECT_EQ(areas.CloseDomainsAtVertices(1, "Close Domains", 2, 3, nullptr), E_FAIL);
}

// A hairpin crack 4.3 long whose ends lie 0.3 apart, in a domain left out of the proximity search:
// without a facing edge the crack stands in for it, faced at its far end, and the domain is closed
// there whichever end of the crack is treated.
TEST(CloseDomains, AHairpinWithoutProximityIsClosedAtItsFarEnd)
{
  for (const bool treatFirst : {true, false})
  {
    SCOPED_TRACE(treatFirst ? "the crack's first vertex" : "the crack's second vertex");
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {40, 0, 0}, {40, 5, 0}, {22, 5, 0}, {20, 5, 0}, {0, 5, 0}},
                                       {{0, 5, 0}, {20, 5, 0}, {22, 5, 0}, {22, 5.3, 0}, {20, 5.3, 0}, {0, 5.3, 0}},
                                       {{22, 5, 0}, {40, 5, 0}, {40, 5.3, 0}, {22, 5.3, 0}},
                                       {{0, 5.3, 0}, {20, 5.3, 0}, {22, 5.3, 0}, {40, 5.3, 0}, {40, 20, 0}, {0, 20, 0}}}),
        5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
    for (const auto& [ax, ay, bx, by] :
         std::vector<std::array<double, 4>>{{0, 5, 20, 5}, {22, 5, 40, 5}, {0, 5.3, 20, 5.3}, {22, 5.3, 40, 5.3}})
    {
      VyrQelTopEdge* edge = ActiveEdgeBetween(manager, ax, ay, bx, by);
      ASSERT_NE(edge, nullptr);
      VyrQelTopDomain* merged = nullptr;
      ASSERT_EQ(built.modifier->InactivateEdge(edge, merged, 0, 0, nullptr), S_OK);
    }
    for (const auto& [x, y] : std::vector<std::array<double, 2>>{{22, 5}, {22, 5.3}})
    {
      VyrQelTopVertex* corner = nullptr;
      for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
      {
        const double* p = vertex->GetPointOnSupport()->GetCoordinates();
        if (vertex->IsActive() && std::hypot(p[0] - x, p[1] - y) < 1e-6)
          corner = vertex;
      }
      ASSERT_NE(corner, nullptr);
      VyrQelTopEdgeWire* wire = nullptr;
      ASSERT_EQ(built.modifier->InactivateVertex(corner, wire, 1, nullptr), S_OK);
    }
    VyrQelTopEdge* hairpin = ActiveEdgeOfLength(manager, 4.3);
    ASSERT_NE(hairpin, nullptr);
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    hairpin->GetCurrentVertices(first, second);
    ASSERT_EQ(DanglingInside(manager), 2);
    const double area = ActiveDomainsArea(manager);

    VyrQelHashPTab excluded;
    for (VyrQelTopologicalObject* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
      excluded.Insert(domain);
    VyrQelTopAreaOperCloseDomain oper;
    ASSERT_EQ(oper.Init(&built.algorithms, 1, 3, &excluded, nullptr), S_OK);
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    VyrQelTopVertex* treated = treatFirst ? first : second;
    ASSERT_GT(oper.GetMetric(treated), 0.0);
    ASSERT_EQ(oper.Reset(treated, &output, &candidates), S_OK);
    EXPECT_EQ(oper.Execute(0), S_OK);
    ExpectTopologySound(manager);
    EXPECT_EQ(DanglingInside(manager), 0);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
  }
}

// The post steps of a run with thin areas clean the cracked plate whole: no micro edge and no
// dangling vertex inside it are left, the surface stays, the locks are released and the spatial
// grid is gone. A run without thin areas on a clean plate edits nothing.
TEST(CloseDomains, ThePostStepsCleanACrackedPlate)
{
  const double l = 0.3 * kMinimumSize;
  VyrTestBuiltTopology built(
      VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, l, 0}, {20, 20, 0}, {0, 20, 0}},
                                     {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, l, 0}}}),
      5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(built.modifier->InactivateEdge(ActiveEdgeBetween(manager, 20, l, 20, 20), merged, 0, 0, nullptr), S_OK);
  VyrQelTopEdge* bottom = ActiveEdgeBetween(manager, 0, 0, 20, 0);
  ASSERT_NE(bottom, nullptr);
  bottom->SetFlag(VyrQelTopStatus::TemporarilyLocked);
  ASSERT_EQ(DanglingInside(manager), 1);
  const double area = ActiveDomainsArea(manager);

  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  ASSERT_EQ(areas.Initialize(), S_OK);
  ASSERT_TRUE(manager.CreateGrid(manager.GetMeshSpecs()->GetMaxSize()));
  EXPECT_EQ(areas.RunPostSteps(1), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(DanglingInside(manager), 0);
  EXPECT_EQ(VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(&built.algorithms, nullptr, 0), 0);
  EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
  EXPECT_FALSE(bottom->IsFlagged(VyrQelTopStatus::TemporarilyLocked));
  EXPECT_EQ(manager.GetGrid(), nullptr);

  VyrTestBuiltTopology plain(VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}}), 5.0);
  ASSERT_EQ(plain.built, S_OK);
  plain.base.topology.SetAlgorithms(&plain.algorithms);
  plain.Manager().GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
  const int edges = plain.Active(VyrQelTopologicalDimension::Edge);
  VyrQelTopAreaManagerSimplification clean(&plain.algorithms);
  ASSERT_EQ(clean.Initialize(), S_OK);
  EXPECT_EQ(clean.RunPostSteps(0), S_OK);
  EXPECT_EQ(plain.Active(VyrQelTopologicalDimension::Edge), edges);
  ExpectTopologySound(plain.Manager());
}

namespace
{
// Answers a stop at one step number only.
class VyrTestStopAtStep : public VyrQelDebugger
{
public:
  explicit VyrTestStopAtStep(int step) : _step(step) {}
  HRESULT Poll(VyrQelDebugEvent& record) override
  {
    if (record.Step == _step)
      record.Flags |= StopAnswer;
    else
      record.Flags &= ~static_cast<std::uint32_t>(StopAnswer);
    return S_OK;
  }

private:
  int _step;
};
}  // namespace

// A stop requested after the degree-1 or the degree-2 close-domain group ends the post steps there
// with success: the crack is closed all the same, the spatial grid is gone, but the locks are kept.
TEST(CloseDomains, AStopAfterACloseDomainGroupKeepsTheLocks)
{
  const double l = 0.3 * kMinimumSize;
  for (const int group : {1, 2})
  {
    SCOPED_TRACE(group);
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, l, 0}, {20, 20, 0}, {0, 20, 0}},
                                       {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, l, 0}}}),
        5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(
        built.modifier->InactivateEdge(ActiveEdgeBetween(manager, 20, l, 20, 20), merged, 0, 0, nullptr),
        S_OK);
    VyrQelTopEdge* bottom = ActiveEdgeBetween(manager, 0, 0, 20, 0);
    ASSERT_NE(bottom, nullptr);
    bottom->SetFlag(VyrQelTopStatus::TemporarilyLocked);

    VyrQelTopAreaManagerSimplification areas(&built.algorithms);
    ASSERT_EQ(areas.Initialize(), S_OK);
    const int step = areas.GetStepNumber();
    VyrTestStopAtStep debugger(step + group);
    ASSERT_EQ(areas.SetDebugger(&debugger), S_OK);
    ASSERT_TRUE(manager.CreateGrid(manager.GetMeshSpecs()->GetMaxSize()));
    EXPECT_EQ(areas.RunPostSteps(1), S_OK);
    areas.SetDebugger(nullptr);
    EXPECT_EQ(areas.GetStepNumber(), step + group);
    ExpectTopologySound(manager);
    EXPECT_EQ(DanglingInside(manager), 0);
    EXPECT_TRUE(bottom->IsFlagged(VyrQelTopStatus::TemporarilyLocked));
    EXPECT_EQ(manager.GetGrid(), nullptr);
  }
}

// The degree-2 step merges away a vertex between two free edges when one of them is shorter than
// the minimum size, and keeps the corners whose free edges are both long (a plate of two faces:
// the loop of a one-face domain is kept whole).
TEST(CloseDomains, AVertexBesideAShortFreeEdgeIsMergedAway)
{
  VyrTestBuiltTopology built(
      VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0, 0.3, 0}},
                                     {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}}}),
      5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  const auto vertexAt = [&manager](double x, double y) {
    for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex; vertex = vertex->GetNext())
    {
      const double* p = vertex->GetPointOnSupport()->GetCoordinates();
      if (std::hypot(p[0] - x, p[1] - y) < 1e-6)
        return vertex;
    }
    return static_cast<VyrQelTopVertex*>(nullptr);
  };
  ASSERT_EQ(built.Active(VyrQelTopologicalDimension::Vertex), 7);
  const double area = ActiveDomainsArea(manager);

  VyrQelTopAreaManagerSimplification areas(&built.algorithms);
  manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
  ASSERT_EQ(areas.Initialize(), S_OK);
  ASSERT_EQ(areas.SuppressMicroEdgeStep(1, nullptr, 135.0, 1, 2), S_OK);
  ASSERT_EQ(built.Active(VyrQelTopologicalDimension::Vertex), 7);
  manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);

  EXPECT_EQ(areas.CloseDomainsAtVertices(2, "Close Domains", 2, 3, nullptr), S_OK);
  ExpectTopologySound(manager);
  const bool shortEdgeGone = !vertexAt(0, 0)->IsActive() || !vertexAt(0, 0.3)->IsActive();
  EXPECT_TRUE(shortEdgeGone);
  EXPECT_TRUE(vertexAt(40, 0)->IsActive());
  EXPECT_TRUE(vertexAt(40, 20)->IsActive());
  EXPECT_TRUE(vertexAt(0, 20)->IsActive());
  EXPECT_TRUE(vertexAt(20, 0)->IsActive());
  EXPECT_EQ(VyrQelTopAreaOperMicroEdge::WriteMicroEdgeStats(&built.algorithms, nullptr, 0), 0);
  EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
}

// A short straight edge sticking into a narrow strip is dropped without a closing: from the bottom
// side towards the top side, which it faces end on (the first kind), or lying alone along the
// strip with each end square over its own piece of the bottom side (the second kind); from the tip
// of a spike sharper than the tangency angle the first kind holds too, unless a side of the spike
// is a square fold. Neither counts as an executed closing. An edge whose other end has one more
// edge is never suppressed.
TEST(CloseDomains, AShortStraightDanglingEdgeFacingTheBoundaryIsSuppressed)
{
  struct Case
  {
    const char* name;
    std::vector<Polygon> faces;
    std::vector<std::array<double, 4>> inactivated;
    std::array<double, 4> edge;
    int kind;
  };
  const Case cases[] = {
      {"from the bottom side, end on to the top side",
       {{{0, 0, 0}, {20, 0, 0}, {20, 1, 0}, {20, 1.2, 0}, {0, 1.2, 0}},
        {{20, 0, 0}, {40, 0, 0}, {40, 1.2, 0}, {20, 1.2, 0}, {20, 1, 0}}},
       {{20, 1, 20, 1.2}},
       {20, 0, 20, 1},
       1},
      {"alone, each end square over a piece of the bottom side",
       {{{0, 0, 0}, {20, 0, 0}, {40, 0, 0}, {40, 0.3, 0}, {20.5, 0.3, 0}, {19.5, 0.3, 0}, {0, 0.3, 0}},
        {{0, 0.3, 0}, {19.5, 0.3, 0}, {20.5, 0.3, 0}, {40, 0.3, 0}, {40, 1.5, 0}, {0, 1.5, 0}}},
       {{0, 0.3, 19.5, 0.3}, {20.5, 0.3, 40, 0.3}},
       {19.5, 0.3, 20.5, 0.3},
       2},
      {"from the tip of a sharp spike, along its middle",
       {{{0, 0, 0}, {20, -2, 0}, {20, 0, 0}, {0.5, 0, 0}}, {{0, 0, 0}, {0.5, 0, 0}, {20, 0, 0}, {20, 2, 0}}},
       {{0.5, 0, 20, 0}},
       {0, 0, 0.5, 0},
       1},
      {"from the tip of a sharp spike whose side is a square fold",
       {{{0, 0, 0}, {20, -2, 0}, {20, 0, 0}, {0.5, 0, 0}},
        {{0, 0, 0}, {0.5, 0, 0}, {20, 0, 0}, {20, 2, 0}},
        {{0, 0, 0}, {0, 0, 5}, {20, -2, 5}, {20, -2, 0}}},
       {{0.5, 0, 20, 0}},
       {0, 0, 0.5, 0},
       0},
      {"the end piece of a cut side, leaving a vertex of two edges",
       {{{0, 0, 0}, {20, 0, 0}, {20, 0.5, 0}, {20, 1, 0}, {20, 1.2, 0}, {0, 1.2, 0}},
        {{20, 0, 0}, {40, 0, 0}, {40, 1.2, 0}, {20, 1.2, 0}, {20, 1, 0}, {20, 0.5, 0}}},
       {{20, 1, 20, 1.2}},
       {20, 0.5, 20, 1},
       0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(c.faces), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    // The operator's size is a hundredth of the plate's diagonal, about 0.4: the facing side lies
    // within it, the edge is shorter than five times it, and the minimum size is below both.
    manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
    manager.GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);  // flat edges are no feature lines
    for (const auto& [ax, ay, bx, by] : c.inactivated)
    {
      VyrQelTopEdge* edge = ActiveEdgeBetween(manager, ax, ay, bx, by);
      ASSERT_NE(edge, nullptr);
      VyrQelTopDomain* merged = nullptr;
      ASSERT_EQ(built.modifier->InactivateEdge(edge, merged, 0, 0, nullptr), S_OK);
    }
    VyrQelTopEdge* edge = ActiveEdgeBetween(manager, c.edge[0], c.edge[1], c.edge[2], c.edge[3]);
    ASSERT_NE(edge, nullptr);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    VyrQelTopVertex* dangling = start->GetDegree(0) == 1 ? start : end;
    ASSERT_EQ(dangling->GetDegree(0), 1);
    const double area = ActiveDomainsArea(manager);

    VyrQelTopAreaOperCloseDomain oper;
    ASSERT_EQ(oper.Init(&built.algorithms, 1, 3, nullptr, nullptr), S_OK);
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_EQ(oper.Reset(dangling, &output, &candidates), S_OK);
    // Through the operators' common interface: the vertex's metric is the length of its edge, an
    // object that is not a vertex has none, and a reset keeps the candidates bound before.
    double metric = 0.0;
    EXPECT_EQ(oper.GetMetric(dangling, metric), S_OK);
    EXPECT_NEAR(metric, edge->GetLengthOnTess(), 1e-12);
    EXPECT_EQ(oper.GetMetric(edge, metric), S_OK);
    EXPECT_EQ(metric, -1.0);
    ASSERT_EQ(oper.Reset(dangling, &output), S_OK);
    EXPECT_EQ(oper.GetCurrentObject(), dangling);
    EXPECT_EQ(oper.Execute(0), S_OK);
    ExpectTopologySound(manager);
    if (c.kind == 0)
    {
      EXPECT_EQ(oper.GetSuppressedCount(1) + oper.GetSuppressedCount(2), 0);
      continue;
    }
    EXPECT_FALSE(edge->IsActive());
    EXPECT_EQ(oper.GetSuppressedCount(c.kind), 1);
    EXPECT_EQ(oper.GetSuppressedCount(3 - c.kind), 0);
    EXPECT_EQ(oper.GetExecutedCount(), 0);
    EXPECT_EQ(output.Size(), 0);  // a suppression is not recorded as a modification
    EXPECT_EQ(DanglingInside(manager), 0);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
    // The vertex has no edge left: the operator refuses it, and logs so when run on it all the same.
    EXPECT_EQ(oper.Reset(dangling, &output), E_FAIL);
    VyrTestDevLogCapture log;
    EXPECT_EQ(oper.Execute(0), E_FAIL);
    EXPECT_EQ(log.Count("\"Invalid NULL edge\""), 1);
  }
}

// A dangling edge a little longer than the minimum size, square under the top side nearer than its
// own length and a minimum size and a half from the end of its facing edge, is not suppressed: its
// cut treatment drops it, and records that. So it is too when the facing edge is a short piece of
// the top side with both its ends that near, the side going on straight beyond them.
TEST(CloseDomains, AShortDanglingEdgeSquareNearTheEndOfItsFacingEdgeIsDropped)
{
  const struct
  {
    const char* name;
    std::vector<Polygon> faces;
  } cases[] = {
      {"one end of the facing edge near",
       {{{0, 0, 0}, {20, 0, 0}, {20, 0.85, 0}, {20, 1, 0}, {19.85, 1.1, 0}, {0, 1.1, 0}},
        {{20, 0, 0}, {40, 0, 0}, {40, 1.1, 0}, {19.85, 1.1, 0}, {20, 1, 0}, {20, 0.85, 0}}}},
      {"both ends of a short facing edge near",
       {{{0, 0, 0}, {20, 0, 0}, {20, 0.85, 0}, {20, 1, 0}, {19.85, 1.1, 0}, {0, 1.1, 0}},
        {{20, 0, 0}, {40, 0, 0}, {40, 1.1, 0}, {20.15, 1.1, 0}, {19.85, 1.1, 0}, {20, 1, 0}, {20, 0.85, 0}}}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(c.faces), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kSmallSize);
    manager.GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(built.modifier->InactivateEdge(ActiveEdgeBetween(manager, 20, 1, 19.85, 1.1), merged, 0, 0, nullptr),
              S_OK);
    VyrQelTopEdge* edge = ActiveEdgeBetween(manager, 20, 0.85, 20, 1);
    ASSERT_NE(edge, nullptr);
    VyrQelTopVertex* dangling = VertexAt(manager, 20, 1);
    ASSERT_NE(dangling, nullptr);
    ASSERT_EQ(dangling->GetDegree(0), 1);
    const double area = ActiveDomainsArea(manager);

    VyrQelTopAreaOperCloseDomain oper;
    ASSERT_EQ(oper.Init(&built.algorithms, 1, 3, nullptr, nullptr), S_OK);
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_EQ(oper.Reset(dangling, &output, &candidates), S_OK);
    EXPECT_EQ(oper.Execute(0), S_OK);
    EXPECT_FALSE(edge->IsActive());
    EXPECT_EQ(oper.GetSuppressedCount(1) + oper.GetSuppressedCount(2), 0);
    EXPECT_GT(output.Size(), 0);  // recorded, unlike a suppression
    ExpectTopologySound(manager);
    EXPECT_EQ(DanglingInside(manager), 1);  // the side's lower piece now dangles at (20, 0.85)
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
  }
}

// A split whose way to an end of the facing edge runs straight along that edge arrives at it
// flat: the closing is taken, as at an exact zero angle, whatever rounding the two directions leave
// in the arc cosine between them. The facing edge runs from the target B to A, and the vertex V
// stands beyond A on the same line (whole coordinates, so that the three stay exactly in line),
// apart from it by a notch of the boundary.
TEST(CloseDomains, AStraightWayAlongTheFacingEdgeArrivesFlat)
{
  const std::array<double, 2> ways[] = {{3, 1}, {1, 2}, {2, 5}, {5, 3}, {4, 7}, {7, 2}, {-3, 5}, {1, -3}, {-5, -4}};
  for (const auto& [p, q] : ways)
  {
    SCOPED_TRACE(testing::Message() << p << ", " << q);
    const auto at = [p, q](double along, double across) {
      return std::array<double, 3>{3.0 + p * along - q * across, 2.0 + q * along + p * across, 0.0};
    };
    const std::array<double, 3> b = at(0, 0);
    const std::array<double, 3> a = at(1, 0);
    const std::array<double, 3> v = at(2, 0);
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheet({b, a, at(1.5, 0.5), v, at(0.7, -1.5)}), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
    VyrQelTopEdge* facing = ActiveEdgeBetween(manager, b[0], b[1], a[0], a[1]);
    VyrQelTopVertex* vertex = VertexAt(manager, v[0], v[1]);
    VyrQelTopVertex* target = VertexAt(manager, b[0], b[1]);
    ASSERT_NE(facing, nullptr);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(target, nullptr);

    VyrQelTopAreaOperCloseDomain oper;
    ASSERT_EQ(oper.Init(&built.algorithms, 2, 3, nullptr, nullptr), S_OK);
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_EQ(oper.Reset(vertex, &output, &candidates), S_OK);
    EXPECT_LT(oper.GetSplitAngle(vertex, target, facing, nullptr), 1e-5);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    facing->GetCurrentVertices(start, end);
    const double near = 0.2 * kMinimumSize;
    double abscissa = start == target ? near : facing->GetLengthOnTess() - near;
    double distance = near;
    bool changed = true;
    EXPECT_EQ(oper.FindSplitTarget(facing, abscissa, distance, -1.0, changed, true), target);
    EXPECT_FALSE(changed);
  }
}

// The split angle at B needs A apart from B, with a path between them as without one: a path of
// its own length does not make up for the two vertices standing in one place.
TEST(CloseDomains, NoSplitAngleBetweenAVertexAndItself)
{
  VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}), 5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
  VyrQelTopEdge* side = ActiveEdgeBetween(manager, 0, 0, 4, 0);
  VyrQelTopEdge* other = ActiveEdgeBetween(manager, 4, 0, 4, 3);
  VyrQelTopVertex* b = VertexAt(manager, 4, 0);
  VyrQelTopVertex* a = VertexAt(manager, 0, 0);
  ASSERT_NE(side, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  VyrQelTessCurve* path = side->GetCurveOnSupport();
  ASSERT_NE(path, nullptr);

  VyrQelTopAreaOperCloseDomain oper;
  ASSERT_EQ(oper.Init(&built.algorithms, 2, 3, nullptr, nullptr), S_OK);
  VyrQelListOfTopologicalObject output;
  VyrQelListOfTopologicalObject candidates;
  ASSERT_EQ(oper.Reset(a, &output, &candidates), S_OK);
  for (VyrQelTessCurve* way : {path, static_cast<VyrQelTessCurve*>(nullptr)})
  {
    SCOPED_TRACE(way ? "with a path" : "straight");
    EXPECT_EQ(oper.GetSplitAngle(b, b, other, way), -1.0);
    EXPECT_NEAR(oper.GetSplitAngle(a, b, other, way), 90.0, 1e-6);
  }
}

// A square corner V of two inner edges stands over the plate's bottom side: nearer than 1.1 x the
// minimum size the corner is merged away, its two edges made one, and counted as a closing; farther
// it has nothing to close onto and stays.
TEST(CloseDomains, AnInnerCornerJustOverASideIsMergedAway)
{
  for (const double height : {1.05 * kMinimumSize, 1.2 * kMinimumSize})
  {
    SCOPED_TRACE(height);
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets(
            {{{0, 0, 0}, {40, 0, 0}, {40, height, 0}, {20, height, 0}, {20, 20, 0}, {0, 20, 0}},
             {{20, height, 0}, {40, height, 0}, {40, 20, 0}, {20, 20, 0}}}),
        5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
    VyrQelTopVertex* corner = VertexAt(manager, 20, height);
    ASSERT_NE(corner, nullptr);
    ASSERT_EQ(corner->GetDegree(0), 2);
    const double area = ActiveDomainsArea(manager);

    VyrQelTopAreaOperCloseDomain oper;
    ASSERT_EQ(oper.Init(&built.algorithms, 2, 3, nullptr, nullptr), S_OK);
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_GT(oper.GetMetric(corner), 0.0);
    ASSERT_EQ(oper.Reset(corner, &output, &candidates), S_OK);
    EXPECT_EQ(oper.Execute(0), S_OK);
    const bool near = height < 1.1 * kMinimumSize;
    EXPECT_EQ(corner->IsActive() == 0, near);
    EXPECT_EQ(oper.GetExecutedCount(), near ? 1 : 0);
    ExpectTopologySound(manager);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
  }
}

// An L-shaped plate cut in two along x = 10 below its inner corner X = (10, 10), the cut
// inactivated so that one domain holds both halves. From the far end V = (20, 10) of the edge that
// reaches X, the edge leaving X is visible unless the domain turns round X by more than 270
// degrees: then V lies behind it. The plate mirrored from x to -x, its faces kept facing up, runs
// its contour the other way round V and is seen alike.
TEST(CloseDomains, AnEdgeBeyondACornerOfMoreThan270DegreesIsNotVisible)
{
  const struct
  {
    const char* name;
    double tipX;  // the far end of the edge leaving X is (tipX, 20)
    bool visible;
    double side = 1.0;  // -1 mirrors the plate
  } cases[] = {
      {"corner of 243 degrees", 5.0, true},
      {"corner of 297 degrees", 15.0, false},
      {"mirrored corner of 243 degrees", 5.0, true, -1.0},
      {"mirrored corner of 297 degrees", 15.0, false, -1.0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const double k = c.side;
    std::vector<Polygon> faces = {{{0, 0, 0}, {k * 10, 0, 0}, {k * 10, 10, 0}, {k * c.tipX, 20, 0}, {0, 20, 0}},
                                  {{k * 10, 0, 0}, {k * 20, 0, 0}, {k * 20, 10, 0}, {k * 10, 10, 0}}};
    if (k < 0.0)
      for (Polygon& face : faces)
        std::reverse(face.begin(), face.end());
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(faces), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
    VyrQelTopEdge* cut = ActiveEdgeBetween(manager, k * 10, 0, k * 10, 10);
    ASSERT_NE(cut, nullptr);
    VyrQelTopDomain* domain = nullptr;
    ASSERT_EQ(built.modifier->InactivateEdge(cut, domain, 0, 0, nullptr), S_OK);
    ASSERT_NE(domain, nullptr);
    VyrQelTopEdge* reaching = ActiveEdgeBetween(manager, k * 20, 10, k * 10, 10);
    VyrQelTopEdge* leaving = ActiveEdgeBetween(manager, k * 10, 10, k * c.tipX, 20);
    ASSERT_TRUE(reaching && leaving);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    reaching->GetCurrentVertices(start, end);
    VyrQelTopVertex* far = std::fabs(start->GetPointOnSupport()->GetCoordinates()[0] - k * 20.0) < 1e-9 ? start : end;

    VyrQelTopAreaOperCloseDomain oper;
    ASSERT_EQ(oper.Init(&built.algorithms, 2, 3, nullptr, nullptr), S_OK);
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_EQ(oper.Reset(far, &output, &candidates), S_OK);
    EXPECT_EQ(oper.CheckVisibility(domain, leaving), c.visible);
  }
}

// A crack from the bottom of a 40 x 20 plate up to its tip T = (20, 10) holds an inactive vertex at
// y = 3. Cutting the crack at a distance from T takes that vertex when it lies within the distance
// (mode 1) or at the place of the cut (mode 2), and otherwise cuts the crack anew; the piece at T is
// inactivated and the rest of the crack is the answer. A cut beyond the crack or at its very end, or
// from a vertex that does not end it, makes nothing.
TEST(CloseDomains, ACrackCutNearItsTipLeavesTheRestActiveAndTakesAnInactiveVertexThere)
{
  const struct
  {
    const char* name;
    int mode;
    double distance;
    double cutY;  // where the new vertex stands; < 0: nothing is done
    bool fromFarCorner;
  } cases[] = {
      {"mode 1, the inactive vertex within the distance", 1, 8.0, 3.0, false},
      {"mode 1, the inactive vertex beyond the distance", 1, 5.0, 5.0, false},
      {"mode 2, the inactive vertex at the cut", 2, 7.05, 3.0, false},
      {"mode 2, the inactive vertex away from the cut", 2, 5.0, 5.0, false},
      {"beyond the crack", 2, 11.0, -1.0, false},
      {"at the end of the crack", 2, 1e-6, -1.0, false},
      {"from a vertex off the crack", 2, 5.0, -1.0, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets(
            {{{0, 0, 0}, {20, 0, 0}, {20, 3, 0}, {20, 10, 0}, {20, 20, 0}, {0, 20, 0}},
             {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, 10, 0}, {20, 3, 0}}}),
        5.0);
    VyrQelTopEdge* above = nullptr;
    VyrQelTopDomain* merged = nullptr;
    ASSERT_NO_FATAL_FAILURE(SwitchOffJoiningEdge(built, 10, 20, above, merged));
    VyrQelTopManager& manager = built.Manager();
    VyrQelTopVertex* inner = VertexAt(manager, 20, 3);
    VyrQelTopVertex* tip = VertexAt(manager, 20, 10);
    VyrQelTopVertex* corner = VertexAt(manager, 0, 0);
    VyrQelTopVertex* far = VertexAt(manager, 40, 20);
    ASSERT_TRUE(inner && tip && corner && far);
    VyrQelTopEdgeWire* crack = nullptr;
    ASSERT_EQ(built.modifier->InactivateVertex(inner, crack, 1, nullptr), S_OK);
    ASSERT_NE(crack, nullptr);
    ASSERT_FALSE(inner->IsActive());
    ASSERT_EQ(tip->GetDegree(0), 1);
    const int vertices = manager.GetNumberOfVertex();
    const double area = ActiveDomainsArea(manager);

    // The treatment of a plate corner, which has nothing to close onto, binds it for the cuts.
    VyrQelTopAreaOperCloseDomain oper;
    ASSERT_EQ(oper.Init(&built.algorithms, 2, 3, nullptr, nullptr), S_OK);
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_EQ(oper.Reset(corner, &output, &candidates), S_OK);
    ASSERT_EQ(oper.Execute(0), S_OK);
    ASSERT_TRUE(corner->IsActive());
    ASSERT_TRUE(crack->IsActive());

    VyrQelTopVertex* made = nullptr;
    VyrQelTopEdge* dropped = nullptr;
    VyrQelTopEdge* rest =
        oper.CutEdgeNearVertex(c.mode, crack, c.fromFarCorner ? far : tip, c.distance, &made, &dropped);
    if (c.cutY < 0.0)
    {
      EXPECT_EQ(rest, nullptr);
      EXPECT_EQ(made, nullptr);
      EXPECT_EQ(dropped, nullptr);
      EXPECT_TRUE(crack->IsActive());
      EXPECT_FALSE(inner->IsActive());
      EXPECT_EQ(manager.GetNumberOfVertex(), vertices);
      continue;
    }
    ASSERT_TRUE(rest && made && dropped);
    double xyz[3];
    made->GetCurrentCoor(xyz);
    EXPECT_NEAR(xyz[0], 20.0, 1e-6);
    EXPECT_NEAR(xyz[1], c.cutY, 1e-6);
    EXPECT_EQ(made == inner, c.cutY == 3.0);
    EXPECT_EQ(manager.GetNumberOfVertex(), vertices + (made == inner ? 0 : 1));
    EXPECT_TRUE(made->IsActive());
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    dropped->GetCurrentVertices(a, b);
    EXPECT_TRUE((a == tip && b == made) || (a == made && b == tip));
    EXPECT_FALSE(dropped->IsActive());
    rest->GetCurrentVertices(a, b);
    EXPECT_TRUE(a == made || b == made);
    EXPECT_FALSE(a == tip || b == tip);
    EXPECT_TRUE(rest->IsActive());
    EXPECT_NEAR(rest->GetLengthOnTess(), c.cutY, 1e-6);
    ExpectTopologySound(manager);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
  }
}

// Two T-junctions face each other across a strip between y = 10 and y = 10 + gap: the lower one V
// at x = 20 with its stem down, the upper one Y at x = 20 + offset with its stem up. V, of degree
// 3, is closed across the strip: onto Y by a new edge when Y stands within a tenth of the minimum
// size of the nearest point, else by a split of the facing edge when that edge lies within a
// quarter of the minimum size; otherwise the strip stays as it is. A Y without its stem, of two
// edges, is neither joined nor split onto.
TEST(CloseDomains, AJunctionFacingAnotherAcrossAStripIsJoinedToItOrSplitsTheStrip)
{
  const struct
  {
    const char* name;
    double gap;
    double offset;
    bool closed;
    bool ontoY;
    bool stem = true;  // of Y
  } cases[] = {
      {"the facing junction near the nearest point", 0.25, 0.025, true, true},
      {"the facing junction at the nearest point", 0.25, 0.0, true, true},
      {"the facing junction beyond a tenth of the minimum size", 0.25, 0.06, false, false},
      {"no junction near, the strip narrow", 0.1, 5.0, true, false},
      {"no junction near, the strip wider", 0.25, 5.0, false, false},
      {"a facing vertex of two edges near the nearest point, the strip narrow", 0.1, 0.025, false, false, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const double top = 10.0 + c.gap;
    const double x = 20.0 + c.offset;
    std::vector<Polygon> faces = {{{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}},
                                  {{20, 0, 0}, {40, 0, 0}, {40, 10, 0}, {20, 10, 0}},
                                  {{0, 10, 0}, {20, 10, 0}, {40, 10, 0}, {40, top, 0}, {x, top, 0}, {0, top, 0}}};
    if (c.stem)
      faces.insert(faces.end(), {{{0, top, 0}, {x, top, 0}, {x, 20, 0}, {0, 20, 0}},
                                 {{x, top, 0}, {40, top, 0}, {40, 20, 0}, {x, 20, 0}}});
    else
      faces.push_back({{0, top, 0}, {x, top, 0}, {40, top, 0}, {40, 20, 0}, {0, 20, 0}});
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(faces), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
    VyrQelTopVertex* v = VertexAt(manager, 20, 10);
    VyrQelTopVertex* y = VertexAt(manager, x, top);
    ASSERT_TRUE(v && y);
    ASSERT_EQ(v->GetDegree(0), 3);
    ASSERT_EQ(y->GetDegree(0), c.stem ? 3 : 2);
    const int domains = built.Active(VyrQelTopologicalDimension::Domain);
    const double area = ActiveDomainsArea(manager);

    VyrQelTopAreaOperCloseDomain oper;
    ASSERT_EQ(oper.Init(&built.algorithms, 2, 3, nullptr, nullptr), S_OK);
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_EQ(oper.Reset(v, &output, &candidates), S_OK);
    oper.Execute(0);
    ExpectTopologySound(manager);
    EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), c.closed ? domains + 1 : domains);
    EXPECT_EQ(ActiveEdgeBetween(manager, 20, 10, x, top) != nullptr, c.ontoY);
    if (c.closed && !c.ontoY)
    {
      EXPECT_NE(ActiveEdgeBetween(manager, 20, 10, 20, top), nullptr);
    }
    EXPECT_EQ(v->GetDegree(0), c.closed ? 4 : 3);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
  }
}

// A crack of length l from the bottom of a 40 x 20 plate, at a mesh size of 5: its tip faces the
// bottom at the distance l. Within half the minimum size the crack is a micro edge and goes; beyond
// it, a crack shorter than twice the minimum size from a junction goes by the check of its start;
// both are counted as executed closings. A longer crack is left to the closing split, which also
// takes it out here, but counts no closing.
TEST(CloseDomains, AShortCrackFromAJunctionGoesAsAMicroEdgeOrByItsStart)
{
  const struct
  {
    double length;
    int executed;
  } cases[] = {{0.1, 1}, {0.2, 1}, {0.3, 1}, {0.8, 1}, {1.2, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.length);
    const double l = c.length;
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, l, 0}, {20, 20, 0}, {0, 20, 0}},
                                       {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, l, 0}}}),
        5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
    manager.GetMeshSpecs()->SetDebugTopologySize(5.0);
    VyrQelTopEdge* above = ActiveEdgeBetween(manager, 20, l, 20, 20);
    ASSERT_NE(above, nullptr);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(built.modifier->InactivateEdge(above, merged, 0, 0, nullptr), S_OK);
    VyrQelTopVertex* tip = VertexAt(manager, 20, l);
    ASSERT_NE(tip, nullptr);
    ASSERT_EQ(tip->GetDegree(0), 1);
    ASSERT_EQ(VertexAt(manager, 20, 0)->GetDegree(0), 3);
    const double area = ActiveDomainsArea(manager);

    VyrQelTopAreaOperCloseDomain oper;
    ASSERT_EQ(oper.Init(&built.algorithms, 1, 3, nullptr, nullptr), S_OK);
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_EQ(oper.Reset(tip, &output, &candidates), S_OK);
    EXPECT_EQ(oper.Execute(0), S_OK);
    EXPECT_EQ(oper.GetExecutedCount(), c.executed);
    EXPECT_EQ(oper.GetSuppressedCount(1) + oper.GetSuppressedCount(2), 0);
    EXPECT_EQ(ActiveEdgeBetween(manager, 20, 0, 20, l), nullptr);
    EXPECT_EQ(DanglingInside(manager), 0);
    EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), 1);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
    ExpectTopologySound(manager);
  }
}

// An isolated edge whose end lies inside the layers around a hole is trimmed back to the band's
// edge: dropped when the band reaches past its whole length, left when it reaches in by less than
// a hundredth of the band, else cut at the band's edge, and the rest dropped too when it is shorter
// than the minimum size. The cut is made at the end that lies in the band, whichever end is being
// treated. Arguments outside the band change nothing.
TEST(CloseDomains, AnIsolatedEdgeIsTrimmedToTheBandItReachesInto)
{
  struct Case
  {
    const char* name;
    bool facing;
    double distance, band;
    bool trimmed;
    std::vector<std::array<double, 4>> active;  // the pieces of the crack left in use
    double endX = 20.0;                         // the end of the crack in the band
  } cases[] = {
      {"no facing edge", false, 1.0, 2.0, false, {{20, 10, 24, 10}}},
      {"outside the band", true, 2.0, 2.0, false, {{20, 10, 24, 10}}},
      {"a negative distance", true, -1.0, 2.0, false, {{20, 10, 24, 10}}},
      {"a band past the whole edge", true, 1.0, 6.0, true, {}},
      {"a band reaching in by a hair", true, 9.995, 10.0, true, {{20, 10, 24, 10}}},
      {"a band reaching in by 1", true, 9.0, 10.0, true, {{21, 10, 24, 10}}},
      {"a band reaching in by 1 at the far end", true, 9.0, 10.0, true, {{20, 10, 23, 10}}, 24.0},
      {"a band leaving less than the minimum size", true, 6.2, 10.0, true, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets(
            {{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {24, 10, 0}, {20, 10, 0}, {0, 10, 0}},
             {{0, 10, 0}, {20, 10, 0}, {24, 10, 0}, {40, 10, 0}, {40, 20, 0}, {0, 20, 0}}}),
        5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
    for (const auto& [ax, ay, bx, by] : std::vector<std::array<double, 4>>{{0, 10, 20, 10}, {24, 10, 40, 10}})
    {
      VyrQelTopDomain* merged = nullptr;
      ASSERT_EQ(
          built.modifier->InactivateEdge(ActiveEdgeBetween(manager, ax, ay, bx, by), merged, 0, 0, nullptr),
          S_OK);
    }
    VyrQelTopVertex* end = VertexAt(manager, 20, 10);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->GetDegree(0), 1);
    VyrQelTopEdge* facing = ActiveEdgeBetween(manager, 0, 0, 40, 0);
    ASSERT_NE(facing, nullptr);

    VyrQelTopAreaOperCloseDomain oper;
    ASSERT_EQ(oper.Init(&built.algorithms, 1, 0, nullptr, nullptr), S_OK);
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_EQ(oper.Reset(end, &output, &candidates), S_OK);
    // Without layers around, the crack, longer than five minimum sizes, is left by the treatment,
    // which binds its end.
    ASSERT_EQ(oper.Execute(0), S_OK);
    ASSERT_NE(ActiveEdgeBetween(manager, 20, 10, 24, 10), nullptr);
    VyrQelTopVertex* inBand = VertexAt(manager, c.endX, 10);
    ASSERT_NE(inBand, nullptr);
    EXPECT_EQ(oper.TrimEdgeInLayer(c.facing ? facing : nullptr, c.distance, c.band, inBand), c.trimmed);
    ExpectTopologySound(manager);
    int pieces = 0;
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge;
         edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetCurrentVertices(a, b);
      double p[3];
      double q[3];
      if (!edge->IsActive() || !edge->IsExternal() || !a || !b)
        continue;
      a->GetCurrentCoor(p);
      b->GetCurrentCoor(q);
      if (std::fabs(p[1] - 10.0) < 1e-9 && std::fabs(q[1] - 10.0) < 1e-9)
        ++pieces;
    }
    EXPECT_EQ(pieces, static_cast<int>(c.active.size()));
    for (const auto& [ax, ay, bx, by] : c.active)
      EXPECT_NE(ActiveEdgeBetween(manager, ax, ay, bx, by), nullptr) << ax << " " << bx;
  }
}

// A peak of the boundary between two faces, a vertex V of two edges at (20, 20 - gap), under the
// top side of a 40 x 20 plate; the top side may hold a vertex Y near the foot of V, active or not.
// V, within 1.1 x the minimum size of the top side, is treated: when its corner is sharper than 60
// degrees it is closed onto the top side (cut at the foot, or at Y when Y is near enough), unless
// it lies more than the minimum size away; when its corner is wider it is merged away, and Y with
// it when Y lies within the minimum size of V or V itself more than the minimum size from the top
// side. An inactive Y activated for a closing that is not made is inactivated again.
TEST(CloseDomains, APeakUnderTheTopSideIsClosedOntoItOrMergedAway)
{
  struct Case
  {
    const char* name;
    double halfWidth;  // of the peak's base, 9.6 - gap below V: 5 gives 55 degrees, 10 gives 92
    double gap;
    double topX;       // Y at (topX, 20), none when 0
    bool inactiveTop;
    int edges, vertices;  // the change of the active counts
    int executed;
    bool peakActive, topActive, closedToTop;
  } cases[] = {
      {"sharp, cut at the foot", 5, 0.4, 0, false, 2, 1, 1, true, true, false},
      {"sharp, beyond the minimum size", 5, 0.52, 0, false, 0, 0, 0, true, true, false},
      {"sharp, onto a near end of the top side", 5, 0.4, 20.2, false, 1, 0, 1, true, true, true},
      {"sharp, onto an inactive vertex of the top side", 5, 0.4, 20.02, true, 2, 1, 1, true, true, true},
      {"sharp, an inactive vertex and beyond the minimum size", 5, 0.52, 20.02, true, 0, 0, 0, true, false, false},
      {"wide, with a near end of the top side", 10, 0.4, 20.2, false, -2, -2, 1, false, false, false},
      {"wide, beyond the minimum size from the top side", 10, 0.52, 20.45, false, -2, -2, 1, false, false, false},
      {"wide, at the minimum size from the top side", 10, 0.5, 20.45, false, -1, -1, 1, false, true, false},
      {"wide, an inactive vertex and beyond the minimum size", 10, 0.52, 20.02, true, -1, -1, 1, false, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const double peak = 20.0 - c.gap;
    const double left = 20.0 - c.halfWidth;
    const double right = 20.0 + c.halfWidth;
    Polygon upper{{0, 10, 0}, {left, 10, 0}, {20, peak, 0}, {right, 10, 0}, {40, 10, 0}, {40, 20, 0}};
    if (c.topX > 0.0)
      upper.push_back({c.topX, 20, 0});
    upper.push_back({0, 20, 0});
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets(
            {{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {right, 10, 0}, {20, peak, 0}, {left, 10, 0}, {0, 10, 0}}, upper}),
        5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
    VyrQelTopVertex* vertex = VertexAt(manager, 20, peak);
    ASSERT_NE(vertex, nullptr);
    ASSERT_EQ(vertex->GetDegree(0), 2);
    VyrQelTopVertex* top = c.topX > 0.0 ? VertexAt(manager, c.topX, 20) : nullptr;
    if (c.inactiveTop)
    {
      VyrQelTopEdgeWire* wire = nullptr;
      ASSERT_EQ(built.modifier->InactivateVertex(top, wire, 1, nullptr), S_OK);
    }
    const int edges = built.Active(VyrQelTopologicalDimension::Edge);
    const int vertices = built.Active(VyrQelTopologicalDimension::Vertex);
    const double area = ActiveDomainsArea(manager);

    VyrQelTopAreaOperCloseDomain oper;
    ASSERT_EQ(oper.Init(&built.algorithms, 2, 3, nullptr, nullptr), S_OK);
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_EQ(oper.Reset(vertex, &output, &candidates), S_OK);
    EXPECT_EQ(oper.Execute(0), S_OK);
    EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Edge) - edges, c.edges);
    EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Vertex) - vertices, c.vertices);
    EXPECT_EQ(oper.GetExecutedCount(), c.executed);
    EXPECT_EQ(vertex->IsActive() != 0, c.peakActive);
    if (top)
    {
      EXPECT_EQ(top->IsActive() != 0, c.topActive);
    }
    if (c.closedToTop)
    {
      EXPECT_NE(ActiveEdgeBetween(manager, 20, peak, c.topX, 20), nullptr);
    }
    else if (c.edges == 2)
    {
      EXPECT_NE(ActiveEdgeBetween(manager, 20, peak, 20, 20), nullptr);
    }
    ExpectTopologySound(manager);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
  }
}

// A sharp peak V = (20, 19.6) of the boundary between two faces, 0.2 under an isolated crack 0.95
// long: the closing cuts the crack at V's foot and drops both its pieces, shorter than 1.01 x the
// minimum size, so that no closing edge is made. On a solid topology nothing more is done; on a
// sheet with its border, V's first edge goes into the output list for another attempt, and on
// the last attempt each edge of V is cut one element length from V and the piece at V dropped.
TEST(CloseDomains, APeakWhoseClosingDropsTheFacingCrackIsTriedAgainOrCutFree)
{
  constexpr double peak = 19.6;
  constexpr double a = 19.525;
  constexpr double b = 20.475;
  const struct
  {
    const char* name;
    int externalContours;
    bool lastAttempt;
  } cases[] = {
      {"a solid topology", -1, false},
      {"a sheet, first attempt", 1, false},
      {"a sheet, last attempt", 1, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets(
            {{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {25, 10, 0}, {20, peak, 0}, {15, 10, 0}, {0, 10, 0}},
             {{0, 10, 0}, {15, 10, 0}, {20, peak, 0}, {25, 10, 0}, {40, 10, 0}, {40, 19.8, 0}, {b, 19.8, 0},
              {a, 19.8, 0}, {0, 19.8, 0}},
             {{0, 19.8, 0}, {a, 19.8, 0}, {b, 19.8, 0}, {40, 19.8, 0}, {40, 20, 0}, {0, 20, 0}}}),
        5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
    for (const auto& [ax, ay, bx, by] : std::vector<std::array<double, 4>>{{0, 19.8, a, 19.8}, {b, 19.8, 40, 19.8}})
    {
      VyrQelTopDomain* merged = nullptr;
      ASSERT_EQ(
          built.modifier->InactivateEdge(ActiveEdgeBetween(manager, ax, ay, bx, by), merged, 0, 0, nullptr),
          S_OK);
    }
    manager.SetNumberOfExternalContours(c.externalContours);
    VyrQelTopVertex* vertex = VertexAt(manager, 20, peak);
    ASSERT_NE(vertex, nullptr);
    VyrQelTopEdge* sides[2] = {ActiveEdgeBetween(manager, 20, peak, 15, 10), ActiveEdgeBetween(manager, 20, peak, 25, 10)};
    ASSERT_TRUE(sides[0] && sides[1]);
    const double area = ActiveDomainsArea(manager);

    VyrQelTopAreaOperCloseDomain oper;
    ASSERT_EQ(oper.Init(&built.algorithms, 2, 3, nullptr, nullptr), S_OK);
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_EQ(oper.Reset(vertex, &output, &candidates), S_OK);
    VyrQelListOfTopologicalObject before;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, before, 0, 0);
    VyrQelTopologicalObject* first = nullptr;
    for (VyrQelTopologicalObject* edge : before)
      if (!first && static_cast<VyrQelTopEdge*>(edge)->IsActive())
        first = edge;
    oper.SetLastAttempt(c.lastAttempt);
    EXPECT_EQ(oper.Execute(0), S_OK);
    EXPECT_EQ(oper.GetExecutedCount(), 0);
    ExpectTopologySound(manager);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
    // The crack is gone and nothing reaches up from V.
    int current = 0;
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (!edge->IsActive() || !edge->IsExternal() || !start || !end)
        continue;
      ++current;
      double p[3];
      double q[3];
      start->GetCurrentCoor(p);
      end->GetCurrentCoor(q);
      EXPECT_FALSE(std::fabs(p[1] - 19.8) < 1e-9 && std::fabs(q[1] - 19.8) < 1e-9) << edge->GetTag();
      EXPECT_FALSE(start == vertex && q[1] > peak) << edge->GetTag();
      EXPECT_FALSE(end == vertex && p[1] > peak) << edge->GetTag();
    }
    EXPECT_EQ(current, 12);
    if (!c.lastAttempt)
    {
      EXPECT_EQ(vertex->GetDegree(0), 2);
      EXPECT_EQ(output.Contains(first) != 0, c.externalContours > 0);
      continue;
    }
    // Each side is cut length / (nodes + 1) from V; the pieces at V are dropped.
    EXPECT_EQ(vertex->GetDegree(0), 0);
    const double length = sides[0]->GetLengthOnTess();
    const double size = manager.GetMeshSpecs()->GetMaxSize();
    const double step = length / (VyrQelMath::ComputeNumberOfNode(length, size) + 1);
    ASSERT_GT(step, 0.1);
    const double rise = 9.6 / length;
    const double across = 5.0 / length;
    EXPECT_NE(ActiveEdgeBetween(manager, 20 - across * step, peak - rise * step, 15, 10), nullptr);
    EXPECT_NE(ActiveEdgeBetween(manager, 20 + across * step, peak - rise * step, 25, 10), nullptr);
  }
}

// An isolated crack 0.8 long across the middle of a 40 x 20 plate, nearer to nothing than to its
// own far end: each end faces the other. When the straight way between its ends runs along the
// crack within 0.2 x the minimum size (0.25 here) it is dropped as a suppression of the second
// kind, not as a closing; a crack bent farther from that way is not suppressed.
TEST(CloseDomains, AnIsolatedCrackWhoseEndsFaceEachOtherIsSuppressedWhenStraight)
{
  const struct
  {
    const char* name;
    double bend;  // of the crack's middle from the straight way
    bool suppressed;
  } cases[] = {
      {"straight", 0.0, true},
      {"bent within the tolerance", 0.02, true},
      {"bent beyond the tolerance", 0.08, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const double y = 10.0 + c.bend;
    Polygon lower{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {20.4, 10, 0}};
    Polygon upper{{0, 10, 0}, {19.6, 10, 0}};
    if (c.bend > 0.0)
    {
      lower.push_back({20, y, 0});
      upper.push_back({20, y, 0});
    }
    lower.insert(lower.end(), {{19.6, 10, 0}, {0, 10, 0}});
    upper.insert(upper.end(), {{20.4, 10, 0}, {40, 10, 0}, {40, 20, 0}, {0, 20, 0}});
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets({lower, upper}), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(0.25);
    manager.GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
    for (const auto& [ax, ay, bx, by] : std::vector<std::array<double, 4>>{{0, 10, 19.6, 10}, {20.4, 10, 40, 10}})
    {
      VyrQelTopDomain* merged = nullptr;
      ASSERT_EQ(
          built.modifier->InactivateEdge(ActiveEdgeBetween(manager, ax, ay, bx, by), merged, 0, 0, nullptr),
          S_OK);
    }
    if (c.bend > 0.0)
    {
      VyrQelTopEdgeWire* wire = nullptr;
      ASSERT_EQ(built.modifier->InactivateVertex(VertexAt(manager, 20, y), wire, 1, nullptr), S_OK);
    }
    ASSERT_NE(ActiveEdgeBetween(manager, 19.6, 10, 20.4, 10), nullptr);
    VyrQelTopVertex* end = VertexAt(manager, 19.6, 10);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->GetDegree(0), 1);

    VyrQelTopAreaOperCloseDomain oper;
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_NO_FATAL_FAILURE(CloseOnce(built.algorithms, end, oper, output, candidates));
    EXPECT_EQ(oper.GetSuppressedCount(2), c.suppressed ? 1 : 0);
    EXPECT_EQ(oper.GetSuppressedCount(1), 0);
    if (c.suppressed)
    {
      EXPECT_EQ(ActiveEdgeBetween(manager, 19.6, 10, 20.4, 10), nullptr);
      EXPECT_EQ(oper.GetExecutedCount(), 0);
    }
    ExpectTopologySound(manager);
  }
}

// Two cracks of a 40 x 20 plate end at V = (20, 10) and Y = (20.3, 10.4), 0.5 apart; V faces Y.
// When Y is still waiting for its own treatment and something else lies nearer to Y than V does
// (the top side 0.2 above it), V is left for Y to close: nothing is edited and V's edge goes into
// the output list. Otherwise V is closed onto Y and merged away, the two cracks becoming one.
TEST(CloseDomains, ADanglingEndFacingAnotherLeavesItToCloseOnItsOwnWhenThatOneHasANearerBoundary)
{
  const struct
  {
    const char* name;
    double top;
    bool pending;
    bool left;  // V left for Y
  } cases[] = {
      {"Y pending, the top side nearer to Y", 10.6, true, true},
      {"Y treated already", 10.6, false, false},
      {"Y pending, the top side far", 20.0, true, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets(
            {{{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {20.3, 10.4, 0}, {40, 10.4, 0}, {40, c.top, 0}, {0, c.top, 0}},
             {{20, 0, 0}, {40, 0, 0}, {40, 10.4, 0}, {20.3, 10.4, 0}, {20, 10, 0}}}),
        5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(0.25);
    manager.GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(
        built.modifier->InactivateEdge(ActiveEdgeBetween(manager, 20, 10, 20.3, 10.4), merged, 0, 0, nullptr),
        S_OK);
    VyrQelTopVertex* vertex = VertexAt(manager, 20, 10);
    VyrQelTopVertex* other = VertexAt(manager, 20.3, 10.4);
    ASSERT_TRUE(vertex && other);
    ASSERT_EQ(vertex->GetDegree(0), 1);
    ASSERT_EQ(other->GetDegree(0), 1);
    VyrQelTopEdge* crack = ActiveEdgeBetween(manager, 20, 0, 20, 10);
    ASSERT_NE(crack, nullptr);
    const int edges = built.Active(VyrQelTopologicalDimension::Edge);
    const double area = ActiveDomainsArea(manager);

    VyrQelTopAreaOperCloseDomain oper;
    ASSERT_EQ(oper.Init(&built.algorithms, 1, 3, nullptr, nullptr), S_OK);
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    candidates.Append(vertex);
    if (c.pending)
      candidates.Append(other);
    ASSERT_GT(oper.GetMetric(vertex), 0.0);
    ASSERT_EQ(oper.Reset(vertex, &output, &candidates), S_OK);
    EXPECT_EQ(oper.Execute(0), S_OK);
    ExpectTopologySound(manager);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
    if (c.left)
    {
      EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Edge), edges);
      EXPECT_EQ(vertex->GetDegree(0), 1);
      EXPECT_EQ(output.Size(), 1);
      EXPECT_TRUE(output.Contains(crack));
      EXPECT_EQ(oper.GetExecutedCount(), 0);
      continue;
    }
    EXPECT_FALSE(vertex->IsActive());
    EXPECT_EQ(other->GetDegree(0), 2);
    EXPECT_EQ(oper.GetExecutedCount(), 1);
  }
}

// A dangling end V = (20, 10.6) whose edge, 0.6 long, reaches a vertex Y = (20, 10) of two edges:
// V faces Y. When Y's other edge runs on straight, Y is merged away and V's edge made one with it;
// when it turns by 90 degrees, V's edge is dropped.
TEST(CloseDomains, ADanglingEdgeReachingAVertexOfTwoEdgesIsMergedWithTheNextOrDropped)
{
  for (const bool straight : {true, false})
  {
    SCOPED_TRACE(straight ? "straight on" : "turning");
    std::vector<Polygon> faces;
    if (straight)
      faces = {{{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {20, 10.6, 0}, {20, 20, 0}, {0, 20, 0}},
               {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, 10.6, 0}, {20, 10, 0}}};
    else
      faces = {{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {20, 10, 0}, {20, 10.6, 0}, {20, 20, 0}, {0, 20, 0}},
               {{20, 10, 0}, {40, 10, 0}, {40, 20, 0}, {20, 20, 0}, {20, 10.6, 0}}};
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(faces), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(0.25);
    manager.GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(built.modifier->InactivateEdge(ActiveEdgeBetween(manager, 20, 10.6, 20, 20), merged, 0, 0, nullptr),
              S_OK);
    VyrQelTopVertex* vertex = VertexAt(manager, 20, 10.6);
    VyrQelTopVertex* corner = VertexAt(manager, 20, 10);
    ASSERT_TRUE(vertex && corner);
    ASSERT_EQ(vertex->GetDegree(0), 1);
    ASSERT_EQ(corner->GetDegree(0), 2);
    const int edges = built.Active(VyrQelTopologicalDimension::Edge);
    const double area = ActiveDomainsArea(manager);

    VyrQelTopAreaOperCloseDomain oper;
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_NO_FATAL_FAILURE(CloseOnce(built.algorithms, vertex, oper, output, candidates));
    ExpectTopologySound(manager);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
    EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Edge), edges - 1);
    EXPECT_EQ(corner->IsActive() == 0, straight);
    EXPECT_EQ(vertex->IsActive() != 0, straight);
    if (straight)
    {
      EXPECT_EQ(vertex->GetDegree(0), 1);
      EXPECT_NE(ActiveEdgeOfLength(manager, 10.6), nullptr);
    }
    else
    {
      EXPECT_EQ(corner->GetDegree(0), 1);
    }
    EXPECT_EQ(oper.GetExecutedCount(), 0);
  }
}

// A crack from W = (wx, 10.3) to its dangling end V = (21, 10.3) runs 0.3 over the bottom side,
// whose piece P = (20, 10)-(40, 10) starts at N = (20, 10): V faces P squarely, 1 from N. The
// crack is cut over N and the piece out to V dropped; when the cut would leave less than twice the
// minimum size towards W, the whole crack is dropped.
TEST(CloseDomains, ADanglingEdgeRunningOverTheEndOfItsFacingEdgeIsCutThere)
{
  constexpr double minimum = 0.6;
  for (const double wx : {15.0, 19.5})
  {
    SCOPED_TRACE(wx);
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets(
            {{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {20, 10, 0}, {0, 10, 0}},
             {{0, 10, 0}, {20, 10, 0}, {40, 10, 0}, {40, 10.3, 0}, {21, 10.3, 0}, {wx, 10.3, 0}, {0, 10.3, 0}},
             {{0, 10.3, 0}, {wx, 10.3, 0}, {wx, 20, 0}, {0, 20, 0}},
             {{wx, 10.3, 0}, {21, 10.3, 0}, {40, 10.3, 0}, {40, 20, 0}, {wx, 20, 0}}}),
        5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(minimum);
    manager.GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
    for (const auto& [ax, ay, bx, by] : std::vector<std::array<double, 4>>{{0, 10.3, wx, 10.3}, {21, 10.3, 40, 10.3}})
    {
      VyrQelTopDomain* merged = nullptr;
      ASSERT_EQ(
          built.modifier->InactivateEdge(ActiveEdgeBetween(manager, ax, ay, bx, by), merged, 0, 0, nullptr),
          S_OK);
    }
    VyrQelTopVertex* vertex = VertexAt(manager, 21, 10.3);
    ASSERT_NE(vertex, nullptr);
    ASSERT_EQ(vertex->GetDegree(0), 1);
    ASSERT_EQ(VertexAt(manager, wx, 10.3)->GetDegree(0), 2);
    const double area = ActiveDomainsArea(manager);

    VyrQelTopAreaOperCloseDomain oper;
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_NO_FATAL_FAILURE(CloseOnce(built.algorithms, vertex, oper, output, candidates));
    ExpectTopologySound(manager);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
    EXPECT_EQ(vertex->GetDegree(0), 0);
    VyrQelTopVertex* over = VertexAt(manager, 20, 10.3);
    VyrQelTopVertex* start = VertexAt(manager, wx, 10.3);
    ASSERT_NE(start, nullptr);
    if (wx < 19.0)
    {
      ASSERT_NE(over, nullptr);
      EXPECT_EQ(over->GetDegree(0), 1);
      EXPECT_EQ(start->GetDegree(0), 2);
      EXPECT_NE(ActiveEdgeOfLength(manager, 20.0 - wx), nullptr);
    }
    else
    {
      EXPECT_EQ(over, nullptr);
      EXPECT_EQ(start->GetDegree(0), 1);
    }
  }
}

// A crack from the bottom of a plate to V = (20, 10), 0.8 under the top side, holds an inactive
// vertex I at (20, 10 - gap). Within 0.2 x the minimum size of V, I is activated and the piece
// out to V dropped, counted as a closing; farther, I is left inactive by the start treatment.
TEST(CloseDomains, ADanglingEdgeIsTrimmedAtAnInactiveVertexNearItsEnd)
{
  constexpr double minimum = 0.6;
  for (const double gap : {0.1, 0.2})
  {
    SCOPED_TRACE(gap);
    const double iy = 10.0 - gap;
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, iy, 0}, {20, 10, 0}, {20, 10.8, 0}, {0, 10.8, 0}},
                                       {{20, 0, 0}, {40, 0, 0}, {40, 10.8, 0}, {20, 10.8, 0}, {20, 10, 0}, {20, iy, 0}}}),
        5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(minimum);
    manager.GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(built.modifier->InactivateEdge(ActiveEdgeBetween(manager, 20, 10, 20, 10.8), merged, 0, 0, nullptr),
              S_OK);
    VyrQelTopVertex* inner = VertexAt(manager, 20, iy);
    ASSERT_NE(inner, nullptr);
    VyrQelTopEdgeWire* wire = nullptr;
    ASSERT_EQ(built.modifier->InactivateVertex(inner, wire, 1, nullptr), S_OK);
    ASSERT_FALSE(inner->IsActive());
    VyrQelTopVertex* vertex = VertexAt(manager, 20, 10);
    ASSERT_NE(vertex, nullptr);
    ASSERT_EQ(vertex->GetDegree(0), 1);

    VyrQelTopAreaOperCloseDomain oper;
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_NO_FATAL_FAILURE(CloseOnce(built.algorithms, vertex, oper, output, candidates));
    ExpectTopologySound(manager);
    EXPECT_EQ(oper.GetExecutedCount(), 1);
    EXPECT_EQ(vertex->GetDegree(0), 0);
    if (gap < 0.12)
    {
      EXPECT_TRUE(inner->IsActive());
      EXPECT_EQ(inner->GetDegree(0), 1);
      EXPECT_EQ(output.Size(), 1);
    }
    else
    {
      // The crack is closed onto the top side instead.
      EXPECT_FALSE(inner->IsActive());
      EXPECT_EQ(DanglingInside(manager), 0);
    }
  }
}

// A boundary edge meshed around a hole, with layers 1 and 2 at a minimum size of 2, faces the vertex
// with a band of 1.5 x 2 + 1 + 2 = 6: a vertex 6.07 away lies beyond it and one 5.97 away just inside
// it, and neither sees the edge; one 5 away finds it 1 inside the band. The spec is the object form
// that the rules lay, which stays in force while the topology is simplified.
TEST(CloseDomains, TheLayersAroundAHoleWidenItsEdgeIntoABand)
{
  constexpr double kSearch = 4.0;  // the nearest plain edge, the top, lies beyond 3 x this
  for (const double height : {6.07, 5.97, 5.0})
  {
    SCOPED_TRACE(height);
    // A crack down from the top to (20, height), above the bottom edge that carries the spec.
    const Polygon below = {{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, height, 0}, {0, height, 0}};
    const Polygon above = {{0, height, 0}, {20, height, 0}, {20, 20, 0}, {0, 20, 0}};
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets({below, above}), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    VyrQelTopEdge* across = ActiveEdgeBetween(manager, 0, height, 20, height);
    ASSERT_NE(across, nullptr);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(built.modifier->InactivateEdge(across, merged, 0, 0, nullptr), S_OK);
    VyrQelTopVertex* vertex = VertexAt(manager, 20, height);
    ASSERT_NE(vertex, nullptr);
    ASSERT_EQ(vertex->GetDegree(0), 1);
    VyrQelTopEdge* bottom = ActiveEdgeBetween(manager, 0, 0, 40, 0);
    ASSERT_NE(bottom, nullptr);
    manager.GetMeshSpecs()->SetSimplificationSize(2.0);

    VyrTestStudio studio;
    VyrIQelStSpec* spec = nullptr;
    ASSERT_NO_FATAL_FAILURE(LayHoleLayersOn(studio, manager, bottom, spec));

    VyrQelTopCloseDomainProximity* record = nullptr;
    EXPECT_EQ(VyrQelTopAreaOperCloseDomain::SearchProximity(&built.algorithms, vertex, kSearch, nullptr, 0, 0,
                                                            record),
              S_OK);
    if (height > 5.5)
      EXPECT_EQ(record, nullptr);
    else
    {
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->edge, bottom);
      EXPECT_EQ(record->spec, spec);
      EXPECT_EQ(record->specKind, VyrQelTopCloseDomainProximity::kHoleSpec);
      EXPECT_NEAR(record->band, 6.0, 1e-9);
      EXPECT_NEAR(record->distance, 5.0, 1e-6);
      EXPECT_NEAR(record->EffectiveDistance(), -1.0, 1e-6);
    }
    VyrQelTopCloseDomainProximity::Free(record);
    manager.SetPartitionManager(nullptr);
    spec->Release();
  }
}

// A vertex V stands 2 from the end B of the facing bottom side BA, the way from B to V rising at an
// angle over the side. A split onto B arrives at that angle: below the minimum split angle of 30
// degrees the target is refused, above it B is taken.
TEST(CloseDomains, ASplitArrivingUnderTheMinimumAngleIsRefused)
{
  for (const double degrees : {29.0, 31.0})
  {
    SCOPED_TRACE(degrees);
    const double angle = degrees * std::numbers::pi / 180.0;
    const double vx = 2.0 * std::cos(angle);
    const double vy = 2.0 * std::sin(angle);
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {vx, vy, 0}, {0, 10, 0}}), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
    VyrQelTopEdge* facing = ActiveEdgeBetween(manager, 0, 0, 10, 0);
    VyrQelTopVertex* vertex = VertexAt(manager, vx, vy);
    VyrQelTopVertex* target = VertexAt(manager, 0, 0);
    ASSERT_TRUE(facing && vertex && target);

    VyrQelTopAreaOperCloseDomain oper;
    ASSERT_EQ(oper.Init(&built.algorithms, 2, 3, nullptr, nullptr), S_OK);
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_EQ(oper.Reset(vertex, &output, &candidates), S_OK);
    EXPECT_NEAR(oper.GetSplitAngle(vertex, target, facing, nullptr), degrees, 1e-6);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    facing->GetCurrentVertices(start, end);
    const double near = 0.2 * kMinimumSize;
    double abscissa = start == target ? near : facing->GetLengthOnTess() - near;
    double distance = vy;
    bool changed = true;
    EXPECT_EQ(oper.FindSplitTarget(facing, abscissa, distance, -1.0, changed, true),
              degrees < 30.0 ? nullptr : target);
    EXPECT_FALSE(changed);
    EXPECT_EQ(facing->IsActive(), 1);
  }
}

// A crack rises from the bottom of a 40 x 20 plate to (20, 10); an inactive vertex I at (20, 3)
// lies on it, with an inactive edge from I to X = (40, 3) on the right side. Cutting the crack 2
// below its tip leaves the new tip V = (20, 8), one cut further than the closed vertex. Towards X,
// which V shares no edge with, I is taken when it lies within the limit: it is switched on, and the
// piece from V to I switched off. Towards the old tip, which V shares an inactive edge with, nothing
// needs doing.
TEST(CloseDomains, ADanglingVertexActivatesTheInactiveVertexOfItsEdgeLinkedToTheTarget)
{
  const struct
  {
    const char* name;
    double limit;
    bool towardsTip;
    int result;
    bool activated;
  } cases[] = {
      {"I within the limit", 6.0, false, 1, true},
      {"I beyond the limit", 4.0, false, 0, false},
      {"a target joined already", 6.0, true, 1, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, 3, 0}, {20, 10, 0}, {20, 20, 0}, {0, 20, 0}},
                                       {{20, 0, 0}, {40, 0, 0}, {40, 3, 0}, {20, 3, 0}},
                                       {{20, 3, 0}, {40, 3, 0}, {40, 20, 0}, {20, 20, 0}, {20, 10, 0}}}),
        5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
    for (const auto& [ax, ay, bx, by] : {std::array<double, 4>{20, 10, 20, 20}, std::array<double, 4>{20, 3, 40, 3}})
    {
      VyrQelTopEdge* edge = ActiveEdgeBetween(manager, ax, ay, bx, by);
      ASSERT_NE(edge, nullptr);
      VyrQelTopDomain* merged = nullptr;
      ASSERT_EQ(built.modifier->InactivateEdge(edge, merged, 0, 0, nullptr), S_OK);
    }
    VyrQelTopVertex* inner = VertexAt(manager, 20, 3);
    VyrQelTopVertex* tip = VertexAt(manager, 20, 10);
    VyrQelTopVertex* side = VertexAt(manager, 40, 3);
    VyrQelTopVertex* corner = VertexAt(manager, 0, 0);
    ASSERT_TRUE(inner && tip && side && corner);
    VyrQelTopEdgeWire* crack = nullptr;
    ASSERT_EQ(built.modifier->InactivateVertex(inner, crack, 1, nullptr), S_OK);
    ASSERT_NE(crack, nullptr);
    ASSERT_EQ(tip->GetDegree(0), 1);

    // A plate corner, which has nothing to close onto, is the closed vertex the cut derives from.
    VyrQelTopAreaOperCloseDomain oper;
    ASSERT_EQ(oper.Init(&built.algorithms, 2, 3, nullptr, nullptr), S_OK);
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_EQ(oper.Reset(corner, &output, &candidates), S_OK);
    ASSERT_EQ(oper.Execute(0), S_OK);
    VyrQelTopVertex* vertex = nullptr;
    ASSERT_NE(oper.CutEdgeNearVertex(1, crack, tip, 2.0, &vertex, nullptr), nullptr);
    ASSERT_NE(vertex, nullptr);
    ASSERT_EQ(VertexAt(manager, 20, 8), vertex);
    ASSERT_EQ(vertex->GetDegree(0), 1);
    oper.Reset(vertex, &output, &candidates);  // too few edges for this mode, but bound
    ASSERT_NE(ActiveEdgeBetween(manager, 20, 0, 20, 8), nullptr);

    bool done = !c.activated;
    EXPECT_EQ(oper.ActivateConnectedInternalVertex(c.towardsTip ? tip : side, c.limit, done), c.result);
    EXPECT_EQ(done, c.activated);
    EXPECT_EQ(inner->IsActive() != 0, c.activated);
    EXPECT_EQ(vertex->GetDegree(0), c.activated ? 0 : 1);
    // Once I is on, the crack below V is made of its two pieces, no longer an edge of its own.
    VyrQelTopEdge* below = ActiveEdgeBetween(manager, 20, 0, 20, 8);
    EXPECT_EQ(below && below->IsExternal(), !c.activated);
    if (c.activated)
    {
      EXPECT_NE(ActiveEdgeBetween(manager, 20, 0, 20, 3), nullptr);
      EXPECT_EQ(ActiveEdgeBetween(manager, 20, 3, 20, 8), nullptr);
    }
    ExpectTopologySound(manager);
  }
}

// A crack rises from the bottom of a 40 x 20 plate to (20, 10); a second plate stands apart, its
// left side x = 50 facing the crack. Cutting the crack below its tip leaves the new tip V, one cut
// further than the closed vertex. A closing of V onto the middle of the far side cuts that side but
// cannot join V to the cut across the gap: the cut vertex is switched off again, and V's edge is
// shortened by half the minimum size, or dropped when it is no longer than 3 x the minimum size.
TEST(CloseDomains, AClosingThatCannotBeMadeUndoesItsCutAndShortensOrDropsTheDanglingEdge)
{
  const struct
  {
    const char* name;
    double cut;    // from the old tip
    double tipY;   // of V
    double leftY;  // the end of what stays of the crack; < 0: nothing stays
  } cases[] = {
      {"a long edge is shortened", 2.0, 8.0, 8.0 - 0.5 * kMinimumSize},
      {"a short edge is dropped", 9.0, 1.0, -1.0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {20, 20, 0}, {0, 20, 0}},
                                       {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, 10, 0}},
                                       {{50, 0, 0}, {60, 0, 0}, {60, 20, 0}, {50, 20, 0}}}),
        5.0);
    VyrQelTopEdge* above = nullptr;
    VyrQelTopDomain* domain = nullptr;
    ASSERT_NO_FATAL_FAILURE(SwitchOffAboveTheCrack(built, above, domain));
    VyrQelTopManager& manager = built.Manager();
    VyrQelTopEdge* crack = ActiveEdgeBetween(manager, 20, 0, 20, 10);
    VyrQelTopEdge* facing = ActiveEdgeBetween(manager, 50, 0, 50, 20);
    VyrQelTopVertex* tip = VertexAt(manager, 20, 10);
    VyrQelTopVertex* corner = VertexAt(manager, 0, 0);
    ASSERT_TRUE(crack && facing && tip && corner);

    VyrQelTopAreaOperCloseDomain oper;
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    VyrQelTopVertex* vertex = nullptr;
    ASSERT_NO_FATAL_FAILURE(CutTheCrackAfterACorner(built, oper, output, candidates, corner, crack, tip,
                                                    c.cut, c.tipY, vertex, nullptr));
    const int vertices = manager.GetNumberOfVertex();

    bool handled = false;
    EXPECT_EQ(oper.TryCutAndSplit(domain, facing, 10.0, 30.0 - c.tipY, nullptr, handled), nullptr);
    EXPECT_TRUE(handled);
    EXPECT_EQ(VertexAt(manager, 50, 10), nullptr);  // the cut is switched off again
    EXPECT_EQ(manager.GetNumberOfVertex(), vertices + (c.leftY < 0.0 ? 1 : 2));
    EXPECT_EQ(oper.GetExecutedCount(), 0);
    if (c.leftY < 0.0)
      EXPECT_EQ(vertex->GetDegree(0), 0);
    else
      EXPECT_NE(ActiveEdgeBetween(manager, 20, 0, 20, c.leftY), nullptr);
    ExpectTopologySound(manager);
  }
}

// A crack hangs from the top of a plate to V = (20, 5), 5 above the bottom edge, which carries the
// layers 1 and 2 around a hole: with a minimum size of 2 their band is 6, and V lies 1 deep inside
// it. Closing V trims the crack to the border of the band, at (20, 6); a crack no longer than that
// depth is dropped whole, and so is what is left of it at the border when that is shorter than the
// minimum size.
TEST(CloseDomains, ADanglingVertexInsideTheLayersAroundAHoleIsTrimmedToTheirBorder)
{
  constexpr double kHeight = 5.0;
  const struct
  {
    const char* name;
    double top;  // of the plate, where the crack starts
    bool dropped;
    bool restDropped = false;  // the piece left above the border
  } cases[] = {
      {"a long crack is cut at the border", 20.0, false},
      {"a crack shorter than the depth is dropped", 5.8, true},
      {"a crack cut to less than the minimum size goes at the border", 7.5, false, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Polygon below = {{0, 0, 0}, {40, 0, 0}, {40, c.top, 0}, {20, c.top, 0}, {20, kHeight, 0}, {0, kHeight, 0}};
    const Polygon above = {{0, kHeight, 0}, {20, kHeight, 0}, {20, c.top, 0}, {0, c.top, 0}};
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets({below, above}), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    VyrQelTopEdge* across = ActiveEdgeBetween(manager, 0, kHeight, 20, kHeight);
    ASSERT_NE(across, nullptr);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(built.modifier->InactivateEdge(across, merged, 0, 0, nullptr), S_OK);
    VyrQelTopVertex* vertex = VertexAt(manager, 20, kHeight);
    VyrQelTopEdge* crack = ActiveEdgeBetween(manager, 20, kHeight, 20, c.top);
    VyrQelTopEdge* bottom = ActiveEdgeBetween(manager, 0, 0, 40, 0);
    ASSERT_TRUE(vertex && crack && bottom);
    ASSERT_EQ(vertex->GetDegree(0), 1);
    manager.GetMeshSpecs()->SetSimplificationSize(2.0);
    const double area = ActiveDomainsArea(manager);

    VyrTestStudio studio;
    VyrIQelStSpec* spec = nullptr;
    ASSERT_NO_FATAL_FAILURE(LayHoleLayersOn(studio, manager, bottom, spec));

    VyrQelTopAreaOperCloseDomain oper;
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    CloseOnce(built.algorithms, vertex, oper, output, candidates);
    EXPECT_EQ(oper.GetExecutedCount(), 0);
    EXPECT_GT(output.Size(), 0);
    EXPECT_EQ(vertex->GetDegree(0), 0);
    if (c.dropped)
      EXPECT_FALSE(crack->IsActive());
    else if (c.restDropped)
    {
      const VyrQelTopEdge* rest = ActiveEdgeBetween(manager, 20, 6, 20, c.top);
      EXPECT_FALSE(rest && rest->IsExternal());
      EXPECT_EQ(DanglingInside(manager), 0);
    }
    else
    {
      VyrQelTopVertex* border = VertexAt(manager, 20, 6);
      ASSERT_NE(border, nullptr);
      EXPECT_EQ(border->GetDegree(0), 1);
      EXPECT_NE(ActiveEdgeBetween(manager, 20, 6, 20, c.top), nullptr);
    }
    ExpectTopologySound(manager);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
    manager.SetPartitionManager(nullptr);
    spec->Release();
  }
}

// Two cracks on the line x = 20 of a 40 x 20 plate face each other: one rises from the bottom to V
// = (20, 10), the other hangs from T = (20, 20) on the top to M = (20, 15), and the piece between V
// and M is inactive. Aimed at T near its end of the upper crack, the split reaches T along that
// inactive piece and the upper crack: the split point moves to M, the end of the crack that the
// inactive piece reaches, at the distance from V to M.
TEST(CloseDomains, ASplitTargetReachedAlongAnInactiveEdgeAndAnActiveOneMovesToTheirCommonVertex)
{
  VyrTestBuiltTopology built(
      VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {20, 15, 0}, {20, 20, 0}, {0, 20, 0}},
                                     {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, 15, 0}, {20, 10, 0}}}),
      5.0);
  VyrQelTopEdge* between = nullptr;
  VyrQelTopDomain* merged = nullptr;
  ASSERT_NO_FATAL_FAILURE(SwitchOffJoiningEdge(built, 10, 15, between, merged));
  VyrQelTopManager& manager = built.Manager();
  VyrQelTopVertex* vertex = VertexAt(manager, 20, 10);
  VyrQelTopVertex* middle = VertexAt(manager, 20, 15);
  VyrQelTopVertex* target = VertexAt(manager, 20, 20);
  VyrQelTopEdge* upper = ActiveEdgeBetween(manager, 20, 15, 20, 20);
  ASSERT_TRUE(vertex && middle && target && upper);
  ASSERT_EQ(vertex->GetDegree(0), 1);

  VyrQelTopAreaOperCloseDomain oper;
  ASSERT_EQ(oper.Init(&built.algorithms, 1, 3, nullptr, nullptr), S_OK);
  VyrQelListOfTopologicalObject output;
  VyrQelListOfTopologicalObject candidates;
  ASSERT_EQ(oper.Reset(vertex, &output, &candidates), S_OK);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  upper->GetCurrentVertices(start, end);
  const double near = 0.2 * kMinimumSize;
  VyrQelTopEdge* edge = upper;
  double abscissa = start == target ? near : upper->GetLengthOnTess() - near;
  double distance = 10.0;
  bool changed = true;
  EXPECT_EQ(oper.FindSplitTarget(edge, abscissa, distance, -1.0, changed, true), target);
  EXPECT_FALSE(changed);
  EXPECT_EQ(edge, upper);
  EXPECT_NEAR(abscissa, start == middle ? 0.0 : upper->GetLengthOnTess(), 1e-9);
  EXPECT_NEAR(distance, 5.0, 1e-9);
  EXPECT_FALSE(between->IsActive());
  EXPECT_EQ(vertex->GetDegree(0), 1);
}

// A crack rises from the bottom of a 40 x 20 plate to (20, 10), the rest of the line x = 20 up to
// T = (20, 20) on the top inactive. Cutting the crack 2 below its tip leaves the new tip V = (20, 8)
// and an inactive piece above it. The closing of V onto T first switches back on the inactive piece
// that runs along the way, then joins its far end, the old tip, to T by the inactive edge there: the
// line from the bottom to T is active again, and the closing counts.
TEST(CloseDomains, AClosingAlongInactiveEdgesSwitchesThemBackOn)
{
  VyrTestBuiltTopology built(
      VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {20, 20, 0}, {0, 20, 0}},
                                     {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, 10, 0}}}),
      5.0);
  VyrQelTopEdge* above = nullptr;
  VyrQelTopDomain* domain = nullptr;
  ASSERT_NO_FATAL_FAILURE(SwitchOffAboveTheCrack(built, above, domain));
  VyrQelTopManager& manager = built.Manager();
  VyrQelTopEdge* crack = ActiveEdgeBetween(manager, 20, 0, 20, 10);
  VyrQelTopEdge* facing = ActiveEdgeBetween(manager, 0, 20, 20, 20);
  VyrQelTopVertex* tip = VertexAt(manager, 20, 10);
  VyrQelTopVertex* target = VertexAt(manager, 20, 20);
  VyrQelTopVertex* corner = VertexAt(manager, 0, 0);
  ASSERT_TRUE(crack && facing && tip && target && corner);
  const double area = ActiveDomainsArea(manager);

  // A plate corner, which has nothing to close onto, is the closed vertex the cut derives from.
  VyrQelTopAreaOperCloseDomain oper;
  VyrQelListOfTopologicalObject output;
  VyrQelListOfTopologicalObject candidates;
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* piece = nullptr;
  ASSERT_NO_FATAL_FAILURE(
      CutTheCrackAfterACorner(built, oper, output, candidates, corner, crack, tip, 2.0, 8.0, vertex, &piece));
  ASSERT_TRUE(vertex && piece);

  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  facing->GetCurrentVertices(start, end);
  bool handled = true;
  VyrQelTopEdge* closing = oper.TryCutAndSplit(domain, facing, start == target ? 0.0 : facing->GetLengthOnTess(),
                                               12.0, target, handled);
  EXPECT_EQ(closing, above);
  EXPECT_FALSE(handled);
  EXPECT_EQ(oper.GetExecutedCount(), 1);
  EXPECT_TRUE(above->IsActive());
  // The piece comes back on, and with it the crack reaches its old tip again in one edge.
  VyrQelTopEdge* whole = ActiveEdgeBetween(manager, 20, 0, 20, 10);
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(whole->IsExternal());
  EXPECT_EQ(tip->GetDegree(0), 2);
  EXPECT_EQ(VertexAt(manager, 20, 10), tip);
  ExpectTopologySound(manager);
  EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
}

// A T-junction V = (20, 10) under a strip 0.1 high, whose top holds an inactive vertex I a little
// beside the foot of V. The junction has too many edges to take I as its target, but the split still
// moves onto I when it lies within a fifth of the minimum size of the foot: I is switched on and
// joined to V. Farther away the top is cut at the foot.
TEST(CloseDomains, AJunctionSplitTakesAnInactiveVertexNearTheFootOfItsSplit)
{
  constexpr double kTop = 10.1;
  for (const double beside : {0.05, 0.15})
  {
    SCOPED_TRACE(beside);
    const double x = 20.0 + beside;
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets(
            {{{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}},
             {{20, 0, 0}, {40, 0, 0}, {40, 10, 0}, {20, 10, 0}},
             {{0, 10, 0}, {20, 10, 0}, {40, 10, 0}, {40, kTop, 0}, {25, kTop, 0}, {x, kTop, 0}, {0, kTop, 0}},
             {{0, kTop, 0}, {x, kTop, 0}, {25, kTop, 0}, {25, 20, 0}, {0, 20, 0}},
             {{25, kTop, 0}, {40, kTop, 0}, {40, 20, 0}, {25, 20, 0}}}),
        5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
    VyrQelTopVertex* v = VertexAt(manager, 20, 10);
    VyrQelTopVertex* inner = VertexAt(manager, x, kTop);
    ASSERT_TRUE(v && inner);
    VyrQelTopEdgeWire* top = nullptr;
    ASSERT_EQ(built.modifier->InactivateVertex(inner, top, 1, nullptr), S_OK);
    ASSERT_FALSE(inner->IsActive());
    ASSERT_EQ(v->GetDegree(0), 3);
    const int domains = built.Active(VyrQelTopologicalDimension::Domain);
    const double area = ActiveDomainsArea(manager);

    VyrQelTopAreaOperCloseDomain oper;
    ASSERT_EQ(oper.Init(&built.algorithms, 2, 3, nullptr, nullptr), S_OK);
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_EQ(oper.Reset(v, &output, &candidates), S_OK);
    EXPECT_EQ(oper.Execute(0), S_OK);
    const bool snapped = beside < 0.2 * kMinimumSize;
    EXPECT_EQ(inner->IsActive() != 0, snapped);
    EXPECT_EQ(ActiveEdgeBetween(manager, 20, 10, x, kTop) != nullptr, snapped);
    EXPECT_EQ(ActiveEdgeBetween(manager, 20, 10, 20, kTop) != nullptr, !snapped);
    EXPECT_EQ(oper.GetExecutedCount(), 1);
    EXPECT_EQ(built.Active(VyrQelTopologicalDimension::Domain), domains + 1);
    EXPECT_EQ(v->GetDegree(0), 4);
    ExpectTopologySound(manager);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
  }
}

// A crack rises from the bottom of a 40 x 20 plate to (20, 10); cutting it 2 below its tip leaves
// the new tip V = (20, 8), one cut further than the closed vertex. A closing of V onto (23, 0) on
// the bottom, which leaves V at 21 degrees from the crack, under the minimum departure angle of 30,
// is not made: the crack is shortened by half the minimum size instead. Onto the bottom corner
// (40, 0), at 68 degrees from the crack, the closing edge is made.
TEST(CloseDomains, AClosingLeavingTooSharplyShortensTheDanglingEdgeInstead)
{
  const struct
  {
    const char* name;
    double targetX;  // on the bottom side
    bool closed;
  } cases[] = {
      {"at 21 degrees from the crack", 23.0, false},
      {"to the corner", 40.0, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {20, 20, 0}, {0, 20, 0}},
                                       {{20, 0, 0}, {23, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, 10, 0}}}),
        5.0);
    VyrQelTopEdge* above = nullptr;
    VyrQelTopDomain* domain = nullptr;
    ASSERT_NO_FATAL_FAILURE(SwitchOffAboveTheCrack(built, above, domain));
    VyrQelTopManager& manager = built.Manager();
    VyrQelTopEdge* crack = ActiveEdgeBetween(manager, 20, 0, 20, 10);
    VyrQelTopEdge* facing = ActiveEdgeBetween(manager, 23, 0, 40, 0);
    VyrQelTopVertex* tip = VertexAt(manager, 20, 10);
    VyrQelTopVertex* target = VertexAt(manager, c.targetX, 0);
    VyrQelTopVertex* corner = VertexAt(manager, 0, 0);
    ASSERT_TRUE(domain && crack && facing && tip && target && corner);
    const double area = ActiveDomainsArea(manager);

    VyrQelTopAreaOperCloseDomain oper;
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    VyrQelTopVertex* vertex = nullptr;
    ASSERT_NO_FATAL_FAILURE(CutTheCrackAfterACorner(built, oper, output, candidates, corner, crack, tip, 2.0,
                                                    8.0, vertex, nullptr));

    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    facing->GetCurrentVertices(start, end);
    bool handled = false;
    VyrQelTopEdge* closing = oper.TryCutAndSplit(domain, facing, start == target ? 0.0 : facing->GetLengthOnTess(),
                                                 8.0, target, handled);
    EXPECT_EQ(closing != nullptr, c.closed);
    EXPECT_EQ(handled, !c.closed);
    EXPECT_EQ(oper.GetExecutedCount(), c.closed ? 1 : 0);
    if (c.closed)
    {
      EXPECT_EQ(closing, ActiveEdgeBetween(manager, 20, 8, 40, 0));
      EXPECT_EQ(vertex->GetDegree(0), 2);
    }
    else
    {
      const double shortened = 8.0 - 0.5 * kMinimumSize;
      EXPECT_NE(ActiveEdgeBetween(manager, 20, 0, 20, shortened), nullptr);
      const VyrQelTopEdge* before = ActiveEdgeBetween(manager, 20, 0, 20, 8);
      EXPECT_FALSE(before && before->IsExternal());
      EXPECT_EQ(vertex->GetDegree(0), 0);
    }
    ExpectTopologySound(manager);
    EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
  }
}

// An isolated crack from A = (5, 5) to B = (35, yB) over the bottom side, which carries the layers
// of a hole (band 6 with the minimum size 2). The crack, longer than five mesh sizes, would stay as
// it is; with both ends inside the band of that one spec it is dropped, and with only A inside, it
// is cut back by the depth A reaches into the band (1), from A though B is the vertex treated.
TEST(CloseDomains, AnIsolatedCrackInTheLayersAroundAHoleIsDroppedOrTrimmedToTheirBorder)
{
  const struct
  {
    const char* name;
    double yB;
    bool dropped;
  } cases[] = {
      {"both ends in the band", 5.0, true},
      {"one end in the band", 12.0, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Polygon below = {{0, 0, 0}, {40, 0, 0}, {40, c.yB, 0}, {35, c.yB, 0}, {5, 5, 0}, {0, 5, 0}};
    const Polygon above = {{0, 5, 0}, {5, 5, 0}, {35, c.yB, 0}, {40, c.yB, 0}, {40, 20, 0}, {0, 20, 0}};
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets({below, above}), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(2.0);
    for (const auto& [ax, ay, bx, by] : std::vector<std::array<double, 4>>{{0, 5, 5, 5}, {35, c.yB, 40, c.yB}})
    {
      VyrQelTopDomain* merged = nullptr;
      ASSERT_EQ(
          built.modifier->InactivateEdge(ActiveEdgeBetween(manager, ax, ay, bx, by), merged, 0, 0, nullptr),
          S_OK);
    }
    VyrQelTopEdge* crack = ActiveEdgeBetween(manager, 5, 5, 35, c.yB);
    VyrQelTopEdge* bottom = ActiveEdgeBetween(manager, 0, 0, 40, 0);
    VyrQelTopVertex* b = VertexAt(manager, 35, c.yB);
    ASSERT_TRUE(crack && bottom && b);
    const double length = crack->GetLengthOnTess();
    ASSERT_GT(length, 5.0 * 5.0);

    VyrTestStudio studio;
    VyrIQelStSpec* spec = nullptr;
    ASSERT_NO_FATAL_FAILURE(LayHoleLayersOn(studio, manager, bottom, spec));

    VyrQelTopAreaOperCloseDomain oper;
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_EQ(oper.Init(&built.algorithms, 1, 0, nullptr, nullptr), S_OK);
    ASSERT_EQ(oper.Reset(b, &output, &candidates), S_OK);
    EXPECT_EQ(oper.Execute(0), S_OK);
    EXPECT_EQ(oper.GetSuppressedCount(1), c.dropped ? 1 : 0);
    EXPECT_EQ(oper.GetExecutedCount(), c.dropped ? 1 : 0);
    const VyrQelTopEdge* left = ActiveEdgeBetween(manager, 5, 5, 35, c.yB);
    EXPECT_FALSE(left && left->IsExternal());
    if (c.dropped)
      EXPECT_EQ(VertexAt(manager, 35, c.yB), nullptr);
    else
    {
      // B keeps its edge, shortened by 1 at A.
      ASSERT_EQ(b->GetDegree(0), 1);
      EXPECT_NE(ActiveEdgeOfLength(manager, length - 1.0), nullptr);
      EXPECT_EQ(VertexAt(manager, 5, 5), nullptr);
    }
    ExpectTopologySound(manager);
    manager.SetPartitionManager(nullptr);
    spec->Release();
  }
}

// An isolated crack from (19.5, 10) to (20.5, 10), shorter than five mesh sizes, where a flat plate or a plate folded up
// along y = 10 joins its two faces. The treatment of its ends drops it by the angle between its
// faces when only its second end faces the boundary: not when the plate is folded over 80 degrees
// there, and not when the facing is on the first end alone.
TEST(CloseDomains, AnIsolatedCrackFacedFromItsSecondEndAloneGoesUnlessItsFacesAreFolded)
{
  const struct
  {
    const char* name;
    bool folded;
    bool facedFromFirst;
    bool dropped;
  } cases[] = {
      {"flat, faced from its second end", false, false, true},
      {"flat, faced from its first end", false, true, false},
      {"folded, faced from its second end", true, false, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Polygon flat = {{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {20.5, 10, 0}, {19.5, 10, 0}, {0, 10, 0}};
    const Polygon up = c.folded
                           ? Polygon{{0, 10, 0}, {19.5, 10, 0}, {20.5, 10, 0}, {40, 10, 0}, {40, 10, 10}, {0, 10, 10}}
                           : Polygon{{0, 10, 0}, {19.5, 10, 0}, {20.5, 10, 0}, {40, 10, 0}, {40, 20, 0}, {0, 20, 0}};
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets({flat, up}), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
    for (const auto& [ax, ay, bx, by] : std::vector<std::array<double, 4>>{{0, 10, 19.5, 10}, {20.5, 10, 40, 10}})
    {
      VyrQelTopDomain* merged = nullptr;
      ASSERT_EQ(
          built.modifier->InactivateEdge(ActiveEdgeBetween(manager, ax, ay, bx, by), merged, 0, 0, nullptr),
          S_OK);
    }
    VyrQelTopEdge* bottom = ActiveEdgeBetween(manager, 0, 0, 40, 0);
    VyrQelTopVertex* end = VertexAt(manager, 19.5, 10);
    ASSERT_TRUE(bottom && end && ActiveEdgeBetween(manager, 19.5, 10, 20.5, 10));

    VyrQelTopAreaOperCloseDomain oper;
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_EQ(oper.Init(&built.algorithms, 1, 0, nullptr, nullptr), S_OK);
    ASSERT_EQ(oper.Reset(end, &output, &candidates), S_OK);
    if (c.facedFromFirst)
      oper.TryToSuppressIsolateEdge(bottom, 20.0, 10.0, nullptr, 0.0, 0.0);
    else
      oper.TryToSuppressIsolateEdge(nullptr, 0.0, 0.0, bottom, 20.0, 10.0);
    EXPECT_EQ(ActiveEdgeBetween(manager, 19.5, 10, 20.5, 10) == nullptr, c.dropped);
    EXPECT_EQ(oper.GetSuppressedCount(1), c.dropped ? 1 : 0);
    EXPECT_EQ(oper.GetExecutedCount(), c.dropped ? 1 : 0);
    ExpectTopologySound(manager);
  }
}

// A crack V-O, 0.6 long, leaves O = (20, 10), where the bottom side's piece out to (40, 10) turns
// away from it: O has two edges. Between once and twice the minimum size long, the crack is not a
// micro edge; it is dropped for the corner it makes at O when that is sharper than 135 degrees.
TEST(CloseDomains, AShortDanglingEdgeMakingASharpCornerAtAVertexOfTwoEdgesIsDropped)
{
  const struct
  {
    const char* name;
    double degrees;  // of the crack from the x axis at O
    bool dropped;
  } cases[] = {
      {"square to the side", 90.0, true},
      {"opening over 135 degrees", 150.0, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const double vx = 20.0 + 0.6 * std::cos(c.degrees * std::numbers::pi / 180.0);
    const double vy = 10.0 + 0.6 * std::sin(c.degrees * std::numbers::pi / 180.0);
    VyrTestBuiltTopology built(
        VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {20, 10, 0}, {vx, vy, 0}, {20, 20, 0}, {0, 20, 0}},
                                       {{20, 10, 0}, {40, 10, 0}, {40, 20, 0}, {20, 20, 0}, {vx, vy, 0}}}),
        5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    manager.GetMeshSpecs()->SetSimplificationSize(0.4);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(built.modifier->InactivateEdge(ActiveEdgeBetween(manager, vx, vy, 20, 20), merged, 0, 0, nullptr),
              S_OK);
    VyrQelTopVertex* vertex = VertexAt(manager, vx, vy);
    VyrQelTopVertex* corner = VertexAt(manager, 20, 10);
    VyrQelTopEdge* crack = ActiveEdgeBetween(manager, vx, vy, 20, 10);
    ASSERT_TRUE(vertex && corner && crack);
    ASSERT_EQ(vertex->GetDegree(0), 1);
    ASSERT_EQ(corner->GetDegree(0), 2);

    VyrQelTopAreaOperCloseDomain oper;
    VyrQelListOfTopologicalObject output;
    VyrQelListOfTopologicalObject candidates;
    ASSERT_NO_FATAL_FAILURE(CloseOnce(built.algorithms, vertex, oper, output, candidates));
    EXPECT_EQ(oper.GetExecutedCount(), c.dropped ? 1 : 0);
    EXPECT_EQ(crack->IsActive() == 0, c.dropped);
    if (c.dropped)
    {
      EXPECT_EQ(vertex->GetDegree(0), 0);
    }
    ExpectTopologySound(manager);
  }
}

// A dangling crack from O = (20, 0) on the bottom side to V = (25, 0.01) runs along the side's
// piece P = (20, 0)-(40, 0), closer than 5 % of the minimum size. Closing V onto P at its foot
// (25, 0) would double the crack: the piece of P from the foot back to O, the same curve as the
// crack, is dropped with the cut vertex, which takes P back whole, and no closing edge is made.
TEST(CloseDomains, AClosingCutThatDoublesTheDanglingEdgeIsUndoneAndMakesNoClosingEdge)
{
  VyrTestBuiltTopology built(
      VyrBodyBuilder::PolygonSheets({{{20, 0, 0}, {40, 0, 0}, {25, 0.01, 0}},
                                     {{0, 0, 0}, {20, 0, 0}, {25, 0.01, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}}}),
      5.0);
  ASSERT_EQ(built.built, S_OK);
  built.base.topology.SetAlgorithms(&built.algorithms);
  VyrQelTopManager& manager = built.Manager();
  manager.GetMeshSpecs()->SetSimplificationSize(kMinimumSize);
  VyrQelTopDomain* domain = nullptr;
  ASSERT_EQ(built.modifier->InactivateEdge(ActiveEdgeBetween(manager, 25, 0.01, 40, 0), domain, 0, 0, nullptr),
            S_OK);
  VyrQelTopVertex* vertex = VertexAt(manager, 25, 0.01);
  VyrQelTopEdge* crack = ActiveEdgeBetween(manager, 20, 0, 25, 0.01);
  VyrQelTopEdge* facing = ActiveEdgeBetween(manager, 20, 0, 40, 0);
  ASSERT_TRUE(domain && vertex && crack && facing);
  ASSERT_EQ(vertex->GetDegree(0), 1);
  const double area = ActiveDomainsArea(manager);

  VyrQelTopAreaOperCloseDomain oper;
  VyrQelListOfTopologicalObject output;
  VyrQelListOfTopologicalObject candidates;
  ASSERT_EQ(oper.Init(&built.algorithms, 1, 3, nullptr, nullptr), S_OK);
  ASSERT_EQ(oper.Reset(vertex, &output, &candidates), S_OK);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  facing->GetCurrentVertices(start, end);
  const bool fromO = start == VertexAt(manager, 20, 0);
  bool handled = false;
  EXPECT_EQ(oper.TryCutAndSplit(domain, facing, fromO ? 5.0 : 15.0, 0.01, nullptr, handled), nullptr);
  EXPECT_TRUE(handled);
  EXPECT_EQ(VertexAt(manager, 25, 0), nullptr);
  const VyrQelTopEdge* bottom = ActiveEdgeBetween(manager, 20, 0, 40, 0);
  EXPECT_TRUE(bottom && bottom->IsExternal());
  EXPECT_FALSE(output.Size() == 0);
  EXPECT_TRUE(crack->IsActive());
  ExpectTopologySound(manager);
  EXPECT_NEAR(ActiveDomainsArea(manager), area, 1e-6 * area);
}

// The bottom side P = (0, 0)-(40, 0) of a four-sided plate ends at N = (40, 0), where the right
// side leaves towards `corner`. P has an edge beyond N when that side turns off the way out of P
// by less than 105 degrees; a vertex that does not end P has none.
TEST(CloseDomains, AFacingEdgeHasAnEdgeBeyondItsEndWhenTheNextSideTurnsOffByLessThan105Degrees)
{
  const struct
  {
    const char* name;
    std::array<double, 3> corner;  // the far end of the side leaving N
    bool atN;                      // asked at N, else at the plate's top left corner
    bool beyond;
  } cases[] = {
      {"a side turning off by 45 degrees", {50, 10, 0}, true, true},
      {"a side turning off by 100 degrees", {40 - 10 * std::tan(10.0 * std::numbers::pi / 180.0), 10, 0}, true, true},
      {"a side turning back by 110 degrees", {40 - 10 * std::tan(20.0 * std::numbers::pi / 180.0), 10, 0}, true, false},
      {"a vertex that does not end the edge", {50, 10, 0}, false, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {40, 0, 0}, c.corner, {0, 10, 0}}), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    VyrQelTopEdge* facing = ActiveEdgeBetween(manager, 0, 0, 40, 0);
    VyrQelTopVertex* end = c.atN ? VertexAt(manager, 40, 0) : VertexAt(manager, 0, 10);
    ASSERT_TRUE(facing && end);
    VyrQelTopAreaOperCloseDomain oper;
    EXPECT_EQ(oper.HasEdgeBeyondVertex(end, facing, 20.0), c.beyond);
  }
}
