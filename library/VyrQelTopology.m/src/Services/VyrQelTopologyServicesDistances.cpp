// Distances between wires, from a point or a vertex to a wire, the ratio of the distances on both
// sides of the inner vertices of a wire, and the thickness of a lens between two curves.
#include "VyrQelTopologyServices.h"

#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrResult.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kSampledVertices = 16;   // a long wire is measured at this many of its vertices
constexpr int kSampledEdges = 15;      // and at the middles of this many of its edges
constexpr double kNearStart = 0.1;     // of an edge's length: a point just after its start
constexpr double kNearEnd = 0.9;
constexpr double kSmallestDistance = 1e-12;
constexpr double kLongerLimit = 5.0;   // a lens whose sides differ more than this is none
constexpr double kTriangleChord = 1.2;  // of the size: below, the lens is measured as a triangle
constexpr double kFarChord = 2.2;       // of the size: from it on, by projections

// The distance from a point to the wire's edges, on their CAD geometry where it can be measured,
// else on their tessellation; E_FAIL when an edge answers neither way.
HRESULT DistanceToWire(const double point[3], const VyrQelTopWire& wire, double& distance)
{
  distance = DBL_MAX;
  for (int i = 0; i < wire.GetNbEdge(); ++i)
  {
    const VyrQelTopEdge* edge = wire.GetEdge(i, nullptr);
    if (!edge)
      continue;
    double d = DBL_MAX;
    if (FAILED(edge->GetDistanceUseGeometry(point, d)) && FAILED(edge->GetDistanceUseTesselation(point, d)))
      return E_FAIL;
    distance = std::min(distance, d);
  }
  return S_OK;
}

// The index nearest to k x count / parts.
int Sampled(int k, int count, int parts)
{
  return std::clamp(static_cast<int>(std::lround(static_cast<double>(k) * count / parts)), 0, count - 1);
}
}  // namespace

HRESULT VyrQelTopologyServices::GetDistance(const VyrQelTopVertex* vertex, const VyrQelTopWire* wire,
                                            double& distance)
{
  distance = DBL_MAX;
  if (!vertex || !wire)
    return E_FAIL;
  double xyz[3];
  vertex->GetCoorFromGeom(xyz);
  return DistanceToWire(xyz, *wire, distance);
}

HRESULT VyrQelTopologyServices::GetDistanceUseGeometry(const double point[], const VyrQelTopWire* wire,
                                                       double& distance)
{
  distance = DBL_MAX;
  if (!wire)
    return E_FAIL;
  for (int i = 0; i < wire->GetNbEdge(); ++i)
  {
    const VyrQelTopEdge* edge = wire->GetEdge(i, nullptr);
    if (!edge)
      continue;
    double d = DBL_MAX;
    VYR_TRY(edge->GetDistanceUseGeometry(point, d));
    distance = std::min(distance, d);
  }
  return S_OK;
}

HRESULT VyrQelTopologyServices::GetDistance(const VyrQelTopWire* first, const VyrQelTopWire* second, double ratio,
                                            double maximum, double& minimumDistance, double& maximumDistance)
{
  minimumDistance = DBL_MAX;
  maximumDistance = -1.0;
  if (!first || !second)
    return VYR_FAIL("no first or second wire is given");
  // Samples of the wire with more edges, measured to the other one.
  const VyrQelTopWire& sampled = second->GetNbEdge() > first->GetNbEdge() ? *second : *first;
  const VyrQelTopWire& other = &sampled == first ? *second : *first;
  // True when the answer is known: the largest distance passed the limits.
  const auto record = [&](double d) {
    minimumDistance = std::min(minimumDistance, d);
    maximumDistance = std::max(maximumDistance, d);
    return maximumDistance > maximum || (ratio > 0.0 && maximumDistance > ratio * minimumDistance);
  };

  VyrQelListOfTopologicalObject vertices;
  sampled.GetAllVertices(vertices, 0);
  vertices.RemoveDuplicate();
  const int n = vertices.Size();
  const int vertexSamples = n <= kSampledVertices ? n : kSampledVertices;
  for (int k = 0; k < vertexSamples; ++k)
  {
    const int index = n <= kSampledVertices ? k : (k == kSampledVertices - 1 ? n - 1 : Sampled(k, n, kSampledVertices));
    const auto* vertex = static_cast<const VyrQelTopVertex*>(vertices.GetFastAt(index));
    if (!vertex)
      return VYR_FAIL("a sampled vertex of the wire is null");
    double d = DBL_MAX;
    VYR_TRY(GetDistance(vertex, &other, d));
    if (record(d))
      return S_OK;
  }

  const int m = sampled.GetNbEdge();
  const bool all = n <= kSampledVertices;
  const int edgeSamples = all ? m : std::min(m, kSampledEdges);
  for (int k = 0; k < edgeSamples; ++k)
  {
    const int index = all ? k : (k == kSampledEdges - 1 ? m - 1 : Sampled(k, m, kSampledEdges));
    const VyrQelTopEdge* edge = sampled.GetEdge(index, nullptr);
    if (!edge)
      continue;
    double middle[3];
    double d = DBL_MAX;
    if (SUCCEEDED(edge->LocatePointUseGeometry(0.5, middle)))
      VYR_TRY(DistanceToWire(middle, other, d));
    else
    {
      // Without CAD geometry: the middle of the tessellation, measured along the support.
      const double length = edge->GetLength(0);
      if (length + 1.0 == 1.0)
        return VYR_FAIL("an edge without geometry has no length");
      VyrQel2DPointOnSupport point;
      VYR_TRY(edge->LocatePoint(0.5 * length, &point));
      VyrQelTopEdge* nearest = nullptr;
      double onEdge = 0.0;
      double closest[3];
      VYR_TRY(other.ComputeDistance(&point, nearest, d, onEdge, closest, nullptr));
    }
    if (record(d))
      return S_OK;
  }
  return S_OK;
}

HRESULT VyrQelTopologyServices::GetDistanceRatioNearIntVertFromWire(const VyrQelTopWire* first,
                                                                    const VyrQelTopWire* second, int index,
                                                                    double& ratio)
{
  if (!first || !second)
    return E_INVALIDARG;
  const VyrQelTopEdge* before = first->GetEdge(index, nullptr);
  const VyrQelTopEdge* after = first->GetEdge(index + 1, nullptr);
  if (!before || !after)
    return VYR_FAIL("the wire has no edge on one side of the vertex");
  VyrQelTopVertex* s1 = nullptr;
  VyrQelTopVertex* e1 = nullptr;
  VyrQelTopVertex* s2 = nullptr;
  VyrQelTopVertex* e2 = nullptr;
  before->GetCurrentVertices(s1, e1);
  after->GetCurrentVertices(s2, e2);
  if (!s1 || !e1 || !s2 || !e2)
    return VYR_FAIL("an edge at the vertex lacks a current vertex");
  // A point on each edge close to the vertex that they share. The second edge meets the first at
  // its end when that end is one of the first edge's vertices, else at its start; the first edge is
  // sampled near that same vertex, also when both edges start there.
  const bool secondEndsThere = e2 == s1 || e2 == e1;
  const VyrQelTopVertex* shared = secondEndsThere ? e2 : s2;
  double p1[3];
  double p2[3];
  VYR_TRY(before->LocatePointUseGeometry(s1 == shared ? kNearStart : kNearEnd, p1));
  VYR_TRY(after->LocatePointUseGeometry(secondEndsThere ? kNearEnd : kNearStart, p2));
  double d1 = DBL_MAX;
  double d2 = DBL_MAX;
  if (FAILED(GetDistanceUseGeometry(p1, second, d1)) || FAILED(GetDistanceUseGeometry(p2, second, d2)))
    return VYR_FAIL("the distance from a point near the vertex to the second wire could not be computed");
  if (d1 < kSmallestDistance || d2 < kSmallestDistance)
    return VYR_FAIL("a point near the vertex lies on the second wire");
  ratio = std::max(d1, d2) / std::min(d1, d2);
  return S_OK;
}

HRESULT VyrQelTopologyServices::GetDistanceRatioNearIntVertFromWire(const VyrQelTopWire* first,
                                                                    const VyrQelTopWire* second,
                                                                    double maximumRatio, double& ratio)
{
  ratio = 1.0;
  if (!first || !second)
    return E_INVALIDARG;
  const int n = first->GetNbEdge();
  if (n <= 1)
    return S_OK;
  std::vector<int> inner;
  if (n <= kSampledVertices)
    for (int i = 0; i <= n - 2; ++i)
      inner.push_back(i);
  else
    for (int k = 1;; ++k)
    {
      const int index = static_cast<int>(std::lround(static_cast<double>(k) * (n - 1) / kSampledVertices));
      if (index > n - 2)
        break;
      inner.push_back(index);
    }
  for (const int index : inner)
  {
    double here = 1.0;
    VYR_TRY(GetDistanceRatioNearIntVertFromWire(first, second, index, here));
    ratio = std::max(ratio, here);
    if (ratio > maximumRatio)
      return S_OK;
  }
  return S_OK;
}

HRESULT VyrQelTopologyServices::GetDistanceRatioNearIntVert(const VyrQelTopWire* first, const VyrQelTopWire* second,
                                                            double maximumRatio, double& ratio)
{
  ratio = 1.0;
  if (!first || !second)
    return E_INVALIDARG;
  if (first->GetNbEdge() == 1 && second->GetNbEdge() == 1)
    return S_OK;
  HRESULT result = GetDistanceRatioNearIntVertFromWire(first, second, maximumRatio, ratio);
  if (SUCCEEDED(result) && !(ratio > maximumRatio))
  {
    double reverse = 1.0;
    result = GetDistanceRatioNearIntVertFromWire(second, first, maximumRatio, reverse);
    ratio = std::max(ratio, reverse);
  }
  return result;
}

double VyrQelTopologyServices::GetLensMaxDistance(const VyrQelTessCurve* first, const VyrQelTessCurve* second,
                                                  double size, double limit)
{
  if (!first || !second || first == second || first->GetNumberOfPoints() < 2 || second->GetNumberOfPoints() < 2)
    return -1.0;
  if (first->GetNumberOfPoints() == 2 && second->GetNumberOfPoints() == 2)
    return 0.0;
  const double l1 = first->GetLength(first->GetNumberOfPoints() - 1);
  const double l2 = second->GetLength(second->GetNumberOfPoints() - 1);
  if (l1 + 1.0 == 1.0 || l2 + 1.0 == 1.0 || std::max(l1, l2) > kLongerLimit * std::min(l1, l2))
    return -1.0;
  const VyrQelTessCurve& longer = l1 > l2 ? *first : *second;
  const VyrQelTessCurve& shorter = l1 > l2 ? *second : *first;
  const int nLong = longer.GetNumberOfPoints();
  const int nShort = shorter.GetNumberOfPoints();
  double start[3];
  double end[3];
  longer.GetCoordinatesAt(0, start);
  longer.GetCoordinatesAt(nLong - 1, end);
  const double chord = VyrMathPoint(start).DistanceTo(end);
  const double bound = std::fabs(limit);
  if (chord < bound)
    return chord;
  const auto middleOf = [](const VyrQelTessCurve& curve, double out[3]) {
    int segment = 0;
    curve.GetCoorOnTess(0.5 * curve.GetLength(curve.GetNumberOfPoints() - 1), segment, out);
  };
  double middle[3];
  middleOf(longer, middle);
  if (chord < kTriangleChord * size)
  {
    const double height = VyrQelMath::ComputeMinTriangleHeight(start, end, middle);
    return height < 0.0 ? -1.0 : height;
  }
  if (chord >= kFarChord * size)
  {
    // The largest gap from the inner points of each curve to the other.
    double largest = 0.0;
    for (const auto& [from, onto, count] :
         {std::tuple{&longer, &shorter, nLong}, std::tuple{&shorter, &longer, nShort}})
      for (int i = 1; i + 1 < count; ++i)
      {
        double xyz[3];
        from->GetCoordinatesAt(i, xyz);
        double closest[3];
        double s = 0.0;
        double d = 0.0;
        onto->ClosestPoint(xyz, closest, s, d);
        if (limit > 0.0 && d > bound)
          return d;
        largest = std::max(largest, d);
      }
    return largest;
  }
  const double height = VyrQelMath::ComputeMinTriangleHeight(start, end, middle);
  if (height < 0.0)
    return -1.0;
  if (height > bound)
    return height;
  double otherMiddle[3];
  middleOf(shorter, otherMiddle);
  const double h1 = VyrQelMath::ComputeMinTriangleHeight(middle, otherMiddle, start);
  const double h2 = VyrQelMath::ComputeMinTriangleHeight(middle, otherMiddle, end);
  if (h1 < 0.0 || h2 < 0.0)
    return -1.0;
  return std::min(h1, h2);
}
