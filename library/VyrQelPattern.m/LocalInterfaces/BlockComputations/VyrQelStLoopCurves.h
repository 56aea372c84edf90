// What the block computations read of the boundary curves of a face: the tessellated curve of an
// edge partition, its length (the last cumulative abscissa), its points, whether the edge is meshed,
// and the support's normal under a point. Angles about that normal come from VyrQelMath::GetAngle.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelStMeshState.h"
#include "VyrQelTessSupport.h"
#include "VyrRawCollint.h"
#include "VyrTolerance.h"

class VyrQelStListOfPartitions;

class VyrQelStLoopCurves
{
public:
  static constexpr double kAngleTolerance = 1e-6;  // of VyrQelMath::GetAngle
  static constexpr double kStraight = 180.0;       // the angle of a boundary that runs straight on

  // The curve of an edge partition, or null (for other dimensions too).
  static VyrQelTessCurve* Curve(VyrIQelStPartition* edge)
  {
    if (!edge || edge->GetDimension() != 1)
      return nullptr;
    auto* line = dynamic_cast<VyrQelExtIStPartition1D*>(edge->GetImpl());
    return line ? line->GetCurve() : nullptr;
  }
  static double Length(const VyrQelTessCurve* curve) { return curve->GetLength(-1); }
  static VyrMathPoint PointAt(const VyrQelTessCurve* curve, double abscissa)
  {
    int segment = 0;
    VyrMathPoint point;
    curve->GetCoorOnTess(abscissa, segment, point.Data());
    return point;
  }
  static bool IsMeshed(VyrIQelStPartition* edge) { return edge->GetMeshState() == VyrQelStMeshMeshed; }
  // Runs along the loop: its abscissa grows in loop direction.
  static bool Along(const VyrRawCollint& orientations, int index) { return orientations[index + 1] > 0; }

  // The support's normal at the point (zero when the point cannot be placed).
  static VyrMathVector NormalAt(VyrQelTessSupport* support, const VyrMathPoint& point)
  {
    VyrMathVector normal;
    VyrQel2DPointOnSupport located(support, point.Data());
    located.LocateOnSupport(nullptr, 0);
    located.EvalDirection(normal.Data());
    return normal;
  }
  // The angle at origin from the direction of a to that of b about the support's normal, degrees.
  static double Angle(VyrQelTessSupport* support, const VyrMathPoint& origin, const VyrMathPoint& a,
                      const VyrMathPoint& b)
  {
    const VyrMathVector normal = NormalAt(support, origin);
    return VyrQelMath::GetAngle(origin.Data(), a.Data(), b.Data(), normal.Data(), kAngleTolerance);
  }
  // Both directions from the origin can be made unit: neither point is at the origin.
  static HRESULT CheckDirections(const VyrMathPoint& origin, const VyrMathPoint& a, const VyrMathPoint& b)
  {
    VyrMathVector first = a - origin;
    VyrMathVector second = b - origin;
    const HRESULT one = VyrQelMath::Normalize(first.Data());
    if (FAILED(one))
      return one;
    return VyrQelMath::Normalize(second.Data());
  }

  // The two angles that the line from X = (index, abscissa) of the loop to the point at farAbscissa
  // of the edge `far` makes with the loop at X: from the line back to the boundary behind X, and
  // from the boundary ahead of X to the line; the walk that finds the boundary around X snaps, and
  // so does the far end on a meshed edge. The far end may lie on another loop.
  static HRESULT SplitAngles(VyrQelStListOfPartitions& loop, VyrRawCollint& orientations,
                             VyrQelTessSupport* support, int index, double abscissa, VyrIQelStPartition* far,
                             double farAbscissa, double distance, double& angle1, double& angle2);

  // The length scale of the support, from which the tolerances derive.
  static double Scale(const VyrQelTessSupport* support)
  {
    return VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
  }
};
