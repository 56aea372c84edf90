// Lists of mesh parts made from paths.
#pragma once

#include "VyrResult.h"

class VyrQelListOfMeshPart;
class VyrQelListOfPath;

class VyrQelListOfMeshPartServices
{
public:
  // Appends the mesh part that each path leads to (the last object of the path, when it is a mesh
  // part), each part once. S_FALSE when no path led to a part.
  static HRESULT Append(const VyrQelListOfPath& paths, VyrQelListOfMeshPart& parts);
};
