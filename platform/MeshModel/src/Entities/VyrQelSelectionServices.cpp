#include "VyrQelSelectionServices.h"

#include "VyrFillDictionary.h"
#include "VyrIQelSelectedElement.h"
#include "VyrIQelSelectedNode.h"

// The selection objects, known to the host only through their interfaces.
class VyrQelSelectedElement final : public VyrIQelSelectedElement
{
  VYR_DECLARE_CLASS(VyrQelSelectedElement)

public:
  VyrQelSelectedElement(VyrQelElement* element, int edge, int face)
      : _element(element),
        _edge(edge),
        _face(face)
  {}
  VyrQelElement* GetElement() override { return _element; }
  int GetEdge() override { return _edge; }
  int GetFace() override { return _face; }

private:
  VyrQelElement* _element;
  int _edge;
  int _face;
};

class VyrQelSelectedNode final : public VyrIQelSelectedNode
{
  VYR_DECLARE_CLASS(VyrQelSelectedNode)

public:
  explicit VyrQelSelectedNode(VyrQelNode* node) : _node(node) {}
  VyrQelNode* GetNode() override { return _node; }

private:
  VyrQelNode* _node;
};

VYR_DEFINE_CLASS(VyrQelSelectedElement, VyrIQelSelectedElement);
VYR_DEFINE_CLASS(VyrQelSelectedNode, VyrIQelSelectedNode);

VyrBaseUnknown* VyrQelSelectionServices::CreateSelectedElement(VyrQelElement* element, int edge, int face)
{
  return element ? new VyrQelSelectedElement(element, edge, face) : nullptr;
}

VyrBaseUnknown* VyrQelSelectionServices::CreateSelectedNode(VyrQelNode* node)
{
  return node ? new VyrQelSelectedNode(node) : nullptr;
}
