/*
 * Joins neighbouring triangles into quadrangles. Each inner edge that is not a feature yields a
 * candidate, scored by its corner angles and, if a field is given, by how its sides follow that
 * field. Candidates are then taken greedily from the best score down, and triangles left without a
 * partner are written out as they are.
 */
#include "VyrRemeshWork.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// How square a quadrangle is: 1 for right corners, falling linearly to 0 at a corner of 0 or 180
// degrees; below 0 for a quadrangle that is not convex about `normal`.
double Squareness(const std::array<VyrMathPoint, 4>& q, const VyrMathVector& normal)
{
  // The worst corner decides. Two equilateral triangles give corners of 60 and 120 degrees, each
  // 30 off, so 1 - 30/90 = 0.67.
  double worst = 1.0;
  for (int k = 0; k < 4; ++k)
  {
    const VyrMathVector in = q[static_cast<std::size_t>(k)] - q[static_cast<std::size_t>((k + 3) % 4)];
    const VyrMathVector out = q[static_cast<std::size_t>((k + 1) % 4)] - q[static_cast<std::size_t>(k)];
    if ((in ^ out) * normal <= 0.0)
      return -1.0;
    const double lengths = in.Norm() * out.Norm();
    if (lengths <= 0.0)
      return -1.0;
    // Rounding can push the cosine just past 1, where acos would give NaN.
    const double angle = std::acos(std::clamp(-(in * out) / lengths, -1.0, 1.0));  // inner angle
    worst = std::min(worst, 1.0 - std::fabs(angle - 0.5 * 3.14159265358979323846) / (0.5 * 3.14159265358979323846));
  }
  return worst;
}

// How well the sides of a quadrangle follow a cross field: 1 when each side runs along one of the
// field's four directions at its start, 0 at 45 degrees off.
double Alignment(const std::array<int, 4>& q, const std::vector<VyrMathPoint>& positions,
                 const std::vector<VyrMathVector>& field)
{
  double sum = 0.0;
  for (int k = 0; k < 4; ++k)
  {
    const int a = q[static_cast<std::size_t>(k)], b = q[static_cast<std::size_t>((k + 1) % 4)];
    const VyrMathVector side = positions[b] - positions[a];
    const VyrMathVector& d = field[a];
    const double length = side.Norm() * d.Norm();
    // A side without length or a vertex without direction adds 0, yet the sum is still divided by
    // 4.
    if (length <= 0.0)
      continue;
    const double c = std::fabs(side * d) / length;
    const double s = std::sqrt(std::max(0.0, 1.0 - c * c));
    // The larger of cosine and sine belongs to the nearest arm and is at least 0.707, which is
    // rescaled to 0. At 30 degrees off, 0.866 becomes 0.54.
    sum += (std::max(c, s) - std::sqrt(0.5)) / (1.0 - std::sqrt(0.5));
  }
  return sum / 4.0;
}
}  // namespace

void VyrRemeshWork::Pair(double threshold, const std::vector<VyrMathVector>* field, VyrRemeshMesh& output) const
{
  Export(output);
  // Export numbers the live vertices in order; the same numbering here.
  std::vector<int> number(_positions.size(), -1);
  {
    int next = 0;
    std::vector<bool> used(_positions.size(), false);
    for (int t = 0; t < static_cast<int>(_triangles.size()); ++t)
      if (_alive[t])
        for (int v : _triangles[t])
          used[v] = true;
    for (int v = 0; v < static_cast<int>(_positions.size()); ++v)
      if (used[v])
        number[v] = next++;
  }

  struct Candidate
  {
    double score;
    int t1, t2;
    std::array<int, 4> quad;
  };
  std::vector<Candidate> candidates;
  std::map<Edge, std::vector<int>> edges;
  for (int t = 0; t < static_cast<int>(_triangles.size()); ++t)
    if (_alive[t])
      for (int k = 0; k < 3; ++k)
        edges[Key(_triangles[t][static_cast<std::size_t>(k)], _triangles[t][static_cast<std::size_t>((k + 1) % 3)])].push_back(t);
  for (const auto& [edge, around] : edges)
  {
    // Skips border edges, edges with more than two triangles, and features, which a quadrangle
    // would swallow.
    if (around.size() != 2 || IsFeature(edge.first, edge.second))
      continue;
    int t1 = around[0], t2 = around[1];
    int a = edge.first, b = edge.second;
    if (!Oriented(t1, a, b))
      std::swap(a, b);
    // The two triangles must run along the edge in opposite directions, otherwise their
    // orientations disagree and no consistent quadrangle exists.
    if (!Oriented(t1, a, b) || !Oriented(t2, b, a))
      continue;
    const int c = Third(t1, a, b), d = Third(t2, a, b);
    // The far corners c and d go between the ends of the shared edge, which becomes the diagonal;
    // this order keeps the orientation of both triangles.
    const std::array<int, 4> quad = {a, d, b, c};
    // Sums both triangle normals, weighted by area.
    const VyrMathVector normal = ((_positions[b] - _positions[a]) ^ (_positions[c] - _positions[a])) +
                                 ((_positions[a] - _positions[b]) ^ (_positions[d] - _positions[b]));
    double score = Squareness({_positions[a], _positions[d], _positions[b], _positions[c]}, normal);
    // Checked before the field is mixed in, so good alignment cannot make up for a shape that is
    // not convex.
    if (score < 0.0)
      continue;
    if (field)
      score = 0.5 * score + 0.5 * Alignment(quad, _positions, *field);
    if (score >= threshold)
      candidates.push_back({score, t1, t2, quad});
  }
  // Equal scores keep the order of the edge map, so the same input gives the same pairs.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& x, const Candidate& y) { return x.score > y.score; });

  std::vector<bool> paired(_triangles.size(), false);
  output.triangles.clear();
  for (const Candidate& c : candidates)
  {
    // A better candidate has already used one of these triangles.
    if (paired[c.t1] || paired[c.t2])
      continue;
    paired[c.t1] = paired[c.t2] = true;
    output.quadrangles.push_back({number[c.quad[0]], number[c.quad[1]], number[c.quad[2]], number[c.quad[3]]});
  }
  for (int t = 0; t < static_cast<int>(_triangles.size()); ++t)
    if (_alive[t] && !paired[t])
      output.triangles.push_back({number[_triangles[t][0]], number[_triangles[t][1]], number[_triangles[t][2]]});
}
