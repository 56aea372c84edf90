#include "VyrQelProximityHelper.h"

#include "VyrBody.h"
#include "VyrMathBox.h"

#include <algorithm>
#include <limits>

HRESULT VyrQelProximityHelper::GetRecommendedSize(VyrBody* body, double& size)
{
  size = std::numeric_limits<double>::max();
  if (!body)
    return E_INVALIDARG;
  VyrMathBox box;
  body->GetBoundingBox(box);
  if (box.IsEmpty())
    return E_FAIL;
  size = std::min({box.GetSize(0), box.GetSize(1), box.GetSize(2)}) / 5.0;
  return S_OK;
}

VyrQelProximityHelper::VyrQelProximityHelper(VyrIQelStudio* studio, double meshSize, double growthRatio,
                                             int minCellsPerGap)
    : _studio(studio), _meshSize(meshSize), _growthRatio(growthRatio), _minCellsPerGap(minCellsPerGap)
{}

HRESULT VyrQelProximityHelper::Check(int) { return VYR_NOT_YET("proximity refinement"); }

HRESULT VyrQelProximityHelper::UpdateSizeMap() { return VYR_NOT_YET("proximity refinement"); }
