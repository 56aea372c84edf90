#include "VyrQelTopOperCreateHoleContours.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateHoleContours, VyrQelTopOperator, "VyrQelTopOperator023");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateHoleContours);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateHoleContours::VyrQelTopOperCreateHoleContours() : VyrQelTopOperator(23)
{
  SetRecordVersions(2, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

VyrQelTopOperCreateHoleContours::~VyrQelTopOperCreateHoleContours() = default;

void VyrQelTopOperCreateHoleContours::ResetOperator() { VYR_NOT_YET("topology operators"); }

void VyrQelTopOperCreateHoleContours::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateHoleContours::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateHoleContours::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateHoleContours::Run() { return VYR_NOT_YET("topology operators"); }

void VyrQelTopOperCreateHoleContours::ReleaseComponents() { VYR_NOT_YET("topology operators"); }
