#include "VyrFreeVolumeMesher.h"

#include "VyrMathVector.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <map>
#include <mutex>
#include <numbers>
#include <streambuf>
#include <utility>

namespace nglib
{
#include <nglib.h>
}

namespace
{
// The slope of a pyramid's sides over its base when its four side triangles are equilateral.
const double kIdealSlope = std::atan(std::numbers::sqrt2);
// Of the inner angle at a base edge: two pyramids standing on the faces of that edge then stay
// apart, each side leaning by less than half the angle.
constexpr double kShareOfEdgeAngle = 0.45;
// Of the depth of the volume under a quadrangle's centre: pyramids on two facing walls then stay in
// their halves of the gap.
constexpr double kShareOfDepth = 0.45;

double SignedVolume(const VyrMathPoint& a, const VyrMathPoint& b, const VyrMathPoint& c,
                    const VyrMathPoint& d)
{
  return ((b - a) ^ (c - a)) * (d - a) / 6.0;
}

// The tetrahedral mesher writes its progress on standard output, which belongs to the host.
class QuietStandardOutput
{
public:
  QuietStandardOutput() : _saved(std::cout.rdbuf(&_sink)) {}
  ~QuietStandardOutput() { std::cout.rdbuf(_saved); }
  QuietStandardOutput(const QuietStandardOutput&) = delete;
  QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

private:
  class Sink : public std::streambuf
  {
  protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  };
  Sink _sink;
  std::streambuf* _saved;
};

// The tetrahedral mesher keeps global state: one call at a time.
std::mutex& MesherLock()
{
  static std::mutex lock;
  return lock;
}

HRESULT CheckFaces(std::span<const VyrMathPoint> points, std::span<const std::vector<int>> faces,
                   VyrFreeVolumeMesher::Kind kind)
{
  for (const std::vector<int>& face : faces)
  {
    const bool quadrangleAllowed = kind == VyrFreeVolumeMesher::Kind::Hybrid;
    if (face.size() != 3 && !(face.size() == 4 && quadrangleAllowed))
      return E_INVALIDARG;
    for (const int index : face)
      if (index < 0 || static_cast<std::size_t>(index) >= points.size())
        return E_INVALIDARG;
  }
  return S_OK;
}

// The pyramids of the hybrid kind, built on the boundary quadrangles before the tetrahedra fill the
// rest; the rest is bounded by the boundary triangles and the pyramids' side triangles.
class PyramidLayer
{
public:
  PyramidLayer(std::span<const std::vector<int>> faces, VyrFreeVolumeMesh& result)
      : _faces(faces),
        _result(result)
  {}

  HRESULT Build(std::vector<std::array<int, 3>>& innerBoundary)
  {
    IndexEdges();
    for (std::size_t f = 0; f < _faces.size(); ++f)
    {
      const std::vector<int>& face = _faces[f];
      if (face.size() == 3)
      {
        innerBoundary.push_back({face[0], face[1], face[2]});
        continue;
      }
      int apex = -1;
      VYR_TRY(StandPyramid(f, apex));
      // The base reversed turns its normal towards the apex.
      _result.pyramids.push_back({face[0], face[3], face[2], face[1], apex});
      for (std::size_t i = 0; i < 4; ++i)
        innerBoundary.push_back({face[i], face[(i + 1) % 4], apex});
    }
    return S_OK;
  }

private:
  void IndexEdges()
  {
    for (std::size_t f = 0; f < _faces.size(); ++f)
    {
      const std::vector<int>& face = _faces[f];
      for (std::size_t i = 0; i < face.size(); ++i)
      {
        EdgeUse& use = _edgeUses[{face[i], face[(i + 1) % face.size()]}];
        ++use.count;
        use.face = f;
      }
    }
  }

  // The outward normal of a face: the normal of its first three corners, or of its diagonals.
  VyrMathVector Normal(const std::vector<int>& face) const
  {
    const std::vector<VyrMathPoint>& p = _result.points;
    if (face.size() == 3)
      return ((p[face[1]] - p[face[0]]) ^ (p[face[2]] - p[face[0]])).Normalized();
    return ((p[face[2]] - p[face[0]]) ^ (p[face[3]] - p[face[1]])).Normalized();
  }

  // How far a ray from `from` along `direction` (a unit vector) runs before it meets a boundary face
  // other than `skip`; infinite when it meets none.
  double Depth(const VyrMathPoint& from, const VyrMathVector& direction, std::size_t skip) const
  {
    const std::vector<VyrMathPoint>& p = _result.points;
    double depth = HUGE_VAL;
    for (std::size_t f = 0; f < _faces.size(); ++f)
    {
      if (f == skip)
        continue;
      const std::vector<int>& face = _faces[f];
      for (std::size_t i = 1; i + 1 < face.size(); ++i)
      {
        const VyrMathVector e1 = p[face[i]] - p[face[0]];
        const VyrMathVector e2 = p[face[i + 1]] - p[face[0]];
        const VyrMathVector q = direction ^ e2;
        const double det = e1 * q;
        if (det == 0.0)
          continue;
        const VyrMathVector s = from - p[face[0]];
        const double u = (s * q) / det;
        const VyrMathVector r = s ^ e1;
        const double v = (direction * r) / det;
        const double t = (e2 * r) / det;
        if (u >= 0.0 && v >= 0.0 && u + v <= 1.0 && t > 0.0)
          depth = std::min(depth, t);
      }
    }
    return depth;
  }

  // The angle inside the volume between a quadrangle and the face across its edge (a, b).
  HRESULT InnerAngle(const std::vector<int>& face, int a, int b, double& angle) const
  {
    const auto across = _edgeUses.find({b, a});
    const auto along = _edgeUses.find({a, b});
    if (across == _edgeUses.end() || across->second.count != 1 || along->second.count != 1)
      return VYR_FAIL("a boundary edge is not shared by exactly two faces");
    const std::vector<VyrMathPoint>& p = _result.points;
    const VyrMathVector tangent = (p[b] - p[a]).Normalized();
    const VyrMathVector normal = Normal(face);
    const VyrMathVector intoFace = normal ^ tangent;
    const VyrMathVector intoNeighbour = Normal(_faces[across->second.face]) ^ (-tangent);
    angle = std::atan2(intoNeighbour * (-normal), intoNeighbour * intoFace);
    if (angle < 0.0)
      angle += 2.0 * std::numbers::pi;
    return S_OK;
  }

  HRESULT StandPyramid(std::size_t f, int& apex)
  {
    const std::vector<int>& face = _faces[f];
    const std::vector<VyrMathPoint>& p = _result.points;
    VyrMathVector sum;
    for (const int corner : face)
      sum += p[corner] - VyrMathPoint();
    const VyrMathPoint centre = VyrMathPoint() + sum / 4.0;
    const VyrMathVector normal = Normal(face);
    if (normal.SquareNorm() == 0.0)
      return VYR_FAIL("a boundary quadrangle has no area");

    double height = HUGE_VAL;
    for (std::size_t i = 0; i < 4; ++i)
    {
      const int a = face[i];
      const int b = face[(i + 1) % 4];
      double angle = 0.0;
      VYR_TRY(InnerAngle(face, a, b, angle));
      const VyrMathVector tangent = (p[b] - p[a]).Normalized();
      const VyrMathVector offset = centre - p[a];
      const double toEdge = (offset - tangent * (offset * tangent)).Norm();
      height = std::min(height, toEdge * std::tan(std::min(kShareOfEdgeAngle * angle, kIdealSlope)));
    }
    height = std::min(height, kShareOfDepth * Depth(centre, -normal, f));
    const VyrMathPoint top = centre - normal * height;
    // Each corner with its two base neighbours and the apex must turn the right way; a quadrangle
    // that is not convex fails here whatever the height.
    for (std::size_t i = 0; i < 4; ++i)
      if (!(SignedVolume(p[face[i]], p[face[(i + 3) % 4]], p[face[(i + 1) % 4]], top) > 0.0))
        return VYR_FAIL("no pyramid stands on a boundary quadrangle");
    apex = static_cast<int>(_result.points.size());
    _result.points.push_back(top);
    return S_OK;
  }

  struct EdgeUse
  {
    int count = 0;
    std::size_t face = 0;
  };

  std::span<const std::vector<int>> _faces;
  VyrFreeVolumeMesh& _result;
  std::map<std::pair<int, int>, EdgeUse> _edgeUses;
};

// Hands a closed surface of outward triangles to the tetrahedral mesher and appends its
// tetrahedra, with the inner points it adds, to the result.
HRESULT FillWithTetrahedra(const std::vector<std::array<int, 3>>& boundary, double meshSize,
                           VyrFreeVolumeMesh& result)
{
  const std::lock_guard<std::mutex> locked(MesherLock());
  const QuietStandardOutput quiet;
  static std::once_flag initialised;
  std::call_once(initialised, [] { nglib::Ng_Init(); });

  nglib::Ng_Mesh* mesh = nglib::Ng_NewMesh();
  struct Release
  {
    nglib::Ng_Mesh* mesh;
    ~Release() { nglib::Ng_DeleteMesh(mesh); }
  } release{mesh};

  const int boundaryPoints = static_cast<int>(result.points.size());
  for (const VyrMathPoint& point : result.points)
  {
    double coordinates[3] = {point[0], point[1], point[2]};
    nglib::Ng_AddPoint(mesh, coordinates);
  }
  for (const std::array<int, 3>& triangle : boundary)
  {
    int corners[3] = {triangle[0] + 1, triangle[1] + 1, triangle[2] + 1};
    nglib::Ng_AddSurfaceElement(mesh, nglib::NG_TRIG, corners);
  }

  nglib::Ng_Meshing_Parameters parameters;
  parameters.maxh = meshSize;
  parameters.optsurfmeshenable = 0;
  parameters.second_order = 0;
  // The mesher throws where its boundary is open or crosses itself.
  nglib::Ng_Result generated = nglib::NG_ERROR;
  try
  {
    generated = nglib::Ng_GenerateVolumeMesh(mesh, &parameters);
  }
  catch (const std::exception&)
  {
    generated = nglib::NG_ERROR;
  }
  if (generated != nglib::NG_OK)
    return VYR_FAIL("the tetrahedral mesher could not fill the boundary");
  if (nglib::Ng_GetNSE(mesh) != static_cast<int>(boundary.size()) || nglib::Ng_GetNP(mesh) < boundaryPoints)
    return VYR_FAIL("the tetrahedral mesher changed the boundary");

  for (int i = 0; i < nglib::Ng_GetNP(mesh); ++i)
  {
    double coordinates[3];
    nglib::Ng_GetPoint(mesh, i + 1, coordinates);
    const VyrMathPoint point(coordinates[0], coordinates[1], coordinates[2]);
    if (i < boundaryPoints)
    {
      if (!(point == result.points[i]))
        return VYR_FAIL("the tetrahedral mesher moved a boundary point");
      continue;
    }
    result.points.push_back(point);
  }

  for (int e = 1; e <= nglib::Ng_GetNE(mesh); ++e)
  {
    int corners[NG_VOLUME_ELEMENT_MAXPOINTS];
    if (nglib::Ng_GetVolumeElement(mesh, e, corners) != nglib::NG_TET)
      return VYR_FAIL("the tetrahedral mesher made a cell that is not a tetrahedron");
    std::array<int, 4> tetrahedron = {corners[0] - 1, corners[1] - 1, corners[2] - 1, corners[3] - 1};
    const std::vector<VyrMathPoint>& p = result.points;
    const double volume =
        SignedVolume(p[tetrahedron[0]], p[tetrahedron[1]], p[tetrahedron[2]], p[tetrahedron[3]]);
    if (volume == 0.0)
      return VYR_FAIL("the tetrahedral mesher made a flat tetrahedron");
    if (volume < 0.0)
      std::swap(tetrahedron[1], tetrahedron[2]);
    result.tetrahedra.push_back(tetrahedron);
  }
  return S_OK;
}
}  // namespace

HRESULT VyrFreeVolumeMesher::Mesh(std::span<const VyrMathPoint> points,
                                  std::span<const std::vector<int>> faces, Kind kind, double meshSize,
                                  VyrFreeVolumeMesh& result)
{
  result = VyrFreeVolumeMesh();
  if (!(meshSize > 0.0) || faces.empty())
    return E_INVALIDARG;
  VYR_TRY(CheckFaces(points, faces, kind));

  result.points.assign(points.begin(), points.end());
  std::vector<std::array<int, 3>> innerBoundary;
  HRESULT hr = PyramidLayer(faces, result).Build(innerBoundary);
  if (SUCCEEDED(hr))
    hr = FillWithTetrahedra(innerBoundary, meshSize, result);
  if (FAILED(hr))
    result = VyrFreeVolumeMesh();
  return hr;
}
