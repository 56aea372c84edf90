// The shortest path of edges across faces, from an edge to a target: turning inside a quadrangle
// costs ten times more than crossing it.
#include "VyrIQelStPartition.h"
#include "VyrMathPoint.h"
#include "VyrQelStEdge.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStudioOfMeshServices.h"
#include "VyrQelStudioOfMeshServicesPathsLocal.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace VyrQelStudioOfMeshServicesPathsLocal;

namespace
{
// Multiplies the centre-to-centre distance of a turning step: a turn of length 2 counts as 20, so
// crossing wins until it is ten times longer.
constexpr double kQuadrangleTurnFactor = 10.0;

void AddSons(const VyrQelStObject* object, int dimension, VyrQelStListOfObjects& list)
{
  short n = 0;
  VyrQelStObject** sons = object->GetSons(n);
  for (int i = 0; sons && i < n; ++i)
    if (sons[i] && sons[i]->GetDimension() == dimension)
      list.Add(sons[i]);
}
}  // namespace

HRESULT VyrQelStudioOfMeshServices::ComputeShortestEdgePath(VyrQelStEdge* start, VyrQelStObject* target,
                                                            VyrQelStObject* avoided, VyrQelStListOfObjects& edges,
                                                            double& cost)
{
  edges.Reset();
  cost = 0.0;
  if (!start || !target || static_cast<VyrQelStObject*>(start) == target)
    return E_INVALIDARG;
  SearchState state(start);

  VyrQelStListOfObjects targets(6);
  switch (target->GetDimension())
  {
  // For a node, reaching one of the edges built on it ends the search; for a face, reaching one of
  // its own edges does.
  case 0:
    AddSons(target, 1, targets);
    break;
  case 1:
    targets.Add(target);
    break;
  case 2:
    target->GetEdges(targets);
    break;
  default:
    return E_INVALIDARG;
  }
  VyrQelStObject* avoidedFace = nullptr;
  // When no common face can be found, the search runs without the restriction instead of failing.
  if (avoided && FAILED(GetCommonFace(start, avoided, avoidedFace)))
    avoidedFace = nullptr;

  VyrQelStListOfObjects turns(20);
  VyrQelStObject* current = start;
  for (;;)
  {
    VyrQelStListOfObjects ends(2);
    if (FAILED(current->GetComposition(ends)) || ends.GetNumberOf() != 2 || !ends[0] || !ends[1])
      return VYR_FAIL("an edge on the way has not two end nodes");
    VyrQelStListOfObjects faces(4);
    AddSons(current, 2, faces);
    if (faces.GetNumberOf() == 0)
      return VYR_FAIL("an edge on the way has no faces");
    double centre[3];
    current->GetCenter(centre);
    const double reached = state.CostOf(current);
    VyrQelStListOfObjects neighbours(8);
    for (VyrQelStObject* face : faces)
    {
      if (face == avoidedFace)
        continue;
      VyrQelStListOfObjects around(4);
      face->GetEdges(around);
      const bool quadrangle = around.GetNumberOf() == 4;
      for (VyrQelStObject* edge : around)
      {
        // A null entry ends the reading of this face; the edges met before it stay neighbours.
        if (!edge)
          break;
        if (edge == current)
          continue;
        // In a quadrangle, an edge sharing an end node with the current one is a turn, while the
        // opposite edge shares none and keeps the plain distance. Triangles have no opposite edge,
        // so their steps are not weighted.
        if (quadrangle && (edge->IsAFather(ends[0]) || edge->IsAFather(ends[1])))
          turns.FindOrAdd(edge);
        neighbours.Add(edge);
      }
    }
    for (VyrQelStObject* edge : neighbours)
    {
      if (state.IsSettled(edge))
        continue;
      double other[3];
      edge->GetCenter(other);
      const double step =
          VyrMathPoint(centre).DistanceTo(other) * (turns.IsIn(edge) ? kQuadrangleTurnFactor : 1.0);
      state.Offer(edge, current, reached + step);
    }
    // Settling negates the stored cost, so it comes after the cost has been read for the offers,
    // and before the next choice, which must not return this edge again.
    state.Settle(current);

    // With a zero estimate the choice rests on the cost so far alone.
    VyrQelStObject* next = state.Cheapest([](VyrQelStObject*) { return 0.0; });
    if (!next)
      return E_FAIL;
    // Targets are tested when chosen, not when offered: an offered target may still be reached
    // more cheaply through another edge.
    if (targets.IsIn(next))
    {
      state.ReadBack(next, edges);
      edges.Invert();
      // The target is not settled yet, so its cost still has its positive sign.
      cost = state.CostOf(next);
      return S_OK;
    }
    current = next;
  }
}
