// The uses of an edge within one volume, as the sweep topologies read them.
#pragma once

#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopVolume.h"

#include <algorithm>

namespace VyrQelTopSweepUses
{
// Whether the face of a use lists the volume among its volumes; any face when there is no volume.
inline bool UseIsInVolume(VyrQelTopEdgeUse* use, VyrQelTopVolume* volume)
{
  if (!volume)
    return true;
  VyrQelTopFace* face = use ? use->GetFace() : nullptr;
  if (!face)
    return false;
  VyrQelTopVolume* volumes[2] = {nullptr, nullptr};
  const int count = face->GetVolumes(volumes);
  for (int i = 0; i < std::min(count, 2); ++i)
    if (volumes[i] == volume)
      return true;
  return false;
}

// The first two uses of the edge in the volume; false, with the first alone or none, when it has
// fewer.
inline bool TwoUsesInVolume(VyrQelTopEdge* edge, VyrQelTopVolume* volume, VyrQelTopEdgeUse*& first,
                            VyrQelTopEdgeUse*& second)
{
  first = second = nullptr;
  if (!edge)
    return false;
  VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
  while (VyrQelTopEdgeUse* use = uses.Next())
  {
    if (!UseIsInVolume(use, volume))
      continue;
    if (!first)
      first = use;
    else
    {
      second = use;
      return true;
    }
  }
  return false;
}
}  // namespace VyrQelTopSweepUses
