#include "VyrQelTopWireOnContour.h"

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

VyrQelTopWireOnContour::VyrQelTopWireOnContour(VyrQelTopPositionOnContour*, VyrQelTopPositionOnContour*)
{
  VYR_NOT_YET("wires and skins");
}

VyrQelTopWireOnContour::~VyrQelTopWireOnContour() = default;

VyrQelTopWireOnContour* VyrQelTopWireOnContour::CreateWireOnContour(const VyrQelTopPositionOnContour*,
                                                                    const VyrQelTopPositionOnContour*)
{
  VYR_NOT_YET("wires and skins");
  return nullptr;
}

void VyrQelTopWireOnContour::GetExtremities(VyrQelTopPositionOnContour*&, VyrQelTopPositionOnContour*&) const
{
  VYR_NOT_YET("wires and skins");
}

VyrQelTopDomainContour* VyrQelTopWireOnContour::GetContour() const
{
  VYR_NOT_YET("wires and skins");
  return nullptr;
}

std::uint32_t VyrQelTopWireOnContour::GetTag() const
{
  VYR_NOT_YET("wires and skins");
  return std::uint32_t{};
}

VyrQelTessCurve* VyrQelTopWireOnContour::GetTessCurve()
{
  VYR_NOT_YET("wires and skins");
  return nullptr;
}

double VyrQelTopWireOnContour::GetLengthOnTess()
{
  VYR_NOT_YET("wires and skins");
  return -1.0;
}

void VyrQelTopWireOnContour::GetArrayOfEdges(VyrQelListOfTopologicalObject&) const
{
  VYR_NOT_YET("wires and skins");
}

unsigned char VyrQelTopWireOnContour::IsAbsOnWireSide(double) const
{
  VYR_NOT_YET("wires and skins");
  return 0;
}

unsigned char VyrQelTopWireOnContour::AreConnected(const VyrQelTopWireOnContour*,
                                                   const VyrQelTopWireOnContour*,
                                                   VyrQelTopPositionOnContour*&, VyrQelTopPositionOnContour*&)
{
  VYR_NOT_YET("wires and skins");
  return 0;
}

void VyrQelTopWireOnContour::Dump() const { VYR_NOT_YET("wires and skins"); }
