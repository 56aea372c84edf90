#include "VyrQelTopOperMergeVertex.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperMergeVertex, VyrQelTopOperator, "VyrQelTopOperator051");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperMergeVertex);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperMergeVertex::VyrQelTopOperMergeVertex() : VyrQelTopOperator(51)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperMergeVertex::SetOperands(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopDomain*,
                                           VyrQelTopEdgeUse*, VyrQelTopEdgeUse*, std::int16_t, int)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperMergeVertex::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperMergeVertex::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperMergeVertex::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperMergeVertex::Run() { return VYR_NOT_YET("topology operators"); }

int VyrQelTopOperMergeVertex::GetMergePriority(VyrQelTopVertex*)
{
  VYR_NOT_YET("topology operators");
  return int{};
}

bool VyrQelTopOperMergeVertex::IsMergeVertexPossibleWith(VyrQelTopVertex*, VyrQelTopVertex*, VyrQelTopDomain*,
                                                         std::int16_t&, VyrQelTopEdgeUse*, VyrQelTopEdgeUse*)
{
  VYR_NOT_YET("topology operators");
  return false;
}

HRESULT VyrQelTopOperMergeVertex::MergeVertexWith() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperMergeVertex::DistributeDomainContents() { return VYR_NOT_YET("topology operators"); }
