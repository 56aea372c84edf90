/*
 * Builds one record for each sweep volume of a list and finds it again by the volume's position in
 * that list. The constructor stores the records without gaps and fills a table from volume
 * position to record, which the lookup reads. A record that cannot be built ends construction and
 * clears the valid flag.
 */
#include "VyrQelPHMSweepVolManager.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPHMIntproSweepVol.h"

#include <new>

namespace
{
bool IsSweep(const void* volume)
{
  return volume && static_cast<const VyrQelMsbMeshableVol*>(volume)->IsSweep();
}
}  // namespace

VyrQelPHMSweepVolManager::VyrQelPHMSweepVolManager(VyrQelArrayOfPtr& volumes, double size,
                                                   unsigned char allHex)
    : _Valid(1)
{
  int sweeps = 0;
  for (int i = 1; i <= volumes.Size(); ++i)
    if (IsSweep(volumes[i]))
      ++sweeps;
  if (sweeps == 0)
    return;
  _Sweeps.reserve(static_cast<std::size_t>(sweeps));
  _VolumeToSweep.assign(static_cast<std::size_t>(volumes.Size()), -1);
  // The array counts from 1, the table from 0: a list of other, sweep, sweep gives the table -1,
  // 0, 1.
  for (int i = 0; i < volumes.Size(); ++i)
  {
    void* volume = volumes[i + 1];
    if (!IsSweep(volume))
      continue;
    std::unique_ptr<VyrQelPHMIntproSweepVol> record(new (std::nothrow) VyrQelPHMIntproSweepVol(
        static_cast<VyrQelMsbSweepVol*>(volume), size, allHex != 0));
    if (!record || !record->IsValid())
    {
      _Valid = 0;
      return;
    }
    // Once set, the flag stays set and later records are not asked; a failed query leaves it
    // unchanged.
    if (allHex && !_SharpCorner)
    {
      bool sharp = false;
      if (SUCCEEDED(record->HasSharpSourceCorner(sharp)) && sharp)
        _SharpCorner = 1;
    }
    _VolumeToSweep[static_cast<std::size_t>(i)] = static_cast<int>(_Sweeps.size());
    _Sweeps.push_back(std::move(record));
  }
}

VyrQelPHMSweepVolManager::~VyrQelPHMSweepVolManager() = default;

VyrQelPHMIntproSweepVol* VyrQelPHMSweepVolManager::GetSweepVol(int volume) const
{
  // Without sweeps the table is empty, so the range test turns down any index.
  if (volume < 0 || volume >= static_cast<int>(_VolumeToSweep.size()) || _VolumeToSweep[volume] < 0)
    return nullptr;
  return _Sweeps[_VolumeToSweep[volume]].get();
}
