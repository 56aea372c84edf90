// The laminate: filling, queries, the links to the studio, the preparation of a generation and the
// drop-off solids. The inflation order lies in VyrQelCHMStackingMgrOrder.cpp.
#include "VyrQelCHMStackingMgr.h"

#include "VyrQelCHMElemStack.h"
#include "VyrQelCHMPlyData.h"

VyrQelCHMStackingMgr::VyrQelCHMStackingMgr() = default;

VyrQelCHMStackingMgr::~VyrQelCHMStackingMgr() = default;

HRESULT VyrQelCHMStackingMgr::CreatePly(const VyrUnicodeString&, const void*, double, std::uint8_t, std::uint8_t)
{
  return VYR_NOT_YET("layers: the creation of a ply");
}

HRESULT VyrQelCHMStackingMgr::CreateElemStack(VyrQelElement*, const int*, int, const double*, std::uint8_t)
{
  return VYR_NOT_YET("layers: the creation of a stack");
}

void VyrQelCHMStackingMgr::SetNumPlies(int count) { _plies.reserve(count > 0 ? static_cast<std::size_t>(count) : 0); }

void VyrQelCHMStackingMgr::SetNumElemStacks(int count)
{
  _stacks.reserve(count > 0 ? 2 * static_cast<std::size_t>(count) : 0);
}

VyrQelCHMPlyData* VyrQelCHMStackingMgr::GetPly(int) const { return nullptr; }
VyrQelCHMElemStack* VyrQelCHMStackingMgr::GetStack(int) const { return nullptr; }
VyrQelCHMPlyData* VyrQelCHMStackingMgr::GetPly(const VyrUnicodeString&) const { return nullptr; }
int VyrQelCHMStackingMgr::GetPlyIndex(const VyrUnicodeString&) const { return -1; }
int VyrQelCHMStackingMgr::GetPlyIndex(const void*) const { return -1; }
std::uint8_t VyrQelCHMStackingMgr::GetPlyDrapingOrientation(int) const { return 0; }

HRESULT VyrQelCHMStackingMgr::SetStudioFaces(VyrQelStudioOfMesh*) { return VYR_NOT_YET("layers: the stacks' faces"); }

HRESULT VyrQelCHMStackingMgr::GetActiveQelElements(VyrQelHashPTab&) const
{
  return VYR_NOT_YET("layers: the stacked elements");
}

void VyrQelCHMStackingMgr::SetActivePlies() { VYR_NOT_YET("layers: the active plies"); }
void VyrQelCHMStackingMgr::BuildPlyDependencies() { VYR_NOT_YET("layers: the ply dependencies"); }
HRESULT VyrQelCHMStackingMgr::IdentifyTopBottomPlies() { return VYR_NOT_YET("layers: the plies of each side"); }
void VyrQelCHMStackingMgr::InitializeDropOffSolidElements(int) { VYR_NOT_YET("layers: the drop-off sets"); }
HRESULT VyrQelCHMStackingMgr::AppendDropOffElement(VyrQelStObject*) { return VYR_NOT_YET("layers: a drop-off solid"); }

HRESULT VyrQelCHMStackingMgr::AppendFirstLayerDropOffElement(VyrQelStObject*)
{
  return VYR_NOT_YET("layers: a first-layer drop-off solid");
}

HRESULT VyrQelCHMStackingMgr::RemoveExteriorLayerDropOffElements(VyrQelHashPTab&, VyrQelHashPTab&)
{
  return VYR_NOT_YET("layers: the removal of a drop-off layer");
}

HRESULT VyrQelCHMStackingMgr::RemoveExteriorDropOffElements() { return VYR_NOT_YET("layers: the exterior drop-offs"); }

HRESULT VyrQelCHMStackingMgr::AppendToSide(std::vector<VyrQelCHMPlyData*>&, VyrQelCHMPlyData*)
{
  return VYR_NOT_YET("layers: the side lists");
}
