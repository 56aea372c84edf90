/*
 * Finds the parameters s and t, both within [0, 1], of the closest points of segments p1-q1 and
 * p2-q2, and returns their squared distance. A segment no longer than the tolerance is treated as
 * its first point, which also keeps the divisions away from zero lengths.
 */
#include "VyrMathSegmentServices.h"

#include <algorithm>

double VyrMathSegmentServices::ClosestParameters(const VyrMathVector& p1, const VyrMathVector& q1,
                                                 const VyrMathVector& p2, const VyrMathVector& q2, double tolerance,
                                                 double& s, double& t)
{
  const VyrMathVector d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const double a = d1 * d1, e = d2 * d2, f = d2 * r;
  const double small = tolerance * tolerance;
  if (a <= small && e <= small)
  {
    s = t = 0.0;
    return r.SquareNorm();
  }
  if (a <= small)
  {
    s = 0.0;
    t = std::clamp(f / e, 0.0, 1.0);
  }
  else
  {
    const double c = d1 * r;
    if (e <= small)
    {
      t = 0.0;
      s = std::clamp(-c / a, 0.0, 1.0);
    }
    else
    {
      const double b = d1 * d2;
      const double denominator = a * e - b * b;
      // Parallel segments have no single solution, so s starts at 0 and t follows from it.
      s = denominator > 0.0 ? std::clamp((b * f - c * e) / denominator, 0.0, 1.0) : 0.0;
      t = (b * s + f) / e;
      // Once t is clamped to an end, the earlier s no longer fits and is solved again for that
      // end.
      if (t < 0.0)
      {
        t = 0.0;
        s = std::clamp(-c / a, 0.0, 1.0);
      }
      else if (t > 1.0)
      {
        t = 1.0;
        s = std::clamp((b - c) / a, 0.0, 1.0);
      }
    }
  }
  return ((p1 + s * d1) - (p2 + t * d2)).SquareNorm();
}
