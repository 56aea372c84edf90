// The explicitation object, its configuration and the search of every place where the path meets
// the topology: crossings of edges and of isolated vertices, and confusions along edges.
#include "VyrQelTopCurveExplicitation.h"

#include "VyrMathBox.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopExplicitationGeometry.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <new>
#include <vector>

namespace
{
using Geometry = VyrQelTopExplicitationGeometry;

constexpr int kEdgeFacesMapSize = 152;
constexpr int kEdgeFacesMapGrowth = 100;
// The confusion search narrows to this share of the confusion tolerance on inactive edges and
// between two straight curves, and drops near-straight contacts farther than it.
constexpr double kNarrowConfusionRatio = 0.35;

// Deletes every intersection object of the array and empties it.
void DeleteIntersections(VyrQelArrayOfPtr& intersections)
{
  for (VyrQelTessCurveInt* item : VyrTyped<VyrQelTessCurveInt>(intersections))
    delete item;
  intersections.RemoveAll();
}

// The face lists that the edge-to-faces map holds as values.
void DeleteFaceLists(VyrQelMapPtrToPtr& edgeFaces)
{
  // The map stores the lists as plain `void*` and frees none of them by type, so each is cast back
  // and deleted here before `Reset` drops the pointers. `CollectCandidateEdges` allocates them.
  for (int i = 0; i < edgeFaces.Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (edgeFaces.GetElement(i, key, value))
      delete static_cast<VyrQelListOfTopologicalObject*>(value);
  }
  edgeFaces.Reset();
}

// The external vertex that an explicitation vertex stands for, when the vertex has degree 1 and
// that external vertex leaves it in a single direction.
VyrQelTopVertexExternal* LonelyExplicitedVertex(VyrQelTopManager* manager, VyrQelTopVertex* vertex)
{
  // The degree test is on the topology vertex and the later one on its external counterpart; both
  // must be 1. The result is null when no external vertex is known.
  if (!vertex || !vertex->GetExplicitationVertex() || vertex->GetDegree(0) != 1)
    return nullptr;
  VyrQelTopVertexExternal* external = manager->GetVertexExternal(vertex);
  return external && external->GetGeometricDegree() == 1 ? external : nullptr;
}
}  // namespace

// Stores the manager and the confusion mode only. `SetPath` has to succeed before
// `ComputeIntersections`, which otherwise returns E_INVALIDARG.
VyrQelTopCurveExplicitation::VyrQelTopCurveExplicitation(VyrQelTopManager* manager,
                                                         unsigned char wideConfusion)
    : _Manager(manager),
      _WideConfusion(wideConfusion)
{}

VyrQelTopCurveExplicitation::~VyrQelTopCurveExplicitation()
{
  // The path is the one member here that holds a counted reference. The others are plain pointers
  // that are merely cleared.
  if (_Path)
    _Path->Release();
  _Path = nullptr;
  _Manager = nullptr;
  _StartVertex = _EndVertex = nullptr;
  _Domain = nullptr;
  _ExternalEdge = nullptr;
  _AreaManager = nullptr;
  _Result.Reset();
  _Coordinates.RemoveAll();
}

HRESULT VyrQelTopCurveExplicitation::SetPath(VyrQelTessCurve* path, VyrQelTopVertex* start, VyrQelTopVertex* end,
                                             VyrQelTopDomain* domain, double vertexTolerance,
                                             double intersectionTolerance, double confusionTolerance,
                                             const VyrRawColldouble* coordinates, unsigned char updateAreas,
                                             unsigned char locateOnFaces)
{
  // The domain is not part of this test: a null domain is valid and widens the search to the whole
  // manager. On this return the previous path and settings remain in place.
  if (!_Manager || !path || !start || !end)
    return E_INVALIDARG;
  // The new reference is taken before the old one is given up, so passing the path already held
  // cannot destroy it in between.
  path->AddRef();
  if (_Path)
    _Path->Release();
  _Path = path;
  _StartVertex = start;
  _EndVertex = end;
  _Domain = domain;
  _VertexTolerance = vertexTolerance;
  _IntersectionTolerance = intersectionTolerance;
  _ConfusionTolerance = confusionTolerance;
  // What an earlier path left behind is cleared, so that one object can serve several paths in
  // turn.
  _ExternalEdge = nullptr;
  _AreaManager = nullptr;
  _Result.Reset();
  _Coordinates.RemoveAll();
  if (coordinates)
    for (int i = 1; i <= coordinates->Size(); ++i)
      _Coordinates.Append((*coordinates)[i]);
  _UpdateAreas = updateAreas;
  _LocateOnFaces = locateOnFaces;
  return S_OK;
}

HRESULT VyrQelTopCurveExplicitation::ComputeIntersections(VyrQelTopVertex* start, VyrQelTopVertex* end,
                                                          unsigned char externalPath, unsigned char owners,
                                                          VyrQelArrayOfPtr& intersections)
{
  if (!_Manager || !_Path)
    return E_INVALIDARG;
  // With both tolerances at zero or below there is nothing to look for. This return comes before
  // the clean-up guard exists, so the caller's array is left as it was.
  if (_IntersectionTolerance <= 0.0 && _ConfusionTolerance <= 0.0)
    return S_FALSE;

  VyrQelListOfTopologicalObject ownerFaces;
  std::vector<double> ownerRanges;
  VyrQelMapPtrToPtr edgeFaces(kEdgeFacesMapSize, kEdgeFacesMapGrowth);
  // Starting from failure makes the guard also empty the array when an exception other than
  // `bad_alloc` passes through. The guard is declared after `edgeFaces`, so it runs while that map
  // still exists.
  HRESULT result = E_FAIL;
  const VyrScopeExit cleanUp([&] {
    DeleteFaceLists(edgeFaces);
    if (FAILED(result))
      DeleteIntersections(intersections);
  });
  try
  {
    // The order is fixed: `CollectMeetings` walks the edges gathered here, and the filter needs
    // the owner faces, their ranges and the edge-to-faces map as well as the meetings.
    CollectCandidateEdges(owners, ownerFaces, ownerRanges, edgeFaces);
    result = CollectMeetings(externalPath, intersections);
    if (SUCCEEDED(result))
      result = FilterIntersections(start, end, ownerFaces, ownerRanges.empty() ? nullptr : ownerRanges.data(),
                                   edgeFaces, intersections);
  }
  catch (const std::bad_alloc&)
  {
    result = E_OUTOFMEMORY;
  }
  return result;
}

HRESULT VyrQelTopCurveExplicitation::CollectMeetings(unsigned char externalPath, VyrQelArrayOfPtr& intersections)
{
  // Moves a meeting from its smart pointer into the raw pointer array. Once appended it belongs to
  // the array; if the append fails it is deleted here, as nobody else holds it.
  const auto store = [&intersections](std::unique_ptr<VyrQelTessCurveInt>& meeting) {
    VyrQelTessCurveInt* raw = meeting.release();
    const HRESULT appended = intersections.Append(raw);
    if (FAILED(appended))
      delete raw;
    return appended;
  };
  const double pathLength = Geometry::Length(_Path);

  // The isolated vertices with the external status, of the domain or of every active domain.
  VyrQelListOfTopologicalObject isolated(1);
  const auto collectIsolated = [&isolated](const VyrQelTopDomain* domain) {
    for (int i = 0; i < domain->GetNumberOfParents(); ++i)
    {
      VyrQelTopologicalObject* parent = domain->GetParentAt(i);
      if (!parent || parent->GetDimension() != VyrQelTopologicalDimension::Vertex)
        continue;
      auto* vertex = static_cast<VyrQelTopVertex*>(parent);
      if (vertex->IsExternal() && vertex->GetDegree(0) == 0)
        isolated.VyrQelArrayOfPtr::Append(vertex);
    }
  };
  // With no domain given, inactive domains are passed over; a domain given by the caller is used
  // without that test.
  if (_Domain)
    collectIsolated(_Domain);
  else
    for (VyrQelTopDomain* domain = _Manager->GetFirstDomain(); domain; domain = domain->GetNext())
      if (domain->IsActive())
        collectIsolated(domain);

  // One box test serves both searches, so it takes the larger tolerance: 0.01 and 0.1 give 0.1.
  // With the smaller one, confusions between 0.01 and 0.1 could be rejected before they were
  // searched.
  const double boxTolerance = std::max(_IntersectionTolerance, _ConfusionTolerance);
  VyrMathBox pathBox;
  _Path->Get3DBoundingBox(pathBox);
  const bool pathStraight = Geometry::IsStraight(_Path);

  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(_CandidateEdges))
  {
    if (!edge || !edge->IsExplicit())
      continue;
    VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    const double edgeLength = Geometry::Length(curve);
    if (!curve || edgeLength < DBL_EPSILON)
      continue;
    VyrMathBox edgeBox;
    if (FAILED(edge->Get3DBoundingBox(edgeBox, 0.0)) || !edgeBox.IsIntersecting(pathBox, boxTolerance))
      continue;
    const bool edgeStraight = Geometry::IsStraight(curve);

    // Crossings are searched unless the confusion search ran and found no contact at all. Contacts
    // that are found but not kept as a confusion still leave the crossing search on, so one edge
    // can yield two meetings, one or none.
    bool searchCrossings = true;
    if (externalPath && _ConfusionTolerance > 0.0)
    {
      double tolerance = _ConfusionTolerance;
      // For a confusion tolerance of 0.1 the narrowed search uses 0.035. The wide mode switches
      // the narrowing off for inactive edges and straight pairs alike.
      if (!_WideConfusion && (!edge->IsActive() || (pathStraight && edgeStraight)))
        tolerance *= kNarrowConfusionRatio;
      auto confusion = std::make_unique<VyrQelTessCurveInt>();
      VYR_TRY(confusion->Initialize(_Path, curve, edge, TessCurveConfusion));
      VYR_TRY(_Path->ComputeIntersections(curve, 0.0, pathLength, 0.0, edgeLength, tolerance, confusion.get(),
                                           /*zones=*/1));
      if (confusion->GetNbInt() == 0)
        searchCrossings = false;
      else
      {
        // This step can reduce the contacts to none, hence the second count below.
        VYR_TRY(confusion->ComputeConfusions(tolerance));
        bool keep = confusion->GetNbInt() > 0;
        if (keep && edge->IsActive() && !(pathStraight && edgeStraight))
        {
          // Near-straight contacts kept away from an active edge are no confusion with it.
          bool allFarStraight = true;
          // The whole meeting is judged at once: with a tolerance of 0.1, straight contacts at
          // 0.04 and 0.06 both exceed 0.035 and the meeting is dropped, while one contact at 0.02,
          // or one that is not straight, keeps them all. The index starts at 1.
          for (int i = 1; i <= confusion->GetNbInt() && allFarStraight; ++i)
            allFarStraight = confusion->IsStraight(i) &&
                             confusion->GetMinDist(i) > kNarrowConfusionRatio * _ConfusionTolerance;
          keep = !allFarStraight;
        }
        if (keep)
          VYR_TRY(store(confusion));
      }
    }

    if (searchCrossings && _IntersectionTolerance > 0.0)
    {
      // The tolerance is chosen per edge, since a free end near the path may need the wider vertex
      // tolerance.
      const double tolerance = CrossingTolerance(edge);
      auto crossing = std::make_unique<VyrQelTessCurveInt>();
      VYR_TRY(crossing->Initialize(_Path, curve, edge, TessCurvePointIntersection));
      VYR_TRY(_Path->ComputeIntersections(curve, 0.0, pathLength, 0.0, edgeLength, tolerance, crossing.get(),
                                           /*zones=*/0));
      VYR_TRY(crossing->Compute(_VertexTolerance));
      // A crossing object without any intersection is not stored; its smart pointer frees it.
      if (crossing->GetNbInt() > 0)
        VYR_TRY(store(crossing));
    }
  }

  for (VyrQelTopVertex* object : VyrTyped<VyrQelTopVertex>(isolated))
  {
    // The current vertex may differ from the one listed, so activity and coordinates are read from
    // it.
    VyrQelTopVertex* current = object->GetCurrentVertex();
    if (!current || !current->IsActive())
      continue;
    double xyz[3];
    current->GetCurrentCoor(xyz);
    // A cheap box test that spares the projection of vertices far from the path.
    if (!pathBox.IsContaining(xyz, _VertexTolerance))
      continue;
    double distance = DBL_MAX;
    const double abscissa = Geometry::Project(_Path, VyrMathVector(xyz), distance);
    // The limit itself is excluded: a vertex exactly at the tolerance is not met.
    if (distance >= _VertexTolerance)
      continue;
    // A degenerate two-point curve stands for the vertex.
    const double twice[6] = {xyz[0], xyz[1], xyz[2], xyz[0], xyz[1], xyz[2]};
    auto* point = new VyrQelTessCurve(2, twice, 1, nullptr);
    auto crossing = std::make_unique<VyrQelTessCurveInt>();
    const HRESULT initialised = crossing->Initialize(_Path, point, current, TessCurvePointIntersection);
    // The local reference is given up before the result is tested, so the early return on failure
    // cannot leave it held.
    point->Release();
    VYR_TRY(initialised);
    // The meeting has no extent: the same path abscissa is passed three times, with zeros for the
    // point curve.
    VYR_TRY(crossing->Append(abscissa, abscissa, abscissa, 0.0, 0.0, 0.0, distance, 0, 0));
    VYR_TRY(store(crossing));
  }
  return S_OK;
}

void VyrQelTopCurveExplicitation::CollectCandidateEdges(unsigned char owners,
                                                        VyrQelListOfTopologicalObject& ownerFaces,
                                                        std::vector<double>& ownerRanges,
                                                        VyrQelMapPtrToPtr& edgeFaces)
{
  _CandidateEdges.RemoveAll();
  const double pathLength = Geometry::Length(_Path);
  int count = 0;
  void** faces = nullptr;
  double* ends = nullptr;
  if (owners)
    _Path->GetAllOwners(count, faces, ends, 0);
  // The two arrays come back as raw pointers and are owned from here on, whichever branch follows.
  // Both stay null when owners were not asked for, and `count` is then 0.
  const std::unique_ptr<void*[]> ownFaces(faces);
  const std::unique_ptr<double[]> ownEnds(ends);

  // The branch depends on the number of owners reported, not on how many are usable. If every
  // owner is null or inactive, the candidate list stays empty and the domain is not consulted.
  if (count > 0)
  {
    VyrQelListOfTopologicalObject faceEdges;
    for (int k = 0; k < count; ++k)
    {
      auto* face = static_cast<VyrQelTopFace*>(faces[k]);
      // `ends[k]` is where stretch k stops on the path. For a length of 10 and ends 4, 10, 10, the
      // faces get 0 to 4 and 4 to 10, and the third is skipped because the path was already used
      // up.
      const bool previousAtEnd = k > 0 && std::abs(ends[k - 1] - pathLength) <= DBL_EPSILON;
      if (!face || !face->IsActive() || ends[k] < DBL_EPSILON || previousAtEnd)
        continue;
      ownerFaces.VyrQelArrayOfPtr::Append(face);
      // Two numbers go in per face, start then end, so the second face kept has slots 2 and 3. The
      // start comes from the stretch before even if its face was skipped, which leaves a gap
      // rather than stretching this range.
      ownerRanges.push_back(k == 0 ? 0.0 : ends[k - 1]);
      ownerRanges.push_back(ends[k]);
      faceEdges.RemoveAll();
      face->GetCurrentEdges(2, faceEdges);
      for (VyrQelTopologicalObject* edge : faceEdges)
      {
        _CandidateEdges.VyrQelArrayOfPtr::Append(edge);
        void* value = nullptr;
        // A negative result means that the edge has no entry yet. Its new list is owned through
        // the map until `DeleteFaceLists` runs.
        if (edgeFaces.Lookup(edge, value) < 0)
        {
          value = new VyrQelListOfTopologicalObject(1);
          edgeFaces.Add(edge, value);
        }
        static_cast<VyrQelListOfTopologicalObject*>(value)->VyrQelArrayOfPtr::Append(face);
      }
    }
  }
  else if (_Domain)
  {
    _Domain->GetEdges(_CandidateEdges, 0, 2);
  }
  else
  {
    for (VyrQelTopEdge* edge = _Manager->GetFirstEdge(); edge; edge = edge->GetNext())
      if (edge->IsExternal() && edge->IsExplicit())
        _CandidateEdges.VyrQelArrayOfPtr::Append(edge);
  }
  // An edge between two owner faces is appended once for each and would be intersected twice. The
  // map still names both faces for it.
  _CandidateEdges.RemoveDuplicate();
}

double VyrQelTopCurveExplicitation::CrossingTolerance(VyrQelTopEdge* edge) const
{
  // The explicitation of an external edge that ends free at an explicited lonely vertex near the
  // path is met at the vertex tolerance, so that the path joins that end.
  if (!edge->IsFlagged(VyrQelTopEdgeStatus::FromSpecExternal) || !_Manager->GetEdgeExternal(edge))
    return _IntersectionTolerance;
  VyrQelTopVertex* ends[2] = {nullptr, nullptr};
  edge->GetCurrentVertices(ends[0], ends[1]);
  for (VyrQelTopVertex* end : ends)
  {
    // Both ends are tried; an end that is no lonely explicited vertex has no say in the tolerance.
    VyrQelTopVertexExternal* external = LonelyExplicitedVertex(_Manager, end);
    if (!external)
      continue;
    double xyz[3];
    external->GetCoor(xyz);
    double distance = DBL_MAX;
    Geometry::Project(_Path, VyrMathVector(xyz), distance);
    // With an intersection tolerance of 0.01 and a vertex tolerance of 0.1, an end at 0.05 widens
    // the search to 0.1. An end at 0.005 is already within the normal tolerance, and one at 0.2 is
    // too far to join.
    if (distance > _IntersectionTolerance && distance < _VertexTolerance)
      return _VertexTolerance;
  }
  return _IntersectionTolerance;
}
