// The walk of one end of a thin area along its two sides, until the strip stops being thin, reaches a
// vertex or meets a neighbour's limit point, and the evolution status that steers every walk of two
// facing positions (detection, prolongation and the collision treatment).
#include "VyrQelTopAreaManager.h"

#include "VyrQelTopArea.h"
#include "VyrQelTopAreaWalk.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"

#include <cmath>
#include <memory>
#include <numbers>

using namespace VyrQelTopAreaWalk;

namespace
{
// Bounds a walk whose steps would not settle; on reaching it the area keeps the end set by the
// last step.
constexpr int kWalkCap = 10000;  // steps of one prolongation walk
const double kCos45 = std::cos(std::numbers::pi / 4.0);
}  // namespace

// Sets bits in the status, or removes them when clear is set, keeping exclusive bits apart. Zero
// bits reset the whole status, whatever clear says. Setting 0x8 on 0x1002 gives 0x1008: phase 0x2
// goes and 0x1000 stays.
void VyrQelTopAreaManager::SetEvolutionStatus(int bits, int& status, short clear)
{
  if (bits == 0)
  {
    status = 0;
    return;
  }
  auto apply = [&](int bit, int exclusive) {
    // Clearing touches only the bit itself; the bits it excludes are not restored.
    if (clear)
      status &= ~bit;
    else
      status = (status & ~exclusive) | bit;
  };
  constexpr int kPhases = 0x1 | 0x2 | 0x4 | 0x8 | 0x10;
  // At most one phase is applied per call, the lowest one present in bits.
  for (const int phase : {0x1, 0x2, 0x4, 0x8, 0x10})
    if (bits & phase)
    {
      apply(phase, phase == 0x8 ? kPhases | 0x20 : kPhases);
      break;
    }
  // Comes after the phase, so a call with 0x28 ends up with 0x20 alone: 0x8 is set first and then
  // excluded.
  if (bits & 0x20)
    apply(0x20, 0x8);
  if (bits & 0x40)
    apply(0x40, 0x80);
  else if (bits & 0x80)
    apply(0x80, 0x40);
  if (bits & 0x100)
    apply(0x100, 0x200);
  else if (bits & 0x200)
    apply(0x200, 0x100);
  // Bits 10 to 16 exclude nothing and are set or cleared independently.
  const int free = bits & 0x1fc00;
  if (clear)
    status &= ~free;
  else
    status |= free;
}

// Derives the status for the next step from the outcome of this one. ProlongArea goes on only
// while 0x8 survives here. Its walks carry 0x1000, under which a failed step yields 0, whereas
// other walks fall back to phase 0x2.
void VyrQelTopAreaManager::UpdateEvolutionStatus(short advanced, int limitResult, int check, int& status, int)
{
  int s = status & ~0x400;
  const auto searching = [&s] { s = (s & ~(0x1 | 0x4 | 0x8 | 0x10)) | 0x2; };
  if (!advanced)
  {
    if ((s & 0x1000) || (check & 0x40))
      s = 0;
    else
      searching();
  }
  else if (check & 0x4)
  {
    if ((check & 0x100) || (s & 0x1000))
      s = 0;
    else
      searching();
  }
  else if ((check & 0x40) && (check & 0x200) && !(check & 0x2000))
    s = 0;
  else if (s & 0x20)
  {
    if (((limitResult & 0x2) && !(limitResult & 0x10)) || (s & 0x800))
      s = (s & ~(0x1 | 0x2 | 0x8 | 0x10)) | 0x4;
    else if (!(s & 0x4))
      searching();
  }
  else if (!(s & 0x8))
  {
    if (!(check & 0x200))
      s = (s & ~(0x1 | 0x2 | 0x4 | 0x8)) | 0x10;
    else
      searching();
  }
  else
  {
    s = (s | 0x400 | 0x8) & ~(0x1 | 0x2 | 0x4 | 0x10 | 0x20);
    // Bits 0x2000 and 0x4000 mark side 1 and side 2 as blocked; with both set a prolongation has
    // nowhere left to go.
    if ((s & 0x1000) && (s & 0x2000) && (s & 0x4000))
      s = 0;
    if ((s & 0x1000) && (s & (0x2000 | 0x4000)))
    {
      // One side is blocked. If a neighbour's limit point stopped it, which 0x10000 records,
      // 0x8000 lets the other side go on alone; otherwise the walk ends. For example 0x13548
      // becomes 0x1b548.
      if (s & 0x10000)
        s |= 0x8000;
      else
        s = 0;
    }
    if ((s & 0x1000) && !(check & 0x800))
      s = 0;
  }
  // These two bits count for a single update and must not steer the next step.
  status = s & ~(0x20 | 0x800);
}

namespace
{
// The walk of ProlongArea: the five positions of each side and the status of the walk.
struct ProlongWalk
{
  Position current[2];
  Position candidate[2];
  Position next[2];
  Position initial[2];
  Position limit[2];
};
}  // namespace

// Walks one end of area i1 of list 1, end 2 for a positive dir and end 1 otherwise, and rewrites
// that end at each step that advances. Returns 0 on missing input, -1 if a limit point has no
// owner, 1 if a side is at the end of its use, 4 if both sides stand on their limit points, and 2
// otherwise. The limit points and owners are updated in place when a neighbour is deleted.
int VyrQelTopAreaManager::ProlongArea(int i1, int i2, int dir, VyrQelTopPositionOnArea*& maxPt1,
                                      VyrQelTopArea*& areaOwningMaxPt1, VyrQelTopArea** areas1, int* sides1, int count1,
                                      VyrQelTopPositionOnArea*& maxPt2, VyrQelTopArea*& areaOwningMaxPt2,
                                      VyrQelTopArea** areas2, int* sides2, int count2, double contourLength1,
                                      double contourLength2, unsigned char geometryFlag)
{
  if (!GetTopManagerAlgorithms() || !areas1 || i1 < 0 || i1 >= count1 || !areas1[i1])
    return 0;
  VyrQelTopArea* area = areas1[i1];
  const int end = dir > 0 ? 2 : 1;
  VyrQelTopPositionOnArea* ends[2] = {area->GetPtOnArea(1, end), area->GetPtOnArea(2, end)};
  if (!ends[0] || !ends[1])
    return 0;
  const int sgn = dir >= 0 ? 1 : -1;
  const double tol = Tolerance(*this);

  ProlongWalk walk;
  for (int k = 0; k < 2; ++k)
  {
    VyrQelTopEdgeUse* use = area->GetEdgeUse(k + 1);
    walk.current[k] = Copy(*ends[k], use);
    walk.candidate[k] = Copy(*ends[k], use);
    walk.next[k] = Copy(*ends[k], use);
    walk.initial[k] = Copy(*ends[k], use);
    walk.limit[k] = Copy(*ends[k], use);
  }
  VyrQelTopPositionOnArea& cur1 = *walk.current[0];
  VyrQelTopPositionOnArea& cur2 = *walk.current[1];
  VyrQelTopPositionOnArea& cand1 = *walk.candidate[0];
  VyrQelTopPositionOnArea& cand2 = *walk.candidate[1];
  VyrQelTopPositionOnArea& next1 = *walk.next[0];
  VyrQelTopPositionOnArea& next2 = *walk.next[1];
  VyrQelTopPositionOnArea& initial1 = *walk.initial[0];
  VyrQelTopPositionOnArea& initial2 = *walk.initial[1];
  VyrQelTopPositionOnArea& limit1 = *walk.limit[0];
  VyrQelTopPositionOnArea& limit2 = *walk.limit[1];

  int check = 0;
  // Phase 0x8 together with the prolongation mark 0x1000. A side that already stands at its use
  // end or limit point starts out blocked, with 0x8000 set so that the other side may walk alone.
  int status = 0x1008;
  if (AtUseEnd(limit1, sgn > 0, tol) || Near(limit1, maxPt1))
    status = 0xb008;
  if (AtUseEnd(limit2, sgn < 0, tol) || Near(limit2, maxPt2))
    status |= 0xc000;
  // Both sides are blocked before the first step, so the loop is skipped and the result follows
  // from the positions alone.
  if ((status & 0x2000) && (status & 0x4000))
  {
    check = 0x800;
    status = 0;
  }

  const double angleLimit = IsCollapseMode() ? 0.0 : kCos45;
  int limitResult = 0;
  bool movedOnce = false;
  for (int steps = 0; (status & 0x8) && steps < kWalkCap; ++steps)
  {
    const short advanced =
        ComputeNextPosition(cur1, next1, cur2, next2, status, check, sgn, contourLength1, contourLength2, &limit1, &limit2);
    if (advanced)
    {
      bool accepted = false;
      bool closed = false;
      // Only one side can still move. The end may close where that side reaches its limit point or
      // an extremity without twisting the end too much; when one neighbour owns both limit points,
      // the twist does not matter there.
      if (status & 0x8000)
      {
        const bool side1Blocked = status & 0x2000;
        const bool side2Blocked = status & 0x4000;
        const bool sameOwner = areaOwningMaxPt1 && areaOwningMaxPt1 == areaOwningMaxPt2;
        auto deformationOk = [&] { return CheckAngleDeformation(initial1, next1, initial2, next2, 1) != 0; };
        const bool closeOnNext =
            (side1Blocked && maxPt2 && Reached(maxPt2, initial2, next2, tol) && (deformationOk() || sameOwner)) ||
            (side2Blocked && maxPt1 && Reached(maxPt1, initial1, next1, tol) && (deformationOk() || sameOwner)) ||
            (((side1Blocked && next2.IsExtremity(tol)) || (side2Blocked && next1.IsExtremity(tol))) &&
             deformationOk());
        if (closeOnNext)
        {
          limit1.Move(&next1);
          limit2.Move(&next2);
          status |= 0x6000;
          closed = true;
        }
        else if (!movedOnce)
        {
          // The free side gets one further step to reach such a place. The continue skips the
          // status update, so the walk goes on unchanged.
          movedOnce = true;
          cur1.Move(&next1);
          cur2.Move(&next2);
          continue;
        }
        else
        {
          // The second step did not close either, so both limits return to the end the area had at
          // the start.
          limit1.Move(&initial1);
          limit2.Move(&initial2);
          status |= 0x6000;
          closed = true;
        }
      }
      double step = tol;
      if (!closed)
      {
        // One percent of the shorter advance, but not below the tolerance. The signs make both
        // advances positive, as side 2 runs against side 1: advances of 20 and 12 with a tolerance
        // of 0.05 give 0.12.
        step = std::fmax(0.01 * std::fmin(sgn * cur1.GetDistance(&next1), -sgn * cur2.GetDistance(&next2)), tol);
        int scratch = 0;
        check = CheckGeometry(cur1, cand1, next1, cur2, cand2, next2, sgn, status, scratch, check, step, geometryFlag);
        if (check & 0x800)
          accepted = true;
        else
        {
          VyrQelTopVertex* start1 = nullptr;
          VyrQelTopVertex* stop1 = nullptr;
          VyrQelTopVertex* start2 = nullptr;
          VyrQelTopVertex* stop2 = nullptr;
          VyrQelTopEdgeUse* use1 = area->GetEdgeUse(1);
          VyrQelTopEdgeUse* use2 = area->GetEdgeUse(2);
          if (use1)
            use1->GetCurrentVertices(start1, stop1);
          if (use2)
            use2->GetCurrentVertices(start2, stop2);
          const double width = GetWidthLimit();
          // The geometry check refused the step, but some ends are still legitimate. Here both
          // sides meet at one place on extremities, so the strip closes to a point.
          if (next1.IsExtremity(tol) && next2.IsExtremity(tol) && Distance(next1, next2) <= tol)
            accepted = true;
          else if ((check & 0x2) && use1 && use1 == use2)
            accepted = true;
          else if ((check & 0x2) && (next1.IsExtremity(tol) || next2.IsExtremity(tol) ||
                                     Reached(maxPt2, initial2, next2, tol) || Reached(maxPt1, initial1, next1, tol)))
          {
            limit1.Move(&next1);
            limit2.Move(&next2);
            status |= 0x6000;
            closed = true;
          }
          else if (!start1 || !stop1 || !start2 || !stop2)
          {
            // A side's use without its end vertices cannot close at a corner: the walk ends here.
            status |= 0x6000;
            closed = true;
          }
          // Both sides head for the vertex their uses share: a step that ends within the width of it
          // closes the area into that corner.
          else if (sgn > 0 && stop1 == start2 && std::fabs(next1.GetDistanceToExtremity(true)) <= width &&
                   std::fabs(next2.GetDistanceToExtremity(false)) <= width)
            accepted = true;
          else if (sgn < 0 && start1 == stop2 && std::fabs(next1.GetDistanceToExtremity(false)) <= width &&
                   std::fabs(next2.GetDistanceToExtremity(true)) <= width)
            accepted = true;
          else
          {
            // No exception applies: both sides are blocked and the limits stay where the last
            // accepted step left them.
            status |= 0x6000;
            closed = true;
          }
          if (accepted)
          {
            // An exception is handled like a passed check: the whole step is taken, and 0x800 is
            // set because UpdateEvolutionStatus would otherwise end the walk.
            cand1.Move(&next1);
            cand2.Move(&next2);
            check |= 0x800;
          }
        }
      }
      if (accepted)
      {
        // A side that lands on a vertex is moved there exactly, so the search for the limit
        // position cannot leave it just short of it.
        for (int k = 0; k < 2; ++k)
          if (walk.next[k]->GetVertex())
          {
            walk.current[k]->Move(walk.next[k].get());
            walk.candidate[k]->Move(walk.next[k].get());
          }
        limit1.Move(&cand1);
        limit2.Move(&cand2);
        // The positions are passed in the order of side 1, so current and next change places when
        // walking towards end 1.
        limitResult = sgn > 0 ? FindLimitPosition(cur1, limit1, next1, cur2, limit2, next2, sgn, step)
                              : FindLimitPosition(next1, limit1, cur1, next2, limit2, cur2, sgn, step);
        // Neither side gained more than the step precision, so the walk is stopped.
        if (cur1.IsEqual(&limit1, step) && cur2.IsEqual(&limit2, step))
          status |= 0x6000;
      }

      // The end step: the wide-angle bit, the neighbours' limit points, and the new end of the area.
      double cosValue = 0.0;
      CheckValidAngle(cur1, next1, cur2, next2, angleLimit, cosValue);
      if (!(status & (0x2000 | 0x4000)) || (status & 0x10000))
      {
        // A cosine of 0.5, for example, sets the wide-angle bit, as it lies below cos 45°, while
        // 0.9 clears it.
        if (cosValue <= kCos45)
          area->Set(VyrQelTopAreaIsWideAngle);
        else
          area->Unset(VyrQelTopAreaIsWideAngle);
      }
      // Each round handles one side, and a deletion can bring up another neighbour to test, so the
      // rounds are bounded by the sizes of both lists: 3 and 4 areas allow 9.
      const int searchCap = count1 + count2 + 2;
      for (int round = 0; round < searchCap; ++round)
      {
        const bool beyond1 = Beyond(maxPt1, initial1, limit1, tol);
        const bool beyond2 = !beyond1 && Beyond(maxPt2, initial2, limit2, tol);
        if (!beyond1 && !beyond2)
          break;
        const int k = beyond1 ? 0 : 1;
        VyrQelTopPositionOnArea*& maxPt = k == 0 ? maxPt1 : maxPt2;
        VyrQelTopArea*& owner = k == 0 ? areaOwningMaxPt1 : areaOwningMaxPt2;
        VyrQelTopPositionOnArea& limit = *walk.limit[k];
        const VyrQelTopPositionOnArea& initial = *walk.initial[k];
        if (!owner)
        {
          VyrQelTraceServices::QelLogError(__FILE__, __LINE__,
                                           k == 0 ? "VyrQelTopAreaManager::ProlongArea ( AreaOwningMaxPt1 = NULL ) "
                                                  : "VyrQelTopAreaManager::ProlongArea ( AreaOwningMaxPt2 = NULL ) ",
                                           E_FAIL);
          return -1;
        }
        // The neighbour gives way if it is wide-angled and this area is not, or if the new end
        // sits on a vertex. In other cases this area stops at the neighbour.
        if ((!area->Is(VyrQelTopAreaIsWideAngle) && owner->Is(VyrQelTopAreaIsWideAngle)) || limit.GetVertex())
        {
          owner->MovePoint(*maxPt, &limit);
          // The neighbour has shrunk to a point, or its end still lies inside the stretch just
          // gained, so it is removed and the next obstacle is looked up.
          if (owner->Is(VyrQelTopAreaIsPoint) ||
              (maxPt->IsBetween(&initial, &limit, 0.0) && maxPt->GetAbscissa() != limit.GetAbscissa()))
          {
            owner->SetDeleted();
            // owner is a reference that the search overwrites, so the deleted area is remembered
            // here. If it also held the limit on the other side, that limit has to be looked up
            // again too.
            VyrQelTopArea* const gone = owner;
            auto search = [&](int side) {
              if (side == 0)
                FindNearestPointOnArea(i1, areas1, sides1, count1, dir, maxPt1, areaOwningMaxPt1, 1);
              else
                FindNearestPointOnArea(i2, areas2, sides2, count2, -dir, maxPt2, areaOwningMaxPt2, 1);
            };
            VyrQelTopArea* const otherOwner = k == 0 ? areaOwningMaxPt2 : areaOwningMaxPt1;
            if (otherOwner == gone)
              search(1 - k);
            search(k);
          }
        }
        else
        {
          limit.Move(maxPt);
          // Blocks this side and adds 0x10000, which tells UpdateEvolutionStatus that a neighbour
          // was the cause and that the other side may continue.
          status |= k == 0 ? 0x12000 : 0x14000;
        }
      }
      area->Modify(1, dir, &limit1, &limit2);
      status = ((status & ~(0x80 | 0x200)) | 0x40 | 0x100);
    }
    UpdateEvolutionStatus(advanced, limitResult, check, status, dir);
  }

  // Tested before the limit points, so an end that satisfies both conditions returns 1 and goes to
  // SnapEnd rather than Merge.
  if (AtUseEnd(limit1, sgn > 0, tol) || AtUseEnd(limit2, sgn < 0, tol))
    return 1;
  // Exact equality works because a side stopped by a neighbour was moved onto that very limit
  // point.
  if (!(check & 0x4) && maxPt1 && maxPt2 && limit1.GetAbscissa() == maxPt1->GetAbscissa() &&
      limit2.GetAbscissa() == maxPt2->GetAbscissa())
    return 4;
  return 2;
}

