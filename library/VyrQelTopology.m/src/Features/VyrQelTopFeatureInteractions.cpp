#include "VyrQelTopFeatureInteractions.h"

VyrQelTopFeatureInteractions::VyrQelTopFeatureInteractions(VyrQelTopManagerAlgorithms* algorithms)
    : _Algorithms(algorithms)
{
}

VyrQelTopFeatureInteractions::~VyrQelTopFeatureInteractions() = default;

HRESULT VyrQelTopFeatureInteractions::Initialize(const VyrQelArrayOfPtr& wires, int count, const double* heights,
                                                 VyrQelTopSeamWeld* weld, VyrQelStSeedData* seed, double size)
{
  if (wires.IsEmpty() || count < 1 || !heights)
    return E_INVALIDARG;
  for (int i = 0; i < count; ++i)
    if (heights[i] < 0.0)
      return E_INVALIDARG;
  _Wires = wires;
  _Heights.assign(heights, heights + count);
  _Weld = weld;
  _Seed = seed;
  _Size = size;
  return S_OK;
}

HRESULT VyrQelTopFeatureInteractions::Run() { return VYR_NOT_YET("interactions of weld rows with features"); }
