// A surface of the modeller, seen through the parameters of one face: the underlying surface's
// (u, v) are scaled by constant factors so that, over the face, a step in a parameter is close to
// the same length on the surface.
#pragma once

#include "VyrSurEvalCommand.h"
#include "VyrSurEvalLocal.h"
#include "VyrSurLimits.h"

#include <memory>

class VyrGeoFactory;
struct VyrSurfaceGeometry;

// Surface type codes (VyrSurface::IsATypeOf).
constexpr int kVyrPlaneType = 0x6090004;
constexpr int kVyrCylinderType = 0x6051005;
constexpr int kVyrConeType = 0x6053005;
constexpr int kVyrSphereType = 0x6052005;
constexpr int kVyrTorusType = 0x6054005;
constexpr int kVyrNurbsSurfaceType = 0x6070001;
constexpr int kVyrSurfaceType = 0x6000000;  // every surface

class VyrSurface
{
public:
  VyrSurface(VyrGeoFactory* factory, std::unique_ptr<VyrSurfaceGeometry> geometry);
  ~VyrSurface();

  VyrGeoFactory* GetFactory() const { return _factory; }

  // Whether the surface is of the given type: one of the codes above; kVyrSurfaceType for any.
  bool IsATypeOf(int typeCode) const;
  int GetTypeCode() const;
  // "VyrPlane", "VyrCylinder", "VyrCone", "VyrSphere", "VyrTorus", "VyrNurbsSurface" or
  // "VyrSurface" for any other kind.
  const char* GetTypeName() const;
  bool IsPlane() const { return IsATypeOf(kVyrPlaneType); }
  // Whether the surface is of a kind of the modeller: "VyrElementarySurface" (a plane, cylinder,
  // cone, sphere or torus) or "VyrSurface" (any).
  bool IsAKindOf(const char* kindName) const;

  // The parameter box of the face that this surface object serves.
  void GetLimits(VyrSurLimits& limits) const;

  void Eval(const VyrSurParam& parameter, VyrSurEvalCommand command, VyrSurEvalLocal& result) const;
  void EvalPoint(const VyrSurParam& parameter, double xyz[3]) const;
  // The unit normal; false, with (0, 0, 0), where the first derivatives are parallel.
  bool EvalNormal(const VyrSurParam& parameter, double normal[3]) const;

  // The parameters of the point of the surface closest to `xyz`; with `start`, the closest point
  // found from that parameter (a local search, for a point known to lie near it).
  void GetParam(const double xyz[3], VyrSurParam& parameter) const;
  void GetParam(const double xyz[3], VyrSurParam& parameter, const VyrSurParam& start) const;

  // Of a plane: a point on it and its unit normal; of a cylinder, cone, sphere or torus: the point
  // and direction of its axis and its (first) radius. False for other surfaces.
  bool GetPlane(double origin[3], double normal[3]) const;
  bool GetAxis(double origin[3], double direction[3], double& radius) const;
  // Of a cone: its apex. False for other surfaces.
  bool GetConeApex(double apex[3]) const;

  // The factors from the underlying surface's parameters to this surface's: (u, v) here is
  // (scaleU × u, scaleV × v) there.
  double GetScaleU() const;
  double GetScaleV() const;

  const VyrSurfaceGeometry& GetGeometry() const { return *_geometry; }

private:
  VyrGeoFactory* _factory;
  std::unique_ptr<VyrSurfaceGeometry> _geometry;
};
