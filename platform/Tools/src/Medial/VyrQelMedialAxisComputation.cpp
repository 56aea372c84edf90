/*
 * Turns closed loops of boundary points into a medial skeleton, made of curves running midway
 * between facing parts of the boundary. The constructor, AddBoundaryData and SetSimplification
 * prepare the input, so the last two take effect only when called before Compute. Compute
 * resamples the loops in their mean plane, triangulates the samples and takes the triangles'
 * circumcentres as candidate points. Centres inside the domain that face separate stretches of
 * boundary are linked through shared triangle edges, walked into chains and lifted back to 3D.
 * Triangle corners, loop ranges and boundary pairs all refer to one common sample order.
 */
#include "VyrQelMedialAxisComputation.h"

#include "VyrMathConstants.h"
#include "VyrMathPlane.h"
#include "VyrMathVector.h"
#include "VyrQelMath.h"
#include "VyrQelMedialSkeleton.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

namespace
{
// Bounds the sampling step rather than the exact number of samples, since input points are kept as
// well. Delaunay tests every triangle for each inserted point, so its cost grows much faster than
// the sample count.
constexpr int kMaxSamples = 3000;

// A boundary sample: where it is, and where it lies on the boundary.
struct Sample
{
  VyrMathVector point;  // 3D
  // Coordinates in the frame of the mean plane: u and v within it, h the height above it.
  double u = 0.0, v = 0.0, h = 0.0;
  int loop = 0;
  // Counted from the loop's first sample, and filled in only once the loop's closing point has
  // been dealt with.
  int indexInLoop = 0;
  // An index into _curves, not the position of the curve within its loop.
  int curve = 0;
  double abscissa = 0.0;  // along the curve, in loop direction
};

// The corners index the point array; the centre and squared radius of the circumcircle are in the
// same normalised plane coordinates as those points.
struct Triangle
{
  std::array<int, 3> corner;
  double cx = 0.0, cy = 0.0, radius2 = 0.0;
};

// Solves for the point equidistant from the three corners. For (0,0), (2,0), (0,2), d is 8, the
// centre (1,1) and the squared radius 2. Collinear corners give d = 0 and false, with the centre
// left unset.
bool Circumcircle(const std::vector<std::array<double, 2>>& p, Triangle& t)
{
  const auto& a = p[static_cast<std::size_t>(t.corner[0])];
  const auto& b = p[static_cast<std::size_t>(t.corner[1])];
  const auto& c = p[static_cast<std::size_t>(t.corner[2])];
  const double d = 2.0 * (a[0] * (b[1] - c[1]) + b[0] * (c[1] - a[1]) + c[0] * (a[1] - b[1]));
  if (d == 0.0)
    return false;
  const double a2 = a[0] * a[0] + a[1] * a[1], b2 = b[0] * b[0] + b[1] * b[1], c2 = c[0] * c[0] + c[1] * c[1];
  t.cx = (a2 * (b[1] - c[1]) + b2 * (c[1] - a[1]) + c2 * (a[1] - b[1])) / d;
  t.cy = (a2 * (c[0] - b[0]) + b2 * (a[0] - c[0]) + c2 * (b[0] - a[0])) / d;
  t.radius2 = (a[0] - t.cx) * (a[0] - t.cx) + (a[1] - t.cy) * (a[1] - t.cy);
  return true;
}

// Bowyer-Watson: the Delaunay triangles of the points (indices into `points`), the last three of
// which are a triangle around all the others and are dropped with their triangles at the end.
std::vector<Triangle> Delaunay(std::vector<std::array<double, 2>>& points)
{
  const int n = static_cast<int>(points.size());
  // The caller's points lie in the unit square, give or take the jitter, so this triangle encloses
  // them with a wide margin.
  points.push_back({-10.0, -10.0});
  points.push_back({10.0, -10.0});
  points.push_back({0.0, 20.0});
  std::vector<Triangle> triangles;
  Triangle first{{n, n + 1, n + 2}};
  Circumcircle(points, first);
  triangles.push_back(first);
  for (int i = 0; i < n; ++i)
  {
    const auto& p = points[static_cast<std::size_t>(i)];
    std::map<std::pair<int, int>, int> boundary;  // cavity edges, counted twice when inner
    std::vector<Triangle> kept;
    kept.reserve(triangles.size() + 2);
    for (const Triangle& t : triangles)
    {
      const double dx = p[0] - t.cx, dy = p[1] - t.cy;
      // A triangle whose circumcircle holds the new point can no longer be Delaunay; it is removed
      // and its edges recorded.
      if (dx * dx + dy * dy < t.radius2)
      {
        for (int k = 0; k < 3; ++k)
        {
          const int a = t.corner[static_cast<std::size_t>(k)], b = t.corner[static_cast<std::size_t>((k + 1) % 3)];
          // Ordering the two indices gives both triangles on an edge the same key, whichever way
          // each runs along it.
          ++boundary[{std::min(a, b), std::max(a, b)}];
        }
      }
      else
        kept.push_back(t);
    }
    for (const auto& [edge, uses] : boundary)
    {
      // An edge used once is on the rim of the cavity. Joining each rim edge to the new point
      // refills the hole; inner edges vanish with their triangles.
      if (uses != 1)
        continue;
      Triangle t{{edge.first, edge.second, i}};
      if (Circumcircle(points, t))
        kept.push_back(t);
    }
    triangles.swap(kept);
  }
  std::vector<Triangle> inner;
  for (const Triangle& t : triangles)
    if (t.corner[0] < n && t.corner[1] < n && t.corner[2] < n)
      inner.push_back(t);
  // Takes the three helper points off again, so that the array matches the caller's samples index
  // for index.
  points.resize(static_cast<std::size_t>(n));
  return inner;
}
// A point of the boundary: where it is, the curve it lies on and its abscissa along that curve in
// the loop's direction.
struct BoundaryFoot
{
  VyrMathVector point;
  int curve = 0;
  double abscissa = 0.0;
};

// The point of the boundary nearest to `point` on the two sample segments on either side of the
// sample `index`: a segment that joins two curves lies on the curve it enters, unless it leads to
// the start of a curve, when it closes the curve it leaves.
BoundaryFoot NearestOnBoundary(const std::vector<Sample>& samples, const std::vector<int>& loopStart,
                               const std::vector<double>& curveLengths, int index, const VyrMathVector& point)
{
  const Sample& at = samples[static_cast<std::size_t>(index)];
  // The sample itself is the first candidate, and it stands if neither segment offers anything
  // nearer or the loop has fewer than two samples.
  BoundaryFoot best{at.point, at.curve, at.abscissa};
  double bestDistance = (at.point - point).SquareNorm();
  const int from = loopStart[static_cast<std::size_t>(at.loop)];
  const int count = loopStart[static_cast<std::size_t>(at.loop) + 1] - from;
  if (count < 2)
    return best;
  // Wraps in both directions: with 5 samples, -1 becomes (-1 + 5) % 5 = 4, the last of the loop.
  const auto inLoop = [&](int k) { return from + (k % count + count) % count; };
  for (const int first : {inLoop(at.indexInLoop - 1), index})
  {
    const Sample& a = samples[static_cast<std::size_t>(first)];
    const Sample& b = samples[static_cast<std::size_t>(inLoop(a.indexInLoop + 1))];
    int curve = a.curve;
    double fromAbscissa = a.abscissa, toAbscissa = b.abscissa;
    // A corner shared by two curves is sampled once, under the curve that ends there, so the
    // segment after it starts at abscissa 0 of the next curve. With curves of 10 and 6, a corner
    // at 10 followed by a sample at 0.5 gives the range 0 to 0.5. Where the last curve closes on
    // the loop's first sample, at abscissa 0, the range runs up to that last curve's full length,
    // 6.
    if (a.curve != b.curve && b.abscissa > 0.0)
    {
      curve = b.curve;
      fromAbscissa = 0.0;
    }
    else if (a.curve != b.curve)
      toAbscissa = curveLengths[static_cast<std::size_t>(a.curve)];
    double xyzA[3], xyzB[3], xyz[3], foot[3];
    a.point.GetCoord(xyzA);
    b.point.GetCoord(xyzB);
    point.GetCoord(xyz);
    double t = 0.0, rest = 0.0, distance = 0.0;
    if (VyrQelMath::ProjectPointOnSegment(xyzA, xyzB, xyz, 0.0, t, rest, foot, distance) < 0 ||
        distance >= bestDistance)
      continue;
    // Keeps the interpolated abscissa between those of the segment's two ends.
    t = std::clamp(t, 0.0, 1.0);
    bestDistance = distance;
    best = BoundaryFoot{VyrMathVector(foot), curve, fromAbscissa + t * (toAbscissa - fromAbscissa)};
  }
  return best;
}

// Which points of a chain of medial points stand for it: every one without a spacing; with one, the
// two ends and the points nearest to an even division of the chain's length into steps of about
// the spacing.
std::vector<std::size_t> KeptAlongChain(const std::vector<VyrMathVector>& centres, double spacing)
{
  std::vector<std::size_t> kept(centres.size());
  std::iota(kept.begin(), kept.end(), std::size_t{0});
  // The negated test sends NaN, zero and negative spacings the same way: every point is kept.
  // Chains of one or two points have nothing to thin.
  if (!(spacing > 0.0) || centres.size() < 3)
    return kept;
  std::vector<double> along(centres.size(), 0.0);
  for (std::size_t i = 1; i < centres.size(); ++i)
    along[i] = along[i - 1] + (centres[i] - centres[i - 1]).Norm();
  const double length = along.back();
  // Rounding to whole steps stretches or shrinks the spacing to fit the chain. Eleven points one
  // unit apart with spacing 3 give 3 steps and targets 3.33 and 6.67, so points 0, 3, 7 and 10 are
  // kept.
  const long steps = std::max(1L, std::lround(length / spacing));
  kept.assign(1, 0);
  std::size_t next = 1;
  for (long k = 1; k < steps; ++k)
  {
    const double target = length * static_cast<double>(k) / static_cast<double>(steps);
    // Targets only increase, so the search carries on from where it stopped and the chain is
    // scanned once.
    while (next + 1 < centres.size() && along[next + 1] <= target)
      ++next;
    std::size_t chosen = next;
    if (next + 1 < centres.size() && along[next + 1] - target < target - along[next])
      chosen = next + 1;
    // Where points are sparser than the targets, two targets may choose the same point; it is kept
    // once. The last point is left to the push after the loop.
    if (chosen > kept.back() && chosen + 1 < centres.size())
      kept.push_back(chosen);
  }
  kept.push_back(centres.size() - 1);
  return kept;
}
}  // namespace

// Copies the loops' points, which are expected end to end with three doubles each. Negative counts
// become 0, and without counts there are no loops. Without coordinates nothing is stored, and
// Compute then fails for want of three points.
VyrQelMedialAxisComputation::VyrQelMedialAxisComputation(const VyrQelListOfPath* /*paths*/, int nbLoops,
                                                         const int* loopPointCounts, const double* coordinates,
                                                         double size)
    : _nbLoops(nbLoops > 0 && loopPointCounts ? nbLoops : 0), _size(size)
{
  int total = 0;
  for (int l = 0; l < _nbLoops; ++l)
  {
    _loopCounts.push_back(std::max(loopPointCounts[l], 0));
    total += _loopCounts.back();
  }
  if (coordinates)
    _coordinates.assign(coordinates, coordinates + 3 * static_cast<std::size_t>(total));
  // Until told otherwise, each loop is one curve.
  int first = 0;
  for (int l = 0; l < _nbLoops; ++l)
  {
    _curves.push_back(Curve{l, 0, first, _loopCounts[static_cast<std::size_t>(l)], 1, nullptr});
    first += _loopCounts[static_cast<std::size_t>(l)];
  }
}

// Replaces the default of one curve per loop. Both per-curve arrays run on through the loops
// without restarting, and each loop's curve counts must add up to its point count: a loop of 8
// points may be split as 5 and 3, with curves starting at points 0 and 5.
HRESULT VyrQelMedialAxisComputation::AddBoundaryData(const int* loopSizes, const int* pointsPerCurve,
                                                     const int* orientations, const void* const* curves,
                                                     const void* const* /*vertices*/)
{
  if (!loopSizes || !pointsPerCurve)
    return E_INVALIDARG;
  std::vector<Curve> described;
  int first = 0;
  int k = 0;
  for (int l = 0; l < _nbLoops; ++l)
  {
    int points = 0;
    for (int j = 0; j < loopSizes[l]; ++j, ++k)
    {
      described.push_back(Curve{l, j, first + points, pointsPerCurve[k], orientations ? orientations[k] : 1,
                                curves ? curves[k] : nullptr});
      points += pointsPerCurve[k];
    }
    if (points != _loopCounts[static_cast<std::size_t>(l)])
      return E_INVALIDARG;
    first += points;
  }
  // The new description is swapped in only once every loop has matched, so a rejected call leaves
  // the previous curves in place.
  _curves.swap(described);
  return S_OK;
}

HRESULT VyrQelMedialAxisComputation::SetSimplification(int mode, double angle)
{
  // The angle is in degrees and is checked in both modes, though Compute uses it only in mode 1.
  // The negated range also refuses NaN.
  if (mode < 0 || mode > 1 || !(angle >= 0.0 && angle < 90.0))
    return E_INVALIDARG;
  _mode = mode;
  _angle = angle;
  return S_OK;
}

// On success the caller receives a skeleton allocated with new; on every failure return the
// pointer is null.
HRESULT VyrQelMedialAxisComputation::Compute(VyrQelMedialSkeleton*& skeleton)
{
  skeleton = nullptr;
  const int total = static_cast<int>(_coordinates.size() / 3);
  if (total < 3)
    return E_FAIL;

  // The plane of the boundary.
  VyrMathPlane plane;
  if (FAILED(VyrQelMath::ComputeMeanPlane(total, _coordinates.data(), nullptr, plane, nullptr)))
    return E_FAIL;
  const VyrMathVector u = plane.GetFirstDirection().Normalized();
  const VyrMathVector normal = plane.GetNormal();
  // Makes u, v and the normal a right-handed frame, which the left and right test on the boundary
  // pairs relies on.
  const VyrMathVector v = normal ^ u;
  const VyrMathVector origin = plane.GetOrigin().AsVector();

  // Sampling step.
  double length = 0.0;
  double extent = 0.0;
  // Sums the distances between points within each curve; a gap between the end of one curve and
  // the start of the next is not counted.
  for (const Curve& curve : _curves)
    for (int i = 0; i + 1 < curve.count; ++i)
      length += (VyrMathVector(&_coordinates[3 * static_cast<std::size_t>(curve.first + i + 1)]) -
                 VyrMathVector(&_coordinates[3 * static_cast<std::size_t>(curve.first + i)]))
                    .Norm();
  for (int i = 0; i < total; ++i)
    extent = std::max(extent, (VyrMathVector(&_coordinates[3 * static_cast<std::size_t>(i)]) - origin).Norm());
  // A quarter of the size, or a thousandth of twice the extent without one. The cap then coarsens
  // it: a length of 60 at size 0.04 would need 6000 steps of 0.01, so the step becomes 0.02.
  double step = _size > 0.0 ? _size / 4.0 : 2.0 * extent / 1000.0;
  if (length / step > kMaxSamples)
    step = length / kMaxSamples;
  // Also stops the case where all points coincide and no size is given, which makes the step zero.
  if (!(step > 0.0))
    return E_FAIL;
  const double same = 1.0e-12 * std::max(extent, 1.0);

  // Samples along every curve, in loop order, without repeated points.
  std::vector<Sample> samples;
  std::vector<double> curveLengths(_curves.size(), 0.0);
  // One entry more than there are loops, so that loop l always covers the samples from entry l up
  // to entry l + 1.
  std::vector<int> loopStart(static_cast<std::size_t>(_nbLoops) + 1, 0);
  for (int l = 0; l < _nbLoops; ++l)
  {
    loopStart[static_cast<std::size_t>(l)] = static_cast<int>(samples.size());
    for (std::size_t c = 0; c < _curves.size(); ++c)
    {
      const Curve& curve = _curves[c];
      if (curve.loop != l)
        continue;
      double along = 0.0;
      // Drops a point that repeats the previous sample of the same loop, such as a corner given by
      // both of its curves. The first curve to supply it keeps it, with its own abscissa.
      const auto add = [&](const VyrMathVector& p, double s) {
        if (!samples.empty() && static_cast<int>(samples.size()) > loopStart[static_cast<std::size_t>(l)] &&
            (samples.back().point - p).Norm() <= same)
          return;
        Sample sample;
        sample.point = p;
        const VyrMathVector d = p - origin;
        sample.u = d * u;
        sample.v = d * v;
        sample.h = d * normal;
        sample.loop = l;
        sample.curve = static_cast<int>(c);
        sample.abscissa = s;
        samples.push_back(sample);
      };
      for (int i = 0; i < curve.count; ++i)
      {
        const VyrMathVector p(&_coordinates[3 * static_cast<std::size_t>(curve.first + i)]);
        if (i > 0)
        {
          const VyrMathVector previous(&_coordinates[3 * static_cast<std::size_t>(curve.first + i - 1)]);
          const double segment = (p - previous).Norm();
          // Rounding up keeps every piece within the step: a segment of 2.5 at step 1 makes 3
          // pieces. Only the two inner points are added here, the end being added below. A
          // repeated input point gives 0 pieces.
          const int pieces = static_cast<int>(std::ceil(segment / step));
          for (int k = 1; k < pieces; ++k)
            add(previous + (p - previous) * (static_cast<double>(k) / pieces), along + segment * k / pieces);
          along += segment;
        }
        add(p, along);
      }
      curveLengths[c] = along;
    }
    // A closing point equal to the loop's first is dropped.
    const int start = loopStart[static_cast<std::size_t>(l)];
    if (static_cast<int>(samples.size()) - start > 1 &&
        (samples.back().point - samples[static_cast<std::size_t>(start)].point).Norm() <= same)
      samples.pop_back();
    // Numbered only now, because removing the closing point changes the loop's count.
    for (int i = start; i < static_cast<int>(samples.size()); ++i)
      samples[static_cast<std::size_t>(i)].indexInLoop = i - start;
  }
  loopStart[static_cast<std::size_t>(_nbLoops)] = static_cast<int>(samples.size());
  const int n = static_cast<int>(samples.size());
  if (n < 3)
    return E_FAIL;

  // Delaunay triangles in normalised plane coordinates.
  double uLow = samples[0].u, uHigh = uLow, vLow = samples[0].v, vHigh = vLow;
  for (const Sample& s : samples)
  {
    uLow = std::min(uLow, s.u);
    uHigh = std::max(uHigh, s.u);
    vLow = std::min(vLow, s.v);
    vHigh = std::max(vHigh, s.v);
  }
  // One scale for both axes keeps circles round; separate scales would move the circumcentres.
  const double scale = std::max(uHigh - uLow, vHigh - vLow);
  if (!(scale > 0.0))
    return E_FAIL;
  // Samples of a circle are cocircular, which leaves the Delaunay cavities to rounding: a tiny
  // repeatable jitter (a ten-millionth of the extent) settles them.
  std::vector<std::array<double, 2>> flat;
  flat.reserve(static_cast<std::size_t>(n) + 3);
  // The fixed seed makes equal input give equal output. The arithmetic wraps at 32 bits by design
  // of the unsigned type.
  std::uint32_t seed = 12345u;
  const auto jitter = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2^24 lie in [0, 1), so the offset lies in [-0.5e-7, 0.5e-7). It
    // affects only the flat copy, not the samples.
    return (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 1.0e-7;
  };
  for (const Sample& s : samples)
  {
    const double x = (s.u - uLow) / scale + jitter();
    const double y = (s.v - vLow) / scale + jitter();
    flat.push_back({x, y});
  }
  std::vector<Triangle> triangles = Delaunay(flat);

  // Inside the domain: an odd number of boundary crossings of a ray along +u.
  const auto inside = [&](double x, double y) {
    bool in = false;
    for (int l = 0; l < _nbLoops; ++l)
    {
      const int from = loopStart[static_cast<std::size_t>(l)], to = loopStart[static_cast<std::size_t>(l) + 1];
      for (int i = from; i < to; ++i)
      {
        const auto& a = flat[static_cast<std::size_t>(i)];
        const auto& b = flat[static_cast<std::size_t>(i + 1 < to ? i + 1 : from)];
        // Comparing one end strictly above with the other not above counts a vertex at ray height
        // once, and skips level edges, which would divide by zero.
        if ((a[1] > y) != (b[1] > y) && x < a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]))
          in = !in;
      }
    }
    return in;
  };
  const auto neighbours = [&](int a, int b) {
    const Sample& sa = samples[static_cast<std::size_t>(a)];
    const Sample& sb = samples[static_cast<std::size_t>(b)];
    if (sa.loop != sb.loop)
      return false;
    const int count = loopStart[static_cast<std::size_t>(sa.loop) + 1] - loopStart[static_cast<std::size_t>(sa.loop)];
    // The shorter way round the loop counts: samples 0 and 99 of 100 are 99 apart one way and 1
    // the other, hence neighbours.
    const int gap = std::abs(sa.indexInLoop - sb.indexInLoop);
    return std::min(gap, count - gap) <= 1;
  };

  // Skeleton points: the centres inside the domain whose two nearest boundary points face each other.
  const double minimumAngle = _mode == 1 ? (180.0 - 2.0 * _angle) * VyrDegreeToRadian : 0.0;
  std::vector<std::pair<int, int>> pairOf(triangles.size(), {-1, -1});
  std::vector<bool> kept(triangles.size(), false);
  for (std::size_t t = 0; t < triangles.size(); ++t)
  {
    const Triangle& tri = triangles[t];
    if (!inside(tri.cx, tri.cy))
      continue;
    double best = -1.0;
    // The three corners are equally far from the centre, so the pair is chosen by the widest angle
    // between them, which atan2 of the absolute cross product gives from 0 to pi.
    for (int k = 0; k < 3; ++k)
    {
      const int a = tri.corner[static_cast<std::size_t>(k)], b = tri.corner[static_cast<std::size_t>((k + 1) % 3)];
      const double ax = flat[static_cast<std::size_t>(a)][0] - tri.cx, ay = flat[static_cast<std::size_t>(a)][1] - tri.cy;
      const double bx = flat[static_cast<std::size_t>(b)][0] - tri.cx, by = flat[static_cast<std::size_t>(b)][1] - tri.cy;
      const double angle = std::atan2(std::abs(ax * by - ay * bx), ax * bx + ay * by);
      if (angle > best)
      {
        best = angle;
        pairOf[t] = {a, b};
      }
    }
    // When the widest pair consists of neighbouring samples, the centre faces a single spot of the
    // boundary, not two sides, and is dropped.
    kept[t] = !neighbours(pairOf[t].first, pairOf[t].second) && best >= minimumAngle;
  }

  // Links between kept triangles that share an edge.
  std::map<std::pair<int, int>, std::vector<int>> byEdge;
  for (std::size_t t = 0; t < triangles.size(); ++t)
    if (kept[t])
      for (int k = 0; k < 3; ++k)
      {
        const int a = triangles[t].corner[static_cast<std::size_t>(k)];
        const int b = triangles[t].corner[static_cast<std::size_t>((k + 1) % 3)];
        byEdge[{std::min(a, b), std::max(a, b)}].push_back(static_cast<int>(t));
      }
  std::vector<std::vector<int>> links(triangles.size());
  for (const auto& [edge, sharing] : byEdge)
    if (sharing.size() == 2)
    {
      links[static_cast<std::size_t>(sharing[0])].push_back(sharing[1]);
      links[static_cast<std::size_t>(sharing[1])].push_back(sharing[0]);
    }

  // Chains between nodes that are not simple links (ends and branch points), then closed cycles.
  std::map<std::pair<int, int>, bool> walked;
  std::vector<std::vector<int>> chains;
  // Follows links from one node through triangles with exactly two links until an end, a branch
  // point or the start is reached. A closed cycle therefore lists its starting triangle both first
  // and last.
  const auto walk = [&](int from, int next) {
    std::vector<int> chain{from};
    int previous = from, current = next;
    walked[{std::min(from, next), std::max(from, next)}] = true;
    while (true)
    {
      chain.push_back(current);
      const auto& around = links[static_cast<std::size_t>(current)];
      if (around.size() != 2 || current == from)
        break;
      const int following = around[0] == previous ? around[1] : around[0];
      const std::pair<int, int> key{std::min(current, following), std::max(current, following)};
      if (walked.count(key))
        break;
      walked[key] = true;
      previous = current;
      current = following;
    }
    chains.push_back(chain);
  };
  for (std::size_t t = 0; t < triangles.size(); ++t)
  {
    if (!kept[t] || links[t].size() == 2)
      continue;
    // A triangle without links still gives a chain, of a single point.
    if (links[t].empty())
      chains.push_back({static_cast<int>(t)});
    for (int next : links[t])
      if (!walked.count({std::min(static_cast<int>(t), next), std::max(static_cast<int>(t), next)}))
        walk(static_cast<int>(t), next);
  }
  // Runs second because the pass above has used up every link reachable from an end or a branch
  // point; those still unwalked belong to pure cycles, where any triangle can serve as the start.
  for (std::size_t t = 0; t < triangles.size(); ++t)
    if (kept[t] && links[t].size() == 2 &&
        !walked.count({std::min(static_cast<int>(t), links[t][0]), std::max(static_cast<int>(t), links[t][0])}))
      walk(static_cast<int>(t), links[t][0]);
  if (chains.empty())
    return E_FAIL;

  // The edges: lifted centres with their two boundary points, side 0 on the left.
  const auto centre = [&](int t) {
    const Triangle& tri = triangles[static_cast<std::size_t>(t)];
    double h = 0.0;
    for (int corner : tri.corner)
      h += samples[static_cast<std::size_t>(corner)].h;
    return origin + (tri.cx * scale + uLow) * u + (tri.cy * scale + vLow) * v + (h / 3.0) * normal;
  };
  const auto describe = [&](VyrQelMedialBoundaryPoint::Side& side, const BoundaryFoot& foot) {
    const Curve& curve = _curves[static_cast<std::size_t>(foot.curve)];
    foot.point.GetCoord(side.Point);
    side.Curve = curve.curve;
    side.Loop = curve.loop;
    side.LoopPosition = curve.position;
    // Abscissas follow the loop, so a curve with orientation below 1 is measured from its other
    // end: 3 along a length of 10 becomes 7. Without a curve the parameter is left alone.
    if (curve.curve)
      side.Parameter = curve.orientation < 1
                           ? curveLengths[static_cast<std::size_t>(foot.curve)] - foot.abscissa
                           : foot.abscissa;
  };
  auto* result = new VyrQelMedialSkeleton;
  for (const std::vector<int>& chain : chains)
  {
    std::vector<VyrMathVector> centres;
    centres.reserve(chain.size());
    for (int t : chain)
      centres.push_back(centre(t));
    VyrQelMedialSkeleton::Edge edge;
    for (std::size_t i : KeptAlongChain(centres, _size))
    {
      const int t = chain[i];
      const VyrMathVector& c = centres[i];
      // Taken from the previous to the next centre of the full chain, not of the thinned one, and
      // one-sided at the ends. A single-point chain gives a zero vector, and the pair then keeps
      // its order.
      const VyrMathVector direction = centres[std::min(i + 1, chain.size() - 1)] - centres[i > 0 ? i - 1 : 0];
      VyrQelMedialBoundaryPoint point;
      c.GetCoord(point.AxisPoint);
      int sides[2] = {pairOf[static_cast<std::size_t>(t)].first, pairOf[static_cast<std::size_t>(t)].second};
      const VyrMathVector toFirst = samples[static_cast<std::size_t>(sides[0])].point - c;
      // A positive triple product puts the first boundary point on the left, seen with the normal
      // pointing at the viewer: direction u and offset v give u ^ v, which is the normal.
      if (((direction ^ toFirst) * normal) < 0.0)
        std::swap(sides[0], sides[1]);
      for (int s = 0; s < 2; ++s)
      {
        const Sample& sample = samples[static_cast<std::size_t>(sides[s])];
        // Sampled at a size, a point faces the nearest points of its two sides; without one, the
        // boundary samples themselves.
        describe(point.Sides[s], _size > 0.0
                                     ? NearestOnBoundary(samples, loopStart, curveLengths, sides[s], c)
                                     : BoundaryFoot{sample.point, sample.curve, sample.abscissa});
      }
      edge.coordinates.insert(edge.coordinates.end(), {c.GetX(), c.GetY(), c.GetZ()});
      edge.points.push_back(point);
      edge.reached.push_back(2);
    }
    result->AddEdge(std::move(edge));
  }
  skeleton = result;
  return S_OK;
}
