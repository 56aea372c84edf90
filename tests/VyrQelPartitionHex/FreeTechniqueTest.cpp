// The free technique on two blocks whose faces the studio does not hold: the surface copy fails
// before any volume is tried, and the studio is left as it was found.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopRegion.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

namespace
{
struct FreeTechnique : VyrQelPartitionHexMesherADP
{
  FreeTechnique(VyrIQelStudio* studio, VyrIQelMeshPart* part, VyrQelMsbMeshabilityMgr* manager,
                VyrIQelTopology* topology)
  {
    _studio = studio;
    _meshPart = part;
    _MeshabilityMgr = manager;
    _topology = topology;
  }
  ~FreeTechnique() override
  {
    _studio = nullptr;
    _meshPart = nullptr;
    _MeshabilityMgr = nullptr;
    _topology = nullptr;
  }

  using VyrQelPartitionHexMesherADP::MeshWithFreeTech;
};
}  // namespace

TEST(PartitionHexFreeTechnique, AFailedSurfaceCopyGivesTheStudioItsSimplexFlagsBack)
{
  VyrTestRegionTopology grid(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1));
  ASSERT_EQ(grid.built, S_OK);
  VyrTestMeshPart host("blocks");
  VyrQelMsbMeshabilityMgr manager(&grid.Manager(), 0, 2.5);
  VyrTestStudio studio;
  auto* specs = new VyrQelStSpecsManager();
  specs->Initialize(studio.studio);
  specs->Release();  // the studio keeps it
  studio.studio->SetNoSimplex(1);
  studio.studio->SetSimplexOnly(0);

  VyrQelArrayOfPtr regions;
  for (VyrQelTopRegion* region = grid.Region(); region; region = region->GetNext())
    if (region->IsActive())
      regions.Append(region);
  ASSERT_EQ(regions.Size(), 2);

  FreeTechnique mesher(studio.studio, host.part, &manager, &grid.topology);
  EXPECT_TRUE(FAILED(mesher.MeshWithFreeTech(regions)));
  EXPECT_EQ(studio.studio->IsNoSimplex(), 1);
  EXPECT_EQ(studio.studio->IsSimplexOnly(), 0);
}
