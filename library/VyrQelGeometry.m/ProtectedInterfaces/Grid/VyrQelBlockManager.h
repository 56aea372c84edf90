// A block allocator of objects that are never freed one by one: objects are constructed a block at
// a time and handed out from a free list; a released object goes back to the list; emptying the
// allocator destroys every object of every block.
//
// The objects chain the free list through their own GetNext/SetNext, and keep the link while handed
// out (Allocate unlinks the head but leaves its next field as it was).
#pragma once

#include <new>

template <class Object, int BlockSize>
class VyrQelBlockManager
{
public:
  VyrQelBlockManager() = default;
  ~VyrQelBlockManager() { FreeAll(); }

  VyrQelBlockManager(const VyrQelBlockManager&) = delete;
  VyrQelBlockManager& operator=(const VyrQelBlockManager&) = delete;

  // The head of the free list, or the first object of a new block when the list is empty.
  Object* Allocate()
  {
    if (!_free)
      return Extend();
    Object* object = _free;
    _free = object->GetNext();
    return object;
  }

  // A new block in front of the block list: its first object is handed out, the others become the
  // free list in their order. Null when the block cannot be allocated.
  Object* Extend()
  {
    Block* block = new (std::nothrow) Block;
    if (!block)
      return nullptr;
    block->previous = _blocks;
    _blocks = block;
    for (int i = 0; i < BlockSize; ++i)
      block->objects[i].SetNext(i + 1 < BlockSize ? &block->objects[i + 1] : nullptr);
    _free = BlockSize > 1 ? &block->objects[1] : nullptr;
    return &block->objects[0];
  }

  void Free(Object* object)
  {
    if (!object)
      return;
    object->SetNext(_free);
    _free = object;
  }

  void FreeAll()
  {
    while (_blocks)
    {
      Block* previous = _blocks->previous;
      delete _blocks;
      _blocks = previous;
    }
    _free = nullptr;
  }

private:
  struct Block
  {
    Block* previous = nullptr;
    Object objects[BlockSize];
  };

  Object* _free = nullptr;
  Block* _blocks = nullptr;
};
