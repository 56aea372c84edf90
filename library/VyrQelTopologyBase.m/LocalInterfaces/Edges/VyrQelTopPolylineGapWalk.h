// The walk along a polyline (three coordinates a point) by which the merged and the cut edges
// straighten an end towards its vertex: from point `from`, by `step` (+1 or -1), with no next point
// beyond `limit`, summing the segments until their length passes `gap`.
#pragma once

#include "VyrMathPoint.h"

struct VyrQelTopPolylineGapWalk
{
  int reachedMinimum = -1;  // the first point whose sum passes the minimum gap, or -1
  int found = -1;           // the far end of the segment where the sum passes the gap, or -1
  int stopped = 0;          // the point the walk stopped on
  // The point at the gap on that segment; its far end when the segment is no longer than `tiny`.
  double target[3] = {0.0, 0.0, 0.0};
};

inline VyrQelTopPolylineGapWalk VyrQelTopWalkToGap(const double* points, int from, int step, int limit,
                                                   double gap, double minimumGap, double tiny)
{
  VyrQelTopPolylineGapWalk walk;
  double sum = 0.0;
  int i = from;
  for (; step > 0 ? i + step <= limit : i + step >= limit; i += step)
  {
    const double* a = points + 3 * i;
    const double* b = points + 3 * (i + step);
    const double segment = VyrMathPoint(a).DistanceTo(b);
    const double before = sum;
    sum += segment;
    if (walk.reachedMinimum < 0 && sum > minimumGap)
      walk.reachedMinimum = i + step;
    if (sum > gap)
    {
      walk.found = i + step;
      const double fraction = segment <= tiny ? 1.0 : (gap - before) / segment;
      for (int k = 0; k < 3; ++k)
        walk.target[k] = a[k] + fraction * (b[k] - a[k]);
      break;
    }
  }
  walk.stopped = i;
  return walk;
}
