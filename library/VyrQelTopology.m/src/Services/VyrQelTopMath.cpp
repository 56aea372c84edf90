#include "VyrQelTopMath.h"

#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
constexpr double kHoleDiameterTolerance = 0.0001;
constexpr double kRadiusCap = 1e10;            // radii across an edge use beyond it count as flat
constexpr double kNormalDistanceFactor = 1.2;  // of the chord that the radius gives at half the angle
constexpr double kEps = 2.220446049250313e-16;
constexpr double kShortTangent = 1e-6;
}  // namespace

// Not built yet (each logs that it is missing and answers a failure or nothing found): the
// discretization with point records of a contour, the widths of a domain, the
// vertices in a box, aligned and prolonging edges, lens and direct-path tests.

VyrQelTopMath::~VyrQelTopMath() = default;

HRESULT VyrQelTopMath::GetContourNbPoints(const VyrQelTopDomainContour* contour, int& count)
{
  count = 0;
  if (!contour)
    return E_INVALIDARG;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
    const VyrQelTessCurve* curve = use && use->GetEdge() ? use->GetEdge()->GetCurveOnSupport() : nullptr;
    if (curve)
      count += curve->GetNumberOfPoints();
  }
  return S_OK;
}

HRESULT VyrQelTopMath::GetContourDiscretization(const VyrQelTopDomainContour*, int&, double*&,
                                                VyrQelTopPoint*&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopMath::GetDomainDiscretization(const VyrQelTopDomain* domain, int& count,
                                               double*& coordinates)
{
  count = 0;
  coordinates = nullptr;
  if (!domain)
    return E_INVALIDARG;
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  int total = 0;
  for (const VyrQelTopologicalObject* contour : contours)
  {
    int points = 0;
    GetContourNbPoints(static_cast<const VyrQelTopDomainContour*>(contour), points);
    total += points;
  }
  if (total < 1)
    return E_FAIL;
  coordinates = new double[3 * static_cast<std::size_t>(total)];
  for (const VyrQelTopologicalObject* object : contours)
  {
    // The contour's points in its order: each use's curve in the use's sense.
    const auto* contour = static_cast<const VyrQelTopDomainContour*>(object);
    std::vector<double> work;
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
    {
      const VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      const VyrQelTessCurve* curve = use && use->GetEdge() ? use->GetEdge()->GetCurveOnSupport() : nullptr;
      if (!curve)
        continue;
      const int n = curve->GetNumberOfPoints();
      for (int k = 0; k < n; ++k)
      {
        double xyz[3];
        curve->GetCoordinatesAt(use->IsPositive() ? k : n - 1 - k, xyz);
        work.insert(work.end(), xyz, xyz + 3);
      }
    }
    int kept = static_cast<int>(work.size() / 3);
    double* points = work.data();
    if (FAILED(VyrQelMath::FilterCoordinates(kept, points)))
      continue;
    std::copy(points, points + 3 * kept, coordinates + 3 * count);
    count += kept;
  }
  return S_OK;
}

HRESULT VyrQelTopMath::ComputeWidths(const VyrQelTopDomain*, int&, double*&, VyrQelTopPoint*&, double*&,
                                     double*&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopMath::ComputeHoleDiameter(const VyrQelTopContour* contour, double& diameter)
{
  diameter = 0.0;
  if (!contour)
    return E_INVALIDARG;
  VyrQelListOfTopologicalObject edges;
  contour->GetCurrentEdges(2, edges);
  edges.RemoveDuplicate();
  if (edges.Size() < 1)
    return E_FAIL;
  std::vector<double> points;
  for (const VyrQelTopologicalObject* object : edges)
  {
    const VyrQelTessCurve* curve = static_cast<const VyrQelTopEdge*>(object)->GetCurveOnSupport();
    if (!curve || !curve->GetCoordinates())
      continue;
    const float* xyz = curve->GetCoordinates();
    points.insert(points.end(), xyz, xyz + 3 * curve->GetNumberOfPoints());
  }
  return VyrQelMath::ContourDiameter(static_cast<int>(points.size() / 3), points.data(), diameter,
                                     kHoleDiameterTolerance);
}

HRESULT VyrQelTopMath::GetDistToComputeNormalTol(const VyrQelTopEdgeUse* use, double size, double angle,
                                                 double& distance)
{
  if (!use)
    return E_INVALIDARG;
  double minimum = 0.0;
  double radius = 0.0;
  double average = 0.0;
  unsigned char consistent = 0;
  if (FAILED(const_cast<VyrQelTopEdgeUse*>(use)->GetPerRadii(minimum, radius, average, consistent, 1,
                                                             kRadiusCap)))
    return E_FAIL;
  const double halfCosine = std::cos(0.5 * angle * std::numbers::pi / 180.0);
  const double limit = size / (2.0 * halfCosine);
  if (std::fabs(radius) > limit)
    radius = radius < 0.0 ? -limit : limit;
  distance = std::min(kNormalDistanceFactor * std::fabs(2.0 * radius * halfCosine), size);
  return S_OK;
}

HRESULT VyrQelTopMath::GetEdgeDistToComputeNormal(const VyrQelTopEdge* edge, double size, double angle,
                                                  double& distance)
{
  if (!edge)
    return E_INVALIDARG;
  VyrQelTopEdgeUseIterator uses(const_cast<VyrQelTopEdge*>(edge), 1, nullptr);
  double distances[2] = {0.0, 0.0};
  for (double& each : distances)
  {
    const VyrQelTopEdgeUse* use = uses.Next();
    if (!use || FAILED(GetDistToComputeNormalTol(use, size, angle, each)))
      return E_FAIL;
  }
  distance = std::max(distances[0], distances[1]);
  return S_OK;
}

HRESULT VyrQelTopMath::GetEdgeTangent(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, double size,
                                      double tangent[])
{
  if (!edge || !vertex)
    return E_INVALIDARG;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end || (vertex != start && vertex != end))
    return E_FAIL;
  // A tangent that could not be computed is no direction: the caller hears of the failure
  // rather than receiving a zero vector as an answer.
  const HRESULT computed = edge->GetTangentOnTess(vertex, tangent, size / 10.0, 0);
  if (FAILED(computed))
    return computed;
  // Pointing out of the edge through the vertex.
  const bool reverse = vertex == start || VyrMathVector(tangent).Norm() < kShortTangent;
  if (reverse)
    for (int i = 0; i < 3; ++i)
      tangent[i] = -tangent[i];
  return S_OK;
}

HRESULT VyrQelTopMath::GetEdgePlaneNormals(VyrQelTopEdge* edge, VyrQelTopVertex* vertex, double firstNormal[],
                                           double secondNormal[])
{
  if (!edge || !vertex || !firstNormal || !secondNormal)
    return E_INVALIDARG;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end || start == end || (vertex != start && vertex != end))
    return E_INVALIDARG;
  VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
  for (double* normal : {firstNormal, secondNormal})
  {
    const VyrQelTopEdgeUse* use = uses.Next();
    if (!use || FAILED(use->GetNormalOnTess(vertex, normal, nullptr)) ||
        VyrMathVector(normal).SquareNorm() < kEps)
      return E_FAIL;
  }
  return S_OK;
}

double VyrQelTopMath::GetAngleBetween2Edges(VyrQelTopEdge* firstEdge, VyrQelTopVertex* firstVertex,
                                            VyrQelTopEdge* secondEdge, VyrQelTopVertex* secondVertex,
                                            double distance)
{
  if (!firstEdge || !firstVertex || !secondEdge || !secondVertex)
    return -1.0;
  // At which end of its edge each vertex lies: 0 at the start, 1 at the end.
  const auto endOf = [](const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex) {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (vertex == start)
      return 0;
    return vertex == end ? 1 : -1;
  };
  const int firstEnd = endOf(firstEdge, firstVertex);
  const int secondEnd = endOf(secondEdge, secondVertex);
  if (firstEnd < 0 || secondEnd < 0)
    return -1.0;
  double t1[3];
  double t2[3];
  const auto unknown = [](const VyrQelTopEdge* edge) {
    return edge->GetLengthOnTess() + 1.0 == 1.0 ? std::numbers::pi : -1.0;
  };
  if (FAILED(firstEdge->GetTangentOnTess(firstVertex, t1, distance, 0)))
    return unknown(firstEdge);
  if (FAILED(secondEdge->GetTangentOnTess(secondVertex, t2, distance, 0)))
    return unknown(secondEdge);
  double d = VyrMathVector(t1) * VyrMathVector(t2);
  if (firstEnd == secondEnd)
    d = -d;
  return std::acos(std::clamp(d, -1.0, 1.0));
}

HRESULT VyrQelTopMath::GetVerticesInBox(VyrQelTopVertex*, const double /*direction*/[], double, double,
                                        VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("topology services");
}

HRESULT VyrQelTopMath::GetAlignedEdge(VyrQelTopVertex*, VyrQelTopEdge*, double, VyrQelTopVertex*&,
                                      VyrQelTopEdge*&)
{
  return VYR_NOT_YET("topology services");
}

void VyrQelTopMath::SearchProlongEdge(VyrQelTopVertex*, VyrQelTopEdge*, int, double,
                                      VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&)
{
  VYR_NOT_YET("topology services");
}

double VyrQelTopMath::GetProjectedEdgesAngle(VyrQelTopEdge*, VyrQelTopEdge*, VyrQelTopVertex*,
                                             VyrQelTopAreaOperOnEdge*, double)
{
  VYR_NOT_YET("topology services");
  return -1.0;
}

double VyrQelTopMath::IsALens(const VyrQelTopDomain*)
{
  VYR_NOT_YET("topology services");
  return -1.0;
}

bool VyrQelTopMath::IsDirectPath(VyrQelTopVertex*, VyrQelTopVertex*, const double /*point*/[], double)
{
  VYR_NOT_YET("topology services");
  return false;
}

HRESULT VyrQelTopMath::GetProjectionPlaneNormal(VyrQelTopEdge*, VyrQelTopEdge*, VyrQelTopVertex*,
                                                VyrQelTopAreaOperOnEdge*, double /*normal*/[])
{
  return VYR_NOT_YET("topology services");
}
