// A parallelepiped: the points origin + a v0 + b v1 + c v2 with a, b and c between 0 and 1 (size
// maps impose sizes inside it).
#pragma once

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrResult.h"

class VyrQelMathCuboid
{
public:
  // E_FAIL for edges that span no volume (the cuboid is then left as it was).
  HRESULT Build(const VyrMathPoint& origin, const VyrMathVector& v0, const VyrMathVector& v1, const VyrMathVector& v2);
  HRESULT Build(const double origin[3], const double v0[3], const double v1[3], const double v2[3])
  {
    return Build(VyrMathPoint(origin), VyrMathVector(v0), VyrMathVector(v1), VyrMathVector(v2));
  }

  const VyrMathPoint& GetOrigin() const { return _origin; }
  const VyrMathVector& GetEdge(int i) const { return _edges[i]; }
  // Inside or on the cuboid, within a relative hair; nothing is inside a cuboid never built.
  bool IsContaining(const VyrMathPoint& point) const;
  bool IsContaining(const double point[3]) const { return IsContaining(VyrMathPoint(point)); }

private:
  VyrMathPoint _origin;
  VyrMathVector _edges[3];
  VyrMathVector _duals[3];  // the reciprocal frame: a = (p - origin) . dual0, ...
  bool _built = false;
};
