// Offsets on the support: one node of a polyline moved aside along the support, whole offset curves
// with their spikes and short notches removed, and normalised abscissas of points along a curve.
#include "VyrQelTessCurveServices.h"

#include "VyrMathVector.h"
#include "VyrQel1DPointOnSupport.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelSort.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kEpsilon = DBL_EPSILON;
constexpr double kFlipped = -0.707;         // a normal this much against the previous one is flipped
constexpr double kSkewNormal = 0.02;        // segment normals this close to perpendicular are kept
constexpr double kLimitFacing = 0.001;      // below this the limit's normal does not scale the offset
constexpr double kStraightDrift = 0.5;      // of the offset: a move this far from the straight offset is redone
constexpr int kCorrections = 5;
constexpr double kNodeTolerance = 0.001;    // distance tolerance of the offset of a curve's node
constexpr double kCorner = -0.707;          // cosine between the segments of a node: above it, a corner
constexpr double kTurnBack = 0.996;
constexpr double kEndSpike = -0.95;
constexpr double kEndSharpSpike = -0.996;
constexpr double kEndRatio = 10.0;
constexpr double kEndSharpRatio = 50.0;
constexpr int kBoundaryHalvings = 10;

VyrMathVector ToVector(const double* xyz)
{
  return {xyz[0], xyz[1], xyz[2]};
}

VyrMathVector Unit(const VyrMathVector& v)
{
  return v.Normalized();
}

VyrMathVector Coordinates(const VyrQelPointOnSupport& point)
{
  return ToVector(point.GetCoordinates());
}

// Gives xyz to the point and locates it, keeping the point's coordinates where the support puts them.
VyrMathVector Locate(VyrQelPointOnSupport& point, const VyrMathVector& xyz)
{
  point.SetCoordinates(xyz.Data());
  point.LocateOnSupport(nullptr, 0);
  return Coordinates(point);
}

VyrMathVector DirectionOf(const VyrQelPointOnSupport& point)
{
  double direction[3] = {0.0, 0.0, 0.0};
  point.EvalDirection(direction);
  return ToVector(direction);
}

// A 2D working point that starts its searches from the location of `from`.
VyrQel2DPointOnSupport WorkingPoint(const VyrQelPointOnSupport* from)
{
  VyrQel2DPointOnSupport work;
  work.CopyLocation(from, 1);
  return work;
}

// The cosine between the two segments of node i, or 2 when either segment has no length.
double NodeCosine(const std::vector<VyrMathVector>& p, std::size_t i)
{
  const VyrMathVector u = p[i - 1] - p[i];
  const VyrMathVector v = p[i + 1] - p[i];
  if (u.Norm() < kEpsilon || v.Norm() < kEpsilon)
    return 2.0;
  return Unit(u) * Unit(v);
}

// Inner nodes where a segment has no length or the polyline turns by more than about 45 degrees.
std::vector<std::size_t> Corners(const std::vector<VyrMathVector>& p)
{
  std::vector<std::size_t> corners;
  for (std::size_t i = 1; i + 1 < p.size(); ++i)
    if (NodeCosine(p, i) > kCorner)
      corners.push_back(i);
  return corners;
}

bool IsSpike(const std::vector<VyrMathVector>& p, std::size_t i, bool endRules)
{
  const std::size_t k = p.size();
  const VyrMathVector u = p[i - 1] - p[i];
  const VyrMathVector v = p[i + 1] - p[i];
  const double nu = u.Norm();
  const double nv = v.Norm();
  if (nu < kEpsilon || nv < kEpsilon)
    return true;
  const double c = Unit(u) * Unit(v);
  const bool first = i == 1;
  const bool last = i == k - 2;
  if (c > kCorner)
  {
    if (c >= kTurnBack || first || last)
      return true;
    if (i >= 2 && i + 2 < k)
    {
      // An isolated zigzag between two straight neighbours.
      const VyrMathVector w = p[i - 2] - p[i];
      const VyrMathVector z = p[i + 2] - p[i];
      if (w.Norm() >= kEpsilon && z.Norm() >= kEpsilon && Unit(w) * Unit(z) <= kCorner)
        return true;
    }
    return false;
  }
  if (!endRules)
    return false;
  const bool uneven = (first && nv > kEndRatio * nu) || (last && nu > kEndRatio * nv);
  const bool veryUneven = (first && nv > kEndSharpRatio * nu) || (last && nu > kEndSharpRatio * nv);
  return (uneven && c > kEndSpike) || (veryUneven && c > kEndSharpSpike);
}

// Removes spikes until a full scan removes nothing; the ends stay.
void RemoveSpikes(std::vector<VyrMathVector>& p, bool endRules)
{
  bool removed = true;
  while (removed && p.size() >= 3)
  {
    removed = false;
    for (std::size_t i = 1; i + 1 < p.size(); ++i)
      if (IsSpike(p, i, endRules))
      {
        p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
        break;
      }
  }
}

// Replaces each run between two consecutive corners that is shorter than minLength by one point at
// the middle of its corners. The corners are those of the polyline before any collapse; a pair whose
// corners were already taken by an earlier run is left as it is.
void CollapseShortRuns(std::vector<VyrMathVector>& p, double minLength)
{
  const std::vector<std::size_t> corners = Corners(p);
  if (corners.size() < 2)
    return;
  const std::size_t k = p.size();
  std::vector<bool> keep(k, true);
  std::vector<VyrMathVector> moved = p;
  std::size_t lastTaken = 0;
  for (std::size_t c = 0; c + 1 < corners.size(); ++c)
  {
    const std::size_t a = corners[c];
    const std::size_t b = corners[c + 1];
    if (lastTaken && a <= lastTaken)
      continue;
    double length = 0.0;
    for (std::size_t i = a; i < b; ++i)
      length += (p[i + 1] - p[i]).Norm();
    if (length >= minLength)
      continue;
    std::size_t from = a;
    for (int extension = 0; extension < 2; ++extension)
      if (from > 1 && (p[from - 1] - p[from]).Norm() < minLength && (!lastTaken || from - 1 > lastTaken))
        --from;
    std::size_t to = b;
    for (int extension = 0; extension < 2; ++extension)
      if (to < k - 2 && (p[to + 1] - p[to]).Norm() < minLength)
        ++to;
    moved[from] = (p[a] + p[b]) * 0.5;
    for (std::size_t i = from + 1; i <= to; ++i)
      keep[i] = false;
    lastTaken = to;
  }
  std::vector<VyrMathVector> kept;
  for (std::size_t i = 0; i < k; ++i)
    if (keep[i])
      kept.push_back(moved[i]);
  p = std::move(kept);
}

// Whether one of the listed abscissas (start, corners, end) is closer than offset to the next one.
bool HasCloseCorners(const std::vector<VyrMathVector>& p, const std::vector<double>& abscissas, double offset)
{
  std::vector<double> marks{0.0};
  for (std::size_t i : Corners(p))
    marks.push_back(abscissas[i]);
  marks.push_back(abscissas.back());
  for (std::size_t i = 1; i < marks.size(); ++i)
    if (marks[i] - marks[i - 1] < offset)
      return true;
  return false;
}

// The offset loop of a curve: accepted and refused nodes, with the boundary of each refused stretch
// found by halving the segment that crosses it.
struct OffsetWalk
{
  VyrQelPointOnSupport* location;
  int side;
  VyrQelTessCurve* limitCurve;
  VyrQelPointOnSupport* limitPoint;
  unsigned char allowReverse;
  int mode;
  double offset;
  double normal[3] = {0.0, 0.0, 0.0};
  unsigned char reversed = 0;
  std::vector<VyrMathVector> points;

  HRESULT Offset(const VyrMathVector& p, const VyrMathVector* previous, const VyrMathVector* next, double& o,
                 VyrMathVector& result, double* carried)
  {
    double xyz[3];
    const HRESULT hr = VyrQelTessCurveServices::ComputeOffsetPoint(
      p.Data(), previous ? previous->Data() : nullptr, next ? next->Data() : nullptr, location, side,
      kNodeTolerance, limitCurve, limitPoint, allowReverse, o, xyz, carried, mode);
    result = ToVector(xyz);
    return hr;
  }

  static bool Reaches(const VyrMathVector& p, const VyrMathVector& o, double offset)
  {
    return (p - o).Norm() >= offset - kNodeTolerance || offset <= 0.0;
  }

  // The offset of the last reachable point between the nodes a and b (in curve order), one
  // accepted and the other refused.
  bool Boundary(VyrMathVector a, VyrMathVector b, bool aAccepted, VyrMathVector& found)
  {
    bool any = false;
    for (int halving = 0; halving < kBoundaryHalvings; ++halving)
    {
      const VyrMathVector middle = (a + b) * 0.5;
      double o = offset;
      double carried[3] = {normal[0], normal[1], normal[2]};
      VyrMathVector result;
      if (FAILED(Offset(middle, &a, &b, o, result, carried)))
        break;
      const bool reached = (middle - result).Norm() >= o - kNodeTolerance;
      if (reached)
      {
        found = result;
        any = true;
      }
      (reached == aAccepted ? a : b) = middle;
    }
    return any;
  }

  void Run(const std::vector<VyrMathVector>& p, bool closed)
  {
    const std::size_t k = p.size();
    int state = 0;
    for (std::size_t i = 0; i < k; ++i)
    {
      const VyrMathVector* previous = i > 0 ? &p[i - 1] : (closed ? &p[k - 2] : nullptr);
      const VyrMathVector* next = i + 1 < k ? &p[i + 1] : (closed ? &p[1] : nullptr);
      double o = offset;
      VyrMathVector result;
      if (FAILED(Offset(p[i], previous, next, o, result, normal)))
        continue;
      if (o < 0.0)
        reversed = 1;
      if (Reaches(p[i], result, o))
      {
        VyrMathVector found;
        if (state == -1 && o > 0.0 && Boundary(p[i - 1], p[i], /*aAccepted=*/false, found))
          points.push_back(found);
        points.push_back(result);
        state = 1;
      }
      else
      {
        VyrMathVector found;
        if (state == 1 && Boundary(p[i - 1], p[i], /*aAccepted=*/true, found))
          points.push_back(found);
        state = -1;
      }
    }
  }
};
}  // namespace

HRESULT VyrQelTessCurveServices::ComputeOffsetPoint(const double* p, const double* previous, const double* next,
                                                    VyrQelPointOnSupport* location, int side, double tolerance,
                                                    VyrQelTessCurve* limitCurve, VyrQelPointOnSupport* limitPoint,
                                                    unsigned char allowReverse, double& offset, double* result,
                                                    double* normal, int mode)
{
  result[0] = result[1] = result[2] = DBL_MAX;
  if (!p || !location || (!previous && !next) || offset <= 0.0)
    return E_INVALIDARG;
  const VyrMathVector point = ToVector(p);

  // The normal of the support at the node, kept on the side of the preceding one.
  Locate(*location, point);
  VyrMathVector n = Unit(DirectionOf(*location));
  VyrMathVector na = n;
  VyrMathVector nb = n;
  if (mode > 0)
  {
    VyrQel2DPointOnSupport a = WorkingPoint(location);
    VyrQel2DPointOnSupport b = WorkingPoint(location);
    Locate(a, previous ? ToVector(previous) : point);
    Locate(b, next ? ToVector(next) : point);
    na = DirectionOf(a);
    nb = DirectionOf(b);
  }
  const VyrMathVector given = ToVector(normal);
  if (given.Norm() > kEpsilon && n * given < kFlipped)
    n = -n;
  if (mode > 0 && std::fabs(n * na) > kSkewNormal && std::fabs(n * nb) > kSkewNormal)
    na = nb = n;
  n.GetCoord(normal);

  // The offset direction: the mean of the side vectors of the two segments.
  const VyrMathVector t1 = previous ? Unit(point - ToVector(previous)) : Unit(ToVector(next) - point);
  const VyrMathVector t2 = next ? Unit(ToVector(next) - point) : Unit(point - ToVector(previous));
  VyrMathVector d = Unit(Unit(na ^ t1) + Unit(nb ^ t2));
  if (side < 0)
    d = -d;
  const VyrMathVector w = Unit(d ^ n);

  // Against a limit curve only what lies beyond it remains to be offset.
  if (limitCurve && limitPoint)
  {
    double closest[3] = {0.0, 0.0, 0.0};
    double s = 0.0;
    double d0 = 0.0;
    limitCurve->ClosestPoint(p, closest, s, d0);
    offset -= d0;
    Locate(*limitPoint, ToVector(closest));
    const double k = std::fabs(d * Unit(DirectionOf(*limitPoint)));
    if (k > kLimitFacing)
      offset /= k;
    if (offset < 0.0 && allowReverse != 0)
    {
      d = -d;
      offset = -offset;
    }
  }

  // The first move along the support, checked against the straight offset.
  VyrQel2DPointOnSupport q = WorkingPoint(location);
  Locate(q, point);
  q.Displace(d.Data(), offset, nullptr, VyrQelPointOnSupport::Straight);
  VyrMathVector x = Coordinates(q);
  VyrQel2DPointOnSupport straight = WorkingPoint(location);
  const VyrMathVector s = Locate(straight, point + offset * d);
  if ((x - s).Norm() > kStraightDrift * std::fabs(offset))
    x = Locate(q, s);
  double distance = (point - x).Norm();

  if (offset > 0.0)
  {
    for (int pass = 0; pass < kCorrections && offset - tolerance > distance; ++pass)
    {
      d = Unit(Unit(DirectionOf(q)) ^ w);
      q.Displace(d.Data(), offset - distance, nullptr, VyrQelPointOnSupport::Straight);
      x = Coordinates(q);
      distance = (point - x).Norm();
    }
    if (distance < 0.5 * offset || distance > 2.0 * offset)
    {
      x = point;
      distance = 0.0;
      for (int pass = 0; pass < kCorrections && std::fabs(distance - offset) > tolerance; ++pass)
      {
        x = Locate(q, x + (offset - distance) * d);
        distance = (point - x).Norm();
      }
    }
  }
  x.GetCoord(result);
  return S_OK;
}

HRESULT VyrQelTessCurveServices::ComputeOffsetCurve(VyrQelTessSupport* support, VyrQelTessCurve* curve, int side,
                                                    double offset, VyrQelTessCurve* limitCurve,
                                                    VyrQelTessSupport* limitSupport, unsigned char allowReverse,
                                                    unsigned char& reversed, VyrQelTessCurve*& result, int mode,
                                                    double minLength)
{
  result = nullptr;
  reversed = 0;
  if (!support || !curve || offset <= 0.0 || (limitCurve && !limitSupport))
    return E_INVALIDARG;

  std::vector<VyrMathVector> p;
  std::vector<double> abscissas;
  {
    const int n = curve->GetNumberOfPoints();
    std::vector<double> xyz(3 * static_cast<std::size_t>(std::max(n, 1)));
    abscissas.resize(static_cast<std::size_t>(std::max(n, 1)));
    double* data = xyz.data();
    const int k = curve->GetCompactedCoordinates(data, abscissas.data());
    abscissas.resize(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i)
      p.push_back(ToVector(&xyz[3 * static_cast<std::size_t>(i)]));
  }
  if (p.size() < 2)
    return S_FALSE;

  const bool closed = curve->IsClose() != 0;
  bool spikes = mode == 0;
  if (p.size() >= 3 && closed)
    p.front() = p.back() = (p.front() + p.back()) * 0.5;
  if (p.size() >= 3 && mode >= 1 && HasCloseCorners(p, abscissas, offset))
    spikes = true;
  if (p.size() >= 3 && spikes)
    RemoveSpikes(p, /*endRules=*/true);
  if (mode >= 1 && minLength > 0.0)
    CollapseShortRuns(p, minLength);

  VyrQel2DPointOnSupport start(support, nullptr);
  curve->LocatePoint(&start, 0.0, nullptr);
  std::unique_ptr<VyrQel2DPointOnSupport> limitPoint;
  if (limitSupport)
  {
    limitPoint = std::make_unique<VyrQel2DPointOnSupport>(limitSupport, nullptr);
    if (limitCurve)
      limitCurve->LocatePoint(limitPoint.get(), 0.0, nullptr);
  }

  OffsetWalk walk{&start, side, limitCurve, limitPoint.get(), allowReverse, mode, offset, {0.0, 0.0, 0.0}, 0, {}};
  walk.Run(p, closed);
  reversed = walk.reversed;
  limitPoint.reset();
  std::vector<VyrMathVector>& points = walk.points;
  if (points.size() < 2)
    return VYR_FAIL("the offset walk gave under two points");
  if (spikes && points.size() >= 3)
    RemoveSpikes(points, /*endRules=*/false);
  if (points.size() < 2)
    return VYR_FAIL("under two offset points are left once the spikes are removed");

  VyrQel2DPointOnSupport first(start);
  VyrQel2DPointOnSupport last(start);
  first.SetCoordinates(points.front().Data());
  first.LocateOnSupport(nullptr, 0, 0, nullptr);
  last.SetCoordinates(points.back().Data());
  last.LocateOnSupport(nullptr, 0, 0, nullptr);
  VyrRawColldouble coordinates(3 * static_cast<int>(points.size()));
  for (const VyrMathVector& point : points)
    for (int k = 0; k < 3; ++k)
      coordinates.Append(point[k]);
  result = CreateCurveFromCoordinates(&first, &last, coordinates);
  return result ? S_OK : E_FAIL;
}

HRESULT VyrQelTessCurveServices::ComputeOffsetedPoint(const double* p, const double* previous, const double* next,
                                                      VyrQelPointOnSupport* reference, double offset,
                                                      VyrQelPointOnSupport* result)
{
  if (!p || !previous || !next || !reference || !result || offset < 0.0)
    return E_INVALIDARG;
  const VyrMathVector point = ToVector(p);
  const VyrMathVector before = ToVector(previous);
  const VyrMathVector after = ToVector(next);
  Locate(*reference, (point + before) * 0.5);
  const VyrMathVector n1 = Unit(DirectionOf(*reference));
  Locate(*reference, (point + after) * 0.5);
  const VyrMathVector n2 = Unit(DirectionOf(*reference));
  const VyrMathVector n = Unit(n1 + n2);
  const VyrMathVector d = Unit(Unit(Unit(point - before) ^ n) + Unit(Unit(after - point) ^ n));
  VyrQel2DPointOnSupport work = WorkingPoint(reference);
  Locate(work, point);
  work.Displace(d.Data(), offset, nullptr, VyrQelPointOnSupport::Straight);
  result->SetCoordinates(work.GetCoordinates());
  result->LocateOnSupport(nullptr, 1);
  return S_OK;
}

namespace
{
// The normalised abscissas of the points of a list; `place` puts the second point at list item i.
template <class Place>
HRESULT Abscissas(VyrQelTessCurve* curve, VyrQelList<VyrQelPointOnSupport>& points, int& count,
                  double*& abscissas, VyrQelPointOnSupport* origin, Place place)
{
  const int n = points.Size();
  const double length = curve->GetLength(-1);
  if (n < 3 || length < kEpsilon)
    return VYR_FAIL("under three points, or the curve has no length");
  VyrQel1DPointOnSupport start(curve, -1.0);
  if (origin)
  {
    start.SetCoordinates(origin->GetCoordinates());
    if (FAILED(start.LocateOnSupport(nullptr, 1)))
      return VYR_FAIL("the origin could not be located on the curve");
  }
  else if (!start.SetBoundaryPosition(nullptr, -1))
    return VYR_FAIL("the start could not be put at the curve's end");
  abscissas = new double[static_cast<std::size_t>(n)];
  abscissas[count++] = 0.0;
  for (int i = 1; i <= n - 2; ++i)
  {
    if (!points[i])
      continue;
    VyrQel1DPointOnSupport at(curve, -1.0);
    bool skipped = false;
    HRESULT hr = place(i, at, skipped);
    if (skipped)
      continue;
    double distance = 0.0;
    if (SUCCEEDED(hr))
      hr = start.ComputeDistance(&at, distance, nullptr);
    if (FAILED(hr))
      return hr;
    abscissas[count++] = distance / length;
  }
  abscissas[count++] = 1.0;
  std::vector<int> order(static_cast<std::size_t>(count));
  VyrQelSort::SortTab(count, abscissas, order.data());
  std::vector<double> sorted(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    sorted[static_cast<std::size_t>(i)] = abscissas[order[static_cast<std::size_t>(i)]];
  std::copy(sorted.begin(), sorted.end(), abscissas);
  return S_OK;
}
}  // namespace

HRESULT VyrQelTessCurveServices::ComputeAbscissas(VyrQelTessCurve* curve, VyrQelList<VyrQelPointOnSupport>& points,
                                                  int& count, double*& abscissas, VyrQelPointOnSupport* origin)
{
  count = 0;
  abscissas = nullptr;
  if (!curve)
    return E_INVALIDARG;
  return Abscissas(curve, points, count, abscissas, origin, [&](int i, VyrQel1DPointOnSupport& at, bool&) {
    at.SetCoordinates(points[i]->GetCoordinates());
    return at.LocateOnSupport(nullptr, 1);
  });
}

HRESULT VyrQelTessCurveServices::ComputeOffsetAbscissas(VyrQelTessCurve* curve,
                                                        VyrQelList<VyrQelPointOnSupport>& points,
                                                        VyrQelPointOnSupport* reference, double offset, int& count,
                                                        double*& abscissas, VyrQelPointOnSupport* origin)
{
  count = 0;
  abscissas = nullptr;
  if (!curve || !reference || offset < 0.0)
    return E_INVALIDARG;
  return Abscissas(curve, points, count, abscissas, origin, [&](int i, VyrQel1DPointOnSupport& at, bool& skipped) {
    if (!points[i - 1] || !points[i + 1])
    {
      skipped = true;
      return S_OK;
    }
    return ComputeOffsetedPoint(points[i]->GetCoordinates(), points[i - 1]->GetCoordinates(),
                                points[i + 1]->GetCoordinates(), reference, offset, &at);
  });
}
