// Comparisons of tessellated curves and tests of their shape: farthest points, nearly constant
// distances, sags and arcs of circle.
#include "VyrQelTessCurve.h"

#include "VyrCrvLimits.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrMathVector.h"
#include "VyrQelMath.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelTessCurve";
constexpr double kSmall = 1e-12;

VyrMathVector ToVector(const double* p)
{
  return VyrMathVector(p[0], p[1], p[2]);
}
}  // namespace

// Thins a point list for the shape tests in this file. The caller owns the returned array and
// frees it with delete[]; count is in points, not doubles. A null list or n below 1 gives null and
// a count of 0.
double* VyrQelTessCurve::GetSampledCoordinates(const double* points, int n, int& count) const
{
  count = 0;
  if (!points || n < 1)
    return nullptr;
  std::vector<int> kept{0};
  for (int i = 1; i < n; ++i)
  {
    // Each point is compared with the one before it in the input.
    bool differs = false;
    for (int k = 0; k < 3; ++k)
      differs = differs || std::fabs(points[3 * i + k] - points[3 * (i - 1) + k]) > 1e-12;
    if (differs)
      kept.push_back(i);
  }
  const int m = static_cast<int>(kept.size());
  std::vector<int> samples;
  if (m < 17)
    samples = kept;
  else
  {
    // From 17 points on, 16 are taken plus a tenth of the rest. With m = 116, wanted is 26 and
    // stride 116 / 26 = 4, so the loop takes kept points 0, 4 and so on up to 96. The last point,
    // 115, is added separately because the rounded-down stride need not land on it.
    int wanted = 16 + (m - 16) / 10;
    int stride = 0;
    if (wanted > 256)
    {
      wanted = 256;
      stride = m / 256;
    }
    else
      stride = m / wanted;
    for (int i = 0; i < wanted - 1; ++i)
      samples.push_back(kept[static_cast<std::size_t>(i * stride)]);
    samples.push_back(kept.back());
  }
  count = static_cast<int>(samples.size());
  auto* result = new double[static_cast<std::size_t>(3 * count)];
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < 3; ++k)
      result[3 * i + k] = points[3 * samples[static_cast<std::size_t>(i)] + k];
  return result;
}

// The search is one-way: vertices of the other curve are measured against this one, so point and s
// belong to the other curve. Swapping the curves can give another result.
HRESULT VyrQelTessCurve::MostDistantPointOnCurve(const VyrQelTessCurve* other, double* point, double& s,
                                                 double& d) const
{
  if (!other)
    return E_INVALIDARG;
  point[0] = point[1] = point[2] = -1.0;
  s = -1.0;
  d = -1.0;
  for (int j = 0; j < other->GetNumberOfPoints(); ++j)
  {
    double q[3];
    other->GetCoordinatesAt(j, q);
    double closest[3];
    double at = 0.0;
    double distance = 0.0;
    ClosestPoint(q, closest, at, distance);
    // As d starts at -1, a first vertex at distance 0 is still accepted, and d stays negative when
    // the other curve has no points, which gives E_FAIL. Of equal distances the first is kept.
    if (distance > d)
    {
      d = distance;
      s = other->GetLength(j);
      std::copy(q, q + 3, point);
    }
  }
  return d < 0.0 ? E_FAIL : S_OK;
}

double VyrQelTessCurve::DistanceToCurve(const VyrQelTessCurve* other, double s0, double s1, double t0, double t1,
                                        double tolerance, double& r1, double& r2, double& r3, double& r4, double& r5,
                                        double& r6) const
{
  if (!other)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid NULL Curve\"", E_FAIL);
    return -1.0;
  }
  double* first = nullptr;
  double* second = nullptr;
  const int n0 = GetCoordinates(first);
  // The coordinate arrays belong to the caller of GetCoordinates, so they are held here until the
  // comparison, which reads the raw pointers, has returned.
  const std::unique_ptr<double[]> own0(first);
  const int n1 = other->GetCoordinates(second);
  const std::unique_ptr<double[]> own1(second);
  return VyrQelMath::CurveCurveDistance(n0, first, s0, s1, n1, second, t0, t1, tolerance, r1, r2, r3, r4, r5, r6);
}

namespace
{
// Whether the point at half the length of the longer curve lies within tolerance of the shorter one.
bool MiddlesMeet(const VyrQelTessCurve* one, const VyrQelTessCurve* other, double tolerance)
{
  const bool oneIsLonger = one->GetLength(-1) >= other->GetLength(-1);
  const VyrQelTessCurve* longer = oneIsLonger ? one : other;
  const VyrQelTessCurve* shorter = oneIsLonger ? other : one;
  double middle[3] = {0.0, 0.0, 0.0};
  int segment = 0;
  longer->GetCoorOnTess(0.5 * longer->GetLength(-1), segment, middle);
  double closest[3];
  double s = 0.0;
  double d = 0.0;
  shorter->ClosestPoint(middle, closest, s, d);
  return d <= tolerance;
}
}  // namespace

int VyrQelTessCurve::IsEqual(const VyrQelTessCurve* other, double tolerance) const
{
  if (!other)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid NULL curve\"", E_FAIL);
    return 0;
  }
  if (!MiddlesMeet(this, other, tolerance))
    return 0;
  const double l0 = GetLength(-1);
  const double l1 = other->GetLength(-1);
  double* first = nullptr;
  double* second = nullptr;
  const int n0 = GetCoordinates(first);
  const std::unique_ptr<double[]> own0(first);
  const int n1 = other->GetCoordinates(second);
  const std::unique_ptr<double[]> own1(second);
  double r1 = 0.0, r2 = 0.0, r3 = 0.0, r4 = 0.0, r5 = 0.0, r6 = 0.0;
  const double distance =
      VyrQelMath::CurveCurveDistance(n0, first, 0.0, -l0, n1, second, 0.0, -l1, tolerance, r1, r2, r3, r4, r5, r6);
  // r1 and r4 must be near abscissa 0, r3 and r6 near the full lengths, so that the curves match
  // from end to end and not just along a common stretch. With l0 = 10 and a tolerance of 0.1, r1
  // must be below 0.1 and r3 above 9.9.
  return distance < tolerance && r1 < tolerance && l0 - r3 < tolerance && r4 < tolerance && l1 - r6 < tolerance ? 1
                                                                                                                 : 0;
}

int VyrQelTessCurve::IsEqualApprox(const VyrQelTessCurve* other, double tolerance) const
{
  constexpr int kFewPoints = 32;
  if (!other)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid NULL curve\"", E_FAIL);
    return 0;
  }
  // Two small curves get the full comparison. Once either has 32 points, samples of the curve with
  // more points are measured against the other, and a result of 1 speaks for those samples and the
  // middle point.
  if (GetNumberOfPoints() < kFewPoints && other->GetNumberOfPoints() < kFewPoints)
    return IsEqual(other, tolerance);
  const VyrQelTessCurve* sampled = other->GetNumberOfPoints() > GetNumberOfPoints() ? other : this;
  const VyrQelTessCurve* measured = sampled == this ? other : this;
  if (!MiddlesMeet(this, other, tolerance))
    return 0;
  double* points = nullptr;
  const int n = sampled->GetCoordinates(points);
  const std::unique_ptr<double[]> own(points);
  if (!points)
    return 0;
  int count = 0;
  const std::unique_ptr<double[]> samples(GetSampledCoordinates(points, n, count));
  if (!samples)
    return IsEqual(other, tolerance);
  for (int i = 0; i < count; ++i)
  {
    double closest[3];
    double s = 0.0;
    double d = 0.0;
    measured->ClosestPoint(samples.get() + 3 * i, closest, s, d);
    if (d > tolerance)
      return 0;
  }
  return 1;
}

// Distances count as constant when the smallest is at least ratio times the largest. With ratio
// 0.9, distances 2.0 and 1.9 pass, as 1.8 <= 1.9, and a further 1.7 fails.
bool VyrQelTessCurve::IsConstDistance(const VyrQelTessCurve* other, double ratio) const
{
  if (!other)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid NULL curve\"", E_FAIL);
    return false;
  }
  if (ratio <= 0.0 || ratio > 1.0)
    return false;
  const VyrQelTessCurve* sampled = other->GetNumberOfPoints() > GetNumberOfPoints() ? other : this;
  const VyrQelTessCurve* measured = sampled == this ? other : this;
  double* points = nullptr;
  const int n = sampled->GetCoordinates(points);
  const std::unique_ptr<double[]> own(points);
  int count = 0;
  const std::unique_ptr<double[]> samples(GetSampledCoordinates(points, n, count));
  double largest = 0.0;
  double smallest = 0.0;
  for (int i = 0; i < count; ++i)
  {
    double closest[3];
    double s = 0.0;
    double d = 0.0;
    measured->ClosestPoint(samples.get() + 3 * i, closest, s, d);
    if (i == 0)
      largest = smallest = d;
    else if (d > largest)
      largest = d;
    else
      smallest = std::min(smallest, d);
    // The largest can only grow and the smallest only shrink, so a failed ratio cannot recover and
    // the remaining samples need no search.
    if (ratio * largest > smallest)
      break;
  }
  return ratio * largest <= smallest;
}

HRESULT VyrQelTessCurve::ComputeSag(double s0, double s1, double& sag) const
{
  sag = 0.0;
  if (_numberOfPoints < 2)
    return S_OK;
  int k0 = 0;
  double a[3];
  GetCoorOnTess(s0, k0, a);
  int k1 = s1 > s0 ? k0 : 0;
  double b[3];
  GetCoorOnTess(s1, k1, b);
  if (k0 == k1)
    return S_OK;
  const VyrMathVector start = ToVector(a);
  const VyrMathVector chord = ToVector(b) - start;
  const double length2 = chord.SquareNorm();
  double largest = 0.0;
  auto measure = [&](int i) {
    double p[3];
    GetCoordinatesAt(i, p);
    const VyrMathVector d = ToVector(p) - start;
    double t = length2 > 0.0 ? (d * chord) / length2 : 0.0;
    // Clamping measures to the chord as a segment, not as an endless line. For a chord from
    // (0,0,0) to (4,0,0) and a vertex (5,1,0), t is 1.25, cut to 1, and the squared distance is 2
    // instead of 1. A chord of no length measures from its start.
    t = std::clamp(t, 0.0, 1.0);
    largest = std::max(largest, (d - t * chord).SquareNorm());
  };
  if (k1 > k0)
    for (int i = k0 + 1; i <= k1; ++i)
      measure(i);
  else
  {
    // When s1 is not on a later segment, the path runs through the end of the curve. With 10
    // points, k0 = 7 and k1 = 2, vertices 8, 9, 1 and 2 are measured; vertex 0 is left out, as on
    // a closed curve it repeats the last one.
    for (int i = k0 + 1; i < _numberOfPoints; ++i)
      measure(i);
    for (int i = 1; i <= k1; ++i)
      measure(i);
  }
  sag = std::sqrt(largest);
  return S_OK;
}

HRESULT VyrQelTessCurve::GetCircularData(double* p1, double* p2, double* p3, double* center, double* axis,
                                         double& radius) const
{
  // The circumcentre from the two sides at p1; it fails only for aligned or coincident points.
  const VyrMathVector origin = ToVector(p1);
  const VyrMathVector u = ToVector(p2) - origin;
  const VyrMathVector w = ToVector(p3) - origin;
  const VyrMathVector normal = u ^ w;
  const double normal2 = normal.SquareNorm();
  if (std::sqrt(normal2) < kSmall)
    return VYR_FAIL("the three points are aligned or coincide");
  // For the points (0,0,0), (2,0,0) and (0,2,0), normal is (0,0,4) and normal2 is 16; the cross
  // product (32,32,0) over 32 gives the centre (1,1,0), and the radius is sqrt(2).
  const VyrMathVector c = origin + ((u.SquareNorm() * w - w.SquareNorm() * u) ^ normal) / (2.0 * normal2);
  radius = (c - ToVector(p2)).Norm();
  if (radius < kSmall)
    return VYR_FAIL("the circle through the three points has no radius");
  c.GetCoord(center);
  (normal / std::sqrt(normal2)).GetCoord(axis);
  return S_OK;
}

// An edge that lies on a circle answers directly; otherwise circles through sampled points are
// compared. The outputs may already be written when false is returned, so they count only after
// true.
bool VyrQelTessCurve::IsApproxCircularArc(double* center, double* axis, double& radius, double& angle)
{
  if (!center)
    return false;
  center[0] = center[1] = center[2] = -1.0;
  radius = -1.0;
  angle = -1.0;
  if (_edge)
  {
    short sense = 1;
    const VyrCurve* curve = _edge->GetCurve(&sense);
    if (curve && curve->IsATypeOf("VyrCircle") && curve->GetCircle(center, axis, radius) && radius > 0.0)
    {
      // A circle is parametrised by its angle: the arc's angle is the span of the edge's limits.
      VyrCrvLimits limits;
      _edge->GetLimits(limits);
      angle = std::fabs(limits.GetHighParam() - limits.GetLowParam());
      return true;
    }
  }
  double* points = nullptr;
  const int n = GetCoordinates(points);
  const std::unique_ptr<double[]> own(points);
  int count = 0;
  const std::unique_ptr<double[]> samples(GetSampledCoordinates(points, n, count));
  if (count < 3)
    return false;
  double* first = samples.get();
  double* middle = samples.get() + 3 * (count / 2);
  double* last = samples.get() + 3 * (count - 1);
  // This is the reference circle for the other samples. If the first and last sample coincide
  // there is none, so a closed curve is recognised through its edge alone.
  if (FAILED(GetCircularData(first, middle, last, center, axis, radius)))
    return false;
  const double tolerance = 0.05 * radius;
  for (int i = 1; i + 1 < count; ++i)
  {
    if (i == count / 2)
      continue;
    double otherCenter[3];
    double otherAxis[3];
    double otherRadius = 0.0;
    if (FAILED(GetCircularData(first, samples.get() + 3 * i, last, otherCenter, otherAxis, otherRadius)))
      continue;
    if (std::fabs(otherRadius - radius) > tolerance)
      return false;
    for (int k = 0; k < 3; ++k)
      if (std::fabs(otherCenter[k] - center[k]) > tolerance || std::fabs(otherAxis[k] - axis[k]) > tolerance)
        return false;
  }
  // The angle is in radians: a length of 31.4 over a radius of 20 gives 1.57. Chords are shorter
  // than their arcs, so the value is slightly low.
  angle = GetLength(-1) / radius;
  VyrMathVector unit(axis);
  if (unit.Norm() < kSmall)
    return false;
  unit.Normalize();
  unit.GetCoord(axis);
  return true;
}

HRESULT VyrQelTessCurve::IsCircular(unsigned char& circular)
{
  circular = 0;
  return S_OK;
}
