// The meshability manager as its callers see it: the neutral answers before anything is computed,
// the computation on a topology of blocks, and the tags kept on the mesh part.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrTestHandPart.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(MeshabilityMgr, BeforeAnyComputationEveryAnswerIsNeutral)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbMeshabilityMgr manager(&box.Manager(), 0, 1.0);
  VyrQelTopEdge* edge = box.Edges().front();
  VyrQelTopDomain* domain = box.Domains().front();
  VyrQelListOfTopologicalObject list;
  VyrRawCollint tags;

  EXPECT_EQ(manager.GetNumberOfVolumes(), 0);
  EXPECT_EQ(manager.GetActiveMeshTech(box.Region()), nullptr);
  EXPECT_EQ(manager.BoundsIncompatibleInterface(edge), 0);
  EXPECT_EQ(manager.IsActiveSourceEdge(edge, 0), 0);
  EXPECT_EQ(manager.HasUnmeshableRegion(), 0);
  unsigned char lateral = 9, target = 9, mapped = 9, midpoint = 9, free = 9;
  EXPECT_EQ(manager.ConsistentSurfaceMesh(domain, 0, lateral, target, mapped), 1);
  int sides = 0;
  EXPECT_EQ(manager.GetMeshPattern(domain, lateral, free, mapped, midpoint, sides), S_FALSE);
  EXPECT_EQ(manager.GetCycLateralSrcDomains(), nullptr);
  EXPECT_EQ(manager.GetMeshabilityAttributes(tags), E_UNEXPECTED);
  EXPECT_EQ(manager.GetInterfaceTags(tags), E_UNEXPECTED);
  EXPECT_EQ(manager.UpdateMeshabilityFromTags(VyrRawCollint{1, 0, 0}), E_UNEXPECTED);
  EXPECT_EQ(manager.SetInterfacesFromTags(VyrRawCollint{1, 2, 3}), S_OK);
  EXPECT_EQ(manager.ApplyUserTechniques(), E_UNEXPECTED);
  EXPECT_EQ(manager.ApplyFreeUserTech(list), E_UNEXPECTED);
  EXPECT_EQ(manager.GetSwpSrcTgtDomains(list, list), E_UNEXPECTED);
  EXPECT_EQ(manager.GetNonHexDomains(list), E_UNEXPECTED);
  VyrQelArrayOfPtr techniques;
  VyrQelArrayOfPtr freeRegions;
  int demoted = 7;
  EXPECT_EQ(manager.GetMeshableVolSortedByMeshing(techniques, freeRegions, list, 1, demoted), E_UNEXPECTED);
  manager.GetEdgesBoundIncompatibleInterfaces(list);
  EXPECT_TRUE(list.IsEmpty());
  manager.PrintData();
}

TEST(MeshabilityMgr, AComputationNeedsATopology)
{
  VyrQelMsbMeshabilityMgr detached(static_cast<VyrQelTopManager*>(nullptr), 0, 1.0);
  EXPECT_EQ(detached.ComputeMeshability(1, 0), E_UNEXPECTED);
  EXPECT_EQ(detached.GetEngine(), nullptr);
  EXPECT_EQ(detached.BuildTopology(nullptr), E_UNEXPECTED);  // made on no body

  const VyrBody_var body = VyrBodyBuilder::Box(1.0, 1.0, 1.0);
  VyrQelMsbMeshabilityMgr onBody(body.Get(), 0);
  EXPECT_EQ(onBody.GetTargetMeshSize(), -1.0);
  EXPECT_EQ(onBody.BuildTopology(nullptr), E_INVALIDARG);
}

// Each block is recorded once; whatever technique each gets, the computation stands, and the flags
// follow it.
TEST(MeshabilityMgr, EveryBlockOfAGridIsRecordedOnce)
{
  VyrTestRegionTopology grid{VyrBodyBuilder::BlockGrid(20.0, 20.0, 10.0, 2, 2, 1)};
  ASSERT_EQ(grid.built, S_OK);
  VyrQelMsbMeshabilityMgr manager(&grid.Manager(), 0, 2.0);
  EXPECT_EQ(manager.ComputeMeshability(1, 0), S_OK);
  EXPECT_EQ(manager.GetNumberOfVolumes(), 4);
  EXPECT_EQ(manager.ComputedWithResepectTopology(), 1);
  EXPECT_EQ(manager.MeshabilityTagsUpToDate(), 0);  // no mesh part: nothing kept

  // A second computation starts again from an empty engine.
  unsigned char fromTags = 9;
  EXPECT_EQ(manager.ComputeMeshabilityFromAttributes(fromTags, 0), S_OK);
  EXPECT_EQ(fromTags, 0);
  EXPECT_EQ(manager.GetNumberOfVolumes(), 4);
  EXPECT_EQ(manager.ComputedWithResepectTopology(), 0);
}

TEST(MeshabilityMgr, TheTagsOfABoxAreReadBackByAFreshManager)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrTestHandPart part;
  VyrQelMsbMeshabilityMgr first(&box.Manager(), 0, 2.0);
  first.SetMeshPart(part.part);
  ASSERT_EQ(first.ComputeMeshability(1, 1), S_OK);
  EXPECT_EQ(first.MeshabilityTagsUpToDate(), 1);
  ASSERT_NE(first.GetActiveMeshTech(box.Region()), nullptr);
  EXPECT_TRUE(first.GetActiveMeshTech(box.Region())->IsMapped());
  VyrRawCollint written;
  ASSERT_EQ(first.GetMeshabilityAttributes(written), S_OK);

  VyrQelMsbMeshabilityMgr second(&box.Manager(), 0, 2.0);
  second.SetMeshPart(part.part);
  unsigned char fromTags = 0;
  ASSERT_EQ(second.ComputeMeshabilityFromAttributes(fromTags, 1), S_OK);
  EXPECT_EQ(fromTags, 1);
  VyrRawCollint read;
  ASSERT_EQ(second.GetMeshabilityAttributes(read), S_OK);
  ASSERT_EQ(read.Size(), written.Size());
  for (int i = 1; i <= read.Size(); ++i)
    EXPECT_EQ(read[i], written[i]) << i;
}

// A version the reader does not know is recomputed and written again as 2.
TEST(MeshabilityMgr, TagsOfAnUnknownVersionAreComputedAgain)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrTestHandPart part;
  ASSERT_EQ(part.part->SetParameter("Mesh", "MeshabilityVersion", 3), S_OK);
  ASSERT_EQ(part.part->SetParameter("Mesh", "MeshabilityTags", std::vector<int>{1, 0, 0}), S_OK);
  VyrQelMsbMeshabilityMgr manager(&box.Manager(), 0, 2.0);
  manager.SetMeshPart(part.part);
  unsigned char fromTags = 1;
  EXPECT_EQ(manager.ComputeMeshabilityFromAttributes(fromTags, 1), S_OK);
  EXPECT_EQ(fromTags, 0);
  int version = 0;
  EXPECT_EQ(part.part->GetParameter("Mesh", "MeshabilityVersion", version), S_OK);
  EXPECT_EQ(version, 2);
}
