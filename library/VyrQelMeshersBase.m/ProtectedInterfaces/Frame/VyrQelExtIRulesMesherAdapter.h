// The base of the rules-mesher adapters: the behaviour that a mesher type keeps unless it says
// otherwise. Adapters are extensions of the mesher feature's late types; the extension object is
// itself the interface.
//
// The base accepts every rule set, completes it with the recognition rules of the rules mesher,
// creates the studio's subset manager, and reads parameters through the mesher parameter access of
// its own object (E_FAIL when that is missing).
#pragma once

#include "VyrIQelRulesMesherAdapter.h"

class VyrQelExtIRule;

class VyrQelExtIRulesMesherAdapter : public VyrIQelRulesMesherAdapter
{
  VYR_DECLARE_CLASS(VyrQelExtIRulesMesherAdapter)

public:
  VyrQelExtIRulesMesherAdapter();
  ~VyrQelExtIRulesMesherAdapter() override;

  HRESULT CheckRulesSet(VyrQelRulesSet* rules) override;
  HRESULT CompleteRulesSet(VyrQelRulesSet* rules) override;
  HRESULT InitializeStudioParameters(VyrQelRulesSet* rules, VyrBaseUnknown* studio) override;
  HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name,
                       VyrUnicodeString& value) override;
  HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name, unsigned char& value) override;
  HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name, int& value) override;
  HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name, double& value) override;

  // The one rule of late type `type`: none reports "RuleERR_0012", several "RuleERR_0013" (catalog
  // "VyrQelRulesError"); both leave `rule` null and answer S_OK.
  static HRESULT FindRule(VyrQelRulesSet* rules, const VyrUnicodeString& type, VyrQelExtIRule*& rule);
};
