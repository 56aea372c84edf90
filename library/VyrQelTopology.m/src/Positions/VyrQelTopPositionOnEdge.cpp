#include "VyrQelTopPositionOnEdge.h"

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

VyrQelTopPositionOnEdge::VyrQelTopPositionOnEdge() { VYR_NOT_YET("positions on the topology"); }

VyrQelTopPositionOnEdge::VyrQelTopPositionOnEdge(const VyrQelTopEdge*, double, VyrQelTopVertex*)
{
  VYR_NOT_YET("positions on the topology");
}

void VyrQelTopPositionOnEdge::Reset(const VyrQelTopEdge*, double, VyrQelTopVertex*)
{
  VYR_NOT_YET("positions on the topology");
}

short VyrQelTopPositionOnEdge::Check() const
{
  VYR_NOT_YET("positions on the topology");
  return short{};
}

int VyrQelTopPositionOnEdge::GetCoord(double /*coordinates*/[]) const
{
  VYR_NOT_YET("positions on the topology");
  return int{};
}

short VyrQelTopPositionOnEdge::IsBetweenAbsc(const VyrQelTopPositionOnEdge*, const VyrQelTopPositionOnEdge*,
                                             double) const
{
  VYR_NOT_YET("positions on the topology");
  return short{};
}

int VyrQelTopPositionOnEdge::IsEqual(const VyrQelTopPositionOnEdge*, double) const
{
  VYR_NOT_YET("positions on the topology");
  return int{};
}

VyrQelTopVertex* VyrQelTopPositionOnEdge::IsExtremity(double) const
{
  VYR_NOT_YET("positions on the topology");
  return nullptr;
}

void VyrQelTopPositionOnEdge::SetVertex(VyrQelTopVertex*) { VYR_NOT_YET("positions on the topology"); }

VyrQelPointOnSupport* VyrQelTopPositionOnEdge::CreatePointOnSupport() const
{
  VYR_NOT_YET("positions on the topology");
  return nullptr;
}

void VyrQelTopPositionOnEdge::Dump() const { VYR_NOT_YET("positions on the topology"); }

VyrQelTopPositionOnEdge::~VyrQelTopPositionOnEdge()
{
  _Abscissa = -1.0;
  _Edge = nullptr;
  _Vertex = nullptr;
}
