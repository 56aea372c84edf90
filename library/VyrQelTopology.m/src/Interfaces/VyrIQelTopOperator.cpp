/*
 * Defines the identifier of VyrIQelTopOperator and ties no class to it.
 */
#include "VyrIQelTopOperator.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelTopOperator, "{F569E7C6-7047-4295-BFFF-16D1E7A2A87D}");
