// Stubs of the criteria and chain members that the operators call until they are written: no
// criterion holds and no chain is copied or isolated, so an operator that needs them decides
// nothing.
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTopAreaPropagation.h"
#include "VyrQelTopAreaSimplificationCriteria.h"

// Neither argument is read, so a null area or any index gives the same answer.
HRESULT VyrQelTopAreaSimplificationCriteria::ComputeCriterion(VyrQelTopArea*, int)
{
  return VYR_NOT_YET("the criteria of the side choice");
}

HRESULT VyrQelTopAreaSimplificationCriteria::GetValues(int, double& value1, double& value2) const
{
  // Both outputs are set before the failure is returned, so a caller that ignores the result reads
  // 0.0, not an uninitialised value.
  value1 = value2 = 0.0;
  return VYR_NOT_YET("the criteria of the side choice");
}

void VyrQelTopAreaSimplificationCriteria::GetSideFlags(int, bool& side1, bool& side2) const
{
  // With a void return the two flags are the whole answer, so they must be written.
  side1 = side2 = false;
  VYR_NOT_YET("the criteria of the side choice");
}

void VyrQelTopAreaSimplificationCriteria::GetCornerFlags(int, bool corners[4]) const
{
  // The array parameter is a plain pointer: the caller must supply four elements, and indexes 0 to
  // 3 are written.
  for (int i = 0; i < 4; ++i)
    corners[i] = false;
  VYR_NOT_YET("the criteria of the side choice");
}

HRESULT VyrQelTopAreaSimplificationCriteria::GetAverageWidthsOnEdge(VyrQelTopEdge*, VyrQelTopAreaManager*,
                                                                    double& meanMaximum, double& meanMinimum,
                                                                    double& mean, int& count,
                                                                    unsigned char& pointed,
                                                                    double& smallestMinimum)
{
  // The outputs are reset before the return; count is 0 along with the means, so a caller that
  // divides by it must test it first.
  meanMaximum = meanMinimum = mean = smallestMinimum = 0.0;
  count = 0;
  pointed = 0;
  return VYR_NOT_YET("the widths of the thin areas along an edge");
}

VyrQelTopAreaPropagation* VyrQelTopAreaPropagation::Clone() const
{
  VYR_NOT_YET("copies of chains of thin areas");
  // The null has to be tested before use; no object passes to the caller.
  return nullptr;
}

HRESULT VyrQelTopAreaPropagation::GetEdgeUseSide(int, VyrQelArrayOfPtr& uses) const
{
  // Emptied so that uses left from an earlier call are not taken for this chain's.
  uses.RemoveAll();
  return VYR_NOT_YET("the edge uses along a chain of thin areas");
}

bool VyrQelTopAreaPropagation::IsPropagationIsolated(VyrQelTopAreaManagerSimplification*, double)
{
  VYR_NOT_YET("the isolation of a chain of thin areas");
  return false;
}
