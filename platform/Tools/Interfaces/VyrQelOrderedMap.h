// The map under VyrQelMapPtrToPtr, VyrQelMapPtrToInt, VyrQelMapPtrToDouble and VyrQelMapUIntToPtr.
//
// Entries keep their insertion order and their index (0-based): iteration and GetElement follow it,
// never the keys' addresses, so that the same input gives the same output. A key may be added more
// than once (Add appends); Lookup finds its first live entry. Remove empties an entry in place, so
// the indices of the others do not move; empty entries are skipped by iteration and by GetElement.
// The map owns none of its keys or values.
#pragma once

#include "VyrResult.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

template <class Key, class Value>
class VyrQelOrderedMap
{
public:
  struct Entry
  {
    Key key{};
    Value value{};
    bool live = false;
  };

  // `size` is the expected number of entries and `growth` the step by which room grows; both only
  // tune the allocation.
  explicit VyrQelOrderedMap(int size = 0, int growth = 0) { Initialize(size, growth); }

  HRESULT Initialize(int size, int growth)
  {
    Reset();
    if (size < 0 || growth < 0)
      return E_INVALIDARG;
    _entries.reserve(static_cast<std::size_t>(size));
    if (size > 0)
      Rehash(SlotsFor(static_cast<std::size_t>(size)));
    return S_OK;
  }

  // Number of live entries, and the number of slots (the bound of the indices).
  int Count() const { return _count; }
  int NbElements() const { return _count; }
  int Size() const { return static_cast<int>(_entries.size()); }
  bool IsEmpty() const { return _count == 0; }

  // Appends an entry and returns its index.
  int Add(const Key& key, const Value& value)
  {
    const int index = Size();
    _entries.push_back(Entry{key, value, true});
    if (2 * (_used + 1) > _slots.size())
      Rehash(SlotsFor(_used + 1));
    Slot& slot = _slots[Probe(key)];
    if (slot.first < 0)
    {
      slot = Slot{key, index, -1};
      ++_used;
    }
    else
    {
      if (slot.more < 0)
      {
        slot.more = static_cast<int>(_more.size());
        _more.emplace_back();
      }
      _more[static_cast<std::size_t>(slot.more)].push_back(index);
    }
    ++_count;
    return index;
  }

  // Finds the key, or appends it with `value`: 1 when added, 0 when found. `index` receives the
  // entry's index.
  int FindOrAdd(const Key& key, const Value& value, int& index)
  {
    index = Find(key);
    if (index >= 0)
      return 0;
    index = Add(key, value);
    return 1;
  }

  // The index of the first live entry of the key and its value, or -1 (value untouched).
  int Lookup(const Key& key, Value& value) const
  {
    const int index = Find(key);
    if (index >= 0)
      value = _entries[static_cast<std::size_t>(index)].value;
    return index;
  }
  int Find(const Key& key) const
  {
    if (_used == 0)
      return -1;
    return _slots[Probe(key)].first;
  }
  bool IsIn(const Key& key) const { return Find(key) >= 0; }

  // The entry at an index; false for an index out of range or an empty entry.
  bool GetElement(int index, Key& key, Value& value) const
  {
    if (index < 0 || index >= Size() || !_entries[static_cast<std::size_t>(index)].live)
      return false;
    key = _entries[static_cast<std::size_t>(index)].key;
    value = _entries[static_cast<std::size_t>(index)].value;
    return true;
  }

  // Changes the value of the key's first entry (E_FAIL when absent) or of an index (E_INVALIDARG
  // for an index out of range or an empty entry).
  HRESULT ModifyValue(const Key& key, const Value& value)
  {
    const int index = Find(key);
    if (index < 0)
      return E_FAIL;
    _entries[static_cast<std::size_t>(index)].value = value;
    return S_OK;
  }
  HRESULT ModifyValueAt(int index, const Value& value)
  {
    if (index < 0 || index >= Size() || !_entries[static_cast<std::size_t>(index)].live)
      return E_INVALIDARG;
    _entries[static_cast<std::size_t>(index)].value = value;
    return S_OK;
  }

  // Empties the key's first entry; S_FALSE when the key is absent.
  HRESULT Remove(const Key& key)
  {
    if (_used == 0)
      return S_FALSE;
    const std::size_t at = Probe(key);
    Slot& slot = _slots[at];
    if (slot.first < 0)
      return S_FALSE;
    _entries[static_cast<std::size_t>(slot.first)] = Entry{};
    std::vector<int>* more = slot.more < 0 ? nullptr : &_more[static_cast<std::size_t>(slot.more)];
    if (!more || more->empty())
      Erase(at);
    else
    {
      slot.first = more->front();
      more->erase(more->begin());
    }
    --_count;
    return S_OK;
  }

  // Empties the map (the values are not deleted).
  void Reset()
  {
    _entries.clear();
    if (_used > 0)
      std::fill(_slots.begin(), _slots.end(), Slot{});
    _more.clear();
    _used = 0;
    _count = 0;
  }

  // Range-for over the live entries in index order.
  class Iterator
  {
  public:
    Iterator(const std::vector<Entry>* entries, std::size_t position) : _entries(entries), _position(position)
    {
      Skip();
    }
    const Entry& operator*() const { return (*_entries)[_position]; }
    const Entry* operator->() const { return &(*_entries)[_position]; }
    Iterator& operator++()
    {
      ++_position;
      Skip();
      return *this;
    }
    bool operator!=(const Iterator& other) const { return _position != other._position; }
    bool operator==(const Iterator& other) const { return _position == other._position; }

  private:
    void Skip()
    {
      while (_position < _entries->size() && !(*_entries)[_position].live)
        ++_position;
    }
    const std::vector<Entry>* _entries;
    std::size_t _position;
  };
  Iterator begin() const { return Iterator(&_entries, 0); }
  Iterator end() const { return Iterator(&_entries, _entries.size()); }

private:
  // The index of the keys with a live entry: open addressing with linear probing over a table of
  // a power of two slots kept at most half full, so that adding a key allocates nothing until the
  // table grows. A slot holds the key's first live index; the later live indices of a key added
  // again, ascending, lie in a list of their own.
  struct Slot
  {
    Key key{};
    int first = -1;  // -1: a free slot
    int more = -1;   // the list in _more, or -1
  };

  static constexpr std::size_t kLeastSlots = 16;

  static std::size_t SlotsFor(std::size_t keys)
  {
    std::size_t size = kLeastSlots;
    while (size < 2 * keys)
      size *= 2;
    return size;
  }
  std::size_t Home(const Key& key) const
  {
    std::uint64_t bits = 0;
    if constexpr (std::is_pointer_v<Key>)
      bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key) >> 3);
    else
      bits = static_cast<std::uint64_t>(key);
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (_slots.size() - 1);
  }
  // The slot of the key, or the free slot that ends its probe.
  std::size_t Probe(const Key& key) const
  {
    const std::size_t mask = _slots.size() - 1;
    std::size_t at = Home(key);
    while (_slots[at].first >= 0 && !(_slots[at].key == key))
      at = (at + 1) & mask;
    return at;
  }
  void Rehash(std::size_t size)
  {
    if (size <= _slots.size())
      return;
    std::vector<Slot> old(size);
    old.swap(_slots);
    for (const Slot& slot : old)
      if (slot.first >= 0)
        _slots[Probe(slot.key)] = slot;
  }
  // Frees a slot, moving back the later slots of its run that may take its place, so that every
  // probe still meets its key before a free slot.
  void Erase(std::size_t hole)
  {
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t next = (hole + 1) & mask; _slots[next].first >= 0; next = (next + 1) & mask)
    {
      const std::size_t home = Home(_slots[next].key);
      const bool stays = hole <= next ? hole < home && home <= next : hole < home || home <= next;
      if (stays)
        continue;
      _slots[hole] = _slots[next];
      hole = next;
    }
    _slots[hole] = Slot{};
    --_used;
  }

  std::vector<Entry> _entries;
  std::vector<Slot> _slots;              // empty until the first key
  std::vector<std::vector<int>> _more;  // lists of later live indices
  std::size_t _used = 0;                 // slots holding a key
  int _count = 0;
};
