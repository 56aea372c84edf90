// The frame of a triangle in which local coordinates are computed: e1 = P1 - P0, e2 = P2 - P0 and
// their dot products a = e1.e1, b = e1.e2, c = e2.e2.
//
// The inverse determinant is regularised: for a nearly degenerate triangle (det below
// s = (a^2 + c^2) 1e-13) it is 0 where a position is classified, and s everywhere else. a and c are
// replaced by s where they serve as divisors and are below 4.93e-32.
#pragma once

#include "VyrMathVector.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"

struct VyrQelTessTriangleFrame
{
  // Whether the degenerate inverse is 0 (classification) or s (every other use).
  enum class Degenerate
  {
    Zero,
    Small,
  };

  static constexpr double kTinyDivisor = 4.930380657631324e-32;

  VyrMathVector p0;
  VyrMathVector e1;
  VyrMathVector e2;
  double a = 0.0;
  double b = 0.0;
  double c = 0.0;
  double inv = 0.0;
  bool valid = false;

  VyrQelTessTriangleFrame() = default;
  VyrQelTessTriangleFrame(const VyrQelTessTriangle* triangle, Degenerate degenerate)
  {
    if (!triangle || !triangle->nodes[0] || !triangle->nodes[1] || !triangle->nodes[2])
      return;
    p0 = triangle->nodes[0]->Position();
    e1 = triangle->nodes[1]->Position() - p0;
    e2 = triangle->nodes[2]->Position() - p0;
    a = e1 * e1;
    b = e1 * e2;
    c = e2 * e2;
    const double det = a * c - b * b;
    const double s = (a * a + c * c) * 1e-13;
    // A triangle collapsed to a point has det = s = 0: it counts as degenerate, not as 1/0.
    inv = det >= s && det > 0.0 ? 1.0 / det : (degenerate == Degenerate::Zero ? 0.0 : s);
    valid = true;
  }

  // a and c as divisors.
  // On a triangle collapsed to a point the regularised value is 0 too: 1 keeps the quotients finite.
  double DivisorA() const { return a < kTinyDivisor ? Regularised() : a; }
  double DivisorC() const { return c < kTinyDivisor ? Regularised() : c; }
  double Regularised() const
  {
    const double s = (a * a + c * c) * 1e-13;
    return s > 0.0 ? s : 1.0;
  }

  // The local coordinates (u, v) of a vector d from P0.
  void Local(const VyrMathVector& d, double& u, double& v) const
  {
    const double d1 = d * e1;
    const double d2 = d * e2;
    u = inv * (c * d1 - b * d2);
    v = inv * (a * d2 - b * d1);
  }

  VyrMathVector Point(double u, double v) const { return p0 + u * e1 + v * e2; }
};
