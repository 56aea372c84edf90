// The command line: what it accepts, and the one line that names what it refuses.
#include "HostParse.h"
#include "VyrHostOptions.h"
#include "VyrHostRun.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using VyrTestHost::ExpectRefused;
using VyrTestHost::Parse;
using VyrTestHost::Parsed;
}  // namespace

// Each command line goes through Parse, which hands back a result, a message, the options and the
// printed text. The options are compared only with values that the words or the defaults must
// produce, so a changed default fails here even when the parser still accepts the line.
TEST(HostOptions, TakesTheCommandsAsDocumented)
{
  const Parsed surface = Parse({"surface", "part.step", "--size", "4", "--shape", "tria", "--order", "2", "--set",
                                "MinMeshSizeValue=0.5", "--set", "AbsoluteSag=off", "-o", "out.vtu", "--verbose"});
  // An assertion rather than an expectation: after a refusal the options mean nothing, so the test
  // ends here and prints the parser's message.
  ASSERT_EQ(surface.result, VyrHostParsed::Run) << surface.message;
  EXPECT_EQ(surface.options.Command, VyrHostCommand::Surface);
  EXPECT_EQ(surface.options.Input, "part.step");
  EXPECT_EQ(surface.options.Size, 4.0);
  EXPECT_EQ(surface.options.Shape, VyrHostShape::Triangles);
  EXPECT_EQ(surface.options.Order, 2);
  // The size has to hold before the entries are indexed. Repeated --set words add up in
  // command-line order, each split at its equals sign, and the value stays text:
  // "MinMeshSizeValue=0.5" gives the pair "MinMeshSizeValue" and "0.5".
  ASSERT_EQ(surface.options.Settings.size(), 2u);
  EXPECT_EQ(surface.options.Settings[0].first, "MinMeshSizeValue");
  EXPECT_EQ(surface.options.Settings[0].second, "0.5");
  EXPECT_EQ(surface.options.Settings[1].second, "off");
  EXPECT_EQ(surface.options.Output, "out.vtu");
  EXPECT_TRUE(surface.options.Verbose);

  // The defaults: quad-dominant, linear.
  const Parsed beam = Parse({"beam", "frame.step", "--size", "2.5", "-o", "frame.vtu"});
  ASSERT_EQ(beam.result, VyrHostParsed::Run) << beam.message;
  EXPECT_EQ(beam.options.Command, VyrHostCommand::Beam);
  // No --order was given, so this is the default, whereas the surface line above asked for 2.
  EXPECT_EQ(beam.options.Order, 1);
  EXPECT_EQ(Parse({"surface", "p.step", "--size", "1", "-o", "o.vtu"}).options.Shape, VyrHostShape::QuadDominant);
  EXPECT_EQ(Parse({"surface", "p.step", "--size", "1", "--shape", "quad", "-o", "o.vtu"}).options.Shape,
            VyrHostShape::Quadrangles);
  // The surface rules mesher unless the quadrangle mesher is asked for, or quadrangles only are
  // without a mesher named.
  const struct
  {
    // Words appended to a command line that is already complete; the empty row therefore tests the
    // plain default.
    std::vector<const char*> words;
    VyrHostMesher mesher;
  } meshers[] = {
      {{}, VyrHostMesher::Rules},
      {{"--mesher", "quad"}, VyrHostMesher::Quad},
      {{"--shape", "quad"}, VyrHostMesher::Quad},
      {{"--shape", "quad", "--mesher", "rules"}, VyrHostMesher::Rules},
      {{"--mesher", "rules", "--shape", "QUAD"}, VyrHostMesher::Rules},
      {{"--shape", "quad-dominant"}, VyrHostMesher::Rules},
      {{"--shape", "tria"}, VyrHostMesher::Rules},
  };
  for (const auto& row : meshers)
  {
    // Built afresh for each row, so that one row's options never reach the next.
    std::vector<const char*> words = {"surface", "p.step", "--size", "1", "-o", "o.vtu"};
    words.insert(words.end(), row.words.begin(), row.words.end());
    const Parsed parsed = Parse(words);
    // This also shows that the upper-case QUAD is accepted as a shape, and that --mesher may come
    // before or after --shape.
    ASSERT_EQ(parsed.result, VyrHostParsed::Run) << parsed.message;
    // The last word labels a failure. The empty row needs its own branch, because back() on an
    // empty vector is undefined.
    EXPECT_EQ(parsed.options.Mesher, row.mesher) << (row.words.empty() ? "" : row.words.back());
  }
  // An inflation meshes its shell as the surface command does: quadrangles only by the quadrangle
  // mesher.
  const struct
  {
    const char* shape;
    VyrHostMesher mesher;
  } shells[] = {
      {"quad", VyrHostMesher::Quad}, {"quad-dominant", VyrHostMesher::Rules}, {"tria", VyrHostMesher::Rules}};
  for (const auto& row : shells)
  {
    const Parsed inflated = Parse(
        {"inflate", "p.step", "--size", "1", "--thickness", "0.5", "--shape", row.shape, "-o", "o.vtu"});
    ASSERT_EQ(inflated.result, VyrHostParsed::Run) << inflated.message;
    EXPECT_EQ(inflated.options.Mesher, row.mesher) << row.shape;
  }

  // The CAD checks: those named, or all three at their defaults.
  const Parsed named = Parse({"check-geometry", "p.step", "--angle", "5"});
  ASSERT_EQ(named.result, VyrHostParsed::Run) << named.message;
  EXPECT_EQ(named.options.Command, VyrHostCommand::CheckGeometry);
  // Naming one check switches the others off: with only --angle 5, the non-manifold check is false
  // and the inclusion ratio is negative.
  EXPECT_FALSE(named.options.CheckNonManifold);
  EXPECT_EQ(named.options.LimitAngle, 5.0);
  // Only the sign is tested, since a negative ratio stands for a check that was not asked for.
  EXPECT_LT(named.options.InclusionRatio, 0.0);
  const Parsed all = Parse({"check-geometry", "p.step"});
  ASSERT_EQ(all.result, VyrHostParsed::Run) << all.message;
  EXPECT_TRUE(all.options.CheckNonManifold);
  EXPECT_EQ(all.options.LimitAngle, 10.0);
  // 0.01 has no exact binary form, so equality needs the default to be the very same double as
  // this literal.
  EXPECT_EQ(all.options.InclusionRatio, 0.01);
}

TEST(HostOptions, RefusesBadArgumentsWithOneLineThatNamesThem)
{
  // Each row pairs a command line with the text its refusal has to name. The "nan" and "inf" rows
  // matter because a plain "not above zero" test lets both through: every ordered comparison with
  // NaN is false, and infinity is above zero. The angle limits are themselves refused, 0 as well
  // as 180. A missing -o is reported under its long name, and --mesher quad, valid for surface, is
  // refused for beam.
  ExpectRefused({
      {{"surface", "p.step", "--size", "0", "-o", "o.vtu"}, "--size"},
      {{"surface", "p.step", "--size", "-2", "-o", "o.vtu"}, "--size"},
      {{"surface", "p.step", "--size", "abc", "-o", "o.vtu"}, "--size"},
      {{"surface", "p.step", "--size", "nan", "-o", "o.vtu"}, "--size"},
      {{"surface", "p.step", "--size", "inf", "-o", "o.vtu"}, "--size"},
      {{"surface", "p.step", "-o", "o.vtu"}, "--size"},
      {{"surface", "p.step", "--size", "4"}, "--output"},
      {{"surface", "--size", "4", "-o", "o.vtu"}, "part"},
      {{"surface", "p.step", "--size", "4", "--shape", "hex", "-o", "o.vtu"}, "--shape"},
      {{"surface", "p.step", "--size", "4", "--order", "3", "-o", "o.vtu"}, "--order"},
      {{"surface", "p.step", "--size", "4", "--mesher", "tria", "-o", "o.vtu"}, "--mesher"},
      {{"beam", "p.step", "--size", "4", "--mesher", "quad", "-o", "o.vtu"}, "--mesher"},
      {{"surface", "p.step", "--size", "4", "--set", "MeshSizeValue", "-o", "o.vtu"}, "MeshSizeValue"},
      {{"surface", "p.step", "--size", "4", "--set", "=3", "-o", "o.vtu"}, "=3"},
      {{"beam", "p.step", "--size", "4", "--shape", "tria", "-o", "o.vtu"}, "--shape"},
      {{"volume", "p.step"}, "volume"},
      {{}, "surface, beam, sweep, hex, inflate, layers, check or check-geometry"},
      {{"check-geometry", "p.step", "--angle", "0"}, "--angle"},
      {{"check-geometry", "p.step", "--angle", "180"}, "--angle"},
      {{"check-geometry", "p.step", "--inclusions", "0"}, "--inclusions"},
      {{"check-geometry", "p.step", "--inclusions", "nan"}, "--inclusions"},
      {{"check-geometry"}, "part"},
  });
}

TEST(HostOptions, HelpListsEveryRuleParameterWithItsDefault)
{
  const Parsed version = Parse({"--version"});
  // Done, unlike Run, means the parser has already answered and no command is left to carry out.
  EXPECT_EQ(version.result, VyrHostParsed::Done);
  EXPECT_NE(version.out.find("vyrqel 0.1"), std::string::npos);

  // No part, size or output is given, yet the result is Done: a request for help has to win over
  // the checks for missing arguments.
  const Parsed help = Parse({"surface", "--help"});
  EXPECT_EQ(help.result, VyrHostParsed::Done);
  // How the size sets the rest, and the parameters of both rules by their own names.
  EXPECT_NE(help.out.find("How --size S sets the rest"), std::string::npos) << help.out;
  for (const char* name : {"MeshSizeValue", "MinMeshSizeValue", "MaxMeshSizeValue", "AbsoluteSagValue",
                           "FollowUpControl", "AngleBetweenFacesValue", "GeometrySimplification", "CurvatureRatioValue"})
    EXPECT_NE(help.out.find(name), std::string::npos) << name;
  // A default written as a multiple of the size S, so with --size 4 it stands for 0.8.
  EXPECT_NE(help.out.find("0.2 S"), std::string::npos);

  // Help depends on the command before it, so the beam parameters are looked for in a second text.
  const Parsed beam = Parse({"beam", "--help"});
  EXPECT_NE(beam.out.find("MinimalMesh"), std::string::npos) << beam.out;
  EXPECT_NE(beam.out.find("AngleBetweenCurves"), std::string::npos);
}
