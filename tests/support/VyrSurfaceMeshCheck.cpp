#include "VyrSurfaceMeshCheck.h"

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrIPvqDistancePointBody.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelElement.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

Point Minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point Cross(const Point& a, const Point& b)
{
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Norm(const Point& a) { return std::sqrt(Dot(a, a)); }
Point Unit(const Point& a)
{
  const double length = std::max(Norm(a), 1e-300);
  return {a[0] / length, a[1] / length, a[2] / length};
}

Point At(const VyrQelNode* node)
{
  const double* xyz = node->GetCoordinates();
  return {xyz[0], xyz[1], xyz[2]};
}

// The corners of a shell element: the first three or four of its nodes (a quadratic element lists
// its middle nodes after them).
int Corners(const VyrQelElement& element)
{
  const int nodes = element.GetNumberOfNodes();
  return nodes == 6 ? 3 : nodes == 8 || nodes == 9 ? 4 : nodes;
}

// Whether some corner's normal turns away from the element's normal: the smallest cosine between
// them is not positive.
bool Broken(const std::vector<Point>& corners)
{
  const std::size_t n = corners.size();
  Point sum{0, 0, 0};
  std::vector<Point> normals;
  for (std::size_t i = 0; i < n; ++i)
  {
    const Point ahead = Minus(corners[(i + 1) % n], corners[i]);
    const Point behind = Minus(corners[(i + n - 1) % n], corners[i]);
    const Point cross = Cross(ahead, behind);
    for (int k = 0; k < 3; ++k)
      sum[k] += cross[k];
    normals.push_back(Cross(Unit(ahead), Unit(behind)));
  }
  const Point reference = Unit(sum);
  double smallest = 1.0;
  for (const Point& normal : normals)
    smallest = std::min(smallest, Dot(normal, reference));
  return !(smallest > 1e-6);
}

// Area of a polygon: the triangles from its first corner.
double Area(const std::vector<Point>& corners)
{
  double area = 0.0;
  for (std::size_t i = 1; i + 1 < corners.size(); ++i)
    area += 0.5 * Norm(Cross(Minus(corners[i], corners[0]), Minus(corners[i + 1], corners[0])));
  return area;
}

// Whether a point lies within the distance of the cells.
bool Near(const VyrListPtrVyrCell& cells, const Point& point, double distance)
{
  if (cells.Size() == 0)
    return false;
  VyrIPvqDistancePointBody search(cells, distance);
  return search.Run(point.data()) && search.GetDistance() <= distance;
}
}  // namespace

VyrSurfaceReport VyrCheckSurfaceMesh(VyrIQelMeshPart* part, VyrBody* body, double onBody, double onBorder)
{
  VyrSurfaceReport report;
  VyrListPtrVyrCell faces;
  VyrListPtrVyrCell edges;
  VyrListPtrVyrCell freeEdges;
  if (body)
  {
    body->GetAllCells(faces, 2);
    body->GetAllCells(edges, 1);
  }
  for (int i = 1; i <= edges.Size(); ++i)
  {
    VyrListPtrVyrCell incident;
    edges[i]->GetIncidentCells(2, incident);
    if (incident.Size() == 1)
      freeEdges.Append(edges[i]);
  }

  // Each side by its two nodes in increasing order: how many elements use it, and the sum of the
  // senses they run it (+1 from the smaller node, -1 from the larger).
  std::map<std::pair<const VyrQelNode*, const VyrQelNode*>, std::pair<int, int>> sides;
  std::set<const VyrQelNode*> nodes;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    if (!element)
      continue;
    const int count = Corners(*element);
    if (count < 3)
      continue;
    ++report.elements;
    report.quadrangles += count == 4 ? 1 : 0;
    std::vector<Point> corners;
    for (int i = 0; i < count; ++i)
    {
      const VyrQelNode* a = element->GetNode(i);
      const VyrQelNode* b = element->GetNode((i + 1) % count);
      corners.push_back(At(a));
      nodes.insert(a);
      auto& side = sides[a < b ? std::pair{a, b} : std::pair{b, a}];
      ++side.first;
      side.second += a < b ? 1 : -1;
    }
    report.broken += Broken(corners) ? 1 : 0;
    report.area += Area(corners);
  }
  for (const auto& [ends, use] : sides)
  {
    if (use.first > 2)
      ++report.overusedSides;
    else if (use.first == 2 && use.second != 0)
      ++report.flippedSides;
    else if (use.first == 1)
    {
      const Point a = At(ends.first);
      const Point b = At(ends.second);
      report.borderLength += Norm(Minus(b, a));
      const Point middle = {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
      if (!Near(freeEdges, middle, onBorder))
        ++report.borderSidesOffTheBody;
    }
  }
  for (const VyrQelNode* node : nodes)
    if (!Near(faces, At(node), onBody))
      ++report.nodesOffTheBody;
  return report;
}
