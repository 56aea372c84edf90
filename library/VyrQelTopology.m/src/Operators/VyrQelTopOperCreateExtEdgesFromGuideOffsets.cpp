// The guide operator's split of projected curves: the guide-side and other-side curves of the
// projection, their offsets at a distance from the boundary and their cut to a cell's range.
#include "VyrQelTopOperCreateExtEdgesFromGuide.h"

#include "VyrBody.h"
#include "VyrBoundaryIterator.h"
#include "VyrEdge.h"
#include "VyrIQelTopology.h"
#include "VyrMathBox.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrPvqTopMathEvalToolKit.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelError.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveServices.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessellationServices.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopConstructData.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopGuideGeometry.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperatorManager.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWireData.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrResult.h"
#include "VyrScopeExit.h"
#include "VyrSoftwareConfiguration.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

using namespace VyrQelTopGuideGeometry;

namespace
{
// Smallest angle between the normals, in degrees, from which two supports count as meeting at an
// angle; below it they are handled as nearly tangent.
constexpr double kOffsetAngle = 5.0;             // degrees
// Largest miss between the mean distance reached and the wanted offset at which the iteration
// stops trying.
constexpr double kOffsetAccuracy = 0.001;
// Share of the offset distance that two curves must lie apart before their sides are told from
// each other.
constexpr double kSideSeparationRatio = 0.2;
// Half width of the search window on the boundary, counted in point steps of the curve.
constexpr double kWindowSteps = 5.0;

// The statistics of the distances between a curve located on one support and its closest points
// on a boundary located on another, the boundary searched in a window along it.
HRESULT OffsetStatistics(VyrQelTessSupport* support, VyrQelTessCurve* curve, VyrQelTessSupport* otherSupport,
                         VyrQelTessCurve* boundary, double statistics[6])
{
  // Slots 0 to 2 take the minimum, maximum and mean distance, slots 3 to 5 the same for the angle
  // in degrees. They are set before anything can fail, so a caller that ignores the result still
  // reads defined values, with means of 0.
  statistics[0] = statistics[3] = DBL_MAX;
  statistics[1] = statistics[4] = -DBL_MAX;
  statistics[2] = statistics[5] = 0.0;
  double* xyz = nullptr;
  const int n = curve->GetCompactedCoordinates(xyz, nullptr);
  // Takes ownership of the coordinate array at once, so that the early return below frees it too.
  const std::unique_ptr<double[]> owned(xyz);
  if (n < 1 || !xyz)
    return E_FAIL;
  const double length = LengthOf(boundary);
  // A negative value means that no foot is known yet, which makes the first point search the whole
  // boundary.
  double last = -1.0;
  for (int i = 0; i < n; ++i)
  {
    const VyrMathVector p = Vec(&xyz[3 * i]);
    const VyrMathVector n1 = NormalAt(support, p);
    // The point step of the curve here, the window around the last foot. The last point has no
    // step of its own: it is sought along the whole boundary.
    double step = i + 1 < n ? (Vec(&xyz[3 * (i + 1)]) - p).Norm() : length;
    // Coincident neighbours would give a window of no width around the last foot, so the search
    // falls back to the whole boundary.
    if (step < DBL_EPSILON)
      step = length;
    double s0 = 0.0;
    double s1 = length;
    if (last >= 0.0)
    {
      s0 = last - kWindowSteps * step;
      s1 = last + kWindowSteps * step;
      // A window that leaves the boundary is not clamped but widened to all of it, so near the
      // ends, or across the seam of a closed boundary, the foot can be found at the other end.
      // With a last foot at 20, a step of 1 and a length of 100 the window is 15 to 25; with the
      // foot at 2 it would start at -3, so 0 to 100 is searched.
      if (s0 < 0.0 || s1 > length)
      {
        s0 = 0.0;
        s1 = length;
      }
    }
    const double point[3] = {p[0], p[1], p[2]};
    double foot[3] = {0.0, 0.0, 0.0};
    double s = 0.0;
    double d = 0.0;
    boundary->ClosestPoint(point, s0, s1, foot, s, d);
    last = s;
    const VyrMathVector n2 = NormalAt(otherSupport, Vec(foot));
    const double distance = (Vec(foot) - p).Norm();
    // The absolute value folds the angle into 0 to 90 degrees, so the orientation of the supports
    // does not matter: normals 170 degrees apart count as 10. The cap at 1 keeps rounding from
    // pushing acos out of its domain.
    const double angle = std::acos(std::min(std::fabs(n1 * n2), 1.0)) * 180.0 / kPi;
    statistics[0] = std::min(statistics[0], distance);
    statistics[1] = std::max(statistics[1], distance);
    statistics[2] += distance;
    statistics[3] = std::min(statistics[3], angle);
    statistics[4] = std::max(statistics[4], angle);
    statistics[5] += angle;
  }
  statistics[2] /= n;
  statistics[5] /= n;
  return S_OK;
}
}  // namespace

// --- The split of the projected curves ----------------------------------------------------------

HRESULT VyrQelTopOperCreateExtEdgesFromGuide::BuildExternalCurves(VyrEdge* guide, double rangeStart,
                                                                  double rangeEnd, VyrQelArrayOfPtr& groups,
                                                                  int count, VyrEdge** cells,
                                                                  const int* orientations,
                                                                  const SplitSettings& settings,
                                                                  VyrQelTessSupport*& temporary)
{
  if (!settings.manager || !settings.support || !settings.chosen || !settings.working || !settings.supportPath ||
      !settings.otherPath)
    return E_INVALIDARG;
  // With this option nothing is split: the groups stay as they were and the call succeeds.
  if (settings.option2 == 1)
    return S_OK;
  if (groups.Size() == 0)
    return S_FALSE;

  // Which projected curve lies on the guide's side and which on the other.
  struct Place
  {
    // Group and index are positions counted from 1, as the arrays are; 0 stays when no curve was
    // found for the side.
    int group = 0;
    int index = 0;
    VyrQelTessCurve* curve = nullptr;
  };
  Place guideSide;
  Place otherSide;
  // When several curves fall on one side, the last one met is kept as its place; the earlier ones
  // stay in their groups and are not rewritten.
  for (int g = 1; g <= groups.Size(); ++g)
  {
    auto* group = static_cast<VyrQelArrayOfPtr*>(groups[g]);
    for (int i = 1; group && i <= group->Size(); ++i)
    {
      auto* curve = static_cast<VyrQelTessCurve*>((*group)[i]);
      if (!curve)
        continue;
      VyrMathVector foot;
      double s = 0.0;
      // The middle of the curve decides for the whole of it: it is on the guide's side when that
      // point is nearer to the chosen curve than sideDistance and the support is the guide's own.
      // Without ownSupport each curve goes to the other side.
      const double distance = Closest(settings.chosen, PointAt(curve, 0.5 * LengthOf(curve)), foot, s);
      (distance < settings.sideDistance && settings.ownSupport ? guideSide : otherSide) = Place{g, i, curve};
    }
  }

  bool makeOtherSide = false;
  bool makeGuideSide = false;
  // One support must carry both curves, so nothing is made. Two supports carry one here, and the
  // missing one is made on a temporary support. For other counts the guide side is made when it is
  // missing, and the other side only when the guide side exists. The failures here leave the
  // groups untouched.
  if (settings.supportCount == 1)
  {
    if (!guideSide.curve || !otherSide.curve)
      return VYR_FAIL("one support lacks the guide side or the other side curve");
  }
  else if (settings.supportCount == 2)
  {
    if ((guideSide.curve != nullptr) == (otherSide.curve != nullptr))
      return VYR_FAIL("two supports need exactly one of the two side curves");
    makeGuideSide = !guideSide.curve;
    makeOtherSide = !otherSide.curve;
  }
  else
  {
    makeGuideSide = !guideSide.curve;
    makeOtherSide = !otherSide.curve && !makeGuideSide;
  }

  VyrQelTessCurve* madeOther = nullptr;   // the other side made on a temporary support
  VyrQelTessCurve* madeGuide = nullptr;   // the guide side made on a temporary support
  VyrQelTessCurve* offsetCurve = nullptr;
  VyrQelTessCurve* projectedBoundary = nullptr;
  VyrQelTessCurve* offsets[2] = {nullptr, nullptr};
  int offsetCount = 0;
  bool offsetsBuilt = false;
  // Covers the working curves on each way out. What goes into the groups is a cut of them, never
  // these pointers themselves.
  const VyrScopeExit release([&] {
    ReleaseCurve(madeOther);
    ReleaseCurve(madeGuide);
    ReleaseCurve(offsetCurve);
    ReleaseCurve(projectedBoundary);
    ReleaseCurve(offsets[0]);
    ReleaseCurve(offsets[1]);
  });
  // The curves derived from a closed working curve are marked closed as well, before they are
  // measured, offset or cut.
  const bool closed = settings.working->IsClose() != 0;
  auto markClosed = [closed](VyrQelTessCurve* curve) {
    if (closed && curve)
      curve->SetClose();
  };

  if (makeOtherSide)
  {
    temporary = CreateTemporarySupport(settings.otherPath, settings.size);
    if (guideSide.curve && temporary)
    {
      // The first projection uses mode 0; only when it gives no curve and the settings ask for
      // mode 2 is it repeated with 2.
      madeOther = ProjectOnce(temporary, guideSide.curve, settings.projectionTolerance, 0);
      if (!madeOther && settings.mode == 2)
        madeOther = ProjectOnce(temporary, guideSide.curve, settings.projectionTolerance, 2);
    }
    markClosed(guideSide.curve);
    markClosed(madeOther);
    // Only the offset curve is of use on this path. No boundary offsets are built, so offsetsBuilt
    // stays false and rewriteOtherSide has nothing to do.
    ComputeBoundaryOffsetCurve(settings.support, guideSide.curve, temporary, madeOther, settings.supportCount,
                               settings.recordFlag, settings.tolerance, settings.option1,
                               settings.projectionTolerance, settings.secondReal, offsetCurve, projectedBoundary);
    markClosed(projectedBoundary);
  }
  else if (makeGuideSide)
  {
    // A temporary support that the caller already holds is used again.
    if (!temporary)
      temporary = CreateTemporarySupport(settings.supportPath, settings.size);
    if (temporary)
      madeGuide = ProjectOnce(temporary, settings.chosen, settings.projectionTolerance, 0);
    markClosed(madeGuide);
    markClosed(otherSide.curve);
    // The result is not tested: on failure projectedBoundary stays null, BuildOffsetCurves then
    // refuses it, and the offset count of 0 makes the other side drop out of its group.
    ComputeBoundaryOffsetCurve(temporary, madeGuide, settings.support, otherSide.curve, settings.supportCount,
                               settings.recordFlag, settings.tolerance, settings.option1,
                               settings.projectionTolerance, settings.secondReal, offsetCurve, projectedBoundary);
    markClosed(projectedBoundary);
    // The boundary is moved by thirdReal, while the guide side curve was moved by secondReal just
    // above.
    BuildOffsetCurves(settings.manager, temporary, madeGuide, settings.support, projectedBoundary, settings.working,
                      settings.sideDistance, settings.recordFlag, settings.tolerance, settings.option2,
                      settings.option1, settings.projectionTolerance, settings.thirdReal, settings.secondReal,
                      offsets, offsetCount);
    offsetsBuilt = true;
    // Only the other side is rewritten below.
    ReleaseCurve(madeGuide);
    // The guide side was only made to measure against and has no place in the groups. The scope
    // exit visits both pointers again, so this relies on ReleaseCurve clearing the pointer it is
    // given.
    ReleaseCurve(offsetCurve);
  }
  else
  {
    markClosed(guideSide.curve);
    markClosed(otherSide.curve);
    ComputeBoundaryOffsetCurve(settings.support, guideSide.curve, settings.support, otherSide.curve,
                               settings.supportCount, settings.recordFlag, settings.tolerance, settings.option1,
                               settings.projectionTolerance, settings.secondReal, offsetCurve, projectedBoundary);
    markClosed(projectedBoundary);
    BuildOffsetCurves(settings.manager, settings.support, guideSide.curve, settings.support, projectedBoundary,
                      settings.working, settings.sideDistance, settings.recordFlag, settings.tolerance,
                      settings.option2, settings.option1, settings.projectionTolerance, settings.thirdReal,
                      settings.secondReal, offsets, offsetCount);
    offsetsBuilt = true;
  }

  auto cut = [&](VyrQelTessCurve* curve) {
    return ExtractGuidePortion(guide, rangeStart, rangeEnd, count, cells, orientations, curve);
  };
  auto groupOf = [&groups](const Place& place) { return static_cast<VyrQelArrayOfPtr*>(groups[place.group]); };

  // The guide side keeps the part that the guide covers, or its offset takes its place.
  auto rewriteGuideSide = [&] {
    // A guide side made on the temporary support has no slot in the groups to rewrite.
    if (!guideSide.curve || makeGuideSide)
      return;
    VyrQelArrayOfPtr* group = groupOf(guideSide);
    // The cut has to come before the release, because it reads the curve that the group gives up.
    // A null portion may be stored here: the slot is cleared out at the end.
    VyrQelTessCurve* portion = cut(guideSide.curve);
    guideSide.curve->Release();
    (*group)[guideSide.index] = portion;
    if (VyrQelTessCurve* moved = offsetCurve ? cut(offsetCurve) : nullptr)
    {
      // With option4 at 1 the moved curve replaces the portion; otherwise both stay, the moved one
      // at the end of the group. If the cut of the offset gives nothing, the portion remains in
      // either case.
      if (settings.option4 == 1)
      {
        if (portion)
          portion->Release();
        (*group)[guideSide.index] = moved;
      }
      else
        group->Append(moved);
    }
  };
  // The other side likewise, with the offsets of the boundary.
  auto rewriteOtherSide = [&] {
    if (!otherSide.curve || !offsetsBuilt)
      return;
    VyrQelArrayOfPtr* group = groupOf(otherSide);
    // No offset means that nothing is kept on this side. The slot is emptied, not removed, so that
    // the positions held in guideSide and otherSide stay valid.
    if (offsetCount == 0)
    {
      otherSide.curve->Release();
      (*group)[otherSide.index] = nullptr;
      return;
    }
    VyrQelTessCurve* portion = cut(otherSide.curve);
    otherSide.curve->Release();
    (*group)[otherSide.index] = portion;
    for (int k = 0; k < offsetCount && k < 2; ++k)
    {
      VyrQelTessCurve* moved = offsets[k] ? cut(offsets[k]) : nullptr;
      if (!moved)
        continue;
      // Only the first offset can replace the portion; a second one is appended. With option4 at 1
      // and two offsets the group gains one curve, otherwise two.
      if (k == 0 && settings.option4 == 1)
      {
        if (portion)
          portion->Release();
        (*group)[otherSide.index] = moved;
      }
      else
        group->Append(moved);
    }
  };
  // The groups are rewritten curve by curve: what a side adds to its group follows the order of the
  // sides there.
  const bool otherFirst = otherSide.group < guideSide.group ||
                          (otherSide.group == guideSide.group && otherSide.index < guideSide.index);
  // With the other side at index 1 and the guide side at index 2 of one group, the other side's
  // offsets are appended before the guide side's. Appending does not move existing positions, so
  // the second rewrite still finds its slot.
  if (otherFirst)
  {
    rewriteOtherSide();
    rewriteGuideSide();
  }
  else
  {
    rewriteGuideSide();
    rewriteOtherSide();
  }

  // Places left empty go, so that the run meets no null curve; a group left with nothing fails.
  HRESULT result = S_OK;
  for (int g = 1; g <= groups.Size(); ++g)
  {
    auto* group = static_cast<VyrQelArrayOfPtr*>(groups[g]);
    if (!group)
      continue;
    // Runs from the end so that a removal shifts only positions already checked.
    for (int i = group->Size(); i >= 1; --i)
      if (!(*group)[i])
        group->RemovePosition(i);
    // Testing the result keeps the report to one, however many groups end up empty. The loop goes
    // on, so the remaining groups are still compacted.
    if (group->Size() == 0 && SUCCEEDED(result))
    {
      VyrQelError::ReportError("TopologyERR_0071", "VyrQelTopologyErrors", settings.manager->GetTopology(), 3);
      result = E_FAIL;
    }
  }
  return result;
}

// Moves the curve on its support until its mean distance to the boundary is the offset, in at most
// two tries, and projects the moved curve onto the other support as the new boundary. The caller
// owns both results. After invalid arguments or failed statistics both are null; otherwise the
// boundary is set even when no offset curve is.
HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ComputeBoundaryOffsetCurve(
    VyrQelTessSupport* support, VyrQelTessCurve* curve, VyrQelTessSupport* otherSupport, VyrQelTessCurve* boundary,
    int supportCount, bool recordFlag, double tolerance, int kind, double projectionTolerance, double offset,
    VyrQelTessCurve*& offsetCurve, VyrQelTessCurve*& projectedBoundary)
{
  offsetCurve = nullptr;
  projectedBoundary = nullptr;
  if (!support || !curve || !otherSupport || !boundary)
    return E_INVALIDARG;
  double statistics[6];
  VYR_TRY(OffsetStatistics(support, curve, otherSupport, boundary, statistics));

  // Nothing is moved when the supports are nearly tangent or when the curve already keeps the
  // offset everywhere. For an offset of 2, a smallest distance of 0.5 at 30 degrees enters; a
  // smallest distance of 3 does not, and the boundary is simply copied below.
  if ((kind == 1 || kind == 2) && statistics[3] >= kOffsetAngle && statistics[0] < offset)
  {
    const double length = LengthOf(curve);
    const VyrMathVector p = PointAt(curve, 0.5 * length);
    const VyrMathVector t = Tangent(curve, 0.5 * length, kTangentWindow);
    const VyrMathVector n = NormalAt(support, p);
    VyrMathVector q;
    double s = 0.0;
    Closest(boundary, p, q, s);
    // The sign tells on which side of the curve, seen along its tangent, the boundary lies. With t
    // = (1,0,0) and n = (0,0,1), t ^ n is (0,-1,0); a boundary at q - p = (0,2,0) gives -2 and so
    // side -1. A product of 0 counts as 1.
    const int side = ((t ^ n) * (q - p)) < 0.0 ? -1 : 1;

    VyrQelTessCurve* previous = nullptr;
    VyrQelTessCurve* previousProjected = nullptr;
    double previousMean = 0.0;
    VyrQelTessCurve* current = curve;
    VyrQelTessCurve* currentBoundary = boundary;
    bool stopped = false;
    for (int iteration = 0; iteration < 2; ++iteration)
    {
      unsigned char reported = 0;
      VyrQelTessCurve* moved = nullptr;
      // The second try starts from the first try's curve and projected boundary, not from the
      // input, and passes 1 for the flag after the support.
      VyrQelTessCurveServices::ComputeOffsetCurve(support, current, side, offset, currentBoundary, otherSupport,
                                                  iteration == 1 ? 1 : 0, reported, moved, recordFlag ? 1 : 0,
                                                  tolerance);
      VyrQelTessCurve* projected = nullptr;
      if (moved)
      {
        VyrQelArrayOfPtr solutions;
        // With one support the tolerance grows by the offset, since the wanted solution is the
        // second one, beyond the curve's own sheet: a tolerance of 0.1 and an offset of 3 search
        // within 3.1.
        VyrQelTopProjectCurve::Project(otherSupport, nullptr, nullptr, moved,
                                       projectionTolerance + (supportCount == 1 ? offset : 0.0), 0, solutions,
                                       supportCount == 1 ? 2 : 1, 0);
        // With one support the first projection is the offset curve itself, on its own sheet: the
        // boundary it is held against is the second, or there is none.
        projected = SingleCurve(solutions, supportCount == 1 ? 2 : 1);
        // The curve picked out above is used after this and released on its own later; only the
        // rest of the solutions goes here.
        ReleaseSolutions(solutions);
      }
      if (!moved || !projected)
      {
        // Only this try's offset curve stays, when there is one: an earlier try goes with the
        // boundary it was held against. The boundary is the plain copy below.
        offsetCurve = moved;
        ReleaseCurve(previous);
        ReleaseCurve(previousProjected);
        stopped = true;
        break;
      }
      double reached[6];
      // If the measurement fails the mean is 0, so the miss below equals the size of the offset
      // and the try is not taken as accurate.
      OffsetStatistics(support, moved, otherSupport, projected, reached);
      VyrQelTraceServices::_Print->TraPrint(
          "ComputeBoundaryOffsetCurve iter=%d: OffsetBoundary=%f, OffsetMin=%f, OffsetMax=%f, OffsetMean=%f, "
          "AngleMin=%f, AngleMax=%f, AngleMean=%f\n",
          iteration, offset, reached[0], reached[1], reached[2], reached[3], reached[4], reached[5]);
      const double miss = std::fabs(reached[2] - offset);
      // The first try is final when the offset service reported something, whatever its miss.
      // Otherwise the miss decides: for an offset of 2, a mean of 2.0004 is accepted and a mean of
      // 2.01 leads to the second try.
      if ((iteration == 0 && reported) || miss < kOffsetAccuracy)
      {
        ReleaseCurve(previous);
        ReleaseCurve(previousProjected);
        previous = moved;
        previousProjected = projected;
        break;
      }
      // A second try that is worse than the first is thrown away and the first is kept: means of
      // 2.01 and then 2.03 for an offset of 2 give misses of 0.01 and 0.03.
      if (previous && miss > std::fabs(previousMean - offset))
      {
        moved->Release();
        projected->Release();
        double again[6];
        OffsetStatistics(support, previous, otherSupport, previousProjected, again);
        VyrQelTraceServices::_Print->TraPrint(
            "ComputeBoundaryOffsetCurve iter prev=%d: OffsetBoundary=%f, OffsetMin=%f, OffsetMax=%f, OffsetMean=%f, "
            "AngleMin=%f, AngleMax=%f, AngleMean=%f\n",
            iteration - 1, offset, again[0], again[1], again[2], again[3], again[4], again[5]);
        break;
      }
      // In the second round current still points to the curve released here, so it must be
      // reassigned before any further use.
      ReleaseCurve(previous);
      ReleaseCurve(previousProjected);
      previous = moved;
      previousProjected = projected;
      previousMean = reached[2];
      current = moved;
      currentBoundary = projected;
    }
    // After a stop offsetCurve already holds what is to be returned, and the earlier try has been
    // released.
    if (!stopped)
    {
      offsetCurve = previous;
      projectedBoundary = previousProjected;
    }
  }
  // A copy, not the input itself, because the caller releases what it gets here independently of
  // the boundary it passed in.
  if (!projectedBoundary)
    projectedBoundary = boundary->Clone();
  return S_OK;
}

// Hands out the six statistics by name, distances first and then angles in degrees. On failure the
// outputs keep their starting values, with minima at DBL_MAX and maxima at -DBL_MAX, so the result
// must be tested before they are used.
HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ComputeOffsetStatistics(
    VyrQelTessSupport* support, VyrQelTessCurve* curve, VyrQelTessSupport* otherSupport, VyrQelTessCurve* boundary,
    double& minOffset, double& maxOffset, double& meanOffset, double& minAngle, double& maxAngle, double& meanAngle)
{
  minOffset = minAngle = DBL_MAX;
  maxOffset = maxAngle = -DBL_MAX;
  meanOffset = meanAngle = 0.0;
  if (!support || !curve || !otherSupport || !boundary)
    return E_INVALIDARG;
  double statistics[6];
  VYR_TRY(OffsetStatistics(support, curve, otherSupport, boundary, statistics));
  minOffset = statistics[0];
  maxOffset = statistics[1];
  meanOffset = statistics[2];
  minAngle = statistics[3];
  maxAngle = statistics[4];
  meanAngle = statistics[5];
  return S_OK;
}

// Measures the two curves, picks the sides to move the boundary to, then offsets it on supportB
// and projects each result back onto that support. The caller owns the up to two curves returned.
// The result is that of the measurement alone: a side that cannot be found or an offset that fails
// shows only in a lower count.
HRESULT VyrQelTopOperCreateExtEdgesFromGuide::BuildOffsetCurves(
    VyrQelTopManager* manager, VyrQelTessSupport* supportA, VyrQelTessCurve* curve, VyrQelTessSupport* supportB,
    VyrQelTessCurve* boundary, VyrQelTessCurve* working, double sideDistance, bool recordFlag, double tolerance,
    int mode, int kind, double projectionTolerance, double offset, double /*unused*/, VyrQelTessCurve* offsets[2],
    int& count)
{
  count = 0;
  offsets[0] = offsets[1] = nullptr;
  if (!manager || !supportA || !curve || !supportB || !boundary)
    return E_INVALIDARG;
  double statistics[6];
  const HRESULT measured = OffsetStatistics(supportA, curve, supportB, boundary, statistics);
  if (FAILED(measured))
    return measured;
  const double smallestAngle = statistics[3];

  std::vector<int> sides;  // 0 stands for a copy of the boundary
  // At 5 degrees or more, mode 3 moves the boundary to both sides and mode 2 only towards the
  // working curve. Nearly tangent supports, and kind 3 at any angle, get one side in both modes.
  // So kind 1 with mode 3 gives two sides at 30 degrees and one at 3. Other combinations leave the
  // list empty.
  if ((kind == 1 || kind == 2) && smallestAngle >= kOffsetAngle)
  {
    if (mode == 3)
      sides = {1, -1};
    else if (mode == 2)
    {
      int side = 0;
      if (SUCCEEDED(ComputeOffsetSideFromCurves(manager, supportB, curve, boundary, working, sideDistance, side)) &&
          side != 0)
        sides = {offset > 0.0 ? side : 0};
    }
  }
  else if (((kind == 1 || kind == 2) && smallestAngle < kOffsetAngle) || kind == 3)
  {
    if (mode == 2 || mode == 3)
    {
      int side = 0;
      // The side is sought from the way supportA extends, since nearly equal normals do not
      // separate the two supports.
      if (SUCCEEDED(ComputeOffsetSideFromSupport(supportA, curve, supportB, boundary, offset, side)) && side != 0)
        sides = {side};
    }
  }

  for (int side : sides)
  {
    VyrQelTessCurve* moved = nullptr;
    if (side == 0)
      moved = boundary->Clone();
    else
    {
      unsigned char reported = 0;
      VyrQelTessCurveServices::ComputeOffsetCurve(supportB, boundary, side, offset, nullptr, nullptr, 0, reported,
                                                  moved, recordFlag ? 1 : 0, tolerance);
    }
    if (!moved)
      continue;
    VyrQelArrayOfPtr solutions;
    VyrQelTopProjectCurve::Project(supportB, nullptr, nullptr, moved, projectionTolerance, 0, solutions, 1, 0);
    // The count guard keeps the writes inside the two slots of offsets; a curve beyond them is
    // released instead.
    if (VyrQelTessCurve* projected = SingleCurve(solutions, 1); projected && count < 2)
      offsets[count++] = projected;
    else if (projected)
      projected->Release();
    ReleaseSolutions(solutions);
    moved->Release();
  }
  return measured;
}

// Finds on which side of the reference curveB lies as seen from curveA, judged at the middle of
// the reference alone. The side is 1 along normal ^ tangent and -1 otherwise; it stays 0 on
// failure, which BuildOffsetCurves reads as no side.
HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ComputeOffsetSideFromCurves(VyrQelTopManager* manager,
                                                                          VyrQelTessSupport* support,
                                                                          VyrQelTessCurve* curveA,
                                                                          VyrQelTessCurve* reference,
                                                                          VyrQelTessCurve* curveB, double distance,
                                                                          int& side)
{
  side = 0;
  if (!manager || !support || !curveA || !reference || !curveB)
    return E_INVALIDARG;
  const double length = LengthOf(reference);
  const VyrMathVector p = PointAt(reference, 0.5 * length);
  const VyrMathVector n = NormalAt(support, p);
  const VyrMathVector t = Tangent(reference, 0.5 * length, kTangentWindow);
  const VyrMathVector across = n ^ t;
  // The cross product vanishes when the tangent runs along the normal, and a vector without length
  // has no direction to normalise.
  if (t.Norm() < DBL_EPSILON || across.Norm() < DBL_EPSILON)
    return VYR_FAIL("the reference has no tangent or no side direction at its middle");
  const VyrMathVector w = Unit(across);
  VyrMathVector onA;
  VyrMathVector onB;
  double s = 0.0;
  Closest(curveA, p, onA, s);
  Closest(curveB, p, onB, s);
  const VyrMathVector d = onB - onA;
  // For a distance of 10 the two closest points must be at least 2 apart; any nearer, and the
  // direction between them says too little about the side.
  if (d.Norm() < kSideSeparationRatio * distance)
  {
    VyrQelError::ReportError("TopologyERR_0068", "VyrQelTopologyErrors", manager->GetTopology(), 3);
    return VYR_FAIL("the two offset curves lie too close to tell their sides");
  }
  // With n = (0,0,1) and t = (1,0,0), w is (0,1,0): a curveB found 3 further along y gives 1, one
  // found 3 the other way gives -1.
  side = Unit(d) * w > 0.0 ? 1 : -1;
  return S_OK;
}

// Finds the side by trial: from the foot of the reference's middle on the curve, a point is
// displaced both ways on supportA, and the way it gets further is taken as the way that support
// extends. The side returned for supportB is the opposite one.
HRESULT VyrQelTopOperCreateExtEdgesFromGuide::ComputeOffsetSideFromSupport(VyrQelTessSupport* supportA,
                                                                           VyrQelTessCurve* curve,
                                                                           VyrQelTessSupport* supportB,
                                                                           VyrQelTessCurve* reference, double distance,
                                                                           int& side)
{
  side = 0;
  if (!supportA || !curve || !supportB || !reference)
    return E_INVALIDARG;
  const double length = LengthOf(reference);
  const VyrMathVector p = PointAt(reference, 0.5 * length);
  const VyrMathVector n = NormalAt(supportB, p);
  const VyrMathVector t = Tangent(reference, 0.5 * length, kTangentWindow);
  const VyrMathVector w1 = n ^ t;
  VyrMathVector q;
  double s = 0.0;
  Closest(curve, p, q, s);
  VyrQel2DPointOnSupport located;
  const VyrMathVector n2 = NormalAt(supportA, q, &located);
  // Both side directions are built from the same tangent, which makes them comparable across the
  // two supports even when their normals differ.
  const VyrMathVector w2 = n2 ^ t;
  if (t.Norm() < DBL_EPSILON || w1.Norm() < DBL_EPSILON || w2.Norm() < DBL_EPSILON)
    return VYR_FAIL("the reference has no tangent or no side direction at its middle");
  const VyrMathVector u1 = Unit(w1);
  const VyrMathVector u2 = Unit(w2);
  double moves[2] = {0.0, 0.0};
  for (int k = 0; k < 2; ++k)
  {
    // Each trial starts from a fresh copy of the located foot, so the second is not affected by
    // the first. Half the distance is asked for, and the length really covered is measured
    // afterwards.
    VyrQel2DPointOnSupport moved(located);
    const VyrMathVector direction = k == 0 ? u2 : -1.0 * u2;
    const double vector[3] = {direction[0], direction[1], direction[2]};
    moved.Displace(vector, 0.5 * distance, nullptr, VyrQelPointOnSupport::DistanceMode(1));
    double xyz[3];
    moved.GetGlobalCoordinates(xyz);
    moves[k] = (Vec(xyz) - q).Norm();
  }
  // Equal moves fall to the negative direction.
  const VyrMathVector u = moves[0] > moves[1] ? u2 : -1.0 * u2;
  // With both normals (0,0,1) and t = (1,0,0), u1 and u2 are (0,1,0). For a distance of 4 each
  // trial asks for 2; if the moves are 2 and 0.3, u is (0,1,0), its product with u1 is 1 and the
  // side is -1.
  side = u * u1 < 0.0 ? 1 : -1;
  return S_OK;
}
