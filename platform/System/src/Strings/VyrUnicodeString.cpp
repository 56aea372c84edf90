#include "VyrUnicodeString.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr std::size_t kNumberTextCapacity = 512;

template <class Number>
std::string Format(const char* format, Number value)
{
  char text[kNumberTextCapacity];
  const int written = std::snprintf(text, sizeof text, format ? format : "", value);
  if (written < 0)
    return std::string();
  return std::string(text, std::min<std::size_t>(static_cast<std::size_t>(written), sizeof text - 1));
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Trimmed(std::string_view text)
{
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

template <class Integer>
bool ParseInteger(std::string_view text, Integer& value)
{
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  Integer parsed{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    return false;
  value = parsed;
  return true;
}
}  // namespace

std::size_t VyrUnicodeString::GetLengthInChar() const
{
  // Every byte that does not continue a sequence starts a character.
  return static_cast<std::size_t>(std::count_if(
      _text.begin(), _text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void VyrUnicodeString::BuildFromNum(int value, const char* format) { _text = Format(format, value); }
void VyrUnicodeString::BuildFromNum(unsigned int value, const char* format) { _text = Format(format, value); }
void VyrUnicodeString::BuildFromNum(long long value, const char* format) { _text = Format(format, value); }
void VyrUnicodeString::BuildFromNum(double value, const char* format) { _text = Format(format, value); }

bool VyrUnicodeString::ConvertToNum(int& value) const { return ParseInteger(_text, value); }

bool VyrUnicodeString::ConvertToNum(unsigned int& value) const
{
  if (!Trimmed(_text).empty() && Trimmed(_text).front() == '-')
    return false;
  return ParseInteger(_text, value);
}

bool VyrUnicodeString::ConvertToNum(double& value) const
{
  const std::string text(Trimmed(_text));
  if (text.empty())
    return false;
  // strtod reads the C locale's numbers, exponents, "inf" and "nan" as the host writes them.
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || errno == ERANGE)
    return false;
  value = parsed;
  return true;
}

bool VyrUnicodeString::IsEqualNoCase(const VyrUnicodeString& other) const
{
  return std::equal(_text.begin(), _text.end(), other._text.begin(), other._text.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

int VyrUnicodeString::SearchSubString(const VyrUnicodeString& sub, std::size_t from) const
{
  if (from > _text.size())
    return -1;
  const std::size_t found = _text.find(sub._text, from);
  return found == std::string::npos || found > INT_MAX ? -1 : static_cast<int>(found);
}

int VyrUnicodeString::SearchLastSubString(const VyrUnicodeString& sub) const
{
  const std::size_t found = _text.rfind(sub._text);
  return found == std::string::npos || found > INT_MAX ? -1 : static_cast<int>(found);
}

VyrUnicodeString VyrUnicodeString::SubString(std::size_t from, std::size_t length) const
{
  if (from >= _text.size())
    return VyrUnicodeString();
  return VyrUnicodeString(_text.substr(from, length));
}

int VyrUnicodeString::ReplaceAll(const VyrUnicodeString& what, const VyrUnicodeString& with)
{
  if (what._text.empty())
    return 0;
  int replaced = 0;
  std::string result;
  std::size_t start = 0;
  for (std::size_t found = _text.find(what._text); found != std::string::npos;
       found = _text.find(what._text, start))
  {
    result.append(_text, start, found - start).append(with._text);
    start = found + what._text.size();
    ++replaced;
  }
  result.append(_text, start, std::string::npos);
  _text = std::move(result);
  return replaced;
}

VyrUnicodeString VyrUnicodeString::Strip() const { return VyrUnicodeString(Trimmed(_text)); }

void VyrUnicodeString::ToUpper()
{
  for (char& c : _text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

void VyrUnicodeString::ToLower()
{
  for (char& c : _text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
