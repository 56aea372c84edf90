// The handle on a `VyrIQelAssociativity`.
#pragma once

#include "VyrHandle.h"
#include "VyrIQelAssociativity.h"

using VyrIQelAssociativity_var = VyrHandle<VyrIQelAssociativity>;
