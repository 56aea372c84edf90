// Small steps shared by the meshers that add rules to a rule set: a rule made by its late type, a
// feature selection of a shape with ranges, and the rules of a family, type or shape.
#pragma once

#include "VyrIQelRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelList.h"
#include "VyrQelRuleFilter.h"
#include "VyrQelRulesSet.h"
#include "VyrQelRulesSetServicesPrivate.h"
#include "VyrQelTraceServices.h"

#include <string>

namespace VyrQelRuleMaking
{
// A new rule of that late type (one reference for the caller), switched on when `active`; null when
// nothing implements the type.
inline VyrIQelRule* CreateRule(const char* type, bool active = true)
{
  VyrIQelRule* rule = nullptr;
  if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule(type, rule)) || !rule)
  {
    // The rule sets of the feature meshers name rules that may not be part of this build.
    const std::string text = std::string("\"No rule implements the type ") + (type ? type : "") + "\"";
    VyrQelTraceServices::QelLogError("VyrQelRuleMaking.h", __LINE__, text.c_str(), E_FAIL);
    return nullptr;
  }
  if (rule && active)
    rule->SetActivity(1);
  return rule;
}

// Gives the rule a selection of that shape; the range of parameter `index` is [low, high] with
// both bounds used when `withRange` is set.
inline void Select(VyrIQelRule* rule, int shape, bool withRange = false, double low = 0.0, double high = 0.0)
{
  auto* selection = new VyrQelFeatureSelection();
  selection->SetType(shape);
  if (withRange)
  {
    const unsigned char flags[2] = {1, 1};
    const double range[2] = {low, high};
    selection->SetParameterRange(0, flags, range);
  }
  rule->SetSelection(selection);
  selection->Release();
}

// Adds the rule and releases the caller's reference; the addition's result.
inline HRESULT AddAndRelease(VyrQelRulesSet* rules, VyrIQelRule* rule)
{
  const HRESULT added = rules->AddRule(rule);
  rule->Release();
  return FAILED(added) ? added : S_OK;
}

// The rules that a filter with these fields and the flag 1 gives, in rule-set order.
inline VyrQelList<VyrIQelRule> Find(const VyrQelRulesSet* rules, const char* component, const char* type,
                                    int shape = 0)
{
  VyrQelList<VyrIQelRule> found;
  VyrQelRuleFilter filter;
  filter.Component = component ? component : "";
  filter.Type = type ? type : "";
  filter.Shape = shape;
  filter.Active = 1;
  rules->GetRules(found, filter);
  return found;
}
}  // namespace VyrQelRuleMaking
