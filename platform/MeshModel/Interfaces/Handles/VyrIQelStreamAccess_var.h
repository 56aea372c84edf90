// The handle on a `VyrIQelStreamAccess`.
#pragma once

#include "VyrHandle.h"
#include "VyrIQelStreamAccess.h"

using VyrIQelStreamAccess_var = VyrHandle<VyrIQelStreamAccess>;
