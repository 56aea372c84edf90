// The shapes in which size maps impose sizes.
#include "VyrQelMathCuboid.h"
#include "VyrQelMathSphere.h"

#include <cmath>

HRESULT VyrQelMathSphere::Build(const VyrMathPoint& centre, double radius)
{
  // The negated test also turns away NaN, and a refused call leaves the sphere as it was.
  if (!(radius >= 0.0))
    return E_INVALIDARG;
  _centre = centre;
  _radius = radius;
  return S_OK;
}

bool VyrQelMathSphere::IsContaining(const VyrMathPoint& point) const
{
  // Squaring would hide a negative radius, so that is ruled out first; the surface counts as
  // inside.
  return _radius >= 0.0 && point.SquareDistanceTo(_centre) <= _radius * _radius;
}

HRESULT VyrQelMathCuboid::Build(const VyrMathPoint& origin, const VyrMathVector& v0, const VyrMathVector& v1,
                                const VyrMathVector& v2)
{
  const double volume = v0 * (v1 ^ v2);
  const double scale = v0.Norm() * v1.Norm() * v2.Norm();
  if (!(std::abs(volume) > 1.0e-12 * scale) || scale == 0.0)
    return E_FAIL;
  _origin = origin;
  _edges[0] = v0;
  _edges[1] = v1;
  _edges[2] = v2;
  // The dot product of an offset with dual i is the fraction covered along edge i: axis-aligned
  // edges of 2, 4 and 5 give volume 40 and a first dual of (0.5, 0, 0).
  _duals[0] = (v1 ^ v2) / volume;
  _duals[1] = (v2 ^ v0) / volume;
  _duals[2] = (v0 ^ v1) / volume;
  _built = true;
  return S_OK;
}

bool VyrQelMathCuboid::IsContaining(const VyrMathPoint& point) const
{
  if (!_built)
    return false;
  constexpr double kHair = 1.0e-12;
  const VyrMathVector offset = point - _origin;
  for (const VyrMathVector& dual : _duals)
  {
    const double coordinate = offset * dual;
    if (coordinate < -kHair || coordinate > 1.0 + kHair)
      return false;
  }
  return true;
}
