// One-based list of strings.
#pragma once

#include "VyrListVal.h"
#include "VyrUnicodeString.h"

using VyrListValVyrUnicodeString = VyrListVal<VyrUnicodeString>;
