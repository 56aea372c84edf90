// A growable list of partitions in insertion order, with the same growth rules as the list of
// studio objects. The list never holds a reference on the partitions.
#pragma once

#include "VyrRawCollint.h"
#include "VyrResult.h"

// Keeps partition pointers in one array, whose first _Count entries are the list and whose slots
// from there up to _Capacity are spare. The table and the iterators expose that array itself, so
// take them again after a call that may grow it.
class VyrIQelStPartition;
class VyrIQelStudio;

class VyrQelStListOfPartitions
{
public:
  explicit VyrQelStListOfPartitions(int step = 10);
  VyrQelStListOfPartitions(const VyrQelStListOfPartitions& other);
  VyrQelStListOfPartitions& operator=(const VyrQelStListOfPartitions& other);
  ~VyrQelStListOfPartitions();

  VyrIQelStPartition* operator[](int i) const;
  // Hands out the list's own array, not a copy: writing to an entry changes the list, and n does
  // not follow later additions.
  VyrIQelStPartition** GetTable(int& n) const
  {
    n = _Count;
    return _Items;
  }
  int GetNumberOf() const { return _Count; }
  // Drops only the count; the array and its capacity stay for reuse. After 7 entries, the old
  // pointers remain in slots 0 to 6, but begin() equals end().
  void Reset() { _Count = 0; }
  int Extend(int n);
  int Find(const VyrIQelStPartition* x) const;
  int IsIn(const VyrIQelStPartition* x) const;
  int GetNumberOfMentions(const VyrIQelStPartition* x) const;
  void Invert();
  VyrQelStListOfPartitions& operator&=(const VyrQelStListOfPartitions& other);
  int FilterDimension(int dimension);
  HRESULT RemoveDuplicates();
  HRESULT Replace(int i, VyrIQelStPartition* x);
  HRESULT SortByDimension();
  HRESULT GetAllFathers(VyrQelStListOfPartitions& result) const;

  int Add(const VyrQelStListOfPartitions& other);
  int Add(int dimension, const VyrQelStListOfPartitions& other);
  HRESULT Add(VyrIQelStPartition* partition);
  HRESULT Add(VyrIQelStudio* studio, const VyrRawCollint& tags, int duplicates);
  HRESULT FindOrAdd(VyrIQelStPartition* partition);
  HRESULT FillTags(VyrRawCollint& tags) const;
  HRESULT Remove(const VyrIQelStPartition* partition, int all);
  HRESULT SortFromValues(int n, double* values, int reorderValues, int order);

  VyrIQelStPartition** begin() const { return _Items; }
  // Bounded by the count, not the capacity: 3 entries in 10 slots end at _Items + 3.
  VyrIQelStPartition** end() const { return _Items + _Count; }

private:
  bool Grow(int capacity);

  int _Capacity = 0;
  int _Count = 0;
  int _Step;
  VyrIQelStPartition** _Items = nullptr;
};
