// The identifier of the alias interface.
#include "VyrIAlias.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIAlias, "{D75EF501-9919-4743-8F67-9373531CA199}");
