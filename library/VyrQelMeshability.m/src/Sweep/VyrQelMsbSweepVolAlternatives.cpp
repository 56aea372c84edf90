// What the meshability engine asks of a sweep beyond its own computation: the sides that could serve
// as its source instead, and the vertices that its guides carry from a chain behind its source to its
// target.
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelMsbSweepVolAnalysis.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

namespace
{

constexpr int kLoopsForOtherSources = 3;  // a target of this many loops or more keeps its source
constexpr int kFourSides = 4;             // a two-loop side may serve only when the region has four sides
constexpr int kSixSides = 6;              // a one-loop side may serve only when the region has six sides

}  // namespace

// The record takes them from the end: the target side, when it may serve, is tried first.
void VyrQelMsbSweepVol::GetAlternativeSources(VyrQelArrayOfPtr& sides) const
{
  VyrQelMsbSideDomain* source = GetSourceSide();
  VyrQelMsbSideDomain* target = GetTargetSide();
  if (!_Analysis || !source || !target || target->GetNumberOfLoops() >= kLoopsForOtherSources)
    return;
  const int count = _Analysis->GetNumberOfSides();
  const bool endsFree = !source->HasSharedDomain() && !target->HasSharedDomain();
  for (int i = 0; i < count; ++i)
  {
    VyrQelMsbSideDomain* side = _Analysis->GetSideDomain(i);
    if (!side || side == source || side == target)
      continue;
    const int loops = side->GetNumberOfLoops();
    const bool allowed = loops == 2 ? count == kFourSides && endsFree : loops < 2 && count == kSixSides;
    if (allowed)
      sides.Append(side);
  }
  if (!source->HasSharedDomain())
    sides.Append(target);
}

// A guide that starts at a vertex of the chain gives its other end.
void VyrQelMsbSweepVol::GetGuideWires(const VyrQelListOfTopologicalObject& chain,
                                      VyrQelListOfTopologicalObject& guides) const
{
  for (const VyrQelTopWire* guide : VyrTyped<const VyrQelTopWire>(_Guides))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (guide)
      guide->GetVertices(start, end);
    VyrQelTopVertex* reached = chain.Contains(start) ? end : chain.Contains(end) ? start : nullptr;
    if (reached && !guides.Contains(reached))
      guides.Append(reached);
  }
}
