// The base of mesh specifications on a small studio: support partitions by tag, states, values,
// the guard of a registered spec, and the active spec of a partition.
#include "VyrQelExtIStSpec.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStMeshState.h"
#include "VyrQelStSpecCompatibility.h"
#include "VyrQelStSpecCondition.h"
#include "VyrTestStudio.h"
#include "VyrTrace.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// A spec whose mesher does nothing: the base is what is tested.
class TestSpec : public VyrQelExtIStSpec
{
public:
  // Reports success without touching the partition, so the state changes seen in the tests come
  // from the base. The two using-declarations below stand in the public section and so let the
  // tests call these base methods directly.
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
  using VyrQelExtIStSpec::DeleteAttribute;
  using VyrQelExtIStSpec::UpdateTimeStamp;
};
}  // namespace

// Sets a support of two partitions, checks what the spec derives from it, then takes one partition
// out of the studio and asks the same questions again.
TEST(StudioSpecs, KeepTheirPartitionsByTagAndBecomeInvalidWhenOneGoes)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* first = test.AddFacePartition(11);
  VyrQelExtIStPartition2D* second = test.AddFacePartition(12);
  // The spec is made with new and given up with Release, not delete: the test holds one reference
  // until its last line.
  auto* spec = new TestSpec();
  spec->SetStudio(test.studio);
  EXPECT_EQ(spec->GetState(), VyrQelStSpecInvalid);  // no partition yet
  // The state was just asked for with an empty support. The reset stands between that answer and
  // the next question, as it does again after the partition is removed below.
  spec->ResetComputation();

  VyrQelStListOfPartitions support(10);
  support.Add(first);
  support.Add(second);
  // Three Adds of two partitions: the spec has to end with 11 then 12, in the order of their first
  // appearance.
  support.Add(first);
  ASSERT_EQ(spec->SetPartitions(support), S_OK);
  EXPECT_EQ(spec->GetNumberOfPartitions(), 2u);  // the duplicate is dropped
  VyrQelStListOfPartitions back(10);
  ASSERT_EQ(spec->GetPartitions(back), S_OK);
  ASSERT_EQ(back.GetNumberOf(), 2);
  EXPECT_EQ(back[0], first);
  EXPECT_EQ(back[1], second);
  EXPECT_EQ(spec->GetState(), VyrQelStSpecValid);

  VyrQelStSpecCondition condition;
  ASSERT_EQ(spec->ComputeMeshCondition(first, condition), S_OK);
  EXPECT_EQ(condition.Kind, VyrQelStConditionExclusive);  // a face partition is meshed exclusively
  EXPECT_EQ(spec->IsExclusivePartition(first), 1);

  // Starts at -1, which is not an answer the call gives here, so the 0 checked below was written
  // by the call and is not a leftover.
  int upToDate = -1;
  EXPECT_EQ(spec->IsMeshUpToDate(upToDate), S_OK);
  EXPECT_EQ(upToDate, 0);  // nothing is meshed

  // The extra reference keeps the partition alive while Remove takes it out of the studio; after
  // the Release the pointer is not used again.
  second->AddRef();
  second->Remove();
  second->Release();
  spec->ResetComputation();
  EXPECT_EQ(spec->GetState(), VyrQelStSpecInvalid);
  // Empties the list first, so that the count of 1 below comes from the failing call alone: it
  // returns E_FAIL and still hands over the partition that is left.
  back.Reset();
  EXPECT_EQ(spec->GetPartitions(back), E_FAIL);
  EXPECT_EQ(back.GetNumberOf(), 1);
  spec->Release();
}

// Stores an array of integers and one of doubles under two names, reads both back, then sets an
// internal tag and repeats a call that worked before.
TEST(StudioSpecs, ValuesAreStoredByNameAndARegisteredSpecRefusesChanges)
{
  VyrTestStudio test;
  auto* spec = new TestSpec();
  spec->SetStudio(test.studio);
  const int counts[3] = {4, 5, 6};
  const double sizes[2] = {2.5, 7.0};
  ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("NbElements"), 3, counts), S_OK);
  ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 2, sizes), S_OK);
  int n = 0;
  ASSERT_EQ(spec->GetNumberOfValues(VyrUnicodeString("NbElements"), n), S_OK);
  EXPECT_EQ(n, 3);
  int read[3] = {};
  ASSERT_EQ(spec->GetLocalSpecification(VyrUnicodeString("NbElements"), 3, read), S_OK);
  // The last element is the one compared, here and for the sizes: read[2] is 6 and size[1] is 7.0
  // only if the whole array came back.
  EXPECT_EQ(read[2], 6);
  double size[2] = {};
  ASSERT_EQ(spec->GetLocalSpecification(VyrUnicodeString("MeshSize"), 2, size), S_OK);
  EXPECT_DOUBLE_EQ(size[1], 7.0);
  EXPECT_EQ(spec->GetNumberOfValues(VyrUnicodeString("Missing"), n), E_UNEXPECTED);

  // A non-zero internal tag is what makes the spec registered for the guard. The values were
  // stored before this line because afterwards the same call is refused.
  spec->SetInternalTag(1);
  EXPECT_EQ(spec->SetLocalSpecification(VyrUnicodeString("NbElements"), 3, counts), E_UNEXPECTED);
  // This setter refuses with E_FAIL where the value setter says E_UNEXPECTED, and the mode still
  // reads 0, so a refusal leaves the field as it was.
  EXPECT_EQ(spec->SetImpactMode(2), E_FAIL);
  EXPECT_EQ(spec->GetImpactMode(), 0);
  spec->Release();
}

// Every operation that resolves the support reports a partition that has left the studio as a
// failure instead of answering as if the support were whole.
TEST(StudioSpecs, AGonePartitionFailsEveryOperationThatResolvesTheSupport)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* first = test.AddFacePartition(41);
  VyrQelExtIStPartition2D* second = test.AddFacePartition(42);
  auto* spec = new TestSpec();
  EXPECT_EQ(spec->SetCompatibility(nullptr), E_FAIL);  // no partition to be compatible with
  EXPECT_EQ(spec->UpdateTimeStamp(), E_UNEXPECTED);    // no studio
  spec->SetStudio(test.studio);
  EXPECT_EQ(spec->UpdateTimeStamp(), S_OK);  // nothing to stamp
  VyrQelStListOfPartitions support(10);
  support.Add(first);
  support.Add(second);
  ASSERT_EQ(spec->SetPartitions(support), S_OK);
  EXPECT_EQ(spec->UpdateTimeStamp(), S_OK);
  // The array holds one entry for each partition, in the order of the support: entry 0 speaks of
  // partition 41 and entry 1 of partition 42, which is why index 1 reads back as alone.
  const VyrQelStSpecCompatibility merged[2] = {VyrQelStSpecMerged, VyrQelStSpecAlone};
  ASSERT_EQ(spec->SetCompatibility(merged), S_OK);
  ASSERT_NE(spec->GetCompatibility(), nullptr);
  EXPECT_EQ(spec->GetCompatibility()[1], VyrQelStSpecAlone);

  // Partition 42 stays in the studio. One partition that still resolves is not enough: the three
  // operations below fail for the whole support.
  first->AddRef();
  first->Remove();
  first->Release();
  EXPECT_EQ(spec->UpdateTimeStamp(), E_FAIL);
  int upToDate = -1;
  EXPECT_EQ(spec->IsMeshUpToDate(upToDate), E_FAIL);
  // The output is written even though the call fails, so a caller that looks at the flag alone
  // reads "not up to date".
  EXPECT_EQ(upToDate, 0);
  VyrQelStMeshState meshState = VyrQelStMeshToCompute;
  EXPECT_EQ(spec->ComputeMeshState(meshState), E_FAIL);
  spec->Release();
}

// Uses two different texts, so that reading the value back tells the stored one from the refused
// one.
TEST(StudioSpecs, ATextValueIsRefusedOnceTheSpecIsRegisteredAndAnAttributeIsDeletedByName)
{
  VyrTestStudio test;
  auto* spec = new TestSpec();
  spec->SetStudio(test.studio);
  const VyrUnicodeString first("Quad");
  const VyrUnicodeString second("Tria");
  const VyrUnicodeString name("Method");
  ASSERT_EQ(spec->SetLocalSpecification(name, 1, &first), S_OK);
  // The value test registers its spec with 1; a tag of 3 closes the spec to changes in the same
  // way.
  spec->SetInternalTag(3);
  EXPECT_EQ(spec->SetLocalSpecification(name, 1, &second), E_UNEXPECTED);
  VyrUnicodeString read;
  ASSERT_EQ(spec->GetLocalSpecification(name, 1, &read), S_OK);
  EXPECT_EQ(read, first);  // the old text stands

  // The internal tag is still 3 here: the guard that refuses a new value does not stop a deletion.
  // An unknown name gives E_FAIL, and once deleted, the name answers E_UNEXPECTED like one that
  // was not stored.
  EXPECT_EQ(spec->DeleteAttribute(VyrUnicodeString("Missing")), E_FAIL);
  ASSERT_EQ(spec->DeleteAttribute(name), S_OK);
  int n = 0;
  EXPECT_EQ(spec->GetNumberOfValues(name, n), E_UNEXPECTED);
  spec->Release();
}

// Follows one spec through its stages on a face: attached by AddSpec, put in force by ActiveSpec,
// and detached by RemoveSpec.
TEST(StudioSpecs, APartitionMakesItsSpecActiveThroughTheCompatibility)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(21);
  auto* spec = new TestSpec();
  spec->SetStudio(test.studio);
  VyrQelStListOfPartitions support(10);
  support.Add(face);
  ASSERT_EQ(spec->SetPartitions(support), S_OK);
  ASSERT_EQ(face->AddSpec(spec), S_OK);
  EXPECT_EQ(face->GetActiveSpec(), nullptr);  // attached, not yet in force
  ASSERT_EQ(face->ActiveSpec(spec), S_OK);
  EXPECT_EQ(face->GetActiveSpec(), spec);
  EXPECT_EQ(face->IsActiveSpec(spec), 1);
  // Making the active spec active again changes nothing and says so with S_FALSE, which still
  // passes a SUCCEEDED check.
  EXPECT_EQ(face->ActiveSpec(spec), S_FALSE);
  // Asked with the one spec attached, the face has no other to give. The next test attaches two
  // and gets the merged one from the same call.
  EXPECT_EQ(face->GetCurrentSpec(spec), nullptr);
  // Detaches the spec while the test still holds its reference; the Release below comes after the
  // face no longer lists it.
  ASSERT_EQ(face->RemoveSpec(spec, 0), S_OK);
  EXPECT_EQ(face->GetActiveSpec(), nullptr);
  spec->Release();
}

TEST(StudioSpecs, ASecondSpecMadeActiveComesFirstAndTheFormerOneIsMergedUnlessDeferred)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(21);
  VyrQelStListOfPartitions support(10);
  support.Add(face);
  TestSpec* specs[2] = {new TestSpec(), new TestSpec()};
  // Both specs are attached before either is made active. Each has the same single face as
  // support, so entry 0 of its compatibility array speaks of that face.
  for (TestSpec* spec : specs)
  {
    spec->SetStudio(test.studio);
    ASSERT_EQ(spec->SetPartitions(support), S_OK);
    ASSERT_EQ(face->AddSpec(spec), S_OK);
  }
  ASSERT_EQ(face->ActiveSpec(specs[0]), S_OK);
  ASSERT_EQ(face->GetActiveSpec(), specs[0]);

  // The second takes the first place; the one it replaces is merged.
  ASSERT_EQ(face->ActiveSpec(specs[1]), S_OK);
  unsigned int n = 0;
  VyrIQelStSpec** attached = face->GetSpecs(n);
  ASSERT_EQ(n, 2u);
  // The specs were attached in the order 0, 1; activation has moved the second to the front, and
  // the list now reads 1, 0.
  EXPECT_EQ(attached[0], specs[1]);
  EXPECT_EQ(attached[1], specs[0]);
  EXPECT_EQ(face->GetActiveSpec(), specs[1]);
  EXPECT_EQ(specs[1]->GetCompatibility()[0], VyrQelStSpecAlone);
  EXPECT_EQ(specs[0]->GetCompatibility()[0], VyrQelStSpecMerged);
  EXPECT_EQ(face->GetCurrentSpec(specs[1]), specs[0]);

  // A first spec that is deferred is no active spec, and keeps its deferral when it is replaced.
  const VyrQelStSpecCompatibility deferred[1] = {VyrQelStSpecDeferred};
  // The compatibility is set on the spec itself, without telling the face. The face's answer
  // changes at once to none, although this spec still stands first in its list.
  ASSERT_EQ(specs[1]->SetCompatibility(deferred), S_OK);
  EXPECT_EQ(face->GetActiveSpec(), nullptr);
  ASSERT_EQ(face->ActiveSpec(specs[0]), S_OK);
  EXPECT_EQ(face->GetActiveSpec(), specs[0]);
  // Compare with the first replacement, where an alone spec became merged: a deferred one is left
  // as it is.
  EXPECT_EQ(specs[1]->GetCompatibility()[0], VyrQelStSpecDeferred);

  for (TestSpec* spec : specs)
  {
    ASSERT_EQ(face->RemoveSpec(spec, 0), S_OK);
    spec->Release();
  }
}

// Gives three entries for two partitions and expects 31 then 32 back, then hands over an empty
// list.
TEST(StudioSpecs, ViolatedSeedsKeepEachPartitionOnceAndAnEmptyListClearsThem)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* first = test.AddFacePartition(31);
  VyrQelExtIStPartition2D* second = test.AddFacePartition(32);
  auto* spec = new TestSpec();
  spec->SetStudio(test.studio);
  VyrQelStListOfPartitions violated(10);
  violated.Add(first);
  violated.Add(second);
  violated.Add(first);
  ASSERT_EQ(spec->SetViolatedSeed(violated), S_OK);
  VyrQelStListOfPartitions back(10);
  ASSERT_EQ(spec->GetViolatedSeed(back), S_OK);
  ASSERT_EQ(back.GetNumberOf(), 2);
  EXPECT_EQ(back[0], first);
  EXPECT_EQ(back[1], second);

  VyrQelStListOfPartitions none(10);
  EXPECT_EQ(spec->SetViolatedSeed(none), S_FALSE);
  // Without this reset the two partitions read before would still be in the list, and the count of
  // 0 would say nothing about the spec.
  back.Reset();
  ASSERT_EQ(spec->GetViolatedSeed(back), S_OK);
  EXPECT_EQ(back.GetNumberOf(), 0);
  spec->Release();
}

TEST(StudioSpecs, ASpecThatGivesOnlyItsMesherAnswersWhatTheBaseSays)
{
  // What the specs manager and the meshers read of a spec kind that adds nothing of its own.
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(41);
  auto* spec = new TestSpec();
  spec->SetStudio(test.studio);
  int count = -1;
  double* abscissas = nullptr;
  VyrQelPointOnSupport** points = nullptr;
  EXPECT_EQ(spec->ComputeAbscissa(face, count, abscissas), E_NOTIMPL);
  EXPECT_EQ(spec->OffsetBoundaryMesh(nullptr), E_NOTIMPL);
  EXPECT_EQ(spec->LoadAttributes(nullptr), E_NOTIMPL);
  // Without a local specification under it there is nothing to load, and the query says why.
  EXPECT_EQ(spec->Load(), E_NOINTERFACE);
  EXPECT_EQ(spec->ComputeDerivedLocalSpecs(), E_NOTIMPL);
  // The braced list runs its calls from left to right before the first comparison, so BeforeRemove
  // has already been called when the loop starts. A failed check does not tell which call gave the
  // result.
  for (const HRESULT result : {spec->UpdateSizeMap(nullptr, face), spec->OptimizeMesh(0), spec->MigrateData(0),
                               spec->ComputeProximities(), spec->ComputeProximities("anything"),
                               spec->OptimizeHoles(face), spec->DumpStatistics(), spec->AfterUpdate(),
                               spec->ComputeDistribution(face, count, points), spec->BeforeRemove()})
    EXPECT_EQ(result, S_FALSE);
  EXPECT_EQ(spec->UpdateTopoVisualization(), S_OK);
  EXPECT_EQ(spec->PostRedo(test.studio), S_OK);
  EXPECT_EQ(spec->GetSupportDimension(), 2);
  EXPECT_EQ(spec->IsMultiSupports(), 0);
  EXPECT_EQ(spec->IsFreeMesh(face), 0);
  EXPECT_EQ(spec->CheckSpecsPostProcess(), 0);
  // The one answer of this group that is 1, next to queries that answer 0.
  EXPECT_EQ(spec->RemoveMeshWithRegister(face), 1);
  EXPECT_EQ(spec->LocalSpecModified(), 0);

  // The fields keep what they are given.
  spec->SetExternalTag(17);
  EXPECT_EQ(spec->GetExternalTag(), 17u);
  EXPECT_EQ(*spec->GetPExternalTag(), 17u);
  spec->Activate();
  EXPECT_EQ(spec->IsActive(), 1);
  spec->Deactivate();
  EXPECT_EQ(spec->IsActive(), 0);
  spec->SetAttributesStamp(5);
  spec->Remove();  // clears the tags, the stamp and the studio
  EXPECT_EQ(spec->GetExternalTag(), 0u);
  EXPECT_EQ(spec->GetStudio(), nullptr);
  spec->Release();
}

TEST(StudioSpecs, AFullDumpWritesTheValuesOnTheTraceItIsGiven)
{
  VyrTestStudio test;
  VyrQelExtIStPartition2D* face = test.AddFacePartition(11);
  auto* spec = new TestSpec();
  spec->SetStudio(test.studio);
  VyrQelStListOfPartitions support(10);
  support.Add(face);
  ASSERT_EQ(spec->SetPartitions(support), S_OK);
  const double size = 2.5;
  ASSERT_EQ(spec->SetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &size), S_OK);

  VyrTrace trace("SpecDump");
  // The trace is switched on and its capture started before Dump, so that what the dump writes can
  // be taken back as a string.
  trace.SetActive(true);
  trace.StartCapture();
  spec->Dump(1, &trace);
  const std::string dumped = trace.GetCapture();
  // One partition of tag 11 and one value named MeshSize were set above, and the text has to name
  // them. Each check prints the whole dump when it fails.
  EXPECT_NE(dumped.find("NbPartitions: 1"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("Tag:11"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("MeshSize"), std::string::npos) << dumped;
  spec->Release();
}
