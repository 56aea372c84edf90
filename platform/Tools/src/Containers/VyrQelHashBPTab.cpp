/*
 * Numbers pairs of pointers from 0 in the order they are first added, and builds on those numbers
 * a map from pairs to integers. A hash index leads from a pair to its number, and a vector leads
 * back. The map keeps its values in a second vector under the same numbers.
 */
#include "VyrQelHashBPTab.h"
#include "VyrQelMapBPtrToInt.h"

#include <functional>

std::size_t VyrQelHashBPTab::PairHash::operator()(const std::pair<const void*, const void*>& pair) const
{
  // Only used to find a pair; the order of the table never depends on it.
  const std::size_t a = std::hash<const void*>()(pair.first);
  const std::size_t b = std::hash<const void*>()(pair.second);
  return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
}

std::pair<const void*, const void*> VyrQelHashBPTab::Key(const void* a, const void* b) const
{
  if (_ordered)
    return std::make_pair(a, b);
  // std::less orders even unrelated pointers, so (a, b) and (b, a) share one key.
  return std::less<const void*>()(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
}

VyrQelHashBPTab::VyrQelHashBPTab(int size, int growth, bool ordered)
{
  Initialize(size, growth, ordered);
}

HRESULT VyrQelHashBPTab::Initialize(int size, int /*growth*/, bool ordered)
{
  // Emptied before the mode changes, as keys made under the other rule could be missed.
  Reset();
  _ordered = ordered;
  if (size < 0)
    return E_INVALIDARG;
  _pairs.reserve(static_cast<std::size_t>(size));
  _index.reserve(static_cast<std::size_t>(size));
  return S_OK;
}

int VyrQelHashBPTab::FindOrAdd(const void* a, const void* b, int* index)
{
  if (!a || !b)
    return -1;
  const auto [where, added] = _index.emplace(Key(a, b), static_cast<int>(_pairs.size()));
  // The pair is stored as given, not as its key: unordered, adding (P, Q) then (Q, P) returns 1
  // then 0, both with index 0, and Get(0) yields P, Q.
  if (added)
    _pairs.emplace_back(a, b);
  if (index)
    *index = where->second;
  return added ? 1 : 0;
}

int VyrQelHashBPTab::Find(const void* a, const void* b) const
{
  const auto where = _index.find(Key(a, b));
  return where == _index.end() ? -1 : where->second;
}

void VyrQelHashBPTab::Reset()
{
  _pairs.clear();
  _index.clear();
}

bool VyrQelHashBPTab::Get(int index, const void*& a, const void*& b) const
{
  if (index < 0 || index >= Size())
    return false;
  a = _pairs[static_cast<std::size_t>(index)].first;
  b = _pairs[static_cast<std::size_t>(index)].second;
  return true;
}

int VyrQelMapBPtrToInt::Add(const void* a, const void* b, int value)
{
  int index = -1;
  const int added = _pairs.FindOrAdd(a, b, &index);
  if (added < 0)
    return added;
  // A new pair's index equals the old length of the values, so one push keeps both in step.
  if (added)
    _values.push_back(value);
  else
    _values[static_cast<std::size_t>(index)] = value;
  return added;
}

int VyrQelMapBPtrToInt::Lookup(const void* a, const void* b, int& value) const
{
  const int index = _pairs.Find(a, b);
  if (index >= 0)
    value = _values[static_cast<std::size_t>(index)];
  return index;
}
