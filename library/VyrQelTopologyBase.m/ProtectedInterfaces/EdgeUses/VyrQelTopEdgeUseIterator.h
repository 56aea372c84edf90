// The walk over the uses of an edge in radial order, from its first use (or from start), all of
// them or the active ones only. A small value object:
//
//   VyrQelTopEdgeUseIterator uses(edge, /*activeOnly=*/1, nullptr);
//   while (VyrQelTopEdgeUse* use = uses.Next()) ...
#pragma once

#include "VyrResult.h"

class VyrQelTopEdge;
class VyrQelTopEdgeUse;

class VyrQelTopEdgeUseIterator
{
public:
  // As (null, 1, null).
  VyrQelTopEdgeUseIterator();
  VyrQelTopEdgeUseIterator(VyrQelTopEdge* edge, unsigned char activeOnly, VyrQelTopEdgeUse* start);
  virtual ~VyrQelTopEdgeUseIterator();

  // E_INVALIDARG for a null edge.
  HRESULT Reset(VyrQelTopEdge* edge, unsigned char activeOnly, VyrQelTopEdgeUse* start);
  // Null at the end.
  VyrQelTopEdgeUse* Next();

private:
  VyrQelTopEdge* _Edge = nullptr;
  VyrQelTopEdgeUse* _Start = nullptr;
  VyrQelTopEdgeUse* _Current = nullptr;
  unsigned char _ActiveOnly = 1;
};
