// The active edges of a topology with both current end vertices, handed with their end coordinates.
#pragma once

#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"

// Calls visit(edge, start, end) for each such edge in the manager's order; a visit that answers
// true stops the walk.
template <class Visit>
void ForEachActiveEdgeWithEnds(VyrQelTopManager& manager, Visit visit)
{
  for (VyrQelTopEdge* edge = manager.GetFirstEdge(); edge; edge = static_cast<VyrQelTopEdge*>(edge->GetNext()))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (!edge->IsActive() || !start || !end)
      continue;
    double a[3];
    double b[3];
    start->GetCurrentCoor(a);
    end->GetCurrentCoor(b);
    if (visit(edge, a, b))
      return;
  }
}
