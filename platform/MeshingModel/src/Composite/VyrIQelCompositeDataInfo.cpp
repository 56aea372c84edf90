/*
 * Gives the composite data info interface its identifier, defined in this one place.
 */
#include "VyrIQelCompositeDataInfo.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelCompositeDataInfo, "{8B3E27D4-61C9-4F05-9A2E-D47C1B96E350}");
