#include "VyrMemoryPool.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

// All pools by name; never destroyed, since pooled objects may be freed by static destructors.
struct VyrMemoryPoolRegistry
{
  std::mutex guard;
  std::unordered_map<std::string, VyrMemoryPool*> byName;
};

namespace
{
// Blocks are carved from chunks of this many bytes (at least one block a chunk).
constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;
// A pool whose blocks are all back gives its chunks to the heap once it holds more than these, so
// that the objects of one step (a front's points, say) leave room for the next step's; a pool
// that only ever holds a few chunks keeps them for its next use.
constexpr std::size_t kKeptChunks = 4;
// Chunks given back lie among the heap's other objects, and the pages of freed memory stay with
// the process until the heap hands them out again, which it cannot do for requests larger than
// the holes they leave. Once a pool gives back this many, every whole free page of the heap goes
// back to the system, so that the request holds only what it uses.
constexpr std::size_t kTrimmingChunks = 16;
// A chunk starts on a cache line, so that a block whose size is a multiple of a line spans no more
// lines than it must.
constexpr std::align_val_t kChunkAlignment{64};

void ReleaseFreePages()
{
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

VyrMemoryPoolRegistry& TheRegistry()
{
  static auto* const registry = new VyrMemoryPoolRegistry();
  return *registry;
}

std::size_t BlocksPerChunk(std::size_t blockSize)
{
  return kChunkBytes / blockSize > 0 ? kChunkBytes / blockSize : 1;
}

std::size_t RoundedBlockSize(std::size_t size)
{
  const std::size_t alignment = alignof(std::max_align_t);
  const std::size_t atLeast = size < sizeof(void*) ? sizeof(void*) : size;
  return (atLeast + alignment - 1) / alignment * alignment;
}
}  // namespace

VyrMemoryPool& VyrMemoryPool::Named(const char* name, std::size_t blockSize)
{
  VyrMemoryPoolRegistry& registry = TheRegistry();
  const std::lock_guard lock(registry.guard);
  auto found = registry.byName.find(name);
  if (found == registry.byName.end())
  {
    found = registry.byName.emplace(name, nullptr).first;
    found->second = new VyrMemoryPool(found->first.c_str(), blockSize);
  }
  return *found->second;
}

VyrMemoryPool::VyrMemoryPool(const char* name, std::size_t blockSize)
    : _name(name),
      _blockSize(RoundedBlockSize(blockSize))
{}

void VyrMemoryPool::Grow()
{
  const std::size_t blocks = BlocksPerChunk(_blockSize);
  auto* chunk = static_cast<unsigned char*>(::operator new(blocks* _blockSize, kChunkAlignment));
  _chunks.push_back(chunk);
  for (std::size_t i = blocks; i-- > 0;)
  {
    auto* block = reinterpret_cast<FreeBlock*>(chunk + i * _blockSize);
    block->next = _free;
    _free = block;
  }
  _freeCount += blocks;
}

void* VyrMemoryPool::Allocate(std::size_t size)
{
#ifdef VYR_SANITIZE
  (void)size;
  const bool fromHeap = true;
#else
  const bool fromHeap = size > _blockSize;
#endif
  if (fromHeap)
  {
    void* block = ::operator new(size);
    ++_inUse;
    return block;
  }
  if (!_free)
    Grow();
  FreeBlock* block = _free;
  _free = block->next;
  --_freeCount;
  ++_inUse;
  return block;
}

void VyrMemoryPool::Free(void* block, std::size_t size)
{
  if (!block)
    return;
  --_inUse;
#ifdef VYR_SANITIZE
  (void)size;
  const bool fromHeap = true;
#else
  const bool fromHeap = size > _blockSize;
#endif
  if (fromHeap)
  {
    ::operator delete(block);
  }
  else
  {
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = _free;
    _free = freed;
    ++_freeCount;
  }
  if (_inUse == 0 && _chunks.size() > kKeptChunks)
    ReleaseChunks();
}

void VyrMemoryPool::ReleaseChunks()
{
  // Every block on the free list lies in a chunk, and none is in use.
  for (const unsigned char* chunk : _chunks)
    ::operator delete(const_cast<unsigned char*>(chunk), kChunkAlignment);
  if (_chunks.size() >= kTrimmingChunks)
    ReleaseFreePages();
  _chunks.clear();
  _chunks.shrink_to_fit();
  _free = nullptr;
  _freeCount = 0;
}

void VyrMemoryPool::FreeUnsized(void* block)
{
  if (!block)
    return;
  const std::size_t chunkBytes = BlocksPerChunk(_blockSize) * _blockSize;
  const auto* address = static_cast<const unsigned char*>(block);
  for (const unsigned char* chunk : _chunks)
    if (address >= chunk && address < chunk + chunkBytes)
    {
      Free(block, _blockSize);
      return;
    }
  --_inUse;
  ::operator delete(block);
}
