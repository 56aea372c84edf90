// What a rule query of a rule set asks for (`VyrQelRulesSet::GetRules`): the rules whose family,
// late type and feature shape match, and, with `Active` set, only the rules that are switched on.
// An empty text or a shape of 0 matches every rule.
#pragma once

#include "VyrUnicodeString.h"

class VyrIQelRule;

class VyrQelRuleFilter
{
public:
  VyrQelRuleFilter() { Initialize(); }

  // Back to the defaults: every rule, active or not.
  void Initialize()
  {
    Component.Clear();
    Type.Clear();
    Shape = 0;
    Active = 0;
  }

  // Whether the rule passes the filter.
  bool Matches(const VyrIQelRule* rule) const;

  VyrUnicodeString Component;  // the family of `GetComponent`: "Mesh", "Topology" ...
  VyrUnicodeString Type;       // the late type of the rule, compared exactly
  int Shape = 0;               // the shape of the rule's feature selection
  int Active = 0;              // 1: active rules only
};
