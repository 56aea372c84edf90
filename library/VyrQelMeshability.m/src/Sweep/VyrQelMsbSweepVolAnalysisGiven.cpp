// The computations of a sweep's source and target from what is given: given source and target
// domains, a given source with the sides grown from it, and another sweep technique of the region
// whose sides are copied.
#include "VyrQelMsbSweepVolAnalysis.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepAngles.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelTopDomain.h"
#include "VyrTyped.h"

#include <cfloat>
#include <memory>
#include <vector>

using VyrQelMsbSweep::Degrees;
using VyrQelMsbSweep::EndAreasTooFar;
using VyrQelMsbSweep::IsPlainEnd;
using VyrQelMsbSweep::RegionDomains;
using VyrQelMsbSweep::SideHasHole;

// Fills _Sides and names _SourceIndex and _TargetIndex from ends the caller already knows, instead
// of searching for them. With both ends given, each becomes a side, the remaining domains grow
// into laterals, and ValidateSides decides. With a source alone, sides are grown at the lower
// angle and, if no single opposite side results, once more at _MidAngle. When another sweep is
// continued, its sides are copied and the new target is found by adjacency or by index arithmetic.
// A mixed target is exchanged with the source or refused, and the routes that exchange ends report
// it through swapped.
HRESULT VyrQelMsbSweepVolAnalysis::ComputeWithSourceTarget(const VyrQelListOfTopologicalObject& sources,
                                                           const VyrQelListOfTopologicalObject& targets,
                                                           unsigned char& swapped)
{
  if (!_Region)
    return VYR_FAIL("a sweep analysis without region");
  swapped = 0;
  if (HasUnboundedEdge())
    return VYR_FAIL("an edge of the region has no usable pair of uses in it");
  VYR_TRY(BuildSidesFromSourceTarget(sources, targets));
  if (!BothEndsSet())
    return VYR_FAIL("the given source and target give no two ends");
  // The target is tested here along with the laterals; the given source alone may have a hole or a
  // dangling edge. This runs before any swap, while _SourceIndex still means the side the caller
  // gave as source.
  for (int k = 0; k < GetNumberOfSides(); ++k)
  {
    VyrQelMsbSideDomain* side = Side(k);
    if (k != _SourceIndex && side && (side->HasFreeEdgeEnd() || SideHasHole(side)))
      return VYR_FAIL("a side other than the given source has a dangling edge or a hole");
  }
  // A mixed interface can stand at the source but not at the target, so a mixed target trades
  // places with a source that is not mixed.
  if (Side(_TargetIndex)->IsMixedInterface())
  {
    if (Side(_SourceIndex)->IsMixedInterface())
      return VYR_FAIL("both given ends are mixed");
    SwapEnds();
    swapped = 1;
  }
  // Respecting the topology, the target must be one domain: this looks at the ends as the swap above
  // left them.
  if (_RespectTopology && Side(_TargetIndex)->GetNumberOfDomains() > 1)
  {
    if (Side(_SourceIndex)->GetNumberOfDomains() > 1)
      return VYR_FAIL("both given ends hold several domains");
    SwapEnds();
    swapped = 1;
  }
  // The second swap can bring a mixed side back to the target; ValidateSides refuses that case.
  // Passing true leaves mixed laterals acceptable.
  if (!ValidateSides(true))
    return VYR_FAIL("the given source and target do not bound a sweep");
  Dump();
  return S_OK;
}

// The given ends enter visitedTable before the other domains are looked at, so no lateral is
// seeded from a domain that an end already holds. The map from domains to sides is rebuilt last,
// once the list of sides is complete.
HRESULT VyrQelMsbSweepVolAnalysis::BuildSidesFromSourceTarget(const VyrQelListOfTopologicalObject& sources,
                                                              const VyrQelListOfTopologicalObject& targets)
{
  if (!_Region)
    return E_UNEXPECTED;
  const std::vector<VyrQelTopDomain*> domains = RegionDomains(_Region);
  VyrQelListOfTopologicalObject visited;
  VyrQelHashPTab visitedTable(static_cast<int>(domains.size()));
  auto addEnd = [&](const VyrQelListOfTopologicalObject& ends, int& index) -> HRESULT {
    // The unique_ptr frees the side if SetFaces fails; after release, _Sides holds the raw
    // pointer.
    auto side = std::make_unique<VyrQelMsbSideDomain>(_LowerAngle, _UpperAngle, _Region);
    VYR_TRY(side->SetFaces(ends));
    for (VyrQelTopologicalObject* member : ends)
    {
      visitedTable.Insert(member);
      visited.Append(member);
    }
    // Size is read before the append, so the index counts from zero: with _Sides empty at the
    // start, the source gets 0 and the target 1.
    index = _Sides.Size();
    _Sides.Append(side.release());
    return S_OK;
  };
  VYR_TRY(addEnd(sources, _SourceIndex));
  VYR_TRY(addEnd(targets, _TargetIndex));
  for (VyrQelTopDomain* domain : domains)
    if (!visitedTable.Locate(domain))
      VYR_TRY(AddSideFromDomain(domain, _LowerAngle, _UpperAngle, 0, visited, visitedTable));
  const HRESULT rebuilt = RebuildDomainSideMap();
  Dump();
  return rebuilt;
}

// A first pass that finds no candidate or several still succeeds, with _TargetIndex at -1, and
// that leads to the second pass. A failed HRESULT ends the computation at once.
HRESULT VyrQelMsbSweepVolAnalysis::ComputeWithSource(const VyrQelListOfTopologicalObject& sources,
                                                     unsigned char& swapped)
{
  if (!_Region)
    return VYR_FAIL("a sweep analysis without region");
  swapped = 0;
  if (HasUnboundedEdge())
    return VYR_FAIL("an edge of the region has no usable pair of uses in it");
  auto side = std::make_unique<VyrQelMsbSideDomain>(_LowerAngle, _UpperAngle, _Region);
  VYR_TRY(side->SetFaces(sources));
  VyrQelMsbSideDomain* source = side.get();
  _Sides.Append(side.release());
  _SourceIndex = _Sides.Size() - 1;

  unsigned char unique = 1;
  VYR_TRY(GrowSidesFromSource(source, _LowerAngle, _UpperAngle, swapped, unique));
  if (_TargetIndex != -1)
    return S_OK;
  // Several candidates or none: grown again at the third angle.
  const bool several = !unique;
  // The first pass left the given source alone at index 0. Whether it met several candidates had
  // to be saved before the next call, which sets unique afresh.
  source = Side(0);
  VYR_TRY(GrowSidesFromSource(source, _MidAngle, _UpperAngle, swapped, unique));
  // After several candidates, the target is accepted only at index 1, directly behind the source;
  // after none, any index will do.
  if (several)
    return _TargetIndex == 1 ? S_OK : VYR_FAIL("several sides still lie opposite the given source");
  return _TargetIndex != -1 ? S_OK : VYR_FAIL("no side lies opposite the given source");
}

// Grows sides over the domains the source does not hold, then takes as target the one side not
// adjacent to the source. In a box the source touches four sides and one remains, so candidates is
// 1. The method raises swapped but does not clear it, so the caller must.
HRESULT VyrQelMsbSweepVolAnalysis::GrowSidesFromSource(VyrQelMsbSideDomain* source, double firstAngle,
                                                       double secondAngle, unsigned char& swapped,
                                                       unsigned char& unique)
{
  if (!source)
    return E_INVALIDARG;
  if (!_Region)
    return E_UNEXPECTED;
  unique = 1;
  const VyrQelListOfTopologicalObject* sourceDomains = source->GetDomains();
  if (!sourceDomains || sourceDomains->IsEmpty())
    return VYR_FAIL("the given source has no domains");
  const std::vector<VyrQelTopDomain*> domains = RegionDomains(_Region);
  VyrQelListOfTopologicalObject visited;
  VyrQelHashPTab visitedTable(static_cast<int>(domains.size()));
  for (VyrQelTopologicalObject* member : *sourceDomains)
  {
    visitedTable.Insert(member);
    visited.Append(member);
  }
  // Locate counts from 1 while the side indexes count from 0, hence the subtraction.
  _SourceIndex = _Sides.Locate(source) - 1;
  _TargetIndex = -1;
  for (VyrQelTopDomain* domain : domains)
    if (!visitedTable.Locate(domain))
      VYR_TRY(AddSideFromDomain(domain, firstAngle, secondAngle, 0, visited, visitedTable));
  // A grown side that became an end was only provisional: the ends here are the given source and
  // the side opposite it.
  _SourceIndex = _Sides.Locate(source) - 1;
  _TargetIndex = -1;
  if (FAILED(RebuildDomainSideMap()) || FAILED(ComputeSideAdjacency()) || !HasAdjacency())
    return VYR_FAIL("the sides grown from the source have no adjacency");

  int candidate = -1;
  int candidates = 0;
  for (int k = 0; k < GetNumberOfSides(); ++k)
    if (k != _SourceIndex && !AreAdjacent(_SourceIndex, k))
    {
      ++candidates;
      if (candidate == -1)
        candidate = k;
    }
  if (candidates >= 2)
    unique = 0;
  // The grown sides are dropped so that a further pass starts from the source alone. The caller
  // recognises this outcome by _TargetIndex, not by the result.
  if (candidates != 1)
  {
    KeepOnlySide(source);
    _SourceIndex = 0;
    _TargetIndex = -1;
    return S_OK;
  }
  _TargetIndex = candidate;
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  if (target && target->IsMixedInterface())
  {
    if (source->IsMixedInterface())
    {
      KeepOnlySide(source);
      _SourceIndex = 0;
      _TargetIndex = -1;
      return VYR_FAIL("both the given source and the side opposite it are mixed");
    }
    // From here the given source is the target. The pointer source still refers to the same side,
    // which KeepOnlySide needs if the validation below fails.
    SwapEnds();
    swapped = 1;
  }
  if (ValidateSides(true))
  {
    Dump();
    return S_OK;
  }
  KeepOnlySide(source);
  _SourceIndex = 0;
  _TargetIndex = -1;
  return VYR_FAIL("the sides grown from the given source do not bound a sweep");
}

// _Sides must be empty on entry: CopySides puts the copy of side first, and both branches count on
// the source at index 0. A side other than the other sweep's target becomes a new source whose
// opposite is found by adjacency; the target itself takes the reversed route at the end.
HRESULT VyrQelMsbSweepVolAnalysis::ComputeFromSweepVol(VyrQelMsbSweepVol* other, VyrQelMsbSideDomain* side,
                                                       const VyrQelArrayOfPtr& otherSides, unsigned char keep)
{
  if (!other || !side)
    return E_INVALIDARG;
  VYR_TRY(CopySides(side, otherSides));
  auto areaCheck = [this]() -> HRESULT {
    if (!BothEndsSet())
      return VYR_FAIL("the continued sweep has no two ends");
    if (EndAreasTooFar(Side(_SourceIndex), Side(_TargetIndex)))
      return VYR_FAIL("one end of the continued sweep is more than four times the other");
    Dump();
    return S_OK;
  };
  if (side != other->GetTargetSide())
  {
    VYR_TRY(IdentifyWithGivenSource());
    VyrQelMsbSideDomain* target = Side(_TargetIndex);
    if (_TargetIndex == -1 || !target)
      return VYR_FAIL("the continued sweep has no target");
    if (target->IsMixedInterface())
      return VYR_FAIL("the target of the continued sweep is mixed");
    if (_RespectTopology && !IsPlainEnd(target))
      return VYR_FAIL("the target of the continued sweep is not a plain single domain");
    // A nonzero keep tolerates mixed laterals.
    if (!keep)
      for (int k = 0; k < GetNumberOfSides(); ++k)
      {
        VyrQelMsbSideDomain* lateral = Side(k);
        if (k != _SourceIndex && k != _TargetIndex && lateral && lateral->IsMixedInterface())
          return VYR_FAIL("a lateral of the continued sweep is mixed");
      }
    return areaCheck();
  }

  // Continued through the other sweep's target: the sweep runs back to the other source.
  const int otherSource = other->GetSourceSideIndex();
  const int otherTarget = other->GetTargetSideIndex();
  _SourceIndex = 0;
  // This holds if otherSides lists the other sweep's sides in order without its target. Leaving
  // out the target lowers the indexes behind it by one, and the copy placed in front raises them
  // all by one: other target 0 and source 3 give 3, other target 5 and source 0 give 1.
  _TargetIndex = otherTarget < otherSource ? otherSource : otherSource + 1;
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  if (!target || target->IsMixedInterface())
    return VYR_FAIL("the reversed target is missing or mixed");
  if (_RespectTopology && !IsPlainEnd(target))
    return VYR_FAIL("the reversed target is not a plain single domain");
  Dump();
  return S_OK;
}

HRESULT VyrQelMsbSweepVolAnalysis::CopySides(VyrQelMsbSideDomain* side, const VyrQelArrayOfPtr& sides)
{
  if (!side || side->GetRegion() != _Region)
    return E_INVALIDARG;
  // Regions are compared for the whole list before the first append, so a side of another region
  // leaves _Sides unchanged.
  for (VyrQelMsbSideDomain* listed : VyrTyped<VyrQelMsbSideDomain>(sides))
  {
    if (listed && listed->GetRegion() != _Region)
      return E_INVALIDARG;
  }
  // Copies are needed because this analysis deletes entries of _Sides itself, as SplitLateralSides
  // does, and must not delete sides that belong to the other sweep.
  _Sides.Append(new VyrQelMsbSideDomain(*side));
  _SourceIndex = _Sides.Size() - 1;
  _TargetIndex = -1;
  for (VyrQelMsbSideDomain* listed : VyrTyped<VyrQelMsbSideDomain>(sides))
  {
    if (!listed)
      return VYR_FAIL("a side to copy is null");
    _Sides.Append(new VyrQelMsbSideDomain(*listed));
  }
  return S_OK;
}
