// A vertex of a body: a point.
#pragma once

#include "VyrCell.h"

class VyrMathPoint;

class VyrVertex : public VyrCell
{
  VYR_DECLARE_CLASS(VyrVertex)

public:
  // The vertex's point in the body's frame; false when it has none.
  bool GetPoint(double xyz[3]) const;
  bool GetPoint(VyrMathPoint& point) const;

private:
  friend class VyrBody;
  using VyrCell::VyrCell;
};
