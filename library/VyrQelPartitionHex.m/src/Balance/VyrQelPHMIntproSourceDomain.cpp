#include "VyrQelPHMIntproSourceDomain.h"

#include "VyrQelTopWire.h"
#include "VyrResult.h"

VyrQelPHMIntproSourceDomain::VyrQelPHMIntproSourceDomain(VyrQelTopDomain* domain, int sideCount, const int*,
                                                         VyrQelTopEdgeUse* const*, VyrQelListOfTopologicalObject*)
    : _Domain(domain), _SideCount(sideCount)
{
  VYR_NOT_YET("partition hex: sweep data of the interval model");
}

VyrQelPHMIntproSourceDomain::~VyrQelPHMIntproSourceDomain() = default;

VyrQelTopWire* VyrQelPHMIntproSourceDomain::GetSide(int) const
{
  VYR_NOT_YET("partition hex: sweep data of the interval model");
  return nullptr;
}
