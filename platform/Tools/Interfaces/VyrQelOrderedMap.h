// The map under VyrQelMapPtrToPtr, VyrQelMapPtrToInt, VyrQelMapPtrToDouble and VyrQelMapUIntToPtr.
//
// Entries keep their insertion order and their index (0-based): iteration and GetElement follow it,
// never the keys' addresses, so that the same input gives the same output. A key may be added more
// than once (Add appends); Lookup finds its first live entry. Remove empties an entry in place, so
// the indices of the others do not move; empty entries are skipped by iteration and by GetElement.
// The map owns none of its keys or values.
#pragma once

#include "VyrResult.h"

#include <cstddef>
#include <unordered_map>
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
    _index.reserve(static_cast<std::size_t>(size));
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
    const auto slot = _index.try_emplace(key, Slot{index, {}});
    if (!slot.second)
      slot.first->second.more.push_back(index);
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
    const auto found = _index.find(key);
    return found == _index.end() ? -1 : found->second.first;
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
    const auto found = _index.find(key);
    if (found == _index.end())
      return S_FALSE;
    Slot& slot = found->second;
    _entries[static_cast<std::size_t>(slot.first)] = Entry{};
    if (slot.more.empty())
      _index.erase(found);
    else
    {
      slot.first = slot.more.front();
      slot.more.erase(slot.more.begin());
    }
    --_count;
    return S_OK;
  }

  // Empties the map (the values are not deleted).
  void Reset()
  {
    _entries.clear();
    _index.clear();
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
  std::vector<Entry> _entries;
  // The live indices of a key, ascending: the first apart, so that a key added once costs no list.
  struct Slot
  {
    int first;
    std::vector<int> more;
  };
  std::unordered_map<Key, Slot> _index;  // only keys with a live entry
  int _count = 0;
};
