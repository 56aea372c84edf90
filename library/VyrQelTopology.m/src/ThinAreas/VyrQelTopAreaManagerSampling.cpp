// The sampling of thin areas: how many points each side gets and how far apart, the points
// themselves, the largest width over a stretch, and two abscissas in order. Nothing here edits an
// area.
#include "VyrQelTopAreaManager.h"

#include "VyrQelTopArea.h"
#include "VyrQelTopAreaWalk.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kPositionTolerance = 1e-6;  // of the scale factor
constexpr int kMinimumCount = 3;             // a side with length gets at least this many points
constexpr double kEdgeShare = 1.0 / 15.0;    // the step never exceeds this share of the side's edge
constexpr double kHeightStepShare = 0.5;     // of the width limit: the step of the height walk
constexpr double kSmallestHeight = 2.220446049250313e-16;
constexpr int kMaxCount = INT_MAX / 3;       // three coordinates a point must fit in an int

int CountFor(double length, double step) { return std::max(static_cast<int>(length / step) + 1, kMinimumCount); }
}  // namespace

using VyrQelTopAreaWalk::Distance;

HRESULT VyrQelTopAreaManager::GetPointsAndSteps(VyrQelTopArea* area, double, int& count1, double& step1,
                                                int& count2, double& step2)
{
  count1 = 0;
  count2 = 0;
  VyrQelTopPositionOnArea* s1 = area ? area->GetPtOnArea(1, 1) : nullptr;
  VyrQelTopPositionOnArea* e1 = area ? area->GetPtOnArea(1, 2) : nullptr;
  VyrQelTopPositionOnArea* s2 = area ? area->GetPtOnArea(2, 1) : nullptr;
  VyrQelTopPositionOnArea* e2 = area ? area->GetPtOnArea(2, 2) : nullptr;
  if (!s1 || !e1 || !s2 || !e2 || !s1->GetEdge() || !s2->GetEdge())
    return VYR_FAIL("the area lacks a side position or a side edge");
  step1 = GetWidthLimit();
  step2 = GetWidthLimit();
  // A limit that is not positive gives no step to sample with.
  if (!(step1 > 0.0))
    return VYR_FAIL("the width limit is not positive");
  const double edge1 = s1->GetEdge()->GetLengthOnTess();
  const double edge2 = s2->GetEdge()->GetLengthOnTess();
  const bool closed1 = area->Is(VyrQelTopAreaIsHalfClosed1 | VyrQelTopAreaIsClosed | VyrQelTopAreaIsHalfClosed1HalfPoint2) != 0;
  const bool closed2 = area->Is(VyrQelTopAreaIsHalfClosed2 | VyrQelTopAreaIsClosed | VyrQelTopAreaIsHalfClosed2HalfPoint1) != 0;
  const double l1 = closed1 ? edge1 : std::fabs(s1->GetDistance(e1));
  const double l2 = closed2 ? edge2 : std::fabs(e2->GetDistance(s2));

  if (area->Is(VyrQelTopAreaIsOpen | VyrQelTopAreaIsHalfClosed1 | VyrQelTopAreaIsHalfClosed2 |
               VyrQelTopAreaIsClosed))
  {
    step1 = std::min(step1, edge1 * kEdgeShare);
    step2 = std::min(step2, edge2 * kEdgeShare);
    if (!(step1 > 0.0) || !(step2 > 0.0))
      return VYR_FAIL("a side's sampling step is not positive");
    count1 = CountFor(l1, step1);
    count2 = CountFor(l2, step2);
    if (area->Is(VyrQelTopAreaIsHalfClosed1) && std::fabs(edge2 - l2) > 2.0 * step2)
    {
      // The closed side gets two points more than the other.
      count2 = std::max(static_cast<int>((count1 + count2) * 0.5), kMinimumCount);
      count1 = count2 + 2;
    }
    else if (area->Is(VyrQelTopAreaIsHalfClosed2) && std::fabs(l1 - edge1) > 2.0 * step1)
    {
      count1 = std::max(static_cast<int>((count1 + count2) * 0.5), kMinimumCount);
      count2 = count1 + 2;
    }
    else
    {
      count1 = std::max(static_cast<int>((count1 + count2) * 0.5), kMinimumCount);
      count2 = count1;
    }
    step1 = l1 / (count1 - 1);
    step2 = l2 / (count2 - 1);
  }
  else if (area->Is(VyrQelTopAreaIsHalfPoint2 | VyrQelTopAreaIsHalfClosed1HalfPoint2))
  {
    count1 = CountFor(l1, step1);
    step1 = l1 / (count1 - 1);
    count2 = 1;
    step2 = 0.0;
  }
  else if (area->Is(VyrQelTopAreaIsHalfPoint1 | VyrQelTopAreaIsHalfClosed2HalfPoint1))
  {
    count2 = CountFor(l2, step2);
    step2 = l2 / (count2 - 1);
    count1 = 1;
    step1 = 0.0;
  }
  else if (area->Is(VyrQelTopAreaIsPoint))
  {
    count1 = 1;
    count2 = 1;
    step1 = 0.0;
    step2 = 0.0;
  }
  else if (VyrTrace* print = VyrQelTraceServices::_Print)
    print->TraPrint("VyrQelTopAreaManager::GetPoints : No discretisation \n");
  // A count past what an array of points can hold is refused.
  if (count1 > kMaxCount || count2 > kMaxCount)
  {
    count1 = 0;
    count2 = 0;
    return VYR_FAIL("a side needs more points than an array can hold");
  }
  return S_OK;
}

double* VyrQelTopAreaManager::GetPoints(int count, double step, VyrQelTopPositionOnArea* first,
                                        VyrQelTopPositionOnArea* last, double tol)
{
  if (!first || !last || !first->IsOnSameEdgeUse(last, nullptr) || count < 1 || count > kMaxCount)
    return nullptr;
  // Inner points need a step to be apart.
  if (count > 2 && step == 0.0)
    return nullptr;
  auto* points = new double[3 * static_cast<std::size_t>(count)];
  first->GetCoor(points);
  if (count == 1)
    return points;
  VyrQelTopPositionOnArea extremity(*first);
  extremity.Move(step > 0.0 ? 1 : -1, tol);
  VyrQelTopPositionOnArea current(*first);
  for (int k = 1; k <= count - 2; ++k)
  {
    // Past the end of the use the walk goes on from its other end: a closed use is walked round.
    double remaining = step;
    const double toExtremity = current.GetDistance(&extremity);
    if (std::fabs(toExtremity) < std::fabs(step))
    {
      current.Move(step > 0.0 ? -1 : 1, tol);
      remaining = step - toExtremity;
    }
    current.Move(remaining, tol, nullptr, nullptr);
    current.GetCoor(points + 3 * k);
  }
  last->GetCoor(points + 3 * (count - 1));
  return points;
}

HRESULT VyrQelTopAreaManager::GetMaxHeight(VyrQelTopPositionOnArea* p1, VyrQelTopPositionOnArea* p2, int dir,
                                           double& height, int mode)
{
  if (mode == 0)
    height = DBL_MAX;
  if (!p1 || !p2 || !p1->GetEdgeUse() || !p2->GetEdgeUse())
    return E_FAIL;
  const double tol = kPositionTolerance * GetScaleFactor();
  VyrQelTopPositionOnArea w1(*p1);
  VyrQelTopPositionOnArea w2(*p2);
  double target[3] = {0.0, 0.0, 0.0};
  if (p1->GetVertex())
  {
    w1.GetCoor(target);
    w2.MoveClosest(target, tol, nullptr, nullptr);
    if (mode == 0)
      height = Distance(*p1, w2);
    return S_OK;
  }
  const double step = dir * GetWidthLimit() * kHeightStepShare;
  if (mode == 0)
    height = kSmallestHeight;
  for (bool ended = false; !ended;)
  {
    ended = w1.Move(step, tol, nullptr, nullptr) != 0 || step == 0.0;
    w1.GetCoor(target);
    if (w2.MoveClosest(target, tol, nullptr, nullptr) > 0)
    {
      if (mode == 0)
      {
        w2.MoveEdgeUse();
        w2.MoveClosest(target, tol, nullptr, nullptr);
      }
      else if (mode == 1)
        ended = true;
    }
    const double d = Distance(w1, w2);
    if (mode == 0)
    {
      if (d > height)
      {
        height = d;
        p1->Move(&w1);
        p2->Move(&w2);
      }
    }
    else if (mode == 1)
    {
      if (height >= d)
      {
        p1->Move(&w1);
        p2->Move(&w2);
      }
      else
        ended = true;
    }
  }
  return S_OK;
}

int VyrQelTopAreaManager::GetSortedCoupleAbsc(VyrQelTopPositionOnArea& a, VyrQelTopPositionOnArea& b, double& first,
                                              double& second, short descending)
{
  if (!a.IsOnSameEdgeUse(&b, nullptr))
    return 0;
  first = a.GetAbscissa();
  second = b.GetAbscissa();
  if ((descending == 0 && first > second) || (descending != 0 && first < second))
  {
    std::swap(first, second);
    return 1;
  }
  return 0;
}
