#include "VyrQelTopOperCreateExternalVertex.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateExternalVertex, VyrQelTopOperator, "VyrQelTopOperator088");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateExternalVertex);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateExternalVertex::VyrQelTopOperCreateExternalVertex() : VyrQelTopOperator(88)
{
  SetRecordVersions(1, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

VyrQelTopOperCreateExternalVertex::~VyrQelTopOperCreateExternalVertex() = default;

void VyrQelTopOperCreateExternalVertex::SetOperands(VyrVertex*, VyrQelPath*, int, std::uint32_t, double, int,
                                                    std::int16_t, int)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateExternalVertex::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateExternalVertex::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateExternalVertex::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateExternalVertex::Run() { return VYR_NOT_YET("topology operators"); }
