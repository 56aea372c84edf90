// A set of unsigned integers with constant-time search. Each value has a dense index, 0-based in
// order of first insertion. The table keeps a capacity, doubled when full, so that a caller can
// keep a parallel array sized to it; an insertion says when the capacity changed.
#pragma once

#include <unordered_map>
#include <vector>

class VyrQelHashUITab
{
public:
  // `size` is the first capacity (at least 1).
  explicit VyrQelHashUITab(int size) : _capacity(size < 1 ? 1 : size) {}

  int Size() const { return static_cast<int>(_values.size()); }
  int Capacity() const { return _capacity; }

  // 1 when added, 0 when it was there. `index` receives the value's index; `grown`, when given,
  // receives true when the capacity changed for this insertion (the first one included).
  int FindOrAdd(unsigned int value, int& index, bool* grown = nullptr)
  {
    if (grown)
      *grown = false;
    const auto found = _index.find(value);
    if (found != _index.end())
    {
      index = found->second;
      return 0;
    }
    if (_values.empty() && !_allocated)
    {
      _allocated = true;
      if (grown)
        *grown = true;
    }
    if (Size() >= _capacity)
    {
      _capacity *= 2;
      if (grown)
        *grown = true;
    }
    index = Size();
    _values.push_back(value);
    _index.emplace(value, index);
    return 1;
  }

  // The index of a value, -1 when absent.
  int Find(unsigned int value) const
  {
    const auto found = _index.find(value);
    return found == _index.end() ? -1 : found->second;
  }

  unsigned int Get(int index) const { return _values[static_cast<std::size_t>(index)]; }

private:
  int _capacity;
  bool _allocated = false;
  std::vector<unsigned int> _values;
  std::unordered_map<unsigned int, int> _index;
};
