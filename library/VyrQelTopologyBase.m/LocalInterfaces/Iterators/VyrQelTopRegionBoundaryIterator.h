// The domains of a region's domain uses, with the orientation of each use.
#pragma once

#include "VyrQelTopBoundaryIterator.h"

class VyrQelTopRegion;

class VyrQelTopRegionBoundaryIterator : public VyrQelTopBoundaryIterator
{
public:
  VyrQelTopRegionBoundaryIterator() = default;
  ~VyrQelTopRegionBoundaryIterator() override;

  VyrQelTopologicalObject* GetTopObject() const override;
  void SetTopObject(VyrQelTopologicalObject* object, int filter) override;
  void Reset() override;
  VyrQelTopologicalObject* Next(short* orientation, short* newLoop) override;

private:
  VyrQelTopRegion* _Object = nullptr;
  int _Position = 0;
};
