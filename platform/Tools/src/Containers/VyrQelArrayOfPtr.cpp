/*
 * Keeps an ordered run of untyped pointers in a buffer inside the object while they fit, and in a
 * heap block once they do not. Positions given by callers count from 1. An array built as unique
 * refuses to append or insert a pointer it already holds, tested against a table of occurrences
 * built on first need. Single insertions and removals adjust that table, while wider changes
 * discard it so that the next test counts afresh.
 */
#include "VyrQelArrayOfPtr.h"

#include "VyrFatalError.h"
#include "VyrQelTraceServices.h"

#include <algorithm>
#include <climits>
#include <unordered_set>
#include <utility>

VYR_DEFINE_POOL(VyrQelArrayOfPtr);

// A nothrow new reports failure by a null pointer, so the pool's std::bad_alloc stops here.
void* VyrQelArrayOfPtr::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  try
  {
    return Pool().Allocate(size);
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
}

// Only reached when a constructor throws after a nothrow new, where the block's size is not known.
void VyrQelArrayOfPtr::operator delete(void* block, const std::nothrow_t&) noexcept { Pool().FreeUnsized(block); }

VyrQelArrayOfPtr::VyrQelArrayOfPtr(int initialSize, int unique) : _unique(unique != 0)
{
  Reserve(initialSize);
}

VyrQelArrayOfPtr::VyrQelArrayOfPtr(const VyrQelArrayOfPtr& other) : _unique(other._unique)
{
  Reserve(other._size);
  std::copy(other.begin(), other.end(), _data);
  _size = other._size;
}

VyrQelArrayOfPtr& VyrQelArrayOfPtr::operator=(const VyrQelArrayOfPtr& other)
{
  if (&other == this)
    return *this;
  // With the size at 0, Reserve carries none of the old entries into a new block.
  _size = 0;
  Reserve(other._size);
  std::copy(other.begin(), other.end(), _data);
  _size = other._size;
  _unique = other._unique;
  Forget();
  return *this;
}

VyrQelArrayOfPtr::VyrQelArrayOfPtr(VyrQelArrayOfPtr&& other) noexcept
    : _counts(std::move(other._counts)), _unique(other._unique), _counted(other._counted)
{
  TakeEntries(other);
  other._counted = false;  // its table went with the entries
}

VyrQelArrayOfPtr& VyrQelArrayOfPtr::operator=(VyrQelArrayOfPtr&& other) noexcept
{
  if (&other == this)
    return *this;
  TakeEntries(other);
  _unique = other._unique;
  _counts = std::move(other._counts);
  _counted = other._counted;
  other._counted = false;  // its table went with the entries
  return *this;
}

VyrQelArrayOfPtr::~VyrQelArrayOfPtr()
{
  if (OnHeap())
    delete[] _data;
}

void VyrQelArrayOfPtr::TakeEntries(VyrQelArrayOfPtr& other) noexcept
{
  if (OnHeap())
    delete[] _data;
  if (other.OnHeap())
  {
    _data = other._data;
    _capacity = other._capacity;
    // Pointing the source back at its inline buffer leaves this array the block's only owner;
    // otherwise both destructors would delete it.
    other._data = other._inline;
    other._capacity = kInlineEntries;
  }
  else
  {
    _data = _inline;
    _capacity = kInlineEntries;
    // Inline entries are part of the source object itself, so they are copied rather than taken
    // over.
    std::copy(other._inline, other._inline + other._size, _inline);
  }
  _size = other._size;
  other._size = 0;
}

void VyrQelArrayOfPtr::Grow(int size)
{
  if (size <= _capacity)
    return;
  // Doubling keeps repeated appends cheap, and the test avoids overflow. A capacity of 8 asked for
  // 9 becomes 16, asked for 40 becomes 40.
  const int doubled = _capacity > INT_MAX / 2 ? INT_MAX : 2 * _capacity;
  Reserve(std::max(size, doubled));
}

const std::unordered_map<const void*, int>& VyrQelArrayOfPtr::Counts() const
{
  if (!_counted)
  {
    // The table is absent before the first count and after a move has taken it.
    if (!_counts)
      _counts = std::make_unique<CountTable>();
    _counts->clear();
    _counts->reserve(static_cast<std::size_t>(_size));
    for (const void* pointer : *this)
      ++(*_counts)[pointer];
    _counted = true;
  }
  return *_counts;
}

void VyrQelArrayOfPtr::Forget()
{
  if (!_counted)
    return;
  _counts->clear();
  _counted = false;
}

// Keeps an existing table in step with one entry gained or lost. A pointer held twice drops to 1
// on the first removal and stays known; the second removal erases it.
void VyrQelArrayOfPtr::Counted(const void* pointer, int change)
{
  if (!_counted)
    return;
  const auto found = _counts->find(pointer);
  if (found == _counts->end())
    _counts->emplace(pointer, change);
  else if ((found->second += change) <= 0)
    _counts->erase(found);
}

void* VyrQelArrayOfPtr::operator[](int index) const
{
  if (index < 1 || index > Size())
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  return _data[index - 1];
}

void*& VyrQelArrayOfPtr::operator[](int index)
{
  if (index < 1 || index > Size())
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  // The caller may write through the returned reference, which the table would not see. In a
  // unique array even a read through this overload makes the next Append count again.
  Forget();
  return _data[index - 1];
}

HRESULT VyrQelArrayOfPtr::Append(void* pointer)
{
  if (_unique && Counts().contains(pointer))
    return S_FALSE;
  if (_size >= INT_MAX)
    return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Cannot allocate more than INT_MAX elements\"",
                                            E_FAIL);
  Grow(_size + 1);
  _data[_size++] = pointer;
  Counted(pointer, 1);
  return S_OK;
}

HRESULT VyrQelArrayOfPtr::Append(const VyrQelArrayOfPtr& other)
{
  if (&other == this)
    return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Cannot Append itself\"", E_FAIL);
  if (_size > INT_MAX - other._size)
    return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Cannot allocate more than INT_MAX elements\"",
                                            E_FAIL);
  if (!_unique)
  {
    Grow(_size + other._size);
    std::copy(other.begin(), other.end(), _data + _size);
    _size += other._size;
    return S_OK;
  }
  Counts();
  // One emplace both tests and records a pointer, so repeats inside the other array are dropped
  // too: {A} given {B, A, B} becomes {A, B}.
  for (void* pointer : other)
    if (_counts->emplace(pointer, 1).second)
    {
      Grow(_size + 1);
      _data[_size++] = pointer;
    }
  return S_OK;
}

HRESULT VyrQelArrayOfPtr::InsertAt(int index, void* pointer)
{
  if (index < 1 || index > Size() + 1)
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  if (_unique && Counts().contains(pointer))
    return S_FALSE;
  if (_size >= INT_MAX)
    return VyrQelTraceServices::QelLogError(__FILE__, __LINE__, "\"Cannot allocate more than INT_MAX elements\"",
                                            E_FAIL);
  Grow(_size + 1);
  // Shifts the tail from its end because the ranges overlap. Inserting X at 2 in {A, B, C} first
  // gives {A, B, B, C}, then {A, X, B, C}.
  std::copy_backward(_data + (index - 1), _data + _size, _data + _size + 1);
  _data[index - 1] = pointer;
  ++_size;
  Counted(pointer, 1);
  return S_OK;
}

int VyrQelArrayOfPtr::Locate(const void* pointer) const
{
  const auto found = std::find(begin(), end(), pointer);
  return found == end() ? 0 : static_cast<int>(found - begin()) + 1;
}

void VyrQelArrayOfPtr::RemovePosition(int index)
{
  if (index < 1 || index > Size())
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  // Must come before the shift, which overwrites this entry.
  Counted(_data[index - 1], -1);
  std::copy(_data + index, _data + _size, _data + (index - 1));
  --_size;
}

HRESULT VyrQelArrayOfPtr::RemoveValue(const void* pointer)
{
  const int index = Locate(pointer);
  if (!index)
    return S_FALSE;
  RemovePosition(index);
  return S_OK;
}

HRESULT VyrQelArrayOfPtr::RemoveDuplicate()
{
  std::unordered_set<const void*> seen;
  seen.reserve(static_cast<std::size_t>(_size));
  // Keeps the first occurrence of each pointer, in order: {A, B, A, C} becomes {A, B, C}.
  void** const kept = std::remove_if(_data, _data + _size, [&](void* p) { return !seen.insert(p).second; });
  _size = static_cast<int>(kept - _data);
  Forget();
  return S_OK;
}

HRESULT VyrQelArrayOfPtr::SetSize(int size)
{
  if (size < 0)
    return E_INVALIDARG;
  Grow(size);
  // New positions read as null, even several of them in a unique array.
  if (size > _size)
    std::fill(_data + _size, _data + size, nullptr);
  _size = size;
  Forget();
  return S_OK;
}

void VyrQelArrayOfPtr::Reserve(int size)
{
  if (size <= _capacity)
    return;
  // The old block is freed only after the new one is allocated and filled, so a failed allocation
  // leaves the array as it was.
  auto* block = new void*[static_cast<std::size_t>(size)];
  std::copy(_data, _data + _size, block);
  if (OnHeap())
    delete[] _data;
  _data = block;
  _capacity = size;
}

void VyrQelArrayOfPtr::Swap(int first, int second)
{
  // The entries held stay the same, so the count stays valid.
  if (first < 1 || first > Size() || second < 1 || second > Size())
    VyrFatalErrorSimple(kVyrInvalidArgument, __FILE__, __LINE__);
  std::swap(_data[first - 1], _data[second - 1]);
}

void VyrQelArrayOfPtr::Reverse()
{
  std::reverse(_data, _data + _size);
}

bool VyrQelArrayOfPtr::operator==(const VyrQelArrayOfPtr& other) const
{
  return std::equal(begin(), end(), other.begin(), other.end());
}
