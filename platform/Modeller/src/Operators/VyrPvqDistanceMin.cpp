/*
 * Computes the smallest distance from a point to a curve, from a point to a surface and between
 * two curves, along with the points and parameters where it is reached. The create functions at
 * the end check the geometry and build one operator, whose Run then does the search on Open
 * CASCADE curves and surfaces. Run returns 0 both when it finds a minimum and when nothing
 * qualifies within the maximum, so a caller has to look at the found flag too. A return of 1 means
 * that Open CASCADE raised a Standard_Failure.
 */
#include "VyrPvqDistanceMinCrvCrv.h"
#include "VyrPvqDistanceMinPtCrv.h"
#include "VyrPvqDistanceMinPtSur.h"

#include "VyrCellShape.h"
#include "VyrCurve.h"
#include "VyrMathPoint.h"
#include "VyrSurface.h"

#include <Extrema_ExtCC.hxx>
#include <Extrema_ExtPC.hxx>
#include <Extrema_GenLocateExtPS.hxx>
#include <Extrema_POnSurf.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Standard_Failure.hxx>
#include <algorithm>
#include <cmath>

namespace
{
void Copy(const gp_Pnt& from, std::array<double, 3>& to) { to = {from.X(), from.Y(), from.Z()}; }

// The curve's interval within the limits, or its own when none are set.
void Interval(const VyrCurve& curve, const VyrCrvLimits& limits, double& low, double& high)
{
  // Limits that are set replace the curve's own interval outright; they are not intersected with
  // it.
  if (!limits.IsEmpty())
  {
    low = limits.GetLowParam();
    high = limits.GetHighParam();
    return;
  }
  VyrCrvLimits own;
  curve.GetLimits(own);
  low = own.GetLowParam();
  high = own.GetHighParam();
}
}  // namespace

VyrPvqDistanceMinPtCrv::VyrPvqDistanceMinPtCrv(const VyrCurve& curve, const double point[3]) : _curve(curve)
{
  // The coordinates are copied, so the caller's array need not outlive the constructor.
  for (int i = 0; i < 3; ++i)
    _point[i] = point[i];
}

int VyrPvqDistanceMinPtCrv::Run()
{
  // Only the flag is reset: after a run that finds nothing, the distance, parameter and points
  // still hold the values of an earlier run.
  _found = false;
  try
  {
    double low = 0.0, high = 0.0;
    Interval(_curve, _limits, low, high);
    const Handle(Geom_Curve)& curve = _curve.GetGeometry().curve;
    GeomAdaptor_Curve adaptor(curve, low, high);
    const gp_Pnt point(_point[0], _point[1], _point[2]);
    // Every extremum inside, and both ends: the nearest of them is the minimum on the interval.
    double best = point.Distance(curve->Value(low)), bestT = low;
    // The strict comparison keeps the low end on a tie, as on a closed curve whose two ends
    // coincide.
    if (point.Distance(curve->Value(high)) < best)
    {
      best = point.Distance(curve->Value(high));
      bestT = high;
    }
    // This search yields feet of perpendiculars within low and high. For a segment along X from 0
    // to 10 and a point at x = 12 on the same line there is none, and the high end stands with
    // distance 2.
    Extrema_ExtPC extrema(point, adaptor);
    if (extrema.IsDone())
      for (int i = 1; i <= extrema.NbExt(); ++i)
        if (extrema.IsMin(i) && std::sqrt(extrema.SquareDistance(i)) < best)
        {
          best = std::sqrt(extrema.SquareDistance(i));
          bestT = extrema.Point(i).Parameter();
        }
    // Too far is a normal outcome, not an error; a distance equal to the maximum still counts as
    // found.
    if (best > _maximum)
      return 0;
    _found = true;
    _distance = best;
    _result = VyrCrvParam(bestT, &_curve);
    Copy(curve->Value(bestT), _first);
    _second = {_point[0], _point[1], _point[2]};
    return 0;
  }
  catch (const Standard_Failure&)
  {
    return 1;
  }
}

VyrPvqDistanceMinPtSur::VyrPvqDistanceMinPtSur(const VyrSurface& surface, const double point[3])
    : _surface(surface)
{
  for (int i = 0; i < 3; ++i)
    _point[i] = point[i];
}

namespace
{
// The nearest of a grid of points over a finite parameter box, as (u, v) of the surface; false for
// a box that is not finite.
bool NearestSample(const gp_Pnt& point, const Handle(Geom_Surface)& surface, double u1, double u2, double v1,
                   double v2, double& u, double& v)
{
  // Twenty steps each way give 21 by 21 samples, the borders of the box included. The answer is
  // only as fine as the grid: a range of 10 is sampled every 0.5.
  constexpr int kSamples = 20;
  constexpr double kFar = 1e100;
  // Open CASCADE marks an open parameter range with values of about 2e100, which this bound
  // catches; the negated test refuses NaN as well.
  if (!(std::fabs(u1) < kFar && std::fabs(u2) < kFar && std::fabs(v1) < kFar && std::fabs(v2) < kFar))
    return false;
  // A negative value means no sample yet, which no squared distance can be mistaken for.
  double best = -1.0;
  for (int i = 0; i <= kSamples; ++i)
    for (int j = 0; j <= kSamples; ++j)
    {
      const double a = u1 + (u2 - u1) * i / kSamples, b = v1 + (v2 - v1) * j / kSamples;
      const double distance = surface->Value(a, b).SquareDistance(point);
      if (best < 0.0 || distance < best)
      {
        best = distance;
        u = a;
        v = b;
      }
    }
  return best >= 0.0;
}
}  // namespace

int VyrPvqDistanceMinPtSur::Run()
{
  _found = false;
  try
  {
    const VyrSurfaceGeometry& geometry = _surface.GetGeometry();
    // Limits, start and result use scaled parameters, while the Open CASCADE surface uses its own:
    // divide on the way in, multiply on the way out. With a scaleU of 2, a limit of 10 becomes 5
    // here, and a found u of 5 is reported as 10.
    const double su = geometry.scaleU, sv = geometry.scaleV;
    const gp_Pnt point(_point[0], _point[1], _point[2]);
    double u = 0.0, v = 0.0;
    bool done = false;
    // A start leads to a local search, which gives the extremum near it rather than comparing all
    // of them. If that search does not finish, the general projection below takes over.
    if (_hasStart)
    {
      GeomAdaptor_Surface adaptor(geometry.surface);
      Extrema_GenLocateExtPS search(adaptor);
      search.Perform(point, _start.GetU() / su, _start.GetV() / sv);
      if (search.IsDone())
      {
        search.Point().Parameter(u, v);
        done = true;
      }
    }
    if (!done)
    {
      GeomAPI_ProjectPointOnSurf projection;
      if (!_limits.IsEmpty())
      {
        double u1, v1, u2, v2;
        _limits.GetExtremities(u1, v1, u2, v2);
        projection.Init(point, geometry.surface, u1 / su, u2 / su, v1 / sv, v2 / sv);
        if (projection.NbPoints() == 0)
        {
          // No foot of a perpendicular within the limits: the nearest foot outside them, brought
          // back onto the limits (exact for a plane, whose distance grows apart in u and v).
          projection.Init(point, geometry.surface);
          if (projection.NbPoints() > 0)
          {
            projection.LowerDistanceParameters(u, v);
            // On the plane z = 0 with unit scales and limits 0 to 10, the point (12, 3, 5) has its
            // foot at (12, 3), which becomes (10, 3). std::clamp requires each low limit not to
            // exceed its high one.
            u = std::clamp(u, u1 / su, u2 / su);
            v = std::clamp(v, v1 / sv, v2 / sv);
            done = true;
          }
          else
            done = NearestSample(point, geometry.surface, u1 / su, u2 / su, v1 / sv, v2 / sv, u, v);
          if (!done)
            return 0;
        }
      }
      else
        projection.Init(point, geometry.surface);
      if (!done)
      {
        // Reached without a foot only when no limits are set, since the branch above has then
        // either returned or set done.
        if (projection.NbPoints() == 0)
        {
          // Every point of the surface is a foot (a point on the axis of a cylinder): any nearest
          // point of the surface's own box serves.
          double uLow, uHigh, vLow, vHigh;
          // These bounds are already in the surface's own parameters, so no scale is divided out.
          geometry.surface->Bounds(uLow, uHigh, vLow, vHigh);
          if (!NearestSample(point, geometry.surface, uLow, uHigh, vLow, vHigh, u, v))
            return 0;
        }
        else
          projection.LowerDistanceParameters(u, v);
      }
    }
    const gp_Pnt on = geometry.surface->Value(u, v);
    if (on.Distance(point) > _maximum)
      return 0;
    _found = true;
    _distance = on.Distance(point);
    _result = VyrSurParam(u * su, v * sv, &_surface);
    Copy(on, _first);
    _second = {_point[0], _point[1], _point[2]};
    return 0;
  }
  catch (const Standard_Failure&)
  {
    return 1;
  }
}

VyrPvqDistanceMinCrvCrv::VyrPvqDistanceMinCrvCrv(const VyrCurve& first, const VyrCurve& second)
    : _curve1(first),
      _curve2(second)
{}

int VyrPvqDistanceMinCrvCrv::Run()
{
  _found = false;
  try
  {
    double low1, high1, low2, high2;
    Interval(_curve1, _limits1, low1, high1);
    Interval(_curve2, _limits2, low2, high2);
    const Handle(Geom_Curve)& c1 = _curve1.GetGeometry().curve;
    const Handle(Geom_Curve)& c2 = _curve2.GetGeometry().curve;
    GeomAdaptor_Curve a1(c1, low1, high1), a2(c2, low2, high2);
    double best = 1.7976931348623157e308, t1 = low1, t2 = low2;
    Extrema_ExtCC extrema(a1, a2);
    // Parallel curves have no isolated nearest pair, so the end tests must supply one. For
    // segments y = 0, x from 0 to 10, and y = 3, x from 4 to 14, the first end gives 5, then the
    // end at x = 10 gives 3; later ties change nothing.
    if (extrema.IsDone() && !extrema.IsParallel())
      for (int i = 1; i <= extrema.NbExt(); ++i)
        if (std::sqrt(extrema.SquareDistance(i)) < best)
        {
          Extrema_POnCurv p1, p2;
          extrema.Points(i, p1, p2);
          best = std::sqrt(extrema.SquareDistance(i));
          t1 = p1.Parameter();
          t2 = p2.Parameter();
        }
    // The ends of each curve against the other: a minimum may lie at an end.
    const auto tryEnd = [&](const Handle(Geom_Curve) & endCurve, double end, GeomAdaptor_Curve& other,
                            bool firstIsEnd) {
      // The flag tells which curve the end belongs to, so that t1 stays a parameter of the first
      // curve and t2 of the second, whichever way round the call is.
      const gp_Pnt p = endCurve->Value(end);
      Extrema_ExtPC toOther(p, other);
      if (!toOther.IsDone())
        return;
      for (int i = 1; i <= toOther.NbExt(); ++i)
        if (std::sqrt(toOther.SquareDistance(i)) < best)
        {
          best = std::sqrt(toOther.SquareDistance(i));
          (firstIsEnd ? t1 : t2) = end;
          (firstIsEnd ? t2 : t1) = toOther.Point(i).Parameter();
        }
      // Two ends can be nearest without any perpendicular between them: collinear segments 0 to 4
      // and 7 to 10 are 3 apart, at 4 and 7.
      for (double otherEnd : {other.FirstParameter(), other.LastParameter()})
        if (p.Distance(other.Value(otherEnd)) < best)
        {
          best = p.Distance(other.Value(otherEnd));
          (firstIsEnd ? t1 : t2) = end;
          (firstIsEnd ? t2 : t1) = otherEnd;
        }
    };
    tryEnd(c1, low1, a2, true);
    tryEnd(c1, high1, a2, true);
    // The reverse direction is needed too, as an end of the second curve may be nearest to the
    // inside of the first.
    tryEnd(c2, low2, a1, false);
    tryEnd(c2, high2, a1, false);
    if (best > _maximum)
      return 0;
    _found = true;
    _distance = best;
    _result1 = VyrCrvParam(t1, &_curve1);
    _result2 = VyrCrvParam(t2, &_curve2);
    Copy(c1->Value(t1), _first);
    Copy(c2->Value(t2), _second);
    return 0;
  }
  catch (const Standard_Failure&)
  {
    return 1;
  }
}

VyrPvqDistanceMinPtCrv* VyrPvqCreateDistanceMin(VyrGeoFactory* factory, VyrSoftwareConfiguration*,
                                                const VyrMathPoint& point, const VyrCurve* curve)
{
  // A null factory switches off the ownership check; a null curve is refused in either case.
  if (!curve || (factory && curve->GetFactory() != factory))
    return nullptr;
  double xyz[3];
  point.GetCoord(xyz);
  return new VyrPvqDistanceMinPtCrv(*curve, xyz);
}

VyrPvqDistanceMinPtSur* VyrPvqCreateDistanceMin(VyrGeoFactory* factory, VyrSoftwareConfiguration*,
                                                const VyrMathPoint& point, const VyrSurface* surface)
{
  if (!surface || (factory && surface->GetFactory() != factory))
    return nullptr;
  double xyz[3];
  point.GetCoord(xyz);
  return new VyrPvqDistanceMinPtSur(*surface, xyz);
}

VyrPvqDistanceMinCrvCrv* VyrPvqCreateDistanceMin(VyrGeoFactory* factory, VyrSoftwareConfiguration*,
                                                 const VyrCurve* first, const VyrCurve* second)
{
  // Both curves must come from one factory even when the factory argument is null.
  if (!first || !second || first->GetFactory() != second->GetFactory() ||
      (factory && first->GetFactory() != factory))
    return nullptr;
  return new VyrPvqDistanceMinCrvCrv(*first, *second);
}
