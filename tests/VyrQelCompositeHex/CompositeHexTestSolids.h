// Checks of the solids these tests make, by their own corners: every corner of a hexahedron or wedge
// must see its three edges turn the right way (a positive triple product), and no two distinct nodes
// of a partition may stand at one place.
#pragma once

#include "VyrIQelStPartition.h"
#include "VyrMathPoint.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStTypeOfObject.h"

#include <array>
#include <vector>

inline VyrMathPoint Position(const VyrQelStObject* node)
{
  return VyrMathPoint(static_cast<const VyrQelStNode*>(node)->GetCoordinates());
}

// The corners of a solid in its connectivity's order.
inline std::vector<VyrMathPoint> CornersOf(const VyrQelStObject* solid)
{
  VyrQelStListOfObjects nodes(8);
  solid->GetComposition(nodes);
  std::vector<VyrMathPoint> corners;
  for (const VyrQelStObject* node : nodes)
    corners.push_back(Position(node));
  return corners;
}

// The smallest triple product at a corner of the solid over the product of its edge lengths; negative
// or zero for a solid turned inside out or collapsed there, 1 for a right-angled corner.
inline double SmallestScaledJacobian(const VyrQelStObject* solid)
{
  // Each corner's three neighbours, in the turn that makes a sound corner positive.
  static const std::vector<std::array<int, 4>> kHexahedron = {{0, 1, 3, 4}, {1, 2, 0, 5}, {2, 3, 1, 6},
                                                              {3, 0, 2, 7}, {4, 7, 5, 0}, {5, 4, 6, 1},
                                                              {6, 5, 7, 2}, {7, 6, 4, 3}};
  static const std::vector<std::array<int, 4>> kWedge = {{0, 1, 2, 3}, {1, 2, 0, 4}, {2, 0, 1, 5},
                                                         {3, 5, 4, 0}, {4, 3, 5, 1}, {5, 4, 3, 2}};
  const std::vector<VyrMathPoint> corners = CornersOf(solid);
  if (corners.size() != 8 && corners.size() != 6)
    return -1.0;
  double smallest = 1.0;
  for (const auto& [at, a, b, c] : corners.size() == 8 ? kHexahedron : kWedge)
  {
    const VyrMathVector u = corners[a] - corners[at];
    const VyrMathVector v = corners[b] - corners[at];
    const VyrMathVector w = corners[c] - corners[at];
    const double lengths = u.Norm() * v.Norm() * w.Norm();
    smallest = std::min(smallest, lengths > 0.0 ? ((u ^ v) * w) / lengths : -1.0);
  }
  return smallest;
}

inline bool IsSoundSolid(const VyrQelStObject* solid) { return SmallestScaledJacobian(solid) > 0.0; }

inline double VolumeOf(const VyrQelStObject* solid)
{
  // Tetrahedra about the centre, on each face cut into triangles about the face's centre.
  static const std::vector<std::vector<int>> kHexahedron = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                            {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  static const std::vector<std::vector<int>> kWedge = {
      {0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}};
  const std::vector<VyrMathPoint> corners = CornersOf(solid);
  VyrMathVector sum;
  for (const VyrMathPoint& corner : corners)
    sum += corner.AsVector();
  const VyrMathPoint centre(sum / static_cast<double>(corners.size()));
  double volume = 0.0;
  for (const std::vector<int>& face : corners.size() == 8 ? kHexahedron : kWedge)
  {
    VyrMathVector middle;
    for (const int c : face)
      middle += corners[static_cast<std::size_t>(c)].AsVector();
    const VyrMathPoint m(middle / static_cast<double>(face.size()));
    for (std::size_t i = 0; i < face.size(); ++i)
    {
      const VyrMathPoint& p = corners[static_cast<std::size_t>(face[i])];
      const VyrMathPoint& q = corners[static_cast<std::size_t>(face[(i + 1) % face.size()])];
      volume += ((p - centre) ^ (q - centre)) * (m - centre) / 6.0;
    }
  }
  return volume;
}

inline bool NoTwoNodesAtOnePlace(const VyrIQelStPartition* partition, double tolerance = 1e-9)
{
  std::vector<VyrMathPoint> points;
  for (VyrQelStObject* node = partition->GetFirst(VyrQelStTypeNode); node; node = node->GetNext())
    points.push_back(Position(node));
  for (std::size_t i = 0; i < points.size(); ++i)
    for (std::size_t j = i + 1; j < points.size(); ++j)
      if (points[i].DistanceTo(points[j]) < tolerance)
        return false;
  return true;
}
