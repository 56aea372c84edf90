// Small helpers shared by the detection, prolongation and collision code of the thin areas: the
// position tolerance, the live test, coordinates of a position, and the (area, side) pairs of an edge
// use or a contour, freed on every way out.
#pragma once

#include "VyrMathPoint.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaManager.h"
#include "VyrQelTopPositionOnArea.h"

namespace VyrQelTopAreaWalk
{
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
}  // namespace VyrQelTopAreaWalk
