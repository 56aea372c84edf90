#include "VyrWdnIntersection.h"

#include "VyrCellShape.h"
#include "VyrCurve.h"
#include "VyrSurface.h"

#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <algorithm>

namespace
{
constexpr int kLyingSamples = 5;     // points of the curve tried against the surface
constexpr double kUnboundedSpan = 1.0;  // of parameter tried where the curve has no end

// Whether the piece [low, high] of the curve lies on the surface: the analytic intersection of a
// line with a plane it lies in reports neither points nor curves. An end at infinity is tried a
// span away from the other end, or from 0.
bool LiesOnSurface(const Handle(Geom_Curve)& curve, const Handle(Geom_Surface)& surface, double low, double high)
{
  const bool noLow = Precision::IsInfinite(low);
  const bool noHigh = Precision::IsInfinite(high);
  if (noLow && noHigh)
  {
    low = -kUnboundedSpan;
    high = kUnboundedSpan;
  }
  else if (noLow)
    low = high - kUnboundedSpan;
  else if (noHigh)
    high = low + kUnboundedSpan;
  for (int k = 0; k < kLyingSamples; ++k)
  {
    const gp_Pnt point = curve->Value(low + (high - low) * k / (kLyingSamples - 1));
    GeomAPI_ProjectPointOnSurf projection(point, surface);
    if (projection.NbPoints() == 0 || projection.LowerDistance() > Precision::Confusion())
      return false;
  }
  return true;
}
}  // namespace

int VyrWdnIntersection::Run()
{
  _points.clear();
  _curves = 0;
  _next = _current = 0;
  if (!_curve || !_surface)
    return 1;
  try
  {
    const VyrSurfaceGeometry& surface = _surface->GetGeometry();
    Handle(Geom_Curve) curve = _curve->GetGeometry().curve;
    VyrCrvLimits own;
    _curve->GetLimits(own);
    const VyrCrvLimits& limits = _curveLimits.IsEmpty() ? own : _curveLimits;
    // A bounded piece, so that an infinite line is cut where asked.
    if (!_curveLimits.IsEmpty())
      curve = new Geom_TrimmedCurve(curve, limits.GetLowParam(), limits.GetHighParam());
    GeomAPI_IntCS intersection(curve, surface.surface);
    if (!intersection.IsDone())
      return 1;
    VyrSurLimits box;
    _surface->GetLimits(box);
    const VyrSurLimits& within = _surfaceLimits.IsEmpty() ? box : _surfaceLimits;
    for (int i = 1; i <= intersection.NbPoints(); ++i)
    {
      double u = 0.0, v = 0.0, t = 0.0;
      intersection.Parameters(i, u, v, t);
      const double su = u * surface.scaleU, sv = v * surface.scaleV;
      if (t < limits.GetLowParam() || t > limits.GetHighParam() || !within.Contains(su, sv))
        continue;
      _points.push_back({t, su, sv});
    }
    _curves = intersection.NbSegments();
    if (_curves == 0 && intersection.NbPoints() == 0 &&
        LiesOnSurface(curve, surface.surface, limits.GetLowParam(), limits.GetHighParam()))
      _curves = 1;
    std::stable_sort(_points.begin(), _points.end(),
                     [](const Point& a, const Point& b) { return a.t < b.t; });
    return 0;
  }
  catch (const Standard_Failure&)
  {
    _points.clear();
    return 1;
  }
}

void VyrWdnIntersection::GetParams(VyrCrvParam& onCurve, VyrSurParam& onSurface) const
{
  if (_current >= _points.size())
    return;
  const Point& point = _points[_current];
  onCurve = VyrCrvParam(point.t, _curve);
  onSurface.SetParam(point.u, point.v, _surface);
}

VyrWdnIntersection* VyrWdnCreateIntersection(VyrGeoFactory* factory, VyrSoftwareConfiguration*,
                                             const VyrCurve* curve, const VyrSurface* surface)
{
  if (!curve || !surface || curve->GetFactory() != surface->GetFactory() ||
      (factory && curve->GetFactory() != factory))
    return nullptr;
  return new VyrWdnIntersection(curve, surface);
}
