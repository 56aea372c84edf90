// The handle on a `VyrIQelFullAssociativity`.
#pragma once

#include "VyrHandle.h"
#include "VyrIQelFullAssociativity.h"

using VyrIQelFullAssociativity_var = VyrHandle<VyrIQelFullAssociativity>;
