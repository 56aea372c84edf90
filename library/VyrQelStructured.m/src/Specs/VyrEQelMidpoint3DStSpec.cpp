#include "VyrEQelMidpoint3DStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"
#include "VyrQelStStructuredGrid3D.h"

VYR_DEFINE_EXTENSION(VyrEQelMidpoint3DStSpec, VyrQelStructured3DStSpec, "VyrQelMidpoint3DSpecObj");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelMidpoint3DStSpec);

VyrEQelMidpoint3DStSpec::VyrEQelMidpoint3DStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelMidpoint3DStSpec");
}

VyrEQelMidpoint3DStSpec::~VyrEQelMidpoint3DStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelMidpoint3DStSpec");
}

HRESULT VyrEQelMidpoint3DStSpec::ComputeState(VyrQelStSpecState&)
{
  return VYR_NOT_YET("structured specifications: midpoint sides");
}

HRESULT VyrEQelMidpoint3DStSpec::ResetComputation()
{
  return VYR_NOT_YET("structured specifications: midpoint sides");
}

HRESULT VyrEQelMidpoint3DStSpec::MeshSides()
{
  return VYR_NOT_YET("structured specifications: midpoint sides");
}

HRESULT VyrEQelMidpoint3DStSpec::BuildVolumeNodes()
{
  return VYR_NOT_YET("structured specifications: midpoint sides");
}

HRESULT VyrEQelMidpoint3DStSpec::CreateVolumeElements()
{
  return VYR_NOT_YET("structured specifications: midpoint sides");
}

HRESULT VyrEQelMidpoint3DStSpec::ComputeDefaultSideOffsets()
{
  return VYR_NOT_YET("structured specifications: midpoint sides");
}

HRESULT VyrEQelMidpoint3DStSpec::MeshMidpointSides()
{
  return VYR_NOT_YET("structured specifications: midpoint sides");
}

HRESULT VyrEQelMidpoint3DStSpec::MeshMappedSides()
{
  return VYR_NOT_YET("structured specifications: midpoint sides");
}

HRESULT VyrEQelMidpoint3DStSpec::FindOppositeEdge(int, VyrIQelStPartition*, VyrIQelStPartition*&, int&)
{
  return VYR_NOT_YET("structured specifications: midpoint sides");
}

int VyrEQelMidpoint3DStSpec::GetOppositeSide(int, int)
{
  VYR_NOT_YET("structured specifications: midpoint sides");
  return 0;
}

int VyrEQelMidpoint3DStSpec::GetEdgeElementCount(int)
{
  VYR_NOT_YET("structured specifications: midpoint sides");
  return 0;
}

void VyrEQelMidpoint3DStSpec::ReleaseMidpointArrays()
{
  VYR_NOT_YET("structured specifications: midpoint sides");
}
