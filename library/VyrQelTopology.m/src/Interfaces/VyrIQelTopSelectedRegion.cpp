#include "VyrIQelTopSelectedRegion.h"

#include "VyrFillDictionary.h"
#include "VyrQelTopRegion.h"

VYR_DEFINE_INTERFACE(VyrIQelTopSelectedRegion, "{F6FA93E3-4DB6-4340-B6F2-08D1812C36B6}");

// The topology's regions answer the selection through the adapter bound to themselves.
VYR_REGISTER_TIE(VyrIQelTopSelectedRegion, VyrQelTopRegion);
