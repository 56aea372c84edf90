#include "VyrEQelSweep3DStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrIQelSweep3DCapture.h"
#include "VyrQelHashPTab.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelSweep3DStSpec, VyrQelBasicSweepStSpec, "VyrQelSweep3DSpec");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelSweep3DStSpec);
VYR_REGISTER_TIE(VyrIQelSweep3DCapture, VyrEQelSweep3DStSpec);

VyrEQelSweep3DStSpec::VyrEQelSweep3DStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelSweep3DStSpec");
}

VyrEQelSweep3DStSpec::~VyrEQelSweep3DStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelSweep3DStSpec");
}

















HRESULT VyrEQelSweep3DStSpec::LoadTargetMesh() { return VYR_NOT_YET("sweep 3D spec"); }


HRESULT VyrEQelSweep3DStSpec::ComputeTargetMesh() { return VYR_NOT_YET("sweep 3D spec"); }

HRESULT VyrEQelSweep3DStSpec::TargetSmoothing() { return VYR_NOT_YET("sweep 3D spec"); }


HRESULT VyrEQelSweep3DStSpec::SetTargetMesh() { return VYR_NOT_YET("sweep 3D spec"); }
