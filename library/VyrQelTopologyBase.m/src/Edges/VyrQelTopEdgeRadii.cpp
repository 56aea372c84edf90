// Radii of curvature of the edge's polyline, its nodes, and the smoothing of a new polyline's ends.
#include "VyrQelTopEdge.h"

#include "VyrHandOut.h"
#include "VyrMathPoint.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdgeRadiiSamples.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPolylineGapWalk.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Multiplied by the scale factor of the specifications before use, so the tolerance given to
// ComputeRadius follows the size of the model.
constexpr double kRadiusToleranceOfScale = 1e-6;
constexpr double kTinyOfScale = 1e-10;
// Bounds the widening in GetRadius, which could otherwise repeat without end on an interval that
// already covers the edge.
constexpr int kRadiusRetries = 5;

// The radii of the inner points of a polyline, with the ratios (running length over length) and the
// points of the ones that have a radius; a polyline of two points gives its two ends, of no radius.
VyrQelTopEdgeRadiiSamples RadiiOfPolyline(const std::vector<double>& xyz, double length, double tolerance)
{
  VyrQelTopEdgeRadiiSamples samples;
  const int n = static_cast<int>(xyz.size() / 3);
  // Two points have no inner point to measure, so both ends are reported with DBL_MAX, which
  // stands for a straight piece.
  if (n == 2)
  {
    samples.Add(DBL_MAX, 0.0, &xyz[0]);
    samples.Add(DBL_MAX, 1.0, &xyz[3]);
    return samples;
  }
  double running = 0.0;
  // The radius at a point needs both neighbours, so the first and last points give none. Five
  // points yield at most three samples.
  for (int i = 1; i + 1 < n; ++i)
  {
    const double* p = &xyz[3 * i];
    const double radius = VyrQelMath::ComputeRadius(p - 3, p, p + 3, tolerance, nullptr);
    if (radius < 0.0)
      continue;
    running += VyrMathPoint(p - 3).DistanceTo(p);
    samples.Add(radius, running / length, p);
  }
  return samples;
}
}  // namespace

HRESULT VyrQelTopEdge::ComputeRadii(int& count, double*& radii, double*& ratios, double*& points,
                                    unsigned char) const
{
  // The outputs are cleared before the first test so that a caller may free the arrays whatever
  // the result.
  count = 0;
  radii = ratios = points = nullptr;
  const VyrQelTopManager* manager = GetTopManager();
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  const double length = GetLengthOnTess();
  if (!specifications || !_CurveOnSupport || length < DBL_EPSILON || _CurveOnSupport->GetNumberOfPoints() < 2)
    return VYR_FAIL("no specifications or curve, or the edge is too short or has under two points");
  double* compacted = nullptr;
  const int n = _CurveOnSupport->GetCompactedCoordinates(compacted, nullptr);
  // Takes ownership before the count is tested, so the early return below releases the array as
  // well.
  const std::unique_ptr<double[]> owned(compacted);
  // Tested again although the curve has two points or more, because compacting may leave fewer.
  if (n < 2)
    return VYR_FAIL("the curve on the support gives under two compacted points");
  const std::vector<double> xyz(compacted, compacted + 3 * n);
  return RadiiOfPolyline(xyz, length, kRadiusToleranceOfScale * specifications->GetScaleFactor())
      .HandOut(count, radii, ratios, points);
}

// Both count and ratios are input and output: they bring the positions to measure and return those
// that were kept, in the caller's own array. The radii and points are new arrays for the caller to
// free.
HRESULT VyrQelTopEdge::ComputeRadiiFromAbs(int& count, double*& ratios, double*& radii, double*& points,
                                           unsigned char) const
{
  radii = points = nullptr;
  const VyrQelTopManager* manager = GetTopManager();
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  const double length = GetLengthOnTess();
  // The last test rejects a length so small, about 1.1e-16 or less, that adding it to 1 changes
  // nothing. It also keeps the later division by the length meaningful.
  if (!specifications || !_CurveOnSupport || !ratios || count < 2 || length + 1.0 == 1.0)
    return E_FAIL;
  std::vector<double> xyz(static_cast<std::size_t>(3 * count));
  for (int i = 0; i < count; ++i)
  {
    int segment = 0;
    // Ratios outside 0 to 1 are measured at the nearer end: 1.2 is read at the full length.
    _CurveOnSupport->GetCoorOnTess(std::clamp(length * ratios[i], 0.0, length), segment, &xyz[3 * i]);
  }
  const VyrQelTopEdgeRadiiSamples kept =
      RadiiOfPolyline(xyz, length, kRadiusToleranceOfScale * specifications->GetScaleFactor());
  if (FAILED(VyrHandOut(kept.radii, radii)) || FAILED(VyrHandOut(kept.points, points)))
  {
    // The radii may already have been handed out when the points fail, so they are released here
    // and neither array reaches the caller.
    std::free(radii);
    radii = points = nullptr;
    return E_OUTOFMEMORY;
  }
  // The ratios of the kept points go back from the start; two positions are both ends of a straight
  // piece and stay as they were asked, like the points measured at them.
  if (count > 2)
    std::copy(kept.ratios.begin(), kept.ratios.end(), ratios);
  count = kept.Count();
  return S_OK;
}

// Gives the smallest, largest and mean radius of the polyline between two abscissas. DBL_MAX
// stands for straight: with S_OK when the curve has two points, with S_FALSE when the interval
// still yields two after widening.
HRESULT VyrQelTopEdge::GetRadius(double fromAbscissa, double toAbscissa, double& minimum, double& maximum,
                                 double& mean) const
{
  // Starting values that the first radius found replaces; on a failure they are what the caller
  // receives.
  minimum = DBL_MAX;
  maximum = -DBL_MAX;
  mean = 0.0;
  const VyrQelTopManager* manager = GetTopManager();
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  const double length = GetLengthOnTess();
  if (!specifications || !_CurveOnSupport || length <= DBL_EPSILON || fromAbscissa < 0.0 || toAbscissa > length ||
      _CurveOnSupport->GetNumberOfPoints() < 2)
    return VYR_FAIL("no specifications or curve, no length, or the abscissas leave the edge");
  if (_CurveOnSupport->GetNumberOfPoints() == 2)
  {
    minimum = maximum = mean = DBL_MAX;
    return S_OK;
  }
  const double scale = specifications->GetScaleFactor();
  double* xyz = nullptr;
  int n = 0;
  for (int attempt = 0; attempt < kRadiusRetries; ++attempt)
  {
    // The array of the previous attempt is released before a new one is asked for; the last one
    // passes to the owner after the loop.
    delete[] xyz;
    xyz = nullptr;
    n = _CurveOnSupport->GetCoordinates(fromAbscissa, toAbscissa, xyz, scale, -1.0);
    if (n >= 3)
      break;
    // Widens an interval too short to hold three points: 10 to 11 becomes 9 to 12.1, then 8.1 to
    // 13.31, within the edge. A start at 0 stays there.
    fromAbscissa = std::max(0.0, 0.9 * fromAbscissa);
    toAbscissa = std::min(length, 1.1 * toAbscissa);
  }
  const std::unique_ptr<double[]> owned(xyz);
  if (n < 2)
    return VYR_QEL_LOG_ERROR("Invalid number of points", E_FAIL);
  if (n == 2)
  {
    minimum = maximum = mean = DBL_MAX;
    return S_FALSE;
  }
  double sum = 0.0;
  int added = 0;
  for (int i = 1; i + 1 < n; ++i)
  {
    const double radius =
      VyrQelMath::ComputeRadius(&xyz[3 * i - 3], &xyz[3 * i], &xyz[3 * i + 3], kRadiusToleranceOfScale * scale, nullptr);
    if (radius < 0.0)
      continue;
    minimum = std::min(minimum, radius);
    maximum = std::max(maximum, radius);
    // Once the sum has reached DBL_MAX, further radii are neither added nor counted, so two
    // unbounded ones can't overflow to infinity. Minimum and maximum still take them in.
    if (sum < DBL_MAX)
    {
      sum += radius;
      ++added;
    }
  }
  if (added == 0)
    return VYR_FAIL("no point between the abscissas gave a radius");
  mean = sum / added;
  return S_OK;
}

HRESULT VyrQelTopEdge::GetCurveRadius(double fromAbscissa, double toAbscissa, double& minimum, double& maximum,
                                      double& mean) const
{
  return GetRadius(fromAbscissa, toAbscissa, minimum, maximum, mean);
}

// Returns the smaller mean radius over the larger, between 0 and 1, or -1 when the edge or its
// sides don't allow a comparison. inverted stays 0 in the failing cases.
double VyrQelTopEdge::GetCurvatureRatio(double limit, double threshold, unsigned char& inverted)
{
  inverted = 0;
  if (limit < 0.0 || threshold < 0.0 || !IsActive() || !IsExternal())
    return -1.0;
  // The mean radius across the edge on each side, capped at the limit; the signs of the sides that
  // curve tighter than the threshold tell whether the faces bend opposite ways.
  double kept[2] = {0.0, 0.0};
  int answers = 0;
  int firstSign = 0;
  bool opposite = false;
  VyrQelTopEdgeUseIterator uses(this, 1, nullptr);
  for (VyrQelTopEdgeUse* use = uses.Next(); use; use = uses.Next())
  {
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    unsigned char consistent = 0;
    if (FAILED(use->GetPerRadii(minimum, maximum, mean, consistent, 0, 1e10)))
      continue;
    // Capping keeps a flat side from drowning the ratio: means of 2 and -8 give 2 / 8 = 0.25 with
    // a limit of 100, but 2 / 5 = 0.4 with a limit of 5.
    if (answers < 2)
      kept[answers] = std::min(std::fabs(mean), limit);
    ++answers;
    if (std::fabs(maximum) < threshold)
    {
      const int sign = maximum < 0.0 ? -1 : 1;
      if (firstSign == 0)
        firstSign = sign;
      else
        opposite = sign != firstSign;
    }
  }
  // Further answers are counted but not stored, so an edge with three answering sides is refused
  // here rather than judged on its first two.
  if (answers != 2)
    return -1.0;
  inverted = opposite ? 1 : 0;
  const double larger = std::max(kept[0], kept[1]);
  // Two sides of the same (zero) radius are alike.
  return larger > 0.0 ? std::min(kept[0], kept[1]) / larger : 1.0;
}

namespace
{
// Whether the two sides of an edge bend the opposite ways: the signs of the radii of the sides that
// bend tighter than the threshold. 1 opposite, -1 alike, 0 with fewer than two such sides.
class InversionVote
{
public:
  void Add(double tested, double signed_, double threshold)
  {
    // A side that bends no tighter than the threshold casts no vote. With a threshold of 5, radii
    // -2 and 3 answer 1, 2 and 3 answer -1, and -2 and 8 leave a single vote and answer 0.
    if (tested >= threshold)
      return;
    const int sign = signed_ < 0.0 ? -1 : 1;
    // The answer is settled by the second vote; later ones only raise the count.
    if (_count == 0)
      _first = sign;
    else if (_count == 1)
      _answer = sign != _first ? 1 : -1;
    ++_count;
  }
  int Answer() const { return _count >= 2 ? _answer : 0; }

private:
  int _count = 0;
  int _first = 0;
  int _answer = 0;
};
}  // namespace

// Here the radius furthest along the scale, maximum, gives both the size tested and the sign. A
// side whose radii can't be computed does not vote, which leaves the answer at 0.
int VyrQelTopEdge::IsCurvatureInverted(double threshold) const
{
  constexpr double kRadiusCap = 1e10;
  if (GetNumberOfEdgeUse() > 2)
    return 0;
  InversionVote vote;
  for (VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
  {
    double minimum = 0.0;
    double maximum = 0.0;
    double mean = 0.0;
    unsigned char consistent = 0;
    if (SUCCEEDED(use->GetPerRadii(minimum, maximum, mean, consistent, 0, kRadiusCap)))
      vote.Add(std::fabs(maximum), maximum, threshold);
  }
  return vote.Answer();
}

int VyrQelTopEdge::IsCurvatureInverted(double fromAbscissa, double toAbscissa, double threshold,
                                       int useLargest) const
{
  constexpr int kFewestSamples = 3;
  const VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  const double length = GetLengthOnTess();
  // The abscissas are checked one by one against the edge and not against each other. More than
  // two uses have no pair of sides to compare, so the answer is 0.
  if (!specifications || !_CurveOnSupport || length <= DBL_EPSILON || fromAbscissa < 0.0 || fromAbscissa > length ||
      toAbscissa < 0.0 || toAbscissa > length || GetNumberOfEdgeUse() > 2)
    return 0;
  const double size = specifications->GetMaxSize();
  // One sample per mesh size along the whole edge, rounded, and at least three: length 10 with
  // size 2 gives 5, length 1 gives 3. A size of zero or less also gives 3.
  const int samples = std::max(size > 0.0 ? static_cast<int>(length / size + 0.5) : 0, kFewestSamples);
  InversionVote vote;
  for (VyrQelTopEdgeUse* use = _FirstUse; use; use = use->GetNextRadial())
  {
    double first = 0.0;
    double second = 0.0;
    double mean = 0.0;
    unsigned char consistent = 0;
    if (FAILED(use->GetPerRadiiOnTess(samples, fromAbscissa, toAbscissa, first, second, mean, consistent)))
      continue;
    // useLargest makes the test stricter, but the sign still comes from the second radius. With
    // -20 and 3 and a threshold of 10, the side votes without it and abstains with it.
    const double tested = useLargest ? std::max(std::fabs(first), std::fabs(second)) : std::fabs(second);
    vote.Add(tested, second, threshold);
  }
  return vote.Answer();
}

HRESULT VyrQelTopEdge::GetTessNodesRelAbscissa(int& count, double*& ratios, double*& points) const
{
  count = 0;
  ratios = points = nullptr;
  if (!_CurveOnSupport)
    return VYR_FAIL("the edge has no curve on the support");
  int n = _CurveOnSupport->GetNumberOfPoints();
  // Room for at least one point keeps the data pointer usable when the curve has none.
  std::vector<double> coordinates(static_cast<std::size_t>(3 * std::max(n, 1)));
  for (int i = 0; i < n; ++i)
    _CurveOnSupport->GetCoordinatesAt(i, &coordinates[3 * i]);
  double* xyz = coordinates.data();
  const HRESULT filtered = VyrQelMath::FilterCoordinates(n, xyz);
  const double length = GetLengthOnTess();
  // The filter's own error is passed on; too few points or no length give E_FAIL. The length is
  // divided by below, so it must be ruled out here.
  if (FAILED(filtered) || n < 2 || length < DBL_EPSILON)
    return FAILED(filtered) ? filtered : E_FAIL;
  std::vector<double> nodeRatios;
  std::vector<double> nodePoints;
  double running = 0.0;
  for (int i = 0; i < n; ++i)
  {
    const double step = i == 0 ? 0.0 : std::max(0.0, VyrMathPoint(&xyz[3 * i - 3]).DistanceTo(&xyz[3 * i]));
    running += step;
    // A node that coincides with the one before it is dropped; the first node is kept and has
    // ratio 0.
    if (i > 0 && step < DBL_EPSILON)
      continue;
    // The summed steps can exceed the edge's length by rounding, so the ratio is held within 0 and
    // 1.
    nodeRatios.push_back(std::clamp(running / length, 0.0, 1.0));
    nodePoints.insert(nodePoints.end(), &xyz[3 * i], &xyz[3 * i] + 3);
  }
  if (FAILED(VyrHandOut(nodeRatios, ratios)) || FAILED(VyrHandOut(nodePoints, points)))
  {
    std::free(ratios);
    ratios = points = nullptr;
    return E_OUTOFMEMORY;
  }
  // Set only after both arrays are handed out, so a failure leaves the count at 0.
  count = static_cast<int>(nodeRatios.size());
  return S_OK;
}

namespace
{
double Cosine(const double* origin, const double* p, const double* q, double tiny, bool& defined)
{
  const double a[3] = {p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]};
  const double b[3] = {q[0] - origin[0], q[1] - origin[1], q[2] - origin[2]};
  const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  // An arm no longer than tiny has no direction. Callers must test defined first, because the 0.0
  // returned in that case would pass their check against -0.5.
  defined = la > tiny && lb > tiny;
  return defined ? (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb) : 0.0;
}

// Moves the inserted points of one end onto the support, from the one next to the vertex on; a
// located point farther than twice the gap stops the relocation (with locate mode 1).
bool Relocate(double* polyline, const VyrQelTopVertex& vertex, int first, int last, int step, double gap,
              int locateMode)
{
  // One copy of the vertex's point serves the whole walk and is carried from one inserted point to
  // the next, which is why the walk has to start beside the vertex.
  VyrQel2DPointOnSupport point(*vertex.GetPointOnSupport());
  for (int i = first; step > 0 ? i <= last : i >= last; i += step)
  {
    double* p = polyline + 3 * i;
    point.SetCoordinates(p);
    point.LocateOnSupport(nullptr, locateMode, 0, nullptr);
    double located[3];
    point.GetCoordinates(located);
    // The stray point keeps its coordinates while those before it stay moved. With a gap of 0.5, a
    // located point more than 1 away ends the walk.
    if (locateMode == 1 && VyrMathPoint(located).DistanceTo(p) > 2.0 * gap)
      return false;
    std::copy(located, located + 3, p);
  }
  return true;
}
}  // namespace

// Expects the vertices at both ends of the polyline, then insertedPerEnd points beside each, then
// the points between. With 12 points and 2 per end, these are 0 and 11, 1 to 2 and 9 to 10, and 3
// to 8. The number of points does not change.
HRESULT VyrQelTopEdge::ModifyTessellationOnEntremities(VyrQelTopEdge* edge, double* polyline, int count,
                                                       int insertedPerEnd, int, int, double startGap, double endGap,
                                                       int locateMode, double scaleFactor, double minimumGap,
                                                       int strict)
{
  if (!edge)
    return E_INVALIDARG;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetVertices(start, end);
  if (!start || !end)
    return VYR_FAIL("the edge has no start or end vertex");
  const int m = insertedPerEnd;
  const double tiny = kTinyOfScale * scaleFactor;
  double target[3];

  // Each end is treated only if its gap exceeds the minimum; the two are independent.
  if (startGap > minimumGap)
  {
    const int firstCad = m + 1;
    const VyrQelTopPolylineGapWalk walk =
        VyrQelTopWalkToGap(polyline, firstCad, 1, count - 1, startGap, minimumGap, tiny);
    const int reachedMinimum = walk.reachedMinimum;
    int position = walk.found;
    std::copy(walk.target, walk.target + 3, target);
    if (position < 0)
    {
      // When the walk finds no position, the target becomes the last point. On a loop the position
      // is set to 0, which switches the rewriting below off.
      position = edge->IsLoop() ? 0 : count - 1;
      std::copy(polyline + 3 * (count - 1), polyline + 3 * count, target);
    }
    bool defined = false;
    const double cosine = reachedMinimum >= 0 ? Cosine(polyline + 3 * firstCad, polyline + 3 * reachedMinimum,
                                                        polyline, tiny, defined)
                                              : 0.0;
    // A cosine of -0.5 or more means that the polyline turns at the first inner point by an angle
    // of 120 degrees or sharper; a nearly straight passage has a cosine near -1 and is left alone.
    if (defined && cosine >= -0.5 && position != 0)
    {
      // Points the gap has swallowed are stacked on the target rather than removed, so the indices
      // of the rest hold.
      for (int i = firstCad; i < position; ++i)
        std::copy(target, target + 3, polyline + 3 * i);
      // Spaces the inserted points evenly between vertex and target: with three of them, a vertex
      // at 0 and a target at 8, they land at 2, 4 and 6.
      for (int i = 1; i <= m; ++i)
        for (int k = 0; k < 3; ++k)
          polyline[3 * i + k] = polyline[k] + static_cast<double>(i) / (m + 1) * (target[k] - polyline[k]);
    }
    // Runs even when the points were not respaced, so that the inserted ones are brought onto the
    // support in both cases.
    Relocate(polyline, *start, 1, m, 1, startGap, locateMode);
  }

  if (endGap > minimumGap)
  {
    const int lastCad = count - m - 2;
    const double degenerate = strict ? std::max(tiny, scaleFactor * 1e-10) : tiny;
    const VyrQelTopPolylineGapWalk walk =
        VyrQelTopWalkToGap(polyline, lastCad, -1, 0, endGap, minimumGap, degenerate);
    const int reachedMinimum = walk.reachedMinimum;
    int position = walk.found;
    std::copy(walk.target, walk.target + 3, target);
    if (position < 0)
    {
      VyrQelTopVertex* currentStart = nullptr;
      VyrQelTopVertex* currentEnd = nullptr;
      edge->GetCurrentVertices(currentStart, currentEnd);
      // An edge closed on its current vertices gets position 0, which again switches the rewriting
      // off; otherwise the stacking stops before point 1.
      position = currentStart != currentEnd ? 1 : 0;
      std::copy(polyline, polyline + 3, target);
    }
    bool defined = false;
    const double* endVertex = polyline + 3 * (count - 1);
    const double cosine = reachedMinimum >= 0 ? Cosine(polyline + 3 * lastCad, polyline + 3 * reachedMinimum,
                                                        endVertex, tiny, defined)
                                              : 0.0;
    if (defined && cosine >= -0.5 && position != 0)
    {
      for (int i = lastCad; i > position; --i)
        std::copy(target, target + 3, polyline + 3 * i);
      // Counts back from the end vertex, so q = 1 is the point next to it and the spacing mirrors
      // that of the start.
      for (int q = 1; q <= m; ++q)
        for (int k = 0; k < 3; ++k)
          polyline[3 * (count - 1 - q) + k] =
            endVertex[k] + static_cast<double>(q) / (m + 1) * (target[k] - endVertex[k]);
    }
    if (!Relocate(polyline, *end, count - 2, count - m - 1, -1, endGap, locateMode))
      return S_OK;
  }
  return S_OK;
}
