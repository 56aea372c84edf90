#include "VyrQelTopOperCollapseEdge.h"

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

VYR_DEFINE_EXTENSION(VyrQelTopOperCollapseEdge, VyrQelTopOperator, "VyrQelTopOperator040");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperCollapseEdge);

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopOperCollapseEdge::VyrQelTopOperCollapseEdge() : VyrQelTopOperator(40)
{
  SetRecordVersions(0, 0);
  Reset();
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCollapseEdge::SetEdge(VyrQelTopEdge*, std::int16_t, int)
{
  VYR_NOT_YET("topology operators");
}

void VyrQelTopOperCollapseEdge::Stream() { VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCollapseEdge::UnStream() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCollapseEdge::InternalCheck() { return VYR_NOT_YET("topology operators"); }

HRESULT VyrQelTopOperCollapseEdge::Run() { return VYR_NOT_YET("topology operators"); }

bool VyrQelTopOperCollapseEdge::IsCollapsable(VyrQelTopEdge*, std::int16_t&, std::int16_t)
{
  VYR_NOT_YET("topology operators");
  return false;
}

std::int16_t VyrQelTopOperCollapseEdge::IsMergeable(VyrQelTopEdge*, unsigned char, unsigned char,
                                                    std::uint16_t)
{
  VYR_NOT_YET("topology operators");
  return std::int16_t{};
}

bool VyrQelTopOperCollapseEdge::IsGeometricallyCollapsable(VyrQelTopEdge*)
{
  VYR_NOT_YET("topology operators");
  return false;
}
