// Reads and writes of spec attributes by name, for the hole, layer and propagation specs: a read
// that fails gives the fallback, a list is read whole (its number of values first).
#pragma once

#include "VyrIQelStSpec.h"
#include "VyrString.h"

#include <vector>

class VyrQelStSpecValues
{
public:
  static int Count(VyrIQelStSpec* spec, const char* name)
  {
    int count = 0;
    if (!spec || FAILED(spec->GetNumberOfValues(VyrUnicodeString(name), count)))
      return 0;
    return count;
  }

  static int ReadInt(VyrIQelStSpec* spec, const char* name, int fallback = 0)
  {
    int value = fallback;
    if (Count(spec, name) < 1 || FAILED(spec->GetLocalSpecification(VyrUnicodeString(name), 1, &value)))
      return fallback;
    return value;
  }

  static double ReadDouble(VyrIQelStSpec* spec, const char* name, double fallback = 0.0)
  {
    double value = fallback;
    if (Count(spec, name) < 1 || FAILED(spec->GetLocalSpecification(VyrUnicodeString(name), 1, &value)))
      return fallback;
    return value;
  }

  // Every value of the attribute; empty when it has none. A failed read of existing values fails.
  static HRESULT ReadDoubles(VyrIQelStSpec* spec, const char* name, std::vector<double>& values)
  {
    values.clear();
    const int count = Count(spec, name);
    if (count <= 0)
      return S_OK;
    values.assign(static_cast<std::size_t>(count), 0.0);
    const HRESULT hr = spec->GetLocalSpecification(VyrUnicodeString(name), count, values.data());
    if (FAILED(hr))
      values.clear();
    return hr;
  }

  static HRESULT WriteInt(VyrIQelStSpec* spec, const char* name, int value)
  {
    return spec->SetLocalSpecification(VyrUnicodeString(name), 1, &value);
  }

  static HRESULT WriteDouble(VyrIQelStSpec* spec, const char* name, double value)
  {
    return spec->SetLocalSpecification(VyrUnicodeString(name), 1, &value);
  }

  static HRESULT WriteDoubles(VyrIQelStSpec* spec, const char* name, const std::vector<double>& values)
  {
    return spec->SetLocalSpecification(VyrUnicodeString(name), static_cast<int>(values.size()), values.data());
  }

  static HRESULT WriteText(VyrIQelStSpec* spec, const char* name, const char* text)
  {
    const VyrUnicodeString value(text);
    return spec->SetLocalSpecification(VyrUnicodeString(name), 1, &value);
  }
};
