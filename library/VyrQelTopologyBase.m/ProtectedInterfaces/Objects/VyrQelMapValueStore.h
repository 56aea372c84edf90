// The values of a map of objects, kept beside the map's keys (a pointer array, one-based) in one
// contiguous block of the map's value type: 32-bit integers, doubles or pointers.
//
// Both maps of objects hand their keys to it; it keeps the values in step with the keys, fixes the
// value type on the first Add or InsertAt and refuses another type afterwards, logging the
// operation's message. Positions count from 0; an index out of range logs "Invalid argument" where
// the operation says so. Nothing here is fatal.
#pragma once

#include "VyrQelArrayOfPtr.h"
#include "VyrResult.h"

#include <cstdint>
#include <vector>

// The value types of the maps of objects.
enum class VyrQelMapValueType : std::uint32_t {
  None = 0,
  Double = 1,
  Pointer = 2,
  Integer = 3,
};

class VyrQelMapValueStore
{
public:
  VyrQelMapValueType GetType() const { return _Type; }

  template <class T>
  HRESULT Add(VyrQelArrayOfPtr& keys, const void* key, T value);
  // Object maps only.
  template <class T>
  HRESULT InsertAt(VyrQelArrayOfPtr& keys, int index, const void* key, T value);
  template <class T>
  int Lookup(const VyrQelArrayOfPtr& keys, const void* key, T& value) const;
  template <class T>
  bool GetElement(const VyrQelArrayOfPtr& keys, int index, const void*& key, T& value) const;
  template <class T>
  bool ModifyValue(const VyrQelArrayOfPtr& keys, const void* key, T value);
  template <class T>
  bool ModifyValueAt(const VyrQelArrayOfPtr& keys, int index, T value);
  // The values when the map holds values of type T; count 0 and a logged message otherwise.
  template <class T>
  const T* GetData(const VyrQelArrayOfPtr& keys, int& count) const;

  int Remove(VyrQelArrayOfPtr& keys, const void* key);
  int RemoveAt(VyrQelArrayOfPtr& keys, int index);
  void Swap(VyrQelArrayOfPtr& keys, int i, int j);
  void Reset(VyrQelArrayOfPtr& keys);
  void SetSize(VyrQelArrayOfPtr& keys, int n);
  // Takes the type and every value of another store.
  void CopyFrom(const VyrQelMapValueStore& other);

  // The value at a position, for dumps; the position must hold one.
  int IntAt(int position) const { return _Integers[static_cast<std::size_t>(position)]; }
  double DoubleAt(int position) const { return _Doubles[static_cast<std::size_t>(position)]; }
  void* PointerAt(int position) const { return _Pointers[static_cast<std::size_t>(position)]; }

private:
  template <class T>
  std::vector<T>& Values();
  template <class T>
  const std::vector<T>& Values() const;
  // Fixes the type of an untyped store; false when it holds another one.
  bool Accept(VyrQelMapValueType type);
  void EraseValue(int position);

  VyrQelMapValueType _Type = VyrQelMapValueType::None;
  std::vector<std::int32_t> _Integers;
  std::vector<double> _Doubles;
  std::vector<void*> _Pointers;
};
