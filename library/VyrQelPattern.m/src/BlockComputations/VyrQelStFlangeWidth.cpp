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
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStLoopCurves.h"
#include "VyrQelStSplitPoint.h"
#include "VyrRawColldouble.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using Curves = VyrQelStLoopCurves;

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kHalfLargest = 8.988465674311579e307;  // open ends of the row settings lie above
constexpr double kTiny = 2.220446049250313e-16;
constexpr double kTinyNormal = 4.930380657631324e-32;  // squared norm of a normal that is none
constexpr double kPositionTolerance = 0.001;          // of the support's scale
constexpr double kTangentWindow = 0.001;
constexpr double kWalkStep = 0.5;               // of h, along the longer side
constexpr double kBackTolerance = 0.5;          // of a step: a projection that moves back further is refused
constexpr double kForwardTolerance = 0.1;       // of a step: one that moves forward less is not worth it
constexpr double kMaxSideAngle = 60.0;          // degrees between the sides' tangents
constexpr int kMaxRefinements = 4;
constexpr double kFlatSlope = 1e-10;
constexpr double kConvergence = 1e-6;           // of the limit
constexpr double kMinEndAngle = 15.0;
constexpr double kMinHitAngle = 20.0;
constexpr double kMaxProbeScore = 30.0;         // degrees: transition lines that line up this well
constexpr double kRightAngle = 90.0;
constexpr double kRightTolerance = 5.0;
constexpr double kStartOffset = 0.5;            // a fixed length from the walked edge's loop-start end
constexpr double kCutReach = 0.1;               // of h: a start this near a cut edge's end
constexpr double kEndClearance = 0.75;          // of h from the ends of the hit edge
constexpr double kCandidateStep = 0.1;          // of h, between the candidates of mode 3
constexpr int kNbCandidateSteps = 29;
constexpr int kWidthStart = VyrQelStSplitPoint::WidthStart;
constexpr int kWidthEnd = VyrQelStSplitPoint::WidthEnd;

double Degrees(double radians) { return radians * VyrRadianToDegree; }

bool StrictlyBetween(double b, double w1, double w2) { return std::min(w1, w2) < b && b < std::max(w1, w2); }

void DeleteRecords(VyrQelArrayOfPtr& records)
{
  for (int i = 1; i <= records.Size(); ++i)
    delete static_cast<VyrQelStSplitPoint*>(records[i]);
  records.RemoveAll();
}

VyrQelStSplitPoint* NewRecord(double abscissa, const VyrMathPoint& point, int position, VyrIQelStPartition* edge,
                              VyrQelStNode* node, int type)
{
  auto* record = new (std::nothrow) VyrQelStSplitPoint();
  if (!record)
    return nullptr;
  record->Abscissa = abscissa;
  point.GetCoord(record->Point);
  record->LoopPosition = position;
  record->LoopIndex = 0;
  record->Partition = edge;
  record->Node = node;
  record->SplitType = type;
  return record;
}

VyrMathVector Tangent(const VyrQelTessCurve* curve, double abscissa)
{
  VyrMathVector T;
  curve->GetTangent(abscissa, T.Data(), kTangentWindow, 0);
  return T;
}

bool IsShared(VyrIQelStPartition* edge)
{
  unsigned char flag = 1;
  VyrQelStMultiBlockComputation::IsSharedCurve(edge, flag);
  return flag != 0;
}
}  // namespace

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
  if (!values.empty())
    VYR_TRY(VyrQelSort::SortTab(static_cast<int>(values.size()), values.data(), order.data(), 0));
  VyrRawColldouble limits;
  for (const int i : order)
  {
    const double v = values[static_cast<std::size_t>(i)];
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
  WidthWalk(VyrQelStFlangeComputation& flange, VyrIQelStPartition* block, VyrQelTessSupport* support,
            VyrQelStListOfPartitions sides[2], VyrRawCollint orientations[2], VyrRawColldouble& limits,
            VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B)
      : _flange(flange), _block(block), _support(support), _sides(sides), _orientations(orientations),
        _limits(limits), _A(A), _B(B), _h(flange.MeshSize)
  {
  }

  HRESULT Run(const double lengths[2], const double steps[2], const double starts[2], const double senses[2],
              int nbSteps)
  {
    double p[2] = {starts[0], starts[1]};
    double previousWidth = -1.0;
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

      if (theta < kMaxSideAngle && previousWidth > 0.0)
        for (int l = 1; l <= _limits.Size(); ++l)
        {
          const double b = _limits[l];
          if (!StrictlyBetween(b, previousWidth, width))
            continue;
          bool endOfStep = false;
          VYR_TRY(PlaceLine(b, previous, previousWidth, p, width, endOfStep));
          if (endOfStep)
            break;
        }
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
      const double slope = std::fabs(highW - lowW) <= kFlatSlope ? 0.0 : (b - lowW) / (highW - lowW);
      for (int k = 0; k < 2; ++k)
        p[k] = std::fabs(highP[k] - lowP[k]) < kFlatSlope ? lowP[k] : lowP[k] + slope * (highP[k] - lowP[k]);
      VYR_TRY(Locate(p, at));
      double width = -1.0;
      VYR_TRY(Distance(at, width));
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
    if (Curves::IsMeshed(e0) && FAILED(VyrQelStMultiBlockComputation::SnapToNearestNode(e0, a0, node0)))
      return S_OK;
    const VyrQelTessCurve* curve0 = Curves::Curve(e0);
    if (!curve0)
      return S_OK;

    int neighbour[2] = {0, 0};
    VyrIQelStPartition* corner[2] = {nullptr, nullptr};
    double distance[2] = {0.0, 0.0};
    _flange.FindSplitLineNeighbours(e0, e1, a0, a1, _block, _support, _A, _B, neighbour, corner, distance);
    const bool free = neighbour[0] == 0 && neighbour[1] == 0 && !corner[0] && !corner[1];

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
    const bool lastAlong = sideOrientations[k][last + 1] > 0;
    Ts[k] = Tangent(firstCurve, firstAlong ? 0.0 : Curves::Length(firstCurve));
    if (!firstAlong)
      Ts[k] = -Ts[k];
    Te[k] = Tangent(lastCurve, lastAlong ? Curves::Length(lastCurve) : 0.0);
    if (!lastAlong)
      Te[k] = -Te[k];
  }
  if (allTangents && -(Ts[1] * Te[0]) > -(Ts[0] * Te[1]))
  {
    starts[0] = lengths[0];
    starts[1] = 0.0;
    senses[0] = -1.0;
    senses[1] = 1.0;
  }

  ComputeCurveShapes(block, h);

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

namespace
{
// One end of a transition line on the loop: its edge, abscissa, place in the loop and node.
struct LoopEnd
{
  VyrIQelStPartition* edge = nullptr;
  double abscissa = 0.0;
  int position = -1;
  VyrQelStNode* node = nullptr;
};

// The steps of VyrQelStFlangeComputation::ComputeWidthTransition, over the state of its walk.
class TransitionWalk
{
public:
  TransitionWalk(VyrQelStFlangeComputation& flange, VyrIQelStPartition* block, VyrQelTessSupport* support,
                 VyrRawColldouble& limits, VyrQelStListOfPartitions sides[2], VyrQelArrayOfPtr& A,
                 VyrQelArrayOfPtr& B, bool probe, int mode, double* value)
      : _flange(flange), _block(block), _support(support), _limits(limits), _sides(sides), _A(A), _B(B),
        _probe(probe), _mode(mode), _value(value), _h(flange.MeshSize),
        _tol(Curves::Scale(support) * kPositionTolerance)
  {
  }

  HRESULT Run()
  {
    VYR_TRY(ChooseSides());
    VYR_TRY(CheckRightAngle());
    FindCutEdges();
    bool first = true;
    for (VyrIQelStPartition* edge : *_walked)
    {
      if (_mode != 3 && !_flange.IsStraightCurve(edge))
      {
        if (_walked->GetNumberOf() == 1)
        {
          SetValue(-1.0);
          break;
        }
        continue;
      }
      VYR_TRY(WalkEdge(edge, first));
    }
    if (_probe)
      Score();
    return _last;
  }

private:
  void SetValue(double value)
  {
    if (_value)
      *_value = value;
  }
  double Value() const { return _value ? *_value : kLargest; }

  HRESULT ChooseSides()
  {
    VyrIQelStPartition* first = _sides[0].GetNumberOf() > 0 ? _sides[0][0] : nullptr;
    // Modes 1 and 3 walk the shared side and cast toward the free one; mode 2 the other way round.
    const bool sharedFirst = first && IsShared(first);
    const int walked = (_mode == 2) == sharedFirst ? 1 : 0;
    _walked = &_sides[walked];
    _other = _sides[1 - walked].GetNumberOf() > 0 ? _sides[1 - walked][0] : nullptr;
    if (_walked->GetNumberOf() == 0)
      return VYR_FAIL("the walked side has no edge");
    return S_OK;
  }

  HRESULT CheckRightAngle()
  {
    VyrIQelStPartition* first = (*_walked)[0];
    VyrIQelStPartition* last = (*_walked)[_walked->GetNumberOf() - 1];
    int loopIndex = -1;
    int position = -1;
    VYR_TRY(VyrQelStMultiBlockComputation::GetLoopOfCurve(first, _block, position, loopIndex, &_loop, &_senses));
    const VyrQelTessCurve* firstCurve = Curves::Curve(first);
    if (!firstCurve)
      return VYR_FAIL("the walked side's first edge has no curve");
    double startAngle = -1.0;
    _last = VyrQelStMultiBlockComputation::ComputeLoopAngle(
        _loop, _senses, _support, position, Curves::Along(_senses, position) ? 0.0 : Curves::Length(firstCurve),
        _h / 2.0, startAngle);
    const VyrQelTessCurve* lastCurve = Curves::Curve(last);
    if (!lastCurve)
      return VYR_FAIL("the walked side's last edge has no curve");
    const int lastPosition = _loop.Find(last);
    double endAngle = -1.0;
    if (lastPosition >= 0)
      _last = VyrQelStMultiBlockComputation::ComputeLoopAngle(
          _loop, _senses, _support, lastPosition,
          Curves::Along(_senses, lastPosition) ? Curves::Length(lastCurve) : 0.0, _h / 2.0, endAngle);
    if (std::fabs(startAngle - kRightAngle) > kRightTolerance && std::fabs(endAngle - kRightAngle) > kRightTolerance &&
        _mode != 3)
      return VYR_FAIL("the walked side meets the block at no right angle");
    return S_OK;
  }

  // Edges of the loop inside a face of the model: those made by earlier cuts.
  void FindCutEdges()
  {
    for (VyrIQelStPartition* edge : _loop)
    {
      auto* exported = edge ? static_cast<VyrIQelStPartition*>(edge->GetExported()) : nullptr;
      if (!exported || exported->GetDimension() != 2)
        continue;
      if (!_cut0)
        _cut0 = edge;
      else
        _cut1 = edge;
    }
  }

  static HRESULT Chord(VyrIQelStPartition* edge, VyrMathVector& chord)
  {
    const VyrQelTessCurve* curve = Curves::Curve(edge);
    if (!curve)
      return VYR_FAIL("a cut edge has no curve");
    chord = Curves::PointAt(curve, Curves::Length(curve)) - Curves::PointAt(curve, 0.0);
    chord.Normalize();
    return S_OK;
  }

  static bool NearEnds(VyrIQelStPartition* edge, const VyrMathPoint& X, double reach)
  {
    const VyrQelTessCurve* curve = Curves::Curve(edge);
    return curve && (X.DistanceTo(Curves::PointAt(curve, 0.0)) <= reach ||
                     X.DistanceTo(Curves::PointAt(curve, Curves::Length(curve))) <= reach);
  }

  HRESULT SetReferences(const VyrMathPoint& X)
  {
    if (!_cut0)
    {
      _count = -1;
      return S_OK;
    }
    VyrMathVector chord0;
    VYR_TRY(Chord(_cut0, chord0));
    const bool atFirst = NearEnds(_cut0, X, kCutReach * _h);
    if (!_cut1)
    {
      (atFirst ? _D : _R) = chord0;
      return S_OK;
    }
    VyrMathVector chord1;
    VYR_TRY(Chord(_cut1, chord1));
    _D = atFirst ? chord0 : chord1;
    _R = atFirst ? chord1 : chord0;
    return S_OK;
  }

  // The ray from X square to the walked edge; false when there is none.
  bool Cast(const VyrMathPoint& X, const VyrMathVector& tangent, LoopEnd& hit, double& width)
  {
    const VyrMathVector N = Curves::NormalAt(_support, X);
    if (N.SquareNorm() < kTinyNormal)
      return false;
    const VyrMathVector direction = N ^ tangent;
    if (direction.SquareNorm() == 0.0)
      return false;
    int index = -1;
    double at = -1.0;
    double distance = -1.0;
    VyrQelStMultiBlockComputation::CastRay(_loop, X.Data(), N.Data(), direction.Data(), _tol, index, at, distance, 0);
    if (index < 0)
      return false;
    hit.edge = _loop[index];
    hit.abscissa = at;
    hit.position = index;
    hit.node = nullptr;
    width = distance;
    return true;
  }

  HRESULT WalkEdge(VyrIQelStPartition* edge, bool& first)
  {
    const VyrQelTessCurve* curve = Curves::Curve(edge);
    if (!curve)
      return VYR_FAIL("a walked edge has no curve");
    const double L = Curves::Length(curve);
    if (L < kTiny)
      return S_OK;
    if (!Curves::Curve(_other))
      return VYR_FAIL("the facing side's first edge has no curve");
    const int position = _loop.Find(edge);
    if (position < 0)
      return VYR_FAIL("a walked edge is not on the block's loop");
    const bool along = Curves::Along(_senses, position);
    const VyrMathPoint X = Curves::PointAt(curve, along ? kStartOffset : L - kStartOffset);
    const double startAt = along ? kStartOffset : L - kStartOffset;

    // A later edge's first step falls on its loop-start vertex.
    const bool sideStart = edge == (*_walked)[0];
    if (first)
    {
      VYR_TRY(SetReferences(X));
      first = false;
    }
    VyrMathVector T = Tangent(curve, startAt);
    if (!along)
      T = -T;
    LoopEnd hit;
    double width = -1.0;
    if (!Cast(X, T, hit, width))
      return S_OK;
    _previousWidth = width;

    LoopEnd walked{edge, sideStart ? (along ? 0.0 : L) : (along ? -_h : L + _h), position, nullptr};
    const int nbSteps = static_cast<int>(std::floor(L / _h)) - 1;
    for (int step = 0; step < nbSteps; ++step)
    {
      walked.abscissa += along ? _h : -_h;
      VyrQelStMultiBlockComputation::SnapToDistribution(walked.edge, _h, walked.abscissa, 0);
      const VyrQelTessCurve* walkedCurve = Curves::Curve(walked.edge);
      const VyrMathPoint at = Curves::PointAt(walkedCurve, walked.abscissa);
      VyrMathVector tangent = Tangent(walkedCurve, walked.abscissa);
      if (!along)
        tangent = -tangent;
      LoopEnd far;
      double W = -1.0;
      if (!Cast(at, tangent, far, W) || !Curves::Curve(far.edge))
        continue;
      for (int l = 1; l <= _limits.Size(); ++l)
      {
        const double b = _limits[l];
        if (!StrictlyBetween(b, _previousWidth, W))
          continue;
        bool endOfStep = false;
        VYR_TRY(Cross(b, walked, at, far, W, endOfStep));
        if (endOfStep)
          break;
      }
      _previousWidth = W;
    }
    return S_OK;
  }

  // The line at limit b from the walked end to the hit end, made or scored.
  HRESULT Cross(double b, LoopEnd& walked, VyrMathPoint X, LoopEnd hit, double& W, bool& endOfStep)
  {
    endOfStep = true;
    if (_mode == 2)
    {
      if (!Square(walked, hit, X, W))
      {
        endOfStep = false;
        return S_OK;
      }
      if (walked.edge == nullptr)
        return VYR_FAIL("the squared line left the walked edge");
      if (!StrictlyBetween(b, _previousWidth, W))
        return S_OK;
    }
    else if (_mode == 3)
    {
      VYR_TRY(ChooseCandidate(walked, hit));
      const VyrQelTessCurve* hitCurve = Curves::Curve(hit.edge);
      if (!hitCurve)
      {
        endOfStep = false;
        return S_OK;
      }
      W = X.DistanceTo(Curves::PointAt(hitCurve, hit.abscissa));
      if (!StrictlyBetween(b, _previousWidth, W))
        return S_OK;
    }
    const VyrQelTessCurve* hitCurve = Curves::Curve(hit.edge);
    const VyrMathPoint Y = Curves::PointAt(hitCurve, hit.abscissa);

    // The line must be clear of the others, reach the side it is cast for and keep off its ends.
    int neighbour[2] = {0, 0};
    VyrIQelStPartition* corner[2] = {nullptr, nullptr};
    double distance[2] = {0.0, 0.0};
    _flange.FindSplitLineNeighbours(walked.edge, hit.edge, walked.abscissa, hit.abscissa, _block, _support, _A, _B,
                                    neighbour, corner, distance);
    auto* exported = static_cast<VyrIQelStPartition*>(hit.edge->GetExported());
    if (!exported)
    {
      endOfStep = false;
      return S_OK;
    }
    const bool isFree = exported->GetDimension() == 1 && exported->GetNumberOfSons() == 1;
    const bool isShared = exported->GetDimension() == 1 && exported->GetNumberOfSons() > 1;
    const double hitLength = Curves::Length(hitCurve);
    const bool clear = _mode == 2 || (hit.abscissa >= kEndClearance * _h && hit.abscissa <= hitLength - kEndClearance * _h);
    const bool acceptable = neighbour[0] == 0 && neighbour[1] == 0 && !corner[0] && !corner[1] &&
                            (_mode == 2 ? isShared : isFree) && clear;
    if (!acceptable)
    {
      // The same crossing can be found again at a later step.
      if (_mode != 1)
        W = _previousWidth;
      return S_OK;
    }

    double angle1 = -1.0;
    double angle2 = -1.0;
    _last = VyrQelStMultiBlockComputation::ComputeSplitAngles(_loop, _senses, _support, hit.position, hit.abscissa,
                                                              walked.position, walked.abscissa, _h / 2.0, angle1,
                                                              angle2);
    if (FAILED(_last) || angle1 < kMinHitAngle || angle2 < kMinHitAngle)
      return S_OK;

    if (_probe)
    {
      VyrMathVector U = Y - X;
      U.Normalize();
      const double phi = _D.SquareNorm() == 0.0 ? 0.0 : Degrees(std::acos(std::min(1.0, std::fabs(U * _D))));
      _D = U;
      if (_count >= 0)
        _sum += phi;
      ++_count;
      return S_OK;
    }

    std::unique_ptr<VyrQelStSplitPoint> first(
        NewRecord(walked.abscissa, X, walked.position, walked.edge, nullptr, kWidthStart));
    if (!first)
      return E_OUTOFMEMORY;
    VyrQelStNode* node = hit.node;
    double t = hit.abscissa;
    if (!node && Curves::IsMeshed(hit.edge))
    {
      _last = VyrQelStMultiBlockComputation::SnapToNearestNode(hit.edge, t, node);
      if (FAILED(_last) || !node)
        return VYR_FAIL("the transition line's end finds no node on its meshed edge");
    }
    std::unique_ptr<VyrQelStSplitPoint> second(
        NewRecord(t, Curves::PointAt(hitCurve, t), hit.position, hit.edge, node, kWidthEnd));
    if (!second)
      return E_OUTOFMEMORY;
    _A.Append(first.release());
    _B.Append(second.release());
    return S_OK;
  }

  // Mode 2: the walked end moved to the foot of the perpendicular from the hit end.
  bool Square(LoopEnd& walked, LoopEnd& hit, VyrMathPoint& X, double& W)
  {
    _flange.AdjustSplitAbscissa(hit.edge, hit.abscissa, _block, _support, nullptr, nullptr, 1);
    const VyrQelTessCurve* hitCurve = Curves::Curve(hit.edge);
    if (!hitCurve)
      return false;
    std::unique_ptr<VyrQelStSplitPoint> P(
        NewRecord(walked.abscissa, X, walked.position, walked.edge, nullptr, kWidthStart));
    std::unique_ptr<VyrQelStSplitPoint> Q(NewRecord(hit.abscissa, Curves::PointAt(hitCurve, hit.abscissa),
                                                    hit.position, hit.edge, nullptr, kWidthEnd));
    if (!P || !Q)
      return false;
    _flange.SquareSplitLine(Q.get(), P.get(), _block, _support);
    // The walk follows one edge: a foot on another edge ends it.
    if (P->Partition != walked.edge)
    {
      walked.edge = nullptr;
      return true;
    }
    walked.abscissa = P->Abscissa;
    const VyrQelTessCurve* walkedCurve = Curves::Curve(walked.edge);
    if (!walkedCurve)
      return false;
    X = Curves::PointAt(walkedCurve, walked.abscissa);
    W = X.DistanceTo(Curves::PointAt(hitCurve, hit.abscissa));
    return true;
  }

  // Mode 3: the place near the hit where the line meets both sides most evenly.
  HRESULT ChooseCandidate(const LoopEnd& walked, LoopEnd& hit)
  {
    std::vector<LoopEnd> candidates{hit};
    for (int k = 1; k <= kNbCandidateSteps; ++k)
    {
      double at = hit.abscissa;
      VyrQelStNode* node = nullptr;
      LoopEnd backward;
      LoopEnd forward;
      _last = VyrQelStMultiBlockComputation::WalkAlongLoop(_loop, _senses, hit.position, at,
                                                           k * kCandidateStep * _h, 1, node, backward.position,
                                                           backward.abscissa, backward.node, forward.position,
                                                           forward.abscissa, forward.node);
      VYR_TRY(_last);
      backward.edge = _loop[backward.position];
      forward.edge = _loop[forward.position];
      candidates.push_back(backward);
      candidates.push_back(forward);
    }
    const double minAngle = _flange.MinAngleQD4Value;
    const double maxAngle = _flange.MaxAngleQD4Value;
    double best = kLargest;
    for (const LoopEnd& candidate : candidates)
    {
      double a1 = -1.0, a2 = -1.0, b1 = -1.0, b2 = -1.0;
      if (FAILED(VyrQelStMultiBlockComputation::ComputeSplitAngles(_loop, _senses, _support, walked.position,
                                                                   walked.abscissa, candidate.position,
                                                                   candidate.abscissa, _h / 2.0, a1, a2)) ||
          FAILED(VyrQelStMultiBlockComputation::ComputeSplitAngles(_loop, _senses, _support, candidate.position,
                                                                   candidate.abscissa, walked.position,
                                                                   walked.abscissa, _h / 2.0, b1, b2)))
        continue;
      if (a1 < 0.0 || a2 < 0.0 || a1 < minAngle || a2 < minAngle)
        continue;
      if (b1 < 0.0 || b2 < 0.0 || b1 < minAngle || b1 > maxAngle || b2 < minAngle || b2 > maxAngle)
        continue;
      const double score = std::sqrt((a1 - b2) * (a1 - b2) + (a2 - b1) * (a2 - b1));
      if (score < best && candidate.edge != _cut0 && candidate.edge != _cut1)
      {
        best = score;
        hit = candidate;
      }
    }
    return S_OK;
  }

  void Score()
  {
    if (_R.SquareNorm() != 0.0)
    {
      if (_count <= 0 && _mode == 3)
        SetValue(-1.0);
      else
      {
        const double phi = Degrees(std::acos(std::min(1.0, std::fabs(_R * _D))));
        _sum += phi;
        if (_count <= 0 && phi < kMaxProbeScore)
          _count = 1;
      }
    }
    SetValue(Value() < 0.0 || _count <= 0 ? kLargest : _sum / _count);
  }

  VyrQelStFlangeComputation& _flange;
  VyrIQelStPartition* _block;
  VyrQelTessSupport* _support;
  VyrRawColldouble& _limits;
  VyrQelStListOfPartitions* _sides;
  VyrQelArrayOfPtr& _A;
  VyrQelArrayOfPtr& _B;
  const bool _probe;
  const int _mode;
  double* _value;
  const double _h;
  const double _tol;

  VyrQelStListOfPartitions* _walked = nullptr;
  VyrIQelStPartition* _other = nullptr;
  VyrQelStListOfPartitions _loop{10};
  VyrRawCollint _senses;
  VyrIQelStPartition* _cut0 = nullptr;
  VyrIQelStPartition* _cut1 = nullptr;
  double _previousWidth = -1.0;
  VyrMathVector _D;  // the previous line's direction
  VyrMathVector _R;  // the cut edge the last line is compared with
  double _sum = 0.0;
  int _count = 0;
  HRESULT _last = S_OK;  // of the last angle evaluation, loop walk or node snap
};
}  // namespace

HRESULT VyrQelStFlangeComputation::ComputeWidthTransition(VyrIQelStPartition* block, VyrQelTessSupport* support,
                                                          VyrRawColldouble& limits,
                                                          VyrQelStListOfPartitions sideLists[2], VyrQelArrayOfPtr& A,
                                                          VyrQelArrayOfPtr& B, bool probe, int mode, double* value)
{
  if (!block || !support || limits.Size() == 0)
    return E_INVALIDARG;
  TransitionWalk walk(*this, block, support, limits, sideLists, A, B, probe, mode, value);
  return walk.Run();
}
