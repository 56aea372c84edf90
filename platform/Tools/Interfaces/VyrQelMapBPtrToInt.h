// A map from unordered pairs of pointers ((a, b) is (b, a)) to integers, in insertion order.
#pragma once

#include "VyrQelHashBPTab.h"

#include <vector>

class VyrQelMapBPtrToInt
{
public:
  explicit VyrQelMapBPtrToInt(int size = 0, int growth = 0) : _pairs(size, growth) {}
  HRESULT Initialize(int size, int growth)
  {
    _values.clear();
    return _pairs.Initialize(size, growth);
  }

  int Size() const { return _pairs.Size(); }
  // Adds the pair with the value, or changes the value of a pair that is there: 1 added, 0 changed.
  int Add(const void* a, const void* b, int value);
  // The pair's index and value, or -1 (value untouched).
  int Lookup(const void* a, const void* b, int& value) const;
  void Reset() { Initialize(0, 0); }

private:
  VyrQelHashBPTab _pairs;
  std::vector<int> _values;
};
