/*
 * Defines the size map interface and ties it to its identifier.
 */
#include "VyrIQelSizeMap.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelSizeMap, "{CB29DD12-D23E-464C-993E-F1DA32458865}");
