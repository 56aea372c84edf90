// The identifier of the parameter write access.
#include "VyrFillDictionary.h"
#include "VyrIQelParameterWriteAccess.h"

VYR_DEFINE_INTERFACE(VyrIQelParameterWriteAccess, "{E7C30B5D-94A2-4F1E-B86D-2A0F71C9D354}");
