// The coatings of a finished mesh: bars along the edges of a shell mesh, skins on the free faces of
// a solid one, written with the mesh in one grid and associated with the geometry they cover.
#include "HostParse.h"
#include "VyrHostOptions.h"
#include "VyrHostRun.h"

#include "VyrBody.h"
#include "VyrCell.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelCoating1DMeshMethods.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelNode.h"
#include "VyrQelPath.h"
#include "VyrStepReader.h"
#include "VyrTestCoatingSpecAccess.h"
#include "VyrTestCorpus.h"
#include "VyrTestHostPart.h"
#include "VyrVolumeMeshCheck.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace
{
using VyrTestHost::Parse;

// A part of the shared corpus ("made" or "real"); the shared folder lies beside the checkout unless
// VYR_SHARED_DIR names it.
std::string Corpus(const char* kind, const char* name)
{
  const std::string folder = VyrTestSharedFolder();
  return folder + "/corpus/" + kind + "/" + name;
}

std::string Output(const char* name)
{
  return (std::filesystem::temp_directory_path() / ("VyrHostCoatingTest-" + std::to_string(getpid()) + "-" + name))
      .string();
}

// The area of a planar polygon of the grid, cut into triangles about its first corner.
double PolygonArea(const VyrVolumeGrid& grid, const std::vector<long>& corners)
{
  const auto at = [&](long i) {
    const auto& p = grid.points[static_cast<std::size_t>(corners[static_cast<std::size_t>(i)])];
    return VyrMathPoint(p[0], p[1], p[2]);
  };
  double area = 0.0;
  for (long k = 1; k + 1 < static_cast<long>(corners.size()); ++k)
    area += 0.5 * ((at(k) - at(0)) ^ (at(k + 1) - at(0))).Norm();
  return area;
}

// The corner edges of the shell elements of a part that belong to one element only.
std::set<std::pair<int, int>> BoundaryEdges(VyrIQelMeshPart* part)
{
  std::map<std::pair<int, int>, int> uses;
  for (const VyrQelElement* element : VyrQelMeshPartElementIter(part))
  {
    const VyrIQelConnectivity* type = element->GetConnectivity();
    if (type->GetDimension() != 2)
      continue;
    const int corners = type->GetNumberOfCornerNodes();
    for (int k = 0; k < corners; ++k)
    {
      const int a = element->GetNode(k)->GetTag();
      const int b = element->GetNode((k + 1) % corners)->GetTag();
      ++uses[{std::min(a, b), std::max(a, b)}];
    }
  }
  std::set<std::pair<int, int>> boundary;
  for (const auto& [edge, count] : uses)
    if (count == 1)
      boundary.insert(edge);
  return boundary;
}

}  // namespace

TEST(HostCoating, TakesTheCoatingOptions)
{
  const auto bars = Parse({"surface", "p.step", "--size", "2", "--bars", "unconstrained", "-o", "o.vtu"});
  ASSERT_EQ(bars.result, VyrHostParsed::Run) << bars.message;
  EXPECT_EQ(bars.options.Bars, VyrHostBars::Unconstrained);
  EXPECT_FALSE(bars.options.Skin);
  EXPECT_EQ(Parse({"surface", "p.step", "--size", "2", "--bars", "some", "-o", "o.vtu"}).result, VyrHostParsed::Refused);
  for (const char* command : {"sweep", "hex"})
  {
    const auto skin = Parse({command, "p.step", "--size", "2", "--skin", "-o", "o.vtu"});
    ASSERT_EQ(skin.result, VyrHostParsed::Run) << skin.message;
    EXPECT_TRUE(skin.options.Skin);
    EXPECT_EQ(skin.options.Bars, VyrHostBars::None);
  }
  for (const char* command : {"inflate", "layers"})
  {
    const auto shell = Parse({command, "p.step", "--size", "2", "--thickness", "1", "--skin", "-o", "o.vtu"});
    ASSERT_EQ(shell.result, VyrHostParsed::Run) << command << ": " << shell.message;
    EXPECT_TRUE(shell.options.Skin);
  }
  EXPECT_EQ(Parse({"beam", "p.step", "--size", "2", "--skin", "-o", "o.vtu"}).result, VyrHostParsed::Refused);
}

// The plate with holes: its free edges are its boundary, one bar each, written beside the shells.
TEST(HostCoating, FreeEdgeBarsOfThePlateWithHolesAreItsBoundary)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::string input = Corpus("made", "plate-with-holes.step");
  if (!std::filesystem::exists(input))
    GTEST_SKIP() << "no corpus at " << input;
  VyrHostOptions options;
  options.Command = VyrHostCommand::Surface;
  options.Input = input;
  options.Size = 2.5;
  options.Bars = VyrHostBars::Free;
  options.Output = Output("plate.vtu");
  std::ostringstream out, err;
  ASSERT_EQ(VyrHostRun(options, out, err), kExitMeshed) << err.str();
  VyrVolumeGrid grid;
  ASSERT_TRUE(VyrReadVolumeGrid(options.Output, grid, message)) << message;
  std::filesystem::remove(options.Output);

  std::map<std::pair<long, long>, int> uses;  // the shells' corner edges
  std::set<std::pair<long, long>> bars;
  std::map<long, int> starts, ends;
  for (std::size_t c = 0; c < grid.cells.size(); ++c)
  {
    const std::vector<long>& cell = grid.cells[c];
    if (grid.types[c] == 3)
    {
      EXPECT_TRUE(bars.emplace(std::min(cell[0], cell[1]), std::max(cell[0], cell[1])).second);
      ++starts[cell[0]];
      ++ends[cell[1]];
      continue;
    }
    const std::size_t corners = grid.types[c] == 9 ? 4 : 3;
    for (std::size_t k = 0; k < corners; ++k)
    {
      const long a = cell[k], b = cell[(k + 1) % corners];
      ++uses[{std::min(a, b), std::max(a, b)}];
    }
  }
  std::set<std::pair<long, long>> boundary;
  for (const auto& [edge, count] : uses)
    if (count == 1)
      boundary.insert(edge);
  EXPECT_GT(bars.size(), 0u);
  EXPECT_EQ(bars, boundary);
  // The boundary's loops, bar after bar: every node starts one bar and ends one.
  EXPECT_EQ(starts.size(), bars.size());
  for (const auto& [node, count] : starts)
  {
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ends[node], 1);
  }
  EXPECT_NE(out.str().find("bars"), std::string::npos) << out.str();
}

// Bars included along every CAD edge of the plate with holes: each lies on the edge it is linked to,
// and each chain runs head to tail.
TEST(HostCoating, IncludedBarsKeepTheirCadEdges)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::string input = Corpus("made", "plate-with-holes.step");
  if (!std::filesystem::exists(input))
    GTEST_SKIP() << "no corpus at " << input;
  VyrBody_var body;
  ASSERT_EQ(VyrStepReader::Read(input.c_str(), body, &message), S_OK) << message;
  VyrTestHostPart plate(body, "plate", 2.5);
  ASSERT_TRUE(SUCCEEDED(plate.Mesh()));

  VyrIQelMeshManager* manager = plate.Part()->GetMeshManager();
  VyrIQelMeshPart* coat = nullptr;
  ASSERT_EQ(manager->CreateMeshPart("bars", "1D", nullptr, coat), S_OK);
  auto* access = new VyrTestCoatingSpecAccess();
  coat->SetComponent("Mesh", access);
  VyrIQelLocalSpecification* spec = nullptr;
  ASSERT_EQ(access->CreateSpecification(coat, "VyrQelCoatingLocalSpecification", nullptr, spec), S_OK);
  spec->SetAttribute("LocalExtractionType", 1);
  VyrQelPath* edges = plate.Support()->Clone();
  std::vector<VyrCell*> cells;
  for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
    cells.push_back(body->GetCell(1, i));
  edges->SetCells(cells);
  VyrQelListOfPath connectors;
  connectors.Append(edges);
  spec->AddSupports("ConnectorList", connectors);

  VyrQelListOfMeshPart supports;
  supports.Append(plate.Part());
  {
    VyrQelCoating1DMeshMethods bars(coat, &supports, 6);
    EXPECT_EQ(bars.RunMeshMethod(), S_OK);
  }

  std::set<std::pair<int, int>> written;
  for (const VyrQelElement* bar : VyrQelMeshPartElementIter(coat))
  {
    const int a = bar->GetNode(0)->GetTag(), b = bar->GetNode(1)->GetTag();
    written.emplace(std::min(a, b), std::max(a, b));
  }
  EXPECT_EQ(written, BoundaryEdges(plate.Part()));

  // Each bar is linked to the CAD edges that its support edge is linked to, and to one at least;
  // the bars linked to one CAD edge follow one another head to tail.
  using Pair = std::pair<int, int>;
  const auto key = [](const VyrQelNode* a, const VyrQelNode* b) {
    return Pair(std::min(a->GetTag(), b->GetTag()), std::max(a->GetTag(), b->GetTag()));
  };
  std::map<Pair, std::set<VyrCell*>> supportLinks, barLinks;
  VyrIQelAssociativity* associativity = manager->GetAssociativity();
  for (VyrCell* cell : cells)
  {
    VyrQelListOfFEEntities entities;
    associativity->GetAssociatedEntities(plate.Support(), cell, entities);
    std::map<const VyrQelNode*, int> starts, ends;
    for (const VyrQelFEEntities* set : entities)
      for (int i = 0; i < set->GetNumberOfEntities(); ++i)
        if (set->GetType() == VyrQelFEEntityType::Edges)
        {
          const VyrQelEdge& edge = set->GetEdges()[i];
          int count = 0;
          const int* local = nullptr;
          edge.GetElement()->GetConnectivity()->GetEdgeNodes(edge.GetLocalNumber(), count, local);
          supportLinks[key(edge.GetElement()->GetNode(local[0]), edge.GetElement()->GetNode(local[count - 1]))]
              .insert(cell);
        }
        else if (set->GetType() == VyrQelFEEntityType::Elements && set->GetElements()[i]->GetMeshPart() == coat)
        {
          const VyrQelElement* bar = set->GetElements()[i];
          barLinks[key(bar->GetNode(0), bar->GetNode(1))].insert(cell);
          ++starts[bar->GetNode(0)];
          ++ends[bar->GetNode(1)];
        }
    for (const auto& [node, count] : starts)
      EXPECT_EQ(count, 1);
    for (const auto& [node, count] : ends)
      EXPECT_EQ(count, 1);
  }
  EXPECT_EQ(barLinks.size(), written.size());
  EXPECT_EQ(barLinks, supportLinks);

  edges->Release();
  spec->Release();
  coat->RemoveComponent("Mesh");
  access->Release();
  coat->Release();
}

// The swept slotted extrusion with its skin: the skins cover the CAD area as its free faces do.
TEST(HostCoating, SkinsOfTheSweptSlottedExtrusionCoverItsArea)
{
  std::string message;
  ASSERT_EQ(VyrHostLoadLibrary(message), S_OK) << message;
  const std::string input = Corpus("real", "slotted-extrusion.step");
  if (!std::filesystem::exists(input))
    GTEST_SKIP() << "no corpus at " << input;
  constexpr double kArea = 63720.87;
  VyrHostOptions options;
  options.Command = VyrHostCommand::Sweep;
  options.Input = input;
  options.Size = 2.5;
  // In hexahedra only: the section's holes are then hexagons at least, whose chords keep the skin
  // within 1 % of the part's.
  options.Shape = VyrHostShape::Hexahedra;
  options.Skin = true;
  options.Output = Output("slotted.vtu");
  std::ostringstream out, err;
  ASSERT_EQ(VyrHostRun(options, out, err), kExitMeshed) << err.str();
  VyrVolumeGrid grid;
  ASSERT_TRUE(VyrReadVolumeGrid(options.Output, grid, message)) << message;
  std::filesystem::remove(options.Output);

  VyrVolumeGrid solids;
  solids.points = grid.points;
  double area = 0.0;
  int skins = 0;
  for (std::size_t c = 0; c < grid.cells.size(); ++c)
    if (grid.types[c] == 9 || grid.types[c] == 5)
    {
      area += PolygonArea(grid, grid.cells[c]);
      ++skins;
    }
    else
    {
      solids.types.push_back(grid.types[c]);
      solids.cells.push_back(grid.cells[c]);
    }
  const VyrVolumeReport report = VyrCheckVolumeGrid(solids);
  EXPECT_EQ(skins, report.freeFaces);
  EXPECT_NEAR(area, report.skinArea, 1e-6 * report.skinArea);
  EXPECT_NEAR(area, kArea, 0.02 * kArea);
}
