// The width cut of a flange block: lines across the block, from its shared side to its free side,
// where its width meets a limit of the flange rules, so that each piece takes the rows of one rule.
// Lines square to a cut end near a right-angled corner are tried first (three ways, each probed for
// how well its lines would line up); otherwise both sides are walked together and a line is placed
// wherever the measured width crosses a limit.
#include "VyrQelStFlangeComputation.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathConstants.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelSort.h"
#include "VyrQelStFlangeRowSetting.h"
#include "VyrQelStFlangeWidthLocal.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStLoopCurves.h"
#include "VyrQelStSplitPoint.h"
#include "VyrRawColldouble.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace VyrQelStFlangeWidthLocal;

namespace
{
constexpr double kHalfLargest = 8.988465674311579e307;  // open ends of the row settings lie above
constexpr double kWalkStep = 0.5;               // of h, along the longer side
constexpr double kBackTolerance = 0.5;          // of a step: a projection that moves back further is refused
constexpr double kForwardTolerance = 0.1;       // of a step: one that moves forward less is not worth it
constexpr double kMaxSideAngle = 60.0;          // degrees between the sides' tangents
constexpr int kMaxRefinements = 4;
constexpr double kFlatSlope = 1e-10;
constexpr double kConvergence = 1e-6;           // of the limit
constexpr double kMinEndAngle = 15.0;

// The arrays hold plain pointers, so each record is deleted before its array is emptied. Their
// indices run from 1.
void DeleteRecords(VyrQelArrayOfPtr& records)
{
  for (int i = 1; i <= records.Size(); ++i)
    delete static_cast<VyrQelStSplitPoint*>(records[i]);
  records.RemoveAll();
}
}  // namespace


// Gathers the limits of the row rules, finds the block's two sides and hands both to
// SplitByWidthRanges. On success entry i of A and entry i of B are the two ends of one line. A
// block without a pair of sides gives S_OK and empty arrays.
HRESULT VyrQelStFlangeComputation::ComputeWidthSplitPoints(VyrIQelStPartition* block, VyrQelArrayOfPtr& A,
                                                           VyrQelArrayOfPtr& B)
{
  A.RemoveAll();
  B.RemoveAll();
  if (!block || block->GetDimension() != 2)
    return E_INVALIDARG;
  VyrIQelStudio* studio = block->GetStudio();
  VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr;
  if (!support)
    return VYR_FAIL("the block has no studio or no geometric support");
  const double tol = Curves::Scale(support) * kPositionTolerance;

  std::vector<double> values;
  for (int i = 1; i <= RowRules.Size(); ++i)
  {
    const auto* setting = static_cast<const VyrQelStFlangeRowSetting*>(RowRules[i]);
    values.push_back(setting ? setting->MinWidth : 0.0);
    values.push_back(setting ? setting->MaxWidth : 0.0);
  }
  std::vector<int> order(values.size());
  // order receives the sorted indices and values is read through it. Sorting brings equal limits
  // together, which the comparison with the last kept limit relies on.
  if (!values.empty())
    VYR_TRY(VyrQelSort::SortTab(static_cast<int>(values.size()), values.data(), order.data(), 0));
  VyrRawColldouble limits;
  for (const int i : order)
  {
    const double v = values[static_cast<std::size_t>(i)];
    // Zeros, also those of a missing setting, and open upper ends are no limits to cut at. The
    // test is negated so that a NaN is dropped too. Rules of 0 to 30, 30 to 60 and 60 to the
    // largest double leave the limits 30 and 60.
    if (!(v > 0.0 && v <= kHalfLargest))
      continue;
    if (limits.Size() > 0 && std::fabs(v - limits[limits.Size()]) < tol)
      continue;
    limits.Append(v);
  }

  VyrQelStListOfPartitions sides[2] = {VyrQelStListOfPartitions(10), VyrQelStListOfPartitions(10)};
  VyrRawCollint orientations[2];
  bool found = false;
  VYR_TRY(FindBlockSides(block, &found, sides, orientations));
  if (!found)
    return S_OK;

  const HRESULT split = SplitByWidthRanges(block, sides, orientations, limits, A, B);
  if (FAILED(split))
  {
    // A block is cut by the walk completely or not at all.
    DeleteRecords(A);
    DeleteRecords(B);
  }
  return split;
}

// Draws two positions, one length along each side, toward facing each other: each becomes the mean
// of itself and the projection that lands on its side. From 10 and 20, where 10 lands at 24 on
// side 1 and 20 at 14 on side 0, come 12 and 22. They are written last, so a failure leaves them
// unchanged.
HRESULT VyrQelStFlangeComputation::ProjectAcrossSides(double positions[2], VyrQelStListOfPartitions sideLists[2],
                                                      VyrRawCollint sideOrientations[2], VyrQelTessSupport* support)
{
  if (!positions || !support)
    return E_INVALIDARG;
  double reached[2] = {0.0, 0.0};
  for (int k = 0; k < 2; ++k)
  {
    const int o = 1 - k;
    int index = -1;
    double at = -1.0;
    VYR_TRY(LocateOnChain(positions[k], 1, sideLists[k], sideOrientations[k], index, at));
    const VyrQelTessCurve* curve = Curves::Curve(sideLists[k][index]);
    if (!curve)
      return VYR_FAIL("a side position is not on an edge with a curve");
    const VyrMathPoint X = Curves::PointAt(curve, at);

    int j = -1;
    double t = -1.0;
    double distance = -1.0;
    VyrQelStNode* node = nullptr;
    VyrIQelStPartition* edge = nullptr;
    VYR_TRY(FindClosestCurve(X.Data(), sideLists[o], j, t, distance, node, edge));
    const VyrQelTessCurve* facing = j >= 0 ? Curves::Curve(sideLists[o][j]) : nullptr;
    if (!facing)
      return VYR_FAIL("the facing side has no edge with a curve near the position");
    // The direction is not used further. Normalizing it is the test for two points that coincide,
    // between which there is no width.
    VyrMathVector across = Curves::PointAt(facing, t) - X;
    if (FAILED(VyrQelMath::Normalize(across.Data())))
      return VYR_FAIL("the two sides touch");
    VYR_TRY(ComputeLengthFromChainEnd(sideLists[o], sideOrientations[o], j, t, 1, reached[o]));
  }
  positions[0] = (positions[0] + reached[0]) / 2.0;
  positions[1] = (positions[1] + reached[1]) / 2.0;
  return S_OK;
}

namespace
{
// A located position on each side: the edge's index in its side list and the abscissa on it.
struct Located
{
  int edge[2] = {-1, -1};
  double abscissa[2] = {-1.0, -1.0};
};

// The walk of VyrQelStFlangeComputation::SplitByWidthRanges: both sides side by side in half steps of
// the mesh size, a line wherever the width between them crosses a limit.
class WidthWalk
{
public:
  // Keeps references and pointers to the caller's lists and arrays and copies none of them, so the
  // walk must not outlive the call that made it.
  WidthWalk(VyrQelStFlangeComputation& flange, VyrIQelStPartition* block, VyrQelTessSupport* support,
            VyrQelStListOfPartitions sides[2], VyrRawCollint orientations[2], VyrRawColldouble& limits,
            VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B)
      : _flange(flange), _block(block), _support(support), _sides(sides), _orientations(orientations),
        _limits(limits), _A(A), _B(B), _h(flange.MeshSize)
  {
  }

  // Moves both positions by their own steps, draws them together, measures the width and compares
  // it with that of the step before. The walk ends with S_OK as soon as one side is used up.
  HRESULT Run(const double lengths[2], const double steps[2], const double starts[2], const double senses[2],
              int nbSteps)
  {
    double p[2] = {starts[0], starts[1]};
    double previousWidth = -1.0;
    // Projections and refinements can set the positions back, so more than nbSteps steps may be
    // needed; the fixed bound still ends the walk. With nbSteps 0 the loop does not run.
    for (int i = 1; i <= 4 * nbSteps - 1; ++i)
    {
      double previous[2] = {p[0], p[1]};
      for (int k = 0; k < 2; ++k)
        p[k] += senses[k] * steps[k];
      if (p[0] < 0.0 || p[0] > lengths[0] || p[1] < 0.0 || p[1] > lengths[1])
        return S_OK;

      double q[2] = {p[0], p[1]};
      VYR_TRY(_flange.ProjectAcrossSides(q, _sides, _orientations, _support));
      bool keep = false;
      for (int k = 0; k < 2; ++k)
      {
        // Counted in the sense of the walk, so a negative value is a move back on either side.
        // With a step of 5, a move of 3 back or 0.3 forward refuses the projection, one of 2
        // either way is taken. A refusal on one side holds for both, which keeps the pair
        // together.
        const double delta = (q[k] - p[k]) * senses[k];
        if ((delta < 0.0 && std::fabs(delta) > kBackTolerance * steps[k]) ||
            (delta > 0.0 && delta < kForwardTolerance * steps[k]))
          keep = true;
      }
      if (!keep)
      {
        p[0] = q[0];
        p[1] = q[1];
      }

      Located here;
      VYR_TRY(Locate(p, here));
      double theta = Curves::kStraight;
      _flange.ComputeTangentAngle(here.edge, here.abscissa, _sides[0], _sides[1], _orientations[0],
                                  _orientations[1], theta);
      double width = -1.0;
      VYR_TRY(Distance(here, width));

      // The first step has no earlier width to compare with and places no line. Where the sides
      // diverge too much a crossing is passed over, but the width is still kept for the next step.
      if (theta < kMaxSideAngle && previousWidth > 0.0)
        for (int l = 1; l <= _limits.Size(); ++l)
        {
          const double b = _limits[l];
          if (!StrictlyBetween(b, previousWidth, width))
            continue;
          // Set by PlaceLine, which makes at most one line in a step. If it stays false after a
          // refusal, the next limit within the same step is tried.
          bool endOfStep = false;
          VYR_TRY(PlaceLine(b, previous, previousWidth, p, width, endOfStep));
          if (endOfStep)
            break;
        }
      // The width of the full step is kept although the positions go back to the refined place,
      // with or without a line there. If the width went from 28 to 33 across limit 30, the walk
      // resumes where it is about 30 but compares with 33, so the same crossing is not met again
      // at once.
      previousWidth = width;
      if (_refined)
      {
        p[0] = _last[0];
        p[1] = _last[1];
        _refined = false;
      }
    }
    return S_OK;
  }

private:
  HRESULT Locate(const double p[2], Located& at)
  {
    for (int k = 0; k < 2; ++k)
      VYR_TRY(VyrQelStMultiBlockComputation::LocateOnChain(p[k], 1, _sides[k], _orientations[k], at.edge[k],
                                                           at.abscissa[k]));
    return S_OK;
  }

  HRESULT Distance(const Located& at, double& width)
  {
    VyrIQelStPartition* edges[2] = {_sides[0][at.edge[0]], _sides[1][at.edge[1]]};
    return VyrQelStMultiBlockComputation::ComputePointDistance(edges, at.abscissa, width);
  }

  // Regula falsi between the step's two ends for the place where the width is b.
  HRESULT Refine(double b, const double before[2], double widthBefore, const double after[2], double widthAfter,
                 Located& at)
  {
    double lowP[2] = {before[0], before[1]};
    double highP[2] = {after[0], after[1]};
    double lowW = widthBefore;
    double highW = widthAfter;
    double p[2] = {after[0], after[1]};
    VYR_TRY(Locate(p, at));
    for (int iteration = 0; iteration < kMaxRefinements; ++iteration)
    {
      // With b 30, widths 28 and 33 and positions 50 and 55, the share is 0.4 and the estimate 52.
      // Two nearly equal widths would make the quotient useless, so the share is then 0 and the
      // low end is taken.
      const double slope = std::fabs(highW - lowW) <= kFlatSlope ? 0.0 : (b - lowW) / (highW - lowW);
      for (int k = 0; k < 2; ++k)
        p[k] = std::fabs(highP[k] - lowP[k]) < kFlatSlope ? lowP[k] : lowP[k] + slope * (highP[k] - lowP[k]);
      VYR_TRY(Locate(p, at));
      double width = -1.0;
      VYR_TRY(Distance(at, width));
      // Noted on each pass, before the error is looked at, so Run goes back to the last place
      // tried even if it did not converge.
      _last[0] = p[0];
      _last[1] = p[1];
      _refined = true;
      const double error = std::fabs(width - b);
      if (error < _bestError)
      {
        _bestError = error;
        if (error < b * kConvergence)
          break;
      }
      // Replacing the end on the same side of b as the new width keeps b between the two, whether
      // the width grows or shrinks along the walk. A width of 30.5 at 52 replaces the high end 33,
      // and the next estimate is 50 + 0.8 * 2 = 51.6.
      if ((width < b) == (lowW < b))
      {
        lowW = width;
        lowP[0] = p[0];
        lowP[1] = p[1];
      }
      else
      {
        highW = width;
        highP[0] = p[0];
        highP[1] = p[1];
      }
      if (width == b || !StrictlyBetween(b, lowW, highW))
        break;
    }
    return S_OK;
  }

  // A refused line is no failure: the result is S_OK and A and B stay as they are. endOfStep stays
  // false after a sharp end angle or a missing node or curve; it becomes true when a line is made,
  // an angle cannot be had or something lies in the line's way.
  HRESULT PlaceLine(double b, const double before[2], double widthBefore, const double after[2], double widthAfter,
                    bool& endOfStep)
  {
    Located at;
    VYR_TRY(Refine(b, before, widthBefore, after, widthAfter, at));
    VyrIQelStPartition* e0 = _sides[0][at.edge[0]];
    VyrIQelStPartition* e1 = _sides[1][at.edge[1]];
    double a0 = at.abscissa[0];
    double a1 = at.abscissa[1];

    if (!e0)
      return S_OK;
    VyrQelStNode* node0 = nullptr;
    // On a meshed edge the line has to end at a node the mesh already has, so the end is moved
    // there before its neighbours and angles are tested.
    if (Curves::IsMeshed(e0) && FAILED(VyrQelStMultiBlockComputation::SnapToNearestNode(e0, a0, node0)))
      return S_OK;
    const VyrQelTessCurve* curve0 = Curves::Curve(e0);
    if (!curve0)
      return S_OK;

    int neighbour[2] = {0, 0};
    VyrIQelStPartition* corner[2] = {nullptr, nullptr};
    double distance[2] = {0.0, 0.0};
    _flange.FindSplitLineNeighbours(e0, e1, a0, a1, _block, _support, _A, _B, neighbour, corner, distance);
    // Used after the angle tests, because the two refusals differ: a sharp angle lets the step's
    // other limits be tried, a neighbour or corner ends the step.
    const bool free = neighbour[0] == 0 && neighbour[1] == 0 && !corner[0] && !corner[1];

    // Each edge gets a loop, senses and position of its own, since the two may lie on different
    // loops of the block.
    int position0 = -1;
    int position1 = -1;
    int loopIndex = -1;
    VyrQelStListOfPartitions loop0(10);
    VyrQelStListOfPartitions loop1(10);
    VyrRawCollint senses0;
    VyrRawCollint senses1;
    VyrQelStMultiBlockComputation::GetLoopOfCurve(e0, _block, position0, loopIndex, &loop0, &senses0);
    VyrQelStMultiBlockComputation::GetLoopOfCurve(e1, _block, position1, loopIndex, &loop1, &senses1);
    double angle1 = -1.0;
    double angle2 = -1.0;
    double angle3 = -1.0;
    double angle4 = -1.0;
    if (position0 < 0 || position1 < 0 ||
        FAILED(Curves::SplitAngles(loop0, senses0, _support, position0, a0, e1, a1, _h / 2.0, angle1, angle2)) ||
        FAILED(Curves::SplitAngles(loop1, senses1, _support, position1, a1, e0, a0, _h / 2.0, angle3, angle4)) ||
        angle1 < 0.0 || angle2 < 0.0 || angle3 < 0.0 || angle4 < 0.0)
    {
      endOfStep = true;
      return S_OK;
    }
    if (angle1 < kMinEndAngle || angle2 < kMinEndAngle || angle3 < kMinEndAngle || angle4 < kMinEndAngle)
      return S_OK;
    if (!free)
    {
      endOfStep = true;
      return S_OK;
    }

    if (!e1)
      return S_OK;
    VyrQelStNode* node1 = nullptr;
    if (Curves::IsMeshed(e1) && FAILED(VyrQelStMultiBlockComputation::SnapToNearestNode(e1, a1, node1)))
      return S_OK;
    const VyrQelTessCurve* curve1 = Curves::Curve(e1);
    if (!curve1)
      return S_OK;

    // The order counts: side 0 is adjusted toward the refined point on side 1, then side 1 toward
    // the final point on side 0, so the second end aims at where the first really is.
    const VyrMathPoint target1 = Curves::PointAt(curve1, a1);
    _flange.AdjustSplitAbscissa(e0, a0, _block, _support, node0, target1.Data(), IsShared(e0) ? 1 : 0);
    const VyrMathPoint P0 = Curves::PointAt(curve0, a0);
    std::unique_ptr<VyrQelStSplitPoint> first(NewRecord(a0, P0, position0, e0, node0, kWidthStart));
    if (!first)
      return E_OUTOFMEMORY;
    _flange.AdjustSplitAbscissa(e1, a1, _block, _support, node1, P0.Data(), IsShared(e1) ? 1 : 0);
    std::unique_ptr<VyrQelStSplitPoint> second(
        NewRecord(a1, Curves::PointAt(curve1, a1), position1, e1, node1, kWidthEnd));
    if (!second)
      return E_OUTOFMEMORY;
    // Both records exist before either is appended, so entries of A and B stay paired. From here
    // the arrays hold them, and ComputeWidthSplitPoints deletes them if the walk fails later.
    _A.Append(first.release());
    _B.Append(second.release());
    endOfStep = true;
    return S_OK;
  }

  VyrQelStFlangeComputation& _flange;
  VyrIQelStPartition* _block;
  VyrQelTessSupport* _support;
  VyrQelStListOfPartitions* _sides;
  VyrRawCollint* _orientations;
  VyrRawColldouble& _limits;
  VyrQelArrayOfPtr& _A;
  VyrQelArrayOfPtr& _B;
  const double _h;
  double _bestError = kLargest;  // the closest any refinement of this walk came to its limit
  double _last[2] = {0.0, 0.0};  // the positions of the last refinement of the step
  bool _refined = false;
};
}  // namespace

HRESULT VyrQelStFlangeComputation::SplitByWidthRanges(VyrIQelStPartition* block, VyrQelStListOfPartitions sideLists[2],
                                                      VyrRawCollint sideOrientations[2], VyrRawColldouble& limits,
                                                      VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B)
{
  A.RemoveAll();
  B.RemoveAll();
  if (!block || block->GetDimension() != 2)
    return E_INVALIDARG;
  VyrQelTessSupport* support = Studio ? Studio->GetGeomSupport() : nullptr;
  if (!support)
    return E_UNEXPECTED;
  if (limits.Size() == 0)
    return S_FALSE;
  const double h = MeshSize;

  double lengths[2] = {0.0, 0.0};
  for (int k = 0; k < 2; ++k)
    VYR_TRY(ComputeChainLength(sideLists[k], lengths[k]));
  // Lengths 100 and 80 with h 10 give 20 steps, 5 long on side 0 and 4 long on side 1, so both
  // sides are used up together. If the longer side is under half of h, n is 0 and the walk does
  // nothing.
  const int n = static_cast<int>(std::max(lengths[0], lengths[1]) / (kWalkStep * h));
  const double steps[2] = {n > 0 ? lengths[0] / n : 0.0, n > 0 ? lengths[1] / n : 0.0};

  // By default side 0 forward from its start and side 1 backward from its end; the other way round
  // when the sides' ends face each other better so.
  double starts[2] = {0.0, lengths[1]};
  double senses[2] = {1.0, -1.0};
  VyrMathVector Ts[2];
  VyrMathVector Te[2];
  bool allTangents = true;
  for (int k = 0; k < 2; ++k)
  {
    const int last = sideLists[k].GetNumberOf() - 1;
    const VyrQelTessCurve* firstCurve = last >= 0 ? Curves::Curve(sideLists[k][0]) : nullptr;
    const VyrQelTessCurve* lastCurve = last >= 0 ? Curves::Curve(sideLists[k][last]) : nullptr;
    if (!firstCurve || !lastCurve)
    {
      allTangents = false;
      continue;
    }
    const bool firstAlong = sideOrientations[k][1] > 0;
    // The side lists count from 0 but their orientations from 1, hence last + 1.
    const bool lastAlong = sideOrientations[k][last + 1] > 0;
    Ts[k] = Tangent(firstCurve, firstAlong ? 0.0 : Curves::Length(firstCurve));
    if (!firstAlong)
      Ts[k] = -Ts[k];
    Te[k] = Tangent(lastCurve, lastAlong ? Curves::Length(lastCurve) : 0.0);
    if (!lastAlong)
      Te[k] = -Te[k];
  }
  // The product of opposed unit tangents is -1, so its negative grows the better two ends face
  // each other. If side 1's start and side 0's end give 1 and the default pair gives 0.5, the walk
  // starts from those two instead. A tie keeps the default.
  if (allTangents && -(Ts[1] * Te[0]) > -(Ts[0] * Te[1]))
  {
    starts[0] = lengths[0];
    starts[1] = 0.0;
    senses[0] = -1.0;
    senses[1] = 1.0;
  }

  ComputeCurveShapes(block, h);

  // A mode that fails before it is scored, for instance for want of a right angle, keeps kLargest
  // and so drops out of the choice. Probing appends nothing to A or B.
  double scores[3] = {kLargest, kLargest, kLargest};
  for (int mode = 1; mode <= 3; ++mode)
    ComputeWidthTransition(block, support, limits, sideLists, A, B, true, mode, &scores[mode - 1]);
  const double m1 = scores[0];
  const double m2 = scores[1];
  const double m3 = scores[2];
  if (std::min({m1, m2, m3}) <= kMaxProbeScore)
  {
    // On ties mode 2 wins over mode 1, and both over mode 3.
    const int mode = m2 > m1 ? (m3 < m1 ? 3 : 1) : (m3 < m2 ? 3 : 2);
    double value = kLargest;
    ComputeWidthTransition(block, support, limits, sideLists, A, B, false, mode, &value);
    return S_OK;
  }

  WidthWalk walk(*this, block, support, sideLists, sideOrientations, limits, A, B);
  return walk.Run(lengths, steps, starts, senses, n);
}
