// The angles and alignments of edges at a vertex: tangents and plane normals, the vertices in a box
// ahead, the aligned and prolonging edges, projected angles, the lens test of a domain and the
// direct path between two vertices.
#include "VyrQelTopMath.h"

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelGrid.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopAreaOperOnEdge.h"
#include "VyrQelTopAreaSimplificationCriteria.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopSplitStep.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrSysLogAbend.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

namespace
{
// Judges how edges continue, meet and enclose space, mostly from tessellation tangents and from
// lengths scaled by a mesh size. SearchProlongEdge takes the straightest edge at a vertex and,
// when there is none, turns to GetAlignedEdge, which draws candidates from GetVerticesInBox and
// ranks their edges with GetAngleBetween2Edges. GetProjectedEdgesAngle combines GetEdgeTangent
// with the normal from GetProjectionPlaneNormal, itself the mean of the two from
// GetEdgePlaneNormals. IsALens and IsDirectPath stand apart from these chains. The functions
// returning a double use -1.0 for no answer, so callers must test for it before using the value as
// an angle or a distance.
constexpr double kEps = 2.220446049250313e-16;
constexpr double kShortTangent = 1e-6;
constexpr double kBoxAhead = 0.9;                         // of the size: the box centre ahead of the vertex
const double kCos15 = std::cos(std::numbers::pi / 12.0);  // aligned within 15 degrees
constexpr double kToDegrees = 180.0 / std::numbers::pi;
// Both bounds are exclusive: 80.5 degrees counts as square, 80.0 does not.
constexpr double kSquareLow = 80.0;   // degrees: a crossing edge stands square to both edges
constexpr double kSquareHigh = 100.0;
constexpr double kAngleTolerance = 1e-6;
constexpr double kLensOpening = std::numbers::pi / 4.0;  // the widest angle at a lens tip
constexpr double kLensLengthRatio = 2.0;
constexpr double kLensLongRatio = 1.5;
constexpr double kLensTriangleRatio = 0.6;
constexpr double kLensTriangleSizes = 2.5;
constexpr double kLensFarSizes = 3.0;
constexpr double kCommonEdgeRatio = 1.5;
constexpr double kFlatFaces = 180.0;     // degrees between faces
constexpr double kFoldedFaces = 120.0;   // farther from flat than this, the faces are measured again
constexpr double kRightAngle = 90.0;

// Debug traces of the lens and alignment tests, written only while the topology prints.
template <class... Args>
void Trace(const char* format, Args... args)
{
  // The arguments are evaluated at the call even when nothing is printed, so they must be valid
  // and free of side effects.
  if (VyrQelTopPrint::Get() && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

bool IsActiveExternal(const VyrQelTopologicalObject* object)
{
  return object && object->HasStatus(Mask(VyrQelTopStatus::Active) | Mask(VyrQelTopStatus::External));
}

// The tangent of edge at one of its current vertices, in the edge's sense; false when it cannot be
// computed.
bool TangentAt(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex, double step, double tangent[3])
{
  return SUCCEEDED(edge->GetTangentOnTess(vertex, tangent, step, 0));
}

void Negate(double v[3])
{
  for (int i = 0; i < 3; ++i)
    v[i] = -v[i];
}

// The end of edge other than vertex, among its current vertices.
VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // A closed edge gives back vertex itself, and a vertex that ends neither side gives the start,
  // so callers pass a vertex known to lie on the edge.
  return start == vertex ? end : start;
}

// The largest distance from the inner points of from to the curve onto; at once a distance above
// far when far > 0. -1.0 without inner point.
double LargestInnerDistance(const double* points, int count, const VyrQelTessCurve& onto, double far)
{
  double largest = -1.0;
  // The first and last points are skipped because the two sides of a lens share their tips, where
  // the distance says nothing about the gap.
  for (int i = 1; i + 1 < count; ++i)
  {
    double closest[3];
    double s = 0.0;
    double d = 0.0;
    onto.ClosestPoint(points + 3 * i, closest, s, d);
    if (d > largest)
    {
      largest = d;
      // Once past far the exact maximum no longer matters, so the remaining projections are saved.
      // The value returned is then only the first one found above far, not the largest.
      if (far > 0.0 && largest > far)
        return largest;
    }
  }
  return largest;
}
}  // namespace

// Gives the direction in which the edge would carry on beyond the vertex. The tessellation tangent
// follows the edge's own sense, so it already points outward at the end and is turned round at the
// start: an edge running along +x gives (1,0,0) at its end and (-1,0,0) at its start. The tangent
// is sampled with a step of a tenth of size.
HRESULT VyrQelTopMath::GetEdgeTangent(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, double size,
                                      double tangent[])
{
  if (!edge || !vertex)
    return E_INVALIDARG;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end || (vertex != start && vertex != end))
    return VYR_FAIL("the vertex does not end the edge");
  // A tangent that could not be computed is no direction: the caller hears of the failure
  // rather than receiving a zero vector as an answer.
  const HRESULT computed = edge->GetTangentOnTess(vertex, tangent, size / 10.0, 0);
  if (FAILED(computed))
    return computed;
  // Pointing out of the edge through the vertex.
  const bool reverse = vertex == start || VyrMathVector(tangent).Norm() < kShortTangent;
  if (reverse)
    for (int i = 0; i < 3; ++i)
      tangent[i] = -tangent[i];
  return S_OK;
}

// Takes the normals of the first two uses of the edge, in iterator order, so an edge with a single
// use fails. A closed edge is refused, since its one vertex would not tell which end is meant. On
// failure firstNormal may already have been written.
HRESULT VyrQelTopMath::GetEdgePlaneNormals(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, double firstNormal[],
                                           double secondNormal[])
{
  if (!edge || !vertex || !firstNormal || !secondNormal)
    return E_INVALIDARG;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end || start == end || (vertex != start && vertex != end))
    return E_INVALIDARG;
  VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
  for (double* normal : {firstNormal, secondNormal})
  {
    const VyrQelTopEdgeUse* use = uses.Next();
    // The squared length is compared with kEps, so a normal shorter than about 1.5e-8 counts as
    // missing.
    if (!use || FAILED(use->GetNormalOnTess(vertex, normal, nullptr)) ||
        VyrMathVector(normal).SquareNorm() < kEps)
      return VYR_FAIL("an edge use gives no normal at the vertex");
  }
  return S_OK;
}

// Measures the deviation from a straight continuation, in radians: 0 when the second edge prolongs
// the first, pi when it doubles back. This is the opposite sense to the angle SearchProlongEdge
// gets from the vertex, where the largest value is the straightest. The two vertices may differ,
// which lets GetAlignedEdge compare edges across a gap.
double VyrQelTopMath::GetAngleBetween2Edges(VyrQelTopEdge* firstEdge, VyrQelTopVertex* firstVertex,
                                            VyrQelTopEdge* secondEdge, VyrQelTopVertex* secondVertex,
                                            double distance)
{
  if (!firstEdge || !firstVertex || !secondEdge || !secondVertex)
    return -1.0;
  // At which end of its edge each vertex lies: 0 at the start, 1 at the end.
  const auto endOf = [](const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex) {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    // The start is tested first, so a closed edge always counts as being at its start.
    if (vertex == start)
      return 0;
    return vertex == end ? 1 : -1;
  };
  const int firstEnd = endOf(firstEdge, firstVertex);
  const int secondEnd = endOf(secondEdge, secondVertex);
  if (firstEnd < 0 || secondEnd < 0)
    return -1.0;
  double t1[3];
  double t2[3];
  const auto unknown = [](const VyrQelTopEdge* edge) {
    // Adding 1.0 makes any length too small to change 1.0 count as zero. Such a degenerate edge
    // gets pi, the worst deviation, while a tangent that fails on an edge of real length gives
    // -1.0.
    return edge->GetLengthOnTess() + 1.0 == 1.0 ? std::numbers::pi : -1.0;
  };
  if (FAILED(firstEdge->GetTangentOnTess(firstVertex, t1, distance, 0)))
    return unknown(firstEdge);
  if (FAILED(secondEdge->GetTangentOnTess(secondVertex, t2, distance, 0)))
    return unknown(secondEdge);
  double d = VyrMathVector(t1) * VyrMathVector(t2);
  // Tangents follow each edge's sense, so they agree on a straight line only when one edge arrives
  // and the other leaves. Two edges both starting at the vertex and running along +x and -x have a
  // product of -1; the sign change makes it 1, hence an angle of 0.
  if (firstEnd == secondEnd)
    d = -d;
  // Rounding can push the product of two unit vectors slightly beyond 1, where acos would return
  // NaN.
  return std::acos(std::clamp(d, -1.0, 1.0));
}

// Collects the vertices that lie both in an axis-aligned box ahead of vertex and within a cone
// around direction. The direction must have unit length, since it is used undivided both to place
// the box and as one side of the cosine. The list is emptied first, even when the call then fails.
HRESULT VyrQelTopMath::GetVerticesInBox(VyrQelTopVertex* vertex, const double direction[], double cosLimit,
                                        double size, VyrQelListOfTopologicalObject& vertices)
{
  vertices.RemoveAll();
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  if (!IsActiveExternal(vertex) || !manager || size < kEps)
    return E_FAIL;
  double p[3];
  vertex->GetCurrentCoor(p);
  double box[6];
  for (int i = 0; i < 3; ++i)
  {
    // The half side is size but the centre lies only 0.9 size ahead, so the box reaches slightly
    // behind the vertex. With the vertex at the origin, direction +x and size 10, x runs from -1
    // to 19 and y and z from -10 to 10.
    const double centre = p[i] + kBoxAhead * size * direction[i];
    box[i] = centre - size;
    box[i + 3] = centre + size;
  }
  const auto inBox = [&box](const double q[3]) {
    for (int i = 0; i < 3; ++i)
      if (q[i] < box[i] || q[i] > box[i + 3])
        return false;
    return true;
  };

  std::vector<VyrQelTopVertex*> candidates;
  // The grid only narrows the search. Its objects go through the same status, box and cone tests
  // as the full walk over the manager's vertices, which is used when there is no grid.
  if (VyrQelGrid* grid = manager->GetGrid())
  {
    int count = 0;
    void** objects = nullptr;
    grid->GetNeighborObjects(box, count, objects);
    for (int i = 0; i < count; ++i)
      candidates.push_back(static_cast<VyrQelTopVertex*>(objects[i]));
    // The array handed out by the grid belongs to this caller and is released with free; the
    // vertices it points to are not.
    std::free(objects);
  }
  else
    for (VyrQelTopVertex* each = manager->GetFirstVertex(); each; each = each->GetNext())
      candidates.push_back(each);

  const VyrMathVector towards(direction);
  for (VyrQelTopVertex* w : candidates)
  {
    if (!w || w == vertex || !IsActiveExternal(w))
      continue;
    double q[3];
    w->GetCurrentCoor(q);
    const VyrMathVector pq = VyrMathVector(q) - VyrMathVector(p);
    const double gap = pq.Norm();
    // A vertex at the same place as the given one has no direction, and the test on gap comes
    // before the division that would otherwise be by zero.
    if (!inBox(q) || gap + 1.0 == 1.0 || (pq * (1.0 / gap)) * towards <= cosLimit)
      continue;
    vertices.Append(w);
  }

  // Of two retained vertices joined by an edge, the nearer one stays.
  std::vector<VyrQelTopologicalObject*> removed;
  const auto isRetained = [&vertices](const VyrQelTopologicalObject* v) {
    for (const VyrQelTopologicalObject* each : vertices)
      if (each == v)
        return true;
    return false;
  };
  for (VyrQelTopVertex* w : VyrTyped<VyrQelTopVertex>(vertices))
  {
    VyrQelListOfTopologicalObject edges;
    w->GetConnected(VyrQelTopologicalDimension::Edge, edges, 3, 0);
    for (const VyrQelTopEdge* edge : VyrTyped<const VyrQelTopEdge>(edges))
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (!start || !end)
        continue;
      VyrQelTopVertex* other = start == w ? end : start;
      if (other == w || !isRetained(other))
        continue;
      double qw[3];
      double qo[3];
      w->GetCurrentCoor(qw);
      other->GetCurrentCoor(qo);
      // Removal is only noted here, so that the list being walked stays intact and each pair is
      // judged against the full set. With vertices at distances 1, 2 and 3 joined in a row, the
      // second goes because of the first and the third because of the second, leaving only the
      // nearest.
      removed.push_back(VyrMathPoint(p).DistanceTo(qo) > VyrMathPoint(p).DistanceTo(qw)
                            ? static_cast<VyrQelTopologicalObject*>(other)
                            : w);
    }
  }
  for (VyrQelTopologicalObject* gone : removed)
    for (int i = vertices.Size() - 1; i >= 0; --i)
      if (vertices.GetFastAt(i) == gone)
        vertices.RemovePosition(i + 1);
  return S_OK;
}

// Looks beyond the end of edge for another edge that carries on in the same direction without
// having to touch it. S_OK does not mean that one was found: a closed edge or an empty
// neighbourhood leaves both results null, so callers must test foundEdge.
HRESULT VyrQelTopMath::GetAlignedEdge(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, double size,
                                      VyrQelTopVertex*& foundVertex, VyrQelTopEdge*& foundEdge)
{
  foundVertex = nullptr;
  foundEdge = nullptr;
  if (!vertex || !edge)
    return VYR_FAIL("no vertex or edge is given");
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end || (vertex != start && vertex != end))
    return VYR_FAIL("the vertex does not end the edge");
  if (start == end)
    return S_OK;

  // The direction in which the edge runs out through the vertex.
  double t[3] = {0.0, 0.0, 0.0};
  edge->GetTangentOnTess(vertex, t, size / 10.0, 0);
  if (vertex == start)
    Negate(t);
  VyrQelListOfTopologicalObject candidates;
  if (FAILED(GetVerticesInBox(vertex, t, kCos15, size, candidates)))
    return VYR_FAIL("the vertices in the box beyond the edge could not be found");

  double p[3];
  vertex->GetCurrentCoor(p);
  double best = DBL_MAX;
  for (VyrQelTopVertex* w : VyrTyped<VyrQelTopVertex>(candidates))
  {
    double q[3];
    w->GetCurrentCoor(q);
    const VyrMathVector pq = VyrMathVector(q) - VyrMathVector(p);
    const double gap = pq.Norm();
    if (gap + 1.0 == 1.0 || (pq * (1.0 / gap)) * VyrMathVector(t) < kCos15)
      continue;
    VyrQelListOfTopologicalObject edges;
    w->GetConnected(VyrQelTopologicalDimension::Edge, edges, 3, 0);
    for (VyrQelTopEdge* f : VyrTyped<VyrQelTopEdge>(edges))
    {
      VyrQelTopVertex* fs = nullptr;
      VyrQelTopVertex* fe = nullptr;
      f->GetCurrentVertices(fs, fe);
      if (!fs || !fe || fs == fe)
        continue;
      // The cosine folds the special values into a rejection: -1.0 gives about 0.54 and pi gives
      // -1, both below the 0.966 of 15 degrees. An edge leading from the candidate back to the
      // vertex also comes out near -1, so only edges running onward are kept.
      const double k = std::cos(GetAngleBetween2Edges(edge, vertex, f, w, size / 5.0));
      if (1.0 - k < best && k > kCos15)
      {
        best = 1.0 - k;
        foundEdge = f;
        foundVertex = w;
      }
    }
  }
  return S_OK;
}

// Adds to result the next edge or edges of a chain that arrives at vertex through edge. The list
// work is scratch space and is overwritten, while result is only appended to and also serves as
// the record of edges already taken. The deviation limit is in radians; nothing is reported when
// no continuation exists.
void VyrQelTopMath::SearchProlongEdge(VyrQelTopVertex* vertex, VyrQelTopEdge* edge, int connectionMode,
                                      double angleDeviation, VyrQelListOfTopologicalObject& work,
                                      VyrQelListOfTopologicalObject& result)
{
  VyrQelTopManager* manager = vertex ? vertex->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!edge || !specifications)
    return;
  work.RemoveAll();
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, work, connectionMode, 0);
  const auto inResult = [&result](const VyrQelTopologicalObject* object) {
    for (const VyrQelTopologicalObject* each : result)
      if (each == object)
        return true;
    return false;
  };

  // The straightest continuations: the largest angles at the vertex.
  VyrQelTopEdge* best = nullptr;
  VyrQelTopEdge* second = nullptr;
  double bestAngle = -1.0;
  double secondAngle = -1.0;
  for (VyrQelTopEdge* f : VyrTyped<VyrQelTopEdge>(work))
  {
    // Skipping edges already in result keeps a chain from turning back on itself or going round a
    // loop for ever.
    if (!f || f == edge || !f->IsExternal() || inResult(f) || !(f->GetLengthOnTess() > 0.0))
      continue;
    const double a = vertex->GetAngle(f, edge, -1.0, 0, 0, 0);
    // The angle here is near pi for a straight continuation, so an edge must exceed angleDeviation
    // to qualify. The test for -1.0 drops unknown angles even if the limit is negative.
    if (a == -1.0 || a <= angleDeviation)
      continue;
    if (a > bestAngle)
    {
      // The former best moves down to second before it is replaced, so the two largest angles are
      // kept in one pass whatever the order of the edges.
      second = best;
      secondAngle = bestAngle;
      best = f;
      bestAngle = a;
    }
    else if (a > secondAngle)
    {
      second = f;
      secondAngle = a;
    }
  }

  if (best)
  {
    if (second && second != best)
    {
      Trace(">>>>>>>>>>>>>> VyrQelTopMath:: 2 solution < 2degree ecart : edgeMaxAngle=%u, edgeMaxAnglePrev=%u, "
            "AngleDeviation=%f, angleMax=%f, angleMaxPrev=%f\n\n",
            best->GetTag(), second->GetTag(), angleDeviation * kToDegrees, bestAngle * kToDegrees,
            secondAngle * kToDegrees);
      // The edge that came before in the chain, at the far end, tells which of the two goes on.
      VyrQelTopVertex* far = OtherEnd(edge, vertex);
      VyrQelTopEdge* previous = nullptr;
      VyrQelListOfTopologicalObject atFar;
      if (far)
        far->GetConnected(VyrQelTopologicalDimension::Edge, atFar, connectionMode, 0);
      // The first edge at the far end that carries the current key is taken as the previous one,
      // so this choice depends on the marks set before the call. Without such an edge, the largest
      // angle decides.
      for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(atFar))
        if (object && object != edge && object->HasCurrentKey())
        {
          previous = object;
          break;
        }
      double tg[3];
      double t1[3];
      double t2[3];
      if (previous && TangentAt(previous, far, -1.0, tg) && TangentAt(best, vertex, -1.0, t1) &&
          TangentAt(second, vertex, -1.0, t2))
      {
        const auto firstVertexOf = [](const VyrQelTopEdge* e) {
          VyrQelTopVertex* s = nullptr;
          VyrQelTopVertex* t = nullptr;
          e->GetCurrentVertices(s, t);
          return std::pair{s, t};
        };
        // Tangents follow each edge's sense, so they are turned to the direction of travel: into
        // far for the previous edge, and away from vertex for the two candidates. Only then do
        // their products measure how well each goes on.
        if (firstVertexOf(previous).first == far)
          Negate(tg);
        if (firstVertexOf(best).second == vertex)
          Negate(t1);
        if (firstVertexOf(second).second == vertex)
          Negate(t2);
        const double d1 = std::clamp(VyrMathVector(t1) * VyrMathVector(tg), -1.0, 1.0);
        const double d2 = std::clamp(VyrMathVector(t2) * VyrMathVector(tg), -1.0, 1.0);
        // The runner-up wins only if it is within 15 degrees of the previous edge and straighter
        // than the best. With products 0.97 and 0.99 it is chosen; with 0.50 and 0.90 it is not,
        // as 0.90 is below 0.966.
        if (d2 > kCos15 && d2 > d1)
          best = second;
      }
    }
    result.Append(best);
    return;
  }

  // No continuation at the vertex: an edge aligned with this one a little ahead, across a fold no
  // sharper than the faces may bend.
  VyrQelTopVertex* w = nullptr;
  VyrQelTopEdge* f = nullptr;
  if (FAILED(GetAlignedEdge(vertex, edge, specifications->GetSimplificationSize(), w, f)) || !f || f->IsFree() ||
      !f->IsActive() || f->GetDegree(0) != 2)
    return;
  // The limit is in degrees: a curvature angle of 30 degrees gives 120, so the aligned edge is
  // dropped when its face angle is 100 and kept when it is 150.
  const double limit = specifications->GetMaxFaceCurvatureAngle() * kToDegrees + kRightAngle;
  // Outside support dimension 3 the angle starts at 0, which is 180 from flat and so always leads
  // to the measurement below. In dimension 3 only angles under 60 or over 300 do.
  double between = manager->GetSupportDimension() == 3 ? f->GetAngleBetweenFaces() * kToDegrees : 0.0;
  if (std::fabs(between - kFlatFaces) > kFoldedFaces)
  {
    double minimum = 0.0;
    double maximum = 0.0;
    VyrQelTopAreaSimplificationCriteria::ComputeAngleBetweenFaces(f, nullptr, nullptr, nullptr, minimum, maximum,
                                                                  between, 1, -1.0, 0);
  }
  if (limit > between)
    return;
  if (!w)
  {
    VYR_QEL_LOG_ERROR("\"Vertex not identified\"", E_FAIL);
    return;
  }
  double p[3];
  double q[3];
  vertex->GetCoor(p);
  w->GetCoor(q);
  VyrQelListOfTopologicalObject common;
  // The gap between the two vertices is bridged by their shortest external common edge, if it is
  // not too much of a detour: for vertices 10 apart, a length of 14 is accepted and 16 is not. The
  // bridge is appended before the aligned edge so that result stays in chain order, and the
  // aligned edge is added even without a bridge.
  vertex->GetCommonObjects(w, VyrQelTopologicalDimension::Edge, common, connectionMode, nullptr);
  VyrQelTopEdge* shortest = nullptr;
  for (VyrQelTopEdge* e : VyrTyped<VyrQelTopEdge>(common))
  {
    if (e && e->IsExternal() && (!shortest || e->GetLengthOnTess() < shortest->GetLengthOnTess()))
      shortest = e;
  }
  if (shortest && kCommonEdgeRatio * VyrMathPoint(p).DistanceTo(q) > shortest->GetLengthOnTess())
    result.Append(shortest);
  result.Append(f);
  w->SetCurrentKey();
}

// Finds, among the four edges at the vertex, one that is square to both given edges and averages
// the normals on its two sides. The mean is not scaled back to unit length: two unit normals at
// right angles give a length of about 0.71.
HRESULT VyrQelTopMath::GetProjectionPlaneNormal(VyrQelTopEdge* first, VyrQelTopEdge* second, VyrQelTopVertex* vertex,
                                                VyrQelTopAreaOperOnEdge* edgeOperator, double normal[])
{
  if (!first || !second || !vertex || !edgeOperator || !normal)
    return E_INVALIDARG;
  VyrQelListOfTopologicalObject edges;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 3, 0);
  if (edges.Size() != 4)
    return VYR_FAIL("the vertex does not join four edges");
  // The last edge square to both: the plane of the two edges lies across it.
  VyrQelTopEdge* across = nullptr;
  for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!candidate)
      return VYR_FAIL("an edge at the vertex is null");
    if (candidate == first || candidate == second)
      continue;
    const double withFirst = vertex->GetAngle(candidate, first, -1.0, 0, 0, 0) * kToDegrees;
    const double withSecond = vertex->GetAngle(candidate, second, -1.0, 0, 0, 0) * kToDegrees;
    double metric = -1.0;
    if (withFirst > kSquareLow && withFirst < kSquareHigh && withSecond > kSquareLow && withSecond < kSquareHigh &&
        edgeOperator->IsToTreat(second, metric, 0))
      across = candidate;
  }
  if (!across)
    return VYR_FAIL("no edge at the vertex lies square to both edges");
  double n1[3];
  double n2[3];
  if (FAILED(GetEdgePlaneNormals(across, vertex, n1, n2)))
    return VYR_FAIL("the square edge's plane normals could not be computed");
  (0.5 * (VyrMathVector(n1) + VyrMathVector(n2))).GetCoord(normal);
  return S_OK;
}

// Places one point beyond the vertex along each outgoing tangent and measures the angle they make
// at the vertex in the plane of the averaged normal. Both tangents point away from their own
// edges, and turning both round leaves the angle between the edges unchanged. A vertex of any
// degree but 4 is refused before any tangent is computed.
double VyrQelTopMath::GetProjectedEdgesAngle(VyrQelTopEdge* first, VyrQelTopEdge* second, VyrQelTopVertex* vertex,
                                             VyrQelTopAreaOperOnEdge* edgeOperator, double size)
{
  if (!first || !second || !vertex || !edgeOperator || vertex->GetDegree(0) != 4)
    return -1.0;
  double t1[3];
  double t2[3];
  if (FAILED(GetEdgeTangent(first, vertex, size, t1)) || FAILED(GetEdgeTangent(second, vertex, size, t2)))
    return -1.0;
  double p[3];
  vertex->GetCoor(p);
  double a[3];
  double b[3];
  (VyrMathVector(p) + VyrMathVector(t1)).GetCoord(a);
  (VyrMathVector(p) + VyrMathVector(t2)).GetCoord(b);
  double normal[3];
  if (FAILED(GetProjectionPlaneNormal(first, second, vertex, edgeOperator, normal)))
    return -1.0;
  return VyrQelMath::GetAngle(p, a, b, normal, kAngleTolerance);
}

// Returns how far apart the two sides of a two-edged domain lie, or -1.0 when it is not a lens.
// Zero is a valid answer, for sides that coincide, so callers must test the sign and not whether
// the value is zero. Cheap tests on topology, tip angles and lengths come before any distance is
// computed.
double VyrQelTopMath::IsALens(const VyrQelTopDomain* domain)
{
  VyrQelTopManager* manager = domain ? domain->GetTopManager() : nullptr;
  const VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!domain || !domain->IsActive() || !manager || !manager->GetTessSupport() || !specifications ||
      !(specifications->GetMaxSize() > 0.0))
    return -1.0;
  const double size = specifications->GetMaxSize();

  // One active contour of two different edges.
  const VyrQelTopDomainContour* contour = nullptr;
  int active = 0;
  for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    if (const VyrQelTopDomainContour* each = domain->GetDomainContour(i); each && each->IsActive())
    {
      contour = each;
      ++active;
    }
  // The contour pointer is set only when an active one was counted, so the count must be tested
  // before it is used.
  if (active != 1 || contour->GetNumberOfComponents() != 2)
    return -1.0;
  VyrQelTopEdge* e1 = contour->GetComponentAt(0) ? contour->GetComponentAt(0)->GetEdge() : nullptr;
  VyrQelTopEdge* e2 = contour->GetComponentAt(1) ? contour->GetComponentAt(1)->GetEdge() : nullptr;
  if (!e1 || !e2 || e1 == e2)
    return -1.0;
  VyrQelTopVertex* a = nullptr;
  VyrQelTopVertex* b = nullptr;
  e1->GetCurrentVertices(a, b);
  if (!a || !b || a == b)
  {
    Trace("vtxd =%p, vtxf=%p\n", static_cast<void*>(a), static_cast<void*>(b));
    Trace("Invalid lens vertices in domain : %u\n", domain->GetTag());
    return -1.0;
  }

  Trace("\n Etude de la lentille dans le domaine %u, size = %f\n", domain->GetTag(), size);
  Trace("----------------------------------------------------\n");
  const double atA = a->GetAngle(e1, e2, -1.0, 0, 0, 0);
  const double atB = b->GetAngle(e1, e2, -1.0, 0, 0, 0);
  if (atA == -1.0 || atB == -1.0)
  {
    Trace("Invalid angle1\n");
    return -1.0;
  }
  const double widest = std::max(atA, atB);
  Trace(">>>> angle max entre les deux edges : angleMax=%f degree \n", widest * kToDegrees);
  // The wider tip decides: angles of 20 and 50 degrees rule the lens out, as 50 is above 45.
  if (widest > kLensOpening)
    return -1.0;

  const VyrQelTessCurve* c1 = e1->GetCurveOnSupport();
  const VyrQelTessCurve* c2 = e2->GetCurveOnSupport();
  if (!c1 || !c2)
    return -1.0;
  const double l1 = e1->GetLengthOnTess();
  const double l2 = e2->GetLengthOnTess();
  if (l1 + 1.0 == 1.0 || l2 + 1.0 == 1.0)
  {
    VYR_QEL_LOG_ERROR("\" null length for one edge\"", E_FAIL);
    return -1.0;
  }
  const bool firstLonger = l1 >= l2;
  const VyrQelTessCurve& longer = firstLonger ? *c1 : *c2;
  const VyrQelTessCurve& shorter = firstLonger ? *c2 : *c1;
  const double lMax = std::max(l1, l2);
  const double lMin = std::min(l1, l2);
  double* longPoints = nullptr;
  double* shortPoints = nullptr;
  const int nLong = longer.GetCompactedCoordinates(longPoints, nullptr);
  const int nShort = shorter.GetCompactedCoordinates(shortPoints, nullptr);
  // The point arrays become the caller's to delete, so they are taken over before the first test
  // that can return.
  const std::unique_ptr<double[]> ownLong(longPoints);
  const std::unique_ptr<double[]> ownShort(shortPoints);
  if (!longPoints || !shortPoints)
    return -1.0;
  if (nLong < 2 || nShort < 2)
  {
    VYR_QEL_LOG_ERROR("\"Nbpoints < 2 for on tessCurve\"", E_FAIL);
    return -1.0;
  }
  // Two straight segments between the same tips coincide, so the gap is zero without any
  // measurement.
  if (nLong == 2 && nShort == 2)
  {
    Trace("deux edges avec deux points\n");
    return 0.0;
  }
  if (lMax / lMin > kLensLengthRatio)
    return -1.0;
  if (lMax > kLensLongRatio * lMin)
    Trace("len1/len2=%f (>0.5) : len1=%f, len2=%f\n", lMax / lMin, lMax, lMin);
  else
    Trace("len1/len2=%f, len1=%f, len2=%f\n", lMax / lMin, lMax, lMin);

  const double* longFirst = longPoints;
  const double* longLast = longPoints + 3 * (nLong - 1);
  const double chord = VyrMathPoint(longFirst).DistanceTo(longLast);
  // The chord between the tips over the shorter side is close to 1 for flat sides and falls as
  // they bulge.
  const double ratio = chord / lMin;
  if (ratio > 0.5)
    Trace("\ndist=%f, ratio > 0.5  : ratio = %f\n", chord, ratio);
  else
    Trace("\n dist=%f, ratio = %f\n", chord, ratio);

  // With size 10, a chord of 18 and sides of 20 and 24, the ratio is 0.9 and 24 is below 25, so
  // the triangles are used. A longer side of 26 would go to the projections instead.
  if (ratio > kLensTriangleRatio && lMax < kLensTriangleSizes * size)
  {
    // A flat lens: the heights of the triangles from its tips to the middles of its sides.
    Trace("ratio=%f, calcul de triangle : nbPoints1=%d, nbPoints2=%d\n", ratio, nLong, nShort);
    double m1[3];
    double m2[3];
    int segment = 0;
    longer.GetCoorOnTess(0.5 * lMax, segment, m1);
    segment = 0;
    shorter.GetCoorOnTess(0.5 * lMin, segment, m2);
    if (lMax < size || lMin < size)
      Trace("longueur de cote < MinSize\n");
    Trace("CooM1 = %f, %f, %f\n", m1[0], m1[1], m1[2]);
    Trace("CooM2 = %f, %f, %f\n", m2[0], m2[1], m2[2]);
    const double h1 = VyrQelMath::ComputeMinTriangleHeight(longFirst, m1, m2);
    Trace("h1 = %f\n", h1);
    if (h1 < 0.0)
    {
      VYR_QEL_LOG_ERROR("\"calcul de triangle impossible\"", E_FAIL);
      return -1.0;
    }
    const double h2 = VyrQelMath::ComputeMinTriangleHeight(longLast, m1, m2);
    Trace("h2 = %f\n", h2);
    if (h2 < 0.0)
    {
      VyrSysLogAbend("Calcul de triangle impossible");
      return -1.0;
    }
    return std::max(h1, h2);
  }

  Trace("calcul par projection nbPoints1=%d,nbPoints2=%d \n\n", nLong, nShort);
  const double far = kLensFarSizes * size;
  // Distances are taken both ways because the points of one side may all lie near the other while
  // the reverse is not true.
  const double m1 = LargestInnerDistance(longPoints, nLong, shorter, far);
  if (m1 > far)
    return m1;
  const double m2 = LargestInnerDistance(shortPoints, nShort, longer, far);
  if (m2 > far)
    return m2;
  // A side with only two points contributes -1.0, but both sides cannot be so here, so the other
  // side's distance prevails and the result is not mistaken for a refusal.
  return std::max(m1, m2);
}

// Follows the path on the support from first to second and tells whether it arrives without
// crossing an edge that counts as active or external. The contents of point depend on the outcome:
// the second vertex for an uncrossed path, otherwise the place where an edge is crossed. It can
// also be left untouched, so the caller should not rely on it without an initial value.
bool VyrQelTopMath::IsDirectPath(VyrQelTopVertex* first, VyrQelTopVertex* second, double point[], double tolerance)
{
  if (!first || !second)
    return false;
  VyrQelTessCurve* path = first->GetPointOnSupport()->ComputeSymetricPath(second->GetPointOnSupport(), nullptr);
  if (!path)
    return false;
  auto* chain = new VyrQelTopSplitStep(first, second, path);
  // The chain owns its later steps and one reference on the curve of each.
  const auto deleteChain = [&chain] {
    chain->RemoveSteps();
    if (VyrQelTessCurve* curve = chain->GetCurve())
      curve->Release();
    // The curve pointer is cleared after its reference is given up, so that the step is not
    // deleted while still pointing to it.
    chain->SetCurve(nullptr);
    delete chain;
    chain = nullptr;
  };
  // The chain starts as one step holding the whole path; the validation comes before the walk
  // because the number of steps and the crossed edges are read from it afterwards.
  chain->ValidatePathInDomains(tolerance, 0);

  bool direct = false;
  const VyrQelTopSplitStep* stopped = nullptr;
  const int steps = chain->GetNbSteps();
  const VyrQelTopSplitStep* step = chain;
  for (int i = 0; i < steps && step; ++i, step = step->GetNext())
  {
    if (!step->GetNext())
    {
      // This comparison must be made before the chain is deleted, which also resets the pointer it
      // uses.
      const bool firstStep = step == chain;
      deleteChain();
      if (firstStep)
      {
        second->GetCoor(point);
        return true;
      }
      VYR_QEL_LOG_ERROR("\" Bad configuration VyrQelTopMath::IsDirectPath\"", E_FAIL);
      return false;
    }
    const VyrQelTopEdge* crossed = step->GetCrossedEdge();
    // The crossed edge is tested before the arrival below, so a path that crosses such an edge
    // just before the second vertex is still not direct.
    if (crossed && IsActiveExternal(crossed))
    {
      stopped = step;
      break;
    }
    const VyrQelTopSplitStep* next = step->GetNext();
    // A last step that has a vertex but no curve marks the arrival. If an edge was crossed on the
    // way into it, the path is still direct and point receives the crossing.
    if (!next->GetNext() && next->GetVertex() && !next->GetCurve())
    {
      direct = true;
      stopped = crossed ? step : nullptr;
      break;
    }
  }
  // The crossing is read while the chain still exists, since the stopped step belongs to it.
  // Without a curve on the crossed edge there is no point to give, and the path is reported as not
  // direct.
  if (stopped)
  {
    const VyrQelTessCurve* curve = stopped->GetCrossedEdge()->GetCurveOnSupport();
    if (curve)
    {
      int segment = 0;
      curve->GetCoorOnTess(stopped->GetAbscissa(), segment, point);
    }
    else
      direct = false;
  }
  deleteChain();
  return direct;
}
