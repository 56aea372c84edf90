// The base of the rules that take features in a user's size range out of the topology (holes,
// oblong holes, 3D holes, beads, flange holes). The ranges are those of the rule's selection, one
// or two parameter ranges with optional bounds; this base reads them from the preferences, checks
// them, shows them and hands them on with absent bounds completed (0.0 below, the largest double
// above).
#pragma once

#include "VyrQelTopRuleFrame.h"

class VyrQelFeatureSelection;

class VyrQelTopSuppressionRule : public VyrQelTopRuleBase
{
public:
  enum class CheckForm : int {
    Strict = 0,   // the first parameter must have a name; every range is checked
    Lenient = 1,  // a parameter without a name is not checked
  };
  enum class TextForm : int { OneRange = 0, OblongHole = 1, Bead = 2, FlangeHole = 3 };

  // What tells one member of the family from another.
  struct Kind
  {
    const char* className;
    const char* keyPrefix;       // of its preferences
    const char* parameters[2];   // names in the preference keys; the second null for one range
    CheckForm check;
    TextForm text;
    const char* titleKey;        // of BuildShortHelp, catalog "VyrIQelRule"
    const char* titleDefault;
  };

  explicit VyrQelTopSuppressionRule(const Kind& kind);
  ~VyrQelTopSuppressionRule() override;

  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const override;

  // The range of a parameter with absent bounds completed; a failure of the selection is returned,
  // E_FAIL without a selection.
  HRESULT GetCompletedRange(int index, double range[2]) const;

protected:
  int NumberOfRanges() const { return _kind.parameters[1] ? 2 : 1; }

  // Phase 1 of the 3D-hole and bead rules: the hole contour of every face marked by the feature
  // engine (status bit 17) is inactivated. E_FAIL without topology manager or modifier. The faces
  // are walked in chain order up to the first inactivation that fails; walked receives that failure,
  // else the result of the last inactivation (S_OK when no face is marked).
  static HRESULT InactivateMarkedFaceHoles(VyrBaseUnknown* argument, HRESULT& walked);
  // What phase 1 of the hole and oblong-hole rules needs before it suppresses: S_FALSE in another
  // phase; E_INVALIDARG without argument; E_FAIL without topology manager, algorithms, modifier or
  // mesh specifications, or without a selection. components receives the topology's parts.
  HRESULT PrepareHoleSuppression(VyrBaseUnknown* argument, VyrQelRuleProcessPhase phase,
                                 VyrQelTopRuleComponents& components) const;

private:
  const Kind& _kind;
};
