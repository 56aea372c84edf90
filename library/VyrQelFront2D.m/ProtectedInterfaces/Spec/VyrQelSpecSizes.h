// The sizes that the surface specs read from their local specifications at each update: "MeshSize"
// (required), "AbsSag" and "ProSag" (0 when absent) and "MinSize" (the mesh size when absent, a
// tenth of it when 0), with the sag mode of the specification that reads them. Lengths.
#pragma once

#include "VyrResult.h"

#include <cstdint>

class VyrIQelStSpec;

struct VyrQelSpecSizes
{
  double MeshSize = 0.0;
  double AbsoluteSag = 0.0;
  double ProportionalSag = 0.0;
  double MinSize = 0.0;
  std::int32_t SagMode = 0;
};

// The failure of reading "MeshSize" when it fails; S_OK otherwise. E_INVALIDARG for a null spec.
HRESULT ReadSpecSizes(VyrIQelStSpec* spec, int sagMode, VyrQelSpecSizes& sizes);
