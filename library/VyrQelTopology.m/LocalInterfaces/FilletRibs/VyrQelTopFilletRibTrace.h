// The print channel of the fillet-rib rule manager: one line formatted only when the channel exists.
#pragma once

#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#define VYR_RIB_PRINT(...)                                                                                             \
  do                                                                                                                   \
  {                                                                                                                    \
    if (VyrTrace* ribPrint_ = VyrQelTraceServices::_Print)                                                             \
      ribPrint_->TraPrint(__VA_ARGS__);                                                                                \
  } while (false)
