/*
 * Models a strip between two stretches of contour: side 1 runs from _Start1 to _End1 and side 2
 * from _Start2 to _End2, so the two starts face each other at end 1 and the two ends at end 2.
 * Side 2 runs backward along its edge use. RefreshStatus derives the kind and pointed ends from
 * the positions, and the validity and closure queries read those bits, so a change of positions
 * calls for a refresh. Areas are chained in a list headed by the manager, which also supplies the
 * tolerance, the reference size and the current keys.
 */
#include "VyrQelTopArea.h"

#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopDomainContour.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
// Returned by GetLength for a side without a single edge use; GetWidths tests for this exact
// value.
constexpr double kLargest = std::numeric_limits<double>::max();
// Kinds in which at least one side shrinks to a point; RefreshStatus adds the wide-angle bit to
// them.
constexpr int kPointSideKinds = VyrQelTopAreaIsHalfPoint1 | VyrQelTopAreaIsHalfPoint2 | VyrQelTopAreaIsPoint |
                                VyrQelTopAreaIsHalfClosed1HalfPoint2 | VyrQelTopAreaIsHalfClosed2HalfPoint1;

VyrMathPoint Coordinates(VyrQelTopPositionOnArea& position)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  position.GetCoor(xyz);
  return VyrMathPoint(xyz);
}

double Gap(VyrQelTopPositionOnArea& first, VyrQelTopPositionOnArea& second)
{
  return Coordinates(first).DistanceTo(Coordinates(second));
}

// Writes key only when type is one of the two known key types, so callers must not read it after a
// zero result.
bool Valid(VyrQelTopAreaManager::KeyType& key, int type)
{
  if (type != VyrQelTopAreaManager::DomainKey && type != VyrQelTopAreaManager::AreaKey)
    return false;
  key = static_cast<VyrQelTopAreaManager::KeyType>(type);
  return true;
}
}  // namespace

// Takes ownership of the four positions, which the destructor deletes.
VyrQelTopArea::VyrQelTopArea(VyrQelTopAreaManager* manager, VyrQelTopPositionOnArea* start1,
                             VyrQelTopPositionOnArea* end1, VyrQelTopPositionOnArea* start2,
                             VyrQelTopPositionOnArea* end2, VyrQelTopArea* next, int status, int workingValue)
    : _Manager(manager),
      _Start1(start1),
      _End1(end1),
      _Start2(start2),
      _End2(end2),
      _Next(next),
      _Status(status),
      _WorkingValue(workingValue)
{
  // The new area goes in front of next, whose _Prev is overwritten unseen, so next should be the
  // head of the list. The manager's first area is not updated here.
  if (next)
    next->_Prev = this;
  if (manager)
    _Tag = manager->AllocateTagManager();
  // Of the status passed in, just the wide-angle bit outlives this call, unless the area is marked
  // deleted or lacks its manager or a position; then the status stays as given.
  RefreshStatus();
}

// Does not unlink the area. Remove has to come first for a listed area, or its neighbours keep
// pointers to it.
VyrQelTopArea::~VyrQelTopArea()
{
  delete _Start1;
  delete _End1;
  delete _Start2;
  delete _End2;
  _Start1 = _End1 = _Start2 = _End2 = nullptr;
  _Manager = nullptr;
  _Next = _Prev = nullptr;
  _Status = 0;
}

// Meant for an area that is in the list: one without a previous area is taken for the head, so its
// _Next, even if null, becomes the manager's first area.
HRESULT VyrQelTopArea::Remove()
{
  if (!_Manager)
    return E_FAIL;
  // The oldest area has no next area and the newest no previous one.
  if (_Next)
    _Next->_Prev = _Prev;
  if (_Prev)
    _Prev->_Next = _Next;
  else
    _Manager->SetFirstArea(_Next);
  _Next = _Prev = nullptr;
  return S_OK;
}

double VyrQelTopArea::Tolerance() const { return _Manager ? _Manager->GetTolerance() : 0.0; }

// Kinds exclude each other, so a new kind replaces the old one, while other flags add up. Setting
// the point kind on a half-point area with a pointed end keeps the pointed bit.
void VyrQelTopArea::Set(int bits)
{
  if (bits & kVyrQelTopAreaKindMask)
    _Status &= ~kVyrQelTopAreaKindMask;
  _Status |= bits;
}

unsigned char VyrQelTopArea::IsFullOpen() const
{
  return (_Status & kVyrQelTopAreaKindMask) == VyrQelTopAreaIsOpen && !(_Status & kVyrQelTopAreaPointedMask);
}

// Side and debFin both count from 1, with debFin 1 for the start and 2 for the end; other values
// give null.
VyrQelTopPositionOnArea* VyrQelTopArea::GetPtOnArea(int side, int debFin) const
{
  if (side == 1)
    return debFin == 1 ? _Start1 : debFin == 2 ? _End1 : nullptr;
  if (side == 2)
    return debFin == 1 ? _Start2 : debFin == 2 ? _End2 : nullptr;
  return nullptr;
}

VyrQelTopVertex* VyrQelTopArea::GetVertexOnArea(int side, int debFin) const
{
  if (debFin != 1 && debFin != 2)
    return nullptr;
  if (side != 1 && side != 2)
  {
    VYR_QEL_LOG_ERROR("\"Invalid Side number\"", E_FAIL);
    return nullptr;
  }
  const VyrQelTopPositionOnArea* position = GetPtOnArea(side, debFin);
  return position ? position->GetVertex() : nullptr;
}

// Gives null when the side's two positions lie on different edge uses, which callers take as a
// side that cannot be measured or followed.
VyrQelTopEdgeUse* VyrQelTopArea::GetEdgeUse(int side) const
{
  const VyrQelTopPositionOnArea* start = GetPtOnArea(side, 1);
  const VyrQelTopPositionOnArea* end = GetPtOnArea(side, 2);
  if (!start || !end || !start->IsOnSameEdgeUse(end, nullptr))
    return nullptr;
  return start->GetEdgeUse();
}

// Matches by address, not by place, so a copy of a corner position yields 0 and 0.
void VyrQelTopArea::GetSideAndDebFin(const VyrQelTopPositionOnArea& position, int& side, int& debFin) const
{
  side = debFin = 0;
  for (int s = 1; s <= 2; ++s)
    for (int e = 1; e <= 2; ++e)
      if (GetPtOnArea(s, e) == &position)
      {
        side = s;
        debFin = e;
        return;
      }
}

VyrQelTopDomain* VyrQelTopArea::GetDomain() const
{
  VyrQelTopEdgeUse* use = GetEdgeUse(1);
  VyrQelTopDomainContour* contour = use ? use->GetContour() : nullptr;
  return contour ? contour->GetDomain() : nullptr;
}

// Counts positions that lie on a vertex, not distinct vertices: a vertex shared by _Start1 and
// _Start2 counts twice.
int VyrQelTopArea::GetNbVertices() const
{
  int count = 0;
  for (const VyrQelTopPositionOnArea* position : {_Start1, _End1, _Start2, _End2})
  {
    if (!position)
    {
      VYR_QEL_LOG_ERROR("\"MISSING ATTRIBUTE\"", E_FAIL);
      return -1;
    }
    if (position->GetVertex())
      ++count;
  }
  return count;
}

// An area is marked when its _Key equals the manager's current number for that type. The one _Key
// field serves both types, so a mark for one overwrites the mark for the other.
int VyrQelTopArea::HasCurrentKey(int type) const
{
  VyrQelTopAreaManager::KeyType key;
  return _Manager && Valid(key, type) && _Key == _Manager->GetCurrentKey(key);
}

void VyrQelTopArea::SetCurrentKey(int type)
{
  VyrQelTopAreaManager::KeyType key;
  if (_Manager && Valid(key, type))
    _Key = _Manager->GetCurrentKey(key);
}

void VyrQelTopArea::SetNotCurrentKey(int type)
{
  VyrQelTopAreaManager::KeyType key;
  if (!_Manager || !Valid(key, type))
    return;
  const unsigned int current = _Manager->GetCurrentKey(key);
  // Any other number unmarks the area; with a current key of 7 it becomes 6. Zero is left alone
  // because the unsigned subtraction would wrap around.
  if (current != 0 && _Key == current)
    _Key = current - 1;
}

// With end 1 or 2 this measures that end. With another value it returns the larger gap and writes
// its end back: gaps of 2 and 5 give 5 and set end to 2. A tie also selects end 2.
double VyrQelTopArea::GetHeight(int& end) const
{
  if (!_Start1 || !_End1 || !_Start2 || !_End2)
  {
    VYR_QEL_LOG_ERROR("\"MISSING ATTRIBUTE\"", E_FAIL);
    return -1.0;
  }
  const double atStart = Gap(*_Start1, *_Start2);
  const double atEnd = Gap(*_End1, *_End2);
  if (end == 1)
    return atStart;
  if (end == 2)
    return atEnd;
  end = atStart > atEnd ? 1 : 2;
  return std::max(atStart, atEnd);
}

// Follows the same in-out convention as GetHeight, with side in place of end. A side without a
// single edge use counts as the longest, so it wins the comparison.
double VyrQelTopArea::GetLength(int& side) const
{
  if (!_Start1 || !_End1 || !_Start2 || !_End2)
  {
    VYR_QEL_LOG_ERROR("\"MISSING ATTRIBUTE\"", E_FAIL);
    return -1.0;
  }
  const auto length = [this](int s) {
    return GetEdgeUse(s) ? std::fabs(GetPtOnArea(s, 1)->GetDistance(GetPtOnArea(s, 2))) : kLargest;
  };
  if (side == 1 || side == 2)
    return length(side);
  const double length1 = length(1);
  const double length2 = length(2);
  side = length1 > length2 ? 1 : 2;
  return std::max(length1, length2);
}

// Samples the width by moving two walkers along the facing sides, A on the longer side and B on
// the other, and measuring the gap after each step. Both end gaps count in the minimum, maximum
// and mean. If both atSide1 and atSide2 are given, they are moved to the place of the widest gap,
// or of the narrowest when atMinimum is set.
HRESULT VyrQelTopArea::GetWidths(double& maxWidth, double& minWidth, double& meanWidth,
                                 VyrQelTopPositionOnArea* atSide1, VyrQelTopPositionOnArea* atSide2,
                                 unsigned char atMinimum, double minLength)
{
  if (!_Manager || !_Start1 || !_End1 || !_Start2 || !_End2)
    return VYR_FAIL("the area lacks its manager or a side position");
  const double tol = Tolerance();
  int widest = 0;
  const double h = GetHeight(widest);
  int side1 = 1;
  int side2 = 2;
  const double length1 = GetLength(side1);
  const double length2 = GetLength(side2);
  FixExtremities();
  // When both sides are this short the larger end gap stands for all three widths, and atSide1 and
  // atSide2 are not moved.
  if (length1 <= minLength && length2 <= minLength)
  {
    maxWidth = minWidth = meanWidth = h;
    return S_OK;
  }
  // A side spanning two edge uses cannot be walked.
  if (length1 == kLargest || length2 == kLargest)
    return VYR_FAIL("a side spans two edge uses");

  const bool masterIs1 = length1 > length2;
  const double length = masterIs1 ? length1 : length2;
  double step = 0.5 * _Manager->GetReferenceSize();
  // Ensures at least three steps' worth of samples. For a length of 10, a reference size of 12
  // gives step 6 and floor(1.67) + 1 = 2, so the step becomes 3.33; a reference size of 8 gives
  // step 4 and a count of 3, and is kept.
  if (step < DBL_EPSILON || std::floor(length / step) + 1.0 < 3.0)
    step = length / 3.0;
  // Written as a negation so that a NaN step is refused too.
  if (!(step > 0.0))
    return VYR_FAIL("the walking step is not positive");
  // Forward along the strip is forward along side 1's use and backward along side 2's.
  const double masterStep = masterIs1 ? step : -step;
  // Scales B's step so that both walkers cover their sides in the same number of steps, with
  // opposite signs because the sides run opposite ways. Lengths 10 and 5 with step 2 give A +2 and
  // B -1. The longer side exceeds minLength here, so the ratio stays zero just when the other side
  // has no length, and B then stands still.
  double ratioStep = 0.0;
  if (masterIs1 && length1 > minLength)
    ratioStep = -(length2 / length1) * step;
  else if (!masterIs1 && length2 > minLength)
    ratioStep = (length1 / length2) * step;

  int other = widest == 1 ? 2 : 1;
  const double h2 = GetHeight(other);
  maxWidth = h;
  minWidth = h2;
  double sum = 0.0;
  int count = 0;
  const bool record = atSide1 && atSide2;
  if (record)
  {
    const int end = atMinimum ? other : widest;
    atSide1->Move(GetPtOnArea(1, end));
    atSide2->Move(GetPtOnArea(2, end));
  }

  VyrQelTopPositionOnArea* masterStart = masterIs1 ? _Start1 : _Start2;
  VyrQelTopPositionOnArea* masterEnd = masterIs1 ? _End1 : _End2;
  VyrQelTopPositionOnArea* otherStart = masterIs1 ? _Start2 : _Start1;
  VyrQelTopPositionOnArea* otherEnd = masterIs1 ? _End2 : _End1;
  // The walkers are copies, so the area's own corner positions do not move.
  VyrQelTopPositionOnArea walkerA(*masterStart);
  VyrQelTopPositionOnArea walkerB(*otherStart);
  // Each sample moves A by one step, so A reaches its bound within the side's steps; the cap only
  // guards a move that does not advance.
  const double steps = std::floor(length / step) + 3.0;
  for (double sample = 0.0; sample < steps; sample += 1.0)
  {
    // A nonzero result is taken as having reached the bound; this last sample is still measured
    // before the loop ends.
    const bool hitA = walkerA.Move(masterStep, tol, masterStart, masterEnd) != 0;
    bool hitB = false;
    if (ratioStep != 0.0)
    {
      if (!hitA)
      {
        // While A is short of its bound, B is first drawn to the point closest to A, and takes its
        // proportional step only if that succeeded. Once A is at its bound, B takes the
        // proportional step alone.
        const VyrMathPoint target = Coordinates(walkerA);
        Coordinates(walkerB);  // the closest-point step starts from B's cached coordinates
        if (walkerB.MoveClosest(target.Data(), tol, otherStart, otherEnd) > 0)
          hitB = walkerB.Move(ratioStep, tol, otherStart, otherEnd) != 0;
      }
      else
        hitB = walkerB.Move(ratioStep, tol, otherStart, otherEnd) != 0;
    }
    const double d = Gap(walkerA, walkerB);
    // Equal gaps count as new extremes, so among ties the latest sample is the one recorded.
    const bool isMax = d >= maxWidth;
    const bool isMin = minWidth >= d;
    if (isMax)
      maxWidth = d;
    if (isMin)
      minWidth = d;
    sum += d;
    ++count;
    if (record && (atMinimum ? isMin : isMax))
    {
      atSide1->Move(masterIs1 ? &walkerA : &walkerB);
      atSide2->Move(masterIs1 ? &walkerB : &walkerA);
    }
    if (hitA || hitB)
      break;
  }
  // The two end gaps join the samples: ends of 4 and 2 with samples 3 and 3 give 12 / 4 = 3.
  meanWidth = (h + h2 + sum) / (count + 2);
  return S_OK;
}

// Adds the four corners and the tessellation points between them to box, which is not reset first.
// A failure on a side leaves the box already partly grown.
HRESULT VyrQelTopArea::Get3DBoundingBox(VyrMathBox& box) const
{
  if (!_Manager)
    return E_UNEXPECTED;
  if (!_Start1 || !_End1 || !_Start2 || !_End2)
    return VYR_FAIL("the area lacks a side position");
  for (VyrQelTopPositionOnArea* position : {_Start1, _End1, _Start2, _End2})
    box.AddInside(Coordinates(*position));
  for (int side = 1; side <= 2; ++side)
  {
    const VyrQelTopPositionOnArea* start = GetPtOnArea(side, 1);
    const VyrQelTopPositionOnArea* end = GetPtOnArea(side, 2);
    VyrQelTopEdge* edge = start->GetEdge();
    const VyrQelTessCurve* curve = edge ? edge->GetCurveOnSupport() : nullptr;
    if (!curve || !curve->GetCoordinates() || !curve->GetAbscissa())
      return VYR_FAIL("a side's edge has no curve on the support");
    const double low = std::min(start->GetAbscissa(), end->GetAbscissa());
    const double high = std::max(start->GetAbscissa(), end->GetAbscissa());
    // Relies on abscissas being in order along the curve, so the scan can stop at the first point
    // past the stretch. With bounds 2 and 6 and abscissas 0, 1, 3, 5, 7, 9, it adds 3 and 5 and
    // stops at 7.
    bool inside = false;
    for (int i = 0; i < curve->GetNumberOfPoints(); ++i)
    {
      const double abscissa = curve->GetAbscissa()[i];
      if (abscissa > low && abscissa < high)
      {
        // Coordinates are packed as three floats per point.
        const float* xyz = curve->GetCoordinates() + 3 * i;
        box.AddInside(VyrMathPoint(xyz[0], xyz[1], xyz[2]));
        inside = true;
      }
      else if (inside)
        break;
    }
  }
  return S_OK;
}

// Recomputes the kind and the pointed ends from the positions. It does nothing on a deleted or
// incomplete area, which keeps its old bits.
void VyrQelTopArea::RefreshStatus()
{
  if (!_Manager || !_Start1 || !_End1 || !_Start2 || !_End2 || IsDeleted())
    return;
  const double tol = Tolerance();
  // The wide-angle bit is carried over, so once set it survives later refreshes even if no side is
  // a point any more.
  _Status &= VyrQelTopAreaIsWideAngle;

  using Flag = VyrQelTopPositionOnArea::ExtremityFlag;
  const auto at = [](const VyrQelTopPositionOnArea* position, Flag flag) {
    return (position->IsExtremity(0.0) & flag) != 0;
  };
  VyrQelTopEdgeUse* use1 = GetEdgeUse(1);
  VyrQelTopEdgeUse* use2 = GetEdgeUse(2);
  const bool point1 = _Start1->GetDistance(_End1) <= tol;
  const bool point2 = _End2->GetDistance(_Start2) <= tol;
  // A closed side covers its whole edge use and returns to the same place in space. Side 2 has the
  // start and end flags swapped because it runs backward.
  const bool closed1 =
      use1 && at(_Start1, Flag::AtUseStart) && at(_End1, Flag::AtUseEnd) && Gap(*_Start1, *_End1) <= tol;
  const bool closed2 =
      use2 && at(_Start2, Flag::AtUseEnd) && at(_End2, Flag::AtUseStart) && Gap(*_Start2, *_End2) <= tol;
  // Combined kinds are tested before single ones: with side 1 a point and side 2 closed, a plain
  // point1 test placed earlier would lose the closed half.
  int kind = VyrQelTopAreaIsOpen;
  if (point1 && point2)
    kind = VyrQelTopAreaIsPoint;
  else if (closed1 && closed2)
    kind = VyrQelTopAreaIsClosed;
  else if (point1 && closed2)
    kind = VyrQelTopAreaIsHalfClosed2HalfPoint1;
  else if (point2 && closed1)
    kind = VyrQelTopAreaIsHalfClosed1HalfPoint2;
  else if (point1)
    kind = VyrQelTopAreaIsHalfPoint1;
  else if (point2)
    kind = VyrQelTopAreaIsHalfPoint2;
  else if (closed1)
    kind = VyrQelTopAreaIsHalfClosed1;
  else if (closed2)
    kind = VyrQelTopAreaIsHalfClosed2;
  _Status |= kind;
  if (kind & kPointSideKinds)
    _Status |= VyrQelTopAreaIsWideAngle;

  // An end is pointed when the sides meet there. Without a vertex, both positions must coincide on
  // one edge use. With one, they must share it on the same contour, and the edge uses must be the
  // same or follow each other directly: side 2's before side 1's at end 1, side 1's before side
  // 2's at end 2.
  if (use1 && use2)
  {
    const bool sameContour = use1->GetContour() == use2->GetContour();
    VyrQelTopVertex* vertex = _Start1->GetVertex();
    if ((!vertex && use1 == use2 && _Start1->IsEqual(_Start2, tol)) ||
        (vertex && vertex == _Start2->GetVertex() && sameContour &&
         (use1->GetPrevInContour() == use2 || use1 == use2)))
      _Status |= VyrQelTopAreaIsEnd1Pointe;
    vertex = _End1->GetVertex();
    if ((!vertex && use1 == use2 && _End1->IsEqual(_End2, tol)) ||
        (vertex && vertex == _End2->GetVertex() && sameContour &&
         (use2->GetPrevInContour() == use1 || use1 == use2)))
      _Status |= VyrQelTopAreaIsEnd2Pointe;
  }

  // A triangle closed by its tip is nothing but a point.
  VyrQelTopVertex* vertex1 = _Start1->GetVertex();
  VyrQelTopVertex* vertex2 = _Start2->GetVertex();
  const bool collapses =
      ((kind == VyrQelTopAreaIsHalfPoint1 || kind == VyrQelTopAreaIsHalfPoint2) &&
       (_Status & kVyrQelTopAreaPointedMask)) ||
      ((kind == VyrQelTopAreaIsHalfPoint1 || kind == VyrQelTopAreaIsHalfClosed2HalfPoint1) && vertex1 &&
       vertex1 == vertex2) ||
      ((kind == VyrQelTopAreaIsHalfPoint2 || kind == VyrQelTopAreaIsHalfClosed1HalfPoint2) && vertex2 &&
       vertex2 == vertex1);
  // Set replaces the kind but keeps the pointed bits, so IsValid refuses an area that collapsed
  // through its tip.
  if (kind != VyrQelTopAreaIsPoint && collapses)
    Set(VyrQelTopAreaIsPoint);
}

// A point or half-point area is valid only without a pointed end, and one with just side 2 closed
// never is.
unsigned char VyrQelTopArea::IsValid() const
{
  if (IsDeleted())
    return 0;
  const int kind = _Status & kVyrQelTopAreaKindMask;
  if (kind == VyrQelTopAreaIsHalfClosed2)
    return 0;
  if (kind == VyrQelTopAreaIsHalfPoint1 || kind == VyrQelTopAreaIsHalfPoint2 || kind == VyrQelTopAreaIsPoint)
    return !(_Status & kVyrQelTopAreaPointedMask);
  return 1;
}

// Returns 2 for a tip on a vertex, 1 for a tip without one, 0 for an end that is not pointed and
// -1 for missing side 1 positions. The four outputs are set only for 1 and 2.
short VyrQelTopArea::IsPointe(int end, VyrQelTopPositionOnArea*& tip1, VyrQelTopPositionOnArea*& tip2,
                              VyrQelTopPositionOnArea*& other1, VyrQelTopPositionOnArea*& other2) const
{
  if (!_Start1 || !_End1)
  {
    VYR_QEL_LOG_ERROR("\"Missing Attribute\"", E_FAIL);
    return -1;
  }
  if (end == 1 && Is(VyrQelTopAreaIsEnd1Pointe))
  {
    tip1 = _Start1;
    tip2 = _Start2;
    other1 = _End1;
    other2 = _End2;
  }
  else if (end == 2 && Is(VyrQelTopAreaIsEnd2Pointe))
  {
    tip1 = _End1;
    tip2 = _End2;
    other1 = _Start1;
    other2 = _Start2;
  }
  else
    return 0;
  return tip1->GetVertex() ? 2 : 1;
}

// Exchanges the sides and the ends together, so each side still runs the same way along its edge
// use. Corners a, b, c, d in the order _Start1, _End1, _Start2, _End2 become d, c, b, a.
void VyrQelTopArea::Reverse()
{
  const int wideAngle = _Status & VyrQelTopAreaIsWideAngle;
  std::swap(_Start1, _End2);
  std::swap(_End1, _Start2);
  RefreshStatus();
  // RefreshStatus may add the wide-angle bit, so its earlier value is put back.
  _Status = (_Status & ~VyrQelTopAreaIsWideAngle) | wideAngle;
}

// Brings positions back in line with their edges: an abscissa past the tessellated length is moved
// to the edge's end, and a vertex that has been succeeded by a current one is replaced. If side 2
// has no edge, the vertices of both sides are left as they are.
void VyrQelTopArea::FixExtremities()
{
  if (!_Manager || !_Start1 || !_End1 || !_Start2 || !_End2 || !_Start1->GetEdge())
    return;
  const double tol = Tolerance();
  const auto clamp = [tol](VyrQelTopPositionOnArea* start, VyrQelTopPositionOnArea* end) {
    const double length = start->GetEdge()->GetLengthOnTess();
    for (VyrQelTopPositionOnArea* position : {start, end})
      if (position->GetAbscissa() > length)
        position->MoveAbsc(length, tol);
  };
  clamp(_Start1, _End1);
  if (!_Start2->GetEdge())
    return;
  clamp(_Start2, _End2);
  for (VyrQelTopPositionOnArea* position : {_Start1, _Start2, _End1, _End2})
    if (VyrQelTopVertex* vertex = position->GetVertex())
      if (VyrQelTopVertex* current = vertex->GetCurrentVertex(); current && current != vertex)
        position->SetVertex(current);
}

// Tells whether the contour closes the strip off at the given end: 1 if so, 0 if not, -1 if it
// cannot be told.
int VyrQelTopArea::IsClosedArea(int end, double ratio, unsigned char checkPotential,
                                double /*tolerance*/) const
{
  if (!_Manager || !_Start1 || !_End1 || !_Start2 || !_End2)
    return -1;
  VyrQelTopEdgeUse* use1 = GetEdgeUse(1);
  VyrQelTopEdgeUse* use2 = GetEdgeUse(2);
  if (!use1 || !use2 || !use1->GetContour() || !use2->GetContour())
    return -1;
  if (use1->GetContour() != use2->GetContour())
    return 0;
  // Edge uses that follow each other directly leave no contour between the sides, so no distance
  // is needed.
  if (!Is(VyrQelTopAreaIsHalfPoint1 | VyrQelTopAreaIsHalfPoint2))
  {
    if (end == 1 && use1->GetPrevInContour() == use2)
      return 1;
    if (end == 2 && use2->GetPrevInContour() == use1)
      return 1;
  }
  // Only a definite 0 stops here; -1 goes on to the distance test.
  if (checkPotential && IsPotentiallyClosedArea(end) == 0)
    return 0;
  // From and to follow the contour's direction, from side 2 to side 1 at end 1 and from side 1 to
  // side 2 at end 2.
  VyrQelTopPositionOnArea* from = end == 1 ? _Start2 : end == 2 ? _End1 : nullptr;
  VyrQelTopPositionOnArea* to = end == 1 ? _Start1 : end == 2 ? _End2 : nullptr;
  if (!from)
    return 0;
  const double reference = _Manager->GetReferenceSize();
  const double along = use1->GetContour()->GetDistanceBetween(from->GetEdgeUse(), from->GetAbscissa(),
                                                              to->GetEdgeUse(), to->GetAbscissa());
  const double across = Gap(*from, *to);
  // The contour between the sides must be short against the reference size or the gap. With ratio
  // 2, reference 1 and gap 3, a length of 5 passes (5 < 6) and 7 does not.
  return along < ratio * reference || along < ratio * across ? 1 : 0;
}

// Returns 0 when another live area that is not a point lies on the contour between the two corners
// of this end, and 1 when none is found.
int VyrQelTopArea::IsPotentiallyClosedArea(int end) const
{
  if (!_Manager || (end != 1 && end != 2))
    return -1;
  VyrQelTopEdgeUse* use1 = GetEdgeUse(1);
  VyrQelTopEdgeUse* use2 = GetEdgeUse(2);
  if (!use1 || !use2 || !use1->GetContour())
    return -1;
  VyrQelTopPositionOnArea* from = end == 1 ? _Start2 : _End1;
  VyrQelTopPositionOnArea* to = end == 1 ? _Start1 : _End2;
  if (!from || !to)
    return -1;
  VyrQelTopDomainContour* contour = use1->GetContour();
  if (use2->GetContour() != contour)
    return 0;
  VyrQelArrayOfPtr uses;
  if (end == 1)
    contour->GetListEdgeUseBetweenEdgeUses(use2, use1, uses);
  else
    contour->GetListEdgeUseBetweenEdgeUses(use1, use2, uses);
  VyrQelArrayOfPtr areas;
  for (VyrQelTopEdgeUse* use : VyrTyped<VyrQelTopEdgeUse>(uses))
  {
    // An edge use whose areas cannot be fetched is passed over and does not block closure.
    if (FAILED(_Manager->GetAreasOnEdgeUse(use, &areas, 1)))
      continue;
    for (const VyrQelTopArea* area : VyrTyped<const VyrQelTopArea>(areas))
    {
      if (area != this && !area->IsDeleted() && !area->Is(VyrQelTopAreaIsPoint) &&
          area->IsLocatedOnClosedDebFin(from, to, use) != 0)
        return 0;
    }
  }
  return 1;
}

// Tells whether this area touches the contour stretch between from and to on the given edge use.
// Positions are compared by their contour distance from from.
int VyrQelTopArea::IsLocatedOnClosedDebFin(VyrQelTopPositionOnArea* from, VyrQelTopPositionOnArea* to,
                                           VyrQelTopEdgeUse* edgeUse) const
{
  VyrQelTopDomainContour* contour = edgeUse ? edgeUse->GetContour() : nullptr;
  if (!contour || !from || !to)
    return -1;
  const double tol = Tolerance();
  const auto distance = [&](const VyrQelTopPositionOnArea* position) {
    return contour->GetDistanceBetween(from->GetEdgeUse(), from->GetAbscissa(), position->GetEdgeUse(),
                                       position->GetAbscissa());
  };
  const double span = distance(to);
  // With tolerance 0.1 and a span of 10, a corner at 4 is inside and one at 0.05 is not. A side
  // that fills the stretch exactly has no corner inside, hence the separate comparison with 0 and
  // the span.
  const auto inside = [&](double d) { return d > tol && d < span - tol; };
  const auto same = [tol](double a, double b) { return std::fabs(a - b) <= tol; };
  const int kind = _Status & kVyrQelTopAreaKindMask;
  if (GetEdgeUse(1) == edgeUse)
  {
    if (kind == VyrQelTopAreaIsClosed || kind == VyrQelTopAreaIsHalfClosed1 ||
        kind == VyrQelTopAreaIsHalfClosed1HalfPoint2)
      return 1;
    const double atStart = distance(_Start1);
    const double atEnd = distance(_End1);
    if (inside(atStart) || inside(atEnd) || (same(atStart, 0.0) && same(atEnd, span)))
      return 1;
  }
  if (GetEdgeUse(2) == edgeUse)
  {
    if (kind == VyrQelTopAreaIsClosed || kind == VyrQelTopAreaIsHalfClosed2 ||
        kind == VyrQelTopAreaIsHalfClosed2HalfPoint1)
      return 1;
    const double atStart = distance(_Start2);
    const double atEnd = distance(_End2);
    // Side 2 runs backward, so here its end matches distance 0 and its start matches the span.
    if (inside(atEnd) || inside(atStart) || (same(atEnd, 0.0) && same(atStart, span)))
      return 1;
  }
  return 0;
}
