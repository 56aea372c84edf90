// The oriented bounding box of a set of points: its axes are the principal directions of the points
// (longest first), its extent the points' extent along them.
#pragma once

#include "VyrMathOBBBase.h"

class VyrMathOBB : public VyrMathOBBBase
{
public:
  VyrMathOBB() = default;
  VyrMathOBB(const VyrMathPoint* points, int count);
  // From n points given as 3n coordinates.
  VyrMathOBB(int count, const double* coordinates);
  VyrMathOBB(const VyrMathPoint& center, const VyrMathVector& axis1, const VyrMathVector& axis2,
             const VyrMathVector& axis3)
      : VyrMathOBBBase(center, axis1, axis2, axis3) {}

private:
  void Build(int count, const double* coordinates);
};
