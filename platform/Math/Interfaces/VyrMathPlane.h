// A plane: an origin and two independent direction vectors U and V; the points are origin + u U + v V.
// Its normal is U ^ V made unit.
#pragma once

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrResult.h"

class VyrMathLine;

class VyrMathPlane
{
public:
  // The unset plane: zero origin and zero directions (IsValid false).
  VyrMathPlane() = default;
  // Through a point with the two directions; collinear directions leave the plane unset.
  VyrMathPlane(const VyrMathPoint& origin, const VyrMathVector& u, const VyrMathVector& v) { Set(origin, u, v); }
  // Through a point, normal to a vector: the directions are chosen unit and orthogonal.
  VyrMathPlane(const VyrMathPoint& origin, const VyrMathVector& normal);

  // E_FAIL (and the plane unchanged) when the directions are zero or collinear.
  HRESULT Set(const VyrMathPoint& origin, const VyrMathVector& u, const VyrMathVector& v);
  void SetOrigin(const VyrMathPoint& origin) { _origin = origin; }
  HRESULT SetVectors(const VyrMathVector& u, const VyrMathVector& v);

  bool IsValid() const { return _normal.SquareNorm() > 0.0; }
  const VyrMathPoint& GetOrigin() const { return _origin; }
  void GetOrigin(VyrMathPoint& origin) const { origin = _origin; }
  void GetDirections(VyrMathVector& u, VyrMathVector& v) const { u = _u; v = _v; }
  const VyrMathVector& GetFirstDirection() const { return _u; }
  const VyrMathVector& GetSecondDirection() const { return _v; }
  const VyrMathVector& GetNormal() const { return _normal; }
  void GetNormal(VyrMathVector& normal) const { normal = _normal; }

  VyrMathPoint EvalPoint(double u, double v) const { return _origin + u * _u + v * _v; }
  void EvalPoint(double u, double v, VyrMathPoint& point) const { point = EvalPoint(u, v); }

  // The parameters of the orthogonal projection of a point.
  void Project(const VyrMathPoint& point, double& u, double& v) const;
  // The orthogonal projection of a point.
  VyrMathPoint Project(const VyrMathPoint& point) const;
  // Unsigned distance of a point to the plane; 0 for an unset plane.
  double DistanceTo(const VyrMathPoint& point) const;
  // Signed distance along the normal.
  double SignedDistanceTo(const VyrMathPoint& point) const;

  // Crossing with a line, as VyrMathLine::Intersect; the crossing point when there is one.
  int Intersect(const VyrMathLine& line, VyrMathPoint& point, double tolerance) const;
  // Crossing with another plane: 1 with their common line (its direction the product of the two
  // unit normals), 0 when they are parallel within the angular tolerance (sine of the angle), -1
  // when either is undefined.
  int Intersect(const VyrMathPlane& other, VyrMathLine& line, double angularTolerance = 1e-12) const;

private:
  VyrMathPoint _origin;
  VyrMathVector _u;
  VyrMathVector _v;
  VyrMathVector _normal;
};
