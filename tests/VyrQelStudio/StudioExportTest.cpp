// A studio of mesh written to its host mesh part and read back: linear and quadratic grids, the
// second export after an edit, an element the host has no shape for, and the import of the host
// mesh into a new studio.
#include "VyrBody.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelFullAssociativity.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrQelCriteriaSetServicesPrivate.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelConnectivityServices.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelParametricData.h"
#include "VyrIQelSelectedEdge.h"
#include "VyrIQelSelectedFace.h"
#include "VyrIQelSelectedNode.h"
#include "VyrMathBox.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelHashITab.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMementoServices.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQel1DPointOnSupport.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTessSizeMap.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrEdge.h"
#include "VyrVertex.h"
#include "VyrTestReportedErrors.h"
#include "VyrTestStudio.h"
#include "VyrTestStudioMeasures.h"
#include "VyrTestTimedTrace.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// A mesh manager with one part of the kind, and a test studio of mesh on that part.
struct HostMesh
{
  explicit HostMesh(const char* kind = "2D")
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("plate", kind, nullptr, part);
  }
  ~HostMesh()
  {
    part->Release();
    manager->Release();
  }
  HostMesh(const HostMesh&) = delete;
  HostMesh& operator=(const HostMesh&) = delete;

  VyrIQelMesh* Mesh() const { return manager->GetMesh(); }
  VyrQelStudioOfMesh* NewStudio() const { return new VyrQelStudioOfMesh(manager); }

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
};

struct MeshStudio
{
  explicit MeshStudio(HostMesh& host) : test(host.NewStudio(), Base(host.part)) {}
  static VyrBaseUnknown* Base(VyrIQelMeshPart* part)
  {
    part->AddRef();
    return part;
  }
  VyrQelStudioOfMesh& Studio() const { return *static_cast<VyrQelStudioOfMesh*>(test.studio); }

  VyrTestStudio test;
};

std::vector<double> Coordinates(const VyrQelNode* node)
{
  return {node->GetCoordinates()[0], node->GetCoordinates()[1], node->GetCoordinates()[2]};
}

std::string NameOf(const VyrQelElement* element)
{
  return std::string(element->GetConnectivity()->GetName());
}

// The faces of the partition become elements to export, as a mesher marks its elements.
void MarkExportable(VyrIQelStPartition* partition)
{
  for (VyrQelStObject* face = partition->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    face->Exportable(1);
}

}  // namespace

TEST(StudioExport, AGridBecomesHostQuadsAndASecondExportChangesOnlyWhatWasEdited)
{
  HostMesh host;
  MeshStudio mesh(host);
  VyrQelStudioOfMesh& studio = mesh.Studio();
  EXPECT_EQ(studio.GetDimension(), 2);
  VyrQelExtIStPartition2D* face = mesh.test.AddFacePartition(1);
  std::vector<VyrQelStNode*> nodes = mesh.test.MakeQuadGrid(face, 3, 2);
  MarkExportable(face);

  ASSERT_EQ(studio.Export(0), S_OK);
  VyrIQelMesh* hostMesh = host.Mesh();
  EXPECT_EQ(hostMesh->GetNumberOfNodes(), 12);
  EXPECT_EQ(hostMesh->GetNumberOfElements(), 6);
  auto* domain = static_cast<VyrQelMeshDomain*>(face->GetExported());
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(domain->GetNumberOfElements(), 6);
  for (VyrQelElement* element : domain->GetElements())
    EXPECT_EQ(NameOf(element), "QD4");
  std::map<VyrQelStNode*, VyrQelNode*> hostOf;
  for (VyrQelStNode* node : nodes)
  {
    auto* hostNode = static_cast<VyrQelNode*>(node->GetExported());
    ASSERT_NE(hostNode, nullptr);
    double xyz[3];
    node->GetCoordinates(xyz);
    EXPECT_EQ(Coordinates(hostNode), std::vector<double>(xyz, xyz + 3));
    hostOf[node] = hostNode;
  }
  {
    VyrHandle<VyrIQelMeshPartPrivate> part(host.part);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->GetNumberOfCompletedExports(), 1);
  }

  // Nothing changed: nothing is created or told.
  const std::uint64_t stamp = hostMesh->GetChangeStamp();
  ASSERT_EQ(studio.Export(0), S_OK);
  EXPECT_EQ(hostMesh->GetNumberOfNodes(), 12);
  EXPECT_EQ(hostMesh->GetNumberOfElements(), 6);
  EXPECT_EQ(hostMesh->GetChangeStamp(), stamp);

  // One inner node moves: only its host node moves, the elements stay the same ones.
  VyrQelStNode* moved = nodes[5];  // (1, 1)
  const double target[3] = {1.25, 0.75, 0.0};
  VyrQel3DPointOnSupport point(target);
  moved->SetPosition(&point);
  const std::vector<VyrQelElement*> before = domain->GetElements();
  ASSERT_EQ(studio.Export(0), S_OK);
  EXPECT_EQ(hostMesh->GetNumberOfNodes(), 12);
  EXPECT_EQ(domain->GetElements(), before);
  EXPECT_EQ(Coordinates(hostOf[moved]), std::vector<double>(target, target + 3));
  for (VyrQelStNode* node : nodes)
  {
    EXPECT_EQ(node->GetExported(), hostOf[node]);
    if (node == moved)
      continue;
    double xyz[3];
    node->GetCoordinates(xyz);
    EXPECT_EQ(Coordinates(hostOf[node]), std::vector<double>(xyz, xyz + 3));
  }
  EXPECT_GT(hostMesh->GetChangeStamp(), stamp);

  // A removed face takes its host element with it.
  VyrQelStObject* first = face->GetFirst(VyrQelStTypeFace);
  auto* gone = static_cast<VyrQelElement*>(first->GetExported());
  ASSERT_NE(gone, nullptr);
  VyrQelStObject::Remove(first);
  ASSERT_EQ(studio.Export(0), S_OK);
  EXPECT_EQ(hostMesh->GetNumberOfElements(), 5);
  ExpectStudioSound(studio);
}

TEST(StudioExport, AnElementWhoseHostElementIsDeletedIsExportedAfreshLater)
{
  // Undo keeps a removed element in its record; restored, it must not reach the freed element.
  HostMesh host;
  MeshStudio mesh(host);
  VyrQelStudioOfMesh& studio = mesh.Studio();
  VyrQelExtIStPartition2D* face = mesh.test.AddFacePartition(1);
  mesh.test.MakeQuadGrid(face, 2, 1);
  MarkExportable(face);
  ASSERT_EQ(studio.Export(0), S_OK);
  VyrQelStObject* quad = face->GetFirst(VyrQelStTypeFace);
  ASSERT_NE(quad->GetExported(), nullptr);

  EXPECT_EQ(studio.DeleteExportedEntity(quad), S_OK);
  EXPECT_EQ(host.Mesh()->GetNumberOfElements(), 1);
  ASSERT_EQ(quad->GetExported(), nullptr);

  ASSERT_EQ(studio.Export(0), S_OK);
  EXPECT_NE(quad->GetExported(), nullptr);
  EXPECT_EQ(host.Mesh()->GetNumberOfElements(), 2);
  ExpectStudioSound(studio);
}

TEST(StudioExport, ANodeKeptForUndoWhoseHostNodeStaysInUseIsNoLongerFoundByIt)
{
  // With undo exporting, a removed node lets its host node go even when host elements keep it.
  VyrQelMementoServices::ClearHistory();
  HostMesh host;
  MeshStudio mesh(host);
  VyrQelStudioOfMesh& studio = mesh.Studio();
  VyrQelExtIStPartition2D* face = mesh.test.AddFacePartition(1);
  std::vector<VyrQelStNode*> nodes = mesh.test.MakeQuadGrid(face, 2, 1);
  MarkExportable(face);
  ASSERT_EQ(studio.Export(0), S_OK);
  void* hostNode = nodes[0]->GetExported();
  ASSERT_NE(hostNode, nullptr);
  ASSERT_EQ(studio.FindStNode(hostNode), nodes[0]);
  ASSERT_EQ(studio.ActivateUndo(), S_OK);
  studio.SetExportUndo(1);

  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  EXPECT_EQ(face->RemoveActive(nodes[0]), S_FALSE);
  EXPECT_EQ(nodes[0]->GetExported(), nullptr);
  EXPECT_EQ(studio.FindStNode(hostNode), nullptr);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  studio.UnActivateUndo();
  VyrQelMementoServices::ClearHistory();
}

TEST(StudioExport, APartitionWhoseDomainWasClearedWithThePartsMeshExportsIntoANewOne)
{
  // The frame clears the part's mesh after the topology's partitions took their domains.
  HostMesh host;
  MeshStudio mesh(host);
  VyrQelStudioOfMesh& studio = mesh.Studio();
  VyrQelExtIStPartition2D* face = mesh.test.AddFacePartition(1);
  auto* cleared = static_cast<VyrQelMeshDomain*>(face->GetExported());
  ASSERT_NE(cleared, nullptr);
  ASSERT_EQ(host.part->Clear(1), S_OK);
  EXPECT_FALSE(cleared->IsAlive());

  mesh.test.MakeQuadGrid(face, 3, 2);
  MarkExportable(face);
  ASSERT_EQ(studio.Export(0), S_OK);
  EXPECT_EQ(host.Mesh()->GetNumberOfNodes(), 12);
  EXPECT_EQ(host.Mesh()->GetNumberOfElements(), 6);
  auto* domain = static_cast<VyrQelMeshDomain*>(face->GetExported());
  ASSERT_NE(domain, nullptr);
  EXPECT_TRUE(domain->IsAlive());
  EXPECT_EQ(domain->GetMeshPart(), host.part);
  EXPECT_EQ(domain->GetNumberOfElements(), 6);
  EXPECT_EQ(static_cast<int>(*face->GetPExportedTag()), domain->GetTag());
  ExpectStudioSound(studio);
}

TEST(StudioExport, AQuadraticGridGetsItsMidNodesAtTheEdgeCentres)
{
  // Quadrangles of a volume partition in a 3D part: their partition's points are free points, so
  // a mid node placed on the edge's geometry and one placed at its centre are the same.
  for (const int onGeometry : {1, 0})
  {
    SCOPED_TRACE(onGeometry ? "placed on the geometry" : "placed at the centre");
    HostMesh host("3D");
    MeshStudio mesh(host);
    VyrQelStudioOfMesh& studio = mesh.Studio();
    ASSERT_EQ(studio.GetDimension(), 3);
    studio.SetElementOrder(2);
    studio.SetMidSideNodeOnGeometry(onGeometry);
    VyrIQelStPartition* created = nullptr;
    ASSERT_EQ(studio.CreateWorkPartition(3, created), S_OK);
    auto* volume = static_cast<VyrQelExtIStPartition*>(created);
    mesh.test.MakeQuadGrid(volume, 2, 1);
    MarkExportable(volume);

    ASSERT_EQ(studio.Export(0), S_OK);
    VyrIQelMesh* hostMesh = host.Mesh();
    EXPECT_EQ(hostMesh->GetNumberOfNodes(), 6 + 7);  // corners and one node an edge
    EXPECT_EQ(hostMesh->GetNumberOfElements(), 2);
    auto* domain = static_cast<VyrQelMeshDomain*>(volume->GetExported());
    ASSERT_NE(domain, nullptr);
    for (VyrQelElement* element : domain->GetElements())
    {
      ASSERT_EQ(NameOf(element), "QD8");
      ASSERT_EQ(element->GetNumberOfNodes(), 8);
      for (int e = 0; e < 4; ++e)
      {
        const double* a = element->GetNode(e)->GetCoordinates();
        const double* b = element->GetNode((e + 1) % 4)->GetCoordinates();
        const double* m = element->GetNode(4 + e)->GetCoordinates();
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(m[k], 0.5 * (a[k] + b[k]), 1e-12);
      }
    }
    EXPECT_EQ(volume->GetNumberOf(VyrQelStTypeIntNode), 7);

    // Exported once more, nothing is added.
    ASSERT_EQ(studio.Export(0), S_OK);
    EXPECT_EQ(hostMesh->GetNumberOfNodes(), 13);
    ExpectStudioSound(studio);
  }
}

// A mid node that lies more than twice its edge's length from the edge's second node is taken back
// to the edge's centre, host node with it; the scan of a partition ends at its first edge whose mid
// node is frozen.
TEST(StudioExport, AMidNodeFarFromItsEdgesSecondNodeIsTakenBackToTheCentre)
{
  struct Case
  {
    const char* name;
    double beyond;  // the mid node lies at b + beyond * (b - a)
    bool frozenFirst;
    bool pulled;
  };
  const Case cases[] = {
      {"within twice the length of b, not of a", 1.9, false, false},
      {"beyond twice the length", 2.1, false, true},
      {"behind a frozen first mid node", 2.1, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    HostMesh host("3D");
    MeshStudio mesh(host);
    VyrQelStudioOfMesh& studio = mesh.Studio();
    studio.SetElementOrder(2);
    VyrIQelStPartition* created = nullptr;
    ASSERT_EQ(studio.CreateWorkPartition(3, created), S_OK);
    auto* volume = static_cast<VyrQelExtIStPartition*>(created);
    mesh.test.MakeQuadGrid(volume, 2, 1);
    MarkExportable(volume);

    VyrQelStObject* first = volume->GetFirst(VyrQelStTypeEdge);
    VyrQelStObject* far = first;
    while (far->GetNext())
      far = far->GetNext();
    ASSERT_NE(far, first);
    short n = 0;
    VyrQelStObject** ends = far->GetFathers(n);
    ASSERT_EQ(n, 2);
    double a[3];
    double b[3];
    double centre[3];
    ends[0]->GetCenter(a);
    ends[1]->GetCenter(b);
    far->GetCenter(centre);
    double at[3];
    for (int k = 0; k < 3; ++k)
      at[k] = b[k] + c.beyond * (b[k] - a[k]);
    VyrQel3DPointOnSupport point(at);
    VyrQelStIntNode* inner = nullptr;
    ASSERT_EQ(volume->CreateIntNode(far, &point, inner), S_OK);
    if (c.frozenFirst)
    {
      double middle[3];
      first->GetCenter(middle);
      VyrQel3DPointOnSupport there(middle);
      VyrQelStIntNode* firstInner = nullptr;
      ASSERT_EQ(volume->CreateIntNode(first, &there, firstInner), S_OK);
      firstInner->Freeze(0);
    }

    ASSERT_EQ(studio.Export(0), S_OK);
    double now[3];
    inner->GetCenter(now);
    const double* written = static_cast<VyrQelNode*>(inner->GetExported())->GetCoordinates();
    for (int k = 0; k < 3; ++k)
    {
      EXPECT_NEAR(now[k], c.pulled ? centre[k] : at[k], 1e-12) << k;
      EXPECT_NEAR(written[k], now[k], 1e-12) << k;
    }
  }
}

// A quadratic element that the main criteria set rates below its Jacobian limit has the mid nodes
// of its edges taken back to the edge centres, host nodes with them; a frozen mid node stays, and
// without a Jacobian in the set no element is rated.
TEST(StudioExport, AMidNodeOfAnElementBelowItsJacobianLimitIsTakenBackToItsEdgesCentre)
{
  struct Case
  {
    const char* name;
    const char* criterion;
    double limit;  // a square's corners give a Jacobian of 1
    bool frozen;
    bool pulled;
  };
  const Case cases[] = {
      {"rated below the limit", "Jacobian", 2.0, false, true},
      {"rated above the limit", "Jacobian", 0.5, false, false},
      {"a frozen mid node", "Jacobian", 2.0, true, false},
      {"no Jacobian in the set", "MaxAngle", 2.0, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    HostMesh host("3D");
    MeshStudio mesh(host);
    VyrQelStudioOfMesh& studio = mesh.Studio();
    studio.SetElementOrder(2);
    VyrIQelCriterion* criterion = VyrQelCriterionServices::GetCriterion(c.criterion);
    VyrIQelConnectivity* quadratic = VyrQelConnectivityServices::GetConnectivity("QD8");
    ASSERT_TRUE(criterion && quadratic);
    VyrIQelCriteriaSet* made = nullptr;
    ASSERT_EQ(VyrQelCriteriaSetServicesPrivate::BuildWithCriteria(1, &criterion, 1, &quadratic, &c.limit, &c.limit,
                                                                  made),
              S_OK);
    VyrIQelCriteriaSet_var criteria;
    criteria.Attach(made);
    studio.SetCriteriaSet(criteria);
    VyrIQelStPartition* created = nullptr;
    ASSERT_EQ(studio.CreateWorkPartition(3, created), S_OK);
    auto* volume = static_cast<VyrQelExtIStPartition*>(created);
    const std::vector<VyrQelStNode*> nodes = mesh.test.MakeQuadGrid(volume, 1, 1);
    MarkExportable(volume);

    // The mid node of the bottom edge, a third of the edge's length off its centre, sideways: too
    // near the edge for the check of far mid nodes.
    VyrQelStEdge* bottom = mesh.test.EdgeBetween(volume, nodes[0], nodes[1]);
    ASSERT_NE(bottom, nullptr);
    double centre[3];
    bottom->GetCenter(centre);
    const double off[3] = {centre[0], centre[1] - 1.0 / 3.0, centre[2]};
    VyrQel3DPointOnSupport point(off);
    VyrQelStIntNode* inner = nullptr;
    ASSERT_EQ(volume->CreateIntNode(bottom, &point, inner), S_OK);
    if (c.frozen)
      inner->Freeze(0);

    ASSERT_EQ(studio.Export(0), S_OK);
    double now[3];
    inner->GetCenter(now);
    const auto* written = static_cast<VyrQelNode*>(inner->GetExported());
    ASSERT_NE(written, nullptr);
    for (int k = 0; k < 3; ++k)
    {
      EXPECT_NEAR(now[k], c.pulled ? centre[k] : off[k], 1e-12) << k;
      EXPECT_NEAR(written->GetCoordinates()[k], now[k], 1e-12) << k;
    }
    ExpectStudioSound(studio);
  }
}

// The host nodes of an element are its corners' and, in a quadratic studio, its edges' mid nodes: an
// edge without mid node is reported to the user and gives none.
TEST(StudioExport, AQuadraticElementWithoutMidNodesGivesNoHostNodesAndIsReported)
{
  HostMesh host;
  MeshStudio mesh(host);
  VyrQelStudioOfMesh& studio = mesh.Studio();
  VyrQelExtIStPartition2D* face = mesh.test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = mesh.test.MakeQuadGrid(face, 1, 1);
  MarkExportable(face);
  ASSERT_EQ(studio.Export(0), S_OK);
  VyrQelStObject* quadrangle = face->GetFirst(VyrQelStTypeFace);
  ASSERT_NE(quadrangle, nullptr);

  int edges = 0;
  int count = 0;
  int tags[8] = {};
  ASSERT_EQ(studio.FindMeshNodes(quadrangle, edges, count, tags), S_OK);
  EXPECT_EQ(edges, 4);
  ASSERT_EQ(count, 4);
  std::set<int> corners;
  for (VyrQelStNode* node : nodes)
    corners.insert(static_cast<int>(studio.GetExternalTag(node)));
  EXPECT_EQ(std::set<int>(tags, tags + 4), corners);

  VyrQelErrorServices::ClearReportedErrors();
  studio.SetElementOrder(2);
  EXPECT_EQ(studio.FindMeshNodes(quadrangle, edges, count, tags), E_FAIL);
  EXPECT_EQ(VyrTestReportedErrors(), std::vector<std::string>{"StudioERR_0002"});
  VyrQelErrorServices::ClearReportedErrors();
  // An element of another studio has no host nodes here.
  VyrTestStudio other;
  VyrQelExtIStPartition2D* elsewhere = other.AddFacePartition(1);
  other.MakeQuadGrid(elsewhere, 1, 1);
  EXPECT_EQ(studio.FindMeshNodes(elsewhere->GetFirst(VyrQelStTypeFace), edges, count, tags), E_INVALIDARG);
}

// A node tied to another host node gives up the host entities built on it and its own host node, and
// the next export builds the element on the new one; tying it to the same host node again changes
// nothing.
TEST(StudioExport, ANodeTiedToAnotherHostNodeGivesUpTheHostEntitiesBuiltOnIt)
{
  HostMesh host;
  MeshStudio mesh(host);
  VyrQelStudioOfMesh& studio = mesh.Studio();
  VyrQelExtIStPartition2D* face = mesh.test.AddFacePartition(1);
  const std::vector<VyrQelStNode*> nodes = mesh.test.MakeQuadGrid(face, 1, 1);
  MarkExportable(face);
  ASSERT_EQ(studio.Export(0), S_OK);
  VyrIQelMesh* hostMesh = host.Mesh();
  ASSERT_EQ(hostMesh->GetNumberOfNodes(), 4);
  ASSERT_EQ(hostMesh->GetNumberOfElements(), 1);

  const double beside[3] = {0.0, 0.0, 0.5};
  VyrQelNode* other = nullptr;
  ASSERT_EQ(hostMesh->CreateNode(host.part, beside, other), S_OK);
  VyrQelStNode* corner = nodes[0];
  ASSERT_EQ(studio.ReplaceExternal(corner, other), S_OK);
  EXPECT_EQ(hostMesh->GetNumberOfElements(), 0);
  EXPECT_EQ(hostMesh->GetNumberOfNodes(), 4);  // the corner's own host node went, the other came
  EXPECT_EQ(corner->GetExported(), other);
  EXPECT_TRUE(corner->IsExternal());
  EXPECT_TRUE(corner->IsFrozen());
  EXPECT_FALSE(corner->IsExported());
  EXPECT_EQ(studio.FindStNode(static_cast<void*>(other)), corner);
  EXPECT_EQ(face->GetFirst(VyrQelStTypeFace)->GetExported(), nullptr);
  EXPECT_EQ(studio.ReplaceExternal(corner, other), S_FALSE);
  EXPECT_EQ(studio.ReplaceExternal(nullptr, other), E_INVALIDARG);

  ASSERT_EQ(studio.Export(0), S_OK);
  ASSERT_EQ(hostMesh->GetNumberOfElements(), 1);
  const auto* element = static_cast<VyrQelElement*>(face->GetFirst(VyrQelStTypeFace)->GetExported());
  ASSERT_NE(element, nullptr);
  EXPECT_GE(element->GetLocalIndex(other), 0);
  EXPECT_EQ(hostMesh->GetNumberOfNodes(), 4);
  ExpectStudioSound(studio);
}

TEST(StudioExport, AnElementWithoutHostShapeFailsTheExportAfterTheRestIsWritten)
{
  HostMesh host;
  MeshStudio mesh(host);
  VyrQelStudioOfMesh& studio = mesh.Studio();
  VyrQelExtIStPartition2D* face = mesh.test.AddFacePartition(1);
  mesh.test.MakeQuadGrid(face, 1, 1);
  MarkExportable(face);
  std::vector<VyrQelStNode*> ring;
  const double pentagon[5][2] = {{3, 0}, {4, 0}, {4.5, 1}, {3.5, 2}, {2.5, 1}};
  for (const auto& p : pentagon)
    ring.push_back(mesh.test.AddNode(face, p[0], p[1]));
  VyrQelStFace* pentagonFace = mesh.test.AddFace(face, ring);
  ASSERT_NE(pentagonFace, nullptr);
  pentagonFace->Exportable(1);

  EXPECT_EQ(studio.Export(0), E_FAIL);
  EXPECT_EQ(host.Mesh()->GetNumberOfElements(), 1);  // the quadrangle
  EXPECT_EQ(host.Mesh()->GetNumberOfNodes(), 9);
  VyrHandle<VyrIQelMeshPartPrivate> part(host.part);
  EXPECT_EQ(part->GetNumberOfCompletedExports(), 0);
}

TEST(StudioExport, AnElementTheHostRefusesFailsTheExportAfterTheRestIsWritten)
{
  // The second partition's domain belongs to another host mesh: that mesh's store refuses elements
  // made of this mesh's nodes.
  HostMesh host;
  HostMesh other;
  MeshStudio mesh(host);
  VyrQelStudioOfMesh& studio = mesh.Studio();
  VyrQelExtIStPartition2D* kept = mesh.test.AddFacePartition(1);
  mesh.test.MakeQuadGrid(kept, 1, 1);
  MarkExportable(kept);
  VyrQelExtIStPartition2D* refused = mesh.test.AddFacePartition(2);
  VyrQelMeshDomain* foreign = nullptr;
  ASSERT_EQ(other.Mesh()->CreateDomain(other.part, foreign), S_OK);
  ASSERT_NE(foreign, nullptr);
  studio.SetMeshDomain(refused, foreign);
  foreign->Release();
  for (const auto& p : {std::array<double, 2>{3, 0}, {4, 0}, {4, 1}, {3, 1}})
    mesh.test.AddNode(refused, p[0], p[1]);
  std::vector<VyrQelStNode*> ring;
  for (VyrQelStObject* node = refused->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    ring.push_back(static_cast<VyrQelStNode*>(node));
  VyrQelStFace* quad = mesh.test.AddFace(refused, ring);
  ASSERT_NE(quad, nullptr);
  quad->Exportable(1);

  EXPECT_TRUE(FAILED(studio.Export(0)));
  EXPECT_EQ(host.Mesh()->GetNumberOfElements(), 1);  // the quadrangle of the first partition
  EXPECT_EQ(host.Mesh()->GetNumberOfNodes(), 8);
  EXPECT_EQ(other.Mesh()->GetNumberOfElements(), 0);
  EXPECT_EQ(quad->GetExported(), nullptr);
  VyrHandle<VyrIQelMeshPartPrivate> part(host.part);
  EXPECT_EQ(part->GetNumberOfCompletedExports(), 0);
}

TEST(StudioExport, ACollapsedEdgeOfADegenerateQuadraticFaceTakesItsNodeAsMidNode)
{
  HostMesh host("3D");
  MeshStudio mesh(host);
  VyrQelStudioOfMesh& studio = mesh.Studio();
  studio.SetElementOrder(2);
  studio.SetAllowDegenerateElement(1);
  VyrIQelStPartition* created = nullptr;
  ASSERT_EQ(studio.CreateWorkPartition(3, created), S_OK);
  auto* volume = static_cast<VyrQelExtIStPartition*>(created);
  VyrQelStNode* a = mesh.test.AddNode(volume, 0, 0);
  VyrQelStNode* b = mesh.test.AddNode(volume, 1, 0);
  VyrQelStNode* c = mesh.test.AddNode(volume, 0, 1);
  VyrQelStFace* face = mesh.test.AddFace(volume, {a, a, b, c});
  ASSERT_NE(face, nullptr);
  face->Exportable(1);

  ASSERT_EQ(studio.Export(0), S_OK);
  EXPECT_EQ(host.Mesh()->GetNumberOfElements(), 1);
  int edges = 0;
  int nodes = 0;
  ASSERT_EQ(studio.FindMeshNodes(face, edges, nodes, nullptr), S_OK);
  ASSERT_EQ(edges, 4);
  ASSERT_EQ(nodes, 8);
  int midNodesOnA = 0;
  for (int e = 0; e < edges; ++e)
    midNodesOnA += studio.GetMshNode(nodes - edges + e) == a->GetExported() ? 1 : 0;
  EXPECT_EQ(midNodesOnA, 1);
}

namespace
{
// An element edge or face picked in the host's display.
template <class Picked, class Entity>
class Pick : public Picked
{
public:
  Pick(const IID& iid, Entity entity) : _iid(iid), _entity(entity) {}
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (out && iid == _iid)
    {
      this->AddRef();
      *out = this;
      return S_OK;
    }
    return VyrBaseUnknown::QueryInterface(iid, out);
  }

protected:
  const IID& _iid;
  Entity _entity;
};

class PickedEdge : public Pick<VyrIQelSelectedEdge, VyrQelEdge>
{
public:
  explicit PickedEdge(VyrQelEdge edge) : Pick(IID_VyrIQelSelectedEdge, edge) {}
  VyrQelEdge GetEdge() override { return _entity; }
};

class PickedFace : public Pick<VyrIQelSelectedFace, VyrQelFace>
{
public:
  explicit PickedFace(VyrQelFace face) : Pick(IID_VyrIQelSelectedFace, face) {}
  VyrQelFace GetFace() override { return _entity; }
};

class PickedNode : public Pick<VyrIQelSelectedNode, VyrQelNode*>
{
public:
  explicit PickedNode(VyrQelNode* node) : Pick(IID_VyrIQelSelectedNode, node) {}
  VyrQelNode* GetNode() override { return _entity; }
};
}  // namespace

TEST(StudioExport, StudioDimensionAndLookUpsFollowTheHost)
{
  HostMesh connection("Connection");
  MeshStudio wires(connection);
  EXPECT_EQ(wires.Studio().GetDimension(), 4);

  HostMesh host;
  MeshStudio mesh(host);
  VyrQelStudioOfMesh& studio = mesh.Studio();
  VyrQelExtIStPartition2D* face = mesh.test.AddFacePartition(1);
  // A lone node first, so that it comes before the others in the studio's node table.
  VyrQelStNode* lone = mesh.test.AddNode(face, 5, 5);
  std::vector<VyrQelStNode*> nodes = mesh.test.MakeQuadGrid(face, 1, 1);
  MarkExportable(face);
  ASSERT_EQ(studio.Export(0), S_OK);
  VyrQelStObject* quad = face->GetFirst(VyrQelStTypeFace);
  auto* element = static_cast<VyrQelElement*>(quad->GetExported());
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(studio.FindElement(element), quad);
  EXPECT_EQ(studio.FindStFace(element, 0), quad);
  ASSERT_NE(studio.FindStEdge(element, 0), nullptr);
  EXPECT_EQ(studio.FindStEdge(element, 4), nullptr);
  // The same from what the user picked: an edge, a face, or something that is neither.
  {
    VyrHandle<VyrIQelSelectedEdge> edge(new PickedEdge(VyrQelEdge(element, 0)));
    edge->Release();
    VyrHandle<VyrIQelSelectedFace> picked(new PickedFace(VyrQelFace(element, 0)));
    picked->Release();
    EXPECT_EQ(studio.FindStEdge(edge.Get()), studio.FindStEdge(element, 0));
    EXPECT_EQ(studio.FindStFace(picked.Get()), quad);
    EXPECT_EQ(studio.FindStEdge(picked.Get()), nullptr);
    EXPECT_EQ(studio.FindStFace(edge.Get()), nullptr);
    EXPECT_EQ(studio.FindStEdge(static_cast<VyrBaseUnknown*>(nullptr)), nullptr);
    EXPECT_EQ(studio.FindStFace(static_cast<VyrBaseUnknown*>(nullptr)), nullptr);
    VyrHandle<VyrIQelSelectedNode> node(new PickedNode(static_cast<VyrQelNode*>(nodes[2]->GetExported())));
    node->Release();
    EXPECT_EQ(studio.FindStNode(static_cast<VyrBaseUnknown*>(node.Get())), nodes[2]);
    EXPECT_EQ(studio.FindStNode(static_cast<VyrBaseUnknown*>(edge.Get())), nullptr);
    EXPECT_EQ(studio.FindStNode(static_cast<VyrBaseUnknown*>(nullptr)), nullptr);
  }
  EXPECT_EQ(studio.GetExternalTag(quad), static_cast<unsigned int>(element->GetTag()));
  EXPECT_EQ(studio.FindStPartition(face->GetExported()), face);
  EXPECT_EQ(studio.ReplaceExternal(nodes[0], nodes[0]->GetExported()), S_FALSE);

  // A node that the host still uses cannot go by its tag.
  const int tag = static_cast<int>(studio.GetExternalTag(nodes[0]));
  EXPECT_EQ(studio.DeleteNodesFromTag(1, &tag), E_FAIL);

  // A lone node can: its studio node forgets the host node and the next export makes a new one.
  // A tag that names no host node is passed over.
  auto* first = static_cast<VyrQelNode*>(lone->GetExported());
  ASSERT_NE(first, nullptr);
  const int loneTag = first->GetTag();
  const int tags[2] = {loneTag + 100000, loneTag};
  ASSERT_EQ(host.Mesh()->FindNode(tags[0]), nullptr);
  EXPECT_EQ(studio.DeleteNodesFromTag(2, tags), S_OK);
  EXPECT_EQ(lone->GetExported(), nullptr);
  EXPECT_EQ(host.Mesh()->FindNode(loneTag), nullptr);
  // The other nodes are still found from their host nodes.
  for (VyrQelStNode* node : nodes)
    EXPECT_EQ(studio.FindStNode(node->GetExported()), node);
  lone->Modified();
  ASSERT_EQ(studio.Export(0), S_OK);
  ASSERT_NE(lone->GetExported(), nullptr);
  EXPECT_NE(static_cast<VyrQelNode*>(lone->GetExported())->GetTag(), loneTag);
}

TEST(StudioImport, TheHostMeshReadBackIsTheSameMesh)
{
  HostMesh host;
  {
    MeshStudio source(host);
    VyrQelExtIStPartition2D* face = source.test.AddFacePartition(1);
    source.test.MakeQuadGrid(face, 3, 2);
    MarkExportable(face);
    ASSERT_EQ(source.Studio().Export(0), S_OK);
  }
  VyrIQelMesh* hostMesh = host.Mesh();
  ASSERT_EQ(hostMesh->GetNumberOfElements(), 6);

  MeshStudio copy(host);
  VyrQelStudioOfMesh& studio = copy.Studio();
  VyrQelListOfMeshPart parts;
  parts.Append(host.part);
  // The faces go to a volume work partition, whose points are free points.
  VyrIQelStPartition* target = nullptr;
  ASSERT_EQ(studio.CreateWorkPartition(3, target), S_OK);
  ASSERT_EQ(VyrQelStudioOfMesh::ImportMeshParts(&studio, parts, target, 1, -1, nullptr), S_OK);
  EXPECT_EQ(studio.GetNumberOf(VyrQelStTypeNode), 12u);
  EXPECT_EQ(studio.GetNumberOf(VyrQelStTypeEdge), 17u);
  EXPECT_EQ(studio.GetNumberOf(VyrQelStTypeFace), 6u);
  for (VyrQelMeshDomain* domain = hostMesh->GetFirstDomain(); domain; domain = domain->GetNext())
    for (VyrQelElement* element : domain->GetElements())
    {
      VyrQelStObject* found = studio.FindElement(element);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->GetExported(), element);
    }
  ExpectStudioSound(studio);
  // An imported face belongs to the host part; an edge, which no host element stands for, to the
  // part of a face built on it; a node to none.
  VyrQelStObject* square = target->GetFirst(VyrQelStTypeFace);
  VyrQelStObject* side = target->GetFirst(VyrQelStTypeEdge);
  ASSERT_TRUE(square && side);
  EXPECT_EQ(side->GetExported(), nullptr);
  EXPECT_EQ(studio.GetMeshPart(square), host.part);
  EXPECT_EQ(studio.GetMeshPart(side), host.part);
  EXPECT_EQ(studio.GetMeshPart(target->GetFirst(VyrQelStTypeNode)), nullptr);
  EXPECT_EQ(studio.GetMeshPart(nullptr), nullptr);

  // One host element brought into a face partition of another studio of the mesh; a studio of no
  // mesh has no host element to build on.
  {
    MeshStudio single(host);
    VyrQelExtIStPartition2D* one = single.test.AddFacePartition(1);
    VyrQelElement* element = hostMesh->GetFirstDomain()->GetElements()[0];
    VyrQelStObject* made = one->CreateElement(element);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetExported(), element);
    EXPECT_EQ(one->GetNumberOf(VyrQelStTypeFace), 1);
    EXPECT_EQ(one->GetNumberOf(VyrQelStTypeNode), 4);
    VyrTestStudio plain;
    EXPECT_EQ(plain.AddFacePartition(1)->CreateElement(element), nullptr);
  }

  // The imported studio exported again writes nothing new.
  ASSERT_EQ(studio.Export(0), S_OK);
  EXPECT_EQ(hostMesh->GetNumberOfNodes(), 12);
  EXPECT_EQ(hostMesh->GetNumberOfElements(), 6);

  // A filter imports only the elements of its numbers; another dimension imports nothing.
  MeshStudio filtered(host);
  VyrQelHashITab numbers(4, 4);
  numbers.FindOrAdd(0);
  numbers.FindOrAdd(2);
  ASSERT_EQ(filtered.Studio().CreateWorkPartition(3, target), S_OK);
  ASSERT_EQ(VyrQelStudioOfMesh::ImportMeshParts(&filtered.Studio(), parts, target, 1, -1, &numbers), S_OK);
  EXPECT_EQ(filtered.Studio().GetNumberOf(VyrQelStTypeFace), 2u);
  MeshStudio bars(host);
  ASSERT_EQ(bars.Studio().CreateWorkPartition(3, target), S_OK);
  EXPECT_EQ(VyrQelStudioOfMesh::ImportMeshParts(&bars.Studio(), parts, target, 1, 1, nullptr), S_FALSE);
  EXPECT_EQ(bars.Studio().GetNumberOf(VyrQelStTypeFace), 0u);
}

TEST(StudioImport, AWholeHostMeshGoesToOneVolumePartitionAndAHexahedronGivesItsVisibleFaces)
{
  // Two unit hexahedra side by side, in two domains of a volume part.
  HostMesh host("3D");
  VyrIQelMesh* mesh = host.part->GetMesh();
  std::vector<VyrQelNode*> nodes;
  for (int k = 0; k < 12; ++k)
  {
    const int i = k % 3;
    const int j = (k / 3) % 2;
    const double xyz[3] = {static_cast<double>(i), static_cast<double>(j), static_cast<double>(k / 6)};
    VyrQelNode* node = nullptr;
    mesh->CreateNode(host.part, xyz, node);
    nodes.push_back(node);
  }
  auto at = [&](int i, int j, int z) { return nodes[static_cast<std::size_t>(6 * z + 3 * j + i)]; };
  VyrIQelConnectivity* hexahedron = VyrQelConnectivityServices::GetConnectivity("HE8");
  std::vector<VyrQelElement*> blocks;
  for (int i = 0; i < 2; ++i)
  {
    VyrQelMeshDomain* domain = nullptr;
    mesh->CreateDomain(host.part, domain);
    VyrQelNode* corners[8] = {at(i, 0, 0), at(i + 1, 0, 0), at(i + 1, 1, 0), at(i, 1, 0),
                              at(i, 0, 1), at(i + 1, 0, 1), at(i + 1, 1, 1), at(i, 1, 1)};
    VyrQelElement* element = nullptr;
    mesh->CreateElement(domain, hexahedron, 8, corners, element);
    domain->Release();
    ASSERT_NE(element, nullptr);
    blocks.push_back(element);
  }

  MeshStudio read(host);
  VyrQelStudioOfMesh& studio = read.Studio();
  EXPECT_EQ(VyrQelStudioOfMesh::ImportMesh(nullptr, mesh), E_INVALIDARG);
  EXPECT_EQ(VyrQelStudioOfMesh::ImportMesh(&studio, nullptr), E_INVALIDARG);
  // The import traces the processor time it took as the timer gives it.
  VyrTestExpectTimeInTimerUnit(VyrQelTraceServices::_Perfo, 0, " Mesh Import in QelStudio : ", ": ",
                               [&] { EXPECT_EQ(VyrQelStudioOfMesh::ImportMesh(&studio, mesh), S_OK); });
  EXPECT_EQ(studio.GetNumberOfPartitions(3), 1u);
  EXPECT_EQ(studio.GetNumberOf(VyrQelStTypeNode), 12u);
  EXPECT_EQ(studio.GetNumberOf(VyrQelStTypeRegion), 2u);
  EXPECT_EQ(studio.GetNumberOf(VyrQelStTypeFace), 11u);  // the shared square once
  VyrIQelStPartition* volume = studio.GetFirstPartition();
  ASSERT_NE(volume, nullptr);
  std::vector<const void*> linked;
  for (VyrQelStObject* region = volume->GetFirst(VyrQelStTypeRegion); region; region = region->GetNext())
    linked.push_back(region->GetExported());
  EXPECT_EQ(linked, (std::vector<const void*>{blocks[0], blocks[1]}));
  ExpectStudioSound(studio);

  // The faces of one hexahedron, but those its mask hides, in a partition of their own.
  MeshStudio faces(host);
  VyrIQelStPartition* shell = nullptr;
  ASSERT_EQ(faces.Studio().CreateWorkPartition(2, shell), S_OK);
  VyrQelStListOfObjects made(8);
  blocks[0]->SetFaceMask(0x3);  // faces 0 and 1
  ASSERT_EQ(faces.Studio().CreateElementFaces(shell, blocks[0], made), S_OK);
  EXPECT_EQ(made.GetNumberOf(), 4);
  for (int i = 0; i < made.GetNumberOf(); ++i)
  {
    EXPECT_EQ(made[i]->GetDimension(), 2);
    EXPECT_FALSE(made[i]->IsExported());
  }
  EXPECT_EQ(shell->GetNumberOf(VyrQelStTypeNode), 8);
  blocks[0]->SetFaceMask(0x3f);
  made.Reset();
  EXPECT_EQ(faces.Studio().CreateElementFaces(shell, blocks[0], made), S_FALSE);
  EXPECT_EQ(made.GetNumberOf(), 0);
  EXPECT_EQ(faces.Studio().CreateElementFaces(nullptr, blocks[0], made), E_INVALIDARG);

  // A part imported for its faces: a hexahedron whose mask hides all six is skipped, one with two
  // faces showing gives those two, each tied to its hexahedron, and no region is made.
  MeshStudio visible(host);
  VyrIQelStPartition* skin = nullptr;
  ASSERT_EQ(visible.Studio().CreateWorkPartition(3, skin), S_OK);
  blocks[1]->SetFaceMask(0x3c);  // faces 0 and 1 show
  VyrQelListOfMeshPart parts;
  parts.Append(host.part);
  ASSERT_EQ(VyrQelStudioOfMesh::ImportMeshParts(&visible.Studio(), parts, skin, 1, -1, nullptr), S_OK);
  EXPECT_EQ(visible.Studio().GetNumberOf(VyrQelStTypeRegion), 0u);
  EXPECT_EQ(visible.Studio().GetNumberOf(VyrQelStTypeFace), 2u);
  for (VyrQelStObject* face = skin->GetFirst(VyrQelStTypeFace); face; face = face->GetNext())
    EXPECT_EQ(face->GetExported(), blocks[1]);
  // Only volume elements are taken apart into their faces.
  VyrQelStObject* region = nullptr;
  EXPECT_EQ(visible.Studio().CreateElement(skin, blocks[1], region, 1, 1, 2), S_FALSE);
  blocks[0]->SetFaceMask(0);
  blocks[1]->SetFaceMask(0);
}

TEST(StudioAssociativity, NeedsTheHostFeatureAndTheSupportBeforeWritingAnything)
{
  HostMesh host;
  MeshStudio mesh(host);
  VyrQelStudioOfMesh& studio = mesh.Studio();
  VyrQelExtIStPartition2D* face = mesh.test.AddFacePartition(1);
  mesh.test.MakeQuadGrid(face, 1, 1);
  MarkExportable(face);
  ASSERT_EQ(studio.Export(0), S_OK);
  // No feature under the manager, then no tessellated support: nothing is associated.
  EXPECT_EQ(studio.ExportAssociativity(), E_FAIL);
  host.manager->SetFeature(host.part);
  EXPECT_EQ(studio.ExportAssociativity(), E_FAIL);
  host.manager->SetFeature(nullptr);
  auto* bare = new VyrQelStudioOfMesh();
  EXPECT_EQ(bare->ExportAssociativity(), E_FAIL);
  bare->Release();
}

TEST(StudioImport, AnElementThatCannotBeImportedFailsTheImportAndIsReportedOnItsPart)
{
  HostMesh host;
  VyrIQelMesh* hostMesh = host.Mesh();
  VyrQelMeshDomain* domain = nullptr;
  ASSERT_EQ(hostMesh->CreateDomain(host.part, domain), S_OK);
  VyrQelNode* nodes[3] = {};
  const double xyz[3][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(hostMesh->CreateNode(host.part, xyz[i], nodes[i]), S_OK);
  // A degenerate quadrangle names one node twice: the studio cannot build it.
  VyrQelNode* degenerate[4] = {nodes[0], nodes[1], nodes[2], nodes[2]};
  VyrQelElement* element = nullptr;
  ASSERT_EQ(hostMesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, degenerate, element),
            S_OK);
  domain->Release();

  MeshStudio mesh(host);
  VyrIQelStPartition* target = nullptr;
  ASSERT_EQ(mesh.Studio().CreateWorkPartition(3, target), S_OK);
  VyrQelListOfMeshPart parts;
  parts.Append(host.part);
  host.part->RemoveErrors();
  EXPECT_TRUE(FAILED(VyrQelStudioOfMesh::ImportMeshParts(&mesh.Studio(), parts, target, 1, -1, nullptr)));
  EXPECT_EQ(host.part->GetNumberOfErrors(), 1);
}

TEST(StudioImport, AStudioCopiedIntoAnotherOfTheSameHostSharesItsHostNodes)
{
  HostMesh host;
  MeshStudio source(host);
  VyrQelExtIStPartition2D* face = source.test.AddFacePartition(7);
  std::vector<VyrQelStNode*> nodes = source.test.MakeQuadGrid(face, 1, 1);
  MarkExportable(face);
  ASSERT_EQ(source.Studio().Export(0), S_OK);

  MeshStudio copy(host);
  auto* target = new VyrQelExtIStPartition3D();
  target->SetTag(7);
  target->Initialize(copy.test.studio, 0, nullptr, nullptr);
  target->Release();
  ASSERT_EQ(source.Studio().Export(&copy.Studio()), S_OK);
  EXPECT_EQ(target->GetNumberOf(VyrQelStTypeNode), 4);
  EXPECT_EQ(target->GetNumberOf(VyrQelStTypeFace), 1);
  for (VyrQelStNode* node : nodes)
  {
    VyrQelStNode* twin = copy.Studio().FindStNode(static_cast<void*>(node->GetExported()));
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->IsExternal());
  }
  ExpectStudioSound(copy.Studio());
}

// An element copied from another studio of the same host mesh brings the nodes it needs, each on its
// host node, and a node new to the host mesh is exported by its own studio first; a node copied in
// the mode that moves it stands at its host node.
TEST(StudioImport, AnObjectCopiedFromAnotherStudioBringsItsNodesOnTheirHostNodes)
{
  HostMesh host;
  MeshStudio source(host);
  VyrQelExtIStPartition2D* face = source.test.AddFacePartition(7);
  source.test.MakeQuadGrid(face, 1, 1);
  MarkExportable(face);
  ASSERT_EQ(source.Studio().Export(0), S_OK);
  VyrIQelMesh* hostMesh = host.Mesh();
  ASSERT_EQ(hostMesh->GetNumberOfNodes(), 4);

  MeshStudio copy(host);
  VyrQelExtIStPartition2D* target = copy.test.AddFacePartition(7);
  VyrQelStudioOfMesh& studio = copy.Studio();
  VyrQelStObject* quadrangle = face->GetFirst(VyrQelStTypeFace);
  VyrQelStObject* copied = nullptr;
  ASSERT_EQ(studio.ImportObject(target, quadrangle, copied, nullptr, 1), S_OK);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetType(), VyrQelStTypeFace);
  EXPECT_EQ(target->GetNumberOf(VyrQelStTypeNode), 4);
  VyrQelStListOfObjects mine(4);
  VyrQelStListOfObjects theirs(4);
  copied->GetComposition(mine);
  quadrangle->GetComposition(theirs);
  ASSERT_EQ(mine.GetNumberOf(), 4);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(mine[i]->GetExported(), theirs[i]->GetExported()) << i;
    EXPECT_EQ(studio.FindStNode(static_cast<void*>(theirs[i]->GetExported())), mine[i]) << i;
  }
  // Again: the nodes are known and the face is found.
  VyrQelStObject* again = nullptr;
  ASSERT_EQ(studio.ImportObject(target, quadrangle, again, nullptr, 1), S_OK);
  EXPECT_EQ(again, copied);
  EXPECT_EQ(target->GetNumberOf(VyrQelStTypeNode), 4);

  // A node of the source without host node yet, copied where it is asked to stand: its host node
  // is made first, and the copy stands at it.
  VyrQelStNode* fresh = source.test.AddNode(face, 3.0, 4.0);
  const double elsewhere[3] = {5.0, 5.0, 0.0};
  VyrQel3DPointOnSupport point(elsewhere);
  VyrQelStObject* node = nullptr;
  EXPECT_EQ(studio.ImportObject(target, fresh, node, nullptr, 2), E_INVALIDARG);  // a new node needs a point
  ASSERT_EQ(studio.ImportObject(target, fresh, node, &point, 2), S_OK);
  ASSERT_NE(fresh->GetExported(), nullptr);
  EXPECT_EQ(hostMesh->GetNumberOfNodes(), 5);
  EXPECT_EQ(node->GetExported(), fresh->GetExported());
  double xyz[3];
  node->GetCenter(xyz);
  EXPECT_EQ(std::vector<double>(xyz, xyz + 3), (std::vector<double>{3.0, 4.0, 0.0}));

  // A node that its own studio does not export gets no host node: the copy fails and leaves no
  // node behind.
  VyrQelStNode* kept = source.test.AddNode(face, 6.0, 7.0);
  kept->Exportable(0);
  const int before = target->GetNumberOf(VyrQelStTypeNode);
  EXPECT_EQ(studio.ImportObject(target, kept, node, &point, 1), E_FAIL);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(target->GetNumberOf(VyrQelStTypeNode), before);
  EXPECT_EQ(hostMesh->GetNumberOfNodes(), 5);
  ExpectStudioSound(studio);
}

// A quadratic quadrangle copied from another studio of the same host mesh brings its mid nodes as
// inner nodes of its edges, each on the host node of its source.
TEST(StudioImport, AQuadraticFaceCopiedFromAnotherStudioBringsItsMidNodesOnTheirHostNodes)
{
  HostMesh host("3D");
  MeshStudio source(host);
  source.Studio().SetElementOrder(2);
  VyrIQelStPartition* made = nullptr;
  ASSERT_EQ(source.Studio().CreateWorkPartition(3, made), S_OK);
  auto* volume = static_cast<VyrQelExtIStPartition*>(made);
  source.test.MakeQuadGrid(volume, 1, 1);
  MarkExportable(volume);
  ASSERT_EQ(source.Studio().Export(0), S_OK);
  ASSERT_EQ(host.Mesh()->GetNumberOfNodes(), 8);

  MeshStudio copy(host);
  copy.Studio().SetElementOrder(2);
  VyrIQelStPartition* target = nullptr;
  ASSERT_EQ(copy.Studio().CreateWorkPartition(3, target), S_OK);
  VyrQelStObject* quadrangle = volume->GetFirst(VyrQelStTypeFace);
  VyrQelStObject* copied = nullptr;
  ASSERT_EQ(copy.Studio().ImportObject(target, quadrangle, copied, nullptr, 1), S_OK);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(target->GetNumberOf(VyrQelStTypeNode), 4);
  EXPECT_EQ(target->GetNumberOf(VyrQelStTypeIntNode), 4);
  for (VyrQelStObject* inner = volume->GetFirst(VyrQelStTypeIntNode); inner; inner = inner->GetNext())
  {
    VyrQelStNode* twin = copy.Studio().FindStNode(static_cast<void*>(inner->GetExported()));
    ASSERT_NE(twin, nullptr);
    EXPECT_TRUE(twin->IsInter());
  }
  ExpectStudioSound(copy.Studio());
  EXPECT_EQ(host.Mesh()->GetNumberOfNodes(), 8);
}

// A node that takes the place of another rebuilds the bars built on it, frozen where they were, and
// exports at once the rebuilt ones that are elements, on its own host node.
TEST(StudioExport, ANodeTakingThePlaceOfAnotherExportsTheBarsRebuiltOnIt)
{
  HostMesh host("1D");
  MeshStudio mesh(host);
  VyrQelStudioOfMesh& studio = mesh.Studio();
  VyrQelExtIStPartition1D* line = mesh.test.AddLinePartition(1);
  VyrQelStNode* a = mesh.test.AddNode(line, 0.0, 0.0);
  VyrQelStNode* b = mesh.test.AddNode(line, 1.0, 0.0);
  VyrQelStNode* c = mesh.test.AddNode(line, 2.0, 0.0);
  VyrQelStEdge* ab = mesh.test.EdgeBetween(line, a, b);
  VyrQelStEdge* bc = mesh.test.EdgeBetween(line, b, c);
  ab->Exportable(1);
  bc->Exportable(1);
  ab->Freeze(0);
  ASSERT_EQ(studio.Export(0), S_OK);
  VyrQelStNode* d = mesh.test.AddNode(line, 1.0, 0.5);
  ASSERT_EQ(studio.Export(0), S_OK);
  auto* dHost = static_cast<VyrQelNode*>(d->GetExported());
  ASSERT_NE(dHost, nullptr);

  ASSERT_EQ(d->Replace(b, 1), S_OK);
  ASSERT_EQ(d->GetNbOfSons(), 2);
  EXPECT_EQ(line->GetNumberOf(VyrQelStTypeNode), 3);
  short n = 0;
  VyrQelStObject** bars = d->GetSons(n);
  int frozen = 0;
  for (int i = 0; i < n; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_TRUE(bars[i]->IsExported());
    frozen += bars[i]->IsFrozen() ? 1 : 0;
    const auto* element = static_cast<VyrQelElement*>(bars[i]->GetExported());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(NameOf(element), "BAR");
    EXPECT_GE(element->GetLocalIndex(dHost), 0);
    EXPECT_FALSE(bars[i]->IsModified());
  }
  EXPECT_EQ(frozen, 1);
  ExpectStudioSound(studio);
}

TEST(StudioAssociativity, TheNodesOfVertexPartitionsGoToTheirCadVertices)
{
  // A box and its tessellated support.
  VyrBody_var body = VyrTestBodies::Box();
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
  VyrQelTessSupport support;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  support.SetSupport(definition);
  definition->Release();
  ASSERT_EQ(support.SetParameters(0.0, 0.05, 0.5, 0, 0.0, 3.14159265358979323846 / 4.0), S_OK);

  HostMesh host("1D");
  host.manager->SetFeature(host.part);
  {
    MeshStudio mesh(host);
    VyrQelStudioOfMesh& studio = mesh.Studio();
    studio.SetGeomSupport(&support);
    // One vertex partition with its node on each of two corners; the second one is left out.
    std::vector<VyrQelStNode*> nodes;
    for (int i = 1; i <= 2; ++i)
    {
      auto* vertex = new VyrQelExtIStPartition0D();
      vertex->SetGeometry(static_cast<VyrVertex*>(body->GetCell(0, i)), path);
      vertex->SetTag(static_cast<unsigned int>(i));
      vertex->Initialize(&studio, 0, nullptr, nullptr);
      vertex->Release();
      std::unique_ptr<VyrQelPointOnSupport> point(vertex->CreatePoint());
      point->LocateOnSupport(nullptr, 1);
      VyrQelStNode* node = nullptr;
      ASSERT_EQ(vertex->CreateNode(point.get(), node), S_OK);
      nodes.push_back(node);
      if (i == 2)
        vertex->SetNoAssociativity(1);
    }
    ASSERT_EQ(studio.Export(0), S_OK);
    ASSERT_EQ(studio.ExportAssociativity(), S_OK);

    VyrIQelAssociativity* associativity = host.manager->GetAssociativity();
    for (int i = 1; i <= 2; ++i)
    {
      SCOPED_TRACE(i);
      VyrQelListOfFEEntities entities;
      ASSERT_TRUE(SUCCEEDED(associativity->GetAssociatedEntities(path, body->GetCell(0, i), entities)));
      std::vector<VyrQelNode*> found;
      for (VyrQelFEEntities* set : entities)
        if (set && set->GetType() == VyrQelFEEntityType::Nodes)
          found.insert(found.end(), set->GetNodes(), set->GetNodes() + set->GetNumberOfEntities());
      if (i == 1)
        EXPECT_EQ(found, std::vector<VyrQelNode*>{static_cast<VyrQelNode*>(nodes[0]->GetExported())});
      else
        EXPECT_TRUE(found.empty());
    }
    studio.SetGeomSupport(nullptr);
  }
  path->Release();
}

TEST(StudioAssociativity, TheBarsOfAnEdgePartitionGoToTheirCadEdge)
{
  VyrBody_var body = VyrTestBodies::Box();
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
  VyrQelTessSupport support;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  support.SetSupport(definition);
  definition->Release();
  ASSERT_EQ(support.SetParameters(0.0, 0.05, 0.5, 0, 0.0, 3.14159265358979323846 / 4.0), S_OK);
  int nbCurves = 0;
  VyrQelTessCurve** curves = support.GetAllCurves(nbCurves);
  ASSERT_GT(nbCurves, 0);
  VyrQelTessCurve* curve = curves[0];
  ASSERT_NE(curve->GetEdge(), nullptr);

  HostMesh host("1D");
  host.manager->SetFeature(host.part);
  {
    MeshStudio mesh(host);
    VyrQelStudioOfMesh& studio = mesh.Studio();
    studio.SetGeomSupport(&support);
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(1);
    edge->Initialize(&studio, 0, nullptr, nullptr);
    edge->Release();
    edge->SetGeometry(curve);
    // Three nodes along the curve, joined by two bars.
    const int n = curve->GetNumberOfPoints();
    VyrQelStNode* nodes[3] = {};
    const int at[3] = {0, n / 2, n - 1};
    for (int i = 0; i < 3; ++i)
    {
      double xyz[3];
      curve->GetCoordinatesAt(at[i], xyz);
      ASSERT_EQ(edge->CreateNode(xyz, nodes[i], 1), S_OK);
    }
    for (int i = 0; i < 2; ++i)
      mesh.test.EdgeBetween(edge, nodes[i], nodes[i + 1])->Exportable(1);
    ASSERT_EQ(studio.Export(0), S_OK);
    ASSERT_EQ(host.Mesh()->GetNumberOfElements(), 2);
    // The export traces the processor time it took as the timer gives it.
    VyrTestExpectTimeInTimerUnit(VyrQelTraceServices::_Perfo, 0, "ExportAssociativity HRESULT:", "Cpu: ",
                                 [&] { EXPECT_EQ(studio.ExportAssociativity(), S_OK); });

    VyrQelListOfFEEntities entities;
    ASSERT_EQ(host.manager->GetAssociativity()->GetAssociatedEntities(path, curve->GetEdge(), entities), S_OK);
    int elements = 0;
    for (VyrQelFEEntities* set : entities)
      if (set && set->GetType() == VyrQelFEEntityType::Elements)
        elements += set->GetNumberOfEntities();
    EXPECT_EQ(elements, 2);
    studio.SetGeomSupport(nullptr);
  }
  path->Release();
}

TEST(EdgePartitionSizeMap, AnEdgeMeshedWithTwoEqualEdgesSetsTheirLengthAtItsMiddleNode)
{
  VyrBody_var body = VyrTestBodies::Box();
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(body.operator->(), path), S_OK);
  VyrQelTessSupport support;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  support.SetSupport(definition);
  definition->Release();
  path->Release();
  ASSERT_EQ(support.SetParameters(0.0, 0.05, 0.5, 0, 0.0, 3.14159265358979323846 / 4.0), S_OK);
  int nbCurves = 0;
  VyrQelTessCurve* curve = support.GetAllCurves(nbCurves)[0];
  const double length = curve->GetLength(-1);
  ASSERT_GT(length, 0.0);

  HostMesh host("1D");
  MeshStudio mesh(host);
  VyrQelStudioOfMesh& studio = mesh.Studio();
  studio.SetGeomSupport(&support);
  // The edge between two vertex partitions at its ends, with one node in the middle.
  VyrIQelStPartition* ends[2] = {};
  VyrQelStNode* endNodes[2] = {};
  const int points = curve->GetNumberOfPoints();
  for (int i = 0; i < 2; ++i)
  {
    double xyz[3];
    curve->GetCoordinatesAt(i == 0 ? 0 : points - 1, xyz);
    auto* vertex = new VyrQelExtIStPartition0D();
    vertex->SetGeometry(xyz, nullptr);
    vertex->SetTag(static_cast<unsigned int>(i + 1));
    vertex->Initialize(&studio, 0, nullptr, nullptr);
    vertex->Release();
    std::unique_ptr<VyrQelPointOnSupport> point(vertex->CreatePoint());
    ASSERT_EQ(vertex->CreateNode(point.get(), endNodes[i]), S_OK);
    ends[i] = vertex;
  }
  auto* edge = new VyrQelExtIStPartition1D();
  edge->SetTag(3);
  int orientations[2] = {-1, 1};
  edge->Initialize(&studio, 2, ends, orientations);
  edge->Release();
  edge->SetGeometry(curve);
  VyrQel1DPointOnSupport half(curve, 0.5 * length);
  VyrQelStNode* middle = nullptr;
  ASSERT_EQ(edge->CreateNode(&half, middle), S_OK);
  mesh.test.EdgeBetween(edge, endNodes[0], middle);
  mesh.test.EdgeBetween(edge, middle, endNodes[1]);
  edge->SetMeshState(VyrQelStMeshMeshed);

  auto* map = new VyrQelTessSizeMap(&support, 0.1, 100.0, 0.0, 0.0);
  ASSERT_EQ(edge->UpdateSizeMap(map), S_OK);
  int imposed = 0;
  map->IsSizeImposed(imposed);
  EXPECT_EQ(imposed, 2);
  VyrQel2DPointOnSupport at(&support, middle->GetCoordinates());
  at.LocateOnSupport(nullptr, 1);
  double size = 0.0;
  ASSERT_EQ(map->GetSize(&at, size), S_OK);
  EXPECT_NEAR(size, 0.5 * length, 1e-3 * length);
  EXPECT_EQ(edge->UpdateSizeMap(nullptr), E_INVALIDARG);
  map->Release();
  studio.SetGeomSupport(nullptr);
}

namespace
{
// A partition left unmarked must hold only objects that an export would leave as they are:
// unmodified, and with a host entity when they are exportable.
void ExpectMarkHolds(VyrQelExtIStPartition* partition, const char* step)
{
  SCOPED_TRACE(step);
  if (partition->MayNeedExport())
    return;
  for (const int type : {VyrQelStTypeNode, VyrQelStTypeIntNode, VyrQelStTypeEdge, VyrQelStTypeFace})
    for (VyrQelStObject* object = partition->GetFirst(type); object; object = object->GetNext())
      EXPECT_TRUE(!object->IsModified() && (object->GetExported() || !object->IsExported())) << "type " << type;
}
}  // namespace

TEST(StudioExport, OnlyThePartitionsWithAChangedObjectAreWalkedAgainAndTheHostFollowsEveryChange)
{
  HostMesh host;
  MeshStudio mesh(host);
  VyrQelStudioOfMesh& studio = mesh.Studio();
  VyrQelExtIStPartition2D* left = mesh.test.AddFacePartition(1);
  VyrQelExtIStPartition2D* right = mesh.test.AddFacePartition(2);
  std::vector<VyrQelStNode*> leftNodes = mesh.test.MakeQuadGrid(left, 2, 2);
  std::vector<VyrQelStNode*> rightNodes = mesh.test.MakeQuadGrid(right, 2, 1);
  for (VyrQelStNode* node : rightNodes)
  {
    double xyz[3];
    node->GetCoordinates(xyz);
    xyz[0] += 10.0;
    VyrQel3DPointOnSupport point(xyz);
    node->SetPosition(&point);
  }
  MarkExportable(left);
  MarkExportable(right);
  const auto check = [&](const char* step) {
    ExpectMarkHolds(left, step);
    ExpectMarkHolds(right, step);
  };
  EXPECT_TRUE(left->MayNeedExport() && right->MayNeedExport());

  ASSERT_EQ(studio.Export(0), S_OK);
  EXPECT_FALSE(left->MayNeedExport());
  EXPECT_FALSE(right->MayNeedExport());
  EXPECT_EQ(host.Mesh()->GetNumberOfNodes(), 15);
  EXPECT_EQ(host.Mesh()->GetNumberOfElements(), 6);
  check("exported");

  // A node moved on the right: only the right is marked, and its host node follows.
  VyrQelStNode* moved = rightNodes[1];
  const double target[3] = {11.0, 0.25, 0.0};
  VyrQel3DPointOnSupport point(target);
  moved->SetPosition(&point);
  EXPECT_FALSE(left->MayNeedExport());
  EXPECT_TRUE(right->MayNeedExport());
  ASSERT_EQ(studio.Export(0), S_OK);
  EXPECT_EQ(Coordinates(static_cast<VyrQelNode*>(moved->GetExported())), std::vector<double>(target, target + 3));
  check("node moved");

  // A face added on the left becomes a host element once it is exportable.
  VyrQelStFace* added =
      mesh.test.AddFace(left, {mesh.test.AddNode(left, 5, 0), mesh.test.AddNode(left, 6, 0), mesh.test.AddNode(left, 5, 1)});
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(left->MayNeedExport());
  check("face added");
  ASSERT_EQ(studio.Export(0), S_OK);
  EXPECT_EQ(added->GetExported(), nullptr);  // the face is not exportable yet
  EXPECT_FALSE(left->MayNeedExport());
  added->Exportable(1);
  EXPECT_TRUE(left->MayNeedExport());
  ASSERT_EQ(studio.Export(0), S_OK);
  EXPECT_NE(added->GetExported(), nullptr);
  EXPECT_EQ(host.Mesh()->GetNumberOfElements(), 7);
  check("face made exportable");

  // A node whose host entity is taken away gets a new one.
  VyrQelStNode* bare = leftNodes[0];
  EXPECT_FALSE(left->MayNeedExport());
  bare->SetExported(nullptr);
  EXPECT_TRUE(left->MayNeedExport());
  check("host entity taken");
  ASSERT_EQ(studio.Export(0), S_OK);
  EXPECT_NE(bare->GetExported(), nullptr);
  check("host entity made again");

  // A face removed on the right takes its host element with it.
  VyrQelStObject::Remove(right->GetFirst(VyrQelStTypeFace));
  check("face removed");
  ASSERT_EQ(studio.Export(0), S_OK);
  EXPECT_EQ(host.Mesh()->GetNumberOfElements(), 6);
  check("exported after the removal");

  // Objects put aside and brought back are walked again.
  ASSERT_EQ(studio.Export(0), S_OK);
  EXPECT_FALSE(right->MayNeedExport());
  ASSERT_EQ(right->ReleaseDiscrtRep(), S_OK);
  right->ActivateAllDiscrtReps();
  EXPECT_TRUE(right->MayNeedExport());
  ASSERT_EQ(studio.Export(0), S_OK);
  check("brought back");
  ExpectStudioSound(studio);
}

namespace
{
// Two quadrangles of the box's bottom face exported with the full associativity records: 0 when
// the records are what they should be, another value naming the first thing that is not.
int ExportQuadranglesWithFullRecords()
{
  setenv("VyrQelFullAssociativity", "1", 1);
  VyrBody_var body = VyrTestBodies::Box();
  VyrQelPath* path = nullptr;
  if (FAILED(VyrQelPathFactory::BuildFromObject(body.operator->(), path)))
    return 2;
  VyrQelTessSupport support;
  auto* definition = new VyrQelSupportDefinition(path, 0, nullptr);
  support.SetSupport(definition);
  definition->Release();
  support.SetParameters(0.0, 0.05, 0.5, 0, 0.0, 3.14159265358979323846 / 4.0);
  VyrQelTessFace* bottom = nullptr;
  int nbFaces = 0;
  VyrQelTessFace** faces = support.GetAllFaces(nbFaces);
  for (int i = 0; i < nbFaces && !bottom; ++i)
  {
    VyrMathBox box;
    faces[i]->GetBox(box);
    double l[6];
    box.GetLimits(l[0], l[1], l[2], l[3], l[4], l[5]);
    if (box.GetSize(2) < 0.5 && std::fabs(l[4] + l[5]) < 1e-6)
      bottom = faces[i];
  }
  if (!bottom)
    return 3;
  int result = 0;
  auto* surface = new VyrQelTessSurface(&support);
  surface->SetTessFaces(1, &bottom);
  HostMesh host("2D");
  host.manager->SetFeature(host.part);
  {
    MeshStudio mesh(host);
    mesh.Studio().SetGeomSupport(&support);
    // The face partition of the bottom face, on its own.
    auto* face = new VyrQelExtIStPartition2D();
    face->SetTag(1);
    face->Initialize(&mesh.Studio(), 0, nullptr, nullptr);
    face->Release();
    face->SetGeometry(surface);
    VyrQelStudioOfMesh& studio = mesh.Studio();
    double xyz[6][3] = {{2, 2, 0}, {5, 2, 0}, {8, 2, 0}, {8, 8, 0}, {5, 8, 0}, {2, 8, 0}};
    VyrQelStNode* nodes[6] = {};
    for (int i = 0; i < 6; ++i)
      face->CreateNode(xyz[i], nodes[i], 1);
    VyrQelStFace* quads[2] = {mesh.test.AddFace(face, {nodes[0], nodes[1], nodes[4], nodes[5]}),
                              mesh.test.AddFace(face, {nodes[1], nodes[2], nodes[3], nodes[4]})};
    MarkExportable(face);
    VyrHandle<VyrIQelFullAssociativity> full(host.manager->GetAssociativity());
    VyrQelFEEntities* entities = nullptr;
    int count = 0;
    VyrQelPath* const* paths = nullptr;
    VyrCell* const* cells = nullptr;
    if (FAILED(studio.Export(0)))
      result = 4;
    else if (FAILED(studio.ExportAssociativity()))
      result = 5;
    else if (!full || full->GetNumberOfRecords() != 1 || FAILED(full->GetRecord(0, entities, count, paths, cells)))
      result = 6;
    // One record: both quadrangles, which lie wholly on the bottom face, name that face alone.
    else if (count != 1 || !cells[0] || cells[0]->GetDimension() != 2 || !paths[0])
      result = 7;
    else if (!entities || entities->GetType() != VyrQelFEEntityType::Elements || entities->GetNumberOfEntities() != 2)
      result = 8;
    else
    {
      const std::set<const void*> written(entities->GetElements(), entities->GetElements() + 2);
      if (written != std::set<const void*>{quads[0]->GetExported(), quads[1]->GetExported()})
        result = 9;
    }
    studio.SetGeomSupport(nullptr);
  }
  surface->Release();
  path->Release();
  return result;
}
}  // namespace

// The switch is read once per process: the export runs in a child, which exits 0 when the records
// are right.
TEST(StudioAssociativityDeathTest, AFullRecordNamesTheCellsOfItsGeometriesWithTheirPaths)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ExportQuadranglesWithFullRecords()), testing::ExitedWithCode(0), "");
}

namespace
{
// Parametric data that records what the export tells it.
class RecordedParameters : public VyrIQelParametricData
{
public:
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (out && iid == IID_VyrIQelParametricData)
    {
      AddRef();
      *out = this;
      return S_OK;
    }
    return VyrBaseUnknown::QueryInterface(iid, out);
  }
  HRESULT Initialize(int size) override
  {
    sizes.push_back(size);
    return S_OK;
  }
  HRESULT AddPoint(unsigned int tag, VyrQelPointOnSupport*, double) override
  {
    added.insert(tag);
    return S_OK;
  }
  HRESULT RemovePoint(unsigned int tag) override
  {
    removed.insert(tag);
    return S_OK;
  }
  HRESULT GetParameters(int& count, VyrQelCUV*& records) override
  {
    count = 0;
    records = nullptr;
    return S_OK;
  }

  std::vector<int> sizes;
  std::set<unsigned int> added;
  std::set<unsigned int> removed;
};
}  // namespace

TEST(StudioExport, TheParametricDataHearsOfEveryExportedNodeAndOfEveryHostNodeDeleted)
{
  HostMesh host;
  MeshStudio mesh(host);
  VyrQelStudioOfMesh& studio = mesh.Studio();
  auto* recorded = new RecordedParameters();
  studio.SetParametricData(recorded);
  EXPECT_EQ(studio.GetParametricData(), recorded);
  VyrQelExtIStPartition2D* face = mesh.test.AddFacePartition(1);
  std::vector<VyrQelStNode*> nodes = mesh.test.MakeQuadGrid(face, 2, 1);
  MarkExportable(face);
  ASSERT_EQ(studio.Export(0), S_OK);
  // Told the number of nodes first, then the tag of each exported node.
  EXPECT_EQ(recorded->sizes, std::vector<int>{6});
  std::set<unsigned int> tags;
  for (VyrQelStNode* node : nodes)
    tags.insert(static_cast<unsigned int>(static_cast<VyrQelNode*>(node->GetExported())->GetTag()));
  EXPECT_EQ(recorded->added, tags);

  // A host node that no element uses any more goes, and the data forgets it.
  VyrQelStNode* lone = mesh.test.AddNode(face, 5, 5);
  lone->Exportable(1);
  ASSERT_EQ(studio.Export(0), S_OK);
  auto* hostNode = static_cast<VyrQelNode*>(lone->GetExported());
  ASSERT_NE(hostNode, nullptr);
  const auto tag = static_cast<unsigned int>(hostNode->GetTag());
  EXPECT_EQ(studio.DeleteExportedEntity(lone), S_OK);
  EXPECT_EQ(recorded->removed, std::set<unsigned int>{tag});

  // The studio holds its own reference, and lets it go for another or none.
  studio.SetParametricData(nullptr);
  EXPECT_EQ(studio.GetParametricData(), nullptr);
  recorded->Release();
}

TEST(StudioExport, WithTheExportOfUndoAnUndoneCreationTakesItsHostElementAtOnce)
{
  // Undoing the step that made an exported face deletes its host element without a new export.
  VyrQelMementoServices::ClearHistory();
  HostMesh host;
  MeshStudio mesh(host);
  VyrQelStudioOfMesh& studio = mesh.Studio();
  VyrQelExtIStPartition2D* face = mesh.test.AddFacePartition(1);
  mesh.test.MakeQuadGrid(face, 2, 1);
  MarkExportable(face);
  ASSERT_EQ(studio.Export(0), S_OK);
  ASSERT_EQ(host.Mesh()->GetNumberOfElements(), 2);
  ASSERT_EQ(studio.ActivateUndo(), S_OK);
  studio.SetExportUndo(1);

  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  VyrQelStFace* added = mesh.test.AddFace(
      face, {mesh.test.AddNode(face, 10, 0), mesh.test.AddNode(face, 11, 0), mesh.test.AddNode(face, 10, 1)});
  added->Exportable(1);
  ASSERT_EQ(studio.Export(0), S_OK);
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  ASSERT_EQ(host.Mesh()->GetNumberOfElements(), 3);

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  EXPECT_EQ(host.Mesh()->GetNumberOfElements(), 2);
  EXPECT_EQ(added->GetExported(), nullptr);
  ExpectStudioSound(studio);
  studio.UnActivateUndo();
  VyrQelMementoServices::ClearHistory();
}

TEST(StudioExport, ASmoothedNodeExportedAtOnceTakesItsHostNodeAlong)
{
  // Smoothing with the export flag moves the host node with the studio node; without it the host
  // node waits for the next export.
  for (const int exportFlag : {1, 0})
  {
    SCOPED_TRACE(exportFlag);
    HostMesh host;
    MeshStudio mesh(host);
    VyrQelStudioOfMesh& studio = mesh.Studio();
    VyrQelExtIStPartition2D* face = mesh.test.AddFacePartition(1);
    std::vector<VyrQelStNode*> nodes = mesh.test.MakeQuadGrid(face, 2, 2);
    MarkExportable(face);
    VyrQelStNode* centre = nodes[4];
    const double pulled[3] = {1.4, 1.3, 0.0};
    VyrQel3DPointOnSupport point(pulled);
    centre->SetPosition(&point);
    ASSERT_EQ(studio.Export(0), S_OK);
    auto* hostNode = static_cast<VyrQelNode*>(centre->GetExported());
    ASSERT_NE(hostNode, nullptr);
    ASSERT_EQ(Coordinates(hostNode), std::vector<double>(pulled, pulled + 3));

    VyrQelStSmooth smooth(&studio);
    VyrIQelCriteriaSet_var set = VyrTestMaxAngleCriteria();
    ASSERT_EQ(smooth.SetCriteriaSet(set, VyrQelStQualityEvaluator::NoSupport), S_OK);
    smooth.SetObject(centre);
    smooth.TopologicalStatus();
    ASSERT_EQ(smooth.GeometricalStatus(VyrQelStQualityEvaluator::Laplacian), VyrQelStOpValid);
    ASSERT_EQ(smooth.Execute(exportFlag), 1);
    double xyz[3];
    centre->GetCoordinates(xyz);
    ASSERT_LT(std::hypot(xyz[0] - 1.0, xyz[1] - 1.0), std::hypot(0.4, 0.3));
    if (exportFlag)
      EXPECT_EQ(Coordinates(hostNode), std::vector<double>(xyz, xyz + 3));
    else
      EXPECT_EQ(Coordinates(hostNode), std::vector<double>(pulled, pulled + 3));
    ExpectStudioSound(studio);
  }
}
