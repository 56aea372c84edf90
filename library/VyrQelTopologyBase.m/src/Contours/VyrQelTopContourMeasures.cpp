// The measures of a contour: its length, points, diameter, steps along it and its closest point.
#include "VyrQelTopContour.h"

#include "VyrMallocPtr.h"
#include "VyrMathPlane.h"
#include "VyrMathVector.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
// Accuracy handed to the diameter computation in GetDiameterOnTess.
constexpr double kDiameterTolerance = 0.0001;

}  // namespace

// Sums the edges once and keeps the result until InvalidateComputedData resets it. Editing the
// list does so; a change in the length of a listed edge is not noticed here. An edge used twice
// counts twice.
double VyrQelTopContour::GetLengthOnTess()
{
  if (_LengthOnTess >= 0.0)
    return _LengthOnTess;
  double length = 0.0;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
    if (const VyrQelTopEdge* edge = GetEdgeAt(i))
      length += edge->GetLengthOnTess();
  _LengthOnTess = length;
  return length;
}

// Joins the edge curves of components first to last - 1 into one list of points without repeats,
// with the length run at each. The arrays come from malloc and belong to the caller, who frees
// them; on failure both are null and count is 0.
HRESULT VyrQelTopContour::GetCoordinates(int first, int last, int& count, float*& points, float*& abscissas,
                                         unsigned char dropClosing) const
{
  count = 0;
  points = nullptr;
  abscissas = nullptr;
  const int entries = GetNumberOfComponents();
  // An empty range, first equal to last, is allowed and gives arrays with no points.
  if (entries == 0 || first < 0 || first > entries || last < 0 || last > entries || first > last)
    return VYR_FAIL("the contour is empty or the range of components is outside it or reversed");
  std::vector<float> xyz;
  xyz.reserve(static_cast<std::size_t>(120 * (last - first + 1)));
  for (int i = first; i < last; ++i)
  {
    const VyrQelTopEdgeUse* use = GetComponentAt(i);
    const VyrQelTessCurve* curve = use && use->GetEdge() ? use->GetEdge()->GetCurveOnSupport() : nullptr;
    if (!curve)
      continue;
    const int n = curve->GetNumberOfPoints();
    const float* coordinates = curve->GetCoordinates();
    for (int k = 0; k < n; ++k)
    {
      // A use that runs against its edge reads the curve backwards, so the points follow the
      // contour's direction.
      const int p = use->IsPositive() ? k : n - 1 - k;
      xyz.insert(xyz.end(), coordinates + 3 * p, coordinates + 3 * p + 3);
    }
  }
  const int total = static_cast<int>(xyz.size() / 3);
  // At least one float is asked for, because malloc(0) may return null and would then look like a
  // lack of memory.
  points = static_cast<float*>(std::malloc(std::max<std::size_t>(1, xyz.size()) * sizeof(float)));
  // One entry more than there are points: the last holds the length including the segment back to
  // the first point.
  abscissas = static_cast<float*>(std::malloc(static_cast<std::size_t>(total + 1) * sizeof(float)));
  if (!points || !abscissas)
  {
    std::free(points);
    std::free(abscissas);
    points = nullptr;
    abscissas = nullptr;
    return E_OUTOFMEMORY;
  }
  abscissas[0] = 0.0f;
  for (int i = 0; i < total; ++i)
  {
    const float* p = &xyz[3 * i];
    // The last point is compared with the first one. Four unit edges of a square give A B B C C D
    // D A; the second of the repeated points stays, the final A goes, and what remains is A, B, C,
    // D with abscissas 0, 1, 2, 3, 4.
    const float* q = &xyz[3 * ((i + 1) % total)];
    const float d = std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) + (q[2] - p[2]) * (q[2] - p[2]));
    // True only when d is too small to change 1.0 in double, about 1e-16, so in practice for
    // points that coincide.
    if (static_cast<double>(d) + 1.0 == 1.0)
      continue;
    std::copy(p, p + 3, points + 3 * count);
    abscissas[count + 1] = abscissas[count] + d;
    ++count;
  }
  if (dropClosing == 1 && count > 0)
  {
    const float* a = points;
    const float* b = points + 3 * (count - 1);
    const float d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    // Here the sum is made in float, so a gap of up to about 6e-8 between the last and first
    // points also counts as closed.
    if (d + 1.0f == 1.0f)
      --count;
  }
  return S_OK;
}

HRESULT VyrQelTopContour::GetCoordinates(int& count, float*& points, float*& abscissas, unsigned char dropClosing) const
{
  if (GetNumberOfComponents() == 0)
  {
    count = 0;
    points = abscissas = nullptr;
    return E_FAIL;
  }
  return GetCoordinates(0, GetNumberOfComponents(), count, points, abscissas, dropClosing);
}

double VyrQelTopContour::GetDiameterOnTess()
{
  if (_DiameterOnTess >= 0.0)
    return _DiameterOnTess;
  int count = 0;
  float* points = nullptr;
  float* abscissas = nullptr;
  const bool read = GetNumberOfComponents() != 0 && SUCCEEDED(GetCoordinates(count, points, abscissas, 0));
  const VyrMallocPtr<float[]> ownedPoints(points);
  const VyrMallocPtr<float[]> ownedAbscissas(abscissas);
  // A failure is returned but not stored, so the next call tries again.
  if (!read || count < 2)
    return -1.0;
  std::vector<double> xyz(points, points + 3 * count);
  double diameter = -1.0;
  if (FAILED(VyrQelMath::ContourDiameter(count, xyz.data(), diameter, kDiameterTolerance)))
    return -1.0;
  _DiameterOnTess = diameter;
  return diameter;
}

// Walks step along the contour, backwards when it is negative, from abscissa on use's edge.
// Abscissas are measured along the edge, whichever way the use runs. The step must be shorter than
// the whole contour.
HRESULT VyrQelTopContour::ComputeStep(const VyrQelTopEdgeUse* use, double abscissa, double step,
                                      VyrQelTopEdgeUse*& newUse, double& newAbscissa)
{
  newUse = nullptr;
  newAbscissa = -1.0;
  if (!use || std::fabs(step) >= GetLengthOnTess() || !use->GetEdge() || abscissa < 0.0 ||
      abscissa > use->GetEdge()->GetLengthOnTess())
    return E_INVALIDARG;
  int position = IsComponentIn(use);
  if (position < 0)
    return VYR_FAIL("the edge use is not in the contour");
  const bool forward = step >= 0.0;
  double remaining = std::fabs(step);
  const VyrQelTopEdgeUse* at = use;
  double t = abscissa;
  // The bound on the number of moves ends the walk even if rounding, or edges of no length, keep
  // it from settling.
  for (int guard = 0; guard <= 2 * GetNumberOfComponents() + 1; ++guard)
  {
    const double length = at->GetEdge()->GetLengthOnTess();
    // The abscissa grows when the walk and the use agree: forward on a positive use, or backward
    // on a negative one.
    const bool alongEdge = forward == (at->IsPositive() != 0);
    const double moved = alongEdge ? t + remaining : t - remaining;
    if (moved >= 0.0 && moved <= length)
    {
      newUse = const_cast<VyrQelTopEdgeUse*>(at);
      newAbscissa = moved;
      return S_OK;
    }
    // Takes off the part of the edge walked to its end. From abscissa 8 on a positive edge of
    // length 10, a step of 5 uses 2 and carries 3 over; a following negative edge of length 4 is
    // entered at 4 and left at abscissa 1.
    remaining -= moved > length ? length - t : t;
    position = forward ? GetNextAt(position) : GetPrevAt(position);
    at = position < 0 ? nullptr : GetComponentAt(position);
    if (!at || !at->GetEdge())
      return VYR_FAIL("the step reaches a component of the contour that has no edge");
    const bool enterAlong = forward == (at->IsPositive() != 0);
    t = enterAlong ? 0.0 : at->GetEdge()->GetLengthOnTess();
  }
  return VYR_FAIL("the step runs past the contour's components");
}

// Builds a new curve at each call from the edge curves in contour order. It is null for an empty
// contour; components without a curve are left out.
VyrQelTessCurve* VyrQelTopContour::GetTessSupport() const
{
  std::vector<VyrQelTessCurve*> curves;
  std::vector<int> orientations;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdgeUse* use = GetComponentAt(i);
    VyrQelTessCurve* curve = use && use->GetEdge() ? use->GetEdge()->GetCurveOnSupport() : nullptr;
    if (!curve)
      continue;
    curves.push_back(curve);
    // Orientation is 1 or 0 here, while ComputeFilledArea hands over 1 or -1.
    orientations.push_back(use->IsPositive() ? 1 : 0);
  }
  if (GetNumberOfComponents() == 0)
    return nullptr;
  return new VyrQelTessCurve(static_cast<int>(curves.size()), curves.data(), orientations.data());
}

// Without a usable edge, use stays null and distance stays at the largest double, so callers test
// use first. closest may be null when the point itself is not wanted.
void VyrQelTopContour::ClosestPointOnContour(const double* point, VyrQelListOfTopologicalObject* excludedEdges,
                                             VyrQelTopEdgeUse*& use, double* closest, double& ratio, double& distance,
                                             unsigned char current)
{
  distance = std::numeric_limits<double>::max();
  ratio = 0.0;
  use = nullptr;
  std::vector<VyrQelTopEdgeUse*> candidates;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* entry = GetComponentAt(i);
    if (!entry)
      continue;
    VyrQelTopEdgeUse* candidate = current ? entry->GetCurrentEdgeUse() : entry;
    // Several uses may lead to the same current use; each is measured once.
    if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
      candidates.push_back(candidate);
  }
  for (VyrQelTopEdgeUse* candidate : candidates)
  {
    const VyrQelTopEdge* edge = candidate->GetEdge();
    if (!edge || (excludedEdges && VyrQelTopLists::Find(excludedEdges, edge) >= 0))
      continue;
    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    double projection[3] = {0.0, 0.0, 0.0};
    double abscissa = 0.0;
    double candidateDistance = std::numeric_limits<double>::max();
    if (curve)
      curve->ClosestPoint(point, projection, abscissa, candidateDistance);
    // The strict test keeps the earlier component when two are equally close, as at a shared
    // vertex.
    if (candidateDistance < distance)
    {
      use = candidate;
      distance = candidateDistance;
      if (closest)
        std::copy(projection, projection + 3, closest);
      const double length = edge->GetLengthOnTess();
      // The ratio runs along the edge, not along the use: abscissa 2.5 on a length of 10 gives
      // 0.25 even for a reversed use. An edge of no length gives 0 instead of a division by zero.
      ratio = length <= 2.220446049250313e-16 ? 0.0 : abscissa / length;
    }
  }
}

// Finds the use and the abscissa on its edge at a length counted from the start of the first
// component. It is the counterpart of ComputeStep with a fixed origin.
HRESULT VyrQelTopContour::GetComponentFromAbs(double length, VyrQelTopEdgeUse*& use, double& abscissa)
{
  use = nullptr;
  abscissa = -1.0;
  if (length < 0.0 || length > GetLengthOnTess())
    return E_UNEXPECTED;
  if (GetNumberOfComponents() == 0)
    return VYR_FAIL("the contour has no components");
  double sum = 0.0;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdgeUse* entry = GetComponentAt(i);
    if (!entry || !entry->GetEdge())
      continue;
    const double edgeLength = entry->GetEdge()->GetLengthOnTess();
    sum += edgeLength;
    // A length that falls on a vertex goes to the use that arrives there, since equality stops the
    // search.
    if (sum >= length)
    {
      // What is left up to the end of this use. With edges of 10 and 4 and a length of 11, sum is
      // 14 and left is 3: abscissa 1 on a positive second use, 3 on a negative one. The clamp
      // absorbs rounding.
      const double left = sum - length;
      use = entry;
      abscissa = std::clamp(entry->IsPositive() ? edgeLength - left : left, 0.0, edgeLength);
      return S_OK;
    }
  }
  return VYR_FAIL("the length is not reached by the contour's components");
}

// -- Perimeter, area and shape ----------------------------------------------------------------------------

namespace
{
// A length, perimeter or dimension below this counts as zero in the tests that follow.
constexpr double kShortest = 2.220446049250313e-16;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

// Returns the CAD length when it is asked for and usable, else the tessellated length of the
// current edges, or -1 when one of these has no valid length.
double VyrQelTopContour::ComputePerimeter(unsigned char useGeometry) const
{
  if (useGeometry && GetNumberOfComponents() > 0)
  {
    // The CAD lengths count only when every edge is external and has a length.
    double sum = 0.0;
    bool usable = true;
    for (int i = 0; i < GetNumberOfComponents() && usable; ++i)
    {
      const VyrQelTopEdge* edge = GetEdgeAt(i);
      // A missing edge gets -1, which fails the test for a length just below.
      const double length = edge ? edge->GetLength(useGeometry) : -1.0;
      usable = edge && edge->IsFlagged(VyrQelTopStatus::External) > 0 && length >= 0.0;
      sum += length;
    }
    if (usable && sum > kShortest)
      return sum;
  }
  VyrQelListOfTopologicalObject edges;
  GetCurrentEdges(2, edges);
  // An edge run through twice counts once here, whereas GetLengthOnTess counts it for each use.
  edges.RemoveDuplicate();
  double sum = 0.0;
  for (const VyrQelTopEdge* object : VyrTyped<const VyrQelTopEdge>(edges))
  {
    const double length = object->GetLengthOnTess();
    if (length < 0.0)
      return -1.0;
    sum += length;
  }
  return sum;
}

double VyrQelTopContour::ComputeFilledArea() const
{
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager || GetNumberOfComponents() <= 0)
    return -1.0;
  std::vector<VyrQelTessCurve*> curves;
  std::vector<short> orientations;
  for (int i = 0; i < GetNumberOfComponents(); ++i)
  {
    const VyrQelTopEdgeUse* use = GetComponentAt(i);
    const VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
      continue;
    curves.push_back(edge->GetCurveOnSupport());
    orientations.push_back(use->IsPositive() ? 1 : -1);
  }
  return VyrQelTessSupport::ComputeHoleSurface(static_cast<int>(curves.size()), curves.data(),
                                               orientations.data());
}

// Compares the area with the square of the perimeter, so size cancels out. A circle of radius r
// gives 4 pi * pi r^2 / (2 pi r)^2 = 1, and a unit square 4 pi / 16, about 0.785. Returns -1 when
// either measure is missing.
double VyrQelTopContour::ComputeCircleShapeFactor() const
{
  const double perimeter = ComputePerimeter(0);
  if (perimeter < kShortest)
    return -1.0;
  const double area = ComputeFilledArea();
  if (area < 0.0)
    return -1.0;
  return 4.0 * kPi * area / (perimeter * perimeter);
}

HRESULT VyrQelTopContour::ComputeDimensions(double& first, double& second, double& third) const
{
  // Zeroed first, so that a caller which does not look at the result, such as IsCircular, finds
  // zeros after a failed read.
  first = second = third = 0.0;
  if (GetNumberOfComponents() <= 0)
    return E_FAIL;
  int count = 0;
  float* points = nullptr;
  float* abscissas = nullptr;
  const HRESULT read = GetCoordinates(0, GetNumberOfComponents(), count, points, abscissas, 0);
  const VyrMallocPtr<float[]> ownedPoints(points);
  const VyrMallocPtr<float[]> ownedAbscissas(abscissas);
  return SUCCEEDED(read) ? VyrQelMath::GetContourDimensions(count, points, first, second, third) : read;
}

HRESULT VyrQelTopContour::GetMeanPlane(VyrMathPlane& plane, double& maxDistance) const
{
  maxDistance = std::numeric_limits<double>::max();
  if (!GetTopManager() || GetNumberOfComponents() <= 0)
    return E_FAIL;
  int count = 0;
  float* points = nullptr;
  float* abscissas = nullptr;
  // The closing point is dropped, so that the start of the contour does not weigh twice in the
  // mean plane.
  const HRESULT read = GetCoordinates(0, GetNumberOfComponents(), count, points, abscissas, 1);
  const VyrMallocPtr<float[]> ownedPoints(points);
  const VyrMallocPtr<float[]> ownedAbscissas(abscissas);
  // ComputeMeanPlane takes doubles. The copy is made before the result is tested, so null points
  // after a failed read must give an empty vector.
  std::vector<double> xyz(points ? points : nullptr, points ? points + 3 * count : nullptr);
  if (FAILED(read))
    return read;
  double centre[3];
  return VyrQelMath::ComputeMeanPlane(count, xyz.data(), centre, plane, &maxDistance);
}

unsigned char VyrQelTopContour::IsPlaneContour(double tolerance) const
{
  const VyrQelTopManager* manager = GetTopManager();
  const VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!support || tolerance < 0.0)
    return 0;
  // The tolerance is relative to the model scale: with a scale of 10, 0.06 allows points up to 0.6
  // from the mean plane.
  const double limit = VyrTolerance::ConvertScaleCategoryToScale(support->GetScale()) * tolerance;
  VyrMathPlane plane;
  double maxDistance = 0.0;
  if (FAILED(GetMeanPlane(plane, maxDistance)))
    return 0;
  return maxDistance <= limit ? 1 : 0;
}

// Tests from cheap to costly: the shape factor, then flatness, then the ratio of the two first
// dimensions. A negative shapeFactor asks for it to be computed here.
unsigned char VyrQelTopContour::IsCircular(double tolerance, double shapeFactor) const
{
  if (shapeFactor < 0.0)
    shapeFactor = ComputeCircleShapeFactor();
  auto within = [shapeFactor](double low, double high) { return low < shapeFactor && shapeFactor < high; };
  if (!within(1.0 - tolerance, 1.0 + tolerance))
    return 0;
  // Within 0.005 of 1, the shape factor alone decides.
  if (within(0.995, 1.005))
    return 1;
  const bool near = within(0.985, 1.015);
  if (!IsPlaneContour(near ? 0.11 : 0.06))
    return 0;
  // The farther the shape factor is from 1, the closer to equal the dimensions must be. For 0.988,
  // flatness is tested with 0.11 and the threshold is 0.97: dimensions 10 and 9.8 pass at 0.98, 10
  // and 9.6 fail at 0.96.
  const double threshold = within(0.99, 1.01) ? 0.965 : near ? 0.97 : within(0.98, 1.02) ? 0.975 : 0.99;
  double first = 0.0;
  double second = 0.0;
  double third = 0.0;
  ComputeDimensions(first, second, third);
  // Also catches dimensions left at zero by a failed read, and keeps the ratio below from dividing
  // by zero.
  if (first < kShortest || second < kShortest)
    return 0;
  const double ratio = std::min(first, second) / std::max(first, second);
  if (ratio < threshold)
  {
    VyrQelTraceServices::_Print->TraPrint("Contour non circulaire: %u, ratio=%f, shapeFactor= %f\n", GetTag(),
                                          ratio, shapeFactor);
    return 0;
  }
  return 1;
}

double VyrQelTopContour::FindMinAngle(VyrQelTopVertex*& vertex, VyrQelTopEdgeUse*& use, VyrQelTopEdgeUse*& next) const
{
  // A vertex given on entry asks for the angle at that corner alone; without one the sharpest
  // corner is found (the first one on equal angles).
  const VyrQelTopVertex* wanted = vertex;
  use = nullptr;
  next = nullptr;
  // More than a full turn, so any measured corner replaces it. It is also the result when no
  // corner was measured, with use and next null.
  double smallest = 3.0 * kPi;
  const int count = GetNumberOfComponents();
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdgeUse* arriving = GetComponentAt(i);
    VyrQelTopEdgeUse* leaving = GetNextComponentAt(i);
    VyrQelTopEdge* first = arriving ? arriving->GetEdge() : nullptr;
    VyrQelTopEdge* second = leaving ? leaving->GetEdge() : nullptr;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (arriving)
      arriving->GetCurrentVertices(start, end);
    if (!end || !first || !second)
      continue;
    const double angle = end->GetAngle(first, second, -1.0, 0, 0, 0);
    // A negative angle means that the corner could not be measured, and it is passed on as the
    // result.
    if (angle < 0.0)
      return angle;
    if (wanted)
    {
      // Compared with the current end vertex as it stands, so the caller must pass a current
      // vertex.
      if (end != wanted)
        continue;
      use = arriving;
      next = leaving;
      return angle;
    }
    if (angle < smallest)
    {
      smallest = angle;
      vertex = end;
      use = arriving;
      next = leaving;
    }
  }
  return smallest;
}

// Fills angles with the corner angle at each end vertex, or at the given vertex alone. A vertex
// that the contour does not have gives S_OK and an empty map.
HRESULT VyrQelTopContour::GetAngleAtVertices(VyrQelTopVertex* vertex, double step, unsigned char mode,
                                             VyrQelMapOfTopologicalObject& angles)
{
  angles.Reset();
  const int count = GetNumberOfComponents();
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdgeUse* arriving = GetComponentAt(i);
    VyrQelTopEdgeUse* leaving = GetNextComponentAt(i);
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    if (arriving)
      arriving->GetCurrentVertices(start, end);
    if (!end || (vertex && end != vertex) || !leaving)
      continue;
    angles.Add(end, arriving->GetOriented3DAngle(leaving, 1, step, mode));
    if (vertex)
      break;
  }
  return S_OK;
}

namespace
{
constexpr int kMinOffsetPointsPerEdge = 3;
constexpr double kOffsetRatioOfLength = 0.01;   // of the contour's length, for a default offset
constexpr double kMatDirStepRatio = 0.01;       // of the edge's length
constexpr double kCornerDirectionMinNorm = 1e-8;
constexpr double kFlatCornerAngle = 1e-8;       // radians
constexpr double kCornerOffsetCap = 5.0;        // times the offset

// How far the corner point at vertex moves: the plain offset, unless the two edges fold back on each
// other, where the point goes out to a capped distance.
double CornerDistance(const VyrQelTopVertex& vertex, VyrQelTopEdge* edge, VyrQelTopEdge* next, double offset)
{
  const double angle = vertex.GetAngle(edge, next, -1.0, 0, 0, 0);
  // With any real opening between the edges the corner moves by the plain offset.
  if (angle >= kFlatCornerAngle)
    return offset;
  const double sine = std::sin(0.5 * angle);
  const double capped = kCornerOffsetCap * offset;
  // Below the flat limit the half angle is under 5e-9, so offset / sine far exceeds the cap: an
  // offset of 0.4 moves the corner by 2. The test on sine covers a zero or negative angle.
  return sine > 0.0 ? std::min(capped, offset / sine) : capped;
}
}  // namespace

// Measures the closed line obtained by moving sample points of each edge by offset, in the
// direction GetMatDirOnTess gives. A negative offset asks for a default one, and at least three
// points are taken inside each edge.
double VyrQelTopContour::GetOffsetLength(double offset, int pointsPerEdge) const
{
  const int n = std::max(pointsPerEdge, kMinOffsetPointsPerEdge);
  const int count = GetNumberOfComponents();
  if (offset < 0.0)
  {
    double sum = 0.0;
    double shortest = std::numeric_limits<double>::max();
    for (int i = 0; i < count; ++i)
      if (const VyrQelTopEdge* edge = GetEdgeAt(i))
      {
        sum += edge->GetLengthOnTess();
        shortest = std::min(shortest, edge->GetLengthOnTess());
      }
    // Small against both the contour and its shortest edge. Four edges of 10 with n = 3 give
    // min(0.4, 10 / 5) = 0.4.
    offset = std::min(kOffsetRatioOfLength * sum, shortest / (n + 2));
  }

  std::vector<VyrMathVector> moved;
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdgeUse* use = GetComponentAt(i);
    VyrQelTopEdgeUse* next = GetNextComponentAt(i);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    VyrQelTopEdge* nextEdge = next ? next->GetEdge() : nullptr;
    const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!curve || !nextEdge)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    VyrQelTopVertex* nextStart = nullptr;
    VyrQelTopVertex* nextEnd = nullptr;
    use->GetCurrentVertices(start, end);
    next->GetCurrentVertices(nextStart, nextEnd);
    if (!start || !end || !nextStart || !nextEnd)
      continue;
    if (end != nextStart)
    {
      // A broken chain: this use's points are left out of the measure.
      VyrQelTraceServices::_Print->TraPrint("vtxdN == vtxf\n");
      continue;
    }
    const double length = edge->GetLengthOnTess();
    const double step = kMatDirStepRatio * length;
    const bool positive = use->IsPositive() > 0;
    // The start point is left to the previous use, which samples it as its end, so each corner
    // appears once.
    for (int k = 1; k <= n + 1; ++k)
    {
      // With n = 3 a positive use takes 0.25, 0.5, 0.75, 1 and a negative one 0.75, 0.5, 0.25, 0.
      // Both follow the contour, and k = n + 1 is the end vertex in either case.
      const double ratio = static_cast<double>(positive ? k : n + 1 - k) / (n + 1);
      const double abscissa = std::clamp(ratio * length, 0.0, length);
      // Works on a copy, so that the start vertex keeps its own point while the sample is moved
      // along the curve.
      VyrQel2DPointOnSupport point(*start->GetPointOnSupport());
      curve->LocatePoint(&point, abscissa, nullptr);
      // On the use's own face: a point of an edge between two faces may otherwise be found on the
      // other one, and the move would then run down that face instead of inside the contour.
      VyrQelTopEdgeUse* local = nullptr;
      double localAbscissa = 0.0;
      const VyrQelTopFace* face = use->GetFace(abscissa, local, localAbscissa);
      if (VyrQelTessFace* tessFace = face ? face->GetTessFace() : nullptr)
        point.LocateOnSupport(tessFace, 0, 0, nullptr);
      else
        point.LocateOnSupport(nullptr, 0);
      VyrMathVector direction;
      use->GetMatDirOnTess(abscissa, step, direction.Data(), nullptr);
      double distance = offset;
      if (k == n + 1)
      {
        const double nextLength = nextEdge->GetLengthOnTess();
        VyrMathVector nextDirection;
        // The next use is read at its own start, which is the far end of its edge when it runs
        // backwards.
        next->GetMatDirOnTess(next->IsPositive() > 0 ? 0.0 : nextLength, kMatDirStepRatio * nextLength,
                              nextDirection.Data(), nullptr);
        // The sum of the two directions points between them, so the corner moves away from both
        // edges. When they cancel out, the sum is too short to be normalized and is left as it is.
        direction += nextDirection;
        if (direction.Norm() > kCornerDirectionMinNorm)
          direction.Normalize();
        distance = CornerDistance(*end, edge, nextEdge, offset);
      }
      point.Displace(direction.Data(), distance, nullptr, VyrQelPointOnSupport::Straight);
      moved.emplace_back(point.GetCoordinates());
    }
  }

  double length = 0.0;
  for (std::size_t i = 0; i < moved.size(); ++i)
    length += (moved[(i + 1) % moved.size()] - moved[i]).Norm();
  return length;
}
