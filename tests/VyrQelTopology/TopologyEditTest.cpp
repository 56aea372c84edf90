// The edit interface of the surface topology, as specifications and meshers use it on a built
// topology: the checks of its arguments, the activations and inactivations, the cuts, merges and
// new edges, and the user errors it reports when an edit fails.
#include "TopologyFixture.h"
#include "VyrBodyBuilder.h"
#include "VyrError.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyEdit.h"
#include "VyrObject.h"
#include "VyrQelErrorServices.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrTopologyValidator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

namespace
{
// A body's surface topology on a host object, built as a mesh request builds it, with its edit
// interface.
struct EditedTopology
{
  explicit EditedTopology(VyrBody_var of)
      : body(std::move(of)),
        support(std::make_unique<VyrQelTessSupport>())
  {
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
      return;
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    support->SetSupport(definition);
    definition->Release();
    if (FAILED(support->SetParameters(0.0, 0.05, 0.5, 0, 5.0, std::numbers::pi / 4.0)))
      return;
    host = new VyrObject("VyrTestEditedSurfaceTopologyObj", "VyrQelTopology");
    if (FAILED(host->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))) || !topology ||
        FAILED(topology->Initialize(nullptr, support.get())))
      return;
    built = topology->Build();
    host->QueryInterface(IID_VyrIQelTopologyEdit, reinterpret_cast<void**>(&edit));
  }
  ~EditedTopology()
  {
    if (edit)
      edit->Release();
    if (topology)
    {
      topology->Remove();
      topology->Release();
    }
    if (host)
      host->Release();
  }
  EditedTopology(const EditedTopology&) = delete;
  EditedTopology& operator=(const EditedTopology&) = delete;

  VyrQelTopManager* Manager() const { return topology ? topology->GetTopologyManager() : nullptr; }
  int Active(VyrQelTopologicalDimension dimension) const
  {
    return Manager()->GetNumberOfActiveTopologicalObjects(dimension);
  }

  // The active edge whose middle lies at (x, y).
  VyrQelTopEdge* EdgeAt(double x, double y) const
  {
    for (VyrQelTopEdge* edge = Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (!edge->IsActive() || !start || !end)
        continue;
      double a[3];
      double b[3];
      start->GetCurrentCoor(a);
      end->GetCurrentCoor(b);
      if (std::hypot(0.5 * (a[0] + b[0]) - x, 0.5 * (a[1] + b[1]) - y) < 1e-6)
        return edge;
    }
    return nullptr;
  }

  VyrQelTopVertex* VertexAt(double x, double y) const
  {
    for (VyrQelTopVertex* vertex = Manager()->GetFirstVertex(); vertex; vertex = vertex->GetNext())
    {
      double xyz[3];
      vertex->GetCurrentCoor(xyz);
      if (vertex->IsActive() && std::hypot(xyz[0] - x, xyz[1] - y) < 1e-6)
        return vertex;
    }
    return nullptr;
  }

  VyrBody_var body;
  std::unique_ptr<VyrQelTessSupport> support;
  VyrObject* host = nullptr;
  VyrIQelTopology* topology = nullptr;
  VyrIQelTopologyEdit* edit = nullptr;
  HRESULT built = E_FAIL;
};

// The keys of the user errors reported so far, each followed by a space; the list is cleared.
std::string ReportedKeys()
{
  std::string keys;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    keys += std::string(error->GetKey()) + " ";
  VyrQelErrorServices::ClearReportedErrors();
  return keys;
}

// A sheet 40 x 20 in two squares sewn along x = 20.
VyrBody_var TwoSquares() { return VyrBodyBuilder::RectangleGrid(40.0, 20.0, 2, 1); }
}  // namespace

TEST(TopologyEdit, NullAndMisplacedArgumentsAreRefusedWithoutTouchingTheTopology)
{
  EditedTopology sheet(TwoSquares());
  ASSERT_TRUE(SUCCEEDED(sheet.built));
  ASSERT_NE(sheet.edit, nullptr);
  VyrIQelTopologyEdit& edit = *sheet.edit;
  VyrQelTopEdge* sewn = sheet.EdgeAt(20, 10);
  VyrQelTopVertex* corner = sheet.VertexAt(0, 0);
  ASSERT_NE(sewn, nullptr);
  ASSERT_NE(corner, nullptr);
  const int domains = sheet.Active(VyrQelTopologicalDimension::Domain);
  VyrQelErrorServices::ClearReportedErrors();

  VyrQelTopDomain* domain = reinterpret_cast<VyrQelTopDomain*>(&edit);
  EXPECT_EQ(edit.InactivateEdge(nullptr, 0, domain), E_INVALIDARG);
  EXPECT_EQ(domain, nullptr);
  // A vertex handed as an edge is of the wrong dimension.
  VyrQelTopologicalObject* vertexObject = corner;
  EXPECT_EQ(edit.InactivateEdge(static_cast<VyrQelTopEdge*>(vertexObject), 0, domain), E_INVALIDARG);
  EXPECT_TRUE(corner->IsActive());
  EXPECT_EQ(edit.ConstrainEdge(nullptr, 1, 1, 0), E_INVALIDARG);
  EXPECT_EQ(edit.ActivateEdge(nullptr), E_INVALIDARG);
  VyrQelTopEdgeWire* wire = nullptr;
  EXPECT_EQ(edit.InactivateVertex(nullptr, 0, wire), E_INVALIDARG);
  EXPECT_EQ(edit.ConstrainVertex(nullptr, 1, 0), E_INVALIDARG);
  EXPECT_EQ(edit.ActivateVertex(nullptr), E_INVALIDARG);
  EXPECT_EQ(edit.ActivateHole(nullptr, 1, 1), E_INVALIDARG);
  VyrQelTopVertex* vertex = nullptr;
  EXPECT_EQ(edit.CollapseEdge(nullptr, 0, vertex), E_INVALIDARG);
  VyrQelTopEdge* merged = nullptr;
  EXPECT_EQ(edit.MergeEdge(sewn, nullptr, 0, nullptr, merged), E_INVALIDARG);
  const double point[3] = {10.0, 0.0, 0.0};
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int status = -1;
  EXPECT_EQ(edit.CutEdge(nullptr, point, 0.0, vertex, first, second, status), E_INVALIDARG);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(edit.CreateOrthogonalSplit(nullptr, corner, point, vertex), E_INVALIDARG);
  EXPECT_EQ(ReportedKeys(), "");

  // The questions answer without a domain to look at.
  EXPECT_EQ(edit.IsEdgeInSameDomain(nullptr, corner), 0);
  EXPECT_EQ(edit.IsEdgeInSameDomain(sewn, nullptr), 1);
  EXPECT_FALSE(edit.IsVertexInSameDomain(nullptr, corner));
  EXPECT_TRUE(edit.IsVertexInSameDomain(corner, nullptr));
  EXPECT_FALSE(edit.IsMergeable(nullptr, sewn));
  EXPECT_FALSE(edit.IsMergeable(sewn, sewn));

  // An edge between a vertex and itself, an edge in no hole, a negative cut tolerance.
  VyrQelListOfTopologicalObject created;
  created.Append(sewn);
  EXPECT_EQ(edit.CreateEdgeInDomain(corner, corner, nullptr, created), E_FAIL);
  EXPECT_EQ(created.Size(), 0);
  EXPECT_EQ(ReportedKeys(), "TopologyERR_0060 ");
  EXPECT_EQ(edit.ActivateHole(sewn, 1, 1), E_FAIL);
  EXPECT_EQ(ReportedKeys(), "");
  VyrQelTopEdge* bottom = sheet.EdgeAt(10, 0);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(edit.CutEdge(bottom, point, -1e-9, vertex, first, second, status), E_FAIL);
  EXPECT_EQ(ReportedKeys(), "TopologyERR_0055 ");
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), domains);
  EXPECT_EQ(sheet.EdgeAt(10, 0), bottom);
}

TEST(TopologyEdit, TheSewnEdgeOfTwoSquaresGoesAndComesBackWithTheirDomains)
{
  EditedTopology sheet(TwoSquares());
  ASSERT_TRUE(SUCCEEDED(sheet.built));
  ASSERT_NE(sheet.edit, nullptr);
  VyrIQelTopologyEdit& edit = *sheet.edit;
  VyrQelTopEdge* sewn = sheet.EdgeAt(20, 10);
  ASSERT_NE(sewn, nullptr);
  ASSERT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 2);
  VyrQelErrorServices::ClearReportedErrors();

  VyrQelTopDomain* joined = nullptr;
  EXPECT_EQ(edit.InactivateEdge(sewn, 1, joined), S_OK);
  EXPECT_FALSE(sewn->IsActive());
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 1);
  ASSERT_NE(joined, nullptr);
  EXPECT_TRUE(joined->IsActive());
  // The remesh request lasts for the one inactivation only.
  EXPECT_FALSE(sheet.Manager()->IsRemeshRequested());
  ExpectTopologySound(*sheet.Manager());

  EXPECT_EQ(edit.ActivateEdge(sewn), S_OK);
  EXPECT_TRUE(sewn->IsActive());
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 2);
  // The corners of the two squares share one domain, the opposite corners none.
  EXPECT_TRUE(edit.IsVertexInSameDomain(sheet.VertexAt(0, 0), sheet.VertexAt(20, 20)));
  EXPECT_FALSE(edit.IsVertexInSameDomain(sheet.VertexAt(0, 0), sheet.VertexAt(40, 20)));
  EXPECT_EQ(edit.IsEdgeInSameDomain(sheet.EdgeAt(10, 0), sheet.EdgeAt(0, 10)), 1);
  EXPECT_EQ(edit.IsEdgeInSameDomain(sheet.EdgeAt(10, 0), sheet.EdgeAt(40, 10)), 0);

  // Unconstrained and constrained again: the state goes with the edge and both its vertices.
  EXPECT_EQ(edit.ConstrainEdge(sewn, 0, 1, 0), S_OK);
  EXPECT_FALSE(sewn->IsActive());
  EXPECT_TRUE(sewn->HasStatus(0x20));
  EXPECT_FALSE(sewn->HasStatus(0x10));
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 1);
  EXPECT_EQ(edit.ConstrainEdge(sewn, 1, 1, 0), S_OK);
  EXPECT_TRUE(sewn->IsActive());
  EXPECT_TRUE(sewn->HasStatus(0x10));
  EXPECT_FALSE(sewn->HasStatus(0x20));
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  sewn->GetCurrentVertices(start, end);
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->HasStatus(0x10));
  EXPECT_TRUE(end->HasStatus(0x10));
  // Any constrain flag but 1 unconstrains.
  EXPECT_EQ(edit.ConstrainEdge(sewn, 2, 1, 0), S_OK);
  EXPECT_FALSE(sewn->IsActive());
  EXPECT_TRUE(sewn->HasStatus(0x20));
  EXPECT_EQ(edit.ActivateEdge(sewn), S_OK);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 2);
  EXPECT_EQ(ReportedKeys(), "");
  ExpectTopologySound(*sheet.Manager());
}

// The edit tells which vertices could go and which edges could collapse: on three strips side by
// side, a corner between two sides may be inactivated and a vertex where a strip meets the boundary
// may not; a side of the boundary may collapse, the sides the strips share, which join two such
// vertices, may not. An inactivated corner may be activated again.
TEST(TopologyEdit, TheEditTellsWhichVerticesMayGoAndWhichEdgesMayCollapse)
{
  EditedTopology strips(VyrBodyBuilder::RectangleGrid(60.0, 20.0, 3, 1));
  ASSERT_TRUE(SUCCEEDED(strips.built));
  ASSERT_NE(strips.edit, nullptr);
  VyrIQelTopologyEdit& edit = *strips.edit;
  for (const double x : {0.0, 20.0, 40.0, 60.0})
    for (const double y : {0.0, 20.0})
    {
      VyrQelTopVertex* vertex = strips.VertexAt(x, y);
      ASSERT_NE(vertex, nullptr);
      const bool corner = x == 0.0 || x == 60.0;
      EXPECT_EQ(edit.IsVertexTopologicallyInactivable(vertex), corner ? 1 : 0) << x << " " << y;
    }
  for (const double x : {20.0, 40.0})
    EXPECT_EQ(edit.IsEdgeCollapsable(strips.EdgeAt(x, 10.0)), 0) << x;
  for (const auto& [x, y] : {std::pair{10.0, 0.0}, {30.0, 20.0}, {0.0, 10.0}, {60.0, 10.0}})
    EXPECT_EQ(edit.IsEdgeCollapsable(strips.EdgeAt(x, y)), 1) << x << " " << y;

  VyrQelTopVertex* corner = strips.VertexAt(0.0, 0.0);
  VyrQelTopEdgeWire* wire = nullptr;
  ASSERT_EQ(edit.InactivateVertex(corner, 0, wire), S_OK);
  EXPECT_FALSE(corner->IsActive());
  EXPECT_EQ(edit.IsVertexTopologicallyActivable(corner), 1);
  ExpectTopologySound(*strips.Manager());
}

TEST(TopologyEdit, AnEdgeIsCutMergedBackAndSplitAcrossItsDomain)
{
  EditedTopology sheet(TwoSquares());
  ASSERT_TRUE(SUCCEEDED(sheet.built));
  ASSERT_NE(sheet.edit, nullptr);
  VyrIQelTopologyEdit& edit = *sheet.edit;
  VyrQelTopEdge* bottom = sheet.EdgeAt(10, 0);
  ASSERT_NE(bottom, nullptr);
  VyrQelErrorServices::ClearReportedErrors();

  // Cut at a point beside the edge, with the default tolerance.
  const double near[3] = {8.0, 0.3, 0.0};
  VyrQelTopVertex* cut = nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int status = -1;
  ASSERT_EQ(edit.CutEdge(bottom, near, 0.0, cut, first, second, status), S_OK);
  ASSERT_NE(cut, nullptr);
  double at[3];
  cut->GetCurrentCoor(at);
  EXPECT_NEAR(at[0], 8.0, 1e-6);
  EXPECT_NEAR(at[1], 0.0, 1e-6);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(sheet.VertexAt(8, 0), cut);
  ExpectTopologySound(*sheet.Manager());

  // The two halves have only the cut vertex in common: there is no lens between them to merge.
  EXPECT_FALSE(edit.IsMergeable(first, second));
  VyrQelTopEdge* merged = reinterpret_cast<VyrQelTopEdge*>(cut);
  EXPECT_TRUE(FAILED(edit.MergeEdge(first, second, 0, nullptr, merged)));
  EXPECT_EQ(merged, nullptr);
  EXPECT_EQ(ReportedKeys(), "TopologyERR_0059 ");
  // Inactivating the cut vertex joins them again.
  VyrQelTopEdgeWire* joinedBack = nullptr;
  EXPECT_EQ(edit.InactivateVertex(cut, 0, joinedBack), S_OK);
  EXPECT_NE(joinedBack, nullptr);
  EXPECT_EQ(sheet.VertexAt(8, 0), nullptr);
  ExpectTopologySound(*sheet.Manager());

  // A vertex on the bottom side joined to the foot of its perpendicular on the top side of the
  // first square: the square falls in two domains.
  const double below[3] = {10.0, 0.0, 0.0};
  ASSERT_NE(sheet.EdgeAt(10, 0), nullptr);
  ASSERT_EQ(edit.CutEdge(sheet.EdgeAt(10, 0), below, 0.0, cut, first, second, status), S_OK);
  ASSERT_NE(cut, nullptr);
  VyrQelTopEdge* top = sheet.EdgeAt(10, 20);
  ASSERT_NE(top, nullptr);
  const double reference[3] = {10.0, 20.0, 0.0};
  VyrQelTopVertex* foot = nullptr;
  EXPECT_EQ(edit.CreateOrthogonalSplit(top, cut, reference, foot), S_OK);
  ASSERT_NE(foot, nullptr);
  foot->GetCurrentCoor(at);
  EXPECT_NEAR(at[0], 10.0, 1e-6);
  EXPECT_NEAR(at[1], 20.0, 1e-6);
  EXPECT_NE(sheet.EdgeAt(10, 10), nullptr);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 3);
  EXPECT_FALSE(edit.IsVertexInSameDomain(sheet.VertexAt(0, 0), sheet.VertexAt(20, 0)));
  EXPECT_EQ(ReportedKeys(), "");
  ExpectTopologySound(*sheet.Manager());

  // The cut vertex goes again with an inactivation, its wire running along the bottom side.
  VyrQelTopDomain* joined = nullptr;
  ASSERT_EQ(edit.InactivateEdge(sheet.EdgeAt(10, 10), 0, joined), S_OK);
  VyrQelTopEdgeWire* wire = nullptr;
  EXPECT_EQ(edit.InactivateVertex(cut, 0, wire), S_OK);
  EXPECT_FALSE(cut->IsActive());
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 2);
  EXPECT_EQ(edit.ActivateVertex(cut), S_OK);
  EXPECT_TRUE(cut->IsActive());
  ExpectTopologySound(*sheet.Manager());
}

TEST(TopologyEdit, AnOrthogonalSplitFromAnEndOfTheEdgeFailsWithItsReport)
{
  EditedTopology sheet(TwoSquares());
  ASSERT_TRUE(SUCCEEDED(sheet.built));
  ASSERT_NE(sheet.edit, nullptr);
  VyrQelTopEdge* bottom = sheet.EdgeAt(10, 0);
  VyrQelTopVertex* end = sheet.VertexAt(20, 0);
  ASSERT_NE(bottom, nullptr);
  ASSERT_NE(end, nullptr);
  VyrQelErrorServices::ClearReportedErrors();
  const double reference[3] = {20.0, 0.0, 0.0};
  VyrQelTopVertex* foot = reinterpret_cast<VyrQelTopVertex*>(bottom);
  EXPECT_TRUE(FAILED(sheet.edit->CreateOrthogonalSplit(bottom, end, reference, foot)));
  EXPECT_EQ(foot, nullptr);
  EXPECT_NE(ReportedKeys().find("TopologyERR_0062"), std::string::npos);
  EXPECT_EQ(sheet.EdgeAt(10, 0), bottom);
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 2);
}

TEST(TopologyEdit, AFailedEditIsReportedToTheUserButAFailedConstraintIsNot)
{
  EditedTopology sheet(TwoSquares());
  ASSERT_TRUE(SUCCEEDED(sheet.built));
  ASSERT_NE(sheet.edit, nullptr);
  VyrIQelTopologyEdit& edit = *sheet.edit;
  VyrQelTopEdge* bottom = sheet.EdgeAt(10, 0);
  VyrQelTopVertex* middle = sheet.VertexAt(20, 0);  // where the sewn edge meets the bottom side
  VyrQelTopVertex* corner = sheet.VertexAt(0, 0);
  ASSERT_NE(bottom, nullptr);
  ASSERT_NE(middle, nullptr);
  ASSERT_NE(corner, nullptr);
  VyrQelErrorServices::ClearReportedErrors();

  // A free side cannot go, nor a vertex where three edges meet.
  VyrQelTopDomain* domain = nullptr;
  EXPECT_EQ(edit.InactivateEdge(bottom, 1, domain), E_FAIL);
  EXPECT_TRUE(bottom->IsActive());
  EXPECT_EQ(ReportedKeys(), "TopologyERR_0051 ");
  EXPECT_FALSE(sheet.Manager()->IsRemeshRequested());
  VyrQelTopEdgeWire* wire = nullptr;
  EXPECT_EQ(edit.InactivateVertex(middle, 1, wire), E_FAIL);
  EXPECT_EQ(wire, nullptr);
  EXPECT_EQ(ReportedKeys(), "TopologyERR_0053 ");
  EXPECT_FALSE(sheet.Manager()->IsRemeshRequested());
  EXPECT_EQ(edit.ConstrainVertex(middle, 0, 1), E_FAIL);
  EXPECT_TRUE(middle->IsActive());
  EXPECT_EQ(ReportedKeys(), "");
  EXPECT_FALSE(sheet.Manager()->IsRemeshRequested());

  // The plate's corner joins its two sides when unconstrained and parts them again when constrained.
  EXPECT_EQ(edit.ConstrainVertex(corner, 0, 1), S_OK);
  EXPECT_FALSE(corner->IsActive());
  EXPECT_TRUE(corner->HasStatus(0x20));
  EXPECT_FALSE(sheet.Manager()->IsRemeshRequested());
  EXPECT_EQ(edit.ConstrainVertex(corner, 1, 0), S_OK);
  EXPECT_TRUE(corner->IsActive());
  EXPECT_TRUE(corner->HasStatus(0x10));
  EXPECT_FALSE(corner->HasStatus(0x20));
  EXPECT_EQ(ReportedKeys(), "");

  // The sewn edge cannot collapse, and no edge joins two vertices that share no domain: each
  // failure is reported and leaves the two squares as they were.
  VyrQelTopEdge* sewn = sheet.EdgeAt(20, 10);
  ASSERT_NE(sewn, nullptr);
  VyrQelTopVertex* collapsed = corner;
  EXPECT_TRUE(FAILED(edit.CollapseEdge(sewn, 0, collapsed)));
  EXPECT_EQ(collapsed, nullptr);
  EXPECT_TRUE(sewn->IsActive());
  EXPECT_EQ(ReportedKeys(), "TopologyERR_0058 ");
  VyrQelTopVertex* farCorner = sheet.VertexAt(40, 20);
  ASSERT_NE(farCorner, nullptr);
  VyrQelListOfTopologicalObject created;
  EXPECT_TRUE(FAILED(edit.CreateEdgeInDomain(corner, farCorner, nullptr, created)));
  EXPECT_EQ(created.Size(), 0);
  EXPECT_EQ(ReportedKeys(), "TopologyERR_0061 ");
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 2);
  // A side with no edge beside it between its ends has nothing to merge with.
  EXPECT_FALSE(edit.IsMergeable(sheet.EdgeAt(0, 10), nullptr));
  edit.ActivateAllTessFace();
  ExpectTopologySound(*sheet.Manager());
}

TEST(TopologyEdit, AHoleIsCleanedAndOpenedAgainThroughOneOfItsEdges)
{
  EditedTopology sheet(VyrBodyBuilder::RectangleWithHole(100.0, 60.0, 10.0));
  ASSERT_TRUE(SUCCEEDED(sheet.built));
  ASSERT_NE(sheet.edit, nullptr);
  VyrIQelTopologyEdit& edit = *sheet.edit;
  VyrQelTopEdge* rim = nullptr;
  for (VyrQelTopEdge* edge = sheet.Manager()->GetFirstEdge(); edge && !rim; edge = edge->GetNext())
    if (sheet.Manager()->GetHoleContourContaining(edge, 1))
      rim = edge;
  ASSERT_NE(rim, nullptr);
  VyrQelTopFaceContour* hole = sheet.Manager()->GetHoleContourContaining(rim, 1);
  constexpr int kCleaned = 0x800000;
  ASSERT_FALSE(hole->HasStatus(kCleaned));
  VyrQelErrorServices::ClearReportedErrors();
  // Each way once, then the same edit again changes nothing.
  EXPECT_EQ(edit.ActivateHole(rim, 0, 1), S_OK);
  EXPECT_TRUE(hole->HasStatus(kCleaned));
  EXPECT_FALSE(rim->IsActive());
  // The face that fills the hole is on while the hole is cleaned, and off once it is open again.
  VyrQelTopFace* filling = hole->GetFace();
  ASSERT_NE(filling, nullptr);
  EXPECT_TRUE(filling->IsActive());
  EXPECT_EQ(edit.ActivateHole(rim, 0, 1), S_FALSE);
  ExpectTopologySound(*sheet.Manager());
  EXPECT_EQ(edit.ActivateHole(rim, 1, 1), S_OK);
  EXPECT_FALSE(hole->HasStatus(kCleaned));
  EXPECT_FALSE(filling->IsActive());
  EXPECT_EQ(edit.ActivateHole(rim, 1, 1), S_FALSE);
  EXPECT_EQ(ReportedKeys(), "");
  ExpectTopologySound(*sheet.Manager());
}

// A thin triangle between a lower and an upper plate whose apex is switched off is a lens: two
// edges between the same two vertices. They merge into one edge and the lens' domain goes.
TEST(TopologyEdit, TheTwoEdgesOfALensMergeAndItsDomainGoes)
{
  EditedTopology sheet(VyrBodyBuilder::PolygonSheets({{{0, -10, 0}, {10, -10, 0}, {10, 0, 0}, {0, 0, 0}},
                                                      {{0, 0, 0}, {10, 0, 0}, {5, 0.1, 0}},
                                                      {{0, 0, 0}, {5, 0.1, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}));
  ASSERT_TRUE(SUCCEEDED(sheet.built));
  ASSERT_NE(sheet.edit, nullptr);
  VyrIQelTopologyEdit& edit = *sheet.edit;
  ASSERT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 3);
  VyrQelTopVertex* apex = sheet.VertexAt(5, 0.1);
  ASSERT_NE(apex, nullptr);
  VyrQelTopEdgeWire* joined = nullptr;
  ASSERT_EQ(edit.InactivateVertex(apex, 0, joined), S_OK);
  ASSERT_NE(joined, nullptr);
  VyrQelTopEdge* wire = joined;
  VyrQelTopEdge* straight = nullptr;
  for (VyrQelTopEdge* edge = sheet.Manager()->GetFirstEdge(); edge; edge = edge->GetNext())
    if (edge->IsActive() && edge != wire && std::fabs(edge->GetLengthOnTess() - 10.0) < 1e-6 &&
        edge->GetNumberOfEdgeUse() == 2)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      double a[3];
      double b[3];
      start->GetCurrentCoor(a);
      end->GetCurrentCoor(b);
      if (std::fabs(a[1]) < 1e-9 && std::fabs(b[1]) < 1e-9)
        straight = edge;
    }
  ASSERT_NE(straight, nullptr);
  ASSERT_GT(wire->GetLengthOnTess(), 10.0);

  // Asked with its partner or alone (the partner found among the edges of its two vertices).
  EXPECT_TRUE(edit.IsMergeable(straight, wire));
  EXPECT_TRUE(edit.IsMergeable(wire, straight));
  EXPECT_TRUE(edit.IsMergeable(straight, nullptr));
  VyrQelErrorServices::ClearReportedErrors();
  VyrQelTopEdge* merged = nullptr;
  ASSERT_EQ(edit.MergeEdge(straight, wire, 0, nullptr, merged), S_OK);
  ASSERT_NE(merged, nullptr);
  EXPECT_TRUE(merged->IsActive());
  EXPECT_EQ(ReportedKeys(), "");
  EXPECT_EQ(sheet.Active(VyrQelTopologicalDimension::Domain), 2);
  ExpectTopologySound(*sheet.Manager());
}
