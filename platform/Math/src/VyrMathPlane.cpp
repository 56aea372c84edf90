/*
 * Represents a plane by an origin, two directions that may be oblique and of any length, and the
 * unit normal along u ^ v. SetVectors checks and stores the directions, while distances rely on
 * the normal alone. Intersection with a line is delegated to the line, and two planes meet in a
 * line built from their normals.
 */
#include "VyrMathPlane.h"

#include "VyrMathLine.h"

#include <cmath>

VyrMathPlane::VyrMathPlane(const VyrMathPoint& origin, const VyrMathVector& normal)
{
  const VyrMathVector unit = normal.Normalized();
  const VyrMathVector u = unit.GetOrthogonalVector();
  // With u a unit vector orthogonal to the normal, u ^ (unit ^ u) gives back the requested normal,
  // not its opposite.
  Set(origin, u, unit ^ u);
}

HRESULT VyrMathPlane::Set(const VyrMathPoint& origin, const VyrMathVector& u, const VyrMathVector& v)
{
  VYR_TRY(SetVectors(u, v));
  _origin = origin;
  return S_OK;
}

HRESULT VyrMathPlane::SetVectors(const VyrMathVector& u, const VyrMathVector& v)
{
  const VyrMathVector normal = u ^ v;
  const double norm = normal.Norm();
  // Collinear within a relative tolerance: the sine of the angle between them below 1e-12.
  if (!(norm > 1.0e-12 * u.Norm() * v.Norm()))
    return E_FAIL;
  // Members are written only after the check, so a rejected pair leaves the previous directions
  // and normal in place.
  _u = u;
  _v = v;
  _normal = normal / norm;
  return S_OK;
}

void VyrMathPlane::Project(const VyrMathPoint& point, double& u, double& v) const
{
  // Solve for (u, v) in the plane's own, possibly oblique, directions.
  const VyrMathVector w = point - _origin;
  const double uu = _u * _u;
  const double uv = _u * _v;
  const double vv = _v * _v;
  const double wu = w * _u;
  const double wv = w * _v;
  const double determinant = uu * vv - uv * uv;
  if (determinant == 0.0)
  {
    u = v = 0.0;
    return;
  }
  // The dot products drop any part of w along the normal. Example: u = (1, 0, 0), v = (1, 1, 0)
  // and w = (3, 2, 0) give wu = 3, wv = 5 and a determinant of 1, hence (1, 2).
  u = (wu * vv - wv * uv) / determinant;
  v = (wv * uu - wu * uv) / determinant;
}

VyrMathPoint VyrMathPlane::Project(const VyrMathPoint& point) const
{
  if (!IsValid())
    return _origin;
  return point - SignedDistanceTo(point) * _normal;
}

double VyrMathPlane::DistanceTo(const VyrMathPoint& point) const
{
  return std::abs(SignedDistanceTo(point));
}

double VyrMathPlane::SignedDistanceTo(const VyrMathPoint& point) const
{
  return (point - _origin) * _normal;
}

int VyrMathPlane::Intersect(const VyrMathLine& line, VyrMathPoint& point, double tolerance) const
{
  double t = 0.0, u = 0.0, v = 0.0;
  const int result = line.Intersect(*this, t, u, v, tolerance);
  // The point is left untouched for a line lying in the plane (2) as well as for a parallel one
  // (0).
  if (result == 1)
    point = line.EvalPoint(t);
  return result;
}

int VyrMathPlane::Intersect(const VyrMathPlane& other, VyrMathLine& line, double angularTolerance) const
{
  if (!IsValid() || !other.IsValid())
    return -1;
  const VyrMathVector n1 = _normal.Normalized();
  const VyrMathVector n2 = other._normal.Normalized();
  const VyrMathVector direction = n1 ^ n2;
  const double sine2 = direction.SquareNorm();
  if (sine2 <= angularTolerance * angularTolerance)
    return 0;
  // The point of the common line closest to the origin of the frame: a combination of the normals.
  const double d1 = n1 * _origin.AsVector();
  const double d2 = n2 * other._origin.AsVector();
  // Example: planes z = 2 and x = 3 with normals along +Z and +X have the direction (0, 1, 0) and
  // give the point (3, 0, 2).
  const VyrMathVector point = ((d1 * (n2 ^ direction)) + (d2 * (direction ^ n1))) / sine2;
  line.Set(VyrMathPoint(point), direction);
  return 1;
}
