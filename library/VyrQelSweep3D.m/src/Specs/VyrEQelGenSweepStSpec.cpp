#include "VyrEQelGenSweepStSpec.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelGenSweepStSpec, VyrQelBasicSweepStSpec, "VyrQelGenSweepSpecObj");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelGenSweepStSpec);

VyrEQelGenSweepStSpec::VyrEQelGenSweepStSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelGenSweepStSpec");
}

VyrEQelGenSweepStSpec::~VyrEQelGenSweepStSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelGenSweepStSpec");
}

HRESULT VyrEQelGenSweepStSpec::ComputeMeshCondition(VyrIQelStPartition* /*partition*/,
                                                    VyrQelStSpecCondition& /*condition*/)
{
  return VYR_NOT_YET("generalised sweep spec");
}

int VyrEQelGenSweepStSpec::GetSupportDimension()
{
  (void)VYR_NOT_YET("generalised sweep spec");
  return -1;
}

HRESULT VyrEQelGenSweepStSpec::UpdateMesh(VyrIQelStPartition* /*partition*/)
{
  return VYR_NOT_YET("generalised sweep spec");
}

HRESULT VyrEQelGenSweepStSpec::ComputeState(VyrQelStSpecState& /*state*/)
{
  return VYR_NOT_YET("generalised sweep spec");
}

HRESULT VyrEQelGenSweepStSpec::ResetComputation() { return VYR_NOT_YET("generalised sweep spec"); }

int VyrEQelGenSweepStSpec::GetSweepRole(VyrIQelStPartition* /*partition*/)
{
  (void)VYR_NOT_YET("generalised sweep spec");
  return -1;
}

HRESULT VyrEQelGenSweepStSpec::ComputeLayerAbscissas(double*& /*abscissas*/)
{
  return VYR_NOT_YET("generalised sweep spec");
}

bool VyrEQelGenSweepStSpec::IsThinSweep()
{
  (void)VYR_NOT_YET("generalised sweep spec");
  return false;
}

HRESULT VyrEQelGenSweepStSpec::CollectVolumePartitions() { return VYR_NOT_YET("generalised sweep spec"); }

HRESULT VyrEQelGenSweepStSpec::ComputeSourceLayerNodes() { return VYR_NOT_YET("generalised sweep spec"); }

HRESULT VyrEQelGenSweepStSpec::BuildLateralNodeColumns() { return VYR_NOT_YET("generalised sweep spec"); }

HRESULT VyrEQelGenSweepStSpec::LoadTargetMesh() { return VYR_NOT_YET("generalised sweep spec"); }

HRESULT VyrEQelGenSweepStSpec::ReadRevolutionAttributes() { return VYR_NOT_YET("generalised sweep spec"); }

HRESULT VyrEQelGenSweepStSpec::SetTargetMesh() { return VYR_NOT_YET("generalised sweep spec"); }

HRESULT VyrEQelGenSweepStSpec::SetTargetMeshByRevolution() { return VYR_NOT_YET("generalised sweep spec"); }

HRESULT VyrEQelGenSweepStSpec::SetTargetSupportFaces(VyrQelMapPtrToPtr& /*faceOwners*/)
{
  return VYR_NOT_YET("generalised sweep spec");
}

HRESULT VyrEQelGenSweepStSpec::CreateTargetMeshOnFaces(VyrQelPointOnSupport** /*points*/,
                                                       VyrQelMapPtrToPtr& /*faceOwners*/)
{
  return VYR_NOT_YET("generalised sweep spec");
}

HRESULT VyrEQelGenSweepStSpec::SumPartitionAreas(VyrQelStListOfPartitions& /*list*/, double& /*area*/)
{
  return VYR_NOT_YET("generalised sweep spec");
}

HRESULT VyrEQelGenSweepStSpec::MeshLateralSides() { return VYR_NOT_YET("generalised sweep spec"); }

bool VyrEQelGenSweepStSpec::PropagatePass(VyrQelHashPTab& /*doneFaces*/,
                                          VyrQelStListOfPartitions& /*propagatedEdges*/, bool /*firstPass*/,
                                          bool& /*complete*/)
{
  (void)VYR_NOT_YET("generalised sweep spec");
  return false;
}

HRESULT VyrEQelGenSweepStSpec::AssignSidesFromPropagated(VyrIQelStPartition* /*face*/, int /*index*/,
                                                         VyrQelStListOfPartitions& /*propagatedEdges*/,
                                                         VyrQelStListOfPartitions& /*sourceSide*/,
                                                         VyrQelStListOfPartitions& /*targetSide*/)
{
  return VYR_NOT_YET("generalised sweep spec");
}

HRESULT VyrEQelGenSweepStSpec::AssignSideOppositeSource(VyrIQelStPartition* /*face*/, int /*index*/,
                                                        VyrQelStListOfPartitions& /*sourceSide*/,
                                                        VyrQelStListOfPartitions& /*targetSide*/)
{
  return VYR_NOT_YET("generalised sweep spec");
}

HRESULT VyrEQelGenSweepStSpec::PropagateDistribution(VyrIQelStPartition* /*face*/,
                                                     VyrQelStListOfPartitions& /*sourceSide*/,
                                                     VyrQelStListOfPartitions& /*targetSide*/, bool& /*bad*/)
{
  return VYR_NOT_YET("generalised sweep spec");
}

HRESULT VyrEQelGenSweepStSpec::PropagateToClosedEdge(VyrIQelStPartition* /*face*/,
                                                     VyrQelStListOfPartitions& /*sourceSide*/,
                                                     VyrIQelStPartition* /*targetEdge*/, bool& /*bad*/)
{
  return VYR_NOT_YET("generalised sweep spec");
}

HRESULT VyrEQelGenSweepStSpec::GetChainNodes(VyrIQelStPartition* /*face*/,
                                             VyrQelStListOfPartitions& /*edges*/, bool /*closedStart*/,
                                             VyrQelStListOfPartitions& /*nodes*/,
                                             std::vector<double>& /*abscissas*/)
{
  return VYR_NOT_YET("generalised sweep spec");
}

HRESULT VyrEQelGenSweepStSpec::OrderEdgeChain(VyrIQelStPartition* /*face*/,
                                              VyrQelStListOfPartitions& /*edges*/, bool /*closedStart*/,
                                              VyrQelStListOfPartitions& /*chain*/)
{
  return VYR_NOT_YET("generalised sweep spec");
}

HRESULT VyrEQelGenSweepStSpec::ComputeCrossingAngle(VyrQelTessCurve* /*curve*/, bool /*forward*/,
                                                    VyrQelStListOfPartitions& /*sourceNodes*/,
                                                    VyrQelStListOfPartitions& /*targetNodes*/, int /*index*/,
                                                    double /*abscissa*/, double& /*angle*/)
{
  return VYR_NOT_YET("generalised sweep spec");
}

bool VyrEQelGenSweepStSpec::HaveSameEnds(VyrQelStListOfPartitions& /*sourceNodes*/,
                                         VyrQelStListOfPartitions& /*targetNodes*/, double /*length*/)
{
  (void)VYR_NOT_YET("generalised sweep spec");
  return false;
}

void VyrEQelGenSweepStSpec::FindClosestPoint(VyrIQelStPartition* /*node*/, const double* /*points*/,
                                             int /*count*/, double& /*distance*/, int& /*index*/)
{
  (void)VYR_NOT_YET("generalised sweep spec");
}

HRESULT VyrEQelGenSweepStSpec::ComputeSpreadAngle(VyrQelStListOfPartitions& /*nodes*/,
                                                  const std::vector<double>& /*abscissas*/, double& /*angle*/)
{
  return VYR_NOT_YET("generalised sweep spec");
}

HRESULT VyrEQelGenSweepStSpec::OrderCorners(VyrIQelStPartition* /*face*/,
                                            VyrQelStListOfPartitions& /*corners*/)
{
  return VYR_NOT_YET("generalised sweep spec");
}
