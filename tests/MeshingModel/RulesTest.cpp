// Rules hold typed parameters; rule sets keep them in order, find them by filter, and read and write
// their text.

#include "VyrFillDictionary.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrQelCriteriaSetServices.h"
#include "VyrIQelRule.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using Type = VyrQelRuleParameterType;

// A meshing rule with one parameter of each kind.
class VyrEQelTestMeshRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelTestMeshRule)

public:
  VyrEQelTestMeshRule()
  {
    static const int uses[] = {1, 2};
    // The count comes first, since the calls below fill the slots by index. The index is also the
    // number GetParameterNumber reports, counted from 0: "NbLayers" is 4.
    SetParameterCount(7);
    AddParameterInfos(ParameterInfos(0), "MeshSizeValue", Type::Length, true, false, 0, nullptr);
    // The 2 is the length of the uses array, which limits SetParameterUse to 1 and 2. The array is
    // static, so it outlives the constructor however the infos keep it.
    AddParameterInfos(ParameterInfos(1), "MinMeshSizeValue", Type::Length, false, false, 2, uses);
    // The listed names count from 1 when the choice is read or written as an integer: 1 is
    // "Trias", 3 is "QuadsOnly".
    AddParameterInfos(ParameterInfos(2), "ElementShape", Type::Choice, true, false, 0, nullptr,
                      {"Trias", "QuadsDominant", "QuadsOnly"});
    AddParameterInfos(ParameterInfos(3), "AutoMap", Type::Boolean, false, false, 0, nullptr);
    AddParameterInfos(ParameterInfos(4), "NbLayers", Type::Integer, false, false, 0, nullptr);
    AddParameterInfos(ParameterInfos(5), "OptimizationCriteriaSet", Type::CriteriaSet, false, false, 0, nullptr);
    // The second flag makes the length switchable. This is the one parameter here that accepts a
    // switch position; on "MeshSizeValue" the same call fails.
    AddParameterInfos(ParameterInfos(6), "Heigth1", Type::Length, false, true, 0, nullptr);
  }

  // The values set here are what RestoreParameterDefaultValue brings back later.
  // "OptimizationCriteriaSet" gets none. Giving "Heigth1" a value does not turn its switch on,
  // which still reads 0 afterwards.
  HRESULT Initialize() override
  {
    const double size = 10.0, minimum = 1.0, height = 0.5;
    const int shape = 2, layers = 3;
    const unsigned char autoMap = 0;
    SetParameter("MeshSizeValue", 1, &size);
    SetParameter("MinMeshSizeValue", 1, &minimum);
    SetParameter("ElementShape", 1, &shape);
    SetParameter("AutoMap", 1, &autoMap);
    SetParameter("NbLayers", 1, &layers);
    SetParameter("Heigth1", 1, &height);
    return S_OK;
  }
};

// A recognition rule: the family "Topology".
class VyrEQelTestTopologyRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelTestTopologyRule)

public:
  // The component is what a rule filter compares. The mesh rule does not override this, and the
  // filter tests find it under "Mesh".
  HRESULT GetComponent(VyrUnicodeString& name) const override
  {
    name = "Topology";
    return S_OK;
  }
};

// One class is registered under two late types, and a rule remembers the one it was made by. Both
// must match the type attributes in the texts below, or reading those texts fails with an unknown
// rule type.
VYR_DEFINE_EXTENSION(VyrEQelTestMeshRule, VyrQelExtIRule, "VyrQelTestMeshRule", "VyrQelTestMeshRule_Volatile");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTestMeshRule);
VYR_DEFINE_EXTENSION(VyrEQelTestTopologyRule, VyrQelExtIRule, "VyrQelTestTopologyRule");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTestTopologyRule);

namespace
{
// Makes a rule by its late type and hands the caller the owning handle. The check is an EXPECT
// because ASSERT cannot be used in a function that returns a value.
VyrIQelRule_var Create(const char* lateType)
{
  VyrIQelRule* rule = nullptr;
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK) << lateType;
  VyrIQelRule_var held;
  held.Attach(rule);
  return held;
}

// Parses a text into a rule set and prints the parser's own message when that fails. The handle
// may then be empty, which is why callers check it with ASSERT_TRUE before going on.
VyrQelRulesSet_var Read(const std::string& text)
{
  VyrQelRulesSet* rules = nullptr;
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::ReadFromBuffer(text.c_str(), rules), S_OK)
    << VyrQelRulesSetServicesPrivate::GetLastReadError();
  VyrQelRulesSet_var held;
  held.Attach(rules);
  return held;
}

const char* const kRules = R"(<RulesSet type="VyrQelSurfQuadRule">
  <CriteriaSet name="Quality">
    <Criterion name="MinAngle"><Limits element="QD4" error="45" warning="55"/></Criterion>
  </CriteriaSet>
  <Rule type="VyrQelTestMeshRule" active="1">
    <Parameter name="MeshSizeValue">12.5</Parameter>
    <Parameter name="ElementShape">QuadsOnly</Parameter>
    <Parameter name="OptimizationCriteriaSet">Quality</Parameter>
    <Parameter name="MinMeshSizeValue" use="2" formula="MeshSizeValue / 6"><Value>2</Value></Parameter>
    <Parameter name="Heigth1" switch="1">1.5</Parameter>
  </Rule>
  <Rule type="VyrQelTestTopologyRule"/>
  <Rule type="VyrQelTestMeshRule_Volatile" active="0" specMode="1">
    <Selection shape="3"><Range index="0" min="1.1" max="6"/></Selection>
  </Rule>
</RulesSet>)";

TEST(Rules, AreMadeByLateTypeWithTheirDefaults)
{
  VyrIQelRule* none = nullptr;
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelNoSuchRule", none), E_FAIL);
  EXPECT_EQ(none, nullptr);

  const VyrIQelRule_var rule = Create("VyrQelTestMeshRule_Volatile");
  // A rule made under the volatile late type starts switched off.
  EXPECT_EQ(rule->GetActivity(), 0);
  // The late type is asked of the implementation class, hence the cast from the interface.
  EXPECT_EQ(dynamic_cast<VyrQelExtIRule*>(rule.Get())->GetLateType(), "VyrQelTestMeshRule_Volatile");
  double size = 0.0;
  EXPECT_EQ(rule->GetParameter("MeshSizeValue", 1, &size), S_OK);
  EXPECT_EQ(size, 10.0);

  const double changed = 3.0;
  rule->SetParameter("MeshSizeValue", 1, &changed);
  unsigned char has = 0;
  EXPECT_EQ(rule->HasParameterDefaultValue("MeshSizeValue", has), S_OK);
  // The default is kept apart from the current value: it is still reported while the parameter
  // holds 3, and restoring brings back 10.
  EXPECT_EQ(has, 1);
  EXPECT_EQ(rule->RestoreParameterDefaultValue("MeshSizeValue"), S_OK);
  rule->GetParameter("MeshSizeValue", 1, &size);
  EXPECT_EQ(size, 10.0);
}

TEST(Rules, ReadAndWriteParametersByTheirType)
{
  const VyrIQelRule_var rule = Create("VyrQelTestMeshRule");
  int shape = 0;
  double real = 0.0;
  // Starting at 9, which is neither 0 nor 1, makes a read that writes nothing show up in the
  // checks of the flag.
  unsigned char flag = 9;
  VyrUnicodeString text;

  // A choice reads as its position or its listed name, and is written by either.
  EXPECT_EQ(rule->GetParameter("ElementShape", 1, &shape), S_OK);
  EXPECT_EQ(shape, 2);
  // The type of the pointer passed selects the form of the answer: an int receives the position, a
  // string the listed name.
  EXPECT_EQ(rule->GetParameter("ElementShape", 1, &text), S_OK);
  EXPECT_EQ(text, "QuadsDominant");
  const VyrUnicodeString only("QuadsOnly");
  EXPECT_EQ(rule->SetParameter("ElementShape", 1, &only), S_OK);
  EXPECT_EQ(rule->GetParameter("ElementShape", 1, &shape), S_OK);
  EXPECT_EQ(shape, 3);
  // The list has three names, so position 4 is refused.
  const int outOfList = 4;
  EXPECT_EQ(rule->SetParameter("ElementShape", 1, &outOfList), E_FAIL);

  // Several values, counted.
  const int layers[] = {2, 3, 4};
  // When writing, the second argument is how many values are passed; when reading, it is the
  // position of one value, counted from 1. The three values replace the single default of 3.
  EXPECT_EQ(rule->SetParameter("NbLayers", 3, layers), S_OK);
  int count = 0;
  EXPECT_EQ(rule->GetNumberOfValues("NbLayers", count), S_OK);
  EXPECT_EQ(count, 3);
  int read = 0;
  EXPECT_EQ(rule->GetParameter("NbLayers", 3, &read), S_OK);
  EXPECT_EQ(read, 4);
  EXPECT_EQ(rule->GetParameter("NbLayers", 4, &read), E_INVALIDARG);  // past the values
  EXPECT_EQ(rule->GetParameter("NbLayers", 0, &read), E_INVALIDARG);
  // Both refused reads left the variable alone, so it still holds the third value.
  EXPECT_EQ(read, 4);

  // Types that do not fit, and names the rule does not declare.
  EXPECT_EQ(rule->GetParameter("MeshSizeValue", 1, &shape), E_FAIL);
  const double half = 2.5;
  // A real value is not rounded to fit an integer parameter; the call fails.
  EXPECT_EQ(rule->SetParameter("NbLayers", 1, &half), E_FAIL);
  EXPECT_EQ(rule->GetParameter("NoSuchParameter", 1, &real), E_FAIL);
  EXPECT_EQ(rule->GetParameterNumber("NoSuchParameter"), -1);
  EXPECT_EQ(rule->GetParameterNumber("NbLayers"), 4);

  // The boolean form of a switchable length is its switch, of a length with uses whether it is used.
  EXPECT_EQ(rule->GetParameter("Heigth1", 1, &flag), S_OK);
  // The switch is off although "Heigth1" already holds the length 0.5: value and switch are
  // independent.
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(rule->SetSwitchPosition("Heigth1", 1), S_OK);
  EXPECT_EQ(rule->GetParameter("Heigth1", 1, &flag), S_OK);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(rule->SetSwitchPosition("MeshSizeValue", 1), E_FAIL);
  EXPECT_EQ(rule->SetParameterUse("MinMeshSizeValue", 0), E_INVALIDARG);  // 1 and 2 are its uses
  EXPECT_EQ(rule->SetParameterUse("MinMeshSizeValue", 2), S_OK);
  EXPECT_EQ(rule->GetParameter("MinMeshSizeValue", 1, &flag), S_OK);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(rule->GetParameter("MeshSizeValue", 1, &flag), E_FAIL);  // neither switch nor uses
}

TEST(Rules, CheckPositiveAndBoundedValuesWithARuleError)
{
  // The using declarations make the two checks public so that the test can call them directly.
  class Checking : public VyrEQelTestMeshRule
  {
  public:
    using VyrQelExtIRule::CheckIntervalParameter;
    using VyrQelExtIRule::CheckPositiveParameter;
  } rule;
  // A rule built directly on the stack, instead of through CreateRule, has its defaults set by
  // this explicit call. The checks below need the size of 10 and the 3 layers.
  rule.Initialize();
  double value = 0.0;
  VyrQelError* error = nullptr;
  EXPECT_EQ(rule.CheckPositiveParameter("MeshSizeValue", value, error, 0), S_OK);
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(value, 10.0);
  // The 3 layers lie outside the interval from 1 to 2, yet the call returns S_OK. A value out of
  // bounds is reported through the error pointer alone, so a caller must test that pointer as well
  // as the result.
  EXPECT_EQ(rule.CheckIntervalParameter("NbLayers", value, error, 1.0, 2.0), S_OK);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetKey(), "RuleERR_0002");
  EXPECT_EQ(error->GetCatalog(), "VyrQelRulesError");
  // The caller owns the error it receives and releases it before the pointer is used for the next
  // check.
  error->Release();
  const double negative = -1.0;
  rule.SetParameter("MeshSizeValue", 1, &negative);
  EXPECT_EQ(rule.CheckPositiveParameter("MeshSizeValue", 1, value, error), S_OK);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetKey(), "RuleERR_0001");
  error->Release();
  // A failing result is kept for a check that cannot be made, here because the rule has no such
  // parameter.
  EXPECT_EQ(rule.CheckPositiveParameter("NoSuchParameter", value, error, 0), E_FAIL);
  // The clearing is a static call, not tied to this rule. It keeps the errors raised on purpose
  // here from staying behind for later tests in the same process.
  VyrQelErrorServices::ClearReportedErrors();
}

TEST(RulesSet, ReadsItsTextAndWritesItBack)
{
  const VyrQelRulesSet_var rules = Read(kRules);
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->GetType(), "VyrQelSurfQuadRule");
  ASSERT_EQ(rules->GetNumberOfRules(), 3);

  // Rules are numbered from 1, in the order of the text.
  VyrIQelRule* mesh = rules->GetRule(1);
  EXPECT_EQ(mesh->GetActivity(), 1);
  // Each rule read knows the set that holds it; Remove relies on that link in a later test.
  EXPECT_EQ(mesh->GetRulesSet(), rules.Get());
  double size = 0.0;
  mesh->GetParameter("MeshSizeValue", 1, &size);
  EXPECT_EQ(size, 12.5);
  int shape = 0, use = 0;
  mesh->GetParameter("ElementShape", 1, &shape);
  EXPECT_EQ(shape, 3);
  mesh->GetParameterUse("MinMeshSizeValue", use);
  EXPECT_EQ(use, 2);
  VyrUnicodeString setName;
  // The parameter stores only the name "Quality". The criteria set itself belongs to the rule set
  // and is looked up there by that name.
  mesh->GetParameter("OptimizationCriteriaSet", 1, &setName);
  VyrIQelCriteriaSet* quality = nullptr;
  EXPECT_EQ(rules->GetCriteriaSet(setName.c_str(), quality), S_OK);
  ASSERT_NE(quality, nullptr);
  EXPECT_TRUE(quality->HasCriterion("MinAngle"));

  // A set added under a name held takes its place, and the rule set lets the one it held go.
  const VyrIQelCriteriaSet_var kept(quality);
  VyrIQelCriteriaSet* read = nullptr;
  // This text gives its set no name, which ReadSet accepts. What counts for the rule set is the
  // name passed to AddCriteriaSet.
  ASSERT_EQ(VyrQelCriteriaSetServices::ReadSet("<CriteriaSet><Criterion name=\"MaxAngle\"/></CriteriaSet>", "other", read),
            S_OK);
  VyrIQelCriteriaSet_var other;
  other.Attach(read);
  EXPECT_EQ(rules->AddCriteriaSet(setName.c_str(), other), S_OK);
  // The count stays at 1 because the new set replaced the old one under the same name.
  EXPECT_EQ(rules->GetNumberOfCriteriaSets(), 1);
  EXPECT_EQ(rules->GetCriteriaSet(setName.c_str()), other.Get());
  // Putting the first set back works only because the handle above kept it alive after the rule
  // set let it go.
  EXPECT_EQ(rules->AddCriteriaSet(setName.c_str(), quality), S_OK);
  EXPECT_EQ(rules->GetCriteriaSet(setName.c_str()), quality);

  VyrIQelRule* shaped = rules->GetRule(3);
  EXPECT_EQ(shaped->GetSpecMode(), 1);
  VyrQelFeatureSelection* selection = nullptr;
  ASSERT_EQ(shaped->GetSelection(selection), S_OK);
  unsigned char flags[2];
  double range[2];
  selection->GetParameterRange(0, flags, range);
  EXPECT_EQ(selection->GetType(), VyrQelShapeBead);
  // One flag per bound, minimum first. Both are set because the text gives both min and max.
  EXPECT_TRUE(flags[0] && flags[1]);
  EXPECT_EQ(range[1], 6.0);

  VyrUnicodeString text;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::WriteToBuffer(rules, text), S_OK);
  const VyrQelRulesSet_var back = Read(text.Str());
  ASSERT_TRUE(back);
  // The two sets are different objects, so this compares their contents and shows that writing and
  // reading lose nothing the comparison looks at.
  EXPECT_TRUE(back->IsEqual(*rules));
  // A formula is read with its parameter and written back with it.
  for (const VyrQelRulesSet* set : {rules.Get(), back.Get()})
  {
    VyrUnicodeString formula;
    EXPECT_EQ(set->GetRule(1)->GetParameterFormula("MinMeshSizeValue", formula), S_OK);
    EXPECT_EQ(formula, "MeshSizeValue / 6");
    // A parameter without a formula is no failure: S_FALSE passes a SUCCEEDED test, so a caller
    // who needs the formula has to compare with S_OK.
    EXPECT_EQ(set->GetRule(1)->GetParameterFormula("MeshSizeValue", formula), S_FALSE);
  }
  // With no rule sets given, the two texts are compared, and the written text equals the one it
  // came from.
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::IsEqual(nullptr, nullptr, text, kRules), 1);
  // A rule set read again differs once a selection's range or a parameter's value does.
  for (const auto& change : std::vector<std::function<void(VyrQelRulesSet&)>>{
         [](VyrQelRulesSet& set) {
           VyrQelFeatureSelection* range = nullptr;
           ASSERT_EQ(set.GetRule(3)->GetSelection(range), S_OK);
           const unsigned char bounded[2] = {1, 1};
           // Only the upper bound moves, from 6 to 7, so the difference found must come from that
           // one number.
           const double wider[2] = {1.1, 7.0};
           range->SetParameterRange(0, bounded, wider);
         },
         [](VyrQelRulesSet& set) {
           const double size = 12.0;
           set.GetRule(1)->SetParameter("MeshSizeValue", 1, &size);
         }})
  {
    // The text is read anew for each change, so the two changes never add up and each must be
    // noticed by itself.
    const VyrQelRulesSet_var again = Read(text.Str());
    ASSERT_TRUE(again);
    change(*again);
    EXPECT_FALSE(again->IsEqual(*rules));
  }

  // The maximum starts at -1 so that the 0 expected below proves it was written.
  double minimum = 0.0, maximum = -1.0;
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::GetMeshSizes(rules, size, minimum, maximum), S_OK);
  EXPECT_EQ(size, 12.5);
  EXPECT_EQ(minimum, 2.0);
  EXPECT_EQ(maximum, 0.0);  // no rule holds a maximum
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::SetSize(rules, 25.0, 1), S_OK);
  VyrQelRulesSetServicesPrivate::GetMeshSizes(rules, size, minimum, maximum);
  EXPECT_EQ(size, 25.0);
  // The minimum follows the size in proportion: 25 / 12.5 = 2, and 2 * 2 = 4. Its formula would
  // have given 25 / 6, about 4.17.
  EXPECT_EQ(minimum, 4.0);
}

TEST(RulesSet, ABrokenTextIsRefusedWithItsProblemNamed)
{
  struct Broken
  {
    const char* Text;
    // Only a part of the message is given, so the wording around it may change without breaking
    // the test.
    const char* Problem;
  };
  // The cases run from text that is not a well-formed document, through wrong elements and
  // attributes, to values that do not suit their parameter. The mesh rule's declarations decide
  // many of them: use 3 fails because its uses are 1 and 2, and a switch fails on a length
  // declared without one.
  const Broken cases[] = {
    {"", "empty"},
    {"<RulesSet><Rule type=\"VyrQelTestMeshRule\"></RulesSet>", "not well formed"},
    {"<CriteriaSet/>", "where a \"RulesSet\" was expected"},
    {"<RulesSet>\n<Rule type=\"VyrQelNoSuchRule\"/></RulesSet>", "line 2: the rule type \"VyrQelNoSuchRule\" is not known"},
    {"<RulesSet><Rule/></RulesSet>", "has no \"type\""},
    {"<RulesSet><Rule type=\"VyrQelTestMeshRule\"><Parameter name=\"Size\">1</Parameter></Rule></RulesSet>",
     "has no parameter \"Size\""},
    {"<RulesSet><Rule type=\"VyrQelTestMeshRule\"><Parameter name=\"MeshSizeValue\">big</Parameter></Rule></RulesSet>",
     "\"big\" of \"MeshSizeValue\" is not a number"},
    {"<RulesSet><Rule type=\"VyrQelTestMeshRule\"><Parameter name=\"ElementShape\">Hexas</Parameter></Rule></RulesSet>",
     "none of its listed values"},
    {"<RulesSet><Rule type=\"VyrQelTestMeshRule\"><Parameter name=\"AutoMap\">maybe</Parameter></Rule></RulesSet>",
     "is not 0, 1, false or true"},
    {"<RulesSet><Rule type=\"VyrQelTestMeshRule\"><Parameter name=\"NbLayers\">2.5</Parameter></Rule></RulesSet>",
     "do not fit its type"},
    {"<RulesSet><Rule type=\"VyrQelTestMeshRule\"><Selection shape=\"3\"><Range index=\"-1\"/></Selection></Rule></RulesSet>",
     "whole \"index\""},
    {"<RulesSet><CriteriaSet name=\"Q\"><Criterion name=\"Nope\"/></CriteriaSet></RulesSet>", "\"Nope\" is not known"},
    {"<RulesSet><Rule type=\"VyrQelTestMeshRule\"><Selection><Range index=\"0\"/></Selection></Rule></RulesSet>",
     "a selection needs a whole \"shape\""},
    {"<RulesSet><Rule type=\"VyrQelTestMeshRule\"><Selection shape=\"3\"><Bound/></Selection></Rule></RulesSet>",
     "a selection holds \"Bound\" where a \"Range\" was expected"},
    {"<RulesSet><Rule type=\"VyrQelTestMeshRule\"><Selection shape=\"3\"><Range index=\"0\" max=\"wide\"/></Selection>"
     "</Rule></RulesSet>",
     "the bound \"max\" is not a number"},
    {"<RulesSet><Rule type=\"VyrQelTestMeshRule\" active=\"2\"/></RulesSet>", "\"active\" must be 0 or 1"},
    {"<RulesSet><Rule type=\"VyrQelTestMeshRule\" specMode=\"1.5\"/></RulesSet>", "\"specMode\" must be a whole number"},
    {"<RulesSet><Rule type=\"VyrQelTestMeshRule\"><Option/></Rule></RulesSet>",
     "a rule holds \"Option\" where a \"Parameter\" was expected"},
    {"<RulesSet><Rule type=\"VyrQelTestMeshRule\"><Parameter name=\"MinMeshSizeValue\" use=\"3\">1</Parameter></Rule>"
     "</RulesSet>",
     "the use of \"MinMeshSizeValue\" is not one it allows"},
    {"<RulesSet><Rule type=\"VyrQelTestMeshRule\"><Parameter name=\"MeshSizeValue\" switch=\"1\">1</Parameter></Rule>"
     "</RulesSet>",
     "\"MeshSizeValue\" has no switch to set"},
    {"<RulesSet><CriteriaSet/></RulesSet>", "a criteria set has no name"},
    {"<RulesSet><CriteriaSet name=\"Q\"/><CriteriaSet name=\"Q\"/></RulesSet>", "the criteria set \"Q\" is given twice"},
    {"<RulesSet><Template/></RulesSet>", "the rule set holds \"Template\" where a \"Rule\" or a \"CriteriaSet\" was expected"},
  };
  for (const Broken& broken : cases)
  {
    // Puts the broken text into each failure message of this pass, since the loop shares the same
    // check lines for all cases.
    SCOPED_TRACE(broken.Text);
    // A pointer that is neither null nor valid shows that a failing read sets the result to null
    // itself. It is never dereferenced.
    VyrQelRulesSet* rules = reinterpret_cast<VyrQelRulesSet*>(0x1);
    EXPECT_EQ(VyrQelRulesSetServicesPrivate::ReadFromBuffer(broken.Text, rules), E_FAIL);
    EXPECT_EQ(rules, nullptr);
    // The message belongs to the latest read, so it is looked at before the next pass reads again.
    const std::string& problem = VyrQelRulesSetServicesPrivate::GetLastReadError();
    EXPECT_NE(problem.find(broken.Problem), std::string::npos) << problem;
  }
}

TEST(RulesSet, FindsOrdersAndRemovesItsRules)
{
  const VyrQelRulesSet_var rules = Read(kRules);
  VyrQelRuleFilter filter;
  VyrQelList<VyrIQelRule> found;

  filter.Component = "Mesh";
  EXPECT_EQ(rules->GetRules(found, filter), S_OK);
  // The two rules of the mesh class match, whichever late type they were made by.
  EXPECT_EQ(found.Size(), 2);
  // The list is emptied between lookups so that each size counts the matches of one filter only.
  found.RemoveAll();
  // The component is still set, and a rule must meet both conditions.
  filter.Active = 1;  // the volatile rule is not switched on
  rules->GetRules(found, filter);
  ASSERT_EQ(found.Size(), 1);
  EXPECT_EQ(found[0], rules->GetRule(1));
  found.RemoveAll();

  // Resetting drops the conditions set so far. Had Active stayed at 1, the inactive volatile rule
  // could not be found by its type.
  filter.Initialize();
  filter.Type = "VyrQelTestMeshRule_Volatile";
  rules->GetRules(found, filter);
  ASSERT_EQ(found.Size(), 1);
  EXPECT_EQ(found[0], rules->GetRule(3));
  found.RemoveAll();

  filter.Initialize();
  filter.Shape = VyrQelShapeBead;
  rules->GetRules(found, filter);
  // Only the third rule has a selection, and its shape is the bead.
  EXPECT_EQ(found.Size(), 1);
  found.RemoveAll();
  filter.Shape = VyrQelShapeFillet;
  // Finding nothing is answered with S_FALSE, which is not a failure code, and the list stays
  // empty.
  EXPECT_EQ(rules->GetRules(found, filter), S_FALSE);
  EXPECT_EQ(found.Size(), 0);

  VyrIQelRule* first = rules->GetRule(1);
  VyrIQelRule* topology = rules->GetRule(2);
  EXPECT_EQ(rules->LocateParameter("MeshSizeValue"), first);
  EXPECT_EQ(rules->Swap(first, topology), S_OK);
  EXPECT_EQ(rules->GetRule(1), topology);
  // The parameter is searched in rule order. After the swap the topology rule comes first but has
  // no such parameter, so the rule now at position 2 is found, ahead of the volatile one at 3.
  EXPECT_EQ(rules->LocateParameter("MeshSizeValue"), first);

  // The rule is still used after its removal, so this handle keeps it alive once the rule set no
  // longer does.
  const VyrIQelRule_var kept(first);
  EXPECT_EQ(first->Remove(), S_OK);
  EXPECT_EQ(rules->GetNumberOfRules(), 2);
  EXPECT_EQ(first->GetRulesSet(), nullptr);
  // A rule can be removed only from a set that holds it, so a second removal fails.
  EXPECT_EQ(rules->RemoveRule(first), E_FAIL);
  // With the first rule gone, the volatile rule has moved up to position 2. It is found although
  // it is inactive.
  EXPECT_EQ(rules->LocateParameter("MeshSizeValue"), rules->GetRule(2));
}

TEST(RulesSet, KeepsTheFeaturesThatRecognitionFinds)
{
  const VyrQelRulesSet_var rules = Read(kRules);
  // Each parameter takes two numbers, its smallest and its largest value, so two parameters need
  // four. The selection's range has index 0 and looks only at the first pair: 1 to 1 here, 5 to 6
  // for the wide bead.
  const double narrow[] = {1.0, 1.0, 0.5, 0.5};
  const double wide[] = {5.0, 6.0, 0.5, 0.5};

  // Builds a bead with the given parameters and support tags, adds it to the rule set, and returns
  // a handle so that the test can go on using the feature after the rule set drops it.
  auto makeBead = [&](const double* pairs, std::initializer_list<int> tags) {
    VyrQelGeometricFeature_var feature;
    feature.Attach(new VyrQelGeometricFeature());
    feature->SetShape(VyrQelShapeBead);
    feature->SetGeometricParameters(2, pairs);
    feature->SetSupports(VyrRawCollint(tags), VyrRawCollint(), nullptr, 0);
    EXPECT_EQ(rules->AddGeometricFeature(feature), S_OK);
    return feature;
  };
  const VyrQelGeometricFeature_var small = makeBead(narrow, {7, 3});
  const VyrQelGeometricFeature_var large = makeBead(wide, {4});

  // The selection [1.1, 6) holds neither: the small bead is too narrow, the widest value of the
  // large one lies on the open bound.
  VyrQelFeatureSelection* selection = nullptr;
  rules->GetRule(3)->GetSelection(selection);
  // The width of 1.0 is below the minimum of 1.1.
  EXPECT_EQ(small->IsInScope(selection), 0);
  EXPECT_EQ(large->IsInScope(selection), 0);
  const double slightlyNarrower[] = {5.0, 5.99, 0.5, 0.5};
  large->SetGeometricParameters(2, slightlyNarrower);
  // From 5 to 5.99 the whole pair lies inside the range, and the answer follows the changed
  // parameters without the feature being added again.
  EXPECT_EQ(large->IsInScope(selection), 1);
  // The rule accepts the feature although its activity is 0; compatibility does not depend on the
  // rule being active.
  EXPECT_EQ(rules->GetRule(3)->IsCompatible(large), 1);

  VyrQelList<VyrQelGeometricFeature> beads;
  rules->GetGeometricFeatures(beads, VyrQelShapeBead);
  EXPECT_EQ(beads.Size(), 2);
  EXPECT_EQ(rules->GetFeatureOnGeometry(VyrRawCollint{3, 7}, VyrRawCollint()), small.Get());
  // Tag 3 is only a part of the small bead's supports. The whole set must match, while the order
  // does not matter, as the lookup with 3 and 7 shows.
  EXPECT_EQ(rules->GetFeatureOnGeometry(VyrRawCollint{3}, VyrRawCollint()), nullptr);
  EXPECT_EQ(small->GetRulesSet(), rules.Get());

  rules->ResetGeometricFeatures();
  EXPECT_EQ(rules->GetNumberOfGeometricFeatures(), 0);
  // The feature outlives the reset through its handle, but its link to the rule set is cleared.
  EXPECT_EQ(small->GetRulesSet(), nullptr);
  EXPECT_STREQ(VyrQelGeometricFeature::GetShapeName(VyrQelShapeFillet), "Fillet");
  EXPECT_EQ(VyrQelGeometricFeature::GetParameterNumber(VyrQelShapeFillet, "Radius"), 2);
  EXPECT_EQ(VyrQelGeometricFeature::GetNumberOfParameters(VyrQelShapeFlange), 1);
}

// The feature on a geometry is the first one added that rests on it, tags compared as sets with
// zeros left out, whatever was looked up before: a feature added after a lookup, and a held feature
// whose supports change, are found from then on.
TEST(RulesSet, FindsTheFirstFeatureOnAGeometryAfterAdditionsAndChangedSupports)
{
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  // Adds a hole resting on two lists of tags. The order of the calls to this helper is the order
  // that decides between features with equal supports.
  auto make = [&](std::initializer_list<int> tags, std::initializer_list<int> second) {
    VyrQelGeometricFeature_var feature;
    feature.Attach(new VyrQelGeometricFeature());
    feature->SetShape(VyrQelShapeHole);
    feature->SetSupports(VyrRawCollint(tags), VyrRawCollint(second), nullptr, 0);
    EXPECT_EQ(rules->AddGeometricFeature(feature), S_OK);
    return feature;
  };
  // This feature is added first but has no supports yet. It must not answer lookups now, and must
  // win over later ones once it gets supports.
  VyrQelGeometricFeature_var unsupported;
  unsupported.Attach(new VyrQelGeometricFeature());
  ASSERT_EQ(rules->AddGeometricFeature(unsupported), S_OK);
  // The zero is ignored, so these tags count as the set of 2 and 5.
  const VyrQelGeometricFeature_var first = make({5, 0, 2}, {});
  EXPECT_EQ(rules->GetFeatureOnGeometry(VyrRawCollint{2, 5}, VyrRawCollint()), first.Get());
  // The second list has to match too: the hole has no second tags, so asking for 1 finds nothing.
  EXPECT_EQ(rules->GetFeatureOnGeometry(VyrRawCollint{2, 5}, VyrRawCollint{1}), nullptr);
  // An empty geometry matches nothing, not even the feature without supports.
  EXPECT_EQ(rules->GetFeatureOnGeometry(VyrRawCollint(), VyrRawCollint()), nullptr);

  const VyrQelGeometricFeature_var twin = make({2, 5}, {});
  const VyrQelGeometricFeature_var paired = make({2, 5}, {9, 0});
  // Two features now rest on exactly these tags, and the one added earlier is returned. The paired
  // one differs by its second list and is found only when 9 is asked for.
  EXPECT_EQ(rules->GetFeatureOnGeometry(VyrRawCollint{5, 2}, VyrRawCollint()), first.Get());
  EXPECT_EQ(rules->GetFeatureOnGeometry(VyrRawCollint{5, 2}, VyrRawCollint{9}), paired.Get());

  // The supports change on the feature itself, with no call to the rule set. The lookup has to
  // notice both sides: the old tags now lead to the twin, the new one to this feature.
  first->SetSupports(VyrRawCollint{8}, VyrRawCollint(), nullptr, 0);
  EXPECT_EQ(rules->GetFeatureOnGeometry(VyrRawCollint{5, 2}, VyrRawCollint()), twin.Get());
  EXPECT_EQ(rules->GetFeatureOnGeometry(VyrRawCollint{8}, VyrRawCollint()), first.Get());
  unsupported->SetSupports(VyrRawCollint{8}, VyrRawCollint(), nullptr, 0);
  // Both features rest on 8 now. The order of adding decides, not the order in which the supports
  // were set, so the one added first wins.
  EXPECT_EQ(rules->GetFeatureOnGeometry(VyrRawCollint{8}, VyrRawCollint()), unsupported.Get());

  rules->ResetGeometricFeatures();
  // The old features still exist through their handles and still rest on 8, but the rule set no
  // longer holds them.
  EXPECT_EQ(rules->GetFeatureOnGeometry(VyrRawCollint{8}, VyrRawCollint()), nullptr);
  const VyrQelGeometricFeature_var again = make({8}, {});
  // A feature added after the reset is found, and nothing remembered from before stands in its
  // way.
  EXPECT_EQ(rules->GetFeatureOnGeometry(VyrRawCollint{8}, VyrRawCollint()), again.Get());
}

TEST(RulesSet, IsBuiltFromATemplateInTheReferenceFolders)
{
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "VyrQelRulesTemplates";
  // Templates are looked up in the FEM folder below the reference path, by their name without the
  // .xml ending.
  std::filesystem::create_directories(folder / "FEM");
  // The stream is a temporary, so the file is written out and closed at the end of this statement,
  // before the template is read.
  std::ofstream(folder / "FEM" / "VyrQelTestTemplate.xml") << kRules;
  const char* previous = std::getenv("VyrReffilesPath");
  // The old value is copied because setenv may invalidate the text getenv returned. Afterwards the
  // pointer is used only to tell whether the variable was set.
  const std::string kept = previous ? previous : "";
  setenv("VyrReffilesPath", folder.c_str(), 1);

  VyrQelRulesSet* rules = nullptr;
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::BuildFromTemplate("VyrQelTestTemplate", rules), S_OK);
  VyrQelRulesSet_var held;
  held.Attach(rules);
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->GetNumberOfRules(), 3);
  // The result pointer is reused and becomes null, while the first rule set stays owned by its
  // handle.
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::BuildFromTemplate("VyrQelNoTemplate", rules), E_FAIL);
  EXPECT_EQ(rules, nullptr);

  // The variable is put back as it was. One that was not set is removed again, since leaving it
  // empty would not be the same.
  if (previous)
    setenv("VyrReffilesPath", kept.c_str(), 1);
  else
    unsetenv("VyrReffilesPath");
  std::filesystem::remove_all(folder);
}
}  // namespace
