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
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <utility>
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

// The segment across an area at the sample t of one of its sides: from the sample point to its
// equivalent point on the other side. None when the equivalent point cannot be computed.
struct Chord
{
  VyrMathPoint from;
  VyrMathPoint to;
};

std::optional<Chord> ChordAt(VyrQelTopArea* area, int side, double t)
{
  VyrQelTopPositionOnArea* start = area->GetPtOnArea(side, 1);
  VyrQelTopPositionOnArea* end = area->GetPtOnArea(side, 2);
  if (!start || !end)
    return std::nullopt;
  const double a = start->GetAbscissa();
  const double b = end->GetAbscissa();
  const double abscissa = std::fabs(b - a) < kTouchLength ? a : (1.0 - t) * b + t * a;
  VyrQelTopPositionOnArea on(start->GetEdgeUse(), abscissa, nullptr, 0);
  std::unique_ptr<VyrQelTopPositionOnArea> across(area->ComputeEquivalentPoint(on, nullptr, kEquivalentAngle));
  if (!across)
    return std::nullopt;
  return Chord{Coordinates(on), Coordinates(*across)};
}

// The pairs of (area, side) entries of a domain's contour lists that the overlap test may answer 1
// for: those it decides by the order along one contour (the first area having both sides on that
// contour), and those whose chords may cross. Two chords that cross come closer than half the shorter
// one's length (the foot of the common perpendicular lies on both), so chords whose boxes, each grown
// by its chord's length, do not meet cannot cross; a sweep along the widest axis finds the boxes that
// meet. The test answers 0 for every other pair, so skipping them changes nothing.
class OverlapCandidates
{
public:
  struct Entry
  {
    int list = 0;   // its contour list
    int index = 0;  // its place in that list
    VyrQelTopArea* area = nullptr;
    bool testable = false;    // live, neither closed nor pointed, both sides on single edge uses
    int contour = -1;         // the contour of its side's edge use, numbered here
    bool oneContour = false;  // its area's other side lies on that contour too
    int nextOfArea = 0;       // the place of its area's next entry in the same list, or the list's count
    VyrMathBox reach;         // where its chords can meet another's; empty when it has none
  };

  explicit OverlapCandidates(const std::vector<const AreaPairs*>& lists)
  {
    std::unordered_map<const VyrQelTopDomainContour*, int> contourNumbers;  // a lookup only
    for (int list = 0; list < static_cast<int>(lists.size()); ++list)
    {
      const AreaPairs& pairs = *lists[list];
      std::unordered_map<const VyrQelTopArea*, int> nextPlace;  // a lookup only
      const std::size_t first = _entries.size();
      _entries.resize(first + pairs.count);
      for (int index = pairs.count - 1; index >= 0; --index)
      {
        Entry& entry = _entries[first + index];
        entry.list = list;
        entry.index = index;
        entry.area = pairs.areas[index];
        const auto [next, added] = nextPlace.try_emplace(entry.area, index);
        entry.nextOfArea = added ? pairs.count : std::exchange(next->second, index);
        Describe(entry, pairs.sides[index], contourNumbers);
      }
    }
    _meeting.resize(_entries.size());
    Sweep();
  }

  const std::vector<Entry>& Entries() const { return _entries; }

  // The entries after `e` in the lists' order, up to its area's next entry in its own list, that the
  // test must see for it.
  std::vector<int> After(int e) const
  {
    const Entry& entry = _entries[e];
    std::vector<int> after = _meeting[e];
    if (entry.oneContour)
      after.insert(after.end(), _byContour[entry.contour].begin(), _byContour[entry.contour].end());
    std::sort(after.begin(), after.end());
    after.erase(std::unique(after.begin(), after.end()), after.end());
    std::erase_if(after, [&](int f) {
      return f <= e || (_entries[f].list == entry.list && _entries[f].index >= entry.nextOfArea);
    });
    return after;
  }

private:
  void Describe(Entry& entry, int side, std::unordered_map<const VyrQelTopDomainContour*, int>& contourNumbers)
  {
    VyrQelTopArea* area = entry.area;
    if (!IsLive(area) || area->Is(kHalfClosedOrClosed | kPointedEnds))
      return;
    VyrQelTopEdgeUse* use = area->GetEdgeUse(side);
    VyrQelTopEdgeUse* other = area->GetEdgeUse(3 - side);
    if (!use || !other)
      return;
    entry.testable = true;
    const auto [number, added] =
        contourNumbers.try_emplace(use->GetContour(), static_cast<int>(_byContour.size()));
    if (added)
      _byContour.emplace_back();
    entry.contour = number->second;
    entry.oneContour = use->GetContour() == other->GetContour();
    for (const double t : kSamples)
      if (const std::optional<Chord> chord = ChordAt(area, side, t))
      {
        VyrMathBox box(chord->from, chord->to);
        box.Inflate(chord->from.DistanceTo(chord->to));
        entry.reach.AddInside(box);
      }
  }

  void Sweep()
  {
    std::vector<int> order;
    VyrMathBox all;
    for (int e = 0; e < static_cast<int>(_entries.size()); ++e)
    {
      if (!_entries[e].testable)
        continue;
      _byContour[_entries[e].contour].push_back(e);
      if (_entries[e].reach.IsEmpty())
        continue;
      order.push_back(e);
      all.AddInside(_entries[e].reach);
    }
    int axis = 0;
    for (int i = 1; i < 3; ++i)
      if (all.GetSize(i) > all.GetSize(axis))
        axis = i;
    auto low = [&](int e) { return _entries[e].reach.GetLow()[axis]; };
    auto high = [&](int e) { return _entries[e].reach.GetHigh()[axis]; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return low(a) < low(b); });
    std::vector<int> open;
    for (const int e : order)
    {
      std::erase_if(open, [&](int o) { return high(o) < low(e); });
      for (const int o : open)
        if (_entries[o].reach.IsIntersecting(_entries[e].reach))
        {
          _meeting[o].push_back(e);
          _meeting[e].push_back(o);
        }
      open.push_back(e);
    }
  }

  std::vector<Entry> _entries;              // list by list, each in its order
  std::vector<std::vector<int>> _byContour;  // the testable entries of each contour
  std::vector<std::vector<int>> _meeting;    // the entries whose reach meets each one's
};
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
  for (const double t1 : kSamples)
  {
    const std::optional<Chord> chordA = ChordAt(A, sA, t1);
    if (!chordA)
      continue;
    const VyrMathPoint& PA = chordA->from;
    const VyrMathPoint& QA = chordA->to;
    for (const double t2 : kSamples)
    {
      const std::optional<Chord> chordB = ChordAt(B, sB, t2);
      if (!chordB)
        continue;
      const VyrMathPoint& PB = chordB->from;
      const VyrMathPoint& QB = chordB->to;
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
  // The area list of every active domain contour, in the domain's order.
  std::vector<std::unique_ptr<AreaPairs>> lists;
  for (int i = 0; i < domain->GetNumberOfParents(); ++i)
  {
    VyrQelTopDomainContour* contour = domain->GetDomainContour(i);
    if (!contour || !contour->IsActive())
      continue;
    auto list = std::make_unique<AreaPairs>();
    list->areas = GetAreasOnContour(contour, list->count, list->sides);
    lists.push_back(std::move(list));
  }
  std::vector<const AreaPairs*> views;
  for (const std::unique_ptr<AreaPairs>& list : lists)
    views.push_back(list.get());

  // Each entry against those after it, in the lists' order, while its area stays live; a later entry
  // of its own area ends its own list's part.
  const OverlapCandidates candidates(views);
  const std::vector<OverlapCandidates::Entry>& entries = candidates.Entries();
  for (int e = 0; e < static_cast<int>(entries.size()); ++e)
  {
    const OverlapCandidates::Entry& a = entries[e];
    if (!a.testable || !IsLive(a.area))
      continue;
    for (const int f : candidates.After(e))
    {
      if (!IsLive(a.area))
        break;
      const OverlapCandidates::Entry& b = entries[f];
      if (!IsLive(b.area))
        continue;
      const AreaPairs& Li = *lists[a.list];
      const AreaPairs& Lj = *lists[b.list];
      if (CheckAreasOverlapping(Li.areas, Li.sides, Li.count, a.index, Lj.areas, Lj.sides, Lj.count, b.index) & 1)
      {
        VyrQelTopArea* first = a.area;
        VyrQelTopArea* second = b.area;
        VyrQelTopArea* removed = nullptr;
        RemoveOverlappingAreas(first, second, removed);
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
  for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(uses))
  {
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
