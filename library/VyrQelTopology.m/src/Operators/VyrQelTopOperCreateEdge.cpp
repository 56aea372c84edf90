#include "VyrQelTopOperCreateEdge.h"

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

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateEdge::VyrQelTopOperCreateEdge(std::uint32_t operatorNumber)
    : VyrQelTopOperator(operatorNumber)
{
  Reset();
  VYR_NOT_YET("topology operators");
}

VyrQelTopOperCreateEdge::~VyrQelTopOperCreateEdge() = default;

void VyrQelTopOperCreateEdge::SetOperands(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopFace*, int)
{
  VYR_NOT_YET("topology operators");
}

HRESULT VyrQelTopOperCreateEdge::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateEdge::Run() { return VYR_NOT_YET("topology operators"); }
