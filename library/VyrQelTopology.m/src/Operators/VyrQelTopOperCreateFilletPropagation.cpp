#include "VyrQelTopOperCreateFilletPropagation.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateFilletPropagation, VyrQelTopOperator, "VyrQelTopOperator007");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateFilletPropagation);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateFilletPropagation::VyrQelTopOperCreateFilletPropagation() : VyrQelTopOperator(7)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateFilletPropagation::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateFilletPropagation::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateFilletPropagation::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateFilletPropagation::Run() { return VYR_NOT_YET("topology operators"); }
