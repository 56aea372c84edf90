// The handle on a `VyrIQelAssociativityPrivate`.
#pragma once

#include "VyrHandle.h"
#include "VyrIQelAssociativityPrivate.h"

using VyrIQelAssociativityPrivate_var = VyrHandle<VyrIQelAssociativityPrivate>;
