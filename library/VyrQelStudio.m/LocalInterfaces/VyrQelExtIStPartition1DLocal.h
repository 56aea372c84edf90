// Helpers shared by the sources of the edge partitions: an edge partition of a partition, a unit
// direction, and the orientation with which a face uses an edge.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrMathVector.h"

class VyrQelExtIStPartition1D;

namespace VyrQelExtIStPartition1DLocal
{
constexpr double kEpsilon = 2.220446049250313e-16;

VyrQelExtIStPartition1D* AsEdge(VyrIQelStPartition* partition);
VyrMathVector UnitOrZero(const VyrMathVector& v);
// The orientation with which `face` uses `edge` (first or last occurrence) and how many times.
int OrientationInFace(VyrIQelStPartition* face, VyrIQelStPartition* edge, bool last, int* uses);
}  // namespace VyrQelExtIStPartition1DLocal
