#include "VyrQelTopOperCreateExtEdgesFromBoundaries.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateExtEdgesFromBoundaries, VyrQelTopOperator, "VyrQelTopOperator067");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateExtEdgesFromBoundaries);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateExtEdgesFromBoundaries::VyrQelTopOperCreateExtEdgesFromBoundaries() : VyrQelTopOperator(67)
{
  _CreatedEdges = std::make_unique<VyrQelListOfTopologicalObject>();
  SetRecordVersions(11, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

VyrQelTopOperCreateExtEdgesFromBoundaries::~VyrQelTopOperCreateExtEdgesFromBoundaries() = default;

void VyrQelTopOperCreateExtEdgesFromBoundaries::SetOperands(double, int, int, const VyrQelTopConstructData&,
                                                            const VyrQelTopWireData&)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateExtEdgesFromBoundaries::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateExtEdgesFromBoundaries::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateExtEdgesFromBoundaries::InternalCheck()
{
  return VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperCreateExtEdgesFromBoundaries::Run() { return VYR_NOT_YET("topology operators"); }

void VyrQelTopOperCreateExtEdgesFromBoundaries::ClearInputs() { VYR_NOT_YET("topology operators"); }
