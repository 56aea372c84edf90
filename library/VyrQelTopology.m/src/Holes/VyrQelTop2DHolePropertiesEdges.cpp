// The edges of a hole contour: the radii along each edge, the partition of the edges into line and
// curved ones, and the checks of the map of edges.
#include "VyrQelTop2DHoleProperties.h"

#include "VyrHandOut.h"
#include "VyrMallocPtr.h"
#include "VyrMathPoint.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace
{
constexpr double kLineRadius = 1e10;       // the radius a line record keeps at most
constexpr double kRadiusCap = 8.988465674311579e307;  // half the largest double
constexpr double kHybridRatio = 1000.0;
constexpr double kCountedRadius = 500.0;   // sample radii under it may count as curvature
constexpr double kNormalTurn = 20.0;       // degrees: a face turning more along an edge
constexpr double kTurningCurve = 10.0;     // degrees: a polyline turning more is curved
constexpr double kFaceFlatness = 0.001;

using Record = VyrQelTop2DHoleProperties::SideAttribute;

VyrTrace& Print() { return *VyrQelTraceServices::_Print; }

// True for a length so small that adding it to 1.0 changes nothing, about 1e-16 or less.
bool Negligible(double length) { return length + 1.0 == 1.0; }

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Null means the edge is not in the map yet, which PartitionEdges uses to recognise an edge it has
// already treated.
Record* RecordOf(const VyrQelMapOfTopologicalObject& edges, const VyrQelTopEdge* edge)
{
  void* value = nullptr;
  return edges.Lookup(edge, value) >= 0 ? static_cast<Record*>(value) : nullptr;
}

// Three parallel arrays: sample k has one radius, one fraction of the length, and the coordinates
// 3k to 3k + 2.
struct Samples
{
  std::vector<double> radii;
  std::vector<double> ratios;
  std::vector<double> points;
  void Add(double radius, double ratio, const double* point)
  {
    // The cap turns an infinite radius, as a straight stretch may give, into a finite number.
    radii.push_back(std::min(radius, kRadiusCap));
    ratios.push_back(ratio);
    points.insert(points.end(), point, point + 3);
  }
  std::size_t Size() const { return radii.size(); }
};

// Finds the smallest and largest radius, with the place of the smallest. On a tie the first sample
// wins. Without samples the point is left as it was and the extremes stay at DBL_MAX and -1.
void Extremes(const Samples& samples, double& minimum, double& maximum, double point[3], std::size_t& at)
{
  minimum = DBL_MAX;
  maximum = -1.0;
  at = 0;
  for (std::size_t k = 0; k < samples.Size(); ++k)
  {
    if (samples.radii[k] < minimum)
    {
      minimum = samples.radii[k];
      at = k;
      std::copy(&samples.points[3 * k], &samples.points[3 * k] + 3, point);
    }
    maximum = std::max(maximum, samples.radii[k]);
  }
}

// The radii of the edge at fractions of its length, with the fractions the edge kept and the points
// it measured them at; false when the edge gives none.
bool RadiiAtRatios(const VyrQelTopEdge* edge, std::vector<double> ratios, Samples& samples)
{
  // The fractions come in by value because the edge receives a writable pointer to them and may
  // change both them and their count.
  int count = static_cast<int>(ratios.size());
  double* radii = nullptr;
  double* points = nullptr;
  double* kept = ratios.data();
  const HRESULT computed = edge->ComputeRadiiFromAbs(count, kept, radii, points, 0);
  // The arrays are wrapped before the result is tested, so they are freed on the failure path as
  // well.
  const VyrMallocPtr<double[]> ownedRadii(radii);
  const VyrMallocPtr<double[]> ownedPoints(points);
  if (FAILED(computed) || count < 1 || !radii || !points)
    return false;
  for (int k = 0; k < count; ++k)
    samples.Add(radii[k], kept[k], points + 3 * k);
  return true;
}
}  // namespace

// ---- Radii of an edge -------------------------------------------------------------------------------

HRESULT VyrQelTop2DHoleProperties::ComputeRadii(VyrQelTopEdge* edge, unsigned char& hybrid, int& count,
                                                double*& radii, double& minimum, double& maximum, double point[3])
{
  // Samples the radii, falls back on five fixed fractions when the edge gives too few, and trims
  // the ends when they look unreliable. The caller receives the radii in an array it must free,
  // their extremes, and the point of the smallest radius.
  hybrid = 0;
  count = 0;
  radii = nullptr;
  minimum = DBL_MAX;
  maximum = -1.0;
  if (!edge)
    return E_FAIL;
  // Without samples the characteristic point is the middle of the edge.
  point[0] = point[1] = point[2] = 0.0;
  if (const VyrQelTessCurve* curve = edge->GetCurveOnSupport())
  {
    int segment = 0;
    curve->GetCoorOnTess(0.5 * edge->GetLengthOnTess(), segment, point);
  }

  int n = 0;
  double* sampleRadii = nullptr;
  double* sampleRatios = nullptr;
  double* samplePoints = nullptr;
  const HRESULT computed = edge->ComputeRadii(n, sampleRadii, sampleRatios, samplePoints, 0);
  const VyrMallocPtr<double[]> ownedRadii(sampleRadii);
  const VyrMallocPtr<double[]> ownedRatios(sampleRatios);
  const VyrMallocPtr<double[]> ownedPoints(samplePoints);
  if (FAILED(computed))
  {
    Print().TraPrint("Failed to compute radii on edge : %u\n", edge->GetTag());
    return VYR_QEL_LOG_ERROR("Failed to compute radii on edge", E_FAIL);
  }
  Samples samples;
  const bool ownSampling = n >= 5;
  if (ownSampling)
    for (int k = 0; k < n; ++k)
      samples.Add(sampleRadii[k], sampleRatios[k], samplePoints + 3 * k);
  // With fewer than five samples of its own, the edge is measured again at five fractions. If that
  // fails too, the extremes keep their starting values and the point stays at mid-length.
  if (!ownSampling)
    RadiiAtRatios(edge, {0.1, 0.25, 0.5, 0.75, 0.9}, samples);

  std::size_t smallest = 0;
  if (samples.Size() > 0)
    Extremes(samples, minimum, maximum, point, smallest);

  const bool atAnEnd = samples.Size() > 0 && (smallest == 0 || smallest + 1 == samples.Size());
  // Samples are trimmed when the radii spread widely, or when the smallest sits at an end. For
  // radii 0.5, 800, 800, 800, 800 the spread test holds, as 800 exceeds 500. If the radius at a
  // tenth of the length is 800, the minimum becomes 800 and the edge is no longer hybrid.
  if (ownSampling && ((maximum > kHybridRatio * minimum && minimum < kHybridRatio) ||
                      (atAnEnd && minimum < 10000.0 && maximum > 100.0)))
  {
    // The radii at a tenth and nine tenths of the length, with the samples between them.
    Samples ends;
    if (!RadiiAtRatios(edge, {0.1, 0.9}, ends))
    {
      Print().TraPrint("ComputeRadiiFromAbs failed: nbAbs=%d, radius = %p\n", 0, static_cast<void*>(nullptr));
      return VYR_QEL_LOG_ERROR("ComputeRadiiFromAbs failed", E_FAIL);
    }
    // If the edge kept a single fraction, last is 0 and that sample is both ends, so it is added
    // only once.
    const std::size_t last = ends.Size() - 1;
    Samples refined;
    refined.Add(ends.radii[0], ends.ratios[0], &ends.points[0]);
    for (std::size_t k = 0; k < samples.Size(); ++k)
      if (samples.ratios[k] >= ends.ratios[0] && samples.ratios[k] <= ends.ratios[last])
        refined.Add(samples.radii[k], samples.ratios[k], &samples.points[3 * k]);
    if (last > 0)
      refined.Add(ends.radii[last], ends.ratios[last], &ends.points[3 * last]);
    samples = refined;
    // The point has to follow the new minimum, since the earlier one may belong to a sample that
    // was just removed.
    Extremes(samples, minimum, maximum, point, smallest);
  }

  // This test runs after the trimming, so a tight radius confined to the outer tenths does not
  // make the edge hybrid. Without samples it is false.
  if (maximum > kHybridRatio * minimum && minimum < kHybridRatio)
  {
    hybrid = 1;
    Print().TraPrint("PartitionEdges: Hybrid edge: Ratio MinMax curvature: %e ( %e/%e ) for edge= %u\n",
                     maximum / minimum, maximum, minimum, edge->GetTag());
  }
  return VyrHandOut(samples.radii, radii, count);
}

// ---- Partition of the edges -------------------------------------------------------------------------

HRESULT VyrQelTop2DHoleProperties::PartitionEdges(int& nbLineEdges, int& nbCurvedEdges,
                                                  VyrQelMapOfTopologicalObject& edges)
{
  // Gives each distinct edge of the contour one record, filed in the map as line or curved. On
  // failure the map is emptied, so a caller never sees a partial partition.
  RemoveMapOfEdges(edges);
  nbLineEdges = nbCurvedEdges = 0;
  if (!_Contour)
    return VYR_FAIL("the properties have no contour");
  const bool convex = IsConvex() == 1;

  bool previousCurved = false;
  double previousRadius = 1.0;
  for (int i = 0; i < _Contour->GetNumberOfComponents(); ++i)
  {
    VyrQelTopEdge* edge = _Contour->GetEdgeAt(i);
    // An edge met a second time keeps its first record. It also breaks the chain to the previous
    // edge, so the next one is not tested for concavity.
    if (!edge || RecordOf(edges, edge))
    {
      previousCurved = false;
      continue;
    }
    VyrQelTopEdgeUse* onGeometry = nullptr;
    // Takes the first use that lies on a face other than the hole's own, because the surface tests
    // below need the surrounding geometry.
    for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use && !onGeometry; use = use->GetNextRadial())
      if (use->GetFace() && use->GetFace() != _HoleFace)
        onGeometry = use;
    if (!onGeometry)
    {
      Print().TraPrint("PartitionEdges: euOnGeom NULL in hole=%u\n", _Contour->GetTag());
      RemoveMapOfEdges(edges);
      return VYR_QEL_LOG_ERROR("PartitionEdges: euOnGeom NULL", E_FAIL);
    }
    const bool planeFace = onGeometry->GetFace()->IsPlane(kFaceFlatness) == 1;

    const double length = edge->GetLengthOnTess();
    // An edge without length has no radii to compute; it becomes a flat line with the largest line
    // radius.
    if (Negligible(length))
    {
      Print().TraPrint("PartitionEdges: i= %d, edge= %u, length= %f\n", i, edge->GetTag(), length);
      auto* record = new Record{edge, kLineRadius, {0.0, 0.0, 0.0}, LineSide, SideStatusFlat | SideStatusMidPoint, 0};
      edges.Add(edge, static_cast<void*>(record));
      ++nbLineEdges;
      previousCurved = false;
      previousRadius = 1.0;
      continue;
    }

    unsigned char hybrid = 0;
    int n = 0;
    double* radii = nullptr;
    double rmin = DBL_MAX;
    double rmax = -1.0;
    double point[3];
    if (FAILED(ComputeRadii(edge, hybrid, n, radii, rmin, rmax, point)))
    {
      RemoveMapOfEdges(edges);
      return VYR_FAIL("an edge's radii could not be computed");
    }
    const VyrMallocPtr<double[]> ownedRadii(radii);
    double parMinimum = 0.0;
    double parMaximum = 0.0;
    double parAverage = 0.0;
    unsigned char consistent = 0;
    // The larger of the two surface radii in magnitude, or -1 when the surface gives none.
    const double geometryRadius = SUCCEEDED(onGeometry->GetParRadii(parMinimum, parMaximum, parAverage, consistent))
                                      ? std::max(std::fabs(parMinimum), std::fabs(parMaximum))
                                      : -1.0;
    int counted = 0;
    for (int k = 0; k < n; ++k)
    {
      const double r = radii[k];
      if (r >= kCountedRadius)
        continue;
      // On a curved face, a sample above 50 that merely follows the surface is not curvature of
      // the edge. With a surface radius of 200, a sample of 195 lies between 190 and 210 and is
      // left out, while 300 is counted. A surface radius over a hundred times the sample also
      // excludes it.
      if (planeFace || geometryRadius < 0.0 || r <= 50.0)
        ++counted;
      else if (!(geometryRadius > 100.0 * r || (0.95 * geometryRadius < r && r < 1.05 * geometryRadius)))
        ++counted;
    }

    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    // A strict majority is needed: 3 samples of 5 make the edge curved, 2 of 4 do not.
    bool curved = 2 * counted > n;
    // Second chance for an edge whose samples did not win: a moderate smallest radius together
    // with a polyline that really turns. The tolerance is passed squared.
    if (!curved && rmin < kHybridRatio && curve)
    {
      const double tolerance = 1e-6 * _Scale;
      curved = Degrees(curve->GetTurningAngle(tolerance * tolerance)) > kTurningCurve;
    }
    int status = 0;
    // A nearly constant radius, such as 10 to 11, moves the point to mid-length.
    // ComputeCornersFromSides looks for this status to recognise a regular arc. The test has to
    // precede the sign change below, as a negative rmin would fail it.
    if (curved && rmin * 1.15 > rmax && curve)
    {
      int segment = 0;
      curve->GetCoorOnTess(0.5 * length, segment, point);
      status |= SideStatusMidPoint;
    }
    // The sign marks a change of curvature against the previous curved edge, and readers of the
    // size take the absolute value. After a negative edge the next one stays positive.
    // previousCurved is false for the first component, so i - 1 is not negative here.
    if (curved && !convex && previousCurved && CheckConcavityOnContour(i - 1, i + 1) == -1 && previousRadius > 0.0)
      rmin = -rmin;

    bool turning = false;
    // Compares the surface normals at both ends of the edge. If either is unavailable the edge
    // counts as flat, as it does on a planar face.
    if (!planeFace)
    {
      double start[3];
      double end[3];
      if (SUCCEEDED(onGeometry->GetNormalOnGeom(0.0, start, nullptr)) &&
          SUCCEEDED(onGeometry->GetNormalOnGeom(1.0, end, nullptr)))
      {
        const double dot = start[0] * end[0] + start[1] * end[1] + start[2] * end[2];
        const double norms = std::sqrt((start[0] * start[0] + start[1] * start[1] + start[2] * start[2]) *
                                       (end[0] * end[0] + end[1] * end[1] + end[2] * end[2]));
        turning = norms > 0.0 && Degrees(std::acos(std::clamp(dot / norms, -1.0, 1.0))) > kNormalTurn;
      }
    }
    status |= turning ? SideStatusTurning : SideStatusFlat;

    Record* record = nullptr;
    if (curved)
    {
      record = new Record{edge, rmin, {point[0], point[1], point[2]}, CurvedSide, status, hybrid};
      ++nbCurvedEdges;
    }
    else
    {
      // The bound brings an edge without samples, whose minimum is still DBL_MAX, down to the
      // common line radius.
      record = new Record{edge, std::min(kLineRadius, rmin), {point[0], point[1], point[2]}, LineSide,
                          status & ~SideStatusMidPoint, 0};
      ++nbLineEdges;
    }
    edges.Add(edge, static_cast<void*>(record));
    previousCurved = curved;
    previousRadius = rmin;
  }
  // Runs last because it compares neighbouring records and needs all of them in the map.
  IgnoreConfusionPoints(edges);
  return S_OK;
}

// When two neighbouring records lie at the same point, flags one as ignored so that it gives no
// corner. The record itself stays in the map.
void VyrQelTop2DHoleProperties::IgnoreConfusionPoints(VyrQelMapOfTopologicalObject& edges)
{
  const int count = edges.GetCount();
  int ignored = 0;
  for (int i = 0; i < count; ++i)
  {
    // The last record is compared with the first. A map with one entry pairs it with itself and is
    // skipped below.
    const int next = (i + 1) % count;
    const VyrQelTopologicalObject* currentKey = nullptr;
    const VyrQelTopologicalObject* nextKey = nullptr;
    void* currentValue = nullptr;
    void* nextValue = nullptr;
    if (!edges.GetElement(i, currentKey, currentValue) || !edges.GetElement(next, nextKey, nextValue))
      continue;
    auto* current = static_cast<Record*>(currentValue);
    auto* following = static_cast<Record*>(nextValue);
    if (!current || !following || current == following)
      continue;
    const double distance = VyrMathPoint(current->point).DistanceTo(following->point);
    if (distance >= 1e-8 * _Scale)
      continue;
    // The tighter curve is kept: for radii 5 and -8 the second is dropped. On a tie the current
    // record is dropped.
    Record* dropped = std::fabs(following->radius) > std::fabs(current->radius) ? following : current;
    AddSideStatus(dropped, SideStatusIgnored);
    ++ignored;
    Print().TraPrint("IgnoreConfusionPoints: Hole= %u, nbEdges=%d, i= %d, curEdge= %u, iposNext= %d, nexEdge= %u, "
                     "curRadius= %f, nextRadius= %f, dist=%f\n",
                     _Contour ? _Contour->GetTag() : 0U, count, i, current->edge ? current->edge->GetTag() : 0U, next,
                     following->edge ? following->edge->GetTag() : 0U, current->radius, following->radius, distance);
  }
  Print().TraPrint("IgnoreConfusionPoints: Number of ignore points: %d\n", ignored);
}

// Returns the turning found by CheckTurning on a stretch of the contour, or -1 when there is
// nothing to judge.
int VyrQelTop2DHoleProperties::CheckConcavityOnContour(int first, int last)
{
  if (!_Contour)
    return -1;
  const int entries = _Contour->GetNumberOfComponents();
  // The stretch holds components first to last - 1: for (i - 1, i + 1), edge i and the edge before
  // it, so that only the turning across their junction counts.
  first = std::max(first, 0);
  // The range is clamped to the contour and does not wrap round to its first component.
  last = std::min(last, entries);
  int count = 0;
  float* points = nullptr;
  float* abscissas = nullptr;
  const HRESULT read = _Contour->GetCoordinates(first, last, count, points, abscissas, 0);
  const VyrMallocPtr<float[]> ownedPoints(points);
  const VyrMallocPtr<float[]> ownedAbscissas(abscissas);
  // A turn needs at least three points; fewer, or a failed read, give -1, the same value that
  // PartitionEdges takes as a change of curvature.
  return SUCCEEDED(read) && count >= 3 ? CheckTurning(count, points, false) : -1;
}

// ---- Debug checks -----------------------------------------------------------------------------------

void VyrQelTop2DHoleProperties::CheckMapOfEdges(int mode, VyrQelMapOfTopologicalObject& edges)
{
  // Reports on the curved records without changing them; mode is only printed, to tell the calls
  // apart.
  const unsigned tag = _Contour ? _Contour->GetTag() : 0U;
  const int count = edges.GetCount();
  Print().TraPrint(">>>>>>>>>>>>>>>>>>>> begin CheckMapOfEdges for hole:%u Number= %d\n", tag, mode);
  std::vector<const Record*> curved;
  std::vector<int> positions;
  for (int k = 0; k < count; ++k)
  {
    const VyrQelTopologicalObject* edge = nullptr;
    void* value = nullptr;
    const auto* record = edges.GetElement(k, edge, value) ? static_cast<const Record*>(value) : nullptr;
    // The map positions are kept beside the records, because the messages must give places in the
    // map and not in this shorter list.
    if (record && (record->type == CurvedSide || record->type == MergedCurvedSide) &&
        !HasSideStatus(record, SideStatusIgnored))
    {
      curved.push_back(record);
      positions.push_back(k);
    }
  }
  int confused = 0;
  for (std::size_t i = 0; i < curved.size(); ++i)
    for (std::size_t j = i + 1; j < curved.size(); ++j)
    {
      const Record* a = curved[i];
      const Record* b = curved[j];
      const unsigned ea = a->edge ? a->edge->GetTag() : 0U;
      const unsigned eb = b->edge ? b->edge->GetTag() : 0U;
      // Opposite signs are reported only for records next to each other in this list, so line
      // edges lying between them are passed over. Confusion is tested for all pairs.
      if (j == i + 1 && a->radius * b->radius < 0.0)
        Print().TraPrint("CheckMapOfEdges: Hole: %u, nbEdges = %d, curvature inversion:  i= %d, edgei= %u, j= %d, "
                         "edgej= %u, radiusi= %f, radiusj= %f\n",
                         tag, count, positions[i], ea, positions[j], eb, a->radius, b->radius);
      const double distance = VyrMathPoint(a->point).DistanceTo(b->point);
      if (distance < 1e-6)
      {
        ++confused;
        Print().TraPrint("CheckMapOfEdges: Hole: %u, nbEdges = %d, confusion i = %d, edgei=%u, j= %d, edgej=%u, "
                         "radiusi=%f, radiusj=%f, dist=%f\n",
                         tag, count, positions[i], ea, positions[j], eb, a->radius, b->radius, distance);
      }
    }
  if (confused > 0)
    VYR_QEL_LOG_ERROR("points confused", E_FAIL);
}

void VyrQelTop2DHoleProperties::CheckMapOfSides(int)
{
  // Compares the first record of each side with those of the others. It stops at the first side
  // that is missing or has no records, before any comparison is made.
  std::vector<const Record*> firsts;
  for (int i = 1; i <= _Sides->GetCount(); ++i)
  {
    VyrQelArrayOfPtr* records = nullptr;
    if (!SideAt(i, &records) || !records || records->Size() == 0)
    {
      VYR_QEL_LOG_ERROR("Invalid side", E_FAIL);
      return;
    }
    firsts.push_back(static_cast<const Record*>(records->GetFirst()));
  }
  int confused = 0;
  for (std::size_t i = 0; i < firsts.size(); ++i)
    for (std::size_t j = i + 1; j < firsts.size(); ++j)
      if (VyrMathPoint(firsts[i]->point).DistanceTo(firsts[j]->point) < 1e-6)
        ++confused;
  Print().TraPrint("CheckMapOfSides: Number of confused points: %d\n", confused);
  if (confused > 0)
    VYR_QEL_LOG_ERROR("points confused", E_FAIL);
}
