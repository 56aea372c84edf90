// The index of studio nodes by host entity: open addressing with linear probing, kept at most half
// full, and removal by moving the run back.
#include "VyrQelStNodeIndex.h"

#include <cstdint>

namespace
{
constexpr std::size_t kFirstSlots = 64;  // a power of two, as every size of the array

// Entities are addresses whose low bits repeat: mix every bit into the place.
std::uint64_t Mix(const void* entity)
{
  std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(entity));
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h;
}
}  // namespace

std::size_t VyrQelStNodeIndex::Home(const void* entity) const
{
  return static_cast<std::size_t>(Mix(entity)) & (_Slots.size() - 1);
}

std::size_t VyrQelStNodeIndex::Locate(const void* entity) const
{
  const std::size_t mask = _Slots.size() - 1;
  std::size_t i = Home(entity);
  while (_Slots[i].node && _Slots[i].entity != entity)
    i = (i + 1) & mask;
  return i;
}

VyrQelStNode* VyrQelStNodeIndex::Find(const void* entity) const
{
  if (_Count == 0)
    return nullptr;
  return _Slots[Locate(entity)].node;
}

void VyrQelStNodeIndex::Set(const void* entity, VyrQelStNode* node)
{
  if (!node)
  {
    Remove(entity);
    return;
  }
  if (2 * (_Count + 1) > _Slots.size())
    Rehash(_Slots.empty() ? kFirstSlots : 2 * _Slots.size());
  Slot& slot = _Slots[Locate(entity)];
  if (!slot.node)
    ++_Count;
  slot.entity = entity;
  slot.node = node;
}

void VyrQelStNodeIndex::Remove(const void* entity)
{
  if (_Count == 0)
    return;
  const std::size_t mask = _Slots.size() - 1;
  std::size_t hole = Locate(entity);
  if (!_Slots[hole].node)
    return;
  --_Count;
  // Every later slot of the run whose home is not between the hole and itself moves into the hole.
  for (std::size_t next = (hole + 1) & mask; _Slots[next].node; next = (next + 1) & mask)
  {
    const std::size_t home = Home(_Slots[next].entity);
    const bool stays = hole <= next ? hole < home && home <= next : hole < home || home <= next;
    if (stays)
      continue;
    _Slots[hole] = _Slots[next];
    hole = next;
  }
  _Slots[hole] = Slot{};
}

void VyrQelStNodeIndex::Clear()
{
  _Slots.clear();
  _Count = 0;
}

void VyrQelStNodeIndex::Rehash(std::size_t slots)
{
  std::vector<Slot> old(slots);
  old.swap(_Slots);
  for (const Slot& slot : old)
    if (slot.node)
      _Slots[Locate(slot.entity)] = slot;
}
