// The specs manager of a studio: the table of registered specs, conflicts between specs on shared
// partitions, standby specs, undo of registrations, the supports left by a replay, and meshing by
// specification (default, dedicated, volatile and failing specs, progress).
#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrQelExtIStPartition1D.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelMementoServices.h"
#include "VyrQelProgressManager.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecAttribute.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioSpecServices.h"
#include "VyrTestStudio.h"
#include "VyrUnicodeString.h"

#include "VyrQelDebugger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

namespace
{
// A spec whose condition and mesher are set by the test.
class TestSpec : public VyrQelExtIStSpec
{
public:
  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override
  {
    if (!partition)
      return E_INVALIDARG;
    if (partition == failsOn)
      return E_FAIL;
    if (kind < 0)
      return VyrQelExtIStSpec::ComputeMeshCondition(partition, condition);
    condition.Remove();
    condition.Kind = kind;
    condition.NbElements = imposed;
    return S_OK;
  }

  HRESULT UpdateMesh(VyrIQelStPartition* partition) override
  {
    ++updates;
    if (partition)
      meshed.push_back(partition);
    if (FAILED(result))
      return result;
    VyrQelStListOfPartitions own(10);
    if (partition)
      own.Add(partition);
    else
      GetPartitions(own);
    if (marksMeshed)
      for (VyrIQelStPartition* each : own)
        each->SetMeshState(VyrQelStMeshMeshed);
    return result;
  }

  // Standby specs are reloaded before they register: this one takes back the partitions it was made on.
  HRESULT Load() override
  {
    VyrQelStListOfPartitions list(10);
    VYR_TRY(list.Add(GetStudio(), support, 0));
    return SetPartitions(list);
  }

  int GetSupportDimension() override { return dimension; }

  HRESULT ComputeMeshState(VyrQelStMeshState& meshState) override
  {
    return FAILED(meshStateResult) ? meshStateResult : VyrQelExtIStSpec::ComputeMeshState(meshState);
  }

  int IsOptimized() override { return optimized ? 1 : 0; }
  HRESULT OptimizeMesh(int) override
  {
    ++optimizations;
    return optimizeResult;
  }

  VyrRawCollint support;
  bool optimized = false;
  int optimizations = 0;
  HRESULT optimizeResult = S_OK;
  int dimension = 2;
  int kind = -1;  // the base's condition
  int imposed = 0;
  HRESULT result = S_OK;
  HRESULT meshStateResult = S_OK;
  VyrIQelStPartition* failsOn = nullptr;  // the partition whose condition cannot be computed
  bool marksMeshed = true;
  int updates = 0;
  std::vector<VyrIQelStPartition*> meshed;
};

// A studio with its specs manager, which the studio keeps.
struct ManagedStudio
{
  ManagedStudio()
  {
    manager = new VyrQelStSpecsManager();
    EXPECT_EQ(manager->Initialize(test.studio), S_OK);
    manager->Release();
  }

  TestSpec* NewSpec(std::initializer_list<VyrIQelStPartition*> partitions)
  {
    auto* spec = new TestSpec();
    spec->SetStudio(test.studio);
    VyrQelStListOfPartitions list(10);
    for (VyrIQelStPartition* partition : partitions)
      list.Add(partition);
    spec->SetPartitions(list);
    list.FillTags(spec->support);
    specs.push_back(spec);
    return spec;
  }

  // The manager's road for a new spec: compatibility, then registration when nothing conflicts.
  HRESULT Place(VyrIQelStSpec* spec, int& conflicts)
  {
    VYR_TRY(manager->ComputeCompatibility(spec, conflicts));
    return conflicts ? S_FALSE : manager->RegisterSpec(spec);
  }

  VyrQelExtIStPartition1D* AddEdgePartition(unsigned int tag)
  {
    auto* edge = new VyrQelExtIStPartition1D();
    edge->SetTag(tag);
    edge->Initialize(test.studio, 0, nullptr, nullptr);
    edge->Release();
    return edge;
  }

  ~ManagedStudio()
  {
    test.studio->Remove();
    for (TestSpec* spec : specs)
      spec->Release();
  }

  VyrTestStudio test;
  VyrQelStSpecsManager* manager = nullptr;
  std::vector<TestSpec*> specs;
};
}  // namespace

TEST(SpecsManager, RegisteredSpecsTakeTheFirstFreeSlotOfATableThatGrowsByTen)
{
  ManagedStudio studio;
  std::vector<TestSpec*> placed;
  for (unsigned int tag = 1; tag <= 11; ++tag)
  {
    TestSpec* spec = studio.NewSpec({studio.test.AddFacePartition(tag)});
    int conflicts = -1;
    ASSERT_EQ(studio.Place(spec, conflicts), S_OK);
    EXPECT_EQ(conflicts, 0);
    EXPECT_EQ(spec->GetInternalTag(), tag);
    EXPECT_EQ(spec->GetRank(), static_cast<int>(tag));
    placed.push_back(spec);
  }
  EXPECT_EQ(studio.manager->GetNumberOfRegisteredSpecs(), 11u);
  EXPECT_EQ(studio.test.studio->GetPartition(4)->GetActiveSpec(), placed[3]);

  ASSERT_EQ(studio.manager->UnRegisterSpec(placed[2], 0, 0), S_OK);
  EXPECT_EQ(placed[2]->GetInternalTag(), 0u);
  EXPECT_EQ(studio.test.studio->GetPartition(3)->GetActiveSpec(), nullptr);
  EXPECT_EQ(studio.manager->UnRegisterSpec(placed[2], 0, 0), S_FALSE);  // not registered any more

  TestSpec* again = studio.NewSpec({studio.test.studio->GetPartition(3)});
  int conflicts = -1;
  ASSERT_EQ(studio.Place(again, conflicts), S_OK);
  EXPECT_EQ(again->GetInternalTag(), 3u);  // the hole is filled

  VyrQelList<VyrIQelStSpec> all;
  ASSERT_EQ(studio.manager->GetSpecs(all, nullptr), S_OK);
  ASSERT_EQ(all.Size(), 11);
  EXPECT_EQ(all[2], again);
  EXPECT_EQ(studio.manager->GetSpecs(all, "VyrQelStSpecsManager"), S_OK);
  EXPECT_EQ(all.Size(), 11);  // no spec is of that kind
}

TEST(SpecsManager, SpecsThatCannotMergeOnAPartitionConflictAndAreNotRegistered)
{
  ManagedStudio studio;
  VyrQelExtIStPartition2D* face = studio.test.AddFacePartition(1);
  TestSpec* first = studio.NewSpec({face});
  TestSpec* second = studio.NewSpec({face});
  int conflicts = -1;
  ASSERT_EQ(studio.Place(first, conflicts), S_OK);
  ASSERT_EQ(studio.Place(second, conflicts), S_FALSE);
  EXPECT_EQ(conflicts, 1);  // faces are meshed exclusively
  EXPECT_EQ(second->GetCompatibility()[0], VyrQelStSpecConflict);
  EXPECT_EQ(second->GetInternalTag(), 0u);
  EXPECT_EQ(face->GetActiveSpec(), first);
  EXPECT_EQ(studio.manager->AddSpec(second), E_FAIL);  // a conflict code refuses placing

  // Edge specs merge when they impose the same number of elements, or one imposes none.
  struct Case
  {
    int first;
    int second;
    int conflicts;
  };
  unsigned int tag = 10;
  for (const Case& c : {Case{4, 4, 0}, Case{4, 0, 0}, Case{0, 7, 0}, Case{5, 7, 1}})
  {
    SCOPED_TRACE(testing::Message() << c.first << " " << c.second);
    VyrQelExtIStPartition1D* edge = studio.AddEdgePartition(++tag);
    TestSpec* a = studio.NewSpec({edge});
    TestSpec* b = studio.NewSpec({edge});
    a->kind = b->kind = VyrQelStConditionShared;
    a->imposed = c.first;
    b->imposed = c.second;
    ASSERT_EQ(studio.Place(a, conflicts), S_OK);
    ASSERT_TRUE(SUCCEEDED(studio.Place(b, conflicts)));
    EXPECT_EQ(conflicts, c.conflicts);
    EXPECT_EQ(b->GetCompatibility()[0], c.conflicts ? VyrQelStSpecConflict : VyrQelStSpecMerged);
  }

  // A spec that stands back never conflicts; one that must wait is deferred and never executed.
  TestSpec* back = studio.NewSpec({face});
  back->kind = VyrQelStConditionStandBack;
  ASSERT_EQ(studio.Place(back, conflicts), S_OK);
  EXPECT_EQ(back->GetCompatibility()[0], VyrQelStSpecAlone);
  TestSpec* waiting = studio.NewSpec({studio.AddEdgePartition(40)});
  waiting->kind = VyrQelStConditionWait;
  ASSERT_EQ(studio.Place(waiting, conflicts), S_OK);
  EXPECT_EQ(waiting->GetCompatibility()[0], VyrQelStSpecDeferred);
  EXPECT_EQ(studio.manager->ExecuteSpec(waiting), S_FALSE);
  EXPECT_EQ(waiting->updates, 0);

  // A spec whose state is below valid is refused before anything is looked at.
  TestSpec* invalid = studio.NewSpec({face});
  invalid->SetState(VyrQelStSpecInvalid);
  conflicts = -1;
  EXPECT_EQ(studio.manager->ComputeCompatibility(invalid, conflicts), E_FAIL);
  EXPECT_EQ(conflicts, 0);

  // So is a spec found valid before one of its partitions went away: it gets no codes.
  VyrQelExtIStPartition2D* gone = studio.test.AddFacePartition(30);
  TestSpec* stale = studio.NewSpec({studio.test.AddFacePartition(31), gone});
  ASSERT_EQ(stale->GetState(), VyrQelStSpecValid);
  gone->Remove();
  conflicts = -1;
  EXPECT_EQ(studio.manager->ComputeCompatibility(stale, conflicts), E_FAIL);
  EXPECT_EQ(conflicts, 0);
  EXPECT_EQ(stale->GetCompatibility(), nullptr);

  // A computation that fails keeps the owner it would take a face from as the modified spec, and
  // the face then answers no active spec; the next one, on a face without owner, forgets it.
  VyrQelExtIStPartition2D* owned = studio.test.AddFacePartition(50);
  TestSpec* owner = studio.NewSpec({owned});
  ASSERT_EQ(studio.Place(owner, conflicts), S_OK);
  VyrQelExtIStPartition1D* side = studio.AddEdgePartition(52);
  TestSpec* failing = studio.NewSpec({owned, side});
  failing->failsOn = side;
  EXPECT_EQ(studio.manager->ComputeCompatibility(failing, conflicts), E_FAIL);
  EXPECT_EQ(studio.manager->GetModifiedSpec(), owner);
  EXPECT_EQ(owned->GetActiveSpec(), nullptr);
  TestSpec* elsewhere = studio.NewSpec({side});
  elsewhere->failsOn = side;
  EXPECT_EQ(studio.manager->ComputeCompatibility(elsewhere, conflicts), E_FAIL);
  EXPECT_EQ(studio.manager->GetModifiedSpec(), nullptr);
  EXPECT_EQ(owned->GetActiveSpec(), owner);
}

TEST(SpecsManager, MergeKeepsTheSmallerSizeTheLargerCountAndASingleImposedValue)
{
  VyrQelStSpecsManager manager;
  manager.AddRef();  // on the stack: never let a release delete it
  struct Case
  {
    int kind1, imposed1, kind2, imposed2;
    int merged, imposed;
  };
  const Case cases[] = {
      {1, 0, 1, 0, 0, 0},  // two exclusive owners
      {2, 0, 2, 7, 1, 7}, {2, 7, 2, 0, 1, 7}, {2, 5, 2, 7, 0, 0}, {2, 5, 2, 5, 1, 5},
  };
  for (const Case& c : cases)
  {
    VyrQelStSpecCondition c1;
    VyrQelStSpecCondition c2;
    c1.Kind = c.kind1;
    c1.NbElements = c.imposed1;
    c2.Kind = c.kind2;
    c2.NbElements = c.imposed2;
    int merged = -1;
    VyrQelStSpecCondition result;
    ASSERT_EQ(manager.MergeConditions(c1, c2, merged, result), S_OK);
    EXPECT_EQ(merged, c.merged);
    if (merged)
    {
      EXPECT_EQ(result.NbElements, c.imposed);
    }
  }
  VyrQelStSpecCondition c1;
  VyrQelStSpecCondition c2;
  c1.Kind = c2.Kind = VyrQelStConditionShared;
  c1.Size = 2.0f;
  c2.Size = 3.0f;
  c1.Count = 4;
  c2.Count = 9;
  int merged = 0;
  VyrQelStSpecCondition result;
  manager.MergeConditions(c1, c2, merged, result);
  EXPECT_EQ(merged, 1);
  EXPECT_FLOAT_EQ(result.Size, 2.0f);
  EXPECT_EQ(result.Count, 9);
}

TEST(SpecsManager, StandbySpecsAreRegisteredOnceTheyFitAndAnInconsistentOneStopsTheWalk)
{
  ManagedStudio studio;
  VyrQelExtIStPartition2D* face = studio.test.AddFacePartition(1);
  TestSpec* spec = studio.NewSpec({face});
  ASSERT_EQ(studio.manager->AddStandbySpec(spec), S_OK);
  EXPECT_EQ(spec->GetStudio(), nullptr);
  EXPECT_EQ(spec->GetNumberOfPartitions(), 0u);  // its support is read again when it registers
  EXPECT_EQ(studio.manager->AddStandbySpec(spec), S_FALSE);  // already waiting
  ASSERT_EQ(studio.manager->RegisterStandbySpec(nullptr, 0), S_OK);
  EXPECT_EQ(spec->GetInternalTag(), 1u);
  EXPECT_EQ(face->GetActiveSpec(), spec);
  EXPECT_EQ(studio.manager->RegisterStandbySpec(nullptr, 0), S_FALSE);  // nobody waits

  TestSpec* broken = studio.NewSpec({studio.test.AddFacePartition(2)});
  ASSERT_EQ(studio.manager->AddStandbySpec(broken), S_OK);
  broken->SetInternalTag(9);
  EXPECT_EQ(studio.manager->RegisterStandbySpec(nullptr, 0), E_UNEXPECTED);
}

TEST(SpecsManager, UndoOfARegistrationTakesTheSpecOutAndRedoPutsItBack)
{
  VyrQelMementoServices::ClearHistory();
  {
    ManagedStudio studio;
    VyrQelExtIStPartition2D* face = studio.test.AddFacePartition(1);
    ASSERT_EQ(studio.test.studio->ActivateUndo(), S_OK);
    TestSpec* spec = studio.NewSpec({face});
    ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
    int conflicts = -1;
    ASSERT_EQ(studio.Place(spec, conflicts), S_OK);
    ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
    ASSERT_EQ(face->GetActiveSpec(), spec);

    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    EXPECT_EQ(spec->GetInternalTag(), 0u);
    EXPECT_EQ(face->GetActiveSpec(), nullptr);
    EXPECT_EQ(studio.manager->GetNumberOfRegisteredSpecs(), 0u);

    ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
    EXPECT_EQ(spec->GetInternalTag(), 1u);
    EXPECT_EQ(face->GetActiveSpec(), spec);
    studio.test.studio->UnActivateUndo();
  }
  VyrQelMementoServices::ClearHistory();
}

// Undoing an unregistration puts the spec back and redoing it takes it out again; a registration
// redone onto a partition another spec took meanwhile waits on standby until that one leaves.
TEST(SpecsManager, UndoOfAnUnregistrationPutsTheSpecBackAndARedoneRegistrationThatConflictsWaits)
{
  VyrQelMementoServices::ClearHistory();
  {
    ManagedStudio studio;
    VyrQelExtIStPartition2D* face = studio.test.AddFacePartition(1);
    ASSERT_EQ(studio.test.studio->ActivateUndo(), S_OK);
    TestSpec* spec = studio.NewSpec({face});
    ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
    int conflicts = -1;
    ASSERT_EQ(studio.Place(spec, conflicts), S_OK);
    ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
    ASSERT_EQ(VyrQelMementoServices::OpenStep(), S_OK);
    ASSERT_EQ(studio.manager->UnRegisterSpec(spec, 0, 0), S_OK);
    ASSERT_EQ(VyrQelMementoServices::CloseStep(), S_OK);
    ASSERT_EQ(face->GetActiveSpec(), nullptr);

    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    EXPECT_NE(spec->GetInternalTag(), 0u);
    EXPECT_EQ(face->GetActiveSpec(), spec);
    ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
    EXPECT_EQ(spec->GetInternalTag(), 0u);
    EXPECT_EQ(face->GetActiveSpec(), nullptr);

    // Back before the registration; another spec takes the face outside the history.
    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    ASSERT_EQ(VyrQelMementoServices::Undo(), S_OK);
    ASSERT_EQ(spec->GetInternalTag(), 0u);
    studio.test.studio->UnActivateUndo();
    TestSpec* other = studio.NewSpec({face});
    ASSERT_EQ(studio.Place(other, conflicts), S_OK);
    ASSERT_EQ(studio.test.studio->ActivateUndo(), S_OK);
    ASSERT_EQ(VyrQelMementoServices::Redo(), S_OK);
    EXPECT_EQ(spec->GetInternalTag(), 0u);
    EXPECT_EQ(face->GetActiveSpec(), other);
    studio.test.studio->UnActivateUndo();
    ASSERT_EQ(studio.manager->UnRegisterSpec(other, 0, 0), S_OK);
    studio.manager->RegisterStandbySpec(nullptr, 0);
    EXPECT_NE(spec->GetInternalTag(), 0u);
    EXPECT_EQ(face->GetActiveSpec(), spec);
  }
  VyrQelMementoServices::ClearHistory();
}

TEST(SpecsManager, SupportsNameThePartitionsWhosePersistentSpecsDidNotComeBack)
{
  ManagedStudio studio;
  VyrQelExtIStPartition2D* first = studio.test.AddFacePartition(1);
  VyrQelExtIStPartition2D* second = studio.test.AddFacePartition(2);
  unsigned int count = 7;
  unsigned int* tags = reinterpret_cast<unsigned int*>(&count);
  EXPECT_EQ(studio.manager->GetSpecsSupports(count, tags, 0), S_FALSE);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(tags, nullptr);

  const unsigned int stored[] = {1, 1, 2, 2, 99};
  EXPECT_EQ(studio.manager->SetSpecsSupports(5, stored), E_FAIL);  // 99 names no partition
  ASSERT_EQ(studio.manager->GetSpecsSupports(count, tags, 0), S_OK);
  EXPECT_EQ(count, 4u);
  delete[] tags;

  // A persistent spec placed on the first partition takes both of its occurrences away.
  TestSpec* spec = studio.NewSpec({first});
  spec->SetPerpetuity(1);
  int conflicts = -1;
  ASSERT_EQ(studio.Place(spec, conflicts), S_OK);
  ASSERT_EQ(studio.manager->GetSpecsSupports(count, tags, 0), S_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(tags[0], 2u);
  EXPECT_EQ(tags[1], 2u);
  delete[] tags;

  second->SetMeshState(VyrQelStMeshMeshed);
  ASSERT_EQ(studio.manager->CleanUpSupports(), S_OK);
  EXPECT_EQ(studio.manager->GetSpecsSupports(count, tags, 0), S_FALSE);

  // Rebuilt from the registered specs: the persistent one counts twice.
  ASSERT_EQ(studio.manager->GetSpecsSupports(count, tags, 1), S_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(tags[0], 1u);
  delete[] tags;
}

TEST(SpecsManager, RulesOfPhaseTwoRunOnceAndAStudioWithoutRulesDoesNothing)
{
  ManagedStudio studio;
  studio.test.AddFacePartition(1);  // not post-processed
  EXPECT_EQ(studio.manager->ExecuteRules(VyrQelRuleProcessPhase(1)), S_FALSE);
  EXPECT_EQ(studio.manager->ExecuteRules(VyrQelRuleProcessPhase(2)), S_FALSE);
  studio.test.studio->GetPartition(1)->SetMeshState(VyrQelStMeshMeshed);
  studio.test.studio->PostProcessed();
  EXPECT_EQ(studio.manager->ExecuteRules(VyrQelRuleProcessPhase(2)), S_OK);
}

TEST(SpecsManager, TheDefaultSpecMeshesEveryPartitionWithoutSpecFromTheHighestDimension)
{
  ManagedStudio studio;
  VyrQelExtIStPartition2D* owned = studio.test.AddFacePartition(1);
  VyrQelExtIStPartition2D* free = studio.test.AddFacePartition(2);
  VyrQelExtIStPartition1D* edge = studio.AddEdgePartition(3);
  TestSpec* spec = studio.NewSpec({owned});
  int conflicts = -1;
  ASSERT_EQ(studio.Place(spec, conflicts), S_OK);
  TestSpec* fallback = studio.NewSpec({});
  EXPECT_EQ(studio.manager->UpdateMesh(nullptr, 1), E_UNEXPECTED);  // no default spec yet
  ASSERT_EQ(studio.manager->SetDefaultSpec(fallback), S_OK);

  ASSERT_EQ(studio.manager->UpdateMesh(nullptr, 1), S_OK);
  EXPECT_EQ(spec->updates, 1);  // its own partitions, once
  EXPECT_EQ(spec->GetState(), VyrQelStSpecMeshed);
  ASSERT_EQ(fallback->meshed.size(), 2u);
  EXPECT_EQ(fallback->meshed[0], free);  // faces before edges
  EXPECT_EQ(fallback->meshed[1], edge);
  EXPECT_EQ(owned->GetMeshState(), VyrQelStMeshMeshed);
}

// A host debugger is told the step before the meshing (1) and after it (4); a stop it asks for at
// the first step ends the meshing before any partition is meshed.
TEST(SpecsManager, ADebuggerSeesTheStepsAndAStopBeforeMeshingLeavesEverythingUnmeshed)
{
  for (const bool stop : {false, true})
  {
    SCOPED_TRACE(stop ? "stop asked" : "no stop");
    ManagedStudio studio;
    VyrQelExtIStPartition2D* face = studio.test.AddFacePartition(1);
    TestSpec* fallback = studio.NewSpec({});
    ASSERT_EQ(studio.manager->SetDefaultSpec(fallback), S_OK);
    VyrQelDebugger debugger;
    VyrQelDebugOptions options;
    options.StopRequested = stop ? 1 : 0;
    debugger.SetState(options);
    studio.test.studio->SetDebugger(&debugger);

    EXPECT_EQ(studio.manager->UpdateMesh(nullptr, 1), stop ? S_FALSE : S_OK);
    debugger.GetState(options);
    EXPECT_EQ(options.Mode, stop ? 1 : 4);
    EXPECT_EQ(fallback->meshed.size(), stop ? 0u : 1u);
    EXPECT_EQ(face->GetMeshState() == VyrQelStMeshMeshed, !stop);

    // One partition by the default spec, without progress: only the first step, and its stop.
    face->SetMeshState(VyrQelStMeshEmpty);
    fallback->meshed.clear();
    options.Mode = 0;
    debugger.SetState(options);
    EXPECT_EQ(studio.manager->Mesh(face, 0, 0, 0), S_FALSE);  // without specs the result stays S_FALSE
    debugger.GetState(options);
    EXPECT_EQ(options.Mode, 1);
    EXPECT_EQ(fallback->meshed.size(), stop ? 0u : 1u);
    studio.test.studio->SetDebugger(nullptr);
  }
}

TEST(SpecsManager, AFailedSpecIsUnregisteredUnlessItKeepsItsMeshAndVolatileSpecsRunOnce)
{
  ManagedStudio studio;
  TestSpec* fallback = studio.NewSpec({});
  ASSERT_EQ(studio.manager->SetDefaultSpec(fallback), S_OK);

  TestSpec* dropped = studio.NewSpec({studio.test.AddFacePartition(1)});
  dropped->result = E_FAIL;
  dropped->SetKeepOnFailure(0);
  TestSpec* kept = studio.NewSpec({studio.test.AddFacePartition(2)});
  kept->result = E_FAIL;
  int conflicts = -1;
  ASSERT_EQ(studio.Place(dropped, conflicts), S_OK);
  ASSERT_EQ(studio.Place(kept, conflicts), S_OK);
  EXPECT_EQ(studio.manager->ExecuteSpec(dropped), E_FAIL);
  EXPECT_EQ(dropped->GetInternalTag(), 0u);
  EXPECT_EQ(studio.manager->ExecuteSpec(kept), E_FAIL);
  EXPECT_EQ(kept->GetInternalTag(), 2u);
  EXPECT_EQ(kept->GetState(), VyrQelStSpecFailed);
  EXPECT_EQ(studio.manager->ExecuteSpec(kept), E_FAIL);  // a failed spec is not run again
  EXPECT_EQ(kept->updates, 1);

  // A volatile spec meshes once and leaves; one whose partitions are meshed only leaves.
  VyrQelExtIStPartition2D* face = studio.test.AddFacePartition(3);
  TestSpec* once = studio.NewSpec({face});
  once->SetVolatile(1);
  ASSERT_EQ(studio.Place(once, conflicts), S_OK);
  EXPECT_EQ(studio.manager->ExecuteSpec(once), S_OK);
  EXPECT_EQ(once->updates, 1);
  EXPECT_EQ(once->GetInternalTag(), 0u);
  TestSpec* idle = studio.NewSpec({face});
  idle->SetVolatile(1);
  ASSERT_EQ(studio.Place(idle, conflicts), S_OK);
  EXPECT_EQ(studio.manager->ExecuteSpec(idle), S_OK);
  EXPECT_EQ(idle->updates, 0);
  EXPECT_EQ(idle->GetInternalTag(), 0u);
}

// A volatile spec leaves after its one run whether its meshing succeeds or fails, and the failure is
// not the manager's; one that is not valid is not run and stays; outside the partitions of a local
// meshing it leaves without running.
TEST(SpecsManager, AVolatileSpecLeavesAfterItsRunEvenFailedAndOutsideALocalMeshingWithoutOne)
{
  struct Case
  {
    const char* name;
    HRESULT meshing;
    bool invalid;
    bool elsewhere;  // a local meshing of another partition
    HRESULT expected;
    int updates;
    bool leaves;
  };
  for (const Case& c : {Case{"failed meshing", E_FAIL, false, false, S_OK, 1, true},
                        Case{"not valid", S_OK, true, false, E_FAIL, 0, false},
                        Case{"outside the local meshing", S_OK, false, true, S_FALSE, 0, true}})
  {
    SCOPED_TRACE(c.name);
    ManagedStudio studio;
    ASSERT_EQ(studio.manager->SetDefaultSpec(studio.NewSpec({})), S_OK);
    VyrQelExtIStPartition2D* face = studio.test.AddFacePartition(1);
    VyrQelExtIStPartition2D* other = studio.test.AddFacePartition(2);
    TestSpec* spec = studio.NewSpec({face});
    spec->SetVolatile(1);
    spec->result = c.meshing;
    int conflicts = -1;
    ASSERT_EQ(studio.Place(spec, conflicts), S_OK);
    ASSERT_NE(spec->GetInternalTag(), 0u);
    if (c.invalid)
      spec->SetState(VyrQelStSpecInvalid);
    if (c.elsewhere)
    {
      VyrQelStListOfPartitions local(1);
      local.Add(other);
      studio.manager->SetLocalMeshingPartitions(local);
      studio.manager->SetLocalMeshing(1);
    }
    EXPECT_EQ(studio.manager->ExecuteSpec(spec), c.expected);
    EXPECT_EQ(spec->updates, c.updates);
    EXPECT_EQ(spec->GetInternalTag() == 0u, c.leaves);
  }
}

// A spec that keeps its mesh on failure keeps it only while a debugger asks for failed meshes; in
// resilient mode it is unregistered all the same.
TEST(SpecsManager, AFailedSpecsMeshStaysForADebuggerAndAResilientManagerDropsTheSpec)
{
  struct Case
  {
    const char* name;
    bool debuggerKeeps;
    bool resilient;
    int faces;  // left on the partition; -1: as the unregistration leaves them
    bool registered;
  };
  for (const Case& c : {Case{"emptied", false, false, 0, true}, Case{"kept for the debugger", true, false, 2, true},
                        Case{"resilient", true, true, -1, false}})
  {
    SCOPED_TRACE(c.name);
    ManagedStudio studio;
    ASSERT_EQ(studio.manager->SetDefaultSpec(studio.NewSpec({})), S_OK);
    VyrQelExtIStPartition2D* face = studio.test.AddFacePartition(1);
    TestSpec* spec = studio.NewSpec({face});
    spec->result = E_FAIL;
    spec->SetKeepOnFailure(1);
    int conflicts = -1;
    ASSERT_EQ(studio.Place(spec, conflicts), S_OK);
    studio.test.MakeQuadGrid(face, 2, 1);
    face->SetMeshState(VyrQelStMeshInvalid);
    VyrQelDebugger debugger;
    VyrQelDebugOptions options;
    options.KeepFailedMeshes = c.debuggerKeeps ? 1 : 0;
    debugger.SetState(options);
    studio.test.studio->SetDebugger(&debugger);
    studio.manager->SetResilientMode(c.resilient ? 1 : 0);

    EXPECT_EQ(studio.manager->ExecuteSpec(spec), E_FAIL);
    if (c.faces >= 0)
    {
      EXPECT_EQ(face->GetNumberOf(2), c.faces);
    }
    EXPECT_EQ(spec->GetInternalTag() != 0u, c.registered);
    if (c.registered)
    {
      EXPECT_EQ(spec->GetState(), VyrQelStSpecFailed);
    }
    studio.test.studio->SetDebugger(nullptr);
  }
}

// The optimisation of the specs takes the meshed specs not optimised yet, returns a failure of one
// of them, and stops when a debugger asks for it at its step.
TEST(SpecsManager, OnlyMeshedSpecsNotYetOptimisedAreOptimisedAndADebuggerMayStopAfterThem)
{
  ManagedStudio studio;
  ASSERT_EQ(studio.manager->SetDefaultSpec(studio.NewSpec({})), S_OK);
  VyrQelExtIStPartition2D* meshed = studio.test.AddFacePartition(1);
  VyrQelExtIStPartition2D* done = studio.test.AddFacePartition(2);
  VyrQelExtIStPartition2D* empty = studio.test.AddFacePartition(3);
  TestSpec* failing = studio.NewSpec({meshed});
  failing->optimizeResult = E_FAIL;
  TestSpec* optimized = studio.NewSpec({done});
  optimized->optimized = true;
  TestSpec* unmeshed = studio.NewSpec({empty});
  int conflicts = -1;
  for (TestSpec* spec : {failing, optimized, unmeshed})
  {
    ASSERT_EQ(studio.Place(spec, conflicts), S_OK);
    spec->SetState(VyrQelStSpecMeshed);
  }
  meshed->SetMeshState(VyrQelStMeshMeshed);
  done->SetMeshState(VyrQelStMeshMeshed);

  EXPECT_EQ(studio.manager->OptimizeSpecifications(0), E_FAIL);
  EXPECT_EQ(failing->optimizations, 1);
  EXPECT_EQ(optimized->optimizations, 0);
  EXPECT_EQ(unmeshed->optimizations, 0);

  failing->optimizeResult = S_OK;
  VyrQelDebugger debugger;
  VyrQelDebugOptions options;
  options.StopRequested = 1;
  debugger.SetState(options);
  studio.test.studio->SetDebugger(&debugger);
  EXPECT_EQ(studio.manager->OptimizeSpecifications(0), S_FALSE);
  EXPECT_EQ(failing->optimizations, 2);
  debugger.GetState(options);
  EXPECT_EQ(options.Mode, 5);
  EXPECT_TRUE(options.StepName == VyrUnicodeString("Optim_Specs"));
  EXPECT_TRUE(studio.test.studio->IsExitRequested());
  studio.test.studio->SetDebugger(nullptr);
}

// A meshed frozen face answers for its own mesh: a spec that would hold it alone conflicts with it,
// unless the manager is reading a stream and the face is the first the spec holds alone, which is
// the spec's own mesh coming back.
TEST(SpecsManager, AMeshedFrozenFaceConflictsWithANewOwnerExceptWhileAStreamIsRead)
{
  for (const bool onStream : {false, true})
  {
    SCOPED_TRACE(onStream ? "on stream" : "not on stream");
    ManagedStudio studio;
    VyrQelExtIStPartition2D* face = studio.test.AddFacePartition(1);
    studio.test.MakeQuadGrid(face, 2, 1);
    face->SetMeshState(VyrQelStMeshMeshed);
    face->Freeze();
    TestSpec* spec = studio.NewSpec({face});
    spec->SetState(VyrQelStSpecValid);
    studio.manager->SetOnStream(onStream ? 1 : 0);
    int conflicts = -1;
    ASSERT_EQ(studio.manager->ComputeCompatibility(spec, conflicts), S_OK);
    EXPECT_EQ(conflicts, onStream ? 0 : 1);
    ASSERT_NE(spec->GetCompatibility(), nullptr);
    EXPECT_EQ(spec->GetCompatibility()[0], onStream ? VyrQelStSpecAlone : VyrQelStSpecConflict);
  }
}

TEST(SpecsManager, ASpecWhoseMeshStateCannotBeComputedIsLeftRegisteredAndItsMeshKept)
{
  ManagedStudio studio;
  ASSERT_EQ(studio.manager->SetDefaultSpec(studio.NewSpec({})), S_OK);
  VyrQelExtIStPartition2D* face = studio.test.AddFacePartition(1);
  TestSpec* spec = studio.NewSpec({face});
  int conflicts = -1;
  ASSERT_EQ(studio.Place(spec, conflicts), S_OK);
  studio.test.MakeQuadGrid(face, 2, 1);
  face->SetMeshState(VyrQelStMeshInvalid);
  spec->SetState(VyrQelStSpecValid);
  spec->meshStateResult = E_OUTOFMEMORY;
  EXPECT_EQ(studio.manager->ExecuteSpec(spec), E_OUTOFMEMORY);
  EXPECT_EQ(spec->updates, 0);
  EXPECT_EQ(spec->GetState(), VyrQelStSpecValid);
  EXPECT_NE(spec->GetInternalTag(), 0u);
  EXPECT_EQ(face->GetNumberOf(2), 2);
}

TEST(SpecsManager, InDedicatedModeTheDedicatedSpecTakesWhatIsUnmeshedAndAFailureEmptiesIt)
{
  ManagedStudio studio;
  VyrQelExtIStPartition2D* face = studio.test.AddFacePartition(1);
  studio.test.MakeQuadGrid(face, 2, 1);
  face->SetMeshState(VyrQelStMeshInvalid);
  TestSpec* fallback = studio.NewSpec({});
  TestSpec* dedicated = studio.NewSpec({});
  dedicated->marksMeshed = false;
  ASSERT_EQ(studio.manager->SetDefaultSpec(fallback), S_OK);
  VyrQelStListOfPartitions faces(10);
  faces.Add(face);
  EXPECT_EQ(studio.manager->MeshAutoDedicated(faces), S_FALSE);  // not in dedicated mode
  studio.manager->SetDedicatedMode(1);
  EXPECT_EQ(studio.manager->MeshAutoDedicated(faces), E_UNEXPECTED);  // no dedicated spec
  ASSERT_EQ(studio.manager->SetDedicatedSpec(dedicated), S_OK);
  ASSERT_EQ(studio.manager->MeshAutoDedicated(faces), S_OK);
  EXPECT_EQ(dedicated->updates, 1);
  EXPECT_EQ(face->GetNumberOf(2), 0);  // the face it could not mesh is emptied
}

TEST(SpecsManager, ProgressIsReportedEveryTenthOfTheFacePartitionsWhenVerbose)
{
  ManagedStudio studio;
  for (unsigned int tag = 1; tag <= 25; ++tag)
    studio.test.AddFacePartition(tag);
  TestSpec* fallback = studio.NewSpec({});
  ASSERT_EQ(studio.manager->SetDefaultSpec(fallback), S_OK);
  std::vector<int> percents;
  VyrQelProgressManager::SetListener([&](VyrBaseUnknown*, const VyrUnicodeString&, int percent) {
    percents.push_back(percent);
    return true;
  });
  ASSERT_EQ(studio.manager->UpdateMesh(studio.test.base, 0), S_OK);
  EXPECT_EQ(percents, (std::vector<int>{12, 24, 36, 48, 60, 72, 84, 96}));  // every 3rd of 25

  percents.clear();
  for (VyrIQelStPartition* partition = studio.test.studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    partition->SetMeshState(VyrQelStMeshEmpty);
  studio.test.studio->SetVerboseMode(0);
  ASSERT_EQ(studio.manager->UpdateMesh(studio.test.base, 0), S_OK);
  EXPECT_TRUE(percents.empty());
  VyrQelProgressManager::SetListener(nullptr);
}

TEST(SpecsManager, AWaitingPersistentSpecOnFewerDimensionsPushesOutTheOwnerWhenPriorityIsAsked)
{
  for (const bool ownerPersistent : {false, true})
  {
    SCOPED_TRACE(ownerPersistent);
    ManagedStudio studio;
    VyrQelExtIStPartition1D* edge = studio.AddEdgePartition(1);
    TestSpec* faceSpec = studio.NewSpec({edge});
    TestSpec* edgeSpec = studio.NewSpec({edge});
    faceSpec->kind = edgeSpec->kind = VyrQelStConditionExclusive;
    edgeSpec->dimension = 1;
    edgeSpec->SetPerpetuity(1);
    faceSpec->SetPerpetuity(ownerPersistent ? 1 : 0);
    int conflicts = -1;
    ASSERT_EQ(studio.Place(faceSpec, conflicts), S_OK);
    ASSERT_EQ(studio.manager->AddStandbySpec(edgeSpec), S_OK);

    ASSERT_EQ(studio.manager->RegisterStandbySpec(nullptr, 0), S_OK);
    // A spec that does not persist gives way at once; a persistent owner only to priority.
    EXPECT_EQ(edgeSpec->GetInternalTag() != 0, !ownerPersistent);
    if (ownerPersistent)
    {
      EXPECT_EQ(faceSpec->GetInternalTag(), 1u);
      ASSERT_EQ(studio.manager->RegisterStandbySpec(nullptr, 1), S_OK);
    }
    EXPECT_EQ(faceSpec->GetInternalTag(), 0u);
    EXPECT_NE(edgeSpec->GetInternalTag(), 0u);
    EXPECT_EQ(edge->GetActiveSpec(), edgeSpec);
  }
}

// A clone is of its original's late type: one class meshes quadrangles or triangles by the type it
// was made for, and a clone must mesh as its original does and bear its name.
TEST(SpecsManager, AClonedSpecKeepsTheLateTypeItWasMadeFor)
{
  ManagedStudio studio;
  for (const char* type : {"VyrQelStudioFrontQuadSpecObj", "VyrQelStudioFrontTriaSpecObj"})
  {
    SCOPED_TRACE(type);
    const char* other = std::string_view(type).find("Quad") != std::string_view::npos ? "VyrQelStudioFrontTriaSpecObj"
                                                                                      : "VyrQelStudioFrontQuadSpecObj";
    VyrIQelStSpec* spec = nullptr;
    ASSERT_EQ(studio.manager->CreateSpec(type, spec), S_OK);
    ASSERT_NE(spec, nullptr);
    ASSERT_TRUE(spec->GetImpl()->IsAKindOf(type));
    ASSERT_FALSE(spec->GetImpl()->IsAKindOf(other));
    VyrIQelStSpec* clone = spec->Clone(nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->GetImpl()->IsAKindOf(type));
    EXPECT_FALSE(clone->GetImpl()->IsAKindOf(other));
    // Without a catalog of spec names, a spec is named by its late type.
    VyrUnicodeString name;
    ASSERT_EQ(clone->GetName(name), S_OK);
    EXPECT_EQ(name, VyrUnicodeString(type));
    clone->Release();
    spec->Release();
  }
}

// A copy into another studio maps every partition an attribute names; one that is gone cannot be
// mapped, and the copy is refused rather than made without it.
TEST(SpecsManager, ACopyIntoAnotherStudioIsRefusedWhenAnAttributeNamesAGonePartition)
{
  ManagedStudio studio;
  VyrIQelStPartition* support = studio.test.AddFacePartition(1);
  VyrIQelStPartition* named = studio.test.AddFacePartition(2);
  VyrTestStudio work;
  VyrIQelStPartition* workSupport = work.AddFacePartition(11);
  VyrIQelStPartition* workNamed = work.AddFacePartition(12);
  workSupport->SetExported(support);
  workNamed->SetExported(named);

  VyrIQelStSpec* spec = nullptr;
  ASSERT_EQ(studio.manager->CreateSpec("VyrQelStudioFrontQuadSpecObj", spec), S_OK);
  ASSERT_NE(spec, nullptr);
  VyrQelStListOfPartitions own(1);
  own.Add(support);
  ASSERT_EQ(spec->SetPartitions(own), S_OK);
  VyrQelStListOfPartitions both(2);
  both.Add(support);
  both.Add(named);
  ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("Supports"), both), S_OK);

  VyrIQelStSpec* copy = spec->Clone(work.studio);
  ASSERT_NE(copy, nullptr);
  VyrQelStListOfPartitions mapped(2);
  ASSERT_EQ(copy->GetLocalSpecification(VyrUnicodeString("Supports"), mapped), S_OK);
  ASSERT_EQ(mapped.GetNumberOf(), 2);
  EXPECT_EQ(mapped[0], workSupport);
  EXPECT_EQ(mapped[1], workNamed);
  copy->Release();

  named->Remove();
  EXPECT_EQ(spec->Clone(work.studio), nullptr);
  spec->Release();
}

TEST(SpecAttribute, ATagAttributeGivesBackThePartitionsTheStudioStillHas)
{
  VyrTestStudio test;
  VyrIQelStPartition* first = test.AddFacePartition(1);
  VyrIQelStPartition* second = test.AddFacePartition(2);
  VyrQelStSpecAttribute attribute;
  attribute.SetName(VyrUnicodeString("Supports"));
  VyrQelStListOfPartitions none(1);
  EXPECT_EQ(attribute.SetPartitions(none), E_INVALIDARG);
  EXPECT_EQ(attribute.HasPartitions(), 0);
  VyrQelStListOfPartitions both(2);
  both.Add(second);
  both.Add(first);
  ASSERT_EQ(attribute.SetPartitions(both), S_OK);
  EXPECT_EQ(attribute.HasPartitions(), 1);
  EXPECT_EQ(attribute.GetType(), VyrQelAttributeTag);

  VyrQelStListOfPartitions read(2);
  read.Add(first);  // emptied first
  ASSERT_EQ(attribute.GetPartitions(test.studio, read), S_OK);
  ASSERT_EQ(read.GetNumberOf(), 2);
  EXPECT_EQ(read[0], second);
  EXPECT_EQ(read[1], first);
  EXPECT_EQ(attribute.GetPartitions(nullptr, read), E_UNEXPECTED);

  // A clone keeps the tags; a tag whose partition is gone is left out, the list holding no null.
  std::unique_ptr<VyrQelStSpecAttribute> clone(attribute.Clone());
  ASSERT_NE(clone, nullptr);
  second->Remove();
  ASSERT_EQ(clone->GetPartitions(test.studio, read), S_OK);
  ASSERT_EQ(read.GetNumberOf(), 1);
  EXPECT_EQ(read[0], first);

  // Values of another type name no partitions.
  const int count = 3;
  VyrQelStSpecAttribute integers;
  ASSERT_EQ(integers.SetValues(VyrQelAttributeInteger, 1, &count), S_OK);
  EXPECT_EQ(integers.GetPartitions(test.studio, read), E_UNEXPECTED);
}

TEST(SpecAttribute, ACloneCopiesTextsAndNumbersWhole)
{
  for (const VyrQelAttributeType type : {VyrQelAttributeText, VyrQelAttributeName})
  {
    VyrQelStSpecAttribute text;
    text.SetName(VyrUnicodeString("Method"));
    ASSERT_EQ(text.SetText(VyrUnicodeString("NewMesh1"), type), S_OK);
    std::unique_ptr<VyrQelStSpecAttribute> clone(text.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetType(), type);
    EXPECT_EQ(clone->GetNumberOfValues(), 1);
    EXPECT_EQ(clone->GetSizeInBytes(), std::size_t{9});  // the text and its terminating zero
    VyrUnicodeString read;
    ASSERT_EQ(clone->GetText(read), S_OK);
    EXPECT_EQ(read.Str(), "NewMesh1");
    EXPECT_TRUE(clone->IsEqual(text));
  }
  const double reals[2] = {1.5, -2.0};
  VyrQelStSpecAttribute numbers;
  numbers.SetName(VyrUnicodeString("SizeLayers"));
  ASSERT_EQ(numbers.SetReals(2, reals), S_OK);
  std::unique_ptr<VyrQelStSpecAttribute> clone(numbers.Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->IsEqual(numbers));
}

// A remesh meshes the partitions the studio collected, by their specs and by the default spec, once
// some spec has registered; the spec's failure is the result; the list is empty afterwards.
TEST(SpecsManager, RemeshMeshesTheCollectedPartitionsOnceASpecHasRegisteredAndEmptiesTheList)
{
  struct Case
  {
    const char* name;
    bool registered;
    HRESULT specResult;
    HRESULT expected;
  };
  const Case cases[] = {
      {"a registered spec", true, S_OK, S_OK},
      {"a registered spec that fails", true, E_ABORT, E_ABORT},
      {"no registration", false, S_OK, S_OK},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ManagedStudio studio;
    TestSpec* fallback = studio.NewSpec({});
    ASSERT_EQ(studio.manager->SetDefaultSpec(fallback), S_OK);
    VyrQelExtIStPartition2D* owned = studio.test.AddFacePartition(1);
    VyrQelExtIStPartition2D* free = studio.test.AddFacePartition(2);
    TestSpec* spec = studio.NewSpec({owned});
    spec->result = c.specResult;
    if (c.registered)
    {
      int conflicts = -1;
      ASSERT_EQ(studio.Place(spec, conflicts), S_OK);
    }
    VyrQelStListOfPartitions& toRemesh = studio.test.studio->GetListToRemesh();
    ASSERT_TRUE(toRemesh.IsIn(owned));
    ASSERT_TRUE(toRemesh.IsIn(free));

    EXPECT_EQ(studio.manager->ReMesh(), c.expected);
    EXPECT_EQ(spec->updates, c.registered ? 1 : 0);
    EXPECT_EQ(fallback->meshed,
              c.registered ? std::vector<VyrIQelStPartition*>{free} : std::vector<VyrIQelStPartition*>{});
    EXPECT_EQ(free->GetMeshState() == VyrQelStMeshMeshed, c.registered);
    EXPECT_EQ(toRemesh.GetNumberOf(), 0);
  }
}

// A rebuilt studio takes back its standby specs: each one without a studio gets it and reads its
// support again; one that has a studio already is left as it is.
TEST(SpecsManager, RewiringGivesTheStandbySpecsWithoutAStudioTheStudioAndTheirSupportAgain)
{
  ManagedStudio studio;
  EXPECT_EQ(studio.manager->RewireMeshSpecsStudio(), S_FALSE);  // nobody waits

  VyrQelExtIStPartition2D* face = studio.test.AddFacePartition(1);
  VyrQelExtIStPartition2D* other = studio.test.AddFacePartition(2);
  TestSpec* waiting = studio.NewSpec({face});
  TestSpec* wired = studio.NewSpec({other});
  ASSERT_EQ(studio.manager->AddStandbySpec(waiting), S_OK);
  ASSERT_EQ(studio.manager->AddStandbySpec(wired), S_OK);
  ASSERT_EQ(waiting->GetStudio(), nullptr);
  ASSERT_EQ(waiting->GetNumberOfPartitions(), 0u);
  wired->SetStudio(studio.test.studio);

  ASSERT_EQ(studio.manager->RewireMeshSpecsStudio(), S_OK);
  EXPECT_EQ(waiting->GetStudio(), studio.test.studio);
  EXPECT_EQ(waiting->GetNumberOfPartitions(), 1u);
  EXPECT_EQ(wired->GetNumberOfPartitions(), 0u);  // not loaded again
  EXPECT_EQ(waiting->GetInternalTag(), 0u);       // still waiting, not registered
}

// A spec is being loaded while one of its partitions is still among the supports whose specs have
// not come back from the stored studio.
TEST(SpecsManager, ASpecIsLoadingWhileOneOfItsPartitionsIsAmongTheSupportsStillAwaited)
{
  ManagedStudio studio;
  VyrQelExtIStPartition2D* first = studio.test.AddFacePartition(1);
  VyrQelExtIStPartition2D* second = studio.test.AddFacePartition(2);
  VyrQelExtIStPartition2D* third = studio.test.AddFacePartition(3);
  TestSpec* awaited = studio.NewSpec({first, second});
  TestSpec* other = studio.NewSpec({third});
  TestSpec* bare = studio.NewSpec({});
  EXPECT_EQ(awaited->IsLoading(), 0);  // no supports stored

  const unsigned int stored[] = {2, 2};
  ASSERT_EQ(studio.manager->SetSpecsSupports(2, stored), S_OK);
  EXPECT_EQ(awaited->IsLoading(), 1);
  EXPECT_EQ(other->IsLoading(), 0);
  EXPECT_EQ(bare->IsLoading(), 0);
}

namespace
{
// A test spec that the services can find as a studio spec from the object handed to them.
class CheckedSpec : public TestSpec
{
  VYR_DECLARE_CLASS(CheckedSpec)
};

CheckedSpec* NewCheckedSpec(ManagedStudio& studio, std::initializer_list<VyrIQelStPartition*> partitions)
{
  (void)&CheckedSpec::ClassName;  // defined with the class's meta-object, named by no caller here
  auto* spec = new CheckedSpec();
  spec->SetStudio(studio.test.studio);
  VyrQelStListOfPartitions list(10);
  for (VyrIQelStPartition* partition : partitions)
    list.Add(partition);
  spec->SetPartitions(list);
  list.FillTags(spec->support);
  studio.specs.push_back(spec);
  return spec;
}
}  // namespace

VYR_DEFINE_CLASS(CheckedSpec, VyrQelExtIStSpec);
VYR_REGISTER_BOA(VyrIQelStSpec, CheckedSpec);

// The check of a spec before it is applied: the specs in force on the partitions it would take go
// into the conflicting or the other list by the partition's code, and a frozen partition in conflict
// gives its tag (a face) or those of its frozen sons (an edge).
TEST(SpecsManager, CheckingASpecListsTheSpecsInForceOnItsPartitionsByConflict)
{
  ManagedStudio studio;
  VyrQelExtIStPartition1D* edge = studio.AddEdgePartition(10);
  VyrQelExtIStPartition2D* face = studio.test.AddFacePartition(1, edge);
  VyrQelExtIStPartition1D* bare = studio.AddEdgePartition(11);  // no spec of its own
  VyrQelExtIStPartition2D* beside = studio.test.AddFacePartition(2, bare);
  TestSpec* onFace = NewCheckedSpec(studio, {face});
  TestSpec* onEdge = studio.NewSpec({edge});
  TestSpec* onBeside = studio.NewSpec({beside});
  onEdge->kind = VyrQelStConditionShared;
  onEdge->imposed = 5;
  int conflicts = -1;
  for (TestSpec* placed : {onFace, onEdge, onBeside})
    ASSERT_EQ(studio.Place(placed, conflicts), S_OK);
  face->Freeze();
  edge->Freeze();
  VyrIQelStudio* s = studio.test.studio;

  const auto listed = [](const VyrListValVyrBaseUnknown_var& list) {
    std::vector<VyrIQelStSpec*> specs;
    for (int i = 1; i <= list.Size(); ++i)
      specs.push_back(dynamic_cast<VyrIQelStSpec*>(list[i].Get()));
    return specs;
  };
  const auto tags = [](const VyrRawCollint& list) {
    std::vector<int> values;
    for (int i = 1; i <= list.Size(); ++i)
      values.push_back(list[i]);
    return values;
  };
  struct Case
  {
    const char* what;
    TestSpec* spec;
    std::vector<VyrIQelStSpec*> conflicting;
    std::vector<VyrIQelStSpec*> others;
    std::vector<int> frozen;
  };
  // Seven elements on the edge clash with the five there; on the face, an imposed count merges with
  // the face's own spec, while a second face spec of the base's kind conflicts.
  TestSpec* counted = NewCheckedSpec(studio, {face, edge});
  counted->kind = VyrQelStConditionShared;
  counted->imposed = 7;
  TestSpec* faceOnly = NewCheckedSpec(studio, {face});
  TestSpec* bareOnly = NewCheckedSpec(studio, {bare});
  TestSpec* bareAndSon = NewCheckedSpec(studio, {bare, beside});
  const Case cases[] = {
      {"a frozen edge in conflict gives its frozen sons", counted, {onEdge}, {onFace}, {1}},
      {"a frozen face in conflict gives its own tag", faceOnly, {onFace}, {}, {1}},
      {"a partition without spec takes its son's", bareOnly, {}, {onBeside}, {}},
      {"but not that of a son the spec holds too", bareAndSon, {onBeside}, {}, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    VyrListValVyrBaseUnknown_var conflicting;
    VyrListValVyrBaseUnknown_var others;
    VyrRawCollint frozen;
    ASSERT_EQ(VyrQelStudioSpecServices::CheckSpecification(s, c.spec, conflicting, others, frozen), S_OK);
    EXPECT_EQ(listed(conflicting), c.conflicting);
    EXPECT_EQ(listed(others), c.others);
    EXPECT_EQ(tags(frozen), c.frozen);
  }

  // A registered spec is not checked again: the lists stay as they were.
  VyrListValVyrBaseUnknown_var conflicting;
  VyrListValVyrBaseUnknown_var others;
  VyrRawCollint frozen;
  EXPECT_EQ(VyrQelStudioSpecServices::CheckSpecification(s, onFace, conflicting, others, frozen), S_FALSE);
  EXPECT_EQ(conflicting.Size() + others.Size() + frozen.Size(), 0);
}

// Taking every spec off a partition: a persistent spec waits on standby for its support to come
// back, any other is deleted; the partition may be smoothed and optimised again.
TEST(SpecsManager, TheSpecsTakenOffAPartitionWaitWhenPersistentAndGoOtherwise)
{
  for (const int perpetuity : {1, 0})
  {
    SCOPED_TRACE(perpetuity);
    ManagedStudio studio;
    VyrQelExtIStPartition2D* face = studio.test.AddFacePartition(1);
    TestSpec* spec = studio.NewSpec({face});
    spec->SetPerpetuity(perpetuity);
    int conflicts = -1;
    ASSERT_EQ(studio.Place(spec, conflicts), S_OK);
    ASSERT_EQ(face->GetActiveSpec(), spec);
    ASSERT_EQ(studio.manager->GetNumberOfRegisteredSpecs(), 1u);
    face->SetSmoothable(0, 0);
    face->SetTopoOptimizable(0, 0);

    ASSERT_EQ(face->RemoveSpecs(), S_OK);
    unsigned int n = 7;
    EXPECT_EQ(face->GetSpecs(n), nullptr);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(face->GetActiveSpec(), nullptr);
    EXPECT_EQ(studio.manager->GetNumberOfRegisteredSpecs(), 0u);
    EXPECT_NE(face->IsSmoothable(), 0);
    EXPECT_NE(face->IsTopoOpimizable(), 0);
    if (perpetuity)
    {
      EXPECT_EQ(studio.manager->AddStandbySpec(spec), S_FALSE);  // waiting already
      ASSERT_EQ(studio.manager->RegisterStandbySpec(nullptr, 0), S_OK);
      EXPECT_EQ(face->GetActiveSpec(), spec);
    }
    else
      EXPECT_EQ(studio.manager->RegisterStandbySpec(nullptr, 0), S_FALSE);  // nobody waits
  }
}
