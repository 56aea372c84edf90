// The mapped domain: four sides on one loop, or a ring of two loops with closed sides and maybe a
// seam; merging of structured domains, side pairing, and the rebuilds after tags or a new topology.
#include "VyrQelMsbMappedDomain.h"

#include "VyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbTopologyWalks.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrTyped.h"

#include <memory>
#include <vector>

namespace {

constexpr int kSideCapacity = 4;          // initial room of a side wire between two corners
constexpr int kSeamMaxEdges = 16;         // edges a seam may add after its first
// The tangents compared both leave the vertex, so straight on gives a dot product of -1 and a turn
// of 60 degrees gives -0.5. A lower value is a straighter continuation.
constexpr double kSeamMaxCosine = -0.5;   // a seam goes on only through edges within 60 degrees of straight
constexpr double kNoWorstAngle = -1.0;    // below any corner angle: the start of a largest-angle search
// A full turn is about 6.28 radians, so the first angle found is always smaller than this start
// value.
constexpr double kNoBestAngle = 8.0;      // above any corner angle: the start of a smallest-angle search

using VyrQelMsbWalks::EndOf;
using VyrQelMsbWalks::StartOf;
using VyrQelMsbWalks::Touches;

VyrQelTopVertex* OtherEnd(const VyrQelTopEdge* edge, const VyrQelTopVertex* vertex)
{
  // The vertex is expected to be an end of the edge; for another vertex the start is returned. A
  // closed edge gives back the same vertex.
  return StartOf(edge) == vertex ? EndOf(edge) : StartOf(edge);
}

// The vertex that the previous and current edges share; the current edge's second end when both are.
// Each edge is asked for its current vertices once.
VyrQelTopVertex* SharedVertex(const VyrQelTopEdge* previous, const VyrQelTopEdge* current)
{
  VyrQelTopVertex* previousStart = nullptr;
  VyrQelTopVertex* previousEnd = nullptr;
  previous->GetCurrentVertices(previousStart, previousEnd);
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  current->GetCurrentVertices(start, end);
  const auto touches = [&](const VyrQelTopVertex* vertex) {
    return vertex && (vertex == previousStart || vertex == previousEnd);
  };
  if (touches(end))
    return end;
  return touches(start) ? start : nullptr;
}

std::vector<VyrQelTopEdge*> EdgesOf(const VyrQelTopWire* wire)
{
  std::vector<VyrQelTopEdge*> edges;
  if (!wire)
    return edges;
  const int count = wire->GetNbEdge();
  // Missing edges are kept as null entries so that positions still match the wire. Users of the
  // list must test for them before asking an edge for its vertices.
  for (int i = 0; i < count; ++i)
    edges.push_back(wire->GetEdge(i, nullptr));
  return edges;
}

// The vertices of a loop in loop order: each the one its edge shares with the previous edge.
std::vector<VyrQelTopVertex*> LoopVertices(const VyrQelTopWire* loop)
{
  std::vector<VyrQelTopVertex*> vertices;
  const std::vector<VyrQelTopEdge*> edges = EdgesOf(loop);
  const std::size_t count = edges.size();
  // A loop of one edge has no previous edge to share a vertex with. The edge is closed, so its
  // start is the one vertex.
  if (count == 1 && edges[0])
    vertices.push_back(StartOf(edges[0]));
  // The first edge is compared with the last one: with four edges, i = 0 looks at index (0 + 3) %
  // 4 = 3. Where one of the two edges is missing no vertex is added, so the result can be shorter
  // than the loop.
  for (std::size_t i = 0; count > 1 && i < count; ++i)
    if (edges[i] && edges[(i + count - 1) % count])
      vertices.push_back(SharedVertex(edges[(i + count - 1) % count], edges[i]));
  return vertices;
}

bool Holds(const VyrQelListOfTopologicalObject& list, const void* object)
{
  // List positions count from 1, with 0 for an absent object.
  return list.Locate(object) > 0;
}

bool OnWire(const VyrQelTopWire* wire, const VyrQelTopVertex* vertex)
{
  return wire && vertex && wire->IsIn(vertex, 0) >= 0;
}

// The side wires built so far, deleted unless released.
class PendingWires
{
public:
  // Frees the wires still held when a build stops halfway. Returning early from a build therefore
  // leaks none of them.
  ~PendingWires()
  {
    for (VyrQelTopWire* wire : _wires)
      delete wire;
  }
  bool Add(VyrQelTopWire* wire)
  {
    _wires.push_back(wire);
    // A null wire is stored too, which does no harm when deleted. The false result lets callers
    // chain several builds in one condition and stop at the first that failed.
    return wire != nullptr;
  }
  void MoveTo(VyrQelArrayOfPtr& sides)
  {
    for (VyrQelTopWire* wire : _wires)
      sides.Append(wire);
    // The wires now belong to the array. Without emptying the list, the destructor would delete
    // them a second time.
    _wires.clear();
  }

private:
  std::vector<VyrQelTopWire*> _wires;
};

}  // namespace

VyrQelMsbMappedDomain::VyrQelMsbMappedDomain(const VyrQelListOfTopologicalObject& faces, VyrQelTopRegion* region)
  : VyrQelMsbStructuredDomain(faces, region, kMaxSides)
{
}

VyrQelMsbMappedDomain::VyrQelMsbMappedDomain(VyrQelTopRegion* region) : VyrQelMsbStructuredDomain(region, kMaxSides) {}

VyrQelMsbMappedDomain::VyrQelMsbMappedDomain(VyrQelTopDomain* face, VyrQelTopRegion* region)
  : VyrQelMsbStructuredDomain(face, region, kMaxSides)
{
}

VyrQelMsbMappedDomain::~VyrQelMsbMappedDomain() = default;

bool VyrQelMsbMappedDomain::IsMapped() const
{
  return true;
}

// Drops the pattern and the side choice before the inherited state, as side indices mean nothing
// once the sides are gone.
void VyrQelMsbMappedDomain::Reset()
{
  _Pattern = Pattern::None;
  _CurrentSide = -1;
  _PairedSide = -1;
  VyrQelMsbStructuredDomain::Reset();
}

// ---- Sides by shape ---------------------------------------------------------------------------

HRESULT VyrQelMsbMappedDomain::ComputeMappedSides(const VyrQelListOfTopologicalObject& forcedCorners,
                                                  const VyrQelListOfTopologicalObject& smoothVertices)
{
  // Chooses the shape from the faces and loops. One face with two active contours becomes a ring
  // without a seam. Other domains with two loops become a ring with a seam, and whatever does not
  // have two loops is tried as a four-sided patch. The loops are built first because the choice
  // depends on their count.
  if (_Faces.IsEmpty())
    return VYR_FAIL("a mapped domain without faces has no sides");
  VYR_TRY(BuildBoundaryWires());
  if (_Faces.Size() == 1 && GetFirstFace() && GetFirstFace()->GetNumberOfActiveContour() == 2)
    return BuildClosedSidesAtClosestVertices();
  if (_LoopCount != 2)
    return BuildFourSides(forcedCorners, smoothVertices, 0);
  // Exactly two forced corners fix where the seam ends. With any other number the forced corners
  // are not used for a ring, and a seam is searched from the vertices of the first loop.
  if (forcedCorners.Size() == 2)
    return BuildSeamedSidesAt(static_cast<VyrQelTopVertex*>(forcedCorners.GetAt(0)),
                              static_cast<VyrQelTopVertex*>(forcedCorners.GetAt(1)));
  return BuildSeamedSides();
}

// Lets ComputeCorners choose the four corners and then cuts the loop at them. The exact flag is
// passed on to that choice; InitFromTags sets it to get back the corners it has read.
HRESULT VyrQelMsbMappedDomain::BuildFourSides(const VyrQelListOfTopologicalObject& forcedCorners,
                                              const VyrQelListOfTopologicalObject& smoothVertices,
                                              unsigned char exact)
{
  VyrQelListOfTopologicalObject corners;
  VYR_TRY(ComputeCorners(forcedCorners, smoothVertices, corners, kMaxSides, 1, exact));
  _Pattern = Pattern::FourSides;
  return BuildSidesFromCorners(corners);
}

// Cuts the first loop into four side wires at the given corners. Take edges 0 to 7 with corners
// where edges 1, 3, 5 and 7 start: the sides are 1-2, 3-4, 5-6 and 7-0. The corners are stored in
// loop order, whatever order they came in, and each side starts at the corner of the same rank.
HRESULT VyrQelMsbMappedDomain::BuildSidesFromCorners(const VyrQelListOfTopologicalObject& corners)
{
  if (!_Loops[0])
    return E_UNEXPECTED;
  if (corners.Size() != kMaxSides)
    return E_INVALIDARG;
  // The given list must not be _Corners itself, because that is emptied here while the list is
  // still needed below. Both checks above come before this point, so a wrong call leaves the old
  // sides in place.
  _Corners.RemoveAll();
  ClearSideWires();

  const std::vector<VyrQelTopEdge*> edges = EdgesOf(_Loops[0].get());
  const int count = static_cast<int>(edges.size());
  // SharedVertex reads both of its edges, so missing ones must be ruled out before the vertices
  // are looked up.
  for (const VyrQelTopEdge* edge : edges)
    if (!edge)
      return VYR_FAIL("a loop edge of a mapped domain is missing");
  // The loop vertex at edge i: the one it shares with the previous edge. The walk below asks for
  // each several times, so they are found once.
  std::vector<VyrQelTopVertex*> loopVertices(edges.size());
  for (int i = 0; i < count; ++i)
    loopVertices[static_cast<std::size_t>(i)] =
      SharedVertex(edges[static_cast<std::size_t>((i + count - 1) % count)], edges[static_cast<std::size_t>(i)]);
  const auto vertexAt = [&loopVertices](int i) { return loopVertices[static_cast<std::size_t>(i)]; };
  int start = -1;
  // Starting at the first corner found means that the loop vertices before it are no corners. The
  // edges in front of the start therefore all belong to the last side.
  for (int i = 0; i < count && start < 0; ++i)
    if (Holds(corners, vertexAt(i)))
      start = i;
  // An empty loop also ends here, since the search then never runs.
  if (start < 0)
    return VYR_FAIL("no loop vertex is one of the four corners");
  _Corners.Append(vertexAt(start));

  PendingWires sides;
  int i = start;
  int built = 0;
  while (built < kMaxSides)
  {
    // A side takes its first edge before any corner is tested, so no side can be empty.
    auto wire = std::make_unique<VyrQelTopWire>(edges[static_cast<std::size_t>(i)], kSideCapacity, 0);
    ++i;
    // Until the vertex shared with the next edge is a corner.
    while (i < count && !Holds(corners, vertexAt(i)))
    {
      if (wire->AddEdge(edges[static_cast<std::size_t>(i)], 0) != VyrQelTopWire::Added)
        return VYR_FAIL("a loop edge cannot be added to a mapped side");
      ++i;
    }
    sides.Add(wire.release());
    ++built;
    // The end of the loop normally comes while the fourth side is being filled. When it comes
    // earlier, the count check after the loop refuses the cut.
    if (i >= count)
      break;
    if (built == kMaxSides)
    {
      // A fifth corner is tolerated only where the last loop edge starts: that edge closes side four.
      if (i != count - 1)
        return VYR_FAIL("a fifth corner vertex on the loop of a mapped domain");
      break;
    }
    _Corners.Append(vertexAt(i));
  }
  if (built < kMaxSides)
    return VYR_FAIL("the loop of a mapped domain gives fewer than four sides");
  _SideWires.RemoveAll();
  // From here on the member array owns the wires. It counts from 1, so the fourth side is found at
  // index kMaxSides.
  sides.MoveTo(_SideWires);
  // The loop edges before the start close the fourth side.
  auto* fourth = static_cast<VyrQelTopWire*>(_SideWires[kMaxSides]);
  // Adds the last loop edge when the walk stopped just before it; otherwise i already equals count
  // and nothing is added.
  for (int k = i; k < count; ++k)
    if (fourth->AddEdge(edges[static_cast<std::size_t>(k)], 0) != VyrQelTopWire::Added)
      return VYR_FAIL("a loop edge cannot close the fourth mapped side");
  // These edges come after the last one in loop order, so they must follow it for the wire to stay
  // connected.
  for (int k = 0; k < start; ++k)
    if (fourth->AddEdge(edges[static_cast<std::size_t>(k)], 0) != VyrQelTopWire::Added)
      return VYR_FAIL("a loop edge cannot close the fourth mapped side");
  return S_OK;
}

// ---- Merging ----------------------------------------------------------------------------------

HRESULT VyrQelMsbMappedDomain::MergeDomains(VyrQelMsbStructuredDomain* first, VyrQelMsbStructuredDomain* second)
{
  if (!first || !second)
    return E_INVALIDARG;
  VyrQelArrayOfPtr domains;
  domains.Append(first);
  domains.Append(second);
  return MergeDomains(domains);
}

// Joins two or more structured domains of this region into one mapped domain. The result is either
// a four-sided patch or a ring with a seam, depending on the loops and corners left after joining.
// The old state is dropped first, so it is lost even when the merge is then refused.
HRESULT VyrQelMsbMappedDomain::MergeDomains(const VyrQelArrayOfPtr& domains)
{
  Reset();
  if (domains.Size() < 2)
    return E_INVALIDARG;
  for (VyrQelMsbStructuredDomain* object : VyrTyped<VyrQelMsbStructuredDomain>(domains))
    if (!object || object->GetRegion() != _Region)
      return VYR_FAIL("a domain to merge is null or lies in another region");

  VyrQelListOfTopologicalObject faces;
  VyrQelListOfTopologicalObject kept;
  VyrQelListOfTopologicalObject shared;
  for (const VyrQelMsbStructuredDomain* domain : VyrTyped<const VyrQelMsbStructuredDomain>(domains))
  {
    faces.Append(domain->GetFaces());
    for (VyrQelTopologicalObject* corner : domain->GetCorners())
    {
      // Corners met once go to kept and those met again to shared. Patches with corners A B C D
      // and B E F C share B and C, which lie on the joint, and keep A, D, E and F.
      if (!Holds(kept, corner))
        kept.Append(corner);
      else if (!Holds(shared, corner))
        shared.Append(corner);
    }
  }
  // Removed after all domains have been read. If a corner were taken out at its second occurrence,
  // a third domain holding it would bring it back.
  for (VyrQelTopologicalObject* corner : shared)
    kept.RemoveValue(corner);
  // Four corners are needed for a patch and two for a ring. Two seamed rings with corners P, Q and
  // Q, R join at Q and keep P and R.
  if (kept.Size() != 2 && kept.Size() != 4)
    return VYR_FAIL("merged domains keep other than two or four corners");

  // Every face must lie between this region and the same other region.
  VyrQelTopRegion* other = nullptr;
  for (int i = 0; i < faces.Size(); ++i)
  {
    auto* face = static_cast<VyrQelTopDomain*>(faces.GetAt(i));
    VyrQelTopRegion* regions[2] = {nullptr, nullptr};
    const int count = face ? face->GetRegions(regions) : 0;
    // The first face decides which region lies on the far side. When it has none, other stays null
    // and the remaining faces must not have two regions either.
    if (i == 0)
    {
      if (count == 2 && regions[0] == _Region && regions[1] == _Region)
        return VYR_FAIL("a merged face has this region on both sides");
      for (int k = 0; k < count && k < 2 && !other; ++k)
        if (regions[k] != _Region)
          other = regions[k];
      continue;
    }
    // With a region on the far side, a face must have two regions, one of them that same region. A
    // single face facing elsewhere refuses the merge.
    const bool fits = other ? count == 2 && (regions[0] == other || regions[1] == other) : count < 2;
    if (!fits)
      return VYR_FAIL("merged faces lie between different regions");
  }

  // The loops are built from the joined faces, so the number of loops describes the merged outline
  // and not the parts.
  SetFaces(faces);
  VYR_TRY(BuildBoundaryWires());
  if (_LoopCount == 1 && kept.Size() == 4)
  {
    VYR_TRY(BuildSidesFromCorners(kept));
    _Pattern = Pattern::FourSides;
    return S_OK;
  }
  if (_LoopCount == 2 && kept.Size() == 2)
  {
    VYR_TRY(BuildSeamedSides());
    _Pattern = Pattern::SeamedRing;
    return S_OK;
  }
  return VYR_FAIL("merged domains give neither one loop with four corners nor a ring with two");
}

// Takes an ordered list of edges as the one loop of the domain and cuts it into four sides,
// without reading the outline from the faces. Fewer than four edges could not give four sides and
// are refused before anything is cleared.
HRESULT VyrQelMsbMappedDomain::SetSidesFromWire(const VyrQelListOfTopologicalObject& forcedCorners,
                                                const VyrQelListOfTopologicalObject& smoothVertices,
                                                const VyrQelListOfTopologicalObject& edges)
{
  if (edges.Size() < kMaxSides)
    return E_UNEXPECTED;
  _Corners.RemoveAll();
  ClearLoops();
  ClearSideWires();
  auto* first = static_cast<VyrQelTopEdge*>(edges.GetAt(0));
  if (!first)
    return VYR_FAIL("the first edge of a mapped loop is null");
  auto wire = std::make_unique<VyrQelTopWire>(first, edges.Size(), 0);
  for (int i = 1; i < edges.Size(); ++i)
    if (wire->AddEdge(static_cast<VyrQelTopEdge*>(edges.GetAt(i)), 0) != VyrQelTopWire::Added)
      return VYR_FAIL("an edge of a mapped loop is refused");
  // The new wire replaces the loop after all edges have been accepted, so a refused edge never
  // leaves a partial loop behind.
  _Loops[0] = std::move(wire);
  _LoopCount = 1;
  return BuildFourSides(forcedCorners, smoothVertices, 0);
}

// ---- Rings ------------------------------------------------------------------------------------

HRESULT VyrQelMsbMappedDomain::BuildClosedSidesAtClosestVertices()
{
  _Corners.RemoveAll();
  VyrQelTopVertex* onFirst = nullptr;
  VyrQelTopVertex* onSecond = nullptr;
  // Using the closest pair of vertices makes the two closed sides start opposite each other.
  VyrQelMsbServices::GetClosestVertices(_Loops[0].get(), _Loops[1].get(), onFirst, onSecond);
  if (!onFirst || !onSecond)
    return S_OK;
  _Corners.Append(onFirst);
  _Corners.Append(onSecond);
  return BuildClosedSides(onFirst, onSecond);
}

// Turns each loop into one closed side that starts at its corner. The first vertex must lie on the
// first loop and the second on the second, as nothing is swapped here. The wires are added to what
// _SideWires holds, which is why RebuildClosedSides clears it before the call.
HRESULT VyrQelMsbMappedDomain::BuildClosedSides(VyrQelTopVertex* onFirstLoop, VyrQelTopVertex* onSecondLoop)
{
  if (!onFirstLoop || !onSecondLoop)
    return E_INVALIDARG;
  if (!_Loops[0] || !_Loops[1])
    return E_UNEXPECTED;
  PendingWires sides;
  // Both wires must exist before either is handed over. If the second loop does not close, the
  // first wire is freed again.
  if (!sides.Add(VyrQelMsbServices::BuildClosedWire(_Loops[0].get(), onFirstLoop)) ||
      !sides.Add(VyrQelMsbServices::BuildClosedWire(_Loops[1].get(), onSecondLoop)))
    return VYR_FAIL("a loop of a ring does not close at its corner");
  sides.MoveTo(_SideWires);
  _Pattern = Pattern::Ring;
  return S_OK;
}

// Chooses the corners anew instead of looking for the old ones, which may no longer be on the
// loops after a change of topology.
HRESULT VyrQelMsbMappedDomain::RebuildClosedSides()
{
  _Corners.RemoveAll();
  VyrQelTopVertex* onFirst = nullptr;
  VyrQelTopVertex* onSecond = nullptr;
  VyrQelMsbServices::GetClosestVertices(_Loops[0].get(), _Loops[1].get(), onFirst, onSecond);
  if (!onFirst || !onSecond)
    return VYR_FAIL("the loops of a ring have no closest vertices");
  _Corners.Append(onFirst);
  _Corners.Append(onSecond);
  // The cells are kept in the same order as the corners, one for each, so they have to be renewed
  // together with them.
  _CornerCells.RemoveAll();
  for (VyrQelTopVertex* corner : {onFirst, onSecond})
  {
    VyrCell* cell = nullptr;
    VyrQelPath* path = nullptr;
    if (FAILED(corner->GetGeometry(cell, path)) || !cell)
      return VYR_FAIL("a ring corner has no geometric vertex");
    _CornerCells.Append(cell);
  }
  ClearSideWires();
  // The pattern must already be Ring at this point. InitFromTags sets it before calling for this
  // reason.
  if (_Pattern != Pattern::Ring || !_Loops[0] || !_Loops[1])
    return E_UNEXPECTED;
  return BuildClosedSides(onFirst, onSecond);
}

// Builds the three sides of a ring in a fixed order: first loop, seam, second loop. SetCurrentSide
// relies on this order when it pairs side 0 with side 2 and the seam with itself.
HRESULT VyrQelMsbMappedDomain::BuildSeamedSidesAlong(VyrQelTopVertex* onFirstLoop, VyrQelTopVertex* onSecondLoop,
                                                     VyrQelTopEdge* firstSeamEdge)
{
  if (!onFirstLoop || !onSecondLoop)
    return E_INVALIDARG;
  if (!_Loops[0] || !_Loops[1])
    return E_UNEXPECTED;
  // The vertices may come in either order. After the swap the first one belongs to the first loop,
  // which the closed wires below need.
  if (!OnWire(_Loops[0].get(), onFirstLoop))
    std::swap(onFirstLoop, onSecondLoop);
  PendingWires sides;
  if (!sides.Add(VyrQelMsbServices::BuildClosedWire(_Loops[0].get(), onFirstLoop)) ||
      !sides.Add(VyrQelMsbServices::BuildWire(onFirstLoop, firstSeamEdge, onSecondLoop)) ||
      !sides.Add(VyrQelMsbServices::BuildClosedWire(_Loops[1].get(), onSecondLoop)))
    return VYR_FAIL("the seamed sides of a ring cannot be built");
  sides.MoveTo(_SideWires);
  _Pattern = Pattern::SeamedRing;
  return S_OK;
}

// Builds the seam between two given corners, one on each loop, passed in either order. The seam's
// first edge is found here, and the rest is left to the wire building.
HRESULT VyrQelMsbMappedDomain::BuildSeamedSidesAt(VyrQelTopVertex* onFirstLoop, VyrQelTopVertex* onSecondLoop)
{
  if (!_Loops[0] || !_Loops[1] || !onFirstLoop || !onSecondLoop)
    return E_UNEXPECTED;
  VyrQelTopVertex* first = onFirstLoop;
  VyrQelTopVertex* second = onSecondLoop;
  if (!OnWire(_Loops[0].get(), first) || !OnWire(_Loops[1].get(), second))
    std::swap(first, second);
  // After a swap both vertices are tested again. Two vertices on the same loop, or one on neither,
  // fail here.
  if (!OnWire(_Loops[0].get(), first) || !OnWire(_Loops[1].get(), second))
    return E_INVALIDARG;
  _Corners.RemoveAll();
  _Corners.Append(first);
  _Corners.Append(second);

  VyrQelTopEdge* seamEdge = nullptr;
  VyrQelListOfTopologicalObject edges;
  first->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
  {
    // A seam edge belongs to the domain's faces but not to the first loop. Other edges at the
    // corner, such as those leading away from the faces, are passed over.
    if (!edge || _Loops[0]->IsIn(edge) >= 0 || !ContainsEdge(edge))
      continue;
    // With two such edges the seam would be ambiguous, so the build is refused rather than
    // depending on the order of the list.
    if (seamEdge)
      return VYR_FAIL("two seam edges leave the ring corner");
    seamEdge = edge;
  }
  if (!seamEdge)
    return E_INVALIDARG;
  return BuildSeamedSidesAlong(first, second, seamEdge);
}

// Cuts the seam out of a given wire, which may reach beyond the loops on both ends. The corners
// are the first vertex of each loop, in loop order, that the wire also touches.
HRESULT VyrQelMsbMappedDomain::BuildSeamedSidesFromWire(const VyrQelTopWire* wire)
{
  if (!wire)
    return E_INVALIDARG;
  if (!_Loops[0] || !_Loops[1])
    return E_UNEXPECTED;
  VyrQelTopVertex* cornerA = nullptr;
  VyrQelTopVertex* cornerB = nullptr;
  for (VyrQelTopVertex* vertex : LoopVertices(_Loops[0].get()))
    if (!cornerA && OnWire(wire, vertex))
      cornerA = vertex;
  for (VyrQelTopVertex* vertex : LoopVertices(_Loops[1].get()))
    if (!cornerB && OnWire(wire, vertex))
      cornerB = vertex;
  if (!cornerA || !cornerB)
    return VYR_FAIL("the seam wire meets a loop of the ring nowhere");

  // Positions of the two corners along the wire: the wire vertex at position p starts edge p.
  const std::vector<VyrQelTopEdge*> edges = EdgesOf(wire);
  const int count = static_cast<int>(edges.size());
  std::vector<VyrQelTopVertex*> vertices;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* end = nullptr;
  wire->GetCurrentVertices(start, end);
  vertices.push_back(start);
  // Each vertex is found by crossing an edge from the previous vertex, so the edges may be
  // directed either way. A wire of n edges gives n + 1 vertices.
  for (int i = 0; i < count; ++i)
    vertices.push_back(edges[static_cast<std::size_t>(i)] ? OtherEnd(edges[static_cast<std::size_t>(i)], vertices.back())
                                                          : nullptr);
  int positionA = -1;
  int positionB = -1;
  for (int i = 0; i <= count; ++i)
  {
    // The first position counts. On a closed wire the start vertex appears again at the end, and
    // the later position must not replace the earlier one.
    if (positionA < 0 && vertices[static_cast<std::size_t>(i)] == cornerA)
      positionA = i;
    if (positionB < 0 && vertices[static_cast<std::size_t>(i)] == cornerB)
      positionB = i;
  }
  // Equal positions would leave the seam without edges, and its first edge is read below.
  if (positionA < 0 || positionB < 0 || positionA == positionB)
    return VYR_FAIL("a ring corner is not among the seam wire's vertices");
  std::vector<VyrQelTopEdge*> seam;
  // The seam must run from the first loop to the second. With corners at positions 1 and 3 it
  // takes edges 1 and 2. With positions 3 and 1 it takes edge 2 and then edge 1, walking the wire
  // backwards.
  if (positionB > positionA)
    for (int i = positionA; i < positionB; ++i)
      seam.push_back(edges[static_cast<std::size_t>(i)]);
  else
    for (int i = positionA - 1; i >= positionB; --i)
      seam.push_back(edges[static_cast<std::size_t>(i)]);

  PendingWires sides;
  if (!sides.Add(VyrQelMsbServices::BuildClosedWire(_Loops[0].get(), cornerA)))
    return VYR_FAIL("the first loop does not close at the seam");
  auto seamWire = std::make_unique<VyrQelTopWire>(seam.front(), static_cast<int>(seam.size()), 0);
  for (std::size_t i = 1; i < seam.size(); ++i)
    if (seamWire->AddEdge(seam[i], 0) != VyrQelTopWire::Added)
      return VYR_FAIL("a seam edge is refused");
  sides.Add(seamWire.release());
  if (!sides.Add(VyrQelMsbServices::BuildClosedWire(_Loops[1].get(), cornerB)))
    return VYR_FAIL("the second loop does not close at the seam");
  // The old sides, corners and pattern are replaced after all three wires have been built, so a
  // failure leaves them as they were.
  ClearSideWires();
  sides.MoveTo(_SideWires);
  _Corners.RemoveAll();
  _Corners.Append(cornerA);
  _Corners.Append(cornerB);
  _Pattern = Pattern::SeamedRing;
  return S_OK;
}

// Builds the loops from the faces before the seam is cut, because the corners are found by
// comparing the wire with the loops.
HRESULT VyrQelMsbMappedDomain::SetSidesFromSeamWire(const VyrQelTopWire* wire)
{
  if (!wire)
    return E_INVALIDARG;
  if (_Faces.IsEmpty())
    return VYR_FAIL("a mapped domain without faces has no seam");
  VYR_TRY(BuildBoundaryWires());
  if (_LoopCount != 2)
    return VYR_FAIL("a seam wire needs a ring of two loops");
  return BuildSeamedSidesFromWire(wire);
}

// Tries the vertices of the first loop one after the other until a seam reaches the second loop,
// and keeps the first one found. It need not be the shortest or the straightest.
HRESULT VyrQelMsbMappedDomain::BuildSeamedSides()
{
  if (!_Loops[0] || !_Loops[1])
    return E_UNEXPECTED;
  for (VyrQelTopVertex* start : LoopVertices(_Loops[0].get()))
  {
    std::unique_ptr<VyrQelTopWire> seam(BuildSeamWire(start));
    if (!seam)
      continue;
    VyrQelTopVertex* from = nullptr;
    VyrQelTopVertex* to = nullptr;
    seam->GetCurrentVertices(from, to);
    // The wire may name its ends in either order, so the far end is the one that is not the start.
    VyrQelTopVertex* other = from == start ? to : from;
    PendingWires sides;
    if (!sides.Add(VyrQelMsbServices::BuildClosedWire(_Loops[0].get(), start)))
      return VYR_FAIL("the first loop does not close at the seam");
    // Ownership passes to the pending wires. If the second loop then does not close, the seam is
    // freed with the others.
    sides.Add(seam.release());
    if (!sides.Add(VyrQelMsbServices::BuildClosedWire(_Loops[1].get(), other)))
      return VYR_FAIL("the second loop does not close at the seam");
    ClearSideWires();
    sides.MoveTo(_SideWires);
    _Pattern = Pattern::SeamedRing;
    return S_OK;
  }
  return VYR_FAIL("no seam joins the two loops of the ring");
}

// Walks from a vertex of the first loop over edges inside the domain until it meets the second
// loop. The result is a new wire owned by the caller, or null when the walk fails. It never goes
// back to try another branch.
VyrQelTopWire* VyrQelMsbMappedDomain::BuildSeamWire(VyrQelTopVertex* start)
{
  if (!start || !_Loops[0] || !_Loops[1])
    return nullptr;
  // A seam edge is a contour edge of the faces on neither loop.
  const auto isSeamEdge = [this](VyrQelTopEdge* edge) {
    // Leaving out the edges of both loops keeps the seam from running along the border of the
    // ring.
    return edge && VyrQelMsbWalks::IsUsable(edge) && _Loops[0]->IsIn(edge) < 0 && _Loops[1]->IsIn(edge) < 0 &&
           ContainsEdge(edge);
  };
  const auto connected = [](VyrQelTopVertex* vertex) {
    VyrQelListOfTopologicalObject edges;
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, edges, 0, 0);
    return edges;
  };

  VyrQelTopEdge* current = nullptr;
  const auto edgesFromStart = connected(start);
  // The first suitable edge is followed, even when several leave the vertex.
  for (VyrQelTopEdge* object : VyrTyped<VyrQelTopEdge>(edgesFromStart))
    if (!current && isSeamEdge(object))
      current = object;
  if (!current)
    return nullptr;
  auto wire = std::make_unique<VyrQelTopWire>(current, kSeamMaxEdges + 1, 1);
  VyrQelTopVertex* reached = OtherEnd(current, start);
  for (int added = 0;; ++added)
  {
    if (!reached)
      return nullptr;
    // Tested before the limit, so a walk that arrives with its last permitted edge still counts.
    // The longest seam has 17 edges: the first one and 16 more.
    if (OnWire(_Loops[1].get(), reached))
      return wire.release();
    // Coming back to the start means that the walk went round without meeting the second loop.
    if (added == kSeamMaxEdges || reached == start)
      return nullptr;
    // Straightest continuation: the smallest dot product of the tangents leaving the vertex.
    double here[3] = {0.0, 0.0, 0.0};
    if (FAILED(VyrQelMsbServices::GetTangent(reached, current, here)))
      return nullptr;
    VyrQelTopEdge* next = nullptr;
    // Starting at the bound instead of at a large value excludes sharp turns at once. Dots of
    // -0.98 and -0.7 are both allowed and -0.98 wins, while -0.3 is never chosen.
    double best = kSeamMaxCosine;
    const auto edgesFromReached = connected(reached);
    for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edgesFromReached))
    {
      // An edge already in the wire is refused, which prevents the walk from running in circles.
      if (edge == current || !isSeamEdge(edge) || wire->IsIn(edge) >= 0)
        continue;
      double there[3] = {0.0, 0.0, 0.0};
      // A branch without a tangent is just passed over, while the current edge without one ends
      // the walk, as there is then no direction to compare with.
      if (FAILED(VyrQelMsbServices::GetTangent(reached, edge, there)))
        continue;
      const double dot = here[0] * there[0] + here[1] * there[1] + here[2] * there[2];
      if (dot < best)
      {
        best = dot;
        next = edge;
      }
    }
    if (!next || wire->AddEdge(next, 0) != VyrQelTopWire::Added)
      return nullptr;
    current = next;
    reached = OtherEnd(next, reached);
  }
}

// Finds the sides of a seamed ring again at the corners it already has. The old wires are dropped
// first and are gone even if the rebuild is refused.
HRESULT VyrQelMsbMappedDomain::RebuildSeamedSides()
{
  ClearSideWires();
  if (_Pattern != Pattern::SeamedRing || _Corners.Size() != 2)
    return E_UNEXPECTED;
  // The loops are made anew before the seam is looked for, since an edge is recognised as seam by
  // not lying on the first loop.
  VYR_TRY(BuildBoundaryWires());
  if (!_Loops[0] || !_Loops[1] || _Faces.IsEmpty())
    return VYR_FAIL("a seamed ring lost a loop or its faces");
  auto* corner0 = static_cast<VyrQelTopVertex*>(_Corners.GetAt(0));
  auto* corner1 = static_cast<VyrQelTopVertex*>(_Corners.GetAt(1));
  VyrQelTopEdge* seamEdge = nullptr;
  // Searches the contours of the first face for an edge off the first loop that touches the first
  // corner, and takes the first match.
  for (VyrQelTopEdgeUse* use : VyrQelMsbWalks::ActiveContourUses(GetFirstFace()))
  {
    VyrQelTopEdge* edge = use->GetEdge();
    if (edge && _Loops[0]->IsIn(edge) < 0 && Touches(edge, corner0))
    {
      seamEdge = edge;
      break;
    }
  }
  if (!seamEdge)
    return E_INVALIDARG;
  return BuildSeamedSidesAlong(corner0, corner1, seamEdge);
}

// ---- Corners and neighbours -------------------------------------------------------------------

HRESULT VyrQelMsbMappedDomain::ReplaceWorstCorner()
{
  // Four forced corners leave nothing to exchange. At least two candidates are needed, one to take
  // out and one to put in.
  if (_Corners.Size() != kMaxSides || _ForcedCorners.Size() >= kMaxSides || _CandidateCorners.Size() < 2)
    return VYR_FAIL("no corner of this mapped domain can be replaced");
  VyrQelTopologicalObject* worst = nullptr;
  double worstAngle = kNoWorstAngle;
  for (VyrQelTopologicalObject* corner : _Corners)
  {
    double angle = 0.0;
    // The worst corner is the one with the largest cached angle. A corner that is no candidate, or
    // has no cached angle, is never taken out.
    if (Holds(_CandidateCorners, corner) && _AngleCache.Lookup(corner, angle) >= 0 && angle > worstAngle)
    {
      worstAngle = angle;
      worst = corner;
    }
  }
  if (!worst)
    return VYR_FAIL("no corner of this mapped domain is a candidate");
  VyrQelListOfTopologicalObject corners;
  // The remaining corners go into a separate list, because BuildSidesFromCorners empties _Corners.
  // Their order does not matter, as the cut follows the loop.
  for (VyrQelTopologicalObject* corner : _Corners)
    if (corner != worst)
      corners.Append(corner);
  VyrQelTopologicalObject* best = nullptr;
  double bestAngle = kNoBestAngle;
  for (VyrQelTopologicalObject* candidate : _CandidateCorners)
  {
    double angle = 0.0;
    // The smallest angle among the unused candidates wins. With corners at 1.5, 1.6, 1.7 and 2.4
    // and spare candidates at 2.6 and 2.9, 2.4 goes and 2.6 comes in. The new angle is not
    // compared with the old one, so it may be larger.
    if (!Holds(_Corners, candidate) && _AngleCache.Lookup(candidate, angle) >= 0 && angle < bestAngle)
    {
      bestAngle = angle;
      best = candidate;
    }
  }
  if (best)
    corners.Append(best);
  // Without a spare candidate three corners are left. The test stops here and the present sides
  // stay untouched.
  if (corners.Size() != kMaxSides)
    return VYR_FAIL("no candidate replaces the worst corner");
  return BuildSidesFromCorners(corners);
}

// Finds the one domain of the list that lies behind a side. Sides and the returned index count
// from 0 while both arrays count from 1, hence the added ones below.
VyrQelMsbStructuredDomain* VyrQelMsbMappedDomain::FindNeighbourDomain(int side, const VyrQelArrayOfPtr& domains,
                                                                      int& index, unsigned char& countsDiffer) const
{
  index = -1;
  countsDiffer = 0;
  if (side < 0 || side >= _SideWires.Size())
    return nullptr;
  const auto* wire = static_cast<const VyrQelTopWire*>(_SideWires[side + 1]);
  const std::vector<VyrQelTopEdge*> edges = EdgesOf(wire);
  for (VyrQelTopEdge* edge : edges)
  {
    VyrQelTopDomain* face = GetNeighbourFace(edge);
    // An edge without a face behind it says nothing about the neighbour and is passed over.
    if (!face)
      continue;
    int found = -1;
    for (int i = 0; i < domains.Size() && found < 0; ++i)
    {
      const auto* domain = static_cast<const VyrQelMsbStructuredDomain*>(domains[i + 1]);
      if (domain && domain != this && domain->ContainsFace(face))
        found = i;
    }
    // A face that belongs to none of the domains, or to another domain than the edges before it,
    // means that the side has no single neighbour.
    if (found < 0 || (index >= 0 && found != index))
    {
      index = -1;
      return nullptr;
    }
    index = found;
  }
  if (index < 0 || edges.empty())
    return nullptr;
  auto* neighbour = static_cast<VyrQelMsbStructuredDomain*>(domains[index + 1]);
  // The neighbour's matching side is identified by the first edge of this side.
  const int neighbourSide = neighbour->GetSideIndex(edges.front());
  if (neighbourSide < 0)
    return nullptr;
  // Different numbers of edges show that the two sides do not cover each other edge for edge.
  countsDiffer = neighbour->GetSideWire(neighbourSide)->GetNbEdge() != wire->GetNbEdge() ? 1 : 0;
  return neighbour;
}

// Gives the sides before and after one of the four, going round: side 0 has 3 and 1, side 3 has 2
// and 0. Rings have no such neighbours and give false. Test the result before reading next, which
// is then left as it was.
bool VyrQelMsbMappedDomain::GetAdjacentSides(int side, int& previous, int& next) const
{
  if (_Pattern != Pattern::FourSides || side < 0 || side > 3)
  {
    previous = -1;
    return false;
  }
  previous = side == 0 ? 3 : side - 1;
  next = side == 3 ? 0 : side + 1;
  return true;
}

int VyrQelMsbMappedDomain::GetOppositeSide(int side) const
{
  // Side 3 gives (3 + 2) % 4 = 1. Rings give -1 here even though SetCurrentSide does pair their
  // sides.
  return _Pattern == Pattern::FourSides && side >= 0 && side <= 3 ? (side + 2) % 4 : -1;
}

// Chooses the side a propagation enters by and derives the one it leaves by. Four sides pair as
// 0-2 and 1-3, the loops of a plain ring as 0-1, and in a seamed ring the loops pair as 0-2. A
// negative index clears the choice.
void VyrQelMsbMappedDomain::SetCurrentSide(int side)
{
  _CurrentSide = side;
  _PairedSide = -1;
  if (side < 0)
    return;
  switch (_Pattern)
  {
  case Pattern::FourSides:
    if (side <= 3)
      _PairedSide = (side + 2) % 4;
    break;
  case Pattern::SeamedRing:
    // The seam is side 1 and is paired with itself, because both ends of the pattern meet along
    // it. For the loops, 2 - side turns 0 into 2 and 2 into 0.
    if (side <= 2)
      _PairedSide = side == 1 ? 1 : 2 - side;
    break;
  case Pattern::Ring:
    if (side <= 1)
      _PairedSide = 1 - side;
    break;
  case Pattern::None: return;
  }
  // An index beyond the sides of the pattern has no pair and is withdrawn, so a current side of a
  // known pattern never stands without its partner.
  if (_PairedSide < 0)
    _CurrentSide = -1;
}

// ---- Tags and rebuilds ------------------------------------------------------------------------

HRESULT VyrQelMsbMappedDomain::SkipTags(const VyrRawCollint& tags, int& cursor)
{
  return VyrQelMsbStructuredDomain::SkipTags(tags, cursor);
}

// Lets the base class read the tags and then derives the sides again from the faces, corners and
// loops it has filled in. The shape is recognised afresh, because the sides depend on it.
HRESULT VyrQelMsbMappedDomain::InitFromTags(const VyrRawCollint& tags, int& cursor)
{
  VYR_TRY(VyrQelMsbStructuredDomain::InitFromTags(tags, cursor));
  if (_Faces.IsEmpty())
    return VYR_FAIL("a mapped domain read from tags has no faces");
  if (GetFirstFace() && GetFirstFace()->GetNumberOfActiveContour() == 2)
  {
    // Without exactly two corners the ring gets new ones from the closest vertices of its loops.
    // Otherwise those read are used, the first for the first loop and the second for the second.
    if (_Corners.Size() != 2)
    {
      _Pattern = Pattern::Ring;
      return RebuildClosedSides();
    }
    return BuildClosedSides(static_cast<VyrQelTopVertex*>(_Corners.GetAt(0)),
                            static_cast<VyrQelTopVertex*>(_Corners.GetAt(1)));
  }
  // For a seamed ring a seam is searched anew from the loops, and the corners read take no part in
  // the search.
  if (_LoopCount == 2)
    return BuildSeamedSides();
  if (_Corners.Size() == kMaxSides)
  {
    // The exact corner recognition builds the loops first: it keeps the ones the reading built.
    const VyrQelListOfTopologicalObject corners = _Corners;
    // The corners are passed as a copy because cutting the sides empties the member list. The flag
    // is cleared again before the result is returned, on failure too, so that a later build does
    // not keep outdated loops.
    _KeepLoopsOnce = true;
    const HRESULT result = BuildFourSides(corners, VyrQelListOfTopologicalObject(), 1);
    _KeepLoopsOnce = false;
    return result;
  }
  return VYR_FAIL("the corners read give no mapped shape");
}

// Makes the sides again for the pattern the domain already has. The pattern is not recognised
// anew, so a domain that never got one, or was reset, is refused.
HRESULT VyrQelMsbMappedDomain::RebuildWires()
{
  BuildBoundaryWires();  // each shape checks the loops it needs
  switch (_Pattern)
  {
  case Pattern::Ring: return RebuildClosedSides();
  case Pattern::SeamedRing: return RebuildSeamedSides();
  case Pattern::FourSides: return BuildSideWires();
  case Pattern::None: break;
  }
  return VYR_FAIL("a mapped domain without a pattern cannot rebuild its sides");
}
