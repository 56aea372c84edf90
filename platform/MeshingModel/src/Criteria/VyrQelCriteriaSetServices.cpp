/*
 * Converts criteria sets between XML text and objects. LoadSet fetches the bytes of a file and
 * passes them to ReadSet, which parses them and descends through ReadCriteria, ReadCriterion and
 * ReadLimits. Those helpers return an empty string on success or a message that names the place,
 * and the first message ends the reading. Refuse then stores that message per thread, where
 * GetLastLoadError finds it, and turns it into E_FAIL. WriteSet goes the other way through
 * WriteCriteria, using the same element and attribute names, so a change of format has to be made
 * on both sides.
 */
#include "VyrQelCriteriaSetServices.h"

#include "VyrDevLog.h"
#include "VyrFileSystem.h"
#include "VyrIQelConnectivity.h"
#include "VyrIQelCriterion.h"
#include "VyrQelConnectivityServices.h"
#include "VyrQelCriteriaSet.h"
#include "VyrQelCriterionServices.h"
#include "VyrQelXmlText.h"

#include <pugixml.hpp>

#include <sstream>
#include <string>

namespace
{
// One message per thread, so loads running in parallel don't overwrite each other's reason.
// GetLastLoadError returns a reference to it, whose text changes with the next load on the same
// thread.
thread_local std::string lastLoadError;

// Refuses the text: keeps the reason, writes it to the developer log.
HRESULT Refuse(const VyrUnicodeString& origin, const std::string& reason)
{
  lastLoadError = std::string(origin.Str().empty() ? "criteria set" : origin.Str()) + ": " + reason;
  VyrDevLog::Write(lastLoadError);
  return E_FAIL;
}

// The position is the slot in the record's Optional and HasOptional arrays. Reading and writing
// both index by it, so reordering the names changes which value each attribute carries.
const char* const kOptionalNames[4] = {"ideal", "ideal2", "target", "target2"};

// Reads one <Limits> element into a record; an empty string on success, else why not.
std::string ReadLimits(const pugi::xml_node& limits, const VyrQelXmlText& text, VyrQelCriterionRecord& record)
{
  // The place is looked up only for a message: finding a line counts the text before it.
  const auto line = [&text, &limits] { return text.Where(limits); };
  if (const pugi::xml_attribute element = limits.attribute("element"))
  {
    record.Connectivity = VyrQelConnectivityServices::GetConnectivity(element.value());
    if (!record.Connectivity)
      return line() + "the element type \"" + element.value() + "\" is not known";
  }
  // "error" is kept as FirstLimit and "warning" as SecondLimit; WriteCriteria relies on the same
  // pairing.
  if (!VyrQelXmlText::ReadNumber(limits, "error", true, record.FirstLimit))
    return line() + "the limits need an \"error\" value that is a number";
  if (!VyrQelXmlText::ReadNumber(limits, "warning", true, record.SecondLimit))
    return line() + "the limits need a \"warning\" value that is a number";
  for (int i = 0; i < 4; ++i)
  {
    // A missing attribute leaves HasOptional unset, which keeps "not given" apart from a given 0.
    if (!limits.attribute(kOptionalNames[i]))
      continue;
    if (!VyrQelXmlText::ReadNumber(limits, kOptionalNames[i], true, record.Optional[i]))
      return line() + "the value \"" + kOptionalNames[i] + "\" is not a number";
    record.HasOptional[i] = true;
  }
  if (const pugi::xml_attribute flag = limits.attribute("flag"))
  {
    double value = 0.0;
    // The cast drops the fraction, so 2 equals its cast and passes, while 2.5 becomes 2, differs
    // and is refused.
    if (!VyrQelXmlText::ReadNumber(limits, "flag", true, value) || value != static_cast<int>(value))
      return line() + "the value \"flag\" is not a whole number";
    record.Flag = static_cast<int>(value);
  }
  if (const pugi::xml_attribute values = limits.attribute("values"))
  {
    std::istringstream numbers(values.value());
    std::string word;
    // Extraction splits at any run of white space; an empty attribute yields no words and
    // therefore no values.
    while (numbers >> word)
    {
      double value = 0.0;
      if (!VyrQelXmlText::ParseNumber(word, value))
        return line() + "the list \"values\" holds \"" + word + "\", which is not a number";
      record.Values.push_back(value);
    }
  }
  return {};
}

std::string ReadCriterion(const pugi::xml_node& node, const VyrQelXmlText& text, VyrIQelCriteriaSet& set)
{
  const auto line = [&text, &node] { return text.Where(node); };
  const char* name = node.attribute("name").value();
  if (!*name)
    return line() + "a criterion has no name";
  VyrIQelCriterion* criterion = VyrQelCriterionServices::GetCriterion(name);
  if (!criterion)
    return line() + "the criterion \"" + name + "\" is not known";
  // This has to be asked before AddCriterion below, after which the answer would be yes for every
  // criterion.
  if (set.HasCriterion(criterion))
    return line() + "the criterion \"" + name + "\" is given twice";
  // A criterion without the attribute counts as active.
  int active = 1;
  if (const pugi::xml_attribute attribute = node.attribute("active"))
  {
    bool on = true;
    if (!VyrQelXmlText::ParseBoolean(attribute.value(), on))
      return line() + "\"active\" must be 0 or 1";
    active = on ? 1 : 0;
  }
  // The criterion enters the set before its limits are read, so one without any "Limits" is still
  // part of the set. If a limit is refused later, the set is left half filled and ReadSet drops
  // it.
  set.AddCriterion(criterion, active);
  for (const pugi::xml_node& child : node.children())
  {
    // Comments and stray text between the elements are passed over; only elements are judged.
    if (child.type() != pugi::node_element)
      continue;
    if (std::string(child.name()) != "Limits")
      return text.Where(child) + "a criterion holds \"" + child.name() + "\" where \"Limits\" were expected";
    VyrQelCriterionRecord record;
    if (std::string problem = ReadLimits(child, text, record); !problem.empty())
      return problem;
    set.AddRecord(criterion, record);
  }
  return {};
}
}  // namespace

HRESULT VyrQelCriteriaSetServices::CreateSet(VyrIQelCriteriaSet*& set)
{
  set = new VyrQelCriteriaSet();
  return S_OK;
}

const std::string& VyrQelCriteriaSetServices::GetLastLoadError()
{
  return lastLoadError;
}

HRESULT VyrQelCriteriaSetServices::LoadSet(const VyrUnicodeString& path, VyrIQelCriteriaSet*& set, int)
{
  set = nullptr;
  if (path.IsEmpty())
  {
    // Called just to record the message: an empty path is answered with E_INVALIDARG, not with the
    // E_FAIL that Refuse returns.
    Refuse("criteria set", "no criteria-set file was found");
    return E_INVALIDARG;
  }
  std::string bytes;
  if (FAILED(VyrFileSystem::ReadFile(path, bytes)))
    return Refuse(path, "the file cannot be read");
  return ReadSet(bytes, path, set);
}

HRESULT VyrQelCriteriaSetServices::ReadSet(const std::string& text, const VyrUnicodeString& origin, VyrIQelCriteriaSet*& set)
{
  set = nullptr;
  // Clearing first means that the message is empty after a successful read, whatever an earlier
  // one left.
  lastLoadError.clear();
  VyrQelXmlText xml(text);
  if (!xml.IsParsed())
    return Refuse(origin, xml.GetProblem());
  const pugi::xml_node root = xml.Document().document_element();
  if (std::string(root.name()) != "CriteriaSet")
    return Refuse(origin, xml.Where(root) + "the file holds \"" + root.name() + "\" where a \"CriteriaSet\" was expected");

  // The holder owns the set while it is being filled, so the early return below releases it. The
  // caller gets either a complete set through Detach or null.
  VyrIQelCriteriaSet_var read;
  read.Attach(new VyrQelCriteriaSet());
  read->SetName(root.attribute("name").value());
  if (std::string problem = VyrQelXmlText::ReadCriteria(root, xml, *read); !problem.empty())
    return Refuse(origin, problem);
  set = read.Detach();
  return S_OK;
}

// Defined here because it needs ReadCriterion, which is local to this file. It stops at the first
// problem and leaves the criteria added so far in the set.
std::string VyrQelXmlText::ReadCriteria(const pugi::xml_node& root, const VyrQelXmlText& text, VyrIQelCriteriaSet& set)
{
  for (const pugi::xml_node& node : root.children())
  {
    if (node.type() != pugi::node_element)
      continue;
    if (std::string(node.name()) != "Criterion")
      return text.Where(node) + "the set holds \"" + node.name() + "\" where a \"Criterion\" was expected";
    if (std::string problem = ReadCriterion(node, text, set); !problem.empty())
      return problem;
  }
  return {};
}

void VyrQelXmlText::WriteCriteria(pugi::xml_node& root, const VyrIQelCriteriaSet& set)
{
  root.append_attribute("name") = set.GetName().c_str();
  // Criteria are counted from 1, so the last index equals their number.
  for (int index = 1; index <= set.GetNumberOfCriteria(); ++index)
  {
    const VyrIQelCriterion* criterion = set.GetCriterion(index);
    pugi::xml_node node = root.append_child("Criterion");
    node.append_attribute("name") = criterion->GetName();
    int active = 1;
    set.GetActivity(criterion, active);
    node.append_attribute("active") = active;
    int count = 0;
    const VyrQelCriterionRecord* records = nullptr;
    set.GetRecords(criterion, count, records);
    for (int r = 0; r < count; ++r)
    {
      const VyrQelCriterionRecord& record = records[r];
      pugi::xml_node limits = node.append_child("Limits");
      if (record.Connectivity)
        limits.append_attribute("element") = std::string(record.Connectivity->GetName()).c_str();
      // pugixml copies the text when it is assigned, so the temporary string has to live only to
      // the end of the statement.
      limits.append_attribute("error") = FormatNumber(record.FirstLimit).c_str();
      limits.append_attribute("warning") = FormatNumber(record.SecondLimit).c_str();
      for (int i = 0; i < 4; ++i)
        if (record.HasOptional[i])
          limits.append_attribute(kOptionalNames[i]) = FormatNumber(record.Optional[i]).c_str();
      // A flag of 0 is expressed by leaving the attribute out.
      if (record.Flag)
        limits.append_attribute("flag") = record.Flag;
      if (!record.Values.empty())
      {
        std::string values;
        // The blank goes before each value but the first, so the list neither starts nor ends with
        // one.
        for (const double value : record.Values)
          values += (values.empty() ? "" : " ") + FormatNumber(value);
        limits.append_attribute("values") = values.c_str();
      }
    }
  }
}

HRESULT VyrQelCriteriaSetServices::WriteSet(const VyrIQelCriteriaSet* set, std::string& text)
{
  // Cleared before the check, so a null set leaves no old text behind.
  text.clear();
  if (!set)
    return E_INVALIDARG;
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("CriteriaSet");
  VyrQelXmlText::WriteCriteria(root, *set);
  std::ostringstream out;
  document.save(out, "  ");
  text = out.str();
  return S_OK;
}
