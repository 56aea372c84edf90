#include "VyrIQelTessProvider.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelTessProvider, "{E4E20C1D-FED2-444C-9D8C-429815C70A27}");
