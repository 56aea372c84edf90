// The updates of positions on areas across topology edits (cuts, merges and collapses of edges,
// merges and inactivations of vertices), and the param slot and fix state that they read.

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrMathVector.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <algorithm>

namespace
{
constexpr double kSenseEpsilon = 1e-10;     // dot product of tangents below which the sense is unknown
constexpr double kTangentWindow = 0.1;      // of the edge length: the window of a tangent at mid-edge
constexpr double kInsideOldEdge = 0.1;      // of the edge length: a point kept inside the old edge

// What an update that cannot be made says, written only while the topology prints.
void Print(const char* text)
{
  if (VyrQelTopPrint::Get() && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(text);
}

// The use of edge that keeps the side of an old use of sense positive: the same sense when the edge
// runs as the old one (orientation +1), the other sense otherwise.
bool KeepsSide(const VyrQelTopEdgeUse* use, bool positive, int orientation)
{
  // With positive true and orientation -1, the use sought is the one whose IsPositive() is 0,
  // because reversing an edge swaps the senses of its two sides. A null use does not match.
  return use && (use->IsPositive() != 0) == (orientation > 0 ? positive : !positive);
}

// The orientation of edge against the merged edge from the tangents at mid-length; 0 when unknown.
int SenseByTangents(const VyrQelTopEdge* edge, const double reference[3])
{
  // Needed for closed edges, where both ends are the same vertex and cannot tell the direction. A
  // tangent that fails, or one nearly perpendicular to the reference, gives 0.
  const double length = edge->GetLengthOnTess();
  double tangent[3];
  if (FAILED(edge->GetTangentOnTess(0.5 * length, tangent, kTangentWindow * length, 0)))
    return 0;
  const double dot = VyrMathVector(tangent) * VyrMathVector(reference);
  return dot > kSenseEpsilon ? 1 : (dot < -kSenseEpsilon ? -1 : 0);
}

// The end of edge other than vertex, or null when vertex is not one of its ends.
VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // On a closed edge both ends are equal, so the result is the vertex itself and not null.
  return vertex == end ? start : (vertex == start ? end : nullptr);
}
}  // namespace

// Handles two situations. When the position's edge already ends at the cut vertex, the position
// can only snap to that end. Otherwise the edge was split, and the position moves to one piece,
// with its abscissa, edge use and cached state converted. In the split case the checks come before
// the first write, so the E_UNEXPECTED returns leave the position as it was.
HRESULT VyrQelTopPositionOnArea::UpdatePositionOnEdgeCut(double cutAbscissa, VyrQelTopEdge* first,
                                                         VyrQelTopEdge* second, VyrQelTopVertex* cutVertex,
                                                         double referenceAbscissa, double tolerance)
{
  if (!_Edge || (_Edge->IsExternal() && first && second) || !_EdgeUse)
    return E_UNEXPECTED;
  VyrQelTopVertex* s = nullptr;
  VyrQelTopVertex* e = nullptr;
  _Edge->GetCurrentVertices(s, e);
  if (!s && !e && first && second && cutVertex)
  {
    // A merged edge cut outside an undo record is deleted by the cut and keeps no ends: its pieces
    // hold them, the first from its start and the second to its end.
    s = OtherEnd(first, cutVertex);
    e = OtherEnd(second, cutVertex);
  }
  const double a = _Abscissa;
  const double length = _Edge->GetLengthOnTess();

  // The position's own edge is a piece that ends at the cut: only its vertex may change.
  if (cutVertex && (cutVertex == s || cutVertex == e))
  {
    // When both ends are the cut vertex, the vertex test cannot tell start from end, so the half
    // of the edge that holds cutAbscissa decides. With length 10, a cut at 0 may snap to the start
    // and a cut at 10 to the end.
    const bool closed = s == e;
    if (a < cutAbscissa + tolerance && cutVertex == s && (!closed || cutAbscissa < 0.5 * length))
    {
      _Vertex = s;
      _Abscissa = 0.0;
    }
    else if (a > cutAbscissa - tolerance && cutVertex == e && (!closed || cutAbscissa > 0.5 * length))
    {
      _Vertex = e;
      _Abscissa = length;
    }
    else
    {
      // The position is too far from the cut end to snap and stays unchanged, which still counts
      // as success. On a closed edge this happens without a message.
      if (!closed && !_Vertex)
        Print("**** Error in UpdatePositionOnCut : pas de mise \xe0 jour ****\n");
      else if (!closed)
        Print("**** Warning in UpdatePositionOnCut : pas de mise \xe0 jour ****\n");
      return S_OK;
    }
    // The abscissa may have moved, so the segment index and cached coordinates no longer describe
    // it.
    _SegmentIndex = 0;
    _Cached = 0;
    return S_OK;
  }

  // From here on the edge was really split, so both pieces and the cut vertex are required, and
  // each piece must have the cut vertex as an end.
  if (!first || !second || !cutVertex)
    return E_UNEXPECTED;
  VyrQelTopVertex* a1 = nullptr;
  VyrQelTopVertex* b1 = nullptr;
  VyrQelTopVertex* a2 = nullptr;
  VyrQelTopVertex* b2 = nullptr;
  first->GetCurrentVertices(a1, b1);
  second->GetCurrentVertices(a2, b2);
  if ((a1 != cutVertex && b1 != cutVertex) || (a2 != cutVertex && b2 != cutVertex))
    return E_UNEXPECTED;
  // o1 is 1 when the first piece runs from the old start to the cut, as the old edge did, and -1
  // when it runs back from the cut to the old start.
  int o1 = 0;
  if (b1 == cutVertex && a1 == s)
    o1 = 1;
  else if (a1 == cutVertex && b1 == s)
    o1 = -1;
  // The second piece is judged against the old end in the same way: 1 from the cut to the old end,
  // -1 from the old end to the cut.
  int o2 = 0;
  if (a2 == cutVertex && b2 == e)
    o2 = 1;
  else if (b2 == cutVertex && a2 == e)
    o2 = -1;
  if (o1 == 0 || o2 == 0)
  {
    Print("\n**** Error in UpdatePositionOnCut : Orientations not found ****\n");
    return E_UNEXPECTED;
  }

  // Compared in the old edge's abscissa, so it must come before _Abscissa is converted below.
  // Outside the tolerance an existing vertex is kept.
  if (std::fabs(a - cutAbscissa) <= tolerance)
    _Vertex = cutVertex;
  const double l1 = first->GetLengthOnTess();
  const double l2 = second->GetLengthOnTess();
  const bool positive = _EdgeUse->IsPositive() != 0;
  VyrQelTopEdge* piece = nullptr;
  int orientation = 0;
  // The reference abscissa, not the position's own, picks the piece, so a position lying on the
  // cut can be sent to either side. A reference equal to the cut picks the first piece.
  if (referenceAbscissa > cutAbscissa)
  {
    piece = second;
    orientation = o2;
    // With a = 9, l1 = 4 and l2 = 6, a piece with the old direction gives 5 and a reversed one
    // gives 6 - 5 = 1. The clamp absorbs small length differences, and the max keeps its upper
    // bound from falling below 0.
    _Abscissa = std::clamp(o2 > 0 ? a - l1 : l2 - (a - l1), 0.0, std::max(l2, 0.0));
  }
  else
  {
    piece = first;
    orientation = o1;
    // With a = 3 and l1 = 4, the same direction gives 3 and a reversed piece gives 1.
    _Abscissa = std::clamp(o1 > 0 ? a : l1 - a, 0.0, std::max(l1, 0.0));
  }
  _Edge = piece;
  _SegmentIndex = 0;
  _Cached = 0;

  VyrQelTopEdgeUseIterator uses(piece, 0, nullptr);
  VyrQelTopEdgeUse* firstUse = uses.Next();
  if (!firstUse)
    return VYR_FAIL("the piece has no use");
  // A reversed piece needs a use of the opposite sense to stay on the same side. The sense was
  // read from the old use before this assignment replaces it.
  _EdgeUse = KeepsSide(firstUse, positive, orientation) ? firstUse : uses.Next();
  return S_OK;
}

// Moves a position from one of two edges with common ends onto the edge they became. The two
// sources must no longer be external while the merged edge is, so this runs after the merge. The
// failure returns come before the first write to the position.
HRESULT VyrQelTopPositionOnArea::UpdatePositionOnEdgeMerge(VyrQelTopEdge* first, VyrQelTopEdge* second,
                                                           VyrQelTopEdge* merged, double tolerance)
{
  if (!_EdgeUse || !_Edge || !first || !second || first->IsExternal() || second->IsExternal() || !merged ||
      !merged->IsExternal() || (_Edge != first && _Edge != second))
    return E_UNEXPECTED;
  VyrQelTopVertex* m0 = nullptr;
  VyrQelTopVertex* m1 = nullptr;
  VyrQelTopVertex* a1 = nullptr;
  VyrQelTopVertex* b1 = nullptr;
  VyrQelTopVertex* a2 = nullptr;
  VyrQelTopVertex* b2 = nullptr;
  merged->GetCurrentVertices(m0, m1);
  first->GetCurrentVertices(a1, b1);
  second->GetCurrentVertices(a2, b2);
  const auto isEnd = [&](const VyrQelTopVertex* v) { return v == m0 || v == m1; };
  if (!m0 || !m1 || !a1 || !b1 || !a2 || !b2 || !isEnd(a1) || !isEnd(b1) || !isEnd(a2) || !isEnd(b2))
    return VYR_FAIL("the merged edges do not share the merged edge's ends");

  int o1 = 0;
  int o2 = 0;
  // With distinct ends, comparing them in order gives each source edge's direction against the
  // merged edge. A closed merged edge offers no such order, so tangents at mid-length are compared
  // instead.
  if (m0 != m1)
  {
    o1 = a1 == m0 && b1 == m1 ? 1 : (a1 == m1 && b1 == m0 ? -1 : 0);
    o2 = a2 == m0 && b2 == m1 ? 1 : (a2 == m1 && b2 == m0 ? -1 : 0);
  }
  else
  {
    const double lm = merged->GetLengthOnTess();
    double reference[3];
    if (SUCCEEDED(merged->GetTangentOnTess(0.5 * lm, reference, kTangentWindow * lm, 0)))
    {
      o1 = SenseByTangents(first, reference);
      o2 = SenseByTangents(second, reference);
    }
  }
  if (o1 == 0 || o2 == 0)
    return VYR_FAIL("the sense of a merged edge is unknown");

  // Both orientations must be known, but only that of the edge holding the position is used for
  // the conversion.
  const int o = _Edge == first ? o1 : o2;
  const double lk = _Edge->GetLengthOnTess();
  const double lm = merged->GetLengthOnTess();
  const double a = _Abscissa;
  // A position at a vertex goes to the matching end: with o = -1, one at the old start lands at
  // lm. Otherwise the abscissa is scaled: a = 2 on length 10 becomes 1 on length 5, or 4 when
  // reversed. A source edge no longer than the tolerance has no usable ratio, so the middle is
  // taken.
  double abscissa = 0.0;
  if (_Vertex)
    abscissa = (a < 0.5 * lk) == (o > 0) ? 0.0 : lm;
  else if (lk > tolerance)
    abscissa = o > 0 ? a * lm / lk : lm - a * lm / lk;
  else
    abscissa = 0.5 * lm;
  _Abscissa = std::clamp(abscissa, 0.0, std::max(lm, 0.0));

  const bool positive = _EdgeUse->IsPositive() != 0;
  VyrQelTopEdgeUse* kept = nullptr;
  VyrQelTopEdgeUseIterator uses(merged, 0, nullptr);
  // Stops at the first use on the position's old side. If none matches, _EdgeUse becomes null.
  for (VyrQelTopEdgeUse* use = uses.Next(); use && !kept; use = uses.Next())
    if (KeepsSide(use, positive, o))
      kept = use;
  _EdgeUse = kept;
  _Edge = merged;
  _SegmentIndex = 0;
  _Cached = 0;
  return S_OK;
}
namespace
{
// The current vertex of a vertex, or the vertex itself when it has none.
VyrQelTopVertex* Current(VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* current = vertex ? vertex->GetCurrentVertex() : nullptr;
  return current ? current : vertex;
}
}  // namespace

// Shared last step of the collapse and vertex merge updates. The double param must hold the edge's
// length before the edit, since it is the length that _Abscissa was measured on. Both callers
// check _Edge first, as it is used here without a test.
HRESULT VyrQelTopPositionOnArea::RescaleOntoVertex(VyrQelTopVertex* w, double tolerance)
{
  // Without a saved length no rescaling is possible, so at most the vertex is refreshed, and
  // S_FALSE tells the caller that the abscissa was left alone.
  if (_ParamKind != DoubleParam)
  {
    if (_Vertex)
      _Vertex = Current(_Vertex);
    return S_FALSE;
  }
  const double length = _Edge->GetLengthOnTess();
  const double saved = _Param.asDouble;
  if (_Vertex)
  {
    // The nearer end on the old length decides: with a saved length of 10, abscissa 0 stays at 0
    // and abscissa 10 goes to the new length.
    _Abscissa = 0.5 * saved > _Abscissa ? 0.0 : length;
    if (_Vertex->GetCurrentVertex() == w)
      _Vertex = w;
  }
  else
    _Abscissa = saved > tolerance ? _Abscissa * length / saved : 0.5 * length;
  // For a position without a vertex, abscissa 4 on a saved length of 10 has just become 2 on a new
  // length of 5. A saved length within tolerance gives the middle. The old segment and coordinates
  // are stale in each case.
  _SegmentIndex = 0;
  _Cached = 0;
  // The saved length is used up here, so a second call returns S_FALSE instead of scaling the
  // abscissa twice.
  _Param.asDouble = 0.0;
  _ParamKind = NoParam;
  return S_OK;
}

// Runs after the collapse, when the current ends of the collapsed edge are one vertex w. To have
// the abscissa rescaled, the old length must have been stored with SetParamAsDouble beforehand.
HRESULT VyrQelTopPositionOnArea::UpdatePositionOnEdgeCollapse(VyrQelTopEdge* collapsed, double tolerance)
{
  if (!_Edge || !collapsed || collapsed->IsExternal() || !collapsed->IsCollapsed())
    return E_UNEXPECTED;
  VyrQelTopVertex* w = nullptr;
  VyrQelTopVertex* other = nullptr;
  collapsed->GetCurrentVertices(w, other);
  if (!w || w != other)
    return VYR_FAIL("the collapsed edge does not close on one vertex");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  // An edge that does not touch w is not affected, so its position, and any saved param, stay as
  // they are.
  if (start != w && end != w)
    return S_OK;
  return RescaleOntoVertex(w, tolerance);
}

HRESULT VyrQelTopPositionOnArea::UpdatePositionOnVertexMerge(VyrQelTopVertex* first, VyrQelTopVertex* second,
                                                             double tolerance)
{
  if (!_Edge || !_EdgeUse || !first || !second || first->IsExternal() || second->IsExternal())
    return E_UNEXPECTED;
  // Both vertices must have been replaced by the same active, external child, which proves that
  // they were merged with each other.
  VyrQelTopVertex* w = first->GetHChild();
  if (!w || w != second->GetHChild() || !w->IsExternal() || !w->IsActive())
    return E_UNEXPECTED;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  _Edge->GetCurrentVertices(start, end);
  // Unlike the collapse update, an edge that does not end at the merged vertex is refused here.
  if (start != w && end != w)
    return E_UNEXPECTED;
  return RescaleOntoVertex(w, tolerance);
}

// First half of a pair: it saves the position's coordinates while the old edges still exist, and
// UpdatePositionOnVertexInactivation later projects them onto the joined edge. Positions on other
// edges are left alone.
HRESULT VyrQelTopPositionOnArea::UpdatePositionBeforeVertexInactivation(VyrQelTopEdge* first, VyrQelTopEdge* second,
                                                                        VyrQelTopVertex* vertex)
{
  if (!first || !second || !vertex || !_Edge)
    return E_UNEXPECTED;
  if (_Edge != first && _Edge != second)
    return S_OK;
  // The end of an edge opposite to v, or null when v is not one of its ends.
  const auto otherEnd = [](const VyrQelTopEdge* edge, const VyrQelTopVertex* v) -> VyrQelTopVertex* {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    return v == start ? end : (v == end ? start : nullptr);
  };
  if (_Vertex && _Vertex != vertex)
  {
    VyrQelTopVertex* o1 = otherEnd(first, _Vertex);
    VyrQelTopVertex* o2 = otherEnd(second, _Vertex);
    // Both edges run between the position's vertex and the same opposite vertex, so together they
    // form a loop.
    if (o1 && o1 == o2)
    {
      // The joined edge will be closed at the position's vertex: keep a point just inside the old
      // edge, so that the update after the edit knows from which side it came.
      const VyrQelTessCurve* curve = _Edge->GetCurveOnSupport();
      if (!curve)
        return E_UNEXPECTED;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      _Edge->GetCurrentVertices(start, end);
      const double length = _Edge->GetLengthOnTess();
      // On an edge of length 10 the saved point lies at 1 when the vertex is the start and at 9
      // when it is the end. _Abscissa itself is not changed.
      const double at = _Vertex == start ? kInsideOldEdge * length : (1.0 - kInsideOldEdge) * length;
      int segment = 0;
      curve->GetCoorOnTess(at, segment, _Coordinates);
      _SegmentIndex = 0;
      _Cached = 1;
      return S_OK;
    }
  }
  // Coordinates already cached are kept; otherwise they are computed at the current abscissa, with
  // the stored segment index passed in and its updated value kept.
  if (_EdgeUse && !_Cached)
    if (const VyrQelTessCurve* curve = _EdgeUse->GetEdge() ? _EdgeUse->GetEdge()->GetCurveOnSupport() : nullptr)
    {
      int segment = _SegmentIndex;
      curve->GetCoorOnTess(_Abscissa, segment, _Coordinates);
      _SegmentIndex = segment;
      _Cached = 1;
    }
  return S_OK;
}

// Second half of the pair. The old abscissa means nothing on the joined edge, so the place is
// found again by projecting the cached coordinates, and the call fails when nothing was cached.
HRESULT VyrQelTopPositionOnArea::UpdatePositionOnVertexInactivation(VyrQelTopEdge* first, VyrQelTopEdge* second,
                                                                    VyrQelTopVertex* vertex,
                                                                    VyrQelTopEdgeWire* joined, double)
{
  if (!first || !second || !vertex || !joined || !_Edge || !_EdgeUse)
    return E_UNEXPECTED;
  if (_Edge != first && _Edge != second)
    return S_OK;
  if (!_Cached)
    return VYR_FAIL("the position has no cached place on its edge");
  const VyrQelTessCurve* curve = joined->GetCurveOnSupport();
  if (!curve || !_Edge->GetCurveOnSupport())
    return E_UNEXPECTED;
  VyrQelTopVertex* j0 = nullptr;
  VyrQelTopVertex* j1 = nullptr;
  joined->GetCurrentVertices(j0, j1);
  if (!j0 || !j1)
    return VYR_FAIL("the joined edge lacks a current vertex");
  const double lj = joined->GetLengthOnTess();

  double closest[3];
  double projected = 0.0;
  double away = 0.0;
  curve->ClosestPoint(_Coordinates, closest, projected, away);
  double abscissa = projected;
  // On a closed joined edge the vertex sits at both 0 and lj, and the saved point just inside
  // tells which one is meant: with lj = 20, a projection at 1 gives 0 and one at 19 gives 20.
  if (j0 == j1 && _Vertex == j0)
    abscissa = lj - projected > projected ? 0.0 : lj;
  _Abscissa = std::clamp(abscissa, 0.0, std::max(lj, 0.0));
  // The inactivated vertex is no longer an end, so the position becomes an interior point of the
  // joined edge.
  if (_Vertex && (_Vertex == vertex || _Vertex->GetCurrentVertex() == vertex))
    _Vertex = nullptr;
  _SegmentIndex = 0;
  _Cached = 0;

  if (_Edge != joined)
  {
    // An old edge with at most one component is followed through its own use, a composite one
    // through the first parent of its use. The current use of that result belongs to the position
    // from now on.
    const VyrQelTopEdgeUse* inner = _Edge->GetNumberOfComponents() <= 1 ? _EdgeUse : _EdgeUse->GetParentAt(0);
    if (!inner)
    {
      Print("\n**** Error in UpdatePositionOnVertexInactivation : InternalEdgeUse not found ****\n");
      return VYR_FAIL("the inner edge use is not found");
    }
    _EdgeUse = inner->GetCurrentEdgeUse();
  }
  _Edge = joined;
  return S_OK;
}

// The slot holds one value at a time, and _ParamKind records which type was stored last. The
// double kind is also the one that RescaleOntoVertex reads and clears.
void VyrQelTopPositionOnArea::SetParamAsDouble(double value)
{
  _Param.asDouble = value;
  _ParamKind = DoubleParam;
}

void VyrQelTopPositionOnArea::SetParamAsInt(std::int64_t value)
{
  _Param.asInt = value;
  _ParamKind = IntegerParam;
}

// Only the address is stored; neither overwriting nor ClearParam frees what it points to.
void VyrQelTopPositionOnArea::SetParamAsPtr(void* value)
{
  _Param.asPtr = value;
  _ParamKind = PointerParam;
}

// Reading with the wrong kind logs an error and returns 0.0, which looks the same as a stored 0.0.
double VyrQelTopPositionOnArea::GetParamAsDouble() const
{
  if (_ParamKind == DoubleParam)
    return _Param.asDouble;
  VYR_QEL_LOG_ERROR("\"Invalid read of Double\"", E_FAIL);
  return 0.0;
}

std::int64_t VyrQelTopPositionOnArea::GetParamAsInt() const
{
  if (_ParamKind == IntegerParam)
    return _Param.asInt;
  VYR_QEL_LOG_ERROR("\"Invalid read of Int\"", E_FAIL);
  return 0;
}

void* VyrQelTopPositionOnArea::GetParamAsPtr() const
{
  if (_ParamKind == PointerParam)
    return _Param.asPtr;
  VYR_QEL_LOG_ERROR("\"Invalid read of Pointer\"", E_FAIL);
  return nullptr;
}

void VyrQelTopPositionOnArea::ClearParam()
{
  _Param.asInt = 0;
  _ParamKind = NoParam;
}

void VyrQelTopPositionOnArea::SetFixed(int bits)
{
  // The two low bits replace each other, while other bits accumulate: state 0x5 with bits 0x2
  // becomes 0x6. Passing 0 changes nothing.
  constexpr int kPinBits = 0x1 | 0x2;
  if (bits & kPinBits)
    _FixState &= ~kPinBits;
  _FixState |= bits;
}

int VyrQelTopPositionOnArea::IsFixed(int mask, bool useVertex) const
{
  // A position at a vertex counts as fixed whatever the mask. Otherwise the matching bits come
  // back, so state 0x6 with mask 0x2 gives 2: test for nonzero, not for 1.
  if (useVertex && _Vertex)
    return 1;
  return _FixState & mask;
}

void VyrQelTopPositionOnArea::Invalidate()
{
  // Drops only what is derived from the abscissa; edge, vertex and abscissa stay.
  _SegmentIndex = 0;
  _Cached = 0;
}
