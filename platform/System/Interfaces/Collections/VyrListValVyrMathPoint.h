// One-based list of points.
#pragma once

#include "VyrListVal.h"

class VyrMathPoint;
using VyrListValVyrMathPoint = VyrListVal<VyrMathPoint>;
