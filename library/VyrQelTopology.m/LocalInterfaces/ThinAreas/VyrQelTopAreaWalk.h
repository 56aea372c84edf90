// Small helpers shared by the detection, prolongation and collision code of the thin areas: the
// position tolerance, the live test, coordinates and comparisons of positions, and the (area, side)
// pairs of an edge use or a contour, freed on every way out.
#pragma once

#include "VyrMathPoint.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopPositionOnArea.h"

#include <cmath>
#include <memory>

namespace VyrQelTopAreaWalk
{
constexpr double kSameAbscissa = 1e-6;  // two abscissas closer than this name one point

inline double Tolerance(const VyrQelTopAreaManager& manager) { return manager.GetTolerance(); }

inline bool IsLive(const VyrQelTopArea* area) { return area && !area->IsDeleted(); }

inline VyrMathPoint Coordinates(VyrQelTopPositionOnArea& position)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  position.GetCoor(xyz);
  return VyrMathPoint(xyz);
}

inline double Distance(VyrQelTopPositionOnArea& a, VyrQelTopPositionOnArea& b)
{
  return (Coordinates(a) - Coordinates(b)).Norm();
}

// The (area, side) pairs that a lookup of the manager hands out, owned here.
struct AreaPairs
{
  AreaPairs() = default;
  AreaPairs(VyrQelTopAreaManager& manager, VyrQelTopEdgeUse* use, int direction, double ratio)
  {
    areas = manager.GetAreasOnEdgeUse(use, count, direction, ratio, sides, 0);
  }
  AreaPairs(const AreaPairs&) = delete;
  AreaPairs& operator=(const AreaPairs&) = delete;
  ~AreaPairs() { Release(); }
  void Release()
  {
    delete[] areas;
    delete[] sides;
    areas = nullptr;
    sides = nullptr;
    count = 0;
  }

  VyrQelTopArea** areas = nullptr;
  int* sides = nullptr;
  int count = 0;
};
using Position = std::unique_ptr<VyrQelTopPositionOnArea>;

inline Position Copy(const VyrQelTopPositionOnArea& from, VyrQelTopEdgeUse* use)
{
  return std::make_unique<VyrQelTopPositionOnArea>(use, from.GetAbscissa(), from.GetVertex(), 0);
}

// Both on one edge use at nearly one abscissa.
inline bool Near(const VyrQelTopPositionOnArea& a, const VyrQelTopPositionOnArea* b)
{
  return b && a.IsOnSameEdgeUse(b, nullptr) && std::fabs(a.GetAbscissa() - b->GetAbscissa()) <= kSameAbscissa;
}

inline bool SameVertex(const VyrQelTopPositionOnArea* a, const VyrQelTopPositionOnArea* b)
{
  return a && b && a->GetVertex() && a->GetVertex() == b->GetVertex();
}

// The first and the last point of an area's side along its contour.
inline VyrQelTopPositionOnArea* FirstAlongContour(VyrQelTopArea* area, int side)
{
  return area->GetPtOnArea(side, side == 1 ? 1 : 2);
}
inline VyrQelTopPositionOnArea* LastAlongContour(VyrQelTopArea* area, int side)
{
  return area->GetPtOnArea(side, side == 1 ? 2 : 1);
}

// Whether a position reached a limit point while moving from initial to next.
inline bool Reached(const VyrQelTopPositionOnArea* limit, const VyrQelTopPositionOnArea& initial,
             const VyrQelTopPositionOnArea& next, double tol)
{
  return limit && (limit->IsBetween(&initial, &next, tol) || Near(next, limit));
}

// Beyond its limit point: the limit point lies between the initial position and the limit and is
// not the limit itself.
inline bool Beyond(const VyrQelTopPositionOnArea* maxPt, const VyrQelTopPositionOnArea& initial,
            const VyrQelTopPositionOnArea& limit, double tol)
{
  return maxPt && maxPt->IsBetween(&initial, &limit, tol) && !Near(limit, maxPt);
}

// Whether a position lies at the end (or the start) of its edge use.
inline bool AtUseEnd(const VyrQelTopPositionOnArea& position, bool end, double tol)
{
  return position.IsExtremity(tol) & (end ? VyrQelTopPositionOnArea::AtUseEnd : VyrQelTopPositionOnArea::AtUseStart);
}
}  // namespace VyrQelTopAreaWalk
