// Stubs of the criteria of the simplification and of the isolation test of a chain of thin areas
// until they are written: each logs that it is missing and answers that nothing holds.
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopAreaSimplificationCriteria.h"

HRESULT VyrQelTopAreaSimplificationCriteria::ComputeCriterion(VyrQelTopArea*, int)
{
  return VYR_NOT_YET("the simplification criteria of a thin area");
}

HRESULT VyrQelTopAreaSimplificationCriteria::GetValues(int, double& value1, double& value2) const
{
  value1 = value2 = 0.0;
  return VYR_NOT_YET("the simplification criteria of a thin area");
}

void VyrQelTopAreaSimplificationCriteria::GetSideFlags(int, bool& side1, bool& side2) const
{
  side1 = side2 = false;
  VYR_NOT_YET("the simplification criteria of a thin area");
}

void VyrQelTopAreaSimplificationCriteria::GetCornerFlags(int, bool corners[4]) const
{
  for (int i = 0; i < 4; ++i)
    corners[i] = false;
  VYR_NOT_YET("the simplification criteria of a thin area");
}

bool VyrQelTopAreaPropagation::IsPropagationIsolated(VyrQelTopAreaManagerSimplification*, double)
{
  VYR_NOT_YET("the isolation test of a chain of thin areas");
  return false;
}
