// The walk of the straightest path between two locations on the support: each turn aims at the end
// from the current location, then reaches the end, leaves the triangle by a side into its neighbour,
// or follows the boundary around a node of a free side.
#include "VyrQelTessSupport.h"

#include "VyrFatalError.h"
#include "VyrQelMath.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTessTriangleFrame.h"
#include "VyrQelTessTriangleStep.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelGeomSupportPath";
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr int kWorseningLimit = 40;
constexpr int kReseatLimit = 10;

using Frame = VyrQelTessTriangleFrame;

VyrMathVector ToVector(const double p[3])
{
  return VyrMathVector(p[0], p[1], p[2]);
}

VyrTrace* Print()
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  return print && print->IsActive() ? print : nullptr;
}

bool HasNodes(const VyrQelTessTriangle* triangle)
{
  return triangle && triangle->nodes[0] && triangle->nodes[1] && triangle->nodes[2];
}

using VyrQelTessStepping::Continuation;
using VyrQelTessStepping::Corner;
using VyrQelTessStepping::kAlongSide;
using VyrQelTessStepping::LayAlongBorder;
using VyrQelTessStepping::LeavesByATrace;
using VyrQelTessStepping::RawCrossing;
using VyrQelTessStepping::Step;
}  // namespace

namespace
{
constexpr double kArrivalRatio2 = 1e-15;     // of the squared scale: the end is reached
constexpr double kFarAway2 = 1e50;           // a squared distance beyond any on the support
constexpr double kBesideEndRatio2 = 1e-6;    // of the squared scale: right beside the end
constexpr double kOnSharedSide = 1e-5;       // weight: a point on the side shared with the end's triangle
constexpr double kAtNode = 0.999;            // weight: the last point is at a node
constexpr double kOnSide = 0.001;            // weight: the last point is on a side, or q at its ends
constexpr double kFootSpeedRatio = 0.9999;   // the step reaches the foot of the end in the triangle
constexpr double kWrongTurnBefore = -10.0;   // segment parameters outside these are wrong turns
constexpr double kWrongTurnAfter = 11.0;
constexpr int kFanLimit = 1000;              // triangles tried around a non-manifold side
constexpr double kOnSideEnd = 1e-10;         // the end's projection on a free side is at its ends
constexpr double kOnSideStart = 0.9999999999;
constexpr double kNoDirection = 1e-30;       // the way to the end has no part in the plane of the triangle

// What a step of the walk leads to: on in this turn, the next turn, the end reached (the walk
// ends with the end's location appended), or the walk lost (it ends with 0).
enum class Turn
{
  On,
  Again,
  Arrived,
  Lost
};
}  // namespace

// The steps of ComputePathInternal: each turn of the walk aims at the end from the current location,
// then either reaches the end, or leaves the triangle by a side into its neighbour, or follows the
// boundary around a node of a free side.
class VyrQelTessSupport::PathWalk
{
public:
  PathWalk(VyrQelTessSupport& support, const VyrQelTessCoordinates* start, double* startPoint,
           const VyrQelTessCoordinates* end, double* endPoint, double* length, int mode, double scale)
      : support_(support), end_(end), endPoint_(endPoint), length_(length), mode_(mode), scale_(scale),
        endTolerance_(scale * scale * kArrivalRatio2), target_(ToVector(endPoint)), origin_(ToVector(startPoint)),
        current_(*start), point_(origin_)
  {
  }

  int Walk()
  {
    for (int guard = 0; guard < 4 * (support_._numberOfTriangles + 100); ++guard)
      switch (Advance())
      {
      case Turn::Arrived:
        return Arrive();
      case Turn::Lost:
        return 0;
      default:
        break;
      }
    return 0;
  }

private:
  int Arrive()
  {
    support_.AddPoint(end_->triangle, end_->u, end_->v);
    if (length_)
      *length_ += (target_ - point_).Norm();
    return 1;
  }

  void Append(const VyrQelTessCoordinates& location, const VyrMathVector& at)
  {
    // A point far off the segment from start to end is a wrong turn: it is not stored.
    double foot[3];
    double t = 0.0;
    double other = 0.0;
    double squared = 0.0;
    VyrQelMath::ProjectPointOnSegment(origin_.Data(), target_.Data(), at.Data(), 0.0, t, other, foot, squared);
    if (t <= kWrongTurnBefore || t >= kWrongTurnAfter)
    {
      if (VyrTrace* print = Print())
        print->TraPrint("VyrQelTessSupport::ComputePathInternal:Check de la position lambda=%f\n", t);
      return;
    }
    support_.AddPoint(location.triangle, location.u, location.v);
  }

  Turn Advance()
  {
    triangle_ = current_.triangle;
    if (triangle_ == end_->triangle || !HasNodes(triangle_))
      return Turn::Arrived;
    current_.u = std::max(current_.u, 0.0);
    current_.v = std::max(current_.v, 0.0);
    const Frame frame(triangle_, Frame::Degenerate::Small);
    const VyrMathVector x = frame.Point(current_.u, current_.v);
    point_ = x;
    d2_ = (target_ - x).SquareNorm();
    if (d2_ < endTolerance_)
      return Turn::Arrived;
    if (d2_ >= previous_ && ++worsening_ >= kWorseningLimit)
      return Turn::Lost;
    previous_ = d2_;

    aim_ = target_ - x;
    step_ = Step();
    step_.Direction(frame, aim_);
    if (const Turn aimed = Aim(frame); aimed != Turn::On)
      return aimed;
    firstStep_ = false;
    LayAlongBorder(frame, triangle_, current_.u, current_.v, step_);
    step_.Border(current_.u, current_.v);
    grazing_ = step_.exitSide >= 0 && LeavesByATrace(frame, step_, step_.exitSide);
    const bool borderFirst = step_.exitSide >= 0 && step_.tMax * step_.tMax * step_.speed2 < d2_;
    if (const Turn approached = borderFirst ? LeaveByBorder(frame) : ApproachEnd(frame); approached != Turn::On)
      return approached;

    // Crossing the exit side. Where the end lies on the normal through the point, the step has no
    // direction of its own: a perpendicular speed that rounding makes negative keeps the one carried in.
    arrivedAtFoot_ = false;
    const double pi2 = RawCrossing(frame, step_, tau_);
    const bool onNormal = std::fabs(aim_ * frame.e1) < kNoDirection && std::fabs(aim_ * frame.e2) < kNoDirection;
    if (pi2 >= 0.0 || !onNormal)
      pi2_ = std::max(0.0, pi2);
    if (EnterNeighbour())
      return Turn::Again;
    return FollowBoundary();
  }

  // The direction towards the end, or on across the side entered when it would lead back.
  Turn Aim(const Frame& frame)
  {
    if (firstStep_ || arrivedAtFoot_)
    {
      if (step_.speed2 == 0.0)
      {
        // The end lies on the normal through the location: re-seat it towards the end.
        VyrQelTessCoordinates copy = current_;
        if (!support_.FindBetterPosition(&copy, endPoint_, 0) || !copy.triangle)
          return Turn::Lost;
        support_.AddPoint(copy.triangle, copy.u, copy.v);
        if (VyrTrace* print = Print())
          print->TraPrint("VyrQelTessSupport::ComputePathInternal: Rattrapage normale parall\350le \340 la direction de "
                          "d\351placement\n");
        current_ = copy;
        firstStep_ = true;
        return Turn::Again;
      }
    }
    else if (entrySide_ >= 0)
    {
      const double det = frame.a * frame.c - frame.b * frame.b;
      const bool leavesBack = (entrySide_ == 0 && step_.dv * det <= 0.0) ||
                              (entrySide_ == 1 && -(step_.du + step_.dv) * det <= 0.0) ||
                              (entrySide_ == 2 && step_.du * det <= 0.0);
      if (leavesBack)
      {
        if (boundaryFollow_)
          return Turn::Lost;
        if (!Continuation(frame, entrySide_, tau_, pi2_, step_))
          return Turn::Lost;
      }
    }
    return Turn::On;
  }

  // The location where the step leaves the triangle, and its point.
  VyrQelTessCoordinates Exit() const
  {
    return {current_.u + step_.tMax * step_.du, current_.v + step_.tMax * step_.dv, triangle_};
  }

  void MoveTo(const VyrQelTessCoordinates& exit, const VyrMathVector& exitPoint)
  {
    Append(exit, exitPoint);
    if (length_)
      *length_ += step_.tMax * std::sqrt(step_.speed2);
    current_ = exit;
    point_ = exitPoint;
  }

  // The border comes before the end.
  Turn LeaveByBorder(const Frame& frame)
  {
    const VyrQelTessCoordinates exit = Exit();
    const VyrMathVector exitPoint = frame.Point(exit.u, exit.v);
    if (arrivedAtFoot_ && (target_ - exitPoint).SquareNorm() < scale_ * scale_ * kBesideEndRatio2)
    {
      // Right beside the end: reached when the exit point lies on the side shared with the end's triangle.
      const double weights[3] = {1.0 - exit.u - exit.v, exit.u, exit.v};
      // The walk stays where it stands: the rest of its length is from there to the end.
      for (int k = 0; k < 3; ++k)
        if (triangle_->GetNextActiveInAdjacency(k) == end_->triangle && weights[(k + 2) % 3] < kOnSharedSide)
          return Turn::Arrived;
    }
    MoveTo(exit, exitPoint);
    return Turn::On;
  }

  // The end comes before the border: re-seat the last point, cross the side the step runs along,
  // step to the foot of the end, join the side shared with the end's triangle, or leave by the border.
  Turn ApproachEnd(const Frame& frame)
  {
    if (ReseatLast())
      return Turn::Again;
    const double components[3] = {step_.dv, -(step_.du + step_.dv), step_.du};
    int side = 0;
    for (int k = 1; k < 3; ++k)
      if (std::fabs(components[k]) < std::fabs(components[side]))
        side = k;
    const double weights[3] = {1.0 - current_.u - current_.v, current_.u, current_.v};
    const double opposite = weights[(side + 2) % 3];
    // Running along a side the point lies on, the walk crosses it into the current triangle beyond. A
    // free side, or one whose neighbour is not current, has none: crossing it would turn the walk round
    // the node it stands at and back along the boundary, so the step goes on inside this triangle. At a
    // side of several sheets it crosses only into a sheet that the way to the end enters, or into the
    // end's triangle: a way that chooses none would pass from sheet to sheet round the side without end.
    if (std::fabs(components[side]) < kAlongSide && opposite < kAlongSide && triangle_->neighbours[side] != left_ &&
        triangle_->GetNextActiveInAdjacency(side) && (!triangle_->IsNonManifold(side) || ChosenAcross(side)))
    {
      step_.exitSide = side;
      step_.tMax = 0.0;
      step_.q = side == 0 ? 1.0 - current_.u : side == 1 ? current_.u : current_.v;
      return Turn::On;
    }
    if (step_.speed2 > kFootSpeedRatio * d2_)
    {
      const double t = std::sqrt(d2_ / step_.speed2);
      current_.u += t * step_.du;
      current_.v += t * step_.dv;
      arrivedAtFoot_ = true;
      Append(current_, frame.Point(current_.u, current_.v));
      // The step to the foot is part of the way: the arrival only adds what is left from the foot.
      if (length_)
        *length_ += t * std::sqrt(step_.speed2);
      return Turn::Again;
    }
    if (mode_ == 1)
      return JoinEndTriangle(frame);
    if (step_.exitSide >= 0)
      return LeaveByBorder(frame);
    return Turn::Lost;
  }

  // In the boundary mode, the last point is moved into the best triangle around the node or side it
  // lies on, a limited number of times from the same place; true when it was.
  bool ReseatLast()
  {
    int nodeCorner = -1;
    int edgeSide = -1;
    const int count = support_._numberOfPathPoints;
    if (mode_ == 1 && count > 0)
    {
      const VyrQelTessCoordinates& last = support_._pathLocations[count - 1];
      const double weights[3] = {1.0 - last.u - last.v, last.u, last.v};
      for (int k = 0; k < 3 && nodeCorner < 0; ++k)
        if (weights[k] > kAtNode)
          nodeCorner = k;
      for (int k = 0; k < 3 && nodeCorner < 0 && edgeSide < 0; ++k)
        if (weights[k] < kOnSide)
          edgeSide = (k + 1) % 3;
      // The counters run while the re-seats start again from the same triangle and corner or side.
      if (nodeCorner >= 0 && (last.triangle != nodeReseatTriangle_ || nodeCorner != nodeReseatCorner_))
      {
        nodeReseats_ = 0;
        nodeReseatTriangle_ = last.triangle;
        nodeReseatCorner_ = nodeCorner;
      }
      if (edgeSide >= 0 && (last.triangle != edgeReseatTriangle_ || edgeSide != edgeReseatSide_))
      {
        edgeReseats_ = 0;
        edgeReseatTriangle_ = last.triangle;
        edgeReseatSide_ = edgeSide;
      }
    }
    if (mode_ == 1 && count > 0 && nodeReseats_ < kReseatLimit && edgeReseats_ < kReseatLimit)
    {
      VyrQelTessCoordinates& last = support_._pathLocations[count - 1];
      bool reseated = false;
      if (nodeCorner >= 0)
      {
        ++nodeReseats_;
        reseated = support_.FindBestTriangleAroundNode(&last, nodeCorner, endPoint_, 0) == 1;
      }
      else if (edgeSide >= 0)
      {
        ++edgeReseats_;
        reseated = support_.FindBestTriangleAroundEdge(&last, edgeSide, endPoint_, 0) == 1;
      }
      if (reseated)
      {
        current_ = last;
        firstStep_ = true;
        return true;
      }
    }
    else if (mode_ == 1)
    {
      if (VyrTrace* print = Print())
        print->TraPrint("D\351passement de la solution: _NbPoints = %i, nbTrin = %i, nbTrie: %i\n",
                        support_._numberOfPathPoints, nodeReseats_, edgeReseats_);
    }
    return false;
  }

  // The end's projection on side k of this triangle, the side it shares with the end's triangle: the
  // point is stored as a location of this triangle, then as one of the end's triangle, whose nodes are
  // found by number. (u, v) are its coordinates in this triangle.
  void AddProjectionOnSide(int k, double& u, double& v)
  {
    const VyrMathVector a = triangle_->nodes[k]->Position();
    const VyrMathVector b = triangle_->nodes[(k + 1) % 3]->Position();
    const double t = std::clamp(((target_ - a) * (b - a)) / std::max((b - a).SquareNorm(), kEpsilon), 0.0, 1.0);
    if (k == 0)
      u = t;
    else if (k == 1)
    {
      u = 1.0 - t;
      v = t;
    }
    else
      v = 1.0 - t;
    support_.AddPoint(triangle_, u, v);
    VyrQelTessTriangle* other = end_->triangle;
    if (!HasNodes(other))
      return;
    double weights[3] = {0.0, 0.0, 0.0};
    for (int j = 0; j < 3; ++j)
      if (other->nodes[j]->number == triangle_->nodes[k]->number)
        weights[j] = 1.0 - t;
      else if (other->nodes[j]->number == triangle_->nodes[(k + 1) % 3]->number)
        weights[j] = t;
    support_.AddPoint(other, weights[1], weights[2]);
  }

  // In the boundary mode: onto the side shared with the end's triangle, or a step towards the end.
  Turn JoinEndTriangle(const Frame& frame)
  {
    int joined = -1;
    for (int k = 0; k < 3 && joined < 0; ++k)
      if (triangle_->GetNextActiveInAdjacency(k) == end_->triangle)
        joined = k;
    if (joined >= 0)
    {
      double u = 0.0;
      double v = 0.0;
      AddProjectionOnSide(joined, u, v);
      if (VyrTrace* print = Print())
        print->TraPrint("VyrQelTessSupport::ComputePathInternal: Correction !cor && iMode == 1Boundary "
                        "displacement u =%f, v=%f \n",
                        u, v);
      return Turn::Arrived;
    }
    const double t = std::min(1.0, std::sqrt(d2_ / std::max(step_.speed2, kEpsilon)));
    current_.u += t * step_.du;
    current_.v += t * step_.dv;
    if (VyrTrace* print = Print())
      print->TraPrint("Correction de la solution: cor==0 && iMode == 1\n");
    Append(current_, frame.Point(current_.u, current_.v));
    return Turn::Again;
  }

  // Whether the end's triangle is one of the triangles around side s, and its side there.
  bool EndAcross(int s, int* endSide) const
  {
    VyrQelTessTriangle* member = triangle_->neighbours[s];
    int memberSide = triangle_->GetEdge(s);
    for (int k = 0; member && member != triangle_ && k < kFanLimit; ++k)
    {
      if (member == end_->triangle)
      {
        if (endSide)
          *endSide = memberSide;
        return true;
      }
      VyrQelTessTriangle* following = member->neighbours[memberSide];
      memberSide = member->GetEdge(memberSide);
      member = following;
    }
    return false;
  }

  // At the non-manifold side s, the triangle beyond that the way to the end enters, or else the end's
  // triangle when it is one of those around the side; null when the choice stays with this triangle.
  VyrQelTessTriangle* ChosenAcross(int s, int* nextSide = nullptr)
  {
    VyrQelTessTriangle* best = nullptr;
    int bestSideNumber = 0;
    const VyrMathVector d = target_ - point_;
    const double direction[3] = {d[0], d[1], d[2]};
    const double score = support_.GetBestTriangleOnEdge(direction, triangle_, s + 1, best, bestSideNumber);
    int endSide = -1;
    if (best == triangle_ && std::fabs(score) < kEpsilon && EndAcross(s, &endSide))
    {
      best = end_->triangle;
      bestSideNumber = endSide + 1;
    }
    if (!best || best == triangle_)
      return nullptr;
    if (nextSide)
      *nextSide = bestSideNumber - 1;
    return best;
  }

  // The triangle beyond the exit side, chosen by direction at a non-manifold side.
  VyrQelTessTriangle* NextAcross(int s, int& nextSide)
  {
    if (triangle_->IsNonManifold(s))
      if (VyrQelTessTriangle* chosen = ChosenAcross(s, &nextSide))
        return chosen;
    return triangle_->GetNextActiveInAdjacency(s, &nextSide);
  }

  // Into the neighbour across the exit side; false at a free side.
  bool EnterNeighbour()
  {
    const int s = step_.exitSide;
    int nextSide = -1;
    VyrQelTessTriangle* next = NextAcross(s, nextSide);
    if (!next || !HasNodes(next) || nextSide < 0)
      return false;
    const int firstNumber = triangle_->nodes[s]->number;
    const int secondNumber = triangle_->nodes[(s + 1) % 3]->number;
    const bool opposite =
        next->nodes[(nextSide + 1) % 3]->number == firstNumber && next->nodes[nextSide]->number == secondNumber;
    double u = 0.0;
    double v = 0.0;
    const double q = step_.q;
    switch (nextSide)
    {
    case 0:
      u = opposite ? q : 1.0 - q;
      v = 0.0;
      break;
    case 1:
      u = opposite ? 1.0 - q : q;
      v = opposite ? q : 1.0 - q;
      break;
    default:
      u = 0.0;
      v = opposite ? 1.0 - q : q;
      break;
    }
    left_ = triangle_;
    current_ = {u, v, next};
    entrySide_ = nextSide;
    boundaryFollow_ = false;
    return true;
  }

  // A free side: follow the boundary around the nearer node.
  Turn FollowBoundary()
  {
    const int s = step_.exitSide;
    if ((target_ - point_).SquareNorm() < endTolerance_)
      return Turn::Arrived;
    int kind = step_.q < kOnSide ? -1 : step_.q > kAtNode ? 1 : 0;
    // A way that grazes the free side in its middle, by no more than the rounding of a straight
    // border, goes on from the point where it met the side: it is laid along the side from there.
    if (kind == 0 && grazing_)
      return Turn::Again;
    if (mode_ == 1)
    {
      if (const Turn chosen = NodeTowardsEnd(s, kind); chosen != Turn::On)
        return chosen;
    }
    else if (kind == 0)
      return Turn::Lost;
    const int node = kind > 0 ? s : (s + 1) % 3;
    int boundarySide = 0;
    VyrQelTessTriangle* boundary =
        support_.GetNextTriangleOnBoundary(triangle_, s + 1, boundarySide, kind > 0 ? 1 : -1, nullptr);
    if (!boundary)
      return Turn::Lost;
    double cu = 0.0;
    double cv = 0.0;
    Corner(node, cu, cv);
    support_.AddPoint(triangle_, cu, cv);
    const int number = triangle_->nodes[node]->number;
    int corner = 0;
    for (int k = 0; k < 3; ++k)
      if (boundary->nodes[k] && boundary->nodes[k]->number == number)
        corner = k;
    Corner(corner, cu, cv);
    left_ = triangle_;
    // The walk stands at the node now: an arrival in the boundary triangle measures from there.
    point_ = triangle_->nodes[node]->Position();
    current_ = {cu, cv, boundary};
    entrySide_ = boundarySide - 1;
    boundaryFollow_ = mode_ != 1;
    return Turn::Again;
  }

  // In the boundary mode, the node of the free side s towards the end's projection on it (kind -1 or
  // 1), or the end reached from the side shared with the end's triangle when the projection is inside.
  Turn NodeTowardsEnd(int s, int& kind)
  {
    const VyrMathVector a = triangle_->nodes[s]->Position();
    const VyrMathVector b = triangle_->nodes[(s + 1) % 3]->Position();
    const double l = 1.0 - ((target_ - a) * (b - a)) / std::max((b - a).SquareNorm(), kEpsilon);
    if (l < 0.0)
      kind = -1;
    else if (l > 1.0)
      kind = 1;
    else if (kind == 0)
    {
      if (VyrTrace* print = Print())
        print->TraPrint("VyrQelTessSupport::ComputePathInternal: Boundary displacement failed pint=%f, l:%f\n",
                        step_.q, l);
      if (l >= kOnSideEnd && l <= kOnSideStart)
      {
        if (VyrTrace* print = Print())
          print->TraPrint("VyrQelTessSupport::ComputePathInternal: Boundary displacement rattrap failed pint=%f, "
                          "l:%f\n",
                          step_.q, l);
        for (int k = 0; k < 3; ++k)
          if (triangle_->GetNextActiveInAdjacency(k) == end_->triangle)
          {
            double u = 0.0;
            double v = 0.0;
            AddProjectionOnSide(k, u, v);
            if (VyrTrace* print = Print())
              print->TraPrint("VyrQelTessSupport::ComputePathInternal: Boundary displacement rattrap done u =%f, "
                              "v=%f \n",
                              u, v);
            return Turn::Arrived;
          }
        return Turn::Lost;
      }
      kind = l < kOnSideEnd ? -1 : 1;
    }
    return Turn::On;
  }

  VyrQelTessSupport& support_;
  const VyrQelTessCoordinates* end_;
  double* endPoint_;
  double* length_;
  const int mode_;  // 1: the path runs along the boundary
  const double scale_;
  const double endTolerance_;
  const VyrMathVector target_;
  const VyrMathVector origin_;

  VyrQelTessCoordinates current_;
  VyrMathVector point_;  // the point of the current location
  VyrQelTessTriangle* triangle_ = nullptr;
  double d2_ = 0.0;  // the squared distance from the current point to the end
  VyrMathVector aim_;  // from the current point to the end
  Step step_;
  int entrySide_ = -1;
  bool boundaryFollow_ = false;
  bool firstStep_ = true;
  bool arrivedAtFoot_ = false;
  bool grazing_ = false;  // the step leaves across its exit side by no more than a trace
  int worsening_ = 0;
  double previous_ = kFarAway2;
  double tau_ = 0.0;
  double pi2_ = 0.0;
  VyrQelTessTriangle* left_ = nullptr;
  int nodeReseats_ = 0;
  int edgeReseats_ = 0;
  const VyrQelTessTriangle* nodeReseatTriangle_ = nullptr;
  const VyrQelTessTriangle* edgeReseatTriangle_ = nullptr;
  int nodeReseatCorner_ = -1;
  int edgeReseatSide_ = -1;
};

int VyrQelTessSupport::ComputePathInternal(const VyrQelTessCoordinates* start, double* startPoint,
                                           const VyrQelTessCoordinates* end, double* endPoint, double* length,
                                           int mode, int, double scale)
{
  if (!start || !end)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid arguments\"", E_FAIL);
    return 0;
  }
  if (!start->triangle)
    VyrFatalErrorSimple("tric", kSource, __LINE__);
  PathWalk walk(*this, start, startPoint, end, endPoint, length, mode, scale);
  return walk.Walk();
}
