// Queries over host nodes, elements and element edges.
#pragma once

#include "VyrResult.h"

#include <span>
#include <vector>

class VyrQelEdge;
class VyrQelElement;
class VyrQelFace;
class VyrQelNode;

class VyrQelMeshModelServices
{
public:
  // The linked elements of each node, node after node: the elements of node i are
  // elements[offsets[i]] to elements[offsets[i + 1] - 1], in each node's own order. E_INVALIDARG for
  // a null node.
  static HRESULT ComputeLinkedElementsOfNodes(std::span<VyrQelNode* const> nodes, std::vector<int>& offsets,
                                              std::vector<VyrQelElement*>& elements);

  // The nodes of an element edge, along it: first and last are its ends, a third (of a quadratic
  // element) its mid node, in between. E_INVALIDARG for an edge without element or out of range.
  static HRESULT GetNodes(const VyrQelEdge& edge, std::vector<VyrQelNode*>& nodes);
  // The nodes of an element face, in the face connectivity's order.
  static HRESULT GetNodes(const VyrQelFace& face, std::vector<VyrQelNode*>& nodes);

  // Removes, in place and keeping the first of each, the edge records that name the same mesh edge
  // (the same two end nodes, whichever element carries them); `count` becomes the number kept.
  static HRESULT RemoveDuplicates(int& count, VyrQelEdge* edges);

  // The distinct nodes of the elements, in order of first use.
  static HRESULT GetNodesOfElements(std::span<VyrQelElement* const> elements,
                                    std::vector<VyrQelNode*>& nodes);
  // The distinct nodes of the faces, in order of first use.
  static HRESULT GetNodesOfFaces(std::span<const VyrQelFace> faces, std::vector<VyrQelNode*>& nodes);

  // The elements that use a node of `nodes` (layer 1), then those that use a node of these (layer 2),
  // up to `layers`; distinct, in order of discovery.
  static HRESULT GetLayerElements(std::span<VyrQelNode* const> nodes, int layers,
                                  std::vector<VyrQelElement*>& elements);
};
