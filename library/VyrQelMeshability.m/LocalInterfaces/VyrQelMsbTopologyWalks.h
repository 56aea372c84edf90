// Small walks over the topology that the meshability services share: the edge uses of a domain's
// active contours in order, the regions of a domain, the usable test of edges and vertices, the
// work marks of the sweep analysis, the edges at a vertex, the current ends of an edge and the
// uses of an edge in a region.
#pragma once

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbServices.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologicalObject.h"
#include "VyrTyped.h"

#include <vector>

namespace VyrQelMsbWalks {

// Active and bit 1: the objects that the analysis may use.
inline bool IsUsable(const VyrQelTopologicalObject* object)
{
  return object && (object->GetStatus() & 0x3) == 0x3;
}

// The edge uses of the domain's active contours, contour after contour, each in its order.
inline std::vector<VyrQelTopEdgeUse*> ActiveContourUses(const VyrQelTopDomain* domain)
{
  std::vector<VyrQelTopEdgeUse*> uses;
  if (!domain)
    return uses;
  VyrQelListOfTopologicalObject contours;
  if (FAILED(domain->GetActiveContours(contours)))
    return uses;
  for (const VyrQelTopContour* contour : VyrTyped<const VyrQelTopContour>(contours))
  {
    if (!contour)
      continue;
    const int count = contour->GetNumberOfComponents();
    for (int i = 0; i < count; ++i)
      if (VyrQelTopEdgeUse* use = contour->GetComponentAt(i))
        uses.push_back(use);
  }
  return uses;
}

// Whether the region lies on one side of the domain.
inline bool HasRegion(const VyrQelTopDomain* domain, const VyrQelTopRegion* region)
{
  if (!domain || !region)
    return false;
  VyrQelTopRegion* regions[2] = {nullptr, nullptr};
  const int count = domain->GetRegions(regions);
  for (int i = 0; i < count && i < 2; ++i)
    if (regions[i] == region)
      return true;
  return false;
}

inline bool HasWork(const VyrQelTopologicalObject* object, VyrQelMsbWorkMark mark)
{
  return object && object->GetWorkAsInt() == static_cast<std::int64_t>(mark);
}

inline void SetWork(VyrQelTopologicalObject* object, VyrQelMsbWorkMark mark)
{
  if (object)
    object->SetWorkAsInt(static_cast<std::int64_t>(mark));
}

// The edges connected to the vertex; none when the vertex is missing or the query fails.
inline std::vector<VyrQelTopEdge*> EdgesAt(VyrQelTopVertex* vertex)
{
  std::vector<VyrQelTopEdge*> edges;
  VyrQelListOfTopologicalObject list;
  if (vertex && SUCCEEDED(vertex->GetConnected(VyrQelTopologicalDimension::Edge, list, 0, 0)))
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(list))
      if (edge)
        edges.push_back(edge);
  return edges;
}

// The current vertices of an edge, one at a time.
inline VyrQelTopVertex* StartOf(const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start;
}

inline VyrQelTopVertex* EndOf(const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return end;
}

inline bool Touches(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  return vertex && (StartOf(edge) == vertex || EndOf(edge) == vertex);
}

// The two uses of an edge in the region, or its first two uses without region.
inline void UsesOf(VyrQelTopEdge* edge, VyrQelTopRegion* region, VyrQelTopEdgeUse*& first, VyrQelTopEdgeUse*& second)
{
  first = nullptr;
  second = nullptr;
  if (!edge)
    return;
  if (region)
  {
    VyrQelMsbServices::GetEdgeUse(edge, region, first, second);
    return;
  }
  VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
  first = uses.Next();
  second = first ? uses.Next() : nullptr;
}

}  // namespace VyrQelMsbWalks
