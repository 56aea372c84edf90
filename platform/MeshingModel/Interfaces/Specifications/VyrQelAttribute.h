// A named attribute: a name, a type and a list of values of that type, kept as bytes.
//
// Reference counted. Numbers are kept at their own width (4 bytes for integers and tags, 8 for
// reals, 1 for booleans); a text is kept with its terminating zero and counts as one value.
#pragma once

#include "VyrBaseUnknown.h"
#include "VyrHandle.h"
#include "VyrQelAttributeType.h"
#include "VyrUnicodeString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class VyrTrace;

class VyrQelAttribute : public VyrBaseUnknown
{
  VYR_DECLARE_CLASS(VyrQelAttribute)

public:
  VyrQelAttribute() = default;
  VyrQelAttribute(const VyrUnicodeString& name, VyrQelAttributeType type);

  const VyrUnicodeString& GetName() const { return _name; }
  void SetName(const VyrUnicodeString& name) { _name = name; }
  VyrQelAttributeType GetType() const { return _type; }
  int GetNumberOfValues() const { return _count; }

  // The size of one value of a numeric type (0 for the texts and the unknown type).
  static std::size_t ValueSize(VyrQelAttributeType type);

  // Replace the values. E_INVALIDARG when the type does not fit, for a negative count or null values
  // with a positive count.
  HRESULT SetValues(VyrQelAttributeType type, int count, const void* values);
  HRESULT SetIntegers(int count, const int* values);
  HRESULT SetTags(int count, const std::uint32_t* values);
  HRESULT SetReals(int count, const double* values);
  HRESULT SetText(const VyrUnicodeString& text, VyrQelAttributeType type = VyrQelAttributeText);

  // The values as stored (null when there are none).
  const void* GetValues() const { return _bytes.empty() ? nullptr : _bytes.data(); }
  std::size_t GetSizeInBytes() const { return _bytes.size(); }
  // Value `index` (0-based) of a numeric type, converted; E_INVALIDARG out of range or for a text.
  HRESULT GetInteger(int index, int& value) const;
  HRESULT GetReal(int index, double& value) const;
  // The text of a text attribute; E_INVALIDARG for another type.
  HRESULT GetText(VyrUnicodeString& text) const;

  // The same name, type and values.
  bool IsEqual(const VyrQelAttribute& other) const;

  // The attribute on the print trace, after `indent`.
  virtual void Dump(const char* indent = "") const;
  // The attribute on `trace` (the print trace when null), after `indent`.
  virtual void Dump(VyrTrace* trace, const char* indent) const;

private:
  VyrUnicodeString _name;
  VyrQelAttributeType _type = VyrQelAttributeUnknown;
  int _count = 0;
  std::vector<unsigned char> _bytes;
};

using VyrQelAttribute_var = VyrHandle<VyrQelAttribute>;
