// The handle on a `VyrIQelMeshPartFactory`.
#pragma once

#include "VyrHandle.h"
#include "VyrIQelMeshPartFactory.h"

using VyrIQelMeshPartFactory_var = VyrHandle<VyrIQelMeshPartFactory>;
