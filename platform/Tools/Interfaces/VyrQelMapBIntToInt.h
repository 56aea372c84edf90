// A map from ordered pairs of integers to integers: (a, b) and (b, a) are two keys. Walks follow the
// order of the keys.
#pragma once

#include "VyrResult.h"

#include <map>
#include <utility>

class VyrQelMapBIntToInt
{
public:
  explicit VyrQelMapBIntToInt(int size = 0, int growth = 0) { Initialize(size, growth); }
  // The sizes are hints only; the map is emptied.
  HRESULT Initialize(int size, int growth)
  {
    _values.clear();
    return size < 0 || growth < 0 ? E_INVALIDARG : S_OK;
  }

  int Size() const { return static_cast<int>(_values.size()); }
  // Adds the pair with the value, or changes the value of a pair that is there: 1 added, 0 changed.
  int Add(int a, int b, int value)
  {
    const auto [slot, added] = _values.insert_or_assign({a, b}, value);
    return added ? 1 : 0;
  }
  // 1 and the value when the pair is there, else 0 (value untouched).
  int Lookup(int a, int b, int& value) const
  {
    const auto found = _values.find({a, b});
    if (found == _values.end())
      return 0;
    value = found->second;
    return 1;
  }
  void Reset() { _values.clear(); }

private:
  std::map<std::pair<int, int>, int> _values;
};
