/*
 * Run works on a triangle work mesh in a fixed order: check the input, derive the edge length,
 * remesh, smooth a cross field, then pair triangles along it. The field comes after the remeshing
 * because its directions and normals are indexed by the vertices of the finished work mesh.
 * Pairing yields quadrangles and left-over triangles, and Pentagon tries to join each left-over to
 * a neighbouring quadrangle. Whatever remains outside a quadrangle becomes a fan around an added
 * centre, so the result matrix holds columns of four indices throughout.
 */
#include "VyrInstantMeshes.h"

#include "VyrRemeshField.h"
#include "VyrRemeshWork.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
constexpr double kPairing = 0.5;              // least score of a pairing
constexpr double kPurePairing = 0.05;         // with pure quadrangles asked
// The corners of a flat pentagon add up to 540 degrees, 108 on average; the bounds refuse sharp
// corners and nearly straight ones.
constexpr double kPentagonLeast = 60.0;       // degrees: corners of a merged pentagon
constexpr double kPentagonMost = 170.0;

// The angle is unsigned, from 0 to 180 degrees. The clamp keeps rounding from pushing the cosine
// outside the domain of acos. A side of zero length gives 0, which is below kPentagonLeast, so
// Pentagon refuses such a corner.
double CornerAngle(const VyrMathPoint& before, const VyrMathPoint& at, const VyrMathPoint& after)
{
  const VyrMathVector u = before - at, w = after - at;
  const double lengths = u.Norm() * w.Norm();
  return lengths > 0.0 ? std::acos(std::clamp((u * w) / lengths, -1.0, 1.0)) * 180.0 / 3.14159265358979323846 : 0.0;
}

// The pentagon made of triangle `t` and quadrangle `q` when they share one side and it is convex
// with corners in the allowed range; empty otherwise.
std::vector<int> Pentagon(const std::array<int, 3>& t, const std::array<int, 4>& q, const std::vector<VyrMathPoint>& p)
{
  // Neighbours with the same orientation run along their common side in opposite directions, hence
  // the search for b -> a in the quadrangle. The ring keeps that orientation.
  for (int i = 0; i < 3; ++i)
  {
    const int a = t[static_cast<std::size_t>(i)], b = t[static_cast<std::size_t>((i + 1) % 3)];
    const int c = t[static_cast<std::size_t>((i + 2) % 3)];
    for (int j = 0; j < 4; ++j)
      if (q[static_cast<std::size_t>(j)] == b && q[static_cast<std::size_t>((j + 1) % 4)] == a)
      {
        // Triangle a -> b -> c, quadrangle b -> a -> x -> y: the pentagon a -> x -> y -> b -> c.
        const int x = q[static_cast<std::size_t>((j + 2) % 4)], y = q[static_cast<std::size_t>((j + 3) % 4)];
        const std::vector<int> ring = {a, x, y, b, c};
        // The cross products summed round the closed ring give twice its area vector, wherever the
        // origin lies, and this also works for a ring that is not quite flat.
        VyrMathVector normal(0.0, 0.0, 0.0);
        for (int k = 0; k < 5; ++k)
          normal += p[ring[static_cast<std::size_t>(k)]].AsVector() ^ p[ring[static_cast<std::size_t>((k + 1) % 5)]].AsVector();
        for (int k = 0; k < 5; ++k)
        {
          const VyrMathPoint& before = p[ring[static_cast<std::size_t>((k + 4) % 5)]];
          const VyrMathPoint& at = p[ring[static_cast<std::size_t>(k)]];
          const VyrMathPoint& after = p[ring[static_cast<std::size_t>((k + 1) % 5)]];
          const double angle = CornerAngle(before, at, after);
          // The sign test is needed beside the angle: a reflex corner of 200 degrees measures as
          // 160, within the bounds, and only its turn against the normal gives it away.
          if (((at - before) ^ (after - at)) * normal <= 0.0 || angle < kPentagonLeast || angle > kPentagonMost)
            return {};
        }
        return ring;
      }
  }
  return {};
}
}  // namespace

VyrInstantMeshes::VyrInstantMeshes(const VyrIMFaceMatrix& faces, const VyrIMVertexMatrix& vertices,
                                   const VyrIMVertexMatrix& normals)
  : _faces(faces), _vertices(vertices), _normals(normals)
{}

VyrInstantMeshes* VyrCreateInstantMeshes(const VyrIMFaceMatrix& faces, const VyrIMVertexMatrix& vertices,
                                         const VyrIMVertexMatrix& normals)
{
  return new VyrInstantMeshes(faces, vertices, normals);
}

// The result matrices are written after the last failure return, so a failed run leaves the
// previous result in place. The input matrices are not changed, and a further run with other
// settings starts from them again.
int VyrInstantMeshes::Run()
{
  if (_faces.rows() != 3 || _vertices.rows() != 3 || _faces.cols() == 0 || _vertices.cols() == 0)
    return 1;
  if (_normals.size() != 0 && (_normals.rows() != 3 || _normals.cols() != _vertices.cols()))
    return 1;
  VyrRemeshMesh input;
  for (Eigen::Index v = 0; v < _vertices.cols(); ++v)
    input.vertices.emplace_back(_vertices(0, v), _vertices(1, v), _vertices(2, v));
  for (Eigen::Index f = 0; f < _faces.cols(); ++f)
  {
    std::array<int, 3> t{};
    for (int k = 0; k < 3; ++k)
    {
      const unsigned int v = _faces(k, f);
      // Compared while still unsigned, so that a number too large for int is refused before the
      // cast could make it negative.
      if (v >= static_cast<unsigned int>(_vertices.cols()))
        return 1;
      t[static_cast<std::size_t>(k)] = static_cast<int>(v);
    }
    input.triangles.push_back(t);
  }
  if (!VyrRemeshWork::IsSound(input))
    return 1;

  double area = 0.0;
  for (const auto& t : input.triangles)
    area += 0.5 * ((input.vertices[t[1]] - input.vertices[t[0]]) ^ (input.vertices[t[2]] - input.vertices[t[0]])).Norm();
  // A face count takes precedence over a vertex count, and either over the scale. Each counted
  // element is given a square of the surface: an area of 100 with 400 faces gives an edge length
  // of sqrt(0.25) = 0.5.
  double scale = _scale;
  if (_faceCount > 0)
    scale = std::sqrt(area / _faceCount);
  else if (_vertexCount > 0)
    scale = std::sqrt(area / _vertexCount);
  // Written as a negation so that NaN is refused too, along with a zero area and the unset scale
  // of -1.
  if (!(scale > 0.0))
    return 2;

  VyrRemeshSettings settings;
  settings.targetSize = scale;
  settings.ridgeAngle = _creaseAngle;
  VyrRemeshWork work(input, settings);
  work.Run();
  const VyrRemeshField field = VyrRemeshField::Compute(work, _extrinsic, _deterministic, _alignToBoundaries, _smoothIterations, _seed);
  VyrRemeshMesh paired;
  work.Pair(_pureQuad ? kPurePairing : kPairing, &field.directions, paired);
  if (paired.triangles.empty() && paired.quadrangles.empty())
    return 3;

  // Export renumbers the live vertices in order: the field's normals follow them.
  std::vector<VyrMathVector> normals;
  for (int v = 0; v < static_cast<int>(work.Positions().size()); ++v)
    if (work.IsAlive(v))
      normals.push_back(field.normals[static_cast<std::size_t>(v)]);
  // Keeps the lookup by output vertex below within range; with equal counts it changes nothing.
  normals.resize(paired.vertices.size(), VyrMathVector(0.0, 0.0, 1.0));

  // Left-over triangles beside a quadrangle become pentagons where the pentagon is well shaped.
  std::vector<std::vector<int>> fans;
  std::vector<bool> merged(paired.quadrangles.size(), false);
  // Keyed by directed side, so a triangle finds its neighbour by looking up its own side reversed.
  std::map<std::pair<int, int>, int> quadSides;
  for (int q = 0; q < static_cast<int>(paired.quadrangles.size()); ++q)
    for (int k = 0; k < 4; ++k)
      quadSides[{paired.quadrangles[static_cast<std::size_t>(q)][static_cast<std::size_t>(k)],
                 paired.quadrangles[static_cast<std::size_t>(q)][static_cast<std::size_t>((k + 1) % 4)]}] = q;
  // Greedy, in triangle order: a quadrangle goes to the first triangle that forms an acceptable
  // pentagon with it, and `merged` bars it from later ones and from the output as a quadrangle.
  for (const auto& t : paired.triangles)
  {
    std::vector<int> ring;
    for (int k = 0; k < 3 && ring.empty(); ++k)
    {
      const auto side = quadSides.find({t[static_cast<std::size_t>((k + 1) % 3)], t[static_cast<std::size_t>(k)]});
      if (side == quadSides.end() || merged[static_cast<std::size_t>(side->second)])
        continue;
      ring = Pentagon(t, paired.quadrangles[static_cast<std::size_t>(side->second)], paired.vertices);
      if (!ring.empty())
        merged[static_cast<std::size_t>(side->second)] = true;
    }
    fans.push_back(ring.empty() ? std::vector<int>{t[0], t[1], t[2]} : ring);
  }

  // This count must match the columns written below. With 10 quadrangles and 2 left-over
  // triangles, one of them merged, it is 9 + 5 + 3 = 17 columns, and 2 centre vertices are added.
  Eigen::Index columns = 0;
  for (std::size_t q = 0; q < paired.quadrangles.size(); ++q)
    columns += merged[q] ? 0 : 1;
  for (const auto& ring : fans)
    columns += static_cast<Eigen::Index>(ring.size());
  const Eigen::Index vertexCount = static_cast<Eigen::Index>(paired.vertices.size() + fans.size());
  _resultFaces.resize(4, columns);
  _resultVertices.resize(3, vertexCount);
  _resultNormals.resize(3, vertexCount);
  for (std::size_t v = 0; v < paired.vertices.size(); ++v)
    for (int k = 0; k < 3; ++k)
    {
      _resultVertices(k, static_cast<Eigen::Index>(v)) = static_cast<float>(paired.vertices[v][k]);
      _resultNormals(k, static_cast<Eigen::Index>(v)) = static_cast<float>(normals[v][k]);
    }
  Eigen::Index column = 0;
  for (std::size_t q = 0; q < paired.quadrangles.size(); ++q)
    if (!merged[q])
    {
      for (int k = 0; k < 4; ++k)
        _resultFaces(k, column) = static_cast<unsigned int>(paired.quadrangles[q][static_cast<std::size_t>(k)]);
      ++column;
    }
  // Centres are numbered after the paired vertices, one for each fan in order.
  Eigen::Index centre = static_cast<Eigen::Index>(paired.vertices.size());
  for (const auto& ring : fans)
  {
    VyrMathVector sum(0.0, 0.0, 0.0), normal(0.0, 0.0, 0.0);
    for (int v : ring)
      sum += paired.vertices[static_cast<std::size_t>(v)].AsVector(), normal += normals[static_cast<std::size_t>(v)];
    // The centre is the plain mean of the corners and is not projected onto the surface. Normals
    // that cancel out stay a zero vector instead of being divided by zero.
    sum = sum / static_cast<double>(ring.size());
    normal = normal.Norm() > 0.0 ? normal / normal.Norm() : normal;
    for (int k = 0; k < 3; ++k)
    {
      _resultVertices(k, centre) = static_cast<float>(sum[k]);
      _resultNormals(k, centre) = static_cast<float>(normal[k]);
    }
    for (std::size_t i = 0; i < ring.size(); ++i)
    {
      _resultFaces(0, column) = static_cast<unsigned int>(ring[i]);
      _resultFaces(1, column) = static_cast<unsigned int>(ring[(i + 1) % ring.size()]);
      _resultFaces(2, column) = static_cast<unsigned int>(centre);
      _resultFaces(3, column) = static_cast<unsigned int>(centre);
      ++column;
    }
    ++centre;
  }
  return 0;
}

// Before a successful run the three matrices come back empty.
void VyrInstantMeshes::GetResult(VyrIMFaceMatrix& faces, VyrIMVertexMatrix& vertices, VyrIMVertexMatrix& normals) const
{
  faces = _resultFaces;
  vertices = _resultVertices;
  normals = _resultNormals;
}
