// The topology of a partition hex part restored from what the part keeps: a part that keeps nothing
// has its topology built again, a part meshed before is read back, and both give the same regions; a
// part read back keeps the element orders it was meshed in; a topology specification of the part is
// laid on the topology before its meshability is computed again.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelTopManager.h"
#include "VyrMathBox.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrTestConnector.h"
#include "VyrTestHostPart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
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
    ASSERT_NE(mesher.GetStudio(), nullptr);
    EXPECT_EQ(mesher.GetStudio()->MixElementOrder(), nonHex == 1 ? 1 : 0);
    mesher.CloseEdition();
    mesher.Remove();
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
