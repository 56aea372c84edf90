/*
 * Parses an XML text and keeps either the document or a readable problem, and converts numbers and
 * booleans between text and values. The constructor sets the parsed flag last, so an early return
 * leaves a problem text instead. Line numbers in messages are counted from byte offsets in the
 * kept text.
 */
#include "VyrQelXmlText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace
{
int LineOf(const std::string& text, std::ptrdiff_t offset)
{
  if (offset < 0)
    return 0;
  const std::size_t end = std::min(static_cast<std::size_t>(offset), text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}
}  // namespace

VyrQelXmlText::VyrQelXmlText(const std::string& text) : _text(text)
{
  if (_text.find_first_not_of(" \t\r\n") == std::string::npos)
  {
    _problem = "the file is empty";
    return;
  }
  const pugi::xml_parse_result result = _document.load_buffer(_text.data(), _text.size());
  if (!result)
  {
    _problem = "line " + std::to_string(LineOf(_text, result.offset)) + ": the XML is not well formed (" +
               result.description() + ")";
    return;
  }
  if (!_document.document_element())
  {
    _problem = "the file holds no element";
    return;
  }
  _parsed = true;
}

std::string VyrQelXmlText::Where(const pugi::xml_node& node) const
{
  return "line " + std::to_string(LineOf(_text, node.offset_debug())) + ": ";
}

// Accepts a finite number with blanks around it and leaves value untouched on failure. " +2.5 "
// gives 2.5, while "2.5mm" fails because reading stops before the end.
bool VyrQelXmlText::ParseNumber(const std::string& text, double& value)
{
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return false;
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  // std::from_chars does not take a leading plus sign.
  if (*begin == '+')
    ++begin;
  double read = 0.0;
  const auto [stop, error] = std::from_chars(begin, end, read);
  if (error != std::errc() || stop != end || !std::isfinite(read))
    return false;
  value = read;
  return true;
}

// The match is exact: blanks or capitals make it fail, and value then keeps what it had.
bool VyrQelXmlText::ParseBoolean(const std::string& text, bool& value)
{
  if (text == "1" || text == "true")
    value = true;
  else if (text == "0" || text == "false")
    value = false;
  else
    return false;
  return true;
}

// A missing optional attribute succeeds without touching value, so a default put there beforehand
// stays. An attribute that is present but malformed fails even when it is optional.
bool VyrQelXmlText::ReadNumber(const pugi::xml_node& node, const char* name, bool required, double& value)
{
  const pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute)
    return !required;
  return ParseNumber(attribute.value(), value);
}

std::string VyrQelXmlText::FormatNumber(double value)
{
  // Seventeen significant digits always read back to the same double. The longest result has 24
  // characters, so it fits with its terminator.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  // The shortest form that reads back the same, for files that people read.
  for (int digits = 6; digits < 17; ++digits)
  {
    char shorter[32];
    std::snprintf(shorter, sizeof shorter, "%.*g", digits, value);
    double back = 0.0;
    if (ParseNumber(shorter, back) && back == value)
      return shorter;
  }
  return buffer;
}
