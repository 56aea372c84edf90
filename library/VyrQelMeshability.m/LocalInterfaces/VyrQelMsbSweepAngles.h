// Angles and small side tests that the sweep analysis and the sweep technique share.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelTopDomain.h"

#include <cfloat>
#include <numbers>

namespace VyrQelMsbSweep {

constexpr double Degrees(double degrees)
{
  return degrees * std::numbers::pi / 180.0;
}

// A side one of whose domains has more than one loop: a hole through the side.
inline bool SideHasHole(const VyrQelMsbSideDomain* side)
{
  const VyrQelListOfTopologicalObject* domains = side ? side->GetDomains() : nullptr;
  if (!domains)
    return false;
  for (VyrQelTopologicalObject* object : *domains)
    if (object && static_cast<const VyrQelTopDomain*>(object)->GetNumberOfActiveContour() > 1)
      return true;
  return false;
}

// A side that is a single domain, without inner edges and without hole: what the stricter end
// conditions of respect-topology ask of a source or target.
inline bool IsPlainEnd(VyrQelMsbSideDomain* side)
{
  return side && side->GetNumberOfDomains() == 1 && !side->HasInternalEdges() && !SideHasHole(side);
}

}  // namespace VyrQelMsbSweep
