// Helpers shared by the sources of the 2D point on support: its log source, the largest double, and
// small readings of points and triangles.
#pragma once

#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"

#include <limits>

namespace VyrQel2DPointOnSupportLocal
{
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQel2DPointOnSupport";
constexpr double kLargest = std::numeric_limits<double>::max();

inline VyrMathVector ToVector(const double p[3])
{
  return VyrMathVector(p[0], p[1], p[2]);
}

inline const VyrQel2DPointOnSupport* As2D(const VyrQelPointOnSupport* point)
{
  return point && point->Is2DPointOnSupport() ? static_cast<const VyrQel2DPointOnSupport*>(point) : nullptr;
}

// The surface parameters at a location, interpolated from the nodes of its triangle.
inline void SurfaceParameters(const VyrQelTessTriangle* triangle, double u, double v, double& su, double& sv)
{
  const float* s1 = triangle->nodes[0]->uv;
  const float* s2 = triangle->nodes[1]->uv;
  const float* s3 = triangle->nodes[2]->uv;
  su = s1[0] + u * (static_cast<double>(s2[0]) - s1[0]) + v * (static_cast<double>(s3[0]) - s1[0]);
  sv = s1[1] + u * (static_cast<double>(s2[1]) - s1[1]) + v * (static_cast<double>(s3[1]) - s1[1]);
}
}  // namespace VyrQel2DPointOnSupportLocal
