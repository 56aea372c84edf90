#include "VyrQelTopOperMergeEdge.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperMergeEdge, VyrQelTopOperator, "VyrQelTopOperator050");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperMergeEdge);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperMergeEdge::VyrQelTopOperMergeEdge() : VyrQelTopOperator(50)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperMergeEdge::SetOperands(VyrQelTopEdge*, VyrQelTopEdge*, VyrQelTopDomain*, std::int16_t, int)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperMergeEdge::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperMergeEdge::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperMergeEdge::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperMergeEdge::Run() { return VYR_NOT_YET("topology operators"); }

std::int16_t VyrQelTopOperMergeEdge::IsMergeEdgePossibleWith(VyrQelTopEdge*, VyrQelTopEdge*, std::int16_t&,
                                                             VyrQelTopDomain*&)
{
  VYR_NOT_YET("topology operators");
  return std::int16_t{};
}

HRESULT VyrQelTopOperMergeEdge::MergeEdgeWith() { return VYR_NOT_YET("topology operators"); }
