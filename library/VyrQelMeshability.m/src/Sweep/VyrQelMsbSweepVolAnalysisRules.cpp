// Naming the ends of a sweep on a grouping of sides: the identification with its four regroupings,
// the rules by side count (five, six and many sides), and the small checks that they share.
#include "VyrQelMsbSweepVolAnalysis.h"

#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepAngles.h"

#include <numbers>

using VyrQelMsbSweep::Degrees;
using VyrQelMsbSweep::IsPlainEnd;
using VyrQelMsbSweep::SideHasHole;

namespace {

// Names the two ends of a sweep from the way its sides touch: the ends are not adjacent to each
// other, and the other sides have neighbour and loop counts that fit walls running between them.
// IdentifyFromSides tries the grouping as received, then splits and merges sides in stages until a
// result is accepted. The rules by side count write _SourceIndex and _TargetIndex and rely on the
// adjacency, so ComputeSideAdjacency must follow a change of sides. OrderByNeighbours keeps a
// mixed side at the source, and ValidateSides checks ends that were named by other means.
constexpr double kSplitAngleDegrees = 110.0;                          // corners at which laterals are split
// Tried only for a region received with three sides, when the split at _MidAngle failed or changed
// nothing.
constexpr double kParallelRetryAngle = std::numbers::pi * 0.8611111111111112;  // 155 degrees

}  // namespace

// The matrix is stored flat, n by n, so six sides need 36 entries. Sizes are compared, not
// contents: after a regrouping that keeps the number of sides, old data would still pass, so the
// adjacency must be reset or computed again whenever sides change.
bool VyrQelMsbSweepVolAnalysis::HasAdjacency() const
{
  const int n = GetNumberOfSides();
  return n > 0 && _AdjacencySize == n && static_cast<int>(_SideAdjacency.size()) >= n * n &&
         static_cast<int>(_NeighbourCounts.size()) >= n;
}

// The lateral test comes last, when both ends are known to exist and neither is bounded by a
// concave edge.
bool VyrQelMsbSweepVolAnalysis::IsAccepted()
{
  return BothEndsSet() && SUCCEEDED(CheckSourceTarget()) && CheckLateralSides();
}

// Each stage works on the sides the stage before left behind; a rejected split is not undone. The
// variable kept carries the latest recorded failure and is returned when a later regrouping fails
// or has nothing to change.
HRESULT VyrQelMsbSweepVolAnalysis::IdentifyFromSides()
{
  const int n = GetNumberOfSides();
  if (BothEndsSet())
  {
    VyrQelMsbSideDomain* source = Side(_SourceIndex);
    VyrQelMsbSideDomain* target = Side(_TargetIndex);
    if (!source || !target || source->GetNumberOfLoops() != target->GetNumberOfLoops())
      return VYR_FAIL("the ends given to the identification differ in loop count");
  }
  if (n == 0)
    return VYR_FAIL("a region without sides has no sweep ends");

  // The grouping as received.
  VYR_TRY(RebuildDomainSideMap());
  VYR_TRY(ComputeSideAdjacency());
  HRESULT kept = IdentifyBySideCount();
  if (SUCCEEDED(kept))
  {
    const HRESULT ends = CheckSourceTarget();
    if (SUCCEEDED(ends) && CheckLateralSides())
      return OrderAcceptedEnds(ends);
    // When the ends pass but the laterals do not, there is no failed HRESULT to hand on, so a
    // plain E_FAIL is kept.
    kept = FAILED(ends) ? ends : E_FAIL;
  }

  // The one-loop laterals of few neighbours split at their corners; not when a four-sided region's
  // rule named a ring as its source.
  VyrQelMsbSideDomain* named = Side(_SourceIndex);
  const bool ringSource = n == 4 && _SourceIndex != -1 && named && named->GetNumberOfLoops() != 1;
  // The cheap conditions stand before the call because SplitLateralSides replaces entries of
  // _Sides. With fewer than four sides, or a ring as source, the next stage must get the list
  // untouched.
  if (n >= 4 && !ringSource && SUCCEEDED(SplitLateralSides(Degrees(kSplitAngleDegrees))))
  {
    ResetSideAdjacency();
    if (SUCCEEDED(ComputeSideAdjacency()) && SUCCEEDED(IdentifyBySideCount()) && IsAccepted())
      return OrderAcceptedEnds(S_OK);
  }

  // Sides split again at the third angle, for three sides once more at 155 degrees.
  _SourceIndex = -1;
  // The indexes may refer to a list that has since been rearranged, so they are cleared before
  // sides are split again.
  _TargetIndex = -1;
  unsigned char changed = 0;
  HRESULT pass = SplitSides(_MidAngle, changed);
  if ((FAILED(pass) || !changed) && n == 3)
    pass = SplitSides(kParallelRetryAngle, changed);
  if (FAILED(pass) || !changed)
    return kept;
  HRESULT identified = RecomputeAndIdentify();
  if (SUCCEEDED(identified) && IsAccepted())
    return OrderAcceptedEnds(identified);
  kept = FAILED(identified) ? identified : E_FAIL;

  // Neighbours that meet at flat edges merged.
  changed = 0;
  if (FAILED(MergeCoplanarSides(changed)) || !changed)
    return kept;
  identified = RecomputeAndIdentify();
  if (SUCCEEDED(identified) && IsAccepted())
    return OrderAcceptedEnds(identified);
  kept = FAILED(identified) ? identified : E_FAIL;

  // Ring sides merged into their neighbours so that opposite sides pair up.
  changed = 0;
  if (FAILED(MergeRingSides(changed)) || !changed)
    return kept;
  identified = RecomputeAndIdentify();
  if (FAILED(identified))
    return identified;
  if (!IsAccepted())
    return VYR_FAIL("no regrouping of the sides gives clean sweep ends");
  return OrderAcceptedEnds(identified);
}

// Settles the direction of ends that have passed the checks. An end with the larger share of
// meshed domains becomes the source; with equal shares, OrientSourceTarget decides by shape and
// area. The caller's result is handed back unchanged unless an end is missing.
HRESULT VyrQelMsbSweepVolAnalysis::OrderAcceptedEnds(HRESULT result)
{
  if (!BothEndsSet())
    return result;
  VyrQelMsbSideDomain* source = Side(_SourceIndex);
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  // The meshed share may swap the ends only if neither is mixed and, where topology is respected,
  // the source is plain. Otherwise the swap could put a side at the target that is not allowed
  // there.
  if (source && target && !source->IsMixedInterface() && !target->IsMixedInterface() &&
      (!_RespectTopology || IsPlainEnd(source)))
  {
    const double sourceMeshed = GetGuideFaceRatio(source);
    const double targetMeshed = GetGuideFaceRatio(target);
    if (sourceMeshed > 0.0 || targetMeshed > 0.0)
      _MeshedEnd = 1;
    // Shares of 0 at the source and 0.5 at the target swap the ends, 1 and 0 leave them, and 1 and
    // 1 go on to the comparison below.
    if (sourceMeshed != targetMeshed)
    {
      if (targetMeshed > sourceMeshed)
        SwapEnds();
      return result;
    }
  }
  if (!source || !target)
    return VYR_FAIL("an accepted sweep end is missing");
  if (source->IsMixedInterface())
    return result;
  // A source that is not plain has to stay where it is, because under this setting it could not
  // serve as target.
  if (_RespectTopology && !IsPlainEnd(source))
    return result;
  OrientSourceTarget();
  return result;
}

// The order matters: the rules by side count read the adjacency, and the check reads the ends they
// set. The lateral tests are not part of this method, so callers go on to IsAccepted.
HRESULT VyrQelMsbSweepVolAnalysis::RecomputeAndIdentify()
{
  VYR_TRY(ComputeSideAdjacency());
  VYR_TRY(IdentifyBySideCount());
  return CheckSourceTarget();
}

// The given source must be side 0, which is where CopySides puts it in an empty list. The target
// is the single side not adjacent to it; two such sides, or none, fail. Each remaining side must
// have two to four neighbours.
HRESULT VyrQelMsbSweepVolAnalysis::IdentifyWithGivenSource()
{
  if (_SourceIndex != 0)
    return E_UNEXPECTED;
  VYR_TRY(RebuildDomainSideMap());
  VYR_TRY(ComputeSideAdjacency());
  const int n = GetNumberOfSides();
  int target = -1;
  for (int j = 1; j < n; ++j)
  {
    if (AreAdjacent(0, j))
      continue;
    if (target != -1)
      return VYR_FAIL("two sides lie opposite the given source");
    target = j;
  }
  if (target == -1)
    return VYR_FAIL("no side lies opposite the given source");
  _TargetIndex = target;
  for (int j = 1; j < n; ++j)
  {
    const int count = NeighbourCount(j);
    if (j != target && (count < 2 || count > 4))
      return VYR_FAIL("a lateral of the given source has a neighbour count other than 2 to 4");
  }
  HRESULT result = CheckSourceTarget();
  if (SUCCEEDED(result) && !CheckLateralSides())
    result = E_FAIL;
  // The relaxed lateral tests stay on for what follows.
  _Preferred = 1;
  if (FAILED(CheckSourceTarget()) || !CheckLateralSides())
    return VYR_FAIL("the ends of the given source do not pass the relaxed lateral checks");
  return result;
}

// Neighbour counts play no part here: a mixed target is moved to the source place, and two mixed
// ends are refused. A missing side counts as not mixed, so callers have to check for null ends
// themselves.
bool VyrQelMsbSweepVolAnalysis::OrderByNeighbours()
{
  VyrQelMsbSideDomain* source = Side(_SourceIndex);
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  const bool sourceMixed = source && source->IsMixedInterface();
  const bool targetMixed = target && target->IsMixedInterface();
  if (sourceMixed && targetMixed)
    return false;
  if (targetMixed)
    SwapEnds();
  return true;
}

// Where topology is respected, each lateral must be mappable between the ends; otherwise only the
// mixed ones are tested. A missing side is passed over.
bool VyrQelMsbSweepVolAnalysis::CheckLateralMappability()
{
  VyrQelMsbSideDomain* source = Side(_SourceIndex);
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  for (int k = 0; k < GetNumberOfSides(); ++k)
  {
    if (k == _SourceIndex || k == _TargetIndex)
      continue;
    VyrQelMsbSideDomain* side = Side(k);
    if (!side)
      continue;
    if ((_RespectTopology || side->IsMixedInterface()) && !CanMapSideBetween(side, source, target))
      return false;
  }
  return true;
}

// Accepts two shapes. In a triangular prism the three laterals have four neighbours each and the
// ends three. Without any side of four neighbours, the ends have three neighbours and two or three
// loops: a plate with its outer wall in two halves and one round hole has ends of two loops,
// halves with three neighbours and a hole ring with two.
HRESULT VyrQelMsbSweepVolAnalysis::IdentifyFiveSides()
{
  _SourceIndex = -1;
  _TargetIndex = -1;
  const int n = GetNumberOfSides();
  if (!HasAdjacency())
    return VYR_FAIL("five sides without adjacency");
  int withFour = 0;
  for (int k = 0; k < n; ++k)
  {
    if (NeighbourCount(k) > 4)
      return VYR_FAIL("a side of five has more than four neighbours");
    if (NeighbourCount(k) == 4)
      ++withFour;
  }
  // Fills the source first, then the target, and returns false for a third end. A set _TargetIndex
  // therefore implies a set _SourceIndex, which the test after the loop relies on.
  auto takeEnd = [this](int k) {
    if (_SourceIndex == -1)
      _SourceIndex = k;
    else if (_TargetIndex == -1)
      _TargetIndex = k;
    else
      return false;
    return true;
  };
  for (int k = 0; k < n; ++k)
  {
    VyrQelMsbSideDomain* side = Side(k);
    if (!side)
      return VYR_FAIL("a side of five is missing");
    const int count = NeighbourCount(k);
    const int loops = side->GetNumberOfLoops();
    if (withFour > 0)
    {
      if (withFour != 3)
        return VYR_FAIL("five sides of which not three have four neighbours");
      if (count == 4)
        continue;
      if (count != 3 || loops != 1)
        return VYR_FAIL("an end of a five-sided prism is not a one-loop side of three neighbours");
      if (!takeEnd(k))
        return VYR_FAIL("a third end among five sides");
      continue;
    }
    // A side with another neighbour count must be a ring, such as the wall of a round hole, which
    // touches just the two ends.
    if (count != 3)
    {
      if (loops != 2)
        return VYR_FAIL("a side of five with other than three neighbours is not a ring");
      continue;
    }
    if (loops == 2 || loops == 3)
    {
      if (!takeEnd(k))
        return VYR_FAIL("a third end among five sides");
    }
    else if (loops != 1)
      return VYR_FAIL("a side of five has an unexpected loop count");
  }
  if (_TargetIndex == -1 || AreAdjacent(_SourceIndex, _TargetIndex))
    return VYR_FAIL("five sides without two ends apart");
  if (!CheckLateralMappability())
    return VYR_FAIL("a lateral of five sides cannot be mapped between the ends");
  if (!Side(_SourceIndex) || !Side(_TargetIndex))
    return VYR_FAIL("an end of five sides is missing");
  return OrderByNeighbours() ? S_OK : VYR_FAIL("both ends of five sides are mixed");
}

// With six sides a lateral can have as many neighbours as an end, so the count alone does not tell
// them apart. If each side has four, the box rule takes over; otherwise an end needs four
// neighbours and more than one loop. Three outer walls around one round hole fit: the walls have
// four neighbours but one loop, the ends four neighbours and two loops.
HRESULT VyrQelMsbSweepVolAnalysis::IdentifySixSides()
{
  if (!HasAdjacency())
    return VYR_FAIL("six sides without adjacency");
  _SourceIndex = -1;
  _TargetIndex = -1;
  const int n = GetNumberOfSides();
  bool allFour = true;
  for (int k = 0; k < n; ++k)
  {
    VyrQelMsbSideDomain* side = Side(k);
    // An end touches at most four laterals here, and each of its loops needs at least one of them,
    // so it cannot have more than four loops.
    if (side && side->GetNumberOfLoops() > 4)
      return VYR_FAIL("a side of six has more than four loops");
    if (NeighbourCount(k) != 4)
      allFour = false;
  }
  if (allFour)
    return IdentifyBoxSides();
  for (int k = 0; k < n; ++k)
  {
    VyrQelMsbSideDomain* side = Side(k);
    const int loops = side ? side->GetNumberOfLoops() : 0;
    const int count = NeighbourCount(k);
    if (count == 4 && loops > 1)
    {
      if (_SourceIndex == -1)
        _SourceIndex = k;
      else if (_TargetIndex == -1)
        _TargetIndex = k;
      else
        return VYR_FAIL("a third end among six sides");
    }
    else if (count == 2 && loops != 2)
      return VYR_FAIL("a side of six with two neighbours is not a ring");
    else if (count == 3 && loops != 1)
      return VYR_FAIL("a side of six with three neighbours has more than one loop");
  }
  if (_TargetIndex == -1 || AreAdjacent(_SourceIndex, _TargetIndex) || _SourceIndex == -1)
    return VYR_FAIL("six sides without two ends apart");
  if (!Side(_SourceIndex) || !Side(_TargetIndex))
    return VYR_FAIL("an end of six sides is missing");
  return OrderByNeighbours() ? S_OK : VYR_FAIL("both ends of six sides are mixed");
}

// An end touches every lateral, which makes n - 2 neighbours. From seven sides on that is at least
// 5, above the 4 allowed for a lateral, so the two cannot be confused. A hexagonal prism has eight
// sides: its ends have six neighbours and its laterals four.
HRESULT VyrQelMsbSweepVolAnalysis::IdentifyManySides()
{
  if (!HasAdjacency())
    return E_INVALIDARG;
  const int n = GetNumberOfSides();
  if (n < 7)
    return VYR_FAIL("fewer than seven sides for the many-side rule");
  _SourceIndex = -1;
  _TargetIndex = -1;
  const int endCount = n - 2;
  for (int k = 0; k < n; ++k)
  {
    VyrQelMsbSideDomain* side = Side(k);
    const int loops = side ? side->GetNumberOfLoops() : 0;
    const int count = NeighbourCount(k);
    if (count == endCount)
    {
      if (_SourceIndex == -1)
        _SourceIndex = k;
      else if (_TargetIndex == -1)
        _TargetIndex = k;
      else
        return VYR_FAIL("a third end among many sides");
      continue;
    }
    if (count < 2 || count > 4)
      return VYR_FAIL("a lateral of many sides has other than two to four neighbours");
    // A lateral with two neighbours touches just the ends and closes on itself, so it must have
    // two loops. One with three or four neighbours has other walls beside it and must have a
    // single loop.
    if ((count == 2 && loops != 2) || (count != 2 && loops != 1))
      return VYR_FAIL("a lateral of many sides has a loop count that does not fit its neighbours");
  }
  if (_TargetIndex == -1 || AreAdjacent(_SourceIndex, _TargetIndex) || _SourceIndex == -1)
    return VYR_FAIL("many sides without two ends apart");
  if (!Side(_SourceIndex) || !Side(_TargetIndex))
    return VYR_FAIL("an end of many sides is missing");
  // Ordering comes before the mapping test because that test is given the source and the target in
  // their final roles.
  if (!OrderByNeighbours())
    return VYR_FAIL("both ends of many sides are mixed");
  if (!CheckLateralMappability())
    return VYR_FAIL("a lateral of many sides cannot be mapped between the ends");
  return S_OK;
}

// Adds the checks for missing ends that OrderByNeighbours leaves to its callers, so false means
// either a missing end or two mixed ones.
bool VyrQelMsbSweepVolAnalysis::OrderSourceTarget()
{
  if (!BothEndsSet() || !Side(_SourceIndex) || !Side(_TargetIndex))
    return false;
  return OrderByNeighbours();
}

// Looks at the ends alone: the laterals, and whether the ends are adjacent, are not tested here.
HRESULT VyrQelMsbSweepVolAnalysis::CheckSourceTarget()
{
  if (!BothEndsSet())
    return VYR_FAIL("the sweep ends are not both set");
  VyrQelMsbSideDomain* source = Side(_SourceIndex);
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  if (!source || !target)
    return VYR_FAIL("a sweep end is missing");
  if (source->IsBoundedByConcaveEdge() || target->IsBoundedByConcaveEdge())
    return VYR_FAIL("a sweep end is bounded by a concave edge");
  return S_OK;
}

// Rebuilds the domain map and the adjacency itself, so it can be called directly after sides were
// added. With skipLaterals set, only the final test for missing or mixed laterals is left out; two
// to four neighbours are required either way.
bool VyrQelMsbSweepVolAnalysis::ValidateSides(bool skipLaterals)
{
  if (_SourceIndex < 0 || _TargetIndex < 0)
    return false;
  if (FAILED(RebuildDomainSideMap()) || FAILED(ComputeSideAdjacency()) || !HasAdjacency())
    return false;
  const int n = GetNumberOfSides();
  if (n < 1)
    return false;
  // Exactly one side may be out of contact with the source: none would leave it without an
  // opposite, and two would make the opposite uncertain.
  int apart = 0;
  for (int k = 0; k < n; ++k)
    if (k != _SourceIndex && !AreAdjacent(_SourceIndex, k))
      ++apart;
  if (apart != 1)
    return false;
  for (int k = 0; k < n; ++k)
  {
    const int count = NeighbourCount(k);
    if (k != _SourceIndex && k != _TargetIndex && (count < 2 || count > 4))
      return false;
  }
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  if (!target || target->IsMixedInterface())
    return false;
  // Where topology is respected, the target must be one domain without internal edges or holes;
  // the source is not held to this.
  if (_RespectTopology &&
      (target->GetNumberOfDomains() > 1 || target->HasInternalEdges() || SideHasHole(target)))
    return false;
  if (skipLaterals)
    return true;
  for (int k = 0; k < n; ++k)
  {
    if (k == _SourceIndex || k == _TargetIndex)
      continue;
    VyrQelMsbSideDomain* side = Side(k);
    if (!side || side->IsMixedInterface())
      return false;
  }
  return true;
}

// A nonzero entry means marked. Once the target is known, every side except the ends must be
// marked.
bool VyrQelMsbSweepVolAnalysis::AreLateralsMarked(std::span<const unsigned char> marks, int count)
{
  // The test reads six sides of the matrix: it holds only for a block whose adjacency has six.
  constexpr int kBlockSides = 6;
  if (count != kBlockSides || _AdjacencySize != kBlockSides || static_cast<int>(marks.size()) < kBlockSides)
    return false;
  if (_TargetIndex != -1)
    for (int k = 0; k < kBlockSides; ++k)
      if (k != _SourceIndex && k != _TargetIndex && !marks[k])
        return false;
  // Two unmarked sides must not touch, whether or not the target is known. On a box this lets one
  // side or an opposite pair stay unmarked, while two sides that meet at an edge give false.
  for (int k = 0; k < kBlockSides; ++k)
  {
    if (marks[k])
      continue;
    for (int j = 0; j < kBlockSides; ++j)
      if (j != k && AreAdjacent(k, j) && !marks[j])
        return false;
  }
  return true;
}

// A side of more than two loops is refused before any edge is compared. Otherwise it must share an
// edge with the source and one with the target, and ends not yet named give false.
bool VyrQelMsbSweepVolAnalysis::TouchesSourceAndTarget(VyrQelMsbSideDomain* side)
{
  if (!side || _SourceIndex < 0 || _TargetIndex < 0 || side->GetNumberOfLoops() > 2)
    return false;
  VyrQelMsbSideDomain* source = Side(_SourceIndex);
  VyrQelMsbSideDomain* target = Side(_TargetIndex);
  return source && target && side->CommonEdge(source) && side->CommonEdge(target);
}
