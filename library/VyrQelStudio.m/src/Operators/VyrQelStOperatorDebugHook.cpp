/*
 * Reports a named step to the studio's debugger, if there is one, and lets it stop the operation:
 * a bounding box is computed on request before the notification, and a stop request found
 * afterwards becomes E_FAIL.
 */
#include "VyrQelStOperatorDebugHook.h"

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelDebugEvent.h"
#include "VyrQelDebugger.h"

namespace
{
constexpr int kExecutedKind = 5;
}

HRESULT VyrQelStNotifyDebugger(VyrIQelStudio* studio, VyrIQelStPartition* partition, const char* step)
{
  VyrQelDebugger* debugger = studio ? studio->GetDebugger() : nullptr;
  if (!debugger)
    return S_OK;
  VyrQelDebugEvent record;
  debugger->Poll(record);
  if (record.BoxRequest && partition)
    partition->ComputeBox(record.Box1);
  record.Kind = kExecutedKind;
  record.Name = step;
  record.Tag = partition ? partition->GetTag() : 0;
  debugger->Notify(record);
  debugger->Poll(record);
  return record.StopRequest ? E_FAIL : S_OK;
}
