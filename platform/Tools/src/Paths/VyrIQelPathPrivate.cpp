// The identifier of the private path interface.
#include "VyrFillDictionary.h"
#include "VyrIQelPathPrivate.h"

VYR_DEFINE_INTERFACE(VyrIQelPathPrivate, "{5D81E6A3-0B47-4C92-A3F8-17E2C9D40B66}");
