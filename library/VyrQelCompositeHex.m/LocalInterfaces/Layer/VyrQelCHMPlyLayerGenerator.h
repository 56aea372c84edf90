// The generator of the one-layer-per-ply mode.
#pragma once

#include "VyrQelCHMLayerGenerator.h"

// Supplies Generate, which the base leaves pure, and replaces the base rule for transition
// lengths; both are virtual, so calls through a base pointer reach these versions. The inflation
// and drop-off steps are inherited.
class VyrQelCHMPlyLayerGenerator : public VyrQelCHMLayerGenerator
{
public:
  VyrQelCHMPlyLayerGenerator(VyrQelCHMStackingMgr* stacking, std::uint8_t keepDirections, double ratio,
                             std::uint8_t quadratic);
  ~VyrQelCHMPlyLayerGenerator() override;

  HRESULT Generate(VyrQelStudioOfMesh* studio, const VyrQelHashPTab& exteriorFaces) override;
  HRESULT ComputeTransitionLengths(VyrQelCHMLayer& layer, const std::vector<VyrQelCHMLayerNode*>& boundary,
                                   const std::vector<VyrQelCHMLayerNode*>& partners) override;
};
