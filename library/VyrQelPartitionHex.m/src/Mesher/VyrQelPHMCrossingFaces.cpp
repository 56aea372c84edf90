#include "VyrQelPHMCrossingFaces.h"

#include "VyrIQelStPartition.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace
{
// Of the barycentric coordinates and of the sides' lengths: a touch, or a crossing that rounding makes
// of two sides meeting end to end, is no crossing.
constexpr double kInsideMargin = 1e-6;
constexpr double kParallelSine = 1e-6;    // a segment this close to the plane of a triangle lies along it
constexpr double kCoplanarSine = 1e-6;    // two triangles whose normals differ less lie in one plane...
constexpr double kCoplanarRatio = 1e-6;   // ...when their corners are this close to it, of their size

struct Triangle
{
  std::array<const VyrQelStNode*, 3> nodes{};
  std::array<VyrMathPoint, 3> points{};
  VyrQelStObject* element = nullptr;
  int order = 0;  // the element's rank in the search, so that pairs come out in the partitions' order
};

int SharedNodes(const Triangle& a, const Triangle& b)
{
  int shared = 0;
  for (const VyrQelStNode* node : a.nodes)
    shared += std::count(b.nodes.begin(), b.nodes.end(), node) > 0 ? 1 : 0;
  return shared;
}

bool Shares(const Triangle& t, const VyrQelStNode* node)
{
  return std::find(t.nodes.begin(), t.nodes.end(), node) != t.nodes.end();
}

VyrMathVector Normal(const Triangle& t)
{
  return (t.points[1] - t.points[0]) ^ (t.points[2] - t.points[0]);
}

double Size(const Triangle& t)
{
  return std::max({(t.points[1] - t.points[0]).Norm(), (t.points[2] - t.points[1]).Norm(),
                   (t.points[0] - t.points[2]).Norm()});
}

// Whether the segment pq passes through the inside of the triangle, away from its ends and sides.
bool Pierces(const VyrMathPoint& p, const VyrMathPoint& q, const Triangle& t)
{
  const VyrMathVector e1 = t.points[1] - t.points[0];
  const VyrMathVector e2 = t.points[2] - t.points[0];
  const VyrMathVector d = q - p;
  const VyrMathVector h = d ^ e2;
  const double det = e1 * h;
  if (std::abs(det) <= kParallelSine * e1.Norm() * e2.Norm() * d.Norm())
    return false;
  const VyrMathVector s = p - t.points[0];
  const double u = (s * h) / det;
  if (u < kInsideMargin || u > 1.0 - kInsideMargin)
    return false;
  const VyrMathVector k = s ^ e1;
  const double v = (d * k) / det;
  if (v < kInsideMargin || u + v > 1.0 - kInsideMargin)
    return false;
  const double along = (e2 * k) / det;
  return along > kInsideMargin && along < 1.0 - kInsideMargin;
}

// The two coordinates of a point in the plane that the normal's largest component leaves.
std::array<double, 2> Flat(const VyrMathPoint& p, int dropped)
{
  return {p[(dropped + 1) % 3], p[(dropped + 2) % 3]};
}

double Cross2(const std::array<double, 2>& o, const std::array<double, 2>& a, const std::array<double, 2>& b)
{
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Whether the two segments of the plane cross at a point inside both.
bool SegmentsCross(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c,
                   const std::array<double, 2>& d)
{
  const double denominator = Cross2({0.0, 0.0}, {b[0] - a[0], b[1] - a[1]}, {d[0] - c[0], d[1] - c[1]});
  const double scale = std::hypot(b[0] - a[0], b[1] - a[1]) * std::hypot(d[0] - c[0], d[1] - c[1]);
  if (std::abs(denominator) <= kParallelSine * scale)
    return false;
  const double s = Cross2({0.0, 0.0}, {c[0] - a[0], c[1] - a[1]}, {d[0] - c[0], d[1] - c[1]}) / denominator;
  const double t = Cross2({0.0, 0.0}, {c[0] - a[0], c[1] - a[1]}, {b[0] - a[0], b[1] - a[1]}) / denominator;
  return s > kInsideMargin && s < 1.0 - kInsideMargin && t > kInsideMargin && t < 1.0 - kInsideMargin;
}

// Whether the point lies strictly inside the triangle of the plane.
bool StrictlyInside(const std::array<double, 2>& p, const std::array<std::array<double, 2>, 3>& t)
{
  const double area = Cross2(t[0], t[1], t[2]);
  if (area == 0.0)
    return false;
  for (int i = 0; i < 3; ++i)
    if (Cross2(t[i], t[(i + 1) % 3], p) / area < kInsideMargin)
      return false;
  return true;
}

// Two triangles of one plane that overlap over an area: a side of one crosses a side of the other,
// or a corner of one that the other does not share lies inside the other.
bool OverlapInPlane(const Triangle& a, const Triangle& b, const VyrMathVector& normal)
{
  int dropped = 0;
  for (int i = 1; i < 3; ++i)
    if (std::abs(normal[i]) > std::abs(normal[dropped]))
      dropped = i;
  std::array<std::array<double, 2>, 3> fa{};
  std::array<std::array<double, 2>, 3> fb{};
  for (int i = 0; i < 3; ++i)
  {
    fa[i] = Flat(a.points[i], dropped);
    fb[i] = Flat(b.points[i], dropped);
  }
  // Sides that share an end meet there.
  auto meet = [&](int i, int j) {
    const VyrQelStNode* ends[2] = {a.nodes[i], a.nodes[(i + 1) % 3]};
    return ends[0] == b.nodes[j] || ends[0] == b.nodes[(j + 1) % 3] || ends[1] == b.nodes[j] ||
           ends[1] == b.nodes[(j + 1) % 3];
  };
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (!meet(i, j) && SegmentsCross(fa[i], fa[(i + 1) % 3], fb[j], fb[(j + 1) % 3]))
        return true;
  for (int i = 0; i < 3; ++i)
  {
    if (!Shares(b, a.nodes[i]) && StrictlyInside(fa[i], fb))
      return true;
    if (!Shares(a, b.nodes[i]) && StrictlyInside(fb[i], fa))
      return true;
  }
  return false;
}

bool Coplanar(const Triangle& a, const Triangle& b, const VyrMathVector& na, const VyrMathVector& nb)
{
  const double lengths = na.Norm() * nb.Norm();
  if (lengths == 0.0 || (na ^ nb).Norm() > kCoplanarSine * lengths)
    return false;
  const VyrMathVector unit = na / na.Norm();
  const double tolerance = kCoplanarRatio * std::max(Size(a), Size(b));
  for (const VyrMathPoint& p : b.points)
    if (std::abs((p - a.points[0]) * unit) > tolerance)
      return false;
  return true;
}

bool Cross(const Triangle& a, const Triangle& b)
{
  const int shared = SharedNodes(a, b);
  if (shared >= 3)
    return false;
  const VyrMathVector na = Normal(a);
  const VyrMathVector nb = Normal(b);
  if (Coplanar(a, b, na, nb))
    return OverlapInPlane(a, b, na);
  if (shared == 2)
    return false;  // out of one plane, two triangles on one side meet along it only
  for (int i = 0; i < 3; ++i)
  {
    const VyrMathPoint& p = a.points[i];
    const VyrMathPoint& q = a.points[(i + 1) % 3];
    // A side from a shared corner meets the other triangle there only.
    if (shared == 0 || (!Shares(b, a.nodes[i]) && !Shares(b, a.nodes[(i + 1) % 3])))
      if (Pierces(p, q, b))
        return true;
    const VyrMathPoint& r = b.points[i];
    const VyrMathPoint& s = b.points[(i + 1) % 3];
    if (shared == 0 || (!Shares(a, b.nodes[i]) && !Shares(a, b.nodes[(i + 1) % 3])))
      if (Pierces(r, s, a))
        return true;
  }
  return false;
}

// The triangles of the partitions' face elements, quadrangles cut along their first diagonal.
std::vector<Triangle> Collect(const std::vector<VyrIQelStPartition*>& faces)
{
  std::vector<Triangle> triangles;
  int order = 0;
  for (VyrIQelStPartition* face : faces)
  {
    if (!face)
      continue;
    for (VyrQelStObject* element = face->GetFirst(VyrQelStTypeFace); element; element = element->GetNext())
    {
      if (element->GetDimension() != 2)
        continue;
      VyrQelStListOfObjects corners(4);
      if (FAILED(element->GetComposition(corners)))
        continue;
      const int count = corners.GetNumberOf();
      std::vector<const VyrQelStNode*> nodes;
      std::vector<VyrMathPoint> points;
      for (int c = 0; c < count; ++c)
      {
        const auto* node = static_cast<const VyrQelStNode*>(corners[c]);
        const double* xyz = node ? node->GetCoordinates() : nullptr;
        if (!xyz)
          break;
        nodes.push_back(node);
        points.emplace_back(xyz[0], xyz[1], xyz[2]);
      }
      if (nodes.size() != static_cast<std::size_t>(count) || count < 3)
        continue;
      for (int k = 1; k + 1 < count; ++k)
      {
        Triangle t;
        t.nodes = {nodes[0], nodes[k], nodes[k + 1]};
        t.points = {points[0], points[k], points[k + 1]};
        t.element = element;
        t.order = order;
        triangles.push_back(t);
      }
      ++order;
    }
  }
  return triangles;
}

// Triangles filed under the cells of a uniform grid that their boxes overlap.
class Grid
{
public:
  explicit Grid(const std::vector<Triangle>& triangles) : _triangles(triangles)
  {
    double sum = 0.0;
    double farthest = 0.0;
    for (const Triangle& t : triangles)
    {
      sum += Size(t);
      for (const VyrMathPoint& p : t.points)
        for (int axis = 0; axis < 3; ++axis)
          farthest = std::max(farthest, std::abs(p[axis]));
    }
    // A cell no smaller than a billionth of the coordinates keeps every cell index exact and small,
    // so that the walk over a triangle's cells always ends, even on a mesh of points that coincide.
    _cell = triangles.empty() ? 1.0
                              : std::max({sum / static_cast<double>(triangles.size()), 1e-9 * farthest, 1e-12});
    for (std::size_t i = 0; i < triangles.size(); ++i)
    {
      if (CellCount(triangles[i]) > kMaxCells)
        _large.push_back(static_cast<int>(i));
      else
        ForCells(triangles[i], [&](std::uint64_t key) { _cells[key].push_back(static_cast<int>(i)); });
    }
  }

  // Each pair of triangles whose boxes overlap, once, the smaller index first.
  std::vector<std::pair<int, int>> Candidates() const
  {
    std::vector<std::pair<int, int>> pairs;
    for (const auto& [key, members] : _cells)
      for (std::size_t i = 0; i < members.size(); ++i)
        for (std::size_t j = i + 1; j < members.size(); ++j)
        {
          const int a = std::min(members[i], members[j]);
          const int b = std::max(members[i], members[j]);
          if (BoxesOverlap(_triangles[a], _triangles[b]))
            pairs.emplace_back(a, b);
        }
    for (const int large : _large)
      for (std::size_t other = 0; other < _triangles.size(); ++other)
        if (static_cast<int>(other) != large && BoxesOverlap(_triangles[large], _triangles[other]))
          pairs.emplace_back(std::min(large, static_cast<int>(other)), std::max(large, static_cast<int>(other)));
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
  }

private:
  static bool BoxesOverlap(const Triangle& a, const Triangle& b)
  {
    for (int axis = 0; axis < 3; ++axis)
    {
      const auto [aLow, aHigh] = std::minmax({a.points[0][axis], a.points[1][axis], a.points[2][axis]});
      const auto [bLow, bHigh] = std::minmax({b.points[0][axis], b.points[1][axis], b.points[2][axis]});
      if (aHigh < bLow || bHigh < aLow)
        return false;
    }
    return true;
  }

  // The range of cells the triangle's box covers along each axis.
  std::array<std::array<double, 2>, 3> Range(const Triangle& t) const
  {
    std::array<std::array<double, 2>, 3> range{};
    for (int axis = 0; axis < 3; ++axis)
    {
      const auto [lo, hi] = std::minmax({t.points[0][axis], t.points[1][axis], t.points[2][axis]});
      range[axis] = {std::floor(lo / _cell), std::floor(hi / _cell)};
    }
    return range;
  }

  double CellCount(const Triangle& t) const
  {
    double count = 1.0;
    for (const auto& [low, high] : Range(t))
      count *= high - low + 1.0;
    return count;
  }

  template <typename F>
  void ForCells(const Triangle& t, F&& visit) const
  {
    const std::array<std::array<double, 2>, 3> range = Range(t);
    // Cells keyed by a hash of their indices; two cells on one key only add candidates.
    for (double x = range[0][0]; x <= range[0][1]; ++x)
      for (double y = range[1][0]; y <= range[1][1]; ++y)
        for (double z = range[2][0]; z <= range[2][1]; ++z)
          visit((static_cast<std::uint64_t>(static_cast<std::int64_t>(x)) * 73856093u) ^
                (static_cast<std::uint64_t>(static_cast<std::int64_t>(y)) * 19349663u) ^
                (static_cast<std::uint64_t>(static_cast<std::int64_t>(z)) * 83492791u));
  }

  static constexpr double kMaxCells = 512.0;  // a triangle over more cells is set against all the others

  const std::vector<Triangle>& _triangles;
  double _cell = 1.0;
  std::unordered_map<std::uint64_t, std::vector<int>> _cells;
  std::vector<int> _large;  // triangles far larger than the cells
};
}  // namespace

std::vector<VyrQelPHMCrossingFaces::Pair> VyrQelPHMCrossingFaces::Find(const std::vector<VyrIQelStPartition*>& faces)
{
  const std::vector<Triangle> triangles = Collect(faces);
  std::vector<std::pair<int, int>> crossing;  // by the elements' ranks
  for (const auto& [a, b] : Grid(triangles).Candidates())
    if (triangles[a].element != triangles[b].element && Cross(triangles[a], triangles[b]))
      crossing.emplace_back(std::min(triangles[a].order, triangles[b].order),
                            std::max(triangles[a].order, triangles[b].order));
  std::sort(crossing.begin(), crossing.end());
  crossing.erase(std::unique(crossing.begin(), crossing.end()), crossing.end());

  std::vector<VyrQelStObject*> byOrder;
  for (const Triangle& t : triangles)
    if (byOrder.empty() || byOrder.back() != t.element)
      byOrder.push_back(t.element);
  std::vector<Pair> pairs;
  pairs.reserve(crossing.size());
  for (const auto& [a, b] : crossing)
    pairs.emplace_back(byOrder[static_cast<std::size_t>(a)], byOrder[static_cast<std::size_t>(b)]);
  return pairs;
}
