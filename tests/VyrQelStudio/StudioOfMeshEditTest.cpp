// The studio that edits an existing mesh: how the host makes it, what it sets up, and the
// association of the edited elements, sides and corner nodes with the plate's face, edges and
// vertices once the edition is exported; and the support built over the mesh part that a studio's
// nodes can go over to and come back from.
#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrEQelStudioOfMeshEdit.h"
#include "VyrEQelStudioSupportManager.h"
#include "VyrHostOptions.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathBox.h"
#include "VyrObject.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStMeshEditingServices.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioPartitionManager.h"
#include "VyrStudioValidator.h"
#include "VyrTestBodies.h"
#include "VyrTestOpenStudio.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The plate 100 × 50 in z = 0 as the geometry of a 2D mesh part.
struct PlatePart
{
  PlatePart()
  {
    VyrQelPathFactory::BuildFromObject(body.operator->(), path);
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("plate", "2D", nullptr, part);
    part->SetSupport(path);
  }
  ~PlatePart()
  {
    part->Release();
    manager->Release();
    if (path)
      path->Release();
  }
  PlatePart(const PlatePart&) = delete;
  PlatePart& operator=(const PlatePart&) = delete;

  // The first cell of the dimension whose box passes the test.
  VyrCell* Cell(int dimension, const std::function<bool(const VyrMathBox&)>& test) const
  {
    for (int i = 1; i <= body->GetNumberOfCells(dimension); ++i)
    {
      VyrMathBox box;
      body->GetCell(dimension, i)->GetBoundingBox(box);
      if (test(box))
        return body->GetCell(dimension, i);
    }
    return nullptr;
  }

  // How many entities of the kind the host associates with the cell.
  int Associated(VyrCell* cell, VyrQelFEEntityType type) const
  {
    VyrQelListOfFEEntities entities;
    if (FAILED(manager->GetAssociativity()->GetAssociatedEntities(path, cell, entities)))
      return -1;
    int count = 0;
    for (VyrQelFEEntities* set : entities)
      if (set && set->GetType() == type)
        count += set->GetNumberOfEntities();
    return count;
  }

  VyrBody_var body = VyrTestBodies::Plate();
  VyrQelPath* path = nullptr;
  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
};

// A face partition of nx × ny unit squares, every square exported into the studio's mesh part; none
// when the export fails.
VyrQelExtIStPartition2D* ExportedQuadGrid(VyrTestStudio& test, int nx, int ny)
{
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  test.MakeQuadGrid(face, nx, ny);
  for (VyrQelStObject* quad = face->GetFirst(VyrQelStTypeFace); quad; quad = quad->GetNext())
    quad->Exportable(1);
  return test.studio->Export(0) == S_OK ? face : nullptr;
}
}  // namespace

TEST(StudioOfMeshEdit, TheHostMakesItAndItSetsUpItsManagersOnce)
{
  auto* host = new VyrObject("VyrQelStudioMeshEdit");
  VyrIQelStudio* studio = nullptr;
  ASSERT_EQ(host->QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&studio)), S_OK);
  host->Release();
  ASSERT_NE(dynamic_cast<VyrEQelStudioOfMeshEdit*>(studio), nullptr);

  PlatePart plate;
  ASSERT_EQ(studio->Initialize(plate.part, nullptr), S_OK);
  EXPECT_EQ(studio->Initialize(plate.part, nullptr), S_FALSE);
  EXPECT_EQ(studio->GetDimension(), 2);
  ASSERT_NE(studio->GetSpecManager(), nullptr);
  EXPECT_NE(studio->GetSpecManager()->GetBoundaryMesh(), nullptr);
  EXPECT_NE(dynamic_cast<VyrQelStudioPartitionManager*>(studio->GetPartitionManager()), nullptr);
  EXPECT_EQ(studio->BuildGeomSupport(nullptr), E_INVALIDARG);
  // Nothing exported yet.
  EXPECT_EQ(studio->UpdateAssociativity(), S_FALSE);
  EXPECT_EQ(studio->Remove(), S_OK);
  studio->Release();
}

TEST(StudioOfMeshEdit, AnEditedGridIsAssociatedWithTheFaceAndItsOuterSidesWithTheEdges)
{
  PlatePart plate;
  plate.part->AddRef();
  VyrTestStudio test(new VyrEQelStudioOfMeshEdit(), plate.part);
  test.studio->SetMeshSize(1.0);  // the association tolerance is a tenth of it
  // Unit squares over [0, 4] × [0, 2], in the plate's corner at the origin.
  VyrQelExtIStPartition2D* face = ExportedQuadGrid(test, 4, 2);
  ASSERT_NE(face, nullptr);
  ASSERT_EQ(plate.manager->GetMesh()->GetNumberOfElements(), 8);

  ASSERT_EQ(test.studio->UpdateAssociativity(), S_OK);
  VyrCell* plateFace = plate.body->GetCell(2, 1);
  VyrCell* bottom = plate.Cell(1, [](const VyrMathBox& box) {
    return box.GetSize(1) < 0.5 && box.GetSize(0) > 1.0 && box.IsContaining(VyrMathPoint(50, 0, 0), 1e-6);
  });
  VyrCell* left = plate.Cell(1, [](const VyrMathBox& box) {
    return box.GetSize(0) < 0.5 && box.IsContaining(VyrMathPoint(0, 25, 0), 1e-6);
  });
  VyrCell* origin = plate.Cell(0, [](const VyrMathBox& box) { return box.IsContaining(VyrMathPoint(0, 0, 0), 1e-6); });
  ASSERT_TRUE(plateFace && bottom && left && origin);
  EXPECT_EQ(plate.Associated(plateFace, VyrQelFEEntityType::Elements), 8);
  // The sides along y = 0 and x = 0; the inner sides are shared by two edited squares.
  EXPECT_EQ(plate.Associated(bottom, VyrQelFEEntityType::Edges), 4);
  EXPECT_EQ(plate.Associated(left, VyrQelFEEntityType::Edges), 2);
  EXPECT_EQ(plate.Associated(origin, VyrQelFEEntityType::Nodes), 1);

  // The edition's record is closed.
  EXPECT_EQ(test.studio->UpdateAssociativity(), S_FALSE);
}

TEST(StudioOfMeshEdit, AnExportedElementRemovedLaterLeavesTheEditionsRecord)
{
  PlatePart plate;
  plate.part->AddRef();
  VyrTestStudio test(new VyrEQelStudioOfMeshEdit(), plate.part);
  test.studio->SetMeshSize(1.0);
  VyrQelExtIStPartition2D* face = ExportedQuadGrid(test, 4, 2);
  ASSERT_NE(face, nullptr);

  // Every square goes before the edition is associated: nothing of it is left to associate.
  while (VyrQelStObject* quad = face->GetFirst(VyrQelStTypeFace))
    ASSERT_EQ(VyrQelStObject::Remove(quad), S_OK);
  EXPECT_EQ(plate.manager->GetMesh()->GetNumberOfElements(), 0);
  EXPECT_EQ(test.studio->UpdateAssociativity(), S_FALSE);
}

TEST(StudioSupportManager, TheMesherObjectAnswersItAndAMissingSupportIsNeverActivated)
{
  auto* host = new VyrObject("VyrQelTopologyMesher");
  VyrIQelStudioSupportManager* manager = nullptr;
  ASSERT_EQ(host->QueryInterface(IID_VyrIQelStudioSupportManager, reinterpret_cast<void**>(&manager)), S_OK);
  ASSERT_NE(dynamic_cast<VyrEQelStudioSupportManager*>(manager), nullptr);
  EXPECT_EQ(manager->SetActiveSupport(1), S_FALSE);  // nothing built yet
  EXPECT_EQ(manager->SetActiveSupport(2), S_FALSE);
  // A mesher without studio and no mesh part: nothing to build on.
  EXPECT_EQ(manager->Initialize(nullptr), S_OK);
  EXPECT_EQ(manager->SetActiveSupport(1), S_FALSE);
  EXPECT_EQ(manager->Remove(), S_OK);
  manager->Release();
  host->Release();
}

namespace
{
// Every node of the studio that has a point on support, with its point and its coordinates.
struct NodePlace
{
  VyrQelStNode* node;
  VyrQelPointOnSupport* position;
  std::array<double, 3> xyz;
};
std::vector<NodePlace> NodePlaces(VyrIQelStudio* studio)
{
  std::vector<NodePlace> places;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    {
      auto* node = static_cast<VyrQelStNode*>(object);
      if (VyrQelPointOnSupport* position = node->GetPosition())
      {
        const double* xyz = node->GetCoordinates();
        places.push_back({node, position, {xyz[0], xyz[1], xyz[2]}});
      }
    }
  return places;
}

// Whether every node stands where it stood, on the given support and not on the other.
void ExpectNodesOn(VyrIQelStudio* studio, const std::vector<NodePlace>& before, const VyrQelTessSupport* support,
                   const VyrQelTessSupport* other)
{
  const std::vector<NodePlace> now = NodePlaces(studio);
  ASSERT_EQ(now.size(), before.size());
  for (std::size_t i = 0; i < now.size(); ++i)
  {
    EXPECT_EQ(now[i].node, before[i].node);
    EXPECT_EQ(now[i].position->CheckSupport(support), 0) << i;
    if (other)
    {
      EXPECT_NE(now[i].position->CheckSupport(other), 0) << i;
    }
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(now[i].xyz[static_cast<std::size_t>(k)], before[i].xyz[static_cast<std::size_t>(k)], 1e-9) << i;
  }
}
}  // namespace

TEST(StudioSupportManager, TheNodesGoOverToTheSupportBuiltOnTheMeshAndBackWhereTheyStand)
{
  VyrHostOptions options;
  options.Size = 10.0;
  const VyrBody_var body = VyrTestBodies::Plate();
  VyrTestOpenStudio meshed(body.Get(), options);
  ASSERT_NE(meshed.studio, nullptr);
  VyrIQelStudio* studio = meshed.studio;
  VyrQelTessSupport* own = studio->GetGeomSupport();
  ASSERT_NE(own, nullptr);
  const std::vector<NodePlace> before = NodePlaces(studio);
  ASSERT_GT(before.size(), 4u);
  ExpectNodesOn(studio, before, own, nullptr);

  VyrIQelStudioSupportManager_var manager(studio);
  ASSERT_TRUE(manager);
  VyrHandle<VyrIQelMeshPart> part(studio->GetBase());
  ASSERT_TRUE(part);
  ASSERT_EQ(manager->Initialize(part), S_OK);
  ASSERT_EQ(manager->SetActiveSupport(1), S_OK);
  VyrQelTessSupport* built = studio->GetGeomSupport();
  ASSERT_NE(built, nullptr);
  EXPECT_NE(built, own);
  ExpectNodesOn(studio, before, built, own);
  EXPECT_EQ(manager->SetActiveSupport(1), S_FALSE);  // already there
  EXPECT_EQ(manager->SetActiveSupport(2), S_FALSE);

  ASSERT_EQ(manager->SetActiveSupport(0), S_OK);
  EXPECT_EQ(studio->GetGeomSupport(), own);
  ExpectNodesOn(studio, before, own, built);
  EXPECT_TRUE(StudioIsSound(*studio));

  // Removing the manager while the built support is active brings the nodes home first.
  ASSERT_EQ(manager->SetActiveSupport(1), S_OK);
  ASSERT_EQ(manager->Remove(), S_OK);
  EXPECT_EQ(studio->GetGeomSupport(), own);
  ExpectNodesOn(studio, before, own, built);
  EXPECT_EQ(manager->SetActiveSupport(1), S_FALSE);  // nothing built any more

  // The editing services do the same around an edit: built when forced, taken back after.
  unsigned char made = 0;
  ASSERT_EQ(VyrQelStMeshEditingServices::BuildMeshSupport(studio, 1, made), S_OK);
  EXPECT_EQ(made, 1);
  EXPECT_NE(studio->GetGeomSupport(), own);
  ASSERT_EQ(VyrQelStMeshEditingServices::RemovedMeshSupport(studio), S_OK);
  EXPECT_EQ(studio->GetGeomSupport(), own);
  ExpectNodesOn(studio, before, own, nullptr);
  EXPECT_EQ(VyrQelStMeshEditingServices::BuildMeshSupport(nullptr, 1, made), E_INVALIDARG);
  EXPECT_EQ(made, 0);
}

TEST(StudioOfMeshEdit, AQuadraticGridGetsItsMidNodesAtTheMiddleOfTheEdges)
{
  PlatePart plate;
  plate.part->AddRef();
  VyrTestStudio test(new VyrEQelStudioOfMeshEdit(), plate.part);
  test.studio->SetElementOrder(2);
  VyrQelExtIStPartition2D* face = ExportedQuadGrid(test, 2, 1);
  ASSERT_NE(face, nullptr);
  VyrIQelMesh* mesh = plate.manager->GetMesh();
  EXPECT_EQ(mesh->GetNumberOfNodes(), 6 + 7);  // corners and one node an edge
  ASSERT_EQ(mesh->GetNumberOfElements(), 2);
  for (VyrQelMeshDomain* domain = mesh->GetFirstDomain(); domain; domain = domain->GetNext())
    for (VyrQelElement* element : domain->GetElements())
    {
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
  ExpectStudioSound(*test.studio);
}
