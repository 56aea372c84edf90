// A growable one-based array of pointers that it does not own.
//
// Indices run from 1 to Size(); any other index is the fatal error "Invalid argument". An array made
// unique refuses a pointer it already holds. Appending an array to itself is refused with "Cannot
// Append itself", and growing beyond INT_MAX entries with "Cannot allocate more than INT_MAX
// elements"; both are logged to the developer log, leave the array unchanged and give E_FAIL.
//
// A unique array counts its entries, so that appending tests whether it holds a pointer in constant
// time; the count is built on the first append that needs it, kept up to date by appending, inserting
// and removing, and dropped when an entry is handed out for writing, to be built again when needed.
#pragma once

#include "VyrResult.h"

#include <memory>
#include <unordered_map>
#include <vector>

class VyrQelArrayOfPtr
{
public:
  // `initialSize` reserves room; `unique` non-zero makes the array refuse duplicates.
  explicit VyrQelArrayOfPtr(int initialSize = 0, int unique = 0);
  // A copy holds the same entries; its count is built again when it first needs one.
  VyrQelArrayOfPtr(const VyrQelArrayOfPtr& other);
  VyrQelArrayOfPtr& operator=(const VyrQelArrayOfPtr& other);
  VyrQelArrayOfPtr(VyrQelArrayOfPtr&& other) noexcept;
  VyrQelArrayOfPtr& operator=(VyrQelArrayOfPtr&& other) noexcept;
  virtual ~VyrQelArrayOfPtr() = default;

  int Size() const { return static_cast<int>(_items.size()); }
  int SizeOf() const { return Size(); }
  // The number of entries the array holds room for without growing.
  int Capacity() const { return static_cast<int>(_items.capacity()); }
  bool IsEmpty() const { return _items.empty(); }
  bool IsUnique() const { return _unique; }

  // The entry at a one-based index; fatal outside 1..Size().
  void* operator[](int index) const;
  void*& operator[](int index);
  void* GetAt(int index) const { return (*this)[index]; }
  void SetAt(int index, void* pointer) { (*this)[index] = pointer; }
  void* GetFirst() const { return _items.empty() ? nullptr : _items.front(); }
  void* GetLast() const { return _items.empty() ? nullptr : _items.back(); }

  // Appends at the end. A unique array refuses a pointer it holds with S_FALSE.
  HRESULT Append(void* pointer);
  // Appends every entry of another array (a unique array skips those it holds).
  HRESULT Append(const VyrQelArrayOfPtr& other);
  // Inserts before the one-based index; Size() + 1 appends. Fatal outside 1..Size() + 1.
  HRESULT InsertAt(int index, void* pointer);

  // The one-based position of the first entry equal to the pointer, 0 when absent.
  int Locate(const void* pointer) const;
  bool Contains(const void* pointer) const { return _unique ? Counts().contains(pointer) : Locate(pointer) > 0; }

  // Removes the entry at a one-based index (fatal outside 1..Size()).
  void RemovePosition(int index);
  // Removes the first entry equal to the pointer; S_FALSE when absent.
  HRESULT RemoveValue(const void* pointer);
  void RemoveAll()
  {
    _items.clear();
    Forget();
  }
  // Keeps the first occurrence of every pointer, in order.
  HRESULT RemoveDuplicate();
  // Grows with null entries or shrinks to `size` entries.
  HRESULT SetSize(int size);
  void Reserve(int size);
  void Swap(int first, int second);
  void Reverse();

  // Writable entries: the count of a unique array is dropped, since any of them may change.
  void** begin()
  {
    Forget();
    return _items.data();
  }
  void** end()
  {
    Forget();
    return _items.data() + _items.size();
  }
  void* const* begin() const { return _items.data(); }
  void* const* end() const { return _items.data() + _items.size(); }

  bool operator==(const VyrQelArrayOfPtr& other) const { return _items == other._items; }

private:
  // The count of a unique array, built when missing.
  const std::unordered_map<const void*, int>& Counts() const;
  void Forget();
  void Counted(const void* pointer, int change);

  using CountTable = std::unordered_map<const void*, int>;

  std::vector<void*> _items;
  // How often each pointer is held, valid only while `_counted`; allocated when a unique array first
  // needs it. Kept out of line so that an array stays small: most arrays are short incidence lists
  // that are never counted, and a small header shares its cache line with less.
  mutable std::unique_ptr<CountTable> _counts;
  bool _unique = false;
  mutable bool _counted = false;
};
