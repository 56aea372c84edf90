// Helpers shared by the sources of the topology's partition manager: the status bits it reads, the
// log and trace lines, and the topology component the extension lives on.
#pragma once

#include "VyrIQelTopology.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"

namespace VyrEQelTopologyPartitionManagerLocal
{
constexpr int kActive = 0x1;
constexpr int kExternal = 0x2;
constexpr int kActiveExternal = kActive | kExternal;

inline HRESULT Log(const char* text, HRESULT hr = E_FAIL)
{
  return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, hr);
}

inline void Trace(const char* format, unsigned value)
{
  if (VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive())
    VyrQelTraceServices::_Print->TraPrint(format, value);
}

inline bool IsActiveExternal(const VyrQelTopologicalObject* object)
{
  return (object->GetStatus() & kActiveExternal) == kActiveExternal;
}

inline bool IsActive(const VyrQelTopologicalObject* object) { return (object->GetStatus() & kActive) != 0; }

// The topology component that the extension lives on, with a reference, or null.
inline VyrIQelTopology* QueryTopology(VyrBaseUnknown* self)
{
  VyrIQelTopology* topology = nullptr;
  if (FAILED(self->QueryInterface(IID_VyrIQelTopology, reinterpret_cast<void**>(&topology))))
    return nullptr;
  return topology;
}
}  // namespace VyrEQelTopologyPartitionManagerLocal
