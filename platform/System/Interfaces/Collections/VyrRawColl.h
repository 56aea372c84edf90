// One-based growable arrays: a thin wrapper of std::vector, with range-for.
//
// Indices run from 1 to Size(); any other index is a fatal "Invalid argument". `Locate` returns an
// index, or 0 when the value is not there. Pointer lists (VyrListPtr) do not own what they point to.
#pragma once

#include "VyrFatalError.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

template <class T>
class VyrRawColl
{
public:
  using value_type = T;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  VyrRawColl() = default;
  explicit VyrRawColl(int capacity) { _items.reserve(capacity > 0 ? static_cast<std::size_t>(capacity) : 0); }
  VyrRawColl(std::initializer_list<T> items) : _items(items) {}
  explicit VyrRawColl(std::vector<T> items) : _items(std::move(items)) {}

  int Size() const { return static_cast<int>(_items.size()); }
  bool IsEmpty() const { return _items.empty(); }

  T& operator[](int index) { return _items[Checked(index)]; }
  const T& operator[](int index) const { return _items[Checked(index)]; }

  void Append(const T& value) { _items.push_back(value); }
  void Append(const VyrRawColl& other)
  {
    _items.insert(_items.end(), other._items.begin(), other._items.end());
  }
  // Inserts before `index` (1 to Size() + 1).
  void InsertAt(int index, const T& value)
  {
    if (index != Size() + 1)
      Checked(index);
    _items.insert(_items.begin() + (index - 1), value);
  }
  void Set(int index, const T& value) { _items[Checked(index)] = value; }

  // The index of the first `value` at or after `from`, or 0.
  int Locate(const T& value, int from = 1) const
  {
    for (int i = std::max(from, 1); i <= Size(); ++i)
      if (_items[static_cast<std::size_t>(i - 1)] == value)
        return i;
    return 0;
  }
  bool Contains(const T& value) const { return Locate(value) != 0; }

  // Removes the first `value`; returns its index, or 0 when it was not there.
  int RemoveValue(const T& value)
  {
    const int index = Locate(value);
    if (index)
      RemovePosition(index);
    return index;
  }
  void RemovePosition(int index)
  {
    _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(Checked(index)));
  }
  void RemoveAll() { _items.clear(); }
  // Keeps the first occurrence of each value, in order; returns the number removed.
  int RemoveDuplicates()
  {
    std::vector<T> kept;
    kept.reserve(_items.size());
    for (const T& value : _items)
      if (std::find(kept.begin(), kept.end(), value) == kept.end())
        kept.push_back(value);
    const int removed = Size() - static_cast<int>(kept.size());
    _items = std::move(kept);
    return removed;
  }
  void Swap(int first, int second) { std::swap(_items[Checked(first)], _items[Checked(second)]); }
  void Reverse() { std::reverse(_items.begin(), _items.end()); }
  void Resize(int size, const T& value = T())
  {
    _items.resize(size > 0 ? static_cast<std::size_t>(size) : 0, value);
  }
  void Reserve(int capacity) { _items.reserve(capacity > 0 ? static_cast<std::size_t>(capacity) : 0); }

  friend bool operator==(const VyrRawColl& a, const VyrRawColl& b) { return a._items == b._items; }

  iterator begin() { return _items.begin(); }
  iterator end() { return _items.end(); }
  const_iterator begin() const { return _items.begin(); }
  const_iterator end() const { return _items.end(); }
  T* Data() { return _items.data(); }
  const T* Data() const { return _items.data(); }
  std::vector<T>& Vector() { return _items; }
  const std::vector<T>& Vector() const { return _items; }

private:
  std::size_t Checked(int index) const
  {
    if (index < 1 || index > Size())
      VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
    return static_cast<std::size_t>(index - 1);
  }

  std::vector<T> _items;
};

// The pointer and value lists are this template too; who includes the array has them.
#include "VyrListPtr.h"
#include "VyrListVal.h"
