// What the two washer rules (round and oblong holes) share: the execution that turns each eligible
// hole feature into a hole or boundary-layer spec, the check of a feature parameter's range, and
// the texts of the rows.
#pragma once

#include "VyrQelRuleProcessPhase.h"
#include "VyrResult.h"
#include "VyrUnicodeString.h"

class VyrBaseUnknown;
class VyrEQelStRule;
class VyrQelError;
class VyrQelExtIRule;
class VyrQelFeatureSelection;
class VyrSysPreferenceRepository;

class VyrQelStHoleRuleSteps
{
public:
  static constexpr int kMaxRows = 3;
  static constexpr int kRoundHoleShape = 1;
  static constexpr int kOblongHoleShape = 11;

  // How the oblong rule differs from the round one.
  struct Kind
  {
    bool oblong;
    const char* name;  // in the trace lines
  };

  static HRESULT Execute(VyrEQelStRule& rule, const Kind& kind, VyrBaseUnknown* context, VyrQelRuleProcessPhase phase);

  // Whether the rule's parameter has a value, and whether its switch is on.
  static bool HasValue(const VyrQelExtIRule& rule, const char* name);
  static bool IsOn(const VyrQelExtIRule& rule, const char* name);
  // The check of the edge count around the hole, "NbMinElements" when it is at least 1, else
  // "NbElements": "RuleERR_0017" naming the parameter (none when neither is set) for fewer than
  // three edges. A failed read of a parameter that has a value fails.
  static HRESULT CheckEdgeCount(const VyrQelExtIRule& rule, const VyrUnicodeString& ruleName,
                                VyrQelError*& error);

  // The range checks of feature parameter `index` of the selection: "RuleERR_0014" for a negative
  // bound, "RuleERR_0015" for a maximum below the minimum. S_OK with no error when they hold;
  // E_FAIL when the shape has no such parameter and `missingFails` is set (S_OK otherwise).
  static HRESULT CheckRange(const VyrUnicodeString& ruleName, const VyrQelFeatureSelection& selection, int index,
                            VyrBaseUnknown* units, bool missingFails, VyrQelError*& error);
  // A registered error of catalog "VyrQelRulesError".
  static VyrQelError* MakeError(const char* key, int type, std::initializer_list<VyrUnicodeString> parameters);
  // A length as the user reads it.
  static VyrUnicodeString Length(double value, VyrBaseUnknown* units);
  // "[min, max)" of parameter `index` of the selection, "-" for a bound not set.
  static HRESULT RangeText(const VyrQelFeatureSelection* selection, int index, VyrBaseUnknown* units,
                           VyrUnicodeString& text);
  // The edge counts and the height-defined rows of the short help; `diameterRows` flags the rows
  // given by a diameter (round holes), whose texts the caller writes.
  static void AppendCountsAndHeights(const VyrQelExtIRule& rule, VyrBaseUnknown* units, const bool* diameterRows,
                                     const double* diameters, VyrUnicodeString& text);
  // The preference keys of a rule's rows: number, heights and their switches.
  struct RowKeys
  {
    const char* rows;
    const char* heights[kMaxRows];
    const char* switches[kMaxRows];
  };
  // The rows' heights and their switches from the preferences.
  static void ReadRowSettings(VyrQelExtIRule& rule, VyrSysPreferenceRepository& repository, const RowKeys& keys);
};
