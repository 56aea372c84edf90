// Studio tool functions that are declared and called but not written yet.
#include "VyrQelStTools.h"

HRESULT VyrQelStFixBadElements(VyrIQelStudio*, int) { return VYR_NOT_YET("VyrQelStFixBadElements"); }
