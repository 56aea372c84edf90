// Proximity sizes of a studio's support turned into a size map; and the default mesh size of a body,
// which the tessellated supports use to cap their tessellation step.
#pragma once

#include "VyrResult.h"

class VyrBody;

class VyrQelProximityHelper
{
public:
  virtual ~VyrQelProximityHelper() = default;

  // The smallest extent of the body's box divided by 5; the largest double and E_INVALIDARG without
  // body, E_FAIL when the body has no box.
  static HRESULT GetRecommendedSize(VyrBody* body, double& size);
};
