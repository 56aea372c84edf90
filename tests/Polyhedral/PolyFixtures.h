// Small polyhedral bodies built in code for the interference tests: boxes and plates as triangle
// meshes on grids (so that their edges meet other bodies edge-on), and a box made of cells.
#pragma once

#include "VyrMathVector.h"
#include "VyrPolyBody.h"
#include "VyrPolyMeshImpl.h"

#include <array>
#include <map>
#include <memory>

namespace poly_test
{
// Adds vertices once by position.
class MeshBuilder
{
public:
  int Vertex(const VyrMathVector& p)
  {
    const std::array<double, 3> key{p[0], p[1], p[2]};
    const auto found = _numbers.find(key);
    if (found != _numbers.end())
      return found->second;
    return _numbers[key] = _mesh->AddVertex(p.Data());
  }
  void Triangle(const VyrMathVector& a, const VyrMathVector& b, const VyrMathVector& c)
  {
    _mesh->AddTriangle(Vertex(a), Vertex(b), Vertex(c));
  }
  // A parallelogram from `origin` along u and v, cut into nu x nv cells of two triangles.
  void Grid(const VyrMathVector& origin, const VyrMathVector& u, const VyrMathVector& v, int nu, int nv)
  {
    for (int i = 0; i < nu; ++i)
      for (int j = 0; j < nv; ++j)
      {
        const auto at = [&](int a, int b) { return origin + u * (double(a) / nu) + v * (double(b) / nv); };
        Triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
        Triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
      }
  }
  std::unique_ptr<VyrPolyMeshImpl> Take() { return std::move(_mesh); }

private:
  std::unique_ptr<VyrPolyMeshImpl> _mesh = VyrPolyMeshImpl::New();
  std::map<std::array<double, 3>, int> _numbers;
};

// A body of one face on the mesh, with one reference for the caller.
inline VyrPolyBody* BodyOf(std::unique_ptr<VyrPolyMeshImpl> mesh)
{
  VyrPolyBody* body = VyrPolyBody::NewNative(false);
  body->MakeFace(std::move(mesh));
  return body;
}

// The closed surface of the box [lo, hi], each side cut into k x k cells.
inline std::unique_ptr<VyrPolyMeshImpl> BoxMesh(const VyrMathVector& lo, const VyrMathVector& hi, int k)
{
  MeshBuilder builder;
  const VyrMathVector d = hi - lo;
  const VyrMathVector x(d[0], 0, 0), y(0, d[1], 0), z(0, 0, d[2]);
  builder.Grid(lo, y, x, k, k);
  builder.Grid(lo + z, x, y, k, k);
  builder.Grid(lo, x, z, k, k);
  builder.Grid(lo + y, z, x, k, k);
  builder.Grid(lo, z, y, k, k);
  builder.Grid(lo + x, y, z, k, k);
  return builder.Take();
}

inline std::unique_ptr<VyrPolyMeshImpl> PlateMesh(const VyrMathVector& origin, const VyrMathVector& u,
                                                  const VyrMathVector& v, int nu, int nv)
{
  MeshBuilder builder;
  builder.Grid(origin, u, v, nu, nv);
  return builder.Take();
}

// A box as a body of cells: eight vertices, twelve edges, six faces each on a surface of its own
// (two triangles), and one volume. One reference for the caller.
VyrPolyBody* CellBox(const VyrMathVector& lo, const VyrMathVector& hi);
}  // namespace poly_test
