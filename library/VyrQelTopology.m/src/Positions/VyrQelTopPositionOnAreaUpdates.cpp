// The updates of positions on areas across topology edits and their param slot and fix state: not
// built yet; each logs that it is missing and answers a failure or nothing.

#include "VyrQelTopPositionOnArea.h"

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

HRESULT VyrQelTopPositionOnArea::UpdatePositionOnEdgeCut(double, VyrQelTopEdge*, VyrQelTopEdge*,
                                                         VyrQelTopVertex*, double, double)
{
  return VYR_NOT_YET("positions on the topology");
}

HRESULT VyrQelTopPositionOnArea::UpdatePositionOnEdgeMerge(VyrQelTopEdge*, VyrQelTopEdge*, VyrQelTopEdge*,
                                                           double)
{
  return VYR_NOT_YET("positions on the topology");
}

HRESULT VyrQelTopPositionOnArea::UpdatePositionOnEdgeCollapse(VyrQelTopVertex*, double)
{
  return VYR_NOT_YET("positions on the topology");
}

HRESULT VyrQelTopPositionOnArea::UpdatePositionOnVertexMerge(VyrQelTopVertex*, VyrQelTopVertex*, double)
{
  return VYR_NOT_YET("positions on the topology");
}

HRESULT VyrQelTopPositionOnArea::UpdatePositionBeforeVertexInactivation(VyrQelTopEdge*, VyrQelTopEdge*,
                                                                        VyrQelTopVertex*)
{
  return VYR_NOT_YET("positions on the topology");
}

HRESULT VyrQelTopPositionOnArea::UpdatePositionOnVertexInactivation(VyrQelTopEdge*, VyrQelTopEdge*,
                                                                    VyrQelTopVertex*, VyrQelTopEdgeWire*,
                                                                    double)
{
  return VYR_NOT_YET("positions on the topology");
}

void VyrQelTopPositionOnArea::SetParamAsDouble(double) { VYR_NOT_YET("positions on the topology"); }

void VyrQelTopPositionOnArea::SetParamAsInt(std::int64_t) { VYR_NOT_YET("positions on the topology"); }

void VyrQelTopPositionOnArea::SetParamAsPtr(void*) { VYR_NOT_YET("positions on the topology"); }

double VyrQelTopPositionOnArea::GetParamAsDouble() const
{
  VYR_NOT_YET("positions on the topology");
  return -1.0;
}

std::int64_t VyrQelTopPositionOnArea::GetParamAsInt() const
{
  VYR_NOT_YET("positions on the topology");
  return std::int64_t{};
}

void* VyrQelTopPositionOnArea::GetParamAsPtr() const
{
  VYR_NOT_YET("positions on the topology");
  return nullptr;
}

void VyrQelTopPositionOnArea::ClearParam() { VYR_NOT_YET("positions on the topology"); }

void VyrQelTopPositionOnArea::SetFixed(int) { VYR_NOT_YET("positions on the topology"); }

int VyrQelTopPositionOnArea::IsFixed(int, bool) const
{
  VYR_NOT_YET("positions on the topology");
  return int{};
}

void VyrQelTopPositionOnArea::Invalidate() { VYR_NOT_YET("positions on the topology"); }
