#include "VyrQelTopOperStep.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperStep, VyrQelTopOperator, "VyrQelTopOperator099");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperStep);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperStep::VyrQelTopOperStep() : VyrQelTopOperator(99)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperStep::SetOperands(VyrQelSurfaceMeshStep) { VYR_NOT_YET("topology operators"); }

void VyrQelTopOperStep::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperStep::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperStep::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperStep::Run() { return VYR_NOT_YET("topology operators"); }
