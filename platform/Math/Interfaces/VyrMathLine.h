// An infinite straight line: an origin and a unit direction, with the length of the vector it was
// defined with (its scale). Parameters along the line are distances from the origin.
#pragma once

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrResult.h"

class VyrMathPlane;

class VyrMathLine
{
public:
  VyrMathLine() = default;
  // Through a point along a vector. A zero vector leaves the line undefined (IsValid false).
  VyrMathLine(const VyrMathPoint& origin, const VyrMathVector& vector) { Set(origin, vector); }
  // Through two points, the first one being the origin. Equal points leave the line undefined.
  VyrMathLine(const VyrMathPoint& first, const VyrMathPoint& second) { Set(first, second); }

  // Both return E_FAIL, and leave the line undefined, for a zero vector or equal points.
  HRESULT Set(const VyrMathPoint& origin, const VyrMathVector& vector);
  HRESULT Set(const VyrMathPoint& first, const VyrMathPoint& second);

  bool IsValid() const { return _scale > 0.0; }
  const VyrMathPoint& GetOrigin() const { return _origin; }
  const VyrMathVector& GetDirection() const { return _direction; }
  void GetDirection(VyrMathVector& direction) const { direction = _direction; }
  // The length of the vector, or of the two points' distance, that defined the line.
  double GetScale() const { return _scale; }

  // The point at a distance t from the origin along the direction.
  VyrMathPoint EvalPoint(double t) const { return _origin + t * _direction; }
  // The parameter of the foot of a point on the line; the foot itself when asked.
  double Project(const VyrMathPoint& point, VyrMathPoint* foot = nullptr) const;
  double DistanceTo(const VyrMathPoint& point) const;
  double SquareDistanceTo(const VyrMathPoint& point) const;

  // Distance to another line, with the parameters of the two closest points. Returns the case:
  // 1 the regular case (one closest pair), 0 parallel lines (t1 = 0 and t2 its foot), -1 undefined line.
  int DistanceTo(const VyrMathLine& other, double& distance, double& t1, double& t2) const;

  // Crossing with another line: 1 when the lines meet within the tolerance (t1, t2 the parameters of
  // the meeting point on each), 0 when they are parallel or pass at more than the tolerance, -1 for an
  // undefined line.
  int Intersect(const VyrMathLine& other, double& t1, double& t2, double tolerance) const;

  // Crossing with a plane: 1 for a single crossing at parameter t and plane parameters (u, v), 2 when
  // the line lies in the plane within the tolerance, 0 when it is parallel to it, -1 when either is
  // undefined.
  int Intersect(const VyrMathPlane& plane, double& t, double& u, double& v, double tolerance) const;

private:
  VyrMathPoint _origin;
  VyrMathVector _direction;
  double _scale = 0.0;
};
