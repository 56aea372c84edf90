// One stored operator record: the data part of the archive as the operator left it, linked to the
// next record of the store's chain (execution order).
//
// Allocated as one block by Create and freed by Destroy; the store owns its chain, a memento owns
// the records of an undone transaction that it cut off.
#pragma once

#include <cstddef>
#include <cstdint>

class VyrQelTopOperStream
{
public:
  // A record holding a copy of the bytes; null when it cannot be allocated.
  static VyrQelTopOperStream* Create(const unsigned char* bytes, std::uint32_t length);
  static void Destroy(VyrQelTopOperStream* record);
  // Frees the record and every record after it.
  static void DestroyChain(VyrQelTopOperStream* first);

  VyrQelTopOperStream* GetNext() const { return _Next; }
  void SetNext(VyrQelTopOperStream* next) { _Next = next; }
  std::uint32_t GetLength() const { return _Length; }
  const unsigned char* GetBytes() const;

  VyrQelTopOperStream(const VyrQelTopOperStream&) = delete;
  VyrQelTopOperStream& operator=(const VyrQelTopOperStream&) = delete;

private:
  VyrQelTopOperStream() = default;
  ~VyrQelTopOperStream() = default;

  VyrQelTopOperStream* _Next = nullptr;
  std::uint32_t _Length = 0;
  // The bytes follow the record in its block.
};
