// The defaults of the surface mesher's parameters.
#include "VyrQelStMesherParameters.h"

void VyrQelStMesherParameters::Initialize()
{
  ElementShape = 2;
  ElementOrder = 1;
  StripOptimization = 1;
  AbsoluteSag = false;
  ProportionalSag = false;
  DedicatedMethod = false;
  SizeProgression = false;
  MinCellsPerGap = false;
  DedicatedMethodValue = -1;
  MinCellsPerGapValue = 0;
  MeshSize = -1.0;
  MinSize = -1.0;
  AbsoluteSagValue = -1.0;
  ProportionalSagValue = -1.0;
  MinSizeForSagsValue = -1.0;
  // With SizeProgression off, the interference remesh ignores this 1.4 and uses its own speed of
  // 1.2; with the flag on, a value above 1.0 is taken as given.
  SizeProgressionValue = 1.4;
}
