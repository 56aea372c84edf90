#include "VyrMathVector.h"

#include "VyrMathConstants.h"

#include <algorithm>

double VyrMathVector::GetAngleTo(const VyrMathVector& v, const VyrMathVector& normal) const
{
  const double angle = GetAngleTo(v);
  return ((*this ^ v) * normal) < 0.0 ? 2.0 * VyrPI - angle : angle;
}

VyrMathVector VyrMathVector::GetOrthogonalVector() const
{
  // Cross with the axis least aligned with the vector, so that the result is well conditioned.
  const double ax = std::abs(_c[0]);
  const double ay = std::abs(_c[1]);
  const double az = std::abs(_c[2]);
  VyrMathVector axis;
  if (ax <= ay && ax <= az)
    axis = VyrMathVector(1.0, 0.0, 0.0);
  else if (ay <= az)
    axis = VyrMathVector(0.0, 1.0, 0.0);
  else
    axis = VyrMathVector(0.0, 0.0, 1.0);
  return (*this ^ axis).Normalized();
}
