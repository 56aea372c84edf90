// The propagations of the fillets of one topology, held by its algorithm layer.
#pragma once

#include "VyrResult.h"

class VyrQelTopManagerAlgorithms;

class VyrQelTopFilletPropagationManager
{
public:
  VyrQelTopFilletPropagationManager() = default;
  virtual ~VyrQelTopFilletPropagationManager() = default;
  VyrQelTopFilletPropagationManager(const VyrQelTopFilletPropagationManager&) = delete;
  VyrQelTopFilletPropagationManager& operator=(const VyrQelTopFilletPropagationManager&) = delete;

  HRESULT Compute(VyrQelTopManagerAlgorithms* algorithms);
  int GetNumberOfPropagations() const { return _NumberOfPropagations; }

private:
  int _NumberOfPropagations = 0;
};
