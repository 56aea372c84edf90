// One-based growable array of integers.
#pragma once

#include "VyrRawColl.h"

using VyrRawCollint = VyrRawColl<int>;
