// A map from pairs of pointers to integers, in insertion order. Pairs are unordered ((a, b) is (b, a))
// unless the map is initialised ordered, where (a, b) and (b, a) are two keys.
#pragma once

#include "VyrQelHashBPTab.h"

#include <vector>

class VyrQelMapBPtrToInt
{
public:
  explicit VyrQelMapBPtrToInt(int size = 0, int growth = 0, bool ordered = false) : _pairs(size, growth, ordered) {}
  HRESULT Initialize(int size, int growth, bool ordered = false)
  {
    _values.clear();
    return _pairs.Initialize(size, growth, ordered);
  }
  bool IsOrdered() const { return _pairs.IsOrdered(); }

  int Size() const { return _pairs.Size(); }
  // Adds the pair with the value, or changes the value of a pair that is there: 1 added, 0 changed.
  int Add(const void* a, const void* b, int value);
  // The pair's index and value, or -1 (value untouched).
  int Lookup(const void* a, const void* b, int& value) const;
  // Empties the map; an ordered map stays ordered.
  void Reset() { Initialize(0, 0, _pairs.IsOrdered()); }

private:
  VyrQelHashBPTab _pairs;
  std::vector<int> _values;
};
