// One-based list of pointers to transformations (not owned).
#pragma once

#include "VyrListPtr.h"

class VyrMathTransformation;
using VyrListPtrVyrMathTransformation = VyrListPtr<VyrMathTransformation>;
