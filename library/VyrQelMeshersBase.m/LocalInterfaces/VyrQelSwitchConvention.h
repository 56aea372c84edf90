// The mesher parameter accesses exchange the boolean switches of their rules as integers: 2 means
// on, 1 off.
#pragma once

#include "VyrQelExtIMesherParameterAccess.h"

#include <initializer_list>
#include <span>
#include <string_view>

namespace VyrQelSwitchConvention
{
constexpr int kOn = 2;
constexpr int kOff = 1;

inline bool IsSwitch(std::initializer_list<std::string_view> names, const char* name)
{
  if (!name)
    return false;
  for (std::string_view candidate : names)
    if (candidate == name)
      return true;
  return false;
}

// The boolean form of the switch as 2 or 1.
inline HRESULT ReadSwitch(VyrQelExtIMesherParameterAccess& access, VyrBaseUnknown* object, const char* name, int& value)
{
  unsigned char on = 0;
  const HRESULT read = access.VyrQelExtIMesherParameterAccess::GetGlobalSpecification(object, name, on);
  value = on ? kOn : kOff;
  return read;
}

// Switches on exactly when the value is 2.
inline HRESULT WriteSwitch(VyrQelExtIMesherParameterAccess& access, VyrBaseUnknown* object, const char* name, int value)
{
  const unsigned char on = value == kOn ? 1 : 0;
  return access.VyrQelExtIMesherParameterAccess::SetGlobalSpecification(object, name, on);
}

// The rule's name of a real parameter asked under a caller's name, or the name itself.
struct Translation
{
  std::string_view asked;
  const char* used;
};
inline const char* Translate(std::span<const Translation> table, const char* name)
{
  if (!name)
    return name;
  for (const Translation& entry : table)
    if (entry.asked == name)
      return entry.used;
  return name;
}
}  // namespace VyrQelSwitchConvention
