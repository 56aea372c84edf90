#include "VyrIQelTopSelectedDomain.h"

#include "VyrFillDictionary.h"
#include "VyrQelTopDomain.h"

VYR_DEFINE_INTERFACE(VyrIQelTopSelectedDomain, "{00C9C4EA-722F-4624-88C8-EE4828493F2D}");

// The topology's domains answer the selection through the adapter bound to themselves.
VYR_REGISTER_TIE(VyrIQelTopSelectedDomain, VyrQelTopDomain);
