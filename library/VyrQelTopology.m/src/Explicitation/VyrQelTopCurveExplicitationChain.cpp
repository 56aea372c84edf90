// The vertices and edges along the split chain of an explicited path: a vertex at every cut
// (reused nearby or cut into the crossed edge), the chain's vertices tidied, and one edge per step
// (reused or created on the right face and domain), all activated.
#include "VyrQelTopCurveExplicitation.h"

#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeWire.h"
#include "VyrQelTopExplicitationChainLocal.h"
#include "VyrQelTopExplicitationGeometry.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperInactivateVertex.h"
#include "VyrQelTopSplitStep.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace VyrQelTopExplicitationChainLocal;

namespace
{
constexpr double kScaledEpsilon = 1e-10;      // times the scale factor
// A cosine below 0.5 in absolute value means an angle between 60 and 120 degrees.
constexpr double kAcrossCosine = 0.5;          // a short joining edge across the confusion edge

bool IsActiveExternal(const VyrQelTopologicalObject* object) { return object && object->IsActive() && object->IsFlagged(VyrQelTopStatus::External) > 0; }

bool IsEndOf(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  edge->GetCurrentVertices(first, second);
  return vertex == first || vertex == second;
}

// Accepts the edge in either direction, since the path may run against it.
bool Links(const VyrQelTopEdge* edge, const VyrQelTopVertex* from, const VyrQelTopVertex* to)
{
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  edge->GetCurrentVertices(first, second);
  return (first == from && second == to) || (first == to && second == from);
}

bool ShareFace(const VyrQelTopVertex* first, const VyrQelTopVertex* second)
{
  VyrQelListOfTopologicalObject faces;
  CommonFaces(first, second, faces);
  return faces.Size() > 0;
}
}  // namespace

HRESULT VyrQelTopCurveExplicitation::ActivateEdgeOf(VyrQelTopEdge* edge)
{
  // Area upkeep needs both the flag and an area manager; if either is missing, the plain modifier
  // does the work. The two lists are required by the call and dropped afterwards.
  if (_UpdateAreas && _AreaManager)
  {
    VyrQelArrayOfPtr impacted;
    VyrQelListOfTopologicalObject modified;
    return VyrQelTopAreaOperTools::ActivateEdge(_AreaManager, edge, nullptr, &impacted, &modified);
  }
  return _Modifier->ActivateEdge(edge, 0);
}

// Works in three passes. The first only checks the chain, so a malformed one is refused before the
// topology changes. The second goes from the start and turns each crossed edge into a vertex,
// moving later steps onto the pieces of a cut edge. The third checks that every step has a usable
// vertex and that confusion edges link neighbouring steps. A failure in the second or third pass
// returns with the cuts made so far still in place.
HRESULT VyrQelTopCurveExplicitation::CreateAllVertices(VyrQelTopManager* manager, VyrQelTopSplitStep* chain,
                                                       double vertexTolerance, double confusionTolerance)
{
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!manager || !manager->GetTopology() || !_Modifier || !specifications || !chain || !chain->GetCurve() ||
      !chain->GetVertex() || !chain->GetVertex()->IsExplicit())
    return VYR_FAIL("the chain has no start vertex made explicit, or the manager lacks its topology");
  const double resolution = specifications->GetGeomTolerance();
  const double topologySize = specifications->GetMaxSize();
  // The short length is ten times the resolution, unless the model is too small for that:
  // resolution 0.001 gives 0.01 for a size of 100, but 0.00005 for a size of 0.005.
  const double lenTol = topologySize > 10.0 * resolution ? 10.0 * resolution : 0.01 * topologySize;
  const double epsilon = kScaledEpsilon * specifications->GetScaleFactor();
  const auto fail = [](const char* text) {
    Print()->TraPrint("%s", text);
    return VYR_FAIL("a split step lacks an explicit vertex or its curve, or holds both a vertex and an edge");
  };

  // Checks of the chain as the cuts left it.
  for (VyrQelTopSplitStep* step = chain; step; step = step->GetNext())
  {
    VyrQelTopVertex* vertex = step->GetVertex();
    VyrQelTopEdge* crossed = step->GetCrossedEdge();
    VyrQelTopEdge* confusion = step->GetConfusionEdge();
    if (!step->GetNext())
    {
      // The last step only marks where the path ends, so it needs a vertex but no curve.
      if (!vertex || !vertex->IsExplicit())
        return fail("VyrQelTopCurveExplicitation::CreateAllVertices : Null Vertex or Vertex not explicited\n");
      break;
    }
    if (!step->GetCurve())
      return fail("VyrQelTopCurveExplicitation::CreateAllVertices : SplitStep sans curve \n");
    // This test and the next leave every step before the last with exactly one of the two. The
    // second pass relies on it: a step without a crossed edge is taken to have its vertex already.
    if (!vertex && !crossed)
      return fail("VyrQelTopCurveExplicitation::CreateAllVertices : SplitStep sans vertex ni edge \n");
    if (vertex && crossed)
      return fail("VyrQelTopCurveExplicitation::CreateAllVertices : SplitStep avec vertex et edge \n");
    if (crossed)
    {
      if (!crossed->IsExternal() || crossed->IsFlagged(VyrQelTopStatus::Removed) > 0)
      {
        Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : SplitStep avec edge =%u non externe ou "
                          "d\xe9truit \n",
                          TagOf(crossed));
        return VYR_FAIL("a step of the chain crosses an edge that is not external or was removed");
      }
      // A step that starts inside an edge can run along no other edge than that one.
      if (confusion && confusion != crossed)
      {
        Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : Edge de confusion =%u differente de "
                          "l'edge d'intersection =%u \n",
                          TagOf(confusion), TagOf(crossed));
        return VYR_FAIL("a step's confusion edge is not the edge it crosses");
      }
    }
    if (vertex)
    {
      if (!vertex->IsExternal() || !vertex->IsExplicit())
      {
        Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : SplitStep avec vertex =%u non externe ou "
                          "non explicit\xe9\n",
                          TagOf(vertex));
        return VYR_FAIL("a step's vertex is not external or not made explicit");
      }
      // Likewise, a step that starts at a vertex can only run along an edge that has this vertex
      // as a current end.
      if (confusion && !IsEndOf(confusion, vertex))
      {
        VyrQelTopVertex* first = nullptr;
        VyrQelTopVertex* second = nullptr;
        confusion->GetCurrentVertices(first, second);
        Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : Edge de confusion =%u (vd =%u, vf =%u) "
                          "differente du vertex=%u \n",
                          TagOf(confusion), TagOf(first), TagOf(second), TagOf(vertex));
        return VYR_FAIL("a step's confusion edge does not end at its vertex");
      }
    }
  }

  VyrQelTopSplitStep* previous = nullptr;
  for (VyrQelTopSplitStep* step = chain; step; previous = step, step = step->GetNext())
  {
    VyrQelTopEdge* crossed = step->GetCrossedEdge();
    // `previous` still advances on this `continue`, because the loop header moves it. It is thus
    // the direct neighbour, with its vertex already settled.
    if (!crossed)
      continue;
    VyrQelTessCurve* crossedCurve = crossed->GetCurveOnSupport();
    const double length = Geometry::Length(crossedCurve);
    const double parameter = step->GetAbscissa();
    // Normally a plain fraction: abscissa 5 on a length of 20 gives 0.25. On an edge too short to
    // divide by, the ratio snaps to the nearer end, 0 or 1.
    const double ratio = length > epsilon ? parameter / length : (parameter > 0.5 * length ? 1.0 : 0.0);

    VyrQelTopVertex* proposed = nullptr;
    // The return value is not used; what matters below is whether a vertex is proposed and of
    // which kind.
    VyrQelTopEdge::IsCutEdgeOrBetterPossible(crossed, ratio, vertexTolerance, proposed);
    double cutTolerance = vertexTolerance;
    if (proposed)
    {
      if (IsActiveExternal(proposed))
      {
        // A vertex already active and external is reused only from very close, so that the path is
        // not pulled over to it. The full tolerance comes back below when its external vertex has
        // a `GetDegree(2)` of 1 or lies within the short length of the crossed edge.
        cutTolerance = lenTol;
        if (VyrQelTopVertexExternal* external = ExplicitedVertexOf(manager, proposed))
        {
          double distance = DBL_MAX;
          double point[3] = {0.0, 0.0, 0.0};
          // `distance` is written twice: first by this projection, then by the geometric distance,
          // and `close` tests the second. The `&&` keeps it from being read if that computation
          // fails.
          const double onEdge = Geometry::Project(crossedCurve, Geometry::PointAt(crossedCurve, parameter), distance);
          const bool close = SUCCEEDED(VyrQelTopManagerServices::ComputeGeometricDistance(
                                 external, crossed, point, onEdge, lenTol, distance)) &&
                             distance < lenTol;
          if (external->GetDegree(2) == 1 || close)
            cutTolerance = vertexTolerance;
        }
      }
      else if (!proposed->IsInWire())
      {
        // Zero leaves no room to fall back on a neighbouring vertex, so the cut is requested at
        // the abscissa itself.
        cutTolerance = 0.0;
      }
    }

    VyrQelTopVertex* vertex = nullptr;
    VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
    bool realCut = false;
    // A vertex inside a wire is activated instead of cutting the edge. `realCut` stays false on
    // this route, so the re-targeting of later steps is skipped.
    if (proposed && proposed->IsInWire() && !IsActiveExternal(proposed))
    {
      if (!proposed->GetCurrentEdgeWire())
      {
        Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : Vertex in Wire = %u sans edge )\n",
                          TagOf(proposed));
        return VYR_FAIL("a vertex in a wire has no current wire edge");
      }
      ActivateVertexOf(proposed);
      // Read after the activation, so that the step gets the vertex that is current from then on.
      vertex = proposed->GetCurrentVertex();
    }
    else
    {
      int code = 0;
      if (_UpdateAreas && _AreaManager)
      {
        VyrQelArrayOfPtr impacted;
        VyrQelListOfTopologicalObject modified;
        // Success and failure are mapped to 0 and 3, so the test `code >= 3` below serves both
        // ways of cutting.
        code = SUCCEEDED(VyrQelTopAreaOperTools::CreateVertexOnEdge(_AreaManager, crossed, parameter, cutTolerance,
                                                                     vertex, pieces, &impacted, &modified))
                   ? 0
                   : 3;
      }
      else
      {
        int kind = 0;
        code = _Modifier->CutEdgeOrBetter(crossed, ratio, cutTolerance, vertex, pieces[0], pieces[1], kind);
      }
      if (code >= 3 || !vertex)
      {
        if (!crossedCurve)
          Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : Edge NULL or copyCurve NULL )\n");
        else
          Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : Vertex not computed or CutEdge renvoie "
                            "ier = %i )\n",
                            code);
        return VYR_FAIL("no vertex could be made where the chain crosses an edge");
      }
      // An end vertex of the edge within the cut tolerance comes back with the edge itself as first
      // piece and no second: nothing was cut.
      const bool endVertexUsed = pieces[0] == crossed && !pieces[1];
      // A single piece that is not the crossed edge itself counts as a cut too, so that the
      // two-piece test further down reports it as a failure.
      realCut = !endVertexUsed && (pieces[0] || pieces[1]);
    }
    // The step changes from a crossing to a vertex here. The neighbour test of the next step and
    // the final pass both read this vertex.
    step->SetVertex(vertex);
    step->SetCrossedEdge(nullptr);
    step->SetAbscissa(-1.0);

    // At a passage between a confusion and a crossing, a short edge across the confusion edge
    // between the two vertices means they are one place: the crossing side takes the other's.
    if (previous && previous->GetVertex() && previous->GetVertex() != vertex)
    {
      VyrQelTopEdge* confusion = previous->GetConfusionEdge();
      // The confusion before the step is tried first, and the step's own one only if that fails.
      // In each case the edge must end at the vertex on its side, since the tangents are taken
      // there.
      const bool confusionBefore = confusion && IsEndOf(confusion, previous->GetVertex());
      VyrQelTopEdge* ownConfusion = step->GetConfusionEdge();
      const bool confusionAfter = !confusionBefore && ownConfusion && IsEndOf(ownConfusion, vertex);
      if (confusionBefore || confusionAfter)
      {
        VyrQelTopEdge* along = confusionBefore ? confusion : ownConfusion;
        VyrQelTopEdge* joining = CommonExplicitEdge(previous->GetVertex(), vertex);
        if (joining && joining->GetLength(0) < confusionTolerance)
        {
          double tangent[3] = {0.0, 0.0, 0.0};
          double alongTangent[3] = {0.0, 0.0, 0.0};
          // Both tangents are measured at the vertex that the two edges share. At 90 degrees the
          // cosine is 0 and the vertices are merged; at 30 degrees it is about 0.87 and both stay.
          // The absolute value makes the direction of the edges irrelevant.
          VyrQelTopVertex* at = confusionBefore ? previous->GetVertex() : vertex;
          if (SUCCEEDED(joining->GetTangentOnTess(at, tangent, 0.5 * confusionTolerance, 0)) &&
              SUCCEEDED(along->GetTangentOnTess(at, alongTangent, 0.5 * confusionTolerance, 0)) &&
              std::abs(Geometry::Cosine(VyrMathVector(tangent), VyrMathVector(alongTangent))) < kAcrossCosine)
          {
            if (confusionBefore)
            {
              if (Geometry::Print())
                Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : Modification du vertex au passage "
                                  "confusion/intersection, vertex = %u -> pvertex = %u \n",
                                  TagOf(vertex), TagOf(previous->GetVertex()));
              // Only the step's vertex changes. The local `vertex` still names the one from the
              // cut, and the loop over later steps goes on using it.
              step->SetVertex(previous->GetVertex());
            }
            else
            {
              if (Geometry::Print())
                Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : Modification du vertex au passage "
                                  "intersection/confusion, pvertex = %u -> vertex = %u \n",
                                  TagOf(previous->GetVertex()), TagOf(vertex));
              previous->SetVertex(vertex);
            }
          }
        }
      }
    }

    // When an end vertex was reused the edge is still whole, so later steps on it keep their edge
    // and abscissa.
    if (!realCut)
      continue;
    if (!pieces[0] || !pieces[1])
    {
      Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : edge1 or edge2 = NULL\n");
      return VYR_FAIL("the cut of a crossed edge made no two pieces");
    }
    // Later steps on the cut edge move to its pieces.
    const double cutAt = parameter;
    // Later abscissas were measured on the uncut edge, so each is turned into a point on
    // `crossedCurve` and projected onto the pieces. That curve is therefore still read after the
    // cut.
    for (VyrQelTopSplitStep* later = step->GetNext(); later; later = later->GetNext())
    {
      if (later->GetCrossedEdge() == crossed)
      {
        const double at = later->GetAbscissa();
        // For a cut at 4 and a short length of 0.01, a later step at 4.005 takes the same vertex.
        // With its crossed edge cleared, the outer loop passes over it and no tiny piece is made.
        if (std::abs(at - cutAt) < lenTol)
        {
          later->SetVertex(vertex);
          later->SetCrossedEdge(nullptr);
          later->SetAbscissa(1.0);
        }
        else
        {
          VyrQelTopEdge* side = nullptr;
          for (VyrQelTopEdge* piece : pieces)
          {
            double distance = DBL_MAX;
            Geometry::Project(piece->GetCurveOnSupport(), Geometry::PointAt(crossedCurve, at), distance);
            double best = DBL_MAX;
            if (side)
              Geometry::Project(side->GetCurveOnSupport(), Geometry::PointAt(crossedCurve, at), best);
            // The first piece is taken at once and the second only if strictly nearer, so a tie
            // keeps the first.
            if (!side || distance < best)
              side = piece;
          }
          double distance = 0.0;
          // Edge and abscissa must change together: a position of 7 on an edge cut at 4 would mean
          // another place on the second piece.
          later->SetCrossedEdge(side);
          later->SetAbscissa(Geometry::Project(side->GetCurveOnSupport(), Geometry::PointAt(crossedCurve, at), distance));
        }
      }
      if (later->GetConfusionEdge() == crossed && later->GetCurve())
      {
        // The middle of the step's curve decides which piece it runs along, because its ends may
        // lie at the cut and be equally near both. If the middle is equally far from both pieces,
        // the confusion edge is dropped.
        const VyrMathVector middle =
            Geometry::PointAt(later->GetCurve(), 0.5 * Geometry::Length(later->GetCurve()));
        double first = DBL_MAX;
        double second = DBL_MAX;
        Geometry::Project(pieces[0]->GetCurveOnSupport(), middle, first);
        Geometry::Project(pieces[1]->GetCurveOnSupport(), middle, second);
        later->SetConfusionEdge(first < second ? pieces[0] : second < first ? pieces[1] : nullptr);
      }
    }
  }

  // Final pass: every vertex explicit and external; confusion edges that no longer link the step's
  // vertex to the next one are dropped or recovered.
  for (VyrQelTopSplitStep* step = chain; step; step = step->GetNext())
  {
    // Vertices exist at every step by now, so a gap here means that the chain cannot be turned
    // into edges.
    VyrQelTopVertex* vertex = step->GetVertex();
    if (!vertex || !vertex->IsExplicit() || !vertex->IsExternal())
      return fail("VyrQelTopCurveExplicitation::CreateAllVertices : SplitStep sans vertex/vertex non explicit\xe9/vertex "
                  "non externe \n");
    VyrQelTopEdge* confusion = step->GetConfusionEdge();
    VyrQelTopSplitStep* next = step->GetNext();
    // The last step has no next vertex to link to, so its confusion edge is not examined.
    if (!confusion || !next || Links(confusion, vertex, next->GetVertex()))
      continue;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    confusion->GetCurrentVertices(first, second);
    // An inactive confusion edge is no error: the step just continues as an ordinary one without
    // it.
    if (!confusion->IsActive())
    {
      if (Geometry::Print())
        Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : Edge de confusion non active supprim\xe9"
                          "e =%u  \n",
                          TagOf(confusion));
      step->SetConfusionEdge(nullptr);
      continue;
    }
    // The step between goes with its piece of path, so it must run along no edge of its own; the
    // step two ahead keeps its piece and its confusion edge.
    VyrQelTopSplitStep* afterNext = next->GetNext();
    // With steps at A, B and C and an active confusion edge from A to C, the step at B is removed
    // and the chain reads A, C. This is tried only when an external edge is set.
    if (_ExternalEdge && afterNext && !next->GetConfusionEdge() && Links(confusion, vertex, afterNext->GetVertex()))
    {
      Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : Rattrap edge de confusion active =%u (vd =%u, "
                        "vf =%u) differente du vertex=%u \n",
                        TagOf(confusion), TagOf(first), TagOf(second), TagOf(next->GetVertex()));
      // The step's curve then runs on to the vertex two steps ahead.
      VyrQelTessCurve* parts[2] = {step->GetCurve(), next->GetCurve()};
      if (parts[0] && parts[1])
      {
        // The joined curve is built from both parts before the first is released, and is then
        // handed to the step without a release here.
        const int orientations[2] = {1, 1};
        auto* joined = new VyrQelTessCurve(2, parts, orientations);
        parts[0]->Release();
        step->SetCurve(joined);
      }
      chain->RemoveStep(next);
      continue;
    }
    Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : Edge de confusion active =%u (vd =%u, vf =%u) "
                      "differente du vertex=%u \n",
                      TagOf(confusion), TagOf(first), TagOf(second), TagOf(next->GetVertex()));
    return VYR_FAIL("an active confusion edge does not end at the step's vertex");
  }
  return S_OK;
}

// Tidies the chain without touching the topology: it removes steps, swaps vertices between steps
// and joins curves. Neighbours that still share no face at the end are only traced, and the result
// remains S_OK.
HRESULT VyrQelTopCurveExplicitation::CheckUpdatePathTopology(VyrQelTopSplitStep* chain)
{
  if (!chain)
    return E_INVALIDARG;
  const bool print = Geometry::Print();

  // Two steps in a row at one vertex keep the longer piece; the last step stays.
  for (VyrQelTopSplitStep* step = chain->GetNext(); step && step->GetNext();)
  {
    // The scan starts at the second step, so the head of the chain, through which the caller
    // reaches it, is not removed.
    VyrQelTopSplitStep* next = step->GetNext();
    if (step->GetVertex() == next->GetVertex() && step->GetCurve() && next->GetCurve() && !step->GetConfusionEdge() &&
        !next->GetConfusionEdge())
    {
      // With pieces of length 2 and 5 the first step goes and the scan resumes from the second.
      // Equal lengths keep the earlier one.
      if (Geometry::Length(next->GetCurve()) > Geometry::Length(step->GetCurve()))
      {
        // The neighbour is saved before its predecessor is removed, since `step` must not be used
        // after that.
        VyrQelTopSplitStep* following = next;
        chain->RemoveStep(step);
        step = following;
        continue;
      }
      if (next->GetNext())
      {
        // The scan stays on this step, because the new neighbour may be at the same vertex too.
        chain->RemoveStep(next);
        continue;
      }
    }
    step = next;
  }

  // A middle vertex that shares no face with a neighbour is swapped with the next or dropped.
  for (VyrQelTopSplitStep* first = chain; first && first->GetNext() && first->GetNext()->GetNext();)
  {
    VyrQelTopSplitStep* middle = first->GetNext();
    VyrQelTopSplitStep* last = middle->GetNext();
    VyrQelTopVertex* pv = first->GetVertex();
    VyrQelTopVertex* sv = middle->GetVertex();
    VyrQelTopVertex* nv = last->GetVertex();
    // The owner face serves as a condition and in the traces. A middle step whose curve has no
    // owner is left alone.
    VyrQelTopFace* face = middle->GetCurve() ? static_cast<VyrQelTopFace*>(middle->GetCurve()->GetMainOwner()) : nullptr;
    // Steps along a confusion edge are excluded, because their vertices must stay the ends of that
    // edge.
    const bool candidate = pv && sv && nv && pv != sv && sv != nv && pv != nv && !first->GetConfusionEdge() &&
                           !middle->GetConfusionEdge() && !last->GetConfusionEdge() && face;
    if (!candidate || (ShareFace(pv, sv) && ShareFace(sv, nv)))
    {
      first = middle;
      continue;
    }
    VyrQelTopSplitStep* fourth = last->GetNext();
    VyrQelTopVertex* mv = fourth ? fourth->GetVertex() : nullptr;
    // Turns P, S, N, M into P, N, S, M when N and M share no face but the three pairs of the new
    // order do. Only vertices are exchanged; each step keeps its own curve.
    if (fourth && mv && !fourth->GetConfusionEdge() && !ShareFace(nv, mv) && ShareFace(pv, nv) && ShareFace(sv, mv) &&
        ShareFace(sv, nv))
    {
      if (print)
        Print()->TraPrint("VyrQelTopCurveExplicitation::CheckUpdatePathTopology : Permutation des vertex vtxd =%u et "
                          "vtxf =%u face =%u\n",
                          TagOf(sv), TagOf(nv), TagOf(face));
      middle->SetVertex(nv);
      last->SetVertex(sv);
      // The scan cannot loop here: P, N and N, S are known to share faces, so the next round moves
      // on.
      continue;  // the scan restarts from this point
    }
    // P and N can be joined directly, so S is not needed. The window stays on `first` to test it
    // against its new neighbour.
    if (ShareFace(pv, nv))
    {
      if (print)
        Print()->TraPrint("VyrQelTopCurveExplicitation::CheckUpdatePathTopology : Suppression de l'intersection au "
                          "vertex vtxd =%u face =%u\n",
                          TagOf(sv), TagOf(face));
      // The piece of curve of the removed step joins the previous one.
      VyrQelTessCurve* parts[2] = {first->GetCurve(), middle->GetCurve()};
      if (parts[0] && parts[1])
      {
        const int orientations[2] = {1, 1};
        auto* joined = new VyrQelTessCurve(2, parts, orientations);
        parts[0]->Release();
        first->SetCurve(joined);
      }
      chain->RemoveStep(middle);
      continue;
    }
    // Neither remedy applies, so the step stays as it is and the last loop traces the pair.
    first = middle;
  }

  // These messages do not depend on the `print` switch used above. Two steps at the same vertex
  // are no problem and are passed over.
  for (VyrQelTopSplitStep* step = chain; step && step->GetNext(); step = step->GetNext())
  {
    VyrQelTopVertex* from = step->GetVertex();
    VyrQelTopVertex* to = step->GetNext()->GetVertex();
    if (from && to && from != to && !ShareFace(from, to))
      Print()->TraPrint("VyrQelTopCurveExplicitation::CheckUpdatePathTopology : Aucune face commune entre les vertex "
                        "vtxd = %u et vtxf = %u\n",
                        TagOf(from), TagOf(to));
  }
  return S_OK;
}
