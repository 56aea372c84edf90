// The rules mesher: a surface mesher whose behaviour comes from the rule set of the mesh part.
//
// It builds the rule set from the part's rules and the mesher's default rules, has it checked and
// completed by the rules-mesher adapter found on its own object, sorts it into execution order and
// sets up topology and studio from it. A missing or inconsistent rule set fails the request with
// "RuleERR_0005" of catalog "VyrQelRulesError".
#pragma once

#include "VyrQelSurfaceMesherADP.h"

class VyrIQelStudio;
class VyrQelRulesSet;

class VyrQelExtIRulesMesher : public VyrQelSurfaceMesherADP
{
  VYR_DECLARE_CLASS(VyrQelExtIRulesMesher)

public:
  VyrQelExtIRulesMesher();
  ~VyrQelExtIRulesMesher() override;

  HRESULT CloseEdition() override;
  HRESULT Remove() override;
  HRESULT Initialize() override;
  HRESULT InitializeStudio() override;
  HRESULT UpdateParameters() override;
  HRESULT BeforeUpdating(VyrIQelMeshPart* part) override;
  HRESULT InitializeStudioParameters(VyrQelStMesherParameters parameters) override;
  HRESULT RegisterGlobalMeshError() override;

  // Builds the mesher's rule set from the part; E_INVALIDARG for a null part.
  virtual HRESULT BuildRulesSet(VyrIQelMeshPart* part);
  // Has the adapter check the mesher's own rule set; E_INVALIDARG for a null argument.
  virtual HRESULT CheckRulesSet(VyrQelRulesSet* rules);
  virtual HRESULT AddDefaultRulesForMappedMeshing();
  virtual HRESULT AddDefaultRules();

  // Gives the topology the rule set.
  HRESULT InitializeTopology();
  // Puts the rule set into its execution order.
  HRESULT SortRules();
  // Dumps the studio's vertex parameters into `file`.
  HRESULT WriteUV(const VyrUnicodeString& file);
  // Configures a studio from the first surface mesher rule of `rules`; used by the adapters of
  // other meshers.
  static HRESULT InitializeStudioParameters(VyrQelRulesSet* rules, VyrIQelStudio* studio);

  // Default rules; sizes are lengths.
  HRESULT AddBeadsDefaultRules(double minimumSize, double size);
  HRESULT AddFlangesDefaultRules(double size);
  HRESULT AddFilletsDefaultRules(double size);
  HRESULT AddRemoveFilletRule(double minimumSize, double size);

  VyrQelRulesSet* GetRulesSet() const { return _rulesSet; }

protected:
  VyrQelRulesSet* _rulesSet = nullptr;
};
