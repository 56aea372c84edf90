#include "VyrQelTopOperCreateVertexExplicit.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCreateVertexExplicit, VyrQelTopOperator, "VyrQelTopOperator083");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCreateVertexExplicit);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCreateVertexExplicit::VyrQelTopOperCreateVertexExplicit() : VyrQelTopOperator(83)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateVertexExplicit::SetOperands(VyrQelTopVertexExternal*, int)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCreateVertexExplicit::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateVertexExplicit::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateVertexExplicit::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCreateVertexExplicit::Run() { return VYR_NOT_YET("topology operators"); }
