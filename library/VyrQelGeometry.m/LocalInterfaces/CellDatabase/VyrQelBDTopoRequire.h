// The invariant checks of the cell database: a broken one is a fatal error naming the condition.
#pragma once

#include "VyrFatalError.h"

#define VYR_QEL_BD_REQUIRE(condition, text)           \
  do                                                  \
  {                                                   \
    if (!(condition))                                 \
      VyrFatalErrorSimple(text, __FILE__, __LINE__);  \
  } while (false)
