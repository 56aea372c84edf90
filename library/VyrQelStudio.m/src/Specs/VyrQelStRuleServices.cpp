// Services of the meshing rules on studio partitions.
#include "VyrQelStRuleServices.h"

#include "VyrIQelStPartition.h"
#include "VyrMathPlane.h"
#include "VyrMathVector.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Decides how many washer layers around a hole are kept when its support is not planar.
// UpdateWasherOnNonPlanarSupport compares the mean plane at the hole with the one at the total
// width of the remaining layers, and drops the outermost layer while the two planes tilt against
// each other. AngleInDegrees supplies that tilt. Refused input gives -1, and a count below two
// comes back unchanged.
constexpr double kPlanarTolerance = 0.05;  // of the planar test around the hole contours
constexpr double kPlaneTolerance = 0.01;   // of the mean planes
constexpr double kMinAngle = 2.0;          // degrees between the two mean planes
constexpr double kMaxAngle = 178.0;

double AngleInDegrees(const VyrMathVector& a, const VyrMathVector& b)
{
  const double lengths = a.Norm() * b.Norm();
  if (lengths <= 0.0)
    return 0.0;
  // Rounding can push the quotient just past 1, where acos would give NaN.
  const double cosine = std::clamp(a.Dot(b) / lengths, -1.0, 1.0);
  return std::acos(cosine) * 180.0 / std::numbers::pi;
}
}  // namespace

int VyrQelStRuleServices::UpdateWasherOnNonPlanarSupport(VyrIQelStPartition* face, int numberOfLayers,
                                                        double* widths)
{
  if (!face || numberOfLayers < 0 || numberOfLayers > 3)
    return -1;
  if (numberOfLayers < 2)
    return numberOfLayers;
  int kept = numberOfLayers;
  for (int pass = 0; pass < numberOfLayers - 1; ++pass)
  {
    // Layers of 2, 3 and 4 are tested at width 9, then at 5 once the outer one is dropped.
    double width = 0.0;
    for (int i = 0; i < kept; ++i)
      width += widths ? widths[i] : 0.0;
    if (face->IsOnPlanarSupportAroundHoleContour(-1, width, kPlanarTolerance))
      break;
    VyrMathPlane inner;
    VyrMathPlane outer;
    if (FAILED(face->GetMeanPlaneAroundHoleContour(-1, 0.0, kPlaneTolerance, inner)) ||
        FAILED(face->GetMeanPlaneAroundHoleContour(-1, width, kPlaneTolerance, outer)))
      continue;
    const double angle = AngleInDegrees(inner.GetNormal(), outer.GetNormal());
    // Angles near 0 and near 180 both count as parallel, so opposite normals do not cost a layer.
    if (!(angle > kMinAngle && angle < kMaxAngle))
      break;
    if (VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPrint("VyrEQelStMeshAroundHoleRule::Execute: angle between planes=%f\n", angle);
    if (--kept == 1)
      break;
  }
  return kept;
}
