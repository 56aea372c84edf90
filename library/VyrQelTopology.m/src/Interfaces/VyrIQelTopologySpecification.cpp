/*
 * Defines the identifier of VyrIQelTopologySpecification and ties no class to it.
 */
#include "VyrIQelTopologySpecification.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelTopologySpecification, "{6FC716DC-63DC-420B-BDAB-E461682D5829}");
