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
#include "VyrQelExtIStPartition2D.h"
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
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrTestConnector.h"
#include "VyrTestMeshPart.h"
#include "VyrTestStudio.h"

#include <algorithm>
#include <array>
#include <cmath>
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
  HRESULT GetTopologicalObjects(VyrIQelLocalSpecification*, int& count, VyrQelTopologicalObject**& linked) override
  {
    count = static_cast<int>(objects.size());
    linked = new VyrQelTopologicalObject*[objects.size() + 1]();
    std::copy(objects.begin(), objects.end(), linked);
    return S_OK;
  }
  HRESULT GetPartitions(VyrIQelLocalSpecification*, int& count, VyrIQelStPartition**& partitions) override
  {
    count = static_cast<int>(objects.size());
    partitions = new VyrIQelStPartition*[objects.size() + 1]();
    for (int i = 0; i < count; ++i)
    {
      VyrQelTopologicalObject* object = objects[static_cast<std::size_t>(i)];
      partitions[i] = object->GetTopManager()->GetPartitionFromTag(object->GetTag());
      if (!partitions[i])
        break;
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

// Two blocks side by side (or the body given), analysed, with a host specification of the technique
// on them.
struct PickedBlocks
{
  explicit PickedBlocks(const char* lateType,
                        VyrBody_var body = VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1))
      : grid(body),
        host("blocks"),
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
    // Saved, as a user's technique is, and as every test of this program declares the late types.
    VyrTestDeclareSavedSpecificationType(lateType);
    if (FAILED(VyrQelLocalSpecificationServices::Create(lateType, "VyrQelLocalSpecification", "Mesh", "technique",
                                                        host.part, made)))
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
  // A partition that is none of the blocks' must be emptied; no partition never is.
  VyrQelExtIStPartition2D* partition = blocks.studio.AddFacePartition(1);
  ASSERT_NE(partition, nullptr);
  EXPECT_TRUE(blocks.spec->MustEmptyPartition(partition));
  EXPECT_FALSE(blocks.spec->MustEmptyPartition(nullptr));
  EXPECT_EQ(blocks.spec->UpdateTopoVisualization(), S_OK);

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

namespace
{
// The domain of the region whose vertices all lie at height z.
VyrQelTopologicalObject* FlatDomainOf(VyrQelTopRegion* region, double z)
{
  for (int i = 0; i < region->GetNumberOfDomains(); ++i)
  {
    short orientation = 0;
    VyrQelTopDomain* domain = region->GetDomain(i, orientation);
    if (VyrTestDomainLiesAtHeight(domain, z))
      return domain;
  }
  return nullptr;
}

VyrQelMsbTechKind KindOf(VyrQelMsbMeshableVol* tech)
{
  return tech ? tech->GetKind() : VyrQelMsbTechKind::None;
}
}  // namespace

// The free technique on both blocks: the state is applied and active, no region keeps a hexahedral
// technique, a partition of the spec is always to be emptied, a redo applies
// the technique again, and removing the spec takes the techniques away.
TEST(TechniqueSpecsOnBlocks, BothBlocksTakeTheFreeTechniqueUntilTheSpecGoes)
{
  PickedBlocks blocks("VyrQelStudioPHMFreeTechSpec");
  ASSERT_NE(blocks.spec, nullptr);
  ASSERT_EQ(blocks.regions.size(), 2u);
  VyrQelStMeshState meshState = VyrQelStMeshToCompute;
  // Before any pick the analysis gave both blocks a structured technique: none of them is free.
  EXPECT_EQ(blocks.spec->ComputeMeshState(meshState), S_OK);
  EXPECT_EQ(meshState, VyrQelStMeshEmpty);
  blocks.Pick("ConnectorList", {blocks.regions[0], blocks.regions[1]});

  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  EXPECT_EQ(blocks.spec->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecMeshed);
  EXPECT_TRUE(SUCCEEDED(blocks.spec->UpdateMesh(nullptr)));
  EXPECT_EQ(blocks.spec->ComputeMeshState(meshState), S_OK);
  EXPECT_EQ(meshState, VyrQelStMeshMeshed);
  // A free region holds no hexahedral technique at all.
  for (VyrQelTopRegion* region : blocks.regions)
    EXPECT_EQ(blocks.manager.GetActiveMeshTech(region), nullptr);
  VyrQelExtIStPartition2D* partition = blocks.studio.AddFacePartition(1);
  ASSERT_NE(partition, nullptr);
  EXPECT_TRUE(blocks.spec->MustEmptyPartition(partition));
  EXPECT_FALSE(blocks.spec->MustEmptyPartition(nullptr));
  EXPECT_EQ(blocks.spec->UpdateTopoVisualization(), S_OK);
  EXPECT_EQ(blocks.spec->PostRedo(nullptr), E_UNEXPECTED);
  EXPECT_TRUE(SUCCEEDED(blocks.spec->PostRedo(blocks.studio.studio)));
  EXPECT_EQ(ReportedKeys(), "");

  EXPECT_EQ(blocks.spec->Remove(), S_OK);
  for (VyrQelTopRegion* region : blocks.regions)
    EXPECT_EQ(blocks.manager.GetUserMeshTech(region), nullptr);
}

// A sweep of the first block from its bottom to its top: the analysis builds it as the user's
// technique without swapping, the spec's mesh state follows the active sweep, and its partitions
// stay as they are; the picks reversed are the same sweep swapped, which the spec reports and, once
// asked, writes back in the user's picks.
TEST(TechniqueSpecsOnBlocks, ASweepFromBottomToTopIsTheBlocksTechnique)
{
  PickedBlocks blocks("VyrQelStudioPHMSweepTechSpec");
  auto* sweep = dynamic_cast<VyrEQelPHMSweepTechStSpec*>(blocks.spec);
  ASSERT_NE(sweep, nullptr);
  ASSERT_EQ(blocks.regions.size(), 2u);
  VyrQelTopRegion* region = blocks.regions[0];
  VyrQelTopologicalObject* bottom = FlatDomainOf(region, 0.0);
  VyrQelTopologicalObject* top = FlatDomainOf(region, 10.0);
  ASSERT_NE(bottom, nullptr);
  ASSERT_NE(top, nullptr);
  blocks.Pick("ConnectorList", {region});
  blocks.Pick("Source", {bottom});
  blocks.Pick("Target", {top});

  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  EXPECT_EQ(sweep->ComputeState(state), S_OK) << ReportedKeys();
  EXPECT_EQ(state, VyrQelStSpecValid);
  EXPECT_TRUE(SUCCEEDED(sweep->UpdateMesh(nullptr))) << ReportedKeys();
  EXPECT_EQ(KindOf(blocks.manager.GetUserMeshTech(region)), VyrQelMsbTechKind::Sweep);
  VyrQelStMeshState meshState = VyrQelStMeshToCompute;
  EXPECT_EQ(sweep->ComputeMeshState(meshState), S_OK);
  EXPECT_EQ(meshState, VyrQelStMeshMeshed);
  VyrQelExtIStPartition2D* partition = blocks.studio.AddFacePartition(1);
  ASSERT_NE(partition, nullptr);
  EXPECT_FALSE(sweep->MustEmptyPartition(partition));
  EXPECT_FALSE(sweep->MustEmptyPartition(nullptr));
  EXPECT_FALSE(sweep->ApplyPendingSwap());
  EXPECT_EQ(sweep->UpdateTopoVisualization(), S_OK);
  // Asked again, the active sweep is already the picked one: it becomes the user technique as it is.
  EXPECT_EQ(sweep->ComputeState(state), S_OK);
  EXPECT_EQ(state, VyrQelStSpecMeshed);
  EXPECT_EQ(ReportedKeys(), "");

  EXPECT_EQ(sweep->Remove(), S_OK);
  EXPECT_EQ(blocks.manager.GetUserMeshTech(region), nullptr);
}

// A sweep picked with only its source: completing it writes the sweep's target faces as the target.
TEST(TechniqueSpecsOnBlocks, ASweepPickedByItsSourceIsCompletedWithItsTarget)
{
  PickedBlocks blocks("VyrQelStudioPHMSweepTechSpec");
  auto* sweep = dynamic_cast<VyrEQelPHMSweepTechStSpec*>(blocks.spec);
  ASSERT_NE(sweep, nullptr);
  ASSERT_EQ(blocks.regions.size(), 2u);
  VyrQelTopRegion* region = blocks.regions[0];
  VyrQelTopologicalObject* bottom = FlatDomainOf(region, 0.0);
  ASSERT_NE(bottom, nullptr);
  blocks.Pick("ConnectorList", {region});
  blocks.Pick("Source", {bottom});

  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  EXPECT_EQ(sweep->ComputeState(state), E_FAIL);
  EXPECT_EQ(ReportedKeys(), "AssignSweepTechERR_0003 ");
  VyrQelErrorServices::ClearReportedErrors();

  EXPECT_EQ(sweep->CompleteFromSource(), S_OK) << ReportedKeys();
  VyrQelListOfPath targets;
  EXPECT_EQ(blocks.local->GetSupports("Target", targets), S_OK);
  EXPECT_EQ(targets.Size(), 1);
  EXPECT_EQ(KindOf(blocks.manager.GetUserMeshTech(region)), VyrQelMsbTechKind::Sweep);
  EXPECT_EQ(ReportedKeys(), "");
}

// What a sweep spec refuses on the blocks, and the error each refusal reports: a pick of both blocks,
// a missing source or target, and a target beside the source, which no sweep joins.
TEST(TechniqueSpecsOnBlocks, ASweepThatCannotBeBuiltIsRefusedWithItsReason)
{
  enum Faces { None, Bottom, Top, Side };
  struct Case
  {
    const char* name;
    bool bothBlocks;
    Faces source;
    Faces target;
    const char* keys;
  };
  const Case cases[] = {
      {"both blocks", true, Bottom, Top, "AssignSweepTechERR_0001 "},
      {"no source", false, None, Top, "AssignSweepTechERR_0002 "},
      {"no target", false, Bottom, None, "AssignSweepTechERR_0003 "},
      {"target beside the source", false, Bottom, Side, "AssignSweepTechERR_0004 "},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    PickedBlocks blocks("VyrQelStudioPHMSweepTechSpec");
    auto* sweep = dynamic_cast<VyrEQelPHMSweepTechStSpec*>(blocks.spec);
    ASSERT_NE(sweep, nullptr);
    ASSERT_EQ(blocks.regions.size(), 2u);
    VyrQelTopRegion* region = blocks.regions[0];
    VyrQelTopologicalObject* side = nullptr;
    for (VyrQelTopologicalObject* domain : blocks.Domains(region))
      if (domain != FlatDomainOf(region, 0.0) && domain != FlatDomainOf(region, 10.0))
        side = domain;
    ASSERT_NE(side, nullptr);
    VyrQelTopologicalObject* const faces[] = {nullptr, FlatDomainOf(region, 0.0), FlatDomainOf(region, 10.0),
                                              side};
    if (c.bothBlocks)
      blocks.Pick("ConnectorList", {blocks.regions[0], blocks.regions[1]});
    else
      blocks.Pick("ConnectorList", {region});
    if (c.source != None)
      blocks.Pick("Source", {faces[c.source]});
    if (c.target != None)
      blocks.Pick("Target", {faces[c.target]});

    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    EXPECT_TRUE(FAILED(sweep->ComputeState(state)));
    EXPECT_EQ(state, VyrQelStSpecInvalid);
    EXPECT_EQ(ReportedKeys(), c.keys);
    EXPECT_EQ(blocks.manager.GetUserMeshTech(region), nullptr);
    VyrQelStMeshState meshState = VyrQelStMeshToCompute;
    if (!c.bothBlocks)
    {
      EXPECT_EQ(sweep->ComputeMeshState(meshState), S_OK);
      EXPECT_EQ(meshState, VyrQelStMeshEmpty);
    }
  }
}

// A target that mixes the face against the other block with a free face makes the analysis swap the
// ends before it finds that no sweep joins them: the failed build leaves the user's picks as they are
// and reports no swap.
TEST(TechniqueSpecsOnBlocks, ASweepThatFailsAfterASwapKeepsThePicks)
{
  PickedBlocks blocks("VyrQelStudioPHMSweepTechSpec");
  auto* sweep = dynamic_cast<VyrEQelPHMSweepTechStSpec*>(blocks.spec);
  ASSERT_NE(sweep, nullptr);
  ASSERT_EQ(blocks.regions.size(), 2u);
  VyrQelTopRegion* region = blocks.regions[0];
  VyrQelTopologicalObject* bottom = FlatDomainOf(region, 0.0);
  VyrQelTopologicalObject* top = FlatDomainOf(region, 10.0);
  VyrQelTopologicalObject* between = nullptr;
  for (VyrQelTopologicalObject* domain : blocks.Domains(region))
    if (static_cast<VyrQelTopDomain*>(domain)->IsShared())
      between = domain;
  ASSERT_NE(bottom, nullptr);
  ASSERT_NE(top, nullptr);
  ASSERT_NE(between, nullptr);
  blocks.Pick("ConnectorList", {region});
  blocks.Pick("Source", {bottom});
  blocks.Pick("Target", {between, top});

  EXPECT_TRUE(FAILED(sweep->UpdateMesh(nullptr)));
  EXPECT_EQ(ReportedKeys(), "");
  VyrQelTopRegion* read = nullptr;
  VyrQelListOfTopologicalObject sources;
  VyrQelListOfTopologicalObject targets;
  ASSERT_EQ(sweep->GetRegionSourceTarget(read, sources, targets), S_OK);
  ASSERT_EQ(sources.Size(), 1);
  EXPECT_EQ(sources.GetFastAt(0), bottom);
  EXPECT_EQ(targets.Size(), 2);
  EXPECT_EQ(blocks.manager.GetUserMeshTech(region), nullptr);
}

// A sweep completed from a source that no sweep starts from reports that it cannot be built.
TEST(TechniqueSpecsOnBlocks, ASweepFromTwoFacesThatMeetCannotBeCompleted)
{
  PickedBlocks blocks("VyrQelStudioPHMSweepTechSpec");
  auto* sweep = dynamic_cast<VyrEQelPHMSweepTechStSpec*>(blocks.spec);
  ASSERT_NE(sweep, nullptr);
  ASSERT_EQ(blocks.regions.size(), 2u);
  VyrQelTopRegion* region = blocks.regions[0];
  std::vector<VyrQelTopologicalObject*> picked = {FlatDomainOf(region, 0.0)};
  for (VyrQelTopologicalObject* domain : blocks.Domains(region))
    if (picked.size() < 2 && domain != picked[0] && domain != FlatDomainOf(region, 10.0))
      picked.push_back(domain);
  ASSERT_EQ(picked.size(), 2u);
  blocks.Pick("ConnectorList", {region});
  blocks.Pick("Source", picked);

  EXPECT_TRUE(FAILED(sweep->CompleteFromSource()));
  EXPECT_EQ(ReportedKeys(), "AssignSweepTechERR_0007 ");
  VyrQelListOfPath targets;
  blocks.local->GetSupports("Target", targets);
  EXPECT_EQ(targets.Size(), 0);
}

// A sweep spec created on a cylinder with nothing picked: its first load writes the source and
// target of the sweep that the analysis chose. (Writing them loads the spec again, which reads the
// side partitions: this topology has no studio behind it, so that read fails and is not checked.)
TEST(TechniqueSpecsOnBlocks, TheFirstLoadOfAnEmptySweepTakesTheActiveSweep)
{
  PickedBlocks blocks("VyrQelStudioPHMSweepTechSpec", VyrBodyBuilder::Cylinder(5.0, 20.0));
  auto* sweep = dynamic_cast<VyrEQelPHMSweepTechStSpec*>(blocks.spec);
  ASSERT_NE(sweep, nullptr);
  ASSERT_EQ(blocks.regions.size(), 1u);
  ASSERT_EQ(KindOf(blocks.manager.GetActiveMeshTech(blocks.regions[0])), VyrQelMsbTechKind::Sweep);
  blocks.Pick("ConnectorList", {blocks.regions[0]});

  EXPECT_EQ(sweep->LoadAttributes(nullptr), E_INVALIDARG);
  (void)sweep->LoadAttributes(blocks.local);
  VyrQelListOfPath sources;
  VyrQelListOfPath targets;
  blocks.local->GetSupports("Source", sources);
  blocks.local->GetSupports("Target", targets);
  EXPECT_EQ(sources.Size(), 1);
  EXPECT_EQ(targets.Size(), 1);
}

namespace
{
// A block with two blocks standing on its top: the block's top is two faces, each shared with
// another block, so a sweep that ends there must start there.
VyrBody_var BlockUnderTwoBlocks()
{
  using Corners = std::array<std::array<double, 3>, 2>;
  return VyrBodyBuilder::Boxes({Corners{{{0, 0, 0}, {20, 10, 10}}}, Corners{{{0, 0, 10}, {10, 10, 20}}},
                                Corners{{{10, 0, 10}, {20, 10, 20}}}});
}

// The region that reaches down to z = 0, and its domains at heights 0 and 10.
struct LowerBlock
{
  explicit LowerBlock(const PickedBlocks& blocks)
  {
    for (VyrQelTopRegion* candidate : blocks.regions)
      if (FlatDomainOf(candidate, 0.0))
        region = candidate;
    if (!region)
      return;
    for (VyrQelTopologicalObject* domain : blocks.Domains(region))
      if (VyrTestDomainLiesAtHeight(static_cast<VyrQelTopDomain*>(domain), 0.0))
        bottom.push_back(domain);
      else if (VyrTestDomainLiesAtHeight(static_cast<VyrQelTopDomain*>(domain), 10.0))
        top.push_back(domain);
  }
  VyrQelTopRegion* region = nullptr;
  std::vector<VyrQelTopologicalObject*> bottom;
  std::vector<VyrQelTopologicalObject*> top;
};

// The objects that the paths of an attribute of the host specification end on, as the spec
// wrote them.
std::vector<VyrQelTopologicalObject*> Written(const PickedBlocks& blocks, const char* attribute)
{
  VyrQelListOfPath paths;
  blocks.local->GetSupports(attribute, paths);
  std::vector<VyrQelTopologicalObject*> written;
  for (VyrQelPath* path : paths)
    written.push_back(dynamic_cast<VyrQelTopologicalObject*>(path->GetLastObject()));
  std::sort(written.begin(), written.end(), [](auto* a, auto* b) { return a->GetTag() < b->GetTag(); });
  return written;
}

std::vector<VyrQelTopologicalObject*> ByTag(std::vector<VyrQelTopologicalObject*> objects)
{
  std::sort(objects.begin(), objects.end(), [](auto* a, auto* b) { return a->GetTag() < b->GetTag(); });
  return objects;
}
}  // namespace

// A sweep picked from the lower block's bottom to its two top faces: the analysis only sweeps from
// the faces shared with two blocks, so it swaps the ends. Computing the state leaves it not applied,
// reports the swap and keeps it pending until the spec is asked to write it back into the user's
// picks; a later computation leaves it pending. Updating the mesh with the picks as the user gave
// them applies the sweep and writes the swap back at once.
TEST(TechniqueSpecsOnBlocks, ASweepThatTheAnalysisSwapsIsWrittenBackSwapped)
{
  for (const bool throughUpdate : {false, true})
  {
    SCOPED_TRACE(throughUpdate ? "update of the mesh" : "computed state");
    PickedBlocks blocks("VyrQelStudioPHMSweepTechSpec", BlockUnderTwoBlocks());
    auto* sweep = dynamic_cast<VyrEQelPHMSweepTechStSpec*>(blocks.spec);
    ASSERT_NE(sweep, nullptr);
    ASSERT_EQ(blocks.regions.size(), 3u);
    const LowerBlock lower(blocks);
    ASSERT_NE(lower.region, nullptr);
    ASSERT_EQ(lower.bottom.size(), 1u);
    ASSERT_EQ(lower.top.size(), 2u);
    blocks.Pick("ConnectorList", {lower.region});
    blocks.Pick("Source", lower.bottom);
    blocks.Pick("Target", lower.top);

    if (throughUpdate)
    {
      EXPECT_TRUE(SUCCEEDED(sweep->UpdateMesh(nullptr))) << ReportedKeys();
      EXPECT_EQ(ReportedKeys(), "AssignSweepTechERR_0009 ");
      EXPECT_EQ(KindOf(blocks.manager.GetUserMeshTech(lower.region)), VyrQelMsbTechKind::Sweep);
      EXPECT_FALSE(sweep->ApplyPendingSwap());
    }
    else
    {
      VyrQelStSpecState state = VyrQelStSpecUndetermined;
      EXPECT_EQ(sweep->ComputeState(state), S_OK) << ReportedKeys();
      EXPECT_EQ(state, VyrQelStSpecInvalid);
      EXPECT_EQ(ReportedKeys(), "AssignSweepTechERR_0009 ");
      VyrQelErrorServices::ClearReportedErrors();
      EXPECT_EQ(sweep->ComputeState(state), S_OK);
      EXPECT_TRUE(sweep->ApplyPendingSwap());
    }
    EXPECT_EQ(Written(blocks, "Source"), ByTag(lower.top));
    EXPECT_EQ(Written(blocks, "Target"), lower.bottom);
  }
}

// The same block completed from its bottom alone: the side opposite it is the two shared faces, so
// the sweep runs the other way. Both picks are rewritten from the sweep, and the swap is reported
// as a failure of the completion.
TEST(TechniqueSpecsOnBlocks, ASweepCompletedFromItsTargetRewritesBothPicks)
{
  PickedBlocks blocks("VyrQelStudioPHMSweepTechSpec", BlockUnderTwoBlocks());
  auto* sweep = dynamic_cast<VyrEQelPHMSweepTechStSpec*>(blocks.spec);
  ASSERT_NE(sweep, nullptr);
  ASSERT_EQ(blocks.regions.size(), 3u);
  const LowerBlock lower(blocks);
  ASSERT_NE(lower.region, nullptr);
  ASSERT_EQ(lower.top.size(), 2u);
  blocks.Pick("ConnectorList", {lower.region});
  blocks.Pick("Source", lower.bottom);

  EXPECT_EQ(sweep->CompleteFromSource(), E_FAIL);
  EXPECT_EQ(ReportedKeys(), "AssignSweepTechERR_0008 ");
  EXPECT_EQ(Written(blocks, "Source"), ByTag(lower.top));
  EXPECT_EQ(Written(blocks, "Target"), lower.bottom);
  EXPECT_EQ(KindOf(blocks.manager.GetUserMeshTech(lower.region)), VyrQelMsbTechKind::Sweep);
}

// A structured technique on a ball, which no block fits: the computation reports it and
// leaves the state as it was, and updating the mesh fails to apply it and says so.
TEST(TechniqueSpecsOnBlocks, AStructuredTechniqueThatFitsNoRegionIsReported)
{
  PickedBlocks blocks("VyrQelStudioPHMStructureTechSpec", VyrBodyBuilder::Sphere(10.0));
  ASSERT_NE(blocks.spec, nullptr);
  ASSERT_EQ(blocks.regions.size(), 1u);
  blocks.Pick("ConnectorList", {blocks.regions[0]});

  VyrQelStSpecState state = VyrQelStSpecUndetermined;
  EXPECT_EQ(blocks.spec->ComputeState(state), E_FAIL);
  EXPECT_EQ(state, VyrQelStSpecUndetermined);
  EXPECT_EQ(ReportedKeys(), "AssignStructureTechERR_0002 ");
  VyrQelErrorServices::ClearReportedErrors();

  EXPECT_TRUE(FAILED(blocks.spec->UpdateMesh(nullptr)));
  EXPECT_EQ(ReportedKeys(), "AssignStructureTechERR_0002 ");
  VyrQelStMeshState meshState = VyrQelStMeshToCompute;
  EXPECT_EQ(blocks.spec->ComputeMeshState(meshState), S_OK);
  EXPECT_EQ(meshState, VyrQelStMeshEmpty);
}


// A structured technique on a tetrahedron whose base is cut in two by the two tetrahedra below it,
// and on one of those: the upper one fits no block, the lower one does. Updating the mesh applies the
// technique to the lower one alone and reports that only some regions are structured; the mesh
// state says the same.
TEST(TechniqueSpecsOnBlocks, AStructuredTechniqueThatFitsSomeRegionsIsReported)
{
  using Corners = std::array<std::array<double, 3>, 4>;
  const std::array<double, 3> a{0, 0, 0}, b{20, 0, 0}, c{10, 17, 0}, middle{5, 8.5, 0};
  const std::array<double, 3> apex{10, 6, 16}, below{8, 7, -12};
  PickedBlocks blocks("VyrQelStudioPHMStructureTechSpec",
                      VyrBodyBuilder::Tetrahedra({Corners{{a, b, c, apex}}, Corners{{a, b, middle, below}},
                                                  Corners{{middle, b, c, below}}}));
  ASSERT_NE(blocks.spec, nullptr);
  ASSERT_EQ(blocks.regions.size(), 3u);
  // The upper tetrahedron is the one of five faces.
  VyrQelTopRegion* cut = nullptr;
  VyrQelTopRegion* under = nullptr;
  for (VyrQelTopRegion* region : blocks.regions)
    if (region->GetNumberOfDomains() == 5)
      cut = region;
    else
      under = region;
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(under, nullptr);
  blocks.Pick("ConnectorList", {cut, under});

  EXPECT_EQ(blocks.spec->UpdateMesh(nullptr), E_FAIL);
  EXPECT_EQ(ReportedKeys(), "AssignStructureTechERR_0003 ");
  EXPECT_EQ(blocks.manager.GetUserMeshTech(cut), nullptr);
  EXPECT_NE(blocks.manager.GetUserMeshTech(under), nullptr);
  VyrQelStMeshState meshState = VyrQelStMeshToCompute;
  EXPECT_EQ(blocks.spec->ComputeMeshState(meshState), S_OK);
  EXPECT_EQ(meshState, VyrQelStMeshIncomplete);
}

// Without a meshability analysis behind the topology no technique can be applied: each spec refuses
// its computation (the free and the structured ones leave the state not applied, the sweep leaves it
// as it was) and a redo.
TEST(TechniqueSpecsOnBlocks, WithoutAnAnalysisNoTechniqueIsApplied)
{
  struct Case
  {
    const char* lateType;
    VyrQelStSpecState state;
  };
  const Case cases[] = {{"VyrQelStudioPHMFreeTechSpec", VyrQelStSpecInvalid},
                        {"VyrQelStudioPHMStructureTechSpec", VyrQelStSpecInvalid},
                        {"VyrQelStudioPHMSweepTechSpec", VyrQelStSpecUndetermined}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.lateType);
    PickedBlocks blocks(c.lateType);
    ASSERT_NE(blocks.spec, nullptr);
    ASSERT_EQ(blocks.regions.size(), 2u);
    VyrQelTopRegion* region = blocks.regions[0];
    blocks.Pick("ConnectorList", {region});
    blocks.Pick("Source", {FlatDomainOf(region, 0.0)});
    blocks.Pick("Target", {FlatDomainOf(region, 10.0)});
    blocks.grid.Manager().SetMeshabilityMgr(nullptr);

    VyrQelStSpecState state = VyrQelStSpecUndetermined;
    EXPECT_EQ(blocks.spec->ComputeState(state), E_FAIL);
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(blocks.spec->PostRedo(blocks.studio.studio), E_FAIL);
    EXPECT_EQ(blocks.manager.GetUserMeshTech(region), nullptr);
    EXPECT_EQ(ReportedKeys(), "");
  }
}
