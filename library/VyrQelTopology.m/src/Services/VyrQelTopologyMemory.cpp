#include "VyrQelTopologyMemory.h"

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

VyrQelTopologyMemory::VyrQelTopologyMemory() { VYR_NOT_YET("topology services"); }

HRESULT VyrQelTopologyMemory::Init() { return VYR_NOT_YET("topology services"); }

HRESULT VyrQelTopologyMemory::SetSupport(VyrBody*, VyrQelPath*, int, VyrRawColl<VyrCell*>* const&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopologyMemory::Build() { return VYR_NOT_YET("topology services"); }

VyrQelTopologyMemory::~VyrQelTopologyMemory() = default;
