// A table from integer keys to integer values.
#pragma once

#include <unordered_map>

class VyrMapOfIntToInt
{
public:
  // Sets the value of a key (replacing the one it had).
  void Insert(int key, int value) { _values[key] = value; }
  // false when the key is absent.
  bool Find(int key, int& value) const
  {
    const auto found = _values.find(key);
    if (found == _values.end())
      return false;
    value = found->second;
    return true;
  }
  int Size() const { return static_cast<int>(_values.size()); }
  void Reset() { _values.clear(); }

private:
  std::unordered_map<int, int> _values;
};
