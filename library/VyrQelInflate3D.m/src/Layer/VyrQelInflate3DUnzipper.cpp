// The cut of the shell along its topology edges.
#include "VyrQelInflate3DUnzipper.h"

#include "VyrIQelMeshPart.h"
#include "VyrMathPoint.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelGeomError.h"
#include "VyrQelInflate3DJunction.h"
#include "VyrQelInflate3DJunctionSide.h"
#include "VyrQelInflate3DServices.h"
#include "VyrQelInflate3DServicesAccess.h"
#include "VyrQelInflate3DTopology.h"
#include "VyrQelInflate3DVertex.h"
#include "VyrQelInflate3DVertexCopy.h"
#include "VyrQelInflate3DVertexKind.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"
#include "VyrQelStIntNode.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStUnzip.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>

using namespace VyrQelInflate3DServicesAccess;
using VyrQelInflate3DVertexKind::kDeadEnd;

namespace
{
constexpr double kSamePositionTolerance = 1e-8;  // per coordinate: two nodes split off one node

// Null ends give a null edge, so callers can pass the result of another lookup straight in and
// test just the final answer.
VyrQelStEdge* EdgeBetween(VyrQelStNode* a, VyrQelStNode* b)
{
  if (!a || !b)
    return nullptr;
  VyrQelStObject* pair[2] = {a, b};
  return VyrQelStEdge::Find(2, pair, nullptr);
}

VyrQelStFace* FaceAt(const VyrQelStListOfObjects& faces, int i)
{
  return static_cast<VyrQelStFace*>(faces[i]);
}

// A missing list and an empty one both give null, which callers treat as an empty fan.
VyrQelStFace* LastFace(const VyrQelStListOfObjects* faces)
{
  return faces && faces->GetNumberOf() > 0 ? FaceAt(*faces, faces->GetNumberOf() - 1) : nullptr;
}

// The copies of a vertex are told apart by the faces they hold. CreateCopy uses this to avoid a
// second copy for the same faces, and the cutting methods use it to find the copy at each end of a
// side.
VyrQelInflate3DVertexCopy* CopyHolding(const VyrQelInflate3DVertex* vertex, VyrQelStFace* face)
{
  for (const auto& copy : vertex->GetCopies())
    if (copy && copy->HasFace(face))
      return copy.get();
  return nullptr;
}

VyrQelInflate3DVertex* VertexOf(const VyrQelInflate3DVertexRecord* record)
{
  return record ? const_cast<VyrQelInflate3DVertexRecord*>(record)->GetInflateVertex() : nullptr;
}

void MakeNotExportable(VyrQelStNode* node, const VyrQelStListOfObjects* faces)
{
  if (node)
    node->Exportable(0);
  if (faces)
    for (VyrQelStObject* face : *faces)
      if (face)
        face->Exportable(0);
}

// The first edge of the node, other than `other`, that has exactly one face.
VyrQelStEdge* FirstFreeEdge(const VyrQelStNode* node, const VyrQelStEdge* other)
{
  for (VyrQelStEdge* edge : EdgesOf(node))
    if (edge != other && SonCount(edge) == 1)
      return edge;
  return nullptr;
}
}  // namespace

// Neither pointer is tested here: Unzip refuses a missing topology, and CheckFan a missing part.
VyrQelInflate3DUnzipper::VyrQelInflate3DUnzipper(VyrIQelMeshPart* part, VyrQelInflate3DTopology* topology,
                                                 std::uint8_t quadratic)
    : _topology(topology),
      _quadratic(quadratic),
      _part(part)
{}

VyrQelInflate3DUnzipper::~VyrQelInflate3DUnzipper() = default;

// Works in phases whose order matters: map the vertices by node, make the vertex copies, register
// the faces, save the mid-side positions, and only then cut side by side. The earlier phases read
// the shell while it is still whole; once cutting starts, faces and edges are replaced and the
// records made here are what keeps the topology in step.
HRESULT VyrQelInflate3DUnzipper::Unzip(VyrQelMapPtrToPtr* faceMap)
{
  if (!_topology)
    return E_UNEXPECTED;
  const auto& edges = _topology->GetEdges();
  if (edges.empty())
    return S_OK;

  // The old faces and edges stay until the replaced edges are read; they are removed here.
  VyrQelStUnzip unzip;
  unzip.RemoveOldEntities = 0;
  if (faceMap)
    unzip.SetFacesMapping(faceMap);

  VYR_TRY(_nodeMap.Initialize(static_cast<int>(_topology->GetVertices().size()), 112));
  // UpdateChains finds a vertex from a studio node through this map. UnzipAtCopy later adds the
  // nodes it splits off, so one vertex can be reached from several nodes.
  for (const auto& vertex : _topology->GetVertices())
    if (vertex)
      _nodeMap.Add(vertex->GetNode(), vertex.get());

  for (const auto& edge : edges)
    if (edge)
      VYR_TRY(PrepareCopies(edge.get()));

  int total = 0;
  // Counts studio edges over all the chains, for instance 3 + 5 = 8 for two chains, to size the
  // face records and their index.
  for (const auto& edge : edges)
    if (edge)
      total += static_cast<int>(edge->GetEdges().size());
  _faces.reserve(static_cast<std::size_t>(total));
  VYR_TRY(_faceIndex.Initialize(8 * total, 48));
  // A failed registration (a fifth edge on a face) leaves the rest unregistered; the cut goes on.
  [&] {
    for (const auto& edge : edges)
      if (edge && (FAILED(RegisterFaces(edge.get(), edge->GetFirstFaces())) ||
                   FAILED(RegisterFaces(edge.get(), edge->GetLastFaces()))))
        return;
  }();

  SavedPositions saved;
  // Must come before the first cut: the new chain edges get their mid-side nodes at the positions
  // the original edges had, and those edges can be gone afterwards.
  if (_quadratic)
    VYR_TRY(SavePositions(saved));

  HRESULT result = S_OK;
  // Position of the current chain's first entry in the saved list. Chains of 3, 5 and 2 edges
  // start at 0, 3 and 8. It advances after both sides of a chain are done, because each side reads
  // the same positions.
  int offset = 0;
  for (const auto& edge : edges)
  {
    if (!edge)
      return VYR_FAIL("an empty entry in the topology's edges");
    VyrQelInflate3DJunction* e = edge.get();
    // One pass cuts one side: the faces at the same place in the two lists lie at the start and
    // the end of that side. They are read anew on each pass, since UpdateFaceRecords hands the
    // junction replacements for faces that an earlier cut consumed.
    for (int i = 0; i < e->GetFirstFaces().GetNumberOf(); ++i)
    {
      VyrQelStFace* a = FaceAt(e->GetFirstFaces(), i);
      VyrQelStFace* b = FaceAt(e->GetLastFaces(), i);
      if (!a || !b)
        return E_INVALIDARG;
      if (!e->GetStart() || !e->GetEnd())
        return E_UNEXPECTED;
      // A chain of one edge has no inner node to split, so just its ends are handled. If one of
      // them is a dead end, that end keeps its node and the other is the one to cut.
      if (e->GetEdges().size() == 1)
      {
        if (e->GetStart()->GetKind() == kDeadEnd || e->GetEnd()->GetKind() == kDeadEnd)
          result = UnzipSingleEdgeAtStub(unzip, e, a, b, saved, offset);
        else
          result = UnzipSingleEdge(unzip, e, a, saved, offset);
      }
      else
        result = UnzipChain(unzip, e, a, b, saved, offset);
      if (FAILED(result))
        return result;
    }
    offset += static_cast<int>(e->GetEdges().size());
  }
  return result;
}

// Stores one clone for each studio edge, in the order of the topology edges and of the edges
// within each chain. CreateMidNodes finds them again by that order alone, so an edge without a
// position fails the call; skipping it would shift all later entries by one.
HRESULT VyrQelInflate3DUnzipper::SavePositions(SavedPositions& saved) const
{
  for (const auto& edge : _topology->GetEdges())
  {
    if (!edge)
      continue;
    for (const VyrQelStEdge* studioEdge : edge->GetEdges())
    {
      const VyrQelStObject* mid = studioEdge ? studioEdge->GetInter() : nullptr;
      const VyrQelPointOnSupport* position =
          mid ? static_cast<const VyrQelStNode*>(mid)->GetPosition() : nullptr;
      if (!position)
        return VYR_FAIL("a chain edge of a quadratic shell without a placed mid-side node");
      // A clone is kept, not the node's own position, so that it outlives the node when the cut
      // removes the old edge.
      saved.emplace_back(position->Clone());
    }
  }
  return S_OK;
}

// Gives each end vertex of the topology edge a copy for each face list entry at that end. It has
// to run for all edges before any cut, as the fans are walked on the whole shell.
HRESULT VyrQelInflate3DUnzipper::PrepareCopies(VyrQelInflate3DJunction* edge)
{
  if (!edge)
    return E_INVALIDARG;
  edge->ComputeFaces(true);  // the lists as they are serve when the ordering fails
  VyrQelInflate3DVertex* start = VertexOf(edge->GetStart());
  for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(edge->GetFirstFaces()))
    VYR_TRY(CreateCopy(edge, start, face));
  VyrQelInflate3DVertex* end = VertexOf(edge->GetEnd());
  if (!end)
    return E_INVALIDARG;
  for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(edge->GetLastFaces()))
  {
    if (!face)
      return E_INVALIDARG;
    VYR_TRY(CreateCopy(edge, end, face));
  }
  return S_OK;
}

// A copy stands for one sector of faces round a vertex, bounded by the topology edges that leave
// it. The sector is walked from this edge through the given face until another topology edge's end
// edge stops it.
HRESULT VyrQelInflate3DUnzipper::CreateCopy(VyrQelInflate3DJunction* edge, VyrQelInflate3DVertex* vertex,
                                            VyrQelStFace* face)
{
  if (!edge || !vertex || !face)
    return E_INVALIDARG;
  // The sector may already have been found from the topology edge on its other border. Where three
  // topology edges meet inside a plain sheet, six calls arrive, two for each sector, and three
  // copies result.
  if (CopyHolding(vertex, face))
    return S_OK;
  VyrQelStEdge* studioEdge = edge->GetEndEdge(vertex);
  if (!studioEdge)
    return VYR_FAIL("a topology edge has no studio edge at its vertex");
  std::vector<VyrQelStEdge*> stops;
  // The starting edge is left out of the stops, because the walk sets off from it.
  for (const VyrQelInflate3DJunction* other : vertex->GetEdges())
    if (VyrQelStEdge* at = other ? other->GetEndEdge(vertex) : nullptr; at && at != studioEdge)
      stops.push_back(at);
  VyrQelStListOfObjects fan(8);
  VYR_TRY(VyrQelInflate3DServices::GetFan(vertex->GetNode(), studioEdge, face, stops, fan));
  auto* copy = new VyrQelInflate3DVertexCopy(vertex->GetNode(), vertex);  // the vertex owns it
  return copy->SetFaces(fan);
}

// Notes that a topology edge uses a face as a first or last face, so that UpdateFaceRecords can
// tell the edge when the face is replaced. A record is made the first time a face is seen.
HRESULT VyrQelInflate3DUnzipper::AddToRecord(VyrQelStFace* face, VyrQelInflate3DJunction* edge)
{
  int index = -1;
  if (_faceIndex.Lookup(face, index) < 0)
  {
    auto record = std::make_unique<FaceRecord>();
    record->face = face;
    // The index is the size before the push, which is the slot the new record lands in.
    index = static_cast<int>(_faces.size());
    _faces.push_back(std::move(record));
    _faceIndex.Add(face, index);
  }
  if (index < 0 || index >= static_cast<int>(_faces.size()) || !_faces[static_cast<std::size_t>(index)])
    return VYR_FAIL("a face record index that holds no record");
  FaceRecord& record = *_faces[static_cast<std::size_t>(index)];
  // The repeat is tested before the limit, so a full record still answers S_OK for an edge it
  // already holds. A closed or short chain can bring the same pair of face and edge twice.
  if (std::find(record.edges, record.edges + record.count, edge) != record.edges + record.count)
    return S_OK;
  if (record.count >= 4)
    return VYR_FAIL("a fifth topology edge on one face");
  record.edges[record.count++] = edge;
  return S_OK;
}

HRESULT VyrQelInflate3DUnzipper::RegisterFaces(VyrQelInflate3DJunction* edge,
                                               const VyrQelStListOfObjects& faces)
{
  for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(faces))
    if (face)
      VYR_TRY(AddToRecord(face, edge));
  return S_OK;
}

// Moves registrations from replaced faces to their replacements after a cut. The two lists must
// match place by place: newFaces[i] stands in for oldFaces[i].
HRESULT VyrQelInflate3DUnzipper::UpdateFaceRecords(const VyrQelStListOfObjects& oldFaces,
                                                   const VyrQelStListOfObjects& newFaces)
{
  for (int i = 0; i < oldFaces.GetNumberOf(); ++i)
  {
    auto* oldFace = FaceAt(oldFaces, i);
    auto* newFace = FaceAt(newFaces, i);
    int index = -1;
    // A face that was never registered is no first or last face of a topology edge, so there is
    // nobody to notify.
    if (_faceIndex.Lookup(oldFace, index) < 0)
      continue;
    if (index >= static_cast<int>(_faces.size()) || !_faces[static_cast<std::size_t>(index)])
      return VYR_FAIL("a face record index that holds no record");
    // This reference stays valid while AddToRecord below appends to _faces: the vector holds
    // unique_ptrs, so growth moves the pointers and not the records.
    FaceRecord& record = *_faces[static_cast<std::size_t>(index)];
    // Runs from the back because each pass removes the entry it handles. With three edges, k goes
    // 2, 1, 0 and the count drops 3, 2, 1, 0, so no entry is skipped by the shift.
    for (int k = record.count - 1; k >= 0; --k)
    {
      VyrQelInflate3DJunction* edge = record.edges[k];
      edge->ReplaceFace(oldFace, newFace);
      edge->ReplaceEndFace(oldFace, newFace);
      std::copy(record.edges + k + 1, record.edges + record.count, record.edges + k);
      record.edges[--record.count] = nullptr;
      VYR_TRY(AddToRecord(newFace, edge));
      // The complete lists go to both end vertices, not just the current pair, because a copy can
      // hold any of the faces in the fan that was cut.
      ReplaceFacesInCopies(VertexOf(edge->GetStart()), oldFaces, newFaces);
      ReplaceFacesInCopies(VertexOf(edge->GetEnd()), oldFaces, newFaces);
    }
  }
  return S_OK;
}

void VyrQelInflate3DUnzipper::ReplaceFacesInCopies(VyrQelInflate3DVertex* vertex,
                                                   const VyrQelStListOfObjects& oldFaces,
                                                   const VyrQelStListOfObjects& newFaces)
{
  if (!vertex)
    return;
  for (const auto& copy : vertex->GetCopies())
    if (copy)
      for (int i = 0; i < oldFaces.GetNumberOf(); ++i)
        copy->ReplaceFace(FaceAt(oldFaces, i), FaceAt(newFaces, i));
}

// The list alternates replacement and replaced edge: four entries are the pairs 0 and 1, then 2
// and 3, and an odd last entry is ignored. Only the first and last edges of a chain are compared;
// these are the ones through which GetEndEdge answers at a vertex.
void VyrQelInflate3DUnzipper::UpdateChains(const VyrQelStListOfObjects* pairs)
{
  if (!pairs)
    return;
  for (int i = 0; i + 1 < pairs->GetNumberOf(); i += 2)
  {
    auto* replacement = static_cast<VyrQelStEdge*>((*pairs)[i]);
    auto* replaced = static_cast<VyrQelStEdge*>((*pairs)[i + 1]);
    if (!replaced)
      continue;
    // Reads the end nodes of the replaced edge, so this method has to run before
    // RemoveOrigEntities. Either end may be the vertex; a node missing from the map belongs to no
    // vertex and is skipped.
    for (VyrQelStNode* end : {replaced->GetStartNode(), replaced->GetEndNode()})
    {
      void* found = nullptr;
      if (_nodeMap.Lookup(end, found) < 0 || !found)
        continue;
      // A chain meets the vertex by its first edge, or by its last one when it ends there.
      for (VyrQelInflate3DJunction* edge : static_cast<VyrQelInflate3DVertex*>(found)->GetEdges())
      {
        if (!edge || edge->GetEdges().empty())
          continue;
        if (edge->GetEdges().front() == replaced)
          edge->ReplaceEdgeAt(0, replacement);
        // A chain of one edge was fully handled by the test of its front, so the back is looked at
        // from two edges on.
        if (edge->GetEdges().size() > 1 && edge->GetEdges().back() == replaced)
          edge->ReplaceEdgeAt(edge->GetEdges().size() - 1, replacement);
      }
    }
  }
}

// Cuts the fan off the node and brings the face records up to date. Removal of the old entities is
// left to the caller, who must first pass the removed edges to UpdateChains.
HRESULT VyrQelInflate3DUnzipper::SplitNode(VyrQelStUnzip& unzip, VyrQelStNode* node,
                                           VyrQelStListOfObjects& fan)
{
  unzip.SetData(node, fan);
  VYR_TRY(unzip.Execute());
  VYR_TRY(UpdateFaceRecords(fan, *unzip.GetNewFaces()));
  return unzip.IdentifyNewRemoveEdges();
}

// Splits the vertex's node for the sector of one copy and marks the copy with its new node. On a
// cut, `first` is the new face that replaces the starting one, from which the caller carries on
// along the chain.
HRESULT VyrQelInflate3DUnzipper::UnzipAtCopy(VyrQelStUnzip& unzip, VyrQelInflate3DVertexCopy* copy,
                                             VyrQelInflate3DJunction* edge, VyrQelStEdge* studioEdge,
                                             VyrQelStFace* face, VyrQelStNode* node, VyrQelStFace*& first)
{
  first = nullptr;
  if (!copy || !edge || !face || !studioEdge || !node)
    return E_INVALIDARG;

  // A copy is cut once, even though two sides may border it. When the other side came first, the
  // sector is already free, so its fan is walked from that side's end edge, with no stops, to the
  // last face, which lies next to the present edge.
  if (copy->IsUnzipped())
  {
    VyrQelInflate3DJunctionSide* side = copy->GetFirstSide();
    if (!side || side->GetJunction() == edge)
      return VYR_FAIL("an unzipped copy without a side of another edge");
    VyrQelStEdge* at = side->GetEndEdge(copy);
    if (!at)
      return VYR_FAIL("a side without a studio edge at its copy");
    VyrQelStFace* single = VyrQelInflate3DServices::GetSingleFace(at);
    if (!single)
      return VYR_FAIL("an unzipped side edge without exactly one face");
    VyrQelStListOfObjects fan(8);
    VYR_TRY(VyrQelInflate3DServices::GetFan(copy->GetNode(), at, single, {}, fan));
    first = LastFace(&fan);
    return first ? S_OK : VYR_FAIL("an empty fan at an unzipped copy");
  }

  VyrQelInflate3DVertex* vertex = copy->GetOwner();
  if (!vertex)
    return VYR_FAIL("a vertex copy without vertex");
  // A dead end is not split: the copy takes the vertex's own node and counts as unzipped. `first`
  // stays null here although the call succeeds.
  if (vertex->GetKind() == kDeadEnd)
  {
    copy->SetUnzipped(vertex->GetNode());
    return S_OK;
  }
  const bool closed = VertexOf(edge->GetStart()) == VertexOf(edge->GetEnd());
  // The end edges of the other topology edges at this vertex bound the sector, so the fan does not
  // run into the faces of a neighbouring copy.
  std::vector<VyrQelStEdge*> stops;
  for (const VyrQelInflate3DJunction* other : vertex->GetEdges())
  {
    VyrQelStEdge* at = other ? other->GetEndEdge(vertex) : nullptr;
    if (!at)
      continue;
    if (at == studioEdge)
    {
      if (!closed)
        continue;
      // A closed edge leaves its vertex by both ends: its other end edge stops the fan.
      const auto& chain = edge->GetEdges();
      at = chain.front() != studioEdge ? chain.front() : chain.back();
    }
    stops.push_back(at);
  }
  VyrQelStListOfObjects fan(8);
  VYR_TRY(VyrQelInflate3DServices::GetFan(vertex->GetNode(), studioEdge, face, stops, fan));
  VYR_TRY(SplitNode(unzip, vertex->GetNode(), fan));
  VyrQelStNode* made = unzip.GetNewNode();
  if (!made)
    return VYR_FAIL("the unzip made no node");
  // The new node leads to the same vertex from now on, so later replacements of edges that end on
  // it still reach the right chains.
  _nodeMap.Add(made, vertex);
  UpdateChains(unzip.GetMewRemovedEdges());
  // Has to follow UpdateChains, which still reads the nodes of the replaced edges. A failure is
  // kept and returned at the end, after the copy and the new node have been recorded.
  const HRESULT removed = unzip.RemoveOrigEntities();
  MakeNotExportable(made, unzip.GetNewFaces());
  copy->SetUnzipped(made);
  // New faces stand in the order of the fan, so number 0 replaces the face the fan was started
  // from.
  first = unzip.GetNewFaces() && unzip.GetNewFaces()->GetNumberOf() > 0 ? FaceAt(*unzip.GetNewFaces(), 0)
                                                                        : nullptr;
  if (!first)
    return VYR_FAIL("the unzip made no face");
  return removed;
}

// Gathers the faces round a chain node on one side, from the previous chain edge to the next.
// `vertex` is set only when the fan had to be put together across an earlier split; the caller
// must then move that vertex to the new node.
HRESULT VyrQelInflate3DUnzipper::CollectFan(VyrQelStNode* node, VyrQelStEdge* previous, VyrQelStFace* face,
                                            VyrQelStEdge* next, VyrQelStListOfObjects& fan,
                                            VyrQelInflate3DVertex*& vertex)
{
  vertex = nullptr;
  if (!_topology)
    return E_UNEXPECTED;
  if (!node || !previous || !face || !next)
    return E_INVALIDARG;
  VyrQelStEdge* const stops[1] = {next};
  VYR_TRY(VyrQelInflate3DServices::GetFan(node, previous, face, stops, fan));
  VyrQelStFace* last = LastFace(&fan);
  if (!last)
    return VYR_FAIL("an empty fan at a chain node");
  // The last face touches the next chain edge, so the fan spans the whole side and nothing has to
  // be joined.
  if (last->IsAFather(next))
    return S_OK;

  // The fan stopped on a free edge short of the next chain edge: a node split off this one before
  // (at a vertex on the chain) holds the rest of the fan; it is found where the free edge ends.
  VyrQelStEdge* free = nullptr;
  short count = 0;
  VyrQelStObject** fathers = last->GetFathers(count);
  for (short i = 0; fathers && i < count; ++i)
  {
    // Looks for the border on which the walk ended: an edge of the last face that meets the node,
    // has that one face, and is not the edge the walk came from.
    auto* edge = static_cast<VyrQelStEdge*>(fathers[i]);
    if (edge && edge != previous && SonCount(edge) == 1 &&
        (edge->GetStartNode() == node || edge->GetEndNode() == node))
      free = edge;
  }
  VyrQelStNode* far = free ? VyrQelInflate3DServices::GetOtherNode(free, node) : nullptr;
  const double* farAt = PositionOf(far);
  if (!farAt)
    return S_OK;
  // The other lip of the earlier split is also a free edge of this node, and its far node lies in
  // the same place as the first lip's. With far nodes at x = 1 and 1.000000005 the two match; at
  // 1.00000002 they do not.
  for (VyrQelStEdge* edge : EdgesOf(node))
  {
    VyrQelStFace* single = VyrQelInflate3DServices::GetSingleFace(edge);
    if (!single || single == last)
      continue;
    const double* otherAt = PositionOf(VyrQelInflate3DServices::GetOtherNode(edge, node));
    if (!otherAt || std::fabs(otherAt[0] - farAt[0]) > kSamePositionTolerance ||
        std::fabs(otherAt[1] - farAt[1]) > kSamePositionTolerance ||
        std::fabs(otherAt[2] - farAt[2]) > kSamePositionTolerance)
      continue;
    VYR_TRY(VyrQelInflate3DServices::GetFan(node, edge, single, stops, fan));
    vertex = _topology->GetVertex(node);
    return S_OK;
  }
  // With no matching lip the node is simply on a free border here, and the faces found so far are
  // what the caller cuts.
  return S_OK;
}

// Refuses a fan that contains the chain edge handled at the previous node, and posts an error with
// the place on the part. It runs before the cut, so the node is still unsplit when the error is
// raised.
HRESULT VyrQelInflate3DUnzipper::CheckFan(VyrQelStNode* node, const VyrQelStListOfObjects& fan,
                                          std::int64_t tag)
{
  // The part is what the error is posted on, so its absence is refused before any face is looked
  // at.
  if (!_part || !node)
    return E_UNEXPECTED;
  for (VyrQelStObject* object : fan)
  {
    short count = 0;
    VyrQelStObject** edges = object ? object->GetFathers(count) : nullptr;
    if (!edges || count == 0)
      return VYR_FAIL("a fan face without edges");
    for (short i = 0; i < count; ++i)
    {
      auto* edge = static_cast<VyrQelStEdge*>(edges[i]);
      // Edges are compared by internal tag and not by pointer, because the edge the tag was taken
      // from may have been removed by the cut since.
      if (!edge || static_cast<std::int64_t>(edge->GetInternalTag()) != tag)
        continue;
      // The fan reaches back over the chain edge cut just before: the sheets cross here.
      const double* a = PositionOf(edge->GetStartNode());
      const double* b = PositionOf(edge->GetEndNode());
      // The edge's length goes into the error as its size, or 0 when an end has no position.
      const double size = a && b ? VyrMathPoint(a).DistanceTo(b) : 0.0;
      std::vector<VyrMathPoint> positions;
      if (const double* at = PositionOf(node))
        positions.emplace_back(at);
      auto* error = new VyrQelGeomError(13, "InflateERR_", "VyrQelMeshersError", 1, size, positions);
      VyrError* errors[] = {error};
      VyrQelErrorServices::CreateErrors("", _part, 1, errors, 0);
      error->Release();
      return VYR_FAIL("a fan at a chain node holds the chain edge cut before it");
    }
  }
  return S_OK;
}

// Puts a mid-side node on each edge of a finished side. chain[i] takes saved[offset + i], so with
// offset 3 the second edge reads saved[4]; the new chain must therefore have the order and length
// of the original one.
HRESULT VyrQelInflate3DUnzipper::CreateMidNodes(const std::vector<VyrQelStEdge*>& chain,
                                                const SavedPositions& saved, int offset)
{
  for (std::size_t i = 0; i < chain.size(); ++i)
  {
    VyrQelStEdge* edge = chain[i];
    if (!edge)
      return VYR_FAIL("a new chain without its edge");
    VyrQelExtIStPartition* partition = edge->GetExtPartition();
    if (!partition)
      return E_UNEXPECTED;
    const std::size_t at = static_cast<std::size_t>(offset) + i;
    if (offset < 0 || at >= saved.size() || !saved[at])
      return VYR_FAIL("no saved mid-side position for a new chain edge");
    VyrQelStIntNode* mid = nullptr;
    VYR_TRY(partition->CreateIntNode(edge, saved[at].get(), mid));
    if (mid)
      mid->Exportable(0);
  }
  return S_OK;
}

// Both copies must be non-null and already unzipped, or be dead ends, because their nodes are
// taken as the ends of the side. The chain has to run from start to end.
HRESULT VyrQelInflate3DUnzipper::CreateSide(VyrQelInflate3DJunction* edge,
                                            const std::vector<VyrQelStEdge*>& chain,
                                            VyrQelInflate3DVertexCopy* start, VyrQelInflate3DVertexCopy* end)
{
  auto* side = new VyrQelInflate3DJunctionSide(edge);  // the edge owns it
  VYR_TRY(side->SetEdges(chain, start->GetNode(), end->GetNode()));
  side->SetRecords(start, end);
  // A start copy bounded by two sides already keeps them; the side still goes to its end copy, whose
  // answer is the cut's.
  start->AttachSide(side);
  return end->AttachSide(side);
}

// Cuts one side of a chain of two or more edges: first the start copy, then each inner node in
// order, then the end copy. Each step leaves behind the split node, the edge towards the next node
// and the last new face, and the next step starts its fan from these.
HRESULT VyrQelInflate3DUnzipper::UnzipChain(VyrQelStUnzip& unzip, VyrQelInflate3DJunction* edge,
                                            VyrQelStFace* start, VyrQelStFace* end,
                                            const SavedPositions& saved, int offset)
{
  if (!edge || !start || !end)
    return E_INVALIDARG;
  VyrQelInflate3DVertex* startVertex = VertexOf(edge->GetStart());
  VyrQelInflate3DVertex* endVertex = VertexOf(edge->GetEnd());
  // These are copies because UpdateChains replaces edges in the junction's own list while the loop
  // below runs.
  const std::vector<VyrQelStNode*> nodes = edge->GetNodes();
  const std::vector<VyrQelStEdge*> edges = edge->GetEdges();
  // A chain of n edges has n + 1 nodes. At least two edges are needed, since nodes[1] is used as
  // an inner node.
  if (!startVertex || !endVertex || edges.size() < 2 || nodes.size() != edges.size() + 1)
    return E_UNEXPECTED;
  VyrQelInflate3DVertexCopy* cs = CopyHolding(startVertex, start);
  VyrQelInflate3DVertexCopy* ce = CopyHolding(endVertex, end);
  if (!cs || !ce)
    return VYR_FAIL("no vertex copy holds the faces of a side");

  // The start of the side.
  VyrQelStNode* first = nodes[1];
  // If another side has cut this copy before, the chain's first edge now starts at the split node
  // and no longer at the vertex's node.
  VyrQelStNode* from = cs->IsUnzipped() ? cs->GetNode() : startVertex->GetNode();
  VyrQelStEdge* s1 = EdgeBetween(from, first);
  if (!s1)
    return VYR_FAIL("no studio edge from the start of a chain");
  VyrQelStFace* current = nullptr;
  if (cs->IsUnzipped())
  {
    // The earlier cut made this edge a free border, so the one face left on it is the face on this
    // side.
    current = VyrQelInflate3DServices::GetSingleFace(s1);
    if (!current)
      return VYR_FAIL("the first edge of an unzipped start has not one face");
  }
  else if (startVertex->GetKind() == kDeadEnd)
    cs->SetUnzipped(startVertex->GetNode());
  else
  {
    if (FAILED(UnzipAtCopy(unzip, cs, edge, s1, start, first, current)) || !cs->IsUnzipped())
      return VYR_FAIL("the start of a chain did not unzip");
  }
  VyrQelStNode* previous = cs->GetNode();
  // Looked up again, because the cut at the start can have replaced the edge found before it.
  VyrQelStEdge* previousEdge = EdgeBetween(previous, first);
  // No chain edge has been cut yet, so the first CheckFan gets -1 in place of a tag.
  std::int64_t previousTag = -1;
  std::vector<VyrQelStEdge*> chain;

  // Every inner node in turn.
  VyrQelStNode* next = nullptr;
  // The two ends are left to their copies. Four edges have five nodes, so k runs over 0, 1 and 2,
  // visits nodes 1, 2 and 3, and `last` holds at k = 2.
  const std::size_t innerCount = nodes.size() - 2;
  for (std::size_t k = 0; k < innerCount; ++k)
  {
    VyrQelStNode* node = nodes[k + 1];
    const bool last = k + 1 == innerCount;
    VyrQelStEdge* nextEdge = nullptr;
    // Before the last inner node, the end may already have been split, by another side or by this
    // one when the chain closes on its own copy. The next edge then leads to the copy's node.
    if (last && (ce->IsUnzipped() || ce == cs))
    {
      next = ce->GetNode();
      nextEdge = EdgeBetween(next, node);
    }
    else
    {
      nextEdge = edges[k + 1];
      next = VyrQelInflate3DServices::GetOtherNode(nextEdge, node);
    }
    if (!next || !nextEdge)
      return VYR_FAIL("a chain node without its next edge");
    // Taken now because the edge itself may not survive RemoveOrigEntities below; the next
    // CheckFan needs just the number.
    const std::int64_t tag = nextEdge->GetInternalTag();
    if (!node || !previousEdge || !current)
      return E_INVALIDARG;

    VyrQelStListOfObjects fan(8);
    VyrQelInflate3DVertex* vertexAt = nullptr;
    VYR_TRY(CollectFan(node, previousEdge, current, nextEdge, fan, vertexAt));
    VYR_TRY(CheckFan(node, fan, previousTag));

    unzip.SetData(node, fan);
    VYR_TRY(unzip.Execute());
    const VyrQelStListOfObjects* made = unzip.GetNewFaces();
    // UpdateFaceRecords pairs old and new faces by place, so a differing count would attach
    // topology edges to the wrong faces.
    if (!made || made->GetNumberOf() != fan.GetNumberOf())
      return VYR_FAIL("the unzip made another number of faces than the fan holds");
    // The order is fixed: records move to the new faces, the replaced edges are identified, the
    // chains take the replacements, and the old entities go last because the earlier steps still
    // read them.
    VYR_TRY(UpdateFaceRecords(fan, *made));
    VYR_TRY(unzip.IdentifyNewRemoveEdges());
    UpdateChains(unzip.GetMewRemovedEdges());
    VYR_TRY(unzip.RemoveOrigEntities());

    VyrQelStNode* split = unzip.GetNewNode();
    if (!split)
      return VYR_FAIL("the unzip made no node at a chain node");
    MakeNotExportable(split, made);
    VyrQelStFace* firstMade = FaceAt(*made, 0);
    VyrQelStFace* lastMade = LastFace(made);
    if (!firstMade || !lastMade)
      return VYR_FAIL("the unzip lost its first or last face");
    // The fan was joined across an earlier split, so the vertex on this chain and its copies move
    // to the new node, where later sides will look for them.
    if (vertexAt)
    {
      vertexAt->SetNode(split);
      for (const auto& copy : vertexAt->GetCopies())
        if (copy)
          copy->SetNode(split);
    }
    // The first new face lies on the previous chain edge, so its edge between the last two split
    // nodes is the new piece of this side.
    VyrQelStEdge* along = VyrQelInflate3DServices::GetEdgeOfFace(firstMade, previous, split);
    if (!along)
      return VYR_FAIL("no new chain edge in the first new face");
    chain.push_back(along);

    // A missing edge is tolerated at the last inner node alone, since the block after the loop can
    // pick another one there.
    previousEdge = EdgeBetween(split, next);
    if (!previousEdge && !last)
      return VYR_FAIL("no studio edge to the next chain node");
    previous = split;
    current = lastMade;
    previousTag = tag;
  }

  // When no edge joins the last split node to the end, the cut goes on along a free edge of that
  // node, leaving out the chain edge just made so that it does not turn back.
  if (!EdgeBetween(previous, next))
    previousEdge = FirstFreeEdge(previous, chain.empty() ? nullptr : chain.back());

  // The end of the side.
  if (!ce->IsUnzipped() && ce->GetKind() != kDeadEnd)
  {
    // The chain ends here, so the new face is not needed.
    VyrQelStFace* ignored = nullptr;
    if (FAILED(UnzipAtCopy(unzip, ce, edge, previousEdge, current, previous, ignored)) || !ce->IsUnzipped())
      return VYR_FAIL("the end of a chain did not unzip");
  }
  // Searched after the end's cut, which may have given the end copy a new node. With this edge the
  // side has one edge for each original one: four edges give three from the loop and this one.
  VyrQelStEdge* closing = EdgeBetween(ce->GetNode(), previous);
  if (!closing)
    return VYR_FAIL("no studio edge at the end of a chain");
  chain.push_back(closing);

  if (_quadratic)
    VYR_TRY(CreateMidNodes(chain, saved, offset));
  return CreateSide(edge, chain, cs, ce);
}

// With a single edge, one face borders the side at both ends, so the same face finds both copies.
// Whichever ends are still joined are cut, the start first.
HRESULT VyrQelInflate3DUnzipper::UnzipSingleEdge(VyrQelStUnzip& unzip, VyrQelInflate3DJunction* edge,
                                                 VyrQelStFace* start, const SavedPositions& saved, int offset)
{
  if (!edge || !start)
    return E_INVALIDARG;
  VyrQelInflate3DVertex* startVertex = VertexOf(edge->GetStart());
  VyrQelInflate3DVertex* endVertex = VertexOf(edge->GetEnd());
  if (edge->GetEdges().size() != 1 || !startVertex || !endVertex)
    return E_UNEXPECTED;
  VyrQelInflate3DVertexCopy* cs = CopyHolding(startVertex, start);
  VyrQelInflate3DVertexCopy* ce = CopyHolding(endVertex, start);
  if (!cs || !ce)
    return VYR_FAIL("no vertex copy holds the face of a side");

  VyrQelStEdge* chainEdge = nullptr;
  // Neighbouring sides have already freed both ends, so the edge of this side exists and just has
  // to be found.
  if (cs->IsUnzipped() && ce->IsUnzipped())
    chainEdge = EdgeBetween(cs->GetNode(), ce->GetNode());
  else
  {
    VyrQelStNode* from = cs->IsUnzipped() ? cs->GetNode() : startVertex->GetNode();
    VyrQelStNode* to = ce->IsUnzipped() ? ce->GetNode() : endVertex->GetNode();
    VyrQelStEdge* s1 = EdgeBetween(from, to);
    if (!s1)
      return VYR_FAIL("no studio edge between the ends of a one-edge side");
    VyrQelStFace* current = start;
    // After a cut at either end, the face passed in may have been replaced. The edge is then a
    // free border, and its one face is the current one.
    if (cs->IsUnzipped() || ce->IsUnzipped())
    {
      current = VyrQelInflate3DServices::GetSingleFace(s1);
      if (!current)
        return VYR_FAIL("the edge of a half-unzipped side has not one face");
    }
    if (!cs->IsUnzipped())
    {
      VyrQelStFace* made = nullptr;
      if (FAILED(UnzipAtCopy(unzip, cs, edge, s1, current, to, made)) || !cs->IsUnzipped())
        return VYR_FAIL("the start of a one-edge side did not unzip");
      // The cut at the start replaced the face, so the cut at the end must start from the new one.
      current = made;
    }
    if (!ce->IsUnzipped())
    {
      // The start has a node of its own by now, so the edge to the end vertex is looked up from
      // there; s1 may be gone.
      VyrQelStEdge* s2 = EdgeBetween(cs->GetNode(), endVertex->GetNode());
      if (!s2)
        return VYR_FAIL("no studio edge from the unzipped start to the end vertex");
      VyrQelStFace* made = nullptr;
      if (FAILED(UnzipAtCopy(unzip, ce, edge, s2, current, cs->GetNode(), made)) || !ce->IsUnzipped())
        return VYR_FAIL("the end of a one-edge side did not unzip");
    }
    chainEdge = EdgeBetween(ce->GetNode(), cs->GetNode());
  }
  if (!chainEdge)
    return VYR_FAIL("no studio edge between the copies of a one-edge side");
  const std::vector<VyrQelStEdge*> chain = {chainEdge};
  if (_quadratic)
    VYR_TRY(CreateMidNodes(chain, saved, offset));
  return CreateSide(edge, chain, cs, ce);
}

// Handles a one-edge chain where a dead end leaves one end to cut. The two faces are passed
// separately because each end finds its copy through its own face.
HRESULT VyrQelInflate3DUnzipper::UnzipSingleEdgeAtStub(VyrQelStUnzip& unzip, VyrQelInflate3DJunction* edge,
                                                       VyrQelStFace* start, VyrQelStFace* end,
                                                       const SavedPositions& saved, int offset)
{
  if (!edge || !start || !end)
    return E_INVALIDARG;
  VyrQelInflate3DVertex* startVertex = VertexOf(edge->GetStart());
  VyrQelInflate3DVertex* endVertex = VertexOf(edge->GetEnd());
  if (!startVertex || !endVertex)
    return E_UNEXPECTED;
  const bool startStub = startVertex->GetKind() == kDeadEnd;
  const bool endStub = endVertex->GetKind() == kDeadEnd;
  if ((!startStub && !endStub) || edge->GetEdges().size() != 1)
    return VYR_FAIL("not a one-edge side at a dead end");
  VyrQelInflate3DVertexCopy* cs = CopyHolding(startVertex, start);
  VyrQelInflate3DVertexCopy* ce = CopyHolding(endVertex, end);
  if (!cs || !ce)
    return VYR_FAIL("no vertex copy holds the faces of a side");

  VyrQelStEdge* studioEdge = edge->GetEdges().front();
  const std::vector<VyrQelStNode*>& nodes = edge->GetNodes();
  // If a neighbouring side has already cut the open end, nothing is left to split, and the dead
  // end is just marked with the vertex's own node.
  if (cs->IsUnzipped() && endStub)
    ce->SetUnzipped(endVertex->GetNode());
  else if (ce->IsUnzipped() && startStub)
    cs->SetUnzipped(startVertex->GetNode());
  else
  {
    if (nodes.size() != 2)
      return E_UNEXPECTED;
    VyrQelStFace* made = nullptr;
    // The end that is not a dead end gets cut: with a dead end at the start, that is the end copy,
    // walked from the end's face.
    VyrQelInflate3DVertexCopy* copy = !startStub ? cs : ce;
    const HRESULT unzipped = !startStub ? UnzipAtCopy(unzip, cs, edge, studioEdge, start, nodes[1], made)
                                        : UnzipAtCopy(unzip, ce, edge, studioEdge, end, nodes[0], made);
    if (FAILED(unzipped) || !copy->IsUnzipped())
      return VYR_FAIL("the open end of a one-edge side did not unzip");
  }
  // The dead end keeps the vertex's node, which its copy was made with.
  VyrQelStEdge* chainEdge = EdgeBetween(cs->GetNode(), ce->GetNode());
  if (!chainEdge)
    return VYR_FAIL("no studio edge between the copies of a stub side");
  const std::vector<VyrQelStEdge*> chain = {chainEdge};
  if (_quadratic)
    VYR_TRY(CreateMidNodes(chain, saved, offset));
  return CreateSide(edge, chain, cs, ce);
}
