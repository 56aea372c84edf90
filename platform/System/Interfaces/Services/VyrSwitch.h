// An environment switch, read once per process:
//   static const VyrSwitch noBuild("VyrQelNoBuild");
//   if (noBuild.IsOn()) ...
// The presence of the variable switches it on; some switches carry a number as well.
#pragma once

#include <string>

class VyrSwitch
{
public:
  explicit VyrSwitch(const char* name);

  bool IsOn() const { return _on; }
  const char* Name() const { return _name.c_str(); }
  // The variable's text, or null when it is not defined.
  const char* Value() const { return _on ? _value.c_str() : nullptr; }
  // The number at the start of the text as atoi and atof read it (0 when the text does not start
  // with one); `fallback` when the variable is not defined.
  int IntValue(int fallback = 0) const;
  double DoubleValue(double fallback = 0.0) const;

private:
  std::string _name;
  std::string _value;
  bool _on = false;
};
