// The rules that improve a finished studio mesh: when they run, what they check of their limits
// against the rule set's minimum size, and that an inactive free optimisation leaves the mesh alone.
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelRule.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelMeshManagerServices.h"
#include "VyrQelDebugger.h"
#include "VyrQelError.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelStNode.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrStudioValidator.h"
#include "VyrSysPreferenceRepository.h"
#include "VyrTestAnsweringStudio.h"
#include "VyrTestStudio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The tests pick rules by position: 0 is the free optimisation, 1 the nodal deviation, 2 the
// follow-up split. Append new rules at the end, because reordering would silently run a test on
// another rule.
constexpr const char* kRules[] = {"VyrQelStFreeOptimizationRule", "VyrQelStNodalDeviationRule",
                                  "VyrQelStOpimizeFollowUpBySplitRule"};

// Builds a rule set from text: a surface mesher rule with sizes 5, 2 and 10, followed by the
// caller's rules. The minimum size of 2 is the bound the limit tests work against, so a limit of
// 5.0 lies above it.
VyrQelRulesSet_var Rules(const std::string& optimisation)
{
  const std::string text = "<RulesSet type=\"VyrQelRules\">\n"
                           "  <Rule type=\"VyrQelSurfaceMesherRule\" active=\"1\">\n"
                           "    <Parameter name=\"MeshSizeValue\">5</Parameter>\n"
                           "    <Parameter name=\"MinMeshSizeValue\">2</Parameter>\n"
                           "    <Parameter name=\"MaxMeshSizeValue\">10</Parameter>\n"
                           "  </Rule>\n" +
                           optimisation + "</RulesSet>\n";
  VyrQelRulesSet* rules = nullptr;
  // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns a
  // value.
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::ReadFromBuffer(text.c_str(), rules), S_OK)
      << VyrQelRulesSetServicesPrivate::GetLastReadError();
  VyrQelRulesSet_var held;
  // The holder takes the set over; nothing else here releases it. Callers must keep the returned
  // holder alive while they use a rule located in the set.
  held.Attach(rules);
  return held;
}

using AnsweringStudio = VyrTestAnsweringStudio<VyrQelStudioOfMesh>;

// A studio of mesh on a host part: the rules reach the part through the studio's base.
struct PartStudio
{
  PartStudio()
  {
    VyrQelMeshManagerServices::CreateManager(manager);
    manager->CreateMeshPart("part", "2D", nullptr, part);
    // The fixture's own reference, given back in the destructor, so that the part outlasts the
    // studio built on it.
    part->AddRef();
    test = std::make_unique<VyrTestStudio>(new AnsweringStudio(manager), part);
  }
  ~PartStudio()
  {
    // The studio goes first, since it was built on the part and the manager. Left to the member's
    // own destruction, it would go after this body, when both have already been released.
    test.reset();
    part->Release();
    manager->Release();
  }
  // A copy would release the same part and manager a second time.
  PartStudio(const PartStudio&) = delete;
  PartStudio& operator=(const PartStudio&) = delete;

  VyrIQelMeshManager* manager = nullptr;
  VyrIQelMeshPart* part = nullptr;
  std::unique_ptr<VyrTestStudio> test;
};

// The caller owns the returned rule and must release it. The pointer starts as null, so tests can
// check it before use.
VyrIQelRule* Created(const char* lateType)
{
  VyrIQelRule* rule = nullptr;
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK) << lateType;
  return rule;
}
}  // namespace

TEST(OptimizationRules, RunOnlyAfterTheMeshUpdateAndAnEmptyStudioIsLeftAsItIs)
{
  PartStudio host;
  VyrTestStudio& test = *host.test;
  for (const char* lateType : kRules)
  {
    SCOPED_TRACE(lateType);
    VyrIQelRule* rule = Created(lateType);
    ASSERT_NE(rule, nullptr);
    VyrUnicodeString component;
    EXPECT_EQ(rule->GetComponent(component), S_OK);
    EXPECT_EQ(component.Str(), "Mesh");
    // The phase is the right one here, so the missing studio alone explains the error. The next
    // call turns this round: a real studio in a phase the rule doesn't serve is a plain S_FALSE,
    // not an error.
    EXPECT_EQ(rule->Execute(nullptr, VyrQelRulePhaseAfterMeshUpdate), E_UNEXPECTED);
    EXPECT_EQ(rule->Execute(test.studio, VyrQelRulePhaseBeforeMesh), S_FALSE);
    rule->Release();
  }
  // Without nodes the free optimisation has nothing to do; the nodal deviation says so.
  VyrIQelRule* free = Created(kRules[0]);
  EXPECT_EQ(free->Execute(test.studio, VyrQelRulePhaseAfterMeshUpdate), S_OK);
  free->Release();
  VyrIQelRule* deviation = Created(kRules[1]);
  EXPECT_EQ(deviation->Execute(test.studio, VyrQelRulePhaseAfterMeshUpdate), S_FALSE);
  deviation->Release();
}

TEST(OptimizationRules, ALimitAboveTheMinimumSizeIsARuleErrorThatNamesIt)
{
  struct Case
  {
    const char* name;
    std::string parameters;
    bool refused;
  };
  // Against the minimum size of 2, a perimeter of 5.0 is refused, while the default of 0.1 passes.
  // The displacement is refused for a different reason: it must be greater than zero.
  const Case cases[] = {
    {"defaults", "", false},
    {"perimeter above the minimum size",
     "    <Parameter name=\"MaxPerimeterValue\">5.0</Parameter>\n", true},
    {"displacement not positive", "    <Parameter name=\"MaxDisplacementValue\">0</Parameter>\n", true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const VyrQelRulesSet_var rules =
      Rules("  <Rule type=\"VyrQelStFreeOptimizationRule\" active=\"1\">\n" + c.parameters + "  </Rule>\n");
    // Finds the rule through one of its parameters, even in the defaults case, where the text
    // doesn't mention that parameter. The rule belongs to the set, so unlike one from `Created` it
    // isn't released here.
    VyrIQelRule* rule = rules->LocateParameter("MaxPerimeterValue");
    ASSERT_NE(rule, nullptr);
    VyrQelError* error = nullptr;
    // A refused limit is not a failed call: the result is S_OK either way, and the verdict is
    // whether an error object came back. The caller releases that object.
    EXPECT_EQ(rule->CheckDefinition(rules, error, nullptr), S_OK);
    EXPECT_EQ(error != nullptr, c.refused);
    if (error)
      error->Release();
    EXPECT_EQ(rule->CheckDefinition(nullptr, error, nullptr), E_INVALIDARG);
  }

  // A switched-off deviation limit is not checked.
  const VyrQelRulesSet_var rules = Rules("  <Rule type=\"VyrQelStNodalDeviationRule\" active=\"1\">\n"
                                         "    <Parameter name=\"MaxDeviationFromBoundary\">5.0</Parameter>\n"
                                         "  </Rule>\n");
  VyrIQelRule* deviation = rules->LocateParameter("MaxDeviationFromBoundary");
  ASSERT_NE(deviation, nullptr);
  VyrQelError* error = nullptr;
  EXPECT_EQ(deviation->CheckDefinition(rules, error, nullptr), S_OK);
  EXPECT_EQ(error, nullptr);
  // The value stays 5.0 against a minimum of 2; only the switch changes. The same check that gave
  // no error now gives one.
  ASSERT_EQ(deviation->SetSwitchPosition("MaxDeviationFromBoundary", 1), S_OK);
  EXPECT_EQ(deviation->CheckDefinition(rules, error, nullptr), S_OK);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetKey(), "RuleERR_0011");
  error->Release();
}

TEST(OptimizationRules, AnInactiveFreeOptimisationWithoutModeMovesNoNode)
{
  PartStudio host;
  VyrQelExtIStPartition2D* face = host.test->AddFacePartition(1);
  // Three squares a side make 4 by 4 nodes, so node (column, row) has index row * 4 + column.
  // Indices 5 and 10 are (1, 1) and (2, 2), both off the boundary.
  const std::vector<VyrQelStNode*> grid = host.test->MakeQuadGrid(face, 3, 3);
  // The middle nodes off their regular places.
  for (VyrQelStNode* node : {grid[5], grid[10]})
  {
    const double* at = node->GetCoordinates();
    const double moved[3] = {at[0] + 0.3, at[1] + 0.2, at[2]};
    VyrQel3DPointOnSupport point(moved);
    node->SetPosition(&point);
  }
  // The numbers are copied because `GetCoordinates` returns a pointer; keeping the pointers could
  // end up comparing a node with itself.
  std::vector<std::vector<double>> before;
  for (VyrQelStNode* node : grid)
    before.push_back({node->GetCoordinates()[0], node->GetCoordinates()[1]});

  VyrIQelRule* rule = Created(kRules[0]);
  ASSERT_NE(rule, nullptr);
  rule->SetActivity(0);
  EXPECT_EQ(rule->Execute(host.test->studio, VyrQelRulePhaseAfterMeshUpdate), S_OK);
  for (std::size_t i = 0; i < grid.size(); ++i)
  {
    // Exact comparison is intended: a node that isn't moved keeps its very same values, so no
    // tolerance is needed.
    EXPECT_EQ(grid[i]->GetCoordinates()[0], before[i][0]);
    EXPECT_EQ(grid[i]->GetCoordinates()[1], before[i][1]);
  }
  ExpectStudioSound(*host.test->studio);
  rule->Release();
}

TEST(OptimizationRules, TheFreeOptimisationAnswersWithItsLastSmoothingOrDistortion)
{
  // On a studio without support the smoothing keeps the nodes where they are and answers S_FALSE,
  // the distortion limit answers S_OK: the rule's answer tells which ran last. An active rule
  // without mode smooths; the boundary nodes never move.
  const struct
  {
    int active;
    int mode;
    HRESULT result;
  } cases[] = {{1, 0, S_FALSE}, {0, 0, S_OK}, {1, 1, S_FALSE}, {1, 7, S_OK}, {0, 5, S_OK}};
  // Mode 0 shows the effect of the activity: active it answers S_FALSE, inactive S_OK. Among the
  // active cases, modes 0 and 1 end on the smoothing and mode 7 on the distortion limit.
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "active " << c.active << " mode " << c.mode);
    // A new studio for each case, so no positions or settings carry over from the one before.
    PartStudio host;
    VyrQelExtIStPartition2D* face = host.test->AddFacePartition(1);
    const std::vector<VyrQelStNode*> grid = host.test->MakeQuadGrid(face, 3, 3);
    std::vector<std::vector<double>> before;
    for (VyrQelStNode* node : grid)
      before.push_back({node->GetCoordinates()[0], node->GetCoordinates()[1]});
    VyrIQelRule* rule = Created(kRules[0]);
    ASSERT_NE(rule, nullptr);
    rule->SetActivity(c.active);
    const int mode[1] = {c.mode};
    ASSERT_EQ(rule->SetParameter("OptimMode", 1, mode), S_OK);
    EXPECT_EQ(rule->Execute(host.test->studio, VyrQelRulePhaseAfterMeshUpdate), c.result);
    for (std::size_t i = 0; i < grid.size(); ++i)
    {
      EXPECT_EQ(grid[i]->GetCoordinates()[0], before[i][0]);
      EXPECT_EQ(grid[i]->GetCoordinates()[1], before[i][1]);
    }
    ExpectStudioSound(*host.test->studio);
    rule->Release();
  }
}

TEST(OptimizationRules, TheFreeOptimisationTakesThePreferencesGivenAndKeepsItsDefaultsForTheOthers)
{
  VyrIQelRule* rule = Created(kRules[0]);
  ASSERT_NE(rule, nullptr);
  VyrSysPreferenceRepository* preferences = VyrSysPreferenceRepository::Create("FreeOptimisationRuleTest");
  preferences->WritePreference("VyrQelFreeOptimizationRuleMaxDisplacementValue", 0.4);
  preferences->WritePreference("VyrQelFreeOptimizationRuleMode", 5);
  preferences->WritePreference("VyrQelFreeOptimizationRuleFixBoundary", 0);
  EXPECT_EQ(rule->InitializeFromSetting(nullptr), E_INVALIDARG);
  ASSERT_EQ(rule->InitializeFromSetting(preferences), S_OK);
  // The readers start from -1, which no expected value equals, so a call that reports success
  // without writing still fails the comparison. There is one reader per type because the variable
  // must match the parameter's type.
  const auto real = [rule](const char* name)
  {
    double value = -1.0;
    EXPECT_EQ(rule->GetParameter(name, 1, &value), S_OK) << name;
    return value;
  };
  const auto whole = [rule](const char* name)
  {
    int value = -1;
    EXPECT_EQ(rule->GetParameter(name, 1, &value), S_OK) << name;
    return value;
  };
  EXPECT_EQ(real("MaxDisplacementValue"), 0.4);
  EXPECT_EQ(whole("OptimMode"), 5);
  // Starts at 1, the opposite of the 0 expected, for the same reason.
  unsigned char fixed = 1;
  ASSERT_EQ(rule->GetParameter("FixBoundary", 1, &fixed), S_OK);
  EXPECT_EQ(fixed, 0);
  // Not among the preferences: the defaults.
  EXPECT_EQ(whole("NbSmooth"), 1);
  EXPECT_EQ(whole("SmoothMode"), 2);
  EXPECT_EQ(real("MaxOffsetValue"), 0.01);
  EXPECT_EQ(real("MaxPerimeterValue"), 0.1);
  rule->Release();

  VyrIQelRule* deviation = Created(kRules[1]);
  ASSERT_NE(deviation, nullptr);
  EXPECT_EQ(deviation->InitializeFromSetting(nullptr), E_INVALIDARG);
  // The preferences written above are named for the other rule; this one still accepts the
  // repository.
  EXPECT_EQ(deviation->InitializeFromSetting(preferences), S_OK);
  deviation->Release();
}

TEST(OptimizationRules, TheDebuggerStopsTheRulesAtOnceOrHearsOfTheNodalDeviationStepAndMayStopAfterIt)
{
  PartStudio host;
  VyrIQelStudio* studio = host.test->studio;
  const std::vector<VyrQelStNode*> grid = host.test->MakeQuadGrid(host.test->AddFacePartition(1), 3, 3);
  const double* middle = grid[5]->GetCoordinates();
  const double moved[3] = {middle[0] + 0.3, middle[1] + 0.2, middle[2]};
  VyrQel3DPointOnSupport point(moved);
  grid[5]->SetPosition(&point);

  struct Case
  {
    const char* name;
    std::int16_t optimizationStop;
    std::int32_t mode;
    std::int16_t stopRequested;
    HRESULT result;
    std::int32_t step;  // the step the debugger holds after the nodal deviation
  };
  // The two immediate stops leave the debugger's mode as it was set, 0 and 1. The other two cases
  // reach the step and leave 5 there. They differ in the answer: a stop asked for after the step
  // turns S_OK into S_FALSE.
  const Case cases[] = {
    {"optimisation stop", 1, 0, 0, S_FALSE, 0},
    {"stop mode", 0, 1, 0, S_FALSE, 1},
    {"reported", 0, 0, 0, S_OK, 5},
    {"stop asked after the step", 0, 0, 1, S_FALSE, 5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    VyrQelDebugger debugger;
    VyrQelDebugOptions options;
    options.OptimizationStop = c.optimizationStop;
    options.Mode = c.mode;
    options.StopRequested = c.stopRequested;
    debugger.SetState(options);
    studio->SetDebugger(&debugger);
    // All cases share one studio, so an exit request left by an earlier case has to be cleared.
    studio->ExitRequested(0);
    VyrIQelRule* deviation = Created(kRules[1]);
    EXPECT_EQ(deviation->Execute(studio, VyrQelRulePhaseAfterMeshUpdate), c.result);
    deviation->Release();
    // Overwrites the options that were set with what the debugger holds after the run; the checks
    // below read that state.
    debugger.GetState(options);
    EXPECT_EQ(options.Mode, c.step);
    EXPECT_EQ(options.StepName.Str(), c.step == 5 ? "Optim_Free_Smooth" : "");
    EXPECT_EQ(studio->IsExitRequested() != 0, c.stopRequested != 0);
    // With no limit switched on the deviation rule moves no node.
    EXPECT_EQ(grid[5]->GetCoordinates()[0], moved[0]);
    EXPECT_EQ(grid[5]->GetCoordinates()[1], moved[1]);

    // The follow-up split stops at once as well.
    if (c.optimizationStop || c.mode == 1)
    {
      VyrIQelRule* followUp = Created(kRules[2]);
      EXPECT_EQ(followUp->Execute(studio, VyrQelRulePhaseAfterMeshUpdate), S_FALSE);
      followUp->Release();
    }
    // The debugger is local to this pass of the loop, so the studio must let go of it before it is
    // destroyed.
    studio->SetDebugger(nullptr);
  }
  // The last case leaves its exit request on the studio. With that cleared and no debugger
  // attached, the follow-up split runs through and answers S_OK.
  studio->ExitRequested(0);
  VyrIQelRule* followUp = Created(kRules[2]);
  EXPECT_EQ(followUp->Execute(studio, VyrQelRulePhaseAfterMeshUpdate), S_OK);
  followUp->Release();
  ExpectStudioSound(*studio);
}
