// The zone of a drop-off transition: which neighbouring layer nodes are lifted, and how far each lies
// from the boundary.
#include "VyrQelCHMLayer.h"
#include "VyrQelCHMLayerGenerator.h"
#include "VyrQelMapPtrToPtr.h"

HRESULT VyrQelCHMLayerGenerator::PropagateTransition(VyrQelCHMLayer&, const VyrQelMapPtrToPtr&,
                                                     const VyrQelHashPTab&,
                                                     const std::vector<VyrQelCHMLayerNode*>&,
                                                     std::vector<VyrQelCHMLayerFace*>&)
{
  return VYR_NOT_YET("layers: the zone of a drop-off transition");
}
