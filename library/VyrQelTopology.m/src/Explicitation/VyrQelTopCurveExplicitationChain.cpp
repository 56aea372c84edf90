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

namespace
{
using Geometry = VyrQelTopExplicitationGeometry;

constexpr double kScaledEpsilon = 1e-10;      // times the scale factor
constexpr double kAcrossCosine = 0.5;          // a short joining edge across the confusion edge
constexpr double kSmallEdgeShare = 0.009;      // of the topology size
constexpr double kCaptureShare = 0.005;        // of the topology size
constexpr double kOutwardCosine = 0.707;
constexpr double kShortEndEdgeShare = 0.2;     // of the topology size
constexpr double kNoTangencyCosine = 1.01;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }
unsigned TagOf(const VyrQelTopologicalObject* object) { return object ? object->GetTag() : 0u; }

bool IsActiveExternal(const VyrQelTopologicalObject* object) { return object && object->IsActive() && object->IsFlagged(VyrQelTopStatus::External) > 0; }

bool IsEndOf(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  edge->GetCurrentVertices(first, second);
  return vertex == first || vertex == second;
}

bool Links(const VyrQelTopEdge* edge, const VyrQelTopVertex* from, const VyrQelTopVertex* to)
{
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  edge->GetCurrentVertices(first, second);
  return (first == from && second == to) || (first == to && second == from);
}

// The faces around both vertices, in the order of the first one's.
void CommonFaces(const VyrQelTopVertex* first, const VyrQelTopVertex* second, VyrQelListOfTopologicalObject& faces)
{
  VyrQelListOfTopologicalObject around(1);
  VyrQelListOfTopologicalObject others(1);
  first->GetConnected(VyrQelTopologicalDimension::Face, around, 0, 0);
  second->GetConnected(VyrQelTopologicalDimension::Face, others, 0, 0);
  for (VyrQelTopologicalObject* face : around)
    if (others.Locate(face) > 0)
      faces.VyrQelArrayOfPtr::Append(face);
}

bool ShareFace(const VyrQelTopVertex* first, const VyrQelTopVertex* second)
{
  VyrQelListOfTopologicalObject faces;
  CommonFaces(first, second, faces);
  return faces.Size() > 0;
}

// The first explicit edge joining two vertices.
VyrQelTopEdge* CommonExplicitEdge(VyrQelTopVertex* first, VyrQelTopVertex* second)
{
  VyrQelListOfTopologicalObject edges;
  first->GetCommonObjects(second, VyrQelTopologicalDimension::Edge, edges, 0, nullptr);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    if (edge && edge->IsExplicit())
      return edge;
  return nullptr;
}

// The external vertex that an explicitation vertex stands for.
VyrQelTopVertexExternal* ExplicitedVertexOf(VyrQelTopManager* manager, VyrQelTopVertex* vertex)
{
  return vertex && vertex->GetExplicitationVertex() ? manager->GetVertexExternal(vertex) : nullptr;
}
}  // namespace

HRESULT VyrQelTopCurveExplicitation::ActivateEdgeOf(VyrQelTopEdge* edge)
{
  if (_UpdateAreas && _AreaManager)
  {
    VyrQelArrayOfPtr impacted;
    VyrQelListOfTopologicalObject modified;
    return VyrQelTopAreaOperTools::ActivateEdge(_AreaManager, edge, nullptr, &impacted, &modified);
  }
  return _Modifier->ActivateEdge(edge, 0);
}

HRESULT VyrQelTopCurveExplicitation::CreateAllVertices(VyrQelTopManager* manager, VyrQelTopSplitStep* chain,
                                                       double vertexTolerance, double confusionTolerance)
{
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!manager || !manager->GetTopology() || !_Modifier || !specifications || !chain || !chain->GetCurve() ||
      !chain->GetVertex() || !chain->GetVertex()->IsExplicit())
    return VYR_FAIL("the chain has no start vertex made explicit, or the manager lacks its topology");
  const double resolution = specifications->GetGeomTolerance();
  const double topologySize = specifications->GetMaxSize();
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
      if (!vertex || !vertex->IsExplicit())
        return fail("VyrQelTopCurveExplicitation::CreateAllVertices : Null Vertex or Vertex not explicited\n");
      break;
    }
    if (!step->GetCurve())
      return fail("VyrQelTopCurveExplicitation::CreateAllVertices : SplitStep sans curve \n");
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
    if (!crossed)
      continue;
    VyrQelTessCurve* crossedCurve = crossed->GetCurveOnSupport();
    const double length = Geometry::Length(crossedCurve);
    const double parameter = step->GetAbscissa();
    const double ratio = length > epsilon ? parameter / length : (parameter > 0.5 * length ? 1.0 : 0.0);

    VyrQelTopVertex* proposed = nullptr;
    VyrQelTopEdge::IsCutEdgeOrBetterPossible(crossed, ratio, vertexTolerance, proposed);
    double cutTolerance = vertexTolerance;
    if (proposed)
    {
      if (IsActiveExternal(proposed))
      {
        cutTolerance = lenTol;
        if (VyrQelTopVertexExternal* external = ExplicitedVertexOf(manager, proposed))
        {
          double distance = DBL_MAX;
          double point[3] = {0.0, 0.0, 0.0};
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
        cutTolerance = 0.0;
      }
    }

    VyrQelTopVertex* vertex = nullptr;
    VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
    bool realCut = false;
    if (proposed && proposed->IsInWire() && !IsActiveExternal(proposed))
    {
      if (!proposed->GetCurrentEdgeWire())
      {
        Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : Vertex in Wire = %u sans edge )\n",
                          TagOf(proposed));
        return VYR_FAIL("a vertex in a wire has no current wire edge");
      }
      ActivateVertexOf(proposed);
      vertex = proposed->GetCurrentVertex();
    }
    else
    {
      int code = 0;
      if (_UpdateAreas && _AreaManager)
      {
        VyrQelArrayOfPtr impacted;
        VyrQelListOfTopologicalObject modified;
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
      realCut = pieces[0] || pieces[1];
    }
    step->SetVertex(vertex);
    step->SetCrossedEdge(nullptr);
    step->SetAbscissa(-1.0);

    // At a passage between a confusion and a crossing, a short edge across the confusion edge
    // between the two vertices means they are one place: the crossing side takes the other's.
    if (previous && previous->GetVertex() && previous->GetVertex() != vertex)
    {
      VyrQelTopEdge* confusion = previous->GetConfusionEdge();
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

    if (!realCut)
      continue;
    if (!pieces[0] || !pieces[1])
    {
      Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : edge1 or edge2 = NULL\n");
      return VYR_FAIL("the cut of a crossed edge made no two pieces");
    }
    // Later steps on the cut edge move to its pieces.
    const double cutAt = parameter;
    for (VyrQelTopSplitStep* later = step->GetNext(); later; later = later->GetNext())
    {
      if (later->GetCrossedEdge() == crossed)
      {
        const double at = later->GetAbscissa();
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
            if (!side || distance < best)
              side = piece;
          }
          double distance = 0.0;
          later->SetCrossedEdge(side);
          later->SetAbscissa(Geometry::Project(side->GetCurveOnSupport(), Geometry::PointAt(crossedCurve, at), distance));
        }
      }
      if (later->GetConfusionEdge() == crossed && later->GetCurve())
      {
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
    VyrQelTopVertex* vertex = step->GetVertex();
    if (!vertex || !vertex->IsExplicit() || !vertex->IsExternal())
      return fail("VyrQelTopCurveExplicitation::CreateAllVertices : SplitStep sans vertex/vertex non explicit\xe9/vertex "
                  "non externe \n");
    VyrQelTopEdge* confusion = step->GetConfusionEdge();
    VyrQelTopSplitStep* next = step->GetNext();
    if (!confusion || !next || Links(confusion, vertex, next->GetVertex()))
      continue;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    confusion->GetCurrentVertices(first, second);
    if (!confusion->IsActive())
    {
      if (Geometry::Print())
        Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : Edge de confusion non active supprim\xe9"
                          "e =%u  \n",
                          TagOf(confusion));
      step->SetConfusionEdge(nullptr);
      continue;
    }
    VyrQelTopSplitStep* afterNext = next->GetNext();
    if (_ExternalEdge && afterNext && !next->GetConfusionEdge() && Links(confusion, vertex, afterNext->GetVertex()))
    {
      Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllVertices : Rattrap edge de confusion active =%u (vd =%u, "
                        "vf =%u) differente du vertex=%u \n",
                        TagOf(confusion), TagOf(first), TagOf(second), TagOf(next->GetVertex()));
      // The step's curve then runs on to the vertex two steps ahead.
      VyrQelTessCurve* parts[2] = {step->GetCurve(), next->GetCurve()};
      if (parts[0] && parts[1])
      {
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

HRESULT VyrQelTopCurveExplicitation::CheckUpdatePathTopology(VyrQelTopSplitStep* chain)
{
  if (!chain)
    return E_INVALIDARG;
  const bool print = Geometry::Print();

  // Two steps in a row at one vertex keep the longer piece; the last step stays.
  for (VyrQelTopSplitStep* step = chain->GetNext(); step && step->GetNext();)
  {
    VyrQelTopSplitStep* next = step->GetNext();
    if (step->GetVertex() == next->GetVertex() && step->GetCurve() && next->GetCurve() && !step->GetConfusionEdge() &&
        !next->GetConfusionEdge())
    {
      if (Geometry::Length(next->GetCurve()) > Geometry::Length(step->GetCurve()))
      {
        VyrQelTopSplitStep* following = next;
        chain->RemoveStep(step);
        step = following;
        continue;
      }
      if (next->GetNext())
      {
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
    VyrQelTopFace* face = middle->GetCurve() ? static_cast<VyrQelTopFace*>(middle->GetCurve()->GetMainOwner()) : nullptr;
    const bool candidate = pv && sv && nv && pv != sv && sv != nv && pv != nv && !first->GetConfusionEdge() &&
                           !middle->GetConfusionEdge() && !last->GetConfusionEdge() && face;
    if (!candidate || (ShareFace(pv, sv) && ShareFace(sv, nv)))
    {
      first = middle;
      continue;
    }
    VyrQelTopSplitStep* fourth = last->GetNext();
    VyrQelTopVertex* mv = fourth ? fourth->GetVertex() : nullptr;
    if (fourth && mv && !fourth->GetConfusionEdge() && !ShareFace(nv, mv) && ShareFace(pv, nv) && ShareFace(sv, mv) &&
        ShareFace(sv, nv))
    {
      if (print)
        Print()->TraPrint("VyrQelTopCurveExplicitation::CheckUpdatePathTopology : Permutation des vertex vtxd =%u et "
                          "vtxf =%u face =%u\n",
                          TagOf(sv), TagOf(nv), TagOf(face));
      middle->SetVertex(nv);
      last->SetVertex(sv);
      continue;  // the scan restarts from this point
    }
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
    first = middle;
  }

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

HRESULT VyrQelTopCurveExplicitation::UpdatePathVertices(VyrQelTopManager* manager, VyrQelTopSplitStep* chain,
                                                        VyrQelTopVertexExternal* first, VyrQelTopVertexExternal* second,
                                                        VyrQelTopVertex*& start, VyrQelTopVertex*& end)
{
  if (!manager || !chain || !first || !second)
    return E_INVALIDARG;
  if (chain->GetNbSteps() < 2)
    return S_OK;
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!manager->GetTessSupport() || !specifications)
    return VYR_FAIL("no tessellated support or no mesh specifications");
  const double topologySize = specifications->GetMaxSize();
  const double small = kSmallEdgeShare * topologySize;
  const double capture = kCaptureShare * topologySize;
  const double angle = specifications->GetMaxVertexTangencyAngle();
  const double cosineLimit = angle > 0.0 ? std::cos(angle) : kNoTangencyCosine;
  const bool print = Geometry::Print();
  const double pathLength = Geometry::Length(_Path);

  const auto inactivable = [&](VyrQelTopVertex* vertex) {
    return VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 1, 2) &&
           VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(vertex, cosineLimit, capture) >= 1;
  };

  VyrQelTopVertex* const entryStart = start;
  VyrQelTopVertex* const entryEnd = end;
  bool secondReplaced = false;
  bool beforeLastReplaced = false;
  VyrQelTopVertex* secondReplacement = nullptr;
  VyrQelTopVertex* beforeLastReplacement = nullptr;

  VyrQelTopSplitStep* previous = nullptr;
  for (VyrQelTopSplitStep* step = chain; step; previous = step, step = step->GetNext())
  {
    VyrQelTopSplitStep* next = step->GetNext();
    VyrQelTopVertex* vertex = step->GetVertex();
    if (!vertex || step->GetConfusionEdge() || (previous && previous->GetConfusionEdge()))
      continue;
    if ((previous && previous->GetVertex() == vertex) || (next && next->GetVertex() == vertex))
      continue;
    const bool isFirst = step == chain;
    const bool isLast = !next;
    if (isFirst && first->GetDegree(2) >= 2)
      continue;
    if (isLast && second->GetDegree(2) >= 2)
      continue;

    // The outward direction of the path at its ends.
    double outward[3] = {0.0, 0.0, 0.0};
    bool hasOutward = false;
    if (isFirst || isLast)
    {
      double tangent[3] = {0.0, 0.0, 0.0};
      if (SUCCEEDED(_Path->GetTangent(isFirst ? 0.0 : pathLength, tangent, 0.001, 0)))
      {
        for (int k = 0; k < 3; ++k)
          outward[k] = isFirst ? -tangent[k] : tangent[k];
        hasOutward = true;
      }
    }

    VyrQelListOfTopologicalObject edges;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 3, 0);
    VyrQelTopVertex* best = nullptr;
    double bestLength = DBL_MAX;
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    {
      if (!edge || !edge->IsExplicit())
        continue;
      const double length = edge->GetLength(0);
      if (length >= small)
        continue;
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      edge->GetCurrentVertices(ends[0], ends[1]);
      VyrQelTopVertex* other = ends[0] == vertex ? ends[1] : ends[0];
      if (!other || other == vertex)
        continue;
      if (VyrQelTopVertexExternal* external = ExplicitedVertexOf(manager, other); external && external->GetDegree(2) == 2)
        continue;
      if (hasOutward)
      {
        double from[3];
        double to[3];
        vertex->GetCurrentCoor(from);
        other->GetCurrentCoor(to);
        const double cosine = Geometry::Cosine(VyrMathVector(to) - VyrMathVector(from), VyrMathVector(outward));
        if (cosine > kOutwardCosine)
        {
          Print()->TraPrint("VyrQelTopCurveExplicitation::UpdatePathVertices : Rejet du vertex connect\xe9 \xe0 une "
                            "edge trop petite, pvertex = %u -> vtxo = %u, pscal = %f \n",
                            TagOf(vertex), TagOf(other), cosine);
          continue;
        }
      }
      if (inactivable(other))
        continue;
      if (vertex->IsOnFreeEdge() && !other->IsOnFreeEdge())
        continue;
      if (length < bestLength)
      {
        best = other;
        bestLength = length;
      }
    }
    if (!best)
      continue;
    if (print)
      Print()->TraPrint("VyrQelTopCurveExplicitation::UpdatePathVertices : Modification du vertex connect\xe9 \xe0 une edge "
                        "trop petite, pvertex = %u -> vertex = %u, dist = %f \n",
                        TagOf(vertex), TagOf(best), bestLength);
    step->SetVertex(best);
    if (previous == chain)
    {
      secondReplaced = true;
      secondReplacement = best;
    }
    if (next && !next->GetNext())
    {
      beforeLastReplaced = true;
      beforeLastReplacement = best;
    }
  }

  // An end whose neighbour moved across a short edge follows it when it may be inactivated.
  const auto followEnd = [&](VyrQelTopSplitStep* endStep, VyrQelTopVertex* entry, VyrQelTopVertex* replacement,
                             bool atStart) {
    VyrQelTopVertex* vertex = endStep->GetVertex();
    if (!replacement || vertex != entry || vertex == replacement)
      return;
    VyrQelTopEdge* common = CommonExplicitEdge(vertex, replacement);
    if (!common || common->GetLength(0) >= kShortEndEdgeShare * topologySize || !inactivable(vertex))
      return;
    VyrQelTopEdge* edges[2] = {nullptr, nullptr};
    VyrQelTopOperInactivateVertex::GetActiveEdges(vertex, edges[0], edges[1]);
    VyrQelTopEdge* other = edges[0] == common ? edges[1] : edges[0];
    if (!other || other->IsConstraint())
      return;
    if (print)
    {
      if (atStart)
        Print()->TraPrint("VyrQelTopCurveExplicitation::UpdatePathVertices vtxDeb : Modification du vertex connect\xe9 "
                          "\xe0 une edge trop petite, Vtxd = %u -> vtxDeb = %u \n",
                          TagOf(vertex), TagOf(replacement));
      else
        Print()->TraPrint("VyrQelTopCurveExplicitation::UpdatePathVertices vtxFin : Modification du vertex connect\xe9 "
                          "\xe0 une edge trop petite, Vtxf = %u -> vtxFin = %u \n",
                          TagOf(vertex), TagOf(replacement));
    }
    endStep->SetVertex(replacement);
  };
  VyrQelTopSplitStep* last = chain;
  while (last->GetNext())
    last = last->GetNext();
  if (secondReplaced)
    followEnd(chain, entryStart, secondReplacement, true);
  if (beforeLastReplaced)
    followEnd(last, entryEnd, beforeLastReplacement, false);

  start = chain->GetVertex();
  end = last->GetVertex();
  return S_OK;
}

HRESULT VyrQelTopCurveExplicitation::CreateAllEdges(VyrQelTopManager* manager, VyrQelTopSplitStep* chain,
                                                    double vertexTolerance, double confusionTolerance,
                                                    VyrQelMapOfTopologicalObject& result)
{
  if (!manager || !chain)
    return E_INVALIDARG;
  if (!_Modifier || !manager->GetTessSupport())
    return VYR_FAIL("no modifier or no tessellated support");
  for (VyrQelTopSplitStep* step = chain; step && step->GetNext(); step = step->GetNext())
    if (!step->GetCurve())
    {
      Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllEdges : SplitStep sans curve \n");
      return VYR_FAIL("a split step has no curve");
    }
  const bool print = Geometry::Print();

  VyrQelTopEdge* lastEntered = nullptr;
  for (VyrQelTopSplitStep* step = chain; step && step->GetNext(); step = step->GetNext())
  {
    VyrQelTessCurve* curve = step->GetCurve();
    VyrQelTopVertex* from = step->GetVertex();
    VyrQelTopVertex* to = step->GetNext()->GetVertex();
    if (!from || !to || (from == to && Geometry::Length(curve) < vertexTolerance))
      continue;
    auto* owner = static_cast<VyrQelTopFace*>(curve->GetMainOwner());
    if (!owner)
    {
      Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllEdges : Pas de face support du path les vertex vtxd =%u, "
                        "vtxf =%u\n",
                        TagOf(from), TagOf(to));
      continue;
    }

    VyrQelTopEdge* edge = nullptr;
    int origin = Created;
    if (VyrQelTopEdge* confusion = step->GetConfusionEdge())
    {
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      confusion->GetCurrentVertices(ends[0], ends[1]);
      if (from == to && ends[0] != ends[1])
      {
        Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllEdges : Vertex de l'edge de confusion pas compatible "
                          "avec les vertex du path vtxd =%u, vtxf =%u, vtxcd =%u, vtxcf =%u \n",
                          TagOf(from), TagOf(to), TagOf(ends[0]), TagOf(ends[1]));
        continue;
      }
      edge = confusion;
    }
    else
    {
      VyrQelListOfTopologicalObject common;
      from->GetCommonObjects(to, VyrQelTopologicalDimension::Edge, common, 0, nullptr);
      for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(common))
      {
        if (candidate && candidate->IsExplicit() && candidate->GetCurveOnSupport() &&
            candidate->GetCurveOnSupport()->IsEqual(curve, confusionTolerance))
        {
          edge = candidate;
          break;
        }
      }
    }
    if (edge)
      origin = edge->IsActive() ? WasActive : WasInactive;
    else
    {
      // The domain: the only one of both vertices, or the first active one holding the curve's middle.
      VyrQelListOfTopologicalObject domains;
      from->GetCommonObjects(to, VyrQelTopologicalDimension::Domain, domains, 0, nullptr);
      VyrQelTopDomain* domain = nullptr;
      if (domains.Size() == 1)
        domain = static_cast<VyrQelTopDomain*>(domains.GetFastAt(0));
      else if (domains.Size() > 1)
      {
        VyrQel2DPointOnSupport middle;
        curve->LocatePoint(&middle, 0.5 * Geometry::Length(curve), nullptr);
        for (VyrQelTopDomain* candidate : VyrTyped<VyrQelTopDomain>(domains))
        {
          double distance = 0.0;
          if (candidate->IsActive() && candidate->IsOutside(&middle, distance, 0) == -1)
          {
            domain = candidate;
            break;
          }
        }
      }
      if (!domain)
      {
        if (domains.Size() > 1)
          Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllEdges : Pas de domain trouv\xe9 entre les vertex "
                            "vtxd =%u, vtxf =%u\n",
                            TagOf(from), TagOf(to));
        else
          Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllEdges : Pas de domain commun entre les vertex vtxd "
                            "=%u, vtxf =%u\n",
                            TagOf(from), TagOf(to));
        continue;
      }

      VyrQelTopFace* face = owner;
      if (from != to)
      {
        VyrQelListOfTopologicalObject faces;
        CommonFaces(from, to, faces);
        VyrQelListOfTopologicalObject all(faces);
        faces.RemoveValue(owner);
        if (faces.Size() == 1 && all.Locate(owner) <= 0)
        {
          face = static_cast<VyrQelTopFace*>(faces.GetFastAt(0));
          if (print)
            Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllEdges : Changement de face support entre les "
                              "vertex vtxd =%u, vtxf =%u facep =%u -> face =%u\n",
                              TagOf(from), TagOf(to), TagOf(owner), TagOf(face));
        }
        else if (faces.Size() > 1 && all.Locate(owner) <= 0)
        {
          double a[3];
          double b[3];
          from->GetCurrentCoor(a);
          to->GetCurrentCoor(b);
          const double half[3] = {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
          VyrQel2DPointOnSupport point(manager->GetTessSupport(), half);
          double distance = 0.0;
          if (SUCCEEDED(point.LocateOnSupport(&distance, 0)))
            if (auto* holder = static_cast<VyrQelTopFace*>(point.GetOwner()); holder && faces.Locate(holder) > 0)
            {
              if (print)
                Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllEdges : Changement de face support "
                                  "(positionnement milieu) entre les vertex vtxd =%u, vtxf =%u facep =%u -> face =%u\n",
                                  TagOf(from), TagOf(to), TagOf(owner), TagOf(holder));
              face = holder;
            }
        }
      }
      const HRESULT created =
          _Coordinates.Size() > 0
              ? _Modifier->CreateEdgeOnFaceFromCoor(from, to, face, domain, curve, _StartVertex, _EndVertex, _Coordinates,
                                                    edge)
              : _Modifier->CreateEdgeOnFace(from, to, face, domain, curve, _ExternalEdge, edge);
      if (FAILED(created) || !edge)
      {
        Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllEdges : Echec CreateEdgeOnFace entre les vertex vtxd "
                          "=%u, vtxf =%u\n",
                          TagOf(from), TagOf(to));
        edge = nullptr;
        continue;
      }
      origin = Created;
    }

    if (edge == lastEntered)
    {
      // There and back along one edge: it is no part of the path.
      if (print)
        Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllEdges : Aller retour entre les vertex vtxd =%u, vtxf "
                          "=%u\n",
                          TagOf(from), TagOf(to));
      result.Remove(edge);
      lastEntered = result.GetCount() > 0 ? static_cast<VyrQelTopEdge*>(result.GetFastAt(result.GetCount() - 1)) : nullptr;
      continue;
    }
    result.Add(edge, origin);
    lastEntered = edge;
  }

  for (int i = 0; i < result.GetCount(); ++i)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(result.GetFastAt(i));
    if (FAILED(ActivateEdgeOf(edge)))
    {
      Print()->TraPrint("VyrQelTopCurveExplicitation::CreateAllEdges : Echec d'activation de l'edge =%u \n", TagOf(edge));
      edge->Dump();
    }
  }
  return S_OK;
}
