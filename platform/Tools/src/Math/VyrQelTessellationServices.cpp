#include "VyrQelTessellationServices.h"

#include "VyrCrvLimits.h"
#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrGeoFactory.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kMaxDepth = 20;      // 2^20 segments at most between two first samples
constexpr int kFirstSamples = 8;   // a first even split, so that a closed or wavy curve is not missed

VyrMathVector PointAt(const VyrCurve& curve, double t)
{
  double xyz[3];
  curve.Eval(VyrCrvParam(t, &curve), VyrCrvEvalCommand::EvalPoint, xyz);
  return VyrMathVector(xyz);
}

// Appends the points after `a` up to `b`, splitting while the middle of the curve is farther than the
// sag from the chord or the chord is longer than the step.
void Refine(const VyrCurve& curve, double ta, const VyrMathVector& a, double tb, const VyrMathVector& b, double sag,
            double maxStep, int depth, std::vector<VyrMathVector>& out)
{
  const double tm = 0.5 * (ta + tb);
  const VyrMathVector m = PointAt(curve, tm);
  const VyrMathVector chord = b - a;
  const double length = chord.Norm();
  const double deviation = length > 0.0 ? ((m - a) ^ chord).Norm() / length : (m - a).Norm();
  if (depth < kMaxDepth && (deviation > sag || (maxStep > 0.0 && length > maxStep)))
  {
    Refine(curve, ta, a, tm, m, sag, maxStep, depth + 1, out);
    Refine(curve, tm, m, tb, b, sag, maxStep, depth + 1, out);
    return;
  }
  out.push_back(b);
}
}  // namespace

HRESULT VyrQelTessellationServices::ComputeEdgeTessellation(VyrEdge* edge, double sag, double maxStep,
                                                            const VyrMathTransformation* transformation, int& count,
                                                            double*& points)
{
  count = 0;
  points = nullptr;
  if (!edge || !(sag > 0.0))
    return E_INVALIDARG;
  short sense = 1;
  const VyrCurve* curve = edge->GetCurve(&sense);
  if (!curve)
    return E_FAIL;
  if (const VyrGeoFactory* factory = edge->GetFactory())
    sag = std::max(sag, factory->GetResolution(0));
  VyrCrvLimits limits;
  edge->GetLimits(limits);
  double low = limits.GetLowParam(), high = limits.GetHighParam();
  if (limits.IsEmpty())
    return E_FAIL;
  // From the start vertex to the end vertex.
  if (sense < 0)
    std::swap(low, high);

  std::vector<VyrMathVector> sampled;
  sampled.push_back(PointAt(*curve, low));
  double previousT = low;
  VyrMathVector previous = sampled.front();
  for (int k = 1; k <= kFirstSamples; ++k)
  {
    const double t = low + (high - low) * k / kFirstSamples;
    const VyrMathVector next = PointAt(*curve, t);
    Refine(*curve, previousT, previous, t, next, sag, maxStep, 0, sampled);
    previousT = t;
    previous = next;
  }
  // The first even split may leave straight runs of many points: drop the middle ones.
  std::vector<VyrMathVector> kept;
  kept.push_back(sampled.front());
  for (std::size_t i = 1; i + 1 < sampled.size(); ++i)
  {
    const VyrMathVector& a = kept.back();
    const VyrMathVector& c = sampled[i + 1];
    const VyrMathVector chord = c - a;
    const double length = chord.Norm();
    const bool straight = length > 0.0 && ((sampled[i] - a) ^ chord).Norm() / length <= sag * 1.0e-3 &&
                          (maxStep <= 0.0 || length <= maxStep) && (sampled[i] - a) * chord > 0.0 &&
                          (c - sampled[i]) * chord > 0.0;
    if (!straight)
      kept.push_back(sampled[i]);
  }
  kept.push_back(sampled.back());

  count = static_cast<int>(kept.size());
  points = new double[3 * kept.size()];
  for (std::size_t i = 0; i < kept.size(); ++i)
  {
    if (transformation)
      transformation->ApplyToPoint(kept[i].Data(), points + 3 * i);
    else
      kept[i].GetCoord(points + 3 * i);
  }
  return S_OK;
}
