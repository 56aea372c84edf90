/*
 * Computes a smooth cross field on a work mesh: one unit tangent per vertex, standing for four
 * directions at right angles. Each vertex starts from a common direction laid into its tangent
 * plane, or from a feature line, which then stays fixed. Repeated passes average each free vertex
 * with its neighbours, first turning every neighbour's cross to the arm that fits best.
 */
#include "VyrRemeshField.h"

#include "VyrRemeshWork.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kFieldPasses = 30;  // smoothing passes of the cross field before the extra ones
constexpr double kGoldenAngle = 2.39996322972865332;

// Gives a unit vector. When nothing is left of the direction because it runs along the normal, any
// perpendicular serves.
VyrMathVector Tangent(const VyrMathVector& d, const VyrMathVector& n)
{
  const VyrMathVector t = d - n * (d * n);
  const double norm = t.Norm();
  return norm > 0.0 ? t / norm : n.GetOrthogonalVector().Normalized();
}

// The one of the four directions of `d`'s cross (about `n`) closest to `reference`.
VyrMathVector Closest(const VyrMathVector& d, const VyrMathVector& n, const VyrMathVector& reference)
{
  // The direction turned by 90 degrees about the normal. With d along x, n along z and a reference
  // along -y, e is y and the answer is -e.
  const VyrMathVector e = n ^ d;
  VyrMathVector best = d;
  double score = d * reference;
  for (const VyrMathVector& candidate : {-d, e, -e})
    if (candidate * reference > score)
      score = candidate * reference, best = candidate;
  return best;
}

// Turns `d`, tangent where the normal is `from`, into the tangent plane of normal `to` by the
// smallest rotation (Rodrigues).
VyrMathVector Transport(const VyrMathVector& d, const VyrMathVector& from, const VyrMathVector& to)
{
  const VyrMathVector axis = from ^ to;
  const double s = axis.Norm(), c = from * to;
  // Parallel normals give no axis to turn about. The direction is then tangent already, for
  // opposite normals too.
  if (s < 1e-12)
    return d;
  const VyrMathVector k = axis / s;
  return d * c + (k ^ d) * s + k * ((k * d) * (1.0 - c));
}

}  // namespace

VyrRemeshField VyrRemeshField::Compute(const VyrRemeshWork& work, bool extrinsic, bool fromPrevious, bool alignToBorders,
                                       int extraPasses, unsigned int seed)
{
  const auto& positions = work.Positions();
  const std::size_t n = positions.size();
  VyrRemeshField field;
  // Dead or isolated vertices keep this zero direction and the default normal.
  field.directions.assign(n, VyrMathVector(0.0, 0.0, 0.0));
  field.normals.assign(n, VyrMathVector(0.0, 0.0, 1.0));
  std::vector<std::vector<int>> ring(n);
  std::vector<bool> held(n, false);
  for (const auto& t : work.Triangles())
    for (int k = 0; k < 3; ++k)
    {
      const int a = t[static_cast<std::size_t>(k)], b = t[static_cast<std::size_t>((k + 1) % 3)];
      // Both rings are filled together, so looking in one of them is enough to avoid duplicates.
      if (std::find(ring[a].begin(), ring[a].end(), b) == ring[a].end())
        ring[a].push_back(b), ring[b].push_back(a);
    }
  // Successive seeds turn the start by the golden angle, which spreads their directions well; seed
  // 0 starts at (1, 0, 0.3).
  const double turn = kGoldenAngle * static_cast<double>(seed % 1000u);
  const VyrMathVector start(std::cos(turn), std::sin(turn), 0.3);
  for (std::size_t v = 0; v < n; ++v)
  {
    if (!work.IsAlive(static_cast<int>(v)) || ring[v].empty())
      continue;
    field.normals[v] = work.Normal(static_cast<int>(v));
    field.directions[v] = Tangent(start, field.normals[v]);
    if (!alignToBorders)
      continue;
    // Along a border or a crease the field follows the line.
    for (int w : ring[v])
      if (work.IsFeature(static_cast<int>(v), w))
      {
        // The first feature edge found decides, also where several meet.
        field.directions[v] = Tangent(positions[w] - positions[v], field.normals[v]);
        held[v] = true;
        break;
      }
  }
  for (int pass = 0; pass < kFieldPasses + std::max(0, extraPasses); ++pass)
  {
    // Reading from this copy makes a pass independent of vertex order; otherwise values already
    // updated in the same pass are used.
    const std::vector<VyrMathVector> previous = field.directions;
    for (std::size_t v = 0; v < n; ++v)
    {
      if (held[v] || ring[v].empty())
        continue;
      const auto& source = fromPrevious ? previous : field.directions;
      VyrMathVector sum = source[v];
      for (int w : ring[v])
      {
        VyrMathVector d = source[static_cast<std::size_t>(w)];
        if (!extrinsic)
          d = Transport(d, field.normals[static_cast<std::size_t>(w)], field.normals[v]);
        // Without choosing the best arm, equal crosses stored as d and -d would cancel out.
        sum += Closest(d, field.normals[v], sum);
      }
      field.directions[v] = Tangent(sum, field.normals[v]);
    }
  }
  return field;
}

