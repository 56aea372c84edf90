// The free faces of the volume elements of mesh parts: a face that two volume elements of the parts
// share (the same corner nodes) is hidden in both elements' face masks; every other face is free.
#pragma once

#include "VyrResult.h"

class VyrQelListOfMeshPart;

class VyrQelFreeFaces
{
public:
  // Sets the face mask of every volume element of the parts, the parts taken together. With
  // `keepHidden` 1 the faces hidden already stay hidden; with 0 the masks are computed afresh.
  // Surface and line elements are left as they are. E_INVALIDARG for an empty list.
  static HRESULT ComputeGlobal(const VyrQelListOfMeshPart& parts, int keepHidden);
};
