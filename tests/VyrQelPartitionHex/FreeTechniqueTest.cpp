// The free technique on two blocks whose faces the studio does not hold: the surface copy fails
// before any volume is tried, and the studio is left as it was found. A block or a sweep that fails
// before its own meshing starts is counted and handed to the free technique all the same.
#include "HostEdition.h"
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelRule.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelList.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPHMSweepVolManager.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelProgressManager.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopRegion.h"
#include "VyrTestHostPart.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <vector>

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
  using VyrQelPartitionHexMesherADP::MeshWithHexTech;
  using VyrQelPartitionHexMesherADP::MeshWithStructuredTech;
  using VyrQelPartitionHexMesherADP::MeshWithSweepTech;
  using VyrQelPartitionHexMesherADP::_Counters;
  using VyrQelPartitionHexMesherADP::_FreeRegions;
};

// The rule steps of the free technique, on the mesher of an edition.
struct FreeRules : VyrQelPartitionHexMesherADP
{
  static HRESULT Execute(VyrQelPartitionHexMesherADP& mesher, VyrQelArrayOfPtr& rules)
  {
    return (mesher.*(&FreeRules::ExecuteTopRecognitionRulesForFreeTech))(rules);
  }
  static HRESULT Remove(VyrQelPartitionHexMesherADP& mesher, VyrQelArrayOfPtr& rules)
  {
    return (mesher.*(&FreeRules::RemoveLocalMeshingRules))(rules);
  }
};

// How many rules of each late type of the free technique the set holds, in the order of `kFreeRuleTypes`.
constexpr const char* kFreeRuleTypes[] = {"VyrQelTopRuleRecognize3DHole_Volatile", "VyrQelStMesh3DHoleRule_Volatile",
                                          "VyrQelTopRuleRecognizeRectangle", "VyrQelStAutoMapRule"};
std::vector<int> FreeRuleCounts(const VyrQelRulesSet& set)
{
  std::vector<int> counts;
  for (const char* type : kFreeRuleTypes)
  {
    VyrQelList<VyrIQelRule> found;
    VyrQelRuleFilter filter;
    filter.Type = type;
    set.GetRules(found, filter);
    counts.push_back(found.Size());
  }
  return counts;
}
}  // namespace

// A second free step on a rule set that still holds the rules of the first finds its 3D hole and
// auto-map rules there and records none of them again; only the rectangle recognition is made anew.
// Removing each step's record takes out exactly the rules that step made.
TEST(PartitionHexFreeTechnique, AFreeStepReusesTheRulesItFindsAndMakesOnlyItsRectangleRecognitionAgain)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  VyrQelPartitionHexMesherADP& mesher = edition.Mesher();
  ASSERT_EQ(mesher.Init(host.Part()), S_OK);
  ASSERT_EQ(mesher.BuildSupport(1, 0), S_OK) << host.ReportedKeys();
  const VyrQelRulesSet* set = mesher.GetRulesSet();
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(FreeRuleCounts(*set), (std::vector<int>{0, 0, 0, 0}));

  VyrQelArrayOfPtr first;
  EXPECT_EQ(FreeRules::Execute(mesher, first), S_OK);
  EXPECT_EQ(first.Size(), 4);
  EXPECT_EQ(FreeRuleCounts(*set), (std::vector<int>{1, 1, 1, 1}));

  VyrQelArrayOfPtr second;
  EXPECT_EQ(FreeRules::Execute(mesher, second), S_OK);
  ASSERT_EQ(second.Size(), 1);
  EXPECT_EQ(first.Locate(second[1]), 0);  // a rule of its own
  EXPECT_EQ(FreeRuleCounts(*set), (std::vector<int>{1, 1, 2, 1}));

  EXPECT_EQ(FreeRules::Remove(mesher, second), S_OK);
  EXPECT_EQ(FreeRuleCounts(*set), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(FreeRules::Remove(mesher, first), S_OK);
  EXPECT_EQ(FreeRuleCounts(*set), (std::vector<int>{0, 0, 0, 0}));
  mesher.CloseEdition();
  mesher.Remove();
}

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

// The studio holds none of the solid's faces, so neither technique gets as far as its volume: the
// volume is still counted as failed, listed with the failures and given to the free technique.
TEST(PartitionHexFreeTechnique, AVolumeWhoseTechniqueFailsBeforeItsMeshingIsHandedToTheFreeTechnique)
{
  struct Case
  {
    const char* name;
    VyrBody_var body;
    bool sweep;
  };
  const Case cases[] = {{"block", VyrBodyBuilder::Box(20.0, 10.0, 10.0), false},
                        {"cylinder", VyrBodyBuilder::Cylinder(5.0, 20.0), true}};
  for (const Case& row : cases)
  {
    SCOPED_TRACE(row.name);
    VyrTestRegionTopology solid(row.body);
    ASSERT_EQ(solid.built, S_OK);
    VyrTestMeshPart host("solid");
    VyrQelMsbMeshabilityMgr manager(&solid.Manager(), 0, 2.5);
    ASSERT_EQ(manager.ComputeMeshability(0, 0), S_OK);
    VyrQelMsbMeshableVol* technique = manager.GetActiveMeshTech(solid.Region());
    ASSERT_NE(technique, nullptr);
    ASSERT_EQ(technique->IsSweep(), row.sweep);
    VyrTestStudio studio;
    auto* specs = new VyrQelStSpecsManager();
    specs->Initialize(studio.studio);
    specs->Release();  // the studio keeps it

    FreeTechnique mesher(studio.studio, host.part, &manager, &solid.topology);
    VyrQelArrayOfPtr succeeded;
    VyrQelArrayOfPtr failed;
    const HRESULT result =
        row.sweep ? mesher.MeshWithSweepTech(dynamic_cast<VyrQelMsbSweepVol*>(technique), nullptr, 1, succeeded, failed)
                  : mesher.MeshWithStructuredTech(dynamic_cast<VyrQelMsbStructuredVol*>(technique), 1, succeeded,
                                                  failed);
    EXPECT_TRUE(FAILED(result));
    EXPECT_EQ(succeeded.Size(), 0);
    ASSERT_EQ(failed.Size(), 1);
    EXPECT_EQ(failed.GetFirst(), solid.Region());
    ASSERT_EQ(mesher._FreeRegions.Size(), 1);
    EXPECT_EQ(mesher._FreeRegions.GetFirst(), solid.Region());
    using M = VyrQelPartitionHexMesherADP;
    EXPECT_EQ(mesher._Counters[row.sweep ? M::SweepVolumesFailed : M::StructuredVolumesFailed], 1);
    EXPECT_EQ(mesher._Counters[M::VolumesMeshed], 0);
  }
}

// The progress of the free volumes is their share of the volumes the analysis counts. An analysis
// that counts none (made afresh, never computed) must not stop the meshing: a box meshed by a request,
// then unmeshed, is meshed again in tetrahedra by a mesher that borrows the request's studio, part and
// topology but holds that empty analysis. A volume already meshed is passed by.
TEST(PartitionHexFreeTechnique, AnAnalysisThatCountsNoVolumeStillMeshesTheFreeVolumes)
{
  VyrTestHostPart host(VyrBodyBuilder::Box(20.0, 10.0, 10.0), "box", VyrHostCommand::Hex, 5.0,
                       VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  VyrQelPartitionHexMesherADP& request = edition.Mesher();
  ASSERT_EQ(request.GlobalUnMesh(), S_OK);
  const std::vector<VyrQelTopRegion*> found = edition.Regions();
  ASSERT_EQ(found.size(), 1u);
  ASSERT_EQ(VyrTestHostEdition::Volumes(found[0]), 0);
  VyrQelArrayOfPtr regions;
  regions.Append(found[0]);

  VyrQelMsbMeshabilityMgr empty(found[0]->GetTopManager(), 0, 5.0);
  ASSERT_EQ(empty.GetNumberOfVolumes(), 0);
  FreeTechnique mesher(request.GetStudio(), host.Part(), &empty, request.GetTopology());
  EXPECT_EQ(mesher.MeshWithFreeTech(regions), S_OK);
  EXPECT_EQ(mesher._Counters[VyrQelPartitionHexMesherADP::VolumesMeshed], 1);
  const int tetrahedra = VyrTestHostEdition::Volumes(found[0]);
  EXPECT_GT(tetrahedra, 0);

  // Handed over again once meshed, the box is passed by: neither counted nor meshed a second time.
  EXPECT_EQ(mesher.MeshWithFreeTech(regions), S_OK);
  EXPECT_EQ(mesher._Counters[VyrQelPartitionHexMesherADP::VolumesMeshed], 1);
  EXPECT_EQ(VyrTestHostEdition::Volumes(found[0]), tetrahedra);
}

// The progress of the hexahedral volumes is the share of them that were meshed: a block whose
// technique fails does not move it on. The mesher borrows the part's topology but meshes through a
// studio of its own whose specs manager has no default specification, so both blocks fail before
// their meshing starts and the bar stays at 0.
TEST(PartitionHexFreeTechnique, AHexVolumeThatFailsDoesNotMoveTheProgressOn)
{
  VyrTestHostPart host(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1), "blocks", VyrHostCommand::Hex,
                       5.0, VyrHostShape::Hexahedra);
  VyrTestHostEdition edition(host);
  ASSERT_EQ(edition.Open(), S_OK) << host.ReportedKeys();
  VyrQelPartitionHexMesherADP& request = edition.Mesher();
  ASSERT_EQ(request.GlobalUnMesh(), S_OK);
  const std::vector<VyrQelTopRegion*> found = edition.Regions();
  ASSERT_EQ(found.size(), 2u);
  VyrQelMsbMeshabilityMgr manager(found[0]->GetTopManager(), 0, 5.0);
  ASSERT_EQ(manager.ComputeMeshability(0, 0), S_OK);
  VyrQelArrayOfPtr volumes;
  for (VyrQelTopRegion* region : found)
  {
    VyrQelMsbMeshableVol* technique = manager.GetActiveMeshTech(region);
    ASSERT_NE(technique, nullptr);
    ASSERT_TRUE(technique->IsStructured());
    volumes.Append(technique);
  }
  const VyrQelPHMSweepVolManager sweeps(volumes, 5.0, 0);
  ASSERT_TRUE(sweeps.IsValid());
  VyrTestStudio studio;
  auto* specs = new VyrQelStSpecsManager();
  specs->Initialize(studio.studio);
  specs->Release();  // the studio keeps it
  FreeTechnique mesher(studio.studio, host.Part(), &manager, request.GetTopology());

  std::vector<int> shown;
  VyrQelProgressManager::SetListener([&shown](VyrBaseUnknown*, const VyrUnicodeString&, int percent) {
    shown.push_back(percent);
    return true;
  });
  VyrQelArrayOfPtr meshedFree;
  const HRESULT result = mesher.MeshWithHexTech(volumes, &sweeps, 0, meshedFree);
  VyrQelProgressManager::SetListener(nullptr);
  EXPECT_TRUE(FAILED(result));
  EXPECT_EQ(mesher._Counters[VyrQelPartitionHexMesherADP::StructuredVolumesFailed], 2);
  EXPECT_EQ(mesher._Counters[VyrQelPartitionHexMesherADP::VolumesMeshed], 0);
  EXPECT_EQ(shown, (std::vector<int>{0, 0}));
}
