// The zone of a drop-off transition: which neighbouring layer nodes are lifted, and how far each lies
// from the boundary.
//
// The neighbouring surface is explored front by front from the faces at the boundary. Every node met
// is measured against the boundary line (the transition edges, at the old level) and against the zone
// length of its nearest boundary node: inside, it is lifted; outside, it stays. A node whose distance
// plus half its local edge length ends within a tenth of that edge of the zone follows an edge
// neighbour at about its distance, so the border of the zone follows mesh lines.
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelCHMLayer.h"
#include "VyrQelCHMLayerFace.h"
#include "VyrQelCHMLayerGenerator.h"
#include "VyrQelCHMLayerNode.h"
#include "VyrQelCHMTransitionAccess.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using Transition = VyrQelCHMLayerNode::Transition;
using VyrQelCHMTransitionAccess::EdgesOf;
using VyrQelCHMTransitionAccess::OtherEnd;
using VyrQelCHMTransitionAccess::PointOf;

constexpr double kFootLow = -0.01;  // a foot this little past an edge's ends still lies on the edge
constexpr double kFootHigh = 1.01;
constexpr double kFartherRatio = 1.33;  // of the best squared distance: the walk goes away from the point
constexpr double kZoneEndRatio = 0.1;   // of the local edge length: the zone ends at the node
constexpr double kHalfEdge = 0.5;       // a node stands for the half edge around it
constexpr double kBackwardStart = 1.0;  // a backward candidate has a negative cosine

template <class T>
T* Value(const VyrQelMapPtrToPtr& map, const void* key)
{
  void* value = nullptr;
  return map.Lookup(const_cast<void*>(key), value) >= 0 ? static_cast<T*>(value) : nullptr;
}

// The first edges of the node on the boundary line, at most `wanted` of them.
std::vector<VyrQelStEdge*> TransitionEdgesAt(const VyrQelStNode* node, const VyrQelHashPTab& transitionEdges,
                                             std::size_t wanted)
{
  std::vector<VyrQelStEdge*> found;
  for (VyrQelStEdge* edge : EdgesOf(node))
    if (edge && transitionEdges.IsIn(edge))
    {
      found.push_back(edge);
      if (found.size() == wanted)
        break;
    }
  return found;
}
}  // namespace

VyrQelStNode* VyrQelCHMLayerGenerator::NodeMapKey(const VyrQelCHMLayerNode& node) const
{
  return !_twoSided && node.GetCurrentNode() == node.GetFirstLevelNode() ? node.GetShellNode()
                                                                         : node.GetCurrentNode();
}

HRESULT VyrQelCHMLayerGenerator::PropagateTransition(VyrQelCHMLayer& layer, const VyrQelMapPtrToPtr& faceMap,
                                                     const VyrQelHashPTab& transitionEdges,
                                                     const std::vector<VyrQelCHMLayerNode*>& boundary,
                                                     std::vector<VyrQelCHMLayerFace*>& transitionFaces)
{
  VyrQelMapPtrToPtr nodeMap;
  VYR_TRY(nodeMap.Initialize(static_cast<int>(boundary.size()), 0));
  for (VyrQelCHMLayerNode* node : boundary)
  {
    if (!node)
      return VYR_FAIL("an empty drop-off boundary node");
    int index = 0;
    nodeMap.FindOrAdd(NodeMapKey(*node), node, index);
  }

  std::vector<VyrQelCHMLayerNode*> front;
  VYR_TRY(StartTransitionFront(layer, transitionFaces, nodeMap, transitionEdges, front));
  if (!_exteriorDropOff)
    for (const VyrQelCHMLayerFace* face : transitionFaces)
    {
      if (!face)
        return VYR_FAIL("an empty transition face");
      if (face->GetCurrentFace() == face->GetShellFace())
      {
        _exteriorDropOff = 1;
        break;
      }
    }

  VyrQelHashPTab visited(4 * static_cast<int>(transitionFaces.size()));
  for (const VyrQelCHMLayerFace* face : transitionFaces)
    if (visited.FindOrAdd(face) < 0)
      return VYR_FAIL("the visited faces of a transition refuse a face");

  std::vector<VyrQelCHMLayerNode*> next;
  while (!front.empty())
  {
    next.clear();
    VYR_TRY(AdvanceTransitionFront(layer, front, nodeMap, faceMap, visited, transitionEdges, transitionFaces,
                                   next));
    if (next.empty())
      break;
    front.swap(next);
  }
  return S_OK;
}

// Each face at the boundary is measured from its first corner on the boundary, as its current face's
// edges meet it.
HRESULT VyrQelCHMLayerGenerator::StartTransitionFront(VyrQelCHMLayer& layer,
                                                      const std::vector<VyrQelCHMLayerFace*>& transitionFaces,
                                                      const VyrQelMapPtrToPtr& nodeMap,
                                                      const VyrQelHashPTab& transitionEdges,
                                                      std::vector<VyrQelCHMLayerNode*>& front)
{
  for (const VyrQelCHMLayerFace* face : transitionFaces)
  {
    const VyrQelStFace* current = face ? face->GetCurrentFace() : nullptr;
    short count = 0;
    VyrQelStObject** edges = current ? current->GetFathers(count) : nullptr;
    if (!edges || count == 0)
      return VYR_FAIL("a transition face without a current face or its edges");
    VyrQelStNode* reference = nullptr;
    bool shellReference = false;
    for (int e = 0; !reference && e < count; ++e)
    {
      const auto* edge = static_cast<const VyrQelStEdge*>(edges[e]);
      if (!edge)
        continue;
      for (VyrQelStNode* end : {edge->GetStartNode(), edge->GetEndNode()})
      {
        if (!end || !nodeMap.IsIn(end))
          continue;
        for (const VyrQelCHMLayerNode* node : face->GetNodes())
          if (node->GetTransitionState() == Transition::Boundary &&
              (node->GetShellNode() == end || node->GetCurrentNode() == end))
          {
            reference = end;
            shellReference = node->GetShellNode() == end;
            break;
          }
        if (reference)
          break;
      }
    }
    // On the top side of a two-sided laminate a face with no bottom solid under it still has the shell
    // face as its current face, while its corners stand on the copies of the shell nodes, which name
    // the boundary nodes: the corner is found by its shell node and measured from its copy.
    for (int e = 0; !reference && e < count; ++e)
    {
      const auto* edge = static_cast<const VyrQelStEdge*>(edges[e]);
      if (!edge)
        continue;
      for (VyrQelStNode* end : {edge->GetStartNode(), edge->GetEndNode()})
      {
        for (const VyrQelCHMLayerNode* node : face->GetNodes())
          if (end && node->GetTransitionState() == Transition::Boundary && node->GetShellNode() == end &&
              nodeMap.IsIn(NodeMapKey(*node)))
          {
            reference = NodeMapKey(*node);
            break;
          }
        if (reference)
          break;
      }
    }
    if (!reference)
      return VYR_FAIL("a transition face has no corner on the boundary");
    for (VyrQelCHMLayerNode* node : face->GetNodes())
      VYR_TRY(
          ClassifyTransitionNode(layer, node, reference, shellReference, nodeMap, transitionEdges, front));
  }
  return S_OK;
}

HRESULT VyrQelCHMLayerGenerator::ClassifyTransitionNode(VyrQelCHMLayer& layer, VyrQelCHMLayerNode* node,
                                                        VyrQelStNode* reference, bool shellReference,
                                                        const VyrQelMapPtrToPtr& nodeMap,
                                                        const VyrQelHashPTab& transitionEdges,
                                                        std::vector<VyrQelCHMLayerNode*>& front)
{
  if (!node || !reference)
    return E_INVALIDARG;
  if (node->GetTransitionState() != Transition::Untouched)
    return S_OK;
  double distance = 0.0;
  VyrQelStNode* nearest =
      FindNearestBoundaryNode(node->GetCurrentNode(), reference, transitionEdges, nodeMap, distance);
  if (!nearest)
    return VYR_FAIL("a node of a transition has no nearest boundary node");
  VyrQelCHMLayerNode* boundaryNode = Value<VyrQelCHMLayerNode>(nodeMap, nearest);
  if (!boundaryNode)
    return VYR_FAIL("the nearest boundary point of a node is no boundary node");
  // A two-sided laminate names its boundary nodes by their current nodes, even on faces that are still
  // the shell's: a shell node there would lead to no boundary node.
  VyrQelStNode* link =
      shellReference && !_twoSided ? boundaryNode->GetShellNode() : boundaryNode->GetCurrentNode();
  node->SetLinkNode(link);

  VyrQelStEdge* localEdge = nullptr;
  const double edgeLength = GetLocalEdgeLength(layer, node, localEdge);
  const double tolerance = kZoneEndRatio * edgeLength;
  std::vector<VyrQelCHMLayerNode*> siblings;
  VYR_TRY(layer.GetSiblingNodes(node, siblings));
  std::vector<VyrQelCHMLayerNode*> neighbours;
  bool neighboursKnown = false;
  const auto knowNeighbours = [&]() -> HRESULT {
    if (!neighboursKnown)
      VYR_TRY(layer.GetEdgeNeighbourNodes(node, neighbours));
    neighboursKnown = true;
    return S_OK;
  };

  Transition state = Transition::Untouched;
  if (localEdge)
  {
    const double reach = kHalfEdge * edgeLength + distance;
    const double zone = boundaryNode->GetTransitionLength();
    if (std::abs(zone - reach) < tolerance)
    {
      VYR_TRY(knowNeighbours());
      for (const VyrQelCHMLayerNode* neighbour : neighbours)
      {
        const Transition other = neighbour ? neighbour->GetTransitionState() : Transition::Untouched;
        if ((other == Transition::Fixed || other == Transition::Inside) &&
            std::abs(neighbour->GetBoundaryDistance() - distance) < tolerance)
        {
          state = other;
          break;
        }
      }
    }
    else if (reach > zone)
      state = Transition::Fixed;
  }
  if (state == Transition::Untouched)
  {
    state = Transition::Inside;
    if (StopsTransition(layer, node, nearest, transitionEdges, nodeMap))
      state = Transition::Fixed;
    else
    {
      VYR_TRY(knowNeighbours());
      for (const VyrQelCHMLayerNode* neighbour : neighbours)
        if (neighbour && neighbour->GetTransitionState() == Transition::Fixed &&
            !IsOnTransitionEdge(neighbour->GetCurrentNode(), transitionEdges))
        {
          state = Transition::Fixed;
          break;
        }
    }
  }

  const bool inside = state == Transition::Inside;
  node->SetTransitionState(state);
  if (inside)
  {
    front.push_back(node);
    node->SetBoundaryDistance(distance);
  }
  for (VyrQelCHMLayerNode* sibling : siblings)
  {
    if (!sibling)
      return VYR_FAIL("an empty sibling of a transition node");
    if (sibling->GetTransitionState() != Transition::Untouched)
      continue;
    sibling->SetLinkNode(link);
    sibling->SetTransitionState(state);
    if (inside)
    {
      sibling->SetBoundaryDistance(distance);
      front.push_back(sibling);
    }
  }
  boundaryNode->SetReachedDistance(std::max(boundaryNode->GetReachedDistance(), distance));
  return S_OK;
}

// The faces around the front's nodes that the zone has not reached yet join it, and their nodes are
// measured from the boundary point of the node that reached them. A face that carries no stack on
// this side is not part of the laminate there and gets no drop-off solid.
HRESULT VyrQelCHMLayerGenerator::AdvanceTransitionFront(
    VyrQelCHMLayer& layer, const std::vector<VyrQelCHMLayerNode*>& front, const VyrQelMapPtrToPtr& nodeMap,
    const VyrQelMapPtrToPtr& faceMap, VyrQelHashPTab& visited, const VyrQelHashPTab& transitionEdges,
    std::vector<VyrQelCHMLayerFace*>& transitionFaces, std::vector<VyrQelCHMLayerNode*>& next)
{
  VyrQelStListOfObjects linked(8);
  for (const VyrQelCHMLayerNode* node : front)
  {
    if (!node || node->GetTransitionState() != Transition::Inside)
      return VYR_FAIL("a node of a transition front is not inside the zone");
    VyrQelStNode* at = node->GetCurrentNode();
    if (!at)
      return VYR_FAIL("a node of a transition front has no current node");
    linked.Reset();
    if (at == node->GetFirstLevelNode())
    {
      // Nothing may have been built on the first level yet: its faces are still the shell's.
      if (_twoSided)
        at->GetLinkedFaces(linked, nullptr);
      if (linked.GetNumberOf() == 0)
      {
        at = node->GetShellNode();
        if (!at)
          return VYR_FAIL("a node of a transition front has no shell node");
      }
    }
    if (linked.GetNumberOf() == 0)
      at->GetLinkedFaces(linked, nullptr);
    for (const VyrQelStObject* studioFace : linked)
    {
      VyrQelCHMLayerFace* face = Value<VyrQelCHMLayerFace>(faceMap, studioFace);
      if (!face || !face->HasStackOnSide())
        continue;
      const int added = visited.FindOrAdd(face);
      if (added < 0)
        return VYR_FAIL("the visited faces of a transition refuse a face");
      if (added == 0)
        continue;
      transitionFaces.push_back(face);
      if (!node->GetLinkNode())
        continue;
      const bool shellReference = face->GetCurrentFace() == face->GetShellFace();
      for (VyrQelCHMLayerNode* corner : face->GetNodes())
        VYR_TRY(ClassifyTransitionNode(layer, corner, node->GetLinkNode(), shellReference, nodeMap,
                                       transitionEdges, next));
    }
  }
  return S_OK;
}

VyrQelStNode* VyrQelCHMLayerGenerator::FindNearestBoundaryNode(VyrQelStNode* point, VyrQelStNode* reference,
                                                               const VyrQelHashPTab& transitionEdges,
                                                               const VyrQelMapPtrToPtr& nodeMap,
                                                               double& distance)
{
  if (!reference)
    return nullptr;
  const std::vector<VyrQelStEdge*> edges = TransitionEdgesAt(reference, transitionEdges, 2);
  if (edges.empty())
    return nullptr;
  double first = 0.0;
  double second = 0.0;
  VyrQelStNode* one = WalkBoundary(point, reference, edges[0], transitionEdges, nodeMap, first);
  VyrQelStNode* other =
      edges.size() > 1 ? WalkBoundary(point, reference, edges[1], transitionEdges, nodeMap, second) : nullptr;
  if (one && other)
  {
    distance = first < second ? first : second;  // a tie goes to the second way
    return first < second ? one : other;
  }
  if (one || other)
  {
    distance = one ? first : second;
    return one ? one : other;
  }
  distance = PointOf(point).DistanceTo(PointOf(reference));
  return reference;
}

// Walks the boundary line from `reference` along `edge` until the point projects on an edge of it, or
// the line turns away from the point.
VyrQelStNode* VyrQelCHMLayerGenerator::WalkBoundary(VyrQelStNode* point, VyrQelStNode* reference,
                                                    VyrQelStEdge* edge, const VyrQelHashPTab& transitionEdges,
                                                    const VyrQelMapPtrToPtr& nodeMap, double& distance)
{
  if (!point || !reference || !edge)
    return nullptr;
  VyrQelStNode* node = OtherEnd(edge, reference);
  if (!node || !nodeMap.IsIn(node))
    return nullptr;
  const VyrMathPoint at = PointOf(point);
  VyrQelStNode* best = reference;
  double bestSquared = at.SquareDistanceTo(PointOf(reference));
  VyrQelStNode* previous = reference;
  double previousSquared = bestSquared;
  VyrQelStEdge* current = edge;
  // A line that loops without passing its start edge again ends after every edge was walked once.
  for (int steps = 0; steps <= transitionEdges.Size(); ++steps)
  {
    const double squared = at.SquareDistanceTo(PointOf(node));
    const VyrMathPoint start = PointOf(current->GetStartNode());
    const VyrMathVector along = PointOf(current->GetEndNode()) - start;
    const double alongSquared = along.SquareNorm();
    if (alongSquared > 0.0)
    {
      const double parameter = ((at - start) * along) / alongSquared;
      if (parameter >= kFootLow && parameter <= kFootHigh)
      {
        distance = at.DistanceTo(start + parameter * along);
        return squared < previousSquared ? node : previous;
      }
    }
    if (squared > kFartherRatio * bestSquared)
    {
      distance = std::sqrt(bestSquared);
      return best;
    }
    if (squared < bestSquared)
    {
      best = node;
      bestSquared = squared;
    }
    VyrQelStEdge* following = nullptr;
    for (VyrQelStEdge* candidate : EdgesOf(node))
      if (candidate && candidate != current && transitionEdges.IsIn(candidate))
      {
        following = candidate;
        break;
      }
    if (!following || following == edge)
      return nullptr;  // the line ends, or closes on itself
    previous = node;
    previousSquared = squared;
    node = OtherEnd(following, node);
    if (!node || !nodeMap.IsIn(node))
      return nullptr;
    current = following;
  }
  return nullptr;
}

// Over the faces around the node, the edges of their current faces that end at the node (at its shell
// node on a face still bare), else the node's own shortest edge.
double VyrQelCHMLayerGenerator::GetLocalEdgeLength(const VyrQelCHMLayer& layer,
                                                   const VyrQelCHMLayerNode* node, VyrQelStEdge*& edge)
{
  edge = nullptr;
  if (!node)
    return -1.0;
  std::vector<VyrQelCHMLayerFace*> faces;
  if (FAILED(layer.GetLayerFacesAtNode(node, faces)))
    return -1.0;
  double shortest = -1.0;
  for (const VyrQelCHMLayerFace* face : faces)
  {
    const VyrQelStFace* current = face->GetCurrentFace();
    if (!current)
      continue;
    const VyrQelStNode* end = current == face->GetShellFace() ? node->GetShellNode() : node->GetCurrentNode();
    short count = 0;
    VyrQelStObject** edges = current->GetFathers(count);
    if (!edges)
    {
      edge = nullptr;
      return -1.0;
    }
    for (int e = 0; e < count; ++e)
    {
      auto* candidate = static_cast<VyrQelStEdge*>(edges[e]);
      if (!candidate || !candidate->GetFathers())
      {
        edge = nullptr;
        return -1.0;
      }
      const VyrQelStNode* start = candidate->GetStartNode();
      const VyrQelStNode* stop = candidate->GetEndNode();
      if ((start != end && stop != end) || start == stop || !start || !stop || !start->GetCoordinates() ||
          !stop->GetCoordinates())
        continue;
      const double length = PointOf(start).DistanceTo(PointOf(stop));
      if (!edge || length < shortest)
      {
        edge = candidate;
        shortest = length;
      }
    }
  }
  if (edge)
    return shortest;
  return VyrQelInflate3DServices::GetShortestEdge(node->GetCurrentNode(), edge);
}

// A node on the boundary line is stopped unless the line runs on through it both towards its nearest
// boundary node and away from it.
bool VyrQelCHMLayerGenerator::StopsTransition(const VyrQelCHMLayer& layer, const VyrQelCHMLayerNode* node,
                                              VyrQelStNode* boundaryNode,
                                              const VyrQelHashPTab& transitionEdges,
                                              const VyrQelMapPtrToPtr& nodeMap) const
{
  VyrQelStNode* at = node ? node->GetCurrentNode() : nullptr;
  if (!at || !boundaryNode || !IsOnTransitionEdge(at, transitionEdges))
    return false;
  if (!IsOnTransitionEdge(boundaryNode, transitionEdges))
    return true;
  std::vector<VyrQelCHMLayerNode*> shellSiblings;
  if (FAILED(layer.GetShellSiblingNodes(node, shellSiblings)))
    return false;
  for (const VyrQelCHMLayerNode* sibling : shellSiblings)
    if (sibling && nodeMap.IsIn(NodeMapKey(*sibling)))
      return true;

  std::vector<VyrQelCHMLayerFace*> faces;
  if (FAILED(layer.GetLayerFacesAtNode(node, faces)))
    return false;
  const VyrMathVector towards = (PointOf(boundaryNode) - PointOf(at)).Normalized();
  VyrQelStNode* forward = nullptr;
  VyrQelStNode* backward = nullptr;
  double forwardScore = 0.0;
  double backwardScore = kBackwardStart;
  for (const VyrQelCHMLayerFace* face : faces)
  {
    if (!face)
      return false;
    for (const VyrQelCHMLayerNode* other : face->GetNodes())
    {
      if (!other)
        return false;
      VyrQelStNode* otherAt = other->GetCurrentNode();
      if (otherAt == boundaryNode)
      {
        forward = otherAt;
        forwardScore = 1.0;
        continue;
      }
      if (!otherAt || otherAt == at)
        continue;
      const double cosine = towards * (PointOf(otherAt) - PointOf(at)).Normalized();
      if (cosine > 0.0 && cosine > forwardScore)
      {
        forward = otherAt;
        forwardScore = cosine;
      }
      else if (cosine < 0.0 && cosine < backwardScore)
      {
        backward = otherAt;
        backwardScore = cosine;
      }
    }
  }
  if (!forward || !backward)
    return true;
  VyrQelStObject* toForward[2] = {at, forward};
  VyrQelStObject* toBackward[2] = {at, backward};
  const VyrQelStEdge* forwardEdge = VyrQelStEdge::Find(2, toForward, nullptr);
  const VyrQelStEdge* backwardEdge = VyrQelStEdge::Find(2, toBackward, nullptr);
  if (!forwardEdge || !backwardEdge)
    return true;
  return !(transitionEdges.IsIn(forwardEdge) && transitionEdges.IsIn(backwardEdge));
}

bool VyrQelCHMLayerGenerator::IsOnTransitionEdge(const VyrQelStNode* node,
                                                 const VyrQelHashPTab& transitionEdges)
{
  return !TransitionEdgesAt(node, transitionEdges, 1).empty();
}
