// Operators of the optimisation passes that are not written yet. The optimisation runs through
// them on every request, so each one logs once and leaves the mesh as it is (S_FALSE).
#include "VyrQelStCondensation.h"
#include "VyrQelStSmooth.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStQualityEvaluator.h"
#include "VyrQelStSplitEdge.h"
#include "VyrQelStSwap.h"
#include "VyrQelStTools.h"
#include "VyrResult.h"

HRESULT VyrQelStCondensation::CondenseNodes(VyrQelStListOfObjects&, double, int)
{
  return VYR_NOT_YET("VyrQelStCondensation::CondenseNodes");
}
