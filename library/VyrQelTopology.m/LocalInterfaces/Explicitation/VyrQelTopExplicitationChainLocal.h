// Helpers shared by the sources of the split chain of an explicited path: the trace, object tags,
// the faces and explicit edges two vertices share, and the external vertex an explicitation vertex
// stands for.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopExplicitationGeometry.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

namespace VyrQelTopExplicitationChainLocal
{
using Geometry = VyrQelTopExplicitationGeometry;

inline VyrTrace* Print() { return VyrQelTraceServices::_Print; }
inline unsigned TagOf(const VyrQelTopologicalObject* object) { return object ? object->GetTag() : 0u; }

// The faces around both vertices, in the order of the first one's.
inline void CommonFaces(const VyrQelTopVertex* first, const VyrQelTopVertex* second,
                        VyrQelListOfTopologicalObject& faces)
{
  VyrQelListOfTopologicalObject around(1);
  VyrQelListOfTopologicalObject others(1);
  first->GetConnected(VyrQelTopologicalDimension::Face, around, 0, 0);
  second->GetConnected(VyrQelTopologicalDimension::Face, others, 0, 0);
  for (VyrQelTopologicalObject* face : around)
    if (others.Locate(face) > 0)
      faces.VyrQelArrayOfPtr::Append(face);
}

// The first explicit edge joining two vertices.
inline VyrQelTopEdge* CommonExplicitEdge(VyrQelTopVertex* first, VyrQelTopVertex* second)
{
  VyrQelListOfTopologicalObject edges;
  first->GetCommonObjects(second, VyrQelTopologicalDimension::Edge, edges, 0, nullptr);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
    if (edge && edge->IsExplicit())
      return edge;
  return nullptr;
}

// The external vertex that an explicitation vertex stands for.
inline VyrQelTopVertexExternal* ExplicitedVertexOf(VyrQelTopManager* manager, VyrQelTopVertex* vertex)
{
  return vertex && vertex->GetExplicitationVertex() ? manager->GetVertexExternal(vertex) : nullptr;
}
}  // namespace VyrQelTopExplicitationChainLocal
