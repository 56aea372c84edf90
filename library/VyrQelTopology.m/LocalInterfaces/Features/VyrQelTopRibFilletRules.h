// The fillet-rib rules of the rule set that are switched on, for both kinds of rib fillet.
#pragma once

#include "VyrQelList.h"
#include "VyrResult.h"

class VyrIQelRule;
class VyrQelRulesSet;
class VyrQelTopFeatureManager;

constexpr const char* kVyrQelFilletRibRuleType = "VyrQelStFilletRibRule";

// Empties the list, then the rules of the feature manager's rule set. E_UNEXPECTED without feature
// manager, E_FAIL without the rule set.
HRESULT VyrQelTopRibFilletRules(VyrQelTopFeatureManager* features, VyrQelList<VyrIQelRule>& rules);
void VyrQelTopRibFilletRules(const VyrQelRulesSet* set, VyrQelList<VyrIQelRule>& rules);
