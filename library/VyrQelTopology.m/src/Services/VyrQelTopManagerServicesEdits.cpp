// The edits and searches of the manager services: a loop of edges cut into pieces at given vertices
// and edges, a straight dummy edge between two vertices of one face, and the external edge closest
// to an external vertex.

#include "VyrIQelTopology.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cfloat>
#include <cstring>

namespace
{
// Without an installed _Print object nothing is written, so the edits below can trace without
// testing for it themselves.
void Print(const char* format, auto... values)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

// The edge at index with its orientation and current vertices in the wire's sense; null for a
// missing, unoriented, vertex-less or marked edge.
VyrQelTopEdge* UsableEdge(const VyrQelTopWire& wire, int index, VyrQelTopVertex*& first, VyrQelTopVertex*& second)
{
  int orientation = 0;
  VyrQelTopEdge* edge = wire.GetEdge(index, &orientation);
  // Cut edges and edges already walked carry the same mark, so this one test leaves out both. On a
  // null answer first and second keep their former values.
  if (!edge || orientation == 0 || edge->HasCurrentKey())
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return nullptr;
  // A negative orientation swaps the ends: an edge stored from P to Q is walked from Q to P, which
  // gives first = Q and second = P.
  first = orientation > 0 ? start : end;
  second = orientation > 0 ? end : start;
  return edge;
}

// The edges from the start edge on, in the walking sense, up to the first that ends at a cut.
VyrQelTopWire* WalkPiece(const VyrQelTopWire& wire, int startIndex, int step)
{
  const int count = wire.GetNbEdge();
  VyrQelListOfTopologicalObject piece(1);
  int index = startIndex;
  // The index wraps in both directions: with 4 edges, a forward step from 3 gives (3 + 1 + 4) % 4
  // = 0 and a backward step from 0 gives 3. The visit count bounds the loop to one turn if no cut
  // is reached.
  for (int visited = 0; visited < count && piece.Size() < count; ++visited, index = (index + step + count) % count)
  {
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    VyrQelTopEdge* edge = UsableEdge(wire, index, first, second);
    if (!edge)
      continue;
    piece.Append(edge);
    edge->SetCurrentKey();
    VyrQelTopVertex* far = step > 0 ? second : first;
    // The test comes after the append, so a piece includes the edge that ends at the cut. A single
    // edge between two cuts is a piece of its own.
    if (far->HasCurrentKey())
      break;
  }
  // Nothing is allocated for an empty walk, as happens when an earlier walk has marked the
  // remaining edges. Otherwise the new wire is left to whoever receives the pieces.
  if (piece.Size() == 0)
    return nullptr;
  auto* result = new VyrQelTopWire(static_cast<VyrQelTopEdge*>(piece.GetFastAt(0)), piece.Size(), 1);
  for (int i = 1; i < piece.Size(); ++i)
    result->AddEdge(static_cast<VyrQelTopEdge*>(piece.GetFastAt(i)), 0);
  return result;
}
}  // namespace

HRESULT VyrQelTopManagerServices::DisAssembleWire(VyrQelTopManager* manager, VyrQelTopWire* wire,
                                                  VyrQelListOfTopologicalObject* cuts, int direction,
                                                  VyrQelTopVertex* vertices[2], VyrQelTopWire* pieces[2])
{
  pieces[0] = pieces[1] = nullptr;
  if (!manager || !wire || !cuts || !vertices || direction < -1 || direction > 1 || cuts->Size() < 1)
    return E_INVALIDARG;
  for (const VyrQelTopologicalObject* object : *cuts)
    if (object && object->GetDimension() != VyrQelTopologicalDimension::Vertex &&
        object->GetDimension() != VyrQelTopologicalDimension::Edge)
      return VYR_FAIL("a cut is neither a vertex nor an edge");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  if (!start || start != end)
    return E_INVALIDARG;

  // Both keys are held until the function returns. The marks of the first walk must still be
  // readable in the second, or the two pieces would share edges.
  const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
  const VyrQelTopKeyReservation vertexKey(manager, VyrQelTopologicalDimension::Vertex);
  for (VyrQelTopologicalObject* object : *cuts)
  {
    if (!object)
      continue;
    object->SetCurrentKey();
    // Marking the ends of a cut edge makes the walks stop on either side of it, while the mark on
    // the edge itself keeps it out of both pieces.
    if (object->GetDimension() == VyrQelTopologicalDimension::Edge)
    {
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      static_cast<VyrQelTopEdge*>(object)->GetCurrentVertices(first, second);
      for (VyrQelTopVertex* vertex : {first, second})
        if (vertex)
          vertex->SetCurrentKey();
    }
  }

  // The start edge: the first whose end on the walking side is one of the given vertices.
  int startIndex = -1;
  for (int i = 0; i < wire->GetNbEdge() && startIndex < 0; ++i)
  {
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    if (!UsableEdge(*wire, i, first, second))
      continue;
    // The side depends on the direction. In a wire AB, BC, CD, DA cut at the given vertices A and
    // C, direction 1 starts at AB, whose first vertex is A, while direction -1 starts at BC, whose
    // second vertex is C, and walks back over AB to A.
    VyrQelTopVertex* candidate = direction == -1 ? second : first;
    if (candidate->HasCurrentKey() && (candidate == vertices[0] || candidate == vertices[1]))
      startIndex = i;
  }
  // The answer is a success with two null pieces when no usable edge starts at a given vertex that
  // is also marked as a cut.
  if (startIndex < 0)
    return S_OK;

  int stored = 0;
  if (VyrQelTopWire* piece = WalkPiece(*wire, startIndex, direction == -1 ? -1 : 1))
    pieces[stored++] = piece;
  // Only direction 0 asks for the other side. The start edge is already marked, so this walk
  // effectively begins with the edge before it.
  if (direction == 0)
    if (VyrQelTopWire* piece = WalkPiece(*wire, startIndex, -1))
      pieces[stored++] = piece;
  return S_OK;
}

VyrQelTopEdge* VyrQelTopManagerServices::CreateDummyEdgeBetweenVertices(VyrQelTopVertex* first, VyrQelTopVertex* second,
                                                                        VyrQelTopFace* face)
{
  if (!first || !second)
    return nullptr;
  VyrQelTopManager* manager = first->GetTopManager();
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  if (!modifier)
    return nullptr;

  // The search accepts exactly one match; with no common face, or a second one, the choice would
  // be open and null is returned.
  if (!face)
  {
    VyrQelListOfTopologicalObject firstFaces(1);
    VyrQelListOfTopologicalObject secondFaces(1);
    first->GetConnected(VyrQelTopologicalDimension::Face, firstFaces, 0, 0);
    second->GetConnected(VyrQelTopologicalDimension::Face, secondFaces, 0, 0);
    for (VyrQelTopFace* candidate : VyrTyped<VyrQelTopFace>(firstFaces))
    {
      if (!candidate || !secondFaces.Contains(candidate))
        continue;
      if (face)
        return nullptr;  // more than one common face
      face = candidate;
    }
    if (!face)
      return nullptr;
  }

  VyrQelListOfTopologicalObject common(1);
  first->GetCommonObjects(second, VyrQelTopologicalDimension::Domain, common, 0, nullptr);
  VyrQelTopDomain* domain = nullptr;
  for (VyrQelTopDomain* candidate : VyrTyped<VyrQelTopDomain>(common))
  {
    // The new edge needs a domain that both vertices share, that is active and that IsIn accepts
    // for the face; the first such domain in the list is taken.
    if (candidate && candidate->IsActive() && candidate->IsIn(face) >= 0)
    {
      domain = candidate;
      break;
    }
  }
  if (!domain)
    return nullptr;

  double points[6];
  first->GetCoor(points);
  second->GetCoor(points + 3);
  auto* curve = new VyrQelTessCurve(2, points, 1, nullptr);
  VyrQelTopEdge* edge = nullptr;
  const HRESULT created = modifier->CreateEdgeOnFace(first, second, face, domain, curve, nullptr, edge);
  // The local reference to the curve ends here on both paths, ahead of the early return for a
  // failed creation.
  curve->Release();
  if (FAILED(created) || !edge)
  {
    Print("Fail to create dummy edge for merge of vertices (%u, %u)\n", first->GetTag(), second->GetTag());
    return nullptr;
  }
  Print("Dummy edge created %u (l=%f) betwwen vertices (%u, %u)\n", edge->GetTag(), edge->GetLengthOnTess(),
        first->GetTag(), second->GetTag());
  if (FAILED(modifier->ActivateEdge(edge, 0)))
    Print("Fail to activate dummy edge for merge of vertices (%u, %u)\n", first->GetTag(), second->GetTag());
  return edge;
}

// This is a linear search over the external edges of the live curve projections, with the best
// distance so far as the shrinking limit. No match is still S_OK: edge stays null, distance stays
// DBL_MAX and point is not written, so callers test edge first.
HRESULT VyrQelTopManagerServices::ClosestPointOnEdge(VyrQelTopManager* manager, VyrQelTopVertexExternal* vertex,
                                                     double maxDistance, double point[3], double& distance,
                                                     VyrQelTopEdgeExternal*& edge)
{
  distance = DBL_MAX;
  edge = nullptr;
  if (!manager || !vertex)
    return E_INVALIDARG;
  double xyz[3];
  vertex->GetCoor(xyz);
  const VyrMathPoint at(xyz[0], xyz[1], xyz[2]);
  // Starting from maxDistance makes the limit exclusive: an edge at exactly that distance is not
  // found, and a limit of 0 finds nothing.
  double best = maxDistance;
  double bestPoint[3] = {0.0, 0.0, 0.0};
  VyrQelTopEdgeExternal* bestEdge = nullptr;
  for (VyrQelTopProjectCurve* projection = manager->GetFirstCurveProjection(); projection;
       projection = projection->GetNext())
  {
    if (projection->IsDead())
      continue;
    for (VyrQelTopEdgeExternal* external : VyrTyped<VyrQelTopEdgeExternal>(projection->Edges()))
    {
      if (!external || external->IsExplicit())
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      external->GetVertices(start, end);
      const VyrQelTessCurve* curve = external->GetGeomTessellation();
      // Edges that start or end at the vertex itself are left out, since they would win with a
      // distance of zero.
      if (!start || !end || start == vertex || end == vertex || !curve)
        continue;
      VyrMathBox box;
      curve->Get3DBoundingBox(box);
      // The box encloses the curve, so the curve cannot be closer than its box. With a best of
      // 3.0, a box 3.5 away is dropped without the costlier projection onto the curve.
      if (box.DistanceTo(at) >= best)
        continue;
      double closest[3];
      double abscissa = 0.0;
      double gap = 0.0;
      curve->ClosestPoint(xyz, closest, abscissa, gap);
      // The comparison is strict, so of two edges at the same distance the one met first stays.
      // Distance, point and edge are replaced together and always describe the same hit.
      if (gap < best)
      {
        best = gap;
        std::memcpy(bestPoint, closest, sizeof(closest));
        bestEdge = external;
      }
    }
  }
  // This holds only if some edge has lowered best. With a limit of 5.0 and gaps of 4.0 and 3.0,
  // the second edge is returned with distance 3.0.
  if (maxDistance > best)
  {
    distance = best;
    std::memcpy(point, bestPoint, sizeof(bestPoint));
    edge = bestEdge;
  }
  return S_OK;
}
