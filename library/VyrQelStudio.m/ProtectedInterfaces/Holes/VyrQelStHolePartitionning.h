// Cuts the boxes around holes out of their faces in a work studio and meshes them layer by layer:
// it analyses the holes once (through the box manager), loads the hole domains, partitions them,
// and adds the hole specs.
#pragma once

#include "VyrResult.h"

class VyrBaseUnknown;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStBoxAroundHoleManager;

class VyrQelStHolePartitionning
{
public:
  explicit VyrQelStHolePartitionning(VyrIQelStudio* studio);
  virtual ~VyrQelStHolePartitionning();

  HRESULT Analyze(VyrBaseUnknown* selection, VyrIQelStPartition* partition);
  HRESULT LoadDomains();
  HRESULT ComputeHolePartitionning();
  HRESULT Compute(VyrBaseUnknown* selection, VyrIQelStPartition* partition);
  HRESULT AddHoleSpecs();
  HRESULT UpdateFeatureSupports();
  int GetNumberOfHoleBoxes() const { return _NbHoleBoxes; }

  VyrQelStHolePartitionning(const VyrQelStHolePartitionning&) = delete;
  VyrQelStHolePartitionning& operator=(const VyrQelStHolePartitionning&) = delete;

private:
  VyrIQelStudio* _Studio;
  int _NbHoleBoxes = 0;
  VyrQelStBoxAroundHoleManager* _BoxManager = nullptr;  // owned
};
