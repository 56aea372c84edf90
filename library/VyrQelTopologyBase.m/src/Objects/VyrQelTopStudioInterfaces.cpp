// The identifiers and meta-objects of the studio's interfaces that the topology asks for: the studio,
// its partitions, their specs and the partition manager. They are declared below the topology, which
// calls them, and implemented and registered by the studio.
#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStPartitionManager.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"

VYR_DEFINE_INTERFACE(VyrIQelStudio, "{C5E7573E-4E38-4597-BCB0-3DB848994425}");
VYR_DEFINE_INTERFACE(VyrIQelStPartition, "{1189A2EC-1BA6-4C3D-9F75-E3DB3248A9FF}");
VYR_DEFINE_INTERFACE(VyrIQelStSpec, "{047F1302-66A4-4C59-B361-FBEED57FAE91}");
VYR_DEFINE_INTERFACE(VyrIQelStPartitionManager, "{C98107EB-E2CE-43F9-91EF-14A7C0DF5719}");
