// The moves and paths of the 2D point on support: the position between two points, a displacement
// along the support, distances and paths to another point, and the projection onto the geometry.
#include "VyrQel2DPointOnSupport.h"

#include "VyrFace.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupportLocal.h"
#include "VyrQelCUV.h"
#include "VyrQelMath.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrSurEvalCommand.h"
#include "VyrSurEvalLocal.h"
#include "VyrSurLimits.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace VyrQel2DPointOnSupportLocal;

namespace
{
// Distance to the surface below which the Newton steps stop at once.
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr int kNewtonSteps = 20;
}  // namespace

// -- Moves and paths -----------------------------------------------------------------------------------

int VyrQel2DPointOnSupport::PositionBetween(const VyrQelPointOnSupport* p1, const VyrQelPointOnSupport* p2,
                                            double ratio, int)
{
  const VyrQel2DPointOnSupport* first = As2D(p1);
  const VyrQel2DPointOnSupport* second = As2D(p2);
  if (!first || !second)
    return 0;
  VyrQelTessSupport* support = first->GetSupport();
  if (!support)
    return 0;
  const VyrMathVector a = ToVector(first->GetCoordinates());
  const VyrMathVector b = ToVector(second->GetCoordinates());
  const VyrMathVector target = a + ratio * (b - a);
  // a and b were copied beforehand, so p1 or p2 may be this very point.
  VyrQelPointOnSupport::SetCoordinates(target.Data());
  VyrQelTessCoordinates c1{first->_u, first->_v, first->_triangle};
  VyrQelTessCoordinates c2{second->_u, second->_v, second->_triangle};
  // How evenly the located point divides the segment; 1 when exactly at the ratio.
  auto balance = [&]() {
    const VyrMathVector here = ToVector(GetCoordinates());
    // Each distance is weighted by the other share, so both products agree at the exact ratio.
    // With ratio 0.25 and ends 8 apart, distances 2 and 6 give 1.5 and 1.5, a balance of 1;
    // distances 4 and 4 give 3 and 1, a balance of 0.33.
    const double d1 = (a - here).Norm() * (1.0 - ratio);
    const double d2 = (b - here).Norm() * ratio;
    const double largest = std::max(d1, d2);
    // The test on largest avoids dividing by zero when both products vanish, as when the two ends
    // coincide.
    return largest > 0.0 ? std::min(d1, d2) / largest : 1.0;
  };
  if (FindPosition(support, &c1))
  {
    SetTessCoordinates(c1);
    _projected = 0;
    LocateOnSupport(nullptr, 1);
    const double q1 = balance();
    // Below 0.9 the search from the first end probably stopped in the wrong place, for instance on
    // another fold of the support, so the second end gets a try.
    if (q1 < 0.9)
    {
      const VyrQel2DPointOnSupport saved(*this);
      if (FindPosition(support, &c2))
      {
        SetTessCoordinates(c2);
        // The first search moved the coordinates to the place it found, so the target has to be
        // restored before searching again.
        VyrQelPointOnSupport::SetCoordinates(target.Data());
        LocateOnSupport(nullptr, 1);
        // The first result comes back only if it was strictly better; on a tie the second stays.
        if (q1 > balance())
          *this = saved;
      }
    }
    return 1;
  }
  if (FindPosition(support, &c2))
  {
    SetTessCoordinates(c2);
    _projected = 0;
    LocateOnSupport(nullptr, 1);
    return 1;
  }
  // Neither end has a usable place, so the search runs on the support this point already has. If
  // that fails too, the coordinates stay at the target and the location as it was.
  if (VyrQelTessSupport* own = GetSupport())
  {
    VyrQelTessCoordinates location = SearchStart();
    double found[3] = {0.0, 0.0, 0.0};
    if (own->GetLocalCoordinates(target.Data(), &location, nullptr, 0, found, 0) < kLargest)
      TakeLocation(location, found, true);
  }
  return 1;
}

// Moves the point along the support and returns the length reported by the support, or 0 without a
// support, in which case sag is not written.
double VyrQel2DPointOnSupport::Displace(const double vector[3], double distance, double* sag,
                                        VyrQelPointOnSupport::DistanceMode mode)
{
  VyrQelTessSupport* support = GetSupport();
  if (!support)
    return 0.0;
  _projected = 0;
  VyrQelTessCoordinates location{_u, _v, _triangle};
  const double done = support->Displace(&location, vector, distance, mode == 1 ? 1 : 0);
  if (sag)
    *sag = support->GetSag();
  SetTessCoordinates(location);
  // The coordinates are recomputed from the new location so that both describe the same place.
  double position[3] = {0.0, 0.0, 0.0};
  support->GetGlobalCoordinates(&location, position);
  VyrQelPointOnSupport::SetCoordinates(position);
  return done;
}

// Gives the length of the path on the support, not the straight distance. On failure distance and
// sag are left untouched.
HRESULT VyrQel2DPointOnSupport::ComputeDistance(const VyrQelPointOnSupport* other, double& distance,
                                                double* sag) const
{
  const VyrQel2DPointOnSupport* end = As2D(other);
  if (!end)
    return E_INVALIDARG;
  VyrQelTessSupport* support = GetSupport();
  if (!support || !end->_triangle)
    return VYR_FAIL("no support, or the other point has no triangle");
  const VyrQelTessCoordinates start{_u, _v, _triangle};
  const VyrQelTessCoordinates finish{end->_u, end->_v, end->_triangle};
  int count = 0;
  VyrQelTessCoordinates* points = nullptr;
  double length = 0.0;
  if (support->ComputePath(&start, &finish, count, points, &length) == 0)
    return VYR_FAIL("no path on the support between the two points");
  distance = length;
  if (sag)
    *sag = support->GetSag();
  return S_OK;
}

// Turns the path found by the support into a new curve, which the caller must give back with
// Release. Null means a bad argument, no support or no path.
VyrQelTessCurve* VyrQel2DPointOnSupport::ComputePath(const VyrQel2DPointOnSupport* end, double* sag) const
{
  if (!end)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid EnPoint argument\"", E_FAIL);
    return nullptr;
  }
  VyrQelTessSupport* support = GetSupport();
  if (!support)
    return nullptr;
  if (!end->_triangle)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid _Tria for EndPoint argument\"", E_FAIL);
    return nullptr;
  }
  const VyrQelTessCoordinates start{_u, _v, _triangle};
  const VyrQelTessCoordinates finish{end->_u, end->_v, end->_triangle};
  int count = 0;
  VyrQelTessCoordinates* points = nullptr;
  if (support->ComputePath(&start, &finish, count, points, nullptr) == 0 || count <= 0)
  {
    // Written when the path search fails; the earlier returns leave sag as it was.
    if (sag)
      *sag = kLargest;
    return nullptr;
  }
  if (sag)
    *sag = support->GetSag();
  auto* coordinates = new float[static_cast<std::size_t>(4 * count)];
  auto** triangles = new VyrQelTessTriangle*[static_cast<std::size_t>(count)];
  for (int i = 0; i < count; ++i)
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    support->GetGlobalCoordinates(&points[i], xyz);
    // Coordinates are packed as x, y, z per point: point 2 fills entries 6, 7 and 8. They are
    // narrowed to float here.
    for (int k = 0; k < 3; ++k)
      coordinates[3 * i + k] = static_cast<float>(xyz[k]);
    triangles[i] = points[i].triangle;
  }
  return new VyrQelTessCurve(count, coordinates, triangles);
}

// The path found can depend on the end it starts from, so both directions are computed and the
// shorter is kept, running from this point to end. sag goes with the curve returned, and the
// caller releases that curve.
VyrQelTessCurve* VyrQel2DPointOnSupport::ComputeSymetricPath(const VyrQel2DPointOnSupport* end, double* sag) const
{
  if (!end)
  {
    VyrQelTraceServices::QelLogError(kSource, __LINE__, "\"Invalid EnPoint argument\"", E_FAIL);
    return nullptr;
  }
  double s1 = 0.0;
  double s2 = 0.0;
  VyrQelTessCurve* forward = ComputePath(end, &s1);
  VyrQelTessCurve* backward = end->ComputePath(this, &s2);
  if (!backward)
  {
    // Without a backward path the forward one is returned as it is, which may be null.
    if (sag)
      *sag = s1;
    return forward;
  }
  const int reverse = -1;
  // The orientation -1 turns the curve round, so that it can stand in for the forward one.
  // backward is released only once the new curve has been built from it.
  VyrQelTessCurve* reversed = new VyrQelTessCurve(1, &backward, &reverse);
  backward->Release();
  if (!forward)
  {
    if (sag)
      *sag = s2;
    return reversed;
  }
  // The longer curve is released. Equal lengths keep the reversed one.
  if (reversed->GetLength(-1) > forward->GetLength(-1))
  {
    if (sag)
      *sag = s1;
    reversed->Release();
    return forward;
  }
  if (sag)
    *sag = s2;
  forward->Release();
  return reversed;
}

// Moves the coordinates from the tessellation onto the CAD surface: first by damped Newton steps,
// then by the support's own point-to-surface search if their result is refused. The triangle, _u
// and _v stay as they are. S_FALSE means nothing was done, because the point was already marked or
// the support lies outside the geometry.
HRESULT VyrQel2DPointOnSupport::ProjectOnGeometry(double maxDistance, VyrQelCUV* cuv)
{
  VyrQelTessSupport* support = GetSupport();
  if ((support && support->IsOutsideGeometry()) || _projected)
    return S_FALSE;
  // Marked before any check, so that a failed projection is not tried again.
  _projected = 1;
  if (maxDistance < 0.0)
    return E_INVALIDARG;
  VyrQelTessFace* face = GetTessFace();
  if (_u == -1.0 || !_triangle || !face || !face->HasCadFace() || !support)
    return VYR_FAIL("the point is not located, or its face has no CAD face or support");
  VyrFace* cadFace = face->GetFace(false);
  VyrSurface* surface = cadFace ? cadFace->GetSurface() : nullptr;
  if (!surface || !_triangle->nodes[0] || !_triangle->nodes[1] || !_triangle->nodes[2])
    return VYR_FAIL("the CAD face has no surface, or the triangle lacks a node");
  const double tolerance = support->GetDiscretisationSag();
  // Set ahead of the projection, so cell is filled even if the projection fails; uv is written on
  // success only.
  if (cuv)
    cuv->cell = cadFace;

  // The point in the body's frame.
  double local[3] = {GetCoordinates()[0], GetCoordinates()[1], GetCoordinates()[2]};
  // The surface is evaluated in the body's own frame, so the point is brought there first; without
  // a transformation the two frames are the same.
  if (const VyrMathTransformation* inverse = support->GetTransformationInverse())
    inverse->ApplyToPoint(GetCoordinates(), local);
  const VyrMathVector p = ToVector(local);
  double su = 0.0;
  double sv = 0.0;
  SurfaceParameters(_triangle, _u, _v, su, sv);

  // Newton steps on the surface from the parameters of the location.
  double previous = 1e50;
  double last = 1e50;
  double best = kLargest;
  VyrMathVector bestPoint;
  double bestU = su;
  double bestV = sv;
  int steps = 0;
  bool hasBest = false;
  while (steps < kNewtonSteps)
  {
    VyrSurEvalLocal eval;
    surface->Eval(VyrSurParam(su, sv, surface), VyrSurEvalCommand::EvalFirstDerivative, eval);
    const VyrMathVector q(eval.point);
    const double d = (p - q).Norm();
    last = d;
    // The best point is recorded before any stop, so that an exact start is kept as found.
    if (!hasBest || d < best)
    {
      best = d;
      bestPoint = q;
      bestU = su;
      bestV = sv;
      hasBest = true;
    }
    // A growing distance means the last step overshot; the best point recorded above is the one
    // that counts.
    if (d < kEpsilon || d > previous)
      break;
    // Stops when a step gains less than 0.1 percent: from 2.0 to 1.999 the gain is 0.0005. On the
    // first pass previous is 1e50, so the test cannot trigger.
    if ((previous - d) / previous < 0.001)
      break;
    previous = d;
    VyrMathVector tu(eval.du);
    VyrMathVector tv(eval.dv);
    tu.Normalize();
    tv.Normalize();
    VyrMathVector normal = tu ^ tv;
    normal.Normalize();
    VyrMathVector r = p - q;
    // Only the part of the offset that lies in the tangent plane can be reduced by moving the
    // parameters.
    r = r - (r * normal) * normal;
    const double a = r * tu;
    const double b = r * tv;
    const double c = tu * tv;
    // For unit tangents the squared cross product equals 1 - c*c, the determinant of the system
    // that splits r along tu and tv. With a = 1, b = 0.5 and c = 0.5 it is 0.75, the full steps
    // are 1 and 0, and half of each is applied: su grows by 0.5.
    const double determinant = (tu ^ tv).SquareNorm();
    // The tangents are nearly parallel or vanish, so the division below would blow up.
    if (determinant < 1e-24)
    {
      previous = d;
      break;
    }
    // The modeller scales face parameters close to arc length, so a length is a parameter step.
    su += 0.5 * (a - c * b) / determinant;
    sv += 0.5 * (b - c * a) / determinant;
    ++steps;
  }
  // Refused when no real limit was set (1e100 or more) and the steps stopped early at 1 percent of
  // the discretisation sag or farther, or when the last two distances both reach maxDistance. With
  // a sag of 0.1 and no limit, ending at 0.002 is refused, since 0.002 >= 0.001.
  const bool refused = (maxDistance >= 1e100 && steps < kNewtonSteps && last >= 0.01 * tolerance) ||
                       (maxDistance <= last && maxDistance <= previous);
  if (refused)
  {
    VyrSurLimits limits;
    cadFace->GetLimits(limits);
    double closest[3] = {0.0, 0.0, 0.0};
    double distance = kLargest;
    // The best Newton parameters give the search its starting point, and the limits of the CAD
    // face are passed along with them.
    VyrSurParam initial(bestU, bestV, surface);
    VyrQelUV parameters{0.0, 0.0};
    double limit = maxDistance;
    if (FAILED(support->DistancePointSurface(VyrMathPoint(GetCoordinates()[0], GetCoordinates()[1],
                                                          GetCoordinates()[2]),
                                             surface, closest, distance, &limit, &initial, &limits,
                                             cuv ? &parameters : nullptr)) ||
        distance >= maxDistance)
      return VYR_FAIL("the point does not project on the surface within the distance");
    if (cuv)
      cuv->uv = parameters;
    VyrQelPointOnSupport::SetCoordinates(closest);
    return S_OK;
  }
  double global[3];
  bestPoint.GetCoord(global);
  // bestPoint is in the body's frame and has to be placed back into the global one before it is
  // stored.
  if (const VyrMathTransformation* placement = support->GetTransformation())
  {
    double local2[3];
    bestPoint.GetCoord(local2);
    placement->ApplyToPoint(local2, global);
  }
  if (cuv)
    cuv->uv = {bestU, bestV};
  VyrQelPointOnSupport::SetCoordinates(global);
  return S_OK;
}
