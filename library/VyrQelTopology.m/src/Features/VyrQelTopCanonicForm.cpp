/*
 * Tells which canonical shape a surface has (plane, cylinder, cone, sphere or torus) and gives its
 * axis, apex or plane after applying the caller's transformation. The constructor settles on one
 * surface, either the given one or a canonical form found by a search, and the later queries read
 * that choice. With no surface at all the queries return false, and the point and vector outputs
 * are written only on success.
 */
#include "VyrQelTopCanonicForm.h"

#include "VyrMathTransformation.h"
#include "VyrQelTopFeatureRevolute.h"
#include "VyrSurface.h"

VyrQelTopCanonicForm::VyrQelTopCanonicForm(const VyrSurface* surface, VyrSoftwareConfiguration* configuration,
                                           bool search)
    : _Typed(surface)
{
  // Without a search, or for a surface that is already elementary, _Typed stays the given pointer,
  // which may be null.
  if (!surface || !search || surface->IsAKindOf("VyrElementarySurface"))
    return;
  _Found = VyrQelTopFeatureRevolute::SearchCanonic(surface, configuration);
  // _Typed only borrows the surface that _Found holds, so _Found must live as long as the queries
  // do. When nothing is found, the given surface stays in use.
  if (_Found)
    _Typed = _Found.get();
}

VyrQelTopCanonicForm::~VyrQelTopCanonicForm() = default;

bool VyrQelTopCanonicForm::IsPlane() const { return _Typed && _Typed->IsATypeOf(kVyrPlaneType); }
bool VyrQelTopCanonicForm::IsCylinder() const { return _Typed && _Typed->IsATypeOf(kVyrCylinderType); }
bool VyrQelTopCanonicForm::IsCone() const { return _Typed && _Typed->IsATypeOf(kVyrConeType); }
bool VyrQelTopCanonicForm::IsSphere() const { return _Typed && _Typed->IsATypeOf(kVyrSphereType); }
bool VyrQelTopCanonicForm::IsTorus() const { return _Typed && _Typed->IsATypeOf(kVyrTorusType); }

bool VyrQelTopCanonicForm::GetAxis(const VyrMathTransformation& transformation, VyrMathPoint& origin,
                                   VyrMathVector& direction, double& radius) const
{
  double o[3], d[3];
  if (!_Typed || !_Typed->GetAxis(o, d, radius))
    return false;
  origin = transformation * VyrMathPoint(o);
  direction = transformation * VyrMathVector(d);
  return true;
}

bool VyrQelTopCanonicForm::GetApex(const VyrMathTransformation& transformation, VyrMathPoint& apex) const
{
  double a[3];
  if (!_Typed || !_Typed->GetConeApex(a))
    return false;
  apex = transformation * VyrMathPoint(a);
  return true;
}

bool VyrQelTopCanonicForm::GetPlane(const VyrMathTransformation& transformation, VyrMathPoint& origin,
                                    VyrMathVector& normal) const
{
  double o[3], n[3];
  if (!_Typed || !_Typed->GetPlane(o, n))
    return false;
  origin = transformation * VyrMathPoint(o);
  normal = transformation * VyrMathVector(n);
  return true;
}
