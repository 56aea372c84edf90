// Helpers shared by the sources of the sweep technique's guides: angles in radians, the ends of a
// guide and the guide that starts at a vertex.
#pragma once

#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"

#include <numbers>

namespace VyrQelMsbSweepGuides {


constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;

inline void GuideEnds(const VyrQelTopWire* guide, VyrQelTopVertex*& start, VyrQelTopVertex*& end)
{
  start = end = nullptr;
  if (guide)
    guide->GetVertices(start, end);
}

inline VyrQelTopVertex* OtherGuideEnd(const VyrQelTopWire* guide, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GuideEnds(guide, start, end);
  return start == vertex ? end : start;
}

inline VyrQelTopWire* GuideOf(VyrQelMapPtrToPtr& map, const VyrQelTopVertex* vertex)
{
  void* guide = nullptr;
  return map.Lookup(const_cast<VyrQelTopVertex*>(vertex), guide) >= 0 ? static_cast<VyrQelTopWire*>(guide) : nullptr;
}

}  // namespace VyrQelMsbSweepGuides
