// Closed fillet ribbons: the rings of blend faces that close on themselves around a collar, a dart
// or a bead, as the modeller finds them, and the fillet shapes that lie across them from one
// boundary of the ring to the other.
#include "VyrBody.h"
#include "VyrFace.h"
#include "VyrGeoFactory.h"
#include "VyrIPvqClosedFilletRibbonFinder.h"
#include "VyrIQelTopology.h"
#include "VyrIQelTopologyVisuDebug.h"
#include "VyrListPtrVyrFace.h"
#include "VyrListValVyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrModellerError.h"
#include "VyrQelExtITopology.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFilletManager.h"
#include "VyrQelTopFilletTools.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopShape.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"
#include "WdnTkCompatCtx.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace VyrQelTopFilletTools;

namespace
{
// Cast to VyrQelGeometricFeatureShape for the rule test in ComputeClosedFilletRibbon; without an
// active rule of this kind no ring is looked for, and the ribbon maps get no entries from it.
constexpr int kDartShape = 12;
constexpr int kBlendSurfaces = 14;          // the finder's first setting: every curved kind of surface
constexpr int kTangentJoins = 1;            // the finder's second setting
constexpr double kShortEdgeRatio = 0.08;    // of the mesh size: an end edge short enough to ignore
// Compared strictly against the turn in degrees, so a turn of exactly 30 is not a corner.
constexpr double kCornerDegrees = 30.0;     // a ring boundary turns by more at a corner
constexpr int kPointColour = 248;
constexpr int kPointSize = 20;

double MeshSize(const VyrQelTopManager* manager)
{
  // GetMeshSizes fills three values; the other two are read only because the call needs somewhere
  // to put them.
  double size = 0.0;
  double low = 0.0;
  double high = 0.0;
  manager->GetMeshSpecs()->GetMeshSizes(size, low, high);
  return size;
}

bool Contains(const std::vector<VyrQelTopologicalObject*>& objects, const VyrQelTopologicalObject* object)
{
  return std::find(objects.begin(), objects.end(), object) != objects.end();
}

std::vector<VyrQelTopologicalObject*> AsVector(const VyrQelListOfTopologicalObject& list)
{
  return std::vector<VyrQelTopologicalObject*>(list.begin(), list.end());
}

// A temporary shape on a set of faces, cut into sides as fillet shapes are.
std::unique_ptr<VyrQelTopShape> CutShape(const VyrQelTopFilletManager& manager, VyrQelTopManagerAlgorithms* algorithms,
                                         std::vector<VyrQelTopFace*> faces)
{
  // The result is null for an empty face list or a failed Initialize, so callers test it before
  // asking for sides. The shape lives only as long as the returned pointer.
  auto shape = std::make_unique<VyrQelTopShape>(algorithms);
  if (faces.empty() || FAILED(shape->Initialize(faces.data(), static_cast<int>(faces.size()))))
    return nullptr;
  manager.ComputeShapeSides(shape.get(), 0);
  return shape;
}

// What a ring is made of, for the side tests: its internal edges and its two boundary wires.
struct RingEdges
{
  // These are plain pointers into the topology, and nothing here frees them.
  std::vector<VyrQelTopologicalObject*> internal;
  std::vector<VyrQelTopologicalObject*> boundary;
  std::vector<VyrQelTopWire*> wires;  // the skin's

  // False unless the ring has exactly two boundary wires.
  bool Read(VyrQelTopSkin* ring)
  {
    VyrQelListOfTopologicalObject inner;
    VyrQelListOfTopologicalObject outer;
    ring->GetAllEdges(inner, outer, 0);
    internal = AsVector(inner);
    boundary = AsVector(outer);
    // The skin is computed before its boundary wires are asked for; the edge lists above are read
    // without it.
    ring->Compute();
    VyrQelTopWire** found = nullptr;
    int count = 0;
    ring->GetBoundaryWires(found, count);
    // The wire pointers are copied out and the array that carried them is freed here, while the
    // wires stay with the skin. A negative count is treated as zero.
    wires.assign(found, found + std::max(count, 0));
    delete[] found;
    // Crosses indexes wires 0 and 1 directly, so it may be called only after this has returned
    // true.
    return wires.size() == 2;
  }

  // Every edge of the side is internal to the ring; on a three-sided shape an end edge shorter
  // than the tolerance may lie elsewhere.
  bool AlongRing(const VyrQelTopWire* side, int sides, double shortEdge) const
  {
    // A null side counts as having no edges, and a side without edges is not along the ring.
    const int count = side ? side->GetNbEdge() : 0;
    if (count < 1)
      return false;
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopEdge* edge = side->GetEdge(i, nullptr);
      if (Contains(internal, edge))
        continue;
      // With a mesh size of 10 the tolerance is 0.8: on a three-sided shape a first or last edge
      // of 0.5 that is not internal is passed over, but the same edge in the middle of the side,
      // or on a four-sided shape, rejects the side. A side of one edge counts as an end edge.
      const bool endEdge = i == 0 || i == count - 1;
      if (!(sides == 3 && endEdge && edge && edge->GetLength(0) < shortEdge))
        return false;
    }
    return true;
  }

  // Along the ring, from one boundary wire to the other.
  bool Crosses(const VyrQelTopWire* side, int sides, double shortEdge) const
  {
    if (!AlongRing(side, sides, shortEdge))
      return false;
    // Being along the ring is not enough: a side can follow internal edges and still start and
    // finish on the same boundary, or stop inside the ring. The two end vertices decide.
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    side->GetCurrentVertices(start, end);
    if (!start || !end)
      return false;
    // IsIn answers the vertex's position in the wire, -1 when it is not on it.
    const auto on = [](const VyrQelTopWire* wire, const VyrQelTopVertex* vertex) {
      return wire->IsIn(vertex, 0) >= 0;
    };
    // Sides run in either direction, so both pairings of ends and wires are tried.
    return (on(wires[0], start) && on(wires[1], end)) || (on(wires[1], start) && on(wires[0], end));
  }
};

void TraceFaces(VyrTrace& trace, const std::vector<VyrQelTopFace*>& faces)
{
  for (std::size_t i = 0; i < faces.size(); ++i)
    trace.TraPrint(i + 1 < faces.size() ? "Face=%u," : "Face=%u\n", faces[i]->GetTag());
}

VyrQelTopFace** NewArray(const std::vector<VyrQelTopFace*>& faces)
{
  // There is at least one slot, set to null, so the first element can be read even for an empty
  // list. The array comes from new[] and must be freed with delete[].
  auto* array = new VyrQelTopFace*[std::max<std::size_t>(faces.size(), 1)]();
  std::copy(faces.begin(), faces.end(), array);
  return array;
}

std::vector<VyrQelTopFace*> NonNull(VyrQelTopFace* const* faces, int count)
{
  // Null entries are dropped and a null array gives an empty list, so the result can be shorter
  // than count.
  std::vector<VyrQelTopFace*> result;
  for (int i = 0; faces && i < count; ++i)
    if (faces[i])
      result.push_back(faces[i]);
  return result;
}
}  // namespace

VyrQelTopSkin* VyrQelTopFilletManager::RibbonOf(const VyrQelTopFace* face) const
{
  // A null result means the face is in no known ring. The map is keyed by non-const pointers,
  // hence the cast; the face itself is not changed.
  void* ribbon = nullptr;
  return _RibbonFaceMap.Lookup(const_cast<VyrQelTopFace*>(face), ribbon) >= 0 ? static_cast<VyrQelTopSkin*>(ribbon)
                                                                             : nullptr;
}

// ---- The rings ------------------------------------------------------------------------------------

HRESULT VyrQelTopFilletManager::ComputeClosedFilletRibbon()
{
  VyrQelTopManager* manager = GetTopManager();
  if (!_Algorithms || !manager)
    return VYR_FILLET_FAIL("no manager algorithms or topology manager");
  // The tests that can rule out the whole search come first, because creating and running the
  // modeller's finder is the costly part. Leaving here is a success with no rings, not an error.
  if (manager->GetSupportDimension() == 3 || manager->GetNumberOfFreeOrNonManifoldEdges(1) == 0)
    return S_OK;
  VyrIQelTopology* topology = manager->GetTopology();
  if (!topology)
    return VYR_FILLET_FAIL("the topology manager has no topology");
  // The debug view is optional: when the topology does not offer the interface the handle stays
  // empty and the points are stored but not drawn.
  VyrHandle<VyrIQelTopologyVisuDebug> visu;
  {
    VyrIQelTopologyVisuDebug* asked = nullptr;
    if (SUCCEEDED(topology->QueryInterface(IID_VyrIQelTopologyVisuDebug, reinterpret_cast<void**>(&asked))) && asked)
      visu.Attach(asked);
  }
  auto* extension = dynamic_cast<VyrQelExtITopology*>(topology->GetImpl());
  if (!extension || !extension->IsRuleActive(static_cast<VyrQelGeometricFeatureShape>(kDartShape)))
    return S_OK;

  VyrQelSupportDefinition* definition = manager->GetSupportDefinition();
  VyrQelTessSupport* support = manager->GetTessSupport();
  VyrBody* body = definition ? definition->GetBody() : nullptr;
  VyrQelPath* path = definition ? definition->GetSupport() : nullptr;
  VyrGeoFactory* factory = body ? body->GetFactory() : nullptr;
  if (!definition || !support || !body || !path || !factory)
    return VYR_FILLET_FAIL("no support definition, tessellated support, body, path or factory");
  VyrSoftwareConfiguration* configuration = manager->GetSoftwareConfig();
  if (!configuration)
    return E_OUTOFMEMORY;

  // The switch is static, so it is built once, on the first call that gets this far.
  static const VyrSwitch withPoints("VyrQelComputePointsForClosedFilletRibbon");
  const double started = VyrQelTimer(0);
  VyrIPvqClosedFilletRibbonFinder* finder = VyrPvqCreateClosedFilletRibbonFinder(*factory, *configuration, *body);
  if (!finder)
    return VYR_FILLET_FAIL("the modeller gave no closed fillet ribbon finder");
  // Every way out from here on, including the modeller error below, releases the finder through
  // this pointer.
  const std::unique_ptr<VyrIPvqClosedFilletRibbonFinder, void (*)(VyrIPvqClosedFilletRibbonFinder*)> release(
      finder, [](VyrIPvqClosedFilletRibbonFinder* owned) { owned->Release(); });
  finder->SetBlendSurfaces(kBlendSurfaces);
  finder->SetTangentJoinsOnly(kTangentJoins);
  if (withPoints.IsOn())
  {
    finder->SetComputeExtremityPoints(1);
    finder->SetPointsOnBothWires(1);
  }
  try
  {
    // The context covers the run alone; it is destroyed on leaving the try block, also when Run
    // throws, so it is gone before the error is handled.
    const WdnTkCompatCtx context(configuration);
    finder->Run();
  }
  catch (VyrModellerError& error)
  {
    error.Flush();
    return VYR_FILLET_FAIL("the closed fillet ribbon finder failed");
  }
  VyrTrace& trace = *VyrQelTraceServices::_Print;
  trace.TraPrint("VyrQelTopFilletManager::ComputeClosedFilletRibbon: NbFaces=%d CPU=%f \n", manager->GetNumberOfFace(),
                 VyrQelTimer(0) - started);

  // A null placement means the modeller's points are used as they come.
  const VyrMathTransformation* placement = support->GetTransformation();
  // Ribbons, their faces and their points are all numbered from 1 by the modeller lists, unlike
  // the mesh-side loops in this code.
  for (int i = 1; i <= finder->GetNumberOfRibbons(); ++i)
  {
    VyrListPtrVyrFace cadFaces;
    if (finder->GetRibbonFaces(i, cadFaces) != 0 || cadFaces.Size() < 1)
      continue;
    trace.TraPrint("VyrQelTopFilletManager::ComputeClosedFilletRibbon: Closed ribbon %i \n", i);
    // The skin belongs to this pointer until it is known to hold a face, so a ribbon none of whose
    // faces has a mesh counterpart is freed at the end of the turn.
    auto ring = std::make_unique<VyrQelTopSkin>(_Algorithms, 1);
    for (int k = 1; k <= cadFaces.Size(); ++k)
    {
      VyrFace* cad = cadFaces[k];
      VyrQelTopFace* face = cad ? manager->GetTopFaceFromVyrFace(cad, path) : nullptr;
      if (face)
      {
        ring->AddFace(face);
        // A face met in two ribbons stays mapped to the first one, though it is added to both
        // skins. RibbonOf therefore answers a single ring for each face.
        if (_RibbonFaceMap.Find(face) < 0)
          _RibbonFaceMap.Add(face, ring.get());
      }
      trace.TraPrint(k < cadFaces.Size() ? "Face=%u," : "Face=%u \n", face ? face->GetTag() : 0U);
    }
    if (ring->GetNbFaces() == 0)
      continue;
    // Ownership passes from the local pointer to the _Ribbons collection; the face map already
    // holds this same address, so the skin must not be replaced by a copy.
    VyrQelTopSkin* kept = ring.release();
    _Ribbons->Insert(kept);
    VyrListValVyrMathPoint found;
    finder->GetRibbonPoints(i, found);
    // The entry is made even when the finder gave no points, so a kept ring has a list, possibly
    // empty. Coordinates lie flat as x, y, z: two points give six doubles.
    auto* points = new VyrRawColldouble;
    _RibbonPointMap.Add(kept, points);
    for (int k = 1; k <= found.Size(); ++k)
    {
      // The placement is applied before storing and drawing, so both show the same position.
      const VyrMathPoint point = placement ? *placement * found[k] : found[k];
      for (int axis = 0; axis < 3; ++axis)
        points->Append(point[axis]);
      if (visu)
      {
        double xyz[3];
        point.GetCoord(xyz);
        visu->DrawPoint(xyz, static_cast<VyrIQelTopologyVisuDebug::VyrQelVisuDedugColor>(kPointColour), kPointSize, 0);
      }
    }
  }
  return S_OK;
}

void VyrQelTopFilletManager::GetExtremityPoints(VyrQelTopSkin* skin, VyrRawColldouble& points) const
{
  // The output is emptied first, so every early return below leaves it empty and not holding an
  // earlier answer.
  points.RemoveAll();
  int count = 0;
  VyrQelTopFace* const* faces = skin ? skin->GetListOfFaces(count) : nullptr;
  if (!faces)
    return;
  VyrTrace& trace = *VyrQelTraceServices::_Print;
  if (count == 0)
  {
    trace.TraPrint("VyrQelTopFilletManager::GetExtremityPoints: No closed fillet ribbon found\n");
    return;
  }
  bool inRing = false;
  for (int i = 0; i < count; ++i)
  {
    // The first face whose ring has a stored list settles the answer, and later faces are not
    // looked at. The points are those of the whole ring, not of the faces in the skin.
    VyrQelTopSkin* ring = RibbonOf(faces[i]);
    if (!ring)
      continue;
    inRing = true;
    void* stored = nullptr;
    if (_RibbonPointMap.Lookup(ring, stored) >= 0 && stored)
    {
      points.Append(*static_cast<VyrRawColldouble*>(stored));
      return;
    }
  }
  // A face in a ring without a stored list is not reported as a missing ribbon; the message is for
  // skins with no ring face at all.
  if (!inRing)
    trace.TraPrint("VyrQelTopFilletManager::GetExtremityPoints: No closed fillet ribbon found\n");
}

// ---- Shapes across a ring -------------------------------------------------------------------------

void VyrQelTopFilletManager::TakeFaceOutOfItsShape(VyrQelTopFace* face)
{
  // The face leaves both the shape and the face map before it is released, and what is left of the
  // shape is then rebuilt or deleted. A face that has no shape is left as it is.
  void* held = nullptr;
  if (_FaceMap.Lookup(face, held) < 0 || !held)
    return;
  auto* shape = static_cast<VyrQelTopShape*>(held);
  shape->RemoveFace(face);
  _FaceMap.Remove(face);
  face->Release();
  std::vector<VyrQelTopFace*> remaining;
  for (int i = 0; i < shape->GetNbFaces(); ++i)
    if (VyrQelTopFace* other = shape->GetFace(i))
      remaining.push_back(other);
  if (remaining.empty())
  {
    // The map entry goes before the shape is deleted, so the map never holds a pointer to a freed
    // shape.
    _ShapeMap.Remove(shape);
    delete shape;
    return;
  }
  // The face list is rebuilt from the faces kept, so that none is entered twice.
  shape->Reset();
  // Sides worked out for the old set of faces no longer fit, so both kinds of side are computed
  // again after the faces are put back.
  shape->Update(remaining.data(), static_cast<int>(remaining.size()));
  ComputeShapeSides(shape, 0);
  ComputePropagationSides(shape);
}

HRESULT VyrQelTopFilletManager::ComputeShapeForClosedRibbons(VyrQelTopFace**& faces, int& count, int mode, int& done)
{
  // The faces are first tested as given: they pass when exactly two of their sides run across the
  // ring. Failing that, one neighbouring face is tried at a time, and the first that makes the
  // test pass is added. On growth the caller's array is freed and replaced, so it must come from
  // new[]; done tells whether the faces now form such a shape.
  done = 0;
  VyrQelTopManager* manager = GetTopManager();
  if (!faces || count == 0 || !_Algorithms || !manager || !manager->GetMeshSpecs())
    return VYR_FILLET_FAIL("no faces, manager algorithms, topology manager or specifications");
  if (_RibbonFaceMap.IsEmpty())
    return S_OK;
  const std::vector<VyrQelTopFace*> members = NonNull(faces, count);
  if (count < 1 || members.empty())
    return S_FALSE;
  // All the faces must belong to one ring, since the side tests below use the edges and boundary
  // wires of that ring only.
  VyrQelTopSkin* ring = RibbonOf(members.front());
  for (const VyrQelTopFace* face : members)
    if (!ring || RibbonOf(face) != ring)
      return S_FALSE;

  // The sides are read from a temporary shape, so a failed test leaves the manager's own shapes
  // untouched.
  const std::unique_ptr<VyrQelTopShape> shape = CutShape(*this, _Algorithms, members);
  const std::vector<VyrQelTopWire*> sides = shape ? Sides(shape.get(), 0) : std::vector<VyrQelTopWire*>();
  const int nbSides = static_cast<int>(sides.size());
  if (nbSides != 3 && nbSides != 4)
    return S_FALSE;
  RingEdges edges;
  if (!edges.Read(ring))
    return S_FALSE;
  const double shortEdge = kShortEdgeRatio * MeshSize(manager);
  int crossing = 0;
  std::vector<VyrQelTopWire*> inner;
  for (VyrQelTopWire* side : sides)
  {
    // Crosses is asked first because a crossing side is also along the ring. What remains in inner
    // follows internal edges without joining the two boundaries: these are the sides the shape may
    // grow over. Sides on a boundary fall in neither group.
    if (edges.Crosses(side, nbSides, shortEdge))
      ++crossing;
    else if (edges.AlongRing(side, nbSides, shortEdge))
      inner.push_back(side);
  }
  // The faces already reach across, so the array is left alone and no face is taken out of a
  // shape.
  if (crossing == 2)
  {
    done = 1;
    return S_OK;
  }
  // Mode 2 is the trial call made below: it tests and never grows, which keeps the recursion one
  // level deep and leaves the trial array in place.
  if (mode == 2)
    return S_OK;

  for (VyrQelTopWire* side : inner)
  {
    VyrQelListOfTopologicalObject connected;
    side->GetConnectedFaces(connected);
    connected.RemoveDuplicate();
    for (VyrQelTopFace* candidate : VyrTyped<VyrQelTopFace>(connected))
    {
      // Being in some ring is enough here; a candidate from another ring is turned down by the
      // one-ring test in the trial call.
      if (!candidate || !RibbonOf(candidate) || std::find(members.begin(), members.end(), candidate) != members.end())
        continue;
      std::vector<VyrQelTopFace*> trial(faces, faces + count);
      trial.push_back(candidate);
      VyrQelTopFace** array = NewArray(trial);
      int trialCount = count + 1;
      // The trial call sets done back to 0 on entry and to 1 only on success, so its return code
      // is not needed.
      ComputeShapeForClosedRibbons(array, trialCount, 2, done);
      if (done)
      {
        // On success the trial array becomes the caller's and the old one is freed; otherwise the
        // trial array is freed below. Either way one array remains.
        delete[] faces;
        faces = array;
        count = trialCount;
        break;
      }
      delete[] array;
    }
    if (done)
      break;
  }
  if (!done)
    return S_OK;

  // This is reached only after a face was added. All the faces, the caller's first ones included,
  // then leave the shapes that held them, ready for one shape together.
  const std::vector<VyrQelTopFace*> grown = NonNull(faces, count);
  for (VyrQelTopFace* face : grown)
    TakeFaceOutOfItsShape(face);
  VyrTrace& trace = *VyrQelTraceServices::_Print;
  trace.TraPrint("\nVyrQelTopFilletManager::ComputeShapeForClosedRibbons: Computed shape for face: %u with %i faces\n",
                 faces[0] ? faces[0]->GetTag() : 0U, count);
  TraceFaces(trace, grown);
  return S_OK;
}

namespace
{
// The steps of ComputeShapeFromClosedRibbon: the corners of the ring's shorter boundary, the cuts
// from them across the ring, and the piece of the ring between the cuts that holds the face.
class RingPiece
{
public:
  RingPiece(VyrQelTopSkin* ring, RingEdges& edges) : _Ring(ring), _Edges(edges) {}

  // S_FALSE unless the shorter boundary has exactly two corners.
  HRESULT FindCorners()
  {
    VyrQelTopWire* first = _Edges.wires[0];
    VyrQelTopWire* second = _Edges.wires[1];
    // On equal lengths the second wire is taken as the shorter.
    VyrQelTopWire* shorter = second->GetLength() <= first->GetLength() ? second : first;
    // Both wires are read, although corners come only from the shorter, because the walks must
    // stop on reaching either boundary.
    for (VyrQelTopWire* wire : {first, second})
    {
      const int count = wire->GetNbEdge();
      for (int i = 0; i < count; ++i)
      {
        int orientation = 1;
        VyrQelTopEdge* edge = wire->GetEdge(i, &orientation);
        // The wire is closed, so the edge before the first is the last: with 4 edges, edge 0
        // follows edge 3.
        VyrQelTopEdge* previous = wire->GetEdge(i == 0 ? count - 1 : i - 1, nullptr);
        VyrQelTopVertex* start = nullptr;
        VyrQelTopVertex* end = nullptr;
        if (!edge)
          continue;
        edge->GetCurrentVertices(start, end);
        // The vertex wanted is the one where the edge begins in the direction of the wire, which
        // is the edge's own end when it is used reversed.
        VyrQelTopVertex* vertex = orientation >= 0 ? start : end;
        if (!vertex)
          continue;
        if (std::find(_OnBoundary.begin(), _OnBoundary.end(), vertex) == _OnBoundary.end())
          _OnBoundary.push_back(vertex);
        if (wire != shorter || !previous)
          continue;
        // Two edges in a straight line make 180 degrees, a turn of 0. An angle of 140 is a turn of
        // 40 and a corner; 155 is a turn of 25 and is not; 210 gives -30, so bends to the other
        // side do not count.
        const double turn = 180.0 - Degrees(vertex->GetAngle(previous, edge, 0.0, 1, 0, 0));
        if (turn <= kCornerDegrees)
          continue;
        // A third corner ends the search at once, with the vertex list perhaps incomplete, so the
        // walks must not be run after S_FALSE.
        if (_Corners.size() == 2)
          return S_FALSE;
        _Corners.push_back(vertex);
      }
    }
    return _Corners.size() == 2 ? S_OK : S_FALSE;
  }

  // From each corner, each internal edge starts a walk that goes on along the straightest
  // internal edge until it reaches a boundary wire. The walk stops at an edge it already took, so
  // that a loop of internal edges cannot hold it for ever.
  void WalkCuts()
  {
    // FindCorners must have succeeded first: it supplies both the starting points and the boundary
    // vertices that end a walk.
    for (VyrQelTopVertex* corner : _Corners)
    {
      VyrQelListOfTopologicalObject around;
      corner->GetConnected(VyrQelTopologicalDimension::Edge, around, 0, 0);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(around))
      {
        if (edge && Contains(_Edges.internal, edge))
          Walk(corner, edge);
      }
    }
  }

  // The faces of the ring, grouped across the internal edges that are not cuts; the group of face.
  std::vector<VyrQelTopFace*> PieceOf(const VyrQelTopFace* face) const
  {
    // Each face starts as a group of its own, and groups merge over each internal edge that is not
    // a cut. For faces A, B, C joined by edges A-B and B-C, A moves into B's group, then C moves
    // into that larger group. If B-C is a cut, C stays apart.
    std::vector<std::vector<VyrQelTopFace*>> groups;
    std::vector<int> groupOf;
    std::vector<VyrQelTopFace*> order;
    for (int i = 0; i < _Ring->GetNbFaces(); ++i)
      if (VyrQelTopFace* member = _Ring->GetFace(i))
      {
        order.push_back(member);
        // The position of a face in order is also its first group number; groupOf is what changes
        // as groups merge.
        groupOf.push_back(static_cast<int>(groups.size()));
        groups.push_back({member});
      }
    const auto indexOf = [&order](const VyrQelTopFace* member) {
      const auto at = std::find(order.begin(), order.end(), member);
      return at == order.end() ? -1 : static_cast<int>(at - order.begin());
    };
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(_Edges.internal))
    {
      if (!edge || Contains(_Cuts, edge))
        continue;
      // Only the first two uses of the edge are read. With fewer than two, or with a face outside
      // the ring, the edge joins nothing.
      VyrQelTopEdgeUseIterator uses(edge, 0, nullptr);
      VyrQelTopEdgeUse* firstUse = uses.Next();
      VyrQelTopEdgeUse* secondUse = firstUse ? uses.Next() : nullptr;
      const int a = firstUse ? indexOf(firstUse->GetFace()) : -1;
      const int b = secondUse ? indexOf(secondUse->GetFace()) : -1;
      if (a < 0 || b < 0)
        continue;
      const int ga = groupOf[static_cast<std::size_t>(a)];
      const int gb = groupOf[static_cast<std::size_t>(b)];
      // This also protects the loop below, which would otherwise append to the very vector it is
      // going through.
      if (ga == gb)
        continue;
      // The smaller group moves into the larger; on equal sizes into the second use's.
      const bool intoSecond = groups[static_cast<std::size_t>(ga)].size() <= groups[static_cast<std::size_t>(gb)].size();
      const int from = intoSecond ? ga : gb;
      const int into = intoSecond ? gb : ga;
      for (VyrQelTopFace* moved : groups[static_cast<std::size_t>(from)])
      {
        groups[static_cast<std::size_t>(into)].push_back(moved);
        groupOf[static_cast<std::size_t>(indexOf(moved))] = into;
      }
      // The emptied group keeps its place, so the numbers held in groupOf stay valid.
      groups[static_cast<std::size_t>(from)].clear();
    }
    // A face that is not in the ring gives an empty list, for which CutShape gives no shape.
    const int at = indexOf(face);
    return at < 0 ? std::vector<VyrQelTopFace*>() : groups[static_cast<std::size_t>(groupOf[static_cast<std::size_t>(at)])];
  }

private:
  bool OnBoundary(const VyrQelTopVertex* vertex) const
  {
    return std::find(_OnBoundary.begin(), _OnBoundary.end(), vertex) != _OnBoundary.end();
  }

  // A walk may run on along a cut that an earlier walk made; only its own edges stop it.
  void Walk(VyrQelTopVertex* from, VyrQelTopEdge* edge)
  {
    std::vector<VyrQelTopologicalObject*> taken;
    for (;;)
    {
      if (Contains(taken, edge))
        return;
      taken.push_back(edge);
      // The edge is recorded before the stopping tests, so the last edge, the one that reaches the
      // boundary, is a cut too.
      if (!Contains(_Cuts, edge))
        _Cuts.push_back(edge);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      VyrQelTopVertex* next = start == from ? end : start;
      if (!next || OnBoundary(next))
        return;
      VyrQelListOfTopologicalObject around;
      next->GetConnected(VyrQelTopologicalDimension::Edge, around, 0, 0);
      VyrQelTopEdge* best = nullptr;
      // This starts above the largest deviation that an angle from 0 to 360 can give, which is
      // 180, so the first candidate is taken. Candidates at 170 and 200 degrees deviate by 10 and
      // 20, and the walk follows the first; on a tie the earlier one stays.
      double deviation = 360.0;
      for (VyrQelTopEdge* candidate : VyrTyped<VyrQelTopEdge>(around))
      {
        // The edge just walked is left out, or the walk could turn straight back.
        if (!candidate || candidate == edge || Contains(_Edges.boundary, candidate) ||
            !Contains(_Edges.internal, candidate))
          continue;
        const double off = std::abs(180.0 - Degrees(next->GetAngle(edge, candidate, 0.0, 1, 0, 0)));
        if (off < deviation)
        {
          deviation = off;
          best = candidate;
        }
      }
      if (!best)
        return;
      // Vertex and edge move on together, since the next turn finds the far end of the edge by
      // comparing with from.
      from = next;
      edge = best;
    }
  }

  VyrQelTopSkin* _Ring;
  // Held by reference, so the caller's RingEdges must have been read and must outlive this object.
  RingEdges& _Edges;
  std::vector<VyrQelTopVertex*> _OnBoundary;
  std::vector<VyrQelTopVertex*> _Corners;
  std::vector<VyrQelTopologicalObject*> _Cuts;
};
}  // namespace

HRESULT VyrQelTopFilletManager::ComputeShapeFromClosedRibbon(VyrQelTopFace**& faces, int& count, int& done)
{
  // Starting from a single face, the ring is cut across at the two corners of its shorter
  // boundary, and the piece holding the face becomes the answer if two of its sides cross the
  // ring. S_FALSE means the ring or face does not fit this scheme; array and count are then
  // unchanged.
  done = 0;
  if (!faces || count != 1)
    return E_INVALIDARG;
  VyrQelTopFace* face = faces[0];
  if (!_Algorithms || !face)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = GetTopManager();
  if (!manager || !manager->GetMeshSpecs())
    return VYR_FILLET_FAIL("no topology manager or specifications");
  if (_RibbonFaceMap.IsEmpty())
    return S_OK;
  VyrQelTopSkin* ring = RibbonOf(face);
  if (!ring)
    return S_FALSE;

  // The face is measured by itself first: a face that does not have three or four sides ends the
  // attempt before the ring is searched.
  const std::unique_ptr<VyrQelTopShape> alone = CutShape(*this, _Algorithms, {face});
  const int aloneSides = alone ? alone->GetNbSides() : 0;
  if (aloneSides != 3 && aloneSides != 4)
    return S_FALSE;
  RingEdges edges;
  if (!edges.Read(ring))
    return S_FALSE;
  RingPiece search(ring, edges);
  if (search.FindCorners() != S_OK)
    return S_FALSE;
  // The order is fixed: corners, then cuts, then the piece, each using what the step before
  // stored.
  search.WalkCuts();
  std::vector<VyrQelTopFace*> piece = search.PieceOf(face);

  const std::unique_ptr<VyrQelTopShape> shape = CutShape(*this, _Algorithms, piece);
  const std::vector<VyrQelTopWire*> sides = shape ? Sides(shape.get(), 0) : std::vector<VyrQelTopWire*>();
  const int nbSides = static_cast<int>(sides.size());
  if (nbSides != 3 && nbSides != 4)
    return S_FALSE;
  const double shortEdge = kShortEdgeRatio * MeshSize(manager);
  int crossing = 0;
  for (VyrQelTopWire* side : sides)
    crossing += edges.Crosses(side, nbSides, shortEdge) ? 1 : 0;
  if (crossing != 2)
    return S_FALSE;

  // Shapes are changed only after the last test has passed, so a refusal leaves them as they were.
  // The face asked about is not taken out of its own shape here.
  for (VyrQelTopFace* member : piece)
    if (member != face)
      TakeFaceOutOfItsShape(member);
  delete[] faces;
  // The piece keeps the order the merging gave it, so its first face need not be the one passed
  // in; the trace below uses the pointer saved at the start.
  faces = NewArray(piece);
  VyrTrace& trace = *VyrQelTraceServices::_Print;
  trace.TraPrint("\nVyrQelTopFilletManager::ComputeShapeFromClosedRibbon: Computed shape for face: %u with %i faces\n",
                 face->GetTag(), static_cast<int>(piece.size()));
  TraceFaces(trace, piece);
  count = static_cast<int>(piece.size());
  done = 1;
  return S_OK;
}

HRESULT VyrQelTopFilletManager::ComputeClosedRibbonPropagationSides(VyrQelTopShape* shape) const
{
  VyrQelTopManager* manager = GetTopManager();
  if (!shape || !_Algorithms || !manager || !manager->GetMeshSpecs())
    return VYR_FILLET_FAIL("no shape, manager algorithms, topology manager or specifications");
  // A shape that already has special sides, or has more than one boundary wire, keeps what it has;
  // this is not an error.
  if (_RibbonFaceMap.IsEmpty() || shape->GetNbSpecialSides() > 0 || shape->GetNbBoundaryWires() > 1)
    return S_OK;
  VyrQelTopSkin* ring = nullptr;
  for (int i = 0; i < shape->GetNbFaces(); ++i)
  {
    VyrQelTopSkin* of = RibbonOf(shape->GetFace(i));
    if (!of || (ring && of != ring))
      return S_FALSE;
    ring = of;
  }
  // Only a shape without faces gets here with no ring.
  if (!ring)
    return S_FALSE;
  const std::vector<VyrQelTopWire*> sides = Sides(shape, 0);
  const int nbSides = static_cast<int>(sides.size());
  if (nbSides != 3 && nbSides != 4)
    return S_FALSE;
  RingEdges edges;
  VyrQelListOfTopologicalObject inner;
  VyrQelListOfTopologicalObject outer;
  ring->GetAllEdges(inner, outer, 0);
  // Only the internal edges are filled in, which is all AlongRing reads. Crosses must not be used
  // on this object, because its wires are empty.
  edges.internal = AsVector(inner);
  const double shortEdge = kShortEdgeRatio * MeshSize(manager);
  std::vector<VyrQelTopWire*> along;
  for (VyrQelTopWire* side : sides)
    if (edges.AlongRing(side, nbSides, shortEdge))
      along.push_back(side);
  // Exactly two sides must follow internal edges. Unlike the shape searches above, this does not
  // check that they reach from one boundary to the other.
  if (along.size() == 2)
  {
    shape->SetSpecialSides(along.data(), 2);
    shape->SetFlag(ClosedRibbonShape);
  }
  return S_OK;
}
