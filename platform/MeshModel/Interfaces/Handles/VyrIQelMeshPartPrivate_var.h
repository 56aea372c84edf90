// The handle on a `VyrIQelMeshPartPrivate`.
#pragma once

#include "VyrHandle.h"
#include "VyrIQelMeshPartPrivate.h"

using VyrIQelMeshPartPrivate_var = VyrHandle<VyrIQelMeshPartPrivate>;
