// Reads of a specification's attributes as the pattern specifications take them: an integer or real
// attribute counts only when it holds exactly one value; otherwise the reader keeps its default.
#pragma once

#include "VyrIQelStSpec.h"
#include "VyrString.h"

class VyrQelStPatternValues
{
public:
  // True when the attribute holds exactly one value and it could be read into `value`.
  static bool ReadInt(VyrIQelStSpec* spec, const char* name, int& value)
  {
    int count = 0;
    if (!spec || FAILED(spec->GetNumberOfValues(VyrUnicodeString(name), count)) || count != 1)
      return false;
    int read = 0;
    if (FAILED(spec->GetLocalSpecification(VyrUnicodeString(name), 1, &read)))
      return false;
    value = read;
    return true;
  }

  static bool ReadDouble(VyrIQelStSpec* spec, const char* name, double& value)
  {
    int count = 0;
    if (!spec || FAILED(spec->GetNumberOfValues(VyrUnicodeString(name), count)) || count != 1)
      return false;
    double read = 0.0;
    if (FAILED(spec->GetLocalSpecification(VyrUnicodeString(name), 1, &read)))
      return false;
    value = read;
    return true;
  }

  static int IntOr(VyrIQelStSpec* spec, const char* name, int fallback)
  {
    int value = fallback;
    ReadInt(spec, name, value);
    return value;
  }

  static double DoubleOr(VyrIQelStSpec* spec, const char* name, double fallback)
  {
    double value = fallback;
    ReadDouble(spec, name, value);
    return value;
  }
};
