// The rule base: every operation of `VyrIQelRule` over a parameter table that the derived rule
// declares in its constructor.
//
//   VyrEQelBeamMeshRule::VyrEQelBeamMeshRule()
//   {
//     SetParameterCount(2);
//     AddParameterInfos(ParameterInfos(0), "MeshSize", VyrQelRuleParameterType::Length, true, false, 0, nullptr);
//     AddParameterInfos(ParameterInfos(1), "ElementOrder", VyrQelRuleParameterType::Choice, true, false, 0, nullptr,
//                       {"Linear", "Parabolic"});
//   }
//
// A rule made on a host object (an extension) takes the late type of that object; `GetLateType`
// gives it. Failures of the reads and writes: E_INVALIDARG for a null name or values, a negative count,
// or a read index outside 1 to the number of values; E_FAIL for a name that the rule does not
// declare or a type that does not fit.
#pragma once

#include "VyrIQelRule.h"
#include "VyrQelRuleParameterInfos.h"
#include "VyrUnicodeString.h"

#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

class VyrQelExtIRule : public VyrIQelRule
{
  VYR_DECLARE_CLASS(VyrQelExtIRule)

public:
  VyrQelExtIRule();
  ~VyrQelExtIRule() override;

  // The late type of the host object the rule extends (or the one given to `SetLateType`), else
  // the class name.
  VyrUnicodeString GetLateType() const;
  // For a rule made without host object.
  void SetLateType(const char* lateType) { _lateType = lateType; }

  // Fills one description of the table.
  static void AddParameterInfos(VyrQelRuleParameterInfos& entry, const char* name, VyrQelRuleParameterType type,
                                bool marked, bool switchable, int numberOfUses, const int* uses,
                                std::initializer_list<const char*> choices = {});
  static void AddParameterInfos(VyrQelRuleParameterInfos& entry, const char* name, int type, int marked,
                                int switchable, int numberOfUses, const int* uses)
  {
    AddParameterInfos(entry, name, static_cast<VyrQelRuleParameterType>(type), marked != 0, switchable != 0,
                      numberOfUses, uses);
  }

  // VyrIQelRule
  void SetRulesSet(VyrQelRulesSet* rules) override { _rulesSet = rules; }
  VyrQelRulesSet* GetRulesSet() const override { return _rulesSet; }
  HRESULT GetComponent(VyrUnicodeString& name) const override;  // "Mesh"
  void SetActivity(unsigned char active) override { _active = active != 0; }
  unsigned char GetActivity() const override { return _active ? 1 : 0; }
  int GetNumberOfParameters() const override { return static_cast<int>(_parameters.size()); }
  int GetParameterNumber(const char* name) const override;
  HRESULT GetParameterInfos(int number, const VyrQelRuleParameterInfos*& infos) const override;
  void SetSpecMode(int mode) override { _specMode = mode; }
  int GetSpecMode() const override { return _specMode; }
  void SetSelection(VyrQelFeatureSelection* selection) override;
  HRESULT GetSelection(VyrQelFeatureSelection*& selection) const override;
  unsigned char IsCompatible(const VyrQelGeometricFeature* feature) const override;
  HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) override;
  HRESULT GetNumberOfValues(const char* name, int& count) const override;
  HRESULT SetSwitchPosition(const char* name, unsigned char on) override;
  HRESULT IsSwitchOn(const char* name, unsigned char& on) const override;
  HRESULT SetParameter(const char* name, int count, const unsigned char* values) override;
  HRESULT SetParameter(const char* name, int count, const VyrUnicodeString* values) override;
  HRESULT SetParameter(const char* name, int count, const int* values) override;
  HRESULT SetParameter(const char* name, int count, const double* values) override;
  HRESULT GetParameter(const char* name, int index, unsigned char* value) const override;
  HRESULT GetParameter(const char* name, int index, VyrUnicodeString* value) const override;
  HRESULT GetParameter(const char* name, int index, int* value) const override;
  HRESULT GetParameter(const char* name, int index, double* value) const override;
  HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  HRESULT CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) override;
  void Dump() const override;
  VyrBaseUnknown* GetImplementation() override { return this; }
  HRESULT DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const override;
  HRESULT GetParametersText(VyrUnicodeString& text) const override;
  HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) override;
  HRESULT Initialize() override;
  HRESULT GetParameterUseInfos(const char* name, int& count, const int*& uses) const override;
  HRESULT GetParameterUse(const char* name, int& use) const override;
  HRESULT SetParameterUse(const char* name, int use) override;
  HRESULT SetParameterFormula(const char* name, const VyrUnicodeString& formula) override;
  HRESULT GetParameterFormula(const char* name, VyrUnicodeString& formula) const override;
  HRESULT HasParameterDefaultValue(const char* name, unsigned char& has) const override;
  HRESULT RestoreParameterDefaultValue(const char* name) override;
  unsigned char IsEqual(const VyrIQelRule* other) const override;
  HRESULT Upgrade() override { return S_OK; }
  int GetNumberOfRelations() const override { return static_cast<int>(_relations.size()); }
  HRESULT SetRelation(const char* name, VyrIQelRule* related) override;
  HRESULT GetRelation(const char* name, VyrIQelRule*& related) const override;
  HRESULT AddDefaultFormulas() override { return S_OK; }
  HRESULT Remove() override;

  // Keeps the current values of every parameter as its default (what `RestoreParameterDefaultValue`
  // gives back). The rule set calls it after `Initialize`.
  void KeepValuesAsDefaults();

protected:
  // The table: its size (the descriptions are empty until filled), and one description.
  void SetParameterCount(int count);
  VyrQelRuleParameterInfos& ParameterInfos(int number);

  // Reads the first value of a real parameter into `value`; when it is not above 0 (or below 0
  // when `allowZero` is set), an error "RuleERR_0001" (catalog "VyrQelRulesError", the rule's and
  // the parameter's display names) is made and registered, and given in `error`. A failing read is
  // returned; a refused value gives S_OK with the error.
  HRESULT CheckPositiveParameter(const char* name, double& value, VyrQelError*& error, int allowZero) const;
  // The same on value `index` (1-based), zero refused.
  HRESULT CheckPositiveParameter(const char* name, int index, double& value, VyrQelError*& error) const;
  // Reads the first value (a real, or an integer widened) and checks that it lies in [low, high]:
  // otherwise "RuleERR_0002" with the display names and both bounds.
  HRESULT CheckIntervalParameter(const char* name, double& value, VyrQelError*& error, double low,
                                 double high = std::numeric_limits<double>::infinity()) const;

  // The display name of a parameter: the message of catalog "VyrQelServantModel" keyed by its name,
  // or the name itself.
  static VyrUnicodeString DisplayName(const char* parameterName);
  // The display name of the rule: the message of "VyrQelServantModel" keyed by its late type.
  VyrUnicodeString RuleDisplayName() const;

private:
  VyrQelRuleParameterInfos* Find(const char* name);
  const VyrQelRuleParameterInfos* Find(const char* name) const;
  template <class T>
  HRESULT WriteNumbers(const char* name, int count, const T* values);
  template <class T>
  HRESULT ReadNumbers(const char* name, int index, T* value) const;

  VyrQelRulesSet* _rulesSet = nullptr;  // not referenced: the set holds the rule
  bool _active = false;
  int _specMode = 0;
  VyrQelFeatureSelection* _selection = nullptr;  // one reference held
  std::vector<VyrQelRuleParameterInfos> _parameters;
  std::vector<std::pair<VyrUnicodeString, VyrIQelRule*>> _relations;
  VyrUnicodeString _lateType;
};
