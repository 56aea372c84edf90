// The history of a merged edge and its curve: the ancestor and linked objects, the supports, the
// check of a cut through the parents, the tessellation made from the parents' curves, and undo,
// redo and dump.
#include "VyrQelTopEdgeMerge.h"

#include "VyrMathPoint.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopGeometryLimitStatus.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPolylineGapWalk.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double kShortLength = 1e-10;     // a merge edge shorter than this maps every position to 0
constexpr double kGapOfScale = 0.001;      // gaps to the vertices below this fraction of the scale are kept
constexpr double kWithinQuarterSquared = 0.0625;  // a located point moved by more than a quarter of the length
constexpr double kLargestCosine = -0.5;    // a straightened end turns by at most 120 degrees
// StraightenEnd lays the same number of points again at q / (kInsertedPerEnd + 1), that is 0.25,
// 0.5 and 0.75. The count and the fractions have to be changed together.
constexpr int kInsertedPerEnd = 3;
constexpr double kInsertedFractions[kInsertedPerEnd] = {0.25, 0.5, 0.75};
// Modes below this get a single record with the edge's tag when no parent carries the geometry;
// from this mode on, the parents' records are gathered.
constexpr int kRecordsOfCoordinates = 3;
constexpr int kMissingParent = -10;

bool Has(std::uint32_t status, VyrQelTopEdgeMergeStatus bit) { return (status & static_cast<std::uint32_t>(bit)) != 0; }

void Push(std::vector<double>& points, const double* xyz) { points.insert(points.end(), xyz, xyz + 3); }

// The inserted points from a towards b.
void PushBetween(std::vector<double>& points, const double* a, const double* b)
{
  // Neither a nor b is added, so the caller has to push both. From 0 to 8 the points are 2, 4 and
  // 6.
  for (const double f : kInsertedFractions)
  {
    const double xyz[3] = {a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])};
    Push(points, xyz);
  }
}

// The point at which an end of the merge edge is drawn: the current vertex's for an external edge.
void EndPoint(const VyrQelTopVertex* vertex, bool external, double xyz[3])
{
  if (external)
    vertex->GetCurrentCoor(xyz);
  else
    vertex->GetCoor(xyz);
}

// The points of a curve as doubles, in its order or backwards.
std::vector<double> PointsOf(const VyrQelTessCurve& curve, bool backwards)
{
  const int count = curve.GetNumberOfPoints();
  const float* coordinates = curve.GetCoordinates();
  // The curve stores floats. They are widened here so that the averages and gaps are computed in
  // double.
  std::vector<double> points(3 * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
  {
    // For three points read backwards, i = 0, 1, 2 takes 2, 1, 0.
    const int from = backwards ? count - 1 - i : i;
    for (int k = 0; k < 3; ++k)
      points[3 * static_cast<std::size_t>(i) + k] = coordinates[3 * from + k];
  }
  return points;
}

// The inner points of a curve (without its ends); a curve of two points gives both.
std::vector<double> InnerPoints(const VyrQelTessCurve& curve, bool backwards)
{
  std::vector<double> points = PointsOf(curve, backwards);
  // Six numbers are two points. A curve of three points is reduced to its middle one, but with two
  // points nothing would be left to average, so both are kept.
  if (points.size() > 6)
    points = std::vector<double>(points.begin() + 3, points.end() - 3);
  return points;
}

// A polyline with its cumulative lengths, 0 at its first point.
struct Polyline
{
  explicit Polyline(std::vector<double> xyz) : points(std::move(xyz))
  {
    const int count = Count();
    // The lengths run parallel to the points, one entry for each. Points at 0, 3 and 7 on a line
    // give 0, 3, 7. An empty polyline gets none, which Total turns into 0.
    lengths.assign(static_cast<std::size_t>(count), 0.0);
    for (int i = 1; i < count; ++i)
      lengths[i] = lengths[i - 1] + VyrMathPoint(At(i - 1)).DistanceTo(At(i));
  }
  int Count() const { return static_cast<int>(points.size() / 3); }
  const double* At(int i) const { return points.data() + 3 * static_cast<std::size_t>(i); }
  double Total() const { return lengths.empty() ? 0.0 : lengths.back(); }

  // The point at normalised length u, in the segment found by stepping back from index.
  void PointAt(double u, int index, double xyz[3]) const
  {
    const int last = Count() - 1;
    // Also covers a polyline of one point, where there is no segment to interpolate in.
    if (index >= last)
    {
      std::copy(At(last), At(last) + 3, xyz);
      return;
    }
    const double total = Total();
    // The search only goes back, so index must not lie before the segment that contains u; with a
    // later u the clamp below would stop at point index. PushAveragedBody keeps to this by
    // handling the smaller position first.
    int k = std::max(index, 1);
    while (k > 1 && lengths[k - 1] > u * total)
      --k;
    const double segment = lengths[k] - lengths[k - 1];
    // With lengths 0, 4, 10, u = 0.55 and index 2, the target is 5.5 in the segment from 4 to 10,
    // so the factor is 1.5 / 6 = 0.25. A nearly empty segment gives its first point, and a
    // polyline without length the middle of the segment, both without dividing by a tiny number.
    double factor = 0.5;
    if (total > kShortLength)
      factor = segment < kShortLength * total ? 0.0 : (u * total - lengths[k - 1]) / segment;
    factor = std::clamp(factor, 0.0, 1.0);
    for (int c = 0; c < 3; ++c)
      xyz[c] = At(k - 1)[c] + factor * (At(k)[c] - At(k - 1)[c]);
  }

  std::vector<double> points;
  std::vector<double> lengths;
};

void PushMiddle(std::vector<double>& points, const double* a, const double* b)
{
  const double xyz[3] = {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
  Push(points, xyz);
}

// The midpoints of the inner points of both curves walked together by normalised length.
void PushAveragedBody(std::vector<double>& points, const Polyline& a, const Polyline& b)
{
  // The first and last points of both polylines are not paired here; ComputeTessellation adds
  // their midpoints before and after this body.
  const int lastA = a.Count() - 1;
  const int lastB = b.Count() - 1;
  const double totalA = a.Total();
  const double totalB = b.Total();
  // i and j are the next inner points still to be used. Each pass moves at least one of them on,
  // so the loop ends.
  int i = 1;
  int j = 1;
  double other[3];
  while (i < lastA || j < lastB)
  {
    // Once b has no inner points left, the remaining ones of a are paired with b's last point; the
    // next test does the same the other way round.
    if (j >= lastB)
    {
      PushMiddle(points, a.At(i++), b.At(lastB));
      continue;
    }
    if (i >= lastA)
    {
      PushMiddle(points, a.At(lastA), b.At(j++));
      continue;
    }
    // Compares the normalised positions by cross multiplication, so a total of 0 needs no
    // division. With a at 2 of 10 and b at 3 of 12, 2 * 12 = 24 is below 3 * 10 = 30, and the
    // point of a comes first.
    const double onA = a.lengths[i] * totalB;
    const double onB = b.lengths[j] * totalA;
    if (onA <= onB)
    {
      // In that example u is 0.2, so the partner on b lies at length 2.4, in the segment that ends
      // at j.
      b.PointAt(totalA > kShortLength ? a.lengths[i] / totalA : 0.5, j, other);
      PushMiddle(points, a.At(i), other);
      // Points at the same normalised position are both used up by this one midpoint; keeping j
      // would add the same place twice.
      if (onA == onB)
        ++j;
      ++i;
    }
    else
    {
      a.PointAt(totalB > kShortLength ? b.lengths[j] / totalB : 0.5, i, other);
      PushMiddle(points, other, b.At(j));
      ++j;
    }
  }
}

// One end of the averaged points straightened towards its vertex: from body point `from`, walking by
// `step`, at most to `limit`; vertex is point 0 or the last point, the inserted points lie between.
// A walk that runs out of body points (reaches `lastOfBody`) short of the gap may end there; one that
// only meets the limit straightens nothing.
void StraightenEnd(std::vector<double>& points, int vertex, int from, int step, int limit, int lastOfBody,
                   double gap, double minimumGap, bool walkMayEnd)
{
  // The points are moved in place and none is added or removed, so this pointer and the caller's
  // indexes stay valid.
  double* p = points.data();
  const VyrQelTopPolylineGapWalk walk =
      VyrQelTopWalkToGap(p, from, step, limit, gap, minimumGap, kShortLength);
  const int reachedMinimum = walk.reachedMinimum;
  int found = walk.found;
  double target[3];
  std::copy(walk.target, walk.target + 3, target);
  // The accepted end of the walk becomes the target itself. A walk that never left its first point
  // is not accepted, as it gives nothing to straighten.
  if (found < 0 && walkMayEnd && walk.stopped == lastOfBody && walk.stopped != from)
  {
    found = walk.stopped;
    std::copy(p + 3 * found, p + 3 * found + 3, target);
  }
  // Both the target and the point that gives the direction are needed; without one of them the end
  // stays as it was averaged.
  if (found < 0 || reachedMinimum < 0)
    return;
  const double* origin = p + 3 * from;
  // u points from the first body point into the body, v from the same point to the vertex. Their
  // angle tells whether the vertex lies back over the body or ahead of it.
  const double u[3] = {p[3 * reachedMinimum] - origin[0], p[3 * reachedMinimum + 1] - origin[1],
                       p[3 * reachedMinimum + 2] - origin[2]};
  const double v[3] = {p[3 * vertex] - origin[0], p[3 * vertex + 1] - origin[1], p[3 * vertex + 2] - origin[2]};
  const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // Very short vectors have no usable direction and are tested before the division. With u = (1,
  // 0, 0), a vertex along (-1, 0, 0) gives -1 and the end is left alone, while one along (0, 1, 0)
  // gives 0 and is straightened.
  if (lu < kShortLength || lv < kShortLength || (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (lu * lv) < kLargestCosine)
    return;
  // The body points passed by the walk are gathered on the target instead of being erased, which
  // keeps the number of points.
  for (int k = from; k != found; k += step)
    std::copy(target, target + 3, p + 3 * k);
  // The inserted points are spread again on the straight line from the vertex to the target, since
  // they were laid towards the old first body point. At the end of the edge step is -1, so vertex
  // + step * q counts back from the last point.
  for (int q = 1; q <= kInsertedPerEnd; ++q)
  {
    const double f = static_cast<double>(q) / (kInsertedPerEnd + 1);
    for (int c = 0; c < 3; ++c)
      p[3 * (vertex + step * q) + c] = p[3 * vertex + c] + f * (target[c] - p[3 * vertex + c]);
  }
}

// Every point located on the support by one 2D point that walks from the vertex's point.
void LocateAll(std::vector<double>& located, const std::vector<double>& raw, const VyrQelTopVertex& vertex,
               bool backwards, double limitSquared, bool& movedTooFar)
{
  movedTooFar = false;
  located = raw;
  // The walker carries its location from one point to the next, so the points have to be visited
  // as neighbours, beginning at the end where vertex lies. The backwards flag must therefore match
  // the vertex.
  VyrQel2DPointOnSupport walker(*vertex.GetPointOnSupport());
  const int count = static_cast<int>(raw.size() / 3);
  for (int n = 0; n < count; ++n)
  {
    // Only the order of the visits changes; each result goes back to its own index, so the curve
    // keeps its direction.
    const int i = backwards ? count - 1 - n : n;
    walker.SetCoordinates(raw.data() + 3 * i);
    walker.LocateOnSupport(nullptr, 0);
    double xyz[3];
    walker.GetCoordinates(xyz);
    const double moved = VyrMathPoint(xyz).DistanceTo(raw.data() + 3 * i);
    // Compared as squares because the limit is given squared. The point is stored all the same,
    // and the walk goes on to the end: the caller decides what the flag means.
    if (moved * moved > limitSquared)
      movedTooFar = true;
    std::copy(xyz, xyz + 3, located.begin() + 3 * i);
  }
}
}  // namespace

// -- History -------------------------------------------------------------------------------------------------

HRESULT VyrQelTopEdgeMerge::GetAncestorEdge(double abscissa, VyrQelTopEdge*& ancestor, double& ancestorAbscissa,
                                            VyrQelTopEdge*& specEdge, int wantSpecEdge,
                                            VyrQelListOfTopologicalObject* specEdges) const
{
  const VyrQelTopEdge* first = GetParentEdge(0);
  const VyrQelTopEdge* second = VyrQelTopLists::Count(GetParentEdgeList()) >= 2 ? GetParentEdge(1) : nullptr;
  // S_OK comes back here too, with a null ancestor and the abscissa unchanged, so callers have to
  // test the ancestor and not the result.
  if (abscissa < 0.0 || abscissa > GetLengthOnTess() || !first || !second)
  {
    ancestor = nullptr;
    ancestorAbscissa = abscissa;
    specEdge = nullptr;
    return S_OK;
  }
  const bool fromSpec = HasStatus(VyrQelTopEdgeStatus::FromSpecExternal) != 0;
  if (wantSpecEdge)
  {
    specEdge = nullptr;
    if (fromSpec)
    {
      specEdge = const_cast<VyrQelTopEdgeMerge*>(this);
      // This edge is the nearest answer. Clearing the wish stops the parents from replacing it
      // with one further up.
      wantSpecEdge = 0;
    }
  }
  // The list works apart from the single answer: edges further up are still added after specEdge
  // has been settled.
  if (specEdges && fromSpec)
    VyrQelTopLists::Append(*specEdges, this);
  double onFirst = 0.0;
  double onSecond = 0.0;
  GetParentAbscissas(abscissa, onFirst, onSecond);
  // An averaged merge has no carrier, so the climb goes through the first parent.
  const bool toSecond = Has(_MergeStatus, VyrQelTopEdgeMergeStatus::SecondCarriesGeometry);
  const VyrQelTopEdge* parent = toSecond ? second : first;
  const double mapped = std::clamp(toSecond ? onSecond : onFirst, 0.0, std::max(0.0, parent->GetLengthOnTess()));
  return parent->GetAncestorEdge(mapped, ancestor, ancestorAbscissa, specEdge, wantSpecEdge, specEdges);
}

VyrQelTopEdge* VyrQelTopEdgeMerge::GetLinkedObject(double abscissa, unsigned char flag, double& linkedAbscissa,
                                                   VyrQelTopEdge*& specEdge) const
{
  linkedAbscissa = -1.0;
  // specEdge is read as well as written. An edge found earlier in the climb is kept, so the one
  // nearest to the first caller wins.
  if (!specEdge && HasStatus(VyrQelTopEdgeStatus::FromSpecExternal))
    specEdge = const_cast<VyrQelTopEdgeMerge*>(this);
  // Returns this edge with linkedAbscissa still at -1, which distinguishes an abscissa off the
  // edge from a climb that stops here on purpose.
  if (abscissa < 0.0 || abscissa > GetLengthOnTess())
    return const_cast<VyrQelTopEdgeMerge*>(this);
  double onFirst = 0.0;
  double onSecond = 0.0;
  GetParentAbscissas(abscissa, onFirst, onSecond);
  const VyrQelTopEdge* parent = nullptr;
  double mapped = 0.0;
  if (Has(_MergeStatus, VyrQelTopEdgeMergeStatus::SecondCarriesGeometry))
  {
    parent = VyrQelTopLists::Count(GetParentEdgeList()) >= 2 ? GetParentEdge(1) : nullptr;
    mapped = onSecond;
  }
  else if (!Has(_MergeStatus, VyrQelTopEdgeMergeStatus::FirstCarriesGeometry) && flag)
  {
    // With the flag set, an edge without a carrier is its own answer and the climb stops. Without
    // the flag it goes on through the first parent.
    linkedAbscissa = abscissa;
    return const_cast<VyrQelTopEdgeMerge*>(this);
  }
  else
  {
    parent = GetParentEdge(0);
    mapped = onFirst;
  }
  if (!parent)
    return nullptr;
  // The upper bound is held at 0 or more, so the clamp stays valid for a parent without length.
  mapped = std::clamp(mapped, 0.0, std::max(0.0, parent->GetLengthOnTess()));
  return parent->GetLinkedObject(mapped, flag, linkedAbscissa, specEdge);
}

HRESULT VyrQelTopEdgeMerge::GetSupports(int mode, VyrQelArrayOfPtr& records, VyrQelTopGeometryLimitStatus& status,
                                        unsigned char flag) const
{
  // The array is emptied, but the records it pointed to are not deleted: earlier contents remain
  // the caller's concern.
  records.RemoveAll();
  status = static_cast<VyrQelTopGeometryLimitStatus>(0);
  // With a carrier, that parent alone answers, and the second set of supports is not mixed in.
  if (const VyrQelTopEdge* reference = GetReferenceParent())
    return reference->GetSupports(mode, records, status, flag);
  if (mode < kRecordsOfCoordinates || flag)
  {
    records.Append(new VyrQelTopGeometryData(nullptr, nullptr, 1, GetTag(), -1.0));
    return S_OK;
  }
  // The last record of each parent is remembered, because the joint record appended at the end is
  // built on these two.
  VyrQelTopGeometryData* lasts[2] = {nullptr, nullptr};
  for (int p = 0; p < 2 && p < VyrQelTopLists::Count(GetParentEdgeList()); ++p)
  {
    const VyrQelTopEdge* parent = GetParentEdge(p);
    if (!parent)
      continue;
    VyrQelArrayOfPtr found;
    // The parents' own status is not merged into the answer, which keeps the 0 set above.
    VyrQelTopGeometryLimitStatus parentStatus{};
    parent->GetSupports(mode, found, parentStatus, 0);
    // The array counts from 1, here and in the loops below.
    for (int i = 1; i <= found.Size(); ++i)
      records.Append(found[i]);
    lasts[p] = found.Size() > 0 ? static_cast<VyrQelTopGeometryData*>(found.GetLast()) : nullptr;
  }
  if (lasts[0] && lasts[1])
  {
    // If the parents give 2 and 3 records, the array holds these 5 and then a sixth, made from the
    // second and the fifth. The order tells a reader of the array where the joint record is: last.
    records.Append(new VyrQelTopGeometryData(lasts, 1, -1.0));
    return S_OK;
  }
  // With records from only one parent or from none, no joint record can be made. What was gathered
  // belongs to this call, so it is deleted before RemoveAll forgets the pointers.
  for (int i = 1; i <= records.Size(); ++i)
    delete static_cast<VyrQelTopGeometryData*>(records[i]);
  records.RemoveAll();
  if (const VyrQelTessCurve* curve = GetCurveOnSupport())
  {
    double xyz[3];
    int segment = 0;
    // The middle of the edge stands in as a plain point. Without a curve the array stays empty,
    // still with S_OK.
    curve->GetCoorOnTess(GetLengthOnTess() / 2.0, segment, xyz);
    records.Append(new VyrQelTopGeometryData(xyz, 1, 0u));
  }
  return S_OK;
}

// Both parents are tested; an answer of a second parent of opposite sense has its ends exchanged.
short VyrQelTopEdgeMerge::VerifyCutEdge(double ratio, double tolerance, VyrQelTopVertex*& vertex)
{
  VyrQelTopEdge* first = GetParentEdge(0);
  VyrQelTopEdge* second = VyrQelTopLists::Count(GetParentEdgeList()) >= 2 ? GetParentEdge(1) : nullptr;
  if (!first || !second)
    return kMissingParent;
  double onFirst = ratio;
  double onSecond = ratio;
  double found = 0.0;
  // A vertex that is already internal to one parent needs no test at a position there: that parent
  // gets -1, and the position found goes to the other one.
  if (vertex)
  {
    const VyrQelTopEdge* holder = IsInternalVertex(vertex, 0, &found);
    if (holder == first)
    {
      onFirst = -1.0;
      onSecond = found;
    }
    else if (holder == second)
    {
      onSecond = -1.0;
      onFirst = found;
    }
  }
  const bool sameSense = Has(_MergeStatus, VyrQelTopEdgeMergeStatus::SecondInSameSense);
  // Positions on a second parent of opposite sense are counted from its other end: 0.3 becomes
  // 0.7. The -1 has to be left alone, as 1 - (-1) would turn the marker into 2.
  if (!sameSense && onSecond >= 0.0)
    onSecond = 1.0 - onSecond;
  VyrQelTopVertex* atFirst = nullptr;
  const short onFirstAnswer = VyrQelTopEdge::IsCutEdgeOrBetterPossible(first, onFirst, tolerance, atFirst);
  // The first answer other than 0 settles the matter, and the second parent is not asked. The
  // vertex is replaced by the one found with that answer.
  if (onFirstAnswer != 0)
  {
    vertex = atFirst;
    return onFirstAnswer;
  }
  VyrQelTopVertex* atSecond = nullptr;
  const short onSecondAnswer = VyrQelTopEdge::IsCutEdgeOrBetterPossible(second, onSecond, tolerance, atSecond);
  // When neither parent objects, the caller's vertex is left unchanged.
  if (onSecondAnswer == 0)
    return 0;
  vertex = atSecond;
  if (sameSense)
    return onSecondAnswer;
  // The ends of the second parent are the other way round; error codes pass as they are.
  if (onSecondAnswer == 1)
    return 2;
  if (onSecondAnswer == 2)
    return 1;
  return onSecondAnswer;
}

// -- Curve on support ----------------------------------------------------------------------------------------

VyrQelTessCurve* VyrQelTopEdgeMerge::ComputeTessellation(unsigned char)
{
  const VyrQelTopManager* manager = GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetVertices(start, end);
  // Each null returned from here on makes the base StoreTessellation log an error and keep the
  // present curve.
  if (!specifications || !start || !end || VyrQelTopLists::Count(GetParentEdgeList()) != 2)
    return nullptr;
  const VyrQelTopEdge* first = GetParentEdge(0);
  const VyrQelTopEdge* second = GetParentEdge(1);
  if (!first || !second || !first->GetCurveOnSupport() || !second->GetCurveOnSupport())
    return nullptr;
  const double scale = specifications->GetScaleFactor();
  // With a scale factor of 1 the limit is 0.001: a smaller gap between the curve and its vertex
  // gets no inserted points.
  const double minimumGap = kGapOfScale * scale;
  const bool external = HasStatus(VyrQelTopStatus::External) != 0;
  const bool sameSense = Has(_MergeStatus, VyrQelTopEdgeMergeStatus::SecondInSameSense);
  double startPoint[3];
  double endPoint[3];
  EndPoint(start, external, startPoint);
  EndPoint(end, external, endPoint);

  if (Has(_MergeStatus, VyrQelTopEdgeMergeStatus::FirstCarriesGeometry) ||
      Has(_MergeStatus, VyrQelTopEdgeMergeStatus::SecondCarriesGeometry))
  {
    // If both bits are set, the first parent's curve is taken, the same preference as in
    // GetReferenceParent.
    const bool onFirst = Has(_MergeStatus, VyrQelTopEdgeMergeStatus::FirstCarriesGeometry);
    const VyrQelTessCurve& curve = *(onFirst ? first : second)->GetCurveOnSupport();
    // A second parent of opposite sense is laid in its own order, from the end point.
    const bool reversed = !onFirst && !sameSense;
    const double* from = reversed ? endPoint : startPoint;
    const double* to = reversed ? startPoint : endPoint;
    const std::vector<double> all = PointsOf(curve, false);
    const int count = static_cast<int>(all.size() / 3);
    std::vector<double> points;
    points.reserve(all.size() + 3 * (2 * kInsertedPerEnd + 2));
    // The curve's own two end points are not copied: this edge's ends take their place, so the new
    // curve meets its vertices exactly.
    Push(points, from);
    const double startGap = VyrMathPoint(from).DistanceTo(all.data());
    if (startGap > minimumGap)
      PushBetween(points, from, all.data());
    // Counted from 1, not from 0, as is lastInner below. For a curve of five points the inner ones
    // are 2 to 4 without a start gap, and 5 to 7 when three points were inserted before them.
    const int firstInner = static_cast<int>(points.size() / 3) + 1;
    for (int i = 1; i + 1 < count; ++i)
      Push(points, all.data() + 3 * i);
    const int lastInner = static_cast<int>(points.size() / 3);
    const double* last = points.data() + points.size() - 3;
    const double endGap = VyrMathPoint(last).DistanceTo(to);
    if (endGap > minimumGap)
    {
      // A copy is needed because PushBetween appends to the very vector that last points into.
      const double lastInnerPoint[3] = {last[0], last[1], last[2]};
      PushBetween(points, lastInnerPoint, to);
    }
    Push(points, to);
    const int pointCount = static_cast<int>(points.size() / 3);
    // Gets the writable points, so it has to run before the curve is built from them. The two gaps
    // are those measured before the insertion.
    VyrQelTopEdge::ModifyTessellationOnEntremities(this, points.data(), pointCount, kInsertedPerEnd, firstInner,
                                                   lastInner, startGap, endGap, 0, scale, minimumGap, 0);
    // The points stay in the parent's order, and the sense of -1 records that this edge runs the
    // other way.
    return new VyrQelTessCurve(pointCount, points.data(), reversed ? -1 : 1, nullptr);
  }
  if (!Has(_MergeStatus, VyrQelTopEdgeMergeStatus::AverageOfParents))
    return nullptr;  // no parent carries the geometry and none is to be averaged

  const Polyline a(InnerPoints(*first->GetCurveOnSupport(), false));
  // Read backwards when the senses differ, so that both polylines run like this edge. Otherwise
  // the average would join opposite ends.
  const Polyline b(InnerPoints(*second->GetCurveOnSupport(), !sameSense));
  if (a.Count() < 1 || b.Count() < 1)
    return nullptr;
  std::vector<double> points;
  points.reserve(3 * static_cast<std::size_t>(a.Count() + b.Count() + 2 * kInsertedPerEnd + 4));
  Push(points, startPoint);
  double middle[3];
  // The body begins at the middle of the two first inner points and ends at the middle of the two
  // last ones, with the averaged points between them.
  for (int k = 0; k < 3; ++k)
    middle[k] = 0.5 * (a.At(0)[k] + b.At(0)[k]);
  const double startGap = VyrMathPoint(startPoint).DistanceTo(middle);
  if (startGap > minimumGap)
    PushBetween(points, startPoint, middle);
  // Counted from 0: 1 without a start gap, or 4 after three inserted points.
  const int firstBody = static_cast<int>(points.size() / 3);
  Push(points, middle);
  PushAveragedBody(points, a, b);
  for (int k = 0; k < 3; ++k)
    middle[k] = 0.5 * (a.At(a.Count() - 1)[k] + b.At(b.Count() - 1)[k]);
  Push(points, middle);
  const int lastBody = static_cast<int>(points.size() / 3) - 1;
  const double endGap = VyrMathPoint(middle).DistanceTo(endPoint);
  if (endGap > minimumGap)
    PushBetween(points, middle, endPoint);
  Push(points, endPoint);

  const int count = static_cast<int>(points.size() / 3);
  // No end may be straightened over more than about two thirds of the points. With 12 points the
  // walk from the start goes no further than index 8, and the one from the end no lower than 11 -
  // 8 = 3.
  const int twoThirds = 2 * count / 3;
  VyrQelTopVertex* currentStart = nullptr;
  VyrQelTopVertex* currentEnd = nullptr;
  GetCurrentVertices(currentStart, currentEnd);
  // On an edge closed on one vertex, a walk across the whole body comes back near its beginning.
  // Accepting it would gather the loop on one spot.
  const bool distinctEnds = currentStart != currentEnd;
  // Only done when the gap had points inserted, because StraightenEnd overwrites the three points
  // next to the vertex. The call for the other end works on the result of this one.
  if (startGap > minimumGap)
    StraightenEnd(points, 0, firstBody, 1, std::min(lastBody, twoThirds), lastBody, startGap, minimumGap,
                  distinctEnds);
  if (endGap > minimumGap)
    StraightenEnd(points, count - 1, lastBody, -1, std::max(firstBody, count - 1 - twoThirds), firstBody, endGap,
                  minimumGap, distinctEnds);

  // Onto the support; a point pulled far away restarts the location from the other end.
  const double mean = 0.5 * (first->GetLengthOnTess() + second->GetLengthOnTess());
  std::vector<double> located;
  bool movedTooFar = false;
  // For parents with a mean length of 8 the limit is 64 * 0.0625 = 4, so a point moved by more
  // than 2 counts as too far.
  LocateAll(located, points, *start, false, mean * mean * kWithinQuarterSquared, movedTooFar);
  // The second attempt is made only for edges longer than the mesh size. It begins again from the
  // points before location, and its result is kept even if a point moves too far again.
  if (movedTooFar && specifications->GetMaxSize() < mean)
  {
    VyrQelTraceServices::_Print->TraPrint("Correction de la tessellation sur edge Tag = %d\n", GetTag());
    LocateAll(located, points, *end, true, mean * mean * kWithinQuarterSquared, movedTooFar);
  }
  // count still holds, since straightening and location move points without changing their number.
  return new VyrQelTessCurve(count, located.data(), 1, nullptr);
}

void VyrQelTopEdgeMerge::StoreTessellation(unsigned char recursive)
{
  // The parents come first because ComputeTessellation reads their curves. They are given 1 as
  // well, so merges further up refresh their own parents in turn.
  if (recursive == 1)
    for (int i = 0; i < 2 && i < VyrQelTopLists::Count(GetParentEdgeList()); ++i)
      if (VyrQelTopEdge* parent = GetParentEdge(i))
        parent->StoreTessellation(1);
  VyrQelTopEdge::StoreTessellation(1);
}

// -- Undo and redo, dump -------------------------------------------------------------------------------------

HRESULT VyrQelTopEdgeMerge::Suppress()
{
  // Frees the parents from this edge before the base class suppresses it. The parent list itself
  // is left in place here, and Restore reads it to make the links again.
  for (int i = 0; i < 2 && i < VyrQelTopLists::Count(GetParentEdgeList()); ++i)
    if (VyrQelTopEdge* parent = GetParentEdge(i))
      parent->SetChild(nullptr);
  return VyrQelTopEdge::Suppress();
}

HRESULT VyrQelTopEdgeMerge::Restore()
{
  // The counterpart of Suppress: the parents point to this edge again before the base class
  // restores it.
  for (int i = 0; i < 2 && i < VyrQelTopLists::Count(GetParentEdgeList()); ++i)
    if (VyrQelTopEdge* parent = GetParentEdge(i))
      parent->SetChild(this);
  return VyrQelTopEdge::Restore();
}

void VyrQelTopEdgeMerge::SizeOf(unsigned& allocated, unsigned& used) const
{
  // Runs first, so the size of the status is added on top of what the base class reports.
  VyrQelTopEdge::SizeOf(allocated, used);
  allocated += sizeof(_MergeStatus);
  used += sizeof(_MergeStatus);
}

void VyrQelTopEdgeMerge::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin EdgeMerge dump ***********\n");
  VyrQelTopEdge::Dump();
  const VyrQelTopEdge* first = GetParentEdge(0);
  const VyrQelTopEdge* second = VyrQelTopLists::Count(GetParentEdgeList()) >= 2 ? GetParentEdge(1) : nullptr;
  // The second parent is printed as Father and the first as Mother, as in the trace of
  // SetOrientation. A missing parent shows as 0.
  print.TraPrint("edges Father/Mother : %u/%u)\n", second ? second->GetTag() : 0u, first ? first->GetTag() : 0u);
  print.TraPrint("StatusMerge %i \n", static_cast<int>(_MergeStatus));
  print.TraPrint(" \n******* End   EdgeMerge dump ***********\n");
}
