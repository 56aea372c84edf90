/*
 * Works out signed radii of curvature and framed normals for a face. GetPrincipalRadii turns one
 * curvature pair per tessellation node into two heap arrays, reading the surface when exact is set
 * and the value stored on the node otherwise. ComputeRadii calls it, condenses the smaller radii
 * into a minimum, a maximum and a mean, and frees both arrays. EvaluateCurvatures stands apart
 * from these two: it evaluates a single surface point and gives a normal and the radii along two
 * perpendicular directions.
 */
#include "VyrQelTopFace.h"

#include "VyrFace.h"
#include "VyrHandOut.h"
#include "VyrMathVector.h"
#include "VyrPvqTopTools.h"
#include "VyrQelMath.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrSurEvalCommand.h"
#include "VyrSurEvalLocal.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
constexpr double kFlatRadius = 1e10;      // a radius this large or larger stands for a flat direction
// Being above kFlatRadius, a radius still at this value is brought to 1e10 by the last loop of
// EvaluateCurvatures, so a direction that was not evaluated reads as flat.
constexpr float kUnsetRadius = 2e10f;     // before any evaluation
constexpr double kSingularForm = 1e-12;   // below, the parametrisation is degenerate
constexpr double kFlatNormalForm = 1e-10; // at most this, the second form is zero
constexpr double kLargestFloat = 3.4028234663852886e38;

// The sign survives, so a curvature of -0.5 gives -2. A curvature within DBL_EPSILON of zero gives
// DBL_MAX.
double RadiusOrLargest(double curvature) { return std::fabs(curvature) > DBL_EPSILON ? 1.0 / curvature : DBL_MAX; }

VyrMathVector Vector(const double v[3]) { return VyrMathVector(v[0], v[1], v[2]); }

// The unit normal n turned by the frame (nine doubles, the matrix by rows). The matrix itself is
// applied, as the placement moves the tessellation and as the normals of tessellated bodies are
// turned: its transpose would turn a rotated part's normals the other way.
void FramedNormal(const VyrMathVector& n, const double* frame, float* normal)
{
  for (int j = 0; j < 3; ++j)
    normal[j] =
        static_cast<float>(frame[3 * j] * n.GetX() + frame[3 * j + 1] * n.GetY() + frame[3 * j + 2] * n.GetZ());
}
}  // namespace

// On success the caller owns both arrays and releases them with std::free. Nodes whose evaluation
// fails are skipped, so count can be below the number of nodes and entry i need not belong to node
// i.
HRESULT VyrQelTopFace::GetPrincipalRadii(VyrSurface* surface, unsigned char exact, int& count, double*& minRadii,
                                         double*& maxRadii) const
{
  count = 0;
  minRadii = maxRadii = nullptr;
  if ((exact && !surface) || !_TessFace || _TessFace->GetNumberOfNodes() < 1)
    return VYR_FAIL("the exact surface is missing, or the face has no tessellated face or no nodes");
  const int n = _TessFace->GetNumberOfNodes();
  std::vector<double> smaller;
  std::vector<double> larger;
  smaller.reserve(static_cast<std::size_t>(n));
  larger.reserve(static_cast<std::size_t>(n));
  const VyrQelTessNode* nodes = _TessFace->GetNodes();
  for (int i = 0; i < n; ++i)
  {
    double k1 = nodes[i].curvature;
    double k2 = k1;
    if (exact)
    {
      VyrMathVector d1;
      VyrMathVector d2;
      const VyrSurParam parameter(nodes[i].uv[0], nodes[i].uv[1], surface);
      if (FAILED(VyrQelMath::ComputePrincipalCurvatures(surface, parameter, k1, k2, d1, d2)))
        continue;
      // The larger curvature has the smaller radius, so it must be in k1. With k1 = 0.1 and k2 =
      // -0.5 the swap puts -2 in smaller and 10 in larger.
      if (std::fabs(k1) < std::fabs(k2))
        std::swap(k1, k2);
    }
    smaller.push_back(RadiusOrLargest(k1));
    larger.push_back(RadiusOrLargest(k2));
  }
  if (FAILED(VyrHandOut(smaller, minRadii)) || FAILED(VyrHandOut(larger, maxRadii)))
  {
    std::free(minRadii);
    minRadii = maxRadii = nullptr;
    return E_OUTOFMEMORY;
  }
  count = static_cast<int>(smaller.size());
  return S_OK;
}

// Sizes are compared by magnitude but returned with their sign: smaller radii of -2, 5 and 3 give
// a minimum of -2, a maximum of 5 and a mean of 10/3. If no node could be evaluated, the results
// stay at zero with S_OK.
HRESULT VyrQelTopFace::ComputeRadii(double& minRadius, double& maxRadius, double* meanRadius) const
{
  minRadius = maxRadius = 0.0;
  if (meanRadius)
    *meanRadius = 0.0;
  VyrFace* cadFace = GetVyrFace();
  if (!cadFace)
    return VYR_FAIL("the face has no CAD face");
  const bool exact = VyrPvqTopTools::IsAWdnExactTopology(cadFace);
  VyrSurface* surface = nullptr;
  if (!exact)
  {
    if (!_FirstContour)
    {
      // S_FALSE still passes SUCCEEDED, so callers testing that way receive the flat radius; the
      // mean stays zero.
      minRadius = maxRadius = kFlatRadius;
      return S_FALSE;
    }
  }
  else
  {
    surface = cadFace->GetSurface();
    if (!surface)
      return VYR_FAIL("the CAD face has no surface");
    if (surface->IsPlane())
    {
      minRadius = maxRadius = DBL_MAX;
      return S_OK;
    }
  }
  int count = 0;
  double* smaller = nullptr;
  double* larger = nullptr;
  const HRESULT got = GetPrincipalRadii(surface, exact ? 1 : 0, count, smaller, larger);
  if (FAILED(got))
    return got;
  std::free(larger);
  if (count > 0)
  {
    minRadius = maxRadius = smaller[0];
    double sum = std::fabs(smaller[0]);
    for (int i = 1; i < count; ++i)
    {
      const double r = smaller[i];
      if (std::fabs(minRadius) > std::fabs(r))
        minRadius = r;
      if (std::fabs(r) > std::fabs(maxRadius))
        maxRadius = r;
      sum += std::fabs(r);
    }
    if (meanRadius)
      *meanRadius = sum / count;
  }
  std::free(smaller);
  return S_OK;
}

HRESULT VyrQelTopFace::EvaluateCurvatures(const VyrSurface* surface, const short& orientation,
                                          const VyrSurParam& parameter, double* const frame, double* const direction,
                                          float* const normal, float& radius1, float& radius2)
{
  radius1 = radius2 = kUnsetRadius;
  normal[0] = normal[1] = normal[2] = 0.0f;
  if (!surface)
    return E_FAIL;
  // A reversed face cancels an orientation of -1, and then nothing is flipped below.
  const short o = HasStatus(VyrQelTopFaceStatus::Reversed) ? static_cast<short>(-orientation) : orientation;

  VyrSurEvalLocal local;
  if (surface->IsPlane())
  {
    surface->Eval(parameter, VyrSurEvalCommand::EvalFirstDerivative, local);
    const VyrMathVector n = VyrMathVector(Vector(local.du)).Cross(Vector(local.dv));
    const double length = n.Norm();
    if (length > 0.0)
      FramedNormal(n * (1.0 / length), frame, normal);
  }
  else
  {
    surface->Eval(parameter, VyrSurEvalCommand::EvalSecondDerivative, local);
    const VyrMathVector su = Vector(local.du);
    const VyrMathVector sv = Vector(local.dv);
    const double e = su * su;
    const double f = su * sv;
    const double g = sv * sv;
    const double det = e * g - f * f;
    // det equals the squared length of su cross sv, so this test also keeps n.Norm() and the
    // divisions by det away from zero. Otherwise only a normal is sought and both radii end up
    // flat.
    if (det > kSingularForm)
    {
      VyrMathVector n = VyrMathVector(su).Cross(sv);
      n = n * (1.0 / n.Norm());
      FramedNormal(n, frame, normal);
      const double l = Vector(local.duu) * n;
      const double m = Vector(local.duv) * n;
      const double nn = Vector(local.dvv) * n;
      const auto radiusAlong = [&](const VyrMathVector& w, float& radius)
      {
        const double a = su * w;
        const double b = sv * w;
        // Solves for the tangent vector lambda * su + mu * sv that is the projection of w, so any
        // part of w along n drops out. The length of w cancels in first / second. With e = 4, f =
        // 0, g = 1, l = -0.4, a = 2 and b = 0, lambda is 0.5 and mu 0, giving 1 / -0.1 = -10.
        const double lambda = (a * g - b * f) / det;
        const double mu = (b * e - a * f) / det;
        const double second = l * lambda * lambda + 2.0 * m * lambda * mu + nn * mu * mu;
        const double first = e * lambda * lambda + 2.0 * f * lambda * mu + g * mu * mu;
        if (std::fabs(second) <= kFlatNormalForm)
          return;
        const double r = first / second;
        radius = static_cast<float>(std::fabs(r) > kLargestFloat ? kLargestFloat : r);
      };
      const VyrMathVector w = Vector(direction);
      radiusAlong(w, radius1);
      radiusAlong(VyrMathVector(w).Cross(n), radius2);
    }
    else
    {
      double raw[3];
      if (surface->EvalNormal(parameter, raw))
      {
        const VyrMathVector n = Vector(raw);
        const double length = n.Norm();
        if (length > 0.0)
          FramedNormal(n * (1.0 / length), frame, normal);
      }
    }
  }
  if (o == -1)
  {
    for (int j = 0; j < 3; ++j)
      normal[j] = -normal[j];
    radius1 = -radius1;
    radius2 = -radius2;
  }
  // Runs after the sign flip so that a flat direction is +1e10 for either orientation: an unset
  // 2e10 may have just become -2e10.
  for (float* radius : {&radius1, &radius2})
    if (std::fabs(*radius) >= kFlatRadius)
      *radius = static_cast<float>(kFlatRadius);
  return S_OK;
}
