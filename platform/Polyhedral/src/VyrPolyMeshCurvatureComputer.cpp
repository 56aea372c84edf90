/*
 * Estimates the signed curvature of largest magnitude at a mesh vertex. Compute sums a normal over
 * the surrounding triangles and takes a chord estimate from the neighbours, then tries a
 * least-squares quadric on one ring of points and, if that fails, on two; the chord estimate is
 * the last resort. The table of triangles per vertex is built on the first call with a valid
 * vertex and reused, so the mesh's connectivity must not change between calls.
 */
#include "VyrPolyMeshCurvatureComputer.h"

#include "VyrIPolyMesh.h"

#include <algorithm>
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
    : _mesh(mesh),
      _tolerance(tolerance > 0.0 ? tolerance : 0.0)
{}

HRESULT VyrPolyMeshCurvatureComputer::Compute(int v)
{
  // Reset first, so that a failed call leaves 0 and not the result of an earlier vertex.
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
    // Left unnormalised, so larger triangles weigh more in the summed normal.
    const Vector area = Cross(Minus(b, a), Minus(c, a));  // twice the area, along the normal
    for (int i = 0; i < 3; ++i)
      normal[i] += area[i];
    for (int corner : corners)
      if (corner != v)
        neighbours.push_back(corner);
  }
  const double length = std::sqrt(Dot(normal, normal));
  // Written as a negation so that a NaN length fails too; with a zero tolerance, a zero normal
  // still fails before the division below.
  if (neighbours.empty() || !(length > _tolerance * _tolerance))
    return E_FAIL;
  for (double& component : normal)
    component /= length;

  // Triangles sharing an edge at v list the same neighbour twice; a duplicate would count double
  // in the fit and towards its minimum number of points.
  std::sort(neighbours.begin(), neighbours.end());
  neighbours.erase(std::unique(neighbours.begin(), neighbours.end()), neighbours.end());
  double chord = 0.0;
  // Fails when every neighbour lies within the tolerance of p, which leaves no direction to
  // measure.
  if (!ChordCurvature(p, normal.data(), neighbours, chord))
    return E_FAIL;
  // Too few or badly spread neighbours for the fit: the ring beyond them too, then the chords.
  if (!FitCurvature(p, normal.data(), neighbours, _curvature))
  {
    std::vector<int> twoRings = neighbours;
    for (int neighbour : neighbours)
      for (int t : _trianglesOfVertex[static_cast<std::size_t>(neighbour)])
      {
        int corners[3];
        _mesh.GetTriangle(t, corners);
        for (int corner : corners)
          if (corner != v)
            twoRings.push_back(corner);
      }
    std::sort(twoRings.begin(), twoRings.end());
    twoRings.erase(std::unique(twoRings.begin(), twoRings.end()), twoRings.end());
    if (!FitCurvature(p, normal.data(), twoRings, _curvature))
      _curvature = chord;
  }
  return S_OK;
}

// The largest chord estimate 2 n·(q − p) / |q − p|² of the neighbours.
bool VyrPolyMeshCurvatureComputer::ChordCurvature(const double p[3], const double normal[3],
                                                  const std::vector<int>& neighbours, double& curvature) const
{
  const Vector n{normal[0], normal[1], normal[2]};
  bool any = false;
  for (int neighbour : neighbours)
  {
    double q[3];
    _mesh.GetPosition(neighbour, q);
    const Vector d = Minus(q, p);
    const double squared = Dot(d, d);
    // Also keeps the division below from a zero distance when the tolerance is 0.
    if (squared <= _tolerance * _tolerance)
      continue;
    // Exact on a sphere: on one of radius 1, with p at the origin and n = (0, 0, 1), the point (1,
    // 0, 1) has height 1 and squared distance 2, giving 2 * 1 / 2 = 1.
    const double estimate = 2.0 * Dot(n, d) / squared;
    if (!any || std::abs(estimate) > std::abs(curvature))
      curvature = estimate;
    any = true;
  }
  return any;
}

// The heights of the points over the tangent plane, h = n·(q − p), fitted by the quadric
// h = A x² + B x y + C y² + D x + E y in a tangent frame (x, y): the linear terms take up the error
// of the vertex normal, and the principal curvatures are the eigenvalues of [[2A, B], [B, 2C]].
bool VyrPolyMeshCurvatureComputer::FitCurvature(const double p[3], const double normal[3],
                                                const std::vector<int>& points, double& curvature) const
{
  const Vector n{normal[0], normal[1], normal[2]};
  // The helper axis must not be parallel to n, or the cross product would vanish; below 0.9 in x,
  // its length stays above about 0.43.
  const Vector helper = std::abs(n[0]) < 0.9 ? Vector{1, 0, 0} : Vector{0, 1, 0};
  Vector e1 = Cross(n, helper);
  const double e1Length = std::sqrt(Dot(e1, e1));
  for (double& component : e1)
    component /= e1Length;
  const Vector e2 = Cross(n, e1);
  constexpr int kTerms = 5;
  // The normal equations of the fit: five columns of summed products of terms, then the right-hand
  // side built from the heights.
  double m[kTerms][kTerms + 1] = {};
  int used = 0;
  for (int point : points)
  {
    double q[3];
    _mesh.GetPosition(point, q);
    const Vector d = Minus(q, p);
    if (Dot(d, d) <= _tolerance * _tolerance)
      continue;
    ++used;
    const double x = Dot(d, e1), y = Dot(d, e2), height = Dot(n, d);
    const double row[kTerms] = {x * x, x * y, y * y, x, y};
    for (int i = 0; i < kTerms; ++i)
    {
      for (int j = 0; j < kTerms; ++j)
        m[i][j] += row[i] * row[j];
      m[i][kTerms] += row[i] * height;
    }
  }
  // A vertex with five neighbours therefore falls through to the two-ring attempt. The output is
  // untouched on failure.
  if (used < kTerms + 1)  // one point more than terms, so that a fit is a fit
    return false;
  // Gauss-Jordan elimination with partial pivoting.
  double scale = 0.0;
  for (auto& row : m)
    for (int j = 0; j < kTerms; ++j)
      scale = std::max(scale, std::abs(row[j]));
  constexpr double kSingular = 1e-12;
  for (int k = 0; k < kTerms; ++k)
  {
    int pivot = k;
    for (int i = k + 1; i < kTerms; ++i)
      if (std::abs(m[i][k]) > std::abs(m[pivot][k]))
        pivot = i;
    // Measured against the largest entry, so the test does not depend on the matrix's overall
    // magnitude. An all-zero matrix fails as well, because 0 > 0 is false.
    if (!(std::abs(m[pivot][k]) > kSingular * scale))
      return false;
    for (int j = 0; j <= kTerms; ++j)
      std::swap(m[k][j], m[pivot][j]);
    for (int i = 0; i < kTerms; ++i)
      if (i != k)
      {
        const double factor = m[i][k] / m[k][k];
        // Starting at column k is enough: the earlier columns of the pivot row are already zero.
        for (int j = k; j <= kTerms; ++j)
          m[i][j] -= factor * m[k][j];
      }
  }
  // The matrix is now diagonal, so each coefficient is its right-hand side over its pivot.
  const double a = 2.0 * m[0][kTerms] / m[0][0], b = m[1][kTerms] / m[1][1], c = 2.0 * m[2][kTerms] / m[2][2];
  const double mean = 0.5 * (a + c), spread = std::sqrt(0.25 * (a - c) * (a - c) + b * b);
  // The sign is kept: a = 2, b = 0, c = -3 give mean -0.5 and spread 2.5, hence 2 and -3, and the
  // result is -3.
  curvature = std::abs(mean + spread) >= std::abs(mean - spread) ? mean + spread : mean - spread;
  return true;
}
