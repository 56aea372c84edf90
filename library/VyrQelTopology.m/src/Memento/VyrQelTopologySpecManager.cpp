#include "VyrQelTopologySpecManager.h"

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

VyrQelTopologySpecManager::VyrQelTopologySpecManager() { VYR_NOT_YET("undo of topology edits"); }

VyrQelTopologySpecManager::~VyrQelTopologySpecManager() = default;

HRESULT VyrQelTopologySpecManager::Initialize(VyrQelTopManager*)
{
  return VYR_NOT_YET("undo of topology edits");
}

HRESULT VyrQelTopologySpecManager::Register(VyrIQelTopologySpecification*, unsigned char)
{
  return VYR_NOT_YET("undo of topology edits");
}

HRESULT VyrQelTopologySpecManager::UnRegister(VyrIQelTopologySpecification*, unsigned char)
{
  return VYR_NOT_YET("undo of topology edits");
}

void VyrQelTopologySpecManager::GetListOfSpec(VyrQelList<VyrIQelTopologySpecification>&) const
{
  VYR_NOT_YET("undo of topology edits");
}

HRESULT VyrQelTopologySpecManager::Update(int) { return VYR_NOT_YET("undo of topology edits"); }
