// The meta-objects of the studio's component classes whose other sources are not all written yet.
#include "VyrFillDictionary.h"
#include "VyrQelExtIStPartition0D.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStPartition2D.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelStCaptureSpecManager.h"
#include "VyrQelStFilletSpecManager.h"
#include "VyrQelStModifNotification.h"
#include "VyrQelStSpecAttribute.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelStudioOfMesh.h"

// Registers twelve classes, each with the parent it is declared under, at one macro line per
// class. The four partitions, one for each dimension from 0 to 3, share the parent
// VyrQelExtIStPartition, while four managers sit directly under VyrBaseUnknown. None of the twelve
// is the parent of another, so no line here builds on one above it.
VYR_DEFINE_CLASS(VyrQelExtIStPartition0D, VyrQelExtIStPartition);
VYR_DEFINE_CLASS(VyrQelExtIStPartition1D, VyrQelExtIStPartition);
VYR_DEFINE_CLASS(VyrQelExtIStPartition2D, VyrQelExtIStPartition);
VYR_DEFINE_CLASS(VyrQelExtIStPartition3D, VyrQelExtIStPartition);
VYR_DEFINE_CLASS(VyrQelExtIStSpec, VyrIQelStSpec);
VYR_DEFINE_CLASS(VyrQelStCaptureSpecManager, VyrBaseUnknown);
VYR_DEFINE_CLASS(VyrQelStFilletSpecManager, VyrBaseUnknown);
VYR_DEFINE_CLASS(VyrQelStModifNotification, VyrNotification);
VYR_DEFINE_CLASS(VyrQelStSpecAttribute, VyrQelAttribute);
VYR_DEFINE_CLASS(VyrQelStSpecsManager, VyrBaseUnknown);
VYR_DEFINE_CLASS(VyrQelStudioSubsetManager, VyrBaseUnknown);
VYR_DEFINE_CLASS(VyrQelStudioOfMesh, VyrQelStudioBase);
