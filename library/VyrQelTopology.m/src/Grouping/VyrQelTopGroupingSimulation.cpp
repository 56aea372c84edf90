// Simulated edge inactivation: the records of the domain that an inactivation would make, the
// search of the edges that go with an edge, the comparison of the qualities before and after, the
// choice of the best edge and the edits that apply it.
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopGrouping.h"
#include "VyrQelTopGroupingContour.h"
#include "VyrQelTopGroupingDomain.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <memory>

namespace
{
VyrQelTopVertex* EndOf(const VyrQelTopEdgeUse* use)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  use->GetCurrentVertices(start, end);
  return end;
}
}  // namespace

// ---- Records of simulated domains -----------------------------------------------------------------

VyrQelTopEdgeUse* VyrQelTopGrouping::FindNextUse(VyrQelTopEdgeUse* use, VyrQelTopVertex* vertex, int key,
                                                 VyrQelListOfTopologicalObject& scratch, void* pool)
{
  const auto* uses = static_cast<const VyrQelArrayOfPtr*>(pool);
  if (!vertex || !uses)
    return nullptr;
  scratch.RemoveAll();
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, scratch, 0, 0);
  for (VyrQelTopologicalObject* object : scratch)
  {
    auto* edge = static_cast<VyrQelTopEdge*>(object);
    if (!edge || !edge->HasCurrentKey(static_cast<unsigned>(key)))
      continue;
    for (VyrQelTopEdgeUse* candidate = edge->GetFirstUse(); candidate; candidate = candidate->GetNextRadial())
    {
      if (candidate == use || !uses->Contains(candidate))
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      candidate->GetCurrentVertices(start, end);
      if (!start || !end)
        return nullptr;
      if (start == vertex)
        return candidate;
    }
  }
  return nullptr;
}

VyrQelTopGroupingDomain* VyrQelTopGrouping::ComputeSimulatedConfiguration(
    VyrQelTopDomain* domains[2], VyrQelTopGroupingDomain::Type type, double meshSize, double maxMeshSize,
    double cornerAngle, const VyrQelListOfTopologicalObject& removedEdges,
    const VyrQelListOfTopologicalObject& smoothVertices, VyrQelListOfTopologicalObject& touchedContours,
    unsigned char& planar)
{
  planar = 0;
  if (!domains || (!domains[0] && !domains[1]))
    return nullptr;
  VyrQelTopManager* manager = domains[0] ? domains[0]->GetTopManager() : nullptr;
  if (!manager && domains[1])
    manager = domains[1]->GetTopManager();
  if (!manager)
    return nullptr;
  std::unique_ptr<VyrQelTopGroupingDomain> record(
      CreateNewDomain(manager, type, meshSize, maxMeshSize, cornerAngle, removedEdges, smoothVertices));
  if (!record)
    return nullptr;

  // The uses of both domains; the union is plane only when both are.
  bool onPlane = true;
  VyrQelArrayOfPtr uses;
  for (int i = 0; i < 2; ++i)
  {
    VyrQelTopDomain* domain = domains[i];
    if (!domain || (i == 1 && domain == domains[0]))
      continue;
    if (!domain->IsOnPlane())
      onPlane = false;
    domain->GetListOfEdgeUse(uses, 1);
  }

  const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
  VyrQelArrayOfPtr remaining;
  for (void* item : uses)
  {
    auto* use = static_cast<VyrQelTopEdgeUse*>(item);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
      continue;
    if (removedEdges.Locate(edge) > 0)
    {
      if (VyrQelTopDomainContour* contour = use->GetContour(); contour && touchedContours.Locate(contour) == 0)
        touchedContours.Append(contour);
      continue;
    }
    edge->SetCurrentKey(edgeKey.Key());
    remaining.Append(use);
  }

  // Untouched contours keep their uses, and their quality cache, whole.
  VyrQelArrayOfPtr pool;
  {
    const VyrQelTopKeyReservation contourKey(manager, VyrQelTopologicalDimension::DomainContour);
    for (void* item : remaining)
    {
      auto* use = static_cast<VyrQelTopEdgeUse*>(item);
      VyrQelTopDomainContour* contour = use->GetContour();
      if (contour && touchedContours.Locate(contour) > 0)
      {
        pool.Append(use);
        continue;
      }
      if (!contour || contour->HasCurrentKey(contourKey.Key()))
        continue;
      contour->SetCurrentKey(contourKey.Key());
      if (!CreateNewContour(record.get(), contour))
        return nullptr;
    }
  }

  // The uses of touched contours are chained into new contours across the removed edges.
  VyrQelListOfTopologicalObject scratch;
  while (pool.Size() > 0)
  {
    VyrQelTopGroupingContour* chained = CreateNewContour(record.get(), nullptr);
    if (!chained)
      return nullptr;
    auto* first = static_cast<VyrQelTopEdgeUse*>(pool.GetFirst());
    VyrQelTopEdgeUse* current = first;
    while (current)
    {
      chained->GetEdgeUses().Append(current);
      pool.RemoveValue(current);
      VyrQelTopVertex* end = EndOf(current);
      VyrQelTopEdgeUse* next = nullptr;
      if (end && smoothVertices.Locate(end) > 0)
        next = FindNextUse(current, end, static_cast<int>(edgeKey.Key()), scratch, &pool);
      else
      {
        next = current->GetNextInContour();
        if (!next || !pool.Contains(next))
          next = end ? FindNextUse(current, end, static_cast<int>(edgeKey.Key()), scratch, &pool) : nullptr;
      }
      current = next == first ? nullptr : next;
    }
    if (chained->CheckContour(removedEdges) != 0)
    {
      VyrQelTraceServices::_Print->TraPrint("Check new contour failed\n");
      chained->Dump(true);
      return nullptr;
    }
  }
  planar = onPlane ? 1 : 0;
  return record.release();
}
