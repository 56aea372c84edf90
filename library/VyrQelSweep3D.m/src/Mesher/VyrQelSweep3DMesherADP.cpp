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

HRESULT VyrQelSweep3DMesherADP::Remove() { return VYR_NOT_YET("sweep 3D mesher"); }

VyrBaseUnknown* VyrQelSweep3DMesherADP::GetImplementation()
{
  (void)VYR_NOT_YET("sweep 3D mesher");
  return nullptr;
}

int VyrQelSweep3DMesherADP::IsATypeOf(VyrIQelMeshPart* /*part*/, const VyrUnicodeString& /*type*/)
{
  (void)VYR_NOT_YET("sweep 3D mesher");
  return -1;
}

HRESULT VyrQelSweep3DMesherADP::Mesh(VyrIQelMeshPart* /*part*/) { return VYR_NOT_YET("sweep 3D mesher"); }

HRESULT VyrQelSweep3DMesherADP::LoadInitTopology() { return VYR_NOT_YET("sweep 3D mesher"); }

HRESULT VyrQelSweep3DMesherADP::BuildSupport(unsigned char /*replay*/, unsigned char /*withStudio*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::GlobalMesh() { return VYR_NOT_YET("sweep 3D mesher"); }

HRESULT VyrQelSweep3DMesherADP::Initialize() { return VYR_NOT_YET("sweep 3D mesher"); }

HRESULT VyrQelSweep3DMesherADP::UpdateMeshCapture(int /*mode*/) { return VYR_NOT_YET("sweep 3D mesher"); }

int VyrQelSweep3DMesherADP::GetDimension()
{
  (void)VYR_NOT_YET("sweep 3D mesher");
  return -1;
}

int VyrQelSweep3DMesherADP::GetContextDimension()
{
  (void)VYR_NOT_YET("sweep 3D mesher");
  return -1;
}

HRESULT VyrQelSweep3DMesherADP::InitializeStudio() { return VYR_NOT_YET("sweep 3D mesher"); }

HRESULT VyrQelSweep3DMesherADP::UnstreamTopology(VyrQelStreamStatus& /*status*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::UnstreamStudio(VyrQelStreamStatus& /*status*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::StreamTopology(VyrQelStreamStatus& /*status*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::StreamStudio(VyrQelStreamStatus& /*status*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::UnconstrainInvalidMeshes(VyrQelStListOfPartitions& /*partitions*/,
                                                         int& /*count*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::CheckMesh() { return VYR_NOT_YET("sweep 3D mesher"); }

HRESULT VyrQelSweep3DMesherADP::AddDefaultRulesForMappedMeshing() { return VYR_NOT_YET("sweep 3D mesher"); }

void VyrQelSweep3DMesherADP::UpdatePartitioning() { (void)VYR_NOT_YET("sweep 3D mesher"); }

HRESULT VyrQelSweep3DMesherADP::GetSourcePartitions(VyrQelStListOfPartitions& /*partitions*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::GetTargetPartitions(VyrQelStListOfPartitions& /*partitions*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::GetGuidePartitions(VyrQelStListOfPartitions& /*guides*/,
                                                   VyrQelStListOfPartitions& /*imposed*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::GetComputedFaces(const VyrUnicodeString& /*name*/,
                                                 VyrQelListOfPath& /*paths*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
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

HRESULT VyrQelSweep3DMesherADP::Mesh3D(VyrIQelMeshPart* /*part*/) { return VYR_NOT_YET("sweep 3D mesher"); }

HRESULT VyrQelSweep3DMesherADP::UpdateMeshSource() { return VYR_NOT_YET("sweep 3D mesher"); }

HRESULT VyrQelSweep3DMesherADP::BuildCellPartition() { return VYR_NOT_YET("sweep 3D mesher"); }

HRESULT VyrQelSweep3DMesherADP::ComputeFaces() { return VYR_NOT_YET("sweep 3D mesher"); }

HRESULT VyrQelSweep3DMesherADP::ComputeMinMaxThickness(double& /*min*/, double& /*max*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::ComputeSourceTargetArea(double& /*source*/, double& /*target*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::GetMeshSupport(VyrIQelMeshPart* /*part*/, VyrQelPath*& /*path*/)
{
  return VYR_NOT_YET("sweep 3D mesher");
}

HRESULT VyrQelSweep3DMesherADP::VerifySingleConnVolume() { return VYR_NOT_YET("sweep 3D mesher"); }

HRESULT VyrQelSweep3DMesherADP::VerifySingleVolume() { return VYR_NOT_YET("sweep 3D mesher"); }

HRESULT VyrQelSweep3DMesherADP::VerifyLateralSidesMappability() { return VYR_NOT_YET("sweep 3D mesher"); }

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

HRESULT VyrQelSweep3DMesherADP::UpdateSweep3DSpec() { return VYR_NOT_YET("sweep 3D mesher"); }

HRESULT VyrQelSweep3DMesherADP::DumpStatistics(int /*unused*/) { return VYR_NOT_YET("sweep 3D mesher"); }
