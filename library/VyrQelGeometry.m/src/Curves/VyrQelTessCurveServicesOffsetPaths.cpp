// Paths that keep away from a curve: along it at a distance, around its nearer end or with one
// detour square to it; a curve pushed away from another; and the crossings of a curve with the
// offset of another.
#include "VyrQelTessCurveServices.h"

#include "VyrMathConstants.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTessSupport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// Used as the smallest length, step or gap that still counts as non-zero.
constexpr double kEpsilon = DBL_EPSILON;
constexpr int kPathSteps = 99;
constexpr double kStartWindow = 0.05;     // of the length: the first search window of an open curve
constexpr double kWindowSteps = 5.0;      // steps on each side of the last projection
constexpr double kAlongCurve = 0.1;       // a step this square to the curve follows the curve instead
constexpr double kEndTolerance = 1e-5;
constexpr int kPathCorrections = 10;
constexpr double kBackTurn = 0.9;
constexpr double kPushMargin = 1e-5;
constexpr int kPushCorrections = 5;
constexpr double kPushAside = 0.1;        // a push must move a point this much away from the other curve
constexpr double kFold = 1e-5;
constexpr double kTangentWindow = 0.001;
constexpr double kScaleTolerance = 1e-5;  // of the model scale: abscissas this close to an end are outside
constexpr double kFirstSample = 0.01;     // of the length of the second curve
constexpr double kLargestSample = 0.1;
constexpr double kSampleRatio = 0.9;      // of the deviation: the next sample
constexpr int kCrossingHalvings = 10;

VyrMathVector ToVector(const double* xyz)
{
  return {xyz[0], xyz[1], xyz[2]};
}

// Reads the stored position as it stands. Nothing is projected here, so a caller that has just
// moved the point must locate it first.
VyrMathVector Coordinates(const VyrQelPointOnSupport& point)
{
  return ToVector(point.GetCoordinates());
}

// Moves the given point object itself and returns where it lands on the support, which may differ
// from xyz. Callers chain calls on one object, so a later DirectionOf reads the direction at the
// last place located.
VyrMathVector Locate(VyrQelPointOnSupport& point, const VyrMathVector& xyz)
{
  point.SetCoordinates(xyz.Data());
  point.LocateOnSupport(nullptr, 0);
  return Coordinates(point);
}

// The unit direction at the point's present place. Crossed with a curve's tangent it gives the
// sideways direction that the pushes and detours below use.
VyrMathVector DirectionOf(const VyrQelPointOnSupport& point)
{
  double direction[3] = {0.0, 0.0, 0.0};
  point.EvalDirection(direction);
  return ToVector(direction).Normalized();
}

VyrMathVector PointAt(const VyrQelTessCurve* curve, double s)
{
  int segment = 0;
  double xyz[3] = {0.0, 0.0, 0.0};
  curve->GetCoorOnTess(s, segment, xyz);
  return ToVector(xyz);
}

VyrMathVector TangentAt(const VyrQelTessCurve* curve, double s)
{
  double tangent[3];
  curve->GetTangent(s, tangent, kTangentWindow, 0);
  return ToVector(tangent);
}

// The nearest place on a curve to some point: its position, its abscissa s along the curve and its
// distance d from that point.
struct Foot
{
  VyrMathVector point;
  double s = 0.0;
  double d = 0.0;
};

// Searches only the abscissas from s0 to s1. The walks narrow this window around the last foot, so
// that the projection cannot jump to another stretch of the curve that happens to pass nearby.
Foot Closest(const VyrQelTessCurve* curve, const VyrMathVector& p, double s0, double s1)
{
  double closest[3] = {0.0, 0.0, 0.0};
  Foot foot;
  curve->ClosestPoint(p.Data(), s0, s1, closest, foot.s, foot.d);
  foot.point = ToVector(closest);
  return foot;
}

Foot Closest(const VyrQelTessCurve* curve, const VyrMathVector& p)
{
  double closest[3] = {0.0, 0.0, 0.0};
  Foot foot;
  curve->ClosestPoint(p.Data(), closest, foot.s, foot.d);
  foot.point = ToVector(closest);
  return foot;
}

void Append(VyrRawColldouble& coordinates, const VyrMathVector& p)
{
  for (int k = 0; k < 3; ++k)
    coordinates.Append(p[k]);
}

// Removes inner points that repeat a neighbour or where the path turns sharply back.
void RemoveBackTurns(std::vector<VyrMathVector>& path)
{
  bool removed = true;
  while (removed && path.size() > 2)
  {
    removed = false;
    for (std::size_t i = 1; i + 1 < path.size(); ++i)
    {
      // Both vectors leave point i, so a straight passage gives a product of -1 and a full
      // reversal gives 1. With neighbours (0,0,0) and (1,1,0) around (10,0,0) the product is about
      // 0.994, above 0.9, and the point goes.
      const VyrMathVector u = path[i - 1] - path[i];
      const VyrMathVector v = path[i + 1] - path[i];
      if (u.Norm() < kEpsilon || v.Norm() < kEpsilon || u.Normalized() * v.Normalized() > kBackTurn)
      {
        path.erase(path.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
        break;
      }
    }
  }
}
}  // namespace

// Walks from p1 to p2 in 99 steps, pulling each stop to the offset distance from the curve, and
// returns the stops as x, y, z triples between the exact start and end. A non-zero side makes each
// step follow the curve; with side 0 a step heads straight for the end unless that would run
// nearly square to the curve.
HRESULT VyrQelTessCurveServices::ComputeOffsetCoordinatesFromCurve(VyrQel2DPointOnSupport* p1,
                                                                   VyrQel2DPointOnSupport* p2,
                                                                   VyrQelTessCurve* curve, double offset, int side,
                                                                   VyrRawColldouble& coordinates)
{
  coordinates.RemoveAll();
  if (!p1 || !p2 || !curve || offset <= 0.0)
    return E_INVALIDARG;
  const double length = curve->GetLength(-1);
  const bool closed = curve->IsClose() != 0;
  const VyrMathVector start = Coordinates(*p1);
  const VyrMathVector end = Coordinates(*p2);

  VyrQel2DPointOnSupport q(*p1);
  Foot foot = Closest(curve, start, 0.0, length);
  curve->LocatePoint(&q, foot.s, nullptr);
  // Records on which side of the curve the start lies. The loop carries this vector along and
  // compares each new one with it, which keeps the path on one side.
  VyrMathVector normal = (start - foot.point).Normalized();

  double low = 0.0;
  double high = length;
  int direction = side;
  // On an open curve the direction comes from where the end projects, and side only decides
  // whether the curve is followed. On a closed one both ways round reach the end, so the sign of
  // side chooses, and 0 turns curve following off.
  if (!closed)
  {
    low = std::max(0.0, foot.s - kStartWindow * length);
    high = std::min(length, foot.s + kStartWindow * length);
    direction = Closest(curve, end).s > foot.s ? 1 : -1;
  }

  std::vector<VyrMathVector> path{start};
  VyrMathVector x = start;
  for (int k = kPathSteps; k >= 1; --k)
  {
    // The remaining straight distance is shared among the remaining steps, so detours are absorbed
    // as the walk goes on: 50 left at k = 50 gives steps of 1, and at k = 1 the step aims at the
    // end itself.
    const double h = (end - x).Norm() / k;
    const VyrMathVector towards = (end - x).Normalized();
    VyrMathVector y = Locate(q, x + h * towards);
    foot = Closest(curve, y, low, high);
    VyrMathVector tangent = TangentAt(curve, foot.s);
    // Below 0.1 the heading is more than about 84 degrees off the tangent, so a straight step
    // would run into the curve or directly away from it. The step is then taken again from x along
    // the tangent, and the foot and tangent are renewed to match.
    if (direction != 0 && (side != 0 || std::fabs(tangent * towards) < kAlongCurve))
    {
      y = Locate(q, x + (direction * h) * tangent);
      foot = Closest(curve, y, low, high);
      tangent = TangentAt(curve, foot.s);
    }
    VyrMathVector away = (y - foot.point).Normalized();
    // A step may have crossed the curve. Turning the vector back to the earlier side makes the
    // correction below bring the point back across.
    if (away * normal < 0.0)
      away = -away;
    // A foot on an end with the point not square to the tangent means that the point lies beyond
    // the curve. Such a stop is left out of the path, though the walk still goes on from it.
    const bool atEnd = foot.s < kEndTolerance || foot.s > length - kEndTolerance;
    if (!(atEnd && std::fabs(away * tangent) > kEndTolerance))
    {
      double d = foot.d;
      // The foot stays fixed while the point moves. For offset 5 and a point 1 away on the wrong
      // side, the first pass moves it by 4 to distance 3 on the right side, and the second by 2 to
      // distance 5, if the support is flat there.
      for (int pass = 0; pass < kPathCorrections && std::fabs(d - offset) >= kEndTolerance; ++pass)
      {
        y = Locate(q, y + (offset - d) * away);
        d = (y - foot.point).Norm();
      }
      path.push_back(y);
    }
    x = y;
    normal = away;
    // The next search spans five steps either side of this foot. A closed curve keeps its whole
    // range, since a window cut at 0 and length would lose the foot when the walk passes the seam.
    if (!closed)
    {
      low = std::max(0.0, foot.s - kWindowSteps * h);
      high = std::min(length, foot.s + kWindowSteps * h);
    }
  }
  path.push_back(end);
  RemoveBackTurns(path);
  for (const VyrMathVector& p : path)
    Append(coordinates, p);
  return S_OK;
}

// Samples curve evenly and pushes aside the samples that lie too near fromCurve; the others stay
// where they are. The sign of offset picks the side and its size the distance. On success the
// caller owns the array, count points of three doubles to be freed with delete[]; on failure it is
// null and count is 0.
HRESULT VyrQelTessCurveServices::ComputeOffsetCoordinatesFromCurve(VyrQelTessSupport* support, VyrQelTessCurve* curve,
                                                                   VyrQelTessCurve* fromCurve, double step,
                                                                   double offset, int& count, double*& coordinates)
{
  count = 0;
  coordinates = nullptr;
  if (!support || !curve || !fromCurve || step < kEpsilon)
    return E_INVALIDARG;
  const double length = curve->GetLength(-1);
  const double fromLength = fromCurve->GetLength(-1);
  // The quotient counts points, not intervals, so the spacing comes out wider than step: length 10
  // and step 2 give 5 points 2.5 apart. At least three are needed for the fold test to have an
  // inner point.
  const int samples = std::max(3, static_cast<int>(length / step));
  const double h = length / (samples - 1);
  const double distance = std::fabs(offset);
  // Pushes aim slightly beyond the wanted distance, so that rounding or the return to the support
  // does not leave a point just short of it.
  const double target = distance + kPushMargin;

  VyrQel2DPointOnSupport q(support, nullptr);
  curve->LocatePoint(&q, 0.0, nullptr);
  double low = 0.0;
  double high = fromLength;
  std::vector<VyrMathVector> points;
  points.reserve(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i)
  {
    const double s = i * length / (samples - 1);
    VyrMathVector p = PointAt(curve, s);
    const VyrMathVector tangent = TangentAt(curve, s);
    // Only q is placed on the support. The sample p keeps its position on the curve unless it is
    // pushed.
    Locate(q, p);
    const Foot foot = Closest(fromCurve, p, low, high);
    double d = foot.d;
    if (d < target)
    {
      // Worked out anew for each pass, because the direction at q changes as q moves over a curved
      // support.
      auto aside = [&] {
        const VyrMathVector push = DirectionOf(q) ^ tangent;
        return offset < 0.0 ? -push : push;
      };
      for (int pass = 0; pass < kPushCorrections && d < target; ++pass)
      {
        q.Displace(aside().Data(), target - d, nullptr, VyrQelPointOnSupport::Straight);
        d = (foot.point - Coordinates(q)).Norm();
      }
      // A second way of moving, by a step in space and a new location on the support, is tried
      // only when the displacements ended below the plain distance. A result between distance and
      // target is accepted as it is.
      if (d < distance)
        for (int pass = 0; pass < kPushCorrections && d < target; ++pass)
        {
          Locate(q, Coordinates(q) + (target - d) * aside());
          d = (foot.point - Coordinates(q)).Norm();
        }
      // Compares the way from the foot to the sample with the way the sample was moved. A cosine
      // under 0.1 means that it hardly moved away from fromCurve. A sample lying exactly on
      // fromCurve has no such direction and also fails; testing the lengths first avoids
      // normalizing a zero vector.
      const VyrMathVector u = p - foot.point;
      const VyrMathVector w = Coordinates(q) - p;
      if (u.Norm() == 0.0 || w.Norm() == 0.0 || u.Normalized() * w.Normalized() < kPushAside)
        return VYR_FAIL("a point pushed aside moves back towards the curve");
      p = Coordinates(q);
    }
    points.push_back(p);
    // Centred on the foot found before the push, since the next sample is also taken from the
    // unpushed curve.
    low = std::max(0.0, foot.s - kWindowSteps * h);
    high = std::min(fromLength, foot.s + kWindowSteps * h);
  }
  // Successive pieces must keep going forward: a turn of about 90 degrees or more fails the call.
  // This runs before the array is allocated, so a failure has nothing to free.
  for (std::size_t i = 1; i + 1 < points.size(); ++i)
    if ((points[i] - points[i - 1]).Normalized() * (points[i + 1] - points[i]).Normalized() < kFold)
      return VYR_FAIL("the offset points fold back");
  coordinates = new double[3 * points.size()];
  for (std::size_t i = 0; i < points.size(); ++i)
    points[i].GetCoord(coordinates + 3 * i);
  count = samples;
  return S_OK;
}

// Returns four points: start, two detour points abreast of the nearer end of the curve, one on
// each side of it, and end. The path thus goes round that end instead of through the curve.
HRESULT VyrQelTessCurveServices::ComputeOffsetDeviationFromCurve(VyrQelTessSupport* support, VyrQel2DPointOnSupport* p1,
                                                                 VyrQel2DPointOnSupport* p2, VyrQelTessCurve* curve,
                                                                 double offset, int mode, VyrRawColldouble& coordinates)
{
  coordinates.RemoveAll();
  if (!support || !p1 || !p2 || !curve || offset <= 0.0)
    return E_INVALIDARG;
  const double length = curve->GetLength(-1);
  const VyrMathVector start = Coordinates(*p1);
  const VyrMathVector end = Coordinates(*p2);
  const double s = Closest(curve, (start + end) * 0.5).s;
  // The middle between the two points decides which end is nearer. On a curve of length 10, a
  // projection at 4 gives end 0 and one at 6 gives end 10; exactly halfway gives the far end.
  const double nearer = length - s > s ? 0.0 : length;
  VyrMathVector e = PointAt(curve, nearer);
  VyrMathVector tangent = TangentAt(curve, nearer);
  if (nearer < kEpsilon)
    tangent = -tangent;  // pointing out of the curve at both ends
  // Mode 2 carries the detour a full offset past the end; in other modes it passes level with the
  // end itself.
  if (mode == 2)
    e = e + offset * tangent;
  // The end carried beyond the curve may leave the support: the detour is built about where it lands.
  VyrQel2DPointOnSupport work(support, nullptr);
  e = Locate(work, e);
  const VyrMathVector across = DirectionOf(work) ^ tangent;
  const VyrMathVector b = offset * across;
  // Orders the two sides so that the path does not cross itself. If across is +y, start is at y =
  // 3 and end at y = -3, the product is negative and the +y point is visited first.
  const bool minusFirst = (end - start) * across < 0.0;
  const VyrMathVector first = Locate(work, minusFirst ? e + b : e - b);
  const VyrMathVector second = Locate(work, minusFirst ? e - b : e + b);
  Append(coordinates, start);
  Append(coordinates, first);
  Append(coordinates, second);
  Append(coordinates, end);
  return S_OK;
}

// Returns start, one point at the offset square to the curve beside start, and end. The curve's
// direction is taken where start projects on it.
HRESULT VyrQelTessCurveServices::ComputeOffsetOrthogonalFromCurve(VyrQelTessSupport* support, VyrQel2DPointOnSupport* p1,
                                                                  VyrQel2DPointOnSupport* p2, VyrQelTessCurve* curve,
                                                                  double offset, VyrRawColldouble& coordinates)
{
  coordinates.RemoveAll();
  if (!support || !p1 || !p2 || !curve || offset <= 0.0)
    return E_INVALIDARG;
  const VyrMathVector start = Coordinates(*p1);
  const VyrMathVector end = Coordinates(*p2);
  const VyrMathVector tangent = TangentAt(curve, Closest(curve, start).s);
  VyrMathVector across = DirectionOf(*p1) ^ tangent;
  // The cross product may point either way, so it is turned to the side on which the end lies.
  if ((end - start) * across < 0.0)
    across = -across;
  VyrQel2DPointOnSupport work(support, nullptr);
  const VyrMathVector detour = Locate(work, start + offset * across);
  Append(coordinates, start);
  Append(coordinates, detour);
  Append(coordinates, end);
  return S_OK;
}

// Walks along c2 and follows the sign of its distance to c1 less d; each change of sign is a
// crossing with the offset of c1. The two ratios work both ways: on entry they hold a distance
// tolerance and an angle tolerance in degrees, on return the shares of c2 that met them. Either
// may be null. Crossings are added to result, which is not emptied here.
HRESULT VyrQelTessCurveServices::ComputeIntersectionsWithOffsetCurve(VyrQelTessSupport* support, VyrQelTessCurve* c1,
                                                                     VyrQelTessCurve* c2, double d,
                                                                     VyrQelTessCurveInt& result, int& side,
                                                                     int& orientation, int& outside,
                                                                     double* parallelRatio, double* angleRatio)
{
  side = 0;
  orientation = 0;
  outside = 1;
  if (!support || !c1 || !c2 || d <= 0.0)
    return E_INVALIDARG;
  const double distanceTolerance = parallelRatio ? *parallelRatio : 0.0;
  const double angleTolerance = angleRatio ? *angleRatio : 0.0;
  const double l1 = c1->GetLength(-1);
  const double l2 = c2->GetLength(-1);
  const bool closed = c1->IsClose() != 0;
  const double eps = support->GetScaleFactor() * kScaleTolerance;
  // Here eps acts as a fraction of the length: with a scale factor of 1 and l1 = 200, abscissas
  // from 0.002 to 199.998 count as inside.
  auto inside = [&](double a) { return eps * l1 <= a && a <= (1.0 - eps) * l1; };
  double low = 0.0;
  double high = l1;
  // For an open c1 the search stays within half of c2's length on either side of the last foot. A
  // closed c1 is always searched whole.
  auto window = [&](double a) {
    if (!closed)
    {
      low = std::max(0.0, a - 0.5 * l2);
      high = std::min(l1, a + 0.5 * l2);
    }
  };

  Foot foot = Closest(c1, PointAt(c2, 0.0), 0.0, l1);
  outside = inside(foot.s) ? 0 : 1;
  // Negative when c2 is nearer to c1 than d, positive when it is farther.
  double deviation = foot.d - d;
  double previousAbscissa = foot.s;
  window(foot.s);

  // Lengths of c2 gathered interval by interval: where the foot moves forward on c1, where the
  // distance stays near d, where c2 is nearer than d, and the part of the latter where both curves
  // run parallel.
  double forward = 0.0;
  double close = 0.0;
  double near = 0.0;
  double aligned = 0.0;
  double previous = 0.0;
  for (double s = kFirstSample * l2; s <= l2;)
  {
    const VyrMathVector p = PointAt(c2, s);
    foot = Closest(c1, p, low, high);
    const double dev = foot.d - d;
    if (inside(foot.s))
      outside = 0;
    const double advance = s - previous;
    if (foot.s > previousAbscissa)
      forward += advance;
    if (std::fabs(deviation) < distanceTolerance && std::fabs(dev) < distanceTolerance)
      close += advance;
    if (angleRatio && (deviation < 0.0 || dev < 0.0))
    {
      // The absolute value lets curves running in opposite directions count as parallel. The clamp
      // keeps a product rounded slightly above 1 from making acos return NaN.
      const double cosine = std::clamp(std::fabs(TangentAt(c1, foot.s) * TangentAt(c2, s)), -1.0, 1.0);
      near += advance;
      if (std::acos(cosine) * VyrRadianToDegree < angleTolerance)
        aligned += advance;
    }
    if ((deviation > 0.0 && dev < 0.0) || (deviation < 0.0 && dev > 0.0))
    {
      double from = previous;
      double to = s;
      double a = foot.s;
      double at = foot.d;
      const bool startsOutside = deviation > 0.0;
      // Each halving keeps the half whose ends lie on different sides of the offset. Ten of them
      // cut the interval to 1/1024, so one of 10 ends about 0.01 wide. The abscissa and distance
      // recorded for c1 belong to the last middle tested.
      for (int halving = 0; halving < kCrossingHalvings; ++halving)
      {
        const double middle = (from + to) * 0.5;
        const Foot m = Closest(c1, PointAt(c2, middle), low, high);
        a = m.s;
        at = m.d;
        if ((m.d - d > 0.0) == startsOutside)
          from = middle;
        else
          to = middle;
      }
      result.Append(a, a, a, from, to, (from + to) * 0.5, at, 0, 0);
    }
    previous = s;
    deviation = dev;
    previousAbscissa = foot.s;
    window(foot.s);
    // Moving along c2 changes its distance to a curve by at most the length moved, so 0.9 of the
    // deviation cannot reach the offset. With l2 = 100 a deviation of 4 gives a step of 3.6, one
    // of 50 is cut to 10, and one of 0.2 is raised to 1.
    s += std::clamp(kSampleRatio * std::fabs(dev), kFirstSample * l2, kLargestSample * l2);
    if (!(kFirstSample * l2 > 0.0))
      break;  // a second curve of no length has a single sample
  }

  // Without a crossing c2 keeps to one side of the offset, and its middle tells which: 1 nearer
  // than d, -1 otherwise. With crossings side stays 0.
  if (result.GetNbInt() == 0)
    side = Closest(c1, PointAt(c2, l2 / 2.0)).d < d ? 1 : -1;
  // The direction followed over more than half of c2 wins; a tie gives -1.
  orientation = forward > l2 - forward ? 1 : -1;
  if (angleRatio)
    *angleRatio = near > kEpsilon ? aligned / near : 0.0;
  if (parallelRatio)
    *parallelRatio = l2 > kEpsilon ? close / l2 : 0.0;
  return S_OK;
}
