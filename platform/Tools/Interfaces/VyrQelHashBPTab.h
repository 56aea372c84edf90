// A set of pairs of pointers that iterates in insertion order. Pairs are unordered ((a, b) is (b, a))
// unless the table is made ordered, where (a, b) and (b, a) are two pairs. Each pair has an index,
// 0-based in order of first insertion. The table owns none of its pointers.
#pragma once

#include "VyrResult.h"

#include <unordered_map>
#include <utility>
#include <vector>

class VyrQelHashBPTab
{
public:
  // `size` and `growth` only tune the allocation; `ordered` keeps the order of each pair.
  explicit VyrQelHashBPTab(int size = 0, int growth = 0, bool ordered = false);
  HRESULT Initialize(int size, int growth, bool ordered = false);
  bool IsOrdered() const { return _ordered; }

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
  std::pair<const void*, const void*> Key(const void* a, const void* b) const;

  std::vector<std::pair<const void*, const void*>> _pairs;
  std::unordered_map<std::pair<const void*, const void*>, int, PairHash> _index;
  bool _ordered = false;
};
