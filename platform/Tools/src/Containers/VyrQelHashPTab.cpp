#include "VyrQelHashPTab.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Entries per pointer above which the index is emptied pointer by pointer.
constexpr std::size_t kSparseEntries = 8;
constexpr std::size_t kLeastEntries = 16;
// The table grows when more than half of it is taken, so that probes stay short.
constexpr std::size_t kLoadDenominator = 2;

const void* const kGone = &kLeastEntries;  // an address that no caller's pointer can equal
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
  if (size == 0)
    return S_OK;  // the index is made with the first pointer
  std::size_t capacity = kLeastEntries;
  while (capacity < 2 * kLoadDenominator * static_cast<std::size_t>(size))
    capacity *= 2;
  if (capacity > _index.size())
    Grow(capacity);
  return S_OK;
}

std::size_t VyrQelHashPTab::Home(const void* pointer) const
{
  // The low bits of an address are alike for aligned objects: mix them all in.
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (_index.size() - 1);
}

std::ptrdiff_t VyrQelHashPTab::Slot(const void* pointer) const
{
  if (_index.empty())
    return -1;
  const std::size_t mask = _index.size() - 1;
  for (std::size_t at = Home(pointer);; at = (at + 1) & mask)
  {
    const void* held = _index[at].pointer;
    if (held == pointer)
      return static_cast<std::ptrdiff_t>(at);
    if (!held)
      return -1;
  }
}

void VyrQelHashPTab::Grow(std::size_t capacity)
{
  std::vector<Entry> old(capacity, Entry{nullptr, 0});
  old.swap(_index);
  _used = _present = 0;
  const std::size_t mask = _index.size() - 1;
  for (const Entry& entry : old)
  {
    if (!entry.pointer || entry.pointer == kGone)
      continue;
    std::size_t at = Home(entry.pointer);
    while (_index[at].pointer)
      at = (at + 1) & mask;
    _index[at] = entry;
    ++_used;
    ++_present;
  }
}

int VyrQelHashPTab::FindOrAdd(const void* pointer)
{
  if (!pointer)
    return -1;
  if (kLoadDenominator * (_used + 1) > _index.size())
  {
    // Removed places are dropped on the way; the table doubles only while its pointers would take
    // more than a quarter of it.
    std::size_t capacity = std::max(_index.size(), kLeastEntries);
    while (2 * kLoadDenominator * (_present + 1) > capacity)
      capacity *= 2;
    Grow(capacity);
  }
  const std::size_t mask = _index.size() - 1;
  std::size_t at = Home(pointer);
  std::ptrdiff_t gone = -1;
  for (;; at = (at + 1) & mask)
  {
    const void* held = _index[at].pointer;
    if (held == pointer)
      return 0;
    if (!held)
      break;
    if (held == kGone && gone < 0)
      gone = static_cast<std::ptrdiff_t>(at);
  }
  if (gone >= 0)
    at = static_cast<std::size_t>(gone);
  else
    ++_used;
  _index[at] = Entry{pointer, static_cast<int>(_items.size())};
  ++_present;
  _items.push_back(pointer);
  return 1;
}

HRESULT VyrQelHashPTab::Remove(const void* pointer)
{
  const std::ptrdiff_t at = pointer ? Slot(pointer) : -1;
  if (at < 0)
    return S_FALSE;
  Entry& entry = _index[static_cast<std::size_t>(at)];
  _items[static_cast<std::size_t>(entry.item)] = nullptr;
  entry.pointer = kGone;
  --_present;
  ++_removed;
  // Pack once the holes are as many as the pointers, so that removal stays cheap on average.
  if (_removed > 16 && _removed * 2 > static_cast<int>(_items.size()))
    Pack();
  return S_OK;
}

void VyrQelHashPTab::ClearIndex()
{
  std::fill(_index.begin(), _index.end(), Entry{nullptr, 0});
  _used = _present = 0;
}

void VyrQelHashPTab::Reset()
{
  // Clearing the index wipes all its entries, which stay as many as it once needed: an index that
  // holds few pointers for them, and no removed places, loses its pointers one by one instead.
  if (_present * kSparseEntries < _index.size() && _used == _present)
  {
    // Every taken entry then holds one of the pointers, and lies in the run of taken entries that
    // starts at that pointer's home: freeing each run from each home frees them all, even where an
    // earlier run cut a later pointer's probe short.
    const std::size_t mask = _index.size() - 1;
    for (const void* pointer : _items)
      if (pointer)
        for (std::size_t at = Home(pointer); _index[at].pointer; at = (at + 1) & mask)
          _index[at].pointer = nullptr;
    _used = _present = 0;
  }
  else
  {
    ClearIndex();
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
    _index[static_cast<std::size_t>(Slot(_items[i]))].item = static_cast<int>(i);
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
  const std::ptrdiff_t at = pointer ? Slot(pointer) : -1;
  return at < 0 ? -1 : _index[static_cast<std::size_t>(at)].item;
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
