// The topology rule of both surface meshers: the angles between curves and faces, the curvature angle,
// the simplification size, logo suppression and the curvature ratio.
#pragma once

#include "VyrQelTopologyRuleADP.h"

class VyrEQelSurfaceTopologyRule : public VyrQelTopologyRuleADP
{
  VYR_DECLARE_CLASS(VyrEQelSurfaceTopologyRule)

public:
  VyrEQelSurfaceTopologyRule();
  ~VyrEQelSurfaceTopologyRule() override;

  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;
};
