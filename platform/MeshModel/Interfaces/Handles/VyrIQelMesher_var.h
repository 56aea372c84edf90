// The handle on a `VyrIQelMesher`.
#pragma once

#include "VyrHandle.h"
#include "VyrIQelMesher.h"

using VyrIQelMesher_var = VyrHandle<VyrIQelMesher>;
