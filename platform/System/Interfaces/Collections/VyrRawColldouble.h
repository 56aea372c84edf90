// One-based growable array of doubles.
#pragma once

#include "VyrRawColl.h"

using VyrRawColldouble = VyrRawColl<double>;
