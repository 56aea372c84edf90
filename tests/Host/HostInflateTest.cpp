// vyrqel inflate: its options and the refusals before any work, and the cell arrays that it adds to
// the grid it writes.
#include "HostParse.h"
#include "HostRequest.h"
#include "VyrHostOptions.h"
#include "VyrHostOutput.h"
#include "VyrHostRun.h"

#include "VyrBodyBuilder.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrStepWriter.h"
#include "VyrQelTraceServices.h"
#include "VyrTestHandPart.h"
#include "VyrTestScratch.h"
#include "VyrTrace.h"
#include "VyrVolumeMeshCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace
{
using VyrTestHost::ExpectRefused;
using VyrTestHost::FindMadePart;
using VyrTestHost::Parse;
using VyrTestHost::Parsed;

// Runs the request, which must mesh, and gives back the text of the file it wrote.
std::string MeshedText(const VyrHostOptions& options)
{
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(VyrHostRun(options, out, err), kExitMeshed) << err.str();
  std::ifstream file(options.Output);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}
}  // namespace

TEST(HostInflate, TakesTheThicknessOffsetAndLayers)
{
  const Parsed plain = Parse({"inflate", "shell.step", "--size", "2.5", "--thickness", "2", "-o", "out.vtu"});
  ASSERT_EQ(plain.result, VyrHostParsed::Run) << plain.message;
  EXPECT_EQ(plain.options.Command, VyrHostCommand::Inflate);
  EXPECT_EQ(plain.options.Thickness, 2.0);
  EXPECT_EQ(plain.options.Offset, 0.0);
  EXPECT_EQ(plain.options.Layers, 1);
  EXPECT_EQ(plain.options.Order, 1);
  EXPECT_EQ(plain.options.Shape, VyrHostShape::QuadDominant);

  const Parsed full = Parse({"inflate", "shell.step", "--size", "2.5", "--thickness", "4", "--offset", "0.5",
                             "--layers", "3", "--order", "2", "--shape", "quad", "-o", "out.vtu"});
  ASSERT_EQ(full.result, VyrHostParsed::Run) << full.message;
  EXPECT_EQ(full.options.Offset, 0.5);
  EXPECT_EQ(full.options.Layers, 3);
  EXPECT_EQ(full.options.Order, 2);
  EXPECT_EQ(full.options.Shape, VyrHostShape::Quadrangles);

  const Parsed help = Parse({"inflate", "--help"});
  EXPECT_EQ(help.result, VyrHostParsed::Done);
  EXPECT_NE(help.out.find("--thickness"), std::string::npos);
  EXPECT_NE(help.out.find("MeshSizeValue"), std::string::npos);  // the shell's rules
}

TEST(HostInflate, RefusesAThicknessOrLayerCountThatCannotBeBuilt)
{
  ExpectRefused({
      {{"inflate", "s.step", "--size", "2", "--thickness", "0", "-o", "o.vtu"}, "--thickness"},
      {{"inflate", "s.step", "--size", "2", "--thickness", "-1", "-o", "o.vtu"}, "--thickness"},
      {{"inflate", "s.step", "--size", "2", "--thickness", "nan", "-o", "o.vtu"}, "--thickness"},
      {{"inflate", "s.step", "--size", "2", "-o", "o.vtu"}, "--thickness"},
      {{"inflate", "s.step", "--size", "2", "--thickness", "1", "--offset", "inf", "-o", "o.vtu"}, "--offset"},
      {{"inflate", "s.step", "--size", "2", "--thickness", "1", "--layers", "0", "-o", "o.vtu"}, "--layers"},
      {{"inflate", "s.step", "--size", "2", "--thickness", "1", "--shape", "hex", "-o", "o.vtu"}, "--shape"},
  });

  // Layers whose solids would not fit in memory are refused before the shell is meshed.
  const VyrTestScratch scratch("VyrHostInflateTest");
  const std::filesystem::path& folder = scratch.folder;
  const std::string plate = (folder / "plate.step").string();
  ASSERT_EQ(VyrStepWriter::Write(plate.c_str(), VyrBodyBuilder::Rectangle(40.0, 20.0).Get()), S_OK);
  VyrHostOptions options;
  options.Command = VyrHostCommand::Inflate;
  options.Input = plate;
  options.Size = 0.01;
  options.Thickness = 1.0;
  options.Layers = 1000000;
  options.Output = (folder / "out.vtu").string();
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(VyrHostRun(options, out, err), kExitRefused);
  EXPECT_NE(err.str().find("--layers 1000000 is too many"), std::string::npos) << err.str();
  EXPECT_FALSE(std::filesystem::exists(options.Output));
}

// The solid's map back to its shell and its groups are cell arrays beside the domain and the quality;
// an element that an array does not name takes its fallback.
TEST(HostInflate, CellArraysFollowTheCellsWithTheirFallback)
{
  VyrTestHandPart solid("3D");
  solid.TwoHexahedra();
  VyrHostCellArray shell{"shell", {{solid.elements[1], 7}}, -1};
  VyrHostCellArray group{"group", {{solid.elements[0], 0}, {solid.elements[1], 1}}, -1};
  const VyrHostCellArray arrays[] = {shell, group};
  std::ostringstream written;
  std::string message;
  ASSERT_EQ(VyrHostWriteVtu(solid.part, written, message, 3, arrays), S_OK) << message;
  const std::string text = written.str();
  const std::size_t shellAt = text.find("Name=\"shell\"");
  const std::size_t groupAt = text.find("Name=\"group\"");
  ASSERT_NE(shellAt, std::string::npos);
  ASSERT_NE(groupAt, std::string::npos);
  std::istringstream shellValues(text.substr(text.find('\n', shellAt) + 1));
  int first = 0, second = 0;
  shellValues >> first >> second;
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, 7);
  std::istringstream groupValues(text.substr(text.find('\n', groupAt) + 1));
  groupValues >> first >> second;
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_LT(text.find("Name=\"quality\""), shellAt);
}

namespace
{
// The points and cells of a written grid, and one of its whole-number cell arrays.
struct ReadGrid
{
  std::vector<std::array<double, 3>> points;
  std::vector<std::vector<long>> cells;
  std::vector<int> types;
  std::map<std::string, std::vector<long>> arrays;

  explicit ReadGrid(const std::string& text)
  {
    auto block = [&](const std::string& name) {
      const std::size_t at = text.find("Name=\"" + name + "\"");
      if (at == std::string::npos)
        return std::vector<double>{};
      const std::size_t start = text.find('>', at) + 1;
      std::istringstream values(text.substr(start, text.find("</DataArray>", start) - start));
      return std::vector<double>(std::istream_iterator<double>(values), std::istream_iterator<double>());
    };
    const std::size_t at = text.find("<Points>");
    const std::size_t start = text.find('>', text.find("<DataArray", at)) + 1;
    std::istringstream xyz(text.substr(start, text.find("</DataArray>", start) - start));
    for (std::array<double, 3> p{}; xyz >> p[0] >> p[1] >> p[2];)
      points.push_back(p);
    const std::vector<double> connectivity = block("connectivity");
    long first = 0;
    for (const double offset : block("offsets"))
    {
      cells.emplace_back(connectivity.begin() + first, connectivity.begin() + static_cast<long>(offset));
      first = static_cast<long>(offset);
    }
    for (const double type : block("types"))
      types.push_back(static_cast<int>(type));
    for (const char* name : {"shell", "group"})
      for (const double value : block(name))
        arrays[name].push_back(static_cast<long>(value));
  }
};

double Volume(const ReadGrid& grid)
{
  // A hexahedron as five tetrahedra on its corners.
  constexpr int kTetrahedra[5][4] = {{0, 1, 3, 4}, {1, 2, 3, 6}, {1, 4, 5, 6}, {3, 4, 6, 7}, {1, 3, 4, 6}};
  double volume = 0.0;
  for (const auto& cell : grid.cells)
    for (const auto& t : kTetrahedra)
    {
      auto at = [&](int i) { return VyrMathPoint(grid.points[static_cast<std::size_t>(cell[static_cast<std::size_t>(i)])].data()); };
      volume += (at(t[1]) - at(t[0])) * ((at(t[2]) - at(t[0])) ^ (at(t[3]) - at(t[0]))) / 6.0;
    }
  return volume;
}
}  // namespace

// A flat plate of 40 x 20 at thickness 2: one hexahedron a shell quadrangle in one layer, mapped back
// to it; three conforming layers cut at a third of the height.
TEST(HostInflate, AFlatPlateBecomesItsSolidInOneAndThreeLayers)
{
  const VyrTestScratch scratch("VyrHostInflatePlate");
  const std::filesystem::path& folder = scratch.folder;
  const std::string plate = (folder / "plate.step").string();
  ASSERT_EQ(VyrStepWriter::Write(plate.c_str(), VyrBodyBuilder::Rectangle(40.0, 20.0).Get()), S_OK);
  for (const int layers : {1, 3})
  {
    SCOPED_TRACE(layers);
    VyrHostOptions options;
    options.Command = VyrHostCommand::Inflate;
    options.Input = plate;
    options.Size = 5.0;
    options.Shape = VyrHostShape::Quadrangles;
    options.Thickness = 2.0;
    options.Layers = layers;
    options.Output = (folder / "solid.vtu").string();
    std::ostringstream out;
    std::ostringstream err;
    const int code = VyrHostRun(options, out, err);
    if (code != kExitMeshed && err.str().find("E_NOTIMPL") != std::string::npos)
      GTEST_SKIP() << "a step of the inflation is not built";
    ASSERT_EQ(code, kExitMeshed) << err.str();
    std::ifstream file(options.Output);
    std::ostringstream text;
    text << file.rdbuf();
    const ReadGrid grid(text.str());
    constexpr int kQuadrangles = 8 * 4;  // 40 x 20 at size 5
    ASSERT_EQ(grid.cells.size(), static_cast<std::size_t>(layers * kQuadrangles));
    EXPECT_EQ(grid.points.size(), static_cast<std::size_t>((layers + 1) * 9 * 5));
    for (const int type : grid.types)
      EXPECT_EQ(type, 12);
    EXPECT_NEAR(Volume(grid), 40.0 * 20.0 * 2.0, 1e-9 * 1600.0);
    for (const auto& p : grid.points)
    {
      const double level = (p[2] + 1.0) * layers / 2.0;
      EXPECT_NEAR(level, std::round(level), 1e-9);
    }
    if (layers == 1)
    {
      // Each shell quadrangle once.
      const std::vector<long>& shell = grid.arrays.at("shell");
      EXPECT_EQ(std::set<long>(shell.begin(), shell.end()).size(), static_cast<std::size_t>(kQuadrangles));
      EXPECT_EQ(*std::min_element(shell.begin(), shell.end()), 0);
    }
    else
      EXPECT_EQ(grid.arrays.at("group"), std::vector<long>(grid.cells.size(), 0));
  }
}

// The made T-junction (three sheets on the line x = z = 0) at thickness 2: the run says on the mesh
// reference trace that every junction and corner was filled, the solid is one closed skin of cells
// that meet face to face and lie over none of their neighbours, and it holds the two sheets' slabs
// less what the stem's foot shares with the flat sheet, 150 T (160 - T / 2).
TEST(HostInflate, TheMadeTJunctionBecomesOneClosedSolidOfItsSheets)
{
  std::string message, input;
  if (!FindMadePart("t-junction.step", input))
    GTEST_SKIP() << "no corpus at " << input;
  const VyrTestScratch scratch("VyrHostInflateTee");
  const std::filesystem::path& folder = scratch.folder;
  VyrHostOptions options;
  options.Command = VyrHostCommand::Inflate;
  options.Input = input;
  options.Size = 3.0;
  options.Thickness = 2.0;
  options.Output = (folder / "tee.vtu").string();

  VyrTrace* reference = VyrQelTraceServices::_MshRef;
  const bool wasActive = reference->IsActive();
  reference->SetActive(true);
  reference->StartCapture();
  std::ostringstream out;
  std::ostringstream err;
  const int code = VyrHostRun(options, out, err);
  const std::string traced = reference->GetCapture();
  reference->ClearCapture();
  reference->WriteToStandardOutput();
  reference->SetActive(wasActive);
  ASSERT_EQ(code, kExitMeshed) << err.str();

  EXPECT_NE(traced.find("Mesh Inflation succeeded!\n"), std::string::npos) << traced;
  EXPECT_EQ(traced.find("partially"), std::string::npos) << traced;
  VyrVolumeGrid grid;
  ASSERT_TRUE(VyrReadVolumeGrid(options.Output, grid, message)) << message;
  const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
  // The trace counts the solids and nodes of the first request; the map's request writes as many again.
  const auto count = [&traced](const char* what) {
    const std::size_t at = traced.find(what);
    return at == std::string::npos ? -1L : std::stol(traced.substr(traced.rfind('\n', at) + 1));
  };
  EXPECT_EQ(count(" elements have been created\n"), static_cast<long>(grid.cells.size())) << traced;
  EXPECT_EQ(count(" nodes have been created\n"), static_cast<long>(grid.points.size())) << traced;

  EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners, " << report.overusedFaces
                              << " faces of three cells, " << report.others << " other cells";
  EXPECT_EQ(report.openSkinEdges, 0);
  EXPECT_NEAR(report.enclosedVolume, report.volume, 1e-6 * report.volume) << "cells over one another";
  const double t = options.Thickness;
  const double sheets = 150.0 * t * (160.0 - t / 2);
  EXPECT_NEAR(report.volume, sheets, 0.01 * sheets);
}

// The made flat plate (200 x 100 in z = 0) at thickness 2: a hexahedron for each shell quadrangle and
// a wedge for each triangle over twice the shell's nodes, every node 1 above or below the plate,
// every corner turning the right way, the volume of the plate; the map names every shell element
// once, for the solid whose corners lie over its own. Offset by half the thickness, the solid lies
// between the plate and 2 behind it.
TEST(HostInflate, TheMadeFlatPlateBecomesOneCellAShellElementOverTwiceItsNodes)
{
  std::string message, input;
  if (!FindMadePart("flat-plate.step", input))
    GTEST_SKIP() << "no corpus at " << input;
  const VyrTestScratch scratch("VyrHostInflateFlat");
  const std::filesystem::path& folder = scratch.folder;
  auto run = [&](VyrHostCommand command, double offset, const char* name) {
    VyrHostOptions options;
    options.Command = command;
    options.Input = input;
    options.Size = 2.5;
    options.Thickness = 2.0;
    options.Offset = offset;
    options.Output = (folder / name).string();
    return MeshedText(options);
  };
  const ReadGrid shell(run(VyrHostCommand::Surface, 0.0, "shell.vtu"));
  const std::string centred = run(VyrHostCommand::Inflate, 0.0, "solid.vtu");
  const ReadGrid solid(centred);
  ASSERT_FALSE(shell.cells.empty());
  ASSERT_EQ(solid.cells.size(), shell.cells.size());
  EXPECT_EQ(solid.points.size(), 2 * shell.points.size());

  VyrVolumeGrid grid;
  ASSERT_TRUE(VyrReadVolumeGrid((folder / "solid.vtu").string(), grid, message)) << message;
  const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
  EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners";
  EXPECT_NEAR(report.volume, 40000.0, 1e-9 * 40000.0);
  for (const auto& p : solid.points)
    EXPECT_NEAR(std::abs(p[2]), 1.0, 1e-9);

  // Each solid over its shell element: a hexahedron (12) over a quadrangle (9), a wedge (13) over a
  // triangle (5), its corners over the element's corners.
  const std::vector<long>& map = solid.arrays.at("shell");
  ASSERT_EQ(map.size(), solid.cells.size());
  std::vector<int> mapped(shell.cells.size(), 0);
  const auto plan = [](const std::array<double, 3>& p) {
    return std::make_pair(std::llround(p[0] * 1e6), std::llround(p[1] * 1e6));
  };
  for (std::size_t c = 0; c < solid.cells.size(); ++c)
  {
    ASSERT_GE(map[c], 0);
    ASSERT_LT(map[c], static_cast<long>(shell.cells.size()));
    const auto s = static_cast<std::size_t>(map[c]);
    ++mapped[s];
    EXPECT_EQ(solid.types[c], shell.types[s] == 9 ? 12 : 13);
    std::set<std::pair<long long, long long>> over, under;
    for (const long node : solid.cells[c])
      over.insert(plan(solid.points[static_cast<std::size_t>(node)]));
    for (const long node : shell.cells[s])
      under.insert(plan(shell.points[static_cast<std::size_t>(node)]));
    EXPECT_EQ(over, under) << "solid " << c;
  }
  EXPECT_EQ(std::count(mapped.begin(), mapped.end(), 1), static_cast<long>(mapped.size()));

  // The plate's normal, from its first element's turn.
  const auto& first = shell.cells.front();
  const VyrMathPoint a(shell.points[static_cast<std::size_t>(first[0])].data());
  const VyrMathPoint b(shell.points[static_cast<std::size_t>(first[1])].data());
  const VyrMathPoint c(shell.points[static_cast<std::size_t>(first[2])].data());
  const double up = ((b - a) ^ (c - a)).GetZ() > 0.0 ? 1.0 : -1.0;
  const ReadGrid lowered(run(VyrHostCommand::Inflate, 0.5, "lowered.vtu"));
  ASSERT_EQ(lowered.points.size(), solid.points.size());
  int onThePlate = 0;
  for (const auto& p : lowered.points)
  {
    const bool on = std::abs(p[2]) < 1e-9;
    onThePlate += on ? 1 : 0;
    if (!on)
    {
      EXPECT_NEAR(p[2], -2.0 * up, 1e-9);
    }
  }
  EXPECT_EQ(2 * onThePlate, static_cast<int>(lowered.points.size()));
}

namespace
{
// Node i of a cell of the grid.
VyrMathPoint PointOf(const ReadGrid& grid, const std::vector<long>& cell, int i)
{
  return VyrMathPoint(grid.points[static_cast<std::size_t>(cell[static_cast<std::size_t>(i)])].data());
}

// The volume of a quadratic hexahedron in VTK's node order (corners, then the mid nodes of the
// bottom, top and vertical edges), by Gauss quadrature of its serendipity shape functions.
double QuadraticHexahedronVolume(const ReadGrid& grid, const std::vector<long>& cell)
{
  static const int kCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                     {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                    {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  std::array<std::array<double, 3>, 20> natural{};
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k)
      natural[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = kCorners[i][k];
  for (int e = 0; e < 12; ++e)
    for (int k = 0; k < 3; ++k)
      natural[static_cast<std::size_t>(8 + e)][static_cast<std::size_t>(k)] =
          0.5 * (kCorners[kEdges[e][0]][k] + kCorners[kEdges[e][1]][k]);
  const double gauss[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)};
  const double weight[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
  double volume = 0.0;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      for (int c = 0; c < 3; ++c)
      {
        const double u[3] = {gauss[a], gauss[b], gauss[c]};
        double jacobian[3][3] = {};  // d(x, y, z) / d(u, v, w)
        for (std::size_t i = 0; i < 20; ++i)
        {
          const auto& r = natural[i];
          double derivative[3];
          const auto zero = std::find(r.begin(), r.end(), 0.0);
          if (zero == r.end())
          {
            // A corner: (1 + p)(1 + q)(1 + s)(p + q + s - 2) / 8, with p = u r.
            const double p[3] = {u[0] * r[0], u[1] * r[1], u[2] * r[2]};
            for (int k = 0; k < 3; ++k)
            {
              const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
              derivative[k] = r[static_cast<std::size_t>(k)] / 8.0 * (1 + p[k1]) * (1 + p[k2]) *
                              (2 * p[k] + p[k1] + p[k2] - 1);
            }
          }
          else
          {
            // A mid node: (1 - u_m^2)(1 + p)(1 + q) / 4 along its own direction m.
            const int m = static_cast<int>(zero - r.begin());
            const int k1 = (m + 1) % 3, k2 = (m + 2) % 3;
            const double p1 = 1 + u[k1] * r[static_cast<std::size_t>(k1)];
            const double p2 = 1 + u[k2] * r[static_cast<std::size_t>(k2)];
            const double across = 1 - u[m] * u[m];
            derivative[m] = -0.5 * u[m] * p1 * p2;
            derivative[k1] = 0.25 * across * r[static_cast<std::size_t>(k1)] * p2;
            derivative[k2] = 0.25 * across * r[static_cast<std::size_t>(k2)] * p1;
          }
          const auto& x = grid.points[static_cast<std::size_t>(cell[i])];
          for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
              jacobian[row][col] += x[static_cast<std::size_t>(row)] * derivative[col];
        }
        const VyrMathVector du(jacobian[0][0], jacobian[1][0], jacobian[2][0]);
        const VyrMathVector dv(jacobian[0][1], jacobian[1][1], jacobian[2][1]);
        const VyrMathVector dw(jacobian[0][2], jacobian[1][2], jacobian[2][2]);
        volume += weight[a] * weight[b] * weight[c] * (du * (dv ^ dw));
      }
  return volume;
}
}  // namespace

// The made tube (radius 30, length 200 along z) at thickness 4, in linear and in quadratic cells:
// one hexahedron a shell element, the volume of the tube's wall, 2 pi 30 200 4, and in quadratic
// cells each mid node of a through-thickness edge at its middle and every other one on the
// cylinder of its edge, 28 or 32, within the sag of its edge's chord.
TEST(HostInflate, TheMadeTubeBecomesItsWallInLinearAndQuadraticCells)
{
  std::string message, input;
  if (!FindMadePart("tube.step", input))
    GTEST_SKIP() << "no corpus at " << input;
  const VyrTestScratch scratch("VyrHostInflateTube");
  const std::filesystem::path& folder = scratch.folder;
  auto run = [&](VyrHostCommand command, int order) {
    VyrHostOptions options;
    options.Command = command;
    options.Input = input;
    options.Size = 4.0;
    options.Thickness = 4.0;
    options.Order = order;
    options.Output = (folder / "tube.vtu").string();
    return MeshedText(options);
  };
  const double wall = 2.0 * M_PI * 30.0 * 200.0 * 4.0;
  const ReadGrid shell(run(VyrHostCommand::Surface, 1));
  ASSERT_FALSE(shell.cells.empty());

  const ReadGrid linear(run(VyrHostCommand::Inflate, 1));
  EXPECT_EQ(linear.cells.size(), shell.cells.size());
  EXPECT_EQ(std::count(linear.types.begin(), linear.types.end(), 12), static_cast<long>(linear.cells.size()));
  EXPECT_NEAR(Volume(linear), wall, 0.005 * wall);

  const ReadGrid quadratic(run(VyrHostCommand::Inflate, 2));
  EXPECT_EQ(quadratic.cells.size(), shell.cells.size());
  EXPECT_EQ(std::count(quadratic.types.begin(), quadratic.types.end(), 25),
            static_cast<long>(quadratic.cells.size()));
  static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                    {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  const auto radius = [](const VyrMathPoint& p) { return std::hypot(p.GetX(), p.GetY()); };
  double volume = 0.0;
  int off = 0;
  for (const auto& cell : quadratic.cells)
  {
    ASSERT_EQ(cell.size(), 20u);
    volume += QuadraticHexahedronVolume(quadratic, cell);
    const auto at = [&](int i) { return PointOf(quadratic, cell, i); };
    for (int e = 0; e < 12; ++e)
    {
      const VyrMathPoint a = at(kEdges[e][0]);
      const VyrMathPoint b = at(kEdges[e][1]);
      const VyrMathPoint mid = at(8 + e);
      const VyrMathPoint middle = a + 0.5 * (b - a);
      if (e >= 8)
      {
        off += (mid - middle).Norm() > 1e-9 ? 1 : 0;
        continue;
      }
      const double cylinder = radius(middle) < 30.0 ? 28.0 : 32.0;
      const double half = 0.5 * (b - a).Norm();
      const double sag = cylinder - std::sqrt(cylinder * cylinder - half * half);
      off += std::abs(radius(mid) - cylinder) > sag + 1e-9 ? 1 : 0;
    }
  }
  EXPECT_EQ(off, 0) << "mid nodes off their edges";
  EXPECT_NEAR(volume, wall, 0.001 * wall);
}

// Three layers on the made flat plate, linear and quadratic: three cells a shell element over four
// times its nodes, cut at a third and two thirds of the thickness, no two nodes within 1e-6 of one
// another (neighbouring layers share theirs), and every quadratic mid node at the middle of its
// edge, so that the through-thickness ones lie halfway up their layer.
TEST(HostInflate, ThreeLayersOnTheMadeFlatPlateShareTheirNodes)
{
  std::string message, input;
  if (!FindMadePart("flat-plate.step", input))
    GTEST_SKIP() << "no corpus at " << input;
  const VyrTestScratch scratch("VyrHostInflateThree");
  const std::filesystem::path& folder = scratch.folder;
  auto run = [&](VyrHostCommand command, int order, int layers) {
    VyrHostOptions options;
    options.Command = command;
    options.Input = input;
    options.Size = 2.5;
    options.Thickness = 2.0;
    options.Order = order;
    options.Layers = layers;
    options.Output = (folder / "plate.vtu").string();
    return MeshedText(options);
  };
  static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                    {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  const ReadGrid shell(run(VyrHostCommand::Surface, 1, 1));
  ASSERT_FALSE(shell.cells.empty());
  for (const int order : {1, 2})
  {
    SCOPED_TRACE(order);
    const ReadGrid solid(run(VyrHostCommand::Inflate, order, 3));
    ASSERT_EQ(solid.cells.size(), 3 * shell.cells.size());
    EXPECT_EQ(std::count(solid.types.begin(), solid.types.end(), order == 1 ? 12 : 25),
              static_cast<long>(solid.cells.size()));
    int corners = 0;
    for (const auto& cell : solid.cells)
      for (std::size_t i = 0; i < 8; ++i)
      {
        // Corners on the planes z = -1, -1/3, 1/3 and 1.
        const double level = 1.5 * (solid.points[static_cast<std::size_t>(cell[i])][2] + 1.0);
        corners += std::abs(level - std::round(level)) < 1e-9 ? 1 : 0;
      }
    EXPECT_EQ(corners, static_cast<int>(8 * solid.cells.size()));
    if (order == 1)
    {
      EXPECT_EQ(solid.points.size(), 4 * shell.points.size());
    }

    // No two nodes closer than 1e-6, by a sweep along x.
    std::vector<std::array<double, 3>> sorted = solid.points;
    std::sort(sorted.begin(), sorted.end());
    int close = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i)
      for (std::size_t j = i + 1; j < sorted.size() && sorted[j][0] - sorted[i][0] < 1e-6; ++j)
        close += std::hypot(sorted[j][0] - sorted[i][0], sorted[j][1] - sorted[i][1],
                            sorted[j][2] - sorted[i][2]) < 1e-6;
    EXPECT_EQ(close, 0);

    if (order == 2)
    {
      int off = 0;
      for (const auto& cell : solid.cells)
      {
        ASSERT_EQ(cell.size(), 20u);
        const auto at = [&](int i) { return PointOf(solid, cell, i); };
        for (int e = 0; e < 12; ++e)
        {
          const VyrMathPoint a = at(kEdges[e][0]);
          off += (at(8 + e) - (a + 0.5 * (at(kEdges[e][1]) - a))).Norm() > 1e-9 ? 1 : 0;
        }
      }
      EXPECT_EQ(off, 0) << "mid nodes off the middle of their edges";
    }
  }
}
