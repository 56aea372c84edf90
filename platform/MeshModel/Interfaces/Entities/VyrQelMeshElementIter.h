// Walks the elements of a whole mesh: domain after domain in its chain, each domain's elements
// in order. The mesh must not change while it is walked.
//
//   for (VyrQelElement* element : VyrQelMeshElementIter(mesh)) ...
//   VyrQelMeshElementIter it(mesh); for (VyrQelElement* e = it.First(); e; e = it.Next()) ...
#pragma once

#include "VyrQelMeshElementWalk.h"

class VyrIQelMesh;

class VyrQelMeshElementIter : public VyrQelMeshElementWalk
{
public:
  explicit VyrQelMeshElementIter(VyrIQelMesh* mesh);

  VyrQelElement* First();
  Iterator begin() { return At(First()); }

private:
  VyrIQelMesh* _mesh;
};
