// Copies the vertices and triangles of one triangle mesh into another, each vertex moved by a
// placement when one is given.
#pragma once

#include "VyrResult.h"

#include <vector>

class VyrIPolyMesh;
class VyrMathTransformation;
class VyrPolyMeshImpl;

class VyrPolyMeshCopier
{
public:
  // `append` 1 adds the copy to what the target holds, 0 empties the target first. The maps, when
  // given, receive the target number of every source vertex and triangle (index 0 unused).
  // E_INVALIDARG without source or target.
  static HRESULT Copy(const VyrIPolyMesh* source, const VyrMathTransformation* placement,
                      VyrPolyMeshImpl* target, std::vector<int>* vertexMap, std::vector<int>* triangleMap,
                      int append);
};
