// The flat faces that the dart tests cut, on the plate's support: a lens of two corners whose top
// side peaks at its middle and whose bottom is a half circle, and a hexagon of four corners whose top
// and bottom sides peak. Each edge is a polyline with a point every millimetre.
#pragma once

#include "VyrQelTessCurve.h"
#include "VyrTestPartitionLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
using Xy = std::array<double, 2>;

// The corners of a face in loop order (counterclockwise) and, for each edge from corner k to corner
// k + 1, the points it passes through; with the largest mesh size that suits it.
struct DartShape
{
  std::vector<Xy> corners;
  std::vector<std::vector<Xy>> through;
  double maxSize = 0.0;
};

// One face of the studio bounded by edges between its vertices; each edge is a polyline through its
// waypoints with a point every millimetre.
struct Layout : VyrTestPartitionLayout
{
  Layout(const std::vector<Xy>& corners, const std::vector<std::vector<Xy>>& through, bool withNodes)
  {
    Build(corners, through, withNodes);
  }
  Layout(const DartShape& shape, bool withNodes) : Layout(shape.corners, shape.through, withNodes) {}
  // On a studio of the test's making, standing for `on`.
  Layout(const DartShape& shape, bool withNodes, VyrQelStudioBase* made, VyrBaseUnknown* on)
      : VyrTestPartitionLayout(made, on)
  {
    Build(shape.corners, shape.through, withNodes);
  }

private:
  void Build(const std::vector<Xy>& corners, const std::vector<std::vector<Xy>>& through, bool withNodes)
  {
    for (const Xy& p : corners)
      Vertex(p, withNodes);
    const std::size_t n = corners.size();
    for (std::size_t k = 0; k < n; ++k)
    {
      std::vector<Xy> waypoints = {corners[k]};
      waypoints.insert(waypoints.end(), through[k].begin(), through[k].end());
      waypoints.push_back(corners[(k + 1) % n]);
      std::vector<double> xyz;
      for (std::size_t w = 0; w + 1 < waypoints.size(); ++w)
      {
        const Xy a = waypoints[w];
        const Xy b = waypoints[w + 1];
        const int steps = std::max(1, static_cast<int>(std::lround(std::hypot(b[0] - a[0], b[1] - a[1]))));
        for (int s = w == 0 ? 0 : 1; s <= steps; ++s)
          xyz.insert(xyz.end(), {a[0] + (b[0] - a[0]) * s / steps, a[1] + (b[1] - a[1]) * s / steps, 0.0});
      }
      Edge(k, (k + 1) % n, new VyrQelTessCurve(static_cast<int>(xyz.size() / 3), xyz.data(), 1, nullptr));
    }
    Face();
  }
};

// The lower half of the circle of radius 10 about (50, 30), from (40, 30) to (60, 30), a point every
// 0.05 radian.
inline std::vector<Xy> LowerHalfCircle()
{
  std::vector<Xy> points;
  constexpr int kPoints = 63;
  for (int k = 1; k < kPoints; ++k)
  {
    const double angle = std::acos(-1.0) * (1.0 + static_cast<double>(k) / kPoints);
    points.push_back({50.0 + 10.0 * std::cos(angle), 30.0 + 10.0 * std::sin(angle)});
  }
  return points;
}

// The lens: corners (60, 30) and (40, 30), its top side peaking at `peak`, its bottom the half
// circle (smooth: no corner is added on it). Sizes up to 12.
inline DartShape LensShape(Xy peak = {50, 35})
{
  return {{{60, 30}, {40, 30}}, {{peak}, LowerHalfCircle()}, 12.0};
}

// The hexagon: top corners (65, 40) and (35, 40) below a peak at (50, 50), bottom corners (35, 20)
// and (65, 20) above a peak at (50, 10); its lateral sides 20 long. Sizes up to 10.
inline DartShape HexagonShape()
{
  return {{{65, 40}, {35, 40}, {35, 20}, {65, 20}}, {{{50, 50}}, {}, {{50, 10}}, {}}, 10.0};
}
}  // namespace
