#include "VyrQelTopOperActivateVertex.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperActivateVertex, VyrQelTopOperator, "VyrQelTopOperator030");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperActivateVertex);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperActivateVertex::VyrQelTopOperActivateVertex() : VyrQelTopOperator(30)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperActivateVertex::SetVertex(VyrQelTopVertex*, int) { VYR_NOT_YET("topology operators"); }

void VyrQelTopOperActivateVertex::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperActivateVertex::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperActivateVertex::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperActivateVertex::Run() { return VYR_NOT_YET("topology operators"); }

bool VyrQelTopOperActivateVertex::IsTopologicallyActivable(VyrQelTopVertex*, int, int)
{
  VYR_NOT_YET("topology operators");
  return false;
}
