#include "VyrQelTopOperDeleteEdge.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperDeleteEdge, VyrQelTopOperator, "VyrQelTopOperator045");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperDeleteEdge);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperDeleteEdge::VyrQelTopOperDeleteEdge() : VyrQelTopOperator(45)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperDeleteEdge::SetOperands(VyrQelTopEdge*) { VYR_NOT_YET("topology operators"); }

void VyrQelTopOperDeleteEdge::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperDeleteEdge::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperDeleteEdge::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperDeleteEdge::Run() { return VYR_NOT_YET("topology operators"); }
