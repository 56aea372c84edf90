// The wire that joins the two loops of a ring side: from a vertex of the shorter loop along edges
// nearly perpendicular to it, as straight as possible, until a vertex of the other loop.
#include "VyrQelMsbSideDomain.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbServices.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologyServices.h"
#include "VyrScopeExit.h"
#include "VyrTyped.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// The value is about 0.156. It is used twice: as the largest cosine allowed between the loop and
// the first edge of the join, and as the smallest allowed between consecutive edges along it.
const double kJoinLimit = std::cos(0.45 * std::numbers::pi);  // about 81 degrees from the loop edges
constexpr int kJoinCapacity = 5;

double AbsDot(const double a[3], const double b[3])
{
  // The sign is dropped because tangents may point either way along an edge; only the angle
  // between the two lines matters.
  return std::abs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

VyrQelListOfTopologicalObject EdgesAt(const VyrQelTopVertex* vertex)
{
  VyrQelListOfTopologicalObject edges;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
  return edges;
}

VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  // For a closed edge this gives the same vertex back.
  return start == vertex ? end : start;
}

}  // namespace

VyrQelTopWire* VyrQelMsbSideDomain::CreateWireBetweenSidesTwoLoops()
{
  // The 1D sides are built before any key is reserved here, because CreateExteriorClosedWire
  // reserves and releases the Edge key itself.
  if (_NumberOfLoops != 2 || FAILED(Build1DSidesTwoLoops()))
    return nullptr;
  VyrQelTopWire* first = Get1DSide(0);
  VyrQelTopWire* second = Get1DSide(1);
  if (!first || !second)
    return nullptr;
  // The join starts from the loop with fewer edges; on a tie, from the first one.
  VyrQelTopWire* start = second->GetNbEdge() < first->GetNbEdge() ? second : first;
  VyrQelTopWire* target = start == first ? second : first;
  VyrQelListOfTopologicalObject startVertices;
  VyrQelListOfTopologicalObject targetVertices;
  start->GetAllVertices(startVertices, 3);
  target->GetAllVertices(targetVertices, 3);
  if (startVertices.IsEmpty() || targetVertices.IsEmpty())
    return nullptr;
  VyrQelTopManager* manager = startVertices.GetAt(0)->GetTopManager();
  if (!manager)
    return nullptr;

  manager->SetKeyReserved(VyrQelTopologicalDimension::Vertex);
  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  const VyrScopeExit release([manager] {
    manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
    manager->SetKeyReleased(VyrQelTopologicalDimension::Vertex);
  });
  // The two marks steer the walk below: a marked vertex belongs to the target loop and ends it, a
  // marked edge belongs to the starting loop and cannot be its first step.
  for (VyrQelTopologicalObject* vertex : targetVertices)
    vertex->SetCurrentKey();
  for (int i = 0; i < start->GetNbEdge(); ++i)
    if (VyrQelTopEdge* edge = start->GetEdge(i, nullptr))
      edge->SetCurrentKey();
  // A walk never takes more steps than the region has edges around its loops and between them.
  int edgeCount = 0;
  for (VyrQelTopologicalObject* edge = manager->GetFirstEdge(); edge; edge = edge->GetNext())
    ++edgeCount;

  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(startVertices))
  {
    VyrQelTopEdge* loopEdges[2] = {nullptr, nullptr};
    int found = 0;
    for (VyrQelTopologicalObject* edge : EdgesAt(vertex))
      if (found < 2 && edge->HasCurrentKey())
        loopEdges[found++] = static_cast<VyrQelTopEdge*>(edge);
    // The first starting vertex that gives a wire wins; the others are not compared with it. A
    // vertex with fewer than two marked loop edges gives null, and the next one is tried.
    if (VyrQelTopWire* wire =
          CreateWireBetweenSidesTwoLoops(vertex, loopEdges[0], loopEdges[1], kJoinLimit, edgeCount))
      return wire;
  }
  return nullptr;
}

VyrQelTopWire* VyrQelMsbSideDomain::CreateWireBetweenSidesTwoLoops(VyrQelTopVertex* start, VyrQelTopEdge* first,
                                                                   VyrQelTopEdge* second, double limit, int edgeCount)
{
  if (!start || !first || !second)
    return nullptr;
  double firstTangent[3];
  double secondTangent[3];
  if (FAILED(VyrQelMsbServices::GetTangent(start, first, firstTangent)) ||
      FAILED(VyrQelMsbServices::GetTangent(start, second, secondTangent)))
    return nullptr;

  // The edge leaving the loop closest to perpendicular to both loop edges.
  VyrQelTopEdge* chosen = nullptr;
  // Larger than any cosine, so the first edge within the limit is accepted and later ones must be
  // strictly better.
  double chosenDot = 2.0;
  const auto edgesAt = EdgesAt(start);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edgesAt))
  {
    VyrQelTopEdgeUse* a = nullptr;
    VyrQelTopEdgeUse* b = nullptr;
    VyrQelMsbServices::GetEdgeUse(edge, _Region, a, b);
    // Edges of the starting loop are skipped, and so are edges without two uses in the region.
    if (edge->HasCurrentKey() || !a || !b)
      continue;
    double tangent[3];
    if (FAILED(VyrQelMsbServices::GetTangent(start, edge, tangent)))
      return nullptr;
    // The worse of the two cosines counts. With 0.05 and 0.10 the edge scores 0.10 and is within
    // the limit of about 0.156; with 0.05 and 0.20 it is refused.
    const double dot = std::max(AbsDot(tangent, firstTangent), AbsDot(tangent, secondTangent));
    if (dot <= limit && dot < chosenDot)
    {
      chosenDot = dot;
      chosen = edge;
    }
  }
  if (!chosen)
    return nullptr;

  auto wire = std::make_unique<VyrQelTopWire>(chosen, kJoinCapacity, 1);
  VyrQelTopEdge* current = chosen;
  VyrQelTopVertex* reached = OtherEnd(chosen, start);
  // An edge met again or more steps than the topology has edges: a closed chain of aligned edges
  // that never reaches the other loop.
  for (int steps = 0; reached; ++steps)
  {
    // Tested before any step, so a first edge that already ends on the other loop gives a wire of
    // one edge. The caller owns the wire.
    if (reached->HasCurrentKey())
      return wire.release();
    if (steps >= edgeCount)
      return nullptr;
    double here[3];
    if (FAILED(VyrQelMsbServices::GetTangent(reached, current, here)))
      return nullptr;
    VyrQelTopEdge* next = nullptr;
    double best = limit;
    const auto around = EdgesAt(reached);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(around))
    {
      if (edge == current)
        continue;
      double there[3];
      if (FAILED(VyrQelMsbServices::GetTangent(reached, edge, there)))
        return nullptr;
      const double dot = AbsDot(here, there);
      // Keeps the straightest continuation. With cosines 0.3, 0.9 and 0.9, the second edge is
      // taken and the third, being equal, does not replace it. An edge below the limit is too
      // sharp a turn.
      if (dot >= best && (!next || dot > best))
      {
        best = dot;
        next = edge;
      }
    }
    // The walk gives up when no edge continues it, when the edge is already in the wire or when
    // the wire refuses it; the unique_ptr then deletes the partial wire.
    if (!next || wire->IsIn(next) >= 0 || wire->AddEdge(next, 0) != VyrQelTopWire::Added)
      return nullptr;
    current = next;
    reached = OtherEnd(next, reached);
  }
  return nullptr;
}

HRESULT VyrQelMsbSideDomain::GetSideThicknessTwoLoops(double& minimum, double& maximum)
{
  if (_NumberOfLoops != 2)
    return VYR_FAIL("the thickness between two loops needs a ring side");
  // Returns at once when the two sides exist, so the stored thickness survives. Rebuilding them
  // goes through ClearSides1D, which resets it.
  VYR_TRY(Build1DSidesTwoLoops());
  // The distances are computed once and kept; a negative maximum means that they are still
  // missing.
  if (_MaxThickness < 0.0)
    VYR_TRY(VyrQelTopologyServices::GetDistance(Get1DSide(0), Get1DSide(1), DBL_MAX, DBL_MAX, _MinThickness,
                                                _MaxThickness));
  minimum = _MinThickness;
  maximum = _MaxThickness;
  return S_OK;
}
