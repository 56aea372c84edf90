// A run of vyrqel refuses before any work what cannot succeed, with exit 2 and one line that names
// it, and otherwise writes what was meshed.
#include "VyrHostRun.h"

#include "VyrBodyBuilder.h"
#include "VyrHostVtuReader.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelTessSupport.h"
#include "VyrStepWriter.h"
#include "VyrSurfaceMeshCheck.h"
#include "VyrTestCorpus.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
class HostRun : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    std::string message;
    ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
    // A folder of this process: the tests of the program may run side by side.
    _folder = std::filesystem::temp_directory_path() / ("VyrHostRunTest-" + std::to_string(getpid()));
    std::filesystem::remove_all(_folder);
    std::filesystem::create_directories(_folder);
    ASSERT_EQ(VyrStepWriter::Write(Path("plate.step").c_str(), VyrBodyBuilder::Rectangle(40.0, 20.0).Get()), S_OK);
    ASSERT_EQ(VyrStepWriter::Write(Path("wire.step").c_str(),
                                   VyrBodyBuilder::Polyline({{0, 0, 0}, {30, 0, 0}, {30, 20, 0}}).Get()),
              S_OK);
    std::ofstream(Path("empty.step"));
    std::ofstream(Path("garbled.step")) << "ISO-10303-21;\nHEADER;\nthis is not STEP\nEND-ISO-10303-21;\n";
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(_folder); }

  static std::string Path(const char* name) { return (_folder / name).string(); }

  struct Ran
  {
    int code;
    std::string out;
    std::string err;
  };
  static Ran Run(VyrHostCommand command, const std::string& input, double size, const std::string& output,
                 std::vector<std::pair<std::string, std::string>> settings = {}, int order = 1,
                 VyrHostShape shape = VyrHostShape::QuadDominant, VyrHostMesher mesher = VyrHostMesher::Rules)
  {
    VyrHostOptions options;
    options.Command = command;
    options.Shape = shape;
    options.Mesher = mesher;
    options.Input = input;
    options.Size = size;
    options.Order = order;
    options.Output = output;
    options.Settings = std::move(settings);
    std::ostringstream out;
    std::ostringstream err;
    const int code = VyrHostRun(options, out, err);
    return {code, out.str(), err.str()};
  }

  static std::filesystem::path _folder;
};

std::filesystem::path HostRun::_folder;
}  // namespace

TEST_F(HostRun, RefusesBeforeAnyWorkWithOneLineThatNamesTheProblem)
{
  // The folder's files, to tell that a refused run leaves none of its own (the other tests of the
  // suite may have left their outputs).
  const auto files = [] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(_folder))
      names.insert(entry.path().filename().string());
    return names;
  };
  const std::set<std::string> before = files();
  const std::string output = Path("out.vtu");
  struct Case
  {
    const char* name;
    VyrHostCommand command;
    std::string input;
    double size;
    std::string output;
    std::vector<std::pair<std::string, std::string>> settings;
    std::string named;  // a part of the line
  };
  const Case cases[] = {
      {"a missing file", VyrHostCommand::Surface, Path("missing.step"), 4, output, {}, "missing.step"},
      {"an empty file", VyrHostCommand::Surface, Path("empty.step"), 4, output, {}, "empty.step"},
      {"a garbled file", VyrHostCommand::Surface, Path("garbled.step"), 4, output, {}, "garbled.step"},
      {"a folder", VyrHostCommand::Surface, _folder.string(), 4, output, {}, _folder.string()},
      {"no face for a surface", VyrHostCommand::Surface, Path("wire.step"), 4, output, {}, "no face"},
      {"no wire for beams", VyrHostCommand::Beam, Path("plate.step"), 4, output, {}, "not a wire"},
      {"a size too small for the memory", VyrHostCommand::Surface, Path("plate.step"), 1e-4, output, {}, "elements"},
      {"an unknown parameter", VyrHostCommand::Surface, Path("plate.step"), 4, output, {{"Size", "3"}}, "Size"},
      {"a value of the wrong type", VyrHostCommand::Surface, Path("plate.step"), 4, output,
       {{"FollowUpControl", "x"}}, "FollowUpControl"},
      {"an output in a missing folder", VyrHostCommand::Surface, Path("plate.step"), 4,
       Path("missing") + "/out.vtu", {}, "missing/out.vtu"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Ran ran = Run(c.command, c.input, c.size, c.output, c.settings);
    EXPECT_EQ(ran.code, kExitRefused);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err.rfind("vyrqel: ", 0), 0u) << ran.err;
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    EXPECT_NE(ran.err.find(c.named), std::string::npos) << ran.err;
    EXPECT_FALSE(std::filesystem::exists(output));
  }
  EXPECT_EQ(files(), before);
}

TEST(HostMemoryCheck, CountsTheElementsOfTheShapeAsked)
{
  // A square of 10 by 10 at size 1: a hundred quadrangles, or twice as many triangles and more
  // (an equilateral triangle of side 1 covers 0.433); a beam of length 10, ten elements.
  const struct
  {
    VyrHostCommand command;
    VyrHostShape shape;
    double elements;
  } cases[] = {
      {VyrHostCommand::Surface, VyrHostShape::QuadDominant, 100.0},
      {VyrHostCommand::Surface, VyrHostShape::Quadrangles, 100.0},
      {VyrHostCommand::Surface, VyrHostShape::Triangles, 100.0 / (std::sqrt(3.0) / 4.0)},
      {VyrHostCommand::Beam, VyrHostShape::QuadDominant, 10.0},
  };
  for (const auto& c : cases)
  {
    const double measure = c.command == VyrHostCommand::Beam ? 10.0 : 100.0;
    EXPECT_NEAR(VyrHostEstimateElements(c.command, measure, 1.0, c.shape), c.elements, 1e-9 * c.elements);
  }
}

TEST_F(HostRun, WritesWhatWasMeshedAndSaysWhetherItIsAll)
{
  const std::string output = Path("plate.vtu");
  std::ofstream(output) << "old mesh";
  const Ran ran = Run(VyrHostCommand::Surface, Path("plate.step"), 4, output);
  ASSERT_TRUE(ran.code == kExitMeshed || ran.code == kExitMeshFailed) << ran.code << ran.err;
  std::ifstream file(output);
  const std::string grid((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A grid of what was meshed replaces the old file; when nothing was meshed the old file stays.
  if (ran.out.find("written") != std::string::npos)
  {
    EXPECT_NE(grid.find("type=\"UnstructuredGrid\""), std::string::npos);
  }
  else
  {
    EXPECT_EQ(ran.code, kExitMeshFailed);
    EXPECT_EQ(grid, "old mesh");
    EXPECT_NE(ran.err.find("nothing was meshed"), std::string::npos) << ran.err;
  }
  for (const char* line : {"nodes", "quadrangles", "triangles", "within criteria", "time"})
    EXPECT_NE(ran.out.find(line), std::string::npos) << line << "\n" << ran.out;
  if (ran.code == kExitMeshed)
  {
    EXPECT_EQ(ran.err, "");
  }
  else
  {
    EXPECT_EQ(ran.err.rfind("vyrqel: ", 0), 0u) << ran.err;
  }
  EXPECT_EQ(VyrHostResultName(E_NOTIMPL), "E_NOTIMPL");
  EXPECT_EQ(VyrHostResultName(static_cast<HRESULT>(0x80001234u)), "0x80001234");
}

// The count that follows a line's name in the summary, or -1.
int Count(const std::string& out, const std::string& name)
{
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(name + " ", 0) == 0)
      return std::stoi(line.substr(name.size()));
  return -1;
}

TEST_F(HostRun, AFrameGivesConnectedBeamsLinearAndQuadratic)
{
  // Two straight members, 30 and 20 long, meeting at a corner: at size 5, 6 + 4 beams whose nodes
  // are shared, the corner's too; a quadratic beam adds its middle node.
  struct Case
  {
    int order;
    int nodes;
  };
  for (const Case& c : {Case{1, 11}, Case{2, 21}})
  {
    SCOPED_TRACE(c.order);
    const std::string output = Path("frame.vtu");
    const Ran ran = Run(VyrHostCommand::Beam, Path("wire.step"), 5, output, {}, c.order);
    EXPECT_EQ(ran.code, kExitMeshed) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(Count(ran.out, "beams"), 10) << ran.out;
    EXPECT_EQ(Count(ran.out, "nodes"), c.nodes) << ran.out;
    std::ifstream file(output);
    const std::string grid((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(grid.find("NumberOfCells=\"10\""), std::string::npos);
    std::filesystem::remove(output);
  }
}

// A file as a CAD system writes it: the plate beside a sketch's loose line, in a product of its
// own whose line points at an entity that is not there. The plate is meshed, the sketch is left
// out, and the entity is named in a warning.
TEST_F(HostRun, MeshesThePartBesideWhatASketchLeftAndNamesWhatWasLeftOut)
{
  std::ifstream file(Path("plate.step"));
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string sketch =
      "#9001 = APPLICATION_CONTEXT('core data for automotive mechanical design processes');\n"
      "#9002 = PRODUCT_CONTEXT('',#9001,'mechanical');\n"
      "#9003 = PRODUCT('sketch','sketch','',(#9002));\n"
      "#9004 = PRODUCT_DEFINITION_FORMATION('','',#9003);\n"
      "#9005 = PRODUCT_DEFINITION_CONTEXT('part definition',#9001,'design');\n"
      "#9006 = PRODUCT_DEFINITION('design','',#9004,#9005);\n"
      "#9007 = PRODUCT_DEFINITION_SHAPE('','',#9006);\n"
      "#9008 = SHAPE_DEFINITION_REPRESENTATION(#9007,#9009);\n"
      "#9009 = GEOMETRICALLY_BOUNDED_WIREFRAME_SHAPE_REPRESENTATION('',(#9010),#9020);\n"
      "#9010 = GEOMETRIC_CURVE_SET('',(#9011));\n"
      "#9011 = LINE('',#9012,#9013);\n"
      "#9012 = CARTESIAN_POINT('',(0.,-10.,0.));\n"
      "#9013 = VECTOR('',#9099,1.);\n"
      "#9020 = ( GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNIT_ASSIGNED_CONTEXT((#9021)) "
      "REPRESENTATION_CONTEXT('','') );\n"
      "#9021 = ( LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.) );\n";
  text.insert(text.rfind("ENDSEC;"), sketch);
  std::ofstream(Path("sketched.step"), std::ios::binary) << text;
  const std::string output = Path("sketched.vtu");
  const Ran ran = Run(VyrHostCommand::Surface, Path("sketched.step"), 4, output);
  EXPECT_EQ(ran.code, kExitMeshed) << ran.err;
  EXPECT_NE(ran.err.find("vyrqel: warning: " + Path("sketched.step") +
                         ": the shape of entity #9006 is left out: entity #9013 cannot be read"),
            std::string::npos)
      << ran.err;
  // 40 × 20 at size 4: at least the 10 × 5 quadrangles that cover it.
  EXPECT_GE(Count(ran.out, "quadrangles") + Count(ran.out, "triangles"), 50) << ran.out;
  std::filesystem::remove(output);
  std::filesystem::remove(Path("sketched.step"));
}

// In quadrangles only, the chassis's walls and floor lose their mesh when the topology is relaxed
// around the last invalid quadrangles; the quadrangle split cannot close them again, and the other
// generators mesh them once more after the interference step. Those meshes are optimised like every
// other, so that hardly any flat, concave or folded quadrangle is left in the file.
TEST_F(HostRun, FacesMeshedAgainAfterTheInterferenceStepAreOptimisedToo)
{
  const std::string step = VyrTestSharedFolder() + "/corpus/real/power-supply-chassis.step";
  if (!std::filesystem::exists(step))
    GTEST_SKIP() << "no corpus part " << step;
  constexpr double size = 5.0;  // twice the part's size in the corpus index
  const std::string output = Path("chassis.vtu");
  const Ran ran =
      Run(VyrHostCommand::Surface, step, size, output, {}, 1, VyrHostShape::Quadrangles, VyrHostMesher::Quad);
  // At this size some small faces fail; what was meshed is written all the same.
  ASSERT_TRUE(ran.code == kExitMeshed || ran.code == kExitMeshFailed) << ran.code << ran.err;

  std::string message;
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  ASSERT_EQ(VyrHostReadVtu(output, manager, "chassis", part, message), S_OK) << message;
  // The elements alone are judged: the distances to the body's 206 faces would take minutes.
  const VyrSurfaceReport report = VyrCheckSurfaceMesh(part, nullptr, 0.1 * size, 0.5 * size);
  EXPECT_GT(report.elements, 0);
  EXPECT_LT(report.broken, report.elements / 100) << report.broken << " of " << report.elements;
  EXPECT_EQ(report.overusedSides, 0);
  EXPECT_EQ(report.flippedSides, 0);
  part->Release();
  manager->Release();
  std::filesystem::remove(output);
}

// A mesh asked in quadrangles only that keeps triangles says so, with their number, where they lie.
TEST_F(HostRun, TrianglesLeftInAQuadranglesOnlyMeshAreReportedAsTriangles)
{
  const std::string step = VyrTestSharedFolder() + "/corpus/real/glass-bottle.step";
  if (!std::filesystem::exists(step))
    GTEST_SKIP() << "no corpus part " << step;
  const std::string output = Path("bottle.vtu");
  const Ran ran =
      Run(VyrHostCommand::Surface, step, 3.0, output, {}, 1, VyrHostShape::Quadrangles, VyrHostMesher::Quad);
  ASSERT_EQ(ran.code, kExitMeshed) << ran.err;

  const std::string label = "triangles";
  const std::size_t line = ran.out.find("\n" + label);
  ASSERT_NE(line, std::string::npos) << ran.out;
  const int triangles = std::stoi(ran.out.substr(line + 1 + label.size()));
  if (triangles == 0)
    GTEST_SKIP() << "the bottle closes in quadrangles now; the warning has no case here";
  EXPECT_NE(ran.err.find("vyrqel: warning: " + std::to_string(triangles) +
                         " triangles are left here in a mesh of quadrangles only"),
            std::string::npos)
      << ran.err;
  EXPECT_NE(ran.err.find("[StudioERR_0012]"), std::string::npos) << ran.err;
  EXPECT_EQ(ran.err.find("break the quality criteria"), std::string::npos) << ran.err;
  std::filesystem::remove(output);
}

// Corpus parts whose mesh once ended in a crash: each run ends with a mesh or a failure that names
// the faces, and writes what it meshed.
TEST_F(HostRun, CorpusPartsThatOnceCrashedEndWithAMeshOrAFailure)
{
  const std::string corpus = VyrTestSharedFolder() + "/corpus/";
  struct Case
  {
    const char* part;
    VyrHostShape shape;
    double size;  // four times the part's size in the corpus index
    VyrHostMesher mesher = VyrHostMesher::Rules;
  };
  const Case cases[] = {
      // The recombination of triangles read a studio face that had gone with a deleted edge.
      {"real/clevis-mount.step", VyrHostShape::QuadDominant, 12.0},
      // A face that the quadrangle split could not mesh was reported under the partition of the work
      // copy it had meshed last, which was gone by then.
      {"real/flanged-elbow.step", VyrHostShape::Quadrangles, 12.0, VyrHostMesher::Quad},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.part);
    if (!std::filesystem::exists(corpus + c.part))
      GTEST_SKIP() << "no corpus in " << corpus;
    const std::string output = Path("corpus.vtu");
    const Ran ran = Run(VyrHostCommand::Surface, corpus + c.part, c.size, output, {}, 1, c.shape, c.mesher);
    EXPECT_TRUE(ran.code == kExitMeshed || ran.code == kExitMeshFailed) << ran.code << ran.err;
    EXPECT_TRUE(std::filesystem::exists(output)) << ran.out << ran.err;
    std::filesystem::remove(output);
  }
}

// The support keeps its box, the genera of face sets and the tours of its contours between the
// changes of its faces: through whole runs, every kept answer is the one a fresh walk gives (the
// thread's long winding faces make long tours).
TEST_F(HostRun, TheSupportsKeptBoxesGeneraAndToursAreThoseAFreshWalkGives)
{
  const std::string corpus = VyrTestSharedFolder() + "/corpus/";
  const std::pair<const char*, double> parts[] = {{"made/plate-with-holes.step", 2.5},
                                                  {"real/motor-bracket.step", 3.0},
                                                  {"real/threaded-fitting.step", 1.0}};
  for (const auto& [part, size] : parts)
    if (!std::filesystem::exists(corpus + part))
      GTEST_SKIP() << "no corpus in " << corpus;
  VyrQelTessSupport::SetKeptAnswersChecked(true);
  for (const auto& [part, size] : parts)
  {
    SCOPED_TRACE(part);
    const long checked = VyrQelTessSupport::GetKeptAnswersChecked();
    const long mismatches = VyrQelTessSupport::GetKeptAnswerMismatches();
    const std::string output = Path("kept.vtu");
    const Ran ran = Run(VyrHostCommand::Surface, corpus + part, size, output);
    EXPECT_EQ(ran.code, kExitMeshed) << ran.err;
    EXPECT_GT(VyrQelTessSupport::GetKeptAnswersChecked(), checked);
    EXPECT_EQ(VyrQelTessSupport::GetKeptAnswerMismatches(), mismatches);
    std::filesystem::remove(output);
  }
  VyrQelTessSupport::SetKeptAnswersChecked(false);
}
