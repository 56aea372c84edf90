#include "VyrIQelTopSelectedEdge.h"

#include "VyrFillDictionary.h"
#include "VyrQelTopEdge.h"

VYR_DEFINE_INTERFACE(VyrIQelTopSelectedEdge, "{3808B7F6-4DEC-4A60-9290-CA9E3711CFCE}");

// The topology's edges answer the selection through the adapter bound to themselves.
VYR_REGISTER_TIE(VyrIQelTopSelectedEdge, VyrQelTopEdge);
