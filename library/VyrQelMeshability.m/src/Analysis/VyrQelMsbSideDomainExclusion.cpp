// Growth of a side domain with exclusion: a neighbour that is smoother to the side than some of the
// side's own domains pushes them out and the growth starts again from the seed, a few times at most.
#include "VyrQelMsbSideDomain.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMsbServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrScopeExit.h"
#include "VyrTyped.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kMaxExclusionAttempts = 5;

// Gives an empty list for a null domain or a failed query, so the loops of the callers simply do
// nothing. The dimension test is what makes the cast below valid.
std::vector<VyrQelTopDomainContour*> ActiveContoursOf(const VyrQelTopDomain* domain)
{
  std::vector<VyrQelTopDomainContour*> contours;
  VyrQelListOfTopologicalObject list;
  if (!domain || FAILED(domain->GetActiveContours(list)))
    return contours;
  for (VyrQelTopologicalObject* object : list)
    if (object && object->GetDimension() == VyrQelTopologicalDimension::DomainContour && object->IsActive())
      contours.push_back(static_cast<VyrQelTopDomainContour*>(object));
  return contours;
}

}  // namespace

// Drives the attempts of the growth. The current key on a domain means that the growth must not
// enter it; barriers, domains already taken and excluded domains all use this one mark. A null
// seed is accepted and changes nothing.
HRESULT VyrQelMsbSideDomain::InitWithExclusion(VyrQelTopDomain* seed, const VyrQelListOfTopologicalObject* barriers,
                                               VyrQelMapPtrToDouble& cache)
{
  if (!seed)
    return S_OK;
  VyrQelTopManager* manager = seed->GetTopManager();
  if (!manager)
    return VYR_FAIL("the seed of a side has no topology manager");
  // The key has to be reserved before the first mark is set. The scope exit releases it on the
  // error returns hidden in VYR_TRY too.
  manager->SetKeyReserved(VyrQelTopologicalDimension::Domain);
  const VyrScopeExit release([manager] { manager->SetKeyReleased(VyrQelTopologicalDimension::Domain); });
  if (barriers)
    for (VyrQelTopologicalObject* barrier : *barriers)
      if (barrier)
        barrier->SetCurrentKey();

  // Keeps the exclusions of earlier attempts, so a domain pushed out once is marked again at each
  // later restart.
  VyrQelListOfTopologicalObject cumulative;
  for (int attempt = 0; attempt < kMaxExclusionAttempts; ++attempt)
  {
    VyrQelListOfTopologicalObject exclusions;
    bool restart = false;
    VYR_TRY(SetFaceAndExtendExcluding(seed, cache, exclusions, restart));
    if (!restart || exclusions.IsEmpty())
      break;
    // Start again from the seed with every excluded domain marked.
    cumulative.Append(exclusions);
    // The order matters: excluded domains may themselves be members of the side. Marking them
    // before this loop would let it wipe out their marks.
    for (VyrQelTopologicalObject* domain : *_Domains)
      domain->SetNotCurrentKey();
    for (VyrQelTopologicalObject* domain : cumulative)
      if (domain)
        domain->SetCurrentKey();
  }
  return S_OK;
}

// Grows the side in two passes: first over the neighbours with exclusion, then over flat
// neighbours of the domains that came in close to an angle limit. The loops are rebuilt when both
// are done.
HRESULT VyrQelMsbSideDomain::SetFaceAndExtendExcluding(VyrQelTopDomain* seed, VyrQelMapPtrToDouble& cache,
                                                       VyrQelListOfTopologicalObject& exclusions, bool& restart)
{
  VYR_TRY(AllocateData(GrowthCapacity(seed)));
  ClearSides1D();
  if (_AreaRule && !_TinyDomains)
    _TinyDomains = std::make_unique<VyrQelHashPTab>();
  VYR_TRY(AddDomain(seed));

  std::vector<VyrQelTopDomain*> stack;
  // The members are marked before the growth starts, so it does not come back to them across
  // another edge.
  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(*_Domains))
  {
    object->SetCurrentKey();
    stack.push_back(object);
  }
  VyrQelListOfTopologicalObject accepted;
  bool failed = false;
  restart = false;
  while (!stack.empty() && !failed)
  {
    VyrQelTopDomain* domain = stack.back();
    stack.pop_back();
    for (VyrQelTopDomainContour* contour : ActiveContoursOf(domain))
    {
      // A failure ends this pass but not the method: the domains gathered so far stay, and the
      // second pass and the loops follow.
      if (FAILED(ExtendToFaceNgbrsExcluding(contour, domain, accepted, cache, stack, exclusions, restart)))
      {
        failed = true;
        break;
      }
      if (restart)
        return S_OK;  // the caller starts again without the excluded domains
    }
  }

  // The second pass starts only from the domains noted in accepted. ExtendToFlatNgbrs is given the
  // stack as well, which lets the pass go on from there.
  stack.clear();
  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(accepted))
    stack.push_back(object);
  failed = false;
  while (!stack.empty() && !failed)
  {
    VyrQelTopDomain* domain = stack.back();
    stack.pop_back();
    for (VyrQelTopDomainContour* contour : ActiveContoursOf(domain))
      if (FAILED(ExtendToFlatNgbrs(contour, domain, cache, stack)))
      {
        failed = true;
        break;
      }
  }
  // The loops depend on the set of domains, so they are reset after the last one was added and
  // before the check for a concave edge.
  VYR_TRY(ResetLoops());
  if (!_BoundedByConcaveEdge)
    CheckForConcaveEdge(cache);
  return S_OK;
}

// Handles one contour of a member. The neighbours to keep out are collected first, then the others
// are judged one by one; a restart leaves at once, with the remaining neighbours not judged.
HRESULT VyrQelMsbSideDomain::ExtendToFaceNgbrsExcluding(VyrQelTopDomainContour* contour, VyrQelTopDomain* domain,
                                                        VyrQelListOfTopologicalObject& accepted,
                                                        VyrQelMapPtrToDouble& cache,
                                                        std::vector<VyrQelTopDomain*>& stack,
                                                        VyrQelListOfTopologicalObject& exclusions, bool& restart)
{
  restart = false;
  // The extra place keeps the requested size above zero for a contour without components.
  VyrQelHashPTab excluded(contour->GetNumberOfComponents() + 1, 0);
  VYR_TRY(CollectExcludedNgbrs(contour, domain, cache, excluded));
  // These reach the caller's marks only if a restart follows. Within this contour it is the
  // excluded table that keeps the neighbours out.
  for (const void* member : excluded)
    exclusions.Append(const_cast<void*>(member));

  bool innerScanned = false;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopDomain* neighbour = DomainAcross(use, domain);
    if (!neighbour || neighbour->HasCurrentKey() || excluded.IsIn(neighbour))
      continue;
    // With _ExamineOnce a neighbour is marked on sight, so a refusal is final for this attempt.
    // Otherwise it is marked only when accepted and may be judged again across another edge.
    if (_ExamineOnce)
      neighbour->SetCurrentKey();
    double angle = 0.0;
    VYR_TRY(JudgedAngle(contour, domain, neighbour, use, cache, angle));

    bool accept = false;
    bool byAngle = false;
    // An angle outside the limits normally refuses the neighbour; only the area rule or the
    // recheck can still let it in.
    if (angle > _MaximumAngle || angle < _MinimumAngle)
    {
      VYR_TRY(RefuseOutside(contour, angle, innerScanned, cache));
      accept = AreaRuleAccepts(domain, neighbour) || RecheckAccepts(contour, neighbour, use->GetEdge(), angle, cache);
    }
    else
    {
      if (angle < _MinimumAngle + _AngleTolerance)
        _AcceptedNearMinimum = 1;
      // Only an angle near a limit is worth a flat pass.
      byAngle = angle < _MinimumAngle + _AngleTolerance || angle > _MaximumAngle - _AngleTolerance;
      // With limits of 120 and 240 degrees and a tolerance of 10, angles of 125 and 235 qualify
      // and 180 does not.
      VyrQelListOfTopologicalObject removals;
      bool keep = true;
      VYR_TRY(CheckNgbrAgainstSide(neighbour, cache, removals, keep));
      // The neighbour fits better than the members in removals, so these are handed over for
      // exclusion. Its own mark is taken off, as it could not be reached in the next attempt
      // otherwise.
      if (keep && !removals.IsEmpty())
      {
        restart = true;
        exclusions.Append(removals);
        neighbour->SetNotCurrentKey();
        return S_OK;
      }
      // Angles within the limits are not enough: the neighbour must also hold its own against the
      // members and not belong more closely to an excluded domain. The recheck is its last chance.
      accept = keep && !IsSmootherToExcluded(neighbour, angle, cache, excluded);
      if (!accept)
        accept = RecheckAccepts(contour, neighbour, use->GetEdge(), angle, cache);
      if (!accept)
        byAngle = false;
    }
    if (!accept)
      continue;
    if (!_ExamineOnce)
      neighbour->SetCurrentKey();
    // Added at once, because the neighbours judged next are compared with the members present at
    // that moment.
    VYR_TRY(AddDomain(neighbour));
    stack.push_back(neighbour);
    if (byAngle)
      accepted.Append(neighbour);
  }
  return S_OK;
}

// Finds the neighbours that are clearly too sharp, before any neighbour of the contour is
// accepted, so that the others can be compared with them. The side has to have its domain stores
// by then.
HRESULT VyrQelMsbSideDomain::CollectExcludedNgbrs(VyrQelTopDomainContour* contour, VyrQelTopDomain* domain,
                                                  VyrQelMapPtrToDouble& cache, VyrQelHashPTab& excluded)
{
  if (!contour || !domain)
    return E_INVALIDARG;
  if (!_Domains || !_DomainTable)
    return VYR_FAIL("a side without stores cannot grow");
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopDomain* neighbour = DomainAcross(use, domain);
    if (!neighbour || neighbour->HasCurrentKey())
      continue;
    double angle = 0.0;
    VYR_TRY(JudgedAngle(contour, domain, neighbour, use, cache, angle));
    // The limits are widened by the tolerance here. With a minimum of 120 degrees and a tolerance
    // of 10, an angle of 112 is left to the normal judgement and 105 excludes the neighbour.
    if (angle >= _MinimumAngle - _AngleTolerance && angle <= _MaximumAngle + _AngleTolerance)
      continue;
    if (AreaRuleAccepts(domain, neighbour))
      continue;
    VYR_TRY(ExcludeSharpSideNgbrs(neighbour, angle, cache, excluded));
    excluded.Insert(neighbour);
  }
  return S_OK;
}

// A sharp neighbour can take members of the side with it: those that meet it at a sharp edge and
// are themselves bent more sharply within the side than the neighbour is to it. The seed and tiny
// domains are exempt.
HRESULT VyrQelMsbSideDomain::ExcludeSharpSideNgbrs(VyrQelTopDomain* neighbour, double angle,
                                                   VyrQelMapPtrToDouble& cache, VyrQelHashPTab& excluded)
{
  // With a single domain there is only the seed, which is not excluded.
  if (GetNumberOfDomains() < 2)
    return S_OK;
  const VyrQelTopologicalObject* seed = _Domains->GetAt(0);
  for (VyrQelTopDomainContour* contour : ActiveContoursOf(neighbour))
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopEdgeUse* other = use ? GetOtherEdgeUse(use) : nullptr;
      if (!other)
        continue;
      if (use->GetDomain() != neighbour && other->GetDomain() != neighbour)
        return VYR_FAIL("an edge use of a neighbour lies on neither of its domains");
      // Either of the two uses may be the one on the neighbour, so the domain across is taken from
      // whichever is not.
      VyrQelTopDomain* across = use->GetDomain() != neighbour ? use->GetDomain() : other->GetDomain();
      if (!across || across == seed || !IsIn(across) || IsTiny(across))
        continue;
      const double edgeAngle = MaterialAngle(use->GetEdge(), cache);
      if (edgeAngle >= _MinimumAngle && edgeAngle <= _MaximumAngle)
        continue;
      double smallest = 0.0;
      double largest = 0.0;
      VYR_TRY(GetNgbrAngleRange(across, nullptr, smallest, largest, cache));
      // Both angles are measured by their distance from flat. A member whose smallest angle is 80
      // degrees is 100 away from flat; a neighbour at 100 degrees is only 80 away, so the member
      // is excluded.
      if (std::abs(std::numbers::pi - smallest) > std::abs(std::numbers::pi - angle))
        excluded.Insert(across);
    }
  return S_OK;
}

// Weighs a neighbour against the members it meets at sharp edges. Either keep turns false and the
// neighbour is refused, or removals names the members that should make way for it. Without sharp
// edges it is kept and nothing is removed.
HRESULT VyrQelMsbSideDomain::CheckNgbrAgainstSide(VyrQelTopDomain* neighbour, VyrQelMapPtrToDouble& cache,
                                                  VyrQelListOfTopologicalObject& removals, bool& keep)
{
  keep = true;
  if (GetNumberOfDomains() < 2)
    return S_OK;
  const VyrQelTopologicalObject* seed = _Domains->GetAt(0);
  bool sharp = false;
  bool ownRange = false;
  double ownLow = 0.0;
  double ownHigh = 0.0;
  VyrQelListOfTopologicalObject noted(1);
  for (VyrQelTopDomainContour* contour : ActiveContoursOf(neighbour))
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopEdgeUse* other = use ? GetOtherEdgeUse(use) : nullptr;
      if (!other)
        continue;
      if (use->GetDomain() != neighbour && other->GetDomain() != neighbour)
        return VYR_FAIL("an edge use of a neighbour lies on neither of its domains");
      VyrQelTopDomain* across = use->GetDomain() != neighbour ? use->GetDomain() : other->GetDomain();
      if (!across)
        return VYR_FAIL("an edge of a neighbour has no domain across");
      if (!IsIn(across) || IsTiny(across))
        continue;
      const double edgeAngle = MaterialAngle(use->GetEdge(), cache);
      if (edgeAngle >= _MinimumAngle && edgeAngle <= _MaximumAngle)
        continue;
      sharp = true;
      // The seed cannot make way, so a sharp edge to it refuses the neighbour at once and nothing
      // is removed.
      if (across == seed)
      {
        keep = false;
        return S_OK;
      }
      // Measured at the first sharp edge and reused for the later ones. The member across that
      // first edge is left out of the range.
      if (!ownRange)
      {
        VYR_TRY(GetNgbrAngleRange(neighbour, across, ownLow, ownHigh, cache));
        ownRange = true;
      }
      double low = 0.0;
      double high = 0.0;
      VYR_TRY(GetNgbrAngleRange(across, nullptr, low, high, cache));
      const double d = ownLow - low;
      const double e = ownHigh - high;
      // The end of the range with the smaller difference selects the test. If the lows differ by
      // no more than the highs, a positive d refuses the neighbour; otherwise a negative d does.
      // Own range 150 to 200 against 120 to 210 gives d = 30 and e = -10, so the member is noted
      // for removal.
      if (std::abs(d) <= std::abs(e) ? d > 0.0 : d < 0.0)
        keep = false;
      else if (!noted.Contains(across))
        noted.Append(across);
    }
  // The caller reads removals only while keep is true, so one member that refuses the neighbour
  // outweighs the ones noted here.
  if (sharp && !noted.IsEmpty())
    removals.Append(noted);
  return S_OK;
}

// Gives the smallest and largest material angle between a domain and the members of the side
// around it, without the ignored one and tiny domains.
HRESULT VyrQelMsbSideDomain::GetNgbrAngleRange(VyrQelTopDomain* domain, const VyrQelTopDomain* ignored,
                                               double& minimum, double& maximum, VyrQelMapPtrToDouble& cache)
{
  if (!domain || !_DomainTable)
    return E_INVALIDARG;
  // Both ends start at flat, so the range always contains pi. Angles of 100 and 150 degrees give
  // 100 to 180, and a domain without a fitting edge gives 180 to 180.
  minimum = std::numbers::pi;
  maximum = std::numbers::pi;
  for (VyrQelTopDomainContour* contour : ActiveContoursOf(domain))
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopEdgeUse* other = use ? GetOtherEdgeUse(use) : nullptr;
      if (!other)
        continue;
      if (use->GetDomain() != domain && other->GetDomain() != domain)
        return VYR_FAIL("an edge of a domain lies on neither of its uses' domains");
      VyrQelTopDomain* across = use->GetDomain() != domain ? use->GetDomain() : other->GetDomain();
      if (!IsIn(across) || across == ignored || IsTiny(across))
        continue;
      const double angle = MaterialAngle(use->GetEdge(), cache);
      minimum = std::min(minimum, angle);
      maximum = std::max(maximum, angle);
    }
  return S_OK;
}

// Tells whether a neighbour lies closer to flat against an excluded domain than against the side,
// in which case it should not be drawn into the side.
bool VyrQelMsbSideDomain::IsSmootherToExcluded(VyrQelTopDomain* neighbour, double angle, VyrQelMapPtrToDouble& cache,
                                               const VyrQelHashPTab& excluded)
{
  if (excluded.IsEmpty())
    return false;
  for (VyrQelTopDomainContour* contour : ActiveContoursOf(neighbour))
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      VyrQelTopDomain* across = DomainAcross(use, neighbour);
      if (!across || !excluded.IsIn(across))
        continue;
      const double edgeAngle = MaterialAngle(use->GetEdge(), cache);
      // The tolerance demands a clear lead. With 150 degrees to the side, 30 from flat, and a
      // tolerance of 10, an excluded domain at 165 degrees wins with 15 against 20, while one at
      // 160 does not.
      if (std::abs(std::numbers::pi - edgeAngle) < std::abs(std::numbers::pi - angle) - _AngleTolerance)
        return true;
    }
  return false;
}
