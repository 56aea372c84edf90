#include "VyrQelPHMSweepVolManager.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelPHMIntproSweepVol.h"

VyrQelPHMSweepVolManager::VyrQelPHMSweepVolManager(VyrQelArrayOfPtr&, double, unsigned char)
{
  VYR_NOT_YET("partition hex: sweep volume records");
}

VyrQelPHMSweepVolManager::~VyrQelPHMSweepVolManager() = default;

VyrQelPHMIntproSweepVol* VyrQelPHMSweepVolManager::GetSweepVol(int volume) const
{
  if (volume < 0 || volume >= static_cast<int>(_VolumeToSweep.size()) || _VolumeToSweep[volume] < 0)
    return nullptr;
  return _Sweeps[_VolumeToSweep[volume]].get();
}
