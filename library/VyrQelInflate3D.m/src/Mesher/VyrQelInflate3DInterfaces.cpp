// The interfaces that the inflation mesher declares.
#include "VyrFillDictionary.h"
#include "VyrIQelInflate3DElementMap.h"

VYR_DEFINE_INTERFACE(VyrIQelInflate3DElementMap, "{E39CD921-2CFC-47E9-A1EB-2FD06766D26D}");
