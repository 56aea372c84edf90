#include "VyrQelIntproMidpointConstraints.h"

#include "VyrQelPHMMidpointLogicalEdge.h"

VyrQelIntproMidpointConstraints::VyrQelIntproMidpointConstraints(VyrQelIntproEquationSystem& equations,
                                                                 VyrQelPHMSeedBalancer& balancer)
    : _Equations(equations), _Balancer(balancer)
{}

VyrQelIntproMidpointConstraints::~VyrQelIntproMidpointConstraints()
{
  for (void* edge : _LogicalEdges)
    delete static_cast<VyrQelPHMMidpointLogicalEdge*>(edge);
}

HRESULT VyrQelIntproMidpointConstraints::Build()
{
  return VYR_NOT_YET("partition hex: midpoint constraints");
}
