// One-based growable array of untyped pointers (not owned).
#pragma once

#include "VyrRawColl.h"

using VyrRawCollPV = VyrRawColl<void*>;
