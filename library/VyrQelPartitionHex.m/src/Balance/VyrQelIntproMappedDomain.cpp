#include "VyrQelIntproMappedDomain.h"

#include "VyrResult.h"

int VyrQelIntproMappedDomain::GetNumberOfSides() const
{
  VYR_NOT_YET("partition hex: seed balancing");
  return 0;
}

VyrQelTopWire* VyrQelIntproMappedDomain::GetSide(int) const
{
  VYR_NOT_YET("partition hex: seed balancing");
  return nullptr;
}

VyrQelTopDomain* VyrQelIntproMappedDomain::GetDomain() const
{
  VYR_NOT_YET("partition hex: seed balancing");
  return nullptr;
}
