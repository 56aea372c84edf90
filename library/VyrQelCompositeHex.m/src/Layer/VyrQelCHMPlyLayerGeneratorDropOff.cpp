// The transition lengths of the one-layer-per-ply generator.
#include "VyrQelCHMPlyLayerGenerator.h"

// A ply layer's zone is the ratio times the height the layer has at each boundary corner, which is the
// generator's own measure.
HRESULT VyrQelCHMPlyLayerGenerator::ComputeTransitionLengths(VyrQelCHMLayer& layer,
                                                             const std::vector<VyrQelCHMLayerNode*>& boundary,
                                                             const std::vector<VyrQelCHMLayerNode*>& partners)
{
  return VyrQelCHMLayerGenerator::ComputeTransitionLengths(layer, boundary, partners);
}
