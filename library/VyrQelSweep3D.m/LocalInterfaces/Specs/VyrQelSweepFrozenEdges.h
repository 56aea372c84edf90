// The edge partitions that a sweep spec freezes while it meshes its lateral faces, so that the
// mapped meshing of one face keeps the meshes of its edges; each is thawed on every way out.
#pragma once

#include "VyrIQelStPartition.h"

#include <vector>

class VyrQelSweepFrozenEdges
{
public:
  VyrQelSweepFrozenEdges() = default;
  VyrQelSweepFrozenEdges(const VyrQelSweepFrozenEdges&) = delete;
  VyrQelSweepFrozenEdges& operator=(const VyrQelSweepFrozenEdges&) = delete;
  ~VyrQelSweepFrozenEdges()
  {
    for (VyrIQelStPartition* edge : _edges)
      edge->UnFreeze();
  }

  // An edge frozen already stays as whoever froze it leaves it.
  void Freeze(VyrIQelStPartition* edge)
  {
    if (!edge || edge->IsFrozen())
      return;
    edge->Freeze();
    _edges.push_back(edge);
  }

private:
  std::vector<VyrIQelStPartition*> _edges;
};
