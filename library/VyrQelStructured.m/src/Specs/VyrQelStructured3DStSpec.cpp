#include "VyrQelStructured3DStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_CLASS(VyrQelStructured3DStSpec, VyrQelExtIStSpec);

VyrQelStructured3DStSpec::VyrQelStructured3DStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelStructured3DStSpec");
}

VyrQelStructured3DStSpec::~VyrQelStructured3DStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelStructured3DStSpec");
}

HRESULT VyrQelStructured3DStSpec::UpdateMesh(VyrIQelStPartition*)
{
  return VYR_NOT_YET("structured specifications: base");
}

HRESULT VyrQelStructured3DStSpec::ComputeState(VyrQelStSpecState&)
{
  return VYR_NOT_YET("structured specifications: base");
}

HRESULT VyrQelStructured3DStSpec::ResetComputation()
{
  return VYR_NOT_YET("structured specifications: base");
}

HRESULT VyrQelStructured3DStSpec::CollectPartitions()
{
  return VYR_NOT_YET("structured specifications: base");
}

HRESULT VyrQelStructured3DStSpec::MarkSideNodes()
{
  return VYR_NOT_YET("structured specifications: base");
}

HRESULT VyrQelStructured3DStSpec::ClearSideNodeMarks()
{
  return VYR_NOT_YET("structured specifications: base");
}

void VyrQelStructured3DStSpec::FreezeSideEdges(VyrQelStListOfPartitions&)
{
  VYR_NOT_YET("structured specifications: base");
}

void VyrQelStructured3DStSpec::UnfreezePartitions(VyrQelStListOfPartitions&)
{
  VYR_NOT_YET("structured specifications: base");
}

void VyrQelStructured3DStSpec::ReleaseArrays()
{
  VYR_NOT_YET("structured specifications: base");
}
