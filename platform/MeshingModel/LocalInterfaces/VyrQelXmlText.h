// A parsed XML text of the meshing model's files (criteria sets, rule sets), with what their
// readers share: where a node stands (its line), strict reading of numbers and booleans, and the
// criteria of a set, which rule-set texts embed.
#pragma once

#include <pugixml.hpp>

#include <string>

class VyrIQelCriteriaSet;

class VyrQelXmlText
{
public:
  explicit VyrQelXmlText(const std::string& text);

  bool IsParsed() const { return _parsed; }
  // Why the text is not well-formed XML, with its line.
  const std::string& GetProblem() const { return _problem; }
  const pugi::xml_document& Document() const { return _document; }

  // "line 12: " for a node.
  std::string Where(const pugi::xml_node& node) const;

  // A whole number or decimal, blanks around allowed; false for anything else.
  static bool ParseNumber(const std::string& text, double& value);
  // "0", "1", "false", "true".
  static bool ParseBoolean(const std::string& text, bool& value);
  // The attribute as a number: false when it is missing (and `required`) or not a number.
  static bool ReadNumber(const pugi::xml_node& node, const char* name, bool required, double& value);
  // A number written so that it reads back to the same double.
  static std::string FormatNumber(double value);

  // The <Criterion> children of `root` into the set; an empty string, or why they are refused.
  static std::string ReadCriteria(const pugi::xml_node& root, const VyrQelXmlText& text, VyrIQelCriteriaSet& set);
  static void WriteCriteria(pugi::xml_node& root, const VyrIQelCriteriaSet& set);

private:
  std::string _text;
  pugi::xml_document _document;
  bool _parsed = false;
  std::string _problem;
};
