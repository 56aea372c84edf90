// The generator of the one-layer-per-ply mode: both sides of the laminate, one layer a virtual ply.
#include "VyrQelCHMPlyLayerGenerator.h"

VyrQelCHMPlyLayerGenerator::VyrQelCHMPlyLayerGenerator(VyrQelCHMStackingMgr* stacking,
                                                       std::uint8_t keepDirections, double ratio,
                                                       std::uint8_t quadratic)
    : VyrQelCHMLayerGenerator(stacking, keepDirections, ratio, quadratic)
{}

VyrQelCHMPlyLayerGenerator::~VyrQelCHMPlyLayerGenerator() = default;

HRESULT VyrQelCHMPlyLayerGenerator::Generate(VyrQelStudioOfMesh*, const VyrQelHashPTab&)
{
  return VYR_NOT_YET("layers: one layer per ply");
}
