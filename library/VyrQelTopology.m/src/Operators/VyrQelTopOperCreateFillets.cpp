#include "VyrQelTopOperCreateFillets.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateFillets, VyrQelTopOperator, "VyrQelTopOperator005");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateFillets);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateFillets::VyrQelTopOperCreateFillets() : VyrQelTopOperator(5)
{
  SetRecordVersions(1, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateFillets::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateFillets::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateFillets::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateFillets::Run() { return VYR_NOT_YET("topology operators"); }
