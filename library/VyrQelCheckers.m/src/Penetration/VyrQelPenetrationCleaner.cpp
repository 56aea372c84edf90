#include "VyrQelPenetrationCleaner.h"

HRESULT VyrQelPenetrationCleaner::Clean(VyrQelInterferenceChecker* checker)
{
  if (!checker)
    return E_INVALIDARG;
  return VYR_NOT_YET("penetration cleaning");
}
