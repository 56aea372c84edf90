/*
 * Defines the identifier under which the VyrIQelRulesAccess interface is known.
 */
#include "VyrIQelRulesAccess.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelRulesAccess, "{C1D2E3F4-A5B6-4C7D-8E9F-0A1B2C3D4E5F}");
