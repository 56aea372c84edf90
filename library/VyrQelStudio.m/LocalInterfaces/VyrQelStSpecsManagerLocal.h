// Helpers shared by the sources of the specs manager: a spec in a list, and a persistent spec.
#pragma once

#include "VyrIQelStSpec.h"
#include "VyrQelList.h"

namespace VyrQelStSpecsManagerLocal
{
inline bool Contains(const VyrQelList<VyrIQelStSpec>& list, const VyrIQelStSpec* spec)
{
  for (VyrIQelStSpec* item : list)
    if (item == spec)
      return true;
  return false;
}

inline bool IsPersistent(VyrIQelStSpec* spec)
{
  return spec->GetPerpetuity() != 0;
}
}  // namespace VyrQelStSpecsManagerLocal
