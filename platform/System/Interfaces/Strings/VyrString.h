// The plain string of the code: the same UTF-8 string as VyrUnicodeString.
#pragma once

#include "VyrUnicodeString.h"

using VyrString = VyrUnicodeString;
