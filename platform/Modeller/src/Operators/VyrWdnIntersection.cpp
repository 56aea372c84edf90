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
#include <limits>
#include <utility>

namespace
{
constexpr int kLyingSamples = 5;        // points of the curve tried against the surface
constexpr double kUnboundedSpan = 1.0;  // of parameter tried where the curve has no end

// Whether the line through (u0, v0) at 0 and (u1, v1) at 1, over [enter, leave] of its parameter,
// meets the box widened by the length tolerance, so that a line along a side counts.
bool PathMeetsBox(double u0, double v0, double u1, double v1, double enter, double leave,
                  const VyrSurLimits& box)
{
  double uLow = 0.0, vLow = 0.0, uHigh = 0.0, vHigh = 0.0;
  box.GetExtremities(uLow, vLow, uHigh, vHigh);
  const double margin = Precision::Confusion();
  // Narrows [enter, leave] to where the path runs between low and high along one coordinate.
  const auto clip = [&enter, &leave, margin](double from, double to, double low, double high) {
    low -= margin;
    high += margin;
    const double step = to - from;
    if (step == 0.0)
      return from >= low && from <= high;
    double a = (low - from) / step, b = (high - from) / step;
    if (a > b)
      std::swap(a, b);
    enter = std::max(enter, a);
    leave = std::min(leave, b);
    return enter <= leave;
  };
  return clip(u0, u1, uLow, uHigh) && clip(v0, v1, vLow, vHigh);
}

// Whether the piece [low, high] of the curve lies on the surface and, when the surface has limits,
// meets them: the analytic intersection of a line with a plane it lies in reports neither points
// nor curves. An end at infinity is tried a span away from the other end, or from 0. The piece
// meets the limits when the path between the parameters of its two ends does, which holds exactly
// for a line on a plane, a cylinder or a cone.
bool LiesOnSurface(const Handle(Geom_Curve)& curve, const VyrSurfaceGeometry& surface,
                   const VyrSurLimits& within, double low, double high)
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
  double ends[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
  for (int k = 0; k < kLyingSamples; ++k)
  {
    const gp_Pnt point = curve->Value(low + (high - low) * k / (kLyingSamples - 1));
    GeomAPI_ProjectPointOnSurf projection(point, surface.surface);
    if (projection.NbPoints() == 0 || projection.LowerDistance() > Precision::Confusion())
      return false;
    if (k == 0 || k == kLyingSamples - 1)
    {
      double u = 0.0, v = 0.0;
      projection.LowerDistanceParameters(u, v);
      double* end = ends[k == 0 ? 0 : 1];
      end[0] = u * surface.scaleU;
      end[1] = v * surface.scaleV;
    }
  }
  // Only the points within the surface's limits are kept, and so only a piece that meets them
  // counts; where the piece has no end, the path runs on past the span tried.
  if (within.IsEmpty())
    return true;
  const double infinity = std::numeric_limits<double>::infinity();
  return PathMeetsBox(ends[0][0], ends[0][1], ends[1][0], ends[1][1], noLow ? -infinity : 0.0,
                      noHigh ? infinity : 1.0, within);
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
        LiesOnSurface(curve, surface, within, limits.GetLowParam(), limits.GetHighParam()))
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
