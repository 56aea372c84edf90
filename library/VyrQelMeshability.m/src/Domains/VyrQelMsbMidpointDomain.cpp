/*
 * Specialises the structured domain by passing kMaxSides as the side limit in each constructor;
 * after a read from tags it rebuilds the wires on top of the loops that reading produced.
 */
#include "VyrQelMsbMidpointDomain.h"

VyrQelMsbMidpointDomain::VyrQelMsbMidpointDomain(const VyrQelListOfTopologicalObject& faces, VyrQelTopRegion* region)
  : VyrQelMsbStructuredDomain(faces, region, kMaxSides)
{
}

VyrQelMsbMidpointDomain::VyrQelMsbMidpointDomain(VyrQelTopRegion* region) : VyrQelMsbStructuredDomain(region, kMaxSides) {}

VyrQelMsbMidpointDomain::VyrQelMsbMidpointDomain(VyrQelTopDomain* face, VyrQelTopRegion* region)
  : VyrQelMsbStructuredDomain(face, region, kMaxSides)
{
}

VyrQelMsbMidpointDomain::~VyrQelMsbMidpointDomain() = default;

HRESULT VyrQelMsbMidpointDomain::InitFromTags(const VyrRawCollint& tags, int& cursor)
{
  VYR_TRY(VyrQelMsbStructuredDomain::InitFromTags(tags, cursor));
  // The rebuild starts with the loops: it keeps the ones the reading has just built.
  _KeepLoopsOnce = true;
  const HRESULT result = RebuildWires();
  // Lowered whatever the rebuild returned, so a later rebuild traces the loops afresh.
  _KeepLoopsOnce = false;
  return result;
}
