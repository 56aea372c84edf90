#include "VyrQelTopOperCreateEdgeSplit.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateEdgeSplit, VyrQelTopOperCreateEdge, "VyrQelTopOperator025");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateEdgeSplit);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateEdgeSplit::VyrQelTopOperCreateEdgeSplit() : VyrQelTopOperCreateEdge(25)
{
  SetRecordVersions(1, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateEdgeSplit::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateEdgeSplit::UnStream() { return VYR_NOT_YET("topology operators"); }

VyrQelTessCurve* VyrQelTopOperCreateEdgeSplit::GetRelimCurve()
{
  VYR_NOT_YET("topology operators");
  return nullptr;
}
