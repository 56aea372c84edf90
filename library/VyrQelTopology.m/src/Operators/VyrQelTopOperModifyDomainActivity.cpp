#include "VyrQelTopOperModifyDomainActivity.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperModifyDomainActivity, VyrQelTopOperator, "VyrQelTopOperator048");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperModifyDomainActivity);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperModifyDomainActivity::VyrQelTopOperModifyDomainActivity() : VyrQelTopOperator(48)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperModifyDomainActivity::SetOperands(VyrQelTopDomain*, int)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperModifyDomainActivity::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperModifyDomainActivity::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperModifyDomainActivity::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperModifyDomainActivity::Run() { return VYR_NOT_YET("topology operators"); }
