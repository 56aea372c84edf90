// The transition lengths of the one-layer-per-ply generator.
#include "VyrQelCHMPlyLayerGenerator.h"

HRESULT VyrQelCHMPlyLayerGenerator::ComputeTransitionLengths(VyrQelCHMLayer&,
                                                             const std::vector<VyrQelCHMLayerNode*>&,
                                                             const std::vector<VyrQelCHMLayerNode*>&)
{
  return VYR_NOT_YET("layers: the transition lengths of a ply layer");
}
