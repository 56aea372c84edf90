// The surface-to-canonic operator: recognises a free-form surface (a B-spline or Bezier patch)
// that is in fact a plane, cylinder, cone, sphere or torus within a resolution, and gives that
// surface back in its elementary form.
//
// Made by VyrPvqCreateSurfaceToCanonic; the kinds to look for are switched on one by one, then
// Run, then GetResult. A surface that is already elementary, or none that fits, gives no result.
// Run throws VyrModellerError when the kernel cannot analyse the surface.
#pragma once

#include <memory>

class VyrGeoFactory;
class VyrSoftwareConfiguration;
class VyrSurLimits;
class VyrSurface;

class VyrPvqSurfaceToCanonic
{
public:
  VyrPvqSurfaceToCanonic(VyrGeoFactory* factory, const VyrSurface* surface, double resolution);
  ~VyrPvqSurfaceToCanonic();
  VyrPvqSurfaceToCanonic(const VyrPvqSurfaceToCanonic&) = delete;
  VyrPvqSurfaceToCanonic& operator=(const VyrPvqSurfaceToCanonic&) = delete;

  // The kinds looked for; none switched on looks for every kind.
  void SetPlaneSearch() { _kinds |= kPlane; }
  void SetCylinderSearch() { _kinds |= kCylinder; }
  void SetConeSearch() { _kinds |= kCone; }
  void SetSphereSearch() { _kinds |= kSphere; }
  void SetTorusSearch() { _kinds |= kTorus; }
  // Measures the deviation over the face's own parameter box rather than the whole patch.
  void SetFaceLimitsOnly() { _faceLimitsOnly = true; }
  // Keeps a result only when its deviation is within the resolution (always so here: the option
  // is there for callers that state it).
  void SetDeviationCheck() { _deviationCheck = true; }

  void Run();
  // The recognised surface over the face's parameters (the limits are those of the face when they
  // are empty), or null.
  std::unique_ptr<VyrSurface> GetResult(const VyrSurLimits& limits) const;

private:
  static constexpr int kPlane = 0x1, kCylinder = 0x2, kCone = 0x4, kSphere = 0x8, kTorus = 0x10;

  VyrGeoFactory* _factory = nullptr;
  const VyrSurface* _surface = nullptr;
  double _resolution = 0.0;
  int _kinds = 0;
  bool _faceLimitsOnly = false;
  bool _deviationCheck = false;
  struct Result;
  std::unique_ptr<Result> _result;
};

// Null without factory or surface. The configuration and the skill are accepted for the callers
// that pass them; the operator's answer depends on neither.
std::unique_ptr<VyrPvqSurfaceToCanonic> VyrPvqCreateSurfaceToCanonic(VyrGeoFactory* factory,
                                                                      VyrSoftwareConfiguration* configuration,
                                                                      const VyrSurface* surface, double resolution,
                                                                      int skill);
