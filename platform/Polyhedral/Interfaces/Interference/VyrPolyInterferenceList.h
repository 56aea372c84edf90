// The interferences an operator run found: reference counted (made with one reference, destroyed by
// the last Release), numbered from 1.
#pragma once

#include "VyrPolyInterference.h"

#include <memory>
#include <vector>

class VyrPolyInterferenceList
{
public:
  VyrPolyInterferenceList() = default;
  VyrPolyInterferenceList(const VyrPolyInterferenceList&) = delete;
  VyrPolyInterferenceList& operator=(const VyrPolyInterferenceList&) = delete;

  void AddRef() { ++_references; }
  void Release()
  {
    if (--_references == 0)
      delete this;
  }

  int Size() const { return static_cast<int>(_items.size()); }
  // Interference `i` (1-based); null outside the list.
  VyrPolyInterference* Get(int i) const
  {
    return i >= 1 && i <= Size() ? _items[static_cast<std::size_t>(i - 1)].get() : nullptr;
  }
  // Orders the list by first body identifier, then second, then kind; a stable sort, so that
  // interferences of one couple keep the order they were found in.
  void Sort();

  void Append(std::unique_ptr<VyrPolyInterference> interference) { _items.push_back(std::move(interference)); }

  class Iterator
  {
  public:
    VyrPolyInterference* operator*() const { return _at->get(); }
    Iterator& operator++()
    {
      ++_at;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return _at != other._at; }

  private:
    friend class VyrPolyInterferenceList;
    using Raw = std::vector<std::unique_ptr<VyrPolyInterference>>::const_iterator;
    explicit Iterator(Raw at) : _at(at) {}
    Raw _at;
  };
  Iterator begin() const { return Iterator(_items.begin()); }
  Iterator end() const { return Iterator(_items.end()); }

private:
  ~VyrPolyInterferenceList() = default;
  std::vector<std::unique_ptr<VyrPolyInterference>> _items;
  int _references = 1;
};
