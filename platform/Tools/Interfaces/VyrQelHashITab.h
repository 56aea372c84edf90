// A set of integers that iterates in insertion order, with constant-time search. Each value has an
// index, 0-based in order of first insertion; removing a value moves the later ones down by one.
#pragma once

#include "VyrResult.h"

#include <unordered_map>
#include <vector>

class VyrQelHashITab
{
public:
  // `size` and `growth` only tune the allocation.
  explicit VyrQelHashITab(int size = 0, int growth = 0);
  HRESULT Initialize(int size, int growth);

  int Size() const { return static_cast<int>(_values.size()); }
  bool IsEmpty() const { return _values.empty(); }

  // 1 when added, 0 when it was there; `index` (may be null) receives its index.
  int FindOrAdd(int value, int* index = nullptr);
  int Insert(int value) { return FindOrAdd(value); }
  // The index of a value, -1 when absent.
  int Find(int value) const;
  bool Locate(int value) const { return Find(value) >= 0; }
  bool IsIn(int value) const { return Find(value) >= 0; }
  // S_FALSE when absent.
  HRESULT Remove(int value);
  void Reset();

  // The value at an index (0..Size() - 1); fatal "Invalid argument" outside.
  int Get(int index) const;
  int operator[](int index) const { return Get(index); }

  const int* begin() const { return _values.data(); }
  const int* end() const { return _values.data() + _values.size(); }

private:
  std::vector<int> _values;
  std::unordered_map<int, int> _index;
};
