// Selection objects that services hand to the host for highlighting: a picked element or node. Each
// object is new, with one reference for the caller, and holds its entity without owning it.
#pragma once

class VyrBaseUnknown;
class VyrQelElement;
class VyrQelNode;

class VyrQelSelectionServices
{
public:
  // The element, with the local edge and face meant (-1 for the whole element); null for a null
  // element.
  static VyrBaseUnknown* CreateSelectedElement(VyrQelElement* element, int edge, int face);
  // The node; null for a null node.
  static VyrBaseUnknown* CreateSelectedNode(VyrQelNode* node);
};
