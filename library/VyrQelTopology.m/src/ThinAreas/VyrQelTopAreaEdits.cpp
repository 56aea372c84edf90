// The edits of a thin area: crop, extend, cut, split, move one position, prolong the ends to the
// nearby vertices or areas, and the normalisation of an area reduced to a point. Every edit keeps
// the status current; an area reduced to nothing is marked deleted.
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
// This is 11.25 degrees, the angle Crop and Split hand to ComputeEquivalentPoint when they look
// for the place facing a cut.
constexpr double kEquivalentAngle = std::numbers::pi / 16.0;
constexpr double kTangentStepRatio = 0.01;  // of the largest gap: the step of the tangents compared
constexpr double kGapReach = 1.5;           // a gap is closed only by a move it does not overrun by more
constexpr int kPinned = 1;                  // the fix state of a position pinned by a crop or a split
constexpr int kRectangularEnd = 2;          // the fix state of the positions of a rectangular end

using Position = std::unique_ptr<VyrQelTopPositionOnArea>;

VyrMathPoint Coordinates(VyrQelTopPositionOnArea& position)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  position.GetCoor(xyz);
  return VyrMathPoint(xyz);
}

// Crop can reach the same area twice, once from the moved end and once from the facing one, so the
// list is tested before each append.
void AppendOnce(VyrQelArrayOfPtr& list, VyrQelTopArea* area)
{
  if (!list.Contains(area))
    list.Append(area);
}
}  // namespace

// Hands back a position the caller must release, as Crop and Split do by holding it in a Position.
// The result is null when the manager or one of the four ends is missing.
VyrQelTopPositionOnArea* VyrQelTopArea::ComputeEquivalentPoint(VyrQelTopPositionOnArea& position,
                                                               double* distance, double angle)
{
  if (!_Manager || !_Start1 || !_End1 || !_Start2 || !_End2)
    return nullptr;
  return _Manager->ComputeEquivalentPoint(*_Start1, *_End1, *_Start2, *_End2, position, distance, angle);
}

// Shortens the area at one end: debFin 1 moves the start, 2 the end, and 3 - side names the facing
// side. modifiedAreas must come in null or pointing to a heap list, because it is deleted and
// replaced. The new list receives the areas moved by propagation, so without propagate it comes
// back empty.
HRESULT VyrQelTopArea::Crop(double abscissa, int side, int debFin, VyrQelArrayOfPtr*& modifiedAreas,
                            unsigned char withOpposite, unsigned char propagate, unsigned char pin)
{
  if (!_Manager)
    return VYR_QEL_LOG_ERROR("\"Missing Attribute\"", E_NOTIMPL);
  const double tol = Tolerance();
  VyrQelTopPositionOnArea cut(GetEdgeUse(side), abscissa, nullptr, 0);
  // With a tolerance of 0.0 the cut has to lie within the present side, so this call cannot
  // lengthen the area; Extend serves for that.
  if (!cut.IsBetween(GetPtOnArea(side, 1), GetPtOnArea(side, 2), 0.0))
    return VYR_QEL_LOG_ERROR("\"Invalid Arg AbscPtCut\"", E_INVALIDARG);
  VyrQelTopPositionOnArea* moved = GetPtOnArea(side, debFin);
  VyrQelTopPositionOnArea* facing = GetPtOnArea(3 - side, debFin);
  if ((side != 1 && side != 2) || !moved || !facing)
    return VYR_QEL_LOG_ERROR("\"Null Pointer\"", E_FAIL);
  // The facing target is found before anything moves, so that a refusal leaves the area whole.
  Position opposite(withOpposite ? ComputeEquivalentPoint(cut, nullptr, kEquivalentAngle) : nullptr);
  if (withOpposite && !opposite)
    return VYR_QEL_LOG_ERROR("\"Null Pointer\"", E_FAIL);

  // The caller's list is given up only after the arguments and the facing target have been
  // accepted; a refusal above leaves it as it was.
  delete modifiedAreas;
  modifiedAreas = new VyrQelArrayOfPtr();
  if (propagate)
  {
    struct Target
    {
      VyrQelTopPositionOnArea* position;
      VyrQelTopPositionOnArea* target;
    };
    // Each end of this area is paired with the place it goes to. Without withOpposite the second
    // target is null, and the areas connected to the facing end are left alone.
    const Target targets[] = {{moved, &cut}, {facing, opposite.get()}};
    for (const Target& entry : targets)
    {
      if (!entry.target)
        continue;
      VyrQelArrayOfPtr positions;
      VyrQelArrayOfPtr areas;
      VyrQelArrayOfPtr work;
      // The connected positions are looked up while this area's own two ends still stand at their
      // old places; those move after the loop.
      if (FAILED(
              _Manager->GetAreasLongitudinallyConnected(this, entry.position, &positions, &areas, work, 1)))
        return VYR_QEL_LOG_ERROR("\"Null pointer\"", E_FAIL);
      // The lists are checked whole before any position of another area moves.
      if (positions.Size() > areas.Size())
        return VYR_QEL_LOG_ERROR("\"Null Pointer\"", E_FAIL);
      // The lists are numbered from 1 and read in pairs, position i belonging to area i. Extra
      // areas beyond the last position are ignored.
      for (int i = 1; i <= positions.Size(); ++i)
        if (!positions[i] || !areas[i])
          return VYR_QEL_LOG_ERROR("\"Null Pointer\"", E_FAIL);
      for (int i = 1; i <= positions.Size(); ++i)
      {
        auto* position = static_cast<VyrQelTopPositionOnArea*>(positions[i]);
        auto* area = static_cast<VyrQelTopArea*>(areas[i]);
        position->MoveAbsc(entry.target->GetAbscissa(), tol);
        // Pinning applies to the cut side alone. Positions that follow the facing target keep
        // their fix state.
        if (pin && entry.target == &cut)
          position->SetFixed(kPinned);
        area->RefreshStatus();
        AppendOnce(*modifiedAreas, area);
      }
    }
  }
  moved->MoveAbsc(cut.GetAbscissa(), tol);
  if (withOpposite)
    facing->MoveAbsc(opposite->GetAbscissa(), tol);
  if (pin)
    moved->SetFixed(kPinned);
  // The status has to be recomputed before the point test, which would otherwise judge the area by
  // its ends before the move.
  RefreshStatus();
  if (Is(VyrQelTopAreaIsPoint))
    SetDeleted();
  return S_OK;
}

// Lengthens the area by cropping the one that continues it. Nothing here moves this area's own
// end: it follows through the propagation of the neighbour's Crop, which is why propagate is
// passed as 1.
HRESULT VyrQelTopArea::Extend(double abscissa, int side, int debFin, VyrQelArrayOfPtr*& modifiedAreas,
                              unsigned char withOpposite, unsigned char pin)
{
  if (!_Manager)
    return VYR_QEL_LOG_ERROR("\"Null Attribute\"", E_NOTIMPL);
  const VyrQelTopPositionOnArea place(GetEdgeUse(side), abscissa, nullptr, 0);
  VyrQelTopArea* next = nullptr;
  int nextEnd = 0;
  if (FAILED(_Manager->GetAreaLongitudinallyContiguous(this, debFin, next, nextEnd)) || !next)
    return VYR_FAIL("no area continues the area at that end");
  // Two areas that touch with ends of the same kind number their sides the opposite way.
  const int nextSide = nextEnd == debFin ? 3 - side : side;
  // The new place must fall on the side of the immediate neighbour, so one call cannot extend past
  // that area.
  if (!place.IsBetween(next->GetPtOnArea(nextSide, 1), next->GetPtOnArea(nextSide, 2), 0.0))
    return VYR_FAIL("the place lies outside the next area's side");
  VYR_TRY(next->Crop(abscissa, nextSide, nextEnd, modifiedAreas, withOpposite, 1, pin));
  if (!modifiedAreas)
    return VYR_QEL_LOG_ERROR("\"Null Pointer\"", E_FAIL);
  // Crop lists the areas that followed the move, not the one it was called on, so the neighbour is
  // added here.
  AppendOnce(*modifiedAreas, next);
  return S_OK;
}

// Removes a middle stretch. With side 1, a and c lie on side 1 and b and d on side 2; otherwise
// the pairs are exchanged. If side 1 runs from 0 to 100 and is cut at 60 and 40, the cuts are
// reordered, this area keeps 0 to 40 and the returned area covers 60 to 100. A null result means
// this area was not changed.
VyrQelTopArea* VyrQelTopArea::Cut(VyrQelTopPositionOnArea* a, VyrQelTopPositionOnArea* b,
                                  VyrQelTopPositionOnArea* c, VyrQelTopPositionOnArea* d, int side)
{
  if (!a || !b || !c || !d || !_Manager || !_Start1 || !_End1 || !_Start2 || !_End2)
    return nullptr;
  const double tol = Tolerance();
  VyrQelTopPositionOnArea* cuts1[2] = {side == 1 ? a : b, side == 1 ? c : d};
  VyrQelTopPositionOnArea* cuts2[2] = {side == 1 ? b : a, side == 1 ? d : c};
  // Of the two cut points of a side, the one between the side's start and the other comes first.
  if (!cuts1[0]->IsBetween(_Start1, cuts1[1], tol))
    std::swap(cuts1[0], cuts1[1]);
  if (!cuts2[0]->IsBetween(_Start2, cuts2[1], tol))
    std::swap(cuts2[0], cuts2[1]);
  // The copies keep edge use, abscissa and vertex but take fix state 0, so a pin on a cut point or
  // on the old end does not pass to the new area.
  const auto unpinned = [](const VyrQelTopPositionOnArea* position) {
    return VyrQelTopPositionOnArea(position->GetEdgeUse(), position->GetAbscissa(), position->GetVertex(), 0);
  };
  VyrQelTopPositionOnArea start1 = unpinned(cuts1[1]);
  VyrQelTopPositionOnArea start2 = unpinned(cuts2[1]);
  VyrQelTopPositionOnArea end1 = unpinned(_End1);
  VyrQelTopPositionOnArea end2 = unpinned(_End2);
  // The stretch beyond the cut exists before this area gives it up.
  VyrQelTopArea* beyond = _Manager->CreateArea(&start1, &end1, &start2, &end2, Is(VyrQelTopAreaIsWideAngle));
  if (!beyond)
    return nullptr;
  _End1->Move(cuts1[0]);
  _End2->Move(cuts2[0]);
  RefreshStatus();
  return beyond;
}

// Replaces the area by two pieces that meet at the cut, then marks this one deleted. Callers must
// test first and second as well as the result: a cut within tolerance of either end returns S_OK
// with both null and changes nothing.
HRESULT VyrQelTopArea::Split(double abscissa, int side, VyrQelTopPositionOnArea* opposite,
                             VyrQelTopArea*& first, VyrQelTopArea*& second, unsigned char pin)
{
  first = second = nullptr;
  if (!_Manager)
    return VYR_QEL_LOG_ERROR("\"Missing Attribute\"", E_NOTIMPL);
  const double tol = Tolerance();
  VyrQelTopPositionOnArea* start = GetPtOnArea(side, 1);
  VyrQelTopPositionOnArea* end = GetPtOnArea(side, 2);
  VyrQelTopPositionOnArea cut(GetEdgeUse(side), abscissa, nullptr, 0);
  if (start && end && (cut.IsEqual(start, tol) || cut.IsEqual(end, tol)))
  {
    VyrQelTraceServices::_Print->TraPrint("Nothing to cut in VyrQelTopArea::Split\n");
    return S_OK;
  }
  if (!cut.IsBetween(start, end, tol))
    return VYR_QEL_LOG_ERROR("\"Invalid Arg AbscPtCut\"", E_INVALIDARG);
  // A given opposite is copied, so the local owner can release either kind of position while the
  // caller keeps its own.
  Position facing(opposite ? new VyrQelTopPositionOnArea(*opposite)
                           : ComputeEquivalentPoint(cut, nullptr, kEquivalentAngle));
  if (!facing)
    return VYR_QEL_LOG_ERROR("\"Null Pointer\"", E_FAIL);
  // The pin is set before the pieces are built because the same cut position is handed to both.
  // The facing position is not pinned.
  if (pin)
    cut.SetFixed(kPinned);
  VyrQelTopPositionOnArea* cut1 = side == 1 ? &cut : facing.get();
  VyrQelTopPositionOnArea* cut2 = side == 1 ? facing.get() : &cut;
  FixExtremities();
  const int wideAngle = Is(VyrQelTopAreaIsWideAngle);
  VyrQelTopArea* before = _Manager->CreateArea(_Start1, cut1, _Start2, cut2, wideAngle);
  VyrQelTopArea* after = before ? _Manager->CreateArea(cut1, _End1, cut2, _End2, wideAngle) : nullptr;
  if (!after)
  {
    // Nothing half made stays live beside this area.
    _Manager->DeleteArea(before);
    return VYR_QEL_LOG_ERROR("\"Null Pointer\"", E_FAIL);
  }
  // A piece reduced to a point is marked deleted but still handed back, so the caller may receive
  // a deleted area in first or second.
  for (VyrQelTopArea* piece : {before, after})
    if (piece->Is(VyrQelTopAreaIsPoint))
      piece->SetDeleted();
  SetDeleted();
  first = before;
  second = after;
  return S_OK;
}

// The position is matched to a side and an end of this area. When side stays 0 nothing moves, yet
// the status is still refreshed.
void VyrQelTopArea::MovePoint(VyrQelTopPositionOnArea& position, VyrQelTopPositionOnArea* target)
{
  if (!_Start1 || !_End1 || !_Start2 || !_End2)
    return;
  int side = 0;
  int debFin = 0;
  GetSideAndDebFin(position, side, debFin);
  if (side && target)
  {
    // A position never passes the other end of its side.
    VyrQelTopPositionOnArea* other = GetPtOnArea(side, 3 - debFin);
    position.Move(other->IsBetween(&position, target, 0.0) ? other : target);
  }
  RefreshStatus();
}

void VyrQelTopArea::Modify(int option, int debFin, VyrQelTopPositionOnArea* newOnSide1,
                           VyrQelTopPositionOnArea* newOnSide2)
{
  if (!_Start1 || !_End1 || !_Start2 || !_End2 || !_Manager || !GetEdgeUse(1) || !newOnSide1 || !newOnSide2)
    return;
  _Manager->Modify(*_Start1, *_End1, *_Start2, *_End2, option, debFin, *newOnSide1, *newOnSide2);
  // The edge use of side 1 is asked for again because the manager has just worked on the four
  // positions; without one the status is not refreshed.
  if (GetEdgeUse(1))
    RefreshStatus();
}

// Reports for each end what lies outward on the same edge use: the facing position of the next
// area, or failing that the vertex there, with the gap to it. The positions handed back belong to
// the areas. A missing end leaves nulls and a gap of 0, so a zero gap alone does not prove
// contact.
HRESULT VyrQelTopArea::GetGapsAfterArea(int side, VyrQelTopPositionOnArea*& nextAtStart,
                                        VyrQelTopPositionOnArea*& nextAtEnd, VyrQelTopVertex*& vertexAtStart,
                                        VyrQelTopVertex*& vertexAtEnd, double& gapAtStart, double& gapAtEnd)
{
  nextAtStart = nextAtEnd = nullptr;
  vertexAtStart = vertexAtEnd = nullptr;
  gapAtStart = gapAtEnd = 0.0;
  if (!_Manager)
    return VYR_QEL_LOG_ERROR("\"Null Area Manager\"", E_FAIL);
  VyrQelTopEdgeUse* use = GetEdgeUse(side);
  if (!use)
    return VYR_FAIL("the area has no edge use on the side");
  VyrQelTopVertex* useStart = nullptr;
  VyrQelTopVertex* useEnd = nullptr;
  use->GetCurrentVertices(useStart, useEnd);
  if (!useStart || !useEnd)
    return VYR_FAIL("the side's edge use lacks a current vertex");

  int count = 0;
  int* sides = nullptr;
  std::unique_ptr<VyrQelTopArea*[]> areas(
      _Manager->GetAreasOnEdgeUse(use, count, use->IsPositive() ? 1 : -1, 0.5, sides, 0));
  // The sides array is filled by the call above, so it can be taken into ownership only
  // afterwards. Both arrays are then released on each return path.
  const std::unique_ptr<int[]> ownedSides(sides);
  int self = -1;
  // The side is compared too, since an area with both sides on this edge use appears twice in the
  // list.
  for (int k = 0; k < count && self < 0; ++k)
    if (areas[k] == this && sides[k] == side)
      self = k;

  VyrQelTopPositionOnArea** nexts[2] = {&nextAtStart, &nextAtEnd};
  VyrQelTopVertex** vertices[2] = {&vertexAtStart, &vertexAtEnd};
  double* gaps[2] = {&gapAtStart, &gapAtEnd};
  for (int j = 1; j <= 2; ++j)
  {
    VyrQelTopPositionOnArea* position = GetPtOnArea(side, j);
    if (!position)
      continue;
    // Such an end has nothing left to close. A rectangular end may carry no vertex; next and
    // vertex are then both null, and ProlongToVertices leaves it in place.
    if (position->IsFixed(kRectangularEnd, false) || position->GetVertex())
    {
      *vertices[j - 1] = position->GetVertex();
      *gaps[j - 1] = 0.0;
      continue;
    }
    // Outward is backward along the use at side 1's start and side 2's end, forward otherwise.
    const bool backward = (side == 1) == (j == 1);
    // With this area at index 2, the start of side 1 looks at index 1 and the start of side 2 at
    // index 3. An area not found gives -1, which leads to the vertex case below.
    const int outward = self < 0 ? -1 : backward ? self - 1 : self + 1;
    if (outward >= 0 && outward < count)
    {
      VyrQelTopArea* next = areas[outward];
      if (!next)
      {
        nextAtStart = nextAtEnd = nullptr;
        vertexAtStart = vertexAtEnd = nullptr;
        gapAtStart = gapAtEnd = 0.0;
        return VYR_QEL_LOG_ERROR("\"Null Pointer\"", E_NOTIMPL);
      }
      // The neighbour is the area's own other side, so the end is reported as its own target, with
      // no gap to close.
      if (next == this)
      {
        *nexts[j - 1] = position;
        *gaps[j - 1] = 0.0;
        continue;
      }
      const int nextSide = sides[outward];
      // The two sides run opposite ways along the use. With equal side numbers a start therefore
      // meets an end; with different numbers a start meets a start and an end meets an end.
      const int nextEnd = (nextSide == side) == (j == 1) ? 2 : 1;
      VyrQelTopPositionOnArea* facing = next->GetPtOnArea(nextSide, nextEnd);
      *nexts[j - 1] = facing;
      *gaps[j - 1] = facing ? position->GetDistance(facing) : 0.0;
      continue;
    }
    const bool towardStart = (side == 1) == (j == 1);
    *vertices[j - 1] = towardStart ? useStart : useEnd;
    *gaps[j - 1] = position->GetDistanceToExtremity(!towardStart);
  }
  return S_OK;
}

// Moves each end that passes the tests below onto the next area's position or the vertex. A side
// whose gaps or edge cannot be had is skipped, and the result is still S_OK. The status is
// refreshed once, after both sides.
HRESULT VyrQelTopArea::ProlongToVertices(double maxGap)
{
  if (!_Manager)
    return E_FAIL;
  if (IsDeleted())
    return S_OK;
  const double tangentStep = kTangentStepRatio * maxGap;
  bool moved = false;
  for (int side = 1; side <= 2; ++side)
  {
    VyrQelTopPositionOnArea* nexts[2] = {nullptr, nullptr};
    VyrQelTopVertex* vertices[2] = {nullptr, nullptr};
    double gaps[2] = {0.0, 0.0};
    if (FAILED(GetGapsAfterArea(side, nexts[0], nexts[1], vertices[0], vertices[1], gaps[0], gaps[1])))
      continue;
    // These cases are only logged. The loop goes on and prefers the next area's position to the
    // vertex as target.
    if (nexts[0] && vertices[0])
      VYR_QEL_LOG_ERROR("\"Invalid config1\"", E_FAIL);
    if (nexts[1] && vertices[1])
      VYR_QEL_LOG_ERROR("\"Invalid config2\"", E_FAIL);
    VyrQelTopEdgeUse* use = GetEdgeUse(side);
    VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
    if (!edge)
      continue;
    VyrQelTopVertex* first = nullptr;
    VyrQelTopVertex* last = nullptr;
    edge->GetCurrentVertices(first, last);
    const double length = edge->GetLengthOnTess();
    // On a closed edge first and last are the same vertex, so the vertex could not tell abscissa 0
    // from the full length. Adding 1.0 treats a length lost in rounding beside one as zero.
    if (!first || !last || first == last || length + 1.0 == 1.0)
      continue;
    for (int j = 1; j <= 2; ++j)
    {
      VyrQelTopPositionOnArea* next = nexts[j - 1];
      VyrQelTopVertex* vertex = vertices[j - 1];
      VyrQelTopPositionOnArea* position = GetPtOnArea(side, j);
      VyrQelTopPositionOnArea* facing = GetPtOnArea(3 - side, j);
      const double gap = gaps[j - 1];
      if ((!next && !vertex) || !position || !facing)
        continue;
      if (gap + 1.0 == 1.0 && position->GetVertex())
        continue;
      Position atVertex;
      VyrQelTopPositionOnArea* target = next;
      if (!target)
      {
        // Abscissae count from the edge's first vertex: on an edge of length 25 the last vertex is
        // at 25 and the first at 0.
        const double abscissa = vertex == last ? length : 0.0;
        atVertex = std::make_unique<VyrQelTopPositionOnArea>(use, abscissa, vertex, 0);
        target = atVertex.get();
      }
      double tangentAt[3] = {0.0, 0.0, 0.0};
      double tangentTo[3] = {0.0, 0.0, 0.0};
      edge->GetTangentOnTess(position->GetAbscissa(), tangentAt, tangentStep, 0);
      edge->GetTangentOnTess(target->GetAbscissa(), tangentTo, tangentStep, 0);
      const VyrMathPoint other = Coordinates(*facing);
      const VyrMathPoint from = Coordinates(*position);
      const VyrMathPoint to = Coordinates(*target);
      // The end may not swing across the facing position.
      const double orientation =
          (VyrMathVector(tangentAt) ^ (from - other)).Dot(VyrMathVector(tangentTo) ^ (to - other));
      if (!(orientation > 0.0))
      {
        if (VyrQelTopPrint::Get())
          VyrQelTraceServices::_Print->TraPrint("ProlongToVertices mauvaise qualit\xe9 apr\xe8s "
                                                "d\xe9placement Area %d - DebFin %d - Side %d \n",
                                                _Tag, j, side);
        continue;
      }
      // The gap is signed, hence the absolute value. Beyond maxGap, a move is still accepted if
      // the straight distance is short and not much below the gap. With maxGap 10 and a gap of 12,
      // a distance of 9 passes (13.5 > 12) and one of 7 fails (10.5 < 12).
      if (std::fabs(gap) > maxGap)
      {
        const double reach = from.DistanceTo(to);
        if (!(reach < maxGap && kGapReach * reach > std::fabs(gap)))
          continue;
      }
      // Only an end that stops short of its target moves. A next area that reaches back over the end
      // lies inward: moving onto it would shorten the side, or pass its other end and turn it back.
      const bool outwardIsBackward = (side == 1) == (j == 1);
      // The arguments are ordered so that a positive distance means the target lies outward. An
      // overlap within tolerance still lets the end snap onto its target.
      if ((outwardIsBackward ? target->GetDistance(position) : position->GetDistance(target)) < -Tolerance())
        continue;
      position->Move(target);
      moved = true;
    }
  }
  if (moved)
    RefreshStatus();
  return S_OK;
}

// Acts on an area reduced to a point whose two starts lie on vertices; other areas return S_OK
// unchanged. Side 1 changes edge use when its vertex is the last of its use, side 2 when its
// vertex is the first.
HRESULT VyrQelTopArea::Correct()
{
  if (!Is(VyrQelTopAreaIsPoint))
    return S_OK;
  if (!_Start1 || !_End1 || !_Start2 || !_End2)
    return VYR_FAIL("the area lacks a side position");
  if (!_Start1->GetVertex() || !_Start2->GetVertex())
    return S_OK;
  VyrQelTopEdgeUse* use1 = GetEdgeUse(1);
  VyrQelTopEdgeUse* use2 = GetEdgeUse(2);
  if (!use1 || !use2)
    return VYR_FAIL("the area lacks an edge use on one of its sides");
  // The edges are noted before the positions change edge use, since the manager's lists are
  // brought up to date from them afterwards.
  VyrQelTopEdge* old1 = use1->GetEdge();
  VyrQelTopEdge* old2 = use2->GetEdge();
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  use1->GetCurrentVertices(first, last);
  if (last == _Start1->GetVertex())
  {
    // Start and end move together, so that the side does not end up spread over two edge uses.
    _Start1->MoveEdgeUse();
    _End1->MoveEdgeUse();
  }
  use2->GetCurrentVertices(first, last);
  if (first == _Start2->GetVertex())
  {
    _Start2->MoveEdgeUse();
    _End2->MoveEdgeUse();
  }
  // A side that moved onto another edge is listed there, and no longer on the edge it left.
  if (_Manager)
  {
    VyrQelTopEdge* edge1 = _Start1->GetEdge();
    VyrQelTopEdge* edge2 = _Start2->GetEdge();
    // An old edge is dropped only if neither side lies on it now; one side may have moved onto the
    // edge the other left.
    for (VyrQelTopEdge* old : {old1, old2})
      if (old && old != edge1 && old != edge2)
        _Manager->Unregister(this, old);
    _Manager->InsertInList(this, edge1, nullptr);
    // When both sides lie on the same edge, the first insertion already covers it.
    if (edge2 != edge1)
      _Manager->InsertInList(this, edge2, nullptr);
  }
  return S_OK;
}
