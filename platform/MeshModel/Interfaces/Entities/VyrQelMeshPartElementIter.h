// Walks the elements of a mesh part: domain after domain in the mesh's chain, each domain's elements
// in order. The part must not change while it is walked.
//
//   for (VyrQelElement* element : VyrQelMeshPartElementIter(part)) ...
//   VyrQelMeshPartElementIter it(part); for (VyrQelElement* e = it.First(); e; e = it.Next()) ...
#pragma once

#include "VyrQelMeshElementWalk.h"

class VyrQelMeshPartElementIter : public VyrQelMeshElementWalk
{
public:
  explicit VyrQelMeshPartElementIter(VyrIQelMeshPart* part);

  VyrQelElement* First();
  Iterator begin() { return At(First()); }

private:
  VyrIQelMeshPart* _part;
};
