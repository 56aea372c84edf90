/*
 * Holds a named attribute whose values sit in one packed byte array, read according to the current
 * type and count. The numeric setters go through SetValues, while SetText stores a terminated
 * string and counts it as one value. GetReal falls back on GetInteger for types other than real,
 * and Dump tries GetText before it prints numbers.
 */
#include "VyrQelAttribute.h"

#include "VyrFillDictionary.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

#include <cstring>

VYR_DEFINE_CLASS(VyrQelAttribute, VyrBaseUnknown);

VyrQelAttribute::VyrQelAttribute(const VyrUnicodeString& name, VyrQelAttributeType type) : _name(name), _type(type) {}

// Bytes per value; 0 marks a type without a fixed size, text and name among them, which makes
// SetValues refuse it.
std::size_t VyrQelAttribute::ValueSize(VyrQelAttributeType type)
{
  switch (type)
  {
  case VyrQelAttributeBoolean:
    return 1;
  case VyrQelAttributeUnsigned:
  case VyrQelAttributeInteger:
  case VyrQelAttributeTag:
    return 4;
  case VyrQelAttributeReal:
    return 8;
  default:
    return 0;
  }
}

HRESULT VyrQelAttribute::SetValues(VyrQelAttributeType type, int count, const void* values)
{
  const std::size_t size = ValueSize(type);
  // A null pointer is accepted with a count of 0, which leaves a typed but empty attribute. A
  // refused call leaves the former type, count and bytes as they were.
  if (size == 0 || count < 0 || (count > 0 && !values))
    return E_INVALIDARG;
  _type = type;
  _count = count;
  const auto* bytes = static_cast<const unsigned char*>(values);
  // The bytes are copied, so the caller's array may go afterwards; three reals take 3 * 8 = 24
  // bytes.
  _bytes.assign(bytes, bytes + size * static_cast<std::size_t>(count));
  return S_OK;
}

HRESULT VyrQelAttribute::SetIntegers(int count, const int* values)
{
  return SetValues(VyrQelAttributeInteger, count, values);
}

HRESULT VyrQelAttribute::SetTags(int count, const std::uint32_t* values)
{
  return SetValues(VyrQelAttributeTag, count, values);
}

HRESULT VyrQelAttribute::SetReals(int count, const double* values)
{
  return SetValues(VyrQelAttributeReal, count, values);
}

HRESULT VyrQelAttribute::SetText(const VyrUnicodeString& text, VyrQelAttributeType type)
{
  if (type != VyrQelAttributeText && type != VyrQelAttributeName)
    return E_INVALIDARG;
  _type = type;
  _count = 1;
  const char* bytes = text.c_str();
  // The extra byte keeps the terminator that GetText relies on to find the end. An empty text
  // therefore still stores one byte and reads back as set.
  _bytes.assign(bytes, bytes + text.GetLengthInByte() + 1);
  return S_OK;
}

// Converts the value to int whatever its numeric type. On a text or name, index 0 passes the range
// check but ends in the default case, with `value` untouched.
HRESULT VyrQelAttribute::GetInteger(int index, int& value) const
{
  if (index < 0 || index >= _count)
    return E_INVALIDARG;
  const unsigned char* at = _bytes.data() + ValueSize(_type) * static_cast<std::size_t>(index);
  switch (_type)
  {
  case VyrQelAttributeBoolean:
    value = *at ? 1 : 0;
    return S_OK;
  case VyrQelAttributeInteger:
  {
    std::int32_t read = 0;
    // Copied rather than cast, since the byte array holds no int objects to point at.
    std::memcpy(&read, at, 4);
    value = read;
    return S_OK;
  }
  case VyrQelAttributeUnsigned:
  case VyrQelAttributeTag:
  {
    std::uint32_t read = 0;
    std::memcpy(&read, at, 4);
    value = static_cast<int>(read);
    return S_OK;
  }
  case VyrQelAttributeReal:
  {
    double read = 0.0;
    std::memcpy(&read, at, 8);
    // The fraction is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
    value = static_cast<int>(read);
    return S_OK;
  }
  default:
    return E_INVALIDARG;
  }
}

HRESULT VyrQelAttribute::GetReal(int index, double& value) const
{
  // Reals are read here directly because the path through GetInteger would lose their fraction.
  if (_type == VyrQelAttributeReal)
  {
    if (index < 0 || index >= _count)
      return E_INVALIDARG;
    std::memcpy(&value, _bytes.data() + 8 * static_cast<std::size_t>(index), 8);
    return S_OK;
  }
  int integer = 0;
  const HRESULT read = GetInteger(index, integer);
  if (SUCCEEDED(read))
    value = integer;
  return read;
}

HRESULT VyrQelAttribute::GetText(VyrUnicodeString& text) const
{
  // The empty check covers an attribute constructed as text or name but not yet given a value.
  if ((_type != VyrQelAttributeText && _type != VyrQelAttributeName) || _bytes.empty())
    return E_INVALIDARG;
  text = VyrUnicodeString(reinterpret_cast<const char*>(_bytes.data()));
  return S_OK;
}

bool VyrQelAttribute::IsEqual(const VyrQelAttribute& other) const
{
  // Values are compared bit by bit, so 0.0 and -0.0 differ, as do an integer 1 and a real 1.0.
  return _name == other._name && _type == other._type && _count == other._count && _bytes == other._bytes;
}

void VyrQelAttribute::Dump(const char* indent) const
{
  Dump(VyrQelTraceServices::_Print, indent);
}

void VyrQelAttribute::Dump(VyrTrace* trace, const char* indent) const
{
  if (!trace)
    trace = VyrQelTraceServices::_Print;
  if (!trace || !trace->IsActive())
    return;
  trace->TraPrint("%s%s (type %d, %d values):", indent ? indent : "", _name.c_str(), static_cast<int>(_type), _count);
  VyrUnicodeString text;
  if (SUCCEEDED(GetText(text)))
    trace->TraPrint(" \"%s\"", text.c_str());
  else
    for (int i = 0; i < _count; ++i)
    {
      double value = 0.0;
      GetReal(i, value);
      trace->TraPrint(" %g", value);
    }
  trace->TraPrint("\n");
}
