// The geometric factory of a body: the container of its curves and surfaces, with the body's
// resolution (the smallest length the modeller tells apart) and its scale category. Two
// geometries can be measured together only when they come from the same factory.
#pragma once

#include "VyrWdnScaleCategory.h"

class VyrGeoFactory
{
public:
  // Resolution of a kind: kind 0 is the length resolution, in millimetres; every other kind is
  // the same value here.
  double GetResolution(int /*kind*/ = 0) const { return _resolution; }
  // The scale category of the model (VyrTolerance::ConvertScaleCategoryToScale): the normal scale
  // for parts in millimetres.
  VyrWdnScaleCategory GetScaleCategory() const { return _scaleCategory; }

  bool IsEqual(const VyrGeoFactory* other) const { return other == this; }

  explicit VyrGeoFactory(double resolution = 1e-3, VyrWdnScaleCategory scaleCategory = VyrWdnNormalScale)
      : _resolution(resolution),
        _scaleCategory(scaleCategory)
  {}

private:
  double _resolution;
  VyrWdnScaleCategory _scaleCategory;
};
