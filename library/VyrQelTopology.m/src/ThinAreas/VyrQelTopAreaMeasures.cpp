// Measures of a thin area against its surroundings: the distance of an end to its vertex, the part
// of its sides that other areas cover, where its width crosses a target, and the straight part of
// its sides in a pointed end.
#include "VyrMathPoint.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kTipStepRatio = 1.0 / 25.0;  // of the larger end width: the step along a pointed end
constexpr double kTipFallbackRatio = 0.2;     // of the reference size, for a tip without width
constexpr double kStraightRatio = 0.98;       // chord over arc: the side is still straight
constexpr int kPointSide1Kinds =
    VyrQelTopAreaIsHalfPoint1 | VyrQelTopAreaIsPoint | VyrQelTopAreaIsHalfClosed2HalfPoint1;
constexpr int kPointSide2Kinds =
    VyrQelTopAreaIsHalfPoint2 | VyrQelTopAreaIsPoint | VyrQelTopAreaIsHalfClosed1HalfPoint2;

VyrMathPoint Coordinates(VyrQelTopPositionOnArea& position)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  position.GetCoor(xyz);
  return VyrMathPoint(xyz);
}

constexpr double kTargetStepRatio = 0.5;  // of the reference size: the step of the target-width walk
}  // namespace

double VyrQelTopArea::GetDistToVertex(int side, int debFin, VyrQelTopVertex*& vertex) const
{
  vertex = nullptr;
  if ((side != 1 && side != 2) || (debFin != 1 && debFin != 2))
    return -1.0;
  const VyrQelTopPositionOnArea* position = GetPtOnArea(side, debFin);
  if (!position)
    return -1.0;
  if (position->GetVertex())
  {
    vertex = position->GetVertex();
    return 0.0;
  }
  const VyrQelTopEdgeUse* use = GetEdgeUse(side);
  VyrQelTopEdge* edge = use ? use->GetEdge() : nullptr;
  const VyrQelTopPositionOnArea* other = GetPtOnArea(side, 3 - debFin);
  if (!edge || !other)
    return -1.0;
  VyrQelTopVertex* first = nullptr;
  VyrQelTopVertex* last = nullptr;
  edge->GetCurrentVertices(first, last);
  if (!first || !last)
    return -1.0;
  // The position goes away from the other end of its side.
  const bool towardEnd = other->GetAbscissa() < position->GetAbscissa();
  vertex = towardEnd ? last : first;
  return towardEnd ? std::fabs(edge->GetLengthOnTess() - position->GetAbscissa()) : position->GetAbscissa();
}

HRESULT VyrQelTopArea::GetAreaBoundingRatio(double& ratio1, double& ratio2) const
{
  ratio1 = ratio2 = 0.0;
  VyrQelTopEdgeUse* use1 = GetEdgeUse(1);
  VyrQelTopEdgeUse* use2 = GetEdgeUse(2);
  if (!_Manager || !use1 || !use2 || !use1->GetEdge() || !use2->GetEdge())
    return E_FAIL;
  const int kind = _Status & kVyrQelTopAreaKindMask;
  double* ratios[2] = {&ratio1, &ratio2};
  VyrQelArrayOfPtr others;
  for (int side = 1; side <= 2; ++side)
  {
    const int pointKinds = side == 1 ? kPointSide1Kinds : kPointSide2Kinds;
    if ((kind & pointKinds) && !GetPtOnArea(side, 1)->GetVertex())
      continue;
    VyrQelTopEdgeUse* use = side == 1 ? use1 : use2;
    const double a = GetPtOnArea(side, 1)->GetAbscissa();
    const double b = GetPtOnArea(side, 2)->GetAbscissa();
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    double covered = 0.0;
    bool met = false;
    if (SUCCEEDED(_Manager->GetAreasOnEdgeUse(use, &others, 1)))
    {
      bool complete = true;
      for (const VyrQelTopArea* other : VyrTyped<const VyrQelTopArea>(others))
      {
        if (!other || other == this || other->IsDeleted())
          continue;
        for (int otherSide = 1; otherSide <= 2 && complete; ++otherSide)
        {
          const VyrQelTopPositionOnArea* start = other->GetPtOnArea(otherSide, 1);
          const VyrQelTopPositionOnArea* end = other->GetPtOnArea(otherSide, 2);
          if (!start || !end)
            complete = false;
          else if (other->GetEdgeUse(otherSide) == use)
          {
            const double otherLow = std::min(start->GetAbscissa(), end->GetAbscissa());
            const double otherHigh = std::max(start->GetAbscissa(), end->GetAbscissa());
            if (otherLow <= high && otherHigh >= low)
            {
              met = true;
              covered += std::min(high, otherHigh) - std::max(low, otherLow);
            }
          }
        }
        if (!complete)
          break;
      }
    }
    int which = side;
    const double length = GetLength(which);
    *ratios[side - 1] = length <= DBL_EPSILON ? (met ? 1.0 : 0.0) : covered / length;
  }
  return S_OK;
}

double VyrQelTopArea::GetTargetWidth(int debFin, double target, VyrQelTopPositionOnArea* atSide1,
                                     VyrQelTopPositionOnArea* atSide2, double minLength)
{
  if (!_Manager || !atSide1 || !atSide2)
  {
    VYR_QEL_LOG_ERROR("\"Error in GetTargetWidth, Missing Param or should not be null\"", E_FAIL);
    return -1.0;
  }
  if (!_Start1 || !_End1 || !_Start2 || !_End2)
  {
    VYR_QEL_LOG_ERROR("\"Null Pointer\"", E_FAIL);
    return -1.0;
  }
  int widest = 0;
  const double h = GetHeight(widest);
  int side1 = 1;
  int side2 = 2;
  const double length1 = GetLength(side1);
  const double length2 = GetLength(side2);
  if (length1 <= minLength && length2 <= minLength)
    return target > h ? -h : h;
  // A side spanning two edge uses cannot be walked, nor can sides without length (the share of the
  // step the other side takes is a ratio of their lengths) or a strip without a step. The step is
  // half the reference size however short the sides are: a side shorter than it ends the walk at its
  // first sample.
  const double length = std::max(length1, length2);
  const double step = kTargetStepRatio * _Manager->GetReferenceSize();
  if (length1 == kLargest || length2 == kLargest || !(length > 0.0) || !(step > 0.0) || !std::isfinite(step))
    return -1.0;

  int end = debFin;
  const double sign = target > GetHeight(end) ? -1.0 : 1.0;
  const bool masterIs1 = length1 > length2;
  // Both walkers go forward along the strip: side 1 along its use, side 2 against its use.
  const double step1 = masterIs1 ? step : (length1 / length2) * step;
  const double step2 = -(masterIs1 ? (length2 / length1) * step : step);
  const double tol = Tolerance();
  VyrQelTopPositionOnArea walker1(*_Start1);
  VyrQelTopPositionOnArea walker2(*_Start2);
  const double squaredTarget = target * target;
  const double samples = std::floor(length / step) + 3.0;
  for (double sample = 0.0; sample < samples; sample += 1.0)
  {
    const bool hit1 = walker1.Move(step1, tol, _Start1, _End1) != 0;
    bool hit2 = false;
    if (!hit1)
    {
      const VyrMathPoint toward = Coordinates(walker1);
      Coordinates(walker2);  // the closest-point step starts from the walker's cached coordinates
      if (walker2.MoveClosest(toward.Data(), tol, _Start2, _End2) > 0)
        hit2 = walker2.Move(step2, tol, _Start2, _End2) != 0;
    }
    else
      hit2 = walker2.Move(step2, tol, _Start2, _End2) != 0;
    const double squared = Coordinates(walker1).SquareDistanceTo(Coordinates(walker2));
    if ((sign < 0.0 && squared > squaredTarget) || (sign > 0.0 && squared < squaredTarget))
    {
      atSide1->Move(&walker1);
      atSide2->Move(&walker2);
      break;
    }
    if (hit1 || hit2)
      break;
  }
  return sign * target;
}

HRESULT
VyrQelTopArea::ComputeElementInPointe(VyrQelTopPositionOnArea* tip1, VyrQelTopPositionOnArea* tip2,
                                      VyrQelTopPositionOnArea* toward1, VyrQelTopPositionOnArea* toward2,
                                      VyrQelTopPositionOnArea*& straight1, VyrQelTopPositionOnArea*& far1,
                                      VyrQelTopPositionOnArea*& straight2, VyrQelTopPositionOnArea*& far2)
{
  if (!tip1 || !tip2 || !toward1 || !toward2)
    return VYR_QEL_LOG_ERROR("\"Missing Parameter\"", E_INVALIDARG);
  if (!_Manager || !_Start1 || !_End1 || !_Start2 || !_End2)
    return VYR_QEL_LOG_ERROR("\"Missing Attribute\"", E_NOTIMPL);
  for (VyrQelTopPositionOnArea** output : {&straight1, &far1, &straight2, &far2})
    delete *output;
  straight1 = new VyrQelTopPositionOnArea(*tip1);
  far1 = new VyrQelTopPositionOnArea(*tip1);
  straight2 = new VyrQelTopPositionOnArea(*tip2);
  far2 = new VyrQelTopPositionOnArea(*tip2);

  const double tol = Tolerance();
  const double reference = _Manager->GetReferenceSize();
  int widest = 0;
  double step = kTipStepRatio * GetHeight(widest);
  if (step < tol)
    step = kTipFallbackRatio * reference;
  if (!(step > 0.0))
    return S_OK;  // no length to walk: the element stands on the tips
  const VyrMathPoint apex = Coordinates(*tip1);
  struct SideWalk
  {
    int side;
    VyrQelTopPositionOnArea* tip;
    VyrQelTopPositionOnArea* toward;
    VyrQelTopPositionOnArea* straight;
    VyrQelTopPositionOnArea* far;
  };
  for (const SideWalk& walk :
       {SideWalk{1, tip1, toward1, straight1, far1}, SideWalk{2, tip2, toward2, straight2, far2}})
  {
    const double low =
        std::min(GetPtOnArea(walk.side, 1)->GetAbscissa(), GetPtOnArea(walk.side, 2)->GetAbscissa());
    const double high =
        std::max(GetPtOnArea(walk.side, 1)->GetAbscissa(), GetPtOnArea(walk.side, 2)->GetAbscissa());
    const double direction = walk.tip->GetAbscissa() > walk.toward->GetAbscissa() ? -1.0 : 1.0;
    const double start = walk.tip->GetAbscissa();
    // The side is straight while the chord from the tip keeps up with the length walked. A try
    // that runs past the side stops at its bound, and the straight position then stands one step
    // back from that bound.
    const int steps = static_cast<int>(std::min((high - low) / step + 2.0, 1.0e6));
    double tried = start;
    for (int k = 1; k <= steps; ++k)
    {
      tried = start + direction * step * k;
      if (tried < low || tried > high)
      {
        tried = std::clamp(tried, low, high);
        break;
      }
      walk.straight->MoveAbsc(tried, tol);
      if (!(Coordinates(*walk.straight).DistanceTo(apex) / (step * k) > kStraightRatio))
        break;
    }
    const double straight = std::clamp(tried - direction * step, low, high);
    walk.straight->MoveAbsc(straight, tol);
    walk.far->MoveAbsc(std::clamp(straight + direction * reference, low, high), tol);
  }
  return S_OK;
}
