// The radial connections of the thin areas on an edge, adjusted again after an edit changed it:
// each pair of areas facing each other across the edge is made to match.
#include "VyrQelTopAreaManagerSimplification.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrTyped.h"

#include <memory>

namespace
{
constexpr int kMaxPasses = 1000;  // the passes end earlier when one treats no area

bool SideLiesOn(const VyrQelTopArea* area, int side, const VyrQelTopEdge* edge)
{
  VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
  VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
  return start && end && start->IsOnSameEdgeUse(end, nullptr) && start->GetEdgeUse() &&
         start->GetEdgeUse()->GetEdge() == edge;
}
}  // namespace

HRESULT VyrQelTopAreaManagerSimplification::AdjustRadialConnections(VyrQelTopEdge* edge,
                                                                    VyrQelArrayOfPtr& modifiedAreas)
{
  if (!edge)
    return E_UNEXPECTED;
  const KeyReservation key(*this, AreaKey);
  for (int pass = 0; pass < kMaxPasses; ++pass)
  {
    VyrQelArrayOfPtr* onEdge = GetAreasOnEdge(edge);
    if (!onEdge)
      break;
    bool treated = false;
    // A copy: the adjustments may change the edge's list.
    const VyrQelArrayOfPtr areas = *onEdge;
    for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(areas))
    {
      if (!area || area->IsDeleted() || area->HasCurrentKey(AreaKey))
        continue;
      area->SetCurrentKey(AreaKey);
      treated = true;
      for (int side = 1; side <= 2 && !area->IsDeleted(); ++side)
      {
        if (!SideLiesOn(area, side, edge))
          continue;
        int* sides = nullptr;
        const std::unique_ptr<VyrQelArrayOfPtr> connected(GetAreasRadiallyConnected(area, side, sides, 0));
        const std::unique_ptr<int[]> ownedSides(sides);
        if (!connected)
          return VYR_FAIL("the radial connections of an area could not be read");
        for (int i = 1; i <= connected->Size(); ++i)
        {
          auto* other = static_cast<VyrQelTopArea*>((*connected)[i]);
          if (!other)
            return VYR_FAIL("a radial connection names no area");
          if (other->IsDeleted())
            continue;
          AdjustRadialConnection(area, side, other, sides[i - 1], 1, &modifiedAreas);
          if (area->IsDeleted() || !area->HasCurrentKey(AreaKey))
            break;
        }
      }
    }
    if (!treated)
      break;
  }
  return S_OK;
}
