/*
 * Defines the identifier of VyrIQelTopologyCheckQuality and ties no class to it.
 */
#include "VyrIQelTopologyCheckQuality.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelTopologyCheckQuality, "{10A8001C-CE0E-49B7-B25F-51E03651FE07}");
