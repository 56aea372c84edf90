#include "VyrQelTopOperReserveKey.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperReserveKey, VyrQelTopOperator, "VyrQelTopOperator027");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperReserveKey);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperReserveKey::VyrQelTopOperReserveKey() : VyrQelTopOperator(27)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperReserveKey::SetOperands(std::int16_t, std::int16_t) { VYR_NOT_YET("topology operators"); }

void VyrQelTopOperReserveKey::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperReserveKey::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperReserveKey::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperReserveKey::Run() { return VYR_NOT_YET("topology operators"); }
