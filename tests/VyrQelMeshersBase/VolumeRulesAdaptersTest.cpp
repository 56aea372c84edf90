// The rules-mesher adapters of the partition hex and tetrahedral meshers: the rules each checks,
// what each completion adds, and the parameters they answer themselves.
#include "VyrError.h"
#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrIQelRulesMesherAdapter.h"
#include "VyrObject.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIMesherParameterAccess.h"
#include "VyrQelExtIRule.h"
#include "VyrQelList.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The rules of the tetrahedral mesher come with that mesher; until then a plain rule stands on their
// late types, with the two parameters the adapters read.
class VyrEQelTestVolumeRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelTestVolumeRule)

public:
  VyrEQelTestVolumeRule()
  {
    SetParameterCount(2);
    AddParameterInfos(ParameterInfos(0), "ElementShape", VyrQelRuleParameterType::Integer, false, false, 0,
                      nullptr);
    AddParameterInfos(ParameterInfos(1), "LayerControl", VyrQelRuleParameterType::Integer, false, false, 0,
                      nullptr);
  }
};

VYR_DEFINE_EXTENSION(VyrEQelTestVolumeRule, VyrQelExtIRule, "VyrQelTetMeshRule", "VyrQelTetTopologyRule",
                     "VyrQelTetQualityRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTestVolumeRule);

// Likewise the parameter access of that mesher: the rules' own names.
class VyrEQelTestVolumeParameterAccess : public VyrQelExtIMesherParameterAccess
{
  VYR_DECLARE_CLASS(VyrEQelTestVolumeParameterAccess)
};

VYR_DEFINE_EXTENSION(VyrEQelTestVolumeParameterAccess, VyrQelExtIMesherParameterAccess,
                     "VyrQelTetRulesMesher");
VYR_REGISTER_BOA(VyrIQelMesherParameterAccess, VyrEQelTestVolumeParameterAccess);

namespace
{
// The adapter of a host mesher object of that late type, with the object it holds.
class Adapter
{
public:
  explicit Adapter(const char* lateType) : _host(new VyrObject(lateType))
  {
    _host->QueryInterface(IID_VyrIQelRulesMesherAdapter, reinterpret_cast<void**>(&_adapter));
  }
  ~Adapter()
  {
    if (_adapter)
      _adapter->Release();
    _host->Release();
  }
  Adapter(const Adapter&) = delete;
  Adapter& operator=(const Adapter&) = delete;
  VyrIQelRulesMesherAdapter* operator->() const { return _adapter; }
  explicit operator bool() const { return _adapter != nullptr; }

private:
  VyrObject* _host;
  VyrIQelRulesMesherAdapter* _adapter = nullptr;
};

// A set of active rules of those late types.
VyrQelRulesSet_var MakeRules(const std::vector<const char*>& types)
{
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  for (const char* type : types)
  {
    VyrIQelRule* rule = nullptr;
    EXPECT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(type, rule), S_OK) << type;
    if (!rule)
      continue;
    rule->SetActivity(1);
    rules->AddRule(rule);
    rule->Release();
  }
  return rules;
}

VyrQelList<VyrIQelRule> RulesOf(VyrQelRulesSet* rules, const char* type)
{
  VyrQelList<VyrIQelRule> found;
  VyrQelRuleFilter filter;
  filter.Type = type;
  rules->GetRules(found, filter);
  return found;
}

bool Reported(const char* key)
{
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    if (error->GetKey() == key)
      return true;
  return false;
}

void SetInteger(VyrQelRulesSet* rules, const char* type, const char* name, int value)
{
  const VyrQelList<VyrIQelRule> found = RulesOf(rules, type);
  ASSERT_GT(found.Size(), 0) << type;
  ASSERT_EQ(found[0]->SetParameter(name, 1, &value), S_OK) << name;
}
}  // namespace

TEST(VolumeRulesAdapters, EachChecksItsOwnRulesOnceEach)
{
  struct Case
  {
    const char* lateType;
    std::vector<const char*> rules;
  };
  const Case cases[] = {
      {"VyrQelPartitionHexMesher",
       {"VyrQelPartitionHexMeshRule", "VyrQelPartitionHexTopologyRule", "VyrQelPartitionHexQualityRule"}},
      {"VyrQelTetRulesMesher", {"VyrQelTetMeshRule", "VyrQelTetTopologyRule"}},
      {"VyrQel3DRulesMesher_Memory", {"VyrQelTetMeshRule", "VyrQelTetTopologyRule"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.lateType);
    const Adapter adapter(c.lateType);
    ASSERT_TRUE(adapter);
    EXPECT_EQ(adapter->CheckRulesSet(nullptr), E_INVALIDARG);
    EXPECT_EQ(adapter->CheckRulesSet(MakeRules(c.rules)), S_OK);
    // Each rule left out fails the check and is reported missing.
    for (size_t left = 0; left < c.rules.size(); ++left)
    {
      std::vector<const char*> fewer = c.rules;
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(left));
      VyrQelErrorServices::ClearReportedErrors();
      EXPECT_EQ(adapter->CheckRulesSet(MakeRules(fewer)), E_FAIL) << c.rules[left];
      EXPECT_TRUE(Reported("RuleERR_0012")) << c.rules[left];
    }
    // A rule given twice is reported as such.
    std::vector<const char*> twice = c.rules;
    twice.push_back(c.rules.back());
    VyrQelErrorServices::ClearReportedErrors();
    EXPECT_EQ(adapter->CheckRulesSet(MakeRules(twice)), E_FAIL);
    EXPECT_TRUE(Reported("RuleERR_0013"));
    VyrQelErrorServices::ClearReportedErrors();
  }
  // The tetrahedral check does not ask for the quality rule: the sweep's rules still fail it.
  const Adapter tet("VyrQelTetRulesMesher");
  EXPECT_EQ(tet->CheckRulesSet(MakeRules({"VyrQelPartitionHexMeshRule", "VyrQelPartitionHexTopologyRule"})),
            E_FAIL);
  VyrQelErrorServices::ClearReportedErrors();
}

TEST(VolumeRulesAdapters, PartitionHexCompletesWithRecognitionRulesOnlyAndAlwaysAnswersTheShape)
{
  const Adapter adapter("VyrQelPartitionHexMesher");
  ASSERT_TRUE(adapter);
  // The quadrangle completion would add a disc rule to this set; the partition hex adds nothing.
  const VyrQelRulesSet_var rules = MakeRules(
      {"VyrQelPartitionHexMeshRule", "VyrQelPartitionHexTopologyRule", "VyrQelPartitionHexQualityRule"});
  EXPECT_EQ(adapter->CompleteRulesSet(rules), S_OK);
  EXPECT_EQ(rules->GetNumberOfRules(), 3);
  EXPECT_EQ(RulesOf(rules, "VyrQelStDiscRule").Size(), 0);
  EXPECT_EQ(adapter->CompleteRulesSet(nullptr), E_INVALIDARG);

  // "ElementShape" is the quadrangle mode ("QuadsOnly" by splits), even where no rule holds it.
  SetInteger(rules, "VyrQelPartitionHexMeshRule", "ElementShape", 2);
  int value = 0;
  EXPECT_EQ(adapter->GetParameter(rules.Get(), "ElementShape", value), S_OK);
  EXPECT_EQ(value, 6);
  const VyrQelRulesSet_var empty = MakeRules({});
  EXPECT_EQ(adapter->GetParameter(empty.Get(), "ElementShape", value), S_OK);
  EXPECT_EQ(adapter->GetParameter(nullptr, "ElementShape", value), S_OK);
  // Other names answer what the rules answer.
  SetInteger(rules, "VyrQelPartitionHexMeshRule", "NonHexShapeAndOrder", 3);
  EXPECT_EQ(adapter->GetParameter(rules.Get(), "NonHexShapeAndOrder", value), S_OK);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(adapter->GetParameter(empty.Get(), "NonHexShapeAndOrder", value), E_FAIL);
  EXPECT_EQ(adapter->GetParameter(nullptr, "NonHexShapeAndOrder", value), E_INVALIDARG);
}

TEST(VolumeRulesAdapters, TetCompletionAddsOneActiveQualityRuleWhenTheSetHasNone)
{
  const Adapter adapter("VyrQelTetRulesMesher");
  ASSERT_TRUE(adapter);
  const VyrQelRulesSet_var rules = MakeRules({"VyrQelTetMeshRule", "VyrQelTetTopologyRule"});
  EXPECT_EQ(adapter->CompleteRulesSet(rules), S_OK);
  // The triangle completion ran first: its disc rule is there.
  EXPECT_EQ(RulesOf(rules, "VyrQelStDiscRule").Size(), 1);
  const VyrQelList<VyrIQelRule> added = RulesOf(rules, "VyrQelTetQualityRule");
  ASSERT_EQ(added.Size(), 1);
  EXPECT_EQ(added[0]->GetActivity(), 1);

  // A set with a quality rule of its own, even one switched off, gets none.
  const VyrQelRulesSet_var own =
      MakeRules({"VyrQelTetMeshRule", "VyrQelTetTopologyRule", "VyrQelTetQualityRule"});
  RulesOf(own, "VyrQelTetQualityRule")[0]->SetActivity(0);
  EXPECT_EQ(adapter->CompleteRulesSet(own), S_OK);
  const VyrQelList<VyrIQelRule> kept = RulesOf(own, "VyrQelTetQualityRule");
  ASSERT_EQ(kept.Size(), 1);
  EXPECT_EQ(kept[0]->GetActivity(), 0);
  EXPECT_EQ(adapter->CompleteRulesSet(nullptr), E_INVALIDARG);
}

TEST(VolumeRulesAdapters, TetFlagsFollowTheLayerControl)
{
  const Adapter adapter("VyrQelTetRulesMesher");
  ASSERT_TRUE(adapter);
  const VyrQelRulesSet_var rules = MakeRules({"VyrQelTetMeshRule", "VyrQelTetTopologyRule"});
  // "MinCellsPerGap" only under layer control 3; no layer control at all reads as none.
  const VyrQelRulesSet_var empty = MakeRules({});
  unsigned char flag = 1;
  EXPECT_EQ(adapter->GetParameter(empty.Get(), "MinCellsPerGap", flag), S_OK);
  EXPECT_EQ(flag, 0);
  for (const auto& [control, expected] : {std::pair{2, 0}, std::pair{3, 1}, std::pair{4, 0}})
  {
    SCOPED_TRACE(control);
    SetInteger(rules, "VyrQelTetMeshRule", "LayerControl", control);
    flag = 9;
    EXPECT_EQ(adapter->GetParameter(rules.Get(), "MinCellsPerGap", flag), S_OK);
    EXPECT_EQ(flag, expected);
  }
  // The size always progresses and button holes are sewn as on surfaces; other flags are read.
  for (const char* name : {"SizeProgression", "SewAllButtonHoles"})
  {
    flag = 0;
    EXPECT_EQ(adapter->GetParameter(empty.Get(), name, flag), S_OK) << name;
    EXPECT_EQ(flag, 1) << name;
  }
  flag = 1;
  EXPECT_EQ(adapter->GetParameter(empty.Get(), "AutoMap", flag), E_FAIL);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(adapter->GetParameter(nullptr, "SizeProgression", flag), E_INVALIDARG);
  EXPECT_EQ(adapter->GetParameter(nullptr, "MinCellsPerGap", flag), E_INVALIDARG);
  // The shape stays the triangle surface's.
  int shape = 0;
  EXPECT_EQ(adapter->GetParameter(rules.Get(), "ElementShape", shape), S_OK);
  EXPECT_EQ(shape, 1);
}
