// The triangle mesh that the tessellation builds: vertices and triangles added one by one.
#pragma once

#include "VyrIPolyMesh.h"

#include <array>
#include <memory>
#include <vector>

class VyrPolyMeshImpl : public VyrIPolyMesh
{
public:
  static std::unique_ptr<VyrPolyMeshImpl> New() { return std::make_unique<VyrPolyMeshImpl>(); }

  int GetNbVertices() const override { return static_cast<int>(_positions.size()); }
  int GetNbTriangles() const override { return static_cast<int>(_triangles.size()); }
  bool GetPosition(int v, double xyz[3]) const override;
  bool GetTriangle(int t, int vertices[3]) const override;

  // The number of the new vertex or triangle.
  int AddVertex(const double xyz[3]);
  int AddTriangle(int a, int b, int c);
  void SetPosition(int v, const double xyz[3]);
  void SetTriangle(int t, int a, int b, int c);
  // Makes room for that many vertices and triangles.
  void Reserve(int vertexCount, int triangleCount)
  {
    _positions.reserve(static_cast<std::size_t>(vertexCount > 0 ? vertexCount : 0));
    _triangles.reserve(static_cast<std::size_t>(triangleCount > 0 ? triangleCount : 0));
  }

private:
  std::vector<std::array<double, 3>> _positions;
  std::vector<std::array<int, 3>> _triangles;
};
