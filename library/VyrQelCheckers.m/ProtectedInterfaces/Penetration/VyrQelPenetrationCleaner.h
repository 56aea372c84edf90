// The penetration cleaner: removes the penetrations and intersections that an interference checker
// found by moving nodes along the checker's depenetration vectors, pass after pass.
#pragma once

#include "VyrResult.h"

class VyrQelInterferenceChecker;

class VyrQelPenetrationCleaner
{
public:
  VyrQelPenetrationCleaner() = default;
  VyrQelPenetrationCleaner(const VyrQelPenetrationCleaner&) = delete;
  VyrQelPenetrationCleaner& operator=(const VyrQelPenetrationCleaner&) = delete;

  // Cleans every zone of the checker. E_INVALIDARG for a null checker.
  HRESULT Clean(VyrQelInterferenceChecker* checker);
  // The pass the last cleaning ended at.
  int GetLastIteration() const { return _lastIteration; }

private:
  int _lastIteration = 0;
};
