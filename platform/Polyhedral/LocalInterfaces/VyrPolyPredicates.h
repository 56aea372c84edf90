// Signs that decide geometry, computed exactly: a fast floating-point evaluation with an error bound,
// and, when the bound does not settle the sign, an exact evaluation on sums of doubles (expansions),
// so that a point on a plane is told from a point beside it whatever the rounding.
#pragma once

#include "VyrMathVector.h"

class VyrPolyPredicates
{
public:
  // The side of the plane (a, b, c) that d lies on: +1 on the side opposite to the normal
  // (b - a) x (c - a), -1 on the side it points to, 0 on the plane.
  static int Orient3D(const VyrMathVector& a, const VyrMathVector& b, const VyrMathVector& c, const VyrMathVector& d);
  // The sign of det[b - a, c - a] of the points projected onto the coordinate plane that leaves out
  // coordinate `drop` (0, 1 or 2): positive when (a, b, c) turn counter-clockwise there.
  static int Orient2D(const VyrMathVector& a, const VyrMathVector& b, const VyrMathVector& c, int drop);
};
