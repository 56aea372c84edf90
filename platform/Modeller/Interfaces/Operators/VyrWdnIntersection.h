// The intersection of a curve with a surface, within their limits (VyrWdnCreateIntersection): Run,
// then walk the points found, each with its parameter on the curve and on the surface. A curve
// that runs on the surface gives intersection curves, which are counted, and no points for them.
#pragma once

#include "VyrCrvLimits.h"
#include "VyrSurLimits.h"

#include <vector>

class VyrCurve;
class VyrGeoFactory;
class VyrSoftwareConfiguration;
class VyrSurface;

class VyrWdnIntersection
{
public:
  VyrWdnIntersection(const VyrCurve* curve, const VyrSurface* surface) : _curve(curve), _surface(surface) {}

  void SetCurve(const VyrCurve* curve) { _curve = curve; }
  void SetSurface(const VyrSurface* surface) { _surface = surface; }
  // Only the points within these limits are kept (the curve's and the surface's own by default).
  void SetLimits(const VyrCrvLimits& limits) { _curveLimits = limits; }
  void SetLimits(const VyrSurLimits& limits) { _surfaceLimits = limits; }

  // 0 when the run went through, non-zero when it failed (or a geometry is missing).
  int Run();
  int GetNumberOfPoints() const { return static_cast<int>(_points.size()); }
  int GetNumberOfCurves() const { return _curves; }

  // The walk over the points, in increasing curve parameter.
  void BeginningPoint() { _next = 0; }
  bool NextPoint()
  {
    if (_next >= _points.size())
      return false;
    _current = _next++;
    return true;
  }
  void GetParams(VyrCrvParam& onCurve, VyrSurParam& onSurface) const;

  void Release() { delete this; }

private:
  struct Point
  {
    double t, u, v;
  };
  const VyrCurve* _curve;
  const VyrSurface* _surface;
  VyrCrvLimits _curveLimits;
  VyrSurLimits _surfaceLimits;
  std::vector<Point> _points;
  int _curves = 0;
  std::size_t _next = 0, _current = 0;
};

// Null when a geometry is null or the two come from different factories.
VyrWdnIntersection* VyrWdnCreateIntersection(VyrGeoFactory* factory, VyrSoftwareConfiguration* configuration,
                                             const VyrCurve* curve, const VyrSurface* surface);
