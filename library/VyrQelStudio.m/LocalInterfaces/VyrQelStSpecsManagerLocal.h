// Helpers shared by the sources of the specs manager: a spec in a list, a persistent spec, the trace
// lines, the studio's subset manager, the debugger's stop and the mesh method recorded per domain.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelDebugger.h"
#include "VyrQelList.h"
#include "VyrQelStudioSubsetManager.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

namespace VyrQelStSpecsManagerLocal
{
inline bool Contains(const VyrQelList<VyrIQelStSpec>& list, const VyrIQelStSpec* spec)
{
  for (VyrIQelStSpec* item : list)
    if (item == spec)
      return true;
  return false;
}

inline bool IsPersistent(VyrIQelStSpec* spec)
{
  return spec->GetPerpetuity() != 0;
}

template <class... Args>
void Printf(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Print)
    VyrQelTraceServices::_Print->TraPrint(format, args...);
}

template <class... Args>
void Perfo(const char* format, Args... args)
{
  if (VyrQelTraceServices::_Perfo)
    VyrQelTraceServices::_Perfo->TraPrint(format, args...);
}

inline VyrQelStudioSubsetManager* SubsetManager(VyrIQelStudio* studio)
{
  VyrBaseUnknown* manager = studio->GetSubsetManager();
  return manager ? dynamic_cast<VyrQelStudioSubsetManager*>(manager->GetImpl()) : nullptr;
}

// Whether the debugger's options ask to stop.
inline bool StopRequested(VyrQelDebugger* debugger)
{
  VyrQelDebugOptions options;
  debugger->GetState(options);
  return options.StopRequested != 0;
}

inline void RecordMethod(VyrIQelStudio* studio, VyrIQelStSpec* spec, VyrIQelStPartition* partition)
{
  VyrString method;
  spec->GetMeshMethod(method);
  studio->AddDomainInfo(partition, method);
}
}  // namespace VyrQelStSpecsManagerLocal
