// The clean-up of the raw meetings of a path with the topology: false crossings at curve ends and
// false confusions go, crossings near a vertex come onto it, crossings inside confusions go, and
// what is left is sorted along the path with one record per meeting. The splits, overlaps and joins
// of confusions are in VyrQelTopCurveExplicitationConfusions.cpp.
#include "VyrQelTopCurveExplicitation.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTopCurveFilterEntry.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopExplicitationGeometry.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <numeric>
#include <vector>

namespace
{
using Geometry = VyrQelTopExplicitationGeometry;

constexpr double kVertexToleranceShare = 0.001;  // epsA: of the vertex tolerance
constexpr double kScaledEpsilon = 1e-06;         // epsD: times the scale factor
constexpr double kMinimumCosine = 0.15;          // below: the curves cross, no confusion
constexpr double kAlignedCosine = 0.99;
constexpr double kInactiveAlignedCosine = 0.9999;
constexpr double kGapRatio = 0.15;
constexpr double kShortCurveRatio = 0.1;       // of the topology size
constexpr double kLongFreeEdgeRatio = 7.0;     // of the topology size
constexpr double kFalseCrossingRatio = 0.1;    // of the intersection tolerance
constexpr double kCloseCrossingsRatio = 0.012;  // of the topology size
constexpr double kSameWayCosine = 0.999;
constexpr double kAcrossCosine = 0.1;
constexpr double kTangentStep = 0.001;
constexpr unsigned kCloseCrossingsVersion = 5;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }
}  // namespace

void VyrQelTopCurveExplicitation::ComputeConfusionDistance(FilterEntry& entry, double t0, double t1,
                                                           VyrQelTessCurve* path, double& sum)
{
  if (!entry.curve || !path)
    return;
  const double length = entry.CurveLength();
  const double low = std::clamp(std::min(t0, t1), 0.0, length);
  const double high = std::clamp(std::max(t0, t1), 0.0, length);
  sum = 0.0;
  for (int k = 0; k <= 5; ++k)
  {
    double distance = 0.0;
    Geometry::Project(path, Geometry::PointAt(entry.curve, low + k * 0.2 * (high - low)), distance);
    sum += distance;
  }
}

namespace
{
using Entry = VyrQelTopCurveExplicitation::FilterEntry;

// The state of one run of the filter: the entries, their order along the path, the vertex groups.
class IntersectionFilter
{
public:
  std::vector<Entry> entries;
  std::vector<int> order;  // indices of the entries, sorted by position along the path
  // The vertices that crossings are attached to, in the order met, each with its entries.
  std::vector<std::pair<VyrQelTopVertex*, std::vector<int>>> groups;
  int confusions = 0;

  ~IntersectionFilter()
  {
    for (Entry& entry : entries)
      Drop(entry);
  }

  static void Drop(Entry& entry)
  {
    entry.keep = false;
    if (entry.curve)
      entry.curve->Release();
    entry.curve = nullptr;
  }

  int AddEntry(const Entry& entry)
  {
    if (entry.curve)
      entry.curve->AddRef();
    entries.push_back(entry);
    return static_cast<int>(entries.size()) - 1;
  }

  void Sort()
  {
    order.resize(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](int i, int j) { return entries[i].Position() < entries[j].Position(); });
  }

  void AddToGroup(VyrQelTopVertex* vertex, int index)
  {
    for (auto& [grouped, members] : groups)
      if (grouped == vertex)
      {
        members.push_back(index);
        return;
      }
    groups.push_back({vertex, {index}});
  }
};
}  // namespace

namespace
{
constexpr double kLengthToleranceResolutions = 10.0;  // a crossing near a vertex: within this many resolutions
constexpr double kLengthToleranceRatio = 0.01;        // or this share of the topology size when smaller
constexpr double kTurningPath = std::numbers::pi / 3.0;  // a path turning more may cut a short curve's corner
constexpr double kFalseConfusionRatio = 0.01;          // of epsA: a confusion shorter is none
constexpr double kOwnerRangeWidening = 0.5;            // of the intersection tolerance, on each side
}  // namespace

// The steps of FilterIntersections, over the state they share: the tolerances of the path, the
// entries made from the records, then the passes that drop or join them, and the records rebuilt.
class VyrQelTopCurveExplicitation::FilterRun
{
public:
  FilterRun(VyrQelTopCurveExplicitation& owner, VyrQelTopVertex* start, VyrQelTopVertex* end,
            VyrQelListOfTopologicalObject& ownerFaces, const double* ownerRanges, VyrQelMapPtrToPtr& edgeFaces,
            VyrQelArrayOfPtr& intersections)
      : owner_(owner), start_(start), end_(end), ownerFaces_(ownerFaces), ownerRanges_(ownerRanges),
        edgeFaces_(edgeFaces), intersections_(intersections)
  {
  }

  HRESULT Filter()
  {
    specifications_ = owner_._Manager ? owner_._Manager->GetMeshSpecs() : nullptr;
    if (!owner_._Path || !owner_._Manager || !specifications_)
      return VYR_FAIL("the path to filter has no path, topology or specifications");
    if (!AnyRecord())
      return S_OK;
    MeasureTolerances();

    // The vertices marked here are those that a crossing comes close to without lying at them.
    owner_._Manager->SetKeyReserved(VyrQelTopologicalDimension::Vertex);
    const VyrScopeExit releaseKey([this] { owner_._Manager->SetKeyReleased(VyrQelTopologicalDimension::Vertex); });
    try
    {
      ClassifyRecords();
      for (VyrQelTessCurveInt* item : VyrTyped<VyrQelTessCurveInt>(intersections_))
        delete item;
      intersections_.RemoveAll();
      if (filter_.confusions > 0)
        VYR_TRY(SettleConfusions());
      filter_.Sort();
      KeepNearestAtVertices();
      DropCrossingsOutsideOwnerFaces();
      DropGrazingPairs();
      return HandOut();
    }
    catch (const std::bad_alloc&)
    {
      return E_OUTOFMEMORY;
    }
  }

private:
  bool AnyRecord() const
  {
    bool anyRecord = false;
    for (VyrQelTessCurveInt* tessCurveInt : VyrTyped<VyrQelTessCurveInt>(intersections_))
      if (tessCurveInt && tessCurveInt->GetNbInt() > 0)
        anyRecord = true;
    return anyRecord;
  }

  void MeasureTolerances()
  {
    topologySize_ = specifications_->GetMaxSize();
    const double resolution = specifications_->GetGeomTolerance();
    epsA_ = kVertexToleranceShare * owner_._VertexTolerance;
    lenTol_ = topologySize_ > kLengthToleranceResolutions * resolution ? kLengthToleranceResolutions * resolution
                                                                       : kLengthToleranceRatio * topologySize_;
    epsD_ = kScaledEpsilon * specifications_->GetScaleFactor();
    pathLength_ = Geometry::Length(owner_._Path);
    externalPath_ = owner_._ExternalEdge != nullptr;
    print_ = Geometry::Print();
  }

  // Classification of every record.
  void ClassifyRecords()
  {
    for (VyrQelTessCurveInt* meeting : VyrTyped<VyrQelTessCurveInt>(intersections_))
    {
      VyrQelTessCurve* first = nullptr;
      met_ = nullptr;
      void* support = nullptr;
      type_ = TessCurvePointIntersection;
      if (!meeting)
        continue;
      meeting->GetData(first, met_, support, type_);
      if (first != owner_._Path || !support)
        continue;
      object_ = static_cast<VyrQelTopologicalObject*>(support);
      objectStart_ = nullptr;
      objectEnd_ = nullptr;
      edge_ = nullptr;
      if (object_->GetDimension() == VyrQelTopologicalDimension::Edge)
      {
        edge_ = static_cast<VyrQelTopEdge*>(object_);
        edge_->GetCurrentVertices(objectStart_, objectEnd_);
        if (!objectStart_)
          continue;
      }
      else
      {
        objectStart_ = objectEnd_ = static_cast<VyrQelTopVertex*>(object_);
      }
      metLength_ = Geometry::Length(met_);
      for (int i = 1; i <= meeting->GetNbInt(); ++i)
        ClassifyMeeting(*meeting, i);
    }
  }

  void ClassifyMeeting(VyrQelTessCurveInt& meeting, int i)
  {
    Entry entry;
    entry.object = object_;
    entry.curve = met_;
    entry.type = type_;
    if (FAILED(meeting.GetInt(i, entry.a, entry.b, entry.distance, entry.orientation, entry.kind)))
      return;
    if (type_ == TessCurvePointIntersection)
      ClassifyCrossing(entry);
    else
      ClassifyConfusion(meeting, i, entry);
  }

  void ClassifyCrossing(Entry& entry)
  {
    double* a = entry.a;
    double* b = entry.b;
    VyrQelTessCurve* path = owner_._Path;
    if (externalPath_)
    {
      if (entry.kind == 2)
        entry.distance = (Geometry::PointAt(path, a[2]) - Geometry::PointAt(met_, b[2])).Norm();
      if (edge_ && !edge_->IsActive() && entry.distance > kFalseCrossingRatio * owner_._IntersectionTolerance &&
          (a[0] < epsD_ || pathLength_ - a[1] < epsD_ || b[0] < epsD_ || metLength_ - b[1] < epsD_))
      {
        if (print_)
          Print()->TraPrint("VyrQelTopCurveExplicitation::FilterIntersections : Detection fausse "
                            "intersection avec edge = %u, path [%f, %f], topo [%f, %f], dist = %f\n",
                            object_->GetTag(), a[0], a[1], b[0], b[1], entry.distance);
        return;
      }
    }
    VyrQelTopVertex* attached = nullptr;
    double alongCurve = 0.0;
    if (b[2] > metLength_ - owner_._VertexTolerance && metLength_ - b[2] < b[2])
    {
      attached = objectEnd_;
      alongCurve = metLength_ - b[2];
    }
    else if (b[2] < owner_._VertexTolerance)
    {
      attached = objectStart_;
      alongCurve = b[2];
    }
    if (attached && !(attached->GetDegree(0) > 1 && attached->IsActive() && attached->IsExternal()))
      attached = nullptr;
    entry.startSide = entry.endSide = attached;
    const int index = filter_.AddEntry(entry);
    if (attached)
    {
      filter_.AddToGroup(attached, index);
      if (alongCurve > epsD_ && alongCurve < lenTol_)
        attached->SetCurrentKey();
    }
  }

  double ChordCosine(const double* a, const double* b) const
  {
    return Geometry::Cosine(Geometry::PointAt(owner_._Path, a[1]) - Geometry::PointAt(owner_._Path, a[0]),
                            Geometry::PointAt(met_, b[1]) - Geometry::PointAt(met_, b[0]));
  }

  // A confusion: kept when the curves run together from one end of the path or curve to the other.
  void ClassifyConfusion(VyrQelTessCurveInt& meeting, int i, Entry& entry)
  {
    double* a = entry.a;
    double* b = entry.b;
    double cosine = ChordCosine(a, b);
    double pathSpan = a[1] - a[0];
    const double metSpan = b[1] - b[0];
    if (std::abs(cosine) < kMinimumCosine || pathSpan < epsA_ || metSpan < epsA_)
      return;
    if (std::abs(cosine) < kAlignedCosine && !RunsClose(entry, cosine, pathSpan, metSpan))
      return;
    if (externalPath_ && edge_ && !edge_->IsActive() && std::abs(cosine) < kInactiveAlignedCosine)
      return;

    const bool longFreeStraight = edge_ && edge_->IsFree() && meeting.IsStraight(i) &&
                                  std::max(pathSpan, metSpan) > kLongFreeEdgeRatio * topologySize_;
    if (!longFreeStraight)
    {
      const bool startAtEdgeEnd = cosine > 0.0 ? b[0] < epsA_ : b[1] > metLength_ - epsA_;
      const bool endAtEdgeEnd = cosine > 0.0 ? b[1] > metLength_ - epsA_ : b[0] < epsA_;
      const bool startSideOk = a[0] < epsA_ || startAtEdgeEnd;
      const bool endSideOk = a[1] > pathLength_ - epsA_ || endAtEdgeEnd;
      if (!startSideOk || !endSideOk)
        return;
    }

    entry.orientation = cosine < 0.0 ? -1 : 1;
    const bool atEdgeStart = b[0] < epsA_;
    const bool atEdgeEnd = b[1] > metLength_ - epsA_;
    if (entry.orientation > 0)
    {
      entry.startSide = atEdgeStart ? objectStart_ : nullptr;
      entry.endSide = atEdgeEnd ? objectEnd_ : nullptr;
    }
    else
    {
      entry.startSide = atEdgeEnd ? objectEnd_ : nullptr;
      entry.endSide = atEdgeStart ? objectStart_ : nullptr;
    }
    if (std::abs(cosine) > kAlignedCosine && !SnapToEnds(entry))
      return;
    VyrQelTopVertex* edgeAtPathStart = entry.orientation > 0 ? objectStart_ : objectEnd_;
    VyrQelTopVertex* edgeAtPathEnd = entry.orientation > 0 ? objectEnd_ : objectStart_;
    if (start_ && a[0] < epsA_ && edgeAtPathStart != start_)
      return;
    if (end_ && a[1] > pathLength_ - epsA_ && edgeAtPathEnd != end_)
      return;
    if (a[1] - a[0] < epsA_ || b[1] - b[0] < epsA_)
      return;
    owner_.ComputeConfusionDistance(entry, b[0], b[1], owner_._Path, entry.confusionDistance);
    filter_.AddEntry(entry);
    ++filter_.confusions;
  }

  // A confusion of curves not quite aligned: its path ends first corrected onto the curve's ends
  // where a turning path cuts a short curve's corner; then kept when the gap between the curves is
  // small against the shorter span.
  bool RunsClose(Entry& entry, double& cosine, double& pathSpan, double metSpan) const
  {
    double* a = entry.a;
    const double* b = entry.b;
    VyrQelTessCurve* path = owner_._Path;
    if (metLength_ < kShortCurveRatio * topologySize_ && path->GetTurningAngle(epsD_ * epsD_) > kTurningPath)
    {
      double startDistance = DBL_MAX;
      double endDistance = DBL_MAX;
      const double onStart = Geometry::Project(path, Geometry::PointAt(met_, b[0]), startDistance);
      const double onEnd = Geometry::Project(path, Geometry::PointAt(met_, b[1]), endDistance);
      bool corrected = false;
      if (startDistance < epsD_)
      {
        a[cosine > 0.0 ? 0 : 1] = onStart;
        corrected = true;
      }
      if (endDistance < epsD_)
      {
        a[cosine > 0.0 ? 1 : 0] = onEnd;
        corrected = true;
      }
      if (corrected)
      {
        pathSpan = a[1] - a[0];
        Print()->TraPrint("FilterPathIntersections : Confusion corrig\xe9" "e pour l'edge %u, cos = %f, "
                          "lpath = %f, lcurve = %f \n",
                          object_->GetTag(), cosine, pathSpan, metSpan);
        cosine = ChordCosine(a, b);
      }
    }
    if (!(std::abs(cosine) < kAlignedCosine))
      return true;
    const VyrMathVector metStart = Geometry::PointAt(met_, b[0]);
    const VyrMathVector metEnd = Geometry::PointAt(met_, b[1]);
    const VyrMathVector pathStart = Geometry::PointAt(path, a[0]);
    const VyrMathVector pathEnd = Geometry::PointAt(path, a[1]);
    const double gap = cosine > 0.0 ? std::max((metStart - pathStart).Norm(), (metEnd - pathEnd).Norm())
                                    : std::max((metStart - pathEnd).Norm(), (metEnd - pathStart).Norm());
    const double shorter = std::min(pathSpan, metSpan);
    return !(shorter <= 0.0 || gap * std::abs(cosine) / shorter > kGapRatio);
  }

  // An aligned confusion: its path ends onto the vertices it reaches, its curve ends onto the path's
  // ends; false when what is left is too short to be a confusion.
  bool SnapToEnds(Entry& entry) const
  {
    double* a = entry.a;
    double* b = entry.b;
    VyrQelTessCurve* path = owner_._Path;
    double distance = 0.0;
    double coordinates[3];
    if (entry.startSide)
    {
      entry.startSide->GetCurrentCoor(coordinates);
      a[0] = Geometry::Project(path, VyrMathVector(coordinates), distance);
    }
    if (entry.endSide)
    {
      entry.endSide->GetCurrentCoor(coordinates);
      a[1] = Geometry::Project(path, VyrMathVector(coordinates), distance);
    }
    const int startSlot = entry.orientation > 0 ? 0 : 1;
    if (a[0] < epsA_)
    {
      const double onEdge = Geometry::Project(met_, Geometry::PointAt(path, 0.0), distance);
      if (startSlot == 0 ? onEdge < b[1] : onEdge > b[0])
        b[startSlot] = onEdge;
    }
    if (a[1] > pathLength_ - epsA_)
    {
      const double onEdge = Geometry::Project(met_, Geometry::PointAt(path, pathLength_), distance);
      if (startSlot == 0 ? onEdge > b[0] : onEdge < b[1])
        b[1 - startSlot] = onEdge;
    }
    if (std::abs(a[1] - a[0]) < kFalseConfusionRatio * epsA_)
    {
      if (print_)
        Print()->TraPrint("VyrQelTopCurveExplicitation::FilterIntersections : Detection fausse confusion "
                          "path [%f, %f], topo [%f, %f] \n",
                          a[0], a[1], b[0], b[1]);
      return false;
    }
    return true;
  }

  HRESULT SettleConfusions()
  {
    VYR_TRY(owner_.ResolveOverlappingConfusions(filter_.entries, epsA_));
    owner_.JoinTouchingConfusions(filter_.entries, epsA_);
    // Crossings inside a confusion belong to it.
    filter_.Sort();
    for (const Entry& confusion : filter_.entries)
      if (confusion.keep && confusion.IsConfusion())
        for (Entry& crossing : filter_.entries)
          if (crossing.keep && !crossing.IsConfusion() && crossing.a[2] >= confusion.a[0] - epsA_ &&
              crossing.a[2] <= confusion.a[1] + epsA_)
            IntersectionFilter::Drop(crossing);
    return S_OK;
  }

  // Several crossings at one vertex: the nearest stays.
  void KeepNearestAtVertices()
  {
    for (auto& [vertex, members] : filter_.groups)
    {
      std::vector<int> kept;
      for (int index : members)
        if (filter_.entries[index].keep && filter_.entries[index].startSide)
          kept.push_back(index);
      if (kept.size() < 2)
        continue;
      int winner = kept.front();
      for (int index : kept)
        if (filter_.entries[index].distance < filter_.entries[winner].distance)
          winner = index;
      if (vertex->HasCurrentKey())
      {
        for (int index : kept)
          if (index != winner)
            IntersectionFilter::Drop(filter_.entries[index]);
        continue;
      }
      DropExactlyAtVertex(vertex, kept);
    }
  }

  // The crossings that lie exactly at the vertex go, while more than one is left.
  void DropExactlyAtVertex(const VyrQelTopVertex* vertex, const std::vector<int>& kept)
  {
    std::size_t remaining = kept.size();
    for (int index : kept)
    {
      if (remaining <= 1)
        break;
      Entry& entry = filter_.entries[index];
      VyrQelTopVertex* objectStart = nullptr;
      VyrQelTopVertex* objectEnd = nullptr;
      if (VyrQelTopEdge* edge = entry.Edge())
        edge->GetCurrentVertices(objectStart, objectEnd);
      const double metLength = entry.CurveLength();
      const bool exactly = (vertex == objectStart && entry.b[2] < epsD_) ||
                           (vertex == objectEnd && entry.b[2] > metLength - epsD_);
      if (exactly)
      {
        IntersectionFilter::Drop(entry);
        --remaining;
      }
    }
  }

  // Crossings of an edge outside the stretch of the path that runs in the edge's faces.
  void DropCrossingsOutsideOwnerFaces()
  {
    if (ownerFaces_.Size() <= 0 || !ownerRanges_)
      return;
    for (Entry& entry : filter_.entries)
    {
      if (!entry.keep || entry.IsConfusion())
        continue;
      void* value = nullptr;
      if (edgeFaces_.Lookup(entry.object, value) < 0 || !value)
        continue;
      const double widen = kOwnerRangeWidening * owner_._IntersectionTolerance;
      bool inside = false;
      // A path that comes back into a face holds it once per passage, each with its own range.
      const auto* faces = static_cast<VyrQelListOfTopologicalObject*>(value);
      for (int k = 0; k < ownerFaces_.Size() && !inside; ++k)
      {
        if (faces->Locate(ownerFaces_.GetFastAt(k)) <= 0)
          continue;
        const double low = ownerRanges_[2 * k] - widen;
        const double high = ownerRanges_[2 * k + 1] + widen;
        inside = entry.a[2] >= low && entry.a[2] <= high;
      }
      if (!inside)
      {
        if (print_)
          Print()->TraPrint("VyrQelTopCurveExplicitation::FilterIntersections : Suppression une intersection en "
                            "dehors des abscisses limites edge = %u, abscPath = %g \n",
                            entry.object->GetTag(), entry.a[2]);
        IntersectionFilter::Drop(entry);
      }
    }
  }

  // Two crossings of one edge close together, along it: the path only grazes the edge.
  void DropGrazingPairs()
  {
    if (!(owner_._Manager->GetTopologyVersion() > kCloseCrossingsVersion && externalPath_ &&
          filter_.confusions == 0 && filter_.entries.size() >= 2))
      return;
    VyrQelTessCurve* path = owner_._Path;
    std::vector<int> kept;
    for (int index : filter_.order)
      if (filter_.entries[index].keep)
        kept.push_back(index);
    const double close = kCloseCrossingsRatio * topologySize_;
    for (std::size_t k = 0; k + 1 < kept.size(); ++k)
    {
      Entry& current = filter_.entries[kept[k]];
      const Entry& next = filter_.entries[kept[k + 1]];
      if (current.object != next.object || std::abs(current.b[2] - next.b[2]) >= close ||
          std::abs(current.a[2] - next.a[2]) >= close)
        continue;
      const VyrMathVector onEdge =
          Geometry::PointAt(current.curve, next.b[2]) - Geometry::PointAt(current.curve, current.b[2]);
      const VyrMathVector onPath = Geometry::PointAt(path, next.a[2]) - Geometry::PointAt(path, current.a[2]);
      if (Geometry::Cosine(onEdge, onPath) <= kSameWayCosine)
        continue;
      double tangent[3] = {0.0, 0.0, 0.0};
      if (FAILED(path->GetTangent(current.a[0], tangent, kTangentStep, 0)))
        continue;
      if (std::abs(Geometry::Cosine(VyrMathVector(tangent), onEdge)) >= kAcrossCosine)
        continue;
      Print()->TraPrint("VyrQelTopCurveExplicitation::FilterIntersections : Traitement de 2 intersections proches "
                        "pour l'edge : curPath  [%f, %f], nextPath [%f, %f], curTopo [%f, %f], nextTopo [%f, %f] \n",
                        current.a[0], current.a[1], next.a[0], next.a[1], current.b[0], current.b[1], next.b[0],
                        next.b[1]);
      IntersectionFilter::Drop(current);
    }
  }

  // The result, in path order.
  HRESULT HandOut()
  {
    filter_.Sort();
    for (int index : filter_.order)
    {
      const Entry& entry = filter_.entries[index];
      if (!entry.keep)
        continue;
      auto meeting = std::make_unique<VyrQelTessCurveInt>();
      VYR_TRY(meeting->Initialize(owner_._Path, entry.curve, entry.object,
                                  static_cast<TessCurveIntersectionType>(entry.type)));
      VYR_TRY(meeting->Append(entry.a[0], entry.a[1], entry.a[2], entry.b[0], entry.b[1], entry.b[2],
                              entry.distance, entry.orientation, entry.kind));
      VyrQelTessCurveInt* raw = meeting.release();
      if (FAILED(intersections_.Append(raw)))
      {
        delete raw;
        return VYR_FAIL("a filtered meeting could not be stored");
      }
    }
    return S_OK;
  }

  VyrQelTopCurveExplicitation& owner_;
  VyrQelTopVertex* start_;
  VyrQelTopVertex* end_;
  VyrQelListOfTopologicalObject& ownerFaces_;
  const double* ownerRanges_;
  VyrQelMapPtrToPtr& edgeFaces_;
  VyrQelArrayOfPtr& intersections_;

  VyrQelTopGlobalSpecifications* specifications_ = nullptr;
  double topologySize_ = 0.0;
  double epsA_ = 0.0;    // the length below which two abscissas are one
  double lenTol_ = 0.0;  // a crossing this near a vertex marks it
  double epsD_ = 0.0;    // a distance below which points coincide
  double pathLength_ = 0.0;
  bool externalPath_ = false;
  bool print_ = false;

  // The record being classified: the curve met, its object and that object's ends.
  VyrQelTessCurve* met_ = nullptr;
  TessCurveIntersectionType type_ = TessCurvePointIntersection;
  VyrQelTopologicalObject* object_ = nullptr;
  VyrQelTopVertex* objectStart_ = nullptr;
  VyrQelTopVertex* objectEnd_ = nullptr;
  VyrQelTopEdge* edge_ = nullptr;
  double metLength_ = 0.0;

  IntersectionFilter filter_;
};

HRESULT VyrQelTopCurveExplicitation::FilterIntersections(VyrQelTopVertex* start, VyrQelTopVertex* end,
                                                         VyrQelListOfTopologicalObject& ownerFaces,
                                                         const double* ownerRanges, VyrQelMapPtrToPtr& edgeFaces,
                                                         VyrQelArrayOfPtr& intersections)
{
  FilterRun run(*this, start, end, ownerFaces, ownerRanges, edgeFaces, intersections);
  return run.Filter();
}

namespace
{

}  // namespace
