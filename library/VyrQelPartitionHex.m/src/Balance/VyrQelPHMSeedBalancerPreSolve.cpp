#include "VyrQelPHMSeedBalancer.h"

HRESULT VyrQelPHMSeedBalancer::PreSolve()
{
  return VYR_NOT_YET("partition hex: PreSolve and midpoint heuristics");
}

HRESULT VyrQelPHMSeedBalancer::PreSolveMappedDomains()
{
  return VYR_NOT_YET("partition hex: PreSolve and midpoint heuristics");
}

HRESULT VyrQelPHMSeedBalancer::BalanceWires(VyrQelTopWire*, VyrQelTopWire*)
{
  return VYR_NOT_YET("partition hex: PreSolve and midpoint heuristics");
}

HRESULT VyrQelPHMSeedBalancer::BalanceSides(VyrQelTopWire*, VyrQelTopWire*)
{
  return VYR_NOT_YET("partition hex: PreSolve and midpoint heuristics");
}

int VyrQelPHMSeedBalancer::GetReducibleSeeds(VyrQelTopWire*, bool, double)
{
  VYR_NOT_YET("partition hex: PreSolve and midpoint heuristics");
  return 0;
}

HRESULT VyrQelPHMSeedBalancer::AdjustSide(VyrQelTopWire*, int, int, int, int, bool, int&, bool, bool)
{
  return VYR_NOT_YET("partition hex: PreSolve and midpoint heuristics");
}

bool VyrQelPHMSeedBalancer::HasTwoSimilarPartitions(VyrQelTopWire*)
{
  VYR_NOT_YET("partition hex: PreSolve and midpoint heuristics");
  return false;
}

HRESULT VyrQelPHMSeedBalancer::SetHeavilyConstrained(VyrQelStListOfPartitions&, bool)
{
  return VYR_NOT_YET("partition hex: PreSolve and midpoint heuristics");
}

HRESULT VyrQelPHMSeedBalancer::BalanceMidpointHeuristics()
{
  return VYR_NOT_YET("partition hex: PreSolve and midpoint heuristics");
}

HRESULT VyrQelPHMSeedBalancer::CollectMidpointWires(VyrQelArrayOfPtr&, VyrQelArrayOfPtr&)
{
  return VYR_NOT_YET("partition hex: PreSolve and midpoint heuristics");
}

bool VyrQelPHMSeedBalancer::HasEquivalentWire(VyrQelArrayOfPtr&, VyrQelTopWire*)
{
  VYR_NOT_YET("partition hex: PreSolve and midpoint heuristics");
  return false;
}

HRESULT VyrQelPHMSeedBalancer::SetMidpointDomainSideMin(VyrQelMsbStructuredVol*, VyrQelTopWire*, int)
{
  return VYR_NOT_YET("partition hex: PreSolve and midpoint heuristics");
}
