/*
 * Keeps one source domain of a sweep as two to four wires, one per side, built from a flat list of
 * edge uses. The constructor does all the work and sets _Valid last, so a caller has to test the
 * record before relying on it. When a side or a corner cannot be built, the sides gathered so far
 * are dropped and GetSide returns null for every index. The record owns its wires, and GetSide
 * only lends them.
 */
#include "VyrQelPHMIntproSourceDomain.h"

#include "VyrIQelStPartition.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrResult.h"

VyrQelPHMIntproSourceDomain::VyrQelPHMIntproSourceDomain(VyrQelTopDomain* domain, int sideCount,
                                                         const int* edgeCounts, VyrQelTopEdgeUse* const* edgeUses,
                                                         VyrQelListOfTopologicalObject* corners)
    : _Domain(domain), _SideCount(sideCount)
{
  if (!domain || !edgeCounts || !edgeUses || sideCount < 2 || sideCount > 4)
    return;
  // Side s is the next edgeCounts[s] edge uses, in order.
  int next = 0;
  for (int s = 0; s < sideCount; ++s)
  {
    const int count = edgeCounts[s];
    // An empty side or a null first use leaves first null, which fails the whole record rather
    // than storing fewer sides than sideCount.
    VyrQelTopEdge* first = count > 0 && edgeUses[next] ? edgeUses[next]->GetEdge() : nullptr;
    if (!first)
    {
      _Sides.clear();
      return;
    }
    auto wire = std::make_unique<VyrQelTopWire>(first, count, 1);
    for (int e = 1; e < count; ++e)
    {
      VyrQelTopEdge* edge = edgeUses[next + e] ? edgeUses[next + e]->GetEdge() : nullptr;
      if (!edge || wire->AddEdge(edge, 0) < 0)
      {
        _Sides.clear();
        return;
      }
    }
    next += count;
    _Sides.push_back(std::move(wire));
  }
  // Corners are read only for four sides. Each must be a vertex whose partition has dimension 0,
  // and one bad entry voids the sides as well.
  if (sideCount == 4 && corners)
  {
    for (int c = 0; c < corners->Size(); ++c)
    {
      auto* vertex = static_cast<VyrQelTopVertex*>(corners->GetAt(c));
      VyrIQelStPartition* partition = vertex ? vertex->GetStudioPartition() : nullptr;
      if (!partition || partition->GetDimension() != 0 || FAILED(_Corners.Add(partition)))
      {
        _Sides.clear();
        _Corners.Reset();
        return;
      }
    }
  }
  _Valid = 1;
}

VyrQelPHMIntproSourceDomain::~VyrQelPHMIntproSourceDomain() = default;

VyrQelTopWire* VyrQelPHMIntproSourceDomain::GetSide(int side) const
{
  if (side < 0 || side >= static_cast<int>(_Sides.size()))
    return nullptr;
  return _Sides[side].get();
}
