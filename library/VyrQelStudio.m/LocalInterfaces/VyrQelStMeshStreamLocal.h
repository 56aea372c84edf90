// Helpers shared by the sources of the mesh stream: the node tags of a frozen face, the trace, and
// the implementation and the mesh domain of a partition.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstdint>

namespace VyrQelStMeshStreamLocal
{
// The node tags of one frozen face.
constexpr std::uint32_t kFaceTags = 4;

inline VyrTrace* Print() { return VyrQelTraceServices::_Print; }

inline VyrQelExtIStPartition* Ext(VyrIQelStPartition* partition)
{
  return partition ? dynamic_cast<VyrQelExtIStPartition*>(partition->GetImpl()) : nullptr;
}

inline VyrQelMeshDomain* DomainOf(VyrIQelStPartition* partition)
{
  auto* domain = partition ? static_cast<VyrQelMeshDomain*>(partition->GetExported()) : nullptr;
  return domain && domain->IsAlive() ? domain : nullptr;
}
}  // namespace VyrQelStMeshStreamLocal
