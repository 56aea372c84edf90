// The handle on a `VyrIQelMesh`.
#pragma once

#include "VyrHandle.h"
#include "VyrIQelMesh.h"

using VyrIQelMesh_var = VyrHandle<VyrIQelMesh>;
