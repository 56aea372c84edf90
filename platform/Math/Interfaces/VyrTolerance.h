// The modeller's tolerances: the resolution (the smallest length that counts) and the angular
// tolerance, and the scale of each scale category. Lengths are millimetres, angles radians.
#pragma once

#include "VyrWdnScaleCategory.h"

class VyrTolerance
{
public:
  static constexpr double kDefaultResolution = 1.0e-3;
  static constexpr double kDefaultAngularTolerance = 1.0e-8;

  VyrTolerance() = default;
  explicit VyrTolerance(double resolution, double angularTolerance = kDefaultAngularTolerance)
      : _resolution(resolution), _angular(angularTolerance) {}

  // The resolution; the length tolerance is the resolution.
  double GetResolution() const { return _resolution; }
  double GetLengthTolerance() const { return _resolution; }
  double GetSquareLengthTolerance() const { return _resolution * _resolution; }
  double GetAngularTolerance() const { return _angular; }
  // The largest length of a model, 10^6 resolutions.
  double GetInfinite() const { return 1.0e6 * _resolution; }

  // The length that a scale category stands for: 1 mm for the normal scale, a factor 10 between
  // neighbouring categories (0.01 mm extra small, 100 mm extra large). A category that is not set
  // counts as the normal scale.
  static double ConvertScaleCategoryToScale(VyrWdnScaleCategory category);
  static double ConvertScaleCategoryToScale(int category)
  {
    return ConvertScaleCategoryToScale(static_cast<VyrWdnScaleCategory>(category));
  }
  // The tolerance of a category: the default resolution times its scale.
  static VyrTolerance ForScaleCategory(VyrWdnScaleCategory category);

private:
  double _resolution = kDefaultResolution;
  double _angular = kDefaultAngularTolerance;
};

// The tolerance of the normal scale, for code that has no model at hand.
const VyrTolerance& VyrGetDefaultTolerance();
