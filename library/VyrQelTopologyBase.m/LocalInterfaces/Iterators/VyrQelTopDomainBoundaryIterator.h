// The edges of a domain's contours, contour after contour, then its isolated vertices.
#pragma once

#include "VyrQelTopBoundaryIterator.h"

class VyrQelTopDomain;

class VyrQelTopDomainBoundaryIterator : public VyrQelTopBoundaryIterator
{
public:
  VyrQelTopDomainBoundaryIterator() = default;
  ~VyrQelTopDomainBoundaryIterator() override;

  VyrQelTopologicalObject* GetTopObject() const override;
  void SetTopObject(VyrQelTopologicalObject* object, int filter) override;
  void Reset() override;
  VyrQelTopologicalObject* Next(short* orientation, short* newLoop) override;

private:
  VyrQelTopDomain* _Object = nullptr;
  int _UsePosition = 0;
  int _ParentPosition = 0;
  int _ParentCount = 0;
};
