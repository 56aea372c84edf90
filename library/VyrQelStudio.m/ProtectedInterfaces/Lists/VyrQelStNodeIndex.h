// The studio nodes by the host entity they are exported to: one node for an entity, found in
// constant time. The slots lie in one array probed in turn from the entity's hashed place, so a
// search reads one slot or a few neighbours instead of following a chain; a removal moves the later
// slots of its run back, so no slot is left marked as removed. The index is never walked, and it
// owns none of the nodes. Any entity, null included, can be a key; a node is never null.
#pragma once

#include <cstddef>
#include <vector>

class VyrQelStNode;

class VyrQelStNodeIndex
{
public:
  // The node of the entity, or null.
  VyrQelStNode* Find(const void* entity) const;
  // Gives the entity its node (in place of the one it had); a null node removes the entity.
  void Set(const void* entity, VyrQelStNode* node);
  void Remove(const void* entity);
  void Clear();
  std::size_t Size() const { return _Count; }

private:
  struct Slot
  {
    const void* entity = nullptr;
    VyrQelStNode* node = nullptr;  // null: the slot is free
  };

  std::size_t Home(const void* entity) const;
  // The slot of the entity, or the free slot that ends its run.
  std::size_t Locate(const void* entity) const;
  void Rehash(std::size_t slots);

  std::vector<Slot> _Slots;
  std::size_t _Count = 0;
};
