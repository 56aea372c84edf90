// The meshability engine on partitioned blocks: the visiting order of the regions, the records and
// interfaces it makes, the search that takes other candidates to remove a conflict, and assemblies
// that only sweep.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbInterface.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbMeshableVol.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbStructuredDomain.h"
#include "VyrQelMsbStructuredSide.h"
#include "VyrQelMsbStructuredVol.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using State = VyrQelMsbInterfaceState;

std::vector<VyrQelTopRegion*> Regions(VyrQelTopManager& manager)
{
  std::vector<VyrQelTopRegion*> regions;
  for (VyrQelTopRegion* region = manager.GetFirstRegion(); region; region = region->GetNext())
    regions.push_back(region);
  return regions;
}

std::vector<VyrQelTopRegion*> Ordered(const VyrQelArrayOfPtr& order)
{
  std::vector<VyrQelTopRegion*> regions;
  for (void* region : order)
    regions.push_back(static_cast<VyrQelTopRegion*>(region));
  return regions;
}

// A technique of no kind that only knows the domain it cannot share: two of them meet in conflict on
// that domain and are undecided elsewhere.
class RefusingTechnique : public VyrQelMsbMeshableVol
{
public:
  RefusingTechnique(VyrQelTopRegion* region, VyrQelTopDomain* refused)
      : VyrQelMsbMeshableVol(nullptr, region, 1, 0, 0, 1.0)
  {
    _Kind = VyrQelMsbTechKind::Free;
    _Meshable = 1;
    if (refused)
    {
      _IncompatibleDomains = new VyrQelListOfTopologicalObject();
      _IncompatibleDomains->Append(refused);
    }
  }
  HRESULT Compute(VyrQelHashPTab*) override { return S_OK; }
  HRESULT Compute() override { return S_OK; }
  int GetStatus() override { return kFreshStatus; }
  void RegisterWireEnds(VyrQelHashPTab&) const override {}
  void AlsoRefuse(VyrQelTopDomain* domain) { _IncompatibleDomains->Append(domain); }
};

// Two blocks side by side, recorded by the engine with the given candidates and one interface.
struct TwoBlocks
{
  TwoBlocks()
  {
    engine.SetTopManager(&blocks.Manager());
    for (VyrQelTopRegion* region : Regions(blocks.Manager()))
      EXPECT_EQ(engine.AddRegion(region, 1, 0, 0), S_OK);
    first = static_cast<VyrQelMsbRegionMeshability*>(engine.GetRecords()[1]);
    second = static_cast<VyrQelMsbRegionMeshability*>(engine.GetRecords()[2]);
    for (VyrQelTopDomain* domain : blocks.Domains())
    {
      VyrQelTopRegion* regions[2] = {nullptr, nullptr};
      if (domain->GetRegions(regions) == 2)
        shared = domain;
    }
  }

  // The record's candidates, in place of any that the engine found.
  void Candidates(VyrQelMsbRegionMeshability* record, const std::vector<bool>& refusing)
  {
    record->Reset();
    for (const bool refuses : refusing)
      record->_Candidates.Append(new RefusingTechnique(record->_Region, refuses ? shared : nullptr));
    record->_ActiveIndex = 0;
    record->_Computed = 1;
  }

  VyrQelMsbInterface* Interface() const
  {
    return static_cast<VyrQelMsbInterface*>(engine.GetInterfaces().GetFirst());
  }

  VyrTestRegionTopology blocks{VyrBodyBuilder::BlockGrid(10.0, 10.0, 10.0, 2, 1, 1)};
  VyrQelMsbMeshabilityEngine engine{0, 1.0};
  VyrQelMsbRegionMeshability* first = nullptr;
  VyrQelMsbRegionMeshability* second = nullptr;
  VyrQelTopDomain* shared = nullptr;
};
}  // namespace

TEST(MeshabilityEngine, TheRegionWithMostSharedDomainsSeedsTheOrder)
{
  VyrTestRegionTopology row{VyrBodyBuilder::BlockGrid(30.0, 10.0, 10.0, 3, 1, 1)};
  ASSERT_EQ(row.built, S_OK);
  const std::vector<VyrQelTopRegion*> regions = Regions(row.Manager());
  ASSERT_EQ(regions.size(), 3u);
  VyrQelMsbMeshabilityEngine engine(0, 1.0);
  engine.SetTopManager(&row.Manager());

  VyrQelArrayOfPtr order;
  ASSERT_EQ(engine.OrderRegions(order), S_OK);
  const std::vector<VyrQelTopRegion*> ordered = Ordered(order);
  ASSERT_EQ(ordered.size(), 3u);
  // The middle block touches both others; they follow it.
  VyrQelTopRegion* middle = nullptr;
  for (VyrQelTopRegion* region : regions)
  {
    int shared = 0;
    for (int i = 0; i < region->GetNumberOfDomains(); ++i)
    {
      short orientation = 0;
      VyrQelTopRegion* pair[2] = {nullptr, nullptr};
      shared += region->GetDomain(i, orientation)->GetRegions(pair) == 2;
    }
    if (shared == 2)
      middle = region;
  }
  EXPECT_EQ(ordered.front(), middle);
}

// A region that is not active has no volume to mesh: the order leaves it out and still succeeds.
TEST(MeshabilityEngine, AnInactiveRegionStaysOutOfTheOrder)
{
  VyrTestRegionTopology row{VyrBodyBuilder::BlockGrid(30.0, 10.0, 10.0, 3, 1, 1)};
  ASSERT_EQ(row.built, S_OK);
  const std::vector<VyrQelTopRegion*> regions = Regions(row.Manager());
  ASSERT_EQ(regions.size(), 3u);
  for (VyrQelTopRegion* inactive : regions)
  {
    inactive->SetNotFlag(static_cast<int>(VyrQelTopStatus::Active));
    VyrQelMsbMeshabilityEngine engine(0, 1.0);
    engine.SetTopManager(&row.Manager());
    VyrQelArrayOfPtr order;
    EXPECT_EQ(engine.OrderRegions(order), S_OK);
    const std::vector<VyrQelTopRegion*> ordered = Ordered(order);
    EXPECT_EQ(ordered.size(), 2u);
    EXPECT_EQ(std::count(ordered.begin(), ordered.end(), inactive), 0);
    VyrQelListOfTopologicalObject none;
    EXPECT_EQ(engine.ComputeMeshability(1, none, none), S_OK);
    EXPECT_EQ(engine.GetRecords().Size(), 2);
    inactive->SetFlag(static_cast<int>(VyrQelTopStatus::Active));
  }
}

TEST(MeshabilityEngine, AComputationNeedsATopologyWithVolumes)
{
  VyrQelMsbMeshabilityEngine engine(0, 1.0);
  VyrQelListOfTopologicalObject none;
  EXPECT_EQ(engine.ComputeMeshability(1, none, none), E_UNEXPECTED);
  VyrQelArrayOfPtr order;
  EXPECT_EQ(engine.OrderRegions(order), E_UNEXPECTED);
  EXPECT_EQ(engine.ComputeInterfaceState(nullptr, nullptr, nullptr), State::Undecided);
  EXPECT_EQ(engine.CountConflicts(), 0);
}

// A null topology manager leaves the engine on the one it has, and every record constrains the others
// again after a reset of the marks.
TEST(MeshabilityEngine, ANullTopologyKeepsTheEnginesAndTheConstrainingMarksAreReset)
{
  TwoBlocks pair;
  ASSERT_EQ(pair.blocks.built, S_OK);
  VyrQelTopManager* manager = pair.engine.GetTopManager();
  ASSERT_NE(manager, nullptr);
  pair.engine.SetTopManager(nullptr);
  EXPECT_EQ(pair.engine.GetTopManager(), manager);
  EXPECT_EQ(pair.engine.GetRecord(pair.first->_Region), pair.first);  // the map is not emptied

  pair.first->_Constraining = 0;
  pair.second->_Constraining = 0;
  pair.engine.ResetConstraining();
  EXPECT_EQ(pair.first->_Constraining, 1);
  EXPECT_EQ(pair.second->_Constraining, 1);
}

// Each block is recorded once, and the two are joined by one interface that the block recorded first
// starts, however often the interfaces of the second are made.
TEST(MeshabilityEngine, OneInterfaceJoinsTwoRecordedBlocks)
{
  TwoBlocks pair;
  ASSERT_EQ(pair.blocks.built, S_OK);
  EXPECT_EQ(pair.engine.GetRecords().Size(), 2);
  pair.Candidates(pair.first, {false});
  pair.Candidates(pair.second, {false});
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(pair.engine.CreateInterfaces(pair.second), S_OK);
  ASSERT_EQ(pair.engine.GetInterfaces().Size(), 1);
  EXPECT_EQ(pair.Interface()->_StartRecord, pair.first);
  EXPECT_EQ(pair.Interface()->_EndRecord, pair.second);
  EXPECT_EQ(pair.Interface()->_Domain, pair.shared);
  EXPECT_EQ(pair.Interface()->_State, State::Undecided);
}

TEST(MeshabilityEngine, TheRegionTakesItsNextCandidateWhenTheFirstConflicts)
{
  TwoBlocks pair;
  ASSERT_EQ(pair.blocks.built, S_OK);
  ASSERT_NE(pair.shared, nullptr);
  pair.Candidates(pair.first, {false});
  pair.Candidates(pair.second, {true, false});
  ASSERT_EQ(pair.engine.CreateInterfaces(pair.second), S_OK);
  ASSERT_NE(pair.Interface(), nullptr);
  EXPECT_EQ(pair.Interface()->_StartRecord, pair.first);  // the record made first starts it

  EXPECT_EQ(pair.engine.EvaluateInterfaces(pair.second, 1), S_OK);
  EXPECT_EQ(pair.second->GetActiveTechnique(),
            static_cast<VyrQelMsbMeshableVol*>(pair.second->_Candidates[2]));
  EXPECT_EQ(pair.engine.CountConflicts(), 0);
}

TEST(MeshabilityEngine, TheSearchChangesTheNeighbourWhenTheRegionCannotAvoidTheConflict)
{
  TwoBlocks pair;
  ASSERT_EQ(pair.blocks.built, S_OK);
  pair.Candidates(pair.first, {true, false});
  pair.Candidates(pair.second, {false, false});
  ASSERT_EQ(pair.engine.CreateInterfaces(pair.second), S_OK);

  EXPECT_EQ(pair.engine.EvaluateInterfaces(pair.second, 1), S_OK);
  EXPECT_EQ(pair.first->GetActiveTechnique(), static_cast<VyrQelMsbMeshableVol*>(pair.first->_Candidates[2]));
  EXPECT_EQ(pair.engine.CountConflicts(), 0);
}

// Every pair conflicts: the search tries each candidate once and ends, keeping the conflict.
TEST(MeshabilityEngine, AConflictThatNoCandidateRemovesEndsTheSearch)
{
  TwoBlocks pair;
  ASSERT_EQ(pair.blocks.built, S_OK);
  pair.Candidates(pair.first, {true, true, true});
  pair.Candidates(pair.second, {true, true});
  ASSERT_EQ(pair.engine.CreateInterfaces(pair.second), S_OK);

  EXPECT_EQ(pair.engine.EvaluateInterfaces(pair.second, 1), S_OK);
  EXPECT_EQ(pair.engine.CountConflicts(), 1);
  EXPECT_NE(pair.first->GetActiveTechnique(), nullptr);
  EXPECT_NE(pair.second->GetActiveTechnique(), nullptr);
}

// The middle block of a row conflicts with both neighbours, whose one technique cannot change: its
// next candidate clears one of the two conflicts, and the search keeps that better configuration.
TEST(MeshabilityEngine, TheSearchKeepsACandidateThatLeavesFewerConflicts)
{
  VyrTestRegionTopology row{VyrBodyBuilder::BlockGrid(30.0, 10.0, 10.0, 3, 1, 1)};
  ASSERT_EQ(row.built, S_OK);
  VyrQelMsbMeshabilityEngine engine(0, 1.0);
  engine.SetTopManager(&row.Manager());
  const std::vector<VyrQelTopRegion*> regions = Regions(row.Manager());
  ASSERT_EQ(regions.size(), 3u);
  for (VyrQelTopRegion* region : regions)
    ASSERT_EQ(engine.AddRegion(region, 1, 0, 0), S_OK);
  std::vector<VyrQelTopDomain*> shared;
  for (VyrQelTopDomain* domain : row.Domains())
  {
    VyrQelTopRegion* around[2] = {nullptr, nullptr};
    if (domain->GetRegions(around) == 2)
      shared.push_back(domain);
  }
  ASSERT_EQ(shared.size(), 2u);
  VyrQelMsbRegionMeshability* middle = nullptr;
  for (VyrQelTopRegion* region : regions)
  {
    VyrQelMsbRegionMeshability* record = engine.GetRecord(region);
    ASSERT_NE(record, nullptr);
    record->Reset();
    record->_ActiveIndex = 0;
    record->_Computed = 1;
    VyrQelTopRegion* firstSide[2] = {nullptr, nullptr};
    VyrQelTopRegion* secondSide[2] = {nullptr, nullptr};
    shared[0]->GetRegions(firstSide);
    shared[1]->GetRegions(secondSide);
    const bool inFirst = firstSide[0] == region || firstSide[1] == region;
    const bool inSecond = secondSide[0] == region || secondSide[1] == region;
    if (inFirst && inSecond)
    {
      middle = record;
      auto* both = new RefusingTechnique(region, shared[0]);
      both->AlsoRefuse(shared[1]);
      record->_Candidates.Append(both);
      record->_Candidates.Append(new RefusingTechnique(region, shared[1]));
    }
    else
      record->_Candidates.Append(new RefusingTechnique(region, nullptr));
  }
  ASSERT_NE(middle, nullptr);
  for (VyrQelTopRegion* region : regions)
    ASSERT_EQ(engine.CreateInterfaces(engine.GetRecord(region)), S_OK);
  ASSERT_EQ(engine.GetInterfaces().Size(), 2);
  for (void* entry : engine.GetInterfaces())
  {
    auto* interface = static_cast<VyrQelMsbInterface*>(entry);
    interface->_State =
        engine.ComputeInterfaceState(interface->_StartRecord->GetActiveTechnique(),
                                     interface->_EndRecord->GetActiveTechnique(), interface->_Domain);
  }
  ASSERT_EQ(engine.CountConflicts(), 2);

  EXPECT_EQ(engine.ResolveConflicts(middle), S_OK);
  EXPECT_EQ(middle->GetActiveTechnique(), static_cast<VyrQelMsbMeshableVol*>(middle->_Candidates[2]));
  EXPECT_EQ(engine.CountConflicts(), 1);
  EXPECT_EQ(middle->CountConflictInterfaces(), 1);
}

// Eight blocks of a cube share twelve faces;
// every block is mapped and every shared face independent.
TEST(MeshabilityEngine, TheBlocksOfAGridAreMappedAndIndependent)
{
  VyrTestRegionTopology grid{VyrBodyBuilder::BlockGrid(20.0, 20.0, 20.0, 2, 2, 2)};
  ASSERT_EQ(grid.built, S_OK);
  VyrQelMsbMeshabilityEngine engine(0, 2.0);
  engine.SetTopManager(&grid.Manager());
  VyrQelListOfTopologicalObject none;
  ASSERT_EQ(engine.ComputeMeshability(1, none, none), S_OK);

  ASSERT_EQ(engine.GetRecords().Size(), 8);
  for (const void* entry : engine.GetRecords())
    EXPECT_TRUE(static_cast<const VyrQelMsbRegionMeshability*>(entry)->IsMapped());
  ASSERT_EQ(engine.GetInterfaces().Size(), 12);
  for (const void* entry : engine.GetInterfaces())
    EXPECT_EQ(static_cast<const VyrQelMsbInterface*>(entry)->_State, State::Independent);
  EXPECT_EQ(engine.CountConflicts(), 0);
}

// The search over the candidates of the record to change: the first that agrees with the neighbour's
// technique under trial is taken and the next one is kept for later; when none is left, no state was
// found and the entry has no candidate any more.
TEST(MeshabilityEngine, ACompatibleCandidateIsTheNextOneThatAgreesWithTheNeighbour)
{
  TwoBlocks pair;
  ASSERT_EQ(pair.blocks.built, S_OK);
  pair.Candidates(pair.first, {false});
  pair.Candidates(pair.second, {true, false, true});
  ASSERT_EQ(pair.engine.CreateInterfaces(pair.second), S_OK);
  pair.first->_SavedIndex = 0;
  pair.second->_SavedIndex = 0;
  const auto candidate = [&](int index) {
    return static_cast<VyrQelMsbMeshableVol*>(pair.second->_Candidates[index + 1]);
  };

  VyrQelMsbPendingEntry entry;
  entry.from = pair.first;
  entry.to = pair.second;
  entry.interface = pair.Interface();
  entry.nextCandidate = candidate(0);
  int state = -1;
  EXPECT_EQ(pair.second->FindCompatibleCandidate(pair.engine, entry, state), candidate(1));
  EXPECT_NE(state, static_cast<int>(State::Conflict));
  EXPECT_EQ(entry.nextCandidate, candidate(2));

  state = -1;
  EXPECT_EQ(pair.second->FindCompatibleCandidate(pair.engine, entry, state), nullptr);
  EXPECT_EQ(state, static_cast<int>(State::Undecided));
  EXPECT_EQ(entry.nextCandidate, nullptr);
}

// Two blocks meet without conflict only where their structured domains on the shared face have the
// same corner vertices: a different count, or as many corners but not the same, is a conflict.
TEST(MeshabilityEngine, StructuredNeighboursAgreeOnlyOnTheSameCorners)
{
  VyrTestRegionTopology blocks{VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1)};
  ASSERT_EQ(blocks.built, S_OK);
  VyrQelMsbMeshabilityEngine engine(0, 2.0);
  engine.SetTopManager(&blocks.Manager());
  VyrQelListOfTopologicalObject none;
  ASSERT_EQ(engine.ComputeMeshability(1, none, none), S_OK);
  ASSERT_EQ(engine.GetInterfaces().Size(), 1);
  auto* interface = static_cast<VyrQelMsbInterface*>(engine.GetInterfaces().GetFirst());
  VyrQelTopDomain* shared = interface->_Domain;
  VyrQelMsbMeshableVol* start = interface->_StartRecord->GetActiveTechnique();
  VyrQelMsbMeshableVol* end = interface->_EndRecord->GetActiveTechnique();
  ASSERT_TRUE(start && start->IsMapped() && end && end->IsMapped());

  // The structured domain of each block on the shared face.
  const auto onShared = [shared](VyrQelMsbMeshableVol* technique) -> VyrQelMsbStructuredDomain* {
    auto* block = static_cast<VyrQelMsbStructuredVol*>(technique);
    for (int i = 0; i < block->GetNumberOfSides(); ++i)
      if (const VyrQelMsbStructuredSide* side = block->GetSide(i))
        for (void* entry : side->GetDomains())
          if (auto* domain = static_cast<VyrQelMsbStructuredDomain*>(entry); domain->ContainsFace(shared))
            return domain;
    return nullptr;
  };
  VyrQelMsbStructuredDomain* first = onShared(start);
  VyrQelMsbStructuredDomain* second = onShared(end);
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->GetCorners().Size(), 4);
  EXPECT_EQ(engine.ComputeInterfaceState(start, end, shared), State::Independent);

  VyrQelListOfTopologicalObject four;
  four.Append(first->GetCorners());
  const auto corners = [&four](std::vector<int> picked) {
    VyrQelListOfTopologicalObject list;
    for (const int i : picked)
      list.Append(four.GetAt(i));
    return list;
  };
  struct Case
  {
    const char* name;
    std::vector<int> first;
    std::vector<int> second;
    State expected;
  };
  const Case cases[] = {
      {"one corner fewer on one side", {0, 1, 2, 3}, {0, 1, 2}, State::Conflict},
      {"as many corners, not the same", {0, 1, 2}, {1, 2, 3}, State::Conflict},
      {"the same three corners", {0, 1, 2}, {0, 1, 2}, State::Independent},
  };
  for (const Case& each : cases)
  {
    SCOPED_TRACE(each.name);
    ASSERT_EQ(first->SetCorners(corners(each.first)), S_OK);
    ASSERT_EQ(second->SetCorners(corners(each.second)), S_OK);
    EXPECT_EQ(engine.ComputeInterfaceState(start, end, shared), each.expected);
    EXPECT_EQ(engine.ComputeInterfaceState(end, start, shared), each.expected);
  }
}

namespace
{
// The faults of a computation with mapping disallowed, written to the error stream: a block that does
// not sweep, an interface in conflict or undecided, a dependence that the meshing order does not
// follow (the region that takes a face's mesh from the other is meshed after it).
int SweptAssemblyFaults(const char* name, VyrBody_var body, unsigned char respectTopology)
{
  int faults = 0;
  const auto fault = [&faults, name](const char* what) {
    std::fprintf(stderr, "%s: %s\n", name, what);
    ++faults;
  };
  VyrTestRegionTopology solid(body);
  VyrQelMsbMeshabilityEngine engine(0, 2.5);
  engine.SetTopManager(&solid.Manager());
  VyrQelListOfTopologicalObject sweeps, blocks;
  if (solid.built != S_OK || engine.ComputeMeshability(respectTopology, sweeps, blocks) != S_OK)
  {
    fault("no computation");
    return faults;
  }
  for (const VyrQelMsbRegionMeshability* record : VyrTyped<VyrQelMsbRegionMeshability>(engine.GetRecords()))
    if (!record->IsSweep())
      fault("a block does not sweep");
  VyrQelArrayOfPtr order, freeRegions;
  if (engine.GetMeshableVolSortedByMeshing(order, freeRegions) != S_OK ||
      order.Size() != engine.GetRecords().Size() || !freeRegions.IsEmpty())
    fault("the meshing order does not hold every block");
  const auto rank = [&order](const VyrQelMsbRegionMeshability* record) {
    return order.Locate(record->GetActiveTechnique());
  };
  for (const VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(engine.GetInterfaces()))
  {
    const int start = rank(interface->_StartRecord);
    const int end = rank(interface->_EndRecord);
    if (interface->_State == State::Conflict || interface->_State == State::Undecided)
      fault("an interface is in conflict or undecided");
    else if (interface->_State == State::StartDependent && !(end < start))
      fault("a start region is meshed before the region it depends on");
    else if (interface->_State == State::EndDependent && !(start < end))
      fault("an end region is meshed before the region it depends on");
  }
  return faults;
}
}  // namespace

// The switch is read once per process, so the case runs in a process of its own. With mapping
// disallowed every block of these assemblies sweeps, no face between two of them is left in
// conflict, and the meshing order takes each region after those whose face meshes it starts from.
TEST(MeshabilityEngineDeathTest, WithMappingDisallowedEveryBlockSweepsAndIsMeshedAfterWhatItDependsOn)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("VyrQelPHMDisallowMap", "1", 1);
        int faults = 0;
        for (const unsigned char respect : {1, 0})
        {
          faults += SweptAssemblyFaults("two blocks", VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1),
                                        respect);
          faults += SweptAssemblyFaults("a column of three",
                                        VyrBodyBuilder::BlockGrid(10.0, 10.0, 30.0, 1, 1, 3), respect);
          faults += SweptAssemblyFaults("two by two", VyrBodyBuilder::BlockGrid(20.0, 20.0, 10.0, 2, 2, 1),
                                        respect);
          faults +=
              SweptAssemblyFaults("a block on half a block",
                                  VyrBodyBuilder::Boxes(std::vector<std::array<std::array<double, 3>, 2>>{
                                      {{{0, 0, 0}, {10, 4, 2}}}, {{{0, 0, 2}, {5, 4, 4}}}}),
                                  respect);
          faults +=
              SweptAssemblyFaults("a block beside half a block",
                                  VyrBodyBuilder::Boxes(std::vector<std::array<std::array<double, 3>, 2>>{
                                      {{{0, 0, 0}, {10, 10, 10}}}, {{{10, 0, 0}, {20, 10, 5}}}}),
                                  respect);
        }
        std::exit(faults);
      },
      ::testing::ExitedWithCode(0), "");
}
