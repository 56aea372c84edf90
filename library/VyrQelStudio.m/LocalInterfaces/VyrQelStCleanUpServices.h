// The small questions on the mesh that both halves of the topological clean-up ask.
#pragma once

#include "VyrQelStAnalyzeMesh.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStObject.h"

class VyrQelStCleanUpServices
{
public:
  // The faces of list (or all faces when null) that edge bounds.
  static int FacesOn(const VyrQelStObject* edge, const VyrQelStListOfObjects* list)
  {
    short n = 0;
    VyrQelStObject** sons = edge->GetSons(n);
    int count = 0;
    for (int i = 0; sons && i < n; ++i)
      if (sons[i] && sons[i]->GetDimension() == 2 && (!list || list->IsIn(sons[i])))
        ++count;
    return count;
  }

  // An edge that bounds exactly one face (of the list when given), or a node with such an edge.
  static bool IsOnFreeBoundary(const VyrQelStObject* object, const VyrQelStListOfObjects* list)
  {
    if (object->GetDimension() == 1)
      return FacesOn(object, list) == 1;
    short n = 0;
    VyrQelStObject** sons = object->GetSons(n);
    for (int i = 0; sons && i < n; ++i)
      if (sons[i] && sons[i]->GetDimension() == 1 && FacesOn(sons[i], list) == 1)
        return true;
    return false;
  }

  // The irregularity of the mesh at node, with its weight when asked.
  static int Irregularity(VyrQelStNode* node, VyrQelStEngineNodeAngle* angles, int* weight = nullptr)
  {
    int irregularity = 0;
    VyrQelStAnalyzeMesh::ComputeMeshRegularity(node, irregularity, angles, weight);
    return irregularity;
  }
};
