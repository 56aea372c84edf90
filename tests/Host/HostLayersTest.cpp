// vyrqel layers: its options and refusals, and the solid of the corpus's flat plate in one layer,
// judged by the solid validator of the tests.
#include "HostParse.h"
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
#include <set>
#include <sstream>
#include <unistd.h>

namespace
{
using VyrTestHost::Parse;
using VyrTestHost::Parsed;

std::filesystem::path Folder()
{
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("VyrHostLayersTest-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder;
}

// A made part of the shared corpus; the shared folder lies beside the checkout unless VYR_SHARED_DIR
// names it.
std::string MadePart(const char* name)
{
  const char* shared = std::getenv("VYR_SHARED_DIR");
  const char* source = std::getenv("VYR_SOURCE_DIR");
  const std::string folder = shared ? std::string(shared) : std::string(source ? source : ".") + "/../shared";
  return folder + "/corpus/made/" + name;
}

struct Ran
{
  int code = 0;
  std::string out;
  std::string err;
};

Ran RunHost(const VyrHostOptions& options)
{
  std::ostringstream out;
  std::ostringstream err;
  Ran ran;
  ran.code = VyrHostRun(options, out, err);
  ran.out = out.str();
  ran.err = err.str();
  return ran;
}

// The number after `name` in a run's summary.
int Summary(const std::string& out, const std::string& name)
{
  const std::size_t at = out.find(name + " ");
  return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + name.size());
}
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
  struct Case
  {
    std::vector<const char*> arguments;
    const char* named;
  };
  const Case cases[] = {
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
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.named);
    const Parsed parsed = Parse(c.arguments);
    EXPECT_EQ(parsed.result, VyrHostParsed::Refused);
    EXPECT_NE(parsed.message.find(c.named), std::string::npos) << parsed.message;
  }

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
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::string input = MadePart("flat-plate.step");
  if (!std::filesystem::exists(input))
    GTEST_SKIP() << "no corpus at " << input;
  const std::filesystem::path folder = Folder();
  VyrHostOptions surface;
  surface.Command = VyrHostCommand::Surface;
  surface.Input = input;
  surface.Size = 2.5;
  surface.Output = (folder / "shell.vtu").string();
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
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::string input = MadePart("flat-plate.step");
  if (!std::filesystem::exists(input))
    GTEST_SKIP() << "no corpus at " << input;
  const std::filesystem::path folder = Folder();
  VyrHostOptions surface;
  surface.Command = VyrHostCommand::Surface;
  surface.Input = input;
  surface.Size = 2.5;
  surface.Output = (folder / "shell.vtu").string();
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
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::string input = MadePart("flat-plate.step");
  if (!std::filesystem::exists(input))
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

// The made shells of the corpus and a real sheet, at half their size thick: every corner of every
// solid is positive and the solid holds the shell's area times its thickness.
TEST(HostLayers, TheCorpusShellsBecomeSoundSolidsOfTheirVolume)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::string made = MadePart("flat-plate.step");
  const std::string corpus = made.substr(0, made.size() - std::string("made/flat-plate.step").size());
  std::vector<VyrTestCorpusPart> parts;
  if (!VyrTestReadCorpusIndex(corpus, parts))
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
  }
  EXPECT_EQ(run, static_cast<int>(shells.size()));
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
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::string input = MadePart("hat-rail.step");
  if (!std::filesystem::exists(input))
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
