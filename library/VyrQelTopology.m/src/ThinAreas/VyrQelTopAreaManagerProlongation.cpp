// Prolongation of the thin areas along their contours: every area of a contour is pushed forward
// (the walk of one end is in VyrQelTopAreaManagerProlongationWalk.cpp); then what the pushes produced
// is tidied: ends snapped onto vertices, point areas seeded after an area, a neighbour absorbed,
// three areas around a pocket merged.
#include "VyrQelTopAreaManager.h"

#include "VyrMathVector.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaWalk.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrSysLogAbend.h"
#include "VyrTyped.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

using namespace VyrQelTopAreaWalk;

namespace
{
// It multiplies the end width that bounds the snap in SnapEnd, and only when the target is the
// very vertex the fixed side stands on. With a width of 0.5 a snap of 0.55 is refused on any other
// target but allowed there, where the bound is 0.6.
constexpr double kSnapWidthRatio = 1.2;  // a snap onto the vertex of the other side may reach this far
constexpr int kSeedsPerEntry = 10;  // point areas one contour pass may seed, per entry of its list


// An edge tessellated as one straight segment. The tessellation may refine a straight edge to the
// mesh size, so every point within the tolerance of the chord counts as one segment.
bool IsOneStraightSegment(const VyrQelTopEdge* edge, double tol)
{
  const VyrQelTessCurve* curve = edge->GetCurveOnSupport();
  if (!curve || curve->GetNumberOfPoints() < 2)
    return false;
  if (curve->GetNumberOfPoints() == 2)
    return true;
  double* points = nullptr;
  const int count = curve->GetCoordinates(points);
  // The coordinate array is handed over to the caller, so it is owned from here on and freed on
  // every return below.
  const std::unique_ptr<double[]> owned(points);
  const VyrMathPoint first(points);
  const VyrMathVector chord = VyrMathPoint(points + 3 * (count - 1)) - first;
  const double length = chord.Norm();
  // The length divides in the loop below, so a chord no longer than the tolerance is refused
  // first. Written as a negation, the test also refuses a NaN length. A closed edge, whose ends
  // coincide, ends up here.
  if (!(length > tol))
    return false;
  // The cross product divided by the chord length is the distance of the point from the line of
  // the chord. For a chord (10,0,0) and an offset (5,0.02,0) the product has norm 0.2, hence a
  // distance of 0.02.
  for (int k = 1; k < count - 1; ++k)
    if (((VyrMathPoint(points + 3 * k) - first) ^ chord).Norm() / length > tol)
      return false;
  return true;
}

}  // namespace

// Works in two passes over the same map: first the contour form runs on the active contours of
// each active domain, then the areas that are still live are prolonged to vertices. The second
// pass must wait for the first to finish on all domains, because a contour pass can move or delete
// areas of a facing contour as well.
HRESULT VyrQelTopAreaManager::ProlongAreas(const VyrQelMapPtrToPtr* domainAreas, double width)
{
  if (!domainAreas)
    return E_FAIL;
  for (int i = 0; i < domainAreas->Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (!domainAreas->GetElement(i, key, value))
      continue;
    auto* domain = static_cast<VyrQelTopDomain*>(key);
    if (!domain || !domain->IsActive())
      continue;
    for (int c = 0; c < domain->GetNumberOfParents(); ++c)
    {
      VyrQelTopDomainContour* contour = domain->GetDomainContour(c);
      if (contour && contour->IsActive())
        ProlongAreas(contour, nullptr, 1);
    }
  }
  for (int i = 0; i < domainAreas->Size(); ++i)
  {
    void* key = nullptr;
    void* value = nullptr;
    if (!domainAreas->GetElement(i, key, value))
      continue;
    auto* domain = static_cast<VyrQelTopDomain*>(key);
    auto* areas = static_cast<VyrQelArrayOfPtr*>(value);
    if (!domain || !domain->IsActive() || !areas)
      continue;
    // The map is indexed from 0 but the pointer array from 1, hence the different loop bounds.
    for (int k = 1; k <= areas->Size(); ++k)
    {
      auto* area = static_cast<VyrQelTopArea*>((*areas)[k]);
      // The first pass may have deleted areas that this array still lists, so liveness is tested
      // here again.
      if (IsLive(area))
        area->ProlongToVertices(width);
    }
  }
  return S_OK;
}

namespace
{
// The steps of the contour form of ProlongAreas, over the contour's area list that the seeding grows.
class ContourProlongation
{
public:
  ContourProlongation(VyrQelTopAreaManager& manager, VyrQelTopDomainContour* contour, VyrQelTopArea* onlyArea,
                      unsigned char geometryFlag)
      : _manager(manager), _contour(contour), _onlyArea(onlyArea), _flag(geometryFlag),
        _tol(Tolerance(manager))
  {
  }
  ContourProlongation(const ContourProlongation&) = delete;
  ContourProlongation& operator=(const ContourProlongation&) = delete;

  void Run();

private:
  // Nearest obstacle on one side: the end point of a neighbouring area and the area it belongs to.
  // Both are borrowed pointers, and both stay null when nothing lies ahead. ProlongArea takes them
  // by reference and may replace them, so SnapEnd and Merge work with the values left after the
  // walk.
  struct Limits
  {
    VyrQelTopPositionOnArea* point = nullptr;
    VyrQelTopArea* owner = nullptr;
  };

  Limits LimitOnThisContour(int i, VyrQelTopArea* area, int s) const;
  Limits LimitOnFacingContour(int j, VyrQelTopArea* area, int s, const AreaPairs& facing) const;
  // After result 1; true when the area is finished.
  bool SnapEnd(int i, int j, VyrQelTopArea* area, int s, const Limits& onSide1, const Limits& onSide2);
  void SeedAfter(int& i, VyrQelTopArea* area, int s);
  void Merge(int& i, VyrQelTopArea* area, int s, const Limits& here, const Limits& facing);
  void DeleteOnUseBetween(int i, int j, const VyrQelTopEdgeUse* use);

  VyrQelTopAreaManager& _manager;
  VyrQelTopDomainContour* _contour;
  // When set, only this area is pushed; the others in the list still act as limits for it.
  VyrQelTopArea* _onlyArea;
  unsigned char _flag;
  double _tol;
  AreaPairs _list;
  // Set once a seed has gone in with no live area behind it, and not reset during the pass. From
  // then on Merge no longer gives the merged area a second turn.
  bool _appended = false;
  int _seeds = 0;
  int _seedCap = 0;
};
}  // namespace

void VyrQelTopAreaManager::ProlongAreas(VyrQelTopDomainContour* contour, VyrQelTopArea* onlyArea,
                                        unsigned char geometryFlag)
{
  if (!contour)
    return;
  ContourProlongation(*this, contour, onlyArea, geometryFlag).Run();
}

// The contour form of ProlongAreas reaches the manager's protected members through this one friend.
struct VyrQelTopAreaManagerProlongationAccess
{
  // Returns the array of areas and fills count and sides in parallel: sides[k] tells which side of
  // areas[k], 1 or 2, lies on the contour.
  static VyrQelTopArea** Areas(VyrQelTopAreaManager& manager, VyrQelTopDomainContour* contour, int& count,
                               int*& sides)
  {
    return manager.GetAreasOnContour(contour, count, sides);
  }
  // List 1, limit 1 and length 1 must belong to side 1 of the area, whichever contour that side
  // lies on; Run exchanges the arguments when its own contour carries side 2.
  static int Prolong(VyrQelTopAreaManager& manager, int i1, int i2, int dir, VyrQelTopPositionOnArea*& max1,
                     VyrQelTopArea*& owner1, const AreaPairs& list1, VyrQelTopPositionOnArea*& max2,
                     VyrQelTopArea*& owner2, const AreaPairs& list2, double length1, double length2,
                     unsigned char flag)
  {
    return manager.ProlongArea(i1, i2, dir, max1, owner1, list1.areas, list1.sides, list1.count, max2, owner2,
                               list2.areas, list2.sides, list2.count, length1, length2, flag);
  }
  // The index is taken by reference, so a change made to it by the insertion reaches the loop of
  // Run.
  static void Insert(VyrQelTopAreaManager& manager, VyrQelTopArea* area, int& index, AreaPairs& list)
  {
    manager.InsertAreaInList(area, index, list.areas, list.sides, list.count);
  }
  static void Contiguous(VyrQelTopAreaManager& manager, VyrQelTopArea* area, int end, VyrQelTopArea*& found)
  {
    int foundEnd = 0;
    // Cleared before the call, so that null reliably means that no contiguous area was found.
    found = nullptr;
    manager.GetAreaLongitudinallyContiguous(area, end, found, foundEnd);
  }
};

namespace
{
using Access = VyrQelTopAreaManagerProlongationAccess;

// Gives each area of the list one turn: find the limits on both sides, walk the end that lies
// ahead on this contour, then act on the result code. Seeds inserted during a turn join the same
// list, so a strip can carry on around a corner within one pass.
void ContourProlongation::Run()
{
  _list.areas = Access::Areas(_manager, _contour, _list.count, _list.sides);
  const double length = _contour->GetLengthOnTess();
  // The seeding walks on along the contour; its areas are bounded by the contour's stretches.
  _seedCap = kSeedsPerEntry * (_list.count + _contour->GetNumberOfComponents() + 1);
  // The count is read again at each turn, since SeedAfter may have lengthened the list.
  for (int i = 0; i < _list.count; ++i)
  {
    VyrQelTopArea* area = _list.areas[i];
    if (!IsLive(area) || (_onlyArea && area != _onlyArea))
      continue;
    const int s = _list.sides[i];
    VyrQelTopEdgeUse* useHere = area->GetEdgeUse(s);
    VyrQelTopEdgeUse* useThere = area->GetEdgeUse(3 - s);
    if (!useHere || !useThere || !useHere->GetContour() || !useThere->GetContour())
      return;
    VyrQelTopDomainContour* facingContour = useThere->GetContour();

    // The facing list: another contour's, or a copy of this one.
    AreaPairs facing;
    double facingLength = length;
    if (facingContour != _contour)
    {
      facing.areas = Access::Areas(_manager, facingContour, facing.count, facing.sides);
      facingLength = facingContour->GetLengthOnTess();
    }
    else if (_list.count > 0)
    {
      facing.count = _list.count;
      facing.areas = new VyrQelTopArea*[std::size_t(_list.count)];
      facing.sides = new int[std::size_t(_list.count)];
      for (int k = 0; k < _list.count; ++k)
      {
        facing.areas[k] = _list.areas[k];
        facing.sides[k] = _list.sides[k];
      }
    }
    // An area with both sides on the same contour occurs twice in the list, so the side has to
    // match as well as the pointer. For s = 1 the entry sought is the one with side 2.
    int j = -1;
    for (int k = 0; k < facing.count && j < 0; ++k)
      if (facing.areas[k] == area && facing.sides[k] == 3 - s)
        j = k;
    if (j < 0)
    {
      VyrQelTraceServices::QelLogError(
          __FILE__, __LINE__,
          "VyrQelTopAreaManager::GetAreasOnOtherContour ( NumAreaOtherContour >= NbAreaOtherContour )", E_FAIL);
      continue;
    }

    Limits here = LimitOnThisContour(i, area, s);
    Limits there = LimitOnFacingContour(j, area, s, facing);
    int result = 0;
    // The two sides of an area run in opposite senses along their contours. Direction +1 goes
    // forward on side 1 and backward on side 2, and -1 does the reverse; choosing by s therefore
    // always walks forward on this contour and backward on the facing one.
    if (s == 1)
      result = Access::Prolong(_manager, i, j, +1, here.point, here.owner, _list, there.point, there.owner, facing,
                               length, facingLength, _flag);
    else
      result = Access::Prolong(_manager, j, i, -1, there.point, there.owner, facing, here.point, here.owner, _list,
                               facingLength, length, _flag);

    // Result 1 means that a side reached the end of its use, 2 that the walk stopped elsewhere,
    // and 4 that both sides stand on their neighbours' limit points. The codes 0 and -1 leave the
    // area as it is.
    if (result == 1)
    {
      const Limits& onSide1 = s == 1 ? here : there;
      const Limits& onSide2 = s == 1 ? there : here;
      // A seed is tried only when the snap did not finish the area, and after the snap, because
      // the seed starts from the end point the snap may have moved.
      if (!SnapEnd(i, j, area, s, onSide1, onSide2))
        SeedAfter(i, area, s);
    }
    else if (result == 2)
    {
      // An area that is still a point after its walk covers no stretch of the contour, so it is
      // dropped.
      if (area->Is(VyrQelTopAreaIsPoint))
        area->SetDeleted();
    }
    else if (result == 4)
      Merge(i, area, s, here, there);
  }
}

// Searches forward and cyclically from entry i, excluding i itself, for the first live area on the
// same use that starts ahead of this one's last point. The limits stay null when there is none.
ContourProlongation::Limits ContourProlongation::LimitOnThisContour(int i, VyrQelTopArea* area, int s) const
{
  Limits limit;
  const VyrQelTopEdgeUse* use = area->GetEdgeUse(s);
  VyrQelTopPositionOnArea* last = LastAlongContour(area, s);
  for (int k = 1; k < _list.count; ++k)
  {
    const int e = (i + k) % _list.count;
    VyrQelTopArea* other = _list.areas[e];
    if (!IsLive(other) || other->GetEdgeUse(_list.sides[e]) != use)
      continue;
    VyrQelTopPositionOnArea* first = FirstAlongContour(other, _list.sides[e]);
    // The signed distance runs from the neighbour's first point to this area's last one, so a
    // value up to the tolerance admits a neighbour that starts ahead or overlaps very slightly.
    // With a tolerance of 0.1 and a last point at 5.0, a start at 4.95 still counts.
    if (first && first->GetDistance(last) <= _tol)
    {
      limit.point = first;
      limit.owner = other;
      break;
    }
  }
  return limit;
}

// Mirror of LimitOnThisContour: the facing side is walked backward, so the search runs down the
// list and looks for an area whose last point lies before this one's first point.
ContourProlongation::Limits ContourProlongation::LimitOnFacingContour(int j, VyrQelTopArea* area, int s,
                                                                      const AreaPairs& facing) const
{
  Limits limit;
  const VyrQelTopEdgeUse* use = area->GetEdgeUse(3 - s);
  VyrQelTopPositionOnArea* first = FirstAlongContour(area, 3 - s);
  for (int k = -1; k > -facing.count; --k)
  {
    // The remainder of a negative number is negative in C++, hence the second addition. With j =
    // 0, k = -1 and 5 entries, (-1 + 5) % 5 gives entry 4.
    const int e = ((j + k) % facing.count + facing.count) % facing.count;
    VyrQelTopArea* other = facing.areas[e];
    if (!IsLive(other) || other->GetEdgeUse(facing.sides[e]) != use)
      continue;
    VyrQelTopPositionOnArea* last = LastAlongContour(other, facing.sides[e]);
    if (last && last->GetDistance(first) >= -_tol)
    {
      limit.point = last;
      limit.owner = other;
      break;
    }
  }
  return limit;
}

// Index j comes from the facing list and is valid in _list only if both sides lie on this contour,
// where the facing list is a copy. SnapEnd ensures this by calling only when the two uses are
// neighbours of a common use in one contour.
void ContourProlongation::DeleteOnUseBetween(int i, int j, const VyrQelTopEdgeUse* use)
{
  // The test against i ends the loop after one full turn should j not be met.
  for (int e = (i + 1) % _list.count; e != j && e != i; e = (e + 1) % _list.count)
  {
    VyrQelTopArea* other = _list.areas[e];
    if (IsLive(other) && other->GetEdgeUse(_list.sides[e]) == use)
      other->SetDeleted();
  }
}

// Pulls the lagging side of the walked end onto the next stop of its use when it is close enough.
// Returning true tells Run not to seed: the end is missing, already closed on one vertex, or the
// areas in between were removed. Returning false lets SeedAfter try.
bool ContourProlongation::SnapEnd(int i, int j, VyrQelTopArea* area, int s, const Limits& onSide1,
                                  const Limits& onSide2)
{
  // The walked end is end 2 when side 1 lies on this contour, otherwise end 1, matching the
  // direction Run passed to the walk.
  const int end = s == 1 ? 2 : 1;
  VyrQelTopPositionOnArea* P = area->GetPtOnArea(1, end);
  VyrQelTopPositionOnArea* R = area->GetPtOnArea(2, end);
  if (!P || !R)
    return true;
  if (SameVertex(P, R))
    return true;
  double w = Distance(*P, *R);

  // The side that reached the end of its use stays; the other one is the candidate for the snap.
  VyrQelTopPositionOnArea* fixed = nullptr;
  VyrQelTopPositionOnArea* moving = nullptr;
  int direction = 0;
  const Limits* limit = nullptr;
  bool movingIsSide2 = false;
  // Tested with zero tolerance: a side merely close to the end of its use does not count as fixed
  // and can itself be the one that moves.
  if (AtUseEnd(*P, s == 1, 0.0))
  {
    fixed = P;
    moving = R;
    // The moving side keeps the sense it had in the walk, which is backward for the facing side
    // and forward for the side on this contour.
    direction = s == 1 ? -1 : +1;
    limit = &onSide2;
    movingIsSide2 = true;
  }
  else if (AtUseEnd(*R, s != 1, 0.0))
  {
    fixed = R;
    moving = P;
    direction = s == 1 ? +1 : -1;
    limit = &onSide1;
  }
  if (!moving)
    return false;

  // The trial runs on a copy, so the area stays untouched until the target has passed every test.
  Position Q = Copy(*moving, moving->GetEdgeUse());
  Q->Move(direction, _tol);
  if (SameVertex(Q.get(), fixed))
    w *= kSnapWidthRatio;
  // The lagging side may travel no further than the end is wide; a longer snap would slant the end
  // too much.
  if (std::fabs(moving->GetDistance(Q.get())) > w)
    return false;

  bool finished = false;
  VyrQelTopPositionOnArea* M = limit->point;
  // A neighbour's end point lies on the way to the target. Moving past it would make two areas
  // overlap, so the target is cut back to that point unless the whole stretch in between is
  // cleared.
  if (M && (M->IsBetween(moving, Q.get(), 0.0) || Near(*moving, M)))
  {
    // Two uses apart in the same contour: the areas on the skipped use between the two entries go.
    VyrQelTopEdgeUse* use = moving->GetEdgeUse();
    VyrQelTopEdgeUse* twoAway = nullptr;
    // True when the moving side is the facing one: side 2 for s = 1, side 1 for s = 2. That side
    // is walked backward, so its uses are followed through the previous links.
    const bool backward = movingIsSide2 == (s == 1);
    if (use)
    {
      VyrQelTopEdgeUse* one = backward ? use->GetPrevInContour() : use->GetNextInContour();
      twoAway = one ? (backward ? one->GetPrevInContour() : one->GetNextInContour()) : nullptr;
    }
    if (twoAway && twoAway == fixed->GetEdgeUse())
    {
      DeleteOnUseBetween(i, j, use);
      finished = true;
    }
    else
      Q->Move(M);
  }

  // The snap is kept when it does not twist the end of the area.
  bool accept = _manager.IsCollapseMode() != 0;
  if (!accept)
  {
    Position old = Copy(*moving, moving->GetEdgeUse());
    // The fixed side enters the check with the same position before and after; only the moving
    // side differs between old and Q.
    VyrQelTopPositionOnArea& P1 = movingIsSide2 ? *P : *old;
    VyrQelTopPositionOnArea& Q1 = movingIsSide2 ? *P : *Q;
    VyrQelTopPositionOnArea& P2 = movingIsSide2 ? *old : *R;
    VyrQelTopPositionOnArea& Q2 = movingIsSide2 ? *Q : *R;
    // The check takes its points in the order of side 1. Walking towards end 1, the new position
    // comes before the old one, so the pairs are exchanged along with the sign.
    accept = s == 1 ? _manager.CheckAngleDeformation(P1, Q1, P2, Q2, +1) != 0
                    : _manager.CheckAngleDeformation(Q1, P1, Q2, P2, -1) != 0;
  }
  if (accept)
    moving->Move(Q.get());
  area->RefreshStatus();
  return finished;
}

// Starts a new point area just beyond the end of this one, where the strip may continue on the
// following uses. The loop of Run reaches it later and prolongs it like any other.
void ContourProlongation::SeedAfter(int& i, VyrQelTopArea* area, int s)
{
  area->RefreshStatus();
  Position N1(_manager.GetNextPtOnContourAfterArea(1, *area, s));
  Position N2(_manager.GetNextPtOnContourAfterArea(2, *area, s));
  // The vertices also compare equal when both are null, so a seed needs at least one of the two
  // points to be on a vertex.
  if (!N1 || !N2 || N1->GetVertex() == N2->GetVertex())
    return;
  const int cover1 = _manager.IsPtOnArea(N1.get());
  const int cover2 = _manager.IsPtOnArea(N2.get());
  // A side still inside its use yields the end point of the area itself, which that area already
  // covers. Two vertices therefore allow a total cover of 1 at most, while the looser bound of 2
  // applies below when one point is not on a vertex.
  if (N1->GetVertex() && N2->GetVertex() && cover1 + cover2 >= 2)
    return;
  VyrQelTopArea* contiguous = nullptr;
  // End 3 - s is the end just walked. An area that already continues the strip there makes a seed
  // redundant.
  Access::Contiguous(_manager, area, 3 - s, contiguous);
  if (contiguous || cover1 + cover2 >= 3)
    return;
  // Two points on one straight segment have no strip between them, so an area joining them would
  // lie flat on the edge.
  if (N1->IsOnSameEdgeUse(N2.get(), nullptr) && N1->GetEdge() && IsOneStraightSegment(N1->GetEdge(), _tol))
    return;
  if (_seeds >= _seedCap)
  {
    // The counter moves past the cap with this very test, so the message is logged once per pass
    // however many seeds are refused afterwards.
    if (_seeds++ == _seedCap)
      VyrQelTraceServices::QelLogError(__FILE__, __LINE__,
                                       "VyrQelTopAreaManager::ProlongAreas: too many seeded areas on a contour",
                                       S_FALSE);
    return;
  }
  // Each side gets the same point for both of its ends, which makes a point area; it takes over
  // the wide-angle state of the area it follows.
  VyrQelTopArea* seeded = _manager.CreateArea(N1.get(), N1.get(), N2.get(), N2.get(), area->Is(VyrQelTopAreaIsWideAngle) ? 1 : 0);
  if (!seeded)
    return;
  ++_seeds;
  // This has to be found out before the insertion, since the seed itself would count as a live
  // area after i.
  bool liveAfter = false;
  for (int k = i + 1; k < _list.count && !liveAfter; ++k)
    liveAfter = IsLive(_list.areas[k]);
  if (!liveAfter)
    _appended = true;
  Access::Insert(_manager, seeded, i, _list);
}

// Handles a walk that ended on both limit points. If one neighbour owns both, it is absorbed into
// the area; if the three ends around the pocket coincide and all three areas are wide-angled,
// ProlongThreeFacingBigAngleAreas decides.
void ContourProlongation::Merge(int& i, VyrQelTopArea* area, int s, const Limits& here, const Limits& facing)
{
  VyrQelTopPositionOnArea* E1 = s == 1 ? area->GetPtOnArea(1, 2) : area->GetPtOnArea(2, 1);
  VyrQelTopPositionOnArea* E2 = s == 1 ? area->GetPtOnArea(2, 2) : area->GetPtOnArea(1, 1);
  VyrQelTopPositionOnArea* M1 = here.point;
  VyrQelTopPositionOnArea* M2 = facing.point;
  if (!E1 || !E2 || !M1 || !M2 || !here.owner || !facing.owner)
    return;
  int side1 = 0;
  int end1 = 0;
  int side2 = 0;
  int end2 = 0;
  // Finds on which side and at which end of its owner each limit point lies; the values stay 0 if
  // the point is not recognised, and the absorption then does not apply.
  here.owner->GetSideAndDebFin(*M1, side1, end1);
  facing.owner->GetSideAndDebFin(*M2, side2, end2);

  VyrQelTopArea* B = here.owner;
  // The two limit points must lie on different sides of the same neighbour, so that it continues
  // the strip across its full width.
  if (B == facing.owner && B != area && Near(*E1, M1) && Near(*E2, M2) && side1 && side2 && side1 != side2)
  {
    // B's far points on the contours of A's side 1 and side 2.
    VyrQelTopPositionOnArea* farHere = B->GetPtOnArea(side1, 3 - end1);
    VyrQelTopPositionOnArea* farThere = B->GetPtOnArea(side2, 3 - end2);
    VyrQelTopPositionOnArea* P1 = s == 1 ? farHere : farThere;
    VyrQelTopPositionOnArea* P2 = s == 1 ? farThere : farHere;
    // The area takes over the far end of the neighbour. This comes before the deletion, because
    // the far points belong to the neighbour.
    area->Modify(1, s == 1 ? +1 : -1, P1, P2);
    if (!B->Is(VyrQelTopAreaIsWideAngle))
      area->Unset(VyrQelTopAreaIsWideAngle);
    B->SetDeleted();
    // Cancels the increment of the loop, so that the lengthened area is walked again from its new
    // end.
    if (!_appended)
      --i;
    return;
  }
  if (E1->IsEqual(M1, kSameAbscissa) && E2->IsEqual(M2, kSameAbscissa) && area->Is(VyrQelTopAreaIsWideAngle) &&
      here.owner->Is(VyrQelTopAreaIsWideAngle) && facing.owner->Is(VyrQelTopAreaIsWideAngle))
    _manager.ProlongThreeFacingBigAngleAreas(area, here.owner, facing.owner, s, M1, M2);
}
}  // namespace

// Resolves the pocket where three wide-angled areas meet. Either one area is stretched over the
// other two, or the area with the smallest gap is deleted and the other two are extended into its
// corner. Nothing changes when no far end is closed on a vertex.
void VyrQelTopAreaManager::ProlongThreeFacingBigAngleAreas(VyrQelTopArea* area, VyrQelTopArea* neighbour1,
                                                           VyrQelTopArea* neighbour2, int side,
                                                           VyrQelTopPositionOnArea* maxPt1,
                                                           VyrQelTopPositionOnArea* maxPt2)
{
  if (!area || !neighbour1 || !neighbour2 || !maxPt1 || !maxPt2 || (side != 1 && side != 2))
    return;
  int s1 = 0;
  int k1 = 0;
  int s2 = 0;
  int k2 = 0;
  neighbour1->GetSideAndDebFin(*maxPt1, s1, k1);
  neighbour2->GetSideAndDebFin(*maxPt2, s2, k2);
  if (!s1 || !k1 || !s2 || !k2)
    return;
  // The twelve corners of the pocket, in ring order.
  std::array<VyrQelTopPositionOnArea*, 12> P = {
      area->GetPtOnArea(side, side),           area->GetPtOnArea(side, 3 - side),
      maxPt1,                                  neighbour1->GetPtOnArea(s1, 3 - k1),
      neighbour1->GetPtOnArea(3 - s1, 3 - k1), neighbour1->GetPtOnArea(3 - s1, k1),
      neighbour2->GetPtOnArea(3 - s2, k2),     neighbour2->GetPtOnArea(3 - s2, 3 - k2),
      neighbour2->GetPtOnArea(s2, 3 - k2),     maxPt2,
      area->GetPtOnArea(3 - side, 3 - side),   area->GetPtOnArea(3 - side, side)};
  for (const VyrQelTopPositionOnArea* position : P)
    if (!position)
      return;
  const bool c0 = SameVertex(P[0], P[11]);
  const bool c1 = SameVertex(P[3], P[4]);
  const bool c2 = SameVertex(P[7], P[8]);
  if (!c0 && !c1 && !c2)
    return;

  auto edgeLength = [](const VyrQelTopPositionOnArea* position) {
    return position->GetEdge() ? position->GetEdge()->GetLengthOnTess() : 0.0;
  };
  const double L5 = edgeLength(P[5]);
  const double L9 = edgeLength(P[9]);
  const double L1 = edgeLength(P[1]);
  const bool pocketCloses = Near(*P[5], P[6]);
  double d = std::fmax(L5, std::fmax(L9, L1));
  VyrQelTopArea* absorber = nullptr;
  // An area can absorb the two others only if both of their far ends are closed. Among the
  // possible absorbers the one facing the shortest edge wins: with all three closed, the pocket
  // closing and L5 = 3, L9 = 2, L1 = 4, d drops from 4 to 3 and then to 2, which selects
  // neighbour1.
  if (c1 && c2 && d > L5)
  {
    d = L5;
    absorber = area;
  }
  if (c0)
  {
    if (c2 && d > L9 && pocketCloses)
    {
      d = L9;
      absorber = neighbour1;
    }
    if (c1 && d > L1 && pocketCloses)
    {
      d = L1;
      absorber = neighbour2;
    }
  }
  const double reference = GetReferenceSize();
  if (int(c0) + int(c1) + int(c2) >= 2 && reference >= d)
  {
    // The end of the absorber moves onto the far points of the two others; only then do they go.
    // The move compares abscissas, so a far point on another edge may be refused, and deleting the
    // two others then would leave their stretch of the strip without an area.
    auto takesPlace = [](VyrQelTopArea* absorber, int debFin, VyrQelTopPositionOnArea* onSide1,
                         VyrQelTopPositionOnArea* onSide2) {
      absorber->Modify(1, debFin, onSide1, onSide2);
      const int end = debFin > 0 ? 2 : 1;
      return Near(*absorber->GetPtOnArea(1, end), onSide1) && Near(*absorber->GetPtOnArea(2, end), onSide2);
    };
    if (absorber == area)
    {
      if (side == 1 ? takesPlace(area, +1, P[3], P[8]) : takesPlace(area, -1, P[8], P[3]))
      {
        neighbour1->SetDeleted();
        neighbour2->SetDeleted();
      }
    }
    else if (absorber == neighbour1)
    {
      if (s1 == 1 ? takesPlace(neighbour1, -1, P[0], P[7]) : takesPlace(neighbour1, +1, P[7], P[0]))
      {
        area->SetDeleted();
        neighbour2->SetDeleted();
      }
    }
    else if (absorber == neighbour2)
    {
      if (s2 == 1 ? takesPlace(neighbour2, +1, P[11], P[4]) : takesPlace(neighbour2, -1, P[4], P[11]))
      {
        area->SetDeleted();
        neighbour1->SetDeleted();
      }
    }
    return;
  }

  // The smallest gap decides which area gives way to the two others.
  int kept = -1;
  double gap = std::numeric_limits<double>::max();
  auto consider = [&](bool holds, int index, VyrQelTopPositionOnArea* a, VyrQelTopPositionOnArea* b) {
    if (!holds)
      return;
    const double value = Distance(*a, *b);
    // The comparison is strict, so on equal gaps the candidate considered first stays.
    if (kept < 0 || value < gap)
    {
      kept = index;
      gap = value;
    }
  };
  // Each gap is measured from the closed far end of one area to the point where the two others
  // meet.
  consider(c0, 0, P[0], P[5]);
  consider(c1 && pocketCloses, 4, P[4], P[9]);
  consider(c2 && pocketCloses, 8, P[8], P[1]);
  if (kept < 0 || !(reference > gap))
    return;
  // The neighbouring ends of the two surviving areas move into the closed corner. For index 0,
  // P[2] moves to P[0] and P[9] to P[11]; for index 4, P[6] moves to P[4] and P[1] to P[3]. The
  // indices wrap modulo 12.
  P[(kept + 2) % 12]->Move(P[kept]);
  P[(kept + 9) % 12]->Move(P[(kept + 11) % 12]);
  VyrQelTopArea* const owners[3] = {area, neighbour1, neighbour2};
  // Dividing by 4 maps the ring indices 0, 4 and 8 to area, neighbour1 and neighbour2.
  owners[kept / 4]->SetDeleted();
  for (VyrQelTopArea* owner : owners)
    if (IsLive(owner))
      owner->RefreshStatus();
}

// Gives the point of side k from which a strip would go on after the area, where s is the side on
// the contour being walked. The caller owns the returned position; null means bad arguments, a
// missing end or no neighbouring use.
VyrQelTopPositionOnArea* VyrQelTopAreaManager::GetNextPtOnContourAfterArea(int k, VyrQelTopArea& area, int s)
{
  if ((k != 1 && k != 2) || (s != 1 && s != 2))
    return nullptr;
  VyrQelTopPositionOnArea* base = area.GetPtOnArea(k, s == 1 ? 2 : 1);
  if (!base)
    return nullptr;
  const short extremity = base->IsExtremity(0.0);
  // Side s is left at the stop of its use, bit 2, and the other side at the start, bit 1. For k =
  // 1 and s = 1 the bit is 2; for k = 2 and s = 1 it is 1.
  const int bit = k == 1 ? 3 - s : s;
  // The end lies inside its use, so the strip would go on from that same point.
  if (!(extremity & bit))
    return new VyrQelTopPositionOnArea(base->GetEdgeUse(), base->GetAbscissa(), base->GetVertex(), 0);
  // A side that runs over several uses has no use of its own, hence no neighbouring use.
  VyrQelTopEdgeUse* use = area.GetEdgeUse(k);
  VyrQelTopEdgeUse* neighbour = use ? (k == s ? use->GetNextInContour() : use->GetPrevInContour()) : nullptr;
  VyrQelTopEdge* edge = neighbour ? neighbour->GetEdge() : nullptr;
  if (!edge)
    return nullptr;
  VyrQelTopVertex* start = nullptr;
  VyrQelTopVertex* stop = nullptr;
  edge->GetCurrentVertices(start, stop);
  const double length = edge->GetLengthOnTess();
  // The neighbour's point next to the area: its start for the next use, its end for the previous one.
  const bool atEdgeStart = (k == s) == (neighbour->IsPositive() != 0);
  return new VyrQelTopPositionOnArea(neighbour, atEdgeStart ? 0.0 : length, atEdgeStart ? start : stop, 0);
}

// Counts the live areas that cover the position, each one once even if both of its sides do.
// Returns -1 on missing input and 0 for an edge without areas.
int VyrQelTopAreaManager::IsPtOnArea(VyrQelTopPositionOnArea* position)
{
  if (!position)
  {
    VyrSysLogAbend("MISSING PARAMETER");
    return -1;
  }
  if (!_Edges)
  {
    VyrSysLogAbend("MISSING ATTRIBUTE");
    return -1;
  }
  VyrQelArrayOfPtr* list = GetAreasOnEdge(position->GetEdge());
  if (!list)
    return 0;
  const double tol = Tolerance(*this);
  int count = 0;
  for (VyrQelTopArea* area : VyrTyped<VyrQelTopArea>(*list))
  {
    if (!area)
    {
      VyrSysLogAbend("NULL Pointer on Object");
      return -1;
    }
    if (area->IsDeleted())
      continue;
    // The list is kept per edge, and an edge can carry several uses, so the use must match before
    // the abscissas are compared.
    const bool onSide1 = area->GetEdgeUse(1) == position->GetEdgeUse() &&
                         position->IsBetween(area->GetPtOnArea(1, 1), area->GetPtOnArea(1, 2), tol);
    const bool onSide2 = !onSide1 && area->GetEdgeUse(2) == position->GetEdgeUse() &&
                         position->IsBetween(area->GetPtOnArea(2, 1), area->GetPtOnArea(2, 2), 0.0);
    if (onSide1 || onSide2)
      ++count;
  }
  return count;
}
