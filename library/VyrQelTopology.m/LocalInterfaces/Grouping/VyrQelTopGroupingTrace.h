// The traces of the grouping optimiser: the print channel, and the extra traces written only while
// topology printing is on.
#pragma once

#include "VyrQelTopPrint.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#define VYR_GROUPING_PRINT(...)                           \
  do                                                      \
  {                                                       \
    if (VyrQelTraceServices::_Print)                      \
      VyrQelTraceServices::_Print->TraPrint(__VA_ARGS__); \
  } while (false)

#define VYR_GROUPING_TOP_PRINT(...)    \
  do                                   \
  {                                    \
    if (VyrQelTopPrint::Get())         \
      VYR_GROUPING_PRINT(__VA_ARGS__); \
  } while (false)

namespace VyrQelTopGroupingTrace
{
inline const char* YesNo(bool value) { return value ? "YES" : "NO"; }
}  // namespace VyrQelTopGroupingTrace
