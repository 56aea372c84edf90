// The structured domain: its faces, boundary loops, corner recognition by corner angle, side wires,
// and queries.
#include "VyrQelMsbStructuredDomain.h"

#include "VyrCell.h"
#include "VyrIQelTopology.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseIterator.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrScopeExit.h"
#include "VyrTyped.h"
#include "VyrVertex.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr int kFaceTableGrowth = 8;      // bucket parameter of the face table
constexpr int kLoopCapacity = 16;        // initial room of a loop wire
constexpr int kVertexEdges = 32;         // room for the edges a vertex keeps, earlier ones included
constexpr int kContourEdges = 0x2;       // contour edges that are external
constexpr double kInteriorTolerance = 1e-6;  // an angle this close to 2pi: the vertex is inside the face
// A full turn is about 6.28 radians, so 8.0 loses against the first angle compared.
constexpr double kNoCandidateAngle = 8.0;    // above any corner angle: the start of a smallest-angle search

using VyrQelMsbWalks::EndOf;
using VyrQelMsbWalks::StartOf;
using VyrQelMsbWalks::Touches;

// The vertex that two consecutive edges share: the current edge's second end when both ends are
// shared, null when none is.
VyrQelTopVertex* SharedVertex(const VyrQelTopEdge* previous, const VyrQelTopEdge* current)
{
  VyrQelTopVertex* start = StartOf(current);
  VyrQelTopVertex* end = EndOf(current);
  // A loop of two edges shares both ends, and in a loop of one edge the previous and the current
  // edge are the same object, so both tests can hold at once.
  const bool startShared = Touches(previous, start);
  const bool endShared = Touches(previous, end);
  if (endShared)
    return end;
  return startShared ? start : nullptr;
}

std::vector<VyrQelTopEdge*> EdgesOf(const VyrQelTopWire* wire)
{
  std::vector<VyrQelTopEdge*> edges;
  if (!wire)
    return edges;
  const int count = wire->GetNbEdge();
  for (int i = 0; i < count; ++i)
    edges.push_back(wire->GetEdge(i, nullptr));
  return edges;
}

// Locate gives a positive position for an object in the list, hence the test against zero.
bool Holds(const VyrQelListOfTopologicalObject& list, const void* object)
{
  return list.Locate(object) > 0;
}

// The contour edges of a face that the domain counts: the external edges of its active contours.
VyrQelListOfTopologicalObject ContourEdges(const VyrQelTopDomain* face)
{
  VyrQelListOfTopologicalObject edges;
  face->GetEdges(edges, 1, kContourEdges);
  return edges;
}

}  // namespace

VyrQelMsbStructuredDomain::VyrQelMsbStructuredDomain(const VyrQelListOfTopologicalObject& faces,
                                                     VyrQelTopRegion* region, int maxSideCount)
  : _Faces(faces), _Region(region), _MaxSideCount(maxSideCount)
{
  BuildFaceTable();
}

// No face table is built here because there are no faces yet; until one exists, ContainsFace
// answers false for every face.
VyrQelMsbStructuredDomain::VyrQelMsbStructuredDomain(VyrQelTopRegion* region, int maxSideCount)
  : _Region(region), _MaxSideCount(maxSideCount)
{
}

VyrQelMsbStructuredDomain::VyrQelMsbStructuredDomain(VyrQelTopDomain* face, VyrQelTopRegion* region,
                                                     int maxSideCount)
  : _Region(region), _MaxSideCount(maxSideCount)
{
  // A null face leaves the list empty, and BuildFaceTable then returns without making a table.
  if (face)
    _Faces.Append(face);
  BuildFaceTable();
}

// The domain owns its side wires, loops and face table. The side wires are held as plain pointers
// and have to be deleted explicitly; the region is not owned, so its pointer is only dropped.
VyrQelMsbStructuredDomain::~VyrQelMsbStructuredDomain()
{
  ClearSideWires();
  ClearLoops();
  _FaceTable.reset();
  _Region = nullptr;
}

bool VyrQelMsbStructuredDomain::IsMapped() const
{
  return false;
}

// Empties everything derived from the faces as well as the faces themselves. The region and the
// maximum side count stay, so the domain can be filled again.
void VyrQelMsbStructuredDomain::Reset()
{
  _CandidateCorners.RemoveAll();
  _ForcedCorners.RemoveAll();
  _AngleCache.Reset();
  _Faces.RemoveAll();
  _Corners.RemoveAll();
  ClearLoops();
  ClearSideWires();
  _FaceTable.reset();
}

// ---- Faces, loops and wires -------------------------------------------------------------------

void VyrQelMsbStructuredDomain::SetFaces(const VyrQelListOfTopologicalObject& faces)
{
  // Loops, side wires and the face table all depend on the face list, so they are dropped before
  // it changes and cannot describe the earlier faces.
  ClearLoops();
  ClearSideWires();
  _FaceTable.reset();
  _Faces.Append(faces);
  BuildFaceTable();
}

// Mirrors _Faces in a hash table so that ContainsFace need not scan the list. Boundary tests rely
// on it, so it must be rebuilt whenever _Faces changes. Null faces are left out.
void VyrQelMsbStructuredDomain::BuildFaceTable()
{
  if (_Faces.IsEmpty())
    return;
  if (_FaceTable)
    _FaceTable->Reset();
  else
    _FaceTable = std::make_unique<VyrQelHashPTab>(_Faces.Size(), kFaceTableGrowth);
  for (VyrQelTopologicalObject* face : _Faces)
    if (face)
      _FaceTable->Insert(face);
}

// Also withdraws the permission to keep the loops: with the loops gone, a raised flag would make
// BuildBoundaryWires report success with nothing built.
void VyrQelMsbStructuredDomain::ClearLoops()
{
  _KeepLoopsOnce = false;
  _Loops[0].reset();
  _Loops[1].reset();
  _LoopCount = 0;
}

// Deletes the wires before emptying the list, since the list holds plain pointers. Pointers
// obtained earlier from GetSideWire dangle after this call.
void VyrQelMsbStructuredDomain::ClearSideWires()
{
  for (VyrQelTopWire* wire : VyrTyped<VyrQelTopWire>(_SideWires))
    delete wire;
  _SideWires.RemoveAll();
}

// Counts the uses of the edge that lie on faces of the domain. An edge between two domain faces
// counts 2 and is interior; an edge with one domain face and one outside neighbour counts 1 and is
// on the boundary. A seam used twice by the same face also counts 2. Needs an up-to-date face
// table.
bool VyrQelMsbStructuredDomain::IsBoundaryEdge(VyrQelTopEdge* edge) const
{
  if (!edge)
    return false;
  int onFaces = 0;
  VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
  for (VyrQelTopEdgeUse* use = uses.Next(); use; use = uses.Next())
    if (ContainsFace(use->GetDomain()))
      ++onFaces;
  return onFaces == 1;
}

VyrQelTopEdge* VyrQelMsbStructuredDomain::NextBoundaryEdge(VyrQelTopVertex* vertex) const
{
  VyrQelListOfTopologicalObject edges;
  return NextBoundaryEdge(vertex, edges);
}

// Returns the first usable boundary edge at the vertex that the current walk has not marked yet.
// The edge list is the caller's, so a loop walk can reuse its storage from step to step; its
// earlier content is discarded.
VyrQelTopEdge* VyrQelMsbStructuredDomain::NextBoundaryEdge(VyrQelTopVertex* vertex,
                                                           VyrQelListOfTopologicalObject& edges) const
{
  if (!vertex)
    return nullptr;
  edges.RemoveAll();
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (VyrQelMsbWalks::IsUsable(edge) && !edge->HasCurrentKey() && IsBoundaryEdge(edge))
      return edge;
  }
  return nullptr;
}

// Finds every boundary loop by scanning the contour edges of the faces. Each unmarked boundary
// edge starts a loop, and BuildLoopWire marks all edges it passes, so the next unmarked one must
// belong to another loop. For a ring-shaped domain the first hit traces one rim and a later hit
// the other.
HRESULT VyrQelMsbStructuredDomain::BuildBoundaryWires()
{
  if (_KeepLoopsOnce)
  {
    // The loops were built from these faces a moment ago, and nothing has touched them since.
    _KeepLoopsOnce = false;
    return S_OK;
  }
  // The edge test below needs no loops, but _LoopCount must restart at zero because it is the
  // index of the next free slot.
  ClearLoops();
  if (_Faces.IsEmpty())
    return S_OK;
  VyrQelTopDomain* first = GetFirstFace();
  VyrQelTopManager* manager = first ? first->GetTopManager() : nullptr;
  if (!manager)
    return VYR_FAIL("the first face of a structured domain has no topology manager");

  // The marks made by SetCurrentKey are meaningful only while this key is reserved. The scope
  // guard releases it on every way out, including the failures inside the loops.
  manager->SetKeyReserved(VyrQelTopologicalDimension::Edge);
  const VyrScopeExit release([manager] { manager->SetKeyReleased(VyrQelTopologicalDimension::Edge); });
  for (VyrQelTopDomain* face : VyrTyped<VyrQelTopDomain>(_Faces))
  {
    if (!face || !(face->GetStatus() & 0x1))
      continue;
    const auto contourEdges = ContourEdges(face);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(contourEdges))
    {
      if (!edge || edge->HasCurrentKey() || !VyrQelMsbWalks::IsUsable(edge) || !IsBoundaryEdge(edge))
        continue;
      // _Loops has two slots, so a third loop is refused before it is traced or stored.
      if (_LoopCount >= 2)
        return VYR_FAIL("a structured domain has more than two boundary loops");
      VyrQelTopWire* loop = BuildLoopWire(edge);
      if (!loop)
        return VYR_FAIL("a boundary loop of a structured domain does not close");
      _Loops[_LoopCount++].reset(loop);
    }
  }
  return S_OK;
}

// Walks from the start edge along unmarked boundary edges until it is back at the first vertex.
// The caller must hold the edge key and takes ownership of the wire. Null means the walk broke
// off; the unique pointer then frees the partial wire.
VyrQelTopWire* VyrQelMsbStructuredDomain::BuildLoopWire(VyrQelTopEdge* start)
{
  if (!start)
    return nullptr;
  auto wire = std::make_unique<VyrQelTopWire>(start, kLoopCapacity, 0);
  // Marked before the walk starts, otherwise the search at the next vertex could return this same
  // edge.
  start->SetCurrentKey();
  VyrQelTopVertex* origin = nullptr;
  VyrQelTopVertex* current = nullptr;
  start->GetCurrentVertices(origin, current);
  if (!current)
    return nullptr;
  VyrQelListOfTopologicalObject vertexEdges;
  vertexEdges.Reserve(kVertexEdges);
  VyrQelTopEdge* next = NextBoundaryEdge(current, vertexEdges);
  if (!next)
    return wire.release();  // a loop of one closed edge
  // Every step marks a new edge, so the walk ends within the topology's edges.
  while (true)
  {
    if (wire->AddEdge(next, 0) != VyrQelTopWire::Added)
      return nullptr;
    next->SetCurrentKey();
    VyrQelTopVertex* start0 = nullptr;
    VyrQelTopVertex* end0 = nullptr;
    next->GetCurrentVertices(start0, end0);
    // Moves to the far end of the edge just added, whichever way the edge runs. Arriving at B over
    // an edge stored as C to B gives start0 = C, so the walk continues at C.
    current = start0 == current ? end0 : start0;
    if (!current)
      return nullptr;
    if (current == origin)
      return wire.release();
    next = NextBoundaryEdge(current, vertexEdges);
    if (!next)
      return nullptr;
  }
}

// Cuts the first loop into one wire per corner. Starting at the first corner, each side collects
// loop edges until one touches a corner other than the side's own start; the next side begins with
// the following edge. At the end _Corners is rewritten to match the order of the sides, so callers
// may pass the corners in any order. On failure the sides made so far remain in _SideWires, where
// the next clear deletes them.
HRESULT VyrQelMsbStructuredDomain::BuildSideWires()
{
  ClearSideWires();
  const int cornerCount = _Corners.Size();
  VyrQelTopWire* loop = _Loops[0].get();
  if (cornerCount < 3 || !loop)
    return E_UNEXPECTED;
  const std::vector<VyrQelTopEdge*> edges = EdgesOf(loop);
  const int edgeCount = static_cast<int>(edges.size());
  for (VyrQelTopEdge* edge : edges)
    if (!edge)
      return VYR_FAIL("a loop edge of a structured domain is missing");

  VyrQelTopVertex* corner0 = static_cast<VyrQelTopVertex*>(_Corners.GetAt(0));
  // Finds the edge that leaves the first corner in loop order. If the corner lies between edges 0
  // and 1, edge 0 touches it and so does edge 1, so start is 1. If it lies between the last edge
  // and edge 0, edge 0 touches it but edge 1 does not, so start is 0.
  int start = -1;
  for (int i = 0; i < edgeCount && start < 0; ++i)
    if (Touches(edges[static_cast<std::size_t>(i)], corner0))
      start = Touches(edges[static_cast<std::size_t>((i + 1) % edgeCount)], corner0) ? (i + 1) % edgeCount : i;
  if (start < 0)
    return VYR_FAIL("no loop edge touches the first corner");

  // A corner other than the side's own start among the ends of the edge, first end first.
  const auto otherCorner = [this](const VyrQelTopEdge* edge, const VyrQelTopVertex* own) -> VyrQelTopVertex* {
    for (VyrQelTopVertex* end : {StartOf(edge), EndOf(edge)})
      if (end && end != own && Holds(_Corners, end))
        return end;
    return nullptr;
  };

  // The side's own start is excluded from the search, because its first edge touches that corner
  // too and would otherwise end the side at once.
  VyrQelTopVertex* sideStart = corner0;
  while (_SideWires.Size() < cornerCount)
  {
    auto* wire = new VyrQelTopWire(edges[static_cast<std::size_t>(start)], edgeCount, 0);
    // Stored before it is filled, so that the list already owns the wire if a later step fails.
    _SideWires.Append(wire);
    VyrQelTopVertex* found = otherCorner(edges[static_cast<std::size_t>(start)], sideStart);
    int k = start;
    while (!found && k + 1 < edgeCount)
    {
      ++k;
      if (wire->AddEdge(edges[static_cast<std::size_t>(k)], 0) != VyrQelTopWire::Added)
        return VYR_FAIL("a loop edge cannot be added to a side wire");
      found = otherCorner(edges[static_cast<std::size_t>(k)], sideStart);
    }
    if (!found)
    {
      // Past the end of the loop: go on from its first edge.
      if (start == 0)
        return VYR_FAIL("a side that starts at the first loop edge meets no other corner");
      // Example with six edges and start 4: edges 4 and 5 meet no corner, then edge 0 does. The
      // loop increments k to 1 before it stops, the decrement below brings it back to 0, and the
      // next side starts at edge 1.
      for (k = 0; !found; ++k)
      {
        if (k == start)
          return VYR_FAIL("a side comes back to its start without meeting another corner");
        if (wire->AddEdge(edges[static_cast<std::size_t>(k)], 0) != VyrQelTopWire::Added)
          return VYR_FAIL("a loop edge cannot be added to a side wire");
        found = otherCorner(edges[static_cast<std::size_t>(k)], sideStart);
      }
      --k;
    }
    start = (k + 1) % edgeCount;
    sideStart = found;
  }

  // Corner i is the vertex that side i-1 and side i share.
  _Corners.RemoveAll();
  const int sideCount = _SideWires.Size();
  for (int i = 0; i < sideCount; ++i)
  {
    const auto* side = static_cast<const VyrQelTopWire*>(_SideWires[i + 1]);
    // The array operator counts from 1, hence the added one. For the first of four sides, i = 0
    // gives (0 + 3) % 4 + 1 = 4, the last wire.
    const auto* before = static_cast<const VyrQelTopWire*>(_SideWires[(i + sideCount - 1) % sideCount + 1]);
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* last = nullptr;
    side->GetCurrentVertices(first, last);
    VyrQelTopVertex* beforeFirst = nullptr;
    VyrQelTopVertex* beforeLast = nullptr;
    before->GetCurrentVertices(beforeFirst, beforeLast);
    // A wire may run either way, so its first vertex is taken only if the side before it also ends
    // there; otherwise the corner is its last vertex.
    _Corners.Append(first && (first == beforeFirst || first == beforeLast) ? first : last);
  }
  return S_OK;
}

HRESULT VyrQelMsbStructuredDomain::RebuildWires()
{
  BuildBoundaryWires();  // what the side wires need is checked there
  return BuildSideWires();
}

// ---- Corners ----------------------------------------------------------------------------------

HRESULT VyrQelMsbStructuredDomain::SetCorners(const VyrQelListOfTopologicalObject& corners)
{
  // Checked before _Corners is touched, so refused input leaves the present corners and sides as
  // they are. The loops must have been built beforehand.
  if (_LoopCount != 1 || corners.Size() < 3 || corners.Size() > _MaxSideCount)
    return VYR_FAIL("corners need one loop and between three and the maximum side count of vertices");
  _Corners.RemoveAll();
  _Corners.Append(corners);
  return BuildSideWires();
}

// Takes ready-made corners and wires without checking or rebuilding them. They are added to those
// already held, and the domain becomes the owner of the wires, since ClearSideWires deletes them.
HRESULT VyrQelMsbStructuredDomain::AddCornersAndSideWires(const VyrQelListOfTopologicalObject& corners,
                                                          const VyrQelArrayOfPtr& wires)
{
  _Corners.Append(corners);
  _SideWires.Append(wires);
  return S_OK;
}

HRESULT VyrQelMsbStructuredDomain::ComputeSides(const VyrQelListOfTopologicalObject& forcedCorners,
                                                const VyrQelListOfTopologicalObject& smoothVertices, int count,
                                                unsigned char allowFour, unsigned char exact)
{
  // Collected in a local list so that _Corners is replaced only once the search has succeeded and
  // the count fits.
  VyrQelListOfTopologicalObject corners;
  VYR_TRY(ComputeCorners(forcedCorners, smoothVertices, corners, count, allowFour, exact));
  if (_LoopCount != 1 || corners.Size() < 3 || corners.Size() > _MaxSideCount)
    return VYR_FAIL("the sides of a structured domain need one loop and three to the maximum corners");
  _Corners.RemoveAll();
  _Corners.Append(corners);
  return BuildSideWires();
}

namespace {

// Appends to the output, up to k vertices, the candidates not yet in it with the smallest cached
// angles, the earlier one on equal angles.
void FillCandidates(VyrQelListOfTopologicalObject& output, const VyrQelListOfTopologicalObject& candidates,
                    const VyrQelMapPtrToDouble& angles, int k)
{
  while (output.Size() < k)
  {
    VyrQelTopologicalObject* best = nullptr;
    double bestAngle = kNoCandidateAngle;
    for (VyrQelTopologicalObject* candidate : candidates)
    {
      double angle = 0.0;
      // A negative lookup result means the angle is not cached; such a candidate cannot be ranked
      // and is passed over.
      if (Holds(output, candidate) || angles.Lookup(candidate, angle) < 0)
        continue;
      // The strict comparison keeps the earlier candidate on a tie.
      if (angle < bestAngle)
      {
        bestAngle = angle;
        best = candidate;
      }
    }
    if (!best)
      return;
    output.Append(best);
  }
}

}  // namespace

// Chooses corners on the first loop in two passes. The first takes forced and sharp vertices in
// loop order and sets aside those below the flat limit as candidates; the second fills the
// remaining places with the candidates of smallest angle. The output list is expected to be empty,
// as its size is compared with the wanted count. Candidates come last in it, so it need not follow
// the loop.
HRESULT VyrQelMsbStructuredDomain::ComputeCorners(const VyrQelListOfTopologicalObject& forcedCorners,
                                                  const VyrQelListOfTopologicalObject& smoothVertices,
                                                  VyrQelListOfTopologicalObject& corners, int count,
                                                  unsigned char allowFour, unsigned char exact)
{
  const int forced = forcedCorners.Size();
  // With allowFour set, up to four forced corners pass even if fewer are wanted, because four is
  // then an accepted result as well.
  if (allowFour ? (forced > count && forced > 4) : forced > count)
    return VYR_FAIL("more forced corners than the wanted count");
  if (exact && forced != count)
    return VYR_FAIL("exact corners differ from the wanted count");
  if (_Faces.IsEmpty() || !GetFirstFace())
    return VYR_FAIL("a structured domain without faces has no corners");

  VYR_TRY(BuildBoundaryWires());
  _ForcedCorners.RemoveAll();
  _ForcedCorners.Append(forcedCorners);
  _CandidateCorners.RemoveAll();
  // Exact mode takes the forced corners as they are: no angle is computed and their place on the
  // loop is not looked up.
  if (exact)
  {
    corners.Append(forcedCorners);
    return S_OK;
  }

  _AngleCache.Reset();
  const std::vector<VyrQelTopEdge*> edges = EdgesOf(_Loops[0].get());
  const int edgeCount = static_cast<int>(edges.size());
  if (edgeCount == 0)
    return VYR_FAIL("a structured domain without a first loop has no corners");
  for (int i = 0; i < edgeCount; ++i)
  {
    const VyrQelTopEdge* previous = edges[static_cast<std::size_t>((i + edgeCount - 1) % edgeCount)];
    const VyrQelTopEdge* current = edges[static_cast<std::size_t>(i)];
    if (!previous || !current)
      return VYR_FAIL("a loop edge of a structured domain is missing");
    VyrQelTopVertex* vertex = SharedVertex(previous, current);
    if (!vertex)
      return VYR_FAIL("two consecutive loop edges share no vertex");
    // Forced is tested before smooth, so a vertex in both lists becomes a corner. Neither kind has
    // its angle computed here.
    if (Holds(forcedCorners, vertex))
    {
      corners.Append(vertex);
      continue;
    }
    if (Holds(smoothVertices, vertex))
      continue;
    double angle = 0.0;
    VYR_TRY(GetCornerAngle(vertex, _Region, angle));
    // Angles up to the sharp limit give corners at once, and those below the flat limit give
    // candidates. From the flat limit up to and including the reflex limit the vertex is simply
    // passed over as part of a side; beyond that the domain is refused.
    if (angle <= _SharpLimit)
    {
      if (corners.Size() == count)
        return VYR_FAIL("more sharp corners than the wanted count");
      corners.Append(vertex);
      _ForcedCorners.Append(vertex);
    }
    else if (angle < _FlatLimit)
    {
      _CandidateCorners.Append(vertex);
      _AngleCache.Add(vertex, angle);
    }
    else if (angle > _ReflexLimit)
      return VYR_FAIL("a reflex vertex on the loop of a structured domain");
  }

  // Four is a separate fallback only if it is allowed and differs from the wanted count; otherwise
  // the wanted count is the sole acceptable result.
  const bool fourOnly = !allowFour || count == 4;
  if (fourOnly && corners.Size() < count)
  {
    // Example with a count of 4 and two corners found: two candidates are all taken without
    // ranking, one candidate fails, and three go on to the ranking by angle.
    const int all = corners.Size() + _CandidateCorners.Size();
    if (all == count)
      corners.Append(_CandidateCorners);  // after the corners found, in their loop order
    else if (all < count)
      return VYR_FAIL("too few corners and candidates for the wanted count");
  }
  if (corners.Size() == count)
    return S_OK;

  // Kept so that the second attempt starts from the forced and sharp corners alone. With a count
  // of 5, three corners found and one candidate, the first fill stops at four; the list is then
  // restored and filled to four, which succeeds.
  const VyrQelListOfTopologicalObject found = corners;
  FillCandidates(corners, _CandidateCorners, _AngleCache, count);
  if (corners.Size() == count)
    return S_OK;
  if (fourOnly)
    return VYR_FAIL("the candidates do not complete the wanted corners");
  corners.RemoveAll();
  corners.Append(found);
  FillCandidates(corners, _CandidateCorners, _AngleCache, 4);
  return corners.Size() == 4 ? S_OK : VYR_FAIL("the candidates complete neither the wanted count nor four");
}

// ---- Queries ----------------------------------------------------------------------------------

HRESULT VyrQelMsbStructuredDomain::GetCornerAngle(VyrQelTopVertex* vertex, VyrQelTopRegion* region, double& angle)
{
  if (!vertex || !region || _Faces.IsEmpty())
    return E_UNEXPECTED;
  if (_Faces.Size() == 1)
    return VyrQelMsbServices::GetDomainCornerAngle(vertex, GetFirstFace(), region, angle);

  // Gathers each domain face around the vertex once, although two edges at the vertex usually lead
  // to the same face.
  VyrQelListOfTopologicalObject met(1);
  VyrQelListOfTopologicalObject edges;
  vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    if (!VyrQelMsbWalks::IsUsable(edge))
      continue;
    VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
    for (VyrQelTopEdgeUse* use = uses.Next(); use; use = uses.Next())
      if (VyrQelTopDomain* domain = use->GetDomain(); domain && ContainsFace(domain) && !Holds(met, domain))
        met.Append(domain);
  }
  double sum = 0.0;
  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(met))
  {
    double faceAngle = 0.0;
    VYR_TRY(VyrQelMsbServices::GetDomainCornerAngle(vertex, object, region, faceAngle));
    // A face that reports a full turn has the vertex inside it and would swamp the sum, so it is
    // skipped when other faces were met. Two faces with a right angle each give pi, a flat vertex
    // of the whole domain.
    if (met.Size() > 1 && std::abs(faceAngle - 2.0 * std::numbers::pi) <= kInteriorTolerance)
      continue;
    sum += faceAngle;
  }
  angle = sum;
  return S_OK;
}

// Uses cached angles where it can and stores those it has to compute, which is why the method is
// not const. Corners whose angle cannot be computed are skipped; -1 means that no angle was
// available.
double VyrQelMsbStructuredDomain::GetMaxCornerAngle()
{
  if (_Corners.IsEmpty())
    return -1.0;
  double largest = -1.0;
  for (VyrQelTopVertex* object : VyrTyped<VyrQelTopVertex>(_Corners))
  {
    double angle = 0.0;
    if (_AngleCache.Lookup(object, angle) < 0)
    {
      if (FAILED(GetCornerAngle(object, _Region, angle)))
        continue;
      _AngleCache.Add(object, angle);
    }
    largest = std::max(largest, angle);
  }
  return largest;
}

bool VyrQelMsbStructuredDomain::ContainsFace(const VyrQelTopDomain* face) const
{
  return _FaceTable && face && _FaceTable->Locate(face);
}

// Looks at the contours of each face, so an edge between two domain faces is found too, unlike
// with IsBoundaryEdge.
bool VyrQelMsbStructuredDomain::ContainsEdge(VyrQelTopEdge* edge) const
{
  if (!edge)
    return false;
  for (VyrQelTopDomain* face : VyrTyped<VyrQelTopDomain>(_Faces))
    if (face && Holds(ContourEdges(face), edge))
      return true;
  return false;
}

// True when no face is shared, or when all are shared with the same region on the other side. A
// mix of shared and unshared faces stops the scan with false. Fewer than two faces cannot
// disagree.
bool VyrQelMsbStructuredDomain::IsConsistentlyShared() const
{
  if (_Faces.Size() < 2)
    return true;
  bool anyShared = false;
  bool anyUnshared = false;
  VyrQelTopRegion* other = nullptr;
  for (VyrQelTopDomain* face : VyrTyped<VyrQelTopDomain>(_Faces))
  {
    if (!face)
      continue;
    if (!face->IsShared())
    {
      anyUnshared = true;
      if (anyShared)
        return false;
      continue;
    }
    anyShared = true;
    if (anyUnshared)
      return false;
    VyrQelTopRegion* faceOther = VyrQelMsbServices::GetOtherRegion(face, _Region);
    if (other && faceOther != other)
      return false;
    other = faceOther;
  }
  return true;
}

VyrQelTopDomain* VyrQelMsbStructuredDomain::GetFirstFace() const
{
  // A domain without faces answers null rather than reading past its list.
  return _Faces.IsEmpty() ? nullptr : static_cast<VyrQelTopDomain*>(_Faces.GetFastAt(0));
}

// The index counts from 0 while the array operator counts from 1. Without any side wires the
// answer is a silent null; only a bad index into existing sides is logged.
VyrQelTopWire* VyrQelMsbStructuredDomain::GetSideWire(int index) const
{
  if (_SideWires.IsEmpty())
    return nullptr;
  if (index < 0 || index >= _SideWires.Size())
  {
    VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "side wire index out of range", E_INVALIDARG);
    return nullptr;
  }
  return static_cast<VyrQelTopWire*>(_SideWires[index + 1]);
}

// Answers the zero-based index of the first side that holds the edge, fit for GetSideWire, or -1
// if none does.
int VyrQelMsbStructuredDomain::GetSideIndex(const VyrQelTopEdge* edge) const
{
  for (int i = 0; i < _SideWires.Size(); ++i)
    if (static_cast<const VyrQelTopWire*>(_SideWires[i + 1])->IsIn(edge) >= 0)
      return i;
  return -1;
}

// With the index of a known side as the excluded one, this finds the side that meets it at the
// vertex. Passing -1 excludes nothing.
int VyrQelMsbStructuredDomain::GetSideAtVertex(int excluded, const VyrQelTopVertex* vertex) const
{
  for (int i = 0; i < _SideWires.Size(); ++i)
  {
    if (i == excluded)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    static_cast<const VyrQelTopWire*>(_SideWires[i + 1])->GetCurrentVertices(start, end);
    if (vertex && (start == vertex || end == vertex))
      return i;
  }
  return -1;
}

// Finds the end of the edge at which its side starts or stops. An edge in the middle of a side has
// none, and a closed edge is refused because its ends coincide.
bool VyrQelMsbStructuredDomain::GetCornerOfEdge(VyrQelTopEdge* edge, VyrQelTopVertex*& vertex) const
{
  vertex = nullptr;
  if (!edge)
    return false;
  VyrQelTopVertex* first = StartOf(edge);
  VyrQelTopVertex* second = EndOf(edge);
  if (!first || !second || first == second)
    return false;
  for (const VyrQelTopWire* side : VyrTyped<const VyrQelTopWire>(_SideWires))
  {
    // A side of one edge is skipped because both its ends are side ends, so there would be no
    // single answer.
    if (side->GetNbEdge() <= 1 || side->IsIn(edge) < 0)
      continue;
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    side->GetCurrentVertices(start, end);
    for (VyrQelTopVertex* candidate : {first, second})
      if (candidate == start || candidate == end)
      {
        vertex = candidate;
        return true;
      }
    return false;
  }
  return false;
}

// Returns the first side with at least one edge whose work value equals the mark; later sides are
// not examined. If two of its three edges carry the mark, partial becomes 1; if all three do, it
// stays 0.
int VyrQelMsbStructuredDomain::GetSideOfMarkedEdges(long long mark, unsigned char& partial) const
{
  partial = 0;
  for (int i = 0; i < _SideWires.Size(); ++i)
  {
    const std::vector<VyrQelTopEdge*> edges = EdgesOf(static_cast<const VyrQelTopWire*>(_SideWires[i + 1]));
    bool marked = false;
    bool other = false;
    for (const VyrQelTopEdge* edge : edges)
    {
      if (!edge)
        continue;
      if (edge->GetWorkAsInt() == mark)
        marked = true;
      else
        other = true;
    }
    if (marked)
    {
      partial = other ? 1 : 0;
      return i;
    }
  }
  return -1;
}

// Looks across the edge for a face that bounds the same region but is not part of this domain. The
// first match wins, and null means there is none.
VyrQelTopDomain* VyrQelMsbStructuredDomain::GetNeighbourFace(VyrQelTopEdge* edge) const
{
  if (!edge || !_Region)
    return nullptr;
  VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
  for (VyrQelTopEdgeUse* use = uses.Next(); use; use = uses.Next())
  {
    VyrQelTopDomain* domain = use->GetDomain();
    if (domain && VyrQelMsbWalks::HasRegion(domain, _Region) && !ContainsFace(domain))
      return domain;
  }
  return nullptr;
}

// Sorts the edges of all faces into boundary and inner ones through a temporary skin. Results are
// appended, so the caller's lists keep what they held.
HRESULT VyrQelMsbStructuredDomain::BuildSkin(VyrQelTopManager* topManager, VyrQelListOfTopologicalObject& boundaryEdges,
                                             VyrQelListOfTopologicalObject& corners,
                                             VyrQelListOfTopologicalObject& innerEdges) const
{
  if (!topManager)
    return E_INVALIDARG;
  if (_LoopCount == 1 || (_LoopCount == 2 && _SideWires.Size() != 2))
    corners.Append(_Corners);
  VyrIQelTopology* topology = topManager->GetTopology();
  if (!topology)
    return E_UNEXPECTED;
  VyrQelTopManagerAlgorithms* algorithms = topology->GetTopologyManagerAlgorithms();
  if (!algorithms)
    return VYR_FAIL("the topology has no algorithm layer");

  VyrQelTopSkin skin(algorithms, 1);
  for (VyrQelTopDomain* object : VyrTyped<VyrQelTopDomain>(_Faces))
    if (object)
      skin.AddFaces(object->GetFaces());
  VyrQelListOfTopologicalObject inner;
  VyrQelListOfTopologicalObject boundary;
  skin.GetAllEdges(inner, boundary, 0);
  boundaryEdges.Append(boundary);
  // With two loops and three side wires, the second side is treated as a seam: its edges are
  // interior to the skin but are reported as boundary edges.
  const bool seamed = _LoopCount == 2 && _SideWires.Size() == 3;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(inner))
  {
    int useCount = 0;
    VyrQelTopEdgeUseIterator uses(edge, 1, nullptr);
    for (VyrQelTopEdgeUse* use = uses.Next(); use; use = uses.Next())
      ++useCount;
    // Only edges with exactly two uses in the topology are passed on; an inner edge with more uses
    // lands in neither list.
    if (useCount != 2)
      continue;
    if (seamed && GetSideWire(1)->IsIn(edge) >= 0)
      boundaryEdges.Append(edge);
    else
      innerEdges.Append(edge);
  }
  return S_OK;
}
