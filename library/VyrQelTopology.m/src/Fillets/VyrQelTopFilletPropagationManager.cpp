#include "VyrQelTopFilletPropagationManager.h"

// Without recognised fillets there is nothing to propagate.
HRESULT VyrQelTopFilletPropagationManager::Compute(VyrQelTopManagerAlgorithms*)
{
  _NumberOfPropagations = 0;
  VYR_NOT_YET("fillet handling");
  return S_OK;
}
