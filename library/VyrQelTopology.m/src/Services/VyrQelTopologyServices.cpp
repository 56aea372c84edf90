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
