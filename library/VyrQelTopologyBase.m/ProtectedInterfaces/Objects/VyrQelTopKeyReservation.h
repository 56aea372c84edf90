// Reserves a marking key of one dimension for the life of a scope and gives it back on every way
// out, so that an early return cannot leave the dimension's key pool reserved.
//
//   const VyrQelTopKeyReservation edgeKey(manager, VyrQelTopologicalDimension::Edge);
//   edge->SetCurrentKey();  ... edge->HasCurrentKey() ...
//
// A null manager reserves nothing.
#pragma once

#include "VyrQelTopManager.h"
#include "VyrQelTopologicalObject.h"

class VyrQelTopKeyReservation
{
public:
  VyrQelTopKeyReservation(VyrQelTopManager* manager, VyrQelTopologicalDimension dimension)
    : _Manager(manager), _Dimension(dimension), _Key(manager ? manager->SetKeyReserved(dimension) : 0)
  {
  }
  ~VyrQelTopKeyReservation()
  {
    if (_Manager)
      _Manager->SetKeyReleased(_Dimension);
  }

  VyrQelTopKeyReservation(const VyrQelTopKeyReservation&) = delete;
  VyrQelTopKeyReservation& operator=(const VyrQelTopKeyReservation&) = delete;

  unsigned Key() const { return _Key; }

private:
  VyrQelTopManager* _Manager;
  VyrQelTopologicalDimension _Dimension;
  unsigned _Key;
};
