// The seam-weld side of the project-curve specification. Once every specification is applied, the
// extremity vertices of each weld wire stay in the topology and are constrained, so that the
// simplification and the meshers keep a node at each end of the weld. The weld's rows of elements
// need room: the topology edges inside the band they will cover are handed to the feature
// interactions, or removed (VyrEQelTopologySpecProjectCurveWeldRoom.cpp).
#include "VyrEQelTopologySpecProjectCurve.h"

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelStSeedData.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopFeatureInteractions.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopSeamWeld.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWeldRowsLocal.h"
#include "VyrQelTopWire.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

using namespace VyrQelTopWeldRowsLocal;

namespace
{
// Measured along the edge wire from each of its ends: with a mesh size of 10, an extremity has to
// lie at least 3 from both ends to be activated whatever those ends are.
constexpr double kKeepDistanceRatio = 0.3;   // of the mesh size: an extremity this far inside a wire edge is activated
constexpr double kShortEdgeRatio = 0.001;    // of the scale: shorter active edges do not hold an extremity
// Tolerance handed to the edge cuts and to the creation of the joining edges, so all the topology
// changes of one reconnection work to the same precision.
constexpr double kReconnectTolerance = 0.001;   // of the mesh size
constexpr double kReconnectEndRatio = 1e-8;     // of the mesh size
// Keeps a cut from leaving a sliver of weld edge: with a mesh size of 10, a node closer than 1 to
// the end of its weld edge is moved onto that end.
constexpr double kReconnectSnapRatio = 0.1;     // of the mesh size
// About the cosine of 30 degrees: a dangling edge is reconnected only if its tangent at the vertex
// lies within that angle of the direction from the weld to the vertex.
constexpr double kReconnectAcrossCosine = 0.866;
// Above 1 so that the intermediate point of the new connection falls just past the rows: a height
// of 5 places it 5.5 from the weld.
constexpr double kRowOffsetFactor = 1.1;        // of the rows' height

}  // namespace

// Gathers the weld's extremities, one by one or in pairs, then treats each by its state. One that
// could be inactivated is constrained if its two edges qualify, one absorbed in an edge wire is
// first activated if no lasting node is near, and one already active is constrained directly. A
// missing manager, modifier, support or specification is an error, but a weld whose extremities
// cannot be computed is not.
HRESULT VyrEQelTopologySpecProjectCurve::ConstrainSeamWeldExtremities(const VyrListPtrVyrCell& edges,
                                                                      const VyrQelListOfPath& paths, int mode,
                                                                      bool multipleProjection)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!manager || !modifier || !support || !specs)
    return E_FAIL;
  double meshSize = 0.0, minSize = 0.0, maxSize = 0.0;
  specs->GetMeshSizes(meshSize, minSize, maxSize);
  const double keep = kKeepDistanceRatio * meshSize;
  const double shortest = kShortEdgeRatio * VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());

  VyrQelTopSeamWeld weld;
  VyrListPtrVyrCell cells = edges;
  VyrQelListOfPath cellPaths = paths;
  VYR_TRY(weld.Initialize(manager, cells, cellPaths, mode));

  VyrQelListOfTopologicalObject vertices;
  bool oneByOne = false;
  if (multipleProjection)
  {
    unsigned char multiple = 0;
    // The multiple-projection list counts only if the call succeeds, raises its flag and returns
    // vertices. Otherwise the ordinary extremities are computed, after emptying whatever this call
    // left in the list.
    oneByOne = SUCCEEDED(weld.ComputeExtremityVerticesForMultipleProjection(vertices, multiple)) && multiple &&
               !vertices.IsEmpty();
  }
  if (!oneByOne)
  {
    vertices.RemoveAll();
    if (FAILED(weld.ComputeExtremityVertices(vertices)))
      return S_OK;
  }

  auto constrain = [&](VyrQelTopVertex* vertex, const char* format) {
    modifier->StreamConstraintState(vertex, 1);
    if (VyrTrace* print = Print())
      print->TraPrint(format, vertex->GetTag());
  };
  // The ordinary list is read as consecutive pairs, entries 0 and 1, then 2 and 3, while the
  // multiple-projection list is read singly. With an odd count the last vertex has no partner and
  // second stays null.
  const int step = oneByOne ? 1 : 2;
  for (int g = 0; g < vertices.Size(); g += step)
  {
    auto* first = static_cast<VyrQelTopVertex*>(vertices.GetAt(g));
    VyrQelTopVertex* second = step == 2 && g + 1 < vertices.Size() ? static_cast<VyrQelTopVertex*>(vertices.GetAt(g + 1)) : nullptr;
    // A pair made of one and the same vertex has no two distinct ends to hold, so nothing is
    // constrained for it.
    if (step == 2 && first == second)
      continue;
    for (VyrQelTopVertex* vertex : {first, second})
    {
      if (!vertex)
        continue;
      // Such a vertex is still active but could be merged away. It is constrained only between two
      // external edges with the same constraint state, neither shorter than the limit, and is
      // otherwise left as it is. Either way the activation below does not concern it.
      if (IsInactivable(vertex))
      {
        VyrQelTopEdge* a = nullptr;
        VyrQelTopEdge* b = nullptr;
        VyrQelTopOperInactivateVertex::GetActiveEdges(vertex, a, b);
        const int external = static_cast<int>(VyrQelTopEdgeKind::External);
        if (a && b && a->IsEdgeType(external) && b->IsEdgeType(external) && a->IsConstraint() == b->IsConstraint() &&
            a->GetLengthOnTess() >= shortest && b->GetLengthOnTess() >= shortest)
          constrain(vertex, "VyrEQelTopologySpecProjectCurve::ConstrainSeamWeldExtremities I: vertex = %u \n");
        continue;
      }
      if (vertex->IsInWire())
      {
        VyrQelTopEdgeWire* wire = vertex->GetCurrentEdgeWire();
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        if (wire)
          wire->GetCurrentVertices(start, end);
        if (!wire || !start || !end)
          continue;
        // The vertex's distance from the wire's start is the summed length of the components
        // before the one that begins at it. Orientation tells which end of a component comes first
        // along the wire, so a reversed component is matched by its c1.
        double position = -1.0, walked = 0.0;
        for (int c = 0; c < wire->GetNumberOfComponents(); ++c)
        {
          VyrQelTopEdge* component = nullptr;
          VyrQelTopVertex* c0 = nullptr;
          VyrQelTopVertex* c1 = nullptr;
          int orientation = 1;
          if (FAILED(wire->GetComponentAt(c, component, c0, c1, orientation)) || !component)
            continue;
          if ((orientation == 1 ? c0 : c1) == vertex)
          {
            position = walked;
            break;
          }
          walked += component->GetLengthOnTess();
        }
        const double length = wire->GetLengthOnTess();
        bool activate = false;
        // Near an end of the wire, the vertex is activated only if that end could itself be
        // inactivated and so does not guarantee a node. With keep at 3 and a length of 20,
        // position 8 activates at once, position 1 needs an inactivable start and position 18 an
        // inactivable end. On a wire of length 5, position 2.5 is near both ends and needs both
        // inactivable.
        if (position >= keep)
          activate = position <= length - keep || IsInactivable(end);
        else
          activate = IsInactivable(start) && (position <= length - keep || IsInactivable(end));
        if (!activate)
          continue;
        VyrQelTopEdge* e1 = nullptr;
        VyrQelTopEdge* e2 = nullptr;
        modifier->ActivateVertex(vertex, e1, e2);
      }
      // The state is read again after the activation, so a vertex that is still inside a wire does
      // not get constrained. Active vertices that were never in a wire also arrive here.
      if (vertex->IsActive() && !vertex->IsInWire())
        constrain(vertex, "VyrEQelTopologySpecProjectCurve::ConstrainSeamWeldExtremities A: vertex = %u \n");
    }
  }
  return S_OK;
}

// Builds the weld's wires and runs the feature interactions over them with the row heights. The
// returned status is that of the wire computation alone; if the interactions cannot be initialized
// they are simply not run.
HRESULT VyrEQelTopologySpecProjectCurve::ComputeFeatureInteractions(const VyrListPtrVyrCell& edges,
                                                                    const VyrQelListOfPath& paths, double,
                                                                    const double heights[3], VyrQelStSeedData& seed)
{
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopGlobalSpecifications* specs = manager ? manager->GetMeshSpecs() : nullptr;
  if (!manager || !algorithms || !specs)
    return E_FAIL;
  double meshSize = 0.0, minSize = 0.0, maxSize = 0.0;
  specs->GetMeshSizes(meshSize, minSize, maxSize);
  VyrQelTopSeamWeld weld;
  VyrListPtrVyrCell cells = edges;
  VyrQelListOfPath cellPaths = paths;
  VYR_TRY(weld.Initialize(manager, cells, cellPaths, 1));
  WeldWires wires;
  const HRESULT computed = weld.ComputeWires(wires.wires, wires.vertices);
  if (SUCCEEDED(computed))
  {
    // Heights that are zero or negative mean no row and are dropped, so {5, 0, 3} is passed on as
    // two rows, 5 and 3.
    std::vector<double> rows;
    for (int i = 0; i < 3; ++i)
      if (heights[i] > 0.0)
        rows.push_back(heights[i]);
    // Receives pointers to the weld, the seed and the row heights. Being declared after the weld
    // and the heights, it is destroyed before them; keep that order.
    VyrQelTopFeatureInteractions interactions(algorithms);
    if (SUCCEEDED(interactions.Initialize(wires.wires, static_cast<int>(rows.size()), rows.data(), &weld, &seed,
                                          kRowReachRatio * meshSize)))
      interactions.Run();
  }
  return computed;
}

// Joins the dangling ends left by the removal of edges back to the weld, at the weld's own nodes.
// A first pass only reads the topology and records where to cut; a second pass cuts and creates
// the edges. Keeping them apart means that each choice is made on the curve and nodes as they were
// before any cut. The angle is in radians, since it is compared with results of acos.
HRESULT VyrEQelTopologySpecProjectCurve::ReconnectedVertices(VyrQelTopWire* wire, VyrQelTessCurve* curve,
                                                             VyrQelTopSeamWeld& weld,
                                                             VyrQelListOfTopologicalObject& vertices, double angle,
                                                             double meshSize, double height, VyrQelStSeedData& seed)
{
  if (!wire || !curve)
    return E_INVALIDARG;
  if (vertices.IsEmpty())
    return S_OK;
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  VyrQelTopModifier* modifier = algorithms ? algorithms->GetModifier() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!manager || !support || !modifier)
    return VYR_FAIL("no topology manager, tessellated support or modifier");
  if (wire->GetNbEdge() == 0)
    return VYR_FAIL("the wire has no edge");
  const double tolerance = kReconnectTolerance * meshSize;
  const double endTolerance = kReconnectEndRatio * meshSize;
  const double snap = kReconnectSnapRatio * meshSize;

  // The weld's nodes on its curve.
  VyrQelArrayOfPtr objects;
  for (int i = 0; i < wire->GetNbEdge(); ++i)
    objects.Append(wire->GetEdges().GetAt(i));
  int count = 0;
  double* points = nullptr;
  // The nodes come back in an array that this method must release with delete[], including on the
  // early return. Having no nodes leaves nothing to connect to and is not an error.
  if (FAILED(weld.ComputeProjectionPoints(objects, 0, seed, 0, count, points, nullptr)) || !points || count == 0)
  {
    delete[] points;
    return S_OK;
  }
  const int n = curve->GetNumberOfPoints();
  double first[3], last[3];
  curve->GetCoordinatesAt(0, first);
  curve->GetCoordinatesAt(n - 1, last);
  // The curve counts as closed when its end points practically coincide, within 1e-7 for a mesh
  // size of 10. The last node is then dropped, so that the closing point is not counted twice.
  const bool closed = VyrMathPoint(first).DistanceTo(last) < endTolerance;
  if (closed)
    --count;
  double* parameters = nullptr;
  const double scale = VyrTolerance::ConvertScaleCategoryToScale(support->GetScale());
  const HRESULT projected = VyrQelTopSeamWeld::ProjectOnSupport(curve, closed ? 1 : 0, count, 0, scale, points,
                                                                parameters);
  delete[] points;
  if (FAILED(projected) || !parameters)
    return S_OK;
  // Copied into a vector so that the raw array can be released at once and no later exit has to
  // free it. The values are abscissas along the weld curve, comparable with t below.
  const std::vector<double> nodes(parameters, parameters + count);
  delete[] parameters;
  const double L = CurveLength(curve);

  // One planned reconnection. Both cut places are held as abscissas on ancestor edges, because
  // cuts made for earlier records may have replaced the edges seen when this one was planned. The
  // point is where the new connection passes beyond the rows.
  struct Reconnection
  {
    VyrQelTopVertex* vertex = nullptr;
    VyrQelTopEdge* edgeAncestor = nullptr;
    double edgeAbscissa = 0.0;
    VyrQelTopEdge* weldAncestor = nullptr;
    double weldAbscissa = 0.0;
    double point[3] = {0, 0, 0};
  };
  std::vector<Reconnection> records;
  for (int i = 0; i < vertices.Size(); ++i)
  {
    auto* vertex = static_cast<VyrQelTopVertex*>(vertices.GetAt(i));
    // Only a true loose end qualifies: active, not absorbed in an edge wire, and with a single
    // edge. Vertices that still have other edges after the removal need no reconnection.
    if (!vertex || !vertex->IsActive() || vertex->IsInWire() || vertex->GetDegree(0) != 1)
      continue;
    VyrQelListOfTopologicalObject connected;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, 1, 3);
    auto* edge = connected.Size() == 1 ? static_cast<VyrQelTopEdge*>(connected.GetAt(0)) : nullptr;
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    if (edge)
      edge->GetCurrentVertices(a, b);
    if (!edge || !a || !b || !edge->GetCurveOnSupport())
      continue;
    const double edgeLength = edge->GetLengthOnTess();
    const int k = VyrQelMath::ComputeNumberOfNode(edgeLength, meshSize);
    // The edge is walked in equal steps of about its own element size: 3 inner nodes on a length
    // of 40 give 4 steps of 10.
    const double step = edgeLength / (k + 1);
    double p[3], closest[3], t = 0.0, d = 0.0;
    vertex->GetCurrentCoor(p);
    curve->ClosestPoint(p, closest, t, d);
    // A vertex whose closest weld point is an end of the curve is left alone.
    if (t < endTolerance || t > L - endTolerance)
      continue;
    double u[3], Te[3];
    // The absolute value is needed because the tangent's sense follows the edge's orientation, not
    // the way out from the weld.
    if (!Unit(closest, p, u) || !TangentAt(edge, vertex, Te) ||
        std::fabs(VyrMathVector(u).Dot(Te)) < kReconnectAcrossCosine)
      continue;

    // The two node parameters around t, the nearer first.
    std::vector<double> candidates;
    for (std::size_t j = 0; j + 1 < nodes.size(); ++j)
      if (nodes[j] <= t && t <= nodes[j + 1])
      {
        // With nodes at 0, 10 and 20 and t at 13, the candidates are 10 and then 20. On a tie the
        // lower one comes first.
        const bool lowFirst = t - nodes[j] <= nodes[j + 1] - t;
        candidates = lowFirst ? std::vector<double>{nodes[j], nodes[j + 1]} : std::vector<double>{nodes[j + 1], nodes[j]};
        break;
      }
    if (candidates.empty())
    {
      // Here t lies outside the range of the nodes. On a closed weld it is in the stretch that
      // runs through the closing point, between the last node and the first, so those two are the
      // candidates. An open weld has no node on the far side and the vertex is skipped.
      if (!closed || nodes.empty())
        continue;
      candidates = t < nodes.front() ? std::vector<double>{nodes.back(), nodes.front()}
                                     : std::vector<double>{nodes.front(), nodes.back()};
    }
    const bool fromStart = a == vertex;
    // The second node is tried only when the first fails one of the tests below; the first that
    // passes is recorded and ends the loop, so a vertex visited here yields one record at most.
    for (double c : candidates)
    {
      VyrQelTopEdge* weldEdge = nullptr;
      double weldAbscissa = 0.0;
      if (FAILED(wire->GetAbscissa(c, weldEdge, weldAbscissa)) || !weldEdge)
        continue;
      const double weldLength = weldEdge->GetLengthOnTess();
      // Near an end, the nearer one: on a weld edge shorter than twice the snap both ends are near.
      const double toEnd = weldLength - weldAbscissa;
      // For example, with a snap of 1 on a weld edge 1.5 long, an abscissa of 0.9 is 0.6 from the
      // far end and becomes 1.5.
      if (std::min(weldAbscissa, toEnd) < snap)
        weldAbscissa = weldAbscissa <= toEnd ? 0.0 : weldLength;
      double before[3], after[3], D[3];
      int segment = 0;
      // The weld's direction at the node is the chord between points one step before and after it,
      // clamped to the curve's ends.
      curve->GetCoorOnTess(std::max(c - step, 0.0), segment, before);
      curve->GetCoorOnTess(std::min(c + step, L), segment, after);
      if (!Unit(before, after, D))
        continue;
      // The side of the weld the dangling edge lies on, on the face under the weld.
      VyrQel2DPointOnSupport best;
      double bestSide = -1.0, X[3] = {0, 0, 0};
      // The normal crossed with the weld direction lies in the face and points away from the weld,
      // so the face where it lines up best with u is the one carrying the dangling edge. With
      // normal (0,0,1), D (1,0,0) and u (0,-1,0), the product is (0,1,0), the side is 1 and the
      // sign turns X into (0,-1,0), towards the vertex.
      for (VyrQelTopEdgeUse* use = weldEdge->GetFirstUse(); use; use = use->GetNextRadial())
      {
        VyrQel2DPointOnSupport onUse;
        double normal[3];
        if (FAILED(weldEdge->PlacePointOnSupportFromUse(onUse, use, weldAbscissa)) || FAILED(onUse.EvalDirection(normal)))
          continue;
        const double cross[3] = {normal[1] * D[2] - normal[2] * D[1], normal[2] * D[0] - normal[0] * D[2],
                                 normal[0] * D[1] - normal[1] * D[0]};
        const double side = std::fabs(VyrMathVector(cross).Dot(u));
        if (side > bestSide)
        {
          bestSide = side;
          best = onUse;
          const double sign = VyrMathVector(cross).Dot(u) < 0.0 ? -1.0 : 1.0;
          for (int q = 0; q < 3; ++q)
            X[q] = sign * cross[q];
        }
      }
      // The side stays at -1 when no face gave both a point and a normal, and there is then
      // nothing to displace.
      if (bestSide < 0.0 || FAILED(VyrQelMath::Normalize(X)))
        continue;
      // The point is moved along the support rather than straight through space, so it follows a
      // curved face. N below is then the straight direction from the weld node to the displaced
      // point.
      best.Displace(X, kRowOffsetFactor * height, nullptr, VyrQelPointOnSupport::Geodesic);
      double P[3], K[3], N[3];
      best.GetCoordinates(P);
      curve->GetCoorOnTess(c, segment, K);
      if (!Unit(K, P, N))
        continue;
      // Walk the dangling edge from the vertex until it heads for the row's offset point.
      const double edgeLengthOnCurve = edge->GetLengthOnTess();
      bool found = false;
      double hit = 0.0;
      // Starts at the loose vertex and moves away from the weld, whichever way the edge is
      // oriented. The small margin keeps rounding from losing the last step: a length of 40 with
      // steps of 10 tests 0, 10, 20 and 30.
      for (double along = 0.0; along + step <= edgeLengthOnCurve + 1e-12; along += step)
      {
        const double abscissa = fromStart ? along : edgeLengthOnCurve - along;
        const double nextAbscissa = fromStart ? along + step : edgeLengthOnCurve - along - step;
        double e0[3], e1[3], w1[3], w2[3];
        edge->GetCurveOnSupport()->GetCoorOnTess(abscissa, segment, e0);
        edge->GetCurveOnSupport()->GetCoorOnTess(nextAbscissa, segment, e1);
        if (!Unit(P, e0, w1) || !Unit(e0, e1, w2))
          continue;
        // The future path runs from the weld node through P to e0 and on along the edge. a1 is its
        // bend at P and a2 its bend at e0, and the walk stops at the first sample where neither
        // exceeds the angle. The clamp keeps rounding from pushing a cosine past 1, where acos
        // gives no number.
        const double a1 = std::acos(std::clamp(VyrMathVector(N).Dot(w1), -1.0, 1.0));
        const double a2 = std::acos(std::clamp(VyrMathVector(w2).Dot(w1), -1.0, 1.0));
        if (a1 <= angle && a2 <= angle)
        {
          found = a1 < angle && a2 < angle;
          hit = abscissa;
          break;
        }
      }
      if (!found)
        continue;
      Reconnection record;
      record.vertex = vertex;
      VyrQelTopEdge* specEdge = nullptr;
      // Without an ancestor the edge stands for itself, so the second pass can resolve every
      // record in the same way.
      if (FAILED(edge->GetAncestorEdge(hit, record.edgeAncestor, record.edgeAbscissa, specEdge, 0, nullptr)) ||
          !record.edgeAncestor)
      {
        record.edgeAncestor = edge;
        record.edgeAbscissa = hit;
      }
      if (FAILED(weldEdge->GetAncestorEdge(weldAbscissa, record.weldAncestor, record.weldAbscissa, specEdge, 0,
                                           nullptr)) ||
          !record.weldAncestor)
      {
        record.weldAncestor = weldEdge;
        record.weldAbscissa = weldAbscissa;
      }
      std::copy(P, P + 3, record.point);
      records.push_back(record);
      break;
    }
  }

  for (const Reconnection& record : records)
  {
    VyrQelTopEdge* weldEdge = nullptr;
    VyrQelTopEdge* danglingEdge = nullptr;
    double weldAt = 0.0, edgeAt = 0.0;
    // Translates the recorded places into the edges that cover them now. A record whose weld edge
    // or dangling edge can no longer be found is skipped.
    record.weldAncestor->GetCurrentAbsc(record.weldAbscissa, weldEdge, weldAt);
    record.edgeAncestor->GetCurrentAbsc(record.edgeAbscissa, danglingEdge, edgeAt);
    if (!weldEdge || !danglingEdge)
      continue;
    VyrQelTopVertex* weldVertex = nullptr;
    VyrQelTopEdge* first = nullptr;
    VyrQelTopEdge* second = nullptr;
    int kind = 0;
    const double weldLength = weldEdge->GetLengthOnTess();
    // The cut position is a fraction of the edge's length, so 4 on an edge of 10 is 0.4; a zero
    // length gives 0 instead of a division by zero.
    modifier->CutEdgeOrBetter(weldEdge, weldLength > 0.0 ? weldAt / weldLength : 0.0, tolerance, weldVertex, first,
                              second, kind);
    if (!weldVertex)
      continue;
    VyrQelTopVertex* edgeVertex = nullptr;
    // Reset because they still hold the pieces of the weld edge, which must not be mistaken for
    // pieces of the dangling edge.
    first = second = nullptr;
    const double danglingLength = danglingEdge->GetLengthOnTess();
    modifier->CutEdgeOrBetter(danglingEdge, danglingLength > 0.0 ? edgeAt / danglingLength : 0.0, tolerance,
                              edgeVertex, first, second, kind);
    if (!edgeVertex)
      continue;
    // The piece of the dangling edge between the vertex and the cut goes; there is none when the cut
    // falls on the vertex itself (the cut then hands back the whole edge as its first piece).
    VyrQelTopEdge* piece = nullptr;
    if (edgeVertex == record.vertex)
      first = second = nullptr;
    for (VyrQelTopEdge* candidate : {first, second})
      if (candidate && (OtherEnd(candidate, record.vertex) != nullptr))
      {
        VyrQelTopVertex* v0 = nullptr;
        VyrQelTopVertex* v1 = nullptr;
        candidate->GetCurrentVertices(v0, v1);
        // Of the two pieces, the one that ends at the loose vertex is the stretch between it and
        // the cut; the other is kept.
        if (v0 == record.vertex || v1 == record.vertex)
          piece = candidate;
      }
    // No pieces, yet a cut vertex other than the loose one: the cut fell on the edge's far end, so
    // the whole edge is the stretch to remove.
    if (!piece && !first && !second && edgeVertex != record.vertex)
      piece = danglingEdge;
    // A dangling edge that already heads for the offset point from its vertex keeps all of itself:
    // the vertex is joined to the weld in the domain the edge lies in.
    VyrQelTopDomain* domain = nullptr;
    if (piece)
    {
      // Removing the piece also yields the domain in which the new edges are created, so it has to
      // come before their creation.
      modifier->InactivateEdge(piece, domain, 0, 1, nullptr);
      modifier->StreamConstraintState(piece, 0);
    }
    else if (edgeVertex == record.vertex && danglingEdge->GetFirstUse())
      domain = danglingEdge->GetFirstUse()->GetDomain();
    if (!domain)
      continue;
    // A single intermediate point: the connection goes from the weld vertex through the point
    // beyond the rows to the cut vertex, the path whose bends were checked in the first pass.
    VyrRawColl<double> coordinates{record.point[0], record.point[1], record.point[2]};
    VyrQelListOfTopologicalObject created;
    modifier->CreateEdgesFromVertices(weldVertex, edgeVertex, domain, coordinates, tolerance, created, nullptr);
    for (int i = 0; i < created.Size(); ++i)
      if (VyrTrace* print = Print())
        print->TraPrint("VyrEQelTopologySpecProjectCurve::ReconnectedVertices: edge = %u has been created \n",
                        created.GetAt(i) ? created.GetAt(i)->GetTag() : 0u);
  }
  return S_OK;
}
