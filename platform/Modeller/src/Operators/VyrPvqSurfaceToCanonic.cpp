/*
 * Recognises a plane, cylinder, cone, sphere or torus in a surface that is not stored as one, and
 * builds a new surface from it. Run tries three stages in turn, each only when the one before
 * found nothing: the profile of a swept surface, a fit to sampled points and normals, then the
 * kernel's own conversion of a B-spline form. The accepted geometry is kept in _result, which
 * GetResult wraps in a new surface with limits measured on it. Run must therefore come before
 * GetResult, and the source surface must still exist then, because it is evaluated again.
 */
#include "VyrPvqSurfaceToCanonic.h"

#include "VyrCellShape.h"
#include "VyrGeoFactory.h"
#include "VyrModellerError.h"
#include "VyrSurLimits.h"
#include "VyrSurface.h"
#include "VyrTolerance.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <ShapeCustom_Surface.hxx>
#include <Adaptor3d_Curve.hxx>
#include <GeomAdaptor_SurfaceOfLinearExtrusion.hxx>
#include <GeomAdaptor_SurfaceOfRevolution.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Standard_Failure.hxx>
#include <Eigen/Dense>
#include <gp_Circ.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <limits>

// Run creates one only on success, so a null _result is how GetResult knows that nothing was
// recognised.
struct VyrPvqSurfaceToCanonic::Result
{
  Handle(Geom_Surface) surface;
};

namespace
{
constexpr int kGridSamples = 5;  // per parameter, to bound the face on the recognised surface

// A swept surface that is elementary by construction: a line swept about a parallel axis (a
// cylinder) or about an axis it crosses (a cone), an arc swept about an axis through its centre
// (a sphere), a circle extruded along its own axis (a cylinder). Null for any other.
gp_Pnt Foot(const gp_Ax1& axis, const gp_Pnt& point)
{
  // The direction has unit length, so the dot product is the distance along the axis. With the Z
  // axis through the origin, the point (3, 4, 5) has its foot at (0, 0, 5).
  const gp_XYZ d = axis.Direction().XYZ();
  return gp_Pnt(axis.Location().XYZ() + d * ((point.XYZ() - axis.Location().XYZ()) * d));
}

Handle(Geom_Surface) SweptElementary(const Handle(Geom_Surface)& surface, double tolerance)
{
  const GeomAdaptor_Surface adaptor(surface);
  // Radians: at this angle two directions drift apart by a millionth over a length of 1000.
  constexpr double kAngular = 1e-9;
  if (adaptor.GetType() == GeomAbs_SurfaceOfRevolution)
  {
    const gp_Ax1 axis = adaptor.AxeOfRevolution();
    const Handle(Adaptor3d_Curve) profile = adaptor.BasisCurve();
    if (profile->GetType() == GeomAbs_Line)
    {
      const gp_Lin line = profile->Line();
      const gp_Lin axisLine(axis);
      if (line.Direction().IsParallel(axis.Direction(), kAngular))
      {
        const double radius = axisLine.Distance(line.Location());
        // A line within the tolerance of the axis would sweep a cylinder too thin to tell from the
        // axis itself.
        if (radius > tolerance)
          return new Geom_CylindricalSurface(gp_Ax3(Foot(axis, line.Location()), axis.Direction()), radius);
        return nullptr;
      }
      const double angle = line.Direction().Angle(axis.Direction());
      const double semi = angle > M_PI / 2 ? M_PI - angle : angle;
      const gp_Pnt foot = Foot(axis, line.Location());
      const double radius = foot.Distance(line.Location());
      // A line at a right angle to the axis sweeps a flat surface, not a cone; the null returned
      // for it lets Run go on to the fit, which can find the plane.
      if (semi > kAngular && semi < M_PI / 2 - kAngular)
        return new Geom_ConicalSurface(gp_Ax3(foot, axis.Direction()), semi, radius);
      return nullptr;
    }
    if (profile->GetType() == GeomAbs_Circle)
    {
      const gp_Circ circle = profile->Circle();
      if (gp_Lin(axis).Distance(circle.Location()) <= tolerance)
        return new Geom_SphericalSurface(gp_Ax3(circle.Location(), axis.Direction()), circle.Radius());
    }
    return nullptr;
  }
  if (adaptor.GetType() == GeomAbs_SurfaceOfExtrusion)
  {
    const Handle(Adaptor3d_Curve) profile = adaptor.BasisCurve();
    // IsParallel also accepts opposite directions, so it does not matter which way the circle
    // turns relative to the extrusion.
    if (profile->GetType() == GeomAbs_Circle &&
        profile->Circle().Axis().Direction().IsParallel(adaptor.Direction(), kAngular))
    {
      const gp_Circ circle = profile->Circle();
      return new Geom_CylindricalSurface(gp_Ax3(circle.Location(), adaptor.Direction()), circle.Radius());
    }
  }
  return nullptr;
}

// A plane, cylinder or sphere fitted to a grid of points and normals of the face, kept when every
// sample lies within the tolerance of it. Null for any other surface.
Handle(Geom_Surface) FittedElementary(const Handle(Geom_Surface)& surface, double u0, double u1, double v0,
                                      double v1, double tolerance)
{
  constexpr int kSamples = 9;
  constexpr double kFlatNormals = 1e-10;  // of the sample count: normals that span no direction
  std::vector<Eigen::Vector3d> points, normals;
  for (int i = 0; i < kSamples; ++i)
    for (int j = 0; j < kSamples; ++j)
    {
      gp_Pnt p;
      gp_Vec du, dv;
      surface->D1(u0 + (u1 - u0) * i / (kSamples - 1), v0 + (v1 - v0) * j / (kSamples - 1), p, du, dv);
      const gp_Vec n = du.Crossed(dv);
      // Where the two derivatives vanish or align, as at the pole of a sphere, there is no normal
      // to take, so the sample is dropped rather than normalised from almost nothing.
      if (n.SquareMagnitude() <= 1e-24)
        continue;
      const gp_Vec unit = n.Normalized();
      points.emplace_back(p.X(), p.Y(), p.Z());
      normals.emplace_back(unit.X(), unit.Y(), unit.Z());
    }
  const auto count = static_cast<double>(points.size());
  if (points.size() < 9)
    return nullptr;
  Eigen::Matrix3d spread = Eigen::Matrix3d::Zero();
  Eigen::Vector3d mean = Eigen::Vector3d::Zero();
  for (std::size_t k = 0; k < points.size(); ++k)
  {
    // Summing each normal times its transpose gives a matrix whose eigenvalues tell how far the
    // normals spread along three perpendicular directions. Opposite normals count alike, and as
    // each has unit length the eigenvalues add up to the sample count. The solver returns them in
    // increasing order, which the tests on values(1) and values(0) rely on.
    spread += normals[k] * normals[k].transpose();
    mean += points[k];
  }
  mean /= count;
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(spread);
  const Eigen::Vector3d values = solver.eigenvalues();
  const Eigen::Matrix3d vectors = solver.eigenvectors();
  const auto within = [&](auto distance) {
    for (const Eigen::Vector3d& p : points)
      if (std::fabs(distance(p)) > tolerance)
        return false;
    return true;
  };
  const auto direction = [](const Eigen::Vector3d& v) { return gp_Dir(v.x(), v.y(), v.z()); };
  // If even the middle eigenvalue vanishes, all the normals share one direction, the last
  // eigenvector. With all 81 samples kept the threshold is 8.1e-9. This test must come before the
  // cylinder's, which a plane would pass as well.
  if (values(1) < kFlatNormals * count)
  {
    const Eigen::Vector3d normal = vectors.col(2);
    if (within([&](const Eigen::Vector3d& p) { return (p - mean).dot(normal); }))
      return new Geom_Plane(gp_Pnt(mean.x(), mean.y(), mean.z()), direction(normal));
    return nullptr;
  }
  if (values(0) < kFlatNormals * count)
  {
    // Normals all across one direction: a cylinder about it, its section a circle.
    const Eigen::Vector3d axis = vectors.col(0), e1 = vectors.col(1), e2 = vectors.col(2);
    Eigen::MatrixXd a(points.size(), 3);
    Eigen::VectorXd b(points.size());
    for (std::size_t k = 0; k < points.size(); ++k)
    {
      const double x = (points[k] - mean).dot(e1), y = (points[k] - mean).dot(e2);
      // Each sample gives one row of the linear form x² + y² + Dx + Ey + F = 0, solved for D, E
      // and F by least squares. A circle of radius 2 about (1, 0) gives D = -2, E = 0, F = -3,
      // hence cx = 1 and r2 = 1 + 3 = 4.
      a.row(static_cast<Eigen::Index>(k)) << x, y, 1.0;
      b(static_cast<Eigen::Index>(k)) = -(x * x + y * y);
    }
    const Eigen::Vector3d circle = a.colPivHouseholderQr().solve(b);
    const double cx = -0.5 * circle(0), cy = -0.5 * circle(1);
    const double r2 = cx * cx + cy * cy - circle(2);
    // Written as a negation so that a NaN from a failed solve is refused along with a radius that
    // is too small.
    if (!(r2 > tolerance * tolerance))
      return nullptr;
    const double radius = std::sqrt(r2);
    const Eigen::Vector3d centre = mean + cx * e1 + cy * e2;
    if (!within([&](const Eigen::Vector3d& p) {
          const Eigen::Vector3d off = p - centre;
          return (off - off.dot(axis) * axis).norm() - radius;
        }))
      return nullptr;
    return new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(centre.x(), centre.y(), centre.z()), direction(axis)), radius);
  }
  // Otherwise a sphere: the point closest to every normal line.
  Eigen::Matrix3d lhs = Eigen::Matrix3d::Zero();
  Eigen::Vector3d rhs = Eigen::Vector3d::Zero();
  for (std::size_t k = 0; k < points.size(); ++k)
  {
    // This matrix removes the part of a vector along the normal, leaving its offset from the
    // normal's line. Summed over the samples, it gives the equations for the point with the least
    // total squared distance to those lines.
    const Eigen::Matrix3d across = Eigen::Matrix3d::Identity() - normals[k] * normals[k].transpose();
    lhs += across;
    rhs += across * points[k];
  }
  const Eigen::Vector3d centre = lhs.colPivHouseholderQr().solve(rhs);
  double radius = 0.0;
  for (const Eigen::Vector3d& p : points)
    radius += (p - centre).norm() / count;
  // Cones, tori and free-form surfaces can reach this branch too, so it is the distance test that
  // decides whether the surface is a sphere.
  if (!(radius > tolerance) || !within([&](const Eigen::Vector3d& p) { return (p - centre).norm() - radius; }))
    return nullptr;
  return new Geom_SphericalSurface(gp_Ax3(gp_Pnt(centre.x(), centre.y(), centre.z()), gp_Dir(0, 0, 1)), radius);
}
}  // namespace

VyrPvqSurfaceToCanonic::VyrPvqSurfaceToCanonic(VyrGeoFactory* factory, const VyrSurface* surface, double resolution)
    : _factory(factory),
      _surface(surface),
      _resolution(resolution)
{}

// Defined here, where Result is complete, because destroying _result needs its full type.
VyrPvqSurfaceToCanonic::~VyrPvqSurfaceToCanonic() = default;

void VyrPvqSurfaceToCanonic::Run()
{
  // Cleared first, so that an early return or an exception cannot leave the result of an earlier
  // run.
  _result.reset();
  if (!_surface || _surface->IsAKindOf("VyrElementarySurface"))
    return;
  // Without a resolution of its own, the search is within the body's: the smallest length that the
  // modeller tells apart, which follows the part's size.
  const double bodyResolution = _factory ? _factory->GetResolution() : VyrTolerance::kDefaultResolution;
  const double resolution = _resolution > 0.0 ? _resolution : bodyResolution;
  Handle(Geom_Surface) basis = _surface->GetGeometry().surface;
  // Unwrapped so that the casts further down see a trimmed B-spline or Bezier surface for what it
  // is and do not convert it again.
  if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis); !trimmed.IsNull())
    basis = trimmed->BasisSurface();
  Handle(Geom_Surface) found;
  // A kernel failure in either of the first two stages only means that the next one is tried.
  try
  {
    found = SweptElementary(basis, resolution);
  }
  catch (const Standard_Failure&)
  {
    found.Nullify();
  }
  if (found.IsNull())
  {
    const VyrSurfaceGeometry& geometry = _surface->GetGeometry();
    try
    {
      // The stored limits are scaled, while the geometry takes its own parameters: a uHigh of 50
      // at a scaleU of 10 is sampled up to 5.
      found = FittedElementary(basis, geometry.uLow / geometry.scaleU, geometry.uHigh / geometry.scaleU,
                               geometry.vLow / geometry.scaleV, geometry.vHigh / geometry.scaleV,
                               resolution);
    }
    catch (const Standard_Failure&)
    {
      found.Nullify();
    }
  }
  if (found.IsNull())
  {
    try
    {
      // Swept and other free-form surfaces are looked at through their B-spline form over the face's
      // own parameter box (an extrusion is infinite along its direction).
      if (Handle(Geom_BSplineSurface)::DownCast(basis).IsNull() && Handle(Geom_BezierSurface)::DownCast(basis).IsNull())
      {
        const VyrSurfaceGeometry& geometry = _surface->GetGeometry();
        const Handle(Geom_Surface) bounded = new Geom_RectangularTrimmedSurface(
            basis, geometry.uLow / geometry.scaleU, geometry.uHigh / geometry.scaleU, geometry.vLow / geometry.scaleV,
            geometry.vHigh / geometry.scaleV);
        basis = GeomConvert::SurfaceToBSplineSurface(bounded);
      }
      ShapeCustom_Surface converter(basis);
      found = converter.ConvertToAnalytical(resolution, Standard_False);
      // The deviation may reach the larger of the two resolutions: with 0.0005 asked for and 0.001
      // for the body, a gap of 0.0008 is still accepted. Only this last stage goes through the
      // check.
      if (!found.IsNull() && _deviationCheck && converter.Gap() > std::max(_resolution, bodyResolution))
        found.Nullify();
    }
    catch (const Standard_Failure& failure)
    {
      // No stage is left to fall back on, so the failure goes to the caller, with _result still
      // empty.
      throw VyrModellerError(std::string("surface to canonic: ") + failure.GetMessageString());
    }
  }
  if (found.IsNull())
    return;
  int kind = 0;
  switch (GeomAdaptor_Surface(found).GetType())
  {
  case GeomAbs_Plane:
    kind = kPlane;
    break;
  case GeomAbs_Cylinder:
    kind = kCylinder;
    break;
  case GeomAbs_Cone:
    kind = kCone;
    break;
  case GeomAbs_Sphere:
    kind = kSphere;
    break;
  case GeomAbs_Torus:
    kind = kTorus;
    break;
  default:
    return;
  }
  // A _kinds of 0 accepts every kind; otherwise it is a mask of the wanted ones. An unwanted kind
  // ends the run without a result, and later stages are not tried for another.
  if (_kinds != 0 && (_kinds & kind) == 0)
    return;
  _result = std::make_unique<Result>();
  _result->surface = found;
}

std::unique_ptr<VyrSurface> VyrPvqSurfaceToCanonic::GetResult(const VyrSurLimits& limits) const
{
  if (!_result)
    return nullptr;
  auto geometry = std::make_unique<VyrSurfaceGeometry>();
  geometry->surface = _result->surface;
  double uLow = 0.0, vLow = 0.0, uHigh = 0.0, vHigh = 0.0;
  // The caller's limits apply only when they are not empty and _faceLimitsOnly is off.
  if (limits.IsEmpty() || _faceLimitsOnly)
  {
    VyrSurLimits face;
    _surface->GetLimits(face);
    face.GetExtremities(uLow, vLow, uHigh, vHigh);
  }
  else
    limits.GetExtremities(uLow, vLow, uHigh, vHigh);
  // The recognised surface has parameters of its own: bound the face on it by projecting a grid
  // of the face's points.
  double lowU = std::numeric_limits<double>::max(), lowV = lowU;
  // The extremes start inverted, so the first projected point replaces all four.
  double highU = std::numeric_limits<double>::lowest(), highV = highU;
  try
  {
    for (int i = 0; i < kGridSamples; ++i)
      for (int j = 0; j < kGridSamples; ++j)
      {
        // Both ends are included: a range from 0 to 8 is sampled at 0, 2, 4, 6 and 8.
        const double u = uLow + (uHigh - uLow) * i / (kGridSamples - 1);
        const double v = vLow + (vHigh - vLow) * j / (kGridSamples - 1);
        double xyz[3];
        _surface->EvalPoint(VyrSurParam(u, v, _surface), xyz);
        GeomAPI_ProjectPointOnSurf projection(gp_Pnt(xyz[0], xyz[1], xyz[2]), _result->surface);
        if (projection.NbPoints() == 0)
          continue;
        double pu = 0.0, pv = 0.0;
        projection.LowerDistanceParameters(pu, pv);
        lowU = std::min(lowU, pu);
        lowV = std::min(lowV, pv);
        highU = std::max(highU, pu);
        highV = std::max(highV, pv);
      }
  }
  catch (const Standard_Failure&)
  {}
  // If no point could be projected the extremes are still inverted, and the geometry keeps the
  // limits it was constructed with.
  if (highU >= lowU && highV >= lowV)
  {
    geometry->uLow = lowU;
    geometry->vLow = lowV;
    geometry->uHigh = highU;
    geometry->vHigh = highV;
  }
  return std::make_unique<VyrSurface>(_factory, std::move(geometry));
}

std::unique_ptr<VyrPvqSurfaceToCanonic> VyrPvqCreateSurfaceToCanonic(VyrGeoFactory* factory,
                                                                      VyrSoftwareConfiguration* /*configuration*/,
                                                                      const VyrSurface* surface, double resolution,
                                                                      int /*skill*/)
{
  // Run itself could do without a factory, falling back on the default resolution, but operators
  // made here always have one.
  if (!factory || !surface)
    return nullptr;
  return std::make_unique<VyrPvqSurfaceToCanonic>(factory, surface, resolution);
}
