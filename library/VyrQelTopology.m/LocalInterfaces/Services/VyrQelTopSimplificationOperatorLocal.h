// Helpers shared by the sources of the simplification operator: its trace, the modifier of an
// object's topology, lists of impacted objects, and the edits that need no operator.
#pragma once

#include "VyrIQelTopology.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

#include <vector>

namespace VyrQelTopSimplificationOperatorLocal
{
const int kActiveExternal = Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External);

template <class... Values>
inline void Print(const char* format, Values... values)
{
  if (VyrQelTopPrint::Get() && VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, values...);
}

// The modifier of the topology an object belongs to, through its manager, topology and algorithm
// layer; null when any of them is missing.
inline VyrQelTopModifier* ModifierOf(const VyrQelTopologicalObject* object)
{
  VyrQelTopManager* manager = object ? object->GetTopManager() : nullptr;
  VyrIQelTopology* topology = manager ? manager->GetTopology() : nullptr;
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  return algorithms ? algorithms->GetModifier() : nullptr;
}

inline void AppendOnce(VyrQelListOfTopologicalObject* list, VyrQelTopologicalObject* object)
{
  if (list && object && !(list->IsUnique() && list->Contains(object)))
    list->Append(object);
}

inline void AppendOnce(VyrQelListOfTopologicalObject& list, VyrQelTopologicalObject* object)
{
  AppendOnce(&list, object);
}

// The active external edges around the vertices that are active and external themselves.
inline void AppendEdgesAround(const std::vector<VyrQelTopVertex*>& vertices, VyrQelTopEdge* skipped,
                       VyrQelListOfTopologicalObject* list)
{
  if (!list)
    return;
  VyrQelListOfTopologicalObject around(1);
  for (VyrQelTopVertex* vertex : vertices)
    if (vertex && vertex->HasStatus(kActiveExternal))
      vertex->GetConnected(VyrQelTopologicalDimension::Edge, around, kActiveExternal, 0);
  if (skipped)
    around.RemoveValue(skipped);
  for (VyrQelTopologicalObject* edge : around)
    AppendOnce(list, edge);
}

inline std::vector<VyrQelTopVertex*> CurrentEnds(const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return {start, end};
}

// The edits that need no operator: the laying of an edge between vertices uses them as well.
HRESULT InactivateEdgeOf(VyrQelTopEdge* edge, VyrQelListOfTopologicalObject* impacted);
HRESULT InactivateVertexOf(VyrQelTopVertex* vertex, VyrQelTopEdge*& wireEdge,
                           VyrQelListOfTopologicalObject* impacted);
}  // namespace VyrQelTopSimplificationOperatorLocal
