// The interfaces that the sweep 3D meshing declares.
#include "VyrFillDictionary.h"
#include "VyrIQelSweep3DCapture.h"
#include "VyrIQelSweep3DServices.h"

VYR_DEFINE_INTERFACE(VyrIQelSweep3DCapture, "{D59B9ECF-2A2E-4755-BAA3-07D7978EBCC8}");
VYR_DEFINE_INTERFACE(VyrIQelSweep3DServices, "{F78ECA8E-6D89-4D98-9E80-04D718710292}");
