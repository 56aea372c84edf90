// The seed of a seam weld, back to the studio's size and no imposed distribution.
#include "VyrQelStSeedData.h"

void VyrQelStSeedData::Reset()
{
  SeedMode = Default;
  Size = -1.0;
  NbElements = -1;
  DistributionKeys.RemoveAll();
  DistributionOffsets.RemoveAll();
  Abscissas.RemoveAll();
}
