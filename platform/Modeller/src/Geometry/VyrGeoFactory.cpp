/*
 * Builds unbounded lines and planes from raw coordinates, wrapping a new kernel object in a
 * geometry record that the returned curve or surface takes over. Degenerate input gives null
 * instead of an object.
 */
#include "VyrGeoFactory.h"

#include "VyrCellShape.h"
#include "VyrCurve.h"
#include "VyrSurface.h"

#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <gp_Ax3.hxx>
#include <gp_Lin.hxx>

#include <limits>

VyrCurve* VyrGeoFactory::CreateLine(const double first[3], const double second[3])
{
  const gp_Pnt from(first[0], first[1], first[2]);
  const gp_Vec along(from, gp_Pnt(second[0], second[1], second[2]));
  // Coincident points define no direction, and gp_Dir cannot be built from a zero vector, so this
  // test must come first.
  if (along.SquareMagnitude() <= 0.0)
    return nullptr;
  auto geometry = std::make_unique<VyrCurveGeometry>();
  // The direction is normalised, so the parameter is the distance from the first point: with
  // (0,0,0) and (3,4,0) the second point lies at parameter 5.
  geometry->curve = new Geom_Line(gp_Lin(from, gp_Dir(along)));
  return new VyrCurve(this, std::move(geometry));
}

VyrSurface* VyrGeoFactory::CreatePlane(const double origin[3], const double firstDirection[3],
                                       const double secondDirection[3])
{
  const gp_Vec u(firstDirection[0], firstDirection[1], firstDirection[2]);
  const gp_Vec v(secondDirection[0], secondDirection[1], secondDirection[2]);
  // The second direction only picks the plane and its side. With u = (1,0,0) and v = (1,1,0) the
  // normal is (0,0,1) and the plane's own V axis becomes (0,1,0), not v. A zero normal also
  // catches parallel directions and a zero v.
  const gp_Vec normal = u.Crossed(v);
  if (u.SquareMagnitude() <= 0.0 || normal.SquareMagnitude() <= 0.0)
    return nullptr;
  auto geometry = std::make_unique<VyrSurfaceGeometry>();
  geometry->surface = new Geom_Plane(gp_Ax3(gp_Pnt(origin[0], origin[1], origin[2]), gp_Dir(normal), gp_Dir(u)));
  // A work plane has no face: its box is the whole plane.
  const double far = std::numeric_limits<double>::max();
  // Symmetric bounds keep the midpoint at 0, which VyrSurface::GetParam uses as its fallback, but
  // high minus low overflows to infinity.
  geometry->uLow = geometry->vLow = -far;
  geometry->uHigh = geometry->vHigh = far;
  return new VyrSurface(this, std::move(geometry));
}
