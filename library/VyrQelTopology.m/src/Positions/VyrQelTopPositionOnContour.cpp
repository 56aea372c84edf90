#include "VyrQelTopPositionOnContour.h"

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

VyrQelTopPositionOnContour::VyrQelTopPositionOnContour(VyrQelTopDomainContour*, double, double,
                                                       VyrQelTopPositionOnEdge*)
{
  VYR_NOT_YET("positions on the topology");
}

VyrQelTopPositionOnContour::~VyrQelTopPositionOnContour() = default;

VyrQelTopPositionOnContour*
VyrQelTopPositionOnContour::CreatePositionOnContour(VyrQelTopDomainContour*, double, VyrQelTopPositionOnEdge*)
{
  VYR_NOT_YET("positions on the topology");
  return nullptr;
}

bool VyrQelTopPositionOnContour::AreOnSameLocation(const VyrQelTopPositionOnContour*,
                                                   const VyrQelTopPositionOnContour*)
{
  VYR_NOT_YET("positions on the topology");
  return false;
}

void VyrQelTopPositionOnContour::GetCoordinates(double /*coordinates*/[]) const
{
  VYR_NOT_YET("positions on the topology");
}

VyrQelTopEdge* VyrQelTopPositionOnContour::GetEdge() const
{
  VYR_NOT_YET("positions on the topology");
  return nullptr;
}

VyrQelTopVertex* VyrQelTopPositionOnContour::GetVertex() const
{
  VYR_NOT_YET("positions on the topology");
  return nullptr;
}

void VyrQelTopPositionOnContour::Dump() const { VYR_NOT_YET("positions on the topology"); }
