// The edges a domain shares with another domain or with none, and the active domains around it.
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopVertex.h"
#include "VyrTyped.h"

namespace
{
// A unique list is searched first, as Locate answers 0 for an object it does not hold. A list that
// is not unique takes repeats here, which GetCommonObjects clears at its end.
void AppendOnce(VyrQelListOfTopologicalObject& out, VyrQelTopologicalObject* object)
{
  if (!out.IsUnique() || out.Locate(object) == 0)
    out.Append(object);
}

// Some use of the edge lies in a contour of a domain other than domain.
bool UsedByAnotherDomain(const VyrQelTopEdge* edge, const VyrQelTopDomain* domain)
{
  const VyrQelTopEdgeUse* first = edge->GetFirstUse();
  for (const VyrQelTopEdgeUse* use = first; use; use = use->GetNextRadial())
  {
    const VyrQelTopDomainContour* contour = use->GetContour();
    const VyrQelTopDomain* owner = contour ? contour->GetDomain() : nullptr;
    if (owner && owner != domain)
      return true;
    // The radial walk ends at a null link or on coming back to its first use; without this test a
    // closed chain would be walked for ever.
    if (use->GetNextRadial() == first)
      break;
  }
  return false;
}
}  // namespace

// With another domain, the answer is the edges found in both; with the domain itself, it is the
// edges that no other domain uses. Both sides are gathered with the same mask.
HRESULT VyrQelTopDomain::GetCommonObjects(const VyrQelTopologicalObject* other, VyrQelTopologicalDimension dimension,
                                          VyrQelListOfTopologicalObject& objects, int mask) const
{
  if (!other)
    return VYR_FAIL("no other object to compare with");
  if (dimension != VyrQelTopologicalDimension::Edge || other->GetDimension() != VyrQelTopologicalDimension::Domain)
    return E_NOTIMPL;
  if (other != this)
  {
    VyrQelListOfTopologicalObject mine;
    VyrQelListOfTopologicalObject theirs;
    GetEdges(mine, 1, mask);
    static_cast<const VyrQelTopDomain*>(other)->GetEdges(theirs, 1, mask);
    for (VyrQelTopologicalObject* edge : mine)
      if (edge && theirs.Locate(edge) > 0)
        AppendOnce(objects, edge);
  }
  else
  {
    VyrQelListOfTopologicalObject mine;
    GetEdges(mine, 1, mask);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(mine))
      if (edge && !UsedByAnotherDomain(edge, this))
        AppendOnce(objects, edge);
  }
  // The whole list is covered, so repeats the caller had put in before the call go too.
  objects.RemoveDuplicate();
  return S_OK;
}

// The search goes from the domain's own edges to the edges met at their end vertices, then to the
// domains using them, so a domain that touches this one at a single vertex is found as well.
HRESULT VyrQelTopDomain::GetConnectedActiveDomains(VyrQelListOfTopologicalObject& domains) const
{
  VyrQelListOfTopologicalObject edges(1);
  VyrQelListOfTopologicalObject own;
  GetEdges(own, 1, 0);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(own))
  {
    if (!edge || !(edge->IsActive() || edge->IsExternal()))
      continue;
    edges.Append(edge);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    for (VyrQelTopVertex* vertex : {start, end})
      if (vertex)
        vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 3, 0);
  }
  for (const VyrQelTopEdge* edge : VyrTyped<const VyrQelTopEdge>(edges))
  {
    const VyrQelTopEdgeUse* first = edge ? edge->GetFirstUse() : nullptr;
    for (const VyrQelTopEdgeUse* use = first; use; use = use->GetNextRadial())
    {
      const VyrQelTopDomainContour* contour = use->GetContour();
      // Both the contour and its domain must be active, and a use without a contour is passed
      // over.
      VyrQelTopDomain* domain = contour && contour->IsActive() ? contour->GetDomain() : nullptr;
      if (domain && domain->IsActive() && domain != this)
        AppendOnce(domains, domain);
      if (use->GetNextRadial() == first)
        break;
    }
  }
  return S_OK;
}
