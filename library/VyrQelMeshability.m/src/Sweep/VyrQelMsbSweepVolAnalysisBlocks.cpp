// The sweep direction of a topological block: six one-loop sides, each touching four others, where
// any pair of opposite sides could be the ends. A fixed sequence of criteria chooses the pair; each
// names a source and a target or leaves the choice to the next one.
#include "VyrQelMsbSweepVolAnalysis.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepAngles.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

constexpr int kBlockSides = 6;
constexpr double kThinRatio = 0.1;          // a pair ten times closer than the others is the thickness
constexpr double kPairSpread = 2.0;         // lengths of one direction within a factor 2
constexpr double kEqualArea = 0.05;         // of the larger area
constexpr double kAreaRatioStart = 3.0;     // longest over shortest across a side
constexpr double kSpreadOfShortest = 5.0;
constexpr double kAreaRatioLimit = 1.5;
constexpr int kPlainQuadKind = 3;

using Flags = std::span<unsigned char>;
using VyrQelMsbSweep::SideHasHole;

}  // namespace

// Narrows three sets of flags, for laterals, ends and targets, then runs the criteria until one
// leaves a valid pair in _SourceIndex and _TargetIndex. Their order matters twice: an earlier
// criterion overrules a later one, and flags cleared on the way are read by those that follow. The
// adjacency table must be filled beforehand.
HRESULT VyrQelMsbSweepVolAnalysis::IdentifyBoxSides()
{
  if (_SideAdjacency.empty() || _NeighbourCounts.empty())
    return E_UNEXPECTED;
  const int n = GetNumberOfSides();
  if (n != kBlockSides || _AdjacencySize != kBlockSides)
    return VYR_FAIL("the block rule needs six sides and their adjacency");
  for (int i = 0; i < n; ++i)
    if (!GetSideDomain(i) || GetSideDomain(i)->GetNumberOfLoops() != 1)
      return VYR_FAIL("a side of a block has more than one loop");
  // The table is stored row by row: sides 2 and 4 meet at entry 2 * 6 + 4 = 16.
  const auto adjacent = [this](int i, int j) {
    return _SideAdjacency[static_cast<std::size_t>(i * _AdjacencySize + j)] != 0;
  };

  std::array<unsigned char, kBlockSides> lateral{1, 1, 1, 1, 1, 1};
  std::array<unsigned char, kBlockSides> end{1, 1, 1, 1, 1, 1};
  std::array<unsigned char, kBlockSides> target{1, 1, 1, 1, 1, 1};
  // Views on the arrays above, so a flag cleared by a criterion is also cleared for validated()
  // and for the criteria after it.
  const Flags L(lateral);
  const Flags E(end);
  const Flags T(target);
  FilterBlockLaterals(L);

  int nonLateral = 0;
  int first = -1;
  int second = -1;
  for (int i = 0; i < n; ++i)
    if (!lateral[static_cast<std::size_t>(i)])
    {
      ++nonLateral;
      if (first < 0)
        first = i;
      else if (second < 0)
        second = i;
    }
  // A side that cannot be lateral has to be an end, and a sweep has two ends.
  if (nonLateral > 2)
    return VYR_FAIL("more than two sides of a block cannot be laterals");
  if (nonLateral == 2 && adjacent(first, second))
    return S_OK;

  // The sides caught here lose only the target flag and may still serve as the source.
  for (int i = 0; i < n; ++i)
  {
    VyrQelMsbSideDomain* side = GetSideDomain(i);
    if (side->IsMixedInterface())
      target[static_cast<std::size_t>(i)] = 0;
    if (_RespectTopology && (side->GetNumberOfDomains() > 1 || side->HasInternalEdges() || SideHasHole(side)))
      target[static_cast<std::size_t>(i)] = 0;
  }
  for (int i = 0; i < n; ++i)
    if (end[static_cast<std::size_t>(i)] && target[static_cast<std::size_t>(i)] &&
        GetSideDomain(i)->IsBoundedByConcaveEdge())
      end[static_cast<std::size_t>(i)] = target[static_cast<std::size_t>(i)] = 0;

  // Every side but the ends must be a lateral candidate, and no two neighbours may both be none.
  const auto validated = [&]() {
    // A refused pair is wiped whole, so the next criterion starts with both indices at -1.
    if (_TargetIndex < 0)
    {
      _SourceIndex = -1;
      return false;
    }
    bool valid = _SourceIndex >= 0;
    for (int i = 0; i < n && valid; ++i)
      if (i != _SourceIndex && i != _TargetIndex && !lateral[static_cast<std::size_t>(i)])
        valid = false;
    // After the loop above only the two ends can still be unfit as laterals, so this refuses a
    // source and target that touch each other when both are unfit.
    for (int i = 0; i < n && valid; ++i)
      for (int j = i + 1; j < n && valid; ++j)
        if (adjacent(i, j) && !lateral[static_cast<std::size_t>(i)] && !lateral[static_cast<std::size_t>(j)])
          valid = false;
    if (!valid)
    {
      _SourceIndex = -1;
      _TargetIndex = -1;
    }
    return valid;
  };

  int endCandidates = 0;
  int firstEnd = -1;
  for (int i = 0; i < n; ++i)
    if (end[static_cast<std::size_t>(i)])
    {
      if (firstEnd < 0)
        firstEnd = i;
      ++endCandidates;
    }
  if (endCandidates < 2)
    return VYR_FAIL("fewer than two sides of a block can be ends");
  if (endCandidates == 2)
  {
    _SourceIndex = firstEnd;
    _TargetIndex = GetOppositeSide(n, firstEnd);
    if (validated())
      return S_OK;
  }

  SelectBoxPairByMixedNeighbours(T, L, n);
  if (validated())
    return S_OK;
  // With _Identified set, these four criteria are passed over and the choice falls to the ratios
  // below.
  if (!_Identified)
  {
    SelectBoxPairByQuadSides(E, T, n);
    if (validated())
      return S_OK;
    SelectBoxPairByThickness(T, L);
    if (validated())
      return S_OK;
    ChooseEndPairByArea(T, L, n);
    if (validated())
      return S_OK;
    SelectBoxPairByEqualArea(E, T, n);
    if (validated())
      return S_OK;
  }

  std::array<double, kBlockSides> meshed{};
  double largest = 0.0;
  for (int i = 0; i < n; ++i)
  {
    const int opposite = GetOppositeSide(n, i);
    if (end[static_cast<std::size_t>(i)] && opposite >= 0 && target[static_cast<std::size_t>(opposite)])
      meshed[static_cast<std::size_t>(i)] = GetGuideFaceRatio(GetSideDomain(i));
    largest = std::max(largest, meshed[static_cast<std::size_t>(i)]);
  }
  // Only the sides that reach the largest ratio keep their flags: with 0.8, 0.8 and 0.3, the third
  // loses both. When no ratio is above 0, nothing is narrowed.
  if (largest > 0.0)
  {
    _MeshedEnd = 1;
    for (int i = 0; i < n; ++i)
      if (meshed[static_cast<std::size_t>(i)] < largest)
        end[static_cast<std::size_t>(i)] = target[static_cast<std::size_t>(i)] = 0;
  }

  SelectBoxPairByAreaRatio(E, T, n);
  if (validated())
    return S_OK;

  // As a last resort the side with the greatest thickness becomes the source. A thickness of 0
  // does not count, and the lowest index wins a tie.
  int thickest = -1;
  double thickness = 0.0;
  for (int i = 0; i < n; ++i)
  {
    if (!end[static_cast<std::size_t>(i)] && !target[static_cast<std::size_t>(i)])
      continue;
    const double value = GetSideDomain(i)->GetMaxThickness();
    if (value > 0.0 && value > thickness)
    {
      thickness = value;
      thickest = i;
    }
  }
  const int opposite = thickest >= 0 ? GetOppositeSide(n, thickest) : -1;
  if (thickest < 0 || opposite < 0 || !target[static_cast<std::size_t>(opposite)])
  {
    _SourceIndex = -1;
    _TargetIndex = -1;
    return VYR_FAIL("no criterion chose the sweep direction of a block");
  }
  _SourceIndex = thickest;
  _TargetIndex = opposite;
  return validated() ? S_OK : VYR_FAIL("the thickest pair of a block leaves a side that cannot be lateral");
}

// Looks for a single side of several domains with a mixed interface that cannot be lateral, and
// makes it the source. The flags it clears on the way stay cleared for the caller, even when it
// names no pair.
void VyrQelMsbSweepVolAnalysis::SelectBoxPairByMixedNeighbours(std::span<unsigned char> candidates,
                                                               std::span<unsigned char> laterals, int count)
{
  int chosen = -1;
  for (int i = 0; i < count; ++i)
  {
    VyrQelMsbSideDomain* side = GetSideDomain(i);
    if (!side || static_cast<int>(candidates.size()) <= i || static_cast<int>(laterals.size()) <= i)
      return;
    if (side->GetNumberOfDomains() < 2 || !side->IsMixedInterface())
      continue;
    candidates[static_cast<std::size_t>(i)] = 0;
    if (laterals[static_cast<std::size_t>(i)])
      laterals[static_cast<std::size_t>(i)] = CanBeLateralSide(i) ? 1 : 0;
    if (laterals[static_cast<std::size_t>(i)])
      continue;
    // Two such sides give no clear source, so the choice is left to the next criterion.
    if (chosen >= 0)
      return;
    const int opposite = GetOppositeSide(count, i);
    if (opposite >= 0 && candidates[static_cast<std::size_t>(opposite)])
      chosen = i;
  }
  if (chosen < 0)
    return;
  // Tested again because the loop may have cleared this flag after the choice: side 0 is chosen,
  // then its opposite, side 1, turns out to be a mixed interface as well.
  const int opposite = GetOppositeSide(count, chosen);
  if (opposite >= 0 && candidates[static_cast<std::size_t>(opposite)])
  {
    _SourceIndex = chosen;
    _TargetIndex = opposite;
  }
}

// A side qualifies as it stands or, failing that, once MarkSideEdges has worked on two of its
// neighbours that touch each other. The second way is closed when the topology must be respected
// and in regions of four or five sides.
bool VyrQelMsbSweepVolAnalysis::CanBeLateralSide(int index)
{
  const int n = GetNumberOfSides();
  if (index < 0 || index >= n)
    return false;
  VyrQelMsbSideDomain* side = GetSideDomain(index);
  if (!side)
    return false;
  if (IsMappableSide(side))
    return true;
  if (_RespectTopology || n == 4 || n == 5 || _AdjacencySize != n)
    return false;
  const auto adjacent = [this](int i, int j) {
    return _SideAdjacency[static_cast<std::size_t>(i * _AdjacencySize + j)] != 0;
  };
  for (int j = 0; j < n; ++j)
  {
    // Each of the two neighbours must touch n - 2 sides, which in a block of six means 4: all but
    // itself and one other.
    if (j == index || !adjacent(index, j) || GetSideNeighbourCount(j) != n - 2)
      continue;
    for (int k = j + 1; k < n; ++k)
    {
      if (k == index || !adjacent(index, k) || !adjacent(j, k) || GetSideNeighbourCount(k) != n - 2)
        continue;
      // The first fitting pair decides; no other pair is tried if it fails.
      if (!MarkSideEdges(GetSideDomain(j), GetSideDomain(k)))
        return false;
      return IsMappableSideDomain(side);
    }
  }
  return false;
}

// Chooses by the sides that are not plain quads. Two that do not touch become the ends, and a
// single one is paired with its opposite. With none, with two that touch or with more than two, no
// pair is named.
void VyrQelMsbSweepVolAnalysis::SelectBoxPairByQuadSides(std::span<unsigned char> ends,
                                                         std::span<unsigned char> candidates, int count)
{
  const auto irregular = [this](int i) {
    int kind = 0;
    return !IsQuadSide(GetSideDomain(i), 0, kind) || kind != kPlainQuadKind;
  };
  const auto at = [](std::span<unsigned char> flags, int i) {
    return i >= 0 && i < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(i)] != 0;
  };
  int found = 0;
  int first = -1;
  int second = -1;
  for (int i = 0; i < count && found <= 2; ++i)
  {
    if (!at(ends, i) || !GetSideDomain(i) || !irregular(i))
      continue;
    ++found;
    if (found == 1)
      first = i;
    else if (found == 2)
      second = i;
  }
  // The count is tested first, so that first and second are valid before they index the table.
  const bool touching = found == 2 && _AdjacencySize == count &&
                        _SideAdjacency[static_cast<std::size_t>(first * _AdjacencySize + second)] != 0;
  if (found == 2 && !touching)
  {
    // The first is preferred as source; the two swap when only the first may be a target.
    if (at(candidates, second))
    {
      _SourceIndex = first;
      _TargetIndex = second;
    }
    else if (at(candidates, first))
    {
      _SourceIndex = second;
      _TargetIndex = first;
    }
  }
  else if (found == 1)
  {
    _SourceIndex = first;
    _TargetIndex = GetOppositeSide(count, first);
    if (_TargetIndex >= 0 && !at(candidates, _TargetIndex) && at(candidates, first))
    {
      _SourceIndex = _TargetIndex;
      _TargetIndex = first;
    }
  }
  // The source may stay set here; validated() clears it once it sees no target.
  if (_TargetIndex >= 0 && !at(candidates, _TargetIndex))
    _TargetIndex = -1;
}

// Sweeps a plate through its thickness: one pair of opposite sides must lie much closer together
// than the other two pairs, and the lengths of those two must be alike. The four sides around the
// thin pair must all be possible laterals.
void VyrQelMsbSweepVolAnalysis::SelectBoxPairByThickness(std::span<unsigned char> candidates,
                                                         std::span<unsigned char> laterals)
{
  if (candidates.empty() || laterals.empty() || GetNumberOfSides() != kBlockSides ||
      candidates.size() < kBlockSides || laterals.size() < kBlockSides)
    return;
  struct Pair
  {
    int first = -1;
    int second = -1;
    double shortest = 0.0;
    double longest = 0.0;
  };
  std::array<Pair, 3> pairs;
  int found = 0;
  for (int i = 0; i < kBlockSides && found < 3; ++i)
  {
    const int j = GetOppositeSide(kBlockSides, i);
    if (j < 0)
      return;
    if (j <= i)
      continue;
    double a = 0.0;
    double b = 0.0;
    // One uneven direction rules out the whole criterion: lengths from 3 to 7 fail, as 7 exceeds
    // 6.
    if (!GetLateralLengthRange(i, j, a, b) || b > kPairSpread * a)
      return;
    pairs[static_cast<std::size_t>(found++)] = Pair{i, j, a, b};
  }
  if (found < 3)
    return;
  const auto& [p0, p1, p2] = pairs;
  const double a0 = p0.shortest, b0 = p0.longest;
  const double a1 = p1.shortest, b1 = p1.longest;
  const double a2 = p2.shortest, b2 = p2.longest;
  // Lengths of 1 for p0, 20 to 25 for p1 and 30 to 35 for p2 make p0 thin: a tenth of 20 and of 30
  // exceeds 1, and twice the shortest gives 60 above 25 and 40 above 35.
  const Pair* thin = nullptr;
  // The first test compares with the shortest of the thin pair where the others use its longest.
  if (a1 * kThinRatio > b0 && a2 * kThinRatio > a0 && a2 * kPairSpread > b1 && a1 * kPairSpread > b2)
    thin = &p0;
  else if (a0 * kThinRatio > b1 && a2 * kThinRatio > b1 && a2 * kPairSpread > b0 && a0 * kPairSpread > b2)
    thin = &p1;
  else if (a0 * kThinRatio > b2 && a1 * kThinRatio > b2 && a1 * kPairSpread > b0 && a0 * kPairSpread > b1)
    thin = &p2;
  else
    return;
  for (int k = 0; k < kBlockSides; ++k)
    if (k != thin->first && k != thin->second && !laterals[static_cast<std::size_t>(k)])
      return;
  if (candidates[static_cast<std::size_t>(thin->second)])
  {
    _SourceIndex = thin->first;
    _TargetIndex = thin->second;
  }
  else if (candidates[static_cast<std::size_t>(thin->first)])
  {
    _SourceIndex = thin->second;
    _TargetIndex = thin->first;
  }
}

// Chooses the pair of opposite sides with nearly equal areas, provided no second pair matches too.
// In a plain brick with all flags set the three pairs match, so nothing is chosen.
void VyrQelMsbSweepVolAnalysis::SelectBoxPairByEqualArea(std::span<unsigned char> ends,
                                                         std::span<unsigned char> candidates, int count)
{
  std::vector<unsigned char> visited(static_cast<std::size_t>(std::max(count, 0)), 0);
  int source = -1;
  int target = -1;
  for (int i = 0; i < count && i < static_cast<int>(ends.size()) && i < static_cast<int>(candidates.size()); ++i)
  {
    if (!ends[static_cast<std::size_t>(i)] || !candidates[static_cast<std::size_t>(i)] ||
        visited[static_cast<std::size_t>(i)])
      continue;
    const int j = GetOppositeSide(count, i);
    if (j < 0 || j >= count)
      continue;
    visited[static_cast<std::size_t>(i)] = visited[static_cast<std::size_t>(j)] = 1;
    const double areaI = GetSideDomain(i) ? GetSideDomain(i)->GetArea() : 0.0;
    const double areaJ = GetSideDomain(j) ? GetSideDomain(j)->GetArea() : 0.0;
    // Areas of 100 and 96 differ by 4, under the limit of 5, and match; 100 and 95 do not. Two
    // areas of 0 do not match either, as the test is strict.
    if (std::fabs(areaI - areaJ) < kEqualArea * std::max(areaI, areaJ))
    {
      if (source >= 0)
        return;
      source = i;
      target = j;
    }
  }
  if (source >= 0)
  {
    _SourceIndex = source;
    _TargetIndex = target;
  }
}

// Tries three rules in turn. The most elongated side becomes the source if its longest length is
// over 3 times its shortest; failing that, a side of the pair closest in area; failing that, the
// side whose shortest length is greatest.
void VyrQelMsbSweepVolAnalysis::SelectBoxPairByAreaRatio(std::span<unsigned char> ends,
                                                         std::span<unsigned char> candidates, int count)
{
  const auto at = [](std::span<unsigned char> flags, int i) {
    return i >= 0 && i < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(i)] != 0;
  };
  double threshold = kAreaRatioStart;
  int source = -1;
  int widest = -1;
  double largestShortest = -1.0;
  double smallestShortest = DBL_MAX;
  for (int i = 0; i < count; ++i)
  {
    if (!at(ends, i) || !at(candidates, i))
      continue;
    double shortest = 0.0;
    double longest = 0.0;
    if (FAILED(MeasureBlockSide(i, shortest, longest)) || shortest <= 0.0)
      continue;
    // The threshold rises with each hit: 12 over 3 sets it to 4, after which 10 over 3 no longer
    // counts.
    if (longest / shortest > threshold)
    {
      source = i;
      threshold = longest / shortest;
      continue;
    }
    if (shortest > largestShortest)
    {
      largestShortest = shortest;
      widest = i;
    }
    smallestShortest = std::min(smallestShortest, shortest);
  }
  // Areas are compared only when the shortest lengths are of similar size: 2 and 9 pass, as 10
  // exceeds 9, while 2 and 11 do not.
  if (source < 0 && widest >= 0 && smallestShortest * kSpreadOfShortest > largestShortest)
  {
    std::vector<unsigned char> visited(static_cast<std::size_t>(std::max(count, 0)), 0);
    double bestRatio = kAreaRatioLimit;
    for (int i = 0; i < count; ++i)
    {
      if (!at(ends, i) || visited[static_cast<std::size_t>(i)])
        continue;
      const int j = GetOppositeSide(count, i);
      if (j < 0 || j >= count || !at(candidates, j))
        continue;
      visited[static_cast<std::size_t>(i)] = visited[static_cast<std::size_t>(j)] = 1;
      const double areaI = GetSideDomain(i) ? GetSideDomain(i)->GetArea() : 0.0;
      const double areaJ = GetSideDomain(j) ? GetSideDomain(j)->GetArea() : 0.0;
      const double smaller = std::min(areaI, areaJ);
      if (smaller <= 0.0)
        continue;
      // Areas of 100 and 80 give 1.25 and qualify; 100 and 60 give 1.67 and do not. The lowest
      // ratio wins.
      const double ratio = std::max(areaI, areaJ) / smaller;
      if (ratio < bestRatio)
      {
        bestRatio = ratio;
        source = i;
      }
    }
  }
  if (source < 0)
    source = widest;
  if (source < 0)
    return;
  _SourceIndex = source;
  _TargetIndex = GetOppositeSide(count, source);
}
