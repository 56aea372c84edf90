#include "VyrQelTopAreaSimplificationCriteria.h"

#include "VyrQelTopEdge.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrResult.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace
{
constexpr int kMinimumSamples = 3;
constexpr double kToDegrees = 180.0 / std::numbers::pi;
}  // namespace

HRESULT VyrQelTopAreaSimplificationCriteria::ComputeAngleBetweenFaces(VyrQelTopEdge* edge,
                                                                      VyrQelTopAreaManager* manager, double* lower,
                                                                      double* upper, double& minimum, double& maximum,
                                                                      double& mean, unsigned char samplingFlag,
                                                                      double offset, unsigned char lastFlag)
{
  minimum = DBL_MAX;
  maximum = -DBL_MAX;
  mean = 0.0;
  if (!edge || !edge->IsDouble())
    return E_FAIL;
  const double length = edge->GetLengthOnTess();
  const VyrQelTopManager* topology = edge->GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = topology ? topology->GetMeshSpecs() : nullptr;
  if (length + 1.0 == 1.0 || !specifications)
    return E_FAIL;
  const double size = specifications->GetMaxSize();
  const int samples =
      std::max(size > 0.0 ? static_cast<int>(std::floor(length / size)) + 1 : kMinimumSamples, kMinimumSamples);
  if (offset < 0.0)
  {
    offset = 0.5 * specifications->GetSimplificationSize();
    // The thin areas along the edge narrow the sampling distance.
    if (manager)
      return VYR_NOT_YET("the widths of the thin areas along an edge");
  }
  const HRESULT measured =
      edge->GetAngleBetweenFaces(samples, minimum, maximum, mean, offset, samplingFlag, lower, upper, lastFlag);
  if (FAILED(measured))
    return measured;
  minimum *= kToDegrees;
  maximum *= kToDegrees;
  mean *= kToDegrees;
  return measured;
}
