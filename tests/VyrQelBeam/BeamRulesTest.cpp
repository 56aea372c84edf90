// The beam rules start from their defaults, and the mesh rule refuses a minimum size above the mesh
// size; the beam parameter access exchanges the switches as 2 and 1.
#include "VyrEQelBeamMeshRule.h"
#include "VyrEQelBeamRulesMesherParameterAccess.h"
#include "VyrEQelBeamTopologyRule.h"
#include "VyrMathConstants.h"
#include "VyrQelError.h"
#include "VyrQelErrorServices.h"
#include "VyrQelRulesSet.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test a fresh rules set holding one mesh rule at its defaults. Tests that need the
// topology rule create and release it themselves.
class BeamRules : public ::testing::Test
{
protected:
  void SetUp() override
  {
    _rules = new VyrQelRulesSet();
    _mesh = new VyrEQelBeamMeshRule();
    _mesh->Initialize();
    _rules->AddRule(_mesh);
  }
  void TearDown() override
  {
    // Gives up the reference the fixture got from new, as the next line does for the set.
    _mesh->Release();
    _rules->Release();
    // Reported errors are kept outside the fixture, so they are cleared here to keep them from the
    // next test.
    VyrQelErrorServices::ClearReportedErrors();
  }

  VyrQelRulesSet* _rules = nullptr;
  VyrEQelBeamMeshRule* _mesh = nullptr;
};
}  // namespace

TEST_F(BeamRules, DefaultsAreAcceptedAndAMinimumAboveTheSizeIsNot)
{
  double size = 0.0;
  ASSERT_EQ(_mesh->GetParameter("MeshSize", 1, &size), S_OK);
  EXPECT_EQ(size, 10.0);
  VyrQelError* error = nullptr;
  EXPECT_EQ(_mesh->CheckDefinition(_rules, error, nullptr), S_OK);
  EXPECT_EQ(error, nullptr);

  const double minimum = 12.0;
  _mesh->SetParameter("MinMeshSize", 1, &minimum);
  // A refused definition is not a failed call: the result stays S_OK and the refusal arrives in
  // `error`, 12 being above the default size of 10. The caller owns that error and releases it.
  EXPECT_EQ(_mesh->CheckDefinition(_rules, error, nullptr), S_OK);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetKey(), "RuleERR_0023");
  error->Release();

  EXPECT_EQ(_mesh->CheckDefinition(nullptr, error, nullptr), E_INVALIDARG);
}

TEST_F(BeamRules, InitializingAgainRestoresEveryDefaultUse)
{
  const struct
  {
    const char* name;
    int changed;
    // Each changed value differs from its initial one, so a second Initialize that restored
    // nothing would be noticed.
    int initial;
  } uses[] = {{"AbsoluteSag", 1, 0}, {"ProportionalSag", 1, 0}, {"MinMeshSize", 2, 1}, {"MinimalMesh", 1, 0}};
  for (const auto& use : uses)
    ASSERT_EQ(_mesh->SetParameterUse(use.name, use.changed), S_OK) << use.name;
  ASSERT_EQ(_mesh->Initialize(), S_OK);
  for (const auto& use : uses)
  {
    // No use has the value -1, so an output left unwritten fails the comparison.
    int current = -1;
    ASSERT_EQ(_mesh->GetParameterUse(use.name, current), S_OK) << use.name;
    EXPECT_EQ(current, use.initial) << use.name;
  }
}

TEST_F(BeamRules, TheTopologyRuleKeepsTenDegreesInRadians)
{
  auto* topology = new VyrEQelBeamTopologyRule();
  topology->Initialize();
  double angle = 0.0;
  ASSERT_EQ(topology->GetParameter("AngleBetweenCurves", 1, &angle), S_OK);
  // The stored angle is about 0.1745; converting it back to degrees rounds, hence the tolerance.
  EXPECT_NEAR(angle * VyrRadianToDegree, 10.0, 1e-12);
  VyrUnicodeString component;
  topology->GetComponent(component);
  EXPECT_EQ(component, "Topology");
  topology->Release();
}

TEST_F(BeamRules, TheParameterAccessSpeaksTheMesherNames)
{
  auto* access = new VyrEQelBeamRulesMesherParameterAccess();
  double size = 0.0;
  EXPECT_EQ(access->GetGlobalSpecification(_rules, "MeshSizeValue", size), S_OK);
  EXPECT_EQ(size, 10.0);
  int minimal = 0;
  EXPECT_EQ(access->GetGlobalSpecification(_rules, "MinimalMesh", minimal), S_OK);
  // The rule's own use value for this switch starts at 0, and the access reports it as 1.
  EXPECT_EQ(minimal, 1);  // off
  EXPECT_EQ(access->SetGlobalSpecification(_rules, "MinimalMesh", 2), S_OK);
  EXPECT_EQ(access->GetGlobalSpecification(_rules, "MinimalMesh", minimal), S_OK);
  EXPECT_EQ(minimal, 2);
  EXPECT_EQ(access->GetGlobalSpecification(nullptr, "MinimalMesh", minimal), E_INVALIDARG);
  VyrUnicodeString type;
  access->GetRulesSetType(type);
  EXPECT_EQ(type, "VyrQelBeamRule");
  access->Release();
}

// Reals written under the mesher's names land on the rules' own parameters, and read back the same
// way; the topology rule checks nothing and the mesh rule belongs to the mesh component.
TEST_F(BeamRules, RealsWrittenByTheMesherNamesReachTheRuleParameters)
{
  auto* topology = new VyrEQelBeamTopologyRule();
  topology->Initialize();
  // The access looks for parameters in the set's rules, so the angle can be reached only once the
  // topology rule is in it.
  _rules->AddRule(topology);
  // A minimum above the size, which the mesh rule refuses, is no concern of the topology rule.
  const double minimum = 12.0;
  _mesh->SetParameter("MinMeshSize", 1, &minimum);
  VyrQelError* error = nullptr;
  EXPECT_EQ(topology->CheckDefinition(_rules, error, nullptr), S_OK);
  EXPECT_EQ(error, nullptr);
  VyrUnicodeString component;
  _mesh->GetComponent(component);
  EXPECT_EQ(component, "Mesh");

  auto* access = new VyrEQelBeamRulesMesherParameterAccess();
  // Each row gives the name asked of the access, the parameter it must land on and the rule that
  // holds it. The last row shows that a rule's own parameter name is accepted as well.
  const struct
  {
    const char* asked;
    const char* parameter;
    VyrIQelRule* holder;
  } names[] = {{"MeshSizeValue", "MeshSize", _mesh},
               {"AngleBetweenCurvesValue", "AngleBetweenCurves", topology},
               {"AbsoluteSagValue", "AbsoluteSag", _mesh},
               {"ProportionalSagValue", "ProportionalSag", _mesh},
               {"MinSizeForSagsValue", "MinMeshSize", _mesh},
               {"MeshSize", "MeshSize", _mesh}};
  double value = 3.25;
  for (const auto& n : names)
  {
    SCOPED_TRACE(n.asked);
    // Every row writes a new value, 4.25 up to 9.25, so the last row can't pass on the MeshSize
    // left by the first. These values are exact in binary, which allows exact comparison.
    value += 1.0;
    ASSERT_EQ(access->SetGlobalSpecification(_rules, n.asked, value), S_OK);
    double stored = 0.0;
    // Reads from the rule directly, so a write and a read that agreed on a wrong parameter would
    // not pass. The angle arrives as 5.25, with no conversion of units.
    ASSERT_EQ(n.holder->GetParameter(n.parameter, 1, &stored), S_OK);
    EXPECT_EQ(stored, value);
    double read = 0.0;
    EXPECT_EQ(access->GetGlobalSpecification(_rules, n.asked, read), S_OK);
    EXPECT_EQ(read, value);
  }
  EXPECT_EQ(access->SetGlobalSpecification(nullptr, "MeshSizeValue", 1.0), E_INVALIDARG);
  double read = 5.0;
  EXPECT_EQ(access->GetGlobalSpecification(nullptr, "MeshSizeValue", read), E_INVALIDARG);
  // On a null set the output is reset to 0, so the caller's earlier 5 doesn't survive the failure.
  EXPECT_EQ(read, 0.0);
  access->Release();
  topology->Release();
}
