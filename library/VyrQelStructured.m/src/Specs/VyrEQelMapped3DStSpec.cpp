#include "VyrEQelMapped3DStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"
#include "VyrQelStStructuredGrid3D.h"

VYR_DEFINE_EXTENSION(VyrEQelMapped3DStSpec, VyrQelStructured3DStSpec, "VyrQelMapped3DSpecObj");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelMapped3DStSpec);

VyrEQelMapped3DStSpec::VyrEQelMapped3DStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelMapped3DStSpec");
}

VyrEQelMapped3DStSpec::~VyrEQelMapped3DStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelMapped3DStSpec");
}

HRESULT VyrEQelMapped3DStSpec::ResetComputation()
{
  return VYR_NOT_YET("structured specifications: mapped block");
}

HRESULT VyrEQelMapped3DStSpec::MeshSides()
{
  return VYR_NOT_YET("structured specifications: mapped block");
}

HRESULT VyrEQelMapped3DStSpec::BuildVolumeNodes()
{
  return VYR_NOT_YET("structured specifications: mapped block");
}

HRESULT VyrEQelMapped3DStSpec::CreateVolumeElements()
{
  return VYR_NOT_YET("structured specifications: mapped block");
}

HRESULT VyrEQelMapped3DStSpec::CollectLogicalEdgeNodes(int, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("structured specifications: mapped block");
}

HRESULT VyrEQelMapped3DStSpec::PlaceEdgeNodes()
{
  return VYR_NOT_YET("structured specifications: mapped block");
}

HRESULT VyrEQelMapped3DStSpec::PlaceSideNodes()
{
  return VYR_NOT_YET("structured specifications: mapped block");
}

HRESULT VyrEQelMapped3DStSpec::DetectThinVolume(bool&, int&)
{
  return VYR_NOT_YET("structured specifications: mapped block");
}

HRESULT VyrEQelMapped3DStSpec::PlaceInteriorNodes()
{
  return VYR_NOT_YET("structured specifications: mapped block");
}
