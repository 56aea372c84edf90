// The numbered criteria of a thin area: the common preparation (the side edges, their partner
// uses, the spans and the bounding ratios), then one table of side and corner tests.
#include "VyrQelTopAreaSimplificationCriteria.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperOnEdge.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFillet.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace
{
constexpr double kPi = std::numbers::pi;
constexpr double kToDegrees = 180.0 / kPi;
// Used to scale the curvature limit in criteria 5 and 10.
constexpr double kInversionRatio = 5.0;       // of the topology size, for the curvature inversions
constexpr double kWholeSpanLow = 0.05;        // of the edge length: a span from below ...
constexpr double kWholeSpanHigh = 0.95;       // ... to above covers the edge
constexpr double kFlatCornerTolerance = kPi / 8.0;
constexpr double kCoveredRatio = 0.7;         // criterion 17: an edge mostly bordered by thin areas
constexpr double kContrastRatio = 0.25;       // criterion 18: minima this far apart ...
constexpr double kSharpMinimum = 95.0;        // ... and under this angle (degrees)
constexpr double kObtuseMinimum = 95.0;       // criterion 19: both minima above ...
constexpr double kObtuseContrast = 20.0;      // ... and this far apart (degrees)
constexpr double kLockRatio = 0.1;
constexpr double kNoSpanRatio = 1e-6;         // of the scale factor: a side this short has no span
// Any one of these bits makes Prepare mark the side as skipped, provided its start position has no
// vertex.
constexpr int kSkipSide1 = 0x2 | 0x8 | 0x100;
constexpr int kSkipSide2 = 0x4 | 0x8 | 0x80;
constexpr int kLockedEdge = 0x10 | 0x40 | 0x80;
constexpr int kInHole = 0x20000;
constexpr int kAreaDeleted = 0x1000;

using Criteria = VyrQelTopAreaSimplificationCriteria;

// The partner of an edge use: the next use of its edge, or null.
VyrQelTopEdgeUse* PartnerOf(VyrQelTopEdgeUse* use)
{
  // The radial list may end in null, so the search wraps to the edge's first use. An edge with a
  // single use leads back to the use itself and gives null. With three or more uses, the one that
  // follows is the partner.
  VyrQelTopEdgeUse* next = use->GetNextRadial();
  if (!next && use->GetEdge())
    next = use->GetEdge()->GetFirstUse();
  return next == use ? nullptr : next;
}

// What the criteria read of an area, gathered once.
struct Sides
{
  // The arrays are indexed by side minus one, while the area's own methods count sides and ends
  // from 1. All pointers are borrowed, and Prepare must succeed before the fields or the size
  // methods are used.
  VyrQelTopArea* area = nullptr;
  VyrQelTopAreaManager* manager = nullptr;
  VyrQelTopManagerAlgorithms* algorithms = nullptr;
  const VyrQelTopGlobalSpecifications* specifications = nullptr;
  VyrQelTopEdgeUse* use[2] = {};
  VyrQelTopEdgeUse* partner[2] = {};
  VyrQelTopEdge* edge[2] = {};
  double length[2] = {};
  double start[2] = {};
  double end[2] = {};
  bool skipped[2] = {};
  double areaRatio[2] = {};
  double useRatio[2] = {};
  double edgeRatio[2] = {};

  // A side may run against its edge, so start can be the larger abscissa. With start 8 and end 2,
  // Lower is 2, Upper 8 and Span 6.
  double Lower(int k) const { return std::min(start[k], end[k]); }
  double Upper(int k) const { return std::max(start[k], end[k]); }
  double Span(int k) const { return std::fabs(start[k] - end[k]); }
  double TopologySize() const { return specifications->GetMaxSize(); }
  double SimplificationSize() const { return specifications->GetSimplificationSize(); }
};

// Fills everything the criteria read, or fails. After success the specifications, both uses and
// both edges are non-null, while a partner may still be null. The criteria rely on this and do not
// check again.
HRESULT Prepare(VyrQelTopArea* area, Sides& sides)
{
  sides.area = area;
  sides.manager = area->GetAreaManager();
  sides.algorithms = sides.manager ? sides.manager->GetTopManagerAlgorithms() : nullptr;
  VyrQelTopManager* topology = sides.algorithms ? sides.algorithms->GetTopManager() : nullptr;
  sides.specifications = topology ? topology->GetMeshSpecs() : nullptr;
  if (!sides.specifications)
    return VYR_FAIL("a thin area to rate has no manager, topology or specifications");
  // Every position is checked before any is read.
  for (int side = 1; side <= 2; ++side)
    for (int end = 1; end <= 2; ++end)
      if (!area->GetPtOnArea(side, end))
        return VYR_FAIL("a thin area to rate has lost a position");
  for (int k = 0; k < 2; ++k)
  {
    VyrQelTopPositionOnArea* first = area->GetPtOnArea(k + 1, 1);
    VyrQelTopPositionOnArea* last = area->GetPtOnArea(k + 1, 2);
    // The two positions of a side must share an edge use, since the span between their abscissas
    // means something on one edge only.
    sides.use[k] = first->IsOnSameEdgeUse(last, nullptr) ? first->GetEdgeUse() : nullptr;
    sides.edge[k] = sides.use[k] ? sides.use[k]->GetEdge() : nullptr;
    if (!sides.edge[k])
      return VYR_FAIL("a side of a thin area to rate lies on no single edge");
    sides.length[k] = sides.edge[k]->GetLengthOnTess();
  }
  // A side without a partner is allowed; a partner without an edge is not.
  for (int k = 0; k < 2; ++k)
  {
    sides.partner[k] = PartnerOf(sides.use[k]);
    if (sides.partner[k] && !sides.partner[k]->GetEdge())
      return VYR_FAIL("the partner use of a side of a thin area has no edge");
  }
  const int status = area->GetStatus();
  // The status bits alone do not skip a side: a vertex at its start keeps it in the evaluation.
  sides.skipped[0] = (status & kSkipSide1) && !area->GetPtOnArea(1, 1)->GetVertex();
  sides.skipped[1] = (status & kSkipSide2) && !area->GetPtOnArea(2, 1)->GetVertex();
  for (int k = 0; k < 2; ++k)
  {
    sides.start[k] = area->GetPtOnArea(k + 1, 1)->GetAbscissa();
    sides.end[k] = area->GetPtOnArea(k + 1, 2)->GetAbscissa();
  }
  VYR_TRY(area->GetAreaBoundingRatio(sides.areaRatio[0], sides.areaRatio[1]));
  for (int k = 0; k < 2; ++k)
    if (sides.partner[k])
    {
      int count = 0;
      VYR_TRY(sides.manager->GetEdgeUseBoundingRatio(sides.partner[k], count, sides.useRatio[k]));
    }
  VYR_TRY(sides.manager->GetEdgeBoundingRatio(sides.edge[0], sides.edgeRatio[0]));
  // Both sides can lie on one edge; the ratio is then copied rather than computed twice.
  if (sides.edge[1] == sides.edge[0])
    sides.edgeRatio[1] = sides.edgeRatio[0];
  else
    VYR_TRY(sides.manager->GetEdgeBoundingRatio(sides.edge[1], sides.edgeRatio[1]));
  return S_OK;
}

// The fillets connected to a use, read from the fillet manager.
std::vector<VyrQelTopFillet*> FilletsAt(VyrQelTopFilletManager* fillets, VyrQelTopEdgeUse* use)
{
  // A missing manager, a missing use or a failed query all give an empty list, so callers need no
  // separate check.
  std::vector<VyrQelTopFillet*> found;
  VyrQelArrayOfPtr connected;
  if (fillets && use && SUCCEEDED(fillets->GetConnectedFillets(use, &connected)))
    for (VyrQelTopFillet* fillet : VyrTyped<VyrQelTopFillet>(connected))
      if (fillet)
        found.push_back(fillet);
  return found;
}

// The CAD edge under a side at its middle.
VyrQelTopEdge* AncestorAtMiddle(const Sides& sides, int k)
{
  // Stays null if the query sets no ancestor, and the fillet tests that use it then do not hold.
  VyrQelTopEdge* ancestor = nullptr;
  VyrQelTopEdge* specEdge = nullptr;
  double abscissa = 0.0;
  sides.edge[k]->GetAncestorEdge(0.5 * (sides.start[k] + sides.end[k]), ancestor, abscissa, specEdge, 0, nullptr);
  return ancestor;
}

// A fillet at the side's use (or its partner, with both) or at the partner only, tested.
template <class Test>
bool AnyFillet(const Sides& sides, int k, bool withOwnUse, Test test)
{
  // Stops at the first fillet that passes. A fillet connected to both uses appears twice among the
  // candidates, which cannot change a yes-or-no answer.
  VyrQelTopFilletManager* fillets = sides.algorithms->GetFilletManager();
  std::vector<VyrQelTopFillet*> candidates = FilletsAt(fillets, sides.partner[k]);
  if (withOwnUse)
  {
    const std::vector<VyrQelTopFillet*> own = FilletsAt(fillets, sides.use[k]);
    candidates.insert(candidates.begin(), own.begin(), own.end());
  }
  for (VyrQelTopFillet* fillet : candidates)
    if (test(fillet))
      return true;
  return false;
}

// The minimum angle between the faces along each side's span, when both can be measured.
bool SpanMinima(const Sides& sides, double minima[2])
{
  // The offset of -1 has the sampling distance worked out from the thin areas on the edge. The
  // minima are in degrees, and one that is zero or less counts as not measured, so callers may
  // divide by their sum.
  for (int k = 0; k < 2; ++k)
  {
    double lower = sides.Lower(k);
    double upper = sides.Upper(k);
    double maximum = 0.0;
    double mean = 0.0;
    if (FAILED(Criteria::ComputeAngleBetweenFaces(sides.edge[k], sides.manager, &lower, &upper, minima[k], maximum,
                                                  mean, 1, -1.0, 0)))
      return false;
  }
  return minima[0] > 0.0 && minima[1] > 0.0;
}

// Indexed by side minus one, so that one loop can serve both sides.
constexpr std::uint32_t kSideEvaluated[2] = {Criteria::kSide1Evaluated, Criteria::kSide2Evaluated};
constexpr std::uint32_t kSideHolds[2] = {Criteria::kSide1Holds, Criteria::kSide2Holds};
// Corners in the order side 1 start, side 1 end, side 2 start, side 2 end.
constexpr std::uint32_t kCornerEvaluated[4] = {Criteria::kSide1StartEvaluated, Criteria::kSide1EndEvaluated,
                                               Criteria::kSide2StartEvaluated, Criteria::kSide2EndEvaluated};
// Must keep the same order as kCornerEvaluated, because one index is used for both tables.
constexpr std::uint32_t kCornerHolds[4] = {Criteria::kSide1StartHolds, Criteria::kSide1EndHolds,
                                           Criteria::kSide2StartHolds, Criteria::kSide2EndHolds};
}  // namespace

// Leaves its results in the object, where the getters read them until the next call. Two bits tell
// the outcome for a side or corner: evaluated says the test was made, holds says it was met. An
// evaluated bit without its holds bit is thus a real no, and neither bit means the question was
// not asked.
HRESULT VyrQelTopAreaSimplificationCriteria::ComputeCriterion(VyrQelTopArea* area, int criterion)
{
  if (!area || (area->GetStatus() & kAreaDeleted) || criterion == 0)
    return E_INVALIDARG;
  Sides sides;
  VYR_TRY(Prepare(area, sides));
  _Flags = 0;
  // The first four slots hold side or corner values, the fifth the packed lock reasons of
  // criterion 21.
  std::fill(_Values, _Values + 5, 0.0);
  _Spare[0] = _Spare[1] = 0;

  // A side test: evaluated unless the side is skipped; holding sets value k to 1 unless the test
  // stores its own value.
  const auto side = [&](int k, auto test) {
    // A skipped side gets neither flag, and its value stays 0.
    if (sides.skipped[k])
      return;
    _Flags |= kSideEvaluated[k];
    if (test(k))
      _Flags |= kSideHolds[k];
  };
  // Returns its argument, so a test can set the value and report the outcome in one expression.
  const auto holdsWithOne = [&](int k, bool holds) {
    if (holds)
      _Values[k] = 1.0;
    return holds;
  };
  const double topologySize = sides.TopologySize();
  const double simplificationSize = sides.SimplificationSize();

  switch (criterion)
  {
  // Degrees of 1 and of 3 both hold; exactly 2 does not.
  case 1:
    for (int k = 0; k < 2; ++k)
      side(k, [&](int i) { return holdsWithOne(i, sides.edge[i]->GetDegree(0) != 2); });
    break;
  // Any lock bit in the edge status is enough; otherwise a specification found on the edge makes
  // it hold.
  case 2:
    for (int k = 0; k < 2; ++k)
      side(k, [&](int i) {
        VyrIQelStSpec* spec = nullptr;
        return holdsWithOne(i, (sides.edge[i]->GetStatus() & kLockedEdge) ||
                                   sides.edge[i]->HasASpec(spec, 1) != VyrQelSpecOfType::None);
      });
    break;
  case 3:
  case 8:
  case 20:
    // Without a fillet manager neither side is marked evaluated.
    if (!sides.algorithms->GetFilletManager())
      break;
    for (int k = 0; k < 2; ++k)
      side(k, [&](int i) {
        VyrQelTopEdge* ancestor = AncestorAtMiddle(sides, i);
        const auto onBoundary = [&](VyrQelTopFillet* fillet) { return ancestor && fillet->IsBoundary(ancestor); };
        bool holds = false;
        // Criterion 3 asks for a fillet that can be sharpened, at the side's use or its partner,
        // bounded by the ancestor edge. Criterion 8 asks for one that cannot, at the partner only.
        // Criterion 20 accepts any connected fillet, whatever the ancestor.
        if (criterion == 3)
          holds = AnyFillet(sides, i, true, [&](VyrQelTopFillet* f) { return f->CanBeSharpened() && onBoundary(f); });
        else if (criterion == 8)
          holds = AnyFillet(sides, i, false, [&](VyrQelTopFillet* f) { return !f->CanBeSharpened() && onBoundary(f); });
        else
          holds = AnyFillet(sides, i, true, [](VyrQelTopFillet*) { return true; });
        return holdsWithOne(i, holds);
      });
    break;
  case 4:
    for (int k = 0; k < 2; ++k)
      side(k, [&](int i) {
        const double angle = sides.edge[i]->GetAngleBetweenFaces();
        // The value is the angle in radians and is kept even when it does not exceed the limit.
        _Values[i] = angle;
        return angle > sides.specifications->GetMaxEdgeTangencyAngle();
      });
    break;
  case 5:
    for (int k = 0; k < 2; ++k)
      side(k, [&](int i) {
        // A side no longer than half the simplification size counts as evaluated and not holding,
        // with value 0.
        if (sides.Span(i) <= 0.5 * simplificationSize)
          return false;
        const double limit = kInversionRatio * topologySize;
        // On an edge of length 100, a span from 3 to 97 counts as the whole edge and uses the test
        // without bounds; a span from 6 to 97 is tested between its own bounds.
        const bool whole = sides.Lower(i) < kWholeSpanLow * sides.length[i] &&
                           sides.Upper(i) > kWholeSpanHigh * sides.length[i];
        const int inverted = whole ? sides.edge[i]->IsCurvatureInverted(limit)
                                   : sides.edge[i]->IsCurvatureInverted(sides.Lower(i), sides.Upper(i), limit, 0);
        _Values[i] = inverted;
        return inverted > 0;
      });
    break;
  case 6:
    for (int c = 0; c < 4; ++c)
    {
      // Corner tests here ignore the skipped sides. The index splits into side and end: c = 2
      // gives side 2, end 1.
      _Flags |= kCornerEvaluated[c];
      VyrQelTopVertex* vertex = nullptr;
      const double distance = area->GetDistToVertex(c / 2 + 1, c % 2 + 1, vertex);
      // Holds for a vertex of degree 1 no farther along than the simplification size. A null
      // vertex or a negative distance does not hold.
      if (vertex && distance >= 0.0 && distance <= simplificationSize && vertex->GetDegree(0) == 1)
        _Flags |= kCornerHolds[c];
    }
    break;
  case 7:
    for (int k = 0; k < 2; ++k)
      side(k, [&](int i) {
        // Any positive bounding ratio holds, however small; the value carries the amount.
        _Values[i] = sides.areaRatio[i];
        return sides.areaRatio[i] > 0.0;
      });
    break;
  case 9:
    // A side of no length is not evaluated; one that is always holds, with its smallest radius.
    for (int k = 0; k < 2; ++k)
      if (sides.Span(k) > sides.manager->GetScaleFactor() * kNoSpanRatio)
        side(k, [&](int i) {
          double minimum = 0.0;
          double maximum = 0.0;
          double mean = 0.0;
          sides.edge[i]->GetRadius(sides.Lower(i), sides.Upper(i), minimum, maximum, mean);
          _Values[i] = minimum;
          return true;
        });
    break;
  case 10:
    // Compares the two partners with each other, so both must exist and neither side may be
    // skipped. The one result is stored for both sides, which hold or fail together.
    if (sides.skipped[0] || sides.skipped[1] || !sides.partner[0] || !sides.partner[1])
      break;
    _Flags |= kSide1Evaluated | kSide2Evaluated;
    _Values[0] = _Values[1] = sides.partner[0]->IsCurvatureInverted(sides.partner[1], kInversionRatio * topologySize);
    if (_Values[0] > 0.0)
      _Flags |= kSide1Holds | kSide2Holds;
    break;
  case 11:
    for (int k = 0; k < 2; ++k)
      side(k, [&](int i) { return holdsWithOne(i, (sides.edge[i]->GetStatus() & kInHole) != 0); });
    break;
  case 12:
    for (int k = 0; k < 2; ++k)
      side(k, [&](int i) {
        // Holding only says that a partner exists, so a ratio of 0 with the flag set is a genuine
        // zero.
        _Values[i] = sides.useRatio[i];
        return sides.partner[i] != nullptr;
      });
    break;
  case 13:
    for (int k = 0; k < 2; ++k)
      side(k, [&](int i) {
        // Holds for any side that is not skipped; the information is in the value.
        _Values[i] = sides.edgeRatio[i];
        return true;
      });
    break;
  case 14:
    for (int k = 0; k < 2; ++k)
    {
      if (sides.skipped[k])
        continue;
      for (int e = 0; e < 2; ++e)
      {
        const int c = 2 * k + e;
        _Flags |= kCornerEvaluated[c];
        // The value index follows the corner order, two slots to a side. pi/8 is 22.5 degrees, so
        // a corner holds between 157.5 and 202.5 degrees, exclusive.
        _Values[c] = area->GetAngleAround(k + 1, e + 1);
        if (std::fabs(_Values[c] - kPi) < kFlatCornerTolerance)
          _Flags |= kCornerHolds[c];
      }
    }
    break;
  case 15:
  {
    // Each corner towards the facing corner of the other side; values in the order side 1 start,
    // side 2 start, side 1 end, side 2 end.
    struct Corner
    {
      int side, end, direction, value;
    };
    // Flags and values use different orders here. The second row, the end of side 1, sets the flag
    // of corner 1 but stores its height in value 2; the third row, the start of side 2, does the
    // reverse.
    constexpr Corner corners[4] = {{1, 1, -1, 0}, {1, 2, 1, 2}, {2, 1, 1, 1}, {2, 2, -1, 3}};
    // The mean of the two sizes: 4 and 10 give a limit of 7, and a height has to be strictly below
    // it.
    const double limit = 0.5 * (simplificationSize + topologySize);
    for (int c = 0; c < 4; ++c)
    {
      _Flags |= kCornerEvaluated[c];
      // Works on a copy, so that clearing the vertex leaves the area's own position unchanged.
      VyrQelTopPositionOnArea from(*area->GetPtOnArea(corners[c].side, corners[c].end));
      VyrQelTopPositionOnArea to(*area->GetPtOnArea(3 - corners[c].side, corners[c].end));
      from.SetVertex(nullptr);
      double height = 0.0;
      sides.manager->GetMaxHeight(&from, &to, corners[c].direction, height, 0);
      _Values[corners[c].value] = height;
      if (height < limit)
        _Flags |= kCornerHolds[c];
    }
    break;
  }
  case 16:
    // The loop index counts from 0, IsSideProlongable from 1.
    for (int k = 0; k < 2; ++k)
      side(k, [&](int i) { return holdsWithOne(i, IsSideProlongable(area, i + 1)); });
    break;
  case 17:
  {
    _Flags |= kSide1Evaluated | kSide2Evaluated;
    const auto covered = [&](int i) {
      // An edge also counts as covered when its uncovered length is below one topology size. With
      // ratio 0.6 and length 10 the remainder is 4: a size of 5 covers it, a size of 3 does not.
      return sides.edgeRatio[i] > kCoveredRatio || topologySize > (1.0 - sides.edgeRatio[i]) * sides.length[i];
    };
    // Both end vertices must exist and have degree 1, so an edge tied to another one at either end
    // does not hold. Skipped sides are not left out in this criterion.
    const auto dangling = [&](int i) {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      sides.edge[i]->GetCurrentVertices(start, end);
      return start && end && start->GetDegree(0) == 1 && end->GetDegree(0) == 1;
    };
    for (int k = 0; k < 2; ++k)
      if (holdsWithOne(k, covered(k) && dangling(k)))
        _Flags |= kSideHolds[k];
    break;
  }
  case 18:
  case 19:
  {
    if (sides.skipped[0] || sides.skipped[1])
      break;
    _Flags |= kSide1Evaluated | kSide2Evaluated;
    double minima[2] = {0.0, 0.0};
    // If an angle cannot be measured, both sides stay evaluated with values 0 and neither holds.
    if (!SpanMinima(sides, minima))
      break;
    if (criterion == 18)
    {
      _Values[0] = minima[0];
      _Values[1] = minima[1];
      // The difference is taken relative to the mean. Minima of 60 and 90 give 30 / 75 = 0.4 and
      // both sides hold, being under 95; 70 and 120 give 0.53 and side 1 alone holds; 80 and 100
      // give 0.22 and neither does.
      if (std::fabs(minima[0] - minima[1]) / (0.5 * (minima[0] + minima[1])) >= kContrastRatio)
      {
        if (minima[0] < kSharpMinimum)
          _Flags |= kSide1Holds;
        if (minima[1] < kSharpMinimum)
          _Flags |= kSide2Holds;
      }
    }
    else if (minima[0] > kObtuseMinimum && minima[1] > kObtuseMinimum)
    {
      _Values[0] = minima[0];
      _Values[1] = minima[1];
      // The side with the larger angle holds: 130 and 100 differ by 30, so it is side 1. The
      // values are stored even if the difference is too small, but not when a minimum is 95 or
      // less.
      if (std::fabs(minima[0] - minima[1]) >= kObtuseContrast)
        _Flags |= minima[0] > minima[1] ? kSide1Holds : kSide2Holds;
    }
    break;
  }
  case 21:
  {
    if (sides.skipped[0] || sides.skipped[1])
      break;
    _Flags |= kSide1Evaluated | kSide2Evaluated;
    // The specification is in radians; the lock test is given degrees.
    const double tangency = sides.specifications->GetMaxEdgeTangencyAngle() * kToDegrees;
    const std::int32_t reasons[2] = {
        VyrQelTopGrouping::IsNeededToLock(sides.edge[0], topologySize, tangency, kLockRatio, 0),
        VyrQelTopGrouping::IsNeededToLock(sides.edge[1], topologySize, tangency, kLockRatio, 0)};
    // Both 32-bit reasons are copied bit for bit into the fifth value slot, so that slot must not
    // be read as a number. GetLockReasons unpacks them in the same order.
    std::memcpy(&_Values[4], reasons, sizeof reasons);
    for (int k = 0; k < 2; ++k)
      if (holdsWithOne(k, reasons[k] >= 0))
        _Flags |= kSideHolds[k];
    break;
  }
  // An unknown number succeeds with no flag set, which reads as nothing evaluated.
  default:
    break;
  }
  return S_OK;
}

// The number is checked against 0 only. The values are those of the last ComputeCriterion call, so
// the caller must pass the number it computed; criteria with four values fill more slots than the
// two returned here.
HRESULT VyrQelTopAreaSimplificationCriteria::GetValues(int criterion, double& value1, double& value2) const
{
  if (criterion == 0)
    return E_INVALIDARG;
  value1 = _Values[0];
  value2 = _Values[1];
  return S_OK;
}

// False covers both a test that failed and a side that was not evaluated.
void VyrQelTopAreaSimplificationCriteria::GetSideFlags(int criterion, bool& side1, bool& side2) const
{
  side1 = criterion != 0 && (_Flags & kSide1Holds);
  side2 = criterion != 0 && (_Flags & kSide2Holds);
}

// The corners come in the order side 1 start, side 1 end, side 2 start, side 2 end, also for
// criterion 15, whose values are ordered otherwise.
void VyrQelTopAreaSimplificationCriteria::GetCornerFlags(int criterion, bool corners[4]) const
{
  for (int c = 0; c < 4; ++c)
    corners[c] = criterion != 0 && (_Flags & kCornerHolds[c]);
}

// Meaningful after criterion 21 with the sides evaluated. In other cases the slot was reset to
// zero and both reasons read as 0, which has the same form as a real reason, so check the flags
// first.
void VyrQelTopAreaSimplificationCriteria::GetLockReasons(std::int32_t& side1, std::int32_t& side2) const
{
  std::int32_t reasons[2];
  std::memcpy(reasons, &_Values[4], sizeof reasons);
  side1 = reasons[0];
  side2 = reasons[1];
}

// Tells whether the side's edge can be carried on past an end of the side. Anything needed for the
// search that is absent gives false.
bool VyrQelTopAreaSimplificationCriteria::IsSideProlongable(VyrQelTopArea* area, int side)
{
  if (!area || side < 1 || side > 2)
    return false;
  // The cast gives null for a null manager as well as for one of another type, so one check covers
  // both.
  auto* manager = dynamic_cast<VyrQelTopAreaManagerSimplification*>(area->GetAreaManager());
  if (!manager)
    return false;
  VyrQelTopAreaOperOnEdge* edgeOperator = manager->GetOperEdgeSimplif();
  if (!edgeOperator)
  {
    VyrQelTraceServices::QelLogError("VyrQelTopAreaSimplificationCriteria", 88,
                                     "\">>>>>>>>>>> VyrQelTopAreaManagerSimplification::GetOperEdgeSimplif Failed\"",
                                     E_FAIL);
    return false;
  }
  VyrQelTopEdgeUse* use = area->GetEdgeUse(side);
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  if (!edge)
    return false;
  // A closed edge has no end to be prolonged past, so it counts as prolongable without a search.
  if (edge->IsLoop())
    return true;
  VyrQelTopVertex* vertices[2] = {area->GetPtOnArea(side, 1) ? area->GetPtOnArea(side, 1)->GetVertex() : nullptr,
                                  area->GetPtOnArea(side, 2) ? area->GetPtOnArea(side, 2)->GetVertex() : nullptr};
  // With no vertex at either position, both ends of the side lie inside the edge, which itself
  // continues beyond them.
  if (!vertices[0] && !vertices[1])
    return true;
  for (VyrQelTopVertex* vertex : vertices)
  {
    if (!vertex)
      continue;
    // A new list for each vertex, so that edges found at the first do not count at the second.
    VyrQelListOfTopologicalObject continuing;
    edgeOperator->SearchProlongingEdge(vertex, edge, 0, continuing, 0, 0, 0);
    // Exactly one continuing edge is needed: none leaves nothing to follow, two or more leave the
    // choice open. One such end is enough for the side.
    if (continuing.Size() == 1)
      return true;
  }
  return false;
}
