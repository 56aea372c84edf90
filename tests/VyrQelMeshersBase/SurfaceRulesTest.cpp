// The rules of the surface meshers check their sizes against each other, the parameter accesses
// translate the callers' names and switch convention, and the rules mesher sorts, completes and
// adds defaults to its rule set.
#include "VyrEQelSurfQuadRulesMesherParameterAccess.h"
#include "VyrEQelSurfTriaRulesMesherParameterAccess.h"
#include "VyrEQelSurfaceQuadRulesMesherAdapter.h"
#include "VyrEQelSurfaceRulesMesherAdapter.h"
#include "VyrEQelSurfaceRulesMesherParameterAccess.h"
#include "VyrError.h"
#include "VyrFillDictionary.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPartPrivate.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelRule.h"
#include "VyrIQelRulesAccess.h"
#include "VyrIQelRulesMesherAdapter.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrInstantiate.h"
#include "VyrMathConstants.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelExtIRule.h"
#include "VyrQelExtIRulesMesher.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelList.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelStudioBase.h"
#include "VyrSysPreferenceRepository.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using Type = VyrQelRuleParameterType;

// A feature rule as the default rules make them. It stands in for the flange meshing rule only: the
// bead recognition rule the default rules add is the library's own, which every test program links.
class VyrEQelTestFeatureRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelTestFeatureRule)

public:
  // The count is set before the descriptions because each ParameterInfos index, 0 to 3, refers to
  // one of these four slots. The names are the ones the tests set or read on rules of this class:
  // NbMinRows in the flange ranges, NbLayers and NbMinLayers as keys of the fillet sort. A test
  // that sets a parameter of another name needs it described here first.
  VyrEQelTestFeatureRule()
  {
    SetParameterCount(4);
    AddParameterInfos(ParameterInfos(0), "NbMinRows", Type::Integer, false, false, 0, nullptr);
    AddParameterInfos(ParameterInfos(1), "NbLayers", Type::Integer, false, false, 0, nullptr);
    AddParameterInfos(ParameterInfos(2), "NbMinLayers", Type::Integer, false, false, 0, nullptr);
    AddParameterInfos(ParameterInfos(3), "MaxDeviation", Type::Real, false, false, 0, nullptr);
  }
};

namespace
{
// A rules mesher whose rule set the test gives.
class TestRulesMesher : public VyrQelExtIRulesMesher
{
public:
  // Swaps the rule set a test mesher works on, so one mesher can sort several sets in turn. The
  // mesher takes a reference of its own, which leaves the test's holder free to go on reading the
  // same set afterwards. The set must not be null, since it is dereferenced at once.
  void Use(VyrQelRulesSet* rules)
  {
    // The new set gains its reference before the old one loses its own. In the reverse order,
    // passing the set already held could destroy it between the two calls.
    rules->AddRef();
    if (_rulesSet)
      _rulesSet->Release();
    _rulesSet = rules;
  }
  // The mesher's studio, as its request sets it; the mesher holds a reference.
  void Attach(VyrIQelStudio* studio)
  {
    // Expects a studio that is not null and a mesher that has none yet, because an earlier pointer
    // is overwritten without being released.
    studio->AddRef();
    _studio = studio;
  }
};

// Builds a rule set from the text of its rules by wrapping them in the RulesSet element, whose
// type the caller can change for triangle or generic sets. A text that cannot be read is recorded
// as a failure with the reader's own message, but the function still returns, so a caller that
// dereferences the result first asserts that it is set.
VyrQelRulesSet_var Read(const std::string& body, const char* type = "VyrQelSurfQuadRule")
{
  const std::string text = std::string("<RulesSet type=\"") + type + "\">" + body + "</RulesSet>";
  VyrQelRulesSet* rules = nullptr;
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::ReadFromBuffer(text.c_str(), rules), S_OK)
      << VyrQelRulesSetServicesPrivate::GetLastReadError();
  VyrQelRulesSet_var held;
  // Attach takes the pointer over as it is, adding no reference, so the holder's release is the
  // one that frees the set. The tests hand over a fresh "new VyrQelRulesSet()" in the same way.
  held.Attach(rules);
  return held;
}

// The three rules are present and active in each quadrangle set, even with empty bodies, because
// the checks compare values across rules: the mesh size of the first against the lengths of the
// second and the simplification of the third. A parameter that is not given keeps its rule's
// default.
std::string QuadRules(const std::string& meshParameters, const std::string& qualityParameters = "",
                      const std::string& topologyParameters = "")
{
  return "<Rule type=\"VyrQelSurfaceQuadMeshRule\" active=\"1\">" + meshParameters +
         "</Rule><Rule type=\"VyrQelSurfaceQuadQualityRule\" active=\"1\">" + qualityParameters +
         "</Rule><Rule type=\"VyrQelSurfaceQuadTopologyRule\" active=\"1\">" + topologyParameters + "</Rule>";
}

std::string Parameter(const char* name, double value, const char* extra = "")
{
  return std::string("<Parameter name=\"") + name + "\"" + extra + ">" + std::to_string(value) + "</Parameter>";
}

// The rule of that late type of a set, or null.
VyrIQelRule* RuleOf(VyrQelRulesSet* rules, const char* type)
{
  // The filter compares late types, which is why one test class can pass for beads, fillets or
  // flanges. With several matches the first in the set's order is returned.
  VyrQelList<VyrIQelRule> found;
  VyrQelRuleFilter filter;
  filter.Type = type;
  rules->GetRules(found, filter);
  // Callers compare the result with null to show that no rule was added, so reading the first
  // entry of an empty list has to yield null. The pointer is borrowed: no caller releases it, and
  // it is good for as long as the set holds the rule.
  return found[0];
}

// The key of the error that a check gives, or "" with none; the error is released.
std::string CheckKey(VyrQelRulesSet* rules, const char* type, HRESULT expected = S_OK)
{
  // Runs one rule's own check against the whole set. The result code and the error are separate
  // answers: an inconsistent size still returns S_OK here and tells its trouble through the error
  // object, so both are examined.
  VyrIQelRule* rule = RuleOf(rules, type);
  EXPECT_NE(rule, nullptr) << type;
  if (!rule)
    return "no rule";
  VyrQelError* error = nullptr;
  EXPECT_EQ(rule->CheckDefinition(rules, error, nullptr), expected);
  if (!error)
    return "";
  // The key is copied into a string before the release, since the error object may be gone after
  // it.
  const std::string key = error->GetKey();
  error->Release();
  return key;
}

// Makes an active test rule that passes for any late type, with a selection of the given feature
// shape or, for shape 0, without a selection. The caller owns the returned reference and releases
// it once the rule is in a set. Parameters are left unset, so the sort and the defaults see just
// what a test adds.
VyrIQelRule* MakeRule(const char* lateType, int shape = 0)
{
  auto* rule = new VyrEQelTestFeatureRule();
  rule->SetLateType(lateType);
  rule->SetActivity(1);
  if (shape)
  {
    // The rule keeps the selection it is given, and GetSelection hands it back later, so the local
    // reference is dropped right after SetSelection.
    auto* selection = new VyrQelFeatureSelection();
    selection->SetType(shape);
    rule->SetSelection(selection);
    selection->Release();
  }
  return rule;
}

}  // namespace

// Ties the test class to the late type under which the flange defaults are created and looked up,
// and the next line to the rule interface. Both stand outside the unnamed namespace, like the
// class itself. Without them AddFlangesDefaultRules would have no flange rule to make in this
// program.
VYR_DEFINE_EXTENSION(VyrEQelTestFeatureRule, VyrQelExtIRule, "VyrQelStMeshFlangesRule_Default");
VYR_REGISTER_BOA(VyrIQelRule, VyrEQelTestFeatureRule);

TEST(SurfaceRules, TheQuadMeshSizeMustFitTheQualityAndTopologyRules)
{
  // Each case changes one value and leaves the rest at the defaults. A size that disagrees with a
  // value of another rule gives RuleERR_0023, a value outside its own interval gives RuleERR_0002.
  // The growth ratio shows where the interval ends: 0.9 is refused and 1.0 belongs to it. The
  // simplification of 12 counts only while its use attribute is 1.
  struct Case
  {
    const char* name;
    std::string rules;
    const char* key;
  };
  const Case cases[] = {
      {"defaults", QuadRules(""), ""},
      {"below the minimum length", QuadRules(Parameter("MeshSize", 4.0)), "RuleERR_0023"},
      {"above the maximum length", QuadRules(Parameter("MeshSize", 30.0)), "RuleERR_0023"},
      {"a growth below 1", QuadRules(Parameter("GrowthRatioSurface", 0.9)), "RuleERR_0002"},
      {"a growth of 1", QuadRules(Parameter("GrowthRatioSurface", 1.0)), ""},
      {"simplification off", QuadRules("", "", Parameter("GeometrySimplification", 12.0, " use=\"0\"")), ""},
      {"simplification on", QuadRules("", "", Parameter("GeometrySimplification", 12.0, " use=\"1\"")),
       "RuleERR_0023"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const VyrQelRulesSet_var rules = Read(c.rules);
    ASSERT_TRUE(rules);
    EXPECT_EQ(CheckKey(rules, "VyrQelSurfaceQuadMeshRule"), c.key);
  }

  // The first inconsistent pair names the minimum length first, the second the size first.
  VyrQelErrorServices::ClearReportedErrors();
  const VyrQelRulesSet_var small = Read(QuadRules(Parameter("MeshSize", 4.0)));
  CheckKey(small, "VyrQelSurfaceQuadMeshRule");
  // CheckKey has already released the error it received, yet the same check must have left one
  // entry in the reported list, with two sizes in the diagnostic and two in the request. The list
  // is cleared before this check, as otherwise the failing cases of the loop would be counted as
  // well.
  const std::vector<VyrError*> errors = VyrQelErrorServices::GetReportedErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]->GetNLSDiagnosticParams().size(), 2u);
  EXPECT_EQ(errors[0]->GetNLSRequestParams().size(), 2u);
}

TEST(SurfaceRules, QualityBoundsAreCheckedBeforeTheirPairs)
{
  // The rule text holds angles in radians: 70 degrees is written as 1.221730. Passing plain
  // degrees would put each angle far outside its interval.
  auto degrees = [](double angle) { return angle * VyrDegreeToRadian; };
  // The smallest angle of a triangle cannot exceed 60 degrees and its largest cannot be below 60,
  // so 70 and 40 are wrong by themselves and give RuleERR_0002. A minimum length of 30 is a valid
  // length on its own and fails only against the maximum length, hence the other key,
  // RuleERR_0023.
  struct Case
  {
    const char* name;
    std::string quality;
    const char* key;
  };
  const Case cases[] = {
      {"defaults", "", ""},
      {"a triangle angle out of its interval", Parameter("MinAngleTria", degrees(70.0)), "RuleERR_0002"},
      {"a maximum triangle angle out of its interval", Parameter("MaxAngleTria", degrees(40.0)), "RuleERR_0002"},
      {"crossed lengths", Parameter("MinLength", 30.0), "RuleERR_0023"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const VyrQelRulesSet_var rules = Read(QuadRules("", c.quality));
    EXPECT_EQ(CheckKey(rules, "VyrQelSurfaceQuadQualityRule"), c.key);
  }

  // The topology rule of the surface meshers keeps the old spelling of the logo height, and checks it
  // only when logos are suppressed.
  const VyrQelRulesSet_var rules =
      Read(QuadRules("", "", Parameter("LogosMaxHeigth", 0.0) + "<Parameter name=\"LogosSuppression\">0</Parameter>"));
  VyrIQelRule* topology = RuleOf(rules, "VyrQelSurfaceQuadTopologyRule");
  ASSERT_NE(topology, nullptr);
  // A negative number means that the rule has no parameter of that name, so only the spelling used
  // in the rule text above can reach the height.
  EXPECT_LT(topology->GetParameterNumber("LogosMaxHeight"), 0);
  EXPECT_EQ(CheckKey(rules, "VyrQelSurfaceQuadTopologyRule"), "");
  const VyrQelRulesSet_var suppressed =
      Read(QuadRules("", "", Parameter("LogosMaxHeigth", -1.0) + "<Parameter name=\"LogosSuppression\">1</Parameter>"));
  // The two sets differ in the switch and in the height: a height of 0 passes while logos are
  // kept, and -1 is refused with RuleERR_0001 once they are suppressed.
  EXPECT_EQ(CheckKey(suppressed, "VyrQelSurfaceQuadTopologyRule"), "RuleERR_0001");
}

TEST(SurfaceRules, TheTriaRulesCheckSagsGapsAndShapes)
{
  auto triaRules = [](const std::string& mesh, const std::string& quality) {
    return "<Rule type=\"VyrQelSurfaceTriaMeshRule\" active=\"1\">" + mesh +
           "</Rule><Rule type=\"VyrQelSurfaceTriaQualityRule\" active=\"1\">" + quality +
           "</Rule><Rule type=\"VyrQelSurfaceTriaTopologyRule\" active=\"1\"></Rule>";
  };
  // Each case runs both checks, so an error in the mesh rule also has to stay out of the quality
  // check and the other way round. Two pairs of cases differ only in a switch: a minimum size of
  // 12 is refused with the absolute sag on and ignored without it, and a count of 0 cells per gap
  // is refused only while it is in use.
  struct Case
  {
    const char* name;
    std::string mesh;
    std::string quality;
    const char* meshKey;
    const char* qualityKey;
  };
  const Case cases[] = {
      {"defaults", "", "", "", ""},
      {"a sag with a minimum above the size", Parameter("AbsoluteSag", 1.0, " use=\"1\"") + Parameter("MinMeshSize", 12.0),
       "", "RuleERR_0023", ""},
      {"no sag: the minimum is not looked at", Parameter("MinMeshSize", 12.0), "", "", ""},
      {"no cell per gap, switched on", "<Parameter name=\"NbCellsPerGap\" use=\"1\">0</Parameter>", "",
       "RuleERR_0002", ""},
      {"no cell per gap, switched off", "<Parameter name=\"NbCellsPerGap\" use=\"0\">0</Parameter>", "", "", ""},
      {"a shape factor above 1", "", Parameter("ShapeFactor", 1.2), "", "RuleERR_0002"},
      {"an aspect ratio below 1", "", Parameter("AspectRatio", 0.5), "", "RuleERR_0002"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const VyrQelRulesSet_var rules = Read(triaRules(c.mesh, c.quality), "VyrQelSurfTriaRule");
    EXPECT_EQ(CheckKey(rules, "VyrQelSurfaceTriaMeshRule"), c.meshKey);
    EXPECT_EQ(CheckKey(rules, "VyrQelSurfaceTriaQualityRule"), c.qualityKey);
  }
}

TEST(SurfaceRules, ParameterAccessesTranslateNamesAndSwitches)
{
  const VyrQelRulesSet_var rules = Read(QuadRules(Parameter("MeshSize", 8.0)));
  auto* quad = new VyrEQelSurfQuadRulesMesherParameterAccess();

  // Callers exchange switches as integers, 2 for on and 1 for off. Writing 0 also switches off and
  // is read back as 1, so a caller that compares with 0 would miss the off state.
  int value = 0;
  EXPECT_EQ(quad->GetGlobalSpecification(rules, "AutoMap", value), S_OK);
  EXPECT_EQ(value, 1);  // off
  EXPECT_EQ(quad->SetGlobalSpecification(rules, "AutoMap", 2), S_OK);
  EXPECT_EQ(quad->GetGlobalSpecification(rules, "AutoMap", value), S_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(quad->SetGlobalSpecification(rules, "AutoMap", 0), S_OK);
  EXPECT_EQ(quad->GetGlobalSpecification(rules, "AutoMap", value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(quad->GetGlobalSpecification(nullptr, "AutoMap", value), E_INVALIDARG);

  double size = 0.0;
  EXPECT_EQ(quad->GetGlobalSpecification(rules, "MeshSizeValue", size), S_OK);
  EXPECT_EQ(size, 8.0);
  // The logo height is written under the rule's spelling but read under the asked one.
  EXPECT_EQ(quad->SetGlobalSpecification(rules, "LogosMaxHeight", 3.0), S_OK);
  EXPECT_EQ(quad->GetGlobalSpecification(rules, "LogosMaxHeigth", size), S_OK);
  EXPECT_EQ(size, 3.0);
  EXPECT_TRUE(FAILED(quad->GetGlobalSpecification(rules, "LogosMaxHeight", size)));
  VyrUnicodeString quadType;
  EXPECT_EQ(quad->GetRulesSetType(quadType), S_OK);
  EXPECT_EQ(quadType, "VyrQelSurfQuadRule");
  quad->Release();

  const VyrQelRulesSet_var triaRules =
      Read("<Rule type=\"VyrQelSurfaceTriaMeshRule\" active=\"1\"><Parameter name=\"NbCellsPerGap\" "
           "use=\"1\">3</Parameter></Rule><Rule type=\"VyrQelSurfaceTriaTopologyRule\" active=\"1\"></Rule>",
           "VyrQelSurfTriaRule");
  auto* tria = new VyrEQelSurfTriaRulesMesherParameterAccess();
  // Two caller names reach one parameter of the rule, NbCellsPerGap: MinCellsPerGap gives its
  // switch, on and so 2, and MinCellsPerGapValue gives its count, 3.
  EXPECT_EQ(tria->GetGlobalSpecification(triaRules, "MinCellsPerGap", value), S_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(tria->GetGlobalSpecification(triaRules, "MinCellsPerGapValue", value), S_OK);
  EXPECT_EQ(value, 3);

  // Writing: the count and the switch of the cells per gap apart, a switch on only at 2.
  EXPECT_EQ(tria->SetGlobalSpecification(triaRules, "MinCellsPerGapValue", 5), S_OK);
  EXPECT_EQ(tria->GetGlobalSpecification(triaRules, "MinCellsPerGapValue", value), S_OK);
  EXPECT_EQ(value, 5);
  // The values are written in the order 1, 2, 0, so the last one really has to turn off a switch
  // that 2 has just turned on. The state is read under the rule's own name, NbCellsPerGap, which
  // as a global specification also answers with the switch and not with the count.
  for (const int written : {1, 2, 0})
  {
    EXPECT_EQ(tria->SetGlobalSpecification(triaRules, "MinCellsPerGap", written), S_OK);
    EXPECT_EQ(tria->GetGlobalSpecification(triaRules, "NbCellsPerGap", value), S_OK);
    EXPECT_EQ(value, written == 2 ? 2 : 1) << written;
  }
  // The count written before the loop has to survive the three changes of the switch.
  EXPECT_EQ(tria->GetGlobalSpecification(triaRules, "MinCellsPerGapValue", value), S_OK);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(tria->SetGlobalSpecification(nullptr, "MinCellsPerGap", 2), E_INVALIDARG);

  // Reals: the tria access translates the logo height both ways, and the sags too.
  const struct
  {
    // The first name is the caller's and the second the one the rule stores the value under.
    const char* asked;
    const char* rule;
  } reals[] = {{"LogosMaxHeight", "LogosMaxHeigth"},
               {"AbsoluteSagValue", "AbsoluteSag"},
               {"ProportionalSagValue", "ProportionalSag"},
               {"MeshSizeValue", "MeshSize"}};
  // The value grows by 1 for each name, giving 2.5, 3.5, 4.5 and 5.5. As no two are alike, a write
  // that lands in the parameter of another name cannot go unnoticed.
  double written = 1.5;
  for (const auto& r : reals)
  {
    SCOPED_TRACE(r.asked);
    written += 1.0;
    ASSERT_EQ(tria->SetGlobalSpecification(triaRules, r.asked, written), S_OK);
    EXPECT_EQ(tria->GetGlobalSpecification(triaRules, r.asked, size), S_OK);
    EXPECT_EQ(size, written);
    // Reading back through the access alone would not show a name translated wrongly in the same
    // way on writing and reading. The value is therefore also taken from the rule itself, under
    // the rule's spelling.
    VyrIQelRule* holder = triaRules->LocateParameter(r.rule);
    ASSERT_NE(holder, nullptr);
    double stored = 0.0;
    ASSERT_EQ(holder->GetParameter(r.rule, 1, &stored), S_OK);
    EXPECT_EQ(stored, written);
  }
  EXPECT_EQ(tria->SetGlobalSpecification(nullptr, "MeshSizeValue", 1.0), E_INVALIDARG);
  VyrUnicodeString type;
  EXPECT_EQ(tria->GetRulesSetType(type), S_OK);
  EXPECT_EQ(type, "VyrQelSurfTriaRule");
  tria->Release();
}

// The generic surface access exchanges the topology rule's switches as 2 and 1, and names its rules.
TEST(SurfaceRules, TheGenericAccessWritesSwitchesOnlyAtTwo)
{
  const VyrQelRulesSet_var rules =
      Read("<Rule type=\"VyrQelSurfaceTopologyRule\" active=\"1\"></Rule>", "VyrQelRules");
  ASSERT_TRUE(rules);
  auto* generic = new VyrEQelSurfaceRulesMesherParameterAccess();
  for (const char* name : {"SewAllButtonHoles", "SuppressHoles", "GeometrySimplification"})
  {
    SCOPED_TRACE(name);
    int value = 0;
    // Both values that mean off, 1 and 0, follow a 2. Each of them therefore has to change the
    // stored switch and cannot pass because it was off already.
    for (const int written : {2, 1, 2, 0})
    {
      ASSERT_EQ(generic->SetGlobalSpecification(rules, name, written), S_OK) << written;
      EXPECT_EQ(generic->GetGlobalSpecification(rules, name, value), S_OK);
      EXPECT_EQ(value, written == 2 ? 2 : 1) << written;
    }
    EXPECT_EQ(generic->SetGlobalSpecification(nullptr, name, 2), E_INVALIDARG);
  }
  VyrUnicodeString text;
  EXPECT_EQ(generic->GetRulesSetType(text), S_OK);
  EXPECT_EQ(text, "VyrQelRules");
  // This is the name under which a part's "Mesh" component keeps its rules text; the test of the
  // updated parameters further down stores its text there.
  EXPECT_EQ(generic->GetMeshRuleAttribute(text), S_OK);
  EXPECT_EQ(text, "SurfaceMeshRule");
  generic->Release();
}

TEST(RulesMesher, SortRulesPutsHolesFirstAndFilletsByLayers)
{
  // Three selection-based mesh rules, then two 3D-hole rules.
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  const char* types[] = {"VyrQelStBeadRule", "VyrQelStFlangeRule", "VyrQelStDiscRule", "VyrQelStMesh3DHoleRule",
                         "VyrQelStMesh3DHoleRule"};
  // The vector keeps the creation reference of each rule, so the pointers stay comparable after
  // the sort has moved the rules about in the set. They are released once the order has been
  // checked.
  std::vector<VyrIQelRule*> made;
  for (const char* type : types)
  {
    // All five rules select the same shape, a bead, so the order expected below can come only from
    // their late types.
    made.push_back(MakeRule(type, VyrQelShapeBead));
    rules->AddRule(made.back());
  }
  auto* mesher = new TestRulesMesher();
  mesher->Use(rules);
  EXPECT_EQ(mesher->SortRules(), S_OK);
  ASSERT_EQ(rules->GetNumberOfRules(), 5);
  // Positions in a set count from 1, while the vector of made rules counts from 0. The two hole
  // rules come first and keep their order, then the disc rule, then bead and flange in the order
  // in which they were added.
  EXPECT_EQ(rules->GetRule(1), made[3]);
  EXPECT_EQ(rules->GetRule(2), made[4]);
  EXPECT_EQ(rules->GetRule(3), made[2]);
  EXPECT_EQ(rules->GetRule(4), made[0]);
  EXPECT_EQ(rules->GetRule(5), made[1]);
  for (VyrIQelRule* rule : made)
    rule->Release();

  // Fillet rules whose sorted indices are 2, 0, 1 end as third, second, first.
  VyrQelRulesSet_var fillets;
  fillets.Attach(new VyrQelRulesSet());
  const int layers[] = {3, 2, 4};
  std::vector<VyrIQelRule*> filletRules;
  for (int count : layers)
  {
    filletRules.push_back(MakeRule("VyrQelStFilletRule", VyrQelShapeFillet));
    // Seen by their layers, the three rules go in as 3, 2, 4 and come out as 4, 2, 3.
    filletRules.back()->SetParameter("NbLayers", 1, &count);
    fillets->AddRule(filletRules.back());
  }
  mesher->Use(fillets);
  EXPECT_EQ(mesher->SortRules(), S_OK);
  EXPECT_EQ(fillets->GetRule(1), filletRules[2]);
  EXPECT_EQ(fillets->GetRule(2), filletRules[1]);
  EXPECT_EQ(fillets->GetRule(3), filletRules[0]);
  for (VyrIQelRule* rule : filletRules)
    rule->Release();
  mesher->Release();
}

TEST(RulesMesher, SortRulesMovesTheFilletRibRuleAndKeysFilletsByTheirMinimalLayers)
{
  auto* mesher = new TestRulesMesher();
  // The rib rule takes the place of the first selection-based rule that is not a 3D hole's.
  VyrQelRulesSet_var ribs;
  ribs.Attach(new VyrQelRulesSet());
  // The first rule carries the late type of a bead rule but selects a 3D hole. That it stays in
  // front shows that the selected shape is enough to make it a hole's rule. The rib rule then
  // moves from position 3 to 2 and pushes the real bead rule to 3.
  std::vector<VyrIQelRule*> made = {MakeRule("VyrQelStBeadRule", VyrQelShape3DHole),
                                    MakeRule("VyrQelStBeadRule", VyrQelShapeBead),
                                    MakeRule("VyrQelStFilletRibRule", VyrQelShapeFillet)};
  for (VyrIQelRule* rule : made)
    ribs->AddRule(rule);
  mesher->Use(ribs);
  EXPECT_EQ(mesher->SortRules(), S_OK);
  EXPECT_EQ(ribs->GetRule(1), made[0]);
  EXPECT_EQ(ribs->GetRule(2), made[2]);
  EXPECT_EQ(ribs->GetRule(3), made[1]);
  for (VyrIQelRule* rule : made)
    rule->Release();

  // A minimal number of layers replaces the number of layers as a fillet's key: the keys 3, 1, 2
  // (not 1, 4, 2) exchange the second and third fillet rules only.
  VyrQelRulesSet_var fillets;
  fillets.Attach(new VyrQelRulesSet());
  // A value of 0 stands for a parameter that is not set on the rule at all. The pairs give the
  // keys 3 from {1, 3}, 1 from {4, 1} and, with no minimum, 2 from {2, 0}. The rules end in the
  // order of the keys 3, 2, 1.
  struct Layers
  {
    int layers;
    int minimum;
  };
  const Layers keys[] = {{1, 3}, {4, 1}, {2, 0}};
  std::vector<VyrIQelRule*> filletRules;
  for (const Layers& k : keys)
  {
    filletRules.push_back(MakeRule("VyrQelStFilletRule", VyrQelShapeFillet));
    if (k.layers)
      filletRules.back()->SetParameter("NbLayers", 1, &k.layers);
    if (k.minimum)
      filletRules.back()->SetParameter("NbMinLayers", 1, &k.minimum);
    fillets->AddRule(filletRules.back());
  }
  mesher->Use(fillets);
  EXPECT_EQ(mesher->SortRules(), S_OK);
  EXPECT_EQ(fillets->GetRule(1), filletRules[0]);
  EXPECT_EQ(fillets->GetRule(2), filletRules[2]);
  EXPECT_EQ(fillets->GetRule(3), filletRules[1]);
  for (VyrIQelRule* rule : filletRules)
    rule->Release();
  mesher->Release();
}

TEST(RulesMesher, DefaultBeadRulesStopWhereSuppressionsEnd)
{
  // Gives the range of widths that the default bead rule covers for a minimum size of 0.5 and a
  // size of 1, or an empty vector when no such rule was added. A suppression end of 0 means that
  // the set holds no suppression rule.
  auto beadRange = [](double suppressionEnd, bool withUpperBound) -> std::vector<double> {
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet());
    if (suppressionEnd > 0.0)
    {
      VyrIQelRule* suppression = MakeRule("VyrQelTopSuppressBeadRule", VyrQelShapeBead);
      // The selection is the one that MakeRule gave the rule, so changing its range here changes
      // the rule. The pointer is borrowed and not released.
      VyrQelFeatureSelection* selection = nullptr;
      suppression->GetSelection(selection);
      // The first flag tells whether the lower end of the range counts, the second whether the
      // upper one does. With the second at 0 the end value is ignored and the suppression is open
      // upwards.
      const unsigned char flags[2] = {1, static_cast<unsigned char>(withUpperBound ? 1 : 0)};
      const double range[2] = {0.0, suppressionEnd};
      selection->SetParameterRange(0, flags, range);
      rules->AddRule(suppression);
      suppression->Release();
    }
    auto* mesher = new TestRulesMesher();
    mesher->Use(rules);
    EXPECT_EQ(mesher->AddBeadsDefaultRules(0.5, 1.0), S_OK);
    mesher->Release();
    VyrIQelRule* bead = RuleOf(rules, "VyrQelStBeadRule_Default");
    if (!bead)
      return {};
    // A bead mesh rule is of use only together with a rule that recognizes beads, so the two have
    // to be added as a pair.
    EXPECT_NE(RuleOf(rules, "VyrQelTopRuleRecognizeBead_Default"), nullptr);
    VyrQelFeatureSelection* selection = nullptr;
    bead->GetSelection(selection);
    EXPECT_EQ(selection->GetType(), VyrQelShapeBead);
    unsigned char flags[2] = {0, 0};
    double range[2] = {0.0, 0.0};
    selection->GetParameterRange(0, flags, range);
    return {range[0], range[1]};
  };
  // The range starts at 2.2 x 0.5 = 1.1 and ends at 6 x 1 = 6. A suppression up to 2 moves the
  // start to 2, so that no bead is both suppressed and meshed. One up to 6 leaves nothing of the
  // range, and then no rule is added.
  EXPECT_EQ(beadRange(0.0, true), (std::vector<double>{1.1, 6.0}));
  EXPECT_EQ(beadRange(2.0, true), (std::vector<double>{2.0, 6.0}));
  EXPECT_TRUE(beadRange(6.0, true).empty());
  EXPECT_TRUE(beadRange(1.0, false).empty());  // a suppression of every bead

  auto* mesher = new TestRulesMesher();
  // The order matters: this call has to come before Use, since the mesher has no rule set yet. A
  // missing set is E_UNEXPECTED, a size of 0 or a negative minimum E_INVALIDARG.
  EXPECT_EQ(mesher->AddBeadsDefaultRules(0.5, 1.0), E_UNEXPECTED);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  mesher->Use(rules);
  EXPECT_EQ(mesher->AddBeadsDefaultRules(0.5, 0.0), E_INVALIDARG);
  EXPECT_EQ(mesher->AddBeadsDefaultRules(-1.0, 1.0), E_INVALIDARG);
  mesher->Release();
}

TEST(RulesMesher, WithoutParameterAccessTheMesherRuleGivesShapeAndSizesAndNoDefaultIsDisabled)
{
  // A mesher with no parameter access cannot read the switches that disable the defaults: the
  // quadrangle-dominant shape of its mesher rule then gets the bead and flange defaults.
  for (const int shape : {1, 2})
  {
    SCOPED_TRACE(shape);
    VyrIQelRule* mesherRule = nullptr;
    // The mesher rule is made by the library's services, not by MakeRule, because the test class
    // has no ElementShape or size parameters that could be read from it.
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelSurfaceMesherRule", mesherRule), S_OK);
    const double size = 1.0;
    const double minimum = 0.5;
    mesherRule->SetParameter("ElementShape", 1, &shape);
    mesherRule->SetParameter("MeshSizeValue", 1, &size);
    mesherRule->SetParameter("MinMeshSizeValue", 1, &minimum);
    mesherRule->SetActivity(1);
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet());
    rules->AddRule(mesherRule);
    // The set keeps the rule alive from here on. The test needs no pointer to it any more, as the
    // mesher finds it by its late type.
    mesherRule->Release();

    auto* mesher = new TestRulesMesher();
    mesher->Use(rules);
    EXPECT_EQ(mesher->AddDefaultRules(), S_OK);
    mesher->Release();
    VyrIQelRule* bead = RuleOf(rules, "VyrQelStBeadRule_Default");
    if (shape == 1)
    {
      EXPECT_EQ(bead, nullptr);
      // For shape 1 the count has to stay at the mesher rule itself: besides the bead rule, no
      // flange or fillet default may have come in either.
      EXPECT_EQ(rules->GetNumberOfRules(), 1);
      continue;
    }
    ASSERT_NE(bead, nullptr);
    VyrQelFeatureSelection* selection = nullptr;
    bead->GetSelection(selection);
    unsigned char flags[2] = {0, 0};
    double range[2] = {0.0, 0.0};
    selection->GetParameterRange(0, flags, range);
    // With the sizes above the bead range is 1.1 to 6, the same as AddBeadsDefaultRules gives when
    // it is called directly with 0.5 and 1. The sizes thus reach it from the mesher rule.
    EXPECT_DOUBLE_EQ(range[0], 2.2 * minimum);
    EXPECT_DOUBLE_EQ(range[1], 6.0 * size);
    EXPECT_NE(RuleOf(rules, "VyrQelStMeshFlangesRule_Default"), nullptr);
  }
}

TEST(RulesMesher, DefaultFlangeRulesCoverConsecutiveRanges)
{
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  auto* mesher = new TestRulesMesher();
  mesher->Use(rules);
  const double size = 2.0;
  ASSERT_EQ(mesher->AddFlangesDefaultRules(size), S_OK);
  // There are 40 ranges with two rules each, and the flange mesh rule is the second of each pair,
  // which is why the loop reads the positions 2, 4 and so on up to 80.
  ASSERT_EQ(rules->GetNumberOfRules(), 80);

  double previousEnd = 0.0;
  for (int n = 1; n <= 40; ++n)
  {
    SCOPED_TRACE(n);
    VyrIQelRule* rule = rules->GetRule(2 * n);
    VyrQelFeatureSelection* selection = nullptr;
    rule->GetSelection(selection);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->GetType(), VyrQelShapeFlange);
    unsigned char flags[2] = {0, 0};
    double range[2] = {0.0, 0.0};
    selection->GetParameterRange(0, flags, range);
    EXPECT_DOUBLE_EQ(range[0], previousEnd);  // no gap between neighbours
    // The end of a range is the geometric mean of n and n + 1 sizes, the width at which n rows are
    // as much stretched as n + 1 rows would be squeezed. For the size 2 the first range ends at 2
    // x √2 = 2.83 and the second at 2 x √6 = 4.90.
    EXPECT_DOUBLE_EQ(range[1], size * std::sqrt(n * (n + 1.0)));
    int rows = 0;
    rule->GetParameter("NbMinRows", 1, &rows);
    EXPECT_EQ(rows, n);
    previousEnd = range[1];
  }
  // The last range ends at √(40 x 41) sizes, about 81 for the size 2. Wider flanges get no default
  // rule.
  EXPECT_DOUBLE_EQ(previousEnd, size * std::sqrt(1640.0));

  // A second call finds the flange rules it made... under their default type, so it adds none only
  // when the set holds plain flange mesh rules.
  VyrIQelRule* plain = MakeRule("VyrQelStMeshFlangesRule", VyrQelShapeFlange);
  VyrQelRulesSet_var withFlanges;
  withFlanges.Attach(new VyrQelRulesSet());
  withFlanges->AddRule(plain);
  plain->Release();
  mesher->Use(withFlanges);
  EXPECT_EQ(mesher->AddFlangesDefaultRules(size), S_OK);
  // The set still holds the plain rule alone: one flange mesh rule of the user's kind is enough to
  // keep all 80 defaults away.
  EXPECT_EQ(withFlanges->GetNumberOfRules(), 1);
  mesher->Release();
}

// The fillet removal rule takes fillets up to five sizes wide and of at most about four layers; it is
// added switched off, and the minimum size plays no part.
TEST(RulesMesher, TheFilletRemovalRuleSelectsNarrowFilletsAndIsAddedInactive)
{
  auto* mesher = new TestRulesMesher();
  // Without a rule set the call fails before it looks at the sizes, which are valid here.
  EXPECT_EQ(mesher->AddRemoveFilletRule(1.0, 2.0), E_UNEXPECTED);
  // A minimum of 0 and one of 1.5 have to give the same single rule.
  for (const double minimum : {0.0, 1.5})
  {
    SCOPED_TRACE(minimum);
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet());
    mesher->Use(rules);
    ASSERT_EQ(mesher->AddRemoveFilletRule(minimum, 2.0), S_OK);
    ASSERT_EQ(rules->GetNumberOfRules(), 1);
    VyrIQelRule* rule = RuleOf(rules, "VyrQelTopSuppressFilletRule");
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->GetActivity(), 0);
    VyrQelFeatureSelection* selection = nullptr;
    rule->GetSelection(selection);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->GetType(), VyrQelShapeFilletToRemove);
    // Parameter 0 is the width, up to 5 x 2 = 10. Parameter 1 is the number of layers, whose end
    // lies a little above 4 so that a fillet of four layers is still taken despite rounding.
    const struct
    {
      int parameter;
      double high;
    } ranges[] = {{0, 10.0}, {1, 4.001}};
    for (const auto& r : ranges)
    {
      unsigned char flags[2] = {0, 0};
      // The range starts at -1 so that the lower end of 0 expected below has to be written by the
      // call.
      double range[2] = {-1.0, -1.0};
      ASSERT_EQ(selection->GetParameterRange(r.parameter, flags, range), S_OK);
      EXPECT_EQ(flags[0], 1);
      EXPECT_EQ(flags[1], 1);
      EXPECT_DOUBLE_EQ(range[0], 0.0);
      EXPECT_DOUBLE_EQ(range[1], r.high);
    }
  }
  mesher->Release();
}

TEST(RulesMesher, AnUnreadableRuleSetFailsTheRequestWithItsError)
{
  VyrQelErrorServices::ClearReportedErrors();
  // The late type given to the host object decides which adapter answers the query: this one gives
  // the generic adapter, while the quadrangle and triangle meshers' types give adapters of their
  // own.
  auto* host = new VyrObject("VyrQelSurfaceRulesMesher_Memory");
  VyrIQelRulesMesherAdapter* adapter = nullptr;
  ASSERT_EQ(host->QueryInterface(IID_VyrIQelRulesMesherAdapter, reinterpret_cast<void**>(&adapter)), S_OK);
  auto* mesher = new TestRulesMesher();
  // Calls that take a part or a set refuse null with E_INVALIDARG. Calls that work on the mesher's
  // own set answer E_UNEXPECTED while it has none.
  EXPECT_EQ(mesher->BuildRulesSet(nullptr), E_INVALIDARG);
  EXPECT_EQ(mesher->CheckRulesSet(nullptr), E_INVALIDARG);
  EXPECT_EQ(mesher->SortRules(), E_UNEXPECTED);
  EXPECT_EQ(mesher->AddDefaultRules(), E_UNEXPECTED);
  mesher->Release();

  // The generic adapter adds nothing to a set without rectangle rules.
  const VyrQelRulesSet_var rules = Read(QuadRules(""));
  const int before = rules->GetNumberOfRules();
  EXPECT_EQ(adapter->CompleteRulesSet(rules), S_OK);
  EXPECT_EQ(rules->GetNumberOfRules(), before);
  // The generic adapter answers E_UNEXPECTED for a null set, whereas the quadrangle adapter
  // answers E_INVALIDARG to the same call.
  EXPECT_EQ(adapter->CompleteRulesSet(nullptr), E_UNEXPECTED);
  // Its own rules are not in a quadrangle set.
  EXPECT_EQ(adapter->CheckRulesSet(rules), E_FAIL);
  bool missing = false;
  // The loop looks for the key among all reported errors and does not count them, so further
  // errors from the same check do no harm.
  for (VyrError* error : VyrQelErrorServices::GetReportedErrors())
    missing = missing || error->GetKey() == "RuleERR_0012";
  EXPECT_TRUE(missing);
  adapter->Release();
  host->Release();
}

TEST(SurfaceRulesAdapters, QuadShapeModesAndRuleChecks)
{
  auto* host = new VyrObject("VyrQelSurfQuadMesher_Memory");
  VyrIQelRulesMesherAdapter* adapter = nullptr;
  ASSERT_EQ(host->QueryInterface(IID_VyrIQelRulesMesherAdapter, reinterpret_cast<void**>(&adapter)), S_OK);

  // "QuadsDominant", "QuadsOnly" (split method unless the old method is asked), "QuadsMinimal".
  const std::pair<int, int> modes[] = {{1, 2}, {2, 6}, {3, 4}};
  for (const auto& [shape, mode] : modes)
  {
    SCOPED_TRACE(shape);
    const VyrQelRulesSet_var rules =
        Read(QuadRules("<Parameter name=\"ElementShape\">" + std::to_string(shape) + "</Parameter>"));
    // The mode starts at 0, which is none of the expected ones, so the adapter has to write it.
    int value = 0;
    EXPECT_EQ(adapter->GetParameter(rules, "ElementShape", value), S_OK);
    EXPECT_EQ(value, mode);
    EXPECT_EQ(adapter->CheckRulesSet(rules), S_OK);
  }

  // A set whose shape cannot be read gives mode 1, which no studio set-up accepts.
  const VyrQelRulesSet_var bare = Read("<Rule type=\"VyrQelSurfaceQuadQualityRule\" active=\"1\"/>");
  // The read still succeeds with S_OK, so a caller cannot tell from the result alone that the
  // shape was missing; it has to look at the mode. The check of the set does fail.
  int value = 0;
  EXPECT_EQ(adapter->GetParameter(bare, "ElementShape", value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(adapter->CheckRulesSet(bare), E_FAIL);  // no mesh rule

  // Names of the callers are read under the rules' names; the two fixed switches are on.
  const VyrQelRulesSet_var rules = Read(QuadRules(Parameter("MeshSize", 7.0)));
  double size = 0.0;
  // GeometrySizeValue is answered from the rule's MeshSize. The growth read below is not in the
  // text, so 1.4 is the default of the mesh rule.
  EXPECT_EQ(adapter->GetParameter(rules, "GeometrySizeValue", size), S_OK);
  EXPECT_EQ(size, 7.0);
  double growth = 0.0;
  EXPECT_EQ(adapter->GetParameter(rules, "SizeProgressionValue", growth), S_OK);
  EXPECT_EQ(growth, 1.4);
  // Switches are read through the unsigned char form of GetParameter, which answers 1 for on,
  // unlike the 2 and 1 of the parameter accesses.
  unsigned char on = 0;
  EXPECT_EQ(adapter->GetParameter(rules, "SewAllButtonHoles", on), S_OK);
  EXPECT_EQ(on, 1);
  // The value is cleared even though the call fails: it was 1 from the read before and has to be 0
  // now.
  EXPECT_EQ(adapter->GetParameter(nullptr, "SizeProgression", on), E_INVALIDARG);
  EXPECT_EQ(on, 0);
  adapter->Release();
  host->Release();
}

namespace
{
// A surface mesher rule whose check answers what the test asks, with or without an error.
class CheckedMesherRule : public VyrEQelTestFeatureRule
{
public:
  // The late type and the activity let InitializeStudioParameters pick this rule as the set's
  // surface mesher rule, so that its check is the one that runs.
  CheckedMesherRule(HRESULT answer, bool withError) : _answer(answer), _withError(withError)
  {
    SetLateType("VyrQelSurfaceMesherRule");
    SetActivity(1);
  }
  HRESULT CheckDefinition(VyrQelRulesSet*, VyrQelError*& error, VyrBaseUnknown*) override
  {
    // The error is written in both cases, null included, so the caller never reads an old pointer.
    // A new error carries one reference, which passes to the caller.
    error = _withError ? new VyrQelError("RuleERR_0001", "VyrQelRulesError") : nullptr;
    return _answer;
  }

private:
  HRESULT _answer;
  bool _withError;
};
}  // namespace

TEST(RulesMesher, StudioParametersKeepTheResultOfAFailingRuleCheck)
{
  auto* host = new VyrObject("VyrQelSurfaceRulesMesher_Memory");
  VyrIQelStudio* studio = nullptr;
  ASSERT_EQ(host->QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&studio)), S_OK);
  // The cases tell the two ways of failing apart. A failing result has to come back unchanged,
  // with or without an error object, while S_OK with an error becomes E_FAIL.
  struct Case
  {
    HRESULT answer;
    bool withError;
    HRESULT expected;
  };
  // A failing check is answered as it failed; an error object alone fails plainly.
  const Case cases[] = {{E_INVALIDARG, true, E_INVALIDARG}, {E_INVALIDARG, false, E_INVALIDARG},
                        {S_OK, true, E_FAIL}};
  for (const Case& entry : cases)
  {
    VyrQelRulesSet_var rules;
    rules.Attach(new VyrQelRulesSet());
    auto* rule = new CheckedMesherRule(entry.answer, entry.withError);
    rules->AddRule(rule);
    rule->Release();
    EXPECT_EQ(VyrQelExtIRulesMesher::InitializeStudioParameters(rules, studio), entry.expected);
  }
  EXPECT_EQ(VyrQelExtIRulesMesher::InitializeStudioParameters(nullptr, studio), E_INVALIDARG);
  VyrQelRulesSet_var empty;
  empty.Attach(new VyrQelRulesSet());
  // A set without any rule has no surface mesher rule to read the parameters from, and that fails
  // as well.
  EXPECT_EQ(VyrQelExtIRulesMesher::InitializeStudioParameters(empty, studio), E_FAIL);
  studio->Release();
  host->Release();
}

namespace
{
// The record of a criterion for an element type in a set, or null.
const VyrQelCriterionRecord* RecordOf(VyrIQelCriteriaSet* set, const char* criterion, const char* type)
{
  // A null set, an unknown record and a failed lookup all end as null, so the tests can chain this
  // with Limits without checking each step. The record belongs to the set and may be read only
  // while the set lives.
  const VyrQelCriterionRecord* record = nullptr;
  if (!set || FAILED(set->GetRecord(VyrQelCriterionServices::GetCriterion(criterion),
                                    VyrQelConnectivityServices::GetConnectivity(type), record)))
    return nullptr;
  return record;
}

// The two limits and the two target values of a record; a missing target reads -1.
std::vector<double> Limits(const VyrQelCriterionRecord* record)
{
  // A missing record gives an empty vector. Compared with four expected values it fails as a plain
  // mismatch and does not crash the test.
  if (!record)
    return {};
  // The order is first limit, second limit, then the optional values 2 and 3. For a warp angle
  // {10, 9.33, 1, 60} these are the two bounds followed by the two targets. The -1 marks a target
  // that is not there, as opposed to one of 0.
  return {record->FirstLimit, record->SecondLimit, record->HasOptional[2] ? record->Optional[2] : -1.0,
          record->HasOptional[3] ? record->Optional[3] : -1.0};
}

// The values expected, to the six decimals in which the rules text holds the angles.
auto Near(std::vector<double> expected) { return testing::Pointwise(testing::DoubleNear(1e-4), expected); }

// A rules mesher's studio, apart from the adapter's host object, initialised on a mesh part as the
// mesher initialises it before its parameters are set up (which gives it its specs manager), and
// removed before it is released, as the mesher removes it.
struct TestStudio
{
  VyrObject* host = new VyrObject("VyrQelSurfaceRulesMesher_Memory");
  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  VyrIQelStudio* studio = nullptr;
  // Any step that fails leaves the studio null, and each test asserts on that pointer before it
  // goes on. The destructor copes with all these half-built states.
  TestStudio()
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    if (!manager || FAILED(manager->CreateMeshPart("surface", "2D", nullptr, part)) || !part)
      return;
    if (FAILED(host->QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&studio))) || !studio)
      return;
    // Success of the call is not enough, the studio also has to report itself initialised. If not,
    // it is released here without Remove, since there is nothing set up to take down.
    if (studio->Initialize(part, nullptr) != S_OK || !studio->IsInitialized())
    {
      studio->Release();
      studio = nullptr;
    }
  }
  ~TestStudio()
  {
    // The order is the reverse of the set-up: the studio goes first, as it was initialised on the
    // part, then the part, then the manager that made it, and last the host object through which
    // the studio was obtained.
    if (studio)
    {
      studio->Remove();
      studio->Release();
    }
    if (part)
      part->Release();
    if (manager)
      manager->Release();
    host->Release();
  }
};

// How many rules of that late type a set holds.
int RulesOfType(VyrQelRulesSet* rules, const char* type)
{
  VyrQelList<VyrIQelRule> found;
  VyrQelRuleFilter filter;
  filter.Type = type;
  rules->GetRules(found, filter);
  return found.Size();
}

VyrIQelRulesMesherAdapter* AdapterOf(VyrObject* host)
{
  // The caller owns the reference that the query added and releases it before the host object. A
  // host whose late type has no adapter leaves the pointer null.
  VyrIQelRulesMesherAdapter* adapter = nullptr;
  host->QueryInterface(IID_VyrIQelRulesMesherAdapter, reinterpret_cast<void**>(&adapter));
  return adapter;
}
}  // namespace

TEST(SurfaceRulesAdapters, QuadStudioSetUpBuildsTheCriteriaOfTheQualityRule)
{
  // Every studio set up here, with the work studio of its subset manager, is freed again.
  const int studios = VyrQelStudioBase::GetNumberOfStudios();
  auto degrees = [](double angle) { return angle * VyrDegreeToRadian; };
  auto* host = new VyrObject("VyrQelSurfQuadMesher_Memory");
  VyrIQelRulesMesherAdapter* adapter = AdapterOf(host);
  ASSERT_NE(adapter, nullptr);
  // The three studios below share these bounds, so the differences between their criteria come
  // from the element shape alone: warp 10, smallest angles 30 and 45, largest angles 130 and 140
  // degrees, lengths from 2 to 20.
  const std::string quality = Parameter("WarpAngle", degrees(10.0)) + Parameter("MinAngleTria", degrees(30.0)) +
                              Parameter("MinAngleQuad", degrees(45.0)) + Parameter("MaxAngleTria", degrees(130.0)) +
                              Parameter("MaxAngleQuad", degrees(140.0)) + Parameter("MinLength", 2.0) +
                              Parameter("MaxLength", 20.0);

  {
    // Quadrangle-dominant with regularity: the maximum angles aim at 120 degrees.
    SCOPED_TRACE("quads dominant");
    const VyrQelRulesSet_var rules = Read(QuadRules("<Parameter name=\"ElementShape\">1</Parameter>" +
                                                        Parameter("MeshSize", 10.0) +
                                                        "<Parameter name=\"OptimizeRegularity\">1</Parameter>",
                                                    quality));
    // The studio is declared inside the block so that it is taken down at its end. The count of
    // studios at the end of the test relies on that.
    TestStudio made;
    VyrIQelStudio* studio = made.studio;
    ASSERT_NE(studio, nullptr);
    // The adapter is given the host object, not the studio, and finds the studio through it. The
    // result is read from the studio that TestStudio obtained from the same object.
    EXPECT_EQ(adapter->InitializeStudioParameters(rules, made.host), S_OK);
    EXPECT_EQ(studio->IsNoSimplex(), 0);
    EXPECT_EQ(studio->GetParityMode(), 0);
    EXPECT_EQ(studio->GetOptimizeRegularity(), 1);
    EXPECT_DOUBLE_EQ(studio->GetMinGeomSize(), 2.0);  // no constraint deviation
    VyrQelStSpecsManager* specs = studio->GetSpecManager();
    ASSERT_NE(specs, nullptr);
    ASSERT_NE(specs->GetDefaultSpec(), nullptr);
    EXPECT_TRUE(specs->GetDefaultSpec()->IsAKindOf("VyrQelStudioFrontQuadSpecObj"));
    EXPECT_EQ(specs->GetDedicatedSpec(), nullptr);
    EXPECT_EQ(specs->GetStripOptimization(), 1);

    VyrIQelCriteriaSet* set = studio->GetCriteriaSet();
    // The second limits keep the ratio of the default pairs. Warp has 15 and 14 by default, so 10
    // gives 9.33. The smallest triangle angle has 19 and 20, so 30 gives 31.58. The smallest
    // quadrangle angle has 45 and 55, and as 45 is asked it gives 55 again.
    EXPECT_THAT(Limits(RecordOf(set, "WarpAngle", "QD4")), Near({10.0, 10.0 * 14.0 / 15.0, 1.0, 60.0}));
    EXPECT_THAT(Limits(RecordOf(set, "MinAngle", "TR3")), Near({30.0, 30.0 * 20.0 / 19.0, 57.0, 10.0}));
    EXPECT_THAT(Limits(RecordOf(set, "MinAngle", "QD4")), Near({45.0, 45.0 * 55.0 / 45.0, 85.0, 10.0}));
    EXPECT_THAT(Limits(RecordOf(set, "MaxAngle", "TR3")), Near({130.0, 120.0, 63.0, 170.0}));
    EXPECT_THAT(Limits(RecordOf(set, "MaxAngle", "QD4")), Near({140.0, 120.0, 95.0, 170.0}));
    // The heights and lengths take their bounds from the quality rule and their targets from the
    // mesh size of 10. The smallest height has the bounds 2 and 2.04 and the target 9.5, the
    // largest length has 20 and 18 and the target 10.5.
    EXPECT_THAT(Limits(RecordOf(set, "MinHeight", "QD4")), Near({2.0, 2.0 * 1.02, 10.0 * 0.95, -1.0}));
    EXPECT_THAT(Limits(RecordOf(set, "MaxLength", "TR3")), Near({20.0, 20.0 * 0.9, 10.0 * 1.05, -1.0}));
    EXPECT_FALSE(set->HasCriterion("Jacobian"));
    EXPECT_THAT(Limits(RecordOf(studio->GetCriteriaSetForCondense(), "MinHeight", "TR3")), Near({2.0, 2.0 * 1.02, -1.0, -1.0}));
    ASSERT_NE(studio->GetCriteriaSetForShape(), nullptr);
    // The set for shapes judges form only, so the criteria that depend on sizes, such as the
    // minimal height, have to be left out of it.
    EXPECT_EQ(studio->GetCriteriaSetForShape()->GetNumberOfCriteria(), 3);
    EXPECT_FALSE(studio->GetCriteriaSetForShape()->HasCriterion("MinHeight"));
    // No Jacobian was asked in this case, so there is no user set.
    EXPECT_EQ(studio->GetCriteriaSetForUser(), nullptr);
  }

  {
    // Quadrangles only: the angle bounds are widened, no mitigation, and the Jacobian asked makes
    // a user set.
    SCOPED_TRACE("quads only");
    const VyrQelRulesSet_var rules =
        Read(QuadRules("<Parameter name=\"ElementShape\">2</Parameter>" + Parameter("MeshSize", 10.0),
                       quality + Parameter("Jacobian", 0.5, " use=\"1\"")));
    TestStudio made;
    VyrIQelStudio* studio = made.studio;
    ASSERT_NE(studio, nullptr);
    EXPECT_EQ(adapter->InitializeStudioParameters(rules, made.host), S_OK);
    EXPECT_EQ(studio->IsNoSimplex(), 1);
    EXPECT_EQ(studio->GetParityMode(), 2);
    VyrQelStSpecsManager* specs = studio->GetSpecManager();
    ASSERT_NE(specs->GetDefaultSpec(), nullptr);
    EXPECT_TRUE(specs->GetDefaultSpec()->IsAKindOf("VyrQelStudioFrontQuadSplitSpecObj"));
    ASSERT_NE(specs->GetDedicatedSpec(), nullptr);
    EXPECT_TRUE(specs->GetDedicatedSpec()->IsAKindOf("VyrQelStudioMappedFreeSpecObj"));
    EXPECT_EQ(specs->GetDedicatedMode(), 0);

    VyrIQelCriteriaSet* set = studio->GetCriteriaSet();
    // The asked bounds are replaced by wider ones and the second limits follow in the default
    // ratio. Warp goes from 10 to 30 with 28, the smallest quadrangle angle from 45 to 20 with
    // 24.4, and the largest from 140 to 160 with 148.1. The 120 of the regularity option is absent
    // here.
    EXPECT_THAT(Limits(RecordOf(set, "WarpAngle", "QD4")), Near({30.0, 28.0, 1.0, 60.0}));
    EXPECT_THAT(Limits(RecordOf(set, "MinAngle", "QD4")), Near({20.0, 20.0 * 55.0 / 45.0, 85.0, 10.0}));
    EXPECT_THAT(Limits(RecordOf(set, "MinAngle", "TR3")), Near({20.0, 20.0 * 20.0 / 19.0, 57.0, 10.0}));
    EXPECT_THAT(Limits(RecordOf(set, "MaxAngle", "QD4")), Near({160.0, 160.0 * 125.0 / 135.0, 95.0, 170.0}));
    EXPECT_FALSE(set->HasCriterion("Jacobian"));  // linear elements
    VyrIQelCriteriaSet* user = studio->GetCriteriaSetForUser();
    ASSERT_NE(user, nullptr);
    // For linear elements the Jacobian is judged as GaussJacobian and only in the user set, with a
    // second limit 10 percent above the first: 0.5 and 0.55. The optimisation set stays without
    // it, as checked above.
    EXPECT_THAT(Limits(RecordOf(user, "GaussJacobian", "QD4")), Near({0.5, 0.5 * 1.1, -1.0, -1.0}));
    EXPECT_TRUE(user->HasCriterion("WarpAngle"));  // a copy of the optimisation set
  }

  {
    // Quadrangle-minimal, parabolic, with the Jacobian: the default spec of the dominant mode, the
    // minimal mapped spec as dedicated spec in dedicated mode, and the Jacobian of both parabolic
    // element types in the optimisation set.
    SCOPED_TRACE("quads minimal");
    const VyrQelRulesSet_var rules = Read(QuadRules("<Parameter name=\"ElementOrder\">2</Parameter>"
                                                    "<Parameter name=\"ElementShape\">3</Parameter>" +
                                                        Parameter("MeshSize", 10.0),
                                                    quality + Parameter("Jacobian", 0.5, " use=\"1\"")));
    TestStudio made;
    VyrIQelStudio* studio = made.studio;
    ASSERT_NE(studio, nullptr);
    EXPECT_EQ(adapter->InitializeStudioParameters(rules, made.host), S_OK);
    EXPECT_EQ(studio->IsNoSimplex(), 0);
    EXPECT_EQ(studio->GetParityMode(), 0);
    VyrQelStSpecsManager* specs = studio->GetSpecManager();
    ASSERT_NE(specs->GetDefaultSpec(), nullptr);
    EXPECT_TRUE(specs->GetDefaultSpec()->IsAKindOf("VyrQelStudioFrontQuadSpecObj"));
    ASSERT_NE(specs->GetDedicatedSpec(), nullptr);
    EXPECT_TRUE(specs->GetDedicatedSpec()->IsAKindOf("VyrQelStudioMappedFreeMinimalSpecObj"));
    // The dedicated spec holds its size under SizeValue, and it has to be the mesh size of the
    // rule. The start value of 0 shows whether it was written.
    double dedicatedSize = 0.0;
    EXPECT_EQ(specs->GetDedicatedSpec()->GetLocalSpecification("SizeValue", 1, &dedicatedSize), S_OK);
    EXPECT_EQ(dedicatedSize, 10.0);
    // The mode separates this case from quadrangles only, which also has a dedicated spec but
    // leaves the dedicated mode at 0.
    EXPECT_EQ(specs->GetDedicatedMode(), 1);
    VyrIQelCriteriaSet* set = studio->GetCriteriaSet();
    EXPECT_THAT(Limits(RecordOf(set, "Jacobian", "TR6")), Near({0.5, 0.5 * 1.1, -1.0, -1.0}));
    EXPECT_THAT(Limits(RecordOf(set, "Jacobian", "QD8")), Near({0.5, 0.5 * 1.1, -1.0, -1.0}));
    EXPECT_NE(studio->GetCriteriaSetForUser(), nullptr);
  }

  // Completion: a disc rule except for the minimal mode, never a dart rule outside the dominant
  // modes, and always the split of invalid elements.
  const std::pair<int, int> discs[] = {{2, 1}, {3, 0}};
  for (const auto& [shape, disc] : discs)
  {
    SCOPED_TRACE(shape);
    const VyrQelRulesSet_var rules =
        Read(QuadRules("<Parameter name=\"ElementShape\">" + std::to_string(shape) + "</Parameter>"));
    // The mesh rule alone decides on the completion here, since the set holds no feature rule, and
    // no studio has been set up for it.
    EXPECT_EQ(adapter->CompleteRulesSet(rules), S_OK);
    EXPECT_EQ(RulesOfType(rules, "VyrQelStDiscRule"), disc);
    EXPECT_EQ(RulesOfType(rules, "VyrQelStDartRule"), 0);
    EXPECT_EQ(RulesOfType(rules, "VyrQelStSplitRule"), 0);
    EXPECT_EQ(RulesOfType(rules, "VyrQelStSplitInvalidRule"), 1);
  }
  EXPECT_EQ(adapter->CompleteRulesSet(nullptr), E_INVALIDARG);

  {
    // A shape that cannot be read gives no studio set-up.
    TestStudio made;
    const VyrQelRulesSet_var bare = Read("<Rule type=\"VyrQelSurfaceQuadQualityRule\" active=\"1\"/>");
    // Both calls have to refuse before they need anything from the rules: an unreadable shape
    // fails plainly, a null set is an invalid argument.
    EXPECT_EQ(adapter->InitializeStudioParameters(bare, made.host), E_FAIL);
    EXPECT_EQ(adapter->InitializeStudioParameters(nullptr, made.host), E_INVALIDARG);
  }
  adapter->Release();
  host->Release();
  // The count is compared after the adapter and the host are released, since a reference left in
  // either would keep a studio alive and show up here.
  EXPECT_EQ(VyrQelStudioBase::GetNumberOfStudios(), studios);
}

TEST(SurfaceRulesAdapters, TriaStudioSetUpDerivesSizesAndCriteria)
{
  // Every studio set up here, with the work studio of its subset manager, is freed again.
  const int studios = VyrQelStudioBase::GetNumberOfStudios();
  auto* host = new VyrObject("VyrQelSurfTriaMesher_Memory");
  VyrIQelRulesMesherAdapter* adapter = AdapterOf(host);
  ASSERT_NE(adapter, nullptr);
  auto triaRules = [](const std::string& mesh, const std::string& quality, const std::string& topology) {
    return "<Rule type=\"VyrQelSurfaceTriaMeshRule\" active=\"1\">" + mesh +
           "</Rule><Rule type=\"VyrQelSurfaceTriaQualityRule\" active=\"1\">" + quality +
           "</Rule><Rule type=\"VyrQelSurfaceTriaTopologyRule\" active=\"1\">" + topology + "</Rule>";
  };
  // A simplification of 2 that is switched on. The third case gives the same value switched off,
  // to show that it then has no say in the minimum size.
  const std::string simplified = Parameter("GeometrySimplification", 2.0, " use=\"1\"");
  // The three minimums come about in three ways. Without a sag the simplification of 2 is taken.
  // With a sag the asked 8 is cut to 0.6 x 10 = 6. With neither, a tenth of 10 gives 1. The
  // maximum is twice the size, 20, unless a sag brings its own, 15.
  struct Case
  {
    const char* name;
    std::string mesh;
    std::string topology;
    double minimum;
    double maximum;
    double minimumReference;
    const char* spec;
  };
  // Without a sag the minimum is the simplification, else a tenth of the size; a sag's minimum is
  // kept under 0.6 of the size. The automatic technique takes the best of several meshes.
  const Case cases[] = {
      {"no sag", Parameter("MeshSize", 10.0), simplified, 2.0, 20.0, 9.5, "VyrQelStudioFrontTriaSpecObj"},
      {"a sag",
       Parameter("MeshSize", 10.0) + Parameter("AbsoluteSag", 1.0, " use=\"1\"") + Parameter("MinMeshSize", 8.0) +
           Parameter("MaxMeshSize", 15.0),
       simplified, 6.0, 15.0, 7.2, "VyrQelStudioFrontTriaSpecObj"},
      {"no sag and no simplification, automatic",
       Parameter("MeshSize", 10.0) + "<Parameter name=\"MeshingTechnique\">2</Parameter>",
       Parameter("GeometrySimplification", 2.0, " use=\"0\""), 1.0, 20.0, 9.5,
       "VyrQelStBestMeshSpecTriaObj"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The element order of 2 is needed for the last criterion below, the Jacobian of the six-node
    // triangle. The other values are the ones the limits are compared with.
    const VyrQelRulesSet_var rules = Read(triaRules("<Parameter name=\"ElementOrder\">2</Parameter>" + c.mesh,
                                                    Parameter("ShapeFactor", 0.4) + Parameter("AspectRatio", 3.0) +
                                                        Parameter("Jacobian", 0.3, " use=\"1\""),
                                                    c.topology),
                                          "VyrQelSurfTriaRule");
    TestStudio made;
    VyrIQelStudio* studio = made.studio;
    ASSERT_NE(studio, nullptr);
    EXPECT_EQ(adapter->InitializeStudioParameters(rules, made.host), S_OK);
    double size = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    studio->GetMeshSizes(size, minimum, maximum);
    EXPECT_EQ(size, 10.0);
    EXPECT_DOUBLE_EQ(minimum, c.minimum);
    EXPECT_DOUBLE_EQ(maximum, c.maximum);
    EXPECT_EQ(studio->IsSimplexOnly(), 1);
    VyrQelStSpecsManager* specs = studio->GetSpecManager();
    ASSERT_NE(specs->GetDefaultSpec(), nullptr);
    EXPECT_TRUE(specs->GetDefaultSpec()->IsAKindOf(c.spec));
    double specMinimum = 0.0;
    // The default spec has to carry the same minimum as the studio, because the sizes are held in
    // both places.
    EXPECT_EQ(specs->GetDefaultSpec()->GetLocalSpecification("MinSize", 1, &specMinimum), S_OK);
    EXPECT_DOUBLE_EQ(specMinimum, c.minimum);
    EXPECT_EQ(specs->GetStripOptimization(), 0);
    EXPECT_EQ(specs->GetResilientMode(), 1);

    VyrIQelCriteriaSet* set = studio->GetCriteriaSet();
    const VyrQelCriterionRecord* shortest = RecordOf(set, "MinLength", "TR3");
    // The reference length of the criterion is 0.95 x 10 = 9.5 without a sag, and 1.2 x 6 = 7.2
    // with one. It is stored twice, in the optional values 0 and 2.
    ASSERT_NE(shortest, nullptr);
    EXPECT_DOUBLE_EQ(shortest->FirstLimit, c.minimum);
    EXPECT_DOUBLE_EQ(shortest->Optional[0], c.minimumReference);
    EXPECT_DOUBLE_EQ(shortest->Optional[2], c.minimumReference);
    EXPECT_THAT(Limits(RecordOf(set, "MaxAngle", "TR3")), Near({135.0, 125.0, 63.0, -1.0}));
    // Both limits of the shape factor are equal, and so are those of the Jacobian below. The
    // quadrangle adapter instead puts the second limit of its Jacobian 10 percent above the first.
    EXPECT_THAT(Limits(RecordOf(set, "ShapeFactor", "TR3")), Near({0.4, 0.4, 0.9, -1.0}));
    EXPECT_THAT(Limits(RecordOf(set, "Jacobian", "TR6")), Near({0.3, 0.3, -1.0, -1.0}));
    EXPECT_NE(studio->GetCriteriaSetForGeometry(), nullptr);
    EXPECT_NE(studio->GetCriteriaSetForShape(), nullptr);
    // The triangle set-up makes sets for geometry and for shape but none for condensation. There
    // is no user set either, although a Jacobian was asked, as it went into the optimisation set.
    EXPECT_EQ(studio->GetCriteriaSetForCondense(), nullptr);
    EXPECT_EQ(studio->GetCriteriaSetForUser(), nullptr);

    // The completion runs on the set that has just been used for the set-up, which shows that the
    // one does not stand in the way of the other.
    EXPECT_EQ(adapter->CompleteRulesSet(rules), S_OK);
    EXPECT_EQ(RulesOfType(rules, "VyrQelStDiscRule"), 1);
    EXPECT_EQ(RulesOfType(rules, "VyrQelStSplitSurfaceLayersRule"), 0);
  }
  adapter->Release();
  host->Release();
  EXPECT_EQ(VyrQelStudioBase::GetNumberOfStudios(), studios);
}

namespace
{
// A surface mesher feature of the host's own, which sets its studio up from its parameter record.
class RecordMesher : public VyrQelSurfaceMesherADP
{
public:
  // The pointer is stored without a reference of its own. The test therefore sets it back to null
  // before it releases the mesher, and the studio stays in the care of TestStudio.
  void Attach(VyrIQelStudio* studio) { _studio = studio; }
};

double LocalValue(VyrIQelStSpec* spec, const char* name)
{
  // A missing spec and a failed read both give -1, so the 0.0 expected in some cases below means a
  // value that was really read as 0.
  double value = -1.0;
  return spec && SUCCEEDED(spec->GetLocalSpecification(name, 1, &value)) ? value : -1.0;
}
}  // namespace

TEST(SurfaceMesherParameters, TheStudioIsSetUpFromTheRecordForEachShape)
{
  const int studios = VyrQelStudioBase::GetNumberOfStudios();
  // The shapes are numbered 1 for triangles, 2 for quadrangle-dominant and 3 for quadrangles only.
  // A dedicated method adds a second spec and leaves the default one as the shape wants it. Method
  // 3 is known to no spec and has to fail the whole set-up.
  struct Case
  {
    const char* name;
    int shape;
    bool sag;
    int dedicated;  // the dedicated method asked for, 0 for none
    HRESULT expected;
    const char* defaultKind;
    double defaultMinSize;
    const char* dedicatedKind;
  };
  const Case cases[] = {
      {"triangles with a sag", 1, true, 0, S_OK, "VyrQelStudioFrontTriaSpecObj", 2.0, nullptr},
      {"triangles without sag", 1, false, 0, S_OK, "VyrQelStudioFrontTriaSpecObj", 0.0, nullptr},
      {"quadrangle-dominant", 2, true, 0, S_OK, "VyrQelStudioFrontQuadSpecObj", 0.0, nullptr},
      {"quadrangles only", 3, false, 0, S_OK, "VyrQelStudioFrontQuadOnlySpecObj", 0.0, nullptr},
      {"the mapped method", 2, false, 1, S_OK, "VyrQelStudioFrontQuadSpecObj", 0.0, "VyrQelStudioMappedFreeSpecObj"},
      {"the minimal mapped method", 2, false, 2, S_OK, "VyrQelStudioFrontQuadSpecObj", 0.0,
       "VyrQelStudioMappedFreeMinimalSpecObj"},
      {"a method of no spec", 2, false, 3, E_FAIL, nullptr, 0.0, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    TestStudio made;
    VyrIQelStudio* studio = made.studio;
    ASSERT_NE(studio, nullptr);
    VyrQelStMesherParameters record;
    // Initialize gives each field of the record a value first. Only the fields that the cases
    // depend on are set after it, so it must not be called later.
    record.Initialize();
    record.ElementShape = c.shape;
    record.ElementOrder = 2;
    record.MeshSize = 10.0;
    // The two minimums differ on purpose. The 1.5 goes to the studio, while the 2.0 meant for sags
    // goes to the default spec, and only for triangles with a sag.
    record.MinSize = 1.5;
    record.AbsoluteSag = c.sag;
    record.AbsoluteSagValue = 0.5;
    record.MinSizeForSagsValue = 2.0;
    record.DedicatedMethod = c.dedicated != 0;
    record.DedicatedMethodValue = c.dedicated;

    auto* mesher = new RecordMesher();
    mesher->Attach(studio);
    EXPECT_EQ(mesher->InitializeStudioParameters(record), c.expected);
    mesher->Attach(nullptr);
    mesher->Release();
    VyrQelStSpecsManager* specs = studio->GetSpecManager();
    ASSERT_NE(specs, nullptr);
    // The element order and the dedicated mode are checked before the failing case leaves the
    // loop: they are already in place when the unknown method is refused, but no dedicated spec
    // is.
    EXPECT_EQ(studio->GetElementOrder(), 2);
    EXPECT_EQ(specs->GetDedicatedMode(), c.dedicated != 0 ? 1 : 0);
    if (FAILED(c.expected))
    {
      EXPECT_EQ(specs->GetDedicatedSpec(), nullptr);
      continue;
    }

    VyrIQelStSpec* standard = specs->GetDefaultSpec();
    ASSERT_NE(standard, nullptr);
    EXPECT_TRUE(standard->IsAKindOf(c.defaultKind));
    EXPECT_EQ(LocalValue(standard, "MeshSize"), 10.0);
    EXPECT_EQ(LocalValue(standard, "MinSize"), c.defaultMinSize);
    EXPECT_EQ(studio->GetMeshSize(), 10.0);
    EXPECT_EQ(studio->GetMinMeshSize(1), 1.5);
    VyrIQelStSpec* dedicated = specs->GetDedicatedSpec();
    if (c.dedicatedKind)
    {
      ASSERT_NE(dedicated, nullptr);
      EXPECT_TRUE(dedicated->IsAKindOf(c.dedicatedKind));
      EXPECT_EQ(LocalValue(dedicated, "SizeValue"), 10.0);
    }
    else
      EXPECT_EQ(dedicated, nullptr);
    // The 1D smoothing is off for the quadrangle-dominant shape alone, the strip optimisation for
    // triangles alone.
    EXPECT_EQ(studio->GetSmooth1DMode(), c.shape == 2 ? 0 : 1);
    EXPECT_EQ(specs->GetStripOptimization(), c.shape == 1 ? 0 : 1);

    VyrIQelCriteriaSet* set = studio->GetCriteriaSet();
    ASSERT_NE(set, nullptr);
    ASSERT_NE(studio->GetCriteriaSetForShape(), nullptr);
    ASSERT_NE(studio->GetCriteriaSetForCondense(), nullptr);
    // The condensation set holds one criterion, the minimal height, for all shapes.
    EXPECT_EQ(studio->GetCriteriaSetForCondense()->GetNumberOfCriteria(), 1);
    EXPECT_TRUE(studio->GetCriteriaSetForCondense()->HasCriterion("MinHeight"));
    if (c.shape == 1)
    {
      // The triangle set is the file's as it stands, with a set for geometry derived from it.
      EXPECT_NE(studio->GetCriteriaSetForGeometry(), nullptr);
      continue;
    }
    // The quadrangle set gets its bounds, and the sizes around the mesh size as its references.
    EXPECT_EQ(studio->GetCriteriaSetForGeometry(), nullptr);
    // Takes the two limits and the target of a record, or an empty vector when the record is
    // missing, so that the comparison fails and nothing is dereferenced. The values expected below
    // are the default bounds, which the adapter tests above scale.
    auto first = [](const VyrQelCriterionRecord* record) {
      return record ? std::vector<double>{record->FirstLimit, record->SecondLimit, record->Optional[2]}
                    : std::vector<double>{};
    };
    EXPECT_THAT(first(RecordOf(set, "WarpAngle", "QD4")), Near({15.0, 14.0, 1.0}));
    EXPECT_THAT(first(RecordOf(set, "MinAngle", "TR3")), Near({19.0, 20.0, 57.0}));
    EXPECT_THAT(first(RecordOf(set, "MinAngle", "QD4")), Near({45.0, 55.0, 85.0}));
    EXPECT_THAT(first(RecordOf(set, "MaxAngle", "TR3")), Near({135.0, 125.0, 63.0}));
    EXPECT_THAT(first(RecordOf(set, "MaxAngle", "QD4")), Near({135.0, 125.0, 95.0}));
    // The bounds of the heights and lengths follow the studio's sizes, given after them.
    for (const char* type : {"TR3", "QD4"})
    {
      const VyrQelCriterionRecord* height = RecordOf(set, "MinHeight", type);
      const VyrQelCriterionRecord* length = RecordOf(set, "MaxLength", type);
      ASSERT_TRUE(height && length);
      // With the mesh size of 10 the targets are 9.5 for the height and 10.5 for the length, the
      // same for both element types.
      EXPECT_DOUBLE_EQ(height->Optional[2], 10.0 * 0.95);
      EXPECT_DOUBLE_EQ(length->Optional[2], 10.0 * 1.05);
    }
  }
  EXPECT_EQ(VyrQelStudioBase::GetNumberOfStudios(), studios);
}

TEST(SurfaceRulesAdapters, TheSurfaceStudioOfEachShapeHoldsOnlyItsElements)
{
  // Quadrangles only marks the studio itself, not only the faces its default spec meshes: the
  // remeshing of patches and the clean-up of invalid meshes read the mark there.
  const int studios = VyrQelStudioBase::GetNumberOfStudios();
  // The two marks exclude each other: triangles set the first, quadrangles only the second, and
  // the mixed shape leaves both at 0.
  struct Case
  {
    int shape;
    const char* spec;
    int simplexOnly;
    int noSimplex;
  };
  const Case cases[] = {
      {1, "VyrQelStudioFrontTriaSpecObj", 1, 0},
      {2, "VyrQelStudioFrontQuadSpecObj", 0, 0},
      {3, "VyrQelStudioFrontQuadOnlySpecObj", 0, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.shape);
    TestStudio made;
    VyrIQelStudio* studio = made.studio;
    ASSERT_NE(studio, nullptr);
    // The adapter belongs to the same host object as the studio here, unlike in the adapter tests
    // above, where the adapter has a host of its own. It is the generic one, and to it shape 3
    // means quadrangles only, while the quadrangle adapter means that by 2.
    VyrIQelRulesMesherAdapter* adapter = AdapterOf(made.host);
    ASSERT_NE(adapter, nullptr);
    const VyrQelRulesSet_var rules = Read(QuadRules("<Parameter name=\"ElementShape\">" + std::to_string(c.shape) +
                                                    "</Parameter>" + Parameter("MeshSize", 10.0)));
    // The result is kept for the message only. The case is judged by what the studio and its specs
    // hold afterwards.
    const HRESULT result = adapter->InitializeStudioParameters(rules, made.host);
    VyrQelStSpecsManager* specs = studio->GetSpecManager();
    ASSERT_NE(specs, nullptr);
    ASSERT_NE(specs->GetDefaultSpec(), nullptr) << result;
    EXPECT_TRUE(specs->GetDefaultSpec()->IsAKindOf(c.spec));
    EXPECT_EQ(studio->IsSimplexOnly(), c.simplexOnly);
    EXPECT_EQ(studio->IsNoSimplex(), c.noSimplex);
    // The reference is given back inside the loop, before TestStudio releases the host object.
    adapter->Release();
  }
  EXPECT_EQ(VyrQelStudioBase::GetNumberOfStudios(), studios);
}

namespace
{
// The host object that a part's "Rules" link names: it knows the file of the rule set.
class RulesFile : public VyrIQelRulesAccess
{
public:
  // The path and the answer are set apart, so a case can give a good file name together with a
  // failing result. GetFileName writes the path in either case, and the build then has to stop on
  // the result alone.
  explicit RulesFile(std::string path, HRESULT answer = S_OK) : _path(std::move(path)), _answer(answer) {}
  HRESULT QueryInterface(const IID& iid, void** out) override
  {
    if (iid == IID_VyrIQelRulesAccess)
    {
      // The caller releases what it was given, so the reference is added before the pointer is
      // handed out. All other interfaces are left to the base class.
      AddRef();
      *out = static_cast<VyrIQelRulesAccess*>(this);
      return S_OK;
    }
    return VyrBaseUnknown::QueryInterface(iid, out);
  }
  HRESULT GetFileName(VyrUnicodeString& path) const override
  {
    path = _path.c_str();
    return _answer;
  }

private:
  std::string _path;
  HRESULT _answer;
};

// A host object that is no rules access.
class NotRules : public VyrBaseUnknown
{
};
}  // namespace

// A part without a rules text reads its rule set from the file its "Rules" link names; a link to
// anything else, a name that cannot be given or a file that cannot be read fail the build.
TEST(RulesMesher, APartWithoutRulesTextReadsTheFileItsRulesLinkNames)
{
  const std::string file = testing::TempDir() + "rules-mesher-link.xml";
  {
    // The inner block closes the stream, so the whole text is on disk before the first case reads
    // the file.
    std::ofstream out(file);
    out << "<RulesSet type=\"VyrQelSurfQuadRule\">" << QuadRules(Parameter("MeshSize", 7.0)) << "</RulesSet>";
  }
  // The targets are made once, before the loop, and each is used by a single case. The part's link
  // holds the object after the test gives up its own reference, so the pointer must not be used
  // once that part is released.
  struct Case
  {
    const char* name;
    VyrBaseUnknown* target;  // one reference, handed to the part's link
    HRESULT expected;
  };
  const Case cases[] = {
      {"the file", new RulesFile(file), S_OK},
      {"a file that does not exist", new RulesFile(file + ".missing"), E_FAIL},
      {"a name that cannot be given", new RulesFile(file, E_INVALIDARG), E_INVALIDARG},
      {"a link to no rules access", new NotRules(), E_FAIL},
  };
  VyrIQelMeshManager* manager = nullptr;
  VyrQelMeshManagerServices::CreateManager(manager);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrIQelMeshPart* part = nullptr;
    manager->CreateMeshPart("linked", "2D", nullptr, part);
    ASSERT_NE(part, nullptr);
    VyrIQelMeshPartPrivate* privatePart = nullptr;
    ASSERT_EQ(part->QueryInterface(IID_VyrIQelMeshPartPrivate, reinterpret_cast<void**>(&privatePart)), S_OK);
    EXPECT_EQ(privatePart->AddLink("Mesh", "Rules", c.target), S_OK);
    // The private interface is needed just to add the link and is released straight away; the
    // mesher works on the part itself.
    privatePart->Release();
    c.target->Release();

    auto* mesher = new TestRulesMesher();
    EXPECT_EQ(mesher->BuildRulesSet(part), c.expected);
    VyrQelRulesSet* rules = mesher->GetRulesSet();
    if (c.expected == S_OK)
    {
      ASSERT_NE(rules, nullptr);
      VyrIQelRule* mesh = RuleOf(rules, "VyrQelSurfaceQuadMeshRule");
      ASSERT_NE(mesh, nullptr);
      // The size of 7 is the one in the file, which proves that the set was read from there and
      // not filled with defaults.
      double size = 0.0;
      EXPECT_EQ(mesh->GetParameter("MeshSize", 1, &size), S_OK);
      EXPECT_DOUBLE_EQ(size, 7.0);
    }
    mesher->Release();
    part->Release();
  }
  manager->Release();
  std::remove(file.c_str());
}

// Once the parameters change, the rebuilt rule set goes to the studio, when the mesher has one.
TEST(RulesMesher, UpdatedParametersHandTheNewRuleSetToTheStudio)
{
  const int studios = VyrQelStudioBase::GetNumberOfStudios();
  {
    TestStudio made;
    ASSERT_NE(made.studio, nullptr);
    const std::string text =
        std::string("<RulesSet type=\"VyrQelSurfQuadRule\">") + QuadRules(Parameter("MeshSize", 7.0)) + "</RulesSet>";
    ASSERT_EQ(made.part->SetParameter("Mesh", "SurfaceMeshRule", VyrUnicodeString(text.c_str())), S_OK);
    auto* mesher = new TestRulesMesher();
    // The mesher learns its part here. UpdateParameters takes no argument and reads the rules text
    // through that part, so Init has to come first.
    mesher->Init(made.part);
    // Without a studio the rule set is rebuilt and kept.
    EXPECT_EQ(mesher->UpdateParameters(), S_OK);
    VyrQelRulesSet* first = mesher->GetRulesSet();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(RuleOf(first, "VyrQelSurfaceQuadMeshRule"), nullptr);

    mesher->Attach(made.studio);
    EXPECT_EQ(mesher->UpdateParameters(), S_OK);
    ASSERT_NE(mesher->GetRulesSet(), nullptr);
    // The pointers themselves are compared: the studio has to hold the very set the mesher rebuilt
    // in this second update.
    EXPECT_EQ(made.studio->GetRulesSet(), mesher->GetRulesSet());
    // Remove comes before the release and while TestStudio still lives, so the part and the studio
    // are both there when the mesher lets go of them.
    mesher->Remove();
    mesher->Release();
  }
  EXPECT_EQ(VyrQelStudioBase::GetNumberOfStudios(), studios);
}

// The surface mesher rule of a triangle template sets up the studio for its shape: the default spec
// that meshes it, the 1D smoothing and strip optimisation, and the criteria sets it names.
TEST(RulesMesher, TheSurfaceMesherRuleSetsUpTheStudioForItsShape)
{
  const int studios = VyrQelStudioBase::GetNumberOfStudios();
  // The Optimization set has two criteria so that the test can tell later that the condensation
  // set keeps the minimal height and leaves out the angle. The second set is there for the rule to
  // name when it splits quadrangles.
  const std::string criteria =
      "<CriteriaSet name=\"Optimization\"><Criterion name=\"MinHeight\"><Limits error=\"1e-06\" "
      "warning=\"0.0001\"/></Criterion><Criterion name=\"MinAngle\"><Limits element=\"TR3\" error=\"15\" "
      "warning=\"20\" ideal=\"60\"/></Criterion></CriteriaSet>"
      "<CriteriaSet name=\"SplitQuadrangle\"><Criterion name=\"WarpAngle\"><Limits element=\"QD4\" "
      "error=\"20\" warning=\"15\" ideal=\"0\"/></Criterion></CriteriaSet>";
  // The shapes are given by name here, not by number. The last case repeats the one before it but
  // names a criteria set that is not in the text, so the difference between the two shows how far
  // a failing set-up gets.
  struct Case
  {
    const char* shape;
    const char* split;  // the criteria set the rule names for splitting quadrangles
    HRESULT expected;
    const char* spec;
    int smooth1D;
    int strips;
  };
  const Case cases[] = {
      {"Trias", "SplitQuadrangle", S_OK, "VyrQelStudioFrontTriaSpecObj", 1, 0},
      {"QuadsDominant", "SplitQuadrangle", S_OK, "VyrQelStudioFrontQuadSpecObj", 0, 1},
      {"QuadsOnly", "SplitQuadrangle", S_OK, "VyrQelStudioFrontQuadOnlySpecObj", 1, 1},
      {"QuadsOnly", "Missing", E_FAIL, "VyrQelStudioFrontQuadOnlySpecObj", 1, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.shape) + " " + c.split);
    TestStudio made;
    VyrIQelStudio* studio = made.studio;
    ASSERT_NE(studio, nullptr);
    const VyrQelRulesSet_var rules =
        Read(criteria + "<Rule type=\"VyrQelSurfaceMesherRule\" active=\"1\"><Parameter name=\"ElementShape\">" +
                 c.shape + "</Parameter>" + Parameter("MeshSizeValue", 8.0) + Parameter("MinMeshSizeValue", 2.0) +
                 Parameter("MaxMeshSizeValue", 20.0) + "<Parameter name=\"OptimizationCriteriaSet\">"
                 "Optimization</Parameter><Parameter name=\"SplitQuadrangleCriteriaSet\">" + c.split +
                 "</Parameter></Rule>",
             "VyrQelSurfTriaRule");
    // The smoothing starts at 0, so the 1 expected for triangles and quadrangles only has to come
    // from the set-up.
    studio->SetSmooth1DMode(0);
    EXPECT_EQ(VyrQelExtIRulesMesher::InitializeStudioParameters(rules, studio), c.expected);

    double size = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    // The sizes, the spec and the modes are checked for the failing case too: they are in place
    // before the missing criteria set stops the set-up.
    studio->GetMeshSizes(size, minimum, maximum);
    EXPECT_DOUBLE_EQ(size, 8.0);
    EXPECT_DOUBLE_EQ(minimum, 2.0);
    EXPECT_DOUBLE_EQ(maximum, 20.0);
    VyrQelStSpecsManager* specs = studio->GetSpecManager();
    ASSERT_NE(specs, nullptr);
    VyrIQelStSpec* spec = specs->GetDefaultSpec();
    ASSERT_NE(spec, nullptr);
    EXPECT_TRUE(spec->IsAKindOf(c.spec));
    double specSize = 0.0;
    spec->GetLocalSpecification(VyrUnicodeString("MeshSize"), 1, &specSize);
    EXPECT_DOUBLE_EQ(specSize, 8.0);
    // Only the triangle spec is asked for its minimum size, which has to be the 2 of the rule.
    if (std::string(c.shape) == "Trias")
    {
      double specMinimum = 0.0;
      spec->GetLocalSpecification(VyrUnicodeString("MinSize"), 1, &specMinimum);
      EXPECT_DOUBLE_EQ(specMinimum, 2.0);
    }
    EXPECT_EQ(studio->GetSmooth1DMode(), c.smooth1D);
    EXPECT_EQ(specs->GetStripOptimization(), c.strips);

    // GetImplementation adds a reference that is given back at the end of the loop. Without that
    // release the studio would outlive TestStudio and the final count would differ.
    VyrQelStudioBase* base = studio->GetImplementation();
    ASSERT_NE(base, nullptr);
    ASSERT_NE(studio->GetCriteriaSet(), nullptr);
    EXPECT_TRUE(studio->GetCriteriaSet()->HasCriterion("MinAngle"));
    // The condensation judges by the minimal height alone.
    VyrIQelCriteriaSet* condense = base->GetCriteriaSetForCondense();
    ASSERT_NE(condense, nullptr);
    EXPECT_TRUE(condense->HasCriterion("MinHeight"));
    EXPECT_FALSE(condense->HasCriterion("MinAngle"));
    // The set for shapes is what the failing case goes without. The optimisation and condensation
    // sets above exist in each case.
    EXPECT_EQ(base->GetCriteriaSetForShape() != nullptr, c.expected == S_OK);
    base->Release();
  }
  EXPECT_EQ(VyrQelStudioBase::GetNumberOfStudios(), studios);
}

// Each surface rule names the component of the mesher whose parameters it holds, and starts from
// the host's settings only when it is given a repository.
TEST(SurfaceRules, EachRuleNamesItsComponentAndNeedsARepositoryForItsSettings)
{
  struct Case
  {
    const char* lateType;
    const char* component;
  };
  const Case cases[] = {
      {"VyrQelSurfaceQuadMeshRule", "Mesh"},          {"VyrQelSurfaceQuadQualityRule", "Quality"},
      {"VyrQelSurfaceTriaMeshRule", "Mesh"},          {"VyrQelSurfaceTriaQualityRule", "Quality"},
      {"VyrQelSurfaceTriaTopologyRule", "Topology"},  {"VyrQelSurfaceQuadTopologyRule", "Topology"},
  };
  VyrSysPreferenceRepository* settings = VyrSysPreferenceRepository::Create("VyrQelSurfaceRulesTestSettings");
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.lateType);
    // Each rule is made by its late type, without a set around it, since neither the component nor
    // the settings depend on other rules.
    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrInstantiate(c.lateType, rule), S_OK);
    VyrUnicodeString component;
    EXPECT_EQ(rule->GetComponent(component), S_OK);
    EXPECT_EQ(component, c.component);
    EXPECT_EQ(rule->InitializeFromSetting(nullptr), E_INVALIDARG);
    // The test puts nothing into the repository; the call has to succeed all the same.
    EXPECT_EQ(rule->InitializeFromSetting(settings), S_OK);
    rule->Release();
  }
}

namespace
{
// The mapped-meshing rules that a rules mesher without parameter access adds for a mesher rule of
// that shape, sizes and switches, each switch read once per process: run in a child process, it
// exits 0 when the set holds what the switches ask for.
struct MappedMeshingCase
{
  const char* name;
  const char* switchName;  // set before the first call, or null
  bool withMesherRule;
  int shape;
  HRESULT result;
  // When this is false, only the number of rules is compared with the one before the call, and the
  // two flags after it are not looked at.
  bool rulesAdded;
  bool filletRules;
  bool rectangleRules;
};

int CountOf(VyrQelRulesSet* rules, const char* type)
{
  VyrQelList<VyrIQelRule> found;
  VyrQelRuleFilter filter;
  filter.Type = type;
  rules->GetRules(found, filter);
  return found.Size();
}

std::vector<double> RangeOf(VyrIQelRule* rule)
{
  // Gives the selected shape followed by the range of its first parameter, three values in all, or
  // nothing when the rule or its selection is missing. Comparing the whole vector with the
  // expected one covers the shape and both ends in one step.
  VyrQelFeatureSelection* selection = nullptr;
  if (!rule || FAILED(rule->GetSelection(selection)) || !selection)
    return {};
  unsigned char flags[2] = {0, 0};
  double range[2] = {0.0, 0.0};
  selection->GetParameterRange(0, flags, range);
  return {double(selection->GetType()), range[0], range[1]};
}

// Runs in a child process, where failed expectations would not reach the parent, so each check has
// an exit code of its own: 10 and 11 for the set-up and the call, 12 for unwanted rules, 13 and 14
// for holes, 15 and 16 for fillets, 17 and 18 for rectangles.
int AddMappedMeshingRules(const MappedMeshingCase& c)
{
  // The switch has to be in the environment before the first call into the mesher, because its
  // value is kept from the first read on.
  if (c.switchName)
    setenv(c.switchName, "1", 1);
  const double size = 2.0;
  const double minimum = 0.8;
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  if (c.withMesherRule)
  {
    VyrIQelRule* mesherRule = nullptr;
    if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelSurfaceMesherRule", mesherRule)))
      return 10;
    if (FAILED(mesherRule->SetParameter("ElementShape", 1, &c.shape)))
      return 10;
    mesherRule->SetParameter("MeshSizeValue", 1, &size);
    mesherRule->SetParameter("MinMeshSizeValue", 1, &minimum);
    mesherRule->SetActivity(1);
    rules->AddRule(mesherRule);
    mesherRule->Release();
  }
  // Counted with the mesher rule already in the set, so that an unchanged number means that no
  // default was added.
  const int before = rules->GetNumberOfRules();
  auto* mesher = new TestRulesMesher();
  mesher->Use(rules);
  const HRESULT result = mesher->AddDefaultRulesForMappedMeshing();
  mesher->Release();
  if (result != c.result)
    return 11;
  if (!c.rulesAdded)
    return rules->GetNumberOfRules() == before ? 0 : 12;

  // Small 3D holes get four elements around, larger ones six; the ranges meet at 0.7 sizes. The
  // sort of the set decides their order.
  VyrQelList<VyrIQelRule> holes;
  VyrQelRuleFilter holeFilter;
  holeFilter.Type = "VyrQelStMesh3DHoleRule_Volatile";
  rules->GetRules(holes, holeFilter);
  if (holes.Size() != 2 || CountOf(rules, "VyrQelTopRuleRecognize3DHole_Volatile") != 1)
    return 13;
  int elementsOfBoth = 0;
  for (VyrIQelRule* hole : holes)
  {
    int elements = 0;
    hole->GetParameter("NbMinElements", 1, &elements);
    // With the size 2 the ranges are 0 to 1.4 for four elements and 1.4 to 1e20, in effect without
    // end, for six. Any other number of elements leaves the expected vector empty, which no real
    // range can equal.
    const std::vector<double> expected =
        elements == 4   ? std::vector<double>{VyrQelShape3DHole, 0.0, 0.7 * size}
        : elements == 6 ? std::vector<double>{VyrQelShape3DHole, 0.7 * size, 1e20}
                        : std::vector<double>{};
    if (RangeOf(hole) != expected)
      return 14;
    elementsOfBoth += elements;
  }
  // The loop has let through only 4 and 6, so two rules add up to 10 only when there is one of
  // each: two alike would give 8 or 12.
  if (elementsOfBoth != 10)  // one rule of each
    return 14;

  const int fillets = CountOf(rules, "VyrQelStFilletRule_Volatile");
  if (fillets != (c.filletRules ? 1 : 0) || CountOf(rules, "VyrQelTopRuleRecognizeFillet") != fillets)
    return 15;
  if (c.filletRules)
  {
    // With the size 2 and the minimum 0.8 the range is max(1, 1.6) = 1.6 to max(3, 2.4) = 3. The
    // lower end thus comes from the minimum and the upper one from the size, so both parts of the
    // formula are put to use.
    VyrIQelRule* fillet = RuleOf(rules, "VyrQelStFilletRule_Volatile");
    int layers = 0;
    fillet->GetParameter("NbMinLayers", 1, &layers);
    // [max(size / 2, 2 minimum), max(1.5 size, 3 minimum)]
    if (RangeOf(fillet) != std::vector<double>{VyrQelShapeFillet, 1.6, 3.0} || layers != 2 ||
        fillet->GetActivity() != 1)
      return 16;
  }

  const int rectangles = CountOf(rules, "VyrQelStAutoMapRule");
  if (rectangles != (c.rectangleRules ? 1 : 0) ||
      CountOf(rules, "VyrQelTopRuleRecognizeRectangle") != rectangles)
    return 17;
  if (c.rectangleRules)
  {
    // Rectangles are taken at any size with at least one row, and their recognition allows no
    // deviation. The start value of -1 shows that the 0 was really read.
    VyrIQelRule* autoMap = RuleOf(rules, "VyrQelStAutoMapRule");
    VyrIQelRule* rectangle = RuleOf(rules, "VyrQelTopRuleRecognizeRectangle");
    int rows = 0;
    autoMap->GetParameter("NbMinLayers", 1, &rows);
    double deviation = -1.0;
    rectangle->GetParameter("MaxDeviation", 1, &deviation);
    if (RangeOf(autoMap) != std::vector<double>{VyrQelShapeRectangle, 0.0, 1e20} || rows != 1 ||
        deviation != 0.0)
      return 18;
  }
  return 0;
}
}  // namespace

TEST(RulesMesherDeathTest, MappedMeshingRulesFollowTheShapeAndTheirSwitches)
{
  // A process of its own for each case: no earlier test has read the switches there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const MappedMeshingCase cases[] = {
      {"triangles", nullptr, true, 1, S_OK, true, false, true},
      {"quadrangles are not mapped", nullptr, true, 2, S_OK, false, false, false},
      {"no mesher rule", nullptr, false, 1, S_OK, false, false, false},
      {"fillets switched on", "VyrQelAutoFilletRule", true, 1, S_OK, true, true, true},
      {"rectangles skipped", "VyrQelAutoMapSkipRectangle", true, 1, S_OK, true, false, false},
      {"quadrangles forced", "VyrQelForceAutoMap", true, 2, S_OK, true, false, true},
      {"skipped", "VyrQelSkipAutoMap", true, 1, S_FALSE, false, false, false},
  };
  // In the threadsafe style GoogleTest starts the program anew for each child and runs it up to
  // this statement, so the setenv of one case cannot reach the next. The switches change the
  // outcome in three ways: they add a kind of rule, leave one out, or skip the whole step with
  // S_FALSE.
  for (const MappedMeshingCase& c : cases)
    EXPECT_EXIT(std::exit(AddMappedMeshingRules(c)), testing::ExitedWithCode(0), "") << c.name;
}

namespace
{
// The feature defaults that a quadrangle-dominant rules mesher without parameter access adds under
// one switch, in a child process (switches are read once per process): 0 when the set holds them.
struct FeatureDefaultsCase
{
  const char* name;
  const char* switchName;
  bool withMesherRule;
  int filletPairs;
  bool removalRule;
};

// Works like AddMappedMeshingRules, with exit codes that tell which group of defaults is wrong: 13
// for beads and flanges, 14 and 15 for fillets, 16 and 17 for the removal rule.
int AddFeatureDefaults(const FeatureDefaultsCase& c)
{
  if (c.switchName)
    setenv(c.switchName, "1", 1);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet());
  if (c.withMesherRule)
  {
    VyrIQelRule* mesherRule = nullptr;
    if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelSurfaceMesherRule", mesherRule)))
      return 10;
    const int shape = 2;
    const double size = 1.0;
    const double minimum = 0.5;
    mesherRule->SetParameter("ElementShape", 1, &shape);
    mesherRule->SetParameter("MeshSizeValue", 1, &size);
    mesherRule->SetParameter("MinMeshSizeValue", 1, &minimum);
    mesherRule->SetActivity(1);
    rules->AddRule(mesherRule);
    mesherRule->Release();
  }
  auto* mesher = new TestRulesMesher();
  mesher->Use(rules);
  const HRESULT result = mesher->AddDefaultRules();
  mesher->Release();
  if (result != S_OK)
    return 11;
  // Without a mesher rule there is no shape or size to derive defaults from. The call still
  // succeeds, and the set has to stay empty.
  if (!c.withMesherRule)
    return rules->GetNumberOfRules() == 0 ? 0 : 12;
  // This holds for each switch in the table, so disabling the fillets may not take the bead and
  // flange defaults with it.
  if (CountOf(rules, "VyrQelStBeadRule_Default") != 1 ||
      CountOf(rules, "VyrQelStMeshFlangesRule_Default") != 40)
    return 13;
  if (CountOf(rules, "VyrQelStFilletRule_Default") != c.filletPairs ||
      CountOf(rules, "VyrQelTopRuleRecognizeFillet") != c.filletPairs)
    return 14;
  if (c.filletPairs)
  {
    // n = 2 to 11 layers over [size √(n(n−1)), size √(n(n+1))]
    VyrQelList<VyrIQelRule> fillets;
    VyrQelRuleFilter filter;
    filter.Type = "VyrQelStFilletRule_Default";
    rules->GetRules(fillets, filter);
    // The ranges follow each other without a gap: for n = 2 it is √2 to √6, or 1.41 to 2.45, and n
    // = 3 starts at √6. The rules have to come in rising order, as n is counted along with them.
    // Ten pairs end at n = 11.
    int n = 2;
    for (VyrIQelRule* fillet : fillets)
    {
      int layers = 0;
      fillet->GetParameter("NbLayers", 1, &layers);
      const std::vector<double> range = RangeOf(fillet);
      if (layers != n || range.size() != 3 || range[0] != double(VyrQelShapeFillet) ||
          std::abs(range[1] - std::sqrt(n * (n - 1.0))) > 1e-12 ||
          std::abs(range[2] - std::sqrt(n * (n + 1.0))) > 1e-12)
        return 15;
      ++n;
    }
  }
  VyrIQelRule* removal = RuleOf(rules, "VyrQelTopSuppressFilletRule");
  if ((removal != nullptr) != c.removalRule)
    return 16;
  // The removal rule is added switched off, and its width goes up to 5 x 1 = 5.
  if (removal && (removal->GetActivity() != 0 ||
                  RangeOf(removal) != std::vector<double>{VyrQelShapeFilletToRemove, 0.0, 5.0}))
    return 17;
  return 0;
}
}  // namespace

TEST(RulesMesherDeathTest, FeatureDefaultsFollowTheirSwitches)
{
  // A process of its own for each case: no earlier test has read the switches there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const FeatureDefaultsCase cases[] = {
      {"every default", nullptr, true, 10, false},
      {"no default fillets", "VyrQelDisabledFilletsDefaultRules", true, 0, false},
      {"with the fillet removal", "VyrQelAddRemoveFilletRule", true, 10, true},
      {"no mesher rule", nullptr, false, 0, false},
  };
  for (const FeatureDefaultsCase& c : cases)
    EXPECT_EXIT(std::exit(AddFeatureDefaults(c)), testing::ExitedWithCode(0), "") << c.name;
}

// The adapters add one recognition rule for each feature kind that the mesh rules of the set mesh;
// the fillet recognition takes the curvature angle of the mesher as its deviation.
TEST(SurfaceRulesAdapters, RecognitionRulesFollowTheShapesOfTheMeshRules)
{
  auto* host = new VyrObject("VyrQelSurfQuadMesher_Memory");
  VyrIQelRulesMesherAdapter* adapter = AdapterOf(host);
  ASSERT_NE(adapter, nullptr);
  // Triangles: no disc or dart rule of the adapter's own, so only the given shapes count.
  const std::string minimal = "<Parameter name=\"ElementShape\">3</Parameter>";
  // Completes a quadrangle set that holds one rule for each given shape, and returns it. The
  // topology rule of that set carries the curvature angle that the fillet recognition is to take
  // over.
  auto complete = [&](const std::vector<int>& shapes, double curvature) {
    const VyrQelRulesSet_var rules = Read(QuadRules(minimal, "", Parameter("CurvatureAngle", curvature)));
    for (const int shape : shapes)
    {
      // All the rules have the same late type, that of the flange default, so only the shape of
      // their selections can decide which recognitions are added.
      VyrIQelRule* rule = MakeRule("VyrQelStMeshFlangesRule_Default", shape);
      rules->AddRule(rule);
      rule->Release();
    }
    EXPECT_EQ(adapter->CompleteRulesSet(rules), S_OK);
    return rules;
  };
  // Two hole rules need a single recognition, and a shape that no rule meshes gets none.
  const VyrQelRulesSet_var holesAndBeads = complete({VyrQelShapeHole, VyrQelShapeBead, VyrQelShapeHole}, 0.2);
  EXPECT_EQ(RulesOfType(holesAndBeads, "VyrQelTopRuleRecognizeHole"), 1);
  EXPECT_EQ(RulesOfType(holesAndBeads, "VyrQelTopRuleRecognizeBead"), 1);
  EXPECT_EQ(RulesOfType(holesAndBeads, "VyrQelTopRuleRecognizeFlangeHole"), 0);
  EXPECT_EQ(RulesOfType(holesAndBeads, "VyrQelTopRuleRecognizeFillet"), 0);

  // An angle of 0 is a value like any other here: it has to arrive as the deviation 0 and may not
  // be taken for a missing one.
  for (const double curvature : {0.0, 0.25})
  {
    SCOPED_TRACE(curvature);
    const VyrQelRulesSet_var fillets =
        complete({VyrQelShapeFillet, VyrQelShapeFillet, VyrQelShapeDart}, curvature);
    ASSERT_EQ(RulesOfType(fillets, "VyrQelTopRuleRecognizeFillet"), 1);
    EXPECT_EQ(RulesOfType(fillets, "VyrQelTopRuleRecognizeDart"), 1);  // after the fillets
    VyrIQelRule* recognition = RuleOf(fillets, "VyrQelTopRuleRecognizeFillet");
    double deviation = -1.0;
    EXPECT_EQ(recognition->GetParameter("MaxDeviation", 1, &deviation), S_OK);
    EXPECT_DOUBLE_EQ(deviation, curvature);
    EXPECT_EQ(recognition->GetActivity(), 1);
  }
  adapter->Release();
  host->Release();
}

// The generic adapter trades the rectangle recognitions of its set for one fillet recognition, which
// takes the mesher's curvature angle as its deviation, and adds the follow-up split once the
// follow-up control is 1 or more.
TEST(SurfaceRulesAdapters, TheGenericAdapterTradesRectanglesForAFilletRecognition)
{
  auto* host = new VyrObject("VyrQelSurfaceRulesMesher_Memory");
  VyrIQelRulesMesherAdapter* adapter = AdapterOf(host);
  ASSERT_NE(adapter, nullptr);
  for (const int followUp : {0, 2})
  {
    SCOPED_TRACE(followUp);
    const VyrQelRulesSet_var rules =
        Read("<Rule type=\"VyrQelSurfaceMesherRule\" active=\"1\"><Parameter name=\"FollowUpControl\">" +
                 std::to_string(followUp) +
                 "</Parameter></Rule><Rule type=\"VyrQelSurfaceTopologyRule\" active=\"1\">" +
                 Parameter("CurvatureAngleValue", 0.3) + "</Rule>",
             "VyrQelRules");
    // Two recognitions are added, so that the removal has to go through the whole set and cannot
    // stop at the first match.
    for (int i = 0; i < 2; ++i)
    {
      VyrIQelRule* rectangle = nullptr;
      ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleRecognizeRectangle", rectangle), S_OK);
      rectangle->SetActivity(1);
      rules->AddRule(rectangle);
      rectangle->Release();
    }
    const int before = rules->GetNumberOfRules();
    EXPECT_EQ(adapter->CompleteRulesSet(rules), S_OK);
    EXPECT_EQ(RulesOfType(rules, "VyrQelTopRuleRecognizeRectangle"), 0);
    ASSERT_EQ(RulesOfType(rules, "VyrQelTopRuleRecognizeFillet"), 1);
    VyrIQelRule* fillet = RuleOf(rules, "VyrQelTopRuleRecognizeFillet");
    EXPECT_EQ(fillet->GetActivity(), 1);
    double deviation = -1.0;
    EXPECT_EQ(fillet->GetParameter("MaxDeviation", 1, &deviation), S_OK);
    EXPECT_DOUBLE_EQ(deviation, 0.3);
    const int followUps = followUp >= 1 ? 1 : 0;
    EXPECT_EQ(RulesOfType(rules, "VyrQelStOpimizeFollowUpBySplitRule"), followUps);
    // The set starts with four rules: the mesher rule, the topology rule and two rectangle
    // recognitions. It ends with 4 - 2 + 1 = 3, or with 4 when the follow-up split is added.
    EXPECT_EQ(rules->GetNumberOfRules(), before - 2 + 1 + followUps);
  }
  adapter->Release();
  host->Release();
}

namespace
{
// A rule that holds parameters which other components of a mesher's rules may carry: a switchable
// deviation from the surface and the control of the boundary layers.
class LayersAndDeviationRule : public VyrEQelTestFeatureRule
{
public:
  LayersAndDeviationRule(bool deviationOn, double deviation, int layerControl, int layers)
  {
    SetLateType("VyrQelTestLayersAndDeviationRule");
    SetActivity(1);
    // The base class has already described four parameters, and these three take their place. The
    // descriptions have to come before the values and the switch, which are set by name.
    SetParameterCount(3);
    AddParameterInfos(ParameterInfos(0), "MaxDeviationFromSurface", Type::Length, false, true, 0, nullptr);
    AddParameterInfos(ParameterInfos(1), "LayerControl", Type::Integer, false, false, 0, nullptr);
    AddParameterInfos(ParameterInfos(2), "NbLayersSplit", Type::Integer, false, false, 0, nullptr);
    SetParameter("MaxDeviationFromSurface", 1, &deviation);
    // The value is stored whether the switch is on or off, so a case can have a deviation of 0.5
    // that is not in use.
    SetSwitchPosition("MaxDeviationFromSurface", deviationOn ? 1 : 0);
    SetParameter("LayerControl", 1, &layerControl);
    SetParameter("NbLayersSplit", 1, &layers);
  }
};

void AddLayersAndDeviation(VyrQelRulesSet* rules, bool deviationOn, double deviation, int layerControl, int layers)
{
  // The rule set keeps the rule, so the creation reference is released here and the callers have
  // nothing to free.
  auto* rule = new LayersAndDeviationRule(deviationOn, deviation, layerControl, layers);
  rules->AddRule(rule);
  rule->Release();
}
}  // namespace

// The quadrangle completion adds the split of elements away from the surface only for a deviation
// that is set and positive; the triangle completion adds the split of surface layers for a layer
// control of 2, with the mesher's number of layers.
TEST(SurfaceRulesAdapters, CompletionFollowsTheSurfaceDeviationAndTheLayerControl)
{
  // The quadrangle mesher's feature as the host declares it, a topology mesher with its studio: the
  // split rule makes the studio keep its triangles few.
  VyrMetaClass::LateType("VyrQelTopologyMesher", "VyrQelMesher_Memory");
  VyrMetaClass::LateType("VyrQelSurfQuadMesher", "VyrQelTopologyMesher");
  VyrMetaClass::LateType("VyrQelSurfQuadMesher_Memory", "VyrQelSurfQuadMesher");
  // The three cases change one thing at a time: on with 0.5 gives the split, on with 0 does not,
  // and 0.5 switched off does not either.
  const struct
  {
    bool on;
    double deviation;
    int split;
  } deviations[] = {{true, 0.5, 1}, {true, 0.0, 0}, {false, 0.5, 0}};
  for (const auto& d : deviations)
  {
    SCOPED_TRACE(testing::Message() << d.on << " " << d.deviation);
    auto* quadHost = new VyrObject("VyrQelSurfQuadMesher_Memory");
    VyrIQelRulesMesherAdapter* quad = AdapterOf(quadHost);
    ASSERT_NE(quad, nullptr);
    VyrIQelStudio* studio = nullptr;
    ASSERT_EQ(quadHost->QueryInterface(IID_VyrIQelStudio, reinterpret_cast<void**>(&studio)), S_OK);
    // The mark starts at 0, so that the 1 expected with the split rule can come only from the
    // completion. The studio is reached through the same host as the adapter.
    studio->SetMinimizeSimplex(0);
    const VyrQelRulesSet_var rules = Read(QuadRules("<Parameter name=\"ElementShape\">2</Parameter>"));
    AddLayersAndDeviation(rules, d.on, d.deviation, 0, 0);
    EXPECT_EQ(quad->CompleteRulesSet(rules), S_OK);
    EXPECT_EQ(RulesOfType(rules, "VyrQelStSplitRule"), d.split);
    // The split of invalid elements is added in all three cases, as it does not depend on the
    // deviation.
    EXPECT_EQ(RulesOfType(rules, "VyrQelStSplitInvalidRule"), 1);
    EXPECT_EQ(studio->GetMinimizeSimplex(), d.split);
    studio->Release();
    quad->Release();
    quadHost->Release();
  }

  auto* triaHost = new VyrObject("VyrQelSurfTriaMesher_Memory");
  VyrIQelRulesMesherAdapter* tria = AdapterOf(triaHost);
  ASSERT_NE(tria, nullptr);
  for (const int layerControl : {1, 2})
  {
    SCOPED_TRACE(layerControl);
    const VyrQelRulesSet_var rules =
        Read("<Rule type=\"VyrQelSurfaceTriaMeshRule\" active=\"1\"></Rule><Rule "
             "type=\"VyrQelSurfaceTriaTopologyRule\" active=\"1\"></Rule>",
             "VyrQelSurfTriaRule");
    AddLayersAndDeviation(rules, false, 0.0, layerControl, 3);
    EXPECT_EQ(tria->CompleteRulesSet(rules), S_OK);
    ASSERT_EQ(RulesOfType(rules, "VyrQelStSplitSurfaceLayersRule"), layerControl == 2 ? 1 : 0);
    // A layer control of 1 adds no split rule, so there is nothing further to read in that round.
    if (layerControl != 2)
      continue;
    VyrIQelRule* split = RuleOf(rules, "VyrQelStSplitSurfaceLayersRule");
    int layers = 0;
    // The number of layers comes from the rule added by the test and has to be copied to the new
    // split rule.
    EXPECT_EQ(split->GetParameter("NbLayersSplit", 1, &layers), S_OK);
    EXPECT_EQ(layers, 3);
    EXPECT_EQ(split->GetActivity(), 1);
  }
  tria->Release();
  triaHost->Release();
}

namespace
{
// The shape mode that the quadrangle adapter answers for a stored element shape under the switches
// given, read in a child process (switches are read once per process); the mode, or -1.
int QuadModeUnder(const std::vector<std::pair<const char*, const char*>>& switches, int shape)
{
  // The environment is filled before the host and its adapter are made, so that the first read of
  // each switch already sees the value.
  for (const auto& [name, value] : switches)
    setenv(name, value, 1);
  auto* host = new VyrObject("VyrQelSurfQuadMesher_Memory");
  VyrIQelRulesMesherAdapter* adapter = AdapterOf(host);
  // The -1 stands for a missing adapter as well as for a failed read. No case expects it, so
  // either one fails the test.
  int mode = -1;
  if (adapter)
  {
    const VyrQelRulesSet_var rules =
        Read(QuadRules("<Parameter name=\"ElementShape\">" + std::to_string(shape) + "</Parameter>"));
    if (adapter->GetParameter(rules, "ElementShape", mode) != S_OK)
      mode = -1;
    adapter->Release();
  }
  host->Release();
  return mode;
}
}  // namespace

TEST(SurfaceRulesAdaptersDeathTest, QuadShapeModesFollowTheirSwitches)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Without switches the shapes 1, 2 and 3 give the modes 2, 6 and 4. The old method and the
  // forcing 1 both turn shape 2 into mode 3, and the forcing 2 turns shape 1 into mode 6. An
  // unknown forcing leaves shape 2 at 6. The new frontal switch gives 7 even with a forcing beside
  // it.
  struct Case
  {
    const char* name;
    std::vector<std::pair<const char*, const char*>> switches;
    int shape;
    int mode;
  };
  // Shapes: 1 "QuadsDominant", 2 "QuadsOnly", 3 "QuadsMinimal".
  const Case cases[] = {
      {"old quads only", {{"VyrQelOldQuadOnly", "1"}}, 2, 3},
      {"quads only forced to the front method", {{"VyrQelForceQuadsOnly", "1"}}, 2, 3},
      {"quads dominant forced to quads only", {{"VyrQelForceQuadsOnly", "2"}}, 1, 6},
      {"an unknown forcing", {{"VyrQelForceQuadsOnly", "3"}}, 2, 6},
      {"the new frontal method wins", {{"VyrQelForceQuadsOnly", "1"}, {"VyrQelNewFrontal", "1"}}, 3, 7},
  };
  // The comparison is made in the child, and its outcome becomes the exit code. std::_Exit ends
  // the process at once, without running static destructors or exit handlers.
  for (const Case& c : cases)
    EXPECT_EXIT(std::_Exit(QuadModeUnder(c.switches, c.shape) == c.mode ? 0 : 1), testing::ExitedWithCode(0), "")
        << c.name;
}

namespace
{
// The fillet rib rules that the triangle completion adds to a set, with the fillet rib switch set or
// not, counted in a child process (switches are read once per process); -1 when the completion fails
// or a rule selects another shape.
int TriaFilletRibRules(bool switchedOn)
{
  if (switchedOn)
    setenv("VyrQelMeshFilletRib", "1", 1);
  auto* host = new VyrObject("VyrQelSurfTriaMesher_Memory");
  VyrIQelRulesMesherAdapter* adapter = AdapterOf(host);
  // Stays at -1 if the adapter is missing or the completion fails, a number that neither
  // expectation below accepts.
  int ribs = -1;
  if (adapter)
  {
    const VyrQelRulesSet_var rules =
        Read("<Rule type=\"VyrQelSurfaceTriaMeshRule\" active=\"1\"></Rule><Rule "
             "type=\"VyrQelSurfaceTriaTopologyRule\" active=\"1\"></Rule>",
             "VyrQelSurfTriaRule");
    if (adapter->CompleteRulesSet(rules) == S_OK)
    {
      ribs = RulesOfType(rules, "VyrQelStFilletRibRule");
      // The shape and the activity are looked at only when there is exactly one rule. Any other
      // number goes back as it is and is judged by the caller.
      if (ribs == 1)
      {
        VyrQelFeatureSelection* selection = nullptr;
        VyrIQelRule* rib = RuleOf(rules, "VyrQelStFilletRibRule");
        if (FAILED(rib->GetSelection(selection)) || !selection || selection->GetType() != VyrQelShapeFilletRib ||
            rib->GetActivity() != 1)
          ribs = -1;
      }
    }
    adapter->Release();
  }
  host->Release();
  return ribs;
}
}  // namespace

TEST(SurfaceRulesAdaptersDeathTest, TheTriaCompletionAddsTheFilletRibRuleOnlyUnderItsSwitch)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Two child processes are needed because the switch is read once per process: after the first
  // count the second could not see another value. The switched-on case has to give one rule, the
  // other none.
  EXPECT_EXIT(std::_Exit(TriaFilletRibRules(true) == 1 ? 0 : 1), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(std::_Exit(TriaFilletRibRules(false) == 0 ? 0 : 1), testing::ExitedWithCode(0), "");
}
