#include "VyrQelTop2DHoleProperties.h"

#include "VyrHandOut.h"
#include "VyrMallocPtr.h"
#include "VyrMathPoint.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopKeyReservation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

// The sides of a contour: its edges partitioned into straight and curved ones, chained into sides,
// cut where the tangency breaks or the curvature reverses, ordered along the contour.

namespace
{
constexpr double kLineRadius = 1e10;       // the radius a line record keeps at most
constexpr double kRadiusCap = 8.988465674311579e307;  // half the largest double
constexpr double kHybridRatio = 1000.0;
constexpr double kCountedRadius = 500.0;   // sample radii under it may count as curvature
constexpr double kNormalTurn = 20.0;       // degrees: a face turning more along an edge
constexpr double kTurningCurve = 10.0;     // degrees: a polyline turning more is curved
constexpr double kLineAngle = 178.0;       // degrees: a straight side breaks below it
constexpr double kUnevenLineAngle = 172.0;
constexpr double kMergeNeighbourRatio = 20.0;
constexpr double kMergeLength = 0.2;       // of the scale
constexpr double kFaceFlatness = 0.001;

using Record = VyrQelTop2DHoleProperties::SideAttribute;

VyrTrace& Print() { return *VyrQelTraceServices::_Print; }

bool Negligible(double length) { return length + 1.0 == 1.0; }

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

Record* RecordOf(const VyrQelMapOfTopologicalObject& edges, const VyrQelTopEdge* edge)
{
  void* value = nullptr;
  return edges.Lookup(edge, value) >= 0 ? static_cast<Record*>(value) : nullptr;
}

// The vertex two edges share, preferring the end of the first where the second starts.
VyrQelTopVertex* CommonVertex(const VyrQelTopEdge* first, const VyrQelTopEdge* second)
{
  VyrQelTopVertex* a1 = nullptr;
  VyrQelTopVertex* b1 = nullptr;
  VyrQelTopVertex* a2 = nullptr;
  VyrQelTopVertex* b2 = nullptr;
  first->GetCurrentVertices(a1, b1);
  second->GetCurrentVertices(a2, b2);
  for (VyrQelTopVertex* vertex : {b1, a1})
    if (vertex && (vertex == a2 || vertex == b2))
      return vertex;
  return nullptr;
}

std::vector<VyrQelTopEdge*> EdgesOf(const VyrQelTopWire* wire)
{
  std::vector<VyrQelTopEdge*> edges;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
    edges.push_back(object);
  return edges;
}

void DeleteWires(VyrQelArrayOfPtr& wires)
{
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
    delete wire;
  wires.RemoveAll();
}

// Deletes every side of a working side map with its array and records.
void DeleteSides(VyrQelMapOfObject& sides)
{
  for (int i = 0; i < sides.GetCount(); ++i)
  {
    const void* key = nullptr;
    void* value = nullptr;
    if (!sides.GetElement(i, key, value))
      continue;
    delete static_cast<VyrQelTopWire*>(const_cast<void*>(key));
    if (auto* records = static_cast<VyrQelArrayOfPtr*>(value))
    {
      for (Record* record : VyrTyped<Record>(*records))
        delete record;
      delete records;
    }
  }
  sides.Reset();
}

// A wire of the edges in order; null when one does not chain.
VyrQelTopWire* WireOf(const std::vector<VyrQelTopEdge*>& edges)
{
  if (edges.empty())
    return nullptr;
  auto* wire = new VyrQelTopWire(edges.front(), static_cast<int>(edges.size()), 0);
  for (std::size_t k = 1; k < edges.size(); ++k)
    if (wire->AddEdge(edges[k], 0) != VyrQelTopWire::Added)
    {
      delete wire;
      return nullptr;
    }
  return wire;
}

// The radius of the edge's polyline at a fraction of its length, measured over the points a tenth
// of the length before and after; false when there it runs straight.
bool RadiusAtRatio(const VyrQelTopEdge* edge, double ratio, double& radius, double& keptRatio, double point[3])
{
  const double half = std::min({0.1, ratio, 1.0 - ratio});
  if (half <= 0.0)
    return false;
  double ratios[3] = {ratio - half, ratio, ratio + half};
  int count = 3;
  double* radii = nullptr;
  double* points = nullptr;
  double* ratioArray = ratios;
  const HRESULT computed = edge->ComputeRadiiFromAbs(count, ratioArray, radii, points, 0);
  const VyrMallocPtr<double[]> ownedRadii(radii);
  const VyrMallocPtr<double[]> ownedPoints(points);
  const bool found = SUCCEEDED(computed) && count == 1 && radii && points;
  if (found)
  {
    radius = radii[0];
    keptRatio = ratio;
    std::copy(points, points + 3, point);
  }
  return found;
}

struct Samples
{
  std::vector<double> radii;
  std::vector<double> ratios;
  std::vector<double> points;
  void Add(double radius, double ratio, const double* point)
  {
    radii.push_back(std::min(radius, kRadiusCap));
    ratios.push_back(ratio);
    points.insert(points.end(), point, point + 3);
  }
  std::size_t Size() const { return radii.size(); }
};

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
}  // namespace

// ---- Radii of an edge -------------------------------------------------------------------------------

HRESULT VyrQelTop2DHoleProperties::ComputeRadii(VyrQelTopEdge* edge, unsigned char& hybrid, int& count,
                                                double*& radii, double& minimum, double& maximum, double point[3])
{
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
  if (!ownSampling)
    for (const double ratio : {0.1, 0.25, 0.5, 0.75, 0.9})
    {
      double radius = 0.0;
      double kept = 0.0;
      double at[3];
      if (RadiusAtRatio(edge, ratio, radius, kept, at))
        samples.Add(radius, kept, at);
    }

  std::size_t smallest = 0;
  if (samples.Size() > 0)
    Extremes(samples, minimum, maximum, point, smallest);

  const bool atAnEnd = samples.Size() > 0 && (smallest == 0 || smallest + 1 == samples.Size());
  if (ownSampling && ((maximum > kHybridRatio * minimum && minimum < kHybridRatio) ||
                      (atAnEnd && minimum < 10000.0 && maximum > 100.0)))
  {
    double ends[2][5];  // radius, ratio, point
    for (int e = 0; e < 2; ++e)
      if (!RadiusAtRatio(edge, e == 0 ? 0.1 : 0.9, ends[e][0], ends[e][1], &ends[e][2]))
      {
        Print().TraPrint("ComputeRadiiFromAbs failed: nbAbs=%d, radius = %p\n", 0, static_cast<void*>(nullptr));
        return VYR_QEL_LOG_ERROR("ComputeRadiiFromAbs failed", E_FAIL);
      }
    Samples refined;
    refined.Add(ends[0][0], ends[0][1], &ends[0][2]);
    for (std::size_t k = 0; k < samples.Size(); ++k)
      if (samples.ratios[k] >= ends[0][1] && samples.ratios[k] <= ends[1][1])
        refined.Add(samples.radii[k], samples.ratios[k], &samples.points[3 * k]);
    refined.Add(ends[1][0], ends[1][1], &ends[1][2]);
    samples = refined;
    Extremes(samples, minimum, maximum, point, smallest);
  }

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
    if (!edge || RecordOf(edges, edge))
    {
      previousCurved = false;
      continue;
    }
    VyrQelTopEdgeUse* onGeometry = nullptr;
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
    const double geometryRadius = SUCCEEDED(onGeometry->GetParRadii(parMinimum, parMaximum, parAverage, consistent))
                                      ? std::max(std::fabs(parMinimum), std::fabs(parMaximum))
                                      : -1.0;
    int counted = 0;
    for (int k = 0; k < n; ++k)
    {
      const double r = radii[k];
      if (r >= kCountedRadius)
        continue;
      if (planeFace || geometryRadius < 0.0 || r <= 50.0)
        ++counted;
      else if (!(geometryRadius > 100.0 * r || (0.95 * geometryRadius < r && r < 1.05 * geometryRadius)))
        ++counted;
    }

    const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    bool curved = 2 * counted > n;
    if (!curved && rmin < kHybridRatio && curve)
    {
      const double tolerance = 1e-6 * _Scale;
      curved = Degrees(curve->GetTurningAngle(tolerance * tolerance)) > kTurningCurve;
    }
    int status = 0;
    if (curved && rmin * 1.15 > rmax && curve)
    {
      int segment = 0;
      curve->GetCoorOnTess(0.5 * length, segment, point);
      status |= SideStatusMidPoint;
    }
    if (curved && !convex && previousCurved && CheckConcavityOnContour(i - 1, i + 1) == -1 && previousRadius > 0.0)
      rmin = -rmin;

    bool turning = false;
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
      record = new Record{edge, std::min(kLineRadius, rmin), {point[0], point[1], point[2]}, LineSide,
                          status & ~SideStatusMidPoint, 0};
      ++nbLineEdges;
    }
    edges.Add(edge, static_cast<void*>(record));
    previousCurved = curved;
    previousRadius = rmin;
  }
  IgnoreConfusionPoints(edges);
  return S_OK;
}

void VyrQelTop2DHoleProperties::IgnoreConfusionPoints(VyrQelMapOfTopologicalObject& edges)
{
  const int count = edges.GetCount();
  int ignored = 0;
  for (int i = 0; i < count; ++i)
  {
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

int VyrQelTop2DHoleProperties::CheckConcavityOnContour(int first, int last)
{
  if (!_Contour)
    return -1;
  const int entries = _Contour->GetNumberOfComponents();
  first = std::max(first, 0);
  const int end = std::min(last + 1, entries);  // the stretch holds component last
  int count = 0;
  float* points = nullptr;
  float* abscissas = nullptr;
  const HRESULT read = _Contour->GetCoordinates(first, end, count, points, abscissas, 0);
  const VyrMallocPtr<float[]> ownedPoints(points);
  const VyrMallocPtr<float[]> ownedAbscissas(abscissas);
  return SUCCEEDED(read) && count >= 3 ? CheckTurning(count, points, false) : -1;
}

// ---- Sides ------------------------------------------------------------------------------------------

HRESULT VyrQelTop2DHoleProperties::GetArrayOfSides(SideType type, VyrQelMapOfTopologicalObject& edges,
                                                   VyrQelArrayOfPtr& wires)
{
  wires.RemoveAll();
  VyrQelListOfTopologicalObject typed;
  for (int i = 0; i < edges.GetCount(); ++i)
  {
    const VyrQelTopologicalObject* key = nullptr;
    void* value = nullptr;
    if (edges.GetElement(i, key, value) && value && static_cast<Record*>(value)->type == type)
      typed.Append(const_cast<VyrQelTopologicalObject*>(key));
  }
  if (typed.Size() == 0)
    return S_OK;
  VyrQelArrayOfPtr chains;
  const HRESULT grouped = VyrQelTopManagerAlgorithmsServices::GroupEdgesInWire(typed, chains, 0, 1);
  if (FAILED(grouped))
  {
    DeleteWires(chains);
    return grouped;
  }
  if (chains.Size() == 0)
    return E_FAIL;
  for (VyrQelTopWire* chain : VyrTyped<VyrQelTopWire>(chains))
  {
    VyrQelTopWire* current = nullptr;
    const Record* previous = nullptr;
    for (VyrQelTopEdge* edge : EdgesOf(chain))
    {
      const Record* record = RecordOf(edges, edge);
      if (!record)
        continue;
      const bool reverses = previous && previous->radius * record->radius < 0.0;
      if (current && (reverses || current->AddEdge(edge, 0) != VyrQelTopWire::Added))
      {
        wires.Append(current);
        current = nullptr;
      }
      if (!current)
        current = new VyrQelTopWire(edge, chain->GetNbEdge(), 0);
      previous = record;
    }
    if (current)
      wires.Append(current);
    delete chain;
  }
  return S_OK;
}

namespace
{
// Cuts a side into pieces at the vertices where breaks(first, second, vertex) holds; the pieces of
// a closed side join across its closing vertex when that is no break. Edges that include rejects
// are passed over. E_FAIL when two consecutive edges share no vertex, when pieces do not chain or
// when an edge was lost.
HRESULT CutSide(VyrQelTopManager* manager, const VyrQelTopWire* wire,
                const std::function<bool(VyrQelTopEdge*, VyrQelTopEdge*, VyrQelTopVertex*)>& breaks,
                const std::function<bool(VyrQelTopEdge*)>& include, unsigned contourTag, VyrQelArrayOfPtr& pieces)
{
  const std::vector<VyrQelTopEdge*> edges = EdgesOf(wire);
  const int n = static_cast<int>(edges.size());
  const bool loop = wire->IsLoop() == 1;
  std::vector<bool> breakAfter(static_cast<std::size_t>(n), false);
  {
    const VyrQelTopKeyReservation key(manager, VyrQelTopologicalDimension::Edge);
    for (VyrQelTopEdge* edge : edges)
      edge->SetCurrentKey();
    for (int k = 0; k < n; ++k)
    {
      if (k + 1 == n && !loop)
        break;
      VyrQelTopEdge* first = edges[static_cast<std::size_t>(k)];
      VyrQelTopEdge* second = edges[static_cast<std::size_t>((k + 1) % n)];
      if (first == second)
        continue;
      VyrQelTopVertex* vertex = CommonVertex(first, second);
      if (!vertex)
      {
        for (VyrQelTopEdge* edge : edges)
          edge->SetNotCurrentKey();
        return VYR_QEL_LOG_ERROR("No common vertex between edges of side", E_FAIL);
      }
      breakAfter[static_cast<std::size_t>(k)] = breaks(first, second, vertex);
    }
    for (VyrQelTopEdge* edge : edges)
      edge->SetNotCurrentKey();
  }

  // Runs of edges between breaks; on a closed side the run before the first break starts after the
  // last break, across the closing vertex, unless that vertex breaks.
  std::vector<std::vector<VyrQelTopEdge*>> runs(1);
  for (int k = 0; k < n; ++k)
  {
    VyrQelTopEdge* edge = edges[static_cast<std::size_t>(k)];
    if (include(edge))
      runs.back().push_back(edge);
    if (breakAfter[static_cast<std::size_t>(k)] && k + 1 < n)
      runs.emplace_back();
  }
  if (loop && runs.size() > 1 && !breakAfter[static_cast<std::size_t>(n - 1)])
  {
    std::vector<VyrQelTopEdge*>& last = runs.back();
    if (runs.front().empty() && last.empty())
      return VYR_QEL_LOG_ERROR("invalid configuration 2", E_FAIL);
    last.insert(last.end(), runs.front().begin(), runs.front().end());
    runs.front() = last;
    runs.pop_back();
  }
  int transferred = 0;
  for (const std::vector<VyrQelTopEdge*>& run : runs)
  {
    if (run.empty())
      continue;
    VyrQelTopWire* piece = WireOf(run);
    if (!piece)
    {
      DeleteWires(pieces);
      return VYR_QEL_LOG_ERROR("invalid configuration 1", E_FAIL);
    }
    pieces.Append(piece);
    transferred += piece->GetNbEdge();
  }
  if (transferred != n)
  {
    Print().TraPrint("CheckInternalAngleOfSide: Lost edges in hole= %u, NbEdgesBefore= %d, NbEdgesAfter= %d\n",
                     contourTag, n, transferred);
    DeleteWires(pieces);
    return VYR_QEL_LOG_ERROR("Not all edges transfered in sides array", E_FAIL);
  }
  return S_OK;
}
}  // namespace

HRESULT VyrQelTop2DHoleProperties::CheckInternalAngleOfSide(VyrQelTopWire* wire, double angle, double unevenAngle,
                                                            VyrQelArrayOfPtr& wires)
{
  wires.RemoveAll();
  if (!wire || !_Contour || !_Manager)
    return E_FAIL;
  if (wire->GetNbEdge() == 1)
  {
    wires.Append(wire->Clone(0, 0));
    return S_OK;
  }
  const unsigned tag = _Contour->GetTag();
  const auto breaks = [&](VyrQelTopEdge* first, VyrQelTopEdge* second, VyrQelTopVertex* vertex) {
    const double at = Degrees(vertex->GetAngle(first, second, -1.0, 0, 1, 0));
    const double length1 = first->GetLengthOnTess();
    const double length2 = second->GetLengthOnTess();
    double threshold = angle;
    if (Negligible(length1) || Negligible(length2))
      threshold = 0.001;
    if (std::max(length1, length2) > 20.0 * std::min(length1, length2))
      threshold = unevenAngle;
    if (!(0.0 < at && at < threshold))
      return false;
    Print().TraPrint("CheckInternalAngleOfSide: tangency discontinuity between internal edges of side for hole=%u at "
                     "vertex %u, curEdge= %u, nextEdge= %u, angle=%f\n",
                     tag, vertex->GetTag(), first->GetTag(), second->GetTag(), at);
    return true;
  };
  return CutSide(_Manager, wire, breaks, [](VyrQelTopEdge*) { return true; }, tag, wires);
}

HRESULT VyrQelTop2DHoleProperties::SplitCurvedSide(VyrQelTopWire* wire, VyrQelMapOfTopologicalObject& edges,
                                                   VyrQelArrayOfPtr& wires)
{
  wires.RemoveAll();
  if (!wire || !_Contour || !_Manager)
    return E_FAIL;
  if (wire->GetNbEdge() == 1)
  {
    wires.Append(wire->Clone(0, 0));
    return S_OK;
  }
  const unsigned tag = _Contour->GetTag();
  const auto breaks = [&](VyrQelTopEdge* first, VyrQelTopEdge* second, VyrQelTopVertex*) {
    const Record* a = RecordOf(edges, first);
    const Record* b = RecordOf(edges, second);
    if (!a || !b || a->hybrid == b->hybrid)
      return false;
    Print().TraPrint("CheckInternalAngleOfSide: Split wire Curved Mixte et wire curve standard: %u, curEdge= %u, "
                     "nextEdge= %u\n",
                     tag, first->GetTag(), second->GetTag());
    return true;
  };
  const auto include = [&](VyrQelTopEdge* edge) { return RecordOf(edges, edge) != nullptr; };
  return CutSide(_Manager, wire, breaks, include, tag, wires);
}

void VyrQelTop2DHoleProperties::TransfertSidesInMap(SideType, VyrQelArrayOfPtr& wires,
                                                    VyrQelMapOfTopologicalObject& edges, VyrQelMapOfObject& sides)
{
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(wires))
  {
    VyrQelArrayOfPtr* records = nullptr;
    for (VyrQelTopEdge* edge : EdgesOf(wire))
    {
      Record* record = RecordOf(edges, edge);
      if (!record)
        continue;
      if (!records)
      {
        records = new VyrQelArrayOfPtr();
        sides.Add(wire, static_cast<void*>(records));
      }
      records->Append(record);
    }
    if (!records)
      delete wire;
  }
  wires.RemoveAll();
}

HRESULT VyrQelTop2DHoleProperties::IdentifyLineSides(int nbLineEdges, int, VyrQelMapOfTopologicalObject& edges,
                                                     VyrQelMapOfObject& sides)
{
  DeleteSides(sides);
  if (!_Manager || !_Contour)
    return E_UNEXPECTED;
  if (nbLineEdges == 0)
    return S_OK;
  VyrQelArrayOfPtr chains;
  VYR_TRY(GetArrayOfSides(LineSide, edges, chains));
  HRESULT result = S_OK;
  for (VyrQelTopWire* chain : VyrTyped<VyrQelTopWire>(chains))
  {
    VyrQelArrayOfPtr pieces;
    if (SUCCEEDED(result))
      result = CheckInternalAngleOfSide(chain, kLineAngle, kUnevenLineAngle, pieces);
    delete chain;
    if (SUCCEEDED(result))
      TransfertSidesInMap(LineSide, pieces, edges, sides);
  }
  return result;
}

HRESULT VyrQelTop2DHoleProperties::IdentifyCurvedSides(int, int nbCurvedEdges, VyrQelMapOfTopologicalObject& edges,
                                                       VyrQelMapOfObject& sides)
{
  DeleteSides(sides);
  if (!_Manager || !_Contour)
    return E_FAIL;
  if (nbCurvedEdges == 0)
    return S_OK;
  VyrQelArrayOfPtr chains;
  VYR_TRY(GetArrayOfSides(CurvedSide, edges, chains));
  HRESULT result = S_OK;
  for (VyrQelTopWire* chain : VyrTyped<VyrQelTopWire>(chains))
  {
    VyrQelArrayOfPtr pieces;
    if (SUCCEEDED(result))
      result = SplitCurvedSide(chain, edges, pieces);
    delete chain;
    if (SUCCEEDED(result))
      TransfertSidesInMap(CurvedSide, pieces, edges, sides);
  }
  return result;
}

HRESULT VyrQelTop2DHoleProperties::SortSides(VyrQelMapOfObject& lineSides, VyrQelMapOfObject& curvedSides)
{
  RemoveMapOfSides();
  if (!_Contour || !_Manager || (lineSides.GetCount() == 0 && curvedSides.GetCount() == 0))
    return E_FAIL;
  const int expected = lineSides.GetCount() + curvedSides.GetCount();
  const auto failure = [&](const char* text) {
    Print().TraPrint("SortSides: Hole=%u, nbSides=%d, nbSides in map=%d\n", _Contour->GetTag(), expected,
                     _Sides->GetCount());
    return VYR_QEL_LOG_ERROR(text, E_FAIL);
  };
  {
    const VyrQelTopKeyReservation key(_Manager, VyrQelTopologicalDimension::Edge);
    std::vector<VyrQelTopEdge*> marked;
    const auto release = [&marked] {
      for (VyrQelTopEdge* edge : marked)
        edge->SetNotCurrentKey();
    };
    for (int i = 0; i < _Contour->GetNumberOfComponents(); ++i)
    {
      VyrQelTopEdge* edge = _Contour->GetEdgeAt(i);
      if (!edge || edge->HasCurrentKey())
        continue;
      bool found = false;
      for (VyrQelMapOfObject* map : {&lineSides, &curvedSides})
        for (int k = 0; k < map->GetCount() && !found; ++k)
        {
          const void* side = nullptr;
          void* records = nullptr;
          if (!map->GetElement(k, side, records) || static_cast<const VyrQelTopWire*>(side)->IsIn(edge) < 0)
            continue;
          found = true;
          for (VyrQelTopEdge* member : EdgesOf(static_cast<const VyrQelTopWire*>(side)))
          {
            member->SetCurrentKey();
            marked.push_back(member);
          }
          _Sides->Add(side, records);
        }
      if (!found)
      {
        release();
        return failure("Invalid structure");
      }
    }
    release();
  }
  if (_Sides->GetCount() != expected)
    return failure("Invalid number of sides in map");
  return S_OK;
}

HRESULT VyrQelTop2DHoleProperties::MergeCurveLineCurveSides()
{
  if (!_Contour || _Sides->GetCount() == 0)
    return E_FAIL;
  if (_Sides->GetCount() == 1)
    return S_OK;
  const int before = _Sides->GetCount();
  bool merged = true;
  while (merged)
  {
    merged = false;
    const int count = _Sides->GetCount();
    for (int i = 1; i <= count && count > 1; ++i)
    {
      const int previous = i == 1 ? count : i - 1;
      const int next = i == count ? 1 : i + 1;
      VyrQelArrayOfPtr* records = nullptr;
      VyrQelArrayOfPtr* previousRecords = nullptr;
      VyrQelArrayOfPtr* nextRecords = nullptr;
      VyrQelTopWire* side = SideAt(i, &records);
      VyrQelTopWire* previousSide = SideAt(previous, &previousRecords);
      VyrQelTopWire* nextSide = SideAt(next, &nextRecords);
      if (!side || !previousSide || !nextSide)
        continue;
      const SideType previousType = GetSideType(previousRecords);
      const SideType nextType = GetSideType(nextRecords);
      const bool curvedAround = (previousType == CurvedSide || previousType == MergedCurvedSide) &&
                                (nextType == CurvedSide || nextType == MergedCurvedSide);
      const double length = side->GetLength();
      if (!curvedAround || previousSide->GetLength() <= kMergeNeighbourRatio * length ||
          nextSide->GetLength() <= kMergeNeighbourRatio * length || length >= kMergeLength * _Scale)
        continue;
      Print().TraPrint("MergeSide: Hole= %u, very small line %u (%f) side between two curve side: prev= %u (%f), "
                       "next= %u (%f)\n",
                       _Contour->GetTag(), side->GetTag(), length, previousSide->GetTag(), previousSide->GetLength(),
                       nextSide->GetTag(), nextSide->GetLength());
      const bool nextIsPrevious = nextSide == previousSide;
      for (VyrQelTopEdge* edge : EdgesOf(side))
        previousSide->AddEdge(edge, 0);
      if (!nextIsPrevious)
        for (VyrQelTopEdge* edge : EdgesOf(nextSide))
          previousSide->AddEdge(edge, 0);
      previousRecords->Append(*records);
      _Sides->Remove(side);
      delete side;
      delete records;
      if (!nextIsPrevious)
      {
        previousRecords->Append(*nextRecords);
        _Sides->Remove(nextSide);
        delete nextSide;
        delete nextRecords;
      }
      for (Record* record : VyrTyped<Record>(*previousRecords))
        record->type = MergedCurvedSide;
      merged = true;
      break;
    }
  }
  if (_Sides->GetCount() == 0)
  {
    Print().TraPrint("MergeSides: Hole=%u, nbSideBefores=%d, nbSides in map=%d\n", _Contour->GetTag(), before,
                     _Sides->GetCount());
    return VYR_QEL_LOG_ERROR("Invalis number of sides in map", E_FAIL);
  }
  return S_OK;
}

HRESULT VyrQelTop2DHoleProperties::ComputeAndStoreSidesProperties()
{
  if (_Sides->GetCount() == 0)
    return E_FAIL;
  int lines = 0;
  int curves = 0;
  double lineTotal = 0.0;
  double curveTotal = 0.0;
  double lineMin = DBL_MAX;
  double lineMax = 0.0;
  double curveMin = DBL_MAX;
  double curveMax = 0.0;
  for (int i = 1; i <= _Sides->GetCount(); ++i)
  {
    VyrQelArrayOfPtr* records = nullptr;
    const VyrQelTopWire* side = SideAt(i, &records);
    if (!side || !records)
      return VYR_QEL_LOG_ERROR("Invalid side", E_FAIL);
    const double length = side->GetLength();
    const SideType type = GetSideType(records);
    if (type == LineSide)
    {
      ++lines;
      lineTotal += length;
      lineMin = std::min(lineMin, length);
      lineMax = std::max(lineMax, length);
    }
    else if (type == CurvedSide || type == MergedCurvedSide)
    {
      ++curves;
      curveTotal += length;
      curveMin = std::min(curveMin, length);
      curveMax = std::max(curveMax, length);
    }
  }
  _NbLineSides = lines;
  _NbCurvedSides = curves;
  _TotalLineLength = lineTotal;
  _TotalCurvedLength = curveTotal;
  _MinLineLength = lines > 0 ? lineMin : 0.0;
  _MaxLineLength = lines > 0 ? lineMax : 0.0;
  _MinCurvedLength = curves > 0 ? curveMin : 0.0;
  _MaxCurvedLength = curves > 0 ? curveMax : 0.0;
  return S_OK;
}

HRESULT VyrQelTop2DHoleProperties::IdentifyAllSides(double)
{
  if (!_Contour)
    return E_FAIL;
  const unsigned tag = _Contour->GetTag();
  VyrQelMapOfTopologicalObject edges;
  int nbLineEdges = 0;
  int nbCurvedEdges = 0;
  HRESULT result = PartitionEdges(nbLineEdges, nbCurvedEdges, edges);
  if (FAILED(result))
  {
    Print().TraPrint("VyrQelTop2DHoleProperties::IdentifyAllSides: Failed to partition edges for hole: %u\n", tag);
    AddStatus(HoleStatusSidesFailed);
  }
  if (_DebugMode == 1 && _Hole == 0)
    CheckMapOfEdges(1, edges);

  VyrQelMapOfObject lineSides;
  VyrQelMapOfObject curvedSides;
  const auto step = [&](const std::function<HRESULT()>& run, const char* trace) {
    if (HasStatus(HoleStatusSidesFailed))
      return;
    result = run();
    if (FAILED(result))
    {
      Print().TraPrint(trace, tag);
      AddStatus(HoleStatusSidesFailed);
    }
  };
  step([&] { return IdentifyLineSides(nbLineEdges, nbCurvedEdges, edges, lineSides); },
       "VyrQelTop2DHoleProperties::IdentifyAllSides: Failed to identify line sides for hole: %u\n");
  step([&] { return IdentifyCurvedSides(nbLineEdges, nbCurvedEdges, edges, curvedSides); },
       "VyrQelTop2DHoleProperties::IdentifyAllSides: Failed to identify curved sides for hole: %u\n");
  step([&] { return SortSides(lineSides, curvedSides); },
       "VyrQelTop2DHoleProperties::IdentifyAllSides: Failed to sort sides for hole: %u\n");

  // The records now belong to the sides. What the side map took leaves the working maps; records
  // that no side holds (after a failure) are freed, then the working maps with what they kept.
  for (VyrQelMapOfObject* working : {&lineSides, &curvedSides})
    for (int k = working->GetCount() - 1; k >= 0; --k)
    {
      const void* side = nullptr;
      void* records = nullptr;
      if (working->GetElement(k, side, records) && _Sides->Locate(side) > 0)
        working->RemoveAt(k);
    }
  const auto heldBy = [](const VyrQelMapOfObject& sides, const void* record) {
    for (int k = 0; k < sides.GetCount(); ++k)
    {
      const void* side = nullptr;
      void* records = nullptr;
      if (sides.GetElement(k, side, records) && records && static_cast<VyrQelArrayOfPtr*>(records)->Contains(record))
        return true;
    }
    return false;
  };
  for (int k = 0; k < edges.GetCount(); ++k)
  {
    const VyrQelTopologicalObject* edge = nullptr;
    void* value = nullptr;
    if (edges.GetElement(k, edge, value) && value && !heldBy(*_Sides, value) && !heldBy(lineSides, value) &&
        !heldBy(curvedSides, value))
      delete static_cast<Record*>(value);
  }
  edges.Reset();
  DeleteSides(lineSides);
  DeleteSides(curvedSides);

  step([&] { return MergeCurveLineCurveSides(); },
       "VyrQelTop2DHoleProperties::IdentifyAllSides: Failed to merge sides for hole: %u\n");
  step([&] { return ComputeAndStoreSidesProperties(); },
       "VyrQelTop2DHoleProperties::IdentifyAllSides: Failed to identify sides properties for hole: %u\n");
  if (_DebugMode == 1 && !HasStatus(HoleStatusSidesFailed))
    CheckMapOfSides(1);

  RemoveStatus(HoleStatusSidesPending);
  if (HasStatus(HoleStatusSidesFailed))
    RemoveMapOfSides();
  return result;
}

// ---- Accessors --------------------------------------------------------------------------------------

VyrQelTop2DHoleProperties::SideType VyrQelTop2DHoleProperties::GetSideType(const VyrQelArrayOfPtr* records)
{
  if (!records || records->Size() == 0 || !records->GetFirst())
    return static_cast<SideType>(0);
  return static_cast<const Record*>(records->GetFirst())->type;
}

void VyrQelTop2DHoleProperties::GetMapOfWires(VyrQelMapOfObject& wires) const
{
  for (int i = 1; i <= _Sides->GetCount(); ++i)
  {
    VyrQelArrayOfPtr* records = nullptr;
    VyrQelTopWire* side = SideAt(i, &records);
    if (!side)
      continue;
    const SideType type = GetSideType(records);
    int code = 2;
    if (type == LineSide)
      code = 1;
    else if (static_cast<const Record*>(records->GetFirst())->hybrid)
      code = 3;
    wires.Add(side, code);
  }
}

int VyrQelTop2DHoleProperties::GetMinCurveSidePosition(const VyrQelTopWire* side, const VyrQelArrayOfPtr* records,
                                                       double point[3], int mode) const
{
  point[0] = point[1] = point[2] = 0.0;
  if (!side || !records || records->Size() == 0)
    return 0;
  const Record* smallest = nullptr;
  double largest = 0.0;
  for (const Record* record : VyrTyped<const Record>(*records))
  {
    if (!record || (record->type != CurvedSide && record->type != MergedCurvedSide))
      return 0;
    if (!smallest || std::fabs(record->radius) < std::fabs(smallest->radius))
      smallest = record;
    largest = std::max(largest, std::fabs(record->radius));
  }
  std::copy(smallest->point, smallest->point + 3, point);
  if ((records->Size() == 1 && mode == 0) || (1.1 * std::fabs(smallest->radius) <= largest && mode != 1))
    return 1;
  double middle[3];
  if (SUCCEEDED(side->GetCoor(0.5 * side->GetLength(), middle)))
    std::copy(middle, middle + 3, point);
  return 1;
}

void VyrQelTop2DHoleProperties::RemoveMapOfSides()
{
  DeleteSides(*_Sides);
  _TotalLineLength = _TotalCurvedLength = 0.0;
  _MinLineLength = _MaxLineLength = _MinCurvedLength = _MaxCurvedLength = 0.0;
  _NbLineSides = _NbCurvedSides = 0;
}

void VyrQelTop2DHoleProperties::RemoveMapOfEdges(VyrQelMapOfTopologicalObject& edges)
{
  for (int k = 0; k < edges.GetCount(); ++k)
  {
    const VyrQelTopologicalObject* edge = nullptr;
    void* value = nullptr;
    if (edges.GetElement(k, edge, value))
      delete static_cast<Record*>(value);
  }
  edges.Reset();
}

// ---- Debug checks -----------------------------------------------------------------------------------

void VyrQelTop2DHoleProperties::CheckMapOfEdges(int mode, VyrQelMapOfTopologicalObject& edges)
{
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
