// The canonical form of a surface: a free-form surface that is a plane, cylinder, cone, sphere or
// torus within a tolerance comes back as that elementary surface (VyrPvqCreateSurfaceToCanonic).
#pragma once

#include <memory>

class VyrGeoFactory;
class VyrSoftwareConfiguration;
class VyrSurLimits;
class VyrSurface;

class VyrPvqSurfaceToCanonic
{
public:
  VyrPvqSurfaceToCanonic(VyrGeoFactory* factory, const VyrSurface* surface, double tolerance);
  ~VyrPvqSurfaceToCanonic();
  VyrPvqSurfaceToCanonic(const VyrPvqSurfaceToCanonic&) = delete;
  VyrPvqSurfaceToCanonic& operator=(const VyrPvqSurfaceToCanonic&) = delete;

  // Searches the elementary surface over the surface's own parameter box. 0 when the search ran
  // (whether or not it found a form), 1 when it could not run.
  int Run();
  // The elementary surface found, owned by the caller, in its own parameters over its whole extent
  // (the limits are not read); null when the surface has no canonical form. A surface that is
  // already elementary is its own canonical form.
  VyrSurface* GetResult(const VyrSurLimits* limits) const;

private:
  VyrGeoFactory* _factory;            // borrowed
  const VyrSurface* _surface;         // borrowed
  double _tolerance;
  std::unique_ptr<VyrSurface> _result;
};

// The caller deletes the operator. The configuration may be null; skill is not read (one search).
VyrPvqSurfaceToCanonic* VyrPvqCreateSurfaceToCanonic(VyrGeoFactory* factory, VyrSoftwareConfiguration* configuration,
                                                     const VyrSurface* surface, double tolerance, int skill);
