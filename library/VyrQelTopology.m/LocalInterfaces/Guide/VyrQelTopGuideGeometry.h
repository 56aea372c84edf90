// Small geometric reads shared by the sources of the guide operator: points, tangents and normals
// along curves, reversed curves, one-solution projections, the release of projection solutions
// and the place of a cell in a chain. Lengths are model lengths.
#pragma once

#include "VyrEdge.h"
#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopProjectCurve.h"
#include "VyrResult.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <vector>

namespace VyrQelTopGuideGeometry
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kTangentWindow = 0.001;

inline VyrMathVector Vec(const double* xyz) { return {xyz[0], xyz[1], xyz[2]}; }

inline double LengthOf(const VyrQelTessCurve* curve) { return curve ? curve->GetLength(-1) : 0.0; }

inline VyrMathVector PointAt(const VyrQelTessCurve* curve, double s)
{
  double xyz[3];
  int segment = 0;
  curve->GetCoorOnTess(std::clamp(s, 0.0, LengthOf(curve)), segment, xyz);
  return Vec(xyz);
}

// The closest point of a curve to p, its abscissa and distance.
inline double Closest(const VyrQelTessCurve* curve, const VyrMathVector& p, VyrMathVector& foot, double& s)
{
  const double xyz[3] = {p[0], p[1], p[2]};
  double closest[3] = {0.0, 0.0, 0.0};
  double d = 0.0;
  s = 0.0;
  curve->ClosestPoint(xyz, closest, s, d);
  foot = Vec(closest);
  return d;
}

inline VyrMathVector Tangent(const VyrQelTessCurve* curve, double s, double window)
{
  double t[3] = {0.0, 0.0, 0.0};
  if (FAILED(curve->GetTangent(std::clamp(s, 0.0, LengthOf(curve)), t, window, 0)))
    return {0.0, 0.0, 0.0};
  return Vec(t);
}

// The support's normal at p (zero when p cannot be located).
inline VyrMathVector NormalAt(VyrQelTessSupport* support, const VyrMathVector& p, VyrQel2DPointOnSupport* located = nullptr)
{
  const double xyz[3] = {p[0], p[1], p[2]};
  VyrQel2DPointOnSupport point(support, xyz);
  double normal[3] = {0.0, 0.0, 0.0};
  if (FAILED(point.LocateOnSupport(nullptr, 0)) || FAILED(point.EvalDirection(normal)))
    return {0.0, 0.0, 0.0};
  if (located)
    *located = point;
  return Vec(normal);
}

inline VyrMathVector Unit(const VyrMathVector& v)
{
  const double n = v.Norm();
  return n > DBL_EPSILON ? v / n : VyrMathVector(0.0, 0.0, 0.0);
}

// A curve run the other way: a composite of one part.
inline VyrQelTessCurve* Reversed(VyrQelTessCurve* curve)
{
  if (!curve)
    return nullptr;
  const int backwards = -1;
  return new VyrQelTessCurve(1, &curve, &backwards);
}

inline void ReleaseCurve(VyrQelTessCurve*& curve)
{
  if (curve)
    curve->Release();
  curve = nullptr;
}

inline void ReleaseSolutions(VyrQelArrayOfPtr& solutions)
{
  for (VyrQelArrayOfPtr* solution : VyrTyped<VyrQelArrayOfPtr>(solutions))
    if (solution)
    {
      for (VyrQelTessCurve* curve : VyrTyped<VyrQelTessCurve>(*solution))
        if (curve)
          curve->Release();
      delete solution;
    }
  solutions.RemoveAll();
}

// The single curve of solution index (1-based) of a projection, with a reference for the caller.
inline VyrQelTessCurve* SingleCurve(const VyrQelArrayOfPtr& solutions, int index)
{
  if (index < 1 || index > solutions.Size())
    return nullptr;
  auto* solution = static_cast<VyrQelArrayOfPtr*>(solutions[index]);
  if (!solution || solution->Size() != 1 || !(*solution)[1])
    return nullptr;
  auto* curve = static_cast<VyrQelTessCurve*>((*solution)[1]);
  curve->AddRef();
  return curve;
}

// A projection on a support in projection mode mode, one solution per solutions asked.
inline VyrQelTessCurve* ProjectOnce(VyrQelTessSupport* support, VyrQelTessCurve* curve, double tolerance, int mode)
{
  VyrQelArrayOfPtr solutions;
  VyrQelTopProjectCurve::Project(support, nullptr, nullptr, curve, tolerance, 0, solutions, 1, mode);
  VyrQelTessCurve* single = SingleCurve(solutions, 1);
  ReleaseSolutions(solutions);
  return single;
}

// The index (0-based) of a cell in a chain, the last match counting; -1 when absent.
inline int IndexOf(const VyrEdge* cell, int count, VyrEdge* const* cells)
{
  int index = -1;
  for (int k = 0; k < count && cells; ++k)
    if (cells[k] == cell)
      index = k;
  return index;
}
// The meshed support's own curve of a CAD edge, with a point inserted in the middle of each segment:
// only for an edge that the topology stands on (an owner on the support), and with two points or
// more; null otherwise.
inline VyrQelTessCurve* DensifiedSupportCurve(VyrQelTessSupport* support, VyrEdge* edge)
{
  VyrQelTessCurve* own = support->GetOwner(edge) ? support->GetTessCurve(edge) : nullptr;
  const int n = own ? own->GetNumberOfPoints() : 0;
  if (n < 2)
    return nullptr;
  std::vector<double> xyz(static_cast<std::size_t>(3 * (2 * n - 1)));
  for (int i = 0; i < n; ++i)
  {
    own->GetCoordinatesAt(i, &xyz[static_cast<std::size_t>(6 * i)]);
    if (i + 1 < n)
    {
      double next[3];
      own->GetCoordinatesAt(i + 1, next);
      for (int k = 0; k < 3; ++k)
        xyz[static_cast<std::size_t>(6 * i + 3 + k)] = 0.5 * (xyz[static_cast<std::size_t>(6 * i + k)] + next[k]);
    }
  }
  return new VyrQelTessCurve(2 * n - 1, xyz.data(), 1, edge);
}
}  // namespace VyrQelTopGuideGeometry
