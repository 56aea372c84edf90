// The order in which the plies of a side are inflated: the queue of ready plies, and the plies that
// lie side by side on the shell grouped into virtual plies.
#include "VyrQelCHMStackingMgr.h"

#include "VyrQelCHMVirtualPlyData.h"

VyrQelCHMPlyData* VyrQelCHMStackingMgr::GetPlyToInflate(bool top, VyrQelCHMLayer* layer)
{
  return GetPlyToInflate(top ? _topPlies : _bottomPlies, layer);
}

void VyrQelCHMStackingMgr::GetVirtualPlyToInflate(VyrQelCHMVirtualPlyData& virtualPly, VyrQelCHMLayer* layer, bool top)
{
  GetVirtualPlyToInflate(top ? _topPlies : _bottomPlies, layer, virtualPly);
}

VyrQelCHMPlyData* VyrQelCHMStackingMgr::GetPlyToInflate(std::vector<VyrQelCHMPlyData*>&, VyrQelCHMLayer*)
{
  VYR_NOT_YET("layers: the next ply to inflate");
  return nullptr;
}

void VyrQelCHMStackingMgr::GetVirtualPlyToInflate(std::vector<VyrQelCHMPlyData*>&, VyrQelCHMLayer*,
                                                  VyrQelCHMVirtualPlyData& virtualPly)
{
  VYR_NOT_YET("layers: the next virtual ply");
  virtualPly.Reset();
}

HRESULT VyrQelCHMStackingMgr::SetNextLayerOfPliesToInflate(const std::vector<VyrQelCHMPlyData*>&, VyrQelCHMLayer*)
{
  return VYR_NOT_YET("layers: the queue of ready plies");
}

HRESULT VyrQelCHMStackingMgr::SetMappingLayerFaceToPlyData(VyrQelCHMLayer*)
{
  return VYR_NOT_YET("layers: the queued plies of the layer faces");
}

HRESULT VyrQelCHMStackingMgr::IdentifyNextPliesToInflate(VyrQelCHMLayer*, VyrQelCHMVirtualPlyData&)
{
  return VYR_NOT_YET("layers: the plies of a virtual ply");
}

HRESULT VyrQelCHMStackingMgr::ExtendVirtualPlyToLayerNgbrPlies(VyrQelCHMLayer*, VyrQelCHMVirtualPlyData&, bool& extended)
{
  extended = false;
  return VYR_NOT_YET("layers: the growth of a virtual ply");
}

HRESULT VyrQelCHMStackingMgr::ExtendVirtualPlyToLayerNgbrPliesAtLayeNode(VyrQelCHMLayer*, VyrQelCHMLayerNode*,
                                                                         VyrQelCHMVirtualPlyData&, VyrQelHashPTab&,
                                                                         VyrQelHashPTab&,
                                                                         std::vector<VyrQelCHMLayerFace*>&)
{
  return VYR_NOT_YET("layers: the growth of a virtual ply at a node");
}
