// Growing a sweep side from a seed face across smooth edges, and its exterior edges, loops,
// concavity, non-manifold vertices and hole test.
#include "VyrQelTopSideSweep3D.h"

#include "VyrMathVector.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelTopBoundaryIterator.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVolume.h"
#include "VyrTyped.h"

#include <algorithm>
#include <memory>
#include <new>

namespace
{
// Below this cosine between the side's normals the boundary loop has turned.
constexpr double kTurnedNormal = 0.2;

bool IsActiveExternal(const VyrQelTopEdge* edge)
{
  return edge->HasStatus(VyrQelTopStatus::Active) && edge->HasStatus(VyrQelTopStatus::External);
}

// Runs the growth and clears the work stack whatever happens.
struct StackGuard
{
  // A reference to the member stack, so each return after the guard is made, the out-of-memory one
  // included, leaves no stale faces for the next growth.
  std::vector<VyrQelTopFace*>& stack;
  ~StackGuard() { stack.clear(); }
};
}  // namespace

// Flood fill from the seed: faces wait on a stack, and the current key marks those that must not
// be visited again. The marks are used here without reserving the face key; the overload with an
// exclusion list reserves it around this call. Faces that carry the key beforehand are not entered
// by the growth.
HRESULT VyrQelTopSideSweep3D::SetFaceAndExtend(VyrQelTopFace* seed, VyrQelMapPtrToDouble& angles)
{
  if (!seed)
    return VYR_FAIL("no seed face is given");
  // The containers are emptied rather than released, so AllocateData keeps them when all three
  // exist.
  if (_FaceList)
    _FaceList->RemoveAll();
  if (_FaceTable)
    _FaceTable->Reset();
  if (_ExteriorEdges)
    _ExteriorEdges->RemoveAll();
  HRESULT result = AllocateData();
  if (FAILED(result))
    return result;
  ClearSides1D();

  const int capacity = _Volume ? _Volume->GetNumberOfFaces()
                               : (seed->GetTopManager() ? seed->GetTopManager()->GetNumberOfFace() : 0);
  StackGuard guard{_GrowthStack};
  try
  {
    _GrowthStack.clear();
    _GrowthStack.reserve(static_cast<std::size_t>(std::max(capacity, 1)));
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }

  // FindOrAdd gives 1 for a new entry, 0 for one already there and a negative value on failure.
  // Appending only on 1 keeps the list free of duplicates. If the seed cannot be entered, the list
  // stays empty and ResetExteriorEdges reports the failure below.
  if (_FaceTable->FindOrAdd(seed) == 1)
    _FaceList->Append(seed);
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(*_FaceList))
  {
    face->SetCurrentKey();
    _GrowthStack.push_back(face);
  }
  while (!_GrowthStack.empty())
  {
    VyrQelTopFace* face = _GrowthStack.back();
    _GrowthStack.pop_back();
    // A failing step ends the growth; the faces gathered so far stay in the side.
    if (FAILED(ExtendToFaceNgbrs(face, nullptr, angles)))
      break;
  }
  // Whether an edge is exterior depends on the complete face set, so the edges are gathered only
  // after the growth has ended.
  result = ResetExteriorEdges();
  if (FAILED(result))
    return result;
  // A null face asks for the exterior edges to be tested, which is why they must be rebuilt first.
  if (!_BoundedByConcaveEdge)
    CheckForConcaveEdge(nullptr, angles);
  return S_OK;
}

// Wraps the growth in a reservation of the face key and bars the excluded faces from it. A null
// seed is accepted and leaves the side as it was.
HRESULT VyrQelTopSideSweep3D::SetFaceAndExtend(VyrQelTopFace* seed, VyrQelListOfTopologicalObject* excluded,
                                               VyrQelMapPtrToDouble& angles)
{
  if (!seed)
    return S_OK;
  VyrQelTopManager* manager = seed->GetTopManager();
  if (!manager)
    return E_FAIL;
  manager->SetKeyReserved(VyrQelTopologicalDimension::Face);
  // A marked face looks already visited to the growth, which is all the exclusion consists of. The
  // seed's own mark is not tested, so an excluded seed still joins the side.
  if (excluded)
    for (VyrQelTopologicalObject* object : *excluded)
      if (object)
        object->SetCurrentKey();
  const HRESULT result = SetFaceAndExtend(seed, angles);
  manager->SetKeyReleased(VyrQelTopologicalDimension::Face);
  return result;
}

// Sorts each unvisited neighbour by the material angle of the shared edge. Above _ConcavityLimit
// the edge is concave and not crossed; from _MinFlatAngle up to and including _ConcavityLimit it
// is smooth and the neighbour joins; below that it is a sharp convex border. If the limits were
// 3.0 and 3.3, then 3.14 would join, 4.7 would be concave and 1.57 would be a border. A failure
// tells the caller to end the growth, not to discard the faces gathered.
HRESULT VyrQelTopSideSweep3D::ExtendToFaceNgbrs(VyrQelTopFace* face, VyrQelListOfTopologicalObject* /*excluded*/,
                                                VyrQelMapPtrToDouble& angles)
{
  if (!face)
    return VYR_FAIL("no face is given");
  for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour;
       contour = static_cast<VyrQelTopFaceContour*>(contour->GetNext()))
  {
    if (!contour->HasStatus(VyrQelTopStatus::Active))
      continue;
    const bool inner = contour->HasStatus(VyrQelTopFaceContourStatus::InternalContour) != 0;
    bool holeExamined = false;
    const int count = contour->GetNumberOfComponents();
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopEdgeUse* use = contour->GetComponentAt(i);
      if (!use)
        continue;
      // The other use is sought within the side's volume; an edge without two uses there has no
      // neighbour to offer.
      VyrQelTopEdgeUse* other = GetOtherEdgeUse(use);
      if (!other)
        continue;
      VyrQelTopFace* first = use->GetFace();
      VyrQelTopFace* second = other->GetFace();
      // Both uses on one face make a seam, which leads nowhere new.
      if (!first || !second || first == second)
        continue;
      VyrQelTopFace* neighbour = first == face ? second : first;
      if (neighbour->HasCurrentKey())
        continue;
      // With _StopAtSharpEdge the neighbour is marked before its angle is known, so it gets one
      // chance only. Otherwise it is marked when it joins, and a face refused across one edge can
      // still be reached across a smooth one elsewhere.
      if (_StopAtSharpEdge)
        neighbour->SetCurrentKey();
      double angle = 0.0;
      const HRESULT result = GetMatAngle(use->GetEdge(), angle, angles);
      if (FAILED(result))
        return result;
      if (angle > _ConcavityLimit)
      {
        // The growth fails here only on an inner contour or once a hole has been found; at other
        // concave edges the neighbour is merely left out.
        if (_StopAtSharpEdge && (_HoleState == 0 || inner))
          return VYR_FAIL("the side stops at a sharp edge");
        continue;
      }
      if (angle >= _MinFlatAngle)
      {
        if (!_StopAtSharpEdge)
          neighbour->SetCurrentKey();
        const int added = _FaceTable->FindOrAdd(neighbour);
        if (added < 0)
          return VYR_FAIL("a neighbour face could not be added to the side's table");
        if (added == 1)
          _FaceList->Append(neighbour);
        // Pushed even if the table already held the face, so that its own neighbours are examined
        // too.
        _GrowthStack.push_back(neighbour);
        continue;
      }
      // A sharp convex edge: on an inner contour, a hole bounded by sharp edges all round.
      if (inner && !holeExamined)
      {
        // The answer concerns the whole contour, so one scan is enough however many sharp edges it
        // has.
        holeExamined = true;
        bool smooth = false;
        for (int k = 0; k < count && !smooth; ++k)
        {
          VyrQelTopEdgeUse* around = contour->GetComponentAt(k);
          double value = 0.0;
          // Any angle above _MinFlatAngle, concave ones included, counts against the hole. An edge
          // whose angle cannot be measured does not.
          if (around && SUCCEEDED(GetMatAngle(around->GetEdge(), value, angles)) && value > _MinFlatAngle)
            smooth = true;
        }
        // State 0 makes SideHasHole answer true without testing normals.
        if (!smooth)
          _HoleState = 0;
      }
    }
  }
  return S_OK;
}

HRESULT VyrQelTopSideSweep3D::AddFace(VyrQelTopFace* face, VyrQelMapPtrToDouble& angles)
{
  if (!face)
    return VYR_FAIL("no face is given");
  HRESULT result = AllocateData();
  if (FAILED(result))
    return result;
  ClearSides1D();
  const int added = _FaceTable->FindOrAdd(face);
  if (added < 0)
    return VYR_FAIL("the face could not be added to the side's table");
  // A face already in the side changes neither the list nor the exterior edges, though the 1D
  // sides have been cleared by now.
  if (added == 0)
    return S_OK;
  _FaceList->Append(face);
  if (_BoundedByConcaveEdge && _HoleState == 0)
    return VYR_FAIL("the side is bounded by a concave edge");
  result = ResetExteriorEdges();
  if (FAILED(result))
    return result;
  // Passing the face limits the test to its own boundary edges.
  if (!_BoundedByConcaveEdge)
    CheckForConcaveEdge(face, angles);
  return S_OK;
}

// The loop count, the vertex flag and the 1D wires all derive from the exterior edges, so they are
// reset together. The flag has to be zero before the rebuild, because NonManifioldVertex answers
// false while it is set.
HRESULT VyrQelTopSideSweep3D::ResetExteriorEdges()
{
  if (_ExteriorEdges)
    _ExteriorEdges->RemoveAll();
  _NumLoops = 0;
  _HasNonManifoldVertex = 0;
  ClearSides1D();
  return SetExteriorEdges();
}

// Each unmarked exterior edge found on the faces' boundaries starts a loop, and
// IdentifyExteriorLoop marks the rest of that loop, so the number of starts is the number of
// loops. A ring with four edges outside and four inside gives two starts and eight list entries.
HRESULT VyrQelTopSideSweep3D::SetExteriorEdges()
{
  if (!_FaceList || _FaceList->Size() == 0)
    return VYR_FAIL("the side has no faces");
  auto* first = static_cast<VyrQelTopFace*>(_FaceList->GetAt(0));
  if (!first || !first->GetTopManager())
    return VYR_FAIL("the side's first face is missing or has no topology");
  if (!_ExteriorEdges)
  {
    _ExteriorEdges.reset(new (std::nothrow) VyrQelListOfTopologicalObject(1));
    if (!_ExteriorEdges)
      return E_OUTOFMEMORY;
    _ExteriorEdges->Reserve(16);
  }
  VyrQelTopManager* manager = first->GetTopManager();
  // The marks live only as long as this reservation, so each failing return below has to release
  // the key as well.
  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  std::unique_ptr<VyrQelTopBoundaryIterator> boundary(first->CreateTopBoundaryIterator(0));
  if (!boundary)
  {
    manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
    return VYR_FAIL("the first face gives no boundary iterator");
  }
  for (VyrQelTopologicalObject* object : *_FaceList)
  {
    boundary->SetTopObject(object, 0);
    while (VyrQelTopologicalObject* next = boundary->Next(nullptr, nullptr))
    {
      auto* edge = static_cast<VyrQelTopEdge*>(next);
      if (edge->HasCurrentKey() || !IsActiveExternal(edge) || !ExteriorEdge(edge))
        continue;
      const HRESULT result = IdentifyExteriorLoop(edge);
      if (FAILED(result))
      {
        manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
        return result;
      }
      ++_NumLoops;
    }
  }
  boundary.reset();
  manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  // The vertex test walks the finished list, so it comes after all loops are gathered.
  SetHasNonManifioldVertex();
  return S_OK;
}

// Appends edges in the order they are walked. The 1D sides are later cut as runs of consecutive
// list entries, so this order matters. The caller must have reserved the edge key.
HRESULT VyrQelTopSideSweep3D::IdentifyExteriorLoop(VyrQelTopEdge* start)
{
  if (!start)
    return E_FAIL;
  VyrQelTopEdge* edge = start;
  while (edge)
  {
    // Marked before the next edge is sought; otherwise the search at its vertices could return
    // this same edge and the walk would not end.
    edge->SetCurrentKey();
    const HRESULT result = _ExteriorEdges->Append(edge);
    if (FAILED(result))
      return result;
    edge = GetNextExteriorEdge(edge);
  }
  return S_OK;
}

void VyrQelTopSideSweep3D::SetHasNonManifioldVertex()
{
  if (!_ExteriorEdges || _ExteriorEdges->Size() == 0)
    return;
  VyrQelTopManager* manager = _ExteriorEdges->GetAt(0)
                                  ? static_cast<VyrQelTopEdge*>(_ExteriorEdges->GetAt(0))->GetTopManager()
                                  : nullptr;
  if (!manager)
    return;
  manager->SetKeyReserved(VyrQelTopologicalDimension::Vertex);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*_ExteriorEdges))
  {
    VyrQelTopVertex* ends[2] = {nullptr, nullptr};
    edge->GetCurrentVertices(ends[0], ends[1]);
    for (VyrQelTopVertex* vertex : ends)
    {
      if (!vertex || vertex->HasCurrentKey())
        continue;
      // Neighbouring edges share a vertex, and the mark keeps it from being tested twice.
      vertex->SetCurrentKey();
      if (NonManifioldVertex(vertex))
      {
        _HasNonManifoldVertex = 1;
        manager->SetKeyReleased(VyrQelTopologicalDimension::Vertex);
        return;
      }
    }
  }
  manager->SetKeyReleased(VyrQelTopologicalDimension::Vertex);
}

// On a simple border exactly two exterior edges meet at a vertex. Where two loops touch there are
// four, and the answer is true; a vertex with no edges also gives true. Once the side's flag is
// set the result is false for every vertex, so it is not a general test of one vertex.
bool VyrQelTopSideSweep3D::NonManifioldVertex(VyrQelTopVertex* vertex) const
{
  if (_HasNonManifoldVertex || !vertex)
    return false;
  const int count = vertex->GetNumberOfChildren();
  if (count == 0)
    return true;
  int exterior = 0;
  for (int i = 0; i < count; ++i)
    if (ExteriorEdge(vertex->GetChildrenAt(i)))
      ++exterior;
  return exterior != 2;
}

// With a face, all edges of its boundary are tested, interior ones too; without one, the exterior
// edges are. The first angle above _ConcavityLimit sets the flag, which this method does not
// clear, and an edge whose angle cannot be measured is passed over.
void VyrQelTopSideSweep3D::CheckForConcaveEdge(VyrQelTopFace* face, VyrQelMapPtrToDouble& angles)
{
  if (_BoundedByConcaveEdge)
    return;
  if (face)
  {
    std::unique_ptr<VyrQelTopBoundaryIterator> boundary(face->CreateTopBoundaryIterator(0));
    if (!boundary)
      return;
    while (VyrQelTopologicalObject* next = boundary->Next(nullptr, nullptr))
    {
      double angle = 0.0;
      if (SUCCEEDED(GetMatAngle(static_cast<VyrQelTopEdge*>(next), angle, angles)) && angle > _ConcavityLimit)
      {
        _BoundedByConcaveEdge = 1;
        return;
      }
    }
    return;
  }
  if (!_ExteriorEdges)
    return;
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(*_ExteriorEdges))
  {
    double angle = 0.0;
    if (SUCCEEDED(GetMatAngle(object, angle, angles)) && angle > _ConcavityLimit)
    {
      _BoundedByConcaveEdge = 1;
      return;
    }
  }
}

// Looser than GetNextExteriorEdge: the Active and External statuses are not required, but marked
// edges are still skipped.
VyrQelTopEdge* VyrQelTopSideSweep3D::GetExteriorEdge(VyrQelTopVertex* vertex) const
{
  if (!vertex)
    return nullptr;
  const int count = vertex->GetNumberOfChildren();
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdge* edge = vertex->GetChildrenAt(i);
    if (edge && !edge->HasCurrentKey() && ExteriorEdge(edge))
      return edge;
  }
  return nullptr;
}

VyrQelTopEdge* VyrQelTopSideSweep3D::GetNextExteriorEdge(VyrQelTopVertex* vertex) const
{
  if (!vertex)
    return nullptr;
  const int count = vertex->GetNumberOfChildren();
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopEdge* edge = vertex->GetChildrenAt(i);
    if (edge && IsActiveExternal(edge) && !edge->HasCurrentKey() && ExteriorEdge(edge))
      return edge;
  }
  return nullptr;
}

// The start vertex is tried before the end. The walk moves forward only because the edges behind
// it are marked, so callers need the edge key reserved and the current edge marked.
VyrQelTopEdge* VyrQelTopSideSweep3D::GetNextExteriorEdge(VyrQelTopEdge* edge) const
{
  if (!edge)
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  edge->GetCurrentVertices(start, end);
  if (VyrQelTopEdge* next = GetNextExteriorEdge(start))
    return next;
  return GetNextExteriorEdge(end);
}

VyrQelTopVertex* VyrQelTopSideSweep3D::GetCommonVertex(VyrQelTopEdge* first, VyrQelTopEdge* second) const
{
  if (!first || !second)
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  first->GetCurrentVertices(start, end);
  VyrQelTopVertex* otherStart = nullptr;
  VyrQelTopVertex* otherEnd = nullptr;
  second->GetCurrentVertices(otherStart, otherEnd);
  // When the edges share both ends, as two edges closing a loop do, the start of the first edge
  // wins. Null ends do not match.
  if (start && (start == otherStart || start == otherEnd))
    return start;
  if (end && (end == otherStart || end == otherEnd))
    return end;
  return nullptr;
}

// _HoleState caches the answer: 1 is no hole, 0 is a hole, any other value is undecided. Two loops
// are judged by the side's normals. Along both rims of a cylinder wall the normal swings round to
// the opposite direction, giving two turns and no hole. On a flat plate with an opening it stays
// constant, giving no turn and a hole.
bool VyrQelTopSideSweep3D::SideHasHole()
{
  if (!_ExteriorEdges || _ExteriorEdges->Size() == 0)
    return false;
  if (_HoleState == 1)
    return false;
  if (_HoleState == 0 || _NumLoops > 2)
    return true;
  if (_NumLoops == 1)
  {
    _HoleState = 1;
    return false;
  }
  auto* firstEdge = static_cast<VyrQelTopEdge*>(_ExteriorEdges->GetAt(0));
  VyrQelTopManager* manager = firstEdge ? firstEdge->GetTopManager() : nullptr;
  if (!manager)
  {
    _HoleState = 1;
    return false;
  }
  // The side's normal along an exterior edge, from its use in the side.
  auto normalAt = [this](VyrQelTopEdge* edge, double parameter, double* normal) {
    // The geometry is asked first. The tessellation takes a length along the edge instead of a 0
    // to 1 parameter, so 0.3333 on an edge of length 30 becomes about 10.
    VyrQelTopEdgeUse* use = GetEdgeUse(edge);
    if (!use)
      return E_FAIL;
    if (SUCCEEDED(use->GetNormalOnGeom(parameter, normal, _Volume)))
      return S_OK;
    const double clamped = std::clamp(parameter, 0.0, 1.0);
    return use->GetNormalOnTess(clamped * edge->GetLength(0), normal, _Volume);
  };
  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  int turns = 0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(*_ExteriorEdges))
  {
    if (edge->HasCurrentKey())
      continue;
    double reference[3] = {0.0, 0.0, 0.0};
    bool haveReference = false;
    bool turned = false;
    bool firstOfLoop = true;
    while (edge)
    {
      edge->SetCurrentKey();
      // True when the length is so small that adding it to 1.0 is lost in rounding. Such an edge
      // settles the question as no hole.
      if (edge->GetLength(0) + 1.0 == 1.0)
      {
        manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
        _HoleState = 1;
        return false;
      }
      // Each loop is compared with the normal at the start of its own first edge. That edge is
      // therefore not sampled at 0.0 again, and without a reference the loop cannot count as
      // turned.
      if (firstOfLoop)
        haveReference = SUCCEEDED(normalAt(edge, 0.0, reference));
      if (haveReference && !turned)
      {
        static constexpr double kFirstSamples[] = {0.3333, 0.6666, 1.0};
        static constexpr double kOtherSamples[] = {0.0, 0.33333, 0.66666, 1.0};
        const double* samples = firstOfLoop ? kFirstSamples : kOtherSamples;
        const int count = firstOfLoop ? 3 : 4;
        for (int k = 0; k < count; ++k)
        {
          double normal[3] = {0.0, 0.0, 0.0};
          // For unit normals the limit of 0.2 is an angle of about 78 degrees from the reference.
          if (SUCCEEDED(normalAt(edge, samples[k], normal)) &&
              VyrMathVector(reference).Dot(normal) < kTurnedNormal)
          {
            // A loop counts one turn at most. Its remaining edges are still walked, so that they
            // get marked and the outer loop does not start on them again.
            turned = true;
            if (++turns >= 2)
            {
              manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
              _HoleState = 1;
              return false;
            }
            break;
          }
        }
      }
      firstOfLoop = false;
      edge = GetNextExteriorEdge(edge);
    }
  }
  manager->SetKeyReleased(VyrQelTopologicalDimension::Edge);
  // Fewer than two loops turned, so one of them is taken to bound a hole.
  _HoleState = 0;
  return true;
}
