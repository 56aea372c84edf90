// The building of a chain of thin areas: from an area, the walk along the areas that continue it at
// either end, and the edges that cross the strip between consecutive areas.
#include "VyrQelTopAreaPropagation.h"

#include "VyrMathPoint.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
constexpr int kAreaMapSize = 80;
constexpr int kAreaMapGrowth = 5;

// Orientation 1 means the chain enters the area at its end 1 and leaves at its end 2; the other
// value means it runs through the area backwards.
struct Link
{
  VyrQelTopArea* area;
  int orientation;
};

bool Holds(const std::vector<Link>& chain, const VyrQelTopArea* area)
{
  return std::any_of(chain.begin(), chain.end(), [area](const Link& link) { return link.area == area; });
}

// The straight distance between the vertices' current points, not a length along an edge. Both
// vertices must be non-null.
double Distance(VyrQelTopVertex* a, VyrQelTopVertex* b)
{
  double p[3] = {0.0, 0.0, 0.0};
  double q[3] = {0.0, 0.0, 0.0};
  a->GetCurrentCoor(p);
  b->GetCurrentCoor(q);
  return VyrMathPoint(p).DistanceTo(q);
}
}  // namespace

VyrQelTopAreaPropagation::VyrQelTopAreaPropagation() : _Areas(kAreaMapSize, kAreaMapGrowth) {}

VyrQelTopAreaPropagation::~VyrQelTopAreaPropagation() = default;

// Does not touch _UpToDate; Build clears that flag itself before calling this.
void VyrQelTopAreaPropagation::Reset()
{
  _Loop = 0;
  _StartIndex = 0;
  _Areas.Initialize(kAreaMapSize, kAreaMapGrowth);
  _InternalEdges.SetSize(0);
  _ExternalEdges.SetSize(0);
}

HRESULT VyrQelTopAreaPropagation::Build(VyrQelTopArea* start, int mode, double distance)
{
  // A chain that is up to date for the same start area is kept as it stands, whatever mode and
  // distance are passed.
  if (_UpToDate && start && GetArea() == start)
    return S_OK;
  // Cleared first and set again only at the very end, so a build that fails part way leaves a
  // chain that Check refuses.
  _UpToDate = 0;
  Reset();
  if (!start || start->IsDeleted())
  {
    if (VyrTrace* print = VyrQelTraceServices::_Print)
      print->TraPrint("Invalid Area to build propagation\n");
    return VYR_FAIL("the start area is missing or deleted");
  }
  VyrQelTopAreaManager* manager = start->GetAreaManager();
  if (!manager)
    return E_UNEXPECTED;

  std::vector<Link> chain;
  // Mode 0 takes the start area alone. Other modes walk from both of its ends, and only mode 2
  // reads the distance. _Loop becomes 1 when a walk comes back on the chain and 2 when a single
  // area closes on itself.
  if (mode == 0)
  {
    chain.push_back({start, 1});
    if (start->Is(VyrQelTopAreaIsClosed))
      _Loop = 2;
  }
  else
  {
    for (int direction = 1; direction <= 2; ++direction)
    {
      // A loop found in the first direction has already gone all the way round, so a second walk
      // would only meet the same areas.
      if (direction == 2 && _Loop)
        break;
      std::vector<Link> found;
      VyrQelTopArea* current = start;
      int end = direction;
      // Each area is taken once, so the walk ends within the manager's areas.
      while (true)
      {
        VyrQelTopArea* next = nullptr;
        int touching = 0;
        manager->GetAreaLongitudinallyContiguous(current, end, next, touching);
        if (next)
        {
          if (next == start || start->Is(VyrQelTopAreaIsClosed) || Holds(found, next) || Holds(chain, next))
          {
            _Loop = 1;
            break;
          }
        }
        else
        {
          // Across the contour edge at this end, to the area beyond it.
          VyrQelTopEdgeUse* use = current->GetEdgeUse(end);
          VyrQelTopEdgeUse* before = use ? use->GetPrevInContour() : nullptr;
          // The walk goes on only if the preceding use in the contour is the extremity at the very
          // end being left; otherwise the chain stops here.
          if (!before || current->IsEdgeUseExtremity(before) != end)
            break;
          next = manager->GetLongitudinalBoundaryArea(before, touching);
          if (!next)
            break;
          // Tested before the length, so coming back to the chain counts as a loop even across a
          // long edge.
          if (next == start || Holds(found, next) || Holds(chain, next))
          {
            _Loop = 1;
            break;
          }
          // Only a short edge is crossed in mode 2; the area beyond a long one is not taken.
          if (mode == 2)
          {
            VyrQelTopVertex* first = nullptr;
            VyrQelTopVertex* second = nullptr;
            before->GetCurrentVertices(first, second);
            // With a distance of 0.5, ends 0.6 apart stop the walk and ends exactly 0.5 apart do
            // not. If a vertex is missing, the edge does not stop it.
            if (first && second && Distance(first, second) > distance)
              break;
          }
        }
        // Walking from end 2, an area touched at its end 1 is entered there and gets orientation
        // 1. Walking from end 1 the chain is read the other way, so the same contact is its exit
        // and it gets 3 - 1 = 2. Either way the walk leaves by the end not touched.
        found.push_back({next, direction == 1 ? 3 - touching : touching});
        current = next;
        end = 3 - touching;
      }
      if (direction == 1)
      {
        // The first walk goes outward from the start. If it finds A then B, the chain becomes B,
        // A, start; a second walk that finds C gives B, A, start, C, and _StartIndex is 2.
        std::reverse(found.begin(), found.end());
        chain = std::move(found);
        chain.push_back({start, 1});
      }
      else
        chain.insert(chain.end(), found.begin(), found.end());
      if (_Loop && chain.size() == 1)
        _Loop = 2;
    }
  }

  for (const Link& link : chain)
    _Areas.Add(link.area, link.orientation);
  // The edge across the strip where each area meets the one before it: the shortest edge between
  // the two vertices of its entry end.
  for (std::size_t i = 0; i < chain.size(); ++i)
  {
    if (chain[i].area == start)
      _StartIndex = static_cast<int>(i);
    // The first area has no predecessor, so a chain of n areas yields n - 1 crossing edges.
    if (i == 0)
      continue;
    const int entry = chain[i].orientation == 1 ? 1 : 2;
    VyrQelTopVertex* a = chain[i].area->GetVertexOnArea(1, entry);
    VyrQelTopVertex* b = chain[i].area->GetVertexOnArea(2, entry);
    VyrQelTopEdge* shortest = nullptr;
    if (a && b)
    {
      VyrQelListOfTopologicalObject common;
      a->GetCommonObjects(b, VyrQelTopologicalDimension::Edge, common, 0, nullptr);
      for (int k = 0; k < common.Size(); ++k)
      {
        auto* edge = static_cast<VyrQelTopEdge*>(common.GetFastAt(k));
        if (edge && (!shortest || edge->GetLengthOnTess() < shortest->GetLengthOnTess()))
          shortest = edge;
      }
    }
    // Appended even when no common edge was found, so that entry k keeps standing for the joint
    // between areas k and k + 1.
    _InternalEdges.Append(shortest);
  }
  _UpToDate = 1;
  return S_OK;
}

// A chain holds plain pointers to areas that can be marked deleted after it was built. One such
// area is enough to make the whole chain unusable.
bool VyrQelTopAreaPropagation::Check() const
{
  if (!_UpToDate)
    return false;
  for (int i = 0; i < _Areas.Size(); ++i)
  {
    void* area = nullptr;
    int side = 0;
    if (!_Areas.GetElement(i, area, side))
      continue;
    if (!area || static_cast<VyrQelTopArea*>(area)->IsDeleted())
      return false;
  }
  return true;
}

VyrQelTopEdge* VyrQelTopAreaPropagation::GetInternalEdgeAt(int index) const
{
  return index >= 0 && index < _InternalEdges.Size() ? static_cast<VyrQelTopEdge*>(_InternalEdges.GetFastAt(index))
                                                      : nullptr;
}

// Returns S_FALSE with an empty list when there is no area or the first one is missing; a later
// missing area is just passed over.
HRESULT VyrQelTopAreaPropagation::GetSide(int side, VyrQelListOfTopologicalObject& edges) const
{
  edges.SetSize(0);
  if (_Areas.NbElements() == 0)
    return S_FALSE;
  for (int i = 0; i < _Areas.NbElements(); ++i)
  {
    VyrQelTopArea* area = nullptr;
    int orientation = 0;
    GetAreaAt(i, area, &orientation, nullptr);
    if (!area)
    {
      if (i == 0)
        return S_FALSE;
      continue;
    }
    // Sides swap in an area that is run backwards: side 1 of the chain is its own side 3 - 1 = 2.
    const int own = orientation == 1 ? side : 3 - side;
    VyrQelTopPositionOnArea* start = area->GetPtOnArea(own, 1);
    VyrQelTopPositionOnArea* end = area->GetPtOnArea(own, 2);
    // After the first area, a side counts only if its two corner positions lie on the same edge
    // use.
    if (i > 0 && (!start || !end || !start->IsOnSameEdgeUse(end, nullptr)))
      continue;
    VyrQelTopEdgeUse* use = area->GetEdgeUse(own);
    if (use && use->GetEdge())
      edges.Append(use->GetEdge());
  }
  // One long edge can border several areas in a row and is listed once.
  edges.RemoveDuplicate();
  return S_OK;
}

// Adds up the areas' lengths along one side. Here the side is meant as in the first area, so it
// swaps only in areas whose orientation differs from that one's, unlike in GetSide, which compares
// with 1.
double VyrQelTopAreaPropagation::GetSideLength(int side) const
{
  if (_Areas.NbElements() == 0)
    return 0.0;
  double total = 0.0;
  int firstOrientation = 0;
  for (int i = 0; i < _Areas.NbElements(); ++i)
  {
    VyrQelTopArea* area = nullptr;
    int orientation = 0;
    GetAreaAt(i, area, &orientation, nullptr);
    if (!area)
      continue;
    if (i == 0)
      firstOrientation = orientation;
    // Side 0 keeps 0, the longer side of each area.
    int measured = side == 1 || side == 2 ? (orientation == firstOrientation ? side : 3 - side) : 0;
    total += area->GetLength(measured);
  }
  return total;
}
