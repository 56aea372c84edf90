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

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopPositionOnArea::VyrQelTopPositionOnArea(VyrQelTopEdgeUse*, double, VyrQelTopVertex*, int)
{
  VYR_NOT_YET("positions on the topology");
}

VyrQelTopPositionOnArea::VyrQelTopPositionOnArea(const VyrQelTopPositionOnArea& other) : VyrQelTopPositionOnEdge(other)
{
  VYR_NOT_YET("positions on the topology");
}

VyrQelTopPositionOnArea::~VyrQelTopPositionOnArea() = default;

int VyrQelTopPositionOnArea::GetCoor(double /*coordinates*/[])
{
  VYR_NOT_YET("positions on the topology");
  return int{};
}

HRESULT VyrQelTopPositionOnArea::GetNormal(double /*normal*/[]) const
{
  return VYR_NOT_YET("positions on the topology");
}

double VyrQelTopPositionOnArea::CompareToPlane(const double /*plane*/[]) const
{
  VYR_NOT_YET("positions on the topology");
  return -1.0;
}

double VyrQelTopPositionOnArea::GetDistance(const VyrQelTopPositionOnArea*) const
{
  VYR_NOT_YET("positions on the topology");
  return -1.0;
}

double VyrQelTopPositionOnArea::GetDistanceToExtremity(bool) const
{
  VYR_NOT_YET("positions on the topology");
  return -1.0;
}

short VyrQelTopPositionOnArea::IsBetween(const VyrQelTopPositionOnArea*, const VyrQelTopPositionOnArea*,
                                         double) const
{
  VYR_NOT_YET("positions on the topology");
  return short{};
}

int VyrQelTopPositionOnArea::IsEqual(const VyrQelTopPositionOnArea*, double) const
{
  VYR_NOT_YET("positions on the topology");
  return int{};
}

int VyrQelTopPositionOnArea::IsSame(const VyrQelTopPositionOnArea*, double) const
{
  VYR_NOT_YET("positions on the topology");
  return int{};
}

short VyrQelTopPositionOnArea::IsOnSameEdgeUse(const VyrQelTopPositionOnArea*,
                                               const VyrQelTopPositionOnArea*) const
{
  VYR_NOT_YET("positions on the topology");
  return short{};
}

short VyrQelTopPositionOnArea::IsExtremity(double) const
{
  VYR_NOT_YET("positions on the topology");
  return short{};
}

short VyrQelTopPositionOnArea::IsExtremity(const VyrQelTopPositionOnArea*, const VyrQelTopPositionOnArea*,
                                           double) const
{
  VYR_NOT_YET("positions on the topology");
  return short{};
}

short VyrQelTopPositionOnArea::Move(double, double, const VyrQelTopPositionOnArea*,
                                    const VyrQelTopPositionOnArea*)
{
  VYR_NOT_YET("positions on the topology");
  return short{};
}

void VyrQelTopPositionOnArea::Move(int, double) { VYR_NOT_YET("positions on the topology"); }

void VyrQelTopPositionOnArea::Move(const VyrQelTopPositionOnArea*)
{
  VYR_NOT_YET("positions on the topology");
}

HRESULT VyrQelTopPositionOnArea::MoveAbsc(double, double) { return VYR_NOT_YET("positions on the topology"); }

short VyrQelTopPositionOnArea::MoveClosest(const double /*target*/[], double, const VyrQelTopPositionOnArea*,
                                           const VyrQelTopPositionOnArea*)
{
  VYR_NOT_YET("positions on the topology");
  return short{};
}

HRESULT VyrQelTopPositionOnArea::MoveEdgeUse() { return VYR_NOT_YET("positions on the topology"); }

short VyrQelTopPositionOnArea::ComputeNextPoint(VyrQelTopPositionOnArea*, double, double, double,
                                                double) const
{
  VYR_NOT_YET("positions on the topology");
  return short{};
}

VyrQelTessCurve* VyrQelTopPositionOnArea::ComputeTess(const VyrQelTopPositionOnArea*, double, double&,
                                                      double /*points*/[][3]) const
{
  VYR_NOT_YET("positions on the topology");
  return nullptr;
}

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
