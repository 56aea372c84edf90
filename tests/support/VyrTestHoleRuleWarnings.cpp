/*
 * Makes a rule set from a least mesh size and writes a test case's rows onto a hole rule.
 */
#include "VyrTestHoleRuleWarnings.h"

#include "VyrIQelRule.h"
#include "VyrQelRulesSetServicesPrivate.h"

VyrQelRulesSet_var VyrTestLeastSizeRules(double minimum)
{
  VyrQelRulesSet_var sized;
  sized.Attach(new VyrQelRulesSet());
  VyrIQelRule* mesherRule = nullptr;
  // The caller then gets a set without rules, not a null one.
  if (VyrQelRulesSetServicesPrivate::CreateRule("VyrQelSurfaceMesherRule", mesherRule) != S_OK || !mesherRule)
    return sized;
  mesherRule->SetParameter("MinMeshSizeValue", 1, &minimum);
  sized->AddRule(mesherRule);
  mesherRule->Release();
  return sized;
}

void VyrTestSetHoleRows(VyrIQelRule* rule, const VyrTestHoleRuleCase& c)
{
  const int eight = 8;
  rule->SetParameter("NbMinElements", 1, &eight);
  rule->SetParameter("NbRows", 1, &c.nbRows);
  const char* names[] = {"Heigth1", "Heigth2", "Heigth3"};
  // Heights past the third have no parameter and are dropped; missing ones leave theirs untouched.
  for (std::size_t k = 0; k < c.heights.size() && k < 3; ++k)
    rule->SetParameter(names[k], 1, &c.heights[k]);
}
