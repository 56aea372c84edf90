#include "VyrQelTopFillet.h"

VyrQelTopFillet::~VyrQelTopFillet() = default;

VyrQelTopWire* VyrQelTopFillet::GetStartSide() const
{
  VYR_NOT_YET("fillet handling");
  return nullptr;
}

VyrQelTopWire* VyrQelTopFillet::GetEndSide() const
{
  VYR_NOT_YET("fillet handling");
  return nullptr;
}

VyrQelTopVertex* VyrQelTopFillet::GetStartVertex() const
{
  VYR_NOT_YET("fillet handling");
  return nullptr;
}

VyrQelTopVertex* VyrQelTopFillet::GetEndVertex() const
{
  VYR_NOT_YET("fillet handling");
  return nullptr;
}

unsigned char VyrQelTopFillet::IsInRulesRange() const
{
  VYR_NOT_YET("fillet handling");
  return 0;
}

HRESULT VyrQelTopFillet::GetMainSides(VyrQelTopWire* sides[2], int orientations[2]) const
{
  sides[0] = sides[1] = nullptr;
  orientations[0] = orientations[1] = 0;
  return VYR_NOT_YET("fillet handling");
}

void VyrQelTopFillet::GetShapes(VyrQelTopShape**& shapes, int& count) const
{
  shapes = nullptr;
  count = 0;
  VYR_NOT_YET("fillet handling");
}
