// One-based list of pointers to polyhedral curves (not owned).
#pragma once

#include "VyrListPtr.h"

class VyrIPolyCurve;
using VyrListPtrVyrIPolyCurve = VyrListPtr<VyrIPolyCurve>;
