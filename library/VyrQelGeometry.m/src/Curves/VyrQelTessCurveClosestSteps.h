// The two steps of the closest point on a tessellated curve, shared by the curve's own scan and by
// its locator so that both compute every distance with the same operations and give the same
// answers: the candidate of one segment, and the answer made from the winning segment.
#pragma once

#include "VyrMathVector.h"
#include "VyrQelTessCurve.h"

#include <algorithm>
#include <cmath>

namespace VyrQelTessCurveClosest
{
inline VyrMathVector PointAt(const float* coordinates, int i)
{
  return VyrMathVector(coordinates[3 * i], coordinates[3 * i + 1], coordinates[3 * i + 2]);
}

// The squared distance from the point to segment k and where it is reached on the segment: inside
// it (0 < t < 1) or at its far end (t = 1). False where the point lies before the segment's start,
// which the segment before (or the first point) accounts for.
inline bool SegmentCandidate(const float* coordinates, int k, const VyrMathVector& point, double& distance2,
                             double& t)
{
  const VyrMathVector a = PointAt(coordinates, k);
  const VyrMathVector v = PointAt(coordinates, k + 1) - a;
  const VyrMathVector w = point - a;
  const double dot = w * v;
  const double length2 = v * v;
  if (dot < length2 && dot > 0.0)
  {
    distance2 = w * w - dot * dot / length2;
    t = dot / length2;
    return true;
  }
  if (dot >= length2)
  {
    distance2 = (point - PointAt(coordinates, k + 1)).SquareNorm();
    t = 1.0;
    return true;
  }
  return false;
}

// The answer over segments first to last: on the winning segment, or at the nearer end of the range
// when no segment came closer than the first point.
inline void FinishClosestPoint(const VyrQelTessCurve& curve, const VyrMathVector& point, int first, int last,
                               int winner, double winnerT, double best, double* closest, double& s, double& d)
{
  const float* coordinates = curve.GetCoordinates();
  const float* abscissa = curve.GetAbscissa();
  const double length = abscissa[curve.GetNumberOfPoints() - 1];
  if (winner >= 0)
  {
    const double t = std::clamp(winnerT, 0.0, 1.0);
    const VyrMathVector a = PointAt(coordinates, winner);
    (a + t * (PointAt(coordinates, winner + 1) - a)).GetCoord(closest);
    s = std::clamp(abscissa[winner] + t * (abscissa[winner + 1] - abscissa[winner]), 0.0, length);
  }
  else
  {
    const double toFirst = (point - PointAt(coordinates, first)).SquareNorm();
    const double toLast = (point - PointAt(coordinates, last + 1)).SquareNorm();
    const bool takeFirst = std::fabs(toFirst - toLast) < 1e-06 || toFirst <= toLast;
    const int i = takeFirst ? first : last + 1;
    PointAt(coordinates, i).GetCoord(closest);
    s = abscissa[i];
    best = takeFirst ? toFirst : toLast;
  }
  d = best > 0.0 ? std::sqrt(best) : 0.0;
}
}  // namespace VyrQelTessCurveClosest
