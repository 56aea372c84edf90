// The frame that every topology rule of the hole family, and the fillet, rectangle, disc, bead and
// dart recognition, shares (the phases it acts on, what it answers for a missing or wrong topology,
// its component) and the range checks of the suppression rules, and the first phase of the 3D-hole
// and bead suppressions on a made part. Their other work on real holes is tested through host requests
// (tests/Host).
#include "MadePart.h"
#include "VyrIQelRule.h"
#include "VyrObject.h"
#include "VyrQelError.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeatureShape.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
void SetRange(VyrIQelRule* rule, int shape, const unsigned char flags[2], const double range[2])
{
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(shape);
  selection->SetParameterRange(0, flags, range);
  rule->SetSelection(selection.Get());
}
}  // namespace

TEST(HoleRules, TheSuppressionChecksRefuseNegativeAndCrossedBounds)
{
  struct Case
  {
    double lower, upper;
    const char* key;  // null: no error
  };
  const Case cases[] = {{5.0, 2.0, "RuleERR_0015"}, {-1.0, 10.0, "RuleERR_0014"}, {0.0, 10.0, nullptr},
                        {0.0, 0.0, nullptr},        {2.0, -3.0, "RuleERR_0014"}};
  for (const char* lateType : {"VyrQelTopRuleSuppressHole", "VyrQelTopRuleSuppress3DHole"})
    for (const Case& c : cases)
    {
      SCOPED_TRACE(std::string(lateType) + " " + std::to_string(c.lower) + " " + std::to_string(c.upper));
      VyrIQelRule* rule = nullptr;
      ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK);
      const unsigned char both[2] = {1, 1};
      const double range[2] = {c.lower, c.upper};
      SetRange(rule, VyrQelShapeHole, both, range);
      VyrQelError* error = nullptr;
      EXPECT_EQ(rule->CheckDefinition(nullptr, error, nullptr), S_OK);
      if (c.key)
      {
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->GetKey(), c.key);
        EXPECT_EQ(error->GetCatalog(), "VyrQelRulesError");
      }
      else
        EXPECT_EQ(error, nullptr);
      if (error)
        error->Release();
      rule->Release();
    }
}

// A suppression rule without selection names no range: its check reports that alone, with the
// rule's name as the only parameter.
TEST(HoleRules, ASuppressionRuleWithoutSelectionIsReportedAsSuch)
{
  for (const char* lateType : {"VyrQelTopRuleSuppressHole", "VyrQelTopRuleSuppressOblongHole",
                               "VyrQelTopRuleSuppress3DHole", "VyrQelTopSuppressBeadRule",
                               "VyrQelTopRuleSuppressFlangeHole"})
  {
    SCOPED_TRACE(lateType);
    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK);
    VyrQelFeatureSelection* selection = nullptr;
    rule->GetSelection(selection);
    ASSERT_EQ(selection, nullptr);
    VyrQelError* error = nullptr;
    EXPECT_EQ(rule->CheckDefinition(nullptr, error, nullptr), S_OK);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetKey(), "RuleERR_0007");
    EXPECT_EQ(error->GetCatalog(), "VyrQelRulesError");
    EXPECT_EQ(error->GetNLSDiagnosticParams().size(), 1u);
    error->Release();
    rule->Release();
  }
}

TEST(HoleRules, AFlangeHoleSuppressionChecksItsHeightRangeToo)
{
  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelTopRuleSuppressFlangeHole", rule), S_OK);
  const unsigned char both[2] = {1, 1};
  const double diameters[2] = {0.0, 10.0};
  const double heights[2] = {5.0, 2.0};
  SetRange(rule, VyrQelShapeFlangeHole, both, diameters);
  VyrQelFeatureSelection* selection = nullptr;
  ASSERT_EQ(rule->GetSelection(selection), S_OK);
  selection->SetParameterRange(1, both, heights);
  VyrQelError* error = nullptr;
  EXPECT_EQ(rule->CheckDefinition(nullptr, error, nullptr), S_OK);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetKey(), "RuleERR_0015");
  ASSERT_EQ(error->GetNLSDiagnosticParams().size(), 4u);
  EXPECT_NE(std::string(error->GetNLSDiagnosticParams()[1].c_str()).find("eight"), std::string::npos);
  error->Release();
  rule->Release();
}

TEST(HoleRules, EveryRuleFiltersItsPhasesAndArguments)
{
  // What each rule answers for a null topology, and on an object that is no topology in phases 1,
  // 2 and outside 1 to 3.
  struct Case
  {
    const char* lateType;
    HRESULT nullTopology, phase1, phase2, outside;
  };
  const Case cases[] = {
      {"VyrQelTopRuleRecognizeHole", E_UNEXPECTED, S_FALSE, E_FAIL, S_FALSE},
      {"VyrQelTopRuleRecognizeOblongHole", E_UNEXPECTED, S_FALSE, E_FAIL, S_FALSE},
      {"VyrQelTopRuleRecognizeFillet", E_UNEXPECTED, S_FALSE, E_FAIL, S_FALSE},
      {"VyrQelTopRuleRecognizeRectangle", E_UNEXPECTED, S_FALSE, E_FAIL, S_FALSE},
      {"VyrQelTopRuleRecognize3DHole", E_UNEXPECTED, S_FALSE, E_FAIL, S_FALSE},
      {"VyrQelTopRuleRecognizeFlangeHole", E_UNEXPECTED, S_FALSE, E_FAIL, S_FALSE},
      {"VyrQelTopRuleRecognizeDisc", E_UNEXPECTED, S_FALSE, E_FAIL, S_FALSE},
      {"VyrQelTopRuleRecognizeBead", E_UNEXPECTED, S_FALSE, E_FAIL, S_FALSE},
      {"VyrQelTopRuleRecognizeDart", E_UNEXPECTED, S_FALSE, E_FAIL, S_FALSE},
      {"VyrQelTopRuleSuppressHole", E_INVALIDARG, E_FAIL, S_FALSE, S_FALSE},
      {"VyrQelTopRuleSuppressOblongHole", E_INVALIDARG, E_FAIL, S_FALSE, S_FALSE},
      {"VyrQelTopRuleSuppress3DHole", E_INVALIDARG, E_FAIL, S_FALSE, S_FALSE},
      {"VyrQelTopSuppressBeadRule", E_INVALIDARG, E_FAIL, S_OK, S_OK},
      {"VyrQelTopRuleSuppressFlangeHole", E_INVALIDARG, S_FALSE, S_FALSE, S_FALSE},
      {"VyrQelTopRuleSuppressLogo", E_UNEXPECTED, S_FALSE, S_FALSE, S_FALSE},
      {"VyrQelTopRuleSuppressFlanges", S_OK, S_OK, S_OK, S_OK},
  };
  VyrObject* other = new VyrObject("VyrTestHoleRulesNothingObj", "VyrTestHoleRulesNothing");
  const auto phase = [](int n) { return static_cast<VyrQelRuleProcessPhase>(n); };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.lateType);
    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(c.lateType, rule), S_OK);
    EXPECT_EQ(rule->Execute(nullptr, phase(2)), c.nullTopology);
    EXPECT_EQ(rule->Execute(other, phase(1)), c.phase1);
    EXPECT_EQ(rule->Execute(other, phase(2)), c.phase2);
    EXPECT_EQ(rule->Execute(other, phase(0)), c.outside);
    EXPECT_EQ(rule->Execute(other, phase(4)), c.outside);
    VyrUnicodeString component("given");
    EXPECT_EQ(rule->GetComponent(component), S_OK);
    const bool flange = std::string(c.lateType) == "VyrQelTopRuleSuppressFlanges";
    EXPECT_EQ(std::string(component.c_str()), flange ? "given" : "Topology");
    rule->Release();
  }
  other->Release();
}


// Phase 1 of the 3D-hole and bead suppressions cleans the hole of every face that the engine marked
// as the face of a removed feature (status bit 17): on the plate with holes, the nine faces that
// close its holes, each through its contour.
TEST(HoleRules, PhaseOneCleansTheHoleOfEveryMarkedFace)
{
  constexpr int kFeatureMarkedFace = 0x20000;
  for (const char* lateType : {"VyrQelTopRuleSuppress3DHole", "VyrQelTopSuppressBeadRule"})
  {
    SCOPED_TRACE(lateType);
    BuiltPart part("plate-with-holes.step", 2.5);
    ASSERT_TRUE(SUCCEEDED(part.built));
    std::vector<VyrQelTopFace*> marked;
    for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
      if (!face->IsActive() && face->GetFirstContour())
      {
        face->SetFlag(kFeatureMarkedFace);
        marked.push_back(face);
      }
    ASSERT_EQ(marked.size(), 9u);
    const auto cleaned = [&marked] {
      int count = 0;
      for (const VyrQelTopFace* face : marked)
        count += face->GetFirstContour()->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned) ? 1 : 0;
      return count;
    };
    ASSERT_EQ(cleaned(), 0);

    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK);
    EXPECT_EQ(rule->Execute(part.topology, static_cast<VyrQelRuleProcessPhase>(1)), S_OK);
    rule->Release();
    EXPECT_EQ(cleaned(), 9);
  }
}

// A marked hole that cannot be cleaned ends the walk: the holes after it stay. The 3D-hole rule
// answers that failure, the bead rule S_OK.
TEST(HoleRules, PhaseOneStopsAtTheFirstMarkedHoleThatCannotBeCleaned)
{
  constexpr int kFeatureMarkedFace = 0x20000;
  struct Case
  {
    const char* lateType;
    bool failureAnswered;
  };
  for (const Case& c : {Case{"VyrQelTopRuleSuppress3DHole", true}, Case{"VyrQelTopSuppressBeadRule", false}})
  {
    SCOPED_TRACE(c.lateType);
    BuiltPart part("plate-with-holes.step", 2.5);
    ASSERT_TRUE(SUCCEEDED(part.built));
    std::vector<VyrQelTopFace*> marked;
    for (VyrQelTopFace* face = part.Manager()->GetFirstFace(); face; face = static_cast<VyrQelTopFace*>(face->GetNext()))
      if (!face->IsActive() && face->GetFirstContour())
      {
        face->SetFlag(kFeatureMarkedFace);
        marked.push_back(face);
      }
    ASSERT_EQ(marked.size(), 9u);
    // The first marked face, without its tessellation, cannot be given back to the domain.
    VyrQelTessFace* tessellation = marked.front()->GetTessFace();
    marked.front()->SetTessFace(nullptr);

    VyrIQelRule* rule = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(c.lateType, rule), S_OK);
    const HRESULT result = rule->Execute(part.topology, static_cast<VyrQelRuleProcessPhase>(1));
    rule->Release();
    marked.front()->SetTessFace(tessellation);
    EXPECT_EQ(FAILED(result), c.failureAnswered) << std::hex << result;
    int cleaned = 0;
    for (const VyrQelTopFace* face : marked)
      cleaned += face->GetFirstContour()->HasStatus(VyrQelTopFaceContourStatus::HoleCleaned) ? 1 : 0;
    EXPECT_EQ(cleaned, 0);
  }
}
