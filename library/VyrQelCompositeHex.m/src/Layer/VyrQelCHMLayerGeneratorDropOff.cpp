// Where a ply ends inside the laminate: the boundary of the new layer, the transition lengths, the
// lifted nodes of the neighbouring stacks and the drop-off solids under them.
//
// Right after a virtual ply's layer, the stacks of the side that go on beside it still stand at the
// old top. Their surface is lifted by the full height of the new layer at the boundary, falling off
// linearly to nothing at the ratio times that height; the solids under the lifted surface belong to no
// ply. Which neighbouring nodes are lifted, and how far they lie from the boundary, is the zone's
// business (VyrQelCHMLayerGeneratorZone.cpp).
#include "VyrIQelConnectivity.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelCHMElemStack.h"
#include "VyrQelCHMLayer.h"
#include "VyrQelCHMLayerFace.h"
#include "VyrQelCHMLayerGenerator.h"
#include "VyrQelCHMLayerNode.h"
#include "VyrQelCHMStackingMgr.h"
#include "VyrQelCHMTransitionAccess.h"
#include "VyrQelCHMVirtualPlyData.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStNode.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace
{
using Transition = VyrQelCHMLayerNode::Transition;
using VyrQelCHMTransitionAccess::EdgesOf;
using VyrQelCHMTransitionAccess::OtherEnd;
using VyrQelCHMTransitionAccess::PointOf;

constexpr int kQuadrangle = 4;
constexpr int kTriangle = 3;
constexpr int kNewNode = 1;  // the node is located and added to the partition
constexpr unsigned char kReuse = 1;
constexpr double kShortestZone = 1e-6;  // a transition length below this: the partner did not rise

template <class T>
T* Value(const VyrQelMapPtrToPtr& map, const void* key)
{
  void* value = nullptr;
  return map.Lookup(const_cast<void*>(key), value) >= 0 ? static_cast<T*>(value) : nullptr;
}

HRESULT AddOnce(VyrQelHashPTab& set, const void* pointer)
{
  return set.FindOrAdd(pointer) < 0 ? E_OUTOFMEMORY : S_OK;
}

int Capacity(std::size_t count) { return static_cast<int>(std::min<std::size_t>(count, 1 << 20)) + 1; }
}  // namespace

HRESULT VyrQelCHMLayerGenerator::BuildDropOffTransition(VyrQelCHMVirtualPlyData& virtualPly,
                                                        VyrQelCHMLayer& layer, bool top)
{
  if (!_stacking)
    return E_UNEXPECTED;
  const std::vector<VyrQelCHMLayerFace*>& plyFaces = virtualPly.GetLayerFaces();
  const int sideStacks = top ? _stacking->GetNumTopElemStacks() : _stacking->GetNumBottomElemStacks();
  if (static_cast<int>(plyFaces.size()) == sideStacks)
    return S_OK;  // the layer rose everywhere

  VyrQelHashPTab boundaryEdges(Capacity(4 * plyFaces.size()));
  VYR_TRY(VyrQelCHMGetBoundaryEdges(plyFaces, boundaryEdges));
  if (boundaryEdges.IsEmpty())
    return S_OK;

  VyrQelHashPTab plyShellFaces(Capacity(plyFaces.size()));
  for (const VyrQelStObject* face : virtualPly.GetStudioFaces())
    VYR_TRY(AddOnce(plyShellFaces, face));
  // The stacks of the side that go on beside the virtual ply.
  VyrQelHashPTab otherFaces(Capacity(_stacking->GetStacks().size()));
  for (const std::unique_ptr<VyrQelCHMElemStack>& stack : _stacking->GetStacks())
  {
    if (!stack || stack->IsTop() != top || stack->IsCompleted())
      continue;
    if (!stack->GetFace())
      return VYR_FAIL("an element stack without shell face");
    if (!plyShellFaces.IsIn(stack->GetFace()))
      VYR_TRY(AddOnce(otherFaces, stack->GetFace()));
  }
  if (otherFaces.IsEmpty())
    return S_OK;

  VyrQelMapPtrToPtr faceMap;
  VYR_TRY(faceMap.Initialize(static_cast<int>(layer.GetLayerFaces().size()), 0));
  for (const std::unique_ptr<VyrQelCHMLayerFace>& face : layer.GetLayerFaces())
    if (face->GetCurrentFace())
      faceMap.Add(face->GetCurrentFace(), face.get());

  std::vector<VyrQelCHMLayerFace*> transitionFaces;
  std::vector<VyrQelCHMLayerNode*> boundary;
  std::vector<VyrQelCHMLayerNode*> partners;
  VYR_TRY(CollectDropOffBoundary(layer, plyFaces, plyShellFaces, boundaryEdges, otherFaces, transitionFaces,
                                 boundary, partners));
  if (!boundary.empty())
  {
    VYR_TRY(ComputeTransitionLengths(layer, boundary, partners));
    VyrQelHashPTab transitionEdges(Capacity(boundaryEdges.Size()));
    // No edge under the boundary leaves the zone unclassified, and the targets below say so.
    CollectTransitionEdges(boundary, partners, boundaryEdges, transitionEdges);
    if (!transitionEdges.IsEmpty())
      VYR_TRY(PropagateTransition(layer, faceMap, transitionEdges, boundary, transitionFaces));
  }
  if (transitionFaces.empty())
    return S_OK;
  VYR_TRY(ComputeTargetNodes(layer, transitionFaces, boundary, partners));
  return CreateDropOffElements(transitionFaces);
}

// An edge of the ply's boundary that lies inside the stacked region has, across its shell edge, a face
// whose stack goes on; both layer nodes of that face on the edge, and every continuing face around
// them standing on the same old node, pair with the raised nodes of the ply at those corners. An edge
// whose neighbour does not go on on this side brings no pair: nothing stands there to be lifted.
HRESULT VyrQelCHMLayerGenerator::CollectDropOffBoundary(
    VyrQelCHMLayer& layer, const std::vector<VyrQelCHMLayerFace*>& plyFaces,
    const VyrQelHashPTab& plyShellFaces, const VyrQelHashPTab& boundaryEdges,
    const VyrQelHashPTab& otherFaces, std::vector<VyrQelCHMLayerFace*>& transitionFaces,
    std::vector<VyrQelCHMLayerNode*>& boundary, std::vector<VyrQelCHMLayerNode*>& partners)
{
  VyrQelHashPTab transitionCurrent(Capacity(4 * plyFaces.size()));
  VyrQelHashPTab boundarySet(Capacity(4 * plyFaces.size()));
  std::vector<VyrQelCHMLayerFace*> around;

  const auto pairAround = [&](VyrQelCHMLayerNode* neighbour, VyrQelCHMLayerNode* raised) -> HRESULT {
    around.clear();
    VYR_TRY(layer.GetLayerFacesAtNode(neighbour, around));
    for (VyrQelCHMLayerFace* face : around)
    {
      if (plyShellFaces.IsIn(face->GetShellFace()) || !otherFaces.IsIn(face->GetShellFace()))
        continue;
      if (transitionCurrent.FindOrAdd(face->GetCurrentFace()) > 0)
        transitionFaces.push_back(face);
      for (VyrQelCHMLayerNode* node : face->GetNodes())
      {
        if (node->GetCurrentNode() != neighbour->GetCurrentNode())
          continue;
        node->SetTransitionState(Transition::Boundary);
        raised->SetTransitionState(Transition::Boundary);
        if (boundarySet.FindOrAdd(node) > 0)
        {
          boundary.push_back(node);
          partners.push_back(raised);
        }
      }
    }
    return S_OK;
  };

  for (VyrQelCHMLayerFace* face : plyFaces)
  {
    if (!face)
      return VYR_FAIL("a virtual ply holds an empty layer face");
    const VyrQelStFace* current = face->GetCurrentFace();
    if (!current)
      continue;
    short count = 0;
    VyrQelStObject** edges = current->GetFathers(count);
    for (int e = 0; edges && e < count; ++e)
    {
      auto* edge = static_cast<VyrQelStEdge*>(edges[e]);
      VyrQelCHMLayerNode* a = nullptr;
      VyrQelCHMLayerNode* b = nullptr;
      VyrQelStEdge* shellEdge = face->GetShellEdge(edge, a, b);
      if (!shellEdge || !a || !b)
        return VYR_FAIL("an edge of a raised face has no layer nodes or shell edge under it");
      if (!boundaryEdges.IsIn(edge) || _boundaryEdges.IsIn(shellEdge))
        continue;
      VyrQelCHMLayerFace* neighbour = layer.GetNeighbourLayerFace(shellEdge, face);
      if (!neighbour)
        return VYR_FAIL("a boundary edge of a virtual ply has no neighbouring layer face");
      if (!otherFaces.IsIn(neighbour->GetShellFace()))
        continue;
      VyrQelCHMLayerNode* aSide = nullptr;
      VyrQelCHMLayerNode* bSide = nullptr;
      VYR_TRY(neighbour->GetNodesOnShellEdge(shellEdge, aSide, bSide));
      if (!aSide || !bSide)
        return VYR_FAIL("a neighbouring layer face lacks its nodes on the shell edge");
      if (aSide->GetShellNode() != a->GetShellNode())
        std::swap(aSide, bSide);
      VYR_TRY(pairAround(aSide, a));
      VYR_TRY(pairAround(bSide, b));
    }
  }
  return S_OK;
}

// The zone of a boundary node is the ratio times the height the layer has at its corner, the largest
// one when several raised nodes pair with it.
HRESULT VyrQelCHMLayerGenerator::ComputeTransitionLengths(VyrQelCHMLayer& layer,
                                                          const std::vector<VyrQelCHMLayerNode*>& boundary,
                                                          const std::vector<VyrQelCHMLayerNode*>& partners)
{
  layer.SetTransitionLengths(-1.0);
  for (std::size_t i = 0; i < boundary.size(); ++i)
  {
    VyrQelCHMLayerNode* node = boundary[i];
    const VyrQelCHMLayerNode* partner = i < partners.size() ? partners[i] : nullptr;
    if (!node || !partner)
      return VYR_FAIL("a drop-off boundary node without its partner");
    if (node->GetCurrentNode() == partner->GetCurrentNode())
      return VYR_FAIL("a drop-off partner did not rise");
    if (!node->GetCurrentNode())
      continue;
    if (!partner->GetCurrentNode() || !node->GetCurrentNode()->GetCoordinates() ||
        !partner->GetCurrentNode()->GetCoordinates())
      return VYR_FAIL("a drop-off boundary pair without placed nodes");
    const double length =
        PointOf(node->GetCurrentNode()).DistanceTo(PointOf(partner->GetCurrentNode())) * _ratio;
    node->SetTransitionLength(std::max(node->GetTransitionLength(), length));
  }
  return S_OK;
}

HRESULT VyrQelCHMLayerGenerator::CollectTransitionEdges(const std::vector<VyrQelCHMLayerNode*>& boundary,
                                                        const std::vector<VyrQelCHMLayerNode*>& partners,
                                                        const VyrQelHashPTab& boundaryEdges,
                                                        VyrQelHashPTab& transitionEdges)
{
  // The raised node to the old node beside it, named as the zone names the boundary nodes: on the bare
  // first level of a one-sided laminate the shell node, whose edges the neighbouring faces still have;
  // on a two-sided one the first-level node, which the bottom side's solids join by edges.
  VyrQelMapPtrToPtr below(Capacity(boundary.size()));
  for (std::size_t i = 0; i < boundary.size(); ++i)
  {
    const VyrQelCHMLayerNode* node = boundary[i];
    const VyrQelCHMLayerNode* partner = i < partners.size() ? partners[i] : nullptr;
    if (!node || !partner || !partner->GetCurrentNode())
      return VYR_FAIL("a drop-off boundary node without a raised partner");
    VyrQelStNode* old = NodeMapKey(*node);
    int index = 0;
    below.FindOrAdd(partner->GetCurrentNode(), old, index);
  }
  for (const VyrQelStEdge* edge : VyrTyped<const VyrQelStEdge>(boundaryEdges))
  {
    const auto* first = Value<VyrQelStNode>(below, edge->GetStartNode());
    const auto* second = Value<VyrQelStNode>(below, edge->GetEndNode());
    if (!first || !second)
      continue;
    for (const VyrQelStEdge* candidate : EdgesOf(first))
      if (OtherEnd(candidate, first) == second)
      {
        VYR_TRY(AddOnce(transitionEdges, candidate));
        break;
      }
  }
  return transitionEdges.IsEmpty() ? VYR_FAIL("no edge lies under the boundary of a virtual ply") : S_OK;
}

HRESULT VyrQelCHMLayerGenerator::ComputeTargetNodes(VyrQelCHMLayer& layer,
                                                    const std::vector<VyrQelCHMLayerFace*>& transitionFaces,
                                                    const std::vector<VyrQelCHMLayerNode*>& boundary,
                                                    const std::vector<VyrQelCHMLayerNode*>& partners)
{
  VyrQelMapPtrToPtr raised(Capacity(boundary.size()));
  VyrQelMapPtrToPtr boundaryOf(Capacity(boundary.size()));
  for (std::size_t i = 0; i < boundary.size(); ++i)
  {
    VyrQelCHMLayerNode* node = boundary[i];
    const VyrQelCHMLayerNode* partner = i < partners.size() ? partners[i] : nullptr;
    if (!node || !partner)
      return VYR_FAIL("a drop-off boundary node without its partner");
    int index = 0;
    raised.FindOrAdd(node->GetCurrentNode(), partner->GetCurrentNode(), index);
    boundaryOf.FindOrAdd(node->GetCurrentNode(), node, index);
  }
  for (const VyrQelCHMLayerFace* face : transitionFaces)
  {
    if (!face)
      return VYR_FAIL("an empty transition face");
    for (VyrQelCHMLayerNode* node : face->GetNodes())
      node->SetTargetNode(nullptr);
  }
  for (std::size_t i = 0; i < boundary.size(); ++i)
  {
    if (!partners[i]->GetCurrentNode())
      return VYR_FAIL("a drop-off partner without current node");
    boundary[i]->SetTargetNode(partners[i]->GetCurrentNode());
  }
  for (const VyrQelCHMLayerFace* face : transitionFaces)
    for (VyrQelCHMLayerNode* node : face->GetNodes())
      switch (node->GetTransitionState())
      {
      case Transition::Boundary:
        if (!node->GetTargetNode())
          return VYR_FAIL("a drop-off boundary node without target");
        break;
      case Transition::Fixed:
        node->SetTargetNode(node->GetCurrentNode());
        break;
      case Transition::Inside:
        VYR_TRY(CreateTargetNode(layer, raised, boundaryOf, node));
        break;
      default:
        return VYR_FAIL("a node of a transition face was not classified");
      }
  return S_OK;
}

// The lifted node: the full height of the boundary there, less its share of the node's distance to the
// boundary over the zone's length, along the node's direction.
HRESULT VyrQelCHMLayerGenerator::CreateTargetNode(VyrQelCHMLayer& layer, const VyrQelMapPtrToPtr& raised,
                                                  const VyrQelMapPtrToPtr& boundaryOf,
                                                  VyrQelCHMLayerNode* node)
{
  if (!node)
    return VYR_FAIL("no node to lift");
  if (!_solidPartition)
    return E_UNEXPECTED;
  if (node->GetTargetNode())
    return S_OK;
  VyrQelCHMLayerNode* boundaryNode = nullptr;
  VyrQelStNode* boundaryPoint = nullptr;
  VyrQelStNode* raisedNode = nullptr;
  VYR_TRY(FindBoundaryReference(layer, node, raised, boundaryOf, boundaryNode, boundaryPoint, raisedNode));
  if (!boundaryNode || !boundaryPoint || !raisedNode)
    return VYR_FAIL("a lifted node has no boundary reference");
  const double height = PointOf(boundaryPoint).DistanceTo(PointOf(raisedNode));
  const double length = boundaryNode->GetTransitionLength();
  if (length < kShortestZone)
    return VYR_FAIL("a drop-off transition without length");
  VyrQelStNode* current = node->GetCurrentNode();
  if (!current || !current->GetCoordinates())
    return VYR_FAIL("a lifted node has no placed current node");
  const VyrMathPoint lifted =
      PointOf(current) + (1.0 - node->GetBoundaryDistance() / length) * height * node->GetDirection();
  double xyz[3];
  lifted.GetCoord(xyz);
  VyrQelStNode* made = nullptr;
  VYR_TRY(_solidPartition->CreateNode(xyz, made, kNewNode));
  if (!made)
    return VYR_FAIL("a lifted node was not made");
  node->SetTargetNode(made);
  std::vector<VyrQelCHMLayerNode*> siblings;
  VYR_TRY(layer.GetSiblingNodes(node, siblings));
  for (VyrQelCHMLayerNode* sibling : siblings)
  {
    if (!sibling)
      return VYR_FAIL("an empty sibling of a lifted node");
    sibling->SetTargetNode(made);
  }
  return S_OK;
}

HRESULT VyrQelCHMLayerGenerator::FindBoundaryReference(VyrQelCHMLayer& layer, const VyrQelCHMLayerNode* node,
                                                       const VyrQelMapPtrToPtr& raised,
                                                       const VyrQelMapPtrToPtr& boundaryOf,
                                                       VyrQelCHMLayerNode*& boundaryNode,
                                                       VyrQelStNode*& boundaryPoint,
                                                       VyrQelStNode*& raisedNode) const
{
  boundaryNode = nullptr;
  raisedNode = nullptr;
  boundaryPoint = node ? node->GetLinkNode() : nullptr;
  if (!node || !boundaryPoint)
    return VYR_FAIL("a lifted node has no boundary point");
  const auto lookUp = [&](VyrQelStNode* point) -> HRESULT {
    raisedNode = Value<VyrQelStNode>(raised, point);
    boundaryNode = Value<VyrQelCHMLayerNode>(boundaryOf, point);
    return raisedNode && boundaryNode ? S_OK : VYR_FAIL("a boundary point that is no boundary node");
  };
  if (node->GetCurrentNode() != node->GetFirstLevelNode())
    return lookUp(boundaryPoint);

  // On the first level the point may be the shell node under the boundary node.
  std::vector<VyrQelCHMLayerNode*> standing;
  if (FAILED(layer.GetLayerNodesAtShellNode(boundaryPoint, standing)))
    standing.clear();  // not a shell node: nothing stands on it
  if (standing.empty())
  {
    if (!_twoSided)
      return VYR_FAIL("no layer node stands on the boundary point of a one-sided laminate");
    return lookUp(boundaryPoint);
  }
  for (const VyrQelCHMLayerNode* candidate : standing)
    if (raised.IsIn(candidate->GetCurrentNode()))
    {
      boundaryPoint = candidate->GetCurrentNode();
      return lookUp(boundaryPoint);
    }
  return S_OK;
}

HRESULT
VyrQelCHMLayerGenerator::CreateDropOffElements(const std::vector<VyrQelCHMLayerFace*>& transitionFaces)
{
  if (!_stacking || !_solidPartition)
    return E_UNEXPECTED;
  // A face with a corner on which nothing has been built yet carries the first solid there. On a
  // quadratic shell the first level's copies already have edges, made for their mid-side nodes, but
  // no solid has a face on them yet.
  const auto bare = [](const VyrQelStNode* node) {
    short count = 0;
    VyrQelStObject* const* edges = node->GetSons(count);
    for (int e = 0; edges && e < count; ++e)
      if (edges[e] && edges[e]->GetNbOfSons() > 0)
        return false;
    return true;
  };
  VyrQelHashPTab firstLayer(Capacity(transitionFaces.size()));
  for (const VyrQelCHMLayerFace* face : transitionFaces)
  {
    if (!face)
      return VYR_FAIL("an empty transition face");
    for (const VyrQelCHMLayerNode* corner : face->GetNodes())
      if (corner->GetCurrentNode() && bare(corner->GetCurrentNode()))
      {
        VYR_TRY(AddOnce(firstLayer, face));
        break;
      }
  }

  static VyrIQelConnectivity* const kHexahedron = VyrQelConnectivityServices::GetConnectivity("HE8");
  static VyrIQelConnectivity* const kWedge = VyrQelConnectivityServices::GetConnectivity("WE6");
  for (VyrQelCHMLayerFace* face : transitionFaces)
  {
    const std::span<VyrQelCHMLayerNode* const> corners = face->GetNodes();
    const std::size_t count = corners.size();
    if (count != kQuadrangle && count != kTriangle)
      return VYR_FAIL("only triangles and quadrangles carry drop-off solids");
    std::array<VyrQelStNode*, 2 * kQuadrangle> nodes{};
    std::array<VyrQelStNode*, kQuadrangle> upper{};
    for (std::size_t i = 0; i < count; ++i)
    {
      nodes[i] = corners[i]->GetCurrentNode();
      nodes[count + i] = upper[i] = corners[i]->GetTargetNode();
      if (!nodes[i] || !upper[i])
        return VYR_FAIL("a corner of a transition face lacks its node or its target");
    }
    if (count == kQuadrangle)
      OrientHexahedron(std::span<VyrQelStNode*, 8>(nodes.data(), 8));
    else
      OrientWedge(std::span<VyrQelStNode*, 6>(nodes.data(), 6));
    VyrQelStObject* element = nullptr;
    VYR_TRY(_solidPartition->CreateObject(count == kQuadrangle ? kHexahedron : kWedge,
                                          static_cast<int>(2 * count), nodes.data(), element, kReuse));
    VyrQelStFace* top = count == kQuadrangle
                            ? VyrQelInflate3DServices::FindFace(upper[0], upper[1], upper[2], upper[3])
                            : VyrQelInflate3DServices::FindFace(upper[0], upper[1], upper[2]);
    if (!top)
      return VYR_FAIL("the top face of a drop-off solid is missing");
    face->SetCurrentFace(top);
    for (VyrQelCHMLayerNode* corner : corners)
    {
      corner->SetCurrentNode(corner->GetTargetNode());
      corner->SetTargetNode(nullptr);
    }
    if (!element)
      return VYR_FAIL("a drop-off solid was not made");
    element->SetWorkAsPtr(nullptr);  // a drop-off solid belongs to no ply
    VYR_TRY(_stacking->AppendDropOffElement(element));
    if (firstLayer.IsIn(face))
      VYR_TRY(_stacking->AppendFirstLayerDropOffElement(element));
  }
  return S_OK;
}
