// A chain of edges: construction, the chain and its vertices, and abscissas along it. The
// comparisons between wires are in VyrQelTopWireComparisons.cpp, the measures on the tessellation in
// VyrQelTopWireGeometry.cpp.
#include "VyrQelTopWire.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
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
constexpr int kNewWireCapacity = 5;

void Print(const char* format, auto... values)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

HRESULT LogInvalidArgument(int line)
{
  return VyrQelTraceServices::QelLogError("VyrQelTopWire", line, "\"Invalid Argument\"", E_INVALIDARG);
}

VyrQelTopVertex* Current(const VyrQelTopVertex* vertex) { return vertex ? vertex->GetCurrentVertex() : nullptr; }

bool Holds(int status, int mask) { return (status & mask) == mask; }

// The current vertices of an edge in the wire's direction.
void WireOrderVertices(const VyrQelTopEdge* edge, int orientation, VyrQelTopVertex*& first, VyrQelTopVertex*& second)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  first = orientation > 0 ? start : end;
  second = orientation > 0 ? end : start;
}

bool IsEndOf(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return vertex == start || vertex == end;
}

// The position at one end of the edge: at abscissa 0 with its first current vertex, or at its length
// with its second. Such a position can only be wrong when the length is, so the checking
// constructor, which reports a bad one, is kept for a negative or undefined length.
VyrQelTopPositionOnEdge AtEnd(const VyrQelTopEdge* edge, double abscissa, VyrQelTopVertex* vertex, double length)
{
  // Written as a negation so that an undefined length, for which the comparison is false, takes
  // this branch too.
  if (!(length >= 0.0))
    return VyrQelTopPositionOnEdge(edge, abscissa, vertex);
  VyrQelTopPositionOnEdge position;
  position.Reset(edge, abscissa, vertex);
  return position;
}

// A wire of the listed edges in order: the first creates it, the others are added.
VyrQelTopWire* MakeWire(const VyrQelListOfTopologicalObject& edges)
{
  if (edges.Size() == 0)
    return nullptr;
  auto* wire = new VyrQelTopWire(static_cast<VyrQelTopEdge*>(edges.GetFastAt(0)), kNewWireCapacity, 1);
  for (int i = 1; i < edges.Size(); ++i)
    wire->AddEdge(static_cast<VyrQelTopEdge*>(edges.GetFastAt(i)), 0);
  return wire;
}
}  // namespace

// -- Construction ------------------------------------------------------------------------------------

VyrQelTopWire::VyrQelTopWire(VyrQelTopEdge* edge, int capacity, unsigned char unique)
  : _Edges(std::make_unique<VyrQelListOfTopologicalObject>(unique))
{
  if (!edge)
    return;
  if (capacity > 0)
    _Edges->SetSize(capacity, -1);
  _Edges->Append(edge);
  _Tag = edge->GetTag();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  const double length = edge->GetLengthOnTess();
  // A new wire runs its edge in the edge's own direction, from abscissa 0 to its length. AddEdge
  // may turn that round once, when the second edge hangs at the start.
  _Start = std::make_unique<VyrQelTopPositionOnEdge>(AtEnd(edge, 0.0, start, length));
  _End = std::make_unique<VyrQelTopPositionOnEdge>(AtEnd(edge, length, end, length));
  _Length = std::fabs(_End->GetAbscissa() - _Start->GetAbscissa());
}

// The two positions are copied as objects, since AddEdge resets them in place and would otherwise
// move the ends of both wires. The edges themselves are shared.
VyrQelTopWire::VyrQelTopWire(const VyrQelTopWire& other)
  : _Edges(std::make_unique<VyrQelListOfTopologicalObject>(*other._Edges)), _Length(other._Length), _Tag(other._Tag)
{
  if (other._Start)
    _Start = std::make_unique<VyrQelTopPositionOnEdge>(*other._Start);
  if (other._End)
    _End = std::make_unique<VyrQelTopPositionOnEdge>(*other._End);
}

VyrQelTopWire::~VyrQelTopWire() = default;

// The edges must come in chain order. Null entries are skipped, but the first edge that AddEdge
// refuses discards the whole wire and gives null, as does a list without edges. The caller owns
// the result.
VyrQelTopWire* VyrQelTopWire::CreateWire(const VyrQelListOfTopologicalObject& edges)
{
  VyrQelTopWire* wire = nullptr;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!edge)
      continue;
    if (!wire)
    {
      wire = new VyrQelTopWire(edge, edges.Size(), edges.IsUnique() ? 1 : 0);
      continue;
    }
    if (wire->AddEdge(edge, 0) != Added)
    {
      delete wire;
      return nullptr;
    }
  }
  return wire;
}

// The caller owns the copy. When current edges are asked for, the edge list is replaced and
// nothing else: the end positions, the length and the tag stay those copied from this wire.
VyrQelTopWire* VyrQelTopWire::Clone(unsigned char currentEdges, int statusMask) const
{
  auto* copy = new VyrQelTopWire(*this);
  if (currentEdges)
  {
    VyrQelListOfTopologicalObject current;
    GetCurrentEdges(statusMask, &current);
    copy->_Edges->RemoveAll();
    copy->_Edges->Append(current);
    copy->_Edges->RemoveDuplicate();
  }
  return copy;
}

// -- Building and cutting ----------------------------------------------------------------------------

int VyrQelTopWire::AddEdge(VyrQelTopEdge* edge, unsigned char noEndAttach)
{
  // The tests down to the uniqueness check leave the wire untouched and tell the reason by their
  // code. After them the edge is appended on trial and taken out again if neither of its ends
  // fits.
  if (!edge)
    return NullEdge;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // An edge with one vertex at both ends would leave no free end to continue from. An edge without
  // vertices is refused here as well, both being null.
  if (start == end)
    return ClosedEdge;
  const int count = _Edges->Size();
  if (count == 0)
    return EmptyWire;
  if (count == 1)
  {
    const auto* only = static_cast<const VyrQelTopEdge*>(_Edges->GetFastAt(0));
    if (!only || only->IsLoop())
      return LoneEdgeClosed;
  }
  if (!_Start || !_End)
    return NotConnected;
  // A closed wire has no free end. The vertex is tested first, because two missing vertices would
  // also compare equal.
  if (_Start->GetVertex() && _Start->GetVertex() == _End->GetVertex())
    return ClosedWire;
  if (_Edges->IsUnique() && _Edges->Contains(edge))
    return AlreadyInWire;
  _Edges->Append(edge);

  const double length = edge->GetLengthOnTess();
  const VyrQelTopPositionOnEdge atStart = AtEnd(edge, 0.0, start, length);
  const VyrQelTopPositionOnEdge atEnd = AtEnd(edge, length, end, length);
  int orientation = 0;
  // The new edge joins the wire's end by whichever of its ends lies there. If the wire ends at B,
  // an edge from B to C gets 1 and one from C to B gets -1; both leave the wire ending at C. With
  // noEndAttach set, the edge can join only at the start of a one-edge wire.
  if (!noEndAttach && _End->IsEqual(&atStart, 0.0))
    orientation = 1;
  else if (!noEndAttach && _End->IsEqual(&atEnd, 0.0))
    orientation = -1;
  else if (count == 1 && (_Start->IsEqual(&atStart, 0.0) || _Start->IsEqual(&atEnd, 0.0)))
  {
    // The new edge hangs at the old start: the first edge is run the other way from now on.
    orientation = _Start->IsEqual(&atStart, 0.0) ? 1 : -1;
    // Take a first edge from A to B and a new one from A to C. The start moves to B, copied from
    // the end position before that is reset below, and the end moves to C. The wire then runs B,
    // A, C and its first edge has orientation -1.
    _Start->Reset(_End->GetEdge(), _End->GetAbscissa(), _End->GetVertex());
  }
  else
  {
    _Edges->RemovePosition(_Edges->Size());
    return NotConnected;
  }
  _Length += length;
  if (orientation > 0)
    _End->Reset(edge, length, end);
  else
    _End->Reset(edge, 0.0, start);
  return Added;
}

// Splits the chain before the edge that starts at the vertex in wire order. A wire through A, B,
// C, D cut at C gives A-B-C and C-D. Cut at A, the first wire is null; for a vertex where no edge
// starts, such as the free end D, the second is. These cases still return S_OK. The vertex is
// compared with current vertices, and the caller owns both wires.
HRESULT VyrQelTopWire::CutWire(VyrQelTopVertex* vertex, VyrQelTopWire*& first, VyrQelTopWire*& second) const
{
  first = second = nullptr;
  if (_Edges->Size() == 0 || !vertex)
    return LogInvalidArgument(__LINE__);
  VyrQelListOfTopologicalObject before;
  VyrQelListOfTopologicalObject after;
  bool cut = false;
  for (int i = 0; i < _Edges->Size(); ++i)
  {
    int orientation = 0;
    VyrQelTopEdge* edge = GetEdge(i, &orientation);
    if (!edge)
      continue;
    VyrQelTopVertex* from = nullptr;
    VyrQelTopVertex* to = nullptr;
    WireOrderVertices(edge, orientation, from, to);
    if (!from || !to)
      continue;
    cut = cut || from == vertex;
    (cut ? after : before).Append(edge);
  }
  first = MakeWire(before);
  second = MakeWire(after);
  return S_OK;
}

// -- Edges -------------------------------------------------------------------------------------------

int VyrQelTopWire::GetNbEdge() const { return _Edges->Size(); }

// Asking for the orientation makes the call stricter: an edge whose direction cannot be derived
// comes back as null, with an orientation of 0. Without the pointer the edge is returned
// unchecked.
VyrQelTopEdge* VyrQelTopWire::GetEdge(int index, int* orientation) const
{
  auto* edge = static_cast<VyrQelTopEdge*>(_Edges->GetAt(index));
  if (!edge || !orientation)
    return edge;
  *orientation = 0;
  const int derived = OrientationAt(index, edge);
  if (derived == 0)
    return nullptr;
  *orientation = derived;
  return edge;
}

// Orientation is not stored but derived at each call: for the first and last edge from the wire's
// end positions, for the others from a neighbour. 0 means that it cannot be told, and GetEdge then
// returns null.
int VyrQelTopWire::OrientationAt(int index, const VyrQelTopEdge* edge) const
{
  const int count = _Edges->Size();
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  int orientation = 0;
  if (index == 0)
  {
    if (!_Start || _Start->GetEdge() != edge)
      return 0;
    if (VyrQelTopVertex* at = Current(_Start->GetVertex()))
    {
      if (at == start)
        orientation = 1;
      else if (at == end)
        orientation = -1;
      else
        return 0;
    }
    if (start == end && count != 1)
      return 0;
    // The vertices cannot tell the direction of a closed edge, so the abscissas do: from 0 to 12
    // gives 1, from 12 to 0 gives -1. A lone open edge is settled the same way.
    if (start == end || count == 1)
    {
      if (!_End)
        return 0;
      orientation = _End->GetAbscissa() > _Start->GetAbscissa() ? 1 : -1;
    }
  }
  else if (index == count - 1)
  {
    if (!_End || _End->GetEdge() != edge)
      return 0;
    if (VyrQelTopVertex* at = Current(_End->GetVertex()))
    {
      if (at == end)
        orientation = 1;
      else if (at == start)
        orientation = -1;
      else
        return 0;
    }
  }
  if (orientation != 0)
    return orientation;

  // The neighbour in the chain tells which end is shared.
  const int neighbourIndex = index == 0 ? 1 : index - 1;
  const auto* neighbour =
      neighbourIndex < count ? static_cast<const VyrQelTopEdge*>(_Edges->GetFastAt(neighbourIndex)) : nullptr;
  if (!neighbour)
    return 0;
  const int sign = index == 0 ? -1 : 1;  // the next edge meets the end, the previous one the start
  // For a later edge from C to B after one from A to B, the shared vertex is its end, which gives
  // -1. For a first edge from A to B before one from B to C it is the end as well, and -(-1) gives
  // 1.
  if (IsEndOf(neighbour, start))
    return sign;
  if (IsEndOf(neighbour, end))
    return -sign;
  return 0;
}

int VyrQelTopWire::IsIn(const VyrQelTopEdge* edge) const
{
  for (int i = 0; i < _Edges->Size(); ++i)
    if (_Edges->GetFastAt(i) == edge)
      return i;
  return -1;
}

HRESULT VyrQelTopWire::GetCurrentEdges(int statusMask, VyrQelListOfTopologicalObject* edges) const
{
  if (!edges)
    return E_INVALIDARG;
  for (const VyrQelTopEdge* object : VyrTyped<const VyrQelTopEdge>(*_Edges))
    if (object)
      object->GetCurrentEdges(statusMask, *edges, nullptr);
  edges->RemoveDuplicate();
  return S_OK;
}

void VyrQelTopWire::GetCommonEdges(const VyrQelTopWire* other, VyrQelListOfTopologicalObject& edges) const
{
  if (!other)
    return;
  for (VyrQelTopologicalObject* edge : *_Edges)
    if (edge && other->_Edges->Contains(edge))
      edges.Append(edge);
}

// Marks the vertices where this wire's edges start, then looks at the edges around the start
// vertices of the other wire's edges. Those with exactly one marked end are taken: they touch this
// wire at one side and leave it at the other. The manager comes from the first edge, so an empty
// wire fails.
HRESULT VyrQelTopWire::GetConnectedEdgesTo(const VyrQelTopWire* other, VyrQelListOfTopologicalObject& edges) const
{
  if (!other)
    return E_INVALIDARG;
  const auto* first = _Edges->Size() > 0 ? static_cast<const VyrQelTopEdge*>(_Edges->GetFastAt(0)) : nullptr;
  VyrQelTopManager* manager = first ? first->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("the wire's first edge is missing or has no topology");

  const VyrQelTopKeyReservation vertexKey(manager, VyrQelTopologicalDimension::Vertex);
  for (int i = 0; i < _Edges->Size(); ++i)
    if (VyrQelTopVertex* vertex = WireOrderFirstVertex(i))
      vertex->SetCurrentKey();
  VyrQelListOfTopologicalObject connected;
  for (int i = 0; i < other->_Edges->Size(); ++i)
  {
    VyrQelTopVertex* vertex = other->WireOrderFirstVertex(i);
    if (!vertex)
      continue;
    connected.RemoveAll();
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 0, 0);
    connected.RemoveDuplicate();
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(connected))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      object->GetCurrentVertices(start, end);
      if (start && end && (start->HasCurrentKey() != 0) != (end->HasCurrentKey() != 0))
        edges.Append(object);
    }
  }
  return S_OK;
}

void VyrQelTopWire::GetConnectedFaces(VyrQelListOfTopologicalObject& faces) const
{
  for (const VyrQelTopologicalObject* edge : *_Edges)
    if (edge)
      edge->GetConnected(VyrQelTopologicalDimension::Face, faces, 0, 0);
}

// -- Vertices ----------------------------------------------------------------------------------------

VyrQelTopVertex* VyrQelTopWire::WireOrderFirstVertex(int index) const
{
  int orientation = 0;
  const VyrQelTopEdge* edge = GetEdge(index, &orientation);
  if (!edge)
    return nullptr;
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  WireOrderVertices(edge, orientation, first, second);
  return first && second ? first : nullptr;
}

void VyrQelTopWire::GetVertices(VyrQelTopVertex*& start, VyrQelTopVertex*& end) const
{
  start = _Start ? _Start->GetVertex() : nullptr;
  end = _End ? _End->GetVertex() : nullptr;
}

void VyrQelTopWire::GetCurrentVertices(VyrQelTopVertex*& start, VyrQelTopVertex*& end) const
{
  GetVertices(start, end);
  start = Current(start);
  end = Current(end);
}

void VyrQelTopWire::GetExtremities(VyrQelTopVertex*& startVertex, VyrQelTopEdge*& startEdge,
                                   VyrQelTopVertex*& endVertex, VyrQelTopEdge*& endEdge) const
{
  startVertex = _Start ? _Start->GetVertex() : nullptr;
  startEdge = _Start ? _Start->GetEdge() : nullptr;
  endVertex = _End ? _End->GetVertex() : nullptr;
  endEdge = _End ? _End->GetEdge() : nullptr;
}

unsigned char VyrQelTopWire::IsLoop() const
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  // Two missing vertices are equal too, hence the test that there is a start.
  return start && start == end ? 1 : 0;
}

// Takes the first vertex of each edge in wire order, then the last vertex of an open wire: edges
// A-B and B-C give A, B, C. On a closed wire the end is the start, which the loop has dealt with.
// A mask of 0 takes any status.
HRESULT VyrQelTopWire::GetAllVertices(VyrQelListOfTopologicalObject& vertices, int statusMask) const
{
  const auto take = [&vertices, statusMask](VyrQelTopVertex* vertex) {
    if (statusMask == 0 || Holds(vertex->GetStatus(), statusMask))
      vertices.Append(vertex);  // a unique list refuses a vertex it holds
  };
  for (int i = 0; i < _Edges->Size(); ++i)
    if (VyrQelTopVertex* vertex = WireOrderFirstVertex(i))
      take(vertex);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  if (end && end != start)
    take(end);
  return S_OK;
}

// The index counts the vertices that pass the mask, so with a mask it can be lower than the
// vertex's place in the chain.
int VyrQelTopWire::IsIn(const VyrQelTopVertex* vertex, int statusMask) const
{
  if (!vertex)
    return -1;
  VyrQelListOfTopologicalObject vertices(1);
  GetAllVertices(vertices, statusMask);
  for (int i = 0; i < vertices.Size(); ++i)
    if (vertices.GetFastAt(i) == vertex)
      return i;
  return -1;
}

// Compares the two ends of the wires and not their inner vertices. The list is emptied first,
// unlike in GetCommonEdges. The test of end against start keeps a loop's vertex from being added
// twice.
void VyrQelTopWire::GetCommonVertices(const VyrQelTopWire* other, VyrQelListOfTopologicalObject& vertices) const
{
  vertices.RemoveAll();
  if (!other)
    return;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  if (!start || !end)
    return;
  VyrQelTopVertex* otherStart = nullptr;
  VyrQelTopVertex* otherEnd = nullptr;
  other->GetCurrentVertices(otherStart, otherEnd);
  if (start == otherStart || start == otherEnd)
    vertices.Append(start);
  if (end != start && (end == otherStart || end == otherEnd))
    vertices.Append(end);
}

HRESULT VyrQelTopWire::GetPrevNext(const VyrQelTopVertex* vertex, VyrQelTopEdge*& previous, VyrQelTopEdge*& next) const
{
  previous = next = nullptr;
  if (!vertex)
    return E_INVALIDARG;
  const int count = _Edges->Size();
  // On a closed wire the last edge precedes the first, so the start vertex of a loop gets both
  // neighbours. A vertex where no edge starts, such as the free end of an open wire, leaves both
  // null and still returns S_OK.
  VyrQelTopEdge* candidate =
      IsLoop() && count > 0 ? static_cast<VyrQelTopEdge*>(_Edges->GetFastAt(count - 1)) : nullptr;
  for (int i = 0; i < count; ++i)
  {
    int orientation = 0;
    VyrQelTopEdge* edge = GetEdge(i, &orientation);
    if (!edge)
      continue;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    WireOrderVertices(edge, orientation, first, second);
    if (!first || !second)
      continue;
    if (first == vertex)
    {
      previous = candidate;
      next = edge;
      return S_OK;
    }
    candidate = edge;
  }
  return S_OK;
}

// -- Abscissas and lengths ---------------------------------------------------------------------------

double VyrQelTopWire::GetLengthUseGeom() const
{
  // Summed anew from the edges at each call, whereas _Length was added up from the tessellated
  // lengths while the wire was built.
  double length = 0.0;
  for (const VyrQelTopEdge* edge : VyrTyped<const VyrQelTopEdge>(*_Edges))
    if (edge)
      length += edge->GetLength(1);
  return length;
}

HRESULT VyrQelTopWire::GetAbscissa(double wireAbscissa, VyrQelTopEdge*& edge, double& edgeAbscissa) const
{
  edge = nullptr;
  edgeAbscissa = 0.0;
  if (wireAbscissa < 0.0 || wireAbscissa > _Length)
    return E_UNEXPECTED;
  if (_Edges->Size() == 0)
    return VYR_FAIL("the wire has no edge");
  double sum = 0.0;
  for (int i = 0; i < _Edges->Size(); ++i)
  {
    int orientation = 0;
    VyrQelTopEdge* current = GetEdge(i, &orientation);
    if (!current)
      continue;
    const double length = current->GetLengthOnTess();
    sum += length;
    if (sum >= wireAbscissa)
    {
      // Take edges of 4 and 6 and a wire abscissa of 6: the sum reaches 10 at the second edge and
      // the rest is 4. Run forward, the point lies at 6 - 4 = 2 on the edge; run backwards, at 4,
      // since abscissas on the edge count from its own start.
      const double rest = sum - wireAbscissa;
      edge = current;
      edgeAbscissa = orientation < 0 ? rest : length - rest;
      return S_OK;
    }
  }
  Print("EdgeComp NULL, wire=%u\n", _Tag);
  Dump();
  return VYR_FAIL("no edge of the wire holds the abscissa");
}

VyrQelTopEdge* VyrQelTopWire::GetAbscissa(int index, double& startAbscissa, double& endAbscissa) const
{
  startAbscissa = endAbscissa = 0.0;
  if (index < 0 || index >= _Edges->Size())
    return nullptr;
  auto* edge = static_cast<VyrQelTopEdge*>(_Edges->GetFastAt(index));
  if (!edge)
    return nullptr;
  double before = 0.0;
  for (int i = 0; i < index; ++i)
    if (const auto* previous = static_cast<const VyrQelTopEdge*>(_Edges->GetFastAt(i)))
      before += previous->GetLengthOnTess();
  startAbscissa = before;
  endAbscissa = before + edge->GetLengthOnTess();
  return edge;
}

// The vertex is replaced by its current one before the search, and -1 means not found. The two
// ends are answered without a walk; on a closed wire, where they coincide, the start wins and
// gives 0.
double VyrQelTopWire::GetAbsc(const VyrQelTopVertex* vertex) const
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  if (!start || !end)
    return -1.0;
  const VyrQelTopVertex* current = Current(vertex);
  if (current == start)
    return 0.0;
  if (current == end)
    return _Length;
  double sum = 0.0;
  for (int i = 0; i < _Edges->Size(); ++i)
  {
    if (!_Edges->GetFastAt(i))
      continue;
    int orientation = 0;
    const VyrQelTopEdge* edge = GetEdge(i, &orientation);
    // A skipped edge would leave its length out of the sum and put later vertices too near the
    // start, so the search gives up.
    if (!edge)
      return -1.0;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    WireOrderVertices(edge, orientation, first, second);
    if (!first || !second)
      return -1.0;
    if (first == current)
      return sum;
    sum += edge->GetLengthOnTess();
    if (second == current)
      return sum;
  }
  return -1.0;
}

// Unlike the other form, this one compares the vertex as given, sums GetLength(0) and reports the
// edges on both sides. At the first edge previous is null, even on a closed wire. If the vertex is
// not found the result is -1 and previous and next keep the caller's values.
double VyrQelTopWire::GetAbsc(const VyrQelTopVertex* vertex, VyrQelTopEdge*& previous, VyrQelTopEdge*& next) const
{
  const int count = _Edges->Size();
  if (count == 0 || !vertex)
  {
    LogInvalidArgument(__LINE__);
    return -1.0;
  }
  double sum = 0.0;
  const VyrQelTopVertex* lastSecond = nullptr;
  for (int i = 0; i < count; ++i)
  {
    int orientation = 0;
    VyrQelTopEdge* edge = GetEdge(i, &orientation);
    if (!edge)
      continue;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    WireOrderVertices(edge, orientation, first, second);
    if (!first || !second)
      continue;
    if (first == vertex)
    {
      previous = i > 0 ? static_cast<VyrQelTopEdge*>(_Edges->GetFastAt(i - 1)) : nullptr;
      next = edge;
      return sum;
    }
    sum += edge->GetLength(0);
    lastSecond = second;
  }
  // The free end of an open wire starts no edge, so it is checked after the walk: the sum then
  // covers the edges walked and there is no next edge.
  if (lastSecond && lastSecond == vertex)
  {
    previous = static_cast<VyrQelTopEdge*>(_Edges->GetFastAt(count - 1));
    next = nullptr;
    return sum;
  }
  return -1.0;
}
