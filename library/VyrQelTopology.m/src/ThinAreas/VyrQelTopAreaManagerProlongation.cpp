// Prolongation of the thin areas along their contours, end by end, until the strip stops being thin,
// reaches a vertex or meets the next area; then the tidying of what the pushes produced (ends snapped
// onto vertices, point areas seeded after an area, a neighbour absorbed, three areas around a pocket
// merged). The evolution status that steers every walk of two facing positions is kept here too.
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

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

using namespace VyrQelTopAreaWalk;

namespace
{
constexpr double kSameAbscissa = 1e-6;  // two abscissas closer than this name one point
constexpr double kSnapWidthRatio = 1.2;  // a snap onto the vertex of the other side may reach this far
constexpr int kWalkCap = 10000;  // steps of one prolongation walk
constexpr int kSeedsPerEntry = 10;  // point areas one contour pass may seed, per entry of its list

const double kCos45 = std::cos(std::numbers::pi / 4.0);

using Position = std::unique_ptr<VyrQelTopPositionOnArea>;

Position Copy(const VyrQelTopPositionOnArea& from, VyrQelTopEdgeUse* use)
{
  return std::make_unique<VyrQelTopPositionOnArea>(use, from.GetAbscissa(), from.GetVertex(), 0);
}

// Both on one edge use at nearly one abscissa.
bool Near(const VyrQelTopPositionOnArea& a, const VyrQelTopPositionOnArea* b)
{
  return b && a.IsOnSameEdgeUse(b, nullptr) && std::fabs(a.GetAbscissa() - b->GetAbscissa()) <= kSameAbscissa;
}

bool SameVertex(const VyrQelTopPositionOnArea* a, const VyrQelTopPositionOnArea* b)
{
  return a && b && a->GetVertex() && a->GetVertex() == b->GetVertex();
}

// The first and the last point of an area's side along its contour.
VyrQelTopPositionOnArea* FirstAlongContour(VyrQelTopArea* area, int side)
{
  return area->GetPtOnArea(side, side == 1 ? 1 : 2);
}
VyrQelTopPositionOnArea* LastAlongContour(VyrQelTopArea* area, int side)
{
  return area->GetPtOnArea(side, side == 1 ? 2 : 1);
}

// Whether a position reached a limit point while moving from initial to next.
bool Reached(const VyrQelTopPositionOnArea* limit, const VyrQelTopPositionOnArea& initial,
             const VyrQelTopPositionOnArea& next, double tol)
{
  return limit && (limit->IsBetween(&initial, &next, tol) || Near(next, limit));
}

// Beyond its limit point: the limit point lies between the initial position and the limit and is
// not the limit itself.
bool Beyond(const VyrQelTopPositionOnArea* maxPt, const VyrQelTopPositionOnArea& initial,
            const VyrQelTopPositionOnArea& limit, double tol)
{
  return maxPt && maxPt->IsBetween(&initial, &limit, tol) && !Near(limit, maxPt);
}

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
  const std::unique_ptr<double[]> owned(points);
  const VyrMathPoint first(points);
  const VyrMathVector chord = VyrMathPoint(points + 3 * (count - 1)) - first;
  const double length = chord.Norm();
  if (!(length > tol))
    return false;
  for (int k = 1; k < count - 1; ++k)
    if (((VyrMathPoint(points + 3 * k) - first) ^ chord).Norm() / length > tol)
      return false;
  return true;
}

// Whether a position lies at the end (or the start) of its edge use.
bool AtUseEnd(const VyrQelTopPositionOnArea& position, bool end, double tol)
{
  return position.IsExtremity(tol) & (end ? VyrQelTopPositionOnArea::AtUseEnd : VyrQelTopPositionOnArea::AtUseStart);
}
}  // namespace

void VyrQelTopAreaManager::SetEvolutionStatus(int bits, int& status, short clear)
{
  if (bits == 0)
  {
    status = 0;
    return;
  }
  auto apply = [&](int bit, int exclusive) {
    if (clear)
      status &= ~bit;
    else
      status = (status & ~exclusive) | bit;
  };
  constexpr int kPhases = 0x1 | 0x2 | 0x4 | 0x8 | 0x10;
  for (const int phase : {0x1, 0x2, 0x4, 0x8, 0x10})
    if (bits & phase)
    {
      apply(phase, phase == 0x8 ? kPhases | 0x20 : kPhases);
      break;
    }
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
  const int free = bits & 0x1fc00;
  if (clear)
    status &= ~free;
  else
    status |= free;
}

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
    if ((s & 0x1000) && (s & 0x2000) && (s & 0x4000))
      s = 0;
    if ((s & 0x1000) && (s & (0x2000 | 0x4000)))
    {
      if (s & 0x10000)
        s |= 0x8000;
      else
        s = 0;
    }
    if ((s & 0x1000) && !(check & 0x800))
      s = 0;
  }
  status = s & ~(0x20 | 0x800);
}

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
    for (int k = 1; k <= areas->Size(); ++k)
    {
      auto* area = static_cast<VyrQelTopArea*>((*areas)[k]);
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
  VyrQelTopArea* _onlyArea;
  unsigned char _flag;
  double _tol;
  AreaPairs _list;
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
  static VyrQelTopArea** Areas(VyrQelTopAreaManager& manager, VyrQelTopDomainContour* contour, int& count,
                               int*& sides)
  {
    return manager.GetAreasOnContour(contour, count, sides);
  }
  static int Prolong(VyrQelTopAreaManager& manager, int i1, int i2, int dir, VyrQelTopPositionOnArea*& max1,
                     VyrQelTopArea*& owner1, const AreaPairs& list1, VyrQelTopPositionOnArea*& max2,
                     VyrQelTopArea*& owner2, const AreaPairs& list2, double length1, double length2,
                     unsigned char flag)
  {
    return manager.ProlongArea(i1, i2, dir, max1, owner1, list1.areas, list1.sides, list1.count, max2, owner2,
                               list2.areas, list2.sides, list2.count, length1, length2, flag);
  }
  static void Insert(VyrQelTopAreaManager& manager, VyrQelTopArea* area, int& index, AreaPairs& list)
  {
    manager.InsertAreaInList(area, index, list.areas, list.sides, list.count);
  }
  static void Contiguous(VyrQelTopAreaManager& manager, VyrQelTopArea* area, int end, VyrQelTopArea*& found)
  {
    int foundEnd = 0;
    found = nullptr;
    manager.GetAreaLongitudinallyContiguous(area, end, found, foundEnd);
  }
};

namespace
{
using Access = VyrQelTopAreaManagerProlongationAccess;

void ContourProlongation::Run()
{
  _list.areas = Access::Areas(_manager, _contour, _list.count, _list.sides);
  const double length = _contour->GetLengthOnTess();
  // The seeding walks on along the contour; its areas are bounded by the contour's stretches.
  _seedCap = kSeedsPerEntry * (_list.count + _contour->GetNumberOfComponents() + 1);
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
    if (s == 1)
      result = Access::Prolong(_manager, i, j, +1, here.point, here.owner, _list, there.point, there.owner, facing,
                               length, facingLength, _flag);
    else
      result = Access::Prolong(_manager, j, i, -1, there.point, there.owner, facing, here.point, here.owner, _list,
                               facingLength, length, _flag);

    if (result == 1)
    {
      const Limits& onSide1 = s == 1 ? here : there;
      const Limits& onSide2 = s == 1 ? there : here;
      if (!SnapEnd(i, j, area, s, onSide1, onSide2))
        SeedAfter(i, area, s);
    }
    else if (result == 2)
    {
      if (area->Is(VyrQelTopAreaIsPoint))
        area->SetDeleted();
    }
    else if (result == 4)
      Merge(i, area, s, here, there);
  }
}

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
    if (first && first->GetDistance(last) <= _tol)
    {
      limit.point = first;
      limit.owner = other;
      break;
    }
  }
  return limit;
}

ContourProlongation::Limits ContourProlongation::LimitOnFacingContour(int j, VyrQelTopArea* area, int s,
                                                                      const AreaPairs& facing) const
{
  Limits limit;
  const VyrQelTopEdgeUse* use = area->GetEdgeUse(3 - s);
  VyrQelTopPositionOnArea* first = FirstAlongContour(area, 3 - s);
  for (int k = -1; k > -facing.count; --k)
  {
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

void ContourProlongation::DeleteOnUseBetween(int i, int j, const VyrQelTopEdgeUse* use)
{
  for (int e = (i + 1) % _list.count; e != j && e != i; e = (e + 1) % _list.count)
  {
    VyrQelTopArea* other = _list.areas[e];
    if (IsLive(other) && other->GetEdgeUse(_list.sides[e]) == use)
      other->SetDeleted();
  }
}

bool ContourProlongation::SnapEnd(int i, int j, VyrQelTopArea* area, int s, const Limits& onSide1,
                                  const Limits& onSide2)
{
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
  if (AtUseEnd(*P, s == 1, 0.0))
  {
    fixed = P;
    moving = R;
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

  Position Q = Copy(*moving, moving->GetEdgeUse());
  Q->Move(direction, _tol);
  if (SameVertex(Q.get(), fixed))
    w *= kSnapWidthRatio;
  if (std::fabs(moving->GetDistance(Q.get())) > w)
    return false;

  bool finished = false;
  VyrQelTopPositionOnArea* M = limit->point;
  if (M && (M->IsBetween(moving, Q.get(), 0.0) || Near(*moving, M)))
  {
    // Two uses apart in the same contour: the areas on the skipped use between the two entries go.
    VyrQelTopEdgeUse* use = moving->GetEdgeUse();
    VyrQelTopEdgeUse* twoAway = nullptr;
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
    VyrQelTopPositionOnArea& P1 = movingIsSide2 ? *P : *old;
    VyrQelTopPositionOnArea& Q1 = movingIsSide2 ? *P : *Q;
    VyrQelTopPositionOnArea& P2 = movingIsSide2 ? *old : *R;
    VyrQelTopPositionOnArea& Q2 = movingIsSide2 ? *Q : *R;
    accept = s == 1 ? _manager.CheckAngleDeformation(P1, Q1, P2, Q2, +1) != 0
                    : _manager.CheckAngleDeformation(Q1, P1, Q2, P2, -1) != 0;
  }
  if (accept)
    moving->Move(Q.get());
  area->RefreshStatus();
  return finished;
}

void ContourProlongation::SeedAfter(int& i, VyrQelTopArea* area, int s)
{
  area->RefreshStatus();
  Position N1(_manager.GetNextPtOnContourAfterArea(1, *area, s));
  Position N2(_manager.GetNextPtOnContourAfterArea(2, *area, s));
  if (!N1 || !N2 || N1->GetVertex() == N2->GetVertex())
    return;
  const int cover1 = _manager.IsPtOnArea(N1.get());
  const int cover2 = _manager.IsPtOnArea(N2.get());
  if (N1->GetVertex() && N2->GetVertex() && cover1 + cover2 >= 2)
    return;
  VyrQelTopArea* contiguous = nullptr;
  Access::Contiguous(_manager, area, 3 - s, contiguous);
  if (contiguous || cover1 + cover2 >= 3)
    return;
  if (N1->IsOnSameEdgeUse(N2.get(), nullptr) && N1->GetEdge() && IsOneStraightSegment(N1->GetEdge(), _tol))
    return;
  if (_seeds >= _seedCap)
  {
    if (_seeds++ == _seedCap)
      VyrQelTraceServices::QelLogError(__FILE__, __LINE__,
                                       "VyrQelTopAreaManager::ProlongAreas: too many seeded areas on a contour",
                                       S_FALSE);
    return;
  }
  VyrQelTopArea* seeded = _manager.CreateArea(N1.get(), N1.get(), N2.get(), N2.get(), area->Is(VyrQelTopAreaIsWideAngle) ? 1 : 0);
  if (!seeded)
    return;
  ++_seeds;
  bool liveAfter = false;
  for (int k = i + 1; k < _list.count && !liveAfter; ++k)
    liveAfter = IsLive(_list.areas[k]);
  if (!liveAfter)
    _appended = true;
  Access::Insert(_manager, seeded, i, _list);
}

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
  here.owner->GetSideAndDebFin(*M1, side1, end1);
  facing.owner->GetSideAndDebFin(*M2, side2, end2);

  VyrQelTopArea* B = here.owner;
  if (B == facing.owner && B != area && Near(*E1, M1) && Near(*E2, M2) && side1 && side2 && side1 != side2)
  {
    // B's far points on the contours of A's side 1 and side 2.
    VyrQelTopPositionOnArea* farHere = B->GetPtOnArea(side1, 3 - end1);
    VyrQelTopPositionOnArea* farThere = B->GetPtOnArea(side2, 3 - end2);
    VyrQelTopPositionOnArea* P1 = s == 1 ? farHere : farThere;
    VyrQelTopPositionOnArea* P2 = s == 1 ? farThere : farHere;
    area->Modify(1, s == 1 ? +1 : -1, P1, P2);
    if (!B->Is(VyrQelTopAreaIsWideAngle))
      area->Unset(VyrQelTopAreaIsWideAngle);
    B->SetDeleted();
    if (!_appended)
      --i;
    return;
  }
  if (E1->IsEqual(M1, kSameAbscissa) && E2->IsEqual(M2, kSameAbscissa) && area->Is(VyrQelTopAreaIsWideAngle) &&
      here.owner->Is(VyrQelTopAreaIsWideAngle) && facing.owner->Is(VyrQelTopAreaIsWideAngle))
    _manager.ProlongThreeFacingBigAngleAreas(area, here.owner, facing.owner, s, M1, M2);
}
}  // namespace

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
  int status = 0x1008;
  if (AtUseEnd(limit1, sgn > 0, tol) || Near(limit1, maxPt1))
    status = 0xb008;
  if (AtUseEnd(limit2, sgn < 0, tol) || Near(limit2, maxPt2))
    status |= 0xc000;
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
          movedOnce = true;
          cur1.Move(&next1);
          cur2.Move(&next2);
          continue;
        }
        else
        {
          limit1.Move(&initial1);
          limit2.Move(&initial2);
          status |= 0x6000;
          closed = true;
        }
      }
      double step = tol;
      if (!closed)
      {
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
          else if (sgn > 0 && stop1 == start2 && std::fabs(next1.GetDistanceToExtremity(false)) <= width &&
                   std::fabs(next2.GetDistanceToExtremity(true)) <= width)
            accepted = true;
          else if (sgn < 0 && start1 == stop2 && std::fabs(next1.GetDistanceToExtremity(true)) <= width &&
                   std::fabs(next2.GetDistanceToExtremity(false)) <= width)
            accepted = true;
          else
          {
            status |= 0x6000;
            closed = true;
          }
          if (accepted)
          {
            cand1.Move(&next1);
            cand2.Move(&next2);
            check |= 0x800;
          }
        }
      }
      if (accepted)
      {
        for (int k = 0; k < 2; ++k)
          if (walk.next[k]->GetVertex())
          {
            walk.current[k]->Move(walk.next[k].get());
            walk.candidate[k]->Move(walk.next[k].get());
          }
        limit1.Move(&cand1);
        limit2.Move(&cand2);
        limitResult = sgn > 0 ? FindLimitPosition(cur1, limit1, next1, cur2, limit2, next2, sgn, step)
                              : FindLimitPosition(next1, limit1, cur1, next2, limit2, cur2, sgn, step);
        if (cur1.IsEqual(&limit1, step) && cur2.IsEqual(&limit2, step))
          status |= 0x6000;
      }

      // The end step: the wide-angle bit, the neighbours' limit points, and the new end of the area.
      double cosValue = 0.0;
      CheckValidAngle(cur1, next1, cur2, next2, angleLimit, cosValue);
      if (!(status & (0x2000 | 0x4000)) || (status & 0x10000))
      {
        if (cosValue <= kCos45)
          area->Set(VyrQelTopAreaIsWideAngle);
        else
          area->Unset(VyrQelTopAreaIsWideAngle);
      }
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
        if ((!area->Is(VyrQelTopAreaIsWideAngle) && owner->Is(VyrQelTopAreaIsWideAngle)) || limit.GetVertex())
        {
          owner->MovePoint(*maxPt, &limit);
          if (owner->Is(VyrQelTopAreaIsPoint) ||
              (maxPt->IsBetween(&initial, &limit, 0.0) && maxPt->GetAbscissa() != limit.GetAbscissa()))
          {
            owner->SetDeleted();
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
          status |= k == 0 ? 0x12000 : 0x14000;
        }
      }
      area->Modify(1, dir, &limit1, &limit2);
      status = ((status & ~(0x80 | 0x200)) | 0x40 | 0x100);
    }
    UpdateEvolutionStatus(advanced, limitResult, check, status, dir);
  }

  if (AtUseEnd(limit1, sgn > 0, tol) || AtUseEnd(limit2, sgn < 0, tol))
    return 1;
  if (!(check & 0x4) && maxPt1 && maxPt2 && limit1.GetAbscissa() == maxPt1->GetAbscissa() &&
      limit2.GetAbscissa() == maxPt2->GetAbscissa())
    return 4;
  return 2;
}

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
    if (absorber == area)
    {
      side == 1 ? area->Modify(1, +1, P[3], P[8]) : area->Modify(1, -1, P[8], P[3]);
      neighbour1->SetDeleted();
      neighbour2->SetDeleted();
    }
    else if (absorber == neighbour1)
    {
      s1 == 1 ? neighbour1->Modify(1, -1, P[0], P[7]) : neighbour1->Modify(1, +1, P[7], P[0]);
      area->SetDeleted();
      neighbour2->SetDeleted();
    }
    else if (absorber == neighbour2)
    {
      s2 == 1 ? neighbour2->Modify(1, +1, P[11], P[4]) : neighbour2->Modify(1, -1, P[4], P[11]);
      area->SetDeleted();
      neighbour1->SetDeleted();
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
    if (kept < 0 || value < gap)
    {
      kept = index;
      gap = value;
    }
  };
  consider(c0, 0, P[0], P[5]);
  consider(c1 && pocketCloses, 4, P[4], P[9]);
  consider(c2 && pocketCloses, 8, P[8], P[1]);
  if (kept < 0 || !(reference > gap))
    return;
  P[(kept + 2) % 12]->Move(P[kept]);
  P[(kept + 9) % 12]->Move(P[(kept + 11) % 12]);
  VyrQelTopArea* const owners[3] = {area, neighbour1, neighbour2};
  owners[kept / 4]->SetDeleted();
  for (VyrQelTopArea* owner : owners)
    if (IsLive(owner))
      owner->RefreshStatus();
}

VyrQelTopPositionOnArea* VyrQelTopAreaManager::GetNextPtOnContourAfterArea(int k, VyrQelTopArea& area, int s)
{
  if ((k != 1 && k != 2) || (s != 1 && s != 2))
    return nullptr;
  VyrQelTopPositionOnArea* base = area.GetPtOnArea(k, s == 1 ? 2 : 1);
  if (!base)
    return nullptr;
  const short extremity = base->IsExtremity(0.0);
  const int bit = k == 1 ? 3 - s : s;
  if (!(extremity & bit))
    return new VyrQelTopPositionOnArea(base->GetEdgeUse(), base->GetAbscissa(), base->GetVertex(), 0);
  VyrQelTopEdgeUse* use = base->GetEdgeUse();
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
  for (void* item : *list)
  {
    auto* area = static_cast<VyrQelTopArea*>(item);
    if (!area)
    {
      VyrSysLogAbend("NULL Pointer on Object");
      return -1;
    }
    if (area->IsDeleted())
      continue;
    const bool onSide1 = area->GetEdgeUse(1) == position->GetEdgeUse() &&
                         position->IsBetween(area->GetPtOnArea(1, 1), area->GetPtOnArea(1, 2), tol);
    const bool onSide2 = !onSide1 && area->GetEdgeUse(2) == position->GetEdgeUse() &&
                         position->IsBetween(area->GetPtOnArea(2, 1), area->GetPtOnArea(2, 2), 0.0);
    if (onSide1 || onSide2)
      ++count;
  }
  return count;
}
