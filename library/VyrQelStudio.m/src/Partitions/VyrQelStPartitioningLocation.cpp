// On which side of a cut a contour of a face lies. A point of the contour is joined to a nearby
// point of a side's boundary by a path on the support; the first step of the path, read against the
// boundary's directions at that point, says inside or outside, and every crossing of the path with
// the side's boundary turns the answer over.
#include "VyrQelStPartitioningServices.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMath.h"
#include "VyrQelSort.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// This is the double machine epsilon, used as an absolute threshold for mesh sizes, lengths and
// vector norms. It is not scaled to the model, so it only separates zero from non-zero.
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kToleranceOfMeshSize = 0.01;  // the location tolerance T
// With the minimum of 10, SelectPointToLocalize takes k from 1 to 8, that is eight interior
// samples on each curve.
constexpr int kMinSamples = 10;
// The value is both the size of the fixed arrays in the voting overload and the limit handed to
// GetMinDistanceBetween, so the two must change together.
constexpr int kNearestPairs = 20;
constexpr double kMinAngle = 20.0;  // degrees between the path and the boundary
// This is an absolute distance. Unlike the location tolerance, it does not follow the mesh size of
// the face.
constexpr double kCrossingDistance = 0.0005;
// Abscissas taken from nearest pairs are kept this fraction of the length away from both ends,
// because LocatePoint refuses a point at an end of an edge.
constexpr double kClampRatio = 0.01;

// Null comes back for a null partition and for one whose implementation is not an edge, so one
// test in the caller covers both.
VyrQelTessCurve* CurveOf(VyrIQelStPartition* partition)
{
  auto* edge = partition ? dynamic_cast<VyrQelExtIStPartition1D*>(partition->GetImpl()) : nullptr;
  return edge ? edge->GetCurve() : nullptr;
}

// The abscissa table is cumulative, so its last entry is the whole length. A curve without points
// or without a table counts as length 0; the curve itself must not be null.
double LengthOf(const VyrQelTessCurve* curve)
{
  const int n = curve->GetNumberOfPoints();
  return n > 0 && curve->GetAbscissa() ? curve->GetAbscissa()[n - 1] : 0.0;
}

bool IsEdge(VyrIQelStPartition* partition)
{
  return partition && partition->GetDimension() == 1;
}

// The support of a partition's studio, or null.
VyrQelTessSupport* SupportOf(VyrIQelStPartition* partition)
{
  VyrIQelStudio* studio = partition ? partition->GetStudio() : nullptr;
  return studio ? studio->GetGeomSupport() : nullptr;
}

// A point of a curve, located on the support.
VyrQel2DPointOnSupport PointAt(VyrQelTessSupport* support, const VyrQelTessCurve* curve, double s)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  int segment = 0;
  curve->GetCoorOnTess(s, segment, xyz);
  VyrQel2DPointOnSupport point(support, xyz);
  point.LocateOnSupport(nullptr, 1);
  return point;
}

// The handle gives its reference back through Release, so a path from ComputePath is dropped on
// every return of the function that holds it.
struct ReleaseCurve
{
  void operator()(VyrQelTessCurve* curve) const { curve->Release(); }
};
using CurveHandle = std::unique_ptr<VyrQelTessCurve, ReleaseCurve>;

// Gives the point one unit from the origin in the direction of `to`, or the origin itself when the
// two coincide. From (0,0,0) towards (0,3,4) the norm is 5 and the result is (0,0.6,0.8). Arms of
// equal length keep the angle tests independent of how far the neighbouring points lie.
void Toward(const double origin[3], const double* to, double out[3])
{
  double d[3] = {to[0] - origin[0], to[1] - origin[1], to[2] - origin[2]};
  const double norm = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int k = 0; k < 3; ++k)
    out[k] = origin[k] + (norm > kEpsilon ? d[k] / norm : 0.0);
}
}  // namespace

// For each contour edge, the side's edges are tried in turn: SelectPointToLocalize picks a point
// and LocatePoint judges it, until one gives 1 or -1. The returned code is that of the last
// selection and says nothing of LocatePoint, so callers must read `location`, where 0 means
// undecided.
HRESULT VyrQelStPartitioningServices::LocalizeContour(VyrIQelStPartition* face, const VyrQelStListOfPartitions& contour,
                                                      const VyrQelStListOfPartitions& side, VyrRawCollint orientations,
                                                      int& location)
{
  if (!face || contour.GetNumberOf() == 0 || side.GetNumberOf() == 0 || orientations.Size() != side.GetNumberOf())
    return E_INVALIDARG;
  location = 0;
  VyrIQelStudio* studio = face->GetStudio();
  VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr;
  if (!support || face->GetMeshSize() < kEpsilon)
    return E_UNEXPECTED;
  const double tolerance = kToleranceOfMeshSize * face->GetMeshSize();

  HRESULT result = S_OK;
  for (VyrIQelStPartition* a : contour)
  {
    if (!a)
      return E_UNEXPECTED;
    // Other partitions in the contour are passed over, while one in the side ends the call with an
    // error.
    if (!IsEdge(a))
      continue;
    // Every contour edge starts again from the first side edge: the last location made stands.
    for (int j = 0; j < side.GetNumberOf(); ++j)
    {
      VyrIQelStPartition* b = side[j];
      if (!IsEdge(b))
        return E_UNEXPECTED;
      double xyz[3] = {0.0, 0.0, 0.0};
      double abscissa = 0.0;
      result = SelectPointToLocalize(a, b, xyz, abscissa);
      if (SUCCEEDED(result))
      {
        VyrQel2DPointOnSupport point(support, xyz);
        point.LocateOnSupport(nullptr, 1);
        // The orientation collection counts from 1 and the list of partitions from 0, hence j + 1.
        LocatePoint(side, face, b, orientations[j + 1], point, abscissa, tolerance, location);
        VyrQelTraceServices::_Print->TraPrint("Part %u, INSIDE ? %d \n", a->GetTag(), location);
      }
      // A location found stands until the next contour edge, even when no point could be chosen.
      if (location == 1 || location == -1)
        break;
    }
  }
  return result;
}

// Decides by vote instead of by a first answer. The nearest pairs between the contour and both
// sides together are each located against the side they touch, and the two sides are taken as
// complementary, so the two locations are opposite or both 0.
HRESULT VyrQelStPartitioningServices::LocalizeContour(VyrIQelStPartition* face, const VyrQelStListOfPartitions& contour,
                                                      const VyrRawCollint& contourOrientations,
                                                      const VyrQelStListOfPartitions& side1,
                                                      const VyrRawCollint& orientations1,
                                                      const VyrQelStListOfPartitions& side2,
                                                      const VyrRawCollint& orientations2, VyrQelMapPtrToPtr& boxes,
                                                      int& location1, int& location2)
{
  location1 = location2 = 0;
  if (!face)
    return E_INVALIDARG;
  VyrIQelStudio* studio = face->GetStudio();
  VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr;
  if (!support || face->GetMeshSize() < kEpsilon || side1.GetNumberOf() == 0 || side2.GetNumberOf() == 0)
    return E_UNEXPECTED;
  const double tolerance = kToleranceOfMeshSize * face->GetMeshSize();

  // Both sides in one list; each edge keeps the (orientation, side) of its occurrences.
  VyrQelStListOfPartitions merged(side1.GetNumberOf() + side2.GetNumberOf());
  VyrRawCollint mergedOrientations;
  // An edge can stand once in each side, or twice in one side with both orientations, so two slots
  // are kept. Side 0 marks a free slot, and a third occurrence is not recorded.
  struct Occurrence
  {
    int orientation = 0;
    int side = 0;
  };
  std::vector<std::array<Occurrence, 2>> records;
  VyrQelHashPTab indices(side1.GetNumberOf() + side2.GetNumberOf(), 16);
  std::vector<VyrIQelStPartition*> distinct;
  // `merged` and `mergedOrientations` grow together and keep repeats, as the distance search needs
  // every use of an edge. `distinct` and `records` grow together without repeats, so one index
  // serves both. An orientation missing from a short collection is noted as 0.
  auto note = [&](const VyrQelStListOfPartitions& side, const VyrRawCollint& orientations, int which)
  {
    for (int i = 0; i < side.GetNumberOf(); ++i)
    {
      VyrIQelStPartition* edge = side[i];
      const int orientation = i < orientations.Size() ? orientations[i + 1] : 0;
      merged.Add(edge);
      mergedOrientations.Append(orientation);
      std::size_t index = 0;
      while (index < distinct.size() && distinct[index] != edge)
        ++index;
      if (index == distinct.size())
      {
        distinct.push_back(edge);
        indices.FindOrAdd(edge);
        records.push_back({});
        records.back()[0] = {orientation, which};
      }
      else if (records[index][1].side == 0)
        records[index][1] = {orientation, which};
    }
  };
  note(side1, orientations1, 1);
  note(side2, orientations2, 2);

  int count = 0;
  VyrQelStListOfPartitions edgesA(kNearestPairs);
  VyrQelStListOfPartitions edgesB(kNearestPairs);
  int orientationsA[kNearestPairs] = {};
  int orientationsB[kNearestPairs] = {};
  double abscissasA[kNearestPairs] = {};
  double abscissasB[kNearestPairs] = {};
  double distances[kNearestPairs] = {};
  const HRESULT nearest =
    GetMinDistanceBetween(contour, contourOrientations, merged, mergedOrientations, kNearestPairs, boxes, count, edgesA,
                          orientationsA, abscissasA, edgesB, orientationsB, abscissasB, distances);
  if (FAILED(nearest) || count <= 0)
    return VYR_FAIL("no nearest pair is found between the contour and the merged list");

  int order[kNearestPairs] = {};
  count = std::min(count, kNearestPairs);
  // `order` receives positions, so order[k] is the index of the k-th nearest pair in the parallel
  // arrays of edges, orientations and abscissas.
  VyrQelSort::SortTab(count, distances, order, VyrQelSort::Ascending);
  int in1 = 0;
  int out1 = 0;
  int in2 = 0;
  int out2 = 0;
  for (int k = 0; k < count; ++k)
  {
    const int pair = order[k];
    VyrIQelStPartition* a = edgesA[pair];
    VyrIQelStPartition* b = edgesB[pair];
    std::size_t index = 0;
    while (index < distinct.size() && distinct[index] != b)
      ++index;
    if (index == distinct.size())
      continue;
    int which = 0;
    // The orientation tells the two uses of a shared edge apart. With records (1, side 1) and (-1,
    // side 2), a pair found with orientation -1 belongs to side 2. If both slots match, the first
    // one wins.
    for (const Occurrence& occurrence : records[index])
      if (occurrence.side && occurrence.orientation == orientationsB[pair] && !which)
        which = occurrence.side;
    VyrQelTessCurve* curveA = CurveOf(a);
    VyrQelTessCurve* curveB = CurveOf(b);
    if (!which || !curveA || !curveB)
      continue;
    const double lengthA = LengthOf(curveA);
    const double lengthB = LengthOf(curveB);
    // On an edge of length 50, an abscissa of 0 becomes 0.5 and one of 50 becomes 49.5. Without
    // this, nearest points that fall on a vertex would be refused by LocatePoint and lose their
    // vote.
    const double onB = std::clamp(abscissasB[pair], kClampRatio * lengthB, (1.0 - kClampRatio) * lengthB);
    const double onA = std::clamp(abscissasA[pair], kClampRatio * lengthA, (1.0 - kClampRatio) * lengthA);
    VyrQel2DPointOnSupport point = PointAt(support, curveA, onA);
    int location = 0;
    // The returned code is not read: a pair whose path runs too close along the boundary leaves
    // `location` at 0 and adds nothing to either count.
    LocatePoint(which == 1 ? side1 : side2, face, b, orientationsB[pair], point, onB, tolerance, location);
    if (which == 1)
    {
      in1 += location == 1;
      out1 += location == -1;
    }
    else
    {
      in2 += location == 1;
      out2 += location == -1;
    }
  }
  // Inside side 1 and outside side 2 are the same statement. With in1=5, out1=1, in2=2 and out2=6
  // the votes are 11 against 3, so location1 is 1 and location2 is -1. Equal votes leave both at 0
  // with a successful return.
  const int votes1 = in1 + out2;
  const int votes2 = out1 + in2;
  location1 = votes1 > votes2 ? 1 : votes1 < votes2 ? -1 : 0;
  location2 = -location1;
  VyrQelTraceServices::_Print->TraPrint("INSIDE1=%d, INSIDE2=%d, nbInside1=%d, nbInside2=%d \n", location1, location2,
                                        votes1, votes2);
  return nearest;
}

// Samples both curves, sorts every pair of samples by distance and keeps the nearest pair that a
// path on the support can join. The point returned lies on `a` and the abscissa on `b`, which is
// how LocatePoint expects them.
HRESULT VyrQelStPartitioningServices::SelectPointToLocalize(VyrIQelStPartition* a, VyrIQelStPartition* b,
                                                            double point[3], double& abscissa)
{
  abscissa = 0.0;
  if (!a || !b)
    return E_INVALIDARG;
  const double size = a->GetMeshSize();
  VyrQelTessSupport* support = SupportOf(a);
  if (size < kEpsilon || !support)
    return E_UNEXPECTED;
  VyrQelTessCurve* curveA = CurveOf(a);
  VyrQelTessCurve* curveB = CurveOf(b);
  if (!curveA || !curveB)
    return E_UNEXPECTED;
  const double lengthA = LengthOf(curveA);
  const double lengthB = LengthOf(curveB);
  if (lengthA / size < 0.0 || lengthB / size < 0.0)
    return E_UNEXPECTED;
  // About one sample step per mesh size of `a`, for both curves. A length of 25 with size 2 gives
  // floor(12.5) + 1 = 13, and a length of 3 gives 2, raised to 10.
  const int nA = std::max(static_cast<int>(std::floor(lengthA / size)) + 1, kMinSamples);
  const int nB = std::max(static_cast<int>(std::floor(lengthB / size)) + 1, kMinSamples);

  struct Sample
  {
    double s;
    double xyz[3];
  };
  // Both ends of the curve are left out, since LocatePoint cannot start from one. For length 100
  // and n = 10 the samples stand at 10, 20, up to 80.
  auto sample = [](const VyrQelTessCurve* curve, double length, int n)
  {
    std::vector<Sample> samples;
    for (int k = 1; k <= n - 2; ++k)
    {
      Sample at{k * length / n, {0.0, 0.0, 0.0}};
      int segment = 0;
      curve->GetCoorOnTess(at.s, segment, at.xyz);
      samples.push_back(at);
    }
    return samples;
  };
  const std::vector<Sample> onA = sample(curveA, lengthA, nA);
  const std::vector<Sample> onB = sample(curveB, lengthB, nB);
  // Squared distances sort in the same order as distances. They are stored row by row, one row per
  // sample of `a`, and the decoding below depends on this loop order.
  std::vector<double> squared;
  for (const Sample& p : onA)
    for (const Sample& q : onB)
    {
      const double d[3] = {p.xyz[0] - q.xyz[0], p.xyz[1] - q.xyz[1], p.xyz[2] - q.xyz[2]};
      squared.push_back(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
  std::vector<int> order(squared.size());
  VYR_TRY(VyrQelSort::SortTab(static_cast<int>(squared.size()), squared.data(), order.data(), VyrQelSort::Ascending));
  for (const int pair : order)
  {
    // With eight samples on `b`, pair 19 is sample 19 / 8 = 2 of `a` and sample 19 % 8 = 3 of `b`.
    const Sample& p = onA[static_cast<std::size_t>(pair) / onB.size()];
    const Sample& q = onB[static_cast<std::size_t>(pair) % onB.size()];
    VyrQel2DPointOnSupport from(support, q.xyz);
    VyrQel2DPointOnSupport to(support, p.xyz);
    from.LocateOnSupport(nullptr, 1);
    to.LocateOnSupport(nullptr, 1);
    // The path is built from `b` to `a`, the direction LocatePoint uses when it builds its own. A
    // pair with no path or one of zero length, as where the curves touch, gives way to the next
    // nearest.
    const CurveHandle path(from.ComputePath(&to, nullptr));
    if (path && LengthOf(path.get()) >= kEpsilon)
    {
      for (int k = 0; k < 3; ++k)
        point[k] = p.xyz[k];
      abscissa = q.s;
      return S_OK;
    }
  }
  return E_UNEXPECTED;
}

// Works in three steps: build a path from the boundary point at `abscissa` on `b` to `point`,
// decide from its first stretch which side it leaves on, then let ComputeIntersections correct
// that for later crossings. `orientation` is the direction in which the side walks `b` and must be
// 1 or -1.
HRESULT VyrQelStPartitioningServices::LocatePoint(const VyrQelStListOfPartitions& side, VyrIQelStPartition* face,
                                                  VyrIQelStPartition* b, int orientation, VyrQel2DPointOnSupport point,
                                                  double abscissa, double tolerance, int& location)
{
  location = 0;
  if (side.GetNumberOf() == 0 || !face || !b || (orientation != 1 && orientation != -1))
    return E_INVALIDARG;
  VyrQelTessSupport* support = SupportOf(b);
  VyrQelTessCurve* curve = CurveOf(b);
  if (!support || !curve)
    return E_UNEXPECTED;
  const double length = LengthOf(curve);
  // A point at an end has boundary on one side of it only within this edge, so no angle could be
  // formed there.
  if (abscissa < kEpsilon || abscissa > length - kEpsilon)
    return E_FAIL;

  VyrQel2DPointOnSupport q = PointAt(support, curve, abscissa);
  const CurveHandle path(q.ComputePath(&point, nullptr));
  // A path this short has no usable direction. With mesh size 5 the tolerance is 0.05 and the
  // limit 0.00005.
  if (!path || LengthOf(path.get()) < 0.001 * tolerance)
    return E_UNEXPECTED;

  // Two boundary points around the start of the path, before and after it along the side's walk.
  double delta = 0.1 * tolerance;
  double s1 = 0.0;
  double s2 = length;
  if (!curve->IsClose())
  {
    // The window is moved inwards when it would pass an end. An open edge no longer than 0.2
    // tolerance uses its two ends instead.
    if (0.2 * tolerance < length)
    {
      double centre = abscissa;
      if (abscissa - delta < 0.0)
        centre = abscissa + delta;
      else if (abscissa + delta > length)
        centre = abscissa - delta;
      s1 = centre - delta;
      s2 = centre + delta;
    }
  }
  else
  {
    // On a short loop the step is halved until the window fits in one turn. With tolerance 1 and
    // length 0.06, k goes from 2 to 4, and delta becomes 0.025, a window of 0.05.
    if (0.2 * tolerance > length)
    {
      double k = 2.0;
      while (0.2 * tolerance / k > length)
        k *= 2.0;
      delta = 0.1 * tolerance / k;
    }
    // A closed curve has no end to stop at, so positions wrap. With length 10, abscissa 0.05 and
    // delta 0.1, s1 is -0.05 and becomes 9.95.
    s1 = abscissa - delta;
    if (s1 < 0.0)
      s1 += length;
    s2 = abscissa + delta;
    if (s2 > length)
      s2 -= length;
  }
  // From here on s1 is behind and s2 ahead in the side's own walk, whichever way the curve runs.
  // Inside and outside would be exchanged for reversed edges without the swap.
  if (orientation < 0)
    std::swap(s1, s2);

  VyrQel2DPointOnSupport q1 = PointAt(support, curve, s1);
  VyrQel2DPointOnSupport q2 = PointAt(support, curve, s2);
  const double pathLength = LengthOf(path.get());
  // The direction is read close to the start, before the path can bend away, and at half its
  // length when the path is shorter than that distance.
  const double d = pathLength < 0.1 * tolerance ? 0.5 * pathLength : 0.1 * tolerance;
  if (d == 0.0)
    return E_UNEXPECTED;
  double r[3] = {0.0, 0.0, 0.0};
  int segment = 0;
  path->GetCoorOnTess(d, segment, r);

  double normal[3] = {0.0, 0.0, 0.0};
  double n1[3] = {0.0, 0.0, 0.0};
  double n2[3] = {0.0, 0.0, 0.0};
  q1.EvalDirection(n1);
  q2.EvalDirection(n2);
  for (int k = 0; k < 3; ++k)
    normal[k] = n1[k] + n2[k];
  // The directions at the two neighbours are summed to smooth a bend in the support. If they
  // cancel out, the direction at the start point replaces them.
  double norm = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  if (norm < kEpsilon)
  {
    q.EvalDirection(normal);
    norm = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  }
  for (double& c : normal)
    c = norm > kEpsilon ? c / norm : c;

  const double* origin = q.GetCoordinates();
  double before[3];
  double after[3];
  double towards[3];
  Toward(origin, q1.GetCoordinates(), before);
  Toward(origin, q2.GetCoordinates(), after);
  Toward(origin, r, towards);
  // All three angles turn about the same normal: `a` spans the sector from the boundary ahead to
  // the boundary behind, and the path splits it into `c` and `bAngle`. The path is inside exactly
  // when the two parts add up to the whole.
  const double a = VyrQelMath::GetAngle(origin, after, before, normal, 1e-6);
  const double bAngle = VyrQelMath::GetAngle(origin, towards, before, normal, 1e-6);
  const double c = VyrQelMath::GetAngle(origin, after, towards, normal, 1e-6);
  if (bAngle < kMinAngle || 360.0 - bAngle < kMinAngle || c < kMinAngle || 360.0 - c < kMinAngle)
    return E_UNEXPECTED;  // the path leaves too close along the boundary
  // On a straight boundary `a` is 180. A path square to it on the inside gives 90 and 90, so the
  // first sum is off by 0 and the second by 360: 1. On the outside both are 270, the errors change
  // places, and the answer is -1.
  location = std::fabs(c + bAngle - a) < std::fabs((360.0 - c) + (360.0 - bAngle) - (360.0 - a)) ? 1 : -1;

  unsigned int n = 0;
  VyrIQelStPartition** fathers = face->GetFathers(n);
  if (!fathers || n == 0)
  {
    location = 0;
    return E_UNEXPECTED;
  }
  // When the face itself also uses `b` in the opposite direction, the path starts as inside,
  // whatever the angles gave.
  for (unsigned int i = 0; i < n; ++i)
    if (fathers[i] == b && face->GetFatherOrientation(i) == -orientation)
      location = 1;
  // `location` has to be 1 or -1 by now, since crossings only change its sign.
  return ComputeIntersections(side, path.get(), tolerance, location);
}

// Negates `location` once for each counted crossing, so an even number leaves it as it came in. An
// edge listed twice in the side is intersected twice and cancels itself out.
HRESULT VyrQelStPartitioningServices::ComputeIntersections(const VyrQelStListOfPartitions& side, VyrQelTessCurve* path,
                                                           double tolerance, int& location)
{
  if (side.GetNumberOf() == 0 || !path)
    return E_INVALIDARG;
  if (!side[0] || !side[0]->GetStudio())
    return E_UNEXPECTED;
  VyrQelTessSupport* support = side[0]->GetStudio()->GetGeomSupport();
  HRESULT result = S_OK;
  for (VyrIQelStPartition* edge : side)
  {
    if (!edge)
      return E_UNEXPECTED;
    VyrQelTessCurve* curve = CurveOf(edge);
    if (!curve)
      continue;
    VyrQelTessCurveInt crossings;
    result = crossings.Initialize(curve, path, support, TessCurvePointIntersection);
    if (SUCCEEDED(result))
      result = curve->ComputeIntersections(path, 0.0, LengthOf(curve), 0.0, LengthOf(path), tolerance, &crossings, 0);
    if (SUCCEEDED(result))
      result = crossings.Compute(tolerance);
    if (FAILED(result))
    {
      // An intersection that fails makes the parity unknown, so the answer is withdrawn. S_FALSE
      // still passes SUCCEEDED, and only the 0 tells the caller.
      location = 0;
      return S_FALSE;
    }
    for (int i = 1; i <= crossings.GetNbInt(); ++i)
    {
      double onCurve[3];
      double onPath[3];
      double distance = 0.0;
      int kind1 = 0;
      int kind2 = 0;
      // The path starts on the side's own boundary. Meetings within the first tolerance of it are
      // that start and must not turn the answer over. Points where the curves stay further apart
      // than the crossing distance are not counted either.
      if (SUCCEEDED(crossings.GetInt(i, onCurve, onPath, distance, kind1, kind2)) && onPath[2] >= tolerance &&
          distance <= kCrossingDistance)
        location = -location;
    }
    crossings.Remove();
    if (location == 0)
      break;
  }
  return result;
}
