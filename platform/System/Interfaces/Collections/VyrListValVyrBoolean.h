// One-based list of booleans.
#pragma once

#include "VyrBoolean.h"
#include "VyrRawColl.h"

using VyrListValVyrBoolean = VyrListVal<VyrBoolean>;
