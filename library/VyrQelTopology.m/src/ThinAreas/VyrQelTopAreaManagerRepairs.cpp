// The repairs of connected thin areas: two areas with sides on one edge from its two uses are
// extended, cropped or split so that their ends meet at the same places, the junction of two areas
// that continue each other is moved where it makes good elements, and a triangle squeezed between
// two such areas is given to them.
#include "VyrQelTopAreaManager.h"

#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTraceServices.h"
#include "VyrSysLogAbend.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Multiplied by the scale factor it gives the distance under which two places count as the same.
// In the solves a gap within it needs no edit.
constexpr double kPositionTolerance = 1e-6;  // of the scale factor
constexpr double kWindowRatio = 0.33;        // of the reference size: a gap small enough to close
constexpr double kAlignedCosine = 0.87;      // an end may move alone when its corner is this flat
// Decides just whether the loop-edge adjustment is traced. The junction is moved to the end of the
// loop either way.
constexpr double kLengthEpsilon = 2.220446049250313e-16;
// Key under which edited areas are marked not current, so that the radial pass takes them up
// again.
constexpr int kRadialPassKey = 1;
constexpr int kStepsBeforeReversal = 11;
constexpr int kStepsAfterReversal = 10;
constexpr double kJunctionStepShare = 0.1;   // of the distance from the junction to the vertex
constexpr double kNearVertexCosine = 0.5;

// Free: neither pinned by a crop or a split nor on a vertex.
bool IsFree(const VyrQelTopPositionOnArea* position) { return position->IsFixed(0x3, true) == 0; }

// A null area is no triangle, so callers can pass a neighbour that was not found without testing
// it first.
bool IsTriangle(const VyrQelTopArea* area)
{
  return area && (area->Is(VyrQelTopAreaIsHalfPoint1) || area->Is(VyrQelTopAreaIsHalfPoint2));
}

VyrMathVector Between(VyrQelTopPositionOnArea* from, VyrQelTopPositionOnArea* to)
{
  double a[3] = {0.0, 0.0, 0.0};
  double b[3] = {0.0, 0.0, 0.0};
  from->GetCoor(a);
  to->GetCoor(b);
  return VyrMathVector(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
}
}  // namespace

namespace
{
// The edits of the solves, each followed by the bookkeeping the radial pass relies on: the edited
// area and the areas the edit changed are treated again, and the caller hears of the changed ones.
class RadialEdits
{
public:
  // The list may be null when the caller does not want the changed areas. It is borrowed and has
  // to outlive this object.
  explicit RadialEdits(VyrQelArrayOfPtr* impacted) : _impacted(impacted) {}

  void Crop(VyrQelTopArea* area, double abscissa, int side, int end, bool withOpposite)
  {
    VyrQelArrayOfPtr* modified = nullptr;
    area->Crop(abscissa, side, end, modified, withOpposite ? 1 : 0, 1, 1);
    After(area, modified);
  }
  // Tells whether the extension took, so that a solve can go on to its next choice when it did
  // not. The bookkeeping runs in both cases, which also releases a list filled by a failed
  // attempt.
  bool Extend(VyrQelTopArea* area, double abscissa, int side, int end, bool withOpposite)
  {
    VyrQelArrayOfPtr* modified = nullptr;
    const HRESULT extended = area->Extend(abscissa, side, end, modified, withOpposite ? 1 : 0, 1);
    After(area, modified);
    return SUCCEEDED(extended);
  }
  // The caller has pinned the positions at the cut on every area that shares them.
  void Split(VyrQelTopArea* area, int side, const VyrQelTopPositionOnArea* at)
  {
    // Either part may come back null and is then passed over. The parts, rather than the area that
    // was cut, are marked for another treatment and reported.
    VyrQelTopArea* first = nullptr;
    VyrQelTopArea* second = nullptr;
    area->Split(at->GetAbscissa(), side, nullptr, first, second, 1);
    for (VyrQelTopArea* part : {first, second})
    {
      if (!part)
        continue;
      part->SetNotCurrentKey(kRadialPassKey);
      if (_impacted)
        _impacted->Append(part);
    }
  }

private:
  void After(VyrQelTopArea* area, VyrQelArrayOfPtr* modified)
  {
    // Takes ownership of the list the edit allocated and frees it on each way out, after its
    // content has been appended for the caller. A null list is fine.
    const std::unique_ptr<VyrQelArrayOfPtr> owned(modified);
    area->SetNotCurrentKey(kRadialPassKey);
    if (!modified)
      return;
    for (VyrQelTopArea* other : VyrTyped<VyrQelTopArea>(*modified))
      if (other)
        other->SetNotCurrentKey(kRadialPassKey);
    if (_impacted)
      _impacted->Append(*modified);
  }

  VyrQelArrayOfPtr* _impacted;
};
}  // namespace

// Handles an inner area lying within the stretch of an outer one on the shared edge. There p2 and
// p8 are the high and low ends of the inner area, p3 and p5 those of the outer one; p1, p7, p4 and
// p6 are the positions across from them. The choices run from shrinking a short inner area,
// through closing small gaps at the ends, to cutting the outer area. A call stops at the first
// edit that takes and relies on the marked areas being treated again for the rest.
HRESULT VyrQelTopAreaManager::SolveRadialType2(VyrQelTopArea* inner, int innerSide, int innerLowEnd,
                                               VyrQelTopArea* outer, int outerSide, int outerLowEnd,
                                               VyrQelTopPositionOnArea* p1, VyrQelTopPositionOnArea* p2,
                                               VyrQelTopPositionOnArea* p3, VyrQelTopPositionOnArea* p4,
                                               VyrQelTopPositionOnArea* p5, VyrQelTopPositionOnArea* p6,
                                               VyrQelTopPositionOnArea* p7, VyrQelTopPositionOnArea* p8, int split,
                                               VyrQelArrayOfPtr* impacted)
{
  if (!inner || !outer || !p1 || !p2 || !p3 || !p4 || !p5 || !p6 || !p7 || !p8)
  {
    VyrSysLogAbend("Null Parameter");
    return E_FAIL;
  }
  const double tol = kPositionTolerance * GetScaleFactor();
  // With a reference size of 3, gaps up to 0.99 are closed, or up to 3 in collapse mode. An inner
  // area from 10 to 14 against an outer one from 10 to 14.5 has a high gap of -0.5, which is
  // small, and a low gap of 0, which is left alone.
  const double window = IsCollapseMode() ? GetReferenceSize() : kWindowRatio * GetReferenceSize();
  const auto small = [tol, window](double d) { return tol < std::fabs(d) && std::fabs(d) <= window; };
  const double dHigh = p2->GetAbscissa() - p3->GetAbscissa();
  const double dLow = p8->GetAbscissa() - p5->GetAbscissa();
  const double length = std::fabs(p8->GetAbscissa() - p2->GetAbscissa());
  // Ends are numbered 1 and 2, so three minus one of them gives the other. Sides are switched the
  // same way further down.
  const int innerHighEnd = 3 - innerLowEnd;
  const int outerHighEnd = 3 - outerLowEnd;
  RadialEdits edits(impacted);

  // A short inner area shrinks to one of its ends.
  if (tol < length && length <= window)
  {
    // The end to move must be one that does not yet meet the outer area, since moving a matched
    // end would undo the match. Both its positions must be free because the opposite side follows.
    if (std::fabs(dHigh) > tol && IsFree(p2) && IsFree(p1))
    {
      edits.Crop(inner, p8->GetAbscissa(), innerSide, innerHighEnd, true);
      return S_OK;
    }
    if (std::fabs(dLow) > tol && IsFree(p8) && IsFree(p7))
    {
      edits.Crop(inner, p2->GetAbscissa(), innerSide, innerLowEnd, true);
      return S_OK;
    }
    VyrQelTopArea* lowContiguous = nullptr;
    VyrQelTopArea* highContiguous = nullptr;
    int touching = 0;
    GetAreaLongitudinallyContiguous(inner, innerLowEnd, lowContiguous, touching);
    GetAreaLongitudinallyContiguous(inner, innerHighEnd, highContiguous, touching);
    // Cropping one side alone brings that side down to a single place and makes the area a
    // triangle. This is not done where a neighbour at either end is already one.
    if (!IsTriangle(lowContiguous) && !IsTriangle(highContiguous))
    {
      if (std::fabs(dHigh) > tol && IsFree(p2) && GetCosinus(p1, p2, p8) > kAlignedCosine)
      {
        edits.Crop(inner, p8->GetAbscissa(), innerSide, innerHighEnd, false);
        return S_OK;
      }
      if (std::fabs(dLow) > tol && IsFree(p8) && GetCosinus(p7, p8, p2) > kAlignedCosine)
      {
        edits.Crop(inner, p2->GetAbscissa(), innerSide, innerLowEnd, false);
        return S_OK;
      }
    }
  }

  // The high ends close to each other: one moves onto the other.
  if (small(dHigh))
  {
    // Extending the inner area comes first. If a position is not free or the extension fails,
    // control falls through to cropping the outer area back to the inner end, first with both
    // sides, then with one side if the corner is flat enough.
    if (IsFree(p1) && IsFree(p2) && edits.Extend(inner, p3->GetAbscissa(), innerSide, innerHighEnd, true))
      return S_OK;
    if (IsFree(p3) && IsFree(p4))
    {
      edits.Crop(outer, p2->GetAbscissa(), outerSide, outerHighEnd, true);
      return S_OK;
    }
    if (IsFree(p3) && GetCosinus(p4, p3, p2) > kAlignedCosine)
    {
      edits.Crop(outer, p2->GetAbscissa(), outerSide, outerHighEnd, false);
      return S_OK;
    }
  }
  // The same at the low ends.
  if (small(dLow))
  {
    if (IsFree(p7) && IsFree(p8) && edits.Extend(inner, p5->GetAbscissa(), innerSide, innerLowEnd, true))
      return S_OK;
    if (IsFree(p5) && IsFree(p6))
    {
      edits.Crop(outer, p8->GetAbscissa(), outerSide, outerLowEnd, true);
      return S_OK;
    }
    if (IsFree(p5) && GetCosinus(p6, p5, p8) > kAlignedCosine)
    {
      edits.Crop(outer, p8->GetAbscissa(), outerSide, outerLowEnd, false);
      return S_OK;
    }
  }

  // Otherwise the outer area is cut where the inner one ends.
  if (IsCollapseMode() && !split)
    return S_OK;
  // The cut goes where the inner area ends without meeting the outer one. With an outer area from
  // 0 to 10 and an inner one from 3 to 6, the cut is at 6, and the end at 3 is left for the
  // treatment of the new parts. If the high ends already meet, the cut is at the low end, and if
  // both meet there is nothing to do.
  if (std::fabs(dHigh) <= tol)
  {
    if (std::fabs(dLow) <= tol)
      return S_OK;
    // Must come before the split, which counts on the position being pinned on the connected areas
    // too.
    FixePtAndLongitudinalyConnected(outer, p8, 1);
    edits.Split(outer, outerSide, p8);
  }
  else
  {
    FixePtAndLongitudinalyConnected(outer, p2, 1);
    edits.Split(outer, outerSide, p2);
  }
  return S_OK;
}

// Handles two areas that overlap partly on the shared edge. On that edge a runs from q8 to q2 and
// b from q5 to q3, with the overlap between q5 and q2; q7, q1, q6 and q4 are the positions across
// from them. The small leftovers beyond the overlap are tried first, then the overlap itself, and
// the split of b is the last resort. As in the type 2 solve, the first edit that takes ends the
// call.
HRESULT VyrQelTopAreaManager::SolveRadialType4(VyrQelTopArea* a, int aSide, int aOuterEnd, VyrQelTopArea* b,
                                               int bSide, int bInnerEnd, VyrQelTopPositionOnArea* q1,
                                               VyrQelTopPositionOnArea* q2, VyrQelTopPositionOnArea* q3,
                                               VyrQelTopPositionOnArea* q4, VyrQelTopPositionOnArea* q5,
                                               VyrQelTopPositionOnArea* q6, VyrQelTopPositionOnArea* q7,
                                               VyrQelTopPositionOnArea* q8, int split, VyrQelArrayOfPtr* impacted)
{
  if (!a || !b || !q1 || !q2 || !q3 || !q4 || !q5 || !q6 || !q7 || !q8)
  {
    VyrSysLogAbend("Null Parameter");
    return VYR_FAIL("an area or a position is missing");
  }
  if (!GetTopManagerAlgorithms())
  {
    VyrSysLogAbend("Missing Attribute");
    return E_NOTIMPL;
  }
  const double tol = kPositionTolerance * GetScaleFactor();
  const double window = IsCollapseMode() ? GetReferenceSize() : kWindowRatio * GetReferenceSize();
  const auto small = [tol, window](double d) { return tol < std::fabs(d) && std::fabs(d) <= window; };
  const double dB = q2->GetAbscissa() - q3->GetAbscissa();
  const double dA = q8->GetAbscissa() - q5->GetAbscissa();
  // With a from 0 to 6 and b from 5 to 10 the overlap is 1 and the leftovers are 4 and 5 long. For
  // a reference size of 3 the overlap is small in collapse mode alone, where b can be cropped to
  // start at 6. Otherwise b is split at 6.
  const double overlap = q2->GetAbscissa() - q5->GetAbscissa();
  const int aInnerEnd = 3 - aOuterEnd;
  const int bOuterEnd = 3 - bInnerEnd;
  RadialEdits edits(impacted);

  // The part of b beyond a is small.
  if (small(dB))
  {
    if (IsFree(q1) && IsFree(q2) && edits.Extend(a, q3->GetAbscissa(), aSide, aInnerEnd, true))
      return S_OK;
    if (IsFree(q3) && IsFree(q4))
    {
      edits.Crop(b, q2->GetAbscissa(), bSide, bOuterEnd, true);
      return S_OK;
    }
    // Moving one side alone skews the end, so it is tried after the edits that move both sides,
    // and just where the corner is nearly straight.
    if (IsFree(q2) && GetCosinus(q1, q2, q3) > kAlignedCosine &&
        edits.Extend(a, q3->GetAbscissa(), aSide, aInnerEnd, false))
      return S_OK;
    if (IsFree(q3) && GetCosinus(q4, q2, q3) > kAlignedCosine)
    {
      edits.Crop(b, q2->GetAbscissa(), bSide, bOuterEnd, false);
      return S_OK;
    }
  }
  // The part of a beyond b is small.
  if (small(dA))
  {
    if (IsFree(q5) && IsFree(q6) && edits.Extend(b, q8->GetAbscissa(), bSide, bInnerEnd, true))
      return S_OK;
    if (IsFree(q8) && IsFree(q7))
    {
      edits.Crop(a, q5->GetAbscissa(), aSide, aOuterEnd, true);
      return S_OK;
    }
    if (IsFree(q5) && GetCosinus(q6, q5, q8) > kAlignedCosine &&
        edits.Extend(b, q8->GetAbscissa(), bSide, bInnerEnd, false))
      return S_OK;
    if (IsFree(q8) && GetCosinus(q7, q8, q5) > kAlignedCosine)
    {
      edits.Crop(a, q5->GetAbscissa(), aSide, aOuterEnd, false);
      return S_OK;
    }
  }
  // The overlap itself is small: one area gives it up.
  if (small(overlap))
  {
    // With both positions of its inner end free, b gives up the overlap before a is considered.
    if (IsFree(q5) && IsFree(q6))
    {
      edits.Crop(b, q2->GetAbscissa(), bSide, bInnerEnd, true);
      return S_OK;
    }
    if (IsFree(q2) && IsFree(q1))
    {
      edits.Crop(a, q5->GetAbscissa(), aSide, aInnerEnd, true);
      return S_OK;
    }
    VyrQelTopArea* contiguous[2] = {nullptr, nullptr};
    int touching = 0;
    GetAreaLongitudinallyContiguous(a, 1, contiguous[0], touching);
    GetAreaLongitudinallyContiguous(a, 2, contiguous[1], touching);
    const bool triangleBeside = IsTriangle(contiguous[0]) || IsTriangle(contiguous[1]);
    // When dB is nearly zero, the side of b is the overlap and nothing more, so this crop would
    // reduce it to one place. That is refused if a triangle already touches a. The next test
    // guards a in the same way through dA.
    if (IsFree(q5) && GetCosinus(q6, q5, q2) > kAlignedCosine && !(triangleBeside && std::fabs(dB) < tol))
    {
      edits.Crop(b, q2->GetAbscissa(), bSide, bInnerEnd, false);
      return S_OK;
    }
    if (IsFree(q2) && GetCosinus(q1, q2, q5) > kAlignedCosine && !(triangleBeside && std::fabs(dA) < tol))
    {
      edits.Crop(a, q5->GetAbscissa(), aSide, aInnerEnd, false);
      return S_OK;
    }
  }
  if (IsCollapseMode() && !split)
    return S_OK;
  // Once b is cut at the inner end of a, one part covers just the overlap and the other starts
  // where a stops.
  FixePtAndLongitudinalyConnected(b, q2, 1);
  edits.Split(b, bSide, q2);
  return S_OK;
}

// Removes a triangle whose apex is on a vertex by pulling its two neighbours together at the
// middle of its base. Any condition that does not hold leaves the triangle as it is and still
// returns success.
HRESULT VyrQelTopAreaManager::ImproveQuality(VyrQelTopArea* area)
{
  if (!area)
  {
    VyrSysLogAbend("MISSING PARAMETER");
    return E_INVALIDARG;
  }
  if (!IsTriangle(area))
    return S_OK;
  // The side reduced to a point holds the apex, so the base is the other one: side 1 when side 2
  // is the point.
  const int base = area->Is(VyrQelTopAreaIsHalfPoint2) ? 1 : 2;
  const int apexSide = 3 - base;
  VyrQelTopPositionOnArea* apex = area->GetPtOnArea(apexSide, 1);
  VyrQelTopPositionOnArea* baseStart = area->GetPtOnArea(base, 1);
  VyrQelTopPositionOnArea* baseEnd = area->GetPtOnArea(base, 2);
  // The base ends are going to be moved, so neither may sit on a vertex, while the apex has to.
  if (!apex || !baseStart || !baseEnd || !apex->GetVertex() || baseStart->GetVertex() || baseEnd->GetVertex())
    return S_OK;
  VyrQelTopArea* before = nullptr;
  VyrQelTopArea* after = nullptr;
  int beforeEnd = 0;
  int afterEnd = 0;
  GetAreaLongitudinallyContiguous(area, 1, before, beforeEnd);
  GetAreaLongitudinallyContiguous(area, 2, after, afterEnd);
  // Both neighbours are needed, as the deleted triangle would otherwise leave its place uncovered.
  if (!before || !after)
    return S_OK;
  // The point of each neighbour that continues the base, by how the neighbour touches.
  VyrQelTopPositionOnArea* fromBefore = nullptr;
  VyrQelTopPositionOnArea* fromAfter = nullptr;
  if (base == 1)
  {
    // A neighbour touching with its end 2 at the start of the triangle runs the same way, so its
    // side 1 continues side 1. One touching with its end 1 runs the other way, and its sides are
    // swapped.
    fromBefore = beforeEnd == 2 ? before->GetPtOnArea(1, 2) : before->GetPtOnArea(2, 1);
    fromAfter = afterEnd == 1 ? after->GetPtOnArea(1, 1) : after->GetPtOnArea(2, 2);
  }
  else
  {
    fromBefore = beforeEnd == 2 ? before->GetPtOnArea(2, 2) : before->GetPtOnArea(1, 1);
    fromAfter = afterEnd == 1 ? after->GetPtOnArea(2, 1) : after->GetPtOnArea(1, 2);
  }
  if (!fromBefore || !fromAfter)
    return S_OK;
  const double tol = kPositionTolerance * GetScaleFactor();
  // A temporary position on the base's edge use, carrying no vertex. For a base from 4.0 to 4.6 it
  // ends up at 4.3, and both neighbours are moved onto it.
  VyrQelTopPositionOnArea middle(baseStart->GetEdgeUse(), baseStart->GetAbscissa(), nullptr, 0);
  middle.MoveAbsc(0.5 * (baseStart->GetAbscissa() + baseEnd->GetAbscissa()), tol);
  fromBefore->Move(&middle);
  fromAfter->Move(&middle);
  area->SetDeleted();
  // The moved points can change what kind of area each neighbour is, so the status is worked out
  // again.
  before->RefreshStatus();
  after->RefreshStatus();
  return S_OK;
}

namespace
{
// The six positions around the junction of two contiguous areas: q1 and q2 the positions at the
// vertex, q3 and q4 the junction on the other side, q5 and q6 the far ends on the junction side.
struct Junction
{
  VyrQelTopPositionOnArea* q[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  bool IsComplete() const { return std::all_of(std::begin(q), std::end(q), [](auto* p) { return p != nullptr; }); }
};

double Distance(VyrQelTopPositionOnArea* from, VyrQelTopPositionOnArea* to) { return Between(from, to).Norm(); }
}  // namespace

// Walks the junction, q3 and q4 together, along its edge in fixed steps while the direction to the
// vertex at q1 does not get worse against a reference direction and the edge tangent. The first
// worsening turns the walk round and the second ends it at the place before. Positions are changed
// in place, and the statuses of the areas are left for the caller to refresh.
HRESULT VyrQelTopAreaManager::ImproveLongitudinalAngle(VyrQelTopArea* a, VyrQelTopArea* b,
                                                       VyrQelTopPositionOnArea* q1, VyrQelTopPositionOnArea* q2,
                                                       VyrQelTopPositionOnArea* q3, VyrQelTopPositionOnArea* q4,
                                                       VyrQelTopPositionOnArea* q5, VyrQelTopPositionOnArea* q6)
{
  if (!a || !b || !q1 || !q2 || !q3 || !q4 || !q5 || !q6)
  {
    VyrSysLogAbend("Null Pointer");
    return E_INVALIDARG;
  }
  const double tol = kPositionTolerance * GetScaleFactor();
  VyrQelTopEdge* edge = q3->GetEdge();
  if (!edge || !q1->GetEdgeUse() || !q2->GetEdgeUse())
    return VYR_FAIL("the third position has no edge, or the others no edge use");
  double t[3] = {0.0, 0.0, 0.0};
  double t1[3] = {0.0, 0.0, 0.0};
  double t2[3] = {0.0, 0.0, 0.0};
  if (FAILED(edge->GetTangentOnTess(q3->GetAbscissa(), t, -1.0, 0)) ||
      FAILED(q1->GetEdgeUse()->GetTangentOnTess(q1->GetVertex(), t1, -1.0, 0, nullptr)) ||
      FAILED(q2->GetEdgeUse()->GetTangentOnTess(q2->GetVertex(), t2, -1.0, 0, nullptr)))
    return VYR_FAIL("a tangent at the positions could not be computed");
  VyrMathVector tangent(t[0], t[1], t[2]);
  const VyrMathVector first(t1[0], t1[1], t1[2]);
  const VyrMathVector second(t2[0], t2[1], t2[2]);
  VyrMathVector sum = first + second;
  // Opposite tangents cancel and leave no bisector to normalize, so this has to be tested first.
  if (sum.Norm() <= tol)
    return VYR_FAIL("the two uses' tangents cancel");
  sum.Normalize();
  // The reference direction: of the two tangents at the vertex and their bisector, the one most
  // aligned with the edge at the junction.
  VyrMathVector reference = first;
  // Absolute values are compared because the tangents may point either way along their edges. On a
  // tie the later candidate wins, so the bisector is preferred.
  for (const VyrMathVector* candidate : {static_cast<const VyrMathVector*>(&second), static_cast<const VyrMathVector*>(&sum)})
    if (std::fabs(*candidate * tangent) >= std::fabs(reference * tangent))
      reference = *candidate;
  double distance = Distance(q3, q1);
  if (distance <= tol)
    return VYR_FAIL("the first and third positions coincide");
  VyrMathVector toVertex = Between(q3, q1) / distance;
  double dD = toVertex * reference;
  double dT = toVertex * tangent;
  double step = kJunctionStepShare * distance;
  // The far ends bound the walk, so the junction cannot pass one of them and turn an area inside
  // out.
  const double lower = std::min(q5->GetAbscissa(), q6->GetAbscissa());
  const double upper = std::max(q5->GetAbscissa(), q6->GetAbscissa());
  const auto moveTo = [&](double abscissa) {
    q3->MoveAbsc(abscissa, tol);
    q4->MoveAbsc(abscissa, tol);
  };

  double abscissa = q3->GetAbscissa();
  int reversals = 0;
  int left = kStepsBeforeReversal;
  while (true)
  {
    // Without a reversal the junction stays at the last place reached.
    if (left == 0)
    {
      // Out of steps after a reversal: one more step the current way, kept within the bounds.
      if (reversals > 0)
        moveTo(std::clamp(abscissa + step, lower, upper));
      break;
    }
    --left;
    // Kept so that a step can be undone when the tangent fails or the second worsening comes.
    const double before = abscissa;
    abscissa = std::clamp(abscissa + step, lower, upper);
    moveTo(abscissa);
    if (Distance(q3, q1) < tol)
      break;
    if (FAILED(edge->GetTangentOnTess(abscissa, t, -1.0, 0)))
    {
      moveTo(before);
      break;
    }
    tangent = VyrMathVector(t[0], t[1], t[2]);
    distance = Distance(q3, q1);
    if (distance <= tol)
      break;
    toVertex = Between(q3, q1) / distance;
    const double newD = toVertex * reference;
    const double newT = toVertex * tangent;
    // A step is worse if both cosines grow in size or if the gap between them widens. Going from
    // 0.80 and 0.60 to 0.70 and 0.40 widens the gap from 0.20 to 0.30 and counts as worse,
    // although both cosines fell.
    const bool worse = (std::fabs(newD) - std::fabs(dD) > tol && std::fabs(newT) - std::fabs(dT) > tol) ||
                       std::fabs(newD - newT) - std::fabs(dD - dT) > tol;
    // Updated even after a bad step, so each step is compared with the place just left and not
    // with the best one so far.
    dD = newD;
    dT = newT;
    if (worse)
    {
      if (++reversals == 2)
      {
        moveTo(before);
        abscissa = before;
        break;
      }
      // The junction is not put back here. From 3.0 a bad step of 0.5 leads to 3.5, and the first
      // reversed step returns it to 3.0 before the walk explores the other way.
      step = -step;
      left = kStepsAfterReversal;
    }
    else if (abscissa == lower || abscissa == upper)
      break;
  }
  return S_OK;
}

// Snaps the junction onto a far end that sits on a vertex, when the angle there is between 60 and
// 90 degrees or the two far ends are close together. The first that qualifies is taken, q5 before
// q6.
HRESULT VyrQelTopAreaManager::ImproveWithNearestVertex(VyrQelTopArea* a, VyrQelTopArea* b,
                                                       VyrQelTopPositionOnArea* q1, VyrQelTopPositionOnArea* q2,
                                                       VyrQelTopPositionOnArea* q3, VyrQelTopPositionOnArea* q4,
                                                       VyrQelTopPositionOnArea* q5, VyrQelTopPositionOnArea* q6)
{
  if (!a || !b || !q1 || !q2 || !q3 || !q4 || !q5 || !q6)
  {
    VyrSysLogAbend("Null Pointer");
    return E_INVALIDARG;
  }
  const double tol = kPositionTolerance * GetScaleFactor();
  // Uses the reduced window even in collapse mode, unlike the radial solves.
  const bool farEndsClose = std::fabs(q5->GetDistance(q6)) < kWindowRatio * GetReferenceSize();
  for (VyrQelTopPositionOnArea* candidate : {q5, q6})
  {
    if (!candidate->GetVertex())
      continue;
    const double cosine = GetCosinus(candidate, q1, q3);
    if (!((cosine > 0.0 && cosine < kNearVertexCosine) || farEndsClose))
      continue;
    VyrQelTopEdge* edge = q3->GetEdge();
    double target = candidate->GetAbscissa();
    // On a loop the vertex is found at both abscissa 0 and the full length, so the end nearer to
    // the junction is chosen. With a length of 10, a junction at 3 goes to 0 and one at 8 goes to
    // 10; exactly halfway goes to 0.
    if (edge && edge->IsLoop())
    {
      const double length = edge->GetLengthOnTess();
      VyrTrace* print = VyrQelTraceServices::_Print;
      if (q3->GetAbscissa() <= 0.5 * length)
      {
        if (print && std::fabs(target) > kLengthEpsilon)
          print->TraPrint("ImproveWithNearestVertex : ajustement deb pour une edge loop \n");
        target = 0.0;
      }
      else
      {
        if (print && std::fabs(target - length) > kLengthEpsilon)
          print->TraPrint("ImproveWithNearestVertex : ajustement fin pour une edge loop \n");
        target = length;
      }
    }
    q3->MoveAbsc(target, tol);
    q4->MoveAbsc(target, tol);
    break;
  }
  return S_OK;
}

// Visits the neighbour at each end of the area and improves the junction where one side is on a
// vertex and the other is free to slide. The walk on the angle comes first, and the optional snap
// may then override its result.
HRESULT VyrQelTopAreaManager::ImproveContiguousAreas(VyrQelTopArea* area, unsigned char snapToVertex)
{
  if (!area)
  {
    VyrSysLogAbend("MISSING PARAMETER");
    return E_INVALIDARG;
  }
  for (int end = 1; end <= 2; ++end)
  {
    VyrQelTopArea* next = nullptr;
    int nextEnd = 0;
    GetAreaLongitudinallyContiguous(area, end, next, nextEnd);
    // Neighbours whose working value is 1 are left out.
    if (!next || next->GetWorkingValue() == 1)
      continue;
    VyrQelTopPositionOnArea* touching[2] = {next->GetPtOnArea(1, nextEnd), next->GetPtOnArea(2, nextEnd)};
    if (!touching[0] || !touching[1])
    {
      VyrSysLogAbend("Null Pointer");
      return VYR_FAIL("the next area lacks a position at its touching end");
    }
    // With both positions on vertices nothing can slide, and with neither there is no vertex to
    // aim at.
    if ((touching[0]->GetVertex() != nullptr) == (touching[1]->GetVertex() != nullptr))
      continue;
    const int nextVertexSide = touching[0]->GetVertex() ? 1 : 2;
    VyrQelTopPositionOnArea* own = area->GetPtOnArea(1, end);
    const int vertexSide = own && own->GetVertex() ? 1 : 2;
    Junction junction;
    // The sides are picked for each area separately, since the neighbour may run the other way.
    // For end 2 with the vertex on side 1, the junction of this area is side 2 at end 2 and its
    // far end is side 2 at end 1.
    junction.q[0] = area->GetPtOnArea(vertexSide, end);
    junction.q[1] = next->GetPtOnArea(nextVertexSide, nextEnd);
    junction.q[2] = area->GetPtOnArea(3 - vertexSide, end);
    junction.q[3] = next->GetPtOnArea(3 - nextVertexSide, nextEnd);
    junction.q[4] = area->GetPtOnArea(3 - vertexSide, 3 - end);
    junction.q[5] = next->GetPtOnArea(3 - nextVertexSide, 3 - nextEnd);
    if (!junction.IsComplete())
    {
      VyrSysLogAbend("Null Pointer");
      if (snapToVertex)
        VyrSysLogAbend("Null Pointer");
    }
    else
    {
      auto& q = junction.q;
      // A failure here does not stop the pass: the snap, the refresh and the other end still
      // follow.
      ImproveLongitudinalAngle(area, next, q[0], q[1], q[2], q[3], q[4], q[5]);
      if (snapToVertex)
        ImproveWithNearestVertex(area, next, q[0], q[1], q[2], q[3], q[4], q[5]);
    }
    for (VyrQelTopArea* touched : {area, next})
    {
      touched->RefreshStatus();
      // The second test compares the low nine status bits, so an area with another of those bits
      // set besides the point kind is kept.
      if (touched->Is(VyrQelTopAreaIsPoint) && (touched->GetStatus() & 0x1FF) == VyrQelTopAreaIsPoint)
        touched->SetDeleted();
    }
  }
  return S_OK;
}
