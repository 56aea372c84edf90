// Positions on areas carried across the edits of the topology: cuts and merges of edges, vertex
// inactivations, collapses and vertex merges.
#include "../VyrQelTopologyBase/LoadedBox.h"
#include "BuiltTopology.h"
#include "MergedEdges.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeCut.h"
#include "VyrQelTopEdgeMerge.h"
#include "VyrQelTopEdgeUseCut.h"
#include "VyrQelTopEdgeUseTopo.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertexCut.h"
#include "VyrTestPrinted.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

TEST(PositionUpdates, ACollapseOrMergeThatDoesNotFitLeavesThePositionAlone)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeUse* use = box.uses.front();
  VyrQelTopEdge* edge = use->GetEdge();
  VyrQelTopPositionOnArea position(use, 0.25 * edge->GetLengthOnTess(), nullptr, 0);
  const double before = position.GetAbscissa();

  // The collapsed edge must be one, internal, and shrunk to a single vertex.
  EXPECT_EQ(position.UpdatePositionOnEdgeCollapse(nullptr, 1e-6), E_UNEXPECTED);
  EXPECT_EQ(position.UpdatePositionOnEdgeCollapse(edge, 1e-6), E_UNEXPECTED);
  const int status = edge->GetStatus();
  edge->SetNotFlag(VyrQelTopStatus::External);
  edge->SetFlag(VyrQelTopEdgeStatus::Collapsed);
  EXPECT_EQ(position.UpdatePositionOnEdgeCollapse(edge, 1e-6), E_FAIL);  // still two vertices
  edge->SetStatus(status);

  EXPECT_EQ(position.UpdatePositionOnVertexMerge(nullptr, nullptr, 1e-6), E_UNEXPECTED);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  EXPECT_EQ(position.UpdatePositionOnVertexMerge(start, end, 1e-6), E_UNEXPECTED);  // nothing merged
  EXPECT_EQ(position.GetAbscissa(), before);
  EXPECT_EQ(position.GetEdge(), edge);
  ExpectTopologySound(*box.manager);
}

// Two internal vertices merged into an active external one: here the far vertex b of the edge and a
// vertex c off it, both replaced by the edge's vertex a, so that the edge closes on a. A position
// with a length saved before the merge is rescaled along the edge; without one, its vertex is only
// carried to the current vertex and the update answers 1.
TEST(PositionUpdates, AMergeOfTwoVerticesIntoOneOfTheEdgeCarriesThePositionOver)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeUse* use = box.uses.front();
  VyrQelTopEdge* edge = use->GetEdge();
  const double length = edge->GetLengthOnTess();
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  edge->GetCurrentVertices(a, b);
  VyrQelTopVertex* c = nullptr;
  for (VyrQelTopVertex* vertex = box.manager->GetFirstVertex(); vertex && !c; vertex = vertex->GetNext())
    if (vertex != a && vertex != b)
      c = vertex;
  ASSERT_TRUE(a && b && c);
  // The merge as the vertex merge leaves it (a replacing vertex makes the vertex internal); the box
  // is not used afterwards.
  for (VyrQelTopVertex* merged : {b, c})
    merged->SetHChild(a);

  VyrQelTopPositionOnArea inside(use, 0.5 * length, nullptr, 0);
  inside.SetParamAsDouble(2.0 * length);
  EXPECT_EQ(inside.UpdatePositionOnVertexMerge(b, c, 1e-6), S_OK);
  EXPECT_NEAR(inside.GetAbscissa(), 0.25 * length, 1e-9);
  EXPECT_EQ(inside.GetParamKind(), VyrQelTopPositionOnArea::NoParam);

  VyrQelTopPositionOnArea atB(use, 0.5 * length, b, 0);
  EXPECT_EQ(atB.UpdatePositionOnVertexMerge(b, c, 1e-6), S_FALSE);
  EXPECT_EQ(atB.GetVertex(), a);
  EXPECT_NEAR(atB.GetAbscissa(), 0.5 * length, 1e-9);
}

namespace
{
// The pieces of an edge cut at ratio, each with a cut use under the parent's use: what the cut
// operator leaves.
struct CutEdge
{
  CutEdge(VyrQelTopManager& manager, VyrQelTopEdgeUse* parentUse, double ratio)
  {
    VyrQelTopEdge* edge = parentUse->GetEdge();
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetVertices(start, end);
    vertex = manager.CreateVertexCut(edge, ratio, 1);
    if (!vertex)
      return;
    first = manager.CreateEdgeCut(edge, 0, start, vertex);
    second = manager.CreateEdgeCut(edge, 0, vertex, end);
    if (!first || !second)
      return;
    edge->SetChild(first);
    edge->GetHChildren()->Append(second);
    edge->SetNotExternal();  // the pieces stand for it now
    first->StoreTessellation(0);
    second->StoreTessellation(0);
    const unsigned short sense = parentUse->IsPositive() ? 1 : 0;
    uses[0] = VyrQelTopEdgeUseCut::Create(nullptr, first, sense, parentUse);
    uses[1] = VyrQelTopEdgeUseCut::Create(nullptr, second, sense, parentUse);
  }
  ~CutEdge()
  {
    for (VyrQelTopEdgeUse* use : uses)
      if (use)
        use->Release();
  }
  CutEdge(const CutEdge&) = delete;
  CutEdge& operator=(const CutEdge&) = delete;

  VyrQelTopVertexCut* vertex = nullptr;
  VyrQelTopEdgeCut* first = nullptr;
  VyrQelTopEdgeCut* second = nullptr;
  VyrQelTopEdgeUse* uses[2] = {nullptr, nullptr};
};

VyrQelTopEdgeUse* UseOf(LoadedBox& box, const VyrQelTopEdge* edge)
{
  for (VyrQelTopEdgeUse* use : box.uses)
    if (use->GetEdge() == edge)
      return use;
  return nullptr;
}
}  // namespace

// An edge of length 10 cut at 4: a position at 5 goes to 1 on the second piece, which keeps the
// side; one within the tolerance of the cut takes the cut vertex; pieces that do not reach the cut
// vertex are refused.
TEST(PositionUpdates, ACutCarriesThePositionOntoThePieceThatHoldsIt)
{
  LoadedBox box;
  ASSERT_TRUE(box.Built());
  VyrQelTopEdgeTopo* edge = nullptr;
  for (const auto& [cadEdge, each] : box.edges)
    if (std::fabs(each->GetLengthOnTess() - 10.0) < 1e-9)
      edge = each;
  ASSERT_NE(edge, nullptr);
  VyrQelTopEdgeUse* use = UseOf(box, edge);
  ASSERT_NE(use, nullptr);
  CutEdge cut(*box.manager, use, 0.4);
  ASSERT_NE(cut.uses[1], nullptr);
  const double l1 = cut.first->GetLengthOnTess();
  ASSERT_NEAR(l1, 4.0, 1e-6);

  VyrQelTopPositionOnArea position(use, 5.0, nullptr, 0);
  EXPECT_EQ(position.UpdatePositionOnEdgeCut(l1, cut.first, cut.second, cut.vertex, 7.0, 1e-6), S_OK);
  EXPECT_EQ(position.GetEdge(), cut.second);
  EXPECT_NEAR(position.GetAbscissa(), 5.0 - l1, 1e-9);
  EXPECT_EQ(position.GetEdgeUse(), cut.uses[1]);
  EXPECT_EQ(position.GetVertex(), nullptr);

  VyrQelTopPositionOnArea atCut(use, l1 + 1e-7, nullptr, 0);
  EXPECT_EQ(atCut.UpdatePositionOnEdgeCut(l1, cut.first, cut.second, cut.vertex, 1.0, 1e-6), S_OK);
  EXPECT_EQ(atCut.GetEdge(), cut.first);
  EXPECT_EQ(atCut.GetVertex(), cut.vertex);
  EXPECT_NEAR(atCut.GetAbscissa(), l1, 1e-6);
  EXPECT_EQ(atCut.GetEdgeUse(), cut.uses[0]);

  // Two pieces that do not both end at the cut vertex.
  VyrQelTopPositionOnArea refused(use, 5.0, nullptr, 0);
  EXPECT_EQ(refused.UpdatePositionOnEdgeCut(l1, cut.first, edge, cut.vertex, 7.0, 1e-6), E_UNEXPECTED);
  // Pieces given in the wrong order both reach the cut vertex but not from the old ends.
  EXPECT_EQ(refused.UpdatePositionOnEdgeCut(l1, cut.second, cut.first, cut.vertex, 7.0, 1e-6), E_UNEXPECTED);
  EXPECT_EQ(refused.GetEdge(), edge);
  EXPECT_DOUBLE_EQ(refused.GetAbscissa(), 5.0);
  ExpectTopologySound(*box.manager);
}

// Two half circles of a hole merged into one edge: a position on the twin that runs the other way
// lands at the mirrored abscissa, on the use of the merged edge that keeps its side.
TEST(PositionUpdates, AMergeRescalesThePositionOntoTheMergedEdge)
{
  LoadedBox plate(VyrTestBodies::PlateWithHole());
  ASSERT_TRUE(plate.Built());
  VyrQelTopEdgeTopo* first = nullptr;
  for (const auto& [cadEdge, edge] : plate.edges)
    if (!first || edge->GetLengthOnTess() < first->GetLengthOnTess())
      first = edge;
  ASSERT_NE(first, nullptr);
  VyrQelTopEdgeUse* firstUse = VyrQelTopEdgeUseTopo::Create(nullptr, first, 1, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  first->GetVertices(start, end);
  // The twin: the same points backwards.
  const VyrQelTessCurve* curve = first->GetCurveOnSupport();
  std::vector<double> points;
  for (int i = curve->GetNumberOfPoints() - 1; i >= 0; --i)
  {
    double xyz[3];
    curve->GetCoordinatesAt(i, xyz);
    points.insert(points.end(), xyz, xyz + 3);
  }
  VyrQelTessCurve* twinCurve =
      new VyrQelTessCurve(static_cast<int>(points.size() / 3), points.data(), 1, nullptr);
  VyrQelTopEdgeTopo* twin = plate.manager->CreateEdgeTopo(twinCurve, end, start);
  ASSERT_NE(twin, nullptr);
  VyrTestMergedEdges merge(*plate.manager, firstUse, twin, firstUse->IsPositive() ? 0 : 1, start, end);
  VyrQelTopEdgeMerge* merged = merge.merged;
  ASSERT_NE(merged, nullptr);
  VyrQelTopEdgeUse* twinUse = merge.secondUse;

  const double lk = twin->GetLengthOnTess();
  const double lm = merged->GetLengthOnTess();
  VyrQelTopPositionOnArea onTwin(twinUse, 0.25 * lk, nullptr, 0);
  EXPECT_EQ(onTwin.UpdatePositionOnEdgeMerge(first, twin, merged, 1e-6), S_OK);
  EXPECT_EQ(onTwin.GetEdge(), merged);
  EXPECT_NEAR(onTwin.GetAbscissa(), 0.75 * lm, 1e-9 * lm);
  ASSERT_NE(onTwin.GetEdgeUse(), nullptr);
  EXPECT_NE(onTwin.GetEdgeUse()->IsPositive() != 0, twinUse->IsPositive() != 0);

  VyrQelTopPositionOnArea onFirst(firstUse, 0.25 * first->GetLengthOnTess(), start, 0);
  EXPECT_EQ(onFirst.UpdatePositionOnEdgeMerge(first, twin, merged, 1e-6), S_OK);
  EXPECT_DOUBLE_EQ(onFirst.GetAbscissa(), 0.0);  // at its vertex, which stays
  EXPECT_EQ(onFirst.GetVertex(), start);
  EXPECT_EQ(onFirst.GetEdgeUse() ? onFirst.GetEdgeUse()->IsPositive() != 0 : false, firstUse->IsPositive() != 0);

  // The merged edge must be the external one.
  VyrQelTopPositionOnArea refused(firstUse, 1.0, nullptr, 0);
  EXPECT_EQ(refused.UpdatePositionOnEdgeMerge(first, twin, first, 1e-6), E_UNEXPECTED);
  twinCurve->Release();
}

// A position on a segment whose end vertex is inactivated, joining it with an arc: the point kept
// before the edit lands at the same place on the joined edge; the update after the edit alone fails.
TEST(PositionUpdates, AVertexInactivationKeepsThePlaceOnTheJoinedEdge)
{
  LoadedBox body(VyrTestBodies::Wire());
  ASSERT_TRUE(body.Built());
  VyrQelTopEdgeTopo* segment = nullptr;
  VyrQelTopEdgeTopo* arc = nullptr;
  for (const auto& [cadEdge, edge] : body.edges)
    (std::fabs(edge->GetLengthOnTess() - 50.0) < 0.5 ? segment : arc) = edge;
  ASSERT_NE(segment, nullptr);
  ASSERT_NE(arc, nullptr);
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  segment->GetVertices(a, b);
  VyrQelTopVertex* c = nullptr;
  VyrQelTopVertex* d = nullptr;
  arc->GetVertices(c, d);
  VyrQelTopVertex* junction = (a == c || a == d) ? a : b;
  VyrQelTopVertex* far = junction == a ? b : a;
  VyrQelTopEdgeUse* use = VyrQelTopEdgeUseTopo::Create(nullptr, segment, 1, nullptr);
  const double fromFar = 30.0;
  const double abscissa = far == a ? fromFar : segment->GetLengthOnTess() - fromFar;
  VyrQelTopPositionOnArea position(use, abscissa, nullptr, 0);
  VyrQelTopPositionOnArea skipped(use, abscissa, nullptr, 0);

  EXPECT_EQ(position.UpdatePositionBeforeVertexInactivation(segment, arc, junction), S_OK);
  EXPECT_TRUE(position.IsCached());
  VyrQelTopEdgeWire* joined = body.manager->CreateEdgeWire(0, segment, far == a ? 1 : -1);
  ASSERT_NE(joined, nullptr);
  ASSERT_EQ(joined->AddEdge(arc, nullptr), 0);
  joined->StoreTessellation(0);

  EXPECT_EQ(skipped.UpdatePositionOnVertexInactivation(segment, arc, junction, joined, 1e-6), E_FAIL);
  EXPECT_EQ(position.UpdatePositionOnVertexInactivation(segment, arc, junction, joined, 1e-6), S_OK);
  EXPECT_EQ(position.GetEdge(), joined);
  EXPECT_NEAR(position.GetAbscissa(), fromFar, 1e-6 * joined->GetLengthOnTess());
  EXPECT_EQ(position.GetVertex(), nullptr);
  use->Release();
}

// The saved length of a collapse or merge of vertices rides in the param slot; a read of another
// kind is an error that answers 0.
TEST(PositionUpdates, TheParamSlotHoldsOneValueOfOneKind)
{
  VyrQelTopPositionOnArea position(nullptr, 0.0, nullptr, 0);
  EXPECT_EQ(position.GetParamKind(), VyrQelTopPositionOnArea::NoParam);
  position.SetParamAsDouble(2.5);
  EXPECT_EQ(position.GetParamKind(), VyrQelTopPositionOnArea::DoubleParam);
  EXPECT_DOUBLE_EQ(position.GetParamAsDouble(), 2.5);
  EXPECT_EQ(position.GetParamAsInt(), 0);
  position.SetParamAsInt(7);
  EXPECT_EQ(position.GetParamAsInt(), 7);
  EXPECT_DOUBLE_EQ(position.GetParamAsDouble(), 0.0);
  EXPECT_EQ(position.GetParamAsPtr(), nullptr);
  int held = 0;
  position.SetParamAsPtr(&held);
  EXPECT_EQ(position.GetParamKind(), VyrQelTopPositionOnArea::PointerParam);
  EXPECT_EQ(position.GetParamAsPtr(), &held);
  EXPECT_EQ(position.GetParamAsInt(), 0);
  position.ClearParam();
  EXPECT_EQ(position.GetParamKind(), VyrQelTopPositionOnArea::NoParam);
  position.SetFixed(0x4 | 0x1);
  position.SetFixed(0x2);
  EXPECT_EQ(position.IsFixed(0x7, false), 0x4 | 0x2);
}

// The two half circles of a hole joined at one of their vertices close the joined edge at the
// other: a position at that other vertex keeps it, at the start of the closed edge, since the point
// kept inside its old edge lies in the joined edge's first half.
TEST(PositionUpdates, AVertexInactivationThatClosesTheEdgeKeepsTheVertexAtItsEnd)
{
  LoadedBox plate(VyrTestBodies::PlateWithHole());
  ASSERT_TRUE(plate.Built());
  std::vector<VyrQelTopEdgeTopo*> halves;
  for (const auto& [cadEdge, edge] : plate.edges)
    if (std::fabs(edge->GetLengthOnTess() - 10.0 * M_PI) < 0.5)
      halves.push_back(edge);
  ASSERT_EQ(halves.size(), 2u);
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  halves[0]->GetVertices(a, b);
  VyrQelTopEdgeUse* use = VyrQelTopEdgeUseTopo::Create(nullptr, halves[0], 1, nullptr);
  VyrQelTopPositionOnArea position(use, 0.0, a, 0);
  EXPECT_EQ(position.UpdatePositionBeforeVertexInactivation(halves[0], halves[1], b), S_OK);
  ASSERT_TRUE(position.IsCached());

  VyrQelTopEdgeWire* joined = plate.manager->CreateEdgeWire(0, halves[0], 1);
  ASSERT_NE(joined, nullptr);
  ASSERT_EQ(joined->AddEdge(halves[1], nullptr), 0);
  joined->StoreTessellation(0);
  VyrQelTopVertex* j0 = nullptr;
  VyrQelTopVertex* j1 = nullptr;
  joined->GetCurrentVertices(j0, j1);
  ASSERT_EQ(j0, a);
  ASSERT_EQ(j1, a);
  EXPECT_EQ(position.UpdatePositionOnVertexInactivation(halves[0], halves[1], b, joined, 1e-6), S_OK);
  EXPECT_EQ(position.GetEdge(), joined);
  EXPECT_DOUBLE_EQ(position.GetAbscissa(), 0.0);
  EXPECT_EQ(position.GetVertex(), a);
  use->Release();
}

// The square's short side collapses onto the end of its bottom side: positions on the bottom side
// that were given the side's length before the edit are measured again on it. An end position
// snaps to the nearer end (and follows its vertex onto the merged one), an inner one keeps its share
// of the length; without a saved length only the vertex follows.
TEST(PositionUpdates, ACollapseRescalesThePositionsOfAnEdgeAtTheMergedVertex)
{
  VyrTestBuiltTopology sheet(NotchedSquare(), 5.0);
  ASSERT_EQ(sheet.built, S_OK);
  VyrQelTopManager& manager = sheet.Manager();
  VyrQelTopEdge* shortEdge = ActiveEdgeOfLength(manager, 1.0);
  VyrQelTopEdge* bottom = ActiveEdgeOfLength(manager, 30.0);
  ASSERT_TRUE(shortEdge && bottom);
  VyrQelTopEdgeUse* use = bottom->GetFirstUse();
  VyrQelTopVertex* far = nullptr;
  VyrQelTopVertex* corner = nullptr;  // the end the short side shares
  bottom->GetCurrentVertices(far, corner);
  VyrQelTopVertex* shortStart = nullptr;
  VyrQelTopVertex* shortEnd = nullptr;
  shortEdge->GetCurrentVertices(shortStart, shortEnd);
  ASSERT_TRUE(corner == shortStart || corner == shortEnd);

  struct Case
  {
    const char* name;
    double abscissa;
    bool atCorner;  // the position stands on the corner vertex, else on none
    double saved;   // the saved length; 0 for none
    double expected;
  };
  const Case cases[] = {
      {"corner end", 30.0, true, 30.0, 30.0},
      {"an end nearer the start", 14.0, true, 30.0, 0.0},
      {"inside, the edge twice as long before", 29.0, false, 60.0, 14.5},
      {"inside, no length saved before", 29.0, false, 1e-9, 15.0},
      {"no saved length", 29.0, true, 0.0, 29.0},
  };
  std::vector<std::unique_ptr<VyrQelTopPositionOnArea>> positions;
  for (const Case& c : cases)
  {
    positions.push_back(std::make_unique<VyrQelTopPositionOnArea>(use, c.abscissa, c.atCorner ? corner : nullptr, 0));
    if (c.saved > 0.0)
      positions.back()->SetParamAsDouble(c.saved);
  }

  VyrQelTopVertex* merged = nullptr;
  ASSERT_EQ(sheet.modifier->CollapseEdge(shortEdge, merged, 0), S_OK);
  ASSERT_NE(merged, nullptr);
  ASSERT_NE(merged, corner);
  ASSERT_EQ(corner->GetCurrentVertex(), merged);
  for (std::size_t i = 0; i < positions.size(); ++i)
  {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    VyrQelTopPositionOnArea& position = *positions[i];
    EXPECT_EQ(position.UpdatePositionOnEdgeCollapse(shortEdge, 1e-6), c.saved > 0.0 ? S_OK : S_FALSE);
    EXPECT_NEAR(position.GetAbscissa(), c.expected, 1e-9);
    EXPECT_EQ(position.GetVertex(), c.atCorner ? merged : nullptr);
    EXPECT_EQ(position.GetParamKind(), VyrQelTopPositionOnArea::NoParam);
  }
  // A collapse away from the position's edge leaves it alone, saved length and all.
  VyrQelTopEdge* left = nullptr;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge && !left; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (edge->IsActive() && start != merged && end != merged && start != far && end != far)
      left = edge;
  }
  ASSERT_NE(left, nullptr);
  VyrQelTopPositionOnArea away(left->GetFirstUse(), 10.0, nullptr, 0);
  away.SetParamAsDouble(60.0);
  EXPECT_EQ(away.UpdatePositionOnEdgeCollapse(shortEdge, 1e-6), S_OK);
  EXPECT_EQ(away.GetAbscissa(), 10.0);
  EXPECT_EQ(away.GetParamKind(), VyrQelTopPositionOnArea::DoubleParam);
  ExpectTopologySound(manager);
}

namespace
{
// Updates that cannot be made: a position away from the cut on a piece that ends there, pieces that
// do not run from the old ends, and a position on a joined edge whose use has no parent. Each says
// so on the print channel only once the topology prints. Runs in a process of its own, where no
// print switch exists before.
int TellsOfAnUpdateNotMadeOnlyWhileTheTopologyPrints()
{
  if (VyrQelTopPrint::Get())
    return 2;
  LoadedBox box;
  LoadedBox body(VyrTestBodies::Wire());
  if (!box.Built() || !body.Built())
    return 3;
  VyrQelTopEdgeTopo* edge = nullptr;
  for (const auto& [cadEdge, each] : box.edges)
    if (std::fabs(each->GetLengthOnTess() - 10.0) < 1e-9)
      edge = each;
  VyrQelTopEdgeUse* use = edge ? UseOf(box, edge) : nullptr;
  if (!use)
    return 3;
  CutEdge cut(*box.manager, use, 0.4);
  if (!cut.uses[1])
    return 3;
  const double l1 = cut.first->GetLengthOnTess();

  // Two edge wires over the segment and the arc of the wire body: the first carries a use of its
  // own, with no parent.
  VyrQelTopEdgeTopo* segment = nullptr;
  VyrQelTopEdgeTopo* arc = nullptr;
  for (const auto& [cadEdge, each] : body.edges)
    (std::fabs(each->GetLengthOnTess() - 50.0) < 0.5 ? segment : arc) = each;
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  segment->GetVertices(a, b);
  VyrQelTopEdgeWire* wires[2] = {nullptr, nullptr};
  for (VyrQelTopEdgeWire*& wire : wires)
  {
    wire = body.manager->CreateEdgeWire(0, segment, 1);
    if (!wire || wire->AddEdge(arc, nullptr) != 0)
      return 3;
    wire->StoreTessellation(0);
  }
  VyrQelTopEdgeUse* wireUse = VyrQelTopEdgeUseTopo::Create(nullptr, wires[0], 1, nullptr);

  struct Case
  {
    std::function<HRESULT()> update;
    HRESULT result;
    const char* told;
  };
  const Case cases[] = {
      {[&] {
         VyrQelTopPositionOnArea away(cut.uses[0], 1.0, nullptr, 0);
         return away.UpdatePositionOnEdgeCut(l1, nullptr, nullptr, cut.vertex, 1.0, 1e-6);
       },
       S_OK, "**** Error in UpdatePositionOnCut : pas de mise \xe0 jour ****\n"},
      {[&] {
         VyrQelTopPositionOnArea refused(use, 5.0, nullptr, 0);
         return refused.UpdatePositionOnEdgeCut(l1, cut.second, cut.first, cut.vertex, 7.0, 1e-6);
       },
       E_UNEXPECTED, "\n**** Error in UpdatePositionOnCut : Orientations not found ****\n"},
      {[&] {
         VyrQelTopPositionOnArea onWire(wireUse, 10.0, nullptr, 0);
         const HRESULT before = onWire.UpdatePositionBeforeVertexInactivation(wires[0], arc, b);
         return FAILED(before) ? before
                                : onWire.UpdatePositionOnVertexInactivation(wires[0], arc, b, wires[1], 1e-6);
       },
       E_FAIL, "\n**** Error in UpdatePositionOnVertexInactivation : InternalEdgeUse not found ****\n"},
  };
  int failed = 0;
  const auto run = [&](int flag, bool printing) {
    for (const Case& each : cases)
    {
      HRESULT result = S_OK;
      const std::string text = VyrTestPrinted([&] { result = each.update(); });
      if (result != each.result || (text.find(each.told) != std::string::npos) != printing)
        failed |= flag;
    }
  };
  run(4, false);
  static VyrQelTopPrint* print = new VyrQelTopPrint();
  run(8, true);
  if (VyrQelTopPrint::Get() != print)
    failed |= 16;
  wireUse->Release();
  return failed;
}
}  // namespace

TEST(PositionUpdatesDeathTest, TellsOfAnUpdateNotMadeOnlyWhileTheTopologyPrints)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(TellsOfAnUpdateNotMadeOnlyWhileTheTopologyPrints()), ::testing::ExitedWithCode(0), "");
}
