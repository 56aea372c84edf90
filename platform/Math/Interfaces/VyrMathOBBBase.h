// An oriented box: a centre and three orthogonal half-axis vectors (their lengths are the half sizes).
#pragma once

#include "VyrMathPoint.h"
#include "VyrMathVector.h"

class VyrMathBox;

class VyrMathOBBBase
{
public:
  VyrMathOBBBase() = default;
  VyrMathOBBBase(const VyrMathPoint& center, const VyrMathVector& axis1, const VyrMathVector& axis2,
                 const VyrMathVector& axis3);
  virtual ~VyrMathOBBBase() = default;

  bool IsEmpty() const { return _empty; }
  const VyrMathPoint& GetCenter() const { return _center; }
  // Half-axis i (0, 1, 2); the boxes built from points order them by decreasing length.
  const VyrMathVector& GetAxis(int i) const { return _axes[i]; }
  void GetAxes(VyrMathVector& axis1, VyrMathVector& axis2, VyrMathVector& axis3) const;

  // Grows each half-axis by a distance (a degenerate axis gets a direction orthogonal to the others).
  void Inflate(double distance);

  bool IsContaining(const VyrMathPoint& point, double tolerance = 0.0) const;
  // Squared distance from a point to the box, 0 inside; the largest double for an empty box.
  double SquareDistanceTo(const VyrMathPoint& point) const;
  // Overlap with another oriented box or an axis-aligned one, widened by a tolerance (separating axes).
  bool IsIntersecting(const VyrMathOBBBase& other, double tolerance = 0.0) const;
  bool IsIntersecting(const VyrMathBox& box, double tolerance = 0.0) const;
  // The axis-aligned box around this one.
  VyrMathBox GetAlignedBox() const;

protected:
  VyrMathPoint _center;
  VyrMathVector _axes[3];
  bool _empty = true;
};
