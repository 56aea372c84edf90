// The user technique specifications on a partitioned block: the picked bodies and faces resolve to
// regions and domains through their links, and the meshability analysis takes the technique.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrEQelPHMStructureTechStSpec.h"
#include "VyrEQelPHMSweepTechStSpec.h"
#include "VyrError.h"
#include "VyrFillDictionary.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStSpec.h"
#include "VyrObject.h"
#include "VyrQelErrorServices.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelLocalSpecificationServices.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelPartitionHexMesherADP.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopRegion.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// A pick of the host: the topological objects it stands for.
class VyrEQelTestTechPick : public VyrIQelGeometryLink
{
  VYR_DECLARE_CLASS(VyrEQelTestTechPick)

public:
  std::vector<VyrQelTopologicalObject*> objects;

  HRESULT GetLinkedCells(int& count, VyrCell**& cells, VyrQelPath**& paths) override
  {
    count = 0;
    cells = nullptr;
    paths = nullptr;
    return E_FAIL;
  }
  HRESULT GetLinkedObjects(VyrIQelLocalSpecification*, int& count, VyrBaseUnknown**& linked) override
  {
    count = static_cast<int>(objects.size());
    linked = new VyrBaseUnknown*[objects.size() + 1]();
    for (int i = 0; i < count; ++i)
    {
      linked[i] = objects[static_cast<std::size_t>(i)];
      linked[i]->AddRef();
    }
    return S_OK;
  }
};

VYR_DEFINE_EXTENSION(VyrEQelTestTechPick, VyrIQelGeometryLink, "VyrTestTechPick");
VYR_REGISTER_BOA(VyrIQelGeometryLink, VyrEQelTestTechPick);

namespace
{
std::string ReportedKeys()
{
  std::string keys;
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    keys += error->GetKey() + " ";
  return keys;
}

// Two blocks side by side, analysed, with a host specification of the technique on them.
struct PickedBlocks
{
  explicit PickedBlocks(const char* lateType)
      : grid(VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1)), host("blocks"),
        manager(&grid.Manager(), 0, 2.5)
  {
    if (FAILED(grid.built))
      return;
    grid.Manager().SetMeshabilityMgr(&manager);
    if (FAILED(manager.ComputeMeshability(1, 0)))
      return;
    for (VyrQelTopRegion* region = grid.Region(); region; region = region->GetNext())
      if (region->IsActive())
        regions.push_back(region);
    VyrIQelLocalSpecification* made = nullptr;
    if (FAILED(VyrQelLocalSpecificationServices::Create(lateType, "VyrQelLocalSpecification_Memory", "Mesh",
                                                        "technique", host.part, made)))
      return;
    local.Attach(made);
    VyrIQelStSpec_var found;
    found.CastTo(made, IID_VyrIQelStSpec);
    spec = found ? dynamic_cast<VyrQelPHMMeshTechStSpec*>(found->GetImpl()) : nullptr;
    if (spec)
      spec->SetStudio(studio.studio);
    VyrQelErrorServices::ClearReportedErrors();
  }
  ~PickedBlocks()
  {
    if (spec)
      spec->SetStudio(nullptr);
    for (VyrObject* pick : picks)
      pick->Release();
    grid.Manager().SetMeshabilityMgr(nullptr);
    VyrQelErrorServices::ClearReportedErrors();
  }
  PickedBlocks(const PickedBlocks&) = delete;
  PickedBlocks& operator=(const PickedBlocks&) = delete;

  // Writes the attribute as one pick standing for the objects.
  void Pick(const char* name, std::vector<VyrQelTopologicalObject*> objects)
  {
    auto* pick = new VyrObject("VyrTestTechPick");
    picks.push_back(pick);
    VyrIQelGeometryLink_var link(pick);
    if (auto* impl = link ? dynamic_cast<VyrEQelTestTechPick*>(link->GetImpl()) : nullptr)
      impl->objects = std::move(objects);
    VyrQelPath* path = nullptr;
    if (FAILED(VyrQelPathFactory::BuildFromObject(pick, path)) || !path)
      return;
    VyrQelListOfPath paths;
    paths.Append(path);
    path->Release();
    local->AddSupports(name, paths);
  }

  // The domains of the region that face the +x or -x end.
  std::vector<VyrQelTopologicalObject*> Domains(VyrQelTopRegion* region) const
  {
    std::vector<VyrQelTopologicalObject*> domains;
    for (int i = 0; i < region->GetNumberOfDomains(); ++i)
    {
      short orientation = 0;
      domains.push_back(region->GetDomain(i, orientation));
    }
    return domains;
  }

  VyrTestRegionTopology grid;
  VyrTestMeshPart host;
  VyrQelMsbMeshabilityMgr manager;
  VyrTestStudio studio;
  std::vector<VyrQelTopRegion*> regions;
  std::vector<VyrObject*> picks;
  VyrIQelLocalSpecification_var local;
  VyrQelPHMMeshTechStSpec* spec = nullptr;
};
}  // namespace

TEST(TechniqueSpecsOnBlocks, BothBlocksTakeTheStructuredTechnique)
{
  PickedBlocks blocks("VyrQelStudioPHMStructureTechSpec");
  ASSERT_NE(blocks.spec, nullptr);
  ASSERT_EQ(blocks.regions.size(), 2u);
  blocks.Pick("ConnectorList", {blocks.regions[0], blocks.regions[1]});

  VyrQelListOfTopologicalObject read;
  ASSERT_EQ(blocks.spec->GetRegions(read), S_OK);
  EXPECT_EQ(read.Size(), 2);

  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  EXPECT_EQ(blocks.spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecValid);
  EXPECT_EQ(blocks.spec->UpdateMesh(nullptr), S_OK) << ReportedKeys();
  VyrQelStMeshState meshState = VyrQelStMeshToCompute;
  EXPECT_EQ(blocks.spec->ComputeMeshState(meshState), S_OK);
  EXPECT_EQ(meshState, VyrQelStMeshMeshed);
  for (VyrQelTopRegion* region : blocks.regions)
    EXPECT_NE(blocks.manager.GetUserMeshTech(region), nullptr);
  EXPECT_EQ(ReportedKeys(), "");

  EXPECT_EQ(blocks.spec->Remove(), S_OK);
  for (VyrQelTopRegion* region : blocks.regions)
    EXPECT_EQ(blocks.manager.GetUserMeshTech(region), nullptr);
}

namespace
{
// The mesher on the blocks' studio, with its replay query in reach.
struct ReplayMesher : VyrQelPartitionHexMesherADP
{
  explicit ReplayMesher(VyrIQelStudio* studio) { _studio = studio; }
  ~ReplayMesher() override { _studio = nullptr; }
  using VyrQelPartitionHexMesherADP::GetRegionsWithUserTech;
};
}  // namespace

TEST(TechniqueSpecsOnBlocks, TheReplayKeepsTheRegionsThatAUserTechniqueNames)
{
  PickedBlocks blocks("VyrQelStudioPHMStructureTechSpec");
  ASSERT_NE(blocks.spec, nullptr);
  ASSERT_EQ(blocks.regions.size(), 2u);
  blocks.Pick("ConnectorList", {blocks.regions[0], blocks.regions[1]});
  VyrIQelStSpec_var registered;
  registered.CastTo(blocks.local, IID_VyrIQelStSpec);
  ASSERT_TRUE(registered);
  auto* specs = new VyrQelStSpecsManager();
  ASSERT_EQ(specs->Initialize(blocks.studio.studio), S_OK);
  specs->Release();  // the studio keeps it
  ASSERT_EQ(specs->AppendSpec(registered), S_OK);

  // The meshability manager keeps user techniques by region: those are what the replay must name.
  ReplayMesher mesher(blocks.studio.studio);
  VyrQelHashPTab named(8, 8);
  EXPECT_EQ(mesher.GetRegionsWithUserTech(named), S_OK);
  EXPECT_EQ(named.Size(), 2);
  for (VyrQelTopRegion* region : blocks.regions)
    EXPECT_TRUE(named.IsIn(region));
  specs->UnAppendSpec(registered);
}

TEST(TechniqueSpecsOnBlocks, APickOfFacesWhereABodyIsAskedIsRefused)
{
  PickedBlocks blocks("VyrQelStudioPHMStructureTechSpec");
  ASSERT_NE(blocks.spec, nullptr);
  ASSERT_EQ(blocks.regions.size(), 2u);
  blocks.Pick("ConnectorList", blocks.Domains(blocks.regions[0]));
  VyrQelListOfTopologicalObject read;
  EXPECT_EQ(blocks.spec->GetRegions(read), E_FAIL);
  EXPECT_EQ(read.Size(), 0);
}

TEST(TechniqueSpecsOnBlocks, ASweepOfSeveralSourcesAndSeveralTargetsIsRefused)
{
  PickedBlocks blocks("VyrQelStudioPHMSweepTechSpec");
  auto* sweep = dynamic_cast<VyrEQelPHMSweepTechStSpec*>(blocks.spec);
  ASSERT_NE(sweep, nullptr);
  ASSERT_EQ(blocks.regions.size(), 2u);
  const std::vector<VyrQelTopologicalObject*> domains = blocks.Domains(blocks.regions[0]);
  ASSERT_GE(domains.size(), 4u);
  blocks.Pick("ConnectorList", {blocks.regions[0]});
  blocks.Pick("Source", {domains[0], domains[1]});
  blocks.Pick("Target", {domains[2], domains[3]});

  VyrQelTopRegion* region = nullptr;
  VyrQelListOfTopologicalObject sources;
  VyrQelListOfTopologicalObject targets;
  ASSERT_EQ(sweep->GetRegionSourceTarget(region, sources, targets), S_OK);
  EXPECT_EQ(region, blocks.regions[0]);
  EXPECT_EQ(sources.Size(), 2);
  EXPECT_EQ(targets.Size(), 2);

  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  EXPECT_EQ(sweep->ComputeState(state), E_FAIL);
  EXPECT_EQ(state, VyrQelStSpecInvalid);
  EXPECT_EQ(ReportedKeys(), "AssignSweepTechERR_0005 ");
}
