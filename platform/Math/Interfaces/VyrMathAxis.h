// A frame: an origin and three directions (normally unit and orthogonal).
#pragma once

#include "VyrMathPoint.h"
#include "VyrMathVector.h"

// Holds an origin and three direction vectors by value and hands them back unchanged. A default
// frame sits at the zero point with the X, Y and Z unit vectors as its directions. Nothing
// normalizes the vectors or tests that they are orthogonal, so a caller that needs a true
// orthonormal frame must supply one.
class VyrMathAxis
{
public:
  VyrMathAxis() = default;
  VyrMathAxis(const VyrMathPoint& origin, const VyrMathVector& first, const VyrMathVector& second,
              const VyrMathVector& third)
      : _origin(origin), _first(first), _second(second), _third(third) {}

  void Set(const VyrMathPoint& origin, const VyrMathVector& first, const VyrMathVector& second,
           const VyrMathVector& third)
  {
    *this = VyrMathAxis(origin, first, second, third);
  }
  void SetOrigin(const VyrMathPoint& origin) { _origin = origin; }
  void SetVectors(const VyrMathVector& first, const VyrMathVector& second, const VyrMathVector& third)
  {
    _first = first;
    _second = second;
    _third = third;
  }

  // The reference is to the member itself, so a later Set or SetOrigin changes what it shows; the
  // overload with an output argument gives a copy.
  const VyrMathPoint& GetOrigin() const { return _origin; }
  void GetOrigin(VyrMathPoint& origin) const { origin = _origin; }
  void GetVectors(VyrMathVector& first, VyrMathVector& second, VyrMathVector& third) const
  {
    first = _first;
    second = _second;
    third = _third;
  }
  const VyrMathVector& GetFirstDirection() const { return _first; }
  const VyrMathVector& GetSecondDirection() const { return _second; }
  const VyrMathVector& GetThirdDirection() const { return _third; }

private:
  VyrMathPoint _origin;
  VyrMathVector _first = VyrMathVector(1.0, 0.0, 0.0);
  VyrMathVector _second = VyrMathVector(0.0, 1.0, 0.0);
  VyrMathVector _third = VyrMathVector(0.0, 0.0, 1.0);
};
