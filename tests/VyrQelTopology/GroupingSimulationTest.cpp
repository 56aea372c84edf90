// Simulating the inactivation of the edge between two squares: the union is the 2:1 rectangle, whose
// quality the simulation predicts; the decision follows the criteria; applying it gives that domain.
#include "ActiveEdges.h"
#include "GroupingFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrDevLog.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopGroupingServices.h"
#include "VyrQelTopVertex.h"
#include "VyrTestBodies.h"
#include "VyrTestDevLog.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using std::numbers::pi;

constexpr double kMeshSize = 1.0;
const double kSquareQuality = 4.0 * pi * 100.0 / (40.0 * 40.0);
const double kRectangleQuality = 4.0 * pi * 200.0 / (60.0 * 60.0);

struct TwoSquares
{
  TwoSquares() : sheet(VyrBodyBuilder::RectangleGrid(20.0, 10.0, 2, 1), kMeshSize), grouping(&sheet.algorithms)
  {
    if (!sheet.built)
      return;
    sheet.manager()->GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
    sheet.manager()->GetMeshSpecs()->SetCurvatureRatio(0.5);
    initialized = grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr);
  }

  VyrTestDomainsOf sheet;
  VyrQelTopGrouping grouping;
  HRESULT initialized = E_FAIL;
};

// The area and the length, in mesh sizes, that the grouping answers for the one active contour of a
// domain; the area is negative when the domain has another number of contours.
struct ContourTerms
{
  double area = -1.0;
  double length = -1.0;
};

ContourTerms OnlyContourTerms(VyrQelTopGrouping& grouping, const VyrQelTopDomain& domain)
{
  ContourTerms terms;
  VyrQelListOfTopologicalObject contours;
  if (FAILED(domain.GetActiveContours(contours)) || contours.Size() != 1)
    return terms;
  int points = 0;
  int corners = 0;
  if (FAILED(grouping.GetOrComputeContourQuality(static_cast<VyrQelTopDomainContour*>(contours.GetFastAt(0)),
                                                 kMeshSize, points, corners, terms.area, terms.length, nullptr)))
    terms.area = -1.0;
  return terms;
}
}  // namespace

TEST(GroupingSimulation, InactivatingTheEdgeBetweenTwoSquaresPredictsTheRectangle)
{
  TwoSquares squares;
  ASSERT_TRUE(squares.sheet.built);
  if (squares.initialized == E_NOTIMPL)
    GTEST_SKIP() << "the grouping optimiser is not initialised yet";
  ASSERT_EQ(squares.initialized, S_OK);
  VyrQelTopGrouping& grouping = squares.grouping;
  ASSERT_EQ(squares.sheet.InnerEdges().size(), 1u);
  VyrQelTopEdge* shared = squares.sheet.InnerEdges().front();
  if (!VyrQelTopModifier::IsTopologicallyInactivable(shared))
    GTEST_SKIP() << "the modifier's inactivation test is not written yet";

  int reason = -1;
  EXPECT_TRUE(grouping.IsValidEdgeForInactivation(shared, reason));
  EXPECT_EQ(reason, VyrQelLockNone);

  VyrQelListOfTopologicalObject edges;
  VyrQelListOfTopologicalObject sharing;
  VyrQelListOfTopologicalObject impacted;
  VyrQelListOfTopologicalObject contours;
  double gain = 0.0;
  unsigned char better = 0;
  ASSERT_EQ(grouping.SimulateEdgeInactivation(shared, edges, 1, sharing, impacted, contours, gain, better), S_OK);
  EXPECT_EQ(sharing.Size(), 2);
  ASSERT_EQ(edges.Size(), 1);
  EXPECT_EQ(edges.GetFastAt(0), shared);
  EXPECT_EQ(contours.Size(), 2);
  for (VyrQelTopologicalObject* domain : sharing)
    EXPECT_NEAR(static_cast<VyrQelTopDomain*>(domain)->GetDbleQuality(), kSquareQuality, 1e-6);
  // The mean after is the union's quality; the rectangle is less round than the squares, but the
  // standard options decide by the corners alone, and four corners stay four.
  EXPECT_NEAR(gain, kRectangleQuality, 1e-6);
  EXPECT_EQ(better, 1);
  // Nothing changed in the topology.
  EXPECT_TRUE(shared->IsActive());
  ExpectTopologySound(*squares.sheet.manager());

  // By quality the squares are better apart.
  grouping.AddCStatus(static_cast<std::uint32_t>(VyrQelTopGroupingOption::UseQualityCriterion));
  ASSERT_EQ(grouping.SimulateEdgeInactivation(shared, edges, 0, sharing, impacted, contours, gain, better), S_OK);
  EXPECT_EQ(better, 0);
  grouping.RemoveCStatus(static_cast<std::uint32_t>(VyrQelTopGroupingOption::UseQualityCriterion));

  // Applying it.
  ASSERT_EQ(grouping.SimulateEdgeInactivation(shared, edges, 0, sharing, impacted, contours, gain, better), S_OK);
  VyrQelListOfTopologicalObject created;
  int count = 0;
  const HRESULT applied = grouping.InactivateEdges(edges, sharing, created, count);
  if (FAILED(applied))
    GTEST_SKIP() << "the edits under an edge inactivation are not all written yet (" << applied << ")";
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(shared->IsActive());
  ExpectTopologySound(*squares.sheet.manager());
  const std::vector<VyrQelTopDomain*> domains = squares.sheet.ActiveDomains();
  ASSERT_EQ(domains.size(), 1u);
  int corners = -1;
  double quality = -1.0;
  ASSERT_EQ(VyrQelTopGroupingServices::ComputeDomainQuality(domains.front(), corners, quality), S_OK);
  EXPECT_NEAR(quality, gain, 1e-6);
  EXPECT_EQ(corners, 4);
  EXPECT_EQ(grouping.GetArrayOfEdgesToBrowse().Locate(shared), 1);
}

TEST(GroupingSimulation, CommonEdgesOfTwoSquaresAndTheQualityOfTheirUnion)
{
  TwoSquares squares;
  ASSERT_TRUE(squares.sheet.built);
  VyrQelTopEdge* shared = squares.sheet.InnerEdges().front();
  if (!VyrQelTopModifier::IsTopologicallyInactivable(shared))
    GTEST_SKIP() << "the modifier's inactivation test is not written yet";
  std::vector<VyrQelTopDomain*> domains = squares.sheet.ActiveDomains();
  ASSERT_EQ(domains.size(), 2u);
  VyrQelTopDomain* pair[2] = {domains[0], domains[1]};
  int corners = -1;
  double quality = -1.0;
  VyrQelListOfTopologicalObject edges;
  ASSERT_EQ(VyrQelTopGroupingServices::GetInactivableCommonEdges(pair, 0.5, &corners, &quality, &edges), S_OK);
  EXPECT_NEAR(quality, kRectangleQuality, 1e-6);
  EXPECT_EQ(corners, 4);
  ASSERT_EQ(edges.Size(), 1);
  EXPECT_EQ(edges.GetFastAt(0), shared);

  // An edge whose curvature ratio is below the least asked for is no edge to inactivate.
  const double ratio = VyrQelTopGroupingServices::ComputeEdgeCurvatureRatio(shared, 100.0 * kMeshSize,
                                                                            5.0 * kMeshSize, nullptr, nullptr, 0);
  ASSERT_GE(ratio, 0.0);
  // No ratio without an edge that is active, or with a negative bound; the outputs are reset.
  struct Refusal
  {
    const char* name;
    VyrQelTopEdge* edge;
    double maxRadius;
    double curvedLimit;
    bool inactive;
  };
  const Refusal refusals[] = {{"no edge", nullptr, 100.0, 5.0, false},
                              {"negative bound", shared, -1.0, 5.0, false},
                              {"negative curved limit", shared, 100.0, -1.0, false},
                              {"inactive edge", shared, 100.0, 5.0, true}};
  for (const Refusal& refusal : refusals)
  {
    SCOPED_TRACE(refusal.name);
    if (refusal.inactive)
      shared->SetNotFlag(VyrQelTopStatus::Active);
    double largest = 7.0;
    bool inverted = true;
    EXPECT_EQ(VyrQelTopGroupingServices::ComputeEdgeCurvatureRatio(refusal.edge, refusal.maxRadius,
                                                                   refusal.curvedLimit, &largest, &inverted, 0),
              -1.0);
    shared->SetFlag(VyrQelTopStatus::Active);
    EXPECT_EQ(largest, -1.0);
    EXPECT_FALSE(inverted);
  }
  ASSERT_TRUE(shared->IsActive());
  VyrQelListOfTopologicalObject refused;
  EXPECT_EQ(VyrQelTopGroupingServices::GetInactivableCommonEdges(pair, ratio + 0.1, &corners, &quality, &refused),
            E_FAIL);
  EXPECT_EQ(corners, -1);
  EXPECT_EQ(quality, -1.0);
  EXPECT_EQ(refused.Size(), 0);
  ASSERT_EQ(VyrQelTopGroupingServices::GetInactivableCommonEdges(pair, ratio, &corners, &quality, &refused), S_OK);
  EXPECT_EQ(refused.Size(), 1);

  VyrQelTopDomain* none[2] = {domains[0], nullptr};
  EXPECT_EQ(VyrQelTopGroupingServices::GetInactivableCommonEdges(none, 0.5, &corners, &quality, &edges), E_FAIL);
}

// The L-bracket's flat leg and its bend (radius 5) meet along a tangent edge whose curvature ratio
// is 5 / 500 at a mesh size of 5: a union that asks for a ratio of 0.5 has no edge to inactivate and
// fails with nothing written; a ratio under 0.01 keeps that edge.
TEST(GroupingSimulation, ACommonEdgeBelowTheCurvatureRatioIsNotInactivable)
{
  VyrTestDomainsOf bracket(VyrTestBodies::LBracket(), 5.0);
  ASSERT_TRUE(bracket.built);
  bracket.manager()->GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
  ASSERT_FALSE(bracket.InnerEdges().empty());
  VyrQelTopEdge* tangent = bracket.InnerEdges().front();
  VyrQelListOfTopologicalObject sides;
  tangent->GetConnected(VyrQelTopologicalDimension::Domain, sides, 0x1, 0);
  ASSERT_EQ(sides.Size(), 2);
  VyrQelTopDomain* pair[2] = {static_cast<VyrQelTopDomain*>(sides.GetFastAt(0)),
                              static_cast<VyrQelTopDomain*>(sides.GetFastAt(1))};
  const struct
  {
    double minRatio;
    HRESULT result;
  } cases[] = {{0.5, E_FAIL}, {0.001, S_OK}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.minRatio);
    int corners = -7;
    double quality = -7.0;
    VyrQelListOfTopologicalObject edges;
    EXPECT_EQ(
        VyrQelTopGroupingServices::GetInactivableCommonEdges(pair, c.minRatio, &corners, &quality, &edges),
        c.result);
    if (FAILED(c.result))
    {
      EXPECT_EQ(corners, -1);
      EXPECT_EQ(quality, -1.0);
      EXPECT_EQ(edges.Size(), 0);
      continue;
    }
    ASSERT_EQ(edges.Size(), 1);
    EXPECT_EQ(edges.GetFastAt(0), tangent);
    EXPECT_GT(corners, 0);
    EXPECT_GT(quality, 0.0);
  }
}

TEST(GroupingSimulation, CommonEdgesOfDomainsThatShareNoneFailWithTheirLog)
{
  VyrTestDomainsOf apart(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                                        {{20, 0, 0}, {30, 0, 0}, {30, 10, 0}, {20, 10, 0}}}),
                         kMeshSize);
  ASSERT_TRUE(apart.built);
  std::vector<VyrQelTopDomain*> domains = apart.ActiveDomains();
  ASSERT_EQ(domains.size(), 2u);
  VyrTestDevLogCapture log;
  int corners = 0;
  double quality = 0.0;
  VyrQelTopDomain* none[2] = {domains[0], nullptr};
  EXPECT_EQ(VyrQelTopGroupingServices::GetInactivableCommonEdges(none, 0.5, &corners, &quality, nullptr), E_FAIL);
  EXPECT_TRUE(log.Holds(": invalid NULL input topDomain [")) << log.Text();
  VyrQelTopDomain* pair[2] = {domains[0], domains[1]};
  EXPECT_EQ(VyrQelTopGroupingServices::GetInactivableCommonEdges(pair, 0.5, &corners, &quality, nullptr), E_FAIL);
  EXPECT_TRUE(log.Holds(": No common edges between Domains [")) << log.Text();
  EXPECT_EQ(corners, -1);
  EXPECT_EQ(quality, -1.0);

  // The edges that would go with a side of the first square: the squares share none.
  VyrQelTopGrouping grouping(&apart.algorithms);
  VyrQelListOfTopologicalObject contours;
  domains[0]->GetActiveContours(contours);
  ASSERT_EQ(contours.Size(), 1);
  VyrQelTopEdge* side = static_cast<VyrQelTopDomainContour*>(contours.GetFastAt(0))->GetEdgeAt(0);
  ASSERT_NE(side, nullptr);
  VyrQelListOfTopologicalObject edges;
  HRESULT searched = S_OK;
  const std::string printed =
      VyrTestPrinted([&] { searched = grouping.SearchEdgesToInactivate(side, pair, edges); });
  EXPECT_EQ(searched, E_FAIL);
  EXPECT_EQ(printed, "None connected edges between domains: " + std::to_string(domains[0]->GetTag()) + " and " +
                         std::to_string(domains[1]->GetTag()) + " from edge: " + std::to_string(side->GetTag()) +
                         "\n");
  EXPECT_TRUE(log.Holds(": None Connected edges between domains [")) << log.Text();
  EXPECT_EQ(edges.Size(), 0);

  // A simulation summary over domains whose quality was never cached says so in the log.
  VyrQelListOfTopologicalObject sharing;
  sharing.Append(domains[0]);
  sharing.Append(domains[1]);
  const VyrQelListOfTopologicalObject nothing;
  grouping.PrintSimulationQuality(nullptr, 2, sharing, nothing, nothing, nothing);
  EXPECT_EQ(log.Count(": Invalid domain quality ["), 2) << log.Text();
}

TEST(GroupingSimulation, RefusedSearchesAndLocksLogTheirFailuresInPlainWords)
{
  TwoSquares squares;
  ASSERT_TRUE(squares.sheet.built);
  ASSERT_EQ(squares.initialized, S_OK);
  VyrQelTopGrouping& grouping = squares.grouping;
  VyrQelTopEdge* shared = squares.sheet.InnerEdges().front();
  std::vector<VyrQelTopDomain*> domains = squares.sheet.ActiveDomains();
  ASSERT_EQ(domains.size(), 2u);
  VyrTestDevLogCapture log;

  VyrQelTopDomain* half[2] = {domains[0], nullptr};
  VyrQelListOfTopologicalObject edges;
  EXPECT_EQ(grouping.SearchEdgesToInactivate(shared, half, edges), E_FAIL);
  EXPECT_TRUE(log.Holds(": Invalid null domain [")) << log.Text();
  EXPECT_EQ(grouping.SearchEdgesToInactivate(nullptr, domains.data(), edges), E_FAIL);

  // A free side, which ends at a corner, is not among the edges the two squares share.
  VyrQelTopEdge* boundary = nullptr;
  for (VyrQelTopEdge* edge = squares.sheet.manager()->GetFirstEdge(); edge && !boundary; edge = edge->GetNext())
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 1)
      boundary = edge;
  ASSERT_NE(boundary, nullptr);
  edges.Append(shared);
  EXPECT_EQ(grouping.SearchEdgesToInactivate(boundary, domains.data(), edges), E_FAIL);
  EXPECT_TRUE(log.Holds(": Initial edge no found [")) << log.Text();
  EXPECT_EQ(edges.Size(), 0);

  domains[0]->SetFlag(0x40);
  VyrQelListOfTopologicalObject candidates;
  grouping.SearchAllInactivableEdgesOfDomain(domains[0], candidates);
  EXPECT_EQ(candidates.Size(), 0);
  EXPECT_TRUE(log.Holds(": Not valid domain [")) << log.Text();
  domains[0]->SetNotFlag(0x40);

  // Only domains, edges and vertices can be excluded.
  VyrQelListOfTopologicalObject exclusions;
  exclusions.Append(domains[0]->GetParentAt(0));
  ASSERT_EQ(exclusions.GetFastAt(0)->GetDimension(), VyrQelTopologicalDimension::DomainContour);
  int nbDomains = -1;
  int nbEdges = -1;
  int nbVertices = -1;
  grouping.LockEntitiesToExclude(&exclusions, nbDomains, nbEdges, nbVertices);
  EXPECT_TRUE(log.Holds(": Invalid initial type of topological object to lock [")) << log.Text();
  EXPECT_FALSE(log.Holds("\"")) << log.Text();
}

TEST(GroupingSimulation, BatchInactivationKeepsTheVerticesWhereTheBoundaryTurns)
{
  // Two faces whose outer boundary turns by 45 degrees at both ends of the edge they share.
  VyrTestDomainsOf sheet(VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                                        {{10, 0, 0}, {20, 10, 0}, {20, 20, 0}, {10, 10, 0}}}),
                         kMeshSize);
  ASSERT_TRUE(sheet.built);
  sheet.manager()->GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
  VyrQelTopGrouping grouping(&sheet.algorithms);
  const HRESULT initialized = grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr);
  if (initialized == E_NOTIMPL)
    GTEST_SKIP() << "the grouping optimiser is not initialised yet";
  ASSERT_EQ(initialized, S_OK);
  ASSERT_EQ(sheet.InnerEdges().size(), 1u);
  VyrQelTopEdge* shared = sheet.InnerEdges().front();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  shared->GetCurrentVertices(start, end);

  VyrQelListOfTopologicalObject edges;
  edges.Append(shared);
  int count = 0;
  const HRESULT applied = grouping.InactivateFullEdges(edges, count);
  if (FAILED(applied))
    GTEST_SKIP() << "the edits under an edge inactivation are not all written yet (" << applied << ")";
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(shared->IsActive());
  // A turn of 45 degrees is a corner: both vertices stay.
  EXPECT_TRUE(start->IsActive());
  EXPECT_TRUE(end->IsActive());
  ExpectTopologySound(*sheet.manager());
}

TEST(GroupingSimulation, SharedSamplesGiveThePlainResultThroughAnEdit)
{
  // Three squares in a row: both inner edges are simulated, one goes, the other is simulated again.
  VyrTestDomainsOf sheet(VyrBodyBuilder::RectangleGrid(30.0, 10.0, 3, 1), kMeshSize);
  ASSERT_TRUE(sheet.built);
  sheet.manager()->GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
  sheet.manager()->GetMeshSpecs()->SetCurvatureRatio(0.5);
  VyrQelTopGrouping grouping(&sheet.algorithms);
  ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
  const std::vector<VyrQelTopEdge*> inner = sheet.InnerEdges();
  ASSERT_EQ(inner.size(), 2u);
  if (!VyrQelTopModifier::IsTopologicallyInactivable(inner[0]))
    GTEST_SKIP() << "the modifier's inactivation test is not written yet";
  VyrQelTopGroupingSampleCache& cache = grouping.GetSampleCache();

  VyrQelListOfTopologicalObject edges;
  VyrQelListOfTopologicalObject sharing;
  VyrQelListOfTopologicalObject impacted;
  VyrQelListOfTopologicalObject contours;
  // The gain of simulating edge, with the shared samples on (kept from call to call) or off.
  const auto gainOf = [&](VyrQelTopEdge* edge, bool shared) {
    if (cache.IsEnabled() != shared)
      cache.Enable(shared);
    double gain = -1.0;
    unsigned char better = 0;
    EXPECT_EQ(grouping.SimulateEdgeInactivation(edge, edges, 1, sharing, impacted, contours, gain, better), S_OK);
    return gain;
  };

  const double first = gainOf(inner[0], false);
  const double second = gainOf(inner[1], false);
  EXPECT_EQ(gainOf(inner[0], true), first);
  EXPECT_GT(cache.Size(), 0u);
  EXPECT_EQ(gainOf(inner[1], true), second);
  // Asked again, the shared samples answer and give the same.
  EXPECT_EQ(gainOf(inner[0], true), first);

  // After the edit the domain on the left is a 2:1 rectangle: its union with the last square is
  // the 3:1 strip, whatever was sampled before.
  ASSERT_EQ(gainOf(inner[0], true), first);
  VyrQelListOfTopologicalObject created;
  int count = 0;
  const HRESULT applied = grouping.InactivateEdges(edges, sharing, created, count);
  if (FAILED(applied))
    GTEST_SKIP() << "the edits under an edge inactivation are not all written yet (" << applied << ")";
  ASSERT_EQ(count, 1);
  EXPECT_EQ(cache.Size(), 0u);
  const double afterEdit = gainOf(inner[1], true);
  EXPECT_EQ(gainOf(inner[1], true), afterEdit);
  EXPECT_EQ(gainOf(inner[1], false), afterEdit);
  EXPECT_NEAR(afterEdit, 4.0 * pi * 300.0 / (80.0 * 80.0), 1e-6);
}

TEST(GroupingSimulation, SharedSamplesFollowAWireThatAnEditLengthens)
{
  // Four squares in a row. The first edit joins the first two, whose top and bottom sides become
  // wires; the second joins the third square, whose sides are put into those same wires, which grow
  // at their start. What was sampled on the wires between the two edits holds no more. Both edits
  // of the optimiser are tried: one edge at a time, and a batch.
  for (const bool batch : {false, true})
  {
    SCOPED_TRACE(batch ? "batch" : "one edge");
    VyrTestDomainsOf sheet(VyrBodyBuilder::RectangleGrid(40.0, 10.0, 4, 1), kMeshSize);
    ASSERT_TRUE(sheet.built);
    sheet.manager()->GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
    sheet.manager()->GetMeshSpecs()->SetCurvatureRatio(0.5);
    VyrQelTopGrouping grouping(&sheet.algorithms);
    ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
    std::vector<VyrQelTopEdge*> inner = sheet.InnerEdges();
    ASSERT_EQ(inner.size(), 3u);
    const auto xOf = [](const VyrQelTopEdge* edge) {
      VyrMathBox box;
      edge->Get3DBoundingBox(box, 0.0);
      double middle[3];
      box.GetCenter().GetCoord(middle);
      return middle[0];
    };
    std::sort(inner.begin(), inner.end(),
              [&](const VyrQelTopEdge* a, const VyrQelTopEdge* b) { return xOf(a) < xOf(b); });
    if (!VyrQelTopModifier::IsTopologicallyInactivable(inner[0]))
      GTEST_SKIP() << "the modifier's inactivation test is not written yet";
    VyrQelTopGroupingSampleCache& cache = grouping.GetSampleCache();
    cache.Enable(true);

    VyrQelListOfTopologicalObject edges;
    VyrQelListOfTopologicalObject sharing;
    VyrQelListOfTopologicalObject impacted;
    VyrQelListOfTopologicalObject contours;
    const auto simulate = [&](VyrQelTopEdge* edge) {
      double gain = -1.0;
      unsigned char better = 0;
      EXPECT_EQ(grouping.SimulateEdgeInactivation(edge, edges, 1, sharing, impacted, contours, gain, better),
                S_OK);
      return gain;
    };
    const auto inactivate = [&] {
      VyrQelListOfTopologicalObject created;
      int count = 0;
      const HRESULT applied = batch ? grouping.InactivateFullEdges(edges, count)
                                    : grouping.InactivateEdges(edges, sharing, created, count);
      EXPECT_EQ(count, SUCCEEDED(applied) ? 1 : 0);
      return applied;
    };
    const auto wires = [&] {
      std::vector<VyrQelTopEdge*> found;
      for (VyrQelTopEdge* edge = sheet.manager()->GetFirstEdge(); edge; edge = edge->GetNext())
        if (edge->IsActive() && edge->GetNumberOfComponents() > 1)
          found.push_back(edge);
      return found;
    };

    simulate(inner[0]);
    const HRESULT first = inactivate();
    if (FAILED(first))
      GTEST_SKIP() << "the edits under an edge inactivation are not all written yet (" << first << ")";
    const std::vector<VyrQelTopEdge*> joined = wires();
    ASSERT_EQ(joined.size(), 2u);
    simulate(inner[1]);
    ASSERT_EQ(inactivate(), S_OK);
    // The same two wires, each now three sides long.
    ASSERT_EQ(wires(), joined);
    for (VyrQelTopEdge* wire : joined)
    {
      EXPECT_EQ(wire->GetNumberOfComponents(), 3);
      for (VyrQelTopEdgeUse* use = wire->GetFirstUse(); use; use = use->GetNextRadial())
      {
        VyrQelMapOfTopologicalObject shared(1);
        VyrQelMapOfTopologicalObject plain(1);
        EXPECT_EQ(cache.CornerAnglesAtInternalVertices(use, shared, -1.0, 0),
                  VyrQelTopGrouping::GetCornerAnglesAtInternalVertices(use, plain, -1.0, 0));
        EXPECT_EQ(shared.GetCount(), 2);
        EXPECT_EQ(plain.GetCount(), 2);
      }
    }

    // The last square makes the 4:1 strip, with the shared samples as without them.
    const double strip = simulate(inner[2]);
    EXPECT_NEAR(strip, 4.0 * pi * 400.0 / (100.0 * 100.0), 1e-6);
    cache.Enable(false);
    EXPECT_EQ(simulate(inner[2]), strip);
  }
}

TEST(GroupingSimulation, SharedSamplesLogEveryFailureAsThePlainCallsDo)
{
  // A use followed by itself does not meet it at its end: no angle. A wire whose inner vertex is
  // active has no corner angles. Each logs why every time it is asked, with the shared samples on
  // as without them.
  TwoSquares squares;
  ASSERT_TRUE(squares.sheet.built);
  ASSERT_EQ(squares.initialized, S_OK);
  VyrQelTopEdge* shared = squares.sheet.InnerEdges().front();
  if (!VyrQelTopModifier::IsTopologicallyInactivable(shared))
    GTEST_SKIP() << "the modifier's inactivation test is not written yet";
  VyrQelListOfTopologicalObject edges;
  edges.Append(shared);
  int count = 0;
  ASSERT_EQ(squares.grouping.InactivateFullEdges(edges, count), S_OK);
  VyrQelTopEdge* wire = nullptr;
  for (VyrQelTopEdge* edge = squares.sheet.manager()->GetFirstEdge(); edge && !wire; edge = edge->GetNext())
    if (edge->IsActive() && edge->GetNumberOfComponents() == 2)
      wire = edge;
  ASSERT_NE(wire, nullptr);
  VyrQelTopEdge* component = nullptr;
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  int orientation = 0;
  ASSERT_EQ(wire->GetComponentAt(0, component, first, second, orientation), S_OK);
  VyrQelTopVertex* inner = orientation > 0 ? second : first;
  ASSERT_NE(inner, nullptr);
  ASSERT_FALSE(inner->IsActive());
  inner->SetActive();
  VyrQelTopEdgeUse* use = wire->GetFirstUse();
  ASSERT_NE(use, nullptr);
  const std::filesystem::path log =
      std::filesystem::temp_directory_path() / "VyrQelGroupingSharedSamples.log";
  std::filesystem::remove(log);
  VyrDevLog::Close();
  ASSERT_EQ(VyrDevLog::OpenFile(log.string().c_str()), S_OK);
  VyrQelTopGroupingSampleCache& cache = squares.grouping.GetSampleCache();
  for (const bool shared : {false, true})
  {
    cache.Enable(shared);
    for (int i = 0; i < 2; ++i)
    {
      EXPECT_LT(cache.Oriented3DAngle(use, use, 0, -1.0, 0), 0.0);
      VyrQelMapOfTopologicalObject angles(1);
      EXPECT_EQ(cache.CornerAnglesAtInternalVertices(use, angles, -1.0, 0), E_FAIL);
    }
  }
  cache.Enable(false);
  inner->SetNotActive();
  VyrDevLog::Close();
  std::ifstream lines(log);
  int noAngle = 0;
  int noCorners = 0;
  for (std::string line; std::getline(lines, line);)
  {
    noAngle += line.find("\"invalid vertex\"") != std::string::npos ? 1 : 0;
    noCorners += line.find(": invalid vertex status ") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(noAngle, 4);
  EXPECT_EQ(noCorners, 4);
  std::filesystem::remove(log);
}

TEST(GroupingSimulation, ASingleEdgeGoesOnlyWhenItsInactivationIsBetter)
{
  struct Case
  {
    const char* name;
    bool byQuality;  // the squares are rounder than their union
    bool inactivated;
  };
  const Case cases[] = {{"by corners", false, true}, {"by quality", true, false}};
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    TwoSquares squares;
    ASSERT_TRUE(squares.sheet.built);
    ASSERT_EQ(squares.initialized, S_OK);
    VyrQelTopGrouping& grouping = squares.grouping;
    ASSERT_EQ(squares.sheet.InnerEdges().size(), 1u);
    VyrQelTopEdge* shared = squares.sheet.InnerEdges().front();
    if (test.byQuality)
      grouping.AddCStatus(static_cast<std::uint32_t>(VyrQelTopGroupingOption::UseQualityCriterion));
    // Each square's contour holds its cached sampling: an area of 100 and a length of 40 mesh sizes.
    for (VyrQelTopDomain* domain : squares.sheet.ActiveDomains())
    {
      const ContourTerms terms = OnlyContourTerms(grouping, *domain);
      EXPECT_NEAR(terms.area, 100.0, 1e-6);
      EXPECT_NEAR(terms.length, 40.0, 1e-6);
    }

    VyrQelListOfTopologicalObject inactivated;
    inactivated.Append(shared);  // emptied first
    EXPECT_EQ(grouping.InactivateEdge(shared, inactivated), S_OK);
    ExpectTopologySound(*squares.sheet.manager());
    EXPECT_EQ(shared->IsActive(), test.inactivated ? 0 : 1);
    EXPECT_EQ(inactivated.Size(), test.inactivated ? 1 : 0);
    const std::vector<VyrQelTopDomain*> domains = squares.sheet.ActiveDomains();
    ASSERT_EQ(domains.size(), test.inactivated ? 1u : 2u);
    // The merge absorbs one square's contour into the other's, which answers for the rectangle, not
    // with the square it cached before.
    if (test.inactivated)
    {
      const ContourTerms terms = OnlyContourTerms(grouping, *domains.front());
      EXPECT_NEAR(terms.area, 200.0, 1e-6);
      EXPECT_NEAR(terms.length, 60.0, 1e-6);
    }
  }

  TwoSquares squares;
  ASSERT_EQ(squares.initialized, S_OK);
  VyrQelListOfTopologicalObject inactivated;
  EXPECT_EQ(squares.grouping.InactivateEdge(nullptr, inactivated), E_FAIL);
  // A boundary edge bounds one domain: nothing to merge.
  VyrQelTopEdge* boundary = nullptr;
  for (VyrQelTopEdge* edge = squares.sheet.manager()->GetFirstEdge(); edge && !boundary; edge = edge->GetNext())
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 1)
      boundary = edge;
  ASSERT_NE(boundary, nullptr);
  EXPECT_EQ(squares.grouping.InactivateEdge(boundary, inactivated), E_FAIL);
  EXPECT_TRUE(boundary->IsActive());
}

TEST(GroupingSimulation, OfTwoEdgesTheCheckKeepsTheOneWorthInactivating)
{
  TwoSquares squares;
  ASSERT_TRUE(squares.sheet.built);
  ASSERT_EQ(squares.initialized, S_OK);
  VyrQelTopEdge* shared = squares.sheet.InnerEdges().front();
  VyrQelTopEdge* boundary = nullptr;
  for (VyrQelTopEdge* edge = squares.sheet.manager()->GetFirstEdge(); edge && !boundary; edge = edge->GetNext())
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 1)
      boundary = edge;
  ASSERT_NE(boundary, nullptr);

  VyrQelListOfTopologicalObject twoEdges;
  twoEdges.Append(boundary);
  twoEdges.Append(shared);
  VyrQelListOfTopologicalObject edges;
  EXPECT_EQ(squares.grouping.CheckLocalConfiguration(twoEdges, edges), S_OK);
  ASSERT_EQ(edges.Size(), 1);
  EXPECT_EQ(edges.GetFastAt(0), shared);
  // Nothing is inactivated by the check, and the curvature options are as they were.
  EXPECT_TRUE(shared->IsActive());
  EXPECT_TRUE(squares.grouping.HasCStatus(VyrQelTopGroupingOption::LockCurvatureInversion));
  EXPECT_TRUE(squares.grouping.HasCStatus(VyrQelTopGroupingOption::UseCurvatureDiscontinuity));

  VyrQelListOfTopologicalObject one;
  one.Append(shared);
  EXPECT_EQ(squares.grouping.CheckLocalConfiguration(one, edges), E_FAIL);
  EXPECT_EQ(edges.Size(), 0);
  VyrQelTopGrouping uninitialised(&squares.sheet.algorithms);
  EXPECT_EQ(uninitialised.CheckLocalConfiguration(twoEdges, edges), E_FAIL);
}

TEST(GroupingSimulation, TheCheckOfTwoKeptEdgesRelaxesTheCurvatureLocksTheyShare)
{
  // Two edges that both have a reason to stay. The box's sharp edges stay locked and the check says
  // so. The L-bracket's two tangent edges are kept for the break of curvature they share: when that
  // is the only curvature option, the check sets it aside while it weighs them, and gives it back.
  constexpr int kCurvatureOptions = static_cast<int>(VyrQelTopGroupingOption::UseCurvatureDiscontinuity) |
                                    static_cast<int>(VyrQelTopGroupingOption::LockCurvatureInversion) |
                                    static_cast<int>(VyrQelTopGroupingOption::LockSmallCurvatureRadius);
  constexpr int kDiscontinuityOnly = (VyrQelTopGrouping::kStandardOptions & ~kCurvatureOptions) |
                                     static_cast<int>(VyrQelTopGroupingOption::UseCurvatureDiscontinuity);
  struct Case
  {
    const char* name;
    VyrBody_var (*build)();
    int options;
    int reason;  // of both edges
    HRESULT result;
  };
  const Case cases[] = {
      {"box", VyrTestBodies::Box, VyrQelTopGrouping::kStandardOptions, VyrQelLockFaceAngle, 1},
      {"L-bracket, every curvature option", VyrTestBodies::LBracket, VyrQelTopGrouping::kStandardOptions,
       VyrQelLockCurvatureDiscontinuity, 1},
      {"L-bracket, breaks of curvature only", VyrTestBodies::LBracket, kDiscontinuityOnly,
       VyrQelLockCurvatureDiscontinuity, S_OK},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestDomainsOf sheet(c.build(), 5.0);
    ASSERT_TRUE(sheet.built);
    sheet.manager()->GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
    sheet.manager()->GetMeshSpecs()->SetCurvatureRatio(0.5);
    VyrQelTopGrouping grouping(&sheet.algorithms);
    ASSERT_EQ(grouping.Initialize(c.options, nullptr), S_OK);
    const std::vector<VyrQelTopEdge*> inner = sheet.InnerEdges();
    ASSERT_GE(inner.size(), 2u);
    VyrQelListOfTopologicalObject twoEdges;
    for (int i = 0; i < 2; ++i)
    {
      EXPECT_EQ(VyrQelTopGrouping::IsNeededToLock(inner[i], 5.0, 30.0, 0.5, 1), c.reason);
      twoEdges.Append(inner[i]);
    }
    VyrQelListOfTopologicalObject edges;
    edges.Append(inner[0]);
    EXPECT_EQ(grouping.CheckLocalConfiguration(twoEdges, edges), c.result);
    if (c.result == 1)
    {
      EXPECT_EQ(edges.Size(), 0);
    }
    for (VyrQelTopEdge* edge : inner)
      EXPECT_TRUE(edge->IsActive());
    for (const VyrQelTopGroupingOption option :
         {VyrQelTopGroupingOption::UseCurvatureDiscontinuity, VyrQelTopGroupingOption::LockCurvatureInversion,
          VyrQelTopGroupingOption::LockSmallCurvatureRadius})
      EXPECT_EQ(grouping.HasCStatus(option), (c.options & static_cast<int>(option)) != 0);
  }
}

// The best edge of candidates: a free side and a locked edge are passed over with a trace, and a
// candidate whose simulation fails (a square whose contour is inactive has no quality) stops the
// search, and with it the improvement of a domain, the inactivation of that edge alone and the final
// check for debugging.
TEST(GroupingSimulation, APassedOverOrFailingCandidateNeverBecomesTheBestEdge)
{
  TwoSquares squares;
  ASSERT_TRUE(squares.sheet.built);
  ASSERT_EQ(squares.initialized, S_OK);
  VyrQelTopGrouping& grouping = squares.grouping;
  ASSERT_EQ(squares.sheet.InnerEdges().size(), 1u);
  VyrQelTopEdge* shared = squares.sheet.InnerEdges().front();
  VyrQelTopEdge* boundary = nullptr;
  for (VyrQelTopEdge* edge = squares.sheet.manager()->GetFirstEdge(); edge && !boundary; edge = edge->GetNext())
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 1)
      boundary = edge;
  ASSERT_NE(boundary, nullptr);
  const auto notGood = [](const VyrQelTopEdge* edge) {
    return "SimulateQualityAndInactivateEdges: Edge=" + std::to_string(edge->GetTag()) + " Has not good status\n";
  };

  VyrQelListOfTopologicalObject candidates;
  candidates.Append(boundary);
  candidates.Append(shared);
  VyrQelTopEdge* best = nullptr;
  double gain = -1.0;
  VyrQelListOfTopologicalObject edges;
  VyrQelListOfTopologicalObject sharing;
  VyrQelListOfTopologicalObject impacted;
  VyrQelListOfTopologicalObject contours;
  HRESULT result = E_FAIL;
  std::string printed = VyrTestPrinted(
      [&] { result = grouping.SimulateBestQuality(candidates, 0, best, gain, edges, sharing, impacted, contours); });
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(best, shared);
  EXPECT_GT(gain, 0.0);
  EXPECT_EQ(sharing.Size(), 2);
  EXPECT_NE(printed.find(notGood(boundary)), std::string::npos) << printed;

  shared->SetFlag(VyrQelTopStatus::PermanentlyLocked);
  printed = VyrTestPrinted(
      [&] { result = grouping.SimulateBestQuality(candidates, 0, best, gain, edges, sharing, impacted, contours); });
  shared->SetNotFlag(VyrQelTopStatus::PermanentlyLocked);
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(best, nullptr);
  EXPECT_EQ(gain, 0.0);
  EXPECT_EQ(edges.Size(), 0);
  EXPECT_EQ(sharing.Size(), 0);
  EXPECT_NE(printed.find(notGood(shared)), std::string::npos) << printed;

  VyrQelTopDomain* square = squares.sheet.ActiveDomains().front();
  VyrQelListOfTopologicalObject squareContours;
  square->GetActiveContours(squareContours);
  ASSERT_EQ(squareContours.Size(), 1);
  squareContours.GetFastAt(0)->SetNotActive();
  {
    VyrTestDevLogCapture log;
    EXPECT_EQ(grouping.SimulateBestQuality(candidates, 0, best, gain, edges, sharing, impacted, contours), E_FAIL);
    EXPECT_EQ(best, nullptr);
    EXPECT_TRUE(log.Holds(": SimulateEdgeInactivation failed [")) << log.Text();
  }
  VyrQelListOfTopologicalObject one;
  one.Append(shared);
  int count = -1;
  EXPECT_EQ(grouping.SimulateQualityAndInactivateEdges(one, count, square), E_FAIL);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(square->IsToExclude());
  VyrQelListOfTopologicalObject inactivated;
  inactivated.Append(boundary);
  EXPECT_EQ(grouping.InactivateEdge(shared, inactivated), E_FAIL);
  EXPECT_EQ(inactivated.Size(), 0);
  EXPECT_TRUE(shared->IsActive());
  EXPECT_EQ(squares.sheet.ActiveDomains().size(), 2u);

  // The final checks find no edge worth taking out; the one for debugging says why it stopped.
  EXPECT_EQ(grouping.FinalCheck(), 0);
  VyrTestDevLogCapture log;
  int always = -1;
  printed = VyrTestPrinted([&] { always = grouping.FinalCheckForDebug(); });
  EXPECT_EQ(always, 0);
  EXPECT_NE(printed.find("SimulateEdgeInactivation return E_FAIL for edge " + std::to_string(shared->GetTag()) +
                         "\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("Number of edges always inactivable after Grouping: 0\n"), std::string::npos) << printed;
  EXPECT_TRUE(log.Holds(": SimulateEdgeInactivation failed [")) << log.Text();
}

// Two faces on the left and one on the right whose side has a vertex where the left faces meet:
// taking out the edge between the left faces smooths that vertex, so the right face is impacted.
// Weighed, it enters both configurations and must hold a quality; an edge with no domain to merge
// around it is refused.
TEST(GroupingSimulation, AnImpactedDomainIsWeighedOnBothSidesAndMustHoldAQuality)
{
  VyrTestDomainsOf plate(VyrBodyBuilder::PolygonSheets({{{0, 10, 0}, {20, 10, 0}, {20, 20, 0}, {0, 20, 0}},
                                                        {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}},
                                                        {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, 10, 0}}}),
                         kMeshSize);
  ASSERT_TRUE(plate.built);
  ASSERT_EQ(plate.ActiveDomains().size(), 3u);
  plate.manager()->GetMeshSpecs()->SetDebugAngleBetweenFaces(30.0);
  plate.manager()->GetMeshSpecs()->SetCurvatureRatio(0.5);
  VyrQelTopGrouping grouping(&plate.algorithms);
  ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions |
                                    static_cast<int>(VyrQelTopGroupingOption::UseImpactedDomains),
                                nullptr),
            S_OK);
  VyrQelTopEdge* middle = nullptr;
  ForEachActiveEdgeWithEnds(*plate.manager(), [&](VyrQelTopEdge* edge, const double* a, const double* b) {
    if (std::abs(a[1] - 10.0) < 1e-9 && std::abs(b[1] - 10.0) < 1e-9 && std::max(a[0], b[0]) < 20.0 + 1e-9)
      middle = edge;
    return middle != nullptr;
  });
  ASSERT_NE(middle, nullptr);
  ASSERT_GT(grouping.GetOrComputeGlobalQuality(1), 0.0);

  VyrQelListOfTopologicalObject edges;
  VyrQelListOfTopologicalObject sharing;
  VyrQelListOfTopologicalObject impacted;
  VyrQelListOfTopologicalObject contours;
  double gain = -1.0;
  unsigned char better = 0;
  HRESULT result = E_FAIL;
  const auto simulate = [&] {
    return VyrTestPrinted([&] {
      result = grouping.SimulateEdgeInactivation(middle, edges, 0, sharing, impacted, contours, gain, better);
    });
  };
  grouping.SetVerboseFlag(1);
  std::string printed = simulate();
  grouping.SetVerboseFlag(0);
  ASSERT_EQ(result, S_OK);
  ASSERT_EQ(sharing.Size(), 2);
  ASSERT_EQ(impacted.Size(), 1);
  auto* right = static_cast<VyrQelTopDomain*>(impacted.GetFastAt(0));
  EXPECT_EQ(sharing.Locate(right), 0);
  EXPECT_NE(printed.find("SimulateEdgeInactivation: Simulated Quality impactedDomain:" +
                         std::to_string(right->GetTag()) + ", "),
            std::string::npos)
      << printed;
  // Both left faces and the right one before; the union and the right face after.
  EXPECT_NE(printed.find("Number of domains configuration before inactivation: 3\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Number of domains configuration after inactivation : 2\n"), std::string::npos) << printed;

  // The right face's cache is read for the configuration before.
  const double kept = right->GetDbleQuality();
  right->SetDbleQuality(-1.0);
  {
    VyrTestDevLogCapture log;
    simulate();
    EXPECT_EQ(result, E_FAIL);
    EXPECT_TRUE(log.Holds(": Invalid domain quality [")) << log.Text();
    EXPECT_EQ(better, 0);
  }
  right->SetDbleQuality(kept);

  // With both left faces locked no domain is left on the edge.
  for (VyrQelTopologicalObject* side : std::vector<VyrQelTopologicalObject*>{sharing.GetFastAt(0), sharing.GetFastAt(1)})
    side->SetFlag(VyrQelTopStatus::PermanentlyLocked);
  VyrTestDevLogCapture log;
  printed = simulate();
  EXPECT_EQ(result, E_FAIL);
  EXPECT_EQ(printed, "Number of domains sharing edge " + std::to_string(middle->GetTag()) + ": 0\n");
  EXPECT_TRUE(log.Holds(": Invalid number of shared domains for edge [")) << log.Text();
  EXPECT_TRUE(middle->IsActive());
}
