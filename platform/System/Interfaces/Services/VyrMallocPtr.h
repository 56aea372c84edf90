// Ownership of a block that came from malloc, calloc or realloc, given back with std::free when the
// owner goes: chiefly the arrays that a C-shaped output hands out and that its receiver must free.
//
//   VyrQelBasicEdge** found = nullptr;
//   grid->GetNeighborBasicEdges(box, count, found);
//   const VyrMallocPtr<VyrQelBasicEdge*[]> owned(found);
//
// VyrMallocPtr<T[]> owns an array and indexes it; VyrMallocPtr<T> owns one block. Neither may hold
// what `new` made.
#pragma once

#include <cstdlib>
#include <memory>

struct VyrMallocFree
{
  template <class T>
  void operator()(T* block) const
  {
    std::free(const_cast<void*>(static_cast<const void*>(block)));
  }
};

template <class T>
using VyrMallocPtr = std::unique_ptr<T, VyrMallocFree>;
