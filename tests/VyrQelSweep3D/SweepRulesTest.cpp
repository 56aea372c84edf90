// The sweep rules start from their defaults and the mesh rule's check compares its sizes with the
// quality and topology rules; the sweep parameter access speaks the mesher's names.
#include "VyrEQelSweep3DMeshRule.h"
#include "VyrEQelSweep3DQualityRule.h"
#include "VyrEQelSweep3DRulesMesherParameterAccess.h"
#include "VyrEQelSweep3DTopologyRule.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelRule.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelSweep3DCapture.h"
#include "VyrMsgCatalog.h"
#include "VyrObject.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelRulesSet.h"
#include "VyrQelStListOfPartitions.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
class SweepRules : public ::testing::Test
{
protected:
  void SetUp() override
  {
    _rules = new VyrQelRulesSet();
    _mesh = new VyrEQelSweep3DMeshRule();
    _quality = new VyrEQelSweep3DQualityRule();
    _topology = new VyrEQelSweep3DTopologyRule();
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
    EXPECT_EQ(_mesh->CheckDefinition(_rules, error, nullptr), expected);
    if (!error)
      return "";
    const std::string key = error->GetKey().c_str();
    error->Release();
    return key;
  }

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
  EXPECT_EQ(_mesh->CheckDefinition(nullptr, error, nullptr), E_INVALIDARG);
}

TEST_F(SweepRules, TheCheckRefusesSizesThatDoNotFitNamingTheLargerLast)
{
  const VyrUnicodeString minName = VyrMsgCatalog::BuildMessage("VyrQelCriteriaNames", "MinLength.Name");
  const VyrUnicodeString maxName = VyrMsgCatalog::BuildMessage("VyrQelCriteriaNames", "MaxLength.Name");
  const VyrUnicodeString sizeName = VyrMsgCatalog::BuildMessage("VyrQelServantModel", "MeshSizeValue");
  auto expectNames = [&](const VyrUnicodeString& first, const VyrUnicodeString& second) {
    VyrQelError* error = nullptr;
    ASSERT_EQ(_mesh->CheckDefinition(_rules, error, nullptr), S_OK);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetKey(), "RuleERR_0023");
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
  Set(_quality, "MaxLength", 4.0);
  expectNames(sizeName, maxName);

  // A simplification above the mesh size, once the lengths fit.
  Set(_quality, "MaxLength", 20.0);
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
  const Case cases[] = {{"LayersNumber", 0, true}, {"LayersRatio", 0.0, false}, {"GrowthRatioSurface", 0.9, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    _mesh->Initialize();
    if (c.integer)
    {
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
  EXPECT_EQ(CheckedKey(), "");
  const unsigned char off = 0;
  _mesh->SetParameter("LayersUseNumber", 1, &off);
  EXPECT_EQ(CheckedKey(), "RuleERR_0001");
}

TEST_F(SweepRules, AMissingQualityOrTopologyRuleFailsTheCheck)
{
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
  _mesh->GetParameter("LayersDistribution", 1, &distribution);
  EXPECT_EQ(distribution, 3);
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "Type", value), S_OK);
  EXPECT_EQ(value, 3);

  // Switches as 2 (on) and 1 (off), both ways.
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "UseNbElements", value), S_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(_access->SetGlobalSpecification(_rules, "UseNbElements", 1), S_OK);
  unsigned char useNumber = 1;
  _mesh->GetParameter("LayersUseNumber", 1, &useNumber);
  EXPECT_EQ(useNumber, 0);
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "UseNbElements", value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(_access->SetGlobalSpecification(_rules, "UseNbElements", 2), S_OK);
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "UseNbElements", value), S_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "Symmetry", value), S_OK);
  EXPECT_EQ(value, 1);

  EXPECT_EQ(_access->SetGlobalSpecification(_rules, "NbElementsValue", 7), S_OK);
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "NbElementsValue", value), S_OK);
  EXPECT_EQ(value, 7);

  double real = 0.0;
  EXPECT_EQ(_access->SetGlobalSpecification(_rules, "Size1Value", 2.5), S_OK);
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "Size1Value", real), S_OK);
  EXPECT_EQ(real, 2.5);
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
    auto* object = new VyrObject(c.lateType);
    void* found = nullptr;
    EXPECT_EQ(object->QueryInterface(c.iid, &found), S_OK);
    ASSERT_NE(found, nullptr);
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
  int kept = -1;
  int replaced = -1;
  int other = -1;
  EXPECT_EQ(capture->GetMeshCaptureStatus(table, list, codes, kept, replaced, other), E_FAIL);
  EXPECT_EQ(kept + replaced + other, 0);
  capture->Release();
  object->Release();
}
