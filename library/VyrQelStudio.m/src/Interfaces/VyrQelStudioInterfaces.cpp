// The identifiers and meta-objects of the studio's interfaces; those that the topology asks for are
// declared below it, in VyrQelTopStudioInterfaces.cpp.
#include "VyrFillDictionary.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelOptimizeConstraints.h"
#include "VyrIQelSizeMapManager.h"
#include "VyrIQelStSeamWeldSpecServices.h"
#include "VyrIQelStudioSpecVisuManager.h"
#include "VyrIQelStudioSupportManager.h"
#include "VyrQelStVisu.h"

VYR_DEFINE_INTERFACE(VyrIQelStudioSupportManager, "{2E7CAEAA-CDCC-4F16-9F92-75581DEE31F5}");
VYR_DEFINE_INTERFACE(VyrIQelStSeamWeldSpecServices, "{BB76F7B1-26D2-4C40-9037-2E9F825364BE}");
VYR_DEFINE_INTERFACE(VyrIQelFeatureRecognitionServices, "{75FD2BAB-F975-481C-AD7E-9C73F1DE44BB}");
VYR_DEFINE_INTERFACE(VyrIQelOptimizeConstraints, "{1E0EB865-47B3-422B-BFF8-8EF816FAB451}");
VYR_DEFINE_INTERFACE(VyrIQelSizeMapManager, "{0C1A4560-BB61-4117-9B3B-ABA0373DEFF6}");
VYR_DEFINE_INTERFACE(VyrIQelStudioSpecVisuManager, "{BAFD8F7A-185C-469B-9E0A-66BF8490048F}");
VYR_DEFINE_INTERFACE(VyrQelStVisu, "{6A1F0C52-3B7E-4D21-9C84-2E5B1D7F0A39}");
