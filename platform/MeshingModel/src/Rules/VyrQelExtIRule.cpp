/*
 * Implements the behaviour that meshing rules share: a table of named parameters with their
 * values, switches, uses, formulas and defaults, together with the rule's selection, its relations
 * and its display texts. SetParameterCount sizes the table before AddParameterInfos describes its
 * entries, and the accessors then look a parameter up by name through Find. Parameter numbers
 * start at 0, but value indexes start at 1. Numeric values are all kept as doubles, with a choice
 * kept as its position in the list counted from 1. The parameter checks report a bad value through
 * an error object, not through the return code.
 */
#include "VyrQelExtIRule.h"

#include "VyrFatalError.h"
#include "VyrFillDictionary.h"
#include "VyrMsgCatalog.h"
#include "VyrQelError.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelRulesSet.h"
#include "VyrQelTraceServices.h"
#include "VyrSysPreferenceRepository.h"
#include "VyrTrace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

VYR_DEFINE_INTERFACE(VyrIQelRule, "{4C2A9E71-8B3D-4F06-A5C1-7D9E2B6F3A80}");
VYR_DEFINE_CLASS(VyrQelExtIRule, VyrIQelRule);
VYR_REGISTER_BOA(VyrIQelRule, VyrQelExtIRule);

namespace
{
using Type = VyrQelRuleParameterType;

// The types whose stored doubles must be whole numbers. A choice belongs here because its position
// in the list is what is stored.
bool HoldsIntegers(Type type)
{
  return type == Type::Integer || type == Type::Choice || type == Type::Boolean;
}

// Made for messages and traces: "%g" keeps six significant digits, so 0.1234567 becomes
// "0.123457".
VyrUnicodeString Number(double value)
{
  return VyrUnicodeString::FromNum(value, "%g");
}

// Makes, registers and hands over a rule definition error.
HRESULT MakeRuleError(const char* key, std::initializer_list<VyrUnicodeString> parameters, VyrQelError*& error)
{
  error = new VyrQelError(key, "VyrQelRulesError");
  error->SetInformationOnErrorType(2);
  const std::vector<VyrUnicodeString> texts(parameters);
  error->SetNLSDiagnosticParams(static_cast<int>(texts.size()), texts.data());
  error->Register(nullptr);
  // Success here means that the error was made. A caller of the checks must therefore look at
  // error as well as at the return code.
  return S_OK;
}
}  // namespace

VyrQelExtIRule::VyrQelExtIRule() = default;

VyrQelExtIRule::~VyrQelExtIRule()
{
  if (_selection)
    _selection->Release();
}

// The type of the extended object comes first, then a type name given explicitly, then this
// class's own. The result serves as preference prefix, as catalog key and in IsEqual, so a change
// in this order affects all three.
VyrUnicodeString VyrQelExtIRule::GetLateType() const
{
  if (VyrBaseUnknown* host = GetExtendedObject())
    return host->IsA();
  if (!_lateType.IsEmpty())
    return _lateType;
  return IsA();
}

// Starts by resetting the entry, so values, defaults and a formula set earlier are lost; describe
// a parameter before giving it values. Uses {2, 5} make 2 the current use, and a parameter without
// uses gets 0.
void VyrQelExtIRule::AddParameterInfos(VyrQelRuleParameterInfos& entry, const char* name, VyrQelRuleParameterType type,
                                       bool marked, bool switchable, int numberOfUses, const int* uses,
                                       std::initializer_list<const char*> choices)
{
  entry = VyrQelRuleParameterInfos();
  entry._name = name ? name : "";
  entry._type = type;
  entry._marked = marked;
  entry._switchable = switchable;
  if (uses)
    entry._uses.assign(uses, uses + std::max(numberOfUses, 0));
  // A parameter starts in the first of the uses it allows.
  entry._use = entry._uses.empty() ? 0 : entry._uses.front();
  for (const char* choice : choices)
    entry._choices.emplace_back(choice ? choice : "");
}

// Replaces the whole table with blank entries. Pointers and references to earlier entries, such as
// those from ParameterInfos or GetParameterInfos, are no longer valid afterwards. A negative count
// gives an empty table.
void VyrQelExtIRule::SetParameterCount(int count)
{
  _parameters.assign(static_cast<std::size_t>(std::max(count, 0)), VyrQelRuleParameterInfos());
}

// A number out of range is treated as a programming error and goes to the fatal error handler,
// whereas GetParameterInfos answers the same case with E_INVALIDARG.
VyrQelRuleParameterInfos& VyrQelExtIRule::ParameterInfos(int number)
{
  if (number < 0 || number >= GetNumberOfParameters())
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  return _parameters[static_cast<std::size_t>(number)];
}

// The comparison is exact, and with duplicate names the first entry wins. A null name finds
// nothing, which lets callers pass theirs on unchecked.
VyrQelRuleParameterInfos* VyrQelExtIRule::Find(const char* name)
{
  if (!name)
    return nullptr;
  for (VyrQelRuleParameterInfos& parameter : _parameters)
    if (parameter._name == name)
      return &parameter;
  return nullptr;
}

// The cast only shares the search: the other overload changes nothing, and the result is const
// again.
const VyrQelRuleParameterInfos* VyrQelExtIRule::Find(const char* name) const
{
  return const_cast<VyrQelExtIRule*>(this)->Find(name);
}

HRESULT VyrQelExtIRule::GetComponent(VyrUnicodeString& name) const
{
  name = "Mesh";
  return S_OK;
}

// The number is the entry's distance from the start of the table, so the third parameter gives 2.
// An unknown name gives -1.
int VyrQelExtIRule::GetParameterNumber(const char* name) const
{
  const VyrQelRuleParameterInfos* parameter = Find(name);
  return parameter ? static_cast<int>(parameter - _parameters.data()) : -1;
}

HRESULT VyrQelExtIRule::GetParameterInfos(int number, const VyrQelRuleParameterInfos*& infos) const
{
  infos = nullptr;
  if (number < 0 || number >= GetNumberOfParameters())
    return E_INVALIDARG;
  infos = &_parameters[static_cast<std::size_t>(number)];
  return S_OK;
}

// The new selection is referenced before the old one is released; in the other order, setting the
// same selection again could destroy it. Null removes the selection.
void VyrQelExtIRule::SetSelection(VyrQelFeatureSelection* selection)
{
  if (selection)
    selection->AddRef();
  if (_selection)
    _selection->Release();
  _selection = selection;
}

// No reference is added for the caller. S_FALSE passes a SUCCEEDED test, so check for a null
// selection and not just for failure.
HRESULT VyrQelExtIRule::GetSelection(VyrQelFeatureSelection*& selection) const
{
  selection = _selection;
  return _selection ? S_OK : S_FALSE;
}

// A rule without a selection is compatible with no feature at all.
unsigned char VyrQelExtIRule::IsCompatible(const VyrQelGeometricFeature* feature) const
{
  return feature && _selection ? feature->IsInScope(_selection) : 0;
}

// Does no work of its own, and S_FALSE tells the caller so.
HRESULT VyrQelExtIRule::Execute(VyrBaseUnknown*, VyrQelRuleProcessPhase)
{
  return S_FALSE;
}

HRESULT VyrQelExtIRule::GetNumberOfValues(const char* name, int& count) const
{
  count = 0;
  const VyrQelRuleParameterInfos* parameter = Find(name);
  if (!parameter)
    return E_FAIL;
  count = static_cast<int>(parameter->IsNumeric() ? parameter->_numbers.size() : parameter->_texts.size());
  return S_OK;
}

HRESULT VyrQelExtIRule::SetSwitchPosition(const char* name, unsigned char on)
{
  VyrQelRuleParameterInfos* parameter = Find(name);
  if (!parameter || !parameter->_switchable)
    return E_FAIL;
  parameter->_switchOn = on != 0;
  return S_OK;
}

HRESULT VyrQelExtIRule::IsSwitchOn(const char* name, unsigned char& on) const
{
  on = 0;
  const VyrQelRuleParameterInfos* parameter = Find(name);
  if (!parameter || !parameter->_switchable)
    return E_FAIL;
  on = parameter->_switchOn ? 1 : 0;
  return S_OK;
}

// Converts the input to doubles and checks that copy before storing it, so a refused write leaves
// the old values whole. A count of 0 is valid and empties the parameter.
template <class T>
HRESULT VyrQelExtIRule::WriteNumbers(const char* name, int count, const T* values)
{
  if (!name || count < 0 || (count > 0 && !values))
    return E_INVALIDARG;
  VyrQelRuleParameterInfos* parameter = Find(name);
  if (!parameter || !parameter->IsNumeric())
    return E_FAIL;
  std::vector<double> numbers(values, values + count);
  if (HoldsIntegers(parameter->_type))
  {
    // For an integer type 2.0 passes and 2.5 is refused; nothing is rounded.
    for (const double value : numbers)
      if (value != std::floor(value))
        return E_FAIL;
    if (parameter->_type == Type::Boolean &&
        std::any_of(numbers.begin(), numbers.end(), [](double v) { return v != 0.0 && v != 1.0; }))
      return E_FAIL;
    // With three listed choices the positions 1 to 3 pass. While the list is empty there is
    // nothing to compare with, and any whole number is taken.
    if (parameter->_type == Type::Choice && !parameter->_choices.empty() &&
        std::any_of(numbers.begin(), numbers.end(), [&](double v) {
          return v < 1.0 || v > static_cast<double>(parameter->_choices.size());
        }))
      return E_FAIL;
  }
  parameter->_numbers = std::move(numbers);
  return S_OK;
}

// Index 1 is the first value. An unknown or non-numeric parameter gives E_FAIL, while an index
// past the last value gives E_INVALIDARG.
template <class T>
HRESULT VyrQelExtIRule::ReadNumbers(const char* name, int index, T* value) const
{
  if (!name || !value || index < 1)
    return E_INVALIDARG;
  const VyrQelRuleParameterInfos* parameter = Find(name);
  if (!parameter || !parameter->IsNumeric())
    return E_FAIL;
  if (index > static_cast<int>(parameter->_numbers.size()))
    return E_INVALIDARG;
  *value = static_cast<T>(parameter->_numbers[static_cast<std::size_t>(index - 1)]);
  return S_OK;
}

// What the bytes mean depends on the parameter: values for a Boolean, otherwise the switch
// position, otherwise the use. Only a Boolean takes more than one value; the other two look at the
// first.
HRESULT VyrQelExtIRule::SetParameter(const char* name, int count, const unsigned char* values)
{
  if (!name || count < 0 || (count > 0 && !values))
    return E_INVALIDARG;
  VyrQelRuleParameterInfos* parameter = Find(name);
  if (!parameter)
    return E_FAIL;
  if (parameter->_type == Type::Boolean)
  {
    parameter->_numbers.clear();
    for (int i = 0; i < count; ++i)
      parameter->_numbers.push_back(values[i] ? 1.0 : 0.0);
    return S_OK;
  }
  // A Boolean may be emptied with a count of 0, but a switch or a use needs a value to be set
  // from.
  if (count < 1)
    return E_INVALIDARG;
  if (parameter->_switchable)
    parameter->_switchOn = values[0] != 0;
  else if (!parameter->_uses.empty())
    parameter->_use = values[0] ? 1 : 0;
  else
    return E_FAIL;
  return S_OK;
}

// Takes texts for a criteria set as they are, and for a choice turns each name into its position.
// Other types are refused, even when the text looks like a number.
HRESULT VyrQelExtIRule::SetParameter(const char* name, int count, const VyrUnicodeString* values)
{
  if (!name || count < 0 || (count > 0 && !values))
    return E_INVALIDARG;
  VyrQelRuleParameterInfos* parameter = Find(name);
  if (!parameter)
    return E_FAIL;
  if (parameter->_type == Type::CriteriaSet)
  {
    parameter->_texts.assign(values, values + count);
    return S_OK;
  }
  if (parameter->_type != Type::Choice)
    return E_FAIL;
  // A choice is written by the name of one of its listed values.
  std::vector<double> positions;
  for (int i = 0; i < count; ++i)
  {
    const auto at = std::find(parameter->_choices.begin(), parameter->_choices.end(), values[i]);
    if (at == parameter->_choices.end())
      return E_FAIL;
    // Positions count from 1, so the second listed choice is stored as 2. They gather in a
    // separate list, and an unknown name further on leaves the old values in place.
    positions.push_back(static_cast<double>(at - parameter->_choices.begin() + 1));
  }
  parameter->_numbers = std::move(positions);
  return S_OK;
}

HRESULT VyrQelExtIRule::SetParameter(const char* name, int count, const int* values)
{
  return WriteNumbers(name, count, values);
}

HRESULT VyrQelExtIRule::SetParameter(const char* name, int count, const double* values)
{
  return WriteNumbers(name, count, values);
}

// Reads back what the byte overload of SetParameter writes, with the same order of meanings. For a
// switch or a use the index must be at least 1 but has no further effect.
HRESULT VyrQelExtIRule::GetParameter(const char* name, int index, unsigned char* value) const
{
  if (!name || !value || index < 1)
    return E_INVALIDARG;
  const VyrQelRuleParameterInfos* parameter = Find(name);
  if (!parameter)
    return E_FAIL;
  if (parameter->_type == Type::Boolean)
  {
    if (index > static_cast<int>(parameter->_numbers.size()))
      return E_INVALIDARG;
    *value = parameter->_numbers[static_cast<std::size_t>(index - 1)] != 0.0 ? 1 : 0;
    return S_OK;
  }
  if (parameter->_switchable)
    *value = parameter->_switchOn ? 1 : 0;
  else if (!parameter->_uses.empty())
    *value = parameter->_use != 0 ? 1 : 0;
  else
    return E_FAIL;
  return S_OK;
}

// The counterpart of the text overload of SetParameter: a choice stored as 2 comes back as the
// name of its second listed value.
HRESULT VyrQelExtIRule::GetParameter(const char* name, int index, VyrUnicodeString* value) const
{
  if (!name || !value || index < 1)
    return E_INVALIDARG;
  const VyrQelRuleParameterInfos* parameter = Find(name);
  if (!parameter)
    return E_FAIL;
  if (parameter->_type == Type::CriteriaSet)
  {
    if (index > static_cast<int>(parameter->_texts.size()))
      return E_INVALIDARG;
    *value = parameter->_texts[static_cast<std::size_t>(index - 1)];
    return S_OK;
  }
  if (parameter->_type != Type::Choice || parameter->_choices.empty())
    return E_FAIL;
  if (index > static_cast<int>(parameter->_numbers.size()))
    return E_INVALIDARG;
  const int position = static_cast<int>(parameter->_numbers[static_cast<std::size_t>(index - 1)]);
  // Positions written while the list was empty were not checked against it, so the range is tested
  // again before indexing.
  if (position < 1 || position > static_cast<int>(parameter->_choices.size()))
    return E_FAIL;
  *value = parameter->_choices[static_cast<std::size_t>(position - 1)];
  return S_OK;
}

// Refuses parameters that may hold fractions, since the conversion to int would drop them without
// notice. A missing name or parameter is left to ReadNumbers, which returns the fitting code.
HRESULT VyrQelExtIRule::GetParameter(const char* name, int index, int* value) const
{
  const VyrQelRuleParameterInfos* parameter = Find(name);
  if (name && parameter && !HoldsIntegers(parameter->_type))
    return E_FAIL;
  return ReadNumbers(name, index, value);
}

// Integers and choice positions can be read as doubles as well, but a Boolean has to be read
// through the byte or int overload.
HRESULT VyrQelExtIRule::GetParameter(const char* name, int index, double* value) const
{
  const VyrQelRuleParameterInfos* parameter = Find(name);
  if (name && parameter && parameter->_type == Type::Boolean)
    return E_FAIL;
  return ReadNumbers(name, index, value);
}

// Accepts any definition: a null error together with S_OK means that nothing was found.
HRESULT VyrQelExtIRule::CheckDefinition(VyrQelRulesSet*, VyrQelError*& error, VyrBaseUnknown*)
{
  error = nullptr;
  return S_OK;
}

HRESULT VyrQelExtIRule::CheckWarnings(VyrQelRulesSet*, VyrQelError*& error, VyrBaseUnknown*)
{
  error = nullptr;
  return S_OK;
}

void VyrQelExtIRule::Dump() const
{
  VyrTrace* trace = VyrQelTraceServices::_Print;
  if (!trace || !trace->IsActive())
    return;
  // The text is put together after the trace has been found active, so an inactive trace costs
  // next to nothing.
  VyrUnicodeString text;
  GetParametersText(text);
  trace->TraPrint("Rule %s (%s): %s\n", GetLateType().c_str(), _active ? "active" : "inactive", text.c_str());
}

// Appends to text instead of replacing it, and adds nothing without a selection. A bound whose
// flag is 0 shows as "-": a range with only a lower bound of 0.5 starts with "[0.5, -", and the
// closing sign comes from the message catalog.
HRESULT VyrQelExtIRule::DisplayText(VyrUnicodeString& text, VyrBaseUnknown*) const
{
  if (!_selection)
    return S_OK;
  unsigned char flags[2] = {0, 0};
  double range[2] = {0.0, 0.0};
  for (int index = 0; index < _selection->GetNumberOfRanges(); ++index)
  {
    if (FAILED(_selection->GetParameterRange(index, flags, range)))
      continue;
    if (index > 0)
      text += ", ";
    text += "[";
    text += flags[0] ? Number(range[0]) : VyrUnicodeString("-");
    text += ", ";
    text += flags[1] ? Number(range[1]) : VyrUnicodeString("-");
    text += VyrMsgCatalog::BuildMessage("VyrIQelRule", "RightOpenInterval", {}, ")");
  }
  return S_OK;
}

HRESULT VyrQelExtIRule::BuildShortHelp(VyrUnicodeString& text, VyrBaseUnknown* units) const
{
  text += RuleDisplayName();
  // Built apart from text, so that the separating blank is added only when there are ranges to
  // show.
  VyrUnicodeString ranges;
  DisplayText(ranges, units);
  if (!ranges.IsEmpty())
    text += " " + ranges;
  return S_OK;
}

// Appends entries such as "Size=2.5; Mode=Fine (on)". Values of one parameter are joined by
// commas. A choice is shown by name when its position is in the list and as a plain number
// otherwise, so this never fails on an odd value.
HRESULT VyrQelExtIRule::GetParametersText(VyrUnicodeString& text) const
{
  bool first = true;
  for (const VyrQelRuleParameterInfos& parameter : _parameters)
  {
    if (!first)
      text += "; ";
    first = false;
    text += parameter._name + "=";
    const std::size_t count = parameter.IsNumeric() ? parameter._numbers.size() : parameter._texts.size();
    for (std::size_t i = 0; i < count; ++i)
    {
      if (i > 0)
        text += ",";
      if (!parameter.IsNumeric())
        text += parameter._texts[i];
      else if (parameter._type == Type::Choice && parameter._numbers[i] >= 1.0 &&
               parameter._numbers[i] <= static_cast<double>(parameter._choices.size()))
        text += parameter._choices[static_cast<std::size_t>(parameter._numbers[i]) - 1];
      else
        text += Number(parameter._numbers[i]);
    }
    if (parameter._switchable)
      text += parameter._switchOn ? " (on)" : " (off)";
  }
  return S_OK;
}

// A preference that cannot be read leaves its parameter alone. One that is read replaces the whole
// value list by a single value.
HRESULT VyrQelExtIRule::InitializeFromSetting(VyrSysPreferenceRepository* repository)
{
  if (!repository)
    return E_INVALIDARG;
  // A preference is named after the rule's late type and the parameter: "VyrQelSurfaceMesherRuleMeshSizeValue".
  const VyrUnicodeString lateType = GetLateType();
  for (VyrQelRuleParameterInfos& parameter : _parameters)
  {
    const VyrUnicodeString key = lateType + parameter._name;
    if (parameter.IsNumeric())
    {
      // The current first value is the starting point for the read, or 0 when there is none.
      double value = parameter._numbers.empty() ? 0.0 : parameter._numbers.front();
      if (SUCCEEDED(repository->ReadPreference(key.c_str(), value)))
        WriteNumbers(parameter._name.c_str(), 1, &value);
    }
    else
    {
      VyrUnicodeString value;
      if (SUCCEEDED(repository->ReadPreference(key.c_str(), value)))
        parameter._texts.assign(1, value);
    }
  }
  return S_OK;
}

HRESULT VyrQelExtIRule::Initialize()
{
  return S_OK;
}

// The array belongs to the rule and is not a copy: do not free it, and do not keep it after the
// parameter table is rebuilt. Without uses it is null and count is 0.
HRESULT VyrQelExtIRule::GetParameterUseInfos(const char* name, int& count, const int*& uses) const
{
  count = 0;
  uses = nullptr;
  const VyrQelRuleParameterInfos* parameter = Find(name);
  if (!parameter)
    return E_FAIL;
  count = static_cast<int>(parameter->_uses.size());
  uses = parameter->_uses.empty() ? nullptr : parameter->_uses.data();
  return S_OK;
}

HRESULT VyrQelExtIRule::GetParameterUse(const char* name, int& use) const
{
  use = 0;
  const VyrQelRuleParameterInfos* parameter = Find(name);
  if (!parameter)
    return E_FAIL;
  use = parameter->_use;
  return S_OK;
}

// With the allowed uses {1, 3}, a use of 2 is refused and the current one stays. A parameter that
// lists no uses takes any number.
HRESULT VyrQelExtIRule::SetParameterUse(const char* name, int use)
{
  VyrQelRuleParameterInfos* parameter = Find(name);
  if (!parameter)
    return E_FAIL;
  if (!parameter->_uses.empty() &&
      std::find(parameter->_uses.begin(), parameter->_uses.end(), use) == parameter->_uses.end())
    return E_INVALIDARG;
  parameter->_use = use;
  return S_OK;
}

// The formula is kept as text; storing it does not change the parameter's values.
HRESULT VyrQelExtIRule::SetParameterFormula(const char* name, const VyrUnicodeString& formula)
{
  VyrQelRuleParameterInfos* parameter = Find(name);
  if (!parameter)
    return E_FAIL;
  parameter->_formula = formula;
  return S_OK;
}

HRESULT VyrQelExtIRule::GetParameterFormula(const char* name, VyrUnicodeString& formula) const
{
  formula.Clear();
  const VyrQelRuleParameterInfos* parameter = Find(name);
  if (!parameter)
    return E_FAIL;
  formula = parameter->_formula;
  // S_FALSE tells a known parameter without a formula from an unknown one, which gives E_FAIL.
  return parameter->_formula.IsEmpty() ? S_FALSE : S_OK;
}

// Takes a snapshot of the current values, replacing the previous one, so call it once the starting
// values are in place. A parameter that has no values then is marked as having no default. Switch
// positions and uses are not part of the snapshot.
void VyrQelExtIRule::KeepValuesAsDefaults()
{
  for (VyrQelRuleParameterInfos& parameter : _parameters)
  {
    parameter._hasDefault = !parameter._numbers.empty() || !parameter._texts.empty();
    parameter._defaultNumbers = parameter._numbers;
    parameter._defaultTexts = parameter._texts;
  }
}

HRESULT VyrQelExtIRule::HasParameterDefaultValue(const char* name, unsigned char& has) const
{
  has = 0;
  const VyrQelRuleParameterInfos* parameter = Find(name);
  if (!parameter)
    return E_FAIL;
  has = parameter->_hasDefault ? 1 : 0;
  return S_OK;
}

// Brings back the numbers and texts of the last KeepValuesAsDefaults and leaves switch, use and
// formula as they are. Without a default it changes nothing and returns S_FALSE.
HRESULT VyrQelExtIRule::RestoreParameterDefaultValue(const char* name)
{
  VyrQelRuleParameterInfos* parameter = Find(name);
  if (!parameter)
    return E_FAIL;
  if (!parameter->_hasDefault)
    return S_FALSE;
  parameter->_numbers = parameter->_defaultNumbers;
  parameter->_texts = parameter->_defaultTexts;
  return S_OK;
}

// Compares what the rule is set to: type, state, selection and then the parameters pair by pair.
// Parameters are matched by their place in the table, so the same ones in another order make the
// rules unequal.
unsigned char VyrQelExtIRule::IsEqual(const VyrIQelRule* other) const
{
  if (!other)
    return 0;
  if (other == this)
    return 1;
  const auto* rule = dynamic_cast<const VyrQelExtIRule*>(other);
  // Rules of different late types can share this C++ class, so the successful cast alone does not
  // make them comparable.
  if (!rule || rule->GetLateType() != GetLateType() || rule->_active != _active || rule->_specMode != _specMode)
    return 0;
  // Once both rules are known to have a selection or both to have none, testing this one is enough
  // before the other is dereferenced.
  if ((rule->_selection == nullptr) != (_selection == nullptr) ||
      (_selection && !_selection->IsEqual(*rule->_selection)))
    return 0;
  if (rule->_parameters.size() != _parameters.size())
    return 0;
  for (std::size_t i = 0; i < _parameters.size(); ++i)
  {
    const VyrQelRuleParameterInfos& mine = _parameters[i];
    const VyrQelRuleParameterInfos& theirs = rule->_parameters[i];
    if (mine._name != theirs._name || mine._numbers != theirs._numbers || mine._texts != theirs._texts ||
        mine._use != theirs._use || mine._switchOn != theirs._switchOn)
      return 0;
  }
  return 1;
}

// A name has one relation, and setting it again replaces the rule. Null is stored like any other
// value: the entry stays, and GetRelation then returns S_OK with a null rule.
HRESULT VyrQelExtIRule::SetRelation(const char* name, VyrIQelRule* related)
{
  if (!name)
    return E_INVALIDARG;
  for (auto& [relation, rule] : _relations)
    if (relation == name)
    {
      rule = related;
      return S_OK;
    }
  _relations.emplace_back(name, related);
  return S_OK;
}

HRESULT VyrQelExtIRule::GetRelation(const char* name, VyrIQelRule*& related) const
{
  related = nullptr;
  if (!name)
    return E_INVALIDARG;
  for (const auto& [relation, rule] : _relations)
    if (relation == name)
    {
      related = rule;
      return S_OK;
    }
  return E_FAIL;
}

// A rule that is in no set returns S_FALSE. After a removal the rule may be gone, so a caller that
// still needs it must hold its own reference.
HRESULT VyrQelExtIRule::Remove()
{
  if (!_rulesSet)
    return S_FALSE;
  // The set may hold the last reference: keep one until the rule is out of it.
  const VyrIQelRule_var self(static_cast<VyrIQelRule*>(this));
  return _rulesSet->RemoveRule(this);
}

// A parameter that the catalog does not name is shown under its internal name, unlike a rule,
// which gets an empty text.
VyrUnicodeString VyrQelExtIRule::DisplayName(const char* parameterName)
{
  return VyrMsgCatalog::BuildMessage("VyrQelServantModel", parameterName, {}, parameterName ? parameterName : "");
}

VyrUnicodeString VyrQelExtIRule::RuleDisplayName() const
{
  // A late type that the catalog does not name has an empty display name.
  return VyrMsgCatalog::BuildMessage("VyrQelServantModel", GetLateType().c_str(), {}, VyrUnicodeString());
}

// A failing return code means that the value could not be read. A value that was read but is not
// positive gives S_OK with error set, and value still holds it: 0 passes with allowZero and makes
// an error without it.
HRESULT VyrQelExtIRule::CheckPositiveParameter(const char* name, double& value, VyrQelError*& error, int allowZero) const
{
  error = nullptr;
  const HRESULT read = GetParameter(name, 1, &value);
  if (FAILED(read))
    return read;
  if (value > 0.0 || (allowZero && value == 0.0))
    return S_OK;
  return MakeRuleError("RuleERR_0001", {RuleDisplayName(), DisplayName(name), Number(value)}, error);
}

// The same check for the value at a given index, counted from 1; here zero is refused in all
// cases.
HRESULT VyrQelExtIRule::CheckPositiveParameter(const char* name, int index, double& value, VyrQelError*& error) const
{
  error = nullptr;
  const HRESULT read = GetParameter(name, index, &value);
  if (FAILED(read))
    return read;
  if (value > 0.0)
    return S_OK;
  return MakeRuleError("RuleERR_0001", {RuleDisplayName(), DisplayName(name), Number(value)}, error);
}

// Both limits belong to the interval: with 1 and 10, the values 1 and 10 pass and 10.5 makes an
// error. As in the other checks, an error object comes with S_OK.
HRESULT VyrQelExtIRule::CheckIntervalParameter(const char* name, double& value, VyrQelError*& error, double low,
                                               double high) const
{
  error = nullptr;
  HRESULT read = E_FAIL;
  const VyrQelRuleParameterInfos* parameter = Find(name);
  // Whole-number types are read through the int overload. A Boolean takes the other path, where
  // the double overload refuses it, and so does an unknown name; both end in E_FAIL.
  if (parameter && HoldsIntegers(parameter->_type) && parameter->_type != Type::Boolean)
  {
    int integer = 0;
    read = GetParameter(name, 1, &integer);
    value = integer;
  }
  else
    read = GetParameter(name, 1, &value);
  if (FAILED(read))
    return read;
  if (value >= low && value <= high)
    return S_OK;
  // An infinite upper limit means that there is none, and the message shows "-" in its place.
  const VyrUnicodeString upper = std::isinf(high) ? VyrUnicodeString("-") : Number(high);
  return MakeRuleError("RuleERR_0002", {RuleDisplayName(), DisplayName(name), Number(low), upper}, error);
}
