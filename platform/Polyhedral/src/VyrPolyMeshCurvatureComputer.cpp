#include "VyrPolyMeshCurvatureComputer.h"

#include "VyrIPolyMesh.h"

#include <array>
#include <cmath>

namespace
{
using Vector = std::array<double, 3>;

Vector Minus(const double a[3], const double b[3]) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vector Cross(const Vector& a, const Vector& b)
{
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
}  // namespace

VyrPolyMeshCurvatureComputer::VyrPolyMeshCurvatureComputer(const VyrIPolyMesh& mesh, double tolerance,
                                                           VyrSoftwareConfiguration*)
    : _mesh(mesh), _tolerance(tolerance > 0.0 ? tolerance : 0.0)
{
}

HRESULT VyrPolyMeshCurvatureComputer::Compute(int v)
{
  _curvature = 0.0;
  if (v < 1 || v > _mesh.GetNbVertices())
    return E_FAIL;
  if (_trianglesOfVertex.empty())
  {
    _trianglesOfVertex.resize(static_cast<std::size_t>(_mesh.GetNbVertices()) + 1);
    for (int t = 1; t <= _mesh.GetNbTriangles(); ++t)
    {
      int corners[3];
      if (_mesh.GetTriangle(t, corners))
        for (int corner : corners)
          if (corner >= 1 && corner <= _mesh.GetNbVertices())
            _trianglesOfVertex[static_cast<std::size_t>(corner)].push_back(t);
    }
  }

  double p[3];
  _mesh.GetPosition(v, p);
  Vector normal{0, 0, 0};
  std::vector<int> neighbours;
  for (int t : _trianglesOfVertex[static_cast<std::size_t>(v)])
  {
    int corners[3];
    _mesh.GetTriangle(t, corners);
    double a[3], b[3], c[3];
    _mesh.GetPosition(corners[0], a);
    _mesh.GetPosition(corners[1], b);
    _mesh.GetPosition(corners[2], c);
    const Vector area = Cross(Minus(b, a), Minus(c, a));  // twice the area, along the normal
    for (int i = 0; i < 3; ++i)
      normal[i] += area[i];
    for (int corner : corners)
      if (corner != v)
        neighbours.push_back(corner);
  }
  const double length = std::sqrt(Dot(normal, normal));
  if (neighbours.empty() || !(length > _tolerance * _tolerance))
    return E_FAIL;
  for (double& component : normal)
    component /= length;

  double largest = 0.0;
  bool any = false;
  for (int neighbour : neighbours)
  {
    double q[3];
    _mesh.GetPosition(neighbour, q);
    const Vector d = Minus(q, p);
    const double squared = Dot(d, d);
    if (squared <= _tolerance * _tolerance)
      continue;
    const double curvature = 2.0 * Dot(normal, d) / squared;
    if (!any || std::abs(curvature) > std::abs(largest))
      largest = curvature;
    any = true;
  }
  if (!any)
    return E_FAIL;
  _curvature = largest;
  return S_OK;
}
