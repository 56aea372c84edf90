// The meta-objects of the capture module's component classes.
#include "VyrEQelStCaptureSpec.h"
#include "VyrFillDictionary.h"
#include "VyrQelStCaptures.h"

VYR_DEFINE_CLASS(VyrEQelStCaptureSpec, VyrQelExtIStSpec);
VYR_DEFINE_CLASS(VyrQelStCaptures, VyrBaseUnknown);
