#include "VyrQelTopOperOrderComponents.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperOrderComponents, VyrQelTopOperator, "VyrQelTopOperator052");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperOrderComponents);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperOrderComponents::VyrQelTopOperOrderComponents() : VyrQelTopOperator(52)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperOrderComponents::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperOrderComponents::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperOrderComponents::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperOrderComponents::Run() { return VYR_NOT_YET("topology operators"); }
