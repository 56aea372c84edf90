// The rules-mesher adapter of the generic surface rules mesher: checks its surface mesher and
// topology rules, completes the rule set and sets up the studio; parameters are read unchanged.
#pragma once

#include "VyrQelExtIRulesMesherAdapter.h"

class VyrEQelSurfaceRulesMesherAdapter : public VyrQelExtIRulesMesherAdapter
{
  VYR_DECLARE_CLASS(VyrEQelSurfaceRulesMesherAdapter)

public:
  VyrEQelSurfaceRulesMesherAdapter();
  ~VyrEQelSurfaceRulesMesherAdapter() override;

  HRESULT CheckRulesSet(VyrQelRulesSet* rules) override;
  HRESULT CompleteRulesSet(VyrQelRulesSet* rules) override;
  HRESULT InitializeStudioParameters(VyrQelRulesSet* rules, VyrBaseUnknown* studio) override;
};
