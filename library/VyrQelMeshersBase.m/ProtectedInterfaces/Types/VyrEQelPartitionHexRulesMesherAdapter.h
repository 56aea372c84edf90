// The rules-mesher adapter of the partition hex mesher: the surface adapter with its rules
// "VyrQelPartitionHexMeshRule", "VyrQelPartitionHexTopologyRule" and "VyrQelPartitionHexQualityRule";
// the completion is the base's only (no disc, dart or split rules); "ElementShape" reads always
// succeed.
#pragma once

#include "VyrEQelSurfaceQuadRulesMesherAdapter.h"

class VyrEQelPartitionHexRulesMesherAdapter : public VyrEQelSurfaceQuadRulesMesherAdapter
{
  VYR_DECLARE_CLASS(VyrEQelPartitionHexRulesMesherAdapter)

public:
  VyrEQelPartitionHexRulesMesherAdapter();
  ~VyrEQelPartitionHexRulesMesherAdapter() override;

  HRESULT CheckRulesSet(VyrQelRulesSet* rules) override;
  HRESULT CompleteRulesSet(VyrQelRulesSet* rules) override;
  using VyrEQelSurfaceQuadRulesMesherAdapter::GetParameter;
  HRESULT GetParameter(VyrBaseUnknown* object, const VyrUnicodeString& name, int& value) override;
};
