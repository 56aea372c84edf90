// Plies inflated together as one layer.
#include "VyrQelCHMVirtualPlyData.h"

#include "VyrQelCHMElemStack.h"
#include "VyrQelCHMLayer.h"
#include "VyrQelCHMLayerFace.h"
#include "VyrQelCHMPlyData.h"
#include "VyrQelCHMStackingMgr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelStFace.h"

#include <algorithm>

namespace
{
constexpr std::size_t kPliesReserved = 4;
}  // namespace

VyrQelCHMVirtualPlyData::VyrQelCHMVirtualPlyData(VyrQelCHMStackingMgr* stacking, VyrQelCHMLayer* layer)
    : _stacking(stacking),
      _layer(layer)
{
  _plies.reserve(kPliesReserved);
  if (_stacking)
  {
    // A stack yields at most one layer face, so this room covers a whole UpdateLayerFaces as long
    // as the stacking gains no stacks; the extra one keeps the table size above zero when there
    // are none.
    const int room = _stacking->GetNumElemStacks() + 1;
    _layerFaces.reserve(static_cast<std::size_t>(room));
    _faceToPly.Initialize(room, 0);
  }
}

VyrQelCHMVirtualPlyData::~VyrQelCHMVirtualPlyData() = default;

HRESULT VyrQelCHMVirtualPlyData::AddPly(VyrQelCHMPlyData* ply, bool skipIfPresent)
{
  if (!ply)
    return S_OK;
  // A null ply and a skipped duplicate also answer S_OK, so the result does not tell whether the
  // ply was added. Without skipIfPresent the same ply can be held twice, and ReserveElements then
  // extends its elements twice.
  if (skipIfPresent && std::find(_plies.begin(), _plies.end(), ply) != _plies.end())
    return S_OK;
  _plies.push_back(ply);
  return S_OK;
}

VyrQelCHMPlyData* VyrQelCHMVirtualPlyData::GetPly(const VyrQelCHMLayerFace* face) const
{
  if (!face || _plies.empty())
    return nullptr;
  // With a single ply the face is not checked: any non-null face gets that ply, even before
  // UpdateLayerFaces. With two or more, the answer comes from the table that UpdateLayerFaces
  // fills, so that must have run since the last AddPly.
  if (_plies.size() == 1)
    return _plies.front();
  void* ply = nullptr;
  _faceToPly.Lookup(const_cast<VyrQelCHMLayerFace*>(face), ply);
  return static_cast<VyrQelCHMPlyData*>(ply);
}

void VyrQelCHMVirtualPlyData::ReserveElements(int count)
{
  for (VyrQelCHMPlyData* ply : _plies)
    if (ply)
      ply->GetElements().Extend(count);
}

void VyrQelCHMVirtualPlyData::Reset()
{
  // The stacking and the layer are kept, so plies can be added again and the faces rebuilt.
  _plies.clear();
  _layerFaces.clear();
  _studioFaces.Reset();
  _faceToPly.Reset();
}

// Every stack gives the first of its plies, from the shell outward, that belongs to the virtual ply.
HRESULT VyrQelCHMVirtualPlyData::UpdateLayerFaces()
{
  if (!_stacking || !_layer)
    return E_UNEXPECTED;
  // Starting from empty lets the call be repeated after the plies change. A failure further down
  // leaves the faces of the stacks already treated in place.
  _layerFaces.clear();
  _studioFaces.Reset();
  _faceToPly.Reset();
  for (const std::unique_ptr<VyrQelCHMElemStack>& stack : _stacking->GetStacks())
  {
    if (!stack || stack->GetPlyCount() == 0)
      return VYR_FAIL("an element stack without plies");
    const std::span<const int> indices = stack->GetPlyIndices();
    VyrQelCHMPlyData* taken = nullptr;
    std::size_t position = 0;
    // The increment runs before the test that ends the loop, so position finishes one past the ply
    // taken. With indices {4, 7, 9}, taking 7 ends at 2 and taking 9 ends at 3, the size, which
    // marks the outermost ply.
    for (; position < indices.size() && !taken; ++position)
    {
      VyrQelCHMPlyData* ply = _stacking->GetPly(indices[position]);  // out of range: logged, skipped
      if (ply && std::find(_plies.begin(), _plies.end(), ply) != _plies.end())
        taken = ply;
    }
    // A stack that has none of these plies is no error; it just adds no face.
    if (!taken)
      continue;
    VyrQelStFace* face = stack->GetFace();
    if (!face)
      return VYR_FAIL("an element stack has no shell face");
    VyrQelCHMLayerFace* layerFace = _layer->GetLayerFace(face);
    if (!layerFace)
      return VYR_FAIL("the shell face of an element stack has no layer face");
    VYR_TRY(_studioFaces.Add(face));
    _layerFaces.push_back(layerFace);
    _faceToPly.Add(layerFace, taken);
    // The mark is only ever set here; a later update that takes an inner ply does not clear it.
    if (position == indices.size())  // the ply taken is the stack's outermost
      stack->SetCompleted(true);
  }
  return S_OK;
}

void VyrQelCHMVirtualPlyData::SetInflated(bool inflated)
{
  for (VyrQelCHMPlyData* ply : _plies)
    if (ply)
      ply->SetInflated(inflated);
}

// An edge is on the boundary when exactly one of its faces is in the set: two triangles sharing an
// edge give four edges, the shared one counting two. Edges are added to what the table already
// holds.
HRESULT VyrQelCHMGetBoundaryEdges(const std::vector<VyrQelCHMLayerFace*>& faces, VyrQelHashPTab& edges)
{
  std::vector<VyrQelStFace*> current;
  current.reserve(faces.size());
  VyrQelHashPTab members(static_cast<int>(faces.size()) + 1);
  for (const VyrQelCHMLayerFace* face : faces)
  {
    if (!face)
      return VYR_FAIL("an empty layer face among the faces of a boundary");
    if (!face->GetCurrentFace())
      return VYR_FAIL("a layer face without a current face");
    current.push_back(face->GetCurrentFace());
    if (members.FindOrAdd(face->GetCurrentFace()) < 0)
      return E_OUTOFMEMORY;
  }
  // This needs a second pass, because the count below is right only once every face is in members.
  for (const VyrQelStFace* face : current)
  {
    short edgeCount = 0;
    VyrQelStObject** faceEdges = face->GetFathers(edgeCount);
    if (!faceEdges)
      return VYR_FAIL("a current face without edges");
    for (int e = 0; e < edgeCount; ++e)
    {
      const VyrQelStObject* edge = faceEdges[e];
      if (!edge)
        return VYR_FAIL("a current face with an empty edge");
      short sonCount = 0;
      VyrQelStObject** sons = edge->GetSons(sonCount);
      if (!sons)
        return VYR_FAIL("an edge of a current face has no faces");
      const auto inside =
          std::count_if(sons, sons + sonCount, [&](const VyrQelStObject* son) { return members.IsIn(son); });
      if (inside == 1 && edges.FindOrAdd(edge) < 0)
        return VYR_FAIL("a boundary edge could not be recorded");
    }
  }
  return S_OK;
}
