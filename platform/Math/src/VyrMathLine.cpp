/*
 * Keeps a line as an origin and a unit direction, with the length of the defining vector in
 * _scale. Because the direction is unit, a parameter t is a signed distance from the origin. The
 * two-point Set goes through the vector one, and Intersect with a line builds on the line-to-line
 * DistanceTo.
 */
#include "VyrMathLine.h"

#include "VyrMathPlane.h"

#include <cmath>

HRESULT VyrMathLine::Set(const VyrMathPoint& origin, const VyrMathVector& vector)
{
  const double scale = vector.Norm();
  // Negated so that a NaN length fails as well; a failed Set leaves a default line, not the
  // previous one.
  if (!(scale > 0.0))
  {
    *this = VyrMathLine();
    return E_FAIL;
  }
  _origin = origin;
  _direction = vector / scale;
  _scale = scale;
  return S_OK;
}

HRESULT VyrMathLine::Set(const VyrMathPoint& first, const VyrMathPoint& second)
{
  return Set(first, second - first);
}

double VyrMathLine::Project(const VyrMathPoint& point, VyrMathPoint* foot) const
{
  const double t = (point - _origin) * _direction;
  if (foot)
    *foot = EvalPoint(t);
  return t;
}

double VyrMathLine::DistanceTo(const VyrMathPoint& point) const
{
  if (!IsValid())
    return point.DistanceTo(_origin);
  return ((point - _origin) ^ _direction).Norm();
}

double VyrMathLine::SquareDistanceTo(const VyrMathPoint& point) const
{
  if (!IsValid())
    return (point - _origin).SquareNorm();
  return ((point - _origin) ^ _direction).SquareNorm();
}

int VyrMathLine::DistanceTo(const VyrMathLine& other, double& distance, double& t1, double& t2) const
{
  if (!IsValid() || !other.IsValid())
  {
    distance = 0.0;
    t1 = t2 = 0.0;
    return -1;
  }
  // Closest points: minimise |o1 + t1 d1 - o2 - t2 d2| with unit directions.
  const VyrMathVector w = _origin - other._origin;
  const double b = _direction * other._direction;
  const double d = _direction * w;
  const double e = other._direction * w;
  const double denominator = 1.0 - b * b;
  // With unit directions b is the cosine of the angle, so this is the squared sine: angles below
  // about 1e-7 radian count as parallel.
  if (denominator <= 1.0e-14)
  {
    t1 = 0.0;
    t2 = e;
    distance = (w ^ other._direction).Norm();
    return 0;
  }
  // Example: the X axis and a Y-parallel line through (3, 0, 2) give b = 0, d = -3, e = 0, so t1 =
  // 3, t2 = 0 and the distance is 2.
  t1 = (b * e - d) / denominator;
  t2 = (e - b * d) / denominator;
  distance = EvalPoint(t1).DistanceTo(other.EvalPoint(t2));
  return 1;
}

int VyrMathLine::Intersect(const VyrMathLine& other, double& t1, double& t2, double tolerance) const
{
  double distance = 0.0;
  const int diagnostic = DistanceTo(other, distance, t1, t2);
  if (diagnostic < 0)
    return -1;
  if (diagnostic == 0)
    return 0;
  return distance <= tolerance ? 1 : 0;
}

int VyrMathLine::Intersect(const VyrMathPlane& plane, double& t, double& u, double& v, double tolerance) const
{
  if (!IsValid() || !plane.IsValid())
    return -1;
  const VyrMathVector& normal = plane.GetNormal();
  const double along = _direction * normal;
  const double height = (_origin - plane.GetOrigin()) * normal;
  // The tolerance matters only here: 2 means the line lies in the plane, 0 that it runs beside it.
  if (std::abs(along) <= 1.0e-12)
  {
    t = 0.0;
    plane.Project(_origin, u, v);
    return std::abs(height) <= tolerance ? 2 : 0;
  }
  t = -height / along;
  plane.Project(EvalPoint(t), u, v);
  return 1;
}
