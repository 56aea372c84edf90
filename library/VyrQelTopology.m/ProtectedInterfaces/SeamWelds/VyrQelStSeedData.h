// The seed of a seam weld: how its edges are divided (the studio size, an imposed size or an imposed
// number of elements) and the distributions imposed on some of its topological edges.
#pragma once

#include "VyrRawColldouble.h"
#include "VyrRawCollint.h"

struct VyrQelStSeedData
{
  enum Mode : int { Default = 1, ImposedSize = 2, ImposedNumber = 3 };

  void Reset();

  int SeedMode = Default;
  double Size = -1.0;
  int NbElements = -1;
  VyrRawCollint DistributionKeys;     // edge tag times its orientation
  VyrRawCollint DistributionOffsets;  // 0, then the end of each distribution in `Abscissas`
  VyrRawColldouble Abscissas;
};
