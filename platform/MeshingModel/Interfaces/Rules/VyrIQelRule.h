// A rule of a rule set: a set of named, typed parameters with an activity, an optional feature
// selection, and a phase entry `Execute` that the rule set (or the topology and the studio on its
// behalf) calls with the object the rule works on.
//
// Rules are host objects of a late type ("VyrQelStFilletRule", "VyrQelSurfaceMesherRule" ...) asked
// for this interface; the extension that answers derives from `VyrQelExtIRule`, which implements
// every operation here. Parameters are read and written by name; values are 1-based lists: a write
// replaces them all by the `count` values passed, a read gives the one value at `index`. Reads of an
// unknown name, of a type that does not fit or past the values fail and leave the output as it was.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrQelRuleProcessPhase.h"

class VyrQelError;
class VyrQelFeatureSelection;
class VyrQelGeometricFeature;
class VyrQelRuleParameterInfos;
class VyrQelRulesSet;
class VyrSysPreferenceRepository;
class VyrUnicodeString;

extern const IID IID_VyrIQelRule;

class VyrIQelRule : public VyrBaseUnknown
{
  VYR_DECLARE_INTERFACE(VyrIQelRule)

public:
  // The rule set that holds the rule (not referenced), or null.
  virtual void SetRulesSet(VyrQelRulesSet* rules) = 0;
  virtual VyrQelRulesSet* GetRulesSet() const = 0;

  // The family by which rule filters find the rule: "Mesh", "Topology", "Quality" ...
  virtual HRESULT GetComponent(VyrUnicodeString& name) const = 0;

  virtual void SetActivity(unsigned char active) = 0;
  virtual unsigned char GetActivity() const = 0;

  // The parameter table: count, the 0-based number of a name (-1 when the rule has none of that
  // name), and the description at a number.
  virtual int GetNumberOfParameters() const = 0;
  virtual int GetParameterNumber(const char* name) const = 0;
  virtual HRESULT GetParameterInfos(int number, const VyrQelRuleParameterInfos*& infos) const = 0;

  // 0: the rule makes transient specs; any other value: persistent local specifications.
  virtual void SetSpecMode(int mode) = 0;
  virtual int GetSpecMode() const = 0;

  // The feature selection (one reference held by the rule); GetSelection gives it borrowed, or null.
  virtual void SetSelection(VyrQelFeatureSelection* selection) = 0;
  virtual HRESULT GetSelection(VyrQelFeatureSelection*& selection) const = 0;
  // Whether the rule's selection holds the feature (its shape and the ranges of its parameters).
  virtual unsigned char IsCompatible(const VyrQelGeometricFeature* feature) const = 0;

  // Runs the rule on `context` (a topology, a studio ...) for a phase. The base does nothing and
  // answers S_FALSE.
  virtual HRESULT Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase) = 0;

  virtual HRESULT GetNumberOfValues(const char* name, int& count) const = 0;
  virtual HRESULT SetSwitchPosition(const char* name, unsigned char on) = 0;
  virtual HRESULT IsSwitchOn(const char* name, unsigned char& on) const = 0;

  // Replace the values of a parameter by `count` values. A boolean write on a parameter that is
  // not boolean sets its switch.
  virtual HRESULT SetParameter(const char* name, int count, const unsigned char* values) = 0;
  virtual HRESULT SetParameter(const char* name, int count, const VyrUnicodeString* values) = 0;
  virtual HRESULT SetParameter(const char* name, int count, const int* values) = 0;
  virtual HRESULT SetParameter(const char* name, int count, const double* values) = 0;
  // Read value `index` (from 1). A boolean read of a parameter that is not boolean answers its switch
  // (switchable parameters) or whether it is used (parameters with uses), whatever the index.
  virtual HRESULT GetParameter(const char* name, int index, unsigned char* value) const = 0;
  virtual HRESULT GetParameter(const char* name, int index, VyrUnicodeString* value) const = 0;
  virtual HRESULT GetParameter(const char* name, int index, int* value) const = 0;
  virtual HRESULT GetParameter(const char* name, int index, double* value) const = 0;

  // Whether the rule's values are acceptable in `rules`; a refused definition gives S_OK with an
  // error (registered, one reference for the caller) in `error`. The base accepts everything.
  virtual HRESULT CheckDefinition(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) = 0;
  virtual HRESULT CheckWarnings(VyrQelRulesSet* rules, VyrQelError*& error, VyrBaseUnknown* context) = 0;
  // The rule and its values on the print trace.
  virtual void Dump() const = 0;
  // The object that implements the rule: the extension itself.
  virtual VyrBaseUnknown* GetImplementation() = 0;
  // Texts for the user: the rule's values in short, a one-line help, and every parameter with its
  // value. Each appends to `text`.
  virtual HRESULT DisplayText(VyrUnicodeString& text, VyrBaseUnknown* units) const = 0;
  virtual HRESULT BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const = 0;
  virtual HRESULT GetParametersText(VyrUnicodeString& text) const = 0;
  // Defaults: from the host's preferences, and the factory ones.
  virtual HRESULT InitializeFromSetting(VyrSysPreferenceRepository* repository) = 0;
  virtual HRESULT Initialize() = 0;

  // Uses of a parameter: the declared ones, and the current one.
  virtual HRESULT GetParameterUseInfos(const char* name, int& count, const int*& uses) const = 0;
  virtual HRESULT GetParameterUse(const char* name, int& use) const = 0;
  virtual HRESULT SetParameterUse(const char* name, int use) = 0;
  // A formula text kept with a parameter (not evaluated here).
  virtual HRESULT SetParameterFormula(const char* name, const VyrUnicodeString& formula) = 0;
  virtual HRESULT GetParameterFormula(const char* name, VyrUnicodeString& formula) const = 0;
  // The values that `Initialize` gave, if any, and their restoration.
  virtual HRESULT HasParameterDefaultValue(const char* name, unsigned char& has) const = 0;
  virtual HRESULT RestoreParameterDefaultValue(const char* name) = 0;
  // Same late type, activity, selection and values.
  virtual unsigned char IsEqual(const VyrIQelRule* other) const = 0;
  // Brings the values of a rule written by an older version up to date; the base has nothing to do.
  virtual HRESULT Upgrade() = 0;
  // Named relations to other rules of the set (not referenced).
  virtual int GetNumberOfRelations() const = 0;
  virtual HRESULT SetRelation(const char* name, VyrIQelRule* related) = 0;
  virtual HRESULT GetRelation(const char* name, VyrIQelRule*& related) const = 0;
  virtual HRESULT AddDefaultFormulas() = 0;
  // Takes the rule out of its rule set.
  virtual HRESULT Remove() = 0;
};

using VyrIQelRule_var = VyrHandle<VyrIQelRule>;
