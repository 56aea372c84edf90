/*
 * Wraps one kernel surface: type queries, evaluation, point projection, and the planes, axes and
 * apexes of analytic shapes. Parameters seen by callers are the kernel's multiplied by scaleU and
 * scaleV, so values are divided on the way in and multiplied on the way out. Derivatives have to
 * follow the same change of variable. The limits come from the stored box, not from the kernel
 * surface. Eval and the two GetParam methods absorb kernel failures and fall back to partial or
 * starting values.
 */
#include "VyrSurface.h"

#include "VyrCellShape.h"

#include <Extrema_GenLocateExtPS.hxx>
#include <Extrema_POnSurf.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Standard_Failure.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <string_view>

namespace
{
void Copy(const gp_XYZ& from, double to[3])
{
  to[0] = from.X();
  to[1] = from.Y();
  to[2] = from.Z();
}

constexpr double kParallel = 1e-24;  // squared norm under which a normal does not exist
}  // namespace

VyrSurface::VyrSurface(VyrGeoFactory* factory, std::unique_ptr<VyrSurfaceGeometry> geometry)
    : _factory(factory),
      _geometry(std::move(geometry))
{}

VyrSurface::~VyrSurface() = default;

int VyrSurface::GetTypeCode() const
{
  // The adaptor sees through a rectangular trim to the basis surface, so a trimmed cylinder is
  // still a cylinder. The type names and IsAKindOf build on this code, so a new case here needs
  // one in their switches too.
  switch (GeomAdaptor_Surface(_geometry->surface).GetType())
  {
  case GeomAbs_Plane:
    return kVyrPlaneType;
  case GeomAbs_Cylinder:
    return kVyrCylinderType;
  case GeomAbs_Cone:
    return kVyrConeType;
  case GeomAbs_Sphere:
    return kVyrSphereType;
  case GeomAbs_Torus:
    return kVyrTorusType;
  case GeomAbs_BezierSurface:
  case GeomAbs_BSplineSurface:
    return kVyrNurbsSurfaceType;
  default:
    return kVyrSurfaceType;
  }
}

const char* VyrSurface::GetTypeName() const
{
  switch (GetTypeCode())
  {
  case kVyrPlaneType:
    return "VyrPlane";
  case kVyrCylinderType:
    return "VyrCylinder";
  case kVyrConeType:
    return "VyrCone";
  case kVyrSphereType:
    return "VyrSphere";
  case kVyrTorusType:
    return "VyrTorus";
  case kVyrNurbsSurfaceType:
    return "VyrNurbsSurface";
  default:
    return "VyrSurface";
  }
}

bool VyrSurface::IsATypeOf(int typeCode) const
{
  return typeCode == kVyrSurfaceType || typeCode == GetTypeCode();
}

// Knows just two kinds: the generic surface, and the elementary group of plane, cylinder, cone,
// sphere and torus. A concrete name such as VyrPlane gives false here; concrete types are tested
// by code through IsATypeOf.
bool VyrSurface::IsAKindOf(const char* kindName) const
{
  if (!kindName)
    return false;
  const std::string_view kind(kindName);
  if (kind == "VyrSurface")
    return true;
  if (kind != "VyrElementarySurface")
    return false;
  switch (GetTypeCode())
  {
  case kVyrPlaneType:
  case kVyrCylinderType:
  case kVyrConeType:
  case kVyrSphereType:
  case kVyrTorusType:
    return true;
  default:
    return false;
  }
}

double VyrSurface::GetScaleU() const { return _geometry->scaleU; }
double VyrSurface::GetScaleV() const { return _geometry->scaleV; }

void VyrSurface::GetLimits(VyrSurLimits& limits) const
{
  limits.SetExtremities(_geometry->uLow, _geometry->vLow, _geometry->uHigh, _geometry->vHigh);
}

void VyrSurface::Eval(const VyrSurParam& parameter, VyrSurEvalCommand command, VyrSurEvalLocal& result) const
{
  // Clearing first means that fields the command does not fill, or that a failure leaves out, read
  // as zero rather than as values from an earlier call.
  result = VyrSurEvalLocal();
  const double su = _geometry->scaleU, sv = _geometry->scaleV;
  // From here on u and v are kernel parameters, and the derivatives the kernel returns are with
  // respect to them until they are rescaled below.
  const double u = parameter.GetU() / su, v = parameter.GetV() / sv;
  gp_Pnt point;
  gp_Vec du, dv, duu, dvv, duv;
  const bool second =
      command == VyrSurEvalCommand::EvalSecondDerivative || command == VyrSurEvalCommand::EvalAll;
  try
  {
    if (second)
      _geometry->surface->D2(u, v, point, du, dv, duu, dvv, duv);
    else if (command == VyrSurEvalCommand::EvalPoint)
      _geometry->surface->D0(u, v, point);
    else
      _geometry->surface->D1(u, v, point, du, dv);
  }
  catch (const Standard_Failure&)
  {
    // Derivatives that the kernel cannot define (an offset surface over a singular point) stay zero:
    // no normal, which callers see; the point itself is still evaluated when it can be.
    try
    {
      _geometry->surface->D0(u, v, point);
      Copy(point.XYZ(), result.point);
    }
    catch (const Standard_Failure&)
    {}
    // Leaves before the rescaling, so derivatives and normal keep the zeros set at the start.
    return;
  }
  Copy(point.XYZ(), result.point);
  if (command == VyrSurEvalCommand::EvalPoint)
    return;
  // Chain rule: the kernel parameter is U / su, so a first derivative shrinks by su and a second
  // one by the product of its two scales. With su = 2, du = (4,0,0) becomes (2,0,0) and duu is
  // divided by 4.
  du /= su;
  dv /= sv;
  // A request for the normal alone still fills the point, but not the derivatives it was computed
  // from.
  if (command != VyrSurEvalCommand::EvalNormal)
  {
    Copy(du.XYZ(), result.du);
    Copy(dv.XYZ(), result.dv);
  }
  if (second)
  {
    Copy((duu / (su * su)).XYZ(), result.duu);
    Copy((duv / (su * sv)).XYZ(), result.duv);
    Copy((dvv / (sv * sv)).XYZ(), result.dvv);
  }
  if (command == VyrSurEvalCommand::EvalNormal || command == VyrSurEvalCommand::EvalAll)
  {
    const gp_Vec normal = du.Crossed(dv);
    // Where du or dv vanishes, as du does at the pole of a sphere, the product has no direction. A
    // length of 1e-12 or less leaves the normal zero, since normalising it would give noise or
    // fail.
    if (normal.SquareMagnitude() > kParallel)
      Copy(normal.Normalized().XYZ(), result.normal);
  }
}

// Calls the kernel directly, without the failure handling of Eval, so a Standard_Failure raised
// here reaches the caller.
void VyrSurface::EvalPoint(const VyrSurParam& parameter, double xyz[3]) const
{
  const gp_Pnt point =
      _geometry->surface->Value(parameter.GetU() / _geometry->scaleU, parameter.GetV() / _geometry->scaleV);
  Copy(point.XYZ(), xyz);
}

// Returns false when Eval left the normal zero; the output array is written in both cases.
bool VyrSurface::EvalNormal(const VyrSurParam& parameter, double normal[3]) const
{
  VyrSurEvalLocal local;
  Eval(parameter, VyrSurEvalCommand::EvalNormal, local);
  local.GetNormal(normal);
  return normal[0] != 0.0 || normal[1] != 0.0 || normal[2] != 0.0;
}

// Projects onto the whole kernel surface without a starting guess. The stored box is not passed to
// the projection, so the result can lie outside GetLimits. The distance is not reported either: a
// point far from the surface still gets a parameter.
void VyrSurface::GetParam(const double xyz[3], VyrSurParam& parameter) const
{
  const double su = _geometry->scaleU, sv = _geometry->scaleV;
  // The middle of the box is the answer if the projection finds no point or fails; for a box from
  // 0 to 10 that is 5.
  double u = 0.5 * (_geometry->uLow + _geometry->uHigh) / su;
  double v = 0.5 * (_geometry->vLow + _geometry->vHigh) / sv;
  try
  {
    GeomAPI_ProjectPointOnSurf projection(gp_Pnt(xyz[0], xyz[1], xyz[2]), _geometry->surface);
    if (projection.NbPoints() > 0)
      projection.LowerDistanceParameters(u, v);
  }
  catch (const Standard_Failure&)
  {}
  parameter.SetParam(u * su, v * sv, this);
}

// Local search from a known nearby parameter. It follows the solution close to the start, which
// need not be the closest point of the whole surface, so consecutive points should each start from
// the previous result.
void VyrSurface::GetParam(const double xyz[3], VyrSurParam& parameter, const VyrSurParam& start) const
{
  const double su = _geometry->scaleU, sv = _geometry->scaleV;
  double u = start.GetU() / su, v = start.GetV() / sv;
  try
  {
    GeomAdaptor_Surface adaptor(_geometry->surface);
    Extrema_GenLocateExtPS search(adaptor);
    search.Perform(gp_Pnt(xyz[0], xyz[1], xyz[2]), u, v);
    // Without convergence u and v still hold the start, which is then returned; the caller gets no
    // signal of this.
    if (search.IsDone())
      search.Point().Parameter(u, v);
  }
  catch (const Standard_Failure&)
  {}
  parameter.SetParam(u * su, v * sv, this);
}

bool VyrSurface::GetPlane(double origin[3], double normal[3]) const
{
  GeomAdaptor_Surface adaptor(_geometry->surface);
  if (adaptor.GetType() != GeomAbs_Plane)
    return false;
  const gp_Pln plane = adaptor.Plane();
  Copy(plane.Location().XYZ(), origin);
  Copy(plane.Axis().Direction().XYZ(), normal);
  return true;
}

// Gives false for planes and free-form surfaces, leaving the outputs untouched. The meaning of the
// radius depends on the type, so callers need the type code to interpret it.
bool VyrSurface::GetAxis(double origin[3], double direction[3], double& radius) const
{
  GeomAdaptor_Surface adaptor(_geometry->surface);
  gp_Ax1 axis;
  switch (adaptor.GetType())
  {
  case GeomAbs_Cylinder:
    axis = adaptor.Cylinder().Axis();
    radius = adaptor.Cylinder().Radius();
    break;
  case GeomAbs_Cone:
    axis = adaptor.Cone().Axis();
    // A cone has no single radius: this one is measured in the plane through the axis location
    // returned as origin.
    radius = adaptor.Cone().RefRadius();
    break;
  case GeomAbs_Sphere:
    // A sphere has no axis of its own; the main axis of its local frame is used, with the centre
    // as origin.
    axis = adaptor.Sphere().Position().Axis();
    radius = adaptor.Sphere().Radius();
    break;
  case GeomAbs_Torus:
    axis = adaptor.Torus().Axis();
    // Distance from the axis to the centre of the tube, not the radius of the tube.
    radius = adaptor.Torus().MajorRadius();
    break;
  default:
    return false;
  }
  Copy(axis.Location().XYZ(), origin);
  Copy(axis.Direction().XYZ(), direction);
  return true;
}

bool VyrSurface::GetConeApex(double apex[3]) const
{
  GeomAdaptor_Surface adaptor(_geometry->surface);
  if (adaptor.GetType() != GeomAbs_Cone)
    return false;
  Copy(adaptor.Cone().Apex().XYZ(), apex);
  return true;
}
