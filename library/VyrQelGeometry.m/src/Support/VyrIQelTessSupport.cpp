#include "VyrIQelTessSupport.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelTessSupport, "{33ED5449-FAB8-4541-B2D4-2B887CF31C29}");
