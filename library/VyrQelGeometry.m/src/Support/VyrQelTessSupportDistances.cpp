// Distances from points to CAD vertices, the box of the support and the genus of a set of faces.
#include "VyrQelTessSupport.h"

#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMathTransformation.h"
#include "VyrQelPath.h"
#include "VyrQelUV.h"
#include "VyrSurLimits.h"
#include "VyrSurParam.h"
#include "VyrSurface.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessTriangle.h"
#include "VyrVertex.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kFar = 1e50;
}  // namespace

HRESULT VyrQelTessSupport::DistancePointVertex(const VyrMathPoint& point, VyrVertex* vertex, VyrQelPath* path,
                                               double closest[3], double& distance) const
{
  distance = kLargest;
  if (!vertex || !closest)
    return E_INVALIDARG;
  closest[0] = closest[1] = closest[2] = 0.0;
  double xyz[3];
  if (!vertex->GetPoint(xyz))
    return E_FAIL;
  // Into the global frame by the path's placement, or by the support's own.
  const VyrMathTransformation* placement = path ? &path->GetTransformation() : _transformation;
  double global[3] = {xyz[0], xyz[1], xyz[2]};
  if (placement)
    placement->ApplyToPoint(xyz, global);
  for (int k = 0; k < 3; ++k)
    closest[k] = global[k];
  distance = (VyrMathVector(global) - VyrMathVector(point[0], point[1], point[2])).Norm();
  return S_OK;
}

HRESULT VyrQelTessSupport::DistancePointSurface(const VyrMathPoint& point, VyrSurface* surface, double closest[3],
                                                double& distance, double*, VyrSurParam* initial,
                                                VyrSurLimits* limits, VyrQelUV* parameters) const
{
  distance = kLargest;
  if (!surface || !closest)
    return E_INVALIDARG;
  closest[0] = closest[1] = closest[2] = 0.0;
  // Into the body's frame by the support's inverse transformation.
  const double global[3] = {point[0], point[1], point[2]};
  double local[3] = {global[0], global[1], global[2]};
  if (_inverse)
    _inverse->ApplyToPoint(global, local);
  // The modeller's point-surface minimum distance: the closest surface point, kept within the limits.
  VyrSurParam parameter = initial ? *initial : VyrSurParam(0.0, 0.0, surface);
  surface->GetParam(local, parameter);
  double u = parameter.GetU();
  double v = parameter.GetV();
  if (limits && !limits->IsEmpty() && !limits->Contains(u, v))
  {
    double uLow = 0.0;
    double vLow = 0.0;
    double uHigh = 0.0;
    double vHigh = 0.0;
    limits->GetExtremities(uLow, vLow, uHigh, vHigh);
    u = std::clamp(u, uLow, uHigh);
    v = std::clamp(v, vLow, vHigh);
  }
  double onSurface[3];
  surface->EvalPoint(VyrSurParam(u, v, surface), onSurface);
  double placed[3] = {onSurface[0], onSurface[1], onSurface[2]};
  if (_transformation)
    _transformation->ApplyToPoint(onSurface, placed);
  for (int k = 0; k < 3; ++k)
    closest[k] = placed[k];
  distance = (VyrMathVector(placed) - VyrMathVector(global)).Norm();
  if (parameters)
    *parameters = {u, v};
  return S_OK;
}

VyrMathBox VyrQelTessSupport::Get3DBoundingBox(short onlyCurrent) const
{
  double low[3] = {kFar, kFar, kFar};
  double high[3] = {-kFar, -kFar, -kFar};
  auto extend = [&low, &high](const float* xyz) {
    for (int k = 0; k < 3; ++k)
    {
      low[k] = std::min(low[k], static_cast<double>(xyz[k]));
      high[k] = std::max(high[k], static_cast<double>(xyz[k]));
    }
  };
  bool anyFace = false;
  for (int f = 0; f < _numberOfFaces; ++f)
  {
    const VyrQelTessFace* face = _faces[f];
    if (!face)
      continue;
    anyFace = true;
    if (onlyCurrent && !face->IsActive())
      continue;
    for (int k = 0; k < face->GetNumberOfNodes(); ++k)
      extend(face->GetNodes()[k].xyz);
  }
  if (!anyFace)
    for (int c = 0; c < _numberOfCurves; ++c)
    {
      const VyrQelTessCurve* curve = _curves[c];
      if (!curve || !curve->GetCoordinates())
        continue;
      for (int i = 0; i < curve->GetNumberOfPoints(); ++i)
        extend(curve->GetCoordinates() + 3 * i);
    }
  // An inverted box (nothing met) stays as it is: the caller sees it empty.
  VyrMathBox box;
  box.SetExtremities(low[0], high[0], low[1], high[1], low[2], high[2]);
  return box;
}

int VyrQelTessSupport::GetGenus(int count, VyrQelTessFace** faces) const
{
  if (!faces || count == 0)
    return -1;
  std::unordered_map<int, int> nodes;  // node number -> boundary edges through it
  std::map<std::pair<int, int>, int> edges;  // ordered by numbers: the result is the same every run
  long long triangles = 0;
  for (int f = 0; f < count; ++f)
  {
    const VyrQelTessFace* face = faces[f];
    if (!face || !face->IsActive() || face->GetNumberOfTriangles() == 0)
      continue;
    const VyrQelTessTriangle* list = face->GetTriangles();
    for (int t = 0; t < face->GetNumberOfTriangles(); ++t)
    {
      const VyrQelTessTriangle& triangle = list[t];
      if (!triangle.nodes[0] || !triangle.nodes[1] || !triangle.nodes[2])
        continue;
      ++triangles;
      for (int i = 0; i < 3; ++i)
      {
        const int a = triangle.nodes[i]->number;
        const int b = triangle.nodes[(i + 1) % 3]->number;
        nodes.emplace(a, 0);
        ++edges[{std::min(a, b), std::max(a, b)}];
      }
    }
  }
  const long long euler = triangles - static_cast<long long>(edges.size()) + static_cast<long long>(nodes.size());

  // Boundary loops: boundary edges joined through nodes that carry at most two of them.
  std::vector<std::pair<int, int>> boundary;
  for (const auto& [edge, sides] : edges)
    if (sides == 1)
      boundary.push_back(edge);
  std::unordered_map<int, std::vector<int>> edgesAt;
  for (int e = 0; e < static_cast<int>(boundary.size()); ++e)
  {
    edgesAt[boundary[static_cast<std::size_t>(e)].first].push_back(e);
    edgesAt[boundary[static_cast<std::size_t>(e)].second].push_back(e);
  }
  int loops = 0;
  std::vector<char> visited(boundary.size(), 0);
  for (std::size_t start = 0; start < boundary.size(); ++start)
  {
    if (visited[start])
      continue;
    ++loops;
    std::vector<std::size_t> stack{start};
    visited[start] = 1;
    while (!stack.empty())
    {
      const std::size_t e = stack.back();
      stack.pop_back();
      for (int end : {boundary[e].first, boundary[e].second})
      {
        const std::vector<int>& around = edgesAt[end];
        if (around.size() > 2)
          continue;
        for (int other : around)
          if (!visited[static_cast<std::size_t>(other)])
          {
            visited[static_cast<std::size_t>(other)] = 1;
            stack.push_back(static_cast<std::size_t>(other));
          }
      }
    }
  }
  return static_cast<int>((2 - loops - euler) / 2);
}
