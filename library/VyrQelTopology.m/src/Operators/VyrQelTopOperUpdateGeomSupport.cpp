#include "VyrQelTopOperUpdateGeomSupport.h"

#include "VyrFillDictionary.h"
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

VYR_DEFINE_EXTENSION(VyrQelTopOperUpdateGeomSupport, VyrQelTopOperator, "VyrQelTopOperator010");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperUpdateGeomSupport);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperUpdateGeomSupport::VyrQelTopOperUpdateGeomSupport() : VyrQelTopOperator(10)
{
  SetRecordVersions(3, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperUpdateGeomSupport::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperUpdateGeomSupport::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperUpdateGeomSupport::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperUpdateGeomSupport::Run() { return VYR_NOT_YET("topology operators"); }
