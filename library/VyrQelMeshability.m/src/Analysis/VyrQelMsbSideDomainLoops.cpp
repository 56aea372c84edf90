// The exterior loops of a side domain, walked edge after edge, the wires made of its exterior edges,
// and the membership queries over its domains, edges and vertices.
#include "VyrQelMsbSideDomain.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrScopeExit.h"
#include "VyrTyped.h"

#include <memory>

namespace {

constexpr int kExteriorStatus = 0x3;  // active and external
constexpr int kLoopReserve = 16;
constexpr int kWireCapacity = 5;

bool HasExteriorStatus(const VyrQelTopologicalObject* edge)
{
  // Both bits must be set: a status of 0x1 or 0x2 alone fails, while 0x3 and 0x7 pass.
  return edge && (edge->GetStatus() & kExteriorStatus) == kExteriorStatus;
}

void Ends(const VyrQelTopEdge* edge, VyrQelTopVertex*& start, VyrQelTopVertex*& end)
{
  // Both outputs are cleared first, so an end that the edge does not set reads as null. The edge
  // itself must not be null here.
  start = nullptr;
  end = nullptr;
  edge->GetCurrentVertices(start, end);
}

VyrQelListOfTopologicalObject EdgesAt(VyrQelTopVertex* vertex)
{
  VyrQelListOfTopologicalObject edges;
  // A null vertex gives an empty list, so a walk that runs through a missing end finds no further
  // edge and stops.
  if (vertex)
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
  return edges;
}

using VyrQelMsbWalks::UsesOf;

}  // namespace

// ---- Loops ------------------------------------------------------------------------------------

HRESULT VyrQelMsbSideDomain::BuildLoops()
{
  if (GetNumberOfDomains() == 0)
    return VYR_FAIL("a side without domains has no loops");
  // The presence of this list also tells the other methods that the loops were built: IsInSide
  // calls BuildLoops while it is null, and GetInternalEdges refuses to work without it.
  if (!_ExteriorEdges)
    _ExteriorEdges = std::make_unique<VyrQelListOfTopologicalObject>();
  if (_ExteriorVertexTable)
    _ExteriorVertexTable->Reset();
  _ExteriorEdges->Reserve(kLoopReserve);
  _NumberOfLoops = 0;
  VyrQelTopManager* manager = _Domains->GetAt(0)->GetTopManager();
  if (!manager)
    return VYR_FAIL("the domains of a side have no topology manager");
  {
    // The Edge key marks the edges already placed in a loop. GetNextExteriorEdge reads the same
    // marks, so it may be called only while this key is reserved.
    manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
    // The key is given back when the inner block closes, before SetHasNonManifoldVertex starts its
    // own pass with the Vertex key.
    const VyrScopeExit release([manager] { manager->SetKeyReleased(VyrQelTopologicalDimension::Edge); });
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*_Domains))
    {
      if (!(domain->GetStatus() & 0x1))
        continue;
      VyrQelListOfTopologicalObject edges;
      domain->GetEdges(edges, 1, 2);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
      {
        // An edge starts a new loop only if no earlier walk marked it. ExteriorEdge then drops the
        // edges between two domains of the side, which carry the status bits but do not bound the
        // side.
        if (!edge || edge->HasCurrentKey() || !HasExteriorStatus(edge) || !ExteriorEdge(edge))
          continue;
        edge->SetCurrentKey();
        _ExteriorEdges->Append(edge);
        // Each step appends an edge that meets the one before it at a vertex. The loops therefore
        // lie one after another in the list with their edges in walking order, which CreateWire
        // and the corner search rely on.
        for (VyrQelTopEdge* next = GetNextExteriorEdge(edge); next; next = GetNextExteriorEdge(next))
        {
          next->SetCurrentKey();
          _ExteriorEdges->Append(next);
        }
        // One completed walk is one loop. On a ring, the first seed marks its whole loop, the next
        // unmarked edge belongs to the other loop, and the count ends at 2.
        ++_NumberOfLoops;
      }
    }
  }
  SetHasNonManifoldVertex();
  return S_OK;
}

VyrQelTopEdge* VyrQelMsbSideDomain::GetNextExteriorEdge(VyrQelTopVertex* vertex)
{
  // Returns the first unmarked exterior edge at the vertex, or null. The caller must have reserved
  // the Edge key and must mark the returned edge itself, otherwise the next call finds it again.
  const auto edgesAt = EdgesAt(vertex);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edgesAt))
  {
    if (HasExteriorStatus(edge) && !edge->HasCurrentKey() && ExteriorEdge(edge))
      return edge;
  }
  return nullptr;
}

VyrQelTopEdge* VyrQelMsbSideDomain::GetNextExteriorEdge(VyrQelTopEdge* edge)
{
  if (!edge)
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  Ends(edge, start, end);
  // The start vertex is tried before the end vertex. Inside a loop the edge behind is already
  // marked, so the search moves on at whichever end still has an unmarked edge, whatever the
  // direction of the current edge.
  if (VyrQelTopEdge* next = GetNextExteriorEdge(start))
    return next;
  return GetNextExteriorEdge(end);
}

void VyrQelMsbSideDomain::SetHasNonManifoldVertex()
{
  // Counts the exterior edge ends that meet at each vertex of the loops and sets the flag as soon
  // as one vertex has a number other than 2. The Vertex key keeps a vertex shared by two edges
  // from being counted again.
  _HasNonManifoldVertex = 0;
  if (!_ExteriorEdges || _ExteriorEdges->IsEmpty())
    return;
  VyrQelTopManager* manager = _ExteriorEdges->GetAt(0)->GetTopManager();
  if (!manager)
    return;
  manager->SetKeyReserved(VyrQelTopologicalDimension::Vertex);
  const VyrScopeExit release([manager] { manager->SetKeyReleased(VyrQelTopologicalDimension::Vertex); });
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(*_ExteriorEdges))
  {
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    Ends(object, ends[0], ends[1]);
    for (VyrQelTopVertex* vertex : ends)
    {
      if (!vertex || vertex->HasCurrentKey())
        continue;
      vertex->SetCurrentKey();
      int count = 0;
      const auto around = EdgesAt(vertex);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(around))
      {
        if (!HasExteriorStatus(edge) || !ExteriorEdge(edge))
          continue;
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        Ends(edge, start, end);
        // A closed edge touches its vertex with both ends and counts twice. A loop of one closed
        // edge thus gives 2 and is regular, while two loops touching at a vertex give 4 and set
        // the flag.
        count += start == end ? 2 : 1;
      }
      if (count != 2)
      {
        _HasNonManifoldVertex = 1;
        return;
      }
    }
  }
}

VyrQelTopWire* VyrQelMsbSideDomain::CreateExteriorClosedWire(VyrQelTopEdge* edge)
{
  // Builds the wire of the loop that holds the given edge, walking from the edge's start vertex.
  // The caller owns the result; null means that the edge or its manager is missing or that the
  // wire refused an edge.
  VyrQelTopManager* manager = edge ? edge->GetTopManager() : nullptr;
  if (!manager)
    return nullptr;
  auto wire = std::make_unique<VyrQelTopWire>(edge, kWireCapacity, 1);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  Ends(edge, start, end);
  // A closed edge is a whole loop by itself, so the wire is complete before any key is needed.
  if (start == end)
    return wire.release();
  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  const VyrScopeExit release([manager] { manager->SetKeyReleased(VyrQelTopologicalDimension::Edge); });
  edge->SetCurrentKey();
  // Each step marks a new edge, so the walk ends within the loop.
  VyrQelTopVertex* current = start;
  for (VyrQelTopEdge* next = GetNextExteriorEdge(current); next; next = GetNextExteriorEdge(current))
  {
    // On a refusal, the unique_ptr deletes the partial wire and the scope exit releases the Edge
    // key.
    if (wire->AddEdge(next, 0) != VyrQelTopWire::Added)
      return nullptr;
    next->SetCurrentKey();
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    Ends(next, first, second);
    // Moves on to the far end of the new edge, whichever way that edge is oriented.
    current = first == current ? second : first;
  }
  return wire.release();
}

VyrQelTopWire* VyrQelMsbSideDomain::CreateWire(const VyrQelListOfTopologicalObject& edges, int from, int to)
{
  // Makes a wire of the edges from index from up to, but not including, index to, treating the
  // list as cyclic. The caller owns the wire. An index out of range, a null edge or a refused edge
  // gives null.
  const int count = edges.Size();
  if (from < 0 || from >= count || to < 0 || to > count)
    return nullptr;
  auto* first = static_cast<VyrQelTopEdge*>(edges.GetAt(from));
  if (!first)
    return nullptr;
  auto wire = std::make_unique<VyrQelTopWire>(first, kWireCapacity, 1);
  const auto add = [&wire, &edges](int index) {
    auto* edge = static_cast<VyrQelTopEdge*>(edges.GetAt(index));
    return edge && wire->AddEdge(edge, 0) == VyrQelTopWire::Added;
  };
  // With 6 edges, from 1 and to 4 take edges 1, 2, 3, while from 4 and to 1 wrap around and take
  // 4, 5, 0. Equal indices take the whole loop: 2 and 2 give 2, 3, 4, 5, 0, 1.
  if (to > from)
  {
    for (int i = from + 1; i < to; ++i)
      if (!add(i))
        return nullptr;
  }
  else
  {
    for (int i = from + 1; i < count; ++i)
      if (!add(i))
        return nullptr;
    for (int i = 0; i < to; ++i)
      if (!add(i))
        return nullptr;
  }
  return wire.release();
}

void VyrQelMsbSideDomain::ClearSides1D()
{
  // The sides saved under an installed candidate come back first, so that each wire is deleted once.
  RestoreSides();
  // The same wire can stand in both arrays, so the deleted pointers are remembered and a second
  // entry is skipped.
  VyrQelHashPTab deleted;
  for (VyrQelArrayOfPtr* wires : {&_Sides1D, &_CandidateSides})
  {
    for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(*wires))
      if (wire && !deleted.IsIn(wire))
      {
        deleted.Insert(wire);
        delete wire;
      }
    wires->RemoveAll();
  }
  // These are plain pointers to wires handled above, so the array is emptied without deleting
  // them.
  _SavedSides.RemoveAll();
  _CurrentCandidate = -1;  // candidates are computed once per side, never again
  _MinThickness = DBL_MAX;
  // A negative maximum means that the thickness is not computed yet; GetSideThicknessTwoLoops
  // tests it. The reset belongs here because the distance was measured between the wires just
  // deleted.
  _MaxThickness = -1.0;
}

// ---- Membership -------------------------------------------------------------------------------

int VyrQelMsbSideDomain::GetNumberOfDomains() const
{
  return _Domains ? _Domains->Size() : 0;
}

VyrQelListOfTopologicalObject* VyrQelMsbSideDomain::GetEdgeList()
{
  // The edge list and the edge table are both filled on first demand by BuildEdgeTables. The side
  // keeps ownership of what these getters return.
  if (!_Edges)
    BuildEdgeTables();
  return _Edges.get();
}

VyrQelHashPTab* VyrQelMsbSideDomain::GetEdgeTable()
{
  if (!_EdgeTable)
    BuildEdgeTables();
  return _EdgeTable.get();
}

int VyrQelMsbSideDomain::GetNumberOfFaces() const
{
  int count = 0;
  if (_Domains)
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*_Domains))
      count += domain->GetNumberOfFaces(1);
  return count;
}

int VyrQelMsbSideDomain::GetNumberEdges() const
{
  if (!_Domains)
    return 0;
  int uses = 0;
  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(*_Domains))
  {
    VyrQelListOfTopologicalObject contours;
    object->GetActiveContours(contours);
    for (VyrQelTopContour* contour : VyrTyped<VyrQelTopContour>(contours))
      uses += contour->GetNumberOfComponents();
  }
  if (!_ExteriorEdges)
    return uses;
  const int exterior = _ExteriorEdges->Size();
  // Contours count an internal edge once for each of its two domains and an exterior edge once.
  // Two four-edged domains sharing one edge have 8 uses and 6 exterior edges: (8 - 6) / 2 + 6 = 7
  // edges.
  return (uses - exterior) / 2 + exterior;
}

int VyrQelMsbSideDomain::NumExteriorEdges() const
{
  return _ExteriorEdges ? _ExteriorEdges->Size() : 0;
}

bool VyrQelMsbSideDomain::IsIn(const VyrQelTopDomain* domain) const
{
  return _DomainTable && domain && _DomainTable->IsIn(domain);
}

bool VyrQelMsbSideDomain::SameFaces(const VyrQelListOfTopologicalObject& domains) const
{
  // Compares as sets: with equal sizes, it is enough that each given domain is in the side, in any
  // order. This holds as long as the given list has no duplicates.
  if (domains.Size() != GetNumberOfDomains())
    return false;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
    if (!IsIn(domain))
      return false;
  return true;
}

bool VyrQelMsbSideDomain::IsInSide(VyrQelTopEdge* edge)
{
  if (!_ExteriorEdges)
    BuildLoops();
  // Despite the name, this accepts only the exterior edges. Locate gives a position counted from
  // 1, and 0 for an edge that is not in the list.
  return _ExteriorEdges && edge && _ExteriorEdges->Locate(edge) > 0;
}

bool VyrQelMsbSideDomain::ExteriorEdge(VyrQelTopEdge* edge) const
{
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  UsesOf(edge, _Region, first, second);
  const bool firstIn = first && IsIn(first->GetDomain());
  const bool secondIn = second && IsIn(second->GetDomain());
  // Exactly one of the two uses in the region must lie in the side. Both inside means an internal
  // edge, neither means an edge away from the side, and a missing use counts as outside.
  return firstIn != secondIn;
}

bool VyrQelMsbSideDomain::IsEdgeOfSide(VyrQelTopEdge* edge)
{
  VyrQelHashPTab* table = GetEdgeTable();
  return table && edge && table->IsIn(edge);
}

bool VyrQelMsbSideDomain::IsFirstExteriorEdge(const VyrQelTopEdge* edge)
{
  if (!_ExteriorEdges || _ExteriorEdges->IsEmpty() || _ExteriorEdges->GetAt(0) != edge)
    return false;
  VyrQelHashPTab* table = GetEdgeTable();
  return table && table->IsIn(edge);
}

bool VyrQelMsbSideDomain::TouchesEdge(VyrQelTopEdge* edge) const
{
  if (!edge)
    return false;
  // Goes through the uses the iterator yields for the edge, not just the pair UsesOf finds in the
  // region, so one use on a domain of the side is enough.
  VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
  for (VyrQelTopEdgeUse* use = uses.Next(); use; use = uses.Next())
    if (IsIn(use->GetDomain()))
      return true;
  return false;
}

bool VyrQelMsbSideDomain::HasVertex(const VyrQelTopVertex* vertex)
{
  if (!_ExteriorVertexTable)
    BuildVertexTable();
  return _ExteriorVertexTable && vertex && _ExteriorVertexTable->IsIn(vertex);
}

void VyrQelMsbSideDomain::CollectExteriorVertices(VyrQelHashPTab& vertices) const
{
  if (!_ExteriorEdges)
    return;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*_ExteriorEdges))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    Ends(edge, start, end);
    if (start)
      vertices.Insert(start);
    if (end)
      vertices.Insert(end);
  }
}

VyrQelTopDomain* VyrQelMsbSideDomain::GetDomainInSide(VyrQelTopEdge* edge) const
{
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  UsesOf(edge, _Region, first, second);
  // When both uses lie in the side, the domain of the first one is returned.
  for (VyrQelTopEdgeUse* use : {first, second})
    if (use && IsIn(use->GetDomain()))
      return use->GetDomain();
  return nullptr;
}

VyrQelTopDomain* VyrQelMsbSideDomain::GetDomainNotInSide(VyrQelTopEdge* edge) const
{
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  UsesOf(edge, _Region, first, second);
  for (VyrQelTopEdgeUse* use : {first, second})
    if (use && use->GetDomain() && !IsIn(use->GetDomain()))
      return use->GetDomain();
  return nullptr;
}

unsigned char VyrQelMsbSideDomain::GetDomainOrientation(const VyrQelTopDomain* domain)
{
  if (!_Domains || !_Region)
    return 0;
  // The orientations are cached in the order of the side's domains and refilled when the number of
  // entries no longer matches the number of domains.
  if (_DomainOrientations.size() != static_cast<std::size_t>(_Domains->Size()))
  {
    _DomainOrientations.assign(static_cast<std::size_t>(_Domains->Size()), 0);
    for (int i = 0; i < _Region->GetNumberOfDomains(); ++i)
    {
      short orientation = 0;
      const VyrQelTopDomain* regionDomain = _Region->GetDomain(i, orientation);
      const int position = _Domains->Locate(regionDomain);
      if (position > 0)
        _DomainOrientations[static_cast<std::size_t>(position - 1)] = orientation != 0 ? 1 : 0;
    }
  }
  const int position = _Domains->Locate(domain);
  // Positions count from 1, hence the shift. A domain outside the side gives 0, the same value as
  // a domain that the region uses with orientation 0.
  return position > 0 ? _DomainOrientations[static_cast<std::size_t>(position - 1)] : 0;
}

VyrQelTopEdgeUse* VyrQelMsbSideDomain::GetOtherEdgeUse(VyrQelTopEdgeUse* use) const
{
  if (!use)
    return nullptr;
  VyrQelTopEdgeUse* first = nullptr;
  VyrQelTopEdgeUse* second = nullptr;
  UsesOf(use->GetEdge(), _Region, first, second);
  // Null comes back when the edge has no second use in the region, and also when the given use is
  // neither of the two.
  if (first == use)
    return second;
  return second == use ? first : nullptr;
}

bool VyrQelMsbSideDomain::CommonEdge(const VyrQelMsbSideDomain* other) const
{
  if (!other || !_ExteriorEdges)
    return false;
  // Tests this side's exterior edges against the domains of the other side, so the other side does
  // not need its loops built.
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*_ExteriorEdges))
    if (other->TouchesEdge(edge))
      return true;
  return false;
}

HRESULT VyrQelMsbSideDomain::GetInternalEdges(VyrQelListOfTopologicalObject& edges)
{
  VyrQelListOfTopologicalObject* all = GetEdgeList();
  if (!all || !_ExteriorEdges)
    return E_UNEXPECTED;
  // The exterior edges are part of the full list, so equal sizes mean that nothing is internal and
  // the search of each edge is spared. Nothing is appended then, and the result is still a
  // success.
  if (all->Size() == _ExteriorEdges->Size())
    return S_OK;
  for (VyrQelTopologicalObject* edge : *all)
    if (_ExteriorEdges->Locate(edge) == 0)
      edges.Append(edge);
  return S_OK;
}

bool VyrQelMsbSideDomain::HasInternalEdges()
{
  VyrQelListOfTopologicalObject* all = GetEdgeList();
  return all && all->Size() > NumExteriorEdges();
}

bool VyrQelMsbSideDomain::HasSharedDomain() const
{
  if (_Domains)
    for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*_Domains))
      if (domain->IsShared())
        return true;
  return false;
}

bool VyrQelMsbSideDomain::AllDomainsShared() const
{
  if (!_Domains)
    return false;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*_Domains))
    if (!domain->IsShared())
      return false;
  return true;
}

bool VyrQelMsbSideDomain::IsMixedInterface() const
{
  // An interface is mixed when some domains are shared and others are not, or when the shared ones
  // lead to different regions. With fewer than two domains neither can happen.
  if (GetNumberOfDomains() < 2)
    return false;
  bool shared = false;
  bool unshared = false;
  VyrQelTopRegion* other = nullptr;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*_Domains))
  {
    if (!domain->IsShared())
    {
      unshared = true;
      continue;
    }
    shared = true;
    VyrQelTopRegion* across = VyrQelMsbServices::GetOtherRegion(domain, _Region);
    if (other && across != other)
      return true;
    other = across;
  }
  return shared && unshared;
}

bool VyrQelMsbSideDomain::HasIsolatedVertex() const
{
  if (!_Domains)
    return false;
  // A domain keeps its isolated vertices in its contour list, which the active contours leave out.
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*_Domains))
    if (domain && domain->ContainsIsolatedVertices(0))
      return true;
  return false;
}

bool VyrQelMsbSideDomain::HasFreeEdgeEnd()
{
  VyrQelListOfTopologicalObject* all = GetEdgeList();
  if (!all)
    return false;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(*all))
  {
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    Ends(object, ends[0], ends[1]);
    // A closed edge can be the single edge at its vertex without having a free end, so it is left
    // out before the count below.
    if (!ends[0] || !ends[1] || ends[0] == ends[1])
      continue;
    for (VyrQelTopVertex* vertex : ends)
    {
      VyrQelListOfTopologicalObject edges;
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 3, 0);
      if (edges.Size() == 1)
        return true;
    }
  }
  return false;
}

void VyrQelMsbSideDomain::GetCommonEdges(VyrQelTopDomain* first, VyrQelTopDomain* second,
                                         VyrQelTopDomainContour* contour, VyrQelTopEdgeUse* start,
                                         VyrQelListOfTopologicalObject& edges) const
{
  if (!contour)
    return;
  const int count = contour->GetNumberOfComponents();
  // A null start takes the contour from its first component. Otherwise the components before start
  // are skipped, and the scan does not wrap around to them.
  bool started = start == nullptr;
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    started = started || use == start;
    if (!started || !use)
      continue;
    VyrQelTopEdgeUse* other = GetOtherEdgeUse(use);
    if (!other)
      continue;
    VyrQelTopDomain* a = use->GetDomain();
    VyrQelTopDomain* b = other->GetDomain();
    // The pair matches in either order, since the contour may belong to the first domain or to the
    // second.
    if ((a == first && b == second) || (a == second && b == first))
      edges.Append(use->GetEdge());
  }
}

void VyrQelMsbSideDomain::GetEdgesWithNgbr(VyrQelTopDomainContour* contour, VyrQelTopDomain* domain,
                                           VyrQelListOfTopologicalObject& edges) const
{
  if (!contour || !domain)
    return;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    VyrQelTopEdgeUse* other = use ? GetOtherEdgeUse(use) : nullptr;
    // It is enough that one of the two uses lies on the given domain, so the contour may be that
    // of the neighbour or of the domain itself.
    if (!other || (other->GetDomain() != domain && use->GetDomain() != domain))
      continue;
    VyrQelTopEdge* edge = use->GetEdge();
    const int components = edge ? edge->GetNumberOfComponents() : 0;
    if (components <= 1)
    {
      edges.Append(edge);
      continue;
    }
    // An edge made of several components is replaced by them, so the list receives the parts and
    // not the composite edge.
    for (int k = 0; k < components; ++k)
    {
      VyrQelTopEdge* component = nullptr;
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      int orientation = 0;
      if (SUCCEEDED(edge->GetComponentAt(k, component, a, b, orientation)) && component)
        edges.Append(component);
    }
  }
}
