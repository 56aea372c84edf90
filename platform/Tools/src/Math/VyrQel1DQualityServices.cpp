/*
 * Rates contours and domains by their area and length in units of the mesh size, and compares
 * ratings before and after a change. DomainQuality adds up the two terms that ContourQuality gives
 * for each contour, and ComputeQualityFormula turns the sums into one figure. GlobalQuality forms
 * weighted means, which QualityCriterion compares, while VerticesCriterion looks at corner counts
 * alone. Points and normals are packed as x, y, z triples.
 */
#include "VyrQel1DQualityServices.h"

#include "VyrMathConstants.h"
#include "VyrMathVector.h"

#include <algorithm>
#include <cmath>

HRESULT VyrQel1DQualityServices::ContourQuality(int nbPoints, const double* points, const double* normals,
                                                double meshSize, double& termA, double& termB)
{
  termA = termB = 0.0;
  // A contour sampled with one or two points (a face of two short edges) encloses no area but is
  // still measured: its length counts, its area is nought.
  if (nbPoints < 1 || !points || !(meshSize > 0.0))
    return E_FAIL;
  VyrMathVector normal;
  if (normals)
    for (int i = 0; i < nbPoints; ++i)
      normal += VyrMathVector(normals + 3 * i);
  // Twice the vector area of the polyline, about its first point.
  const VyrMathVector first(points);
  VyrMathVector area;
  double length = 0.0;
  for (int i = 0; i < nbPoints; ++i)
  {
    const VyrMathVector p(points + 3 * i);
    // The modulo closes the contour from the last point to the first; with a single point, q is p
    // and the length stays nought.
    const VyrMathVector q(points + 3 * ((i + 1) % nbPoints));
    area += (p - first) ^ (q - first);
    length += (q - p).Norm();
  }
  // Normals that cancel out (a ring round a tube, whose normals turn all the way round) give no
  // direction of their own; the polyline's own vector area then says which way it faces.
  if (normal.Norm() <= 1e-6 * nbPoints || normal.Normalize() != 0)
    normal = area.Normalized();
  // A unit square with a mesh size of 0.5 has a doubled area of 2, so termA is 2 / 2 / 0.25 = 4,
  // and termB is 4 / 0.5 = 8.
  termA = std::abs(area * normal) / 2.0 / (meshSize * meshSize);
  termB = length / meshSize;
  return S_OK;
}

HRESULT VyrQel1DQualityServices::ComputeQualityFormula(int /*nbPoints*/, double sumTermA, double sumTermB,
                                                       double& quality)
{
  quality = 0.0;
  if (sumTermA < 0.0 || sumTermB < 0.0)
    return E_INVALIDARG;
  // Without length there is nothing to divide by, and the quality stays nought.
  if (sumTermB == 0.0)
    return S_OK;
  // This ratio is 1 for a circle and smaller for other outlines: the terms 4 and 8 of a square
  // give 16 pi / 64, about 0.785.
  const double compactness = std::min(1.0, 4.0 * VyrPI * sumTermA / (sumTermB * sumTermB));
  // A domain smaller than one square of the mesh size is marked down in proportion: a sumTermA of
  // 0.25 leaves a quarter of the compactness.
  quality = compactness * std::min(1.0, sumTermA);
  return S_OK;
}

HRESULT VyrQel1DQualityServices::DomainQuality(int nbPoints, const double* points, const double* normals,
                                               int nbContours, const int* contourStarts, double meshSize,
                                               double& quality)
{
  quality = -1.0;
  if (nbContours < 1 || !contourStarts || !points || nbPoints < 1)
    return E_FAIL;
  double sumA = 0.0, sumB = 0.0;
  for (int k = 0; k < nbContours; ++k)
  {
    const int from = contourStarts[k];
    // contourStarts needs nbContours + 1 entries, the last being the end of the last contour: {0,
    // 4, 7} describes contours of 4 and 3 points.
    const int to = contourStarts[k + 1];
    if (from < 0 || to > nbPoints || to - from < 1)
      return E_FAIL;
    double a = 0.0, b = 0.0;
    VYR_TRY(ContourQuality(to - from, points + 3 * from, normals ? normals + 3 * from : nullptr, meshSize, a, b));
    sumA += a;
    sumB += b;
  }
  return ComputeQualityFormula(nbPoints, sumA, sumB, quality);
}

HRESULT VyrQel1DQualityServices::DomainMiddle(int nbPoints, const double* points, double middle[3])
{
  if (nbPoints < 1 || !points)
    return E_FAIL;
  VyrMathVector sum;
  for (int i = 0; i < nbPoints; ++i)
    sum += VyrMathVector(points + 3 * i);
  (sum / nbPoints).GetCoord(middle);
  return S_OK;
}

HRESULT VyrQel1DQualityServices::GlobalQuality(int n, const double* qualities, const double* weights, double& quality)
{
  quality = -1.0;
  if (n < 1 || !qualities || !weights)
    return E_FAIL;
  double sum = 0.0, total = 0.0;
  for (int i = 0; i < n; ++i)
  {
    if (weights[i] < 0.0)
      return E_FAIL;
    sum += weights[i] * qualities[i];
    total += weights[i];
  }
  // Weights that are all zero give no mean; written this way, the test also turns down a NaN
  // total.
  if (!(total > 0.0))
    return E_FAIL;
  quality = sum / total;
  return S_OK;
}

int VyrQel1DQualityServices::QualityCriterion(int nBefore, const double* qBefore, const double* wBefore, int nAfter,
                                              const double* qAfter, const double* wAfter, double& meanBefore,
                                              double& meanAfter)
{
  if (FAILED(GlobalQuality(nBefore, qBefore, wBefore, meanBefore)) ||
      FAILED(GlobalQuality(nAfter, qAfter, wAfter, meanAfter)))
    return -1;
  // The mean has to rise by more than 1e-9, so that rounding noise does not pass for a gain. Equal
  // means give 0, and -1 is kept for input that cannot be compared.
  return meanAfter > meanBefore + 1.0e-9 ? 1 : 0;
}

int VyrQel1DQualityServices::VerticesCriterion(int nBefore, const int* cornersBefore, int nAfter,
                                               const int* cornersAfter)
{
  if (nBefore < 1 || nAfter < 1 || !cornersBefore || !cornersAfter)
    return -1;
  const int fewestBefore = *std::min_element(cornersBefore, cornersBefore + nBefore);
  const int fewestAfter = *std::min_element(cornersAfter, cornersAfter + nAfter);
  // The fewest corners may drop, but not below three: from 5, a drop to 3 passes and one to 2
  // fails. Where the fewest was already 2, 2 is still enough.
  return fewestAfter >= std::min(3, fewestBefore) ? 1 : 0;
}
