// Whether two thin areas claim the same stretch of a contour: the collision case between an area being
// walked and a registered one on one edge use, the overlap test of two registered areas of a domain,
// the overlap scan of a domain and the clean-up of the collisions between ordinary and wide-angle areas.
#include "VyrQelTopAreaManager.h"

#include "VyrMathBox.h"
#include "VyrMathVector.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaWalk.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using namespace VyrQelTopAreaWalk;

namespace
{
constexpr double kEquivalentAngle = std::numbers::pi / 16.0;  // angle tolerance of the equivalent points
constexpr double kTouchRatio = 0.01;  // of the scale factor: sides closer than this only touch
constexpr double kTouchLength = 1e-6;  // a stretch shorter than this is no overlap
constexpr int kRestartsPerPair = 10;  // restarts of one edge use allowed per pair found on it
constexpr double kSamples[2] = {0.1, 0.9};  // two samples along each side, not an interval

constexpr int kHalfClosedOrClosed = 0x10 | 0x20 | 0x40;
constexpr int kPointedEnds = 0x200 | 0x400;

// One side of the new area, oriented from its start to its end.
struct NewSide
{
  VyrQelTopPositionOnArea* start;
  VyrQelTopPositionOnArea* end;
  double a = 0.0;  // lower abscissa
  double b = 0.0;  // upper abscissa
  bool reversed = false;
};

// Along the new side: the larger the later.
double Along(const NewSide& side, double abscissa) { return side.reversed ? -abscissa : abscissa; }

bool StrictlyInside(double x, double low, double high)
{
  return std::fmin(low, high) < x && x < std::fmax(low, high);
}
}  // namespace

int VyrQelTopAreaManager::AreInCollision(VyrQelTopArea* old, int oldSide, VyrQelTopPositionOnArea& start1,
                                         VyrQelTopPositionOnArea& end1, VyrQelTopPositionOnArea& start2,
                                         VyrQelTopPositionOnArea& end2, int newSide, VyrQelTopPositionOnArea*& p,
                                         VyrQelTopPositionOnArea*& q, int mode)
{
  if (!old || !GetTopManagerAlgorithms())
    return 0;
  const double scale = GetScaleFactor();

  NewSide side{newSide == 1 ? &start1 : &start2, newSide == 1 ? &end1 : &end2};
  if (side.start->IsOnSameEdgeUse(side.end, nullptr))
  {
    side.a = std::fmin(side.start->GetAbscissa(), side.end->GetAbscissa());
    side.b = std::fmax(side.start->GetAbscissa(), side.end->GetAbscissa());
    side.reversed = side.end->GetAbscissa() < side.start->GetAbscissa();
  }
  VyrQelTopPositionOnArea& S = *side.start;
  VyrQelTopPositionOnArea& E = *side.end;

  // The old side's first and last points along the new side.
  VyrQelTopPositionOnArea* oldStart = old->GetPtOnArea(oldSide, 1);
  VyrQelTopPositionOnArea* oldEnd = old->GetPtOnArea(oldSide, 2);
  if (!oldStart || !oldEnd)
    return 0;
  double c = 0.0;
  double d = 0.0;
  VyrQelTopPositionOnArea* oldFirst = oldStart;
  VyrQelTopPositionOnArea* oldLast = oldEnd;
  if (oldStart->IsOnSameEdgeUse(oldEnd, nullptr))
  {
    const bool startFirst = side.reversed ? oldStart->GetAbscissa() >= oldEnd->GetAbscissa()
                                          : oldStart->GetAbscissa() <= oldEnd->GetAbscissa();
    if (!startFirst)
      std::swap(oldFirst, oldLast);
    c = oldFirst->GetAbscissa();
    d = oldLast->GetAbscissa();
  }
  const bool against = oldFirst != oldStart;

  // Widths of the old and of the new area at a position; false when either cannot be measured.
  auto widths = [&](VyrQelTopPositionOnArea& at, double& wOld, double& wNew) {
    wOld = wNew = 0.0;
    std::unique_ptr<VyrQelTopPositionOnArea> onOld(old->ComputeEquivalentPoint(at, &wOld, kEquivalentAngle));
    std::unique_ptr<VyrQelTopPositionOnArea> onNew(
        ComputeEquivalentPoint(start1, end1, start2, end2, at, &wNew, kEquivalentAngle));
    return onOld && onNew;
  };
  auto resetQ = [&](VyrQelTopPositionOnArea* value) {
    delete q;
    q = value;
  };

  int collision = 0;
  if ((mode & 2) && StrictlyInside(S.GetAbscissa(), c, d))
  {
    if (mode & 8)
      return S.GetAbscissa() != c && std::fabs(d - c) > kTouchRatio * scale &&
                     std::fabs(side.b - side.a) > kTouchRatio * scale
                 ? 1
                 : 0;
    p = &S;
    if (mode & 1)
    {
      resetQ(old->ComputeEquivalentPoint(S, nullptr, kEquivalentAngle));
      collision = against ? 4 : 8;
    }
    else
    {
      double wOld = 0.0;
      double wNew = 0.0;
      if (!widths(S, wOld, wNew))
        return 0;
      if (Along(side, E.GetAbscissa()) < Along(side, d))
      {
        if (wNew <= wOld)
        {
          const bool pointAtEnd = side.a == side.b && (side.a == c || side.b == d);
          if (pointAtEnd)
            return 0;
          resetQ(old->ComputeEquivalentPoint(S, nullptr, kEquivalentAngle));
          collision = 0x10;
        }
        else
          return 0x40;
      }
      else if (wOld <= wNew)
      {
        p = oldLast;
        resetQ(ComputeEquivalentPoint(start1, end1, start2, end2, *oldLast, nullptr, kEquivalentAngle));
        collision = 1;
      }
      else
      {
        resetQ(old->ComputeEquivalentPoint(S, nullptr, kEquivalentAngle));
        collision = against ? 4 : 8;
      }
    }
  }

  const bool endTestApplies =
      StrictlyInside(c, side.a, side.b) || (side.a != side.b && c == S.GetAbscissa());
  if (!endTestApplies || !(mode & 4))
    return collision;
  if (mode & 8)
    return std::fabs(d - c) > kTouchLength && std::fabs(side.b - side.a) > kTouchLength &&
                   std::fabs(side.a - c) > kTouchRatio * scale && std::fabs(side.b - c) > kTouchRatio * scale
               ? 1
               : 0;
  const bool oldEndsFirst = Along(side, d) < Along(side, E.GetAbscissa());
  if (!(mode & 1))
  {
    // Unmeasured widths leave the start test's answer.
    double wOld = 0.0;
    double wNew = 0.0;
    if (!widths(*oldFirst, wOld, wNew))
      return collision;
    p = oldFirst;
    if (wOld < wNew)
    {
      resetQ(ComputeEquivalentPoint(start1, end1, start2, end2, *oldFirst, nullptr, kEquivalentAngle));
      return 2;
    }
  }
  if (oldEndsFirst)
  {
    resetQ(nullptr);
    return 0x20;
  }
  p = &E;
  resetQ(old->ComputeEquivalentPoint(*p, nullptr, kEquivalentAngle));
  return against ? 8 : 4;
}

int VyrQelTopAreaManager::CheckAreasOverlapping(VyrQelTopArea** areas1, int* sides1, int count1, int index1,
                                                VyrQelTopArea** areas2, int* sides2, int count2, int index2)
{
  VyrQelTopManagerAlgorithms* algorithms = GetTopManagerAlgorithms();
  VyrQelTopManager* topology = algorithms ? algorithms->GetTopManager() : nullptr;
  if (!topology || !areas1 || !sides1 || !areas2 || !sides2 || index1 < 0 || index1 >= count1 || index2 < 0 ||
      index2 >= count2)
    return 0;
  VyrQelTopArea* A = areas1[index1];
  VyrQelTopArea* B = areas2[index2];
  if (!A || !B || A == B)
    return 0;
  if (A->Is(kHalfClosedOrClosed | kPointedEnds) || B->Is(kHalfClosedOrClosed | kPointedEnds))
    return 0;
  const int sA = sides1[index1];
  const int sB = sides2[index2];
  // Both sides of both areas must lie on single edge uses: the contour order and the samples need them.
  VyrQelTopEdgeUse* useA = A->GetEdgeUse(sA);
  VyrQelTopEdgeUse* useAOther = A->GetEdgeUse(3 - sA);
  VyrQelTopEdgeUse* useB = B->GetEdgeUse(sB);
  VyrQelTopEdgeUse* useBOther = B->GetEdgeUse(3 - sB);
  if (!useA || !useAOther || !useB || !useBOther)
    return 0;

  bool sideCheck = false;
  const bool sameContour = useA->GetContour() == useB->GetContour();
  const bool aOnOneContour = useA->GetContour() == useAOther->GetContour();
  if (sameContour && aOnOneContour)
  {
    int found = 0;  // 1: A's other side first, 2: B's other side first
    for (int k = index1 + 1; k < count1 && !found; ++k)
    {
      if (areas1[k] == A && sides1[k] == 3 - sA)
        found = 1;
      else if (areas1[k] == B && sides1[k] == 3 - sB)
        found = 2;
    }
    if (!found)
    {
      ++_OverlapsByContour;
      return 0;
    }
    if (useB->GetContour() == useBOther->GetContour())
    {
      ++_OverlapsByContour;
      return found == 1 ? 1 : 0;
    }
    sideCheck = true;
  }

  // Geometric test: do the segments across the two areas at the samples cross?
  ++_OverlapsByGeometry;
  auto sample = [](VyrQelTopArea* area, int side, double t) {
    VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
    VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
    const double a = start->GetAbscissa();
    const double b = end->GetAbscissa();
    const double abscissa = std::fabs(b - a) < kTouchLength ? a : (1.0 - t) * b + t * a;
    return std::make_unique<VyrQelTopPositionOnArea>(start->GetEdgeUse(), abscissa, nullptr, 0);
  };
  for (const double t1 : kSamples)
  {
    std::unique_ptr<VyrQelTopPositionOnArea> onA = sample(A, sA, t1);
    std::unique_ptr<VyrQelTopPositionOnArea> acrossA(A->ComputeEquivalentPoint(*onA, nullptr, kEquivalentAngle));
    if (!acrossA)
      continue;
    const VyrMathPoint PA = Coordinates(*onA);
    const VyrMathPoint QA = Coordinates(*acrossA);
    for (const double t2 : kSamples)
    {
      std::unique_ptr<VyrQelTopPositionOnArea> onB = sample(B, sB, t2);
      std::unique_ptr<VyrQelTopPositionOnArea> acrossB(B->ComputeEquivalentPoint(*onB, nullptr, kEquivalentAngle));
      if (!acrossB)
        continue;
      const VyrMathPoint PB = Coordinates(*onB);
      const VyrMathPoint QB = Coordinates(*acrossB);
      const VyrMathVector U = QA - PA;
      const double first = (U ^ (PB - PA)) * (U ^ (QB - PA));
      const VyrMathVector W = QB - PB;
      if (first < 0.0 && (W ^ (PA - PB)) * (W ^ (QA - PB)) < 0.0)
        return 1;
      if (!sideCheck || first < 0.0)
        continue;
      VyrMathVector V = Coordinates(*A->GetPtOnArea(sA, 2)) - Coordinates(*A->GetPtOnArea(sA, 1));
      if (sA == 2)
        V = -V;
      if ((U ^ V) * (U ^ (QB - PA)) >= 0.0)
        continue;
      // B's far side lies behind A's: before the automatic simplification is done the boxes decide.
      if (static_cast<int>(topology->GetStep()) < 40)
      {
        VyrMathBox boxA;
        VyrMathBox boxB;
        if (SUCCEEDED(A->Get3DBoundingBox(boxA)) && SUCCEEDED(B->Get3DBoundingBox(boxB)))
        {
          const double width = GetWidthLimit();
          if (boxA.SquareDistanceTo(boxB) <= width * width)
            return 1;
          VyrQelTraceServices::_Print->TraPrint("CheckAreasOverlapping : Resultats differents area1= %d, area2= %d\n",
                                                A->GetTag(), B->GetTag());
          return 0;
        }
      }
      return 1;
    }
  }
  return 0;
}

void VyrQelTopAreaManager::DetectOverlappingAreas(VyrQelTopDomain* domain)
{
  if (!domain)
    return;
  struct ContourList
  {
    AreaPairs pairs;
  };
  // The area list of every active domain contour, in the domain's order.
  std::vector<std::unique_ptr<ContourList>> lists;
  for (int i = 0; i < domain->GetNumberOfParents(); ++i)
  {
    VyrQelTopDomainContour* contour = domain->GetDomainContour(i);
    if (!contour || !contour->IsActive())
      continue;
    auto list = std::make_unique<ContourList>();
    list->pairs.areas = GetAreasOnContour(contour, list->pairs.count, list->pairs.sides);
    lists.push_back(std::move(list));
  }
  for (std::size_t i = 0; i < lists.size(); ++i)
  {
    AreaPairs& Li = lists[i]->pairs;
    for (int k = 0; k < Li.count; ++k)
    {
      VyrQelTopArea* A = Li.areas[k];
      for (std::size_t j = i; j < lists.size() && IsLive(A); ++j)
      {
        AreaPairs& Lj = lists[j]->pairs;
        for (int m = j == i ? k + 1 : 0; m < Lj.count && IsLive(A); ++m)
        {
          VyrQelTopArea* B = Lj.areas[m];
          if (!IsLive(B))
            continue;
          if (B == A && j == i)
            break;
          if (CheckAreasOverlapping(Li.areas, Li.sides, Li.count, k, Lj.areas, Lj.sides, Lj.count, m) & 1)
          {
            VyrQelTopArea* first = A;
            VyrQelTopArea* second = B;
            VyrQelTopArea* removed = nullptr;
            RemoveOverlappingAreas(first, second, removed);
          }
        }
      }
    }
  }
}

void VyrQelTopAreaManager::CleanSimplificationAreas(VyrQelTopDomain* domain)
{
  if (!domain)
    return;
  VyrQelArrayOfPtr uses;
  domain->GetListOfEdgeUse(uses, 1);
  for (void* item : uses)
  {
    auto* use = static_cast<VyrQelTopEdgeUse*>(item);
    if (!use)
      continue;
    // A treatment that made a new area starts the use again; the new areas are bounded by the pairs.
    int restarts = 0;
    int restartCap = -1;
    for (bool again = true; again;)
    {
      again = false;
      AreaPairs pairs(*this, use, +1, 0.5);
      if (restartCap < 0)
        restartCap = kRestartsPerPair * (pairs.count + 1);
      for (int i = 0; i < pairs.count && !again; ++i)
      {
        if (!pairs.areas[i] || pairs.areas[i]->Is(VyrQelTopAreaIsWideAngle))
          continue;
        for (int j = 0; j < pairs.count && pairs.areas[i] && !again; ++j)
        {
          if (!pairs.areas[j] || !pairs.areas[j]->Is(VyrQelTopAreaIsWideAngle))
            continue;
          VyrQelTopArea* const firstBefore = pairs.areas[i];
          VyrQelTopArea* const secondBefore = pairs.areas[j];
          VyrQelTopArea* first = firstBefore;
          VyrQelTopArea* second = secondBefore;
          const int tagBefore = GetTagManager();
          ManageSimplificationAreasCollision(first, pairs.sides[i], second, pairs.sides[j]);
          for (int k = 0; k < pairs.count; ++k)
            if ((!first && pairs.areas[k] == firstBefore) || (!second && pairs.areas[k] == secondBefore))
              pairs.areas[k] = nullptr;
          if (first && second && GetTagManager() != tagBefore)
            again = true;
        }
      }
      if (again && ++restarts > restartCap)
      {
        VyrQelTraceServices::QelLogError(__FILE__, __LINE__,
                                         "VyrQelTopAreaManager::CleanSimplificationAreas: too many restarts", S_FALSE);
        again = false;
      }
    }
  }
}
