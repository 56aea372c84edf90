// Where a ply ends inside the laminate: the boundary of the new layer, the transition lengths, the
// lifted nodes of the neighbouring stacks and the drop-off solids under them.
#include "VyrQelCHMLayer.h"
#include "VyrQelCHMLayerGenerator.h"
#include "VyrQelCHMVirtualPlyData.h"

HRESULT VyrQelCHMLayerGenerator::BuildDropOffTransition(VyrQelCHMVirtualPlyData&, VyrQelCHMLayer&, bool)
{
  return VYR_NOT_YET("layers: the drop-off transition");
}

HRESULT VyrQelCHMLayerGenerator::ComputeTransitionLengths(VyrQelCHMLayer&,
                                                          const std::vector<VyrQelCHMLayerNode*>&,
                                                          const std::vector<VyrQelCHMLayerNode*>&)
{
  return VYR_NOT_YET("layers: the transition lengths");
}
