// What the tests of the hole rules' warnings share: rules whose least mesh size is given, and the
// cases of holes and rows that are or are not warned of, set on a rule as its row parameters.
#pragma once

#include "VyrQelRulesSet.h"

#include <vector>

class VyrIQelRule;

struct VyrTestHoleRuleCase
{
  const char* name;
  double smallest;              // the smallest hole diameter the rule selects
  int nbRows;                   // rows around the hole
  std::vector<double> heights;  // their heights, the first rows first
  const char* key;              // the warning expected, "" for none
};

// A rule set holding a surface mesher rule of least mesh size `minimum`.
VyrQelRulesSet_var VyrTestLeastSizeRules(double minimum);

// At least 8 elements round a hole, and the case's rows and heights.
void VyrTestSetHoleRows(VyrIQelRule* rule, const VyrTestHoleRuleCase& c);
