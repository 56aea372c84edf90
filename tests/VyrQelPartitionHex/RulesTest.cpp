// The partition hex rules start from their defaults and check their values; the parameter access
// reads and writes the mesh size under the name the mesher asks.
#include "VyrEQelPartitionHexMeshRule.h"
#include "VyrEQelPartitionHexQualityRule.h"
#include "VyrEQelPartitionHexRulesMesherParameterAccess.h"
#include "VyrEQelPartitionHexTopologyRule.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelRule.h"
#include "VyrMathConstants.h"
#include "VyrObject.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelRulesSet.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Fixture that holds one rules set with a mesh, a quality and a topology rule already added to it,
// plus the parameter access that works on such a set. Tests reach the same rule in two ways,
// directly through its pointer or by name through _access and _rules, so a write made one way can
// be checked the other.
class PartitionHexRules : public ::testing::Test
{
protected:
  void SetUp() override
  {
    _rules = new VyrQelRulesSet();
    _mesh = new VyrEQelPartitionHexMeshRule();
    _quality = new VyrEQelPartitionHexQualityRule();
    _topology = new VyrEQelPartitionHexTopologyRule();
    for (VyrQelExtIRule* rule : {static_cast<VyrQelExtIRule*>(_mesh), static_cast<VyrQelExtIRule*>(_quality),
                                 static_cast<VyrQelExtIRule*>(_topology)})
    {
      // Each rule is initialized before it joins the set, so a test may use _rules without further
      // preparation.
      EXPECT_EQ(rule->Initialize(), S_OK);
      _rules->AddRule(rule);
    }
    _access = new VyrEQelPartitionHexRulesMesherParameterAccess();
  }
  void TearDown() override
  {
    // The fixture gives up its own reference on each object, then clears the reported errors so
    // that none carries over into the next test.
    _access->Release();
    _mesh->Release();
    _quality->Release();
    _topology->Release();
    _rules->Release();
    VyrQelErrorServices::ClearReportedErrors();
  }

  // The key of the error the rule's check gives back ("" without one); the check itself succeeds.
  std::string CheckedKey(VyrQelExtIRule* rule)
  {
    // The verdict comes back through this pointer, not through the result: a refused value still
    // returns S_OK and sets an error, so testing the HRESULT alone would miss it.
    VyrQelError* error = nullptr;
    EXPECT_EQ(rule->CheckDefinition(_rules, error, nullptr), S_OK);
    if (!error)
      return "";
    // The key is copied into a std::string before the error is released, so the returned text does
    // not depend on the error's lifetime.
    const std::string key = error->GetKey().c_str();
    error->Release();
    return key;
  }

  // The type of the argument picks the overload, and with it the type SetParameter is given: 3 is
  // written as an int, -1.0 as a double.
  static void Set(VyrQelExtIRule* rule, const char* name, double value)
  {
    // A failed ASSERT returns from this helper only; the calling test goes on with the parameter
    // unset.
    ASSERT_EQ(rule->SetParameter(name, 1, &value), S_OK) << name;
  }
  static void Set(VyrQelExtIRule* rule, const char* name, int value)
  {
    ASSERT_EQ(rule->SetParameter(name, 1, &value), S_OK) << name;
  }

  VyrQelRulesSet* _rules = nullptr;
  VyrEQelPartitionHexMeshRule* _mesh = nullptr;
  VyrEQelPartitionHexQualityRule* _quality = nullptr;
  VyrEQelPartitionHexTopologyRule* _topology = nullptr;
  VyrEQelPartitionHexRulesMesherParameterAccess* _access = nullptr;
};
}  // namespace

TEST_F(PartitionHexRules, NewRulesHoldTheirDefaultsAndPassTheirChecks)
{
  // Each start value differs from the default expected below, so a read that returned S_OK without
  // writing its output would still fail the test.
  int order = 0, shape = 0, nonHex = 0;
  double size = 0.0;
  unsigned char minimumQuads = 1;
  ASSERT_EQ(_mesh->GetParameter("ElementOrder", 1, &order), S_OK);
  ASSERT_EQ(_mesh->GetParameter("ElementShape", 1, &shape), S_OK);
  ASSERT_EQ(_mesh->GetParameter("NonHexShapeAndOrder", 1, &nonHex), S_OK);
  ASSERT_EQ(_mesh->GetParameter("MeshSize", 1, &size), S_OK);
  ASSERT_EQ(_mesh->GetParameter("MinimumQuads", 1, &minimumQuads), S_OK);
  EXPECT_EQ(order, 1);
  EXPECT_EQ(shape, 1);
  EXPECT_EQ(nonHex, 1);
  EXPECT_EQ(size, 10.0);
  // An exact count: the five parameters read above and the eight counters written below make 13 of
  // the 14, and declaring another one means changing this number.
  EXPECT_EQ(minimumQuads, 0);
  // The counters are results of a meshing and are declared so that the mesher can write them.
  EXPECT_EQ(_mesh->GetNumberOfParameters(), 14);
  // The counters keep the value 3 when the mesh rule is checked further down, so that check also
  // shows that non-zero counters are not refused.
  for (const char* counter : {"NbSurfFailures", "NbSweepFailures", "NbFreeFailures", "NbTieFailures", "NbTies",
                              "NbSeedViolations", "UnwantedWedges", "NbStructuredFailures"})
    Set(_mesh, counter, 3);

  double shapeFactor = 0.0, aspectRatio = 0.0, warp = 0.0;
  ASSERT_EQ(_quality->GetParameter("ShapeFactor", 1, &shapeFactor), S_OK);
  ASSERT_EQ(_quality->GetParameter("AspectRatio", 1, &aspectRatio), S_OK);
  ASSERT_EQ(_quality->GetParameter("WarpAngle", 1, &warp), S_OK);
  EXPECT_EQ(shapeFactor, 0.001);
  EXPECT_EQ(aspectRatio, 10.0);
  EXPECT_GT(warp, 0.0);  // the base quality rule's default

  for (const char* angle : {"AngleBetweenCurves", "AngleBetweenFaces", "CurvatureAngle"})
  {
    double value = 0.0;
    ASSERT_EQ(_topology->GetParameter(angle, 1, &value), S_OK);
    // This is 20 degrees in radians: 20 * pi / 180 = 0.34906585.
    EXPECT_DOUBLE_EQ(value, 0.3490658503988659) << angle;
  }
  double simplification = 0.0;
  int use = 0;
  ASSERT_EQ(_topology->GetParameter("GeometrySimplification", 1, &simplification), S_OK);
  // The length and the flag that says whether it is used are read separately under one name.
  ASSERT_EQ(_topology->GetParameterUse("GeometrySimplification", use), S_OK);
  EXPECT_EQ(simplification, 1.0);
  EXPECT_EQ(use, 1);

  const std::pair<VyrQelExtIRule*, const char*> components[] = {
      {_mesh, "Mesh"}, {_quality, "Quality"}, {_topology, "Topology"}};
  for (const auto& [rule, component] : components)
  {
    VyrUnicodeString name;
    rule->GetComponent(name);
    EXPECT_EQ(name, component);
    EXPECT_EQ(CheckedKey(rule), "");
    VyrQelError* error = nullptr;
    // A null rules set makes the call itself fail, unlike a refused value, where the call succeeds
    // and hands back an error.
    EXPECT_EQ(rule->CheckDefinition(nullptr, error, nullptr), E_INVALIDARG) << component;
    EXPECT_EQ(rule->InitializeFromSetting(nullptr), E_INVALIDARG) << component;
  }
}

TEST_F(PartitionHexRules, TheChecksRefuseValuesOutsideTheirBounds)
{
  // A rule, a value, and whether the check refuses it; each case starts from the defaults.
  struct Case
  {
    VyrQelExtIRule* rule;
    const char* name;
    // Held as a double for every case; when integer is set it is cast back, so 3 reaches the rule
    // as an int.
    double value;
    bool integer;
    bool refused;
  };
  // The pairs show where bounds lie: an aspect ratio of 1.0 passes and 0.5 does not, and a shape
  // factor may be 0.0 but not 1.5. The angles differ in their limits: 181 degrees is refused
  // between curves, while a curvature angle of 300 passes and 361 does not.
  const Case cases[] = {
      {_mesh, "NonHexShapeAndOrder", 3, true, false},
      {_mesh, "MeshSize", 0.0, false, true},
      {_mesh, "MeshSize", -1.0, false, true},
      {_mesh, "MeshSize", 0.5, false, false},
      {_quality, "AspectRatio", 0.5, false, true},
      {_quality, "AspectRatio", 1.0, false, false},
      {_quality, "AspectRatio", 1e6, false, false},
      {_quality, "ShapeFactor", 1.5, false, true},
      {_quality, "ShapeFactor", 0.0, false, false},
      {_topology, "AngleBetweenCurves", 181.0 * VyrDegreeToRadian, false, true},
      {_topology, "CurvatureAngle", 300.0 * VyrDegreeToRadian, false, false},
      {_topology, "CurvatureAngle", 361.0 * VyrDegreeToRadian, false, true},
      {_topology, "GeometrySimplification", -1.0, false, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
    // The cases share the fixture's rules, so each must undo the one before: the 181 degrees left
    // in AngleBetweenCurves would otherwise have the 300 degree curvature case refused as well.
    ASSERT_EQ(c.rule->Initialize(), S_OK);
    if (c.integer)
      Set(c.rule, c.name, static_cast<int>(c.value));
    else
      Set(c.rule, c.name, c.value);
    // Only the presence of a key is compared, not its text.
    EXPECT_EQ(CheckedKey(c.rule).empty(), !c.refused);
  }
  // A choice past its list is refused, by the write or by the check.
  _mesh->Initialize();
  const int fourth = 4;
  if (SUCCEEDED(_mesh->SetParameter("NonHexShapeAndOrder", 1, &fourth)))
  {
    EXPECT_NE(CheckedKey(_mesh), "");
  }

  // A simplification switched off is accepted whatever its length.
  _topology->Initialize();
  Set(_topology, "GeometrySimplification", -1.0);
  // The unsigned char overload writes the use flag and leaves the length at -1.0, the value
  // refused in the table above while the flag was on.
  const unsigned char off = 0;
  ASSERT_EQ(_topology->SetParameter("GeometrySimplification", 1, &off), S_OK);
  EXPECT_EQ(CheckedKey(_topology), "");
}

TEST_F(PartitionHexRules, TheParameterAccessReadsAndWritesTheMeshSizeUnderTheMesherName)
{
  double real = -1.0;
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "MeshSizeValue", real), S_OK);
  EXPECT_EQ(real, 10.0);
  // Written under the mesher's name, then read back from the rule itself and under the rule's own
  // name: both names must lead to the same parameter.
  EXPECT_EQ(_access->SetGlobalSpecification(_rules, "MeshSizeValue", 2.5), S_OK);
  double size = 0.0;
  _mesh->GetParameter("MeshSize", 1, &size);
  EXPECT_EQ(size, 2.5);
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "MeshSize", real), S_OK);
  EXPECT_EQ(real, 2.5);

  int value = -1;
  EXPECT_EQ(_access->SetGlobalSpecification(_rules, "ElementShape", 2), S_OK);
  EXPECT_EQ(_access->GetGlobalSpecification(_rules, "ElementShape", value), S_OK);
  EXPECT_EQ(value, 2);

  // A null object fails and leaves the output at 0.
  value = 7;
  real = 7.0;
  EXPECT_EQ(_access->GetGlobalSpecification(nullptr, "ElementShape", value), E_INVALIDARG);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(_access->GetGlobalSpecification(nullptr, "MeshSizeValue", real), E_INVALIDARG);
  EXPECT_EQ(real, 0.0);
  EXPECT_EQ(_access->SetGlobalSpecification(nullptr, "ElementShape", 1), E_INVALIDARG);
  EXPECT_EQ(_access->SetGlobalSpecification(nullptr, "MeshSizeValue", 1.0), E_INVALIDARG);

  VyrUnicodeString type;
  EXPECT_EQ(_access->GetRulesSetType(type), S_OK);
  EXPECT_EQ(type, "VyrQelPartitionHexRule");
}

// Objects are made from the late type name alone, so the query succeeds only if an extension is
// registered for that name. The three rule types must answer as rules, the mesher type as the
// parameter access.
TEST(PartitionHexRegistrations, EachExtensionAnswersOnTheHostObjectsOfItsLateType)
{
  struct Case
  {
    const char* lateType;
    const IID& iid;
  };
  const Case cases[] = {
      {"VyrQelPartitionHexMeshRule", IID_VyrIQelRule},
      {"VyrQelPartitionHexQualityRule", IID_VyrIQelRule},
      {"VyrQelPartitionHexTopologyRule", IID_VyrIQelRule},
      {"VyrQelPartitionHexMesher", IID_VyrIQelMesherParameterAccess},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.lateType);
    auto* object = new VyrObject(c.lateType);
    void* found = nullptr;
    EXPECT_EQ(object->QueryInterface(c.iid, &found), S_OK);
    ASSERT_NE(found, nullptr);
    // The query handed out a reference of its own, which is released apart from the one held since
    // the object's creation.
    static_cast<VyrBaseUnknown*>(found)->Release();
    object->Release();
  }
}
