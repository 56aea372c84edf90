#include "VyrQelSweep3DMesherADP.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_CLASS(VyrQelSweep3DMesherADP, VyrQelExtIRulesMesher);

VyrQelSweep3DMesherADP::VyrQelSweep3DMesherADP()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelSweep3DMesherADP");
}

VyrQelSweep3DMesherADP::~VyrQelSweep3DMesherADP()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelSweep3DMesherADP");
  Remove();
}

HRESULT VyrQelSweep3DMesherADP::GetMeshCaptureStatus(VyrQelHashPTab*& /*table*/,
                                                     VyrQelStListOfPartitions& /*partitions*/,
                                                     unsigned int*& /*codes*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::GetMeshCaptureNumber(int& /*kept*/, int& /*replaced*/, int& /*other*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::UpdateMeshFaceCapture() { return VYR_NOT_YET("sweep 3D mesher"); }

HRESULT VyrQelSweep3DMesherADP::CreateCaptures(double /*tolerance*/, int /*depth*/,
                                               VyrRawCollint& /*constraints*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

bool VyrQelSweep3DMesherADP::ValidGuide(VyrIQelStPartition* /*guide*/, VyrQelStListOfPartitions& /*sources*/,
                                        unsigned char& /*untouched*/) const
{
  (void)VYR_NOT_YET("sweep 3D mesher");
  return false;
}

bool VyrQelSweep3DMesherADP::CapturedMeshAtGuidesConsistent(int& /*code*/)
{
  (void)VYR_NOT_YET("sweep 3D mesher");
  return false;
}

bool VyrQelSweep3DMesherADP::CapturedMeshAtGuideConsistent(VyrIQelStPartition* /*guide*/,
                                                           unsigned char /*imposed*/, int& /*layers*/,
                                                           int& /*code*/) const
{
  (void)VYR_NOT_YET("sweep 3D mesher");
  return false;
}

HRESULT VyrQelSweep3DMesherADP::ComputeCapturedLayers(int& /*layers*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::AddConstraints(VyrRawCollint& /*tags*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::RemoveConstraints(VyrRawCollint& /*tags*/, VyrRawCollint& /*removed*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

void VyrQelSweep3DMesherADP::PostMeshCaptureFailure(int /*code*/) { (void)VYR_NOT_YET("sweep 3D mesher"); }

int VyrQelSweep3DMesherADP::GetTargetMeshState()
{
  (void)VYR_NOT_YET("sweep 3D mesher");
  return -1;
}

void VyrQelSweep3DMesherADP::GetTargetNbLayers(unsigned char& /*imposed*/, int& /*layers*/) const
{
  (void)VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::DumpStatistics(int /*unused*/) { return VYR_NOT_YET("sweep 3D mesher"); }
