// The identifiers and meta-objects of the interfaces between the studio and the topology: the studio,
// its partitions, their specs and the partition manager, which the topology calls and the studio
// implements; the feature-recognition services and the post-mesh constraint work, which the studio
// calls and the topology implements. They are declared below both.
#include "VyrFillDictionary.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelOptimizeConstraints.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"

VYR_DEFINE_INTERFACE(VyrIQelStudio, "{C5E7573E-4E38-4597-BCB0-3DB848994425}");
VYR_DEFINE_INTERFACE(VyrIQelStPartition, "{1189A2EC-1BA6-4C3D-9F75-E3DB3248A9FF}");
VYR_DEFINE_INTERFACE(VyrIQelStSpec, "{047F1302-66A4-4C59-B361-FBEED57FAE91}");
VYR_DEFINE_INTERFACE(VyrIQelStPartitionManager, "{C98107EB-E2CE-43F9-91EF-14A7C0DF5719}");
VYR_DEFINE_INTERFACE(VyrIQelFeatureRecognitionServices, "{75FD2BAB-F975-481C-AD7E-9C73F1DE44BB}");
VYR_DEFINE_INTERFACE(VyrIQelOptimizeConstraints, "{1E0EB865-47B3-422B-BFF8-8EF816FAB451}");
