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

#include <memory>

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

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

HRESULT VyrQelTopMath::ComputeHoleDiameter(const VyrQelTopContour*, double&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopMath::GetDistToComputeNormalTol(const VyrQelTopEdgeUse*, double, double, double&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopMath::GetEdgeDistToComputeNormal(const VyrQelTopEdge*, double, double, double&)
{
  return VYR_NOT_YET("topology services");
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
