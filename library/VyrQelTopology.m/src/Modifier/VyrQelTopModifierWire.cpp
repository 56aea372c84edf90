// Edge wires made from chains of existing edges: the wire built on the first edge of a chain, and
// the edges added to it one after another, their uses gathered by the wire's uses.
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseWire.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <cstdint>
#include <vector>

namespace
{
VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// The end of the edge away from vertex, or null when the edge does not touch it.
VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  // A closed edge starts and ends at the same vertex, so it gives that vertex back and a chain
  // walk stays where it is.
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (start == vertex)
    return end;
  if (end == vertex)
    return start;
  return nullptr;
}

// The use of edge in the contour of wireUse that comes just after or just before it.
VyrQelTopEdgeUse* NeighbourUse(VyrQelTopEdgeUse* wireUse, const VyrQelTopEdge* edge)
{
  // The following use is tried first, so when the same edge lies on both sides of wireUse the one
  // after it is returned.
  VyrQelTopEdgeUse* next = wireUse->GetNextInContour();
  if (next && next->GetEdge() == edge)
    return next;
  VyrQelTopEdgeUse* prev = wireUse->GetPrevInContour();
  if (prev && prev->GetEdge() == edge)
    return prev;
  return nullptr;
}
}  // namespace

// Works in two passes over the list. The first only reads, so a chain that is refused leaves wire
// null; the second builds the wire and adds the edges in list order.
HRESULT VyrQelTopModifier::CreateEdgeFromComponents(VyrQelListOfTopologicalObject& edges, std::int16_t orientation,
                                                    int keepTessellation, VyrQelTopEdgeWire*& wire)
{
  VyrQelTopManager* manager = GetTopManager();
  // Only the sign of orientation matters later: positive leaves the first edge at its end,
  // negative at its start. The caller must pass wire as null.
  if (orientation == 0 || edges.Size() == 0 || wire || !_Algorithms || !manager)
    return E_UNEXPECTED;
  auto* first = static_cast<VyrQelTopEdge*>(edges.GetAt(0));
  if (!first)
    return VYR_FAIL("the first edge of the wire is missing");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  first->GetCurrentVertices(start, end);
  const int count = edges.Size();
  // The chain must hold together at vertices that may go.
  VyrQelTopVertex* vertex = orientation > 0 ? end : start;
  // With edges 1-2, 3-2 and 3-4 and a positive orientation, vertex goes 2, 3, 4. Vertices 2 and 3
  // are tested because they become interior to the wire; the last one, 4, is not. With a negative
  // orientation the walk starts at 1, which the second edge does not touch, and the chain is
  // refused.
  for (int i = 1; i < count; ++i)
  {
    auto* component = static_cast<VyrQelTopEdge*>(edges.GetAt(i));
    VyrQelTopVertex* other = component ? OtherEnd(component, vertex) : nullptr;
    if (!other || !vertex->IsActive() || !VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 1, 1))
    {
      Print()->TraPrint("Test Vertex %u Inactivate Topo KO\n", vertex ? vertex->GetTag() : 0U);
      return VYR_FAIL("the edges of the wire do not hold together at vertices that may go");
    }
    vertex = other;
  }
  wire = manager->CreateEdgeWire(first->GetStatus(), first, orientation);
  if (!wire)
    return E_OUTOFMEMORY;
  // The uses must exist before the first AddEdgeInWire, which walks the wire's radial chain to
  // find the contours to change.
  if (wire->CreateEdgeUses() != 0)
    return VYR_FAIL("the wire could not make its edge uses");
  int components = first->GetNumberOfComponents();
  // The test pass left vertex at the far end of the chain, so it goes back to the joint between
  // the first two edges.
  vertex = orientation > 0 ? end : start;
  for (int i = 1; i < count; ++i)
  {
    auto* component = static_cast<VyrQelTopEdge*>(edges.GetAt(i));
    VyrQelTopVertex* other = OtherEnd(component, vertex);
    if (!other)
      return VYR_FAIL("an edge of the wire does not continue the chain");
    // The last argument is 0 so that the tessellation is not stored for each edge; it is stored
    // once the chain is complete.
    const HRESULT added = AddEdgeInWire(component, vertex, wire, 0);
    if (FAILED(added))
      return added;
    components += component->GetNumberOfComponents();
    vertex = other;
  }
  // Whichever branch is taken, a successful return has stored the tessellation: here when
  // keepTessellation is 0, otherwise at the end, and once more after nested wires have been
  // flattened.
  if (keepTessellation == 0)
    wire->StoreTessellation(1);
  if (wire->CheckComponents() != 0)
    return VYR_FAIL("the components of the wire do not check");
  for (VyrQelTopEdgeUse* use = wire->GetFirstUse(); use; use = use->GetNextRadial())
    if (static_cast<VyrQelTopEdgeUseWire*>(use)->Check() != 0)
      return VYR_FAIL("an edge use of the wire does not check");
  // With one component per plain edge the sum equals count. Two entries of which one is a wire of
  // three edges give 4 against 2, which shows that something nested is left to flatten.
  if (components > count)
  {
    // A component that is itself a wire is flattened into this one.
    std::vector<VyrQelTopEdgeWire*> nested;
    // The nested wires are collected before the first Expand, so the search is over when the
    // flattening starts to change them.
    for (int i = 0; i < count; ++i)
    {
      auto* component = static_cast<VyrQelTopEdge*>(edges.GetAt(i));
      if (component->GetNumberOfComponents() > 1 && component->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Wire)))
        nested.push_back(static_cast<VyrQelTopEdgeWire*>(component));
    }
    for (VyrQelTopEdgeWire* component : nested)
    {
      if (wire->Expand(component) != 0)
        return VYR_FAIL("a nested wire could not be flattened into the wire");
      // The flattened wire stands for nothing any more. Under undo its deletion is recorded by the
      // vertex inactivation; otherwise it must not stay active beside the wire that replaces it.
      if (!manager->IsUndoActive())
        component->SetNotActive();
    }
    wire->StoreTessellation(1);
  }
  else if (keepTessellation != 0)
    wire->StoreTessellation(1);
  return S_OK;
}

HRESULT VyrQelTopModifier::AddEdgeInWire(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, VyrQelTopEdgeWire* wire,
                                         int storeTessellation)
{
  if (!edge || !vertex || !wire || vertex->GetDegree(0) != 2)
    return VYR_FAIL("an edge joins a wire only at a vertex of two edges");
  // Each use of the wire is tested before AddEdge changes anything, so an edge missing beside the
  // wire in one contour is refused with the wire and its contours still as they were.
  for (VyrQelTopEdgeUse* use = wire->GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopDomainContour* contour = use->GetContour();
    if (!contour)
    {
      Print()->TraPrint("edgeUseWire %x sans contour == Not Externe ",
                        static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(use)));
      return VYR_FAIL("an edge use of the wire lies in no contour");
    }
    if (!NeighbourUse(use, edge))
    {
      Print()->TraPrint("Can t add %u in Wire %u ", edge->GetTag(), wire->GetTag());
      contour->Dump();
      return VYR_FAIL("the edge to add is no neighbour of the wire in its contour");
    }
  }
  const int added = wire->AddEdge(edge, vertex);
  if (added != 0)
  {
    Print()->TraPrint("Wire %u -> AddEdge (%u) renvoie %i\n", wire->GetTag(), edge->GetTag(), added);
    return VYR_FAIL("the wire refused the edge");
  }
  // AddEdge has extended the wire itself; this pass makes the contours follow, moving the edge's
  // use out of each contour and into the wire's use beside it.
  for (VyrQelTopEdgeUse* use = wire->GetFirstUse(); use; use = use->GetNextRadial())
  {
    VyrQelTopDomainContour* contour = use->GetContour();
    if (!contour)
      continue;
    VyrQelTopEdgeUse* neighbour = NeighbourUse(use, edge);
    if (!neighbour)
      return VYR_FAIL("the edge to add has no use beside the wire in a contour");
    // The extra reference holds the use while it belongs neither to the contour nor to the wire's
    // use. It is given back on success and on failure alike.
    neighbour->AddRef();
    const int removed = contour->RemoveComponent(neighbour);
    // The contour must still hold a component after the removal, since the wire's own use stays in
    // it. The tests run in order, so nothing is added to the wire's use when the removal failed.
    const bool failed = removed < 0 || contour->GetNumberOfComponents() == 0 ||
                        static_cast<VyrQelTopEdgeUseWire*>(use)->AddComponent(neighbour) != 0;
    neighbour->Release();
    if (failed)
      return VYR_FAIL("the use of the added edge could not move from its contour into the wire");
  }
  if (storeTessellation)
    wire->StoreTessellation(1);
  return S_OK;
}
