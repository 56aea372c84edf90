#include "VyrQelTopologyStreamResult.h"

#include "VyrMarshal.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopBodyTable.h"
#include "VyrQelTopPositionOnEdge.h"
#include "VyrQelTopologyStreamResult.h"
#include "VyrResult.h"

#include <memory>

// Not built yet: each operation logs that it is missing and answers a failure or nothing found.

VyrQelTopologyStreamResult::VyrQelTopologyStreamResult(VyrQelTopManager*)
{
  VYR_NOT_YET("undo of topology edits");
}

VyrQelTopologyStreamResult::~VyrQelTopologyStreamResult() = default;

HRESULT VyrQelTopologyStreamResult::Add(VyrQelTopObjectStreamtData*)
{
  return VYR_NOT_YET("undo of topology edits");
}

void VyrQelTopologyStreamResult::Reset() { VYR_NOT_YET("undo of topology edits"); }

HRESULT VyrQelTopologyStreamResult::UpdateMap() { return VYR_NOT_YET("undo of topology edits"); }

std::uint32_t VyrQelTopologyStreamResult::GetNewTag(std::uint32_t) const
{
  VYR_NOT_YET("undo of topology edits");
  return std::uint32_t{};
}

void VyrQelTopologyStreamResult::SetNumberOfObjects(std::uint32_t, std::uint32_t, std::uint32_t,
                                                    std::uint32_t)
{
  VYR_NOT_YET("undo of topology edits");
}

std::uint32_t VyrQelTopologyStreamResult::GetVertex(const VyrQelTopObjectStreamtData*) const
{
  VYR_NOT_YET("undo of topology edits");
  return std::uint32_t{};
}

std::uint32_t VyrQelTopologyStreamResult::GetEdge(const VyrQelTopObjectStreamtData*) const
{
  VYR_NOT_YET("undo of topology edits");
  return std::uint32_t{};
}

std::uint32_t VyrQelTopologyStreamResult::GetDomain(const VyrQelTopObjectStreamtData*) const
{
  VYR_NOT_YET("undo of topology edits");
  return std::uint32_t{};
}

std::uint32_t VyrQelTopologyStreamResult::GetRegion(const VyrQelTopObjectStreamtData*) const
{
  VYR_NOT_YET("undo of topology edits");
  return std::uint32_t{};
}
