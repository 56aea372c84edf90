/*
 * Defines the identifier of VyrIQelVisualizeRulesApplication and ties no class to it.
 */
#include "VyrIQelVisualizeRulesApplication.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelVisualizeRulesApplication, "{614372CB-D252-43AE-B617-82CE44B61430}");
