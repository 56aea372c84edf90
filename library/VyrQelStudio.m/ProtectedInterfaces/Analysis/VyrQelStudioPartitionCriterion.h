// The criteria computed per face partition by the partition criteria of the studio tools.
#pragma once

#include <cstdint>

enum VyrQelStudioPartitionCriterion : std::int32_t
{
  VyrQelStudioPartitionShapeFactor = 0,
  VyrQelStudioPartitionSmallHeight = 1,
  VyrQelStudioPartitionSmallestContourAngle = 2,
  VyrQelStudioPartitionSmallWidth = 3,
  VyrQelStudioPartitionRegularity = 4,
  VyrQelStudioPartitionRegularity2 = 5,
};
