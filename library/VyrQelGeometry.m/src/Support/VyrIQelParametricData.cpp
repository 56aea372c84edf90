#include "VyrIQelParametricData.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelParametricData, "{3EFCBF16-68C1-45D1-85A5-787DFC36CD35}");
