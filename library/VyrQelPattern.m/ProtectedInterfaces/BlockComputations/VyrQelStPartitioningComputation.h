// The base of the computations that cut one face partition of a recognised feature (a 3D hole, a
// bead, a dart, a flange) into blocks that fixed patterns can mesh. It holds what they all need of the
// studio (the studio, the face, the sizes, the quadrangle angle limits of the criteria set) and the
// block type of every partition they make or classify, which the specifications read afterwards.
// Type 0 always marks a partition not cut (yet); the other codes are each computation's own.
//
// Made by a specification or a rule for one face, initialised, run, read and destroyed in one call.
#pragma once

#include "VyrQelMapPtrToInt.h"
#include "VyrResult.h"

class VyrIQelStPartition;
class VyrIQelStudio;

class VyrQelStPartitioningComputation
{
public:
  VyrQelStPartitioningComputation() = default;
  virtual ~VyrQelStPartitioningComputation();
  VyrQelStPartitioningComputation(const VyrQelStPartitioningComputation&) = delete;
  VyrQelStPartitioningComputation& operator=(const VyrQelStPartitioningComputation&) = delete;

  // Keeps the studio (one reference) and the face (type 0), reads the studio's sizes and the "QD4"
  // angle limits, and notes the highest partition tag. E_INVALIDARG for a null studio or partition
  // or a mesh size that is not a positive number; E_UNEXPECTED without criteria set; E_FAIL when the
  // partition has no studio.
  HRESULT Init(VyrIQelStudio* studio, VyrIQelStPartition* partition, double meshSize);
  // The block type of a partition; type is left as it was for a partition not recorded.
  // E_INVALIDARG for a null partition.
  HRESULT GetPartitionType(VyrIQelStPartition* partition, int& type);

  VyrQelMapPtrToInt PartitionTypes;  // partition -> block type
  double MinMeshSize = 0.0;
  double MaxMeshSize = 0.0;
  double MinAngleQD4Value = 0.0;            // degrees: "MinAngle" of "QD4" in the criteria set, 0 when none
  double MaxAngleQD4Value = 0.0;            // degrees: "MaxAngle" of "QD4", 0 when none
  double MeshSize = 0.0;                    // h, as given to Init
  VyrIQelStudio* Studio = nullptr;          // one reference held
  VyrIQelStPartition* Partition = nullptr;  // borrowed: the face to cut
  unsigned int ObjectNumber = 0;            // the highest tag; the partitioning services number from it
};
