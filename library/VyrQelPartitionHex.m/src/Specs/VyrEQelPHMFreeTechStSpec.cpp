#include "VyrEQelPHMFreeTechStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelPHMFreeTechStSpec, VyrQelPHMMeshTechStSpec, "VyrQelStudioPHMFreeTechSpec");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelPHMFreeTechStSpec);

VyrEQelPHMFreeTechStSpec::VyrEQelPHMFreeTechStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelPHMFreeTechStSpec");
}

VyrEQelPHMFreeTechStSpec::~VyrEQelPHMFreeTechStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelPHMFreeTechStSpec");
}

HRESULT VyrEQelPHMFreeTechStSpec::UpdateMesh(VyrIQelStPartition*)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrEQelPHMFreeTechStSpec::ComputeState(VyrQelStSpecState&)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrEQelPHMFreeTechStSpec::ComputeMeshState(VyrQelStMeshState&)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

bool VyrEQelPHMFreeTechStSpec::MustEmptyPartition(VyrIQelStPartition*)
{
  VYR_NOT_YET("partition hex: user technique specifications");
  return false;
}

HRESULT VyrEQelPHMFreeTechStSpec::ApplyTechnique()
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrEQelPHMFreeTechStSpec::UpdateTopoVisualization()
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}
