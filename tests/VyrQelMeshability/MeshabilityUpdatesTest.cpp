// The meshability engine after its computation: an update keeps or rebuilds the records of the
// regions it is given, a meshed domain forces its interface into conflict and its edges into the
// incompatible set, and the user's free technique leaves the region without technique.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbInterface.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrStepReader.h"
#include "VyrTestCorpus.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
using State = VyrQelMsbInterfaceState;

struct Grid
{
  Grid()
  {
    if (FAILED(solid.built))
      return;
    engine.SetTopManager(&solid.Manager());
    VyrQelListOfTopologicalObject sweeps, blocks;
    computed = engine.ComputeMeshability(1, sweeps, blocks);
  }

  std::vector<State> States() const
  {
    std::vector<State> states;
    for (void* interface : engine.GetInterfaces())
      states.push_back(static_cast<VyrQelMsbInterface*>(interface)->_State);
    return states;
  }

  int Mapped() const
  {
    int mapped = 0;
    for (void* record : engine.GetRecords())
      mapped += static_cast<VyrQelMsbRegionMeshability*>(record)->IsMapped();
    return mapped;
  }

  VyrQelTopDomain* Shared() const
  {
    for (VyrQelTopDomain* domain : solid.Domains())
    {
      VyrQelTopRegion* regions[2] = {nullptr, nullptr};
      if (domain->GetRegions(regions) == 2)
        return domain;
    }
    return nullptr;
  }

  VyrTestRegionTopology solid{VyrBodyBuilder::BlockGrid(20.0, 20.0, 10.0, 2, 2, 1)};
  VyrQelMsbMeshabilityEngine engine{0, 2.0};
  HRESULT computed = E_FAIL;
};

// A meshable technique that cannot share one domain with any neighbour.
class RefusingTechnique : public VyrQelMsbMeshableVol
{
public:
  RefusingTechnique(VyrQelTopRegion* region, VyrQelTopDomain* refused)
      : VyrQelMsbMeshableVol(nullptr, region, 1, 0, 0, 1.0)
  {
    _Kind = VyrQelMsbTechKind::Free;
    _Meshable = 1;
    _IncompatibleDomains = new VyrQelListOfTopologicalObject();
    _IncompatibleDomains->Append(refused);
  }
  HRESULT Compute(VyrQelHashPTab*) override { return S_OK; }
  HRESULT Compute() override { return S_OK; }
  int GetStatus() override { return kFreshStatus; }
  void RegisterWireEnds(VyrQelHashPTab&) const override {}
};
}  // namespace

// With no region given, every record keeps its technique and its interfaces are made again; with a
// region given, its record is made again and the result is the same blocks.
TEST(MeshabilityUpdates, AnUpdateKeepsOrRebuildsTheGivenRegions)
{
  Grid grid;
  ASSERT_EQ(grid.computed, S_OK);
  ASSERT_EQ(grid.Mapped(), 4);
  const std::vector<State> states = grid.States();
  EXPECT_EQ(states, std::vector<State>(4, State::Independent));

  VyrQelListOfTopologicalObject none;
  ASSERT_EQ(grid.engine.UpdateMeshability(none, 1), S_OK);
  EXPECT_EQ(grid.engine.GetRecords().Size(), 4);
  EXPECT_EQ(grid.Mapped(), 4);
  EXPECT_EQ(grid.States(), states);

  // The rebuilt record is the last of the array while the order visits it first or in the middle:
  // each region in turn.
  for (VyrQelTopRegion* region = grid.solid.Region(); region; region = region->GetNext())
  {
    VyrQelListOfTopologicalObject changed;
    changed.Append(region);
    ASSERT_EQ(grid.engine.UpdateMeshability(changed, 1), S_OK);
    EXPECT_EQ(grid.engine.GetRecords().Size(), 4);
    ASSERT_NE(grid.engine.GetRecord(region), nullptr);
    EXPECT_TRUE(grid.engine.GetRecord(region)->IsMapped());
    EXPECT_EQ(grid.Mapped(), 4);
    EXPECT_EQ(grid.States(), std::vector<State>(4, State::Independent));
  }
}

// A domain meshed against both blocks' techniques puts its interface in conflict once; its edges
// then bound an incompatible interface, those of an outer face alone do not.
TEST(MeshabilityUpdates, AMeshedDomainMarksItsInterfaceAndItsEdges)
{
  Grid grid;
  ASSERT_EQ(grid.computed, S_OK);
  VyrQelTopDomain* shared = grid.Shared();
  ASSERT_NE(shared, nullptr);
  VyrQelListOfTopologicalObject edges;
  shared->GetEdges(edges, 1, 2);
  ASSERT_FALSE(edges.IsEmpty());
  const auto* edge = static_cast<const VyrQelTopEdge*>(edges.GetFastAt(0));
  EXPECT_FALSE(grid.engine.BoundsIncompatibleInterface(edge));
  EXPECT_FALSE(grid.engine.MarkConflictFromMesh(nullptr));

  EXPECT_TRUE(grid.engine.MarkConflictFromMesh(shared));
  EXPECT_FALSE(grid.engine.MarkConflictFromMesh(shared));  // already in conflict
  EXPECT_TRUE(grid.engine.BoundsIncompatibleInterface(edge));
  VyrQelListOfTopologicalObject incompatible;
  grid.engine.GetIncompatibleInterfaces(incompatible);
  ASSERT_EQ(incompatible.Size(), 1);
  EXPECT_EQ(incompatible.GetFastAt(0), shared);
  VyrQelListOfTopologicalObject bound;
  grid.engine.GetEdgesBoundIncompatibleInterfaces(bound);
  EXPECT_EQ(bound.Size(), edges.Size());

  // After the mesh is deleted the two blocks agree again.
  EXPECT_EQ(grid.engine.UpdateAfterGlobalMeshDeletion(), S_OK);
  EXPECT_EQ(grid.States(), std::vector<State>(4, State::Independent));
  EXPECT_FALSE(grid.engine.BoundsIncompatibleInterface(edge));
}

// The free technique makes the region's interfaces independent and leaves it without technique;
// removing the user technique gives it its block again.
TEST(MeshabilityUpdates, TheFreeUserTechniqueAndItsRemoval)
{
  Grid grid;
  ASSERT_EQ(grid.computed, S_OK);
  VyrQelTopRegion* region = grid.solid.Region();
  VyrQelListOfTopologicalObject regions;
  EXPECT_EQ(grid.engine.ApplyFreeUserTech(regions), E_INVALIDARG);
  regions.Append(region);
  ASSERT_EQ(grid.engine.ApplyFreeUserTech(regions), S_OK);
  const VyrQelMsbRegionMeshability* record = grid.engine.GetRecord(region);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetActiveTechnique(), nullptr);
  EXPECT_EQ(record->_UserApplied, 1);
  for (void* interface : record->_Interfaces)
    EXPECT_EQ(static_cast<VyrQelMsbInterface*>(interface)->_State, State::Independent);
  EXPECT_EQ(grid.Mapped(), 3);

  EXPECT_EQ(grid.engine.RemoveUserTech(nullptr), E_INVALIDARG);
  EXPECT_EQ(grid.engine.RemoveUserTech(region), S_OK);
  EXPECT_EQ(grid.engine.RemoveUserTech(region), S_FALSE);  // nothing left to remove
  EXPECT_TRUE(grid.engine.GetRecord(region)->IsMapped());
  EXPECT_EQ(grid.Mapped(), 4);
}

// Two blocks whose every candidate refuses the face they share: deciding the unmeshed regions again
// tries each candidate once and ends, the conflict kept.
TEST(MeshabilityUpdates, AConflictThatNoCandidateRemovesEnds)
{
  VyrTestRegionTopology blocks{VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1)};
  ASSERT_EQ(blocks.built, S_OK);
  VyrQelMsbMeshabilityEngine engine(0, 1.0);
  engine.SetTopManager(&blocks.Manager());
  VyrQelListOfTopologicalObject regions;
  VyrQelTopDomain* shared = nullptr;
  for (VyrQelTopDomain* domain : blocks.Domains())
  {
    VyrQelTopRegion* pair[2] = {nullptr, nullptr};
    if (domain->GetRegions(pair) == 2)
      shared = domain;
  }
  ASSERT_NE(shared, nullptr);
  for (VyrQelTopRegion* region = blocks.Region(); region; region = region->GetNext())
  {
    VyrQelMsbRegionMeshability* record = engine.GetOrCreateRecord(region);
    ASSERT_NE(record, nullptr);
    for (int candidate = 0; candidate < 3; ++candidate)
      record->_Candidates.Append(new RefusingTechnique(region, shared));
    record->_ActiveIndex = 0;
    record->_Computed = 1;
    ASSERT_EQ(engine.CreateInterfaces(record), S_OK);
    regions.Append(region);
  }
  ASSERT_EQ(engine.GetInterfaces().Size(), 1);

  EXPECT_EQ(engine.UpdateUnMeshedRegions(regions), S_OK);
  EXPECT_EQ(engine.CountConflicts(), 1);
  EXPECT_EQ(static_cast<VyrQelMsbInterface*>(engine.GetInterfaces().GetFirst())->_State, State::Conflict);
}

// Without a topology or arguments the updates say so and change nothing.
TEST(MeshabilityUpdates, MissingArgumentsAreRefused)
{
  VyrQelMsbMeshabilityEngine engine(0, 1.0);
  VyrQelListOfTopologicalObject none;
  EXPECT_EQ(engine.UpdateMeshability(none, 1), E_UNEXPECTED);
  EXPECT_EQ(engine.ApplyUserTechniques(), E_UNEXPECTED);
  EXPECT_EQ(engine.ApplyUserTech(nullptr), E_INVALIDARG);
  EXPECT_EQ(engine.BuildStructureTech(nullptr), E_INVALIDARG);
  EXPECT_EQ(engine.UpdateUnMeshedRegions(none), S_OK);
  unsigned char lateral = 1, target = 1, mapped = 1;
  EXPECT_TRUE(engine.ConsistentSurfaceMesh(nullptr, 0, lateral, target, mapped));
  EXPECT_EQ(lateral + target + mapped, 0);
  EXPECT_FALSE(engine.BoundsIncompatibleInterface(nullptr));
}

// A requested free technique waits on its record until the requests are applied; a user technique
// whose specification is still there stays, one whose specification is gone is dropped and the
// block comes back.
TEST(MeshabilityUpdates, UserTechniquesAreAppliedAndDroppedWithTheirRequests)
{
  Grid grid;
  ASSERT_EQ(grid.computed, S_OK);
  VyrQelTopRegion* region = grid.solid.Region();
  ASSERT_EQ(grid.engine.BuildFreeUserTech(region), S_OK);
  EXPECT_EQ(grid.engine.BuildFreeUserTech(nullptr), E_INVALIDARG);
  ASSERT_EQ(grid.engine.ApplyUserTechniques(), S_OK);
  const VyrQelMsbRegionMeshability* record = grid.engine.GetRecord(region);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->_UserApplied, 1);
  EXPECT_EQ(record->GetActiveTechnique(), nullptr);
  EXPECT_EQ(grid.Mapped(), 3);

  VyrQelHashPTab requested;
  requested.FindOrAdd(region);
  unsigned char changed = 9;
  ASSERT_EQ(grid.engine.DeleteInactiveUserTech(requested, changed), S_OK);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(grid.Mapped(), 3);

  VyrQelHashPTab none;
  ASSERT_EQ(grid.engine.DeleteInactiveUserTech(none, changed), S_OK);
  EXPECT_EQ(changed, 1);
  ASSERT_NE(grid.engine.GetRecord(region), nullptr);
  EXPECT_EQ(grid.engine.GetRecord(region)->_UserApplied, 0);
  EXPECT_EQ(grid.Mapped(), 4);
  EXPECT_EQ(grid.engine.GetRecords().Size(), 4);
  EXPECT_EQ(grid.States(), std::vector<State>(4, State::Independent));
}

// Sweeps made again one region at a time: the rebuilt record, last of the array, pulls the
// neighbours across its source and target forward, and every block of the bored block sweeps again
// with the interfaces as they were.
TEST(MeshabilityUpdates, AnUpdateOfOneSweepKeepsTheSweepsAndTheirInterfaces)
{
  const VyrBody_var body = VyrTestMadeBody("bored-block.step");
  ASSERT_FALSE(HasFailure()) << "bored-block.step not read";
  VyrTestRegionTopology solid(body);
  ASSERT_EQ(solid.built, S_OK);
  VyrQelMsbMeshabilityEngine engine(0, 2.5);
  engine.SetTopManager(&solid.Manager());
  VyrQelListOfTopologicalObject sweeps, blocks;
  ASSERT_EQ(engine.ComputeMeshability(1, sweeps, blocks), S_OK);
  const auto sweepCount = [&engine] {
    int count = 0;
    for (void* record : engine.GetRecords())
      count += static_cast<VyrQelMsbRegionMeshability*>(record)->IsSweep();
    return count;
  };
  const auto states = [&engine] {
    std::vector<State> all;
    for (void* interface : engine.GetInterfaces())
      all.push_back(static_cast<VyrQelMsbInterface*>(interface)->_State);
    std::sort(all.begin(), all.end());
    return all;
  };
  ASSERT_EQ(sweepCount(), 4);
  const std::vector<State> before = states();
  for (VyrQelTopRegion* region = solid.Region(); region; region = region->GetNext())
  {
    VyrQelListOfTopologicalObject changed;
    changed.Append(region);
    ASSERT_EQ(engine.UpdateMeshability(changed, 1), S_OK);
    EXPECT_EQ(engine.GetRecords().Size(), 4);
    EXPECT_EQ(sweepCount(), 4);
    EXPECT_EQ(states(), before);
  }
}

// A block made free has no candidate left: a block requested on it afterwards is built afresh on the
// corners its mapped neighbours impose, and applied it agrees with them on every shared face.
TEST(MeshabilityUpdates, ABlockRequestedOnAFreedRegionIsBuiltAgainstItsNeighbours)
{
  Grid grid;
  ASSERT_EQ(grid.computed, S_OK);
  VyrQelTopRegion* region = grid.solid.Region();
  VyrQelListOfTopologicalObject freed;
  freed.Append(region);
  ASSERT_EQ(grid.engine.ApplyFreeUserTech(freed), S_OK);
  const VyrQelMsbRegionMeshability* record = grid.engine.GetRecord(region);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->GetActiveTechnique(), nullptr);
  ASSERT_TRUE(record->_Candidates.IsEmpty());

  ASSERT_EQ(grid.engine.BuildStructureTech(region), S_OK);
  const VyrQelMsbMeshableVol* user = record->GetUserTechnique();
  ASSERT_NE(user, nullptr);
  EXPECT_TRUE(user->IsMapped());
  EXPECT_EQ(record->_OwnsUserTechnique, 1);
  EXPECT_EQ(record->GetActiveTechnique(), nullptr);  // built, not applied
  ASSERT_EQ(grid.engine.ApplyUserTech(region), S_OK);
  EXPECT_EQ(grid.engine.GetActiveMeshTech(region), user);
  EXPECT_EQ(grid.Mapped(), 4);
  EXPECT_EQ(grid.States(), std::vector<State>(4, State::Independent));
}

namespace
{
// A meshable technique that accepts the collapse of every edge and names the end it would keep.
class CollapsingTechnique : public VyrQelMsbMeshableVol
{
public:
  enum class Keeps { Start, End, Nothing, Refuses };
  CollapsingTechnique(VyrQelTopRegion* region, Keeps keeps)
      : VyrQelMsbMeshableVol(nullptr, region, 1, 0, 0, 1.0),
        _Keeps(keeps)
  {
    _Kind = VyrQelMsbTechKind::Free;
    _Meshable = 1;
  }
  HRESULT Compute(VyrQelHashPTab*) override { return S_OK; }
  HRESULT Compute() override { return S_OK; }
  int GetStatus() override { return kFreshStatus; }
  void RegisterWireEnds(VyrQelHashPTab&) const override {}
  bool CanCollapseEdge(VyrQelTopDomain*, VyrQelTopEdge* edge, VyrQelTopVertex*& kept) const override
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    kept = _Keeps == Keeps::Start ? start : _Keeps == Keeps::End ? end : nullptr;
    return _Keeps != Keeps::Refuses;
  }

private:
  Keeps _Keeps;
};

// Blocks of the given grid, each with one collapsing technique; the first block's keeps `first`, the
// others' keep `others`.
struct Collapsing
{
  Collapsing(VyrBody_var body, double size, CollapsingTechnique::Keeps first,
             CollapsingTechnique::Keeps others)
      : solid(std::move(body)),
        engine(0, size)
  {
    if (FAILED(solid.built))
      return;
    engine.SetTopManager(&solid.Manager());
    for (VyrQelTopRegion* region = solid.Region(); region; region = region->GetNext())
    {
      VyrQelMsbRegionMeshability* record = engine.GetOrCreateRecord(region);
      if (!record)
        return;
      record->_Candidates.Append(new CollapsingTechnique(region, region == solid.Region() ? first : others));
      record->_ActiveIndex = 0;
      record->_Computed = 1;
      if (FAILED(engine.CreateInterfaces(record)))
        return;
    }
    built = S_OK;
  }

  VyrTestRegionTopology solid;
  VyrQelMsbMeshabilityEngine engine;
  HRESULT built = E_FAIL;
};

std::vector<double> Lengths(const VyrQelListOfTopologicalObject& edges)
{
  std::vector<double> lengths;
  for (VyrQelTopologicalObject* edge : edges)
    lengths.push_back(std::round(static_cast<VyrQelTopEdge*>(edge)->GetLength(1) * 1e6) / 1e6);
  std::sort(lengths.begin(), lengths.end());
  return lengths;
}

bool ShareAnEnd(const VyrQelListOfTopologicalObject& edges)
{
  VyrQelHashPTab ends;
  for (VyrQelTopologicalObject* edge : edges)
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    static_cast<VyrQelTopEdge*>(edge)->GetCurrentVertices(start, end);
    if (ends.Locate(start) || ends.Locate(end))
      return true;
    ends.FindOrAdd(start);
    ends.FindOrAdd(end);
  }
  return false;
}
}  // namespace

// The face two blocks share is 10 by 6: its edges shorter than a quarter of the mesh size may
// collapse when both techniques accept and keep different ends, two at most since no two collapsed
// edges share an end.
TEST(MeshabilityUpdates, TheShortEdgesOfASharedFaceCollapseWhenBothSidesKeepDifferentEnds)
{
  using Keeps = CollapsingTechnique::Keeps;
  struct Case
  {
    double size;
    Keeps first;
    Keeps others;
    std::vector<double> lengths;
  };
  const Case cases[] = {
      {0.0, Keeps::Start, Keeps::End, {}},       // no mesh size, nothing collapses
      {20.0, Keeps::Start, Keeps::End, {}},      // limit 5: every edge is longer
      {30.0, Keeps::Start, Keeps::End, {6, 6}},  // limit 7.5: the two short edges
      {30.0, Keeps::End, Keeps::Start, {6, 6}},  //
      {100.0, Keeps::Start, Keeps::End, {}},     // every edge, two at most (checked below)
      {30.0, Keeps::Start, Keeps::Start, {}},    // both sides keep the same end
      {30.0, Keeps::Start, Keeps::Nothing, {}},  // one side names no end
      {30.0, Keeps::Refuses, Keeps::End, {}},    // one side refuses
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.size);
    Collapsing blocks(VyrBodyBuilder::BlockGrid(20.0, 10.0, 6.0, 2, 1, 1), c.size, c.first, c.others);
    ASSERT_EQ(blocks.built, S_OK);
    ASSERT_EQ(blocks.engine.GetInterfaces().Size(), 1);
    VyrQelListOfTopologicalObject edges;
    blocks.engine.GetCollapsableShortEdges(edges);
    if (c.size == 100.0)
    {
      EXPECT_EQ(edges.Size(), 2);
      EXPECT_FALSE(ShareAnEnd(edges));
      continue;
    }
    EXPECT_EQ(Lengths(edges), c.lengths);
  }

  // An edge already in the list holds its ends: the short edges touching it stay.
  Collapsing blocks(VyrBodyBuilder::BlockGrid(20.0, 10.0, 6.0, 2, 1, 1), 100.0, Keeps::Start, Keeps::End);
  ASSERT_EQ(blocks.built, S_OK);
  VyrQelTopDomain* shared = nullptr;
  for (VyrQelTopDomain* domain : blocks.solid.Domains())
  {
    VyrQelTopRegion* pair[2] = {nullptr, nullptr};
    if (domain->GetRegions(pair) == 2)
      shared = domain;
  }
  ASSERT_NE(shared, nullptr);
  VyrQelListOfTopologicalObject sides;
  shared->GetEdges(sides, 1, 2);
  ASSERT_EQ(sides.Size(), 4);
  VyrQelListOfTopologicalObject edges;
  edges.Append(sides.GetFastAt(0));
  blocks.engine.GetCollapsableShortEdges(edges);
  EXPECT_EQ(edges.Size(), 2);
  EXPECT_FALSE(ShareAnEnd(edges));
}

// Where four blocks meet, the edge they share bounds four regions and never collapses. Only the first
// block's techniques keep other ends than their neighbours', so on its two shared faces only the short
// edge on the outside collapses.
TEST(MeshabilityUpdates, AnEdgeAroundWhichThreeBlocksOrMoreMeetDoesNotCollapse)
{
  using Keeps = CollapsingTechnique::Keeps;
  Collapsing blocks(VyrBodyBuilder::BlockGrid(20.0, 20.0, 4.0, 2, 2, 1), 30.0, Keeps::Start, Keeps::End);
  ASSERT_EQ(blocks.built, S_OK);
  ASSERT_EQ(blocks.engine.GetInterfaces().Size(), 4);
  VyrQelListOfTopologicalObject edges;
  blocks.engine.GetCollapsableShortEdges(edges);
  EXPECT_EQ(Lengths(edges), std::vector<double>(2, 4.0));
  for (VyrQelTopologicalObject* edge : edges)
  {
    VyrQelHashPTab regions;
    for (VyrQelTopEdgeUse* use = static_cast<VyrQelTopEdge*>(edge)->GetFirstUse(); use;
         use = use->GetNextRadial())
    {
      VyrQelTopRegion* around[2] = {nullptr, nullptr};
      const int count = use->GetDomain() ? use->GetDomain()->GetRegions(around) : 0;
      for (int i = 0; i < count; ++i)
        regions.FindOrAdd(around[i]);
    }
    EXPECT_LT(regions.Size(), 3);
  }
  EXPECT_FALSE(ShareAnEnd(edges));
}

// A cylinder sweeps from one disc: asking for a sweep from that disc takes the computed sweep as the
// user's, without making another, and applying it keeps that very technique. Applying a user
// technique that was never asked for is refused and leaves the sweep in place.
TEST(MeshabilityUpdates, ARequestedSweepFromTheComputedSourceIsTheComputedSweep)
{
  VyrTestRegionTopology cylinder{VyrBodyBuilder::Cylinder(5.0, 20.0)};
  ASSERT_EQ(cylinder.built, S_OK);
  VyrQelMsbMeshabilityEngine engine(0, 2.5);
  engine.SetTopManager(&cylinder.Manager());
  VyrQelListOfTopologicalObject sweeps, blocks;
  ASSERT_EQ(engine.ComputeMeshability(1, sweeps, blocks), S_OK);
  VyrQelTopRegion* region = cylinder.Region();
  VyrQelMsbRegionMeshability* record = engine.GetRecord(region);
  ASSERT_NE(record, nullptr);
  VyrQelMsbMeshableVol* computed = record->GetActiveTechnique();
  ASSERT_NE(computed, nullptr);
  ASSERT_EQ(computed->GetKind(), VyrQelMsbTechKind::Sweep);

  EXPECT_EQ(engine.ApplyUserTech(region), E_FAIL);
  EXPECT_EQ(record->GetActiveTechnique(), computed);
  EXPECT_EQ(record->_UserApplied, 0);

  VyrQelListOfTopologicalObject sources(1), targets(1);
  ASSERT_EQ(engine.GetSwpSrcTgtDomains(sources, targets), S_OK);
  ASSERT_EQ(sources.Size(), 1);
  unsigned char prepared = 9;
  ASSERT_EQ(engine.BuildSweepTech(region, sources, prepared), S_OK);
  EXPECT_EQ(record->GetUserTechnique(), computed);
  EXPECT_EQ(record->_OwnsUserTechnique, 0);
  ASSERT_TRUE(SUCCEEDED(engine.ApplyUserTech(region)));
  EXPECT_EQ(record->GetActiveTechnique(), computed);
  EXPECT_EQ(record->_UserApplied, 1);
  EXPECT_EQ(record->_UserKind, static_cast<std::uint32_t>(VyrQelMsbTechKind::Sweep));
}

// Removing a block's record takes its two interfaces out of the engine and out of its neighbours'
// lists; a region named again, without a record by then, changes nothing more.
TEST(MeshabilityUpdates, RemovingARecordTakesItsInterfacesFromItsNeighbours)
{
  Grid grid;
  ASSERT_EQ(grid.computed, S_OK);
  ASSERT_EQ(grid.engine.GetInterfaces().Size(), 4);
  VyrQelTopRegion* region = grid.solid.Region();
  VyrQelListOfTopologicalObject removed;
  removed.Append(region);
  removed.Append(region);
  ASSERT_EQ(grid.engine.RemoveRecords(removed), S_OK);
  EXPECT_EQ(grid.engine.GetRecord(region), nullptr);
  EXPECT_EQ(grid.engine.GetRecords().Size(), 3);
  EXPECT_EQ(grid.engine.GetInterfaces().Size(), 2);
  int registered = 0;
  for (void* entry : grid.engine.GetRecords())
    for (void* interface : static_cast<VyrQelMsbRegionMeshability*>(entry)->_Interfaces)
    {
      ++registered;
      EXPECT_TRUE(grid.engine.GetInterfaces().Contains(interface));
    }
  EXPECT_EQ(registered, 4);  // each remaining interface in the lists of its two records
  EXPECT_EQ(grid.Mapped(), 3);
}
