#include "VyrQelTopOperatorLoad.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperatorLoad, VyrQelTopOperator, "VyrQelTopOperator001");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperatorLoad);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperatorLoad::VyrQelTopOperatorLoad() : VyrQelTopOperator(1)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperatorLoad::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperatorLoad::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperatorLoad::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperatorLoad::Run() { return VYR_NOT_YET("topology operators"); }

int VyrQelTopOperatorLoad::GetNumberOfVertices()
{
  VYR_NOT_YET("topology operators");
  return int{};
}

double VyrQelTopOperatorLoad::GetTotalLength1D()
{
  VYR_NOT_YET("topology operators");
  return -1.0;
}
