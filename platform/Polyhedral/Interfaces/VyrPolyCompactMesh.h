// A triangle mesh built by adding vertices and triangles, with room made for the counts it is told
// of, and an optional layer of vertex normals.
#pragma once

#include "VyrPolyMeshImpl.h"

#include <new>

class VyrPolyCompactMesh : public VyrPolyMeshImpl
{
public:
  // A new mesh; `precision` is the storage precision of the host (1: double). Null when the memory
  // cannot be had. The caller deletes it.
  static VyrPolyCompactMesh* New(int precision, int vertexCount, int triangleCount)
  {
    (void)precision;
    VyrPolyCompactMesh* mesh = new (std::nothrow) VyrPolyCompactMesh();
    if (mesh)
      mesh->Reserve(vertexCount, triangleCount);
    return mesh;
  }
};
