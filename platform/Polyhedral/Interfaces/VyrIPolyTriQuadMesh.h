// A mesh of triangles and quadrangles: vertices numbered from 1 with their positions, faces numbered
// from 1, each a triangle (three vertex numbers) or a quadrangle (four).
#pragma once

#include "VyrPolyVertexIterator.h"

#include <array>
#include <memory>
#include <vector>

class VyrIPolyTriQuadMesh
{
public:
  virtual ~VyrIPolyTriQuadMesh() = default;

  virtual int GetNbVertices() const = 0;
  virtual int GetNbTriangles() const = 0;
  virtual int GetNbQuadrangles() const = 0;
  // The position of vertex `v`; false outside the mesh.
  virtual bool GetPosition(int v, double xyz[3]) const = 0;
  // Whether face `f` is a triangle (false for a quadrangle and outside the mesh).
  virtual bool IsTriangle(int f) const = 0;
  // The vertex numbers of a triangle face, resp. of a quadrangle face; false when face `f` is not one.
  virtual bool GetTriangle(int f, int vertices[3]) const = 0;
  virtual bool GetQuadrangle(int f, int vertices[4]) const = 0;
  // The numbers of the new vertex or face.
  virtual int AddVertex(const double xyz[3]) = 0;
  virtual int AddTriangle(int a, int b, int c) = 0;
  virtual int AddQuadrangle(int a, int b, int c, int d) = 0;

  // An iterator over every face in number order (1, 2, ...).
  std::unique_ptr<VyrPolyVertexIterator> CreateFaceIterator() const
  {
    return std::make_unique<VyrPolyVertexIterator>(GetNbTriangles() + GetNbQuadrangles());
  }
};

// The tri/quad mesh kept in memory.
class VyrPolyTriQuadMeshImpl : public VyrIPolyTriQuadMesh
{
public:
  int GetNbVertices() const override { return static_cast<int>(_positions.size()); }
  int GetNbTriangles() const override { return _triangleCount; }
  int GetNbQuadrangles() const override { return static_cast<int>(_faces.size()) - _triangleCount; }
  bool GetPosition(int v, double xyz[3]) const override
  {
    if (v < 1 || v > GetNbVertices())
      return false;
    for (int k = 0; k < 3; ++k)
      xyz[k] = _positions[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(k)];
    return true;
  }
  bool IsTriangle(int f) const override { return IsFace(f) && Face(f)[3] == 0; }
  bool GetTriangle(int f, int vertices[3]) const override
  {
    if (!IsTriangle(f))
      return false;
    for (int k = 0; k < 3; ++k)
      vertices[k] = Face(f)[static_cast<std::size_t>(k)];
    return true;
  }
  bool GetQuadrangle(int f, int vertices[4]) const override
  {
    if (!IsFace(f) || Face(f)[3] == 0)
      return false;
    for (int k = 0; k < 4; ++k)
      vertices[k] = Face(f)[static_cast<std::size_t>(k)];
    return true;
  }
  int AddVertex(const double xyz[3]) override
  {
    _positions.push_back({xyz[0], xyz[1], xyz[2]});
    return GetNbVertices();
  }
  int AddTriangle(int a, int b, int c) override
  {
    _faces.push_back({a, b, c, 0});
    ++_triangleCount;
    return static_cast<int>(_faces.size());
  }
  int AddQuadrangle(int a, int b, int c, int d) override
  {
    _faces.push_back({a, b, c, d});
    return static_cast<int>(_faces.size());
  }

private:
  bool IsFace(int f) const { return f >= 1 && f <= static_cast<int>(_faces.size()); }
  const std::array<int, 4>& Face(int f) const { return _faces[static_cast<std::size_t>(f - 1)]; }

  std::vector<std::array<double, 3>> _positions;
  std::vector<std::array<int, 4>> _faces;  // a 0 fourth vertex marks a triangle
  int _triangleCount = 0;
};
