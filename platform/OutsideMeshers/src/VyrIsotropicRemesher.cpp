/*
 * Turns a triangle mesh into one with elements of a wanted size, and counts the faces of a mesh
 * that pass through each other. Remeshing checks the input, lets a VyrRemeshWork do the work on
 * its own state, then writes either plain triangles or triangles paired into quadrangles. The
 * intersection count is independent of that: it cuts faces into triangles, sorts them into a grid
 * of cells and runs the exact test only on pairs that meet in a cell.
 */
#include "VyrIsotropicRemesher.h"

#include "VyrRemeshWork.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

namespace
{
constexpr double kQuadDominantPairing = 0.5;  // least squareness of a pair: corners within 45 degrees of right
constexpr double kFullQuadPairing = 0.2;      // within 72 degrees

// Whether segment pq crosses triangle abc (Moeller and Trumbore), its ends excluded.
bool SegmentCrosses(const VyrMathPoint& p, const VyrMathPoint& q, const VyrMathPoint& a, const VyrMathPoint& b,
                    const VyrMathPoint& c)
{
  constexpr double kEps = 1e-12;
  const VyrMathVector dir = q - p, e1 = b - a, e2 = c - a;
  const VyrMathVector h = dir ^ e2;
  const double det = e1 * h;
  // The limit scales with the three lengths, so the test means the same for tiny and huge
  // triangles.
  if (std::fabs(det) < kEps * e1.Norm() * e2.Norm() * dir.Norm())
    return false;  // parallel: a touch in the plane is not counted
  const VyrMathVector s = p - a;
  const double u = (s * h) / det;
  if (u < 0.0 || u > 1.0)
    return false;
  const VyrMathVector qv = s ^ e1;
  const double v = (dir * qv) / det;
  if (v < 0.0 || u + v > 1.0)
    return false;
  const double t = (e2 * qv) / det;
  return t > kEps && t < 1.0 - kEps;
}

// Triangles that cut each other out of plane have a side of one passing through the other, so six
// segment tests decide it. Coplanar overlaps give false.
bool TrianglesCross(const std::array<VyrMathPoint, 3>& x, const std::array<VyrMathPoint, 3>& y)
{
  for (int k = 0; k < 3; ++k)
  {
    if (SegmentCrosses(x[static_cast<std::size_t>(k)], x[static_cast<std::size_t>((k + 1) % 3)], y[0], y[1], y[2]))
      return true;
    if (SegmentCrosses(y[static_cast<std::size_t>(k)], y[static_cast<std::size_t>((k + 1) % 3)], x[0], x[1], x[2]))
      return true;
  }
  return false;
}
}  // namespace

HRESULT VyrIsotropicRemesher::Remesh(const VyrRemeshMesh& input, const VyrRemeshSettings& settings, VyrRemeshMesh& output)
{
  output = VyrRemeshMesh();
  // Written as a negated comparison so that a NaN size is refused too.
  if (!(settings.targetSize > 0.0) || !VyrRemeshWork::IsSound(input))
    return E_INVALIDARG;

  VyrRemeshWork work(input, settings);
  work.Run();
  switch (settings.elements)
  {
  case VyrRemeshElements::QuadDominant:
    // With no cross field given, pairs are ranked by squareness alone.
    work.Pair(kQuadDominantPairing, nullptr, output);
    break;
  case VyrRemeshElements::FullQuad:
    work.Pair(kFullQuadPairing, nullptr, output);
    break;
  default:
    work.Export(output);
    break;
  }
  return output.triangles.empty() && output.quadrangles.empty() ? E_FAIL : S_OK;
}

int VyrIsotropicRemesher::CountIntersectingFaces(const VyrRemeshMesh& mesh)
{
  const int n = static_cast<int>(mesh.vertices.size());
  struct Piece
  {
    int face;
    std::array<int, 3> v;
  };
  std::vector<Piece> pieces;
  const int triangleCount = static_cast<int>(mesh.triangles.size());
  // Quadrangle numbers follow the triangle numbers. Both halves of a quadrangle carry the same
  // face number, so it is counted once and not tested against itself.
  for (int f = 0; f < triangleCount; ++f)
    pieces.push_back({f, mesh.triangles[static_cast<std::size_t>(f)]});
  for (int f = 0; f < static_cast<int>(mesh.quadrangles.size()); ++f)
  {
    const auto& q = mesh.quadrangles[static_cast<std::size_t>(f)];
    pieces.push_back({triangleCount + f, {q[0], q[1], q[2]}});
    pieces.push_back({triangleCount + f, {q[0], q[2], q[3]}});
  }
  // Must come before any vertex lookup below, which does no range check of its own.
  std::erase_if(pieces, [n](const Piece& p) {
    return std::any_of(p.v.begin(), p.v.end(), [n](int v) { return v < 0 || v >= n; });
  });
  if (pieces.empty())
    return 0;

  double total = 0.0;
  for (const Piece& p : pieces)
    total += mesh.vertices[p.v[0]].DistanceTo(mesh.vertices[p.v[1]]);
  // The cell is as wide as the average first side of the pieces; the lower limit avoids a division
  // by zero when those sides have no length.
  const double cell = std::max(total / static_cast<double>(pieces.size()), 1e-9);
  const auto cellOf = [cell](double x) { return static_cast<long long>(std::floor(x / cell)); };
  std::unordered_map<long long, std::vector<int>> grid;
  constexpr long long kMask = (1LL << 21) - 1;
  // Packs 21 bits per axis. Cells 2^21 apart share a key, which only adds candidates for the exact
  // test.
  const auto key = [](long long x, long long y, long long z) { return ((x & kMask) << 42) | ((y & kMask) << 21) | (z & kMask); };
  for (int i = 0; i < static_cast<int>(pieces.size()); ++i)
  {
    // A piece is entered in every cell its bounding box touches: with cells of 2, an extent from 3
    // to 5 covers cells 1 and 2.
    std::array<long long, 3> low{}, high{};
    for (int k = 0; k < 3; ++k)
    {
      double lo = mesh.vertices[pieces[static_cast<std::size_t>(i)].v[0]][k], hi = lo;
      for (int v : pieces[static_cast<std::size_t>(i)].v)
        lo = std::min(lo, mesh.vertices[v][k]), hi = std::max(hi, mesh.vertices[v][k]);
      low[static_cast<std::size_t>(k)] = cellOf(lo), high[static_cast<std::size_t>(k)] = cellOf(hi);
    }
    for (long long x = low[0]; x <= high[0]; ++x)
      for (long long y = low[1]; y <= high[1]; ++y)
        for (long long z = low[2]; z <= high[2]; ++z)
          grid[key(x, y, z)].push_back(i);
  }

  std::set<int> crossing;
  // Two pieces can meet in several cells; this keeps each pair to one test.
  std::set<std::pair<int, int>> tested;
  for (const auto& [cellKey, members] : grid)
  {
    (void)cellKey;
    for (std::size_t i = 0; i < members.size(); ++i)
      for (std::size_t j = i + 1; j < members.size(); ++j)
      {
        const Piece& x = pieces[static_cast<std::size_t>(members[i])];
        const Piece& y = pieces[static_cast<std::size_t>(members[j])];
        if (x.face == y.face)
          continue;
        // Neighbours legitimately touch at common vertices, so they are skipped. Sharing goes by
        // vertex number, not by position.
        bool shared = false;
        for (int v : x.v)
          shared = shared || std::find(y.v.begin(), y.v.end(), v) != y.v.end();
        if (shared || !tested.insert({std::min(members[i], members[j]), std::max(members[i], members[j])}).second)
          continue;
        if (TrianglesCross({mesh.vertices[x.v[0]], mesh.vertices[x.v[1]], mesh.vertices[x.v[2]]},
                           {mesh.vertices[y.v[0]], mesh.vertices[y.v[1]], mesh.vertices[y.v[2]]}))
          crossing.insert(x.face), crossing.insert(y.face);
      }
  }
  // Counts faces, not pairs: one triangle piercing two others gives 3.
  return static_cast<int>(crossing.size());
}
