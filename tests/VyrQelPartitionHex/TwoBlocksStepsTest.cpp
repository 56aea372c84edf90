// Steps of the partition hex mesher on two blocks side by side: the faces between a free volume and
// a hexahedral one, the recognition mask that leaves every face flagged as it was, and the rules
// made for a step under switches set after the library loaded.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopRegion.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int kRecognitionMask = 0x80;

// The mesher on a topology that the test owns, with the steps in reach.
class BlocksMesher : public VyrQelPartitionHexMesherADP
{
public:
  using VyrQelPartitionHexMesherADP::ExecuteTopRecognitionRulesForFreeTech;
  using VyrQelPartitionHexMesherADP::ExecuteTopRecognitionRulesForSweepTech;
  using VyrQelPartitionHexMesherADP::GetIncompatibleInterfaces;
  using VyrQelPartitionHexMesherADP::SetMeshingRulesForFreeTech;
  using VyrQelPartitionHexMesherADP::SetMeshingRulesForSweepTech;

  explicit BlocksMesher(VyrTestRegionTopology& grid) { _topology = &grid.topology; }
  ~BlocksMesher() override
  {
    _topology = nullptr;
    _MeshabilityMgr = nullptr;
  }

  void Borrow(VyrQelMsbMeshabilityMgr* manager) { _MeshabilityMgr = manager; }
  // A rule set of the mesher's own, released with it.
  VyrQelRulesSet* MakeRules()
  {
    _rulesSet = new VyrQelRulesSet();
    return _rulesSet;
  }
  void SetOrders(int elementOrder, int nonHex)
  {
    _ElementOrder = elementOrder;
    _NonHexShapeAndOrder = nonHex;
  }
  void SetFree(const std::vector<VyrQelTopRegion*>& regions)
  {
    _FreeRegions.RemoveAll();
    for (VyrQelTopRegion* region : regions)
      _FreeRegions.Append(region);
  }
};

std::vector<VyrQelTopRegion*> Regions(const VyrTestRegionTopology& grid)
{
  std::vector<VyrQelTopRegion*> regions;
  for (VyrQelTopRegion* region = grid.Region(); region; region = region->GetNext())
    if (region->IsActive())
      regions.push_back(region);
  return regions;
}

// The one face that both regions bound.
VyrQelTopDomain* SharedFace(const VyrTestRegionTopology& grid)
{
  for (VyrQelTopDomain* domain : grid.Domains())
    if (domain->IsShared())
      return domain;
  return nullptr;
}
}  // namespace

TEST(PartitionHexTwoBlocks, TheFaceBetweenAFreeAndAHexVolumeNeedsTiesUnlessAllIsLinearWithoutQuadraticTets)
{
  VyrTestRegionTopology grid{VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1)};
  ASSERT_EQ(grid.built, S_OK);
  const std::vector<VyrQelTopRegion*> regions = Regions(grid);
  ASSERT_EQ(regions.size(), 2u);
  VyrQelTopDomain* shared = SharedFace(grid);
  ASSERT_NE(shared, nullptr);

  VyrQelMsbMeshabilityMgr manager(&grid.Manager(), 0, 2.5);
  BlocksMesher mesher(grid);
  mesher.Borrow(&manager);
  mesher.SetFree({regions[0]});
  struct Case
  {
    int elementOrder;
    int nonHex;  // 1 linear tetrahedra, 2 quadratic tetrahedra, 3 tetrahedra and pyramids
    bool tied;
  };
  for (const Case& c : {Case{2, 2, true}, Case{1, 2, true}, Case{1, 1, false}, Case{1, 3, false}})
  {
    SCOPED_TRACE(testing::Message() << "order " << c.elementOrder << ", non-hex " << c.nonHex);
    mesher.SetOrders(c.elementOrder, c.nonHex);
    VyrQelListOfTopologicalObject interfaces;
    ASSERT_EQ(mesher.GetIncompatibleInterfaces(interfaces), S_OK);
    EXPECT_EQ(interfaces.Locate(shared) > 0, c.tied);
    // Only the common face: the outer faces of the free block bound one region.
    EXPECT_EQ(interfaces.Size(), c.tied ? 1 : 0);
  }

  // Both blocks free: their common face is no boundary with a hexahedral volume.
  mesher.SetOrders(2, 2);
  mesher.SetFree(regions);
  VyrQelListOfTopologicalObject interfaces;
  ASSERT_EQ(mesher.GetIncompatibleInterfaces(interfaces), S_OK);
  EXPECT_EQ(interfaces.Size(), 0);
}

TEST(PartitionHexTwoBlocks, RecognitionLeavesEveryFaceFlaggedAsItWas)
{
  VyrTestRegionTopology grid{VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1)};
  ASSERT_EQ(grid.built, S_OK);
  const std::vector<VyrQelTopRegion*> regions = Regions(grid);
  ASSERT_EQ(regions.size(), 2u);
  const std::vector<VyrQelTopDomain*> domains = grid.Domains();
  ASSERT_EQ(domains.size(), 11u);
  // Every other face carries the flag already.
  std::vector<bool> before;
  for (std::size_t i = 0; i < domains.size(); ++i)
  {
    if (i % 2 == 0)
      domains[i]->SetFlag(kRecognitionMask);
    else
      domains[i]->SetNotFlag(kRecognitionMask);
    before.push_back(i % 2 == 0);
  }
  auto expectAsBefore = [&] {
    for (std::size_t i = 0; i < domains.size(); ++i)
      EXPECT_EQ(domains[i]->IsFlagged(kRecognitionMask) > 0, before[i]) << "face " << i;
  };

  BlocksMesher mesher(grid);
  VyrQelArrayOfPtr free;
  VyrQelArrayOfPtr rules;
  EXPECT_EQ(mesher.SetMeshingRulesForFreeTech(free, rules), S_OK);
  expectAsBefore();
  free.Append(regions[0]);
  EXPECT_EQ(mesher.SetMeshingRulesForFreeTech(free, rules), S_OK);
  expectAsBefore();
  free.Append(regions[1]);
  EXPECT_EQ(mesher.SetMeshingRulesForFreeTech(free, rules), S_OK);
  expectAsBefore();
  VyrQelStListOfPartitions faces;
  EXPECT_EQ(mesher.SetMeshingRulesForSweepTech(faces, rules), S_OK);
  expectAsBefore();
  // No rule set: nothing was created for the caller to remove.
  EXPECT_EQ(rules.Size(), 0);
}

TEST(PartitionHexTwoBlocks, SwitchesSetAfterTheLibraryLoadedChangeNoRuleOfAStep)
{
  VyrTestRegionTopology grid{VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1)};
  ASSERT_EQ(grid.built, S_OK);
  BlocksMesher mesher(grid);
  const VyrQelRulesSet* rules = mesher.MakeRules();
  auto inSet = [&](const char* lateType) {
    VyrQelArrayOfPtr found;
    VyrQelRuleFilter filter;
    filter.Type = lateType;
    return rules->GetRules(found, filter) == S_OK;
  };

  setenv("VyrQelNoMeshDisc", "1", 1);
  setenv("VyrQelAutoMapSkipRectangle", "1", 1);
  // The recognitions themselves need a topology with a mesh part and rules: only what each step made
  // counts here.
  VyrQelArrayOfPtr sweepRules;
  mesher.ExecuteTopRecognitionRulesForSweepTech(sweepRules);
  VyrQelArrayOfPtr freeRules;
  mesher.ExecuteTopRecognitionRulesForFreeTech(freeRules);
  unsetenv("VyrQelNoMeshDisc");
  unsetenv("VyrQelAutoMapSkipRectangle");

  // The disc recognition and the disc meshing rule are made and kept in the set.
  EXPECT_EQ(sweepRules.Size(), 2);
  EXPECT_TRUE(inSet("VyrQelTopRuleRecognizeDisc"));
  EXPECT_TRUE(inSet("VyrQelStDiscRule_Volatile"));
  // The 3D holes, their meshing, the rectangles and the automatic mapping, all four in the set.
  EXPECT_EQ(freeRules.Size(), 4);
  EXPECT_TRUE(inSet("VyrQelStAutoMapRule"));
}
