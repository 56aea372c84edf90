// The handle on a `VyrIQelStreamComponent`.
#pragma once

#include "VyrHandle.h"
#include "VyrIQelStreamComponent.h"

using VyrIQelStreamComponent_var = VyrHandle<VyrIQelStreamComponent>;
