// How an edge turns: the angle of its polyline at a point, the turning of its CAD edge, and the opening
// of the material around one of its vertices.
#include "VyrQelTopEdge.h"

#include "VyrMathPoint.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopVertex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kNarrowShare = 0.1;  // of the length: the widest half-width of a narrow angle
constexpr int kTurningSteps = 6;      // the CAD edge is looked at in this many steps

// The cosine of the angle between u and v; false when one of them is null.
bool Cosine(const double* u, const double* v, double& cosine)
{
  const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (lu == 0.0 || lv == 0.0)
    return false;
  cosine = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (lu * lv);
  return true;
}

// How much the direction turns at b between a -> b and b -> c, in radians.
double TurnAt(const double* a, const double* b, const double* c)
{
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
  double cosine = 1.0;
  if (!Cosine(u, v, cosine) || cosine >= 1.0)
    return 0.0;
  return std::acos(std::max(-1.0, cosine));
}
}  // namespace

double VyrQelTopEdge::GetAngleAround(VyrQelTopVertex* vertex, double tolerance) const
{
  VyrQelTopVertex* current = vertex ? vertex->GetCurrentVertex() : nullptr;
  if (!current || GetDegree(0) != 2 || GetNumberOfEdgeUse() != 2)
    return -1.0;
  if (current->GetDegree(0) <= 2)
    return kTwoPi;
  VyrQelTopEdgeUse* first = _FirstUse;
  VyrQelTopEdgeUse* second = first->GetNextRadial();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  first->GetCurrentVertices(start, end);
  // The uses that come into and leave the vertex once this edge is gone: before one side, after the other.
  VyrQelTopEdgeUse* before = nullptr;
  VyrQelTopEdgeUse* after = nullptr;
  const auto previousOf = [](VyrQelTopEdgeUse* use) {
    return use->GetContour() ? use->GetContour()->GetPrevComponent(use) : nullptr;
  };
  const auto nextOf = [](VyrQelTopEdgeUse* use) {
    return use->GetContour() ? use->GetContour()->GetNextComponent(use) : nullptr;
  };
  if (start == current)
  {
    before = previousOf(first);
    after = nextOf(second);
  }
  else if (end == current)
  {
    before = previousOf(second);
    after = nextOf(first);
  }
  else
    return -1.0;
  if (!before || !after)
    return -1.0;
  return before->GetOrientedAngle(vertex, after, tolerance);
}

double VyrQelTopEdge::GetAngleOnTess(double abscissa, double halfWidth, unsigned char wide) const
{
  const double length = GetLengthOnTess();
  if (!_CurveOnSupport || length + 1.0 == 1.0 || abscissa <= DBL_EPSILON || abscissa >= length - DBL_EPSILON ||
      halfWidth < DBL_EPSILON)
    return -1.0;
  const double widest = std::min(wide ? length : kNarrowShare * length, halfWidth);
  const double half = std::min({widest, abscissa, length - abscissa});
  double p[3];
  double q[3];
  double r[3];
  int segment = 0;
  _CurveOnSupport->GetCoorOnTess(std::clamp(abscissa - half, 0.0, length), segment, p);
  _CurveOnSupport->GetCoorOnTess(abscissa, segment, q);
  _CurveOnSupport->GetCoorOnTess(std::clamp(abscissa + half, 0.0, length), segment, r);
  const double toP[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
  const double toR[3] = {r[0] - q[0], r[1] - q[1], r[2] - q[2]};
  double cosine = 0.0;
  if (!Cosine(toP, toR, cosine))
    return -1.0;
  return std::acos(std::clamp(cosine, -1.0, 1.0));
}

double VyrQelTopEdge::GetTurningAngleUseGeom(double minimumSquaredDistance) const
{
  const double closest = std::sqrt(std::max(0.0, minimumSquaredDistance));
  const auto at = [this](int i, double* xyz) {
    return SUCCEEDED(LocatePointUseGeometry(static_cast<double>(i) / kTurningSteps, xyz));
  };
  double previous[3];
  double current[3];
  double next[3];
  if (!at(0, previous) || !at(1, current) || !at(2, next))
    return 0.0;
  int index = 2;  // of the next point
  double sum = 0.0;
  double last = 0.0;
  int turns = 0;
  for (;;)
  {
    if (VyrMathPoint(previous).DistanceTo(current) < closest)
      std::copy(next, next + 3, current);  // the current point is dropped
    else if (VyrMathPoint(current).DistanceTo(next) >= closest)
    {
      const double turn = TurnAt(previous, current, next);
      sum += turns == 0 ? 1.5 * turn : turn;
      last = turn;
      ++turns;
      std::copy(current, current + 3, previous);
      std::copy(next, next + 3, current);
    }
    // Otherwise the next point is too near: a farther one is taken.
    if (index == kTurningSteps)
      break;
    if (!at(++index, next))
      return 0.5 * sum;
  }
  return sum + 0.5 * last;
}
