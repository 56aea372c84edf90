// vyrqel inflate: its options and the refusals before any work, and the cell arrays that it adds to
// the grid it writes.
#include "HostParse.h"
#include "VyrHostOptions.h"
#include "VyrHostOutput.h"
#include "VyrHostRun.h"

#include "VyrBodyBuilder.h"
#include "VyrStepWriter.h"
#include "VyrTestHandPart.h"

#include <filesystem>
#include <gtest/gtest.h>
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
