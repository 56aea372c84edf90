// The handle on a `VyrIQelTie`.
#pragma once

#include "VyrHandle.h"
#include "VyrIQelTie.h"

using VyrIQelTie_var = VyrHandle<VyrIQelTie>;
