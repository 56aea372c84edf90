// The host's free volume meshers: the boundary they keep, the orientation of their cells and the
// volume they fill, on closed surfaces made of triangles and quadrangles.
#include "VyrFreeVolumeMesher.h"
#include "VyrTestDevLog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <link.h>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using Face = std::vector<int>;

struct Surface
{
  std::string name;
  std::vector<VyrMathPoint> points;
  std::vector<Face> faces;
};

double Volume(const VyrMathPoint& a, const VyrMathPoint& b, const VyrMathPoint& c, const VyrMathPoint& d)
{
  return ((b - a) ^ (c - a)) * (d - a) / 6.0;
}

// The volume a closed surface of outward faces encloses, by the divergence theorem.
double EnclosedVolume(const Surface& surface)
{
  const VyrMathPoint origin;
  double volume = 0.0;
  for (const Face& face : surface.faces)
    for (std::size_t i = 1; i + 1 < face.size(); ++i)
      volume += Volume(origin, surface.points[face[0]], surface.points[face[i]], surface.points[face[i + 1]]);
  return volume;
}

// A box, 20 x 10 x 6 unless given, each side a grid of quadrangles (4 x 3 x 2 cells unless given);
// the sides listed in `split` are cut into triangles along alternating diagonals.
Surface Box(const std::string& name, std::vector<int> split, const VyrMathVector& size = {20.0, 10.0, 6.0},
            std::array<int, 3> cells = {4, 3, 2})
{
  Surface box{name, {}, {}};
  std::map<std::array<int, 3>, int> index;
  auto point = [&](int i, int j, int k) {
    const std::array<int, 3> key = {i, j, k};
    const auto [it, added] = index.try_emplace(key, static_cast<int>(box.points.size()));
    if (added)
      box.points.emplace_back(size[0] * i / cells[0], size[1] * j / cells[1], size[2] * k / cells[2]);
    return it->second;
  };
  // A side normal to axis `a` at its low or high end; (u, v) the other two axes in a right-handed turn.
  for (int side = 0; side < 6; ++side)
  {
    const int a = side / 2;
    const bool high = side % 2 == 1;
    const int u = (a + 1) % 3;
    const int v = (a + 2) % 3;
    const bool cut = std::find(split.begin(), split.end(), side) != split.end();
    for (int s = 0; s < cells[u]; ++s)
      for (int t = 0; t < cells[v]; ++t)
      {
        auto at = [&](int ds, int dt) {
          int c[3];
          c[a] = high ? cells[a] : 0;
          c[u] = s + ds;
          c[v] = t + dt;
          return point(c[0], c[1], c[2]);
        };
        Face quad = {at(0, 0), at(1, 0), at(1, 1), at(0, 1)};  // normal along +a
        if (!high)
          std::reverse(quad.begin(), quad.end());
        if (!cut)
          box.faces.push_back(quad);
        else if ((s + t) % 2 == 0)
        {
          box.faces.push_back({quad[0], quad[1], quad[2]});
          box.faces.push_back({quad[0], quad[2], quad[3]});
        }
        else
        {
          box.faces.push_back({quad[0], quad[1], quad[3]});
          box.faces.push_back({quad[1], quad[2], quad[3]});
        }
      }
  }
  return box;
}

// An L-shaped prism: its re-entrant edge has an inner angle of 270 degrees and its other long edges
// 90 degrees; the two ends are triangles, the long sides quadrangles.
Surface LPrism()
{
  Surface prism{"L prism", {}, {}};
  const double outline[6][2] = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
  for (const double z : {0.0, 8.0})
    for (const auto& corner : outline)
      prism.points.emplace_back(corner[0], corner[1], z);
  for (int i = 0; i < 6; ++i)
    prism.faces.push_back({i, (i + 1) % 6, 6 + (i + 1) % 6, 6 + i});
  // The ends in triangles: bottom facing -z, top facing +z.
  const int fan[4][3] = {{0, 3, 5}, {0, 1, 3}, {1, 2, 3}, {3, 4, 5}};
  for (const auto& t : fan)
  {
    prism.faces.push_back({t[0], t[2], t[1]});
    prism.faces.push_back({6 + t[0], 6 + t[1], 6 + t[2]});
  }
  return prism;
}

// A prism 5 high on a dart (an arrowhead of four corners, its corner (3, 3) re-entrant): its sides
// are rectangles, its two ends quadrangles that are not convex.
Surface DartPrism()
{
  Surface prism{"dart prism", {}, {}};
  const double outline[4][2] = {{0, 0}, {10, 0}, {3, 3}, {0, 10}};
  for (const double z : {0.0, 5.0})
    for (const auto& corner : outline)
      prism.points.emplace_back(corner[0], corner[1], z);
  for (int i = 0; i < 4; ++i)
    prism.faces.push_back({i, (i + 1) % 4, 4 + (i + 1) % 4, 4 + i});
  prism.faces.push_back({3, 2, 1, 0});
  prism.faces.push_back({4, 5, 6, 7});
  return prism;
}

// A tube of thin wall (radius 10, wall 0.3, height 10), each ring of 48 points turned by half a
// step from the one below, its sides and ends in triangles. Given to the tetrahedral mesher as it
// stands, its advancing front leaves faces open, and the mesh after the mesher's repair is mostly
// slivers.
Surface TwistedTube()
{
  constexpr int kAround = 48;
  constexpr int kRings = 4;
  constexpr double kRadius = 10.0;
  constexpr double kWall = 0.3;
  constexpr double kHeight = 10.0;
  Surface tube{"twisted tube", {}, {}};
  auto at = [](int wall, int ring, int step) { return (wall * kRings + ring) * kAround + step % kAround; };
  for (const double radius : {kRadius, kRadius - kWall})
    for (int ring = 0; ring < kRings; ++ring)
      for (int step = 0; step < kAround; ++step)
      {
        const double angle = 2.0 * std::numbers::pi * (step + 0.5 * ring) / kAround;
        tube.points.emplace_back(radius * std::cos(angle), radius * std::sin(angle), kHeight * ring / (kRings - 1));
      }
  for (int ring = 0; ring + 1 < kRings; ++ring)
    for (int step = 0; step < kAround; ++step)
    {
      const int o[4] = {at(0, ring, step), at(0, ring, step + 1), at(0, ring + 1, step + 1), at(0, ring + 1, step)};
      tube.faces.push_back({o[0], o[1], o[2]});
      tube.faces.push_back({o[0], o[2], o[3]});
      const int i[4] = {at(1, ring, step), at(1, ring, step + 1), at(1, ring + 1, step + 1), at(1, ring + 1, step)};
      tube.faces.push_back({i[0], i[2], i[1]});
      tube.faces.push_back({i[0], i[3], i[2]});
    }
  for (const int ring : {0, kRings - 1})
    for (int step = 0; step < kAround; ++step)
    {
      const int q[4] = {at(0, ring, step), at(0, ring, step + 1), at(1, ring, step + 1), at(1, ring, step)};
      if (ring == 0)
      {
        tube.faces.push_back({q[0], q[3], q[2]});
        tube.faces.push_back({q[0], q[2], q[1]});
      }
      else
      {
        tube.faces.push_back({q[0], q[1], q[2]});
        tube.faces.push_back({q[0], q[2], q[3]});
      }
    }
  return tube;
}

// The smallest scaled Jacobian of a tetrahedron over its corners: 1 when regular, 0 when flat.
double SmallestScaledJacobian(const VyrFreeVolumeMesh& mesh, const std::array<int, 4>& t)
{
  double smallest = 1.0;
  for (int k = 0; k < 4; ++k)
  {
    const VyrMathPoint& corner = mesh.points[t[k]];
    double lengths = 1.0;
    for (int j = 1; j < 4; ++j)
      lengths *= (mesh.points[t[(k + j) % 4]] - corner).Norm();
    const double volume = Volume(mesh.points[t[0]], mesh.points[t[1]], mesh.points[t[2]], mesh.points[t[3]]);
    smallest = std::min(smallest, 6.0 * volume * std::numbers::sqrt2 / lengths);
  }
  return smallest;
}

using FaceKey = std::vector<int>;

// The faces of the cells by their sorted corners, counted once for each cell that has them.
std::map<FaceKey, int> CellFaces(const VyrFreeVolumeMesh& mesh)
{
  std::map<FaceKey, int> faces;
  auto add = [&](std::vector<int> face) {
    std::vector<int> sorted = face;
    std::sort(sorted.begin(), sorted.end());
    ++faces[sorted];
  };
  for (const auto& t : mesh.tetrahedra)
    for (const auto& f :
         {std::vector<int>{t[0], t[2], t[1]}, {t[0], t[1], t[3]}, {t[1], t[2], t[3]}, {t[0], t[3], t[2]}})
      add(f);
  for (const auto& p : mesh.pyramids)
  {
    add({p[0], p[3], p[2], p[1]});
    for (int i = 0; i < 4; ++i)
      add({p[i], p[(i + 1) % 4], p[4]});
  }
  return faces;
}

// Every corner of a pyramid, with its two base neighbours and the apex, turns positively.
bool PyramidIsPositive(const VyrFreeVolumeMesh& mesh, const std::array<int, 5>& p)
{
  const auto& x = mesh.points;
  for (int i = 0; i < 4; ++i)
    if (!(Volume(x[p[i]], x[p[(i + 1) % 4]], x[p[(i + 3) % 4]], x[p[4]]) > 0.0))
      return false;
  return true;
}

void ExpectFilled(const Surface& surface, const VyrFreeVolumeMesh& mesh)
{
  // The boundary points stay where they were, at their indices.
  ASSERT_GE(mesh.points.size(), surface.points.size());
  for (std::size_t i = 0; i < surface.points.size(); ++i)
    EXPECT_EQ(mesh.points[i], surface.points[i]);

  double volume = 0.0;
  for (const auto& t : mesh.tetrahedra)
  {
    const double v = Volume(mesh.points[t[0]], mesh.points[t[1]], mesh.points[t[2]], mesh.points[t[3]]);
    EXPECT_GT(v, 0.0);
    volume += v;
  }
  for (const auto& p : mesh.pyramids)
  {
    EXPECT_TRUE(PyramidIsPositive(mesh, p));
    const auto& x = mesh.points;
    volume += Volume(x[p[0]], x[p[1]], x[p[2]], x[p[4]]) + Volume(x[p[0]], x[p[2]], x[p[3]], x[p[4]]);
  }
  const double enclosed = EnclosedVolume(surface);
  EXPECT_NEAR(volume, enclosed, 1e-9 * enclosed);

  // Every face of the cells is inner and shared by two, or a boundary face given, once.
  std::map<FaceKey, int> boundary;
  for (const Face& face : surface.faces)
  {
    std::vector<int> sorted = face;
    std::sort(sorted.begin(), sorted.end());
    boundary[sorted] = 0;
  }
  for (const auto& [face, count] : CellFaces(mesh))
  {
    const auto given = boundary.find(face);
    if (given != boundary.end())
    {
      EXPECT_EQ(count, 1);
      given->second = count;
    }
    else
      EXPECT_EQ(count, 2) << "an inner face not shared by two cells, or a boundary face not given";
  }
  for (const auto& [face, count] : boundary)
    EXPECT_EQ(count, 1) << "a boundary face lost";
}

// Whether a shared object whose file name holds `name` is loaded in this process.
bool IsLoaded(const std::string& name)
{
  bool found = false;
  auto look = [](dl_phdr_info* info, std::size_t, void* data) {
    const std::string file = info->dlpi_name ? info->dlpi_name : "";
    auto& [wanted, seen] = *static_cast<std::pair<const std::string*, bool*>*>(data);
    if (file.find(*wanted) != std::string::npos)
      *seen = true;
    return 0;
  };
  std::pair<const std::string*, bool*> data{&name, &found};
  dl_iterate_phdr(look, &data);
  return found;
}
}  // namespace

TEST(FreeVolumeMesher, TheTetrahedralMesherIsLoadedOnlyInTheProcessThatFills)
{
  EXPECT_FALSE(IsLoaded("libnglib")) << "a program that links the meshers loads nglib at its start";
  const Surface box = Box("triangulated box", {0, 1, 2, 3, 4, 5});
  VyrFreeVolumeMesh mesh;
  ASSERT_EQ(VyrFreeVolumeMesher::Mesh(box.points, box.faces, VyrFreeVolumeMesher::Kind::Tetrahedra, 5.0, mesh),
            S_OK);
  ExpectFilled(box, mesh);
  EXPECT_FALSE(IsLoaded("libnglib")) << "the fill loaded nglib into the host's own process";
}

TEST(FreeVolumeMesher, HybridKeepsEveryBoundaryFaceAndFillsTheVolume)
{
  for (const Surface& surface :
       {Box("box of quadrangles", {}), Box("box with two triangle sides", {0, 5}), LPrism()})
  {
    SCOPED_TRACE(surface.name);
    VyrFreeVolumeMesh mesh;
    ASSERT_EQ(VyrFreeVolumeMesher::Mesh(surface.points, surface.faces, VyrFreeVolumeMesher::Kind::Hybrid, 3.0,
                                        mesh),
              S_OK);
    std::size_t quadrangles = 0;
    for (const Face& face : surface.faces)
      quadrangles += face.size() == 4;
    EXPECT_EQ(mesh.pyramids.size(), quadrangles);
    EXPECT_FALSE(mesh.tetrahedra.empty());
    ExpectFilled(surface, mesh);
  }
}

TEST(FreeVolumeMesher, TetrahedraFillATriangulatedBoxTheSameWayEachTime)
{
  const Surface box = Box("triangulated box", {0, 1, 2, 3, 4, 5});
  VyrFreeVolumeMesh first;
  ASSERT_EQ(
      VyrFreeVolumeMesher::Mesh(box.points, box.faces, VyrFreeVolumeMesher::Kind::Tetrahedra, 2.5, first),
      S_OK);
  EXPECT_TRUE(first.pyramids.empty());
  EXPECT_GT(first.points.size(), box.points.size()) << "a box at a finer size gets inner points";
  ExpectFilled(box, first);

  VyrFreeVolumeMesh second;
  ASSERT_EQ(
      VyrFreeVolumeMesher::Mesh(box.points, box.faces, VyrFreeVolumeMesher::Kind::Tetrahedra, 2.5, second),
      S_OK);
  EXPECT_EQ(first.points, second.points);
  EXPECT_EQ(first.tetrahedra, second.tetrahedra);
}

TEST(FreeVolumeMesher, ABoundaryWhoseFrontStaysOpenIsFilledAgainInAnotherOrder)
{
  const Surface tube = TwistedTube();
  VyrFreeVolumeMesh first;
  ASSERT_EQ(VyrFreeVolumeMesher::Mesh(tube.points, tube.faces, VyrFreeVolumeMesher::Kind::Tetrahedra, 3.0, first),
            S_OK);
  ExpectFilled(tube, first);
  // After the mesher's repair, some 7 % of the cells have a corner below a hundredth and the mesh has
  // some 2,500 cells; a front that closes gives about 1,500 and none so flat.
  const auto slivers = std::count_if(first.tetrahedra.begin(), first.tetrahedra.end(),
                                     [&first](const auto& t) { return SmallestScaledJacobian(first, t) < 0.01; });
  EXPECT_EQ(slivers, 0);
  EXPECT_LT(first.tetrahedra.size(), 2000u);

  VyrFreeVolumeMesh second;
  ASSERT_EQ(VyrFreeVolumeMesher::Mesh(tube.points, tube.faces, VyrFreeVolumeMesher::Kind::Tetrahedra, 3.0, second),
            S_OK);
  EXPECT_EQ(first.points, second.points);
  EXPECT_EQ(first.tetrahedra, second.tetrahedra);
}

TEST(FreeVolumeMesher, RefusesWhatItCannotFill)
{
  const Surface quads = Box("box of quadrangles", {});
  Surface open = Box("open box", {0, 1, 2, 3, 4, 5});
  open.faces.pop_back();
  Surface badIndex = Box("bad index", {0, 1, 2, 3, 4, 5});
  badIndex.faces.back()[1] = static_cast<int>(badIndex.points.size());
  Surface insideOut = Box("inside out", {0, 1, 2, 3, 4, 5});
  for (Face& face : insideOut.faces)
    std::reverse(face.begin(), face.end());
  // Two boxes as one boundary, the second moved by half its size: their faces cross.
  Surface crossing = Box("crossing", {0, 1, 2, 3, 4, 5});
  const int firstCount = static_cast<int>(crossing.points.size());
  const std::size_t firstFaces = crossing.faces.size();
  for (int i = 0; i < firstCount; ++i)
    crossing.points.push_back(crossing.points[i] + VyrMathVector(10.0, 5.0, 3.0));
  for (std::size_t f = 0; f < firstFaces; ++f)
  {
    Face moved = crossing.faces[f];
    for (int& index : moved)
      index += firstCount;
    crossing.faces.push_back(moved);
  }
  Surface openQuads = Box("open box of quadrangles", {});
  openQuads.faces.pop_back();
  // Four points in a row: the quadrangle's diagonals lie along each other.
  const Surface noArea{"quadrangle of no area", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 1, 2, 3}}};
  const Surface dart = DartPrism();
  struct Case
  {
    const char* name;
    const Surface& surface;
    VyrFreeVolumeMesher::Kind kind;
    double size;
    HRESULT expected;
    const char* reason;  // what the developer log is told, where the pyramids refuse the boundary
  };
  const Case cases[] = {
      {"quadrangles to the tetrahedral kind", quads, VyrFreeVolumeMesher::Kind::Tetrahedra, 3.0,
       E_INVALIDARG, nullptr},
      {"no mesh size", quads, VyrFreeVolumeMesher::Kind::Hybrid, 0.0, E_INVALIDARG, nullptr},
      {"an index past the points", badIndex, VyrFreeVolumeMesher::Kind::Tetrahedra, 3.0, E_INVALIDARG, nullptr},
      {"an open boundary, hybrid", open, VyrFreeVolumeMesher::Kind::Hybrid, 3.0, E_FAIL, nullptr},
      {"an open boundary, tetrahedra", open, VyrFreeVolumeMesher::Kind::Tetrahedra, 3.0, E_FAIL, nullptr},
      {"a boundary turned inside out", insideOut, VyrFreeVolumeMesher::Kind::Tetrahedra, 3.0, E_FAIL, nullptr},
      {"a boundary that crosses itself", crossing, VyrFreeVolumeMesher::Kind::Tetrahedra, 3.0, E_FAIL, nullptr},
      {"an open boundary of quadrangles", openQuads, VyrFreeVolumeMesher::Kind::Hybrid, 3.0, E_FAIL,
       "a boundary edge is not shared by exactly two faces"},
      {"a quadrangle of no area", noArea, VyrFreeVolumeMesher::Kind::Hybrid, 3.0, E_FAIL,
       "a boundary quadrangle has no area"},
      {"quadrangles that are not convex", dart, VyrFreeVolumeMesher::Kind::Hybrid, 3.0, E_FAIL,
       "no pyramid stands on a boundary quadrangle"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const VyrTestDevLogCapture log;
    VyrFreeVolumeMesh mesh;
    mesh.pyramids.push_back({0, 1, 2, 3, 4});
    EXPECT_EQ(VyrFreeVolumeMesher::Mesh(c.surface.points, c.surface.faces, c.kind, c.size, mesh), c.expected);
    EXPECT_TRUE(mesh.points.empty() && mesh.tetrahedra.empty() && mesh.pyramids.empty());
    if (c.reason)
    {
      EXPECT_TRUE(log.Holds(c.reason)) << log.Text();
    }
  }
}

namespace
{
// Two square pyramids base to base, the unit square at z = 0 between apexes above and below; the
// cells above take the diagonal (0, 2) of the square, those below (1, 3), and a flat cell on the
// square joins the two.
struct SquareWithTwoDiagonals
{
  Surface surface{"two pyramids",
                  {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0.7}, {0.5, 0.5, -0.7}},
                  {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {1, 0, 5}, {2, 1, 5}, {3, 2, 5}, {0, 3, 5}}};
  VyrFreeVolumeMesh mesh{surface.points, {{0, 1, 2, 4}, {0, 2, 3, 4}, {0, 3, 1, 5}, {1, 3, 2, 5}, {0, 1, 2, 3}}, {}};

  std::vector<std::array<int, 3>> Triangles() const
  {
    std::vector<std::array<int, 3>> triangles;
    for (const Face& face : surface.faces)
      triangles.push_back({face[0], face[1], face[2]});
    return triangles;
  }
};
}  // namespace

TEST(FreeVolumeMesher, AFlatCellBetweenTwoDiagonalsIsSplitAway)
{
  SquareWithTwoDiagonals square;
  EXPECT_EQ(VyrFreeVolumeMesher::SplitFlatTetrahedra(square.Triangles(), square.mesh), 1);
  ASSERT_EQ(square.mesh.points.size(), square.surface.points.size() + 1);
  EXPECT_LT((square.mesh.points.back() - VyrMathPoint(0.5, 0.5, 0.0)).Norm(), 1e-12)
      << "the diagonals cross at the square's centre";
  EXPECT_EQ(square.mesh.tetrahedra.size(), 8u);
  ExpectFilled(square.surface, square.mesh);
}

TEST(FreeVolumeMesher, AFlatCellStaysWhenItsDiagonalIsOnTheBoundary)
{
  // The square's diagonal (0, 2) drawn on the boundary: splitting it would change the faces given.
  SquareWithTwoDiagonals square;
  std::vector<std::array<int, 3>> triangles = square.Triangles();
  triangles.push_back({0, 2, 3});
  const VyrFreeVolumeMesh before = square.mesh;
  EXPECT_EQ(VyrFreeVolumeMesher::SplitFlatTetrahedra(triangles, square.mesh), 0);
  EXPECT_EQ(square.mesh.points, before.points);
  EXPECT_EQ(square.mesh.tetrahedra, before.tetrahedra);
}

TEST(FreeVolumeMesher, TheSplitLeavesTheCellsOffTheDiagonalsAsTheyAre)
{
  // A cell of its own beside the two pyramids, on none of the square's diagonals.
  SquareWithTwoDiagonals square;
  const int first = static_cast<int>(square.mesh.points.size());
  for (const VyrMathPoint& corner : {VyrMathPoint(5, 0, 0), VyrMathPoint(6, 0, 0), VyrMathPoint(5, 1, 0),
                                     VyrMathPoint(5, 0, 1)})
    square.mesh.points.push_back(corner);
  const std::array<int, 4> apart = {first, first + 1, first + 2, first + 3};
  square.mesh.tetrahedra.insert(square.mesh.tetrahedra.begin(), apart);
  EXPECT_EQ(VyrFreeVolumeMesher::SplitFlatTetrahedra(square.Triangles(), square.mesh), 1);
  EXPECT_EQ(square.mesh.tetrahedra.size(), 9u);
  EXPECT_EQ(std::count(square.mesh.tetrahedra.begin(), square.mesh.tetrahedra.end(), apart), 1);
  EXPECT_FALSE(VyrFreeVolumeMesher::HasCellOfNoVolume(square.mesh));
}

TEST(FreeVolumeMesher, AFlatCellStaysWhenItsSplitWouldLeaveAFlatCell)
{
  // The apex above the square brought down to a ten-thousandth of its side: the halves of the cells
  // above, split at the square's centre, would be as flat as the cell that joins the two sides.
  SquareWithTwoDiagonals square;
  square.mesh.points[4] = VyrMathPoint(0.5, 0.5, 1e-4);
  const VyrFreeVolumeMesh before = square.mesh;
  EXPECT_EQ(VyrFreeVolumeMesher::SplitFlatTetrahedra(square.Triangles(), square.mesh), 0);
  EXPECT_EQ(square.mesh.points, before.points) << "the point of the split given up stays";
  EXPECT_EQ(square.mesh.tetrahedra, before.tetrahedra);
}

TEST(FreeVolumeMesher, ACellOfNoVolumeIsFoundWhateverTheRoundingLeaves)
{
  SquareWithTwoDiagonals square;
  EXPECT_TRUE(VyrFreeVolumeMesher::HasCellOfNoVolume(square.mesh)) << "the flat cell on the square";
  // Turned and moved off the axes, the square's corners give the flat cell a volume of rounding only,
  // of either sign.
  for (VyrMathPoint& point : square.mesh.points)
  {
    const VyrMathPoint p = point;
    point = VyrMathPoint(17.3 + 0.6 * p.GetX() - 0.8 * p.GetZ(), -12.7 + p.GetY(), 1.5 + 0.8 * p.GetX() + 0.6 * p.GetZ());
  }
  EXPECT_TRUE(VyrFreeVolumeMesher::HasCellOfNoVolume(square.mesh));
  ASSERT_EQ(VyrFreeVolumeMesher::SplitFlatTetrahedra(square.Triangles(), square.mesh), 1);
  EXPECT_FALSE(VyrFreeVolumeMesher::HasCellOfNoVolume(square.mesh)) << "the split leaves sound cells only";
}
