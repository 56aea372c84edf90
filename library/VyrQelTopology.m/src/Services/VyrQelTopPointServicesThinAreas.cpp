// The thin areas built from the point components: useless points suppressed, the points reordered
// and tagged, the areas built, redefined and filtered, and their ends searched along quadrilaterals.
#include "VyrQelTopPointServices.h"

#include "VyrMathVector.h"
#include "VyrQelThinArea.h"
#include "VyrQelTopComp.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPoint.h"
#include "VyrResult.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Finds the narrow strips between partnered points of closed chains and fixes where each strip
// ends. A point is narrow when its partner lies within the simplification size. The steps pass
// their results on through the points themselves: coincident points are thinned out, chains are
// turned so that they do not start inside a narrow run, runs receive area tags, and the tags are
// gathered into areas of end points. The areas are then widened and closed with new points linked
// into the chains. Tagging relies on the turned chains and building relies on the tags, so the
// order matters.
constexpr double kEps = 2.220446049250313e-16;
constexpr double kReflexAngle = 270.0;  // beyond it a corner of a quadrilateral makes it concave
constexpr int kWideningSteps = 20;
// One step is 1/250 = 0.004 of a side, so a sampled pair can lie up to one step past the spot
// where the width reaches the limit.
constexpr int kSamples = 250;       // along the sides beyond a thin area's end
// A cosine of 0.99 is about 8 degrees; widths turned against each other by less than that count as
// parallel.
constexpr double kParallel = 0.01;  // of 1 - cosine between the widths at an end

// A broken chain is our own fault and stops the process.
[[noreturn]] void BrokenChain() { VyrFatalErrorSimple("0.", "VyrQelTopPointServices", __LINE__); }

VyrMathVector At(const VyrQelTopPoint* point) { return VyrMathVector(point->coordinates); }
}  // namespace

namespace
{
// The simplification size of the manager's global specifications; false without them.
bool SimplificationSize(VyrQelTopManager* manager, double& size)
{
  VyrQelTopGlobalSpecifications* specifications = manager ? manager->GetMeshSpecs() : nullptr;
  if (!specifications)
    return false;
  size = specifications->GetSimplificationSize();
  return true;
}

// Distance of a point to its partner, -1 without partner.
double ToPartner(const VyrQelTopPoint* point)
{
  // The -1 also compares as narrower than a positive size, so callers have to test the partner
  // separately.
  return point->partner ? (At(point) - At(point->partner)).Norm() : -1.0;
}

// Takes a point out of its chain and frees it; its partner forgets it.
void RemovePoint(VyrQelTopComp* component, VyrQelTopPoint* point)
{
  // The partner is cleared only if it points back; otherwise the pair it forms with some other
  // point would be cut.
  if (point->partner && point->partner != point && point->partner->partner == point)
    point->partner->partner = nullptr;
  point->previous->next = point->next;
  point->next->previous = point->previous;
  // The ends of the component must move off the point before it is freed, or the chain would start
  // or stop at a dangling pointer.
  if (component->firstPoint == point)
    component->firstPoint = point->next;
  if (component->lastPoint == point)
    component->lastPoint = point->previous;
  --component->numberOfPoints;
  delete point;
}
}  // namespace

// Of two coincident neighbours, a narrow one is kept over a wide or free one, and a wide one gives
// way to a free one. With s = 2, partner distances 1 and 3 remove the second point, 3 and 1 remove
// the first, and 1 and 1 keep both. A distance of exactly s removes nothing.
HRESULT VyrQelTopPointServices::SuppressUselessPoints(VyrQelTopManager* manager, VyrQelTopComp** components,
                                                      int count)
{
  double s = 0.0;
  if (!components)
    return E_INVALIDARG;
  if (!SimplificationSize(manager, s))
    return VYR_FAIL("the topology has no mesh specifications for the simplification size");
  for (int c = 0; c < count; ++c)
  {
    VyrQelTopComp* component = components[c];
    if (!component || !component->firstPoint)
      continue;
    VyrQelTopPoint* p = component->firstPoint;
    // The last point is never taken as p, so the closing pair from last to first is not compared,
    // and no chain shrinks below two points.
    while (p && component->numberOfPoints > 2 && p != component->lastPoint)
    {
      if (!p->previous || !p->next)
        BrokenChain();
      VyrQelTopPoint* q = p->next;
      if (!p->partner || (At(p) - At(q)).Norm() >= kEps)
      {
        p = q;
        continue;
      }
      const double d1 = ToPartner(p);
      const double d2 = ToPartner(q);
      VyrQelTopPoint* removed = nullptr;
      if (d1 < s && (d2 > s || !q->partner))
        removed = q;
      else if (d1 > s && d2 < s)
        removed = p;
      if (!removed)
      {
        p = q;
        continue;
      }
      // Two points back, but never before the start of the chain.
      VyrQelTopPoint* resume = p;
      // A removal creates a new pair of neighbours, so pairs already passed must be compared
      // again. Every step back follows a removal that shortens the chain, so the walk still ends.
      for (int step = 0; step < 2 && resume != component->firstPoint; ++step)
        resume = resume->previous;
      // This has to be settled before RemovePoint frees the point; it applies when p itself goes
      // and is the start of the chain.
      if (resume == removed)
        resume = removed == component->firstPoint ? removed->next : removed->previous;
      RemovePoint(component, removed);
      p = resume;
    }
  }
  return S_OK;
}

// Turns each ring so that SetTags2 does not enter it in the middle of a narrow run and count that
// run twice. With s = 2 and partner distances 1, 1, 3, 1 the chain is made to start at the 3,
// which leaves one run 1, 1, 1 behind it. Only the two end pointers move; the links stay as they
// are.
HRESULT VyrQelTopPointServices::ReorderPointsInComp(VyrQelTopManager* manager, VyrQelTopComp** components,
                                                    int count)
{
  double s = 0.0;
  if (!components)
    return E_INVALIDARG;
  if (!SimplificationSize(manager, s))
    return VYR_FAIL("the topology has no mesh specifications for the simplification size");
  for (int c = 0; c < count; ++c)
  {
    VyrQelTopComp* component = components[c];
    if (!component)
      continue;
    VyrQelTopPoint* first = component->firstPoint;
    if (!first)
      return VYR_FAIL("a component has no first point");
    if (first->partner && ToPartner(first) > s)
      continue;
    VyrQelTopPoint* start = nullptr;
    VyrQelTopPoint* lastFree = nullptr;
    VyrQelTopPoint* point = first;
    // The bound ends the walk when lastPoint is never met; start is then still null and the
    // component keeps its ends.
    for (int guard = 0; guard <= component->numberOfPoints; ++guard)
    {
      if (!point)
        BrokenChain();
      if (point->partner && ToPartner(point) > s)
      {
        start = point;
        break;
      }
      if (point == component->lastPoint)
      {
        // With no wide point in the chain the last free point serves as the start. If every point
        // has a near partner, lastFree is null and nothing is moved.
        start = point->partner ? lastFree : point;
        break;
      }
      if (!point->partner)
        lastFree = point;
      point = point->next;
    }
    if (start)
    {
      component->firstPoint = start;
      // This relies on the chain being a closed ring, where the point before the new start is the
      // new end.
      component->lastPoint = start->previous;
    }
  }
  return S_OK;
}

// Numbers the narrow runs from 1 and writes the number on both points of each pair. With s = 2,
// partner distances 3, 1, 1, 3, 1 give the tags 0, 1, 1, 0, 2 if the partners lie elsewhere. Tags
// are not cleared here, so a pair in which either point already has one opens no area.
HRESULT VyrQelTopPointServices::SetTags2(VyrQelTopManager* manager, VyrQelTopComp** components, int count,
                                         int& numberOfAreas)
{
  numberOfAreas = 0;
  double s = 0.0;
  if (!components)
    return E_INVALIDARG;
  if (!SimplificationSize(manager, s))
    return VYR_FAIL("the topology has no mesh specifications for the simplification size");
  int areas = 0;
  for (int c = 0; c < count; ++c)
  {
    VyrQelTopComp* component = components[c];
    if (!component || !component->firstPoint)
      continue;
    // The start counts as following a wide point, so a narrow first point opens an area of its
    // own.
    bool previousWide = true;
    VyrQelTopPoint* point = component->firstPoint;
    for (int guard = 0; guard < component->numberOfPoints; ++guard)
    {
      if (!point)
        BrokenChain();
      if (point->partner)
      {
        const bool narrow = ToPartner(point) <= s;
        // Once the walk reaches the far side of a strip, its points already carry the tag from the
        // near side, which keeps the strip from being counted again.
        const bool untagged = point->areaTag == 0 && point->partner->areaTag == 0;
        if (narrow && previousWide && untagged)
          ++areas;
        if (narrow && untagged)
          point->areaTag = point->partner->areaTag = areas;
        previousWide = !narrow;
      }
      else if (point->previous && point->previous->partner)
      {
        // A free point joins the area of the point before it when it is near both that point and
        // its partner. It leaves previousWide alone, so it does not split a run.
        const VyrQelTopPoint* before = point->previous;
        if ((At(point) - At(before)).Norm() <= s && (At(point) - At(before->partner)).Norm() <= s)
          point->areaTag = before->areaTag;
      }
      if (point == component->lastPoint)
        break;
      point = point->next;
    }
  }
  numberOfAreas = areas;
  return S_OK;
}

// Gathers the end points of each tagged run into the area of that tag. A strip with two sides of
// several points yields four points in chain order: start and end of one side, then start and end
// of the other. Points 0 and 3 therefore face each other at one end, and 2 and 1 at the other. The
// array and its areas are allocated here and passed to the caller.
HRESULT VyrQelTopPointServices::BuildThinArea(VyrQelTopComp** components, int count, int numberOfAreas,
                                              VyrQelThinArea**& areas)
{
  areas = nullptr;
  if (numberOfAreas <= 0)
    return S_FALSE;
  if (!components)
    return E_INVALIDARG;
  // The trailing parentheses set every slot to null, which the test for a new area below relies
  // on; a tag met on no point leaves its slot null.
  areas = new (std::nothrow) VyrQelThinArea*[static_cast<std::size_t>(numberOfAreas)]();
  if (!areas)
    return E_OUTOFMEMORY;
  for (int c = 0; c < count; ++c)
  {
    VyrQelTopComp* component = components[c];
    if (!component || !component->firstPoint)
      continue;
    VyrQelTopPoint* point = component->firstPoint;
    for (int guard = 0; guard < component->numberOfPoints; ++guard)
    {
      if (!point || !point->next || !point->previous)
        BrokenChain();
      const int tag = point->areaTag;
      if (tag > 0 && tag <= numberOfAreas)
      {
        // The first point met with a tag opens the area whatever its neighbours are; later ones
        // enter only at the border of a run. Tags 0, 1, 1, 1, 0 give the first and third tagged
        // points. Points beyond the room of the area are dropped.
        VyrQelThinArea*& area = areas[tag - 1];
        if (!area)
        {
          area = new VyrQelThinArea{};
          InitThinArea(area);
          area->points[0] = point;
          area->numberOfPoints = 1;
          if (point->component && point->partner && point->partner->component)
          {
            area->firstComponent = point->component;
            area->secondComponent = point->partner->component;
          }
        }
        else if ((point->next->areaTag != tag || point->previous->areaTag != tag) &&
                 area->numberOfPoints < kVyrQelThinAreaRoom)
          area->points[area->numberOfPoints++] = point;
      }
      if (point == component->lastPoint)
        break;
      point = point->next;
    }
  }
  return S_OK;
}

// Turns an area of two lone points f and s into f, f, s, s, so that both of its ends can be
// searched. The facing pairs (0, 3) and (2, 1) become (f, s) and (s, f), which widen in opposite
// directions along the chains.
HRESULT VyrQelTopPointServices::RedefineThinArea(int count, VyrQelThinArea** areas)
{
  if (!areas)
    return E_INVALIDARG;
  // A point stands alone when neither neighbour carries its tag.
  const auto isolated = [](const VyrQelTopPoint* point) {
    return point && (!point->previous || point->previous->areaTag != point->areaTag) &&
           (!point->next || point->next->areaTag != point->areaTag);
  };
  for (int i = 0; i < count; ++i)
  {
    VyrQelThinArea* area = areas[i];
    if (!area || !area->points || area->numberOfPoints != 2)
      continue;
    VyrQelTopPoint* first = area->points[0];
    VyrQelTopPoint* second = area->points[1];
    if (!isolated(first) || !isolated(second))
      continue;
    area->points[0] = first;
    area->points[1] = first;
    area->points[2] = second;
    area->points[3] = second;
    area->numberOfPoints = 4;
  }
  return S_OK;
}

// Flags a four-point area that is too short; areas with another number of points are never
// flagged. An area doubled by RedefineThinArea measures 0 along its sides until its ends have been
// moved apart, so any positive size flags it before that.
HRESULT VyrQelTopPointServices::FilterThinArea(VyrQelThinArea* area, double size, int& filtered)
{
  filtered = 0;
  if (!area || !area->points)
    return VYR_FAIL("the thin area has no points");
  for (int i = 0; i < area->numberOfPoints && i < kVyrQelThinAreaRoom; ++i)
    if (!area->points[i])
      return VYR_FAIL("a point of the thin area is null");
  if (area->numberOfPoints != 4)
    return S_OK;
  VyrQelTopPoint** p = area->points;
  // Slots 0 and 1 lie on one side and 2 and 3 on the other, so these are lengths along the strip,
  // not its width.
  if ((At(p[0]) - At(p[1])).Norm() < size || (At(p[2]) - At(p[3])).Norm() < size)
    filtered = 1;
  return S_OK;
}

// Tests a, b, c, d, taken in this order around the outline. On the unit square (0,0), (1,0),
// (1,1), (0,1) with a normal along +z all four turns are positive, so it is convex; the reverse
// order gives four negative turns and the same answer.
HRESULT VyrQelTopPointServices::TestQuadrilateral(const VyrQelTopPoint* a, const VyrQelTopPoint* b,
                                                  const VyrQelTopPoint* c, const VyrQelTopPoint* d,
                                                  int& convex)
{
  convex = 0;
  if (!a || !b || !c || !d)
    return E_INVALIDARG;
  // SetExactExtremity passes the area's present end pair as a and d, and only these two have their
  // stored angles checked.
  if (a->angle > kReflexAngle || d->angle > kReflexAngle)
    return S_OK;
  const VyrMathVector normal(a->normal);
  const VyrMathVector pa = At(a);
  const VyrMathVector pb = At(b);
  const VyrMathVector pc = At(c);
  const VyrMathVector pd = At(d);
  // Each entry is the turn at one corner, measured against the normal of a alone. A straight
  // corner gives 0 and counts with the negative turns.
  const bool signs[4] = {((pa - pd) ^ (pb - pa)) * normal > 0.0, ((pb - pa) ^ (pc - pb)) * normal > 0.0,
                         ((pc - pb) ^ (pd - pc)) * normal > 0.0, ((pd - pc) ^ (pa - pd)) * normal > 0.0};
  convex = signs[0] == signs[1] && signs[1] == signs[2] && signs[2] == signs[3] ? 1 : 0;
  return S_OK;
}

namespace
{
// The neighbour of a point before or after it, passing over neighbours that coincide with it.
VyrQelTopPoint* Neighbour(const VyrQelTopPoint* point, bool before)
{
  VyrQelTopPoint* next = before ? point->previous : point->next;
  // Coincidence is measured from the starting point each time. Coming back round the ring to that
  // point means there is no distinct neighbour and gives null.
  for (int guard = 0; next && next != point && (At(next) - At(point)).Norm() < kEps && guard < 1000; ++guard)
    next = before ? next->previous : next->next;
  return next == point ? nullptr : next;
}

// Widens the pair (first, second) while the pair beyond it stays narrower than s and grows.
HRESULT Widen(VyrQelTopPoint*& first, VyrQelTopPoint*& second, bool firstBackwards, int tag, double s)
{
  for (int step = 0; step < kWideningSteps; ++step)
  {
    // The two sides of a strip run in opposite directions along their chains, so moving outwards
    // takes one point back and the other forward.
    VyrQelTopPoint* a = Neighbour(first, firstBackwards);
    VyrQelTopPoint* b = Neighbour(second, !firstBackwards);
    if (!a || !b)
      return E_FAIL;
    const double wider = (At(a) - At(b)).Norm();
    // With s = 2 and widths 1, 1.3, 1.7, 2.1 outwards, the pair ends at 1.7. A pair that is not
    // wider than the present one also stops the walk.
    if (wider >= s || wider <= (At(first) - At(second)).Norm())
      break;
    a->areaTag = tag;
    b->areaTag = tag;
    // The parameters are references to the area's own slots, so the area changes at once and keeps
    // the steps made even if a later one fails.
    first = a;
    second = b;
  }
  return S_OK;
}

// The first pair along the sides a -> b and c -> d wider than s; false when none is.
bool SampleSides(const VyrQelTopPoint* a, const VyrQelTopPoint* b, const VyrQelTopPoint* c,
                 const VyrQelTopPoint* d, double s, VyrMathVector& p, VyrMathVector& q)
{
  // The start, k = 0, is not tested. When no pair is wide enough, p and q are left at the far ends
  // b and d.
  for (int k = 1; k <= kSamples; ++k)
  {
    const double t = static_cast<double>(k) / kSamples;
    p = At(a) + t * (At(b) - At(a));
    q = At(c) + t * (At(d) - At(c));
    if ((q - p).Norm() > s)
      return true;
  }
  return false;
}

// A point placed at `where`, standing for `from` on its chain.
VyrQelTopPoint* EndPoint(const VyrQelTopPoint* from, const VyrMathVector& where)
{
  auto* point = new (std::nothrow) VyrQelTopPoint{};
  if (!point)
    return nullptr;
  point->number = -1;
  for (int k = 0; k < 3; ++k)
    point->coordinates[k] = where[k];
  // The abscissa is that of the source point, not one computed for the new place. Partner, angle
  // and normal are not copied from it.
  point->abscissa = from->abscissa;
  point->edgeUse = from->edgeUse;
  point->areaTag = from->areaTag;
  point->component = from->component;
  point->sourceNumber = from->sourceNumber;
  return point;
}

// Links a point between two neighbours of a chain; after `before` when that was the last point.
void LinkBetween(VyrQelTopPoint* before, VyrQelTopPoint* point, VyrQelTopPoint* after)
{
  before->next = point;
  point->previous = before;
  point->next = after;
  after->previous = point;
  if (VyrQelTopComp* component = point->component)
  {
    // Without this the new point would fall outside the span from firstPoint to lastPoint that the
    // other walks cover.
    if (component->lastPoint == before)
      component->lastPoint = point;
    ++component->numberOfPoints;
  }
}
}  // namespace

// Moves the end pairs of an area outwards to the last narrow pair, without creating points. Two
// points form a single end and four form two; any other number gives S_FALSE and leaves the area
// as it is.
HRESULT VyrQelTopPointServices::SearchQuadrilateral(VyrQelTopManager* manager, VyrQelThinArea* area)
{
  double s = 0.0;
  if (!area || !area->points)
    return E_INVALIDARG;
  if (!SimplificationSize(manager, s))
    return VYR_FAIL("the topology has no mesh specifications for the simplification size");
  VyrQelTopPoint** p = area->points;
  if (area->numberOfPoints == 2)
  {
    if (!p[0] || !p[1])
      return VYR_FAIL("the two-point area lacks a point");
    return Widen(p[0], p[1], true, p[0]->areaTag, s);
  }
  if (area->numberOfPoints == 4)
  {
    for (int i = 0; i < 4; ++i)
      if (!p[i])
        return VYR_FAIL("the four-point area lacks a point");
    // The facing pairs are 0 with 3 and 2 with 1, following the order in which BuildThinArea
    // collects the points.
    if (FAILED(Widen(p[0], p[3], true, p[0]->areaTag, s)))
      return VYR_FAIL("the area's first pair could not be widened");
    return Widen(p[2], p[1], true, p[2]->areaTag, s);
  }
  return S_FALSE;
}

// Places a pair of new points where the strip between the sides a to b and c to d reaches the
// width s, and links them into the chains. b must directly precede a, and d directly follow c,
// because the new points are linked between them. S_FALSE means that no place was found and the
// chains are unchanged.
HRESULT VyrQelTopPointServices::SearchExtremity(VyrQelTopManager* manager, VyrQelTopPoint* a,
                                                VyrQelTopPoint* b, VyrQelTopPoint* c, VyrQelTopPoint* d,
                                                VyrQelTopPoint*& newP, VyrQelTopPoint*& newQ)
{
  newP = nullptr;
  newQ = nullptr;
  if (!a || !b || !c || !d)
    return E_INVALIDARG;
  double s = 0.0;
  if (!SimplificationSize(manager, s))
    return VYR_FAIL("the topology has no mesh specifications for the simplification size");
  const double w0 = (At(c) - At(a)).Norm();
  if (w0 > s)
    return S_FALSE;
  const double w1 = (At(d) - At(b)).Norm();
  // The width has to grow from a, c to b, d; this also keeps the division by w1 - w0 below away
  // from zero.
  if (w1 - w0 < kEps)
    return S_FALSE;
  VyrMathVector p;
  VyrMathVector q;
  VyrMathVector across = At(c) - At(a);
  VyrMathVector beyond = At(d) - At(b);
  // A width of 0 has no direction; the 0 used instead sends that case to the sampling.
  const double dot = w0 > 0.0 ? (across * (1.0 / w0)) * (beyond * (1.0 / w1)) : 0.0;
  if (std::fabs(1.0 - dot) > kParallel)
  {
    if (!SampleSides(a, b, c, d, s, p, q))
      return S_FALSE;
  }
  else
  {
    // Between parallel widths the width grows linearly: s = 2, w0 = 1 and w1 = 3 give t = 0.5. t
    // stays within the sides as long as w1 is at least s.
    const double t = (s - w0) / (w1 - w0);
    p = At(a) + t * (At(b) - At(a));
    q = At(c) + t * (At(d) - At(c));
  }
  VyrQelTopPoint* first = EndPoint(a, p);
  VyrQelTopPoint* second = first ? EndPoint(c, q) : nullptr;
  // Both points are allocated before either is linked, so a failure leaves the chains untouched.
  if (!first || !second)
  {
    delete first;
    return E_OUTOFMEMORY;
  }
  LinkBetween(b, first, a);
  LinkBetween(c, second, d);
  newP = first;
  newQ = second;
  return S_OK;
}

// Only samples the sides and reports the coordinates; no point is created or linked, and the
// starting width is not checked.
HRESULT VyrQelTopPointServices::SearchExtremityByIteration(VyrQelTopManager* manager, VyrQelTopPoint* a,
                                                           VyrQelTopPoint* b, VyrQelTopPoint* c,
                                                           VyrQelTopPoint* d, double p[], double q[],
                                                           int& found)
{
  found = 0;
  if (!a || !b || !c || !d || !p || !q)
    return E_INVALIDARG;
  double s = 0.0;
  if (!SimplificationSize(manager, s))
    return VYR_FAIL("the topology has no mesh specifications for the simplification size");
  VyrMathVector first;
  VyrMathVector second;
  found = SampleSides(a, b, c, d, s, first, second) ? 1 : 0;
  // The coordinates are written even when found is 0; they are then those of b and d.
  for (int k = 0; k < 3; ++k)
  {
    p[k] = first[k];
    q[k] = second[k];
  }
  return S_OK;
}

// Widens the area first, then closes each end with new points between its last narrow pair and the
// pair beyond. The return value is that of the last search that ran, so SearchQuadrilateral's
// result stands when every end is skipped.
HRESULT VyrQelTopPointServices::SetExactExtremity(VyrQelTopManager* manager, VyrQelThinArea* area)
{
  if (!area || !area->points)
    return VYR_FAIL("the thin area has no points");
  HRESULT result = SearchQuadrilateral(manager, area);
  // One end of the area: the pair (first, second) and the pair beyond it.
  const auto end = [manager, &result](VyrQelTopPoint*& first, VyrQelTopPoint*& second) {
    if (!first || !second || !first->previous || !second->next)
      return VYR_FAIL("an end pair of the area lacks a point or its neighbour");
    VyrQelTopPoint* b = first->previous;
    VyrQelTopPoint* d = second->next;
    // If the strip does not widen here there is no place to look for, and the present pair stays
    // as the end.
    if ((At(b) - At(d)).Norm() <= (At(first) - At(second)).Norm())
      return S_OK;
    int convex = 0;
    TestQuadrilateral(first, b, d, second, convex);
    if (!convex)
      return S_OK;
    VyrQelTopPoint* p = nullptr;
    VyrQelTopPoint* q = nullptr;
    result = SearchExtremity(manager, first, b, second, d, p, q);
    if (p && q)
    {
      // The references write the new points into the area's slots, so they replace the old end
      // pair there while the old points stay in the chain.
      first = p;
      second = q;
    }
    return S_OK;
  };
  VyrQelTopPoint** points = area->points;
  if (area->numberOfPoints == 2)
  {
    if (FAILED(end(points[0], points[1])))
      return VYR_FAIL("the area's end pair could not be set");
  }
  else if (area->numberOfPoints == 4)
  {
    if (FAILED(end(points[0], points[3])) || FAILED(end(points[2], points[1])))
      return VYR_FAIL("one of the area's end pairs could not be set");
  }
  return result;
}
