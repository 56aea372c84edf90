#include "VyrQelTopologyServices.h"

#include "VyrIQelStPartition.h"
#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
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

bool VyrQelTopologyServices::IsEligibleForWasher(const VyrQelGeometricFeature* feature,
                                                 const VyrIQelStPartition* partition, int flag)
{
  constexpr double kRadianToDegree = 57.29577951308232;
  constexpr double kFoldLimit = 80.0;  // degrees between the faces of a hole's edge
  if (!feature || !partition || feature->GetWasherMarker() == 1)
    return false;
  if (flag < 1)
    return true;
  auto* hole = dynamic_cast<VyrQelTopContour*>(partition->IsInTopologicalHole());
  if (!hole)
    return true;
  if (!hole->GetTopManager() || hole->GetNumberOfComponents() == 0)
    return false;
  // A hole whose every edge is folded sharply between its faces (a flanged hole) takes no washer.
  for (int i = 0; i < hole->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* use = hole->GetComponentAt(i);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (edge && edge->GetAngleBetweenFaces() * kRadianToDegree <= kFoldLimit)
      return true;
  }
  VyrQelTraceServices::_Print->TraPrint("\nVyrQelTopologyServices::IsEligibleForWasher: support %u invalid for washer \n",
                                        partition->GetTag());
  return false;
}
