// Cuts the boxes around holes out of their faces in the work studio of the subset manager, so that
// each washer zone becomes a partition of its own: it analyses the holes once (through the box
// manager), loads the hole domains, partitions them, then carries the hole specs over to the main
// studio and moves the hole features onto the new pieces. The main studio itself is not cut.
#pragma once

#include "VyrResult.h"

class VyrBaseUnknown;
class VyrIQelStPartition;
class VyrIQelStudio;
class VyrQelStBoxAroundHoleManager;
class VyrQelStudioSubsetManager;
struct VyrQelStHoleBox;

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
  friend struct VyrTestHolePartitionningAccess;  // the tests of the runs of sides to cut

  // The runs of box sides that cross the face: at most two of up to four sides (1 to 4, 0 empty),
  // with the first and last side of each.
  struct Runs
  {
    int count = 0;
    int sides[2][4] = {};
    int ends[2][2] = {};
  };

  HRESULT PartitioningHole1D(VyrQelStHoleBox* box, VyrQelStudioSubsetManager* subsets);
  HRESULT ComputeCurveToSplit(VyrQelStHoleBox* box, Runs& runs);
  HRESULT SegmentPartitionning(VyrQelStHoleBox* box, VyrQelStudioSubsetManager* subsets, int side);
  HRESULT CurvePartitionning(VyrQelStHoleBox* box, VyrQelStudioSubsetManager* subsets, int length,
                             const int* firstAndLast);
  HRESULT CheckSegmentCreation(VyrQelStHoleBox* box, VyrQelStudioSubsetManager* subsets, int& boxesFailed,
                               double& segmentsTreated, double& segmentsFailed);
  VyrQelStudioSubsetManager* GetSubsets() const;

  VyrIQelStudio* _Studio;
  int _NbHoleBoxes = 0;
  VyrQelStBoxAroundHoleManager* _BoxManager = nullptr;  // owned
};
