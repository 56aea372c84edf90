#include "VyrEQelPHMStructureTechStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelPHMStructureTechStSpec, VyrQelPHMMeshTechStSpec, "VyrQelStudioPHMStructureTechSpec");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelPHMStructureTechStSpec);

VyrEQelPHMStructureTechStSpec::VyrEQelPHMStructureTechStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelPHMStructureTechStSpec");
}

VyrEQelPHMStructureTechStSpec::~VyrEQelPHMStructureTechStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelPHMStructureTechStSpec");
}

HRESULT VyrEQelPHMStructureTechStSpec::UpdateMesh(VyrIQelStPartition*)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrEQelPHMStructureTechStSpec::ComputeState(VyrQelStSpecState&)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

HRESULT VyrEQelPHMStructureTechStSpec::ComputeMeshState(VyrQelStMeshState&)
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}

bool VyrEQelPHMStructureTechStSpec::MustEmptyPartition(VyrIQelStPartition*)
{
  VYR_NOT_YET("partition hex: user technique specifications");
  return false;
}

HRESULT VyrEQelPHMStructureTechStSpec::ApplyTechnique()
{
  return VYR_NOT_YET("partition hex: user technique specifications");
}
