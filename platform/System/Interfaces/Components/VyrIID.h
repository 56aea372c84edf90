// Interface identifiers: the 128-bit constants by which a component is asked for an interface.
//
// An identifier is written in its usual text form, "{CB29DD12-D23E-464C-993E-F1DA32458865}", and
// parsed at compile time; a malformed text does not compile when used in a constant expression.
#pragma once

#include <cstdint>
#include <string_view>

struct VyrIID
{
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::uint8_t data4[8] = {};

  friend constexpr bool operator==(const VyrIID& a, const VyrIID& b)
  {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3)
      return false;
    for (int i = 0; i < 8; ++i)
      if (a.data4[i] != b.data4[i])
        return false;
    return true;
  }
  friend constexpr bool operator<(const VyrIID& a, const VyrIID& b)
  {
    if (a.data1 != b.data1)
      return a.data1 < b.data1;
    if (a.data2 != b.data2)
      return a.data2 < b.data2;
    if (a.data3 != b.data3)
      return a.data3 < b.data3;
    for (int i = 0; i < 8; ++i)
      if (a.data4[i] != b.data4[i])
        return a.data4[i] < b.data4[i];
    return false;
  }
};

using IID = VyrIID;
using GUID = VyrIID;

namespace VyrIIDText
{
constexpr int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  throw "an interface identifier holds a character that is not a hexadecimal digit";
}

constexpr std::uint64_t Field(std::string_view text, std::size_t first, std::size_t digits)
{
  std::uint64_t value = 0;
  for (std::size_t i = first; i < first + digits; ++i)
    value = value * 16 + static_cast<std::uint64_t>(HexDigit(text[i]));
  return value;
}
}  // namespace VyrIIDText

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (the braces may be left out).
constexpr VyrIID VyrMakeIID(std::string_view text)
{
  if (!text.empty() && text.front() == '{')
    text = text.substr(1, text.size() >= 2 ? text.size() - 2 : 0);
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    throw "an interface identifier is not of the form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  VyrIID iid;
  iid.data1 = static_cast<std::uint32_t>(VyrIIDText::Field(text, 0, 8));
  iid.data2 = static_cast<std::uint16_t>(VyrIIDText::Field(text, 9, 4));
  iid.data3 = static_cast<std::uint16_t>(VyrIIDText::Field(text, 14, 4));
  iid.data4[0] = static_cast<std::uint8_t>(VyrIIDText::Field(text, 19, 2));
  iid.data4[1] = static_cast<std::uint8_t>(VyrIIDText::Field(text, 21, 2));
  for (int i = 0; i < 6; ++i)
    iid.data4[2 + i] =
        static_cast<std::uint8_t>(VyrIIDText::Field(text, 24 + 2 * static_cast<std::size_t>(i), 2));
  return iid;
}
