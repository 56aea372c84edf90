/*
 * Registers the recording visualisation for the debug interface that it implements.
 */
#include "RecordingVisu.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_CLASS(VyrTestRecordingVisu, VyrIQelTopologyVisuDebug);
VYR_REGISTER_BOA(VyrIQelTopologyVisuDebug, VyrTestRecordingVisu);
