// The partitions of a studio of mesh rebuilt from its exported mesh: one face partition per
// connected patch, its boundary loops cut where loops touch into edge partitions, and a vertex
// partition at each such node.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelElement.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioPartitionManager.h"
#include "VyrStudioValidator.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudio.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
struct EditedMesh : VyrTestPartStudio
{
  EditedMesh() : VyrTestPartStudio("patch") {}

  // Exports the faces made so far into the host mesh.
  void Export()
  {
    for (VyrQelStObject* quad = face->GetFirst(VyrQelStTypeFace); quad; quad = quad->GetNext())
      quad->Exportable(1);
    ASSERT_EQ(test->studio->Export(0), S_OK);
  }

  std::array<int, 4> PartitionsByDimension() const
  {
    std::array<int, 4> counts{};
    for (VyrIQelStPartition* p = test->studio->GetFirstPartition(); p; p = p->GetNext())
      ++counts[static_cast<std::size_t>(p->GetDimension())];
    return counts;
  }
};

int CountObjects(VyrQelStudioBase& studio, int dimension, int type)
{
  int count = 0;
  for (VyrIQelStPartition* p = studio.GetFirstPartition(); p; p = p->GetNext())
    if (p->GetDimension() == dimension)
      count += p->GetNumberOf(type);
  return count;
}
}  // namespace

TEST(StudioPartitionManager, AGridBecomesOneFaceInsideOneClosedEdge)
{
  EditedMesh mesh;
  mesh.test->MakeQuadGrid(mesh.face, 3, 3);
  mesh.Export();
  const int elements = mesh.manager->GetMesh()->GetNumberOfElements();
  ASSERT_EQ(elements, 9);

  auto* manager = new VyrQelStudioPartitionManager();
  EXPECT_EQ(manager->CreatePartitions(), E_UNEXPECTED);
  EXPECT_EQ(manager->SetStudio(nullptr), E_FAIL);
  ASSERT_EQ(manager->SetStudio(mesh.test->studio), S_OK);
  EXPECT_EQ(manager->SetStudio(mesh.test->studio), S_FALSE);

  // Mode 0 keeps the partitions as they are.
  ASSERT_EQ(manager->CreatePartitions(), S_OK);
  EXPECT_EQ(manager->CreatePartitions(), S_FALSE);
  EXPECT_EQ((mesh.PartitionsByDimension()), (std::array<int, 4>{0, 0, 1, 0}));

  manager->SetMode(1);
  ASSERT_EQ(manager->Invalidate(), S_OK);
  ASSERT_EQ(manager->CreatePartitions(), S_OK);
  EXPECT_EQ((mesh.PartitionsByDimension()), (std::array<int, 4>{0, 1, 1, 0}));
  VyrQelStudioBase& studio = *mesh.test->studio;
  EXPECT_EQ(CountObjects(studio, 2, VyrQelStTypeFace), 9);
  EXPECT_EQ(CountObjects(studio, 1, VyrQelStTypeEdge), 12);  // the grid's boundary
  for (VyrIQelStPartition* p = studio.GetFirstPartition(); p; p = p->GetNext())
  {
    EXPECT_EQ(manager->GetPartition(p->GetTag()), p);  // each found by its tag
    if (p->GetDimension() == 1)
    {
      unsigned int n = 7;
      p->GetFathers(n);
      EXPECT_EQ(n, 0u);  // a closed loop without corner
    }
  }
  // The rebuilt partitions stand on the same host mesh.
  EXPECT_EQ(mesh.manager->GetMesh()->GetNumberOfElements(), elements);
  EXPECT_EQ(manager->GetNewTag(1), 0u);
  ExpectStudioSound(studio);
  manager->Remove();
  EXPECT_EQ(manager->GetPartition(studio.GetFirstPartition()->GetTag()), nullptr);  // no studio any more
  manager->Release();
}

TEST(StudioPartitionManager, TwoSquaresTouchingAtANodeGetAVertexThere)
{
  EditedMesh mesh;
  VyrTestStudio& test = *mesh.test;
  VyrQelStNode* shared = test.AddNode(mesh.face, 1, 1);
  test.AddFace(mesh.face, {test.AddNode(mesh.face, 0, 0), test.AddNode(mesh.face, 1, 0), shared,
                           test.AddNode(mesh.face, 0, 1)});
  test.AddFace(mesh.face, {shared, test.AddNode(mesh.face, 2, 1), test.AddNode(mesh.face, 2, 2),
                           test.AddNode(mesh.face, 1, 2)});
  mesh.Export();

  auto* manager = new VyrQelStudioPartitionManager();
  ASSERT_EQ(manager->SetStudio(test.studio), S_OK);
  manager->SetMode(1);
  ASSERT_EQ(manager->CreatePartitions(), S_OK);
  EXPECT_EQ((mesh.PartitionsByDimension()), (std::array<int, 4>{1, 2, 2, 0}));
  EXPECT_EQ(CountObjects(*test.studio, 1, VyrQelStTypeEdge), 8);
  // Each edge starts and ends at the vertex where the squares touch.
  for (VyrIQelStPartition* p = test.studio->GetFirstPartition(); p; p = p->GetNext())
    if (p->GetDimension() == 1)
    {
      unsigned int n = 0;
      VyrIQelStPartition** fathers = p->GetFathers(n);
      ASSERT_EQ(n, 2u);
      EXPECT_EQ(fathers[0], fathers[1]);
      EXPECT_EQ(fathers[0]->GetDimension(), 0);
    }
  manager->Remove();
  manager->Release();
}

TEST(StudioPartitionManager, ALoopTouchedAtTwoNodesIsCutInTwoBetweenThem)
{
  // A square touched at two of its corners by two other squares: its loop has two corners and is
  // cut into the two segments between them; each other square's loop starts and ends at its one.
  EditedMesh mesh;
  VyrTestStudio& test = *mesh.test;
  VyrQelStNode* top = test.AddNode(mesh.face, 1, 1);
  VyrQelStNode* bottom = test.AddNode(mesh.face, 1, 0);
  test.AddFace(mesh.face, {test.AddNode(mesh.face, 0, 0), bottom, top, test.AddNode(mesh.face, 0, 1)});
  test.AddFace(mesh.face, {top, test.AddNode(mesh.face, 2, 1), test.AddNode(mesh.face, 2, 2),
                           test.AddNode(mesh.face, 1, 2)});
  test.AddFace(mesh.face, {test.AddNode(mesh.face, 1, -1), test.AddNode(mesh.face, 2, -1),
                           test.AddNode(mesh.face, 2, 0), bottom});
  mesh.Export();

  auto* manager = new VyrQelStudioPartitionManager();
  ASSERT_EQ(manager->SetStudio(test.studio), S_OK);
  manager->SetMode(1);
  ASSERT_EQ(manager->CreatePartitions(), S_OK);
  EXPECT_EQ((mesh.PartitionsByDimension()), (std::array<int, 4>{2, 4, 3, 0}));
  EXPECT_EQ(CountObjects(*test.studio, 1, VyrQelStTypeEdge), 12);
  int around = 0;
  std::multiset<int> betweenEdges;
  for (VyrIQelStPartition* p = test.studio->GetFirstPartition(); p; p = p->GetNext())
    if (p->GetDimension() == 1)
    {
      unsigned int n = 0;
      VyrIQelStPartition** fathers = p->GetFathers(n);
      ASSERT_EQ(n, 2u);
      if (fathers[0] == fathers[1])
      {
        ++around;
        EXPECT_EQ(p->GetNumberOf(VyrQelStTypeEdge), 4);
      }
      else
        betweenEdges.insert(p->GetNumberOf(VyrQelStTypeEdge));
    }
  EXPECT_EQ(around, 2);
  EXPECT_EQ(betweenEdges, (std::multiset<int>{1, 3}));  // the side between the two corners, and the rest
  ExpectStudioSound(*test.studio);
  manager->Remove();
  manager->Release();
}

TEST(StudioPartitionManager, AQuadraticGridKeepsTheMidNodesOfItsBoundary)
{
  // In a studio of order 2 each boundary edge is rebuilt from three tags, its mid-side node (which
  // the work copy of the mesh does not hold) an inner node of the edge.
  EditedMesh mesh;
  VyrQelStudioBase& studio = *mesh.test->studio;
  studio.SetElementOrder(2);
  mesh.test->MakeQuadGrid(mesh.face, 2, 2);
  mesh.Export();
  const int nodes = mesh.manager->GetMesh()->GetNumberOfNodes();
  ASSERT_EQ(nodes, 9 + 12);  // corners and one node an edge

  auto* manager = new VyrQelStudioPartitionManager();
  ASSERT_EQ(manager->SetStudio(mesh.test->studio), S_OK);
  manager->SetMode(1);
  ASSERT_EQ(manager->CreatePartitions(), S_OK);
  EXPECT_EQ((mesh.PartitionsByDimension()), (std::array<int, 4>{0, 1, 1, 0}));
  EXPECT_EQ(CountObjects(studio, 2, VyrQelStTypeFace), 4);
  EXPECT_EQ(CountObjects(studio, 1, VyrQelStTypeEdge), 8);
  for (VyrIQelStPartition* p = studio.GetFirstPartition(); p; p = p->GetNext())
    if (p->GetDimension() == 1)
      for (VyrQelStObject* edge = p->GetFirst(VyrQelStTypeEdge); edge; edge = edge->GetNext())
      {
        const VyrQelStObject* inner = edge->GetInter();
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->GetPartition(), p);
      }
  EXPECT_EQ(mesh.manager->GetMesh()->GetNumberOfNodes(), nodes);
  ExpectStudioSound(studio);
  // Closing the edit exports the rebuilt faces again: the host mesh keeps its mid-side nodes and
  // gains none.
  for (VyrIQelStPartition* p = studio.GetFirstPartition(); p; p = p->GetNext())
    if (p->GetDimension() == 2)
      for (VyrQelStObject* quad = p->GetFirst(VyrQelStTypeFace); quad; quad = quad->GetNext())
      {
        quad->Exportable(1);
        quad->Modified();
      }
  ASSERT_EQ(studio.Export(0), S_OK);
  EXPECT_EQ(mesh.manager->GetMesh()->GetNumberOfNodes(), nodes);
  EXPECT_EQ(mesh.manager->GetMesh()->GetNumberOfElements(), 4);
  for (VyrQelMeshDomain* domain = mesh.manager->GetMesh()->GetFirstDomain(); domain;
       domain = domain->GetNext())
    for (VyrQelElement* element : domain->GetElements())
      EXPECT_EQ(element->GetNumberOfNodes(), 8);
  manager->Remove();
  manager->Release();
}
