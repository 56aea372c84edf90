/*
 * Ties the interface name VyrIQelAdvancedMesher to its identifier string through
 * VYR_DEFINE_INTERFACE.
 */
#include "VyrIQelAdvancedMesher.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelAdvancedMesher, "{7DBF721F-3289-41F5-9D18-D0BB90B89C08}");
