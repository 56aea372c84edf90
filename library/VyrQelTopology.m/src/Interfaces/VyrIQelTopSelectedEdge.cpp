#include "VyrIQelTopSelectedEdge.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelTopSelectedEdge, "{3808B7F6-4DEC-4A60-9290-CA9E3711CFCE}");
