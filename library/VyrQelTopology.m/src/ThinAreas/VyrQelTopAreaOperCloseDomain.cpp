// The close-domain operator: its candidates and metric, and the treatments of Execute (the
// isolated edge, the vertex of two edges merged away or closed, the vertex of more edges snapped to
// a facing vertex or split onto the facing edge).
#include "VyrQelTopAreaOperCloseDomain.h"

#include "VyrIQelStSpec.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMapOfObject.h"
#include "VyrQelMath.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopCloseDomainProximity.h"
#include "VyrQelTopCloseDomainServices.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
using Services = VyrQelTopCloseDomainServices;

constexpr int kMapSize = 192;
constexpr int kMapGrowth = 100;
constexpr std::uint32_t kVertexDoubleBit = 0x1000;
constexpr double kShortRatio = 1.01;          // of the minimum size
constexpr double kFoldedLimitRatio = 1.1;      // of the minimum size, the reach of a two-edge vertex
constexpr double kSnapRatio = 0.1;             // of the minimum size: a facing end this near is taken
constexpr double kSplitReachRatio = 0.25;      // of the minimum size: nearer, a junction is split
constexpr double kInvisibleRatio = 0.1;        // of the minimum size
constexpr double kCreateTolerance = 0.001;     // of the mesh size
constexpr double kIsolatedLengthRatio = 5.0;   // of the mesh size: a longer isolated edge stays
constexpr double kSquareLow = 70.0;            // degrees: an end faces its boundary squarely
constexpr double kSquareHigh = 110.0;
constexpr double kFacingLow = 0.98;            // of the edge's length: the ends face each other
constexpr double kFacingHigh = 1.02;
constexpr double kFoldedFaces = 80.0;          // degrees between faces: a sharper edge stays
constexpr double kLayerDepthRatio = 0.01;      // of the band: shallower, nothing is trimmed
constexpr double kClosedToVertexRatio = 0.001;  // of the scale factor
constexpr double kSharpDistanceRatio = 0.66;   // of the minimum size
constexpr double kSharpFaces = 30.0;           // degrees between the faces at a vertex
constexpr double kMergeAngle = 60.0;           // degrees between the two edges of a vertex
constexpr double kFoldedEdgeRatio = 3.0;       // of the minimum size
constexpr double kFoldedCosine = -0.7;
constexpr double kTangencyFloor = 1e-8;

// The angle at the vertex between its first two edges in degrees, as the vertex gives it: -1 when
// it cannot be measured, 0 when both edges leave the vertex in the same direction.
double AngleAt(const VyrQelTopVertex* vertex, VyrQelTopEdge* first, VyrQelTopEdge* second)
{
  // Only a positive angle is converted, so the -1 of a failed measure reaches the callers as -1
  // and not as about -57.3 degrees.
  const double angle = vertex->GetAngle(first, second, -1.0, 0, 0, 0);
  return angle > 0.0 ? Services::Degrees(angle) : angle;
}

// The angle in degrees between a tangent at an end and the way from that end to the point of the
// facing edge at abscissa, folded above pi; -1 when the facing edge has no curve.
double GetAngleBetweenTangentAndPoint(const VyrQelTopVertex* end, const double* tangent, const VyrQelTopEdge* facing,
                                      double abscissa)
{
  VyrQelTessCurve* curve = facing ? facing->GetCurveOnSupport() : nullptr;
  // The -1 lies outside the 70 to 110 degree window of the isolated-edge test, so an end that
  // cannot be measured never counts as facing its boundary squarely.
  if (!curve)
    return -1.0;
  double q[3];
  int segment = 0;
  curve->GetCoorOnTess(abscissa, segment, q);
  double p[3];
  end->GetCurrentCoor(p);
  const VyrMathVector way(q[0] - p[0], q[1] - p[1], q[2] - p[2]);
  const VyrMathVector along(tangent);
  // When the facing point lies on the end itself, or the tangent has no length, there is no
  // direction to measure.
  if (way.Norm() <= 0.0 || along.Norm() <= 0.0)
    return -1.0;
  return Services::Degrees(along.GetAngleTo(way));
}

// Whether every current edge of the contour is an edge of the vertex.
bool ContourMadeOfEdgesOf(VyrQelTopDomainContour* contour, const VyrQelTopVertex* vertex)
{
  // One edge away from the vertex is enough for false. A contour without any current edge gives
  // true, because the loop then finds nothing against it.
  VyrQelListOfTopologicalObject edges;
  contour->GetCurrentEdges(Mask(VyrQelTopStatus::Active | VyrQelTopStatus::External), edges);
  VyrQelListOfTopologicalObject around;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, around, 0, 0);
  for (VyrQelTopologicalObject* edge : edges)
    if (!around.Contains(edge))
      return false;
  return true;
}
}  // namespace

VyrQelTopAreaOperCloseDomain::VyrQelTopAreaOperCloseDomain() : _Edges(1), _Derivations(kMapSize, kMapGrowth) {}

VyrQelTopAreaOperCloseDomain::~VyrQelTopAreaOperCloseDomain() = default;

// Both modes must be set here before any candidate is measured, since GetMetric, Reset and Execute
// all branch on them. Degree mode 1 takes vertices with exactly one active edge; any other value
// takes vertices with two or more.
HRESULT VyrQelTopAreaOperCloseDomain::Init(VyrQelTopManagerAlgorithms* algorithms, int degreeMode, int closeMode,
                                           VyrQelHashPTab* excludedDomains, void*)
{
  _DegreeMode = static_cast<std::uint32_t>(degreeMode);
  // Degree mode 2 overrides the caller's close mode with 3. In degree mode 1 a close mode of 0
  // means that both ends of the edge must be loose.
  _CloseMode = degreeMode == 2 ? 3u : static_cast<std::uint32_t>(closeMode);
  _Executed = 0;
  _Derivations.Initialize(kMapSize, kMapGrowth);
  return VyrQelTopSimplificationOperator::Init(algorithms, excludedDomains);
}

VyrQelTopologicalObject* VyrQelTopAreaOperCloseDomain::GetCurrentObject() const { return _Vertex; }

int VyrQelTopAreaOperCloseDomain::GetSuppressedCount(int kind) const
{
  // Kinds run from 1 to 3 and are shifted to the indices 0 to 2; any other kind reads as zero
  // instead of running off the array.
  return kind >= 1 && kind <= 3 ? static_cast<int>(_Suppressed[kind - 1]) : 0;
}

VyrQelTopEdge* VyrQelTopAreaOperCloseDomain::FirstEdge() const
{
  return _Edges.Size() > 0 ? Services::EdgeAt(_Edges, 0) : nullptr;
}

// Gives the generation of a vertex: 0 for one that Execute met on its own, one more for each step
// of derivation, and -1 for a null or unregistered vertex.
int VyrQelTopAreaOperCloseDomain::DerivationOf(VyrQelTopVertex* vertex) const
{
  int count = -1;
  return vertex && _Derivations.Lookup(vertex, count) >= 0 ? count : -1;
}

// Registers a vertex one generation below the bound vertex. With _Vertex at 0 the child gets 1,
// and a child derived in turn from that one gets 2. If _Vertex is not registered, -1 + 1 gives the
// child 0.
void VyrQelTopAreaOperCloseDomain::Derive(VyrQelTopVertex* child)
{
  if (!child)
    return;
  const int count = DerivationOf(_Vertex) + 1;
  // A child that is already registered takes the count from its latest parent, even when that
  // count is lower than the one it had.
  if (_Derivations.Find(child) >= 0)
    _Derivations.ModifyValue(child, count);
  else
    _Derivations.Add(child, count);
}

void VyrQelTopAreaOperCloseDomain::RefreshEdges()
{
  if (_Vertex)
    Services::ActiveEdgesOf(_Vertex, _Edges);
}

// With record set, the impacted list given to Reset is handed on; without it a null list is
// passed. The isolated-edge treatments remove their edge without recording it.
HRESULT VyrQelTopAreaOperCloseDomain::Inactivate(VyrQelTopEdge* edge, bool record)
{
  return InactivateEdge(edge, record ? _Impacted : nullptr);
}

HRESULT VyrQelTopAreaOperCloseDomain::Inactivate(VyrQelTopVertex* vertex, bool record)
{
  // The base operation asks for an edge variable; its value is dropped here, so callers that need
  // the remaining edges must read them again from a vertex.
  VyrQelTopEdge* wire = nullptr;
  return InactivateVertex(vertex, wire, record ? _Impacted : nullptr);
}

// The metric is the length of the longest active edge at the vertex, and -1 marks an object that
// is no candidate. The conditions mirror those of Reset closely, so a change to one usually needs
// the same change in the other. The call refills the shared _WorkList, so nothing held there
// survives it.
double VyrQelTopAreaOperCloseDomain::GetMetric(VyrQelTopologicalObject* object)
{
  if (!object || object->GetDimension() != VyrQelTopologicalDimension::Vertex)
    return -1.0;
  auto* vertex = static_cast<VyrQelTopVertex*>(object);
  Services::ActiveEdgesOf(vertex, *_WorkList);
  const int n = _WorkList->Size();
  if (_DegreeMode == 1)
  {
    if (n != 1 || vertex->HasStatus(static_cast<int>(kVertexDoubleBit)))
      return -1.0;
    VyrQelTopEdge* edge = Services::EdgeAt(*_WorkList, 0);
    if (!edge || !edge->IsDouble())
      return -1.0;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    // An edge that closes on its own vertex has no second end to examine.
    if (!start || !end || start == end)
      return -1.0;
    // In close mode 0 the opposite end must have degree 1 as well, which leaves only edges that
    // touch nothing else at either end.
    if (_CloseMode == 0 && (start == vertex ? end : start)->GetDegree(0) != 1)
      return -1.0;
  }
  else if (n < 2)
    return -1.0;
  double longest = 0.0;
  for (VyrQelTopEdge* each : VyrTyped<VyrQelTopEdge>(*_WorkList))
  {
    if (!each)
      return -1.0;
    // With edges of length 3, 8 and 5 the metric is 8. One null entry in the list rejects the
    // whole vertex.
    longest = std::max(longest, each->GetLengthOnTess());
  }
  return longest;
}

// Succeeds even for an object that is no candidate; the caller has to look for a negative metric,
// not for a failed result.
HRESULT VyrQelTopAreaOperCloseDomain::GetMetric(VyrQelTopologicalObject* object, double& metric)
{
  metric = GetMetric(object);
  return S_OK;
}

// Binds the operator to one vertex and must succeed before Execute is called. It keeps the two
// list pointers without copying the lists, so both lists must outlive the treatment.
HRESULT VyrQelTopAreaOperCloseDomain::Reset(VyrQelTopologicalObject* object, VyrQelListOfTopologicalObject* output,
                                            VyrQelListOfTopologicalObject* candidates)
{
  // The binding is cleared before the arguments are checked, so a call refused for its arguments
  // leaves no vertex and Execute then fails at once.
  _Vertex = nullptr;
  _WorkList->RemoveAll();
  _LastAttempt = false;
  if (!object || !output || !candidates)
    return VYR_FAIL("no object, output list or candidate list is given");
  _Impacted = output;
  _Candidates = candidates;
  if (object->GetDimension() != VyrQelTopologicalDimension::Vertex)
    return VYR_FAIL("the object is not a vertex");
  output->RemoveAll();
  _Vertex = static_cast<VyrQelTopVertex*>(object);
  // The edge list has to be refreshed after the vertex is bound, because RefreshEdges reads
  // _Vertex and leaves the old list as it is when there is none.
  RefreshEdges();
  if (_DegreeMode != 1)
    return _Edges.Size() < 2 ? E_FAIL : S_OK;
  if (_Edges.Size() != 1)
    return E_FAIL;
  VyrQelTopEdge* edge = FirstEdge();
  if (!edge || edge->IsFree())
    return E_FAIL;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end || start == end)
    return E_FAIL;
  if (_CloseMode != 0)
    return S_OK;
  // In close mode 0 only an edge with two loose ends passes; in the other modes the far end may
  // belong to a junction.
  return (start == _Vertex ? end : start)->GetDegree(0) == 1 ? S_OK : E_FAIL;
}

// Reuses the candidate list stored by an earlier three-argument call, and fails while that pointer
// is null.
HRESULT VyrQelTopAreaOperCloseDomain::Reset(VyrQelTopologicalObject* object, VyrQelListOfTopologicalObject* impacted)
{
  return Reset(object, impacted, _Candidates);
}

// Chooses the treatment by the number of active edges at the bound vertex. The order matters: the
// single-edge cases return before a proximity is sought, while the two-edge and junction cases
// depend on the facing edge it yields. When no treatment applies, the result of the proximity
// search is returned.
HRESULT VyrQelTopAreaOperCloseDomain::Execute(int)
{
  if (!_Algorithms || !_Vertex)
    return VYR_FAIL("no algorithms or no vertex");
  VyrQelTopVertex* vertex = _Vertex;
  // A vertex derived in an earlier run already has its count and keeps it; only one unknown so far
  // starts at generation 0.
  if (_Derivations.Find(vertex) < 0)
    _Derivations.Add(vertex, 0);
  VyrQelTopEdge* first = FirstEdge();
  if (!first)
    return Services::LogError(__LINE__, "Invalid NULL edge");
  const int n = _Edges.Size();

  if (_DegreeMode == 1 && n == 1)
  {
    VyrQelTopVertex* a = nullptr;
    VyrQelTopVertex* b = nullptr;
    first->GetCurrentVertices(a, b);
    if (_CloseMode == 0)
    {
      ExecuteForIsolateEdge(a, b);
      return S_OK;
    }
    // When the dangling treatment declines, control goes on to the proximity search. Neither later
    // branch accepts a single edge, so the result of that search is then what the caller gets.
    if (ExecuteForDanglingVertex(first, a, b))
      return S_OK;
  }

  // The nearest boundary point; without one nothing below may use the facing edge.
  VyrQelTopCloseDomainProximity* record = nullptr;
  const HRESULT result = FindProximity(vertex, _MeshSize, record, 0);
  VyrQelTopEdge* facing = nullptr;
  VyrQelTopDomain* domain = nullptr;
  // Without a record the distance stays at the lowest double, which would pass any test of the
  // form d < limit. The branches below therefore test the facing edge before they compare the
  // distance.
  double t = std::numeric_limits<double>::max();
  double d = -std::numeric_limits<double>::max();
  if (record)
  {
    // Each rejection goes through this helper so that the record is freed before the error is
    // returned.
    const auto fail = [&record](int line, const char* text) {
      VyrQelTopCloseDomainProximity::Free(record);
      return Services::LogError(line, text);
    };
    if (!record->edge || !record->edge->IsActive())
      return fail(__LINE__, "Invalid status for edge to cut");
    if (!record->domain || !record->domain->IsActive())
      return fail(__LINE__, "Invalid domain");
    if (record->abscissa < 0.0 || record->abscissa > record->edge->GetLengthOnTess())
      return fail(__LINE__, "Invalid curvilign abscissa");
    // The four values are copied out and the record freed before any treatment starts, so the
    // treatments can return from anywhere without owning it.
    facing = record->edge;
    domain = record->domain;
    t = record->abscissa;
    d = record->distance;
    VyrQelTopCloseDomainProximity::Free(record);
  }

  if (n == 2)
  {
    VyrQelTopEdge* second = Services::EdgeAt(_Edges, 1);
    if (!second)
      return VYR_FAIL("the vertex lacks its second edge");
    const bool bothFree = first->IsFree() && second->IsFree();
    const double alpha = AngleAt(vertex, first, second);
    // Flat means nearly straight on: with a tangency limit of 10 degrees, an angle of 170 or more.
    // An angle of -1 or 0 is never flat, and a limit close to zero turns the test off.
    const bool flat = alpha > 0.0 && _MaxVertexTangencyAngle > kTangencyFloor && alpha >= 180.0 - _MaxVertexTangencyAngle;
    const bool longEnough =
        first->GetLengthOnTess() >= kShortRatio * _MinSize && second->GetLengthOnTess() >= kShortRatio * _MinSize;
    // A vertex stays if it is not flat and either has two long enough edges or touches an edge
    // that is not free. A corner of a free loop made of a single contour also stays when its angle
    // exceeds the tangency limit, even with short edges. Every other two-edge vertex is merged
    // away here.
    const bool keeps = ((longEnough || !bothFree) && !flat) ||
                       (bothFree && IsMonoContourLoop(first) && alpha > _MaxVertexTangencyAngle);
    if (!keeps)
    {
      Inactivate(vertex, true);
      return S_OK;
    }
    if (!bothFree)
    {
      if (facing)
      {
        // With a minimum size of 10 the reach is 11, or 10 when one of the edges is short and
        // folded. A boundary at 10.5 is thus treated only in the first case.
        const double limit = HasShortFoldedEdge(vertex) ? _MinSize : kFoldedLimitRatio * _MinSize;
        if (d < limit)
        {
          Services::Print(">>> Traitement Vertex de degre = 2  vertex : %u\n", vertex->GetTag());
          return TryToInactivateVertex(domain, facing, t, d);
        }
      }
      else
        Services::Print("No final proximity found for vertex : %u of degree : %d\n", vertex->GetTag(), 2);
    }
    return result;
  }

  // Without a facing edge a junction has nothing to close onto.
  if (n > 2 && facing && d < kShortRatio * _MinSize)
  {
    // From here on three distances decide. With a minimum size of 10, a junction up to 10.1 away
    // may be joined to a near end of the facing edge; without such an end it is split only below
    // 2.5, and between those two it is left as it is.
    Services::Print(">>> Traitement Vertex de degre > 2  vertex : %u of degree : %d\n", vertex->GetTag(), n);
    const double tol = kSnapRatio * _MinSize;
    const double length = facing->GetLengthOnTess();
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    facing->GetCurrentVertices(start, end);
    VyrQelTopVertex* snap = nullptr;
    if (start && end)
    {
      double r = 0.0;
      // Only the nearer end can be taken. On an edge of length 40 with a tolerance of 1, a point
      // at 39.5 takes the end vertex and one at 0.4 the start; a point at 20 takes neither.
      if (t > length / 2.0)
      {
        r = length - t;
        if (t > length - tol)
          snap = end;
      }
      else
      {
        r = t;
        if (t < tol)
          snap = start;
      }
      // An end is dropped when sliding to it costs more than twice the distance to the edge. With
      // r = 0.5 and d = 0.2 the limit is 0.4, so the edge is split at the point instead.
      if (r > 2.0 * d)
        snap = nullptr;
    }
    // An end without both statuses is not joined, and the junction can still be split below. Once
    // this branch is entered it always returns, so a refused or failed join is never followed by a
    // split.
    if (snap && snap->HasStatus(VyrQelTopStatus::Active) && snap->HasStatus(VyrQelTopStatus::External))
    {
      if (snap->GetDegree(0) < 3 || Services::Distance(vertex, snap) >= kShortRatio * _MinSize)
        return result;
      VyrQelListOfTopologicalObject contours;
      domain->GetActiveContours(contours);
      // Counts the contours made up wholly of edges around one of the two vertices. A contour
      // holding both is examined for the facing vertex only, so it counts at most once. A total of
      // exactly two leaves the pair unjoined.
      int counted = 0;
      for (VyrQelTopDomainContour* contour : VyrTyped<VyrQelTopDomainContour>(contours))
      {
        if (contour->IsVertexIn(snap) >= 0)
          counted += ContourMadeOfEdgesOf(contour, snap) ? 1 : 0;
        else if (contour->IsVertexIn(vertex) >= 0)
          counted += ContourMadeOfEdgesOf(contour, vertex) ? 1 : 0;
      }
      if (counted == 2)
        return result;
      VyrQelTopVertex* ends[2] = {vertex, snap};
      VyrQelListOfTopologicalObject created;
      if (SUCCEEDED(CreateEdgeBetweenVertices(ends, nullptr, kCreateTolerance * _MeshSize, created, _Impacted)))
        Services::Print("- VyrQelTopAreaOperCloseDomain::Execute edge is created between Vertices %u and %u  \n",
              vertex->GetTag(), snap->GetTag());
      return result;
    }
    if (d < kSplitReachRatio * _MinSize)
    {
      // Below a tenth of the minimum size the facing edge must also pass the visibility check,
      // otherwise nothing is changed and the call still succeeds.
      if (d < kInvisibleRatio * _MinSize && !CheckVisibility(domain, facing))
        return S_OK;
      const HRESULT split = Split(domain, facing, t, d);
      Services::Trace("VyrQelTopAreaOperCloseDomain::Execute _Vertex: %u of degree : %d has been splited\n", vertex->GetTag(), n);
      return split;
    }
  }
  return result;
}

// Both ends are measured before anything is altered, since the choice between removing, trimming
// and testing the edge needs the two results together. If either measure fails, the edge stays as
// it is.
HRESULT VyrQelTopAreaOperCloseDomain::ExecuteForIsolateEdge(VyrQelTopVertex* a, VyrQelTopVertex* b)
{
  if (!a || !b)
    return S_OK;
  struct End
  {
    VyrQelTopEdge* facing = nullptr;
    double abscissa = 0.0;
    double distance = 0.0;
    VyrQelTopDomain* domain = nullptr;
    VyrIQelStSpec* spec = nullptr;
    int kind = 0;
    double band = 0.0;
    bool inBand = false;
    VyrQelTopVertex* vertex = nullptr;
  };
  End ends[2];
  VyrQelTopVertex* vertices[2] = {a, b};
  for (int i = 0; i < 2; ++i)
  {
    End& end = ends[i];
    end.vertex = vertices[i];
    if (FAILED(GetProximity(vertices[i], end.facing, end.abscissa, end.distance, end.domain, end.spec, end.kind,
                            end.band)))
      return S_OK;
    // An end counts as inside the band only for a hole specification with a positive band wider
    // than the distance; at a distance equal to the band it is outside.
    end.inBand = end.spec && end.kind == VyrQelTopCloseDomainProximity::kHoleSpec && end.band > 0.0 &&
                 end.distance < end.band;
  }
  VyrQelTopEdge* edge = FirstEdge();
  // With both ends in the band of the same specification the whole edge goes. Ends in the bands of
  // two different specifications take the trimming path instead.
  if (ends[0].inBand && ends[1].inBand && ends[0].spec == ends[1].spec)
  {
    if (SUCCEEDED(Inactivate(edge, false)))
    {
      ++_Suppressed[0];
      ++_Executed;
      return S_OK;
    }
    Services::Trace("VyrQelTopAreaOperCloseDomain::ExecuteForIsolateEdge : Fail to inactivate edge : %u\n", edge->GetTag());
  }
  else if (ends[0].inBand || ends[1].inBand)
  {
    // The loop stops at the first end that is handled, because trimming replaces or removes the
    // bound edge and the values measured for the other end no longer describe it.
    for (const End& end : ends)
      if (end.inBand && TrimEdgeInLayer(end.facing, end.distance, end.band, end.vertex))
        return S_OK;
  }
  TryToSuppressIsolateEdge(ends[0].facing, ends[0].abscissa, ends[0].distance, ends[1].facing, ends[1].abscissa,
                           ends[1].distance);
  return S_OK;
}

void VyrQelTopAreaOperCloseDomain::TryToSuppressIsolateEdge(VyrQelTopEdge* facingA, double abscissaA, double distanceA,
                                                            VyrQelTopEdge* facingB, double abscissaB, double distanceB)
{
  VyrQelTopEdge* edge = FirstEdge();
  if (!edge)
    return;
  const double length = edge->GetLengthOnTess();
  // With a mesh size of 2, an isolated edge longer than 10 is kept whatever its surroundings.
  if (length > kIsolatedLengthRatio * _MeshSize)
    return;
  bool angularTest = false;
  if (!facingA)
  {
    if (!facingB)
      return;
    angularTest = true;
  }
  else if (!facingB)
    return;
  else
  {
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    edge->GetCurrentVertices(ends[0], ends[1]);
    const auto beta = [edge](VyrQelTopVertex* end, VyrQelTopEdge* facing, double abscissa) {
      double tangent[3];
      if (!end || FAILED(edge->GetTangentOnTess(end, tangent, -1.0, 0)))
        return -1.0;
      return GetAngleBetweenTangentAndPoint(end, tangent, facing, abscissa);
    };
    const double betaA = beta(ends[0], facingA, abscissaA);
    const double betaB = beta(ends[1], facingB, abscissaB);
    // Angles of 85 and 95 degrees pass; 85 and 120 do not, as both ends must face their boundary
    // squarely.
    if (betaA > kSquareLow && betaA < kSquareHigh && betaB > kSquareLow && betaB < kSquareHigh)
      angularTest = true;
    else
    {
      // The other way to qualify is that each end finds the edge itself as its nearest boundary,
      // at about the edge's own length. For a length of 10 that is a distance from 9.8 to 10.2 at
      // one end at least. The angle between the faces is not tested on this path.
      const auto facesOther = [length](double d) { return d >= kFacingLow * length && d <= kFacingHigh * length; };
      if (!(facingA == edge && facingB == edge && (facesOther(distanceA) || facesOther(distanceB))))
        return;
    }
  }
  if (angularTest)
  {
    // The edge may carry a real fold of the surface, so an angle above 80 degrees between its
    // faces keeps it.
    const double gamma = Services::Degrees(edge->GetAngleBetweenFaces());
    if (gamma > kFoldedFaces)
    {
      Services::Trace("VyrQelTopAreaOperCloseDomain::TryToSuppressIsolateEdge : Impossible to inactivate edge : %u due to "
            "angular test: angle=%f\n",
            edge->GetTag(), gamma);
      return;
    }
  }
  if (SUCCEEDED(Inactivate(edge, false)))
  {
    ++_Suppressed[0];
    ++_Executed;
  }
}

// Returns true when the end is dealt with, which includes the case where nothing had to be cut;
// false lets the caller try the other end or the suppression tests.
bool VyrQelTopAreaOperCloseDomain::TrimEdgeInLayer(VyrQelTopEdge* facing, double distance, double band,
                                                   VyrQelTopVertex* end)
{
  VyrQelTopEdge* edge = FirstEdge();
  if (!facing || distance < 0.0 || band < 0.0 || distance >= band || !edge || !end)
    return false;
  // The depth is how far the end reaches into the band: a band of 5 and a distance of 2 give 3. An
  // edge shorter than 3 is then removed whole, and a depth under 0.05 is ignored.
  const double depth = band - distance;
  if (depth > edge->GetLengthOnTess())
  {
    if (FAILED(Inactivate(edge, true)))
      Services::Trace("VyrQelTopAreaOperCloseDomain::Execute : Fail to inactivate edge : %u\n", edge->GetTag());
    return true;
  }
  if (std::fabs(depth) < kLayerDepthRatio * band)
    return true;
  // The edge is cut back from the end that reaches into the band, which need not be the bound vertex.
  VyrQelTopEdge* rest = CutEdgeNearVertex(2, edge, end, depth, nullptr, nullptr);
  if (!rest)
    return false;
  // The part left outside the band is removed too when it is shorter than the minimum size.
  if (rest->GetLengthOnTess() < _MinSize)
    Inactivate(rest, true);
  return true;
}

// Closes a two-edge vertex onto the facing edge in falling order of preference: a split towards
// the edge when the place is sharp, a merge of the vertices that lie on nearly straight edges, and
// last, outside solids, cutting away the edge pieces at the vertex. The steps above the split only
// decide which of these is allowed.
HRESULT VyrQelTopAreaOperCloseDomain::TryToInactivateVertex(VyrQelTopDomain* domain, VyrQelTopEdge* edge,
                                                            double abscissa, double distance)
{
  VyrQelTopVertex* vertex = _Vertex;
  if (!vertex || !edge || !domain || !_Algorithms || !domain->IsActive() || !Services::Usable(edge))
    return VYR_FAIL("no vertex, edge, active domain or algorithms, or the edge cannot be used");
  VyrQelTopManager* manager = _Algorithms->GetTopManager();
  if (!manager)
    return VYR_FAIL("the algorithms have no topology");
  const bool solid = manager->GetSupportDimension() == 3 || manager->GetNumberOfExternalContours() < 1;

  bool changed = false;
  // An existing end of the facing edge is preferred. Only when none is near enough is a target
  // sought by FindSplitTarget, the one place where changed can become true.
  VyrQelTopVertex* target = edge->IsClosedToVertex(abscissa, kClosedToVertexRatio * _ScaleFactor);
  if (!target)
    target = FindSplitTarget(edge, abscissa, distance, kSnapRatio * _MinSize, changed, true);

  // Being sharp speaks for a split and against a merge. With a minimum size of 10, a distance
  // under 6.6 is sharp at once; from 6.6 on, the faces at the vertex or at the target must differ
  // by more than 30 degrees.
  bool sharp = distance >= kSharpDistanceRatio * _MinSize ? AngleBetweenFacesOfVertex(vertex, domain) > kSharpFaces
                                                          : true;
  if (target && !sharp)
    sharp = AngleBetweenFacesOfVertex(target, domain) > kSharpFaces;

  VyrQelTopVertex* tested = target;
  if (target && vertex->GetDegree(0) == 2)
  {
    const double delta = Services::Distance(vertex, target);
    if (delta <= _MinSize && !sharp)
    {
      // When an edge of the vertex and the facing edge share a fillet and the target is an active
      // junction, the pair is marked sharp, so that the strip is split and the vertex not merged
      // away.
      VyrQelMapOfObject onFacing;
      _Algorithms->IsInFilletSide(edge, VyrQelTopManagerAlgorithms::MainSide, onFacing, 0, 0, 0);
      if (onFacing.Size() > 0)
        for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(_Edges))
        {
          VyrQelMapOfObject onOwn;
          _Algorithms->IsInFilletSide(object, VyrQelTopManagerAlgorithms::MainSide, onOwn, 0, 0, 0);
          if (onOwn.Size() == 0)
            continue;
          VyrQelArrayOfPtr common(0, 1);
          for (void* fillet : onOwn)
            if (onFacing.Contains(fillet))
              common.Append(fillet);
          if (common.Size() > 0 && target->IsActive() && target->GetDegree(0) > 2)
          {
            Services::Trace("Vertex degre 2 in fillet (nbFillet=%d) and split between _Vertex=%u et vtx=%u, dist=%f, "
                  "_Minsize=%f\n",
                  common.Size(), vertex->GetTag(), target->GetTag(), delta, _MinSize);
            sharp = true;
            break;
          }
        }
    }
    else if (delta > _MinSize)
    {
      // The target is too far from the vertex, so one produced by this very call is taken back; a
      // target that was there before is left alone.
      if (changed && target->IsActive())
        Inactivate(target, true);
      // A far target is no longer a merge candidate, unless the facing edge itself is beyond the
      // minimum size. In that case it is examined again and the sharp mark is cleared, which opens
      // the merge path.
      tested = nullptr;
      if (distance > _MinSize)
      {
        tested = target;
        sharp = false;
      }
    }
  }

  std::vector<VyrQelTopVertex*> merges;
  bool skipSplit = false;
  if (!sharp)
  {
    if (_Edges.Size() == 2)
    {
      // At 120 degrees the vertex can be merged, while at 30 a merge would cut off a real corner
      // and the split is taken. An angle of -1 does neither.
      const double angle = AngleAt(vertex, Services::EdgeAt(_Edges, 0), Services::EdgeAt(_Edges, 1));
      if (angle > kMergeAngle)
        merges.push_back(vertex);
      else if (angle >= 0.0 && angle < kMergeAngle)
        sharp = true;
    }
    bool straightToSplit = false;
    if (tested)
    {
      VyrQelListOfTopologicalObject edges;
      Services::ActiveEdgesOf(tested, edges);
      if (edges.Size() == 2)
      {
        const double angle = AngleAt(tested, Services::EdgeAt(edges, 0), Services::EdgeAt(edges, 1));
        // The target gets the same test, but a tight corner there only allows the split to be
        // tried; it does not withdraw a merge already noted for the vertex.
        if (angle > kMergeAngle)
          merges.push_back(tested);
        else if (angle >= 0.0 && angle < kMergeAngle)
          straightToSplit = true;
      }
    }
    skipSplit = !sharp && !straightToSplit;
  }

  if (!skipSplit)
  {
    // A two-edge vertex beyond the minimum size is not split, and this return also leaves the
    // noted merges undone.
    if (vertex->GetDegree(0) == 2 && distance > _MinSize)
      return S_OK;
    bool handled = false;
    VyrQelTopEdge* closing = TryCutAndSplit(domain, edge, abscissa, distance, target, handled);
    Services::Print(">>>>>>>>>>>>>>>> VyrQelTopAreaOperCloseDomain::TryToInactivateVertex Tenative de split : splitEdge=%d\n",
          closing ? static_cast<int>(closing->GetTag()) : 0);
    if (closing)
      return S_OK;
  }

  // Every candidate is tried even after a failure, and one success is enough. The counter goes up
  // by one for the whole treatment, not once per vertex.
  bool merged = false;
  for (VyrQelTopVertex* candidate : merges)
  {
    if (FAILED(Inactivate(candidate, true)))
      Services::Trace("Fail to inactivate vertex : %u\n", candidate->GetTag());
    else
    {
      merged = true;
      Services::Print("TryToInactivateVertex : Inactivate vertex : : %u\n", candidate->GetTag());
    }
  }
  if (merged)
  {
    ++_Executed;
    return S_OK;
  }

  if (solid)
    return S_OK;
  Services::ActiveEdgesOf(vertex, *_WorkList);
  // Outside the last attempt nothing is cut: one edge of the vertex is put on the impacted list,
  // if it is not there yet, and the call succeeds. Reset clears the flag, so it must be set after
  // Reset to reach the cutting below.
  if (!_LastAttempt)
  {
    if (_WorkList->Size() > 0 && _Impacted && !_Impacted->Contains(_WorkList->GetAt(0)))
      _Impacted->Append(_WorkList->GetAt(0));
    Services::Trace("VyrQelTopAreaOperCloseDomain::TryToInactivateVertex: NewAttempt preparation for vertex : %u\n",
          vertex->GetTag());
    return S_OK;
  }
  // The loop runs on a copy because _WorkList is shared scratch space that other methods refill,
  // and the cuts below change the edges around the vertex.
  const VyrQelListOfTopologicalObject edges = *_WorkList;
  for (VyrQelTopEdge* each : VyrTyped<VyrQelTopEdge>(edges))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    each->GetCurrentVertices(start, end);
    if (!start || !end || start == end || (start != vertex && end != vertex))
      continue;
    const double length = each->GetLengthOnTess();
    const int nodes = VyrQelMath::ComputeNumberOfNode(length, _MeshSize) + 1;
    const double step = length / nodes;
    // The cut lies one mesh step from the vertex, whichever way the edge runs. For a length of 10
    // and 5 nodes the step is 2: the cut is at 2 when the edge starts at the vertex and at 8 when
    // it ends there.
    const double at = std::clamp(start == vertex ? step : length - step, 0.0, length);
    VyrQelTopVertex* cut = nullptr;
    VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
    if (FAILED(CutEdge(each, at, cut, pieces, _Impacted)))
      continue;
    for (VyrQelTopEdge* piece : pieces)
    {
      VyrQelTopVertex* a = nullptr;
      VyrQelTopVertex* b = nullptr;
      if (piece)
        piece->GetCurrentVertices(a, b);
      // Only the piece that still touches the vertex is removed; the other one stays as the
      // shortened edge.
      if (piece && (a == vertex || b == vertex))
      {
        Inactivate(piece, true);
        break;
      }
    }
  }
  Services::Trace("VyrQelTopAreaOperCloseDomain::TryToInactivateVertex: LastAttempt execution for vertex : %u\n",
        vertex->GetTag());
  return S_OK;
}

// Measures how sharply the surface bends at a vertex as the largest angle between the normals of
// its active faces, limited to the domain when one is given. A single face gives 0, and fewer than
// two usable normals among several faces give -1, which callers comparing with 30 degrees read as
// not sharp.
double VyrQelTopAreaOperCloseDomain::AngleBetweenFacesOfVertex(VyrQelTopVertex* vertex, VyrQelTopDomain* domain) const
{
  if (!vertex)
    return -1.0;
  VyrQelListOfTopologicalObject around;
  vertex->GetConnected(VyrQelTopologicalDimension::Face, around, 0, 0);
  VyrQelListOfTopologicalObject faces(1);
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(around))
    if (face && face->IsActive() && (!domain || domain->IsIn(face) >= 0))
      faces.Append(face);
  if (faces.Size() == 1)
    return 0.0;
  std::vector<VyrMathVector> normals;
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(faces))
  {
    VyrQel2DPointOnSupport point;
    double normal[3];
    if (SUCCEEDED(vertex->GetPointOnSupport(face, point, 0)) && SUCCEEDED(point.EvalDirection(normal)))
      normals.emplace_back(normal[0], normal[1], normal[2]);
  }
  double largest = -1.0;
  // All pairs are compared, not just neighbouring faces. Normals in one plane at 0, 20 and 50
  // degrees give 50, although no neighbouring step exceeds 30.
  for (std::size_t i = 0; i < normals.size(); ++i)
    for (std::size_t j = i + 1; j < normals.size(); ++j)
      largest = std::max(largest, Services::Degrees(normals[i].GetAngleTo(normals[j])));
  Services::Print(">>>> VyrQelTopAreaOperCloseDomain::AngleBetweenFacesOfVertex : Angle au vertex=%f\n", largest);
  return largest;
}

// Tells whether one of exactly two active edges is shorter than three times the minimum size and
// nearly doubles back on itself. Execute then narrows the reach within which it closes the vertex.
bool VyrQelTopAreaOperCloseDomain::HasShortFoldedEdge(VyrQelTopVertex* vertex) const
{
  if (!vertex)
    return false;
  VyrQelListOfTopologicalObject edges;
  Services::ActiveEdgesOf(vertex, edges);
  if (edges.Size() != 2)
    return false;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (edge->GetLengthOnTess() >= kFoldedEdgeRatio * _MinSize)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    double first[3];
    double last[3];
    if (!start || !end || FAILED(edge->GetTangentOnTess(0.0, first, -1.0, 0)) ||
        FAILED(edge->GetTangentOnTess(edge->GetLengthOnTess(), last, -1.0, 0)))
      continue;
    const double norms = std::sqrt(VyrMathVector(first).SquareNorm() * VyrMathVector(last).SquareNorm());
    // A tangent without length gives 2.0, a value no cosine can take, so the range test below
    // catches it and the answer is false.
    const double c = norms > 0.0 ? VyrMathVector(first).Dot(last) / norms : 2.0;
    if (c < -1.0 || c > 1.0)
      return false;
    // The cosine compares the directions at the two ends of the same edge; below -0.7 the edge has
    // turned by more than about 134 degrees.
    if (c < kFoldedCosine)
      return true;
  }
  return false;
}
