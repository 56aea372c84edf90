#include "VyrQelTopologyServices.h"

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

HRESULT VyrQelTopologyServices::GetListOfBadHeightElements(VyrIQelTopology*, int, VyrQelStListOfObjects&,
                                                           VyrQelStListOfObjects&)
{
  return VYR_NOT_YET("topology services");
}

bool VyrQelTopologyServices::IsEligibleForWasher(const VyrQelGeometricFeature*, const VyrIQelStPartition*,
                                                 int)
{
  VYR_NOT_YET("topology services");
  return false;
}

HRESULT VyrQelTopologyServices::ComputePathIntersections(VyrQelTessCurve*, const VyrQelTopDomain*,
                                                         VyrQelTopPositionOnEdge*, VyrQelTopPositionOnEdge*,
                                                         VyrQelList<VyrQelTessCurveInt>&, double, double)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopologyServices::FilterPathIntersections(VyrQelTessCurve*, VyrQelList<VyrQelTessCurveInt>&,
                                                        double, double)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopologyServices::GetDistance(const VyrQelTopWire*, const VyrQelTopWire*, double, double,
                                            double&, double&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopologyServices::GetDistanceUseGeometry(const double /*point*/[], const VyrQelTopWire*,
                                                       double&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopologyServices::GetDistanceRatioNearIntVert(const VyrQelTopWire*, const VyrQelTopWire*,
                                                            double, double&)
{
  return VYR_NOT_YET("topology services");
}

double VyrQelTopologyServices::GetLensMaxDistance(const VyrQelTessCurve*, const VyrQelTessCurve*, double,
                                                  double)
{
  VYR_NOT_YET("topology services");
  return -1.0;
}

HRESULT VyrQelTopologyServices::GetMinDistanceBetweenContours(VyrQelTopManager*, VyrQelArrayOfPtr&,
                                                              VyrQelArrayOfPtr&, int, int, VyrQelMapPtrToPtr*,
                                                              int&, VyrQelTopEdgeUse**, double*,
                                                              VyrQelTopEdgeUse**, double*, double*)
{
  return VYR_NOT_YET("topology services");
}

short VyrQelTopologyServices::IsPointOutside(const VyrQelTopDomain*, const VyrQel2DPointOnSupport*,
                                             const VyrQelTopEdgeUse*, double, unsigned char)
{
  VYR_NOT_YET("topology services");
  return short{};
}

short VyrQelTopologyServices::IsPointOutsideNew(const VyrQelTopDomain*, const VyrQel2DPointOnSupport*,
                                                const VyrQelTopEdgeUse*, double, unsigned char)
{
  VYR_NOT_YET("topology services");
  return short{};
}

HRESULT VyrQelTopologyServices::GetDistance(const VyrQelTopVertex*, const VyrQelTopWire*, double&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopologyServices::GetDistanceRatioNearIntVertFromWire(const VyrQelTopWire*,
                                                                    const VyrQelTopWire*, double, double&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopologyServices::GetDistanceRatioNearIntVertFromWire(const VyrQelTopWire*,
                                                                    const VyrQelTopWire*, int, double&)
{
  return VYR_NOT_YET("topology services");
}
