// The meshability manager as its callers see it: the neutral answers before anything is computed,
// the computation on a topology of blocks, the tags kept on the mesh part, and the queries on a
// stack of sweeps standing on a block.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelExtIStPartition3D.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbInterface.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshabilityMgr.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbServices.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPath.h"
#include "VyrQelPathFactory.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopologyMemento.h"
#include "VyrTestHandPart.h"
#include "VyrTestPartitionsByTag.h"
#include "VyrTestStudio.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <cmath>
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
  VyrQelListOfTopologicalObject corners;
  corners.Append(edge);
  VyrQelMsbSweepVol* sweep = nullptr;
  manager.GetLateralCorners(domain, corners, sweep);
  EXPECT_TRUE(corners.IsEmpty());  // emptied even with nothing to say
  VyrQelStListOfObjects faces;
  VyrQelListOfFEEntities entities;
  EXPECT_EQ(manager.GetActiveSourceStFacesAndDepndVols(nullptr, faces, list), E_INVALIDARG);
  EXPECT_EQ(manager.GetActiveSourceStFacesAndDepndVols(box.Region(), faces, list), E_UNEXPECTED);
  EXPECT_EQ(manager.GetActiveSourceFEFacesAndDepndVols(box.Region(), entities, list), E_UNEXPECTED);
  EXPECT_EQ(manager.GetFEFaces(list, entities), E_UNEXPECTED);  // no studio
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

  // A manager writes its tags only when its own are not up to date: the one that read them leaves the
  // part as it is, even after the part lost them.
  EXPECT_EQ(second.SetMeshabilityTagsIfNeeded(), S_OK);
  ASSERT_EQ(part.part->SetParameter("Mesh", "MeshabilityTags", std::vector<int>{}), S_OK);
  EXPECT_EQ(second.SetMeshabilityTagsIfNeeded(), S_OK);
  std::vector<int> kept;
  ASSERT_EQ(part.part->GetParameter("Mesh", "MeshabilityTags", kept), S_OK);
  EXPECT_TRUE(kept.empty());

  // A manager made through the analysis seam works on the topology it is given; computed without
  // storing its tags, it writes the same tags when asked to if needed.
  VyrQelTopMeshability* made = first.CreateAnalysis(&box.Manager(), 0, 2.0);
  ASSERT_NE(made, nullptr);
  auto* third = static_cast<VyrQelMsbMeshabilityMgr*>(made);
  EXPECT_EQ(third->GetTargetMeshSize(), 2.0);
  third->SetMeshPart(part.part);
  ASSERT_EQ(third->ComputeMeshability(1, 0), S_OK);
  EXPECT_EQ(third->MeshabilityTagsUpToDate(), 0);
  EXPECT_EQ(third->SetMeshabilityTagsIfNeeded(), S_OK);
  EXPECT_EQ(third->MeshabilityTagsUpToDate(), 1);
  ASSERT_EQ(part.part->GetParameter("Mesh", "MeshabilityTags", kept), S_OK);
  ASSERT_EQ(static_cast<int>(kept.size()), written.Size());
  for (int i = 1; i <= written.Size(); ++i)
    EXPECT_EQ(kept[static_cast<std::size_t>(i - 1)], written[i]) << i;
  delete third;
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

// Both faces between three blocks in a row are incompatible. Demotion sends one block of each such
// face to free meshing, never a block twice: a face one of whose blocks already went frees no other.
TEST(MeshabilityMgr, DemotionFreesOneBlockOfEachIncompatibleFaceAtMostOnce)
{
  VyrTestRegionTopology row{VyrBodyBuilder::BlockGrid(30.0, 10.0, 10.0, 3, 1, 1)};
  ASSERT_EQ(row.built, S_OK);
  VyrQelMsbMeshabilityMgr manager(&row.Manager(), 0, 2.0);
  ASSERT_EQ(manager.ComputeMeshability(1, 0), S_OK);
  ASSERT_EQ(manager.NumActiveHexMeshable(), 3);
  ASSERT_EQ(manager.GetEngine()->GetInterfaces().Size(), 2);
  for (void* entry : manager.GetEngine()->GetInterfaces())
    static_cast<VyrQelMsbInterface*>(entry)->_State = VyrQelMsbInterfaceState::Conflict;
  // The geometric faces of the two conflicting faces, one each; asked again, they come again.
  VyrListPtrVyrCell cells;
  manager.GetIncompatibleInterfaces(cells);
  ASSERT_EQ(cells.Size(), 2);
  EXPECT_NE(cells[1], cells[2]);
  manager.GetIncompatibleInterfaces(cells);
  ASSERT_EQ(cells.Size(), 4);
  EXPECT_TRUE(cells[3] == cells[1] && cells[4] == cells[2]);

  for (const unsigned char demote : {0, 1})
  {
    SCOPED_TRACE(static_cast<int>(demote));
    VyrQelArrayOfPtr techniques;
    VyrQelArrayOfPtr freeRegions;
    VyrQelListOfTopologicalObject incompatible;
    int demoted = -1;
    ASSERT_EQ(manager.GetMeshableVolSortedByMeshing(techniques, freeRegions, incompatible, demote, demoted),
              S_OK);
    ASSERT_EQ(incompatible.Size(), 2);
    if (!demote)
    {
      EXPECT_EQ(demoted, 0);
      EXPECT_EQ(freeRegions.Size(), 0);
      continue;
    }
    EXPECT_GE(demoted, 1);
    EXPECT_LE(demoted, 2);
    ASSERT_EQ(freeRegions.Size(), demoted);
    std::vector<VyrQelTopRegion*> freed;
    for (void* region : freeRegions)
    {
      auto* freedRegion = static_cast<VyrQelTopRegion*>(region);
      EXPECT_EQ(std::count(freed.begin(), freed.end(), freedRegion), 0);
      freed.push_back(freedRegion);
      EXPECT_FALSE(techniques.Contains(manager.GetActiveMeshTech(freedRegion)));
    }
    for (VyrQelTopologicalObject* object : incompatible)
    {
      VyrQelTopRegion* regions[2] = {nullptr, nullptr};
      ASSERT_EQ(static_cast<VyrQelTopDomain*>(object)->GetRegions(regions), 2);
      EXPECT_GE(std::count(freed.begin(), freed.end(), regions[0]) +
                    std::count(freed.begin(), freed.end(), regions[1]),
                1);
    }
  }
}

// After a change of techniques the edges of a face that stopped being incompatible are marked for
// meshing again; a change that leaves the incompatible faces as they were marks nothing.
TEST(MeshabilityMgr, AFaceThatChangesCompatibilityHasItsEdgesMarked)
{
  VyrTestRegionTopology blocks{VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1)};
  ASSERT_EQ(blocks.built, S_OK);
  VyrQelMsbMeshabilityMgr manager(&blocks.Manager(), 0, 2.0);
  ASSERT_EQ(manager.ComputeMeshability(1, 0), S_OK);
  ASSERT_EQ(manager.GetEngine()->GetInterfaces().Size(), 1);
  auto* interface = static_cast<VyrQelMsbInterface*>(manager.GetEngine()->GetInterfaces().GetFirst());
  VyrQelTopDomain* shared = interface->_Domain;
  VyrQelListOfTopologicalObject sharedEdges;
  shared->GetEdges(sharedEdges, 1, 2);
  ASSERT_EQ(sharedEdges.Size(), 4);

  constexpr int kRemesh = 0x4;
  const auto marked = [&] {
    int count = 0;
    for (VyrQelTopEdge* edge : blocks.Edges())
      count += edge->HasStatus(kRemesh) ? 1 : 0;
    return count;
  };
  const auto clear = [&] {
    for (VyrQelTopEdge* edge : blocks.Edges())
      edge->SetNotFlag(kRemesh);
  };

  clear();
  VyrQelListOfTopologicalObject none;
  EXPECT_TRUE(SUCCEEDED(manager.UpdateMeshability(none, 1)));
  EXPECT_EQ(marked(), 0);

  // The update rebuilds its interfaces: take the new one.
  ASSERT_EQ(manager.GetEngine()->GetInterfaces().Size(), 1);
  interface = static_cast<VyrQelMsbInterface*>(manager.GetEngine()->GetInterfaces().GetFirst());
  EXPECT_EQ(interface->_Domain, shared);
  interface->_State = VyrQelMsbInterfaceState::Conflict;
  EXPECT_TRUE(SUCCEEDED(manager.UpdateMeshability(none, 1)));
  VyrQelListOfTopologicalObject incompatible;
  manager.GetIncompatibleInterfaces(incompatible);
  EXPECT_TRUE(incompatible.IsEmpty());
  EXPECT_EQ(marked(), 4);
  for (VyrQelTopologicalObject* edge : sharedEdges)
    EXPECT_TRUE(edge->HasStatus(kRemesh));
  clear();
}

// A topology step that records the tags and interfaces of a change of techniques (as the partition
// hex mesher's unmeshing does) gives back, on undo, exactly the lists of before, and on redo those of
// after.
TEST(MeshabilityMgr, AStepGivesBackTheTagsAndInterfacesOfEitherSide)
{
  VyrTestRegionTopology grid{VyrBodyBuilder::BlockGrid(20.0, 20.0, 10.0, 2, 2, 1)};
  ASSERT_EQ(grid.built, S_OK);
  VyrTestHandPart part;
  VyrQelMsbMeshabilityMgr manager(&grid.Manager(), 0, 2.0);
  manager.SetMeshPart(part.part);
  grid.Manager().SetMeshabilityMgr(&manager);
  ASSERT_EQ(manager.ComputeMeshability(1, 1), S_OK);
  struct Lists
  {
    VyrRawCollint tags;
    VyrRawCollint interfaces;
  };
  const auto read = [&manager] {
    Lists lists;
    EXPECT_EQ(manager.GetMeshabilityAttributes(lists.tags), S_OK);
    EXPECT_EQ(manager.GetInterfaceTags(lists.interfaces), S_OK);
    return lists;
  };
  const Lists before = read();

  VyrQelListOfTopologicalObject regions;
  regions.Append(grid.Region());
  ASSERT_EQ(manager.ApplyFreeUserTech(regions), S_OK);
  const Lists after = read();
  ASSERT_FALSE(after.tags == before.tags);

  auto* memento = new VyrQelTopologyMemento(&grid.base.topology, &grid.Manager());
  ASSERT_EQ(memento->SetPHMMeshabilityTags(before.tags, after.tags, before.interfaces, after.interfaces), S_OK);
  ASSERT_EQ(memento->Undo(), S_OK);
  const Lists undone = read();
  EXPECT_TRUE(undone.tags == before.tags);
  EXPECT_TRUE(undone.interfaces == before.interfaces);
  ASSERT_EQ(memento->Redo(), S_OK);
  const Lists redone = read();
  EXPECT_TRUE(redone.tags == after.tags);
  EXPECT_TRUE(redone.interfaces == after.interfaces);
  delete memento;
  grid.Manager().SetMeshabilityMgr(nullptr);
}

// The manager answers from the active source edges it gathered once: on a lone cylinder, the rim of
// the source disc and nothing else, the same as the engine asked edge by edge with volume cells;
// asked for hole contours only, nothing (there is no studio).
TEST(MeshabilityMgr, TheActiveSourceEdgesOfALoneCylinderAreTheRimOfItsSource)
{
  VyrTestRegionTopology cylinder{VyrBodyBuilder::Cylinder(5.0, 20.0)};
  ASSERT_EQ(cylinder.built, S_OK);
  VyrQelMsbMeshabilityMgr manager(&cylinder.Manager(), 0, 2.0);
  ASSERT_EQ(manager.ComputeMeshability(0, 0), S_OK);
  VyrQelListOfTopologicalObject sources, targets;
  ASSERT_EQ(manager.GetSwpSrcTgtDomains(sources, targets), S_OK);
  ASSERT_EQ(sources.Size(), 1);
  VyrQelListOfTopologicalObject rim;
  static_cast<VyrQelTopDomain*>(sources.GetAt(0))->GetEdges(rim, 0, 0);
  ASSERT_FALSE(rim.IsEmpty());
  VyrListPtrVyrCell none;
  VyrListPtrVyrCell volumes;
  manager.GetEngine()->GetSweepableVolumes(volumes);
  ASSERT_EQ(volumes.Size(), 1);
  int active = 0;
  for (VyrQelTopEdge* edge : cylinder.Edges())
  {
    const unsigned char expected = rim.Contains(edge) ? 1 : 0;
    active += expected;
    EXPECT_EQ(manager.IsActiveSourceEdge(edge, 0), expected);
    EXPECT_EQ(manager.IsActiveSourceEdge(edge, 1), 0);
    EXPECT_EQ(manager.IsActiveSourceEdge(edge, none, 0), expected);
    EXPECT_EQ(manager.IsActiveSourceEdge(edge, volumes, 0), expected);
    EXPECT_EQ(manager.IsActiveSourceEdge(edge, volumes, 1), expected);
  }
  EXPECT_EQ(active, rim.Size());
  EXPECT_EQ(manager.IsActiveSourceEdge(nullptr, 0), 0);
}

// The user turns a computed cylinder's sweep round: the requested sweep from the old target to the old
// source is built and applied at once, or built first and applied after; asked by its source alone it
// runs to the opposite disc. A request that names a face of the rim as a source fails and leaves the active sweep.
TEST(MeshabilityMgr, ARequestedSweepIsBuiltAndAppliedInTheDirectionAsked)
{
  VyrTestRegionTopology cylinder{VyrBodyBuilder::Cylinder(5.0, 20.0)};
  ASSERT_EQ(cylinder.built, S_OK);
  VyrQelTopRegion* region = cylinder.Region();
  VyrQelMsbMeshabilityMgr manager(&cylinder.Manager(), 0, 2.0);
  ASSERT_EQ(manager.ComputeMeshability(0, 0), S_OK);
  VyrQelListOfTopologicalObject sources, targets;
  ASSERT_EQ(manager.GetSwpSrcTgtDomains(sources, targets), S_OK);
  ASSERT_EQ(sources.Size(), 1);
  ASSERT_EQ(targets.Size(), 1);
  const auto activeEnds = [&](const VyrQelListOfTopologicalObject& from, const VyrQelListOfTopologicalObject& to) {
    VyrQelListOfTopologicalObject source, target;
    return manager.GetActiveMeshTech(region) && SUCCEEDED(manager.GetSwpSrcTgtDomains(source, target)) &&
           source.Size() == 1 && target.Size() == 1 && source.GetAt(0) == from.GetAt(0) &&
           target.GetAt(0) == to.GetAt(0);
  };

  unsigned char reversed = 1;
  EXPECT_EQ(manager.ApplySweepTech(nullptr, targets, sources, reversed), E_INVALIDARG);
  ASSERT_TRUE(SUCCEEDED(manager.ApplySweepTech(region, targets, sources, reversed)));
  EXPECT_EQ(reversed, 0);
  EXPECT_TRUE(activeEnds(targets, sources));

  ASSERT_EQ(manager.BuildSweepTech(region, sources, targets, reversed), S_OK);
  EXPECT_TRUE(activeEnds(targets, sources));  // built, not applied yet
  ASSERT_TRUE(SUCCEEDED(manager.ApplyUserTech(region)));
  EXPECT_TRUE(activeEnds(sources, targets));

  unsigned char flag = 1;
  ASSERT_EQ(manager.BuildSweepTech(region, targets, flag), S_OK);
  ASSERT_TRUE(SUCCEEDED(manager.ApplyUserTech(region)));
  EXPECT_TRUE(activeEnds(targets, sources));

  VyrQelListOfTopologicalObject rim;
  for (VyrQelTopDomain* domain : cylinder.Domains())
    if (rim.IsEmpty() && !sources.Contains(domain) && !targets.Contains(domain))
      rim.Append(domain);
  ASSERT_EQ(rim.Size(), 1);
  EXPECT_EQ(manager.ApplySweepTech(region, rim, sources, reversed), E_FAIL);
  EXPECT_TRUE(activeEnds(targets, sources));
  EXPECT_EQ(manager.ApplyUserTech(static_cast<VyrQelTopRegion*>(nullptr)), E_UNEXPECTED);
}

namespace
{
// The region of the solid whose lowest vertex lies at height z.
VyrQelTopRegion* RegionFrom(VyrQelTopManager& manager, double z)
{
  for (VyrQelTopRegion* region = manager.GetFirstRegion(); region; region = region->GetNext())
  {
    double low = 1e300;
    short orientation = 0;
    for (int i = 0; i < region->GetNumberOfDomains(); ++i)
    {
      VyrQelListOfTopologicalObject vertices;
      region->GetDomain(i, orientation)->GetVertices(vertices);
      for (VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
      {
        double xyz[3] = {0.0, 0.0, 0.0};
        vertex->GetCoor(xyz);
        low = std::min(low, xyz[2]);
      }
    }
    if (std::fabs(low - z) < 1e-9)
      return region;
  }
  return nullptr;
}

int FaceCount(const VyrQelListOfTopologicalObject& domains)
{
  int faces = 0;
  for (const VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(domains))
    faces += domain->GetFaces().Size();
  return faces;
}
// A box on a box with a smaller box on top, its regions named by the height of their floor (null
// when the topology was not built).
struct BoxStack : VyrTestRegionTopology
{
  BoxStack()
      : VyrTestRegionTopology(VyrBodyBuilder::Boxes(std::vector<std::array<std::array<double, 3>, 2>>{
            {{{0, 0, 0}, {10, 10, 10}}}, {{{0, 0, 10}, {10, 10, 20}}}, {{{2, 2, 20}, {8, 8, 25}}}}))
  {
    if (built != S_OK)
      return;
    bottom = RegionFrom(Manager(), 0.0);
    middle = RegionFrom(Manager(), 10.0);
    top = RegionFrom(Manager(), 20.0);
  }

  VyrQelTopRegion* bottom = nullptr;
  VyrQelTopRegion* middle = nullptr;
  VyrQelTopRegion* top = nullptr;
};

// The stack is built and its three boxes found.
void CheckTheStack(const BoxStack& stack)
{
  ASSERT_EQ(stack.built, S_OK);
  ASSERT_TRUE(stack.bottom && stack.middle && stack.top);
}

// Computes the meshability of the stack in `manager` and gives the sweep found in its middle box.
void ComputeTheMiddleSweep(VyrQelMsbMeshabilityMgr& manager, VyrQelTopRegion* middle, VyrQelMsbSweepVol*& sweep)
{
  ASSERT_EQ(manager.ComputeMeshability(1, 0), S_OK);
  sweep = static_cast<VyrQelMsbSweepVol*>(manager.GetActiveMeshTech(middle));
  ASSERT_TRUE(sweep && sweep->IsSweep());
}
}  // namespace

// A box on a box with a smaller box on top. The small box is a mapped block; the middle box, whose
// top is the small box's footprint beside the frame round it, sweeps down from that top to the face
// it shares with the bottom box, which sweeps on from there to the ground. The manager's queries name
// those volumes, ends and faces, restricted to the regions asked for; of the sources only the frame
// is meshed on its own, the others taking their mesh from the technique across them.
TEST(MeshabilityMgr, TheQueriesOfAStackOfSweepsUnderABlockNameItsVolumesEndsAndFaces)
{
  BoxStack stack;
  ASSERT_NO_FATAL_FAILURE(CheckTheStack(stack));
  VyrQelTopRegion* bottom = stack.bottom;
  VyrQelTopRegion* middle = stack.middle;
  VyrQelTopRegion* top = stack.top;
  VyrQelMsbMeshabilityMgr manager(&stack.Manager(), 0, 2.0);
  ASSERT_EQ(manager.ComputeMeshability(1, 0), S_OK);
  const auto sweepOf = [&manager](VyrQelTopRegion* region) {
    VyrQelMsbMeshableVol* technique = manager.GetActiveMeshTech(region);
    return technique && technique->IsSweep() ? static_cast<VyrQelMsbSweepVol*>(technique) : nullptr;
  };
  ASSERT_TRUE(manager.GetActiveMeshTech(top) && manager.GetActiveMeshTech(top)->IsMapped());
  VyrQelMsbSweepVol* down = sweepOf(middle);
  VyrQelMsbSweepVol* ground = sweepOf(bottom);
  ASSERT_TRUE(down && ground);
  const VyrQelListOfTopologicalObject* middleSources = down->GetSourceSideFaces();
  const VyrQelListOfTopologicalObject* middleTargets = down->GetTargetSideFaces();
  const VyrQelListOfTopologicalObject* bottomSources = ground->GetSourceSideFaces();
  const VyrQelListOfTopologicalObject* bottomTargets = ground->GetTargetSideFaces();
  ASSERT_TRUE(middleSources && middleTargets && bottomSources && bottomTargets);
  ASSERT_EQ(middleSources->Size(), 2);  // the footprint and the frame
  ASSERT_EQ(middleTargets->Size(), 1);
  ASSERT_EQ(bottomSources->Size(), 1);
  EXPECT_EQ(bottomSources->GetAt(0), middleTargets->GetAt(0));
  ASSERT_EQ(bottomTargets->Size(), 1);

  VyrListPtrVyrCell swept, mapped, midpoint, structured, unmeshable;
  manager.GetSweepableVolumes(swept);
  manager.GetMappedVolumes(mapped);
  manager.GetMidpointVolumes(midpoint);
  manager.GetStructuredVolumes(structured);
  manager.GetUnMeshableVolumes(unmeshable);
  EXPECT_EQ(swept.Size(), 2);
  EXPECT_EQ(mapped.Size(), 1);
  EXPECT_EQ(midpoint.Size(), 0);
  EXPECT_EQ(structured.Size(), 1);
  EXPECT_EQ(unmeshable.Size(), 0);
  VyrQelListOfTopologicalObject sweepRegions, structuredRegions;
  manager.GetRegionByActiveTech(sweepRegions, structuredRegions);
  EXPECT_EQ(sweepRegions.Size(), 2);
  EXPECT_TRUE(sweepRegions.Contains(middle) && sweepRegions.Contains(bottom));
  ASSERT_EQ(structuredRegions.Size(), 1);
  EXPECT_EQ(structuredRegions.GetAt(0), top);

  // The ends of both sweeps, the same as the sweeps' own query gives; the face between the two
  // sweeps is a source of one and the target of the other.
  VyrQelListOfTopologicalObject sources, targets;
  manager.GetSourceTargetDomains(sources, targets);
  EXPECT_EQ(sources.Size(), 3);
  EXPECT_EQ(targets.Size(), 2);
  VyrQelListOfTopologicalObject swpSources, swpTargets;
  ASSERT_EQ(manager.GetSwpSrcTgtDomains(swpSources, swpTargets), S_OK);
  EXPECT_EQ(swpSources.Size(), sources.Size());
  EXPECT_EQ(swpTargets.Size(), targets.Size());
  for (VyrQelTopologicalObject* domain : sources)
    EXPECT_TRUE(swpSources.Contains(domain));
  for (VyrQelTopologicalObject* domain : targets)
    EXPECT_TRUE(swpTargets.Contains(domain));
  VyrListPtrVyrCell sourceFaces, targetFaces;
  manager.GetSourceTargetDomains(sourceFaces, targetFaces);
  EXPECT_EQ(sourceFaces.Size(), FaceCount(sources));
  EXPECT_EQ(targetFaces.Size(), FaceCount(targets));

  // Every region named is no restriction; the bottom box alone gives its own two ends.
  VyrQelListOfTopologicalObject all;
  for (VyrQelTopRegion* region : {bottom, middle, top})
    all.Append(region);
  VyrQelListOfTopologicalObject allSources, allTargets;
  manager.GetSourceTargetDomains(all, allSources, allTargets);
  EXPECT_EQ(allSources.Size(), sources.Size());
  EXPECT_EQ(allTargets.Size(), targets.Size());
  VyrListPtrVyrCell allSourceFaces, allTargetFaces;
  manager.GetSourceTargetDomains(all, allSourceFaces, allTargetFaces);
  EXPECT_EQ(allSourceFaces.Size(), sourceFaces.Size());
  EXPECT_EQ(allTargetFaces.Size(), targetFaces.Size());
  VyrQelListOfTopologicalObject lowest;
  lowest.Append(bottom);
  VyrQelListOfTopologicalObject lowestSources, lowestTargets;
  manager.GetSourceTargetDomains(lowest, lowestSources, lowestTargets);
  ASSERT_EQ(lowestSources.Size(), 1);
  ASSERT_EQ(lowestTargets.Size(), 1);
  EXPECT_EQ(lowestSources.GetAt(0), bottomSources->GetAt(0));
  EXPECT_EQ(lowestTargets.GetAt(0), bottomTargets->GetAt(0));
  VyrListPtrVyrCell lowestSourceFaces, lowestTargetFaces;
  manager.GetSourceTargetDomains(lowest, lowestSourceFaces, lowestTargetFaces);
  EXPECT_EQ(lowestSourceFaces.Size(), FaceCount(lowestSources));
  EXPECT_EQ(lowestTargetFaces.Size(), FaceCount(lowestTargets));
  VyrQelListOfTopologicalObject regionSources, regionTargets;
  ASSERT_EQ(manager.GetSwpSrcTgtDomains(bottom, regionSources, regionTargets), S_OK);
  EXPECT_EQ(regionSources.Size(), sources.Size());  // the region does not restrict this query

  // The footprint takes its mesh from the block and the face between the sweeps from the middle
  // sweep: only the frame, on no other region, is meshed as a source of its own, with its two
  // square loops of four edges.
  VyrQelListOfTopologicalObject active, edges;
  manager.GetActiveSourceDomains(active);
  ASSERT_EQ(active.Size(), 1);
  EXPECT_TRUE(middleSources->Contains(active.GetAt(0)));
  VyrQelTopRegion* around[2] = {nullptr, nullptr};
  EXPECT_EQ(static_cast<VyrQelTopDomain*>(active.GetAt(0))->GetRegions(around), 1);
  manager.GetActiveSourceEdges(edges, 0);
  EXPECT_EQ(edges.Size(), 8);
  // Nothing is meshed, so removing a volume mesh keeps no surface mesh and drags no region.
  VyrQelListOfTopologicalObject kept, dependents;
  EXPECT_EQ(manager.GetActiveSourceDomainsAndDepndRgns(nullptr, kept, dependents), E_INVALIDARG);
  EXPECT_EQ(manager.GetActiveSourceDomainsAndDepndRgns(middle, kept, dependents), S_OK);
  EXPECT_TRUE(kept.IsEmpty() && dependents.IsEmpty());

  // The active sweep is the one over its own ends, and becomes the user's technique when asked.
  VyrQelListOfTopologicalObject fromTop, toShared;
  fromTop.Append(*middleSources);
  toShared.Append(*middleTargets);
  unsigned char reversed = 9;
  EXPECT_EQ(manager.SameActiveSweepTech(middle, fromTop, toShared, reversed), 1);
  EXPECT_EQ(reversed, 0);
  EXPECT_EQ(manager.SameActiveSweepTech(middle, lowestSources, lowestTargets, reversed), 0);
  EXPECT_EQ(manager.GetUserMeshTech(middle), nullptr);
  EXPECT_EQ(manager.SetActiveTechAsUserTech(middle), S_OK);
  EXPECT_EQ(manager.GetUserMeshTech(middle), manager.GetActiveMeshTech(middle));

  // Deciding the unmeshed regions again changes nothing where nothing conflicts (S_FALSE: there is
  // no mesh part to keep the tags).
  ASSERT_EQ(manager.UpdateUnMeshedRegions(all), S_FALSE);
  EXPECT_EQ(sweepOf(middle), down);
  EXPECT_EQ(sweepOf(bottom), ground);
  EXPECT_TRUE(manager.GetActiveMeshTech(top)->IsMapped());

  // The small box made free by the user is left to free meshing.
  ASSERT_EQ(manager.BuildFreeUserTech(top), S_OK);
  ASSERT_TRUE(SUCCEEDED(manager.ApplyUserTech(top)));
  EXPECT_EQ(manager.GetActiveMeshTech(top), nullptr);
  VyrListPtrVyrCell mappedAfter;
  manager.GetMappedVolumes(mappedAfter);
  EXPECT_EQ(mappedAfter.Size(), 0);
}

namespace
{
// A studio in which the chosen regions hold a volume element (one tetrahedron each) and the chosen
// domains a surface mesh of two triangles, found by the topology manager by their tags.
struct MeshedStack
{
  MeshedStack(VyrQelTopManager& topManager, const std::vector<VyrQelTopRegion*>& regions,
              const std::vector<VyrQelTopDomain*>& domains)
      : manager(topManager)
  {
    for (VyrQelTopRegion* region : regions)
    {
      auto* volume = new VyrQelExtIStPartition3D();
      volume->SetTag(region->GetTag());
      volume->Initialize(studio.studio, 0, nullptr, nullptr);
      volume->Release();  // the studio keeps it
      VyrQelStNode* a = studio.AddNode(volume, 0, 0, 0);
      VyrQelStNode* b = studio.AddNode(volume, 1, 0, 0);
      VyrQelStNode* c = studio.AddNode(volume, 0, 1, 0);
      VyrQelStNode* d = studio.AddNode(volume, 0, 0, 1);
      std::vector<VyrQelStObject*> faces = {
          studio.AddFace(volume, {a, c, b}), studio.AddFace(volume, {a, b, d}),
          studio.AddFace(volume, {b, c, d}), studio.AddFace(volume, {c, a, d})};
      VyrQelStObject* element = nullptr;
      volume->CreateRegion(static_cast<int>(faces.size()), faces.data(), element);
      EXPECT_NE(element, nullptr);
      volume->SetMeshState(VyrQelStMeshMeshed);
      partitions->partitions[region->GetTag()] = volume;
    }
    for (VyrQelTopDomain* domain : domains)
    {
      VyrQelExtIStPartition2D* face = studio.AddFacePartition(domain->GetTag());
      VyrQelStNode* a = studio.AddNode(face, 0, 0);
      VyrQelStNode* b = studio.AddNode(face, 1, 0);
      VyrQelStNode* c = studio.AddNode(face, 1, 1);
      VyrQelStNode* d = studio.AddNode(face, 0, 1);
      studio.AddFace(face, {a, b, c});
      studio.AddFace(face, {a, c, d});
      face->SetMeshState(VyrQelStMeshMeshed);
      partitions->partitions[domain->GetTag()] = face;
    }
    manager.SetPartitionManager(partitions);
    partitions->Release();
  }
  ~MeshedStack() { manager.SetPartitionManager(nullptr); }

  VyrQelTopManager& manager;
  VyrTestStudio studio;
  VyrTestPartitionsByTag* partitions = new VyrTestPartitionsByTag();
};
}  // namespace

// When the volume mesh of a sweep of the stack goes, the surface meshes that stay are the sources of
// the sweeps it is tied to: the frame, meshed on its own, and the footprint, whose mesh the block on
// top gives; the regions that go with it are every meshed region tied to it through an end of a
// sweep. A region that is not meshed keeps the domain it shares and goes nowhere; a block, or a
// region not meshed, keeps nothing and drags nothing.
TEST(MeshabilityMgr, TheSurfaceMeshesKeptAndTheRegionsDraggedWhenASweepOfTheStackIsUnmeshed)
{
  BoxStack stack;
  ASSERT_NO_FATAL_FAILURE(CheckTheStack(stack));
  VyrQelTopRegion* bottom = stack.bottom;
  VyrQelTopRegion* middle = stack.middle;
  VyrQelTopRegion* top = stack.top;
  VyrQelMsbMeshabilityMgr manager(&stack.Manager(), 0, 2.0);
  VyrQelMsbSweepVol* down = nullptr;
  ASSERT_NO_FATAL_FAILURE(ComputeTheMiddleSweep(manager, middle, down));
  const VyrQelListOfTopologicalObject* sources = down->GetSourceSideFaces();
  ASSERT_TRUE(sources && sources->Size() == 2);
  VyrQelTopDomain* footprint = nullptr;
  VyrQelTopDomain* frame = nullptr;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*sources))
    (VyrQelMsbServices::GetOtherRegion(domain, middle) == top ? footprint : frame) = domain;
  ASSERT_TRUE(footprint && frame);
  VyrQelTopDomain* between = static_cast<VyrQelTopDomain*>(down->GetTargetSideFaces()->GetAt(0));

  const auto interfaceOn = [&manager](const VyrQelTopDomain* domain) -> VyrQelMsbInterface* {
    for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(manager.GetEngine()->GetInterfaces()))
      if (interface->_Domain == domain)
        return interface;
    return nullptr;
  };
  ASSERT_TRUE(interfaceOn(footprint) && interfaceOn(between));

  // Each case may force the state of the interface on one domain; the computed state comes back after.
  struct Case
  {
    const char* name;
    std::vector<VyrQelTopRegion*> meshed;
    VyrQelTopRegion* unmeshed;
    std::vector<VyrQelTopDomain*> kept;
    std::vector<VyrQelTopRegion*> dragged;
    VyrQelTopDomain* forced = nullptr;
    VyrQelMsbInterfaceState state = VyrQelMsbInterfaceState::Undecided;
  };
  using State = VyrQelMsbInterfaceState;
  const std::vector<Case> cases = {
      {"the middle sweep", {bottom, middle, top}, middle, {frame, footprint}, {middle, top, bottom}},
      {"the bottom sweep", {bottom, middle, top}, bottom, {frame, footprint}, {bottom, middle, top}},
      {"the middle sweep, the block not meshed",
       {bottom, middle},
       middle,
       {frame, footprint},
       {middle, bottom}},
      {"the block", {bottom, middle, top}, top, {}, {}},
      {"a sweep not meshed", {bottom, top}, middle, {}, {}},
      // Independent of the block, the middle sweep keeps the footprint and drags the block as before;
      // in conflict with it, the footprint's mesh goes and so does nothing of the block.
      {"the middle sweep independent of the block",
       {bottom, middle, top},
       middle,
       {frame, footprint},
       {middle, top, bottom},
       footprint,
       State::Independent},
      {"the middle sweep in conflict with the block",
       {bottom, middle, top},
       middle,
       {frame},
       {middle, bottom},
       footprint,
       State::Conflict},
      // Independent of the middle sweep, the bottom one keeps the face between them and drags the
      // middle sweep without its sources; in conflict, it keeps nothing and drags nothing.
      {"the bottom sweep independent of the middle one",
       {bottom, middle, top},
       bottom,
       {between},
       {bottom, middle},
       between,
       State::Independent},
      {"the bottom sweep in conflict with the middle one",
       {bottom, middle, top},
       bottom,
       {},
       {bottom},
       between,
       State::Conflict}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelMsbInterface* forced = c.forced ? interfaceOn(c.forced) : nullptr;
    const State computed = forced ? forced->_State : State::Undecided;
    if (forced)
      forced->_State = c.state;
    MeshedStack meshed(stack.Manager(), c.meshed, {frame, footprint, between});
    VyrQelStListOfObjects faces;
    VyrQelListOfTopologicalObject dragged;
    ASSERT_EQ(manager.GetActiveSourceStFacesAndDepndVols(c.unmeshed, faces, dragged), S_OK);
    EXPECT_EQ(faces.GetNumberOf(), 2 * static_cast<int>(c.kept.size()));  // two triangles a domain
    ASSERT_EQ(dragged.Size(), static_cast<int>(c.dragged.size()));
    for (std::size_t i = 0; i < c.dragged.size(); ++i)
      EXPECT_EQ(dragged.GetAt(static_cast<int>(i)), c.dragged[i]) << i;
    VyrQelListOfTopologicalObject kept, again;
    ASSERT_EQ(manager.GetEngine()->GetActiveSourceDomainsAndDepndRgns(c.unmeshed, kept, again), S_OK);
    ASSERT_EQ(kept.Size(), static_cast<int>(c.kept.size()));
    for (VyrQelTopDomain* domain : c.kept)
      EXPECT_TRUE(kept.Contains(domain));
    if (forced)
      forced->_State = computed;
  }
}

// A manager made on a body builds its own topology of the body, with its volume as a region, on
// which it can compute; it removes the topology when it goes. A wire gives no topology, which is a
// failure.
TEST(MeshabilityMgr, AManagerOnABodyBuildsItsOwnTopology)
{
  const VyrBody_var box = VyrBodyBuilder::Box(10.0, 20.0, 30.0);
  VyrQelPath* path = nullptr;
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(box.operator->(), path), S_OK);
  {
    VyrQelMsbMeshabilityMgr manager(box.Get(), 0);
    EXPECT_EQ(manager.BuildTopology(path), S_OK);
    ASSERT_NE(manager.GetTopManager(), nullptr);
    EXPECT_EQ(
        manager.GetTopManager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Domain), 6);
    EXPECT_EQ(
        manager.GetTopManager()->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Region), 1);
    EXPECT_EQ(manager.ComputeMeshability(1, 0), S_OK);
  }
  path->Release();

  const VyrBody_var wire = VyrBodyBuilder::Polyline({{0.0, 0.0, 0.0}, {10.0, 0.0, 0.0}});
  ASSERT_EQ(VyrQelPathFactory::BuildFromObject(wire.operator->(), path), S_OK);
  VyrQelMsbMeshabilityMgr onWire(wire.Get(), 0);
  EXPECT_EQ(onWire.BuildTopology(path), E_FAIL);
  EXPECT_EQ(onWire.GetTopManager(), nullptr);
  EXPECT_EQ(onWire.ComputeMeshability(1, 0), E_UNEXPECTED);
  path->Release();
}

// A face between two blocks whose surface mesh is invalid makes their interface a conflict and marks
// the face's edges; asked again, nothing changes and nothing is marked. A valid mesh there, or a
// region meshed with tetrahedra, leaves the interface as it was.
TEST(MeshabilityMgr, AnInvalidMeshOnASharedFaceMakesAConflict)
{
  struct Case
  {
    const char* name;
    VyrQelStMeshState faceState;
    bool tetrahedra;
    bool conflict;
  };
  for (const Case& c : {Case{"an invalid mesh", VyrQelStMeshInvalid, false, true},
                        Case{"a finished mesh", VyrQelStMeshMeshed, false, false},
                        Case{"an invalid mesh beside tetrahedra", VyrQelStMeshInvalid, true, false}})
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology blocks{VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1)};
    ASSERT_EQ(blocks.built, S_OK);
    VyrQelMsbMeshabilityMgr manager(&blocks.Manager(), 0, 2.0);
    ASSERT_EQ(manager.ComputeMeshability(1, 0), S_OK);
    ASSERT_EQ(manager.GetEngine()->GetInterfaces().Size(), 1);
    auto* interface = static_cast<VyrQelMsbInterface*>(manager.GetEngine()->GetInterfaces().GetFirst());
    const VyrQelMsbInterfaceState before = interface->_State;
    ASSERT_NE(before, VyrQelMsbInterfaceState::Conflict);
    VyrQelTopDomain* shared = interface->_Domain;
    VyrQelListOfTopologicalObject sharedEdges;
    shared->GetEdges(sharedEdges, 1, 2);
    constexpr int kRemesh = 0x4;
    // The edges marked since last asked; the marks are taken off.
    const auto takeMarked = [&] {
      int count = 0;
      for (VyrQelTopEdge* edge : blocks.Edges())
        count += edge->HasStatus(kRemesh) ? 1 : 0;
      for (VyrQelTopEdge* edge : blocks.Edges())
        edge->SetNotFlag(kRemesh);
      return count;
    };
    takeMarked();

    MeshedStack meshed(blocks.Manager(),
                       c.tetrahedra ? std::vector<VyrQelTopRegion*>{blocks.Region()}
                                    : std::vector<VyrQelTopRegion*>{},
                       {shared});
    static_cast<VyrQelExtIStPartition2D*>(meshed.partitions->partitions[shared->GetTag()])
        ->SetMeshState(c.faceState);
    ASSERT_EQ(manager.SetConflictInterfacesFromMesh(), S_OK);
    EXPECT_EQ(interface->_State, c.conflict ? VyrQelMsbInterfaceState::Conflict : before);
    EXPECT_EQ(takeMarked(), c.conflict ? sharedEdges.Size() : 0);
    ASSERT_EQ(manager.SetConflictInterfacesFromMesh(), S_OK);
    EXPECT_EQ(takeMarked(), 0);
  }
}

// The middle sweep of the stack, asked by the user as computed, from its two source faces to the one
// under it, is taken as it is; asked again from that one face to the two, it is the same sweep,
// reported reversed.
TEST(MeshabilityMgr, ASweepAskedFromItsTargetToItsSourcesIsTheSameSweepReversed)
{
  BoxStack stack;
  ASSERT_EQ(stack.built, S_OK);
  VyrQelTopRegion* middle = stack.middle;
  ASSERT_NE(middle, nullptr);
  VyrQelMsbMeshabilityMgr manager(&stack.Manager(), 0, 2.0);
  VyrQelMsbSweepVol* computed = nullptr;
  ASSERT_NO_FATAL_FAILURE(ComputeTheMiddleSweep(manager, middle, computed));
  VyrQelListOfTopologicalObject sources, targets;
  sources.Append(*computed->GetSourceSideFaces());
  targets.Append(*computed->GetTargetSideFaces());
  ASSERT_EQ(sources.Size(), 2);
  ASSERT_EQ(targets.Size(), 1);

  // Without a mesh part nothing is stored: S_FALSE.
  unsigned char reversed = 9;
  ASSERT_EQ(manager.ApplySweepTech(middle, sources, targets, reversed), S_FALSE);
  EXPECT_EQ(manager.GetActiveMeshTech(middle), computed);
  EXPECT_EQ(manager.GetEngine()->GetRecord(middle)->_UserApplied, 1);

  reversed = 0;
  ASSERT_EQ(manager.ApplySweepTech(middle, targets, sources, reversed), S_FALSE);
  EXPECT_EQ(reversed, 1);
  EXPECT_EQ(manager.GetActiveMeshTech(middle), computed);
  EXPECT_TRUE(computed->GetSourceSide()->SameFaces(sources));
}

// Once some block of the grid is fully meshed, the blocks that are not are analysed again against it
// and the result is stored; with none meshed, or all, nothing is done.
TEST(MeshabilityMgr, ThePartlyMeshedGridIsAnalysedAgainOnlyWhereItIsNotMeshed)
{
  struct Case
  {
    const char* name;
    int meshed;  // the first blocks, in region order, that hold their volume mesh
    unsigned char stored;
  };
  for (const Case& c :
       {Case{"none meshed", 0, 0}, Case{"one of two meshed", 1, 1}, Case{"both meshed", 2, 0}})
  {
    SCOPED_TRACE(c.name);
    VyrTestRegionTopology blocks{VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1)};
    ASSERT_EQ(blocks.built, S_OK);
    VyrTestHandPart part;
    VyrQelMsbMeshabilityMgr manager(&blocks.Manager(), 0, 2.0);
    manager.SetMeshPart(part.part);
    ASSERT_EQ(manager.ComputeMeshability(1, 0), S_OK);
    ASSERT_EQ(manager.MeshabilityTagsUpToDate(), 0);
    std::vector<VyrQelTopRegion*> meshed;
    for (VyrQelTopRegion* region = blocks.Region(); region && static_cast<int>(meshed.size()) < c.meshed;
         region = region->GetNext())
      meshed.push_back(region);
    MeshedStack studio(blocks.Manager(), meshed, {});
    EXPECT_EQ(manager.UpdateMeshabilityPartiallyMeshed(), S_OK);
    EXPECT_EQ(manager.MeshabilityTagsUpToDate(), c.stored);
    EXPECT_EQ(manager.GetNumberOfVolumes(), 2);
  }
}

// The meshing order of the stack goes from the block down the two sweeps, each after what it takes
// its mesh from; a sweep whose source already holds a surface mesh goes first, with what depends on
// it.
TEST(MeshabilityMgr, ASweepWhoseSourceIsAlreadyMeshedComesFirstInTheMeshingOrder)
{
  BoxStack stack;
  ASSERT_NO_FATAL_FAILURE(CheckTheStack(stack));
  VyrQelTopRegion* bottom = stack.bottom;
  VyrQelTopRegion* middle = stack.middle;
  VyrQelTopRegion* top = stack.top;
  VyrQelMsbMeshabilityMgr manager(&stack.Manager(), 0, 2.0);
  VyrQelMsbSweepVol* down = nullptr;
  ASSERT_NO_FATAL_FAILURE(ComputeTheMiddleSweep(manager, middle, down));
  VyrQelTopDomain* frame = nullptr;
  for (VyrQelTopDomain* domain : VyrTyped<VyrQelTopDomain>(*down->GetSourceSideFaces()))
    if (!VyrQelMsbServices::GetOtherRegion(domain, middle))
      frame = domain;
  ASSERT_NE(frame, nullptr);
  auto* between = static_cast<VyrQelTopDomain*>(down->GetTargetSideFaces()->GetAt(0));

  struct Case
  {
    const char* name;
    std::vector<VyrQelTopDomain*> meshed;
    std::vector<VyrQelTopRegion*> order;
  };
  const std::vector<Case> cases = {{"nothing meshed", {}, {top, middle, bottom}},
                                   {"the face between the sweeps meshed", {between}, {bottom, top, middle}},
                                   {"the frame meshed", {frame}, {middle, bottom, top}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    MeshedStack studio(stack.Manager(), {}, c.meshed);
    VyrQelArrayOfPtr techniques, freeRegions;
    ASSERT_EQ(manager.GetEngine()->GetMeshableVolSortedByMeshing(techniques, freeRegions), S_OK);
    EXPECT_TRUE(freeRegions.IsEmpty());
    ASSERT_EQ(techniques.Size(), 3);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(techniques[i + 1], manager.GetActiveMeshTech(c.order[static_cast<std::size_t>(i)])) << i;
  }
}
