// The string type of the code: UTF-8 bytes inside.
//
// Lengths and positions are counted in bytes unless the name says characters. A search returns
// the byte position of the match, or -1.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class VyrUnicodeString
{
public:
  VyrUnicodeString() = default;
  VyrUnicodeString(const char* text) : _text(text ? text : "") {}
  VyrUnicodeString(const char* text, std::size_t byteLength)
      : _text(text ? std::string(text, byteLength) : std::string())
  {}
  VyrUnicodeString(std::string text) : _text(std::move(text)) {}
  VyrUnicodeString(std::string_view text) : _text(text) {}

  // The text, terminated by a zero; valid until the string changes.
  const char* ConvertToChar() const { return _text.c_str(); }
  const char* c_str() const { return _text.c_str(); }
  const std::string& Str() const { return _text; }
  operator std::string_view() const { return _text; }

  std::size_t GetLengthInByte() const { return _text.size(); }
  // The number of characters (code points); malformed bytes count one each.
  std::size_t GetLengthInChar() const;
  bool IsEmpty() const { return _text.empty(); }
  void Clear() { _text.clear(); }

  // Formats a number with a printf format ("%d", "%8.3f", ...), replacing the string. The format
  // must take exactly one argument of the number's type; a longer result than 512 bytes is cut.
  void BuildFromNum(int value, const char* format = "%d");
  void BuildFromNum(unsigned int value, const char* format = "%u");
  void BuildFromNum(long long value, const char* format = "%lld");
  void BuildFromNum(double value, const char* format = "%g");
  static VyrUnicodeString FromNum(int value)
  {
    VyrUnicodeString s;
    s.BuildFromNum(value);
    return s;
  }
  static VyrUnicodeString FromNum(double value, const char* format = "%g")
  {
    VyrUnicodeString s;
    s.BuildFromNum(value, format);
    return s;
  }

  // Reads a number that fills the whole string (blanks around it allowed); false, value unchanged,
  // when the string is not such a number or it is out of range.
  bool ConvertToNum(int& value) const;
  bool ConvertToNum(unsigned int& value) const;
  bool ConvertToNum(double& value) const;

  // 0 when equal, negative when this string sorts first, positive otherwise (bytewise).
  int Compare(const VyrUnicodeString& other) const { return _text.compare(other._text); }
  bool IsEqualNoCase(const VyrUnicodeString& other) const;  // ASCII letters only fold

  // The byte position of the first occurrence of `sub` at or after `from`, or -1.
  int SearchSubString(const VyrUnicodeString& sub, std::size_t from = 0) const;
  // The byte position of the last occurrence of `sub`, or -1.
  int SearchLastSubString(const VyrUnicodeString& sub) const;
  bool StartsWith(const VyrUnicodeString& prefix) const { return _text.starts_with(prefix._text); }
  bool EndsWith(const VyrUnicodeString& suffix) const { return _text.ends_with(suffix._text); }

  // `length` bytes from `from`, clipped to the string; empty when `from` is past the end.
  VyrUnicodeString SubString(std::size_t from, std::size_t length = std::string::npos) const;
  // Replaces every occurrence of `what` by `with`; returns the number replaced.
  int ReplaceAll(const VyrUnicodeString& what, const VyrUnicodeString& with);
  // Without the blanks (spaces, tabs, line ends) at both ends.
  VyrUnicodeString Strip() const;
  void ToUpper();  // ASCII letters
  void ToLower();

  VyrUnicodeString& Append(const VyrUnicodeString& other)
  {
    _text += other._text;
    return *this;
  }
  VyrUnicodeString& operator+=(const VyrUnicodeString& other) { return Append(other); }
  VyrUnicodeString& operator+=(const char* other)
  {
    if (other)
      _text += other;
    return *this;
  }
  friend VyrUnicodeString operator+(VyrUnicodeString a, const VyrUnicodeString& b) { return a += b; }
  friend VyrUnicodeString operator+(VyrUnicodeString a, const char* b) { return a += b; }
  friend VyrUnicodeString operator+(const char* a, const VyrUnicodeString& b)
  {
    return VyrUnicodeString(a) += b;
  }

  friend bool operator==(const VyrUnicodeString& a, const VyrUnicodeString& b) { return a._text == b._text; }
  friend bool operator==(const VyrUnicodeString& a, const char* b) { return b && a._text == b; }
  friend auto operator<=>(const VyrUnicodeString& a, const VyrUnicodeString& b)
  {
    return a._text <=> b._text;
  }

private:
  std::string _text;
};

template <>
struct std::hash<VyrUnicodeString>
{
  std::size_t operator()(const VyrUnicodeString& s) const noexcept
  {
    return std::hash<std::string>()(s.Str());
  }
};
