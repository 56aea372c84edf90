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
  _VolumeTable.Reset();
  _VolumePartition = nullptr;
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelGenSweepStSpec");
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
