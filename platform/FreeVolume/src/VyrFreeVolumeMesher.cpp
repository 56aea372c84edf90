#include "VyrFreeVolumeMesher.h"

#include "VyrFreeVolumeTetrahedra.h"
#include "VyrMathVector.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <numbers>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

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

// A tetrahedron whose scaled Jacobian stays below this at some corner (a thousandth of a regular
// one's) fills next to nothing: its four corners lie nearly in one plane.
constexpr double kFlatJacobian = 1e-3;
// Below this scaled Jacobian a tetrahedron has no volume to speak of: its corners lie in one plane
// but for rounding, and the sign of its volume says nothing of its turn.
constexpr double kNoVolumeJacobian = 1e-9;
// Where the crossing edges of a flat tetrahedron meet, as a share of each edge from either end:
// closer to an end, the edges do not cross inside the tetrahedron.
constexpr double kCrossingMargin = 0.05;

// The smallest scaled Jacobian of a tetrahedron over its corners: 1 for a regular one, 0 for a flat
// one, negative when it is turned over. The determinant is six times the volume at every corner.
double ScaledJacobian(const VyrMathPoint& a, const VyrMathPoint& b, const VyrMathPoint& c, const VyrMathPoint& d)
{
  const VyrMathPoint* corner[4] = {&a, &b, &c, &d};
  double longest = 0.0;
  for (int k = 0; k < 4; ++k)
  {
    double product = 1.0;
    for (int j = 1; j < 4; ++j)
      product *= (*corner[(k + j) % 4] - *corner[k]).Norm();
    longest = std::max(longest, product);
  }
  if (!(longest > 0.0))
    return 0.0;
  return 6.0 * SignedVolume(a, b, c, d) * std::numbers::sqrt2 / longest;
}

// Splits the flat tetrahedra that a boundary of two close walls with matching meshes leaves: four
// boundary points in one plane, two edges of the walls and the two diagonals across the gap between
// them, each diagonal taken by the cells on one side. The flat cell goes, and the point where its two
// diagonals cross splits every other cell on either diagonal in two, so that both sides meet on the
// same four triangles. A flat cell whose diagonals do not cross, that has a boundary edge among them,
// or whose split would leave a cell that is flat or turned over stays as it is.
class FlatTetrahedra
{
public:
  FlatTetrahedra(std::span<const std::array<int, 3>> boundary, VyrFreeVolumeMesh& mesh)
      : _mesh(mesh)
  {
    for (const std::array<int, 3>& triangle : boundary)
      for (std::size_t i = 0; i < 3; ++i)
        _boundaryEdges.insert(Edge(triangle[i], triangle[(i + 1) % 3]));
  }

  int Split()
  {
    int split = 0;
    for (std::size_t t = 0; t < _mesh.tetrahedra.size();)
    {
      if (IsFlat(_mesh.tetrahedra[t]) && SplitAt(t))
        ++split;  // the next cell has taken the place of the flat one
      else
        ++t;
    }
    return split;
  }

private:
  using Tetrahedron = std::array<int, 4>;

  static std::pair<int, int> Edge(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

  bool IsFlat(const Tetrahedron& t) const
  {
    const std::vector<VyrMathPoint>& p = _mesh.points;
    return ScaledJacobian(p[t[0]], p[t[1]], p[t[2]], p[t[3]]) < kFlatJacobian;
  }

  // Where the segments (a, c) and (b, d) come closest, when that is well inside both.
  bool Crossing(int a, int c, int b, int d, VyrMathPoint& where, double& gap) const
  {
    const std::vector<VyrMathPoint>& p = _mesh.points;
    const VyrMathVector u = p[c] - p[a];
    const VyrMathVector v = p[d] - p[b];
    const VyrMathVector w = p[a] - p[b];
    const double uu = u * u;
    const double uv = u * v;
    const double vv = v * v;
    const double denominator = uu * vv - uv * uv;
    if (!(denominator > 0.0))
      return false;  // parallel
    const double s = (uv * (v * w) - vv * (u * w)) / denominator;
    const double r = (uu * (v * w) - uv * (u * w)) / denominator;
    if (s < kCrossingMargin || s > 1.0 - kCrossingMargin || r < kCrossingMargin || r > 1.0 - kCrossingMargin)
      return false;
    const VyrMathPoint onFirst = p[a] + u * s;
    const VyrMathPoint onSecond = p[b] + v * r;
    where = onFirst + (onSecond - onFirst) * 0.5;
    gap = (onSecond - onFirst).Norm();
    return true;
  }

  bool SplitAt(std::size_t flat)
  {
    const Tetrahedron f = _mesh.tetrahedra[flat];
    // The three pairs of opposite edges; the diagonals are the pair that crosses.
    const int pairs[3][4] = {{0, 2, 1, 3}, {0, 1, 2, 3}, {0, 3, 1, 2}};
    int chosen = -1;
    VyrMathPoint middle;
    double closest = HUGE_VAL;
    for (int k = 0; k < 3; ++k)
    {
      VyrMathPoint where;
      double gap = 0.0;
      const int* e = pairs[k];
      if (Crossing(f[e[0]], f[e[1]], f[e[2]], f[e[3]], where, gap) && gap < closest)
      {
        chosen = k;
        middle = where;
        closest = gap;
      }
    }
    if (chosen < 0)
      return false;
    const std::pair<int, int> diagonals[2] = {Edge(f[pairs[chosen][0]], f[pairs[chosen][1]]),
                                              Edge(f[pairs[chosen][2]], f[pairs[chosen][3]])};
    for (const std::pair<int, int>& diagonal : diagonals)
      if (_boundaryEdges.count(diagonal))
        return false;

    const int added = static_cast<int>(_mesh.points.size());
    _mesh.points.push_back(middle);
    std::vector<Tetrahedron> cells;
    cells.reserve(_mesh.tetrahedra.size() + 16);
    bool sound = true;
    for (std::size_t t = 0; t < _mesh.tetrahedra.size() && sound; ++t)
    {
      const Tetrahedron& cell = _mesh.tetrahedra[t];
      if (t == flat)
        continue;
      const std::pair<int, int>* on = nullptr;
      for (const std::pair<int, int>& diagonal : diagonals)
        if (std::find(cell.begin(), cell.end(), diagonal.first) != cell.end() &&
            std::find(cell.begin(), cell.end(), diagonal.second) != cell.end())
          on = &diagonal;
      if (!on)
      {
        cells.push_back(cell);
        continue;
      }
      // Each half keeps the cell's turn: one end of the diagonal moves to the point on it.
      for (const int end : {on->first, on->second})
      {
        Tetrahedron half = cell;
        *std::find(half.begin(), half.end(), end) = added;
        const std::vector<VyrMathPoint>& p = _mesh.points;
        if (!(SignedVolume(p[half[0]], p[half[1]], p[half[2]], p[half[3]]) > 0.0) || IsFlat(half))
          sound = false;
        cells.push_back(half);
      }
    }
    if (!sound)
    {
      _mesh.points.pop_back();
      return false;
    }
    _mesh.tetrahedra = std::move(cells);
    return true;
  }

  VyrFreeVolumeMesh& _mesh;
  std::set<std::pair<int, int>> _boundaryEdges;
};

// One tetrahedral mesher at a time: each is a process of its own with all its memory.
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

// The exit status of the tetrahedral mesher's process when it cannot load the mesher's module.
constexpr int kModuleNotLoaded = 3;

// The module of the tetrahedral mesher, beside the library that holds this function.
std::string TetrahedraModulePath()
{
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&TetrahedraModulePath), &info) || !info.dli_fname)
    return kVyrFreeVolumeTetrahedraModule;
  return (std::filesystem::path(info.dli_fname).parent_path() / kVyrFreeVolumeTetrahedraModule).string();
}

// Loads the tetrahedral mesher's module and runs it; in the mesher's own process, which it ends.
[[noreturn]] void RunTetrahedralMesher(int descriptor, const std::vector<VyrMathPoint>& points,
                                       const std::vector<std::array<int, 3>>& boundary, double meshSize,
                                       int order, bool stopWhenFrontLeftOpen)
{
  void* module = ::dlopen(TetrahedraModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
  void* entry = module ? ::dlsym(module, kVyrFreeVolumeTetrahedraEntry) : nullptr;
  if (!entry)
    ::_exit(kModuleNotLoaded);
  reinterpret_cast<VyrFreeVolumeRunTetrahedraEntry>(entry)(descriptor, points, boundary, meshSize, order,
                                                           stopWhenFrontLeftOpen);
  ::_exit(0);
}

// Reads what the tetrahedral mesher's process writes, to its end.
class MesherReader
{
public:
  explicit MesherReader(int descriptor) : _descriptor(descriptor) {}

  template <class Value>
  bool Read(Value& value)
  {
    return ReadAll(&value, sizeof value);
  }

  bool ReadAll(void* data, std::size_t size)
  {
    char* bytes = static_cast<char*>(data);
    while (size > 0)
    {
      const ssize_t got = ::read(_descriptor, bytes, size);
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0)
        return false;
      bytes += got;
      size -= static_cast<std::size_t>(got);
    }
    return true;
  }

  // Reads and drops whatever is left, so that the writer never waits on a full pipe.
  void Drain()
  {
    char rest[4096];
    while (true)
    {
      const ssize_t got = ::read(_descriptor, rest, sizeof rest);
      if (got > 0 || (got < 0 && errno == EINTR))
        continue;
      return;
    }
  }

private:
  int _descriptor;
};

// Reads the mesher's verdict, its points and its tetrahedra (in its own corner order) into the
// result; a failure when the stream ends early or holds what a boundary of this size cannot give.
// A run stopped where its front left faces open reads nothing more and sets `frontLeftOpen`.
HRESULT ReadMesherResult(MesherReader& reader, VyrFreeVolumeMesh& result,
                         std::vector<std::array<int, 4>>& tetrahedra, bool& frontLeftOpen)
{
  frontLeftOpen = false;
  VyrFreeVolumeVerdict verdict = VyrFreeVolumeVerdict::Failed;
  if (!reader.Read(verdict))
    return VYR_FAIL("the tetrahedral mesher stopped before it could answer");
  switch (verdict)
  {
    case VyrFreeVolumeVerdict::Filled:
      break;
    case VyrFreeVolumeVerdict::FrontLeftOpen:
      frontLeftOpen = true;
      return S_OK;
    case VyrFreeVolumeVerdict::ChangedBoundary:
      return VYR_FAIL("the tetrahedral mesher changed the boundary");
    case VyrFreeVolumeVerdict::MovedBoundaryPoint:
      return VYR_FAIL("the tetrahedral mesher moved a boundary point");
    case VyrFreeVolumeVerdict::NotATetrahedron:
      return VYR_FAIL("the tetrahedral mesher made a cell that is not a tetrahedron");
    default:
      return VYR_FAIL("the tetrahedral mesher could not fill the boundary");
  }
  std::int64_t added = 0;
  if (!reader.Read(added) || added < 0)
    return VYR_FAIL("the tetrahedral mesher stopped before it could answer");
  for (std::int64_t i = 0; i < added; ++i)
  {
    double coordinates[3];
    if (!reader.ReadAll(coordinates, sizeof coordinates))
      return VYR_FAIL("the tetrahedral mesher stopped before it could answer");
    result.points.emplace_back(coordinates[0], coordinates[1], coordinates[2]);
  }
  std::int64_t cells = 0;
  if (!reader.Read(cells) || cells < 0)
    return VYR_FAIL("the tetrahedral mesher stopped before it could answer");
  const auto pointCount = static_cast<std::int32_t>(result.points.size());
  for (std::int64_t e = 0; e < cells; ++e)
  {
    std::int32_t corners[4];
    if (!reader.ReadAll(corners, sizeof corners))
      return VYR_FAIL("the tetrahedral mesher stopped before it could answer");
    for (const std::int32_t corner : corners)
      if (corner < 0 || corner >= pointCount)
        return VYR_FAIL("the tetrahedral mesher made a cell on a point it does not have");
    tetrahedra.push_back({corners[0], corners[1], corners[2], corners[3]});
  }
  return S_OK;
}

// How many orders of the points and triangles the tetrahedral mesher is given at most. Where its
// advancing front leaves faces open, the mesher repairs the region around them and hands back a
// mesh whose optimisation has stalled: a tenth to a half more cells, a share of good ones far lower,
// slivers, and often more time than a whole fill that closes. Whether the front closes turns on the
// order and the last bits of the points, not on the shape, so such a run is stopped at the open
// front, about half a fill in, and the boundary given again in another order. Most boundaries that
// leave it open close it in the second or third order; a few leave it open in nearly every order (a
// bladed impeller in seven of eight), and for them each order given up is time lost, several times a
// fill on a fine mesh, so the tries stop at three. The last order runs to its end whatever its front
// does: the repaired mesh is still a sound fill.
constexpr int kMesherOrders = 3;

// Runs the tetrahedral mesher on the boundary in one order, in a process of its own, and appends
// the inner points it adds to the result and its tetrahedra, in its own corner order, to
// `tetrahedra`; `frontLeftOpen` when it was stopped at an open front, with nothing appended.
HRESULT RunMesherProcess(const std::vector<std::array<int, 3>>& boundary, double meshSize, int order,
                         bool stopWhenFrontLeftOpen, VyrFreeVolumeMesh& result,
                         std::vector<std::array<int, 4>>& tetrahedra, bool& frontLeftOpen)
{
  frontLeftOpen = false;
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0)
    return VYR_FAIL("no pipe to the tetrahedral mesher");
  // What the host still holds in its buffers must not be written twice.
  std::cout.flush();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0)
  {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return VYR_FAIL("the tetrahedral mesher could not be started");
  }
  if (child == 0)
  {
    ::close(pipeEnds[0]);
    // The mesher writes its progress on standard output and error, which belong to the host.
    const int nowhere = ::open("/dev/null", O_WRONLY);
    if (nowhere >= 0)
    {
      ::dup2(nowhere, STDOUT_FILENO);
      ::dup2(nowhere, STDERR_FILENO);
    }
    RunTetrahedralMesher(pipeEnds[1], result.points, boundary, meshSize, order, stopWhenFrontLeftOpen);
  }
  ::close(pipeEnds[1]);
  MesherReader reader(pipeEnds[0]);
  const std::size_t boundaryPoints = result.points.size();
  HRESULT hr = ReadMesherResult(reader, result, tetrahedra, frontLeftOpen);
  reader.Drain();
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
  {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kModuleNotLoaded)
    hr = VyrFail(("the tetrahedral mesher could not be loaded from " + TetrahedraModulePath()).c_str(), __FILE__,
                 __LINE__);
  else if (WIFSIGNALED(status))
    hr = VyrFail(("the tetrahedral mesher crashed on this boundary (signal " + std::to_string(WTERMSIG(status)) +
                  ")").c_str(),
                 __FILE__, __LINE__);
  if (FAILED(hr))
  {
    result.points.resize(boundaryPoints);
    tetrahedra.clear();
    frontLeftOpen = false;
  }
  return hr;
}

// Hands a closed surface of outward triangles to the tetrahedral mesher, in a process of its own
// for each order tried, and appends its tetrahedra, with the inner points it adds, to the result.
HRESULT FillWithTetrahedra(const std::vector<std::array<int, 3>>& boundary, double meshSize,
                           VyrFreeVolumeMesh& result)
{
  const std::lock_guard<std::mutex> locked(MesherLock());
  std::vector<std::array<int, 4>> tetrahedra;
  bool frontLeftOpen = true;
  for (int order = 0; frontLeftOpen && order < kMesherOrders; ++order)
    VYR_TRY(RunMesherProcess(boundary, meshSize, order, /*stopWhenFrontLeftOpen=*/order + 1 < kMesherOrders,
                             result, tetrahedra, frontLeftOpen));

  // The mesher turns every tetrahedron of a boundary with outward faces one way: corner 3 on the
  // side of (0, 1, 2) that the left-hand rule points to. One turned the other way, or flat, is a
  // cell that overlaps its neighbours or fills nothing, so the mesh is refused.
  const std::vector<VyrMathPoint>& p = result.points;
  for (std::array<int, 4>& tetrahedron : tetrahedra)
  {
    const double volume =
        SignedVolume(p[tetrahedron[0]], p[tetrahedron[1]], p[tetrahedron[2]], p[tetrahedron[3]]);
    if (volume == 0.0)
      return VYR_FAIL("the tetrahedral mesher made a flat tetrahedron");
    if (volume > 0.0)
      return VYR_FAIL("the tetrahedral mesher made an inverted tetrahedron");
    std::swap(tetrahedron[1], tetrahedron[2]);
  }
  result.tetrahedra = std::move(tetrahedra);
  VyrFreeVolumeMesher::SplitFlatTetrahedra(boundary, result);
  // Four corners in one plane seldom give a volume of exactly zero: rounding leaves a trace of
  // either sign, which the test above takes for a turn. What the split left of those cells is refused.
  if (VyrFreeVolumeMesher::HasCellOfNoVolume(result))
    return VYR_FAIL("the tetrahedral mesher made a flat tetrahedron");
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

bool VyrFreeVolumeMesher::HasCellOfNoVolume(const VyrFreeVolumeMesh& mesh)
{
  const std::vector<VyrMathPoint>& p = mesh.points;
  return std::any_of(mesh.tetrahedra.begin(), mesh.tetrahedra.end(), [&p](const std::array<int, 4>& t) {
    return !(ScaledJacobian(p[t[0]], p[t[1]], p[t[2]], p[t[3]]) >= kNoVolumeJacobian);
  });
}

int VyrFreeVolumeMesher::SplitFlatTetrahedra(std::span<const std::array<int, 3>> boundary, VyrFreeVolumeMesh& mesh)
{
  return FlatTetrahedra(boundary, mesh).Split();
}
