#include "VyrQelPHMMeshTechStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_CLASS(VyrQelPHMMeshTechStSpec, VyrQelExtIStSpec);

VyrQelPHMMeshTechStSpec::VyrQelPHMMeshTechStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelPHMMeshTechStSpec");
}

VyrQelPHMMeshTechStSpec::~VyrQelPHMMeshTechStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelPHMMeshTechStSpec");
}

HRESULT VyrQelPHMMeshTechStSpec::ComputeMeshCondition(VyrIQelStPartition*, VyrQelStSpecCondition&)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrQelPHMMeshTechStSpec::Remove()
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrQelPHMMeshTechStSpec::UpdateTopoVisualization()
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrQelPHMMeshTechStSpec::PostRedo(VyrIQelStudio*)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

bool VyrQelPHMMeshTechStSpec::MustEmptyPartition(VyrIQelStPartition*)
{
  VYR_NOT_YET("partition hex: user technique specifications");
  return false;
}

HRESULT VyrQelPHMMeshTechStSpec::ApplyTechnique()
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrQelPHMMeshTechStSpec::GetRegions(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrQelPHMMeshTechStSpec::GetObjectsOfAttribute(VyrIQelLocalSpecification*, const VyrUnicodeString&, VyrQelListOfTopologicalObject&, int)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrQelPHMMeshTechStSpec::RemoveRegions(VyrQelListOfTopologicalObject&)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrQelPHMMeshTechStSpec::InvalidateIncompatibleEdges(VyrQelMsbMeshabilityMgr*)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}
