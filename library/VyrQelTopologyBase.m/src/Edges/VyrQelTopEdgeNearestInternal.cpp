// The internal vertex of an edge nearest to a position along it (merge and wire edges only have
// internal vertices).
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrTyped.h"

#include <cfloat>
#include <cmath>

VyrQelTopVertex* VyrQelTopEdge::SearchNearestInternalVertex(double abscissa, double& distance, double* point,
                                                            double& nearest) const
{
  distance = DBL_MAX;
  if (point)
    point[0] = point[1] = point[2] = 0.0;
  nearest = DBL_MAX;
  const VyrQelTessCurve* curve = GetCurveOnSupport();
  if (!GetTopManager() || !curve)
    return nullptr;
  VyrQelListOfTopologicalObject vertices;
  GetInternalVertices(vertices, 1);
  VyrQelTopVertex* found = nullptr;
  for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
  {
    if (!vertex)
      continue;
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    double projected[3];
    double s = 0.0;
    double gap = 0.0;
    curve->ClosestPoint(xyz, projected, s, gap);
    const double along = std::fabs(s - abscissa);
    if (along >= distance)
      continue;
    found = vertex;
    distance = along;
    nearest = s;
    if (point)
      for (int i = 0; i < 3; ++i)
        point[i] = projected[i];
  }
  return found;
}

VyrQelTopVertex* VyrQelTopEdge::SearchNearestInternalVertex(VyrQelTopVertex* vertex, double& distance, double* point,
                                                            double& nearest) const
{
  distance = DBL_MAX;
  if (point)
    point[0] = point[1] = point[2] = 0.0;
  nearest = DBL_MAX;
  const VyrQelTessCurve* curve = GetCurveOnSupport();
  if (!vertex || !GetTopManager() || !curve)
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  GetCurrentVertices(start, end);
  if (start == end)
    return nullptr;
  if (vertex == start)
    return SearchNearestInternalVertex(0.0, distance, point, nearest);
  if (vertex == end)
    return SearchNearestInternalVertex(GetLengthOnTess(), distance, point, nearest);
  return nullptr;
}
