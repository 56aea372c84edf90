/*
 * Defines the identifier of VyrIQelTopologyConnectionServices and ties no class to it.
 */
#include "VyrIQelTopologyConnectionServices.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelTopologyConnectionServices, "{9906606D-A264-49E2-A7A0-97936F48A5CD}");
