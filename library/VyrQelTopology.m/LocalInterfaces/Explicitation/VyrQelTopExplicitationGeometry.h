// Small geometric reads of polylines shared by the sources of the curve explicitation: a point at
// an abscissa, a curve's length, its straightness, the projection of a point and a chord.
#pragma once

#include "VyrMathVector.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopPrint.h"

#include <cfloat>
#include <cmath>

struct VyrQelTopExplicitationGeometry
{
  // A polyline is straight when its length exceeds its chord by less than this share of it.
  static constexpr double kStraightRatio = 0.005;

  static double Length(const VyrQelTessCurve* curve) { return curve ? curve->GetLength(-1) : 0.0; }

  static VyrMathVector PointAt(const VyrQelTessCurve* curve, double abscissa)
  {
    double xyz[3] = {0.0, 0.0, 0.0};
    int segment = 0;
    if (curve)
      curve->GetCoorOnTess(abscissa, segment, xyz);
    return VyrMathVector(xyz);
  }

  static bool IsStraight(const VyrQelTessCurve* curve)
  {
    const double length = Length(curve);
    if (length <= DBL_EPSILON)
      return false;
    const double chord = (PointAt(curve, length) - PointAt(curve, 0.0)).Norm();
    return (length - chord) / length < kStraightRatio;
  }

  // The abscissa of the point of the curve nearest to point, and the distance.
  static double Project(const VyrQelTessCurve* curve, const VyrMathVector& point, double& distance)
  {
    double closest[3] = {0.0, 0.0, 0.0};
    double abscissa = 0.0;
    distance = DBL_MAX;
    if (curve)
      curve->ClosestPoint(point.Data(), closest, abscissa, distance);
    return abscissa;
  }

  // The cosine between two directions; 0 when one has no length.
  static double Cosine(const VyrMathVector& first, const VyrMathVector& second)
  {
    const double norms = first.Norm() * second.Norm();
    return norms > 0.0 ? (first * second) / norms : 0.0;
  }

  static bool Print() { return VyrQelTopPrint::Get() != nullptr; }
};
