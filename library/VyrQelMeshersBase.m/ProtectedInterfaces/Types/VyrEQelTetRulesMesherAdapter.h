// The rules-mesher adapter of the tetrahedral meshers: the surface adapter with its rules
// "VyrQelTetMeshRule" and "VyrQelTetTopologyRule"; the completion adds a "VyrQelTetQualityRule" when
// the set has none; "SizeProgression" is always on and "MinCellsPerGap" only with layer control 3.
#pragma once

#include "VyrEQelSurfaceTriaRulesMesherAdapter.h"

class VyrEQelTetRulesMesherAdapter : public VyrEQelSurfaceTriaRulesMesherAdapter
{
  VYR_DECLARE_CLASS(VyrEQelTetRulesMesherAdapter)

public:
  VyrEQelTetRulesMesherAdapter();
  ~VyrEQelTetRulesMesherAdapter() override;

  HRESULT CheckRulesSet(VyrQelRulesSet* rules) override;
  HRESULT CompleteRulesSet(VyrQelRulesSet* rules) override;
  using VyrEQelSurfaceTriaRulesMesherAdapter::GetParameter;
  HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name, unsigned char& value) override;
};
