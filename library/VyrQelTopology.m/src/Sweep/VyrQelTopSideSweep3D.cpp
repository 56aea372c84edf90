/*
 * Holds the basic state of a sweep side: its volume, angle limits, thickness extremes and 1D
 * sides. The 1D sides are indexed 0 to 3 as a ring, so opposite ones differ by two and neighbours
 * by an odd number.
 */
#include "VyrQelTopSideSweep3D.h"

#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopWire.h"

#include <limits>

VyrQelTopSideSweep3D::VyrQelTopSideSweep3D(double minFlatAngle, double concavityLimit,
                                           VyrQelTopVolume* volume)
    : _Volume(volume),
      _MinFlatAngle(minFlatAngle),
      _ConcavityLimit(concavityLimit),
      _MinThickness(std::numeric_limits<double>::max())
{}

VyrQelTopSideSweep3D::~VyrQelTopSideSweep3D() = default;

void VyrQelTopSideSweep3D::InitThickness()
{
  _MaxThickness = -1.0;
  // Starting at the largest double lets any smaller thickness replace it.
  _MinThickness = std::numeric_limits<double>::max();
}

void VyrQelTopSideSweep3D::ClearSides1D()
{
  for (auto& side : _Sides1D)
    side.reset();
  _MinThickness = -1.0;
  _MaxThickness = -1.0;
}

int VyrQelTopSideSweep3D::GetOppSideIndex(int index)
{
  switch (index)
  {
  case 0:
    return 2;
  case 1:
    return 3;
  case 2:
    return 0;
  case 3:
    return 1;
  default:
    return -1;
  }
}

void VyrQelTopSideSweep3D::GetNgbrSidesIndex(int index, int& first, int& second)
{
  // An index outside 0 to 3 leaves both outputs at -1.
  first = second = -1;
  if (index == 0 || index == 2)
  {
    first = 1;
    second = 3;
  }
  else if (index == 1 || index == 3)
  {
    first = 0;
    second = 2;
  }
}
