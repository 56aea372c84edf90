// One-based list of vectors.
#pragma once

#include "VyrListVal.h"

class VyrMathVector;
using VyrListValVyrMathVector = VyrListVal<VyrMathVector>;
