// Side editing of the volume analysis: attaching a domain to a side, merging ring and coplanar
// sides into their neighbours, splitting sides by a growth angle and absorbing a side into one
// neighbour. Each operation that changes the sides leaves the adjacency to be made anew.
#include "VyrQelMsbVolAnalysis.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRingTolerance = 0.034906;             // about 2 degrees around the lower angle
// In radians this is about 2.374; a flat joint is pi, so edges from 136 degrees up to the upper
// angle count as coplanar.
constexpr double kCoplanarAngle = kPi * 136.0 / 180.0;  // flatter than this: one side with its neighbour
constexpr int kRingLoops = 2;
constexpr int kRingNeighbours = 2;

}  // namespace

// Looks across each contour edge of the domain for a neighbour that already belongs to a side, and
// returns the side behind the flattest such edge. Finding none is not an error: the result is S_OK
// with index at -1, so callers must test the index.
HRESULT VyrQelMsbVolAnalysis::FindSideToAttach(VyrQelTopDomain* domain, double minimumAngle, int& index)
{
  index = -1;
  if (!domain)
    return E_INVALIDARG;
  double best = kPi;
  for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(domain))
  {
    VyrQelTopEdge* edge = use->GetEdge();
    double angle = 0.0;
    if (!edge || _AngleCache.Lookup(edge, angle) < 0)
      continue;
    // Flatness is the distance from pi, on either side of it. With edges at 150 and 200 degrees,
    // both in range, the distances are 30 and 20, so the 200 degree edge wins. On a tie the first
    // edge met stays, because an equal distance is rejected.
    if (angle < minimumAngle || angle >= _UpperAngle || std::abs(kPi - angle) >= best)
      continue;
    VyrQelTopEdgeUse* first = nullptr;
    VyrQelTopEdgeUse* second = nullptr;
    GetEdgeUses(edge, first, second);
    // The edge is seen from this domain's use, so the neighbour hangs on the opposite one. An edge
    // with no second use, or one that leads back to the same domain, offers no side to join.
    VyrQelTopEdgeUse* other = first == use ? second : first;
    VyrQelTopDomain* across = other ? other->GetDomain() : nullptr;
    int side = -1;
    if (!across || across == domain || _DomainSides.Lookup(across, side) < 0)
      continue;
    index = side;
    best = std::abs(kPi - angle);
  }
  return S_OK;
}

// Puts the domain into the side that FindSideToAttach picks and records it in the taken table, the
// caller's list and the domain map. When no side fits, it returns S_OK with added at 0 and touches
// nothing.
HRESULT VyrQelMsbVolAnalysis::AttachDomainToSide(VyrQelTopDomain* domain, double minimumAngle, VyrQelHashPTab& done,
                                                 VyrQelListOfTopologicalObject& list, unsigned char& added)
{
  added = 0;
  if (!domain)
    return E_INVALIDARG;
  int index = -1;
  VYR_TRY(FindSideToAttach(domain, minimumAngle, index));
  if (index < 0)
    return S_OK;
  VyrQelMsbSideDomain* side = GetSideDomain(index);
  if (!side)
    return VYR_FAIL("the side to attach a domain to is missing");
  VYR_TRY(side->AddFace(domain, _AngleCache));
  if (done.Insert(domain) < 0)
    return VYR_FAIL("an attached domain could not be entered as taken");
  list.Append(domain);
  // Once mapped, this domain counts as a neighbour with a side, so a later call for a domain next
  // to it can attach through it.
  _DomainSides.Add(domain, index);
  added = 1;
  return S_OK;
}

// Merges a side with two loops and two neighbours into one of them when all its exterior edges lie
// near the lower angle. Adjacency and neighbour counts are taken once and not refreshed during the
// pass; the flags below keep the stale data from being used for sides already merged away.
HRESULT VyrQelMsbVolAnalysis::MergeRingSides(unsigned char& changed)
{
  changed = 0;
  const int count = _Sides.Size();
  // The adjacency must describe the sides as they are.
  if (_AdjacencySize != count)
    VYR_TRY(ComputeSideAdjacency());
  // Removed marks sides to delete at the end, active marks sides that may still take part. A
  // removed side is always inactive, but a surviving side can be made inactive too. Deleting only
  // after the loop keeps every index valid against the adjacency.
  std::vector<unsigned char> removed(static_cast<std::size_t>(count), 0);
  std::vector<unsigned char> active(static_cast<std::size_t>(count), 1);
  const auto neighbourCount = [this](int side) { return _NeighbourCounts[static_cast<std::size_t>(side)]; };

  for (int i = 0; i < count; ++i)
  {
    if (!active[static_cast<std::size_t>(i)])
      continue;
    VyrQelMsbSideDomain* side = Side(i);
    if (!side)
      return VYR_FAIL("a side to merge is missing");
    if (side->GetNumberOfLoops() != kRingLoops || neighbourCount(i) != kRingNeighbours)
      continue;
    if (!side->GetExteriorEdges())
      return VYR_FAIL("a ring side has no exterior edges");
    // One edge more than about 2 degrees off the lower angle is enough to rule the side out.
    bool nearLower = true;
    for (VyrQelTopologicalObject* edge : *side->GetExteriorEdges())
    {
      double angle = 0.0;
      if (_AngleCache.Lookup(edge, angle) < 0)
        return VYR_FAIL("an exterior edge of a ring side has no cached angle");
      if (std::abs(angle - _LowerAngle) > kRingTolerance)
        nearLower = false;
    }
    if (!nearLower)
      continue;

    int neighbours[2] = {-1, -1};
    int found = 0;
    for (int j = 0; j < count; ++j)
      if (j != i && Adjacent(i, j))
      {
        // The neighbour count was 2, so a third hit means counts and adjacency disagree; stopping
        // here also keeps the two-entry array from overflowing.
        if (found == 2)
          return VYR_FAIL("a ring side has a third neighbour");
        neighbours[found++] = j;
      }
    const int p = neighbours[0];
    const int q = neighbours[1];
    const bool pActive = p >= 0 && active[static_cast<std::size_t>(p)];
    const bool qActive = q >= 0 && active[static_cast<std::size_t>(q)];
    if (!pActive && !qActive)
      continue;
    // With both neighbours available, the one with more neighbours is taken, and p on a tie:
    // counts of 2 for p and 3 for q choose q.
    int target = pActive ? p : q;
    if (pActive && qActive)
      target = neighbourCount(q) > neighbourCount(p) ? q : p;

    // The lower index survives, whichever of the two is the ring. Ring 4 with target 2 is absorbed
    // into 2, while ring 1 with target 3 absorbs 3 itself.
    const int survivor = std::min(i, target);
    const int gone = std::max(i, target);
    VyrQelMsbSideDomain* kept = Side(survivor);
    VyrQelMsbSideDomain* absorbed = Side(gone);
    // The loops are counted before the faces are added. A survivor that already had more than two
    // takes no further part in this pass, neither as a ring nor as a target.
    if (kept->GetNumberOfLoops() > kRingLoops)
      active[static_cast<std::size_t>(survivor)] = 0;
    active[static_cast<std::size_t>(gone)] = 0;
    removed[static_cast<std::size_t>(gone)] = 1;
    changed = 1;
    kept->ClearSides1D();
    if (!absorbed->GetDomains())
      return VYR_FAIL("a side to merge has no domain list");
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*absorbed->GetDomains()))
      VYR_TRY(kept->AddFace(domain, _AngleCache));
  }

  // Going from the back keeps the lower positions valid while entries drop out. RemovePosition
  // counts from 1, hence i + 1, and the side is deleted first because its pointer is fetched
  // through the list.
  if (changed)
    for (int i = count - 1; i >= 0; --i)
      if (removed[static_cast<std::size_t>(i)])
      {
        delete Side(i);
        _Sides.RemovePosition(i + 1);
      }
  // Adding faces to a side does not touch the domain map, and removals shift positions, so the map
  // is made anew from the final list.
  return RebuildDomainSideMap();
}

// Regrows the side's domains with the given angle and appends the resulting pieces to the end of
// the side list. The old side stays at its index, still holding the same domains, so the caller
// has to delete it and rebuild the domain map, as SplitSides does.
HRESULT VyrQelMsbVolAnalysis::SplitSide(int index, double angle, unsigned char& changed)
{
  changed = 0;
  if (_Sides.IsEmpty())
    return VYR_FAIL("no sides to split");
  VyrQelMsbSideDomain* side = GetSideDomain(index);
  if (!side || !side->GetDomains())
    return VYR_FAIL("the side to split is missing");
  if (side->GetDomains()->Size() <= 1)
    return S_OK;

  // Domains of all other sides are handed to the growth as excluded, which is meant to keep the
  // pieces within this side.
  VyrQelListOfTopologicalObject excluded;
  for (int i = 0; i < _Sides.Size(); ++i)
    if (i != index && Side(i) && Side(i)->GetDomains())
      excluded.Append(*Side(i)->GetDomains());

  std::vector<std::unique_ptr<VyrQelMsbSideDomain>> pieces;
  VyrQelHashPTab held(side->GetDomains()->Size(), 0);
  // Each domain not yet held seeds a new piece, and whatever that piece gathers is excluded from
  // the next ones. A side of five domains may thus give a piece of three and then one of two.
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*side->GetDomains()))
  {
    if (held.Locate(domain))
      continue;
    auto piece = std::make_unique<VyrQelMsbSideDomain>(angle, _UpperAngle, _Region);
    VYR_TRY(piece->Init(domain, &excluded, _AngleCache));
    if (piece->GetDomains())
      for (VyrQelTopologicalObject* grown : *piece->GetDomains())
      {
        if (held.Insert(grown) < 0)
          return VYR_FAIL("a split domain could not be entered as held");
        excluded.Append(grown);
      }
    pieces.push_back(std::move(piece));
  }

  // The first piece regrew the whole side: nothing to split.
  if (!pieces.empty() && pieces.front()->GetDomains() &&
      pieces.front()->GetDomains()->Size() == side->GetDomains()->Size())
    return S_OK;
  // Ownership passes from the smart pointers to the side list here; on the return above, the
  // unused pieces are freed with the vector.
  for (auto& piece : pieces)
    VYR_TRY(_Sides.Append(piece.release()));
  changed = 1;
  return S_OK;
}

// Runs SplitSide over every side present at the start, then deletes the ones that were replaced.
// It needs neighbour counts to have been made before and refuses an empty set.
HRESULT VyrQelMsbVolAnalysis::SplitSides(double angle, unsigned char& changed)
{
  changed = 0;
  if (_NeighbourCounts.empty())
    return E_INVALIDARG;
  // The counts may have been made for another side count: the split sides are noted apart and the
  // counts of those still covered are spoilt, as the adjacency is stale afterwards anyway.
  const int count = _Sides.Size();
  std::vector<unsigned char> split(static_cast<std::size_t>(count), 0);
  for (int i = 0; i < count; ++i)
  {
    unsigned char changedSide = 0;
    VYR_TRY(SplitSide(i, angle, changedSide));
    if (changedSide)
    {
      split[static_cast<std::size_t>(i)] = 1;
      if (i < static_cast<int>(_NeighbourCounts.size()))
        _NeighbourCounts[static_cast<std::size_t>(i)] = -1;
      changed = 1;
    }
  }
  if (!changed)
    return S_OK;
  // Pieces sit at or beyond count and are not visited here. If side 1 of three splits in two, the
  // pieces land at 3 and 4 and move to 2 and 3 once side 1 is gone.
  for (int i = count - 1; i >= 0; --i)
    if (split[static_cast<std::size_t>(i)])
    {
      delete Side(i);
      _Sides.RemovePosition(i + 1);
    }
  return RebuildDomainSideMap();
}

// Lets each side swallow neighbours across nearly flat edges until none is left to take. The
// domain map must match the side list on entry, since neighbours are found through it and it is
// rebuilt only at the end.
HRESULT VyrQelMsbVolAnalysis::MergeCoplanarSides(unsigned char& changed)
{
  changed = 0;
  const int count = _Sides.Size();
  std::vector<unsigned char> removed(static_cast<std::size_t>(count), 0);
  std::vector<unsigned char> mergeable(static_cast<std::size_t>(count), 1);

  // Whether every exterior edge of the side that lies on the neighbour is nearly flat.
  const auto flatAlong = [this](VyrQelMsbSideDomain* side, VyrQelMsbSideDomain* neighbour) {
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*side->GetExteriorEdges()))
    {
      if (!neighbour->IsEdgeOfSide(edge))
        continue;
      double angle = 0.0;
      if (_AngleCache.Lookup(edge, angle) < 0 || angle < kCoplanarAngle || angle > _UpperAngle)
        return false;
    }
    return true;
  };

  for (int i = 0; i < count; ++i)
  {
    if (removed[static_cast<std::size_t>(i)])
      continue;
    VyrQelMsbSideDomain* side = Side(i);
    if (!side || !side->GetExteriorEdges())
      continue;
    // A refusal holds only for the current side, so the flags are reset for each one.
    std::fill(mergeable.begin(), mergeable.end(), 1);
    bool merged = true;
    while (merged)
    {
      merged = false;
      // The exterior edges change as neighbours are merged in: walk a copy.
      const VyrQelListOfTopologicalObject edges = *side->GetExteriorEdges();
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      {
        double angle = 0.0;
        if (_AngleCache.Lookup(edge, angle) < 0)
          return VYR_FAIL("an exterior edge has no cached angle");
        if (angle < kCoplanarAngle || angle >= _UpperAngle)
          continue;
        VyrQelTopDomain* across = side->GetDomainNotInSide(edge);
        int j = -1;
        if (!across || _DomainSides.Lookup(across, j) < 0 || j < 0 || j >= count)
          return VYR_FAIL("the domain across a flat edge belongs to no side");
        // The map still gives positions from before the pass. A domain already taken over by
        // another side is listed under its old, removed position, and its edge is passed over.
        if (!mergeable[static_cast<std::size_t>(j)] || removed[static_cast<std::size_t>(j)] || j == i)
          continue;
        VyrQelMsbSideDomain* neighbour = Side(j);
        if (!neighbour)
          return VYR_FAIL("a neighbouring side is missing");
        // One flat edge is not enough: all edges shared with the neighbour must qualify. Shared
        // edges at 170 and 120 degrees refuse the merge, as 120 is below 136.
        mergeable[static_cast<std::size_t>(j)] = flatAlong(side, neighbour) ? 1 : 0;
        if (!mergeable[static_cast<std::size_t>(j)])
          continue;
        if (!neighbour->GetDomains())
          return VYR_FAIL("a side to merge has no domain list");
        for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*neighbour->GetDomains()))
          VYR_TRY(side->AddFace(domain, _AngleCache));
        side->ClearSides1D();
        neighbour->ClearSides1D();
        removed[static_cast<std::size_t>(j)] = 1;
        changed = 1;
        merged = true;
        // The copied edge list is out of date after a merge, so the walk restarts on the new
        // exterior edges. Each merge removes one side, which bounds the number of restarts.
        break;
      }
    }
  }

  if (changed)
    for (int i = count - 1; i >= 0; --i)
      if (removed[static_cast<std::size_t>(i)])
      {
        delete Side(i);
        _Sides.RemovePosition(i + 1);
      }
  return RebuildDomainSideMap();
}

// Adds the domains of a one-loop side to the neighbour behind its widest edge within the allowed
// range. The side itself stays in the side list and the domain map is not updated, so both are
// left to the caller.
HRESULT VyrQelMsbVolAnalysis::AbsorbSideIntoNeighbour(VyrQelMsbSideDomain* side, double angle, unsigned char check)
{
  if (!side || side->GetNumberOfLoops() != 1 || !side->GetExteriorEdges() || side->GetExteriorEdges()->IsEmpty())
    return VYR_FAIL("only a one-loop side with exterior edges can be absorbed");
  VyrQelTopEdge* winner = nullptr;
  double best = 0.0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*side->GetExteriorEdges()))
  {
    double value = 0.0;
    if (_AngleCache.Lookup(edge, value) < 0)
      return VYR_FAIL("an exterior edge of the side has no cached angle");
    // Here the largest angle wins, not the one nearest pi as in FindSideToAttach. With a limit of
    // 100 degrees, edges at 90, 120 and 170 below the upper angle give the 170 degree edge.
    if (value < angle || value >= _UpperAngle || value <= best)
      continue;
    VyrQelTopDomain* across = side->GetDomainNotInSide(edge);
    if (!across || !_DomainSides.IsIn(across))
      continue;
    winner = edge;
    best = value;
  }
  if (!winner)
    return VYR_FAIL("no edge of the side leads to a neighbour it may join");
  VyrQelMsbSideDomain* neighbour = GetSideOfDomain(side->GetDomainNotInSide(winner));
  if (!neighbour)
    return VYR_FAIL("the neighbour across the chosen edge is missing");
  if (!side->GetDomains())
    return VYR_FAIL("the side to absorb has no domain list");

  // The merge is tried on a copy first, so a refusal for a loop count other than one leaves the
  // real neighbour unchanged.
  if (check)
  {
    VyrQelMsbSideDomain trial(*neighbour);
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*side->GetDomains()))
      VYR_TRY(trial.AddFace(domain, _AngleCache));
    if (trial.GetNumberOfLoops() != 1)
      return VYR_FAIL("the neighbour would get a second loop");
  }
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*side->GetDomains()))
    VYR_TRY(neighbour->AddFace(domain, _AngleCache));
  // The side's minimum angle can only go down: 120 degrees becomes 100 when absorbed at 100, while
  // 90 stays.
  if (side->GetMinimumAngle() > angle)
    side->SetMinimumAngle(angle);
  return S_OK;
}
