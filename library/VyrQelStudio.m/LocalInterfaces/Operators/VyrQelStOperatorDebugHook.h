// What every local operator tells the studio's debugger after it executed: the step's name, the
// partition's tag and, when the debugger asks, the partition's box. E_FAIL when the debugger asks
// the operation to stop (the change stays made); S_OK otherwise, also without debugger.
#pragma once

#include "VyrResult.h"

class VyrIQelStPartition;
class VyrIQelStudio;

HRESULT VyrQelStNotifyDebugger(VyrIQelStudio* studio, VyrIQelStPartition* partition, const char* step);
