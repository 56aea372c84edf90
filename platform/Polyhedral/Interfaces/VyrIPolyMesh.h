// A triangle mesh: vertices numbered from 1 with their positions, triangles numbered from 1 with
// their three vertex numbers.
#pragma once

#include "VyrPolyVertexIterator.h"

#include <memory>

class VyrIPolyMesh
{
public:
  virtual ~VyrIPolyMesh() = default;

  virtual int GetNbVertices() const = 0;
  virtual int GetNbTriangles() const = 0;
  // The position of vertex `v`; false outside the mesh.
  virtual bool GetPosition(int v, double xyz[3]) const = 0;
  // The three vertex numbers of triangle `t`; false outside the mesh.
  virtual bool GetTriangle(int t, int vertices[3]) const = 0;
  // The identifier of triangle `t`: its number, unless the mesh holds triangles taken from another
  // mesh, where it is their number in that mesh.
  virtual int GetTriangleTag(int t) const { return t; }

  // An iterator over every vertex in number order (1, 2, ...).
  std::unique_ptr<VyrPolyVertexIterator> CreateVertexIterator() const
  {
    return std::make_unique<VyrPolyVertexIterator>(GetNbVertices());
  }
  // An iterator over every triangle in number order (1, 2, ...).
  std::unique_ptr<VyrPolyVertexIterator> CreateTriangleIterator() const
  {
    return std::make_unique<VyrPolyVertexIterator>(GetNbTriangles());
  }
};
