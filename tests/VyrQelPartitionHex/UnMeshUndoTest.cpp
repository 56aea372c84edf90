// Unmeshing a partition hex part inside a topology transaction: the step records the technique tags
// and interface lists from before and after the unmeshing, so that undoing it gives back exactly the
// lists of the meshed part and redoing it those of the unmeshed one.
#include "RegionTopology.h"
#include "UndoScope.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelMementoServices.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopRegion.h"
#include "VyrTestHandPart.h"
#include "VyrTestStudio.h"
#include "VyrTopologyValidator.h"

#include <gtest/gtest.h>

namespace
{
// The mesher on a topology, studio, part and meshability manager that the test owns.
class UnMeshingMesher : public VyrQelPartitionHexMesherADP
{
public:
  UnMeshingMesher(VyrTestRegionTopology& grid, VyrIQelStudio* studio, VyrIQelMeshPart* part,
                  VyrQelMsbMeshabilityMgr* manager)
  {
    _topology = &grid.topology;
    _studio = studio;
    _meshPart = part;
    _MeshabilityMgr = manager;
  }
  ~UnMeshingMesher() override
  {
    _topology = nullptr;
    _studio = nullptr;
    _meshPart = nullptr;
    _MeshabilityMgr = nullptr;
  }
};

struct Lists
{
  VyrRawCollint tags;
  VyrRawCollint interfaces;
  bool operator==(const Lists& other) const { return tags == other.tags && interfaces == other.interfaces; }
};

Lists Read(const VyrQelMsbMeshabilityMgr& manager)
{
  Lists lists;
  EXPECT_EQ(manager.GetMeshabilityAttributes(lists.tags), S_OK);
  EXPECT_EQ(manager.GetInterfaceTags(lists.interfaces), S_OK);
  return lists;
}

VyrQelTopDomain* SharedDomain(const VyrTestRegionTopology& grid)
{
  for (VyrQelTopDomain* domain : grid.Domains())
  {
    VyrQelTopRegion* regions[2] = {nullptr, nullptr};
    if (domain->GetRegions(regions) == 2)
      return domain;
  }
  return nullptr;
}
}  // namespace

// Two blocks whose shared face was meshed against both techniques: the unmeshing frees the
// interface, and the transaction's undo and redo bring back either side's lists, twice over.
TEST(PartitionHexUnMesh, UndoingTheUnmeshingGivesBackTheMeshedPartsListsExactly)
{
  VyrTestRegionTopology grid{VyrBodyBuilder::BlockGrid(20.0, 20.0, 10.0, 2, 2, 1)};
  ASSERT_EQ(grid.built, S_OK);
  VyrTestHandPart part;
  VyrQelMsbMeshabilityMgr manager(&grid.Manager(), 0, 2.0);
  manager.SetMeshPart(part.part);
  grid.Manager().SetMeshabilityMgr(&manager);
  ASSERT_EQ(manager.ComputeMeshability(1, 1), S_OK);
  VyrQelTopDomain* shared = SharedDomain(grid);
  ASSERT_NE(shared, nullptr);
  ASSERT_NE(manager.GetEngine(), nullptr);
  ASSERT_TRUE(manager.GetEngine()->MarkConflictFromMesh(shared));
  const Lists meshed = Read(manager);

  // A studio of mesh exports to the part, as the mesher's own does; it takes a reference of the part.
  part.part->AddRef();
  VyrTestStudio studio(new VyrQelStudioOfMesh(part.manager), part.part);
  UnMeshingMesher mesher(grid, studio.studio, part.part, &manager);
  {
    const VyrTestUndoScope undo(grid.Manager(), &grid.base.topology);
    ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
    ASSERT_NE(grid.Manager().GetCurrentMemento(), nullptr);
    ASSERT_EQ(mesher.GlobalUnMesh(), S_OK);
    ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
    const Lists unmeshed = Read(manager);
    ASSERT_FALSE(unmeshed == meshed);

    for (int round = 0; round < 2; ++round)
    {
      SCOPED_TRACE(round);
      ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
      EXPECT_TRUE(Read(manager) == meshed);
      ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
      EXPECT_TRUE(Read(manager) == unmeshed);
    }
    ExpectTopologySound(grid.Manager());
  }
  grid.Manager().SetMeshabilityMgr(nullptr);
}
