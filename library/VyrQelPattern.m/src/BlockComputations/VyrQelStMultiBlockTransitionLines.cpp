// Lines cast square to the boundary of a face with one loop where the boundary turns from curved to
// straight or back, kept when they cross from a free edge to a shared one (or the reverse) and meet
// the boundary about square at both ends.
#include "VyrQelArrayOfPtr.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMultiBlockComputation.h"
#include "VyrQelStSplitLineParts.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
using Curves = VyrQelStLoopCurves;
using Parts = VyrQelStSplitLineParts;
using Computation = VyrQelStMultiBlockComputation;

// Walks the one loop of a face segment by segment in loop order and looks for places where the
// kind of segment changes. Each such place casts a ray across the face, and the line is dropped
// unless its two edges, its angles and the lines near it all pass. A line that passes becomes two
// end records, one appended to each output list at the same index. Later transitions see the lines
// recorded before them through the neighbour search, so the order of the walk affects the result.
constexpr double kStraightTangents = 0.85;  // end tangents of a curved part this aligned: straight
constexpr double kTangentWindow = 0.001;
constexpr double kSquare = 90.0;
constexpr double kSquareSlack = 20.0;  // degrees from square at both ends

// One line end on the face's loop.
struct End
{
  // Index into _loop counted from 0, while _orientations is read at position + 1.
  int position = -1;
  VyrIQelStPartition* edge = nullptr;
  double abscissa = 0.0;
};

// Accepts 70 to 110 degrees, both included. An angle left at its starting -1 fails.
bool Square(double angle) { return std::abs(angle - kSquare) <= kSquareSlack; }

// The kind of a segment, straight (0) or curved, as the transitions see it.
int KindOf(const VyrQelTessCurve* curve, const Parts::Shape& shape, int k)
{
  // Only segments marked as curved need the tangent test. It compares the two ends alone, whatever
  // the curve does between them. For unit tangents, 0.85 means they differ by less than about 32
  // degrees. If either tangent fails, the recorded kind stands.
  if (shape.kinds[k] == 0)
    return 0;
  VyrMathVector first;
  VyrMathVector last;
  if (SUCCEEDED(curve->GetTangent(shape.t[k], first.Data(), kTangentWindow, 0)) &&
      SUCCEEDED(curve->GetTangent(shape.t[k + 1], last.Data(), kTangentWindow, 0)) &&
      first * last > kStraightTangents)
    return 0;
  return shape.kinds[k];
}

bool Shared(VyrIQelStPartition* edge)
{
  // The flag starts at 1, so an edge counts as shared unless the call clears it.
  unsigned char flag = 1;
  Computation::IsSharedCurve(edge, flag);
  return flag != 0;
}

// A finished end record: snapped to a node on a meshed edge, adjusted by the end rule with
// distribution snapping on a shared edge.
VyrQelStSplitPoint* MakeEnd(Computation& self, const End& end, int loopIndex, int type,
                            VyrIQelStPartition* face, VyrQelTessSupport* support)
{
  // Works on a copy, so the End keeps the abscissa it came with and the record takes the adjusted
  // one. Snapping goes first because the adjustment is given the node it finds.
  double abscissa = end.abscissa;
  VyrQelStNode* node = nullptr;
  if (Curves::IsMeshed(end.edge))
    Computation::SnapToNearestNode(end.edge, abscissa, node);
  self.AdjustSplitAbscissa(end.edge, abscissa, face, support, node, nullptr, Shared(end.edge) ? 1 : 0);
  VyrQelStSplitPoint* record = Parts::NewRecord(end.edge, abscissa, node, type);
  record->LoopPosition = end.position;
  record->LoopIndex = loopIndex;
  return record;
}

// The steps of one call over the state they share.
class TransitionLines
{
public:
  TransitionLines(Computation& self, VyrIQelStPartition* face, VyrQelTessSupport* support,
                  VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B)
      : _self(self),
        _face(face),
        _support(support),
        _A(A),
        _B(B),
        _nbBefore(A.Size())
  {}

  HRESULT Compute()
  {
    // Everything below indexes _loop and _orientations, which this call fills.
    VYR_TRY(FindTheLoop());
    const int n = _loop.GetNumberOf();
    int previousKind = 0;
    double previousLength = 0.0;
    // Runs one step past the end to come back to the first element. With n = 4, k = 4 reads index
    // 0 again and finds the transitions inside it and the one between the last element and it.
    for (int k = 0; k <= n && n > 0; ++k)
    {
      const int index = k % n;
      VyrIQelStPartition* element = _loop[index];
      const VyrQelTessCurve* curve = Curves::Curve(element);
      Parts::Shape shape;
      // A skipped element leaves the previous kind and length as they were, so the next readable
      // element is compared with the one before the gap.
      if (!curve || !Parts::Read(_self.GetCurveShape(element), shape))
        continue;
      const bool along = _orientations[index + 1] > 0;
      const int m = shape.NbBreakpoints();
      for (int step = 1; step < m; ++step)
      {
        // Breakpoints count from 1, and segment i runs from t[i] to t[i + 1]. Against the curve
        // the segments are taken from last to first: with m = 4, steps 1, 2, 3 read segments 3, 2,
        // 1. The point where the walk enters a segment is then t[segment + 1].
        const int segment = along ? step : m - step;
        const int kind = KindOf(curve, shape, segment);
        const double length = shape.t[segment + 1] - shape.t[segment];
        // The first visit of the first element only sets the previous kind.
        if (k > 0 && (kind == 0) != (previousKind == 0))
          AtTransition(index, curve, along, along ? shape.t[segment] : shape.t[segment + 1],
                       kind != 0 ? length : previousLength);
        previousKind = kind;
        previousLength = length;
      }
    }
    return S_OK;
  }

private:
  HRESULT FindTheLoop()
  {
    VyrQelStListOfPartitions contours(10);
    int* starts = nullptr;
    const int nbLoops = _face->GetContours(contours, starts, 1);
    // The array of starts is released here on every path out.
    const std::unique_ptr<int[]> held(starts);
    if (nbLoops != 1)
      return VYR_FAIL("transition lines need a face of one loop");
    unsigned int nbFathers = 0;
    // Any bounding edge would lead to the single loop; the last father is the one used.
    VyrIQelStPartition** fathers = _face->GetFathers(nbFathers);
    VyrIQelStPartition* last = fathers && nbFathers > 0 ? fathers[nbFathers - 1] : nullptr;
    if (!last || last->GetDimension() != 1)
      return VYR_FAIL("the face's last bounding partition is not an edge");
    int position = -1;
    return Computation::GetLoopOfCurve(last, _face, position, _loopIndex, &_loop, &_orientations);
  }

  void AtTransition(int index, const VyrQelTessCurve* curve, bool along, double at, double curvedLength)
  {
    // The tangent is turned to follow the loop, so normal ^ tangent points to the same side of the
    // boundary whichever way the edge itself runs.
    const double h = _self.MeshSize;
    End start{index, _loop[index], std::clamp(at, 0.0, Curves::Length(curve))};
    const VyrMathPoint X = Curves::PointAt(curve, start.abscissa);
    const VyrMathVector normal = Curves::NormalAt(_support, X);
    VyrMathVector tangent;
    if (FAILED(curve->GetTangent(start.abscissa, tangent.Data(), kTangentWindow, 0)))
      return;
    if (!along)
      tangent = -tangent;
    const VyrMathVector direction = normal ^ tangent;

    int hit = -1;
    double hitAt = -1.0;
    double distance = -1.0;
    Computation::CastRay(_loop, X.Data(), normal.Data(), direction.Data(), Parts::Tolerance(_support), hit,
                         hitAt, distance, 0);
    if (hit < 0 || hit >= _loop.GetNumberOf())
      return;
    const VyrQelTessCurve* hitCurve = Curves::Curve(_loop[hit]);
    // One edge must be shared and the other not. This also rejects a ray that comes back to its
    // own edge.
    if (!hitCurve || Shared(start.edge) == Shared(_loop[hit]))
      return;
    End end{hit, _loop[hit], std::clamp(hitAt, 0.0, Curves::Length(hitCurve))};

    // The second call swaps the ends, so the angles are paired crosswise, and one square pair is
    // enough: a1 = 85 with b2 = 100 passes whatever a2 and b1 are.
    double a1 = -1.0, a2 = -1.0, b1 = -1.0, b2 = -1.0;
    if (FAILED(Computation::ComputeSplitAngles(_loop, _orientations, _support, start.position, start.abscissa,
                                               end.position, end.abscissa, h, a1, a2)) ||
        FAILED(Computation::ComputeSplitAngles(_loop, _orientations, _support, end.position, end.abscissa,
                                               start.position, start.abscissa, h, b1, b2)))
      return;
    if (!((Square(a1) && Square(b2)) || (Square(a2) && Square(b1))))
      return;
    // Must come before the records are made, since it may replace one of the two ends.
    if (!PlaceBesideNeighbours(start, end, curvedLength))
      return;

    VyrQelStSplitPoint* P =
        MakeEnd(_self, start, _loopIndex, VyrQelStSplitPoint::TransitionStart, _face, _support);
    VyrQelStSplitPoint* Q =
        MakeEnd(_self, end, _loopIndex, VyrQelStSplitPoint::TransitionEnd, _face, _support);
    // The pair is squared before it is appended. P and Q take the same index in _A and _B, which
    // lets the neighbour search name a line by one number.
    _self.SquareSplitLine(P, Q, _face, _support);
    _A.Append(P);
    _B.Append(Q);
  }

  // No recorded line near either end, or one made by this call beside a short curved part: the
  // new end then moves half a size along the loop from that line's end.
  bool PlaceBesideNeighbours(End& start, End& end, double curvedLength)
  {
    const double h = _self.MeshSize;
    int neighbour[2] = {-1, -1};
    VyrIQelStPartition* corner[2] = {};
    double gaps[2] = {};
    _self.FindSplitLineNeighbours(start.edge, end.edge, start.abscissa, end.abscissa, _face, _support, _A, _B,
                                  neighbour, corner, gaps);
    // A corner reported near either end rejects the line, even when no recorded line is near.
    if (corner[0] || corner[1])
      return false;
    if (neighbour[0] == 0 && neighbour[1] == 0)
      return true;
    if (neighbour[0] != 0 && neighbour[1] != 0)
      return false;
    const int which = neighbour[0] != 0 ? 0 : 1;
    const int recorded = neighbour[which];
    // With h = 10, a curved part of 4 lets the end move and one of 5 does not. Lines that were in
    // the lists on entry never give way to this.
    if (std::abs(recorded) <= _nbBefore || !(curvedLength < h / 2.0))
      return false;
    // The sign tells the list: 5 is entry 5 of _A, and -5 is entry 5 of _B.
    auto* R = static_cast<VyrQelStSplitPoint*>(recorded > 0 ? _A[recorded] : _B[-recorded]);
    if (!R)
      return false;
    int position = -1;
    int loopIndex = -1;
    // Finds where R's edge stands on the loop, since the walk starts from a loop position. A
    // record on another loop cannot be used.
    if (FAILED(Computation::GetLoopOfCurve(R->Partition, _face, position, loopIndex, nullptr, nullptr)) ||
        loopIndex != _loopIndex)
      return false;
    End back;
    End ahead;
    VyrQelStNode* backNode = nullptr;
    VyrQelStNode* aheadNode = nullptr;
    if (FAILED(Computation::WalkAlongLoop(_loop, _orientations, position, R->Abscissa, h / 2.0, 1, R->Node,
                                          back.position, back.abscissa, backNode, ahead.position,
                                          ahead.abscissa, aheadNode)))
      return false;
    back.edge = _loop[back.position];
    ahead.edge = _loop[ahead.position];
    // Rewrites the point stored in the existing record from its edge and abscissa.
    Curves::PointAt(Curves::Curve(R->Partition), R->Abscissa).GetCoord(R->Point);
    End& moved = which == 0 ? start : end;
    const VyrMathPoint here = Curves::PointAt(Curves::Curve(moved.edge), moved.abscissa);
    const double toBack = here.DistanceTo(Curves::PointAt(Curves::Curve(back.edge), back.abscissa));
    const double toAhead = here.DistanceTo(Curves::PointAt(Curves::Curve(ahead.edge), ahead.abscissa));
    // The candidate nearer to the cast end replaces its position, edge and abscissa together. A
    // tie goes to the one behind.
    moved = toBack <= toAhead ? back : ahead;
    return true;
  }

  Computation& _self;
  VyrIQelStPartition* _face;
  VyrQelTessSupport* _support;
  VyrQelArrayOfPtr& _A;
  VyrQelArrayOfPtr& _B;
  const int _nbBefore;
  VyrQelStListOfPartitions _loop{10};
  VyrRawCollint _orientations;
  int _loopIndex = -1;
};
}  // namespace

HRESULT VyrQelStMultiBlockComputation::ComputeTransitionSplitLines(VyrIQelStPartition* face,
                                                                   VyrQelTessSupport* support,
                                                                   VyrQelArrayOfPtr& A, VyrQelArrayOfPtr& B)
{
  // The lists are left as they are when the arguments are refused.
  if (!face || face->GetDimension() != 2 || !support)
    return E_INVALIDARG;
  TransitionLines lines(*this, face, support, A, B);
  return lines.Compute();
}
