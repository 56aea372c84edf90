#include "VyrQelTopOperCreateEdgeExt.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateEdgeExt, VyrQelTopOperCreateEdge, "VyrQelTopOperator026");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateEdgeExt);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateEdgeExt::VyrQelTopOperCreateEdgeExt() : VyrQelTopOperCreateEdge(26)
{
  SetRecordVersions(1, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateEdgeExt::SetOperands(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopFace*, int,
                                             VyrQelTopEdgeExternal*)
{
  VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperCreateEdgeExt::InternalCheck() { return VYR_NOT_YET("topology operators"); }

void VyrQelTopOperCreateEdgeExt::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateEdgeExt::UnStream() { return VYR_NOT_YET("topology operators"); }

VyrQelTessCurve* VyrQelTopOperCreateEdgeExt::GetRelimCurve()
{
  VYR_NOT_YET("topology operators");
  return nullptr;
}
