// The edits and searches of the manager services: a loop of edges cut into pieces at given vertices
// and edges, and a straight dummy edge between two vertices of one face, both made by the topology
// above through its registered services, and the external edge closest to an external vertex.

#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopLayerServices.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrTyped.h"

#include <cfloat>
#include <cstring>

HRESULT VyrQelTopManagerServices::DisAssembleWire(VyrQelTopManager* manager, VyrQelTopWire* wire,
                                                  VyrQelListOfTopologicalObject* cuts, int direction,
                                                  VyrQelTopVertex* vertices[2], VyrQelTopWire* pieces[2])
{
  VyrQelTopLayerServices* services = VyrQelTopLayerServices::Get();
  if (!services)
  {
    if (pieces)
      pieces[0] = pieces[1] = nullptr;
    return VYR_FAIL("no topology services are registered to cut the wire");
  }
  return services->DisAssembleWire(manager, wire, cuts, direction, vertices, pieces);
}

// Null, like any edge that cannot be made, while no topology is loaded to make it.
VyrQelTopEdge* VyrQelTopManagerServices::CreateDummyEdgeBetweenVertices(VyrQelTopVertex* first, VyrQelTopVertex* second,
                                                                        VyrQelTopFace* face)
{
  VyrQelTopLayerServices* services = VyrQelTopLayerServices::Get();
  return services ? services->CreateDummyEdgeBetweenVertices(first, second, face) : nullptr;
}

HRESULT VyrQelTopManagerServices::ClosestPointOnEdge(VyrQelTopManager* manager, VyrQelTopVertexExternal* vertex,
                                                     double maxDistance, double point[3], double& distance,
                                                     VyrQelTopEdgeExternal*& edge)
{
  distance = DBL_MAX;
  edge = nullptr;
  if (!manager || !vertex)
    return E_INVALIDARG;
  double xyz[3];
  vertex->GetCoor(xyz);
  const VyrMathPoint at(xyz[0], xyz[1], xyz[2]);
  double best = maxDistance;
  double bestPoint[3] = {0.0, 0.0, 0.0};
  VyrQelTopEdgeExternal* bestEdge = nullptr;
  for (VyrQelTopProjectCurve* projection = manager->GetFirstCurveProjection(); projection;
       projection = projection->GetNext())
  {
    if (projection->IsDead())
      continue;
    for (VyrQelTopEdgeExternal* external : VyrTyped<VyrQelTopEdgeExternal>(projection->Edges()))
    {
      if (!external || external->IsExplicit())
        continue;
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      external->GetVertices(start, end);
      const VyrQelTessCurve* curve = external->GetGeomTessellation();
      if (!start || !end || start == vertex || end == vertex || !curve)
        continue;
      VyrMathBox box;
      curve->Get3DBoundingBox(box);
      if (box.DistanceTo(at) >= best)
        continue;
      double closest[3];
      double abscissa = 0.0;
      double gap = 0.0;
      curve->ClosestPoint(xyz, closest, abscissa, gap);
      if (gap < best)
      {
        best = gap;
        std::memcpy(bestPoint, closest, sizeof(closest));
        bestEdge = external;
      }
    }
  }
  if (maxDistance > best)
  {
    distance = best;
    std::memcpy(point, bestPoint, sizeof(bestPoint));
    edge = bestEdge;
  }
  return S_OK;
}
