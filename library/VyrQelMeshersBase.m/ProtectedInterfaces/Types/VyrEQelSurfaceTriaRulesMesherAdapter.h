// The rules-mesher adapter of the triangle surface mesher: checks its mesh, topology and quality rules,
// completes the rule set, sets up the studio and translates the parameter names of the callers into
// those of its rules.
#pragma once

#include "VyrQelSurfaceShapeRulesMesherAdapter.h"

class VyrEQelSurfaceTriaRulesMesherAdapter : public VyrQelSurfaceShapeRulesMesherAdapter
{
  VYR_DECLARE_CLASS(VyrEQelSurfaceTriaRulesMesherAdapter)

public:
  VyrEQelSurfaceTriaRulesMesherAdapter();
  ~VyrEQelSurfaceTriaRulesMesherAdapter() override;

  HRESULT CompleteRulesSet(VyrQelRulesSet* rules) override;
  using VyrQelSurfaceShapeRulesMesherAdapter::GetParameter;
  HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name, int& value) override;

  // The studio's criteria sets from the quality rule.
  HRESULT SetOptimizationCriteria(VyrQelRulesSet* rules, VyrBaseUnknown* studio) override;

private:
  const Table& Kind() const override;
  void SetStudioModes(VyrQelRulesSet* rules, VyrIQelStudio* studio, int mode) override;
  Sizes ReadMeshSizes(VyrQelRulesSet* rules) override;
  HRESULT InstallSpecs(VyrQelRulesSet* rules, VyrIQelStudio* studio, VyrQelStSpecsManager* specs, int mode,
                       const Sizes& sizes) override;
};
