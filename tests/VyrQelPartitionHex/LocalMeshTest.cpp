// Local meshing and unmeshing outside a request: what each entry refuses, and the selections that
// hold no face capture.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelTopRegion.h"

#include <gtest/gtest.h>

namespace
{
class LocalMesher : public VyrQelPartitionHexMesherADP
{
public:
  using VyrQelPartitionHexMesherADP::DeleteMesh;
  using VyrQelPartitionHexMesherADP::GetPartitions2DToEmpty;
  using VyrQelPartitionHexMesherADP::GetUnMeshedRegions;
  using VyrQelPartitionHexMesherADP::ValidLocalMeshingSupport;
};
}  // namespace

TEST(LocalMesh, WithoutARequestEveryEntryRefusesOrAnswersNeutrally)
{
  VyrTestRegionTopology grid{VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1)};
  ASSERT_EQ(grid.built, S_OK);
  VyrQelListOfTopologicalObject regions;
  for (VyrQelTopRegion* region = grid.Region(); region; region = region->GetNext())
    if (region->IsActive())
      regions.Append(region);
  ASSERT_EQ(regions.Size(), 2);

  LocalMesher mesher;
  EXPECT_EQ(mesher.LocalMesh(regions), E_UNEXPECTED);
  EXPECT_EQ(mesher.LocalUnMesh(regions, 0), E_UNEXPECTED);
  EXPECT_EQ(mesher.LocalUnMesh(regions, 1), E_UNEXPECTED);
  EXPECT_EQ(mesher.Remove3DElemKeepActiveSource(nullptr), E_INVALIDARG);
  EXPECT_EQ(mesher.Remove3DElemKeepActiveSource(grid.Region()), E_UNEXPECTED);
  // No topology, hence no face capture to cut.
  EXPECT_TRUE(mesher.ValidLocalMeshingSupport(regions));
  EXPECT_FALSE(mesher.LocalMeshingDeactivateUndo(regions));

  // No studio: no region has a partition, so none is counted unmeshed and the flag stays.
  VyrQelListOfTopologicalObject unmeshed;
  unsigned char allUnmeshed = 1;
  EXPECT_EQ(mesher.GetUnMeshedRegions(regions, unmeshed, allUnmeshed), S_OK);
  EXPECT_EQ(unmeshed.Size(), 0);
  EXPECT_EQ(allUnmeshed, 0);
  VyrQelListOfTopologicalObject none;
  allUnmeshed = 1;
  EXPECT_EQ(mesher.GetUnMeshedRegions(none, unmeshed, allUnmeshed), S_OK);
  EXPECT_EQ(allUnmeshed, 1);

  // A domain without partition cannot be sorted.
  VyrQelStListOfPartitions skipped;
  VyrQelStListOfPartitions toEmpty;
  VyrQelStListOfPartitions toClean;
  EXPECT_EQ(mesher.GetPartitions2DToEmpty(regions, skipped, toEmpty, toClean), E_FAIL);
  // Unmeshed regions without surface mesh: nothing to empty, always S_OK.
  EXPECT_EQ(mesher.DeleteMesh(regions, 1), S_OK);
}
