// The moving top surface of one side of a laminate: its layer faces and nodes, the queries around a
// shell node, and the inflation directions of faces and nodes.
#include "VyrQelCHMLayer.h"

#include "VyrIQelStPartition.h"
#include "VyrMathVector.h"
#include "VyrQelCHMElemStack.h"
#include "VyrQelCHMLayerFace.h"
#include "VyrQelCHMLayerNode.h"
#include "VyrQelCHMStackingMgr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelInflate3DOffset.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrTyped.h"

#include <algorithm>

namespace
{
// Builds one layer face for each shell face of the face partitions and a separate layer node for
// each of its corners, so faces that share a shell node hold distinct layer nodes there.
// Initialize has to run first: it fills the index behind GetLayerFace, through which the
// neighbourhood queries pass from shell faces to layer faces. Directions go from faces to nodes:
// SetFaceDirections before ComputeNodeDirections from the element stacks, then
// UpdateFaceDirections before UpdateNodeDirections once the surface has moved.
constexpr std::size_t kMaxFacesAtNode = 16;  // faces around one shell node that a direction combines
constexpr int kFacePartition = 2;

// The faces of every partition on the edges of the node, each once.
VyrQelStListOfObjects FacesAround(const VyrQelStNode* node)
{
  VyrQelStListOfObjects faces(8);
  node->GetLinkedFaces(faces, nullptr);
  return faces;
}

// The offset direction of a node from the directions of its faces (the node's own normal without any).
HRESULT CombineDirections(VyrQelStNode* node, const std::vector<VyrMathVector>& directions,
                          VyrMathVector& combined)
{
  const VyrQelInflate3DOffset offset;
  return offset.CombineNormals(node, directions, combined);
}

// For every layer face around the node's shell node, its first other layer node that stands on the
// same studio node as the given one, by `standsOn`.
HRESULT CollectSiblings(const VyrQelCHMLayer& layer, const VyrQelCHMLayerNode* node,
                        std::vector<VyrQelCHMLayerNode*>& siblings,
                        VyrQelStNode* (VyrQelCHMLayerNode::*standsOn)() const)
{
  // The matches are appended, so a caller that reuses its vector clears it first. With four
  // quadrangles around a shell node and nothing collapsed, each of the three other faces gives one
  // node and the node's own face gives none.
  if (!node)
    return E_INVALIDARG;
  std::vector<VyrQelCHMLayerFace*> faces;
  VYR_TRY(layer.GetLayerFacesAtNode(node, faces));
  for (const VyrQelCHMLayerFace* face : faces)
    for (VyrQelCHMLayerNode* other : face->GetNodes())
      if (other != node && (other->*standsOn)() == (node->*standsOn)())
      {
        siblings.push_back(other);
        // At most one node per face is taken, even where two corners of a face stand on the same
        // studio node.
        break;
      }
  return S_OK;
}
}  // namespace

VyrQelCHMLayer::VyrQelCHMLayer() = default;

VyrQelCHMLayer::~VyrQelCHMLayer() = default;

HRESULT VyrQelCHMLayer::Initialize(VyrQelStudioOfMesh* studio, const VyrQelHashPTab& exteriorFaces,
                                   int faceCount)
{
  if (!studio)
    return E_INVALIDARG;
  // A negative count is treated as zero. The count only sizes the containers; the faces themselves
  // come from the partitions.
  const std::size_t room = static_cast<std::size_t>(std::max(faceCount, 0));
  _faces.reserve(room);
  _nodes.reserve(4 * room);
  VYR_TRY(_faceIndex.Initialize(std::max(faceCount, 0), 0));
  for (VyrIQelStPartition* partition = studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
  {
    if (partition->GetDimension() != kFacePartition)
      continue;
    for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
    {
      auto* face = static_cast<VyrQelStFace*>(object);
      auto layerFace = std::make_unique<VyrQelCHMLayerFace>(face);
      // An exterior face still gets its layer face and nodes, because GetLayerNodesAtShellNode and
      // ComputeNodeDirections fail on a face that has none.
      if (exteriorFaces.IsIn(face))
        layerFace->SetStacked(false);
      VyrQelStListOfObjects corners(4);
      VYR_TRY(face->GetComposition(corners));
      std::vector<VyrQelCHMLayerNode*> nodes;
      for (VyrQelStNode* corner : VyrTyped<VyrQelStNode>(corners))
      {
        // Corners are not shared between faces: two quadrangles with a common edge give eight
        // layer nodes, not six. The raw pointers handed to the face stay valid when _nodes grows,
        // since the vector moves only the owning pointers.
        _nodes.push_back(std::make_unique<VyrQelCHMLayerNode>(corner));
        nodes.push_back(_nodes.back().get());
      }
      layerFace->SetNodes(nodes);  // a face of more than four corners keeps none
      // The index is taken before the push_back below, so the current size is exactly the position
      // this face will get.
      _faceIndex.Add(face, static_cast<int>(_faces.size()));
      _faces.push_back(std::move(layerFace));
    }
  }
  return S_OK;
}

VyrQelCHMLayerFace* VyrQelCHMLayer::GetLayerFace(const VyrQelStFace* shellFace) const
{
  int index = -1;
  // The lookup takes a non-const key, hence the cast. A face that is null or not in the index
  // gives nullptr, which callers treat either as a face to skip or as an error.
  if (!shellFace || _faceIndex.Lookup(const_cast<VyrQelStFace*>(shellFace), index) < 0)
    return nullptr;
  return index >= 0 && index < static_cast<int>(_faces.size()) ? _faces[static_cast<std::size_t>(index)].get()
                                                               : nullptr;
}

HRESULT VyrQelCHMLayer::GetLayerFacesAtNode(const VyrQelCHMLayerNode* node,
                                            std::vector<VyrQelCHMLayerFace*>& faces) const
{
  if (!node)
    return E_INVALIDARG;
  if (!node->GetShellNode())
    return VYR_FAIL("a layer node without shell node");
  // The list has a name so that it lives through the loop; a temporary inside the range expression
  // could be destroyed before the first pass.
  const auto facesAround = FacesAround(node->GetShellNode());
  // Faces without a layer face are skipped here, whereas GetLayerNodesAtShellNode fails on them.
  for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(facesAround))
    if (VyrQelCHMLayerFace* layerFace = GetLayerFace(face))
      faces.push_back(layerFace);
  return S_OK;
}

HRESULT VyrQelCHMLayer::GetLayerNodesAtShellNode(VyrQelStNode* shellNode,
                                                 std::vector<VyrQelCHMLayerNode*>& nodes) const
{
  if (!shellNode)
    return E_INVALIDARG;
  for (VyrQelStObject* face : FacesAround(shellNode))
  {
    const VyrQelCHMLayerFace* layerFace = GetLayerFace(static_cast<VyrQelStFace*>(face));
    if (!layerFace)
      return VYR_FAIL("a face at a shell node has no layer face");
    // Each face around contributes its own layer node, so a shell node shared by three triangles
    // yields three entries.
    for (VyrQelCHMLayerNode* node : layerFace->GetNodes())
      if (node->GetShellNode() == shellNode)
      {
        nodes.push_back(node);
        break;
      }
  }
  return S_OK;
}

HRESULT VyrQelCHMLayer::GetSiblingNodes(const VyrQelCHMLayerNode* node,
                                        std::vector<VyrQelCHMLayerNode*>& siblings) const
{
  // Matches by current node, so the answer changes as corners rise: InflateFace asks for the
  // siblings before it moves the corner, or those still on the old node would no longer match.
  return CollectSiblings(*this, node, siblings, &VyrQelCHMLayerNode::GetCurrentNode);
}

HRESULT VyrQelCHMLayer::GetShellSiblingNodes(const VyrQelCHMLayerNode* node,
                                             std::vector<VyrQelCHMLayerNode*>& siblings) const
{
  // Matches by shell node, so nodes are still found after their current nodes have parted.
  return CollectSiblings(*this, node, siblings, &VyrQelCHMLayerNode::GetShellNode);
}

HRESULT VyrQelCHMLayer::GetEdgeNeighbourNodes(const VyrQelCHMLayerNode* node,
                                              std::vector<VyrQelCHMLayerNode*>& neighbours) const
{
  if (!node)
    return E_INVALIDARG;
  std::vector<VyrQelCHMLayerFace*> faces;
  VYR_TRY(GetLayerFacesAtNode(node, faces));
  // Edges are compared with this node's own current node. A face around the shell node whose
  // corner stands on another current node therefore adds no neighbours.
  const VyrQelStNode* current = node->GetCurrentNode();
  for (const VyrQelCHMLayerFace* face : faces)
  {
    if (!face->GetCurrentFace() || !current)
      return VYR_FAIL("a layer face or node around a shell node has lost its current object");
    short count = 0;
    VyrQelStObject** edges = face->GetCurrentFace()->GetFathers(count);
    for (int e = 0; edges && e < count; ++e)
    {
      const auto* edge = static_cast<const VyrQelStEdge*>(edges[e]);
      if (!edge)
        continue;
      const VyrQelStNode* other = edge->GetStartNode() == current ? edge->GetEndNode()
                                  : edge->GetEndNode() == current ? edge->GetStartNode()
                                                                  : nullptr;
      if (!other)
        continue;
      // The far end is mapped back to a layer node of the same face. A neighbour seen from two
      // faces is thus reported twice, as two layer nodes: four quadrangles around a node give
      // eight entries for four edges.
      for (VyrQelCHMLayerNode* candidate : face->GetNodes())
        if (candidate->GetCurrentNode() == other)
        {
          neighbours.push_back(candidate);
          break;
        }
    }
  }
  return S_OK;
}

VyrQelCHMLayerFace* VyrQelCHMLayer::GetNeighbourLayerFace(VyrQelStEdge* shellEdge,
                                                          const VyrQelCHMLayerFace* face) const
{
  if (!shellEdge)
    return nullptr;
  short count = 0;
  VyrQelStObject** faces = shellEdge->GetSons(count);
  // The first face on the edge that has a layer face and is not the given one wins, so a free edge
  // gives nullptr and an edge with more than two faces depends on their order.
  for (int i = 0; faces && i < count; ++i)
  {
    VyrQelCHMLayerFace* other = GetLayerFace(static_cast<VyrQelStFace*>(faces[i]));
    if (other && other != face)
      return other;
  }
  return nullptr;
}

HRESULT VyrQelCHMLayer::SetFaceDirections(const VyrQelCHMStackingMgr& stacking, bool top)
{
  for (const std::unique_ptr<VyrQelCHMElemStack>& stack : stacking.GetStacks())
  {
    if (!stack || stack->IsTop() != top)
      continue;
    VyrQelCHMLayerFace* face = stack->GetFace() ? GetLayerFace(stack->GetFace()) : nullptr;
    if (!face)
      return VYR_FAIL("an element stack whose shell face has no layer face");
    // ComputeNodeDirections counts only faces with this mark, so faces without a stack on this
    // side do not bend the directions at the border.
    face->SetHasStackOnSide(true);
    // The two sides grow in opposite directions: a stack direction of (0, 0, 1) is kept for the
    // bottom side and becomes (0, 0, -1) for the top.
    face->SetDirection(top ? -stack->GetDirection() : stack->GetDirection());
  }
  return S_OK;
}

HRESULT VyrQelCHMLayer::ComputeNodeDirections()
{
  std::vector<VyrMathVector> directions;
  directions.reserve(kMaxFacesAtNode);
  for (const std::unique_ptr<VyrQelCHMLayerNode>& node : _nodes)
  {
    VyrQelStNode* shell = node->GetShellNode();
    if (!shell)
      return VYR_FAIL("a layer node without shell node");
    // Works from the shell node, so layer nodes that share one get the same direction. The limit
    // below counts all faces around it, with or without a stack.
    const VyrQelStListOfObjects faces = FacesAround(shell);
    if (faces.GetNumberOf() == 0 || faces.GetNumberOf() > static_cast<int>(kMaxFacesAtNode))
      return VYR_FAIL("a shell node with no face, or with more faces than a direction combines");
    directions.clear();
    for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(faces))
    {
      const VyrQelCHMLayerFace* layerFace = GetLayerFace(face);
      if (!layerFace)
        return VYR_FAIL("a face at a shell node has no layer face");
      // When no face around has a stack on this side the list stays empty, and the combination
      // falls back to the shell node's own normal.
      if (layerFace->HasStackOnSide())
        directions.push_back(layerFace->GetDirection());
    }
    VyrMathVector direction;
    VYR_TRY(CombineDirections(shell, directions, direction));
    node->SetDirection(direction);
  }
  return S_OK;
}

// The main normal of each face's current face, turned to the side the face grows to.
HRESULT VyrQelCHMLayer::UpdateFaceDirections(const std::vector<VyrQelCHMLayerFace*>& faces)
{
  for (VyrQelCHMLayerFace* face : faces)
  {
    if (!face || !face->GetCurrentFace())
      return VYR_FAIL("a layer face without a current face");
    VyrMathVector normal;
    VYR_TRY(VyrQelInflate3DServices::ComputeFaceNormal(face->GetCurrentFace(), normal));
    // The previous direction tells which side is outward: a normal of (0, 0, -1) against a
    // direction of (0, 0, 1) has product -1 and is flipped. The result is the reference for the
    // next call, so the side is carried from layer to layer.
    if (normal * face->GetDirection() < 0.0)
      normal = -normal;
    face->SetDirection(normal);
  }
  return S_OK;
}

// The faces of this layer and of the earlier ones of the side give the directions of the nodes here.
HRESULT VyrQelCHMLayer::UpdateNodeDirections(const std::vector<VyrQelCHMLayerFace*>& faces)
{
  using State = VyrQelCHMLayerNode::LayerState;
  // The states select the work: all nodes go Out, then the corners of the given faces go to
  // Waiting, and only those are recomputed. InflateLayer sets the states afresh before the corners
  // rise.
  for (const std::unique_ptr<VyrQelCHMLayerNode>& node : _nodes)
    node->SetLayerState(State::Out);
  for (VyrQelCHMLayerFace* face : faces)
  {
    if (!face)
      return VYR_FAIL("an empty layer face among the faces of a layer");
    face->SetLayerState(State::Waiting);
    // The mark is not cleared here, so faces passed in earlier calls go on contributing to the
    // directions below.
    face->SetInVirtualPly();
  }
  std::vector<VyrMathVector> directions;
  directions.reserve(kMaxFacesAtNode);
  std::vector<VyrQelCHMLayerFace*> around;
  for (const std::unique_ptr<VyrQelCHMLayerNode>& node : _nodes)
  {
    if (node->GetLayerState() != State::Waiting)
      continue;
    node->SetLayerState(State::Raised);
    around.clear();
    VYR_TRY(GetLayerFacesAtNode(node.get(), around));
    if (around.size() > kMaxFacesAtNode)
      return VYR_FAIL("a shell node with more faces than a direction combines");
    directions.clear();
    for (const VyrQelCHMLayerFace* face : around)
      if (face->IsInVirtualPly())
        directions.push_back(face->GetDirection());
    VyrMathVector direction;
    // The current node is passed rather than the shell node, since the surface may have left the
    // shell by now.
    VYR_TRY(CombineDirections(node->GetCurrentNode(), directions, direction));
    node->SetDirection(direction);
  }
  return S_OK;
}

void VyrQelCHMLayer::SetTransitionLengths(double length)
{
  for (const std::unique_ptr<VyrQelCHMLayerNode>& node : _nodes)
    node->SetTransitionLength(length);
}
