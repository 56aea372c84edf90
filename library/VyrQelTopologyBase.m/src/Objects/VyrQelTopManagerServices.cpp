// The geometric distances from an external vertex, on its CAD vertex, to the CAD geometry under an
// edge of the topology and to the CAD points of a topological vertex.
#include "VyrQelTopManagerServices.h"

#include "VyrCell.h"
#include "VyrCrvLimits.h"
#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrPvqTopTools.h"
#include "VyrQelList.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrResult.h"
#include "VyrTyped.h"
#include "VyrVertex.h"

#include <algorithm>
#include <cfloat>

namespace
{
// The margin is added as it stands, not scaled by the length of the range, so that a nearest point
// right at the end of an edge is not lost to rounding.
constexpr double kParameterMargin = 1e-6;  // of the parameter range, and of the ratio along the edge

// The CAD point of an external vertex in the global frame; false when it has none.
bool CadPointOf(VyrQelTopManager& manager, const VyrQelTopVertex& vertex, double xyz[3])
{
  // The path is needed along with the cell, because the coordinates are those of the vertex as
  // placed under that path.
  VyrCell* cell = vertex.GetGeometry();
  VyrQelPath* path = vertex.GetSupport();
  return cell && cell->GetDimension() == 0 && path &&
         SUCCEEDED(manager.GetVertexCoordinates(static_cast<VyrVertex*>(cell), path, xyz));
}

// The parameter range of the CAD edge that the given edge covers, widened by the margin.
VyrCrvLimits CoveredRange(const VyrQelTessSupport& support, const VyrQelTopEdge& edge, const VyrQelTessCurve& curve,
                          VyrEdge* cadEdge, VyrQelPath* path, const VyrCrvLimits& limits)
{
  const double low = limits.GetLow().GetParam();
  const double high = limits.GetHigh().GetParam();
  VyrCurve* cadCurve = cadEdge->GetCurve();
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  edge.GetCurrentVertices(ends[0], ends[1]);
  // An edge whose two ends are the same vertex covers the whole curve. Projecting that vertex
  // twice would give a range of almost no width and reject nearly every point.
  if (ends[0] == ends[1])
    return VyrCrvLimits(low - kParameterMargin, high + kParameterMargin, cadCurve);

  double abscissas[2] = {0.0, 0.0};
  double parameters[2] = {0.0, 0.0};
  bool projected = true;
  for (int i = 0; i < 2; ++i)
  {
    double xyz[3];
    ends[i]->GetCoor(xyz);
    double closest[3];
    double away = 0.0;
    // The abscissa is computed for both ends whatever the projection does, because the fallback
    // below needs the pair.
    curve.ClosestPoint(xyz, closest, abscissas[i], away);
    VyrCrvLimits within = limits;
    double onCad[3];
    double distance = DBL_MAX;
    // Once one projection fails, the next is skipped and the parameters are not used at all. A
    // copy of the limits is passed so that the call cannot alter those of the caller.
    projected = projected && SUCCEEDED(support.DistancePointCurve(VyrMathPoint(xyz), cadEdge, path, onCad, distance,
                                                                  nullptr, nullptr, &within, &parameters[i]));
  }
  if (projected)
    return VyrCrvLimits(std::min(parameters[0], parameters[1]) - kParameterMargin,
                        std::max(parameters[0], parameters[1]) + kParameterMargin, cadCurve);
  // The fallback carries the ratio of length along the tessellated curve over to the parameters.
  // With a length of 200, abscissas 150 and 50 and a range of 0 to 10, the ratios 0.25 and 0.75
  // give about 2.5 to 7.5, plus the margins. It is an estimate, as parameters need not grow evenly
  // with length.
  const double length = curve.GetLength(curve.GetNumberOfPoints() - 1);
  const double from = std::max(0.0, std::min(abscissas[0], abscissas[1]) / length - kParameterMargin);
  const double to = std::min(1.0, std::max(abscissas[0], abscissas[1]) / length + kParameterMargin);
  return VyrCrvLimits(low + from * (high - low) - kParameterMargin, low + to * (high - low) + kParameterMargin,
                      cadCurve);
}
}  // namespace

// Finds the smallest distance from the CAD point of the vertex to the CAD curves under the edge,
// counting only nearest points on the part that the edge covers. The point argument is not used.
// S_OK with a distance of DBL_MAX means that no curve qualified.
HRESULT VyrQelTopManagerServices::ComputeGeometricDistance(VyrQelTopVertexExternal* vertex, VyrQelTopEdge* edge,
                                                           double /*point*/[], double abscissa, double maxDistance,
                                                           double& distance)
{
  distance = DBL_MAX;
  if (!vertex || !edge)
    return E_INVALIDARG;
  VyrQelTopManager* manager = edge->GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!support)
    return VYR_FAIL("the edge's manager has no tessellated support");
  VyrCell* cell = vertex->GetGeometry();
  // A vertex that does not lie on a CAD vertex has no exact point to measure from. That is
  // reported as S_FALSE and not as an error, with the distance left at DBL_MAX. SUCCEEDED accepts
  // it too, so callers have to test for it.
  if (!cell || cell->GetDimension() != 0)
    return S_FALSE;
  if (!vertex->GetSupport())
    return VYR_FAIL("the vertex has no support");
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  edge->GetCurrentVertices(ends[0], ends[1]);
  // Both ends are required here because CoveredRange reads their coordinates without testing them
  // again.
  if (!ends[0] || !ends[1])
    return VYR_FAIL("the edge has no current vertices");
  double p[3];
  if (FAILED(manager->GetVertexCoordinates(static_cast<VyrVertex*>(cell), vertex->GetSupport(), p)))
    return VYR_FAIL("the CAD vertex has no coordinates");
  const VyrMathPoint point(p);

  // The edges whose CAD geometry may lie under the point.
  VyrQelListOfTopologicalObject candidates;
  VyrQelTopEdge* ancestor = nullptr;
  double ancestorAbscissa = 0.0;
  VyrQelTopEdge* specEdge = nullptr;
  edge->GetAncestorEdge(abscissa, ancestor, ancestorAbscissa, specEdge, 0, nullptr);
  if (ancestor)
    candidates.Append(ancestor);
  // For an edge with this status, the edge itself and the external links of its components are
  // candidates too, beside the ancestor found at the abscissa.
  if (edge->HasStatus(VyrQelTopEdgeStatus::FromSpecExternal))
  {
    candidates.Append(edge);
    for (int i = 0; i < edge->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* component = nullptr;
      VyrQelTopVertex* first = nullptr;
      VyrQelTopVertex* second = nullptr;
      int orientation = 0;
      if (FAILED(edge->GetComponentAt(i, component, first, second, orientation)) || !component)
        continue;
      if (const VyrQelListOfTopologicalObject* links = component->GetExternalLink())
        for (VyrQelTopologicalObject* link : *links)
          if (link)
            candidates.Append(link);
    }
  }
  // The ancestor can be the edge itself or one of the links, and each curve needs to be measured
  // only once.
  candidates.RemoveDuplicate();

  for (const VyrQelTopEdge* candidate : VyrTyped<const VyrQelTopEdge>(candidates))
  {
    if (!candidate || !(candidate->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::Topo)) ||
                        candidate->IsEdgeType(static_cast<int>(VyrQelTopEdgeKind::External))))
      continue;
    const VyrQelTessCurve* curve = candidate->GetCurveOnSupport();
    const double length = candidate->GetLengthOnTess();
    // A curve with fewer than two points or with almost no length has no middle at which to look
    // for a cell, and no ratio could be formed along it.
    if (!curve || curve->GetNumberOfPoints() < 2 || length < DBL_EPSILON)
      continue;
    VyrQelPath* path = candidate->GetSupport();
    // The cell is taken at half the length, away from the ends, where a vertex could be met
    // instead of an edge.
    VyrCell* under = candidate->GetVyrCell(0.5 * length);
    if (!under || under->GetDimension() != 1)
      continue;
    auto* cadEdge = static_cast<VyrEdge*>(under);
    if (!cadEdge->GetCurve())
      continue;
    VyrCrvLimits limits;
    cadEdge->GetLimits(limits);

    double closest[3];
    double d = DBL_MAX;
    double t = 0.0;
    // Each candidate gets a fresh copy of the bound, since the call takes its address and could
    // change it for the next one.
    double tolerance = maxDistance;
    const HRESULT measured =
        VyrPvqTopTools::IsAWdnExactTopology(cadEdge)
            ? support->DistancePointCurve(point, cadEdge, path, closest, d, &tolerance, nullptr, &limits, &t)
            : support->DistancePointEdge(point, cadEdge, path, closest, d, &tolerance, &t);
    // Both tests are strict, so the result is always below maxDistance. With a maximum of 0.1 and
    // distances 0.05, 0.2 and 0.02, the second is dropped and 0.02 remains, provided its parameter
    // is in range. Testing first also saves the projections of CoveredRange for candidates that
    // cannot win.
    if (FAILED(measured) || d >= maxDistance || d >= distance)
      continue;
    const VyrCrvLimits range = CoveredRange(*support, *edge, *curve, cadEdge, path, limits);
    // The distance was measured to the CAD edge as a whole, which may reach beyond the topological
    // edge. A nearest point outside the covered part does not count.
    if (t >= range.GetLow().GetParam() && t <= range.GetHigh().GetParam())
      distance = d;
  }
  return S_OK;
}

// Measures to the CAD points that define the target: those of its external links if it has a list
// of them, else the midpoint at a crossing of curves, else its own CAD vertices. As for an edge,
// DBL_MAX with S_OK means that nothing could be measured.
HRESULT VyrQelTopManagerServices::ComputeGeometricDistance(VyrQelTopVertexExternal* vertex, VyrQelTopVertex* target,
                                                           double tolerance, double& distance)
{
  distance = DBL_MAX;
  if (!vertex || !target)
    return E_INVALIDARG;
  VyrQelTopManager* manager = target->GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!support)
    return VYR_FAIL("the target's manager has no tessellated support");
  VyrCell* cell = vertex->GetGeometry();
  if (!cell || cell->GetDimension() != 0)
    return S_FALSE;
  if (!vertex->GetSupport())
    return VYR_FAIL("the vertex has no support");
  double p[3];
  if (FAILED(manager->GetVertexCoordinates(static_cast<VyrVertex*>(cell), vertex->GetSupport(), p)))
    return VYR_FAIL("the CAD vertex has no coordinates");

  // The vertex stands for outside vertices: their CAD points answer.
  if (const VyrQelListOfTopologicalObject* links = target->GetExternalLink())
  {
    // The nearest link wins. The list decides alone: when none of its vertices has a CAD point,
    // the geometry of the target is not tried.
    for (const VyrQelTopVertex* link : VyrTyped<const VyrQelTopVertex>(*links))
    {
      double xyz[3];
      if (link && CadPointOf(*manager, *link, xyz))
        distance = std::min(distance, VyrMathPoint(p).DistanceTo(xyz));
    }
    return S_OK;
  }

  VyrQelList<VyrQelTopGeometryData> records;
  // The records filled in here are deleted at the end of the method, so a return added in between
  // would have to delete them too.
  target->GetGeometries(records);
  VyrQelTopGeometryData::SortGeometries(records);
  int vertices = 0;
  int externalVertices = 0;
  int edges = 0;
  int externalEdges = 0;
  int faces = 0;
  int externalFaces = 0;
  VyrQelTopGeometryData::GeometriesInfos(records, vertices, externalVertices, edges, externalEdges, faces,
                                         externalFaces);
  // The path of a record counts only when the record comes from an outside curve.
  const auto pathOf = [](const VyrQelTopGeometryData& record) {
    return record.IsGeometryExternal() ? record.GetSupport() : nullptr;
  };
  // Gives null for a record without a cell or on a cell that is not an edge, which lets the loops
  // below pass over it.
  const auto curveOf = [](const VyrQelTopGeometryData& record) -> VyrCurve* {
    VyrCell* recordCell = record.GetCell();
    return recordCell && recordCell->GetDimension() == 1 ? static_cast<VyrEdge*>(recordCell)->GetCurve() : nullptr;
  };

  // At the crossing of two curves, one of them outside, the vertex lies halfway between them.
  bool crossed = false;
  // The counts come apart by the outside flag: the vertex stands on no CAD point at all, on two
  // curves or more, one of them at least outside.
  if (vertices + externalVertices == 0 && edges + externalEdges >= 2 && externalEdges >= 1)
    for (int i = 0; i < records.Size() && !crossed; ++i)
    {
      const VyrQelTopGeometryData* first = records[i];
      if (!first->IsGeometryExternal() || !curveOf(*first))
        continue;
      // The second record is sought only after the first, which has to be an outside one, so the
      // order left by SortGeometries decides which pairs are tried.
      for (int j = i + 1; j < records.Size() && !crossed; ++j)
      {
        const VyrQelTopGeometryData* second = records[j];
        // The same curve under the same path is one curve and crosses nothing. The same curve
        // under two different paths is placed twice and remains a valid pair.
        if (!curveOf(*second) ||
            (curveOf(*first) == curveOf(*second) && pathOf(*first) == pathOf(*second)))
          continue;
        double a[3];
        double b[3];
        double gap = DBL_MAX;
        double bound = tolerance;
        if (FAILED(support->DistanceCurveCurve(curveOf(*first), curveOf(*second), pathOf(*first), pathOf(*second),
                                               a, b, gap, &bound)))
          continue;
        // Nearest points (0, 0, 0) and (0, 0, 0.02) put the vertex at (0, 0, 0.01). The first pair
        // that can be measured settles the distance and ends both loops.
        const VyrMathVector middle = 0.5 * (VyrMathVector(a) + VyrMathVector(b));
        double xyz[3];
        middle.GetCoord(xyz);
        distance = VyrMathPoint(p).DistanceTo(xyz);
        crossed = true;
      }
    }
  // This also runs when a crossing was expected but no pair could be measured. Only CAD vertices
  // that are not outside geometry are considered, and the nearest one counts.
  if (!crossed)
    for (int i = 0; i < records.Size(); ++i)
    {
      const VyrQelTopGeometryData* record = records[i];
      VyrCell* recordCell = record->GetCell();
      double xyz[3];
      if (recordCell && recordCell->GetDimension() == 0 && !record->IsGeometryExternal() && record->GetSupport() &&
          SUCCEEDED(manager->GetVertexCoordinates(static_cast<VyrVertex*>(recordCell), record->GetSupport(), xyz)))
        distance = std::min(distance, VyrMathPoint(p).DistanceTo(xyz));
    }
  // The list holds plain pointers, so the records have to be deleted one by one.
  for (int i = 0; i < records.Size(); ++i)
    delete records[i];
  return S_OK;
}
