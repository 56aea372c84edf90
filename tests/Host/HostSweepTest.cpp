// vyrqel sweep: its options, rules and refusals, the host's sweep feature as the library reaches it,
// the grid's solid cells in VTK's order, and swept bodies judged by the tests' own volume check.
#include "HostParse.h"
#include "VyrHostOptions.h"
#include "VyrHostOutput.h"
#include "VyrHostRules.h"
#include "VyrHostRun.h"
#include "VyrHostSweepMesher.h"

#include "VyrBody.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrError.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMesher.h"
#include "VyrIQelMesher_var.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelLocalSpecificationAccess.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelRule.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelSweep3DServices.h"
#include "VyrIQelTopology.h"
#include "VyrMathBox.h"
#include "VyrMathPoint.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelElement.h"
#include "VyrQelErrorServices.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshDomain.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelSweep3DMesherADP.h"
#include "VyrQelSweep3DServices.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopologicalObject.h"
#include "VyrStepWriter.h"
#include "VyrTestConnector.h"
#include "VyrTestCorpus.h"
#include "VyrTestScratch.h"
#include "VyrVolumeMeshCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace
{
// A folder of this process for the parts and the grids, removed at exit.
std::filesystem::path Folder()
{
  static const VyrTestScratch scratch("VyrHostSweepTest");
  return scratch.folder;
}

std::string Written(const char* name, const VyrBody_var& body)
{
  const std::string path = (Folder() / name).string();
  EXPECT_EQ(VyrStepWriter::Write(path.c_str(), body.Get()), S_OK) << name;
  return path;
}

using VyrTestHost::ExpectRefused;
using VyrTestHost::Parse;
using VyrTestHost::Parsed;

struct Ran
{
  int code;
  std::string out;
  std::string err;
};

Ran Sweep(const std::string& input, double size, const std::string& output, int layers = 0,
          std::vector<int> sources = {}, std::vector<int> targets = {},
          VyrHostShape shape = VyrHostShape::HexDominant,
          std::vector<std::pair<std::string, std::string>> settings = {})
{
  VyrHostOptions options;
  options.Settings = std::move(settings);
  options.Command = VyrHostCommand::Sweep;
  options.Input = input;
  options.Size = size;
  options.Layers = layers;
  options.SourceFaces = std::move(sources);
  options.TargetFaces = std::move(targets);
  options.Shape = shape;
  options.Output = output;
  std::ostringstream out;
  std::ostringstream err;
  const int code = VyrHostRun(options, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace

TEST(HostSweep, TakesItsOptionsAndRefusesBadOnes)
{
  const Parsed sweep = Parse({"sweep", "part.step", "--size", "2.5", "--layers", "6", "--source", "3,7", "--target",
                              "12", "--shape", "hex", "--set", "LayersDistribution=Geometric", "-o", "out.vtu"});
  ASSERT_EQ(sweep.result, VyrHostParsed::Run) << sweep.message;
  EXPECT_EQ(sweep.options.Command, VyrHostCommand::Sweep);
  EXPECT_EQ(sweep.options.Layers, 6);
  EXPECT_EQ(sweep.options.SourceFaces, (std::vector<int>{3, 7}));
  EXPECT_EQ(sweep.options.TargetFaces, (std::vector<int>{12}));
  EXPECT_EQ(sweep.options.Shape, VyrHostShape::Hexahedra);
  ASSERT_EQ(sweep.options.Settings.size(), 1u);

  const Parsed plain = Parse({"sweep", "part.step", "--size", "1", "-o", "o.vtu"});
  ASSERT_EQ(plain.result, VyrHostParsed::Run) << plain.message;
  EXPECT_EQ(plain.options.Shape, VyrHostShape::HexDominant);
  EXPECT_EQ(plain.options.Layers, 0);
  EXPECT_TRUE(plain.options.SourceFaces.empty());

  ExpectRefused({
      {{"sweep", "p.step", "--size", "1", "--layers", "0", "-o", "o.vtu"}, "--layers"},
      {{"sweep", "p.step", "--size", "1", "--layers", "-3", "-o", "o.vtu"}, "--layers"},
      {{"sweep", "p.step", "--size", "1", "--source", "0", "-o", "o.vtu"}, "--source"},
      {{"sweep", "p.step", "--size", "1", "--source", "2,,3", "-o", "o.vtu"}, "--source"},
      {{"sweep", "p.step", "--size", "1", "--target", "x", "-o", "o.vtu"}, "--target"},
      {{"sweep", "p.step", "--size", "1", "--shape", "tria", "-o", "o.vtu"}, "--shape"},
      {{"sweep", "p.step", "--size", "-1", "-o", "o.vtu"}, "--size"},
      {{"sweep", "p.step", "--size", "1", "--order", "2", "-o", "o.vtu"}, "--order"},
  });

  // The help says what the command does not do, and lists the sweep rules.
  const Parsed help = Parse({"sweep", "--help"});
  EXPECT_EQ(help.result, VyrHostParsed::Done);
  for (const char* text : {"linear only", "ElementOrder=Parabolic is refused", "several sweeps", "VyrQelSkip3DMesh",
                           "LayersHeight1", "GrowthRatioSurface"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

TEST(HostSweep, TheRulesFollowTheSizeOrTheLayerCount)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  struct Case
  {
    int layers;
    VyrHostShape shape;
    unsigned char useNumber;
    int elementShape;
  };
  for (const Case& row : {Case{0, VyrHostShape::HexDominant, 0, 1}, Case{6, VyrHostShape::Hexahedra, 1, 2}})
  {
    SCOPED_TRACE(row.layers);
    VyrHostOptions options;
    options.Command = VyrHostCommand::Sweep;
    options.Size = 2.5;
    options.Layers = row.layers;
    options.Shape = row.shape;
    VyrQelRulesSet_var rules;
    ASSERT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
    VyrIQelRule* mesh = rules->LocateParameter("LayersUseNumber");
    ASSERT_NE(mesh, nullptr);
    double size = 0.0;
    double height = 0.0;
    unsigned char useNumber = 9;
    int shape = 0;
    mesh->GetParameter("MeshSize", 1, &size);
    mesh->GetParameter("LayersHeight1", 1, &height);
    mesh->GetParameter("LayersUseNumber", 1, &useNumber);
    mesh->GetParameter("ElementShape", 1, &shape);
    EXPECT_EQ(size, 2.5);
    EXPECT_EQ(height, 2.5);
    EXPECT_EQ(useNumber, row.useNumber);
    EXPECT_EQ(shape, row.elementShape);
    if (row.layers > 0)
    {
      int number = 0;
      mesh->GetParameter("LayersNumber", 1, &number);
      EXPECT_EQ(number, row.layers);
    }
    EXPECT_NE(rules->GetCriteriaSet(VyrHostRules::QualityCriteriaSet()), nullptr);
  }
  struct Refused
  {
    const char* name;
    const char* value;
    const char* named;
  };
  for (const Refused& row : {Refused{"LayersDistribution", "Spiral", "Uniform|Arithmetic|Geometric"},
                             Refused{"ElementOrder", "Parabolic", "linear elements only"}})
  {
    VyrHostOptions bad;
    bad.Command = VyrHostCommand::Sweep;
    bad.Size = 1.0;
    bad.Settings = {{row.name, row.value}};
    VyrQelRulesSet_var rules;
    EXPECT_EQ(VyrHostRules::Build(bad, rules, message), E_INVALIDARG) << row.name;
    EXPECT_NE(message.find(row.named), std::string::npos) << message;
  }
}

TEST(HostSweep, RefusesWhatCannotBeSweptBeforeAnyWork)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::string box = Written("box.step", VyrBodyBuilder::Box(10, 20, 30));
  struct Case
  {
    std::string input;
    int layers;
    std::vector<int> sources;
    const char* named;
  };
  const Case cases[] = {
      {Written("sheet.step", VyrBodyBuilder::Rectangle(40, 20)), 0, {}, "is a shell"},
      {Written("wire.step", VyrBodyBuilder::Polyline({{0, 0, 0}, {30, 0, 0}})), 0, {}, "wire body"},
      {box, 0, {7}, "has 6 faces"},
      {box, 2000000000, {5}, "--layers 2000000000 is too many"},
  };
  for (const Case& row : cases)
  {
    const std::string output = (Folder() / "refused.vtu").string();
    const Ran ran = Sweep(row.input, 0.5, output, row.layers, row.sources, row.sources.empty() ? std::vector<int>{}
                                                                                                 : std::vector<int>{6});
    EXPECT_EQ(ran.code, kExitRefused) << ran.err;
    EXPECT_NE(ran.err.find(row.named), std::string::npos) << ran.err;
    EXPECT_TRUE(ran.out.empty()) << ran.out;
    EXPECT_FALSE(std::filesystem::exists(output));
  }
}

TEST(HostSweep, TheFeatureAnswersTheUsersFacesAndTheSweepServices)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  VyrHostSweepMesher::DeclareLateTypes();
  VyrBody_var body = VyrBodyBuilder::Box(10, 20, 30);
  ASSERT_TRUE(body);
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  auto* feature = new VyrObject(VyrHostSweepMesher::kLateType);
  VyrIQelMeshPart* part = nullptr;
  ASSERT_EQ(manager->CreateMeshPart("box", "3D", feature, part), S_OK);
  auto* support = new VyrQelPath();
  support->SetBody(body.Get());
  part->SetSupport(support);
  support->Release();

  // The topology component answers the parameters of its part once a request has given it one.
  VyrIQelParameterAccess_var topology;
  topology.CastTo(part->GetComponent("Topology"), IID_VyrIQelParameterAccess);
  EXPECT_TRUE(topology);

  VyrQelListOfPath paths;
  EXPECT_EQ(VyrHostSweepMesher::GetFaces(part, "Source", paths), S_FALSE);  // nothing named: the library chooses
  EXPECT_TRUE(paths.IsEmpty());
  ASSERT_EQ(VyrHostSweepMesher::SetFaces(part, "Source", {2, 5}), S_OK);
  ASSERT_EQ(VyrHostSweepMesher::SetFaces(part, "Target", {6}), S_OK);
  ASSERT_EQ(VyrHostSweepMesher::GetFaces(part, "Source", paths), S_OK);
  ASSERT_EQ(paths.Size(), 2);
  for (int i = 1; i <= 2; ++i)
  {
    ASSERT_EQ(paths[i]->GetCells().size(), 1u);
    EXPECT_EQ(paths[i]->GetCells()[0], body->GetCell(2, i == 1 ? 2 : 5));
    EXPECT_EQ(paths[i]->GetBody(), body.Get());
  }
  ASSERT_EQ(VyrHostSweepMesher::GetFaces(part, "Target", paths), S_OK);
  EXPECT_EQ(paths.Size(), 1);
  // The library reads them as the faces of the body; the side x = 10 touches the top, which the
  // check refuses by name.
  VyrListPtrVyrCell cells;
  ASSERT_EQ(VyrQelSweep3DServices::ReadFaces(part, "Source", cells), S_OK);
  ASSERT_EQ(cells.Size(), 2);
  EXPECT_EQ(cells[1], body->GetCell(2, 2));
  EXPECT_EQ(cells[2], body->GetCell(2, 5));
  EXPECT_EQ(VyrQelSweep3DServices::CheckFaces(part), E_FAIL);
  ASSERT_GE(part->GetNumberOfErrors(), 1);
  EXPECT_NE(std::string(part->GetError(0)->GetKey().c_str()).find("Sweep3DERR_"), std::string::npos);
  // A number beyond the body's faces names nothing.
  EXPECT_EQ(VyrHostSweepMesher::SetFaces(part, "Guide", {3, 9}), E_FAIL);
  EXPECT_EQ(VyrHostSweepMesher::GetFaces(part, "Guide", paths), S_FALSE);
  EXPECT_TRUE(paths.IsEmpty());

  // The mesher feature offers the sweep services; before a request they find no face.
  VyrIQelSweep3DServices_var services;
  services.CastTo(feature, IID_VyrIQelSweep3DServices);
  ASSERT_TRUE(services);
  EXPECT_EQ(services->GetComputedFaces("Source", paths), S_FALSE);

  VyrQelErrorServices::ClearReportedErrors();
  part->Release();
  manager->Release();
  feature->Release();
}

// The sweep mesher is a rules mesher: its feature's parameter access asks the sweep's rules-mesher
// adapter first, which answers for the surface meshing of the source face. The element shape comes
// as that meshing's shape mode (2, quadrangle-dominant, for hexahedra with wedges; 6, quadrangles
// only, for hexahedra only), never as the rule's raw choice (1 or 2, which the frame would read as
// triangles and as quadrangle-dominant); "AutoMap" is on whatever the rule says; what the adapter
// does not answer comes from the part's rules.
TEST(HostSweep, TheFeatureReadsItsParametersThroughTheSweepAdapter)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  VyrHostSweepMesher::DeclareLateTypes();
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
    options.Command = VyrHostCommand::Sweep;
    options.Size = 2.5;
    options.Shape = row.shape;
    options.Settings = {{"AutoMap", "off"}, {"LayersRatio", "1.25"}};
    VyrQelRulesSet_var rules;
    ASSERT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
    VyrUnicodeString text;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules.Get(), text), S_OK);

    VyrIQelMeshManager* manager = nullptr;
    VyrQelMeshManagerServices::CreateManager(manager);
    auto* feature = new VyrObject(VyrHostSweepMesher::kLateType);
    VyrIQelMeshPart* part = nullptr;
    ASSERT_EQ(manager->CreateMeshPart("box", "3D", feature, part), S_OK);
    auto* support = new VyrQelPath();
    support->SetBody(body.Get());
    part->SetSupport(support);
    support->Release();
    part->SetParameter("Mesh", VyrHostRules::RulesParameter(VyrHostCommand::Sweep), text);

    // The access reads the part that the mesher is meshing: the part of a request's start.
    VyrIQelMesher_var mesher;
    mesher.CastTo(feature, IID_VyrIQelMesher);
    ASSERT_TRUE(mesher);
    auto* sweep = dynamic_cast<VyrHostSweepMesher*>(mesher->GetImplementation());
    ASSERT_NE(sweep, nullptr);
    ASSERT_EQ(sweep->Init(part), S_OK);
    VyrIQelParameterAccess_var access;
    access.CastTo(feature, IID_VyrIQelParameterAccess);
    ASSERT_TRUE(access);

    int shape = 0;
    EXPECT_EQ(access->GetParameter("ElementShape", shape), S_OK);
    EXPECT_EQ(shape, row.mode);
    unsigned char autoMap = 0;
    EXPECT_EQ(access->GetParameter("AutoMap", autoMap), S_OK);
    EXPECT_EQ(autoMap, 1);
    unsigned char progression = 0;  // the quadrangle meshing's own switch, which no sweep rule holds
    EXPECT_EQ(access->GetParameter("SizeProgression", progression), S_OK);
    EXPECT_EQ(progression, 1);
    double size = 0.0;
    double ratio = 0.0;
    EXPECT_EQ(access->GetParameter("MeshSizeValue", size), S_OK);
    EXPECT_EQ(access->GetParameter("RatioValue", ratio), S_OK);
    EXPECT_EQ(size, 2.5);
    EXPECT_EQ(ratio, 1.25);
    int unknown = 7;
    EXPECT_TRUE(FAILED(access->GetParameter("NoSuchParameter", unknown)));
    EXPECT_EQ(unknown, 0);

    sweep->Remove();
    part->Release();
    manager->Release();
    feature->Release();
  }
  VyrQelErrorServices::ClearReportedErrors();
}

// A unit cube and a wedge beside it, sharing the cube's face x = 1, each positive in the mesh
// model's own node order.
TEST(HostSweep, TheGridWritesHexahedraAndWedgesPositiveInVtkOrder)
{
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  VyrIQelMeshPart* part = nullptr;
  manager->CreateMeshPart("solid", "3D", nullptr, part);
  VyrIQelMesh* mesh = part->GetMesh();
  const double xyz[][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1},
                           {1, 1, 1}, {0, 1, 1}, {2, 0, 0}, {2, 0, 1}};
  std::vector<VyrQelNode*> nodes;
  for (const auto& point : xyz)
  {
    VyrQelNode* node = nullptr;
    mesh->CreateNode(part, point, node);
    nodes.push_back(node);
  }
  VyrQelMeshDomain* domain = nullptr;
  mesh->CreateDomain(part, domain);
  auto element = [&](const char* type, std::vector<int> corners) {
    std::vector<VyrQelNode*> used;
    for (int index : corners)
      used.push_back(nodes[static_cast<std::size_t>(index)]);
    VyrQelElement* made = nullptr;
    EXPECT_EQ(mesh->CreateElement(domain, VyrQelConnectivityServices::GetConnectivity(type),
                                  static_cast<int>(used.size()), used.data(), made),
              S_OK);
  };
  element("HE8", {0, 1, 2, 3, 4, 5, 6, 7});
  // The model's wedge: its first triangle turned towards the second, as the hexahedron's first face.
  element("WE6", {1, 8, 2, 5, 9, 6});
  // The face the cube was swept from, which a solid's grid leaves out.
  element("QD4", {0, 3, 2, 1});
  domain->Release();

  const std::string path = (Folder() / "solid.vtu").string();
  {
    std::ofstream file(path);
    std::string message;
    ASSERT_EQ(VyrHostWriteVtu(part, file, message, /*minimumDimension=*/3), S_OK) << message;
  }
  std::ostringstream all;
  std::string written;
  ASSERT_EQ(VyrHostWriteVtu(part, all, written), S_OK) << written;
  EXPECT_NE(all.str().find("NumberOfCells=\"3\""), std::string::npos);
  VyrVolumeGrid grid;
  std::string message;
  ASSERT_TRUE(VyrReadVolumeGrid(path, grid, message)) << message;
  const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
  EXPECT_EQ(report.hexahedra, 1);
  EXPECT_EQ(report.wedges, 1);
  EXPECT_EQ(report.others, 0);
  EXPECT_EQ(report.invertedCorners, 0);
  EXPECT_TRUE(report.Sound());
  EXPECT_NEAR(report.volume, 1.5, 1e-12);
  EXPECT_EQ(report.innerFaces, 1);
  EXPECT_EQ(report.freeFaces, 9);
  EXPECT_NEAR(report.skinArea, 5.0 + 2 * 0.5 + 1.0 + std::sqrt(2.0), 1e-12);
  EXPECT_EQ(report.skinNodes.size(), 10u);

  part->Release();
  manager->Release();
}

// Swept bodies: the mesh of each is sound, fills the body, and holds L + 1 layers of the source's
// nodes. A box of 10 × 20 × 30 in 6 layers along z has its node planes at z = 5k.
TEST(HostSweep, SweptBodiesGiveSoundLayeredMeshes)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  struct Case
  {
    const char* name;
    VyrBody_var body;
    double volume;
    int layers;
    std::vector<int> sources = {};  // by the faces of the modeller's box: x, y and z at 0 then at their ends
    std::vector<int> targets = {};
  };
  const double hexagon = 3.0 * std::sqrt(3.0) / 2.0 * 25.0;  // side 5
  std::vector<std::array<double, 3>> hexagonCorners;
  for (int k = 0; k < 6; ++k)
    hexagonCorners.push_back({5.0 * std::cos(k * M_PI / 3.0), 5.0 * std::sin(k * M_PI / 3.0), 0.0});
  const Case cases[] = {
      {"box", VyrBodyBuilder::Box(10, 20, 30), 6000.0, 6, {5}, {6}},
      // The same box swept from each of its faces to the opposite one.
      {"box from z = 30", VyrBodyBuilder::Box(10, 20, 30), 6000.0, 6, {6}, {5}},
      {"box from x = 0", VyrBodyBuilder::Box(10, 20, 30), 6000.0, 5, {1}, {2}},
      {"box from x = 10", VyrBodyBuilder::Box(10, 20, 30), 6000.0, 5, {2}, {1}},
      {"box from y = 0", VyrBodyBuilder::Box(10, 20, 30), 6000.0, 4, {3}, {4}},
      {"box from y = 20", VyrBodyBuilder::Box(10, 20, 30), 6000.0, 4, {4}, {3}},
      {"triangular-prism", VyrBodyBuilder::Prism({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, 8), 400.0, 4},
      {"hexagonal-prism", VyrBodyBuilder::Prism(hexagonCorners, 8), hexagon * 8.0, 4},
      {"cylinder", VyrBodyBuilder::Cylinder(5, 12), M_PI * 25.0 * 12.0, 6},
      {"hollow-cylinder", VyrBodyBuilder::HollowCylinder(6, 3, 10), M_PI * 27.0 * 10.0, 5},
      {"holed-extrusion",
       VyrBodyBuilder::ExtrudedPolygon({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}},
                                       {{{4, 4, 0}, {6, 4, 0}, {6, 6, 0}, {4, 6, 0}}}, 5),
       (200.0 - 4.0) * 5.0, 5},
  };
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(row.body);
    const std::string input = Written((std::string(row.name) + ".step").c_str(), row.body);
    const std::string output = (Folder() / (std::string(row.name) + ".vtu")).string();
    const Ran ran = Sweep(input, 2.0, output, row.layers, row.sources, row.targets);
    ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
    VyrVolumeGrid grid;
    ASSERT_TRUE(VyrReadVolumeGrid(output, grid, message)) << message;
    const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
    EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners, " << report.overusedFaces
                                << " faces of three cells";
    EXPECT_NEAR(report.volume, row.volume, 0.05 * row.volume);  // curved sides are cut by chords
    const std::size_t cells = grid.cells.size();
    EXPECT_EQ(cells % static_cast<std::size_t>(row.layers), 0u);
    EXPECT_EQ(grid.points.size() % static_cast<std::size_t>(row.layers + 1), 0u);
    // The source and the target end planes hold one layer of nodes each, the same count.
    const int axis = row.sources.empty() ? 2 : (row.sources.front() - 1) / 2;
    double low = grid.points.front()[axis];
    double high = low;
    for (const auto& point : grid.points)
    {
      low = std::min(low, point[axis]);
      high = std::max(high, point[axis]);
    }
    std::size_t atLow = 0;
    std::size_t atHigh = 0;
    for (const auto& point : grid.points)
    {
      atLow += std::abs(point[axis] - low) < 1e-9 * (high - low) ? 1 : 0;
      atHigh += std::abs(point[axis] - high) < 1e-9 * (high - low) ? 1 : 0;
    }
    EXPECT_EQ(atLow, atHigh);
    EXPECT_EQ(atLow, grid.points.size() / static_cast<std::size_t>(row.layers + 1));
    if (std::string(row.name) == "box")
    {
      EXPECT_NEAR(report.volume, 6000.0, 6000.0 * 1e-9);
      // Every node on a plane z = 5k, to the rounding of its coordinates, and every plane used.
      constexpr double kRounding = 1e-12;
      std::set<int> planes;
      for (const auto& point : grid.points)
      {
        const double k = std::round(point[2] / 5.0);
        EXPECT_NEAR(point[2], 5.0 * k, kRounding * 30.0);
        planes.insert(static_cast<int>(k));
      }
      EXPECT_EQ(planes, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    }
  }
}

TEST(HostSweep, GeometricLayersGrowByTheRatioFromTheSourceWhicheverEndItIs)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::string input = Written("graded-box.step", VyrBodyBuilder::Box(10, 20, 30));
  // Six layers from z = 0 or from z = 30, the last 1.25 times as high as the first.
  for (const bool fromTop : {false, true})
  {
    SCOPED_TRACE(fromTop ? "from z = 30" : "from z = 0");
    const std::string output = (Folder() / (fromTop ? "graded-down.vtu" : "graded-up.vtu")).string();
    const Ran ran = Sweep(input, 2.0, output, 6, {fromTop ? 6 : 5}, {fromTop ? 5 : 6}, VyrHostShape::HexDominant,
                          {{"LayersDistribution", "Geometric"}, {"LayersRatio", "1.25"}});
    ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
    VyrVolumeGrid grid;
    ASSERT_TRUE(VyrReadVolumeGrid(output, grid, message)) << message;
    const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
    EXPECT_TRUE(report.Sound());
    EXPECT_NEAR(report.volume, 6000.0, 6000.0 * 1e-9);
    // The node planes, walked from the source; the inner layers follow the guides to a few
    // millionths.
    std::set<double> levels;
    for (const auto& point : grid.points)
      levels.insert(std::round((fromTop ? 30.0 - point[2] : point[2]) * 1e3) / 1e3);
    ASSERT_EQ(levels.size(), 7u);
    const std::vector<double> z(levels.begin(), levels.end());
    EXPECT_NEAR((z[6] - z[5]) / (z[1] - z[0]), 1.25, 1e-3);
    for (int k = 1; k < 6; ++k)
      EXPECT_GT(z[k + 1] - z[k], z[k] - z[k - 1]) << k;
  }
}

// A choice of faces that cannot be swept ends with exit 1, the key of its reason, and no grid.
TEST(HostSweep, ABadChoiceOfFacesIsRefusedByName)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::string box = Written("refused-box.step", VyrBodyBuilder::Box(10, 20, 30));
  struct Case
  {
    std::vector<int> sources;
    std::vector<int> targets;
    const char* key;
  };
  // Faces of the modeller's box: x = 0, x = 10, y = 0, y = 20, z = 0, z = 30.
  const Case cases[] = {
      {{5}, {}, "Sweep3DERR_0010"},      // a source without target
      {{}, {6}, "Sweep3DERR_0009"},      // a target without source
      {{5, 5}, {6}, "Sweep3DERR_0012"},  // a face given twice as source
      {{5}, {5}, "Sweep3DERR_0014"},     // a face both source and target
      {{5}, {1}, "Sweep3DERR_0015"},     // a source that touches the target
  };
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.key);
    const std::string output = (Folder() / "refused-choice.vtu").string();
    const Ran ran = Sweep(box, 2.0, output, 4, row.sources, row.targets);
    EXPECT_EQ(ran.code, kExitMeshFailed) << ran.err;
    EXPECT_NE(ran.err.find(std::string("[") + row.key + "]"), std::string::npos) << ran.err;
    EXPECT_FALSE(std::filesystem::exists(output));
  }

  // The number of the body's face flat in x at `at`, 0 when there is none.
  const auto flatInX = [](const VyrBody_var& body, double at) {
    for (int i = 1; i <= body->GetNumberOfCells(2); ++i)
    {
      VyrMathBox bounds;
      body->GetCell(2, i)->GetBoundingBox(bounds);
      if (std::fabs(bounds.GetLow()[0] - at) < 1e-6 && std::fabs(bounds.GetHigh()[0] - at) < 1e-6)
        return i;
    }
    return 0;
  };

  // An L-shaped block, swept from its face x = 0 onto its two faces that look along +x (x = 20 and
  // x = 10, both apart from the source): one target face is asked for.
  {
    const VyrBody_var block = VyrBodyBuilder::ExtrudedPolygon(
        {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {10, 20, 0}, {0, 20, 0}}, {}, 10);
    const std::string path = Written("refused-stepped.step", block);
    const std::string output = (Folder() / "refused-stepped.vtu").string();
    const Ran ran = Sweep(path, 2.0, output, 4, {flatInX(block, 0)}, {flatInX(block, 20), flatInX(block, 10)});
    EXPECT_EQ(ran.code, kExitMeshFailed) << ran.err;
    EXPECT_NE(ran.err.find("[Sweep3DERR_0036]"), std::string::npos) << ran.err;
    EXPECT_FALSE(std::filesystem::exists(output));
  }

  // A block drilled through from top to bottom, swept across the bore from x = 0 to x = 10: its
  // faces z = 0 and z = 30, beside source and target, each hold a hole, which no side of layers can.
  {
    const VyrBody_var block = VyrBodyBuilder::DrilledBlock(10, 20, 30, {{5, 10, 4}});
    ASSERT_TRUE(block);
    const std::string path = Written("refused-drilled.step", block);
    const std::string output = (Folder() / "refused-drilled.vtu").string();
    const Ran ran = Sweep(path, 2.0, output, 4, {flatInX(block, 0)}, {flatInX(block, 10)});
    EXPECT_EQ(ran.code, kExitMeshFailed) << ran.err;
    EXPECT_NE(ran.err.find("[Sweep3DERR_0034]"), std::string::npos) << ran.err;
    EXPECT_FALSE(std::filesystem::exists(output));
  }

  // Source and target on one of two disjoint boxes: the other box would be left without cells.
  const std::string boxes = Written("refused-boxes.step", VyrBodyBuilder::TwoBoxes(10, 20, 30, 5));
  const std::string output = (Folder() / "refused-boxes.vtu").string();
  const Ran ran = Sweep(boxes, 2.0, output, 4, {5}, {6});
  EXPECT_EQ(ran.code, kExitMeshFailed) << ran.err;
  EXPECT_NE(ran.err.find("[Sweep3DERR_0037]"), std::string::npos) << ran.err;
  VyrVolumeGrid grid;
  if (std::filesystem::exists(output) && VyrReadVolumeGrid(output, grid, message))
  {
    const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
    EXPECT_EQ(report.hexahedra + report.wedges, 0);
  }
}

namespace
{
// A part of the shared corpus; the shared folder lies beside the checkout unless VYR_SHARED_DIR names it.
std::string CorpusPart(const char* name)
{
  const std::string folder = VyrTestSharedFolder();
  return folder + "/corpus/real/" + name;
}
}  // namespace

namespace
{
// The aluminium profile of the corpus: 200 mm long, its section holed and slotted.
constexpr double kExtrusionLength = 200.0;
constexpr double kExtrusionVolume = 67022.6;
constexpr double kExtrusionSkinArea = 63720.9;

// The nodes stand on planes x = const a size apart; each plane holds the section's N nodes and each
// layer between two planes its F cells.
void ExpectLayersOfTheSection(const VyrVolumeGrid& grid, double size)
{
  std::set<long> planes;
  for (const auto& point : grid.points)
  {
    const double k = std::round(point[0] / size);
    EXPECT_NEAR(point[0], k * size, 0.01 * size);
    planes.insert(static_cast<long>(k));
  }
  ASSERT_GE(planes.size(), 2u);
  const std::size_t layers = planes.size() - 1;
  EXPECT_EQ(layers, static_cast<std::size_t>(kExtrusionLength / size));
  EXPECT_EQ(grid.points.size() % (layers + 1), 0u);
  EXPECT_EQ(grid.cells.size() % layers, 0u);
}
}  // namespace

// The profile swept between the ends that the library chooses: the section's holes stay open all
// along, so the cells fill the part and their free faces cover its skin. The section is meshed in
// quadrangles and triangles, with the fillet rules the quadrangle-dominant meshing takes by default:
// they give each half of a small hole two edges, so its chords take about 7 % of the section's area
// and 2 % of the skin at this size.
TEST(HostSweep, TheSlottedExtrusionIsLayersOfItsSection)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::string input = CorpusPart("slotted-extrusion.step");
  if (!std::filesystem::exists(input))
    GTEST_SKIP() << "no corpus at " << input;
  constexpr double kSize = 2.5;
  const std::string output = (Folder() / "slotted-extrusion.vtu").string();
  const Ran ran = Sweep(input, kSize, output);
  ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
  VyrVolumeGrid grid;
  ASSERT_TRUE(VyrReadVolumeGrid(output, grid, message)) << message;
  const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
  EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners, " << report.overusedFaces
                              << " faces of three cells";
  EXPECT_GT(report.hexahedra, 0);
  EXPECT_GT(report.wedges, 0);
  EXPECT_NEAR(report.volume, kExtrusionVolume, 0.08 * kExtrusionVolume);
  EXPECT_GT(report.volume, kExtrusionVolume);
  EXPECT_NEAR(report.skinArea, kExtrusionSkinArea, 0.025 * kExtrusionSkinArea);
  ExpectLayersOfTheSection(grid, kSize);
}

// In hexahedra only, the section's first quadrangle-only mesh folds at a slot corner: the face counts
// as failed and is meshed again at the stricter parity, which raises each hole to six edges or more,
// so that the full split meshes it whole. The sweep is then hexahedra only, positive at every corner,
// in layers of the section. No side is meshed by the section's rules, so none is taken for a capture
// that does not fit the layers (which would warn with a "Sweep3DERR_" key).
TEST(HostSweep, TheSlottedExtrusionInHexahedraIsLayersOfAWholeSection)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::string input = CorpusPart("slotted-extrusion.step");
  if (!std::filesystem::exists(input))
    GTEST_SKIP() << "no corpus at " << input;
  constexpr double kSize = 2.5;
  const std::string output = (Folder() / "slotted-extrusion-hex.vtu").string();
  std::filesystem::remove(output);
  const Ran ran = Sweep(input, kSize, output, 0, {}, {}, VyrHostShape::Hexahedra);
  ASSERT_EQ(ran.code, kExitMeshed) << ran.err;
  EXPECT_EQ(ran.err.find("Sweep3DERR_"), std::string::npos) << ran.err;
  VyrVolumeGrid grid;
  ASSERT_TRUE(VyrReadVolumeGrid(output, grid, message)) << message;
  const VyrVolumeReport report = VyrCheckVolumeGrid(grid);
  EXPECT_TRUE(report.Sound()) << report.invertedCorners << " inverted corners, " << report.overusedFaces
                              << " faces of three cells";
  EXPECT_GT(report.hexahedra, 0);
  EXPECT_EQ(report.wedges, 0);
  EXPECT_GT(report.minScaledJacobian, 0.45);
  // Hexagons at least in the small holes: their chords take about 3 % of the section's area.
  EXPECT_GT(report.volume, kExtrusionVolume);
  EXPECT_NEAR(report.volume, kExtrusionVolume, 0.04 * kExtrusionVolume);
  EXPECT_NEAR(report.skinArea, kExtrusionSkinArea, 0.02 * kExtrusionSkinArea);
  ExpectLayersOfTheSection(grid, kSize);
}

namespace
{
// The nodes of a part's elements of a dimension that lie in the plane z = `z` (or of another axis),
// as coordinates.
std::set<std::array<double, 3>> NodesAt(VyrIQelMeshPart* part, int dimension, double z, int axis = 2)
{
  std::set<std::array<double, 3>> found;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    if (element->GetConnectivity() && element->GetConnectivity()->GetDimension() == dimension)
      for (int i = 0; i < element->GetNumberOfNodes(); ++i)
      {
        const double* xyz = element->GetNode(i)->GetCoordinates();
        if (std::fabs(xyz[axis] - z) < 1e-9)
          found.insert({xyz[0], xyz[1], xyz[2]});
      }
  return found;
}

// A box 10 x 20 x 30 swept from its bottom to its top at size 5, with father parts that mesh some of
// its faces at their own sizes; the library loaded once for all.
class FatherMeshes
{
public:
  FatherMeshes() : body(VyrBodyBuilder::Box(10, 20, 30))
  {
    std::string message;
    EXPECT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
    VyrMetaClass::LateType("VyrQelTopologyMesher", "VyrQelMesher_Memory");
    VyrMetaClass::LateType("VyrQelSurfaceRulesMesher", "VyrQelTopologyMesher");
    VyrMetaClass::LateType("VyrQelSurfaceRulesMesher_Memory", "VyrQelSurfaceRulesMesher");
    VyrHostSweepMesher::DeclareLateTypes();
    VyrQelMeshManagerServices::CreateManager(manager);
    analysis = new VyrObject("VyrHostAnalysis");
    manager->SetFeature(analysis);
    bodyPath = new VyrQelPath();
    bodyPath->SetBody(body.Get());
  }
  ~FatherMeshes()
  {
    VyrQelErrorServices::ClearReportedErrors();
    for (VyrIQelMeshPart* part : parts)
      part->Release();
    for (VyrBaseUnknown* feature : features)
      feature->Release();
    bodyPath->Release();
    manager->Release();
    analysis->Release();
  }
  FatherMeshes(const FatherMeshes&) = delete;
  FatherMeshes& operator=(const FatherMeshes&) = delete;

  // The number of the face flat in `axis` at `at`, 0 when there is none.
  int Face(int axis, double at) const
  {
    for (int i = 1; i <= 6; ++i)
    {
      VyrMathBox box;
      body->GetCell(2, i)->GetBoundingBox(box);
      if (std::fabs(box.GetLow()[axis] - at) < 1e-6 && std::fabs(box.GetHigh()[axis] - at) < 1e-6)
        return i;
    }
    return 0;
  }
  // A father part meshing the face alone in quadrangles of the size: a sheet lying on the face, since
  // a part on the box would mesh all of its faces.
  VyrIQelMeshPart* Father(int face, double size)
  {
    VyrMathBox box;
    body->GetCell(2, face)->GetBoundingBox(box);
    const VyrMathPoint low = box.GetLow();
    const VyrMathPoint high = box.GetHigh();
    int flat = 0;
    while (flat < 2 && std::fabs(high[flat] - low[flat]) > 1e-6)
      ++flat;
    const int u = (flat + 1) % 3;
    const int v = (flat + 2) % 3;
    // The box is widened by the modeller's tolerance: the face's corners lie on the micrometre grid.
    const auto grid = [](double at) { return std::round(at * 1e3) / 1e3; };
    std::vector<std::array<double, 3>> corners(4);
    for (int c = 0; c < 4; ++c)
    {
      corners[c][flat] = grid(low[flat]);
      corners[c][u] = grid(c == 1 || c == 2 ? high[u] : low[u]);
      corners[c][v] = grid(c >= 2 ? high[v] : low[v]);
    }
    return Sheet(corners, size);
  }
  // A father part meshing a sheet of those corners in quadrangles of the size.
  VyrIQelMeshPart* Sheet(const std::vector<std::array<double, 3>>& corners, double size)
  {
    sheets.push_back(VyrBodyBuilder::PolygonSheet(corners));
    VyrHostOptions surface;
    surface.Size = size;
    surface.Shape = VyrHostShape::Quadrangles;
    auto* sheetPath = new VyrQelPath();
    sheetPath->SetBody(sheets.back().Get());
    VyrIQelMeshPart* father = Part(surface, sheetPath);
    sheetPath->Release();
    EXPECT_TRUE(SUCCEEDED(Mesh(father)));
    return father;
  }
  // A sweep part on the box from its bottom to its top, not meshed.
  VyrIQelMeshPart* SweepPart(int layers)
  {
    VyrHostOptions sweep;
    sweep.Command = VyrHostCommand::Sweep;
    sweep.Size = 5.0;
    sweep.Layers = layers;
    VyrIQelMeshPart* part = Part(sweep, bodyPath);
    EXPECT_EQ(VyrHostSweepMesher::SetFaces(part, "Source", {Face(2, 0.0)}), S_OK);
    EXPECT_EQ(VyrHostSweepMesher::SetFaces(part, "Target", {Face(2, 30.0)}), S_OK);
    return part;
  }
  // The mesher interface of a part made here, and the sweep mesher behind it.
  VyrIQelMesher_var MesherOf(VyrIQelMeshPart* part)
  {
    VyrBaseUnknown* feature = features[std::find(parts.begin(), parts.end(), part) - parts.begin()];
    VyrIQelMesher_var mesher;
    mesher.CastTo(feature, IID_VyrIQelMesher);
    return mesher;
  }
  VyrQelSweep3DMesherADP* SweepMesher(VyrIQelMeshPart* part)
  {
    VyrIQelMesher_var mesher = MesherOf(part);
    return mesher ? dynamic_cast<VyrQelSweep3DMesherADP*>(mesher->GetImplementation()) : nullptr;
  }
  // The sweep part over the fathers, meshed; its request's result in `result`.
  VyrIQelMeshPart* Sweep(const std::vector<VyrIQelMeshPart*>& fathers, int layers, HRESULT& result)
  {
    VyrIQelMeshPart* part = SweepPart(layers);
    for (VyrIQelMeshPart* father : fathers)
      EXPECT_EQ(part->AddFatherMeshPart(father), S_OK);
    result = Mesh(part);
    return part;
  }

  VyrBody_var body;
  std::vector<VyrBody_var> sheets;
  VyrIQelMeshManager* manager = nullptr;

private:
  VyrIQelMeshPart* Part(const VyrHostOptions& options, VyrQelPath* support)
  {
    VyrQelRulesSet_var rules;
    std::string message;
    EXPECT_EQ(VyrHostRules::Build(options, rules, message), S_OK) << message;
    VyrUnicodeString text;
    VyrQelRulesSetServicesPrivate::WriteToBuffer(rules.Get(), text);
    auto* feature = new VyrObject(VyrHostRules::MesherLateType(options.Command));
    VyrIQelMeshPart* part = nullptr;
    EXPECT_EQ(manager->CreateMeshPart("part", VyrHostRules::PartKind(options.Command), feature, part), S_OK);
    part->SetSupport(support);
    part->SetParameter("Mesh", VyrHostRules::RulesParameter(options.Command), text);
    features.push_back(feature);
    parts.push_back(part);
    return part;
  }
  HRESULT Mesh(VyrIQelMeshPart* part)
  {
    VyrBaseUnknown* feature = features[std::find(parts.begin(), parts.end(), part) - parts.begin()];
    VyrIQelMesher* mesher = nullptr;
    if (FAILED(feature->QueryInterface(IID_VyrIQelMesher, reinterpret_cast<void**>(&mesher))) || !mesher)
      return E_NOINTERFACE;
    const HRESULT meshed = mesher->Mesh(part);
    mesher->Release();
    return meshed;
  }

  VyrBaseUnknown* analysis = nullptr;
  VyrQelPath* bodyPath = nullptr;
  std::vector<VyrBaseUnknown*> features;
  std::vector<VyrIQelMeshPart*> parts;
};

// The keys of the part's errors and of the errors reported during its request.
std::string ErrorKeys(VyrIQelMeshPart* part)
{
  std::string keys;
  for (int i = 0; i < part->GetNumberOfErrors(); ++i)
    keys += std::string(part->GetError(i)->GetKey().c_str()) + " ";
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    keys += std::string(error->GetKey().c_str()) + " ";
  return keys;
}
}  // namespace

// A mesh of the source face in a father part is captured and kept: the bottom layer holds exactly
// its nodes, finer than the sweep's own size would make them, and the top a copy of them.
TEST(HostSweep, TheSourceMeshOfAFatherPartIsKept)
{
  FatherMeshes model;
  ASSERT_GT(model.Face(2, 0.0), 0);
  VyrIQelMeshPart* father = model.Father(model.Face(2, 0.0), 2.5);
  const std::set<std::array<double, 3>> source = NodesAt(father, 2, 0.0);
  ASSERT_EQ(source.size(), 45u);  // 5 by 9, where the sweep's size gives 3 by 5
  HRESULT result = E_FAIL;
  VyrIQelMeshPart* part = model.Sweep({father}, 0, result);
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(ErrorKeys(part), "");
  EXPECT_EQ(NodesAt(part, 3, 0.0), source);
  EXPECT_EQ(NodesAt(part, 3, 30.0).size(), source.size());
}

// A lateral face captured with 5 layers where the user asks for 6 is reported by name and meshed
// anew: the sweep's layers are the 6 asked for.
TEST(HostSweep, ACapturedSideOfOtherLayersIsMeshedAnew)
{
  FatherMeshes model;
  ASSERT_GT(model.Face(0, 0.0), 0);
  VyrIQelMeshPart* father = model.Father(model.Face(0, 0.0), 6.0);  // 5 edges along the height of 30
  HRESULT result = E_FAIL;
  VyrIQelMeshPart* part = model.Sweep({father}, 6, result);
  EXPECT_EQ(result, S_OK);
  EXPECT_NE(ErrorKeys(part).find("Sweep3DERR_0018"), std::string::npos) << ErrorKeys(part);
  std::set<double> planes;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    for (int i = 0; i < element->GetNumberOfNodes(); ++i)
      planes.insert(std::round(element->GetNode(i)->GetCoordinates()[2] * 1e4) / 1e4);
  EXPECT_EQ(planes, (std::set<double>{0.0, 5.0, 10.0, 15.0, 20.0, 25.0, 30.0}));
}

namespace
{
// The capture report of a sweep of the whole box that captures that father mesh part, read once
// the sweep's support is built: the quadrangles kept, replaced and other, and the part's error
// keys at that point.
struct CaptureCounts
{
  int kept = -1;
  int replaced = -1;
  int other = -1;
  std::string errors;
};

void CountCaptures(FatherMeshes& model, VyrIQelMeshPart* father, CaptureCounts& counts)
{
  VyrIQelMeshPart* part = model.SweepPart(0);
  ASSERT_EQ(part->AddFatherMeshPart(father), S_OK);
  VyrQelSweep3DMesherADP* mesher = model.SweepMesher(part);
  ASSERT_NE(mesher, nullptr);
  ASSERT_EQ(mesher->Init(part), S_OK);
  ASSERT_EQ(mesher->BuildSupport(0, 0), S_OK) << ErrorKeys(part);
  VyrQelHashPTab* table = nullptr;
  VyrQelStListOfPartitions partitions;
  unsigned int* codes = nullptr;
  ASSERT_EQ(mesher->GetMeshCaptureStatus(table, partitions, codes), S_OK) << ErrorKeys(part);
  EXPECT_EQ(mesher->GetMeshCaptureNumber(counts.kept, counts.replaced, counts.other), S_OK);
  counts.errors = ErrorKeys(part);
  delete table;
  delete[] codes;
  mesher->Remove();
}
}  // namespace

// A lateral face captured with the sweep's own layers and the source's edges along its foot is a
// mapped grid that the sweep keeps: the capture report counts its quadrangles as kept, and the
// request leaves its nodes as the father made them and reports nothing.
TEST(HostSweep, ACapturedSideThatFitsTheLayersIsKept)
{
  {
    FatherMeshes model;
    ASSERT_GT(model.Face(0, 0.0), 0);
    CaptureCounts counts;
    ASSERT_NO_FATAL_FAILURE(CountCaptures(model, model.Father(model.Face(0, 0.0), 5.0), counts));
    EXPECT_EQ(counts.kept, 24);  // 4 by 6 on the side of 20 by 30
    EXPECT_EQ(counts.replaced + counts.other, 0);
  }
  FatherMeshes model;
  VyrIQelMeshPart* father = model.Father(model.Face(0, 0.0), 5.0);
  const std::set<std::array<double, 3>> side = NodesAt(father, 2, 0.0, 0);
  ASSERT_EQ(side.size(), 35u);
  HRESULT result = E_FAIL;
  VyrIQelMeshPart* part = model.Sweep({father}, 0, result);
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(ErrorKeys(part), "");
  EXPECT_EQ(NodesAt(part, 3, 0.0, 0), side);
}

// With "AutomaticMeshCapture" at 2, the parts that a finished request captures are those whose
// elements share a node with its own: a source mesh kept as it is, not a lateral mesh of other layers
// that was meshed anew. Below 2 they stay the parts whose meshes the specs captured, the replaced
// lateral among them.
TEST(HostSweep, AutomaticCaptureNamesThePartsThatShareTheSweepsNodes)
{
  struct Case
  {
    const char* name;
    bool lateral;  // a lateral face of 5 layers where 6 are asked, else the source face
    int mode;
    bool captured;
  };
  const Case cases[] = {
      {"kept source, automatic", false, 2, true},
      {"replaced lateral, automatic", true, 2, false},
      {"replaced lateral, by the specs", true, 0, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    FatherMeshes model;
    VyrIQelMeshPart* father =
        c.lateral ? model.Father(model.Face(0, 0.0), 6.0) : model.Father(model.Face(2, 0.0), 2.5);
    VyrIQelMeshPart* part = model.SweepPart(c.lateral ? 6 : 0);
    ASSERT_EQ(part->AddFatherMeshPart(father), S_OK);
    ASSERT_EQ(part->SetParameter("Mesh", "AutomaticMeshCapture", c.mode), S_OK);
    VyrIQelMesher_var mesher = model.MesherOf(part);
    ASSERT_TRUE(mesher);
    EXPECT_EQ(mesher->Mesh(part), S_OK) << ErrorKeys(part);
    VyrIQelMeshPartPrivate* privatePart = nullptr;
    ASSERT_EQ(part->QueryInterface(IID_VyrIQelMeshPartPrivate, reinterpret_cast<void**>(&privatePart)), S_OK);
    EXPECT_EQ(privatePart->IsCapturing(father), c.captured);
    privatePart->Release();
  }
}

// A target captured with one mesh edge more than the source along its short sides (2.0 against 2.5
// on the width of 10) cannot take the source's nodes: it is reported by name and meshed anew as a
// copy of the source, whether the source is captured too or meshed by the sweep.
TEST(HostSweep, ACapturedTargetOfOtherEdgesIsMeshedAnew)
{
  for (const bool sourceCaptured : {true, false})
  {
    SCOPED_TRACE(sourceCaptured ? "source and target captured" : "target captured");
    FatherMeshes model;
    ASSERT_GT(model.Face(2, 30.0), 0);
    std::vector<VyrIQelMeshPart*> fathers;
    if (sourceCaptured)
      fathers.push_back(model.Father(model.Face(2, 0.0), 2.5));
    VyrIQelMeshPart* top = model.Father(model.Face(2, 30.0), 2.0);
    ASSERT_EQ(NodesAt(top, 2, 30.0).size(), 66u);  // 6 by 11
    fathers.push_back(top);
    HRESULT result = E_FAIL;
    VyrIQelMeshPart* part = model.Sweep(fathers, 0, result);
    EXPECT_EQ(result, S_OK);
    EXPECT_NE(ErrorKeys(part).find("Sweep3DERR_0020"), std::string::npos) << ErrorKeys(part);
    const std::set<std::array<double, 3>> bottom = NodesAt(part, 3, 0.0);
    EXPECT_EQ(bottom.size(), sourceCaptured ? 45u : 15u);  // 5 by 9 captured, 3 by 5 at the size
    std::set<std::array<double, 3>> raised;
    for (std::array<double, 3> xyz : bottom)
      raised.insert({xyz[0], xyz[1], 30.0});
    const std::set<std::array<double, 3>> target = NodesAt(part, 3, 30.0);
    EXPECT_EQ(target.size(), bottom.size());
    for (const std::array<double, 3>& xyz : target)
    {
      const auto near = std::find_if(raised.begin(), raised.end(), [&](const std::array<double, 3>& at)
                                     { return std::hypot(at[0] - xyz[0], at[1] - xyz[1]) < 1e-6; });
      EXPECT_NE(near, raised.end()) << xyz[0] << " " << xyz[1];
    }
  }
}

// A request set up on the box reads its source, target and guide partitions from the studio: the
// guides bound lateral faces only, and an edge the user imposes as a guide comes as its partition.
TEST(HostSweep, TheRequestFindsItsSourceTargetAndGuidePartitions)
{
  FatherMeshes model;
  VyrIQelMeshPart* part = model.SweepPart(0);
  VyrTestDeclareSpecificationType("VyrQelSweep3DGeometryImposedGuide");
  VyrCell* vertical = nullptr;
  for (int i = 1; i <= model.body->GetNumberOfCells(1) && !vertical; ++i)
  {
    VyrMathBox box;
    model.body->GetCell(1, i)->GetBoundingBox(box);
    if (box.GetHigh()[2] - box.GetLow()[2] > 1.0)
      vertical = model.body->GetCell(1, i);
  }
  ASSERT_NE(vertical, nullptr);
  void* found = nullptr;
  ASSERT_EQ(part->GetComponent("Topology")->QueryInterface(IID_VyrIQelLocalSpecificationAccess, &found),
            S_OK);
  auto* access = static_cast<VyrIQelLocalSpecificationAccess*>(found);
  VyrIQelLocalSpecification* spec = nullptr;
  EXPECT_EQ(access->CreateSpecification(part, "VyrQelSweep3DGeometryImposedGuide", nullptr, spec), S_OK);
  access->Release();
  ASSERT_NE(spec, nullptr);
  VyrQelPath* support = part->GetSupport(1);
  VyrQelListOfPath supports;
  VyrQelPath* path = VyrTestCellsPath(support, {vertical});
  support->Release();
  supports.Append(path);
  path->Release();
  ASSERT_EQ(spec->AddSupports("ConnectorList", supports), S_OK);

  VyrQelSweep3DMesherADP* mesher = model.SweepMesher(part);
  ASSERT_NE(mesher, nullptr);
  ASSERT_EQ(mesher->Init(part), S_OK);
  ASSERT_EQ(mesher->BuildSupport(0, 0), S_OK) << ErrorKeys(part);
  VyrQelStListOfPartitions sources;
  VyrQelStListOfPartitions again;
  VyrQelStListOfPartitions targets;
  ASSERT_EQ(mesher->GetSourcePartitions(sources), S_OK);
  ASSERT_EQ(mesher->GetSourcePartitions(again), S_OK);
  ASSERT_EQ(mesher->GetTargetPartitions(targets), S_OK);
  ASSERT_EQ(sources.GetNumberOf(), 1);
  ASSERT_EQ(targets.GetNumberOf(), 1);
  EXPECT_EQ(again[0], sources[0]);
  EXPECT_NE(targets[0], sources[0]);
  VyrQelStListOfPartitions guides;
  VyrQelStListOfPartitions imposed;
  ASSERT_EQ(mesher->GetGuidePartitions(guides, imposed), S_OK);
  EXPECT_EQ(guides.GetNumberOf(), 4);  // the box's vertical edges
  for (VyrIQelStPartition* guide : guides)
  {
    ASSERT_EQ(guide->GetDimension(), 1);
    unsigned int count = 0;
    VyrIQelStPartition** faces = guide->GetSons(count);
    for (unsigned int i = 0; i < count; ++i)
      EXPECT_TRUE(faces[i] != sources[0] && faces[i] != targets[0]);
  }
  ASSERT_EQ(imposed.GetNumberOf(), 1);
  EXPECT_EQ(imposed[0]->GetDimension(), 1);
  EXPECT_TRUE(guides.IsIn(imposed[0]));
  mesher->Remove();
  spec->Release();
}

// A father meshing only half of the source cannot be kept: the source captured in part is reported
// by name and meshed anew at the sweep's size, and the sweep still fills the box.
TEST(HostSweep, ASourceCapturedInPartIsReportedAndMeshedAnew)
{
  FatherMeshes model;
  VyrIQelMeshPart* father =
      model.Sheet({{0.0, 0.0, 0.0}, {5.0, 0.0, 0.0}, {5.0, 20.0, 0.0}, {0.0, 20.0, 0.0}}, 2.5);
  ASSERT_GT(NodesAt(father, 2, 0.0).size(), 0u);
  HRESULT result = E_FAIL;
  VyrIQelMeshPart* part = model.Sweep({father}, 0, result);
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(ErrorKeys(part), "Sweep3DERR_0017 ");
  EXPECT_EQ(NodesAt(part, 3, 0.0).size(), 15u);  // 3 by 5 at the sweep's size of 5
  EXPECT_EQ(NodesAt(part, 3, 30.0).size(), 15u);
}

// A father meshing a strip of a lateral face, 6 wide at 3.0, cannot be kept: the capture edges
// taken out to merge the side faces leave a side meshed in part beside guides without mesh. The
// capture report, which judges the merged faces, counts the strip's 2 by 10 quadrangles as other
// faces and names the guides; the request puts the edges back, which drops the strip, and names the
// side captured in part, or the target that the edges coming back wiped, and fills the box.
TEST(HostSweep, AStripOfASideCapturedIsNamedByTheRequestAndTheCaptureReport)
{
  using Corners = std::vector<std::array<double, 3>>;
  const Corners strip = {{0.0, 0.0, 0.0}, {0.0, 6.0, 0.0}, {0.0, 6.0, 30.0}, {0.0, 0.0, 30.0}};
  const Corners lowStrip = {{0.0, 0.0, 0.0}, {0.0, 6.0, 0.0}, {0.0, 6.0, 15.0}, {0.0, 0.0, 15.0}};
  {
    FatherMeshes model;
    CaptureCounts counts;
    ASSERT_NO_FATAL_FAILURE(CountCaptures(model, model.Sheet(strip, 3.0), counts));
    EXPECT_EQ(counts.kept + counts.replaced, 0);
    EXPECT_EQ(counts.other, 20);
    EXPECT_NE(counts.errors.find("Sweep3DERR_0018"), std::string::npos) << counts.errors;
  }
  struct Case
  {
    const char* name;
    const Corners* sheet;
    bool target;  // the top face captured whole at the sweep's size too
    const char* keys;
  };
  const Case cases[] = {
      {"a strip the height of the side", &strip, false, "Sweep3DERR_0017 "},
      {"a strip half the height", &lowStrip, false, "Sweep3DERR_0017 "},
      {"a strip half the height and the target", &lowStrip, true, "Sweep3DERR_0020 "},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    FatherMeshes model;
    std::vector<VyrIQelMeshPart*> fathers = {model.Sheet(*c.sheet, 3.0)};
    if (c.target)
      fathers.push_back(model.Father(model.Face(2, 30.0), 5.0));
    HRESULT result = E_FAIL;
    VyrIQelMeshPart* part = model.Sweep(fathers, 0, result);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(ErrorKeys(part), c.keys);
    EXPECT_EQ(NodesAt(part, 3, 0.0, 0).size(), 35u);  // 5 by 7 at the sweep's size of 5
    EXPECT_EQ(NodesAt(part, 3, 30.0).size(), 15u);
  }
}

// A father sheet outside the box, meshed at 3.0, that only touches it: at the corner of the source
// it gives one node, which is kept without a word; along a stretch of the upright edge at x = 0,
// y = 0 it gives that edge part of a chain, which the side faces merged once the edge is taken out
// cannot hold. The request names that chain and fills the box either way, and the edges taken out
// for the merge are all back once its meshing is over, also where the merged faces took nothing.
TEST(HostSweep, AFatherTouchingTheBoxAtAPointOrAlongPartOfAnEdgeIsKeptOrNamed)
{
  using Corners = std::vector<std::array<double, 3>>;
  struct Case
  {
    const char* name;
    Corners sheet;
    const char* keys;
  };
  const Case cases[] = {
      {"at the corner", {{0.0, 0.0, 0.0}, {-6.0, 0.0, 0.0}, {-6.0, -6.0, 0.0}, {0.0, -6.0, 0.0}}, ""},
      {"along the lower half", {{0.0, 0.0, 0.0}, {-6.0, 0.0, 0.0}, {-6.0, 0.0, 15.0}, {0.0, 0.0, 15.0}},
       "Sweep3DERR_0017 "},
      {"along the middle", {{0.0, 0.0, 6.0}, {-6.0, 0.0, 6.0}, {-6.0, 0.0, 24.0}, {0.0, 0.0, 24.0}},
       "Sweep3DERR_0017 "},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    FatherMeshes model;
    HRESULT result = E_FAIL;
    VyrIQelMeshPart* part = model.Sweep({model.Sheet(c.sheet, 3.0)}, 0, result);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(ErrorKeys(part), c.keys);
    EXPECT_EQ(NodesAt(part, 3, 0.0, 0).size(), 35u);  // 5 by 7 at the sweep's size of 5
    EXPECT_EQ(NodesAt(part, 3, 30.0).size(), 15u);

    // The same request by its steps, to see the topology before the request lets it go.
    FatherMeshes steps;
    VyrIQelMeshPart* stepped = steps.SweepPart(0);
    ASSERT_EQ(stepped->AddFatherMeshPart(steps.Sheet(c.sheet, 3.0)), S_OK);
    VyrQelSweep3DMesherADP* mesher = steps.SweepMesher(stepped);
    ASSERT_NE(mesher, nullptr);
    ASSERT_EQ(mesher->Init(stepped), S_OK);
    ASSERT_EQ(mesher->BuildSupport(0, 0), S_OK);
    EXPECT_EQ(mesher->GlobalMesh(), S_OK);
    VyrIQelTopology* topology = mesher->GetTopology();
    VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr;
    ASSERT_NE(manager, nullptr);
    int active = 0;
    int inactive = 0;
    for (VyrQelTopologicalObject* edge = manager->GetFirstObject(VyrQelTopologicalDimension::Edge); edge;
         edge = edge->GetNext())
      ++(edge->IsActive() ? active : inactive);
    EXPECT_GE(active, 12);
    EXPECT_EQ(inactive, 0);
    mesher->Remove();
  }
}

// The capture report of a request set up on the box, asked before any meshing (its counts, and the
// report again, through the sweep services): a source captured whole is kept (its 4 by 8
// quadrangles), the other faces were not meshed before and the volume is left as it is; a target
// captured with other edges than the source's is replaced.
TEST(HostSweep, TheCaptureReportTellsWhatIsKeptAndWhatIsReplaced)
{
  for (const bool targetCaptured : {false, true})
  {
    SCOPED_TRACE(targetCaptured ? "source and target captured" : "source captured");
    FatherMeshes model;
    VyrIQelMeshPart* source = model.Father(model.Face(2, 0.0), 2.5);
    VyrIQelMeshPart* part = model.SweepPart(0);
    ASSERT_EQ(part->AddFatherMeshPart(source), S_OK);
    if (targetCaptured)
    {
      ASSERT_EQ(part->AddFatherMeshPart(model.Father(model.Face(2, 30.0), 2.0)), S_OK);
    }
    VyrQelSweep3DMesherADP* mesher = model.SweepMesher(part);
    ASSERT_NE(mesher, nullptr);
    ASSERT_EQ(mesher->Init(part), S_OK);
    ASSERT_EQ(mesher->BuildSupport(0, 0), S_OK) << ErrorKeys(part);

    VyrQelHashPTab* table = nullptr;
    VyrQelStListOfPartitions partitions;
    unsigned int* codes = nullptr;
    ASSERT_EQ(mesher->GetMeshCaptureStatus(table, partitions, codes), S_OK) << ErrorKeys(part);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(codes, nullptr);
    int kept = -1;
    int replaced = -1;
    int other = -1;
    VyrIQelMesher_var services = model.MesherOf(part);
    EXPECT_EQ(VyrQelSweep3DServices::ReadCaptures(services.Get(), kept, replaced, other), S_OK);
    EXPECT_EQ(kept, 32);
    EXPECT_EQ(replaced, targetCaptured ? 50 : 0);  // 5 by 10 quadrangles of 2.0
    EXPECT_EQ(other, 0);

    VyrQelStListOfPartitions sources;
    VyrQelStListOfPartitions targets;
    ASSERT_EQ(mesher->GetSourcePartitions(sources), S_OK);
    ASSERT_EQ(mesher->GetTargetPartitions(targets), S_OK);
    std::map<int, int> byDimension[4];
    for (int i = 0; i < partitions.GetNumberOf(); ++i)
    {
      VyrIQelStPartition* partition = partitions[i];
      const unsigned int code = codes[i];
      unsigned int expected = 4;  // no expectation for vertices and edges, counted below
      if (partition == sources[0])
        expected = 0;
      else if (partition == targets[0])
        expected = targetCaptured ? 1 : 2;
      else if (partition->GetDimension() == 3)
        expected = 3;
      else if (partition->GetDimension() == 2)
        expected = 2;
      if (expected < 4)
      {
        EXPECT_EQ(code, expected) << "a partition of dimension " << partition->GetDimension();
      }
      ++byDimension[partition->GetDimension()][static_cast<int>(code)];
    }
    // An edge takes the lowest code of its faces: the source's four edges are kept with it, the
    // target's follow the target, the guides their lateral faces.
    EXPECT_EQ(byDimension[1][0], 4);
    EXPECT_EQ(byDimension[1][1], targetCaptured ? 4 : 0);
    EXPECT_EQ(byDimension[1][2], targetCaptured ? 4 : 8);
    EXPECT_EQ(byDimension[2][2], targetCaptured ? 4 : 5);

    // The host reads the same report through the sweep services of its mesher feature.
    VyrQelHashPTab* read = nullptr;
    VyrQelStListOfPartitions readPartitions;
    unsigned int* readCodes = nullptr;
    EXPECT_EQ(VyrQelSweep3DServices::ReadCaptures(services.Get(), read, readPartitions, readCodes), S_OK)
        << ErrorKeys(part);
    ASSERT_EQ(readPartitions.GetNumberOf(), partitions.GetNumberOf());
    ASSERT_NE(readCodes, nullptr);
    for (int i = 0; i < partitions.GetNumberOf(); ++i)
      EXPECT_EQ(readCodes[i], codes[i]) << "partition " << i;
    delete read;
    delete[] readCodes;
    delete table;
    delete[] codes;
    mesher->Remove();
  }
}

// A source captured whole is not meshed again, and the smallest mesh size of the request comes down
// to half the mean edge of the captured source when that is smaller (here from 1.0).
TEST(HostSweep, AWholeCapturedSourceLowersTheSmallestSizeToHalfItsEdges)
{
  struct Case
  {
    double fatherSize;
    double smallest;
  };
  for (const Case& c : {Case{2.5, 1.0}, Case{1.0, 0.5}})
  {
    SCOPED_TRACE(c.fatherSize);
    FatherMeshes model;
    VyrIQelMeshPart* father = model.Father(model.Face(2, 0.0), c.fatherSize);
    VyrIQelMeshPart* part = model.SweepPart(0);
    ASSERT_EQ(part->AddFatherMeshPart(father), S_OK);
    VyrQelSweep3DMesherADP* mesher = model.SweepMesher(part);
    ASSERT_NE(mesher, nullptr);
    ASSERT_EQ(mesher->Init(part), S_OK);
    ASSERT_EQ(mesher->BuildSupport(0, 0), S_OK) << ErrorKeys(part);
    EXPECT_EQ(mesher->GetStudio()->GetMinMeshSize(1), 1.0);
    EXPECT_EQ(mesher->GlobalMesh(), S_OK) << ErrorKeys(part);
    EXPECT_DOUBLE_EQ(mesher->GetStudio()->GetMinMeshSize(1), c.smallest);
    EXPECT_EQ(NodesAt(part, 3, 0.0), NodesAt(father, 2, 0.0));
    mesher->Remove();
  }
}
