// Small shared pieces of the bead, half-bead and dart recognisers: abscissae on closed outlines,
// points of polylines, points on the support, node counts and the faces that a check works on.
#pragma once

#include "VyrMathVector.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopSkin.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace VyrQelTopBeadTools
{
constexpr double kTiny = 2.220446049250313e-16;  // below it a length or a product is taken as zero
// Beyond this a node or sample count stops growing: a tiny size would otherwise overflow it.
constexpr double kMaxCount = 1e5;

// Abscissae on a closed outline of the given perimeter.
struct Cyclic
{
  double perimeter;

  double Wrap(double s) const
  {
    if (s > perimeter)
      return s - perimeter;
    if (s < 0.0)
      return s + perimeter;
    return s;
  }
  double Separation(double a, double b) const
  {
    const double gap = std::fabs(a - b);
    return std::min(gap, perimeter - gap);
  }
};

inline VyrMathVector PointAt(const VyrQelTessCurve* curve, double s)
{
  int segment = 0;
  double xyz[3];
  curve->GetCoorOnTess(s, segment, xyz);
  return VyrMathVector(xyz);
}

inline double CurveLength(const VyrQelTessCurve* curve)
{
  return curve->GetNumberOfPoints() > 0 ? curve->GetLength(curve->GetNumberOfPoints() - 1) : 0.0;
}

inline double AbscissaOf(const VyrQelTessCurve* curve, const VyrMathVector& point)
{
  double closest[3];
  double s = 0.0;
  double distance = 0.0;
  curve->ClosestPoint(point.Data(), closest, s, distance);
  return s;
}

// The number of nodes that divide length at size (ComputeNumberOfNode), kept within kMaxCount.
inline int NodeCount(double length, double size)
{
  if (!(size > 0.0) || !(length >= 0.0))
    return -1;
  const double segments = std::min(kMaxCount, std::max(1.0, std::round(length / size)));
  return static_cast<int>(segments) - 1;
}

// A point on the support located near from (when given); its support normal in normal.
inline std::unique_ptr<VyrQel2DPointOnSupport> Located(VyrQelTessSupport* support, const VyrMathVector& at,
                                                      const VyrQel2DPointOnSupport* from)
{
  auto point = std::make_unique<VyrQel2DPointOnSupport>(support, at.Data());
  if (from)
    point->CopyLocation(from, 1);
  point->LocateOnSupport(nullptr, 0);
  return point;
}

inline VyrMathVector NormalAt(const VyrQel2DPointOnSupport* point)
{
  double normal[3] = {0.0, 0.0, 0.0};
  point->EvalDirection(normal);
  return VyrMathVector(normal);
}

inline VyrMathVector Coordinates(const VyrQelPointOnSupport* point)
{
  return VyrMathVector(point->GetCoordinates());
}

// Makes exactly the tessellated faces of the skin's faces active; answers their total area.
inline double ActivateSkinFaces(VyrQelTopManager* manager, const VyrQelTopSkin& skin)
{
  std::vector<VyrQelTessFace*> faces;
  double area = 0.0;
  for (int index = 0; index < skin.GetNbFaces(); ++index)
    if (const VyrQelTopFace* face = skin.GetFace(index))
    {
      area += face->GetArea();
      if (face->GetTessFace())
        faces.push_back(face->GetTessFace());
    }
  manager->ActivateAllTessFace(static_cast<int>(faces.size()), faces.data());
  return area;
}

// Releases a polyline on every way out.
struct CurveRef
{
  VyrQelTessCurve* curve = nullptr;
  CurveRef() = default;
  explicit CurveRef(VyrQelTessCurve* owned) : curve(owned) {}
  CurveRef(const CurveRef&) = delete;
  CurveRef& operator=(const CurveRef&) = delete;
  CurveRef(CurveRef&& other) noexcept : curve(other.curve) { other.curve = nullptr; }
  CurveRef& operator=(CurveRef&& other) noexcept
  {
    std::swap(curve, other.curve);
    return *this;
  }
  ~CurveRef()
  {
    if (curve)
      curve->Release();
  }
  VyrQelTessCurve* operator->() const { return curve; }
  VyrQelTessCurve* get() const { return curve; }
  explicit operator bool() const { return curve != nullptr; }
};

// The point at half the length of a polyline.
inline VyrMathVector Middle(const VyrQelTessCurve* curve) { return PointAt(curve, 0.5 * CurveLength(curve)); }
}  // namespace VyrQelTopBeadTools
