// Stubs of the simplification's pre-treatments and feature preparation until they are written:
// each logs that it is missing and changes nothing.
#include "VyrQelTopAreaManagerSimplification.h"

HRESULT VyrQelTopAreaManagerSimplification::PrepareFeatures(VyrQelListOfTopologicalObject*)
{
  return VYR_NOT_YET("features before the simplification");
}

HRESULT VyrQelTopAreaManagerSimplification::CleanSmallStiffeners(VyrQelTopManagerAlgorithms*,
                                                                 VyrQelListOfTopologicalObject*)
{
  return VYR_NOT_YET("small stiffeners inside fillet loops");
}
