// The topology of a partition hex part restored from what the part keeps: a part that keeps nothing
// has its topology built again, a part meshed before is read back, and both give the same regions; a
// part read back keeps the element orders it was meshed in.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStudio.h"
#include "VyrIQelTopology.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrTestHostPart.h"

#include <array>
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
  mesher.CloseEdition();
  mesher.Remove();
  return restored;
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
