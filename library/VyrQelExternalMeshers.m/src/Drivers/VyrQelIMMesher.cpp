/*
 * Remeshes a triangle mesh given as flat arrays and returns flat arrays with four node numbers per
 * face. `Execute` packs the input into matrices, runs a freshly created `VyrInstantMeshes` with
 * the object's settings, and unpacks the result; the inner steps answer 0 or 1, which it turns
 * into an HRESULT. The unpacking carries most of the logic: fans of degenerate faces around an
 * extra centre vertex become triangles or cut pentagons, and the centres disappear. The output
 * arrays come from new[] and belong to the caller.
 */
#include "VyrQelIMMesher.h"

#include "VyrScopeExit.h"
#include "VyrTrace.h"

#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr float kRemesherCreaseAngle = 30.0f;  // the run's crease angle, whatever the setting
constexpr int kLargestFan = 5;
}  // namespace

// The settings are copied one by one, here and in the assignment. A setting added to the class
// must be entered in both, or copies silently lose it.
VyrQelIMMesher::VyrQelIMMesher(const VyrQelIMMesher& other)
  : _configuration(other._configuration),
    _meshSize(other._meshSize),
    _creaseAngle(other._creaseAngle),
    _smoothPasses(other._smoothPasses),
    _extrinsic(other._extrinsic),
    _alignToBoundaries(other._alignToBoundaries)
{}

VyrQelIMMesher& VyrQelIMMesher::operator=(const VyrQelIMMesher& other)
{
  _configuration = other._configuration;
  _meshSize = other._meshSize;
  _creaseAngle = other._creaseAngle;
  _smoothPasses = other._smoothPasses;
  _extrinsic = other._extrinsic;
  _alignToBoundaries = other._alignToBoundaries;
  return *this;
}

// Answers 1 for accepted and -1 for refused, unlike the conversion steps, where 0 is success; a
// refused value leaves the setting as it was.
int VyrQelIMMesher::SetExtrinsic(int extrinsic)
{
  if (extrinsic != 0 && extrinsic != 1)
    return -1;
  _extrinsic = extrinsic;
  return 1;
}

int VyrQelIMMesher::SetAlignToBoundaries(int align)
{
  if (align != 0 && align != 1)
    return -1;
  _alignToBoundaries = align;
  return 1;
}

// The output parameters are written only by the last step after its checks, so on failure they
// keep whatever the caller put there.
HRESULT VyrQelIMMesher::Execute(int nbVertices, int nbTriangles, const float* vertices, const int* triangles,
                                const float* third, int& outNbVertices, int& outNbFaces, float*& outVertices,
                                int*& outFaces)
{
  if (nbVertices <= 0 || nbTriangles <= 0 || !vertices || !triangles)
    return VYR_FAIL("no vertices or triangles to remesh");
  VyrIMFaceMatrix faces;
  VyrIMVertexMatrix points, thirdMatrix;
  if (ConvertInputMatricesIntoIMMatrices(nbVertices, nbTriangles, vertices, triangles, third, faces, points, thirdMatrix))
    return VYR_FAIL("the input could not be converted into the mesher's matrices");
  VyrIMFaceMatrix resultFaces;
  VyrIMVertexMatrix resultPoints, resultThird;
  if (ExecuteInternal(faces, points, thirdMatrix, resultFaces, resultPoints, resultThird))
    return VYR_FAIL("the mesher failed on the triangles");
  if (ConvertIMMatricesIntoOutputMatrices(resultFaces, resultPoints, resultThird, outNbVertices, outNbFaces,
                                          outVertices, outFaces))
    return VYR_FAIL("the mesher's result could not be converted into the output");
  return S_OK;
}

int VyrQelIMMesher::ConvertInputMatricesIntoIMMatrices(int nbVertices, int nbTriangles, const float* vertices,
                                                       const int* triangles, const float* third, VyrIMFaceMatrix& faces,
                                                       VyrIMVertexMatrix& points, VyrIMVertexMatrix& thirdMatrix) const
{
  // `third` is needed in extrinsic mode only; otherwise it is ignored and its matrix is emptied.
  if (nbVertices <= 0 || nbTriangles <= 0 || !vertices || !triangles || (_extrinsic == 1 && !third))
    return 1;
  points.resize(3, nbVertices);
  for (int i = 0; i < nbVertices; ++i)
    for (int k = 0; k < 3; ++k)
      points(k, i) = vertices[3 * i + k];
  faces.resize(3, nbTriangles);
  for (int t = 0; t < nbTriangles; ++t)
    for (int k = 0; k < 3; ++k)
      faces(k, t) = static_cast<unsigned int>(triangles[3 * t + k]);
  if (_extrinsic == 1)
  {
    thirdMatrix.resize(3, nbVertices);
    for (int i = 0; i < nbVertices; ++i)
      for (int k = 0; k < 3; ++k)
        thirdMatrix(k, i) = third[3 * i + k];
  }
  else
    thirdMatrix.resize(0, 0);
  return 0;
}

int VyrQelIMMesher::CreateIMMatrices(int nbVertices, int nbTriangles, const float* vertices, const int* triangles,
                                     const float* third, VyrIMFaceMatrix& faces, VyrIMVertexMatrix& points,
                                     VyrIMVertexMatrix& thirdMatrix) const
{
  return ConvertInputMatricesIntoIMMatrices(nbVertices, nbTriangles, vertices, triangles, third, faces, points,
                                            thirdMatrix);
}

int VyrQelIMMesher::ExecuteInternal(VyrIMFaceMatrix faces, VyrIMVertexMatrix points, VyrIMVertexMatrix thirdMatrix,
                                    VyrIMFaceMatrix& outFaces, VyrIMVertexMatrix& outPoints,
                                    VyrIMVertexMatrix& outThird) const
{
  if (points.cols() == 0 || faces.cols() == 0 || _meshSize <= 0.0)
    return 1;
  outThird.resize(0, 0);

  // The remesher talks on the standard output: nothing of it reaches the console.
  std::streambuf* const console = std::cout.rdbuf(nullptr);
  // Runs on each way out, exceptions included. Setting the buffer again also clears the error
  // state that a null buffer gives the stream, so later output works.
  const VyrScopeExit restore([console] { std::cout.rdbuf(console); });

  const std::unique_ptr<VyrInstantMeshes> remesher(VyrCreateInstantMeshes(faces, points, thirdMatrix));
  if (!remesher)
    return 1;
  remesher->SetCreaseAngle(kRemesherCreaseAngle);
  remesher->SetExtrinsic(_extrinsic != 0);
  remesher->SetDeterministic(_configuration != VyrQelIMFast);
  remesher->SetAlignToBoundaries(_alignToBoundaries != 0);
  remesher->SetSmoothIterations(_smoothPasses);
  remesher->SetScale(static_cast<float>(_meshSize));
  remesher->SetFaceCount(-1);
  remesher->SetVertexCount(0);
  // Other faces than quadrangles are allowed; the output conversion expects them as fans.
  remesher->SetPureQuad(false);
  remesher->SetSeed(0);
  if (remesher->Run() != 0)
    return 1;
  remesher->GetResult(outFaces, outPoints, outThird);
  return 0;
}

int VyrQelIMMesher::ConvertIMMatricesIntoOutputMatrices(VyrIMFaceMatrix faces, VyrIMVertexMatrix points,
                                                        VyrIMVertexMatrix /*thirdMatrix*/, int& outNbVertices,
                                                        int& outNbFaces, float*& outVertices, int*& outFaces) const
{
  if (faces.cols() == 0 || points.cols() == 0)
    return 1;
  if (faces.rows() != 4)
  {
    if (VyrQelTraceServices::_Print)
      VyrQelTraceServices::_Print->TraPrint("Nb Rows of the faces matrix different than 4");
    return 1;
  }
  if (points.rows() < 3)
    return 1;
  // Checking the numbers first lets the code below index `renumber` and `points` without further
  // tests.
  const Eigen::Index vertexCount = points.cols();
  for (Eigen::Index f = 0; f < faces.cols(); ++f)
    for (int k = 0; k < 4; ++k)
      if (faces(k, f) >= static_cast<unsigned int>(vertexCount))
        return 1;  // a vertex number the result does not have

  // Fans: for each centre, its sides a -> b by start (a later side with the same start wins).
  std::map<unsigned int, std::map<unsigned int, unsigned int>> fans;
  // A face whose last two numbers agree is one side of a fan. With (4, 5, 9, 9), (5, 6, 9, 9) and
  // (6, 4, 9, 9), centre 9 gets the sides 4 to 5, 5 to 6 and 6 to 4, which make the triangle 4, 5,
  // 6.
  for (Eigen::Index f = 0; f < faces.cols(); ++f)
    if (faces(2, f) == faces(3, f))
      fans[faces(2, f)][faces(0, f)] = faces(1, f);
  // A quadrangle on a fan centre is not a result the fans explain.
  for (Eigen::Index f = 0; f < faces.cols(); ++f)
    if (faces(2, f) != faces(3, f))
      for (int k = 0; k < 4; ++k)
        if (fans.count(faces(k, f)))
          return 1;

  // Centres keep -1, the others move down by the number of centres before them: with 5 vertices
  // and centre 2 the new numbers are 0, 1, -1, 2, 3.
  std::vector<int> renumber(static_cast<std::size_t>(vertexCount), -1);
  std::vector<float> vertices;
  int dropped = 0;
  for (Eigen::Index v = 0; v < vertexCount; ++v)
  {
    if (fans.count(static_cast<unsigned int>(v)))
    {
      ++dropped;
      continue;
    }
    renumber[static_cast<std::size_t>(v)] = static_cast<int>(v) - dropped;
    for (int k = 0; k < 3; ++k)
      vertices.push_back(points(k, v));
  }

  std::vector<int> written;
  const auto write = [&](int a, int b, int c, int d) { written.insert(written.end(), {a, b, c, d}); };
  const auto number = [&](unsigned int v) { return renumber[v]; };
  // Quadrangles are written first, then the fans in ascending order of centre, which the map
  // gives.
  for (Eigen::Index f = 0; f < faces.cols(); ++f)
    if (faces(2, f) != faces(3, f))
      write(number(faces(0, f)), number(faces(1, f)), number(faces(2, f)), number(faces(3, f)));

  for (const auto& [centre, sides] : fans)
  {
    (void)centre;
    std::vector<unsigned int> ring;
    const unsigned int start = sides.begin()->first;
    unsigned int at = start;
    bool closed = false;
    for (std::size_t taken = 0; taken < sides.size(); ++taken)
    {
      if (ring.size() == kLargestFan)
        return 1;
      ring.push_back(at);
      const auto next = sides.find(at);
      if (next == sides.end())
        break;
      at = next->second;
      if (at == start)
      {
        closed = true;
        break;
      }
    }
    // A ring that does not close, or that leaves sides of its fan unused, is no face.
    if (!closed || ring.size() != sides.size())
      return 1;
    // A corner that is itself the centre of another fan was dropped and has no number to write.
    for (unsigned int v : ring)
      if (number(v) < 0)
        return 1;
    // Three sides give a triangle, with -1 in the fourth place. Five give a triangle and a
    // quadrangle; any other length fails the whole conversion.
    if (ring.size() == 3)
      write(number(ring[0]), number(ring[1]), number(ring[2]), -1);
    else if (ring.size() == 5)
    {
      const auto position = [&](unsigned int v) {
        return Eigen::Vector3f(points(0, v), points(1, v), points(2, v));
      };
      // Picks the corner whose angle is farthest from 90 degrees by the absolute cosine: 90 gives
      // 0, 120 gives 0.5 and 150 about 0.87. On a tie the first stays, and a side of length zero
      // counts as 0 to avoid the division.
      int corner = 0;
      double largest = 0.0;
      for (int i = 0; i < 5; ++i)
      {
        // The sides are differences of single-precision positions; the rest is in double.
        const Eigen::Vector3d u = (position(ring[static_cast<std::size_t>(i)]) -
                                   position(ring[static_cast<std::size_t>((i + 4) % 5)]))
                                      .cast<double>();
        const Eigen::Vector3d w = (position(ring[static_cast<std::size_t>((i + 1) % 5)]) -
                                   position(ring[static_cast<std::size_t>(i)]))
                                      .cast<double>();
        const double lengths = u.norm() * w.norm();
        const double value = lengths > 0.0 ? std::fabs(u.dot(w)) / lengths : 0.0;
        if (value > largest)
          largest = value, corner = i;
      }
      // The cut runs from the chosen corner to the second one after it. With corner 3 the triangle
      // takes the ring positions 3, 4, 0 and the quadrangle 3, 0, 1, 2, so both keep the ring's
      // direction.
      const auto r = [&](int i) { return number(ring[static_cast<std::size_t>((corner + i) % 5)]); };
      write(r(0), r(1), r(2), -1);
      write(r(0), r(2), r(3), r(4));
    }
    else
      return 1;
  }

  outNbVertices = static_cast<int>(vertices.size() / 3);
  outNbFaces = static_cast<int>(written.size() / 4);
  // Nothing is allocated for the caller before this point, so the refusals above leave nothing to
  // free.
  outVertices = new float[vertices.size()];
  std::copy(vertices.begin(), vertices.end(), outVertices);
  outFaces = new int[written.size()];
  std::copy(written.begin(), written.end(), outFaces);
  return 0;
}
