#include "VyrQelTopOperExplicitEdgeExternal.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperExplicitEdgeExternal, VyrQelTopOperator, "VyrQelTopOperator082");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperExplicitEdgeExternal);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperExplicitEdgeExternal::VyrQelTopOperExplicitEdgeExternal() : VyrQelTopOperator(82)
{
  _Edges = std::make_unique<VyrQelListOfTopologicalObject>();
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

VyrQelTopOperExplicitEdgeExternal::~VyrQelTopOperExplicitEdgeExternal() = default;

void VyrQelTopOperExplicitEdgeExternal::SetOperands(VyrQelTopEdgeExternal*,
                                                    const VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperExplicitEdgeExternal::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperExplicitEdgeExternal::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperExplicitEdgeExternal::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperExplicitEdgeExternal::Run() { return VYR_NOT_YET("topology operators"); }
