#include "VyrEQelStMidpoint2DSpec.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"
#include "VyrQelStStructuredGrid2D.h"

VYR_DEFINE_EXTENSION(VyrEQelStMidpoint2DSpec, VyrQelExtIStSpec, "VyrQelStudioMidpoint2DSpecObj");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStMidpoint2DSpec);

VyrEQelStMidpoint2DSpec::VyrEQelStMidpoint2DSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStMidpoint2DSpec");
}

VyrEQelStMidpoint2DSpec::~VyrEQelStMidpoint2DSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStMidpoint2DSpec");
}

HRESULT VyrEQelStMidpoint2DSpec::UpdateMesh(VyrIQelStPartition*)
{
  return VYR_NOT_YET("structured specifications: midpoint face");
}

HRESULT VyrEQelStMidpoint2DSpec::ResetComputation()
{
  return VYR_NOT_YET("structured specifications: midpoint face");
}

HRESULT VyrEQelStMidpoint2DSpec::MeshFace()
{
  return VYR_NOT_YET("structured specifications: midpoint face");
}

HRESULT VyrEQelStMidpoint2DSpec::CollectBoundaryNodes()
{
  return VYR_NOT_YET("structured specifications: midpoint face");
}

HRESULT VyrEQelStMidpoint2DSpec::ComputeFaceCentre(double[3])
{
  return VYR_NOT_YET("structured specifications: midpoint face");
}

HRESULT VyrEQelStMidpoint2DSpec::CreateRadialNodes()
{
  return VYR_NOT_YET("structured specifications: midpoint face");
}

HRESULT VyrEQelStMidpoint2DSpec::FillCornerRegion(int, VyrQelStStructuredGrid2D&)
{
  return VYR_NOT_YET("structured specifications: midpoint face");
}

void VyrEQelStMidpoint2DSpec::ClearMidpointData()
{
  VYR_NOT_YET("structured specifications: midpoint face");
}
