/*
 * Defines the identifier under which the VyrIQelStreamParameterAccess interface is known.
 */
#include "VyrIQelStreamParameterAccess.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelStreamParameterAccess, "{7B2C4E6A-1D3F-4A58-9C0E-2F4A6B8D0C1E}");
