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
//
// The first few entries live in the array itself, and arrays made with new come from one memory
// pool: most arrays are the incidence lists of topological objects, with one to three entries, and a
// walk over the topology then reads each list in one cache line, with its neighbours', instead of
// following a pointer to entries somewhere else on the heap.
#pragma once

#include "VyrMemoryPool.h"
#include "VyrResult.h"

#include <memory>
#include <new>
#include <unordered_map>

class VyrQelArrayOfPtr
{
  VYR_DECLARE_POOL(VyrQelArrayOfPtr)

public:
  // As new, but null when memory runs out.
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* block, const std::nothrow_t&) noexcept;

  // `initialSize` reserves room; `unique` non-zero makes the array refuse duplicates.
  explicit VyrQelArrayOfPtr(int initialSize = 0, int unique = 0);
  // A copy holds the same entries; its count is built again when it first needs one.
  VyrQelArrayOfPtr(const VyrQelArrayOfPtr& other);
  VyrQelArrayOfPtr& operator=(const VyrQelArrayOfPtr& other);
  VyrQelArrayOfPtr(VyrQelArrayOfPtr&& other) noexcept;
  VyrQelArrayOfPtr& operator=(VyrQelArrayOfPtr&& other) noexcept;
  virtual ~VyrQelArrayOfPtr();

  int Size() const { return _size; }
  int SizeOf() const { return Size(); }
  // The number of entries the array holds room for without growing (at least the entries it holds
  // in itself).
  int Capacity() const { return _capacity; }
  bool IsEmpty() const { return _size == 0; }
  bool IsUnique() const { return _unique; }

  // The entry at a one-based index; fatal outside 1..Size().
  void* operator[](int index) const;
  void*& operator[](int index);
  void* GetAt(int index) const { return (*this)[index]; }
  void SetAt(int index, void* pointer) { (*this)[index] = pointer; }
  void* GetFirst() const { return _size == 0 ? nullptr : _data[0]; }
  void* GetLast() const { return _size == 0 ? nullptr : _data[_size - 1]; }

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
    _size = 0;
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
    return _data;
  }
  void** end()
  {
    Forget();
    return _data + _size;
  }
  void* const* begin() const { return _data; }
  void* const* end() const { return _data + _size; }

  bool operator==(const VyrQelArrayOfPtr& other) const;

private:
  // The count of a unique array, built when missing.
  const std::unordered_map<const void*, int>& Counts() const;
  void Forget();
  void Counted(const void* pointer, int change);

  // Room for at least `size` entries, keeping those held; grows by doubling.
  void Grow(int size);
  // Takes the other array's entries (its heap block, or a copy of those it holds in itself) and
  // leaves it empty.
  void TakeEntries(VyrQelArrayOfPtr& other) noexcept;
  bool OnHeap() const { return _data != _inline; }

  using CountTable = std::unordered_map<const void*, int>;
  // Entries held in the array itself: incidence lists seldom hold more, and the array then fills
  // one cache line.
  static constexpr int kInlineEntries = 3;

  void** _data = _inline;  // the inline entries, or a block of `_capacity` on the heap
  int _size = 0;
  int _capacity = kInlineEntries;
  // How often each pointer is held, valid only while `_counted`; allocated when a unique array first
  // needs it. Kept out of line so that an array stays small: most arrays are short incidence lists
  // that are never counted.
  mutable std::unique_ptr<CountTable> _counts;
  bool _unique = false;
  mutable bool _counted = false;
  void* _inline[kInlineEntries];
};
