// Whether a side domain of several domains can be meshed as one structured grid: every domain is a
// mapped domain, and the 1D sides of the side carry over from domain to domain across their edges.
#include "VyrQelMsbSideDomain.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMappedDomain.h"
#include "VyrQelMsbServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <cfloat>
#include <deque>
#include <memory>
#include <vector>

namespace {

using MappedList = std::vector<std::unique_ptr<VyrQelMsbMappedDomain>>;

// The steps of the structured test over the mapped domains of the side.
class SideGrid
{
public:
  SideGrid(VyrQelMsbSideDomain& side, MappedList& mapped) : _side(side), _mapped(mapped) {}

  // Marks a current side on one domain whose wire lies on 1D side 0, then spreads that choice
  // across paired sides and along aligned neighbours. It succeeds only if no step contradicts an
  // earlier one and no domain is left without a current side.
  bool Propagates()
  {
    VyrQelMsbMappedDomain* start = FindDomainWithSide(0);
    if (!start)
      return false;
    bool ok = PropagateCurrentSides(start);
    // Along the aligned domains one way from the start, then the other way.
    for (int pass = 0; pass < 2 && ok; ++pass)
    {
      // Both passes begin at the start domain. The second goes another way because
      // FindNextAlignedDomain passes over neighbours that already have a current side, as those
      // reached by the first pass do.
      VyrQelMsbMappedDomain* current = start;
      while (ok)
      {
        VyrQelMsbMappedDomain* next = FindNextAlignedDomain(current);
        if (!next)
          break;
        // The search has already set the current side of this domain, which PropagateCurrentSides
        // needs in order to ask for the paired one.
        ok = PropagateCurrentSides(next);
        current = next;
      }
    }
    if (!ok)
      return false;
    // A negative current side means that no walk reached the domain, so the grid does not cover
    // the whole side.
    for (const auto& domain : _mapped)
      if (domain->GetCurrentSide() < 0)
        return false;
    return true;
  }

private:
  VyrQelMsbMappedDomain* FindDomainWithSide(int index)
  {
    if (!_side.Get1DSide(index))
      return nullptr;
    for (const auto& domain : _mapped)
      for (int k = 0; k < domain->GetNumberOfSideWires(); ++k)
      {
        const VyrQelTopWire* wire = domain->GetSideWire(k);
        // A wire without edges would pass the loop below untested, so it is refused here.
        bool onSide = wire && wire->GetNbEdge() > 0;
        for (int e = 0; onSide && e < wire->GetNbEdge(); ++e)
          onSide = _side.Get1DSideIndex(wire->GetEdge(e, nullptr)) == index;
        if (onSide)
        {
          domain->SetCurrentSide(k);
          return domain.get();
        }
      }
    return nullptr;
  }

  // Gives null for a missing use, for a domain outside the side and for one that belongs to the
  // excepted mapped domain. The last rule lets a caller look across an edge without getting back
  // the domain it came from.
  VyrQelMsbMappedDomain* FindMappedDomainOfEdgeUse(VyrQelTopEdgeUse* use, const VyrQelMsbMappedDomain* except)
  {
    VyrQelTopDomain* domain = use ? use->GetDomain() : nullptr;
    if (!domain || !_side.IsIn(domain) || (except && except->ContainsFace(domain)))
      return nullptr;
    for (const auto& mapped : _mapped)
      if (mapped->ContainsFace(domain))
        return mapped.get();
    return nullptr;
  }

  void UsesOf(VyrQelTopEdge* edge, VyrQelTopEdgeUse*& first, VyrQelTopEdgeUse*& second)
  {
    first = nullptr;
    second = nullptr;
    // With a region, the two uses are those the edge has in it. Without one, the first two uses of
    // the iterator serve, and the second stays null if the edge has only one.
    if (_side.GetRegion())
    {
      VyrQelMsbServices::GetEdgeUse(edge, _side.GetRegion(), first, second);
      return;
    }
    VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
    first = uses.Next();
    second = first ? uses.Next() : nullptr;
  }

  VyrQelMsbMappedDomain* FindAdjacentMappedDomain(VyrQelTopEdge* edge, const VyrQelMsbMappedDomain* from, int& index)
  {
    index = -1;
    VyrQelTopEdgeUse* first = nullptr;
    VyrQelTopEdgeUse* second = nullptr;
    UsesOf(edge, first, second);
    for (VyrQelTopEdgeUse* use : {first, second})
      if (VyrQelMsbMappedDomain* found = FindMappedDomainOfEdgeUse(use, from))
      {
        index = found->GetSideIndex(edge);
        return index < 0 ? nullptr : found;
      }
    return nullptr;
  }

  // Walks breadth first from a domain whose current side is set, leaving each domain through its
  // paired side. If the neighbour holds the shared edge on its side 3, then 3 becomes its current
  // side and the walk goes on through the side paired with 3.
  bool PropagateCurrentSides(VyrQelMsbMappedDomain* start)
  {
    std::deque<VyrQelMsbMappedDomain*> queue{start};
    std::vector<VyrQelMsbMappedDomain*> queued{start};
    while (!queue.empty())
    {
      VyrQelMsbMappedDomain* domain = queue.front();
      queue.pop_front();
      const int paired = domain->GetPairedSide();
      const VyrQelTopWire* wire = paired < 0 ? nullptr : domain->GetSideWire(paired);
      if (!wire)
        return false;
      for (int e = 0; e < wire->GetNbEdge(); ++e)
      {
        VyrQelTopEdge* edge = wire->GetEdge(e, nullptr);
        if (!edge)
          return false;
        VyrQelTopEdgeUse* first = nullptr;
        VyrQelTopEdgeUse* second = nullptr;
        UsesOf(edge, first, second);
        VyrQelMsbMappedDomain* across = FindMappedDomainOfEdgeUse(first, domain);
        if (!across)
          across = FindMappedDomainOfEdgeUse(second, domain);
        // Nothing lies across an edge on the border of the side, so the walk simply ends there.
        if (!across)
          continue;
        const int index = across->GetSideIndex(edge);
        if (index < 0)
          continue;
        if (across->GetCurrentSide() >= 0)
        {
          // A domain reached twice must be entered by the same side. If its current side is 1 and
          // this edge lies on its side 3, the two directions cross and there is no single grid.
          if (across->GetCurrentSide() != index)
            return false;
          continue;
        }
        across->SetCurrentSide(index);
        for (const VyrQelMsbMappedDomain* seen : queued)
          if (seen == across)
            return false;
        queue.push_back(across);
        queued.push_back(across);
      }
    }
    return true;
  }

  // Steps sideways, through a side that is neither current nor paired, to a neighbour without a
  // current side. The neighbour's side that meets the same end vertex becomes its current side, so
  // the row of current sides continues through that vertex.
  VyrQelMsbMappedDomain* FindNextAlignedDomain(VyrQelMsbMappedDomain* domain)
  {
    if (domain->GetPattern() != VyrQelMsbMappedDomain::Pattern::FourSides)
      return nullptr;
    const VyrQelTopWire* current = domain->GetSideWire(domain->GetCurrentSide());
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    if (!current)
      return nullptr;
    current->GetCurrentVertices(ends[0], ends[1]);
    if (!ends[0] || !ends[1])
      return nullptr;
    for (int j = 0; j < 4; ++j)
    {
      if (j == domain->GetCurrentSide() || j == domain->GetPairedSide())
        continue;
      const VyrQelTopWire* side = domain->GetSideWire(j);
      if (!side || side->GetNbEdge() == 0)
        continue;
      for (VyrQelTopVertex* vertex : ends)
      {
        // Only the first and last edges of the wire are tried, since the vertex is looked for at
        // an end of the side.
        VyrQelTopEdge* edge = side->GetEdge(0, nullptr);
        if (!HasEnd(edge, vertex) && side->GetNbEdge() > 1)
          edge = side->GetEdge(side->GetNbEdge() - 1, nullptr);
        if (!HasEnd(edge, vertex))
          continue;
        int index = -1;
        VyrQelMsbMappedDomain* next = FindAdjacentMappedDomain(edge, domain, index);
        if (!next || next->GetCurrentSide() >= 0)
          continue;
        const int atVertex = next->GetSideAtVertex(index, vertex);
        // The side at the vertex must differ from the shared one; otherwise the row would turn
        // back along the edge just crossed.
        if (atVertex >= 0 && atVertex != index)
        {
          next->SetCurrentSide(atVertex);
          return next;
        }
      }
    }
    return nullptr;
  }

  static bool HasEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
  {
    if (!edge || !vertex)
      return false;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    return start == vertex || end == vertex;
  }

  VyrQelMsbSideDomain& _side;
  MappedList& _mapped;
};

}  // namespace

bool VyrQelMsbSideDomain::IsStructured()
{
  if (!_Domains)
    return false;
  // A single domain counts as structured without a mapped domain being built.
  if (_Domains->Size() == 1)
    return true;
  if (_NumberOfLoops == 2)
  {
    if (FAILED(Build1DSidesTwoLoops()))
      return false;
  }
  else if (_NumberOfLoops == 1)
  {
    if (FAILED(Build1DSidesOneLoop(0, DBL_MAX, nullptr)) || _Sides1D.Size() != 4)
      return false;
  }
  else
    return false;
  // The list owns the mapped domains and must outlive the SideGrid, which works on plain pointers
  // into it.
  MappedList mapped;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*_Domains))
  {
    std::unique_ptr<VyrQelMsbMappedDomain> one(BuildMappedDomain(domain));
    if (!one)
      return false;
    mapped.push_back(std::move(one));
  }
  return SideGrid(*this, mapped).Propagates();
}
