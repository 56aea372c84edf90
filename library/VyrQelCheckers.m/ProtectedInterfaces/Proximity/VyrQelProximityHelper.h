// Proximity sizes of a studio's support turned into a size map; and the default mesh size of a body,
// which the tessellated supports use to cap their tessellation step.
#pragma once

#include "VyrResult.h"

class VyrBody;
class VyrIQelStudio;

class VyrQelProximityHelper
{
public:
  VyrQelProximityHelper() = default;
  // On a studio, for a target mesh size, a growth ratio between neighbouring sizes and a minimum
  // number of cells across a gap.
  VyrQelProximityHelper(VyrIQelStudio* studio, double meshSize, double growthRatio, int minCellsPerGap);
  virtual ~VyrQelProximityHelper() = default;

  // Measures the proximities of the studio's support.
  HRESULT Check(int mode);
  // Writes the sizes that the proximities ask for into the studio's size map.
  HRESULT UpdateSizeMap();

  // The smallest extent of the body's box divided by 5; the largest double and E_INVALIDARG without
  // body, E_FAIL when the body has no box.
  static HRESULT GetRecommendedSize(VyrBody* body, double& size);

private:
  VyrIQelStudio* _studio = nullptr;  // borrowed
  double _meshSize = 0.0;
  double _growthRatio = 0.0;
  int _minCellsPerGap = 0;
};
