// The faces of a volume's face uses, with the orientation of each use.
#pragma once

#include "VyrQelTopBoundaryIterator.h"

class VyrQelTopVolume;

class VyrQelTopVolumeBoundaryIterator : public VyrQelTopBoundaryIterator
{
public:
  VyrQelTopVolumeBoundaryIterator() = default;
  ~VyrQelTopVolumeBoundaryIterator() override;

  VyrQelTopologicalObject* GetTopObject() const override;
  void SetTopObject(VyrQelTopologicalObject* object, int filter) override;
  void Reset() override;
  VyrQelTopologicalObject* Next(short* orientation, short* newLoop) override;

private:
  VyrQelTopVolume* _Object = nullptr;
  int _Position = 0;
};
