// The topology that meets an edge, a domain or a region, as the meshability analysis asks for it.
#include "VyrQelMsbServices.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

namespace {

// The uses of the edge whose active domain has the region on a side, at most two; false for a third.
bool UsesInRegion(VyrQelTopEdge* edge, const VyrQelTopRegion* region, VyrQelTopEdgeUse*& first,
                  VyrQelTopEdgeUse*& second)
{
  // Both outputs are cleared before the walk, so an edge with no use in the region gives true with
  // two nulls; callers that need both uses must test them as well as the result.
  first = nullptr;
  second = nullptr;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  for (VyrQelTopEdgeUse* use = uses.Next(); use; use = uses.Next())
  {
    VyrQelTopDomain* domain = use->GetDomain();
    if (!domain || !domain->IsActive())
      continue;
    VyrQelTopRegion* regions[2] = {nullptr, nullptr};
    // The count is capped at two in the loop below because the array has just two places.
    const int count = domain->GetRegions(regions);
    // A domain with the region on both sides gives its use twice.
    for (int i = 0; i < count && i < 2; ++i)
    {
      if (regions[i] != region)
        continue;
      if (!first)
        first = use;
      else if (!second)
        second = use;
      else
      {
        // A third match drops the two already found, so a caller that ignores the result sees
        // nulls and not an arbitrary pair.
        first = second = nullptr;
        return false;
      }
    }
  }
  return true;
}

// Duplicates are dropped only for a list that was made unique; any other list takes the object
// again on each call.
void AppendObject(VyrQelListOfTopologicalObject& list, VyrQelTopologicalObject* object)
{
  if (!list.IsUnique() || !list.Contains(object))
    list.Append(object);
}

}  // namespace

// Flattens compound edges in place. With E made of P1 and P2, position 1 holds E, which is
// removed, and the list becomes P1, P2 while i stays at 1. Entries already in the list on entry
// are scanned and flattened too.
void VyrQelMsbServices::GetComponents(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& components)
{
  components.Append(edge);
  // One-based positions; a compound edge is replaced by its parts, appended at the end and scanned in turn.
  for (int i = 1; i <= components.Size();)
  {
    auto* current = static_cast<VyrQelTopEdge*>(components[i]);
    if (!current || current->GetNumberOfComponents() == 1)
    {
      // The position advances only past an entry that stays; after a removal the next entry has
      // moved into position i, and stepping on would miss it.
      ++i;
      continue;
    }
    components.RemovePosition(i);
    const int count = current->GetNumberOfComponents();
    for (int k = 0; k < count; ++k)
    {
      VyrQelTopEdge* part = nullptr;
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      int orientation = 0;
      // A part that cannot be read is left out without notice, so the result may hold fewer edges
      // than the compound has components.
      if (SUCCEEDED(current->GetComponentAt(k, part, first, second, orientation)))
        components.Append(part);
    }
  }
}

// Keeps those edges at the vertex that have at least one use whose domain touches the region.
// Results are added to what the list already holds, and a vertex with no such edge still gives
// S_OK.
HRESULT VyrQelMsbServices::GetConnectedEdges(VyrQelTopVertex* vertex, VyrQelTopRegion* region,
                                             VyrQelListOfTopologicalObject& edges)
{
  if (!vertex || !region)
    return E_INVALIDARG;
  VyrQelListOfTopologicalObject connected;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(connected))
  {
    if (!edge)
      continue;
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    for (VyrQelTopEdgeUse* use = uses.Next(); use; use = uses.Next())
      if (VyrQelMsbWalks::HasRegion(use->GetDomain(), region))
      {
        // One matching use is enough; without the break an edge would be appended once for each of
        // its uses in the region.
        edges.Append(edge);
        break;
      }
  }
  return S_OK;
}

// Gives the first use on the face among the edges at the vertex. Where several edges of the face
// meet at the vertex, the order of the connected list decides which one is returned.
VyrQelTopEdgeUse* VyrQelMsbServices::GetEdgeUse(VyrQelTopVertex* vertex, VyrQelTopFace* face)
{
  if (!vertex || !face)
    return nullptr;
  VyrQelListOfTopologicalObject connected;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(connected))
  {
    // Compound edges are passed over, so the returned use belongs to an edge with a single
    // component.
    if (!edge || edge->GetNumberOfComponents() != 1)
      continue;
    VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
    for (VyrQelTopEdgeUse* use = uses.Next(); use; use = uses.Next())
      if (use->GetFace() == face)
        return use;
  }
  return nullptr;
}

void VyrQelMsbServices::GetEdgeUse(VyrQelTopEdge* edge, VyrQelTopRegion* region, VyrQelTopEdgeUse*& first,
                                   VyrQelTopEdgeUse*& second)
{
  first = nullptr;
  second = nullptr;
  if (!edge || !region)
    return;
  // The result is ignored on purpose of the signature: more than two uses and no use at all both
  // reach the caller as two nulls.
  UsesInRegion(edge, region, first, second);
}

// Collects the regions on both sides of each domain around the edge. Unlike UsesInRegion, it does
// not ask whether the domain is active.
void VyrQelMsbServices::GetRegions(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject& regions)
{
  if (!edge)
    return;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  for (VyrQelTopEdgeUse* use = uses.Next(); use; use = uses.Next())
  {
    VyrQelTopDomain* domain = use->GetDomain();
    if (!domain)
      continue;
    VyrQelTopRegion* sides[2] = {nullptr, nullptr};
    const int count = domain->GetRegions(sides);
    // The explicit Contains test keeps a region from being listed twice, whether or not the list
    // was made unique; a region usually meets the edge through two domains.
    for (int i = 0; i < count && i < 2; ++i)
      if (sides[i] && !regions.Contains(sides[i]))
        regions.Append(sides[i]);
  }
}

// Crosses a domain from one region to its neighbour; a domain with fewer than two regions has no
// other side and gives null.
VyrQelTopRegion* VyrQelMsbServices::GetOtherRegion(VyrQelTopDomain* domain, const VyrQelTopRegion* region)
{
  if (!domain || !region)
    return nullptr;
  VyrQelTopRegion* regions[2] = {nullptr, nullptr};
  if (domain->GetRegions(regions) < 2)
    return nullptr;
  // The region passed in must be one of the two, since this is not checked: with sides R1 and R2,
  // R1 gives R2, but an unrelated region gives R1. When both sides are the same region, that
  // region itself comes back.
  return regions[0] != region ? regions[0] : regions[1];
}

int VyrQelMsbServices::GetNumSharedDomains(VyrQelTopRegion* region)
{
  if (!region)
    return 0;
  int shared = 0;
  const int count = region->GetNumberOfDomains();
  for (int i = 0; i < count; ++i)
  {
    // GetDomain needs a place for the orientation, but the count does not depend on it.
    short orientation = 0;
    const VyrQelTopDomain* domain = region->GetDomain(i, orientation);
    if (domain && domain->IsShared())
      ++shared;
  }
  return shared;
}

// Finds the edges common to the two domains that meet at this edge inside the region. It fails
// unless there are exactly two uses, because only then is the pair of domains unambiguous.
HRESULT VyrQelMsbServices::GetSharedEdgesByDomains(VyrQelTopEdge* edge, VyrQelTopRegion* region,
                                                   VyrQelListOfTopologicalObject& edges)
{
  if (!edge || !region)
    return E_INVALIDARG;
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  if (!UsesInRegion(edge, region, first, second) || !first || !second)
    return VYR_FAIL("the edge has not exactly two uses in the region");
  // When one domain has the region on both sides, first and second are the same use, so both lists
  // below are taken from the same domain.
  VyrQelTopDomain* firstDomain = first->GetDomain();
  VyrQelTopDomain* secondDomain = second->GetDomain();
  if (!firstDomain || !secondDomain)
    return VYR_FAIL("an edge use of the region has no domain");
  VyrQelListOfTopologicalObject firstEdges;
  VyrQelListOfTopologicalObject secondEdges;
  firstDomain->GetEdges(firstEdges, 1, 2);
  secondDomain->GetEdges(secondEdges, 1, 2);
  for (void* object : firstEdges)
    if (object && secondEdges.Contains(object))
      edges.Append(object);
  return S_OK;
}

// One shared domain around the edge makes this false. An edge with no uses, or whose uses have no
// domain, passes as true.
bool VyrQelMsbServices::BoundExteriorDomainsOnly(VyrQelTopEdge* edge)
{
  if (!edge)
    return false;
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  for (VyrQelTopEdgeUse* use = uses.Next(); use; use = uses.Next())
    if (const VyrQelTopDomain* domain = use->GetDomain(); domain && domain->IsShared())
      return false;
  return true;
}

void VyrQelMsbServices::GetSmallEdges(VyrQelTopDomain* domain, double length, VyrQelListOfTopologicalObject& edges)
{
  for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(domain))
  {
    VyrQelTopEdge* edge = use->GetEdge();
    if (!edge)
      continue;
    const double edgeLength = edge->GetLength(0);
    // Both bounds are strict: with a length of 2.0, an edge of 1.5 is taken while edges of 0.0 and
    // 2.0 are not.
    if (edgeLength > 0.0 && edgeLength < length)
      AppendObject(edges, edge);
  }
}

// Orders the edges of an open chain end to end. For BC, AB, CD the start is AB, as only its end B
// is shared, and the output is AB, BC, CD. The output should be empty on entry, because its size
// is compared with the input count to end the walk.
void VyrQelMsbServices::SortEdges(const VyrQelListOfTopologicalObject& input, VyrQelListOfTopologicalObject& output)
{
  const int count = input.Size();
  if (count == 0)
    return;
  // One or two edges are copied as they stand, nulls included, with no check that they touch.
  if (count <= 2)
  {
    for (void* object : input)
      output.Append(object);
    return;
  }
  // Tells whether another edge of the input ends at the vertex. Each call scans the whole input,
  // so the search for a start is quadratic in the number of edges.
  const auto sharesEnd = [&](const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex) {
    for (int k = 0; k < count; ++k)
    {
      const auto* other = static_cast<const VyrQelTopEdge*>(input.GetFastAt(k));
      if (!other || other == edge)
        continue;
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      other->GetCurrentVertices(a, b);
      if (vertex && (a == vertex || b == vertex))
        return true;
    }
    return false;
  };
  VyrQelTopEdge* startEdge = nullptr;
  VyrQelTopVertex* connecting = nullptr;
  for (int i = 0; i < count && !startEdge; ++i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(input.GetFastAt(i));
    if (!edge)
      continue;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    edge->GetCurrentVertices(a, b);
    const bool takenA = sharesEnd(edge, a);
    const bool takenB = sharesEnd(edge, b);
    if (!takenA && !takenB)
      return;  // an edge apart from the others: no chain
    // Exactly one shared end marks an end of the chain. In a closed loop both ends of each edge
    // are shared, so no start is found and the output stays empty.
    if (takenA != takenB)
    {
      startEdge = edge;
      connecting = takenA ? a : b;
    }
  }
  if (!startEdge)
    return;
  output.Append(startEdge);
  VyrQelTopEdge* last = startEdge;
  while (output.Size() < count)
  {
    VyrQelTopEdge* next = nullptr;
    for (int k = 0; k < count && !next; ++k)
    {
      auto* edge = static_cast<VyrQelTopEdge*>(input.GetFastAt(k));
      // A null input edge stops the walk and leaves the output with the edges placed so far, so
      // callers should compare sizes to detect a partial chain.
      if (!edge)
        return;
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      edge->GetCurrentVertices(a, b);
      // Excluding the last edge stops the walk from turning back over the vertex it has just
      // reached. At a fork the first matching edge in input order wins.
      if (edge != last && (a == connecting || b == connecting))
      {
        next = edge;
        connecting = a == connecting ? b : a;
      }
    }
    // The chain broke off: AB, BC, DE, EF gives just AB, BC.
    if (!next)
      return;
    output.Append(next);
    last = next;
  }
}

VyrQelListOfTopologicalObject* VyrQelMsbServices::GetSweepSourceSide(VyrQelMsbMeshableVol* technique)
{
  if (!technique || !technique->IsSweep())
    return nullptr;
  // The IsSweep test above is what makes this static_cast valid; the other sweep queries below
  // rely on the same test.
  return static_cast<VyrQelMsbSweepVol*>(technique)->GetSourceSideFaces();
}

VyrQelListOfTopologicalObject* VyrQelMsbServices::GetSweepTargetSide(VyrQelMsbMeshableVol* technique)
{
  if (!technique || !technique->IsSweep())
    return nullptr;
  return static_cast<VyrQelMsbSweepVol*>(technique)->GetTargetSideFaces();
}

void VyrQelMsbServices::GetSweepLateralSidesDomains(VyrQelMsbMeshableVol* technique,
                                                    VyrQelListOfTopologicalObject& domains)
{
  if (technique && technique->IsSweep())
    static_cast<VyrQelMsbSweepVol*>(technique)->GetLateralSideFaces(domains);
}

void VyrQelMsbServices::GetSweepLateralSideEnts(VyrQelMsbMeshableVol* technique,
                                                VyrQelListOfTopologicalObject& entities)
{
  if (technique && technique->IsSweep())
    static_cast<VyrQelMsbSweepVol*>(technique)->GetLateralSideEnts(entities);
}

void VyrQelMsbServices::GetSingleEdgeGuides(VyrQelMsbMeshableVol* technique, VyrQelListOfTopologicalObject& edges)
{
  if (!technique || !technique->IsSweep())
    return;
  const VyrQelArrayOfPtr& guides = static_cast<VyrQelMsbSweepVol*>(technique)->GetGuides();
  for (const VyrQelTopWire* guide : VyrTyped<const VyrQelTopWire>(guides))
  {
    // Only guides of exactly one edge count; a guide made of several edges contributes none of
    // them.
    if (guide && guide->GetNbEdge() == 1)
      AppendObject(edges, guide->GetEdge(0, nullptr));
  }
}
