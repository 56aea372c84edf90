#include "VyrQelIntproSweepMappedConstraints.h"

#include "VyrQelIntproEquationSystem.h"

VyrQelIntproSweepMappedConstraints::VyrQelIntproSweepMappedConstraints(VyrQelIntproEquationSystem& equations,
                                                                       VyrQelPHMSeedBalancer& balancer)
    : _Equations(equations), _Balancer(balancer), _FirstEquation(equations.GetNumberOfEquations())
{}

HRESULT VyrQelIntproSweepMappedConstraints::Build()
{
  return VYR_NOT_YET("partition hex: sweep and mapped constraints");
}
