// The order in which the plies of a side are inflated: the queue of ready plies, and the plies that
// lie side by side on the shell grouped into virtual plies.
//
// A refill of the queue takes first the plies that stand on the shell; only once all of them are
// inflated do the others enter, each as soon as every ply below it is done. A virtual ply grows from
// the first queued ply to every queued ply whose faces share a shell node with its region's boundary.
#include "VyrQelCHMElemStack.h"
#include "VyrQelCHMLayer.h"
#include "VyrQelCHMLayerFace.h"
#include "VyrQelCHMLayerNode.h"
#include "VyrQelCHMPlyData.h"
#include "VyrQelCHMStackingMgr.h"
#include "VyrQelCHMVirtualPlyData.h"
#include "VyrQelHashPTab.h"
#include "VyrQelStEdge.h"
#include "VyrQelStFace.h"

#include <algorithm>

namespace
{
bool IsReady(const VyrQelCHMPlyData* ply) { return ply && !ply->IsInflated() && ply->IsActive(); }

bool DependenciesInflated(const VyrQelCHMPlyData& ply)
{
  return std::all_of(ply.GetDependencies().begin(), ply.GetDependencies().end(),
                     [](const VyrQelCHMPlyData* below) { return !below || below->IsInflated(); });
}
}  // namespace

VyrQelCHMPlyData* VyrQelCHMStackingMgr::GetPlyToInflate(bool top, VyrQelCHMLayer* layer)
{
  return GetPlyToInflate(top ? _topPlies : _bottomPlies, layer);
}

void VyrQelCHMStackingMgr::GetVirtualPlyToInflate(VyrQelCHMVirtualPlyData& virtualPly, VyrQelCHMLayer* layer,
                                                  bool top)
{
  GetVirtualPlyToInflate(top ? _topPlies : _bottomPlies, layer, virtualPly);
}

// Single plies leave the queue from its end.
VyrQelCHMPlyData* VyrQelCHMStackingMgr::GetPlyToInflate(std::vector<VyrQelCHMPlyData*>& plies,
                                                        VyrQelCHMLayer* layer)
{
  if (_queue.empty() && (FAILED(SetNextLayerOfPliesToInflate(plies, layer)) || _queue.empty()))
    return nullptr;
  const auto last =
      std::find_if(_queue.rbegin(), _queue.rend(), [](const VyrQelCHMPlyData* ply) { return ply; });
  if (last == _queue.rend())
    return nullptr;
  VyrQelCHMPlyData* ply = *last;
  _queue.erase(std::next(last).base());
  return ply;
}

// A virtual ply whose growth failed is handed out with the plies gathered so far.
void VyrQelCHMStackingMgr::GetVirtualPlyToInflate(std::vector<VyrQelCHMPlyData*>& plies,
                                                  VyrQelCHMLayer* layer, VyrQelCHMVirtualPlyData& virtualPly)
{
  virtualPly.Reset();
  if (_queue.empty() && (FAILED(SetNextLayerOfPliesToInflate(plies, layer)) || _queue.empty()))
    return;
  IdentifyNextPliesToInflate(layer, virtualPly);
  for (VyrQelCHMPlyData* ply : virtualPly.GetPlies())
  {
    const auto queued = std::find(_queue.begin(), _queue.end(), ply);
    if (queued != _queue.end())
      _queue.erase(queued);
  }
}

HRESULT VyrQelCHMStackingMgr::SetNextLayerOfPliesToInflate(const std::vector<VyrQelCHMPlyData*>& plies,
                                                           VyrQelCHMLayer* layer)
{
  _queue.clear();
  for (VyrQelCHMPlyData* ply : plies)
    if (IsReady(ply) && ply->GetDependencies().empty())
      _queue.push_back(ply);
  if (_queue.empty())
    for (VyrQelCHMPlyData* ply : plies)
      if (IsReady(ply) && DependenciesInflated(*ply))
        _queue.push_back(ply);
  return SetMappingLayerFaceToPlyData(layer);
}

HRESULT VyrQelCHMStackingMgr::SetMappingLayerFaceToPlyData(VyrQelCHMLayer* layer)
{
  if (!layer)
    return E_INVALIDARG;
  if (_queue.empty())
    return S_OK;
  if (!_layerFaceMapReady)
  {
    VYR_TRY(_layerFaceMap.Initialize(GetNumElemStacks() + 1, 0));
    _layerFaceMapReady = 1;
  }
  else
    _layerFaceMap.Reset();

  VyrQelHashPTab queued(static_cast<int>(_queue.size()) + 1);
  for (const VyrQelCHMPlyData* ply : _queue)
    queued.FindOrAdd(ply);
  for (const std::unique_ptr<VyrQelCHMElemStack>& stack : _stacks)
  {
    if (!stack || stack->GetPlyCount() == 0)
      return VYR_FAIL("an element stack without plies");
    for (const int index : stack->GetPlyIndices())
    {
      VyrQelCHMPlyData* ply = GetPly(index);  // an index out of range is logged and skipped
      if (!ply)
        continue;
      VyrQelCHMLayerFace* layerFace = stack->GetFace() ? layer->GetLayerFace(stack->GetFace()) : nullptr;
      if (!layerFace)
        return VYR_FAIL("an element stack whose shell face has no layer face");
      if (queued.IsIn(ply))
        _layerFaceMap.Add(layerFace, ply);
    }
  }
  return S_OK;
}

HRESULT VyrQelCHMStackingMgr::IdentifyNextPliesToInflate(VyrQelCHMLayer* layer,
                                                         VyrQelCHMVirtualPlyData& virtualPly)
{
  if (!layer)
    return E_INVALIDARG;
  if (_queue.empty())
    return S_OK;
  if (!_queue.front())
    return E_UNEXPECTED;
  VYR_TRY(virtualPly.AddPly(_queue.front(), /*skipIfPresent=*/false));
  VYR_TRY(virtualPly.UpdateLayerFaces());
  // Every step but the last adds a ply, so the growth ends within as many steps as plies are queued.
  for (int steps = 1;; ++steps)
  {
    bool extended = false;
    VYR_TRY(ExtendVirtualPlyToLayerNgbrPlies(layer, virtualPly, extended));
    if (steps > static_cast<int>(_queue.size()))
      return VYR_FAIL("a virtual ply grows for more steps than plies are queued");
    if (!extended)
      return S_OK;
    VYR_TRY(virtualPly.UpdateLayerFaces());
  }
}

HRESULT VyrQelCHMStackingMgr::ExtendVirtualPlyToLayerNgbrPlies(VyrQelCHMLayer* layer,
                                                               VyrQelCHMVirtualPlyData& virtualPly,
                                                               bool& extended)
{
  if (!layer)
    return E_INVALIDARG;
  extended = false;
  const std::vector<VyrQelCHMLayerFace*>& faces = virtualPly.GetLayerFaces();
  VyrQelHashPTab boundary(static_cast<int>(faces.size()));
  VYR_TRY(VyrQelCHMGetBoundaryEdges(faces, boundary));
  if (boundary.IsEmpty())
    return S_OK;

  VyrQelHashPTab seen(GetNumElemStacks() + 1);
  VyrQelHashPTab members(static_cast<int>(faces.size()) + 1);
  for (const VyrQelCHMLayerFace* face : faces)
    if (members.FindOrAdd(face) < 0)
      return E_OUTOFMEMORY;
  const std::size_t plies = virtualPly.GetPlies().size();

  std::vector<VyrQelCHMLayerFace*> scratch;
  for (VyrQelCHMLayerFace* face : faces)
  {
    if (!face)
      return VYR_FAIL("a virtual ply holds an empty layer face");
    const VyrQelStFace* current = face->GetCurrentFace();
    if (!current)
      continue;
    short count = 0;
    VyrQelStObject** edges = current->GetFathers(count);
    if (!edges)
      return VYR_FAIL("the current face of a layer face has no edges");
    for (int e = 0; e < count; ++e)
    {
      auto* edge = static_cast<VyrQelStEdge*>(edges[e]);
      if (!boundary.IsIn(edge))
        continue;
      VyrQelCHMLayerNode* first = nullptr;
      VyrQelCHMLayerNode* second = nullptr;
      if (!face->GetShellEdge(edge, first, second) || !first || !second)
        return VYR_FAIL("a boundary edge of a virtual ply has no shell edge");
      for (VyrQelCHMLayerNode* node : {first, second})
        VYR_TRY(ExtendVirtualPlyToLayerNgbrPliesAtLayeNode(layer, node, virtualPly, members, seen, scratch));
    }
  }
  extended = virtualPly.GetPlies().size() > plies;
  return S_OK;
}

// A queued ply joins when one of its layer faces stands at the node, a shell node of the boundary.
HRESULT VyrQelCHMStackingMgr::ExtendVirtualPlyToLayerNgbrPliesAtLayeNode(
    VyrQelCHMLayer* layer, VyrQelCHMLayerNode* node, VyrQelCHMVirtualPlyData& virtualPly,
    VyrQelHashPTab& members, VyrQelHashPTab& seen, std::vector<VyrQelCHMLayerFace*>& around)
{
  if (!layer || !node)
    return E_INVALIDARG;
  around.clear();
  VYR_TRY(layer->GetLayerFacesAtNode(node, around));
  for (VyrQelCHMLayerFace* face : around)
  {
    const int newlySeen = seen.FindOrAdd(face);
    const int newMember = members.FindOrAdd(face);
    if (newlySeen < 0 || newMember < 0)
      return E_OUTOFMEMORY;
    if (newlySeen == 0 || newMember == 0)
      continue;
    void* ply = nullptr;
    // The map was made at the last refill: a ply handed out since then is no longer queued.
    if (_layerFaceMap.Lookup(face, ply) < 0 || std::find(_queue.begin(), _queue.end(), ply) == _queue.end())
      continue;
    VYR_TRY(virtualPly.AddPly(static_cast<VyrQelCHMPlyData*>(ply), /*skipIfPresent=*/true));
  }
  return S_OK;
}
