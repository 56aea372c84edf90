// The rule queries of the algorithm layer over the rule set of a topology.

#include "BuiltTopology.h"
#include "VyrFillDictionary.h"
#include "VyrIQelRule.h"
#include "VyrIQelTopology.h"
#include "VyrQelExtIRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelList.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrTestRulesTopology.h"
#include "WasherRule.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Adds an active fillet rule with a bounded width and its layer counts, and returns it as a
// borrowed pointer: the creation reference is given up before the return, so the pointer is good
// only while the rule set holds the rule.
VyrIQelRule* AddFilletRule(VyrQelRulesSet& rules, const char* lateType, double minWidth, double maxWidth,
                           int layers, int minimumLayers)
{
  VyrIQelRule* rule = nullptr;
  EXPECT_EQ(VyrQelRulesSetServicesPrivate::CreateRule(lateType, rule), S_OK) << lateType;
  rule->SetActivity(1);
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(6);
  const unsigned char both[2] = {1, 1};
  const double widths[2] = {minWidth, maxWidth};
  // Only the upper radius bound is flagged as set, so the 0.0 beside it is a filler and not a
  // limit.
  const unsigned char upperOnly[2] = {0, 1};
  const double radii[2] = {0.0, 20.0};
  selection->SetParameterRange(0, both, widths);
  selection->SetParameterRange(2, upperOnly, radii);
  rule->SetSelection(selection.Get());
  rule->SetParameter("NbLayers", 1, &layers);
  rule->SetParameter("NbMinLayers", 1, &minimumLayers);
  rules.AddRule(rule);
  // The release has to follow AddRule, which leaves the rule set as the holder of the rule.
  rule->Release();
  return rule;
}
}  // namespace

// The default rule is queried alone first, then with two volatile rules beside it, so that the
// change in the result comes from the volatile ones alone.
TEST(ManagerAlgorithmsRules, TakeUserAndVolatileFilletRulesElseTheDefaultOnes)
{
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  VyrTestRulesTopology topology(rules.Get());
  VyrQelTopManagerAlgorithms algorithms;
  VyrQelList<VyrIQelRule> found;
  // These queries return a count as an int, so a failure comes back as a negative value in its
  // place.
  EXPECT_EQ(algorithms.HasUserFilletRules(found), static_cast<int>(E_FAIL));  // no topology
  EXPECT_EQ(algorithms.HasDefaultFilletRules(found), -1);
  // The failure code does not stop the test: the rule queries below still reach the rule set
  // through this topology.
  ASSERT_EQ(algorithms.Initialize(&topology), E_UNEXPECTED);  // no topology manager behind it

  AddFilletRule(*rules, "VyrQelStFilletRule_Default", 1.0, 2.0, 3, 0);
  int nb = 0;
  double* widths = nullptr;
  double* radii = nullptr;
  int* layers = nullptr;
  // The query allocates the three arrays and the caller frees them with delete[]. Widths and radii
  // hold two entries a rule, lower then upper, so rule i is at 2*i and 2*i+1; layers hold one
  // entry a rule.
  ASSERT_EQ(algorithms.GetFilletRules(0, nb, widths, radii, layers), S_OK);
  ASSERT_EQ(nb, 1);
  EXPECT_EQ(widths[0], 1.0);
  EXPECT_EQ(widths[1], 2.0);
  EXPECT_EQ(radii[0], 0.0);  // no lower bound
  EXPECT_EQ(radii[1], 20.0);
  EXPECT_EQ(layers[0], 3);
  delete[] widths;
  delete[] radii;
  delete[] layers;

  AddFilletRule(*rules, "VyrQelStFilletRule_Volatile", 4.0, 6.0, 5, 2);
  AddFilletRule(*rules, "VyrQelStFilletRule_Volatile", 7.0, 9.0, 1, 0);
  // The same pointers are filled again with new arrays, which is why the first ones are deleted
  // beforehand.
  ASSERT_EQ(algorithms.GetFilletRules(0, nb, widths, radii, layers), S_OK);
  ASSERT_EQ(nb, 2);  // the volatile ones take the place of the default
  EXPECT_EQ(widths[0], 4.0);
  // A minimum layer count above zero is given back negated and wins over NbLayers: 5 layers with a
  // minimum of 2 give -2, while 1 layer with a minimum of 0 gives 1.
  EXPECT_EQ(layers[0], -2);  // at least two layers
  EXPECT_EQ(widths[2], 7.0);
  EXPECT_EQ(layers[1], 1);
  delete[] widths;
  delete[] radii;
  delete[] layers;
  // The default rule is still in the set and still counted; GetFilletRules merely passes over it
  // while volatile rules exist.
  EXPECT_EQ(algorithms.HasDefaultFilletRules(found), 1);
  EXPECT_EQ(algorithms.HasVolatileFilletRules(found), 2);
}

TEST(ManagerAlgorithmsRules, FilletRibRulesGiveTheirWidthAndRadiusRanges)
{
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  VyrTestRulesTopology topology(rules.Get());
  VyrQelTopManagerAlgorithms algorithms;
  ASSERT_EQ(algorithms.Initialize(&topology), E_UNEXPECTED);  // no topology manager behind it

  VyrIQelRule* rule = nullptr;
  ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStFilletRibRule", rule), S_OK);
  rule->SetActivity(1);
  VyrQelFeatureSelection_var selection;
  selection.Attach(new VyrQelFeatureSelection);
  selection->SetType(15);
  const unsigned char both[2] = {1, 1};
  const double widths[2] = {2.0, 8.0};
  const unsigned char lowerOnly[2] = {1, 0};
  const double radii[2] = {0.5, 0.0};
  selection->SetParameterRange(0, both, widths);
  // The radius is parameter 1 in this selection, whereas the fillet rules above keep it at
  // parameter 2. Its upper value of 0.0 is not flagged, so it must not come back as a bound.
  selection->SetParameterRange(1, lowerOnly, radii);
  rule->SetSelection(selection.Get());
  const int layers = 4;
  rule->SetParameter("NbLayers", 1, &layers);
  rules->AddRule(rule);
  rule->Release();

  int nb = 0;
  double* width = nullptr;
  double* radius = nullptr;
  int* nbLayers = nullptr;
  ASSERT_EQ(algorithms.GetFilletRibRules(nb, width, radius, nbLayers), S_OK);
  ASSERT_EQ(nb, 1);
  EXPECT_EQ(width[0], 2.0);
  EXPECT_EQ(width[1], 8.0);
  EXPECT_EQ(radius[0], 0.5);
  EXPECT_EQ(radius[1], std::numeric_limits<double>::max());  // no upper bound
  EXPECT_EQ(nbLayers[0], 4);
  delete[] width;
  delete[] radius;
  delete[] nbLayers;
}

TEST(ManagerAlgorithmsRules, WasherRulesGiveTheirDiameterRangesAndTheHeightOfTheirRows)
{
  // A really built plate is needed here, because a row height of 0 is resolved from the mesh
  // specifications of its topology manager.
  VyrTestBuiltTopology plate(VyrTestBodies::Plate());
  ASSERT_EQ(plate.built, S_OK);
  VyrQelRulesSet_var rules;
  rules.Attach(new VyrQelRulesSet);
  plate.topology.rules = rules.Get();
  plate.Manager().GetMeshSpecs()->SetMeshSizes(5.0, 2.0, 7.5);

  const unsigned char upperOnly[2] = {0, 1};
  const unsigned char both[2] = {1, 1};
  const unsigned char none[2] = {0, 0};
  const double small[2] = {0.0, 12.0};
  const double large[2] = {12.0, 30.0};
  AddWasherRule(*rules, upperOnly, small, 2, 0.0, 1.5);  // a height of 0 is the minimum mesh size
  AddWasherRule(*rules, none, large, 1, 1.0, 1.0);       // no range: not a washer rule
  AddWasherRule(*rules, both, large, 0, 1.0, 1.0);       // no rows: no height
  {
    // One row, but the heights of the other rows cannot be read: the rule is skipped.
    VyrIQelRule* unreadable = nullptr;
    ASSERT_EQ(VyrQelRulesSetServicesPrivate::CreateRule("VyrQelStMeshAroundHoleRule", unreadable), S_OK);
    unreadable->SetActivity(1);
    VyrQelFeatureSelection_var selection;
    selection.Attach(new VyrQelFeatureSelection);
    selection->SetType(1);
    // The range is a valid one, so the height that was never set is the only thing that can keep
    // this rule out of the result.
    selection->SetParameterRange(0, both, large);
    unreadable->SetSelection(selection.Get());
    const int oneRow = 1;
    const double height = 1.0;
    unreadable->SetParameter("NbRows", 1, &oneRow);
    unreadable->SetParameter("Heigth1", 1, &height);
    rules->AddRule(unreadable);
    unreadable->Release();
  }

  int nb = 0;
  double* minimum = nullptr;
  double* maximum = nullptr;
  double* heights = nullptr;
  ASSERT_EQ(plate.algorithms.GetHoleWasherRules(nb, minimum, maximum, heights), S_OK);
  // Of the four rules the first and third remain, in the order they were added. Minimum and
  // maximum are separate arrays with one entry a rule, unlike the paired fillet widths.
  ASSERT_EQ(nb, 2);
  EXPECT_EQ(minimum[0], 0.0);
  EXPECT_EQ(maximum[0], 12.0);
  // Two rows: the first takes the minimum mesh size 2.0 for its height of 0, the other adds 1.5,
  // which makes 3.5.
  EXPECT_DOUBLE_EQ(heights[0], 2.0 + 1.5);
  EXPECT_EQ(minimum[1], 12.0);
  EXPECT_EQ(maximum[1], 30.0);
  EXPECT_EQ(heights[1], 0.0);
  delete[] minimum;
  delete[] maximum;
  delete[] heights;

  // Without a rule set the query fails, and it also resets nb, which still held 2 from the call
  // before.
  plate.topology.rules = nullptr;
  EXPECT_EQ(plate.algorithms.GetHoleWasherRules(nb, minimum, maximum, heights), E_FAIL);
  EXPECT_EQ(nb, 0);
}
