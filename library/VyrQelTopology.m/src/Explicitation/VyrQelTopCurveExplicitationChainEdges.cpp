// The split chain of an explicited path once its cut vertices stand: the chain's vertices tidied
// (the short edges at its ends and the vertices that may go), then one edge per step, reused or
// created on the right face and domain.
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
// With a topology size of 10, edges shorter than 0.09 count as small, the capture distance is
// 0.05, and an end may follow its neighbour across an edge shorter than 2.
constexpr double kSmallEdgeShare = 0.009;      // of the topology size
constexpr double kCaptureShare = 0.005;        // of the topology size
// About 45 degrees: a neighbour lying closer than that to the outward direction of the path end is
// refused.
constexpr double kOutwardCosine = 0.707;
constexpr double kShortEndEdgeShare = 0.2;     // of the topology size
// Larger than any cosine, it takes the place of the tangency limit when the specifications give no
// positive angle.
constexpr double kNoTangencyCosine = 1.01;
}  // namespace

// Moves steps of the chain off vertices that sit at one side of a very short explicit edge, onto
// the vertex at the other side. One pass picks the replacements, then the two ends may follow
// their moved neighbours. Only the vertices held by the steps change here; no edge or vertex is
// inactivated. A chain of fewer than two steps returns S_OK with start and end untouched;
// otherwise both are rewritten from the chain.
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

  // The geometric test runs only when the topological one passes, and needs a result of at least
  // 1.
  const auto inactivable = [&](VyrQelTopVertex* vertex) {
    return VyrQelTopOperInactivateVertex::IsTopologicallyInactivable(vertex, 1, 2) &&
           VyrQelTopOperInactivateVertex::IsGeometricallyInactivable(vertex, cosineLimit, capture) >= 1;
  };

  // The vertices as handed in: an end is moved later only if its step still holds this vertex, so
  // that an end already replaced in the loop is not moved twice.
  VyrQelTopVertex* const entryStart = start;
  VyrQelTopVertex* const entryEnd = end;
  bool secondReplaced = false;
  bool beforeLastReplaced = false;
  VyrQelTopVertex* secondReplacement = nullptr;
  VyrQelTopVertex* beforeLastReplacement = nullptr;

  VyrQelTopSplitStep* previous = nullptr;
  // The loop header advances previous, so the many continue statements below still leave it on the
  // step just visited.
  for (VyrQelTopSplitStep* step = chain; step; previous = step, step = step->GetNext())
  {
    VyrQelTopSplitStep* next = step->GetNext();
    VyrQelTopVertex* vertex = step->GetVertex();
    // A confusion edge belongs to the step it starts from and runs to the next one. Both of its
    // end steps are left alone, because moving either would part the chain from the vertices of
    // that edge.
    if (!vertex || step->GetConfusionEdge() || (previous && previous->GetConfusionEdge()))
      continue;
    // Two neighbouring steps on the same vertex stay together; moving one of them would open a gap
    // between them.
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
    // Stays false for inner steps and when the tangent can't be computed; the direction test below
    // is then skipped.
    bool hasOutward = false;
    if (isFirst || isLast)
    {
      double tangent[3] = {0.0, 0.0, 0.0};
      if (SUCCEEDED(_Path->GetTangent(isFirst ? 0.0 : pathLength, tangent, 0.001, 0)))
      {
        // The tangent at the start points into the path, so it is turned round; at the end it
        // already points out. For a path running along +x, outward is -x at the start and +x at
        // the end.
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
      // The bound is strict: an edge exactly as long as the limit is not small.
      if (length >= small)
        continue;
      VyrQelTopVertex* ends[2] = {nullptr, nullptr};
      edge->GetCurrentVertices(ends[0], ends[1]);
      VyrQelTopVertex* other = ends[0] == vertex ? ends[1] : ends[0];
      // A closed edge leads back to the same vertex and offers no replacement.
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
        // Keeps an end from being moved further out, past the end of the path. A neighbour
        // straight ahead gives a cosine of 1 and is refused; one at a right angle gives 0 and is
        // accepted.
        const double cosine = Geometry::Cosine(VyrMathVector(to) - VyrMathVector(from), VyrMathVector(outward));
        if (cosine > kOutwardCosine)
        {
          Print()->TraPrint("VyrQelTopCurveExplicitation::UpdatePathVertices : Rejet du vertex connect\xe9 \xe0 une "
                            "edge trop petite, pvertex = %u -> vtxo = %u, pscal = %f \n",
                            TagOf(vertex), TagOf(other), cosine);
          continue;
        }
      }
      // A neighbour that could itself be inactivated is no lasting place for the path.
      if (inactivable(other))
        continue;
      // A vertex on a free edge may only be exchanged for another on a free edge, which keeps the
      // path on that border.
      if (vertex->IsOnFreeEdge() && !other->IsOnFreeEdge())
        continue;
      // The nearest candidate wins; at equal length the first one found stays.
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
    // The change is seen at once by the following step. If B in A, B, C moves to C, the step of C
    // finds its own vertex on the previous step and is skipped.
    step->SetVertex(best);
    // True on the second step of the chain. The test further down is true on the step before the
    // last, so in a chain of three the middle step records its replacement for both ends.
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
    // Nothing to follow if the neighbour did not move, if the end was itself replaced in the loop,
    // or if both already share the vertex.
    if (!replacement || vertex != entry || vertex == replacement)
      return;
    VyrQelTopEdge* common = CommonExplicitEdge(vertex, replacement);
    // The limit is far wider than the one used in the loop: at a topology size of 10, a common
    // edge of 1.5 is accepted here although it is well above 0.09. The end must also pass the
    // inactivation tests.
    if (!common || common->GetLength(0) >= kShortEndEdgeShare * topologySize || !inactivable(vertex))
      return;
    VyrQelTopEdge* edges[2] = {nullptr, nullptr};
    VyrQelTopOperInactivateVertex::GetActiveEdges(vertex, edges[0], edges[1]);
    // The active edge on the far side of the end vertex. Without one, or when it is a constraint,
    // the end keeps its vertex.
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

  // Read back from the steps, so the caller's ends agree with the chain whether or not anything
  // moved.
  start = chain->GetVertex();
  end = last->GetVertex();
  return S_OK;
}

// Turns each pair of successive steps into an edge, from the confusion edge, a matching existing
// edge or a new one, and records it in result with its origin. A pair that can't be served is
// traced and skipped while the walk goes on, so S_OK does not mean that the whole chain has edges.
// The map is filled first and its edges are activated at the end.
HRESULT VyrQelTopCurveExplicitation::CreateAllEdges(VyrQelTopManager* manager, VyrQelTopSplitStep* chain,
                                                    double vertexTolerance, double confusionTolerance,
                                                    VyrQelMapOfTopologicalObject& result)
{
  if (!manager || !chain)
    return E_INVALIDARG;
  if (!_Modifier || !manager->GetTessSupport())
    return VYR_FAIL("no modifier or no tessellated support");
  // The curves are checked for the whole chain before anything is created, so this failure leaves
  // no half-built path. The last step starts no edge and needs no curve.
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
    // A step that returns to its own vertex is dropped when shorter than the tolerance; a longer
    // one goes on as a closed edge. With a tolerance of 0.1, a loop of 0.05 is dropped and one of
    // 2 is kept.
    if (!from || !to || (from == to && Geometry::Length(curve) < vertexTolerance))
      continue;
    // The main owner of the curve is taken to be a face without a check of its type.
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
      // A closed step can only lie on a closed confusion edge; an open one would need two
      // different vertices.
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
      // Two vertices may share several edges, so sharing them is not enough: the candidate must be
      // explicit and its curve must equal the step's curve within the confusion tolerance. The
      // first match is taken.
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
    // The origin is read here, before the activation loop at the end can change the state of the
    // edge.
    if (edge)
      origin = edge->IsActive() ? WasActive : WasInactive;
    else
    {
      // The domain: the only one of both vertices, or the first active one holding the curve's middle.
      VyrQelListOfTopologicalObject domains;
      from->GetCommonObjects(to, VyrQelTopologicalDimension::Domain, domains, 0, nullptr);
      VyrQelTopDomain* domain = nullptr;
      // A single common domain is taken as it is, with no test of activity or position. Only a
      // choice between several uses the point at half length, at 4 on a curve of length 8.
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

      // The owner of the curve is the default. It gives way only when it is not among the faces
      // common to both vertices; a closed step always keeps it.
      VyrQelTopFace* face = owner;
      if (from != to)
      {
        VyrQelListOfTopologicalObject faces;
        CommonFaces(from, to, faces);
        // The full list is kept because the owner is removed from the other one. With owner F1 and
        // common faces F1 and F2, one face remains, but F1 is still found in this copy and stays
        // the support. With F2 alone, the support becomes F2.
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
          // The middle of the straight segment between the vertices, not of the curve: (0,0,0) and
          // (4,2,0) give (2,1,0). The face holding its location on the support is used only if it
          // is one of the common faces.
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
      // Stored coordinates take precedence and go with the path's start and end vertices; without
      // them the external edge is passed instead.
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
      // Falling back to the edge entered before lets nested returns cancel out. For E1, E2, E2,
      // E1, the second E2 removes E2 and makes E1 the last again, then the second E1 removes E1
      // and the map is empty.
      lastEntered = result.GetCount() > 0 ? static_cast<VyrQelTopEdge*>(result.GetFastAt(result.GetCount() - 1)) : nullptr;
      continue;
    }
    result.Add(edge, origin);
    lastEntered = edge;
  }

  // Activation waits until the map is final, so an edge taken out as a return trip is not
  // activated here. A failure is traced and dumped but changes neither the map nor the result
  // code.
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
