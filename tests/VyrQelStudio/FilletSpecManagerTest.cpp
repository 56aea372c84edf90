// The fillet spec manager holds the specs of the fillet rules of a rule set until the last of those
// rules has run, then registers them together, mapped specs first.
#include "VyrFillDictionary.h"
#include "VyrIQelStPartition.h"
#include "VyrQelExtIRule.h"
#include "VyrQelExtIStSpec.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStFilletSpecManager.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecsManager.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <vector>

constexpr const char kFrontalTestType[] = "VyrQelStudioFrontFilletTestSpecObj";
constexpr const char kMappedFreeTestType[] = "VyrQelStudioMappedFreeSpecFilletTestObj";

// One class made under a frontal and a mapped-free late type, as the library's specs are.
class VyrEQelTestFilletLateSpec : public VyrQelExtIStSpec
{
  VYR_DECLARE_CLASS(VyrEQelTestFilletLateSpec)

public:
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
};

namespace
{
// A spec that passes for a mapped spec when asked to.
class FilletSpec : public VyrQelExtIStSpec
{
public:
  explicit FilletSpec(bool mapped) : _mapped(mapped) {}
  const char* IsA() const override { return _mapped ? "VyrQelStudioMappedSpec" : "VyrQelStudioFrontSpec"; }
  HRESULT UpdateMesh(VyrIQelStPartition*) override { return S_OK; }
  HRESULT ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition) override
  {
    if (partition && partition == failingOn)
      return E_FAIL;
    return VyrQelExtIStSpec::ComputeMeshCondition(partition, condition);
  }

  // The partition whose condition cannot be computed, if any.
  VyrIQelStPartition* failingOn = nullptr;

private:
  bool _mapped;
};


struct FilletStudio
{
  FilletStudio()
  {
    auto* manager = new VyrQelStSpecsManager();
    EXPECT_EQ(manager->Initialize(test.studio), S_OK);
    manager->Release();
    fillets = new VyrQelStFilletSpecManager();
    EXPECT_EQ(fillets->Initialize(test.studio), S_OK);
    rules = new VyrQelRulesSet();
  }
  ~FilletStudio()
  {
    fillets->Release();
    test.studio->Remove();
    for (VyrQelExtIStSpec* spec : specs)
      spec->Release();
    rules->Release();
  }
  FilletStudio(const FilletStudio&) = delete;
  FilletStudio& operator=(const FilletStudio&) = delete;

  VyrIQelRule* AddRule(const char* lateType)
  {
    auto* rule = new VyrQelExtIRule();
    rule->SetLateType(lateType);
    rule->SetActivity(1);  // switched on, as the rules of a set that runs
    rules->AddRule(rule);
    rule->Release();
    return rule;
  }

  // A spec on the partitions, with the corners when there are any.
  VyrQelExtIStSpec* NewSpec(bool mapped, const std::vector<VyrIQelStPartition*>& on,
                            const std::vector<VyrIQelStPartition*>& corners = {})
  {
    auto* spec = new FilletSpec(mapped);
    spec->SetStudio(test.studio);
    VyrQelStListOfPartitions list;
    for (VyrIQelStPartition* partition : on)
      list.Add(partition);
    spec->SetPartitions(list);
    if (!corners.empty())
    {
      VyrQelStListOfPartitions cornerList;
      for (VyrIQelStPartition* corner : corners)
        cornerList.Add(corner);
      spec->SetLocalSpecification("Corners", cornerList);
    }
    specs.push_back(spec);
    return spec;
  }

  std::vector<VyrIQelStPartition*> Faces(int n)
  {
    std::vector<VyrIQelStPartition*> faces;
    for (int i = 0; i < n; ++i)
      faces.push_back(test.AddFacePartition(++tag));
    return faces;
  }

  VyrTestStudio test;
  VyrQelStFilletSpecManager* fillets = nullptr;
  VyrQelRulesSet* rules = nullptr;
  std::vector<VyrQelExtIStSpec*> specs;
  unsigned int tag = 0;
};

bool IsRegistered(VyrIQelStSpec* spec)
{
  return spec->GetInternalTag() != 0;
}
}  // namespace

VYR_DEFINE_EXTENSION(VyrEQelTestFilletLateSpec, VyrQelExtIStSpec, kFrontalTestType, kMappedFreeTestType);
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelTestFilletLateSpec);

TEST(FilletSpecManager, TheSpecsWaitForTheLastFilletRuleOfTheSetAndAreRegisteredOnce)
{
  FilletStudio studio;
  VyrIQelRule* first = studio.AddRule("VyrQelStFilletRule");
  studio.AddRule("VyrQelSurfaceMesherRule");
  VyrIQelRule* second = studio.AddRule("VyrQelStFilletRule");
  VyrIQelRule* rib = studio.AddRule("VyrQelStFilletRibRule");
  const std::vector<VyrIQelStPartition*> faces = studio.Faces(3);
  VyrQelStFilletSpecManager& fillets = *studio.fillets;

  EXPECT_EQ(fillets.AddRule(nullptr, studio.rules), E_INVALIDARG);
  ASSERT_EQ(fillets.AddRule(first, studio.rules), S_OK);
  VyrQelExtIStSpec* a = studio.NewSpec(false, {faces[0]});
  EXPECT_EQ(fillets.AddSpec(a), S_OK);
  EXPECT_EQ(fillets.AddSpec(a), S_FALSE);
  EXPECT_EQ(fillets.RegisterSpecs(), S_FALSE);
  EXPECT_FALSE(IsRegistered(a));

  ASSERT_EQ(fillets.AddRule(second, studio.rules), S_OK);
  VyrQelExtIStSpec* b = studio.NewSpec(false, {faces[1]});
  EXPECT_EQ(fillets.AddSpec(b), S_OK);
  EXPECT_EQ(fillets.RegisterSpecs(), S_FALSE);
  EXPECT_FALSE(IsRegistered(b));

  // A spec of another studio is refused.
  VyrTestStudio other;
  auto* foreign = new FilletSpec(false);
  foreign->SetStudio(other.studio);
  EXPECT_EQ(fillets.AddSpec(foreign), E_FAIL);
  foreign->Release();

  ASSERT_EQ(fillets.AddRule(rib, studio.rules), S_OK);
  VyrQelExtIStSpec* c = studio.NewSpec(false, {faces[2]});
  EXPECT_EQ(fillets.AddSpec(c), S_OK);
  EXPECT_EQ(fillets.RegisterSpecs(), S_OK);
  for (VyrQelExtIStSpec* spec : {a, b, c})
    EXPECT_TRUE(IsRegistered(spec));
  EXPECT_EQ(studio.test.studio->GetSpecManager()->GetNumberOfRegisteredSpecs(), 3u);
  EXPECT_EQ(faces[0]->GetActiveSpec(), a);

  // The next cycle collects the rules again; a reset forgets them.
  ASSERT_EQ(fillets.AddRule(first, studio.rules), S_OK);
  EXPECT_EQ(fillets.RegisterSpecs(), S_FALSE);
  fillets.Reset();
  EXPECT_EQ(fillets.RegisterSpecs(), S_OK);
}

// A switched-off rule never runs, so the specs of the others must not wait for it.
TEST(FilletSpecManager, ASwitchedOffFilletRuleIsNotAwaited)
{
  FilletStudio studio;
  VyrIQelRule* running = studio.AddRule("VyrQelStFilletRule");
  studio.AddRule("VyrQelStFilletRibRule")->SetActivity(0);
  const std::vector<VyrIQelStPartition*> faces = studio.Faces(1);
  ASSERT_EQ(studio.fillets->AddRule(running, studio.rules), S_OK);
  VyrQelExtIStSpec* spec = studio.NewSpec(false, {faces[0]});
  ASSERT_EQ(studio.fillets->AddSpec(spec), S_OK);
  EXPECT_EQ(studio.fillets->RegisterSpecs(), S_OK);
  EXPECT_TRUE(IsRegistered(spec));
  EXPECT_EQ(faces[0]->GetActiveSpec(), spec);
}

TEST(FilletSpecManager, MappedSpecsComeFirstAndTakenFacesAreLeftAlone)
{
  FilletStudio studio;
  VyrIQelRule* rule = studio.AddRule("VyrQelStFilletRule_Default");
  const std::vector<VyrIQelStPartition*> faces = studio.Faces(7);
  const std::vector<VyrIQelStPartition*> corners = studio.Faces(4);
  VyrQelExtIStSpec* front = studio.NewSpec(false, {faces[0]});
  VyrQelExtIStSpec* twoFaces = studio.NewSpec(true, {faces[1], faces[2]});
  VyrQelExtIStSpec* threeCorners = studio.NewSpec(true, {faces[3]}, {corners[0], corners[1], corners[2]});
  VyrQelExtIStSpec* sortable = studio.NewSpec(true, {faces[4]}, corners);
  VyrQelExtIStSpec* taken = studio.NewSpec(true, {faces[5]});

  // The face of the last spec already has one.
  VyrQelExtIStSpec* owner = studio.NewSpec(false, {faces[5]});
  int conflicts = -1;
  VyrQelStSpecsManager* manager = studio.test.studio->GetSpecManager();
  ASSERT_EQ(manager->ComputeCompatibility(owner, conflicts), S_OK);
  ASSERT_EQ(manager->AddSpec(owner), S_OK);

  ASSERT_EQ(studio.fillets->AddRule(rule, studio.rules), S_OK);
  for (VyrQelExtIStSpec* spec : {front, twoFaces, threeCorners, sortable, taken})
    ASSERT_EQ(studio.fillets->AddSpec(spec), S_OK);
  ASSERT_EQ(studio.fillets->RegisterSpecs(), S_OK);

  EXPECT_FALSE(IsRegistered(taken));
  EXPECT_EQ(faces[5]->GetActiveSpec(), owner);
  for (VyrQelExtIStSpec* spec : {front, twoFaces, threeCorners, sortable})
    ASSERT_TRUE(IsRegistered(spec));
  // Registration order: the mapped specs that cannot be sorted, the sorted one, then the others.
  EXPECT_LT(twoFaces->GetRank(), threeCorners->GetRank());
  EXPECT_LT(threeCorners->GetRank(), sortable->GetRank());
  EXPECT_LT(sortable->GetRank(), front->GetRank());
}

// A partition whose condition cannot be computed is not one the spec meshes alone: the spec goes to
// its next partition, or is left out without an error when it has none.
TEST(FilletSpecManager, APartitionWhoseConditionFailsIsNotTheExclusiveOne)
{
  FilletStudio studio;
  VyrIQelRule* rule = studio.AddRule("VyrQelStFilletRule");
  const std::vector<VyrIQelStPartition*> faces = studio.Faces(3);
  VyrQelStSpecsManager* manager = studio.test.studio->GetSpecManager();
  VyrQelExtIStSpec* owner = studio.NewSpec(false, {faces[2]});
  int conflicts = -1;
  ASSERT_EQ(manager->ComputeCompatibility(owner, conflicts), S_OK);
  ASSERT_EQ(manager->AddSpec(owner), S_OK);

  // Only on a failing face; on a failing face and then one that is taken already.
  VyrQelExtIStSpec* alone = studio.NewSpec(false, {faces[0]});
  static_cast<FilletSpec*>(alone)->failingOn = faces[0];
  VyrQelExtIStSpec* behind = studio.NewSpec(false, {faces[1], faces[2]});
  static_cast<FilletSpec*>(behind)->failingOn = faces[1];

  ASSERT_EQ(studio.fillets->AddRule(rule, studio.rules), S_OK);
  for (VyrQelExtIStSpec* spec : {alone, behind})
    ASSERT_EQ(studio.fillets->AddSpec(spec), S_OK);
  EXPECT_EQ(studio.fillets->RegisterSpecs(), S_OK);
  EXPECT_FALSE(IsRegistered(alone));
  EXPECT_FALSE(IsRegistered(behind));
  EXPECT_EQ(faces[0]->GetActiveSpec(), nullptr);
  EXPECT_EQ(faces[1]->GetActiveSpec(), nullptr);
  EXPECT_EQ(faces[2]->GetActiveSpec(), owner);
}

// A spec that conflicts on another of its faces, or whose compatibility cannot be computed, is not
// registered; the others still are, and the failure is the result.
TEST(FilletSpecManager, ASpecThatConflictsOrCannotBeExaminedIsSkippedAndTheOthersRegister)
{
  FilletStudio studio;
  VyrIQelRule* rule = studio.AddRule("VyrQelStFilletRule");
  const std::vector<VyrIQelStPartition*> faces = studio.Faces(5);
  VyrQelStSpecsManager* manager = studio.test.studio->GetSpecManager();
  VyrQelExtIStSpec* owner = studio.NewSpec(false, {faces[1]});
  int conflicts = -1;
  ASSERT_EQ(manager->ComputeCompatibility(owner, conflicts), S_OK);
  ASSERT_EQ(manager->AddSpec(owner), S_OK);

  VyrQelExtIStSpec* conflicting = studio.NewSpec(false, {faces[0], faces[1]});
  VyrQelExtIStSpec* unexamined = studio.NewSpec(false, {faces[2], faces[3]});
  static_cast<FilletSpec*>(unexamined)->failingOn = faces[3];
  VyrQelExtIStSpec* fine = studio.NewSpec(false, {faces[4]});

  ASSERT_EQ(studio.fillets->AddRule(rule, studio.rules), S_OK);
  for (VyrQelExtIStSpec* spec : {conflicting, unexamined, fine})
    ASSERT_EQ(studio.fillets->AddSpec(spec), S_OK);
  EXPECT_TRUE(FAILED(studio.fillets->RegisterSpecs()));
  EXPECT_FALSE(IsRegistered(conflicting));
  EXPECT_FALSE(IsRegistered(unexamined));
  EXPECT_TRUE(IsRegistered(fine));
  EXPECT_EQ(faces[0]->GetActiveSpec(), nullptr);
  EXPECT_EQ(faces[1]->GetActiveSpec(), owner);
  EXPECT_EQ(faces[2]->GetActiveSpec(), nullptr);
  EXPECT_EQ(faces[4]->GetActiveSpec(), fine);
}

// The specs the fillet rules make are extensions of host objects, and one class serves several late
// types: the late type the spec was made for tells a mapped-free spec from a frontal one.
TEST(FilletSpecManager, ASpecMadeForAMappedFreeLateTypeIsRegisteredAmongTheMappedOnes)
{
  FilletStudio studio;
  VyrIQelRule* rule = studio.AddRule("VyrQelStFilletRule_Default");
  const std::vector<VyrIQelStPartition*> faces = studio.Faces(2);
  VyrQelStSpecsManager* manager = studio.test.studio->GetSpecManager();
  std::vector<VyrIQelStSpec*> made;
  for (const char* type : {kFrontalTestType, kMappedFreeTestType})
  {
    VyrIQelStSpec* spec = nullptr;
    ASSERT_EQ(manager->CreateSpec(type, spec), S_OK);
    ASSERT_NE(spec, nullptr);
    VyrQelStListOfPartitions on;
    on.Add(faces[made.size()]);
    spec->SetPartitions(on);
    made.push_back(spec);
  }
  ASSERT_EQ(studio.fillets->AddRule(rule, studio.rules), S_OK);
  for (VyrIQelStSpec* spec : made)
    ASSERT_EQ(studio.fillets->AddSpec(spec), S_OK);
  ASSERT_EQ(studio.fillets->RegisterSpecs(), S_OK);
  for (VyrIQelStSpec* spec : made)
    ASSERT_NE(spec->GetInternalTag(), 0u);
  EXPECT_LT(made[1]->GetRank(), made[0]->GetRank());
  for (VyrIQelStSpec* spec : made)
    spec->Release();
}
