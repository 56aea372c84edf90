// A set of unordered pairs of pointers ((a, b) is (b, a)) that iterates in insertion order. Each pair
// has an index, 0-based in order of first insertion. The table owns none of its pointers.
#pragma once

#include "VyrResult.h"

#include <unordered_map>
#include <utility>
#include <vector>

class VyrQelHashBPTab
{
public:
  // `size` and `growth` only tune the allocation.
  explicit VyrQelHashBPTab(int size = 0, int growth = 0);
  HRESULT Initialize(int size, int growth);

  int Size() const { return static_cast<int>(_pairs.size()); }
  bool IsEmpty() const { return _pairs.empty(); }

  // 1 when added, 0 when it was there, -1 for a null pointer; `index` (may be null) receives its index.
  int FindOrAdd(const void* a, const void* b, int* index = nullptr);
  // The index of the pair, -1 when absent.
  int Find(const void* a, const void* b) const;
  bool IsIn(const void* a, const void* b) const { return Find(a, b) >= 0; }
  void Reset();

  // The pair at an index as it was first given; false outside 0..Size() - 1.
  bool Get(int index, const void*& a, const void*& b) const;

private:
  struct PairHash
  {
    std::size_t operator()(const std::pair<const void*, const void*>& pair) const;
  };
  static std::pair<const void*, const void*> Key(const void* a, const void* b);

  std::vector<std::pair<const void*, const void*>> _pairs;
  std::unordered_map<std::pair<const void*, const void*>, int, PairHash> _index;
};
