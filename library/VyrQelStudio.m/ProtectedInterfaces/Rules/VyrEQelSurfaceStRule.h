// The surface mesher rule (late type "VyrQelSurfaceMesherRule"): the global parameters of a surface
// mesh request (element order and shape, mesh size with its minimum and maximum, sags, size
// progression, cells per gap, follow-up control and the two criteria sets for optimisation and for
// splitting quadrangles). It runs nothing itself; the rules mesher reads its values into the studio.
// It belongs to the "Mesh" component.
#pragma once

#include "VyrQelExtIRule.h"

class VyrSysPreferenceRepository;

class VyrEQelSurfaceStRule : public VyrQelExtIRule
{
  VYR_DECLARE_CLASS(VyrEQelSurfaceStRule)

public:
  static constexpr int kNumberOfParameters = 16;

  VyrEQelSurfaceStRule();
  ~VyrEQelSurfaceStRule() override;

  HRESULT GetComponent(VyrUnicodeString& name) const override;  // "Mesh"
  // Checks the values against each other and against the surface topology rule of `rules`. A refused
  // value gives S_OK with a registered rule error in `error`. E_INVALIDARG for a null rule set,
  // E_FAIL when the rule set lacks the optimisation criteria set, or the failure of a read.
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  // The defaults from the host's preferences (a missing preference keeps the factory default).
  // E_INVALIDARG for a null repository.
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  // The factory defaults: linear quadrangle-dominant elements of size 7 between 3.9 and 14, no sag
  // and no size progression.
  HRESULT Initialize() override;
};
