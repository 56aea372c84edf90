// One-based list of component handles (each holds a reference).
#pragma once

#include "VyrHandle.h"
#include "VyrListVal.h"

using VyrListValVyrBaseUnknown_var = VyrListVal<VyrBaseUnknown_var>;
