// The comparisons between wires and the tests of a wire: equality, inclusion, sameness, status,
// holes, non-manifold wires and the orientation in a domain; and the wire's check, topology and dump.
#include "VyrQelTopWire.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cfloat>
#include <cmath>

namespace
{
// The three bits are kept as plain ints so that they can be combined with | and tested against the
// int status of an edge.
constexpr int kActiveBit = static_cast<int>(VyrQelTopStatus::Active);
constexpr int kExternalBit = static_cast<int>(VyrQelTopStatus::External);
constexpr int kFreeBit = static_cast<int>(VyrQelTopEdgeStatus::Free);

// Prints nothing while no trace object is set, so Dump needs no test of its own. The values are
// passed on unchecked: their number and types must fit the format.
void Print(const char* format, auto... values)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

// True when the status has all the bits of the mask, not just one: status 6 holds mask 2 but not
// mask 3, since 6 & 3 is 2. A zero mask is held by any status.
bool Holds(int status, int mask) { return (status & mask) == mask; }

unsigned TagOf(const VyrQelTopologicalObject* object) { return object ? object->GetTag() : 0u; }
}  // namespace

// -- Comparisons and tests ---------------------------------------------------------------------------

unsigned char VyrQelTopWire::IsEqual(const VyrQelTopWire* other, unsigned char byExtremities) const
{
  // The counts must match because the key test at the end goes one way: it finds edges of the
  // other wire that this one lacks, not the reverse.
  if (!other || other->_Edges->Size() != _Edges->Size())
    return 0;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  VyrQelTopVertex* otherStart = nullptr;
  VyrQelTopVertex* otherEnd = nullptr;
  GetCurrentVertices(start, end);
  other->GetCurrentVertices(otherStart, otherEnd);
  // A wire with an unresolved extremity equals no wire. This also guarantees otherStart, through
  // which the manager is reached below.
  if (!start || !end || !otherStart || !otherEnd)
    return 0;
  // With byExtremities the end vertices must correspond, in either direction, so a wire running
  // the opposite way still passes. Otherwise the vertices are not compared and the stored lengths
  // must agree within DBL_EPSILON, an absolute gap.
  if (byExtremities)
  {
    if ((otherStart != start && otherStart != end) || (otherEnd != start && otherEnd != end))
      return 0;
  }
  else if (std::fabs(_Length - other->_Length) > DBL_EPSILON)
    return 0;

  // This wire's edges are marked with the reserved key and the other wire's edges are then looked
  // up by it, which replaces a search of one list for each edge of the other. Null entries are
  // skipped on both sides.
  const VyrQelTopKeyReservation edgeKey(otherStart->GetTopManager(), VyrQelTopologicalDimension::Edge);
  for (VyrQelTopologicalObject* edge : *_Edges)
    if (edge)
      edge->SetCurrentKey();
  for (const VyrQelTopologicalObject* edge : *other->_Edges)
    if (edge && !edge->HasCurrentKey())
      return 0;
  return 1;
}

unsigned char VyrQelTopWire::IsIncluded(const VyrQelTopWire* other, double* commonLength) const
{
  // Zeroed before the tests, so that an early return leaves a defined length.
  if (commonLength)
    *commonLength = 0.0;
  if (!other || other->_Edges->Size() < _Edges->Size() || _Edges->Size() == 0)
    return 0;
  const VyrQelTopologicalObject* first = _Edges->GetFastAt(0);
  VyrQelTopManager* manager = first ? first->GetTopManager() : nullptr;
  if (!manager)
    return 0;

  // The roles are the reverse of those in IsEqual: the other wire is marked and this one is
  // tested, because it may be the shorter of the two.
  const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
  for (VyrQelTopologicalObject* edge : *other->_Edges)
    if (edge)
      edge->SetCurrentKey();
  unsigned char included = 1;
  for (const VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*_Edges))
  {
    if (edge && edge->HasCurrentKey())
    {
      if (commonLength)
        *commonLength += edge->GetLengthOnTess();
      continue;
    }
    // A null edge also counts as not included. Without commonLength the first miss settles the
    // answer; with it the loop goes on to sum the rest. Edges of length 2, 3 and 5 with the second
    // one missing return 0 and a common length of 7.
    included = 0;
    if (!commonLength)
      break;
  }
  return included;
}

unsigned char VyrQelTopWire::IsSame(int statusMask, const VyrQelListOfTopologicalObject& edges) const
{
  // The comparison uses the current edges, not the stored list, and the given list must have the
  // same size. Two empty lists are not the same.
  VyrQelListOfTopologicalObject current;
  GetCurrentEdges(0, &current);
  if (current.Size() == 0 || current.Size() != edges.Size())
    return 0;
  VyrQelTopManager* manager = current.GetFastAt(0) ? current.GetFastAt(0)->GetTopManager() : nullptr;
  if (!manager)
    return 0;

  const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
  int ownCount = 0;
  for (VyrQelTopologicalObject* edge : current)
  {
    if (!edge)
      continue;
    edge->SetCurrentKey();
    if (Holds(edge->GetStatus(), statusMask))
      ++ownCount;
  }
  int givenCount = 0;
  for (const VyrQelTopologicalObject* edge : edges)
  {
    if (!edge)
      continue;
    if (!edge->GetTopManager() || !edge->HasCurrentKey())
      return 0;
    if (Holds(edge->GetStatus(), statusMask))
      ++givenCount;
  }
  // The given edges all carry the key by now, so the counts can differ only through null or
  // repeated entries. With current edges a and b, given a twice, and only b holding the mask, the
  // counts are 1 and 0.
  return ownCount == givenCount ? 1 : 0;
}

unsigned char VyrQelTopWire::HasStatus(int statusMask, unsigned char acceptFree) const
{
  // One current edge without the mask is enough to refuse, unless acceptFree is set and that edge
  // is free. Null edges are passed over, and a wire without current edges returns 1.
  VyrQelListOfTopologicalObject current;
  GetCurrentEdges(0, &current);
  for (const VyrQelTopologicalObject* edge : current)
    if (edge && !Holds(edge->GetStatus(), statusMask) && !(acceptFree && (edge->GetStatus() & kFreeBit)))
      return 0;
  return 1;
}

unsigned char VyrQelTopWire::IsHole(unsigned char checkUses) const
{
  // A hole is a closed wire whose listed current edges are all free; a null edge refuses it.
  if (!IsLoop())
    return 0;
  VyrQelListOfTopologicalObject current;
  GetCurrentEdges(kActiveBit | kExternalBit, &current);
  for (const VyrQelTopologicalObject* edge : current)
    if (!edge || !(edge->GetStatus() & kFreeBit))
      return 0;
  if (!checkUses)
    return 1;
  // The uses are counted on the first edge only, which stands for the whole wire. An empty list,
  // accepted above when checkUses is 0, is refused here.
  auto* first = current.Size() > 0 ? static_cast<VyrQelTopEdge*>(current.GetFastAt(0)) : nullptr;
  if (!first)
    return 0;
  int uses = 0;
  VyrQelTopEdgeUseIterator iterator(first, 0, nullptr);
  while (iterator.Next())
    ++uses;
  return uses >= 2 ? 1 : 0;
}

unsigned char VyrQelTopWire::IsNonManifold() const
{
  // One edge of degree 2 or less, or a null one, refuses the wire; a wire with no edges returns 1.
  for (const VyrQelTopEdge* edge : VyrTyped<const VyrQelTopEdge>(*_Edges))
    if (!edge || edge->GetDegree(0) <= 2)
      return 0;
  return 1;
}

int VyrQelTopWire::GetOrientInDomain(const VyrQelTopDomain* domain) const
{
  if (!domain || _Edges->Size() == 0)
    return 0;
  auto* first = static_cast<VyrQelTopEdge*>(_Edges->GetFastAt(0));
  // The first edge gives the answer for the whole wire. Zero means no result: an empty wire, no
  // orientation, or no use of that edge in the domain.
  const int orientation = first ? OrientationAt(0, first) : 0;
  if (orientation == 0)
    return 0;
  VyrQelTopEdgeUseIterator uses(first, 0, nullptr);
  while (const VyrQelTopEdgeUse* use = uses.Next())
  {
    const VyrQelTopDomainContour* contour = use->GetContour();
    if (!contour || contour->GetChildrenAt(0) != domain)
      continue;
    // The sense of the use is multiplied by that of the edge in the wire, so two reversals cancel
    // out: a negative use of an edge with orientation -1 gives 1.
    const int along = use->IsPositive() ? 1 : -1;
    return along * orientation > 0 ? 1 : -1;
  }
  return 0;
}

// -- Others ------------------------------------------------------------------------------------------

int VyrQelTopWire::Check() const
{
  // The order of the tests matters: the count comes first so that the first and last edges can be
  // read, and the positions are tested for null before their edges are asked for. The first
  // failing test gives the code.
  const int count = _Edges->Size();
  if (count == 0)
    return NoEdge;
  if (_Length <= 0.0)
    return NullLength;
  if (!_Start || !_End)
    return MissingPosition;
  if (_Start->GetEdge() != _Edges->GetFastAt(0))
    return StartNotOnFirstEdge;
  if (_End->GetEdge() != _Edges->GetFastAt(count - 1))
    return EndNotOnLastEdge;
  return Valid;
}

VyrIQelTopology* VyrQelTopWire::GetTopology() const
{
  // The topology is reached through the first edge's manager, so an empty wire or a null first
  // edge gives null.
  const VyrQelTopologicalObject* first = _Edges->Size() > 0 ? _Edges->GetFastAt(0) : nullptr;
  const VyrQelTopManager* manager = first ? first->GetTopManager() : nullptr;
  return manager ? manager->GetTopology() : nullptr;
}

namespace
{
// The edge must not be null; Dump tests it first. The prefix is printed only in the form without
// orientation.
void DumpEdgeLine(const char* prefix, const VyrQelTopEdge* edge, int orientation, bool withOrientation)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  const char active = (edge->GetStatus() & kActiveBit) ? 'A' : 'I';
  const char external = (edge->GetStatus() & kExternalBit) ? 'E' : 'N';
  if (withOrientation)
    Print(" edge %u (%c,%c), orient %2d (%s), (V%u, V%u), len=%f\n", edge->GetTag(), active, external, orientation,
          edge->IsA(), TagOf(start), TagOf(end), edge->GetLengthOnTess());
  else
    Print(" %s %u (%c,%c) (%s),(V%u, V%u), len=%f\n", prefix, edge->GetTag(), active, external, edge->IsA(),
          TagOf(start), TagOf(end), edge->GetLengthOnTess());
}

// The format in where must take one %u and then six %f, for the tag, abscissa, edge length and x,
// y, z; atVertex takes one %u.
void DumpPosition(const VyrQelTopPositionOnEdge& position, const char* where, const char* atVertex)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  position.GetCoord(xyz);
  const VyrQelTopEdge* edge = position.GetEdge();
  Print(where, TagOf(edge), position.GetAbscissa(), edge ? edge->GetLengthOnTess() : 0.0, xyz[0], xyz[1], xyz[2]);
  if (position.GetVertex())
    Print(atVertex, position.GetVertex()->GetTag());
}
}  // namespace

void VyrQelTopWire::Dump() const
{
  Print(" \n******* Begin TopWire dump ***********\n");
  Print("Tag %u\n", _Tag);
  Print("Number of edges in wire   :%d (allocated:%d)\n", _Edges->Size(), _Edges->Capacity());
  if (_Edges->Size() > 0)
  {
    Print("\nDump initial list of %d edges in wire :\n", _Edges->Size());
    for (int i = 0; i < _Edges->Size(); ++i)
    {
      const auto* edge = static_cast<const VyrQelTopEdge*>(_Edges->GetFastAt(i));
      if (!edge)
      {
        Print(" edge NULL in position %d in wire\n", i);
        continue;
      }
      // The orientation is asked for with the index in the stored list. The current edges below
      // have indices of their own and are printed without one.
      const int orientation = OrientationAt(i, edge);
      DumpEdgeLine("edge", edge, orientation, true);
    }
    VyrQelListOfTopologicalObject current;
    GetCurrentEdges(0, &current);
    Print("\nDump list of %d current edges in wire:\n", current.Size());
    for (int i = 0; i < current.Size(); ++i)
    {
      const auto* edge = static_cast<const VyrQelTopEdge*>(current.GetFastAt(i));
      if (edge)
        DumpEdgeLine("current edge", edge, 0, false);
      else
        Print(" current edge NULL in position %d in wire\n", i);
    }
  }
  Print("Length = %f\n", _Length);
  Print(IsLoop() ? "Wire in loop\n" : "Wire not in loop\n");
  if (_Start)
    DumpPosition(*_Start, "Position on first inital edge %u (absc=%f/%f) : x=%f, y=%f, z=%f\n",
                 "Position on first edge is at vertex: %u\n");
  if (_End)
    DumpPosition(*_End, "Position on last inital edge %u (absc=%f/%f) : x=%f, y=%f, z=%f\n",
                 "Position on last edge is at vertex: %u\n");
  Print("\nCheck Wire return code  : %d \n", Check());
  Print(" ******* End   TopWire dump ***********\n");
}
