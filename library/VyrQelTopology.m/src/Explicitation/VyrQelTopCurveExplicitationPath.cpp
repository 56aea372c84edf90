// The driver of the explicitation: the meetings of the path, the ends of an external edge made
// explicit, the split chain cut at every meeting, then the vertices and edges along the chain.
#include "VyrQelTopCurveExplicitation.h"

#include "VyrIQelTopology.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessCurveInt.h"
#include "VyrQelTopAreaManagerSimplification.h"
#include "VyrQelTopAreaOperTools.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeExternal.h"
#include "VyrQelTopExplicitationGeometry.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopSplitStep.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexExternal.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>

namespace
{
using Geometry = VyrQelTopExplicitationGeometry;

// Model resolution times this gives the reach within which a confusion counts as touching an end
// of an external path: a resolution of 0.001 gives 0.01. A path between two given vertices uses
// the plain resolution.
constexpr double kExternalEndToleranceFactor = 10.0;  // of the model resolution
constexpr double kInternalVertexShare = 1e-04;         // of the topology size
constexpr double kCutToleranceShare = 0.001;           // of the scale factor
constexpr double kScaledEpsilon = 1e-08;               // epsL: times the scale factor
constexpr double kIncidentCrossingShare = 0.1;         // of the topology size
constexpr double kGenuineDistanceShare = 0.1;          // of the intersection tolerance
constexpr double kInsideMetCurve = 1e-10;

VyrTrace* Print() { return VyrQelTraceServices::_Print; }

// Null gives 0, so a failure trace can name an object that was not found.
unsigned TagOf(const VyrQelTopologicalObject* object) { return object ? object->GetTag() : 0u; }

// One meeting unpacked: a holds abscissas on the path, b those on the met curve. Slots 0 and 1
// bound a confusion and slot 2 is the point of a crossing. The pointers are borrowed from the
// meeting, no reference is added.
struct MeetingRecord
{
  VyrQelTessCurve* metCurve = nullptr;
  VyrQelTopologicalObject* object = nullptr;
  TessCurveIntersectionType type = TessCurvePointIntersection;
  double a[3] = {0.0, 0.0, 0.0};
  double b[3] = {0.0, 0.0, 0.0};
  double distance = 0.0;
  int orientation = 0;
  int kind = 0;
};

// Reads record 1 alone, the indices being 1-based; this relies on the filter handing out one
// record per meeting. The meeting must not be null.
MeetingRecord Read(VyrQelTessCurveInt* meeting)
{
  MeetingRecord record;
  VyrQelTessCurve* path = nullptr;
  void* object = nullptr;
  meeting->GetData(path, record.metCurve, object, record.type);
  record.object = static_cast<VyrQelTopologicalObject*>(object);
  meeting->GetInt(1, record.a, record.b, record.distance, record.orientation, record.kind);
  return record;
}

VyrQelTopEdge* AsEdge(VyrQelTopologicalObject* object)
{
  return object && object->GetDimension() == VyrQelTopologicalDimension::Edge ? static_cast<VyrQelTopEdge*>(object)
                                                                               : nullptr;
}

// The current edge that holds an abscissa of edge, and the abscissa on it; an edge without
// tessellation lends curve for the time of the query.
void CurrentAt(VyrQelTopEdge* edge, double abscissa, VyrQelTessCurve* curve, VyrQelTopEdge*& current,
               double& currentAbscissa)
{
  current = nullptr;
  currentAbscissa = -1.0;
  // An edge with its own curve is queried as it is; without one and without a curve to lend, the
  // query still runs on the bare edge.
  const bool lend = !edge->GetCurveOnSupport() && curve;
  if (lend)
  {
    curve->AddRef();
    edge->SetTessellation(curve, 0);
  }
  edge->GetCurrentAbsc(abscissa, current, currentAbscissa);
  // The loan ends before the return, otherwise the edge would go on showing a tessellation that it
  // did not have.
  if (lend)
    edge->SetTessellation(nullptr, 0);
}
}  // namespace

// Goes through the area tools when areas are to be kept up to date, through the plain modifier
// otherwise. Either way the edges and lists that come back are dropped, so callers must ask again
// for current vertices and edges. ExplicitPath has to set _Modifier and _AreaManager first.
HRESULT VyrQelTopCurveExplicitation::ActivateVertexOf(VyrQelTopVertex* vertex)
{
  VyrQelTopEdge* first = nullptr;
  VyrQelTopEdge* second = nullptr;
  if (_UpdateAreas && _AreaManager)
  {
    VyrQelArrayOfPtr impacted;
    VyrQelListOfTopologicalObject modified;
    return VyrQelTopAreaOperTools::ActivateVertex(_AreaManager, vertex, first, second, &impacted, &modified);
  }
  return _Modifier->ActivateVertex(vertex, first, second);
}

HRESULT VyrQelTopCurveExplicitation::ExplicitPath()
{
  if (!_Path || !_Manager)
    return E_INVALIDARG;
  // Two forms of input are accepted: both end vertices and no external edge, or an external edge
  // and neither vertex. A mixture or a single vertex is refused, and the rest of the method relies
  // on that through the external flag.
  if (_StartVertex ? (!_EndVertex || _ExternalEdge) : (_EndVertex || !_ExternalEdge))
    return E_INVALIDARG;
  VyrIQelTopology* topology = _Manager->GetTopology();
  VyrQelTopManagerAlgorithms* algorithms = topology ? topology->GetTopologyManagerAlgorithms() : nullptr;
  _Modifier = algorithms ? algorithms->GetModifier() : nullptr;
  VyrQelTopGlobalSpecifications* specifications = _Manager->GetMeshSpecs();
  if (!_Modifier || !specifications)
    return VYR_FAIL("no modifier or no mesh specifications");
  _AreaManager = nullptr;
  if (_UpdateAreas)
  {
    _AreaManager = algorithms->GetAreaSimplification();
    if (!_AreaManager)
      return VYR_FAIL("the algorithms have no area simplification");
  }

  const bool external = _ExternalEdge != nullptr;
  const double endTolerance =
      external ? kExternalEndToleranceFactor * specifications->GetGeomTolerance() : specifications->GetGeomTolerance();
  VyrQelTopVertex* start = _StartVertex;
  VyrQelTopVertex* end = _EndVertex;
  VyrQelTopVertexExternal* externalEnds[2] = {nullptr, nullptr};
  if (external)
  {
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    _ExternalEdge->GetVertices(ends[0], ends[1]);
    if (!ends[0] || !ends[1])
      return VYR_FAIL("the external edge lacks an end vertex");
    // An end that is already explicit gives its current vertex as the path end. The other ends
    // leave start or end null here, and ExplicitEnds fills them once the meetings are known.
    for (int side = 0; side < 2; ++side)
    {
      externalEnds[side] = static_cast<VyrQelTopVertexExternal*>(ends[side]);
      if (!ends[side]->IsExplicit())
        continue;
      VyrQelTopVertex* current = ends[side]->GetCurrentVertex();
      (side == 0 ? start : end) = current;
      if (current && !current->IsExternal())
        ActivateVertexOf(current);
    }
  }

  VyrQelArrayOfPtr intersections;
  VyrQelTopSplitStep* chain = nullptr;
  // Runs on any return from here on. It captures by reference, so it sees the chain that CutChain
  // creates later, even when CutChain fails halfway. The head step's curve reference is given back
  // by hand before the step is deleted.
  const VyrScopeExit cleanUp([&] {
    if (chain)
    {
      chain->RemoveSteps();
      if (chain->GetCurve())
        chain->GetCurve()->Release();
      delete chain;
    }
    for (VyrQelTessCurveInt* item : VyrTyped<VyrQelTessCurveInt>(intersections))
      delete item;
  });

  if (FAILED(ComputeIntersections(start, end, external ? 1 : 0, external ? 0 : 1, intersections)))
  {
    if (external)
      Print()->TraPrint("VyrQelTopCurveExplicitation::ExplicitPath : Echec ComputeIntersections pour le path de "
                        "l'edge external =%u \n",
                        TagOf(_ExternalEdge));
    else
      Print()->TraPrint("VyrQelTopCurveExplicitation::ExplicitPath : Echec ComputeIntersections pour le path entre "
                        "les vertex vxtd =%u et vtxf =%u \n",
                        TagOf(start), TagOf(end));
    return VYR_FAIL("the path's intersections could not be computed");
  }

  // From here on every stage that fails stops the ones after it; what was made stays.
  bool ok = true;
  // This has to come before the meetings are moved to current edges: making an end explicit may
  // cut an edge that the meetings still refer to.
  if (external && (!externalEnds[0]->IsExplicit() || !externalEnds[1]->IsExplicit()))
    ok = ExplicitEnds(intersections, externalEnds, endTolerance, start, end);
  if (ok)
    ok = MoveToCurrentEdges(intersections);
  if (ok)
    ok = CutChain(intersections, start, end, chain);
  if (ok)
    ok = SUCCEEDED(CreateAllVertices(_Manager, chain, _VertexTolerance, _ConfusionTolerance));
  if (ok)
    ok = SUCCEEDED(external ? UpdatePathVertices(_Manager, chain, externalEnds[0], externalEnds[1], start, end)
                            : CheckUpdatePathTopology(chain));
  if (ok)
    ok = SUCCEEDED(CreateAllEdges(_Manager, chain, _VertexTolerance, _ConfusionTolerance, _Result));
  // Ties the external vertices that were not explicit at the start to the vertices now at the
  // path's ends. A failure on one side is traced and does not keep the other side from being
  // tried.
  if (ok && external)
    for (int side = 0; side < 2; ++side)
      if (!externalEnds[side]->IsExplicit() &&
          FAILED(_Modifier->ExplicitVertexExternal(externalEnds[side], side == 0 ? start : end)))
        Print()->TraPrint("VyrQelTopCurveExplicitation::ExplicitCurve : Echec ExplicitVertexExternal du vertex =%u \n",
                          TagOf(externalEnds[side]));
  return S_OK;
}

// Looks for a confusion that reaches a path end and uses its edge as a hint for locating the
// external vertex there. The start is made explicit before the end, and that may cut the edge the
// end's hint points to, so the end's hint also keeps a copy of the curve and an abscissa to find
// the right piece again.
bool VyrQelTopCurveExplicitation::ExplicitEnds(VyrQelArrayOfPtr& intersections,
                                               VyrQelTopVertexExternal* const externalEnds[2], double endTolerance,
                                               VyrQelTopVertex*& start, VyrQelTopVertex*& end)
{
  const double pathLength = Geometry::Length(_Path);
  VyrQelTopEdge* startHint = nullptr;
  VyrQelTopEdge* endHint = nullptr;
  VyrQelTessCurve* endHintCurve = nullptr;  // one reference
  double endHintAbscissa = 0.0;
  const VyrScopeExit releaseHint([&endHintCurve] {
    if (endHintCurve)
      endHintCurve->Release();
  });

  // An end needs no hint when it is already explicit, so the search can stop before all meetings
  // are read.
  const auto settled = [&] {
    return (externalEnds[0]->IsExplicit() || startHint) && (externalEnds[1]->IsExplicit() || endHint);
  };
  for (VyrQelTessCurveInt* intersection : VyrTyped<VyrQelTessCurveInt>(intersections))
  {
    if (settled())
      break;
    const MeetingRecord record = Read(intersection);
    if (record.type != TessCurveConfusion)
      continue;
    // One confusion may serve both ends: on a path of length 10 with tolerance 0.01, a confusion
    // over [0.005, 9.995] gives both hints. The first confusion found at an end wins.
    const bool atStart = !startHint && record.a[0] <= endTolerance;
    const bool atEnd = !endHint && record.a[1] >= pathLength - endTolerance;
    if (!atStart && !atEnd)
      continue;
    VyrQelTopEdge* edge = AsEdge(record.object);
    if (!edge || !record.metCurve)
      return false;
    if (atStart)
      startHint = edge;
    if (atEnd)
    {
      endHint = edge;
      // The clone is made once at most, since atEnd requires that no end hint exists yet; the
      // scope exit above releases it. The middle of the confusion is kept because it lies clear of
      // the limits where the edge may be cut.
      endHintCurve = record.metCurve->Clone();
      endHintAbscissa = 0.5 * (record.b[0] + record.b[1]);
    }
  }

  if (!externalEnds[0]->IsExplicit() && !ExplicitVertex(externalEnds[0], startHint, start))
    return false;
  if (!externalEnds[1]->IsExplicit())
  {
    // The start may just have split this edge, so the piece that now holds the kept abscissa
    // replaces it. An external edge that is not removed stays the hint as it is. If no current
    // edge is found the hint becomes null and the end is located without one.
    if (endHint && (!endHint->IsExternal() || endHint->IsFlagged(VyrQelTopStatus::Removed) > 0))
    {
      VyrQelTopEdge* current = nullptr;
      double abscissa = 0.0;
      CurrentAt(endHint, endHintAbscissa, endHintCurve, current, abscissa);
      endHint = current;
    }
    if (!ExplicitVertex(externalEnds[1], endHint, end))
      return false;
  }
  return true;
}

// Locates the external vertex on the topology, then acts on what lies there: a vertex is reused,
// an edge gives a nearby internal vertex or is cut, a face gets a new vertex. Returns true exactly
// when explicitVertex is set; the branches just leave it null on failure, and the common test at
// the end reports it.
bool VyrQelTopCurveExplicitation::ExplicitVertex(VyrQelTopVertexExternal* external, VyrQelTopEdge* hint,
                                                 VyrQelTopVertex*& explicitVertex)
{
  explicitVertex = nullptr;
  VyrQelTopGlobalSpecifications* specifications = _Manager->GetMeshSpecs();
  const double topologySize = specifications->GetMaxSize();
  // With a hint the point is known to run along an edge, so the confusion tolerance applies;
  // without one, the vertex tolerance.
  const double tolerance = hint ? _ConfusionTolerance : _VertexTolerance;
  double located[3] = {0.0, 0.0, 0.0};
  VyrQelTopologicalObject* object = nullptr;
  // A topology without a first face has nothing but edges to be located on.
  const HRESULT found = _Manager->GetFirstFace()
                            ? external->LocateOnFace(tolerance, hint, located, _ExternalEdge, object, _LocateOnFaces)
                            : external->LocateOnEdge(tolerance, hint, located, object);
  if (FAILED(found) || !object)
    Print()->TraPrint("VyrQelTopCurveExplicitation::ExplicitVertex : Echec du Locate pour le vertex externe =%u \n",
                      TagOf(external));

  const auto activate = [this](VyrQelTopVertex* vertex) {
    if (FAILED(ActivateVertexOf(vertex)))
      Print()->TraPrint("VyrQelTopCurveExplicitation::ExplicitVertex : Echec de Activate Vertex pour le vertex =%u \n",
                        TagOf(vertex));
  };
  if (SUCCEEDED(found) && object)
  {
    switch (object->GetDimension())
    {
    case VyrQelTopologicalDimension::Vertex:
    {
      auto* vertex = static_cast<VyrQelTopVertex*>(object)->GetCurrentVertex();
      if (vertex && vertex->IsInWire())
      {
        activate(vertex);
        // Activation may change which vertex is current, so it is read again before being handed
        // out.
        vertex = vertex->GetCurrentVertex();
      }
      explicitVertex = vertex;
      break;
    }
    case VyrQelTopologicalDimension::Edge:
    {
      auto* edge = static_cast<VyrQelTopEdge*>(object);
      double distance = 0.0;
      const double onEdge = Geometry::Project(edge->GetCurveOnSupport(), VyrMathVector(located), distance);
      double nearestDistance = DBL_MAX;
      double nearestPoint[3] = {0.0, 0.0, 0.0};
      double nearestAbscissa = 0.0;
      VyrQelTopVertex* internal = edge->SearchNearestInternalVertex(onEdge, nearestDistance, nearestPoint, nearestAbscissa);
      // An internal vertex close to the point is activated in place of a cut, which would leave
      // two vertices almost together. For a topology size of 10 the limit is 0.001.
      if (internal && nearestDistance <= kInternalVertexShare * topologySize)
      {
        activate(internal);
        explicitVertex = internal->GetCurrentVertex();
        break;
      }
      VyrQelTopVertex* vertex = nullptr;
      VyrQelTopEdge* pieces[2] = {nullptr, nullptr};
      bool cut = false;
      if (_UpdateAreas && _AreaManager)
      {
        const double length = Geometry::Length(edge->GetCurveOnSupport());
        VyrQelArrayOfPtr impacted;
        VyrQelListOfTopologicalObject modified;
        // The area tool takes an abscissa, the modifier below takes the located coordinates. The
        // clamp keeps a projection at the edge's ends within its length.
        cut = SUCCEEDED(VyrQelTopAreaOperTools::CreateVertexOnEdge(
                  _AreaManager, edge, std::clamp(onEdge, 0.0, length), kCutToleranceShare * specifications->GetScaleFactor(),
                  vertex, pieces, &impacted, &modified)) &&
              vertex;
      }
      else
      {
        int kind = 0;
        const std::int16_t code = _Modifier->CutEdge(edge, located, vertex, pieces[0], pieces[1], kind);
        // Codes 0 to 2 count as a cut, and even then a vertex must have come back.
        cut = code >= 0 && code <= 2 && vertex;
      }
      if (!cut)
        Print()->TraPrint("VyrQelTopCurveExplicitation::ExplicitVertex : Echec Cut edge  =%u \n", TagOf(edge));
      else
        explicitVertex = vertex;
      break;
    }
    case VyrQelTopologicalDimension::Face:
    {
      VyrQelTopVertex* vertex = nullptr;
      if (FAILED(_Modifier->CreateExplicitVertex(external, vertex)) || !vertex)
        Print()->TraPrint("VyrQelTopCurveExplicitation::ExplicitVertex : Echec CreateExplicitVertex du vertex =%u \n",
                          TagOf(external));
      else
        explicitVertex = vertex;
      break;
    }
    default: break;
    }
  }
  if (!explicitVertex)
  {
    Print()->TraPrint("VyrQelTopCurveExplicitation::ExplicitVertex : Echec ExplicitVertexExternal du vertex =%u \n",
                      TagOf(external));
    Print()->TraPrint("VyrQelTopCurveExplicitation::ExplicitCurve : \xe9" "chec d'explicitation du vertex "
                      "extr\xe9mit\xe9 = %u \n",
                      TagOf(external));
    return false;
  }
  return true;
}

// Rewrites the meetings in place on the edges that are current now, after activations and cuts.
// Path abscissas stay and those on the curve are computed anew, so CutChain gets parameters that
// fit the edges it will cut. A meeting whose current edge or curve cannot be found fails the whole
// step.
bool VyrQelTopCurveExplicitation::MoveToCurrentEdges(VyrQelArrayOfPtr& intersections)
{
  for (VyrQelTessCurveInt* meeting : VyrTyped<VyrQelTessCurveInt>(intersections))
  {
    MeetingRecord record = Read(meeting);
    VyrQelTopEdge* edge = AsEdge(record.object);
    // Meetings with vertices, and with external edges that are not removed, are left as they are.
    if (!edge || (edge->IsExternal() && edge->IsFlagged(VyrQelTopStatus::Removed) <= 0))
      continue;
    const bool confusion = record.type == TessCurveConfusion;
    // A confusion is looked up at its middle, because its ends may lie on the limit between two
    // pieces: [2, 6] is looked up at 4.
    const double met = confusion ? 0.5 * (record.b[0] + record.b[1]) : record.b[2];
    VyrQelTopEdge* current = nullptr;
    double abscissa = 0.0;
    CurrentAt(edge, met, record.metCurve, current, abscissa);
    VyrQelTessCurve* curve = current ? current->GetCurveOnSupport() : nullptr;
    if (!curve)
      return false;
    double distance = 0.0;
    // The old b values measure along the former curve and mean nothing on a piece of it, so the
    // path points are projected onto the current curve.
    for (int k = 0; k < 3; ++k)
      record.b[k] = Geometry::Project(curve, Geometry::PointAt(_Path, record.a[k]), distance);
    if (confusion)
    {
      // The sense has to be taken before the swap below, which loses it. If the path's ends
      // project to 6 and 2 on a straight curve, the cosine is negative: orientation becomes -1 and
      // b is stored as [2, 6].
      const double cosine =
          Geometry::Cosine(Geometry::PointAt(_Path, record.a[1]) - Geometry::PointAt(_Path, record.a[0]),
                           Geometry::PointAt(curve, record.b[1]) - Geometry::PointAt(curve, record.b[0]));
      record.orientation = cosine >= 0.0 ? 1 : -1;
      if (record.b[0] > record.b[1])
        std::swap(record.b[0], record.b[1]);
    }
    meeting->Remove();
    if (FAILED(meeting->Initialize(_Path, curve, current, record.type)) ||
        FAILED(meeting->Append(record.a[0], record.a[1], record.a[2], record.b[0], record.b[1], record.b[2],
                               record.distance, record.orientation, record.kind)))
      return false;
  }
  return true;
}

// Cuts a copy of the path at the meetings into a linked chain of steps. The chain is handed out as
// soon as it exists, so on a false return the caller still has to free it. The meetings must be
// sorted along the path, as the loop depends on that order.
bool VyrQelTopCurveExplicitation::CutChain(VyrQelArrayOfPtr& intersections, VyrQelTopVertex* start,
                                           VyrQelTopVertex* end, VyrQelTopSplitStep*& chain)
{
  VyrQelTopGlobalSpecifications* specifications = _Manager->GetMeshSpecs();
  const double topologySize = specifications->GetMaxSize();
  const double epsL = kScaledEpsilon * specifications->GetScaleFactor();
  const bool external = _ExternalEdge != nullptr;
  const double pathLength = Geometry::Length(_Path);
  const VyrMathVector pathStart = Geometry::PointAt(_Path, 0.0);
  const VyrMathVector pathEnd = Geometry::PointAt(_Path, pathLength);

  VyrQelListOfTopologicalObject startEdges;
  VyrQelListOfTopologicalObject endEdges;
  if (start)
    start->GetConnected(VyrQelTopologicalDimension::Edge, startEdges, 2, 0);
  if (end)
    end->GetConnected(VyrQelTopologicalDimension::Edge, endEdges, 2, 0);
  // The steps take over and split this copy; _Path stays whole, and points and distances below are
  // measured on it.
  VyrQelTessCurve* clone = _Path->Clone();
  if (!clone)
    return false;
  chain = new (std::nothrow) VyrQelTopSplitStep(start, end, clone);
  if (!chain)
  {
    clone->Release();
    return false;
  }

  // True when the object is the end vertex itself or one of the edges connected to it; a null
  // vertex has no incident objects.
  const auto incident = [](VyrQelTopologicalObject* object, VyrQelTopVertex* vertex,
                           const VyrQelListOfTopologicalObject& edges) {
    return object && vertex && (object == vertex || edges.Locate(object) > 0);
  };
  const auto vertexDistance = [](VyrQelTopVertex* vertex, const VyrMathVector& point) {
    double xyz[3];
    vertex->GetCurrentCoor(xyz);
    return (VyrMathVector(xyz) - point).Norm();
  };

  VyrQelTopologicalObject* previousObject = nullptr;
  // Going from the last meeting to the first keeps the head step starting at abscissa 0, so path
  // abscissas stay valid on it without a shift. With meetings at 3 and 7 on a length of 10, the
  // first cut leaves 0-7 and 7-10, the second 0-3, 3-7 and 7-10.
  for (int i = intersections.Size(); i >= 1; --i)
  {
    const MeetingRecord record = Read(static_cast<VyrQelTessCurveInt*>(intersections[i]));
    const bool confusion = record.type == TessCurveConfusion;
    VyrQelTopEdge* metEdge = AsEdge(record.object);
    VyrQelTopVertex* metVertex =
        record.object && record.object->GetDimension() == VyrQelTopologicalDimension::Vertex
            ? static_cast<VyrQelTopVertex*>(record.object)
            : nullptr;
    const double metLength = Geometry::Length(record.metCurve);
    const int points = confusion ? 2 : 1;
    int atEnds[2] = {0, 0};  // per point: 1 at the path start, 2 at its end, 0 elsewhere
    int cutStatus[2] = {-1, -1};
    for (int p = 0; p < points; ++p)
    {
      // A confusion is cut at its end first, then at its start.
      const int slot = confusion ? (p == 0 ? 1 : 0) : 2;
      double abscissa = record.a[slot];
      double metAbscissa = record.b[2];
      // b is ascending, so on a reversed confusion the path's end of it matches the low value:
      // with b = [2, 6] and orientation -1, slot 1 gives 2 and slot 0 gives 6.
      if (confusion)
        metAbscissa = (slot == 1) == (record.orientation >= 0) ? record.b[1] : record.b[0];
      const VyrMathVector point = Geometry::PointAt(_Path, abscissa);
      double toStart = (point - pathStart).Norm();
      double toEnd = (point - pathEnd).Norm();
      const bool incidentStart = incident(record.object, start, startEdges);
      const bool incidentEnd = incident(record.object, end, endEdges);

      bool goesOn = true;
      if (!external)
      {
        // Between two given vertices, a crossing near an end with that vertex or one of its edges
        // is the end itself and needs no cut. Confusions go on, since their step must still be
        // marked.
        if (!confusion && ((toStart < _VertexTolerance && incidentStart) || (toEnd < _VertexTolerance && incidentEnd)))
          goesOn = false;
      }
      else
      {
        // A crossing with something incident to an end is absorbed by that end from further away:
        // 1.0 for a topology size of 10.
        const double tolerance =
            !confusion && (incidentStart || incidentEnd) ? kIncidentCrossingShare * topologySize : _VertexTolerance;
        // Near an end, a vertex nearer to the point than the path end brings the point to that end.
        if (start && toStart <= 2.0 * tolerance)
          toStart = std::min(toStart, vertexDistance(start, point));
        if (end && toEnd <= 2.0 * tolerance)
          toEnd = std::min(toEnd, vertexDistance(end, point));
        if (toStart <= tolerance || toEnd <= tolerance)
          goesOn = toStart > (incidentStart ? tolerance : epsL) && toEnd > (incidentEnd ? tolerance : epsL);
        if (!goesOn)
          atEnds[p] = toStart <= toEnd ? 1 : 2;
      }
      if (!goesOn)
        continue;

      VyrQelTessCurve* stepCurve = chain->GetCurve();
      const double stepLength = Geometry::Length(stepCurve);
      // Measured on the head step as already shortened, not on the whole path. Between two given
      // vertices, a point at the step's limit is still let through when its object differs from
      // the one cut last, as two objects may be met at one place. An external path has no such
      // exception.
      const bool inside = abscissa >= epsL && abscissa <= stepLength - epsL;
      const bool otherObject = !external && record.object != previousObject;
      const bool genuine = !metEdge || external || record.distance <= kGenuineDistanceShare * _IntersectionTolerance ||
                           (metAbscissa >= kInsideMetCurve && metAbscissa <= metLength - kInsideMetCurve);
      if (!(inside || otherObject) || !genuine)
      {
        if (Geometry::Print())
          Print()->TraPrint("VyrQelTopCurveExplicitation::ExplicitPath : Rejet d'une fausse intersection extremit\xe9 "
                            "du path courant l'edge = %u, distmin = %g, abscpath = %g, lpath = %g, abscTopo = %g, "
                            "ltopo = %g \n",
                            TagOf(record.object), record.distance, abscissa, stepLength, metAbscissa, metLength);
        continue;
      }
      // A path confined to a domain must not meet an edge that is not IsMonoDomain; the whole cut
      // stops here.
      if (!external && _Domain && metEdge && !metEdge->IsMonoDomain())
      {
        Print()->TraPrint("VyrQelTopCurveExplicitation::ExplicitPath : Path sort du domaine = %u pour l'object = %u \n",
                          TagOf(_Domain), TagOf(record.object));
        return false;
      }
      // A point on the step's limit is moved slightly inward, as CutSplitStep makes no cut at 0 or
      // at the full length. With a scale factor of 1, epsL is 1e-08: 0 becomes 1e-10, and the end
      // of a step of length 10 becomes 9.99999.
      if (abscissa < DBL_EPSILON)
        abscissa = 0.01 * epsL;
      else if (abscissa >= stepLength - DBL_EPSILON)
        abscissa = (1.0 - 100.0 * epsL) * stepLength;
      // On a step shorter than the shift, or with a very large epsL, the shifted value falls
      // outside the step; the middle is taken then.
      if (abscissa < 0.0 || abscissa >= stepLength)
        abscissa = 0.5 * stepLength;
      int status = 0;
      if (FAILED(CutSplitStep(chain, abscissa, metVertex ? nullptr : metEdge, metAbscissa, metVertex, status)))
      {
        Print()->TraPrint("VyrQelTopCurveExplicitation::ExplicitPath : echec du cut du splitStep pour l'object = %u \n",
                          TagOf(record.object));
        return false;
      }
      cutStatus[p] = status;
      previousObject = record.object;
    }
    // When both ends of a confusion were absorbed by the same path end, no step is left that runs
    // along the edge, so none is marked.
    if (confusion && metEdge && !(atEnds[0] != 0 && atEnds[0] == atEnds[1]))
    {
      // The step that starts where the confusion starts runs along its edge.
      VyrQelTopSplitStep* along = cutStatus[1] == 0 ? chain->GetNext() : chain;
      if (along)
        along->SetConfusionEdge(metEdge);
    }
  }
  return true;
}

// Splits one step in two and links the new one behind it. Status is 0 after a cut, 1 when the cut
// falls at the step's start and 2 at its end; in those two cases S_OK is returned and the step is
// unchanged. Status is also 0 on failure, so the HRESULT must be tested first.
HRESULT VyrQelTopCurveExplicitation::CutSplitStep(VyrQelTopSplitStep* step, double abscissa, VyrQelTopEdge* crossedEdge,
                                                  double parameter, VyrQelTopVertex* vertex, int& status)
{
  status = 0;
  if (!step)
    return E_INVALIDARG;
  VyrQelTessCurve* curve = step->GetCurve();
  if (!curve)
    return VYR_FAIL("the split step has no curve");
  const double length = Geometry::Length(curve);
  if (abscissa <= 0.0)
  {
    status = 1;
    return S_OK;
  }
  if (abscissa >= length)
  {
    status = 2;
    return S_OK;
  }
  VyrQelTessCurve* first = nullptr;
  VyrQelTessCurve* second = nullptr;
  curve->Split(abscissa, first, second);
  // A piece with fewer than two points is no curve; releasing and clearing it lets the tests below
  // treat it as absent.
  const auto discard = [](VyrQelTessCurve*& part) {
    if (part && part->GetNumberOfPoints() < 2)
    {
      part->Release();
      part = nullptr;
    }
  };
  discard(first);
  discard(second);
  if (!first && !second)
    return VYR_FAIL("both pieces of the split curve have fewer than two points");
  // With one piece missing the cut fell on an end. The remaining piece is released too, because
  // the step keeps its uncut curve.
  if (!second || !first)
  {
    status = !second ? 2 : 1;
    if (first)
      first->Release();
    if (second)
      second->Release();
    return S_OK;
  }
  // The new step carries the second piece together with what was met at the cut: a vertex, with
  // 1.0 as parameter, or else the crossed edge and the abscissa on it. It takes over the reference
  // to the second piece.
  auto* next = new (std::nothrow)
      VyrQelTopSplitStep(second, vertex, vertex ? nullptr : crossedEdge, vertex ? 1.0 : parameter);
  if (!next)
  {
    first->Release();
    second->Release();
    return E_OUTOFMEMORY;
  }
  // The old curve is given up only once the new step exists, so a failed allocation leaves the
  // chain as it was.
  curve->Release();
  step->SetCurve(first);
  // The new step must take the old successor before it becomes the successor itself, or the rest
  // of the chain would be lost.
  next->SetNext(step->GetNext());
  step->SetNext(next);
  return S_OK;
}
