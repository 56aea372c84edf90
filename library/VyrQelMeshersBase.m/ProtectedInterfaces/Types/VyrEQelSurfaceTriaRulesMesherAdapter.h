// The rules-mesher adapter of the triangle surface mesher: checks its mesh, topology and quality rules,
// completes the rule set, sets up the studio and translates the parameter names of the callers into
// those of its rules.
#pragma once

#include "VyrQelExtIRulesMesherAdapter.h"

class VyrEQelSurfaceTriaRulesMesherAdapter : public VyrQelExtIRulesMesherAdapter
{
  VYR_DECLARE_CLASS(VyrEQelSurfaceTriaRulesMesherAdapter)

public:
  VyrEQelSurfaceTriaRulesMesherAdapter();
  ~VyrEQelSurfaceTriaRulesMesherAdapter() override;

  HRESULT CheckRulesSet(VyrQelRulesSet* rules) override;
  HRESULT CompleteRulesSet(VyrQelRulesSet* rules) override;
  HRESULT InitializeStudioParameters(VyrQelRulesSet* rules, VyrBaseUnknown* studio) override;
  using VyrQelExtIRulesMesherAdapter::GetParameter;
  HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name, unsigned char& value) override;
  HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name, int& value) override;
  HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name, double& value) override;

  // The studio's criteria sets from the quality rule.
  HRESULT SetOptimizationCriteria(VyrQelRulesSet* rules, VyrBaseUnknown* studio);
};
