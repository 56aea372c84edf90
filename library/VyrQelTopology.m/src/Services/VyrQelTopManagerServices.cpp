#include "VyrQelTopManagerServices.h"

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

// Not built yet: the distances to external vertices log that they are missing and answer a failure.


HRESULT VyrQelTopManagerServices::ClosestPointOnEdge(VyrQelTopManager*, VyrQelTopVertexExternal*, double,
                                                     double /*point*/[], double&, VyrQelTopEdgeExternal*&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopManagerServices::ComputeGeometricDistance(VyrQelTopVertexExternal*, VyrQelTopEdge*,
                                                           double /*point*/[], double, double, double&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopManagerServices::ComputeGeometricDistance(VyrQelTopVertexExternal*, VyrQelTopVertex*, double,
                                                           double&)
{
  return VYR_NOT_YET("topology services");
}


