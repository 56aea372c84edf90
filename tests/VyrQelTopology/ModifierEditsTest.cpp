// The modifier's cuts, collapses, refusals and wire edges on small plates, with the topology checked
// after every edit.
#include "BuiltTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelTopology.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperCreateVertexOnFace.h"
#include "VyrQelTopOperCutEdge.h"
#include "VyrQelTopOperInactivateEdge.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopOperMergeEdge.h"
#include "VyrQelTopOperMergeVertex.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrRawColl.h"
#include "VyrTestBodies.h"
#include "VyrTestPartitionsByTag.h"
#include "VyrTestPrinted.h"
#include "VyrTestStudio.h"
#include "VyrTopologyValidator.h"
#include "VyrTrace.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
// An active edge that lies on the boundary of a plate (one use).
VyrQelTopEdge* BoundaryEdge(VyrQelTopManager& manager)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->IsActive() && edge->GetNumberOfEdgeUse() == 1)
      return edge;
  return nullptr;
}

int ExternalEdges(VyrQelTopManager& manager)
{
  int count = 0;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
    if (edge->HasStatus(VyrQelTopStatus::External))
      ++count;
  return count;
}

int ExternalVertices(VyrQelTopManager& manager)
{
  int count = 0;
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex;
       vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
    if (vertex->HasStatus(VyrQelTopStatus::External))
      ++count;
  return count;
}
}  // namespace

TEST(ModifierEdits, NullObjectsAndRefusedRangesAreAnsweredWithoutChange)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopModifier& modifier = *plate.modifier;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopDomain* domain = nullptr;
  int kind = -1;
  EXPECT_EQ(modifier.ActivateEdge(nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(modifier.ActivateVertex(nullptr, first, second), E_INVALIDARG);
  EXPECT_EQ(modifier.ActivateHole(nullptr), E_INVALIDARG);
  EXPECT_EQ(modifier.InactivateHole(nullptr), E_INVALIDARG);
  EXPECT_EQ(modifier.ActivateComponents(nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(modifier.ModifyDomainActivity(nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(modifier.UnconstrainEdge(nullptr, domain, 0), E_INVALIDARG);
  EXPECT_EQ(modifier.CollapseEdge(nullptr, vertex, 0), E_INVALIDARG);
  EXPECT_EQ(modifier.CutEdgeNew(nullptr, 1.0, vertex, first, second, kind), E_INVALIDARG);
  EXPECT_EQ(modifier.CutEdgeOrBetter(nullptr, 0.5, 1e-5, vertex, first, second, kind), -66);
  VyrQelTopPositionOnEdge nowhere;
  EXPECT_EQ(modifier.CutEdgeOrBetter(&nowhere, 1e-5, vertex, first, second, kind), -55);
  const double point[3] = {0.0, 0.0, 0.0};
  EXPECT_EQ(modifier.CutEdge(nullptr, point, vertex, first, second, kind), -1);
  EXPECT_EQ(modifier.MakeEdgeCollapsable(first, kind), -4);
  VyrQelTopEdgeWire* wire = nullptr;
  EXPECT_EQ(modifier.InactivateVertex(nullptr, wire, 0, nullptr), E_INVALIDARG);
  // The list to fill is emptied when asked, before the edge is looked at.
  VyrQelListOfTopologicalObject changed(1);
  changed.Append(plate.Manager().GetFirstVertex());
  EXPECT_EQ(modifier.InactivateEdgeExtremities(nullptr, &changed, 0, 0, 0), E_INVALIDARG);
  EXPECT_EQ(changed.Size(), 1);
  EXPECT_EQ(modifier.InactivateEdgeExtremities(nullptr, &changed, 1, 0, 0), E_INVALIDARG);
  EXPECT_EQ(changed.Size(), 0);
  EXPECT_EQ(modifier.MergeEdge(nullptr, nullptr, 0, nullptr, first), E_INVALIDARG);
  const std::uint32_t records = plate.Manager().GetOperatorManager()->GetRecordCount();
  EXPECT_EQ(modifier.StreamConstraintState(nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(modifier.StreamTopologicalFlag(nullptr, 0x10, 1), E_INVALIDARG);
  EXPECT_EQ(plate.Manager().GetOperatorManager()->GetRecordCount(), records);
  // A diameter range upside down and an angle beyond a half turn are refused.
  EXPECT_EQ(modifier.InactivateHole(2.0, 1.0, 0), E_FAIL);
  const double lengths[2] = {5.0, 1.0};
  const double widths[2] = {0.0, 1.0};
  EXPECT_EQ(modifier.InactivateOblongHole(lengths, widths, 0), E_FAIL);
  const double fineLengths[2] = {1.0, 5.0};
  const double reversedWidths[2] = {1.0, 0.0};
  EXPECT_EQ(modifier.InactivateOblongHole(fineLengths, reversedWidths, 0), E_FAIL);
  VyrQelTopVertex* any = plate.Manager().GetFirstVertex();
  EXPECT_EQ(modifier.CheckVertexForInactivation(any, 1, 181.0), VyrQelTopModifier::NotChecked);
  EXPECT_EQ(modifier.CheckEdgeForInactivation(nullptr, 0, 1), VyrQelTopModifier::NotChecked);
  // An active edge is already in the requested state; a plate without holes has none to clean.
  VyrQelTopEdge* boundary = BoundaryEdge(plate.Manager());
  ASSERT_NE(boundary, nullptr);
  EXPECT_EQ(modifier.ActivateEdge(boundary, 1), S_FALSE);
  EXPECT_EQ(modifier.InactivateHole(0.0, 100.0, 0), S_OK);
  ExpectTopologySound(plate.Manager());
}

TEST(ModifierEdits, ACutInsideAnEdgeMakesAVertexAndACutAtItsEndReusesTheEnd)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  // The cut operator reaches the modifier through the manager's own topology.
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* edge = BoundaryEdge(manager);
  ASSERT_NE(edge, nullptr);
  const double length = edge->GetLengthOnTess();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);

  // Within the tolerance of an end nothing is cut: the end vertex is the answer.
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int kind = 0;
  const std::int16_t atEnd = plate.modifier->CutEdgeOrBetter(edge, 1e-9, 1e-3, vertex, first, second, kind);
  EXPECT_TRUE(atEnd == 1 || atEnd == 2);
  EXPECT_EQ(kind, VyrQelTopModifier::ExistingVertex);
  EXPECT_EQ(first, edge);
  EXPECT_TRUE(vertex == start || vertex == end);
  EXPECT_TRUE(edge->IsActive());

  // In the middle a new active vertex splits the edge into two that together keep its length.
  const int vertices = plate.Active(VyrQelTopologicalDimension::Vertex);
  const std::int16_t cut = plate.modifier->CutEdgeOrBetter(edge, 0.5, 1e-3, vertex, first, second, kind);
  ASSERT_EQ(cut, 0);
  ExpectTopologySound(manager);
  ASSERT_NE(vertex, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(vertex->IsActive());
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), vertices + 1);
  EXPECT_NEAR(first->GetLengthOnTess() + second->GetLengthOnTess(), length, 1e-6 * length);
  EXPECT_NEAR(first->GetLengthOnTess(), 0.5 * length, 1e-3 * length);

  // Inactivating the new vertex joins the two halves again into one wire of the same length.
  VyrQelTopEdgeWire* wire = nullptr;
  ASSERT_EQ(plate.modifier->InactivateVertex(vertex, wire, 0, nullptr), S_OK);
  ExpectTopologySound(manager);
  ASSERT_NE(wire, nullptr);
  EXPECT_FALSE(vertex->IsActive());
  EXPECT_EQ(wire->GetNumberOfComponents(), 2);
  EXPECT_NEAR(wire->GetLengthOnTess(), length, 1e-6 * length);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), vertices);
}

TEST(ModifierEdits, ConcatenationJoinsTheCollinearBoundaryEdgesOfAPlateCutInTwo)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  // The two vertices where the cut meets the boundary stay: three edges meet there.
  int count = -1;
  ASSERT_EQ(plate.modifier->ConcateEdge(0.1, 0.0, count, -1.0, 0, 0, 0, nullptr), S_OK);
  EXPECT_EQ(count, 0);
  // Once the inner edge is gone, both are left between collinear edges and go.
  VyrQelTopEdge* inner = LastSharedEdge(manager);
  ASSERT_NE(inner, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(inner, merged, 0, 1, nullptr), S_OK);
  const int vertices = plate.Active(VyrQelTopologicalDimension::Vertex);
  ASSERT_EQ(plate.modifier->ConcateEdge(0.1, 0.0, count, -1.0, 0, 0, 0, nullptr), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), vertices - 2);
  // A second pass finds nothing left to do.
  ASSERT_EQ(plate.modifier->ConcateEdge(0.1, 0.0, count, -1.0, 0, 0, 0, nullptr), S_OK);
  EXPECT_EQ(count, 0);
}

// The inactivation operator gives a vertex back active, without failing, when its edges bound
// nothing. Concatenation must not take that for progress and pass over the vertex for ever.
TEST(ModifierEdits, ConcatenationEndsWhenAVertexIsGivenBackActive)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopEdge* inner = LastSharedEdge(plate.Manager());
  ASSERT_NE(inner, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  inner->GetCurrentVertices(start, end);
  ASSERT_NE(start, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(inner, merged, 0, 1, nullptr), S_OK);

  // The boundary edges at the vertex are taken out of their contour for the call.
  std::vector<std::pair<VyrQelTopEdgeUse*, VyrQelTopDomainContour*>> detached;
  for (int i = 0; i < start->GetNumberOfChildren(); ++i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(start->GetChildrenAt(i));
    VyrQelTopEdgeUse* use = edge && edge->IsActive() ? edge->GetFirstUse() : nullptr;
    if (!use)
      continue;
    detached.emplace_back(use, use->GetContour());
    use->SetContour(nullptr);
  }
  ASSERT_EQ(detached.size(), 2u);
  VyrQelHashPTab only(4, 4);
  only.Insert(start);
  int count = -1;
  EXPECT_EQ(plate.modifier->ConcateEdge(0.1, 0.0, count, -1.0, 1, 0, 0, &only), S_OK);
  EXPECT_TRUE(start->IsActive());
  for (auto& [use, contour] : detached)
    use->SetContour(contour);
  ExpectTopologySound(plate.Manager());
}

TEST(ModifierEdits, CollapsingNullEdgesLeavesEdgesOfALengthAlone)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  const int edges = ExternalEdges(plate.Manager());
  const int active = plate.Active(VyrQelTopologicalDimension::Edge);
  EXPECT_EQ(plate.modifier->CollapseNullEdge(), S_OK);
  EXPECT_EQ(ExternalEdges(plate.Manager()), edges);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), active);
  ExpectTopologySound(plate.Manager());
}

TEST(ModifierEdits, AnEdgeAndAVertexOfAPlateCutInTwoGoAndComeBack)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* inner = LastSharedEdge(manager);
  ASSERT_NE(inner, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  inner->GetCurrentVertices(start, end);
  const int vertices = plate.Active(VyrQelTopologicalDimension::Vertex);

  // The inner edge goes with its two ends, each left between two collinear boundary edges.
  VyrQelTopDomain* merged = nullptr;
  VyrQelListOfTopologicalObject domains(1);
  ASSERT_EQ(plate.modifier->InactivateEdge(inner, merged, 1, 1, &domains), S_OK);
  ExpectTopologySound(manager);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), vertices - 2);
  ASSERT_FALSE(start->IsActive());
  for (VyrQelTopologicalObject* object : domains)
    EXPECT_EQ(object->GetDimension(), VyrQelTopologicalDimension::Domain);

  // One end comes back: the wire through it splits into the two edges beside it.
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  ASSERT_EQ(plate.modifier->ActivateVertex(start, first, second), S_OK);
  ExpectTopologySound(manager);
  EXPECT_TRUE(start->IsActive());
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(plate.modifier->ActivateVertex(start, first, second), S_FALSE);

  // The edge comes back with its other end, cutting the plate in two again; mode 1 then lets the
  // ends go again where they may, which the three edges at each end forbid.
  ASSERT_EQ(plate.modifier->ActivateEdge(inner, 1), S_OK);
  ExpectTopologySound(manager);
  EXPECT_TRUE(inner->IsActive());
  EXPECT_TRUE(end->IsActive());
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), vertices);
}

namespace
{
// The ends of a side of a plain rectangle are corners: the geometric test keeps both, and with
// topology printing on each refusal is written before the next end is tried.
int TraceTheCornersThatTheGeometricTestKeeps()
{
  static VyrQelTopPrint* print = new VyrQelTopPrint();
  if (VyrQelTopPrint::Get() != print)
    return 2;
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 1, 1), 5.0);
  VyrQelTopEdge* side = plate.built == S_OK ? BoundaryEdge(plate.Manager()) : nullptr;
  if (!side)
    return 3;
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  side->GetCurrentVertices(ends[0], ends[1]);
  if (!ends[0] || !ends[1])
    return 4;
  VyrTrace* trace = VyrQelTraceServices::_Print;
  trace->SetActive(true);
  trace->StartCapture();
  if (plate.modifier->InactivateEdgeExtremities(side, nullptr, 0, 0, 0) != S_OK)
    return 5;
  if (!ends[0]->IsActive() || !ends[1]->IsActive())
    return 6;
  std::string expected;
  for (VyrQelTopVertex* end : ends)
    expected += " vt " + std::to_string(end->GetTag()) + " ->IsGeometricallyInactivable renvoie 0\n";
  return trace->GetCapture() == expected ? 0 : 7;
}
}  // namespace

TEST(ModifierEditsDeathTest, TheEndsOfAnEdgeThatTheGeometricTestKeepsAreTraced)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(TraceTheCornersThatTheGeometricTestKeeps()), ::testing::ExitedWithCode(0), "");
}

TEST(ModifierEdits, EveryEdgeOfABoxMergesItsTwoFaces)
{
  for (int index = 0; index < 12; ++index)
  {
    SCOPED_TRACE(index);
    VyrTestBuiltTopology box(VyrTestBodies::Box());
    ASSERT_EQ(box.built, S_OK);
    VyrQelTopEdge* edge = box.Manager().GetFirstEdge();
    for (int i = 0; edge && i < index; ++i)
      edge = static_cast<VyrQelTopEdge*>(edge->GetNext());
    ASSERT_NE(edge, nullptr);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(box.modifier->InactivateEdge(edge, merged, 0, 1, nullptr), S_OK);
    ExpectTopologySound(box.Manager());
    EXPECT_EQ(box.Active(VyrQelTopologicalDimension::Domain), 5);
    EXPECT_EQ(box.Active(VyrQelTopologicalDimension::Edge), 11);
  }
}

// The two ends of a short side merge through its collapse; a vertex with itself is refused and
// nothing changes.
TEST(ModifierEdits, TheEndsOfAShortSideMergeByItsCollapseAndAVertexWithItselfIsRefused)
{
  VyrTestBuiltTopology sheet(NotchedSquare(), 5.0);
  ASSERT_EQ(sheet.built, S_OK);
  VyrQelTopManager& manager = sheet.Manager();
  VyrQelTopEdge* shortEdge = ActiveEdgeOfLength(manager, 1.0);
  ASSERT_NE(shortEdge, nullptr);
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  shortEdge->GetCurrentVertices(first, second);
  ASSERT_TRUE(first && second);
  const int vertices = sheet.Active(VyrQelTopologicalDimension::Vertex);
  const int edges = sheet.Active(VyrQelTopologicalDimension::Edge);
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();

  VyrQelTopVertex* merged = nullptr;
  EXPECT_EQ(sheet.modifier->MergeVertex(first, first, 0, nullptr, merged), E_FAIL);
  EXPECT_EQ(merged, first);
  EXPECT_EQ(sheet.modifier->MergeVertexOrBetter(first, first, 0, nullptr, nullptr, nullptr, merged, 0), E_FAIL);
  EXPECT_EQ(merged, first);
  // The side is the only edge between its ends: it may be collapsed as it is.
  VyrQelTopEdge* collapsable = shortEdge;
  int action = 0;
  EXPECT_EQ(sheet.modifier->MakeEdgeCollapsable(collapsable, action), 0);
  EXPECT_EQ(collapsable, shortEdge);
  EXPECT_EQ(action, 0);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Vertex), vertices);
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), records);

  // The side is shorter than four times the distance of its ends: the merge collapses it.
  ASSERT_EQ(sheet.modifier->MergeVertexOrBetter(first, second, 0, nullptr, nullptr, nullptr, merged, 0), S_OK);
  ExpectTopologySound(manager);
  ASSERT_NE(merged, nullptr);
  EXPECT_TRUE(shortEdge->HasStatus(VyrQelTopEdgeStatus::Collapsed));
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Vertex), vertices - 1);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Edge), edges - 1);
  EXPECT_GT(manager.GetOperatorManager()->GetRecordCount(), records);
  // Collapsed already: nothing more to do.
  VyrQelTopVertex* again = nullptr;
  EXPECT_EQ(sheet.modifier->CollapseEdge(shortEdge, again, 0), S_FALSE);
  // A cut of the collapsed side anywhere, without snapping to its ends, is its one vertex, met as it is.
  VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
  int kind = -1;
  const std::uint32_t before = manager.GetOperatorManager()->GetRecordCount();
  EXPECT_EQ(sheet.modifier->CutEdgeOrBetter(shortEdge, 0.5, -1e-10, again, pieces[0], pieces[1], kind), 0);
  EXPECT_EQ(again, merged);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), before);
}

// Two vertices inside a plate, each joined to the same point of its bottom side, have no edge
// between them: the merge lays one from the first to the second and collapses it, so that one vertex
// is left where there were two and the two cracks end there. Vertices that an edge wire holds, a
// vertex already merged away, and an inner vertex with an outer one are refused, each with its
// answer, and nothing changes.
TEST(ModifierEdits, AMergeWithoutACommonEdgeCollapsesAnEdgeLaidBetweenTheVertices)
{
  VyrTestBuiltTopology plate(
      VyrBodyBuilder::PolygonSheet({{0, 0, 0}, {30, 0, 0}, {60, 0, 0}, {60, 30, 0}, {40, 30, 0}, {20, 30, 0}, {0, 30, 0}}),
      5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopModifier& modifier = *plate.modifier;
  auto* domain = static_cast<VyrQelTopDomain*>(manager.GetFirstDomain());
  VyrQelTopVertex* foot = VertexAt(manager, 30.0, 0.0);
  ASSERT_TRUE(domain && foot);
  VyrQelTopVertex* inner[2] = {nullptr, nullptr};
  const double at[2][3] = {{30.0, 10.0, 0.0}, {31.0, 10.0, 0.0}};
  for (int i = 0; i < 2; ++i)
  {
    VyrQelTopDomain* holding = nullptr;
    ASSERT_EQ(modifier.CreateVertexOnFace(domain, at[i], inner[i], holding), S_OK);
    ASSERT_NE(inner[i], nullptr);
    domain = holding;
    VyrQelListOfTopologicalObject created(1);
    VyrRawColl<double> straight;
    ASSERT_EQ(modifier.CreateEdgesFromVertices(foot, inner[i], nullptr, straight, -1.0, created, nullptr), S_OK);
    ASSERT_EQ(created.Size(), 1);
  }
  VyrQelListOfTopologicalObject common;
  inner[0]->GetCommonObjects(inner[1], VyrQelTopologicalDimension::Edge, common, 2, nullptr);
  ASSERT_EQ(common.Size(), 0);
  const int vertices = plate.Active(VyrQelTopologicalDimension::Vertex);
  const int edges = plate.Active(VyrQelTopologicalDimension::Edge);

  VyrQelTopVertex* merged = nullptr;
  const std::string printed =
      VyrTestPrinted([&] { ASSERT_EQ(modifier.MergeVertex(inner[0], inner[1], 0, domain, merged), S_OK); });
  EXPECT_NE(printed.find("create EdgeSupport"), std::string::npos) << printed;
  ExpectTopologySound(manager);
  ASSERT_NE(merged, nullptr);
  EXPECT_TRUE(merged->IsActive());
  EXPECT_EQ(inner[0]->GetCurrentVertex(), merged);
  EXPECT_EQ(inner[1]->GetCurrentVertex(), merged);
  double xyz[3];
  merged->GetCurrentCoor(xyz);
  EXPECT_LT(std::hypot(xyz[0] - 30.5, xyz[1] - 10.0), 0.5 + 1e-9);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), vertices - 1);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), edges);  // the edge laid is collapsed
  VyrQelListOfTopologicalObject cracks;
  foot->GetCommonObjects(merged, VyrQelTopologicalDimension::Edge, cracks, 2, nullptr);
  EXPECT_EQ(cracks.Size(), 2);

  // The two vertices of the top side go into one edge wire.
  VyrQelTopVertex* top[2] = {VertexAt(manager, 40.0, 30.0), VertexAt(manager, 20.0, 30.0)};
  ASSERT_TRUE(top[0] && top[1]);
  for (VyrQelTopVertex* vertex : top)
  {
    VyrQelTopEdgeWire* wire = nullptr;
    ASSERT_EQ(modifier.InactivateVertex(vertex, wire, 1, nullptr), S_OK);
    ASSERT_TRUE(vertex->IsInWire());
  }
  const int activeVertices = plate.Active(VyrQelTopologicalDimension::Vertex);
  const int activeEdges = plate.Active(VyrQelTopologicalDimension::Edge);
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();
  struct Refusal
  {
    const char* name;
    VyrQelTopVertex* mother;
    VyrQelTopVertex* father;
    HRESULT answer;
  };
  for (const Refusal& refusal : {Refusal{"both in the wire", top[0], top[1], -5},
                                 Refusal{"the second in the wire", inner[0], top[1], -6},
                                 Refusal{"both merged away", inner[0], inner[1], -5},
                                 Refusal{"a vertex merged away with an outer one", inner[0], foot, E_FAIL}})
  {
    SCOPED_TRACE(refusal.name);
    VyrQelTopVertex* result = reinterpret_cast<VyrQelTopVertex*>(1);
    EXPECT_EQ(modifier.MergeVertex(refusal.mother, refusal.father, 0, nullptr, result), refusal.answer);
    EXPECT_EQ(result, nullptr);
  }
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), activeVertices);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), activeEdges);
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), records);
  ExpectTopologySound(manager);
}

// Two corners of a box with no edge between them: the merge remarks on their common faces, which
// corners across a side share one of and opposite corners none. Without a domain the geometric
// merge is refused and the box stays as it is.
TEST(ModifierEdits, AMergeOfCornersWithoutACommonEdgeCountsTheFacesTheyShare)
{
  VyrTestBuiltTopology box(VyrTestBodies::Box());
  ASSERT_EQ(box.built, S_OK);
  std::vector<VyrQelTopVertex*> corners;
  for (VyrQelTopVertex* vertex = box.Manager().GetFirstVertex(); vertex;
       vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
    if (vertex->IsActive())
      corners.push_back(vertex);
  ASSERT_EQ(corners.size(), 8u);
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  int acrossASide = 0;
  int opposite = 0;
  for (std::size_t i = 0; i < corners.size(); ++i)
    for (std::size_t j = i + 1; j < corners.size(); ++j)
    {
      double a[3];
      double b[3];
      corners[i]->GetCurrentCoor(a);
      corners[j]->GetCurrentCoor(b);
      int differing = 0;
      for (int k = 0; k < 3; ++k)
        differing += std::fabs(a[k] - b[k]) > 1e-9 ? 1 : 0;
      if (differing < 2)
        continue;  // the ends of an edge
      SCOPED_TRACE(differing);
      print->StartCapture();
      VyrQelTopVertex* merged = nullptr;
      const HRESULT result =
          box.modifier->MergeVertexOrBetter(corners[i], corners[j], 0, nullptr, nullptr, nullptr, merged, 0);
      const std::string printed = print->GetCapture();
      print->ClearCapture();
      EXPECT_EQ(result, E_FAIL);
      EXPECT_EQ(merged, nullptr);
      if (differing == 2)
      {
        ++acrossASide;
        EXPECT_EQ(printed.find("Curieux"), std::string::npos) << printed;
      }
      else
      {
        ++opposite;
        EXPECT_NE(printed.find("Et 0 face(s) communes"), std::string::npos) << printed;
      }
    }
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
  EXPECT_EQ(acrossASide, 12);
  EXPECT_EQ(opposite, 4);
  EXPECT_EQ(box.Active(VyrQelTopologicalDimension::Vertex), 8);
  ExpectTopologySound(box.Manager());
}

namespace
{
// The active domain contours of a domain (a domain lists them among its parents).
std::vector<VyrQelTopDomainContour*> ContoursOf(const VyrQelTopDomain* domain)
{
  std::vector<VyrQelTopDomainContour*> contours;
  for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    if (VyrQelTopologicalObject* parent = domain->GetParentAt(i);
        parent && parent->GetDimension() == VyrQelTopologicalDimension::DomainContour)
      contours.push_back(static_cast<VyrQelTopDomainContour*>(parent));
  return contours;
}

double SquaredNorm(const VyrQelTopVertex* vertex)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  vertex->GetCoor(xyz);
  return xyz[0] * xyz[0] + xyz[1] * xyz[1] + xyz[2] * xyz[2];
}

VyrQelTopVertex* StartOfComponent(const VyrQelTopDomainContour* contour, int i)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  contour->GetComponentAt(i)->GetVertices(start, end);
  return start;
}

// The active vertices of the plate that lie on the line x = 0.
std::vector<VyrQelTopVertex*> VerticesAtLeftSide(VyrQelTopManager& manager)
{
  std::vector<VyrQelTopVertex*> vertices;
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex;
       vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    vertex->GetCoor(xyz);
    if (vertex->IsActive() && std::fabs(xyz[0]) < 1e-9)
      vertices.push_back(vertex);
  }
  return vertices;
}
}  // namespace

// A domain switched off takes its contours along, and the edges that only it held leave the current
// topology, and so do the corners that only those edges met at; the shared edge and its ends stay.
// Switching it off again changes nothing.
TEST(ModifierEdits, ADomainSwitchedOffTakesItsContoursAndItsOwnEdgesAlong)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopDomain* domain = manager.GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  ASSERT_EQ(domain->GetNumberOfActiveContour(), 1);
  const int external = ExternalEdges(manager);
  const int externalVertices = ExternalVertices(manager);

  ASSERT_EQ(plate.modifier->ModifyDomainActivity(domain, 0), S_OK);
  EXPECT_FALSE(domain->IsActive());
  EXPECT_EQ(domain->GetNumberOfActiveContour(), 0);
  for (VyrQelTopDomainContour* contour : ContoursOf(domain))
    EXPECT_FALSE(contour->IsActive());
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  // Three sides of the square were the domain's own; the side it shares stays.
  EXPECT_EQ(ExternalEdges(manager), external - 3);
  EXPECT_EQ(ExternalVertices(manager), externalVertices - 2);

  EXPECT_EQ(plate.modifier->ModifyDomainActivity(domain, 0), S_FALSE);
  EXPECT_EQ(ExternalEdges(manager), external - 3);
  EXPECT_EQ(ExternalVertices(manager), externalVertices - 2);
}

// An activation by operator 048 sets the domain active and nothing else. The inactivation's
// clean-up would set the domain's own contours
// not active and its faces' tessellation faces inactive, undoing the activation; no caller asks for
// an activation, and what an inactivation took from the edges and vertices cannot be told apart from
// what other operators took, so no mirror image is made either.
TEST(ModifierEdits, ADomainSwitchedOnKeepsItsContoursEdgesAndTessellationAsTheyAre)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopDomain* domain = manager.GetFirstDomain();
  ASSERT_NE(domain, nullptr);
  ASSERT_EQ(domain->GetNumberOfActiveContour(), 1);
  std::vector<std::uint32_t> states;
  for (VyrQelTopologicalObject* face : domain->GetFaces())
    if (VyrQelTessFace* tess = static_cast<VyrQelTopFace*>(face)->GetTessFace())
      states.push_back(tess->GetState());
  ASSERT_FALSE(states.empty());
  const int external = ExternalEdges(manager);

  // Off by hand, without the clean-up, then on through the operator.
  domain->SetNotActive();
  ASSERT_EQ(plate.modifier->ModifyDomainActivity(domain, 1), S_OK);
  EXPECT_TRUE(domain->IsActive());
  EXPECT_EQ(domain->GetNumberOfActiveContour(), 1);
  for (VyrQelTopDomainContour* contour : ContoursOf(domain))
    EXPECT_TRUE(contour->IsActive());
  EXPECT_EQ(ExternalEdges(manager), external);
  std::vector<std::uint32_t> after;
  for (VyrQelTopologicalObject* face : domain->GetFaces())
    if (VyrQelTessFace* tess = static_cast<VyrQelTopFace*>(face)->GetTessFace())
      after.push_back(tess->GetState());
  EXPECT_EQ(after, states);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 2);

  // An active domain switched on again: 1, nothing changes.
  EXPECT_EQ(plate.modifier->ModifyDomainActivity(domain, 1), S_FALSE);
  EXPECT_EQ(ExternalEdges(manager), external);
}

// Every contour of every domain starts again at its vertex nearest the origin.
TEST(ModifierEdits, OrderingStartsEveryContourAtItsVertexNearestTheOrigin)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  std::vector<VyrQelTopDomainContour*> contours;
  for (VyrQelTopologicalObject* domain = manager.GetFirstDomain(); domain; domain = domain->GetNext())
    for (VyrQelTopDomainContour* contour : ContoursOf(static_cast<VyrQelTopDomain*>(domain)))
      contours.push_back(contour);
  ASSERT_EQ(contours.size(), 2u);
  for (VyrQelTopDomainContour* contour : contours)
  {
    ASSERT_EQ(contour->GetNumberOfComponents(), 4);
    // Start each contour somewhere else than at its nearest vertex.
    int nearest = 0;
    for (int i = 1; i < 4; ++i)
      if (SquaredNorm(StartOfComponent(contour, i)) < SquaredNorm(StartOfComponent(contour, nearest)))
        nearest = i;
    contour->ShiftComponents((nearest + 2) % 4);
    ASSERT_NE(StartOfComponent(contour, 0), StartOfComponent(contour, nearest == 0 ? 2 : 0));
  }

  ASSERT_EQ(plate.modifier->OrderComponents(), S_OK);
  for (VyrQelTopDomainContour* contour : contours)
  {
    const double first = SquaredNorm(StartOfComponent(contour, 0));
    for (int i = 1; i < contour->GetNumberOfComponents(); ++i)
      EXPECT_LE(first, SquaredNorm(StartOfComponent(contour, i)));
  }
  ExpectTopologySound(manager);
}

namespace
{
// The left square of a plate of two once its two corners on x = 0 went: the wire along its three
// outer sides and the side it shares with the right square bound its domain, a lens.
struct LeftSquareLens
{
  VyrQelTopEdge* wire = nullptr;
  VyrQelTopEdge* shared = nullptr;
  VyrQelTopDomain* lens = nullptr;
  VyrQelTopDomain* beyond = nullptr;  // the right square's domain
};

void MakeLeftSquareLens(VyrTestBuiltTopology& plate, LeftSquareLens& made)
{
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  const std::vector<VyrQelTopVertex*> corners = VerticesAtLeftSide(manager);
  ASSERT_EQ(corners.size(), 2u);
  for (VyrQelTopVertex* corner : corners)
  {
    VyrQelTopEdgeWire* wire = nullptr;
    ASSERT_EQ(plate.modifier->InactivateVertex(corner, wire, 1, nullptr), S_OK);
  }
  ExpectTopologySound(manager);

  WireAndSharedSide(manager, made.wire, made.shared);
  ASSERT_NE(made.wire, nullptr);
  ASSERT_NE(made.shared, nullptr);
  for (VyrQelTopEdgeUse* use = made.shared->GetFirstUse(); use; use = use->GetNextRadial())
    if (VyrQelTopDomain* domain = use->GetDomain())
      (domain->GetNumberOfContour() == 1 && ContoursOf(domain)[0]->GetNumberOfComponents() == 2
           ? made.lens
           : made.beyond) = domain;
  ASSERT_NE(made.lens, nullptr);
  ASSERT_NE(made.beyond, nullptr);
}
}  // namespace

// The two corners of the left square go; its two remaining edges, the wire along three sides and the
// shared side, make a lens that merges into one edge. The lens domain goes and its face is handed to
// the domain beyond the shared side.
TEST(ModifierEdits, ALensMergesIntoOneEdgeAndHandsItsFaceOn)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  LeftSquareLens made;
  ASSERT_NO_FATAL_FAILURE(MakeLeftSquareLens(plate, made));
  VyrQelTopManager& manager = plate.Manager();
  ASSERT_EQ(made.lens->GetFaces().Size(), 1);
  VyrQelTopologicalObject* face = made.lens->GetFaces().GetAt(0);

  VyrQelTopEdge* merged = nullptr;
  ASSERT_EQ(plate.modifier->MergeEdge(made.wire, made.shared, 0, nullptr, merged), S_OK);
  ASSERT_NE(merged, nullptr);
  EXPECT_TRUE(merged->IsActive());
  EXPECT_FALSE(made.lens->IsActive());
  EXPECT_EQ(made.lens->GetNumberOfActiveContour(), 0);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  EXPECT_TRUE(face->HasStatus(VyrQelTopFaceStatus::Collapsed));
  EXPECT_GE(made.beyond->GetFaces().Locate(face), 1)
      << "the lens's face goes to the domain beyond the shared side";
  ExpectTopologySound(manager);
}

// A point left isolated inside the lens goes with the lens's face to the domain beyond.
TEST(ModifierEdits, AnIsolatedPointOfALensGoesToTheDomainThatTakesItsFace)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  LeftSquareLens made;
  ASSERT_NO_FATAL_FAILURE(MakeLeftSquareLens(plate, made));
  VyrQelTopManager& manager = plate.Manager();
  VyrHandle<VyrQelTopOperCreateVertexOnFace> create;
  create.Attach(new VyrQelTopOperCreateVertexOnFace());
  create->SetTopology(&plate.topology);
  const double at[3] = {15.0, 15.0, 0.0};
  create->SetOperands(made.lens, at, 0);
  ASSERT_EQ(create->Execute(), S_OK);
  VyrQelTopVertex* point = create->GetCreatedVertex();
  ASSERT_NE(point, nullptr);
  made.lens->AddIsolatedVertex(point);
  ASSERT_NE(made.lens->IsAnIsolatedVertex(point), 0);

  VyrQelTopEdge* merged = nullptr;
  ASSERT_EQ(plate.modifier->MergeEdge(made.wire, made.shared, 0, nullptr, merged), S_OK);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(made.lens->IsAnIsolatedVertex(point), 0);
  EXPECT_NE(made.beyond->IsAnIsolatedVertex(point), 0);
  ExpectTopologySound(manager);
}

// With concatenation on, a merge lets the ends of the merged edge go where their geometry allows:
// the lens's edge that stays runs along the plate's border, straight on at both its ends, so both
// ends go and the border is joined through them. Without concatenation they stay.
TEST(ModifierEdits, AMergedLensLosesItsEndsOnlyWithConcatenationOn)
{
  for (const bool concatenation : {false, true})
  {
    SCOPED_TRACE(concatenation ? "concatenation on" : "concatenation off");
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
    LeftSquareLens made;
    ASSERT_NO_FATAL_FAILURE(MakeLeftSquareLens(plate, made));
    VyrQelTopManager& manager = plate.Manager();
    if (concatenation)
      manager.DoConcatenation();
    else
      manager.DoNotConcatenation();
    const int vertices = plate.Active(VyrQelTopologicalDimension::Vertex);

    VyrQelTopEdge* merged = nullptr;
    ASSERT_EQ(plate.modifier->MergeEdge(made.wire, made.shared, 0, nullptr, merged), S_OK);
    ASSERT_NE(merged, nullptr);
    for (const double y : {0.0, 30.0})
      EXPECT_EQ(VertexAt(manager, 30.0, y) != nullptr, !concatenation) << "the end at y = " << y;
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Vertex), concatenation ? vertices - 2 : vertices);
    EXPECT_EQ(manager.Concatenate() != 0, concatenation);
    ExpectTopologySound(manager);
  }
}

// Before a collapse, the edges that two vertices share are made one. A shared side beside a free wire
// of less than four times its length is refused. The two free wires of a square whose other two
// corners went are both free, so they are merged; but their merge would pinch the square's corners
// together, which the vertex merge refuses: the refusal is answered and the edge asked for is let go.
TEST(ModifierEdits, AnEdgeBesideAFreeEdgeIsMadeCollapsableOnlyWhenItIsFreeToo)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  LeftSquareLens made;
  ASSERT_NO_FATAL_FAILURE(MakeLeftSquareLens(plate, made));
  const int edges = plate.Active(VyrQelTopologicalDimension::Edge);
  int action = -1;
  VyrQelTopEdge* shared = made.shared;
  std::string text =
      VyrTestPrinted([&] { EXPECT_EQ(plate.modifier->MakeEdgeCollapsable(shared, action), 10); });
  EXPECT_NE(text.find("Free !"), std::string::npos) << text;
  EXPECT_EQ(shared, made.shared);
  EXPECT_EQ(action, -1);
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), edges);

  VyrTestBuiltTopology square(VyrBodyBuilder::Rectangle(30.0, 30.0), 5.0);
  ASSERT_EQ(square.built, S_OK);
  VyrQelTopManager& manager = square.Manager();
  for (const double x : {30.0, 0.0})
  {
    VyrQelTopEdgeWire* wire = nullptr;
    ASSERT_EQ(square.modifier->InactivateVertex(VertexAt(manager, x, 30.0 - x), wire, 1, nullptr), S_OK);
  }
  ASSERT_EQ(square.Active(VyrQelTopologicalDimension::Edge), 2);
  VyrQelTopEdge* edge = ActiveEdgeOfLength(manager, 60.0);
  ASSERT_NE(edge, nullptr);
  text = VyrTestPrinted([&] { EXPECT_EQ(square.modifier->MakeEdgeCollapsable(edge, action), -10); });
  EXPECT_NE(text.find("MergeEdgeBetter : MergeVertex KO"), std::string::npos) << text;
  EXPECT_NE(text.find("eme edge("), std::string::npos) << text;
  EXPECT_EQ(edge, nullptr);
  EXPECT_EQ(action, -1);
  ExpectTopologySound(manager);
}

// Which edge of a lens stays is told by the faces each edge bounds. With the right square's domain
// off, the shared side is used by one active domain only, yet it still bounds two faces, while the
// wire along the plate's border bounds one: the wire is the edge that stays.
TEST(ModifierEdits, TheEdgeOfALensThatStaysIsTheOneThatDoesNotBoundTwoFaces)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  LeftSquareLens made;
  ASSERT_NO_FATAL_FAILURE(MakeLeftSquareLens(plate, made));
  ASSERT_FALSE(made.wire->IsConstraint());
  ASSERT_FALSE(made.shared->IsConstraint());
  ASSERT_EQ(plate.modifier->ModifyDomainActivity(made.beyond, 0), S_OK);
  ASSERT_TRUE(made.shared->IsExternal());

  for (const bool wireFirst : {true, false})
  {
    SCOPED_TRACE(wireFirst ? "the wire as mother" : "the shared side as mother");
    std::int16_t mode = VyrQelTopOperMergeEdge::Choose;
    VyrQelTopDomain* domain = nullptr;
    VyrQelTopEdge* mother = wireFirst ? made.wire : made.shared;
    VyrQelTopEdge* father = wireFirst ? made.shared : made.wire;
    EXPECT_EQ(VyrQelTopOperMergeEdge::IsMergeEdgePossibleWith(mother, father, mode, domain), 1);
    EXPECT_EQ(domain, made.lens);
    EXPECT_EQ(mode,
              wireFirst ? VyrQelTopOperMergeEdge::MotherDominates : VyrQelTopOperMergeEdge::FatherDominates);
  }
}

// Two opposite corners of the left square, merged by the operator itself, pinch its contour in two: the square's domain gives way to
// two new domains, and both hold its face.
TEST(ModifierEdits, APinchOfOneContourSharesTheDomainBetweenTwoNewDomains)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopVertex* origin = nullptr;
  VyrQelTopVertex* opposite = nullptr;
  for (VyrQelTopVertex* vertex = manager.GetFirstVertex(); vertex;
       vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    vertex->GetCoor(xyz);
    if (std::fabs(xyz[0]) < 1e-9 && std::fabs(xyz[1]) < 1e-9)
      origin = vertex;
    else if (std::fabs(xyz[0] - 30.0) < 1e-9 && std::fabs(xyz[1] - 30.0) < 1e-9)
      opposite = vertex;
  }
  ASSERT_NE(origin, nullptr);
  ASSERT_NE(opposite, nullptr);
  VyrQelTopDomain* square = nullptr;
  for (VyrQelTopologicalObject* object = manager.GetFirstDomain(); object; object = object->GetNext())
  {
    auto* domain = static_cast<VyrQelTopDomain*>(object);
    VyrQelListOfTopologicalObject vertices;
    domain->GetVertices(vertices);
    if (vertices.Locate(origin) >= 1)
      square = domain;
  }
  ASSERT_NE(square, nullptr);
  ASSERT_EQ(square->GetFaces().Size(), 1);
  VyrQelTopologicalObject* face = square->GetFaces().GetAt(0);
  const int domains = plate.Active(VyrQelTopologicalDimension::Domain);

  // The operator reaches the modifier through the manager's own topology.
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrHandle<VyrQelTopOperMergeVertex> merge;
  merge.Attach(new VyrQelTopOperMergeVertex());
  merge->SetTopology(&plate.topology);
  merge->SetOperands(origin, opposite, square, nullptr, nullptr, VyrQelTopOperMergeVertex::Equal, 0);
  ASSERT_EQ(merge->Execute(), S_OK);
  ASSERT_NE(merge->GetMergeVertex(), nullptr);
  EXPECT_FALSE(square->IsActive());
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), domains + 1);
  int holding = 0;
  for (VyrQelTopologicalObject* object = manager.GetFirstDomain(); object; object = object->GetNext())
  {
    auto* domain = static_cast<VyrQelTopDomain*>(object);
    if (domain != square && domain->IsActive() && domain->GetFaces().Locate(face) >= 1)
      ++holding;
  }
  EXPECT_EQ(holding, 2) << "both halves of the square hold its face";
}

// An edge laid through given coordinates across a rectangle joins two opposite corners and cuts
// the domain in two; coordinates that are not whole points are refused and nothing changes.
TEST(ModifierEdits, AnEdgeThroughCoordinatesAcrossARectangleJoinsOppositeCorners)
{
  VyrTestBuiltTopology rectangle(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
  ASSERT_EQ(rectangle.built, S_OK);
  rectangle.base.topology.SetAlgorithms(&rectangle.algorithms);
  VyrQelTopManager& manager = rectangle.Manager();
  VyrQelTopVertex* corners[2] = {VertexAt(manager, 0.0, 0.0), VertexAt(manager, 60.0, 30.0)};
  ASSERT_TRUE(corners[0] && corners[1]);
  ASSERT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 1);
  const int edges = rectangle.Active(VyrQelTopologicalDimension::Edge);

  VyrQelListOfTopologicalObject created(1);
  VyrRawColl<double> partial;
  for (double value : {30.0, 15.0, 0.0, 1.0})
    partial.Append(value);
  EXPECT_EQ(rectangle.modifier->CreateEdgesFromVertices(corners[0], corners[1], nullptr, partial, -1.0, created,
                                                         nullptr),
            E_UNEXPECTED);
  EXPECT_EQ(created.Size(), 0);
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Edge), edges);

  VyrRawColl<double> through;
  for (double value : {30.0, 15.0, 0.0})
    through.Append(value);
  ASSERT_EQ(rectangle.modifier->CreateEdgesFromVertices(corners[0], corners[1], nullptr, through, -1.0, created,
                                                         nullptr),
            S_OK);
  ExpectTopologySound(manager);
  ASSERT_EQ(created.Size(), 1);
  auto* diagonal = static_cast<VyrQelTopEdge*>(created.GetAt(0));
  EXPECT_NEAR(diagonal->GetLengthOnTess(), std::hypot(60.0, 30.0), 0.01 * std::hypot(60.0, 30.0));
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Edge), edges + 1);
  EXPECT_EQ(rectangle.Active(VyrQelTopologicalDimension::Domain), 2);
}

// An inactive edge inside a domain forms a contour of its own, out along the edge and back. Cut in
// the middle, each half keeps a contour of its own, whichever way round the contour starts.
TEST(ModifierEdits, AnInactiveEdgeCutInTheMiddleLeavesEachHalfInAContourOfItsOwn)
{
  for (int shift : {0, 1})
  {
    SCOPED_TRACE(shift);
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    plate.base.topology.SetAlgorithms(&plate.algorithms);
    VyrQelTopManager& manager = plate.Manager();
    VyrQelTopEdge* inner = LastSharedEdge(manager);
    ASSERT_NE(inner, nullptr);
    VyrQelTopDomain* merged = nullptr;
    ASSERT_EQ(plate.modifier->InactivateEdge(inner, merged, 0, 1, nullptr), S_OK);
    ASSERT_FALSE(inner->IsActive());
    VyrQelTopDomainContour* own = inner->IsMonoContour();
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->GetNumberOfComponents(), 2);
    own->ShiftComponents(shift);
    const int domains = plate.Active(VyrQelTopologicalDimension::Domain);
    const int edges = plate.Active(VyrQelTopologicalDimension::Edge);
    const double length = inner->GetLengthOnTess();

    VyrQelTopVertex* vertex = nullptr;
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    int kind = 0;
    ASSERT_EQ(plate.modifier->CutEdgeNew(inner, 0.5 * length, vertex, first, second, kind), S_OK);
    ExpectTopologySound(manager);
    ASSERT_TRUE(vertex && first && second);
    EXPECT_FALSE(first->IsActive());
    EXPECT_FALSE(second->IsActive());
    VyrQelTopDomainContour* firstOwn = first->IsMonoContour();
    VyrQelTopDomainContour* secondOwn = second->IsMonoContour();
    ASSERT_NE(firstOwn, nullptr);
    ASSERT_NE(secondOwn, nullptr);
    EXPECT_NE(firstOwn, secondOwn);
    EXPECT_EQ(firstOwn->GetNumberOfComponents(), 2);
    EXPECT_EQ(secondOwn->GetNumberOfComponents(), 2);
    EXPECT_NEAR(first->GetLengthOnTess() + second->GetLengthOnTess(), length, 1e-6 * length);
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), domains);
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), edges);
  }
}

// A crack 2 long rises from the middle of the bottom of a 40 x 20 sheet, so the sheet's contour
// passes twice through the crack's foot. Pinching that foot with a top corner, as first or as
// second vertex, cuts the sheet along the line between them; of the foot's two passages the one
// on the crack's side of that line is taken, so the crack goes with the half it stands in: with
// the left half when the corner is the right one, with the right half when it is the left one.
TEST(ModifierEdits, APinchAtACracksFootLeavesTheCrackInTheHalfItStandsIn)
{
  constexpr double kCrack = 2.0;
  const std::vector<std::vector<std::array<double, 3>>> faces = {
      {{0, 0, 0}, {20, 0, 0}, {20, kCrack, 0}, {20, 20, 0}, {0, 20, 0}},
      {{20, 0, 0}, {40, 0, 0}, {40, 20, 0}, {20, 20, 0}, {20, kCrack, 0}}};
  struct Case
  {
    double cornerX;      // the top corner pinched with the foot
    bool footFirst;      // the foot as the first vertex of the merge
    double crackSideX;   // a bottom corner of the half that keeps the crack
  };
  for (const Case& c : {Case{40.0, true, 0.0}, Case{40.0, false, 0.0}, Case{0.0, true, 40.0}, Case{0.0, false, 40.0}})
  {
    SCOPED_TRACE(testing::Message() << "corner x " << c.cornerX << (c.footFirst ? ", foot first" : ", foot second"));
    VyrTestBuiltTopology built(VyrBodyBuilder::PolygonSheets(faces), 5.0);
    ASSERT_EQ(built.built, S_OK);
    built.base.topology.SetAlgorithms(&built.algorithms);
    VyrQelTopManager& manager = built.Manager();
    VyrQelTopEdge* upper = ActiveEdgeBetween(manager, 20.0, kCrack, 20.0, 20.0);
    ASSERT_NE(upper, nullptr);
    VyrQelTopDomain* sheet = nullptr;
    ASSERT_EQ(built.modifier->InactivateEdge(upper, sheet, 0, 0, nullptr), S_OK);
    ASSERT_NE(sheet, nullptr);
    VyrQelTopEdge* crack = ActiveEdgeBetween(manager, 20.0, 0.0, 20.0, kCrack);
    ASSERT_NE(crack, nullptr);
    VyrQelTopVertex* foot = VertexAt(manager, 20.0, 0.0);
    VyrQelTopVertex* corner = VertexAt(manager, c.cornerX, 20.0);
    VyrQelTopVertex* crackSide = VertexAt(manager, c.crackSideX, 0.0);
    ASSERT_TRUE(foot && corner && crackSide);

    VyrHandle<VyrQelTopOperMergeVertex> merge;
    merge.Attach(new VyrQelTopOperMergeVertex());
    merge->SetTopology(&built.topology);
    merge->SetOperands(c.footFirst ? foot : corner, c.footFirst ? corner : foot, sheet, nullptr, nullptr,
                       VyrQelTopOperMergeVertex::Equal, 0);
    ASSERT_EQ(merge->Execute(), S_OK);
    ASSERT_NE(merge->GetMergeVertex(), nullptr);
    VyrQelTopDomain* halves[2] = {merge->GetFirstNewDomain(), merge->GetSecondNewDomain()};
    ASSERT_TRUE(halves[0] && halves[1] && halves[0] != halves[1]);
    int withCrack = 0;
    for (VyrQelTopDomain* half : halves)
    {
      VyrQelListOfTopologicalObject edges;
      half->GetEdges(edges, 1, 0);
      VyrQelListOfTopologicalObject vertices;
      half->GetVertices(vertices);
      if (edges.Locate(crack) >= 1)
      {
        ++withCrack;
        EXPECT_GE(vertices.Locate(crackSide), 1);
      }
    }
    EXPECT_EQ(withCrack, 1);
    ExpectTopologySound(manager);
  }
}

// The check before a vertex inactivation: a vertex between two edges in line passes the geometric
// test at any angle, a right corner only for an angle of more than a quarter turn; without the
// geometric test both pass, and an inactive vertex is refused topologically.
TEST(ModifierEdits, TheVertexCheckComparesTheAngleAtTheVertexWithTheOneGiven)
{
  VyrTestBuiltTopology plate(
      VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {30, 0, 0}, {60, 0, 0}, {60, 30, 0}, {0, 30, 0}}}), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopModifier& modifier = *plate.modifier;
  VyrQelTopVertex* inLine = VertexAt(plate.Manager(), 30.0, 0.0);
  VyrQelTopVertex* corner = VertexAt(plate.Manager(), 60.0, 30.0);
  ASSERT_NE(inLine, nullptr);
  ASSERT_NE(corner, nullptr);
  struct Case
  {
    VyrQelTopVertex* vertex;
    std::uint8_t geometric;
    double degrees;
    int verdict;
  };
  for (const Case& c : {Case{inLine, 1, 10.0, VyrQelTopModifier::Inactivable},
                        Case{inLine, 1, 0.5, VyrQelTopModifier::Inactivable},
                        Case{corner, 1, 10.0, VyrQelTopModifier::GeometricallyRefused},
                        Case{corner, 1, 80.0, VyrQelTopModifier::GeometricallyRefused},
                        Case{corner, 1, 100.0, VyrQelTopModifier::Inactivable},
                        Case{corner, 0, 10.0, VyrQelTopModifier::Inactivable},
                        Case{corner, 1, -1.0, VyrQelTopModifier::NotChecked}})
    EXPECT_EQ(modifier.CheckVertexForInactivation(c.vertex, c.geometric, c.degrees), c.verdict)
        << (c.vertex == inLine ? "in line" : "corner") << ", geometric " << int(c.geometric) << ", "
        << c.degrees;
  VyrQelTopEdgeWire* wire = nullptr;
  ASSERT_TRUE(SUCCEEDED(modifier.InactivateVertex(inLine, wire, 0, nullptr)));
  EXPECT_EQ(modifier.CheckVertexForInactivation(inLine, 0, 10.0), VyrQelTopModifier::TopologicallyRefused);
  ExpectTopologySound(plate.Manager());
}

// A 10 by 60 plate whose two far corners are inactivated: one wire of 130 runs beside the short
// side between the same two vertices. The short side cannot be made collapsible (the other common
// edge is much longer) and nothing changes; a cut asked at an inactive corner inside the wire
// activates that corner in place of cutting, splitting the wire at it.
TEST(ModifierEdits, ACutAtAVertexInsideAWireActivatesIt)
{
  VyrTestBuiltTopology plate(
      VyrBodyBuilder::PolygonSheets({{{0, 0, 0}, {10, 0, 0}, {10, 60, 0}, {0, 60, 0}}}), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopModifier& modifier = *plate.modifier;
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopVertex* corner = VertexAt(manager, 10, 60);
  VyrQelTopEdgeWire* wire = nullptr;
  ASSERT_EQ(modifier.InactivateVertex(corner, wire, 1, nullptr), S_OK);
  ASSERT_EQ(modifier.InactivateVertex(VertexAt(manager, 0, 60), wire, 1, nullptr), S_OK);
  VyrQelTopEdge* shortSide = ActiveEdgeOfLength(manager, 10.0);
  ASSERT_NE(shortSide, nullptr);
  ASSERT_NE(ActiveEdgeOfLength(manager, 130.0), nullptr);
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();

  int action = -1;
  VyrQelTopEdge* edge = shortSide;
  EXPECT_EQ(modifier.MakeEdgeCollapsable(edge, action), 94);
  EXPECT_EQ(edge, shortSide);
  EXPECT_EQ(action, -1);
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), records);

  // The wire's piece that ends at the inactive corner, cut next to that corner.
  VyrQelTopEdge* piece = nullptr;
  for (VyrQelTopEdge* e = manager.GetFirstEdge(); e && !piece; e = static_cast<VyrQelTopEdge*>(e->GetNext()))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    e->GetCurrentVertices(start, end);
    if (!e->HasStatus(VyrQelTopStatus::External) && start == corner)
      piece = e;
  }
  ASSERT_NE(piece, nullptr);
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int kind = -1;
  EXPECT_EQ(modifier.CutEdgeOrBetter(piece, 1e-5, 1e-3, vertex, first, second, kind), 0);
  EXPECT_EQ(kind, VyrQelTopModifier::VertexActivated);
  EXPECT_EQ(vertex, corner);
  EXPECT_TRUE(corner->IsActive() && corner->HasStatus(VyrQelTopStatus::External));
  ASSERT_TRUE(first && second);
  EXPECT_NEAR(first->GetLengthOnTess() + second->GetLengthOnTess(), 130.0, 1e-6);
  ExpectTopologySound(manager);
}

// Edges laid through a point between two vertices 2 apart on the side of a plate: a detour no
// longer than six times their distance splits the plate, a longer one is not tried and nothing is
// made.
TEST(ModifierEdits, EdgesFromVerticesRefuseACurveOfMoreThanSixTimesTheirDistance)
{
  for (const double height : {4.0, 20.0})
  {
    SCOPED_TRACE(testing::Message() << "through a point " << height << " above the side");
    const bool laid = height < 6.0;
    VyrTestBuiltTopology plate(VyrBodyBuilder::Rectangle(60.0, 30.0), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    plate.base.topology.SetAlgorithms(&plate.algorithms);
    VyrQelTopManager& manager = plate.Manager();
    VyrQelTopModifier& modifier = *plate.modifier;
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i)
    {
      VyrQelTopEdge* side = ActiveEdgeBetween(manager, i == 0 ? 0.0 : 29.0, 0.0, 60.0, 0.0);
      ASSERT_NE(side, nullptr);
      VyrQelTopVertex* from = nullptr;
      VyrQelTopVertex* to = nullptr;
      side->GetCurrentVertices(from, to);
      const double x = i == 0 ? 29.0 : 31.0;
      const double* p = from->GetPointOnSupport()->GetCoordinates();
      VyrQelTopEdge* first = nullptr;
      VyrQelTopEdge* second = nullptr;
      int kind = 0;
      ASSERT_EQ(modifier.CutEdgeNew(side, std::abs(x - p[0]), ends[i], first, second, kind), S_OK);
    }
    const int edges = plate.Active(VyrQelTopologicalDimension::Edge);
    VyrQelListOfTopologicalObject created(1);
    VyrRawColl<double> through;
    for (double value : {30.0, height, 0.0})
      through.Append(value);
    EXPECT_EQ(modifier.CreateEdgesFromVertices(ends[0], ends[1], nullptr, through, -1.0, created, nullptr),
              laid ? S_OK : E_FAIL);
    EXPECT_EQ(created.Size(), laid ? 1 : 0);
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), laid ? 2 : 1);
    if (!laid)
    {
      EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Edge), edges);
    }
    ExpectTopologySound(manager);
  }
}

// The circle between a plate and the ring in its hole, one loop edge once one of its two vertices
// is inactivated, then inactivated itself: the plate and the ring are one domain that the loop
// crosses as a slit. Activating the inactivated vertex again splits the loop into its two halves,
// both left inactive inside the one domain.
TEST(ModifierEdits, AVertexInsideAnInactiveLoopSplitsItInTwo)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleWithRing(60.0, 30.0, 10.0, 5.0), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrQelTopModifier& modifier = *plate.modifier;
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopVertex* joint = VertexAt(manager, 40.0, 15.0);
  ASSERT_NE(joint, nullptr);
  VyrQelTopEdgeWire* wire = nullptr;
  ASSERT_EQ(modifier.InactivateVertex(joint, wire, 1, nullptr), S_OK);
  ASSERT_NE(wire, nullptr);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  ASSERT_EQ(start, end);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(modifier.InactivateEdge(wire, merged, 0, 1, nullptr), S_OK);
  ASSERT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  ExpectTopologySound(manager);

  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  ASSERT_EQ(modifier.ActivateVertex(joint, first, second), S_OK);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(joint->IsActive() && joint->HasStatus(VyrQelTopStatus::External));
  EXPECT_NEAR(first->GetLengthOnTess() + second->GetLengthOnTess(), wire->GetLengthOnTess(), 1e-6);
  EXPECT_FALSE(first->IsActive());
  EXPECT_FALSE(second->IsActive());
  EXPECT_FALSE(wire->HasStatus(VyrQelTopStatus::External));
  EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 1);
  ExpectTopologySound(manager);
}

// The merge rules on the lens of the left square, by the constraints of its two edges and the step:
// before the automatic simplification is done two constrained edges refuse, and an edge that must
// stay (constrained, or not bounding two faces) dominates; from then on only the faces count. A
// domain given by the caller must be the lens's own.
TEST(ModifierEdits, TheMergeRulesOfALensFollowTheConstraintsAndTheStep)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  LeftSquareLens made;
  ASSERT_NO_FATAL_FAILURE(MakeLeftSquareLens(plate, made));
  VyrQelTopManager& manager = plate.Manager();
  ASSERT_EQ(made.wire->GetDegree(0), 1);
  ASSERT_EQ(made.shared->GetDegree(0), 2);
  using Merge = VyrQelTopOperMergeEdge;
  const VyrQelSurfaceMeshStep before = manager.GetStep();
  const struct
  {
    const char* name;
    bool wireMother;
    bool wireConstraint;
    bool sharedConstraint;
    VyrQelSurfaceMeshStep step;
    bool giveBeyond;
    int expected;
    std::int16_t mode;
  } cases[] = {
      {"both constrained", true, true, true, VyrQelStepTopologyComputed, false, -50, Merge::Choose},
      {"both constrained, simplified", true, true, true, VyrQelStepAutoSimplifDone, false, 1, Merge::MotherDominates},
      {"constrained mother of two faces, free father of one", false, false, true, VyrQelStepTopologyComputed, false, 1,
       Merge::Equal},
      {"the same, simplified", false, false, true, VyrQelStepAutoSimplifDone, false, 1, Merge::FatherDominates},
      {"constrained father of two faces", true, false, true, VyrQelStepTopologyComputed, false, 1, Merge::Equal},
      {"free edges", true, false, false, VyrQelStepTopologyComputed, false, 1, Merge::MotherDominates},
      {"another domain given", true, false, false, VyrQelStepTopologyComputed, true, -101, Merge::Choose},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const auto constrain = [](VyrQelTopEdge* edge, bool on) {
      if (on)
        edge->SetFlag(VyrQelTopStatus::Constraint);
      else
        edge->SetNotFlag(VyrQelTopStatus::Constraint);
    };
    constrain(made.wire, c.wireConstraint);
    constrain(made.shared, c.sharedConstraint);
    manager.SetStep(c.step);
    std::int16_t mode = Merge::Choose;
    VyrQelTopDomain* domain = c.giveBeyond ? made.beyond : nullptr;
    VyrQelTopEdge* mother = c.wireMother ? made.wire : made.shared;
    VyrQelTopEdge* father = c.wireMother ? made.shared : made.wire;
    EXPECT_EQ(Merge::IsMergeEdgePossibleWith(mother, father, mode, domain), c.expected);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(domain, c.expected == 1 ? made.lens : nullptr);
  }
  made.wire->SetNotFlag(VyrQelTopStatus::Constraint);
  made.shared->SetNotFlag(VyrQelTopStatus::Constraint);
  manager.SetStep(before);

  // A piece of the wire is merged only as the wire, never on its own.
  VyrQelTopEdge* piece = nullptr;
  VyrQelTopVertex* pieceStart = nullptr;
  VyrQelTopVertex* pieceEnd = nullptr;
  int orientation = 0;
  ASSERT_EQ(made.wire->GetComponentAt(0, piece, pieceStart, pieceEnd, orientation), S_OK);
  ASSERT_TRUE(piece && piece->IsInWire());
  std::int16_t mode = Merge::Choose;
  VyrQelTopDomain* domain = nullptr;
  EXPECT_EQ(Merge::IsMergeEdgePossibleWith(piece, made.shared, mode, domain), -10);
  EXPECT_EQ(Merge::IsMergeEdgePossibleWith(made.shared, piece, mode, domain), -11);
  EXPECT_EQ(domain, nullptr);
}

// Until the automatic simplification is done, mesh specifications hold a lens: an edge with one of
// its own beside a wire, an edge beside a specified domain against a constrained one, and two edges
// that both border specified domains. From then on the merge goes ahead.
TEST(ModifierEdits, TheMergeRulesOfALensFollowTheMeshSpecificationsUntilTheSimplificationIsDone)
{
  enum class On { SharedEdge, Beyond, Lens };
  using Merge = VyrQelTopOperMergeEdge;
  const struct
  {
    const char* name;
    On on;
    bool wireMother;
    bool wireConstraint;
    VyrQelSurfaceMeshStep step;
    int expected;
  } cases[] = {
      {"a specified mother beside a wire", On::SharedEdge, false, false, VyrQelStepTopologyComputed, -51},
      {"a wire beside a specified father", On::SharedEdge, true, false, VyrQelStepTopologyComputed, -52},
      {"a mother beside a specified domain, a constrained father", On::Beyond, false, true,
       VyrQelStepTopologyComputed, -53},
      {"a constrained mother, a father beside a specified domain", On::Beyond, true, true, VyrQelStepTopologyComputed,
       -54},
      {"both edges of a specified lens", On::Lens, true, false, VyrQelStepTopologyComputed, -55},
      {"both edges of a specified lens, simplified", On::Lens, true, false, VyrQelStepAutoSimplifDone, 1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
    LeftSquareLens made;
    ASSERT_NO_FATAL_FAILURE(MakeLeftSquareLens(plate, made));
    ASSERT_GT(made.wire->GetNumberOfComponents(), 1);
    VyrQelTopManager& manager = plate.Manager();
    VyrTestStudio studio;
    VyrQelExtIStPartition* partition = nullptr;
    unsigned tag = 0;
    if (c.on == On::SharedEdge)
    {
      tag = made.shared->GetTag();
      partition = studio.AddLinePartition(tag);
    }
    else
    {
      tag = (c.on == On::Beyond ? made.beyond : made.lens)->GetTag();
      partition = studio.AddFacePartition(tag);
    }
    ASSERT_NE(partition, nullptr);
    auto* partitions = new VyrTestPartitionsByTag();
    partitions->partitions[tag] = partition;
    manager.SetPartitionManager(partitions);
    partitions->Release();
    VyrIQelStSpec* spec = VyrTestActiveSpecOn(
        studio.studio, partition, c.on == On::SharedEdge ? "VyrQelStudioBoundaryLayerSpecObj" : "VyrQelStudioBeadSpecObj");
    ASSERT_NE(spec, nullptr);
    if (c.wireConstraint)
      made.wire->SetFlag(VyrQelTopStatus::Constraint);
    manager.SetStep(c.step);

    std::int16_t mode = Merge::Choose;
    VyrQelTopDomain* domain = nullptr;
    VyrQelTopEdge* mother = c.wireMother ? made.wire : made.shared;
    VyrQelTopEdge* father = c.wireMother ? made.shared : made.wire;
    EXPECT_EQ(Merge::IsMergeEdgePossibleWith(mother, father, mode, domain), c.expected);
    EXPECT_EQ(domain, c.expected == 1 ? made.lens : nullptr);
    manager.SetPartitionManager(nullptr);
    spec->Release();
  }
}

// A pinch, undoable or not, shares the isolated vertices of the old domain out: a vertex left in one
// of the two new domains alone stays isolated there.
TEST(ModifierEdits, APinchKeepsTheIsolatedVerticesOfTheDomain)
{
  for (const int undo : {0, 1})
  {
    SCOPED_TRACE(undo);
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
    ASSERT_EQ(plate.built, S_OK);
    VyrQelTopManager& manager = plate.Manager();
    VyrQelTopVertex* origin = VertexAt(manager, 0.0, 0.0);
    VyrQelTopVertex* opposite = VertexAt(manager, 30.0, 30.0);
    ASSERT_TRUE(origin && opposite);
    VyrQelTopDomain* square = nullptr;
    for (VyrQelTopologicalObject* object = manager.GetFirstDomain(); object; object = object->GetNext())
    {
      auto* domain = static_cast<VyrQelTopDomain*>(object);
      VyrQelListOfTopologicalObject vertices;
      domain->GetVertices(vertices);
      if (vertices.Locate(origin) >= 1)
        square = domain;
    }
    ASSERT_NE(square, nullptr);
    plate.base.topology.SetAlgorithms(&plate.algorithms);
    VyrHandle<VyrQelTopOperCreateVertexOnFace> create;
    create.Attach(new VyrQelTopOperCreateVertexOnFace());
    create->SetTopology(&plate.topology);
    const double at[3] = {5.0, 20.0, 0.0};
    create->SetOperands(square, at, 0);
    ASSERT_EQ(create->Execute(), S_OK);
    VyrQelTopVertex* point = create->GetCreatedVertex();
    ASSERT_NE(point, nullptr);
    square->AddIsolatedVertex(point);
    ASSERT_NE(square->IsAnIsolatedVertex(point), 0);

    VyrHandle<VyrQelTopOperMergeVertex> merge;
    merge.Attach(new VyrQelTopOperMergeVertex());
    merge->SetTopology(&plate.topology);
    merge->SetOperands(origin, opposite, square, nullptr, nullptr, VyrQelTopOperMergeVertex::Equal, undo);
    const std::string printed = VyrTestPrinted([&] { ASSERT_EQ(merge->Execute(), S_OK); });
    EXPECT_FALSE(square->IsActive());
    int isolatedIn = 0;
    for (VyrQelTopologicalObject* object = manager.GetFirstDomain(); object; object = object->GetNext())
    {
      auto* domain = static_cast<VyrQelTopDomain*>(object);
      if (domain->IsActive() && domain->IsAnIsolatedVertex(point))
        ++isolatedIn;
    }
    VyrQelListOfTopologicalObject domains;
    point->GetConnected(VyrQelTopologicalDimension::Domain, domains, 0, 0);
    EXPECT_EQ(isolatedIn, 1) << printed << " connected " << domains.Size();
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), 3);
    ExpectTopologySound(manager);
  }
}

// An edge that is already off has nothing to do while a domain beside it is on, and tells that
// domain; with no active domain beside it the inactivation is refused. Neither is recorded.
TEST(ModifierEdits, InactivatingAnInactiveEdgeAgainDoesNothingOrIsRefused)
{
  VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
  ASSERT_EQ(plate.built, S_OK);
  VyrQelTopManager& manager = plate.Manager();
  VyrQelTopEdge* shared = ActiveEdgeBetween(manager, 30.0, 0.0, 30.0, 30.0);
  ASSERT_NE(shared, nullptr);
  VyrQelTopDomain* merged = nullptr;
  ASSERT_EQ(plate.modifier->InactivateEdge(shared, merged, 0, 1, nullptr), S_OK);
  ASSERT_FALSE(shared->IsActive());
  ASSERT_NE(merged, nullptr);
  ASSERT_TRUE(merged->IsActive());

  plate.base.topology.SetAlgorithms(&plate.algorithms);
  VyrHandle<VyrQelTopOperInactivateEdge> again;
  again.Attach(new VyrQelTopOperInactivateEdge());
  again->SetTopology(&plate.topology);
  const std::uint32_t records = manager.GetOperatorManager()->GetRecordCount();
  again->SetOperands(shared, 0, 1);
  EXPECT_EQ(again->Execute(), S_FALSE);
  EXPECT_EQ(again->GetDomain(), merged);

  merged->SetNotActive();
  again->SetOperands(shared, 0, 1);
  EXPECT_EQ(again->Execute(), E_FAIL);
  EXPECT_EQ(manager.GetOperatorManager()->GetRecordCount(), records);
  merged->SetActive();
}

// Two edges joined at a vertex hand the joined edge what they hold: a constraint when the free one
// of them is too short to matter (a hundredth of the topology size), and a permanent lock only when
// the locked one is the longer.
TEST(ModifierEdits, AJoinedEdgeInheritsTheConstraintOfALongEdgeAndTheLockOfTheLongerOne)
{
  const struct
  {
    const char* name;
    bool longConstraint;
    bool tinyConstraint;
    bool longLocked;
    bool tinyLocked;
    bool repaired;  // the joined edge made Constraint
    bool locked;
  } cases[] = {
      {"constrained long edge, locked long edge", true, false, true, false, true, true},
      {"both constrained, locked tiny edge", true, true, false, true, true, false},
      {"free edges, both locked", false, false, true, true, false, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A sheet whose left side ends in a 0.005 long piece at the origin.
    VyrTestBuiltTopology plate(
        VyrBodyBuilder::PolygonSheet({{0.0, 0.0, 0.0}, {100.0, 0.0, 0.0}, {100.0, 50.0, 0.0}, {0.0, 50.0, 0.0},
                                      {0.0, 0.005, 0.0}}),
        5.0);
    ASSERT_EQ(plate.built, S_OK);
    plate.base.topology.SetAlgorithms(&plate.algorithms);
    VyrQelTopManager& manager = plate.Manager();
    VyrQelTopVertex* vertex = VertexAt(manager, 0.0, 0.005);
    VyrQelTopEdge* longEdge = ActiveEdgeBetween(manager, 0.0, 50.0, 0.0, 0.005);
    VyrQelTopEdge* tinyEdge = ActiveEdgeBetween(manager, 0.0, 0.005, 0.0, 0.0);
    ASSERT_TRUE(vertex && longEdge && tinyEdge);
    ASSERT_LT(tinyEdge->GetLengthOnTess(), 0.01 * manager.GetMeshSpecs()->GetMaxSize());
    const auto set = [](VyrQelTopEdge* edge, VyrQelTopStatus bit, bool on) {
      if (on)
        edge->SetFlag(bit);
      else
        edge->SetNotFlag(bit);
    };
    set(longEdge, VyrQelTopStatus::Constraint, c.longConstraint);
    set(tinyEdge, VyrQelTopStatus::Constraint, c.tinyConstraint);
    set(longEdge, VyrQelTopStatus::PermanentlyLocked, c.longLocked);
    set(tinyEdge, VyrQelTopStatus::PermanentlyLocked, c.tinyLocked);
    vertex->SetNotFlag(VyrQelTopStatus::Constraint);

    VyrHandle<VyrQelTopOperInactivateVertex> inactivation;
    inactivation.Attach(new VyrQelTopOperInactivateVertex());
    inactivation->SetTopology(&plate.topology);
    inactivation->SetOperands(vertex, 0);
    const std::string printed = VyrTestPrinted([&] { EXPECT_EQ(inactivation->Execute(), S_OK); });
    VyrQelTopEdge* joined = inactivation->GetResultEdge();
    ASSERT_NE(joined, nullptr) << printed;
    EXPECT_FALSE(vertex->IsActive());
    if (c.repaired)
    {
      EXPECT_TRUE(joined->IsConstraint());
      EXPECT_FALSE(joined->HasStatus(VyrQelTopStatus::Unconstraint));
    }
    EXPECT_EQ(joined->HasStatus(VyrQelTopStatus::PermanentlyLocked) != 0, c.locked);
    ExpectTopologySound(manager);
  }
}

// A wire cut in the middle of one of its pieces gives two wires that meet at the new vertex and
// take the wire's place in its contours; an undoable cut works on a copy of the wire and gives the
// same.
TEST(ModifierEdits, AWireIsCutIntoTwoWiresUndoableOrNot)
{
  for (const int undo : {0, 1})
  {
    SCOPED_TRACE(undo);
    VyrTestBuiltTopology plate(VyrBodyBuilder::RectangleGrid(60.0, 30.0, 2, 1), 5.0);
    LeftSquareLens made;
    ASSERT_NO_FATAL_FAILURE(MakeLeftSquareLens(plate, made));
    plate.base.topology.SetAlgorithms(&plate.algorithms);
    VyrQelTopManager& manager = plate.Manager();
    ASSERT_GT(made.wire->GetNumberOfComponents(), 1);
    const double length = made.wire->GetLengthOnTess();
    const int domains = plate.Active(VyrQelTopologicalDimension::Domain);

    VyrHandle<VyrQelTopOperCutEdge> cut;
    cut.Attach(new VyrQelTopOperCutEdge());
    cut->SetTopology(&plate.topology);
    cut->SetOperands(made.wire, 0.5 * length, undo);
    ASSERT_EQ(cut->Execute(), S_OK);
    VyrQelTopVertex* vertex = cut->GetCutVertex();
    VyrQelTopEdge* first = cut->GetFirstEdge();
    VyrQelTopEdge* second = cut->GetSecondEdge();
    ASSERT_TRUE(vertex && first && second);
    EXPECT_TRUE(vertex->IsActive());
    EXPECT_TRUE(vertex->IsExternal());
    EXPECT_FALSE(made.wire->IsExternal());
    for (VyrQelTopEdge* half : {first, second})
    {
      EXPECT_TRUE(half->IsActive());
      EXPECT_TRUE(half->IsExternal());
    }
    EXPECT_NEAR(first->GetLengthOnTess() + second->GetLengthOnTess(), length, 1e-6 * length);
    EXPECT_NEAR(first->GetLengthOnTess(), 0.5 * length, 1e-6 * length);
    EXPECT_EQ(plate.Active(VyrQelTopologicalDimension::Domain), domains);
    ExpectTopologySound(manager);
  }
}
