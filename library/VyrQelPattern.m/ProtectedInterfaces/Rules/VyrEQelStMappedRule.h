// The mapped rule: an earlier form of the fillet rule that stored rule sets may still hold. It
// declares its parameters so that such a rule reads and shows, makes no specification, and on an
// upgrade gives a fillet rule that carries over its layers and its scope.
#pragma once

#include "VyrEQelStRule.h"

class VyrEQelStMappedRule : public VyrEQelStRule
{
  VYR_DECLARE_CLASS(VyrEQelStMappedRule)

public:
  static constexpr const char kLateType[] = "VyrQelStMappedRule";
  static constexpr const char kUpgradeLateType[] = "VyrQelStFilletRule";

  VyrEQelStMappedRule();
  ~VyrEQelStMappedRule() override;

  // "NbMinLayers" 2, then "NbLayers" 0, as the auto-map rule.
  HRESULT Initialize() override;
  // The fillet rule that replaces this one; newRule is null on failure.
  using VyrEQelStRule::Upgrade;
  virtual HRESULT Upgrade(VyrIQelRule*& newRule);
};
