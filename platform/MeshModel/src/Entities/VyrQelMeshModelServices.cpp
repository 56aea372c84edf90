/*
 * Answers questions about how nodes, elements, edges and faces are connected, from the
 * connectivity of the elements and the linked elements of the nodes. Result vectors are emptied on
 * entry, and after an error they may hold part of an answer. Calls that gather nodes over several
 * elements or faces go through AppendDistinct, so a node appears once, where it was first met.
 * RemoveDuplicates instead works in place on the caller's array.
 */
#include "VyrQelMeshModelServices.h"

#include "VyrIQelConnectivity.h"
#include "VyrQelEdge.h"
#include "VyrQelElement.h"
#include "VyrQelFace.h"
#include "VyrQelNode.h"

#include <algorithm>
#include <unordered_set>

namespace
{
// Appends the nodes not seen yet, keeping the order of first use.
void AppendDistinct(VyrQelNode* const* nodes, int count, std::unordered_set<const VyrQelNode*>& seen,
                    std::vector<VyrQelNode*>& out)
{
  for (int i = 0; i < count; ++i)
    if (seen.insert(nodes[i]).second)
      out.push_back(nodes[i]);
}
}  // namespace

HRESULT VyrQelMeshModelServices::ComputeLinkedElementsOfNodes(std::span<VyrQelNode* const> nodes,
                                                              std::vector<int>& offsets,
                                                              std::vector<VyrQelElement*>& elements)
{
  // offsets gets one entry more than there are nodes: the elements of node i run from offsets[i]
  // up to, but not including, offsets[i + 1]. Nodes with 2, 0 and 3 elements give 0, 2, 2, 5. An
  // element shared by two of the nodes is listed under both.
  offsets.assign(1, 0);
  elements.clear();
  for (VyrQelNode* node : nodes)
  {
    if (!node)
      return E_INVALIDARG;
    const std::size_t first = elements.size();
    elements.resize(first + static_cast<std::size_t>(node->GetNumberOfLinkedElements()));
    // The address is taken after the resize, which may have moved the storage.
    node->GetLinkedElements(elements.data() + first);
    offsets.push_back(static_cast<int>(elements.size()));
  }
  return S_OK;
}

HRESULT VyrQelMeshModelServices::GetNodes(const VyrQelEdge& edge, std::vector<VyrQelNode*>& nodes)
{
  nodes.clear();
  const VyrQelElement* element = edge.GetElement();
  if (!element || !element->GetConnectivity())
    return E_INVALIDARG;
  int count = 0;
  const int* local = nullptr;
  VYR_TRY(element->GetConnectivity()->GetEdgeNodes(edge.GetLocalNumber(), count, local));
  // The connectivity speaks in positions within the element; GetNode turns each into the node of
  // this element.
  for (int i = 0; i < count; ++i)
    nodes.push_back(element->GetNode(local[i]));
  return S_OK;
}

HRESULT VyrQelMeshModelServices::GetNodes(const VyrQelFace& face, std::vector<VyrQelNode*>& nodes)
{
  nodes.clear();
  const VyrQelElement* element = face.GetElement();
  if (!element || !element->GetConnectivity())
    return E_INVALIDARG;
  int count = 0;
  const int* local = nullptr;
  VYR_TRY(element->GetConnectivity()->GetFaceNodes(face.GetLocalNumber(), count, local));
  for (int i = 0; i < count; ++i)
    nodes.push_back(element->GetNode(local[i]));
  return S_OK;
}

HRESULT VyrQelMeshModelServices::RemoveDuplicates(int& count, VyrQelEdge* edges)
{
  if (count < 0 || (count > 0 && !edges))
    return E_INVALIDARG;
  // An edge is named by its two end nodes, whichever way round.
  auto ends = [](const VyrQelEdge& edge, const VyrQelNode*& a, const VyrQelNode*& b) {
    std::vector<VyrQelNode*> nodes;
    if (FAILED(GetNodes(edge, nodes)) || nodes.empty())
      return false;
    // Ordering the two ends by address gives A-B and B-A the same key. std::less is used because
    // it orders pointers to unrelated objects, which a plain comparison does not promise. Nodes
    // between the ends play no part.
    a = std::min(nodes.front(), nodes.back(), std::less<>());
    b = std::max(nodes.front(), nodes.back(), std::less<>());
    return true;
  };
  struct PairHash
  {
    std::size_t operator()(const std::pair<const VyrQelNode*, const VyrQelNode*>& p) const
    {
      return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
    }
  };
  std::unordered_set<std::pair<const VyrQelNode*, const VyrQelNode*>, PairHash> seen;
  int kept = 0;
  for (int i = 0; i < count; ++i)
  {
    const VyrQelNode *a = nullptr, *b = nullptr;
    // An edge whose nodes can't be read has no key and is kept; only a proven repeat is dropped.
    if (ends(edges[i], a, b) && !seen.insert({a, b}).second)
      continue;
    // kept never runs ahead of i, so only slots already read are overwritten. Edges A, B, A, C
    // become A, B, C with count 3, and the slot after them keeps its old content.
    edges[kept++] = edges[i];
  }
  count = kept;
  return S_OK;
}

HRESULT VyrQelMeshModelServices::GetNodesOfElements(std::span<VyrQelElement* const> elements,
                                                    std::vector<VyrQelNode*>& nodes)
{
  nodes.clear();
  std::unordered_set<const VyrQelNode*> seen;
  for (const VyrQelElement* element : elements)
  {
    if (!element)
      return E_INVALIDARG;
    AppendDistinct(element->GetNodes(), element->GetNumberOfNodes(), seen, nodes);
  }
  return S_OK;
}

HRESULT VyrQelMeshModelServices::GetNodesOfFaces(std::span<const VyrQelFace> faces,
                                                 std::vector<VyrQelNode*>& nodes)
{
  nodes.clear();
  std::unordered_set<const VyrQelNode*> seen;
  // One buffer serves all faces, since GetNodes empties it each time.
  std::vector<VyrQelNode*> faceNodes;
  for (const VyrQelFace& face : faces)
  {
    VYR_TRY(GetNodes(face, faceNodes));
    AppendDistinct(faceNodes.data(), static_cast<int>(faceNodes.size()), seen, nodes);
  }
  return S_OK;
}

// Spreads outward from the nodes: a layer is the new elements around the front, and the nodes they
// bring in form the next front. In a row E1, E2, E3 started at the free end of E1, one layer gives
// E1 and two give E1, E2. Zero layers give an empty result and S_OK.
HRESULT VyrQelMeshModelServices::GetLayerElements(std::span<VyrQelNode* const> nodes, int layers,
                                                  std::vector<VyrQelElement*>& elements)
{
  elements.clear();
  if (layers < 0)
    return E_INVALIDARG;
  std::unordered_set<const VyrQelElement*> seenElements;
  std::unordered_set<const VyrQelNode*> seenNodes;
  std::vector<VyrQelNode*> front;
  // The start nodes count as seen, so they can't come back in a later front.
  AppendDistinct(nodes.data(), static_cast<int>(nodes.size()), seenNodes, front);
  std::vector<VyrQelElement*> linked;
  for (int layer = 0; layer < layers && !front.empty(); ++layer)
  {
    // Elements before this position have already given their nodes to earlier fronts, so only
    // those from here on are searched for the next one.
    const std::size_t firstOfLayer = elements.size();
    for (VyrQelNode* node : front)
    {
      if (!node)
        return E_INVALIDARG;
      linked.resize(static_cast<std::size_t>(node->GetNumberOfLinkedElements()));
      node->GetLinkedElements(linked.data());
      for (VyrQelElement* element : linked)
        if (seenElements.insert(element).second)
          elements.push_back(element);
    }
    std::vector<VyrQelNode*> next;
    for (std::size_t e = firstOfLayer; e < elements.size(); ++e)
      AppendDistinct(elements[e]->GetNodes(), elements[e]->GetNumberOfNodes(), seenNodes, next);
    front = std::move(next);
  }
  return S_OK;
}
