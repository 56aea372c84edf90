// One-based list of vectors.
#pragma once

#include "VyrRawColl.h"

class VyrMathVector;
using VyrListValVyrMathVector = VyrListVal<VyrMathVector>;
