#include "VyrQelTopMath.h"

#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"

#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr double kHoleDiameterTolerance = 0.0001;
constexpr double kRadiusCap = 1e10;           // radii across an edge use beyond it count as flat
constexpr double kNormalDistanceFactor = 1.2;  // of the chord that the radius gives at half the angle
}  // namespace

// Not built yet (each logs that it is missing and answers a failure or nothing found): the
// discretizations and widths of contours and domains, the edge tangents, normals and angles, the
// vertices in a box, aligned and prolonging edges, lens and direct-path tests.

VyrQelTopMath::~VyrQelTopMath() = default;

HRESULT VyrQelTopMath::GetContourNbPoints(const VyrQelTopDomainContour*, int&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopMath::GetContourDiscretization(const VyrQelTopDomainContour*, int&, double*&,
                                                VyrQelTopPoint*&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopMath::GetDomainDiscretization(const VyrQelTopDomain*, int&, double*&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopMath::ComputeWidths(const VyrQelTopDomain*, int&, double*&, VyrQelTopPoint*&, double*&,
                                     double*&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopMath::ComputeHoleDiameter(const VyrQelTopContour* contour, double& diameter)
{
  diameter = 0.0;
  if (!contour)
    return E_INVALIDARG;
  VyrQelListOfTopologicalObject edges;
  contour->GetCurrentEdges(2, edges);
  edges.RemoveDuplicate();
  if (edges.Size() < 1)
    return E_FAIL;
  std::vector<double> points;
  for (const VyrQelTopologicalObject* object : edges)
  {
    const VyrQelTessCurve* curve = static_cast<const VyrQelTopEdge*>(object)->GetCurveOnSupport();
    if (!curve || !curve->GetCoordinates())
      continue;
    const float* xyz = curve->GetCoordinates();
    points.insert(points.end(), xyz, xyz + 3 * curve->GetNumberOfPoints());
  }
  return VyrQelMath::ContourDiameter(static_cast<int>(points.size() / 3), points.data(), diameter, kHoleDiameterTolerance);
}

HRESULT VyrQelTopMath::GetDistToComputeNormalTol(const VyrQelTopEdgeUse* use, double size, double angle,
                                                 double& distance)
{
  if (!use)
    return E_INVALIDARG;
  double minimum = 0.0;
  double radius = 0.0;
  double average = 0.0;
  unsigned char consistent = 0;
  if (FAILED(const_cast<VyrQelTopEdgeUse*>(use)->GetPerRadii(minimum, radius, average, consistent, 1, kRadiusCap)))
    return E_FAIL;
  const double halfCosine = std::cos(0.5 * angle * std::numbers::pi / 180.0);
  const double limit = size / (2.0 * halfCosine);
  if (std::fabs(radius) > limit)
    radius = radius < 0.0 ? -limit : limit;
  distance = std::min(kNormalDistanceFactor * std::fabs(2.0 * radius * halfCosine), size);
  return S_OK;
}

HRESULT VyrQelTopMath::GetEdgeDistToComputeNormal(const VyrQelTopEdge* edge, double size, double angle,
                                                  double& distance)
{
  if (!edge)
    return E_INVALIDARG;
  VyrQelTopEdgeUseIterator uses(const_cast<VyrQelTopEdge*>(edge), 1, nullptr);
  double distances[2] = {0.0, 0.0};
  for (double& each : distances)
  {
    const VyrQelTopEdgeUse* use = uses.Next();
    if (!use || FAILED(GetDistToComputeNormalTol(use, size, angle, each)))
      return E_FAIL;
  }
  distance = std::max(distances[0], distances[1]);
  return S_OK;
}

HRESULT VyrQelTopMath::GetEdgeTangent(VyrQelTopEdge*, VyrQelTopVertex*, double, double /*tangent*/[])
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopMath::GetEdgePlaneNormals(VyrQelTopEdge*, VyrQelTopVertex*, double /*firstNormal*/[],
                                           double /*secondNormal*/[])
{
  return VYR_NOT_YET("topology services");
}

double VyrQelTopMath::GetAngleBetween2Edges(VyrQelTopEdge*, VyrQelTopVertex*, VyrQelTopEdge*,
                                            VyrQelTopVertex*, double)
{
  VYR_NOT_YET("topology services");
  return -1.0;
}

HRESULT VyrQelTopMath::GetVerticesInBox(VyrQelTopVertex*, const double /*direction*/[], double, double,
                                        VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopMath::GetAlignedEdge(VyrQelTopVertex*, VyrQelTopEdge*, double, VyrQelTopVertex*&,
                                      VyrQelTopEdge*&)
{
  return VYR_NOT_YET("topology services");
}

void VyrQelTopMath::SearchProlongEdge(VyrQelTopVertex*, VyrQelTopEdge*, int, double,
                                      VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("topology services");
}

double VyrQelTopMath::GetProjectedEdgesAngle(VyrQelTopEdge*, VyrQelTopEdge*, VyrQelTopVertex*,
                                             VyrQelTopAreaOperOnEdge*, double)
{
  VYR_NOT_YET("topology services");
  return -1.0;
}

double VyrQelTopMath::IsALens(const VyrQelTopDomain*)
{
  VYR_NOT_YET("topology services");
  return -1.0;
}

bool VyrQelTopMath::IsDirectPath(VyrQelTopVertex*, VyrQelTopVertex*, const double /*point*/[], double)
{
  VYR_NOT_YET("topology services");
  return false;
}

HRESULT VyrQelTopMath::GetProjectionPlaneNormal(VyrQelTopEdge*, VyrQelTopEdge*, VyrQelTopVertex*,
                                                VyrQelTopAreaOperOnEdge*, double /*normal*/[])
{
  return VYR_NOT_YET("topology services");
}
