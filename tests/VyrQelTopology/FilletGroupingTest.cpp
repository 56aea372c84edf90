// The grouping of fillet faces: a bend cut along its axis into strips narrower than the small length
// of the grouping is merged into fewer domains, the boundary of the set stays whole, and undo gives
// the topology back as it was. The partitioning of fillets: the cross wires of a fillet in a rule's
// width range become tangency cuts, which the edge inactivation refuses.
#include "BuiltTopology.h"
#include "MadePart.h"
#include "UndoScope.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelMementoFactory.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMementoServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletGrouping.h"
#include "VyrQelTopFilletPartitioning.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyMemento.h"
#include "VyrRawColl.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
constexpr double kBendRadius = 6.0;
constexpr double kWidth = 40.0;
constexpr double kLeg = 30.0;
constexpr double kMeshSize = 20.0;
constexpr int kStrips = 6;

// The status word of every chained vertex, edge and domain by stream number (without the bit that
// marks an object as touched, nor the bit of an edge whose tangency angles are cached: measures
// that undo keeps), and the operator store's record count.
struct Snapshot
{
  std::map<std::tuple<int, unsigned>, int> statuses;
  std::uint32_t records = 0;
  bool operator==(const Snapshot&) const = default;
};

template <class Object>
void Take(Snapshot& snapshot, int kind, Object* first)
{
  constexpr int kModified = 0x4;
  constexpr int kTangencyAnglesComputed = 0x400000;
  for (VyrQelTopologicalObject* object = first; object; object = object->GetNext())
    snapshot.statuses[{kind, *object->GetStreamNumber()}] = object->GetStatus() & ~(kModified | kTangencyAnglesComputed);
}

Snapshot Take(VyrQelTopManager& manager)
{
  Snapshot snapshot;
  Take(snapshot, 0, manager.GetFirstVertex());
  Take(snapshot, 1, manager.GetFirstEdge());
  Take(snapshot, 2, manager.GetFirstDomain());
  if (VyrQelTopOperatorManager* store = manager.GetOperatorManager())
    snapshot.records = store->GetRecordCount();
  return snapshot;
}

// The set of the whole sheet: its faces, its free edges and the edges between two of its faces.
struct SheetSet
{
  explicit SheetSet(VyrQelTopManager& manager)
  {
    for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
      faces.Append(face);
    for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
      if (edge->IsActive())
        (edge->GetNumberOfEdgeUse() == 1 ? boundary : internal).Append(edge);
  }
  VyrQelListOfTopologicalObject faces;
  VyrQelListOfTopologicalObject boundary;
  VyrQelListOfTopologicalObject internal;
  VyrQelListOfTopologicalObject none;
};

// Four faces round the point (20, 20) whose two middle sides meet along two micro-edges, from
// (20, 20) to (20.5, 20) and on to (21, 20).
VyrBody_var MicroEdgesSheet()
{
  return VyrBodyBuilder::PolygonSheets({
      {{0.0, 20.0, 0.0}, {20.0, 20.0, 0.0}, {20.0, 40.0, 0.0}, {0.0, 40.0, 0.0}},
      {{20.0, 20.0, 0.0}, {20.5, 20.0, 0.0}, {21.0, 20.0, 0.0}, {40.0, 20.0, 0.0}, {40.0, 40.0, 0.0}, {20.0, 40.0, 0.0}},
      {{0.0, 0.0, 0.0}, {21.0, 0.0, 0.0}, {21.0, 20.0, 0.0}, {20.5, 20.0, 0.0}, {20.0, 20.0, 0.0}, {0.0, 20.0, 0.0}},
      {{21.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {40.0, 20.0, 0.0}, {21.0, 20.0, 0.0}},
  });
}

// The sheet built, its vertex between the micro-edges held by a constraint.
struct MicroEdgesPart
{
  MicroEdgesPart()
  {
    if (FAILED(part.built))
      return;
    part.base.topology.SetAlgorithms(&part.algorithms);
    // Faces that meet flat may be joined, as under the host's tangency angle.
    part.Manager().GetMeshSpecs()->SetDebugAngleBetweenFaces(10.0);
    held = VertexAt(part.Manager(), 20.5, 20.0);
    if (held)
      held->SetFlag(VyrQelTopStatus::Constraint);
  }
  VyrTestBuiltTopology part{MicroEdgesSheet(), kMeshSize};
  VyrQelTopVertex* held = nullptr;
};

// The active pieces of an edge, and whether the edge is still wholly covered by them.
bool StaysWhole(VyrQelTopologicalObject* object, std::vector<VyrQelTopEdge*>& pieces)
{
  VyrQelListOfTopologicalObject current;
  static_cast<VyrQelTopEdge*>(object)->GetCurrentEdges(3, current, nullptr);
  if (current.Size() == 0)
    return false;
  for (VyrQelTopologicalObject* piece : current)
  {
    if (!piece->IsActive())
      return false;
    pieces.push_back(static_cast<VyrQelTopEdge*>(piece));
  }
  return true;
}
}  // namespace

TEST(FilletGrouping, MergesTheStripsOfABendAndKeepsTheBoundaryWhole)
{
  VyrTestBuiltTopology part(VyrBodyBuilder::BentSheetInStrips(kLeg, kLeg, kWidth, kBendRadius, kStrips), kMeshSize);
  ASSERT_EQ(part.built, S_OK);
  part.base.topology.SetAlgorithms(&part.algorithms);
  VyrQelTopManager& manager = part.Manager();
  // The arc of a strip is shorter than the grouping's small length (a quarter of the topology size,
  // or the smallest mesh size when larger): a micro-edge; two strips together are not.
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  manager.GetMeshSpecs()->GetMeshSizes(meshSize, minSize, maxSize);
  const double smallLength = std::max(0.25 * manager.GetMeshSpecs()->GetMaxSize(), minSize);
  const double stripArc = 0.5 * std::numbers::pi * kBendRadius / kStrips;
  ASSERT_LT(stripArc, smallLength);
  ASSERT_GT(2.0 * stripArc, smallLength);
  const int domains = part.Active(VyrQelTopologicalDimension::Domain);
  ASSERT_EQ(domains, kStrips + 2);

  const VyrTestUndoScope undo(part.Manager(), &part.topology);
  const Snapshot before = Take(manager);
  const SheetSet set(manager);
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  VyrQelTopFilletGrouping grouping;
  ASSERT_EQ(grouping.Initialize(&part.algorithms), S_OK);
  ASSERT_EQ(grouping.SetObjects(set.faces, set.boundary, set.internal, set.none), S_OK);
  EXPECT_EQ(grouping.Execute(), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  ExpectTopologySound(manager);

  // Every strip, its arcs micro-edges, went into a neighbour: at most the two legs and half as many
  // domains as strips are left. The border of the sheet is all there, active.
  EXPECT_LE(part.Active(VyrQelTopologicalDimension::Domain), 2 + kStrips / 2);
  EXPECT_GE(part.Active(VyrQelTopologicalDimension::Domain), 1);
  double border = 0.0;
  for (VyrQelTopologicalObject* edge : set.boundary)
  {
    std::vector<VyrQelTopEdge*> pieces;
    EXPECT_TRUE(StaysWhole(edge, pieces)) << "edge " << edge->GetTag();
  }
  VyrQelListOfTopologicalObject borderPieces(1);
  for (VyrQelTopologicalObject* edge : set.boundary)
  {
    VyrQelListOfTopologicalObject current;
    static_cast<VyrQelTopEdge*>(edge)->GetCurrentEdges(3, current, nullptr);
    borderPieces.Append(current);
  }
  for (VyrQelTopologicalObject* piece : borderPieces)
    border += static_cast<VyrQelTopEdge*>(piece)->GetLengthOnTess();
  // Two legs and the bend, around: 2 x (30 + 30 + 9.42) + 2 x 40.
  const double perimeter = 2.0 * (2.0 * kLeg + 0.5 * std::numbers::pi * kBendRadius) + 2.0 * kWidth;
  EXPECT_NEAR(border, perimeter, 0.01 * perimeter);

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  ExpectTopologySound(manager);
  const Snapshot restored = Take(manager);
  EXPECT_EQ(restored.records, before.records);
  EXPECT_EQ(restored.statuses.size(), before.statuses.size());
  for (const auto& [key, status] : before.statuses)
  {
    const auto found = restored.statuses.find(key);
    EXPECT_TRUE(found != restored.statuses.end() && found->second == status)
        << "kind " << std::get<0>(key) << ", stream number " << std::get<1>(key) << ": status " << std::hex << status
        << " before, " << (found == restored.statuses.end() ? -1 : found->second) << " after undo";
  }
  EXPECT_EQ(part.Active(VyrQelTopologicalDimension::Domain), domains);
}

// A 40 x 40 square in four faces whose cross cuts stop on the middle line 1 mm apart, at x = 20 above
// and x = 21 below: the 1 mm between them is a micro-edge, cut in two at a vertex held by a
// constraint, which no inactivation may take. Once a pass has failed to take it, the vertex is kept
// aside, so the micro-edge search joins the domains around the stretch instead of offering the vertex
// again on every iteration; the stretch then parts no two domains, and undo gives the start back.
TEST(FilletGrouping, AMicroEdgeWhoseVertexCannotGoIsGroupedAroundIt)
{
  MicroEdgesPart sheet;
  VyrTestBuiltTopology& part = sheet.part;
  ASSERT_EQ(part.built, S_OK);
  VyrQelTopManager& manager = part.Manager();
  VyrQelTopVertex* held = sheet.held;
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(held->GetDegree(0), 2);
  std::vector<VyrQelTopEdge*> halves;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (edge->IsActive() && (start == held || end == held))
      halves.push_back(edge);
  }
  ASSERT_EQ(halves.size(), 2u);
  ASSERT_EQ(part.Active(VyrQelTopologicalDimension::Domain), 4);

  const VyrTestUndoScope undo(part.Manager(), &part.topology);
  const Snapshot before = Take(manager);
  const SheetSet set(manager);
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  VyrQelTopFilletGrouping grouping;
  ASSERT_EQ(grouping.Initialize(&part.algorithms), S_OK);
  ASSERT_EQ(grouping.SetObjects(set.faces, set.boundary, set.internal, set.none), S_OK);
  EXPECT_EQ(grouping.Execute(), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_TRUE(held->IsActive());
  EXPECT_LT(part.Active(VyrQelTopologicalDimension::Domain), 4);
  for (const VyrQelTopEdge* half : halves)
  {
    VyrQelListOfTopologicalObject domains(1);
    for (VyrQelTopEdgeUse* use = half->GetFirstUse(); use; use = use->GetNextRadial())
      if (VyrQelTopDomain* domain = use->GetDomain(); domain && domain->IsActive())
        domains.Append(domain);
    EXPECT_LE(domains.Size(), 1) << "edge " << half->GetTag();
  }

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_TRUE(Take(manager) == before);
  EXPECT_EQ(part.Active(VyrQelTopologicalDimension::Domain), 4);
}

// The same sheet with an edge laid from the held vertex down into the face below, ending free: the
// micro-edge search meets it beside the micro-edges, lying in one domain with a free end, and the
// grouping takes it away; the micro-edges are then grouped as without it.
TEST(FilletGrouping, ADanglingEdgeBesideAMicroEdgeIsTakenAway)
{
  MicroEdgesPart sheet;
  ASSERT_TRUE(SUCCEEDED(sheet.part.built) && sheet.held);
  VyrQelTopManager& manager = sheet.part.Manager();
  VyrQelTopDomain* below = nullptr;
  for (VyrQelTopDomain* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
  {
    VyrMathBox box;
    if (domain->IsActive() && SUCCEEDED(domain->Get3DBoundingBox(box, 0.0)) && box.GetHigh()[1] < 20.5 &&
        box.GetLow()[0] < 1.0)
      below = domain;
  }
  ASSERT_NE(below, nullptr);
  const double end[3] = {20.5, 10.0, 0.0};
  VyrQelTopVertex* inside = nullptr;
  VyrQelTopDomain* holding = nullptr;
  ASSERT_EQ(sheet.part.modifier->CreateVertexOnFace(below, end, inside, holding), S_OK);
  VyrRawColl<double> straight;
  VyrQelListOfTopologicalObject laid(1);
  ASSERT_EQ(sheet.part.modifier->CreateEdgesFromVertices(sheet.held, inside, holding, straight, -1.0, laid, nullptr),
            S_OK);
  ASSERT_EQ(laid.Size(), 1);
  auto* dangling = static_cast<VyrQelTopEdge*>(laid.GetAt(0));
  ASSERT_TRUE(dangling->IsActive());
  ASSERT_EQ(sheet.held->GetDegree(0), 3);
  ExpectTopologySound(manager);

  const SheetSet set(manager);
  VyrQelTopFilletGrouping grouping;
  ASSERT_EQ(grouping.Initialize(&sheet.part.algorithms), S_OK);
  ASSERT_EQ(grouping.SetObjects(set.faces, set.boundary, set.internal, set.none), S_OK);
  EXPECT_EQ(grouping.Execute(), S_OK);
  ExpectTopologySound(manager);
  EXPECT_FALSE(dangling->IsActive());
  EXPECT_TRUE(sheet.held->IsActive());
  EXPECT_LT(sheet.part.Active(VyrQelTopologicalDimension::Domain), 4);
}

TEST(FilletGrouping, RefusesAMissingLayerOrAnEmptyList)
{
  VyrTestBuiltTopology part(VyrBodyBuilder::BentSheetInStrips(kLeg, kLeg, kWidth, kBendRadius, 2), kMeshSize);
  ASSERT_EQ(part.built, S_OK);
  VyrQelTopFilletGrouping unbound;
  EXPECT_EQ(unbound.Initialize(nullptr), E_FAIL);

  const SheetSet set(part.Manager());
  const VyrQelListOfTopologicalObject empty;
  struct Case
  {
    const char* name;
    const VyrQelListOfTopologicalObject& faces;
    const VyrQelListOfTopologicalObject& boundary;
    const VyrQelListOfTopologicalObject& internal;
  };
  const Case cases[] = {
      {"no face", empty, set.boundary, set.internal},
      {"no boundary edge", set.faces, empty, set.internal},
      {"no internal edge", set.faces, set.boundary, empty},
  };
  for (const Case& item : cases)
  {
    SCOPED_TRACE(item.name);
    VyrQelTopFilletGrouping grouping;
    ASSERT_EQ(grouping.Initialize(&part.algorithms), S_OK);
    EXPECT_EQ(grouping.SetObjects(item.faces, item.boundary, item.internal, empty), E_FAIL);
  }
}

namespace
{
// The current edges of a fillet's end sides, and every other edge of the part.
struct CrossWireEdges
{
  explicit CrossWireEdges(const BuiltPart& part)
  {
    for (VyrQelTopFillet* fillet : part.AllFillets())
      for (VyrQelTopWire* side : {fillet->GetStartSide(), fillet->GetEndSide()})
        if (side)
        {
          VyrQelListOfTopologicalObject current;
          side->GetCurrentEdges(2, &current);
          onSides.Append(current);
        }
    for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
      if (!onSides.Contains(edge))
        others.push_back(edge);
  }
  VyrQelListOfTopologicalObject onSides{1};
  std::vector<VyrQelTopEdge*> others;
};

bool IsTangencyCut(const VyrQelTopologicalObject* edge)
{
  return edge->HasStatus(VyrQelTopEdgeStatus::TangencyCut) != 0;
}
}  // namespace

// The l-bracket's bend ends in two arcs of a quarter turn of radius 6, 9.42 long: a rule of widths
// [0, 20] takes both, one of [10, 20] neither.
TEST(FilletPartitioning, MarksTheEndSidesOfABendInARuleRangeAsTangencyCuts)
{
  const struct
  {
    double minWidth;
    bool marked;
  } cases[] = {{0.0, true}, {10.0, false}};
  for (const auto& [minWidth, marked] : cases)
  {
    SCOPED_TRACE("widths from " + std::to_string(minWidth));
    BuiltPart part("l-bracket.step", 2.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    ASSERT_EQ(part.AllFillets().size(), 1u);
    const CrossWireEdges edges(part);
    ASSERT_GT(edges.onSides.Size(), 0);
    for (VyrQelTopologicalObject* edge : edges.onSides)
      edge->SetNotFlag(VyrQelTopEdgeStatus::TangencyCut);
    // The main sides, where the bend meets the legs, are curvature cuts as the face clustering
    // leaves them: none of their length can be inactivated.
    VyrQelTopWire* sides[2] = {nullptr, nullptr};
    int orientations[2] = {0, 0};
    ASSERT_EQ(part.AllFillets().front()->GetMainSides(sides, orientations), S_OK);
    for (VyrQelTopWire* side : sides)
    {
      VyrQelListOfTopologicalObject current;
      if (side)
        side->GetCurrentEdges(2, &current);
      for (VyrQelTopologicalObject* edge : current)
        edge->SetFlag(VyrQelTopEdgeStatus::CurvatureCut);
      delete side;
    }
    std::vector<VyrQelTopEdge*> markedBefore;
    for (VyrQelTopEdge* edge : edges.others)
      if (IsTangencyCut(edge))
        markedBefore.push_back(edge);

    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    AddFilletRule(*rules, "VyrQelStFilletRule", minWidth, 20.0);
    ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
    VyrQelTopFilletPartitioning partitioning;
    ASSERT_EQ(partitioning.Initialize(part.Algorithms(), nullptr), S_OK);
    EXPECT_EQ(partitioning.Compute(), S_OK);
    for (VyrQelTopologicalObject* edge : edges.onSides)
    {
      EXPECT_EQ(IsTangencyCut(edge), marked) << "edge " << edge->GetTag();
      if (marked)
      {
        EXPECT_FALSE(VyrQelTopOperInactivateEdge::IsInactivable(static_cast<VyrQelTopEdge*>(edge)));
      }
    }
    // No other edge changes.
    std::vector<VyrQelTopEdge*> markedAfter;
    for (VyrQelTopEdge* edge : edges.others)
      if (IsTangencyCut(edge))
        markedAfter.push_back(edge);
    EXPECT_EQ(markedAfter, markedBefore);
    part.topology->SetRulesSet(nullptr);
  }
}

namespace
{
// The l-bracket built as a request builds it, with the rules given and its faces clustered under a
// tangency angle of 10 degrees, as the host's topology rule asks; the count of its edges that are
// tangency cuts once built.
int TangencyCutsOfTheBuiltBracket(bool withFilletRule)
{
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  if (withFilletRule)
    AddFilletRule(*rules, "VyrQelStFilletRule", 0.0, 20.0);
  BuiltPart part("l-bracket.step", 2.0, nullptr, rules.Get(), /*tangencyDegrees=*/10.0);
  if (FAILED(part.built))
    return -1;
  int cuts = 0;
  for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    cuts += IsTangencyCut(edge) ? 1 : 0;
  part.topology->SetRulesSet(nullptr);
  return cuts;
}
}  // namespace

// The face clustering of the build partitions the fillets: the two end arcs of the bend, in the
// range of a rule of widths [0, 20], become tangency cuts; without fillet rule no edge does.
TEST(FilletPartitioning, TheBuildCutsTheEndsOfABendInARuleRange)
{
  EXPECT_EQ(TangencyCutsOfTheBuiltBracket(/*withFilletRule=*/false), 0);
  EXPECT_EQ(TangencyCutsOfTheBuiltBracket(/*withFilletRule=*/true), 2);
}

// With "VyrQelNoFilletPartitioning" set the build clusters the faces but partitions no fillet. The
// switch is read once per process, so the build runs in a process of its own.
TEST(FilletPartitioning, TheSwitchLeavesEveryEdgeUncut)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("VyrQelNoFilletPartitioning", "1", 1);
        std::exit(TangencyCutsOfTheBuiltBracket(/*withFilletRule=*/true));
      },
      testing::ExitedWithCode(0), "");
}

// Without rule set, or with rules of no fillet kind, there is nothing to partition.
TEST(FilletPartitioning, HasNothingToDoWithoutFilletRules)
{
  BuiltPart part("l-bracket.step", 2.0);
  ASSERT_TRUE(SUCCEEDED(part.built));
  part.topology->SetRulesSet(nullptr);
  VyrQelTopFilletPartitioning withoutSet;
  EXPECT_EQ(withoutSet.Initialize(part.Algorithms(), nullptr), S_FALSE);

  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  AddFilletRule(*rules, "VyrQelStFilletRule_Default", 0.0, 20.0);
  ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
  VyrQelTopFilletPartitioning withDefaults;
  EXPECT_EQ(withDefaults.Initialize(part.Algorithms(), nullptr), S_FALSE);
  part.topology->SetRulesSet(nullptr);

  VyrQelTopFilletPartitioning unbound;
  EXPECT_EQ(unbound.Initialize(nullptr, nullptr), E_FAIL);
  EXPECT_EQ(unbound.Compute(), E_FAIL);
}

// The bend of a bent sheet is bounded by two arcs of constant radius and two straight edges: no
// edge has a distinct smallest radius, so the bend's domain has no characteristic point.
TEST(FilletGrouping, FindsNoCharacteristicPointOnArcsOfConstantRadius)
{
  VyrTestBuiltTopology part(VyrBodyBuilder::BentSheet(kLeg, kLeg, kWidth, kBendRadius), kMeshSize);
  ASSERT_EQ(part.built, S_OK);
  VyrQelTopDomain* bend = nullptr;
  for (VyrQelTopDomain* domain = part.Manager().GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive() && domain->GetNumberOfFaces(1) == 1 && !domain->GetIemeFace(0)->IsPlane(0.001))
      bend = domain;
  ASSERT_NE(bend, nullptr);

  VyrQelTopFilletGrouping grouping;
  ASSERT_EQ(grouping.Initialize(&part.algorithms), S_OK);
  EXPECT_EQ(grouping.SetDomains(VyrQelListOfTopologicalObject()), E_FAIL);
  VyrQelListOfTopologicalObject domains;
  domains.Append(bend);
  ASSERT_EQ(grouping.SetDomains(domains), S_OK);
  for (int flag : {0, 1})
  {
    EXPECT_EQ(grouping.ComputeDomainsData(flag), S_OK);
    EXPECT_EQ(grouping.GetCharacteristicPoints().GetCount(), 0);
  }
  EXPECT_EQ(grouping.Create1DSubGeometries(), S_OK);
}

// A bend cut across into bands: the bend's pieces meet along arcs shorter than the grouping's small
// length, micro-edges between two fillet faces. The grouping takes them out, the bend pieces going
// into fewer domains, and keeps the border of the sheet whole; undo gives back the start.
TEST(FilletGrouping, ABendCutAcrossByMicroEdgesIsGroupedIntoFewerDomains)
{
  constexpr double radius = 1.0;
  constexpr int pieces = 4;
  VyrTestBuiltTopology part(VyrBodyBuilder::BentSheetCutAcross(kLeg, kLeg, kWidth, radius, pieces), kMeshSize);
  ASSERT_EQ(part.built, S_OK);
  part.base.topology.SetAlgorithms(&part.algorithms);
  VyrQelTopManager& manager = part.Manager();
  double meshSize = 0.0;
  double minSize = 0.0;
  double maxSize = 0.0;
  manager.GetMeshSpecs()->GetMeshSizes(meshSize, minSize, maxSize);
  const double smallLength = std::max(0.25 * manager.GetMeshSpecs()->GetMaxSize(), minSize);
  const double arc = 0.5 * std::numbers::pi * radius;
  ASSERT_LT(arc, smallLength);
  const int domains = part.Active(VyrQelTopologicalDimension::Domain);
  ASSERT_EQ(domains, 3 * pieces);

  const SheetSet set(manager);
  // The arcs between two bend pieces: afterwards each parts no two domains.
  std::vector<VyrQelTopEdge*> arcs;
  for (VyrQelTopologicalObject* object : set.internal)
    if (auto* edge = static_cast<VyrQelTopEdge*>(object); std::abs(edge->GetLengthOnTess() - arc) < 0.01 * arc)
      arcs.push_back(edge);
  ASSERT_EQ(arcs.size(), static_cast<std::size_t>(pieces - 1));

  const VyrTestUndoScope undo(part.Manager(), &part.topology);
  const Snapshot before = Take(manager);
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  VyrQelTopFilletGrouping grouping;
  ASSERT_EQ(grouping.Initialize(&part.algorithms), S_OK);
  ASSERT_EQ(grouping.SetObjects(set.faces, set.boundary, set.internal, set.none), S_OK);
  EXPECT_EQ(grouping.Execute(), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  ExpectTopologySound(manager);

  EXPECT_LT(part.Active(VyrQelTopologicalDimension::Domain), domains);
  for (const VyrQelTopEdge* edge : arcs)
  {
    VyrQelListOfTopologicalObject parted(1);
    for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
      if (VyrQelTopDomain* domain = use->GetDomain(); domain && domain->IsActive())
        parted.Append(domain);
    EXPECT_LE(parted.Size(), 1) << "arc " << edge->GetTag();
  }
  for (VyrQelTopologicalObject* edge : set.boundary)
  {
    std::vector<VyrQelTopEdge*> current;
    EXPECT_TRUE(StaysWhole(edge, current)) << "edge " << edge->GetTag();
  }

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  ExpectTopologySound(manager);
  const Snapshot restored = Take(manager);
  EXPECT_EQ(restored, before);
  EXPECT_EQ(part.Active(VyrQelTopologicalDimension::Domain), domains);
}

// A bend of radius 4 cut across into eight bands, 15 wide: the grouping pairs them into four shapes,
// so that the fillet's cross wires are the arcs at y = 0, 30, 60, 90 and 120, all in a rule's width
// range. Of wires closer than three topology sizes the spacing filter keeps the first and the last
// and every other one that lies that far from the one before it. A fillet whose main sides could be
// inactivated is not partitioned at all.
TEST(FilletPartitioning, CrossWiresCloserThanThreeTopologySizesAreThinnedOut)
{
  const struct
  {
    double topologySize;
    bool sidesHeld;              // the main sides are curvature cuts, which cannot be inactivated
    std::vector<double> marked;  // the y of the arcs marked as tangency cuts
  } cases[] = {{8.0, true, {0.0, 30.0, 60.0, 90.0, 120.0}},
               {12.0, true, {0.0, 60.0, 120.0}},
               {25.0, true, {0.0, 120.0}},
               {8.0, false, {}}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.topologySize) + (c.sidesHeld ? " held" : " free"));
    BuiltPart part = BuiltPart::FromBody(VyrBodyBuilder::BentSheetCutAcross(20.0, 20.0, 120.0, 4.0, 8), 2.0);
    ASSERT_TRUE(SUCCEEDED(part.built));
    const std::vector<VyrQelTopFillet*> fillets = part.AllFillets();
    ASSERT_EQ(fillets.size(), 1u);
    ASSERT_EQ(fillets.front()->GetNbShapes(), 4);
    VyrQelTopWire* sides[2] = {nullptr, nullptr};
    int orientations[2] = {0, 0};
    ASSERT_EQ(fillets.front()->GetMainSides(sides, orientations), S_OK);
    for (VyrQelTopWire* side : sides)
    {
      VyrQelListOfTopologicalObject current;
      if (side)
        side->GetCurrentEdges(2, &current);
      for (VyrQelTopologicalObject* edge : current)
      {
        if (c.sidesHeld)
          edge->SetFlag(VyrQelTopEdgeStatus::CurvatureCut);
        else
          EXPECT_TRUE(VyrQelTopOperInactivateEdge::IsInactivable(static_cast<VyrQelTopEdge*>(edge)));
      }
      delete side;
    }
    // The arcs across the bend, by their y.
    std::vector<std::pair<double, VyrQelTopEdge*>> arcs;
    for (VyrQelTopEdge* edge = part.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    {
      VyrMathBox box;
      edge->Get3DBoundingBox(box, 0.0);
      double x0, x1, y0, y1, z0, z1;
      box.GetLimits(x0, x1, y0, y1, z0, z1);
      if (y1 - y0 < 1e-6 && std::abs(edge->GetLengthOnTess() - 2.0 * std::numbers::pi) < 0.1)
        arcs.emplace_back(y0, edge);
    }
    std::sort(arcs.begin(), arcs.end());
    ASSERT_EQ(arcs.size(), 9u);
    VyrQelTopGlobalSpecifications* specifications = part.Manager()->GetMeshSpecs();
    specifications->SetDebugTopologySize(c.topologySize);
    specifications->SetSimplificationSize(2.0);

    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    AddFilletRule(*rules, "VyrQelStFilletRule", 0.0, 20.0);
    ASSERT_EQ(part.topology->SetRulesSet(rules.Get()), S_OK);
    VyrQelTopFilletPartitioning partitioning;
    ASSERT_EQ(partitioning.Initialize(part.Algorithms(), nullptr), S_OK);
    EXPECT_EQ(partitioning.Compute(), S_OK);
    std::vector<double> marked;
    for (const auto& [y, edge] : arcs)
      if (IsTangencyCut(edge))
        marked.push_back(std::round(y));
    EXPECT_EQ(marked, c.marked);
    part.topology->SetRulesSet(nullptr);
  }
}

// The l-bracket's bend is one fillet between two end sides: the grouping keeps the edges of its two
// main sides, the lines where it meets the legs, unless only fillets in a rule's range are asked
// for and the bend is in none.
TEST(FilletGrouping, TheLocksKeepTheMainSidesOfAFilletBetweenTwoEndSides)
{
  for (const unsigned char onlyInRules : {0, 1})
  {
    SCOPED_TRACE(static_cast<int>(onlyInRules));
    BuiltPart part("l-bracket.step", 2.0);
    ASSERT_EQ(part.built, S_OK);
    const std::vector<VyrQelTopFillet*> fillets = part.AllFillets();
    ASSERT_EQ(fillets.size(), 1u);
    VyrQelTopFillet* bend = fillets.front();
    ASSERT_TRUE(bend->GetStartSide() && bend->GetEndSide());
    ASSERT_FALSE(bend->GetStartVertex() || bend->GetEndVertex());
    ASSERT_FALSE(bend->IsInRulesRange());
    VyrQelTopWire* sides[2] = {nullptr, nullptr};
    int orientations[2] = {0, 0};
    ASSERT_EQ(bend->GetMainSides(sides, orientations), S_OK);
    VyrQelListOfTopologicalObject sideEdges;
    for (VyrQelTopWire* side : sides)
    {
      ASSERT_NE(side, nullptr);
      side->GetCurrentEdges(2, &sideEdges);
      delete side;
    }
    ASSERT_GE(sideEdges.Size(), 2);
    for (VyrQelTopologicalObject* edge : sideEdges)
      ASSERT_FALSE(edge->HasStatus(0x40));

    VyrQelTopGrouping grouping(part.Algorithms());
    ASSERT_EQ(grouping.Initialize(VyrQelTopGrouping::kStandardOptions, nullptr), S_OK);
    ASSERT_EQ(grouping.LockFilletsSides(onlyInRules, 0), S_OK);
    for (VyrQelTopologicalObject* edge : sideEdges)
      EXPECT_EQ(edge->HasStatus(0x40) != 0, onlyInRules == 0) << edge->GetTag();
  }
  VyrQelTopGrouping alone(nullptr);
  EXPECT_EQ(alone.LockFilletsSides(0, 0), E_FAIL);
}

// A 40 x 40 sheet whose bottom side bounds a sliver face 0.5 high under its apex at (20, 0.5): a
// lens between the two sheet corners, each of degree 3, far thinner than the minimum size, whose
// bottom edge is the border. With the apex gone beforehand, its upper side is one edge between the
// corners, which goes at once, with no tangency angle to pass; with the apex left and faces that
// meet flat joined, the two edges of the upper side are found as the
// configuration that merges the sliver. Either way the border stays whole and one domain is left.
TEST(FilletGrouping, ALensThinnerThanTheMinimumSizeOnTheBorderLosesItsInnerSide)
{
  for (const bool apexGone : {true, false})
  {
    SCOPED_TRACE(apexGone ? "upper side in one edge" : "upper side in two edges");
    VyrTestBuiltTopology part(
        VyrBodyBuilder::PolygonSheets({
            {{0.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {20.0, 0.5, 0.0}},
            {{0.0, 0.0, 0.0}, {20.0, 0.5, 0.0}, {40.0, 0.0, 0.0}, {40.0, 40.0, 0.0}, {0.0, 40.0, 0.0}},
        }),
        kMeshSize);
    ASSERT_EQ(part.built, S_OK);
    part.base.topology.SetAlgorithms(&part.algorithms);
    VyrQelTopManager& manager = part.Manager();
    // Without a tangency angle no edge passes as one to inactivate: a direct edge needs none.
    if (!apexGone)
      manager.GetMeshSpecs()->SetDebugAngleBetweenFaces(10.0);
    ASSERT_EQ(part.Active(VyrQelTopologicalDimension::Domain), 2);
    for (VyrQelTopVertex* corner : {VertexAt(manager, 0.0, 0.0), VertexAt(manager, 40.0, 0.0)})
    {
      ASSERT_NE(corner, nullptr);
      ASSERT_EQ(corner->GetDegree(0), 3);
    }
    const SheetSet set(manager);
    if (apexGone)
    {
      VyrQelTopVertex* apex = VertexAt(manager, 20.0, 0.5);
      ASSERT_NE(apex, nullptr);
      VyrQelTopEdgeWire* wire = nullptr;
      ASSERT_EQ(part.modifier->InactivateVertex(apex, wire, 1, nullptr), S_OK);
      ASSERT_NE(wire, nullptr);
    }

    VyrQelTopFilletGrouping grouping;
    ASSERT_EQ(grouping.Initialize(&part.algorithms), S_OK);
    ASSERT_EQ(grouping.SetObjects(set.faces, set.boundary, set.internal, set.none), S_OK);
    EXPECT_EQ(grouping.Execute(), S_OK);
    ExpectTopologySound(manager);
    EXPECT_EQ(part.Active(VyrQelTopologicalDimension::Domain), 1);
    for (VyrQelTopologicalObject* edge : set.boundary)
    {
      std::vector<VyrQelTopEdge*> pieces;
      EXPECT_TRUE(StaysWhole(edge, pieces)) << "edge " << edge->GetTag();
    }
    for (VyrQelTopologicalObject* edge : set.internal)
    {
      std::vector<VyrQelTopEdge*> pieces;
      EXPECT_FALSE(StaysWhole(edge, pieces)) << "edge " << edge->GetTag();
    }
  }
}

namespace
{
// Two squares side by side, set in the grouping whole, with a chain of straight edges laid inside
// the left one through the modifier: from a vertex of the squares (or from a new vertex when `from`
// is null) through `points`, the last one ending free.
struct TwoSquares
{
  TwoSquares()
  {
    if (FAILED(part.built))
      return;
    part.base.topology.SetAlgorithms(&part.algorithms);
    for (VyrQelTopDomain* domain = part.Manager().GetFirstDomain(); domain; domain = domain->GetNext())
    {
      VyrMathBox box;
      if (domain->IsActive() && SUCCEEDED(domain->Get3DBoundingBox(box, 0.0)) && box.GetHigh()[0] < 20.5)
        left = domain;
    }
  }
  HRESULT Lay(VyrQelTopVertex* from, const std::vector<std::array<double, 2>>& points)
  {
    VyrQelTopDomain* holding = left;
    for (const std::array<double, 2>& point : points)
    {
      const double at[3] = {point[0], point[1], 0.0};
      VyrQelTopVertex* next = nullptr;
      VyrQelTopDomain* inside = nullptr;
      VYR_TRY(part.modifier->CreateVertexOnFace(holding, at, next, inside));
      holding = inside;
      if (from)
      {
        VyrRawColl<double> straight;
        VyrQelListOfTopologicalObject made(1);
        VYR_TRY(part.modifier->CreateEdgesFromVertices(from, next, holding, straight, -1.0, made, nullptr));
        if (made.Size() != 1)
          return E_FAIL;
        laid.push_back(static_cast<VyrQelTopEdge*>(made.GetAt(0)));
      }
      from = next;
    }
    return S_OK;
  }
  HRESULT Group(const VyrQelListOfTopologicalObject& restore)
  {
    const SheetSet set(part.Manager());
    VyrQelTopFilletGrouping grouping;
    VYR_TRY(grouping.Initialize(&part.algorithms));
    VYR_TRY(grouping.SetObjects(set.faces, set.boundary, set.internal, restore));
    return grouping.Execute();
  }
  VyrTestBuiltTopology part{VyrBodyBuilder::PolygonSheets({
                                {{0.0, 0.0, 0.0}, {20.0, 0.0, 0.0}, {20.0, 20.0, 0.0}, {0.0, 20.0, 0.0}},
                                {{20.0, 0.0, 0.0}, {40.0, 0.0, 0.0}, {40.0, 20.0, 0.0}, {20.0, 20.0, 0.0}},
                            }),
                            kMeshSize};
  VyrQelTopDomain* left = nullptr;
  std::vector<VyrQelTopEdge*> laid;
};
}  // namespace

// An edge laid inside a square, longer than the small length so that no micro-edge search takes
// it, from the corner the squares share or floating free of both ends: once the searches are done,
// an inner edge that lies in one domain with a free end goes. Given back as an edge to restore, it
// is active again at the end, while the shared side, still active, is left as it is.
TEST(FilletGrouping, AnIsolatedEdgeGoesAtTheEndUnlessItIsToBeRestored)
{
  const struct
  {
    const char* name;
    bool fromCorner;
    bool restore;
  } cases[] = {
      {"from a corner", true, false},
      {"floating", false, false},
      {"from a corner, restored", true, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    TwoSquares squares;
    ASSERT_EQ(squares.part.built, S_OK);
    ASSERT_NE(squares.left, nullptr);
    VyrQelTopManager& manager = squares.part.Manager();
    VyrQelTopVertex* corner = VertexAt(manager, 20.0, 20.0);
    ASSERT_NE(corner, nullptr);
    ASSERT_EQ(corner->GetDegree(0), 3);
    if (c.fromCorner)
      ASSERT_EQ(squares.Lay(corner, {{4.0, 6.0}}), S_OK);
    else
      ASSERT_EQ(squares.Lay(nullptr, {{14.0, 14.0}, {4.0, 6.0}}), S_OK);
    ASSERT_EQ(squares.laid.size(), 1u);
    VyrQelTopEdge* isolated = squares.laid[0];
    ASSERT_TRUE(isolated->IsActive());
    ExpectTopologySound(manager);

    VyrQelTopEdge* shared = nullptr;
    for (VyrQelTopologicalObject* edge : SheetSet(manager).internal)
      if (edge != isolated)
        shared = static_cast<VyrQelTopEdge*>(edge);
    ASSERT_NE(shared, nullptr);
    VyrQelListOfTopologicalObject restore;
    if (c.restore)
    {
      restore.Append(isolated);
      restore.Append(shared);
    }
    EXPECT_EQ(squares.Group(restore), S_OK);
    ExpectTopologySound(manager);
    EXPECT_EQ(isolated->IsActive(), c.restore);
    EXPECT_TRUE(shared->IsActive());
    EXPECT_EQ(squares.part.Active(VyrQelTopologicalDimension::Domain), 2);
  }
}

// Edges shorter than the small length, lying inside one domain: a floating one is the micro-edge and
// goes on its own; a bent chain from a corner, whose bend cannot go, leads the search along the chain
// to its free end, which stays since an edge chosen alone beside a vertex of degree two is left.
TEST(FilletGrouping, AShortEdgeInsideOneDomainIsTakenByItsFreeEnds)
{
  const struct
  {
    const char* name;
    bool fromCorner;
    std::vector<std::array<double, 2>> points;
    std::vector<bool> active;
  } cases[] = {
      {"floating", false, {{10.0, 10.0}, {10.4, 10.3}}, {false}},
      {"bent chain", true, {{19.6, 19.7}, {19.6, 19.3}}, {true, true}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    TwoSquares squares;
    ASSERT_EQ(squares.part.built, S_OK);
    ASSERT_NE(squares.left, nullptr);
    VyrQelTopManager& manager = squares.part.Manager();
    manager.GetMeshSpecs()->SetDebugAngleBetweenFaces(10.0);
    ASSERT_EQ(squares.Lay(c.fromCorner ? VertexAt(manager, 20.0, 20.0) : nullptr, c.points), S_OK);
    ASSERT_EQ(squares.laid.size(), c.active.size());
    ExpectTopologySound(manager);
    EXPECT_EQ(squares.Group(VyrQelListOfTopologicalObject()), S_OK);
    ExpectTopologySound(manager);
    for (std::size_t i = 0; i < c.active.size(); ++i)
      EXPECT_EQ(squares.laid[i]->IsActive(), c.active[i]) << "edge " << i;
    EXPECT_EQ(squares.part.Active(VyrQelTopologicalDimension::Domain), 2);
  }
}

// A quadrilateral sheet cut in two along its longer diagonal by two edges that meet at a vertex
// near the middle: before its searches the grouping takes out that chain, which runs from one end of
// the boundary's diameter to the other, joining the halves, when it goes on within five degrees of
// straight at the middle; it leaves the chain when it bends more.
TEST(FilletGrouping, TheLongestNearlyStraightInternalChainIsTakenOut)
{
  const struct
  {
    const char* name;
    double middleY;
    bool taken;
  } cases[] = {
      {"straight", 10.0, true},
      {"bent by some two degrees", 10.5, true},
      {"bent by some nine degrees", 12.0, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology part(VyrBodyBuilder::PolygonSheets({
                                  {{0.0, 0.0, 0.0}, {30.0, 0.0, 0.0}, {40.0, 20.0, 0.0}, {20.0, c.middleY, 0.0}},
                                  {{0.0, 0.0, 0.0}, {20.0, c.middleY, 0.0}, {40.0, 20.0, 0.0}, {10.0, 20.0, 0.0}},
                              }),
                              kMeshSize);
    ASSERT_EQ(part.built, S_OK);
    part.base.topology.SetAlgorithms(&part.algorithms);
    VyrQelTopManager& manager = part.Manager();
    ASSERT_EQ(part.Active(VyrQelTopologicalDimension::Domain), 2);
    const SheetSet set(manager);
    ASSERT_EQ(set.internal.Size(), 2);

    VyrQelTopFilletGrouping grouping;
    ASSERT_EQ(grouping.Initialize(&part.algorithms), S_OK);
    ASSERT_EQ(grouping.SetObjects(set.faces, set.boundary, set.internal, set.none), S_OK);
    EXPECT_EQ(grouping.Execute(), S_OK);
    ExpectTopologySound(manager);
    EXPECT_EQ(part.Active(VyrQelTopologicalDimension::Domain), c.taken ? 1 : 2);
    for (VyrQelTopologicalObject* edge : set.internal)
    {
      std::vector<VyrQelTopEdge*> pieces;
      EXPECT_EQ(StaysWhole(edge, pieces), !c.taken) << "edge " << edge->GetTag();
    }
  }
}

// Six faces whose middle meets at a micro-edge from (20, 20) to (20.5, 20), with an edge going up
// from its left end and one going down from its right end, on to (20.5, 0) where the two bottom
// faces meet too. Across either of them the merge leaves four corners, but only the upper one joins
// two vertices of degree three: that one is taken, at equal qualities of the two merges (upper faces
// 20 high) and when the upper merge is the poorer (upper faces 4 high).
TEST(FilletGrouping, OfTwoFourCorneredMergesTheOneBetweenVerticesOfDegreeThreeIsTaken)
{
  for (const double top : {40.0, 24.0})
  {
    SCOPED_TRACE(top);
    VyrTestBuiltTopology part(
        VyrBodyBuilder::PolygonSheets({
            {{0.0, 20.0, 0.0}, {20.0, 20.0, 0.0}, {20.0, top, 0.0}, {0.0, top, 0.0}},
            {{20.0, 20.0, 0.0}, {20.5, 20.0, 0.0}, {40.0, 20.0, 0.0}, {40.0, top, 0.0}, {20.0, top, 0.0}},
            {{0.0, 0.0, 0.0}, {20.5, 0.0, 0.0}, {20.5, 20.0, 0.0}, {20.0, 20.0, 0.0}, {0.0, 20.0, 0.0}},
            {{20.5, 0.0, 0.0}, {40.0, 0.0, 0.0}, {40.0, 20.0, 0.0}, {20.5, 20.0, 0.0}},
            {{0.0, -20.0, 0.0}, {20.5, -20.0, 0.0}, {20.5, 0.0, 0.0}, {0.0, 0.0, 0.0}},
            {{20.5, -20.0, 0.0}, {40.0, -20.0, 0.0}, {40.0, 0.0, 0.0}, {20.5, 0.0, 0.0}},
        }),
        kMeshSize);
    ASSERT_EQ(part.built, S_OK);
    part.base.topology.SetAlgorithms(&part.algorithms);
    VyrQelTopManager& manager = part.Manager();
    manager.GetMeshSpecs()->SetDebugAngleBetweenFaces(10.0);
    VyrQelTopVertex* left = VertexAt(manager, 20.0, 20.0);
    VyrQelTopVertex* right = VertexAt(manager, 20.5, 20.0);
    VyrQelTopVertex* below = VertexAt(manager, 20.5, 0.0);
    VyrQelTopVertex* above = VertexAt(manager, 20.0, top);
    ASSERT_TRUE(left && right && below && above);
    ASSERT_EQ(left->GetDegree(0), 3);
    ASSERT_EQ(right->GetDegree(0), 3);
    ASSERT_EQ(below->GetDegree(0), 4);
    const SheetSet set(manager);
    VyrQelTopEdge* up = nullptr;
    VyrQelTopEdge* down = nullptr;
    for (VyrQelTopologicalObject* object : set.internal)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(object);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if ((start == left && end == above) || (start == above && end == left))
        up = edge;
      if ((start == right && end == below) || (start == below && end == right))
        down = edge;
    }
    ASSERT_TRUE(up && down);

    VyrQelTopFilletGrouping grouping;
    ASSERT_EQ(grouping.Initialize(&part.algorithms), S_OK);
    ASSERT_EQ(grouping.SetObjects(set.faces, set.boundary, set.internal, set.none), S_OK);
    EXPECT_EQ(grouping.Execute(), S_OK);
    ExpectTopologySound(manager);
    EXPECT_FALSE(up->IsActive());
    EXPECT_TRUE(down->IsActive());
  }
}
