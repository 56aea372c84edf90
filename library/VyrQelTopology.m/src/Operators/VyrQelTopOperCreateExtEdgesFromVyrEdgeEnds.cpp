// The ends of the external edges made from a CAD edge: their extremities located on the topology,
// and the tessellated curve updated to them.
#include "VyrQelTopOperCreateExtEdgesFromVyrEdge.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessSupport.h"
#include "VyrResult.h"

#include "VyrEdge.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelPath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "VyrVertex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Fraction of the mesh's maximum size within which a vertex made for another CAD vertex may still
// be considered: a maximum size of 10 gives a reach of 0.3.
constexpr double kReuseToleranceOfSize = 0.03;
// Multiplied by a caller's scale to give the distance under which two points count as one: a scale
// of 1 gives 0.001.
constexpr double kCoincidenceOfScale = 0.001;
// Cosine of about 45 degrees. A vertex seen from the curve's end within that angle of the curve's
// own direction counts as lying alongside the curve.
constexpr double kAlongCosine = 0.707;
// Cosine of about 8 degrees, the opening under which two consecutive segments count as folded.
constexpr double kFoldBackCosine = 0.99;
constexpr int kStepTopologyDefinition = 10;

VyrMathVector Point(const double* xyz) { return {xyz[0], xyz[1], xyz[2]}; }

double LengthOf(const VyrQelTessCurve* curve) { return curve->GetLength(curve->GetNumberOfPoints() - 1); }

VyrMathVector CurveEnd(const VyrQelTessCurve* curve, bool atEnd)
{
  double xyz[3];
  curve->GetCoordinatesAt(atEnd ? curve->GetNumberOfPoints() - 1 : 0, xyz);
  return Point(xyz);
}

VyrMathVector VertexPoint(const VyrQelTopVertex* vertex)
{
  double xyz[3];
  vertex->GetCoor(xyz);
  return Point(xyz);
}

// Whether a joining path folds back on itself: two consecutive segments nearly opposite.
bool FoldsBack(const VyrQelTessCurve* path)
{
  // The call allocates the array and leaves it to the caller, so the unique_ptr takes it at once
  // and frees it on both returns. With fewer than three points the loop never runs and the path
  // counts as unfolded.
  double* xyz = nullptr;
  const int n = path->GetCompactedCoordinates(xyz, nullptr);
  const std::unique_ptr<double[]> owned(xyz);
  for (int i = 1; i + 1 < n; ++i)
  {
    // Both vectors start at the middle point, so a straight run gives a cosine of -1 and a full
    // reversal gives +1. For (0,0), (1,0), (0,0) both are (-1,0), the cosine is 1, and the path
    // folds.
    const VyrMathVector back = Point(&xyz[3 * (i - 1)]) - Point(&xyz[3 * i]);
    const VyrMathVector ahead = Point(&xyz[3 * (i + 1)]) - Point(&xyz[3 * i]);
    const double a = back.Norm();
    const double b = ahead.Norm();
    // Segments of practically no length have no direction and would divide by zero, so they are
    // passed over.
    if (a > DBL_EPSILON && b > DBL_EPSILON && (back * ahead) / (a * b) > kFoldBackCosine)
      return true;
  }
  return false;
}

// The path on the support that joins the vertex to the curve end.
VyrQelTessCurve* JoiningPath(const VyrQelTopVertex* vertex, const VyrQelTessCurve* curve, bool atEnd,
                             VyrQelTessSupport* support)
{
  VyrQel2DPointOnSupport q(*vertex->GetPointOnSupport());
  // A first coordinate of -1 marks a point without a usable position on the support, and no path
  // can start from it.
  if (q.GetCoordinates()[0] == -1.0)
    return nullptr;
  q.LocateOnSupport(nullptr, 0, 0, nullptr);
  // The vertex's coordinates only serve to construct the point; the curve end's position replaces
  // them before it is located.
  VyrQel2DPointOnSupport end(support, q.GetCoordinates());
  double xyz[3];
  curve->GetCoordinatesAt(atEnd ? curve->GetNumberOfPoints() - 1 : 0, xyz);
  end.SetCoordinates(xyz);
  end.LocateOnSupport(nullptr, 0, 0, nullptr);
  return atEnd ? end.ComputePath(&q, nullptr) : q.ComputePath(&end, nullptr);
}
}  // namespace

// Searches in two passes: first the vertices of earlier projections that share the CAD vertex,
// then any external vertex close enough to the end. S_OK does not mean that both were found: an
// output left null is an end without a vertex, which the caller has to test for. The vertices are
// handed out without a reference being added.
HRESULT VyrQelTopOperCreateExtEdgesFromVyrEdge::LocateExtremities(
    VyrEdge* edge, VyrVertex* start, VyrVertex* end, VyrQelPath* path, VyrQelTopManager* manager, bool captured,
    VyrQelTessCurve* firstCurve, VyrQelTessCurve* lastCurve, double squaredTolerance, int solutionCount,
    VyrQelTopVertexExternal*& startVertex, VyrQelTopVertexExternal*& endVertex)
{
  startVertex = nullptr;
  endVertex = nullptr;
  if (!edge || !start || !end || !path || !manager || !firstCurve || !lastCurve)
    return E_INVALIDARG;
  if (!manager->GetTessSupport())
    return VYR_FAIL("the topology has no tessellated support");
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return E_UNEXPECTED;
  // Distances are compared squared throughout, which saves the square roots; squaredTolerance must
  // therefore arrive already squared.
  const double reuse = kReuseToleranceOfSize * specifications->GetMaxSize();
  const double reuse2 = reuse * reuse;
  const double coincident = specifications->GetScaleFactor() * kCoincidenceOfScale;
  const double coincident2 = coincident * coincident;

  double a[3];
  double b[3];
  // The positions of the two CAD vertices, as opposed to p1 and p2, which are the ends of the
  // tessellated curves. The second pass compares with both kinds.
  manager->GetVertexCoordinates(start, path, a);
  manager->GetVertexCoordinates(end, path, b);
  const VyrMathVector p1 = CurveEnd(firstCurve, false);
  const VyrMathVector p2 = CurveEnd(lastCurve, true);
  // Only ends that coincide exactly are refused here; the smallest gap between them lets the
  // search go on.
  if ((p1 - p2).SquareNorm() == 0.0)
  {
    VyrQelTraceServices::_Print->TraPrint(
        "VyrQelTopOperCreateExtEdgesFromVyrEdge::LocateExtremities:VyrEdge %u en boucle !!!: Length= %e, Point = %f, "
        "%f, %f\n",
        edge->GetPersistentTag(), LengthOf(lastCurve), p1.GetX(), p1.GetY(), p1.GetZ());
    return VYR_FAIL("the edge closes on itself");
  }

  // The vertices of earlier projections at the same CAD vertices.
  for (VyrQelTopProjectCurve* projection = manager->GetFirstCurveProjection(); projection;
       projection = projection->GetNext())
  {
    VyrEdge* other = projection->GetVyrEdge();
    VyrVertex* otherStart = other ? other->GetVertex(0) : nullptr;
    VyrVertex* otherEnd = other ? other->GetVertex(1) : nullptr;
    if (!otherStart || !otherEnd)
      continue;
    VyrQelListOfTopologicalObject edges;
    projection->GetEdges(edges);
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(edges))
    {
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      object->GetVertices(first, second);
      if (!first || !second)
        continue;
      // On a closed CAD edge the vertex is both its start and its end: either end of the
      // external edge may then lie at it.
      auto pick = [&](VyrVertex* cad, const VyrMathVector& at, VyrQelTopVertexExternal*& found) {
        // The first vertex accepted stays, because a found end is not overwritten by later edges.
        // The kind is tested before the cast, since an edge's ends need not be external vertices.
        auto take = [&](VyrQelTopVertex* candidate) {
          if (!found && (VertexPoint(candidate) - at).SquareNorm() <= squaredTolerance &&
              candidate->IsVertexType(static_cast<int>(VyrQelTopVertexKind::External)))
            found = static_cast<VyrQelTopVertexExternal*>(candidate);
        };
        // CAD vertices are matched by identity, and start may equal the other edge's end, so
        // neighbouring edges running in opposite directions still share their vertex.
        if (cad == otherStart)
          take(first);
        if (cad == otherEnd)
          take(second);
      };
      pick(start, p1, startVertex);
      pick(end, p2, endVertex);
      if (startVertex && endVertex)
        return S_OK;
    }
  }

  // Otherwise the external vertices that lie on the ends.
  VyrQelListOfTopologicalObject candidates(1);
  for (VyrQelTopProjectCurve* projection = manager->GetFirstCurveProjection(); projection;
       projection = projection->GetNext())
  {
    VyrQelListOfTopologicalObject edges;
    projection->GetEdges(edges);
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(edges))
    {
      // Unless the caller asks for captured edges, those carrying the creation flag bring no
      // candidates.
      if (!captured && object->HasStatus(VyrQelTopEdgeExternalStatus::CreationFlag))
        continue;
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      object->GetVertices(first, second);
      for (VyrQelTopVertex* vertex : {first, second})
        if (vertex && !candidates.Contains(vertex))
          candidates.Append(vertex);
    }
  }
  // At step 10 only the ends of projected edges are candidates. At other steps, external vertices
  // that were not created from an edge join them; Contains keeps a vertex from being listed twice.
  if (static_cast<int>(manager->GetStep()) != kStepTopologyDefinition)
    for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex;
         vertex = static_cast<VyrQelTopVertex*>(vertex->GetNext()))
      if (vertex->IsVertexType(static_cast<int>(VyrQelTopVertexKind::External)) &&
          vertex->HasStatus(VyrQelTopVertexStatus::NotCreatedFromEdge) && !candidates.Contains(vertex))
        candidates.Append(vertex);

  // Remembers what the first pass found, so that the clean-up after the loop undoes only choices
  // made by this pass.
  const bool hadStart = startVertex != nullptr;
  const bool hadEnd = endVertex != nullptr;
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(candidates))
  {
    if (startVertex && endVertex)
      break;
    if (!vertex->IsVertexType(static_cast<int>(VyrQelTopVertexKind::External)))
      continue;
    // A vertex matches when it lies on the curve's end, or when its geometric position coincides
    // with the CAD vertex. The second way needs a single solution, a different CAD vertex behind
    // the candidate and a distance within the reuse reach. With a maximum size of 10 and a scale
    // of 1, a vertex 0.2 from the end passes the reach (0.04 <= 0.09) and is taken if its geometry
    // is within 0.001 of the CAD vertex.
    auto match = [&](VyrVertex* cad, const double* cadXyz, const VyrMathVector& at) {
      const double d2 = (VertexPoint(vertex) - at).SquareNorm();
      // Stays at the largest double when the geometric comparison does not apply, so that the
      // final test then rests on d2 alone.
      double g2 = DBL_MAX;
      VyrVertex* own = vertex->GetVyrVertex();
      if (solutionCount == 1 && d2 <= reuse2 && own && own != cad)
      {
        double geometric[3];
        vertex->GetCoorFromGeom(geometric);
        g2 = (Point(geometric) - Point(cadXyz)).SquareNorm();
      }
      return d2 < coincident2 || g2 < coincident2;
    };
    // One vertex may close both ends: a closed CAD edge keeps it, two CAD vertices drop it below.
    if (!startVertex && match(start, a, p1))
      startVertex = static_cast<VyrQelTopVertexExternal*>(vertex);
    if (!endVertex && match(end, b, p2))
      endVertex = static_cast<VyrQelTopVertexExternal*>(vertex);
  }
  // Two distinct CAD vertices may not collapse onto one topology vertex. An end found in the first
  // pass is kept and the other goes back to null; if both came from this pass, both are dropped.
  if (startVertex && startVertex == endVertex && start != end && (!hadStart || !hadEnd))
  {
    if (!hadStart)
      startVertex = nullptr;
    if (!hadEnd)
      endVertex = nullptr;
  }
  return S_OK;
}

// Fits the curve to its two vertices by trimming it, by adding a joining path, or both, each end
// in turn. The caller's reference in curve is released and replaced when something changed, so
// pointers copied from it earlier must not be used afterwards. S_OK is also returned when an end
// could not be reached.
HRESULT VyrQelTopOperCreateExtEdgesFromVyrEdge::UpdateTessCurve(VyrQelTopVertex* start, VyrQelTopVertex* end,
                                                                double scale, VyrQelTessCurve*& curve,
                                                                int recordVersion, int& status, bool* changed)
{
  // The outputs are set before the arguments are checked, so they are defined even on
  // E_INVALIDARG.
  if (changed)
    *changed = false;
  status = 0;
  if (!start || !end || !curve)
    return E_INVALIDARG;
  VyrQelTopManager* manager = start->GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  const double coincident = scale * kCoincidenceOfScale;
  // All trimming is done on a clone, so a failure on the way leaves the caller's curve untouched.
  VyrQelTessCurve* work = curve->Clone();
  if (!work)
    return E_OUTOFMEMORY;
  bool modified = false;
  VyrQelTessCurve* paths[2] = {nullptr, nullptr};
  VyrQelTopVertex* const ends[2] = {start, end};
  for (int side = 0; side < 2; ++side)
  {
    VyrQelTopVertex* vertex = ends[side];
    const bool atEnd = side == 1;
    // A vertex of degree 0 is not fitted here. The external edge operator instead moves such an
    // end onto the curve once its new edge is the only one there.
    if (vertex->GetDegree(2) == 0 || !support)
      continue;
    // Measured on the working curve, so the end side sees what the start side has already trimmed.
    const double dist = (VertexPoint(vertex) - CurveEnd(work, atEnd)).Norm();
    if (dist <= coincident)
      continue;
    if (vertex->GetPointOnSupport()->GetCoordinates()[0] == -1.0)
      continue;
    // Record version 0 goes straight to a joining path. Later versions first check whether the
    // curve overshoots the vertex and should be cut.
    bool join = recordVersion == 0;
    if (!join)
    {
      const double length = LengthOf(work);
      double ahead[3];
      int segment = 0;
      // Takes the point as far inside the curve as the vertex is from its end, clamped so that a
      // vertex farther away than the whole length still gives a valid abscissa.
      work->GetCoorOnTess(std::clamp(atEnd ? length - dist : dist, 0.0, length), segment, ahead);
      const VyrMathVector from = CurveEnd(work, atEnd);
      const VyrMathVector toVertex = VertexPoint(vertex) - from;
      const VyrMathVector toAhead = Point(ahead) - from;
      const double norms = toVertex.Norm() * toAhead.Norm();
      // For a curve starting at (0,0) and running along x, a vertex at (0.5,0) gives a cosine of 1
      // and the curve is cut there; one at (-0.5,0) gives -1 and is joined by a path. A zero
      // length gives no direction and also leads to joining.
      join = norms <= 0.0 || (toVertex * toAhead) / norms <= kAlongCosine;
      if (!join)
      {
        double xyz[3];
        vertex->GetCoor(xyz);
        double closest[3];
        double abscissa = 0.0;
        // The search covers only twice the distance from this end, so a remote stretch of the
        // curve passing near the vertex is not chosen. For length 10 and distance 0.5 the window
        // is 9 to 10 at the end and 0 to 1 at the start.
        double gap = 0.0;
        if (atEnd)
          work->ClosestPoint(xyz, std::max(length - 2.0 * dist, 0.0), length, closest, abscissa, gap);
        else
          work->ClosestPoint(xyz, 0.0, std::min(2.0 * dist, length), closest, abscissa, gap);
        VyrQelTessCurve* before = nullptr;
        VyrQelTessCurve* after = nullptr;
        work->Split(abscissa, before, after);
        // The piece on the far side of the vertex is the overshoot: the part after the cut at the
        // end, the part before it at the start.
        VyrQelTessCurve* kept = atEnd ? before : after;
        VyrQelTessCurve* dropped = atEnd ? after : before;
        if (dropped)
          dropped->Release();
        // Without a piece to keep, the uncut curve stays in use and status records the side: 1 for
        // the start, 2 for the end, 3 for both.
        if (kept)
        {
          work->Release();
          work = kept;
          modified = true;
        }
        else
          status += atEnd ? 2 : 1;
        VyrQelTraceServices::_Print->TraPrint(
            "VyrQelTopOperCreateExtEdgesFromVyrEdge::UpdateTessCurve:Traitement de la curve entre vtxd=%u et vtxf=%u, "
            "dist=%f \n",
            start->GetTag(), end->GetTag(), dist);
        if (work->GetNumberOfPoints() == 0)
        {
          work->Release();
          return VYR_FAIL("the curve between the two vertices has no point");
        }
        // The cut lands on the curve's nearest point, which may still be off the vertex; a
        // remaining gap is closed by a path.
        join = (VertexPoint(vertex) - CurveEnd(work, atEnd)).Norm() > coincident;
      }
    }
    if (join)
    {
      paths[side] = JoiningPath(vertex, work, atEnd, support);
      // A path that doubles back is discarded and the gap stays open.
      if (paths[side] && FoldsBack(paths[side]))
      {
        paths[side]->Release();
        paths[side] = nullptr;
      }
    }
  }
  if (paths[0] || paths[1])
  {
    std::vector<VyrQelTessCurve*> parts;
    if (paths[0])
      parts.push_back(paths[0]);
    parts.push_back(work);
    if (paths[1])
      parts.push_back(paths[1]);
    // Every part already runs from the start vertex to the end vertex, so each is joined
    // unreversed.
    const std::vector<int> orientations(parts.size(), 1);
    auto* joined = new VyrQelTessCurve(static_cast<int>(parts.size()), parts.data(), orientations.data());
    for (VyrQelTessCurve* part : parts)
      part->Release();
    work = joined;
    modified = true;
  }
  // The fitted curve takes the place of the one given. A curve's assignment copies its arrays'
  // addresses without owning them, so copying the fit into the given curve and then releasing the
  // fit would leave the given curve on freed points.
  if (modified)
  {
    curve->Release();
    curve = work;
  }
  else
    work->Release();
  if (changed)
    *changed = modified;
  return S_OK;
}
