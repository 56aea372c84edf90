// The handle on a `VyrIQelMeshManager`.
#pragma once

#include "VyrHandle.h"
#include "VyrIQelMeshManager.h"

using VyrIQelMeshManager_var = VyrHandle<VyrIQelMeshManager>;
