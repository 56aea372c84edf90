// What the condenser and the fillers share about the solid they build: the first volume partition
// of the studio, node positions as points, moves of existing nodes through a point on support, and
// the sign of a corner of a solid.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"

namespace VyrQelInflate3DFillGeometry
{
// The first partition of dimension 3 in the studio's order; null without one.
inline VyrIQelStPartition* FirstVolumePartition(VyrIQelStudio* studio)
{
  if (!studio)
    return nullptr;
  VyrQelStListOfPartitions partitions;
  studio->GetAllPartitions(partitions);
  partitions.FilterDimension(3);
  return partitions.GetNumberOf() ? partitions[0] : nullptr;
}

inline VyrQelPointOnSupport* CreateVolumePoint(VyrIQelStudio* studio)
{
  VyrIQelStPartition* partition = FirstVolumePartition(studio);
  return partition ? partition->CreatePoint() : nullptr;
}

// The node's coordinates as a point; false when the node or its coordinates are missing.
inline bool PointOf(const VyrQelStNode* node, VyrMathPoint& point)
{
  const double* xyz = node ? node->GetCoordinates() : nullptr;
  if (!xyz)
    return false;
  point = VyrMathPoint(xyz);
  return true;
}

// The node takes the point's place: the point on support gets the coordinates, the node its position.
inline void MoveNode(VyrQelPointOnSupport* through, VyrQelStNode* node, const VyrMathPoint& to)
{
  const double xyz[3] = {to.GetX(), to.GetY(), to.GetZ()};
  through->SetCoordinates(xyz);
  node->SetPosition(through);
}

// ((b - a) x (c - a)) . (d - a); `known` false when a node or its coordinates are missing.
inline double CornerVolume(const VyrQelStNode* a, const VyrQelStNode* b, const VyrQelStNode* c,
                           const VyrQelStNode* d, bool& known)
{
  VyrMathPoint pa, pb, pc, pd;
  known = PointOf(a, pa) && PointOf(b, pb) && PointOf(c, pc) && PointOf(d, pd);
  if (!known)
    return 0.0;
  return ((pb - pa) ^ (pc - pa)) * (pd - pa);
}
}  // namespace VyrQelInflate3DFillGeometry
