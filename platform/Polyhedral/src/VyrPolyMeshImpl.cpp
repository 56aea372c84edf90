/*
 * Stores positions and corner triples in two arrays, converting the one-based numbers used by
 * callers to zero-based slots.
 */
#include "VyrPolyMeshImpl.h"

bool VyrPolyMeshImpl::GetPosition(int v, double xyz[3]) const
{
  // Out-of-range numbers, 0 included, leave the caller's array unchanged.
  if (v < 1 || v > GetNbVertices())
    return false;
  const std::array<double, 3>& position = _positions[static_cast<std::size_t>(v - 1)];
  xyz[0] = position[0];
  xyz[1] = position[1];
  xyz[2] = position[2];
  return true;
}

bool VyrPolyMeshImpl::GetTriangle(int t, int vertices[3]) const
{
  if (t < 1 || t > GetNbTriangles())
    return false;
  const std::array<int, 3>& triangle = _triangles[static_cast<std::size_t>(t - 1)];
  vertices[0] = triangle[0];
  vertices[1] = triangle[1];
  vertices[2] = triangle[2];
  return true;
}

int VyrPolyMeshImpl::AddVertex(const double xyz[3])
{
  _positions.push_back({xyz[0], xyz[1], xyz[2]});
  // The new size is also the one-based number of the vertex just added.
  return GetNbVertices();
}

int VyrPolyMeshImpl::AddTriangle(int a, int b, int c)
{
  // Corners are stored unchecked, so a triangle may be added before its vertices.
  _triangles.push_back({a, b, c});
  return GetNbTriangles();
}

void VyrPolyMeshImpl::SetPosition(int v, const double xyz[3])
{
  // An out-of-range number is ignored without any report to the caller.
  if (v >= 1 && v <= GetNbVertices())
    _positions[static_cast<std::size_t>(v - 1)] = {xyz[0], xyz[1], xyz[2]};
}

void VyrPolyMeshImpl::SetTriangle(int t, int a, int b, int c)
{
  if (t >= 1 && t <= GetNbTriangles())
    _triangles[static_cast<std::size_t>(t - 1)] = {a, b, c};
}
