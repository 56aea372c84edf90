// Active edges added to a built topology: a way out of the acute corners of folded boundaries, and
// one short edge on each closed shell that has no contour at all.

#include "VyrMathSortedArray.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopManagerAlgorithmsServices.h"
#include "VyrQelTopModifier.h"
#include "VyrQelTopOperActivateEdge.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
constexpr double kMaxAcuteAngle = 46.0;   // degrees: the largest corner the service treats
constexpr double kMinFoldAngle = 30.0;    // degrees between faces: the corner lies on a fold
constexpr double kMinWayOutAngle = 70.0;  // degrees from both corner edges
constexpr int kMaxCandidates = 4;
constexpr double kNearlyEqualAngles = 10.0;  // degrees
constexpr double kMuchShorter = 0.25;        // of the length of the preceding way out
constexpr double kDirectionThreshold = 0.001;
constexpr int kExternalMask = 0x2;
constexpr int kActiveExternal = 0x3;

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// Silent unless a trace object is set. The last value defaults to 0 so that messages with three
// tags can share the call.
void Print(const char* format, unsigned a, unsigned b, unsigned c, unsigned d = 0)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, a, b, c, d);
}

// The vertex is taken to be one of the ends; for a vertex that is not, the start comes back. On a
// closed edge the result is the vertex itself, so callers must test for that.
VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (!start || !end)
    return nullptr;
  return start == vertex ? end : start;
}

// The null test matters: an edge without ends would otherwise compare equal and count as closed.
bool IsClosedEdge(const VyrQelTopEdge* edge)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  return start && start == end;
}

// The angle at the vertex between two of its edges on the tessellation, in degrees; negative when
// it cannot be computed.
double AngleAt(const VyrQelTopVertex* vertex, VyrQelTopEdge* first, VyrQelTopEdge* second)
{
  const double angle = vertex->GetAngle(first, second, -1.0, 0, 0, 0);
  // A failure stays at exactly -1 instead of being scaled to degrees, so callers must test for a
  // negative angle before comparing it with a limit.
  return angle < 0.0 ? -1.0 : Degrees(angle);
}

// A way out of a corner: the inactive edge, its angle with the corner's edges and the edge that
// continues it beyond a free end.
struct WayOut
{
  double angle = 0.0;
  VyrQelTopEdge* aligned = nullptr;
};

// Measures the whole route, continuation included, so that PreferMuchShorterWays compares what
// would really be activated.
double LengthOf(VyrQelTopEdge* edge, const WayOut* way)
{
  double length = edge->GetLengthOnTess();
  if (way->aligned)
    length += way->aligned->GetLengthOnTess();
  return length;
}

// The active external edges meeting at a vertex on a fold at an acute corner, and the inactive
// external edges leaving it that may be activated.
class AcuteCorner
{
public:
  // The service that finds the edge continuing another beyond a vertex.
  using AlignedEdgeOf = VyrQelTopEdge* (*)(VyrQelTopEdge*, VyrQelTopVertex*, int, double);

  // The pointers are borrowed, not owned. Find must have returned true before Activate or the tag
  // getters are called, because they use the two edges it stores.
  AcuteCorner(VyrQelTopModifier* modifier, VyrQelTopVertex* vertex, AlignedEdgeOf alignedEdgeOf)
      : _Modifier(modifier),
        _Vertex(vertex),
        _AlignedEdgeOf(alignedEdgeOf)
  {}

  // True when the vertex is such a corner (the two edges are then known).
  bool Find(double maxAngle)
  {
    // This list is filled once and read again by CollectCandidates, which takes the inactive edges
    // from it.
    _Vertex->GetConnected(VyrQelTopologicalDimension::Edge, _External, kExternalMask, 0);
    int active = 0;
    for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(_External))
      if (object && object->IsActive())
      {
        if (active == 0)
          _First = object;
        else if (active == 1)
          _Second = object;
        // Counting goes on past two so that a vertex with three or more active edges is rejected
        // below, not treated as a corner of the first two.
        ++active;
      }
    if (active != 2)
      return false;
    const double corner = AngleAt(_Vertex, _First, _Second);
    if (corner < 0.0 || corner > maxAngle)
      return false;
    const double fold1 = _First->GetAngleBetweenFaces();
    const double fold2 = _Second->GetAngleBetweenFaces();
    if (fold1 < 0.0 || fold2 < 0.0)
      return false;
    // One folded edge is enough: face angles of 35 and 5 degrees pass, 20 and 25 do not. Both must
    // have been computable, though.
    return Degrees(fold1) >= kMinFoldAngle || Degrees(fold2) >= kMinFoldAngle;
  }

  // Activates the best way out; true when some edge was activated.
  bool Activate()
  {
    // The order of these steps matters: the sorted candidates fill the map, the shorter ways are
    // then moved up in it, and ActivateFirstWay tries the entries in map order.
    CollectCandidates();
    if (_Candidates.empty())
      return false;
    OrderCandidates();
    PreferMuchShorterWays();
    return ActivateFirstWay();
  }

  unsigned FirstTag() const { return _First->GetTag(); }
  unsigned SecondTag() const { return _Second->GetTag(); }

private:
  void CollectCandidates()
  {
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(_External))
    {
      // A closed edge would lead straight back to the corner, so it is no way out.
      if (!edge || edge->IsActive() || IsClosedEdge(edge))
        continue;
      const double a1 = AngleAt(_Vertex, edge, _First);
      const double a2 = AngleAt(_Vertex, edge, _Second);
      if (a1 < 0.0 || a2 < 0.0)
        continue;
      const double angle = std::max(a1, a2);
      if (angle < kMinWayOutAngle)
        continue;
      _Candidates.push_back(edge);
      _Sorted.push_back(angle);
      // The candidate's index travels next to its angle through the sort. Angles 80 and 120 give
      // the array 80, 0, 120, 1, and the index is cast back when the pair is read.
      _Sorted.push_back(static_cast<double>(_Candidates.size() - 1));
      // At most four usable edges are kept, in the order the vertex lists them.
      if (static_cast<int>(_Candidates.size()) == kMaxCandidates)
        break;
    }
  }

  // Largest angle first; each way out gets the edge that continues it beyond a free far end.
  void OrderCandidates()
  {
    const int count = static_cast<int>(_Candidates.size());
    VyrMathSortedArray::VyrMathDoubleSort(_Sorted.data(), count, 2, 1, 0);
    // The map stores addresses of elements of _Ways, so the vector must not reallocate while it
    // grows. At most one way is added per candidate, which this capacity covers.
    _Ways.reserve(_Candidates.size());
    // The sort leaves the largest angle at the end, hence the walk backwards. For the pairs 80, 0,
    // 120, 1 it takes candidate 1 first, then candidate 0.
    for (int i = count - 1; i >= 0; --i)
    {
      VyrQelTopEdge* edge = _Candidates[static_cast<std::size_t>(_Sorted[2 * i + 1])];
      VyrQelTopVertex* far = OtherEnd(edge, _Vertex);
      if (!far || far == _Vertex)
        continue;
      WayOut way;
      way.angle = _Sorted[2 * i];
      // A far end of degree 2 or more, or one in a wire, already gives the edge something to end
      // on, so no continuation is looked for. The minimum of 0.0 accepts any continuation whose
      // angle is above zero.
      if (far->GetDegree(0) < 2 && !far->IsInWire())
        way.aligned = _AlignedEdgeOf(edge, far, kExternalMask, 0.0);
      _Ways.push_back(way);
      _Map.Add(edge, static_cast<void*>(&_Ways.back()));
    }
  }

  // Among nearly equal angles, a much shorter way out comes first (one pass).
  void PreferMuchShorterWays()
  {
    for (int i = 0; i + 1 < _Map.GetCount(); ++i)
    {
      const VyrQelTopologicalObject* first = nullptr;
      const VyrQelTopologicalObject* second = nullptr;
      void* firstWay = nullptr;
      void* secondWay = nullptr;
      _Map.GetElement(i, first, firstWay);
      _Map.GetElement(i + 1, second, secondWay);
      const auto* a = static_cast<const WayOut*>(firstWay);
      const auto* b = static_cast<const WayOut*>(secondWay);
      const double lengthA =
          LengthOf(const_cast<VyrQelTopEdge*>(static_cast<const VyrQelTopEdge*>(first)), a);
      const double lengthB =
          LengthOf(const_cast<VyrQelTopEdge*>(static_cast<const VyrQelTopEdge*>(second)), b);
      // Ways at 120 and 115 degrees with lengths 10 and 2 are swapped, since 5 is below 10 and 2
      // is below 2.5; with a length of 3 they stay. In this single pass a long way can slip down
      // several places, while a short one rises by one at most.
      if (std::fabs(a->angle - b->angle) < kNearlyEqualAngles && lengthB < kMuchShorter * lengthA)
        _Map.Swap(i, i + 1);
    }
  }

  bool ActivateFirstWay()
  {
    for (int i = 0; i < _Map.GetCount(); ++i)
    {
      const VyrQelTopologicalObject* key = nullptr;
      void* value = nullptr;
      _Map.GetElement(i, key, value);
      const auto* way = static_cast<const WayOut*>(value);
      VyrQelTopEdge* steps[2] = {const_cast<VyrQelTopEdge*>(static_cast<const VyrQelTopEdge*>(key)),
                                 way->aligned};
      // Where the route has got to. For a corner V, an edge V-A and a continuation A-B, the first
      // step moves it to A, so that the second step finds B as its far end.
      VyrQelTopVertex* current = _Vertex;
      bool activated = false;
      for (VyrQelTopEdge* edge : steps)
      {
        if (!edge)
          break;
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        edge->GetCurrentVertices(start, end);
        if (!start || !end)
          continue;
        VyrQelTopVertex* far = start == current ? end : start;
        // With a continuation the far end may be free, as the next step goes on from there.
        // Without one, the edge must end at a vertex of degree 2 or more or in a wire.
        const bool worth = way->aligned || far->GetDegree(0) >= 2 || far->IsInWire();
        if (!worth || !VyrQelTopOperActivateEdge::IsTopologicallyActivable(edge))
          break;  // the way out leads nowhere: its continuation would dangle
        if (FAILED(_Modifier->ActivateEdge(edge, 1)))
          break;
        Print("Activate edge %u in acuteAngle at vertex %u between edge1=%u and edge2=%u\n", edge->GetTag(),
              _Vertex->GetTag(), _First->GetTag(), _Second->GetTag());
        activated = true;
        current = far;
      }
      // Only one way is activated per corner; the next in the map is tried only if this one
      // activated nothing.
      if (activated)
        return true;
    }
    return false;
  }

  // The modifier, the vertex and the edges belong to the topology layer; this object lives only
  // while one corner is treated.
  VyrQelTopModifier* _Modifier;
  VyrQelTopVertex* _Vertex;
  AlignedEdgeOf _AlignedEdgeOf;
  VyrQelListOfTopologicalObject _External;
  VyrQelTopEdge* _First = nullptr;
  VyrQelTopEdge* _Second = nullptr;
  std::vector<VyrQelTopEdge*> _Candidates;
  std::vector<double> _Sorted;  // (angle, candidate index) pairs
  std::vector<WayOut> _Ways;    // reserved before the map points into it
  VyrQelMapOfTopologicalObject _Map;
};

// Tries to lay one short active edge across a closed domain from a corner of its tessellation.
bool CreateDummyEdgeAt(VyrQelTopModifier* modifier, VyrQelTessSupport* support, VyrQelTopDomain* domain,
                       VyrQelTopFace* face, const VyrQelTessNode* corner, double step)
{
  const double xyz[3] = {corner->xyz[0], corner->xyz[1], corner->xyz[2]};
  VyrQel2DPointOnSupport start(support, xyz);
  double distance = 0.0;
  // A false result here or below is not fatal: CreateDummyEdges goes on to the next triangle
  // corner.
  if (FAILED(start.LocateOnSupport(&distance, 0)))
    return false;
  double direction[3] = {0.0, 0.0, 0.0};
  if (FAILED(start.EvalDirection(direction)))
    return false;
  direction[0] = std::fabs(direction[0]) > kDirectionThreshold ? 0.0 : 1.0;

  // The end point begins as a copy of the start and is then moved by step along the surface, so
  // the step sets how far apart the two ends of the edge lie.
  VyrQel2DPointOnSupport end(start);
  if (FAILED(end.LocateOnSupport(&distance, 0)))
    return false;
  end.Displace(direction, step, nullptr, VyrQelPointOnSupport::Geodesic);

  VyrQelTessCurve* path = start.ComputePath(&end, nullptr);
  if (!path)
    return false;
  double startXyz[3];
  double endXyz[3];
  start.GetGlobalCoordinates(startXyz);
  end.GetGlobalCoordinates(endXyz);
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* second = nullptr;
  VyrQelTopDomain* holding = nullptr;
  VyrQelTopDomain* holdingBoth = nullptr;
  VyrQelTopEdge* edge = nullptr;
  // The chain stops at the first failure and also tests the returned pointers. Each call works in
  // the domain reported by the one before: the second vertex goes into holding, and the edge into
  // holdingBoth, the domain reported once both vertices exist.
  const bool created =
      SUCCEEDED(modifier->CreateVertexOnFace(domain, startXyz, first, holding)) && first && holding &&
      SUCCEEDED(modifier->CreateVertexOnFace(holding, endXyz, second, holdingBoth)) && second &&
      holdingBoth &&
      SUCCEEDED(modifier->CreateEdgeOnFace(first, second, face, holdingBoth, path, nullptr, edge)) && edge &&
      SUCCEEDED(modifier->ActivateEdge(edge, 1));
  // The path is released whether or not the edge was made, so there must be no early return
  // between ComputePath and this line.
  path->Release();
  return created;
}
}  // namespace

// maxAngle is in degrees and must lie between 0 and 46; 50 is refused, not lowered to the limit. A
// corner where no edge could be activated is only traced, and the result is still S_OK.
HRESULT
VyrQelTopManagerAlgorithmsServices::ActiveEdgeLinkedToAcuteAngle(VyrQelTopManagerAlgorithms* algorithms,
                                                                 double maxAngle)
{
  if (!algorithms || maxAngle < 0.0 || maxAngle > kMaxAcuteAngle)
    return E_INVALIDARG;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTopManager* manager = algorithms->GetTopManager();
  if (!modifier || !manager)
    return VYR_FAIL("no modifier or no topology manager");

  for (VyrQelTopVertex* vertex = manager->GetFirstVertex(); vertex; vertex = vertex->GetNext())
  {
    // This status test comes first and spares most of the work for vertices that cannot be such a
    // corner; Find then looks at the edges.
    if (!vertex->HasStatus(kActiveExternal))
      continue;
    // A new object is needed for each vertex, because its lists, map and two edges describe a
    // single corner and are not reset.
    AcuteCorner corner(modifier, vertex, &GetAlignedEdge);
    if (!corner.Find(maxAngle))
      continue;
    if (!corner.Activate())
      Print("No edge Activated in cuteAngle at vertex %u between edge1=%u and edge2=%u\n", vertex->GetTag(),
            corner.FirstTag(), corner.SecondTag());
  }
  return S_OK;
}

// Picks the inactive edge that makes the largest angle with the given one, which is the nearest to
// going straight on. Of neighbours at 150 and 170 degrees the second wins; with a minAngle of 175
// the result is null.
VyrQelTopEdge* VyrQelTopManagerAlgorithmsServices::GetAlignedEdge(VyrQelTopEdge* edge,
                                                                  VyrQelTopVertex* vertex, int connectionMask,
                                                                  double minAngle)
{
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  if (edge)
    edge->GetCurrentVertices(start, end);
  // A closed edge is refused too: both its ends are the same vertex, so it has no direction in
  // which to be continued.
  if (!edge || !vertex || !start || !end || start == end || (vertex != start && vertex != end))
  {
    VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Invalid argument\"", E_INVALIDARG);
    return nullptr;
  }
  VyrQelListOfTopologicalObject connected;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, connected, connectionMask, 0);
  VyrQelTopEdge* best = nullptr;
  // Starting at 0 keeps out the edges whose angle could not be computed, since AngleAt gives -1
  // for them. On equal angles the first edge found stays.
  double bestAngle = 0.0;
  for (VyrQelTopEdge* other : VyrTyped<VyrQelTopEdge>(connected))
  {
    if (!other || other == edge || other->IsActive())
      continue;
    const double angle = AngleAt(vertex, edge, other);
    if (angle > bestAngle)
    {
      bestAngle = angle;
      best = other;
    }
  }
  return best && bestAngle >= minAngle ? best : nullptr;
}

// Gives each active closed domain without a contour a short active edge, if some corner of its
// first face allows it. A shell where no corner works is left as it was and does not change the
// S_OK result.
HRESULT VyrQelTopManagerAlgorithmsServices::CreateDummyEdges(VyrQelTopManagerAlgorithms* algorithms)
{
  if (!algorithms)
    return E_INVALIDARG;
  VyrQelTopModifier* modifier = algorithms->GetModifier();
  VyrQelTopManager* manager = algorithms->GetTopManager();
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!modifier || !manager || !specifications || !support)
    return VYR_FAIL("no modifier, topology manager, mesh specifications or tessellated support");
  // The largest mesh size is the distance between the two ends of the new edge.
  const double step = specifications->GetMaxSize();

  // The shells are gathered before any is changed, so the walk along GetNext is over when the new
  // vertices and edges start to alter the topology.
  std::vector<VyrQelTopDomain*> shells;
  for (VyrQelTopDomain* domain = manager->GetFirstDomain(); domain; domain = domain->GetNext())
    if (domain->IsActive() && domain->GetNumberOfContour() == 0 && domain->IsPolyhedralClosed())
      shells.push_back(domain);

  for (VyrQelTopDomain* domain : shells)
  {
    VyrQelTopFace* face = domain->GetIemeFace(0);
    VyrQelTessFace* tessellation = face ? face->GetTessFace() : nullptr;
    // Without triangles there is no corner to start from, so the shell is passed over.
    if (!tessellation || tessellation->GetNumberOfTriangles() <= 0)
      continue;
    domain->ActivateTessFaces();
    bool done = false;
    // Corners are tried one after another until an edge is created and activated: a face with 12
    // triangles allows up to 36 attempts. Both loops test done, so the first success ends the
    // search and a shell gets one edge.
    for (int t = 0; t < tessellation->GetNumberOfTriangles() && !done; ++t)
    {
      const VyrQelTessTriangle& triangle = tessellation->GetTriangles()[t];
      for (int corner = 0; corner < 3 && !done; ++corner)
        if (triangle.nodes[corner])
          done = CreateDummyEdgeAt(modifier, support, domain, face, triangle.nodes[corner], step);
    }
  }
  return S_OK;
}
