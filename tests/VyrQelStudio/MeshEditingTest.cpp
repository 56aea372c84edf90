// Interactive editing of a host mesh part, as a host calls it: the editing studio opened on the
// part, one edit, and the host's mesh read back.
#include "VyrError.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelOptimizeConstraints.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathAxis.h"
#include "VyrMathLine.h"
#include "VyrMathPlane.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFace.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMementoServices.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelMeshServices.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStCombine.h"
#include "VyrQelStCondensation.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIsoDistribution.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStMerge.h"
#include "VyrQelStMeshEditingServices.h"
#include "VyrQelStMoveNode.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStQualityFilter.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStSplit.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSwap.h"
#include "VyrQelStTools.h"
#include "VyrQelStTopologicalCleanUp.h"
#include "VyrQelStudioBase.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelTessCurve.h"
#include "VyrStudioValidator.h"
#include "VyrTestFlatStudio.h"
#include "VyrTestStudio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
using Services = VyrQelStMeshEditingServices;

// A host mesh part holding an nx by ny grid of unit quadrangles (or each cut into two triangles),
// built through the host's mesh as a host would.
struct HostGrid
{
  HostGrid(int nx, int ny, bool triangles = false) : width(nx)
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("plate", "2D", nullptr, part);
    VyrIQelMesh* mesh = part->GetMesh();
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i)
      {
        const double xyz[3] = {static_cast<double>(i), static_cast<double>(j), 0.0};
        VyrQelNode* node = nullptr;
        mesh->CreateNode(part, xyz, node);
        nodes.push_back(node);
      }
    mesh->CreateDomain(part, domain);
    VyrIQelConnectivity* quad = VyrQelConnectivityServices::GetConnectivity("QD4");
    VyrIQelConnectivity* tria = VyrQelConnectivityServices::GetConnectivity("TR3");
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
      {
        VyrQelNode* a = Node(i, j);
        VyrQelNode* b = Node(i + 1, j);
        VyrQelNode* c = Node(i + 1, j + 1);
        VyrQelNode* d = Node(i, j + 1);
        VyrQelElement* element = nullptr;
        if (triangles)
        {
          VyrQelNode* first[3] = {a, b, c};
          VyrQelNode* second[3] = {a, c, d};
          mesh->CreateElement(domain, tria, 3, first, element);
          mesh->CreateElement(domain, tria, 3, second, element);
        }
        else
        {
          VyrQelNode* corners[4] = {a, b, c, d};
          mesh->CreateElement(domain, quad, 4, corners, element);
        }
      }
  }
  ~HostGrid()
  {
    if (domain)
      domain->Release();
    part->Release();
    manager->Release();
  }
  HostGrid(const HostGrid&) = delete;
  HostGrid& operator=(const HostGrid&) = delete;

  VyrQelNode* Node(int i, int j) const { return nodes[static_cast<std::size_t>(j * (width + 1) + i)]; }

  // Element counts of the host mesh by connectivity.
  std::map<std::string, int> Elements() const
  {
    std::map<std::string, int> counts;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
      ++counts[std::string(element->GetConnectivity()->GetName())];
    return counts;
  }
  int UsedNodes() const
  {
    int used = 0;
    for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
      used += node->GetNumberOfLinkedElements() > 0;
    return used;
  }
  // The host element whose nodes are these (any order), or null.
  VyrQelElement* ElementOn(std::vector<VyrQelNode*> wanted) const
  {
    for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    {
      if (element->GetNumberOfNodes() != static_cast<int>(wanted.size()))
        continue;
      int found = 0;
      for (VyrQelNode* node : wanted)
        found += element->GetLocalIndex(node) >= 0;
      if (found == static_cast<int>(wanted.size()))
        return element;
    }
    return nullptr;
  }

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrQelMeshDomain* domain = nullptr;
  std::vector<VyrQelNode*> nodes;
  int width = 0;
};

// The editing studio of the part, removed and released at the end.
struct Editing
{
  explicit Editing(HostGrid& grid)
  {
    opened = Services::GetStudioFromMP(grid.part, studio, 0);
  }
  ~Editing()
  {
    if (studio)
    {
      studio->Remove();
      studio->Release();
    }
  }
  Editing(const Editing&) = delete;
  Editing& operator=(const Editing&) = delete;

  HRESULT opened = E_FAIL;
  VyrIQelStudio* studio = nullptr;
};

// An entity set of one element edge or element face of a host element, as a host picks it.
VyrQelFEEntities* PickEdge(VyrQelElement* element, int localEdge)
{
  auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Edges);
  const VyrQelEdge edge(element, localEdge);
  set->AddEdges(1, &edge);
  return set;
}

VyrQelFEEntities* PickFace(VyrQelElement* element)
{
  auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Faces);
  const VyrQelFace face(element, 0);
  set->AddFaces(1, &face);
  return set;
}

// The local number of the element's edge from node a to node b (either way).
int EdgeIndex(const VyrQelElement* element, const VyrQelNode* a, const VyrQelNode* b)
{
  const int n = element->GetNumberOfNodes();
  for (int i = 0; i < n; ++i)
  {
    const VyrQelNode* first = element->GetNode(i);
    const VyrQelNode* second = element->GetNode((i + 1) % n);
    if ((first == a && second == b) || (first == b && second == a))
      return i;
  }
  return -1;
}

// Each quadrangle i of a one-row grid, the node that follows its corner (i, 0): (i + 1, 0) while it
// runs counter-clockwise, (i, 1) once it is flipped.
void ExpectRowTurns(HostGrid& grid, bool clockwise)
{
  for (int i = 0; i < grid.width; ++i)
  {
    VyrQelElement* element =
        grid.ElementOn({grid.Node(i, 0), grid.Node(i + 1, 0), grid.Node(i + 1, 1), grid.Node(i, 1)});
    ASSERT_NE(element, nullptr);
    const int at = element->GetLocalIndex(grid.Node(i, 0));
    EXPECT_EQ(element->GetNode((at + 1) % 4), clockwise ? grid.Node(i, 1) : grid.Node(i + 1, 0)) << i;
  }
}

std::vector<std::string> ErrorKeys()
{
  std::vector<std::string> keys;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    keys.push_back(error->GetKey());
  return keys;
}

}  // namespace

TEST(MeshEditing, TheEditingStudioOfAPartHoldsItsMeshAndRefusesWhatItCannotEdit)
{
  HostGrid grid(3, 2);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  EXPECT_EQ(editing.studio->GetImpl()->IsAKindOf("VyrQelStudioMeshEdit"), true);
  EXPECT_EQ(editing.studio->GetNumberOf(0), 12u);
  EXPECT_EQ(editing.studio->GetNumberOf(2), 6u);
  EXPECT_EQ(editing.studio->GetNumberOf(1), 17u);  // 3 x 3 + 4 x 2
  EXPECT_EQ(editing.studio->GetElementOrder(), 1);
  ExpectStudioSound(*editing.studio);
  EXPECT_EQ(Services::CloseMeshEditing(grid.part, editing.studio), S_OK);
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 6}}));

  // No part, no element, or an element of a kind that cannot be edited.
  VyrIQelStudio* none = nullptr;
  EXPECT_EQ(Services::GetStudioFromMP(nullptr, none, 0), E_INVALIDARG);
  HostGrid empty(0, 0);
  EXPECT_EQ(Services::GetStudioFromMP(empty.part, none, 0), E_FAIL);
  EXPECT_EQ(none, nullptr);
  HostGrid bars(1, 1);
  VyrQelNode* ends[2] = {bars.Node(0, 0), bars.Node(1, 1)};
  VyrQelElement* bar = nullptr;
  ASSERT_EQ(bars.part->GetMesh()->CreateElement(bars.domain, VyrQelConnectivityServices::GetConnectivity("BAR"), 2,
                                                ends, bar),
            S_OK);
  EXPECT_EQ(Services::GetStudioFromMP(bars.part, none, 0), E_FAIL);
  EXPECT_EQ(none, nullptr);
}

TEST(MeshEditing, CollapsingAnEdgeKeepsThePickedNodeAndTurnsItsQuadranglesIntoTriangles)
{
  HostGrid grid(3, 2);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  // The inner edge from (1, 1) to (2, 1), picked near (1, 1).
  VyrQelNode* kept = grid.Node(1, 1);
  VyrQelNode* removed = grid.Node(2, 1);
  const int removedTag = removed->GetTag();
  VyrQelElement* below = grid.ElementOn({grid.Node(1, 0), grid.Node(2, 0), removed, kept});
  ASSERT_NE(below, nullptr);
  VyrQelFEEntities* edge = PickEdge(below, EdgeIndex(below, kept, removed));
  const double point[3] = {1.1, 1.0, 0.0};
  EXPECT_EQ(Services::CollapseEdge(editing.studio, edge, point, 0, 0, 0, 0, -1.0, 0), S_OK);
  edge->Release();
  ExpectStudioSound(*editing.studio);
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 4}, {"TR3", 2}}));
  EXPECT_EQ(grid.UsedNodes(), 11);
  EXPECT_EQ(kept->GetCoordinates()[0], 1.0);  // no ratio, no smoothing: the kept node stays
  EXPECT_EQ(grid.part->GetMesh()->FindNode(removedTag), nullptr);  // gone from the host mesh
}

TEST(MeshEditing, ARefusedOrMisdirectedEditReportsItsErrorAndChangesNothing)
{
  HostGrid grid(2, 1, /*triangles=*/true);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  const std::map<std::string, int> before = grid.Elements();
  VyrQelElement* first = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1)});
  ASSERT_NE(first, nullptr);
  const double point[3] = {1.0, 0.0, 0.0};

  // Nothing given, or an entity of the wrong kind.
  EXPECT_EQ(Services::CollapseEdge(editing.studio, nullptr, point, 0, 0, 0, 0, -1.0, 0), E_INVALIDARG);
  VyrQelFEEntities* face = PickFace(first);
  EXPECT_EQ(Services::CollapseEdge(editing.studio, face, point, 0, 0, 0, 0, -1.0, 0), E_INVALIDARG);
  EXPECT_EQ(Services::SwapEdge(editing.studio, face, point, 0, 0, 0, 0), E_INVALIDARG);

  // A triangle has no node two places on from its second node: the face collapse is refused.
  VyrQelErrorServices::ClearReportedErrors();
  const double nearSecond[3] = {1.0, 0.0, 0.0};
  EXPECT_EQ(Services::CollapseFace(editing.studio, face, nearSecond, 0, 0, 0, 0, -1.0, 0), E_FAIL);
  EXPECT_EQ(ErrorKeys(), std::vector<std::string>{"MeshEditing_0007"});
  face->Release();

  // A boundary edge cannot be swapped.
  VyrQelErrorServices::ClearReportedErrors();
  VyrQelFEEntities* boundary = PickEdge(first, EdgeIndex(first, grid.Node(0, 0), grid.Node(1, 0)));
  EXPECT_EQ(Services::SwapEdge(editing.studio, boundary, point, 0, 0, 0, 0), E_FAIL);
  EXPECT_EQ(ErrorKeys(), std::vector<std::string>{"MeshEditing_0005"});
  boundary->Release();

  // Entities of another part have no studio object here: each edit is refused with its error.
  HostGrid other(2, 1, /*triangles=*/true);
  VyrQelElement* foreign = other.ElementOn({other.Node(0, 0), other.Node(1, 0), other.Node(1, 1)});
  ASSERT_NE(foreign, nullptr);
  const int diagonal = EdgeIndex(foreign, other.Node(0, 0), other.Node(1, 1));
  const double middle[3] = {0.5, 0.5, 0.0};
  const struct
  {
    const char* key;
    HRESULT (*edit)(VyrIQelStudio*, VyrQelElement*, int, const double*);
  } foreignEdits[] = {
      {"MeshEditing_0005",
       [](VyrIQelStudio* studio, VyrQelElement* element, int edge, const double* at) {
         VyrQelFEEntities* set = PickEdge(element, edge);
         const HRESULT result = Services::SwapEdge(studio, set, at, 0, 0, 0, 0);
         set->Release();
         return result;
       }},
      {"MeshEditing_0004",
       [](VyrIQelStudio* studio, VyrQelElement* element, int edge, const double* at) {
         VyrQelFEEntities* set = PickEdge(element, edge);
         const HRESULT result = Services::SplitEdge(studio, set, at, 0, 0, 0, 0);
         set->Release();
         return result;
       }},
      {"MeshEditing_0003",
       [](VyrIQelStudio* studio, VyrQelElement* element, int edge, const double*) {
         VyrQelFEEntities* set = PickEdge(element, edge);
         const HRESULT result = Services::RemoveEdge(studio, set, 0, 0, 0, 0);
         set->Release();
         return result;
       }},
      {"MeshEditing_0006",
       [](VyrIQelStudio* studio, VyrQelElement* element, int, const double* at) {
         VyrQelFEEntities* set = PickFace(element);
         const HRESULT result = Services::SplitFace(studio, set, at, 0, 0, 0, 0);
         set->Release();
         return result;
       }},
  };
  for (const auto& edit : foreignEdits)
  {
    SCOPED_TRACE(edit.key);
    VyrQelErrorServices::ClearReportedErrors();
    EXPECT_EQ(edit.edit(editing.studio, foreign, diagonal, middle), E_FAIL);
    EXPECT_EQ(ErrorKeys(), std::vector<std::string>{edit.key});
  }
  EXPECT_EQ(other.Elements(), (std::map<std::string, int>{{"TR3", 4}}));

  EXPECT_EQ(grid.Elements(), before);
  EXPECT_EQ(grid.UsedNodes(), 6);
  ExpectStudioSound(*editing.studio);
}

TEST(MeshEditing, SplittingSwappingAndRemovingEdgesGiveTheExpectedHostMesh)
{
  {
    // The diagonal of the first square swapped: still two triangles, on the other diagonal.
    HostGrid grid(2, 1, /*triangles=*/true);
    Editing editing(grid);
    ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
    VyrQelElement* first = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1)});
    VyrQelFEEntities* diagonal = PickEdge(first, EdgeIndex(first, grid.Node(0, 0), grid.Node(1, 1)));
    const double point[3] = {0.5, 0.5, 0.0};
    EXPECT_EQ(Services::SwapEdge(editing.studio, diagonal, point, 0, 0, 0, 0), S_OK);
    diagonal->Release();
    EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"TR3", 4}}));
    EXPECT_NE(grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(0, 1)}), nullptr);
    EXPECT_EQ(grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1)}), nullptr);
    ExpectStudioSound(*editing.studio);
  }
  {
    // The same diagonal removed: its two triangles merge into one quadrangle.
    HostGrid grid(2, 1, /*triangles=*/true);
    Editing editing(grid);
    ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
    VyrQelElement* first = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1)});
    VyrQelFEEntities* diagonal = PickEdge(first, EdgeIndex(first, grid.Node(0, 0), grid.Node(1, 1)));
    EXPECT_EQ(Services::RemoveEdge(editing.studio, diagonal, 0, 0, 0, 0), S_OK);
    diagonal->Release();
    EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 1}, {"TR3", 2}}));
    ExpectStudioSound(*editing.studio);
  }
  {
    // Both diagonals and a boundary edge: the two diagonals go, the boundary edge is counted as
    // the one edge not removed.
    HostGrid grid(2, 1, /*triangles=*/true);
    Editing editing(grid);
    ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
    VyrQelElement* first = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1)});
    VyrQelElement* second = grid.ElementOn({grid.Node(1, 0), grid.Node(2, 0), grid.Node(2, 1)});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const VyrQelEdge picked[3] = {VyrQelEdge(first, EdgeIndex(first, grid.Node(0, 0), grid.Node(1, 1))),
                                  VyrQelEdge(second, EdgeIndex(second, grid.Node(1, 0), grid.Node(2, 1))),
                                  VyrQelEdge(first, EdgeIndex(first, grid.Node(0, 0), grid.Node(1, 0)))};
    auto* edges = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Edges);
    edges->AddEdges(3, picked);
    VyrQelErrorServices::ClearReportedErrors();
    EXPECT_EQ(Services::RemoveEdge(editing.studio, edges, 0, 0, 0, 0), E_FAIL);
    edges->Release();
    const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->GetKey(), "MeshEditing_0003");
    ASSERT_EQ(errors[0]->GetNLSDiagnosticParams().size(), 1u);
    EXPECT_EQ(std::string(errors[0]->GetNLSDiagnosticParams()[0].ConvertToChar()), "1");
    EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 2}}));
    ExpectStudioSound(*editing.studio);
  }
  {
    // A quadrangle split into two triangles, and an inner edge split by a new node.
    HostGrid grid(2, 1);
    Editing editing(grid);
    ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
    VyrQelElement* left = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1), grid.Node(0, 1)});
    VyrQelFEEntities* face = PickFace(left);
    const double nearOrigin[3] = {0.0, 0.0, 0.0};
    EXPECT_EQ(Services::SplitFace(editing.studio, face, nearOrigin, 0, 0, 0, 0), S_OK);
    face->Release();
    EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 1}, {"TR3", 2}}));
    ExpectStudioSound(*editing.studio);

    VyrQelElement* right = grid.ElementOn({grid.Node(1, 0), grid.Node(2, 0), grid.Node(2, 1), grid.Node(1, 1)});
    VyrQelFEEntities* middle = PickEdge(right, EdgeIndex(right, grid.Node(1, 0), grid.Node(1, 1)));
    const double point[3] = {1.0, 0.1, 0.0};
    EXPECT_EQ(Services::SplitEdge(editing.studio, middle, point, 0, 0, 0, 0), S_OK);
    middle->Release();
    EXPECT_EQ(grid.UsedNodes(), 7);
    ExpectStudioSound(*editing.studio);
  }
}

TEST(MeshEditing, AFaceSplitThatTheOperatorRefusesIsReportedAsRefused)
{
  // A triangle has no diagonal to cut along: the split is refused, the mesh stays as it was.
  HostGrid grid(1, 1, /*triangles=*/true);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelElement* first = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1)});
  VyrQelFEEntities* face = PickFace(first);
  VyrQelErrorServices::ClearReportedErrors();
  const double point[3] = {0.0, 0.0, 0.0};
  EXPECT_EQ(Services::SplitFace(editing.studio, face, point, 0, 0, 0, 0), E_FAIL);
  face->Release();
  EXPECT_EQ(ErrorKeys(), std::vector<std::string>{"MeshEditing_0006"});
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"TR3", 2}}));
  ExpectStudioSound(*editing.studio);
}

TEST(MeshEditing, ADirectMoveByARotationTurnsTheNodes)
{
  HostGrid grid(2, 2);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  // A quarter turn about the vertical line through the middle node (1, 1).
  const VyrMathLine axis(VyrMathPoint(1.0, 1.0, 0.0), VyrMathVector(0.0, 0.0, 1.0));
  const VyrMathTransformation turn(std::acos(-1.0) / 2.0, axis);
  VyrQelNode* corner = grid.Node(2, 1);
  auto* nodes = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  nodes->AddNodes(1, &corner);
  EXPECT_EQ(Services::MoveNode(editing.studio, nodes, &turn, 0, 0, 0, /*direct=*/1, 0.0, 0, 0), S_OK);
  nodes->Release();
  // (2, 1) turns to (1, 2) about (1, 1).
  EXPECT_NEAR(corner->GetCoordinates()[0], 1.0, 1e-9);
  EXPECT_NEAR(corner->GetCoordinates()[1], 2.0, 1e-9);
  EXPECT_NEAR(corner->GetCoordinates()[2], 0.0, 1e-9);

  // A pure translation moves by its vector.
  const VyrMathTransformation shift(VyrMathVector(0.25, 0.0, 0.0));
  VyrQelNode* other = grid.Node(0, 0);
  auto* moved = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  moved->AddNodes(1, &other);
  EXPECT_EQ(Services::MoveNode(editing.studio, moved, &shift, 0, 0, 0, 1, 0.0, 0, 0), S_OK);
  EXPECT_NEAR(other->GetCoordinates()[0], 0.25, 1e-9);
  // Any other transformation moves by its translation vector only: a scaling does not stretch.
  const double stretch[12] = {2, 0, 0, 0, 2, 0, 0, 0, 2, 0.0, 0.25, 0.0};
  const VyrMathTransformation scaling(stretch);
  VyrQelNode* top = grid.Node(2, 2);
  auto* scaled = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  scaled->AddNodes(1, &top);
  EXPECT_EQ(Services::MoveNode(editing.studio, scaled, &scaling, 0, 0, 0, 1, 0.0, 0, 0), S_OK);
  scaled->Release();
  EXPECT_NEAR(top->GetCoordinates()[0], 2.0, 1e-9);
  EXPECT_NEAR(top->GetCoordinates()[1], 2.25, 1e-9);
  // Without a direct move only one node may be given.
  VyrQelNode* two[2] = {grid.Node(0, 1), grid.Node(0, 2)};
  auto* pair = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  pair->AddNodes(2, two);
  EXPECT_EQ(Services::MoveNode(editing.studio, pair, &shift, 0, 0, 0, 0, 0.0, 0, 0), E_INVALIDARG);
  pair->Release();
  moved->Release();
  ExpectStudioSound(*editing.studio);
}

TEST(MeshEditing, FlippingAnElementFlipsTheConnectedShellOnce)
{
  HostGrid grid(3, 1);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  // Before: every quadrangle runs counter-clockwise (a, b, c, d).
  VyrQelElement* first = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1), grid.Node(0, 1)});
  auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements);
  set->AddElements(1, &first);
  EXPECT_EQ(Services::FlipElements(editing.studio, set), S_OK);
  set->Release();
  ExpectStudioSound(*editing.studio);
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 3}}));
  // After: each runs clockwise, so (i, j) is followed by (i, j + 1).
  ASSERT_NO_FATAL_FAILURE(ExpectRowTurns(grid, true));
  // Two elements in the set: refused.
  VyrQelElement* two[2] = {nullptr, nullptr};
  int k = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(grid.part))
    if (k < 2)
      two[k++] = element;
  auto* pair = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements);
  pair->AddElements(2, two);
  EXPECT_EQ(Services::FlipElements(editing.studio, pair), E_INVALIDARG);
  pair->Release();
}

TEST(MeshEditing, FlippingEveryBarChainOfAShellLeavesItsElementsAsTheyAre)
{
  // A shell has no bar: flipping the bar chains of the whole studio has nothing to reverse, and its
  // faces keep their orientation.
  HostGrid grid(3, 1);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  EXPECT_EQ(Services::FlipEdges(editing.studio, nullptr), S_OK);
  ExpectStudioSound(*editing.studio);
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 3}}));
  ASSERT_NO_FATAL_FAILURE(ExpectRowTurns(grid, false));  // still counter-clockwise
}

TEST(MeshEditing, CondensingTwoNodesGluesTheFreeBoundaryNodeOntoTheKeptOne)
{
  HostGrid grid(2, 1);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelNode* removed = grid.Node(0, 0);
  const int removedTag = removed->GetTag();
  VyrQelNode* kept = grid.Node(1, 0);
  EXPECT_EQ(Services::CondenseNodes(editing.studio, removed, kept, 0), S_OK);
  ExpectStudioSound(*editing.studio);
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 1}, {"TR3", 1}}));
  EXPECT_EQ(grid.UsedNodes(), 5);
  EXPECT_EQ(grid.part->GetMesh()->FindNode(removedTag), nullptr);  // gone from the host mesh
  EXPECT_EQ(kept->GetCoordinates()[0], 1.0);
  EXPECT_EQ(Services::CondenseNodes(editing.studio, kept, kept, 0), E_INVALIDARG);
  EXPECT_EQ(Services::CondenseNodes(editing.studio, nullptr, kept, 0), E_INVALIDARG);
}

TEST(MeshEditing, CondensingTheRungsBetweenTwoPickedEdgesCollapsesTheStripBetweenThem)
{
  // Two rows of five squares; the top row's uprights at x = 0 and x = 5 are picked: the path between
  // them crosses the row's four inner uprights, which are condensed, each onto one node.
  HostGrid grid(5, 2);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelElement* left = grid.ElementOn({grid.Node(0, 1), grid.Node(1, 1), grid.Node(1, 2), grid.Node(0, 2)});
  VyrQelElement* right = grid.ElementOn({grid.Node(4, 1), grid.Node(5, 1), grid.Node(5, 2), grid.Node(4, 2)});
  ASSERT_TRUE(left && right);
  VyrQelEdge first(left, EdgeIndex(left, grid.Node(0, 1), grid.Node(0, 2)));
  VyrQelEdge last(right, EdgeIndex(right, grid.Node(5, 1), grid.Node(5, 2)));
  EXPECT_EQ(Services::CondenseNodes(nullptr, &first, nullptr, &last, 0.0, 0), E_INVALIDARG);
  EXPECT_EQ(Services::CondenseNodes(editing.studio, &first, nullptr, nullptr, 0.0, 0), E_INVALIDARG);
  ASSERT_EQ(Services::CondenseNodes(editing.studio, &first, nullptr, &last, 0.0, 0), S_OK);
  ExpectStudioSound(*editing.studio);
  EXPECT_EQ(grid.UsedNodes(), 0);  // this edit leaves the export to the host
  ASSERT_EQ(editing.studio->Export(1), S_OK);
  // The top row's inner squares went and its end squares are triangles; the bottom row is whole.
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 5}, {"TR3", 2}}));
  EXPECT_EQ(grid.UsedNodes(), 14);
  std::vector<std::pair<double, double>> used;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(grid.part))
    if (node->GetNumberOfLinkedElements() > 0)
      used.emplace_back(node->GetCoordinates()[0], node->GetCoordinates()[1]);
  std::sort(used.begin(), used.end());
  std::vector<std::pair<double, double>> expected = {{0, 2}, {5, 2}};
  for (int i = 0; i <= 5; ++i)
    for (int j = 0; j <= 1; ++j)
      expected.emplace_back(i, j);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(used, expected);
}

TEST(MeshEditing, AnEditCanBeUndone)
{
  HostGrid grid(3, 2);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  const auto nodesOf = [](VyrIQelStudio* studio) { return studio->GetNumberOf(0); };
  const unsigned int nodes = nodesOf(editing.studio);
  const unsigned int faces = editing.studio->GetNumberOf(2);
  VyrQelMementoServices::ClearHistory();
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  VyrQelNode* kept = grid.Node(1, 1);
  VyrQelNode* removed = grid.Node(2, 1);
  VyrQelElement* below = grid.ElementOn({grid.Node(1, 0), grid.Node(2, 0), removed, kept});
  VyrQelFEEntities* edge = PickEdge(below, EdgeIndex(below, kept, removed));
  const double point[3] = {1.0, 1.0, 0.0};
  EXPECT_EQ(Services::CollapseEdge(editing.studio, edge, point, 0, 0, 0, 0, -1.0, 0), S_OK);
  edge->Release();
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  EXPECT_EQ(nodesOf(editing.studio), nodes - 1);

  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  EXPECT_EQ(nodesOf(editing.studio), nodes);
  EXPECT_EQ(editing.studio->GetNumberOf(2), faces);
  ExpectStudioSound(*editing.studio);
  VyrQelMementoServices::ClearHistory();
}

namespace
{
// Deletes the upper triangle of the right square of a grid of triangles through the studio; gives the
// result of the deletion.
HRESULT DeleteUpperRightTriangle(HostGrid& grid, VyrIQelStudio* studio)
{
  VyrQelElement* upper = grid.ElementOn({grid.Node(1, 0), grid.Node(2, 1), grid.Node(1, 1)});
  if (!upper)
  {
    ADD_FAILURE() << "no upper triangle in the right square";
    return E_FAIL;
  }
  auto* doomed = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements);
  doomed->AddElements(1, &upper);
  VyrQelListOfFEEntities entities;
  entities.Append(doomed);
  doomed->Release();
  return Services::DeleteFEEntities(studio, entities);
}
}  // namespace

TEST(MeshEditing, ElementsAreDeletedWithWhatTheyLeaveFreeAndMadeAgainOrientedAsTheirNeighbours)
{
  HostGrid grid(2, 1, /*triangles=*/true);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  // The upper triangle of the right square: its top edge goes with it, its nodes stay in use.
  VyrQelNode* a = grid.Node(1, 0);
  VyrQelNode* c = grid.Node(2, 1);
  VyrQelNode* d = grid.Node(1, 1);
  EXPECT_EQ(DeleteUpperRightTriangle(grid, editing.studio), S_OK);
  ExpectStudioSound(*editing.studio);
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"TR3", 3}}));
  EXPECT_EQ(grid.UsedNodes(), 6);
  EXPECT_EQ(editing.studio->GetNumberOf(1), 8u);  // 7 grid edges and 2 diagonals, less the top one

  // Made again from its nodes picked the other way round: it runs as its neighbours want.
  auto* corners = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  VyrQelNode* picked[3] = {a, d, c};
  corners->AddNodes(3, picked);
  VyrQelListOfFEEntities nodes;
  nodes.Append(corners);
  corners->Release();
  EXPECT_EQ(Services::CreateElement(editing.studio, nodes, 0), S_OK);
  ExpectStudioSound(*editing.studio);
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"TR3", 4}}));
  VyrQelElement* made = grid.ElementOn({a, c, d});
  VyrQelElement* lower = grid.ElementOn({a, grid.Node(2, 0), c});
  ASSERT_NE(made, nullptr);
  ASSERT_NE(lower, nullptr);
  const auto follows = [](VyrQelElement* element, VyrQelNode* from, VyrQelNode* to) {
    const int at = element->GetLocalIndex(from);
    return element->GetNode((at + 1) % element->GetNumberOfNodes()) == to;
  };
  EXPECT_NE(follows(made, a, c), follows(lower, a, c));

  // Over an edge that has two faces already: refused unless forced.
  auto* over = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  VyrQelNode* across[3] = {a, c, grid.Node(0, 0)};
  over->AddNodes(3, across);
  VyrQelListOfFEEntities overlapping;
  overlapping.Append(over);
  over->Release();
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(Services::CreateElement(editing.studio, overlapping, 0), E_FAIL);
  EXPECT_EQ(ErrorKeys(), std::vector<std::string>{"MeshEditing_0012"});
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"TR3", 4}}));
}

TEST(MeshEditing, AnElementIsMadeOnlyFromThreeOrFourDistinctNodes)
{
  HostGrid grid(2, 1, /*triangles=*/true);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelNode* a = grid.Node(1, 0);
  VyrQelNode* c = grid.Node(2, 1);
  VyrQelNode* d = grid.Node(1, 1);
  ASSERT_EQ(DeleteUpperRightTriangle(grid, editing.studio), S_OK);

  struct Case
  {
    std::vector<VyrQelNode*> picked;
    HRESULT expected;
    int triangles;
  };
  const Case cases[] = {
      {{a, c}, E_FAIL, 3},                                       // too few
      {{a, c, d, grid.Node(0, 0), grid.Node(2, 0)}, E_FAIL, 3},  // too many
      {{a, d, c, a, d}, S_OK, 4},                                // five picks of three nodes: one triangle
  };
  for (const Case& test : cases)
  {
    auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
    for (VyrQelNode* node : test.picked)
      set->AddNodes(1, &node);
    VyrQelListOfFEEntities nodes;
    nodes.Append(set);
    set->Release();
    VyrQelErrorServices::ClearReportedErrors();
    EXPECT_EQ(Services::CreateElement(editing.studio, nodes, 1), test.expected) << test.picked.size();
    EXPECT_EQ(ErrorKeys(), test.expected == S_OK ? std::vector<std::string>{}
                                                 : std::vector<std::string>{"MeshEditing_0012"});
    EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"TR3", test.triangles}})) << test.picked.size();
  }
  EXPECT_NE(grid.ElementOn({a, c, d}), nullptr);
  ExpectStudioSound(*editing.studio);
}

TEST(MeshEditing, FreezingAQuadrangleFreezesItsEdgesAndNodes)
{
  HostGrid grid(2, 1);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelElement* left = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1), grid.Node(0, 1)});
  auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements);
  set->AddElements(1, &left);
  VyrQelListOfFEEntities entities;
  entities.Append(set);
  set->Release();
  EXPECT_EQ(Services::SetFreezed(editing.studio, &entities, 1), S_OK);
  int frozen[3] = {0, 0, 0};
  for (VyrIQelStPartition* partition = editing.studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (int dimension = 0; dimension < 3; ++dimension)
      for (VyrQelStObject* object = partition->GetFirst(dimension); object; object = object->GetNext())
        frozen[dimension] += object->IsFrozen() ? 1 : 0;
  EXPECT_EQ(frozen[0], 4);
  EXPECT_EQ(frozen[1], 4);
  EXPECT_EQ(frozen[2], 1);
  EXPECT_EQ(Services::SetFreezed(editing.studio, &entities, 0), S_OK);
  int still = 0;
  for (VyrIQelStPartition* partition = editing.studio->GetFirstPartition(); partition; partition = partition->GetNext())
    for (int dimension = 0; dimension < 3; ++dimension)
      for (VyrQelStObject* object = partition->GetFirst(dimension); object; object = object->GetNext())
        still += object->IsFrozen() ? 1 : 0;
  EXPECT_EQ(still, 0);
  EXPECT_EQ(Services::SetFreezed(editing.studio, nullptr, 1), E_INVALIDARG);
}

namespace
{
// The area of the host mesh (planar elements in z = 0, by the shoelace formula).
double HostArea(VyrIQelMeshPart* part)
{
  double total = 0.0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    double twice = 0.0;
    const int n = element->GetNumberOfNodes();
    for (int i = 0; i < n; ++i)
    {
      const double* p = element->GetNode(i)->GetCoordinates();
      const double* q = element->GetNode((i + 1) % n)->GetCoordinates();
      twice += p[0] * q[1] - q[0] * p[1];
    }
    total += std::abs(twice) / 2.0;
  }
  return total;
}

VyrQelListOfFEEntities ElementsAround(HostGrid& grid, int i0, int j0, int i1, int j1)
{
  // The set names the mesh it belongs to, as a host's picks do.
  VyrQelPath* path = nullptr;
  VyrQelPathFactory::BuildFromObject(grid.manager, path);
  auto* set = new VyrQelFEEntities(path, VyrQelFEEntityType::Elements);
  if (path)
    path->Release();
  for (int j = j0; j < j1; ++j)
    for (int i = i0; i < i1; ++i)
    {
      VyrQelElement* element =
          grid.ElementOn({grid.Node(i, j), grid.Node(i + 1, j), grid.Node(i + 1, j + 1), grid.Node(i, j + 1)});
      if (element)
        set->AddElements(1, &element);
    }
  VyrQelListOfFEEntities list;
  list.Append(set);
  set->Release();
  return list;
}

// The distance from the middle of the 4 x 4 grid to its nearest node that elements still use.
double NearestUsedNodeToMiddle(HostGrid& grid)
{
  double nearest = 1e9;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(grid.part))
    if (node->GetNumberOfLinkedElements() > 0)
      nearest =
          std::min(nearest, std::hypot(node->GetCoordinates()[0] - 2.0, node->GetCoordinates()[1] - 2.0));
  return nearest;
}
}  // namespace

TEST(MeshEditing, RemeshingAZoneInTrianglesKeepsItsBorder)
{
  HostGrid grid(4, 4);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelListOfFEEntities zone = ElementsAround(grid, 1, 1, 3, 3);
  const std::vector<double> border = {grid.Node(1, 1)->GetCoordinates()[0], grid.Node(3, 3)->GetCoordinates()[0]};
  // In triangles: the zone's border is kept, so its edges stay as they are and triangles fill it.
  VyrQelStMesherType triangles = VyrQelStMesherTypeTria;
  const HRESULT remeshed =
      Services::RemeshElements(editing.studio, &zone, 0.5, 0, 0, &triangles, 0, 0, 0, 0, nullptr, 0);
  EXPECT_EQ(remeshed, S_OK);
  ExpectStudioSound(*editing.studio);
  const std::map<std::string, int> after = grid.Elements();
  EXPECT_EQ(after.count("QD4") ? after.at("QD4") : 0, 12);
  EXPECT_GE(after.count("TR3") ? after.at("TR3") : 0, 8);
  EXPECT_NEAR(HostArea(grid.part), 16.0, 1e-9);
  // The zone's corners are where they were, and still used.
  EXPECT_EQ(grid.Node(1, 1)->GetCoordinates()[0], border[0]);
  EXPECT_EQ(grid.Node(3, 3)->GetCoordinates()[0], border[1]);
  EXPECT_GT(grid.Node(1, 1)->GetNumberOfLinkedElements(), 0);
}

// The border of the hole left by the middle element of a 3 by 3 grid, picked as the element edges
// of the four quadrangles around it; the number of edges picked.
int PickHoleBorder(const HostGrid& grid, VyrQelListOfFEEntities& contour)
{
  auto* picked = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Edges);
  const std::pair<VyrQelNode*, VyrQelNode*> sides[4] = {{grid.Node(1, 1), grid.Node(2, 1)},
                                                        {grid.Node(2, 1), grid.Node(2, 2)},
                                                        {grid.Node(2, 2), grid.Node(1, 2)},
                                                        {grid.Node(1, 2), grid.Node(1, 1)}};
  for (const auto& [a, b] : sides)
    for (VyrQelElement* element : VyrQelMeshPartElementIter(grid.part))
      if (const int local = EdgeIndex(element, a, b); local >= 0)
      {
        const VyrQelEdge edge(element, local);
        picked->AddEdges(1, &edge);
        break;
      }
  const int count = picked->GetNumberOfEntities();
  contour.Append(picked);
  picked->Release();
  return count;
}

TEST(MeshEditing, MeshingAHoleClosesIt)
{
  HostGrid grid(3, 3);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelListOfFEEntities middle = ElementsAround(grid, 1, 1, 2, 2);
  ASSERT_EQ(Services::DeleteFEEntities(editing.studio, middle), S_OK);
  EXPECT_NEAR(HostArea(grid.part), 8.0, 1e-9);

  VyrQelListOfFEEntities contour;
  ASSERT_EQ(PickHoleBorder(grid, contour), 4);
  EXPECT_EQ(Services::MeshHole(editing.studio, &contour, 0.5, 0, nullptr, 0, 0, 0), S_OK);
  ExpectStudioSound(*editing.studio);
  EXPECT_NEAR(HostArea(grid.part), 9.0, 1e-9);

  // Two picked nodes joined by one free edge are no contour.
  auto* two = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  VyrQelNode* pair[2] = {grid.Node(0, 0), grid.Node(1, 0)};
  two->AddNodes(2, pair);
  VyrQelListOfFEEntities shortContour;
  shortContour.Append(two);
  two->Release();
  EXPECT_EQ(Services::MeshHole(editing.studio, &shortContour, 0.5, 0, nullptr, 0, 0, 0), E_INVALIDARG);
}

TEST(MeshEditing, AHoleFilledWithoutNewNodesIsASuccessWhenSmoothingIsAsked)
{
  HostGrid grid(3, 3);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelListOfFEEntities middle = ElementsAround(grid, 1, 1, 2, 2);
  ASSERT_EQ(Services::DeleteFEEntities(editing.studio, middle), S_OK);
  // At the size of the hole the fill takes one quadrangle whose nodes are all on the contour, so
  // the smoothing has nothing to move.
  VyrQelListOfFEEntities contour;
  ASSERT_EQ(PickHoleBorder(grid, contour), 4);
  editing.studio->SetDeviationSizes(0.1, 0.1, 0.1);
  EXPECT_EQ(Services::MeshHole(editing.studio, &contour, 1.0, 0, nullptr, 0, 0, 0), S_OK);
  ExpectStudioSound(*editing.studio);
  EXPECT_NEAR(HostArea(grid.part), 9.0, 1e-9);
  EXPECT_EQ(grid.UsedNodes(), 16);
}

TEST(MeshEditing, OptimisingAZoneMendsADistortedNodeAndKeepsItsBorder)
{
  HostGrid grid(4, 4);
  // The middle node pulled far towards a corner: its four quadrangles are badly shaped.
  const double pulled[3] = {2.8, 2.8, 0.0};
  grid.part->GetMesh()->SetCoordinates(grid.Node(2, 2), pulled);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelListOfFEEntities zone = ElementsAround(grid, 1, 1, 3, 3);
  EXPECT_TRUE(SUCCEEDED(Services::OptimizeElements(editing.studio, &zone)));
  ExpectStudioSound(*editing.studio);
  EXPECT_NEAR(HostArea(grid.part), 16.0, 1e-9);
  EXPECT_EQ(grid.Node(1, 1)->GetCoordinates()[0], 1.0);
  EXPECT_EQ(grid.Node(3, 3)->GetCoordinates()[1], 3.0);
  // The pulled node went back towards the middle.
  EXPECT_LT(NearestUsedNodeToMiddle(grid), 0.5);
}

// Partitioned, the studio of a plain plate holds its outline as one closed line without vertex
// partitions: the optimisation of the whole studio may move nodes along that line, but the corners
// of the outline stay where they are, and so does the area of the part. A corner node of the
// triangle mesh that two triangles share is the one the smoothing would otherwise slide.
TEST(MeshEditing, OptimisingAPartitionedStudioKeepsTheCornersOfItsOutline)
{
  for (const bool triangles : {true, false})
  {
    SCOPED_TRACE(triangles);
    HostGrid grid(4, 4, triangles);
    const double pulled[3] = {2.8, 2.8, 0.0};
    grid.part->GetMesh()->SetCoordinates(grid.Node(2, 2), pulled);
    VyrIQelStudio* studio = nullptr;
    ASSERT_TRUE(SUCCEEDED(Services::GetStudioFromMP(grid.part, studio, 1)));
    ASSERT_NE(studio, nullptr);
    EXPECT_TRUE(SUCCEEDED(Services::OptimizeElements(studio, nullptr)));
    ExpectStudioSound(*studio);
    EXPECT_NEAR(HostArea(grid.part), 16.0, 1e-9);
    for (const auto& [i, j] : std::vector<std::pair<int, int>>{{0, 0}, {4, 0}, {4, 4}, {0, 4}})
    {
      const double* xyz = grid.Node(i, j)->GetCoordinates();
      EXPECT_EQ(xyz[0], i) << i << " " << j;
      EXPECT_EQ(xyz[1], j) << i << " " << j;
    }
    // The pulled node, 0.8 * sqrt(2) from the middle, went back towards it.
    EXPECT_LT(NearestUsedNodeToMiddle(grid), 1.0);
    studio->Remove();
    studio->Release();
  }
}

// The line of the outline keeps its points in single precision, so far from the origin a corner node
// lies off its point by the rounding of the coordinates, more than a small share of a short side: it
// is a corner all the same. A plate of sides 0.1 a thousand units away from the origin.
TEST(MeshEditing, OptimisingAPartitionedStudioFarFromTheOriginKeepsTheCornersOfItsOutline)
{
  const double origin = 1000.0;
  const double side = 0.1;
  HostGrid grid(4, 4, /*triangles=*/true);
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i <= 4; ++i)
    {
      const bool pulled = i == 2 && j == 2;
      const double xyz[3] = {origin + side * (pulled ? 2.8 : i), origin + side * (pulled ? 2.8 : j), 0.0};
      grid.part->GetMesh()->SetCoordinates(grid.Node(i, j), xyz);
    }
  VyrIQelStudio* studio = nullptr;
  ASSERT_TRUE(SUCCEEDED(Services::GetStudioFromMP(grid.part, studio, 1)));
  ASSERT_NE(studio, nullptr);
  EXPECT_TRUE(SUCCEEDED(Services::OptimizeElements(studio, nullptr)));
  ExpectStudioSound(*studio);
  for (const auto& [i, j] : std::vector<std::pair<int, int>>{{0, 0}, {4, 0}, {4, 4}, {0, 4}})
  {
    const double* xyz = grid.Node(i, j)->GetCoordinates();
    EXPECT_EQ(xyz[0], origin + side * i) << i << " " << j;
    EXPECT_EQ(xyz[1], origin + side * j) << i << " " << j;
  }
  studio->Remove();
  studio->Release();
}

// Plates that touch at nodes, one vertex partition at each touching node. Two plates: each outline
// is one closed line that runs from the touching node round its plate and back. Three plates in a
// row: the middle one's outline is cut at its two touching nodes into two open lines, the corners
// of the plate inside one of them. The corners along all those lines stay.
TEST(MeshEditing, OptimisingAPartitionedStudioOfPlatesTouchingAtNodesKeepsTheirCorners)
{
  struct Layout
  {
    int width;
    int plates;
    std::map<int, int> partitions;  // by dimension
    std::vector<std::pair<int, int>> corners;
    std::vector<std::pair<int, int>> pulled;
  };
  const std::vector<Layout> layouts{
      {4,
       2,
       {{0, 1}, {1, 2}, {2, 2}},
       {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {4, 2}, {2, 4}, {4, 4}},
       {{1, 1}, {3, 3}}},
      {6,
       3,
       {{0, 2}, {1, 4}, {2, 3}},
       {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {0, 0}, {6, 0}},
       {{3, 3}, {1, 1}, {5, 1}}},
  };
  for (const Layout& layout : layouts)
  {
    SCOPED_TRACE(layout.plates);
    HostGrid grid(layout.width, 4, /*triangles=*/true);
    VyrIQelMesh* mesh = grid.part->GetMesh();
    // The plates are the 2 x 2 blocks of the grid whose block row and column add up to an even number.
    std::vector<VyrQelElement*> away;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(grid.part))
    {
      double centre[2] = {0.0, 0.0};
      for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 2; ++c)
          centre[c] += element->GetNode(k)->GetCoordinates()[c] / 3.0;
      if ((static_cast<int>(centre[0] / 2.0) + static_cast<int>(centre[1] / 2.0)) % 2 != 0)
        away.push_back(element);
    }
    for (VyrQelElement* element : away)
      ASSERT_EQ(mesh->DeleteElement(element), S_OK);
    for (const auto& [i, j] : layout.pulled)
    {
      const double pulled[3] = {i + 0.6, j + 0.6, 0.0};
      mesh->SetCoordinates(grid.Node(i, j), pulled);
    }
    VyrIQelStudio* studio = nullptr;
    ASSERT_TRUE(SUCCEEDED(Services::GetStudioFromMP(grid.part, studio, 1)));
    ASSERT_NE(studio, nullptr);
    std::map<int, int> partitions;
    for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
         partition = partition->GetNext())
      ++partitions[partition->GetDimension()];
    EXPECT_EQ(partitions, layout.partitions);
    EXPECT_TRUE(SUCCEEDED(Services::OptimizeElements(studio, nullptr)));
    ExpectStudioSound(*studio);
    EXPECT_NEAR(HostArea(grid.part), 4.0 * layout.plates, 1e-9);
    for (const auto& [i, j] : layout.corners)
    {
      const double* xyz = grid.Node(i, j)->GetCoordinates();
      EXPECT_EQ(xyz[0], i) << i << " " << j;
      EXPECT_EQ(xyz[1], j) << i << " " << j;
    }
    studio->Remove();
    studio->Release();
  }
}

// A plate of distorted quadrangles, partitioned: the condensation of the optimisation should not
// take away a corner node of the outline either: condensing the corner (5, 5) onto (5, 4) along the
// line would cut the corner off (the area would drop to about 24.47).
TEST(MeshEditing, OptimisingAPartitionedStudioOfDistortedQuadranglesKeepsTheCornersOfItsOutline)
{
  struct Moved
  {
    int i;
    int j;
    double x;
    double y;
  };
  const std::vector<Moved> moved{
      {1, 1, 1.03560944, 1.43140564},  {2, 1, 2.1742157, 1.42757416},  {3, 1, 3.1157135, 1.12783966},
      {4, 1, 4.38191223, 0.688537598}, {1, 2, 1.03321991, 2.30790558}, {2, 2, 2.12399445, 2.39188232},
      {3, 2, 2.9966217, 2.43500366},   {4, 2, 4.33620911, 1.60112762}, {1, 3, 0.682618713, 3.06300659},
      {2, 3, 1.67181091, 2.83519135},  {3, 3, 2.85338745, 2.60979309}, {4, 3, 3.60619507, 3.279245},
      {1, 4, 1.14876862, 4.00561676},  {2, 4, 2.31665344, 4.37074738}, {3, 4, 3.25337219, 4.31661224},
      {4, 4, 3.93696594, 3.56032715},  {1, 0, 0.959240723, 0},         {2, 0, 1.76209106, 0},
      {3, 0, 2.92478943, 0},           {4, 0, 4.29848022, 0},
  };
  HostGrid grid(5, 5);
  for (const Moved& m : moved)
  {
    const double xyz[3] = {m.x, m.y, 0.0};
    grid.part->GetMesh()->SetCoordinates(grid.Node(m.i, m.j), xyz);
  }
  VyrIQelStudio* studio = nullptr;
  ASSERT_TRUE(SUCCEEDED(Services::GetStudioFromMP(grid.part, studio, 1)));
  ASSERT_NE(studio, nullptr);
  EXPECT_TRUE(SUCCEEDED(Services::OptimizeElements(studio, nullptr)));
  ExpectStudioSound(*studio);
  EXPECT_NEAR(HostArea(grid.part), 25.0, 1e-9);
  for (const auto& [i, j] : std::vector<std::pair<int, int>>{{0, 0}, {5, 0}, {5, 5}, {0, 5}})
  {
    EXPECT_GT(grid.Node(i, j)->GetNumberOfLinkedElements(), 0) << i << " " << j;
    if (grid.Node(i, j)->GetNumberOfLinkedElements() == 0)
      continue;
    const double* xyz = grid.Node(i, j)->GetCoordinates();
    EXPECT_EQ(xyz[0], i) << i << " " << j;
    EXPECT_EQ(xyz[1], j) << i << " " << j;
  }
  studio->Remove();
  studio->Release();
}

// Where the outline runs straight its nodes still slide along it: a node pushed along the bottom
// side comes back towards the middle of the side, and the outline stays whole.
TEST(MeshEditing, OptimisingAPartitionedStudioSlidesANodeAlongAStraightSideOfItsOutline)
{
  for (const bool triangles : {true, false})
  {
    SCOPED_TRACE(triangles);
    HostGrid grid(4, 4, triangles);
    const double pushed[3] = {2.7, 0.0, 0.0};
    grid.part->GetMesh()->SetCoordinates(grid.Node(2, 0), pushed);
    VyrIQelStudio* studio = nullptr;
    ASSERT_TRUE(SUCCEEDED(Services::GetStudioFromMP(grid.part, studio, 1)));
    ASSERT_NE(studio, nullptr);
    EXPECT_TRUE(SUCCEEDED(Services::OptimizeElements(studio, nullptr)));
    ExpectStudioSound(*studio);
    EXPECT_NEAR(HostArea(grid.part), 16.0, 1e-9);
    const double* xyz = grid.Node(2, 0)->GetCoordinates();
    EXPECT_LT(std::abs(xyz[0] - 2.0), 0.7);
    EXPECT_NEAR(xyz[1], 0.0, 1e-9);
    studio->Remove();
    studio->Release();
  }
}

TEST(MeshEditing, OptimisingRefusesASmoothingSwitchWithoutValueAndWithoutAListTakesTheWholeStudio)
{
  HostGrid grid(4, 4);
  const double pulled[3] = {2.8, 2.8, 0.0};
  grid.part->GetMesh()->SetCoordinates(grid.Node(2, 2), pulled);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;

  // A smoothing switch that is on needs a value above 0; the mesh is left as it was.
  const unsigned char switches[3] = {0, 1, 0};
  for (const double value : {0.0, -1.0})
  {
    const double values[3] = {1.0, value, 1.0};
    EXPECT_EQ(Services::OptimizeElements(editing.studio, nullptr, 1, switches, values, 0, 0, 0, 0, nullptr, 0,
                                         nullptr),
              E_INVALIDARG)
        << value;
    EXPECT_GE(NearestUsedNodeToMiddle(grid), 1.0) << value;
  }
  // An empty list is refused as well.
  VyrQelListOfFEEntities empty;
  EXPECT_EQ(Services::OptimizeElements(editing.studio, &empty), E_INVALIDARG);

  // Without a list every element of the studio is optimised, with the smoothing switches that have values.
  const double values[3] = {1.0, 1.0, 1.0};
  EXPECT_TRUE(SUCCEEDED(Services::OptimizeElements(editing.studio, nullptr, 1, switches, values, 0, 0, 0, 0,
                                                   nullptr, 0, nullptr)));
  ExpectStudioSound(*editing.studio);
  EXPECT_NEAR(HostArea(grid.part), 16.0, 1e-9);
  EXPECT_EQ(grid.Node(0, 0)->GetCoordinates()[0], 0.0);
  EXPECT_EQ(grid.Node(4, 4)->GetCoordinates()[1], 4.0);
  EXPECT_LT(NearestUsedNodeToMiddle(grid), 0.5);
}

TEST(MeshEditing, FixingTheBadElementsOfAStudioMendsAPulledNode)
{
  HostGrid grid(4, 4);
  const double pulled[3] = {2.8, 2.8, 0.0};
  grid.part->GetMesh()->SetCoordinates(grid.Node(2, 2), pulled);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  ASSERT_GE(NearestUsedNodeToMiddle(grid), 1.0);
  // With the quality report before and after.
  EXPECT_TRUE(SUCCEEDED(VyrQelStFixBadElements(editing.studio, 1)));
  ExpectStudioSound(*editing.studio);
  EXPECT_NEAR(HostArea(grid.part), 16.0, 1e-9);
  EXPECT_LT(NearestUsedNodeToMiddle(grid), 0.5);
  // The mended mesh takes a second fix as well.
  EXPECT_EQ(VyrQelStFixBadElements(editing.studio, 0), S_OK);
}

TEST(MeshEditing, CleaningFreeContoursRemovesDanglingEdgesAndKeepsTheNodesElementsUse)
{
  HostGrid grid(2, 1);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrIQelStudio* studio = editing.studio;
  VyrQelStNode* corner = studio->FindStNode(static_cast<void*>(grid.Node(0, 0)));
  ASSERT_NE(corner, nullptr);
  auto* partition = static_cast<VyrQelExtIStPartition*>(corner->GetPartition());
  const unsigned int nodes = studio->GetNumberOf(VyrQelStTypeNode);
  const unsigned int edges = studio->GetNumberOf(VyrQelStTypeEdge);
  const unsigned int faces = studio->GetNumberOf(VyrQelStTypeFace);

  // A chain of two edges that no face uses, hanging from a corner of the grid.
  const auto node = [partition](double x, double y) {
    const double xyz[3] = {x, y, 0.0};
    VyrQel3DPointOnSupport point(xyz);
    VyrQelStNode* made = nullptr;
    partition->CreateNode(&point, made);
    return made;
  };
  const auto edge = [partition](VyrQelStNode* a, VyrQelStNode* b) {
    VyrQelStNode* ends[2] = {a, b};
    VyrQelStEdge* made = nullptr;
    partition->CreateEdge(2, ends, made);
    return made;
  };
  VyrQelStNode* first = node(-1.0, -1.0);
  VyrQelStNode* second = node(-2.0, -1.0);
  VyrQelStEdge* hanging = edge(corner, first);
  ASSERT_TRUE(first && second && hanging && edge(first, second));
  ASSERT_EQ(studio->GetNumberOf(VyrQelStTypeEdge), edges + 2);
  EXPECT_EQ(VyrQelStMeshEditingServices::BoundElement3D(hanging), 0);

  EXPECT_EQ(Services::CleanFreeContours(studio), S_OK);
  ExpectStudioSound(*studio);
  EXPECT_EQ(studio->GetNumberOf(VyrQelStTypeNode), nodes);
  EXPECT_EQ(studio->GetNumberOf(VyrQelStTypeEdge), edges);
  EXPECT_EQ(studio->GetNumberOf(VyrQelStTypeFace), faces);
  EXPECT_EQ(studio->FindStNode(static_cast<void*>(grid.Node(0, 0))), corner);
  EXPECT_NEAR(HostArea(grid.part), 2.0, 1e-9);
  EXPECT_EQ(Services::CleanFreeContours(nullptr), E_INVALIDARG);

  // A shell: nothing bounds a volume element, neither a node nor the side or face of an element.
  EXPECT_EQ(Services::BoundElement3D(studio, grid.Node(1, 0)), 0);
  EXPECT_EQ(Services::BoundElement3D(studio, static_cast<VyrQelNode*>(nullptr)), 0);
  EXPECT_EQ(Services::BoundElement3D(static_cast<VyrQelStEdge*>(nullptr)), 0);
  for (VyrQelElement* element : VyrQelMeshPartElementIter(grid.part))
  {
    VyrQelEdge side(element, 0);
    VyrQelFace whole(element, 0);
    EXPECT_EQ(Services::BoundElement3D(studio, &side), 0);
    EXPECT_EQ(Services::BoundElement3D(studio, &whole), 0);
    EXPECT_EQ(Services::BoundElement3D(static_cast<VyrIQelStudio*>(nullptr), &side), 0);
    EXPECT_EQ(Services::BoundElement3D(static_cast<VyrIQelStudio*>(nullptr), &whole), 0);
  }
}

TEST(MeshEditing, AStudioOfPickedElementsHoldsThemAndRefusesThoseOfAnotherPart)
{
  HostGrid grid(3, 2);
  VyrQelListOfFEEntities picked = ElementsAround(grid, 0, 0, 2, 1);
  VyrIQelStudio* studio = nullptr;
  const HRESULT opened = Services::GetStudioFromFEEntities(grid.part, &picked, studio);
  EXPECT_TRUE(SUCCEEDED(opened)) << std::hex << opened;
  if (studio)
  {
    EXPECT_EQ(studio->GetNumberOf(2), 2u);
    EXPECT_EQ(studio->GetNumberOf(0), 6u);
    ExpectStudioSound(*studio);
    studio->Remove();
    studio->Release();
  }

  HostGrid other(1, 1);
  VyrIQelStudio* refused = nullptr;
  EXPECT_EQ(Services::GetStudioFromFEEntities(other.part, &picked, refused), E_FAIL);
  EXPECT_EQ(refused, nullptr);
  VyrQelListOfFEEntities none;
  EXPECT_EQ(Services::GetStudioFromFEEntities(grid.part, &none, refused), E_INVALIDARG);
}

namespace
{
// Whether two faces run opposite ways along every edge they share.
bool Consistent(VyrQelStFace* first, VyrQelStFace* second)
{
  VyrQelStListOfObjects edges;
  first->GetEdges(edges);
  for (VyrQelStObject* edge : edges)
    if (second->IsAFather(edge) && first->GetOrientation(edge) == second->GetOrientation(edge))
      return false;
  return true;
}
}  // namespace

TEST(MeshEditing, AnElementKeepsToItsReferenceNeighbourAndTurnsTheOtherSide)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  // A row of three unit squares, the left one turned over against the two others.
  std::vector<VyrQelStNode*> grid;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i)
      grid.push_back(test.AddNode(face, i, j));
  ASSERT_TRUE(test.AddFace(face, {grid[0], grid[4], grid[5], grid[1]}));
  ASSERT_TRUE(test.AddFace(face, {grid[1], grid[2], grid[6], grid[5]}));
  ASSERT_TRUE(test.AddFace(face, {grid[2], grid[3], grid[7], grid[6]}));
  // The face of a cell: the one face on its bottom side (a flip makes the face anew).
  const auto at = [&](int i) {
    VyrQelStEdge* bottom =
        test.EdgeBetween(face, grid[static_cast<std::size_t>(i)], grid[static_cast<std::size_t>(i + 1)]);
    short n = 0;
    VyrQelStObject** sons = bottom->GetSons(n);
    return n == 1 ? static_cast<VyrQelStFace*>(sons[0]) : nullptr;
  };
  VyrQelStFace* left = at(0);
  VyrQelStFace* middle = at(1);
  VyrQelStFace* right = at(2);
  ASSERT_TRUE(left && middle && right);
  ASSERT_TRUE(Consistent(middle, right));
  ASSERT_FALSE(Consistent(left, middle));

  // Without external tags the reference is the neighbour met first along the middle face's sides:
  // the right one. The middle face already agrees with it; the left one disagrees and is turned.
  EXPECT_EQ(Services::OrientElement(test.studio, middle, 0), S_OK);
  EXPECT_EQ(at(1), middle);
  EXPECT_EQ(at(2), right);
  EXPECT_NE(at(0), left);
  left = at(0);
  EXPECT_TRUE(Consistent(left, middle));
  EXPECT_TRUE(Consistent(middle, right));
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 3);
  ExpectStudioSound(*test.studio);

  // A lone face has no neighbour to follow.
  VyrQelExtIStPartition2D* other = test.AddFacePartition(2);
  test.MakeQuadGrid(other, 1, 1);
  EXPECT_EQ(Services::OrientElement(test.studio, static_cast<VyrQelStFace*>(other->GetFirst(VyrQelStTypeFace)), 0),
            E_FAIL);
  EXPECT_EQ(Services::OrientElement(test.studio, nullptr, 0), E_INVALIDARG);
}

TEST(MeshEditing, ReversingAnEdgeReversesItsChainUpToABranchingNode)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
  // A chain a-b-c-d, and at c a branch c-e: c has three edges.
  VyrQelStNode* a = test.AddNode(face, 0.0, 0.0);
  VyrQelStNode* b = test.AddNode(face, 1.0, 0.0);
  VyrQelStNode* c = test.AddNode(face, 2.0, 0.0);
  VyrQelStNode* d = test.AddNode(face, 3.0, 0.0);
  VyrQelStNode* e = test.AddNode(face, 2.0, 1.0);
  VyrQelStEdge* ab = test.EdgeBetween(face, a, b);
  ASSERT_TRUE(ab && test.EdgeBetween(face, b, c) && test.EdgeBetween(face, c, d) && test.EdgeBetween(face, c, e));
  const auto runs = [&test, face](VyrQelStNode* from, VyrQelStNode* to) {
    VyrQelStEdge* edge = test.EdgeBetween(face, from, to);
    short n = 0;
    VyrQelStObject** ends = edge->GetFathers(n);
    return n == 2 && ends[0] == from && ends[1] == to;
  };

  int count = 0;
  ASSERT_EQ(Services::PropagateOrientationOfEdges(test.studio, ab, 1, 0, count), S_OK);
  // a-b and b-c turned; c has three edges, so the walk stops there.
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(runs(b, a));
  EXPECT_TRUE(runs(c, b));
  EXPECT_TRUE(runs(c, d));
  EXPECT_TRUE(runs(c, e));
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeEdge), 4);

  // Across the branching node every edge met is turned.
  ASSERT_EQ(Services::PropagateOrientationOfEdges(test.studio, ab, 1, 1, count), S_OK);
  EXPECT_EQ(count, 4);
  EXPECT_TRUE(runs(a, b));
  EXPECT_TRUE(runs(b, c));
  EXPECT_TRUE(runs(d, c));
  EXPECT_TRUE(runs(e, c));
  EXPECT_EQ(Services::PropagateOrientationOfEdges(test.studio, ab, 1, 0, count), S_OK);
  VyrQelStEdge* none = nullptr;
  EXPECT_EQ(Services::PropagateOrientationOfEdges(test.studio, none, 1, 0, count), E_INVALIDARG);
}

TEST(MeshEditing, FourNodesOfAQuadrangleArePutInElementOrder)
{
  HostGrid grid(1, 1);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  const auto stNode = [&editing](VyrQelNode* node) { return editing.studio->FindStNode(static_cast<void*>(node)); };
  VyrQelStNode* a = stNode(grid.Node(0, 0));
  VyrQelStNode* b = stNode(grid.Node(1, 0));
  VyrQelStNode* c = stNode(grid.Node(1, 1));
  VyrQelStNode* d = stNode(grid.Node(0, 1));
  // A twisted order (a, c, b, d) comes back untwisted: a, b, c, d by the second order of the table.
  VyrQelStListOfObjects nodes;
  for (VyrQelStNode* node : {a, c, b, d})
    nodes.Add(node);
  ASSERT_EQ(Services::OrderNodes(nodes), S_OK);
  EXPECT_EQ(nodes[0], a);
  EXPECT_EQ(nodes[1], b);
  EXPECT_EQ(nodes[2], c);
  EXPECT_EQ(nodes[3], d);
  // An order that is already good is kept; three nodes are never changed; two are refused.
  VyrQelStListOfObjects good;
  for (VyrQelStNode* node : {a, b, c, d})
    good.Add(node);
  ASSERT_EQ(Services::OrderNodes(good), S_OK);
  EXPECT_EQ(good[1], b);
  VyrQelStListOfObjects pair;
  pair.Add(a);
  pair.Add(b);
  EXPECT_EQ(Services::OrderNodes(pair), E_INVALIDARG);
}

TEST(MeshEditing, TheNodesOfATriangleAreGuessedFromAPickNearACorner)
{
  HostGrid grid(1, 1);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  // A vertical pick line through (0.1, 0.1): the corner (0, 0) first, then its two neighbours.
  const VyrMathLine pick(VyrMathPoint(0.1, 0.1, -1.0), VyrMathVector(0.0, 0.0, 1.0));
  VyrQelListOfFEEntities nodes;
  ASSERT_EQ(Services::GuessNodesForElement(editing.studio, pick, 3, nodes), S_OK);
  ASSERT_EQ(nodes.GetNbOfEntities(), 3);
  std::vector<std::vector<double>> corners;
  for (VyrQelFEEntities* set : nodes)
    for (int i = 0; i < set->GetNumberOfEntities(); ++i)
    {
      const double* xyz = set->GetNodes()[i]->GetCoordinates();
      corners.push_back({xyz[0], xyz[1]});
    }
  EXPECT_EQ(corners[0], (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(std::count(corners.begin(), corners.end(), std::vector<double>{1.0, 1.0}), 0);
  EXPECT_EQ(Services::GuessNodesForElement(editing.studio, pick, 5, nodes), E_INVALIDARG);
  EXPECT_EQ(Services::GuessNodesForElement(editing.studio, pick, 3, nodes), S_FALSE);  // three given already
}

namespace
{
// The host nodes that no element uses, by their coordinates.
std::vector<std::vector<double>> FreeHostNodes(const HostGrid& grid)
{
  std::vector<std::vector<double>> free;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(grid.part))
    if (node->GetNumberOfLinkedElements() == 0)
    {
      const double* xyz = node->GetCoordinates();
      free.push_back({xyz[0], xyz[1], xyz[2]});
    }
  std::sort(free.begin(), free.end());
  return free;
}
}  // namespace

TEST(MeshEditing, NodesAreCreatedAtAPointAndBetweenTwoNodesAndAlignedOnTheLineThroughTwoNodes)
{
  HostGrid grid(3, 1);
  // The two inner nodes of the lower side pulled off the line from (0, 0) to (3, 0).
  const double up[3] = {1.0, 0.3, 0.0};
  const double down[3] = {2.0, -0.2, 0.0};
  grid.part->GetMesh()->SetCoordinates(grid.Node(1, 0), up);
  grid.part->GetMesh()->SetCoordinates(grid.Node(2, 0), down);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  std::vector<int> tags;
  for (VyrQelNode* node : grid.nodes)
    tags.push_back(node->GetTag());

  // A free node at a point, in the studio's volume partition.
  const double at[3] = {5.0, 5.0, 0.0};
  EXPECT_EQ(Services::CreateNode(editing.studio, at), S_OK);
  EXPECT_EQ(FreeHostNodes(grid), (std::vector<std::vector<double>>{{5.0, 5.0, 0.0}}));
  EXPECT_EQ(Services::CreateNode(editing.studio, 0u, at), E_INVALIDARG);
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(Services::CreateNode(editing.studio, 100000u, at), E_FAIL);  // no such partition
  EXPECT_TRUE(ErrorKeys().empty());

  // Size 0, number 3 and minimum 5 between (0, 1) and (3, 1): five nodes at 1/6 to 5/6.
  VyrQelStIsoDistribution distribution;
  distribution.NbEdges = 3;
  distribution.MinNbEdges = 5;
  EXPECT_EQ(Services::CreateNodesBetween(editing.studio, grid.Node(0, 1), grid.Node(3, 1), distribution), S_OK);
  std::vector<std::vector<double>> expected = {{5.0, 5.0, 0.0}};
  for (int i = 1; i <= 5; ++i)
    expected.push_back({3.0 * i / 6.0, 1.0, 0.0});
  std::sort(expected.begin(), expected.end());
  const std::vector<std::vector<double>> free = FreeHostNodes(grid);
  ASSERT_EQ(free.size(), expected.size());
  for (std::size_t i = 0; i < free.size(); ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(free[i][static_cast<std::size_t>(k)], expected[i][static_cast<std::size_t>(k)], 1e-9) << i;
  // A size of 0.25 wins over the number: the length 1 makes four segments, three nodes.
  VyrQelStIsoDistribution sized;
  sized.Size = 0.25;
  sized.NbEdges = 7;
  EXPECT_EQ(Services::CreateNodesBetween(editing.studio, grid.Node(0, 0), grid.Node(0, 1), sized), S_OK);
  const std::vector<std::vector<double>> more = FreeHostNodes(grid);
  EXPECT_EQ(more.size(), expected.size() + 3);
  EXPECT_EQ(std::count(more.begin(), more.end(), std::vector<double>{0.0, 0.75, 0.0}), 1);
  VyrQelStIsoDistribution none;
  EXPECT_EQ(Services::CreateNodesBetween(editing.studio, grid.Node(0, 1), grid.Node(3, 1), none), E_UNEXPECTED);
  EXPECT_EQ(Services::CreateNodesBetween(editing.studio, grid.Node(0, 1), grid.Node(0, 1), distribution),
            E_INVALIDARG);

  // The path between the ends is asked first, then its nodes are put on the line.
  VyrQelListOfFEEntities path;
  EXPECT_EQ(Services::AlignNodes(editing.studio, grid.Node(0, 0), grid.Node(3, 0), path, 1, 1), S_OK);
  EXPECT_EQ(path.GetNbOfEntities(), 2);
  EXPECT_EQ(grid.Node(1, 0)->GetCoordinates()[1], 0.3);  // nothing moved yet
  EXPECT_EQ(Services::AlignNodes(editing.studio, grid.Node(0, 0), grid.Node(3, 0), path, 0, 1), S_OK);
  for (int i : {1, 2})
  {
    EXPECT_NEAR(grid.Node(i, 0)->GetCoordinates()[0], i, 1e-12) << i;
    EXPECT_NEAR(grid.Node(i, 0)->GetCoordinates()[1], 0.0, 1e-12) << i;
  }
  VyrQelListOfFEEntities unused;
  EXPECT_EQ(Services::AlignNodes(editing.studio, grid.Node(0, 0), grid.Node(0, 0), unused, 0, 1), E_INVALIDARG);

  // An element on nodes of another part is refused.
  HostGrid other(1, 1);
  auto* foreign = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  VyrQelNode* corners[3] = {other.Node(0, 0), other.Node(1, 0), other.Node(1, 1)};
  foreign->AddNodes(3, corners);
  VyrQelListOfFEEntities picked;
  picked.Append(foreign);
  foreign->Release();
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(Services::CreateElement(editing.studio, picked, 1), E_FAIL);
  EXPECT_EQ(ErrorKeys(), std::vector<std::string>{"MeshEditing_0012"});
  EXPECT_EQ(other.Elements(), (std::map<std::string, int>{{"QD4", 1}}));

  // What the edits did not touch kept its tags and its elements.
  for (std::size_t i = 0; i < tags.size(); ++i)
    EXPECT_EQ(grid.part->GetMesh()->FindNode(tags[i]), grid.nodes[i]) << i;
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 3}}));
  ExpectStudioSound(*editing.studio);
}

TEST(MeshEditing, CollapsingAQuadrangleMergesTheOppositeCornerIntoThePickedOne)
{
  HostGrid grid(3, 3);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelNode* kept = grid.Node(1, 1);
  VyrQelNode* removed = grid.Node(2, 2);
  const int removedTag = removed->GetTag();
  VyrQelElement* middle = grid.ElementOn({kept, grid.Node(2, 1), removed, grid.Node(1, 2)});
  ASSERT_NE(middle, nullptr);
  const double point[3] = {1.1, 1.1, 0.0};
  // A face of another part is refused and changes nothing.
  HostGrid other(1, 1);
  VyrQelFEEntities* foreign = PickFace(other.ElementOn({other.Node(0, 0), other.Node(1, 0), other.Node(1, 1),
                                                       other.Node(0, 1)}));
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(Services::CollapseFace(editing.studio, foreign, point, 0, 0, 0, 0, 0.5, 0), E_FAIL);
  foreign->Release();
  EXPECT_EQ(ErrorKeys(), std::vector<std::string>{"MeshEditing_0007"});
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 9}}));
  EXPECT_EQ(other.Elements(), (std::map<std::string, int>{{"QD4", 1}}));

  // Picked near (1, 1); the kept node goes half way to the removed one.
  const unsigned int faces = editing.studio->GetNumberOf(2);
  VyrQelMementoServices::ClearHistory();
  ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
  VyrQelFEEntities* face = PickFace(middle);
  EXPECT_EQ(Services::CollapseFace(editing.studio, face, point, 0, 0, 0, 0, 0.5, 0), S_OK);
  face->Release();
  ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
  ExpectStudioSound(*editing.studio);
  EXPECT_EQ(grid.part->GetMesh()->FindNode(removedTag), nullptr);
  EXPECT_EQ(grid.UsedNodes(), 15);
  const std::map<std::string, int> after = grid.Elements();
  int elements = 0;
  for (const auto& [name, count] : after)
    elements += count;
  EXPECT_EQ(elements, 8);
  EXPECT_NEAR(kept->GetCoordinates()[0], 1.5, 1e-9);
  EXPECT_NEAR(kept->GetCoordinates()[1], 1.5, 1e-9);
  EXPECT_NEAR(HostArea(grid.part), 9.0, 1e-9);
  EXPECT_EQ(editing.studio->GetNumberOf(2), faces - 1);

  // Undone, the studio has its quadrangle again.
  ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
  EXPECT_EQ(editing.studio->GetNumberOf(2), faces);
  EXPECT_EQ(editing.studio->GetNumberOf(0), 16u);
  ExpectStudioSound(*editing.studio);
  VyrQelMementoServices::ClearHistory();
}

TEST(MeshEditing, ANodeOffTheFreeBoundaryOrOfAnotherPartIsNotCondensed)
{
  HostGrid grid(2, 2);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  const std::map<std::string, int> before = grid.Elements();
  // The middle node is on no free edge: nothing is done, and that is no failure.
  VyrQelErrorServices::ClearReportedErrors();
  const HRESULT inner = Services::CondenseNodes(editing.studio, grid.Node(1, 1), grid.Node(1, 0), 0);
  EXPECT_TRUE(SUCCEEDED(inner)) << std::hex << inner;
  EXPECT_TRUE(ErrorKeys().empty());
  EXPECT_EQ(grid.Elements(), before);
  EXPECT_EQ(grid.UsedNodes(), 9);
  // A kept node of another mesh.
  HostGrid other(1, 1);
  EXPECT_EQ(Services::CondenseNodes(editing.studio, grid.Node(0, 0), other.Node(0, 0), 0), E_INVALIDARG);
  EXPECT_EQ(grid.Elements(), before);
  EXPECT_EQ(grid.UsedNodes(), 9);
  ExpectStudioSound(*editing.studio);
}

TEST(MeshEditing, TheFramesAtANodeFollowItsSupport)
{
  HostGrid grid(2, 2);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelNode* middle = grid.Node(1, 1);
  ASSERT_EQ(editing.studio->FindStNode(static_cast<void*>(middle))->GetSupportDimension(), 2);
  VyrMathAxis* axis = nullptr;
  VyrMathPlane* plane = nullptr;
  double* direction = nullptr;
  ASSERT_EQ(Services::GetNodePosition(editing.studio, middle, axis, plane, direction), S_OK);
  ASSERT_NE(axis, nullptr);
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(direction, nullptr);
  EXPECT_NEAR(std::abs(axis->GetThirdDirection().GetZ()), 1.0, 1e-12);  // the normal of the plate
  EXPECT_NEAR(axis->GetFirstDirection().Norm(), 1.0, 1e-12);
  EXPECT_NEAR(axis->GetFirstDirection() * axis->GetSecondDirection(), 0.0, 1e-12);
  delete axis;
  delete plane;

  // The frame of a manipulator at the same node: the plate's plane and its normal.
  auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  set->AddNodes(1, &middle);
  VyrMathAxis frame;
  EXPECT_EQ(Services::ComputePositionning(editing.studio, set, frame), S_OK);
  EXPECT_NEAR(std::abs(frame.GetThirdDirection().GetZ()), 1.0, 1e-12);
  EXPECT_NEAR(frame.GetOrigin().GetX(), 1.0, 1e-12);
  set->Release();
  auto* two = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  VyrQelNode* pair[2] = {middle, grid.Node(0, 0)};
  two->AddNodes(2, pair);
  EXPECT_EQ(Services::ComputePositionning(editing.studio, two, frame), E_INVALIDARG);
  two->Release();
}

TEST(MeshEditing, AFrameAtANodeWithoutNormalFallsBackOnTheFirstAxis)
{
  HostGrid grid(2, 2);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  // The two lower quadrangles turned over: the normals around the middle node cancel out.
  auto* ofMesh = dynamic_cast<VyrQelStudioOfMesh*>(editing.studio->GetImpl());
  ASSERT_NE(ofMesh, nullptr);
  for (int i = 0; i < 2; ++i)
  {
    VyrQelElement* quad =
        grid.ElementOn({grid.Node(i, 0), grid.Node(i + 1, 0), grid.Node(i + 1, 1), grid.Node(i, 1)});
    ASSERT_NE(quad, nullptr);
    VyrQelStFace* face = ofMesh->FindStFace(quad, 0);
    ASSERT_NE(face, nullptr);
    face->InverseOrientation();
  }
  VyrQelNode* middle = grid.Node(1, 1);
  ASSERT_EQ(editing.studio->FindStNode(static_cast<void*>(middle))->GetSupportDimension(), 2);
  auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  set->AddNodes(1, &middle);
  VyrMathAxis frame;
  EXPECT_EQ(Services::ComputePositionning(editing.studio, set, frame), S_OK);
  set->Release();
  for (const VyrMathVector& axis :
       {frame.GetFirstDirection(), frame.GetSecondDirection(), frame.GetThirdDirection()})
  {
    EXPECT_EQ(axis.GetX(), 1.0);
    EXPECT_EQ(axis.GetY(), 0.0);
    EXPECT_EQ(axis.GetZ(), 0.0);
  }
}

TEST(MeshEditing, AnElementDeletedWithOneOfItsEdgesGoesOnce)
{
  HostGrid grid(2, 1);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelElement* left = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1), grid.Node(0, 1)});
  ASSERT_NE(left, nullptr);
  // The edge first: it takes its element along, which the list names again.
  for (bool edgeFirst : {true, false})
  {
    VyrQelListOfFEEntities entities;
    VyrQelFEEntities* edge = PickEdge(left, EdgeIndex(left, grid.Node(0, 0), grid.Node(0, 1)));
    auto* element = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements);
    element->AddElements(1, &left);
    entities.Append(edgeFirst ? edge : element);
    entities.Append(edgeFirst ? element : edge);
    edge->Release();
    element->Release();
    EXPECT_EQ(Services::DeleteFEEntities(editing.studio, entities), S_OK);
    ExpectStudioSound(*editing.studio);
    EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 1}}));
    EXPECT_EQ(grid.UsedNodes(), 4);
    if (!edgeFirst)
      break;
    // The element made again for the second order.
    auto* corners = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
    VyrQelNode* picked[4] = {grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1), grid.Node(0, 1)};
    corners->AddNodes(4, picked);
    VyrQelListOfFEEntities nodes;
    nodes.Append(corners);
    corners->Release();
    ASSERT_EQ(Services::CreateElement(editing.studio, nodes, 0), S_OK);
    EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 2}}));
    left = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1), grid.Node(0, 1)});
    ASSERT_NE(left, nullptr);
  }
}

TEST(MeshEditing, TheEditingStudioSizesAndSpecFollowTheKindOfMesh)
{
  for (bool triangles : {true, false})
  {
    HostGrid grid(2, 1, triangles);
    Editing editing(grid);
    ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
    double size = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    editing.studio->GetMeshSizes(size, minimum, maximum);
    ASSERT_GT(size, 0.0);
    EXPECT_NEAR(minimum, (triangles ? 0.1 : 0.5) * size, 1e-12) << triangles;
    EXPECT_NEAR(maximum, 2.0 * size, 1e-12) << triangles;
    int faces = 0;
    int simplex = 0;
    for (VyrIQelStPartition* p = editing.studio->GetFirstPartition(); p; p = p->GetNext())
      if (p->GetDimension() == 2)
      {
        ++faces;
        simplex += p->IsSimplexOnly() ? 1 : 0;
      }
    EXPECT_GT(faces, 0);
    EXPECT_EQ(simplex, triangles ? faces : 0) << triangles;
    // The default spec already meshes by the kind's method.
    VyrQelStMesherType method = triangles ? VyrQelStMesherTypeTria : VyrQelStMesherTypeQuad;
    VyrIQelStSpec* spec = editing.studio->GetSpecManager()->GetDefaultSpec();
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(Services::InitializeStudio(editing.studio, method), S_OK);
    EXPECT_EQ(editing.studio->GetSpecManager()->GetDefaultSpec(), spec);
  }
}

// One element of the connectivity, laid at x along the plate: a corner is the given node, when there
// is one, and the mid-side nodes of a quadratic element follow the corners.
void AddElement(HostGrid& grid, const char* connectivity, double x, VyrQelNode* first = nullptr)
{
  const std::string_view kind = connectivity;
  const bool quadrangle = kind.starts_with("QD");
  const bool quadratic = kind == "TR6" || kind == "QD8";
  std::vector<std::array<double, 2>> at = quadrangle ? std::vector<std::array<double, 2>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}
                                                     : std::vector<std::array<double, 2>>{{0, 0}, {1, 0}, {0, 1}};
  const std::size_t corners = at.size();
  for (std::size_t i = 0; quadratic && i < corners; ++i)
    at.push_back({(at[i][0] + at[(i + 1) % corners][0]) / 2, (at[i][1] + at[(i + 1) % corners][1]) / 2});
  VyrIQelMesh* mesh = grid.part->GetMesh();
  std::vector<VyrQelNode*> nodes;
  for (const auto& uv : at)
  {
    VyrQelNode* node = nodes.empty() ? first : nullptr;
    const double xyz[3] = {x + uv[0], uv[1], 0.0};
    if (!node)
      mesh->CreateNode(grid.part, xyz, node);
    nodes.push_back(node);
  }
  VyrQelElement* element = nullptr;
  ASSERT_EQ(mesh->CreateElement(grid.domain, VyrQelConnectivityServices::GetConnectivity(connectivity),
                                static_cast<int>(nodes.size()), nodes.data(), element),
            S_OK)
      << connectivity;
}

TEST(MeshEditing, TheElementOrderIsQuadraticOnlyWhenNoElementIsLinear)
{
  const struct
  {
    std::vector<const char*> elements;
    int order;
    double minimumRatio;
  } cases[] = {
      {{"TR6"}, 2, 0.1},        {{"QD8"}, 2, 0.5},        {{"TR6", "TR3"}, 1, 0.1},
      {{"TR3", "TR6"}, 1, 0.1}, {{"QD8", "TR6"}, 2, 0.5}, {{"QD8", "QD4"}, 1, 0.5},
  };
  for (const auto& c : cases)
  {
    // The grid's one node is the first corner of the first element.
    HostGrid grid(0, 0);
    for (std::size_t i = 0; i < c.elements.size(); ++i)
      AddElement(grid, c.elements[i], 2.0 * static_cast<double>(i), i == 0 ? grid.Node(0, 0) : nullptr);
    Editing editing(grid);
    ASSERT_NE(editing.studio, nullptr) << c.elements[0] << std::hex << editing.opened;
    EXPECT_EQ(editing.studio->GetElementOrder(), c.order) << c.elements[0] << " " << c.elements.size();
    double size = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    editing.studio->GetMeshSizes(size, minimum, maximum);
    EXPECT_NEAR(minimum, c.minimumRatio * size, 1e-12) << c.elements[0];
  }
}

TEST(MeshEditing, AHostNodeOfNoElementIsAFreeNodeOfTheEditingStudio)
{
  HostGrid grid(2, 1);
  const double xyz[3] = {5.0, 5.0, 0.0};
  VyrQelNode* loose = nullptr;
  ASSERT_EQ(grid.part->GetMesh()->CreateNode(grid.part, xyz, loose), S_OK);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  EXPECT_EQ(editing.studio->GetNumberOf(0), 7u);
  VyrQelStNode* free = editing.studio->FindStNode(static_cast<void*>(loose));
  ASSERT_NE(free, nullptr);
  EXPECT_EQ(free->GetNbOfSons(), 0);
  ASSERT_NE(free->GetPartition(), nullptr);
  EXPECT_EQ(free->GetPartition()->GetDimension(), 3);
  EXPECT_NEAR(VyrMathPoint(free->GetCoordinates()).DistanceTo(xyz), 0.0, 1e-12);
  // The nodes of the elements keep their face partition.
  VyrQelStNode* used = editing.studio->FindStNode(static_cast<void*>(grid.Node(1, 1)));
  ASSERT_NE(used, nullptr);
  EXPECT_NE(used->GetPartition(), free->GetPartition());
}

TEST(MeshEditing, TheMeshingMethodOfAStudioSetsItsDefaultSpecOnce)
{
  HostGrid grid(2, 1);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelStSpecsManager* specs = editing.studio->GetSpecManager();
  ASSERT_NE(specs, nullptr);
  const auto facesSimplexOnly = [&editing] {
    int simplex = 0;
    for (VyrIQelStPartition* p = editing.studio->GetFirstPartition(); p; p = p->GetNext())
      simplex += p->GetDimension() == 2 && p->IsSimplexOnly();
    return simplex;
  };
  // A quadrangle mesh: its quadrangle front spec already meshes quad-dominant.
  VyrIQelStSpec* quad = specs->GetDefaultSpec();
  ASSERT_NE(quad, nullptr);
  VyrQelStMesherType method = VyrQelStMesherTypeQuad;
  EXPECT_EQ(Services::InitializeStudio(editing.studio, method), S_OK);
  EXPECT_EQ(specs->GetDefaultSpec(), quad);
  EXPECT_EQ(facesSimplexOnly(), 0);

  // Triangles: a new default spec, and the face partitions simplex-only.
  method = VyrQelStMesherTypeTria;
  EXPECT_TRUE(SUCCEEDED(Services::InitializeStudio(editing.studio, method)));
  VyrIQelStSpec* tria = specs->GetDefaultSpec();
  ASSERT_NE(tria, nullptr);
  EXPECT_NE(tria, quad);
  EXPECT_GT(facesSimplexOnly(), 0);

  // Quadrangles only: a new default spec and the studio told to avoid triangles; the front method
  // then finds a front spec in place.
  method = VyrQelStMesherTypeQuadOnly;
  EXPECT_TRUE(SUCCEEDED(Services::InitializeStudio(editing.studio, method)));
  VyrIQelStSpec* quadOnly = specs->GetDefaultSpec();
  EXPECT_NE(quadOnly, tria);
  EXPECT_EQ(editing.studio->IsNoSimplex(), 1);
  EXPECT_EQ(editing.studio->GetMinimizeSimplex(), 1);
  EXPECT_EQ(editing.studio->GetSmooth1DMode(), 1);
  method = VyrQelStMesherTypeFront;
  EXPECT_EQ(Services::InitializeStudio(editing.studio, method), S_OK);
  EXPECT_EQ(specs->GetDefaultSpec(), quadOnly);

  // Split quadrangles: a spec of their own, the studio told to split what triangles remain, and the
  // spec in place the second time.
  method = VyrQelStMesherTypeQuadSplit;
  EXPECT_TRUE(SUCCEEDED(Services::InitializeStudio(editing.studio, method)));
  VyrIQelStSpec* quadSplit = specs->GetDefaultSpec();
  ASSERT_NE(quadSplit, nullptr);
  EXPECT_NE(quadSplit, quadOnly);
  EXPECT_EQ(editing.studio->IsNoSimplex(), 2);
  EXPECT_EQ(Services::InitializeStudio(editing.studio, method), S_OK);
  EXPECT_EQ(specs->GetDefaultSpec(), quadSplit);

  VyrQelStMesherType unknown = static_cast<VyrQelStMesherType>(7);
  EXPECT_EQ(Services::InitializeStudio(editing.studio, unknown), E_INVALIDARG);
  EXPECT_EQ(Services::InitializeStudio(nullptr, method), E_INVALIDARG);
  ExpectStudioSound(*editing.studio);
}

TEST(MeshEditing, TheStudioCriteriaAreCheckedAgainstThoseOfTheMeshPart)
{
  HostGrid grid(1, 1);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelError* error = nullptr;
  EXPECT_EQ(Services::CheckCriteria(nullptr, grid.part, error), E_INVALIDARG);
  // The mesh part's own set as the user's: nothing differs.
  VyrIQelCriteriaSet* partSet = VyrQelMeshServices::GetCriteriaSet(grid.part->GetMesh());
  ASSERT_NE(partSet, nullptr);
  editing.studio->SetCriteriaSetForUser(partSet);
  EXPECT_EQ(Services::CheckCriteria(editing.studio, grid.part, error), S_OK);
  EXPECT_EQ(error, nullptr);
  editing.studio->SetCriteriaSetForUser(nullptr);
}

TEST(MeshEditing, TheCriteriaCheckMatchesAMinimumLengthWithAMinimumHeight)
{
  HostGrid grid(1, 1);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  const auto read = [](const std::string& text) {
    VyrIQelCriteriaSet* set = nullptr;
    EXPECT_EQ(VyrQelCriteriaSetServices::ReadSet(text, "test", set), S_OK);
    VyrIQelCriteriaSet_var held;
    held.Attach(set);
    return held;
  };
  const auto limits = [](const char* name, double fourth) {
    return std::string("<Criterion name=\"") + name + "\"><Limits element=\"TR3\" error=\"1\" warning=\"2\" ideal=\"3\" ideal2=\"" +
           std::to_string(fourth) + "\" target=\"4\" target2=\"5\"/></Criterion>";
  };
  const VyrIQelCriteriaSet_var part =
      read("<CriteriaSet name=\"Part\">" + limits("MinLength", 2.5) + "</CriteriaSet>");
  ASSERT_TRUE(part);
  ASSERT_EQ(VyrQelMeshServices::SetCriteriaSet(grid.part->GetMesh(), part), S_OK);
  struct Case
  {
    std::string criteria;
    bool differs;
  };
  const Case cases[] = {
      {limits("MinHeight", 2.5), false},                           // the equivalent name, the same limit
      {limits("MinHeight", 2.5) + limits("MinLength", 3.0), false},  // the first of either name is compared
      {limits("MinHeight", 3.0), true},                            // stricter in the studio
      {limits("MaxAngle", 2.5), true},                             // no counterpart
  };
  for (const Case& entry : cases)
  {
    SCOPED_TRACE(entry.criteria);
    const VyrIQelCriteriaSet_var studioSet = read("<CriteriaSet name=\"Studio\">" + entry.criteria + "</CriteriaSet>");
    ASSERT_TRUE(studioSet);
    editing.studio->SetCriteriaSetForUser(studioSet);
    VyrQelError* error = nullptr;
    EXPECT_EQ(Services::CheckCriteria(editing.studio, grid.part, error), S_OK);
    EXPECT_EQ(error != nullptr, entry.differs);
    if (error)
    {
      EXPECT_EQ(error->GetKey(), "MeshEditing_0030");
      EXPECT_EQ(error->GetInformationOnErrorType(), 3);
      error->Release();
    }
  }
  editing.studio->SetCriteriaSetForUser(nullptr);
  VyrQelMeshServices::SetCriteriaSet(grid.part->GetMesh(), nullptr);  // the mesh holds the set and is held by it
}

// Two strips of two quadrangles, 0.2 apart (x in [0, 1] and in [1.2, 2.2]), in one part; `left`
// and `right` are the facing sides, from y = 0 up.
struct FacingStrips
{
  FacingStrips()
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("strips", "2D", nullptr, part);
    VyrIQelMesh* mesh = part->GetMesh();
    VyrQelMeshDomain* domain = nullptr;
    mesh->CreateDomain(part, domain);
    VyrIQelConnectivity* quad = VyrQelConnectivityServices::GetConnectivity("QD4");
    for (const double x0 : {0.0, 1.2})
    {
      VyrQelNode* nodes[3][2] = {};
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 2; ++i)
        {
          const double xyz[3] = {x0 + i, static_cast<double>(j), 0.0};
          mesh->CreateNode(part, xyz, nodes[j][i]);
        }
      for (int j = 0; j < 2; ++j)
      {
        VyrQelNode* corners[4] = {nodes[j][0], nodes[j][1], nodes[j + 1][1], nodes[j + 1][0]};
        VyrQelElement* element = nullptr;
        mesh->CreateElement(domain, quad, 4, corners, element);
      }
      for (int j = 0; j < 3; ++j)
        (x0 == 0.0 ? left : right).push_back(nodes[j][x0 == 0.0 ? 1 : 0]);
    }
    domain->Release();
  }
  ~FacingStrips()
  {
    part->Release();
    manager->Release();
  }
  FacingStrips(const FacingStrips&) = delete;
  FacingStrips& operator=(const FacingStrips&) = delete;

  // One node entity set of the nodes, in order.
  VyrQelListOfFEEntities Pairs(std::vector<VyrQelNode*> nodes) const
  {
    VyrQelPath* path = nullptr;
    VyrQelPathFactory::BuildFromObject(manager, path);
    auto* set = new VyrQelFEEntities(path, VyrQelFEEntityType::Nodes);
    path->Release();
    set->AddNodes(static_cast<int>(nodes.size()), nodes.data());
    VyrQelListOfFEEntities list;
    list.Append(set);
    set->Release();
    return list;
  }

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  std::vector<VyrQelNode*> left;
  std::vector<VyrQelNode*> right;
};

TEST(MeshEditing, FacingFreeBoundariesArePairedByProximityAndCondensed)
{
  FacingStrips strips;
  std::vector<VyrQelNode*> facing = strips.left;
  facing.insert(facing.end(), strips.right.begin(), strips.right.end());
  VyrIQelMeshManager* manager = strips.manager;
  VyrIQelMeshPart* part = strips.part;
  {
    VyrIQelStudio* studio = nullptr;
    Services::GetStudioFromMP(part, studio, 0);
    ASSERT_NE(studio, nullptr);
    VyrQelPath* path = nullptr;
    VyrQelPathFactory::BuildFromObject(manager, path);
    auto* set = new VyrQelFEEntities(path, VyrQelFEEntityType::Nodes);
    path->Release();
    set->AddNodes(static_cast<int>(facing.size()), facing.data());
    VyrQelListOfFEEntities nodes;
    nodes.Append(set);
    set->Release();

    // The pairs alone first: each node of one side with the node facing it.
    VyrQelListOfFEEntities pairs;
    EXPECT_EQ(Services::CondenseNodes(studio, &nodes, pairs, 0.3, 1, 0, nullptr), S_OK);
    ASSERT_EQ(pairs.GetNbOfEntities(), 6);
    for (VyrQelFEEntities* pairSet : pairs)
      for (int k = 0; k + 1 < pairSet->GetNumberOfEntities(); k += 2)
      {
        const double* a = pairSet->GetNodes()[k]->GetCoordinates();
        const double* b = pairSet->GetNodes()[k + 1]->GetCoordinates();
        EXPECT_NEAR(std::abs(a[0] - b[0]), 0.2, 1e-9);
        EXPECT_EQ(a[1], b[1]);
      }
    // The automatic tolerance of each node, from its two rings of neighbours, pairs them alike.
    VyrQelListOfFEEntities automatic;
    EXPECT_EQ(Services::CondenseNodes(studio, &nodes, automatic, 0.0, 1, 1, nullptr), S_OK);
    ASSERT_EQ(automatic.GetNbOfEntities(), 6);
    for (VyrQelFEEntities* pairSet : automatic)
      for (int k = 0; k + 1 < pairSet->GetNumberOfEntities(); k += 2)
      {
        const double* a = pairSet->GetNodes()[k]->GetCoordinates();
        const double* b = pairSet->GetNodes()[k + 1]->GetCoordinates();
        EXPECT_NEAR(std::abs(a[0] - b[0]), 0.2, 1e-9);
        EXPECT_EQ(a[1], b[1]);
      }
    int used = 0;
    for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
      used += node->GetNumberOfLinkedElements() > 0;
    EXPECT_EQ(used, 12);

    // Then executed: three nodes fewer, the strips glued.
    EXPECT_EQ(Services::CondenseNodes(studio, &nodes, pairs, 0.3, 0, 0, nullptr), S_OK);
    ExpectStudioSound(*studio);
    used = 0;
    for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
      used += node->GetNumberOfLinkedElements() > 0;
    EXPECT_EQ(used, 9);
    studio->Remove();
    studio->Release();
  }
}

TEST(MeshEditing, OnAMeshersStudioTheCondensedNodesAreTakenOverByTheKeptOnes)
{
  // The mesher's studio holds a strip of two quadrangles, x in [10, 11], exported to the part; a
  // second strip, x in [11.2, 12.2], is in the part only. Condensing the facing sides glues the
  // studio's strip onto the other one: its right nodes become the host's nodes of the other strip,
  // and the studio's export keeps the glue. Condensed as one pair of nodes, the middle right node
  // alone is taken over.
  for (const bool single : {false, true})
  {
    SCOPED_TRACE(single);
    VyrIQelMeshManager* manager = nullptr;
    VyrIQelMeshPart* part = nullptr;
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("strips", "2D", nullptr, part);
    // The plate under both strips lets the condensation judge the orientation of what it changes.
    VyrTestFlatStudio plate;
    ASSERT_TRUE(plate.IsReady());
    {
      part->AddRef();
      VyrTestStudio test(new VyrQelStudioOfMesh(manager), part);
      VyrQelStudioBase& studio = *test.studio;
      studio.SetGeomSupport(plate.support.get());
      VyrQelExtIStPartition2D* face = test.AddFacePartition(1);
      VyrQelStNode* own[3][2] = {};
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 2; ++i)
          own[j][i] = test.AddNode(face, 10.0 + i, 10.0 + j);
      for (int j = 0; j < 2; ++j)
        test.AddFace(face, {own[j][0], own[j][1], own[j + 1][1], own[j + 1][0]});
      for (VyrQelStObject* quad = face->GetFirst(VyrQelStTypeFace); quad; quad = quad->GetNext())
        quad->Exportable(1);
      ASSERT_EQ(studio.Export(0), S_OK);

      VyrIQelMesh* mesh = part->GetMesh();
      VyrQelMeshDomain* domain = nullptr;
      mesh->CreateDomain(part, domain);
      VyrQelNode* other[3][2] = {};
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 2; ++i)
        {
          const double xyz[3] = {11.2 + i, 10.0 + j, 0.0};
          mesh->CreateNode(part, xyz, other[j][i]);
        }
      VyrIQelConnectivity* quad = VyrQelConnectivityServices::GetConnectivity("QD4");
      for (int j = 0; j < 2; ++j)
      {
        VyrQelNode* corners[4] = {other[j][0], other[j][1], other[j + 1][1], other[j + 1][0]};
        VyrQelElement* element = nullptr;
        mesh->CreateElement(domain, quad, 4, corners, element);
      }
      domain->Release();

      std::vector<VyrQelNode*> facing;
      std::vector<VyrQelNode*> removed;
      for (int j = 0; j < 3; ++j)
      {
        removed.push_back(static_cast<VyrQelNode*>(own[j][1]->GetExported()));
        ASSERT_NE(removed.back(), nullptr);
        facing.push_back(removed.back());
        facing.push_back(other[j][0]);
      }
      VyrQelPath* path = nullptr;
      VyrQelPathFactory::BuildFromObject(manager, path);
      auto* set = new VyrQelFEEntities(path, VyrQelFEEntityType::Nodes);
      path->Release();
      set->AddNodes(static_cast<int>(facing.size()), facing.data());
      VyrQelListOfFEEntities nodes;
      nodes.Append(set);
      set->Release();

      if (single)
      {
        EXPECT_EQ(VyrQelStMeshEditingServices::CondenseNodes(&studio, removed[1], other[1][0], 0), S_OK)
            << ::testing::PrintToString(ErrorKeys());
        int used = 0;
        for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
          used += node->GetNumberOfLinkedElements() > 0;
        EXPECT_EQ(used, 11);
        EXPECT_EQ(studio.GetNumberOf(VyrQelStTypeNode), 6u);
        EXPECT_EQ(studio.GetNumberOf(VyrQelStTypeFace), 2u);
        VyrQelStNode* taken = studio.FindStNode(static_cast<void*>(other[1][0]));
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->GetExported(), other[1][0]);
        EXPECT_EQ(studio.FindStNode(static_cast<void*>(removed[1])), nullptr);
        EXPECT_NE(studio.FindStNode(static_cast<void*>(removed[0])), nullptr);
      }
      else
      {
        VyrQelListOfFEEntities pairs;
        EXPECT_EQ(VyrQelStMeshEditingServices::CondenseNodes(&studio, &nodes, pairs, 0.3, 0, 0, nullptr),
                  S_OK)
            << ::testing::PrintToString(ErrorKeys());
        int used = 0;
        for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
          used += node->GetNumberOfLinkedElements() > 0;
        EXPECT_EQ(used, 9);
        // The studio keeps its six nodes; the three on the glued side stand for the other strip's.
        EXPECT_EQ(studio.GetNumberOf(VyrQelStTypeNode), 6u);
        EXPECT_EQ(studio.GetNumberOf(VyrQelStTypeFace), 2u);
        for (int j = 0; j < 3; ++j)
        {
          VyrQelStNode* taken = studio.FindStNode(static_cast<void*>(other[j][0]));
          ASSERT_NE(taken, nullptr) << "row " << j;
          EXPECT_EQ(taken->GetExported(), other[j][0]);
          EXPECT_EQ(studio.FindStNode(static_cast<void*>(removed[static_cast<std::size_t>(j)])), nullptr);
        }
      }
      ExpectStudioSound(studio);
      studio.SetGeomSupport(nullptr);
    }
    part->Release();
    manager->Release();
  }
}

TEST(MeshEditing, AnOffsetMoveTakesTheNodesAlongTheMeshNormal)
{
  HostGrid grid(2, 2);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelNode* middle = grid.Node(1, 1);
  auto* nodes = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  nodes->AddNodes(1, &middle);
  const VyrMathTransformation none;
  EXPECT_EQ(Services::MoveNode(editing.studio, nodes, &none, 0, 0, 0, 0, 0.5, 0, 0), S_OK);
  nodes->Release();
  // A flat mesh: half a unit along its normal, nothing across it.
  EXPECT_NEAR(std::abs(middle->GetCoordinates()[2]), 0.5, 1e-9);
  EXPECT_NEAR(middle->GetCoordinates()[0], 1.0, 1e-9);
  EXPECT_NEAR(middle->GetCoordinates()[1], 1.0, 1e-9);
  ExpectStudioSound(*editing.studio);
}

// Each edit of the first square of a strip of four, as a host calls it: the far square keeps its
// element and node tags, and the edit can be undone in the studio.
TEST(MeshEditing, EditsOfOneCornerLeaveTheFarSquareWithItsTagsAndCanBeUndone)
{
  struct Case
  {
    const char* name;
    bool triangles;
    HRESULT (*edit)(HostGrid&, VyrIQelStudio*);
  };
  const Case cases[] = {
      {"swap", true,
       [](HostGrid& grid, VyrIQelStudio* studio) {
         VyrQelElement* first = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1)});
         VyrQelFEEntities* edge = PickEdge(first, EdgeIndex(first, grid.Node(0, 0), grid.Node(1, 1)));
         const double point[3] = {0.5, 0.5, 0.0};
         const HRESULT result = Services::SwapEdge(studio, edge, point, 0, 0, 0, 0);
         edge->Release();
         return result;
       }},
      {"remove edge", true,
       [](HostGrid& grid, VyrIQelStudio* studio) {
         VyrQelElement* first = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1)});
         VyrQelFEEntities* edge = PickEdge(first, EdgeIndex(first, grid.Node(0, 0), grid.Node(1, 1)));
         const HRESULT result = Services::RemoveEdge(studio, edge, 0, 0, 0, 0);
         edge->Release();
         return result;
       }},
      {"split face", false,
       [](HostGrid& grid, VyrIQelStudio* studio) {
         VyrQelElement* first = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1), grid.Node(0, 1)});
         VyrQelFEEntities* face = PickFace(first);
         const double point[3] = {0.0, 0.0, 0.0};
         const HRESULT result = Services::SplitFace(studio, face, point, 0, 0, 0, 0);
         face->Release();
         return result;
       }},
      {"split edge", false,
       [](HostGrid& grid, VyrIQelStudio* studio) {
         VyrQelElement* first = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1), grid.Node(0, 1)});
         VyrQelFEEntities* edge = PickEdge(first, EdgeIndex(first, grid.Node(1, 0), grid.Node(1, 1)));
         const double point[3] = {1.0, 0.1, 0.0};
         const HRESULT result = Services::SplitEdge(studio, edge, point, 0, 0, 0, 0);
         edge->Release();
         return result;
       }},
      {"direct move", false,
       [](HostGrid& grid, VyrIQelStudio* studio) {
         const VyrMathTransformation shift(VyrMathVector(0.2, 0.1, 0.0));
         VyrQelNode* corner = grid.Node(0, 0);
         auto* nodes = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
         nodes->AddNodes(1, &corner);
         const HRESULT result = Services::MoveNode(studio, nodes, &shift, 0, 0, 0, 1, 0.0, 0, 0);
         nodes->Release();
         return result;
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    HostGrid grid(4, 1, c.triangles);
    Editing editing(grid);
    ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
    const std::vector<VyrQelNode*> far = {grid.Node(3, 0), grid.Node(4, 0), grid.Node(4, 1), grid.Node(3, 1)};
    std::vector<int> nodeTags;
    for (VyrQelNode* node : far)
      nodeTags.push_back(node->GetTag());
    const std::vector<VyrQelNode*> farElement =
        c.triangles ? std::vector<VyrQelNode*>{far[0], far[1], far[2]} : far;
    VyrQelElement* before = grid.ElementOn(farElement);
    ASSERT_NE(before, nullptr);
    const int elementTag = before->GetTag();
    const unsigned int nodes = editing.studio->GetNumberOf(0);
    const unsigned int edges = editing.studio->GetNumberOf(1);
    const unsigned int faces = editing.studio->GetNumberOf(2);

    VyrQelMementoServices::ClearHistory();
    ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
    EXPECT_EQ(c.edit(grid, editing.studio), S_OK);
    ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
    ExpectStudioSound(*editing.studio);
    VyrQelElement* after = grid.ElementOn(farElement);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetTag(), elementTag);
    for (std::size_t i = 0; i < far.size(); ++i)
      EXPECT_EQ(grid.part->GetMesh()->FindNode(nodeTags[i]), far[i]);

    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    EXPECT_EQ(editing.studio->GetNumberOf(0), nodes);
    EXPECT_EQ(editing.studio->GetNumberOf(1), edges);
    EXPECT_EQ(editing.studio->GetNumberOf(2), faces);
    ExpectStudioSound(*editing.studio);
    VyrQelMementoServices::ClearHistory();
  }
}

TEST(MeshEditing, FacesAreSelectedByTheirQualityAndTheSelectionHandedBack)
{
  HostGrid grid(2, 1);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrIQelCriteriaSet* criteria = VyrQelMeshServices::GetCriteriaSet(grid.part->GetMesh());
  ASSERT_NE(criteria, nullptr);
  const auto picked = [&grid] {
    std::vector<VyrQelElement*> elements;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(grid.part))
      elements.push_back(element);
    auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements);
    set->AddElements(static_cast<int>(elements.size()), elements.data());
    return set;
  };
  const auto count = [](VyrQelListOfFEEntities& list) {
    int n = 0;
    for (VyrQelFEEntities* set : list)
      n += set->GetNumberOfEntities();
    return n;
  };
  VyrQelListOfFEEntities list;
  VyrQelFEEntities* set = picked();
  list.Append(set);
  set->Release();

  // Unit squares are not bad: a filter on bad elements selects none and empties the list.
  VyrQelStQualityFilter bad;
  bad._Mode = VyrQelStQualityFilter::Bad;
  EXPECT_EQ(Services::SplitFaces(editing.studio, &list, criteria, &bad, 1), S_OK);
  EXPECT_EQ(count(list), 0);
  // A filter that takes everything hands both faces back; the mesh is not touched.
  set = picked();
  list.Append(set);
  set->Release();
  VyrQelStQualityFilter all;
  all._Mode = VyrQelStQualityFilter::All;
  EXPECT_EQ(Services::SplitFaces(editing.studio, &list, criteria, &all, 1), S_OK);
  EXPECT_EQ(count(list), 2);
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 2}}));
  // Without select only, a split that would worsen the squares is not made.
  EXPECT_EQ(Services::SplitFaces(editing.studio, &list, criteria, &all, 0), S_OK);
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 2}}));
  ExpectStudioSound(*editing.studio);

  EXPECT_EQ(Services::SplitFaces(editing.studio, &list, nullptr, &all, 1), E_INVALIDARG);
  EXPECT_EQ(Services::SplitFaces(editing.studio, &list, criteria, nullptr, 1), E_INVALIDARG);
  VyrQelListOfFEEntities empty;
  EXPECT_EQ(Services::SplitFaces(editing.studio, &empty, criteria, &all, 1), S_FALSE);
}

TEST(MeshEditing, GivenPairsThatChainANodeAreNotCondensed)
{
  HostGrid grid(2, 1);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelPath* path = nullptr;
  VyrQelPathFactory::BuildFromObject(grid.manager, path);
  auto* set = new VyrQelFEEntities(path, VyrQelFEEntityType::Nodes);
  path->Release();
  // (1, 0) is kept in the first pair and removed in the second: neither runs.
  VyrQelNode* chained[4] = {grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 0), grid.Node(2, 0)};
  set->AddNodes(4, chained);
  VyrQelListOfFEEntities pairs;
  pairs.Append(set);
  set->Release();
  EXPECT_EQ(Services::CondenseNodes(editing.studio, nullptr, pairs, 0.0, 0, 0, nullptr), S_OK);
  EXPECT_EQ(grid.UsedNodes(), 6);
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 2}}));
  ExpectStudioSound(*editing.studio);
}

namespace
{
// Whether some element still uses the node; a condensed node is gone from the part, so the node is
// looked for among the part's nodes before it is read.
bool IsUsed(VyrIQelMeshPart* part, const VyrQelNode* node)
{
  for (VyrQelNode* held : VyrQelMeshPartNodeIter(part))
    if (held == node)
      return held->GetNumberOfLinkedElements() > 0;
  return false;
}
}  // namespace

TEST(MeshEditing, GivenPairsKeepTheirPartnersWhenANodeIsMissingOrAlreadyCondensed)
{
  FacingStrips strips;
  VyrIQelStudio* studio = nullptr;
  Services::GetStudioFromMP(strips.part, studio, 0);
  ASSERT_NE(studio, nullptr);
  // A host node made after the studio has no studio node: its pair fails, and the next pair still
  // glues the nodes it names, not the first node of the failed pair to the removed one.
  const double far[3] = {5.0, 5.0, 0.0};
  VyrQelNode* stranger = nullptr;
  strips.part->GetMesh()->CreateNode(strips.part, far, stranger);
  VyrQelListOfFEEntities pairs = strips.Pairs({stranger, strips.left[0], strips.left[1], strips.right[1]});
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(Services::CondenseNodes(studio, nullptr, pairs, 0.0, 0, 0, nullptr), E_FAIL);
  EXPECT_EQ(ErrorKeys(), std::vector<std::string>{"MeshEditing_0010"});
  EXPECT_TRUE(IsUsed(strips.part, strips.left[0]));
  EXPECT_FALSE(IsUsed(strips.part, strips.left[1]));
  EXPECT_TRUE(IsUsed(strips.part, strips.right[1]));
  ExpectStudioSound(*studio);

  // A node removed by one pair cannot be removed again by a later one.
  VyrQelListOfFEEntities twice = strips.Pairs({strips.left[2], strips.right[2], strips.left[2], strips.right[0]});
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_EQ(Services::CondenseNodes(studio, nullptr, twice, 0.0, 0, 0, nullptr), E_FAIL);
  EXPECT_EQ(ErrorKeys(), std::vector<std::string>{"MeshEditing_0010"});
  EXPECT_FALSE(IsUsed(strips.part, strips.left[2]));
  EXPECT_TRUE(IsUsed(strips.part, strips.right[2]));
  EXPECT_TRUE(IsUsed(strips.part, strips.right[0]));
  ExpectStudioSound(*studio);
  VyrQelErrorServices::ClearReportedErrors();
  studio->Remove();
  studio->Release();
}

TEST(MeshEditing, FlippingEveryElementTurnsEachShellOnce)
{
  // Three separate unit squares, each counter-clockwise (a, b, c, d).
  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  manager->CreateMeshPart("squares", "2D", nullptr, part);
  VyrIQelMesh* mesh = part->GetMesh();
  VyrQelMeshDomain* domain = nullptr;
  mesh->CreateDomain(part, domain);
  VyrIQelConnectivity* quad = VyrQelConnectivityServices::GetConnectivity("QD4");
  std::vector<std::array<VyrQelNode*, 4>> squares;
  for (const double x0 : {0.0, 2.0, 4.0})
  {
    std::array<VyrQelNode*, 4> corners{};
    const double xy[4][2] = {{x0, 0.0}, {x0 + 1.0, 0.0}, {x0 + 1.0, 1.0}, {x0, 1.0}};
    for (int k = 0; k < 4; ++k)
    {
      const double xyz[3] = {xy[k][0], xy[k][1], 0.0};
      mesh->CreateNode(part, xyz, corners[static_cast<std::size_t>(k)]);
    }
    VyrQelElement* element = nullptr;
    mesh->CreateElement(domain, quad, 4, corners.data(), element);
    squares.push_back(corners);
  }
  domain->Release();
  {
    VyrIQelStudio* studio = nullptr;
    Services::GetStudioFromMP(part, studio, 0);
    ASSERT_NE(studio, nullptr);
    EXPECT_EQ(Services::FlipElements(studio, nullptr), S_OK);
    ExpectStudioSound(*studio);
    int elements = 0;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    {
      ++elements;
      const auto square = std::find_if(squares.begin(), squares.end(), [element](const auto& corners) {
        return element->GetLocalIndex(corners[0]) >= 0;
      });
      ASSERT_NE(square, squares.end());
      const int at = element->GetLocalIndex((*square)[0]);
      EXPECT_EQ(element->GetNode((at + 1) % 4), (*square)[3]);  // now clockwise
    }
    EXPECT_EQ(elements, 3);
    studio->Remove();
    studio->Release();
  }
  part->Release();
  manager->Release();
}

TEST(MeshEditing, ATriangleMoveNeedsOneStartAndOneOtherTarget)
{
  HostGrid grid(2, 1, /*triangles=*/true);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelElement* first = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1)});
  VyrQelElement* second = grid.ElementOn({grid.Node(1, 0), grid.Node(2, 0), grid.Node(2, 1)});
  auto* start = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements);
  start->AddElements(1, &first);
  auto* same = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements);
  same->AddElements(1, &first);
  auto* two = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements);
  VyrQelElement* both[2] = {first, second};
  two->AddElements(2, both);
  auto* edge = PickEdge(second, 0);
  const std::map<std::string, int> before = grid.Elements();
  EXPECT_EQ(Services::MoveTriangles(editing.studio, start, same, nullptr, 0, 0, 0), E_INVALIDARG);
  EXPECT_EQ(Services::MoveTriangles(editing.studio, start, two, nullptr, 0, 0, 0), E_INVALIDARG);
  EXPECT_EQ(Services::MoveTriangles(editing.studio, start, nullptr, nullptr, 0, 0, 0), E_INVALIDARG);
  // An element edge names no end of a triangle move.
  EXPECT_EQ(Services::MoveTriangles(editing.studio, start, edge, nullptr, 0, 0, 0), E_FAIL);
  EXPECT_EQ(grid.Elements(), before);
  for (VyrQelFEEntities* set : {start, same, two, edge})
    set->Release();
  ExpectStudioSound(*editing.studio);
}

namespace
{
// A row of five unit squares whose end squares are each cut into two triangles along the diagonal
// from their lower left corner.
struct TriangleRow
{
  TriangleRow() : grid(5, 1)
  {
    VyrIQelMesh* mesh = grid.part->GetMesh();
    VyrIQelConnectivity* tria = VyrQelConnectivityServices::GetConnectivity("TR3");
    for (int i : {0, 4})
    {
      VyrQelNode* a = grid.Node(i, 0);
      VyrQelNode* b = grid.Node(i + 1, 0);
      VyrQelNode* c = grid.Node(i + 1, 1);
      VyrQelNode* d = grid.Node(i, 1);
      mesh->DeleteElement(grid.ElementOn({a, b, c, d}));
      VyrQelNode* lower[3] = {a, b, c};
      VyrQelNode* upper[3] = {a, c, d};
      VyrQelElement* element = nullptr;
      mesh->CreateElement(grid.domain, tria, 3, lower, element);
      mesh->CreateElement(grid.domain, tria, 3, upper, element);
    }
  }
  VyrQelFEEntities* Elements(VyrQelElement* element) const
  {
    auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements);
    set->AddElements(1, &element);
    return set;
  }
  VyrQelFEEntities* Nodes(VyrQelNode* node) const
  {
    auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
    set->AddNodes(1, &node);
    return set;
  }

  HostGrid grid;
};
}  // namespace

TEST(MeshEditing, ATriangleMovedTowardsAnotherWalksThroughTheQuadranglesBetween)
{
  // Start and target by element, by node and by element face.
  for (int pick = 0; pick < 3; ++pick)
  {
    SCOPED_TRACE(pick);
    TriangleRow row;
    HostGrid& grid = row.grid;
    Editing editing(grid);
    ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
    ASSERT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 3}, {"TR3", 4}}));
    VyrQelElement* left = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1)});
    VyrQelElement* right = grid.ElementOn({grid.Node(4, 0), grid.Node(5, 0), grid.Node(5, 1)});
    VyrQelFEEntities* start = pick == 1   ? row.Nodes(grid.Node(1, 0))
                              : pick == 2 ? PickFace(left)
                                          : row.Elements(left);
    VyrQelFEEntities* target = pick == 2 ? PickFace(right) : row.Elements(right);
    VyrQelListOfFEEntities path;
    VyrQelListOfFEEntities* address = &path;
    VyrQelErrorServices::ClearReportedErrors();
    EXPECT_EQ(Services::MoveTriangles(editing.studio, start, target, &address, 0, 0, 1), S_OK);
    EXPECT_TRUE(ErrorKeys().empty());
    // The walk is handed back as the nodes it took, ends included.
    int walked = 0;
    for (int i = 1; i <= path.Size(); ++i)
      walked += path[i]->GetNumberOfEntities();
    EXPECT_GE(walked, 2);
    editing.studio->Export(1);
    // The start triangle has left its square and stands beside the target's square, the
    // quadrangles it crossed shifted by one node.
    EXPECT_EQ(grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1)}), nullptr);
    EXPECT_NE(grid.ElementOn({grid.Node(3, 0), grid.Node(4, 0), grid.Node(4, 1)}), nullptr);
    EXPECT_NE(grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1), grid.Node(2, 1)}), nullptr);
    EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 3}, {"TR3", 4}}));
    EXPECT_NEAR(HostArea(grid.part), 5.0, 1e-9);
    ExpectStudioSound(*editing.studio);
    start->Release();
    target->Release();
  }
}

TEST(MeshEditing, ATriangleMoveThatCannotReachAWaypointReportsItAndChangesNothing)
{
  TriangleRow row;
  HostGrid& grid = row.grid;
  // A square apart from the row: no walk of the mesh reaches its nodes.
  AddElement(grid, "QD4", 20.0);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  const std::map<std::string, int> before = grid.Elements();
  VyrQelElement* left = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1)});
  VyrQelElement* right = grid.ElementOn({grid.Node(4, 0), grid.Node(5, 0), grid.Node(5, 1)});
  VyrQelNode* away = nullptr;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(grid.part))
  {
    double xyz[3];
    node->GetCoordinates(xyz);
    if (xyz[0] > 19.5)
      away = node;
  }
  ASSERT_NE(away, nullptr);
  VyrQelFEEntities* start = row.Elements(left);
  VyrQelFEEntities* target = row.Elements(right);
  VyrQelFEEntities* waypoint = row.Nodes(away);
  VyrQelListOfFEEntities path;
  path.Append(waypoint);
  VyrQelListOfFEEntities* address = &path;
  VyrQelErrorServices::ClearReportedErrors();
  EXPECT_TRUE(FAILED(Services::MoveTriangles(editing.studio, start, target, &address, 0, 0, 1)));
  EXPECT_EQ(ErrorKeys(), std::vector<std::string>{"MeshEditing_0033"});
  editing.studio->Export(1);
  EXPECT_EQ(grid.Elements(), before);
  // A node whose every face is the target gives no triangle to start from.
  VyrQelFEEntities* corner = row.Nodes(grid.Node(5, 0));
  EXPECT_EQ(Services::MoveTriangles(editing.studio, corner, target, nullptr, 0, 0, 1), E_FAIL);
  for (VyrQelFEEntities* set : {start, target, waypoint, corner})
    set->Release();
  ExpectStudioSound(*editing.studio);
}

TEST(MeshEditing, SmoothingANodeWithEverySwitchOffStillSmoothsItOnce)
{
  HostGrid grid(2, 2);
  const double off[3] = {1.4, 1.3, 0.0};
  grid.part->GetMesh()->SetCoordinates(grid.Node(1, 1), off);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelNode* middle = grid.Node(1, 1);
  auto* nodes = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  nodes->AddNodes(1, &middle);
  EXPECT_EQ(Services::SmoothNode(editing.studio, nodes, 0, 0, 0, 0), S_OK);
  nodes->Release();
  const double* xyz = middle->GetCoordinates();
  EXPECT_LT(std::hypot(xyz[0] - 1.0, xyz[1] - 1.0), std::hypot(0.4, 0.3));
  EXPECT_EQ(grid.Node(0, 0)->GetCoordinates()[0], 0.0);
  ExpectStudioSound(*editing.studio);
  auto* edges = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Edges);
  EXPECT_EQ(Services::SmoothNode(editing.studio, edges, 0, 0, 0, 0), E_INVALIDARG);
  edges->Release();
}

TEST(MeshEditing, APathPickedAcrossAColumnIsHandedBackAndSplit)
{
  HostGrid grid(3, 2);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelElement* bottom = grid.ElementOn({grid.Node(1, 0), grid.Node(2, 0), grid.Node(2, 1), grid.Node(1, 1)});
  ASSERT_NE(bottom, nullptr);
  // The bottom edge of the middle column, picked inside its lower quadrangle: the path runs up the
  // column through its three crossing edges, with no end node.
  VyrQelFEEntities* picked = PickEdge(bottom, EdgeIndex(bottom, grid.Node(1, 0), grid.Node(2, 0)));
  VyrQelNode* start = nullptr;
  VyrQelNode* end = nullptr;
  VyrQelListOfFEEntities path;
  const double point[3] = {1.5, 0.5, 0.0};
  unsigned char ready = 0;
  EXPECT_EQ(Services::SetPathToSplit(editing.studio, picked, start, path, end, point, 1, ready), S_OK);
  EXPECT_EQ(start, nullptr);
  EXPECT_EQ(end, nullptr);
  EXPECT_EQ(ready, 1);
  ASSERT_EQ(path.Size(), 1);
  EXPECT_EQ(path[1]->GetType(), VyrQelFEEntityType::Edges);
  EXPECT_EQ(path[1]->GetNumberOfEntities(), 3);
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 6}}));  // asking changes nothing

  // A face picked is no place to start a path from.
  VyrQelFEEntities* face = PickFace(bottom);
  VyrQelListOfFEEntities untouched;
  EXPECT_EQ(Services::SetPathToSplit(editing.studio, face, start, untouched, end, point, 1, ready), E_INVALIDARG);
  face->Release();
  picked->Release();

  // The column cut along its middle: each of its two quadrangles becomes two.
  EXPECT_EQ(Services::SplitElements(editing.studio, start, path, end), S_OK);
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 8}}));
  EXPECT_NEAR(HostArea(grid.part), 6.0, 1e-9);
  ExpectStudioSound(*editing.studio);
  VyrQelListOfFEEntities none;
  EXPECT_EQ(Services::SplitElements(editing.studio, nullptr, none, nullptr), E_INVALIDARG);
}

// Picking the start node of a path again clears the path and both its ends, so that a new path can
// be picked from scratch and split.
TEST(MeshEditing, PickingTheStartNodeAgainClearsThePathAndItsEnds)
{
  HostGrid grid(3, 2);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelNode* bottom = grid.Node(1, 0);
  VyrQelNode* top = grid.Node(1, 2);
  const auto pickNode = [](VyrQelNode* node)
  {
    auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
    set->AddNodes(1, &node);
    return set;
  };
  VyrQelFEEntities* pickBottom = pickNode(bottom);
  VyrQelFEEntities* pickTop = pickNode(top);
  const double nearBottom[3] = {1.0, 0.1, 0.0};
  const double nearTop[3] = {1.0, 1.9, 0.0};
  VyrQelNode* start = nullptr;
  VyrQelNode* end = nullptr;
  VyrQelListOfFEEntities path;
  unsigned char ready = 0;
  ASSERT_EQ(Services::SetPathToSplit(editing.studio, pickBottom, start, path, end, nearBottom, 1, ready), S_OK);
  ASSERT_EQ(Services::SetPathToSplit(editing.studio, pickTop, start, path, end, nearTop, 1, ready), S_OK);
  EXPECT_EQ(start, bottom);
  EXPECT_EQ(end, top);
  EXPECT_EQ(path.GetNbOfEntities(), 1);

  ASSERT_EQ(Services::SetPathToSplit(editing.studio, pickBottom, start, path, end, nearBottom, 1, ready), S_OK);
  EXPECT_EQ(start, nullptr);
  EXPECT_EQ(end, nullptr);
  EXPECT_EQ(path.Size(), 0);

  // From scratch again: the bottom edge of the middle column gives the path up the column.
  VyrQelElement* lower = grid.ElementOn({grid.Node(1, 0), grid.Node(2, 0), grid.Node(2, 1), grid.Node(1, 1)});
  ASSERT_NE(lower, nullptr);
  VyrQelFEEntities* pickEdge = PickEdge(lower, EdgeIndex(lower, grid.Node(1, 0), grid.Node(2, 0)));
  const double inside[3] = {1.5, 0.5, 0.0};
  ASSERT_EQ(Services::SetPathToSplit(editing.studio, pickEdge, start, path, end, inside, 1, ready), S_OK);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(Services::SplitElements(editing.studio, start, path, end), S_OK);
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 8}}));
  EXPECT_NEAR(HostArea(grid.part), 6.0, 1e-9);
  ExpectStudioSound(*editing.studio);
  pickBottom->Release();
  pickTop->Release();
  pickEdge->Release();
}

// The public remeshing runs its reshape passes, step 0 then step 1, whatever the steps before them
// gave (unlike the smoothing, which needs a remeshing that succeeded); a reshape that succeeds does
// not hide the failed remeshing, which is answered and reported as "MeshEditing_0017".
// The remeshing fails here because the automatic mesher (type 40) needs the studio's default spec.
namespace
{
// The topology's constraint optimisation as a host gives it: it records each step and the tags it
// is asked about, and reports the face partition as rebuilt, meshed or not.
class RecordedConstraints : public VyrIQelOptimizeConstraints
{
public:
  RecordedConstraints(VyrIQelStudio* studio, VyrIQelStPartition* rebuilt, bool meshed)
      : _studio(studio), _rebuilt(rebuilt), _meshed(meshed)
  {
  }
  HRESULT OptimizeConstraints(int step, VyrRawCollint& tags, int& count) override
  {
    steps.push_back(step);
    for (int i = 1; i <= tags.Size(); ++i)
      asked.push_back(tags[i]);
    VyrRawCollint* created = _studio->GetListOfCreatedPartitions();
    if (!created)
      return E_FAIL;
    created->Append(0);  // a tag of no partition is passed over
    created->Append(static_cast<int>(_rebuilt->GetTag()));
    if (!_meshed)
      _rebuilt->SetMeshState(VyrQelStMeshIncomplete);
    count = 1;
    return S_OK;
  }
  HRESULT RemoveGuides() override { return S_OK; }
  HRESULT UpdateTopology(VyrQelMapPtrToPtr&, int& changes) override
  {
    changes = 0;
    return S_OK;
  }

  std::vector<int> steps;
  std::vector<int> asked;

private:
  VyrIQelStudio* _studio;
  VyrIQelStPartition* _rebuilt;
  bool _meshed;
};
// A criteria set given to the grid's mesh. The mesh holds a reference on its set, and is held
// itself, until it is given none: the end of the scope gives it none, before the grid goes.
struct GivenCriteria
{
  GivenCriteria() = default;
  ~GivenCriteria()
  {
    if (mesh)
      VyrQelMeshServices::SetCriteriaSet(mesh, nullptr);
  }
  GivenCriteria(const GivenCriteria&) = delete;
  GivenCriteria& operator=(const GivenCriteria&) = delete;

  VyrIQelCriteriaSet_var set;
  VyrIQelMesh* mesh = nullptr;
};

// Gives the grid's mesh a criteria set that neither a square nor a triangle passes and opens its
// studio partitioned, which then holds the boundary line besides the face.
void OpenStrictPartitioned(HostGrid& grid, GivenCriteria& strict, VyrIQelStudio*& studio,
                           VyrIQelStPartition*& line, VyrIQelStPartition*& face)
{
  VyrIQelCriteriaSet* read = nullptr;
  ASSERT_EQ(VyrQelCriteriaSetServices::ReadSet(R"(<CriteriaSet name="Strict">
  <Criterion name="MinAngle">
    <Limits error="95" warning="100"/>
    <Limits element="TR3" error="1000" warning="1005"/>
  </Criterion>
</CriteriaSet>)",
                                               "test", read),
            S_OK);
  strict.set.Attach(read);
  ASSERT_EQ(VyrQelMeshServices::SetCriteriaSet(grid.part->GetMesh(), strict.set.Get()), S_OK);
  strict.mesh = grid.part->GetMesh();
  ASSERT_EQ(Services::GetStudioFromMP(grid.part, studio, 1), S_OK);
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition; partition = partition->GetNext())
    (partition->GetDimension() == 1 ? line : face) = partition;
  ASSERT_NE(line, nullptr);
  ASSERT_NE(face, nullptr);
}
}  // namespace

// Under a criteria set that no square passes every element stays bad after the optimisation, and
// the reshape passes ask the constraint optimisation about the boundary partition around them.
TEST(MeshEditing, TheReshapePassesAskTheConstraintOptimisationAboutThePartitionsAroundWhatStaysBad)
{
  for (const bool meshed : {true, false})
  {
    SCOPED_TRACE(meshed);
    HostGrid grid(4, 4);
    GivenCriteria strict;
    VyrIQelStudio* studio = nullptr;
    VyrIQelStPartition* line = nullptr;
    VyrIQelStPartition* face = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenStrictPartitioned(grid, strict, studio, line, face));
    ASSERT_EQ(face->GetDimension(), 2);
    auto* constraints = new RecordedConstraints(studio, face, meshed);
    studio->SetOptimizeConstraints(constraints);

    const HRESULT optimised =
        Services::OptimizeElements(studio, nullptr, 1, nullptr, nullptr, 0, 0, 1, 1, strict.set.Get(), 0, nullptr);
    // Both steps run, or the first ends the passes on a rebuilt partition that is not meshed.
    EXPECT_EQ(optimised, meshed ? S_OK : E_FAIL);
    EXPECT_EQ(constraints->steps, meshed ? (std::vector<int>{0, 1}) : (std::vector<int>{0}));
    const int tag = static_cast<int>(line->GetTag());
    EXPECT_EQ(constraints->asked, meshed ? (std::vector<int>{tag, tag}) : (std::vector<int>{tag}));
    face->SetMeshState(VyrQelStMeshMeshed);
    EXPECT_NEAR(HostArea(grid.part), 16.0, 1e-9);
    ExpectStudioSound(*studio);
    studio->SetOptimizeConstraints(nullptr);
    constraints->Release();
    studio->Remove();
    studio->Release();
  }
}

// A remeshing of the corner of a partitioned studio that succeeds runs the reshape passes on its new
// faces; under a criteria set that no element passes, the constraint optimisation is asked about the
// boundary line beside them at both steps. The remeshing gives the reshape no criteria set: an
// element is bad there when both the mesh's set and the studio's own set find it bad, so the studio
// is given the strict set as well.
TEST(MeshEditing, AfterASucceededRemeshingTheReshapePassesRunOnTheNewFaces)
{
  HostGrid grid(4, 4);
  GivenCriteria strict;
  VyrIQelStudio* studio = nullptr;
  VyrIQelStPartition* line = nullptr;
  VyrIQelStPartition* face = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenStrictPartitioned(grid, strict, studio, line, face));
  studio->SetCriteriaSetForUser(strict.set.Get());
  auto* constraints = new RecordedConstraints(studio, face, true);
  studio->SetOptimizeConstraints(constraints);
  VyrQelListOfFEEntities zone = ElementsAround(grid, 0, 0, 2, 2);
  VyrQelStMesherType triangles = VyrQelStMesherTypeTria;
  VyrQelErrorServices::ClearReportedErrors();
  const HRESULT remeshed =
      Services::RemeshElements(studio, &zone, 0.5, 0, 0, &triangles, 0, /*reshape=*/1, 0, 0, nullptr, 0);
  EXPECT_EQ(remeshed, S_OK);
  EXPECT_TRUE(ErrorKeys().empty());
  EXPECT_EQ(constraints->steps, (std::vector<int>{0, 1}));
  const int tag = static_cast<int>(line->GetTag());
  EXPECT_EQ(constraints->asked, (std::vector<int>{tag, tag}));
  // The faces of the rebuilt partition were optimised again, in triangles as the remeshing made them.
  const std::map<std::string, int> after = grid.Elements();
  EXPECT_GT(after.count("TR3") ? after.at("TR3") : 0, 8);
  ExpectStudioSound(*studio);
  studio->SetOptimizeConstraints(nullptr);
  studio->SetCriteriaSetForUser(nullptr);
  constraints->Release();
  studio->Remove();
  studio->Release();
}

TEST(MeshEditing, TheReshapePassesOfARemeshingRunAfterAFailedRemeshing)
{
  for (unsigned char reshape : {0, 1})
  {
    SCOPED_TRACE(int(reshape));
    HostGrid grid(4, 4);
    Editing editing(grid);
    ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
    ASSERT_NE(editing.studio->GetSpecManager(), nullptr);
    editing.studio->GetSpecManager()->SetDefaultSpec(nullptr);
    VyrQelListOfFEEntities zone = ElementsAround(grid, 1, 1, 3, 3);
    const std::map<std::string, int> before = grid.Elements();
    VyrQelErrorServices::ClearReportedErrors();
    VyrQelStMesherType automatic = VyrQelStMesherTypeAuto;
    const HRESULT remeshed =
        Services::RemeshElements(editing.studio, &zone, 0.5, 0, 0, &automatic, 0, reshape, 0, 0, nullptr, 0);
    EXPECT_EQ(remeshed, E_FAIL);
    EXPECT_EQ(ErrorKeys(), std::vector<std::string>{"MeshEditing_0017"});
    EXPECT_EQ(grid.Elements(), before);
    ExpectStudioSound(*editing.studio);
  }
}

// The kept node lies outside a studio of picked elements: the elements around it come in as
// context for the condensation and leave again, and the host mesh gets the condensed elements.
TEST(MeshEditing, CondensingOntoANodeOutsideThePickedElementsBringsItsElementsInAsContext)
{
  // The middle square goes: the first and the last stand apart, a gap of 1 between them.
  HostGrid grid(3, 1);
  ASSERT_EQ(grid.part->GetMesh()->DeleteElement(
                grid.ElementOn({grid.Node(1, 0), grid.Node(2, 0), grid.Node(2, 1), grid.Node(1, 1)})),
            S_OK);
  VyrQelListOfFEEntities picked = ElementsAround(grid, 0, 0, 1, 1);
  VyrIQelStudio* studio = nullptr;
  ASSERT_TRUE(SUCCEEDED(Services::GetStudioFromFEEntities(grid.part, &picked, studio)));
  ASSERT_NE(studio, nullptr);
  EXPECT_EQ(studio->GetNumberOf(2), 1u);
  VyrQelNode* removed = grid.Node(1, 0);
  const int removedTag = removed->GetTag();
  VyrQelErrorServices::ClearReportedErrors();
  const HRESULT condensed = Services::CondenseNodes(studio, removed, grid.Node(2, 0), 0);
  EXPECT_EQ(condensed, S_OK) << std::hex << condensed;
  EXPECT_TRUE(ErrorKeys().empty());
  ExpectStudioSound(*studio);
  // The first square now reaches the kept node; the last one is as it was.
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 2}}));
  EXPECT_NE(grid.ElementOn({grid.Node(0, 0), grid.Node(2, 0), grid.Node(1, 1), grid.Node(0, 1)}), nullptr);
  EXPECT_NE(grid.ElementOn({grid.Node(2, 0), grid.Node(3, 0), grid.Node(3, 1), grid.Node(2, 1)}), nullptr);
  EXPECT_EQ(grid.part->GetMesh()->FindNode(removedTag), nullptr);
  EXPECT_EQ(grid.Node(2, 0)->GetCoordinates()[0], 2.0);  // not moved
  // The context face left the studio of the picked square again.
  EXPECT_EQ(studio->GetNumberOf(2), 1u);
  studio->Remove();
  studio->Release();
}

// The host nodes near the free nodes that the studio lacks are paired with them, unless the
// mesh parts to search name the studio's own part alone.
TEST(MeshEditing, PairingLooksForNearHostNodesOutsideTheStudioUnlessOnlyItsOwnPartIsNamed)
{
  for (const bool ownPartOnly : {false, true})
  {
    SCOPED_TRACE(ownPartOnly);
    HostGrid grid(3, 1);
    ASSERT_EQ(grid.part->GetMesh()->DeleteElement(
                  grid.ElementOn({grid.Node(1, 0), grid.Node(2, 0), grid.Node(2, 1), grid.Node(1, 1)})),
              S_OK);
    VyrQelListOfFEEntities picked = ElementsAround(grid, 0, 0, 1, 1);
    VyrIQelStudio* studio = nullptr;
    ASSERT_TRUE(SUCCEEDED(Services::GetStudioFromFEEntities(grid.part, &picked, studio)));
    ASSERT_NE(studio, nullptr);
    auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
    VyrQelNode* side[2] = {grid.Node(1, 0), grid.Node(1, 1)};
    set->AddNodes(2, side);
    VyrQelListOfFEEntities nodes;
    nodes.Append(set);
    set->Release();
    if (!ownPartOnly)
    {
      // Only a node outside the studio: nothing of the studio to pair it with.
      auto* outside = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
      VyrQelNode* far = grid.Node(2, 0);
      outside->AddNodes(1, &far);
      VyrQelListOfFEEntities alone;
      alone.Append(outside);
      outside->Release();
      VyrQelListOfFEEntities none;
      EXPECT_EQ(Services::CondenseNodes(studio, &alone, none, 1.05, 1, 0, nullptr), E_FAIL);
      EXPECT_EQ(none.GetNbOfEntities(), 0);
    }
    VyrQelListOfMeshPart parts;
    if (ownPartOnly)
      parts.Append(grid.part);
    VyrQelListOfFEEntities pairs;
    const HRESULT paired =
        Services::CondenseNodes(studio, &nodes, pairs, 1.05, 1, 0, ownPartOnly ? &parts : nullptr);
    if (ownPartOnly)
    {
      EXPECT_EQ(paired, S_FALSE);
      EXPECT_EQ(pairs.GetNbOfEntities(), 0);
    }
    else
    {
      EXPECT_EQ(paired, S_OK);
      ASSERT_EQ(pairs.GetNbOfEntities(), 4);
      for (VyrQelFEEntities* pairSet : pairs)
        for (int k = 0; k + 1 < pairSet->GetNumberOfEntities(); k += 2)
        {
          const double* a = pairSet->GetNodes()[k]->GetCoordinates();
          const double* b = pairSet->GetNodes()[k + 1]->GetCoordinates();
          EXPECT_NEAR(std::abs(a[0] - b[0]), 1.0, 1e-9);
          EXPECT_EQ(a[1], b[1]);
        }
    }
    EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 2}}));
    ExpectStudioSound(*studio);
    studio->Remove();
    studio->Release();
  }
}

// Without a direct move the node walks by the translation on the mesh, in steps that never pass
// the node ahead: a short move and one longer than half the edge ahead are made in full; a move
// that would end beyond the next node folds its elements and is refused. The mesh stays sound.
TEST(MeshEditing, AMoveAlongTheMeshIsMadeInStepsOrRefusedWhenItFolds)
{
  struct Case
  {
    const char* name;
    double dx;
    double dy;
    bool made;
  };
  for (const Case& row :
       {Case{"short", 0.3, 0.2, true}, Case{"in steps", 0.8, 0.0, true}, Case{"folding", 3.0, 0.0, false}})
  {
    SCOPED_TRACE(row.name);
    HostGrid grid(2, 2);
    Editing editing(grid);
    ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
    VyrQelNode* middle = grid.Node(1, 1);
    auto* nodes = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
    nodes->AddNodes(1, &middle);
    const VyrMathTransformation shift(VyrMathVector(row.dx, row.dy, 0.0));
    EXPECT_EQ(Services::MoveNode(editing.studio, nodes, &shift, 0, 0, 0, /*direct=*/0, 0.0, 0, 0), S_OK);
    nodes->Release();
    EXPECT_NEAR(middle->GetCoordinates()[0], row.made ? 1.0 + row.dx : 1.0, 1e-6);
    EXPECT_NEAR(middle->GetCoordinates()[1], row.made ? 1.0 + row.dy : 1.0, 1e-6);
    EXPECT_NEAR(middle->GetCoordinates()[2], 0.0, 1e-9);
    EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 4}}));
    ExpectStudioSound(*editing.studio);
  }
}

// A free edge of a face partition whose nodes follow each other on a line bounding it moves onto
// that line, frozen as it was; one whose nodes are not neighbours there stays in the face.
TEST(MeshEditing, AFreeEdgeAlongTheBoundaryLineMovesOntoIt)
{
  // A straight line along y = 10 bounds the face partition; its nodes are ordered along it.
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrTestStudio& test = flat.test;
  VyrQelExtIStPartition1D* line = test.AddLinePartition(7);
  const double ends[6] = {10.0, 10.0, 0.0, 60.0, 10.0, 0.0};
  auto* curve = new VyrQelTessCurve(2, ends, 1, nullptr);
  line->SetGeometry(curve);
  curve->Release();
  VyrQelExtIStPartition2D* face = test.AddFacePartition(8, line);
  std::vector<VyrQelStNode*> l;
  for (double x : {20.0, 30.0, 40.0, 50.0})
    l.push_back(VyrTestFlatStudio::NodeOnLine(line, x, 10.0));
  VyrQelStNode* p = flat.NodeOn(face, 25.0, 20.0);
  VyrQelStNode* q = flat.NodeOn(face, 40.0, 20.0);
  test.AddFace(face, {l[0], l[1], p});
  test.AddFace(face, {l[1], l[3], q});  // l1 and l3 are no neighbours on the line
  VyrQelStEdge* along = test.EdgeBetween(face, l[0], l[1]);
  VyrQelStEdge* across = test.EdgeBetween(face, l[1], l[3]);
  ASSERT_EQ(along->GetPartition(), static_cast<VyrIQelStPartition*>(face));
  along->Freeze(0);
  VyrQelStListOfObjects edges;
  edges.Add(along);
  edges.Add(across);
  ASSERT_EQ(Services::UpdateFreeEdgesSupport(edges), S_OK);
  VyrQelStObject* first[2] = {l[0], l[1]};
  VyrQelStEdge* moved = VyrQelStEdge::Find(2, first, nullptr);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->GetPartition(), static_cast<VyrIQelStPartition*>(line));
  EXPECT_TRUE(moved->IsFrozen());
  EXPECT_EQ(moved->GetNbOfSons(), 1);
  VyrQelStObject* second[2] = {l[1], l[3]};
  VyrQelStEdge* kept = VyrQelStEdge::Find(2, second, nullptr);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetPartition(), static_cast<VyrIQelStPartition*>(face));
  EXPECT_EQ(line->GetNumberOf(VyrQelStTypeEdge), 1);
  EXPECT_EQ(face->GetNumberOf(VyrQelStTypeFace), 2);
  ExpectStudioSound(*test.studio);
}

// A new square between two squares turned against each other follows the one it takes as reference
// and turns the other, so that the row agrees throughout.
TEST(MeshEditing, ANewElementBetweenTwoDisagreeingNeighboursTurnsTheOtherOneToAgree)
{
  // The middle square of a row of three goes, and the left one is turned over.
  HostGrid grid(3, 1);
  ASSERT_EQ(grid.part->GetMesh()->DeleteElement(
                grid.ElementOn({grid.Node(1, 0), grid.Node(2, 0), grid.Node(2, 1), grid.Node(1, 1)})),
            S_OK);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelElement* left = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1), grid.Node(0, 1)});
  auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Elements);
  set->AddElements(1, &left);
  ASSERT_EQ(Services::FlipElements(editing.studio, set), S_OK);
  set->Release();

  VyrQelNode* picked[4] = {grid.Node(1, 0), grid.Node(2, 0), grid.Node(2, 1), grid.Node(1, 1)};
  auto* corners = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  corners->AddNodes(4, picked);
  VyrQelListOfFEEntities nodes;
  nodes.Append(corners);
  corners->Release();
  ASSERT_EQ(Services::CreateElement(editing.studio, nodes, 0), S_OK);
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 3}}));
  ExpectStudioSound(*editing.studio);  // neighbours agree on every edge they share
  // The whole row turns one way, whichever.
  VyrQelElement* first = grid.ElementOn({grid.Node(0, 0), grid.Node(1, 0), grid.Node(1, 1), grid.Node(0, 1)});
  ASSERT_NE(first, nullptr);
  const bool clockwise = first->GetNode((first->GetLocalIndex(grid.Node(0, 0)) + 1) % 4) == grid.Node(0, 1);
  ASSERT_NO_FATAL_FAILURE(ExpectRowTurns(grid, clockwise));
}

// The first and the last node of a line's list follow each other only round a closed line: a free
// chord between the two ends of an open line stays in the face, one round a closed line moves onto it.
TEST(MeshEditing, AFreeChordBetweenTheEndsOfAnOpenLineStaysInTheFace)
{
  for (const bool closed : {false, true})
  {
    SCOPED_TRACE(closed);
    VyrTestFlatStudio flat;
    ASSERT_TRUE(flat.IsReady());
    VyrTestStudio& test = flat.test;
    // An open line runs between two vertices; a line without end vertices is closed.
    std::vector<VyrIQelStPartition*> vertices;
    for (unsigned int tag : {5u, 6u})
    {
      auto* vertex = new VyrQelExtIStPartition0D();
      vertex->SetTag(tag);
      vertex->Initialize(test.studio, 0, nullptr, nullptr);
      vertex->Release();
      vertices.push_back(vertex);
    }
    auto* line = new VyrQelExtIStPartition1D();
    line->SetTag(7);
    int orientations[2] = {1, 1};
    line->Initialize(test.studio, closed ? 0 : 2, closed ? nullptr : vertices.data(),
                     closed ? nullptr : orientations);
    line->Release();
    const double ends[6] = {10.0, 10.0, 0.0, 60.0, 10.0, 0.0};
    auto* curve = new VyrQelTessCurve(2, ends, 1, nullptr);
    line->SetGeometry(curve);
    curve->Release();
    VyrQelExtIStPartition2D* face = test.AddFacePartition(8, line);
    std::vector<VyrQelStNode*> l;
    for (double x : {20.0, 30.0, 40.0, 50.0})
      l.push_back(VyrTestFlatStudio::NodeOnLine(line, x, 10.0));
    test.AddFace(face, {l[0], l[3], flat.NodeOn(face, 35.0, 40.0)});
    VyrQelStListOfObjects chord;
    chord.Add(test.EdgeBetween(face, l[0], l[3]));
    ASSERT_EQ(Services::UpdateFreeEdgesSupport(chord), S_OK);
    VyrQelStObject* both[2] = {l[0], l[3]};
    VyrQelStEdge* edge = VyrQelStEdge::Find(2, both, nullptr);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->GetPartition(), closed ? static_cast<VyrIQelStPartition*>(line) : face);
    EXPECT_EQ(line->GetNumberOf(VyrQelStTypeEdge), closed ? 1 : 0);
    ExpectStudioSound(*test.studio);
  }
}

// Round a closed line whose vertex holds a node, that node lies between the first and the last of
// the line's own nodes: a free chord between those two stays in the face.
TEST(MeshEditing, AFreeChordAcrossTheVertexNodeOfAClosedLineStaysInTheFace)
{
  VyrTestFlatStudio flat;
  ASSERT_TRUE(flat.IsReady());
  VyrTestStudio& test = flat.test;
  auto* vertex = new VyrQelExtIStPartition0D();
  const double corner[3] = {10.0, 10.0, 0.0};
  vertex->SetGeometry(corner, nullptr);
  vertex->SetTag(5);
  vertex->Initialize(test.studio, 0, nullptr, nullptr);
  vertex->Release();
  {
    const std::unique_ptr<VyrQelPointOnSupport> point(vertex->CreatePoint());
    point->LocateOnSupport(nullptr, 1);
    VyrQelStNode* node = nullptr;
    vertex->CreateNode(point.get(), node);
    ASSERT_NE(node, nullptr);
  }
  // A rectangle round from the vertex and back to it.
  auto* line = new VyrQelExtIStPartition1D();
  line->SetTag(7);
  VyrIQelStPartition* ends[2] = {vertex, vertex};
  int orientations[2] = {1, 1};
  line->Initialize(test.studio, 2, ends, orientations);
  line->Release();
  const double loop[15] = {10.0, 10.0, 0.0,  60.0, 10.0, 0.0,  60.0, 40.0,
                           0.0,  10.0, 40.0, 0.0,  10.0, 10.0, 0.0};
  auto* curve = new VyrQelTessCurve(5, loop, 1, nullptr);
  line->SetGeometry(curve);
  curve->Release();
  VyrQelExtIStPartition2D* face = test.AddFacePartition(8, line);
  // The line's own nodes, in their order round it from the vertex: the first and the last stand on
  // either side of the vertex node.
  VyrQelStNode* first = VyrTestFlatStudio::NodeOnLine(line, 20.0, 10.0);
  VyrTestFlatStudio::NodeOnLine(line, 60.0, 25.0);
  VyrQelStNode* last = VyrTestFlatStudio::NodeOnLine(line, 10.0, 25.0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  VyrQelStListOfObjects own;
  ASSERT_EQ(line->GetComposition(VyrQelStTypeNode, own), S_OK);
  ASSERT_EQ(own.GetNumberOf(), 3);
  ASSERT_EQ(own[0], first);
  ASSERT_EQ(own[2], last);
  test.AddFace(face, {first, flat.NodeOn(face, 25.0, 25.0), last});
  VyrQelStListOfObjects chord;
  chord.Add(test.EdgeBetween(face, first, last));
  ASSERT_EQ(Services::UpdateFreeEdgesSupport(chord), S_OK);
  VyrQelStObject* both[2] = {first, last};
  VyrQelStEdge* edge = VyrQelStEdge::Find(2, both, nullptr);
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->GetPartition(), static_cast<VyrIQelStPartition*>(face));
  EXPECT_EQ(line->GetNumberOf(VyrQelStTypeEdge), 0);
  ExpectStudioSound(*test.studio);
}

namespace
{
// The node of the studio that stands at (x, y), or null.
VyrQelStNode* StudioNodeAt(VyrIQelStudio* studio, double x, double y)
{
  VyrQelStNode* found = nullptr;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    for (VyrQelStObject* object = partition->GetFirst(0); object; object = object->GetNext())
    {
      const double* xyz = static_cast<VyrQelStNode*>(object)->GetCoordinates();
      if (xyz[0] == x && xyz[1] == y)
        found = static_cast<VyrQelStNode*>(object);
    }
  return found;
}

// Opens the grid with partitioning 1 and finds its corner (4, 4), a node of the outline's single line.
void OpenAndFindTheOutlineCorner(HostGrid& grid, VyrIQelStudio*& studio, VyrQelStNode*& corner)
{
  ASSERT_TRUE(SUCCEEDED(Services::GetStudioFromMP(grid.part, studio, 1)));
  ASSERT_NE(studio, nullptr);
  corner = StudioNodeAt(studio, 4.0, 4.0);
  ASSERT_NE(corner, nullptr);
  ASSERT_NE(corner->GetPartition(), nullptr);
  EXPECT_EQ(corner->GetPartition()->GetDimension(), 1);
}
}  // namespace

// The trial condensation of the node beside a corner of the outline onto the corner smooths the
// kept node when the collapse leaves worse elements behind; on a corner it stays where it is, or the
// smoothing would slide it along the line and cut the corner off.
TEST(MeshEditing, CondensingANodeOntoACornerOfThePartitionedOutlineLeavesTheCornerInPlace)
{
  for (const VyrQelStOperatorMode mode : {VyrQelStOperatorModeEdition, VyrQelStOperatorModeOptimization})
  {
    SCOPED_TRACE(int(mode));
    HostGrid grid(4, 4);
    const double pushed[3] = {3.9, 4.0, 0.0};
    grid.part->GetMesh()->SetCoordinates(grid.Node(3, 4), pushed);
    const double pulled[3] = {3.0, 3.6, 0.0};
    grid.part->GetMesh()->SetCoordinates(grid.Node(3, 3), pulled);
    VyrIQelStudio* studio = nullptr;
    ASSERT_TRUE(SUCCEEDED(Services::GetStudioFromMP(grid.part, studio, 1)));
    ASSERT_NE(studio, nullptr);
    VyrQelStNode* corner = StudioNodeAt(studio, 4.0, 4.0);
    VyrQelStNode* beside = StudioNodeAt(studio, 3.9, 4.0);
    ASSERT_NE(corner, nullptr);
    ASSERT_NE(beside, nullptr);
    VyrQelStQualityFilter filter;
    filter._Mode = VyrQelStQualityFilter::Bad;
    filter._Threshold = 1.0;
    VyrQelStCondensation condensation(studio, mode);
    condensation.SetNodes(beside, corner);
    ASSERT_GE(condensation.TopologicalStatus(), VyrQelStOpTopologicallyValid);
    // Held on its corner, the kept node cannot make up for the collapse, which is refused; were it
    // smoothed, it would slide to about (3.32, 4) and the collapse would run.
    const VyrQelStCondensation::OpStatus status = condensation.GeometricalStatus(0, 0, 1, &filter, 1);
    EXPECT_LT(status, VyrQelStOpValid);
    if (status >= VyrQelStOpValid)
    {
      int count = 0;
      EXPECT_EQ(condensation.Execute(count, nullptr), S_OK);
    }
    const double* xyz = corner->GetCoordinates();
    EXPECT_EQ(xyz[0], 4.0);
    EXPECT_EQ(xyz[1], 4.0);
    ExpectStudioSound(*studio);
    studio->Remove();
    studio->Release();
  }
}

namespace
{
// Pulls the nodes beside corner (4, 4) of a 4 x 4 grid towards it, opens the grid with partitioning 1
// and finds that corner.
void OpenWithACornerPulledAt(HostGrid& grid, VyrIQelStudio*& studio, VyrQelStNode*& corner)
{
  const double pulled[3] = {3.5, 3.5, 0.0};
  grid.part->GetMesh()->SetCoordinates(grid.Node(3, 3), pulled);
  const double pushed[3] = {3.9, 4.0, 0.0};
  grid.part->GetMesh()->SetCoordinates(grid.Node(3, 4), pushed);
  ASSERT_NO_FATAL_FAILURE(OpenAndFindTheOutlineCorner(grid, studio, corner));
}
}  // namespace

// The smoothing of chosen nodes, or of the nodes of a face, leaves a corner node of the outline of a
// partitioned studio on its corner too: with the nodes beside the corner pulled towards it, sliding
// the corner along its line would cut it off.
TEST(MeshEditing, SmoothingNodesOrAFaceOfAPartitionedStudioLeavesTheCornersOfItsOutline)
{
  for (const bool triangles : {false, true})
    for (const bool nodes : {true, false})
    {
      SCOPED_TRACE(std::string(triangles ? "triangles" : "quadrangles") + (nodes ? ", nodes" : ", faces"));
      HostGrid grid(4, 4, triangles);
      VyrIQelStudio* studio = nullptr;
      VyrQelStNode* corner = nullptr;
      ASSERT_NO_FATAL_FAILURE(OpenWithACornerPulledAt(grid, studio, corner));
      if (nodes)
      {
        VyrQelStListOfObjects list(10);
        list.Add(corner);
        EXPECT_EQ(VyrQelStSmooth::SmoothNodes(studio, list), S_OK);
      }
      else
      {
        VyrQelStListOfObjects faces(10);
        corner->GetLinkedFaces(faces, nullptr);
        ASSERT_GT(faces.GetNumberOf(), 0);
        VyrQelStQualityEvaluator evaluator(studio);
        if (studio->GetCriteriaSet())
          evaluator.SetCriteriaSet(studio->GetCriteriaSet());
        // A face whose bad elements the smoothing cannot clear answers E_FAIL and applies nothing.
        for (VyrQelStObject* face : faces)
          VyrQelStSmooth::SmoothElement(static_cast<VyrQelStFace*>(face), &evaluator);
      }
      const double* xyz = corner->GetCoordinates();
      EXPECT_EQ(xyz[0], 4.0);
      EXPECT_EQ(xyz[1], 4.0);
      ExpectStudioSound(*studio);
      studio->Remove();
      studio->Release();
    }
}

// The single-node smoother that the local repair after a node move, the free smoothing, the
// orientation repair and the recombination of triangles call leaves a corner node of the outline of
// a partitioned studio on its corner: its status check refuses the node, whichever caller set it.
TEST(MeshEditing, TheSingleNodeSmootherAndTheRepairAfterAMoveLeaveTheCornersOfAPartitionedOutline)
{
  for (const bool triangles : {false, true})
    for (const bool repair : {false, true})
    {
      SCOPED_TRACE(std::string(triangles ? "triangles" : "quadrangles") + (repair ? ", repair" : ", smoother"));
      HostGrid grid(4, 4, triangles);
      VyrIQelStudio* studio = nullptr;
      VyrQelStNode* corner = nullptr;
      ASSERT_NO_FATAL_FAILURE(OpenWithACornerPulledAt(grid, studio, corner));
      if (repair)
      {
        VyrQelStMoveNode::Mode mode;
        mode._Passes = 5;
        mode._SmoothingLayers = 1;
        EXPECT_EQ(VyrQelStMoveNode::UpdateMesh(studio, corner, mode), 0);
      }
      else
      {
        VyrQelStSmooth smooth(studio);
        for (const VyrQelStQualityEvaluator::SmoothMode mode :
             {VyrQelStQualityEvaluator::SmartLaplacian, VyrQelStQualityEvaluator::Gradient})
        {
          smooth.SetObject(corner);
          EXPECT_EQ(smooth.TopologicalStatus(), VyrQelStOpTopologicallyInvalid);
          EXPECT_EQ(smooth.GeometricalStatus(mode), VyrQelStOpTopologicallyInvalid);
          EXPECT_EQ(smooth.Execute(0), 0);
        }
      }
      const double* xyz = corner->GetCoordinates();
      EXPECT_EQ(xyz[0], 4.0);
      EXPECT_EQ(xyz[1], 4.0);
      ExpectStudioSound(*studio);
      studio->Remove();
      studio->Release();
    }
}

namespace
{
enum class Operator
{
  Swap,
  Split,
  Combine,
  Merge,
  SplitEdge
};

// The edges of the faces around a node, each once.
std::vector<VyrQelStEdge*> EdgesAround(VyrQelStNode* node)
{
  std::vector<VyrQelStEdge*> edges;
  VyrQelStListOfObjects faces(10);
  node->GetLinkedFaces(faces, nullptr);
  for (VyrQelStObject* face : faces)
  {
    VyrQelStListOfObjects nodes(4);
    face->GetComposition(nodes);
    for (int k = 0; k < nodes.GetNumberOf(); ++k)
    {
      VyrQelStObject* both[2] = {nodes[k], nodes[(k + 1) % nodes.GetNumberOf()]};
      VyrQelStEdge* edge = VyrQelStEdge::Find(2, both, nullptr);
      if (edge && std::find(edges.begin(), edges.end(), edge) == edges.end())
        edges.push_back(edge);
    }
  }
  return edges;
}

// Runs the operator on the k-th edge or face around the node, with smoothing, as the optimisation
// does; whether it ran.
bool RunAround(VyrIQelStudio* studio, VyrQelStNode* node, Operator op, std::size_t k,
               const VyrQelStQualityFilter& filter, bool& more)
{
  std::vector<VyrQelStEdge*> edges = EdgesAround(node);
  VyrQelStListOfObjects faces(10);
  node->GetLinkedFaces(faces, nullptr);
  // The split takes the faces, the combination the edges then the faces, the others the edges.
  const std::size_t nbEdges = op == Operator::Split ? 0 : edges.size();
  const std::size_t nbFaces = op == Operator::Split || op == Operator::Combine ? faces.GetNumberOf() : 0;
  more = k + 1 < nbEdges + nbFaces;
  if (k >= nbEdges + nbFaces)
    return false;
  VyrQelStEdge* edge = k < nbEdges ? edges[k] : nullptr;
  auto* face = k < nbEdges ? nullptr : static_cast<VyrQelStFace*>(faces[int(k - nbEdges)]);
  int done = 0;
  switch (op)
  {
    case Operator::Swap:
    {
      VyrQelStSwap swap(studio, VyrQelStOperatorModeOptimization);
      if (studio->GetCriteriaSet())
        swap.SetCriteriaSet(studio->GetCriteriaSet());
      swap.SetObject(edge);
      if (swap.TopologicalStatus() < VyrQelStOpTopologicallyValid ||
          swap.GeometricalStatus(0, 1, 1, &filter, 1) != VyrQelStOpValid)
        return false;
      return swap.Execute(done, nullptr) == S_OK && done;
    }
    case Operator::Split:
    {
      VyrQelStSplit split(studio, VyrQelStOperatorModeOptimization);
      split.SetObject(face);
      if (split.TopologicalStatus() < VyrQelStOpTopologicallyValid ||
          split.GeometricalStatus(0, 1, 1, &filter, 1) != VyrQelStOpValid)
        return false;
      return split.Execute(done, nullptr) == S_OK && done;
    }
    case Operator::Combine:
    {
      VyrQelStCombine combine(studio);
      if (edge)
        combine.SetObject(edge);
      else
        combine.SetObject(face);
      if (combine.TopologicalStatus() < VyrQelStOpTopologicallyValid ||
          combine.GeometricalStatus(0, 1, 1, &filter, 1) != VyrQelStOpValid)
        return false;
      return combine.Execute(done, nullptr) == S_OK && done;
    }
    case Operator::Merge:
    {
      VyrQelStMerge merge(studio, VyrQelStOperatorModeOptimization);
      if (studio->GetCriteriaSet())
        merge.SetCriteriaSet(studio->GetCriteriaSet());
      merge.SetObject(edge);
      if (merge.TopologicalStatus() < VyrQelStOpTopologicallyValid ||
          merge.GeometricalStatus(0, 1, 1, &filter, 1) != VyrQelStOpValid)
        return false;
      return merge.Execute(done, nullptr) == S_OK && done;
    }
    case Operator::SplitEdge:
    {
      VyrQelStSplitEdge split(studio, VyrQelStOperatorModeOptimization);
      if (studio->GetCriteriaSet())
        split.SetCriteriaSet(studio->GetCriteriaSet());
      split.SetObject(edge, nullptr);
      if (split.TopologicalStatus() < VyrQelStOpTopologicallyValid ||
          split.GeometricalStatus(0, 1, 2, &filter, 1) != VyrQelStOpValid)
        return false;
      return split.Execute() == S_OK;
    }
  }
  return false;
}

// Opens a 4 x 4 grid with partitioning 1 after moving the nodes beside corner (4, 4): (3, 4) to
// (beside[0], 4), (4, 3) to (4, beside[1]) and (3, 3) to inner; finds that corner.
void OpenWithNodesBesideTheCorner(HostGrid& grid, const double beside[2], const double inner[2],
                                  VyrIQelStudio*& studio, VyrQelStNode*& corner)
{
  const double top[3] = {beside[0], 4.0, 0.0};
  grid.part->GetMesh()->SetCoordinates(grid.Node(3, 4), top);
  const double right[3] = {4.0, beside[1], 0.0};
  grid.part->GetMesh()->SetCoordinates(grid.Node(4, 3), right);
  const double middle[3] = {inner[0], inner[1], 0.0};
  grid.part->GetMesh()->SetCoordinates(grid.Node(3, 3), middle);
  ASSERT_NO_FATAL_FAILURE(OpenAndFindTheOutlineCorner(grid, studio, corner));
}
}  // namespace

// The local operators of the optimisation smooth the nodes of the elements they change before they
// judge them. Beside a corner of the outline of a partitioned studio, with the nodes next to it drawn
// in, that smoothing would slide the corner along its line and cut it off: an edge split that smooths
// the nodes around its new node did so in the first layout (the corner went to about (4, 3.44)), the
// merge of two triangles in the other two (to about (3.67, 4) and (4, 3.29)). Every operator, on each
// edge or face at the corner, leaves it in place.
TEST(MeshEditing, TheLocalOperatorsBesideACornerOfAPartitionedOutlineLeaveTheCornerInPlace)
{
  struct Layout
  {
    double beside[2];
    double inner[2];
  };
  const std::vector<Layout> layouts{
      {{3.9, 3.0}, {3.5, 3.5}},
      {{3.1515, 3.7524}, {2.6270, 3.3231}},
      {{3.8902, 3.6383}, {3.7679, 3.3494}},
  };
  for (std::size_t l = 0; l < layouts.size(); ++l)
    for (const Operator op : {Operator::Swap, Operator::Split, Operator::Combine, Operator::Merge, Operator::SplitEdge})
      for (const bool triangles : {false, true})
        for (const std::int32_t mode : {VyrQelStQualityFilter::Bad, VyrQelStQualityFilter::BadOrWarning})
        {
          int ran = 0;
          for (std::size_t k = 0;; ++k)
          {
            SCOPED_TRACE("layout " + std::to_string(l) + ", operator " + std::to_string(int(op)) +
                         (triangles ? ", triangles" : ", quadrangles") + ", filter " + std::to_string(mode) +
                         ", object " + std::to_string(k));
            HostGrid grid(4, 4, triangles);
            VyrIQelStudio* studio = nullptr;
            VyrQelStNode* corner = nullptr;
            ASSERT_NO_FATAL_FAILURE(
                OpenWithNodesBesideTheCorner(grid, layouts[l].beside, layouts[l].inner, studio, corner));
            VyrQelStQualityFilter filter;
            filter._Mode = mode;
            bool more = false;
            ran += RunAround(studio, corner, op, k, filter, more);
            const double* xyz = corner->GetCoordinates();
            EXPECT_EQ(xyz[0], 4.0);
            EXPECT_EQ(xyz[1], 4.0);
            ExpectStudioSound(*studio);
            studio->Remove();
            studio->Release();
            if (!more)
              break;
          }
          // The fixture reaches the smoothings that slid the corner.
          if (triangles && ((l == 0 && op == Operator::SplitEdge) || (l > 0 && op == Operator::Merge)))
          {
            EXPECT_GT(ran, 0);
          }
        }
}

// On a coarse, drawn grid the swap of an edge at a corner and the split of the quadrangle there
// smooth a corner of the outline of a partitioned studio with the nodes of the elements they make:
// in the first layout the split slid corner (0, 0) to about (0.04, 0), in the second the swap slid
// corners (2, 0) and (0, 2) along their lines. Each corner stays where it is.
TEST(MeshEditing, TheSwapAndTheQuadSplitOnACoarseGridLeaveTheCornersOfAPartitionedOutline)
{
  // The five nodes of a 2 x 2 grid that are not corners: (1, 0), (0, 1), (1, 1), (2, 1) and (1, 2).
  const std::vector<std::array<std::array<double, 2>, 5>> layouts{
      {{{1.259, 0.0}, {0.0, 0.958}, {0.625, 0.613}, {2.0, 0.847}, {0.723, 2.0}}},
      {{{1.113, 0.0}, {0.0, 0.666}, {1.390, 1.010}, {2.0, 1.707}, {1.930, 2.0}}},
  };
  const int moved[5][2] = {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}};
  for (std::size_t l = 0; l < layouts.size(); ++l)
    for (const Operator op : {Operator::Swap, Operator::Split})
      for (const bool triangles : {false, true})
      {
        int ran = 0;
        for (const std::int32_t mode : {VyrQelStQualityFilter::Bad, VyrQelStQualityFilter::BadOrWarning})
          for (int c = 0; c < 4; ++c)
          {
            const double at[2] = {(c & 1) ? 2.0 : 0.0, (c & 2) ? 2.0 : 0.0};
            for (std::size_t k = 0;; ++k)
            {
              SCOPED_TRACE("layout " + std::to_string(l) + ", operator " + std::to_string(int(op)) +
                           (triangles ? ", triangles" : ", quadrangles") + ", filter " + std::to_string(mode) +
                           ", corner " + std::to_string(c) + ", object " + std::to_string(k));
              HostGrid grid(2, 2, triangles);
              for (std::size_t m = 0; m < 5; ++m)
              {
                const double xyz[3] = {layouts[l][m][0], layouts[l][m][1], 0.0};
                grid.part->GetMesh()->SetCoordinates(grid.Node(moved[m][0], moved[m][1]), xyz);
              }
              VyrIQelStudio* studio = nullptr;
              ASSERT_TRUE(SUCCEEDED(Services::GetStudioFromMP(grid.part, studio, 1)));
              ASSERT_NE(studio, nullptr);
              VyrQelStNode* corner = nullptr;
              for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
                   partition = partition->GetNext())
                for (VyrQelStObject* object = partition->GetFirst(0); object; object = object->GetNext())
                {
                  const double* xyz = static_cast<VyrQelStNode*>(object)->GetCoordinates();
                  if (xyz[0] == at[0] && xyz[1] == at[1])
                    corner = static_cast<VyrQelStNode*>(object);
                }
              ASSERT_NE(corner, nullptr);
              VyrQelStQualityFilter filter;
              filter._Mode = mode;
              bool more = false;
              ran += RunAround(studio, corner, op, k, filter, more);
              const double* xyz = corner->GetCoordinates();
              EXPECT_EQ(xyz[0], at[0]);
              EXPECT_EQ(xyz[1], at[1]);
              ExpectStudioSound(*studio);
              studio->Remove();
              studio->Release();
              if (!more)
                break;
            }
          }
        // The fixture reaches the smoothings that slid a corner.
        if ((l == 0 && op == Operator::Split && !triangles) || (l == 1 && op == Operator::Swap && triangles))
        {
          EXPECT_GT(ran, 0);
        }
      }
}

// The structured clean-up of a partitioned studio rebuilds the patch round a turned edge and smooths
// the nodes of the patch's contour with the inner ones. On a coarse grid whose edge at corner (0, 2)
// was turned, the contour holds corners of the outline, and the smoothing slid one of them along its
// line (to about 0.43 or 0.54 off), which alone made the rebuilt patch good enough to be taken.
// Every corner stays where it is.
TEST(MeshEditing, TheStructuredCleanUpOfACoarseGridLeavesTheCornersOfAPartitionedOutline)
{
  // The five nodes of a 2 x 2 grid that are not corners: (1, 0), (0, 1), (1, 1), (2, 1) and (1, 2).
  const std::vector<std::array<std::array<double, 2>, 5>> layouts{
      {{{1.105, 0.0}, {0.0, 1.334}, {1.227, 0.554}, {2.0, 1.051}, {1.402, 2.0}}},
      {{{1.217, 0.0}, {0.0, 0.622}, {1.421, 1.373}, {2.0, 1.101}, {0.593, 2.0}}},
  };
  const int moved[5][2] = {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}};
  const VyrQelStQualityFilter filter{VyrQelStQualityFilter::BadOrWarning, 1.0};
  for (std::size_t l = 0; l < layouts.size(); ++l)
  {
    SCOPED_TRACE("layout " + std::to_string(l));
    HostGrid grid(2, 2);
    for (std::size_t m = 0; m < 5; ++m)
    {
      const double xyz[3] = {layouts[l][m][0], layouts[l][m][1], 0.0};
      grid.part->GetMesh()->SetCoordinates(grid.Node(moved[m][0], moved[m][1]), xyz);
    }
    VyrIQelStudio* studio = nullptr;
    ASSERT_TRUE(SUCCEEDED(Services::GetStudioFromMP(grid.part, studio, 1)));
    ASSERT_NE(studio, nullptr);
    VyrIQelStPartition* face = nullptr;
    std::vector<VyrQelStNode*> nodes;
    for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
         partition = partition->GetNext())
    {
      if (partition->GetDimension() == 2)
        face = partition;
      for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
        nodes.push_back(static_cast<VyrQelStNode*>(object));
    }
    ASSERT_NE(face, nullptr);
    const auto at = [&](double x, double y) -> VyrQelStNode* {
      for (VyrQelStNode* node : nodes)
        if (node->GetCoordinates()[0] == x && node->GetCoordinates()[1] == y)
          return node;
      return nullptr;
    };
    // Turn the edge from (1, 1) to (1, 2) so that the new one leaves corner (0, 2).
    VyrQelStObject* ends[2] = {at(layouts[l][2][0], layouts[l][2][1]),
                               at(layouts[l][4][0], layouts[l][4][1])};
    VyrQelStEdge* edge = VyrQelStEdge::Find(2, ends, nullptr);
    ASSERT_NE(edge, nullptr);
    VyrQelStSwap swap(studio, VyrQelStOperatorModeEdition);
    swap.SetObject(edge);
    swap.SetSwaper(at(0.0, 2.0));
    int done = 0;
    ASSERT_GE(swap.TopologicalStatus(), VyrQelStOpTopologicallyValid);
    ASSERT_EQ(swap.Execute(done, nullptr), S_OK);
    ASSERT_EQ(done, 1);

    VyrQelStNode* corners[4] = {at(0.0, 0.0), at(2.0, 0.0), at(0.0, 2.0), at(2.0, 2.0)};
    int attempted = 0;
    for (const int level : {0, 2})
      for (int pass = 0; pass < 3; ++pass)
      {
        SCOPED_TRACE("level " + std::to_string(level) + ", pass " + std::to_string(pass));
        int tried = 0;
        int count = 0;
        VyrQelStTopologicalCleanUp cleanUp(studio);
        if (pass == 0)
          EXPECT_EQ(VyrQelStTopologicalCleanUp::CleanUpPartition(face, tried, count, level), S_OK);
        else if (pass == 1)
          EXPECT_EQ(cleanUp.OptimizePartition(face, tried, count, &filter, 1, 0, nullptr), S_OK);
        else
          EXPECT_EQ(cleanUp.RemeshDomains(face, tried, count, &filter, 1, 0, 1, 1), S_OK);
        attempted += tried;
        for (int c = 0; c < 4; ++c)
        {
          ASSERT_NE(corners[c], nullptr);
          EXPECT_EQ(corners[c]->GetCoordinates()[0], (c & 1) ? 2.0 : 0.0);
          EXPECT_EQ(corners[c]->GetCoordinates()[1], (c & 2) ? 2.0 : 0.0);
        }
        ExpectStudioSound(*studio);
      }
    // The fixture reaches the rebuilds that slid a corner.
    EXPECT_GT(attempted, 0);
    studio->Remove();
    studio->Release();
  }
}

// On a partitioned studio the nodes of the outline lie on its line: the frame at such a node is the
// line's tangent, and the manipulator's frame is made of the offset direction into the plate, the
// direction across it and the plate's normal.
TEST(MeshEditing, TheFramesAtANodeOfTheOutlineFollowItsLine)
{
  HostGrid grid(2, 2);
  VyrIQelStudio* studio = nullptr;
  ASSERT_TRUE(SUCCEEDED(Services::GetStudioFromMP(grid.part, studio, 1)));
  VyrQelNode* side = grid.Node(1, 0);
  VyrQelStNode* node = studio->FindStNode(static_cast<void*>(side));
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->GetSupportDimension(), 1);

  VyrMathAxis* axis = nullptr;
  VyrMathPlane* plane = nullptr;
  double* direction = nullptr;
  EXPECT_EQ(Services::GetNodePosition(studio, side, axis, plane, direction), S_OK);
  ASSERT_NE(axis, nullptr);
  ASSERT_NE(direction, nullptr);
  EXPECT_EQ(plane, nullptr);
  EXPECT_NEAR(axis->GetOrigin().GetX(), 1.0, 1e-12);
  EXPECT_NEAR(axis->GetOrigin().GetY(), 0.0, 1e-12);
  EXPECT_NEAR(std::abs(direction[0]), 1.0, 1e-12);
  EXPECT_NEAR(direction[1], 0.0, 1e-12);
  EXPECT_NEAR(direction[2], 0.0, 1e-12);
  delete axis;
  delete[] direction;

  auto* set = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  set->AddNodes(1, &side);
  VyrMathAxis frame;
  EXPECT_EQ(Services::ComputePositionning(studio, set, frame), S_OK);
  set->Release();
  EXPECT_NEAR(frame.GetOrigin().GetX(), 1.0, 1e-12);
  EXPECT_NEAR(std::abs(frame.GetFirstDirection().GetY()), 1.0, 1e-12);
  EXPECT_NEAR(std::abs(frame.GetSecondDirection().GetX()), 1.0, 1e-12);
  EXPECT_NEAR(std::abs(frame.GetThirdDirection().GetZ()), 1.0, 1e-12);
  // The second direction is the normal across the first.
  const VyrMathVector across = frame.GetThirdDirection() ^ frame.GetFirstDirection();
  EXPECT_NEAR(across * frame.GetSecondDirection(), 1.0, 1e-12);
  studio->Remove();
  studio->Release();
}

namespace
{
std::vector<std::vector<double>> NodesOf(const VyrQelListOfFEEntities& list)
{
  std::vector<std::vector<double>> points;
  for (VyrQelFEEntities* set : list)
    for (int i = 0; i < set->GetNumberOfEntities(); ++i)
    {
      const double* xyz = set->GetNodes()[i]->GetCoordinates();
      points.push_back({xyz[0], xyz[1]});
    }
  return points;
}
}  // namespace

// A quadrangle is guessed in element order; a guess whose side would bound a third element, or whose
// element would be flat, is refused and leaves the list as it was.
TEST(MeshEditing, AGuessedElementIsOrderedAndRefusedWhenASideIsTakenOrItIsTooDistorted)
{
  // Near the corner (0, 0) of one square: the nearest nodes come in as (0, 0), (1, 0), (0, 1), (1, 1),
  // and are handed back in element order, each corner next to a neighbour of the one before.
  HostGrid square(1, 1);
  Editing alone(square);
  ASSERT_NE(alone.studio, nullptr) << std::hex << alone.opened;
  VyrQelListOfFEEntities quad;
  ASSERT_EQ(
      Services::GuessNodesForElement(
          alone.studio, VyrMathLine(VyrMathPoint(0.1, 0.1, -1.0), VyrMathVector(0.0, 0.0, 1.0)), 4, quad),
      S_OK);
  const std::vector<std::vector<double>> corners = NodesOf(quad);
  ASSERT_EQ(corners.size(), 4u);
  std::vector<std::vector<double>> sorted = corners;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::vector<double>>{{0.0, 0.0}, {0.0, 1.0}, {1.0, 0.0}, {1.0, 1.0}}));
  for (std::size_t i = 0; i < 4; ++i)
  {
    const std::vector<double>& a = corners[i];
    const std::vector<double>& b = corners[(i + 1) % 4];
    EXPECT_EQ(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]), 1.0) << i;
  }

  // The far end of the lower side lifted a little: three nodes of that side make a sliver.
  HostGrid grid(2, 1);
  const double lifted[3] = {2.0, 0.05, 0.0};
  grid.part->GetMesh()->SetCoordinates(grid.Node(2, 0), lifted);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;

  // Near the middle of the lower side: (1, 0), then (1, 1) and a lower corner; the side from (1, 0)
  // to (1, 1) already bounds both squares.
  VyrQelListOfFEEntities taken;
  EXPECT_EQ(
      Services::GuessNodesForElement(
          editing.studio, VyrMathLine(VyrMathPoint(1.0, 0.1, -1.0), VyrMathVector(0.0, 0.0, 1.0)), 3, taken),
      E_FAIL);
  EXPECT_EQ(taken.GetNbOfEntities(), 0);

  // Two given nodes of the lower side and a pick at its far end: the sliver is too distorted.
  auto* given = new VyrQelFEEntities(nullptr, VyrQelFEEntityType::Nodes);
  VyrQelNode* two[2] = {grid.Node(0, 0), grid.Node(1, 0)};
  given->AddNodes(2, two);
  VyrQelListOfFEEntities flat;
  flat.Append(given);
  given->Release();
  EXPECT_EQ(
      Services::GuessNodesForElement(
          editing.studio, VyrMathLine(VyrMathPoint(2.1, 0.0, -1.0), VyrMathVector(0.0, 0.0, 1.0)), 3, flat),
      E_FAIL);
  EXPECT_EQ(NodesOf(flat), (std::vector<std::vector<double>>{{0.0, 0.0}, {1.0, 0.0}}));
}

// Between two squares that share no node there is no path: the alignment reports it, unless only
// the path is asked, which then comes back empty.
TEST(MeshEditing, AligningNodesWithoutAPathBetweenThemReportsItUnlessOnlyThePathIsAsked)
{
  HostGrid grid(3, 1);
  ASSERT_EQ(grid.part->GetMesh()->DeleteElement(
                grid.ElementOn({grid.Node(1, 0), grid.Node(2, 0), grid.Node(2, 1), grid.Node(1, 1)})),
            S_OK);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  VyrQelErrorServices::ClearReportedErrors();
  VyrQelListOfFEEntities path;
  EXPECT_EQ(Services::AlignNodes(editing.studio, grid.Node(0, 0), grid.Node(3, 0), path, 1, 1), S_OK);
  EXPECT_EQ(NodesOf(path).size(), 0u);
  EXPECT_TRUE(ErrorKeys().empty());
  EXPECT_EQ(Services::AlignNodes(editing.studio, grid.Node(0, 0), grid.Node(3, 0), path, 0, 1), E_FAIL);
  EXPECT_EQ(ErrorKeys(), std::vector<std::string>{"MeshEditing_0019"});
}

// A node made in a partition named by its tag is a free node of the host mesh.
TEST(MeshEditing, ANodeIsCreatedInThePartitionOfTheGivenTag)
{
  HostGrid grid(2, 2);
  VyrIQelStudio* studio = nullptr;
  ASSERT_TRUE(SUCCEEDED(Services::GetStudioFromMP(grid.part, studio, 1)));
  VyrIQelStPartition* face = nullptr;
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    if (partition->GetDimension() == 2)
      face = partition;
  ASSERT_NE(face, nullptr);
  ASSERT_NE(face->GetTag(), 0u);
  const double at[3] = {0.5, 0.5, 0.0};
  EXPECT_EQ(Services::CreateNode(studio, face->GetTag(), at), S_OK);
  EXPECT_EQ(FreeHostNodes(grid), (std::vector<std::vector<double>>{{0.5, 0.5, 0.0}}));
  studio->Remove();
  studio->Release();
}

// Aligned without keeping them on the line, the nodes are put back on their support after the
// projection: the foot (1, 0) of the pulled node lies outside the plate, whose side runs from (0, 0)
// to the pulled node, so the node lands on the nearest point of that side.
TEST(MeshEditing, NodesAlignedWithoutKeepingThemOnTheLineLandOnTheirSupport)
{
  for (const unsigned char keepOnLine : {1, 0})
  {
    SCOPED_TRACE(int(keepOnLine));
    HostGrid grid(3, 1);
    const double up[3] = {1.0, 0.3, 0.0};
    grid.part->GetMesh()->SetCoordinates(grid.Node(1, 0), up);
    Editing editing(grid);
    ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
    VyrQelListOfFEEntities path;
    EXPECT_EQ(Services::AlignNodes(editing.studio, grid.Node(0, 0), grid.Node(3, 0), path, 0, keepOnLine),
              S_OK);
    const double* xyz = grid.Node(1, 0)->GetCoordinates();
    EXPECT_NEAR(xyz[0], keepOnLine ? 1.0 : 1.0 / 1.09, 1e-7);
    EXPECT_NEAR(xyz[1], keepOnLine ? 0.0 : 0.3 / 1.09, 1e-7);
    ExpectStudioSound(*editing.studio);
  }
}

namespace
{
// The elements of the host mesh, each by the sorted tags of its nodes.
std::vector<std::vector<int>> ElementNodeTags(const HostGrid& grid)
{
  std::vector<std::vector<int>> elements;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(grid.part))
  {
    std::vector<int> tags;
    for (int i = 0; i < element->GetNumberOfNodes(); ++i)
      tags.push_back(element->GetNode(i)->GetTag());
    std::sort(tags.begin(), tags.end());
    elements.push_back(tags);
  }
  std::sort(elements.begin(), elements.end());
  return elements;
}
}  // namespace

// A node of a triangle mesh pulled towards a corner: the optimisation that may change the topology
// removes triangles around it, the one that may not keeps every triangle on its nodes and only
// moves the pulled node back.
TEST(MeshEditing, OptimisingWithoutTopologyChangesKeepsEveryElementOnItsNodes)
{
  for (const unsigned char topology : {1, 0})
  {
    SCOPED_TRACE(int(topology));
    HostGrid grid(4, 4, true);
    const double pulled[3] = {2.9, 2.9, 0.0};
    grid.part->GetMesh()->SetCoordinates(grid.Node(2, 2), pulled);
    Editing editing(grid);
    ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
    const std::vector<std::vector<int>> before = ElementNodeTags(grid);
    EXPECT_EQ(Services::OptimizeElements(editing.studio, nullptr, topology, nullptr, nullptr, 0, 0, 0, 0,
                                         nullptr, 0, nullptr),
              S_OK);
    if (topology)
      EXPECT_LT(ElementNodeTags(grid).size(), before.size());
    else
    {
      EXPECT_EQ(ElementNodeTags(grid), before);
      EXPECT_LT(NearestUsedNodeToMiddle(grid), 0.5);
    }
    EXPECT_NEAR(HostArea(grid.part), 16.0, 1e-9);
    ExpectStudioSound(*editing.studio);
  }
}

// The zone grows by neighbours from one picked square at a pulled node. Limited to the block of
// squares from (2, 2) to (4, 4), it moves only the pulled node, the one node inside that block;
// without the limit it grows further and moves nodes beyond the block too.
TEST(MeshEditing, AZoneListKeepsTheGrowingOptimisationInsideIt)
{
  for (const bool limited : {true, false})
  {
    SCOPED_TRACE(limited);
    HostGrid grid(6, 6);
    const double pulled[3] = {3.9, 3.9, 0.0};
    grid.part->GetMesh()->SetCoordinates(grid.Node(3, 3), pulled);
    Editing editing(grid);
    ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
    VyrQelListOfFEEntities picked = ElementsAround(grid, 3, 3, 4, 4);
    VyrQelListOfFEEntities zone = ElementsAround(grid, 2, 2, 4, 4);
    EXPECT_EQ(Services::OptimizeElements(editing.studio, &picked, 1, nullptr, nullptr, 0, /*grow=*/1, 0, 0,
                                         nullptr, 0, limited ? &zone : nullptr),
              S_OK);
    int movedOutside = 0;
    for (int j = 0; j <= 6; ++j)
      for (int i = 0; i <= 6; ++i)
      {
        const double* xyz = grid.Node(i, j)->GetCoordinates();
        const bool outside = i < 2 || i > 4 || j < 2 || j > 4;
        movedOutside += outside && (xyz[0] != i || xyz[1] != j);
      }
    if (limited)
    {
      EXPECT_EQ(movedOutside, 0);
    }
    else
    {
      EXPECT_GT(movedOutside, 0);
    }
    EXPECT_LT(
        std::hypot(grid.Node(3, 3)->GetCoordinates()[0] - 3.0, grid.Node(3, 3)->GetCoordinates()[1] - 3.0),
        0.5);
    EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 36}}));
    ExpectStudioSound(*editing.studio);
  }
}

// Counting bad elements, a remeshing is kept only when it makes no more bad elements than the zone
// had: in triangles, under a set that fails every triangle and passes the squares it is dropped and
// the host mesh keeps its squares; under a set that fails the squares and passes the triangles it
// is kept. Without counting it is kept either way.
TEST(MeshEditing, ARemeshingThatCountsBadElementsIsKeptOnlyWhenItMakesNoMoreOfThem)
{
  struct Case
  {
    const char* limits;
    unsigned char countBad;
    bool kept;
  };
  const char* trianglesFail = R"(<Limits error="10" warning="20"/>
    <Limits element="TR3" error="1000" warning="1005"/>)";
  const char* squaresFail = R"(<Limits error="95" warning="100"/>
    <Limits element="TR3" error="1" warning="2"/>)";
  for (const Case& c :
       {Case{trianglesFail, 1, false}, Case{trianglesFail, 0, true}, Case{squaresFail, 1, true}})
  {
    SCOPED_TRACE(std::string(c.limits) + (c.countBad ? ", counted" : ""));
    HostGrid grid(4, 4);
    GivenCriteria given;
    VyrIQelCriteriaSet* read = nullptr;
    const std::string text = std::string(R"(<CriteriaSet name="Given"><Criterion name="MinAngle">)") +
                             c.limits + "</Criterion></CriteriaSet>";
    ASSERT_EQ(VyrQelCriteriaSetServices::ReadSet(text.c_str(), "test", read), S_OK);
    given.set.Attach(read);
    ASSERT_EQ(VyrQelMeshServices::SetCriteriaSet(grid.part->GetMesh(), given.set.Get()), S_OK);
    given.mesh = grid.part->GetMesh();
    Editing editing(grid);
    ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
    VyrQelListOfFEEntities zone = ElementsAround(grid, 1, 1, 3, 3);
    VyrQelStMesherType triangles = VyrQelStMesherTypeTria;
    EXPECT_EQ(Services::RemeshElements(editing.studio, &zone, 0.5, 0, 0, &triangles, 0, 0, c.countBad, 0,
                                       nullptr, 0),
              S_OK);
    const std::map<std::string, int> after = grid.Elements();
    if (c.kept)
    {
      EXPECT_EQ(after.at("QD4"), 12);
      EXPECT_GT(after.count("TR3") ? after.at("TR3") : 0, 0);
    }
    else
    {
      EXPECT_EQ(after, (std::map<std::string, int>{{"QD4", 16}}));
    }
    EXPECT_NEAR(HostArea(grid.part), 16.0, 1e-9);
    ExpectStudioSound(*editing.studio);
  }
}

// With domains only the remeshing stops once the zone's domains are built: nothing is replaced, and
// the faces handed in come back with the studio's free nodes after them, which the domains took in.
TEST(MeshEditing, ARemeshingOfDomainsOnlyHandsBackTheFacesWithTheFreeNodes)
{
  HostGrid grid(4, 4);
  Editing editing(grid);
  ASSERT_NE(editing.studio, nullptr) << std::hex << editing.opened;
  const double at[3] = {2.0, 2.5, 0.0};
  ASSERT_EQ(Services::CreateNode(editing.studio, at), S_OK);
  VyrQelListOfFEEntities picked = ElementsAround(grid, 1, 1, 3, 3);
  VyrQelStListOfObjects faces;
  VyrQelStudioOfMeshServices::FEEntitiesList2StObjectsList(editing.studio, picked, faces, 1, 0);
  ASSERT_EQ(faces.GetNumberOf(), 4);
  VyrQelStListOfObjects nodes;
  VyrQelStListOfObjects newFaces;
  int count = -1;
  int replaced = -1;
  VyrQelStMesherType triangles = VyrQelStMesherTypeTria;
  EXPECT_EQ(Services::RemeshElementsInternal(editing.studio, faces, 0.5, /*domainsOnly=*/1, 0, &triangles, 0,
                                             0, 0, 0, nullptr, nodes, count, newFaces, replaced),
            S_OK);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(replaced, 0);
  EXPECT_EQ(newFaces.GetNumberOf(), 0);
  ASSERT_EQ(faces.GetNumberOf(), 5);
  EXPECT_EQ(faces[4]->GetDimension(), 0);
  double xyz[3];
  faces[4]->GetCenter(xyz);
  EXPECT_EQ(xyz[1], 2.5);
  EXPECT_EQ(grid.Elements(), (std::map<std::string, int>{{"QD4", 16}}));
  ExpectStudioSound(*editing.studio);
}

// The right strip cut down to its lower square: the top node (1, 2) of the left side finds only
// (1.2, 1) near it, which an earlier pair already removes onto (1, 1); the top node then pairs with
// that kept node, not with the removed one.
TEST(MeshEditing, ANodeWhoseOnlyNeighbourIsAlreadyRemovedPairsWithTheNodeThatKeepsIt)
{
  FacingStrips strips;
  VyrIQelMesh* mesh = strips.part->GetMesh();
  for (VyrQelElement* element : VyrQelMeshPartElementIter(strips.part))
    if (element->GetLocalIndex(strips.right[2]) >= 0)
    {
      ASSERT_EQ(mesh->DeleteElement(element), S_OK);
      break;
    }
  std::vector<VyrQelNode*> given = strips.left;
  given.push_back(strips.right[0]);
  given.push_back(strips.right[1]);
  VyrIQelStudio* studio = nullptr;
  Services::GetStudioFromMP(strips.part, studio, 0);
  ASSERT_NE(studio, nullptr);
  VyrQelListOfFEEntities nodes = strips.Pairs(given);
  VyrQelListOfFEEntities pairs;
  EXPECT_EQ(Services::CondenseNodes(studio, &nodes, pairs, 1.3, 1, 0, nullptr), S_OK);
  using Pair = std::array<double, 4>;
  std::vector<Pair> found;
  for (VyrQelFEEntities* set : pairs)
    for (int k = 0; k + 1 < set->GetNumberOfEntities(); k += 2)
    {
      const double* removed = set->GetNodes()[k]->GetCoordinates();
      const double* kept = set->GetNodes()[k + 1]->GetCoordinates();
      found.push_back({removed[0], removed[1], kept[0], kept[1]});
    }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<Pair>{{1.0, 2.0, 1.0, 1.0}, {1.2, 0.0, 1.0, 0.0}, {1.2, 1.0, 1.0, 1.0}}));
  studio->Remove();
  studio->Release();
}

// The kept node lies outside a studio of one picked element, on an element of the other order: its
// element cannot come in as context, the condensation is refused with the error of that order, and
// the host mesh keeps its elements.
TEST(MeshEditing, CondensingOntoANodeOfAnElementOfTheOtherOrderIsRefused)
{
  struct Case
  {
    const char* picked;
    const char* other;
    const char* key;
  };
  for (const Case& c : {Case{"QD4", "TR6", "MeshEditing_0027"}, Case{"QD8", "TR3", "MeshEditing_0028"}})
  {
    SCOPED_TRACE(c.picked);
    HostGrid grid(0, 0);
    AddElement(grid, c.picked, 0.0);
    AddElement(grid, c.other, 1.5);
    const std::map<std::string, int> before = grid.Elements();
    VyrQelElement* mine = nullptr;
    VyrQelNode* removed = nullptr;
    VyrQelNode* kept = nullptr;
    for (VyrQelElement* element : VyrQelMeshPartElementIter(grid.part))
      if (std::string_view(element->GetConnectivity()->GetName()) == c.picked)
      {
        mine = element;
        removed = element->GetNode(1);  // the corner (1, 0)
      }
      else
        kept = element->GetNode(0);  // the corner (1.5, 0)
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(kept, nullptr);
    VyrQelPath* path = nullptr;
    VyrQelPathFactory::BuildFromObject(grid.manager, path);
    auto* set = new VyrQelFEEntities(path, VyrQelFEEntityType::Elements);
    if (path)
      path->Release();
    set->AddElements(1, &mine);
    VyrQelListOfFEEntities picked;
    picked.Append(set);
    set->Release();
    VyrIQelStudio* studio = nullptr;
    ASSERT_TRUE(SUCCEEDED(Services::GetStudioFromFEEntities(grid.part, &picked, studio)));
    ASSERT_NE(studio, nullptr);
    VyrQelErrorServices::ClearReportedErrors();
    EXPECT_EQ(Services::CondenseNodes(studio, removed, kept, 0), E_FAIL);
    EXPECT_EQ(ErrorKeys(), std::vector<std::string>{c.key});
    EXPECT_EQ(grid.Elements(), before);
    EXPECT_EQ(studio->GetNumberOf(2), 1u);
    ExpectStudioSound(*studio);
    studio->Remove();
    studio->Release();
  }
}
