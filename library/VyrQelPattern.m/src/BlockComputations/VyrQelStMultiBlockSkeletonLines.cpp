// Lines square across a strip-shaped face where its two sides stop facing each other. Walking a
// medial edge, the pairs of boundary points of its medial points form a run while the medial point
// lies on the chord between them; where the run ends, a line is placed across the strip at the last
// regular place, searched in steps along one side and cast across to the other.
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMedialSkeleton.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMultiBlockComputation.h"
#include "VyrQelStSplitLineParts.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace
{
using Curves = VyrQelStLoopCurves;
using Parts = VyrQelStSplitLineParts;
using Computation = VyrQelStMultiBlockComputation;

const double kCos10 = std::cos(10.0 * std::numbers::pi / 180.0);
const double kCos40 = std::cos(40.0 * std::numbers::pi / 180.0);
constexpr double kFacing = 10.0;           // degrees off straight: the medial point faces both sides
constexpr double kSenseMove = 0.25;        // of h, between pairs before the senses are read
constexpr double kSideMove = 0.3;          // of h: a side that moved less along the chord is left
constexpr double kShortMove = 0.75;        // of h: a side that moved less searches 3 h farther
constexpr double kExtraSearch = 3.0;       // of h
constexpr double kCornerTolerance = 55.0;  // degrees of FindStraightSide
constexpr double kAcross = 0.1;            // of h: the side has moved across the strip
constexpr int kSteps = 10;
constexpr double kCornerReach = 0.9;    // of h
constexpr double kMinLineAngle = 15.0;  // degrees between the line and the boundary
constexpr double kFarMove = 0.75;       // of h, the move of a shared far end
constexpr double kTangentWindow = 0.001;

// A position on one side: its loop list, element, abscissa and node.
struct Position
{
  VyrIQelStPartition* edge = nullptr;
  int position = -1;
  double abscissa = 0.0;
  VyrQelStNode* node = nullptr;
};

// One side of the strip as a run sees it.
struct Side
{
  VyrQelStListOfPartitions loop{10};
  VyrRawCollint orientations;
  int loopIndex = -1;
  int sense = 0;  // along the loop the way the medial edge is walked, 0 unknown
};

// A pair of boundary points that face each other.
struct Pair
{
  VyrMathPoint point[2];
  Position at[2];
  int medialIndex = -1;
};

VyrMathPoint PointOf(const Position& p) { return Curves::PointAt(Curves::Curve(p.edge), p.abscissa); }

// The unit tangent of the position's curve, oriented along its loop; zero when it cannot be had.
VyrMathVector LoopTangent(const Side& side, const Position& p)
{
  VyrMathVector tangent;
  const VyrQelTessCurve* curve = Curves::Curve(p.edge);
  if (!curve || FAILED(curve->GetTangent(p.abscissa, tangent.Data(), kTangentWindow, 0)))
    return VyrMathVector();
  return Curves::Along(side.orientations, p.position) ? tangent : -tangent;
}

// A search that ends without a line; the reason goes to the developer log.
bool Refused(HRESULT) { return false; }

// What the examination of a candidate line comes to: a line built; a candidate refused on its
// angles or its neighbours, after which the search goes on with the next step; or a walk, a ray or
// an angle measure that failed, which ends the search for this side without a line.
enum class Outcome
{
  Built,
  NextStep,
  EndSide,
};
Outcome NextStep(HRESULT) { return Outcome::NextStep; }
Outcome EndSide(HRESULT) { return Outcome::EndSide; }

bool Shared(VyrIQelStPartition* edge)
{
  unsigned char flag = 1;
  Computation::IsSharedCurve(edge, flag);
  return flag != 0;
}

// A meshed edge needs a node under its position.
bool SnapIfMeshed(Position& p)
{
  if (!Curves::IsMeshed(p.edge))
    return true;
  Computation::SnapToNearestNode(p.edge, p.abscissa, p.node);
  return p.node != nullptr;
}

class SkeletonLines
{
public:
  SkeletonLines(Computation& self, VyrIQelStPartition* face, VyrQelTessSupport* support, int direction,
                VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B)
      : _self(self),
        _face(face),
        _support(support),
        _direction(direction),
        _A(A),
        _B(B),
        _snapA(A),
        _snapB(B),
        _h(self.MeshSize),
        _tol(Parts::Tolerance(support))
  {}

  HRESULT Compute()
  {
    VyrQelMedialSkeleton* skeleton = _self.Skeleton;
    if (!skeleton)
      return E_UNEXPECTED;
    if (skeleton->GetNumberOfEdges() == 0)
      return VYR_FAIL("the medial skeleton has no edge");
    for (int e = 0; e < skeleton->GetNumberOfEdges(); ++e)
      WalkEdge(*skeleton, e);
    return S_OK;
  }

private:
  // The walk along one medial edge: runs open on facing pairs and close where the sides stop facing.
  void WalkEdge(const VyrQelMedialSkeleton& skeleton, int e)
  {
    const int n = skeleton.GetEdgeNumberOfBoundaryPoints(e);
    if (n == 0)
      return;
    _nbPoints = n;
    int run = 0;
    _sides[0].sense = _sides[1].sense = 0;
    for (int j = 0; j < n; ++j)
    {
      const int index = _direction > 0 ? j : n - 1 - j;
      VyrQelMedialBoundaryPoint point;
      if (skeleton.GetEdgeBoundaryPoints(e, index, point) != 2 || !point.Sides[0].Curve ||
          !point.Sides[1].Curve)
        continue;
      Pair current;
      if (!ReadPair(point, index, current))
        continue;
      const VyrMathPoint M(point.AxisPoint);
      const double theta = Curves::Angle(_support, M, current.point[0], current.point[1]);
      const bool facing = std::abs(theta - Curves::kStraight) < kFacing;
      if (run == 1 && _sides[0].sense == 0 && _sides[1].sense == 0 && facing &&
          current.point[0].DistanceTo(_reference.point[0]) > kSenseMove * _h &&
          current.point[1].DistanceTo(_reference.point[1]) > kSenseMove * _h)
        FindSenses(current);
      if (!facing || j == n - 1)
      {
        if (run == 1 && _sides[0].sense != 0 && _sides[1].sense != 0)
          CloseRun(current);
        run = -1;
      }
      else
      {
        run = 1;
        _reference = current;
      }
    }
  }

  bool ReadPair(const VyrQelMedialBoundaryPoint& point, int index, Pair& pair)
  {
    pair.medialIndex = index;
    for (int i = 0; i < 2; ++i)
    {
      auto* edge = static_cast<VyrIQelStPartition*>(const_cast<void*>(point.Sides[i].Curve));
      Side& side = _sides[i];
      int position = -1;
      if (FAILED(Computation::GetLoopOfCurve(edge, _face, position, side.loopIndex, &side.loop,
                                             &side.orientations)))
        return Refused(VYR_FAIL("no line from this side here"));
      const VyrQelTessCurve* curve = Curves::Curve(edge);
      if (!curve)
        return Refused(VYR_FAIL("no line from this side here"));
      pair.point[i] = VyrMathPoint(point.Sides[i].Point);
      pair.at[i] =
          Position{edge, position, std::clamp(point.Sides[i].Parameter, 0.0, Curves::Length(curve)), nullptr};
    }
    return true;
  }

  // The sense of each side: the way along its loop that leads away from the reference pair.
  void FindSenses(const Pair& current)
  {
    int senses[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
    {
      Side& side = _sides[i];
      Position at = current.at[i];
      Position back;
      Position ahead;
      if (!Walk(side, at, _h / 2.0, /*snap=*/false, back, ahead))
        continue;
      VyrMathVector u = PointOf(back) - current.point[i];
      VyrMathVector v = PointOf(ahead) - current.point[i];
      VyrMathVector w = _reference.point[i] - current.point[i];
      if (FAILED(VyrQelMath::Normalize(u)) || FAILED(VyrQelMath::Normalize(v)) ||
          FAILED(VyrQelMath::Normalize(w)))
        continue;
      senses[i] = w * v < w * u ? 1 : -1;
    }
    if (senses[0] == 0 || senses[1] == 0 || senses[0] == senses[1])
      senses[0] = senses[1] = 0;
    _sides[0].sense = senses[0];
    _sides[1].sense = senses[1];
  }

  bool Walk(Side& side, Position& from, double distance, bool snap, Position& back, Position& ahead)
  {
    if (FAILED(Computation::WalkAlongLoop(side.loop, side.orientations, from.position, from.abscissa,
                                          distance, snap ? 1 : 0, from.node, back.position, back.abscissa,
                                          back.node, ahead.position, ahead.abscissa, ahead.node)))
      return Refused(VYR_FAIL("no line from this side here"));
    back.edge = side.loop[back.position];
    ahead.edge = side.loop[ahead.position];
    return true;
  }

  // One step along a side in its sense, snapped.
  bool Step(Side& side, Position& from, double distance, Position& to)
  {
    Position back;
    Position ahead;
    if (!Walk(side, from, distance, /*snap=*/true, back, ahead))
      return Refused(VYR_FAIL("no line from this side here"));
    to = side.sense == 1 ? ahead : back;
    return true;
  }

  // One step along a side against its sense, back the way the walk came, snapped.
  bool StepBack(Side& side, Position& from, double distance, Position& to)
  {
    Position back;
    Position ahead;
    if (!Walk(side, from, distance, /*snap=*/true, back, ahead))
      return Refused(VYR_FAIL("no line from this side here"));
    to = side.sense == 1 ? back : ahead;
    return true;
  }

  // The crossing of the ray from a point with the other side's loop, snapped on a meshed edge.
  bool Cast(Side& across, const VyrMathPoint& from, const VyrMathVector& direction, Position& hit)
  {
    const VyrMathVector normal = Curves::NormalAt(_support, from);
    int index = -1;
    double abscissa = -1.0;
    double distance = -1.0;
    Computation::CastRay(across.loop, from.Data(), normal.Data(), direction.Data(), _tol, index, abscissa,
                         distance, 0);
    if (index < 0 || !Curves::Curve(across.loop[index]))
      return Refused(VYR_FAIL("no line from this side here"));
    hit = Position{across.loop[index], index, abscissa, nullptr};
    return SnapIfMeshed(hit);
  }

  struct Examined
  {
    int neighbour[2] = {-1, -1};
    VyrIQelStPartition* corner[2] = {};
    double gap[2] = {};
  };
  Examined Examine(const Position& P, const Position& Q, VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B)
  {
    Examined out;
    _self.FindSplitLineNeighbours(P.edge, Q.edge, P.abscissa, Q.abscissa, _face, _support, A, B,
                                  out.neighbour, out.corner, out.gap);
    return out;
  }

  // Closes the run at the current pair: one line at most, from the first side that gives one.
  void CloseRun(const Pair& current)
  {
    for (int i = 0; i < 2; ++i)
      if (LineFromSide(current, i))
        return;
  }

  bool LineFromSide(const Pair& current, int i)
  {
    const int k = 1 - i;
    Side& side = _sides[i];
    Side& across = _sides[k];
    const VyrMathVector W = _reference.point[1] - _reference.point[0];
    double feet[2][3] = {};
    VyrQelMath::ProjectPointOnLine(current.point[0].Data(), _reference.point[0].Data(), W.Data(), feet[0]);
    VyrQelMath::ProjectPointOnLine(current.point[1].Data(), _reference.point[1].Data(), W.Data(), feet[1]);
    const double moved = _reference.point[i].DistanceTo(VyrMathPoint(feet[i]));
    const bool atEdgeEnd = current.medialIndex == 0 || current.medialIndex == _nbPoints - 1;
    if (!(moved >= kSideMove * _h || atEdgeEnd))
      return Refused(VYR_FAIL("no line from this side here"));

    // The search runs up to the first corner in the side's sense.
    double reach = std::abs(_reference.medialIndex - current.medialIndex) * _h;
    if (moved < kShortMove * _h)
      reach += kExtraSearch * _h;
    Position start = _reference.at[i];
    if (!SnapIfMeshed(start))
      return Refused(VYR_FAIL("no line from this side here"));
    int backIndex = -1, aheadIndex = -1;
    VyrIQelStPartition* backVertex = nullptr;
    VyrIQelStPartition* aheadVertex = nullptr;
    double behind = -1.0, ahead = -1.0, backAngle = -1.0, aheadAngle = -1.0;
    Computation::FindStraightSide(side.loop, side.orientations, _support, start.position, start.abscissa,
                                  kCornerTolerance, _h / 2.0, backIndex, backVertex, behind, backAngle,
                                  aheadIndex, aheadVertex, ahead, aheadAngle);
    const double toCorner = side.sense == 1 ? ahead : behind;
    if (toCorner >= 0.0)
      reach = std::min(reach, toCorner);
    const double step = reach / kSteps;

    const VyrMathVector referenceTangent = LoopTangent(side, start);
    const VyrMathVector acrossTangent = LoopTangent(across, _reference.at[k]);
    VyrMathVector D = W;
    if (FAILED(VyrQelMath::Normalize(D)))
      return Refused(VYR_FAIL("no line from this side here"));
    if (i == 1)
      D = -D;

    Position P = start;
    VyrMathVector previousTangent = referenceTangent;
    for (int s = 1; s <= kSteps; ++s)
    {
      const Position before = P;
      Position reached;
      if (!Step(side, P, step, reached))
        return Refused(VYR_FAIL("no line from this side here"));
      const double length = Curves::Length(Curves::Curve(reached.edge));
      // Within the minimum size of an end the step goes onto the nearer end; on an edge shorter
      // than twice that size both ends may be within reach.
      if (reached.abscissa < _self.MinMeshSize || reached.abscissa > length - _self.MinMeshSize)
        reached.abscissa = reached.abscissa < length - reached.abscissa ? 0.0 : length;
      if (!SnapIfMeshed(reached))
        return Refused(VYR_FAIL("no line from this side here"));
      P = reached;
      const VyrMathVector tangent = LoopTangent(side, P);
      const bool bent = tangent * previousTangent < kCos40;
      previousTangent = tangent;

      Position Q;
      if (!Cast(across, PointOf(P), D, Q))
        return Refused(VYR_FAIL("no line from this side here"));
      const double hitDot = LoopTangent(across, Q) * acrossTangent;
      if (hitDot < kCos40)
        return Refused(VYR_FAIL("no line from this side here"));
      double foot[3] = {};
      VyrQelMath::ProjectPointOnLine(PointOf(P).Data(), _reference.point[i].Data(), W.Data(), foot);
      const bool across10 = _reference.point[i].DistanceTo(VyrMathPoint(foot)) > kAcross * _h;
      if (!(across10 || hitDot < kCos10 || bent || s == kSteps))
        continue;
      const Outcome outcome = Finish(i, P, Q, before, bent, D);
      if (outcome != Outcome::NextStep)
        return outcome == Outcome::Built;
    }
    return Refused(VYR_FAIL("no line from this side here"));
  }

  // Examines the candidate P-Q, moves its ends off neighbours and corners, and builds the line.
  Outcome Finish(int i, Position P, Position Q, const Position& before, bool bent, const VyrMathVector& D)
  {
    const int k = 1 - i;
    Side& side = _sides[i];
    Side& across = _sides[k];
    Examined seen = Examine(P, Q, _A, _B);
    bool startMoved = false;

    if (bent && seen.neighbour[0] == 0 && seen.neighbour[1] == 0 && !(seen.corner[0] && seen.corner[1]))
    {
      // Back to where the side was straight, at least a size inside its curve.
      P = before;
      if (!SnapIfMeshed(P))
        return EndSide(VYR_FAIL("no line from this side here"));
      const double length = Curves::Length(Curves::Curve(P.edge));
      const double snapped = P.abscissa;
      if (P.abscissa < _h)
        P.abscissa = std::min(_h, length);
      else if (P.abscissa > length - _h)
        P.abscissa = std::max(length - _h, 0.0);
      // Moved off its node, the start takes the node under its new place.
      if (P.abscissa != snapped)
      {
        P.node = nullptr;
        if (!SnapIfMeshed(P))
          return EndSide(VYR_FAIL("no line from this side here"));
      }
      if (!Cast(across, PointOf(P), D, Q))
        return EndSide(VYR_FAIL("no line from this side here"));
      seen = Examine(P, Q, _A, _B);
    }
    if (seen.neighbour[0] != seen.neighbour[1] && (seen.neighbour[0] != 0 || seen.neighbour[1] != 0))
    {
      bool movedEnd[2] = {false, false};
      Position* ends[2] = {&P, &Q};
      Side* sides[2] = {&side, &across};
      for (int end = 0; end < 2; ++end)
      {
        const int recorded = seen.neighbour[end];
        if (recorded == 0)
          continue;
        auto* R = static_cast<VyrQelStSplitPoint*>(recorded > 0 ? _A[recorded] : _B[-recorded]);
        if (!R)
          continue;
        Side loopOfR;
        int position = -1;
        if (FAILED(Computation::GetLoopOfCurve(R->Partition, _face, position, loopOfR.loopIndex,
                                               &loopOfR.loop, &loopOfR.orientations)))
          return EndSide(VYR_FAIL("no line from this side here"));
        Position at{R->Partition, position, R->Abscissa, R->Node};
        Position back;
        Position ahead;
        if (!Walk(loopOfR, at, _h, /*snap=*/true, back, ahead))
          return EndSide(VYR_FAIL("no line from this side here"));
        R->Abscissa = at.abscissa;
        R->Node = at.node;
        Position chosen = sides[end]->sense == 1 ? back : ahead;
        chosen.abscissa = std::clamp(chosen.abscissa, 0.0, Curves::Length(Curves::Curve(chosen.edge)));
        // The moved end stays on its own side's loop.
        const int onSide = sides[end]->loop.Find(chosen.edge);
        if (onSide < 0)
          return NextStep(VYR_FAIL("no line from this side here"));
        chosen.position = onSide;
        *ends[end] = chosen;
        movedEnd[end] = true;
      }
      startMoved = movedEnd[0];
      if (movedEnd[0] != movedEnd[1])
      {
        if (movedEnd[0] && !Cast(across, PointOf(P), D, Q))
          return EndSide(VYR_FAIL("no line from this side here"));
        if (movedEnd[1] && !Cast(side, PointOf(Q), -D, P))
          return EndSide(VYR_FAIL("no line from this side here"));
      }
      seen = Examine(P, Q, _A, _B);
    }
    else
      for (int end = 0; end < 2; ++end)
      {
        if (!seen.corner[end])
          continue;
        double center[3] = {};
        seen.corner[end]->EstimateCenter(center);
        const double d = PointOf(end == 0 ? P : Q).DistanceTo(VyrMathPoint(center));
        if (!(d < kCornerReach * _h))
          continue;
        // Away from the corner: back along the side, against its sense.
        Position back;
        Position ahead;
        if (!Walk(side, P, d >= _h ? _tol : _h - d, /*snap=*/true, back, ahead))
          return EndSide(VYR_FAIL("the start cannot leave the corner"));
        P = side.sense == 1 ? back : ahead;
        startMoved = true;
        if (!Cast(across, PointOf(P), D, Q))
          return EndSide(VYR_FAIL("no line from this side here"));
        seen = Examine(P, Q, _A, _B);
        break;
      }

    const bool startUsable = seen.neighbour[0] == 0;
    const bool farUsable = seen.neighbour[1] == 0;
    if (!startUsable)
      return NextStep(VYR_FAIL("no line from this side here"));
    if (farUsable)
    {
      double angles[4] = {-1.0, -1.0, -1.0, -1.0};
      if (FAILED(Curves::SplitAngles(side.loop, side.orientations, _support, P.position, P.abscissa, Q.edge,
                                     Q.abscissa, _h / 2.0, angles[0], angles[1])) ||
          FAILED(Curves::SplitAngles(across.loop, across.orientations, _support, Q.position, Q.abscissa,
                                     P.edge, P.abscissa, _h / 2.0, angles[2], angles[3])))
        return EndSide(VYR_FAIL("no line from this side here"));
      for (const double angle : angles)
        if (angle < 0.0 || angle < kMinLineAngle)
          return NextStep(VYR_FAIL("no line from this side here"));
    }
    return Build(i, P, farUsable ? &Q : nullptr, startMoved, bent);
  }

  // How an end came out of its placement: placed, dropped (a meshed end without a node under it), or
  // refused (a walk along its loop failed, which ends the search for this side without a line).
  enum class Placement
  {
    Placed,
    Dropped,
    Refused,
  };

  // The end rule on one end, and the distribution-snapped choice between the two walked positions
  // when the rule took a shared end farther from its side's reference.
  Placement PlaceEnd(Side& side, Position& end, const Position& reference, const VyrMathPoint* target,
                     bool moved, bool bent)
  {
    const bool shared = Shared(end.edge);
    Position walkFrom = end;
    Position back;
    Position ahead;
    if (!Walk(side, walkFrom, _h / 2.0, /*snap=*/true, back, ahead))
      return Placement::Refused;
    const double before = std::abs(end.abscissa - reference.abscissa);
    _self.AdjustSplitAbscissa(end.edge, end.abscissa, _face, _support, end.node,
                              target ? target->Data() : nullptr, shared ? 1 : 0);
    const double length = Curves::Length(Curves::Curve(end.edge));
    const bool inside = end.abscissa > _h && end.abscissa < length - _h;
    const bool considered = (!moved && inside) || (moved && !inside);
    if (shared && !bent && considered && std::abs(end.abscissa - reference.abscissa) > before)
    {
      Position placed;
      if (SUCCEEDED(_self.PlaceSplitEnd(placed.abscissa, placed.position, placed.node, placed.edge,
                                        back.abscissa, back.position, back.node, ahead.abscissa,
                                        ahead.position, ahead.node, &side.loop, _face, _support,
                                        side.sense)) &&
          placed.edge)
        end = placed;
    }
    // The placed end may lie on the edge before or after: clamp on its own curve.
    end.abscissa = std::clamp(end.abscissa, 0.0, Curves::Length(Curves::Curve(end.edge)));
    if (Curves::IsMeshed(end.edge) && !end.node && !SnapIfMeshed(end))
      return Placement::Dropped;
    return Placement::Placed;
  }

  VyrQelStSplitPoint* Record(const Position& end, int type)
  {
    VyrQelStSplitPoint* record = Parts::NewRecord(end.edge, end.abscissa, end.node, type);
    int position = -1;
    int loopIndex = -1;
    if (SUCCEEDED(Computation::GetLoopOfCurve(end.edge, _face, position, loopIndex, nullptr, nullptr)))
    {
      record->LoopPosition = position;
      record->LoopIndex = loopIndex;
    }
    return record;
  }

  Outcome Build(int i, Position P, Position* far, bool startMoved, bool bent)
  {
    const int k = 1 - i;
    Side& side = _sides[i];
    Side& across = _sides[k];
    const VyrMathPoint farPoint = far ? PointOf(*far) : VyrMathPoint();
    const Placement start =
        PlaceEnd(side, P, _reference.at[i], startMoved && far ? &farPoint : nullptr, startMoved, bent);
    if (start == Placement::Refused)
      return EndSide(VYR_FAIL("no line from this side here"));
    if (start == Placement::Dropped)
      return NextStep(VYR_FAIL("no line from this side here"));
    Position Q;
    if (far)
    {
      Q = *far;
      const VyrMathPoint startPoint = PointOf(P);
      const Placement placed =
          PlaceEnd(across, Q, _reference.at[k], startMoved ? &startPoint : nullptr, startMoved, bent);
      if (placed == Placement::Refused)
        return EndSide(VYR_FAIL("no line from this side here"));
      if (placed == Placement::Dropped)
        far = nullptr;
    }
    if (!Curves::Curve(P.edge))
      return NextStep(VYR_FAIL("no line from this side here"));
    VyrQelStSplitPoint* record = Record(P, VyrQelStSplitPoint::SkeletonStart);
    _A.Append(record);
    if (!far)
    {
      _B.Append(nullptr);
      return Outcome::Built;
    }
    VyrQelStSplitPoint* end = Record(Q, VyrQelStSplitPoint::SkeletonEnd);
    _B.Append(end);
    Improve(i, record, end);
    return Outcome::Built;
  }

  void Improve(int i, VyrQelStSplitPoint* start, VyrQelStSplitPoint* end)
  {
    const int k = 1 - i;
    VyrQelArrayOfPtr loops;
    loops.Append(&_sides[0].loop);
    loops.Append(&_sides[1].loop);
    VyrMathVector W = _reference.point[1] - _reference.point[0];
    _self.ImproveSplitLine(start, end, loops, _face, _support, W.Data(), i, k, 1);
    const bool startShared = Shared(start->Partition);
    const bool endShared = Shared(end->Partition);
    if (!(startShared && endShared))
    {
      Examined seen;
      _self.FindSplitLineNeighbours(start->Partition, end->Partition, start->Abscissa, end->Abscissa, _face,
                                    _support, _snapA, _snapB, seen.neighbour, seen.corner, seen.gap);
      if (seen.neighbour[0] == 0 && seen.neighbour[1] == 0)
      {
        _snapA.Append(start);
        _snapB.Append(end);
        return;
      }
      if (startShared || !endShared)
        return;
      // A free start facing a shared far end beside another line: the far end steps back from it,
      // away from where the sides stop facing, as ends beside a recorded end do; the start follows.
      Side& across = _sides[k];
      int position = across.loop.Find(end->Partition);
      if (position < 0)
        return;
      Position at{end->Partition, position, end->Abscissa, end->Node};
      Position moved;
      if (!StepBack(across, at, kFarMove * _h, moved))
        return;
      moved.abscissa = std::clamp(moved.abscissa, 0.0, Curves::Length(Curves::Curve(moved.edge)));
      _self.AdjustSplitAbscissa(moved.edge, moved.abscissa, _face, _support, moved.node, nullptr, 1);
      if (!SnapIfMeshed(moved))
        return;
      Take(end, moved);
    }
    else
    {
      // Both ends on shared edges: the line goes back to the reference pair.
      Position s = _reference.at[i];
      Position f = _reference.at[k];
      const VyrMathPoint toF = PointOf(f);
      const VyrMathPoint toS = PointOf(s);
      _self.AdjustSplitAbscissa(s.edge, s.abscissa, _face, _support, s.node, toF.Data(), 1);
      _self.AdjustSplitAbscissa(f.edge, f.abscissa, _face, _support, f.node, toS.Data(), 1);
      // The far end stays where it is on the slide: on a meshed edge it needs the node under it now.
      if (!SnapIfMeshed(f))
        return;
      Take(start, s);
      Take(end, f);
    }
    if (FAILED(_self.SlideSplitPoint(start, end, _face, _support)))
      RemoveLast();
  }

  void Take(VyrQelStSplitPoint* record, const Position& p)
  {
    record->Partition = p.edge;
    record->Abscissa = p.abscissa;
    record->Node = p.node;
    record->LoopPosition = p.position;
    PointOf(p).GetCoord(record->Point);
  }

  void RemoveLast()
  {
    auto* start = static_cast<VyrQelStSplitPoint*>(_A[_A.Size()]);
    auto* end = static_cast<VyrQelStSplitPoint*>(_B[_B.Size()]);
    _A.RemovePosition(_A.Size());
    _B.RemovePosition(_B.Size());
    delete start;
    delete end;
  }

  Computation& _self;
  VyrIQelStPartition* _face;
  VyrQelTessSupport* _support;
  const int _direction;
  VyrQelArrayOfPtr& _A;
  VyrQelArrayOfPtr& _B;
  VyrQelArrayOfPtr _snapA;  // the lines as they were on entry, and those checked against them
  VyrQelArrayOfPtr _snapB;
  const double _h;
  const double _tol;
  Side _sides[2];
  Pair _reference;
  int _nbPoints = 0;
};
}  // namespace

HRESULT VyrQelStMultiBlockComputation::ComputeSkeletonSplitLines(VyrIQelStPartition* face,
                                                                 VyrQelTessSupport* support, int direction,
                                                                 VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B)
{
  if (!face || face->GetDimension() != 2 || !support)
    return E_INVALIDARG;
  SkeletonLines lines(*this, face, support, direction, A, B);
  return lines.Compute();
}

HRESULT VyrQelStMultiBlockComputation::PlaceSplitEnd(double& abscissa, int& position, VyrQelStNode*& node,
                                                     VyrIQelStPartition*& edge, double backwardAbscissa,
                                                     int backwardPosition, VyrQelStNode* backwardNode,
                                                     double forwardAbscissa, int forwardPosition,
                                                     VyrQelStNode* forwardNode,
                                                     VyrQelStListOfPartitions* loop, VyrIQelStPartition* face,
                                                     VyrQelTessSupport* support, int sense)
{
  if (!face || !loop || backwardPosition < 0 || forwardPosition < 0 || backwardAbscissa < 0.0 ||
      forwardAbscissa < 0.0)
    return E_INVALIDARG;
  const bool backward = sense == 1;
  double a = backward ? backwardAbscissa : forwardAbscissa;
  const int at = backward ? backwardPosition : forwardPosition;
  VyrQelStNode* chosenNode = backward ? backwardNode : forwardNode;
  VyrIQelStPartition* element = at < loop->GetNumberOf() ? (*loop)[at] : nullptr;
  if (element && !chosenNode)
  {
    const VyrQelTessCurve* curve = Curves::Curve(element);
    const double length = curve ? Curves::Length(curve) : -1.0;
    // Onto the nearest node of the distribution, then the end rule. Only a point the rule took off
    // an end is snapped again with the near ends on: that snap sends any inner point to the first
    // or last inner node, far from the candidate.
    if (curve && a >= 0.0 && a <= length)
      AdjustSplitAbscissa(element, a, face, support, nullptr, nullptr, 1);
  }
  abscissa = a;
  position = at;
  node = chosenNode;
  edge = element;
  return S_OK;
}
