// The transition lines of a flange block's width cut: lines square to a cut end near a
// right-angled corner, tried three ways, each probed for how well its lines would line up.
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
constexpr double kTiny = 2.220446049250313e-16;
constexpr double kTinyNormal = 4.930380657631324e-32;  // squared norm of a normal that is none
constexpr double kMinHitAngle = 20.0;
constexpr double kRightAngle = 90.0;
constexpr double kRightTolerance = 5.0;
constexpr double kStartOffset = 0.5;            // a fixed length from the walked edge's loop-start end
constexpr double kCutReach = 0.1;               // of h: a start this near a cut edge's end
constexpr double kEndClearance = 0.75;          // of h from the ends of the hit edge
constexpr double kCandidateStep = 0.1;          // of h, between the candidates of mode 3
// With steps of 0.1 h the search reaches 2.9 h to each side of the hit, which makes 59 candidates
// with the hit itself.
constexpr int kNbCandidateSteps = 29;

double Degrees(double radians) { return radians * VyrRadianToDegree; }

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

  // The order is fixed: ChooseSides sets the walked side, CheckRightAngle reads it and fills the
  // loop and its senses, and FindCutEdges and the walk need that loop. A failure on the way
  // returns before Score, so the caller's value gets no average.
  HRESULT Run()
  {
    VYR_TRY(ChooseSides());
    VYR_TRY(CheckRightAngle());
    FindCutEdges();
    bool first = true;
    for (VyrIQelStPartition* edge : *_walked)
    {
      // Modes 1 and 2 pass over curved edges. If the walked side is a single curved edge nothing
      // is left to walk, and the -1 makes Score report kLargest for a probe.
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
    // The status of the last evaluation, not of the walk as a whole: it can be a failure although
    // earlier steps made lines.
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
    // In mode 1 with side 0 shared the two conditions differ and side 0 is walked; in mode 2 they
    // agree and side 1 is. If side 0 is not shared, both choices swap.
    const int walked = (_mode == 2) == sharedFirst ? 1 : 0;
    _walked = &_sides[walked];
    _other = _sides[1 - walked].GetNumberOf() > 0 ? _sides[1 - walked][0] : nullptr;
    if (_walked->GetNumberOf() == 0)
      return VYR_FAIL("the walked side has no edge");
    return S_OK;
  }

  // Measures the block's angle at the loop-start end of the walked side's first edge and at the
  // loop-end of its last. One of them within 5 degrees of 90 is enough: 88 and 120 pass, 84 and
  // 120 do not. Mode 3 needs no right angle but still needs the loop filled here. An angle left at
  // -1 counts as not right.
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
    // The first such edge stays in _cut0. With more than two, each further one replaces _cut1, so
    // the last on the loop remains there.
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

  // The unit vector from the edge's start to its end. Its sense is of no account, as the angles
  // made with it use the absolute product.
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

  // Chooses what the first and last lines are compared with: _D takes the cut edge that ends near
  // X, where the walk starts, and _R the other one. A single cut edge goes to _D or _R by the same
  // test. With none, the count starts at -1, so the first line just gives the direction for the
  // second and is not averaged.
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
    // The tangent has to run in the loop's sense, which is why the callers turn it for an edge
    // that lies against the loop. A reversed tangent would send the ray out on the opposite side.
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
    // Each edge starts with a fresh width, so a jump in width between two edges is not taken for a
    // crossing.
    _previousWidth = width;

    // With L 100 and h 10 there are 9 steps: from 10 to 90 on the side's first edge, from 0 to 80
    // on a later one. An edge against the loop is counted down from L instead. Below a length of 2
    // h no step is made.
    LoopEnd walked{edge, sideStart ? (along ? 0.0 : L) : (along ? -_h : L + _h), position, nullptr};
    const int nbSteps = static_cast<int>(std::floor(L / _h)) - 1;
    for (int step = 0; step < nbSteps; ++step)
    {
      walked.abscissa += along ? _h : -_h;
      VyrQelStMultiBlockComputation::SnapToDistribution(walked.edge, _h, walked.abscissa, 0);
      // Read anew at each step because mode 2 may have moved the walked end to another edge.
      const VyrQelTessCurve* walkedCurve = Curves::Curve(walked.edge);
      const VyrMathPoint at = Curves::PointAt(walkedCurve, walked.abscissa);
      VyrMathVector tangent = Tangent(walkedCurve, walked.abscissa);
      if (!along)
        tangent = -tangent;
      LoopEnd far;
      double W = -1.0;
      // A step without a hit leaves the previous width alone, so the next hit is compared across
      // the gap.
      if (!Cast(at, tangent, far, W) || !Curves::Curve(far.edge))
        continue;
      for (int l = 1; l <= _limits.Size(); ++l)
      {
        const double b = _limits[l];
        if (!StrictlyBetween(b, _previousWidth, W))
          continue;
        bool endOfStep = false;
        // Cross may change W, and whatever it leaves there is the width the next step compares
        // with. The point and the hit are passed by value, so a second limit in this step starts
        // from the same ray.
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
    // The step's other limits are tried in three cases alone: squaring fails, the chosen candidate
    // has no curve, or the hit edge has no exported entity.
    endOfStep = true;
    if (_mode == 2)
    {
      if (!Square(walked, hit, X, W))
      {
        endOfStep = false;
        return S_OK;
      }
      // Squaring changes the width, so the crossing is tested again. With limit 30 and a previous
      // width of 28, a ray of 31 that shrinks to 29.5 makes no line, but the next step then starts
      // from 29.5 and can still cross 30.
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
    // Among exported entities of dimension 1, one son marks a free edge and several a shared one.
    // Modes 1 and 3 have to end on a free edge, mode 2 on a shared one.
    const bool isFree = exported->GetDimension() == 1 && exported->GetNumberOfSons() == 1;
    const bool isShared = exported->GetDimension() == 1 && exported->GetNumberOfSons() > 1;
    const double hitLength = Curves::Length(hitCurve);
    // With h 10 and a hit edge of 100, the hit has to lie between 7.5 and 92.5. Mode 2 is exempt.
    const bool clear = _mode == 2 || (hit.abscissa >= kEndClearance * _h && hit.abscissa <= hitLength - kEndClearance * _h);
    const bool acceptable = neighbour[0] == 0 && neighbour[1] == 0 && !corner[0] && !corner[1] &&
                            (_mode == 2 ? isShared : isFree) && clear;
    // With limit 30, a previous width of 28 and W 31, modes 2 and 3 go on comparing from 28, so 30
    // is still ahead of them. Mode 1 goes on from 31 and has passed it.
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
    // Both angles are those at the hit end. A refusal here keeps W, so the limit counts as passed.
    if (FAILED(_last) || angle1 < kMinHitAngle || angle2 < kMinHitAngle)
      return S_OK;

    if (_probe)
    {
      VyrMathVector U = Y - X;
      U.Normalize();
      // The angle to the line before, or to the cut edge for the first line. The absolute value
      // makes opposite senses equal, and the cap at 1 keeps rounding from handing acos a value
      // outside its range. Without an earlier direction the angle is 0.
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
    // A candidate of mode 3 may bring its node along. Otherwise an end on a meshed edge has to
    // find one, and the whole walk fails if it does not.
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
    // The hit end is settled first, because the foot of the perpendicular is measured from it. P
    // and Q are working records that go away on return; just the edge and abscissa of P are
    // carried back.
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
    // A foot on another edge of the loop takes the walk there: the later steps go on along that edge
    // from the foot, in the sense of the edge they started on.
    if (P->Partition != walked.edge)
    {
      const int position = _loop.Find(P->Partition);
      if (position < 0)
        return false;
      walked.edge = P->Partition;
      walked.position = position;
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
    // The hit comes first and the others follow with growing distance. As a later candidate has to
    // score strictly better, the nearest one wins a tie. If none qualifies, the hit stays as it
    // was.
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
      // At the candidate's end the angles are held between both bounds, at the walked end by the
      // lower one alone.
      if (b1 < 0.0 || b2 < 0.0 || b1 < minAngle || b1 > maxAngle || b2 < minAngle || b2 > maxAngle)
        continue;
      // Each angle is paired with the one across the line at the other end. For 80 and 100 at the
      // walked end and 95 and 85 at the candidate, the differences are -5 and 5 and the score is
      // about 7.07; 0 means both pairs are equal.
      const double score = std::sqrt((a1 - b2) * (a1 - b2) + (a2 - b1) * (a2 - b1));
      // A line must not end on an edge made by an earlier cut.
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
    // The last direction is compared with the cut edge at the far end as well. If no line was
    // found but the two cut edges are nearly parallel, the angle between them becomes the score: 3
    // degrees apart gives 3, provided that is below kMaxProbeScore. In mode 3 a probe without
    // lines is refused instead.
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
    // The mean angle in degrees, lower being better. A refused probe or one with nothing to
    // average gets kLargest, which also avoids dividing by zero.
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

  // Points into the caller's side lists and is set by ChooseSides.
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
  // The number of angles the mean is divided by. Without cut edges, lines at 0, 2 and 5 degrees
  // take it from -1 to 2; the sum is 2 + 3 and the score 2.5.
  int _count = 0;
  HRESULT _last = S_OK;  // of the last angle evaluation, loop walk or node snap
};
}  // namespace

// With probe set, A and B are read for neighbouring lines but not added to, and the score goes to
// value, which may be null. Without it the lines are appended and no score is worked out. Invalid
// arguments leave value untouched.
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
