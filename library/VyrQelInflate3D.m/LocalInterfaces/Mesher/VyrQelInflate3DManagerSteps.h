// What the steps of an inflation request share: the kinds of studio objects and the walk over the
// shell's partitions.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelStudioBase.h"

#include <vector>

namespace VyrQelInflate3DManagerSteps
{
// Kinds of studio objects, as the partitions list them.
constexpr int kNodes = 0;
constexpr int kEdges = 1;
constexpr int kFaces = 2;
constexpr int kRegions = 3;
constexpr int kMidNodes = 4;

// The partitions of dimension 2, in the studio's order.
inline std::vector<VyrQelExtIStPartition*> ShellPartitions(VyrQelStudioBase* studio)
{
  std::vector<VyrQelExtIStPartition*> shells;
  for (VyrIQelStPartition* partition = studio ? studio->GetFirstPartition() : nullptr; partition;
       partition = partition->GetNext())
    if (partition->GetDimension() == 2)
      shells.push_back(static_cast<VyrQelExtIStPartition*>(partition));
  return shells;
}
}  // namespace VyrQelInflate3DManagerSteps
