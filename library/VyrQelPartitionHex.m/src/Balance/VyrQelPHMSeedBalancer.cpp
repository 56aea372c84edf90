#include "VyrQelPHMSeedBalancer.h"

#include "VyrQelIntproEquationSystem.h"
#include "VyrQelIntproMappedDomain.h"
#include "VyrQelPHMMidpointVolume.h"

VyrQelPHMSeedBalancer::VyrQelPHMSeedBalancer(double size, VyrQelArrayOfPtr& volumes,
                                             const VyrQelPHMSweepVolManager* sweeps, bool allHex)
    : _Size(size), _AllHex(allHex), _Sweeps(sweeps), _Variables(volumes)
{
  VYR_NOT_YET("partition hex: seed balancing");
}

VyrQelPHMSeedBalancer::~VyrQelPHMSeedBalancer()
{
  for (void* domain : _MappedDomains)
    delete static_cast<VyrQelIntproMappedDomain*>(domain);
}

HRESULT VyrQelPHMSeedBalancer::Balance()
{
  return VYR_NOT_YET("partition hex: seed balancing");
}
