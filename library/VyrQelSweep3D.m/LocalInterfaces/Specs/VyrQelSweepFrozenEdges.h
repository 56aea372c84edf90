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
    // Thawing an edge thaws its ends that no frozen edge holds, even those that were frozen on their
    // own before: they are frozen again.
    for (VyrIQelStPartition* end : _frozenEnds)
      if (!end->IsFrozen())
        end->Freeze();
  }

  // An edge frozen already stays as whoever froze it leaves it.
  void Freeze(VyrIQelStPartition* edge)
  {
    if (!edge || edge->IsFrozen())
      return;
    unsigned int nbEnds = 0;
    VyrIQelStPartition** ends = edge->GetFathers(nbEnds);
    for (unsigned int i = 0; i < nbEnds; ++i)
      if (ends[i] && ends[i]->IsFrozen() && !HeldBySon(ends[i]))
        _frozenEnds.push_back(ends[i]);
    edge->Freeze();
    _edges.push_back(edge);
  }

private:
  // An end frozen through a frozen son follows that son, as the son's thawing decides.
  static bool HeldBySon(VyrIQelStPartition* end)
  {
    unsigned int nbSons = 0;
    VyrIQelStPartition** sons = end->GetSons(nbSons);
    for (unsigned int i = 0; i < nbSons; ++i)
      if (sons[i] && sons[i]->IsFrozen())
        return true;
    return false;
  }

  std::vector<VyrIQelStPartition*> _edges;
  // Ends frozen on their own before an edge of theirs was frozen here.
  std::vector<VyrIQelStPartition*> _frozenEnds;
};
