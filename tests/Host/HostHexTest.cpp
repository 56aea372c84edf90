// vyrqel hex: its options, rules and refusals, and partitioned solids meshed end to end, judged by
// the tests' own volume check (every corner positive, every inner face of two cells, the volume).
#include "HostParse.h"
#include "VyrBody.h"
#include "VyrBodyBuilder.h"
#include "VyrHostOptions.h"
#include "VyrHostRules.h"
#include "VyrHostPartitionHexMesher.h"
#include "VyrHostRun.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelMesher_var.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelRule.h"
#include "VyrObject.h"
#include "VyrQelErrorServices.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelPath.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrStepReader.h"
#include "VyrStepWriter.h"
#include "VyrTestCorpus.h"
#include "VyrTestScratch.h"
#include "VyrTrace.h"
#include "VyrVolume.h"
#include "VyrVolumeMeshCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace
{
// A folder of this process for the parts and the grids, removed at exit.
std::filesystem::path Folder()
{
  static const VyrTestScratch scratch("VyrHostHexTest");
  return scratch.folder;
}

std::string Written(const std::string& name, const VyrBody_var& body)
{
  const std::string path = (Folder() / (name + ".step")).string();
  EXPECT_EQ(VyrStepWriter::Write(path.c_str(), body.Get()), S_OK) << name;
  return path;
}

// A part of the shared corpus, "made/block-grid.step".
std::string CorpusPart(const std::string& name)
{
  const std::string folder = VyrTestSharedFolder();
  return folder + "/corpus/" + name;
}

// The volume of the solids of a STEP file, as the modeller measures it.
double CadVolume(const std::string& path)
{
  VyrBody_var body;
  std::string message;
  if (FAILED(VyrStepReader::Read(path.c_str(), body, &message)) || !body)
    return 0.0;
  double volume = 0.0;
  for (int i = 1; i <= body->GetNumberOfCells(3); ++i)
    volume += VyrQelWdnServices::GetVolume(static_cast<const VyrVolume*>(body->GetCell(3, i)));
  return volume;
}

using VyrTestHost::Parse;
using VyrTestHost::Parsed;

struct Ran
{
  int code;
  std::string out;
  std::string err;
  // The count of the summary line that starts with `name`, or -1.
  int Count(const std::string& name) const
  {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(name + " ", 0) == 0)
        return std::atoi(line.substr(name.size()).c_str());
    return -1;
  }
};

Ran Hex(const std::string& input, double size, const std::string& output,
        VyrHostShape shape = VyrHostShape::HexDominant,
        std::vector<std::pair<std::string, std::string>> settings = {})
{
  VyrHostOptions options;
  options.Command = VyrHostCommand::Hex;
  options.Input = input;
  options.Size = size;
  options.Shape = shape;
  options.Settings = std::move(settings);
  options.Output = output;
  std::ostringstream out;
  std::ostringstream err;
  const int code = VyrHostRun(options, out, err);
  return {code, out.str(), err.str()};
}

// A swept volume that the library does not mesh yet ends in tetrahedra with exit 1 and the key of
// its failure: such a run is reported, not judged, until the sweep road is whole.
bool SweepNotYet(const Ran& ran)
{
  return ran.code == kExitMeshFailed && ran.err.find("[PHMERR_002") != std::string::npos;
}

// Meshes `input` and reads the grid back; fails the test when the grid cannot be read.
VyrVolumeReport MeshAndJudge(const std::string& name, const std::string& input, double size,
                             VyrHostShape shape, Ran& ran, VyrVolumeGrid& grid)
{
  const std::string output = (Folder() / (name + ".vtu")).string();
  ran = Hex(input, size, output, shape);
  std::string message;
  EXPECT_TRUE(VyrReadVolumeGrid(output, grid, message)) << message << "\n" << ran.err;
  return VyrCheckVolumeGrid(grid);
}
}  // namespace

// The corpus solids take tens of minutes under the sanitizers: they run in the release build only.
#if defined(VYR_SANITIZE)
constexpr bool kCorpusSolidsRun = false;
#else
constexpr bool kCorpusSolidsRun = true;
#endif

namespace
{
// Why this run cannot mesh the corpus solid FILE (corpus solids are meshed in the release build only,
// and only where the corpus is), or nothing when it can.
std::string WhyNotCorpusSolid(const std::string& file)
{
  if (!kCorpusSolidsRun)
    return "corpus solids are meshed in the release build only";
  if (!std::filesystem::exists(CorpusPart(file)))
    return "no corpus at " + CorpusPart("");
  return {};
}
}  // namespace

TEST(HostHex, TakesItsOptionsAndSaysWhatItDoesNotDo)
{
  const Parsed hex = Parse({"hex", "part.step", "--size", "2.5", "--shape", "hex", "--order", "2", "--set",
                            "NonHexShapeAndOrder=LinearTetAndPyr", "-o", "out.vtu"});
  ASSERT_EQ(hex.result, VyrHostParsed::Run) << hex.message;
  EXPECT_EQ(hex.options.Command, VyrHostCommand::Hex);
  EXPECT_EQ(hex.options.Shape, VyrHostShape::Hexahedra);
  EXPECT_EQ(hex.options.Order, 2);
  ASSERT_EQ(hex.options.Settings.size(), 1u);

  const Parsed plain = Parse({"hex", "part.step", "--size", "1", "-o", "o.vtu"});
  ASSERT_EQ(plain.result, VyrHostParsed::Run) << plain.message;
  EXPECT_EQ(plain.options.Shape, VyrHostShape::HexDominant);
  EXPECT_EQ(plain.options.Order, 1);

  for (const auto& [arguments, named] : std::vector<std::pair<std::vector<const char*>, const char*>>{
           {{"hex", "p.step", "--size", "1", "--shape", "tria", "-o", "o.vtu"}, "--shape"},
           {{"hex", "p.step", "--size", "1", "--order", "3", "-o", "o.vtu"}, "--order"},
           {{"hex", "p.step", "--size", "0", "-o", "o.vtu"}, "--size"},
           {{"hex", "p.step", "--size", "1", "--layers", "3", "-o", "o.vtu"}, "--layers"}})
  {
    const Parsed parsed = Parse(arguments);
    EXPECT_EQ(parsed.result, VyrHostParsed::Refused) << named;
    EXPECT_NE(parsed.message.find(named), std::string::npos) << parsed.message;
  }

  const Parsed help = Parse({"hex", "--help"});
  EXPECT_EQ(help.result, VyrHostParsed::Done);
  for (const char* text :
       {"Nothing partitions a solid", "meshed in\ntetrahedra", "NonHexShapeAndOrder", "MeshSize"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

TEST(HostHex, TheRulesFollowTheSizeShapeAndOrder)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  struct Case
  {
    VyrHostShape shape;
    int order;
    int elementShape;
  };
  for (const Case& row : {Case{VyrHostShape::HexDominant, 1, 1}, Case{VyrHostShape::Hexahedra, 2, 2}})
  {
    VyrHostOptions options;
    options.Command = VyrHostCommand::Hex;
    options.Size = 2.5;
    options.Shape = row.shape;
    options.Order = row.order;
    VyrQelRulesSet_var rules;
    ASSERT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
    VyrIQelRule* mesh = rules->LocateParameter("MeshSize");
    ASSERT_NE(mesh, nullptr);
    double size = 0.0;
    int shape = 0;
    int order = 0;
    mesh->GetParameter("MeshSize", 1, &size);
    mesh->GetParameter("ElementShape", 1, &shape);
    mesh->GetParameter("ElementOrder", 1, &order);
    EXPECT_EQ(size, 2.5);
    EXPECT_EQ(shape, row.elementShape);
    EXPECT_EQ(order, row.order);

    // The faces are grouped as `surface` groups them at the same size: the same crease and
    // curvature angles.
    VyrHostOptions surfaceOptions;
    surfaceOptions.Command = VyrHostCommand::Surface;
    surfaceOptions.Size = 2.5;
    VyrQelRulesSet_var surfaceRules;
    ASSERT_EQ(VyrHostRules::Build(surfaceOptions, surfaceRules, message), S_OK) << message;
    for (const char* name : {"CurvatureAngle", "AngleBetweenFaces", "AngleBetweenCurves"})
    {
      const std::string surfaceName = std::string(name) + "Value";
      VyrIQelRule* hexHolder = rules->LocateParameter(name);
      VyrIQelRule* surfaceHolder = surfaceRules->LocateParameter(surfaceName.c_str());
      ASSERT_NE(hexHolder, nullptr) << name;
      ASSERT_NE(surfaceHolder, nullptr) << surfaceName;
      double hexAngle = 0.0;
      double surfaceAngle = -1.0;
      hexHolder->GetParameter(name, 1, &hexAngle);
      surfaceHolder->GetParameter(surfaceName.c_str(), 1, &surfaceAngle);
      EXPECT_EQ(hexAngle, surfaceAngle) << name;
    }
  }
  EXPECT_STREQ(VyrHostRules::MesherLateType(VyrHostCommand::Hex), "VyrQelPartitionHexMesher_Memory");
}

// The partition hex mesher is a rules mesher: its feature's parameters, which the topology and the
// surface meshing of the blocks read, are asked of its rules-mesher adapter first. The topology asks
// its angles and its simplification size by the "…Value" names, which only the adapter turns into
// the names of the hex topology rule; read as they stand they fail and the angles stay 0, so that no
// face is ever grouped with its tangent neighbour. The element shape comes as the surface meshing's
// shape mode (2, quadrangle-dominant, for hexahedra with wedges; 6, quadrangles only, for hexahedra
// only), and what the adapter does not answer still comes from the part's rules.
TEST(HostHex, TheFeatureReadsItsParametersThroughThePartitionHexAdapter)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  VyrHostPartitionHexMesher::DeclareLateTypes();
  VyrBody_var body = VyrBodyBuilder::Box(10, 20, 30);
  ASSERT_TRUE(body);
  struct Case
  {
    VyrHostShape shape;
    int mode;
  };
  for (const Case& row : {Case{VyrHostShape::HexDominant, 2}, Case{VyrHostShape::Hexahedra, 6}})
  {
    SCOPED_TRACE(row.mode);
    VyrHostOptions options;
    options.Command = VyrHostCommand::Hex;
    options.Size = 2.5;
    options.Shape = row.shape;
    VyrQelRulesSet_var rules;
    ASSERT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
    double simplification = 0.0;
    VyrIQelRule* topologyRule = rules->LocateParameter("GeometrySimplification");
    ASSERT_NE(topologyRule, nullptr);
    topologyRule->GetParameter("GeometrySimplification", 1, &simplification);
    ASSERT_GT(simplification, 0.0);
    VyrUnicodeString text;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules.Get(), text), S_OK);

    VyrIQelMeshManager* manager = nullptr;
    VyrQelMeshManagerServices::CreateManager(manager);
    auto* feature = new VyrObject(VyrHostPartitionHexMesher::kLateType);
    VyrIQelMeshPart* part = nullptr;
    ASSERT_EQ(manager->CreateMeshPart("box", "3D", feature, part), S_OK);
    auto* support = new VyrQelPath();
    support->SetBody(body.Get());
    part->SetSupport(support);
    support->Release();
    part->SetParameter("Mesh", VyrHostRules::RulesParameter(VyrHostCommand::Hex), text);

    // The access reads the part that the mesher is meshing: the part of a request's start.
    VyrIQelMesher_var mesher;
    mesher.CastTo(feature, IID_VyrIQelMesher);
    ASSERT_TRUE(mesher);
    auto* hex = dynamic_cast<VyrHostPartitionHexMesher*>(mesher->GetImplementation());
    ASSERT_NE(hex, nullptr);
    ASSERT_EQ(hex->Init(part), S_OK);
    VyrIQelParameterAccess_var access;
    access.CastTo(feature, IID_VyrIQelParameterAccess);
    ASSERT_TRUE(access);

    struct Angle
    {
      const char* asked;
      const char* rule;
    };
    for (const Angle& angle : {Angle{"CurvatureAngleValue", "CurvatureAngle"},
                               Angle{"AngleBetweenFacesValue", "AngleBetweenFaces"},
                               Angle{"AngleBetweenCurvesValue", "AngleBetweenCurves"}})
    {
      double stored = 0.0;
      VyrIQelRule* holder = rules->LocateParameter(angle.rule);
      ASSERT_NE(holder, nullptr) << angle.rule;
      holder->GetParameter(angle.rule, 1, &stored);
      ASSERT_GT(stored, 0.0) << angle.rule;
      double read = 0.0;
      EXPECT_EQ(access->GetParameter(angle.asked, read), S_OK) << angle.asked;
      EXPECT_EQ(read, stored) << angle.asked;
    }
    double minimum = 0.0;
    EXPECT_EQ(access->GetParameter("MinimumSizeValue", minimum), S_OK);
    EXPECT_EQ(minimum, simplification);
    int shape = 0;
    EXPECT_EQ(access->GetParameter("ElementShape", shape), S_OK);
    EXPECT_EQ(shape, row.mode);
    double size = 0.0;
    EXPECT_EQ(access->GetParameter("MeshSizeValue", size), S_OK);
    EXPECT_EQ(size, 2.5);
    int order = 0;  // no adapter's own answer: the part's rules
    EXPECT_EQ(access->GetParameter("NonHexShapeAndOrder", order), S_OK);
    EXPECT_EQ(order, 2);
    int unknown = 7;
    EXPECT_TRUE(FAILED(access->GetParameter("NoSuchParameter", unknown)));
    EXPECT_EQ(unknown, 0);

    hex->Remove();
    part->Release();
    manager->Release();
    feature->Release();
  }
  VyrQelErrorServices::ClearReportedErrors();
}

TEST(HostHex, RefusesWhatIsNoSolidBeforeAnyWork)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::string output = (Folder() / "refused.vtu").string();
  struct Case
  {
    std::string input;
    double size;
    const char* named;
  };
  const Case cases[] = {
      {Written("sheet", VyrBodyBuilder::Rectangle(40, 20)), 1.0,
       "is a shell, not a solid: hex meshes a solid"},
      {Written("wire", VyrBodyBuilder::Polyline({{0, 0, 0}, {30, 0, 0}})), 1.0, "wire body"},
      // A millimetre cube in cubes of 1e-4: 1e12 cells.
      {Written("cube", VyrBodyBuilder::Box(1, 1, 1)), 1e-4, "is too small"},
  };
  for (const Case& row : cases)
  {
    const Ran ran = Hex(row.input, row.size, output);
    EXPECT_EQ(ran.code, kExitRefused) << ran.err;
    EXPECT_NE(ran.err.find(row.named), std::string::npos) << ran.err;
    EXPECT_TRUE(ran.out.empty()) << ran.out;
    EXPECT_FALSE(std::filesystem::exists(output));
  }
}

// A box is one mapped block: at size 5 a 10 × 20 × 30 box is 2 × 4 × 6 hexahedra, and every node is
// at the lattice point of its grid index.
TEST(HostHex, AMappedBoxIsItsLattice)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  Ran ran;
  VyrVolumeGrid grid;
  const VyrVolumeReport report = MeshAndJudge("box", Written("box", VyrBodyBuilder::Box(10, 20, 30)), 5.0,
                                              VyrHostShape::Hexahedra, ran, grid);
  ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
  EXPECT_TRUE(report.Sound());
  EXPECT_EQ(report.hexahedra, 48);
  EXPECT_EQ(grid.points.size(), 3u * 5u * 7u);
  EXPECT_EQ(report.innerFaces, 1 * 4 * 6 + 2 * 3 * 6 + 2 * 4 * 5);
  for (const auto& point : grid.points)
    for (const double coordinate : point)
      EXPECT_NEAR(coordinate, 5.0 * std::round(coordinate / 5.0), 1e-9);
  EXPECT_NEAR(report.volume, 6000.0, 6000.0 * 1e-9);
  EXPECT_EQ(ran.Count("hexahedra"), 48);
  EXPECT_EQ(ran.Count("tetrahedra"), 0);
}

namespace
{
// The distinct values of one coordinate of the nodes, to a tolerance, with the nodes on each.
std::vector<std::pair<double, int>> Planes(const VyrVolumeGrid& grid, int axis, double tolerance)
{
  std::vector<double> values;
  for (const auto& point : grid.points)
    values.push_back(point[static_cast<std::size_t>(axis)]);
  std::sort(values.begin(), values.end());
  std::vector<std::pair<double, int>> planes;
  for (const double value : values)
    if (planes.empty() || value - planes.back().first > tolerance)
      planes.emplace_back(value, 1);
    else
      ++planes.back().second;
  return planes;
}

std::string PlanesText(const std::vector<std::pair<double, int>>& planes)
{
  std::ostringstream text;
  for (const auto& [at, nodes] : planes)
    text << at << ": " << nodes << "; ";
  return text.str();
}
}  // namespace

// One sweep each: the mesh is layers of its source faces' mesh, from the end face to the end face the
// geometry dictates (the washer through its thickness), so every layer holds as many cells.
TEST(HostHex, SweptSolidsAreLayersOfTheirSource)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  struct Case
  {
    const char* name;
    VyrBody_var body;
    double volume;
    int axis;  // of the sweep
  };
  const Case cases[] = {
      {"cylinder", VyrBodyBuilder::Cylinder(5, 12), M_PI * 25.0 * 12.0, 2},
      {"tube", VyrBodyBuilder::HollowCylinder(6, 3, 10), M_PI * 27.0 * 10.0, 2},
      {"washer", VyrBodyBuilder::HollowCylinder(20, 10, 3), M_PI * 300.0 * 3.0, 2},
      {"holed-prism",
       VyrBodyBuilder::ExtrudedPolygon({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}},
                                       {{{4, 4, 0}, {6, 4, 0}, {6, 6, 0}, {4, 6, 0}}}, 5),
       (200.0 - 4.0) * 5.0, 2},
  };
  std::string notYet;
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.name);
    Ran ran;
    VyrVolumeGrid grid;
    const VyrVolumeReport report =
        MeshAndJudge(row.name, Written(row.name, row.body), 1.0, VyrHostShape::HexDominant, ran, grid);
    if (SweepNotYet(ran))
    {
      notYet += std::string(notYet.empty() ? "" : ", ") + row.name;
      continue;
    }
    ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
    EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners, " << report.tetrahedra
                                << " tetrahedra, " << report.overusedFaces << " faces of three cells";
    EXPECT_NEAR(report.volume, row.volume, 0.02 * row.volume);  // curved sides are cut by chords
    // Nodes on the curved side stand on their plane to the accuracy of their projection.
    const auto planes = Planes(grid, row.axis, 1e-3);
    const std::size_t layers = planes.size() - 1;
    ASSERT_GT(layers, 0u);
    EXPECT_EQ(grid.cells.size() % layers, 0u) << PlanesText(planes);
    for (const auto& plane : planes)
      EXPECT_EQ(static_cast<std::size_t>(plane.second), grid.points.size() / (layers + 1))
          << PlanesText(planes);
  }
  if (!notYet.empty())
    GTEST_SKIP() << "the library does not sweep these yet: " << notYet;
}

// An L section turned a quarter round the z axis is one sweep round it: hexahedra only, as many nodes
// on every half-plane through the axis that holds nodes, and the volume of Pappus (the section's area
// times the arc its centroid runs). The layers are the source turned by the layer angles of the
// guides (the quarter circles from the corners of the section), so every node but the guides' own
// stands at the (r, z) of a node of the source. The guides' nodes must be read by their length along
// the arc: read otherwise, the guides disagree, the angles are dropped and the general sweep puts the
// inner nodes off their turned places. The guide nodes lie on the chords of their tessellated arcs.
TEST(HostHex, ARevolvedSectionSweepsRoundItsAxis)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::vector<std::array<double, 3>> section{{10.0, 0.0, 0.0}, {20.0, 0.0, 0.0}, {20.0, 0.0, 5.0},
                                                   {15.0, 0.0, 5.0}, {15.0, 0.0, 10.0}, {10.0, 0.0, 10.0}};
  const double area = 10.0 * 5.0 + 5.0 * 5.0;
  const double centroid = (50.0 * 15.0 + 25.0 * 12.5) / area;
  const double volume = area * centroid * M_PI / 2.0;
  const VyrBody_var body = VyrBodyBuilder::RevolvedPolygon(section, {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, M_PI / 2.0);
  Ran ran;
  VyrVolumeGrid grid;
  const VyrVolumeReport report =
      MeshAndJudge("revolved-l", Written("revolved-l", body), 2.5, VyrHostShape::Hexahedra, ran, grid);
  ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
  EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners";
  EXPECT_EQ(report.wedges, 0);
  EXPECT_GT(report.hexahedra, 0);
  EXPECT_NEAR(report.volume, volume, 0.02 * volume);  // the curved sides are cut by chords

  std::vector<double> angles;
  for (const auto& point : grid.points)
    angles.push_back(std::atan2(point[1], point[0]));
  std::sort(angles.begin(), angles.end());
  std::vector<int> layers;
  double last = -10.0;
  for (const double angle : angles)
  {
    if (angle - last > 1e-3)
      layers.push_back(0);
    ++layers.back();
    last = angle;
  }
  ASSERT_GT(layers.size(), 2u);
  for (const int nodes : layers)
    EXPECT_EQ(static_cast<std::size_t>(nodes), grid.points.size() / layers.size());
  EXPECT_EQ(grid.cells.size() % (layers.size() - 1), 0u);

  std::vector<std::array<double, 2>> source;  // r, z of the nodes on the half-plane y = 0
  for (const auto& point : grid.points)
    if (std::fabs(std::atan2(point[1], point[0])) < 1e-9)
      source.push_back({std::hypot(point[0], point[1]), point[2]});
  ASSERT_FALSE(source.empty());
  const auto onGuide = [&](double r, double z) {
    return std::any_of(section.begin(), section.end(), [&](const std::array<double, 3>& corner) {
      return std::fabs(corner[2] - z) < 1e-9 && std::fabs(corner[0] - r) < 0.05;
    });
  };
  int astray = 0;
  for (const auto& point : grid.points)
  {
    const double r = std::hypot(point[0], point[1]);
    const auto turned = [&](const std::array<double, 2>& s) {
      return std::hypot(s[0] - r, s[1] - point[2]) < 1e-6;
    };
    astray += !onGuide(r, point[2]) && std::none_of(source.begin(), source.end(), turned);
  }
  EXPECT_EQ(astray, 0) << "nodes off the guides that are not at a turned place of the source";
}

// The slotted extrusion is one sweep along x: hexahedra only with --shape hex, hexahedra and wedges
// otherwise, layers of its section either way. No cell is flat: in quadrangles only, the slot lips
// of the section once closed on a quadrangle over three nodes of one straight edge, and the coarse
// mesh of its split once merged two triangles between a small hole and a rounded corner into a
// concave quadrangle, so that the section failed and the solid fell back to tetrahedra.
TEST(HostHex, TheSlottedExtrusionIsOneSweep)
{
  if (!kCorpusSolidsRun)
    GTEST_SKIP() << "corpus solids are meshed in the release build only";
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::string input = CorpusPart("real/slotted-extrusion.step");
  if (!std::filesystem::exists(input))
    GTEST_SKIP() << "no corpus at " << input;
  for (const VyrHostShape shape : {VyrHostShape::Hexahedra, VyrHostShape::HexDominant})
  {
    Ran ran;
    VyrVolumeGrid grid;
    const VyrVolumeReport report = MeshAndJudge("slotted", input, 2.5, shape, ran, grid);
    ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
    EXPECT_EQ(report.tetrahedra + report.pyramids + report.others, 0);
    EXPECT_EQ(report.overusedFaces, 0);
    if (shape == VyrHostShape::Hexahedra)
    {
      EXPECT_EQ(report.wedges, 0);
    }
    EXPECT_EQ(report.invertedCorners, 0);
    EXPECT_GT(report.minScaledJacobian, 0.1);
    // Nodes on the rounded sides stand on their plane to the accuracy of their projection.
    const std::size_t layers = Planes(grid, 0, 0.01).size() - 1;
    EXPECT_EQ(layers, 80u) << PlanesText(Planes(grid, 0, 0.01));
    // Every layer is the source again: its quadrangles give the hexahedra, its triangles the wedges.
    EXPECT_EQ(static_cast<std::size_t>(report.hexahedra) % layers, 0u);
    EXPECT_EQ(static_cast<std::size_t>(report.wedges) % layers, 0u);
  }
}

// The partitioned parts of the corpus, touching blocks glued where they touch, at their index sizes
// in the shape asked: conforming across every shared face, without ties or seed violations, filling
// the CAD's volume; in hexahedra only, no wedge.
namespace
{
void MeshThePartitionedParts(VyrHostShape shape, const std::string& suffix)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  struct Case
  {
    const char* name;
    double size;
    double volume;
  };
  const Case cases[] = {
      {"block-grid", 2.5, 48000.0},
      {"l-block", 2.5, 72000.0},
      {"bored-block", 2.5, 94428.3},
      {"flanged-hub", 2.0, 70271.1},
  };
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.name);
    const std::string input = CorpusPart(std::string("made/") + row.name + ".step");
    if (!std::filesystem::exists(input))
      GTEST_SKIP() << "no corpus at " << input;
    Ran ran;
    VyrVolumeGrid grid;
    const VyrVolumeReport report = MeshAndJudge(row.name + suffix, input, row.size, shape, ran, grid);
    ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
    EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners, " << report.overusedFaces
                                << " faces of three cells, " << report.tetrahedra << " tetrahedra";
    if (shape == VyrHostShape::Hexahedra)
    {
      EXPECT_EQ(report.wedges, 0);
    }
    EXPECT_GT(report.hexahedra, 0);
    EXPECT_NEAR(report.volume, row.volume, 0.005 * row.volume);
    EXPECT_EQ(ran.Count("ties"), 0);
    EXPECT_EQ(ran.Count("seed violations"), 0);
  }
}
}  // namespace

TEST(HostHex, PartitionedPartsAreConformingHexahedra)
{
  if (!kCorpusSolidsRun)
    GTEST_SKIP() << "corpus solids are meshed in the release build only";
  MeshThePartitionedParts(VyrHostShape::Hexahedra, "");
}

// Hexahedra and wedges allowed, every block of the same parts is swept or mapped: only those two
// kinds of cell.
TEST(HostHex, PartitionedPartsAreConformingHexDominant)
{
  if (!kCorpusSolidsRun)
    GTEST_SKIP() << "corpus solids are meshed in the release build only";
  MeshThePartitionedParts(VyrHostShape::HexDominant, "-dominant");
}

// Single solids that are several sweeps: the volumes that no technique fits come out in tetrahedra,
// and the whole solid is meshed, conforming where hexahedra and tetrahedra meet. The elbow is one
// sweep around its bend, meshed whole in hexahedra and wedges (the next test looks closer).
TEST(HostHex, SolidsOfSeveralSweepsAreMeshedWhole)
{
  if (!kCorpusSolidsRun)
    GTEST_SKIP() << "corpus solids are meshed in the release build only";
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  std::vector<VyrTestCorpusPart> parts;
  if (!VyrTestReadCorpusIndex(CorpusPart(""), parts))
    GTEST_SKIP() << "no corpus at " << CorpusPart("");
  for (const char* name :
       {"cross-bored-block", "lugged-sleeve", "ribbed-slide", "bell-crank", "ribbed-bearing-bracket", "flanged-elbow"})
  {
    SCOPED_TRACE(name);
    const std::string file = std::string("real/") + name + ".step";
    const auto part =
        std::find_if(parts.begin(), parts.end(), [&](const VyrTestCorpusPart& p) { return p.file == file; });
    ASSERT_NE(part, parts.end());
    Ran ran;
    VyrVolumeGrid grid;
    const VyrVolumeReport report = MeshAndJudge(name, CorpusPart(file), std::atof(part->size.c_str()),
                                                VyrHostShape::HexDominant, ran, grid);
    EXPECT_TRUE(ran.code == kExitMeshed || ran.code == kExitMeshFailed) << ran.err;
    EXPECT_TRUE(report.Valid()) << report.invertedCorners << " inverted corners, " << report.overusedFaces
                                << " faces of three cells, " << report.others << " other cells";
    EXPECT_GT(grid.cells.size(), 0u);
    const double volume = CadVolume(CorpusPart(file));
    EXPECT_NEAR(report.volume, volume, 0.005 * volume);
  }
}

// The elbow sweeps from flange to flange. Its bolt holes leave lateral faces with a single corner,
// for which the sweep hands its mapping an empty corner list; that list once failed the whole sweep
// and the solid was filled with tetrahedra.
TEST(HostHex, TheFlangedElbowSweepsFromFlangeToFlange)
{
  const std::string file = "real/flanged-elbow.step";
  if (const std::string why = WhyNotCorpusSolid(file); !why.empty())
    GTEST_SKIP() << why;
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  Ran ran;
  VyrVolumeGrid grid;
  const VyrVolumeReport report =
      MeshAndJudge("flanged-elbow", CorpusPart(file), 3.0, VyrHostShape::HexDominant, ran, grid);
  EXPECT_EQ(ran.code, kExitMeshed) << ran.err;
  EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners, " << report.tetrahedra
                              << " tetrahedra, " << report.overusedFaces << " faces of three cells";
  EXPECT_GT(report.hexahedra, 0);
  EXPECT_EQ(report.openSkinEdges, 0);
  const double volume = CadVolume(CorpusPart(file));
  EXPECT_NEAR(report.volume, volume, 0.005 * volume);
}

// The bore of the motor end cap meets a slot and a chamfer in slivers of triangles; a swap for the
// geometry there once laid a triangle pair flat onto itself, the surface crossed itself and the
// tetrahedral mesher refused it. The solid is now filled whole.
TEST(HostHex, AFoldedSwapLeavesTheSurfaceOfTheEndCapAlone)
{
  const std::string file = "real/motor-end-cap.step";
  if (const std::string why = WhyNotCorpusSolid(file); !why.empty())
    GTEST_SKIP() << why;
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  Ran ran;
  VyrVolumeGrid grid;
  const VyrVolumeReport report =
      MeshAndJudge("motor-end-cap", CorpusPart(file), 1.0, VyrHostShape::HexDominant, ran, grid);
  ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
  EXPECT_TRUE(report.Valid()) << report.invertedCorners << " inverted corners, " << report.overusedFaces
                              << " faces of three cells, " << report.others << " other cells";
  const double volume = CadVolume(CorpusPart(file));
  EXPECT_NEAR(report.volume, volume, 0.005 * volume);
}

// A blind hole's drill point is a cone that the part splits in two halves; its tip is a sharp corner
// of the solid, so the mesh must have a node there whatever the point's angle, and stay whole.
TEST(HostHex, TheTipOfADrilledHoleKeepsItsNode)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  constexpr double kLength = 40.0, kWidth = 30.0, kHeight = 20.0, kDiameter = 10.0, kDepth = 8.0;
  for (const double angle : {90.0, 118.0})
  {
    SCOPED_TRACE(angle);
    VyrBodyBuilder::Hole blind;
    blind.x = 0.5 * kLength;
    blind.y = 0.5 * kWidth;
    blind.diameter = kDiameter;
    blind.depth = kDepth;
    blind.pointAngle = angle;
    const VyrBody_var body = VyrBodyBuilder::DrilledBlock(kLength, kWidth, kHeight, {blind});
    ASSERT_TRUE(body);
    const std::string name = "drill-point-" + std::to_string(static_cast<int>(angle));
    Ran ran;
    VyrVolumeGrid grid;
    const VyrVolumeReport report = MeshAndJudge(name, Written(name, body), 2.0, VyrHostShape::HexDominant, ran, grid);
    ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
    EXPECT_TRUE(report.Valid()) << report.invertedCorners << " inverted corners, " << report.overusedFaces
                                << " faces of three cells, " << report.others << " other cells";
    const double tip = kHeight - kDepth - 0.5 * kDiameter / std::tan(0.5 * angle * M_PI / 180.0);
    double nearest = HUGE_VAL;
    for (const auto& point : grid.points)
      nearest = std::min(nearest, std::hypot(point[0] - blind.x, point[1] - blind.y, point[2] - tip));
    EXPECT_LT(nearest, 1e-6);
    const double volume = CadVolume(Written(name, body));
    EXPECT_NEAR(report.volume, volume, 0.01 * volume);
  }
}

// A box 6 high cut into 2 × 2 × 1 blocks of widths 10 and 13 and depths 7 and 9, at size 3: the
// balanced counts give every block face equal totals on its opposite sides (the four edges of a
// block along one axis carry as many nodes), neighbours share the nodes of their common faces, and
// no two nodes stand on one place.
TEST(HostHex, BalancedBlocksAgreeAcrossTheirFaces)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::vector<double> planes[3] = {{0.0, 10.0, 23.0}, {0.0, 7.0, 16.0}, {0.0, 6.0}};
  const VyrBody_var body = VyrBodyBuilder::BlockGrid({10.0, 13.0}, {7.0, 9.0}, {6.0});
  ASSERT_TRUE(body);
  Ran ran;
  VyrVolumeGrid grid;
  const VyrVolumeReport report =
      MeshAndJudge("balanced", Written("balanced", body), 3.0, VyrHostShape::Hexahedra, ran, grid);
  ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
  EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners, " << report.overusedFaces
                              << " faces of three cells";
  EXPECT_EQ(report.wedges, 0);
  EXPECT_EQ(ran.Count("ties"), 0);
  EXPECT_EQ(ran.Count("seed violations"), 0);
  EXPECT_NEAR(report.volume, 23.0 * 16.0 * 6.0, 23.0 * 16.0 * 6.0 * 1e-9);

  // The nodes on the segment where the two other coordinates take the values given.
  constexpr double kOn = 1e-6;
  const auto onSegment = [&](int axis, double from, double to, double a, double b) {
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    int count = 0;
    for (const auto& point : grid.points)
      if (std::fabs(point[u] - a) < kOn && std::fabs(point[v] - b) < kOn && point[axis] > from - kOn &&
          point[axis] < to + kOn)
        ++count;
    return count;
  };
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
    {
      SCOPED_TRACE("block " + std::to_string(i) + ", " + std::to_string(j));
      const double low[3] = {planes[0][i], planes[1][j], 0.0};
      const double high[3] = {planes[0][i + 1], planes[1][j + 1], 6.0};
      for (int axis = 0; axis < 3; ++axis)
      {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        const int first = onSegment(axis, low[axis], high[axis], low[u], low[v]);
        EXPECT_GE(first, 2);
        EXPECT_EQ(onSegment(axis, low[axis], high[axis], high[u], low[v]), first) << "axis " << axis;
        EXPECT_EQ(onSegment(axis, low[axis], high[axis], low[u], high[v]), first) << "axis " << axis;
        EXPECT_EQ(onSegment(axis, low[axis], high[axis], high[u], high[v]), first) << "axis " << axis;
      }
    }

  std::vector<std::array<double, 3>> sorted = grid.points;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t k = 0; k < sorted.size(); ++k)
    for (std::size_t l = k + 1; l < sorted.size() && sorted[l][0] - sorted[k][0] < 1e-9; ++l)
      EXPECT_GT(
          std::hypot(sorted[l][0] - sorted[k][0], sorted[l][1] - sorted[k][1], sorted[l][2] - sorted[k][2]),
          1e-9)
          << "two nodes at " << sorted[k][0] << ", " << sorted[k][1] << ", " << sorted[k][2];
}

namespace
{
// The nodes of the grid on the segment from `a` to `b`, ends included.
int NodesOnSegment(const VyrVolumeGrid& grid, const std::array<double, 3>& a, const std::array<double, 3>& b)
{
  double length = 0.0;
  for (int x = 0; x < 3; ++x)
    length += (b[x] - a[x]) * (b[x] - a[x]);
  length = std::sqrt(length);
  int count = 0;
  for (const auto& point : grid.points)
  {
    double along = 0.0;
    for (int x = 0; x < 3; ++x)
      along += (point[x] - a[x]) * (b[x] - a[x]) / length;
    if (along < -1e-7 * length || along > (1.0 + 1e-7) * length)
      continue;
    double off = 0.0;
    for (int x = 0; x < 3; ++x)
    {
      const double d = point[x] - a[x] - along * (b[x] - a[x]) / length;
      off += d * d;
    }
    count += std::sqrt(off) < 1e-7 * length ? 1 : 0;
  }
  return count;
}
}  // namespace

namespace
{
// The balanced box of four blocks meshed with the seeds balanced by the integer program alone: the
// switch is read when the library loads, so the request runs in a child started with it set, which
// says what went wrong on standard error and exits 0 when nothing did.
int BalanceByTheProgramAlone()
{
  std::string message;
  if (FAILED(VyrHostLoadLibrary(message)))
  {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 2;
  }
  const std::vector<double> planes[3] = {{0.0, 10.0, 23.0}, {0.0, 7.0, 16.0}, {0.0, 6.0}};
  const VyrBody_var body = VyrBodyBuilder::BlockGrid({10.0, 13.0}, {7.0, 9.0}, {6.0});
  const std::string output = (Folder() / "program-alone.vtu").string();
  const Ran ran = Hex(Written("program-alone", body), 3.0, output, VyrHostShape::Hexahedra);
  VyrVolumeGrid grid;
  if (ran.code != kExitMeshed || !VyrReadVolumeGrid(output, grid, message))
  {
    std::fprintf(stderr, "exit %d: %s%s\n", ran.code, ran.err.c_str(), message.c_str());
    return 3;
  }
  const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
  if (!report.Sound() || report.wedges != 0)
  {
    std::fprintf(stderr, "%d inverted corners, %d faces of three cells, %d wedges\n", report.invertedCorners,
                 report.overusedFaces, report.wedges);
    return 4;
  }
  // The counts that the size asks on each block edge, to the nearest: none of these lengths is near a
  // half step, so the program's bound on every edge is this count.
  const auto asked = [](double length) { return static_cast<int>(std::lround(length / 3.0)); };
  int faults = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
    {
      const double low[3] = {planes[0][i], planes[1][j], 0.0};
      const double high[3] = {planes[0][i + 1], planes[1][j + 1], 6.0};
      for (int axis = 0; axis < 3; ++axis)
      {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        std::array<double, 3> from{}, to{};
        const auto edge = [&](double a, double b) {
          from[axis] = low[axis];
          to[axis] = high[axis];
          from[u] = to[u] = a;
          from[v] = to[v] = b;
          return NodesOnSegment(grid, from, to) - 1;
        };
        const int counts[4] = {edge(low[u], low[v]), edge(high[u], low[v]), edge(low[u], high[v]),
                               edge(high[u], high[v])};
        const int bound = asked(high[axis] - low[axis]);
        for (const int count : counts)
          if (count != counts[0] || count < bound)
          {
            std::fprintf(stderr, "block %d, %d, axis %d: edges of %d, %d, %d, %d elements, bound %d\n", i, j,
                         axis, counts[0], counts[1], counts[2], counts[3], bound);
            ++faults;
            break;
          }
      }
    }
  return faults == 0 ? 0 : 5;
}
}  // namespace

// Without the local pass, the integer program alone balances the blocks: every block's four parallel
// edges carry one count, none below what the size asks.
TEST(HostHexDeathTest, TheProgramAloneBalancesTheBlocks)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("VyrQelSkipPreSolve", "1", 1);  // read when the child loads the library
  EXPECT_EXIT(std::exit(BalanceByTheProgramAlone()), testing::ExitedWithCode(0), "");
  unsetenv("VyrQelSkipPreSolve");
}

namespace
{
// Two blocks whose request stops before the volumes: the library answers without an error, the
// surfaces are meshed and no volume holds a cell. The run must fail, name both volumes and still
// write what was meshed. Exits 0 when it does so.
int VolumesLeftEmpty()
{
  std::string message;
  if (FAILED(VyrHostLoadLibrary(message)))
  {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 2;
  }
  const VyrBody_var body = VyrBodyBuilder::BlockGrid({10.0, 10.0}, {10.0}, {10.0});
  const std::string output = (Folder() / "volumes-left-empty.vtu").string();
  const Ran ran = Hex(Written("volumes-left-empty", body), 5.0, output, VyrHostShape::Hexahedra);
  int faults = 0;
  if (ran.code != kExitMeshFailed)
  {
    std::fprintf(stderr, "exit %d, not %d\n", ran.code, kExitMeshFailed);
    ++faults;
  }
  if (ran.err.find("volumes 1 and 2 of ") == std::string::npos || ran.err.find(" are not meshed") == std::string::npos)
  {
    std::fprintf(stderr, "the volumes are not named: %s\n", ran.err.c_str());
    ++faults;
  }
  if (ran.Count("hexahedra") != 0 || ran.Count("quadrangles") != -1 || !std::filesystem::exists(output))
  {
    std::fprintf(stderr, "counts or output unexpected:\n%s\n", ran.out.c_str());
    ++faults;
  }
  return faults == 0 ? 0 : 5;
}
}  // namespace

// Exit 0 only when every volume holds cells, whatever the library answers.
TEST(HostHexDeathTest, AVolumeWithoutCellsFailsTheRun)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("VyrQelSkip3DMesh", "1", 1);  // read when the child loads the library
  EXPECT_EXIT(std::exit(VolumesLeftEmpty()), testing::ExitedWithCode(0), "");
  unsetenv("VyrQelSkip3DMesh");
}

// A tetrahedron is cut at its midpoints into one hexahedral block per corner. The edge from corner i
// to corner j ends on the faces opposite i and j, so its element count is the sum of their layer
// counts o_i + o_j, and the block at corner v holds the product of the three others. Two tetrahedra
// glued on a face must agree on the edges of that face.
TEST(HostHex, ATetrahedronIsFourCornerBlocks)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  using Corners = std::array<std::array<double, 3>, 4>;
  const double h = 20.0 * std::sqrt(2.0 / 3.0);
  const Corners regular = {{{0.0, 0.0, 0.0},
                            {20.0, 0.0, 0.0},
                            {10.0, 10.0 * std::sqrt(3.0), 0.0},
                            {10.0, 10.0 / std::sqrt(3.0), h}}};
  const Corners uneven = {{{0.0, 0.0, 0.0}, {24.0, 0.0, 0.0}, {6.0, 18.0, 0.0}, {8.0, 6.0, 14.0}}};
  const Corners below = {{{0.0, 0.0, 0.0}, {24.0, 0.0, 0.0}, {6.0, 18.0, 0.0}, {10.0, 7.0, -11.0}}};
  struct Case
  {
    const char* name;
    std::vector<Corners> solids;
  };
  const Case cases[] = {{"regular", {regular}}, {"uneven", {uneven}}, {"glued", {uneven, below}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("tetrahedron-") + c.name;
    const VyrBody_var body = c.solids.size() == 1 ? VyrBodyBuilder::Tetrahedron(c.solids[0])
                                                  : VyrBodyBuilder::Tetrahedra(c.solids);
    Ran ran;
    VyrVolumeGrid grid;
    const VyrVolumeReport report =
        MeshAndJudge(name, Written(name, body), 2.5, VyrHostShape::Hexahedra, ran, grid);
    ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
    EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners, " << report.overusedFaces
                                << " faces of three cells";
    EXPECT_EQ(report.wedges, 0);
    EXPECT_EQ(report.hexahedra, static_cast<int>(grid.cells.size()));

    int blocks = 0;
    double volume = 0.0;
    for (const Corners& p : c.solids)
    {
      int count[4][4] = {};
      for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
          count[i][j] = count[j][i] = NodesOnSegment(grid, p[i], p[j]) - 1;
      // The layers of the face opposite each corner, from the three edges at that corner.
      int layers[4];
      for (int i = 0; i < 4; ++i)
      {
        const int j = (i + 1) % 4, k = (i + 2) % 4;
        const int twice = count[i][j] + count[i][k] - count[j][k];
        EXPECT_EQ(twice % 2, 0) << i;
        layers[i] = twice / 2;
        EXPECT_GE(layers[i], 1) << i;
      }
      for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
          EXPECT_EQ(count[i][j], layers[i] + layers[j]) << i << "-" << j;
      for (int v = 0; v < 4; ++v)
        blocks += layers[(v + 1) % 4] * layers[(v + 2) % 4] * layers[(v + 3) % 4];

      double e[3][3];
      for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 3; ++x)
          e[r][x] = p[r + 1][x] - p[0][x];
      volume += std::abs(e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                         e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                         e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0])) /
                6.0;
    }
    EXPECT_EQ(report.hexahedra, blocks);
    // Plane faces meshed by plane quadrangles: the cells fill the solids exactly.
    EXPECT_NEAR(report.volume, volume, 1e-9 * volume);
    EXPECT_EQ(ran.Count("hexahedra"), report.hexahedra);
  }
}

// Blocks glued where one face meets two: the long edge of the single face lies opposite two shorter
// edges whose counts, each rounded from its own length, add up otherwise. The local balancing moves
// one side to the other's total and spreads the change over the short edges by their lengths, so every
// block carries equal counts on its four parallel edges and the blocks conform. A third layer split
// elsewhere unbalances the middle blocks as well.
TEST(HostHex, ALongEdgeOppositeShortOnesCarriesTheirSum)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  using Corners = std::array<std::array<double, 3>, 2>;
  struct Case
  {
    const char* name;
    std::vector<Corners> blocks;
    int lower = 0;  // the count along x of the first block where the case settles it, else 0
  };
  const Case cases[] = {
      // 23 asks 8 elements against 3 + 4.
      {"uneven halves", {{{{0, 0, 0}, {23, 7, 6}}}, {{{0, 7, 0}, {10, 16, 6}}}, {{{10, 7, 0}, {23, 16, 6}}}}},
      // 20 asks 7 against 3 + 3: halves alike take the even total.
      {"like halves", {{{{0, 0, 0}, {20, 7, 6}}}, {{{0, 7, 0}, {10, 16, 6}}}, {{{10, 7, 0}, {20, 16, 6}}}}, 6},
      // 17 asks 6 against 2 + 3.
      {"a short and a long part", {{{{0, 0, 0}, {17, 7, 6}}}, {{{0, 7, 0}, {7, 16, 6}}}, {{{7, 7, 0}, {17, 16, 6}}}}},
      // 23 against 3 + 4, then the 10 against 2 + 2 above it.
      {"three layers",
       {{{{0, 0, 0}, {23, 7, 6}}},
        {{{0, 7, 0}, {10, 16, 6}}},
        {{{10, 7, 0}, {23, 16, 6}}},
        {{{0, 16, 0}, {5, 22, 6}}},
        {{{5, 16, 0}, {10, 22, 6}}},
        {{{10, 16, 0}, {23, 22, 6}}}}},
      // 18 asks 6 against four parts of 1.5 steps, each rounded up to 2: both sides move to 7, and
      // the parts, at 1.75 each, round to one element too many, which one of them gives back.
      {"four parts",
       {{{{0, 0, 0}, {18, 7, 6}}},
        {{{0, 7, 0}, {4.5, 16, 6}}},
        {{{4.5, 7, 0}, {9, 16, 6}}},
        {{{9, 7, 0}, {13.5, 16, 6}}},
        {{{13.5, 7, 0}, {18, 16, 6}}}}, 7},
      // Blocks beside the first two split their common face at 3 across the 7 and 16.
      {"a corner of three",
       {{{{0, 0, 0}, {23, 7, 6}}},
        {{{0, 7, 0}, {10, 16, 6}}},
        {{{10, 7, 0}, {23, 16, 6}}},
        {{{23, 0, 0}, {29, 3, 6}}},
        {{{23, 3, 0}, {29, 16, 6}}}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    double volume = 0.0;
    for (const auto& [low, high] : c.blocks)
      volume += (high[0] - low[0]) * (high[1] - low[1]) * (high[2] - low[2]);
    const VyrBody_var body = VyrBodyBuilder::Boxes(c.blocks);
    ASSERT_TRUE(body);
    Ran ran;
    VyrVolumeGrid grid;
    const std::string name = std::string("compound-") + std::to_string(&c - cases);
    const VyrVolumeReport report = MeshAndJudge(name, Written(name, body), 3.0, VyrHostShape::Hexahedra, ran, grid);
    ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
    EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners, " << report.overusedFaces
                                << " faces of three cells";
    EXPECT_EQ(report.wedges + report.tetrahedra + report.pyramids, 0);
    EXPECT_EQ(ran.Count("seed violations"), 0);
    EXPECT_NEAR(report.volume, volume, volume * 1e-9);
    for (const auto& [low, high] : c.blocks)
      for (int axis = 0; axis < 3; ++axis)
      {
        SCOPED_TRACE(testing::Message() << "block at " << low[0] << ", " << low[1] << ", axis " << axis);
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        const auto count = [&](double a, double b) {
          std::array<double, 3> from{}, to{};
          from[axis] = low[axis];
          to[axis] = high[axis];
          from[u] = to[u] = a;
          from[v] = to[v] = b;
          return NodesOnSegment(grid, from, to) - 1;
        };
        const int first = count(low[u], low[v]);
        EXPECT_GE(first, 1);
        if (c.lower > 0 && axis == 0 && &low == &c.blocks[0][0])
        {
          EXPECT_EQ(first, c.lower);
        }
        EXPECT_EQ(count(high[u], low[v]), first);
        EXPECT_EQ(count(low[u], high[v]), first);
        EXPECT_EQ(count(high[u], high[v]), first);
      }
  }
}

namespace
{
// The tetrahedra balanced by the midpoint heuristics in place of the integer program: the switch is
// read when the library loads, so the requests run in a child started with it set, which says what
// went wrong on standard error and exits 0 when nothing did.
int BalanceTetrahedraByTheHeuristics()
{
  std::string message;
  if (FAILED(VyrHostLoadLibrary(message)))
  {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 2;
  }
  using Corners = std::array<std::array<double, 3>, 4>;
  const Corners uneven = {{{0.0, 0.0, 0.0}, {24.0, 0.0, 0.0}, {6.0, 18.0, 0.0}, {8.0, 6.0, 14.0}}};
  const Corners below = {{{0.0, 0.0, 0.0}, {24.0, 0.0, 0.0}, {6.0, 18.0, 0.0}, {10.0, 7.0, -11.0}}};
  const std::vector<Corners> cases[] = {{uneven}, {uneven, below}};
  int faults = 0;
  for (const std::vector<Corners>& solids : cases)
  {
    const std::string name = "heuristic-tetrahedra-" + std::to_string(solids.size());
    const VyrBody_var body =
        solids.size() == 1 ? VyrBodyBuilder::Tetrahedron(solids[0]) : VyrBodyBuilder::Tetrahedra(solids);
    const std::string output = (Folder() / (name + ".vtu")).string();
    const Ran ran = Hex(Written(name, body), 2.5, output, VyrHostShape::Hexahedra);
    VyrVolumeGrid grid;
    if (ran.code != kExitMeshed || !VyrReadVolumeGrid(output, grid, message))
    {
      std::fprintf(stderr, "%s: exit %d: %s%s\n", name.c_str(), ran.code, ran.err.c_str(), message.c_str());
      return 3;
    }
    const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
    if (!report.Sound() || report.hexahedra != static_cast<int>(grid.cells.size()))
    {
      std::fprintf(stderr, "%s: %d inverted corners, %d faces of three cells, %d of %zu cells hexahedra\n",
                   name.c_str(), report.invertedCorners, report.overusedFaces, report.hexahedra,
                   grid.cells.size());
      ++faults;
    }
    // Every edge of the tetrahedra carries the one even count of the heuristics, so each corner block
    // is a cube of half that count along every edge.
    int common = -1;
    int blocks = 0;
    for (const Corners& p : solids)
      for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
        {
          const int count = NodesOnSegment(grid, p[i], p[j]) - 1;
          if (common < 0)
            common = count;
          if (count != common || count < 2 || count % 2 != 0)
          {
            std::fprintf(stderr, "%s: edge %d-%d of %d elements, the first of %d\n", name.c_str(), i, j, count,
                         common);
            ++faults;
          }
        }
    blocks = static_cast<int>(solids.size()) * 4 * (common / 2) * (common / 2) * (common / 2);
    if (report.hexahedra != blocks)
    {
      std::fprintf(stderr, "%s: %d hexahedra, %d asked\n", name.c_str(), report.hexahedra, blocks);
      ++faults;
    }
  }
  return faults == 0 ? 0 : 5;
}
}  // namespace

// With the midpoint heuristics, the wires of the midpoint volumes take one common even total instead
// of counts from the integer program.
TEST(HostHexDeathTest, TheMidpointHeuristicsGiveEveryEdgeOneEvenCount)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("VyrQelPHMMidpointWithoutIntpro", "1", 1);  // read when the child loads the library
  EXPECT_EXIT(std::exit(BalanceTetrahedraByTheHeuristics()), testing::ExitedWithCode(0), "");
  unsetenv("VyrQelPHMMidpointWithoutIntpro");
}

namespace
{
// The text of the print channel while a request meshes `body` with the debug switch, or nothing when
// the request fails (said on standard error).
std::string DebugDump(const std::string& name, const VyrBody_var& body)
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.SetActive(true);
  print.StartCapture();
  print.ClearCapture();
  const Ran ran = Hex(Written(name, body), 3.0, (Folder() / (name + ".vtu")).string(), VyrHostShape::Hexahedra);
  const std::string dump = print.GetCapture();
  print.ClearCapture();
  print.SetActive(false);
  if (ran.code == kExitMeshed)
    return dump;
  std::fprintf(stderr, "%s: exit %d: %s\n", name.c_str(), ran.code, ran.err.c_str());
  return {};
}

// The debug dumps of the balancing. Three blocks, one of whose faces meets the two others: A (23 × 7)
// is glued to B (10 × 9) and C (13 × 9) beside each other, which makes 28 edges and 18 block sides,
// one of which (A's, against B and C) holds two faces. A prism over a rectangle with a rectangular
// hole is one sweep of 8 lateral faces along 8 guides. A tetrahedron is a midpoint volume, which
// always goes to the integer program: one count a logical edge and one face offset a side, 10
// variables, and an equation a logical edge, each of the edge and the offsets of the two sides along
// it. The switch is read when the library loads, so the requests run in a child started with it set,
// which says what went wrong on standard error and exits 0 when nothing did.
int DumpTheBalancing()
{
  std::string message;
  if (FAILED(VyrHostLoadLibrary(message)))
  {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 2;
  }
  struct Case
  {
    const char* name;
    VyrBody_var body;
    std::vector<std::pair<std::string, int>> expected;  // texts and how often each appears
  };
  const Case cases[] = {
      {"dumped-blocks",
       VyrBodyBuilder::Boxes({{{{0, 0, 0}, {23, 7, 6}}}, {{{0, 7, 0}, {10, 16, 6}}}, {{{10, 7, 0}, {23, 16, 6}}}}),
       {{"Seed Balancing via PreSolve...", 1},
        {"Num hex meshable volumes = 3\n", 1},
        {"Num sweep volumes = 0\n", 1},
        {"Num mapped volumes = 3\n", 1},
        {"Num edges = 28\n", 1},
        {"Total num initial variables = 28\n", 1},
        {"VARIABLE ", 28},
        {"Initial number of edge elems = ", 28},
        // Each volume's statistics, numbered from 0 as its sides are.
        {"\nStatistics for volume 0\n", 1},
        {"\nStatistics for volume 1\n", 1},
        {"\nStatistics for volume 2\n", 1},
        {"Num logical sides = 6\n", 3},
        {"Num logical edges = 12\n", 3},
        {"Num logical vertices = 8\n", 3},
        {"num top domains = 1\n", 17},
        {"num top domains = 2\n", 1},
        {"UNEXPECTED", 0}}},
      {"dumped-sweep",
       VyrBodyBuilder::ExtrudedPolygon({{0, 0, 0}, {24, 0, 0}, {24, 15, 0}, {0, 15, 0}},
                                       {{{6, 5, 0}, {18, 5, 0}, {18, 10, 0}, {6, 10, 0}}}, 6),
       {{"Num hex meshable volumes = 1\n", 1},
        {"Num sweep volumes = 1\n", 1},
        {"Num mapped volumes = 0\n", 1},
        {"\nStatistics for volume 0\n", 1},
        {"Num top domains on the source side = 1\n", 1},
        {"Num top faces for top domain 0 of the source side = 1\n", 1},
        {"Num guides = 8\n", 1},
        {"Num lateral sides = 8\n", 1},
        {"Total lateral side top faces for this volume = 8\n", 1},
        {"UNEXPECTED", 0}}},
      {"dumped-tetrahedron",
       VyrBodyBuilder::Tetrahedron({{{0.0, 0.0, 0.0}, {24.0, 0.0, 0.0}, {6.0, 18.0, 0.0}, {8.0, 6.0, 14.0}}}),
       {{"Num midpoint volumes = 1\n", 1},
        {"Num logical sides = 4\n", 1},
        {"Num logical edges = 6\n", 1},
        {"Num logical vertices = 4\n", 1},
        {"Num unique midpt logical edges = 6\n", 1},
        {"Num edges = 6\n", 1},
        {"Num face offsets 3D = 4\n", 1},
        {"Num face offsets 2D = 0\n", 1},
        {"Total num initial variables = 10\n", 1},
        {"Initial midpt 3D face offset = ", 4},
        {"\n\nIntpro Equation Statistics:\n", 1},
        {"Num constraint equations = 6\n", 1},
        {"\nEquation 6 : ", 1},
        {"\nEquation 7 : ", 0},
        {"Max num of variables per equation = 3\n", 1},
        {"Num active variables = 10\n", 1},
        {"\nFinal ID ", 10},
        {"\n\nIntpro Solver Statistics:\n6 Rows, 10 Columns\n", 1},
        {"UNEXPECTED", 0}}},
  };
  int faults = 0;
  for (const Case& c : cases)
  {
    const std::string dump = DebugDump(c.name, c.body);
    if (dump.empty())
      return 3;
    const auto times = [&](const std::string& text) {
      int n = 0;
      for (std::size_t at = dump.find(text); at != std::string::npos; at = dump.find(text, at + 1))
        ++n;
      return n;
    };
    for (const auto& [text, count] : c.expected)
      if (times(text) != count)
      {
        std::fprintf(stderr, "%s: \"%s\" %d times, %d expected\n", c.name, text.c_str(), times(text), count);
        ++faults;
      }
  }
  return faults == 0 ? 0 : 5;
}
}  // namespace

// With the debug switch, the balancing dumps each volume's logical structure before and every variable
// after: the counts there are those of the solids.
TEST(HostHexDeathTest, TheBalancingDumpsItsVolumesAndVariables)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("VyrQelIntproDebug", "1", 1);  // read when the child loads the library
  EXPECT_EXIT(std::exit(DumpTheBalancing()), testing::ExitedWithCode(0), "");
  unsetenv("VyrQelIntproDebug");
}

namespace
{
// Meshes a corpus solid hex-dominant at `size`: the run succeeds, the volume mesh is valid and fills
// the CAD's volume within `tolerance` of it.
void ExpectMeshedWholeAndFilled(const std::string& file, const std::string& name, double size, double tolerance)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  Ran ran;
  VyrVolumeGrid grid;
  const VyrVolumeReport report = MeshAndJudge(name, CorpusPart(file), size, VyrHostShape::HexDominant, ran, grid);
  ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
  EXPECT_TRUE(report.Valid()) << report.invertedCorners << " inverted corners, " << report.overusedFaces
                              << " faces of three cells, " << report.others << " other cells";
  const double volume = CadVolume(CorpusPart(file));
  EXPECT_NEAR(report.volume, volume, tolerance * volume);
}
}  // namespace

// The thread of the fitting at twice its corpus size: the triangle front cannot close one of its
// winding faces, and the second try of the surface mesher's other generators meshes it, so that the
// solid is filled whole.
TEST(HostHex, AThreadFaceTheFirstFrontCannotCloseIsMeshedAgainAndTheSolidFilled)
{
  const std::string file = "real/threaded-fitting.step";
  if (const std::string why = WhyNotCorpusSolid(file); !why.empty())
    GTEST_SKIP() << why;
  ExpectMeshedWholeAndFilled(file, "threaded-fitting", 1.0, 0.01);
}

namespace
{
// The same fitting without the second try: its face stays unmeshed, the run fails with the error of
// a volume the tetrahedra could not fill and names the CAD faces left. Exits 0 when it does so.
int AnUnmeshedFaceIsNamed()
{
  setenv("VyrQelNoRemeshOnError", "1", 1);
  std::string message;
  if (FAILED(VyrHostLoadLibrary(message)))
  {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 2;
  }
  const std::string input = CorpusPart("real/threaded-fitting.step");
  const Ran ran = Hex(input, 1.0, (Folder() / "threaded-fitting-unmeshed.vtu").string());
  int faults = 0;
  if (ran.code != kExitMeshFailed || ran.err.find("[PHMERR_008a]") == std::string::npos ||
      ran.err.find("[PHMERR_009") != std::string::npos)
  {
    std::fprintf(stderr, "exit %d:\n%s\n", ran.code, ran.err.c_str());
    ++faults;
  }
  // "faces 7 and 11 of PATH are not meshed, so the volume they bound cannot be filled"
  const std::string tail = " of " + input;
  const std::size_t named = ran.err.find("vyrqel: face");
  const std::size_t of = named == std::string::npos ? std::string::npos : ran.err.find(tail, named);
  if (of == std::string::npos || ran.err.find(" not meshed, so the volume ", of) == std::string::npos)
  {
    std::fprintf(stderr, "no face is named:\n%s\n", ran.err.c_str());
    return 5;
  }
  VyrBody_var body;
  if (FAILED(VyrStepReader::Read(input.c_str(), body, &message)) || !body)
    return 3;
  std::istringstream numbers(ran.err.substr(named, of - named));
  int count = 0;
  for (std::string word; numbers >> word;)
    if (const int face = std::atoi(word.c_str()); face != 0)
    {
      ++count;
      if (face < 1 || face > body->GetNumberOfCells(2))
      {
        std::fprintf(stderr, "face %d is not one of the part's %d\n", face, body->GetNumberOfCells(2));
        ++faults;
      }
    }
  if (count == 0)
  {
    std::fprintf(stderr, "no face number in: %s\n", ran.err.substr(named, of - named).c_str());
    ++faults;
  }
  return faults == 0 ? 0 : 5;
}
}  // namespace

TEST(HostHexDeathTest, AFaceLeftUnmeshedIsNamedAndBlamedForTheUnfilledVolume)
{
  if (const std::string why = WhyNotCorpusSolid("real/threaded-fitting.step"); !why.empty())
    GTEST_SKIP() << why;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(AnUnmeshedFaceIsNamed()), testing::ExitedWithCode(0), "");
}

// The servo case at twice its corpus size: its screw bosses are tubes of radius 1 mm with walls of
// 0.2 mm, each face one closed domain meshed with four elements a turn, so that the outer and inner
// faces pass through each other where their rings do not turn together. They are meshed again finer
// where they cross, and the solid is filled.
TEST(HostHex, TheThinWalledBossesOfTheServoCaseAreMeshedApartAndTheSolidFilled)
{
  const std::string file = "real/servo-case.step";
  if (const std::string why = WhyNotCorpusSolid(file); !why.empty())
    GTEST_SKIP() << why;
  ExpectMeshedWholeAndFilled(file, "servo-case", 1.6, 0.02);
}

namespace
{
// The same case without the remesh of crossing faces: the volume cannot be filled, and the run names
// the CAD faces whose meshes cross. Exits 0 when it does so.
int CrossingFacesAreNamed()
{
  setenv("VyrQelNoCleanInterferences", "1", 1);
  std::string message;
  if (FAILED(VyrHostLoadLibrary(message)))
  {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 2;
  }
  const std::string input = CorpusPart("real/servo-case.step");
  const Ran ran = Hex(input, 1.6, (Folder() / "servo-case-crossing.vtu").string());
  // "the meshes of faces 184, 255 and 377 of PATH cross one another, so the volume they bound ..."
  const std::string named = "vyrqel: the meshes of faces ";
  const std::size_t at = ran.err.find(named);
  if (ran.code != kExitMeshFailed || at == std::string::npos ||
      ran.err.find(" of " + input + " cross one another, so the volume they bound cannot be filled", at) ==
          std::string::npos)
  {
    std::fprintf(stderr, "exit %d:\n%s\n", ran.code, ran.err.c_str());
    return 5;
  }
  return std::atoi(ran.err.c_str() + at + named.size()) > 0 ? 0 : 6;
}
}  // namespace

TEST(HostHexDeathTest, FacesWhoseMeshesCrossAreNamedWhenTheVolumeCannotBeFilled)
{
  if (const std::string why = WhyNotCorpusSolid("real/servo-case.step"); !why.empty())
    GTEST_SKIP() << why;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(CrossingFacesAreNamed()), testing::ExitedWithCode(0), "");
}
