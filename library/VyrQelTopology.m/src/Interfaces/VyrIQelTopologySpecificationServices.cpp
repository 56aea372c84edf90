/*
 * Defines the identifier of VyrIQelTopologySpecificationServices and ties no class to it.
 */
#include "VyrIQelTopologySpecificationServices.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelTopologySpecificationServices, "{B10B6344-C696-4679-A10E-6751D6CE92C1}");
