// The mesh size recommended for a body, which caps the tessellation step of its supports. The
// geometry only asks for it: the checkers, above the geometry, compute it and register their advisor
// when the library loads. With no advisor registered the step stays as asked.
#pragma once

#include "VyrResult.h"

class VyrBody;

class VyrQelBodySizeAdvisor
{
public:
  virtual ~VyrQelBodySizeAdvisor() = default;

  // The recommended size of the body, or a failure when it has none.
  virtual HRESULT GetRecommendedSize(VyrBody* body, double& size) const = 0;

  // The advisor registered last, or null. An advisor is not owned: it lives as long as the library.
  static const VyrQelBodySizeAdvisor* Get();
  static void Register(const VyrQelBodySizeAdvisor* advisor);
};
