// The measures of a domain's contours: their discretization, the widths of a domain, a hole's
// diameter, and the distance at which an edge use's normal is taken. The angles and alignments of
// edges are in VyrQelTopMathEdges.cpp.
#include "VyrQelTopMath.h"

#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopContour.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopPoint.h"
#include "VyrQelTopManager.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

namespace
{
// ComputeHoleDiameter hands this value to ContourDiameter as it is.
constexpr double kHoleDiameterTolerance = 0.0001;
constexpr double kRadiusCap = 1e10;            // radii across an edge use beyond it count as flat
constexpr double kNormalDistanceFactor = 1.2;  // of the chord that the radius gives at half the angle

// Lays out the points of a contour's curves in contour order, with a record per point (the use and
// the distance along it); returns their number.
int DiscretizeContour(const VyrQelTopDomainContour& contour, double* coordinates, VyrQelTopPoint* points)
{
  // Both arrays must have room for the number that GetContourNbPoints gives. The two methods skip
  // the same components, those without a use, an edge or a curve, and a change to one skip rule
  // has to be made in the other.
  int count = 0;
  for (int i = 0; i < contour.GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* use = contour.GetComponentAt(i);
    const VyrQelTessCurve* curve = use && use->GetEdge() ? use->GetEdge()->GetCurveOnSupport() : nullptr;
    if (!curve)
      continue;
    const int n = curve->GetNumberOfPoints();
    const double length = use->GetEdge()->GetLengthOnTess();
    for (int k = 0; k < n; ++k)
    {
      // A use against its edge reads the curve from its last point to its first, so the points run
      // on along the contour.
      const int index = use->IsPositive() ? k : n - 1 - k;
      double* xyz = coordinates + 3 * count;
      curve->GetCoordinatesAt(index, xyz);
      VyrQelTopPoint& record = points[count];
      record = VyrQelTopPoint{};
      record.number = 0;  // a discretization fills only the place, the use and the abscissa
      std::copy(xyz, xyz + 3, record.coordinates);
      record.edgeUse = use;
      // The abscissa grows in the sense of the use. For a reversed use of length 10 with curve
      // points at 0, 4 and 10, the records get 10 - 10 = 0, 10 - 4 = 6 and 10 - 0 = 10.
      record.abscissa = use->IsPositive() ? curve->GetLength(index) : length - curve->GetLength(index);
      ++count;
    }
  }
  return count;
}

// Filters the coordinates of a discretization and drops the same points from its records, so that
// one index still reads both. The records carry copies of the coordinates, so the filter's own
// rule (a point equal to the one kept before it goes) picks the same records.
HRESULT FilterPointsAlike(int& count, double* coordinates, VyrQelTopPoint* points)
{
  // The filter works on a copy of the number, so count keeps its old value on both failure returns
  // and changes only once coordinates and records agree.
  int kept = count;
  double* filtered = coordinates;
  const HRESULT hr = VyrQelMath::FilterCoordinates(kept, filtered);
  if (FAILED(hr))
    return hr;
  int records = count > 0 ? 1 : 0;
  for (int i = 1; i < count; ++i)
  {
    const double* before = points[records - 1].coordinates;
    const double* xyz = points[i].coordinates;
    // The comparison is exact on purpose of the pairing: a tolerance here could drop a record
    // whose coordinates the filter has kept. Where two curves meet in equal points, the record of
    // the earlier use stays, with the abscissa at its end.
    if (xyz[0] == before[0] && xyz[1] == before[1] && xyz[2] == before[2])
      continue;
    points[records++] = points[i];
  }
  // The tail left behind by the shift is reset. For points A, A, B, B, C three records remain, and
  // entries 3 and 4 become empty ones.
  for (int i = records; i < count; ++i)
    points[i] = VyrQelTopPoint{};
  // Differing numbers mean that one index would no longer read the same point in both arrays, so
  // the result is refused.
  if (records != kept)
    return E_FAIL;
  count = kept;
  return hr;
}
}  // namespace

VyrQelTopMath::~VyrQelTopMath() = default;

// The number is taken before filtering, so it is an upper bound used to size arrays. Four curves
// of 5 points give 20, although three equal joints between successive curves leave 17 after the
// filter.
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

// The caller owns both arrays and frees them with delete[]. They stay allocated when the final
// filtering fails, so they have to be freed whatever the result; on the earlier failures they are
// null, which delete[] accepts.
HRESULT VyrQelTopMath::GetContourDiscretization(const VyrQelTopDomainContour* contour, int& count,
                                                double*& coordinates, VyrQelTopPoint*& points)
{
  count = 0;
  coordinates = nullptr;
  points = nullptr;
  if (!contour)
    return E_INVALIDARG;
  int total = 0;
  GetContourNbPoints(contour, total);
  if (total < 1)
    return VYR_FAIL("the contour has no points");
  coordinates = new (std::nothrow) double[3 * static_cast<std::size_t>(total)]();
  points = new (std::nothrow) VyrQelTopPoint[static_cast<std::size_t>(total)];
  if (!coordinates || !points)
  {
    delete[] coordinates;
    delete[] points;
    coordinates = nullptr;
    points = nullptr;
    return E_OUTOFMEMORY;
  }
  count = DiscretizeContour(*contour, coordinates, points);
  return FilterPointsAlike(count, coordinates, points);
}

// The contours are laid one after another with no mark between them; a caller who needs the limits
// of each contour gets no help from count. The array belongs to the caller.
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
  for (const VyrQelTopDomainContour* contour : VyrTyped<const VyrQelTopDomainContour>(contours))
  {
    int points = 0;
    GetContourNbPoints(contour, points);
    total += points;
  }
  if (total < 1)
    return VYR_FAIL("the contours have no points");
  // The room is computed from the unfiltered numbers, and filtering only removes points, so the
  // copies below fit.
  coordinates = new (std::nothrow) double[3 * static_cast<std::size_t>(total)];
  if (!coordinates)
    return E_OUTOFMEMORY;
  for (const VyrQelTopDomainContour* object : VyrTyped<const VyrQelTopDomainContour>(contours))
  {
    // The contour's points in its order: each use's curve in the use's sense.
    const auto* contour = object;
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
    // A contour that cannot be filtered is left out and the rest goes on, so S_OK does not promise
    // that all contours are present.
    if (FAILED(VyrQelMath::FilterCoordinates(kept, points)))
      continue;
    std::copy(points, points + 3 * kept, coordinates + 3 * count);
    count += kept;
  }
  return S_OK;
}

// The four arrays pass to the caller, and the pointers are cleared first so that they can be freed
// after any result. Coordinates and points may be set even on a failure, as when the allocation of
// opposite and widths fails.
HRESULT VyrQelTopMath::ComputeWidths(const VyrQelTopDomain* domain, int& count, double*& coordinates,
                                     VyrQelTopPoint*& points, double*& opposite, double*& widths)
{
  count = 0;
  coordinates = nullptr;
  points = nullptr;
  opposite = nullptr;
  widths = nullptr;
  if (!domain)
    return E_INVALIDARG;
  VyrQelTopManager* manager = domain->GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  VyrQelListOfTopologicalObject contours;
  domain->GetActiveContours(contours);
  if (!support || contours.IsEmpty())
    return VYR_FAIL("no tessellated support, or the domain has no active contour");
  int total = 0;
  for (const VyrQelTopDomainContour* contour : VyrTyped<const VyrQelTopDomainContour>(contours))
  {
    int n = 0;
    GetContourNbPoints(contour, n);
    total += n;
  }
  // At least one element is requested, so contours without points still give valid arrays and
  // reach Widths with a count of 0.
  coordinates = new (std::nothrow) double[3 * static_cast<std::size_t>(std::max(total, 1))]();
  points = new (std::nothrow) VyrQelTopPoint[static_cast<std::size_t>(std::max(total, 1))];
  if (!coordinates || !points)
  {
    delete[] coordinates;
    delete[] points;
    coordinates = nullptr;
    points = nullptr;
    return E_OUTOFMEMORY;
  }
  std::vector<int> perContour;
  for (const VyrQelTopDomainContour* contour : VyrTyped<const VyrQelTopDomainContour>(contours))
  {
    int n = 0;
    GetContourNbPoints(contour, n);
    // Filtering runs on one contour at a time. Over the joined array it would also compare the
    // last point of one contour with the first of the next and could drop a point that belongs to
    // another contour.
    std::vector<double> work(3 * static_cast<std::size_t>(std::max(n, 1)));
    std::vector<VyrQelTopPoint> records(static_cast<std::size_t>(std::max(n, 1)));
    int kept = DiscretizeContour(*contour, work.data(), records.data());
    if (FAILED(FilterPointsAlike(kept, work.data(), records.data())))
      continue;
    std::copy(work.data(), work.data() + 3 * kept, coordinates + 3 * count);
    std::copy(records.begin(), records.begin() + kept, points + count);
    count += kept;
    // The entries add up to count, because a skipped contour adds to neither. With 17 and 8 points
    // kept, count is 25 and the second contour begins at point 17.
    perContour.push_back(kept);
  }
  // These arrays are sized after the filtering, so their entries match the kept points one to one.
  opposite = new (std::nothrow) double[3 * static_cast<std::size_t>(std::max(count, 1))];
  widths = new (std::nothrow) double[static_cast<std::size_t>(std::max(count, 1))];
  if (!opposite || !widths)
  {
    delete[] opposite;
    delete[] widths;
    opposite = nullptr;
    widths = nullptr;
    return E_OUTOFMEMORY;
  }
  return Widths(count, coordinates, points, nullptr, static_cast<int>(perContour.size()), perContour.data(), support,
                opposite, widths);
}

HRESULT VyrQelTopMath::ComputeHoleDiameter(const VyrQelTopContour* contour, double& diameter)
{
  diameter = 0.0;
  if (!contour)
    return E_INVALIDARG;
  VyrQelListOfTopologicalObject edges;
  contour->GetCurrentEdges(2, edges);
  // An edge that the contour lists twice would otherwise put its points in twice.
  edges.RemoveDuplicate();
  if (edges.Size() < 1)
    return VYR_FAIL("the contour has no edge");
  std::vector<double> points;
  for (const VyrQelTopEdge* edge : VyrTyped<const VyrQelTopEdge>(edges))
  {
    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    if (!curve || !curve->GetCoordinates())
      continue;
    const float* xyz = curve->GetCoordinates();
    // The points are gathered edge by edge in the sense of each curve, not in contour order as in
    // DiscretizeContour, and are widened from float to double by the insertion.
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
  // The const_cast is needed because GetPerRadii is not const. Of its answers only radius is used
  // below, and distance is left unwritten if the call fails.
  if (FAILED(const_cast<VyrQelTopEdgeUse*>(use)->GetPerRadii(minimum, radius, average, consistent, 1,
                                                             kRadiusCap)))
    return VYR_FAIL("the use's radii could not be computed");
  // The angle is in degrees. It has to stay below 180 so that the cosine of its half, and with it
  // the limit, is positive.
  const double halfCosine = std::cos(0.5 * angle * std::numbers::pi / 180.0);
  const double limit = size / (2.0 * halfCosine);
  if (std::fabs(radius) > limit)
    radius = radius < 0.0 ? -limit : limit;
  // With size 10 and angle 120 the half cosine is 0.5 and the limit 10. A radius of 4 gives a
  // chord of 4 and a distance of 4.8; a radius of 50 is cut to 10, giving 12, which the minimum
  // brings back to 10.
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
  // Two uses are required: an edge with fewer fails, and so does one where either use gives no
  // distance. Uses beyond the second are not read.
  for (double& each : distances)
  {
    const VyrQelTopEdgeUse* use = uses.Next();
    if (!use || FAILED(GetDistToComputeNormalTol(use, size, angle, each)))
      return VYR_FAIL("an edge use gives no distance for the normal tolerance");
  }
  // The larger value covers both sides of the edge: distances of 4.8 and 10 give 10.
  distance = std::max(distances[0], distances[1]);
  return S_OK;
}
