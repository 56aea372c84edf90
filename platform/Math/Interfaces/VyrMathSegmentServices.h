// Closest points of two segments.
#pragma once

#include "VyrMathVector.h"

class VyrMathSegmentServices
{
public:
  // The closest points of the segments [p1, q1] and [p2, q2]: p1 + s (q1 - p1) and p2 + t (q2 - p2),
  // with s and t in [0, 1]; returns their squared distance. A segment no longer than `tolerance` counts
  // as its first end (s or t 0).
  static double ClosestParameters(const VyrMathVector& p1, const VyrMathVector& q1, const VyrMathVector& p2,
                                  const VyrMathVector& q2, double tolerance, double& s, double& t);
};
