/*
 * Blends boundary points into an inner position with weights that sum to 1, so a block or patch
 * with straight, evenly divided sides gets evenly spaced inner nodes.
 */
#include "VyrQelStructuredInterpolation.h"

HRESULT Interpolate3D(int I, int J, int K, const std::array<int, 3>& index, const double* const points[14],
                      double position[3])
{
  if (I < 1 || J < 1 || K < 1)
    return E_INVALIDARG;
  for (int p = 0; p < 14; ++p)
    if (!points[p])
      return E_INVALIDARG;
  const double u = static_cast<double>(index[0]) / I;
  const double v = static_cast<double>(index[1]) / J;
  const double w = static_cast<double>(index[2]) / K;
  const double* const* C = points;
  const double* const* F = points + 8;  // faces k = 0, k = K, j = 0, i = I, j = J, i = 0
  for (int x = 0; x < 3; ++x)
  {
    const double corners = (1 - u) * (1 - v) * (1 - w) * C[0][x] + u * (1 - v) * (1 - w) * C[1][x] +
                           u * v * (1 - w) * C[2][x] + (1 - u) * v * (1 - w) * C[3][x] +
                           (1 - u) * (1 - v) * w * C[4][x] + u * (1 - v) * w * C[5][x] + u * v * w * C[6][x] +
                           (1 - u) * v * w * C[7][x];
    const double faces = (1 - w) * F[0][x] + w * F[1][x] + (1 - v) * F[2][x] + u * F[3][x] + v * F[4][x] +
                         (1 - u) * F[5][x];
    // The corner weights sum to 1 and the face weights to 3, hence -0.5 + 1.5 = 1. At the centre
    // of the block each corner counts -1/16 and each face point 1/4.
    position[x] = -0.5 * corners + 0.5 * faces;
  }
  return S_OK;
}

HRESULT Interpolate2D(int I, int J, int i, int j, const double* const points[8], double position[3])
{
  if (I < 1 || J < 1)
    return E_INVALIDARG;
  for (int p = 0; p < 8; ++p)
    if (!points[p])
      return E_INVALIDARG;
  const double u = static_cast<double>(i) / I;
  const double v = static_cast<double>(j) / J;
  const double* const* C = points;
  const double* const* P = points + 4;  // sides (i, 0), (I, j), (i, J), (0, j)
  // The side terms count the corners twice, so the bilinear corner part is taken off once. At the
  // centre each side point weighs 1/2 and each corner -1/4, together 2 - 1 = 1. For j = 0 the
  // terms cancel down to P[0], so the boundary is reproduced.
  for (int x = 0; x < 3; ++x)
    position[x] = -(1 - u) * (1 - v) * C[0][x] - u * (1 - v) * C[1][x] - u * v * C[2][x] - (1 - u) * v * C[3][x] +
                  (1 - v) * P[0][x] + u * P[1][x] + v * P[2][x] + (1 - u) * P[3][x];
  return S_OK;
}
