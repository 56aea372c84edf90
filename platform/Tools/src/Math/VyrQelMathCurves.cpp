// Contacts of two segments and distances between two polylines.
#include "VyrQelMath.h"

#include "VyrMathVector.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Finds where two segments or two polylines come within a tolerance of each other, and reports the
// places as lengths along each curve. SegmentSegmentConfusion starts from the closest pair, can
// widen it into a contact zone by bisection, and then classifies the contact. CurveCurveDistance
// cuts both polylines to their ranges, samples each against the other for the close stretch,
// computes the closest pair segment by segment, and last extends the stretches to that pair. The
// helpers share no state and pass results through reference parameters.
constexpr double kMeetRatio = 1.0e-9;     // of the two segments' total length: below it they meet
constexpr double kParallelCosine = 1.0 - 1.0e-9;
// Sixty halvings divide the interval by about 1e18, more than the 53-bit mantissa of a double can
// resolve.
constexpr int kBisections = 60;
// Bounds the work on long segments: a span of 100 at tolerance 0.1 would ask for 1000 pieces and
// gets 64.
constexpr int kMaxPiecesPerSegment = 64;

VyrMathVector Vec(const double* v)
{
  return VyrMathVector(v);
}

double DistanceToSegment(const VyrMathVector& p, const double* a, const double* b)
{
  double coordinates[3];
  p.GetCoord(coordinates);
  double t = 0.0, u = 0.0, foot[3], d2 = 0.0;
  // The status can be ignored, because a segment of zero length still gets a valid squared
  // distance, measured to its first end.
  VyrQelMath::ProjectPointOnSegment(a, b, coordinates, 0.0, t, u, foot, d2);
  return std::sqrt(d2);
}

// The part of [a, b] within tolerance of [c, d], as lengths from a. The distance to a segment is
// convex along a line, so the part is an interval around the closest point (at `closest`).
void ContactZone(const double* a, const double* b, const double* c, const double* d, double closest,
                 double tolerance, double& start, double& end)
{
  const VyrMathVector origin = Vec(a);
  VyrMathVector direction = Vec(b) - origin;
  const double length = direction.Norm();
  // Set before the length test, so that a segment of zero length reports an empty zone at the
  // closest point.
  start = end = closest;
  if (length == 0.0)
    return;
  direction = direction / length;
  const auto within = [&](double x) { return DistanceToSegment(origin + x * direction, c, d) <= tolerance; };
  // Needs `inside` to be within tolerance already, which SegmentSegmentConfusion checks before
  // each call. The loop keeps `inside` within and `outside` beyond. For a segment of length 10
  // crossed at right angles at 4, a tolerance of 1 gives the zone 3 to 5.
  const auto boundary = [&](double inside, double outside) {
    if (within(outside))
      return outside;
    for (int k = 0; k < kBisections; ++k)
    {
      const double middle = 0.5 * (inside + outside);
      (within(middle) ? inside : outside) = middle;
    }
    return inside;
  };
  start = boundary(closest, 0.0);
  end = boundary(closest, length);
}

// A polyline range cut out of n points: its points and the abscissa of its first point.
struct Range
{
  std::vector<VyrMathVector> points;
  // One entry per point, measured from the start of the uncut polyline, so positions found on a
  // range need no offset.
  std::vector<double> abscissas;
};

// Needs at least two points. On success the range holds at least its two cut points, even when
// `from` equals `to`, so later code can use front(), back() and a first segment. With vertices at
// 0, 4 and 10, cutting 2 to 7 gives abscissas 2, 4 and 7.
bool CutRange(int n, const double* points, double from, double to, Range& range)
{
  std::vector<double> running(static_cast<std::size_t>(n), 0.0);
  for (int i = 1; i < n; ++i)
    running[static_cast<std::size_t>(i)] =
        running[static_cast<std::size_t>(i - 1)] + (Vec(points + 3 * i) - Vec(points + 3 * (i - 1))).Norm();
  const double length = running.back();
  from = std::clamp(from, 0.0, length);
  // A negative `to` means the end of the polyline, so it is tested before the clamp, which would
  // turn it into 0.
  to = to < 0.0 ? length : std::clamp(to, 0.0, length);
  if (to < from)
    return false;
  const auto at = [&](double s) {
    int i = 0;
    // The bound keeps i at n - 2 or less, so the reads at i + 1 stay in range even when s is the
    // full length.
    while (i + 2 < n && running[static_cast<std::size_t>(i + 1)] < s)
      ++i;
    const double span = running[static_cast<std::size_t>(i + 1)] - running[static_cast<std::size_t>(i)];
    // Repeated points make a zero span; t = 0 then avoids the division and returns that point.
    const double t = span > 0.0 ? (s - running[static_cast<std::size_t>(i)]) / span : 0.0;
    return Vec(points + 3 * i) + t * (Vec(points + 3 * (i + 1)) - Vec(points + 3 * i));
  };
  range.points.push_back(at(from));
  range.abscissas.push_back(from);
  // Strict comparisons leave out vertices lying exactly at a cut, which would otherwise double the
  // cut points.
  for (int i = 0; i < n; ++i)
    if (running[static_cast<std::size_t>(i)] > from && running[static_cast<std::size_t>(i)] < to)
    {
      range.points.push_back(Vec(points + 3 * i));
      range.abscissas.push_back(running[static_cast<std::size_t>(i)]);
    }
  range.points.push_back(at(to));
  range.abscissas.push_back(to);
  return true;
}

double DistanceToRange(const VyrMathVector& p, const Range& range)
{
  double best = (p - range.points.front()).Norm();
  double a[3], b[3], q[3];
  p.GetCoord(q);
  for (std::size_t i = 0; i + 1 < range.points.size(); ++i)
  {
    range.points[i].GetCoord(a);
    range.points[i + 1].GetCoord(b);
    double t = 0.0, u = 0.0, foot[3], d2 = 0.0;
    VyrQelMath::ProjectPointOnSegment(a, b, q, 0.0, t, u, foot, d2);
    best = std::min(best, std::sqrt(d2));
  }
  return best;
}

// The extent of the part of `from` within tolerance of `to`, sampled at most `tolerance` apart.
void CloseStretch(const Range& from, const Range& to, double tolerance, double& first, double& last)
{
  // -1 marks that no sample was close. Only the extremes are kept, so two separate close places
  // come out as one stretch covering the gap between them.
  first = last = -1.0;
  const auto measure = [&](const VyrMathVector& p, double s) {
    if (DistanceToRange(p, to) <= tolerance)
    {
      if (first < 0.0)
        first = s;
      last = s;
    }
  };
  for (std::size_t i = 0; i + 1 < from.points.size(); ++i)
  {
    const double span = from.abscissas[i + 1] - from.abscissas[i];
    int pieces = 1;
    if (tolerance > 0.0 && span > tolerance)
      pieces = static_cast<int>(std::min<double>(kMaxPiecesPerSegment, std::ceil(span / tolerance)));
    // The end of a segment is not sampled here because it is the k = 0 sample of the next one; the
    // last point is measured after the loops.
    for (int k = 0; k < pieces; ++k)
    {
      const double t = static_cast<double>(k) / pieces;
      measure(from.points[i] + t * (from.points[i + 1] - from.points[i]), from.abscissas[i] + t * span);
    }
  }
  measure(from.points.back(), from.abscissas.back());
}

// The smallest distance between two ranges, segment against segment, and where on each it is
// reached (the first such pair along the first range).
double ClosestPair(const Range& first, const Range& second, double& onFirst, double& onSecond)
{
  double best = -1.0;
  double a1[3], b1[3], a2[3], b2[3], c1[3], c2[3];
  for (std::size_t i = 0; i + 1 < first.points.size(); ++i)
  {
    first.points[i].GetCoord(a1);
    first.points[i + 1].GetCoord(b1);
    for (std::size_t j = 0; j + 1 < second.points.size(); ++j)
    {
      second.points[j].GetCoord(a2);
      second.points[j + 1].GetCoord(b2);
      const double d2 = VyrQelMath::EdgeEdgeDistance2(a1, b1, a2, b2, 0.0, c1, c2);
      if (best < 0.0 || d2 < best)
      {
        best = d2;
        // Range segments are straight, so the distance from the segment's first point is the
        // length to add to its abscissa.
        onFirst = first.abscissas[i] + (Vec(c1) - first.points[i]).Norm();
        onSecond = second.abscissas[j] + (Vec(c2) - second.points[j]).Norm();
      }
    }
  }
  return best < 0.0 ? -1.0 : std::sqrt(best);
}

// A closest point within tolerance belongs to the close stretch.
void IncludeClosest(double distance, double tolerance, double closest, double& first, double& last)
{
  // Sampling can step over a contact narrower than its spacing; the closest pair does not depend
  // on samples and restores it. With no sample close (-1, -1) and a closest point at 5, the
  // stretch becomes 5 to 5.
  if (distance < 0.0 || distance > tolerance)
    return;
  first = first < 0.0 ? closest : std::min(first, closest);
  last = last < 0.0 ? closest : std::max(last, closest);
}
}  // namespace

double VyrQelMath::SegmentSegmentConfusion(const double a1[3], const double b1[3], const double a2[3],
                                           const double b2[3], double tolerance, unsigned char flag, double& o1,
                                           double& o2, double& o3, double& o4, double& o5, double& o6, int& kind)
{
  double closest1[3], closest2[3];
  const double squareDistance = EdgeEdgeDistance2(a1, b1, a2, b2, 0.0, closest1, closest2);
  const VyrMathVector u1 = Vec(b1) - Vec(a1), u2 = Vec(b2) - Vec(a2);
  const double length1 = u1.Norm(), length2 = u2.Norm();
  // All three positions start at the closest point, so without the flag, or beyond the tolerance,
  // the zone has no length.
  o1 = o2 = o3 = (Vec(closest1) - Vec(a1)).Norm();
  o4 = o5 = o6 = (Vec(closest2) - Vec(a2)).Norm();
  if (flag && squareDistance <= tolerance * tolerance)
  {
    ContactZone(a1, b1, a2, b2, o2, tolerance, o1, o3);
    ContactZone(a2, b2, a1, b1, o5, tolerance, o4, o6);
  }

  // Separate from the caller's tolerance and scaled to the segments: lengths 3 and 7 meet below
  // 1e-8.
  const double meet = kMeetRatio * (length1 + length2);
  kind = ContactApart;
  if (std::sqrt(squareDistance) > meet)
    return squareDistance;
  // The absolute value accepts opposite directions. The length tests are needed because a zero
  // length would make the comparison 0 >= 0.
  const bool parallel = length1 > 0.0 && length2 > 0.0 && std::fabs(u1 * u2) >= kParallelCosine * length1 * length2;
  double along1 = 0.0, along2 = 0.0;
  if (parallel)
  {
    // Collinear segments meet along a length when each has more than a point near the other.
    ContactZone(a1, b1, a2, b2, o2, meet, along1, along2);
    // Collinear segments sharing just an end still have a zone reaching `meet` into the first one,
    // so only a longer zone counts as an overlap.
    if (along2 - along1 > meet)
    {
      kind = ContactOverlap;
      return squareDistance;
    }
  }
  // One end of either segment is enough, so a T-shaped contact is ContactAtEnd, not
  // ContactCrossing.
  const bool atEnd = o2 <= meet || length1 - o2 <= meet || o5 <= meet || length2 - o5 <= meet;
  kind = atEnd ? ContactAtEnd : ContactCrossing;
  return squareDistance;
}

double VyrQelMath::CurveCurveDistance(int n1, const double* points1, double from1, double to1, int n2,
                                      const double* points2, double from2, double to2, double tolerance, double& r1,
                                      double& r2, double& r3, double& r4, double& r5, double& r6)
{
  r1 = r2 = r3 = r4 = r5 = r6 = -1.0;
  Range first, second;
  if (n1 < 2 || n2 < 2 || !points1 || !points2 || !CutRange(n1, points1, from1, to1, first) ||
      !CutRange(n2, points2, from2, to2, second))
    return -1.0;
  // CloseStretch resets its outputs to -1, so it must run before IncludeClosest, which also needs
  // r2 and r5 from ClosestPair.
  CloseStretch(first, second, tolerance, r1, r3);
  CloseStretch(second, first, tolerance, r4, r6);
  const double distance = ClosestPair(first, second, r2, r5);
  IncludeClosest(distance, tolerance, r2, r1, r3);
  IncludeClosest(distance, tolerance, r5, r4, r6);
  return distance;
}
