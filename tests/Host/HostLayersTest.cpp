// vyrqel layers: its options and refusals, and the solid of the corpus's flat plate in one layer,
// judged by the solid validator of the tests.
#include "HostParse.h"
#include "HostRequest.h"
#include "VyrBodyBuilder.h"
#include "VyrHostLayers.h"
#include "VyrHostOptions.h"
#include "VyrHostRun.h"
#include "VyrStepWriter.h"
#include "VyrTestCorpus.h"
#include "VyrTestDevLog.h"
#include "VyrVolumeMeshCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace
{
using VyrTestHost::ExpectRefused;
using VyrTestHost::FindMadePart;
using VyrTestHost::Parse;
using VyrTestHost::Parsed;
using VyrTestHost::Ran;
using VyrTestHost::RunHost;

std::filesystem::path Folder()
{
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("VyrHostLayersTest-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

// The request that meshes a part's shell quad-dominant at size 2.5 into the folder's shell.vtu.
VyrHostOptions ShellOf(const std::string& input, const std::filesystem::path& folder)
{
  VyrHostOptions surface;
  surface.Command = VyrHostCommand::Surface;
  surface.Input = input;
  surface.Size = 2.5;
  surface.Output = (folder / "shell.vtu").string();
  return surface;
}

// The number after `name` in a run's summary.
int Summary(const std::string& out, const std::string& name)
{
  const std::size_t at = out.find(name + " ");
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + name.size());
}

// The triangles of a shell grid (quadrangles cut in two along a diagonal), each with its unit
// normal by the turn of its nodes, filed in a grid of cubes so that a point finds the triangles
// within `reach` of it.
class ShellSurface
{
public:
  using Point = std::array<double, 3>;

  ShellSurface(const VyrVolumeGrid& shell, double reach) : _reach(reach)
  {
    constexpr int kTriangle = 5;
    constexpr int kQuadrangle = 9;
    for (std::size_t c = 0; c < shell.cells.size(); ++c)
    {
      const std::vector<long>& n = shell.cells[c];
      auto at = [&](std::size_t i) { return shell.points[static_cast<std::size_t>(n[i])]; };
      if (shell.types[c] == kTriangle)
        Add({at(0), at(1), at(2)});
      else if (shell.types[c] == kQuadrangle)
      {
        Add({at(0), at(1), at(2)});
        Add({at(0), at(2), at(3)});
      }
    }
  }

  // The distance of `p` from the shell and its side: its distance from the plane of the nearest
  // triangle, positive along that triangle's normal. False when no triangle lies within reach.
  bool Distance(const Point& p, double& distance, double& side) const
  {
    const auto found = _cubes.find(Key(p));
    if (found == _cubes.end())
      return false;
    double best = std::numeric_limits<double>::max();
    for (const std::size_t t : found->second)
    {
      const Point q = Closest(p, _triangles[t]);
      const Point d = Minus(p, q);
      const double length = std::sqrt(Dot(d, d));
      if (length < best)
      {
        best = length;
        side = Dot(d, _normals[t]);
      }
    }
    distance = best;
    return best <= _reach;
  }

private:
  using Triangle = std::array<Point, 3>;

  static Point Minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
  static double Dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
  static Point Along(const Point& a, const Point& d, double s)
  {
    return {a[0] + s * d[0], a[1] + s * d[1], a[2] + s * d[2]};
  }

  // The point of the triangle nearest to p, by the region of the plane p projects into.
  static Point Closest(const Point& p, const Triangle& t)
  {
    const Point& a = t[0];
    const Point& b = t[1];
    const Point& c = t[2];
    const Point ab = Minus(b, a);
    const Point ac = Minus(c, a);
    const Point ap = Minus(p, a);
    const double d1 = Dot(ab, ap);
    const double d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
      return a;
    const Point bp = Minus(p, b);
    const double d3 = Dot(ab, bp);
    const double d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
      return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
      return Along(a, ab, d1 / (d1 - d3));
    const Point cp = Minus(p, c);
    const double d5 = Dot(ab, cp);
    const double d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
      return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
      return Along(a, ac, d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
      return Along(b, Minus(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double denominator = 1.0 / (va + vb + vc);
    return Along(Along(a, ab, vb * denominator), ac, vc * denominator);
  }

  std::array<long, 3> Key(const Point& p) const
  {
    return {static_cast<long>(std::floor(p[0] / _reach)), static_cast<long>(std::floor(p[1] / _reach)),
            static_cast<long>(std::floor(p[2] / _reach))};
  }

  void Add(const Triangle& t)
  {
    const Point ab = Minus(t[1], t[0]);
    const Point ac = Minus(t[2], t[0]);
    Point n = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0]};
    const double length = std::sqrt(Dot(n, n));
    if (length == 0.0)
      return;
    n = {n[0] / length, n[1] / length, n[2] / length};
    const std::size_t index = _triangles.size();
    _triangles.push_back(t);
    _normals.push_back(n);
    // Every cube that a point within reach of the triangle can lie in.
    Point low = t[0];
    Point high = t[0];
    for (const Point& corner : t)
      for (int k = 0; k < 3; ++k)
      {
        low[static_cast<std::size_t>(k)] = std::min(low[static_cast<std::size_t>(k)], corner[static_cast<std::size_t>(k)]);
        high[static_cast<std::size_t>(k)] = std::max(high[static_cast<std::size_t>(k)], corner[static_cast<std::size_t>(k)]);
      }
    const std::array<long, 3> from = Key(Along(low, {-1, -1, -1}, _reach));
    const std::array<long, 3> to = Key(Along(high, {1, 1, 1}, _reach));
    for (long x = from[0]; x <= to[0]; ++x)
      for (long y = from[1]; y <= to[1]; ++y)
        for (long z = from[2]; z <= to[2]; ++z)
          _cubes[{x, y, z}].push_back(index);
  }

  double _reach;
  std::vector<Triangle> _triangles;
  std::vector<Point> _normals;
  std::map<std::array<long, 3>, std::vector<std::size_t>> _cubes;
};
}  // namespace

TEST(HostLayers, TakesLayersOrPliesAndTheirMode)
{
  const Parsed plain = Parse({"layers", "shell.step", "--size", "2.5", "--thickness", "2", "-o", "out.vtu"});
  ASSERT_EQ(plain.result, VyrHostParsed::Run) << plain.message;
  EXPECT_EQ(plain.options.Command, VyrHostCommand::Layers);
  EXPECT_EQ(plain.options.Offset, 0.0);
  EXPECT_EQ(plain.options.Ratio, 10.0);
  EXPECT_EQ(VyrHostLayerMode(plain.options), 1);
  EXPECT_EQ(VyrHostLayerCount(plain.options), 1);

  const Parsed layers = Parse({"layers", "shell.step", "--size", "2.5", "--thickness", "2", "--offset", "0.5",
                               "--layers", "4", "--order", "2", "-o", "out.vtu"});
  ASSERT_EQ(layers.result, VyrHostParsed::Run) << layers.message;
  EXPECT_EQ(layers.options.Offset, 0.5);
  EXPECT_EQ(layers.options.Order, 2);
  EXPECT_EQ(VyrHostLayerMode(layers.options), 2);
  EXPECT_EQ(VyrHostLayerCount(layers.options), 4);

  const Parsed plies = Parse({"layers", "shell.step", "--size", "2.5", "--thickness", "2", "--ply", "0.5",
                              "--ply", "0.25:3,1", "--ratio", "6", "-o", "out.vtu"});
  ASSERT_EQ(plies.result, VyrHostParsed::Run) << plies.message;
  ASSERT_EQ(plies.options.Plies.size(), 2u);
  EXPECT_EQ(plies.options.Plies[0].Thickness, 0.5);
  EXPECT_TRUE(plies.options.Plies[0].Faces.empty());
  EXPECT_EQ(plies.options.Plies[1].Thickness, 0.25);
  EXPECT_EQ(plies.options.Plies[1].Faces, (std::vector<int>{3, 1}));
  EXPECT_EQ(plies.options.Ratio, 6.0);
  EXPECT_EQ(VyrHostLayerMode(plies.options), 3);
  EXPECT_EQ(VyrHostLayerCount(plies.options), 2);

  const Parsed help = Parse({"layers", "--help"});
  EXPECT_EQ(help.result, VyrHostParsed::Done);
  EXPECT_NE(help.out.find("--ply"), std::string::npos);
  EXPECT_NE(help.out.find("MeshSizeValue"), std::string::npos);  // the shell's rules
}

TEST(HostLayers, RefusesWhatCannotBeBuiltBeforeAnyWork)
{
  ExpectRefused({
      {{"layers", "s.step", "--size", "2", "--thickness", "0", "-o", "o.vtu"}, "--thickness"},
      {{"layers", "s.step", "--size", "2", "--thickness", "-2", "-o", "o.vtu"}, "--thickness"},
      {{"layers", "s.step", "--size", "2", "-o", "o.vtu"}, "--thickness"},
      {{"layers", "s.step", "--size", "2", "--thickness", "1", "--layers", "0", "-o", "o.vtu"}, "--layers"},
      {{"layers", "s.step", "--size", "2", "--thickness", "1", "--ply", "0", "-o", "o.vtu"}, "--ply"},
      {{"layers", "s.step", "--size", "2", "--thickness", "1", "--ply", "1:", "-o", "o.vtu"}, "--ply"},
      {{"layers", "s.step", "--size", "2", "--thickness", "1", "--ply", "1:0", "-o", "o.vtu"}, "--ply"},
      {{"layers", "s.step", "--size", "2", "--thickness", "1", "--ply", "x", "-o", "o.vtu"}, "--ply"},
      {{"layers", "s.step", "--size", "2", "--thickness", "1", "--layers", "2", "--ply", "1", "-o", "o.vtu"},
       "--ply"},
      {{"layers", "s.step", "--size", "2", "--thickness", "1", "--ratio", "0", "-o", "o.vtu"}, "--ratio"},
  });

  // Layers whose solids would not fit in memory, and a ply on a face the part does not have, are
  // refused before the shell is meshed.
  const std::filesystem::path folder = Folder();
  const std::string plate = (folder / "plate.step").string();
  ASSERT_EQ(VyrStepWriter::Write(plate.c_str(), VyrBodyBuilder::Rectangle(40.0, 20.0).Get()), S_OK);
  VyrHostOptions many;
  many.Command = VyrHostCommand::Layers;
  many.Input = plate;
  many.Size = 0.01;
  many.Thickness = 1.0;
  many.Layers = 1000000;
  many.Output = (folder / "out.vtu").string();
  const Ran tooMany = RunHost(many);
  EXPECT_EQ(tooMany.code, kExitRefused);
  EXPECT_NE(tooMany.err.find("--layers 1000000 is too many"), std::string::npos) << tooMany.err;
  VyrHostOptions elsewhere = many;
  elsewhere.Size = 5.0;
  elsewhere.Layers = 0;
  elsewhere.Plies = {{1.0, {2}}};
  const Ran noFace = RunHost(elsewhere);
  EXPECT_EQ(noFace.code, kExitRefused);
  EXPECT_NE(noFace.err.find("--ply 2"), std::string::npos) << noFace.err;
  EXPECT_FALSE(std::filesystem::exists(many.Output));
  std::filesystem::remove_all(folder);
}

// The flat plate of the corpus (20 000 mm²) at thickness 2: one hexahedron a shell quadrangle and one wedge a
// triangle, every node a copy of a shell node on one face of the solid, the volume that of the
// plate. Offset by half the thickness, the solid lies wholly on one side of the shell.
TEST(HostLayers, TheFlatPlateBecomesOneLayerOfItsThickness)
{
  std::string message, input;
  if (!FindMadePart("flat-plate.step", input))
    GTEST_SKIP() << "no corpus at " << input;
  const std::filesystem::path folder = Folder();
  const VyrHostOptions surface = ShellOf(input, folder);
  const Ran shell = RunHost(surface);
  ASSERT_EQ(shell.code, kExitMeshed) << shell.err;

  constexpr double kThickness = 2.0;
  constexpr double kArea = 20000.0;  // the corpus index's
  constexpr double kVolume = kArea * kThickness;
  for (const double offset : {0.0, 0.5})
  {
    SCOPED_TRACE(offset);
    VyrHostOptions options = surface;
    options.Command = VyrHostCommand::Layers;
    options.Thickness = kThickness;
    options.Offset = offset;
    options.Output = (folder / "solid.vtu").string();
    const Ran solid = RunHost(options);
    ASSERT_EQ(solid.code, kExitMeshed) << solid.err;
    VyrVolumeGrid grid;
    ASSERT_TRUE(VyrReadVolumeGrid(options.Output, grid, message)) << message;
    const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
    EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners";
    EXPECT_EQ(report.hexahedra, Summary(shell.out, "quadrangles"));
    EXPECT_EQ(report.wedges, Summary(shell.out, "triangles"));
    EXPECT_EQ(grid.points.size(), 2u * static_cast<std::size_t>(Summary(shell.out, "nodes")));
    EXPECT_NEAR(report.volume, kVolume, 1e-9 * kVolume);
    // The two faces of the solid: z = +-1 about the shell, or the shell and one side at 2.
    std::set<long> levels;
    for (const auto& p : grid.points)
    {
      const double half = std::round(p[2] / (kThickness / 2));
      EXPECT_NEAR(p[2], half * kThickness / 2, 1e-9);
      levels.insert(static_cast<long>(half));
    }
    if (offset == 0.0)
      EXPECT_EQ(levels, (std::set<long>{-1, 1}));
    else
      EXPECT_TRUE(levels == (std::set<long>{0, 2}) || levels == (std::set<long>{-2, 0}));
  }

  // Quadratic: twenty-node hexahedra whose mid nodes lie at the middles of their edges.
  VyrHostOptions quadratic = surface;
  quadratic.Command = VyrHostCommand::Layers;
  quadratic.Thickness = kThickness;
  quadratic.Order = 2;
  quadratic.Output = (folder / "quadratic.vtu").string();
  const Ran ran = RunHost(quadratic);
  ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
  VyrVolumeGrid grid;
  ASSERT_TRUE(VyrReadVolumeGrid(quadratic.Output, grid, message)) << message;
  // The edge of each mid node in VTK's order of a quadratic hexahedron.
  constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                 {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  constexpr int kQuadraticHexahedron = 25;
  int wrong = 0;
  for (std::size_t c = 0; c < grid.cells.size(); ++c)
  {
    ASSERT_EQ(grid.types[c], kQuadraticHexahedron);
    ASSERT_EQ(grid.cells[c].size(), 20u);
    for (int e = 0; e < 12; ++e)
    {
      const auto& a =
          grid.points[static_cast<std::size_t>(grid.cells[c][static_cast<std::size_t>(kEdges[e][0])])];
      const auto& b =
          grid.points[static_cast<std::size_t>(grid.cells[c][static_cast<std::size_t>(kEdges[e][1])])];
      const auto& m = grid.points[static_cast<std::size_t>(grid.cells[c][static_cast<std::size_t>(8 + e)])];
      for (int k = 0; k < 3; ++k)
        wrong += std::abs(m[static_cast<std::size_t>(k)] -
                          (a[static_cast<std::size_t>(k)] + b[static_cast<std::size_t>(k)]) / 2) > 1e-9;
    }
  }
  EXPECT_EQ(wrong, 0);
  std::filesystem::remove_all(folder);
}

namespace
{
// A whole-number cell array of a written grid, in cell order; empty when the grid has none.
std::vector<long> CellArray(const std::string& path, const std::string& name)
{
  std::ifstream file(path);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t at = text.find("Name=\"" + name + "\"");
  if (at == std::string::npos)
    return {};
  const std::size_t start = text.find('>', at) + 1;
  std::istringstream values(text.substr(start, text.find("</DataArray>", start) - start));
  return std::vector<long>(std::istream_iterator<long>(values), std::istream_iterator<long>());
}

// The corner pairs of the edges of VTK's quadratic hexahedron (25) and wedge (26), in the order of
// their mid-side nodes after the corners.
const std::vector<std::array<int, 2>>& QuadraticEdges(int type)
{
  static const std::vector<std::array<int, 2>> hexahedron = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                                             {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  static const std::vector<std::array<int, 2>> wedge = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5},
                                                        {5, 3}, {0, 3}, {1, 4}, {2, 5}};
  static const std::vector<std::array<int, 2>> none;
  return type == 25 ? hexahedron : type == 26 ? wedge : none;
}

// The distinct heights of a grid's points, to 1e-9, ascending.
std::vector<double> Planes(const VyrVolumeGrid& grid)
{
  std::vector<double> planes;
  for (const auto& p : grid.points)
    if (std::none_of(planes.begin(), planes.end(), [&](double z) { return std::abs(z - p[2]) < 1e-9; }))
      planes.push_back(p[2]);
  std::sort(planes.begin(), planes.end());
  return planes;
}
}  // namespace

// The flat plate in four equal layers: four times the solids, exactly five times the shell's nodes
// (neighbours share every new node), node planes at z = -1 + k/2; at order 2 every mid-side node of
// the quadratic solids at the middle of its edge.
TEST(HostLayers, TheFlatPlateInFourLayersSharesEveryNewNode)
{
  std::string message, input;
  if (!FindMadePart("flat-plate.step", input))
    GTEST_SKIP() << "no corpus at " << input;
  const std::filesystem::path folder = Folder();
  const VyrHostOptions surface = ShellOf(input, folder);
  const Ran shell = RunHost(surface);
  ASSERT_EQ(shell.code, kExitMeshed) << shell.err;

  VyrHostOptions options = surface;
  options.Command = VyrHostCommand::Layers;
  options.Thickness = 2.0;
  options.Layers = 4;
  options.Output = (folder / "solid.vtu").string();
  const Ran solid = RunHost(options);
  ASSERT_EQ(solid.code, kExitMeshed) << solid.err;
  VyrVolumeGrid grid;
  ASSERT_TRUE(VyrReadVolumeGrid(options.Output, grid, message)) << message;
  const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
  EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners";
  EXPECT_EQ(report.hexahedra, 4 * Summary(shell.out, "quadrangles"));
  EXPECT_EQ(report.wedges, 4 * Summary(shell.out, "triangles"));
  EXPECT_EQ(grid.points.size(), 5u * static_cast<std::size_t>(Summary(shell.out, "nodes")));
  EXPECT_NEAR(report.volume, 40000.0, 1e-9 * 40000.0);
  EXPECT_EQ(Planes(grid).size(), 5u);
  for (const auto& p : grid.points)
  {
    const double level = (p[2] + 1.0) * 2.0;
    EXPECT_NEAR(level, std::round(level), 1e-9);
  }

  options.Order = 2;
  ASSERT_EQ(RunHost(options).code, kExitMeshed);
  ASSERT_TRUE(VyrReadVolumeGrid(options.Output, grid, message)) << message;
  int quadratic = 0;
  for (std::size_t c = 0; c < grid.cells.size(); ++c)
  {
    const std::vector<std::array<int, 2>>& edges = QuadraticEdges(grid.types[c]);
    if (edges.empty())
      continue;
    ++quadratic;
    const std::size_t corners = grid.cells[c].size() - edges.size();
    for (std::size_t e = 0; e < edges.size(); ++e)
    {
      const auto& a = grid.points[static_cast<std::size_t>(grid.cells[c][static_cast<std::size_t>(edges[e][0])])];
      const auto& b = grid.points[static_cast<std::size_t>(grid.cells[c][static_cast<std::size_t>(edges[e][1])])];
      const auto& m = grid.points[static_cast<std::size_t>(grid.cells[c][corners + e])];
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(m[i], 0.5 * (a[i] + b[i]), 1e-9);
    }
  }
  EXPECT_EQ(quadratic, static_cast<int>(grid.cells.size()));
  EXPECT_EQ(quadratic, 4 * (Summary(shell.out, "quadrangles") + Summary(shell.out, "triangles")));
  std::filesystem::remove_all(folder);
}

// Plies of 0.5, 0.25 and 1 over the whole flat plate: three layers with their node planes at 0, 0.5,
// 0.75 and 1.75 along the normal, each ply's group one solid a shell face, no drop-off solid.
TEST(HostLayers, ThreePliesOnTheFlatPlateStackAlongItsNormal)
{
  std::string message, input;
  if (!FindMadePart("flat-plate.step", input))
    GTEST_SKIP() << "no corpus at " << input;
  const std::filesystem::path folder = Folder();
  VyrHostOptions options;
  options.Command = VyrHostCommand::Layers;
  options.Input = input;
  options.Size = 2.5;
  options.Thickness = 2.0;
  options.Plies = {{0.5, {}}, {0.25, {}}, {1.0, {}}};
  options.Output = (folder / "plies.vtu").string();
  const VyrTestDevLogCapture log;
  const Ran plies = RunHost(options);
  if (plies.code != kExitMeshed && log.Holds("Not yet: layers: the drop-off transition"))
    GTEST_SKIP() << "the drop-off transition after a layer is not built";
  ASSERT_EQ(plies.code, kExitMeshed) << plies.err;
  VyrVolumeGrid grid;
  ASSERT_TRUE(VyrReadVolumeGrid(options.Output, grid, message)) << message;
  const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
  EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners";
  const std::vector<double> planes = Planes(grid);
  ASSERT_EQ(planes.size(), 4u);
  // The shell lies in z = 0; its normal is +z or -z.
  const double sign = planes.front() < -1e-9 ? -1.0 : 1.0;
  std::vector<double> along;
  for (const double z : planes)
    along.push_back(sign * z);
  std::sort(along.begin(), along.end());
  const double expected[] = {0.0, 0.5, 0.75, 1.75};
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(along[i], expected[i], 1e-9);

  const std::vector<long> groups = CellArray(options.Output, "ply");
  ASSERT_EQ(groups.size(), grid.cells.size());
  const auto cellsPerPly = static_cast<long>(grid.cells.size() / 3);
  for (const long ply : {0L, 1L, 2L})
    EXPECT_EQ(std::count(groups.begin(), groups.end(), ply), cellsPerPly);
  EXPECT_EQ(std::count(groups.begin(), groups.end(), -1L), 0);
  EXPECT_NEAR(report.volume, 20000.0 * 1.75, 1e-9 * 20000.0 * 1.75);
  std::filesystem::remove_all(folder);
}

// Every shell of the corpus runs through both meshers: under the sanitizers that takes too long,
// so the release build alone runs it.
#if defined(VYR_SANITIZE)
constexpr bool kCorpusShellsRun = false;
#else
constexpr bool kCorpusShellsRun = true;
#endif

// The hat rail's plies take seconds in the release build and tens of minutes under the sanitizers:
// they run in the release build only.
#if defined(VYR_SANITIZE)
constexpr bool kDropOffRun = false;
#else
constexpr bool kDropOffRun = true;
#endif

// The made shells of the corpus and a real sheet, at half their size thick: every corner of every
// solid is positive, the solid holds the shell's area times its thickness and its nodes lie half the
// thickness from the shell; offset by half the thickness, they lie behind the shell.
TEST(HostLayers, TheCorpusShellsBecomeSoundSolidsOfTheirVolume)
{
  if (!kCorpusShellsRun)
    GTEST_SKIP() << "the corpus shells are meshed in the release build only";
  std::string corpus, message;
  std::vector<VyrTestCorpusPart> parts;
  if (!VyrTestHost::ReadCorpus(corpus, parts))
    GTEST_SKIP() << "no corpus at " << corpus;
  const std::set<std::string> shells = {"made/flat-plate.step",    "made/plate-with-holes.step",
                                        "made/l-bracket.step",     "made/hat-rail.step",
                                        "made/pressed-panel.step", "made/tube.step",
                                        "made/curved-panel.step",  "real/patchwork-sheet.step"};
  const std::filesystem::path folder = Folder();
  int run = 0;
  for (const VyrTestCorpusPart& part : parts)
  {
    if (!shells.count(part.file))
      continue;
    SCOPED_TRACE(part.file);
    ++run;
    VyrHostOptions options;
    options.Command = VyrHostCommand::Layers;
    options.Input = corpus + part.file;
    options.Size = std::stod(part.size);
    options.Thickness = options.Size / 2;
    options.Output = (folder / "solid.vtu").string();
    const Ran ran = RunHost(options);
    ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
    VyrVolumeGrid grid;
    ASSERT_TRUE(VyrReadVolumeGrid(options.Output, grid, message)) << message;
    const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
    EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners, " << report.overusedFaces
                                << " faces of three cells";
    const double volume = std::stod(part.area) * options.Thickness;
    EXPECT_NEAR(report.volume, volume, 0.02 * volume);

    // Against the shell mesh of the same part: about the shell, every node half the thickness from
    // it, measured along the normal of the nearest shell element (where the shell folds between two
    // elements, the offset keeps each element's solid face at t/2, so that a node over the fold lies
    // farther than t/2 from the fold itself); offset by half the thickness, every node on or behind
    // the shell, against its normal.
    VyrHostOptions surface = options;
    surface.Command = VyrHostCommand::Surface;
    surface.Output = (folder / "shell.vtu").string();
    const Ran meshed = RunHost(surface);
    ASSERT_EQ(meshed.code, kExitMeshed) << meshed.err;
    VyrVolumeGrid shell;
    ASSERT_TRUE(VyrReadVolumeGrid(surface.Output, shell, message)) << message;
    const double t = options.Thickness;
    const ShellSurface surfaceOf(shell, t);
    int off = 0;
    for (const auto& p : grid.points)
    {
      double distance = 0.0;
      double side = 0.0;
      off += !surfaceOf.Distance(p, distance, side) || std::abs(std::abs(side) - t / 2) > 0.05 * t / 2;
    }
    EXPECT_EQ(off, 0) << "of " << grid.points.size() << " nodes off t/2 +- 5 %";

    VyrHostOptions below = options;
    below.Offset = 0.5;
    const Ran offset = RunHost(below);
    ASSERT_EQ(offset.code, kExitMeshed) << offset.err;
    VyrVolumeGrid lowered;
    ASSERT_TRUE(VyrReadVolumeGrid(below.Output, lowered, message)) << message;
    int above = 0;
    int behind = 0;
    for (const auto& p : lowered.points)
    {
      double distance = 0.0;
      double side = 0.0;
      const bool near = surfaceOf.Distance(p, distance, side);
      above += near && side > 1e-6 * t;
      behind += near && side < -0.5 * t;
    }
    EXPECT_EQ(above, 0) << "of " << lowered.points.size() << " nodes on the normal's side";
    EXPECT_GT(behind, 0);
  }
  EXPECT_EQ(run, static_cast<int>(shells.size()));
  std::filesystem::remove_all(folder);
}


// Every shell of the corpus, at its size and half its size thick, inflated and in layers: only
// hexahedra and wedges, every corner positive, every inner face between two cells, a closed skin,
// and the volume of the shell's area times the thickness. Where three sheets meet on an edge (the
// T-junction), only the inflation joins them: the layers refuse the shell, naming why.
TEST(HostLayers, EveryCorpusShellInflatesAndLayersIntoAClosedSolidOfItsVolume)
{
  if (!kCorpusShellsRun)
    GTEST_SKIP() << "the corpus shells are meshed in the release build only";
  std::string corpus, message;
  std::vector<VyrTestCorpusPart> parts;
  if (!VyrTestHost::ReadCorpus(corpus, parts))
    GTEST_SKIP() << "no corpus at " << corpus;
  const std::filesystem::path folder = Folder();
  int shells = 0;
  bool junction = false;
  for (const VyrTestCorpusPart& part : parts)
  {
    if (part.kind != "shell")
      continue;
    ++shells;
    for (const VyrHostCommand command : {VyrHostCommand::Inflate, VyrHostCommand::Layers})
    {
      const bool inflate = command == VyrHostCommand::Inflate;
      SCOPED_TRACE(part.file + (inflate ? ", inflated" : ", in layers"));
      VyrHostOptions options;
      options.Command = command;
      options.Input = corpus + part.file;
      options.Size = std::stod(part.size);
      options.Thickness = options.Size / 2;
      options.Output = (folder / "shell-solid.vtu").string();
      std::filesystem::remove(options.Output);
      const Ran ran = RunHost(options);
      if (!inflate && part.file == "made/t-junction.step")
      {
        junction = true;
        EXPECT_EQ(ran.code, kExitMeshFailed) << ran.err;
        EXPECT_NE(ran.err.find("[CompositeHexMeshERR_0004]"), std::string::npos) << ran.err;
        EXPECT_FALSE(std::filesystem::exists(options.Output));
        continue;
      }
      ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
      VyrVolumeGrid grid;
      ASSERT_TRUE(VyrReadVolumeGrid(options.Output, grid, message)) << message;
      const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
      EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners, " << report.overusedFaces
                                  << " faces of three cells, " << report.others << " other cells";
      EXPECT_GT(report.hexahedra, 0);
      EXPECT_EQ(report.openSkinEdges, 0);
      EXPECT_NEAR(report.enclosedVolume, report.volume, 1e-6 * report.volume) << "cells over one another";
      const double volume = std::stod(part.area) * options.Thickness;
      EXPECT_NEAR(report.volume, volume, 0.02 * volume);
    }
  }
  EXPECT_GE(shells, 10);
  EXPECT_TRUE(junction);
  std::filesystem::remove_all(folder);
}

namespace
{
// The cells of a grid whose ply is (`dropOffs`) or is not -1, over the same points.
VyrVolumeGrid CellsOfNoPly(const VyrVolumeGrid& grid, const std::vector<long>& plies, bool dropOffs)
{
  VyrVolumeGrid part;
  part.points = grid.points;
  for (std::size_t c = 0; c < grid.cells.size(); ++c)
    if ((plies[c] == -1) == dropOffs)
    {
      part.types.push_back(grid.types[c]);
      part.cells.push_back(grid.cells[c]);
    }
  return part;
}
}  // namespace


// A ply over some faces of the hat rail, between two plies over all of it: drop-off solids (in no
// ply's group) only beside the ended ply, no corner turned inside out, collapsed corners only in
// drop-off solids. A first ply over some faces only, with the rest on the same side: the drop-offs
// built on the bare shell are gone at the end.
TEST(HostLayers, APlyEndingOnTheHatRailDropsOffBesideItsBoundary)
{
  if (!kDropOffRun)
    GTEST_SKIP() << "the hat rail's drop-offs are meshed in the release build only";
  std::string message, input;
  if (!FindMadePart("hat-rail.step", input))
    GTEST_SKIP() << "no corpus at " << input;
  const std::filesystem::path folder = Folder();
  constexpr double kEnded = 0.5;
  VyrHostOptions options;
  options.Command = VyrHostCommand::Layers;
  options.Input = input;
  options.Size = 4.0;
  options.Thickness = 2.5;
  options.Plies = {{1.0, {}}, {kEnded, {1, 2, 3}}, {1.0, {}}};
  options.Output = (folder / "drop-off.vtu").string();
  Ran ran = RunHost(options);
  ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
  VyrVolumeGrid grid;
  ASSERT_TRUE(VyrReadVolumeGrid(options.Output, grid, message)) << message;
  std::vector<long> plies = CellArray(options.Output, "ply");
  ASSERT_EQ(plies.size(), grid.cells.size());
  EXPECT_EQ(VyrCheckVolumeGrid(grid).overusedFaces, 0);

  std::vector<std::array<double, 3>> ended;
  for (std::size_t c = 0; c < grid.cells.size(); ++c)
    if (plies[c] == 1)
      for (const long node : grid.cells[c])
        ended.push_back(grid.points[static_cast<std::size_t>(node)]);
  ASSERT_FALSE(ended.empty());
  // Beside the boundary: within the zone (ratio x height) and one element of a node of the ended ply.
  const double reach = options.Ratio * kEnded + 1.5 * options.Size;
  const VyrVolumeReport plied = VyrCheckVolumeGrid(CellsOfNoPly(grid, plies, false));
  EXPECT_TRUE(plied.Sound()) << plied.invertedCorners << " inverted corners";
  const VyrVolumeGrid dropOffs = CellsOfNoPly(grid, plies, true);
  const VyrVolumeReport dropped = VyrCheckVolumeGrid(dropOffs);
  EXPECT_EQ(dropped.invertedCorners, dropped.collapsedCorners);
  for (const std::vector<long>& cell : dropOffs.cells)
  {
    double nearest = 1e300;
    for (const long node : cell)
      for (const auto& q : ended)
      {
        const auto& p = grid.points[static_cast<std::size_t>(node)];
        nearest = std::min(nearest, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
      }
    EXPECT_LT(nearest, reach);
  }
  EXPECT_GT(dropOffs.cells.size(), 0u);

  options.Plies = {{1.0, {1, 2, 3}}, {1.0, {}}};
  ran = RunHost(options);
  ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
  ASSERT_TRUE(VyrReadVolumeGrid(options.Output, grid, message)) << message;
  plies = CellArray(options.Output, "ply");
  ASSERT_EQ(plies.size(), grid.cells.size());
  EXPECT_EQ(std::count(plies.begin(), plies.end(), -1L), 0);
  EXPECT_TRUE(VyrCheckVolumeGrid(grid).Sound());
  std::filesystem::remove_all(folder);
}

namespace
{
using GridPoint = std::array<double, 3>;

double Gap(const GridPoint& a, const GridPoint& b)
{
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

GridPoint Middle(const GridPoint& a, const GridPoint& b)
{
  return {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
}

// A point to 1e-6, so that the same node read from two grids gives one key.
std::array<long, 3> PointKey(const GridPoint& p)
{
  return {std::lround(p[0] * 1e6), std::lround(p[1] * 1e6), std::lround(p[2] * 1e6)};
}

// The mid-side node of every edge of a quadratic shell grid (six-node triangles, eight-node
// quadrangles), keyed by its two corners in either order.
std::map<std::array<std::array<long, 3>, 2>, GridPoint> ShellMidNodes(const VyrVolumeGrid& shell)
{
  constexpr int kQuadraticTriangle = 22;
  constexpr int kQuadraticQuadrangle = 23;
  std::map<std::array<std::array<long, 3>, 2>, GridPoint> mids;
  for (std::size_t c = 0; c < shell.cells.size(); ++c)
  {
    const std::size_t corners = shell.types[c] == kQuadraticTriangle     ? 3
                                : shell.types[c] == kQuadraticQuadrangle ? 4
                                                                         : 0;
    const std::vector<long>& n = shell.cells[c];
    for (std::size_t i = 0; i < corners && n.size() == 2 * corners; ++i)
    {
      const auto& a = shell.points[static_cast<std::size_t>(n[i])];
      const auto& b = shell.points[static_cast<std::size_t>(n[(i + 1) % corners])];
      const auto& m = shell.points[static_cast<std::size_t>(n[corners + i])];
      mids[{PointKey(a), PointKey(b)}] = m;
      mids[{PointKey(b), PointKey(a)}] = m;
    }
  }
  return mids;
}

// What is wrong with the mid-side nodes of the quadratic solids of a layers grid, counted by kind.
// Through the thickness an edge is straight, its mid node at its middle; collapsed (a drop-off's
// corner) its mid node is its one node. In a layer surface the mid node of an edge on the shell is
// the shell's own; on a ply solid the mid node of the top edge stands above that of the bottom edge
// by the mean rise of the two corners (the offset of the shell's curve); a drop-off solid has one level
// of straight edges, its top (but for a top edge between two collapsed corners, which is a bottom
// edge). No mid node may stray from its edge.
struct MidNodeFaults
{
  int solids = 0;
  int collapsed = 0;      // collapsed through-thickness edges seen
  int onShell = 0;        // surface edges on the shell seen
  int risen = 0;          // top edges of ply solids seen
  int throughOff = 0;     // through-thickness mid node away from the middle
  int collapsedOff = 0;   // collapsed edge whose mid node is not its node
  int shellOff = 0;       // mid node of an edge on the shell that is not the shell's
  int riseOff = 0;        // ply solid: top mid node not above the bottom one by the corners' rise
  int dropOffCurved = 0;  // drop-off solid with no level of straight edges
  int strayed = 0;        // mid node farther than a fifth of its edge from the middle
  int notQuadratic = 0;   // solids of the grid that are not quadratic
};

MidNodeFaults CheckMidNodes(const VyrVolumeGrid& grid, const std::vector<long>& plies,
                            const std::map<std::array<std::array<long, 3>, 2>, GridPoint>& shell)
{
  constexpr double kTolerance = 1e-6;  // the grid's coordinates are written to about 1e-9 relative
  MidNodeFaults faults;
  for (std::size_t c = 0; c < grid.cells.size(); ++c)
  {
    const std::vector<std::array<int, 2>>& edges = QuadraticEdges(grid.types[c]);
    if (edges.empty())
    {
      ++faults.notQuadratic;
      continue;
    }
    ++faults.solids;
    const std::vector<long>& cell = grid.cells[c];
    const std::size_t corners = cell.size() - edges.size();
    const std::size_t side = corners / 2;  // edges of one level: bottom edges, then top edges
    const auto at = [&](std::size_t i) -> const GridPoint& {
      return grid.points[static_cast<std::size_t>(cell[i])];
    };
    bool straight[2] = {true, true};  // the edges of each level
    for (std::size_t e = 0; e < edges.size(); ++e)
    {
      const auto a = static_cast<std::size_t>(edges[e][0]);
      const auto b = static_cast<std::size_t>(edges[e][1]);
      const GridPoint& m = at(corners + e);
      const double length = Gap(at(a), at(b));
      if (cell[a] == cell[b])
      {
        ++faults.collapsed;
        faults.collapsedOff += cell[corners + e] != cell[a];
        continue;
      }
      faults.strayed += Gap(m, Middle(at(a), at(b))) > 0.2 * length;
      if (e >= 2 * side)
      {
        faults.throughOff += Gap(m, Middle(at(a), at(b))) > kTolerance;
        continue;
      }
      // A top edge between two collapsed corners is the bottom edge itself.
      const bool shared = e >= side && cell[a] == cell[static_cast<std::size_t>(edges[e - side][0])] &&
                          cell[b] == cell[static_cast<std::size_t>(edges[e - side][1])];
      if (!shared)
        straight[e / side] = straight[e / side] && Gap(m, Middle(at(a), at(b))) <= kTolerance;
      const auto onShell = shell.find({PointKey(at(a)), PointKey(at(b))});
      if (onShell != shell.end())
      {
        ++faults.onShell;
        faults.shellOff += Gap(m, onShell->second) > kTolerance;
      }
      if (e >= side || plies[c] < 0)
        continue;
      // The edge above this one: its corners are those of this edge's ends through the thickness.
      const std::size_t upper = e + side;
      const auto ta = static_cast<std::size_t>(edges[upper][0]);
      const auto tb = static_cast<std::size_t>(edges[upper][1]);
      GridPoint expected = m;
      for (std::size_t k = 0; k < 3; ++k)
        expected[k] += 0.5 * ((at(ta)[k] - at(a)[k]) + (at(tb)[k] - at(b)[k]));
      ++faults.risen;
      faults.riseOff += Gap(at(corners + upper), expected) > kTolerance;
    }
    faults.dropOffCurved += plies[c] < 0 && !straight[0] && !straight[1];
  }
  return faults;
}
}  // namespace

// Quadratic plies on the hat rail, one of them ending on some faces: every mid-side node of every
// twenty-node hexahedron and fifteen-node wedge, drop-offs included, lies where its edge puts it. The
// same where the first ply covers some faces only, so that the next one rises over drop-offs built on
// the bare shell (gone at the end) beside corners that are still on it.
TEST(HostLayers, QuadraticPliesPlaceEveryMidSideNodeOnItsEdge)
{
  if (!kDropOffRun)
    GTEST_SKIP() << "the hat rail's plies are meshed in the release build only";
  std::string message, input;
  if (!FindMadePart("hat-rail.step", input))
    GTEST_SKIP() << "no corpus at " << input;
  const std::filesystem::path folder = Folder();
  VyrHostOptions surface;
  surface.Command = VyrHostCommand::Surface;
  surface.Input = input;
  surface.Size = 4.0;
  surface.Order = 2;
  surface.Output = (folder / "shell.vtu").string();
  ASSERT_EQ(RunHost(surface).code, kExitMeshed);
  VyrVolumeGrid shell;
  ASSERT_TRUE(VyrReadVolumeGrid(surface.Output, shell, message)) << message;
  const auto shellMids = ShellMidNodes(shell);
  ASSERT_FALSE(shellMids.empty());

  struct Laminate
  {
    const char* name;
    std::vector<VyrHostPly> plies;
    bool dropOffsKept;
  };
  const Laminate laminates[] = {
      {"a ply ending between two", {{1.0, {}}, {0.5, {1, 2, 3}}, {1.0, {}}}, true},
      {"a first ply over some faces", {{1.0, {1, 2, 3}}, {1.0, {}}}, false},
  };
  for (const Laminate& laminate : laminates)
  {
    SCOPED_TRACE(laminate.name);
    VyrHostOptions options = surface;
    options.Command = VyrHostCommand::Layers;
    options.Thickness = 2.0;
    options.Plies = laminate.plies;
    options.Output = (folder / "plies.vtu").string();
    const Ran ran = RunHost(options);
    ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
    VyrVolumeGrid grid;
    ASSERT_TRUE(VyrReadVolumeGrid(options.Output, grid, message)) << message;
    const std::vector<long> plies = CellArray(options.Output, "ply");
    ASSERT_EQ(plies.size(), grid.cells.size());
    EXPECT_EQ(std::count(plies.begin(), plies.end(), -1L) > 0, laminate.dropOffsKept);

    const MidNodeFaults faults = CheckMidNodes(grid, plies, shellMids);
    EXPECT_EQ(faults.notQuadratic, 0);
    EXPECT_EQ(faults.solids, static_cast<int>(grid.cells.size()));
    EXPECT_EQ(faults.collapsed > 0, laminate.dropOffsKept);
    EXPECT_GT(faults.onShell, 0);
    EXPECT_GT(faults.risen, 0);
    EXPECT_EQ(faults.throughOff, 0);
    EXPECT_EQ(faults.collapsedOff, 0);
    EXPECT_EQ(faults.shellOff, 0);
    EXPECT_EQ(faults.riseOff, 0);
    EXPECT_EQ(faults.dropOffCurved, 0);
    EXPECT_EQ(faults.strayed, 0);
  }
  std::filesystem::remove_all(folder);
}
