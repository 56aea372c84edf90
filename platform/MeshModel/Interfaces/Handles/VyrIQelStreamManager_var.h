// The handle on a `VyrIQelStreamManager`.
#pragma once

#include "VyrHandle.h"
#include "VyrIQelStreamManager.h"

using VyrIQelStreamManager_var = VyrHandle<VyrIQelStreamManager>;
