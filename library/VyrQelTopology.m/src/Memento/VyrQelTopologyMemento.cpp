#include "VyrQelTopologyMemento.h"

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

VyrQelTopologyMemento::VyrQelTopologyMemento(VyrBaseUnknown* owner, VyrQelTopManager* manager)
    : VyrQelMemento(owner)
{
  _Manager = manager;
  VYR_NOT_YET("undo of topology edits");
}

VyrQelTopologyMemento::~VyrQelTopologyMemento() = default;

HRESULT VyrQelTopologyMemento::Undo() { return VYR_NOT_YET("undo of topology edits"); }

HRESULT VyrQelTopologyMemento::Redo() { return VYR_NOT_YET("undo of topology edits"); }

HRESULT VyrQelTopologyMemento::Compact() { return VYR_NOT_YET("undo of topology edits"); }

HRESULT VyrQelTopologyMemento::RegisterObjectCreation(VyrQelTopologicalObject*)
{
  return VYR_NOT_YET("undo of topology edits");
}

HRESULT VyrQelTopologyMemento::RegisterObjectModification(VyrQelTopologicalObject*, std::int32_t)
{
  return VYR_NOT_YET("undo of topology edits");
}

HRESULT VyrQelTopologyMemento::RegisterObjectDeletion(VyrQelTopologicalObject*, unsigned char&)
{
  return VYR_NOT_YET("undo of topology edits");
}

HRESULT VyrQelTopologyMemento::SaveDomainRegions(VyrQelTopDomain*)
{
  return VYR_NOT_YET("undo of topology edits");
}

HRESULT VyrQelTopologyMemento::RegisterStream(VyrQelTopOperStream*, VyrQelTopOperStream*, std::uint32_t)
{
  return VYR_NOT_YET("undo of topology edits");
}

HRESULT VyrQelTopologyMemento::RegisterStreamNumber(std::uint32_t)
{
  return VYR_NOT_YET("undo of topology edits");
}

HRESULT VyrQelTopologyMemento::RegisterSpecification(VyrIQelTopologySpecification*)
{
  return VYR_NOT_YET("undo of topology edits");
}

HRESULT VyrQelTopologyMemento::UnRegisterSpecification(VyrIQelTopologySpecification*)
{
  return VYR_NOT_YET("undo of topology edits");
}

HRESULT VyrQelTopologyMemento::SetPHMMeshabilityTags(const VyrRawCollint&, const VyrRawCollint&,
                                                     const VyrRawCollint&, const VyrRawCollint&)
{
  return VYR_NOT_YET("undo of topology edits");
}

VyrQelMemento* VyrQelTopologyMemento::BuildNewMemento(VyrBaseUnknown*)
{
  VYR_NOT_YET("undo of topology edits");
  return nullptr;
}

HRESULT VyrQelTopologyMemento::MarkTransactionObjects() { return VYR_NOT_YET("undo of topology edits"); }

HRESULT VyrQelTopologyMemento::InvalidateIncompatibleInterfaceEdges()
{
  return VYR_NOT_YET("undo of topology edits");
}

HRESULT VyrQelTopologyMemento::SwapModifiedStatus() { return VYR_NOT_YET("undo of topology edits"); }

HRESULT VyrQelTopologyMemento::ApplySpecifications(bool) { return VYR_NOT_YET("undo of topology edits"); }

HRESULT VyrQelTopologyMemento::UpdatePHMMeshabilityFromTags(const VyrRawCollint&, const VyrRawCollint&)
{
  return VYR_NOT_YET("undo of topology edits");
}

HRESULT VyrQelTopologyMemento::UpdateMeshabilityOfRegions() { return VYR_NOT_YET("undo of topology edits"); }

void VyrQelTopologyMemento::ReleaseLists() { VYR_NOT_YET("undo of topology edits"); }
