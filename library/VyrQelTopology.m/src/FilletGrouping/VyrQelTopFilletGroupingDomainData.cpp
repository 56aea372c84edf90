// The domain data of the fillet grouping: the points of the boundary edges of fillet domains where
// their curvature radius is smallest, kept so that a mesh node falls there.
#include "VyrQelTopFilletGrouping.h"

#include "VyrIQelTopology.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopVertex.h"
#include "VyrMathPoint.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace
{
constexpr double kMinTurningAngle = 90.0;      // degrees: an edge that turns less has no such point
constexpr double kMaxPointRadius = 100.0;      // model lengths: a larger smallest radius is no point
constexpr double kEndDistanceRatio = 0.1;      // of the topology size, from the edge's ends
constexpr double kScaleTolerance = 1e-6;       // of the model scale: points closer are one
constexpr double kDistinctMinimum = 1.1;       // a smallest radius this close to the largest is none
constexpr double kSameAbscissa = 1e-8;
constexpr double kFirstAbscissa = 100.0;       // farther than any ratio from the first sample
constexpr double kPlaneTolerance = 0.001;
constexpr double kCurvedRadius = 500.0;        // model lengths
constexpr double kSmallRadius = 50.0;
constexpr double kEndRadius = 100.0;
constexpr double kEndRatio = 100.0;
constexpr double kFaceRadiusRatio = 100.0;
constexpr double kSameFaceRadius = 0.05;
constexpr double kTurnedRadius = 1000.0;
constexpr double kMinTurning = 10.0;           // degrees

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The radius samples of an edge, freed on every way out.
struct Samples
{
  // The count is the number of samples: one radius and one ratio each, and three coordinates in
  // points. The buffers must come from malloc, as they are released with free, and the structure
  // must not be copied or they would be freed twice.
  int count = 0;
  double* radii = nullptr;
  double* ratios = nullptr;
  double* points = nullptr;
  ~Samples()
  {
    std::free(radii);
    std::free(ratios);
    std::free(points);
  }
};
}  // namespace

VyrQelTopFilletGrouping::~VyrQelTopFilletGrouping() { ClearCharacteristicPoints(); }

// The map holds bare pointers and does not know their type, so the values are deleted here, with
// the type that ComputeDomainData allocated, before the entries are dropped.
void VyrQelTopFilletGrouping::ClearCharacteristicPoints()
{
  for (int i = 0; i < _CharacteristicPoints.GetCount(); ++i)
  {
    const VyrQelTopologicalObject* key = nullptr;
    void* value = nullptr;
    if (_CharacteristicPoints.GetElement(i, key, value))
      delete static_cast<VyrRawColldouble*>(value);
  }
  _CharacteristicPoints.Reset();
}

HRESULT VyrQelTopFilletGrouping::SetDomains(const VyrQelListOfTopologicalObject& domains)
{
  if (domains.Size() == 0)
    return VYR_FAIL("no domain");
  // Callers may pass the member list itself; emptying it first would then lose the domains.
  if (&domains != &_Domains)
  {
    _Domains.RemoveAll();
    _Domains.Append(domains);
  }
  // Both lists are emptied here because ComputeEdgesOfDomains only appends to them. It does empty
  // the faces itself.
  _BoundaryEdges.RemoveAll();
  _InternalEdges.RemoveAll();
  return ComputeEdgesOfDomains();
}

// Works in two passes. The first marks every active domain of the set, and the second can then
// tell an edge between two of them from an edge that leads outside.
HRESULT VyrQelTopFilletGrouping::ComputeEdgesOfDomains()
{
  if (!_TopManager)
    return VYR_FAIL("no topology manager");
  _Faces.RemoveAll();
  const VyrQelTopKeyReservation edgeKey(_TopManager, VyrQelTopologicalDimension::Edge);
  const VyrQelTopKeyReservation domainKey(_TopManager, VyrQelTopologicalDimension::Domain);
  VyrQelListOfTopologicalObject marked;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(_Domains))
  {
    if (!domain || !domain->IsActive())
      continue;
    for (int i = 0; i < domain->GetNumberOfFaces(1); ++i)
      _Faces.Append(domain->GetIemeFace(i));
    domain->SetCurrentKey();
  }
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(_Domains))
  {
    // A domain without a single active contour adds its faces but no edges of its own.
    VyrQelTopDomainContour* contour = domain && domain->IsActive() ? domain->HasMonoContourActive() : nullptr;
    for (int i = 0; contour && i < contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* edge = contour->GetEdgeAt(i);
      // An edge shared by two domains of the set is handled from the first one only.
      if (!edge || edge->HasCurrentKey())
        continue;
      edge->SetCurrentKey();
      marked.Append(edge);
      // With A and B in the set and C outside, an edge between A and B is internal and one between
      // A and C is boundary. An edge whose uses lead to no other active domain goes in neither
      // list.
      for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use; use = use->GetNextRadial())
      {
        VyrQelTopDomain* other = use->GetDomain();
        if (!other || !other->IsActive() || other == domain)
          continue;
        (other->HasCurrentKey() ? _InternalEdges : _BoundaryEdges).Append(edge);
      }
    }
  }
  // Only the edges that were marked need clearing, and this is done before the two reservations
  // end.
  for (VyrQelTopologicalObject* edge : marked)
    edge->SetNotCurrentKey();
  for (VyrQelTopologicalObject* domain : _Domains)
    if (domain)
      domain->SetNotCurrentKey();
  // An edge with several uses on other domains is appended once for each of them, so the repeats
  // are taken out here.
  _Faces.RemoveDuplicate();
  _BoundaryEdges.RemoveDuplicate();
  _InternalEdges.RemoveDuplicate();
  return S_OK;
}

HRESULT VyrQelTopFilletGrouping::ComputeDomainsData(int flag)
{
  if (!_TopManager)
    return VYR_FAIL("no topology manager");
  // A domain that gives an error, such as one with several contours, does not keep the others from
  // being treated.
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(_Domains))
    ComputeDomainData(domain, flag);
  return S_OK;
}

// Looks at the boundary edges of the contour and stores at most one point for each. With flag 0 a
// point near an end of its edge is dropped; other values keep it.
HRESULT VyrQelTopFilletGrouping::ComputeDomainData(VyrQelTopDomain* domain, int flag)
{
  if (!domain || !_TopManager || !_TopManager->GetTopology())
    return VYR_FAIL("no domain, topology manager or topology");
  VyrQelTopDomainContour* contour = domain->HasMonoContourActive();
  if (!contour)
    return VYR_FAIL("a domain without a single active contour");
  const double tolerance = _ModelScale * kScaleTolerance;
  for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdge* edge = contour->GetEdgeAt(i);
    void* known = nullptr;
    if (!edge || !_BoundaryEdges.Contains(edge) || _ExcludedEdges.Contains(edge) ||
        _CharacteristicPoints.Lookup(edge, known) >= 0)
      continue;
    // Recorded before the tests, so an edge is examined once even if it yields no point.
    // IsInCurvatureInversion reads the same list and answers true for these edges.
    _ExcludedEdges.Append(edge);
    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    if (!curve || Degrees(curve->GetTurningAngle(tolerance * tolerance)) < kMinTurningAngle)
      continue;
    double point[3] = {0.0, 0.0, 0.0};
    double radius = DBL_MAX;
    // The result need not be checked: the radius is DBL_MAX when none is found, and the next test
    // drops it.
    ComputeEdgeMinimumRadius(edge, 1, point, radius);
    if (radius > kMaxPointRadius)
      continue;
    if (flag == 0)
    {
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      if (!start || !end)
        continue;
      // With a topology size of 10, a point closer than 1 to an end vertex is too near.
      const auto near = [&](const VyrQelTopVertex* vertex) {
        return (VyrMathPoint(point) - VyrMathPoint(vertex->GetPointOnSupport()->GetCoordinates())).Norm() <
               kEndDistanceRatio * _TopologySize;
      };
      if (near(start) || (end != start && near(end)))
        continue;
    }
    // The map owns this array until ClearCharacteristicPoints deletes it. The order is the radius,
    // then x, y and z, and Create1DSubGeometries depends on it.
    _CharacteristicPoints.Add(edge, static_cast<void*>(new VyrRawColldouble({radius, point[0], point[1], point[2]})));
  }
  return S_OK;
}

HRESULT VyrQelTopFilletGrouping::Create1DSubGeometries()
{
  for (int i = 0; i < _CharacteristicPoints.GetCount(); ++i)
  {
    const VyrQelTopologicalObject* key = nullptr;
    void* value = nullptr;
    if (!_CharacteristicPoints.GetElement(i, key, value) || !key || !value)
      continue;
    const VyrRawColldouble& values = *static_cast<VyrRawColldouble*>(value);
    // The collection is numbered from 1, so the radius is at 1 and the coordinates are at 2 to 4.
    const double point[3] = {values[2], values[3], values[4]};
    VyrQelTopManagerAlgorithmsServices::Create1DSubGeometries(
        const_cast<VyrQelTopEdge*>(static_cast<const VyrQelTopEdge*>(key)), 1, point);
  }
  return S_OK;
}

// Searches the component edges one by one and keeps the smallest radius over all of them with its
// point. A radius of DBL_MAX means that there is no point to use.
HRESULT VyrQelTopFilletGrouping::ComputeEdgeMinimumRadius(VyrQelTopEdge* edge, int option, double point[3],
                                                          double& radius)
{
  point[0] = point[1] = point[2] = 0.0;
  radius = DBL_MAX;
  if (!edge)
    return VYR_FAIL("no edge");
  VyrQelListOfTopologicalObject components(1);
  for (int i = 0; i < edge->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdge* component = nullptr;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* second = nullptr;
    int orientation = 0;
    if (SUCCEEDED(edge->GetComponentAt(i, component, first, second, orientation)) && component)
      components.Append(component);
  }
  double smallest = DBL_MAX;
  double largest = -DBL_MAX;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(components))
  {
    double small = DBL_MAX;
    double large = -DBL_MAX;
    double at[3] = {0.0, 0.0, 0.0};
    PartitionEdges(object, option, small, large, at);
    // A component without a usable radius must not enter the largest value either, or the
    // comparison at the end would be spoilt.
    if (small > 0.5 * DBL_MAX)
      continue;
    if (small < smallest)
    {
      smallest = small;
      std::copy(at, at + 3, point);
    }
    largest = std::max(largest, large);
  }
  // A nearly constant radius has no distinct minimum: 20 and 21 give 22 > 21, so none is reported,
  // while 10 and 30 give 11 < 30 and the result is 10. With no usable component the outcome is
  // DBL_MAX as well.
  radius = kDistinctMinimum * smallest > largest ? DBL_MAX : smallest;
  return S_OK;
}

HRESULT VyrQelTopFilletGrouping::PartitionEdges(VyrQelTopEdge* edge, int option, double& smallest, double& largest,
                                                double point[3])
{
  smallest = DBL_MAX;
  largest = -DBL_MAX;
  point[0] = point[1] = point[2] = 0.0;
  // Adding 1 finds a length that is zero or too small to count beside 1 in double precision.
  if (!edge || edge->GetLengthOnTess() + 1.0 == 1.0)
    return VYR_FAIL("no edge, or an edge of no length");
  Samples samples;
  VYR_TRY(edge->ComputeRadii(samples.count, samples.radii, samples.ratios, samples.points,
                             static_cast<unsigned char>(option)));
  struct Sample
  {
    double radius;
    const double* at;
  };
  // The entries point into the sample buffer, so they are valid only as long as samples lives.
  std::vector<Sample> kept;
  double last = kFirstAbscissa;
  for (int i = 0; i < samples.count; ++i)
  {
    // Neighbouring samples at the same abscissa are one point of the curve. Keeping both would
    // give it double weight in the count of curved samples.
    if (std::fabs(samples.ratios[i] - last) < kSameAbscissa)
      continue;
    last = samples.ratios[i];
    kept.push_back({samples.radii[i], samples.points + 3 * i});
  }
  if (kept.size() < 2)
    return VYR_FAIL("fewer than two radius samples");
  const auto extremes = [](auto from, auto to, double& low, double& high, const double*& at) {
    low = DBL_MAX;
    high = -DBL_MAX;
    at = nullptr;
    for (auto it = from; it != to; ++it)
    {
      // The strict comparison keeps the first of several equal minima.
      if (it->radius < low)
      {
        low = it->radius;
        at = it->at;
      }
      high = std::max(high, it->radius);
    }
  };
  const double* at = nullptr;
  extremes(kept.begin(), kept.end(), smallest, largest, at);
  std::copy(at, at + 3, point);
  // A small radius found only at an end is set aside when the samples between the ends are nearly
  // constant. Radii of 5, 20, 20.5, 21 and 20 have their minimum at the start, and the inner ones
  // give 22 > 21, so the result becomes 20 and 21.
  if (kept.size() > 4 && (kept.front().radius == smallest || kept.back().radius == smallest) &&
      smallest < kEndRadius && kEndRatio * smallest > largest)
  {
    double m = 0.0;
    double bigM = 0.0;
    const double* inner = nullptr;
    extremes(kept.begin() + 1, kept.end() - 1, m, bigM, inner);
    if (bigM > 0.0 && kDistinctMinimum * m > bigM && inner)
    {
      smallest = m;
      largest = bigM;
      std::copy(inner, inner + 3, point);
    }
  }

  // The first use on a face of the set supplies the face that the radii are compared with.
  VyrQelTopEdgeUse* onFace = nullptr;
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use && !onFace; use = use->GetNextRadial())
    if (use->GetFace() && _Faces.Contains(use->GetFace()))
      onFace = use;
  if (!onFace)
  {
    VyrQelTraceServices::_Print->TraPrint("PartitionEdges: euOnGeom NULL\n");
    return VYR_QEL_LOG_ERROR("PartitionEdges: euOnGeom NULL", E_FAIL);
  }
  const bool planar = onFace->GetFace()->IsPlane(kPlaneTolerance);
  double first = 0.0;
  double second = 0.0;
  double average = 0.0;
  unsigned char consistent = 0;
  // The larger of the two absolute radii is used, and -1 stands for a face that gives none.
  const double faceRadius = SUCCEEDED(onFace->GetParRadii(first, second, average, consistent))
                                ? std::max(std::fabs(first), std::fabs(second))
                                : -1.0;
  int curved = 0;
  for (const Sample& sample : kept)
  {
    const double r = sample.radius;
    // A face radius of 200 matches samples between 190 and 210, which then only follow the face. A
    // sample of 60 does not match and counts as curved, and a sample of 50 or less counts whatever
    // the face is.
    const bool sameAsFace = faceRadius > kFaceRadiusRatio * r ||
                            ((1.0 - kSameFaceRadius) * faceRadius < r && r < (1.0 + kSameFaceRadius) * faceRadius);
    if (r < kCurvedRadius && (planar || faceRadius < 0.0 || r <= kSmallRadius || !sameAsFace))
      ++curved;
  }
  // When no more than half of the samples are curved, the minimum stands only if it is under 1000
  // and the edge turns by more than 10 degrees. With 5 samples, 2 curved ones lead to this test
  // and 3 do not.
  if (2 * curved <= static_cast<int>(kept.size()))
  {
    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    const double tolerance = _ModelScale * kScaleTolerance;
    const bool turns = curve && Degrees(curve->GetTurningAngle(tolerance * tolerance)) > kMinTurning;
    // The value DBL_MAX tells ComputeEdgeMinimumRadius to pass over this edge, though the result
    // is still S_OK.
    if (!(smallest < kTurnedRadius && turns))
      smallest = largest = DBL_MAX;
  }
  return S_OK;
}
