// How the thin areas of a manager touch each other: radially, when two areas have sides on the two
// uses of one edge, and longitudinally, when an area continues another along the strip. The radial
// pass makes the ends of such sides agree; the bounding ratios say how much of an edge the areas
// cover.
#include "VyrQelTopAreaManager.h"

#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTraceServices.h"
#include "VyrSysLogAbend.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
constexpr double kPositionTolerance = 1e-6;  // of the scale factor: two positions are the same
constexpr double kLengthEpsilon = 2.220446049250313e-16;
constexpr int kSidesGrowth = 10;                // the sides array of the radial lookup grows by this
constexpr int kMaxRadialPasses = 1000;          // the radial pass stops here, keeping what was done
constexpr int kRadialPassKey = 1;

// The radial connection types between two sides on one edge.
enum RadialType : short {
  RadialUnknown = -1,
  SameExtent = 1,
  FirstInsideSecond = 2,
  TouchAtEnd = 3,
  PartialOverlap = 4,
  SecondInsideFirst = 5,
  ReducedToPoint = 6,
};

VyrQelTopArea* AreaAt(const VyrQelArrayOfPtr& areas, int index)
{
  // These arrays count from 1, so the loops run up to Size() inclusive, while a plain array such
  // as sides is read at k - 1.
  return static_cast<VyrQelTopArea*>(areas[index]);
}

bool IsLive(const VyrQelTopArea* area) { return area && !area->IsDeleted(); }

// The edge use of a side whose two positions lie on one use, else null.
VyrQelTopEdgeUse* SideUse(const VyrQelTopArea* area, int side)
{
  // Both positions must exist and share one use. Callers read null as a side that has no single
  // edge to work on.
  VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
  VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
  if (!start || !end || !start->IsOnSameEdgeUse(end, nullptr))
    return nullptr;
  return start->GetEdgeUse();
}

// A heap array of the values, for the callers that take the C-shaped output.
int* HandOut(const std::vector<int>& values)
{
  // An empty list gives null, which the callers can pass to delete[] as it is. Otherwise the size
  // goes up to the next multiple of ten, with room to spare: 3 values take 10 slots and 10 values
  // take 20. The caller owns the array.
  if (values.empty())
    return nullptr;
  int* copy = new int[values.size() + kSidesGrowth - values.size() % kSidesGrowth];
  std::copy(values.begin(), values.end(), copy);
  return copy;
}

// The edge use next to a position at a vertex on which a contiguous area may lie: the previous use
// of the contour for side 1's start and side 2's end, the next use for the others.
VyrQelTopEdgeUse* NeighbourUse(const VyrQelTopArea* area, VyrQelTopPositionOnArea* position)
{
  VyrQelTopEdgeUse* use = position->GetEdgeUse();
  if (!use || !position->GetVertex())
    return nullptr;
  int side = 0;
  int end = 0;
  area->GetSideAndDebFin(*position, side, end);
  const bool previous = (side == 1 && end == 1) || (side == 2 && end == 2);
  return previous ? use->GetPrevInContour() : use->GetNextInContour();
}

}  // namespace

// Classifies two sides by their extents along one edge. The order of the tests matters: equal
// extents would also pass as contained, so they are caught first. Ends are compared both ways
// round, because the two sides may run in opposite directions. With a from 0 to 10, a side b from
// 2 to 6 gives SecondInsideFirst, 10 to 14 gives TouchAtEnd, 6 to 14 gives PartialOverlap and 12
// to 14 gives RadialUnknown.
short VyrQelTopAreaManager::FindRadialConnectionType(VyrQelTopPositionOnArea* a1, VyrQelTopPositionOnArea* a2,
                                                     VyrQelTopPositionOnArea* b1, VyrQelTopPositionOnArea* b2)
{
  if (!a1 || !a2 || !b1 || !b2)
  {
    VyrSysLogAbend("Missing Parameter");
    return RadialUnknown;
  }
  const double tol = kPositionTolerance * GetScaleFactor();
  const auto equal = [tol](const VyrQelTopPositionOnArea* p, const VyrQelTopPositionOnArea* q) {
    return p->IsEqual(q, tol) != 0;
  };
  const auto inside = [tol](const VyrQelTopPositionOnArea* p, const VyrQelTopPositionOnArea* from,
                            const VyrQelTopPositionOnArea* to) { return p->IsBetweenAbsc(from, to, tol) != 0; };

  if (std::fabs(a1->GetDistance(a2)) <= tol && std::fabs(b1->GetDistance(b2)) <= tol)
    return ReducedToPoint;
  if ((equal(a1, b2) && equal(a2, b1)) || (equal(a1, b1) && equal(a2, b2)))
    return SameExtent;
  // One side is a point sitting on an end of the other. Without this test it would be taken for a
  // contained side.
  if ((equal(a1, b1) && equal(a2, b1)) || (equal(a1, b2) && equal(a2, b2)) || (equal(b1, a1) && equal(b2, a1)) ||
      (equal(b1, a2) && equal(b2, a2)))
    return ReducedToPoint;
  if (inside(b1, a1, a2) && inside(b2, a1, a2))
    return SecondInsideFirst;
  if (inside(a1, b1, b2) && inside(a2, b1, b2))
    return FirstInsideSecond;
  if ((equal(a1, b1) && !inside(b2, a1, a2)) || (equal(a1, b2) && !inside(b1, a1, a2)) ||
      (equal(a2, b1) && !inside(b2, a1, a2)) || (equal(a2, b2) && !inside(b1, a1, a2)))
    return TouchAtEnd;
  if (inside(a1, b1, b2) || inside(a2, b1, b2))
    return PartialOverlap;
  if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("Connection radiale inconnu");
  return RadialUnknown;
}

// Finds the sides of other areas that face the given side across its edge. The result and sides
// run in parallel, entry k going with sides[k - 1], and an area can appear once for each of its
// sides. The caller deletes both. An empty result means that nothing is connected; null stands for
// a side without a single edge, an edge that is not in the table, or an error, and sides is then
// still null.
VyrQelArrayOfPtr* VyrQelTopAreaManager::GetAreasRadiallyConnected(VyrQelTopArea* area, int side, int*& sides,
                                                                  unsigned char sameExtentOnly)
{
  if (!area)
  {
    VYR_QEL_LOG_ERROR("\"MISSING PARAMETER\"", E_FAIL);
    return nullptr;
  }
  if (!_Edges)
  {
    VYR_QEL_LOG_ERROR("\"MISSING ATTRIBUTE\"", E_FAIL);
    return nullptr;
  }
  if (sides)
  {
    VYR_QEL_LOG_ERROR("\"Pointer should be NULL\"", E_FAIL);
    return nullptr;
  }
  // A side across two uses has no edge to look up: it has no radial neighbour.
  VyrQelTopEdgeUse* use = SideUse(area, side);
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  if (!edge)
    return nullptr;
  // An edge that no area was ever registered on has no neighbour; one in the table without its list
  // is a fault.
  if (_Edges->Find(edge) < 0)
    return nullptr;
  VyrQelArrayOfPtr* onEdge = GetAreasOnEdge(edge);
  if (!onEdge)
  {
    VYR_QEL_LOG_ERROR("\"Null Pointer on Object\"", E_FAIL);
    return nullptr;
  }
  const double tol = kPositionTolerance * GetScaleFactor();
  VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
  VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
  auto* result = new VyrQelArrayOfPtr();
  std::vector<int> found;
  const auto fail = [&result]() {
    VYR_QEL_LOG_ERROR("\"Null Pointer on Object\"", E_FAIL);
    delete result;
    return nullptr;
  };
  for (VyrQelTopArea* other : VyrTyped<VyrQelTopArea>(*onEdge))
  {
    if (!other)
      return fail();
    if (other == area || other->IsDeleted())
      continue;
    VyrQelTopEdgeUse* otherUses[2] = {SideUse(other, 1), SideUse(other, 2)};
    // An area with a side on this very use is left out whole, even when its other side lies on the
    // opposite use.
    if (otherUses[0] == use || otherUses[1] == use)
      continue;
    for (int s = 1; s <= 2; ++s)
    {
      VyrQelTopPositionOnArea* b1 = other->GetPtOnArea(s, 1);
      VyrQelTopPositionOnArea* b2 = other->GetPtOnArea(s, 2);
      if (!b1 || !b2)
        return fail();
      if (!otherUses[s - 1] || otherUses[s - 1]->GetEdge() != edge)
        continue;
      bool connected = false;
      // Touching within the tolerance is enough here. The ends are tested in both directions
      // because a side that reaches past the other at both ends has neither of its own ends inside
      // it.
      if (!sameExtentOnly)
        connected = b1->IsBetweenAbsc(start, end, tol) || b2->IsBetweenAbsc(start, end, tol) ||
                    start->IsBetweenAbsc(b1, b2, tol) || end->IsBetweenAbsc(b1, b2, tol);
      else
        connected = (start->IsEqual(b2, tol) && end->IsEqual(b1, tol)) ||
                    (start->IsEqual(b1, tol) && end->IsEqual(b2, tol));
      if (!connected)
        continue;
      result->Append(other);
      found.push_back(s);
    }
  }
  sides = HandOut(found);
  return result;
}

// Makes the ends of two facing sides agree when the first lies inside the second or when they
// overlap in part. These two relations go to the solve methods; the other known ones leave the
// positions as they are.
HRESULT VyrQelTopAreaManager::AdjustRadialConnection(VyrQelTopArea* a, int sideA, VyrQelTopArea* b, int sideB,
                                                     int flag, VyrQelArrayOfPtr* impacted)
{
  if (!a || !b)
  {
    VyrSysLogAbend("Missing Parameter");
    return E_INVALIDARG;
  }
  VyrQelTopPositionOnArea* a1 = a->GetPtOnArea(sideA, 1);
  VyrQelTopPositionOnArea* a2 = a->GetPtOnArea(sideA, 2);
  VyrQelTopPositionOnArea* b1 = b->GetPtOnArea(sideB, 1);
  VyrQelTopPositionOnArea* b2 = b->GetPtOnArea(sideB, 2);
  if (!a1 || !a2 || !b1 || !b2)
  {
    VyrSysLogAbend("Null Pointer");
    return VYR_FAIL("an area lacks a position on its side");
  }
  const short type = FindRadialConnectionType(a1, a2, b1, b2);
  switch (type)
  {
  case RadialUnknown:
    return VYR_FAIL("the radial connection of the two areas is of unknown type");
  case SecondInsideFirst:
    // Such a pair is solved with the inner side as the first one. Taking the mark off b makes the
    // pass come back to it, and seen from there the same pair reads FirstInsideSecond.
    b->SetNotCurrentKey(kRadialPassKey);
    return S_OK;
  case FirstInsideSecond:
  case PartialOverlap:
    break;
  default:
    return S_OK;
  }
  // The ends of both sides at the lower abscissa, or at the higher one for an overlap that starts
  // on b's side.
  int endA = a1->GetAbscissa() <= a2->GetAbscissa() ? 1 : 2;
  int endB = b1->GetAbscissa() <= b2->GetAbscissa() ? 1 : 2;
  if (type == PartialOverlap &&
      a->GetPtOnArea(sideA, endA)->GetAbscissa() > b->GetPtOnArea(sideB, endB)->GetAbscissa())
  {
    // With a from 3 to 8 and b from 0 to 5, the lower ends are 3 and 0, so the choice flips to 8
    // and 5. As in the unflipped case of a from 0 to 5 and b from 3 to 8, endA is then the end of
    // a outside b, and endB the end of b inside a.
    endA = 3 - endA;
    endB = 3 - endB;
  }
  const int otherA = 3 - sideA;
  const int otherB = 3 - sideB;
  // The solves take the positions in this fixed order: the four at the ends opposite endA and endB
  // first, then the four at endA and endB. All have one type, so a swap would compile and move the
  // wrong position.
  VyrQelTopPositionOnArea* p[8] = {
      a->GetPtOnArea(otherA, 3 - endA), a->GetPtOnArea(sideA, 3 - endA), b->GetPtOnArea(sideB, 3 - endB),
      b->GetPtOnArea(otherB, 3 - endB), b->GetPtOnArea(sideB, endB),     b->GetPtOnArea(otherB, endB),
      a->GetPtOnArea(otherA, endA),     a->GetPtOnArea(sideA, endA)};
  if (type == FirstInsideSecond)
    SolveRadialType2(a, sideA, endA, b, sideB, endB, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], flag,
                     impacted);
  else
    SolveRadialType4(a, sideA, endA, b, sideB, endB, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], flag,
                     impacted);
  return S_OK;
}

// Goes over the areas until a pass meets no unmarked one. A run with live areas therefore takes at
// least two passes: with three areas and no changes, the first handles three and the second none.
// Reaching the cap is logged, but the method still returns S_OK.
HRESULT VyrQelTopAreaManager::ComputeRadialConnections()
{
  const KeyReservation key(*this, AreaKey);
  // The solves unmark the areas they change, so that a later pass treats them again; a pass that
  // handles no area ends the run. The cap keeps two solves that undo each other from running on.
  int pass = 0;
  for (bool handled = true; handled; ++pass)
  {
    if (pass == kMaxRadialPasses)
    {
      VYR_QEL_LOG_ERROR("the radial connections still change after the last pass; the areas are kept as they are",
                        S_FALSE);
      break;
    }
    handled = false;
    for (VyrQelTopArea* a = GetFirstArea(); a; a = a->GetNextArea())
    {
      if (a->IsDeleted() || a->HasCurrentKey(kRadialPassKey))
        continue;
      // The mark is set before the sides are treated, so that a solve that changes this area can
      // take it off and have the area handled once more.
      a->SetCurrentKey(kRadialPassKey);
      handled = true;
      for (int side = 1; side <= 2 && !a->IsDeleted(); ++side)
      {
        int* sides = nullptr;
        VyrQelArrayOfPtr* connected = GetAreasRadiallyConnected(a, side, sides, 0);
        if (!connected)
        {
          // A side across two uses has no radial neighbour to look up.
          if (!SideUse(a, side))
            continue;
          return VYR_QEL_LOG_ERROR("Null Pointer", E_FAIL);
        }
        HRESULT result = S_OK;
        for (int k = 1; k <= connected->Size(); ++k)
        {
          // A lost mark means that a solve has changed this area. The neighbours were looked up
          // from its old extent, so the rest of the list is dropped until the area is treated
          // again.
          if (!a->HasCurrentKey(kRadialPassKey) || a->IsDeleted())
            break;
          VyrQelTopArea* b = AreaAt(*connected, k);
          if (!b)
          {
            result = E_FAIL;
            break;
          }
          if (!b->IsDeleted())
            AdjustRadialConnection(a, side, b, sides[k - 1], 0, nullptr);
        }
        delete connected;
        delete[] sides;
        if (FAILED(result))
          return VYR_QEL_LOG_ERROR("Null Pointer", E_FAIL);
      }
    }
  }
  return S_OK;
}

// Counts the connected sides whose ends do not agree. The search starts from each live area in
// turn, so one partial overlap between two areas with a single side each on the edge is met from
// both and adds 2. A negative result means that a lookup failed.
int VyrQelTopAreaManager::CheckRadialValidity()
{
  int count = 0;
  for (VyrQelTopArea* a = GetFirstArea(); a; a = a->GetNextArea())
  {
    if (a->IsDeleted())
      continue;
    for (int side = 1; side <= 2; ++side)
    {
      int* sides = nullptr;
      VyrQelArrayOfPtr* connected = GetAreasRadiallyConnected(a, side, sides, 0);
      if (!connected)
      {
        if (SideUse(a, side))
        {
          VyrSysLogAbend("Null Pointer");
          return E_FAIL;
        }
        continue;
      }
      for (int k = 1; k <= connected->Size(); ++k)
      {
        VyrQelTopArea* b = AreaAt(*connected, k);
        if (!b)
        {
          VyrSysLogAbend("Null pointer");
          delete connected;
          delete[] sides;
          return -1;
        }
        const int s = sides[k - 1];
        const short type = FindRadialConnectionType(a->GetPtOnArea(side, 1), a->GetPtOnArea(side, 2),
                                                    b->GetPtOnArea(s, 1), b->GetPtOnArea(s, 2));
        if (type != SameExtent && type != TouchAtEnd && type != ReducedToPoint)
          ++count;
      }
      delete connected;
      delete[] sides;
    }
  }
  return count;
}

namespace
{
// The live areas other than area that have a position equal to the given one, with that position,
// taken from the position's use and, at a vertex, from the neighbouring use.
struct Touching
{
  VyrQelTopArea* area;
  VyrQelTopPositionOnArea* position;
};
}  // namespace

// Looks for the one area that continues this one past the given end, with both positions of one of
// its ends on the two positions here. Touching positions are collected for each side first and
// then paired. Finding none is no error: the result is S_OK with contiguous null, so the caller
// has to test the pointer.
HRESULT VyrQelTopAreaManager::GetAreaLongitudinallyContiguous(VyrQelTopArea* area, int end,
                                                              VyrQelTopArea*& contiguous, int& contiguousEnd)
{
  contiguous = nullptr;
  contiguousEnd = 0;
  if (!area)
  {
    VyrSysLogAbend("Null Parameter");
    return E_INVALIDARG;
  }
  if (end != 1 && end != 2)
    return VYR_FAIL("the end is neither 1 nor 2");
  VyrQelTopPositionOnArea* p1 = area->GetPtOnArea(1, end);
  VyrQelTopPositionOnArea* p2 = area->GetPtOnArea(2, end);
  if (!p1 || !p2 || !p1->GetEdgeUse() || !p2->GetEdgeUse())
    return VYR_FAIL("a position at the end is missing or has no edge use");
  const double tol = kPositionTolerance * GetScaleFactor();

  std::vector<Touching> at[2];
  VyrQelTopPositionOnArea* points[2] = {p1, p2};
  for (int i = 0; i < 2; ++i)
  {
    VyrQelTopEdgeUse* uses[2] = {points[i]->GetEdgeUse(), NeighbourUse(area, points[i])};
    for (VyrQelTopEdgeUse* use : uses)
    {
      if (!use)
        continue;
      VyrQelArrayOfPtr candidates;
      if (FAILED(GetAreasOnEdgeUse(use, &candidates, 1)))
        continue;
      for (VyrQelTopArea* other : VyrTyped<VyrQelTopArea>(candidates))
      {
        if (!other)
        {
          VyrSysLogAbend("Null Pointer");
          return VYR_FAIL("an area on the edge use is null");
        }
        if (other == area || other->IsDeleted())
          continue;
        for (int s = 1; s <= 2; ++s)
          for (int e = 1; e <= 2; ++e)
          {
            VyrQelTopPositionOnArea* position = other->GetPtOnArea(s, e);
            if (position && position->IsSame(points[i], tol))
              at[i].push_back({other, position});
          }
      }
    }
  }
  for (const Touching& b : at[0])
  {
    int sb = 0;
    int eb = 0;
    b.area->GetSideAndDebFin(*b.position, sb, eb);
    // The neighbour may run the same way or be turned round. Past end 2, side 1 here meets either
    // side 1 of the neighbour at its end 1, or its side 2 at end 2. The test for side 2 below
    // mirrors this.
    if (!((sb == 1 && eb != end) || (sb == 2 && eb == end)))
      continue;
    for (const Touching& c : at[1])
    {
      int sc = 0;
      int ec = 0;
      c.area->GetSideAndDebFin(*c.position, sc, ec);
      if (!((sc == 2 && ec != end) || (sc == 1 && ec == end)))
        continue;
      // Both matches must be on one area and at the same end of it. Two different areas that each
      // touch one side do not continue the strip, and an area reduced to a point is not accepted
      // either.
      if (c.area == b.area && ec == eb && !b.area->Is(VyrQelTopAreaIsPoint))
      {
        contiguous = b.area;
        contiguousEnd = eb;
        return S_OK;
      }
    }
  }
  return S_OK;
}

// One equal position is enough here, unlike in the search for the contiguous area. Both outputs
// are emptied first and filled in step, so areas and positions match by index. Without repeats, an
// area found through the first use is skipped on the second, yet each equal position met in a
// single look at an area is still appended.
HRESULT VyrQelTopAreaManager::GetAreasLongitudinallyConnected(VyrQelTopArea* area, VyrQelTopPositionOnArea* position,
                                                              VyrQelArrayOfPtr* positions, VyrQelArrayOfPtr* areas,
                                                              VyrQelArrayOfPtr& work, unsigned char withRepeats)
{
  if (!area || !position || !positions || !areas || !position->GetEdgeUse())
    return E_FAIL;
  positions->RemoveAll();
  areas->RemoveAll();
  const double tol = kPositionTolerance * GetScaleFactor();
  VyrQelTopEdgeUse* uses[2] = {position->GetEdgeUse(), NeighbourUse(area, position)};
  for (VyrQelTopEdgeUse* use : uses)
  {
    if (!use || FAILED(GetAreasOnEdgeUse(use, &work, 1)))
      continue;
    for (VyrQelTopArea* other : VyrTyped<VyrQelTopArea>(work))
    {
      if (!IsLive(other) || other == area)
        continue;
      if (!withRepeats && areas->Contains(other))
        continue;
      for (int s = 1; s <= 2; ++s)
        for (int e = 1; e <= 2; ++e)
        {
          VyrQelTopPositionOnArea* candidate = other->GetPtOnArea(s, e);
          if (candidate && candidate->IsSame(position, tol))
          {
            areas->Append(other);
            positions->Append(candidate);
          }
        }
    }
  }
  return S_OK;
}

// Gives the same state to a position and to the positions of other areas at the same place, so
// that they do not differ. If the position has no edge use, the lists stay empty and only the
// position itself gets the state.
HRESULT VyrQelTopAreaManager::FixePtAndLongitudinalyConnected(VyrQelTopArea* area, VyrQelTopPositionOnArea* position,
                                                              int state)
{
  if (!area || !position)
  {
    VyrSysLogAbend("Null Parameter");
    return VYR_FAIL("no area or position is given");
  }
  VyrQelArrayOfPtr positions;
  VyrQelArrayOfPtr areas;
  VyrQelArrayOfPtr work;
  GetAreasLongitudinallyConnected(area, position, &positions, &areas, work, 1);
  // SetFixed clears the two low bits first when the state touches them.
  position->SetFixed(state);
  for (VyrQelTopPositionOnArea* found : VyrTyped<VyrQelTopPositionOnArea>(positions))
  {
    if (!found)
    {
      VyrSysLogAbend("Null Pointer");
      return VYR_FAIL("a position of the list is null");
    }
    found->SetFixed(state);
  }
  return S_OK;
}

// Moves positions onto the ends of their edge. One at a vertex goes to the nearer end however far
// it is; any other goes only from within snap. On a length of 10 with a snap of 0.5, a vertex
// position at 3 goes to 0 and one at 7 to 10, while a free position at 9.8 goes to 10 and one at 3
// stays.
HRESULT VyrQelTopAreaManager::AdjustPositions(double snap)
{
  const double tol = kPositionTolerance * GetScaleFactor();
  for (VyrQelTopArea* area = GetFirstArea(); area; area = area->GetNextArea())
  {
    if (area->IsDeleted())
      continue;
    for (int side = 1; side <= 2; ++side)
    {
      VyrQelTopEdgeUse* use = SideUse(area, side);
      VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
      if (!edge)
      {
        VyrSysLogAbend("Null Pointer");
        return E_FAIL;
      }
      const double length = edge->GetLengthOnTess();
      for (int end = 1; end <= 2; ++end)
      {
        VyrQelTopPositionOnArea* position = area->GetPtOnArea(side, end);
        const double u = position->GetAbscissa();
        double target = -1.0;
        if (position->GetVertex())
        {
          // A vertex position already within the tolerance of an end is left alone. One exactly
          // half way goes to the start, as this branch is tested first.
          if (tol <= u && u <= 0.5 * length)
            target = 0.0;
          else if (0.5 * length <= u && u <= length - tol)
            target = length;
        }
        else if (u <= snap)
          target = 0.0;
        else if (u >= length - snap)
          target = length;
        if (target < 0.0)
          continue;
        position->MoveAbsc(target, tol);
        area->RefreshStatus();
      }
    }
  }
  return S_OK;
}

HRESULT VyrQelTopAreaManager::ComputeContiguousConnections(VyrQelTopDomain* domain)
{
  if (!domain)
  {
    VyrSysLogAbend("MISSING PARAMETER");
    return E_INVALIDARG;
  }
  VyrQelArrayOfPtr* areas = nullptr;
  if (!GetAreasOnDomain(domain, areas) || !areas)
    return S_OK;
  // The working value is the mark for treated areas in the loop below. It is reset first, because
  // a 1 left over from earlier work would make the loop skip an area.
  SetAllWorkingValues(0, domain);
  if (areas->Size() < 2)
    return S_OK;
  // Improving may change the domain's list: walk it by index as it stands.
  for (int i = 1; i <= areas->Size(); ++i)
  {
    VyrQelTopArea* area = AreaAt(*areas, i);
    if (!IsLive(area) || area->GetWorkingValue() == 1)
      continue;
    ImproveContiguousAreas(area, 1);
    area->SetWorkingValue(1);
  }
  return S_OK;
}

// Adds up the lengths of the sides on this use and divides by the edge length, so the ratio can
// exceed 1 where areas overlap. count takes in each live area listed on the use. An edge that is
// not external gives 0 for both, with S_OK.
HRESULT VyrQelTopAreaManager::GetEdgeUseBoundingRatio(VyrQelTopEdgeUse* edgeUse, int& count, double& ratio)
{
  count = 0;
  ratio = 0.0;
  if (!edgeUse)
    return E_INVALIDARG;
  VyrQelTopEdge* edge = edgeUse->GetEdge();
  if (!edge)
    return VYR_FAIL("the edge use has no edge");
  if (!edge->IsExternal())
    return S_OK;
  VyrQelArrayOfPtr areas;
  GetAreasOnEdgeUse(edgeUse, &areas, 1);
  double covered = 0.0;
  for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(areas))
  {
    if (!IsLive(area))
      continue;
    ++count;
    // An area with both sides on this use counts both: overlaps count twice here.
    for (int side = 1; side <= 2; ++side)
      if (SideUse(area, side) == edgeUse)
      {
        int measured = side;
        covered += area->GetLength(measured);
      }
  }
  const double length = edge->GetLengthOnTess();
  if (length > kLengthEpsilon)
    ratio = covered / length;
  return S_OK;
}

// Gives the share of the edge covered from either of its uses, with overlaps counted once.
// Intervals 0 to 4, 3 to 6 and 8 to 10 on a length of 10 merge into stretches of 6 and 2, a ratio
// of 0.8. An edge that is not external or has no list gives 0 with S_OK.
HRESULT VyrQelTopAreaManager::GetEdgeBoundingRatio(VyrQelTopEdge* edge, double& ratio)
{
  ratio = 0.0;
  if (!edge)
    return E_INVALIDARG;
  VyrQelArrayOfPtr* onEdge = edge->IsExternal() ? GetAreasOnEdge(edge) : nullptr;
  if (!onEdge)
    return S_OK;
  std::vector<std::pair<double, double>> intervals;
  for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*onEdge))
  {
    if (!IsLive(area) || !SideUse(area, 1) || !SideUse(area, 2))
      continue;
    for (int side = 1; side <= 2; ++side)
    {
      if (SideUse(area, side)->GetEdge() != edge)
        continue;
      const double a = area->GetPtOnArea(side, 1)->GetAbscissa();
      const double b = area->GetPtOnArea(side, 2)->GetAbscissa();
      // The start of a side can have the higher abscissa, so the two are put in order. The sort
      // and the merge below rely on the lower one coming first.
      intervals.emplace_back(std::min(a, b), std::max(a, b));
    }
  }
  std::stable_sort(intervals.begin(), intervals.end(),
                   [](const auto& left, const auto& right) { return left.first < right.first; });
  double covered = 0.0;
  for (std::size_t i = 0; i < intervals.size();)
  {
    double upper = intervals[i].second;
    std::size_t next = i + 1;
    // The maximum is needed because an interval can end inside an earlier one: 0 to 9 followed by
    // 2 to 5 still ends at 9. Intervals that only touch stay apart, which gives the same sum.
    while (next < intervals.size() && intervals[next].first < upper)
      upper = std::max(upper, intervals[next++].second);
    covered += upper - intervals[i].first;
    i = next;
  }
  const double length = edge->GetLengthOnTess();
  if (length > kLengthEpsilon)
    ratio = covered / length;
  return S_OK;
}
