// One-based list of booleans.
#pragma once

#include "VyrBoolean.h"
#include "VyrListVal.h"

using VyrListValVyrBoolean = VyrListVal<VyrBoolean>;
