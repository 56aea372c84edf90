// Holds the fillet specifications made by the fillet rules until every fillet rule of the rule
// set has run, then registers them with the specs manager in a corner-first order.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrQelList.h"

class VyrIQelRule;
class VyrIQelStSpec;
class VyrIQelStudio;
class VyrQelRulesSet;

class VyrQelStFilletSpecManager : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelStFilletSpecManager)

public:
  VyrQelStFilletSpecManager();
  ~VyrQelStFilletSpecManager() override;

  HRESULT Initialize(VyrIQelStudio* studio);
  HRESULT AddRule(VyrIQelRule* rule, VyrQelRulesSet* rules);
  HRESULT AddSpec(VyrIQelStSpec* spec);
  // S_FALSE while some fillet rule has not run yet.
  HRESULT RegisterSpecs();
  void Reset();

private:
  HRESULT SortSpecs();
  HRESULT SortSpecs(VyrQelList<VyrIQelStSpec>& specs);

  VyrIQelStudio* _Studio = nullptr;
  VyrQelList<VyrIQelStSpec> _Specs;
  VyrQelList<VyrIQelRule> _FilletRules;
  VyrQelList<VyrIQelRule> _RulesToRun;
};
