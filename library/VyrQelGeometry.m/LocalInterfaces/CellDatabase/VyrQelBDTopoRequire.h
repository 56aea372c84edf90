// The invariant checks of the cell database: a broken one is a fatal error naming the condition.
#pragma once

#include "VyrFatalError.h"

// Raised under the given source unit.
#define VYR_QEL_BD_REQUIRE_IN(source, condition, text) \
  do                                                   \
  {                                                    \
    if (!(condition))                                  \
      VyrFatalErrorSimple(text, source, __LINE__);     \
  } while (false)

#define VYR_QEL_BD_REQUIRE(condition, text) VYR_QEL_BD_REQUIRE_IN(__FILE__, condition, text)
