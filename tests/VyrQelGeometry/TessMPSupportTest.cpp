// A support built from an existing mesh: a grid of quadrangles beside a grid of triangles, in two
// element groups that share a column of nodes.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelNode.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessMPSupport.h"
#include "VyrQelTessMPSupportManager.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelWorkAccess.h"
#include "VyrMathBox.h"
#include "VyrSupportValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestBoundaryMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// On [0, 2] x [0, 2]: 4 unit quadrangles in one group; on [2, 4] x [0, 2]: 8 triangles in another.
struct TwoGroups
{
  TwoGroups()
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("shell", "2D", nullptr, part);
    mesh = part->GetMesh();
    mesh->CreateDomain(part, quads);
    mesh->CreateDomain(part, triangles);
    for (int j = 0; j <= 2; ++j)
      for (int i = 0; i <= 4; ++i)
      {
        const double xyz[3] = {double(i), double(j), 0.0};
        VyrQelNode* node = nullptr;
        mesh->CreateNode(part, xyz, node);
        nodes.push_back(node);
      }
    VyrIQelConnectivity* quad = VyrQelConnectivityServices::GetConnectivity("QD4");
    VyrIQelConnectivity* tria = VyrQelConnectivityServices::GetConnectivity("TR3");
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 4; ++i)
      {
        VyrQelElement* element = nullptr;
        if (i < 2)
        {
          VyrQelNode* corners[4] = {Node(i, j), Node(i + 1, j), Node(i + 1, j + 1), Node(i, j + 1)};
          mesh->CreateElement(quads, quad, 4, corners, element);
          quadElements.push_back(element);
        }
        else
        {
          VyrQelNode* lower[3] = {Node(i, j), Node(i + 1, j), Node(i + 1, j + 1)};
          VyrQelNode* upper[3] = {Node(i, j), Node(i + 1, j + 1), Node(i, j + 1)};
          mesh->CreateElement(triangles, tria, 3, lower, element);
          triangleElements.push_back(element);
          mesh->CreateElement(triangles, tria, 3, upper, element);
          triangleElements.push_back(element);
        }
      }
  }
  ~TwoGroups()
  {
    quads->Release();
    triangles->Release();
    part->Release();
    manager->Release();
  }
  VyrQelNode* Node(int i, int j) const { return nodes[static_cast<std::size_t>(j * 5 + i)]; }

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrIQelMesh* mesh = nullptr;
  VyrQelMeshDomain* quads = nullptr;
  VyrQelMeshDomain* triangles = nullptr;
  std::vector<VyrQelNode*> nodes;
  std::vector<VyrQelElement*> quadElements;
  std::vector<VyrQelElement*> triangleElements;
};

double Area(VyrQelTessSupport& support)
{
  int count = 0;
  VyrQelTessFace** faces = support.GetAllFaces(count);
  double area = 0.0;
  for (int i = 0; i < count; ++i)
    area += faces[i]->GetArea();
  return area;
}

void ExpectTheTwoGroups(VyrQelTessMPSupport& support, const TwoGroups& mesh)
{
  int faces = 0;
  support.GetAllFaces(faces);
  EXPECT_EQ(faces, 2);
  EXPECT_EQ(support.GetNumberOfNodes(), 15);  // the shared column counted once
  EXPECT_EQ(support.GetNbTriangles(), 16);
  EXPECT_NEAR(Area(support), 8.0, 1e-9);
  EXPECT_NEAR(support.GetSag2(), (2.0 * 8.0 / 16.0) / 40.0, 1e-12);
  EXPECT_EQ(support.IsOutsideGeometry(), 1);
  // Each face copies the shared nodes, under one number.
  int faceCount = 0;
  VyrQelTessFace** all = support.GetAllFaces(faceCount);
  EXPECT_EQ(all[0]->GetNumberOfNodes(), 9);
  EXPECT_EQ(all[1]->GetNumberOfNodes(), 9);
  ExpectSupportSound(support);
  (void)mesh;
}
// `value` is the node's copy in the face that copied it last: the shared column (x = 2) and the
// triangles' side in the second face, the quadrangles' side in the first.
void ExpectLatestCopy(VyrQelTessMPSupport& support, const VyrQelNode* node, void* value)
{
  auto* tess = static_cast<VyrQelTessNode*>(value);
  ASSERT_NE(tess, nullptr);
  const double* p = node->GetCoordinates();
  EXPECT_FLOAT_EQ(tess->xyz[0], static_cast<float>(p[0]));
  EXPECT_FLOAT_EQ(tess->xyz[1], static_cast<float>(p[1]));
  int faceCount = 0;
  VyrQelTessFace** faces = support.GetAllFaces(faceCount);
  ASSERT_EQ(faceCount, 2);
  const bool inSecond = tess >= faces[1]->GetNodes() && tess < faces[1]->GetNodes() + faces[1]->GetNumberOfNodes();
  EXPECT_EQ(inSecond, p[0] >= 2.0);
}
}  // namespace

TEST(TessMPSupport, GroupsBecomeFacesThatShareTheirNodeNumbers)
{
  TwoGroups mesh;
  VyrQelTessMPSupportManager manager;
  ASSERT_EQ(manager.AddSupport(mesh.part), S_OK);
  VyrQelTessMPSupport* support = manager.GetTesselatedSupport();
  ASSERT_NE(support, nullptr);
  ExpectTheTwoGroups(*support, mesh);

  // A node of both groups is put on a corner of a triangle of its first copy's face.
  VyrQelNode* shared = mesh.Node(2, 1);
  auto* point = new VyrQel2DPointOnSupport();
  ASSERT_EQ(support->LocateOnSupport(shared, point), S_OK);
  ASSERT_NE(point->GetTessFace(), nullptr);
  int faceCount = 0;
  EXPECT_EQ(point->GetTessFace(), support->GetAllFaces(faceCount)[0]);
  double xyz[3];
  point->GetGlobalCoordinates(xyz);
  EXPECT_NEAR(xyz[0], 2.0, 1e-9);
  EXPECT_NEAR(xyz[1], 1.0, 1e-9);
  EXPECT_EQ(support->LocateOnSupport(shared, point), S_FALSE);  // already located
  delete point;

  // Triangle elements have their triangle, counted after the 8 triangles of the quadrangles' face.
  for (std::size_t t = 0; t < mesh.triangleElements.size(); ++t)
  {
    int index = -1;
    VyrQelTessTriangle* triangle = support->GetTessTri(mesh.triangleElements[t], index);
    ASSERT_NE(triangle, nullptr);
    EXPECT_EQ(index, 8 + static_cast<int>(t));
  }
  int index = -1;
  EXPECT_EQ(support->GetTessTri(mesh.quadElements[0], index), nullptr);
  EXPECT_EQ(support->GetTessNode(mesh.quadElements[0]), nullptr);

  // A point of the mesh is found on the support like any other.
  const double inside[3] = {3.25, 0.5, 0.0};
  VyrQel2DPointOnSupport free(support, inside);
  EXPECT_EQ(free.LocateOnSupport(nullptr, 0), S_OK);
  EXPECT_TRUE(free.IsLocatedOnSupport());

  // An object that is no node of the mesh: the point is located from its own coordinates.
  const double onQuads[3] = {0.5, 1.5, 0.0};
  auto* loose = new VyrQel2DPointOnSupport();
  loose->SetCoordinates(onQuads);
  ASSERT_EQ(support->LocateOnSupport(mesh.quadElements[0], loose), S_OK);
  EXPECT_TRUE(loose->IsLocatedOnSupport());
  EXPECT_EQ(loose->GetTessFace(), support->GetAllFaces(faceCount)[0]);
  loose->GetGlobalCoordinates(xyz);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(xyz[k], onQuads[k], 1e-9);
  delete loose;

  // A support not built has no nodes to put a point on.
  VyrQelTessMPSupport unbuilt;
  auto* unplaced = new VyrQel2DPointOnSupport();
  EXPECT_EQ(unbuilt.LocateOnSupport(shared, unplaced), E_FAIL);
  EXPECT_FALSE(unplaced->IsLocatedOnSupport());
  delete unplaced;
}

TEST(TessMPSupport, TheNodeMapNamesEachNodesLatestCopy)
{
  TwoGroups mesh;
  VyrQelTessMPSupportManager manager;
  VyrQelMapPtrToPtr nodeMap;
  ASSERT_EQ(manager.AddSupport(mesh.part, &nodeMap), S_OK);
  VyrQelTessMPSupport* support = manager.GetTesselatedSupport();
  ASSERT_NE(support, nullptr);
  ExpectTheTwoGroups(*support, mesh);
  EXPECT_EQ(nodeMap.Count(), 15);
  for (VyrQelNode* node : mesh.nodes)
  {
    void* value = nullptr;
    ASSERT_GE(nodeMap.Lookup(node, value), 0);
    ExpectLatestCopy(*support, node, value);
  }
}

TEST(TessMPSupport, TheCallersNodeSlotNamesEachNodesLatestCopy)
{
  TwoGroups mesh;
  int stale = 0;
  for (VyrQelNode* node : mesh.nodes)
  {
    node->SetWork(7);
    node->SetWorkPointer(&stale);
  }
  VyrQelTessMPSupportManager manager;
  {
    VyrQelWorkAccess slot(mesh.mesh, VyrQelNodeWork);
    ASSERT_TRUE(slot.IsValid());
    ASSERT_EQ(manager.AddSupport(mesh.part, slot), S_OK);
  }
  VyrQelTessMPSupport* support = manager.GetTesselatedSupport();
  ASSERT_NE(support, nullptr);
  ExpectTheTwoGroups(*support, mesh);
  // The pointer marks are the build's; the integer marks are left as they were.
  for (VyrQelNode* node : mesh.nodes)
  {
    ExpectLatestCopy(*support, node, node->GetWorkPointer());
    EXPECT_EQ(node->GetWork(), 7);
  }
}

TEST(TessMPSupport, TheManagerKeepsTheFirstPartThatQualifies)
{
  TwoGroups mesh;
  VyrQelTessMPSupportManager manager;
  EXPECT_EQ(manager.AddSupport(static_cast<VyrIQelMeshPart*>(nullptr)), E_INVALIDARG);

  // A part of bars only carries no support.
  VyrIQelMeshPart* beams = nullptr;
  ASSERT_EQ(mesh.manager->CreateMeshPart("beams", "1D", nullptr, beams), S_OK);
  VyrQelMeshDomain* domain = nullptr;
  beams->GetMesh()->CreateDomain(beams, domain);
  VyrQelElement* bar = nullptr;
  VyrQelNode* ends[2] = {mesh.Node(0, 0), mesh.Node(1, 0)};
  beams->GetMesh()->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("BAR"), 2, ends, bar);
  EXPECT_EQ(manager.AddSupport(beams), S_FALSE);
  EXPECT_EQ(manager.GetTesselatedSupport(), nullptr);

  ASSERT_EQ(manager.AddSupport(mesh.part), S_OK);
  VyrQelTessMPSupport* support = manager.GetTesselatedSupport();
  EXPECT_EQ(manager.AddSupport(mesh.part), S_FALSE);
  EXPECT_EQ(manager.GetTesselatedSupport(), support);

  // A support is built once.
  VyrQelTessMPSupport again;
  VyrQelMapPtrToPtr map;
  ASSERT_EQ(again.BuildFromMeshPartWithNodeMap(mesh.part, &map), S_OK);
  EXPECT_EQ(again.BuildFromMeshPartWithNodeMap(mesh.part, &map), E_FAIL);

  // Matching: within 1e-6 a point is the node, at 1e-5 it is not.
  VyrQelNode* nodes[2] = {mesh.Node(0, 0), mesh.Node(1, 0)};
  const float points[6] = {1.0f + 5e-7f, 0.0f, 0.0f, 1e-5f, 0.0f, 0.0f};
  int match[6];
  ASSERT_EQ(again.MatchElementNodes(nodes, 2, points, 6, match), S_OK);
  EXPECT_EQ(match[0], 1);
  EXPECT_EQ(match[3], -1);
  domain->Release();
  beams->Release();
}

TEST(TessMPSupport, ASupportFromTheMeshOfABodyLocatesAsTheBodysOwn)
{
  // The bent sheet is tessellated from its CAD faces, written out as a mesh of triangles, and that
  // mesh read back as a support: both must find the same nearest points.
  VyrBody_var body = VyrTestBodies::LBracket();
  std::unique_ptr<VyrQelTessSupport> cad = VyrTestSupportOf(body, 2.0);
  ASSERT_NE(cad, nullptr);
  TwoGroups host;  // for its mesh manager only
  VyrIQelMeshPart* part = nullptr;
  ASSERT_EQ(host.manager->CreateMeshPart("copy", "2D", nullptr, part), S_OK);
  cad->StoreAsMesh(part);
  VyrQelTessMPSupportManager manager;
  ASSERT_EQ(manager.AddSupport(part), S_OK);
  VyrQelTessMPSupport* fromMesh = manager.GetTesselatedSupport();
  ASSERT_NE(fromMesh, nullptr);
  EXPECT_EQ(fromMesh->GetNbTriangles(), cad->GetNbTriangles());
  ExpectSupportSound(*cad);
  ExpectSupportSound(*fromMesh);

  const VyrMathBox extent = cad->Get3DBoundingBox(0);
  ASSERT_FALSE(extent.IsEmpty());
  const VyrMathPoint low = extent.GetLow();
  const VyrMathPoint high = extent.GetHigh();
  const double box[6] = {low[0], low[1], low[2], high[0], high[1], high[2]};
  int compared = 0;
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 6; ++j)
    {
      // Probes on a lattice over the box, a little off the sheet.
      const double probe[3] = {box[0] + (box[3] - box[0]) * i / 6.0, box[1] + (box[4] - box[1]) * j / 6.0,
                               box[2] + (box[5] - box[2]) * ((i + j) % 4) / 3.0};
      VyrQel2DPointOnSupport onCad(cad.get(), probe);
      VyrQel2DPointOnSupport onMesh(fromMesh, probe);
      double dCad = -1.0;
      double dMesh = -1.0;
      ASSERT_EQ(onCad.LocateOnSupport(&dCad, 0), S_OK);
      ASSERT_EQ(onMesh.LocateOnSupport(&dMesh, 0), S_OK);
      EXPECT_NEAR(dCad, dMesh, 1e-5);
      const double* a = onCad.GetCoordinates();
      const double* b = onMesh.GetCoordinates();
      // Equal distances may be reached at two points of a fold; the distance is what must agree.
      if (std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) < 1e-5)
        ++compared;
    }
  EXPECT_GT(compared, 40);
  part->Release();
}

// A quadrangle collapsed onto a triangle, its last two nodes on one place: the last node takes the
// point over, and the point left without node is a point of the element's own, a tess node with a
// number of its own that the element names.
TEST(TessMPSupport, APointOfAnElementThatNoNodeTakesIsTheElementsOwnNode)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("collapsed", "2D", nullptr, part);
  VyrIQelMesh* mesh = part->GetMesh();
  VyrQelMeshDomain* domain = nullptr;
  mesh->CreateDomain(part, domain);
  const double points[4][3] = {{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, 1, 0}};
  VyrQelNode* nodes[4] = {};
  for (int i = 0; i < 4; ++i)
    mesh->CreateNode(part, points[i], nodes[i]);
  VyrQelElement* element = nullptr;
  ASSERT_EQ(
      mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity("QD4"), 4, nodes, element),
      S_OK);

  VyrQelTessMPSupport support;
  ASSERT_EQ(support.BuildFromMeshPartWithNodeMap(part, nullptr), S_OK);
  EXPECT_EQ(support.GetNumberOfNodes(), 4);
  const VyrQelTessNode* own = support.GetTessNode(element);
  ASSERT_NE(own, nullptr);
  EXPECT_FLOAT_EQ(own->xyz[0], 0.5f);
  EXPECT_FLOAT_EQ(own->xyz[1], 1.0f);
  EXPECT_EQ(own->number, 3);  // made after the copies of the three nodes met before it
  EXPECT_EQ(support.GetTessNode(nodes[2]), nullptr);
  domain->Release();
  part->Release();
  manager->Release();
}
