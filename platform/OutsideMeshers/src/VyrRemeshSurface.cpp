/*
 * Answers closest-point queries against a triangle mesh and its ridge segments, and holds a wanted
 * edge length for each vertex. The constructor sorts triangles and ridges into two hash grids of
 * cubic cells; Closest searches one of them outward from the query point and yields an element
 * with its barycentric weights. Project and ProjectOnRidge turn that hit into a point, while
 * SizeAt blends the vertex sizes with the same weights. Sizes stay at 1.0 until ComputeSizes has
 * run, so it has to come before any projection whose size matters.
 */
#include "VyrRemeshSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The closest point of triangle (a, b, c) to p, with its barycentric weights (after Ericson,
// "Real-Time Collision Detection", 5.1.5).
VyrMathPoint ClosestOnTriangle(const VyrMathPoint& p, const VyrMathPoint& a, const VyrMathPoint& b,
                               const VyrMathPoint& c, double& u, double& v, double& w)
{
  // The vertex and edge regions are tested in turn, and what remains is the interior. For a =
  // (0,0,0), b = (1,0,0), c = (0,1,0) and p = (0.25,0.25,1): va = 0.5, vb = 0.25, vc = 0.25, so u
  // = 0.5, v = w = 0.25 and the point is (0.25,0.25,0).
  const VyrMathVector ab = b - a, ac = c - a, ap = p - a;
  const double d1 = ab * ap, d2 = ac * ap;
  if (d1 <= 0.0 && d2 <= 0.0)
  {
    u = 1.0, v = 0.0, w = 0.0;
    return a;
  }
  const VyrMathVector bp = p - b;
  const double d3 = ab * bp, d4 = ac * bp;
  if (d3 >= 0.0 && d4 <= d3)
  {
    u = 0.0, v = 1.0, w = 0.0;
    return b;
  }
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
  {
    // d1 - d3 equals |ab|^2, so t is the fraction of the way from a to b.
    const double t = d1 / (d1 - d3);
    u = 1.0 - t, v = t, w = 0.0;
    return a + ab * t;
  }
  const VyrMathVector cp = p - c;
  const double d5 = ab * cp, d6 = ac * cp;
  if (d6 >= 0.0 && d5 <= d6)
  {
    u = 0.0, v = 0.0, w = 1.0;
    return c;
  }
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
  {
    const double t = d2 / (d2 - d6);
    u = 1.0 - t, v = 0.0, w = t;
    return a + ac * t;
  }
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0)
  {
    const double t = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    u = 0.0, v = 1.0 - t, w = t;
    return b + (c - b) * t;
  }
  const double sum = va + vb + vc;
  if (sum <= 0.0)  // a degenerate triangle: its first vertex
  {
    u = 1.0, v = 0.0, w = 0.0;
    return a;
  }
  v = vb / sum, w = vc / sum, u = 1.0 - v - w;
  return a + ab * v + ac * w;
}

// Clamping t keeps the point on the segment: with a = (0,0,0), b = (4,0,0) and p = (6,1,0), 24 /
// 16 = 1.5 becomes 1 and the result is b. A segment of no length gives t = 0 and a.
VyrMathPoint ClosestOnSegment(const VyrMathPoint& p, const VyrMathPoint& a, const VyrMathPoint& b, double& t)
{
  const VyrMathVector ab = b - a;
  const double length2 = ab.SquareNorm();
  t = length2 > 0.0 ? std::clamp(((p - a) * ab) / length2, 0.0, 1.0) : 0.0;
  return a + ab * t;
}

VyrMathPoint Low(const VyrMathPoint& a, const VyrMathPoint& b)
{
  return {std::min(a.GetX(), b.GetX()), std::min(a.GetY(), b.GetY()), std::min(a.GetZ(), b.GetZ())};
}

VyrMathPoint High(const VyrMathPoint& a, const VyrMathPoint& b)
{
  return {std::max(a.GetX(), b.GetX()), std::max(a.GetY(), b.GetY()), std::max(a.GetZ(), b.GetZ())};
}

constexpr int kMaxRings = 64;  // beyond that a search visits every element
}  // namespace

VyrRemeshSurface::VyrRemeshSurface(const std::vector<VyrMathPoint>& vertices,
                                   const std::vector<std::array<int, 3>>& triangles,
                                   const std::vector<std::array<int, 2>>& ridges)
  : _vertices(vertices), _triangles(triangles), _ridges(ridges), _sizes(vertices.size(), 1.0)
{
  double total = 0.0;
  for (const auto& t : _triangles)
  {
    const VyrMathVector n = (_vertices[t[1]] - _vertices[t[0]]) ^ (_vertices[t[2]] - _vertices[t[0]]);
    const double norm = n.Norm();
    // A triangle without area still gets an entry, a zero vector, so that _normals[i] belongs to
    // _triangles[i].
    _normals.push_back(norm > 0.0 ? n / norm : VyrMathVector(0.0, 0.0, 0.0));
    total += _vertices[t[0]].DistanceTo(_vertices[t[1]]) + _vertices[t[1]].DistanceTo(_vertices[t[2]]) +
             _vertices[t[2]].DistanceTo(_vertices[t[0]]);
  }
  // The cell edge is the mean side length. It must be settled before the inserts below, since
  // CellOf divides by it; the negated test also catches NaN.
  _cell = _triangles.empty() ? 1.0 : total / (3.0 * static_cast<double>(_triangles.size()));
  if (!(_cell > 0.0))
    _cell = 1.0;
  for (int i = 0; i < static_cast<int>(_triangles.size()); ++i)
  {
    const auto& t = _triangles[static_cast<std::size_t>(i)];
    Insert(i, Low(Low(_vertices[t[0]], _vertices[t[1]]), _vertices[t[2]]),
           High(High(_vertices[t[0]], _vertices[t[1]]), _vertices[t[2]]), false);
  }
  for (int i = 0; i < static_cast<int>(_ridges.size()); ++i)
  {
    const auto& r = _ridges[static_cast<std::size_t>(i)];
    Insert(i, Low(_vertices[r[0]], _vertices[r[1]]), High(_vertices[r[0]], _vertices[r[1]]), true);
  }
}

// Floor rather than truncation keeps cells equally wide across zero: with a cell of 1, -0.5 falls
// in cell -1 and 0.5 in cell 0.
VyrRemeshSurface::Cell VyrRemeshSurface::CellOf(const VyrMathPoint& p) const
{
  return {static_cast<long long>(std::floor(p.GetX() / _cell)), static_cast<long long>(std::floor(p.GetY() / _cell)),
          static_cast<long long>(std::floor(p.GetZ() / _cell))};
}

long long VyrRemeshSurface::Key(const Cell& c)
{
  // 21 bits a coordinate: cells of a part never reach that many.
  constexpr long long kMask = (1LL << 21) - 1;
  // The mask wraps negative coordinates, -1 becoming 2097151. Cells that differ by a multiple of
  // 2^21 would share a list, which adds candidates to a search but cannot change its answer,
  // because Closest measures real distances.
  return ((c[0] & kMask) << 42) | ((c[1] & kMask) << 21) | (c[2] & kMask);
}

// The element is listed in every cell that its bounding box touches, so one query may meet it
// several times; the repeat changes nothing in Closest.
void VyrRemeshSurface::Insert(int element, const VyrMathPoint& low, const VyrMathPoint& high, bool ridge)
{
  auto& cells = ridge ? _ridgeCells : _triangleCells;
  const Cell a = CellOf(low), b = CellOf(high);
  for (long long x = a[0]; x <= b[0]; ++x)
    for (long long y = a[1]; y <= b[1]; ++y)
      for (long long z = a[2]; z <= b[2]; ++z)
        cells[Key({x, y, z})].push_back(element);
}

// With nothing to search, the hit comes back as constructed, and callers read a negative element
// as "none found". Of equally distant elements the first one met wins, as the comparison is
// strict.
VyrRemeshSurface::Hit VyrRemeshSurface::Closest(const VyrMathPoint& p, bool onRidge) const
{
  Hit best;
  double bestDistance = std::numeric_limits<double>::max();
  const auto& cells = onRidge ? _ridgeCells : _triangleCells;
  const auto consider = [&](int element) {
    Hit hit;
    hit.element = element;
    if (onRidge)
    {
      const auto& r = _ridges[static_cast<std::size_t>(element)];
      double t = 0.0;
      hit.point = ClosestOnSegment(p, _vertices[r[0]], _vertices[r[1]], t);
      hit.u = 1.0 - t, hit.v = t;
    }
    else
    {
      const auto& t = _triangles[static_cast<std::size_t>(element)];
      hit.point = ClosestOnTriangle(p, _vertices[t[0]], _vertices[t[1]], _vertices[t[2]], hit.u, hit.v, hit.w);
    }
    const double distance = hit.point.SquareDistanceTo(p);
    if (distance < bestDistance)
    {
      bestDistance = distance;
      best = hit;
    }
  };
  const Cell centre = CellOf(p);
  // An element found in this ring may still be farther than one in the next, so the search goes on
  // until the best distance is covered. With a cell of 2 and a best distance of 3 found in ring 1,
  // 3 > 2 continues, and ring 2 ends it as 3 <= 4.
  for (int ring = 0; ring <= kMaxRings; ++ring)
  {
    for (long long x = centre[0] - ring; x <= centre[0] + ring; ++x)
      for (long long y = centre[1] - ring; y <= centre[1] + ring; ++y)
        for (long long z = centre[2] - ring; z <= centre[2] + ring; ++z)
        {
          // Only the shell of the cube is looked up; its inside was covered by the smaller rings.
          if (std::max({std::llabs(x - centre[0]), std::llabs(y - centre[1]), std::llabs(z - centre[2])}) != ring)
            continue;
          const auto found = cells.find(Key({x, y, z}));
          if (found != cells.end())
            for (int element : found->second)
              consider(element);
        }
    // Cells beyond this ring lie at least `ring` cells away.
    if (best.element >= 0 && std::sqrt(bestDistance) <= ring * _cell)
      return best;
  }
  // Reached when p lies far from everything or the grid is empty. A best hit from the rings stays
  // in the running.
  const int count = static_cast<int>(onRidge ? _ridges.size() : _triangles.size());
  for (int element = 0; element < count; ++element)
    consider(element);
  return best;
}

// Linear blend over the element: sizes 1, 2 and 4 with weights 0.5, 0.25 and 0.25 give 2. For a
// ridge hit only u and v count.
double VyrRemeshSurface::SizeAt(const Hit& hit, bool onRidge) const
{
  if (hit.element < 0)
    return _sizes.empty() ? 1.0 : _sizes.front();
  if (onRidge)
  {
    const auto& r = _ridges[static_cast<std::size_t>(hit.element)];
    return hit.u * _sizes[r[0]] + hit.v * _sizes[r[1]];
  }
  const auto& t = _triangles[static_cast<std::size_t>(hit.element)];
  return hit.u * _sizes[t[0]] + hit.v * _sizes[t[1]] + hit.w * _sizes[t[2]];
}

VyrMathPoint VyrRemeshSurface::Project(const VyrMathPoint& p, double* size) const
{
  const Hit hit = Closest(p, false);
  if (size)
    *size = SizeAt(hit, false);
  return hit.element < 0 ? p : hit.point;
}

// Without any ridge the point goes to the surface instead, so the caller still gets a usable point
// and size.
VyrMathPoint VyrRemeshSurface::ProjectOnRidge(const VyrMathPoint& p, double* size) const
{
  if (_ridges.empty())
    return Project(p, size);
  const Hit hit = Closest(p, true);
  if (size)
    *size = SizeAt(hit, true);
  return hit.element < 0 ? p : hit.point;
}

// The flat normal of the nearest triangle, not interpolated; it is the zero vector if that
// triangle has no area.
VyrMathVector VyrRemeshSurface::Normal(const VyrMathPoint& p) const
{
  const Hit hit = Closest(p, false);
  return hit.element < 0 ? VyrMathVector(0.0, 0.0, 1.0) : _normals[static_cast<std::size_t>(hit.element)];
}

void VyrRemeshSurface::ComputeSizes(double target, double minSize, double maxSize, double sag, double gradation)
{
  const std::size_t n = _vertices.size();
  std::vector<VyrMathVector> normals(n, VyrMathVector(0.0, 0.0, 0.0));
  // Unit normals are summed, so each triangle counts alike whatever its area.
  for (std::size_t t = 0; t < _triangles.size(); ++t)
    for (int k : _triangles[t])
      normals[static_cast<std::size_t>(k)] += _normals[t];
  for (auto& normal : normals)
    if (normal.Norm() > 0.0)
      normal = normal / normal.Norm();

  std::fill(_sizes.begin(), _sizes.end(), std::min(target, maxSize));
  // The curvature along each edge, from the turn of the vertex normals over its length; the chord
  // of length h on a circle of radius R leaves the arc by R - sqrt(R^2 - h^2/4), so the sag s
  // allows h = 2 sqrt(2 R s - s^2).
  if (sag > 0.0)
    for (const auto& t : _triangles)
      for (int k = 0; k < 3; ++k)
      {
        const int a = t[static_cast<std::size_t>(k)], b = t[static_cast<std::size_t>((k + 1) % 3)];
        const double length = _vertices[a].DistanceTo(_vertices[b]);
        const double cosine = std::clamp(normals[a] * normals[b], -1.0, 1.0);
        const double turn = std::acos(cosine);
        // A flat edge sets no limit, and its radius would come from dividing by almost nothing.
        if (length <= 0.0 || turn < 1e-9)
          continue;
        // An edge of length 1 that turns by 0.1 has radius 10; a sag of 0.05 then allows 2 sqrt(1
        // - 0.0025), about 1.997. A sag of the radius or more allows the whole diameter.
        const double radius = length / turn;
        const double allowed = sag < radius ? 2.0 * std::sqrt(2.0 * radius * sag - sag * sag) : 2.0 * radius;
        for (int v : {a, b})
          _sizes[v] = std::min(_sizes[v], allowed);
      }
  // The upper bound is raised to minSize if need be, as std::clamp requires ordered bounds;
  // minSize wins a conflict.
  for (auto& size : _sizes)
    size = std::clamp(size, minSize, std::max(minSize, maxSize));

  // Gradation: h(v) <= h(u) + (g - 1) |uv|, relaxed until nothing changes (bounded by the count).
  if (gradation > 1.0)
    for (std::size_t pass = 0; pass < n + 1; ++pass)
    {
      // Sizes only go down here, and only to a neighbour's size plus a positive step, so the range
      // set above still holds. With g = 1.3 and an edge of length 2, a size of 5 beside a size of
      // 1 drops to 1.6. The 1e-12 keeps rounding noise from counting as a change.
      bool changed = false;
      for (const auto& t : _triangles)
        for (int k = 0; k < 3; ++k)
        {
          const int a = t[static_cast<std::size_t>(k)], b = t[static_cast<std::size_t>((k + 1) % 3)];
          const double step = (gradation - 1.0) * _vertices[a].DistanceTo(_vertices[b]);
          if (_sizes[b] > _sizes[a] + step + 1e-12)
            _sizes[b] = _sizes[a] + step, changed = true;
          if (_sizes[a] > _sizes[b] + step + 1e-12)
            _sizes[a] = _sizes[b] + step, changed = true;
        }
      if (!changed)
        break;
    }
}
