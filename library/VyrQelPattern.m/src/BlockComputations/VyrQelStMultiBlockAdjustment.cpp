// Moves of split-line ends along their loops, so that the blocks a line makes mesh with good
// quadrangles: no end in a sliver beside a corner (the end rule), lines that leave the boundary at
// about a right angle, and corner lines that leave the corner square to one side and straight on to
// the other. Only split point records change, and a record only once every check has passed;
// unmet quality conditions leave it as it was and answer S_OK.
//
// Each end is measured on its own loop: on a face with holes the two ends of a line may lie on
// different loops.
#include "VyrQelStMultiBlockComputation.h"

#include "VyrIQelStudio.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStLoopCurves.h"
#include "VyrQelStNode.h"
#include "VyrQelStSplitPoint.h"
#include "VyrQelTessCurveShape.h"
#include "VyrRawColldouble.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using Curves = VyrQelStLoopCurves;
using Computation = VyrQelStMultiBlockComputation;

constexpr double kPositionTolerance = 0.001;  // of the scale, on curves
constexpr double kRadiusTolerance = 0.01;     // of VyrQelMath::ComputeRadius
constexpr double kStraightRadius = 12.0;      // of h: a larger mean radius counts as straight
constexpr double kStraightTangents = 0.88;    // the end tangents of a straight curve agree this much
constexpr double kTangentWindow = 0.001;
constexpr double kCornerAngle = 45.0;   // degrees off straight: a real corner at an edge end
constexpr double kLeaveAngle = 45.0;    // a line leaving the boundary below this moves off the end
constexpr double kCornerOffset = 0.5;   // of h: an end next to a real corner
constexpr double kLineOffset = 0.75;    // of h: an end whose line leaves too flat
constexpr double kEndWalk = 0.1;        // of h, the walk of the end rule
constexpr double kSquare = 90.0;
constexpr double kSquareSlack = 7.0;    // degrees from square that a moved end may keep
constexpr double kMinFarAngle = 30.0;   // degrees, at the far end of a line
constexpr double kSlideStep = 0.1;      // of h, between the candidates of a slide
constexpr double kCornerStep = 0.02;    // of h, between the candidates at a corner
constexpr int kSteps = 10;              // candidates each way
constexpr double kMovedRatio = 0.01;    // of h: an end that moved less has stayed

double Tolerance(VyrQelTessSupport* support) { return Curves::Scale(support) * kPositionTolerance; }
double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// A split-line end on its own loop.
struct End
{
  VyrQelStListOfPartitions loop{10};
  VyrRawCollint orientations;
  int position = -1;
  int loopIndex = -1;
};

HRESULT LoopOf(VyrIQelStPartition* edge, VyrIQelStPartition* face, End& end)
{
  return Computation::GetLoopOfCurve(edge, face, end.position, end.loopIndex, &end.loop, &end.orientations);
}

// A point of a loop and the points a walk of the given length reaches either way, unsnapped.
struct Around
{
  VyrMathPoint P, behind, before;
};

HRESULT AroundPoint(End& end, double at, double walk, Around& out)
{
  VyrQelStNode* node = nullptr;
  int back = -1, ahead = -1;
  double backAt = -1.0, aheadAt = -1.0;
  VyrQelStNode* backNode = nullptr;
  VyrQelStNode* aheadNode = nullptr;
  VYR_TRY(Computation::WalkAlongLoop(end.loop, end.orientations, end.position, at, walk, 0, node, back, backAt,
                                     backNode, ahead, aheadAt, aheadNode));
  out.P = Curves::PointAt(Curves::Curve(end.loop[end.position]), at);
  out.behind = Curves::PointAt(Curves::Curve(end.loop[back]), backAt);
  out.before = Curves::PointAt(Curves::Curve(end.loop[ahead]), aheadAt);
  return S_OK;
}

// A position on a loop that a record may take.
struct Candidate
{
  int position = -1;
  double abscissa = -1.0;
  VyrQelStNode* node = nullptr;
};

// The two angles of the line from a position of an end's loop to the far end, which may lie on
// another loop.
HRESULT AnglesToward(End& at, int position, double abscissa, VyrIQelStPartition* far, double farAbscissa,
                     VyrQelTessSupport* support, double distance, double& angle1, double& angle2)
{
  return Curves::SplitAngles(at.loop, at.orientations, support, position, abscissa, far, farAbscissa, distance,
                             angle1, angle2);
}

// The record itself, then the positions k·step backwards and forwards along its loop, snapped.
HRESULT Candidates(End& end, const VyrQelStSplitPoint* point, double step, std::vector<Candidate>& out)
{
  out.assign(1, Candidate{end.position, point->Abscissa, point->Node});
  for (int k = 1; k <= kSteps; ++k)
  {
    double at = point->Abscissa;
    VyrQelStNode* node = nullptr;
    Candidate back;
    Candidate ahead;
    VYR_TRY(Computation::WalkAlongLoop(end.loop, end.orientations, end.position, at, k * step, 1, node,
                                       back.position, back.abscissa, back.node, ahead.position, ahead.abscissa,
                                       ahead.node));
    out.push_back(back);
    out.push_back(ahead);
  }
  return S_OK;
}

void Take(VyrQelStSplitPoint* point, End& end, const Candidate& candidate)
{
  VyrIQelStPartition* edge = end.loop[candidate.position];
  point->Partition = edge;
  point->Abscissa = candidate.abscissa;
  point->Node = candidate.node;
  point->LoopPosition = candidate.position;
  Curves::PointAt(Curves::Curve(edge), candidate.abscissa).GetCoord(point->Point);
}

// The mean radius of the circles through consecutive points of the polyline; aligned points have
// none and are left out, so that a polyline of aligned points has an infinite mean radius.
double MeanRadius(int count, const double* xyz)
{
  double sum = 0.0;
  int measured = 0;
  for (int i = 1; i + 1 < count; ++i)
  {
    const double radius = VyrQelMath::ComputeRadius(xyz + 3 * (i - 1), xyz + 3 * i, xyz + 3 * (i + 1),
                                                    kRadiusTolerance, nullptr);
    if (radius < 0.0)
      continue;
    sum += radius;
    ++measured;
  }
  return measured ? sum / measured : std::numeric_limits<double>::infinity();
}

bool Square(double angle) { return std::abs(kSquare - angle) <= kSquareSlack; }
}  // namespace

bool VyrQelStMultiBlockComputation::IsStraightCurve(VyrIQelStPartition* edge)
{
  if (!edge || edge->GetDimension() != 1)
    return false;
  VyrIQelStudio* studio = edge->GetStudio();
  VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr;
  VyrQelTessCurveShape* shape = GetCurveShape(edge);
  const VyrQelTessCurve* curve = Curves::Curve(edge);
  if (!support || !shape || !curve)
    return false;
  int curvature = 0;
  shape->GetType(curvature);
  if (curvature == 0)
    return true;
  const double length = Curves::Length(curve);
  double* xyz = nullptr;
  const int count = curve->GetCoordinates(0.0, length, xyz, Curves::Scale(support), 0.0);
  const std::unique_ptr<double[]> held(xyz);
  if (count < 3)
    return false;
  const double radius = MeanRadius(count, xyz);
  VyrMathVector first;
  VyrMathVector last;
  curve->GetTangent(0.0, first.Data(), kTangentWindow, 0);
  curve->GetTangent(length, last.Data(), kTangentWindow, 0);
  return radius > kStraightRadius * MeshSize && first * last > kStraightTangents;
}

bool VyrQelStMultiBlockComputation::IsOnStraightSegment(VyrQelStSplitPoint* point)
{
  if (!point || !point->Partition || point->Partition->GetDimension() != 1)
    return false;
  VyrIQelStudio* studio = point->Partition->GetStudio();
  VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr;
  VyrQelTessCurveShape* shape = GetCurveShape(point->Partition);
  const VyrQelTessCurve* curve = Curves::Curve(point->Partition);
  if (!support || !shape || !curve)
    return false;
  const double a = point->Abscissa;
  if (a < 0.0 || a > Curves::Length(curve))
    return false;
  int curvature = 0;
  shape->GetType(curvature);
  if (curvature == 0)
    return true;
  VyrRawColldouble breaks;
  VyrRawCollint types;
  shape->GetAbscissas(breaks);
  shape->GetShapeType(types);
  const int m = breaks.Size();
  if (m < 2)
    return false;
  int k = m - 1;  // beyond the last breakpoint: the last segment
  for (int s = 1; s < m; ++s)
    if (breaks[s] <= a && a <= breaks[s + 1])
    {
      k = s;
      break;
    }
  // The kind of a lone segment adds nothing to the curvature flag: it is measured instead.
  if (m > 2 && k <= types.Size() && types[k] == 0)
    return true;
  double* xyz = nullptr;
  const int count = curve->GetCoordinates(breaks[k], breaks[k + 1], xyz, Curves::Scale(support), 0.0);
  const std::unique_ptr<double[]> held(xyz);
  if (count < 3)
    return false;
  return MeanRadius(count, xyz) > kStraightRadius * MeshSize;
}

HRESULT VyrQelStMultiBlockComputation::AdjustSplitAbscissa(VyrIQelStPartition* edge, double& abscissa,
                                                           VyrIQelStPartition* face, VyrQelTessSupport* support,
                                                           VyrQelStNode* node, const double* target,
                                                           int distribution)
{
  if (!edge || !face || !support)
    return E_INVALIDARG;
  if (node)
    return S_OK;
  const VyrQelTessCurve* curve = Curves::Curve(edge);
  if (!curve)
    return VYR_FAIL("the end's edge has no curve");
  const double length = Curves::Length(curve);
  if (abscissa < 0.0 || abscissa > length)
    return E_INVALIDARG;
  End end;
  VYR_TRY(LoopOf(edge, face, end));
  const double h = MeshSize;
  double a = abscissa;
  if (distribution)
    VYR_TRY(SnapToDistribution(edge, h, a, 0));

  const double tolerance = Tolerance(support);
  if (std::abs(a) <= tolerance)
  {
    abscissa = 0.0;
    return S_OK;
  }
  if (std::abs(a - length) <= tolerance)
  {
    abscissa = length;
    return S_OK;
  }
  double e = 0.0;
  if (a <= h / 2.0)
    e = 0.0;
  else if (length - a <= h / 2.0)
    e = length;
  else
  {
    abscissa = a;
    return S_OK;
  }
  const bool atStart = e == 0.0;

  // A real corner at the end keeps the point half a size off it; a straight run puts it on the end.
  Around corner;
  VYR_TRY(AroundPoint(end, e, kEndWalk * h, corner));
  VYR_TRY(Curves::CheckDirections(corner.P, corner.behind, corner.before));
  if (length > h && std::abs(Curves::Angle(support, corner.P, corner.before, corner.behind) - Curves::kStraight) >
                        kCornerAngle)
    e = std::clamp(atStart ? kCornerOffset * h : length - kCornerOffset * h, 0.0, length);

  // A line that would leave the boundary too flat starts farther from the end.
  if (length > h && target)
  {
    Around line;
    VYR_TRY(AroundPoint(end, e, kEndWalk * h, line));
    VyrMathVector toward = VyrMathPoint(target) - line.P;
    VYR_TRY(VyrQelMath::Normalize(toward.Data()));
    const VyrMathPoint goal(target);
    const VyrMathVector normal = Curves::NormalAt(support, line.P);
    const double angle1 =
        VyrQelMath::GetAngle(line.P.Data(), goal.Data(), line.behind.Data(), normal.Data(), Curves::kAngleTolerance);
    const double angle2 =
        VyrQelMath::GetAngle(line.P.Data(), line.before.Data(), goal.Data(), normal.Data(), Curves::kAngleTolerance);
    if (angle1 < kLeaveAngle || angle2 < kLeaveAngle)
      e = std::clamp(length - e <= e ? length - kLineOffset * h : kLineOffset * h, 0.0, length);
  }

  a = e;
  if (distribution && a > 0.0 && a < length)
    VYR_TRY(SnapToDistribution(edge, h, a, 1));
  abscissa = a;
  return S_OK;
}

HRESULT VyrQelStMultiBlockComputation::SlideSplitPoint(VyrQelStSplitPoint* A, VyrQelStSplitPoint* B,
                                                       VyrIQelStPartition* face, VyrQelTessSupport* support)
{
  if (!A || !A->Partition || !B || !B->Partition || !face || !support)
    return E_INVALIDARG;
  const double h = MeshSize;
  VyrQelStSplitPoint start = *A;
  if (Curves::IsMeshed(A->Partition))
  {
    VYR_TRY(SnapToNearestNode(A->Partition, start.Abscissa, start.Node));
    if (!start.Node)
      return VYR_FAIL("the meshed edge of the end has no node");
  }
  End endA;
  VYR_TRY(LoopOf(A->Partition, face, endA));
  std::vector<Candidate> candidates;
  VYR_TRY(Candidates(endA, &start, kSlideStep * h, candidates));
  End endB;
  VYR_TRY(LoopOf(B->Partition, face, endB));

  const Candidate* winner = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const Candidate& c : candidates)
  {
    VyrIQelStPartition* edge = endA.loop[c.position];
    double atB1 = -1.0, atB2 = -1.0, atC1 = -1.0, atC2 = -1.0;
    AnglesToward(endB, endB.position, B->Abscissa, edge, c.abscissa, support, h / 2.0, atB1, atB2);
    if (atB1 < 0.0 || atB2 < 0.0 || atB1 < MinAngleQD4Value || atB2 < MinAngleQD4Value)
      continue;
    AnglesToward(endA, c.position, c.abscissa, B->Partition, B->Abscissa, support, h / 2.0, atC1, atC2);
    if (atC1 < kMinFarAngle || atC2 < kMinFarAngle)
      continue;
    const double score = std::hypot(kSquare - std::max(atB1, atB2), kSquare - std::min(atB1, atB2));
    if (score < best)
    {
      best = score;
      winner = &c;
    }
  }
  if (!winner)
    return VYR_FAIL("no slide of the end keeps the line's angles");
  double final1 = -1.0, final2 = -1.0;
  VYR_TRY(AnglesToward(endB, endB.position, B->Abscissa, endA.loop[winner->position], winner->abscissa, support,
                       h / 2.0, final1, final2));
  if (final1 < 0.0 || final2 < 0.0)
    return VYR_FAIL("the slid line turns back at its fixed end");
  if (Square(final1) && Square(final2))
    Take(A, endA, *winner);
  return S_OK;
}

HRESULT VyrQelStMultiBlockComputation::SquareSplitLine(VyrQelStSplitPoint* A, VyrQelStSplitPoint* B,
                                                       VyrIQelStPartition* face, VyrQelTessSupport* support)
{
  if (!A || !B || !A->Partition || !B->Partition || !face || !support)
    return E_INVALIDARG;
  const double h = MeshSize;
  const bool straight = IsOnStraightSegment(B);
  End endA;
  End endB;
  VYR_TRY(LoopOf(A->Partition, face, endA));
  VYR_TRY(LoopOf(B->Partition, face, endB));
  double angle1 = -1.0, angle2 = -1.0;
  VYR_TRY(AnglesToward(endB, endB.position, B->Abscissa, A->Partition, A->Abscissa, support, h / 2.0, angle1, angle2));
  if (angle1 < 0.0 || angle2 < 0.0 || !straight)
    return S_OK;
  double at = B->Abscissa;
  if (Curves::IsMeshed(B->Partition))
  {
    VyrQelStNode* node = nullptr;
    VYR_TRY(SnapToNearestNode(B->Partition, at, node));
    if (!node)
      return VYR_FAIL("the meshed edge of the end has no node");
  }

  // The foot of the perpendicular from A on a straight boundary.
  const double smaller = std::min(angle1, angle2);
  const double walk = std::abs(std::cos(Radians(smaller))) * VyrMathPoint(A->Point).DistanceTo(VyrMathPoint(B->Point));
  VyrQelStNode* node = nullptr;
  Candidate back;
  Candidate ahead;
  VYR_TRY(WalkAlongLoop(endB.loop, endB.orientations, endB.position, at, walk, 1, node, back.position, back.abscissa,
                        back.node, ahead.position, ahead.abscissa, ahead.node));
  Candidate foot = angle1 < angle2 ? back : ahead;
  double foot1 = -1.0, foot2 = -1.0;
  const bool onLoop = foot.position >= 0 && foot.position < endB.loop.GetNumberOf() && foot.abscissa >= 0.0;
  if (!onLoop)
    return S_OK;
  AnglesToward(endB, foot.position, foot.abscissa, A->Partition, A->Abscissa, support, h / 2.0, foot1, foot2);
  if (foot1 < 0.0 || foot2 < 0.0 || !Square(foot1) || !Square(foot2))
    return S_OK;

  VyrIQelStPartition* edge = endB.loop[foot.position];
  unsigned char shared = 1;
  IsSharedCurve(edge, shared);
  if (!foot.node)
    VYR_TRY(AdjustSplitAbscissa(edge, foot.abscissa, face, support, nullptr, A->Point, shared));
  VYR_TRY(AnglesToward(endB, foot.position, foot.abscissa, A->Partition, A->Abscissa, support, h / 2.0, foot1, foot2));
  if (foot1 < kMinFarAngle || foot2 < kMinFarAngle)
    return S_OK;
  Take(B, endB, foot);
  return shared ? SlideSplitPoint(A, B, face, support) : S_OK;
}

HRESULT VyrQelStMultiBlockComputation::OptimizeCornerSplitLine(VyrQelStSplitPoint* A, VyrQelStSplitPoint* B,
                                                               VyrIQelStPartition* face, VyrQelTessSupport* support)
{
  if (!A || !B || !face || !support || !A->Partition || !B->Partition)
    return E_INVALIDARG;
  const double h = MeshSize;
  End endA;
  End endB;
  VYR_TRY(LoopOf(A->Partition, face, endA));
  VYR_TRY(LoopOf(B->Partition, face, endB));
  VyrQelStSplitPoint startA = *A;
  VyrQelStSplitPoint startB = *B;
  for (VyrQelStSplitPoint* start : {&startA, &startB})
    if (Curves::IsMeshed(start->Partition))
    {
      VYR_TRY(SnapToNearestNode(start->Partition, start->Abscissa, start->Node));
      if (!start->Node)
        return VYR_FAIL("the meshed edge of an end has no node");
    }
  std::vector<Candidate> candidatesA;
  std::vector<Candidate> candidatesB;
  VYR_TRY(Candidates(endA, &startA, kCornerStep * h, candidatesA));
  VYR_TRY(Candidates(endB, &startB, kSlideStep * h, candidatesB));

  // Square to one side of the corner and straight on to the other; square to the far side.
  HRESULT last = S_OK;
  const Candidate* winA = nullptr;
  const Candidate* winB = nullptr;
  double best = std::numeric_limits<double>::infinity();
  for (const Candidate& a : candidatesA)
    for (const Candidate& b : candidatesB)
    {
      double a1 = -1.0, a2 = -1.0, b1 = -1.0, b2 = -1.0;
      last = AnglesToward(endA, a.position, a.abscissa, endB.loop[b.position], b.abscissa, support, h, a1, a2);
      if (SUCCEEDED(last))
        last = AnglesToward(endB, b.position, b.abscissa, endA.loop[a.position], a.abscissa, support, h / 2.0, b1, b2);
      if (a1 < 0.0 || a2 < 0.0 || b1 < 0.0 || b2 < 0.0)
        continue;
      const double minA = std::min(a1, a2), maxA = std::max(a1, a2);
      const double minB = std::min(b1, b2), maxB = std::max(b1, b2);
      if (minA < MinAngleQD4Value || minB < MinAngleQD4Value || maxB > MaxAngleQD4Value)
        continue;
      const double score = std::sqrt((kSquare - minA) * (kSquare - minA) + (180.0 - maxA) * (180.0 - maxA) +
                                     (kSquare - minB) * (kSquare - minB) + (kSquare - maxB) * (kSquare - maxB));
      if (score < best)
      {
        best = score;
        winA = &a;
        winB = &b;
      }
    }
  if (!winA || !winB)
    return last;

  Candidate takeA = *winA;
  Candidate takeB = *winB;
  VyrIQelStPartition* edgeA = endA.loop[takeA.position];
  VyrIQelStPartition* edgeB = endB.loop[takeB.position];
  if (!takeA.node)
  {
    VyrMathPoint target = Curves::PointAt(Curves::Curve(edgeB), takeB.abscissa);
    VYR_TRY(AdjustSplitAbscissa(edgeA, takeA.abscissa, face, support, nullptr, target.Data(), 0));
  }
  if (!takeB.node)
  {
    VyrMathPoint target = Curves::PointAt(Curves::Curve(edgeA), takeA.abscissa);
    VYR_TRY(AdjustSplitAbscissa(edgeB, takeB.abscissa, face, support, nullptr, target.Data(), 0));
  }
  Take(A, endA, takeA);
  Take(B, endB, takeB);
  return S_OK;
}

HRESULT VyrQelStMultiBlockComputation::ImproveSplitLine(VyrQelStSplitPoint* A, VyrQelStSplitPoint* B,
                                                        VyrQelArrayOfPtr& loops, VyrIQelStPartition* face,
                                                        VyrQelTessSupport* support, double direction[3], int loopA,
                                                        int loopB, int project)
{
  if (!A || !B || !face || !support || !A->Partition)
    return E_INVALIDARG;
  const double h = MeshSize;
  const double a0 = A->Abscissa;
  auto* exported = static_cast<VyrIQelStPartition*>(A->Partition->GetExported());
  if (!exported)
    return E_INVALIDARG;
  const bool free = exported->GetDimension() == 1 && exported->GetNumberOfSons() == 1;
  auto stayed = [&] { return std::abs(A->Abscissa - a0) < kMovedRatio * h; };

  if (free)
  {
    // Squared at A: A moves to the foot of the perpendicular from B.
    if (FAILED(SquareSplitLine(B, A, face, support)))
      return VYR_FAIL("the split line could not be squared at its first point");
    if (stayed() && IsOnStraightSegment(B) && FAILED(SlideSplitPoint(A, B, face, support)))
      return VYR_FAIL("the first split point could not slide along the straight segment");
  }
  else if (IsOnStraightSegment(A) && FAILED(SlideSplitPoint(B, A, face, support)))
    return VYR_FAIL("the second split point could not slide along the straight segment");
  if (stayed() && FAILED(SquareSplitLine(A, B, face, support)))
    return VYR_FAIL("the split line could not be squared at its second point");
  if (IsOnStraightSegment(A) || IsOnStraightSegment(B) || !project || !direction)
    return S_OK;

  // Both ends on curved parts: one end is cast along the direction from the other.
  VyrQelStSplitPoint* from = free ? B : A;
  VyrQelStSplitPoint* moved = free ? A : B;
  const int target = free ? loopA : loopB;
  if ((free && loopA == 0) || (!free && loopA == 1))
    for (int k = 0; k < 3; ++k)
      direction[k] = -direction[k];
  if (target < 0 || target + 1 > loops.Size() || !loops[target + 1])
    return E_INVALIDARG;
  auto* list = static_cast<VyrQelStListOfPartitions*>(loops[target + 1]);
  const VyrMathVector normal = Curves::NormalAt(support, VyrMathPoint(from->Point));
  int index = -1;
  double abscissa = -1.0;
  double distance = -1.0;
  if (CastRay(*list, from->Point, normal.Data(), direction, Tolerance(support), index, abscissa, distance, 0) != S_OK)
    return VYR_FAIL("the ray from the line's end meets no boundary curve");
  VyrIQelStPartition* edge = (*list)[index];
  const VyrQelTessCurve* curve = Curves::Curve(edge);
  if (!curve)
    return VYR_FAIL("the ray meets a partition without curve");
  // The record keeps the crossing itself as its point; only its abscissa goes onto a node.
  const VyrMathPoint crossing = Curves::PointAt(curve, abscissa);
  VyrQelStNode* node = nullptr;
  if (Curves::IsMeshed(edge))
  {
    VYR_TRY(SnapToNearestNode(edge, abscissa, node));
    if (!node)
      return VYR_FAIL("the meshed edge the ray meets has no node");
  }
  int position = -1;
  int loopIndex = -1;
  VYR_TRY(GetLoopOfCurve(edge, face, position, loopIndex, nullptr, nullptr));
  moved->Partition = edge;
  moved->Abscissa = abscissa;
  crossing.GetCoord(moved->Point);
  moved->LoopPosition = position;
  moved->LoopIndex = loopIndex;
  moved->Node = node;
  moved->SplitType = free ? VyrQelStSplitPoint::SkeletonStart : VyrQelStSplitPoint::SkeletonEnd;
  return S_OK;
}
