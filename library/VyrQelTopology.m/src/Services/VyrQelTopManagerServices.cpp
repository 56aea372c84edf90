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

// Not built yet: the geometric distances from an external vertex to an edge and to a vertex log
// that they are missing and answer a failure.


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


