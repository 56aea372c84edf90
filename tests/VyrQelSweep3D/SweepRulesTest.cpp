// The sweep rules start from their defaults and the mesh rule's check compares its sizes with the
// quality and topology rules; the sweep parameter access speaks the mesher's names.
#include "VyrEQelSweep3DMeshRule.h"
#include "VyrEQelSweep3DQualityRule.h"
#include "VyrEQelSweep3DRulesMesherParameterAccess.h"
#include "VyrEQelSweep3DTopologyRule.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelRule.h"
#include "VyrIQelRulesMesherAdapter.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelSweep3DCapture.h"
#include "VyrMsgCatalog.h"
#include "VyrObject.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelList.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStListOfPartitions.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Each test gets one rules set holding the three sweep rules, and the members point at the very
// objects in that set. A value written straight on `_mesh`, `_quality` or `_topology` is therefore
// what the mesh rule's check and the parameter access read through `_rules`. SetUp builds this
// afresh for each test, so a changed parameter does not carry over.
class SweepRules : public ::testing::Test
{
protected:
  void SetUp() override
  {
    _rules = new VyrQelRulesSet();
    _mesh = new VyrEQelSweep3DMeshRule();
    _quality = new VyrEQelSweep3DQualityRule();
    _topology = new VyrEQelSweep3DTopologyRule();
    // The casts give the braced list one element type; with three different pointer types the loop
    // could not deduce one.
    for (VyrQelExtIRule* rule : {static_cast<VyrQelExtIRule*>(_mesh), static_cast<VyrQelExtIRule*>(_quality),
                                 static_cast<VyrQelExtIRule*>(_topology)})
    {
      rule->Initialize();
      _rules->AddRule(rule);
    }
    _access = new VyrEQelSweep3DRulesMesherParameterAccess();
  }
  void TearDown() override
  {
    // The fixture gives up the references it has held since creating these objects. Clearing the
    // reported errors afterwards keeps one test's refusals out of the next.
    _access->Release();
    _mesh->Release();
    _quality->Release();
    _topology->Release();
    _rules->Release();
    VyrQelErrorServices::ClearReportedErrors();
  }

  // The check's result, and the key of the error it returned ("" without one).
  std::string CheckedKey(HRESULT expected = S_OK)
  {
    VyrQelError* error = nullptr;
    // A refused definition still returns S_OK, and the refusal is carried by the error alone. A
    // failing result means that the check could not be made at all, so callers have to look at
    // both.
    EXPECT_EQ(_mesh->CheckDefinition(_rules, error, nullptr), expected);
    if (!error)
      return "";
    // The key's characters are copied before the error is released, so the returned string does
    // not depend on the error's life.
    const std::string key = error->GetKey().c_str();
    error->Release();
    return key;
  }

  // Serves the real parameters only; integers and switches are written through pointers to their
  // own types. A failed ASSERT leaves this helper but not the calling test, which goes on with the
  // old value.
  void Set(VyrQelExtIRule* rule, const char* name, double value) { ASSERT_EQ(rule->SetParameter(name, 1, &value), S_OK); }

  VyrQelRulesSet* _rules = nullptr;
  VyrEQelSweep3DMeshRule* _mesh = nullptr;
  VyrEQelSweep3DQualityRule* _quality = nullptr;
  VyrEQelSweep3DTopologyRule* _topology = nullptr;
  VyrEQelSweep3DRulesMesherParameterAccess* _access = nullptr;
};
}  // namespace

TEST_F(SweepRules, ANewMeshRuleHoldsItsDefaultsAndPassesItsCheck)
{
  // Every local starts at a value other than the expected default, for example 0 against 4 layers
  // and symmetry 1 against 0. A read that answered S_OK without writing its output would be
  // noticed.
  int layers = 0;
  int distribution = 0;
  double ratio = 0.0;
  double height = 0.0;
  double growth = 0.0;
  unsigned char useNumber = 0;
  unsigned char symmetry = 1;
  ASSERT_EQ(_mesh->GetParameter("LayersNumber", 1, &layers), S_OK);
  ASSERT_EQ(_mesh->GetParameter("LayersDistribution", 1, &distribution), S_OK);
  ASSERT_EQ(_mesh->GetParameter("LayersRatio", 1, &ratio), S_OK);
  ASSERT_EQ(_mesh->GetParameter("LayersHeight1", 1, &height), S_OK);
  ASSERT_EQ(_mesh->GetParameter("GrowthRatioSurface", 1, &growth), S_OK);
  ASSERT_EQ(_mesh->GetParameter("LayersUseNumber", 1, &useNumber), S_OK);
  ASSERT_EQ(_mesh->GetParameter("LayersSymmetry", 1, &symmetry), S_OK);
  EXPECT_EQ(layers, 4);
  EXPECT_EQ(distribution, 1);
  EXPECT_EQ(ratio, 1.0);
  EXPECT_EQ(height, 10.0);
  EXPECT_EQ(growth, 1.4);
  EXPECT_EQ(useNumber, 1);
  EXPECT_EQ(symmetry, 0);

  VyrUnicodeString component;
  _mesh->GetComponent(component);
  EXPECT_EQ(component, "Mesh");
  _quality->GetComponent(component);
  EXPECT_EQ(component, "Quality");
  _topology->GetComponent(component);
  EXPECT_EQ(component, "Topology");

  EXPECT_EQ(CheckedKey(), "");
  VyrQelError* error = nullptr;
  // A null set is a bad argument, which is a different answer from the E_FAIL given for a set that
  // lacks a rule.
  EXPECT_EQ(_mesh->CheckDefinition(nullptr, error, nullptr), E_INVALIDARG);
}

TEST_F(SweepRules, TheCheckRefusesSizesThatDoNotFitNamingTheLargerLast)
{
  // The expected names come from the message catalogs, so the comparison does not depend on the
  // wording of the loaded texts.
  const VyrUnicodeString minName = VyrMsgCatalog::BuildMessage("VyrQelCriteriaNames", "MinLength.Name");
  const VyrUnicodeString maxName = VyrMsgCatalog::BuildMessage("VyrQelCriteriaNames", "MaxLength.Name");
  const VyrUnicodeString sizeName = VyrMsgCatalog::BuildMessage("VyrQelServantModel", "MeshSizeValue");
  // Expects a refusal whose first parameter names the value that is too large and whose second
  // names the one it exceeds. Minimum 6 over size 5 gives (minName, sizeName); size 5 over maximum
  // 4 gives (sizeName, maxName).
  auto expectNames = [&](const VyrUnicodeString& first, const VyrUnicodeString& second) {
    VyrQelError* error = nullptr;
    ASSERT_EQ(_mesh->CheckDefinition(_rules, error, nullptr), S_OK);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetKey(), "RuleERR_0023");
    // The count is asserted, not just expected, because the next two lines index into the list.
    ASSERT_EQ(error->GetNLSRequestParams().size(), 2u);
    EXPECT_EQ(error->GetNLSRequestParams()[0], first);
    EXPECT_EQ(error->GetNLSRequestParams()[1], second);
    error->Release();
  };
  // MeshSize 5 against MinLength 6: the minimum length is named first.
  Set(_mesh, "MeshSize", 5.0);
  Set(_quality, "MinLength", 6.0);
  expectNames(minName, sizeName);
  // MeshSize 5 against MaxLength 4: the mesh size is named first.
  Set(_quality, "MinLength", 1.0);
  // The minimum went back to 1 first, so only the upper bound is broken here: 1 <= 5 holds and 5
  // <= 4 does not.
  Set(_quality, "MaxLength", 4.0);
  expectNames(sizeName, maxName);

  // A simplification above the mesh size, once the lengths fit.
  Set(_quality, "MaxLength", 20.0);
  // The lengths now fit, 1 <= 5 <= 20, so the error can come only from the simplification, 6
  // against the mesh size 5. The key alone would not tell, as the length refusals share it.
  Set(_topology, "GeometrySimplification", 6.0);
  EXPECT_EQ(CheckedKey(), "RuleERR_0023");
  Set(_topology, "GeometrySimplification", 1.0);
  EXPECT_EQ(CheckedKey(), "");
}

TEST_F(SweepRules, TheCheckRefusesBadLayerSettings)
{
  struct Case
  {
    const char* name;
    double value;
    bool integer;
  };
  // These values are accepted when written and refused only by the check, unlike a distribution
  // outside its list, which the write itself refuses.
  const Case cases[] = {{"LayersNumber", 0, true}, {"LayersRatio", 0.0, false}, {"GrowthRatioSurface", 0.9, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Goes back to the defaults before each case. Otherwise the layer count of 0 from the first
    // case would still fail the check in the later ones and hide whether their own value is
    // refused.
    _mesh->Initialize();
    if (c.integer)
    {
      // The table keeps every value as a double, but the parameter is written through a pointer,
      // so an integer one needs a real int behind it.
      const int value = static_cast<int>(c.value);
      ASSERT_EQ(_mesh->SetParameter(c.name, 1, &value), S_OK);
    }
    else
      Set(_mesh, c.name, c.value);
    EXPECT_NE(CheckedKey(), "");
  }

  // A choice outside its list is refused when written.
  const int fourth = 4;
  EXPECT_TRUE(FAILED(_mesh->SetParameter("LayersDistribution", 1, &fourth)));

  // The first layer height matters only when the layers are not counted.
  _mesh->Initialize();
  Set(_mesh, "LayersHeight1", 0.0);
  // The layers are counted by default (LayersUseNumber is 1), so a height of 0 passes. Switching
  // the count off below brings the same height into the check.
  EXPECT_EQ(CheckedKey(), "");
  const unsigned char off = 0;
  _mesh->SetParameter("LayersUseNumber", 1, &off);
  EXPECT_EQ(CheckedKey(), "RuleERR_0001");
}

TEST_F(SweepRules, AMissingQualityOrTopologyRuleFailsTheCheck)
{
  // A second set takes the same mesh rule but at first neither of the others, then the quality
  // rule without the topology rule. Both times the check returns E_FAIL, and the first call is
  // also seen to leave the error null.
  auto* alone = new VyrQelRulesSet();
  alone->AddRule(_mesh);
  VyrQelError* error = nullptr;
  EXPECT_EQ(_mesh->CheckDefinition(alone, error, nullptr), E_FAIL);
  EXPECT_EQ(error, nullptr);
  alone->AddRule(_quality);
  EXPECT_EQ(_mesh->CheckDefinition(alone, error, nullptr), E_FAIL);
  alone->Release();
}

TEST_F(SweepRules, TheParameterAccessTranslatesTheMesherNames)
{
  int value = 0;
  EXPECT_EQ(_access->SetGlobalSpecification(_rules, "Type", 3), S_OK);
  int distribution = 0;
  // The value is read from the rule itself as well as through the access. A round trip through the
  // access alone would also pass if both directions used the same wrong parameter.
  _mesh->GetParameter("LayersDistribution", 1, &distribution);
  EXPECT_EQ(distribution, 3);
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "Type", value), S_OK);
  EXPECT_EQ(value, 3);

  // Switches as 2 (on) and 1 (off), both ways.
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "UseNbElements", value), S_OK);
  EXPECT_EQ(value, 2);
  // The mesher's number is the switch plus one: writing 1 stores 0 in LayersUseNumber, and writing
  // 2 stores 1. Passing the number on unchanged would leave the switch on here.
  EXPECT_EQ(_access->SetGlobalSpecification(_rules, "UseNbElements", 1), S_OK);
  unsigned char useNumber = 1;
  _mesh->GetParameter("LayersUseNumber", 1, &useNumber);
  EXPECT_EQ(useNumber, 0);
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "UseNbElements", value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(_access->SetGlobalSpecification(_rules, "UseNbElements", 2), S_OK);
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "UseNbElements", value), S_OK);
  EXPECT_EQ(value, 2);
  // Symmetry is 0 by default, so it reads as 1 under the same rule.
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "Symmetry", value), S_OK);
  EXPECT_EQ(value, 1);

  EXPECT_EQ(_access->SetGlobalSpecification(_rules, "NbElementsValue", 7), S_OK);
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "NbElementsValue", value), S_OK);
  EXPECT_EQ(value, 7);

  double real = 0.0;
  EXPECT_EQ(_access->SetGlobalSpecification(_rules, "Size1Value", 2.5), S_OK);
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "Size1Value", real), S_OK);
  EXPECT_EQ(real, 2.5);
  // Size1Value has just become 2.5, so reading 10 here shows that the two names reach different
  // parameters.
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "MeshSizeValue", real), S_OK);
  EXPECT_EQ(real, 10.0);
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "RatioValue", real), S_OK);
  EXPECT_EQ(real, 1.0);

  // The growth ratio written under the mesher's name reads back under it.
  EXPECT_EQ(_access->SetGlobalSpecification(_rules, "SizeProgressionValue", 1.2), S_OK);
  double growth = 0.0;
  _mesh->GetParameter("GrowthRatioSurface", 1, &growth);
  EXPECT_EQ(growth, 1.2);
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "SizeProgressionValue", real), S_OK);
  EXPECT_EQ(real, 1.2);

  EXPECT_EQ(_access->GetGlobalSpecification(nullptr, "Type", value), E_INVALIDARG);
  EXPECT_EQ(_access->GetGlobalSpecification(nullptr, "MeshSizeValue", real), E_INVALIDARG);
  EXPECT_EQ(_access->SetGlobalSpecification(nullptr, "Type", 1), E_INVALIDARG);
  EXPECT_EQ(_access->SetGlobalSpecification(nullptr, "MeshSizeValue", 1.0), E_INVALIDARG);
  VyrUnicodeString type;
  _access->GetRulesSetType(type);
  EXPECT_EQ(type, "VyrQelSweepRule");
}

TEST(SweepRegistrations, EachExtensionAnswersOnTheHostObjectsOfItsLateTypes)
{
  struct Case
  {
    const char* lateType;
    const IID& iid;
  };
  const Case cases[] = {
      {"VyrQelSweep3DMeshRule", IID_VyrIQelRule},
      {"VyrQelSweep3DQualityRule", IID_VyrIQelRule},
      {"VyrQelSweep3DTopologyRule", IID_VyrIQelRule},
      {"VyrQelSweep3DRulesMesher", IID_VyrIQelMesherParameterAccess},
      {"VyrQelSweepRulesMesher", IID_VyrIQelMesherParameterAccess},
      {"VyrQelSweep3DSpec", IID_VyrIQelStSpec},
      {"VyrQelSweep3DSpec", IID_VyrIQelSweep3DCapture},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.lateType);
    // The host object is given nothing but its late type's name, so the interface has to be found
    // through what is registered for that name.
    auto* object = new VyrObject(c.lateType);
    void* found = nullptr;
    EXPECT_EQ(object->QueryInterface(c.iid, &found), S_OK);
    ASSERT_NE(found, nullptr);
    // The pointer arrives untyped. Releasing it through this cast relies on each interface
    // beginning with its VyrBaseUnknown part.
    static_cast<VyrBaseUnknown*>(found)->Release();
    object->Release();
  }

  // The capture interface of the spec reaches the spec's own report: without a source it refuses.
  auto* object = new VyrObject("VyrQelSweep3DSpec");
  VyrIQelSweep3DCapture* capture = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_VyrIQelSweep3DCapture, reinterpret_cast<void**>(&capture)), S_OK);
  VyrQelHashPTab* table = nullptr;
  VyrQelStListOfPartitions list;
  unsigned int* codes = nullptr;
  // Starting from -1, the counts would add up to -3 if left alone; the sum of 0 shows that they
  // are reset even though the call fails.
  int kept = -1;
  int replaced = -1;
  int other = -1;
  EXPECT_EQ(capture->GetMeshCaptureStatus(table, list, codes, kept, replaced, other), E_FAIL);
  EXPECT_EQ(kept + replaced + other, 0);
  capture->Release();
  object->Release();
}

// The rules-mesher adapter of the sweep: the three rules checked, "AutoMap" always on, the shape
// modes of hexahedra only, and the 3D-hole rules turned into mesh-around-hole rules.
TEST_F(SweepRules, TheRulesMesherAdapterChecksCompletesAndAnswersTheShape)
{
  auto* host = new VyrObject("VyrQelSweep3DRulesMesher");
  VyrIQelRulesMesherAdapter* adapter = nullptr;
  ASSERT_EQ(host->QueryInterface(IID_VyrIQelRulesMesherAdapter, reinterpret_cast<void**>(&adapter)), S_OK);
  // The rules as a host makes them, by their late types and switched on; without the quality rule
  // the set fails.
  VyrQelRulesSet_var made;
  // Attach hands the new set's reference over to `made`, which is why no Release for it appears
  // below.
  made.Attach(new VyrQelRulesSet());
  for (const char* type : {"VyrQelSweep3DMeshRule", "VyrQelSweep3DTopologyRule", "VyrQelSweep3DQualityRule"})
  {
    // The set is checked before each rule is added, so it fails with none, with one and with two
    // of them. Quality comes last, so in the third round it is the only one lacking.
    EXPECT_EQ(adapter->CheckRulesSet(made.Get()), E_FAIL) << type;
    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(type, rule), S_OK) << type;
    rule->SetActivity(1);
    made->AddRule(rule);
    // The set keeps its own reference to the rule, so the one received from CreateRule can go.
    rule->Release();
  }
  EXPECT_EQ(adapter->CheckRulesSet(made.Get()), S_OK);
  EXPECT_EQ(adapter->CheckRulesSet(nullptr), E_INVALIDARG);
  VyrQelErrorServices::ClearReportedErrors();

  // "HexaDominant" reads as the quadrangle-dominant mode, "HexaOnly" as quadrangles only by splits.
  for (const auto& [shape, mode] : {std::pair{1, 2}, std::pair{2, 6}})
  {
    ASSERT_EQ(_mesh->SetParameter("ElementShape", 1, &shape), S_OK);
    int value = 0;
    EXPECT_EQ(adapter->GetParameter(_rules, "ElementShape", value), S_OK);
    EXPECT_EQ(value, mode);
  }
  const unsigned char off = 0;
  ASSERT_EQ(_mesh->SetParameter("AutoMap", 1, &off), S_OK);
  unsigned char autoMap = 0;
  // The rule holds 0 and the output starts at 0, so the 1 can come only from the adapter, which
  // answers it whatever the rule says.
  EXPECT_EQ(adapter->GetParameter(_rules, "AutoMap", autoMap), S_OK);
  EXPECT_EQ(autoMap, 1);
  EXPECT_EQ(adapter->GetParameter(nullptr, "AutoMap", autoMap), E_INVALIDARG);

  // Two 3D-hole rules with their ranges give two active mesh-around-hole rules with the same
  // ranges, and are switched off.
  for (const double top : {4.0, 9.0})
  {
    VyrIQelRule* hole = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMesh3DHoleRule", hole), S_OK);
    hole->SetActivity(1);
    auto* selection = new VyrQelFeatureSelection();
    selection->SetType(1);
    const unsigned char flags[2] = {1, 1};
    const double range[2] = {1.0, top};
    selection->SetParameterRange(0, flags, range);
    hole->SetSelection(selection);
    selection->Release();
    _rules->AddRule(hole);
    hole->Release();
  }
  // Works on the given set in place: the new rules are added to it, and the old ones stay in it
  // with their activity set to 0.
  ASSERT_EQ(adapter->CompleteRulesSet(_rules), S_OK);
  VyrQelList<VyrIQelRule> olds;
  VyrQelList<VyrIQelRule> news;
  VyrQelRuleFilter filter;
  filter.Type = "VyrQelStMesh3DHoleRule";
  // The filter gives only a type, so the old rules are still found although they are now switched
  // off.
  _rules->GetRules(olds, filter);
  filter.Type = "VyrQelStMeshAroundHoleRule";
  _rules->GetRules(news, filter);
  ASSERT_EQ(olds.Size(), 2);
  ASSERT_EQ(news.Size(), 2);
  // The new rules are expected in the order in which the hole rules were added.
  const double tops[] = {4.0, 9.0};
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_EQ(olds[i]->GetActivity(), 0);
    EXPECT_EQ(news[i]->GetActivity(), 1);
    VyrQelFeatureSelection* selection = nullptr;
    ASSERT_EQ(news[i]->GetSelection(selection), S_OK);
    ASSERT_NE(selection, nullptr);
    unsigned char flags[2] = {0, 0};
    double range[2] = {0.0, 0.0};
    ASSERT_EQ(selection->GetParameterRange(0, flags, range), S_OK);
    EXPECT_EQ(range[0], 1.0);
    EXPECT_EQ(range[1], tops[i]);
  }
  EXPECT_EQ(adapter->CompleteRulesSet(nullptr), E_INVALIDARG);
  adapter->Release();
  host->Release();
}

namespace
{
// The shape mode that the sweep's adapter answers for a mesh rule of that element shape, with the
// switches set first (each read once per process): run in a child process, it exits with the mode,
// or with 100 when the adapter cannot be asked.
int SweepShapeMode(int shape, const std::vector<std::pair<const char*, const char*>>& switches)
{
  // The switches have to be set before any sweep code runs, since a value once read is kept for
  // the process. The last argument 1 replaces a value inherited from the environment.
  for (const auto& [name, value] : switches)
    setenv(name, value, 1);
  auto* rules = new VyrQelRulesSet();
  auto* mesh = new VyrEQelSweep3DMeshRule();
  mesh->Initialize();
  rules->AddRule(mesh);
  auto* host = new VyrObject("VyrQelSweep3DRulesMesher");
  VyrIQelRulesMesherAdapter* adapter = nullptr;
  // 100 differs from every mode the cases expect (2, 3 and 6) and fits in an exit status, so a
  // failed query cannot pass for an answer.
  int mode = 100;
  // The tests run left to right, so the adapter is used and released only after the shape was
  // stored and the query succeeded.
  if (mesh->SetParameter("ElementShape", 1, &shape) == S_OK &&
      host->QueryInterface(IID_VyrIQelRulesMesherAdapter, reinterpret_cast<void**>(&adapter)) == S_OK && adapter)
  {
    int value = 0;
    if (adapter->GetParameter(rules, "ElementShape", value) == S_OK)
      mode = value;
    adapter->Release();
  }
  host->Release();
  mesh->Release();
  rules->Release();
  return mode;
}
}  // namespace

// Without switches, shape 1 gives mode 2 and shape 2 gives mode 6. VyrQelFullHex at 0 brings shape
// 2 down to 2, while 1 and 2 take shape 1 to 3 and 6; at 5 it changes nothing. VyrQelOldQuadOnly
// leaves shape 2 at 6 unless VyrQelOldFullHex is set too, which gives 3.
TEST(SweepRulesDeathTest, TheFullHexSwitchesChooseTheShapeMode)
{
  // A process of its own for each case: no earlier test has read the switches there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct
  {
    const char* name;
    int shape;  // 1 "HexaDominant", 2 "HexaOnly"
    std::vector<std::pair<const char*, const char*>> switches;
    int mode;
  } cases[] = {
      {"the quadrangles-only front becomes the split", 2, {{"VyrQelOldQuadOnly", "1"}}, 6},
      {"unless the old full hex is asked", 2, {{"VyrQelOldQuadOnly", "1"}, {"VyrQelOldFullHex", "1"}}, 3},
      {"full hex 0: dominant whatever the rule", 2, {{"VyrQelFullHex", "0"}}, 2},
      {"full hex 1: the quadrangles-only front", 1, {{"VyrQelFullHex", "1"}}, 3},
      {"full hex 2: the split", 1, {{"VyrQelFullHex", "2"}}, 6},
      {"another number leaves the mode", 1, {{"VyrQelFullHex", "5"}}, 2},
  };
  // The statement runs only in the child, so its setenv calls never reach this process or the next
  // case. _Exit ends the child at once with the mode as its status, without running exit handlers
  // or static destructors.
  for (const auto& c : cases)
    EXPECT_EXIT(std::_Exit(SweepShapeMode(c.shape, c.switches)), testing::ExitedWithCode(c.mode), "") << c.name;
}
