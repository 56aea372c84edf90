// Displacement of a location over the support, the straightest path between two locations with the
// path work store that records every location visited, and a position between two locations. The
// walk of the path is in VyrQelTessSupportPathWalk.cpp.
#include "VyrQelTessSupport.h"

#include "VyrQelTessFace.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTessTriangleFrame.h"
#include "VyrQelTessTriangleStep.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelGeomSupportPath";
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr int kTinyStepLimit = 500000;
constexpr double kNearNode = 0.001;  // of a side: where a step meets it this near an end, it is at the node

using Frame = VyrQelTessTriangleFrame;

VyrMathVector ToVector(const double p[3])
{
  return VyrMathVector(p[0], p[1], p[2]);
}

bool IsCurrent(const VyrQelTessTriangle* triangle)
{
  return triangle && triangle->face && triangle->face->IsActive();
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
using VyrQelTessStepping::Crossing;
using VyrQelTessStepping::LayAlongBorder;
using VyrQelTessStepping::LeavesByATrace;
using VyrQelTessStepping::Step;

// Gives the step the speed the displacement keeps.
void KeepSpeed(double speed, Step& step)
{
  if (step.speed2 <= 0.0)
    return;
  const double scale = speed / std::sqrt(step.speed2);
  step.du *= scale;
  step.dv *= scale;
  step.speed2 = speed * speed;
}

// The location of the crossing point in the neighbour entered: weight q at the first node of the
// exit side and 1 - q at its second, both found in the neighbour by number; returns the entry side.
// sameWay tells a neighbour that runs along the edge the same way (the two triangles have opposite
// orientations): its side then goes from the first node to the second. For a consistently oriented
// neighbour this is the usual entry: side 2 at (0, 1 - q) when its node 0 is the first node, side 0 at
// (q, 0) when its node 1 is, side 1 at (1 - q, q) otherwise.
int Enter(const VyrQelTessTriangle* from, int exitSide, double q, const VyrQelTessTriangle* next, double& u,
          double& v, bool& sameWay)
{
  const int first = from->nodes[exitSide]->number;
  const int second = from->nodes[(exitSide + 1) % 3]->number;
  int atFirst = -1;
  int atSecond = -1;
  for (int k = 0; k < 3; ++k)
  {
    if (next->nodes[k]->number == first)
      atFirst = k;
    else if (next->nodes[k]->number == second)
      atSecond = k;
  }
  sameWay = false;
  if (atFirst < 0 || atSecond < 0)
  {
    // The neighbour does not hold both ends: place the point by the first node alone.
    if (atFirst == 0)
    {
      u = 0.0;
      v = 1.0 - q;
      return 2;
    }
    if (atFirst == 1)
    {
      u = q;
      v = 0.0;
      return 0;
    }
    u = 1.0 - q;
    v = q;
    return 1;
  }
  double weights[3] = {0.0, 0.0, 0.0};
  weights[atFirst] = q;
  weights[atSecond] = 1.0 - q;
  u = weights[1];
  v = weights[2];
  sameWay = atSecond == (atFirst + 1) % 3;
  return sameWay ? atFirst : atSecond;
}

}  // namespace

// -- Displacement -----------------------------------------------------------------------------------------

double VyrQelTessSupport::Displace(VyrQelTessCoordinates* location, const double vector[3], double distance,
                                   int mode)
{
  if (!location)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid arguments\"", E_FAIL);
    return 0.0;
  }
  if (!location->triangle)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid triangle\"", E_FAIL);
    return 0.0;
  }
  _numberOfPathPoints = 0;
  double remaining = distance;
  VyrQelTessCoordinates current = *location;
  VyrMathVector direction = ToVector(vector);
  bool fromVector = true;
  bool slid = false;
  VyrQelTessCoordinates savedSlide{0.0, 0.0, nullptr};
  int tinySteps = 0;
  Step step;
  double speed = 0.0;
  double tau = 0.0;
  double pi2 = 0.0;
  int entrySide = -1;

  while (remaining > 0.0)
  {
    if (AddPoint(current.triangle, current.u, current.v) != 0 || tinySteps > kTinyStepLimit)
    {
      if (VyrTrace* print = Print())
        print->TraPrint("VyrQelTessSupport::Displace : potentiel CPU loop detected Distance = %f\n", remaining);
      *location = current;
      return distance - remaining;
    }
    VyrQelTessTriangle* triangle = current.triangle;
    if (!HasNodes(triangle))
      break;
    const Frame frame(triangle, Frame::Degenerate::Small);
    if (fromVector)
    {
      step.Direction(frame, direction);
      speed = std::sqrt(step.speed2);
      if (speed == 0.0)
        break;
      fromVector = false;
    }
    else if (entrySide >= 0)
    {
      if (!Continuation(frame, entrySide, tau, pi2, step))
        break;
      // The continuation keeps the speed of the step.
      KeepSpeed(speed, step);
    }
    // A move along a free side the location lies on, that rounding of the nodes turns out across it by
    // a trace, would leave there at no length and stop: it is laid onto the side, at the same speed.
    if (LayAlongBorder(frame, triangle, current.u, current.v, step))
      KeepSpeed(speed, step);
    step.Border(current.u, current.v);
    const double length = step.tMax * speed;
    if (length >= remaining || step.exitSide < 0)
    {
      current.u += remaining / speed * step.du;
      current.v += remaining / speed * step.dv;
      remaining = 0.0;
      break;
    }
    remaining -= length;
    if (step.tMax < kEpsilon)
      ++tinySteps;
    Crossing(frame, step, tau, pi2);
    int code = -1;
    VyrQelTessTriangle* next = triangle->GetNextActiveInAdjacency(step.exitSide, &code);
    if (next && HasNodes(next))
    {
      double u = 0.0;
      double v = 0.0;
      bool sameWay = false;
      entrySide = Enter(triangle, step.exitSide, step.q, next, u, v, sameWay);
      // The continuation turns the tangential part round for a neighbour that runs the edge the
      // other way; one that runs it the same way keeps it as it is.
      if (sameWay)
        tau = -tau;
      current = {u, v, next};
      savedSlide.triangle = nullptr;
      if (step.tMax > 0.0)
        slid = false;
      continue;
    }

    // A free side: slide along the boundary to its nearer node, once between interior steps.
    const int exitSide = step.exitSide;
    // The step has reached the border: what it travelled is counted, so the location stands there.
    const VyrQelTessCoordinates border{current.u + step.tMax * step.du, current.v + step.tMax * step.dv,
                                       triangle};
    // A move that grazes the free side in its middle, by no more than the rounding of a straight
    // border, goes on from the point where it met the side: it is laid along the side from there.
    if (step.tMax > 0.0 && step.q >= kNearNode && step.q <= 1.0 - kNearNode && LeavesByATrace(frame, step, exitSide))
    {
      current = border;
      entrySide = -1;
      continue;
    }
    const VyrMathVector sideVector =
      triangle->nodes[(exitSide + 1) % 3]->Position() - triangle->nodes[exitSide]->Position();
    const bool towardsFirst = step.q >= 0.5;
    const int node = towardsFirst ? exitSide : (exitSide + 1) % 3;
    const double slide = (towardsFirst ? 1.0 - step.q : step.q) * sideVector.Norm();
    const int turning = towardsFirst ? 1 : -1;
    if (remaining <= slide || slide >= 0.05 * distance || slid)
    {
      // The displacement stops at the border, or where the last slide started.
      current = mode != 0 && savedSlide.triangle ? savedSlide : border;
      break;
    }
    if (mode != 0)
      savedSlide = border;
    slid = true;
    int nextSide = 0;
    VyrQelTessTriangle* boundary = GetNextTriangleOnBoundary(triangle, exitSide + 1, nextSide, turning, nullptr);
    if (!boundary)
    {
      current = border;
      break;
    }
    direction = step.du * frame.e1 + step.dv * frame.e2;
    const int number = triangle->nodes[node]->number;
    int corner = 0;
    for (int k = 0; k < 3; ++k)
      if (boundary->nodes[k] && boundary->nodes[k]->number == number)
        corner = k;
    double u = 0.0;
    double v = 0.0;
    Corner(corner, u, v);
    current = {u, v, boundary};
    remaining -= slide;
    fromVector = true;
    entrySide = -1;
  }
  AddPoint(current.triangle, current.u, current.v);
  *location = current;
  return distance - remaining;
}

double VyrQelTessSupport::GetSag()
{
  if (_numberOfPathPoints < 3)
    return 0.0;
  double first[3] = {0.0, 0.0, 0.0};
  double last[3] = {0.0, 0.0, 0.0};
  GetGlobalCoordinates(&_pathLocations[0], first);
  GetGlobalCoordinates(&_pathLocations[_numberOfPathPoints - 1], last);
  const VyrMathVector p = ToVector(first);
  const VyrMathVector chord = ToVector(last) - p;
  const double length = chord.Norm();
  if (length < kEpsilon)
    return 0.0;
  const VyrMathVector unit = chord / length;
  double sag = 0.0;
  for (int i = 1; i + 1 < _numberOfPathPoints; ++i)
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    GetGlobalCoordinates(&_pathLocations[i], xyz);
    const VyrMathVector d = ToVector(xyz) - p;
    sag = std::max(sag, (d - (d * unit) * unit).Norm());
  }
  return sag;
}

// -- Paths --------------------------------------------------------------------------------------------------

int VyrQelTessSupport::ComputePath(const VyrQelTessCoordinates* start, const VyrQelTessCoordinates* end,
                                   int& count, VyrQelTessCoordinates*& points, double* length)
{
  if (!start || !end)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid arguments\"", E_FAIL);
    return 0;
  }
  if (length)
    *length = 0.0;
  _numberOfPathPoints = 0;
  count = 0;
  points = _pathLocations;
  if (!start->triangle || !end->triangle)
    return 0;
  VyrQelTessCoordinates from = *start;
  VyrQelTessCoordinates to = *end;
  if (!IsCurrent(from.triangle))
  {
    FindAllowablePosition(&from);
    if (!from.triangle)
    {
      if (VyrTrace* print = Print())
        print->TraPrint("*** pb positionnement 1 compute path ***\n");
      count = _numberOfPathPoints;
      return 0;
    }
  }
  if (!IsCurrent(to.triangle))
  {
    FindAllowablePosition(&to);
    if (!to.triangle)
    {
      if (VyrTrace* print = Print())
        print->TraPrint("*** pb positionnement 2 compute path ***\n");
      count = _numberOfPathPoints;
      return 0;
    }
  }
  AddPoint(from.triangle, from.u, from.v);
  double g0[3] = {0.0, 0.0, 0.0};
  double g1[3] = {0.0, 0.0, 0.0};
  GetGlobalCoordinates(&from, g0);
  GetGlobalCoordinates(&to, g1);
  VyrQelTessCoordinates seated = from;
  if (FindBetterPosition(&seated, g1, 1))
  {
    GetGlobalCoordinates(&seated, g0);
    AddPoint(seated.triangle, seated.u, seated.v);
  }
  VyrQelTessCoordinates arrival = to;
  const int reseatedEnd = FindBetterPosition(&arrival, g0, 1);
  if (reseatedEnd == 1)
    GetGlobalCoordinates(&arrival, g1);
  const double scale = VyrTolerance::ConvertScaleCategoryToScale(_scaleCategory);
  const int result = ComputePathInternal(&seated, g0, &arrival, g1, length, 0, 0, scale);
  // The end as the caller gave it, once moved onto a current face: a path never ends on a triangle
  // that is no longer current.
  if (result == 1 && reseatedEnd == 1)
    AddPoint(to.triangle, to.u, to.v);
  count = _numberOfPathPoints;
  points = _pathLocations;
  return result;
}

int VyrQelTessSupport::PositionBetween(const VyrQelTessCoordinates* a, const VyrQelTessCoordinates* b,
                                       double ratio, VyrQelTessCoordinates* result)
{
  if (!a || !b || !result)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid arguments\"", E_FAIL);
    return 0;
  }
  int count = 0;
  VyrQelTessCoordinates* points = nullptr;
  if (!ComputePath(a, b, count, points, nullptr))
  {
    if (!ComputePath(b, a, count, points, nullptr))
      return 0;
    ratio = 1.0 - ratio;
  }
  if (count < 2)
    return 1;
  std::vector<VyrMathVector> globals(static_cast<std::size_t>(count));
  double total = 0.0;
  for (int i = 0; i < count; ++i)
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    GetGlobalCoordinates(&points[i], xyz);
    globals[static_cast<std::size_t>(i)] = ToVector(xyz);
    if (i > 0)
      total += (globals[static_cast<std::size_t>(i)] - globals[static_cast<std::size_t>(i - 1)]).Norm();
  }
  double remaining = total * ratio;
  for (int i = 1; i < count; ++i)
  {
    const VyrMathVector from = globals[static_cast<std::size_t>(i - 1)];
    const VyrMathVector to = globals[static_cast<std::size_t>(i)];
    const double segment = (to - from).Norm();
    if (i == count - 1)
      remaining = std::min(remaining, segment);
    if (remaining <= segment)
    {
      const VyrMathVector at = segment > 0.0 ? from + (remaining / segment) * (to - from) : from;
      VyrQelTessCoordinates found = points[i - 1];
      double projection[3] = {0.0, 0.0, 0.0};
      GetLocalCoordinates(at.Data(), &found, nullptr, 0, projection, 0);
      *result = found;
      break;
    }
    remaining -= segment;
  }
  return 1;
}
