/*
 * Ties the interface name VyrIQelAdvancedMesherErrorsManager to its identifier string through
 * VYR_DEFINE_INTERFACE.
 */
#include "VyrIQelAdvancedMesherErrorsManager.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelAdvancedMesherErrorsManager, "{5366571D-9E4D-4489-9AE1-7AC46E1B59D4}");
