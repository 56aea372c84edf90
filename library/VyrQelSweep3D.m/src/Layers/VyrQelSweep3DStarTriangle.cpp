/*
 * Places a point in the plane of a triangle as three barycentric weights and keeps the triangle's
 * unit normal beside them. ComputeCoordinates needs the node positions and stops on a needle or
 * degenerate shape with valid at 0. UpdateValidity needs only the stored weights, so it can be run
 * again whenever they change.
 */
#include "VyrQelSweep3DStarTriangle.h"

#include "VyrMathVector.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kNeedleRatio = 0.0012;  // of the smallest squared edge: a needle below it
constexpr double kDegenerateDenominator = 1e-12;
// A projection this far outside the triangle (in barycentric terms) leaves it out of the relaxation.
constexpr double kLowestCoordinate = -1.0;
constexpr double kHighestCoordinate = 2.0;

VyrMathVector At(const double* positions, int i) { return VyrMathVector(positions + 3 * i); }
}  // namespace

HRESULT VyrQelSweep3DStarTriangle::ComputeCoordinates(const double* positions, const double* p)
{
  valid = 0;
  const VyrMathVector a = At(positions, vertices[0]);
  const VyrMathVector b = At(positions, vertices[1]);
  const VyrMathVector c = At(positions, vertices[2]);
  const VyrMathVector e1 = b - a;
  const VyrMathVector e2 = c - a;
  smallestEdge = std::min({e1.SquareNorm(), e2.SquareNorm(), (c - b).SquareNorm()});

  VyrMathVector n = e1 ^ e2;
  const double length = n.Norm();
  if (length < kNeedleRatio * smallestEdge)
    return VYR_FAIL("a relaxation triangle is a needle");
  n /= length;
  n.GetCoord(normal);
  n.GetCoord(referenceNormal);

  const VyrMathVector q = VyrMathVector(p) - a;
  // Crossing the normal with an edge cancels that edge's share of q. For a (0,0,0), b (1,0,0), c
  // (0,1,0) and p (0.25,0.25,0) the weights come out as 0.5, 0.25, 0.25.
  const VyrMathVector n2 = n ^ e2;
  const VyrMathVector n1 = n ^ e1;
  const double d1 = e1 * n2;
  const double d2 = e2 * n1;
  if (std::fabs(d1) < kDegenerateDenominator || std::fabs(d2) < kDegenerateDenominator)
    return VYR_FAIL("a relaxation triangle is degenerate");
  coordinates[1] = (q * n2) / d1;
  coordinates[2] = (q * n1) / d2;
  coordinates[0] = 1.0 - coordinates[1] - coordinates[2];
  valid = 1;
  return S_OK;
}

void VyrQelSweep3DStarTriangle::UpdateValidity()
{
  // The negated range test also rejects a NaN weight.
  valid = 1;
  for (const double w : coordinates)
    if (!(w > kLowestCoordinate && w < kHighestCoordinate))
      valid = 0;
}
