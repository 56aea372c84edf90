// Reads of the mapped specifications' attributes where a value that is stored but cannot be read
// ends the caller's work: S_FALSE (and the default kept) when the attribute does not hold exactly
// one value, the read's own result otherwise.
#pragma once

#include "VyrIQelStSpec.h"
#include "VyrResult.h"
#include "VyrString.h"

class VyrQelStMappedAttributes
{
public:
  template <class T>
  static HRESULT ReadPresent(VyrIQelStSpec* spec, const char* name, T& value)
  {
    int count = 0;
    if (!spec || FAILED(spec->GetNumberOfValues(VyrUnicodeString(name), count)) || count != 1)
      return S_FALSE;
    T read{};
    const HRESULT result = spec->GetLocalSpecification(VyrUnicodeString(name), 1, &read);
    if (SUCCEEDED(result))
      value = read;
    return result;
  }

  // The attribute read directly, whatever its number of values: the default stays on a failure.
  template <class T>
  static T ReadDirect(VyrIQelStSpec* spec, const char* name, T fallback)
  {
    T read{};
    if (spec && SUCCEEDED(spec->GetLocalSpecification(VyrUnicodeString(name), 1, &read)))
      return read;
    return fallback;
  }
};
