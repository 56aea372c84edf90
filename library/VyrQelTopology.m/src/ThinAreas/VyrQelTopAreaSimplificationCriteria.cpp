#include "VyrQelTopAreaSimplificationCriteria.h"

#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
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

// The sampling count of the measures along an edge: one a topology size, at least three.
int SampleCount(double length, double size)
{
  return std::max(size > 0.0 ? static_cast<int>(std::floor(length / size)) + 1 : kMinimumSamples, kMinimumSamples);
}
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
  const int samples = SampleCount(length, specifications->GetMaxSize());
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

HRESULT VyrQelTopAreaSimplificationCriteria::ComputeAngleBetweenNormals(VyrQelTopEdgeUse* use,
                                                                        VyrQelTopAreaManager* manager, double angle,
                                                                        double& ratio, VyrRawColldouble*& values,
                                                                        double offset, double* lower, double* upper,
                                                                        unsigned char flag)
{
  ratio = 0.0;
  if (!use)
    return E_INVALIDARG;
  VyrQelTopEdge* edge = use->GetEdge();
  if (!edge || !edge->IsDouble())
    return E_FAIL;
  const double length = edge->GetLengthOnTess();
  const VyrQelTopManager* topology = edge->GetTopManager();
  const VyrQelTopGlobalSpecifications* specifications = topology ? topology->GetMeshSpecs() : nullptr;
  if (length + 1.0 == 1.0 || !specifications)
    return E_FAIL;
  const int samples = SampleCount(length, specifications->GetMaxSize());
  if (offset < 0.0)
  {
    offset = 0.5 * specifications->GetSimplificationSize();
    // The thin areas along the use narrow the sampling distance.
    if (manager)
      return VYR_NOT_YET("the widths of the thin areas along an edge use");
  }
  return edge->GetAngleBetweenNormals(samples, offset, angle, ratio, values, lower, upper, flag);
}

bool VyrQelTopAreaSimplificationCriteria::IsSharpenableEdge(VyrQelTopAreaManager* manager, VyrQelTopEdge* edge,
                                                            double size, double angleLimit, double offset)
{
  if (!edge || !edge->IsDouble() || !edge->HasStatus(VyrQelTopStatus::Active) ||
      !edge->HasStatus(VyrQelTopStatus::External))
    return false;
  if (edge->IsCurvatureInverted(5.0 * size) == 1)
    return false;
  const double faces = edge->GetAngleBetweenFaces();
  if (faces < 0.0 || (faces > 0.0 && faces > std::min(std::numbers::pi / 18.0, angleLimit)))
    return false;
  double ratios[2] = {0.0, 0.0};
  int count = 0;
  for (VyrQelTopEdgeUse* use = edge->GetFirstUse(); use && count < 2; use = use->GetNextRadial(), ++count)
  {
    VyrRawColldouble* values = nullptr;
    double ratio = 0.0;
    if (SUCCEEDED(ComputeAngleBetweenNormals(use, manager, 150.0, ratio, values, offset, nullptr, nullptr, 0)))
      ratios[count] = ratio;
    delete values;
  }
  return ratios[0] > 0.9 || ratios[1] > 0.9;
}
