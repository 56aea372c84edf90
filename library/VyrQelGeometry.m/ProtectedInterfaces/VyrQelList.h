// VyrQelList: the small growable list of pointers passed between the pattern, feature, topology and
// studio code, instantiated on the pointee class.
//
// The list never owns its items: resetting, removing or destroying never releases one. Its five fields
// are part of the interface of exported functions, so their order and meaning are fixed:
//   count          items live in slots 0 .. count-1 of the storage;
//   front reserve  spare slots before slot 0 (no operation creates any, but all carry and honour it);
//   free slots     spare slots after the last item;
//   storage        slot 0, or null while nothing was ever allocated;
//   position       a cursor that removal keeps on the same item.
// Growth doubles the block from one slot. An allocation failure reaches the caller as std::bad_alloc,
// with the list unchanged. Indexing outside the items gives null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

template <class T>
class VyrQelList
{
public:
  VyrQelList() = default;

  VyrQelList(const VyrQelList& other) { CopyFrom(other); }

  VyrQelList& operator=(const VyrQelList& other)
  {
    if (this != &other)
    {
      // Build the copy first so that a failed allocation leaves this list as it was.
      VyrQelList copy(other);
      Release();
      TakeFrom(copy);
    }
    return *this;
  }

  ~VyrQelList() { Release(); }

  // Empties the list and gives back its block; the position is kept.
  void RemoveAll() { Release(); }

  int Size() const { return _count; }

  T* operator[](std::int32_t index) const
  {
    return index >= 0 && index < _count ? _storage[index] : nullptr;
  }

  void Append(T* const& item) { Push(item); }

  void Add(T* item) { Push(item); }

  // Appends a non-null item that is not yet in the list.
  void AddUnique(T* item)
  {
    if (!item || Find(item) >= 0)
      return;
    Push(item);
  }

  // Removes the last occurrence of the item; an absent item leaves the list unchanged.
  void Remove(T* item)
  {
    const int found = Find(item);
    if (found < 0)
      return;
    for (int index = found; index + 1 < _count; ++index)
      _storage[index] = _storage[index + 1];
    ++_free;
    --_count;
    if (found < _position)
      --_position;
  }

  void Swap(std::int32_t first, std::int32_t second)
  {
    if (first < 0 || second < 0 || first >= _count || second >= _count)
      return;
    T* const kept = _storage[first];
    _storage[first] = _storage[second];
    _storage[second] = kept;
  }

  T** begin() const { return _storage; }
  T** end() const { return _storage ? _storage + _count : nullptr; }

  // Reads of the layout, for the code that walks the list by its cursor.
  int FrontReserve() const { return _front; }
  int FreeSlots() const { return _free; }
  int Position() const { return _position; }
  void SetPosition(int position) { _position = position; }

private:
  static T** Allocate(std::int64_t slots)
  {
    // A slot count whose byte size does not fit is a request for the largest size, which fails.
    const bool fits = slots >= 0 && static_cast<std::uint64_t>(slots) <=
                                        std::numeric_limits<std::size_t>::max() / sizeof(T*);
    return new T*[fits ? static_cast<std::size_t>(slots) : std::numeric_limits<std::size_t>::max()];
  }

  // Searched from the last item towards the first, so recent items are found first.
  int Find(T* item) const
  {
    for (int index = _count - 1; index >= 0; --index)
      if (_storage[index] == item)
        return index;
    return -1;
  }

  void Push(T* item)
  {
    if (_free == 0)
    {
      const int grown = _count > 1 ? _count : 1;
      T** block = Allocate(std::int64_t(_front) + _count + grown);
      T** storage = block + _front;
      for (int index = 0; index < _count; ++index)
        storage[index] = _storage[index];
      if (_storage)
        delete[] (_storage - _front);
      _storage = storage;
      _free = grown;
    }
    _storage[_count] = item;
    --_free;
    ++_count;
  }

  void CopyFrom(const VyrQelList& other)
  {
    const std::int64_t slots = std::int64_t(other._front) + other._count + other._free;
    T** storage = nullptr;
    if (slots != 0)
    {
      storage = Allocate(slots) + other._front;
      for (int index = 0; index < other._count; ++index)
        storage[index] = other._storage[index];
    }
    _count = other._count;
    _front = other._front;
    _free = other._free;
    _storage = storage;
    _position = other._position;
  }

  void TakeFrom(VyrQelList& other)
  {
    _count = other._count;
    _front = other._front;
    _free = other._free;
    _storage = other._storage;
    _position = other._position;
    other._count = other._front = other._free = 0;
    other._storage = nullptr;
  }

  void Release()
  {
    if (_storage)
      delete[] (_storage - _front);
    _count = _front = _free = 0;
    _storage = nullptr;
  }

  std::int32_t _count = 0;
  std::int32_t _front = 0;
  std::int32_t _free = 0;
  T** _storage = nullptr;
  std::int32_t _position = 0;
};
