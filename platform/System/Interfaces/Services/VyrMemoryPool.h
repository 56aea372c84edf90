// Named memory pools: one free list of fixed-size blocks per class that is created often.
//
// A pool is created on the first request of its name and never destroyed; freed blocks go back to
// its free list for the next allocation of the same class, and once every block of a pool that
// holds more than a few chunks is back, its chunks go back to the heap (and, when they are many,
// the heap's free pages to the system). A request larger than the pool's block (an object of a
// derived class) goes to the heap. Under the address sanitizer (VYR_SANITIZE)
// every block comes from the heap, so that use after free and leaks are seen. A pool takes no lock:
// a request runs on one thread, and pools are not shared between threads at the same time.
//
// A class takes its objects from the pool named after it with two lines:
//   class VyrQelStNode { VYR_DECLARE_POOL(VyrQelStNode) ... };   // in the header
//   VYR_DEFINE_POOL(VyrQelStNode);                               // in the source
#pragma once

#include <cstddef>
#include <vector>

class VyrMemoryPool
{
public:
  // The pool of that name, created on first request with blocks of `blockSize` bytes. A later
  // request of the same name returns the same pool (its block size is the first one's).
  static VyrMemoryPool& Named(const char* name, std::size_t blockSize);

  void* Allocate(std::size_t size);
  void Free(void* block, std::size_t size);
  // Gives back a block whose size the caller does not know (as when a constructor throws in a
  // nothrow new): to the free list when it lies in one of the pool's chunks, to the heap otherwise.
  void FreeUnsized(void* block);

  const char* GetName() const { return _name; }
  std::size_t GetBlockSize() const { return _blockSize; }
  // Blocks handed out and not freed yet; blocks held on the free list.
  std::size_t GetInUse() const { return _inUse; }
  std::size_t GetFree() const { return _freeCount; }

  VyrMemoryPool(const VyrMemoryPool&) = delete;
  VyrMemoryPool& operator=(const VyrMemoryPool&) = delete;

private:
  VyrMemoryPool(const char* name, std::size_t blockSize);
  friend struct VyrMemoryPoolRegistry;

  struct FreeBlock
  {
    FreeBlock* next;
  };
  void Grow();
  void ReleaseChunks();

  const char* _name;
  std::vector<const unsigned char*> _chunks;  // the start of each, for FreeUnsized and their release
  std::size_t _blockSize;
  FreeBlock* _free = nullptr;
  std::size_t _inUse = 0;
  std::size_t _freeCount = 0;
};

#define VYR_DECLARE_POOL(Class)                               \
public:                                                       \
  static void* operator new(std::size_t size);                \
  static void operator delete(void* block, std::size_t size); \
  static VyrMemoryPool& Pool();                               \
                                                              \
private:

#define VYR_DEFINE_POOL(Class)                                                             \
  VyrMemoryPool& Class::Pool()                                                             \
  {                                                                                        \
    static VyrMemoryPool& pool = VyrMemoryPool::Named(#Class, sizeof(Class));              \
    return pool;                                                                           \
  }                                                                                        \
  void* Class::operator new(std::size_t size) { return Pool().Allocate(size); }            \
  void Class::operator delete(void* block, std::size_t size) { Pool().Free(block, size); } \
  static_assert(true)
