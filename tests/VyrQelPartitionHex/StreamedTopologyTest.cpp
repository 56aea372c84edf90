// The topology of a partition hex part restored from what the part keeps: a part that keeps nothing
// has its topology built again, a part meshed before is read back, and both give the same regions; a
// part read back keeps the element orders it was meshed in, and its mesh when it is asked again; a
// topology specification of the part is laid on the topology before its meshability is computed
// again.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStreamAccess.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrMathBox.h"
#include "VyrQelElement.h"
#include "VyrQelHashPTab.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelStreamServices.h"
#include "VyrQelStMeshState.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
// Restores the topology of the host part in a fresh edition: the active regions it gives, and how
// many of them the meshability gives a mapped block.
struct Restored
{
  HRESULT result = E_FAIL;
  int regions = 0;
  int mapped = 0;
  std::vector<VyrMathPoint> vertices;  // the active vertices of the topology
};

Restored Restore(VyrTestHostPart& host)
{
  Restored restored;
  VyrTestHostEdition edition(host);
  VyrQelPartitionHexMesherADP& mesher = edition.Mesher();
  restored.result = mesher.Init(host.Part());
  if (SUCCEEDED(restored.result))
    restored.result = mesher.LoadStreamedTopology();
  VyrIQelTopology* topology = mesher.GetTopology();
  VyrQelTopManager* manager = topology ? topology->GetTopologyManager() : nullptr;
  auto* meshability =
      manager ? dynamic_cast<VyrQelMsbMeshabilityMgr*>(manager->GetMeshabilityMgr()) : nullptr;
  for (VyrQelTopRegion* region : edition.Regions())
  {
    ++restored.regions;
    const VyrQelMsbMeshableVol* tech = meshability ? meshability->GetActiveMeshTech(region) : nullptr;
    restored.mapped += tech && tech->GetKind() == VyrQelMsbTechKind::Mapped;
  }
  for (VyrQelTopVertex* vertex = manager ? manager->GetFirstVertex() : nullptr; vertex; vertex = vertex->GetNext())
    if (vertex->HasStatus(VyrQelTopStatus::Active))
    {
      double xyz[3];
      vertex->GetCurrentCoor(xyz);
      restored.vertices.emplace_back(xyz[0], xyz[1], xyz[2]);
    }
  mesher.CloseEdition();
  mesher.Remove();
  return restored;
}

// The edge of the body whose box is the segment from a to b.
VyrCell* EdgeBetween(VyrBody* body, const VyrMathPoint& a, const VyrMathPoint& b)
{
  constexpr double kNear = 1e-6;
  for (int i = 1; i <= body->GetNumberOfCells(1); ++i)
  {
    VyrCell* cell = body->GetCell(1, i);
    VyrMathBox box;
    cell->GetBoundingBox(box);
    if (box.GetLow().DistanceTo(a) < kNear && box.GetHigh().DistanceTo(b) < kNear)
      return cell;
  }
  return nullptr;
}

// How many elements of each connectivity the part holds.
std::map<std::string, int> ElementKinds(const VyrTestHostPart& host)
{
  std::map<std::string, int> kinds;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(host.Part()))
    ++kinds[std::string(element->GetConnectivity()->GetName())];
  return kinds;
}

// Whether a node of the part lies at the point.
bool HasNodeAt(const VyrTestHostPart& host, const std::vector<double>& point)
{
  for (const auto& node : host.Nodes())
    if (std::hypot(node[0] - point[0], node[1] - point[1], node[2] - point[2]) < 1e-3)
      return true;
  return false;
}

// Cuts the bottom front edge of the first block (from the origin to x = 10) at 0.3 of it, before the
// simplification or after it.
bool CutFirstEdge(VyrTestHostPart& host, int afterSimplification)
{
  VyrCell* edge = EdgeBetween(host.Body(), VyrMathPoint(0.0, 0.0, 0.0), VyrMathPoint(10.0, 0.0, 0.0));
  VyrTestDeclareSpecificationType("VyrQelCutEdgeLocalSpec");
  VyrIQelLocalSpecification* cut = edge ? host.Create("VyrQelCutEdgeLocalSpec") : nullptr;
  if (!cut)
    return false;
  host.AddSupport(cut, "ConnectorList", {edge});
  return SUCCEEDED(cut->SetAttribute("x", 0.3)) &&
         SUCCEEDED(cut->SetAttribute("BeforeSimplification", afterSimplification));
}
}  // namespace

TEST(PartitionHexStreamedTopology, APartBuildsOrReadsBackItsBlocks)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex,
                       5.0, VyrHostShape::Hexahedra);
  // Nothing kept yet: the topology and the meshability are built from the body.
  const Restored built = Restore(host);
  EXPECT_EQ(built.result, S_OK) << host.ReportedKeys();
  EXPECT_EQ(built.regions, 2);
  EXPECT_EQ(built.mapped, 2);

  // Meshed once: the kept topology is read back with the techniques its attributes give.
  ASSERT_EQ(host.Mesh(), S_OK) << host.ReportedKeys();
  const Restored read = Restore(host);
  EXPECT_EQ(read.result, S_OK) << host.ReportedKeys();
  EXPECT_EQ(read.regions, 2);
  EXPECT_EQ(read.mapped, 2);
}

// A block in a box, the box meshed free around the block's hexahedra. With quadratic tetrahedra
// beside the linear hexahedra, the next request reads the part back into a studio of mixed element
// orders; with linear tetrahedra the studio keeps one order.
TEST(PartitionHexStreamedTopology, AQuadraticFreeVolumeReadsBackIntoMixedOrders)
{
  std::vector<std::array<std::array<double, 3>, 2>> boxes;
  boxes.push_back({std::array<double, 3>{0.0, 0.0, 0.0}, std::array<double, 3>{30.0, 30.0, 30.0}});
  boxes.push_back({std::array<double, 3>{10.0, 10.0, 10.0}, std::array<double, 3>{20.0, 20.0, 20.0}});
  // The part's codes of the non-hexahedral elements: 1 quadratic tetrahedra, 2 linear ones.
  for (const int nonHex : {1, 2})
  {
    SCOPED_TRACE(nonHex);
    VyrTestHostPart host(VyrBodyBuilder::Boxes(boxes), "nested", VyrHostCommand::Hex, 5.0,
                         VyrHostShape::HexDominant, 1);
    ASSERT_EQ(host.Part()->SetParameter("Mesh", "NonHexShapeAndOrder", nonHex), S_OK);
    ASSERT_EQ(host.Mesh(), S_OK) << host.ReportedKeys();

    VyrTestHostEdition edition(host);
    VyrQelPartitionHexMesherADP& mesher = edition.Mesher();
    ASSERT_EQ(mesher.Init(host.Part()), S_OK);
    EXPECT_EQ(mesher.BuildSupport(1, 0), S_OK) << host.ReportedKeys();
    VyrIQelStudio* studio = mesher.GetStudio();
    ASSERT_NE(studio, nullptr);
    EXPECT_EQ(studio->MixElementOrder(), nonHex == 1 ? 1 : 0);
    // The studio comes back from the part, and with quadratic tetrahedra the box, bounded by its six
    // faces and the block's six, is the one region whose elements are quadratic.
    const std::vector<VyrQelTopRegion*> regions = edition.Regions();
    ASSERT_EQ(regions.size(), 2U);
    for (VyrQelTopRegion* region : regions)
    {
      VyrIQelStPartition* partition = studio->GetPartition(region->GetTag());
      ASSERT_NE(partition, nullptr);
      EXPECT_EQ(partition->GetMeshState(), VyrQelStMeshMeshed);
      const VyrQelHashPTab* quadratic = studio->GetQuadraticPartitions();
      const bool isBox = region->GetNumberOfDomains() == 12;
      EXPECT_EQ(quadratic && quadratic->IsIn(partition), nonHex == 1 && isBox) << region->GetNumberOfDomains();
    }
    mesher.CloseEdition();
    mesher.Remove();
  }
}

// A part meshed once and asked again reads its studio back and keeps the mesh it has, in linear
// hexahedra beside quadratic tetrahedra as in all quadratic elements: every element once, no node
// beside them.
TEST(PartitionHexStreamedTopology, AQuadraticPartMeshedAgainKeepsItsElements)
{
  std::vector<std::array<std::array<double, 3>, 2>> boxes;
  boxes.push_back({std::array<double, 3>{0.0, 0.0, 0.0}, std::array<double, 3>{30.0, 30.0, 30.0}});
  boxes.push_back({std::array<double, 3>{10.0, 10.0, 10.0}, std::array<double, 3>{20.0, 20.0, 20.0}});
  const struct
  {
    int order;
    const char* hexahedron;
  } cases[] = {{1, "HE8"}, {2, "HE20"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.hexahedron);
    VyrTestHostPart host(VyrBodyBuilder::Boxes(boxes), "nested", VyrHostCommand::Hex, 5.0,
                         VyrHostShape::HexDominant, c.order);
    ASSERT_EQ(host.Part()->SetParameter("Mesh", "NonHexShapeAndOrder", 1), S_OK);  // quadratic tetrahedra
    ASSERT_EQ(host.Mesh(), S_OK) << host.ReportedKeys();
    const std::map<std::string, int> first = ElementKinds(host);
    const std::size_t nodes = host.Nodes().size();
    EXPECT_GT(first.count(c.hexahedron), 0U);
    EXPECT_GT(first.count("TE10"), 0U);
    EXPECT_FALSE(host.Stored("Mesh").empty());

    ASSERT_EQ(host.Mesh(), S_OK) << host.ReportedKeys();
    EXPECT_EQ(ElementKinds(host), first);
    EXPECT_EQ(host.Nodes().size(), nodes);
  }
}

// A part whose topology is read back while its studio is not: the stored studio was lost, or was cut
// short, so that its check refuses it or its read stops half way. The request empties the part,
// starts from an empty studio on the restored topology and meshes it again into the same elements.
TEST(PartitionHexStreamedTopology, AStudioThatCannotBeReadBackIsStartedAgainOnTheRestoredTopology)
{
  // What is left of the stored studio, out of every 16 of its bytes.
  for (const int kept : {0, 8, 15})
  {
    SCOPED_TRACE(kept);
    VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex,
                         5.0, VyrHostShape::Hexahedra);
    ASSERT_EQ(host.Mesh(), S_OK) << host.ReportedKeys();
    const std::map<std::string, int> first = ElementKinds(host);
    ASSERT_GT(first.count("HE8"), 0U);
    ASSERT_FALSE(host.Stored("Topology").empty());
    std::vector<unsigned char> studio = host.Stored("Mesh");
    studio.resize(studio.size() * kept / 16);
    VyrIQelStreamAccess* stream = VyrQelStreamServices::GetStreamForFeature(host.Part(), "Mesh", 1);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->SetBuffer(static_cast<std::uint32_t>(studio.size()), studio.empty() ? nullptr : studio.data()),
              S_OK);
    stream->Release();

    {
      VyrTestHostEdition edition(host);
      VyrQelPartitionHexMesherADP& mesher = edition.Mesher();
      ASSERT_EQ(mesher.Init(host.Part()), S_OK);
      EXPECT_EQ(mesher.BuildSupport(1, 0), S_OK) << host.ReportedKeys();
      EXPECT_EQ(host.Elements(), 0);
      VyrIQelStudio* rebuilt = mesher.GetStudio();
      ASSERT_NE(rebuilt, nullptr);
      // A read that stopped half way leaves no node of it behind.
      EXPECT_EQ(rebuilt->GetNumberOf(0), 0U);
      EXPECT_EQ(rebuilt->GetNumberOf(3), 0U);
      const std::vector<VyrQelTopRegion*> regions = edition.Regions();
      EXPECT_EQ(regions.size(), 2U);
      for (VyrQelTopRegion* region : regions)
      {
        VyrIQelStPartition* partition = rebuilt->GetPartition(region->GetTag());
        ASSERT_NE(partition, nullptr);
        EXPECT_NE(partition->GetMeshState(), VyrQelStMeshMeshed);
      }
      mesher.CloseEdition();
      mesher.Remove();
    }

    bool replayed = false;
    ASSERT_EQ(host.Mesh(replayed), S_OK) << host.ReportedKeys();
    EXPECT_TRUE(replayed);
    EXPECT_EQ(ElementKinds(host), first);
  }
}

// A cut edge on two glued blocks, laid before or after the simplification. A part that keeps no
// topology has it rebuilt, the specification replayed and its meshability computed again; laid after
// the simplification, the cut stays a vertex, and a request meshes both blocks with a node there.
TEST(PartitionHexStreamedTopology, ACutEdgeIsLaidOnTheRebuiltTopologyAndMeshed)
{
  const VyrMathPoint atCut(3.0, 0.0, 0.0);
  for (const int afterSimplification : {0, 1})
  {
    SCOPED_TRACE(afterSimplification);
    VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex,
                         5.0, VyrHostShape::Hexahedra);
    ASSERT_TRUE(CutFirstEdge(host, afterSimplification));
    const Restored built = Restore(host);
    EXPECT_EQ(built.result, S_OK) << host.ReportedKeys();
    EXPECT_EQ(built.regions, 2);
    if (!afterSimplification)
      continue;  // the simplification may take the cut away again
    EXPECT_EQ(built.vertices.size(), 13U);
    EXPECT_EQ(built.mapped, 2);
    EXPECT_TRUE(std::any_of(built.vertices.begin(), built.vertices.end(),
                            [&](const VyrMathPoint& vertex) { return vertex.DistanceTo(atCut) < 1e-6; }));
  }

  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::Hexahedra);
  ASSERT_TRUE(CutFirstEdge(host, 1));
  ASSERT_EQ(host.Mesh(), S_OK) << host.ReportedKeys();
  EXPECT_TRUE(HasNodeAt(host, {3.0, 0.0, 0.0}));
  bool read = false;
  const VyrVolumeReport cells = VyrTestJudgeCells(host, read);
  EXPECT_TRUE(cells.Sound());
  EXPECT_GT(cells.hexahedra, 0);
  EXPECT_NEAR(cells.volume, 2000.0, 1e-6 * 2000.0);
}

// The initial topology of two glued blocks, loaded without a build: one region per block, each
// bounded by the six faces of its block, the face between them shared.
TEST(PartitionHexStreamedTopology, TheInitialTopologyHasARegionOfSixDomainsPerBlock)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  VyrQelPartitionHexMesherADP& mesher = edition.Mesher();
  ASSERT_EQ(mesher.Init(host.Part()), S_OK);
  EXPECT_EQ(mesher.LoadInitTopology(), S_OK) << host.ReportedKeys();
  const std::vector<VyrQelTopRegion*> regions = edition.Regions();
  ASSERT_EQ(regions.size(), 2U);
  int shared = 0;
  for (int i = 0; i < regions[0]->GetNumberOfDomains(); ++i)
    for (int j = 0; j < regions[1]->GetNumberOfDomains(); ++j)
    {
      short first = 0;
      short second = 0;
      shared += regions[0]->GetDomain(i, first) == regions[1]->GetDomain(j, second);
    }
  EXPECT_EQ(regions[0]->GetNumberOfDomains(), 6);
  EXPECT_EQ(regions[1]->GetNumberOfDomains(), 6);
  EXPECT_EQ(shared, 1);
  mesher.CloseEdition();
  mesher.Remove();
}

