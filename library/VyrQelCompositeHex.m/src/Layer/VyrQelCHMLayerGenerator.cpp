// The layers of a laminate, ply by ply: the first level, the sides, the virtual plies and their solids.
// The drop-off transitions lie in VyrQelCHMLayerGeneratorDropOff.cpp and VyrQelCHMLayerGeneratorZone.cpp.
#include "VyrQelCHMLayerGenerator.h"

#include "VyrQelCHMLayer.h"
#include "VyrQelCHMVirtualPlyData.h"

VyrQelCHMLayerGenerator::VyrQelCHMLayerGenerator(VyrQelCHMStackingMgr* stacking, std::uint8_t keepDirections,
                                                 double ratio, std::uint8_t quadratic)
    : _stacking(stacking),
      _keepDirections(keepDirections),
      _quadratic(quadratic),
      _ratio(ratio)
{}

VyrQelCHMLayerGenerator::~VyrQelCHMLayerGenerator() = default;

HRESULT VyrQelCHMLayerGenerator::SetSolidPartition(VyrQelStudioOfMesh*)
{
  return VYR_NOT_YET("layers: the solid partition");
}

HRESULT VyrQelCHMLayerGenerator::ComputeBoundaryEdges(VyrQelStudioOfMesh*)
{
  return VYR_NOT_YET("layers: the border of the stacked region");
}

HRESULT VyrQelCHMLayerGenerator::BuildFirstLevel(VyrQelCHMLayer&)
{
  return VYR_NOT_YET("layers: the first level");
}

HRESULT VyrQelCHMLayerGenerator::CopyMidSideNode(VyrQelCHMLayerNode*, VyrQelCHMLayerNode*)
{
  return VYR_NOT_YET("layers: the first level's mid-side nodes");
}

HRESULT VyrQelCHMLayerGenerator::ShareFirstLevel(VyrQelCHMLayer&, VyrQelCHMLayer&)
{
  return VYR_NOT_YET("layers: the first level of the top side");
}

HRESULT VyrQelCHMLayerGenerator::InflateSide(VyrQelCHMLayer*, bool) { return VYR_NOT_YET("layers: a side"); }

HRESULT VyrQelCHMLayerGenerator::InflateVirtualPly(VyrQelCHMVirtualPlyData&, VyrQelCHMLayer&)
{
  return VYR_NOT_YET("layers: a virtual ply");
}

HRESULT VyrQelCHMLayerGenerator::InflateLayer(VyrQelCHMLayer&, VyrQelCHMVirtualPlyData&)
{
  return VYR_NOT_YET("layers: a layer");
}

HRESULT VyrQelCHMLayerGenerator::InflateFace(VyrQelCHMPlyData*, VyrQelCHMLayer&, VyrQelCHMLayerFace*, double)
{
  return VYR_NOT_YET("layers: the solid of a layer face");
}

HRESULT VyrQelCHMLayerGenerator::AddMidSideNode(VyrQelCHMLayerNode*, VyrQelCHMLayerNode*, double)
{
  return VYR_NOT_YET("layers: a layer's mid-side node");
}

void VyrQelCHMLayerGenerator::OrientHexahedron(std::span<VyrQelStNode*, 8>)
{
  VYR_NOT_YET("layers: the orientation of a hexahedron");
}

void VyrQelCHMLayerGenerator::OrientWedge(std::span<VyrQelStNode*, 6>)
{
  VYR_NOT_YET("layers: the orientation of a wedge");
}
