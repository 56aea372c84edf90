/*
 * Stores the values of a map whose keys live in a pointer array passed in by the caller. One of
 * three vectors is in use, chosen by _Type, and its entry at a position belongs to the key at that
 * position. The first Add or InsertAt fixes the type, and later calls with another type are
 * refused and logged. Indexes here count from 0 while the key array counts from 1, hence the +1
 * wherever a position is handed to it. Calls that add or remove change the keys first, then the
 * values, and the two lengths must stay equal.
 */
#include "VyrQelMapValueStore.h"

#include "VyrQelTraceServices.h"

#include <algorithm>
#include <utility>

namespace
{
// The general template has no body: just the three value types below are supported.
template <class T>
constexpr VyrQelMapValueType TypeOf();
template <>
constexpr VyrQelMapValueType TypeOf<int>()
{
  return VyrQelMapValueType::Integer;
}
template <>
constexpr VyrQelMapValueType TypeOf<double>()
{
  return VyrQelMapValueType::Double;
}
template <>
constexpr VyrQelMapValueType TypeOf<void*>()
{
  return VyrQelMapValueType::Pointer;
}

// The operations whose type errors are logged, and their messages by value type.
enum class Operation {
  Add,
  Insert,
  Lookup,
  GetElement,
  ModifyValue,
  ModifyValueAt,
  GetData,
};

struct Messages
{
  const char* forInt;
  const char* forDouble;
  const char* forPointer;
};

Messages MessagesOf(Operation operation)
{
  switch (operation)
  {
  case Operation::Add:
    return {"\"Invalid add int type\"", "\"Invalid add double type\"", "\"Invalid add Ptr type\""};
  case Operation::Insert:
    return {"\"Invalid insert int type\"", "\"Invalid insert double type\"",
            "\"Invalid insert (void *) type\""};
  case Operation::Lookup:
    return {"\"Invalid Lookup int type\"", "\"Invalid Lookup double type\"",
            "\"Invalid GetElement Lookup type\""};
  case Operation::GetElement:
    return {"\"Invalid GetElement int type\"", "\"Invalid GetElement double type\"",
            "\"Invalid GetElement void type\""};
  case Operation::ModifyValue:
    return {"\"Invalid ModifyValue int type\"", "\"Invalid ModifyValue double type\"",
            "\"Invalid ModifyValue void type\""};
  case Operation::ModifyValueAt:
    return {"\"Invalid ModifyValueAt int type\"", "\"Invalid ModifyValueAt double type\"",
            "\"Invalid ModifyValueAt void type\""};
  case Operation::GetData:
    // GetData shares the return after the switch, which also gives the function a result on every
    // path.
    break;
  }
  return {"\"Invalid GetData for int type\"", "\"Invalid GetData for double type\"",
          "\"Invalid GetData for void type\""};
}

template <class T>
void LogWrongType(Operation operation)
{
  // TypeOf<T>() is a constant for each T, so every instance of this template always picks the same
  // one of the three texts.
  const Messages messages = MessagesOf(operation);
  const char* text = TypeOf<T>() == VyrQelMapValueType::Integer  ? messages.forInt
                     : TypeOf<T>() == VyrQelMapValueType::Double ? messages.forDouble
                                                                 : messages.forPointer;
  VyrQelTraceServices::QelLogError(__FILE__, __LINE__, text, E_FAIL);
}

void LogInvalidArgument()
{
  VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Invalid argument\"", E_FAIL);
}

// The key array takes plain void pointers. The const is dropped to store the address; the store
// does not write through it.
void* Key(const void* key) { return const_cast<void*>(key); }

// The zero-based position of the first entry with the key, -1 when absent.
int Find(const VyrQelArrayOfPtr& keys, const void* key) { return keys.Locate(key) - 1; }

bool InRange(const VyrQelArrayOfPtr& keys, int index) { return index >= 0 && index < keys.Size(); }
}  // namespace

// A specialization must be declared before the first use that would instantiate it, so these stand
// ahead of the methods that call Values<T>().
template <>
std::vector<int>& VyrQelMapValueStore::Values<int>()
{
  return _Integers;
}
template <>
std::vector<double>& VyrQelMapValueStore::Values<double>()
{
  return _Doubles;
}
template <>
std::vector<void*>& VyrQelMapValueStore::Values<void*>()
{
  return _Pointers;
}
template <>
const std::vector<int>& VyrQelMapValueStore::Values<int>() const
{
  return _Integers;
}
template <>
const std::vector<double>& VyrQelMapValueStore::Values<double>() const
{
  return _Doubles;
}
template <>
const std::vector<void*>& VyrQelMapValueStore::Values<void*>() const
{
  return _Pointers;
}

bool VyrQelMapValueStore::Accept(VyrQelMapValueType type)
{
  // A store without a type takes the one offered. From then on the answer is whether the types
  // agree, and a refused type changes nothing.
  if (_Type == VyrQelMapValueType::None)
    _Type = type;
  return _Type == type;
}

template <class T>
HRESULT VyrQelMapValueStore::Add(VyrQelArrayOfPtr& keys, const void* key, T value)
{
  if (!Accept(TypeOf<T>()))
  {
    LogWrongType<T>(Operation::Add);
    return VYR_FAIL("the map does not hold values of this type");
  }
  // The test comes before Append so that a duplicate leaves both keys and values untouched.
  if (keys.IsUnique() && Find(keys, key) >= 0)
    return VYR_FAIL("the key is already in the map, whose keys are unique");
  const HRESULT appended = keys.Append(Key(key));
  // A success code other than S_OK is turned into E_FAIL. Otherwise FAILED() would let the caller
  // believe that the pair was stored.
  if (appended != S_OK)
    return FAILED(appended) ? appended : E_FAIL;
  std::vector<T>& values = Values<T>();
  // The vector is brought to the length of the key array and the new value goes into its last
  // place, which is the position Append gave the key.
  values.resize(static_cast<std::size_t>(keys.Size()));
  values.back() = value;
  return S_OK;
}

template <class T>
HRESULT VyrQelMapValueStore::InsertAt(VyrQelArrayOfPtr& keys, int index, const void* key, T value)
{
  // The type is fixed before the arguments are looked at, as callers expect.
  if (!Accept(TypeOf<T>()))
  {
    LogWrongType<T>(Operation::Insert);
    return VYR_FAIL("the map does not hold values of this type");
  }
  // An index equal to the size is allowed and inserts at the end.
  if (index < 0 || index > keys.Size() || !key)
  {
    LogInvalidArgument();
    return VYR_FAIL("the index is outside the map or the key is null");
  }
  std::vector<T>& values = Values<T>();
  if (keys.IsUnique())
  {
    // A key already held keeps its place; only its own value changes.
    const int position = Find(keys, key);
    if (position >= 0)
    {
      values[static_cast<std::size_t>(position)] = value;
      return S_OK;
    }
  }
  // For keys {a, b}, index 1 and key c, the array gets position 2 and becomes {a, c, b}. The value
  // then goes in before position 1 of the vector, so b and its value both move to position 2.
  const HRESULT inserted = keys.InsertAt(index + 1, Key(key));
  if (inserted != S_OK)
    return FAILED(inserted) ? inserted : E_FAIL;
  values.insert(values.begin() + index, value);
  return S_OK;
}

template <class T>
int VyrQelMapValueStore::Lookup(const VyrQelArrayOfPtr& keys, const void* key, T& value) const
{
  // Cleared first, so each path that gives -1 leaves zero or null in value.
  value = T{};
  if (_Type != VyrQelMapValueType::None && _Type != TypeOf<T>())
  {
    LogWrongType<T>(Operation::Lookup);
    return -1;
  }
  // A store that has no type yet is simply empty, so this is an ordinary miss and is not logged.
  if (_Type == VyrQelMapValueType::None || keys.IsEmpty())
    return -1;
  const int position = Find(keys, key);
  if (position >= 0)
    value = Values<T>()[static_cast<std::size_t>(position)];
  return position;
}

template <class T>
bool VyrQelMapValueStore::GetElement(const VyrQelArrayOfPtr& keys, int index, const void*& key,
                                     T& value) const
{
  key = nullptr;
  value = T{};
  // The range is tested before the type, so asking an empty map for an element gives false without
  // a log entry, even when it has no type.
  if (!InRange(keys, index))
    return false;
  if (_Type != TypeOf<T>())
  {
    LogWrongType<T>(Operation::GetElement);
    return false;
  }
  key = keys[index + 1];
  value = Values<T>()[static_cast<std::size_t>(index)];
  return true;
}

template <class T>
bool VyrQelMapValueStore::ModifyValue(const VyrQelArrayOfPtr& keys, const void* key, T value)
{
  if (_Type != VyrQelMapValueType::None && _Type != TypeOf<T>())
  {
    LogWrongType<T>(Operation::ModifyValue);
    return false;
  }
  // With no type there is no value to change. Otherwise the first entry with the key is changed,
  // and a later entry with the same key keeps its value.
  const int position = _Type == VyrQelMapValueType::None ? -1 : Find(keys, key);
  if (position < 0)
    return false;
  Values<T>()[static_cast<std::size_t>(position)] = value;
  return true;
}

template <class T>
bool VyrQelMapValueStore::ModifyValueAt(const VyrQelArrayOfPtr& keys, int index, T value)
{
  if (!InRange(keys, index))
    return false;
  if (_Type != TypeOf<T>())
  {
    LogWrongType<T>(Operation::ModifyValueAt);
    return false;
  }
  Values<T>()[static_cast<std::size_t>(index)] = value;
  return true;
}

template <class T>
const T* VyrQelMapValueStore::GetData(const VyrQelArrayOfPtr& keys, int& count) const
{
  count = 0;
  // A store without a type counts as a wrong type here, so even a map that was never filled logs
  // an error and gives null with count 0.
  if (_Type != TypeOf<T>())
  {
    LogWrongType<T>(Operation::GetData);
    return nullptr;
  }
  count = keys.Size();
  // This points into the vector itself: adding or inserting a pair can reallocate it and leave the
  // pointer dangling, so fetch it again after such a change.
  return Values<T>().data();
}

void VyrQelMapValueStore::EraseValue(int position)
{
  // The position counts from 0 and must be that of a key the caller has just removed, since erase
  // does no range check.
  const auto at = static_cast<std::ptrdiff_t>(position);
  switch (_Type)
  {
  case VyrQelMapValueType::Integer:
    _Integers.erase(_Integers.begin() + at);
    break;
  case VyrQelMapValueType::Double:
    _Doubles.erase(_Doubles.begin() + at);
    break;
  case VyrQelMapValueType::Pointer:
    _Pointers.erase(_Pointers.begin() + at);
    break;
  case VyrQelMapValueType::None:
    break;
  }
}

int VyrQelMapValueStore::Remove(VyrQelArrayOfPtr& keys, const void* key)
{
  const int position = Find(keys, key);
  if (position < 0)
    return -1;
  // Find counts from 0 and RemovePosition from 1. The position is found once and used for both,
  // because it can no longer be looked up after the key has gone.
  keys.RemovePosition(position + 1);
  EraseValue(position);
  return position;
}

int VyrQelMapValueStore::RemoveAt(VyrQelArrayOfPtr& keys, int index)
{
  // The index comes back in every case, so the result does not tell whether a pair was removed. An
  // empty map is passed over quietly; a bad index is logged.
  if (keys.IsEmpty())
    return index;
  if (!InRange(keys, index))
  {
    LogInvalidArgument();
    return index;
  }
  keys.RemovePosition(index + 1);
  EraseValue(index);
  return index;
}

void VyrQelMapValueStore::Swap(VyrQelArrayOfPtr& keys, int i, int j)
{
  if (i == j)
    return;
  if (!InRange(keys, i) || !InRange(keys, j))
  {
    LogInvalidArgument();
    return;
  }
  // Keys and values must be exchanged together, or each of the two keys would end up with the
  // other's value.
  keys.Swap(i + 1, j + 1);
  const auto a = static_cast<std::size_t>(i);
  const auto b = static_cast<std::size_t>(j);
  switch (_Type)
  {
  case VyrQelMapValueType::Integer:
    std::swap(_Integers[a], _Integers[b]);
    break;
  case VyrQelMapValueType::Double:
    std::swap(_Doubles[a], _Doubles[b]);
    break;
  case VyrQelMapValueType::Pointer:
    std::swap(_Pointers[a], _Pointers[b]);
    break;
  case VyrQelMapValueType::None:
    break;
  }
}

void VyrQelMapValueStore::Reset(VyrQelArrayOfPtr& keys)
{
  // The type and the room stay: a map is often emptied and filled again with the same kind.
  keys.RemoveAll();
  _Integers.clear();
  _Doubles.clear();
  _Pointers.clear();
}

void VyrQelMapValueStore::SetSize(VyrQelArrayOfPtr& keys, int n)
{
  // An array holds a few entries in itself, so its capacity is never 0: the test is for room.
  if (n <= 0 || keys.Capacity() >= n)
    return;
  // All three vectors get room, as the type may not be fixed yet when the caller asks. Reserving
  // changes no length, so keys and values still match.
  keys.Reserve(n);
  _Integers.reserve(static_cast<std::size_t>(n));
  _Doubles.reserve(static_cast<std::size_t>(n));
  _Pointers.reserve(static_cast<std::size_t>(n));
}

void VyrQelMapValueStore::CopyFrom(const VyrQelMapValueStore& other)
{
  // Copies the type and the values but not the keys: the caller must copy the key array too, in
  // the same order. Pointer values are copied as addresses, so both stores refer to the same
  // things.
  _Type = other._Type;
  _Integers = other._Integers;
  _Doubles = other._Doubles;
  _Pointers = other._Pointers;
}

// The templates are defined in a source file, so other sources can link to just the instances
// listed here. GetData is written with T const* because the macro pastes text: for void* it must
// read void* const*, whereas const T* would become const void**, a different type. A new value
// type also needs its TypeOf, both forms of Values, and its cases in EraseValue and Swap.
#define VYR_QEL_MAP_VALUE_STORE_INSTANCES(T)                                                              \
  template HRESULT VyrQelMapValueStore::Add<T>(VyrQelArrayOfPtr&, const void*, T);                        \
  template HRESULT VyrQelMapValueStore::InsertAt<T>(VyrQelArrayOfPtr&, int, const void*, T);              \
  template int VyrQelMapValueStore::Lookup<T>(const VyrQelArrayOfPtr&, const void*, T&) const;            \
  template bool VyrQelMapValueStore::GetElement<T>(const VyrQelArrayOfPtr&, int, const void*&, T&) const; \
  template bool VyrQelMapValueStore::ModifyValue<T>(const VyrQelArrayOfPtr&, const void*, T);             \
  template bool VyrQelMapValueStore::ModifyValueAt<T>(const VyrQelArrayOfPtr&, int, T);                   \
  template T const* VyrQelMapValueStore::GetData<T>(const VyrQelArrayOfPtr&, int&) const;

VYR_QEL_MAP_VALUE_STORE_INSTANCES(int)
VYR_QEL_MAP_VALUE_STORE_INSTANCES(double)
VYR_QEL_MAP_VALUE_STORE_INSTANCES(void*)
