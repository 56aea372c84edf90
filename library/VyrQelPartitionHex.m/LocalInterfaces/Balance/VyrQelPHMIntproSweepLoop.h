// One loop of a sweep in the interval model: the edge or face partitions along the sweep from one
// active contour of the target domain.
#pragma once

#include "VyrQelStListOfPartitions.h"

class VyrQelMsbSweepVol;

class VyrQelPHMIntproSweepLoop
{
public:
  // `position` counts the active contours of the target domain from 0.
  VyrQelPHMIntproSweepLoop(VyrQelMsbSweepVol* technique, int position) : _Technique(technique), _Position(position) {}
  virtual ~VyrQelPHMIntproSweepLoop() = default;

  VyrQelMsbSweepVol* GetTechnique() const { return _Technique; }
  int GetPosition() const { return _Position; }
  VyrQelStListOfPartitions& GetPartitions() { return _Partitions; }
  const VyrQelStListOfPartitions& GetPartitions() const { return _Partitions; }

private:
  VyrQelMsbSweepVol* _Technique = nullptr;  // not owned
  int _Position = 0;
  VyrQelStListOfPartitions _Partitions{10};
};
