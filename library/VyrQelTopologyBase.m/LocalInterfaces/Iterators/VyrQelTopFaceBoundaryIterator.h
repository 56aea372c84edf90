// The edges of a face's contours, contour after contour from the first, each in its contour's order.
#pragma once

#include "VyrQelTopBoundaryIterator.h"

class VyrQelTopFace;
class VyrQelTopFaceContour;

class VyrQelTopFaceBoundaryIterator : public VyrQelTopBoundaryIterator
{
public:
  VyrQelTopFaceBoundaryIterator() = default;
  ~VyrQelTopFaceBoundaryIterator() override;

  VyrQelTopologicalObject* GetTopObject() const override;
  void SetTopObject(VyrQelTopologicalObject* object, int filter) override;
  void Reset() override;
  VyrQelTopologicalObject* Next(short* orientation, short* newLoop) override;

private:
  VyrQelTopFace* _Object = nullptr;
  VyrQelTopFaceContour* _Contour = nullptr;
  int _Position = 0;
};
