// One-based list of points.
#pragma once

#include "VyrRawColl.h"

class VyrMathPoint;
using VyrListValVyrMathPoint = VyrListVal<VyrMathPoint>;
