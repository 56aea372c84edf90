// Tessellated curves built on the support from another curve: on one tess face refined from the CAD
// edge, located on the support, offset on it; and points placed at an abscissa of a curve.
#include "VyrQelTessCurve.h"

#include "VyrCrvLimits.h"
#include "VyrCrvParam.h"
#include "VyrCurve.h"
#include "VyrEdge.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelTessCurveByFaceNodesData.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTraceServices.h"
#include "VyrVertex.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Builds tessellated curves from another curve by putting its points on a support and recording
// the triangle found for each, and places a point at an abscissa of a curve. The constructors
// check their arguments, fill the coordinates and, where there is a support, a parallel array of
// triangles, then end with ComputeLengths, which has to see the final coordinates. Two of them
// move the caller's point along the curve as a working tool, so its former position is lost.
// LocatePoint uses the recorded triangles, or the nodes of face definitions, to start its search.
constexpr const char* kSource = "VyrQelGeometry.m\\src\\VyrQelTessCurve";

HRESULT LogError(int line, const char* text)
{
  return VyrQelTraceServices::QelLogError(kSource, line, text, E_FAIL);
}
}  // namespace

VyrQelTessCurve::VyrQelTessCurve(VyrQelTessCurve* curve, VyrQelTessFace* face, VyrEdge* edge)
  : _kind(FreeCoordinates)
{
  if (!curve)
  {
    LogError(__LINE__, "\"Invalid Curve\"");
    return;
  }
  if (!face)
  {
    LogError(__LINE__, "\"Invalid TessFace\"");
    return;
  }
  if (!edge)
  {
    LogError(__LINE__, "\"Invalid VyrEdge\"");
    return;
  }
  const int m = curve->GetNumberOfPoints();
  if (m < 2)
  {
    LogError(__LINE__, "\"Invalid number of points\"");
    return;
  }
  _edge = edge;
  _edge->AddRef();
  VyrQelTessSupport* support = face->GetSupport();
  _kind = support ? OnTriangles : FreeCoordinates;
  const VyrMathTransformation* placement = support ? support->GetTransformation() : nullptr;
  short sense = 1;
  const VyrCurve* geometry = edge->GetCurve(&sense);
  // Every segment is cut into four on the edge's own curve when the support can place it.
  const bool refined = geometry && support && placement;
  // Neighbouring segments share a node: m = 5 points make 4 segments, 16 parts and n = 17 points.
  // The input curve then gives just its point count, since the positions are evaluated evenly in
  // the edge's parameter.
  const int n = refined ? 4 * m - 3 : m;
  _numberOfPoints = n;
  _coordinates = new float[static_cast<std::size_t>(4 * n)]();
  VyrQelTessTriangle** triangles = _kind == OnTriangles ? new VyrQelTessTriangle*[static_cast<std::size_t>(n)]() : nullptr;
  if (refined)
  {
    VyrCrvParam first;
    VyrCrvParam last;
    edge->GetVertex(0, &first);
    edge->GetVertex(1, &last);
    // A sense of zero or less swaps the ends, so the samples run from the parameter of vertex 1 to
    // that of vertex 0.
    if (sense <= 0)
      std::swap(first, last);
    double t = 0.0;
    for (int k = 0; k < n; ++k)
    {
      VyrCrvParam parameter = first;
      parameter.SetParam(first.GetParam() + t * (last.GetParam() - first.GetParam()));
      VyrMathPoint point;
      geometry->EvalPoint(parameter, point);
      double local[3];
      point.GetCoord(local);
      double global[3];
      // The evaluated point passes through the support's transformation before it is stored, which
      // is why a support without one falls back to the copied coordinates.
      placement->ApplyToPoint(local, global);
      for (int c = 0; c < 3; ++c)
        _coordinates[3 * k + c] = static_cast<float>(global[c]);
      // Rounding in the repeated sum could carry t past 1, and the sample past the end of the
      // edge, hence the cap.
      t = std::min(1.0, t + 1.0 / (n - 1));
    }
  }
  else
    std::memcpy(_coordinates, curve->GetCoordinates(), sizeof(float) * static_cast<std::size_t>(3 * m));
  if (triangles)
  {
    VyrQelTessCoordinates location{0.0, 0.0, nullptr};
    for (int k = 0; k < n; ++k)
    {
      const double p[3] = {_coordinates[3 * k], _coordinates[3 * k + 1], _coordinates[3 * k + 2]};
      // Starts as the input point, so a call that writes no position leaves the stored one
      // unchanged.
      double located[3] = {p[0], p[1], p[2]};
      support->GetLocalCoordinates(p, &location, face, 0, located, 0);
      for (int c = 0; c < 3; ++c)
        _coordinates[3 * k + c] = static_cast<float>(located[c]);
      triangles[k] = location.triangle;
    }
    _supportData = triangles;
  }
  ComputeLengths();
}

// Takes the points of the curve one by one through the caller's point: set, locate, read back. The
// stored coordinates are those after the location, and match the triangle stored with them.
VyrQelTessCurve::VyrQelTessCurve(VyrQel2DPointOnSupport* point, VyrQelTessCurve* curve) : _kind(OnTriangles)
{
  if (!curve)
  {
    LogError(__LINE__, "\"Invalid Curve\"");
    return;
  }
  if (!point)
  {
    LogError(__LINE__, "\"Invalid Point\"");
    return;
  }
  const int n = curve->GetNumberOfPoints();
  if (n < 2)
  {
    LogError(__LINE__, "\"Invalid number of Points\"");
    return;
  }
  _numberOfPoints = n;
  _coordinates = new float[static_cast<std::size_t>(4 * n)]();
  auto** triangles = new VyrQelTessTriangle*[static_cast<std::size_t>(n)]();
  for (int i = 0; i < n; ++i)
  {
    double xyz[3];
    curve->GetCoordinatesAt(i, xyz);
    point->SetCoordinates(xyz);
    point->LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr), 0, 1, nullptr);
    point->GetCoordinates(xyz);
    for (int c = 0; c < 3; ++c)
      _coordinates[3 * i + c] = static_cast<float>(xyz[c]);
    triangles[i] = point->GetTessTriangle();
  }
  _supportData = triangles;
  _closed = curve->_closed;
  ComputeLengths();
}

// Offsets the curve by walking it: each sample is located, the support's direction there is
// crossed with the curve's tangent, and the point is displaced that way. The abscissa s has to
// keep pace with the samples, as the tangent is read at s while the position comes from points.
VyrQelTessCurve::VyrQelTessCurve(VyrQel2DPointOnSupport* point, VyrQelTessCurve* curve, int side, double offset)
  : _kind(OnTriangles)
{
  if (!curve)
  {
    LogError(__LINE__, "\"Invalid Curve\"");
    return;
  }
  if (!point)
  {
    LogError(__LINE__, "\"Invalid Point\"");
    return;
  }
  double* compacted = nullptr;
  const int m = curve->GetCompactedCoordinates(compacted, nullptr);
  const std::unique_ptr<double[]> own(compacted);
  if (m < 2)
  {
    LogError(__LINE__, "\"Invalid number of Points\"");
    return;
  }
  auto q = [&](int i) { return VyrMathVector(compacted + 3 * i); };
  // Each node with two near copies beside it, so that the offset keeps the corners.
  std::vector<VyrMathVector> points;
  // The two ends give two points each and the inner nodes three, 3m - 2 in all: m = 3 gives 7, the
  // fourth being the corner itself.
  points.push_back(q(0));
  points.push_back(0.99 * q(0) + 0.01 * q(1));
  for (int i = 1; i + 1 < m; ++i)
  {
    points.push_back(0.99 * q(i) + 0.01 * q(i - 1));
    points.push_back(q(i));
    points.push_back(0.99 * q(i) + 0.01 * q(i + 1));
  }
  points.push_back(0.99 * q(m - 1) + 0.01 * q(m - 2));
  points.push_back(q(m - 1));
  const int n = static_cast<int>(points.size());
  _numberOfPoints = n;
  _coordinates = new float[static_cast<std::size_t>(4 * n)]();
  auto** triangles = new VyrQelTessTriangle*[static_cast<std::size_t>(n)]();
  double s = 0.0;
  for (int k = 0; k < n; ++k)
  {
    point->SetCoordinates(points[static_cast<std::size_t>(k)].Data());
    point->LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr), 0, 1, nullptr);
    double tangent[3] = {0.0, 0.0, 0.0};
    curve->GetTangent(s, tangent, 0.001, 0);
    // The advance comes after the tangent is read, so s was still the length up to sample k there.
    // The last sample has no successor to measure.
    if (k + 1 < n)
    {
      // In single precision, as the points are stored.
      float length2 = 0.0f;
      for (int c = 0; c < 3; ++c)
      {
        const float d = static_cast<float>(points[static_cast<std::size_t>(k + 1)][c]) -
                        static_cast<float>(points[static_cast<std::size_t>(k)][c]);
        length2 += d * d;
      }
      s += std::sqrt(length2);
    }
    double normal[3] = {0.0, 0.0, 0.0};
    point->EvalDirection(normal);
    // A normal (0, 0, 1) and a tangent (1, 0, 0) give the cross product (0, 1, 0); a negative side
    // turns it to (0, -1, 0), while a side of zero counts as positive.
    VyrMathVector direction = VyrMathVector(normal) ^ VyrMathVector(tangent);
    if (side < 0)
      direction = -direction;
    const double distance = (k == 1 || k == n - 2) ? 0.01 * offset : offset;
    point->Displace(direction.Data(), distance, nullptr, VyrQelPointOnSupport::Straight);
    double xyz[3];
    point->GetCoordinates(xyz);
    for (int c = 0; c < 3; ++c)
      _coordinates[3 * k + c] = static_cast<float>(xyz[c]);
    triangles[k] = point->GetTessTriangle();
  }
  _supportData = triangles;
  _closed = curve->_closed;
  ComputeLengths();
}

void VyrQelTessCurve::LocatePoint(VyrQel2DPointOnSupport* point, double s, VyrQelTessFace* face) const
{
  if (!point)
  {
    LogError(__LINE__, "\"Invalid NULL Point argument\"");
    return;
  }
  if (_numberOfPoints <= 0 || !_coordinates)
    return;
  int k = 0;
  double xyz[3];
  if (_numberOfPoints < 2)
    GetCoordinatesAt(0, xyz);
  else
    GetCoorOnTess(s, k, xyz);
  point->SetCoordinates(xyz);
  if (_kind == FreeCoordinates)
    return;
  if (_kind == OnTriangles)
  {
    VyrQelTessTriangle** triangles = GetTriangles();
    point->SetTessCoordinates({0.0, 0.0, triangles ? triangles[k] : nullptr});
    point->LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr), 0, 0, nullptr);
    return;
  }
  // A curve of CAD edge faces: the definition of the face asked, else the first one.
  const VyrQelTessCurveByFaceNodesData* definition = GetDefinition(0);
  if (face && definition && definition->face != face)
  {
    const VyrQelTessCurveByFaceNodesData* found = nullptr;
    for (int i = 0; i < GetNumberOfDefinition() && !found; ++i)
      if (GetDefinition(i)->face == face)
        found = GetDefinition(i);
    // A face that no definition holds gives the last definition; the first one serves when no face
    // is asked or when it already matches.
    definition = found ? found : GetDefinition(GetNumberOfDefinition() - 1);
  }
  if (!definition || !definition->face || k >= definition->count)
    return;
  const VyrQelTessCurveByFaceNodesData* second = GetNumberOfDefinition() > 1 ? GetDefinition(1) : nullptr;
  int position = 0;
  VyrQelTessTriangle* triangle = definition->face->FindTriangleFromNode(definition->nodes[k], position);
  if (triangle)
  {
    point->SetTessCoordinates({0.0, 0.0, triangle});
    // The triangle found at the node stays the seed even when its own face is inactive. The
    // location then runs on the face of definition 1 if that one is active, and is reset when
    // neither is.
    if (definition->face->IsActive())
      point->LocateOnSupport(definition->face, 0, 0, nullptr);
    else if (second && second->face && second->face->IsActive())
      point->LocateOnSupport(second->face, 0, 0, nullptr);
    else
      point->ResetLocation(static_cast<VyrQelTessSupport*>(nullptr));
    return;
  }
  // With no triangle at the node, the first active face that has triangles lends its first one as
  // the seed. When neither qualifies, the point keeps just the coordinates set above.
  for (const VyrQelTessCurveByFaceNodesData* candidate : {definition, second})
  {
    if (!candidate || !candidate->face || !candidate->face->IsActive() || candidate->face->GetNumberOfTriangles() == 0)
      continue;
    point->SetTessCoordinates({0.0, 0.0, candidate->face->GetTriangles()});
    point->LocateOnSupport(static_cast<VyrQelTessFace*>(nullptr), 0, 0, nullptr);
    return;
  }
}
