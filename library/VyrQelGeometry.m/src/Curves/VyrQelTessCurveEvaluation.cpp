// Evaluation of a tessellated curve: points at abscissas, resampling, closest points, orthogonal
// projections, tangents, turning angle and boxes.
#include "VyrQelTessCurve.h"

#include "VyrQelTessCurveClosestSteps.h"

#include "VyrMathBox.h"
#include "VyrMathOBB.h"
#include "VyrMathPoint.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelTessCurve";
constexpr double kEpsilon = 2.220446049250313e-16;
// kTiny is kEpsilon squared and serves as the zero threshold for squared lengths and squared
// distances.
constexpr double kTiny = 4.930380657631324e-32;
constexpr double kRightAngleCosine = 0.0174524;  // within one degree of a right angle
// Curves with fewer points than this are searched by a plain walk over the abscissas, longer ones
// by bisection. GetSegment and GetCoorOnTess share the limit.
constexpr int kLinearScanLimit = 32;

// Coordinates are packed as x, y, z triples, so point 2 starts at index 6. The index is not
// checked here.
VyrMathVector PointOf(const float* coordinates, int i)
{
  return VyrMathVector(coordinates[3 * i], coordinates[3 * i + 1], coordinates[3 * i + 2]);
}

VyrMathVector ToVector(const double* p)
{
  return VyrMathVector(p[0], p[1], p[2]);
}

// Gives null when tracing is absent or switched off, so a caller needs a single test before it
// prints.
VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}
}  // namespace

// An index outside the table gives the abscissa of the last point, which is the total length; the
// intersection code relies on this by passing -1. A curve without points or abscissas has length
// 0.
double VyrQelTessCurve::GetLength(int i) const
{
  if (_numberOfPoints <= 0 || !_abscissa)
    return 0.0;
  if (i < 0 || i >= _numberOfPoints)
    return _abscissa[_numberOfPoints - 1];
  return _abscissa[i];
}

void VyrQelTessCurve::GetCoordinatesAt(int i, double* xyz) const
{
  if (i < 0 || i >= _numberOfPoints || !_coordinates)
  {
    xyz[0] = xyz[1] = xyz[2] = 0.0;
    return;
  }
  PointOf(_coordinates, i).GetCoord(xyz);
}

// A null xyz is allocated here with new[] and then belongs to the caller. A buffer passed in must
// hold three doubles per point.
int VyrQelTessCurve::GetCoordinates(double*& xyz) const
{
  if (!xyz)
    xyz = new double[static_cast<std::size_t>(3 * std::max(_numberOfPoints, 1))];
  for (int i = 0; i < 3 * _numberOfPoints; ++i)
    xyz[i] = _coordinates[i];
  return _numberOfPoints;
}

// Copies the points without repeated abscissas and returns how many remain. Abscissas 0, 1, 1, 2
// give three points, and the one at 1 comes from index 2. The buffer follows the same ownership
// rule as in GetCoordinates and is sized for the uncompacted count.
int VyrQelTessCurve::GetCompactedCoordinates(double*& xyz, double* abscissas) const
{
  if (!xyz)
    xyz = new double[static_cast<std::size_t>(3 * std::max(_numberOfPoints, 1))];
  int count = 0;
  for (int i = 0; i < _numberOfPoints; ++i)
  {
    // The last point is compared with the first one, so it is kept unless the whole curve has
    // practically no length. When all abscissas are equal, every point is dropped and the count is
    // 0.
    const int next = i + 1 < _numberOfPoints ? i + 1 : 0;
    // A point whose next point has the same abscissa is a repeat: the last copy is kept.
    if (1.0 + (static_cast<double>(_abscissa[next]) - static_cast<double>(_abscissa[i])) == 1.0)
      continue;
    for (int k = 0; k < 3; ++k)
      xyz[3 * count + k] = _coordinates[3 * i + k];
    if (abscissas)
      abscissas[count] = _abscissa[i];
    ++count;
  }
  return count;
}

// Finds k such that s lies after point k and not after point k + 1, so an abscissa exactly on a
// vertex belongs to the segment before it. With abscissas 0, 1, 3, s = 1 gives segment 0 and s =
// 1.5 gives segment 1. Values outside the curve go to the first or last segment.
int VyrQelTessCurve::GetSegment(double s) const
{
  if (s <= 0.0 || _numberOfPoints <= 1)
    return 0;
  const double length = _abscissa[_numberOfPoints - 1];
  if (s >= length)
    return std::max(_numberOfPoints - 2, 0);
  if (_numberOfPoints < kLinearScanLimit)
  {
    for (int k = 0; k + 1 < _numberOfPoints; ++k)
      if (s <= _abscissa[k + 1])
        return k;
    return _numberOfPoints - 2;
  }
  int low = 0;
  int high = _numberOfPoints - 1;
  // The point at high is never before s, and once low has moved, the point at low is before s. The
  // loop ends when they are neighbours, and low is then the segment.
  while (high - low > 1)
  {
    const int middle = (low + high) / 2;
    if (s <= _abscissa[middle])
      high = middle;
    else
      low = middle;
  }
  return low;
}

// Interpolates the point at abscissa s. segment is both a hint and a result: the search starts
// there and only moves forward, so the hint must not lie beyond the segment that holds s. Zero is
// a valid hint for any s, and a returned segment can be reused for a larger s. A curve without
// points leaves the outputs untouched.
void VyrQelTessCurve::GetCoorOnTess(double s, int& segment, double* xyz) const
{
  if (_numberOfPoints <= 0 || !_coordinates)
    return;
  const double length = _abscissa[_numberOfPoints - 1];
  if (s <= 0.0 || _numberOfPoints == 1)
  {
    segment = 0;
    PointOf(_coordinates, 0).GetCoord(xyz);
    return;
  }
  // At or past the end, the stored last point is returned as it is, without any rounding from
  // interpolation.
  if (s >= length)
  {
    segment = _numberOfPoints - 2;
    PointOf(_coordinates, _numberOfPoints - 1).GetCoord(xyz);
    return;
  }
  int k = std::clamp(segment, 0, _numberOfPoints - 2);
  if (_numberOfPoints < kLinearScanLimit)
  {
    while (k < _numberOfPoints - 2 && s > _abscissa[k + 1])
      ++k;
  }
  else
  {
    int low = k;
    int high = _numberOfPoints - 1;
    while (high - low > 1)
    {
      const int middle = (low + high) / 2;
      if (s <= _abscissa[middle])
        high = middle;
      else
        low = middle;
    }
    k = low;
  }
  segment = k;
  const float span = _abscissa[k + 1] - _abscissa[k];
  double t = 0.0;
  // A segment of almost no length cannot be divided by, so t is fixed: 1 on the first segment, 0
  // on the others.
  if (span > kEpsilon)
    t = (s - _abscissa[k]) / span;
  else
    t = k == 0 ? 1.0 : 0.0;
  // The difference of the two points in single precision, widened.
  const float* a = _coordinates + 3 * k;
  const float* b = _coordinates + 3 * (k + 1);
  for (int c = 0; c < 3; ++c)
    xyz[c] = static_cast<double>(a[c]) + t * static_cast<double>(b[c] - a[c]);
}

// Extracts the piece of curve from s0 to s1 and returns its point count, or -1 on failure. With a
// positive step the inner points are evenly spaced; otherwise they are the vertices between the
// bounds. On a closed curve s0 > s1 means going through the end and on from the start. A null xyz
// is allocated with new[] for the caller to free.
int VyrQelTessCurve::GetCoordinates(double s0, double s1, double*& xyz, double scale, double step) const
{
  if (_numberOfPoints < 2 || scale < 0.0)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid initial number of points\"", E_FAIL);
    return -1;
  }
  const double length = _abscissa[_numberOfPoints - 1];
  if (s0 < 0.0 || s0 > length || s1 < 0.0 || s1 > length || (!_closed && s1 < s0))
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid input Range\"", E_FAIL);
    return -1;
  }
  const bool wraps = _closed && s0 > s1;
  // This is also the number of points that a buffer supplied by the caller must have room for: 2n
  // + 2 with a step, n + 1 without, three doubles each.
  int capacity = step > 0.0 ? 2 * _numberOfPoints + 2 : _numberOfPoints + 1;
  std::vector<double> points;
  points.reserve(static_cast<std::size_t>(3 * capacity));

  double* compacted = nullptr;
  std::vector<double> compactedAbscissas(static_cast<std::size_t>(_numberOfPoints));
  const int count = GetCompactedCoordinates(compacted, compactedAbscissas.data());
  // Takes ownership of the compacted array so that each later return frees it.
  const std::unique_ptr<double[]> own(compacted);
  if (_numberOfPoints >= 3 && count <= 1)
  {
    if (VyrTrace* print = Print())
      print->TraPrint("_NbPoints=%d, nbPoints=%d\n", _numberOfPoints, count);
    Dump();
    if (VyrTrace* print = Print())
      print->TraPrint("VyrQelTessCurve::GetCoordinates: Less than 2 points in abscissa range\n");
    return -1;
  }

  const double tolerance = scale * 1e-07;
  std::vector<double> abscissas;
  auto add = [&](const double* p, double s) {
    points.insert(points.end(), p, p + 3);
    abscissas.push_back(s);
  };
  int hint = 0;
  double p[3];
  GetCoorOnTess(s0, hint, p);
  add(p, s0);

  // A curve of two compacted points gives its piece between s0 and s1 like any other curve.
  if (step > 0.0)
  {
    const double span = wraps ? length - s0 + s1 : std::fabs(s1 - s0);
    // m counts the inner points, and the spacing is then adjusted so that they divide the span
    // evenly. A span of 10 with step 2 gives m = 5 and a spacing of 10 / 6, seven points with the
    // ends. With step 5, m would be 2 and is raised to 3, with a spacing of 2.5.
    int m = static_cast<int>(span / step + 0.5);
    double spacing = 0.0;
    if (m < 3)
    {
      m = 3;
      spacing = span / 4.0;
    }
    else
      spacing = span / (m + 1);
    const double sign = (!wraps && s1 < s0) ? -1.0 : 1.0;
    for (int i = 1; i <= m; ++i)
    {
      double s = s0 + sign * i * spacing;
      if (s > length)
        s = wraps ? s - length : length;
      // The hint restarts at 0 for each point because s falls back to the start of the curve when
      // the range wraps.
      int segment = 0;
      GetCoorOnTess(s, segment, p);
      add(p, s);
    }
  }
  else if (count > 2)
  {
    // first is the first vertex strictly after s0 and last the first one strictly after s1, where
    // the walk stops. Running off the table means index 0, so an s1 at the curve's end lets the
    // walk reach the final vertex. With abscissas 0, 1, 2, 3, the range 0.5 to 2.5 gives first = 1
    // and last = 3, which adds vertices 1 and 2.
    int first = 0;
    while (first < count && compactedAbscissas[static_cast<std::size_t>(first)] <= s0)
      ++first;
    if (first == count)
      first = 0;
    int last = 0;
    while (last < count && compactedAbscissas[static_cast<std::size_t>(last)] <= s1)
      ++last;
    if (last == count)
      last = 0;
    // Going forward through the end of a closed curve from a start after the end abscissa makes a
    // whole turn when both lie on the same segment.
    for (int i = first, guard = 0; guard < count; ++guard)
    {
      if (i == last && !(wraps && guard == 0))
        break;
      add(compacted + 3 * i, compactedAbscissas[static_cast<std::size_t>(i)]);
      i = (i + 1) % count;
    }
  }
  // An inner point that lies barely after s0 would make a near-zero first segment, so it is
  // dropped and the exact start is kept.
  if (points.size() >= 6 && std::fabs(abscissas[1] - s0) <= tolerance)
  {
    points.erase(points.begin() + 3, points.begin() + 6);
    abscissas.erase(abscissas.begin() + 1);
  }
  // The hint is reset since a wrapped s1 lies before s0 and the search cannot go back.
  GetCoorOnTess(s1, hint = 0, p);
  const std::size_t n = points.size() / 3;
  // If the last inner point already sits at s1, it is overwritten by the exact end instead of
  // being doubled. The start point is never overwritten, so even a tiny range returns two points.
  if (n >= 2 && (ToVector(p) - ToVector(&points[3 * (n - 1)])).Norm() <= tolerance)
    std::copy(p, p + 3, points.end() - 3);
  else
    add(p, s1);

  const int total = static_cast<int>(points.size() / 3);
  if (!xyz)
  {
    capacity = std::max(capacity, total);
    xyz = new double[static_cast<std::size_t>(3 * capacity)];
  }
  else if (total > capacity)
  {
    if (VyrTrace* print = Print())
      print->TraPrint(" VyrQelTessCurve::GetCoordinates: nbAlloc=%d, nbPts=%d\n", capacity, total);
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"NbPts > nbAlloc\"", E_FAIL);
    return -1;
  }
  std::copy(points.begin(), points.end(), xyz);
  return total;
}

// Searches segments first to last, both included, for the point nearest to p. An invalid range
// returns without writing the outputs, except on a one-point curve, whose single point is the
// answer.
void VyrQelTessCurve::ClosestPoint(const double* p, int first, int last, double* closest, double& s,
                                   double& d) const
{
  if (!p || first < 0 || last > _numberOfPoints - 2 || _numberOfPoints <= 0)
  {
    if (p && _numberOfPoints == 1)
    {
      PointOf(_coordinates, 0).GetCoord(closest);
      s = 0.0;
      d = (ToVector(p) - PointOf(_coordinates, 0)).Norm();
    }
    return;
  }
  const VyrMathVector point = ToVector(p);
  // The search starts from the distance to point first. If no segment does better, winner stays -1
  // and FinishClosestPoint receives that. The strict comparison lets the earlier segment win a
  // tie.
  double best = (point - PointOf(_coordinates, first)).SquareNorm();
  s = _abscissa[first];
  int winner = -1;
  double winnerT = 0.0;
  for (int k = first; k <= last; ++k)
  {
    double distance2 = 0.0;
    double t = 0.0;
    if (VyrQelTessCurveClosest::SegmentCandidate(_coordinates, k, point, distance2, t) && distance2 < best)
    {
      best = distance2;
      winner = k;
      winnerT = t;
    }
  }
  VyrQelTessCurveClosest::FinishClosestPoint(*this, point, first, last, winner, winnerT, best, closest, s, d);
}

void VyrQelTessCurve::ClosestPoint(const double* p, double* closest, double& s, double& d) const
{
  // The locator is built on the first query and kept for the next ones, so this const method can
  // still change the object.
  if (!_locator)
    _locator = std::make_unique<VyrQelTessCurveLocator>(this);
  if (_locator->HasBoxes())
    _locator->ClosestPoint(p, closest, s, d);
  else
    ScanClosestPoint(p, closest, s, d);
}

void VyrQelTessCurve::ScanClosestPoint(const double* p, double* closest, double& s, double& d) const
{
  // For a one-point curve the last segment becomes 0, which the ranged search rejects as a segment
  // and then answers with the single point.
  ClosestPoint(p, 0, std::max(_numberOfPoints - 2, 0), closest, s, d);
}

void VyrQelTessCurve::ClosestPoint(const double* p, double s0, double s1, double* closest, double& s,
                                   double& d) const
{
  // Whole segments are searched, so the abscissa found can fall outside s0 to s1 on the two end
  // segments.
  ClosestPoint(p, GetSegment(s0), GetSegment(s1), closest, s, d);
  if (s < s0 || s > s1)
  {
    s = s < s0 ? s0 : s1;
    int segment = 0;
    double onCurve[3];
    GetCoorOnTess(s, segment, onCurve);
    d = (ToVector(p) - ToVector(onCurve)).Norm();
  }
}

// Among the feet where p projects at about a right angle, keeps the one nearest to reference, not
// the one nearest to p. Feet closer to p than minDistance are ignored. The result is 0 when
// nothing qualifies, and the outputs then hold the largest double; otherwise it counts how often a
// better foot replaced the previous best.
int VyrQelTessCurve::OrthogonalProjection(const double* p, const double* reference, double minDistance,
                                          double* foot, double& s, double& d2) const
{
  const double largest = std::numeric_limits<double>::max();
  foot[0] = foot[1] = foot[2] = largest;
  s = largest;
  d2 = largest;
  int count = 0;
  double bestToReference = largest;
  const VyrMathVector point = ToVector(p);
  const VyrMathVector ref = ToVector(reference);
  for (int k = 0; k + 1 < _numberOfPoints; ++k)
  {
    const double span = static_cast<double>(_abscissa[k + 1]) - static_cast<double>(_abscissa[k]);
    const double length2 = span * span;
    if (length2 <= kEpsilon)
      continue;
    const VyrMathVector a = PointOf(_coordinates, k);
    const VyrMathVector b = PointOf(_coordinates, k + 1);
    // The squared abscissa span stands in for the squared chord, which relies on abscissas that
    // measure the distance between vertices.
    const double t = std::clamp(((point - a) * (b - a)) / length2, 0.0, 1.0);
    const VyrMathVector f = a + t * (b - a);
    const VyrMathVector w = point - f;
    const double distance2 = w * w;
    if (distance2 < minDistance * minDistance)
      continue;
    // A point lying on the curve has no direction to its foot, so it counts as perpendicular and
    // the division by zero is avoided.
    const double cosine = distance2 <= kTiny ? 0.0 : (w * (b - a)) / std::sqrt(distance2 * length2);
    bool accepted = cosine > -kRightAngleCosine && cosine < kRightAngleCosine;
    if (!accepted && (t == 0.0 || t == 1.0))
    {
      // At an end of the segment, the foot is tested against the corner with the neighbouring segment.
      VyrMathVector u;
      bool neighbour = false;
      // Segments of almost no length are skipped to reach a neighbour with a real direction. At
      // the two ends of the curve there is none, so a foot there passes only by the right-angle
      // test.
      if (t == 0.0)
        for (int j = k - 1; j >= 0 && !neighbour; --j)
          if (_abscissa[j + 1] - _abscissa[j] > 2.220446e-16f)
          {
            u = a - PointOf(_coordinates, j);
            neighbour = true;
          }
      if (t == 1.0)
        for (int j = k + 1; j + 1 < _numberOfPoints && !neighbour; ++j)
          if (_abscissa[j + 1] - _abscissa[j] > 2.220446e-16f)
          {
            u = PointOf(_coordinates, j + 1) - b;
            neighbour = true;
          }
      if (neighbour && u.SquareNorm() > kTiny)
      {
        // The corner direction is the sum of both segment vectors. For a segment from (0,0,0) to
        // (1,0,0), a next vertex (1,-1,0) and p = (2,1,0), the foot is (1,0,0) and w is (1,1,0).
        // Its cosine with the segment is 0.71, but the corner (1,-1,0) is perpendicular to w, so
        // the foot is accepted.
        const VyrMathVector corner = (b - a) + u;
        const double cornerLength2 = corner.SquareNorm();
        if (distance2 <= kTiny || cornerLength2 <= kTiny)
          accepted = true;
        else
        {
          const double c = (w * corner) / std::sqrt(distance2 * cornerLength2);
          accepted = c > -kRightAngleCosine && c < kRightAngleCosine;
        }
      }
    }
    if (!accepted)
      continue;
    const double toReference = (f - ref).SquareNorm();
    if (toReference < bestToReference)
    {
      bestToReference = toReference;
      f.GetCoord(foot);
      s = _abscissa[k] + t * static_cast<double>(_abscissa[k + 1] - _abscissa[k]);
      d2 = distance2;
      ++count;
    }
  }
  return count;
}

HRESULT VyrQelTessCurve::GetTangent(double s, double* tangent, double length, unsigned char wide) const
{
  tangent[0] = tangent[1] = tangent[2] = 0.0;
  const double curveLength = _numberOfPoints > 0 ? static_cast<double>(_abscissa[_numberOfPoints - 1]) : 0.0;
  if (curveLength < kEpsilon || length < kEpsilon)
    return E_FAIL;
  // On a curve of length 10 with length = 4, the narrow form reaches 1 to each side of s and the
  // wide form 4.
  double half = wide == 0 ? std::min(length, 0.2 * curveLength) / 2.0 : std::min(length, curveLength);
  for (int guard = 0; guard < 10000; ++guard)
  {
    int segment = 0;
    double a[3];
    double b[3];
    GetCoorOnTess(std::max(0.0, s - half), segment, a);
    // The segment found for the first point serves as the hint for the second, which lies further
    // along the curve.
    GetCoorOnTess(std::min(curveLength, s + half), segment, b);
    const VyrMathVector t = ToVector(b) - ToVector(a);
    const double norm = t.Norm();
    if (norm > 0.0)
    {
      (t / norm).GetCoord(tangent);
      return S_OK;
    }
    // Both points coincide, so the window grows by 5% and is tried again. Once it passes half the
    // curve length the search gives up, leaving the zero vector with S_OK; callers must test the
    // vector as well as the result.
    half *= 1.05;
    if (half > 0.5 * curveLength && norm < 1e-50)
    {
      if (VyrTrace* print = Print())
      {
        print->TraPrint(" Problem in tangent computation :: norm too small \n");
        print->TraPrint("VyrQelTessCurve::GetTangent: norm = %f nbPoints = %d  length = %g absc = %g Dist = %g \n",
                        norm, _numberOfPoints, curveLength, s, half);
      }
      return S_OK;
    }
  }
  return S_OK;
}

// Adds up the angles between successive chords, in radians. Chords whose squared length is below
// minSquaredLength are absorbed, so that noise between close points does not count as turning. The
// result is -1 without coordinates and 0 with fewer than three points.
double VyrQelTessCurve::GetTurningAngle(double minSquaredLength) const
{
  if (!_coordinates)
    return -1.0;
  if (_numberOfPoints < 3)
    return 0.0;
  auto squared = [this](int i, int j) {
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
      const float d = _coordinates[3 * i + k] - _coordinates[3 * j + k];
      sum += d * d;
    }
    return static_cast<double>(sum);
  };
  std::vector<double> angles;
  int u = 0;
  int v = 1;
  int w = 2;
  while (w < _numberOfPoints)
  {
    if (squared(u, v) < minSquaredLength)
    {
      u = v;
      v = w;
      ++w;
      continue;
    }
    VyrMathVector first = PointOf(_coordinates, v) - PointOf(_coordinates, u);
    if (squared(v, w) < minSquaredLength)
    {
      // Only w advances, so the second chord still starts at v and lengthens until it is long
      // enough to give a direction.
      ++w;
      continue;
    }
    VyrMathVector second = PointOf(_coordinates, w) - PointOf(_coordinates, v);
    if (first.Normalize() >= 0 && second.Normalize() >= 0)
    {
      const double dot = first * second;
      // Rounding can push the product of two unit vectors slightly past 1 or -1, where acos has no
      // value.
      angles.push_back(dot >= 1.0 ? 0.0 : dot <= -1.0 ? 3.14159265358979323846 : std::acos(dot));
    }
    u = v;
    v = w;
    ++w;
  }
  if (angles.empty())
    return 0.0;
  // The weights add up to the number of chords, one more than the number of angles: a single angle
  // counts twice, and the first and last of several count 1.5 times. Angles 0.1, 0.2, 0.3 give
  // 0.15 + 0.2 + 0.45 = 0.8.
  if (angles.size() == 1)
    return 2.0 * angles[0];
  double total = 0.0;
  for (std::size_t i = 0; i < angles.size(); ++i)
    total += (i == 0 || i + 1 == angles.size() ? 1.5 : 1.0) * angles[i];
  return total;
}

// Leaves min and max untouched when the curve has no points, so a caller must set them beforehand
// or check the count.
void VyrQelTessCurve::GetBoundingBox(float* min, float* max) const
{
  if (_numberOfPoints <= 0 || !_coordinates)
    return;
  for (int k = 0; k < 3; ++k)
    min[k] = max[k] = _coordinates[k];
  for (int i = 1; i < _numberOfPoints; ++i)
    for (int k = 0; k < 3; ++k)
    {
      min[k] = std::min(min[k], _coordinates[3 * i + k]);
      max[k] = std::max(max[k], _coordinates[3 * i + k]);
    }
}

void VyrQelTessCurve::Get3DBoundingBox(VyrMathBox& box) const
{
  float low[3] = {0, 0, 0};
  float high[3] = {0, 0, 0};
  if (_numberOfPoints <= 0)
  {
    box.SetToEmpty();
    return;
  }
  GetBoundingBox(low, high);
  box.SetExtremities(low[0], high[0], low[1], high[1], low[2], high[2]);
}

HRESULT VyrQelTessCurve::GetOrientedBoundingBox(VyrMathOBB& box) const
{
  std::vector<VyrMathPoint> points;
  try
  {
    // Reserving everything here turns a lack of memory into an error code and spares the loop
    // below from reallocating.
    points.reserve(static_cast<std::size_t>(std::max(_numberOfPoints, 0)));
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
  for (int i = 0; i < _numberOfPoints; ++i)
    points.emplace_back(_coordinates[3 * i], _coordinates[3 * i + 1], _coordinates[3 * i + 2]);
  box = VyrMathOBB(points.data(), static_cast<int>(points.size()));
  return S_OK;
}
