// The topology of the sweep meshers, on a box without a mesh part: what its edit interface refuses,
// the domains it finds from faces, and the domains it hands to the simplification.
#include "VyrBodyBuilder.h"
#include "VyrEQelTopologySweep3D.h"
#include "VyrFace.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyEdit.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathBox.h"
#include "VyrObject.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelRulesSet.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopSweep3D.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTestDevLog.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
// A body's topology on a host object of the sweep topology's late type, initialised without a mesh
// part and, unless asked not to, built (which stops at the regrouping: there is no source to
// regroup around).
struct SweepTopology
{
  explicit SweepTopology(VyrBody_var of, bool build = true) : body(of)
  {
    support = std::make_unique<VyrQelTessSupport>();
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
      return;
    auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
    path->Release();
    support->SetSupport(definition);
    definition->Release();
    if (FAILED(support->SetParameters(0.0, 0.05, 0.5, 0, 5.0, std::numbers::pi / 4.0)))
      return;
    host = new VyrObject("VyrTestSweepTopologyObj", "VyrQelSweep3DTopology");
    if (FAILED(host->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))) || !topology ||
        FAILED(topology->Initialize(nullptr, support.get())))
      return;
    if (build)
      built = topology->Build();
  }
  ~SweepTopology()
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
  SweepTopology(const SweepTopology&) = delete;
  SweepTopology& operator=(const SweepTopology&) = delete;

  VyrQelTopManager* Manager() const { return topology ? topology->GetTopologyManager() : nullptr; }
  VyrEQelTopologySweep3D* Sweep() const { return dynamic_cast<VyrEQelTopologySweep3D*>(topology); }
  VyrIQelTopologyEdit* Edit()
  {
    if (!edit && host)
      host->QueryInterface(IID_VyrIQelTopologyEdit, reinterpret_cast<void**>(&edit));
    return edit;
  }

  VyrBody_var body;
  std::unique_ptr<VyrQelTessSupport> support;
  VyrObject* host = nullptr;
  VyrIQelTopology* topology = nullptr;
  VyrIQelTopologyEdit* edit = nullptr;
  HRESULT built = E_FAIL;
};

std::vector<VyrQelTopFace*> Faces(VyrQelTopManager& manager)
{
  std::vector<VyrQelTopFace*> faces;
  for (VyrQelTopFace* face = manager.GetFirstFace(); face; face = face->GetNext())
    if (face->IsActive())
      faces.push_back(face);
  return faces;
}

// The domains that the topology finds for the faces' CAD faces.
VyrQelListOfTopologicalObject DomainsOf(const VyrEQelTopologySweep3D& topology,
                                        const std::vector<VyrQelTopFace*>& faces, HRESULT& result)
{
  VyrListPtrVyrCell cells;
  for (VyrQelTopFace* face : faces)
    cells.Append(face->GetVyrFace());
  std::vector<VyrQelPath*> paths(faces.size(), nullptr);
  VyrQelListOfTopologicalObject domains(1);
  result = topology.GetTopologicalObject(cells, paths.data(), 0, domains);
  return domains;
}

// The active faces of a box at z = value (one each for the bottom and the top).
VyrQelTopFace* FaceAtHeight(VyrQelTopManager& manager, double z)
{
  for (VyrQelTopFace* face : Faces(manager))
  {
    VyrMathBox box;
    if (SUCCEEDED(face->Get3DBoundingBox(box, 0.0)) && std::fabs(box.GetLow()[2] - z) < 1e-6 &&
        std::fabs(box.GetHigh()[2] - z) < 1e-6)
      return face;
  }
  return nullptr;
}

// The edges that run along z over the whole height.
std::vector<VyrQelTopEdge*> Verticals(VyrQelTopManager& manager, double height)
{
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!start || !end)
      continue;
    double a[3];
    double b[3];
    start->GetCurrentCoor(a);
    end->GetCurrentCoor(b);
    if (std::hypot(a[0] - b[0], a[1] - b[1]) < 1e-6 && std::fabs(std::fabs(a[2] - b[2]) - height) < 1e-6)
      edges.push_back(edge);
  }
  return edges;
}

struct OwnedGuides
{
  ~OwnedGuides()
  {
    for (VyrQelTopWire* guide : list)
      delete guide;
  }
  VyrQelList<VyrQelTopWire> list;
};

// The active edge that two faces share.
VyrQelTopEdge* SharedEdge(VyrQelTopFace* first, VyrQelTopFace* second)
{
  VyrQelListOfTopologicalObject around;
  first->GetConnected(VyrQelTopologicalDimension::Face, around, 0, 0);
  if (!around.Contains(second))
    return nullptr;
  VyrQelTopManager* manager = first->GetTopManager();
  for (VyrQelTopEdge* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
  {
    VyrQelListOfTopologicalObject faces;
    edge->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
    if (edge->IsActive() && faces.Contains(first) && faces.Contains(second))
      return edge;
  }
  return nullptr;
}
}  // namespace

TEST(SweepTopology, TheEditInterfaceOffersOnlyTheInactivationsAndTheEdgeActivation)
{
  SweepTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_NE(box.Sweep(), nullptr);
  VyrIQelTopologyEdit* edit = box.Edit();
  ASSERT_NE(edit, nullptr);
  VyrQelTopManager* manager = box.Manager();
  ASSERT_NE(manager, nullptr);
  VyrQelTopEdge* edge = manager->GetFirstEdge();
  ASSERT_NE(edge, nullptr);

  EXPECT_EQ(edit->ConstrainEdge(edge, 1, 0, 0), E_NOTIMPL);
  EXPECT_EQ(edit->ConstrainVertex(nullptr, 1, 0), E_NOTIMPL);
  EXPECT_EQ(edit->ActivateVertex(nullptr), E_NOTIMPL);
  EXPECT_EQ(edit->ActivateHole(edge, 1, 0), E_NOTIMPL);
  VyrQelTopVertex* vertex = nullptr;
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  int status = 0;
  const double point[3] = {0.0, 0.0, 0.0};
  EXPECT_EQ(edit->CutEdge(edge, point, 0.0, vertex, first, second, status), E_NOTIMPL);
  EXPECT_EQ(edit->CollapseEdge(edge, 0, vertex), E_NOTIMPL);
  VyrQelTopEdge* merged = nullptr;
  EXPECT_EQ(edit->MergeEdge(edge, manager->GetFirstEdge()->GetNext(), 0, nullptr, merged), E_NOTIMPL);
  EXPECT_FALSE(edit->IsMergeable(edge, nullptr));
  EXPECT_FALSE(edit->IsMergeable(edge, edge->GetNext()));
  EXPECT_EQ(edit->IsEdgeInSameDomain(edge, nullptr), 0);
  EXPECT_FALSE(edit->IsVertexInSameDomain(nullptr, nullptr));
  VyrListPtrVyrCell cells;
  EXPECT_EQ(edit->ProcessCells(cells), E_NOTIMPL);
  VyrQelListOfTopologicalObject created;
  EXPECT_EQ(edit->CreateEdgeInDomain(nullptr, nullptr, nullptr, created), E_NOTIMPL);
  EXPECT_EQ(created.Size(), 0);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  vertex = start;
  EXPECT_EQ(edit->CreateOrthogonalSplit(edge, start, point, vertex), E_NOTIMPL);
  EXPECT_EQ(vertex, nullptr);
  // Making every tessellation face current again is left to the domains: nothing changes.
  const int domains = manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain);
  edit->ActivateAllTessFace();
  EXPECT_EQ(manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), domains);

  VyrQelTopDomain* domain = nullptr;
  VyrQelTopEdgeWire* wire = nullptr;
  EXPECT_EQ(edit->InactivateEdge(nullptr, 0, domain), E_INVALIDARG);
  EXPECT_EQ(edit->InactivateVertex(nullptr, 0, wire), E_INVALIDARG);
  EXPECT_EQ(edit->ActivateEdge(nullptr), E_INVALIDARG);
}

TEST(SweepTopology, FacesGiveTheDomainsMadeOfExactlyThem)
{
  SweepTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_NE(box.Sweep(), nullptr);
  ASSERT_NE(box.Manager(), nullptr);
  const std::vector<VyrQelTopFace*> faces = Faces(*box.Manager());
  ASSERT_EQ(faces.size(), 6u);
  ASSERT_EQ(box.Manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 6);

  // One domain a face: each face gives its own.
  HRESULT result = E_FAIL;
  VyrQelListOfTopologicalObject one = DomainsOf(*box.Sweep(), {faces[0]}, result);
  EXPECT_EQ(result, S_OK);
  ASSERT_EQ(one.Size(), 1);
  EXPECT_EQ(static_cast<VyrQelTopDomain*>(one.GetAt(0))->GetFaces().Size(), 1);

  // Two neighbours joined into one domain by inactivating their shared edge, as a hand edit does.
  VyrQelTopFace* other = nullptr;
  VyrQelTopEdge* shared = nullptr;
  for (std::size_t i = 1; i < faces.size() && !shared; ++i)
    if ((shared = SharedEdge(faces[0], faces[i])))
      other = faces[i];
  ASSERT_NE(shared, nullptr);
  VyrQelTopDomain* joined = nullptr;
  VyrIQelTopologyEdit* edit = box.Edit();
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(edit->InactivateEdge(shared, 1, joined), S_OK);
  // The remesh request stays as the edit set it.
  EXPECT_TRUE(box.Manager()->IsRemeshRequested());
  EXPECT_FALSE(shared->IsActive());
  ExpectTopologySound(*box.Manager());

  // One face of the joined domain gives nothing: the domain holds a face outside the list.
  EXPECT_EQ(DomainsOf(*box.Sweep(), {faces[0]}, result).Size(), 0);
  // Both faces give it once; with a third face apart, each set is judged by itself.
  const VyrQelListOfTopologicalObject both = DomainsOf(*box.Sweep(), {faces[0], other}, result);
  ASSERT_EQ(both.Size(), 1);
  EXPECT_EQ(static_cast<VyrQelTopDomain*>(both.GetAt(0))->GetFaces().Size(), 2);
  VyrQelTopFace* apart = nullptr;
  for (VyrQelTopFace* face : faces)
    if (face != faces[0] && face != other && !SharedEdge(face, faces[0]) && !SharedEdge(face, other))
      apart = face;
  if (apart)
  {
    EXPECT_EQ(DomainsOf(*box.Sweep(), {faces[0], apart}, result).Size(), 1);
  }

  // A cell of a dimension the topology does not answer: the box's volume.
  VyrListPtrVyrCell cells;
  ASSERT_EQ(box.body->GetNumberOfCells(3), 1);
  cells.Append(box.body->GetCell(3, 1));
  VyrQelPath* none = nullptr;
  VyrQelListOfTopologicalObject objects;
  EXPECT_EQ(box.Sweep()->GetTopologicalObject(cells, &none, 0, objects), E_NOTIMPL);
  EXPECT_EQ(box.Sweep()->GetTopologicalObject(cells, nullptr, 0, objects), E_FAIL);
}

TEST(SweepTopology, WithoutSourceEveryActiveDomainIsSimplified)
{
  SweepTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_NE(box.Sweep(), nullptr);
  ASSERT_NE(box.Manager(), nullptr);
  VyrQelListOfTopologicalObject objects(1);
  ASSERT_EQ(box.Sweep()->PreProcessSimplification(objects), S_OK);
  EXPECT_EQ(objects.Size(), box.Manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain));
  // Nothing is left marked: a second call gives the same list.
  VyrQelListOfTopologicalObject again(1);
  ASSERT_EQ(box.Sweep()->PreProcessSimplification(again), S_OK);
  EXPECT_EQ(again.Size(), objects.Size());
  EXPECT_EQ(box.Manager()->IsKeyReserved(VyrQelTopologicalDimension::Domain), 0);
}

// The first load of a sweep topology loads the body and builds nothing more: the box's corners,
// edges and faces stand, and no domain is made yet.
TEST(SweepTopology, TheFirstLoadLoadsTheBodyAndBuildsNoDomain)
{
  SweepTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0), /*build=*/false);
  ASSERT_NE(box.Manager(), nullptr);
  ASSERT_EQ(box.topology->LoadInitTopology(), S_OK);
  VyrQelTopManager& manager = *box.Manager();
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Vertex), 8);
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge), 12);
  EXPECT_EQ(Faces(manager).size(), 6u);
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 0);
  ExpectTopologySound(manager);
}

TEST(SweepTopology, ABuildWithoutMeshPartFailsAtTheRegrouping)
{
  SweepTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_NE(box.Manager(), nullptr);
  // The domains stand, but the source and target cannot be read.
  EXPECT_TRUE(FAILED(box.built));
  EXPECT_EQ(box.Manager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 6);
  VyrQelListOfTopologicalObject edges;
  EXPECT_TRUE(FAILED(box.Sweep()->GetRulesHoleEdges(edges)));
  EXPECT_EQ(edges.Size(), 0);
}

TEST(SweepRegrouping, TheFirstMethodKeepsTheSidesAndGuidesAndJoinsTheRest)
{
  for (const bool withGuides : {true, false})
  {
    SCOPED_TRACE(withGuides ? "guides" : "no guides");
    SweepTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
    ASSERT_NE(box.Sweep(), nullptr);
    VyrQelTopManager& manager = *box.Manager();
    VyrQelTopManagerAlgorithms* algorithms = box.topology->GetTopologyManagerAlgorithms();
    VyrQelTopSkin source(algorithms, 1);
    VyrQelTopSkin target(algorithms, 1);
    source.AddFace(FaceAtHeight(manager, 0.0));
    target.AddFace(FaceAtHeight(manager, 30.0));
    ASSERT_EQ(source.GetNbFaces(), 1);
    ASSERT_EQ(target.GetNbFaces(), 1);
    VyrQelListOfTopologicalObject sourceInternal;
    VyrQelListOfTopologicalObject sourceBoundary;
    source.GetAllEdges(sourceInternal, sourceBoundary, 0);
    ASSERT_EQ(sourceBoundary.Size(), 4);
    VyrQelListOfTopologicalObject none;
    OwnedGuides guides;
    if (withGuides)
    {
      ASSERT_EQ(VyrQelTopSweep3D::ComputeGuides(algorithms, source, target, none, none, guides.list), S_OK);
      ASSERT_EQ(guides.list.Size(), 4);
    }
    ASSERT_EQ(box.Sweep()->GroupForSweep(source, target, guides.list), S_OK);
    ExpectTopologySound(manager);
    // With the four vertical guides every edge stays; without them the vertical edges go, the
    // lateral faces make one domain between the kept source and target, and the concatenation
    // (with pi and no rules) closes each of those two on a single edge.
    for (VyrQelTopEdge* edge : Verticals(manager, 30.0))
      EXPECT_EQ(edge->IsActive() != 0, withGuides);
    EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge), withGuides ? 12 : 2);
    EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), withGuides ? 6 : 3);
    // The source boundary is unlocked again, active and constrained.
    for (VyrQelTopologicalObject* edge : sourceBoundary)
    {
      EXPECT_TRUE(edge->IsActive());
      EXPECT_FALSE(edge->HasStatus(VyrQelTopStatus::TemporarilyLocked));
      EXPECT_TRUE(edge->HasStatus(VyrQelTopStatus::Constraint));
    }
  }
}

TEST(SweepRegrouping, AnInactiveGuideEdgeIsReportedAndTheCheckStops)
{
  SweepTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_NE(box.Sweep(), nullptr);
  VyrQelTopManager& manager = *box.Manager();
  VyrQelTopManagerAlgorithms* algorithms = box.topology->GetTopologyManagerAlgorithms();
  VyrQelTopSkin source(algorithms, 1);
  VyrQelTopSkin target(algorithms, 1);
  source.AddFace(FaceAtHeight(manager, 0.0));
  target.AddFace(FaceAtHeight(manager, 30.0));
  VyrQelListOfTopologicalObject internal;
  VyrQelListOfTopologicalObject sourceBoundary;
  VyrQelListOfTopologicalObject targetBoundary;
  source.GetAllEdges(internal, sourceBoundary, 0);
  target.GetAllEdges(internal, targetBoundary, 0);
  const std::vector<VyrQelTopEdge*> verticals = Verticals(manager, 30.0);
  ASSERT_EQ(verticals.size(), 4u);
  VyrQelListOfTopologicalObject guideEdges;
  for (VyrQelTopEdge* edge : verticals)
    guideEdges.Append(edge);
  VyrQelListOfTopologicalObject ends;
  {
    VyrTestDevLogCapture log;
    box.Sweep()->CheckSweepBoundaries(sourceBoundary, targetBoundary, guideEdges, ends, 0);
    EXPECT_FALSE(log.Holds("Invalid inactive"));
  }
  verticals[2]->SetNotActive();
  VyrTestDevLogCapture log;
  box.Sweep()->CheckSweepBoundaries(sourceBoundary, targetBoundary, guideEdges, ends, 0);
  EXPECT_EQ(log.Count("Invalid inactive edge"), 1);
  verticals[2]->SetActive();
}

TEST(SweepRegrouping, TheSecondMethodConstrainsTheSidesAndGuidesAndKeepsThem)
{
  SweepTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
  ASSERT_NE(box.Sweep(), nullptr);
  VyrQelTopManager& manager = *box.Manager();
  VyrQelTopManagerAlgorithms* algorithms = box.topology->GetTopologyManagerAlgorithms();
  VyrQelTopSkin source(algorithms, 1);
  VyrQelTopSkin target(algorithms, 1);
  source.AddFace(FaceAtHeight(manager, 0.0));
  target.AddFace(FaceAtHeight(manager, 30.0));
  VyrQelListOfTopologicalObject none;
  OwnedGuides guides;
  ASSERT_EQ(VyrQelTopSweep3D::ComputeGuides(algorithms, source, target, none, none, guides.list), S_OK);
  ASSERT_EQ(guides.list.Size(), 4);
  ASSERT_EQ(box.Sweep()->GroupForSweepWithNewGrouping(source, target, guides.list), S_OK);
  ExpectTopologySound(manager);
  // Without rules only doubled edges could go, and a box has none; the constrained ends of the
  // guides stop the concatenation.
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge), 12);
  EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 6);
  for (VyrQelTopSkin* skin : {&source, &target})
  {
    VyrQelListOfTopologicalObject internal;
    VyrQelListOfTopologicalObject boundary;
    skin->GetAllEdges(internal, boundary, 0);
    ASSERT_EQ(boundary.Size(), 4);
    for (VyrQelTopologicalObject* edge : boundary)
      EXPECT_TRUE(edge->HasStatus(VyrQelTopStatus::Constraint));
  }
  for (VyrQelTopWire* guide : guides.list)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    guide->GetCurrentVertices(start, end);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(start->HasStatus(VyrQelTopStatus::Constraint));
    EXPECT_TRUE(end->HasStatus(VyrQelTopStatus::Constraint));
    EXPECT_TRUE(guide->GetEdge(0, nullptr)->HasStatus(VyrQelTopStatus::Constraint));
  }
}

TEST(SweepRegrouping, UnderARulesSetTheSourceKeepsItsCornersThroughTheWidePass)
{
  // With rules the source is clustered and its vertices are held through the concatenation with
  // pi: without guides the lateral faces still make one domain and the target closes on a single
  // edge, but the source keeps its four edges. With the guides every edge stays.
  for (const bool withGuides : {true, false})
  {
    SCOPED_TRACE(withGuides ? "guides" : "no guides");
    SweepTopology box(VyrBodyBuilder::Box(10.0, 20.0, 30.0));
    ASSERT_NE(box.Sweep(), nullptr);
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet);
    ASSERT_EQ(box.topology->SetRulesSet(rules.Get()), S_OK);
    VyrQelTopManager& manager = *box.Manager();
    VyrQelTopManagerAlgorithms* algorithms = box.topology->GetTopologyManagerAlgorithms();
    VyrQelTopSkin source(algorithms, 1);
    VyrQelTopSkin target(algorithms, 1);
    source.AddFace(FaceAtHeight(manager, 0.0));
    target.AddFace(FaceAtHeight(manager, 30.0));
    ASSERT_EQ(source.GetNbFaces(), 1);
    ASSERT_EQ(target.GetNbFaces(), 1);
    VyrQelListOfTopologicalObject sourceInternal;
    VyrQelListOfTopologicalObject sourceBoundary;
    source.GetAllEdges(sourceInternal, sourceBoundary, 0);
    ASSERT_EQ(sourceBoundary.Size(), 4);
    VyrQelListOfTopologicalObject none;
    OwnedGuides guides;
    if (withGuides)
    {
      ASSERT_EQ(VyrQelTopSweep3D::ComputeGuides(algorithms, source, target, none, none, guides.list), S_OK);
    }
    ASSERT_EQ(box.Sweep()->GroupForSweep(source, target, guides.list), S_OK);
    ExpectTopologySound(manager);
    EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Edge), withGuides ? 12 : 5);
    EXPECT_EQ(manager.GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), withGuides ? 6 : 3);
    for (VyrQelTopologicalObject* edge : sourceBoundary)
    {
      EXPECT_TRUE(edge->IsActive());
      EXPECT_FALSE(edge->HasStatus(VyrQelTopStatus::TemporarilyLocked));
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      static_cast<VyrQelTopEdge*>(edge)->GetCurrentVertices(start, end);
      ASSERT_NE(start, nullptr);
      EXPECT_FALSE(start->HasStatus(VyrQelTopStatus::TemporarilyLocked));
    }
  }
}
