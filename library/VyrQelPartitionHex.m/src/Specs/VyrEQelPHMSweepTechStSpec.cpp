#include "VyrEQelPHMSweepTechStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelPHMSweepTechStSpec, VyrQelPHMMeshTechStSpec, "VyrQelStudioPHMSweepTechSpec");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelPHMSweepTechStSpec);

VyrEQelPHMSweepTechStSpec::VyrEQelPHMSweepTechStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelPHMSweepTechStSpec");
}

VyrEQelPHMSweepTechStSpec::~VyrEQelPHMSweepTechStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelPHMSweepTechStSpec");
}

HRESULT VyrEQelPHMSweepTechStSpec::UpdateMesh(VyrIQelStPartition*)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrEQelPHMSweepTechStSpec::ComputeState(VyrQelStSpecState&)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrEQelPHMSweepTechStSpec::ComputeMeshState(VyrQelStMeshState&)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrEQelPHMSweepTechStSpec::LoadAttributes(VyrIQelLocalSpecification*)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrEQelPHMSweepTechStSpec::Remove()
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

bool VyrEQelPHMSweepTechStSpec::MustEmptyPartition(VyrIQelStPartition*)
{
  VYR_NOT_YET("partition hex: user technique specifications");
  return false;
}

HRESULT VyrEQelPHMSweepTechStSpec::ApplyTechnique()
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrEQelPHMSweepTechStSpec::UpdateTopoVisualization()
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrEQelPHMSweepTechStSpec::CompleteFromSource()
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

bool VyrEQelPHMSweepTechStSpec::ApplyPendingSwap()
{
  VYR_NOT_YET("partition hex: user technique specifications");
  return false;
}

HRESULT VyrEQelPHMSweepTechStSpec::SwapSourceTarget()
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrEQelPHMSweepTechStSpec::BuildFromSource(bool&)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrEQelPHMSweepTechStSpec::FillFromActiveSweep()
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrEQelPHMSweepTechStSpec::GetRegion(VyrQelTopRegion*&)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrEQelPHMSweepTechStSpec::GetRegionSourceTarget(VyrQelTopRegion*&, VyrQelListOfTopologicalObject&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrEQelPHMSweepTechStSpec::SetAttributeObjects(const VyrUnicodeString&, VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}
