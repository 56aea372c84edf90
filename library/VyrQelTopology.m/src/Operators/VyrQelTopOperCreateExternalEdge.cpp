#include "VyrQelTopOperCreateExternalEdge.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateExternalEdge, VyrQelTopOperator, "VyrQelTopOperator087");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateExternalEdge);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateExternalEdge::VyrQelTopOperCreateExternalEdge() : VyrQelTopOperator(87)
{
  SetRecordVersions(1, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

VyrQelTopOperCreateExternalEdge::~VyrQelTopOperCreateExternalEdge() = default;

void VyrQelTopOperCreateExternalEdge::SetOperands(VyrQelTopVertex*, VyrQelTopVertex*, VyrEdge*, VyrQelPath*,
                                                  VyrQelTessCurve*, int, int, std::int16_t, double)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateExternalEdge::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateExternalEdge::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateExternalEdge::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateExternalEdge::Run() { return VYR_NOT_YET("topology operators"); }
