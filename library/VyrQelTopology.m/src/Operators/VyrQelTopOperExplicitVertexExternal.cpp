#include "VyrQelTopOperExplicitVertexExternal.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperExplicitVertexExternal, VyrQelTopOperator, "VyrQelTopOperator086");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperExplicitVertexExternal);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperExplicitVertexExternal::VyrQelTopOperExplicitVertexExternal() : VyrQelTopOperator(86)
{
  SetRecordVersions(1, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperExplicitVertexExternal::SetOperands(VyrQelTopVertexExternal*, VyrQelTopVertex*, int)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperExplicitVertexExternal::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperExplicitVertexExternal::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperExplicitVertexExternal::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperExplicitVertexExternal::Run() { return VYR_NOT_YET("topology operators"); }
