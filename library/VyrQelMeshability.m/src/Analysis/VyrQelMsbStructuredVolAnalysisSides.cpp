// The structured sides of the structured analysis: whether a side is structured, its structured
// domains built from its corners or by groups, their layout check, and the side checks that the
// volume techniques ask for.
#include "VyrQelMsbStructuredVolAnalysis.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace
{
constexpr double kPi = std::numbers::pi;
// With four 1D sides the limit is 1.3 * 90 = 117 degrees, with three it is 1.3 * 120 = 156
// degrees.
constexpr double kCornerSpread = 1.3;                   // of the regular polygon's angle
constexpr int kNoCount = -1;

// The admitted counts of structured domains at a corner of one: 1 at a corner of the side, 2 on its
// boundary, 2 or 4 inside.
struct CornerCount
{
  int largest;
  // A largest of 1 or 2 asks for exactly that count; a largest of 4 admits 2 or 4 and refuses 3.
  bool Admits(int count) const { return largest == 4 ? count == 2 || count == 4 : count == largest; }
};

// The array holds bare pointers, so the objects are deleted one by one and the array is then
// emptied; IsStructuredSide relies on that to fill the same array a second time.
void DeleteStructured(VyrQelArrayOfPtr& domains)
{
  for (auto* domain : VyrTyped<VyrQelMsbStructuredDomain>(domains))
    delete domain;
  domains.RemoveAll();
}

// While more than one structured domain has the side's count, the one with the largest corner
// angle is rebuilt with four sides; one that will not become four-sided is not tried again.
template <class Rebuild>
HRESULT ReduceToOneWithCount(VyrQelArrayOfPtr& domains, VyrQelMapPtrToPtr& map, int sideCount, int withCount,
                             const Rebuild& rebuild)
{
  // Marks go by position in the array. Each pass either lowers withCount or marks one more domain,
  // so the loop ends: with counts 5, 5, 4 and a sideCount of 5, one successful rebuild is enough.
  std::vector<unsigned char> tried(static_cast<std::size_t>(domains.Size()), 0);
  while (withCount > 1)
  {
    int worst = -1;
    double largest = -1.0;
    for (int i = 0; i < domains.Size(); ++i)
    {
      auto* structured = static_cast<VyrQelMsbStructuredDomain*>(domains[i + 1]);
      if (tried[static_cast<std::size_t>(i)] || structured->GetNumberOfSideWires() != sideCount)
        continue;
      const double angle = structured->GetMaxCornerAngle();
      if (angle > largest)
      {
        largest = angle;
        worst = i;
      }
    }
    if (worst < 0)
      return VYR_FAIL("no domain is left to rebuild with four sides");
    auto* old = static_cast<VyrQelMsbStructuredDomain*>(domains[worst + 1]);
    // The rebuild starts from a single face, which is also the key whose map entry is replaced
    // below.
    if (old->GetFaces().Size() != 1)
      return VYR_FAIL("a domain to rebuild with four sides is made of several domains");
    auto* face = static_cast<VyrQelTopDomain*>(old->GetFaces().GetFastAt(0));
    // The unique_ptr deletes a rebuilt domain that is not four-sided, and the old one then stays
    // in place.
    std::unique_ptr<VyrQelMsbStructuredDomain> rebuilt(rebuild(face));
    if (rebuilt && rebuilt->GetNumberOfSideWires() == 4)
    {
      // The map and the array must both point to the new domain before the old one is deleted,
      // since the layout check later follows the map's pointers.
      map.ModifyValue(face, rebuilt.get());
      domains[worst + 1] = rebuilt.release();
      delete old;
      --withCount;
    }
    else
    {
      tried[static_cast<std::size_t>(worst)] = 1;
    }
  }
  return S_OK;
}
}  // namespace

// ---- Structured sides -------------------------------------------------------------------------

bool VyrQelMsbStructuredVolAnalysis::IsStructuredSide(VyrQelMsbSideDomain* side, int sideCount)
{
  // The answer is found by trial: structured domains are built one per domain, then by groups, and
  // are deleted again whatever the result. Only the success of a build counts.
  if (!side || !_TopManager || sideCount < 3)
    return false;
  // The edge work values are set to 0 ahead of the builds, so edge marks set earlier on this
  // manager are lost.
  _TopManager->UnlockTopObjectWork(VyrQelTopologicalDimension::Edge);
  if (FAILED(_TopManager->InitTopObjectWorkAsInt(VyrQelTopologicalDimension::Edge, 0)))
    return false;
  if (side->HasIsolatedVertex() || side->HasFreeEdgeEnd())
    return false;
  if (side->GetDomains() && side->GetDomains()->Size() == 1)
    return true;
  VyrQelArrayOfPtr built;
  const HRESULT perDomain = BuildSideStructuredDomains(side, sideCount, built);
  // A failed build leaves the domains made so far in the array, so it is emptied in both cases
  // before the second attempt.
  DeleteStructured(built);
  if (SUCCEEDED(perDomain))
    return true;
  if (_RespectTopology)
    return false;
  const HRESULT byGroups = BuildSideDomainsByGroups(side, sideCount, built);
  DeleteStructured(built);
  return SUCCEEDED(byGroups);
}

// Makes one structured domain for each domain of the side, then checks their side counts and their
// layout. The results belong to the caller, even after a failure, when the array may be partly
// filled.
HRESULT VyrQelMsbStructuredVolAnalysis::BuildSideStructuredDomains(VyrQelMsbSideDomain* side, int sideCount,
                                                                   VyrQelArrayOfPtr& domains)
{
  if (!side || !side->GetDomains())
    return VYR_FAIL("a side without domains has no structured domains");
  VyrQelListOfTopologicalObject corners(1);
  side->GetCornerVertices(corners);
  VyrQelArrayOfPtr wires;
  for (int i = 0; i < side->GetNumberOf1DSides(); ++i)
  {
    VyrQelTopWire* wire = side->Get1DSide(i);
    if (!wire)
      continue;
    wires.Append(wire);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    wire->GetCurrentVertices(start, end);
    // The ends of the 1D sides count as corners too, besides those that the side itself names.
    for (VyrQelTopVertex* vertex : {start, end})
      if (vertex)
        corners.Append(vertex);
  }
  const unsigned char allowFour = side->GetDomains()->Size() > 1 ? 1 : 0;
  VyrQelMapPtrToPtr map(side->GetDomains()->Size(), 0);
  const auto build = [&](VyrQelTopDomain* domain, int count, unsigned char four) {
    return VyrQelMsbServices::BuildStructuredDomain(domain, _Region, corners, wires, _UpperAngle, count, four);
  };
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*side->GetDomains()))
  {
    VyrQelMsbStructuredDomain* structured = build(domain, sideCount, allowFour);
    if (!structured)
      return VYR_FAIL("a domain of the side gives no structured domain");
    domains.Append(structured);
    map.Add(domain, structured);
  }

  const auto sidesOf = [&domains](int i) {
    return static_cast<VyrQelMsbStructuredDomain*>(domains[i + 1])->GetNumberOfSideWires();
  };
  if (sideCount == 4)
  {
    for (int i = 0; i < domains.Size(); ++i)
      if (sidesOf(i) != 4)
        return VYR_FAIL("a structured domain of a four-sided side is not four-sided");
  }
  else
  {
    // Exactly one domain may keep the side's count and the rest must be four-sided. For a
    // sideCount of 5, counts 5, 4, 4 pass as they are, 5, 5, 4 go to the reduction, and 4, 4, 4
    // fail.
    int withCount = 0;
    for (int i = 0; i < domains.Size(); ++i)
    {
      if (sidesOf(i) != 4 && sidesOf(i) != sideCount)
        return VYR_FAIL("a structured domain has an unexpected side count");
      withCount += sidesOf(i) == sideCount ? 1 : 0;
    }
    if (withCount == 0)
      return VYR_FAIL("no structured domain has the side's count");
    if (withCount > 1 && sideCount == 3)
      return VYR_FAIL("more than one three-sided domain on a side");
    VYR_TRY(ReduceToOneWithCount(domains, map, sideCount, withCount,
                                 [&build](VyrQelTopDomain* face) { return build(face, 4, 1); }));
  }
  // The reduction keeps the map up to date, so the check sees the final domains. A lone domain has
  // no neighbour to fit.
  if (domains.Size() >= 2 && !CheckSideDomainLayout(domains, side, map, corners, sideCount))
    return VYR_FAIL("the structured domains of a side do not fit together");
  return S_OK;
}

// Joins neighbouring domains into groups and makes one structured domain of each group, mapped
// where possible. The results belong to the caller, even after a failure.
HRESULT VyrQelMsbStructuredVolAnalysis::BuildSideDomainsByGroups(VyrQelMsbSideDomain* side, int sideCount,
                                                                 VyrQelArrayOfPtr& domains)
{
  if (!side || !side->GetDomains())
    return VYR_FAIL("the side has no domains");
  if (side->GetNumberOf1DSides() != sideCount || sideCount == 2 || sideCount == 4)
    return VYR_FAIL("the side's count of sides does not fit a grouping");
  const VyrQelListOfTopologicalObject& members = *side->GetDomains();
  VyrQelListOfTopologicalObject corners(1);
  side->GetCornerVertices(corners);
  // Shared with the grouping call and asked before each start, so that a domain already visited
  // starts no group of its own.
  VyrQelHashPTab visited(members.Size(), 0);
  VyrQelMapPtrToPtr map(members.Size(), 0);
  bool unmappedBuilt = false;

  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(members))
  {
    if (visited.Locate(domain))
      continue;
    visited.Insert(domain);
    VyrQelListOfTopologicalObject group;
    if (FAILED(VyrQelMsbServices::GetNgbrDomConsistentVol(domain, _Region, group, members, visited)))
      return VYR_FAIL("the neighbours of a side domain cannot be grouped");
    group.Append(domain);

    VyrQelMsbStructuredDomain* structured = nullptr;
    // The size test is the cheap one; the search then makes sure that no domain of the side is
    // missing from the group.
    if (group.Size() >= members.Size() &&
        std::all_of(members.begin(), members.end(),
                    [&group](const VyrQelTopologicalObject* member) { return group.Locate(member) > 0; }))
    {
      if (domain != members.GetFastAt(0))
        return VYR_FAIL("a group holding every domain does not start at the first");
      // With every domain in one group the side can be built as a whole, and that single result
      // ends the work. If it gives nothing, the group goes on like any smaller one.
      structured = VyrQelMsbServices::BuildStructuredDomain(side);
      if (structured)
      {
        domains.Append(structured);
        return S_OK;
      }
    }
    structured = VyrQelMsbServices::BuildMappableDomain(group, _Region, nullptr, _UpperAngle);
    if (!structured)
    {
      if (unmappedBuilt)
        return VYR_FAIL("a second group of the side cannot be mapped");
      structured = VyrQelMsbServices::BuildStructuredDomain(_Region, group, corners, sideCount);
      if (!structured)
        return VYR_FAIL("a group of the side gives no structured domain");
      // At most one group may stay unmapped. A fallback domain that turns out mapped does not use
      // up that place.
      unmappedBuilt = !structured->IsMapped();
    }
    domains.Append(structured);
    for (VyrQelTopologicalObject* member : group)
      map.Add(member, structured);
  }
  if (domains.Size() > 2 && !CheckSideDomainLayout(domains, side, map, corners, sideCount))
    return VYR_FAIL("the side's structured domains do not lie as its sides do");
  return S_OK;
}

// Checks corner by corner that the number of structured domains meeting at a vertex suits the
// vertex's place on the side. The map must belong to the same structured domains as the array; a
// connected domain it lacks is passed over.
bool VyrQelMsbStructuredVolAnalysis::CheckSideDomainLayout(const VyrQelArrayOfPtr& domains, VyrQelMsbSideDomain* side,
                                                           VyrQelMapPtrToPtr& domainToStructured,
                                                           const VyrQelListOfTopologicalObject& corners,
                                                           int sideCount)
{
  if (!side)
    return false;
  const auto structuredAt = [&domains](int i) { return static_cast<VyrQelMsbStructuredDomain*>(domains[i + 1]); };
  if (domains.Size() == 1)
    return structuredAt(0)->GetNumberOfSideWires() == sideCount;
  int notFour = 0;
  for (int i = 0; i < domains.Size(); ++i)
    notFour += structuredAt(i)->GetNumberOfSideWires() != 4 ? 1 : 0;
  if (sideCount == 4 ? notFour > 0 : notFour > 1)
    return false;
  if (!side->GetExteriorEdges())
    return false;
  VyrQelHashPTab boundary;
  side->CollectExteriorVertices(boundary);

  // A vertex shared by several structured domains is tested once, from the first that has it as a
  // corner.
  VyrQelHashPTab met;
  for (int i = 0; i < domains.Size(); ++i)
  {
    VyrQelMsbStructuredDomain* structured = structuredAt(i);
    for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(structured->GetCorners()))
    {
      if (!vertex || met.Locate(vertex))
        continue;
      if (met.Insert(vertex) < 0)
        return false;
      // The corner test comes first, so that a corner of the side that also lies on its boundary
      // gets 1 and not 2.
      const CornerCount admitted{corners.Locate(vertex) > 0 ? 1 : boundary.Locate(vertex) ? 2 : 4};
      // Starts at 1 for the structured domain being walked, which the loop below skips.
      int count = 1;
      VyrQelListOfTopologicalObject connected;
      vertex->GetConnected(VyrQelTopologicalDimension::Domain, connected, 0, 0);
      for (VyrQelTopologicalObject* domainObject : connected)
      {
        if (!domainObject || !domainObject->IsActive())
          continue;
        void* found = nullptr;
        if (domainToStructured.Lookup(domainObject, found) < 0 || !found || found == structured)
          continue;
        // A structured domain that touches the vertex without having a corner there does not
        // count.
        if (static_cast<VyrQelMsbStructuredDomain*>(found)->GetCorners().Locate(vertex) == 0)
          continue;
        if (++count > admitted.largest)
          return false;
      }
      // Catches counts that are too low or lie between, such as 1 on the boundary or 3 inside.
      if (!admitted.Admits(count))
        return false;
    }
  }
  return true;
}

// ---- Checks for the volume techniques ------------------------------------------------------

bool VyrQelMsbStructuredVolAnalysis::CheckSides(double maxTurningAngle, double largerDifference,
                                                double smallerDifference)
{
  // An analysis without sides passes. The demand for three 1D sides also keeps the division by
  // count away from zero.
  for (auto* side : VyrTyped<VyrQelMsbSideDomain>(_Sides))
  {
    if (!side || side->GetNumberOf1DSides() < 3)
      return false;
    const int count = side->GetNumberOf1DSides();
    const double largest = side->GetMaxCornerAngle();
    // With four 1D sides, a largest corner of 120 degrees exceeds 117 and takes largerDifference,
    // while one of 100 degrees takes smallerDifference.
    const double difference = largest > kCornerSpread * 2.0 * kPi / count ? largerDifference : smallerDifference;
    if (!side->CheckTurningAngles(maxTurningAngle, difference))
      return false;
  }
  return true;
}

// Finds the first side in the order of _Sides, other than excluded, that holds the wire. The index
// counts from 0 and is -1 after a failure.
HRESULT VyrQelMsbStructuredVolAnalysis::FindSideWithWire(const VyrQelMsbSideDomain* excluded,
                                                         const VyrQelTopWire* wire, int& index) const
{
  index = kNoCount;
  if (!excluded || !wire)
    return E_INVALIDARG;
  for (int i = 0; i < _Sides.Size(); ++i)
    if (Side(i) != excluded && Side(i)->HasWire(wire))
    {
      index = i;
      return S_OK;
    }
  return VYR_FAIL("no other side holds the wire");
}
