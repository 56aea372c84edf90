// Plies inflated together as one layer.
#include "VyrQelCHMVirtualPlyData.h"

#include "VyrQelCHMStackingMgr.h"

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
    const int room = _stacking->GetNumElemStacks() + 1;
    _layerFaces.reserve(static_cast<std::size_t>(room));
    _faceToPly.Initialize(room, 0);
  }
}

VyrQelCHMVirtualPlyData::~VyrQelCHMVirtualPlyData() = default;

HRESULT VyrQelCHMVirtualPlyData::AddPly(VyrQelCHMPlyData*, bool)
{
  return VYR_NOT_YET("layers: a ply of a virtual ply");
}

VyrQelCHMPlyData* VyrQelCHMVirtualPlyData::GetPly(const VyrQelCHMLayerFace*) const
{
  VYR_NOT_YET("layers: the ply on a layer face");
  return nullptr;
}

void VyrQelCHMVirtualPlyData::ReserveElements(int)
{
  VYR_NOT_YET("layers: the room for a virtual ply's solids");
}

void VyrQelCHMVirtualPlyData::Reset()
{
  _plies.clear();
  _layerFaces.clear();
  _studioFaces.Reset();
  _faceToPly.Reset();
}

HRESULT VyrQelCHMVirtualPlyData::UpdateLayerFaces()
{
  return VYR_NOT_YET("layers: the faces of a virtual ply");
}

void VyrQelCHMVirtualPlyData::SetInflated(bool) { VYR_NOT_YET("layers: the inflated plies"); }

HRESULT VyrQelCHMGetBoundaryEdges(const std::vector<VyrQelCHMLayerFace*>&, VyrQelHashPTab&)
{
  return VYR_NOT_YET("layers: the boundary of layer faces");
}
