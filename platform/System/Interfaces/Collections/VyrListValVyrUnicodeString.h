// One-based list of strings.
#pragma once

#include "VyrRawColl.h"
#include "VyrUnicodeString.h"

using VyrListValVyrUnicodeString = VyrListVal<VyrUnicodeString>;
