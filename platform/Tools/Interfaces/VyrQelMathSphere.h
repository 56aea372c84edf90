// A ball: the points within a radius of a centre (size maps impose sizes inside it).
#pragma once

#include "VyrMathPoint.h"
#include "VyrResult.h"

class VyrQelMathSphere
{
public:
  // E_INVALIDARG for a negative radius (the sphere is then left as it was).
  HRESULT Build(const VyrMathPoint& centre, double radius);
  HRESULT Build(const double centre[3], double radius) { return Build(VyrMathPoint(centre), radius); }

  const VyrMathPoint& GetCentre() const { return _centre; }
  double GetRadius() const { return _radius; }
  // Inside or on the sphere; nothing is inside a sphere that was never built.
  bool IsContaining(const VyrMathPoint& point) const;
  bool IsContaining(const double point[3]) const { return IsContaining(VyrMathPoint(point)); }

private:
  VyrMathPoint _centre;
  double _radius = -1.0;
};
