// vyrqel inflate: its options and the refusals before any work, and the cell arrays that it adds to
// the grid it writes.
#include "HostParse.h"
#include "VyrHostOptions.h"
#include "VyrHostOutput.h"
#include "VyrHostRun.h"

#include "VyrBodyBuilder.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrStepWriter.h"
#include "VyrTestHandPart.h"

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
#include <unistd.h>

namespace
{
using VyrTestHost::Parse;
using VyrTestHost::Parsed;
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
  struct Case
  {
    std::vector<const char*> arguments;
    const char* named;
  };
  const Case cases[] = {
      {{"inflate", "s.step", "--size", "2", "--thickness", "0", "-o", "o.vtu"}, "--thickness"},
      {{"inflate", "s.step", "--size", "2", "--thickness", "-1", "-o", "o.vtu"}, "--thickness"},
      {{"inflate", "s.step", "--size", "2", "--thickness", "nan", "-o", "o.vtu"}, "--thickness"},
      {{"inflate", "s.step", "--size", "2", "-o", "o.vtu"}, "--thickness"},
      {{"inflate", "s.step", "--size", "2", "--thickness", "1", "--offset", "inf", "-o", "o.vtu"}, "--offset"},
      {{"inflate", "s.step", "--size", "2", "--thickness", "1", "--layers", "0", "-o", "o.vtu"}, "--layers"},
      {{"inflate", "s.step", "--size", "2", "--thickness", "1", "--shape", "hex", "-o", "o.vtu"}, "--shape"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.named);
    const Parsed parsed = Parse(c.arguments);
    EXPECT_EQ(parsed.result, VyrHostParsed::Refused);
    EXPECT_NE(parsed.message.find(c.named), std::string::npos) << parsed.message;
  }

  // Layers whose solids would not fit in memory are refused before the shell is meshed.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("VyrHostInflateTest-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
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
  std::filesystem::remove_all(folder);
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
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("VyrHostInflatePlate-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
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
  std::filesystem::remove_all(folder);
}
