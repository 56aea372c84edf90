// The small steps that the best-mesh spec's sources share: the generator kinds, the traces of a
// verbose studio, the removal of a partition's objects and the threshold read.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrQelStListOfObjects.h"

class VyrQelStBestMeshServices
{
public:
  enum Kind : int
  {
    Frontal = 0,
    InstantMesh = 1,
    Planyx = 2,
    NewFrontal = 3
  };

  static const char* MethodName(int kind);
  static bool IsVerbose(VyrIQelStudio* studio) { return studio && studio->GetVerboseMode() != 0; }
  // Prints on the print trace when the studio is verbose.
  static void Trace(VyrIQelStudio* studio, const char* format, int a, int b = 0);
  static void RemoveObjects(VyrIQelStPartition* partition);
  // The objects of a partition of one type, in its order.
  static VyrQelStListOfObjects Objects(VyrIQelStPartition* partition, VyrQelStTypeOfObject type);
  // "SigmaSqrdThreshKWB" of the default spec (-1 when it has none); false without specs manager or
  // default spec.
  static bool ReadThreshold(VyrIQelStudio* studio, int& threshold);
};
