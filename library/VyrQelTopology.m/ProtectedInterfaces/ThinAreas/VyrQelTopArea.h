// A thin area of a domain: a strip between two nearly parallel portions of the domain's contours,
// narrower than the target size. Each side has a start and an end position on the contour; the
// areas of one manager form a chain. Only what the strip sub-geometries read is declared here.
#pragma once

#include "VyrResult.h"

class VyrQelTopDomain;
class VyrQelTopPositionOnArea;

class VyrQelTopArea
{
public:
  VyrQelTopArea() = default;
  VyrQelTopArea(const VyrQelTopArea&) = delete;
  VyrQelTopArea& operator=(const VyrQelTopArea&) = delete;
  virtual ~VyrQelTopArea() = default;

  // The flags word of the area.
  int GetFlags() const;
  VyrQelTopDomain* GetDomain() const;
  // The position of side 1 or 2 at end 1 (start) or 2 (end), or null.
  VyrQelTopPositionOnArea* GetPtOnArea(int side, int end) const;
  // The next area of the manager's chain.
  VyrQelTopArea* GetNext() const;
  // Whether the area is closed at end 1 or 2 (the contour between its two sides is short there).
  int IsClosedArea(int end, double ratio, int mode, double tolerance) const;
};
