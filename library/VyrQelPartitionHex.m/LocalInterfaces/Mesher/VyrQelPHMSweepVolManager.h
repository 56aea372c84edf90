// The interval-model records of the sweep volumes of one volume meshing: one record per sweep
// technique, in volume order, and for each volume the index of its record. Built on the stack.
#pragma once

#include <memory>
#include <vector>

class VyrQelArrayOfPtr;
class VyrQelPHMIntproSweepVol;

class VyrQelPHMSweepVolManager
{
public:
  // `volumes` holds the ordered technique objects.
  VyrQelPHMSweepVolManager(VyrQelArrayOfPtr& volumes, double size, unsigned char allHex);
  virtual ~VyrQelPHMSweepVolManager();

  VyrQelPHMSweepVolManager(const VyrQelPHMSweepVolManager&) = delete;
  VyrQelPHMSweepVolManager& operator=(const VyrQelPHMSweepVolManager&) = delete;

  // False when a sweep record could not be built.
  bool IsValid() const { return _Valid != 0; }
  // An all-hex request in which some sweep has a sharp source corner.
  bool HasSharpCorner() const { return _SharpCorner != 0; }
  int GetNumberOfSweeps() const { return static_cast<int>(_Sweeps.size()); }
  // The record of volume `volume` (a valid volume index), or null when it is no sweep.
  VyrQelPHMIntproSweepVol* GetSweepVol(int volume) const;

private:
  unsigned char _Valid = 0;
  std::vector<std::unique_ptr<VyrQelPHMIntproSweepVol>> _Sweeps;
  std::vector<int> _VolumeToSweep;  // -1 for a volume that is no sweep
  unsigned char _SharpCorner = 0;
};
