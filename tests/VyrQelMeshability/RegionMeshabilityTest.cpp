// The region records and their interfaces: the active and trial indices, the user's free technique,
// the registration of interfaces and the walks along the dependencies between regions.
#include "RegionTopology.h"
#include "VyrBodyBuilder.h"
#include "VyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelHashPTab.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrQelMapPtrToPtr.h"
#include "VyrQelMsbInterface.h"
#include "VyrQelMsbMappedVol.h"
#include "VyrQelMsbMeshabilityEngine.h"
#include "VyrQelMsbRegionMeshability.h"
#include "VyrQelMsbSideDomain.h"
#include "VyrQelMsbSweepVol.h"
#include "VyrQelPath.h"
#include "VyrQelTopDomain.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopRegion.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopWire.h"
#include "VyrQelTopologicalObject.h"
#include "VyrStepReader.h"
#include "VyrTestCorpus.h"
#include "VyrTyped.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using State = VyrQelMsbInterfaceState;

// Records on no region that share one technique object; the technique goes back to the test before
// the records are deleted, since a record deletes its candidates.
class RecordChain
{
public:
  explicit RecordChain(int count)
  {
    for (int i = 0; i < count; ++i)
    {
      records.push_back(std::make_unique<VyrQelMsbRegionMeshability>(nullptr, 0, 1.0, 1));
      records.back()->_Candidates.Append(&technique);
      records.back()->_ActiveIndex = 0;
    }
  }
  ~RecordChain()
  {
    for (auto& record : records)
      record->_Candidates.RemoveAll();
  }

  // An interface from `start` to `end` in the state.
  VyrQelMsbInterface* Link(int start, int end, State state)
  {
    interfaces.push_back(
        std::make_unique<VyrQelMsbInterface>(records[start].get(), records[end].get(), nullptr, state));
    return interfaces.back().get();
  }

  VyrQelMsbMappedVol technique{nullptr, nullptr, 1, 0, 0, 1.0};
  std::vector<std::unique_ptr<VyrQelMsbRegionMeshability>> records;
  std::vector<std::unique_ptr<VyrQelMsbInterface>> interfaces;
};
}  // namespace

TEST(RegionMeshability, SetActiveIndexRefusesAnIndexThatNoCandidateHas)
{
  VyrQelMsbRegionMeshability record(nullptr, 0, 1.0, 1);
  auto* first = new VyrQelMsbMappedVol(nullptr, nullptr, 1, 0, 0, 1.0);
  auto* second = new VyrQelMsbMappedVol(nullptr, nullptr, 1, 0, 0, 1.0);
  record._Candidates.Append(first);
  record._Candidates.Append(second);
  VyrQelHashPTab vertices;

  for (const int bad : {-2, 2, 1000})
  {
    SCOPED_TRACE(bad);
    EXPECT_EQ(record.SetActiveIndex(bad, vertices), E_INVALIDARG);
    EXPECT_EQ(record.GetActiveTechnique(), nullptr);
  }
  EXPECT_EQ(record.SetActiveIndex(1, vertices), S_OK);
  EXPECT_EQ(record.GetActiveTechnique(), second);
  EXPECT_EQ(record.SetActiveIndex(-1, vertices), S_OK);
  EXPECT_EQ(record.GetActiveTechnique(), nullptr);
  EXPECT_TRUE(record.IsFree());

  EXPECT_EQ(record.SetSavedTechnique(first), S_OK);
  EXPECT_EQ(record.GetSavedTechnique(), first);
  VyrQelMsbMappedVol stranger(nullptr, nullptr, 1, 0, 0, 1.0);
  EXPECT_EQ(record.SetSavedTechnique(&stranger), E_FAIL);
  EXPECT_EQ(record.SetActiveTechnique(&stranger, vertices), E_FAIL);
  EXPECT_EQ(record.SetSavedTechnique(nullptr), E_INVALIDARG);
}

TEST(RegionMeshability, AFreeUserTechniqueLeavesTheRegionWithoutCandidate)
{
  VyrQelMsbRegionMeshability record(nullptr, 0, 1.0, 1);
  record._Candidates.Append(new VyrQelMsbMappedVol(nullptr, nullptr, 1, 0, 0, 1.0));
  record._ActiveIndex = 0;
  record._UserCode = static_cast<std::uint32_t>(VyrQelMsbTechKind::Free);
  VyrQelHashPTab vertices;

  EXPECT_EQ(record.ApplyUserTechnique(vertices), S_OK);
  EXPECT_TRUE(record._Candidates.IsEmpty());
  EXPECT_EQ(record.GetActiveTechnique(), nullptr);
  EXPECT_EQ(record._UserApplied, 1);
  EXPECT_EQ(record._Exhausted, 1);
  EXPECT_EQ(record._PreviousKind, static_cast<std::uint32_t>(VyrQelMsbTechKind::Mapped));
  EXPECT_TRUE(record.HasUserTechnique());

  EXPECT_EQ(record.ClearUserTechnique(), S_OK);
  EXPECT_EQ(record._UserApplied, 0);
  EXPECT_EQ(record._Exhausted, 0);

  record.SetFree(1);
  EXPECT_EQ(record._UserKind, static_cast<std::uint32_t>(VyrQelMsbTechKind::Free));
  EXPECT_EQ(record._Exhausted, 1);
  EXPECT_EQ(record._Computed, 0);
}

TEST(RegionMeshability, AnInterfaceRegistersWithBothRecordsAndIsFoundFromEither)
{
  RecordChain chain(3);
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelTopDomain* domain = box.Domains().front();
  auto interface = std::make_unique<VyrQelMsbInterface>(chain.records[0].get(), chain.records[1].get(),
                                                        domain, State::Conflict);
  EXPECT_EQ(interface->_PreviousState, State::Undecided);
  EXPECT_EQ(interface->_Cells.Size(), 1);  // the domain's one face, by its geometric face

  EXPECT_EQ(interface->GetOtherRecord(chain.records[0].get()), chain.records[1].get());
  EXPECT_EQ(interface->GetOtherRecord(chain.records[1].get()), chain.records[0].get());
  EXPECT_EQ(interface->GetOtherRecord(chain.records[2].get()), nullptr);
  EXPECT_EQ(chain.records[0]->FindInterface(chain.records[1].get(), domain), interface.get());
  EXPECT_EQ(chain.records[1]->FindInterface(chain.records[0].get(), domain), interface.get());
  EXPECT_EQ(chain.records[0]->FindInterface(chain.records[2].get(), domain), nullptr);
  EXPECT_EQ(chain.records[0]->FindInterface(chain.records[1].get(), nullptr), nullptr);

  EXPECT_EQ(chain.records[1]->CountConflictInterfaces(), 1);
  EXPECT_EQ(chain.records[1]->CountPreviousConflictInterfaces(), 0);
  chain.records[1]->RestoreInterfaceStates();
  EXPECT_EQ(interface->_State, State::Undecided);
  EXPECT_STREQ(VyrQelMsbInterface::StateName(State::StartDependent), "START_DEPENDEDNT");
  EXPECT_STREQ(VyrQelMsbInterface::StateName(State::Undecided), "");
}

// A chain far longer than a recursive walk could follow on the call stack.
TEST(RegionMeshability, TheDependentsOfAChainComeInOrderWithoutRecursion)
{
  constexpr int kLength = 200000;
  RecordChain chain(kLength);
  for (int i = 0; i + 1 < kLength; ++i)
    chain.Link(i, i + 1, State::EndDependent);  // each region takes its mesh from the one before
  chain.records[0]->_Visited = 1;

  VyrQelArrayOfPtr techniques;
  EXPECT_EQ(chain.records[0]->AppendDependents(techniques), S_OK);
  EXPECT_EQ(techniques.Size(), kLength - 1);
  EXPECT_EQ(chain.records[kLength - 1]->_Visited, 1);
}

TEST(RegionMeshability, ARegionThatAlsoDependsOnAnUnvisitedRegionWaits)
{
  // 0 -> 1 -> 3 and 2 -> 3: region 3 waits for region 2, which nothing reached.
  RecordChain chain(4);
  chain.Link(0, 1, State::EndDependent);
  chain.Link(1, 3, State::EndDependent);
  chain.Link(2, 3, State::EndDependent);
  chain.records[0]->_Visited = 1;

  VyrQelArrayOfPtr techniques;
  EXPECT_EQ(chain.records[0]->AppendDependents(techniques), S_OK);
  EXPECT_EQ(techniques.Size(), 1);
  EXPECT_EQ(chain.records[1]->_Visited, 1);
  EXPECT_EQ(chain.records[3]->_Visited, 0);

  chain.records[2]->_Visited = 1;
  EXPECT_EQ(chain.records[1]->AppendDependents(techniques), S_OK);
  EXPECT_EQ(techniques.Size(), 2);
  EXPECT_EQ(chain.records[3]->_Visited, 1);
}

TEST(RegionMeshability, OnlyAConstrainingNeighbourBlocksADependentRegion)
{
  RecordChain chain(2);
  chain.Link(0, 1, State::EndDependent);
  EXPECT_TRUE(chain.records[0]->HasNoBlockingDependency());
  EXPECT_FALSE(chain.records[1]->HasNoBlockingDependency());
  chain.records[0]->_Constraining = 0;
  EXPECT_TRUE(chain.records[1]->HasNoBlockingDependency());
}

TEST(RegionMeshability, IndependentNeighboursAreCollectedAndTheFreeOnesKeptApart)
{
  RecordChain chain(3);
  chain.Link(0, 1, State::Independent);
  chain.Link(1, 2, State::IndependentNgbrMap);
  chain.records[2]->_Candidates.RemoveAll();
  chain.records[2]->_ActiveIndex = -1;
  chain.records[0]->_Visited = 1;

  VyrQelArrayOfPtr techniques;
  VyrQelArrayOfPtr freeRegions;
  EXPECT_EQ(chain.records[0]->AppendIndependentNeighbours(techniques, freeRegions), S_OK);
  EXPECT_EQ(techniques.Size(), 1);
  EXPECT_EQ(freeRegions.Size(), 1);  // the record of no region gives a null region
}

TEST(RegionMeshability, NoSourceCycleWithoutAnActiveSweep)
{
  RecordChain chain(2);
  chain.Link(0, 1, State::EndDependent);
  chain.Link(1, 0, State::EndDependent);
  unsigned char fromLateral = 1;
  EXPECT_EQ(chain.records[0]->FindSourceCycle(fromLateral), nullptr);
  EXPECT_EQ(fromLateral, 0);
}

TEST(RegionMeshability, AFreeRegionWritesItsTagTheUserFlagAndNoTechnique)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbRegionMeshability record(box.Region(), 0, 1.0, 1);
  const int tag = static_cast<int>(box.Region()->GetTag());

  VyrRawCollint computed;
  EXPECT_EQ(record.AppendTags(computed), S_OK);
  EXPECT_EQ(computed, (VyrRawCollint{tag, 0, 0}));

  record.SetFree(1);  // the user asked for free meshing
  VyrRawCollint chosen;
  EXPECT_EQ(record.AppendTags(chosen), S_OK);
  EXPECT_EQ(chosen, (VyrRawCollint{tag, 1, 0}));

  VyrQelMsbRegionMeshability detached(nullptr, 0, 1.0, 1);
  EXPECT_EQ(detached.AppendTags(chosen), E_UNEXPECTED);
}

TEST(RegionMeshability, KeepingTheActiveTechniqueDropsTheOthers)
{
  VyrQelMsbRegionMeshability record(nullptr, 0, 1.0, 1);
  for (int i = 0; i < 3; ++i)
    record._Candidates.Append(new VyrQelMsbMappedVol(nullptr, nullptr, 1, 0, 0, 1.0));
  auto* kept = static_cast<VyrQelMsbMeshableVol*>(record._Candidates[3]);
  record._ActiveIndex = 2;
  record._SavedIndex = 1;
  record._Exhausted = 1;

  record.KeepOnlyActive();
  ASSERT_EQ(record._Candidates.Size(), 1);
  EXPECT_EQ(record.GetActiveTechnique(), kept);
  EXPECT_EQ(record._ActiveIndex, 0);
  EXPECT_EQ(record.GetSavedTechnique(), nullptr);
  EXPECT_EQ(record._Exhausted, 0);
  EXPECT_TRUE(record.IsMapped());
}

TEST(RegionMeshability, AMappedSideRefusesAnExistingSurfaceMeshUnlessFreeIsTolerated)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbRegionMeshability record(box.Region(), 0, 1.0, 1);
  VyrQelTopDomain* domain = box.Domains().front();
  unsigned char lateral = 9, target = 9, mapped = 9;
  EXPECT_TRUE(record.CheckSurfaceMeshSide(domain, 0, lateral, target, mapped));  // no technique yet
  EXPECT_EQ(lateral + target + mapped, 0);

  record._Candidates.Append(new VyrQelMsbMappedVol(nullptr, box.Region(), 1, 0, 0, 1.0));
  record._ActiveIndex = 0;
  EXPECT_FALSE(record.CheckSurfaceMeshSide(domain, 0, lateral, target, mapped));
  EXPECT_EQ(mapped, 1);
  EXPECT_TRUE(record.CheckSurfaceMeshSide(domain, 1, lateral, target, mapped));
  EXPECT_EQ(mapped, 0);
  EXPECT_TRUE(record.CheckSurfaceMeshSide(nullptr, 0, lateral, target, mapped));
}

// A box is a mapped block of the fresh status: it is taken at once, without a sweep being tried, and
// asked again the record gives the same technique without computing anew. Given up, the block is
// followed by a sweep of the box, or by nothing once no other technique can be found.
TEST(RegionMeshability, ABoxTakesItsMappedBlockAndThenOnlyASweep)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbRegionMeshability record(box.Region(), 0, 2.0, 1);
  VyrQelHashPTab vertices;

  VyrQelMsbMeshableVol* block = record.ComputeActiveTechnique(vertices, 0, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(block->IsMapped());
  EXPECT_EQ(block->GetStatus(), VyrQelMsbMeshableVol::kFreshStatus);
  EXPECT_EQ(record._Candidates.Size(), 1);
  EXPECT_EQ(record.GetActiveTechnique(), block);
  EXPECT_EQ(record._StructuredTried, 1);
  EXPECT_EQ(record._Computed, 1);
  EXPECT_EQ(record._Exhausted, 0);
  EXPECT_EQ(record.ComputeActiveTechnique(vertices, 1, 0), block);
  EXPECT_EQ(record._Candidates.Size(), 1);

  VyrQelMsbMeshableVol* next = record.GetNextTechnique(block, vertices);
  if (next)
  {
    EXPECT_TRUE(next->IsSweep());
    EXPECT_EQ(record._Candidates.Size(), 2);
  }
  else
  {
    EXPECT_EQ(record._Exhausted, 1);
    EXPECT_EQ(record._Candidates.Size(), 1);
  }
  EXPECT_EQ(record.GetActiveTechnique(), block);
}

// The switch is read once per process, so the case runs in a process of its own: with mapping
// disallowed, even a region that prefers a block is only tried as a sweep. The box goes before the
// child exits, so that the leak check at exit sees only what was lost.
TEST(RegionMeshabilityDeathTest, WithMappingDisallowedOnlyASweepIsTried)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("VyrQelPHMDisallowMap", "1", 1);
        const bool sweptOnly = [] {
          VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
          VyrQelMsbRegionMeshability record(box.Region(), 0, 2.0, 1);
          VyrQelHashPTab vertices;
          VyrQelMsbMeshableVol* technique =
              box.built == S_OK ? record.ComputeActiveTechnique(vertices, 0, 1) : nullptr;
          return box.built == S_OK && record._StructuredTried == 0 && (!technique || technique->IsSweep());
        }();
        std::exit(sweptOnly ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// An interface finds its domain again from the geometric faces it kept: one domain holding them all,
// changed when that domain no longer counts the same faces; faces now in two domains, or no faces
// kept, cannot be bound again.
TEST(RegionMeshability, AnInterfaceBindsAgainToTheOneDomainOfItsFaces)
{
  VyrTestRegionTopology blocks{VyrBodyBuilder::BlockGrid(20.0, 10.0, 10.0, 2, 1, 1)};
  ASSERT_EQ(blocks.built, S_OK);
  VyrQelTopDomain* shared = nullptr;
  VyrQelTopDomain* outer = nullptr;
  for (VyrQelTopDomain* domain : blocks.Domains())
  {
    VyrQelTopRegion* regions[2] = {nullptr, nullptr};
    (domain->GetRegions(regions) == 2 ? shared : outer) = domain;
  }
  ASSERT_TRUE(shared && outer);
  auto* face = static_cast<VyrQelTopologicalObject*>(shared->GetFaces().GetAt(0));
  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  ASSERT_EQ(face->GetGeometry(cell, path), S_OK);

  VyrQelMsbInterface interface(nullptr, nullptr, shared, State::Independent);
  unsigned char changed = 9;
  EXPECT_EQ(interface.RebindFromCells(nullptr, path, changed), E_INVALIDARG);
  EXPECT_EQ(interface.RebindFromCells(&blocks.Manager(), nullptr, changed), E_INVALIDARG);
  interface._Domain = nullptr;
  EXPECT_EQ(interface.RebindFromCells(&blocks.Manager(), path, changed), S_OK);
  EXPECT_EQ(interface._Domain, shared);
  EXPECT_EQ(changed, 0);

  constexpr int kDroppedFace = 0x20000;
  face->SetFlag(kDroppedFace);
  EXPECT_EQ(interface.RebindFromCells(&blocks.Manager(), path, changed), S_OK);
  EXPECT_EQ(changed, 1);
  face->SetNotFlag(kDroppedFace);

  VyrQelMsbInterface across(nullptr, nullptr, shared, State::Independent);
  VyrQelMsbInterface other(nullptr, nullptr, outer, State::Independent);
  across._Cells.Append(other._Cells[1]);
  EXPECT_EQ(across.RebindFromCells(&blocks.Manager(), path, changed), E_FAIL);

  VyrQelMsbInterface empty(nullptr, nullptr, nullptr, State::Independent);
  EXPECT_EQ(empty._Cells.Size(), 0);
  EXPECT_EQ(empty.RebindFromCells(&blocks.Manager(), path, changed), E_FAIL);
}

// The user asks for a block on a box: the computed block serves when there is one, else the record
// builds and owns its own; applied, it is the one active candidate until the request is taken back.
TEST(RegionMeshability, AStructuredUserTechniqueReplacesTheCandidatesUntilTakenBack)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMapPtrToPtr records;
  VyrQelHashPTab vertices;
  constexpr auto kMapped = static_cast<std::uint32_t>(VyrQelMsbTechKind::Mapped);

  VyrQelMsbRegionMeshability computed(box.Region(), 0, 2.0, 1);
  VyrQelMsbMeshableVol* block = computed.ComputeActiveTechnique(vertices, 0, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(computed.BuildStructuredUserTechnique(records), S_OK);
  EXPECT_EQ(computed.GetUserTechnique(), block);
  EXPECT_EQ(computed._OwnsUserTechnique, 0);
  EXPECT_EQ(computed._UserCode, kMapped);

  VyrQelMsbRegionMeshability requested(box.Region(), 0, 2.0, 1);
  ASSERT_EQ(requested.BuildStructuredUserTechnique(records), S_OK);
  VyrQelMsbMeshableVol* user = requested.GetUserTechnique();
  ASSERT_NE(user, nullptr);
  EXPECT_TRUE(user->IsMapped());
  EXPECT_EQ(requested._OwnsUserTechnique, 1);
  EXPECT_TRUE(requested.HasUserTechnique());
  EXPECT_EQ(requested.GetActiveTechnique(), nullptr);  // prepared, not applied

  ASSERT_EQ(requested.ApplyUserTechnique(vertices), S_OK);
  EXPECT_EQ(requested._Candidates.Size(), 1);
  EXPECT_EQ(requested.GetActiveTechnique(), user);
  EXPECT_EQ(requested._OwnsUserTechnique, 0);  // the candidates own it now
  EXPECT_EQ(requested._UserApplied, 1);
  EXPECT_EQ(requested._UserKind, kMapped);
  EXPECT_EQ(requested.ComputeActiveTechnique(vertices, 1, 0), user);
  EXPECT_EQ(requested.GetNextTechnique(user, vertices), nullptr);
  VyrRawCollint tags;
  ASSERT_EQ(requested.AppendTags(tags), S_OK);
  ASSERT_GE(tags.Size(), 3);
  EXPECT_EQ(tags[2], 1);
  EXPECT_EQ(tags[3], static_cast<int>(kMapped));

  requested.RemoveUserTechnique();
  EXPECT_EQ(requested._PreviousKind, kMapped);
  EXPECT_EQ(requested.GetActiveTechnique(), nullptr);
  EXPECT_EQ(requested._UserCode, static_cast<std::uint32_t>(VyrQelMsbTechKind::Free));
  EXPECT_EQ(requested.ClearUserTechnique(), S_OK);
  EXPECT_TRUE(requested._Candidates.IsEmpty());
  EXPECT_EQ(requested._UserApplied, 0);
  EXPECT_EQ(requested.GetUserTechnique(), nullptr);
}

// A box swept along one axis may be swept from any of its other faces: each of the five (the four
// laterals, then the target, which the record takes first) gives a meshable sweep of its own with
// that face as source, guides as long as the box between that face and the opposite one, the base's
// preferred flag and a new identifier, appended to the candidates.
TEST(RegionMeshability, EveryOtherFaceOfASweptBoxIsTheSourceOfASweepOfItsOwn)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbRegionMeshability record(box.Region(), 0, 5.0, 1);
  VyrQelHashPTab vertices;
  VyrQelMapPtrToDouble cache;
  auto* base = static_cast<VyrQelMsbSweepVol*>(record.TryTechnique(VyrQelMsbTechKind::Sweep, vertices, cache, 1, 1));
  ASSERT_NE(base, nullptr);
  ASSERT_TRUE(base->IsSweep());
  VyrQelArrayOfPtr alternatives;
  base->GetAlternativeSources(alternatives);
  ASSERT_EQ(alternatives.Size(), 5);
  EXPECT_EQ(alternatives.GetLast(), base->GetTargetSide());

  std::vector<int> identifiers{base->GetIdentifier()};
  for (int i = 1; i <= alternatives.Size(); ++i)
  {
    auto* side = static_cast<VyrQelMsbSideDomain*>(alternatives[i]);
    ASSERT_EQ(side->GetDomains()->Size(), 1);
    const auto* face = static_cast<const VyrQelTopDomain*>(side->GetDomains()->GetAt(0));
    auto* built = static_cast<VyrQelMsbSweepVol*>(record.BuildSweepFromSource(base, side, vertices));
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(built->IsMeshable());
    EXPECT_TRUE(built->GetSourceSide()->IsIn(face));
    EXPECT_EQ(built->IsPreferred(), 1);
    EXPECT_EQ(record._Candidates.Size(), 1 + i);
    EXPECT_EQ(std::count(identifiers.begin(), identifiers.end(), built->GetIdentifier()), 0);
    identifiers.push_back(built->GetIdentifier());
    ASSERT_EQ(built->GetGuides().Size(), 4);
    // The guides run from the face to the opposite one: all of one of the box's three extents.
    const double length = static_cast<const VyrQelTopWire*>(built->GetGuides()[1])->GetLength();
    for (const VyrQelTopWire* guide : VyrTyped<VyrQelTopWire>(built->GetGuides()))
      EXPECT_NEAR(guide->GetLength(), length, 1e-6);
    EXPECT_TRUE(std::fabs(length - 10.0) < 1e-6 || std::fabs(length - 20.0) < 1e-6 || std::fabs(length - 30.0) < 1e-6);
  }
  // Without a base sweep or a side there is nothing to build.
  EXPECT_EQ(record.BuildSweepFromSource(nullptr, base->GetSourceSide(), vertices), nullptr);
  EXPECT_EQ(record.BuildSweepFromSource(base, nullptr, vertices), nullptr);
  EXPECT_EQ(record._Candidates.Size(), 6);
}

namespace
{
// The domains of a solid whose every vertex lies at the height z.
VyrQelListOfTopologicalObject DomainsAtHeight(VyrTestRegionTopology& solid, double z)
{
  VyrQelListOfTopologicalObject found;
  for (VyrQelTopDomain* domain : solid.Domains())
  {
    VyrQelListOfTopologicalObject vertices;
    domain->GetVertices(vertices);
    bool flat = !vertices.IsEmpty();
    for (const VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
    {
      double xyz[3] = {0.0, 0.0, 0.0};
      vertex->GetCoor(xyz);
      flat = flat && std::abs(xyz[2] - z) < 1e-9;
    }
    if (flat)
      found.Append(domain);
  }
  return found;
}

bool SweepsBetween(const VyrQelMsbMeshableVol* technique, const VyrQelListOfTopologicalObject& sources,
                   const VyrQelListOfTopologicalObject& targets)
{
  const auto* sweep = dynamic_cast<const VyrQelMsbSweepVol*>(technique);
  return sweep && sweep->GetSourceSide()->SameFaces(sources) && sweep->GetTargetSide()->SameFaces(targets);
}
}  // namespace

// The user asks for a sweep of a box between its bottom and its top: the record builds and owns one,
// keeps it when asked the same again, and builds another when asked the other way round (a swapped
// request is matched only with two target faces or more). Applied, it answers whether a request names
// the active sweep, in which direction. A sweep asked by its source alone runs to the opposite face.
TEST(RegionMeshability, ASweepUserTechniqueIsBuiltOnceForItsEndsAndNamesTheActiveSweepEitherWay)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  const VyrQelListOfTopologicalObject bottom = DomainsAtHeight(box, 0.0);
  const VyrQelListOfTopologicalObject top = DomainsAtHeight(box, 30.0);
  ASSERT_EQ(bottom.Size(), 1);
  ASSERT_EQ(top.Size(), 1);
  constexpr auto kSweep = static_cast<std::uint32_t>(VyrQelMsbTechKind::Sweep);
  VyrQelHashPTab vertices;

  VyrQelMsbRegionMeshability record(box.Region(), 0, 2.0, 1);
  unsigned char prepared = 0;
  unsigned char reversed = 1;
  ASSERT_EQ(record.BuildSweepUserTechnique(bottom, top, prepared, reversed), S_OK);
  VyrQelMsbMeshableVol* user = record.GetUserTechnique();
  EXPECT_TRUE(SweepsBetween(user, bottom, top));
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(reversed, 0);
  EXPECT_EQ(record._OwnsUserTechnique, 1);
  EXPECT_EQ(record._UserCode, kSweep);
  ASSERT_EQ(record.BuildSweepUserTechnique(bottom, top, prepared, reversed), S_OK);
  EXPECT_EQ(record.GetUserTechnique(), user);

  ASSERT_EQ(record.BuildSweepUserTechnique(top, bottom, prepared, reversed), S_OK);
  EXPECT_TRUE(SweepsBetween(record.GetUserTechnique(), top, bottom));
  EXPECT_EQ(reversed, 0);
  EXPECT_EQ(record._OwnsUserTechnique, 1);

  ASSERT_EQ(record.ApplyUserTechnique(vertices), S_OK);
  EXPECT_TRUE(SweepsBetween(record.GetActiveTechnique(), top, bottom));
  EXPECT_TRUE(record.IsSameActiveSweep(top, bottom, reversed));
  EXPECT_EQ(reversed, 0);
  EXPECT_TRUE(record.IsSameActiveSweep(bottom, top, reversed));
  EXPECT_EQ(reversed, 1);
  EXPECT_FALSE(record.IsSameActiveSweep(bottom, bottom, reversed));
  EXPECT_EQ(reversed, 0);

  VyrQelMsbRegionMeshability fromSource(box.Region(), 0, 2.0, 1);
  unsigned char first = 1;
  unsigned char second = 1;
  ASSERT_EQ(fromSource.BuildSweepUserTechnique(bottom, first, second), S_OK);
  user = fromSource.GetUserTechnique();
  EXPECT_TRUE(SweepsBetween(user, bottom, top));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(fromSource._OwnsUserTechnique, 1);
  EXPECT_EQ(fromSource._UserCode, kSweep);
  ASSERT_EQ(fromSource.BuildSweepUserTechnique(bottom, first, second), S_OK);
  EXPECT_EQ(fromSource.GetUserTechnique(), user);
  EXPECT_FALSE(fromSource.IsSameActiveSweep(bottom, top, reversed));  // prepared, not applied
}

// A computed sweep among the candidates serves a request with its two ends, not owned by the
// record; taken as the user's choice, the active technique is the user technique.
TEST(RegionMeshability, AComputedSweepServesARequestForItsEndsAndTheActiveOneCanBeTakenAsTheUsers)
{
  VyrTestRegionTopology cylinder{VyrBodyBuilder::Cylinder(5.0, 20.0)};
  ASSERT_EQ(cylinder.built, S_OK);
  VyrQelHashPTab vertices;
  VyrQelMsbRegionMeshability record(cylinder.Region(), 0, 2.0, 1);
  VyrQelMsbMeshableVol* active = record.ComputeActiveTechnique(vertices, 0, 0);
  const auto* sweep = dynamic_cast<const VyrQelMsbSweepVol*>(active);
  ASSERT_NE(sweep, nullptr);
  const VyrQelListOfTopologicalObject sources = *sweep->GetSourceSideFaces();
  const VyrQelListOfTopologicalObject targets = *sweep->GetTargetSideFaces();

  unsigned char prepared = 1;
  unsigned char reversed = 1;
  ASSERT_EQ(record.BuildSweepUserTechnique(sources, targets, prepared, reversed), S_OK);
  EXPECT_EQ(record.GetUserTechnique(), active);
  EXPECT_EQ(record._OwnsUserTechnique, 0);
  unsigned char first = 1;
  unsigned char second = 1;
  ASSERT_EQ(record.BuildSweepUserTechnique(sources, first, second), S_OK);
  EXPECT_EQ(record.GetUserTechnique(), active);

  VyrQelMsbRegionMeshability computed(cylinder.Region(), 0, 2.0, 1);
  VyrQelMsbMeshableVol* chosen = computed.ComputeActiveTechnique(vertices, 0, 0);
  ASSERT_NE(chosen, nullptr);
  computed.SetActiveAsUserTechnique();
  EXPECT_EQ(computed.GetUserTechnique(), chosen);
  EXPECT_EQ(computed._UserApplied, 1);
  EXPECT_EQ(computed._UserKind, static_cast<std::uint32_t>(chosen->GetKind()));
  EXPECT_EQ(computed._OwnsUserTechnique, 0);
}

namespace
{
// The faces of the source side of a sweep candidate; empty for another technique.
std::vector<const VyrQelTopologicalObject*> SourceFaces(const VyrQelMsbMeshableVol* technique)
{
  std::vector<const VyrQelTopologicalObject*> faces;
  const auto* sweep = dynamic_cast<const VyrQelMsbSweepVol*>(technique);
  if (sweep && sweep->GetSourceSide() && sweep->GetSourceSide()->GetDomains())
    for (const VyrQelTopologicalObject* face : *sweep->GetSourceSide()->GetDomains())
      faces.push_back(face);
  return faces;
}
}  // namespace

// Given up one after the other, a box's candidates run from its mapped block to a sweep and then to a
// sweep from each other face as source, until every face has been the source of one; then nothing.
TEST(RegionMeshability, ABoxGivesUpItsBlockForASweepFromEachOfItsSixFacesInTurn)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbRegionMeshability record(box.Region(), 0, 2.0, 1);
  VyrQelHashPTab vertices;
  VyrQelMsbMeshableVol* technique = record.ComputeActiveTechnique(vertices, 0, 0);
  ASSERT_TRUE(technique && technique->IsMapped());
  std::vector<const VyrQelTopologicalObject*> sources;
  while ((technique = record.GetNextTechnique(technique, vertices)) != nullptr)
  {
    ASSERT_TRUE(technique->IsSweep());
    const std::vector<const VyrQelTopologicalObject*> faces = SourceFaces(technique);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(std::count(sources.begin(), sources.end(), faces.front()), 0);
    sources.push_back(faces.front());
    ASSERT_LE(sources.size(), 6u);
  }
  EXPECT_EQ(sources.size(), 6u);
  EXPECT_EQ(record._Candidates.Size(), 7);
  EXPECT_EQ(record._Exhausted, 1);
  EXPECT_TRUE(record.GetActiveTechnique()->IsMapped());  // giving up asks, it does not activate
}

// A block of the bored block sweeps better than it is structured: its sweep comes first and its
// structured block, of a lower status, second. Given up, the sweep is followed by a sweep from another source
// side that also beats the block and is placed in front of it, then by the block, then by nothing;
// the active technique stays the first sweep throughout.
TEST(RegionMeshability, ASweepThatBeatsTheBlockIsFollowedByTheAlternativesThatAlsoBeatIt)
{
  const VyrBody_var body = VyrTestMadeBody("bored-block.step");
  ASSERT_FALSE(HasFailure()) << "bored-block.step not read";
  VyrTestRegionTopology solid(body);
  ASSERT_EQ(solid.built, S_OK);
  VyrQelMsbRegionMeshability record(solid.Region(), 0, 2.0, 1);
  VyrQelHashPTab vertices;
  VyrQelMsbMeshableVol* first = record.ComputeActiveTechnique(vertices, 0, 0);
  ASSERT_TRUE(first && first->IsSweep());
  ASSERT_EQ(record._Candidates.Size(), 2);
  auto* block = static_cast<VyrQelMsbMeshableVol*>(record._Candidates[2]);
  ASSERT_TRUE(block->IsStructured());
  ASSERT_LT(block->GetStatus(), first->GetStatus());

  VyrQelMsbMeshableVol* next = record.GetNextTechnique(first, vertices);
  ASSERT_TRUE(next && next->IsSweep());
  EXPECT_GT(next->GetStatus(), block->GetStatus());
  EXPECT_NE(SourceFaces(next), SourceFaces(first));
  ASSERT_EQ(record._Candidates.Size(), 3);
  EXPECT_EQ(record._Candidates[1], first);
  EXPECT_EQ(record._Candidates[2], next);
  EXPECT_EQ(record._Candidates[3], block);
  EXPECT_EQ(record.GetActiveTechnique(), first);
  EXPECT_EQ(record._Exhausted, 1);
  EXPECT_EQ(record.GetNextTechnique(next, vertices), block);
  EXPECT_EQ(record.GetNextTechnique(block, vertices), nullptr);
  EXPECT_EQ(record.GetActiveTechnique(), first);
}

// A request that names a candidate which is not the active one outlives the candidates that go: kept
// to its active technique, the record takes the requested sweep over and can still apply it; bound
// to a rebuilt topology, the record lets the request go with the other stale candidates.
TEST(RegionMeshability, ARequestedCandidateIsKeptWithTheActiveOneAndDroppedOnRebinding)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  ASSERT_EQ(static_cast<VyrQelTopologicalObject*>(box.Domains().front()->GetFaces().GetAt(0))->GetGeometry(cell, path),
            S_OK);
  VyrQelHashPTab vertices;
  for (const bool rebind : {false, true})
  {
    SCOPED_TRACE(rebind ? "rebound" : "kept");
    VyrQelMsbRegionMeshability record(box.Region(), 0, 2.0, 1);
    VyrQelMsbMeshableVol* block = record.ComputeActiveTechnique(vertices, 0, 0);
    ASSERT_TRUE(block && block->IsMapped());
    const auto* sweep = dynamic_cast<const VyrQelMsbSweepVol*>(record.GetNextTechnique(block, vertices));
    ASSERT_NE(sweep, nullptr);
    const VyrQelListOfTopologicalObject sources = *sweep->GetSourceSideFaces();
    const VyrQelListOfTopologicalObject targets = *sweep->GetTargetSideFaces();
    unsigned char prepared = 0, reversed = 0;
    ASSERT_EQ(record.BuildSweepUserTechnique(sources, targets, prepared, reversed), S_OK);
    ASSERT_EQ(record.GetUserTechnique(), sweep);
    ASSERT_EQ(record._OwnsUserTechnique, 0);

    if (rebind)
    {
      ASSERT_EQ(block->SetVyrEntFromTopEnt(), S_OK);
      // A binding that cannot be made leaves the record not computed until one succeeds.
      EXPECT_EQ(record.RebindTechnique(&box.Manager(), nullptr), E_INVALIDARG);
      EXPECT_EQ(record._Computed, 0);
      ASSERT_EQ(record.RebindTechnique(&box.Manager(), path), S_OK);
      EXPECT_EQ(record._Computed, 1);
      EXPECT_EQ(record.GetUserTechnique(), nullptr);
      EXPECT_FALSE(record.HasUserTechnique());
    }
    else
    {
      record.KeepOnlyActive();
      EXPECT_EQ(record.GetUserTechnique(), sweep);
      EXPECT_EQ(record._OwnsUserTechnique, 1);
      ASSERT_TRUE(record.HasUserTechnique());
      ASSERT_EQ(record.ApplyUserTechnique(vertices), S_OK);
      EXPECT_EQ(record.GetActiveTechnique(), sweep);
      EXPECT_EQ(record._OwnsUserTechnique, 0);
    }
    ASSERT_EQ(record._Candidates.Size(), 1);
    EXPECT_TRUE(record.GetActiveTechnique()->IsSweep() != rebind);
  }
}

// A box tried only as a sweep has its block tried when the sweep is given up: the block joins the
// candidates and comes next; after the block come the sweeps from the box's other faces.
TEST(RegionMeshability, ASweptBoxWhoseBlockWasNeverTriedOffersItNext)
{
  VyrTestRegionTopology box{VyrBodyBuilder::Box(10.0, 20.0, 30.0)};
  ASSERT_EQ(box.built, S_OK);
  VyrQelMsbRegionMeshability record(box.Region(), 0, 5.0, 1);
  VyrQelHashPTab vertices;
  VyrQelMapPtrToDouble cache;
  VyrQelMsbMeshableVol* sweep = record.TryTechnique(VyrQelMsbTechKind::Sweep, vertices, cache, 1, 1);
  ASSERT_TRUE(sweep && sweep->IsSweep());
  ASSERT_EQ(record._Candidates.Size(), 1);
  ASSERT_EQ(record._StructuredTried, 0);
  record._ActiveIndex = 0;
  record._Computed = 1;

  VyrQelMsbMeshableVol* next = record.GetNextTechnique(sweep, vertices);
  EXPECT_EQ(record._StructuredTried, 1);
  ASSERT_EQ(record._Candidates.Size(), 2);
  EXPECT_EQ(record._Candidates[1], sweep);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(record._Candidates[2], next);
  EXPECT_TRUE(next->IsMapped());
  EXPECT_GE(next->GetStatus(), sweep->GetStatus());  // the block does not rank below the sweep
  // After the block, the sweeps from the box's other faces, the former target first.
  auto* reversed = static_cast<VyrQelMsbSweepVol*>(record.GetNextTechnique(next, vertices));
  ASSERT_TRUE(reversed && reversed->IsSweep());
  EXPECT_EQ(record._Candidates.Size(), 3);
  const VyrQelListOfTopologicalObject* target = static_cast<VyrQelMsbSweepVol*>(sweep)->GetTargetSideFaces();
  ASSERT_TRUE(target && target->Size() == 1);
  EXPECT_TRUE(reversed->GetSourceSide()->IsIn(static_cast<VyrQelTopDomain*>(target->GetAt(0))));
}

namespace
{
// The lowest x and y of the region's vertices.
std::array<double, 2> LowCorner(VyrQelTopRegion* region)
{
  std::array<double, 2> low = {1e30, 1e30};
  for (int i = 0; i < region->GetNumberOfDomains(); ++i)
  {
    short orientation = 0;
    VyrQelListOfTopologicalObject vertices;
    region->GetDomain(i, orientation)->GetVertices(vertices);
    for (const VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
    {
      double xyz[3] = {0.0, 0.0, 0.0};
      vertex->GetCoor(xyz);
      low = {std::min(low[0], xyz[0]), std::min(low[1], xyz[1])};
    }
  }
  return low;
}

// The domain of the region whose every vertex has the coordinate `axis` at `value`.
VyrQelTopDomain* DomainAt(VyrQelTopRegion* region, int axis, double value)
{
  for (int i = 0; i < region->GetNumberOfDomains(); ++i)
  {
    short orientation = 0;
    VyrQelTopDomain* domain = region->GetDomain(i, orientation);
    VyrQelListOfTopologicalObject vertices;
    domain->GetVertices(vertices);
    bool on = !vertices.IsEmpty();
    for (const VyrQelTopVertex* vertex : VyrTyped<VyrQelTopVertex>(vertices))
    {
      double xyz[3] = {0.0, 0.0, 0.0};
      vertex->GetCoor(xyz);
      on = on && std::abs(xyz[axis] - value) < 1e-9;
    }
    if (on)
      return domain;
  }
  return nullptr;
}
}  // namespace

// Four blocks round the middle edge of a 2 x 2 grid, A at the origin, then B, C and D going round. A
// sweeps along x into B, and each block is made to take its mesh from the one before it, A from D:
// a cycle through A's target. The interface that breaks it is the one nearest A at the end of the
// cycle that leaves a sweep by a lateral side: B's into C while C and D are blocks; D's into A once
// D sweeps along x too. Broken anywhere, there is no cycle.
TEST(RegionMeshability, ACycleThroughTheTargetOfASweepIsBrokenNearItsEndOnALateralSide)
{
  VyrTestRegionTopology grid{VyrBodyBuilder::BlockGrid(20.0, 20.0, 10.0, 2, 2, 1)};
  ASSERT_EQ(grid.built, S_OK);
  VyrQelMsbMeshabilityEngine engine(0, 2.5);
  engine.SetTopManager(&grid.Manager());
  VyrQelListOfTopologicalObject sweeps, blocks;
  ASSERT_EQ(engine.ComputeMeshability(1, sweeps, blocks), S_OK);
  std::map<std::pair<int, int>, VyrQelTopRegion*> at;
  for (VyrQelTopRegion* region = grid.Region(); region; region = region->GetNext())
  {
    const std::array<double, 2> low = LowCorner(region);
    at[{static_cast<int>(std::lround(low[0] / 10.0)), static_cast<int>(std::lround(low[1] / 10.0))}] = region;
  }
  VyrQelTopRegion* ring[4] = {at[{0, 0}], at[{1, 0}], at[{1, 1}], at[{0, 1}]};  // A, B, C, D
  for (VyrQelTopRegion* region : ring)
    ASSERT_NE(region, nullptr);
  const auto sweepAlongX = [&](VyrQelTopRegion* region, double from, double to) {
    VyrQelListOfTopologicalObject sources, targets;
    sources.Append(DomainAt(region, 0, from));
    targets.Append(DomainAt(region, 0, to));
    unsigned char reversed = 0;
    return SUCCEEDED(engine.BuildSweepTech(region, sources, targets, reversed)) &&
           SUCCEEDED(engine.ApplyUserTech(region)) && engine.GetActiveMeshTech(region)->IsSweep();
  };
  ASSERT_TRUE(sweepAlongX(ring[0], 0.0, 10.0));

  // Each of the ring depends on the one before it through the domain they share.
  VyrQelMsbInterface* links[4] = {};
  const auto chain = [&] {
    for (int i = 0; i < 4; ++i)
    {
      VyrQelMsbRegionMeshability* before = engine.GetRecord(ring[i]);
      VyrQelMsbRegionMeshability* after = engine.GetRecord(ring[(i + 1) % 4]);
      links[i] = nullptr;
      for (VyrQelMsbInterface* interface : VyrTyped<VyrQelMsbInterface>(engine.GetInterfaces()))
        if (interface->GetOtherRecord(before) == after)
          links[i] = interface;
      if (!links[i])
        return false;
      links[i]->_State = links[i]->_StartRecord == after ? State::StartDependent : State::EndDependent;
    }
    return true;
  };
  ASSERT_TRUE(chain());
  // B goes on with A's sweep along x, so that it leaves by its lateral side into C.
  const VyrQelMsbMeshableVol* b = engine.GetActiveMeshTech(ring[1]);
  ASSERT_TRUE(b && b->IsSweep());
  ASSERT_FALSE(static_cast<const VyrQelMsbSweepVol*>(b)->IsSourceFace(links[1]->_Domain) ||
               static_cast<const VyrQelMsbSweepVol*>(b)->IsTargetFace(links[1]->_Domain));
  ASSERT_TRUE(engine.GetActiveMeshTech(ring[2])->IsMapped() && engine.GetActiveMeshTech(ring[3])->IsMapped());
  VyrQelMsbRegionMeshability* a = engine.GetRecord(ring[0]);
  unsigned char fromLateral = 9;
  EXPECT_EQ(a->FindSourceCycle(fromLateral), links[1]);
  EXPECT_EQ(fromLateral, 1);

  ASSERT_TRUE(sweepAlongX(ring[3], 0.0, 10.0));
  ASSERT_TRUE(chain());
  EXPECT_EQ(a->FindSourceCycle(fromLateral), links[3]);
  EXPECT_EQ(fromLateral, 1);
  // The engine breaks the cycle there for good: that interface maps on the neighbour's side and is
  // kept; the domains of such interfaces are listed.
  links[3]->_Fixed = 0;
  ASSERT_EQ(engine.FinalizeInterfaces(), S_OK);
  EXPECT_EQ(links[3]->_State, State::IndependentNgbrMap);
  EXPECT_EQ(links[3]->_Fixed, 1);
  ASSERT_NE(engine.GetCycLateralSrcDomains(), nullptr);
  EXPECT_TRUE(engine.GetCycLateralSrcDomains()->Contains(links[3]->_Domain));
  EXPECT_EQ(a->FindSourceCycle(fromLateral), nullptr);
  ASSERT_EQ(engine.FinalizeInterfaces(), S_OK);
  EXPECT_EQ(links[3]->_State, State::IndependentNgbrMap);
  ASSERT_TRUE(chain());

  // Broken anywhere, there is no cycle.
  links[2]->_State = State::Independent;
  EXPECT_EQ(a->FindSourceCycle(fromLateral), nullptr);
  EXPECT_EQ(fromLateral, 0);
}
