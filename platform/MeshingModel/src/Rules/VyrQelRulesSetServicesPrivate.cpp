/*
 * Reads mesh rule sets from XML, writes them back, and answers questions about a whole set, such
 * as its mesh sizes or whether a hole rule fits them. Reading from a template, a file or a buffer
 * ends in one routine that builds the set element by element and hands it out only when the whole
 * text has been accepted. The helpers under it return a problem as a string, empty on success, and
 * the first problem becomes E_FAIL plus a message kept per thread. Writing walks the same
 * structure the other way. The caller owns a set that has been read.
 */
#include "VyrQelRulesSetServicesPrivate.h"

#include "VyrDevLog.h"
#include "VyrFileSystem.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriteriaSet.h"
#include "VyrIQelCriterion.h"
#include "VyrMsgCatalog.h"
#include "VyrObject.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSet.h"
#include "VyrQelCriterionRecord.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelError.h"
#include "VyrQelExtIRule.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelRuleParameterInfos.h"
#include "VyrQelRulesSet.h"
#include "VyrQelXmlText.h"
#include "VyrResources.h"

#include <pugixml.hpp>

#include <cmath>
#include <numbers>
#include <sstream>

namespace
{
// One string per thread, so a read on another thread cannot replace the reason. ReadRules clears
// it on entry, which leaves it empty after a successful read, and a return of E_INVALIDARG does
// not touch it.
thread_local std::string lastReadError;

using Type = VyrQelRuleParameterType;

// Records and logs the reason behind the name of its source, then returns E_FAIL so that a reader
// can refuse and return in one statement. An empty origin is shown as "rule set".
HRESULT Refuse(const VyrUnicodeString& origin, const std::string& reason)
{
  lastReadError = std::string(origin.IsEmpty() ? "rule set" : origin.Str()) + ": " + reason;
  VyrDevLog::Write(lastReadError);
  return E_FAIL;
}

// The values of a <Parameter>: its <Value> children, else its own text (one value, or none when
// it is blank).
std::vector<std::string> ValuesOf(const pugi::xml_node& parameter)
{
  std::vector<std::string> values;
  bool children = false;
  for (const pugi::xml_node& value : parameter.children("Value"))
  {
    // Set even for an empty <Value/>, which therefore counts as one empty value and does not fall
    // through to the parameter's own text.
    children = true;
    values.emplace_back(value.text().get());
  }
  if (!children)
  {
    const std::string text = parameter.text().get();
    if (text.find_first_not_of(" \t\r\n") != std::string::npos)
      values.push_back(text);
  }
  return values;
}

std::string Trimmed(const std::string& text)
{
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return {};
  // The last search cannot fail, because a character that is not blank was found above. For " 1 "
  // both searches give 1, the length is 1 - 1 + 1, and "1" comes back.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Writes the values of a parameter as its type reads them; an empty string, or why not.
std::string WriteValues(VyrIQelRule& rule, const VyrQelRuleParameterInfos& infos, const std::vector<std::string>& texts)
{
  const char* name = infos.GetName().c_str();
  const int count = static_cast<int>(texts.size());
  HRESULT written = E_FAIL;
  switch (infos.GetType())
  {
  case Type::CriteriaSet:
  {
    std::vector<VyrUnicodeString> values;
    for (const std::string& text : texts)
      values.emplace_back(Trimmed(text));
    written = rule.SetParameter(name, count, values.data());
    break;
  }
  case Type::Boolean:
  {
    // Held as unsigned char because std::vector<bool> packs its bits and has no data() to pass on.
    std::vector<unsigned char> values;
    for (const std::string& text : texts)
    {
      bool value = false;
      if (!VyrQelXmlText::ParseBoolean(Trimmed(text), value))
        return "the value \"" + text + "\" of \"" + name + "\" is not 0, 1, false or true";
      values.push_back(value ? 1 : 0);
    }
    written = rule.SetParameter(name, count, values.data());
    break;
  }
  case Type::Choice:
  {
    // A listed value by its name, or its position.
    std::vector<int> values;
    for (const std::string& text : texts)
    {
      const std::string word = Trimmed(text);
      const auto& choices = infos.GetChoices();
      // Names are tried before numbers, and positions count from 1. With the choices "Coarse" and
      // "Fine", the word "Fine" is found at offset 1 and stored as 2, and the text "2" stores the
      // same, while "1.5" is refused because it is not whole. A whole number is not compared with
      // the length of the list here; that is left to SetParameter.
      const auto at = std::find(choices.begin(), choices.end(), VyrUnicodeString(word));
      double number = 0.0;
      if (at != choices.end())
        values.push_back(static_cast<int>(at - choices.begin()) + 1);
      else if (VyrQelXmlText::ParseNumber(word, number) && number == std::floor(number))
        values.push_back(static_cast<int>(number));
      else
        return "the value \"" + text + "\" of \"" + name + "\" is none of its listed values";
    }
    written = rule.SetParameter(name, count, values.data());
    break;
  }
  default:
  {
    std::vector<double> values;
    for (const std::string& text : texts)
    {
      double value = 0.0;
      if (!VyrQelXmlText::ParseNumber(text, value))
        return "the value \"" + text + "\" of \"" + name + "\" is not a number";
      values.push_back(value);
    }
    written = rule.SetParameter(name, count, values.data());
    break;
  }
  }
  if (FAILED(written))
    return "the values given to \"" + std::string(name) + "\" do not fit its type";
  return {};
}

// Builds the selection completely before giving it to the rule, so a bad range leaves the rule's
// selection as it was. Returns an empty string on success, otherwise the problem with its place in
// the text.
std::string ReadSelection(const pugi::xml_node& node, const VyrQelXmlText& xml, VyrIQelRule& rule)
{
  double shape = 0.0;
  if (!VyrQelXmlText::ReadNumber(node, "shape", true, shape) || shape != std::floor(shape))
    return xml.Where(node) + "a selection needs a whole \"shape\"";
  VyrQelFeatureSelection_var selection;
  // The _var owns the new object from here on, so each early return below releases it.
  selection.Attach(new VyrQelFeatureSelection());
  selection->SetType(static_cast<int>(shape));
  for (const pugi::xml_node& range : node.children())
  {
    // Nodes that are not elements, such as text, are passed over, but an unexpected element is
    // refused, so a misspelt tag cannot disappear silently.
    if (range.type() != pugi::node_element)
      continue;
    if (std::string(range.name()) != "Range")
      return xml.Where(range) + "a selection holds \"" + range.name() + "\" where a \"Range\" was expected";
    double index = 0.0;
    // The flags say which bounds are given: element 0 is the minimum and element 1 the maximum. A
    // range with only min="5" ends with flags {1, 0} and bounds {5, 0}, where the second 0 carries
    // no meaning.
    unsigned char flags[2] = {0, 0};
    double bounds[2] = {0.0, 0.0};
    if (!VyrQelXmlText::ReadNumber(range, "index", true, index) || index < 0.0 || index != std::floor(index))
      return xml.Where(range) + "a range needs a whole \"index\" from 0";
    const char* names[2] = {"min", "max"};
    for (int i = 0; i < 2; ++i)
    {
      // Absence is settled before the number is read, so a failure below can only mean that the
      // bound is there and unreadable.
      if (!range.attribute(names[i]))
        continue;
      if (!VyrQelXmlText::ReadNumber(range, names[i], true, bounds[i]))
        return xml.Where(range) + "the bound \"" + names[i] + "\" is not a number";
      flags[i] = 1;
    }
    selection->SetParameterRange(static_cast<int>(index), flags, bounds);
  }
  rule.SetSelection(selection);
  return {};
}

// Makes a rule of the named type, sets its activity and mode, then applies its children in the
// order of the text. The rule joins the set only at the very end, so a refused rule never gets
// into it. A parameter that the text does not mention keeps what CreateRule left in it.
std::string ReadRule(const pugi::xml_node& node, const VyrQelXmlText& xml, VyrQelRulesSet& rules)
{
  const char* type = node.attribute("type").value();
  if (!*type)
    return xml.Where(node) + "a rule has no \"type\"";
  VyrIQelRule* made = nullptr;
  if (FAILED(VyrQelRulesSetServicesPrivate::CreateRule(type, made)))
    return xml.Where(node) + "the rule type \"" + type + "\" is not known";
  // CreateRule hands over a reference, and holding it here lets all the early returns release the
  // rule.
  VyrIQelRule_var rule;
  rule.Attach(made);

  // A rule without the attribute counts as active. The call to SetActivity is needed in that case
  // too, because CreateRule leaves the rule inactive.
  bool active = true;
  if (const pugi::xml_attribute attribute = node.attribute("active"); attribute &&
                                                                       !VyrQelXmlText::ParseBoolean(attribute.value(), active))
    return xml.Where(node) + "\"active\" must be 0 or 1";
  rule->SetActivity(active ? 1 : 0);
  // The attribute is optional because WriteToBuffer leaves it out when the mode is 0; the 0.0 set
  // here is then what the rule gets.
  double specMode = 0.0;
  if (!VyrQelXmlText::ReadNumber(node, "specMode", false, specMode) || specMode != std::floor(specMode))
    return xml.Where(node) + "\"specMode\" must be a whole number";
  rule->SetSpecMode(static_cast<int>(specMode));

  for (const pugi::xml_node& child : node.children())
  {
    if (child.type() != pugi::node_element)
      continue;
    const std::string kind = child.name();
    if (kind == "Selection")
    {
      if (std::string problem = ReadSelection(child, xml, *rule); !problem.empty())
        return problem;
      continue;
    }
    if (kind != "Parameter")
      return xml.Where(child) + "a rule holds \"" + kind + "\" where a \"Parameter\" was expected";
    const char* name = child.attribute("name").value();
    const VyrQelRuleParameterInfos* infos = nullptr;
    // A negative parameter number stands for an unknown name, as the tests in SetSize show, and
    // GetParameterInfos is relied on to refuse it.
    if (FAILED(rule->GetParameterInfos(rule->GetParameterNumber(name), infos)))
      return xml.Where(child) + "the rule \"" + type + "\" has no parameter \"" + name + "\"";
    // A parameter saved without values comes back as an empty list, so SetParameter may be called
    // with a count of 0.
    if (std::string problem = WriteValues(*rule, *infos, ValuesOf(child)); !problem.empty())
      return xml.Where(child) + problem;
    if (const pugi::xml_attribute use = child.attribute("use"))
    {
      double value = 0.0;
      if (!VyrQelXmlText::ParseNumber(use.value(), value) || FAILED(rule->SetParameterUse(name, static_cast<int>(value))))
        return xml.Where(child) + "the use of \"" + name + "\" is not one it allows";
    }
    if (const pugi::xml_attribute on = child.attribute("switch"))
    {
      bool value = false;
      if (!VyrQelXmlText::ParseBoolean(on.value(), value) || FAILED(rule->SetSwitchPosition(name, value ? 1 : 0)))
        return xml.Where(child) + "\"" + name + "\" has no switch to set";
    }
    if (const pugi::xml_attribute formula = child.attribute("formula"))
      rule->SetParameterFormula(name, formula.value());
  }
  rules.AddRule(rule);
  return {};
}

HRESULT ReadRules(const std::string& text, const VyrUnicodeString& origin, VyrQelRulesSet*& rules)
{
  // Nulled before anything can fail. IsEqual attaches the pointer whether or not the read
  // succeeded, so a stale value left here would be released by mistake.
  rules = nullptr;
  lastReadError.clear();
  VyrQelXmlText xml(text);
  if (!xml.IsParsed())
    return Refuse(origin, xml.GetProblem());
  const pugi::xml_node root = xml.Document().document_element();
  if (std::string(root.name()) != "RulesSet")
    return Refuse(origin, xml.Where(root) + "the text holds \"" + root.name() + "\" where a \"RulesSet\" was expected");

  VyrQelRulesSet_var read;
  read.Attach(new VyrQelRulesSet());
  // pugixml gives an empty string for a missing attribute, so a set without a type is accepted;
  // WriteToBuffer leaves out an empty type in turn.
  read->SetType(root.attribute("type").value());
  for (const pugi::xml_node& node : root.children())
  {
    if (node.type() != pugi::node_element)
      continue;
    const std::string kind = node.name();
    std::string problem;
    if (kind == "Rule")
      problem = ReadRule(node, xml, *read);
    else if (kind == "CriteriaSet")
    {
      const char* name = node.attribute("name").value();
      VyrIQelCriteriaSet_var set;
      set.Attach(new VyrQelCriteriaSet());
      set->SetName(name);
      // The order of the tests matters: the name must exist before it is looked up, and the
      // criteria are read only for a name not yet taken. Criteria sets are found by name
      // everywhere here, so a second one of the same name could not be told apart. The last
      // condition assigns the problem, and the set is added only if that stays empty.
      if (!*name)
        problem = xml.Where(node) + "a criteria set has no name";
      else if (read->GetCriteriaSet(name))
        problem = xml.Where(node) + "the criteria set \"" + name + "\" is given twice";
      else if ((problem = VyrQelXmlText::ReadCriteria(node, xml, *set)).empty())
        read->AddCriteriaSet(name, set);
    }
    else
      problem = xml.Where(node) + "the rule set holds \"" + kind + "\" where a \"Rule\" or a \"CriteriaSet\" was expected";
    // The first problem ends the reading, and the half-built set is released with its holder on
    // return.
    if (!problem.empty())
      return Refuse(origin, problem);
  }
  // Detach gives the reference to the caller; without it the set would be released at the end of
  // this function.
  rules = read.Detach();
  return S_OK;
}

// The first value of a real parameter of the first rule that declares it; false when none does.
bool ReadFirstReal(const VyrQelRulesSet& rules, const char* name, double& value)
{
  // When no rule declares the name, the value is not touched, so a default set by the caller
  // stays. GetMeshSizes depends on this for its zeros.
  VyrIQelRule* rule = rules.LocateParameter(name);
  return rule && SUCCEEDED(rule->GetParameter(name, 1, &value));
}

VyrUnicodeString Number(double value)
{
  // This form keeps six significant digits, so 12.3456789 reads 12.3457. That suits message texts
  // only; saved values go through FormatNumber.
  return VyrUnicodeString::FromNum(value, "%g");
}

// Returns S_OK although it creates an error object. Callers of the checks must therefore look at
// whether the error pointer is null, not at the result code, to learn of a warning.
HRESULT Warn(const char* key, std::initializer_list<VyrUnicodeString> parameters, VyrQelError*& error)
{
  error = new VyrQelError(key, "VyrQelRulesError");
  error->SetInformationOnErrorType(3);
  const std::vector<VyrUnicodeString> texts(parameters);
  error->SetNLSDiagnosticParams(static_cast<int>(texts.size()), texts.data());
  error->Register(nullptr);
  return S_OK;
}

VyrUnicodeString RuleName(VyrIQelRule& rule)
{
  // The type name is both the message key and the last argument of the catalog call below. It is
  // chosen as in WriteToBuffer, so messages and saved text speak of the same type.
  VyrUnicodeString lateType = rule.IsA();
  if (const auto* base = dynamic_cast<const VyrQelExtIRule*>(&rule))
    lateType = base->GetLateType();
  return VyrMsgCatalog::BuildMessage("VyrQelServantModel", lateType.c_str(), {}, lateType);
}

// The diameter range of a hole rule: its selection's range of parameter 0.
bool DiameterRange(VyrIQelRule& rule, unsigned char flags[2], double range[2])
{
  VyrQelFeatureSelection* selection = nullptr;
  // False when the rule has no selection or the selection no range 0. True does not mean that both
  // bounds exist, so callers must test the flag of the bound they use.
  return SUCCEEDED(rule.GetSelection(selection)) && selection &&
         SUCCEEDED(selection->GetParameterRange(0, flags, range));
}
}  // namespace

// Makes an object of the given late type and asks it for the rule interface, so a type is known
// exactly when that query succeeds. The caller owns the returned rule and must release it. The
// rule comes back inactive.
HRESULT VyrQelRulesSetServicesPrivate::CreateRule(const char* lateType, VyrIQelRule*& rule)
{
  rule = nullptr;
  if (!lateType || !*lateType)
    return E_INVALIDARG;
  // This holder gives up its reference on return; the one taken by QueryInterface is what keeps
  // the rule alive afterwards.
  VyrBaseUnknown_var host;
  host.Attach(new VyrObject(lateType));
  void* found = nullptr;
  if (FAILED(host->QueryInterface(IID_VyrIQelRule, &found)) || !found)
    return E_FAIL;
  rule = static_cast<VyrIQelRule*>(found);
  rule->SetActivity(0);
  rule->Initialize();
  // Comes after Initialize so that the values kept are those it has set. ReadRule writes the
  // values of the text later, so they do not end up among the defaults.
  if (auto* base = dynamic_cast<VyrQelExtIRule*>(rule))
    base->KeepValuesAsDefaults();
  return S_OK;
}

// The reference leads to the calling thread's own string, which the next read on that thread
// changes. Copy the text to keep it.
const std::string& VyrQelRulesSetServicesPrivate::GetLastReadError()
{
  return lastReadError;
}

HRESULT VyrQelRulesSetServicesPrivate::ReadFromBuffer(const VyrUnicodeString& text, VyrQelRulesSet*& rules)
{
  return ReadRules(text.Str(), "rule set", rules);
}

HRESULT VyrQelRulesSetServicesPrivate::ReadFromFile(const VyrUnicodeString& path, VyrQelRulesSet*& rules)
{
  rules = nullptr;
  if (path.IsEmpty())
    return Refuse("rule set", "no rule-set file was found");
  std::string bytes;
  if (FAILED(VyrFileSystem::ReadFile(path, bytes)))
    return Refuse(path, "the file cannot be read");
  return ReadRules(bytes, path, rules);
}

HRESULT VyrQelRulesSetServicesPrivate::BuildFromTemplate(const char* name, VyrQelRulesSet*& rules)
{
  rules = nullptr;
  if (!name || !*name)
    return E_INVALIDARG;
  // Folder and extension are added here, so the name is given without them: "Coarse" is looked up
  // as "FEM/Coarse.xml".
  const VyrUnicodeString path = VyrResources::FindReferenceFile(VyrUnicodeString("FEM/") + name + ".xml");
  // Refused here and not left to ReadFromFile, whose message for an empty path could not say which
  // template was wanted.
  if (path.IsEmpty())
    return Refuse(name, "no rule-set template of that name is found under \"FEM\" in the reference-file folders");
  return ReadFromFile(path, rules);
}

// Writes the criteria sets first and the rules after them, although ReadRules accepts them in any
// order. An empty type, a zero mode and ranges without bounds are left out, since a reader needs
// no mention of them.
HRESULT VyrQelRulesSetServicesPrivate::WriteToBuffer(const VyrQelRulesSet* rules, VyrUnicodeString& text)
{
  text.Clear();
  if (!rules)
    return E_INVALIDARG;
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("RulesSet");
  if (!rules->GetType().IsEmpty())
    root.append_attribute("type") = rules->GetType().c_str();
  // Criteria sets, rules and parameter values are numbered from 1, whereas parameters and
  // selection ranges are numbered from 0. The loops below switch between the two.
  for (int index = 1; index <= rules->GetNumberOfCriteriaSets(); ++index)
  {
    const VyrUnicodeString& name = rules->GetCriteriaSetName(index);
    pugi::xml_node node = root.append_child("CriteriaSet");
    VyrQelXmlText::WriteCriteria(node, *rules->GetCriteriaSet(name.c_str()));
    // Must follow WriteCriteria, because set_value does nothing on an attribute that does not
    // exist yet. The name under which the rule set holds the criteria wins over whatever was
    // written, as that is the name used to find them.
    node.attribute("name").set_value(name.c_str());
  }
  for (int index = 1; index <= rules->GetNumberOfRules(); ++index)
  {
    VyrIQelRule* rule = rules->GetRule(index);
    pugi::xml_node node = root.append_child("Rule");
    // The saved name is what CreateRule must be given to make the rule again. Rules derived from
    // VyrQelExtIRule supply it through GetLateType, others through IsA.
    VyrUnicodeString lateType = rule->IsA();
    if (const auto* base = dynamic_cast<const VyrQelExtIRule*>(rule))
      lateType = base->GetLateType();
    node.append_attribute("type") = lateType.c_str();
    node.append_attribute("active") = static_cast<int>(rule->GetActivity());
    if (rule->GetSpecMode() != 0)
      node.append_attribute("specMode") = rule->GetSpecMode();
    for (int number = 0; number < rule->GetNumberOfParameters(); ++number)
    {
      const VyrQelRuleParameterInfos* infos = nullptr;
      if (FAILED(rule->GetParameterInfos(number, infos)))
        continue;
      const char* name = infos->GetName().c_str();
      pugi::xml_node parameter = node.append_child("Parameter");
      parameter.append_attribute("name") = name;
      // The use and the switch are written only for parameters that offer them. ReadRule refuses
      // the whole text when SetParameterUse or SetSwitchPosition fails, so a needless attribute
      // could make the saved set unreadable.
      int use = 0;
      if (!infos->GetUses().empty() && SUCCEEDED(rule->GetParameterUse(name, use)))
        parameter.append_attribute("use") = use;
      unsigned char on = 0;
      if (infos->IsSwitchable() && SUCCEEDED(rule->IsSwitchOn(name, on)))
        parameter.append_attribute("switch") = static_cast<int>(on);
      VyrUnicodeString formula;
      // Compared with S_OK and not tested by SUCCEEDED, so another success code, such as S_FALSE,
      // writes no formula.
      if (rule->GetParameterFormula(name, formula) == S_OK)
        parameter.append_attribute("formula") = formula.c_str();
      int count = 0;
      // If this call fails, the count stays 0 and the parameter is written without values.
      rule->GetNumberOfValues(name, count);
      for (int i = 1; i <= count; ++i)
      {
        std::string value;
        // The variable handed to GetParameter must match the parameter's type: a string for a
        // criteria set, an unsigned char for a Boolean, an int for an integer or a choice, a
        // double for the rest. A choice is thus saved by its position, which WriteValues accepts
        // as well as its name.
        if (infos->GetType() == Type::CriteriaSet)
        {
          VyrUnicodeString read;
          rule->GetParameter(name, i, &read);
          value = read.Str();
        }
        else
        {
          double number = 0.0;
          if (infos->GetType() == Type::Boolean)
          {
            unsigned char flag = 0;
            rule->GetParameter(name, i, &flag);
            number = flag;
          }
          else if (infos->GetType() == Type::Integer || infos->GetType() == Type::Choice)
          {
            int integer = 0;
            rule->GetParameter(name, i, &integer);
            number = integer;
          }
          else
            rule->GetParameter(name, i, &number);
          value = VyrQelXmlText::FormatNumber(number);
        }
        parameter.append_child("Value").text().set(value.c_str());
      }
    }
    VyrQelFeatureSelection* selection = nullptr;
    if (SUCCEEDED(rule->GetSelection(selection)) && selection)
    {
      pugi::xml_node node2 = node.append_child("Selection");
      node2.append_attribute("shape") = selection->GetType();
      for (int index2 = 0; index2 < selection->GetNumberOfRanges(); ++index2)
      {
        unsigned char flags[2] = {0, 0};
        double bounds[2] = {0.0, 0.0};
        selection->GetParameterRange(index2, flags, bounds);
        // Skipped ranges still count in the index, so the others keep their places: if only range
        // 2 has a bound, the single <Range> written says index="2".
        if (!flags[0] && !flags[1])
          continue;
        pugi::xml_node range = node2.append_child("Range");
        range.append_attribute("index") = index2;
        if (flags[0])
          range.append_attribute("min") = VyrQelXmlText::FormatNumber(bounds[0]).c_str();
        if (flags[1])
          range.append_attribute("max") = VyrQelXmlText::FormatNumber(bounds[1]).c_str();
      }
    }
  }
  std::ostringstream out;
  document.save(out, "  ");
  text = out.str();
  return S_OK;
}

// Compares the sets directly when both are given. Otherwise both texts are read, even if one set
// is at hand, and the results are compared. If neither text can be read, identical texts count as
// equal; if only one can, the answer is 0.
unsigned char VyrQelRulesSetServicesPrivate::IsEqual(const VyrQelRulesSet* first, const VyrQelRulesSet* second,
                                                     const VyrUnicodeString& firstText, const VyrUnicodeString& secondText)
{
  if (first && second)
    return first->IsEqual(*second) ? 1 : 0;
  VyrQelRulesSet* a = nullptr;
  VyrQelRulesSet* b = nullptr;
  // Both reads replace the thread's last read error, which afterwards tells only of the second
  // text.
  const bool readA = SUCCEEDED(ReadFromBuffer(firstText, a));
  const bool readB = SUCCEEDED(ReadFromBuffer(secondText, b));
  VyrQelRulesSet_var heldA, heldB;
  heldA.Attach(a);
  heldB.Attach(b);
  if (!readA || !readB)
    return !readA && !readB && firstText == secondText ? 1 : 0;
  return a->IsEqual(*b) ? 1 : 0;
}

// Each value is searched for over the whole set, so the three may come from different rules.
// "MeshSize" is tried only if "MeshSizeValue" gives nothing. A value not found stays 0 and the
// call still returns S_OK; the hole checks take a minimum of 0 as no minimum.
HRESULT VyrQelRulesSetServicesPrivate::GetMeshSizes(const VyrQelRulesSet* rules, double& size, double& minimum, double& maximum)
{
  size = minimum = maximum = 0.0;
  if (!rules)
    return E_INVALIDARG;
  if (!ReadFirstReal(*rules, "MeshSizeValue", size))
    ReadFirstReal(*rules, "MeshSize", size);
  ReadFirstReal(*rules, "MinMeshSizeValue", minimum);
  ReadFirstReal(*rules, "MaxMeshSizeValue", maximum);
  return S_OK;
}

HRESULT VyrQelRulesSetServicesPrivate::SetSize(VyrQelRulesSet* rules, double size, int proportional)
{
  // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
  if (!rules || !(size > 0.0))
    return E_INVALIDARG;
  bool found = false;
  for (int index = 1; index <= rules->GetNumberOfRules(); ++index)
  {
    VyrIQelRule* rule = rules->GetRule(index);
    const char* name = rule->GetParameterNumber("MeshSizeValue") >= 0 ? "MeshSizeValue"
                       : rule->GetParameterNumber("MeshSize") >= 0  ? "MeshSize"
                                                                    : nullptr;
    if (!name)
      continue;
    // The old size has to be read before it is overwritten, since the scaling below divides by it.
    // A missing, zero or negative old size gives no usable factor, and the bounds are then left
    // alone.
    double old = 0.0;
    const bool hadSize = SUCCEEDED(rule->GetParameter(name, 1, &old)) && old > 0.0;
    const HRESULT written = rule->SetParameter(name, 1, &size);
    // A refusal ends the walk at once; rules already passed keep their new size.
    if (FAILED(written))
      return written;
    found = true;
    if (!proportional || !hadSize)
      continue;
    for (const char* bound : {"MinMeshSizeValue", "MaxMeshSizeValue"})
    {
      double value = 0.0;
      if (SUCCEEDED(rule->GetParameter(bound, 1, &value)))
      {
        // With an old size of 10 and a new one of 5 the factor is 0.5, so bounds of 2 and 20
        // become 1 and 10.
        value *= size / old;
        rule->SetParameter(bound, 1, &value);
      }
    }
  }
  return found ? S_OK : E_FAIL;
}

// Gives the first limit from the first criteria set that has a record for this criterion on the
// "QD4" connectivity; later sets are not looked at. On failure the distortion keeps the caller's
// value, unlike the sizes in GetMeshSizes, which are zeroed first.
HRESULT VyrQelRulesSetServicesPrivate::GetMeshDistortion(const VyrQelRulesSet* rules, double& distortion)
{
  if (!rules)
    return E_INVALIDARG;
  const VyrIQelCriterion* criterion = VyrQelCriterionServices::GetCriterion("Distorsion");
  const VyrIQelConnectivity* quadrangle = VyrQelConnectivityServices::GetConnectivity("QD4");
  for (int index = 1; index <= rules->GetNumberOfCriteriaSets(); ++index)
  {
    const VyrIQelCriteriaSet* set = rules->GetCriteriaSet(rules->GetCriteriaSetName(index).c_str());
    const VyrQelCriterionRecord* record = nullptr;
    if (set && SUCCEEDED(set->GetRecord(criterion, quadrangle, record)))
    {
      distortion = record->FirstLimit;
      return S_OK;
    }
  }
  return E_FAIL;
}

// Warns when the smallest hole the rule accepts has too short a perimeter for its elements. For a
// diameter of 5 the perimeter is about 15.71: 8 elements of minimum size 2 need 16 and bring the
// warning, while a minimum of 1.9 needs 15.2 and does not.
HRESULT VyrQelRulesSetServicesPrivate::CheckHolePerimeterWarnings(VyrIQelRule* rule, VyrQelRulesSet* rules,
                                                                  VyrQelError*& error, VyrBaseUnknown*)
{
  error = nullptr;
  if (!rule || !rules)
    return E_INVALIDARG;
  unsigned char flags[2] = {0, 0};
  double range[2] = {0.0, 0.0};
  int elements = 0;
  double size = 0.0, minimum = 0.0, maximum = 0.0;
  GetMeshSizes(rules, size, minimum, maximum);
  // DiameterRange must run first, as it fills the flag tested next. Without a lower diameter, a
  // positive element count or a positive minimum size there is nothing to compare, so the result
  // is S_OK with a null error.
  if (!DiameterRange(*rule, flags, range) || !flags[0] || FAILED(rule->GetParameter("NbMinElements", 1, &elements)) ||
      elements <= 0 || minimum <= 0.0)
    return S_OK;
  const double perimeter = std::numbers::pi * range[0];
  if (perimeter >= elements * minimum)
    return S_OK;
  return Warn("RuleERR_0003", {RuleName(*rule), Number(range[0]), VyrUnicodeString::FromNum(elements), Number(minimum)}, error);
}

// Checks the layers of elements around a hole: first their total height against the largest
// radius, then the thinnest one against the minimum mesh size. At most one warning comes out, and
// the total has precedence.
HRESULT VyrQelRulesSetServicesPrivate::CheckHoleLayersWarnings(VyrIQelRule* rule, VyrQelRulesSet* rules,
                                                               VyrQelError*& error, VyrBaseUnknown*)
{
  error = nullptr;
  if (!rule || !rules)
    return E_INVALIDARG;
  int rows = 0;
  if (FAILED(rule->GetParameter("NbRows", 1, &rows)) || rows <= 0)
    return S_OK;
  double size = 0.0, minimum = 0.0, maximum = 0.0;
  GetMeshSizes(rules, size, minimum, maximum);
  static const char* const heights[3] = {"Heigth1", "Heigth2", "Heigth3"};
  double total = 0.0;
  // A negative value marks that no height has been read yet, which keeps a real height of 0
  // distinct from none at all.
  double thinnest = -1.0;
  // Only three height parameters exist to be read, so 5 rows are judged by the first three. A
  // height that cannot be read adds nothing to the total.
  for (int row = 0; row < std::min(rows, 3); ++row)
  {
    double height = 0.0;
    if (FAILED(rule->GetParameter(heights[row], 1, &height)))
      continue;
    total += height;
    thinnest = thinnest < 0.0 ? height : std::min(thinnest, height);
  }
  unsigned char flags[2] = {0, 0};
  double range[2] = {0.0, 0.0};
  // Half the upper diameter is the radius of the largest hole. Heights of 2, 2 and 2 add up to 6,
  // which exceeds 5 for a diameter of 10, so the warning is given.
  if (DiameterRange(*rule, flags, range) && flags[1] && total > 0.5 * range[1])
    return Warn("RuleERR_0004", {RuleName(*rule), Number(total), Number(0.5 * range[1])}, error);
  if (minimum > 0.0 && thinnest >= 0.0 && thinnest < minimum)
    return Warn("RuleERR_0006", {RuleName(*rule), Number(thinnest), Number(minimum)}, error);
  return S_OK;
}
