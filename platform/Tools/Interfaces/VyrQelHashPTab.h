// A set of pointers that iterates in insertion order, never by address, with constant-time search.
//
// Each pointer has an index, 0-based in insertion order; removing a pointer moves the later ones
// down by one. The table owns none of its pointers.
#pragma once

#include "VyrResult.h"

#include <cstddef>
#include <vector>

class VyrQelHashPTab
{
public:
  // `size` is the expected number of pointers and `growth` the step by which room grows; both only
  // tune the allocation.
  explicit VyrQelHashPTab(int size = 0, int growth = 0);
  HRESULT Initialize(int size, int growth);

  int Size() const { return static_cast<int>(_items.size()) - _removed; }
  bool IsEmpty() const { return Size() == 0; }

  // Adds a pointer that is not there yet: 1 when added, 0 when it was there, -1 for a null pointer.
  int FindOrAdd(const void* pointer);
  int Insert(const void* pointer) { return FindOrAdd(pointer); }
  // Whether the pointer is in the table.
  bool Locate(const void* pointer) const { return pointer && Slot(pointer) >= 0; }
  bool IsIn(const void* pointer) const { return Locate(pointer); }
  // Removes a pointer; S_FALSE when it is not there.
  HRESULT Remove(const void* pointer);
  void Reset();

  // The pointer at an index (0..Size() - 1), null outside.
  void* Get(int index) const;
  void* operator[](int index) const { return Get(index); }
  // The index of a pointer, -1 when absent.
  int Find(const void* pointer) const;

  // Range-for over the pointers in insertion order.
  const void* const* begin() const;
  const void* const* end() const;

private:
  // The index is an open-addressed table of (pointer, position in _items) with linear probing, so
  // that adding a pointer allocates nothing until the table grows.
  struct Entry
  {
    const void* pointer;  // null: free; kGone: a removed pointer's place, which probes pass over
    int item;
  };

  void Pack() const;
  // The entry holding the pointer, or -1.
  std::ptrdiff_t Slot(const void* pointer) const;
  std::size_t Home(const void* pointer) const;
  void Grow(std::size_t capacity);
  void ClearIndex();

  mutable std::vector<const void*> _items;  // null where a pointer was removed
  mutable std::vector<Entry> _index;        // a power of two long, or empty
  std::size_t _used = 0;                    // entries that are not free: pointers and removed places
  std::size_t _present = 0;                 // entries holding a pointer
  mutable int _removed = 0;
};
