// The straight steps of a walk over the triangles of a tessellated support: the step inside one
// triangle towards its exit side, a step along a free side that rounding turns out of it, the speed
// carried across that side, the direction continued in the neighbour entered, and the local
// coordinates of a corner.
#pragma once

#include "VyrMathVector.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTessTriangleFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VyrQelTessStepping
{
using Frame = VyrQelTessTriangleFrame;

constexpr double kAlongSide = 1e-6;  // a direction component and weight: moving along a side
// Of a coordinate's magnitude: how far the rounding of nodes to single precision can move them (a few
// units in the last place of a float); over the length of a side, the angle it can turn the side by.
constexpr double kRoundingBend = 4.0 * std::numeric_limits<float>::epsilon();

// The straight step inside one triangle.
struct Step
{
  double du = 0.0;
  double dv = 0.0;
  double speed2 = 0.0;
  double tMax = 1e30;
  int exitSide = -1;
  double q = 0.0;  // 1 at the first node of the exit side, 0 at its second

  void Direction(const Frame& frame, const VyrMathVector& vector)
  {
    frame.Local(vector, du, dv);
    speed2 = (du * frame.e1 + dv * frame.e2).SquareNorm();
  }

  void Speed(const Frame& frame) { speed2 = (du * frame.e1 + dv * frame.e2).SquareNorm(); }

  void Border(double u, double v)
  {
    u = std::max(u, 0.0);
    v = std::max(v, 0.0);
    const double w = std::max(1.0 - u - v, 0.0);
    tMax = 1e30;
    exitSide = -1;
    if (du < -1e-30)
    {
      tMax = std::max(0.0, -u / du);
      exitSide = 2;
      q = tMax * dv + v;
    }
    if (dv < -1e-30 && std::max(0.0, -v / dv) < tMax)
    {
      tMax = std::max(0.0, -v / dv);
      exitSide = 0;
      q = 1.0 - (tMax * du + u);
    }
    if (du + dv > 1e-30 && std::max(0.0, w / (du + dv)) < tMax)
    {
      tMax = std::max(0.0, w / (du + dv));
      exitSide = 1;
      q = tMax * du + u;
    }
  }
};

// The largest magnitude of a coordinate of the triangle's corners.
inline double Magnitude(const Frame& frame)
{
  double largest = 0.0;
  for (const VyrMathVector& corner : {frame.p0, frame.p0 + frame.e1, frame.p0 + frame.e2})
    for (int k = 0; k < 3; ++k)
      largest = std::max(largest, std::fabs(corner[k]));
  return largest;
}

// Whether the step leaves across the side by no more than a trace: a millionth of its direction, or
// an angle with the side within what the rounding of the side's nodes turns the side by (far from
// the origin, or on small triangles, that is the larger). The angle, not the offset of the step's
// tip: a way nearly normal to the triangle has a short step in its plane, whose tip lies near the
// side's line whatever its direction.
inline bool LeavesByATrace(const Frame& frame, const Step& step, int side)
{
  const double leaving = side == 0 ? -step.dv : side == 1 ? step.du + step.dv : -step.du;
  if (leaving <= 0.0)
    return false;
  if (leaving < kAlongSide * (std::fabs(step.du) + std::fabs(step.dv)))
    return true;
  // The height of the triangle over the side turns the parameter into a distance from its line; a
  // degenerate triangle has none, and only the millionth holds there.
  const double det = std::max(frame.a * frame.c - frame.b * frame.b, 0.0);
  const double length2 = side == 0 ? frame.a : side == 1 ? frame.a + frame.c - 2.0 * frame.b : frame.c;
  const double height = length2 > 0.0 ? std::sqrt(det / length2) : 0.0;
  return height > 0.0 &&
         leaving * height * std::sqrt(length2) < kRoundingBend * Magnitude(frame) * std::sqrt(step.speed2);
}

// A step along a side with no current triangle beyond it, from the point (u, v) of the triangle. The
// nodes are stored in single precision, so a straight border bends by rounding, and a direction along
// it can point out across the side the point lies on by a trace: the step would leave through that
// side at no length, in the middle of a side. Such a direction is laid onto the side, and its speed
// follows; returns whether it was. At a corner of two free sides a direction out of the triangle can
// lie within a trace of both (a sliver's sharp corner): laid onto both it would vanish, so it is kept
// as it is and leaves across the border there.
inline bool LayAlongBorder(const Frame& frame, const VyrQelTessTriangle* triangle, double u, double v, Step& step)
{
  const double weights[3] = {1.0 - u - v, u, v};
  const Step given = step;
  bool laid = false;
  for (int side = 0; side < 3; ++side)
  {
    if (weights[(side + 2) % 3] >= kAlongSide || triangle->GetNextActiveInAdjacency(side) ||
        !LeavesByATrace(frame, step, side))
      continue;
    if (side == 0)
      step.dv = 0.0;
    else if (side == 1)
      step.dv = -step.du;
    else
      step.du = 0.0;
    laid = true;
  }
  if (!laid)
    return false;
  step.Speed(frame);
  if (step.speed2 > 0.0)
    return true;
  step = given;
  return false;
}

// The tangential coefficient carried across the exit side, and the squared perpendicular speed as
// computed: rounding makes it a little negative where the step runs along the side.
inline double RawCrossing(const Frame& frame, const Step& step, double& tau)
{
  double length2 = 0.0;
  switch (step.exitSide)
  {
  case 0:
    length2 = frame.a;
    tau = (step.dv * frame.b + step.du * frame.a) / frame.DivisorA();
    break;
  case 1:
    length2 = frame.a + frame.c - 2.0 * frame.b;
    tau = length2 > 0.0 ? ((frame.c - frame.b) * step.dv + (frame.b - frame.a) * step.du) / length2 : 0.0;
    break;
  default:
    length2 = frame.c;
    tau = -(step.du * frame.b + step.dv * frame.c) / frame.DivisorC();
    break;
  }
  return step.speed2 - tau * tau * length2;
}

// The tangential coefficient and squared perpendicular speed carried across the exit side.
inline void Crossing(const Frame& frame, const Step& step, double& tau, double& pi2)
{
  pi2 = std::max(0.0, RawCrossing(frame, step, tau));
}

// The direction in the triangle entered through side `entry`, making the same angle with the edge.
inline bool Continuation(const Frame& frame, int entry, double tau, double pi2, Step& step)
{
  switch (entry)
  {
  case 0:
  {
    const double d = frame.c - frame.b * frame.b / frame.DivisorA();
    if (d + 1.0 == 1.0 || d < 0.0)
      return false;
    step.dv = std::sqrt(pi2 / d);
    step.du = -step.dv * frame.b / frame.DivisorA() - tau;
    break;
  }
  case 1:
  {
    const double denominator = frame.a + frame.c - 2.0 * frame.b;
    if (denominator + 1.0 == 1.0)
      return false;
    const double alpha = (frame.b - frame.a) / denominator;
    const double beta = -1.0 - alpha;
    const double d = alpha * alpha * frame.c + beta * beta * frame.a + 2.0 * alpha * beta * frame.b;
    if (d + 1.0 == 1.0 || d < 0.0)
      return false;
    const double lambda = std::sqrt(pi2 / d);
    step.du = lambda * beta + tau;
    step.dv = lambda * alpha - tau;
    break;
  }
  default:
  {
    const double d = frame.a - frame.b * frame.b / frame.DivisorC();
    if (d + 1.0 == 1.0 || d < 0.0)
      return false;
    step.du = std::sqrt(pi2 / d);
    step.dv = tau - step.du * frame.b / frame.DivisorC();
    break;
  }
  }
  step.Speed(frame);
  return true;
}

// The local coordinates of corner index of a triangle.
inline void Corner(int index, double& u, double& v)
{
  u = index == 1 ? 1.0 : 0.0;
  v = index == 2 ? 1.0 : 0.0;
}
}  // namespace VyrQelTessStepping
