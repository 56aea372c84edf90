#include "VyrQelTopShape.h"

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

VyrQelTopShape::VyrQelTopShape(VyrQelTopManagerAlgorithms* algorithms) : VyrQelTopSkin(algorithms, 1)
{
  VYR_NOT_YET("wires and skins");
}

VyrQelTopShape::~VyrQelTopShape() = default;

HRESULT VyrQelTopShape::Initialize(VyrQelTopFace**, int) { return VYR_NOT_YET("wires and skins"); }

HRESULT VyrQelTopShape::Update(VyrQelTopFace**, int) { return VYR_NOT_YET("wires and skins"); }

void VyrQelTopShape::Remove() { VYR_NOT_YET("wires and skins"); }

HRESULT VyrQelTopShape::Compute(int, double*) { return VYR_NOT_YET("wires and skins"); }

void VyrQelTopShape::GetSides(VyrQelTopWire**&, int&, int) const { VYR_NOT_YET("wires and skins"); }

HRESULT VyrQelTopShape::GetLongestSides(VyrQelTopWire*&, VyrQelTopWire*&) const
{
  return VYR_NOT_YET("wires and skins");
}

void VyrQelTopShape::GetOppositeSide(VyrQelTopWire*, unsigned char, VyrQelTopWire*&, VyrQelTopVertex*&) const
{
  VYR_NOT_YET("wires and skins");
}

double VyrQelTopShape::GetAverageRadius(VyrQelTopWire*, int, int)
{
  VYR_NOT_YET("wires and skins");
  return -1.0;
}

double VyrQelTopShape::GetAngle(const VyrQelTopVertex*) const
{
  VYR_NOT_YET("wires and skins");
  return -1.0;
}

void VyrQelTopShape::GetSpecialSides(VyrQelTopWire**&, int&) const { VYR_NOT_YET("wires and skins"); }

void VyrQelTopShape::SetSpecialSides(VyrQelTopWire**, int) { VYR_NOT_YET("wires and skins"); }

int VyrQelTopShape::IsFlagged(int) const
{
  VYR_NOT_YET("wires and skins");
  return int{};
}

void VyrQelTopShape::SetFlag(int) { VYR_NOT_YET("wires and skins"); }

void VyrQelTopShape::SetNotFlag(int) { VYR_NOT_YET("wires and skins"); }

short VyrQelTopShape::CriteriaIsValid(int, const double*, const VyrQelTopVertex*) const
{
  VYR_NOT_YET("wires and skins");
  return short{};
}

void VyrQelTopShape::ComputeRadiusVariation(VyrQelTopEdge*, VyrQelTopVertex*, VyrQelTopEdge*, double&,
                                            double&)
{
  VYR_NOT_YET("wires and skins");
}
