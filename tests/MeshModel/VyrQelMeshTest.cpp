// The host mesh: nodes and elements created in a mesh part, found by tag, deleted, and linked.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshListener.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFEEntitiesMeshEdit.h"
#include "VyrQelFEEntityType.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshElementIter.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelMeshPartServicesPrivate.h"
#include "VyrQelNode.h"
#include "VyrQelWorkAccess.h"

#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{
// A grid of n x n unit quadrangles in the plane z = 0, in one domain of one "2D" part.
struct Grid
{
  explicit Grid(int n) : size(n)
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("plate", "2D", nullptr, part);
    mesh = part->GetMesh();
    mesh->CreateDomain(part, domain);
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
      {
        const double xyz[3] = {double(i), double(j), 0.0};
        VyrQelNode* node = nullptr;
        mesh->CreateNode(part, xyz, node);
        nodes.push_back(node);
      }
    VyrIQelConnectivity* quad = VyrQelConnectivityServices::GetConnectivity("QD4");
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
      {
        VyrQelNode* corners[4] = {Node(i, j), Node(i + 1, j), Node(i + 1, j + 1), Node(i, j + 1)};
        VyrQelElement* element = nullptr;
        mesh->CreateElement(domain, quad, 4, corners, element);
        elements.push_back(element);
      }
  }
  ~Grid()
  {
    domain->Release();
    part->Release();
    manager->Release();
  }
  VyrQelNode* Node(int i, int j) const { return nodes[static_cast<std::size_t>(j * (size + 1) + i)]; }
  VyrQelElement* Element(int i, int j) const { return elements[static_cast<std::size_t>(j * size + i)]; }

  std::vector<VyrQelElement*> Linked(const VyrQelNode* node) const
  {
    std::vector<VyrQelElement*> linked(static_cast<std::size_t>(node->GetNumberOfLinkedElements()));
    node->GetLinkedElements(linked.data());
    return linked;
  }

  int size;
  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrIQelMesh* mesh = nullptr;
  VyrQelMeshDomain* domain = nullptr;
  std::vector<VyrQelNode*> nodes;
  std::vector<VyrQelElement*> elements;
};
}  // namespace

TEST(Mesh, NodesAreFoundByTagAndLinkedToTheirElements)
{
  Grid grid(2);
  EXPECT_EQ(grid.mesh->GetNumberOfNodes(), 9);
  EXPECT_EQ(grid.mesh->GetNumberOfElements(), 4);
  for (VyrQelNode* node : grid.nodes)
    EXPECT_EQ(grid.mesh->FindNode(node->GetTag()), node);
  EXPECT_EQ(grid.mesh->FindNode(0), nullptr);
  EXPECT_EQ(grid.mesh->FindNode(10), nullptr);

  // The middle node is used by all four quadrangles, in creation order; a corner by one.
  const std::vector<VyrQelElement*> middle = grid.Linked(grid.Node(1, 1));
  EXPECT_EQ(middle, grid.elements);
  EXPECT_EQ(grid.Linked(grid.Node(0, 0)), std::vector<VyrQelElement*>{grid.Element(0, 0)});
  EXPECT_EQ(grid.Linked(grid.Node(1, 0)),
            (std::vector<VyrQelElement*>{grid.Element(0, 0), grid.Element(1, 0)}));

  std::vector<VyrQelNode*> asked = {grid.Node(1, 1), grid.Node(0, 0)};
  std::vector<int> offsets;
  std::vector<VyrQelElement*> linked;
  ASSERT_EQ(VyrQelMeshModelServices::ComputeLinkedElementsOfNodes(asked, offsets, linked), S_OK);
  EXPECT_EQ(offsets, (std::vector<int>{0, 4, 5}));
  EXPECT_EQ(linked[4], grid.Element(0, 0));

  EXPECT_EQ(grid.Element(1, 1)->GetMeshPart(), grid.part);
  EXPECT_EQ(grid.Node(2, 2)->GetMesh(), grid.mesh);
  int walked = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(grid.part))
    EXPECT_EQ(element, grid.elements[static_cast<std::size_t>(walked++)]);
  EXPECT_EQ(walked, 4);
  int nodesWalked = 0;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(grid.part))
    EXPECT_EQ(node, grid.nodes[static_cast<std::size_t>(nodesWalked++)]);
  EXPECT_EQ(nodesWalked, 9);
}

TEST(Mesh, DeletionUnlinksAndNodesInUseStay)
{
  Grid grid(2);
  const unsigned stamp = grid.domain->GetStamp();
  VyrQelNode* corner = grid.Node(2, 2);
  EXPECT_EQ(grid.mesh->DeleteNode(corner), E_FAIL);  // still used by the last quadrangle

  ASSERT_EQ(grid.mesh->DeleteElement(grid.Element(1, 1)), S_OK);
  EXPECT_NE(grid.domain->GetStamp(), stamp);
  EXPECT_EQ(grid.mesh->GetNumberOfElements(), 3);
  EXPECT_EQ(grid.domain->GetNumberOfElements(), 3);
  EXPECT_EQ(grid.Linked(grid.Node(1, 1)),
            (std::vector<VyrQelElement*>{grid.Element(0, 0), grid.Element(1, 0), grid.Element(0, 1)}));
  EXPECT_EQ(corner->GetNumberOfLinkedElements(), 0);

  // A new element on the middle node joins its uses after the ones left, whichever went last.
  VyrQelNode* triangle[3] = {grid.Node(1, 1), grid.Node(2, 1), grid.Node(1, 2)};
  VyrQelElement* added = nullptr;
  ASSERT_EQ(grid.mesh->CreateElement(grid.domain, VyrQelConnectivityServices::GetConnectivity("TR3"), 3, triangle,
                                     added),
            S_OK);
  EXPECT_EQ(grid.Linked(grid.Node(1, 1)),
            (std::vector<VyrQelElement*>{grid.Element(0, 0), grid.Element(1, 0), grid.Element(0, 1), added}));
  EXPECT_EQ(grid.Linked(grid.Node(1, 2)), (std::vector<VyrQelElement*>{grid.Element(0, 1), added}));
  ASSERT_EQ(grid.mesh->DeleteElement(added), S_OK);

  const int tag = corner->GetTag();
  ASSERT_EQ(grid.mesh->DeleteNode(corner), S_OK);
  EXPECT_EQ(grid.mesh->FindNode(tag), nullptr);
  EXPECT_EQ(grid.mesh->GetNumberOfNodes(), 8);

  // Tags are not reused.
  const double xyz[3] = {5, 5, 5};
  VyrQelNode* fresh = nullptr;
  ASSERT_EQ(grid.mesh->CreateNode(grid.part, xyz, fresh), S_OK);
  EXPECT_EQ(fresh->GetTag(), 10);
}

TEST(Mesh, BadCreationsLeaveNothing)
{
  Grid grid(1);
  VyrIQelConnectivity* triangle = VyrQelConnectivityServices::GetConnectivity("TR3");
  VyrQelNode* three[3] = {grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1)};
  VyrQelElement* element = grid.Element(0, 0);
  EXPECT_EQ(grid.mesh->CreateElement(grid.domain, triangle, 2, three, element), E_INVALIDARG);
  EXPECT_EQ(element, nullptr);
  EXPECT_EQ(grid.mesh->CreateElement(nullptr, triangle, 3, three, element), E_INVALIDARG);
  EXPECT_EQ(grid.mesh->CreateElement(grid.domain, nullptr, 3, three, element), E_INVALIDARG);

  // A node of another manager's mesh is not a node of this one.
  Grid other(1);
  VyrQelNode* foreign[3] = {grid.Node(0, 0), other.Node(1, 0), grid.Node(1, 1)};
  EXPECT_EQ(grid.mesh->CreateElement(grid.domain, triangle, 3, foreign, element), E_INVALIDARG);
  EXPECT_FALSE(grid.mesh->Contains(other.Node(1, 0)));
  EXPECT_EQ(grid.mesh->GetNumberOfElements(), 1);
  EXPECT_EQ(other.Node(1, 0)->GetNumberOfLinkedElements(), 1);

  // A degenerate triangle that names a node twice is linked to it once.
  VyrQelNode* collapsed[3] = {grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 0)};
  ASSERT_EQ(grid.mesh->CreateElement(grid.domain, triangle, 3, collapsed, element), S_OK);
  EXPECT_EQ(grid.Node(1, 0)->GetNumberOfLinkedElements(), 2);
  ASSERT_EQ(grid.mesh->DeleteElement(element), S_OK);
  EXPECT_EQ(grid.Node(1, 0)->GetNumberOfLinkedElements(), 1);
}

TEST(Mesh, ClearingAPartDeletesItsMeshOnly)
{
  Grid grid(2);
  VyrIQelMeshPart* beams = nullptr;
  ASSERT_EQ(grid.manager->CreateMeshPart("beams", "1D", nullptr, beams), S_OK);
  VyrQelMeshDomain* beamDomain = nullptr;
  grid.mesh->CreateDomain(beams, beamDomain);
  VyrQelNode* ends[2] = {grid.Node(0, 0), grid.Node(2, 2)};
  VyrQelElement* bar = nullptr;
  ASSERT_EQ(
      grid.mesh->CreateElement(beamDomain, VyrQelConnectivityServices::GetConnectivity("BAR"), 2, ends, bar),
      S_OK);

  ASSERT_EQ(grid.part->Clear(1), S_OK);
  EXPECT_FALSE(grid.part->HasMesh() && VyrQelMeshPartElementIter(grid.part).First());
  EXPECT_EQ(grid.mesh->GetNumberOfElements(), 1);
  // The bar's nodes belong to the plate but are still used: they stay.
  EXPECT_EQ(grid.mesh->GetNumberOfNodes(), 2);
  EXPECT_FALSE(grid.domain->IsAlive());
  EXPECT_EQ(grid.mesh->FindDomain(grid.domain->GetTag()), nullptr);
  EXPECT_EQ(grid.mesh->GetFirstDomain(), beamDomain);
  int count = 0;
  for (VyrQelElement* element : VyrQelMeshElementIter(grid.mesh))
    count += element == bar;
  EXPECT_EQ(count, 1);
  // The bar shares the plate's nodes: each part is linked to the other.
  VyrQelListOfMeshPart *supports = nullptr, *connected = nullptr;
  ASSERT_EQ(VyrQelMeshPartServicesPrivate::ComputeLinkedMeshParts(beams, supports, connected), S_OK);
  EXPECT_EQ(supports->Size(), 0);
  EXPECT_EQ(connected->Size(), 0);  // the plate has no element left
  delete supports;
  delete connected;
  beamDomain->Release();
  beams->Release();
}

// A node of edges stands for a node of another part. When that node is deleted, with its part's mesh
// or with its whole mesh, the node of edges becomes an ordinary node rather than keep the address of
// the node that went, where a new node may be made.
TEST(Mesh, ANodeOfEdgesForgetsAnImageThatIsDeleted)
{
  Grid grid(1);
  VyrIQelMeshPart* beams = nullptr;
  ASSERT_EQ(grid.manager->CreateMeshPart("beams", "1D", nullptr, beams), S_OK);
  const double origin[3] = {0.0, 0.0, 0.0};
  VyrQelNode* ofEdges[3] = {};
  for (VyrQelNode*& node : ofEdges)
    ASSERT_EQ(grid.mesh->CreateNode(beams, origin, node), S_OK);
  ASSERT_EQ(ofEdges[0]->SetImageNode(grid.Node(0, 0)), S_OK);
  ASSERT_EQ(ofEdges[1]->SetImageNode(grid.Node(1, 1)), S_OK);
  ASSERT_EQ(ofEdges[1]->SetImageNode(ofEdges[2]), S_OK);  // tied again: the plate's node no longer counts
  {
    Grid elsewhere(1);
    ASSERT_EQ(ofEdges[2]->SetImageNode(elsewhere.Node(0, 0)), S_OK);
  }
  EXPECT_EQ(ofEdges[2]->GetImageNode(), nullptr);
  EXPECT_FALSE(ofEdges[2]->Has(VyrQelNodeFlag::OfEdges));

  ASSERT_EQ(grid.part->Clear(1), S_OK);
  EXPECT_EQ(grid.mesh->GetNumberOfNodes(), 3);
  EXPECT_EQ(ofEdges[0]->GetImageNode(), nullptr);
  EXPECT_FALSE(ofEdges[0]->Has(VyrQelNodeFlag::OfEdges));
  EXPECT_EQ(ofEdges[1]->GetImageNode(), ofEdges[2]);
  EXPECT_TRUE(ofEdges[1]->Has(VyrQelNodeFlag::OfEdges));
  // A node of edges that goes before its image leaves nothing behind.
  ASSERT_EQ(grid.mesh->DeleteNode(ofEdges[1]), S_OK);
  ASSERT_EQ(grid.mesh->DeleteNode(ofEdges[2]), S_OK);
  beams->Release();
}

namespace
{
// A listener that records that it heard, and may remove another listener the first time it hears.
struct Hearing : VyrIQelMeshListener
{
  Hearing(VyrIQelMesh* on, std::vector<int>& record, int name) : mesh(on), heard(&record), which(name) {}
  void Hear()
  {
    heard->push_back(which);
    if (removes)
      mesh->RemoveListener(std::exchange(removes, nullptr));
  }
  void ReceiveDoEvent(VyrQelElement*, VyrQelMeshEvent) override { Hear(); }
  void ReceiveDoEvent(VyrQelNode*, VyrQelMeshEvent) override { Hear(); }
  void ReceiveUndoEvent(VyrQelElement*, VyrQelMeshEvent) override {}
  void ReceiveUndoEvent(VyrQelNode*, VyrQelMeshEvent) override {}
  void ReceiveRedoEvent(VyrQelElement*, VyrQelMeshEvent) override {}
  void ReceiveRedoEvent(VyrQelNode*, VyrQelMeshEvent) override {}
  void Update() override { Hear(); }

  VyrIQelMesh* mesh;
  std::vector<int>* heard;
  int which;
  VyrIQelMeshListener* removes = nullptr;
};
}  // namespace

// A listener that another removes while they hear, and that may then go, is not told any more, of
// an element, of a node or of the end of a batch.
TEST(Mesh, AListenerRemovedByAnotherHearsNoMore)
{
  Grid grid(1);
  const double xyz[3] = {0.5, 0.5, 0.0};
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"an element", [&] { grid.mesh->NodesMoved(grid.Element(0, 0)); }},
      {"a node", [&] { grid.mesh->SetCoordinates(grid.Node(1, 1), xyz); }},
      {"a batch", [&] { grid.mesh->EndBatch(); }},
  };
  for (const auto& [name, change] : changes)
  {
    SCOPED_TRACE(name);
    std::vector<int> heard;
    Hearing first(grid.mesh, heard, 1), second(grid.mesh, heard, 2), third(grid.mesh, heard, 3);
    first.removes = &second;
    for (Hearing* listener : {&first, &second, &third})
      ASSERT_EQ(grid.mesh->AddListener(listener), S_OK);
    change();
    change();
    EXPECT_EQ(heard, (std::vector<int>{1, 3, 1, 3}));
    EXPECT_EQ(grid.mesh->RemoveListener(&second), S_FALSE);
    grid.mesh->RemoveListener(&first);
    grid.mesh->RemoveListener(&third);
  }
}

TEST(Mesh, EdgeServicesNameMeshEdgesByTheirEnds)
{
  Grid grid(2);
  // The edge between the two lower quadrangles, named from each side, and one border edge.
  std::vector<VyrQelEdge> edges = {{grid.Element(0, 0), 1}, {grid.Element(1, 0), 3}, {grid.Element(0, 0), 0}};
  std::vector<VyrQelNode*> nodes;
  ASSERT_EQ(VyrQelMeshModelServices::GetNodes(edges[0], nodes), S_OK);
  EXPECT_EQ(nodes, (std::vector<VyrQelNode*>{grid.Node(1, 0), grid.Node(1, 1)}));
  int count = 3;
  ASSERT_EQ(VyrQelMeshModelServices::RemoveDuplicates(count, edges.data()), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(edges[1], (VyrQelEdge{grid.Element(0, 0), 0}));

  std::vector<VyrQelNode*> corner = {grid.Node(0, 0)};
  std::vector<VyrQelElement*> layers;
  VyrQelMeshModelServices::GetLayerElements(corner, 1, layers);
  EXPECT_EQ(layers.size(), 1u);
  VyrQelMeshModelServices::GetLayerElements(corner, 2, layers);
  EXPECT_EQ(layers.size(), 4u);
}

TEST(Mesh, AWorkSlotServesOneAccessAtATime)
{
  Grid grid(1);
  {
    VyrQelWorkAccess elements(grid.mesh, VyrQelElementWork);
    ASSERT_TRUE(elements.IsValid());
    EXPECT_FALSE(VyrQelWorkAccess::IsAvailable(grid.mesh, VyrQelElementWork));
    EXPECT_TRUE(VyrQelWorkAccess::IsAvailable(grid.mesh, VyrQelNodeWork));
    VyrQelWorkAccess again(grid.mesh, VyrQelElementWork);
    EXPECT_FALSE(again.IsValid());
    EXPECT_EQ(again.SetWork(grid.Element(0, 0), 1), E_UNEXPECTED);
    ASSERT_EQ(elements.InitializeAsInt(7), S_OK);
    EXPECT_EQ(elements.GetWork(grid.Element(0, 0)), 7);
    EXPECT_EQ(elements.SetWork(grid.Node(0, 0), 1), E_UNEXPECTED);  // not this slot's kind

    VyrQelWorkAccess parts(grid.mesh, VyrQelMeshPartWork);
    ASSERT_EQ(parts.InitializeAsInt(0), S_OK);
    ASSERT_EQ(parts.SetWork(grid.part, 1), S_OK);
    EXPECT_EQ(parts.GetPartWork(grid.Element(0, 0)), 1);
  }
  EXPECT_TRUE(VyrQelWorkAccess::IsAvailable(grid.mesh, VyrQelElementWork));
}

TEST(Mesh, PartsSharingNodesAreLinkedAndBoxed)
{
  Grid grid(2);
  VyrIQelMeshPart* beams = nullptr;
  grid.manager->CreateMeshPart("beams", "1D", nullptr, beams);
  VyrQelMeshDomain* beamDomain = nullptr;
  grid.mesh->CreateDomain(beams, beamDomain);
  VyrQelNode* ends[2] = {grid.Node(0, 0), grid.Node(2, 2)};
  VyrQelElement* bar = nullptr;
  grid.mesh->CreateElement(beamDomain, VyrQelConnectivityServices::GetConnectivity("BAR"), 2, ends, bar);
  ASSERT_EQ(beams->AddFatherMeshPart(grid.part), S_OK);

  VyrQelListOfMeshPart *supports = nullptr, *connected = nullptr;
  ASSERT_EQ(VyrQelMeshPartServicesPrivate::ComputeLinkedMeshParts(beams, supports, connected), S_OK);
  ASSERT_EQ(supports->Size(), 1);
  EXPECT_EQ((*supports)[1], grid.part);
  ASSERT_EQ(connected->Size(), 1);
  EXPECT_EQ((*connected)[1], grid.part);
  delete supports;
  delete connected;
  EXPECT_EQ(VyrQelMeshPartServicesPrivate::GetSupport(beams, 1), grid.part);
  EXPECT_EQ(VyrQelMeshPartServicesPrivate::GetSupport(grid.part, 1), nullptr);

  // The bar's box is the plate's diagonal although it created no node of its own.
  double box[6];
  ASSERT_EQ(VyrQelMeshPartServicesPrivate::ComputeMeshBox(beams, box), S_OK);
  EXPECT_EQ(box[0], 0.0);
  EXPECT_EQ(box[3], 2.0);
  EXPECT_EQ(box[4], 2.0);
  beamDomain->Release();
  beams->Release();
}

TEST(FEEntitiesMeshEdit, SmoothsTheInnerNodesOfASelectionAndKeepsItsBorder)
{
  Grid grid(2);
  VyrQelNode* centre = grid.Node(1, 1);
  const double displaced[3] = {1.3, 0.8, 0.0};
  ASSERT_EQ(grid.mesh->SetCoordinates(centre, displaced), S_OK);
  auto select = [&](std::vector<VyrQelElement*> elements) {
    auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements);
    set->AddElements(static_cast<int>(elements.size()), elements.data());
    VyrQelListOfFEEntities list;
    list.Append(set);
    set->Release();
    return list;
  };

  VyrQelFEEntitiesMeshEdit edit;
  VyrQelListOfFEEntities all = select(grid.elements);
  EXPECT_EQ(edit.OptimizeElements(&all, 0, 0), E_UNEXPECTED);
  EXPECT_EQ(edit.Initialize(grid.part, 1), E_INVALIDARG);
  ASSERT_EQ(edit.Initialize(grid.part, 0), S_OK);
  EXPECT_EQ(edit.OptimizeElements(&all, 1, 0), E_INVALIDARG);

  // Three of the four elements around the centre: it is on the selection's border and stays.
  VyrQelListOfFEEntities three = select({grid.Element(0, 0), grid.Element(1, 0), grid.Element(0, 1)});
  EXPECT_EQ(edit.OptimizeElements(&three, 0, 0), S_FALSE);
  EXPECT_EQ(centre->GetCoordinates()[0], 1.3);

  // All four: each pass takes the centre a quarter of the way left to the grid point (1, 1).
  EXPECT_EQ(edit.OptimizeElements(&all, 0, 3), S_OK);
  const double offset = std::hypot(centre->GetCoordinates()[0] - 1.0, centre->GetCoordinates()[1] - 1.0);
  EXPECT_NEAR(offset, std::hypot(0.3, 0.2) / 64.0, 1e-12);
  EXPECT_EQ(centre->GetCoordinates()[2], 0.0);
  for (int j = 0; j <= 2; ++j)
    for (int i = 0; i <= 2; ++i)
      if (i != 1 || j != 1)
      {
        EXPECT_EQ(grid.Node(i, j)->GetCoordinates()[0], double(i));
        EXPECT_EQ(grid.Node(i, j)->GetCoordinates()[1], double(j));
      }

  // The far corner pulled in to (0.85, 0.85) and the centre set at (0.5, 0.5): the first pass takes
  // the centre to the mean of the element centres, (0.803125, 0.803125); the next would take it past
  // the corner and turn the last element over, so it is undone, and so is the third.
  const double corner[3] = {0.85, 0.85, 0.0};
  const double inside[3] = {0.5, 0.5, 0.0};
  ASSERT_EQ(grid.mesh->SetCoordinates(grid.Node(2, 2), corner), S_OK);
  ASSERT_EQ(grid.mesh->SetCoordinates(centre, inside), S_OK);
  EXPECT_EQ(edit.OptimizeElements(&all, 0, 3), S_OK);
  EXPECT_NEAR(centre->GetCoordinates()[0], 0.803125, 1e-12);
  EXPECT_NEAR(centre->GetCoordinates()[1], 0.803125, 1e-12);
  // Once there, no pass can move it.
  EXPECT_EQ(edit.OptimizeElements(&all, 0, 1), S_FALSE);
}
