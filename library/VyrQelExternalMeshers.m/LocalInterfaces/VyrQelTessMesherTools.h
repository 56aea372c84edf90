// Small queries of studio objects that the meshing from the tessellation asks at every step.
#pragma once

#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"
#include "VyrTyped.h"

#include <vector>

class VyrQelTessMesherTools
{
public:
  // The nodes of an object, in its own order; none for a null object.
  static std::vector<VyrQelStNode*> NodesOf(const VyrQelStObject* object)
  {
    VyrQelStListOfObjects list(4);
    std::vector<VyrQelStNode*> nodes;
    if (object && SUCCEEDED(object->GetComposition(list)))
      for (VyrQelStNode* node : VyrTyped<VyrQelStNode>(list))
        nodes.push_back(node);
    return nodes;
  }

  // The faces built on an edge, in any partition; none for a null edge.
  static std::vector<VyrQelStObject*> FacesOf(const VyrQelStObject* edge)
  {
    std::vector<VyrQelStObject*> faces;
    short n = 0;
    VyrQelStObject** sons = edge ? edge->GetSons(n) : nullptr;
    for (int i = 0; sons && i < n; ++i)
      if (sons[i] && sons[i]->GetDimension() == 2)
        faces.push_back(sons[i]);
    return faces;
  }
};
