// The geometric factory of a body: the container of its curves and surfaces, with the body's
// resolution (the smallest length the modeller tells apart) and its scale category. Two
// geometries can be measured together only when they come from the same factory.
#pragma once

#include "VyrWdnScaleCategory.h"

class VyrCurve;
class VyrSurface;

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

  // Work geometry of this factory, owned by the caller (null for two equal points or a null or
  // parallel pair of directions). The line runs through both points, its parameter the length
  // from the first; the plane's (u, v) are the coordinates along the first direction and along
  // the unit vector of the plane perpendicular to it, towards the second.
  VyrCurve* CreateLine(const double first[3], const double second[3]);
  VyrSurface* CreatePlane(const double origin[3], const double firstDirection[3], const double secondDirection[3]);

  explicit VyrGeoFactory(double resolution = 1e-3, VyrWdnScaleCategory scaleCategory = VyrWdnNormalScale)
      : _resolution(resolution),
        _scaleCategory(scaleCategory)
  {}

private:
  double _resolution;
  VyrWdnScaleCategory _scaleCategory;
};
