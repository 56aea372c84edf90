// The least-squares layer map: one 3×3 linear map fitted from the reference boundary to the layer
// boundary, about the centroids, and applied to the reference interior.
#include "VyrQelSweep3DLeastSqr.h"

#include "VyrQelSweep3DLUMatrix.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
constexpr double kDiagonalFloor = 1e-9;  // of the largest entry of the normal matrix
}  // namespace

VyrQelSweep3DLeastSqr::VyrQelSweep3DLeastSqr(int nodeCount, int boundaryCount)
    : _NodeCount(nodeCount),
      _BoundaryCount(boundaryCount)
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelSweep3DLeastSqr");
}

VyrQelSweep3DLeastSqr::~VyrQelSweep3DLeastSqr()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelSweep3DLeastSqr");
}

// Averages the boundary nodes only, since the layer's interior is not yet known when the map is
// fitted.
HRESULT VyrQelSweep3DLeastSqr::ComputeCentroid(const double* points, double centroid[3]) const
{
  if (_BoundaryCount <= 0)
    return E_UNEXPECTED;
  centroid[0] = centroid[1] = centroid[2] = 0.0;
  for (int i = 0; i < _BoundaryCount; ++i)
    for (int c = 0; c < 3; ++c)
      centroid[c] += points[3 * i + c];
  for (int c = 0; c < 3; ++c)
    centroid[c] /= _BoundaryCount;
  return S_OK;
}

void VyrQelSweep3DLeastSqr::ComputeNormalMatrix()
{
  double** normal = _NormalMatrix.get();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      normal[r][c] = 0.0;
  for (int i = 0; i < _BoundaryCount; ++i)
  {
    const double* s = &_SourcePoints[3 * i];
    // Only the upper triangle is summed; the matrix is symmetric and the lower part is mirrored
    // afterwards.
    for (int r = 0; r < 3; ++r)
      for (int c = r; c < 3; ++c)
        normal[r][c] += s[r] * s[c];
  }
  double largest = 0.0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
    {
      if (c < r)
        normal[r][c] = normal[c][r];
      largest = std::max(largest, std::fabs(normal[r][c]));
    }
  // A direction in which the shifted points have no extent leaves a row of near zeros, which the
  // factorisation would reject. The small diagonal entry makes it solvable, and the matching
  // moments, also near zero, keep that direction's share of the map small.
  const double floor = kDiagonalFloor * largest;
  for (int r = 0; r < 3; ++r)
    if (std::fabs(normal[r][0]) < floor && std::fabs(normal[r][1]) < floor && std::fabs(normal[r][2]) < floor)
      normal[r][r] = floor;
}

void VyrQelSweep3DLeastSqr::ComputeCrossMoments(double moments[9]) const
{
  // Three right-hand sides: moments[3·t + r] = Σ S_i[r]·T_i[t].
  std::fill(moments, moments + 9, 0.0);
  for (int i = 0; i < _BoundaryCount; ++i)
  {
    const double* s = &_SourcePoints[3 * i];
    const double* t = &_LayerPoints[3 * i];
    for (int component = 0; component < 3; ++component)
      for (int r = 0; r < 3; ++r)
        moments[3 * component + r] += s[r] * t[component];
  }
}

// Expects the boundary part of layer to be filled in and writes only the interior part.
HRESULT VyrQelSweep3DLeastSqr::Fit(const double* reference, double* layer)
{
  double cR[3], cL[3];
  VYR_TRY(ComputeCentroid(reference, cR));
  VYR_TRY(ComputeCentroid(layer, cL));

  const int b = _BoundaryCount;
  if (!_SourcePoints)
  {
    _SourcePoints.reset(new (std::nothrow) double[3 * b]);
    _LayerPoints.reset(new (std::nothrow) double[3 * b]);
    if (!_SourcePoints || !_LayerPoints)
      return E_OUTOFMEMORY;
  }
  // Both point sets get the centroid cL − cR.
  for (int i = 0; i < b; ++i)
    for (int c = 0; c < 3; ++c)
    {
      // For a pure translation both shifted sets coincide and the map is the identity. The shift
      // also gives a flat boundary some extent: with cR at the origin and cL = (0,0,5), points at
      // z = 0 become z = 5, so the z row is not empty.
      _SourcePoints[3 * i + c] = reference[3 * i + c] - 2.0 * cR[c] + cL[c];
      _LayerPoints[3 * i + c] = layer[3 * i + c] - cR[c];
    }

  if (!_NormalMatrix)
  {
    _NormalRows.reset(new (std::nothrow) double[9]);
    _NormalMatrix.reset(new (std::nothrow) double*[3]);
    if (!_NormalRows || !_NormalMatrix)
      return E_OUTOFMEMORY;
  }
  // The row pointers are set again on each call because the previous factorisation may have
  // swapped them.
  for (int r = 0; r < 3; ++r)
    _NormalMatrix[r] = &_NormalRows[3 * r];
  ComputeNormalMatrix();
  double moments[9];
  ComputeCrossMoments(moments);

  // The rows of the map M minimise Σ |M·S_i − T_i|².
  double map[9];
  VyrQelSweep3DLUMatrix matrix;
  matrix.SetMatrix(_NormalMatrix.get(), 3);
  // The first solve factorises the matrix and the next two reuse the factors, one for each output
  // component.
  for (int row = 0; row < 3; ++row)
    if (!matrix.Solve(moments + 3 * row, map + 3 * row))
      return VYR_FAIL("the normal matrix of the layer map cannot be factorised");

  for (int i = b; i < _NodeCount; ++i)
  {
    double q[3];
    // Interior points get the same shift as the fitted source points. Adding cR afterwards undoes
    // the shift of the layer points, so a translated boundary carries the interior along by cL -
    // cR.
    for (int c = 0; c < 3; ++c)
      q[c] = reference[3 * i + c] - 2.0 * cR[c] + cL[c];
    for (int row = 0; row < 3; ++row)
      layer[3 * i + row] = cR[row] + map[3 * row] * q[0] + map[3 * row + 1] * q[1] + map[3 * row + 2] * q[2];
  }
  return S_OK;
}
