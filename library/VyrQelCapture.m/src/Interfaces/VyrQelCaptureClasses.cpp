// The meta-objects of the capture module's component classes.
#include "VyrFillDictionary.h"
#include "VyrQelStCaptures.h"

VYR_DEFINE_CLASS(VyrQelStCaptures, VyrBaseUnknown);
