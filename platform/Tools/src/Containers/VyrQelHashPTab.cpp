#include "VyrQelHashPTab.h"

#include <algorithm>

namespace
{
// Buckets per pointer above which the index is emptied pointer by pointer.
constexpr std::size_t kSparseBuckets = 8;
}  // namespace

VyrQelHashPTab::VyrQelHashPTab(int size, int growth)
{
  Initialize(size, growth);
}

HRESULT VyrQelHashPTab::Initialize(int size, int /*growth*/)
{
  Reset();
  if (size < 0)
    return E_INVALIDARG;
  _items.reserve(static_cast<std::size_t>(size));
  _index.reserve(static_cast<std::size_t>(size));
  return S_OK;
}

int VyrQelHashPTab::FindOrAdd(const void* pointer)
{
  if (!pointer)
    return -1;
  const auto [where, added] = _index.emplace(pointer, static_cast<int>(_items.size()));
  if (!added)
    return 0;
  _items.push_back(pointer);
  return 1;
}

HRESULT VyrQelHashPTab::Remove(const void* pointer)
{
  const auto where = _index.find(pointer);
  if (where == _index.end())
    return S_FALSE;
  _items[static_cast<std::size_t>(where->second)] = nullptr;
  _index.erase(where);
  ++_removed;
  // Pack once the holes are as many as the pointers, so that removal stays cheap on average.
  if (_removed > 16 && _removed * 2 > static_cast<int>(_items.size()))
    Pack();
  return S_OK;
}

void VyrQelHashPTab::Reset()
{
  // Clearing the index wipes all its buckets, which stay as many as it once needed: an index that
  // holds few pointers for them loses its pointers one by one instead.
  if (_index.size() * kSparseBuckets < _index.bucket_count())
  {
    for (const void* pointer : _items)
      if (pointer)
        _index.erase(pointer);
  }
  else
  {
    _index.clear();
  }
  _items.clear();
  _removed = 0;
}

void VyrQelHashPTab::Pack() const
{
  if (_removed == 0)
    return;
  _items.erase(std::remove(_items.begin(), _items.end(), nullptr), _items.end());
  for (std::size_t i = 0; i < _items.size(); ++i)
    _index[_items[i]] = static_cast<int>(i);
  _removed = 0;
}

void* VyrQelHashPTab::Get(int index) const
{
  Pack();
  if (index < 0 || index >= static_cast<int>(_items.size()))
    return nullptr;
  return const_cast<void*>(_items[static_cast<std::size_t>(index)]);
}

int VyrQelHashPTab::Find(const void* pointer) const
{
  Pack();
  const auto where = _index.find(pointer);
  return where == _index.end() ? -1 : where->second;
}

const void* const* VyrQelHashPTab::begin() const
{
  Pack();
  return _items.data();
}

const void* const* VyrQelHashPTab::end() const
{
  Pack();
  return _items.data() + _items.size();
}
