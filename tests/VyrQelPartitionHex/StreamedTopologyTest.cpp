// The topology of a partition hex part restored from what the part keeps: a part that keeps nothing
// has its topology built again, a part meshed before is read back, and both give the same regions.
#include "HostEdition.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelTopology.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrTestHostPart.h"

#include <gtest/gtest.h>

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
