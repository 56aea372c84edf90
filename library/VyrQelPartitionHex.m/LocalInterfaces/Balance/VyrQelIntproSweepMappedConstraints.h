// Builds the equations of the sweeps and the mapped domains into the equation system. Short-lived, on
// the stack; its first equation is the count of equations at its creation.
#pragma once

#include "VyrResult.h"

class VyrQelIntproEquationSystem;
class VyrQelPHMSeedBalancer;

class VyrQelIntproSweepMappedConstraints
{
public:
  VyrQelIntproSweepMappedConstraints(VyrQelIntproEquationSystem& equations, VyrQelPHMSeedBalancer& balancer);
  virtual ~VyrQelIntproSweepMappedConstraints() = default;

  HRESULT Build();

private:
  VyrQelIntproEquationSystem& _Equations;
  VyrQelPHMSeedBalancer& _Balancer;
  int _FirstEquation = 0;
};
