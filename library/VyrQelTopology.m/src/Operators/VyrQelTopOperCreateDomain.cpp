#include "VyrQelTopOperCreateDomain.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateDomain, VyrQelTopOperator, "VyrQelTopOperator020");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateDomain);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateDomain::VyrQelTopOperCreateDomain() : VyrQelTopOperator(20)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateDomain::SetOperands(VyrQelTopFace*) { VYR_NOT_YET("topology operators"); }

void VyrQelTopOperCreateDomain::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateDomain::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateDomain::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateDomain::Run() { return VYR_NOT_YET("topology operators"); }
