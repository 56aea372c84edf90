// The meta-object of the notifications.
#include "VyrNotification.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_CLASS(VyrNotification, VyrBaseUnknown);
