// Operator 015: runs the feature recognition of the topology for a mask of feature types (the bits
// of VyrQelTopFeatureServices::GetFeatureTypeToRecognize). Record version 2 carries the mask.
#pragma once

#include "VyrQelTopOperator.h"

#include <cstdint>

class VyrQelTopOperComputeFeatures : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperComputeFeatures)

public:
  VyrQelTopOperComputeFeatures();

  void SetOperands(int recordVersion, std::uint32_t featureTypes);

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

private:
  std::uint32_t _FeatureTypes = 0;
};
