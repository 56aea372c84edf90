// The handle on a `VyrIQelMeshPart`.
#pragma once

#include "VyrHandle.h"
#include "VyrIQelMeshPart.h"

using VyrIQelMeshPart_var = VyrHandle<VyrIQelMeshPart>;
