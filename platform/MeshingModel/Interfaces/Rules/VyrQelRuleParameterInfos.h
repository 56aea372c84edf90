// The description and the values of one parameter of a rule.
//
// A rule declares its parameters once, in its constructor (`VyrQelExtIRule::AddParameterInfos`); the
// host and the rule then read and write the values by name. A parameter holds a list of values of its
// type (most hold one), a use that switches it on or off, and optionally a formula text.
#pragma once

#include "VyrUnicodeString.h"

#include <vector>

enum class VyrQelRuleParameterType : int
{
  Unknown = 0,
  Integer = 1,
  Real = 2,
  Choice = 3,       // one of the listed values; the value is its 1-based position
  Boolean = 4,
  Length = 5,       // millimetres
  Angle = 6,        // radians
  CriteriaSet = 7,  // the name of a criteria set of the rule set
};

class VyrQelRuleParameterInfos
{
public:
  VyrQelRuleParameterInfos() = default;

  const VyrUnicodeString& GetName() const { return _name; }
  VyrQelRuleParameterType GetType() const { return _type; }
  // The first flag of a description: the parameter is shown to the user among the main ones.
  bool IsMarked() const { return _marked; }
  // The second flag: the parameter carries a switch (its boolean read gives the switch).
  bool IsSwitchable() const { return _switchable; }
  // The uses a parameter may take (0 unused, 1 used, 2 used and required ...), as declared.
  const std::vector<int>& GetUses() const { return _uses; }
  // The listed values of a choice.
  const std::vector<VyrUnicodeString>& GetChoices() const { return _choices; }

  // Whether the type keeps its values as numbers (every type but the criteria-set name).
  bool IsNumeric() const { return _type != VyrQelRuleParameterType::CriteriaSet; }

private:
  friend class VyrQelExtIRule;

  VyrUnicodeString _name;
  VyrQelRuleParameterType _type = VyrQelRuleParameterType::Unknown;
  bool _marked = false;
  bool _switchable = false;
  std::vector<int> _uses;
  std::vector<VyrUnicodeString> _choices;

  // Values, as numbers (integers, booleans and choices exactly) or as texts.
  std::vector<double> _numbers;
  std::vector<VyrUnicodeString> _texts;
  int _use = 0;
  bool _switchOn = false;
  VyrUnicodeString _formula;
  // The values given by `Initialize`, restored by `RestoreParameterDefaultValue`.
  bool _hasDefault = false;
  std::vector<double> _defaultNumbers;
  std::vector<VyrUnicodeString> _defaultTexts;
};
