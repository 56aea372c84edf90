// Helpers shared by the sources of the bad-area tests of the simplification: the tolerances, the
// coordinates and side lengths of an area, whether the topology is closed, and where an area sits in
// its chain.
#pragma once

#include "VyrMathVector.h"
#include "VyrQelTopArea.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopPositionOnArea.h"
#include "VyrQelTopPrint.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <cmath>

namespace VyrQelTopBadAreasLocal
{
constexpr double kPositionTolerance = 1e-6;   // of the scale factor
constexpr double kClosedTolerance = 1e-6;     // handed to the closed-end test
constexpr double kPerpendicularNormals = 0.2;  // |N1 . N2| below this: the normals are perpendicular

inline VyrMathVector Coordinates(VyrQelTopPositionOnArea* position)
{
  double xyz[3] = {0.0, 0.0, 0.0};
  position->GetCoor(xyz);
  return VyrMathVector(xyz);
}

inline double SideLength(VyrQelTopArea* area, int side)
{
  int measured = side;
  return area->GetLength(measured);
}

inline double LongerSide(VyrQelTopArea* area)
{
  int measured = 0;
  return area->GetLength(measured);
}

inline bool TopologyIsClosed(const VyrQelTopManager* manager)
{
  return manager->GetSupportDimension() == 3 || manager->GetNumberOfExternalContours() < 1;
}

inline bool PrintOn() { return VyrQelTopPrint::Get() && VyrQelTraceServices::_Print; }

// Where an area sits in a chain, and which of its ends is free.
struct ChainPlace
{
  int count = 0;
  int freeEnd = 0;  // 1 or 2, 3 for both (a chain of one), 0 inside the chain
  VyrQelTopArea* neighbour = nullptr;
  int neighbourEnd = 0;
};

inline ChainPlace PlaceInChain(VyrQelTopArea* area, VyrQelTopAreaPropagation& chain)
{
  ChainPlace place;
  place.count = chain.GetNumberOfAreas();
  if (place.count == 1)
  {
    place.freeEnd = 3;
    return place;
  }
  VyrQelTopArea* first = nullptr;
  VyrQelTopArea* last = nullptr;
  int firstSide = 0;
  int lastSide = 0;
  int other = 0;
  chain.GetAreaAt(0, first, &firstSide, &other);
  chain.GetAreaAt(place.count - 1, last, &lastSide, &other);
  if (area == first)
  {
    place.freeEnd = firstSide;
    int neighbourSide = 0;
    chain.GetAreaAt(1, place.neighbour, &neighbourSide, &other);
    place.neighbourEnd = neighbourSide;
  }
  else if (area == last)
  {
    place.freeEnd = 3 - lastSide;
    int neighbourSide = 0;
    chain.GetAreaAt(place.count - 2, place.neighbour, &neighbourSide, &other);
    place.neighbourEnd = 3 - neighbourSide;
  }
  return place;
}

// The local normals of an area at its free end and of its neighbour in the chain are nearly
// perpendicular; false when one cannot be had.
inline bool NormalsArePerpendicular(VyrQelTopArea* area, const ChainPlace& place)
{
  if (!place.neighbour || place.freeEnd < 1 || place.freeEnd > 2)
    return false;
  double n1[3] = {0.0, 0.0, 0.0};
  double n2[3] = {0.0, 0.0, 0.0};
  if (FAILED(area->ComputeLocalNormal(place.freeEnd, n1)) ||
      FAILED(place.neighbour->ComputeLocalNormal(place.neighbourEnd, n2)))
    return false;
  return std::fabs(VyrMathVector(n1) * VyrMathVector(n2)) < kPerpendicularNormals;
}

// Bad when the neighbour of a chain of two is longer, or in any longer chain.
inline bool PerpendicularChainIsBad(VyrQelTopArea* area, const ChainPlace& place)
{
  if (place.count == 2)
    return LongerSide(place.neighbour) > LongerSide(area);
  return true;
}
}  // namespace VyrQelTopBadAreasLocal
