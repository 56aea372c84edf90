/*
 * Binds the composite entry interface to an identifier of its own, different from the data info's.
 */
#include "VyrIQelCompositeEntry.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelCompositeEntry, "{2F9A64C1-0D7B-4E38-B5A1-6C83E0F4D297}");
